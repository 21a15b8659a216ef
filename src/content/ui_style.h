// SPDX-License-Identifier: MIT
#pragma once
/// The interface's look in one place: the palette, the sizes, and the makers
/// of every kind of widget the screens are built from (popup panels, buttons,
/// labelled menu icons, the coin badge). Every screen, whichever file builds
/// it, takes these so that all of them look alike. Layout is in reference
/// pixels of a 1080 × 1920 portrait screen.
///
/// The renderer draws the pictures named "panel", "card", "button" and
/// "round_button" as shapes of their own (rounded, with a lip and a soft drop
/// shadow) in the widget's colour, and eases in whatever lies under a
/// "backdrop" picture when it appears, so a popup made here opens with a
/// short entrance animation.

#include <algorithm>
#include <cstdint>
#include <map>
#include <string>
#include <string_view>

#include "content/procedural_sprites.h"
#include "engine/button.h"
#include "engine/delegate.h"
#include "engine/image.h"
#include "engine/math.h"
#include "engine/rect_transform.h"
#include "engine/runtime.h"
#include "engine/scene.h"
#include "engine/scene_object.h"
#include "engine/strings.h"
#include "engine/text.h"

namespace contrail::content {

/// sRGB colour from 0xRRGGBB, opaque unless told.
inline engine::Vec4 Hex(uint32_t rgb, float alpha = 1.0f) {
  return engine::Vec4(static_cast<float>((rgb >> 16) & 0xFF) / 255.0f,
                      static_cast<float>((rgb >> 8) & 0xFF) / 255.0f, static_cast<float>(rgb & 0xFF) / 255.0f,
                      alpha);
}

namespace style {

// Palette (docs/art.md, "Interface").
inline const engine::Vec4 kPanel = Hex(0xFFF4DE);      // warm cream, opaque
inline const engine::Vec4 kPanelEdge = Hex(0xE3CFA8);  // its border and lip
inline const engine::Vec4 kCard = Hex(0xFFFBF2);       // a card on a panel
inline const engine::Vec4 kInk = Hex(0x2B2A33);        // text
inline const engine::Vec4 kInkSoft = Hex(0x2B2A33, 0.62f);
inline const engine::Vec4 kAccent = Hex(0xFF6B4A);    // the one accent: main buttons, "New best"
inline const engine::Vec4 kGold = Hex(0xFFC83D);      // coins, prices
inline const engine::Vec4 kDisabled = Hex(0xB7B1A6);  // what cannot be afforded
inline const engine::Vec4 kGood = Hex(0x3FA34D);      // "In use"
inline const engine::Vec4 kQuiet = Hex(0xE9DCC3);     // secondary buttons on a panel
inline const engine::Vec4 kWhite{1.0f};
inline const engine::Vec4 kBackdrop{0.08f, 0.1f, 0.14f, 0.62f};  // behind a popup
inline const engine::Vec4 kTitleShadow = Hex(0x1E3A1E, 0.45f);
inline const engine::Vec4 kTaglineBand = Hex(0x1E3A1E, 0.38f);
inline const engine::Vec4 kScorePlate = Hex(0x1B2430, 0.42f);  // under the score in play

// Type sizes.
inline constexpr float kTitleSize = 76.0f;    // a popup's title
inline constexpr float kBodySize = 50.0f;     // running text
inline constexpr float kButtonSize = 56.0f;   // a button's label
inline constexpr float kCaptionSize = 38.0f;  // a label under an icon

// Sizes: touch targets are at least 130 reference pixels (about 9 mm on a phone).
inline const engine::Vec2 kMainButton{600.0f, 170.0f};
inline const engine::Vec2 kWideButton{620.0f, 140.0f};
inline const engine::Vec2 kCloseButton{120.0f, 120.0f};
inline constexpr float kIconButton = 170.0f;    // a round menu icon
inline constexpr float kIconSpacing = 250.0f;   // between the centres of a menu icon row's icons
inline constexpr float kPopupTitleTop = 95.0f;  // from the panel's top to its title's middle

inline const engine::Vec2 kTop{0.5f, 1.0f};
inline const engine::Vec2 kCentre{0.5f, 0.5f};
inline const engine::Vec2 kBottom{0.5f, 0.0f};

}  // namespace style

/// How a button looks: the accent for the one thing to do, quiet for the rest.
enum class ButtonLook { Primary, Secondary, Quiet };

/// What UiBuilder::MakeButton makes: the button's name, where it lies in its
/// parent, its face and its label, and what a click does. Written with the
/// fields' names: {.name = "PlayButton", .face = ..., .size = ...}.
/// Every field has a default, written out so that a field left out of the
/// braces draws no warning.
struct ButtonLayout {
  std::string name{};
  /// The string table's key of the label over the face; empty for none.
  std::string text{};
  engine::SpritePtr face{};
  /// The face's tint.
  engine::Vec4 color{1.0f};
  engine::Vec2 anchor = style::kCentre;
  engine::Vec2 pos{0.0f};
  engine::Vec2 size{0.0f};
  engine::Delegate<> onClick{};
  /// The label's colour.
  engine::Vec4 textColor = style::kWhite;
};

/// Builds widgets in the interface's style. One picture per name is shared by
/// every widget that shows it, its pixels drawn when the renderer uploads it;
/// a run that shows nothing skips drawing them.
class UiBuilder {
 public:
  explicit UiBuilder(engine::Runtime& runtime)
      : scene_(runtime.GetScene()),
        strings_(runtime.GetStrings()),
        drawsPictures_(runtime.GetOptions().presentsMedia) {}

