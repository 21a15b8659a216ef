// SPDX-License-Identifier: MIT
#pragma once
/// The page's interface fonts. The Latin face and the languages' names come
/// with the program; a Japanese or Chinese face is a file of its own beside
/// the page (fonts/TAG.otf), fetched the first time its language is chosen
/// (and kept for offline play by the service worker from then on). Until it
/// is in, the page draws with what it has: Latin text as always, and '?' for
/// what only the missing face draws.

#include <string>
#include <string_view>
#include <vector>

#include "render/gl_renderer.h"

namespace web {

class WebFonts {
 public:
  /// The fonts `language` is drawn with now, its face's fetch started when
  /// it is not in yet (for the renderer's first atlas).
  std::vector<render::FontSource> For(std::string_view language);
  /// Gives `renderer` the fonts `language` is drawn with, when they are not
  /// what it has: at a change of language, and once a fetched face is in.
  /// Nothing to do (no allocation) while the language stays.
  void Update(std::string_view language, render::GlRenderer& renderer);

 private:
  void Fetch(const std::string& file);
  /// Reads the faces the page has written since the last look.
  void Collect();

  std::string shown_;
  bool waiting_ = false;  // some face of the shown language is not in yet
  int arrivals_ = 0;      // the page's count of fetches ended
  struct Face {
    std::string file;
    std::vector<uint8_t> data;  // empty while it is on its way
  };
  /// Every face asked for: at most one per language the player has chosen.
  std::vector<Face> faces_;
};

}  // namespace web
