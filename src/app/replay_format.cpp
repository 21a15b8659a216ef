// SPDX-License-Identifier: MIT
#include "app/replay_format.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <memory>

namespace contrail::app {

namespace {

constexpr char kMagic[8] = {'C', 'T', 'R', 'L', 'R', 'P', 'L', 'Y'};
// Both lengths are stored in a single byte, so neither limit may go over 255. The writer cuts
// longer text to the limit and the reader refuses it.
constexpr size_t kMaxVersionText = 64;
constexpr size_t kMaxClickName = 64;

// Passing an earlier result as `h` carries the hash on, as if both pieces were one run of bytes;
// ReplayDataHash relies on this.
uint64_t Fnv1a(const uint8_t* p, size_t n, uint64_t h = 0xCBF29CE484222325ull) {
  for (size_t i = 0; i < n; ++i) {
    h ^= p[i];
    h *= 0x100000001B3ull;
  }
  return h;
}

/// Appends little-endian values to a byte vector (the header, made once).
struct Out {
  // A reference, so Finish can append through this and to the vector itself in turn.
  std::vector<uint8_t>& v;
  void Byte(uint8_t b) { v.push_back(b); }
  void U16(uint16_t x) {
    // Lowest byte first whatever the machine's own order: 0x1234 is stored as 34 12.
    for (int i = 0; i < 2; ++i) v.push_back(static_cast<uint8_t>(x >> (8 * i)));
  }
  void U32(uint32_t x) {
    for (int i = 0; i < 4; ++i) v.push_back(static_cast<uint8_t>(x >> (8 * i)));
  }
  void U64(uint64_t x) {
    for (int i = 0; i < 8; ++i) v.push_back(static_cast<uint8_t>(x >> (8 * i)));
  }
  void F32(float f) {
    uint32_t x;
    // Copies the bit pattern, so a float comes back exactly as it was, with no rounding through
    // text.
    std::memcpy(&x, &f, 4);
    U32(x);
  }
};

/// Reads little-endian values from a span; every read is checked against its end.
class In {
 public:
  In(const uint8_t* p, size_t n) : p_(p), end_(p + n) {}
  bool Bytes(void* out, size_t n) {
    // Compares lengths instead of moving the pointer first, which could leave the buffer. A failed
    // read consumes nothing and leaves the output as it was.
    if (static_cast<size_t>(end_ - p_) < n) return false;
    std::memcpy(out, p_, n);
    p_ += n;
    return true;
  }
  bool Byte(uint8_t& b) { return Bytes(&b, 1); }
  bool U16(uint16_t& x) {
    uint8_t b[2];
    if (!Bytes(b, 2)) return false;
    x = static_cast<uint16_t>(b[0] | (b[1] << 8));
    return true;
  }
  bool U32(uint32_t& x) {
    uint8_t b[4];
    if (!Bytes(b, 4)) return false;
    x = 0;
    // Starts from the last byte, the highest: 78 56 34 12 becomes 0x12345678.
    for (int i = 3; i >= 0; --i) x = (x << 8) | b[i];
    return true;
  }
  bool U64(uint64_t& x) {
    uint8_t b[8];
    if (!Bytes(b, 8)) return false;
    x = 0;
    for (int i = 7; i >= 0; --i) x = (x << 8) | b[i];
    return true;
  }
  bool F32(float& f) {
    uint32_t x;
    if (!U32(x)) return false;
    std::memcpy(&f, &x, 4);
    return true;
  }
  size_t Left() const { return static_cast<size_t>(end_ - p_); }
  const uint8_t* Here() const { return p_; }

