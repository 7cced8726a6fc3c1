/*
 * Parses a WAV file at fixed offsets behind a 44-byte header, then measures loudness over the
 * decoded samples.
 */
#include "tests/support/wav_reader.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <string>

#include "tests/support/scratch_dir.h"

namespace {

std::uint32_t Little(const std::string& bytes, std::size_t at, int count) {
  std::uint32_t value = 0;
  for (int i = count - 1; i >= 0; --i) {
    // Goes from the last byte down, so 22 56 hex gives 0x5622, or 22050. The unsigned cast
    // prevents sign extension.
    value = value << 8 | static_cast<unsigned char>(bytes[at + i]);
  }
  return value;
}

}  // namespace

int Wav::Loudest(long long from_ms, long long to_ms) const {
  auto at = [this](long long ms) {
    return static_cast<std::size_t>(
        std::clamp<long long>(ms * kRate / 1000, 0, static_cast<long long>(samples.size())));
  };
  int loudest = 0;
  // The end is excluded and both ends are clamped to the samples: 0 to 1000 ms covers indices 0 to
  // 22049.
  for (std::size_t i = at(from_ms); i < at(to_ms); ++i) {
    // Widened to int, so -32768 has an absolute value.
    loudest = std::max(loudest, std::abs(int{samples[i]}));
  }
  return loudest;
}

Wav ReadWav(const std::filesystem::path& file) {
  const std::string bytes = FileBytes(file);
  Wav wav;
  EXPECT_GE(bytes.size(), 44u) << file;
  if (bytes.size() < 44) return wav;
  EXPECT_EQ(bytes.substr(0, 4), "RIFF");
  const std::uint32_t data = Little(bytes, 40, 4);
  // The RIFF size omits its own first 8 bytes: 44 - 8 = 36.
  EXPECT_EQ(Little(bytes, 4, 4), data + 36);
  EXPECT_EQ(bytes.substr(8, 8), "WAVEfmt ");
  EXPECT_EQ(Little(bytes, 20, 2), 1u);  // PCM
  EXPECT_EQ(Little(bytes, 22, 2), 1u);  // mono
  EXPECT_EQ(Little(bytes, 24, 4), static_cast<std::uint32_t>(Wav::kRate));
  EXPECT_EQ(Little(bytes, 34, 2), 16u);
  EXPECT_EQ(bytes.substr(36, 4), "data");
  EXPECT_LE(data, bytes.size() - 44);
  EXPECT_EQ(data % 2, 0u);
  // A count beyond the file is cut to the bytes present.
  const std::size_t end = 44 + std::min<std::size_t>(data, bytes.size() - 44);
  wav.trailing = bytes.size() - end;
  for (std::size_t at = 44; at + 1 < end; at += 2) {
    wav.samples.push_back(static_cast<std::int16_t>(Little(bytes, at, 2)));
  }
  return wav;
}
