#pragma once
/// Bullet's memory, kept for reuse. Bullet allocates as colliders come into
/// play (broad-phase proxies, tree nodes, contact manifolds) and frees as
/// they leave, which with pooled objects means a few allocations every frame.
/// Its blocks are instead kept in free lists by size class and handed out
/// again, so once the largest load has been seen Bullet allocates nothing.

namespace engine {

/// Routes Bullet's allocations through the free lists. Called by every
/// physics world before it makes anything; only the first call does it.
/// (Sanitizer builds keep Bullet on the plain heap so its blocks stay checked.)
void InstallPhysicsAllocator();

}  // namespace engine