  engine::Scene& Scene() { return scene_; }

  engine::SpritePtr Picture(const std::string& name) {
    engine::SpritePtr& sprite = pictures_[name];
    if (!sprite) sprite = drawsPictures_ ? MakeSpriteDrawnOnDemand(name) : MakeUndrawnSprite(name);
    return sprite;
  }

  engine::SceneObject& Node(const std::string& name, engine::SceneObject& parent, engine::Vec2 anchor,
                            engine::Vec2 pos, engine::Vec2 size) {
    engine::SceneObject& obj = scene_.CreateObject(name, &parent);
    obj.AddComponent<engine::RectTransform>().Place(anchor, pos, size);
    return obj;
  }

  engine::SceneObject& Stretched(const std::string& name, engine::SceneObject& parent) {
    engine::SceneObject& obj = scene_.CreateObject(name, &parent);
    obj.AddComponent<engine::RectTransform>().Stretch();
    return obj;
  }

  engine::Image& Fill(engine::SceneObject& obj, engine::SpritePtr sprite, engine::Vec4 color,
                      bool raycast = true) {
    auto& image = obj.AddComponent<engine::Image>();
    image.sprite = std::move(sprite);
    image.color = color;
    image.raycastTarget = raycast;
    return image;
  }

  /// A label showing the text of `key` (see engine/strings.h) and following
  /// the language. What is no key ("0", "+", empty) is shown as it is: a
  /// number or a mark the code keeps, or a text it sets later.
  engine::Text& Label(engine::SceneObject& parent, const std::string& name, std::string_view key,
                      engine::Vec2 anchor, engine::Vec2 pos, engine::Vec2 size, float fontSize,
                      engine::Vec4 color = style::kInk) {
    engine::SceneObject& obj = Node(name, parent, anchor, pos, size);
    auto& label = obj.AddComponent<engine::Text>();
    if (strings_.Has(key))
      engine::SetTextKey(label, key);
    else
      label.text.assign(key);
    label.fontSize = fontSize;
    label.color = color;
    return label;
  }

  /// A label with a soft shadow under it, for text over the landscape. The
  /// shadow is a sibling named NAME + "Shadow": a label that is hidden or whose
  /// text changes later must take its shadow along (or be a plain Label).
  engine::Text& ShadowedLabel(engine::SceneObject& parent, const std::string& name, std::string_view key,
                              engine::Vec2 anchor, engine::Vec2 pos, engine::Vec2 size, float fontSize,
                              engine::Vec4 color = style::kWhite) {
    const float drop = std::max(3.0f, fontSize * 0.045f);
    Label(parent, name + "Shadow", key, anchor, pos + engine::Vec2(drop * 0.6f, -drop), size, fontSize,
          style::kTitleShadow);
    return Label(parent, name, key, anchor, pos, size, fontSize, color);
  }

  /// A button with a face and, when `layout.text` is not empty, a label over it.
  engine::Button& MakeButton(engine::SceneObject& parent, ButtonLayout layout) {
    const engine::Vec2 size = layout.size;
    engine::SceneObject& obj = Node(layout.name, parent, layout.anchor, layout.pos, size);
    Fill(obj, std::move(layout.face), layout.color);
    auto& button = obj.AddComponent<engine::Button>();
    if (layout.onClick) button.onClick.Add(layout.onClick);
    if (!layout.text.empty()) {
      engine::Text& label =
          Label(obj, "Label", layout.text, style::kCentre, engine::Vec2(0.0f, size.y * 0.03f), size,
                std::min(style::kButtonSize, size.y * 0.4f), layout.textColor);
      label.raycastTarget = false;
    }
    return button;
  }

  /// A text button in one of the three looks, its label the text of `key`.
  engine::Button& TextButton(engine::SceneObject& parent, const std::string& name, const std::string& key,
                             ButtonLook look, engine::Vec2 anchor, engine::Vec2 pos, engine::Vec2 size,
                             engine::Delegate<> onClick) {
    const engine::Vec4 face = look == ButtonLook::Primary     ? style::kAccent
                              : look == ButtonLook::Secondary ? style::kGold
                                                              : style::kQuiet;
    const engine::Vec4 ink = look == ButtonLook::Primary ? style::kWhite : style::kInk;
    return MakeButton(parent, {.name = name,
                               .text = key,
                               .face = Picture("button"),
                               .color = face,
                               .anchor = anchor,
                               .pos = pos,
                               .size = size,
                               .onClick = onClick,
                               .textColor = ink});
  }

