// SPDX-License-Identifier: MIT
#pragma once
/// What must hold in every frame of the default scene, however long it runs:
/// pools, the field's counts, the spawner's list, the pointers, health,
/// positions and the coin balance. Checks a running game session each frame.

#include <cstdint>
#include <string>
#include <vector>

#include "app/game_session.h"
#include "engine/audio.h"

namespace contrail::test {

class GameInvariants {
 public:
  /// Starts counting coins collected and prices paid from now on; the
  /// balance stored now is the start balance.
  explicit GameInvariants(app::GameSession& session);
  ~GameInvariants();
  GameInvariants(const GameInvariants&) = delete;
  GameInvariants& operator=(const GameInvariants&) = delete;

  /// Every broken rule of this frame, described; empty when all hold.
  std::vector<std::string> Check();

  int32_t StartBalance() const { return startBalance_; }
  int64_t CoinsCollected() const { return coinsCollected_; }
  int64_t PricesPaid() const { return pricesPaid_; }
  int Purchases() const { return purchases_; }

 private:
  void OnOneShot(const engine::OneShot& shot);
  void OnPurchased(int32_t storePosition);

  void CheckPools(std::vector<std::string>& out);
  void CheckField(std::vector<std::string>& out);
  void CheckMissiles(std::vector<std::string>& out);
  void CheckPointers(std::vector<std::string>& out);
  void CheckObjects(std::vector<std::string>& out);
  void CheckBalance(std::vector<std::string>& out);

  app::GameSession& session_;
  int32_t startBalance_ = 0;
  int64_t coinsCollected_ = 0;
  int64_t pricesPaid_ = 0;
  int purchases_ = 0;
};

}  // namespace contrail::test
