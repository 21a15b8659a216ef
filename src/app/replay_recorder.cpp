// SPDX-License-Identifier: MIT
#include "app/replay_recorder.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cinttypes>
#include <cstdio>
#include <cstring>
#include <filesystem>

#include "app/replay_state.h"
#include "engine/application.h"
#include "engine/input.h"
#include "engine/interface_cues.h"
#include "engine/joystick.h"
#include "engine/log.h"
#include "engine/scene.h"
#include "engine/scene_object.h"
#include "flight/input_controller.h"
#include "game/game_mode.h"
#include "sdk/simulated_ad_network.h"

namespace fs = std::filesystem;

namespace contrail::app {

namespace {

using GameBegan = engine::Delegate<int32_t, uint64_t>;
using GameEnded = engine::Delegate<>;

bool SameBits(float a, float b) { return std::memcmp(&a, &b, sizeof a) == 0; }

/// Writes `bytes` to `path` whole or not at all: a crash leaves the old file.
/// `temp` is room for the temporary's name, kept by the caller.
bool WriteWhole(const char* path, std::string& temp, const std::string& bytes) {
  temp.assign(path);
  temp += ".new";
  // The temporary is the game's own file, made here: whatever stands at its
  // name (a link out of the folder, a named pipe that would hang the open)
  // goes first, and the open never follows a link.
  ::unlink(temp.c_str());
  const int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0644);
  if (fd < 0) return false;
  bool ok = true;
  for (size_t done = 0; ok && done < bytes.size();) {
    const ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
    if (n < 0 && errno == EINTR) continue;
    ok = n > 0;
    if (ok) done += static_cast<size_t>(n);
  }
  if (::close(fd) != 0) ok = false;
  if (ok) ok = ::rename(temp.c_str(), path) == 0;
  if (!ok) ::unlink(temp.c_str());
  return ok;
}

/// The survive time in milliseconds a best replay's name carries, or -1.
long long BestMillis(const fs::path& p) {
  const std::string name = p.filename().string();
  long long ms = -1;
  unsigned long long seed = 0;
  if (std::sscanf(name.c_str(), "best-%lld-%llu.replay", &ms, &seed) != 2) return -1;
  if (name.size() < 7 || name.substr(name.size() - 7) != ".replay") return -1;
  return ms;
}

}  // namespace

ReplayRecorder::ReplayRecorder(engine::Runtime& runtime, const content::GameScene& scene,
                               std::string designerData, std::string replaysDir)
    : runtime_(runtime),
      scene_(scene),
      designerData_(std::move(designerData)),
      replaysDir_(std::move(replaysDir)) {
  if (scene_.gameMode) {
    scene_.gameMode->onGameBegan.Add(GameBegan::From<&ReplayRecorder::OnGameBegan>(this));
    scene_.gameMode->onGameEnded.Add(GameEnded::From<&ReplayRecorder::OnGameEnded>(this));
  }
}

ReplayRecorder::~ReplayRecorder() {
  // What was posted is on the disk before the recorder goes.
  runtime_.GetDiskWriter().Drain();
  runtime_.GetDiskWriter().Forget(this);
  ReportWriteFailure();
  if (scene_.gameMode) {
    scene_.gameMode->onGameBegan.Remove(GameBegan::From<&ReplayRecorder::OnGameBegan>(this));
    scene_.gameMode->onGameEnded.Remove(GameEnded::From<&ReplayRecorder::OnGameEnded>(this));
  }
}

