// SPDX-License-Identifier: MIT
#pragma once
/// The characters the game draws outside its string tables: digits, signs,
/// the HUD's symbols and the players' names. The build cuts these from DejaVu
/// Sans (scripts/embed-font reads this table, one range a line) together with
/// every character the tables use; the atlas draws exactly what the build
/// cut, and any other character shows as '?'.

#include <cstdint>

namespace render {

struct CodepointRange {
  uint32_t first, last;  // both included
};

inline constexpr CodepointRange kFontRanges[] = {
    {0x0020, 0x007E},  // printable ASCII
    {0x00A0, 0x017F},  // Latin-1 and Latin Extended-A: the player's names
    {0x2010, 0x2027},  // dashes, quotes, daggers, bullets, the ellipsis
    {0x202F, 0x202F},  // narrow no-break space: French and Russian thousands
    {0x2030, 0x2030},  // per mille
    {0x2039, 0x203A},  // single guillemets
    {0x20AC, 0x20AC},  // euro
    {0x2122, 0x2122},  // trade mark
    {0x2190, 0x2195},  // arrows
    {0x2212, 0x2212},  // minus
    {0x2713, 0x2717},  // check marks and crosses
    {0xFFFD, 0xFFFD},  // what malformed text shows
};

}  // namespace render
