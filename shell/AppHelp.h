#pragma once

#include <QString>

// The program's help: a folder of HTML pages, "hs" + topic + ".html", named
// like the program file, opened with the desktop's browser.

// The page of a help topic (it may not exist).
QString HelpPagePath(int helpContext);
// Opens the page; a missing page gets "The file '%s' does not exist." and
// nothing opens. False when nothing opened.
bool ShowHelpTopic(int helpContext);
// Opens the help's first page (the contents).
bool ShowHelpContents();
