#pragma once

// The Control Panel window, drawn over the desktop and never closed.
void ControlPanelWindow();
