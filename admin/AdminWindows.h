#pragma once

// Binds the administration windows to the main window's commands, the
// explorer's popup commands and the server kind's prompts; Unregister
// empties those entries again.
void RegisterAdminWindows();
void UnregisterAdminWindows();
