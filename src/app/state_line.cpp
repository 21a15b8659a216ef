// SPDX-License-Identifier: MIT
#include "app/state_line.h"

#include <string>
#include <vector>

#include "app/store_state.h"
#include "core/gameplay_object_type.h"
#include "engine/audio_source.h"
#include "engine/scene.h"
#include "engine/scene_object.h"
#include "engine/text.h"
#include "flight/input_controller.h"
#include "game/character.h"
#include "game/game_mode.h"
#include "missiles/enemy_detector.h"
#include "ui/popup_controller.h"
#include "ui/popup_title.h"
#include "ui/ui_controller.h"
#include "world/sound_manager.h"
#include "world/tile_controller.h"

namespace contrail::app {

namespace {

// Builds the snapshot of the scene that the `state` line carries: labels, game mode, popups,
// settings, plane, missiles, store and camera. AppendState tests each scene pointer it reads
// through and falls back to a default, so the top-level keys and their order stay the same
// whatever the scene holds. Nested arrays and objects are first built as text, by hand or in a
// JsonLine of their own, and then put in with Raw. Active counts a null object as inactive.
bool Active(const engine::SceneObject* o) { return o && o->ActiveInHierarchy(); }

std::string Position3(const engine::Vec3& p) {
  JsonLine o;
  o.Num("x", p.x).Num("y", p.y).Num("z", p.z);
  return o.Done();
}

// Gives the order of the keys in "field".
constexpr GameplayObjectType kField[] = {GameplayObjectType::Cloud_1, GameplayObjectType::Cloud_2,
                                         GameplayObjectType::Cloud_3, GameplayObjectType::Coin,
                                         GameplayObjectType::Defence};

}  // namespace

void AppendState(JsonLine& line, engine::Runtime& rt, const content::GameScene& s) {
  line.Str("score_label", s.scoreLabel ? s.scoreLabel->text : "");
  line.Str("coins_label", s.coinsLabel ? s.coinsLabel->text : "");
  GameMode* mode = s.gameMode;
  line.Bool("game_started", mode && mode->IsGameStarted);
  line.Num("survive_time", mode ? mode->SurviveTime : 0.0);
  line.Bool("menu", Active(s.menuLayer));
  line.Bool("game_layer", Active(s.gameLayer));
  line.Bool("joystick_visible", Active(s.joystickObject));

  // The array is joined by hand: a comma goes before each title but the first, so two open popups
  // give two quoted names with one comma, and a missing controller gives [].
  std::string popups = "[";
  if (s.popupController) {
    bool first = true;
    for (PopupTitle title : s.popupController->OpenPopupTitles()) {
      if (!first) popups += ",";
      first = false;
      popups += JsonLine::Quote(ToString(title));
    }
  }
  line.Raw("popups", popups + "]");

  // Without a plane input the line says "area", as it does when the joystick is off.
  line.Str("steering", s.planeInput && s.planeInput->IsControlledWithJoystick() ? "joystick" : "area");
  {
    JsonLine settings;
    const UIController* ui = s.uiController;
    settings.Bool("music", ui && ui->MusicEnabled)
        .Bool("sounds", ui && ui->SoundsEnabled)
        .Bool("vibro", ui && ui->VibroEnabled);
    line.Raw("settings", settings.Done());
  }
  const SoundManager* sound = s.sound;
  line.Num("music_volume", sound && sound->musicSource ? sound->musicSource->Volume() : 0.0);
  // With no effects source this reports muted, in line with the music volume of 0 above: nothing
  // can be heard.
  line.Bool("sounds_muted", sound && sound->efxSource ? sound->efxSource->Mute() : true);

  {
    // Without a plane no keys are added, so a missing plane differs from one standing at the
    // origin.
    JsonLine plane;
    if (s.plane) {
      const engine::Transform& t = s.plane->GetTransform();
      const engine::Vec3 p = t.Position();
      const auto* c = s.plane->GetComponent<Character>();
      plane.Num("x", p.x).Num("y", p.y).Num("z", p.z).Num("yaw", t.EulerAnglesWorld().y);
      plane.Int("health", c ? c->currentHealth : 0).Bool("active", s.plane->ActiveInHierarchy());
    }
    line.Raw("plane", plane.Done());
  }

  std::string missiles = "[";
  // The brace opened here is closed only when there is no game mode, which gives {}; otherwise the
  // finished object from counts replaces the whole string.
  std::string field = "{";
  if (mode) {
    bool first = true;
    // Missiles are listed by type in the order of kMissileTypes, then in the order of each pool; a
    // type without a pool adds nothing.
    for (GameplayObjectType type : kMissileTypes) {
      auto it = mode->PoolsDict.find(type);
      if (it == mode->PoolsDict.end()) continue;
      for (engine::SceneObject* m : it->second.spawnedObjects) {
        const engine::Vec3 p = m->GetTransform().Position();
        const auto* c = m->GetComponent<Character>();
        JsonLine o;
        o.Str("type", ToString(type)).Num("x", p.x).Num("z", p.z).Bool("alive", c && c->IsAlive());
        if (!first) missiles += ",";
        first = false;
        missiles += o.Done();
      }
    }
    JsonLine counts;
    for (GameplayObjectType type : kField) {
      auto it = mode->PoolsDict.find(type);
      // Unlike the missiles, a type without a pool is still written, as 0, so a game mode always
      // yields the full set of keys.
      counts.Int(ToString(type), it == mode->PoolsDict.end() ? 0 : it->second.SpawnedCount());
    }
    field = counts.Done();
  } else {
    field += "}";
  }
  line.Raw("missiles", missiles + "]");
  line.Raw("field", field);

  line.Raw("store", StoreCellsJson(s));
  line.Str("skin", CurrentSkinName(s));

  int pointers = 0;
  // Counts the pointers that show, not those spawned: three spawned with one inactive give 2.
  if (s.detector)
    if (const Pool* pool = s.detector->PointersPool())
      for (const engine::SceneObject* o : pool->spawnedObjects) pointers += Active(o) ? 1 : 0;
  line.Int("pointers", pointers);
  line.Int("tiles", s.tiles ? static_cast<long long>(s.tiles->Tiles().size()) : 0);
  line.Raw("camera", Position3(s.cameraRig ? s.cameraRig->GetTransform().Position() : engine::Vec3(0)));
  line.Bool("paused", rt.GetScene().GamePaused());
}

}  // namespace contrail::app
