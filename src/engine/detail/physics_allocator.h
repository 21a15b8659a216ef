// SPDX-License-Identifier: MIT
#pragma once
/// Bullet's memory, kept for reuse. Bullet allocates as colliders come into
/// play (broad-phase proxies, tree nodes, contact manifolds) and frees as
/// they leave, which with pooled objects means a few allocations every frame.
/// Its blocks are instead kept in free lists by size class and handed out
/// again, so once the largest load has been seen Bullet allocates nothing.
/// A class shares its blocks between what stays (the shapes and bodies of
/// pooled colliders, made as pools grow) and what comes and goes (broad-phase
/// proxies and tree nodes), so its need can rise after the load has peaked:
/// a class that runs empty therefore takes a chunk of blocks at once, some
/// room ahead of that drift, rather than one block at a time.

namespace engine {

/// Routes Bullet's allocations through the free lists. Called by every
/// physics world before it makes anything; only the first call does it.
/// (Sanitizer builds keep Bullet on the plain heap so its blocks stay checked.)
void InstallPhysicsAllocator();

}  // namespace engine
