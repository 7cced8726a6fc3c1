#pragma once

// The Run dialog: saves what it covers, takes a program name, then puts the screen back.
void RunDialog();
