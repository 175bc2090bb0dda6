#pragma once

// Binds the main window's entry points to the windows built into the
// program (the script window: scripts, recent scripts). The entries of
// windows not built yet stay empty, so their commands stay disabled.
void BindMainEntryPoints();
