// SPDX-License-Identifier: MIT
#pragma once
/// The replay file: one game, from the frame its player got control to its
/// end, as the seed, the game's version, a hash of the designer data and of
/// the settings that change play, the input of every tick and the result.
/// docs/formats.md describes the bytes; this is their one reader and writer.
///
/// The reader is bounded: it refuses a file over kMaxReplayBytes, a game
/// longer than kMaxReplayTicks, and anything damaged or cut short, with a
/// message that names what is wrong; it never reads past the end it was given.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace contrail::app {

inline constexpr uint16_t kReplayFormatVersion = 1;
inline constexpr size_t kMaxReplayBytes = 1024 * 1024;
/// Four hours of 1/60 s ticks: far beyond any game the missiles allow.
inline constexpr uint32_t kMaxReplayTicks = 4u * 60u * 60u * 60u;
/// A state hash is kept every this many ticks, to name where a
/// re-simulation first differs.
inline constexpr uint32_t kReplayCheckpointTicks = 60;

/// What the simulation read in one tick besides its own state. `Pre` events
/// are applied before the tick (steering, the joystick, focus, clicks made
/// between frames, the ad network's settings); `In` events are the input the
/// tick itself polled (keys that went down, touches that began or ended).
enum class ReplayTag : uint8_t {
  Tick = 0,          // ends one tick's events; the tick runs
  SteerNone = 1,     // pre
  SteerLeft = 2,     // pre
  SteerRight = 3,    // pre
  Joystick = 4,      // pre: f32 x, f32 y
  FocusOff = 5,      // pre
  FocusOn = 6,       // pre
  ZeroTick = 7,      // the tick is of no time (a window without the focus idling)
  Click = 8,         // pre: u8 length, the button's object name
  Keys = 9,          // in: u16 mask of keys that went down
  Touch = 10,        // in: u8 phase, u8 finger, f32 x, f32 y
  Screen = 11,       // pre: f32 width, f32 height
  AdsReady = 12,     // pre: u8 placement (0 rewarded, 1 interstitial), u8 on
  AdsNext = 13,      // pre: u8 result (0 finished, 1 skipped, 2 failed)
  Checkpoint = 14,   // after the tick: u32 low half of the state hash
  TouchPixels = 15,  // in: u8 phase << 5 | finger, u16 x, u16 y (a touch on whole pixels, finger < 32)
  End = 255,         // the game ended after the events before it
};

struct ReplayResult {
  float surviveSeconds = 0.0f;
  int32_t coins = 0;
  uint64_t stateHash = 0;
  bool operator==(const ReplayResult&) const = default;
};

struct ReplayHeader {
  uint16_t formatVersion = kReplayFormatVersion;
  std::string gameVersion;
  /// Designer data and play-changing settings (ReplayDataHash).
  uint64_t dataHash = 0;
  uint64_t seed = 0;
  bool joystickSteering = false;
  float screenWidth = 540.0f;
  float screenHeight = 960.0f;
  /// The simulated ad network's video length and load delay during the game.
  float adVideoSeconds = 0.0f;
  float adLoadSeconds = 0.0f;
  uint32_t ticks = 0;
  ReplayResult result;
};

/// One item of the body: `plainTicks` ticks with no events, then the events
/// of one tick (or of the end), as raw tagged bytes.
struct ReplayEvent {
  ReplayTag tag = ReplayTag::Tick;
  float x = 0.0f, y = 0.0f;  // Joystick, Touch, Screen
  uint16_t mask = 0;         // Keys
  uint8_t a = 0, b = 0;      // Touch phase and finger; AdsReady; AdsNext
  uint32_t hash = 0;         // Checkpoint
  std::string_view name;     // Click (points into the replay's bytes)
};

/// The hash of the designer data's text and the settings that change play.
uint64_t ReplayDataHash(std::string_view designerData, bool joystickSteering);

/// Writes a replay into storage given room once: the body grows by appends
/// that never allocate while the room lasts (a game that outgrows it stops
/// being recorded, reported by Overflowed).
class ReplayWriter {
 public:
  explicit ReplayWriter(size_t room = kMaxReplayBytes);
  void Begin();
  /// One tick with its events, in the order given.
  void BeginTick();
  void Steer(int side);  // -1 left, 0 none, 1 right
  void Joystick(float x, float y);
  void Focus(bool on);
  void ZeroTick();
  void Click(std::string_view name);
  void Keys(uint16_t mask);
  void Touch(uint8_t phase, uint8_t finger, float x, float y);
  void Screen(float width, float height);
  void AdsReady(uint8_t placement, bool on);
  void AdsNext(uint8_t result);
  void Checkpoint(uint32_t hash);
  /// Ends the tick: one with no events costs nothing until the next one that has.
  void EndTick();
  /// Pre events given after the last tick, then the end.
  void End();
  bool Overflowed() const { return overflowed_; }
  uint32_t Ticks() const { return ticks_; }
  /// The whole file for `header` (its tick count is the writer's).
  std::vector<uint8_t> Finish(ReplayHeader header) const;

 private:
  void Byte(uint8_t v);
  void U16(uint16_t v);
  void U32(uint32_t v);
  void F32(float v);
  void Varint(uint64_t v);
  void Tag(ReplayTag t);

  std::vector<uint8_t> body_;
  size_t room_;
  bool overflowed_ = false;
  bool tickHasEvents_ = false;
  uint32_t plainTicks_ = 0;
  uint32_t ticks_ = 0;
  size_t tickStart_ = 0;
};

/// A replay read whole and checked: the header, and the body walked by Next.
class ParsedReplay {
 public:
  const ReplayHeader& Header() const { return header_; }
  /// The body's bytes (kept with the replay).
  const std::vector<uint8_t>& Body() const { return body_; }

 private:
  friend bool ParseReplay(std::string_view bytes, ParsedReplay& out, std::string& error);
  ReplayHeader header_;
  std::vector<uint8_t> body_;
};

/// Reads and checks `bytes` (the header, the checksum, every event of the
/// body and the tick count); false with `error` naming what is wrong.
bool ParseReplay(std::string_view bytes, ParsedReplay& out, std::string& error);

/// Walks a checked body item by item.
class ReplayBodyReader {
 public:
  explicit ReplayBodyReader(const std::vector<uint8_t>& body)
      : p_(body.data()), end_(body.data() + body.size()) {}
  /// The next item: the plain ticks before it, then its events up to a Tick
  /// or the End (included as the last event). False at the body's end or
  /// where the bytes are not an item (`error` says why).
  bool NextItem(uint32_t& plainTicks, std::vector<ReplayEvent>& events, std::string& error);

 private:
  bool Read(void* out, size_t n);
  const uint8_t* p_;
  const uint8_t* end_;
};

/// Writes the checksum of a replay's bytes anew after they were edited (a
/// tool's, a test's); bytes too short to be a replay are left as they are.
void ResealReplay(std::vector<uint8_t>& bytes);

/// Reads a file of at most kMaxReplayBytes; false with `error` when it cannot
/// be read or is larger.
bool ReadReplayFile(const std::string& path, std::string& bytes, std::string& error);

}  // namespace contrail::app
