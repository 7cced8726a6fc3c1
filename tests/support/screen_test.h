// Fixture for the drawing toolkit's tests: a machine in graphics mode, whole-screen snapshots
// compared on colour indices, small pictures written as text, and the error report's message.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "gfx/screen.h"
#include "platform/video.h"
#include "tests/support/first_difference.h"
#include "tests/support/machine_fixture.h"
#include "tests/support/picture.h"

class ScreenTest : public MachineTest {
 protected:
  static constexpr int kWidth = platform::kScreenWidth;
  static constexpr int kHeight = platform::kScreenHeight;

  void SetUp() override {
    MachineTest::SetUp();
    SetGraphicsMode();
  }

  Screen Snapshot() {
    const std::uint8_t* pixels = video().pixels();
    return Screen(pixels, pixels + kWidth * kHeight);
  }

  // The error report writes its two lines of text over rows 0 to 31: the first row below them,
  // and the rows themselves, to be left out of a comparison.
  static constexpr int kBelowReport = 32;
  static constexpr Box kReportRows{0, 0, kWidth - 1, kBelowReport - 1};

  static Screen Blank(int colour) { return Screen(kWidth * kHeight, colour); }

  // Paints a picture into `screen` with its first character at (left, top): one hexadecimal
  // digit per pixel, '.' for a pixel the picture leaves alone. Pixels off the screen are dropped.
  static void Paint(Screen& screen, int left, int top, const std::vector<std::string>& rows) {
    for (int row = 0; row < static_cast<int>(rows.size()); ++row)
      for (int column = 0; column < static_cast<int>(rows[row].size()); ++column) {
        char c = rows[row][column];
        int x = left + column, y = top + row;
        if (c == '.' || x < 0 || y < 0 || x >= kWidth || y >= kHeight) continue;
        screen[y * kWidth + x] = static_cast<std::uint8_t>(c <= '9' ? c - '0' : c - 'A' + 10);
      }
  }

  // Runs `body`, which should end the program through the error report, and returns the line
  // the report wrote to standard error ("desk16: MESSAGE..."), or what went wrong instead.
  static std::string ErrorReport(const std::function<void()>& body) {
    testing::internal::CaptureStderr();
    int status = EndStatus(body);
    std::string err = testing::internal::GetCapturedStderr();
    if (status != 1) return "ended with status " + std::to_string(status) + " " + err;
    return err;
  }
};
