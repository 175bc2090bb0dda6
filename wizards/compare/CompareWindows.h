#pragma once

// Binds the main window's commands of the database compare, copy and
// extraction wizards at start-up, and unbinds them.

void RegisterCompareWindows();
void UnregisterCompareWindows();
