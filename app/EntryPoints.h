#pragma once

// Binds the main window's entry points to the windows built into the
// program (the script window: scripts, recent scripts). The entries of
// windows not built yet stay empty, so their commands stay disabled.
void BindMainEntryPoints();

// Everything the program installs before its main block runs: the start-up
// windows (first-run dialog, splash, main window, registration), the entry
// points above and the data frames with their timer module.
void InstallProgramWindows();
