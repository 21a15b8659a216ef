// SPDX-License-Identifier: MIT
#pragma once
/// One cell of the store: a preview plane in the cell's skin and either a buy
/// button with the price (not owned) or a toggle button that carries a check
/// mark while the cell is the chosen one (owned).

#include <cstdint>

#include "engine/behaviour.h"
#include "engine/reference_visitor.h"
#include "engine/sprite.h"
#include "store/billing_info.h"
#include "store/store_view.h"

namespace engine {
class Image;
class Button;
class Text;
class SceneObject;
}  // namespace engine

namespace contrail {

class SkinHolder;

/// All references are designer-set on the cell template. The template's look
/// is "for sale": buy button shown, toggle button and check mark hidden.
class StoreItem : public engine::Behaviour, public StoreView {
 public:
  engine::Image* background = nullptr;
  /// Shown while the skin is not owned; labelled with the price.
  engine::Button* buyButton = nullptr;
  /// Shown once the skin is owned.
  engine::Button* toggleBtn = nullptr;
  /// The check mark, shown exactly while the cell is selected.
  engine::Image* checkedImage = nullptr;
  // Held for the scene's look; the logic does not use them.
  engine::Image* buttonImage = nullptr;
  engine::SpritePtr buttonSpriteWhenSelected;
  engine::SpritePtr buttonSpriteWhenDeSelected;
  engine::SceneObject* priceView = nullptr;
  /// The buy button's label.
  engine::Text* buttonText = nullptr;
  engine::SceneObject* centerSocket = nullptr;
  /// The preview plane.
  SkinHolder* platform = nullptr;

  /// The entry this cell sells; set when the store builds the cell.
  contrail::BillingInfo BillingInfo;

  SkinHolder* Platform() const { return platform; }
  engine::Button* ToggleBtn() const { return toggleBtn; }

  /// True also swaps the buy button for the toggle button (without a check
  /// mark); false only clears the flag, since owned cells never go back on sale.
  void SetSelectable(bool isSelectable);
  bool IsSeletable() const { return _isSelectable; }
  /// Shows the check mark exactly when selected.
  void SetSelected(bool isSelected);
  bool IsSelected() const { return _isSelected; }
  /// Labels the buy button with the price's digits alone, no currency sign.
  void SetPrice(int32_t price);

  engine::Image* GetBackgroundImage() override { return background; }
  engine::Button* GetBuyButton() override { return buyButton; }
  engine::SceneObject* GetCenterSocket() override { return centerSocket; }

  void VisitReferences(engine::ReferenceVisitor& v) override {
    v(background);
    v(buyButton);
    v(toggleBtn);
    v(checkedImage);
    v(buttonImage);
    v(priceView);
    v(buttonText);
    v(centerSocket);
    v(platform);
  }

 private:
  bool _isSelectable = false;
  bool _isSelected = false;

  ENGINE_COMPONENT(StoreItem)
};

}  // namespace contrail
