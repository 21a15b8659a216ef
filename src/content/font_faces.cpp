// SPDX-License-Identifier: MIT
#include "content/font_data.h"

namespace contrail::content {

std::vector<FontFace> FacesFor(std::string_view language) {
  std::vector<FontFace> faces;
  const auto all = BundledFaces();
  faces.push_back(all[0]);
  // The language's own face before the faces of the languages' names, so
  // that a character both hold is drawn in the language's own forms.
  for (const FontFace& f : all.subspan(1))
    if (!f.language.empty() && f.language == language) faces.push_back(f);
  for (const FontFace& f : all.subspan(1))
    if (f.language.empty()) faces.push_back(f);
  return faces;
}

}  // namespace contrail::content
