// Test fixture: every test starts from a powered-on machine and the desktop's start values, with a
// host that answers polls through a function the test sets (by default: nothing happens).
#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "platform/machine.h"
#include "tests/support/power_on.h"
#include "tests/support/scratch_dir.h"

class TestHost : public platform::HostPort {
 public:
  bool Poll() override {
    ++polls;
    // The error report waits for a key: end it at once so that tests see the failure.
    if (platform::TheMachine().reporting_error()) return false;
    return on_poll ? on_poll() : true;
  }
  std::function<bool()> on_poll;
  long polls = 0;
};

class MachineTest : public ::testing::Test {
 protected:
  void SetUp() override {
    PowerOn(&host_);
  }
  void TearDown() override { platform::TheMachine().AttachHost(nullptr); }

  // Runs `body` and returns the status with which the program ended, or -1 if it did not end.
  static int EndStatus(const std::function<void()>& body) {
    try {
      body();
    } catch (const platform::ProgramEnd& end) {
      return end.status;
    }
    return -1;
  }

  platform::Video& video() { return platform::TheMachine().video(); }
  int pixel(int x, int y) { return video().pixel(x, y); }

  TestHost host_;
};
