// SPDX-License-Identifier: MIT
#include "server/player_name.h"

#include <unicode/normalizer2.h>
#include <unicode/uchar.h>
#include <unicode/unistr.h>
#include <unicode/ustring.h>

#include <vector>

namespace contrail::server {

namespace {

/// Decodes strict UTF-8 (no overlongs, no surrogates, nothing past U+10FFFF).
bool DecodeUtf8(std::string_view s, icu::UnicodeString& out) {
  UErrorCode status = U_ZERO_ERROR;
  int32_t length = 0;
  // UTF-16 never needs more units than UTF-8 has bytes (four bytes become two units), so this
  // always fits, with one left for the terminator.
  std::vector<UChar> buffer(s.size() + 1);
  u_strFromUTF8(buffer.data(), static_cast<int32_t>(buffer.size()), &length, s.data(),
                static_cast<int32_t>(s.size()), &status);
  if (U_FAILURE(status)) return false;
  out = icu::UnicodeString(buffer.data(), length);
  return true;
}

}  // namespace

// `problem` holds the general rule from the start, so most refusals simply return; bad UTF-8
// replaces it and success clears it. `out` is written only after the last check, so a refused name
// leaves it as it was.
bool NormalizePlayerName(std::string_view utf8, PlayerName& out, std::string& problem) {
  problem =
      "a name is 3 to 16 letters, digits, spaces, '-' or '_', with no space first, last or twice in a row";
  // Far past any valid name: nothing long is normalized at all.
  if (utf8.size() > 256) return false;
  icu::UnicodeString decoded;
  if (!DecodeUtf8(utf8, decoded)) {
    problem = "the name is not valid UTF-8";
    return false;
  }
  UErrorCode status = U_ZERO_ERROR;
  const icu::Normalizer2* nfc = icu::Normalizer2::getNFCInstance(status);
  if (U_FAILURE(status)) return false;
  const icu::UnicodeString normal = nfc->normalize(decoded, status);
  if (U_FAILURE(status)) return false;

  // Counts code points after composing: an e followed by a combining acute is one character, and
  // so is a letter that takes two UTF-16 units.
  const int32_t count = normal.countChar32();
  if (count < 3 || count > 16) return false;
  bool lastSpace = true;  // a space first is refused like a double one
  for (int32_t i = 0; i < normal.length(); i = normal.moveIndex32(i, 1)) {
    const UChar32 c = normal.char32At(i);
    const bool space = c == U' ';
    if (space && lastSpace) return false;
    const uint32_t category = U_GET_GC_MASK(c);
    // Letters and decimal digits of any script pass. A combining mark that NFC could not compose
    // into a letter is refused.
    if (!space && c != U'-' && c != U'_' && (category & (U_GC_L_MASK | U_GC_ND_MASK)) == 0) return false;
    lastSpace = space;
  }
  if (lastSpace) return false;

  icu::UnicodeString folded = normal;
  folded.foldCase();
  // Folding can undo NFC, so the key is normalized again. It may be longer than the name, as ß
  // folds to ss.
  const icu::UnicodeString key = nfc->normalize(folded, status);
  if (U_FAILURE(status)) return false;
  out.text.clear();
  out.key.clear();
  normal.toUTF8String(out.text);
  key.toUTF8String(out.key);
  problem.clear();
  return true;
}

}  // namespace contrail::server
