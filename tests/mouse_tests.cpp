/*
 * Exercises the mouse driver first through its register calls and then through the desktop's own
 * MouseCommand and CallMouseDriver. Nearly all of it acts on the one driver held by the machine,
 * and reads the outcome back through Driver(). Host input comes either from HostMove and
 * HostButtons called directly or from host_.on_poll, which runs while function 3 is being
 * answered. LoadCodeBuffer must run before a desktop command can reach the driver; "coord" is the
 * exception, since it makes no driver call.
 */
#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "gfx/screen.h"
#include "input/mouse.h"
#include "platform/machine.h"
#include "tests/support/machine_fixture.h"

namespace {

using platform::MouseDriver;
using platform::MouseRegisters;

MouseDriver& Driver() { return platform::TheMachine().mouse(); }

// The registers go in by value and come back as the driver left them, so a test can compare the
// two and see which words a function changed.
MouseRegisters CallDriver(std::uint16_t ax, std::uint16_t bx = 0, std::uint16_t cx = 0,
                          std::uint16_t dx = 0) {
  MouseRegisters regs{ax, bx, cx, dx};
  Driver().Call(regs);
  return regs;
}

using MouseDriverTest = MachineTest;

TEST_F(MouseDriverTest, PowersOnHiddenAtTheCentreWithTheWholeScreenAsRange) {
  EXPECT_FALSE(Driver().visible());
  EXPECT_EQ(Driver().x(), 320);
  EXPECT_EQ(Driver().y(), 240);
  EXPECT_EQ(Driver().buttons(), 0);
  EXPECT_EQ(Driver().min_x(), 0);
  EXPECT_EQ(Driver().max_x(), 639);
  EXPECT_EQ(Driver().min_y(), 0);
  EXPECT_EQ(Driver().max_y(), 479);
}

// A driver on its own: only "get" calls the poll it is handed, once, and answers with what the
// poll left (here the poll moves the pointer and presses a button, as a host would).
TEST(MouseDriverPollTest, OnlyGetCallsThePollAndAnswersWithWhatItLeft) {
  int polls = 0;
  MouseDriver driver;
  // The driver is declared first and assigned afterwards because the poll has to capture the very
  // object that will call it.
  driver = MouseDriver([&] {
    ++polls;
    driver.HostMove(100, 200);
    driver.HostButtons(1);
  });
  driver.Reset();
  // Function 4 puts the pointer at 0,0 here, so the 100,200 seen later can only have come from the
  // poll.
  for (std::uint16_t function : {1, 2, 4, 9}) {
    MouseRegisters regs{function, 0, 0, 0};
    driver.Call(regs);
  }
  EXPECT_EQ(polls, 0);
  MouseRegisters get{3, 0, 0, 0};
  driver.Call(get);
  EXPECT_EQ(polls, 1);
  EXPECT_EQ(get.bx, 1);
  EXPECT_EQ(get.cx, 100);
  EXPECT_EQ(get.dx, 200);
}

// Each step is one driver call (1 show, 2 hide) and the visibility it leaves.
TEST_F(MouseDriverTest, HidesNestAndShowsDoNotAccumulate) {
  const struct {
    std::uint16_t function;
    bool visible;
  } steps[] = {
      {1, true},                                      // the first show undoes the power-on hide
      {2, false}, {2, false}, {1, false}, {1, true},  // two hides take two shows
      {1, true},  {1, true},  {2, false},  // extra shows are not saved up for later hides
      {1, true},
  };
  int index = 0;
  // The steps share one driver, so each expectation rests on those before it. After the first
  // show, two hides put it two levels down: the next show still leaves it hidden and the one after
  // brings it back.
  for (const auto& step : steps) {
    CallDriver(step.function);
    EXPECT_EQ(Driver().visible(), step.visible) << "after step " << index;
    ++index;
  }
}

TEST_F(MouseDriverTest, ShowingAndHidingLeaveTheRegistersAlone) {
  for (std::uint16_t function : {1, 2}) {
    // Three different non-zero words, so that a cleared register or two exchanged ones would show.
    const MouseRegisters out = CallDriver(function, 11, 22, 33);
    EXPECT_EQ(out.ax, function);
    EXPECT_EQ(out.bx, 11);
    EXPECT_EQ(out.cx, 22);
    EXPECT_EQ(out.dx, 33);
  }
}

TEST_F(MouseDriverTest, RangesConfineThePointerWhereverItComesFrom) {
  struct Case {
    const char* what;
    int min, max, request, expected;
  };
  const Case cases[] = {
      {"inside", 100, 200, 150, 150},
      {"below the minimum", 100, 200, 99, 100},
      {"above the maximum", 100, 200, 201, 200},
      {"min and max given the wrong way round", 200, 100, 250, 200},
      {"a single column or row", 50, 50, 0, 50},
      {"negative values are signed", -20, -10, -30, -20},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Ranges outlast a call, so each case starts again from the power-on state.
    platform::TheMachine().Reset();
    // The cast carries negative limits as sixteen-bit words: -20 goes in as 65516 and the driver
    // must read it back as -20.
    CallDriver(7, 0, static_cast<std::uint16_t>(c.min), static_cast<std::uint16_t>(c.max));
    CallDriver(8, 0, static_cast<std::uint16_t>(c.min), static_cast<std::uint16_t>(c.max));
    EXPECT_EQ(Driver().min_x(), std::min(c.min, c.max));
    EXPECT_EQ(Driver().max_x(), std::max(c.min, c.max));
    EXPECT_EQ(Driver().min_y(), Driver().min_x());
    EXPECT_EQ(Driver().max_y(), Driver().max_x());

    const auto request = static_cast<std::uint16_t>(c.request);
    // Both ways of moving the pointer must clamp alike: a request for 99 in the range 100 to 200
    // lands on 100 whether the program or the host asks.
    CallDriver(4, 0, request, request);
    EXPECT_EQ(Driver().x(), c.expected) << "set position";
    EXPECT_EQ(Driver().y(), c.expected) << "set position";
    Driver().HostMove(c.request, c.request);
    EXPECT_EQ(Driver().x(), c.expected) << "host move";
    EXPECT_EQ(Driver().y(), c.expected) << "host move";
  }
}

TEST_F(MouseDriverTest, NarrowingARangePullsThePointerIn) {
  Driver().HostMove(600, 10);
  // Only the column is out of range, so 600 becomes 500 and the row stays at 10. The row range
  // below is given backwards, is taken as 50 to 400, and lifts the row from 10 to 50.
  CallDriver(7, 0, 0, 500);
  EXPECT_EQ(Driver().x(), 500);
  EXPECT_EQ(Driver().y(), 10);
  CallDriver(8, 0, 400, 50);
  EXPECT_EQ(Driver().x(), 500);
  EXPECT_EQ(Driver().y(), 50);
}

TEST_F(MouseDriverTest, GetLetsTheHostRunThenReportsButtonsAndPosition) {
  // The handler's result tells whether the host goes on; returning false ends the program, as the
  // next test shows.
  host_.on_poll = [] {
    Driver().HostMove(17, 451);
    Driver().HostButtons(3);
    return true;
  };
  // The 99s must all be overwritten by the answer, while AX keeps the function number.
  const MouseRegisters out = CallDriver(3, 99, 99, 99);
  EXPECT_EQ(host_.polls, 1);
  EXPECT_EQ(out.ax, 3);
  EXPECT_EQ(out.bx, 3);
  EXPECT_EQ(out.cx, 17);
  EXPECT_EQ(out.dx, 451);
}

TEST_F(MouseDriverTest, GetEndsTheProgramWhenTheHostStops) {
  host_.on_poll = [] { return false; };
  EXPECT_EQ(EndStatus([] { CallDriver(3); }), 0);
}

TEST_F(MouseDriverTest, UnknownFunctionsChangeNothing) {
  // The driver is not reset between functions, so a lasting effect of one of them would also fail
  // the checks of those after it.
  for (std::uint16_t function : {0, 5, 6, 9, 0x21, 0xFFFF}) {
    SCOPED_TRACE(function);
    const std::uint64_t generation = Driver().generation();
    const MouseRegisters out = CallDriver(function, 0x1234, 0x8000, 0xFFFF);
    EXPECT_EQ(out.ax, function);
    EXPECT_EQ(out.bx, 0x1234);
    EXPECT_EQ(out.cx, 0x8000);
    EXPECT_EQ(out.dx, 0xFFFF);
    EXPECT_EQ(Driver().generation(), generation);
    EXPECT_FALSE(Driver().visible());
    EXPECT_EQ(Driver().x(), 320);
    EXPECT_EQ(Driver().max_x(), 639);
    EXPECT_EQ(Driver().last_function(), function);
  }
  EXPECT_EQ(host_.polls, 0);
}

// A host redraws the pointer when the generation moves: on every move or change of visibility,
// and on nothing else.
TEST_F(MouseDriverTest, GenerationMovesWithPositionAndVisibilityOnly) {
  struct Case {
    const char* what;
    void (*act)();
    bool changes;
  };
  // The order matters, as each case starts from what the one before left. Set position leaves the
  // pointer at 30,40; the column range 100 to 200 then moves it to 100, while the row range 0 to
  // 479 leaves 40 alone and so must not count as a change.
  const Case cases[] = {
      {"first show", [] { CallDriver(1); }, true},
      {"show while shown", [] { CallDriver(1); }, false},
      {"host moves", [] { Driver().HostMove(10, 20); }, true},
      {"host moves to the same place", [] { Driver().HostMove(10, 20); }, false},
      {"buttons", [] { Driver().HostButtons(1); }, false},
      {"get", [] { CallDriver(3); }, false},
      {"set position", [] { CallDriver(4, 0, 30, 40); }, true},
      {"range that clamps", [] { CallDriver(7, 0, 100, 200); }, true},
      {"range that does not clamp", [] { CallDriver(8, 0, 0, 479); }, false},
      {"hide", [] { CallDriver(2); }, true},
      {"second hide", [] { CallDriver(2); }, false},
  };
  for (const Case& c : cases) {
    const std::uint64_t before = Driver().generation();
    // Only the fact of a change is compared, not its size, so the counter may step more than once
    // for one action.
    c.act();
    EXPECT_EQ(Driver().generation() != before, c.changes) << c.what;
  }
}

// --- the desktop's side: CodeBuffer, CallMouseDriver and the command words ---

class MouseInterfaceTest : public MachineTest {
 protected:
  // Without the loaded caller, MouseCommand and CallMouseDriver leave the driver alone, and the
  // tests of this fixture would see no effect.
  void SetUp() override {
    MachineTest::SetUp();
    LoadCodeBuffer();
  }
};

TEST_F(MouseInterfaceTest, LoadsTheFiftyThreeBytesOfTheCaller) {
  // The array is one element longer than the caller, and its last element stays zero. Element 26
  // holds 0x21 after loading; the next test watches it change.
  const std::array<std::uint8_t, 54> expected = {
      0x55, 0x8b, 0xec, 0x56, 0x57, 0x8b, 0x76, 0x0c, 0x8b, 0x04, 0x8b, 0x76, 0x0a, 0x8b,
      0x1c, 0x8b, 0x76, 0x08, 0x8b, 0x0c, 0x8b, 0x76, 0x06, 0x8b, 0x14, 0xcd, 0x21, 0x8b,
      0x76, 0x0c, 0x89, 0x04, 0x8b, 0x76, 0x0a, 0x89, 0x1c, 0x8b, 0x76, 0x08, 0x89, 0x0c,
      0x8b, 0x76, 0x06, 0x89, 0x14, 0x5f, 0x5e, 0x5d, 0xca, 0x08, 0x00, 0x00};
  EXPECT_EQ(CodeBuffer, expected);
  for (std::string_view line : CodeText) {
    EXPECT_EQ(line[0], ' ') << line;
    EXPECT_NE(line[1], ' ') << line;
  }
}

TEST_F(MouseInterfaceTest, EveryCallPointsTheInterruptAtTheMouseDriver) {
  EXPECT_EQ(CodeBuffer[26], 0x21);
  MouseCommand("show");
  EXPECT_EQ(CodeBuffer[26], 0x33);
  EXPECT_TRUE(Driver().visible());
  // Putting 0x21 back shows that the byte is set again at every call and not just at the first:
  // "hide" still reaches the driver.
  CodeBuffer[26] = 0x21;
  MouseCommand("hide");
  EXPECT_FALSE(Driver().visible());
}

TEST_F(MouseInterfaceTest, CallMouseDriverExchangesAllFourWords) {
  // The words are passed by reference, so the answer to function 3 below replaces the -1 in bx
  // with the buttons.
  std::int16_t ax = 4, bx = -1, cx = 123, dx = 456;
  CallMouseDriver(ax, bx, cx, dx);
  EXPECT_EQ(Driver().x(), 123);
  EXPECT_EQ(Driver().y(), 456);

  Driver().HostButtons(4);
  ax = 3;
  CallMouseDriver(ax, bx, cx, dx);
  EXPECT_EQ(ax, 3);
  EXPECT_EQ(bx, 4);
  EXPECT_EQ(cx, 123);
  EXPECT_EQ(dx, 456);

  // No known function has this number, so the words must come back untouched. The extremes -32768,
  // -1 and 32767 show that nothing is lost between the signed words here and the unsigned
  // registers.
  ax = 0x7777, bx = -32768, cx = -1, dx = 32767;
  CallMouseDriver(ax, bx, cx, dx);
  EXPECT_EQ(ax, 0x7777);
  EXPECT_EQ(bx, -32768);
  EXPECT_EQ(cx, -1);
  EXPECT_EQ(dx, 32767);
}

TEST_F(MouseInterfaceTest, GetReplacesTheMouseStateWithTheDriversAnswer) {
  struct Case {
    int x, y, buttons;
  };
  const Case cases[] = {{0, 0, 1}, {639, 479, 3}, {320, 240, 0}, {5, 470, 2}, {100, 1, 4}};
  // All three values differ from the first answer, so a "get" that missed one of them would fail
  // at once.
  MouseX = -7;
  MouseY = 999;
  MouseButtons = 6;
  for (const Case& c : cases) {
    host_.on_poll = [&c] {
      Driver().HostMove(c.x, c.y);
      Driver().HostButtons(c.buttons);
      return true;
    };
    MouseCommand("get");
    EXPECT_EQ(MouseX, c.x);
    EXPECT_EQ(MouseY, c.y);
    EXPECT_EQ(MouseButtons, c.buttons);
  }
  EXPECT_EQ(host_.polls, 5);
}

TEST_F(MouseInterfaceTest, PositionMovesThePointerWithinTheRange) {
  // The command takes its words by reference and so needs variables even for the two it has no use
  // for.
  std::int16_t a = 700, b = 30, unused = 0;
  MouseCommand("position", a, b, unused, unused);
  EXPECT_EQ(Driver().x(), 639);
  EXPECT_EQ(Driver().y(), 30);
  EXPECT_EQ(a, 700);  // the driver leaves CX and DX as they were
  EXPECT_EQ(b, 30);
}

TEST_F(MouseInterfaceTest, AreaSetsTheColumnsAndThenTheRows) {
  // The pointer starts outside both ranges to come, so each of the two calls has to pull it in:
  // the column from 0 to 10, the row from 479 to 300.
  Driver().HostMove(0, 479);
  std::int16_t a = 600, b = 10, c = 20, d = 300;
  MouseCommand("area", a, b, c, d);
  EXPECT_EQ(Driver().calls(), 2u);
  EXPECT_EQ(Driver().last_function(), 8);
  EXPECT_EQ(Driver().min_x(), 10);
  EXPECT_EQ(Driver().max_x(), 600);
  EXPECT_EQ(Driver().min_y(), 20);
  EXPECT_EQ(Driver().max_y(), 300);
  EXPECT_EQ(Driver().x(), 10);
  EXPECT_EQ(Driver().y(), 300);
  EXPECT_EQ(a, 600);
  EXPECT_EQ(b, 10);
  EXPECT_EQ(c, 20);
  EXPECT_EQ(d, 300);
}

TEST_F(MouseInterfaceTest, WordsThatAreNotCommandsCallNothing) {
  MouseX = 12;
  // A command must match exactly: other capitals, a blank at either end, a shortened word and a
  // lengthened one are all ignored.
  for (const char* word : {"Show", "SHOW", "Get", "show ", " get", "", "hid", "areas", "Coord"}) {
    std::int16_t a = 5, b = 5, c = 5, d = 5;
    MouseCommand(word, a, b, c, d);
    EXPECT_EQ(a + b + c + d, 20) << '"' << word << '"';
  }
  EXPECT_EQ(Driver().calls(), 0u);
  EXPECT_FALSE(Driver().visible());
  EXPECT_EQ(MouseX, 12);
  EXPECT_EQ(host_.polls, 0);
}

// This runs on the fixture that does not load the caller. The interrupt byte must still be zero at
// the end, so the commands do not even patch the buffer.
TEST_F(MouseDriverTest, NoCommandReachesItBeforeTheCallerIsLoaded) {
  MouseX = 1, MouseY = 2, MouseButtons = 3;
  for (const char* word : {"show", "hide", "get", "position", "area"}) {
    std::int16_t a = 100, b = 200, c = 300, d = 400;
    MouseCommand(word, a, b, c, d);
    EXPECT_EQ(a + b + c + d, 1000) << word;
  }
  // Function 1 would show the pointer if the call got through.
  std::int16_t ax = 1, bx = 0, cx = 0, dx = 0;
  CallMouseDriver(ax, bx, cx, dx);
  EXPECT_EQ(Driver().calls(), 0u);
  EXPECT_FALSE(Driver().visible());
  EXPECT_EQ(Driver().min_x(), 0);
  EXPECT_EQ(MouseX, 1);
  EXPECT_EQ(MouseY, 2);
  EXPECT_EQ(MouseButtons, 3);
  EXPECT_EQ(CodeBuffer[26], 0);
}

// "coord" prints through the text cells, and needs no loaded caller: it draws the same cells as
// the line printed directly, its trailing blanks included.
class CoordTest : public MachineTest {
 protected:
  void SetUp() override {
    MachineTest::SetUp();
    SetGraphicsMode();
  }
  bool SameRows(int row_a, int row_b) {
    for (int y = 0; y < 16; ++y)
      for (int x = 0; x < 640; ++x)
        if (pixel(x, (row_a - 1) * 16 + y) != pixel(x, (row_b - 1) * 16 + y)) return false;
    return true;
  }
};

TEST_F(CoordTest, PrintsBothCoordinatesAndEndsTheLine) {
  struct Case {
    std::int16_t x, y;
    std::string line;
  };
  // A number that is not negative is printed with a blank in the place of its sign, so 319 gives
  // "X 319" but -5 gives "X-5".
  const Case cases[] = {
      {319, 239, "X 319 Y 239     "},
      {0, 0, "X 0 Y 0     "},
      {-5, 12345, "X-5 Y 12345     "},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line);
    // Blue rows show where the printed cells, blanks too, turn black.
    FillBox(0, 32, 639, 47, 1);
    FillBox(0, 144, 639, 159, 1);
    MouseX = c.x;
    MouseY = c.y;
    // The last word is the colour left set after printing; the text itself is drawn in colour 14.
    std::int16_t row = 3, column = 5, colour = 14, after = 2;
    MouseCommand("coord", row, column, colour, after);
    EXPECT_EQ(video().colour(), 2);
    EXPECT_EQ(CursorRow(), 4);
    EXPECT_EQ(CursorColumn(), 1);

    // The command left colour 2 behind, so 14 has to be set again before the same line is printed
    // at the same column of row 10 for comparison.
    SetColour(14);
    MoveCursor(10, 5);
    PrintText(c.line);
    EXPECT_TRUE(SameRows(3, 10));
  }
  EXPECT_EQ(Driver().calls(), 0u);
  EXPECT_EQ(host_.polls, 0);
}

}  // namespace
