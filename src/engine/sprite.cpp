#include "engine/sprite.h"

namespace engine {

SpritePtr MakeSprite(std::string name, Vec4 color, std::string procedural) {
  auto s = std::make_shared<Sprite>();
  s->name = std::move(name);
  s->color = color;
  s->procedural = std::move(procedural);
  return s;
}

}  // namespace engine
