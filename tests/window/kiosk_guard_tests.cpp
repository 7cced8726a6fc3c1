// The kiosk's way out, without a window: only Ctrl, Alt and End held together for three
// seconds end a kiosk; any one of them or any two, held for as long as anyone likes, is nothing.
#include "host/window/kiosk.h"

#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <vector>

namespace {

using std::chrono::seconds;

SDL_KeyboardEvent Key(SDL_Keycode sym, bool down) {
  SDL_KeyboardEvent key{};
  key.state = down ? SDL_PRESSED : SDL_RELEASED;
  key.keysym.sym = sym;
  return key;
}

TEST(KioskGuardTest, OnlyAllThreeHeldForThreeSecondsEndIt) {
  const host::KioskClock::time_point start{};
  const struct {
    std::string held;
    std::vector<SDL_Keycode> keys;
    bool ends;
  } cases[] = {
      {"Ctrl", {SDLK_LCTRL}, false},
      {"Alt", {SDLK_RALT}, false},
      {"End", {SDLK_END}, false},
      {"Ctrl+Alt", {SDLK_RCTRL, SDLK_LALT}, false},
      {"Ctrl+End", {SDLK_LCTRL, SDLK_END}, false},
      {"Alt+End", {SDLK_LALT, SDLK_END}, false},
      {"Ctrl+Alt+End", {SDLK_LCTRL, SDLK_LALT, SDLK_END}, true},
      {"End+Alt+Ctrl", {SDLK_END, SDLK_RALT, SDLK_RCTRL}, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.held);
    host::KioskGuard guard;
    for (SDL_Keycode sym : c.keys) guard.Key(Key(sym, true), start);
    EXPECT_FALSE(guard.Due(start + seconds(2)));
    EXPECT_EQ(guard.Due(start + seconds(3)), c.ends);
    EXPECT_EQ(guard.Due(start + seconds(3600)), c.ends);
  }
}

// Let go of any one of the three, or the window losing the keyboard, starts the three seconds
// again from when all three are held once more.
TEST(KioskGuardTest, LettingGoStartsTheHoldAgain) {
  const host::KioskClock::time_point start{};
  host::KioskGuard guard;
  for (SDL_Keycode sym : {SDLK_LCTRL, SDLK_LALT, SDLK_END}) guard.Key(Key(sym, true), start);
  guard.Key(Key(SDLK_LALT, false), start + seconds(2));
  EXPECT_FALSE(guard.Due(start + seconds(4)));
  guard.Key(Key(SDLK_LALT, true), start + seconds(4));
  EXPECT_FALSE(guard.Due(start + seconds(6)));
  EXPECT_TRUE(guard.Due(start + seconds(7)));
  guard.Lost();
  EXPECT_FALSE(guard.Due(start + seconds(60)));
}

}  // namespace
