#pragma once

// Binds the option dialogs to the class factory, the main window's
// commands and the tool windows' options buttons.
void RegisterOptionWindows();
void UnregisterOptionWindows();
