// A WAV file of the speech (--speak-to) read back: 16-bit mono PCM at the voice's rate, the
// counts in its header checked against each other and the file's size.
#pragma once

#include <cstdint>
#include <filesystem>
#include <vector>

struct Wav {
  static constexpr int kRate = 22050;  // espeak-ng's samples a second
  std::vector<std::int16_t> samples;   // as many as the header counts
  std::size_t trailing = 0;            // bytes after them (samples written, their count not yet)
  // The loudest sample between two moments, in ms from the start.
  int Loudest(long long from_ms, long long to_ms) const;
  long long ms() const { return static_cast<long long>(samples.size()) * 1000 / kRate; }
};

// Fails the current test at each header field that is not as desk16 writes it.
Wav ReadWav(const std::filesystem::path& file);
