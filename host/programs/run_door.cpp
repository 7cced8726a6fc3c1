/*
 * Turns the name a closed dialog kept into a started program, taking an empty string from the
 * launcher as success and any other as the reason for failure. A name not found is told but leaves
 * nothing on the error stream.
 */
#include "host/programs/run_door.h"

#include "host/text/message_text.h"

namespace host::programs {

void RunDoor::Closed(const std::string& kept, const Tell& tell) {
  if (kept.empty()) return;
  const Program* program = table_.Find(kept);
  if (program == nullptr) {
    tell("No program named " + kept + ".");
    return;
  }
  if (kiosk_ && launcher_.Running() > 0) {
    const std::string said =
        program->name + " is not started: " + launcher_.running_name() + " is still running.";
    err_ << "desk16: " << Shown(said) << "\n";
    tell(said);
    return;
  }
  std::string command;
  // Joined by single spaces for the log line alone; the launcher gets the separate words.
  for (const std::string& word : program->command) command += (command.empty() ? "" : " ") + word;
  const std::string error = launcher_.Start(*program);
  if (!error.empty()) {
    err_ << "desk16: cannot start " << Shown(program->name) << ": " << Shown(error) << "\n";
    tell("Cannot start " + program->name + ".");
    return;
  }
  err_ << "desk16: starting " << Shown(program->name) << ": " << Shown(command) << "\n";
  tell("Starting " + program->name + ".");
}

}  // namespace host::programs
