// SPDX-License-Identifier: MIT
#include "content/model_looks.h"

#include <cmath>

#include "content/procedural_meshes.h"
#include "engine/mesh.h"
#include "engine/mesh_filter.h"
#include "engine/runtime.h"
#include "engine/scene_object.h"
#include "engine/transform.h"
#include "flight/look_at_target.h"

namespace contrail::content {

void GroundTileLook::OnFrame() {
  if (!surface || !surfaceMesh || !looks || looks->empty()) return;
  // Tiles sit exactly on their cells' centres.
  const engine::Vec3 p = GetTransform().Position();
  // Rounds to the nearest cell instead of truncating, so float error at a centre can't pick the
  // wrong one: with 40-unit tiles, x = 79.999 gives row 2, and -80.001 gives -2.
  const int row = static_cast<int>(std::lround(p.x / tileSize.x));
  const int column = static_cast<int>(std::lround(p.z / tileSize.y));
  // Without shown_, a tile that starts in cell (0, 0) would match the initial row_ and column_ and
  // never get its look.
  if (shown_ && row == row_ && column == column_) return;
  shown_ = true;
  row_ = row;
  column_ = column;
  const GroundLookChoice choice = GroundLookForCell(row, column);
  surfaceMesh->mesh = (*looks)[static_cast<size_t>(choice.look) % looks->size()];
  // A quarter turn would stretch an oblong tile: such a tile turns by halves only.
  const bool square = tileSize.x == tileSize.y;
  // The mask keeps only the half turn: 1 becomes 0, and 3 becomes 2 (180 degrees).
  const int turns = square ? choice.quarterTurns : choice.quarterTurns & 2;
  surface->SetLocalRotation(engine::AngleAxis(90.0f * static_cast<float>(turns), engine::Vec3(0, 1, 0)));
}

void MissilePointerLook::OnFrame() {
  if (!look || !badge || !badgeMesh || !kinds || kinds->empty()) return;
  engine::Transform* target = look->Target();
  if (!target) return;
  const auto* kind = target->Object().GetComponent<MissileLook>();
  // Kinds 1 to 5 map to indices 0 to 4. A kind below 1 takes the first badge, as does a target
  // with no MissileLook, and one past the list wraps round.
  const size_t index = kind ? static_cast<size_t>(std::max(kind->kind, 1) - 1) % kinds->size() : 0;
  if (badgeMesh->mesh != (*kinds)[index]) badgeMesh->mesh = (*kinds)[index];
}

void PropellerLook::OnFrame() {
  if (!bodyMesh || !propeller || !propellerMesh || !builds) return;
  const engine::Mesh* shown = bodyMesh->mesh.get();
  if (shown != shownFor_) {
    shownFor_ = shown;
    const Build* build = nullptr;
    // No match leaves build null, which hides the propeller just as a build without one does.
    for (const Build& b : *builds)
      if (b.body.get() == shown) build = &b;
    const bool has = build && build->propeller;
    propeller->SetActive(has);
    if (has) {
      propellerMesh->mesh = build->propeller;
      propeller->GetTransform().SetLocalPosition(engine::Vec3(0.0f, 0.0f, build->hubZ));
    }
  }
  if (!propeller->ActiveSelf()) return;
  // Wrapped at 360 so the angle stays small and precise however long the game runs. At 11.7 turns
  // a second, a 1/60 s frame adds 70.2 degrees.
  angle_ = std::fmod(angle_ + 360.0f * turnsPerSecond * engine::Runtime::Get().GetTime().deltaTime, 360.0f);
  propeller->GetTransform().SetLocalRotation(engine::AngleAxis(angle_, engine::Vec3(0, 0, 1)));
}

void FloatLook::OnFrame() {
  engine::Transform& t = GetTransform();
  // The rest position is taken once, on the first frame. Each lift is added to it and not to the
  // current position, so the offsets never accumulate.
  if (!placed_) {
    rest_ = t.LocalPosition();
    placed_ = true;
  }
  const engine::Vec3 where = t.Parent() ? t.Parent()->Position() : engine::Vec3(0.0f);
  const double phase = 0.37 * where.x + 0.61 * where.z;
  const double time = engine::Runtime::Get().GetTime().time;
  const float lift = height * static_cast<float>(std::sin(2.0 * engine::kPi * rate * time + phase));
  t.SetLocalPosition(rest_ + engine::Vec3(0.0f, lift, 0.0f));
}

}  // namespace contrail::content
