// SPDX-License-Identifier: MIT
#pragma once
/// The renderer's OpenGL table in the browser: WebGL 2, through Emscripten's
/// OpenGL ES 3.0 functions, under the names the renderer calls them by
/// (`gl::Clear` for glClear). Bound when the program is linked: there is
/// nothing to open.

#include <GLES3/gl3.h>

#include "render/gl_function_list.h"

namespace render {

namespace gl {
#define CONTRAIL_GL_WEB_FUNCTION(name) inline constexpr auto name = &::gl##name;
CONTRAIL_GL_FUNCTIONS(CONTRAIL_GL_WEB_FUNCTION)
#undef CONTRAIL_GL_WEB_FUNCTION
}  // namespace gl

namespace epoxy {
/// WebGL 2 is OpenGL ES 3.0.
inline int gl_version() { return 30; }
inline bool has_gl_extension(const char*) { return false; }
}  // namespace epoxy

}  // namespace render