  /// A round cream button showing `icon` in ink.
  engine::Button& RoundIcon(engine::SceneObject& parent, const std::string& name, const std::string& icon,
                            engine::Vec2 anchor, engine::Vec2 pos, float size, engine::Delegate<> onClick) {
    engine::Button& button = MakeButton(parent, {.name = name,
                                                 .face = Picture("round_button"),
                                                 .color = style::kPanel,
                                                 .anchor = anchor,
                                                 .pos = pos,
                                                 .size = engine::Vec2(size),
                                                 .onClick = onClick});
    engine::SceneObject& glyph = Node("Icon", button.Object(), style::kCentre,
                                      engine::Vec2(0.0f, size * 0.03f), engine::Vec2(size * 0.5f));
    Fill(glyph, Picture(icon), style::kInk, false);
    return button;
  }

  /// The close button of a popup, in its top right corner.
  engine::Button& CloseButton(engine::SceneObject& window, const std::string& name,
                              engine::Delegate<> onClick) {
    return RoundIcon(window, name, "close", engine::Vec2(1.0f, 1.0f), engine::Vec2(-80.0f, -80.0f),
                     style::kCloseButton.x, onClick);
  }

  /// A row of labelled round icons, centred at `pos` of `parent`; each icon
  /// added lays the row out again, so it stays centred however many it holds.
  engine::SceneObject& IconRow(engine::SceneObject& parent, const std::string& name, engine::Vec2 anchor,
                               engine::Vec2 pos) {
    return Node(name, parent, anchor, pos, engine::Vec2(1000.0f, style::kIconButton + 90.0f));
  }
  engine::Button& AddMenuIcon(engine::SceneObject& row, const std::string& name,
                              const std::string& captionKey, const std::string& icon,
                              engine::Delegate<> onClick) {
    engine::Button& button =
        RoundIcon(row, name, icon, style::kTop, engine::Vec2(0.0f), style::kIconButton, onClick);
    engine::Text& label =
        ShadowedLabel(button.Object(), "Caption", captionKey, style::kBottom, engine::Vec2(0.0f, -72.0f),
                      engine::Vec2(300.0f, 60.0f), style::kCaptionSize);
    label.raycastTarget = false;
    const auto& icons = row.Children();
    const float first = -0.5f * style::kIconSpacing * static_cast<float>(icons.size() - 1);
    for (size_t i = 0; i < icons.size(); ++i) {
      auto* rect = icons[i]->GetComponent<engine::RectTransform>();
      rect->anchoredPosition.x = first + style::kIconSpacing * static_cast<float>(i);
    }
    return button;
  }

  /// A popup: a dimmed backdrop that takes the touches meant for what lies
  /// under it, and an opaque cream window of `size` in its middle with the
  /// title (the text of `titleKey`) at its top. Hidden until opened.
  engine::SceneObject& Popup(engine::SceneObject& canvas, const std::string& name,
                             const std::string& titleKey, engine::Vec2 size, engine::SceneObject*& window) {
    engine::SceneObject& panel = Stretched(name, canvas);
    Fill(panel, Picture("backdrop"), style::kBackdrop);
    window = &Node("Window", panel, style::kCentre, engine::Vec2(0.0f), size);
    Fill(*window, Picture("panel"), style::kPanel);
    Label(*window, "Title", titleKey, style::kTop, engine::Vec2(0.0f, -style::kPopupTitleTop),
          engine::Vec2(size.x - 300.0f, 120.0f), style::kTitleSize);
    panel.SetActive(false);
    return panel;
  }

  /// A gold coin and a number in a cream pill; returns the number's label.
  engine::Text& CoinBadge(engine::SceneObject& parent, const std::string& name, engine::Vec2 anchor,
                          engine::Vec2 pos, const std::string& countName) {
    engine::SceneObject& pill = Node(name, parent, anchor, pos, engine::Vec2(300.0f, 110.0f));
    Fill(pill, Picture("button"), style::kPanel, false);
    Fill(Node("CoinIcon", pill, engine::Vec2(0.0f, 0.5f), engine::Vec2(18.0f, 4.0f),
              engine::Vec2(76.0f, 76.0f)),
         Picture("coin"), style::kWhite, false);
    engine::Text& count = Label(pill, countName, "0", engine::Vec2(0.0f, 0.5f), engine::Vec2(112.0f, 4.0f),
                                engine::Vec2(170.0f, 100.0f), 60.0f);
    count.alignment = engine::TextAlignment::MiddleLeft;
    return count;
  }

 private:
  engine::Scene& scene_;
  const engine::Strings& strings_;
  bool drawsPictures_;
  std::map<std::string, engine::SpritePtr> pictures_;
};

}  // namespace contrail::content
