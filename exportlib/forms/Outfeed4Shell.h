#pragma once

// The window layer's side of the export library: showing and printing an
// exported file and the clipboard of the memory exporters.

// Installs the handlers: files open through QDesktopServices and print
// through the "lp" program; clipboard texts go to the application's
// clipboard. Both run on the main thread whatever thread exports.
void InstallExportShellHandlers();
