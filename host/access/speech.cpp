#include "host/access/speech.h"

#include <dlfcn.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>

namespace host {
namespace {

constexpr const char* kEspeakLibrary = "libespeak-ng.so.1";

// espeak-ng's C interface, as far as it is used here (its speak_lib.h).
enum EspeakOutput { kPlayback = 0, kSynchronous = 2 };
constexpr int kRateParameter = 1;        // espeakRATE
constexpr int kPositionCharacter = 1;    // POS_CHARACTER
constexpr unsigned kCharsUtf8 = 1;       // espeakCHARS_UTF8
using SynthCallback = int(short* samples, int count, void* events);

}  // namespace

struct Speech::Library {
  void* handle = nullptr;
  int (*Initialize)(int output, int buffer_ms, const char* path, int options) = nullptr;
  int (*SetParameter)(int parameter, int value, int relative) = nullptr;
  int (*Synth)(const void* text, std::size_t size, unsigned position, int position_type,
               unsigned end_position, unsigned flags, unsigned* identifier,
               void* user_data) = nullptr;
  int (*Synchronize)() = nullptr;
  int (*Cancel)() = nullptr;
  int (*Terminate)() = nullptr;
  void (*SetSynthCallback)(SynthCallback* callback) = nullptr;
  std::string log;  // DESK16_SPEECH_LOG: synthesised into memory, each text logged
  // The library stays loaded to the end of the program: espeak-ng keeps some allocations after
  // espeak_Terminate, and a leak checker can name them only while the library is mapped.
  ~Library() {
    if (Terminate != nullptr) Terminate();
  }
};

namespace {
// Samples made for the text being synthesised, in the logging mode (one speaking thread).
long samples_made = 0;
int CountSamples(short*, int count, void*) {
  if (count > 0) samples_made += count;
  return 0;
}
}  // namespace

Speech::Speech() = default;

Speech::~Speech() {
  if (!thread_.joinable()) return;
  {
    std::lock_guard lock(mutex_);
    stopping_ = true;
    waiting_.clear();
  }
  wake_.notify_one();
  if (library_->log.empty()) library_->Cancel();
  thread_.join();
}

bool Speech::Start(std::string& error) {
  auto library = std::make_unique<Library>();
  library->handle = dlopen(kEspeakLibrary, RTLD_NOW | RTLD_LOCAL);
  if (library->handle == nullptr) {
    error = std::string(kEspeakLibrary) + " is not installed (Debian: libespeak-ng1)";
    return false;
  }
  bool found = true;
  auto look_up = [&](auto& function, const char* name) {
    function = reinterpret_cast<std::remove_reference_t<decltype(function)>>(
        dlsym(library->handle, name));
    if (function == nullptr && found) {
      error = std::string(kEspeakLibrary) + " has no " + name;
      found = false;
    }
  };
  look_up(library->Initialize, "espeak_Initialize");
  look_up(library->SetParameter, "espeak_SetParameter");
  look_up(library->Synth, "espeak_Synth");
  look_up(library->Synchronize, "espeak_Synchronize");
  look_up(library->Cancel, "espeak_Cancel");
  look_up(library->SetSynthCallback, "espeak_SetSynthCallback");
  if (!found) return false;
  if (const char* log = std::getenv("DESK16_SPEECH_LOG"); log != nullptr && *log != '\0') {
    library->log = log;
  }
  const bool logging = !library->log.empty();
  if (library->Initialize(logging ? kSynchronous : kPlayback, 0, nullptr, 0) <= 0) {
    error = "espeak-ng could not start (is espeak-ng-data installed?)";
    return false;
  }
  library->Terminate = reinterpret_cast<int (*)()>(dlsym(library->handle, "espeak_Terminate"));
  if (logging) library->SetSynthCallback(CountSamples);
  library->SetParameter(kRateParameter, kRate, 0);
  library_ = std::move(library);
  thread_ = std::thread([this] { Speak(); });
  return true;
}

void Speech::Say(const std::string& text) {
  if (!thread_.joinable()) return;
  {
    std::lock_guard lock(mutex_);
    waiting_.push_back({text, std::chrono::steady_clock::now()});
    while (waiting_.size() > kMostWaiting) waiting_.pop_front();
  }
  wake_.notify_one();
}

void Speech::Speak() {
  for (;;) {
    std::string text;
    {
      std::unique_lock lock(mutex_);
      wake_.wait(lock, [this] { return stopping_ || !waiting_.empty(); });
      if (stopping_) return;
      const Waiting next = std::move(waiting_.front());
      waiting_.pop_front();
      if (std::chrono::steady_clock::now() - next.since > kStaleAfter) continue;
      text = next.text;
    }
    samples_made = 0;
    library_->Synth(text.c_str(), text.size() + 1, 0, kPositionCharacter, 0, kCharsUtf8, nullptr,
                    nullptr);
    library_->Synchronize();  // until it has been heard (or made, when logging)
    if (!library_->log.empty() && samples_made > 0) {
      std::ofstream(library_->log, std::ios::app) << text << "\n";
    }
  }
}

}  // namespace host
