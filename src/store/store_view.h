// SPDX-License-Identifier: MIT
#pragma once
/// What a store cell shows, for code that lays cells out.

namespace engine {
class Image;
class Button;
class SceneObject;
}  // namespace engine

namespace contrail {

class StoreView {
 public:
  virtual ~StoreView() = default;

  virtual engine::Image* GetBackgroundImage() = 0;
  virtual engine::Button* GetBuyButton() = 0;
  virtual engine::SceneObject* GetCenterSocket() = 0;
};

}  // namespace contrail
