#include "desktop/sdl_audio_backend.h"

#include <gtest/gtest.h>

#include <cstring>

#include "engine/audio_clip.h"

namespace desktop {
namespace {

uint32_t Read32(const std::vector<uint8_t>& b, size_t at) {
  return b[at] | (b[at + 1] << 8) | (b[at + 2] << 16) | (uint32_t(b[at + 3]) << 24);
}
int16_t Sample(const std::vector<uint8_t>& b, size_t index) {
  return static_cast<int16_t>(b[44 + index * 2] | (b[45 + index * 2] << 8));
}

TEST(EncodeWavTest, ClipBecomesSixteenBitMonoPcm) {
  engine::AudioClip clip;
  clip.sampleRate = 22050;
  clip.samples = {0.0f, 1.0f, -1.0f, 2.5f, std::nanf("")};
  const auto wav = EncodeWav(clip, 1.0f);
  ASSERT_EQ(wav.size(), 44u + 10u);
  EXPECT_EQ(std::memcmp(wav.data(), "RIFF", 4), 0);
  EXPECT_EQ(std::memcmp(wav.data() + 8, "WAVE", 4), 0);
  EXPECT_EQ(Read32(wav, 24), 22050u);
  EXPECT_EQ(Read32(wav, 40), 10u);
  EXPECT_EQ(Sample(wav, 1), 32767);
  EXPECT_EQ(Sample(wav, 2), -32767);
  EXPECT_EQ(Sample(wav, 3), 32767) << "loud samples are clipped, not wrapped";
  EXPECT_EQ(Sample(wav, 4), 0) << "a broken sample is silence";
}

TEST(EncodeWavTest, PitchScalesTheRate) {
  engine::AudioClip clip;
  clip.samples = {0.0f};
  EXPECT_EQ(Read32(EncodeWav(clip, 1.5f), 24), 66150u);
  EXPECT_EQ(Read32(EncodeWav(clip, 0.0f), 24), 4410u) << "pitch is kept in a playable range";
}

}  // namespace
}  // namespace desktop
