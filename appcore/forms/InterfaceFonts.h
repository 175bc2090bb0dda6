#pragma once

// Tells the settings (which link no window code) the font facts of this
// system: the installed families, from which the interface font is picked,
// and the platform's default interface font for when none of the preferred
// ones is installed. Start-up calls it once the application object exists.
void InstallInterfaceFontFacts();
