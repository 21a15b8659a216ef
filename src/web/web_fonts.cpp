// SPDX-License-Identifier: MIT
#include "web/web_fonts.h"

#include <emscripten.h>

#include <algorithm>
#include <fstream>
#include <iostream>
#include <iterator>

#include "content/font_data.h"

namespace web {

namespace {

// Where the page writes a fetched face in the program's file system.
constexpr const char* kFacesFolder = "/fonts/";

}  // namespace

void WebFonts::Fetch(const std::string& file) {
  faces_.push_back({file, {}});
  // The file name is the build's own ("ja.otf"), never the player's. The
  // page's JavaScript, which clang-format would take for C++ (it splits `=>`):
  // clang-format off
  EM_ASM({
    const name = UTF8ToString($0);
    const done = () => { Module.contrailFacesArrived = (Module.contrailFacesArrived | 0) + 1; };
    fetch('fonts/' + name)
      .then((r) => (r.ok ? r.arrayBuffer() : Promise.reject(new Error('HTTP ' + r.status))))
      .then((bytes) => {
        FS.mkdirTree('/fonts');
        FS.writeFile('/fonts/' + name, new Uint8Array(bytes));
        done();
      })
      .catch((e) => {
        console.warn('contrail: the glyphs of ' + name + ' could not be fetched: ' + e);
        done();
      });
  }, file.c_str());
  // clang-format on
}

void WebFonts::Collect() {
  for (Face& face : faces_) {
    if (!face.data.empty()) continue;
    std::ifstream in(kFacesFolder + face.file, std::ios::binary);
    if (in) face.data.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  }
  // What is not in after a fetch ended failed (or is still on its way, and
  // is asked for once more): fetched again when its language is next shown.
  std::erase_if(faces_, [](const Face& f) { return f.data.empty(); });
}

std::vector<render::FontSource> WebFonts::For(std::string_view language) {
  shown_ = language;
  std::vector<render::FontSource> fonts;
  waiting_ = false;
  for (const contrail::content::FontFace& f : contrail::content::FacesFor(language)) {
    if (!f.data.empty()) {
      fonts.push_back({f.data, f.characters});
      continue;
    }
    const auto face =
        std::find_if(faces_.begin(), faces_.end(), [&](const Face& k) { return k.file == f.file; });
    if (face != faces_.end() && !face->data.empty()) {
      fonts.push_back({face->data, f.characters});
      continue;
    }
    waiting_ = true;
    if (face == faces_.end()) Fetch(std::string(f.file));
  }
  return fonts;
}

void WebFonts::Update(std::string_view language, render::GlRenderer& renderer) {
  if (language == shown_ && !waiting_) return;
  if (language == shown_) {
    const int arrivals = EM_ASM_INT({ return Module.contrailFacesArrived | 0; });
    if (arrivals == arrivals_) return;
    arrivals_ = arrivals;
    Collect();
  }
  // The same faces as before (a face still on its way) bake nothing.
  try {
    renderer.SetFonts(For(language));
  } catch (const std::exception& e) {
    std::cerr << "contrail: the glyphs of " << language << " cannot be drawn: " << e.what() << "\n";
  }
}

}  // namespace web
