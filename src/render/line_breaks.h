// SPDX-License-Identifier: MIT
#pragma once
/// Where a line of a label may break besides at a space. Japanese and Chinese
/// are written without spaces, so a line may break between any two of their
/// characters, except that closing marks (、。」！ and the small kana) never
/// start a line and opening marks (「（) never end one.

#include <cstdint>

namespace render {

/// Chinese characters, kana and the full-width marks that go with them.
inline bool IsWideScript(uint32_t cp) {
  return (cp >= 0x2E80 && cp <= 0x9FFF) || (cp >= 0xF900 && cp <= 0xFAFF) || (cp >= 0xFE30 && cp <= 0xFE4F) ||
         (cp >= 0xFF00 && cp <= 0xFFEF) || (cp >= 0x20000 && cp <= 0x3FFFF);
}

/// A mark that must stay at the end of the line before it.
inline bool NeverStartsALine(uint32_t cp) {
  switch (cp) {
    case 0x3001:
    case 0x3002:
    case 0x3005:
    case 0x3009:
    case 0x300B:
    case 0x300D:
    case 0x300F:  // 、。々〉》」』
    case 0x3011:
    case 0x3015:
    case 0x3017:
    case 0x3019:
    case 0x301F:  // 】〕〗〙〟
    case 0x3041:
    case 0x3043:
    case 0x3045:
    case 0x3047:
    case 0x3049:
    case 0x3063:
    case 0x3083:  // small kana
    case 0x3085:
    case 0x3087:
    case 0x308E:
    case 0x3095:
    case 0x3096:
    case 0x309B:
    case 0x309C:
    case 0x309D:
    case 0x309E:  // sound marks, iteration marks
    case 0x30A1:
    case 0x30A3:
    case 0x30A5:
    case 0x30A7:
    case 0x30A9:
    case 0x30C3:
    case 0x30E3:
    case 0x30E5:
    case 0x30E7:
    case 0x30EE:
    case 0x30F5:
    case 0x30F6:
    case 0x30FB:
    case 0x30FC:
    case 0x30FD:
    case 0x30FE:  // ・ ー ヽ ヾ
    case 0xFF01:
    case 0xFF09:
    case 0xFF0C:
    case 0xFF0E:
    case 0xFF1A:
    case 0xFF1B:
    case 0xFF1F:  // ！），．：；？
    case 0xFF3D:
    case 0xFF5D:
    case 0xFF60:
    case 0xFF61:
    case 0xFF63:
    case 0xFF64:  // ］｝｠｡｣､
    case 0x2019:
    case 0x201D:
    case 0x2026:
    case 0x2025:
    case 0x00BB:
    case 0x203A:  // ’ ” … ‥ » ›
    case '!':
    case ')':
    case ',':
    case '.':
    case ':':
    case ';':
    case '?':
    case ']':
    case '}':
    case '%':
      return true;
    default:
      return false;
  }
}

/// A mark that must stay at the start of the line after it.
inline bool NeverEndsALine(uint32_t cp) {
  switch (cp) {
    case 0x3008:
    case 0x300A:
    case 0x300C:
    case 0x300E:
    case 0x3010:
    case 0x3014:
    case 0x3016:  // 〈《「『【〔〖
    case 0x3018:
    case 0x301D:  // 〘〝
    case 0xFF08:
    case 0xFF3B:
    case 0xFF5B:
    case 0xFF5F:
    case 0xFF62:  // （［｛｟｢
    case 0x2018:
    case 0x201C:
    case 0x00AB:
    case 0x2039:  // ‘ “ « ‹
    case '(':
    case '[':
    case '{':
      return true;
    default:
      return false;
  }
}

inline bool IsLetterOrDigit(uint32_t cp) {
  return (cp >= '0' && cp <= '9') || (cp >= 'A' && cp <= 'Z') || (cp >= 'a' && cp <= 'z') ||
         (cp >= 0x00C0 && cp < 0x2000 && cp != 0x00D7 && cp != 0x00F7);
}

/// Whether a line may break between `left` and `right` (neither a space):
/// between two wide characters, or a wide one and a mark, as the marks allow.
/// A number or a Latin word keeps to the wide character beside it ("3枚").
inline bool MayBreakBetween(uint32_t left, uint32_t right) {
  const bool wideLeft = IsWideScript(left), wideRight = IsWideScript(right);
  if (!wideLeft && !wideRight) return false;
  if ((!wideLeft && IsLetterOrDigit(left)) || (!wideRight && IsLetterOrDigit(right))) return false;
  return !NeverStartsALine(right) && !NeverEndsALine(left);
}

}  // namespace render
