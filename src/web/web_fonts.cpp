// SPDX-License-Identifier: MIT
#include "web/web_fonts.h"

#include <emscripten.h>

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
  fetching_[file] = true;
  // The file name is the build's own ("ja.otf"), never the player's.
  EM_ASM(
      {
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
      },
      file.c_str());
}

void WebFonts::Collect() {
  for (auto it = fetching_.begin(); it != fetching_.end();) {
    std::ifstream in(kFacesFolder + it->first, std::ios::binary);
    if (in) {
      loaded_[it->first].assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
      it = fetching_.erase(it);
    } else {
      ++it;  // still on its way (or failed: fetched again at the next choice of its language)
    }
  }
}

std::vector<render::FontSource> WebFonts::For(std::string_view language) {
  if (language != shown_) {
    shown_ = language;
    fetching_.clear();
  }
  std::vector<render::FontSource> fonts;
  waiting_ = false;
  for (const contrail::content::FontFace& f : contrail::content::FacesFor(language)) {
    if (!f.data.empty()) {
      fonts.push_back({f.data, f.characters});
      continue;
    }
    const auto got = loaded_.find(f.file);
    if (got != loaded_.end()) {
      fonts.push_back({got->second, f.characters});
      continue;
    }
    waiting_ = true;
    if (!fetching_.count(f.file)) Fetch(std::string(f.file));
  }
  given_.clear();
  for (const render::FontSource& f : fonts) given_.push_back(f.data.data());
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
  const std::vector<const void*> before = given_;
  const std::vector<render::FontSource> fonts = For(language);
  if (given_ == before) return;  // the same faces (a face still on its way)
  try {
    renderer.SetFonts(fonts);
  } catch (const std::exception& e) {
    std::cerr << "contrail: the glyphs of " << language << " cannot be drawn: " << e.what() << "\n";
    given_ = before;
  }
}

}  // namespace web
