#pragma once

// The program's start-up and shut-down: the process-wide objects of unit
// Main (the server kind, the class factory, the application settings and
// the DDL commit hook), and the main block that loads the settings, applies
// a pending change of the window style, enforces the single instance,
// creates the data modules, applies the theme, runs the first-start steps
// and shows the main window.

#include <QString>

#include <functional>

class QObject;

// Where the windows of the start-up come in. An empty hook skips its step:
// without a main window the program leaves after the data modules.
struct TMainBlockHooks {
  // Each step of start-up and shut-down by name, for tests.
  std::function<void(const QString &step)> Trace;
  // The image, timer and editor-image data modules, after the global one.
  std::function<void()> CreateDataModules;
  std::function<void()> FreeDataModules;
  // The first-run preferences dialog; true when confirmed.
  std::function<bool()> ShowFirstRunPreferences;
  // Tells the user why the program does not start (a settings store that
  // cannot be read); the reason also goes to the error output.
  std::function<void(const QString &reason)> ShowStartFailure;
  // The splash window with its close delay and gauge steps.
  std::function<void(int closeDelayMs, int gaugeSteps)> ShowSplash;
  // Creates the main window; the message loop then runs until it closes.
  std::function<QObject *()> CreateMainWindow;
};
TMainBlockHooks &MainBlockHooks();

// Unit Main's initialization, the last one, and its finalization, the first.
void InitializeMainUnit();
void FinalizeMainUnit();

// The main block; answers the exit code. A second instance that brought the
// first one forward leaves at once, creating and writing nothing; so does a
// start whose settings store cannot be read, after saying so (exit code 1).
int RunMainBlock();