void ReplayRecorder::OnGameBegan(int32_t, uint64_t seed) {
  writer_.Begin();
  recording_ = true;
  guardedCount_ = 0;
  // A game that began at the end of a tick (Play tapped in it) starts with
  // the next one: that tick's input was the menu's.
  beganInTick_ = tickOpen_;
  endPending_ = false;
  preSampled_ = false;
  const engine::Input& input = runtime_.GetInput();
  header_ = ReplayHeader{};
  header_.gameVersion = CONTRAIL_VERSION;
  header_.seed = seed;
  header_.joystickSteering = scene_.planeInput && scene_.planeInput->IsControlledWithJoystick();
  header_.dataHash = ReplayDataHash(designerData_, header_.joystickSteering);
  header_.screenWidth = input.ScreenWidth();
  header_.screenHeight = input.ScreenHeight();
  if (scene_.adNetwork) {
    header_.adVideoSeconds = scene_.adNetwork->VideoLength();
    header_.adLoadSeconds = scene_.adNetwork->LoadDelay();
  }
  // What a re-simulation starts from: nothing held, the stick centred, the
  // window focused, the header's screen. Play's own click is not the game's.
  steer_ = 0;
  joyX_ = joyY_ = 0.0f;
  focus_ = true;
  screenW_ = header_.screenWidth;
  screenH_ = header_.screenHeight;
  cueMark_ = runtime_.GetInterfaceCues().Events().size();
  pendingAdsReady_[0] = pendingAdsReady_[1] = -1;
  pendingAdsNext_ = -1;
}

void ReplayRecorder::NoteAdsReady(uint8_t placement, bool on) {
  if (recording_ && placement < 2) pendingAdsReady_[placement] = on ? 1 : 0;
}

void ReplayRecorder::NoteAdsNext(uint8_t result) {
  if (recording_) pendingAdsNext_ = result;
}

void ReplayRecorder::SamplePre() {
  if (preSampled_) return;
  preSampled_ = true;
  writer_.BeginTick();
  const int side = scene_.planeInput ? scene_.planeInput->SteeringSide() : 0;
  if (side != steer_) writer_.Steer(side);
  steer_ = side;
  if (scene_.joystick) {
    const engine::Vec2 d = scene_.joystick->Direction();
    if (!SameBits(d.x, joyX_) || !SameBits(d.y, joyY_)) writer_.Joystick(d.x, d.y);
    joyX_ = d.x;
    joyY_ = d.y;
  }
  const bool focus = runtime_.GetApplication().HasFocus();
  if (focus != focus_) writer_.Focus(focus);
  focus_ = focus;
  const engine::Input& input = runtime_.GetInput();
  if (!SameBits(input.ScreenWidth(), screenW_) || !SameBits(input.ScreenHeight(), screenH_))
    writer_.Screen(input.ScreenWidth(), input.ScreenHeight());
  screenW_ = input.ScreenWidth();
  screenH_ = input.ScreenHeight();
  for (int p = 0; p < 2; ++p) {
    if (pendingAdsReady_[p] >= 0) writer_.AdsReady(static_cast<uint8_t>(p), pendingAdsReady_[p] == 1);
    pendingAdsReady_[p] = -1;
  }
  if (pendingAdsNext_ >= 0) writer_.AdsNext(static_cast<uint8_t>(pendingAdsNext_));
  pendingAdsNext_ = -1;
  // Clicks made since the last tick, between frames (a script's, the
  // autopilot's); a tap's click inside a tick comes back with its touches.
  const auto cues = runtime_.GetInterfaceCues().Events();
  for (size_t i = std::min(cueMark_, cues.size()); i < cues.size(); ++i)
    if (cues[i].cue == engine::InterfaceCue::Press && cues[i].object) writer_.Click(cues[i].object->Name());
  cueMark_ = cues.size();
}

void ReplayRecorder::BeforeTick(float seconds) {
  tickOpen_ = true;
  if (!recording_) return;
  preSampled_ = false;
  SamplePre();
  if (seconds == 0.0f) writer_.ZeroTick();
  inTick_ = true;
}

