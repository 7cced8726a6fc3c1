/*
 * Lays sounds on a time line in a WAV file. Add turns its moment into a sample count, has Silence
 * fill up to there, and appends the samples; Finish only fills. Both go through Write, which
 * appends first and then rewrites the header to match. samples_ is the position reached on the
 * time line, so Open must come first to reset it and set the rate.
 */
#include "host/access/speech_file.h"

#include <algorithm>
#include <optional>

#include "host/files/run_files.h"
#include "host/text/message_text.h"

namespace host {
namespace {

constexpr std::size_t kHeaderBytes = 44;
// Halved because a sample is two bytes: 2147483625 samples make 4294967250 bytes, and with the 36
// header bytes that the RIFF size counts this still fits 32 bits.
constexpr std::int64_t kMostSamples = (0xFFFFFFFFLL - kHeaderBytes) / 2;  // a RIFF size's limit
constexpr std::size_t kSilenceChunk = 1 << 15;                            // samples a write

// Little-endian, as a WAV file holds its numbers.
void Put(std::string& out, std::uint32_t value, int bytes) {
  for (int i = 0; i < bytes; ++i) out += static_cast<char>((value >> (8 * i)) & 0xFF);
}

const FileKind kWavKind = {"RIFF", "a WAV file", "speech replaces only an earlier WAV file", true};

std::string Header(int sample_rate, std::uint32_t data_bytes) {
  std::string out = "RIFF";
  // The RIFF size leaves out the first 8 bytes: 200 bytes of sound give 36 + 200 = 236.
  Put(out, static_cast<std::uint32_t>(kHeaderBytes - 8 + data_bytes), 4);
  out += "WAVEfmt ";
  Put(out, 16, 4);                                           // the format's size
  Put(out, 1, 2);                                            // PCM
  Put(out, 1, 2);                                            // one channel
  Put(out, static_cast<std::uint32_t>(sample_rate), 4);      // samples a second
  Put(out, static_cast<std::uint32_t>(sample_rate * 2), 4);  // bytes a second
  Put(out, 2, 2);                                            // bytes a sample
  Put(out, 16, 2);                                           // bits a sample
  out += "data";
  Put(out, data_bytes, 4);
  return out;
}

}  // namespace

bool SpeechFile::OpenGiven(const std::string& given, const std::filesystem::path& started_in,
                           int sample_rate, std::string& failure) {
  const std::optional<std::filesystem::path> path = FromStart(given, started_in);
  // Stands as the reason when FromStart gives no path, as Open is then not called.
  std::string error(kStartGone);
  if (!path || !Open(*path, sample_rate, error)) {
    failure = "cannot write the speech " + Shown(given) + ": " + error;
    return false;
  }
  name = given;
  return true;
}

bool SpeechFile::Open(const std::filesystem::path& path, int sample_rate, std::string& error) {
  sample_rate_ = sample_rate;
  samples_ = 0;
  return file_.Open(path, kWavKind, error) && file_.Append(Header(sample_rate, 0), "", error);
}

// The samples, then the header's counts brought up to them: a reader stopped at any moment
// finds a whole WAV file.
bool SpeechFile::Write(std::string_view bytes, std::ostream& err) {
  // Once an append or a rewrite has failed, later calls stop here without another message.
  if (!file_.is_open() || file_.failed()) return false;
  std::string error;
  const std::int64_t after = samples_ + static_cast<std::int64_t>(bytes.size() / 2);
  if (after > kMostSamples) {
    error = "a WAV file holds at most 4 GB";
  } else if (file_.Append(bytes, "", error)) {
    const std::string header = Header(sample_rate_, static_cast<std::uint32_t>(after * 2));
    if (file_.Rewrite(0, header, error)) {
      samples_ = after;
      return true;
    }
  }
  err << "desk16: cannot write the speech " << Shown(name) << ": " << error << "; it ends here\n";
  return false;
}

bool SpeechFile::Silence(std::int64_t until, std::ostream& err) {
  // At 22050 samples a second, 1500 ms is 33075 samples: from an empty file, one write of 32768
  // and one of 307. When the sound already reaches `until` or past it, nothing is written and the
  // next sound follows directly.
  while (samples_ < until) {
    const auto count = static_cast<std::size_t>(
        std::min<std::int64_t>(until - samples_, static_cast<std::int64_t>(kSilenceChunk)));
    if (!Write(std::string(count * 2, '\0'), err)) return false;
  }
  return true;
}

void SpeechFile::Add(long long at_ms, std::span<const std::int16_t> samples, std::ostream& err) {
  if (!Silence(at_ms * sample_rate_ / 1000, err)) return;
  std::string bytes;
  bytes.reserve(samples.size() * 2);
  // Low byte first, in two's complement: -2 goes out as FE FF.
  for (const std::int16_t sample : samples) Put(bytes, static_cast<std::uint16_t>(sample), 2);
  Write(bytes, err);
}

void SpeechFile::Finish(long long at_ms, std::ostream& err) {
  Silence(at_ms * sample_rate_ / 1000, err);
}

}  // namespace host
