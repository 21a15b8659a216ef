// SPDX-License-Identifier: MIT
#pragma once
/// The renderer's OpenGL functions, `gl::Clear` for glClear, one table bound
/// two ways: libepoxy's pointers on the desktop (render/gl_epoxy.h), WebGL 2
/// in the browser (render/gl_webgl.h). The renderer includes this header and
/// never a window's or a page's.

#ifdef __EMSCRIPTEN__
#include "render/gl_webgl.h"
#else
#include "render/gl_epoxy.h"
#endif