void ReplayRecorder::AfterTick() {
  tickOpen_ = false;
  if (!recording_) return;
  if (beganInTick_) {
    beganInTick_ = false;
    cueMark_ = runtime_.GetInterfaceCues().Events().size();
    return;
  }
  inTick_ = false;
  const engine::Input& input = runtime_.GetInput();
  uint16_t mask = 0;
  for (size_t k = 0; k < engine::kKeyCount; ++k)
    if (input.GetKeyDown(static_cast<engine::Key>(k))) mask = static_cast<uint16_t>(mask | (1u << k));
  // What the press guard turned away did nothing here, and must do nothing
  // when the replay is played again without a guard.
  if (input.GuardedKeys())
    mask = static_cast<uint16_t>(mask & ~((1u << static_cast<unsigned>(engine::Key::Enter)) |
                                          (1u << static_cast<unsigned>(engine::Key::Space))));
  if (mask) writer_.Keys(mask);
  for (const engine::Touch& t : input.Touches()) {
    if (t.phase != engine::TouchPhase::Began && t.phase != engine::TouchPhase::Ended &&
        t.phase != engine::TouchPhase::Canceled)
      continue;
    if (LeftOutAsGuarded(input, t)) continue;
    writer_.Touch(static_cast<uint8_t>(t.phase), static_cast<uint8_t>(t.fingerId & 0xFF), t.position.x,
                  t.position.y);
  }
  if ((writer_.Ticks() + 1) % kReplayCheckpointTicks == 0)
    writer_.Checkpoint(static_cast<uint32_t>(GameStateHash(runtime_, scene_)));
  writer_.EndTick();
  cueMark_ = runtime_.GetInterfaceCues().Events().size();
  preSampled_ = false;
  if (endPending_) Finish();
}

bool ReplayRecorder::LeftOutAsGuarded(const engine::Input& input, const engine::Touch& t) {
  // With the joystick every touch also places the stick, so none can be left out.
  if (header_.joystickSteering) return false;
  if (t.phase == engine::TouchPhase::Began) {
    if (!input.GuardedTouch(t.fingerId) || guardedCount_ == guardedFingers_.size()) return false;
    guardedFingers_[guardedCount_++] = t.fingerId;
    return true;
  }
  for (size_t i = 0; i < guardedCount_; ++i)
    if (guardedFingers_[i] == t.fingerId) {
      guardedFingers_[i] = guardedFingers_[--guardedCount_];
      return true;
    }
  return false;
}

void ReplayRecorder::OnGameEnded() {
  if (!recording_) return;
  header_.result.surviveSeconds = scene_.gameMode ? scene_.gameMode->SurviveTime : 0.0f;
  header_.result.coins = scene_.gameMode ? scene_.gameMode->CoinsThisGame() : 0;
  header_.result.stateHash = GameStateHash(runtime_, scene_);
  endPending_ = true;
  // Ended between two frames (a click): the clicks that ended it belong to
  // the end; inside a tick, the tick's own input does.
  if (!inTick_) {
    preSampled_ = false;
    SamplePre();
    Finish();
  }
}

std::vector<uint8_t> ReplayRecorder::SoFar() const {
  if (!recording_ || inTick_ || !scene_.gameMode) return last_;
  ReplayWriter copy = writer_;
  copy.End();
  if (copy.Overflowed()) return last_;
  ReplayHeader header = header_;
  header.result.surviveSeconds = scene_.gameMode->SurviveTime;
  header.result.coins = scene_.gameMode->CoinsThisGame();
  header.result.stateHash = GameStateHash(runtime_, scene_);
  return copy.Finish(header);
}

void ReplayRecorder::SessionEnds() {
  if (!recording_ || !scene_.gameMode) return;
  header_.result.surviveSeconds = scene_.gameMode->SurviveTime;
  header_.result.coins = scene_.gameMode->CoinsThisGame();
  header_.result.stateHash = GameStateHash(runtime_, scene_);
  preSampled_ = false;
  SamplePre();
  Finish();
}

void ReplayRecorder::Finish() {
  recording_ = false;
  endPending_ = false;
  writer_.End();
  if (writer_.Overflowed()) {
    engine::LogError("Replay: the game outgrew the room kept for its replay; it is not kept");
    return;
  }
  last_ = writer_.Finish(header_);
  ++finished_;
  Save();
}

void ReplayRecorder::Save() {
  if (replaysDir_.empty()) return;
  ReportWriteFailure();
  // The files are written by the disk writer's thread: no frame waits for
  // the disk. The job carries its own copy of the bytes and the names.
  const long long ms = static_cast<long long>(header_.result.surviveSeconds * 1000.0);
  char name[64];
  std::snprintf(name, sizeof name, "best-%09lld-%" PRIu64 ".replay", ms, header_.seed);
  runtime_.GetDiskWriter().Post(this, 0, [&](engine::DiskJob& job) {
    job.text.assign(reinterpret_cast<const char*>(last_.data()), last_.size());
    job.text2 = replaysDir_;
    job.text2 += '\n';
    job.text2 += name;
    job.number = ms;
  });
}

