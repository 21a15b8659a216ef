// SPDX-License-Identifier: MIT
#pragma once
/// The transcendental functions the simulation uses, written here once so that
/// the game's result for a seed never depends on a platform's C library
/// (glibc, the browser build's libc, another compiler's intrinsics).
///
/// Each takes and returns a float and works in double inside, with only
/// additions, multiplications, divisions and square roots, which IEEE 754
/// rounds exactly the same way everywhere (the build turns off fused
/// multiply-add contraction). The results are within an ulp of the exact
/// value, nearly always the correctly rounded one.
///
/// Drawing and sound synthesis may keep using <cmath>: nothing they compute
/// feeds back into the game.

namespace engine::det {

float Sin(float x);
float Cos(float x);
/// Sine and cosine of the same angle, reduced once.
void SinCos(float x, float& s, float& c);
float Tan(float x);
float Asin(float x);
float Acos(float x);
float Atan(float x);
float Atan2(float y, float x);
float Exp(float x);
float Exp2(float x);
float Log(float x);
float Log2(float x);
float Pow(float x, float y);

}  // namespace engine::det