 private:
  const uint8_t* p_;
  const uint8_t* end_;
};

// NaN fails the first test, being unequal to itself; infinity fails the second, as infinity minus
// infinity is NaN.
bool Finite(float f) { return f == f && f - f == 0.0f; }

}  // namespace

// The steering byte is hashed on top of the data's hash, so the same designer data played with the
// joystick and without it gives two different values.
uint64_t ReplayDataHash(std::string_view designerData, bool joystickSteering) {
  uint64_t h = Fnv1a(reinterpret_cast<const uint8_t*>(designerData.data()), designerData.size());
  const uint8_t steering = joystickSteering ? 1 : 0;
  return Fnv1a(&steering, 1, h);
}

// ---------------------------------------------------------------------------
// Writing

ReplayWriter::ReplayWriter(size_t room) : room_(room) { body_.reserve(room); }

// Clearing keeps the room reserved by the constructor, so recording another game needs no new
// allocation.
void ReplayWriter::Begin() {
  body_.clear();
  overflowed_ = false;
  tickHasEvents_ = false;
  plainTicks_ = 0;
  ticks_ = 0;
}

void ReplayWriter::Byte(uint8_t v) {
  // The body never grows past its room, so writing never reallocates during play. Once full, this
  // and later bytes are dropped and the flag stays set until Begin.
  if (body_.size() >= room_) {
    overflowed_ = true;
    return;
  }
  body_.push_back(v);
}
void ReplayWriter::U16(uint16_t v) {
  for (int i = 0; i < 2; ++i) Byte(static_cast<uint8_t>(v >> (8 * i)));
}
void ReplayWriter::U32(uint32_t v) {
  for (int i = 0; i < 4; ++i) Byte(static_cast<uint8_t>(v >> (8 * i)));
}
void ReplayWriter::F32(float f) {
  uint32_t x;
  std::memcpy(&x, &f, 4);
  U32(x);
}
// Seven bits a byte, lowest first, with the top bit saying that more follow. 300 becomes AC 02:
// its low seven bits 2C with the top bit set, then 300 >> 7 = 2.
void ReplayWriter::Varint(uint64_t v) {
  while (v >= 0x80) {
    Byte(static_cast<uint8_t>(v | 0x80));
    v >>= 7;
  }
  Byte(static_cast<uint8_t>(v));
}

// Three plain ticks followed by a tick that steers left are stored as 3, SteerLeft, Tick. The
// count is written once for each item; the reader expects it only at the item's start.
void ReplayWriter::Tag(ReplayTag t) {
  // The first event of a tick says how many plain ticks came before it.
  if (!tickHasEvents_) {
    Varint(plainTicks_);
    plainTicks_ = 0;
    tickHasEvents_ = true;
  }
  Byte(static_cast<uint8_t>(t));
}

// Must come before the tick's first event. Clearing the flag between two events would put a second
// count in the middle of the item, where the reader would take it for a tag.
void ReplayWriter::BeginTick() { tickHasEvents_ = false; }
void ReplayWriter::Steer(int side) {
  Tag(side < 0 ? ReplayTag::SteerLeft : side > 0 ? ReplayTag::SteerRight : ReplayTag::SteerNone);
}
void ReplayWriter::Joystick(float x, float y) {
  Tag(ReplayTag::Joystick);
  F32(x);
  F32(y);
}
void ReplayWriter::Focus(bool on) { Tag(on ? ReplayTag::FocusOn : ReplayTag::FocusOff); }
void ReplayWriter::ZeroTick() { Tag(ReplayTag::ZeroTick); }
void ReplayWriter::Click(std::string_view name) {
  if (name.size() > kMaxClickName) name = name.substr(0, kMaxClickName);
  Tag(ReplayTag::Click);
  Byte(static_cast<uint8_t>(name.size()));
  for (char c : name) Byte(static_cast<uint8_t>(c));
}
void ReplayWriter::Keys(uint16_t mask) {
  Tag(ReplayTag::Keys);
  U16(mask);
}
void ReplayWriter::Touch(uint8_t phase, uint8_t finger, float x, float y) {
  // Most touches land on whole pixels (a mouse's always do): half the bytes.
  const bool whole = finger < 32 && phase < 8 && x >= 0.0f && y >= 0.0f && x <= 65535.0f && y <= 65535.0f &&
                     static_cast<float>(static_cast<uint16_t>(x)) == x &&
                     static_cast<float>(static_cast<uint16_t>(y)) == y;
  if (whole) {
    Tag(ReplayTag::TouchPixels);
    // Phase goes in the top three bits and finger in the low five: phase 2 with finger 3 gives 67,
    // which the reader splits into 67 >> 5 = 2 and 67 & 31 = 3.
    Byte(static_cast<uint8_t>(phase << 5 | finger));
    U16(static_cast<uint16_t>(x));
    U16(static_cast<uint16_t>(y));
    return;
  }
  Tag(ReplayTag::Touch);
  Byte(phase);
  Byte(finger);
  F32(x);
  F32(y);
}
void ReplayWriter::Screen(float width, float height) {
  Tag(ReplayTag::Screen);
  F32(width);
  F32(height);
}
void ReplayWriter::AdsReady(uint8_t placement, bool on) {
  Tag(ReplayTag::AdsReady);
  Byte(placement);
  Byte(on ? 1 : 0);
}
void ReplayWriter::AdsNext(uint8_t result) {
  Tag(ReplayTag::AdsNext);
  Byte(result);
}
void ReplayWriter::Checkpoint(uint32_t hash) {
  Tag(ReplayTag::Checkpoint);
  U32(hash);
}

// A tick with events is closed by a Tick tag; one without costs no bytes yet and only raises the
// count that the next Tag writes.
void ReplayWriter::EndTick() {
  ++ticks_;
  if (tickHasEvents_)
    Byte(static_cast<uint8_t>(ReplayTag::Tick));
  else
    ++plainTicks_;
  tickHasEvents_ = false;
}

void ReplayWriter::End() {
  // Going through Tag also writes out plain ticks still being counted, so a quiet stretch at the
  // end of the game is not lost. End itself adds no tick.
  Tag(ReplayTag::End);
  tickHasEvents_ = false;
}

// Puts header, body and checksum together. The order and widths of the fields must match
// ParseReplay exactly. The tick count comes from the recording, whatever the caller's header says,
// and the recording itself is left unchanged.
std::vector<uint8_t> ReplayWriter::Finish(ReplayHeader h) const {
  h.ticks = ticks_;
  std::vector<uint8_t> v;
  // The fields around the body take 76 bytes plus the version text; a version longer than 52
  // characters only makes the vector grow once more.
  v.reserve(body_.size() + 128);
  Out o{v};
  for (char c : kMagic) o.Byte(static_cast<uint8_t>(c));
  o.U16(h.formatVersion);
  const std::string version = h.gameVersion.substr(0, kMaxVersionText);
  o.Byte(static_cast<uint8_t>(version.size()));
  for (char c : version) o.Byte(static_cast<uint8_t>(c));
  o.U64(h.dataHash);
  o.U64(h.seed);
  o.Byte(h.joystickSteering ? 1 : 0);
  o.F32(h.screenWidth);
  o.F32(h.screenHeight);
  o.F32(h.adVideoSeconds);
  o.F32(h.adLoadSeconds);
  o.U32(h.ticks);
  o.F32(h.result.surviveSeconds);
  o.U32(static_cast<uint32_t>(h.result.coins));
  o.U64(h.result.stateHash);
  o.U32(static_cast<uint32_t>(body_.size()));
  v.insert(v.end(), body_.begin(), body_.end());
  // The hash is worked out before its own bytes are appended, so it covers everything from the
  // magic to the body's last byte.
  o.U64(Fnv1a(v.data(), v.size()));
  return v;
}

// ---------------------------------------------------------------------------
// Reading

bool ReplayBodyReader::Read(void* out, size_t n) {
  if (static_cast<size_t>(end_ - p_) < n) return false;
  std::memcpy(out, p_, n);
  p_ += n;
  return true;
}

// Reads one item: a plain tick count, then events up to a Tick or End. False with an empty `error`
// means the body finished cleanly; with text, it is damaged. The count and events are to be used
// only when this returns true.
bool ReplayBodyReader::NextItem(uint32_t& plainTicks, std::vector<ReplayEvent>& events, std::string& error) {
  events.clear();
  error.clear();
  if (p_ == end_) return false;
  uint64_t gap = 0;
  for (int shift = 0;; shift += 7) {
    uint8_t b;
    // Five bytes at most (shifts 0 to 28), so a run of continuation bytes cannot go on forever or
    // shift past the 64-bit value.
    if (shift > 28 || !Read(&b, 1)) {
      error = "a tick count in the body is cut short or too large";
      return false;
    }
    gap |= static_cast<uint64_t>(b & 0x7F) << shift;
    if (!(b & 0x80)) break;
  }
  // Checked while still 64 bits wide: five bytes can hold 35 bits, and narrowing first could turn
  // a huge count into a small one.
  if (gap > kMaxReplayTicks) {
    error = "a tick count in the body is over the longest game";
    return false;
  }
  plainTicks = static_cast<uint32_t>(gap);
  In in(p_, static_cast<size_t>(end_ - p_));
  auto fail = [&](const char* what) {
    error = std::string("the body's events are damaged: ") + what;
    return false;
  };
  for (;;) {
    uint8_t tag;
    if (!in.Byte(tag)) return fail("an item has no end");
    ReplayEvent e;
    e.tag = static_cast<ReplayTag>(tag);
    bool ok = true;
    switch (e.tag) {
      case ReplayTag::Tick:
      case ReplayTag::End:
        events.push_back(e);
        // The reader moves past the events only once the item is complete.
        p_ = in.Here();
        return true;
      case ReplayTag::SteerNone:
      case ReplayTag::SteerLeft:
      case ReplayTag::SteerRight:
      case ReplayTag::FocusOff:
      case ReplayTag::FocusOn:
      case ReplayTag::ZeroTick:
        break;
      case ReplayTag::Joystick:
      case ReplayTag::Screen:
        ok = in.F32(e.x) && in.F32(e.y) && Finite(e.x) && Finite(e.y);
        if (ok && e.tag == ReplayTag::Screen &&
            !(e.x >= 1.0f && e.y >= 1.0f && e.x <= 65536.0f && e.y <= 65536.0f))
          return fail("a screen size out of range");
        if (ok && e.tag == ReplayTag::Joystick &&
            !(e.x >= -2.0f && e.x <= 2.0f && e.y >= -2.0f && e.y <= 2.0f))
          return fail("a joystick direction out of range");
        break;
      case ReplayTag::Click: {
        uint8_t n = 0;
        ok = in.Byte(n) && n > 0 && n <= kMaxClickName && in.Left() >= n;
        if (ok) {
          // A view into the body, not a copy: the bytes must stay alive for as long as the event
          // is used.
          e.name = std::string_view(reinterpret_cast<const char*>(in.Here()), n);
          uint8_t skip[kMaxClickName];
          // Copied only to move the cursor on; the length test above keeps it within `skip`.
          in.Bytes(skip, n);
          for (char c : e.name)
            if (static_cast<unsigned char>(c) < 0x20 || static_cast<unsigned char>(c) >= 0x7F)
              return fail("a button name that is not plain text");
        }
        break;
      }
      case ReplayTag::Keys:
        ok = in.U16(e.mask);
        break;
      case ReplayTag::Touch:
        ok = in.Byte(e.a) && in.Byte(e.b) && in.F32(e.x) && in.F32(e.y) && e.a <= 4 && Finite(e.x) &&
             Finite(e.y) && e.x >= -65536.0f && e.x <= 65536.0f && e.y >= -65536.0f && e.y <= 65536.0f;
        break;
      case ReplayTag::TouchPixels: {
        uint8_t packed = 0;
        uint16_t x = 0, y = 0;
        ok = in.Byte(packed) && in.U16(x) && in.U16(y) && (packed >> 5) <= 4;
        // Turned into a plain Touch, so whoever takes the events sees one kind of touch whichever
        // way it was stored.
        e.tag = ReplayTag::Touch;
        e.a = static_cast<uint8_t>(packed >> 5);
        e.b = static_cast<uint8_t>(packed & 31);
        e.x = x;
        e.y = y;
        break;
      }
      case ReplayTag::AdsReady:
        ok = in.Byte(e.a) && in.Byte(e.b) && e.a <= 1 && e.b <= 1;
        break;
      case ReplayTag::AdsNext:
        ok = in.Byte(e.a) && e.a <= 2;
        break;
      case ReplayTag::Checkpoint:
        ok = in.U32(e.hash);
        break;
      default:
        return fail("an unknown event kind");
    }
    if (!ok) return fail("an event is cut short or out of range");
    events.push_back(e);
  }
}

// Checks go from the cheapest to a full read of the body, and each failure names its own cause.
// `out` is assigned only after all of them pass, so a refused replay leaves it untouched.
bool ParseReplay(std::string_view bytes, ParsedReplay& out, std::string& error) {
  error.clear();
  if (bytes.size() > kMaxReplayBytes) {
    error = "the replay is " + std::to_string(bytes.size()) + " bytes, over the limit of " +
            std::to_string(kMaxReplayBytes);
    return false;
  }
  const auto* data = reinterpret_cast<const uint8_t*>(bytes.data());
  In in(data, bytes.size());
  char magic[8];
  if (!in.Bytes(magic, 8) || std::memcmp(magic, kMagic, 8) != 0) {
    error = "not a replay (it does not begin with CTRLRPLY)";
    return false;
  }
  ReplayHeader h;
  const char* cut = "the replay is cut short in its header";
  if (!in.U16(h.formatVersion)) {
    error = cut;
    return false;
  }
  // Decided before any further field is read, since another format version may lay them out
  // differently.
  if (h.formatVersion != kReplayFormatVersion) {
    error = "the replay's format is version " + std::to_string(h.formatVersion) +
            "; this game reads version " + std::to_string(kReplayFormatVersion);
    return false;
  }
  uint8_t versionLength = 0;
  if (!in.Byte(versionLength) || versionLength > kMaxVersionText || in.Left() < versionLength) {
    error = versionLength > kMaxVersionText ? "the replay's game version is too long" : cut;
    return false;
  }
  h.gameVersion.assign(reinterpret_cast<const char*>(in.Here()), versionLength);
  {
    char skip[kMaxVersionText];
    in.Bytes(skip, versionLength);
  }
  uint8_t joystick = 0;
  uint32_t coins = 0, bodyLength = 0;
  if (!in.U64(h.dataHash) || !in.U64(h.seed) || !in.Byte(joystick) || !in.F32(h.screenWidth) ||
      !in.F32(h.screenHeight) || !in.F32(h.adVideoSeconds) || !in.F32(h.adLoadSeconds) || !in.U32(h.ticks) ||
      !in.F32(h.result.surviveSeconds) || !in.U32(coins) || !in.U64(h.result.stateHash) ||
      !in.U32(bodyLength)) {
    error = cut;
    return false;
  }
  h.joystickSteering = joystick != 0;
  h.result.coins = static_cast<int32_t>(coins);
  if (joystick > 1) {
    error = "the replay's steering mode is damaged";
    return false;
  }
  if (h.ticks > kMaxReplayTicks) {
    error = "the replay's game is " + std::to_string(h.ticks) + " ticks long, over the longest game (" +
            std::to_string(kMaxReplayTicks) + " ticks, four hours)";
    return false;
  }
  if (!Finite(h.screenWidth) || !Finite(h.screenHeight) || h.screenWidth < 1.0f || h.screenHeight < 1.0f ||
      h.screenWidth > 65536.0f || h.screenHeight > 65536.0f || !Finite(h.adVideoSeconds) ||
      !Finite(h.adLoadSeconds) || h.adVideoSeconds < 0.0f || h.adLoadSeconds < 0.0f ||
      h.adVideoSeconds > 3600.0f || h.adLoadSeconds > 3600.0f || !Finite(h.result.surviveSeconds) ||
      h.result.surviveSeconds < 0.0f || h.result.coins < 0) {
    error = "the replay's header holds a value out of range";
    return false;
  }
  // Has to pass before `body + bodyLength` is formed below, or a false length would point outside
  // the input.
  if (in.Left() < bodyLength) {
    error = "the replay is cut short: its body is " + std::to_string(bodyLength) + " bytes, " +
            std::to_string(in.Left()) + " are there";
    return false;
  }
  const uint8_t* body = in.Here();
  In tail(body + bodyLength, in.Left() - bodyLength);
  uint64_t checksum = 0;
  if (!tail.U64(checksum)) {
    error = "the replay is cut short: its checksum is missing";
    return false;
  }
  // The checksum must be the very last thing, so nothing can be appended that it does not cover.
  if (tail.Left() != 0) {
    error = "the replay has " + std::to_string(tail.Left()) + " bytes after its end";
    return false;
  }
  const size_t covered = static_cast<size_t>(body + bodyLength - data);
  if (Fnv1a(data, covered) != checksum) {
    error = "the replay is damaged (its checksum does not match)";
    return false;
  }

  // Every item is read once here, so a re-simulation never meets a bad one.
  std::vector<uint8_t> bodyBytes(body, body + bodyLength);
  ReplayBodyReader reader(bodyBytes);
  std::vector<ReplayEvent> events;
  uint32_t plain = 0;
  uint64_t ticks = 0;
  bool ended = false;
  std::string itemError;
  // A true return guarantees that the last event is Tick or End, so back() is valid. With 10 ticks
  // in the header, an item of 7 plain ticks and a Tick makes 8, and an End after 2 more plain
  // ticks makes 10.
  while (reader.NextItem(plain, events, itemError)) {
    if (ended) {
      error = "the replay's body goes on after its end";
      return false;
    }
    ticks += plain;
    if (events.back().tag == ReplayTag::Tick) ++ticks;
    if (events.back().tag == ReplayTag::End) ended = true;
    // Tested after each item, so the sum stops soon after passing the header's count and cannot
    // overflow.
    if (ticks > h.ticks) {
      error = "the replay's body holds more ticks than its header says (" + std::to_string(h.ticks) + ")";
      return false;
    }
  }
  // The loop ends the same way for a finished body and a damaged one; only the text tells them
  // apart.
  if (!itemError.empty()) {
    error = itemError;
    return false;
  }
  if (!ended) {
    error = "the replay's body has no end";
    return false;
  }
  if (ticks != h.ticks) {
    error = "the replay's body holds " + std::to_string(ticks) + " ticks, its header says " +
            std::to_string(h.ticks);
    return false;
  }
  out.header_ = std::move(h);
  out.body_ = std::move(bodyBytes);
  return true;
}

// Recomputes the checksum over all but the last eight bytes and stores it there, lowest byte
// first, as ParseReplay reads it. Input under 16 bytes is left alone, which also keeps `size() -
// 8` from wrapping around.
void ResealReplay(std::vector<uint8_t>& bytes) {
  if (bytes.size() < 16) return;
  const uint64_t sum = Fnv1a(bytes.data(), bytes.size() - 8);
  for (int i = 0; i < 8; ++i) bytes[bytes.size() - 8 + i] = static_cast<uint8_t>(sum >> (8 * i));
}

bool ReadReplayFile(const std::string& path, std::string& bytes, std::string& error) {
  // The pointer closes the file on every return; binary mode keeps the bytes unchanged on
  // platforms that translate line ends.
  std::unique_ptr<std::FILE, int (*)(std::FILE*)> f(std::fopen(path.c_str(), "rb"), &std::fclose);
  if (!f) {
    error = path + ": cannot read the replay: " + std::strerror(errno);
    return false;
  }
  bytes.clear();
  char buffer[16384];
  for (;;) {
    const size_t n = std::fread(buffer, 1, sizeof buffer, f.get());
    if (n == 0) break;
    // Tested before appending, so a file of any size costs at most the limit in memory. On this
    // failure `bytes` still holds the part read so far.
    if (bytes.size() + n > kMaxReplayBytes) {
      error = path + ": the replay is over the limit of " + std::to_string(kMaxReplayBytes) + " bytes";
      return false;
    }
    bytes.append(buffer, n);
  }
  // fread returns 0 both at the end of the file and on an error, so the stream has to be asked
  // which it was.
  if (std::ferror(f.get())) {
    error = path + ": cannot read the replay: " + std::strerror(errno);
    return false;
  }
  return true;
}

}  // namespace contrail::app
