// SPDX-License-Identifier: MIT
#include "engine/text.h"

#include <algorithm>
#include <vector>

#include "engine/detail/utf8.h"
#include "engine/runtime.h"
#include "engine/scene.h"
#include "engine/scene_object.h"
#include "engine/strings.h"

namespace engine {

// Fills labels from the session's string table and supplies the font floor and decoding used to
// draw them. SetTextKey stores a key that RelabelScene later looks up again; an empty key leaves
// the text empty and out of relabelling.
void SetTextKey(Text& label, std::string_view key) {
  label.key.assign(key);
  label.text.assign(key.empty() ? std::string_view() : Runtime::Get().GetStrings().Get(key));
}

void RelabelScene(const Scene& scene) {
  const Strings& strings = scene.GetRuntime().GetStrings();
  std::vector<Text*> labels;
  for (const auto& obj : scene.AllObjects()) {
    labels.clear();
    obj->GetComponents(labels);
    for (Text* label : labels)
      if (!label->key.empty()) label->text.assign(strings.Get(label->key));
  }
}

float FloorFontSize(float fontSize) {
  constexpr float kLegible = 32.0f;
  // A size of 60 gives 42, 40 gives 32 rather than 28, and 20 stays 20.
  return std::max(fontSize * kShrinkFloorShare, std::min(fontSize, kLegible));
}

uint32_t NextCodepoint(std::string_view text, size_t& i) {
  uint32_t cp = 0;
  return DecodeUtf8(text, i, cp) ? cp : 0xFFFD;
}

}  // namespace engine
