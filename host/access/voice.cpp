/*
 * Turns text into samples with espeak-ng, reached at run time through dlopen and dlsym. Start
 * loads the library, looks up its functions, initialises it, sets the callback and picks the
 * voice; library_ is filled only when all of that worked, and until then Sound gives no samples.
 * Sound points `made` at its own vector, and Collect adds to it the pieces the library hands back
 * during the call. `made` and `started` are shared by the whole program, as the library's state
 * is.
 */
#include "host/access/voice.h"

#include <dlfcn.h>

#include <cassert>
#include <type_traits>

#include "host/system/libraries.h"

namespace host {
namespace {

using system::kEspeakLibrary;

// espeak-ng's C interface, as far as it is used here (its speak_lib.h).
constexpr int kSynchronous = 2;        // AUDIO_OUTPUT_SYNCHRONOUS: into memory, no device
constexpr int kRateParameter = 1;      // espeakRATE
constexpr int kPositionCharacter = 1;  // POS_CHARACTER
constexpr unsigned kCharsUtf8 = 1;     // espeakCHARS_UTF8
constexpr int kOk = 0;                 // EE_OK
// Passed to the library by pointer, so the order and types of the fields must stay those of its
// header.
struct EspeakVoice {                   // espeak_VOICE
  const char* name;
  const char* languages;
  const char* identifier;
  unsigned char gender, age, variant, xx1;
  int score;
  void* spare;
};
using SynthCallback = int(short* samples, int count, void* events);

// Where the samples of the text being synthesised go (one synthesising thread: see Sound).
std::vector<std::int16_t>* made = nullptr;
int Collect(short* samples, int count, void*) {
  // espeak-ng marks the end of a synthesis with a call that carries no samples.
  if (made != nullptr && samples != nullptr && count > 0)
    made->insert(made->end(), samples, samples + count);
  // 0 lets the synthesis go on; 1 would stop it.
  return 0;
}

bool started = false;  // espeak-ng is one per program

}  // namespace

struct Voice::Library {
  void* handle = nullptr;
  int (*Initialize)(int output, int buffer_ms, const char* path, int options) = nullptr;
  int (*SetParameter)(int parameter, int value, int relative) = nullptr;
  int (*SetVoiceByName)(const char* name) = nullptr;
  int (*SetVoiceByProperties)(EspeakVoice* voice) = nullptr;
  int (*Synth)(const void* text, std::size_t size, unsigned position, int position_type,
               unsigned end_position, unsigned flags, unsigned* identifier,
               void* user_data) = nullptr;
  int (*Terminate)() = nullptr;
  void (*SetSynthCallback)(SynthCallback* callback) = nullptr;
  // The library stays loaded to the end of the program: espeak-ng keeps some allocations after
  // espeak_Terminate, and a leak checker can name them only while the library is mapped.
  ~Library() {
    if (Terminate != nullptr) Terminate();
  }
  bool LookUp(std::string& error);
  bool Choose(const VoiceSettings& settings, std::string& error);
};

// Goes on looking after a miss, but `error` names the first function missing.
bool Voice::Library::LookUp(std::string& error) {
  bool found = true;
  auto look_up = [&](auto& function, const char* name) {
    function = reinterpret_cast<std::remove_reference_t<decltype(function)>>(dlsym(handle, name));
    if (function == nullptr && found) {
      error = std::string(kEspeakLibrary) + " has no " + name;
      found = false;
    }
  };
  look_up(Initialize, "espeak_Initialize");
  look_up(SetParameter, "espeak_SetParameter");
  look_up(SetVoiceByName, "espeak_SetVoiceByName");
  look_up(SetVoiceByProperties, "espeak_SetVoiceByProperties");
  look_up(Synth, "espeak_Synth");
  look_up(SetSynthCallback, "espeak_SetSynthCallback");
  return found;
}

bool Voice::Library::Choose(const VoiceSettings& settings, std::string& error) {
  if (!settings.voice.empty() && SetVoiceByName(settings.voice.c_str()) != kOk) {
    error = "espeak-ng has no voice '" + settings.voice + "' (espeak-ng --voices lists them)";
    return false;
  }
  if (!settings.language.empty()) {
    // Zeroed fields state no wish, so the language alone decides.
    EspeakVoice wanted{};
    wanted.languages = settings.language.c_str();
    if (SetVoiceByProperties(&wanted) != kOk) {
      error = "espeak-ng has no voice for the language '" + settings.language +
              "' (espeak-ng --voices lists them)";
      return false;
    }
  }
  // The last 0 makes the rate absolute, not a change to the current one.
  SetParameter(kRateParameter, settings.rate, 0);
  return true;
}

Voice::Voice() = default;
// Defined here, where Library is complete, as unique_ptr needs in order to delete it.
Voice::~Voice() = default;

bool Voice::Start(const VoiceSettings& settings, std::string& error) {
  assert(!started && "espeak-ng keeps its state in the library: start one Voice a program");
  auto library = std::make_unique<Library>();
  library->handle = dlopen(kEspeakLibrary, RTLD_NOW | RTLD_LOCAL);
  if (library->handle == nullptr) {
    error = system::kEspeakMissing;
    return false;
  }
  if (!library->LookUp(error)) return false;
  // Gives the sample rate, or -1 on failure.
  sample_rate_ = library->Initialize(kSynchronous, 0, nullptr, 0);
  if (sample_rate_ <= 0) {
    error = "espeak-ng could not start (is espeak-ng-data installed?)";
    return false;
  }
  // Looked up only now, so that the destructor ends espeak-ng only if it was initialised; when
  // Choose fails below, it does end it.
  library->Terminate = reinterpret_cast<int (*)()>(dlsym(library->handle, "espeak_Terminate"));
  started = true;
  library->SetSynthCallback(Collect);
  if (!library->Choose(settings, error)) return false;
  library_ = std::move(library);
  return true;
}

std::vector<std::int16_t> Voice::Sound(std::string_view text) {
  std::vector<std::int16_t> samples;
  if (library_ == nullptr) return samples;
  // A string_view need not end in a zero, which the library expects; the size passed counts it.
  const std::string zero_ended(text);
  made = &samples;
  library_->Synth(zero_ended.c_str(), zero_ended.size() + 1, 0, kPositionCharacter, 0, kCharsUtf8,
                  nullptr, nullptr);
  // In synchronous mode the callbacks have run by the time Synth returns, so the pointer to this
  // local vector can be dropped.
  made = nullptr;
  return samples;
}

}  // namespace host
