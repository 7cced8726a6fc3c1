// A live host's adapter with no system behind it, for tests: the time moves only when the test
// moves it or a rest lets it pass, the events are the ones the test sends, and every frame
// presented, rest and turn is written in a log the test can expect exactly.
#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "host/live/live_host.h"

class NullAdapter : public host::LiveAdapter {
 public:
  using Clock = host::LiveClock;

  // In order: "present" (or "present whole"), "rest N" (N the timeout; "rest N: event after M"
  // when an event ended it after M ms), "turn".
  std::vector<std::string> log;
  // Each call of KeysWanted, in order.
  std::vector<bool> keys_wanted;
  // Called at every pump: the events that arrived meanwhile, sent to the live host.
  std::function<void()> on_pump;
  // Called in a rest of `timeout_ms`: the events that arrive during it, sent to the live host,
  // and after how many milliseconds the first came (nothing: none came, the whole time passes).
  std::function<std::optional<int>(int timeout_ms)> on_rest;
  // The way out (a kiosk's held keys): due now, or in so many milliseconds.
  bool out_due = false;
  std::optional<int> ms_to_out;
  Clock::time_point now = Clock::time_point(std::chrono::hours(1));

  void Pass(int ms) { now += std::chrono::milliseconds(ms); }

  bool Pump() override {
    if (on_pump) on_pump();
    return false;
  }
  bool Present(const std::uint8_t*, bool whole) override {
    log.push_back(whole ? "present whole" : "present");
    return true;
  }
  bool Rest(int timeout_ms) override {
    const int event = on_rest ? on_rest(timeout_ms).value_or(-1) : -1;  // -1: none came
    std::string entry = "rest " + std::to_string(timeout_ms);
    if (event >= 0) entry += ": event after " + std::to_string(event);
    log.push_back(entry);
    Pass(event >= 0 ? event : timeout_ms);
    return event >= 0;
  }
  Clock::time_point Now() const override { return now; }
  void Yield() override { log.push_back("turn"); }
  bool OutDue(Clock::time_point) override { return out_due; }
  std::optional<int> MsToOut(Clock::time_point) const override { return ms_to_out; }
  void KeysWanted(bool wanted) override { keys_wanted.push_back(wanted); }
};
