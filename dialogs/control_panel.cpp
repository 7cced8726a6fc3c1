#include "dialogs/control_panel.h"

#include "gfx/icon.h"
#include "gfx/message_window.h"

// Nothing saves what lies beneath: the window stays until something is drawn over it.
void ControlPanelWindow() {
  DrawWindow(75, 55, 450, 350, " Control Panel", "", 50);
  DrawIcon("ctrlpanl", 81, 63);
}
