// --speak: espeak-ng (libespeak-ng1) speaks the announcements. DESK16_SPEECH_LOG has it
// synthesise into memory instead of a sound device and log each text it made sound of, so the
// test hears what was spoken; it is the transcript, line for line. The desktop is worked with
// the keyboard pointer, each step once the one before has been spoken (speech drops what waits
// too long, by design).
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <string>
#include <thread>

#include "tests/support/wav_reader.h"
#include "tests/window/window_fixture.h"

namespace window_test {
namespace {

class SpeechTest : public RealWindowTest {
 protected:
  std::string Spoken() { return ReadFile(dir_.path() / "spoken.txt"); }
  // Waits until `line` has been spoken (as a whole line); false when it never was.
  bool WaitForSpoken(const std::string& line) { return WaitForLine("spoken.txt", line); }
  bool WaitForLine(const std::string& file, const std::string& line) {
    const auto give_up = std::chrono::steady_clock::now() + kPatience;
    while (std::chrono::steady_clock::now() < give_up) {
      const std::string text = "\n" + ReadFile(dir_.path() / file);
      if (text.find("\n" + line + "\n") != std::string::npos) return true;
      if (!desk16_.running()) return false;
      std::this_thread::sleep_for(10ms);  // the log is a file: it cannot be waited on
    }
    return false;
  }
};

TEST_F(SpeechTest, WhatIsSpokenIsTheTranscript) {
  StartWindow({"--speak", "--keyboard-pointer", "--transcript",
               (dir_.path() / "said.txt").string()},
              DataDir(), {"DESK16_SPEECH_LOG=" + (dir_.path() / "spoken.txt").string()});
  ASSERT_TRUE(WaitForSpoken("Taskbar: Run, Programs, Control Panel, Shutdown.")) << Spoken();
  Xdo({"key", "F2"});
  ASSERT_TRUE(WaitForSpoken("Run, button.")) << Spoken();
  Xdo({"key", "F3"});
  ASSERT_TRUE(WaitForSpoken("Text field, empty.")) << Spoken();
  Xdo({"key", "n"});
  ASSERT_TRUE(WaitForSpoken("n")) << Spoken();
  Xdo({"key", "BackSpace"});
  ASSERT_TRUE(WaitForSpoken("Erased n.")) << Spoken();
  Xdo({"key", "Return"});
  ASSERT_TRUE(WaitForSpoken("Run closed, nothing typed.")) << Spoken();
  Xdo({"key", "shift+F2"});
  Xdo({"key", "shift+F2"});
  ASSERT_TRUE(WaitForSpoken("Shutdown, button.")) << Spoken();
  Xdo({"key", "F3"});
  EXPECT_EQ(ExitStatus(), 0) << Desk16Errors();

  std::string transcript = ReadFile(dir_.path() / "said.txt");
  transcript = transcript.substr(transcript.find('\n') + 1);  // past the "# desk16 transcript"
  EXPECT_EQ(Spoken(), transcript);
  EXPECT_EQ(Desk16Errors(), "");
}

TEST_F(SpeechTest, WithoutEspeakOneLineSaysSoAndTheDesktopStartsSilent) {
  StartWindow({"--scale", "1", "--speak", "--transcript", (dir_.path() / "said.txt").string()},
              DataDir(),
              // The preloaded library comes before a sanitizer build's own runtime.
              {"LD_PRELOAD=" DESK16_WITHOUT_ESPEAK, "ASAN_OPTIONS=verify_asan_link_order=0",
               "DESK16_SPEECH_LOG=" + (dir_.path() / "spoken.txt").string()});
  ASSERT_TRUE(WaitForLine("said.txt", "Taskbar: Run, Programs, Control Panel, Shutdown."));
  Xdo({"mousemove", "--window", std::to_string(window_), "300", "467", "click", "1"});
  EXPECT_EQ(ExitStatus(), 0);
  EXPECT_EQ(Desk16Errors(),
            "desk16: cannot speak: libespeak-ng.so.1 is not installed (Debian: libespeak-ng1); "
            "the desktop starts silent\n");
  EXPECT_NE(ReadFile(dir_.path() / "said.txt").find("Taskbar: "), std::string::npos);
  EXPECT_FALSE(std::filesystem::exists(dir_.path() / "spoken.txt"));
}

// No sound device (a kiosk PC, a terminal session; here ALSA told to open one that is not
// there): one line of ours, none of ALSA's, and the desktop goes on, announced and usable.
TEST_F(SpeechTest, WithoutASoundDeviceOneLineSaysSoAndTheDesktopGoesOnSilently) {
  StartWindow({"--scale", "1", "--speak", "--transcript", (dir_.path() / "said.txt").string()},
              DataDir(), {"SDL_AUDIODRIVER=alsa", "AUDIODEV=desk16-no-such-device"});
  ASSERT_TRUE(WaitForLine("said.txt", "Taskbar: Run, Programs, Control Panel, Shutdown."));
  Xdo({"mousemove", "--window", std::to_string(window_), "300", "467", "click", "1"});
  EXPECT_EQ(ExitStatus(), 0);
  const std::string errors = Desk16Errors();
  EXPECT_TRUE(errors.starts_with("desk16: cannot speak: no sound device could be opened (")) << errors;
  EXPECT_TRUE(errors.ends_with("; the desktop starts silent\n")) << errors;
  EXPECT_EQ(std::count(errors.begin(), errors.end(), '\n'), 1) << errors;
  EXPECT_TRUE(ReadFile(dir_.path() / "said.txt").ends_with("\nDesk16 shut down.\n"));
}

// In the window too, what is said goes to the file on the run's time line, the words said last
// (Shutdown's) included, though no sound device is opened for it.
TEST_F(SpeechTest, SpeechToAFileInTheWindow) {
  const std::string wav = (dir_.path() / "said.wav").string();
  StartWindow({"--scale", "1", "--speak-to", wav, "--transcript", (dir_.path() / "said.txt").string()},
              DataDir());
  ASSERT_TRUE(WaitForLine("said.txt", "Taskbar: Run, Programs, Control Panel, Shutdown."));
  Xdo({"mousemove", "--window", std::to_string(window_), "300", "467", "click", "1"});
  EXPECT_EQ(ExitStatus(), 0);
  EXPECT_EQ(Desk16Errors(), "");
  const Wav said = ReadWav(wav);
  EXPECT_GT(said.Loudest(0, 2000), 1000);
  // The start-up's three announcements and Shutdown's, one after another.
  EXPECT_GT(said.ms(), 5000);
  EXPECT_GT(said.Loudest(said.ms() - 300, said.ms()), 0) << "it ends as the last words do";
}

}  // namespace
}  // namespace window_test