const char* ReplayRecorder::PathOf(std::string_view dir, const char* file) {
  pathBuf_.assign(dir);
  pathBuf_ += '/';
  pathBuf_ += file;
  return pathBuf_.c_str();
}

void ReplayRecorder::ListBest(const std::string& dir) {
  bestListed_ = true;
  std::error_code ec;
  fs::create_directories(dir, ec);
  std::vector<std::pair<long long, std::string>> found;
  for (const auto& entry : fs::directory_iterator(dir, ec)) {
    const long long ms = BestMillis(entry.path());
    const std::string name = entry.path().filename().string();
    if (ms >= 0 && name.size() < sizeof(KeptReplay::name)) found.emplace_back(ms, name);
  }
  std::sort(found.begin(), found.end(), [](const auto& a, const auto& b) { return a.first > b.first; });
  for (size_t i = 0; i < found.size(); ++i) {
    if (i >= kBestReplaysKept) {
      ::unlink(PathOf(dir, found[i].second.c_str()));
      continue;
    }
    best_[i].ms = found[i].first;
    std::snprintf(best_[i].name, sizeof best_[i].name, "%s", found[i].second.c_str());
    bestCount_ = i + 1;
  }
}

void ReplayRecorder::RunDiskJob(engine::DiskJob& job) {
  const size_t cut = job.text2.find('\n');
  const std::string_view dir(job.text2.data(), cut);
  const char* name = job.text2.c_str() + cut + 1;
  if (!bestListed_) ListBest(std::string(dir));
  if (!WriteWhole(PathOf(dir, "last.replay"), tempBuf_, job.text)) {
    std::lock_guard lock(failureMutex_);
    failure_ = "cannot write " + pathBuf_;
    return;
  }
  // The ten best by survive time: this one joins them if it beats the
  // slowest, which then goes. A name already kept is the same game's.
  const long long ms = job.number;
  size_t at = 0;
  while (at < bestCount_ && std::strcmp(best_[at].name, name) != 0) ++at;
  const bool known = at < bestCount_;
  if (!known && bestCount_ == kBestReplaysKept && ms <= best_[bestCount_ - 1].ms) return;
  if (!WriteWhole(PathOf(dir, name), tempBuf_, job.text) || known) return;
  if (bestCount_ == kBestReplaysKept) ::unlink(PathOf(dir, best_[--bestCount_].name));
  at = bestCount_;
  for (; at > 0 && best_[at - 1].ms < ms; --at) best_[at] = best_[at - 1];
  best_[at].ms = ms;
  std::snprintf(best_[at].name, sizeof best_[at].name, "%s", name);
  ++bestCount_;
}

void ReplayRecorder::ReportWriteFailure() {
  std::string failure;
  {
    std::lock_guard lock(failureMutex_);
    failure.swap(failure_);
  }
  if (!failure.empty()) engine::LogError("Replay: {}", failure);
}

void ReplayRecorder::SetAsideDamaged(const std::string& replaysDir) {
  std::error_code ec;
  if (!fs::is_directory(replaysDir, ec)) return;
  std::vector<fs::path> files;
  for (const auto& entry : fs::directory_iterator(replaysDir, ec))
    if (entry.path().extension() == ".replay") files.push_back(entry.path());
  std::sort(files.begin(), files.end());
  for (const fs::path& p : files) {
    std::string bytes, error;
    ParsedReplay parsed;
    if (ReadReplayFile(p.string(), bytes, error) && ParseReplay(bytes, parsed, error)) continue;
    fs::path aside;
    for (int n = 1;; ++n) {
      aside = p.string() + ".damaged-" + std::to_string(n);
      if (!fs::exists(aside, ec)) break;
    }
    fs::rename(p, aside, ec);
    engine::LogError("Replay: {} cannot be read ({}); kept aside as {}", p.string(), error,
                     aside.filename().string());
  }
}

}  // namespace contrail::app
