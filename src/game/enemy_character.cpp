// SPDX-License-Identifier: MIT
#include "game/enemy_character.h"

#include "engine/collider.h"
#include "engine/scene_object.h"
#include "game/active_model.h"
#include "missiles/follow_target_task.h"

namespace contrail {

void EnemyCharacter::OnStart() {
  activeModel = Object().GetComponent<ActiveModel>();
  followTargetTask = Object().GetComponent<FollowTargetTask>();
  colliders.clear();
  Object().GetComponents(colliders);
}

void EnemyCharacter::HandleDeath() {
  Character::HandleDeath();
  for (auto* collider : colliders)
    if (collider) collider->SetEnabled(false);
  if (activeModel) activeModel->Set(false);
  if (followTargetTask) followTargetTask->Pause();
}

}  // namespace contrail
