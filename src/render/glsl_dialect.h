// SPDX-License-Identifier: MIT
#pragma once
/// The renderer's shaders are written once, in GLSL 3.30 core. In the
/// browser (WebGL 2) they are compiled as GLSL ES 3.00: the version line
/// swapped and default precisions added; the rest of the language they use is
/// the same in both.

#include <string>
#include <string_view>

namespace render {

inline std::string ShaderForContext(std::string_view source) {
#ifdef __EMSCRIPTEN__
  constexpr std::string_view desktopVersion = "#version 330 core";
  if (source.substr(0, desktopVersion.size()) == desktopVersion) {
    return "#version 300 es\nprecision highp float;\nprecision highp int;\nprecision mediump sampler2D;" +
           std::string(source.substr(desktopVersion.size()));
  }
#endif
  return std::string(source);
}

}  // namespace render
