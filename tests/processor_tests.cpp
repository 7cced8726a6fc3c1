/*
 * Runs one 53-byte machine code routine on an emulated 8086 and checks both its results and the
 * exact report when an instruction or access is refused. The fixture copies the routine from
 * CodeBuffer into code_, and the tests hand code_ and four register words to CallFarRoutine, which
 * writes the results back into the same words. Effects on the mouse are read from the shared
 * machine. Runs that end the program go through EndStatus with stderr captured. The last test
 * changes CodeBuffer itself and enters through CallMouseDriver.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "input/mouse.h"
#include "platform/machine.h"
#include "platform/processor.h"
#include "tests/support/machine_fixture.h"

namespace {

using platform::MouseRegisters;

// Runs the desktop's own caller routine, built from its text, on the 8086 of the stand-in PC.
class ProcessorTest : public MachineTest {
 protected:
  void SetUp() override {
    MachineTest::SetUp();
    LoadCodeBuffer();
    code_.assign(CodeBuffer.begin(), CodeBuffer.begin() + 53);
    // Byte 26 is the operand of the INT instruction at offset 25. Interrupt 33h is the mouse
    // driver's; with 21h left there the run is refused, as a case below shows.
    code_[26] = 0x33;
  }

  // Runs the routine and returns the detail of the error report, or "" if it returned normally.
  std::string FailureOf(MouseRegisters& words) {
    // Capture must start before the run and be read back on both paths, before the early return,
    // or the next capture would find one still active.
    testing::internal::CaptureStderr();
    const int status = EndStatus([&] { platform::TheMachine().CallFarRoutine(code_, words); });
    const std::string error = testing::internal::GetCapturedStderr();
    if (status == -1) return "";
    EXPECT_EQ(status, 1);
    const std::string prefix = "desk16: Illegal function call: ";
    EXPECT_EQ(error.substr(0, prefix.size()), prefix) << error;
    // The EXPECT above does not stop the function, and substr throws when its start lies past the
    // end, so a report shorter than the prefix is cut to "".
    std::string detail = error.substr(std::min(prefix.size(), error.size()));
    while (!detail.empty() && detail.back() == '\n') detail.pop_back();
    return detail;
  }

  std::vector<std::uint8_t> code_;
};

TEST_F(ProcessorTest, TheCallerLoadsCallsAndStoresTheFourWords) {
  // The mouse changes only inside the poll, so 2, 100 and 200 can reach the words only if the call
  // polls before the driver answers. They replace the 7, 8 and 9 passed in.
  host_.on_poll = [] {
    platform::TheMachine().mouse().HostMove(100, 200);
    platform::TheMachine().mouse().HostButtons(2);
    return true;
  };
  MouseRegisters words{3, 7, 8, 9};
  platform::TheMachine().CallFarRoutine(code_, words);
  EXPECT_EQ(words.ax, 3);
  EXPECT_EQ(words.bx, 2);
  EXPECT_EQ(words.cx, 100);
  EXPECT_EQ(words.dx, 200);
  EXPECT_EQ(host_.polls, 1);
  EXPECT_EQ(platform::TheMachine().mouse().calls(), 1u);
}

TEST_F(ProcessorTest, EachWordReachesItsOwnRegister) {
  MouseRegisters position{4, 0, 33, 44};
  platform::TheMachine().CallFarRoutine(code_, position);
  EXPECT_EQ(platform::TheMachine().mouse().x(), 33);
  EXPECT_EQ(platform::TheMachine().mouse().y(), 44);

  MouseRegisters range{8, 0, 50, 60};
  platform::TheMachine().CallFarRoutine(code_, range);
  EXPECT_EQ(platform::TheMachine().mouse().min_y(), 50);
  EXPECT_EQ(platform::TheMachine().mouse().max_y(), 60);
  // The earlier call left y at 44; the new range of 50 to 60 pulls it up to 50.
  EXPECT_EQ(platform::TheMachine().mouse().y(), 50);

  // A function the driver does not know leaves every register, so every word comes back whole.
  MouseRegisters words{0xABCD, 0x8001, 0xFFFF, 0x0102};
  platform::TheMachine().CallFarRoutine(code_, words);
  EXPECT_EQ(words.ax, 0xABCD);
  EXPECT_EQ(words.bx, 0x8001);
  EXPECT_EQ(words.cx, 0xFFFF);
  EXPECT_EQ(words.dx, 0x0102);
}

TEST_F(ProcessorTest, AnythingOutsideTheRoutinesInstructionSetEndsTheProgram) {
  struct Case {
    const char* what;
    std::function<void(std::vector<std::uint8_t>&)> change;
    std::string detail;
  };
  // Reports give the offset where the instruction starts, not that of the changed byte: changing
  // byte 26 is reported at 25. In the data access case the displacement becomes 127, and 498 + 127
  // = 625 lies past 511, the segment's last byte. RETF must remove 8 bytes, two for each of the
  // four arguments.
  const Case cases[] = {
      {"NOP in place of PUSH BP", [](auto& c) { c[0] = 0x90; },
       "unsupported instruction 90 at offset 0"},
      {"PUSH AX, a register the routine never saves", [](auto& c) { c[3] = 0x50; },
       "unsupported instruction 50 at offset 3"},
      {"the interrupt number as stored", [](auto& c) { c[26] = 0x21; },
       "unsupported interrupt 21h at offset 25"},
      {"a video interrupt", [](auto& c) { c[26] = 0x10; },
       "unsupported interrupt 10h at offset 25"},
      {"a direct address instead of BP := SP", [](auto& c) { c[2] = 0x2e; },
       "unsupported operand form (ModRM 2e) at offset 1"},
      {"[BX] instead of [SI]", [](auto& c) { c[9] = 0x07; },
       "unsupported operand form (ModRM 07) at offset 8"},
      {"an argument beyond the top of the segment", [](auto& c) { c[7] = 0x7f; },
       "data access at 625 outside the 512-byte segment (instruction at offset 5)"},
      {"PUSH DI in place of POP DI", [](auto& c) { c[47] = 0x57; },
       "far return to 0000:0000 at offset 50 is not the caller"},
      {"RETF 6", [](auto& c) { c[51] = 0x06; },
       "far return at offset 50 removes 6 bytes of arguments, not the 8 that were passed"},
      {"the routine cut short before its return", [](auto& c) { c.resize(50); },
       "unsupported instruction 00 at offset 50"},
      {"a routine too long for its segment", [](auto& c) { c.resize(300, 0x90); },
       "routine of 300 bytes does not fit below its data"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Fills code_ again from a fresh CodeBuffer, so one case's changed bytes or new length do not
    // reach the next.
    SetUp();
    c.change(code_);
    MouseRegisters words{1, 0, 0, 0};
    EXPECT_EQ(FailureOf(words), c.detail);
  }
}

// The unchanged routine against the same harness, so that the cases above fail for their change.
TEST_F(ProcessorTest, TheUnchangedRoutineRunsCleanly) {
  MouseRegisters words{1, 0, 0, 0};
  EXPECT_EQ(FailureOf(words), "");
  EXPECT_TRUE(platform::TheMachine().mouse().visible());
}

TEST_F(ProcessorTest, CallMouseDriverRunsTheBufferItLoaded) {
  // The change comes after SetUp has loaded the buffer, so the refusal at offset 0 shows that the
  // call runs these bytes and does not load them afresh.
  CodeBuffer[0] = 0x90;
  testing::internal::CaptureStderr();
  std::int16_t ax = 1, bx = 0, cx = 0, dx = 0;
  EXPECT_EQ(EndStatus([&] { CallMouseDriver(ax, bx, cx, dx); }), 1);
  EXPECT_NE(testing::internal::GetCapturedStderr().find("unsupported instruction 90 at offset 0"),
            std::string::npos);
  EXPECT_EQ(platform::TheMachine().mouse().calls(), 0u);
}

}  // namespace
