// The page around the canvas, reached through small pieces of JavaScript: the frame, resting
// until input, yielding to the browser, and the message shown once the system has ended.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace host::web::page {

// Finds the canvas and tells the page (page.js) that the program runs: the page's status object
// (window.desk16: state, frames, firstFrameMs, frameTimes, endStatus, failure, keysWanted)
// follows it.
void Open();

// Puts a 640x480 frame of RGBA pixels on the canvas.
void Present(const std::uint32_t* rgba);

// Suspends the program until WakeUp is called (by an input event) or `timeout_ms` has passed.
// The browser runs meanwhile.
void Rest(int timeout_ms);
void WakeUp();

// Lets the browser handle what is pending (input, painting) and comes back at once, without a
// timer's delay.
void Yield();

// Tells the page whether the desktop rests waiting for a key, so that it can bring up a phone's
// keyboard, or put it away.
void KeysWanted(bool wanted);

// An announcement (host/access/announcer.h) into the page's live region, for screen readers.
void Say(const std::string& said);
// The Run dialog closed keeping `kept` ("" for none): the page opens the link its programs table
// gives that name, if any.
void RunClosed(const std::string& kept);
// The taskbar's buttons, left to right, as the list of buttons beside the canvas, and the clock's
// reading ("Clock: 1:07 PM.") as the name of its button after them.
void Taskbar(const std::vector<std::string>& buttons);
void Clock(const std::string& reading);
// Whether the keys work the pointer (host/live/keyboard_pointer.h): the page's keyboard-pointer
// parameter, or the canvas reached by the keyboard rather than a click or a tap.
bool KeyboardPointer();

// Shows "The system has ended." with its button in place of the canvas, waits for the button,
// then shows the canvas again.
void AwaitRestart(int status);

// Milliseconds on the browser's monotonic clock.
double Now();

}  // namespace host::web::page
