// The entry point: the Configuration dialog, start-up, the main loop and shutdown.
#pragma once

#include "platform/dialogs.h"

// Runs the whole program; returns 0 on every path. Only the instance handle is used.
int WinMain(HINSTANCE instance, HINSTANCE previous_instance, char* command_line, int show);
// Everything after the Configuration dialog and the archive's opening: the sound system, the
// display's guarded region with the main loop, and shutdown.
void winmain_show_report();
