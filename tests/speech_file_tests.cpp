// --speak-to headless: what is spoken written as a WAV file on the script's virtual time line,
// read back sample by sample. Run through the program itself: espeak-ng is one per process.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "tests/support/scratch_dir.h"
#include "tests/support/wav_reader.h"

namespace {

namespace fs = std::filesystem;

class SpeechFileTest : public ::testing::Test {
 protected:
  // Runs `script` headless with --speak-to (and `more` options); the command's status.
  int Speak(const std::string& script, const std::string& wav = "said.wav",
            const std::string& more = "", const std::string& env = "") {
    dir_.Write("s.script", script);
    const std::string command = "env " + env + " '" + DESK16_BINARY + "' --headless --data '" +
                                DESK16_SOURCE_DIR + "/data' --speak-to " + wav + " " + more +
                                " s.script 2>err.txt";
    const int raw = std::system(command.c_str());
    return WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
  }
  std::string Errors() { return FileBytes(dir_.path() / "err.txt"); }

  // The file as a WAV whose header counts every byte after it.
  Wav Read(const std::string& name = "said.wav") {
    Wav wav = ReadWav(dir_.path() / name);
    EXPECT_EQ(wav.trailing, 0u) << name;
    return wav;
  }

  ScratchDir dir_;
};

// The script's time line: the start-up's words at 0 (some 17 s of them, the Run dialog's
// included), then nothing until thirty seconds, then a
// typed mark heard by its name at the moment it was typed, then silence to the end of the run.
TEST_F(SpeechFileTest, EachAnnouncementStandsAtItsMomentWithSilenceBetween) {
  ASSERT_EQ(Speak("wait 10\nclick 20 467\nwait 30000\ntype .\nwait 3000\n"), 0) << Errors();
  EXPECT_EQ(Errors(), "");
  const Wav wav = Read();
  // The run: 10 + 30000 + the click's polls + the key's 5 + 3000.
  EXPECT_NEAR(wav.ms(), 33060, 60);
  EXPECT_GT(wav.Loudest(0, 1000), 1000) << "the start-up is heard";
  EXPECT_EQ(wav.Loudest(19000, 30040), 0) << "nothing is said while nothing happens";
  EXPECT_GT(wav.Loudest(30050, 30600), 1000) << "the mark is heard";
  EXPECT_EQ(wav.Loudest(31500, wav.ms()), 0) << "silence to the end";
}

// A mark has a sound of its own (it is said by name), as long as a word's.
TEST_F(SpeechFileTest, MarksAreHeard) {
  for (const char* mark : {".", "\\", "-", "a"}) {
    SCOPED_TRACE(mark);
    ASSERT_EQ(Speak("wait 10\nclick 20 467\nwait 20000\ntype " + std::string(mark) + "\n"), 0)
        << Errors();
    const Wav wav = Read();
    EXPECT_GT(wav.Loudest(20050, wav.ms()), 1000);
    EXPECT_GT(wav.ms(), 20200);
  }
}

// The run ends as the last words begin: the file lasts as long as they do, so a longer name is a
// longer file; and the same script is always the same file.
TEST_F(SpeechFileTest, TheFileGrowsWithTheTextAndIsTheSameEachTime) {
  const std::string run = "wait 10\nclick 20 467\nwait 20000\ntype ";
  ASSERT_EQ(Speak(run + "ab\nkey enter\n", "short.wav"), 0) << Errors();
  ASSERT_EQ(Speak(run + "abcdefghijkl\nkey enter\n", "long.wav"), 0) << Errors();
  ASSERT_EQ(Speak(run + "abcdefghijkl\nkey enter\n", "again.wav"), 0) << Errors();
  const long long short_ms = Read("short.wav").ms(), long_ms = Read("long.wav").ms();
  EXPECT_GT(long_ms, short_ms + 2000) << short_ms << " " << long_ms;
  EXPECT_EQ(FileBytes(dir_.path() / "long.wav"), FileBytes(dir_.path() / "again.wav"));
}

// The voice's options change the sound: a faster rate says the same in less time.
TEST_F(SpeechFileTest, TheRateIsTheListeners) {
  const std::string run = "wait 10\n";
  ASSERT_EQ(Speak(run, "plain.wav"), 0) << Errors();
  ASSERT_EQ(Speak(run, "fast.wav", "--speech-rate 400"), 0) << Errors();
  ASSERT_EQ(Speak(run, "german.wav", "--speech-language de"), 0) << Errors();
  EXPECT_LT(Read("fast.wav").ms() * 2, Read("plain.wav").ms());
  EXPECT_NE(FileBytes(dir_.path() / "german.wav"), FileBytes(dir_.path() / "plain.wav"));
}

// A disk that fills (each of the file's writes failing in turn): one line, status 2, and a WAV
// file that holds what was written before, its counts true of it.
TEST_F(SpeechFileTest, AFailingWriteLeavesAWholeFile) {
  const std::string script = "wait 10\nclick 20 467\nwait 50\ntype ab\nwait 3000\n";
  // An AddressSanitizer build (scripts/run-tests --sanitize) would refuse a library preloaded
  // before its own runtime, as the fault injection tests say.
  const std::string shim =
      "LD_PRELOAD='" + std::string(DESK16_FAULT_SHIM) + "' ASAN_OPTIONS=verify_asan_link_order=0 ";
  ASSERT_EQ(Speak(script, "said.wav", "",
                  "DESK16_FAULT_COUNT_TO=" + (dir_.path() / "counts.txt").string() + " " + shim),
            0);
  const std::size_t whole = Read().samples.size();
  std::ifstream counts(dir_.path() / "counts.txt");
  long writes = 0;
  for (std::string call; counts >> call >> writes && call != "pwrite";) {
  }
  ASSERT_GT(writes, 5);
  for (long n = 1; n <= writes; ++n) {
    SCOPED_TRACE("pwrite " + std::to_string(n));
    fs::remove(dir_.path() / "said.wav");
    const int status = Speak(
        script, "said.wav", "",
        shim +
            "DESK16_FAULT_CALL=pwrite DESK16_FAULT_ERRNO=28 DESK16_FAULT_AT=" + std::to_string(n));
    EXPECT_EQ(status, 2);
    const std::string err = Errors();
    EXPECT_TRUE(err.starts_with("desk16: ") &&
                err.find("No space left on device") != std::string::npos)
        << err;
    EXPECT_EQ(std::count(err.begin(), err.end(), '\n'), 1) << err;
    // Made before the first write that failed, the file takes its name only once the run starts.
    if (fs::exists(dir_.path() / "said.wav")) {
      EXPECT_LE(ReadWav(dir_.path() / "said.wav").samples.size(), whole);
    }
  }
}

// What cannot be done is one line and status 2, and a file that is not a WAV is left alone.
TEST_F(SpeechFileTest, AFileThatCannotBeWrittenOrAVoiceNotKnownIsStatus2) {
  dir_.Write("notes.wav", "not a sound\n");
  struct Case {
    const char* wav;
    const char* more;
    const char* said;
  };
  const Case cases[] = {
      {"gone/said.wav", "", "desk16: cannot write the speech gone/said.wav: "},
      {"notes.wav", "",
       "desk16: cannot write the speech notes.wav: it is a file that is not a WAV file; speech "
       "replaces only an earlier WAV file\n"},
      {"said.wav", "--speech-voice no-such-voice",
       "desk16: cannot speak to said.wav: espeak-ng has no voice 'no-such-voice'"},
      {"said.wav", "--speech-language xx-nowhere",
       "desk16: cannot speak to said.wav: espeak-ng has no voice for the language 'xx-nowhere'"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.wav + std::string(" ") + c.more);
    EXPECT_EQ(Speak("wait 10\n", c.wav, c.more), 2);
    const std::string err = Errors();
    EXPECT_TRUE(err.starts_with(c.said)) << err;
    EXPECT_EQ(std::count(err.begin(), err.end(), '\n'), 1) << err;
  }
  EXPECT_EQ(FileBytes(dir_.path() / "notes.wav"), "not a sound\n");
}

}  // namespace
