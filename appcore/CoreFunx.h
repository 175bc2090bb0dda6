#pragma once

// The widget-free common routines the application core needs and the window
// library's common functions (frames/CommonFunx.h) hand on: registry key
// names made from aliases, unique aliases, and appending to log files.

#include <QString>

class TManagerDatabases;

// One registry key name: "#" doubled, then "\" as "#5C"; up to one character
// unchanged.
QString EscapeRegKeyName(const QString &text);
QString UnescapeRegKeyName(const QString &text);

// The alias itself when no registered database has it (case-sensitive);
// otherwise alias(1), alias(2), ... whichever is free first.
QString MakeUniqueAlias(const QString &alias, const TManagerDatabases *databases);

// Appends the text to a log file, creating the folders and a new file
// readable by its owner only (0600). A file that starts with the UTF-16 LE
// byte-order mark is continued in UTF-16, any other in UTF-8; a new or
// emptied file gets the mark with addBOM. With maxSizeKB above 0 a file
// that would reach the limit is emptied first. Failures are swallowed
// unless reraise.
void AppendTextToFile(const QString &fileName, const QString &text, bool addBOM = false,
                      bool reraise = false, int maxSizeKB = 0);
