// SPDX-License-Identifier: MIT
#pragma once
/// The renderer's OpenGL table on the desktop: libepoxy's dispatch pointers,
/// under the names the renderer calls them by (`gl::Clear` for glClear). The
/// program does not link libepoxy: the desktop front end opens it when it
/// opens a window and binds the table with BindEpoxy, so every pointer is
/// unset until then. Each takes its type from libepoxy's header, so a call
/// through it is checked as a direct call would be.

#include <epoxy/gl.h>

#include "render/gl_function_list.h"

namespace render {

namespace gl {

/// One of libepoxy's dispatch pointers, called as the function itself. Epoxy
/// starts each pointer at a resolver that puts the driver's function in its
/// place on the first call, so a call reads the pointer where epoxy keeps it.
template <class Fn>
class Dispatch;
template <class R, class... Args>
class Dispatch<R (*)(Args...)> {
 public:
  R operator()(Args... args) const { return (*slot_)(args...); }
  void Bind(void* slot) { slot_ = static_cast<R (**)(Args...)>(slot); }

 private:
  R (**slot_)(Args...) = nullptr;
};

#define CONTRAIL_GL_POINTER(name) inline Dispatch<decltype(::epoxy_gl##name)> name;
CONTRAIL_GL_FUNCTIONS(CONTRAIL_GL_POINTER)
#undef CONTRAIL_GL_POINTER

}  // namespace gl

namespace epoxy {
#define CONTRAIL_EPOXY_POINTER(name) inline decltype(&::epoxy_##name) name = nullptr;
CONTRAIL_EPOXY_FUNCTIONS(CONTRAIL_EPOXY_POINTER)
#undef CONTRAIL_EPOXY_POINTER
}  // namespace epoxy

/// Points the table at libepoxy's own dispatch pointers and functions, each
/// found by `lookup` from its symbol's name ("epoxy_glClear", "epoxy_gl_version").
template <class Lookup>
void BindEpoxy(Lookup lookup) {
#define CONTRAIL_BIND_GL(name) gl::name.Bind(lookup("epoxy_gl" #name));
  CONTRAIL_GL_FUNCTIONS(CONTRAIL_BIND_GL)
#undef CONTRAIL_BIND_GL
#define CONTRAIL_BIND_EPOXY(name) \
  epoxy::name = reinterpret_cast<decltype(epoxy::name)>(lookup("epoxy_" #name));
  CONTRAIL_EPOXY_FUNCTIONS(CONTRAIL_BIND_EPOXY)
#undef CONTRAIL_BIND_EPOXY
}

}  // namespace render
