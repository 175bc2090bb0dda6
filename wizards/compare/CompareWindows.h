#pragma once

// Binds the main window's commands of the database compare, copy and
// extraction wizards at start-up, and unbinds them.

void RegisterCompareWindows();
void UnregisterCompareWindows();

// Gives the compare engine the texts of the class factory's compare-texts
// class (and so forgets the descriptions made before): run at start-up and
// whenever a comparison thread is made. Without a class factory (tools) the
// MySQL texts.
void InitCompareConsts();
