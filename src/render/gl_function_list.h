// SPDX-License-Identifier: MIT
#pragma once
/// The OpenGL functions the renderer calls, without their gl prefix, as one
/// list that each binding of the table (render/gl_epoxy.h on the desktop,
/// render/gl_webgl.h in the browser) expands into its own pointers.

// clang-format off
#define CONTRAIL_GL_FUNCTIONS(X)                                                                            \
  X(ActiveTexture) X(AttachShader) X(BindBuffer) X(BindFramebuffer) X(BindRenderbuffer) X(BindTexture)     \
  X(BindVertexArray) X(BlendFuncSeparate) X(BlitFramebuffer) X(CheckFramebufferStatus)                      \
  X(BufferData) X(Clear) X(ClearColor) X(ColorMask) X(CompileShader) X(CopyTexSubImage2D) X(CreateProgram) X(CreateShader)       \
  X(DeleteBuffers) X(DeleteFramebuffers) X(DeleteProgram) X(DeleteRenderbuffers) X(DeleteShader) X(DeleteTextures) X(DeleteVertexArrays) X(DepthFunc)    \
  X(DepthMask) X(Disable) X(DrawArrays) X(DrawElements) X(Enable) X(EnableVertexAttribArray) X(Finish)      \
  X(FramebufferRenderbuffer) X(FramebufferTexture2D) X(GenBuffers) X(GenFramebuffers) X(GenRenderbuffers)   \
  X(GenTextures) X(GenVertexArrays) X(GetIntegerv) X(GetProgramInfoLog) X(GetProgramiv)                      \
  X(GetShaderInfoLog) X(GetShaderiv) X(GetString) X(GetUniformLocation) X(LinkProgram) X(PixelStorei) X(ReadPixels)      \
  X(ReleaseShaderCompiler) X(RenderbufferStorage) X(RenderbufferStorageMultisample) X(Scissor) X(ShaderSource) X(TexImage2D) X(TexParameteri) X(Uniform1f)          \
  X(Uniform1i) X(Uniform2f) X(Uniform2i) X(Uniform3fv) X(Uniform4fv) X(UniformMatrix3fv) X(UniformMatrix4fv)            \
  X(UseProgram) X(VertexAttribPointer) X(Viewport)

// libepoxy's own functions, with their epoxy_ prefix.
#define CONTRAIL_EPOXY_FUNCTIONS(X) X(gl_version) X(has_gl_extension)
// clang-format on
