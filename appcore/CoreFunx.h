#pragma once

// The widget-free common routines the application core needs: registry key
// names made from aliases, unique aliases, and appending to log files. The
// window library's common functions use these and do not repeat them.

#include <QString>

class TManagerDatabases;

// One registry key name from a text: every "#" doubled, then every "\"
// written "#5C". A text of one character stays, except a lone "\".
QString EscapeRegKeyName(const QString &Text);
// The inverse: "#" and two hexadecimal digits (either case) become that
// character, "##" becomes "#", any other "#" stays; texts of up to two
// characters are unchanged.
QString UnescapeRegKeyName(const QString &Text);

// The alias itself when no database of the list has it (compared with case),
// else the alias followed by "(1)", "(2)", ..., the first that is free.
QString MakeUniqueAlias(const QString &Alias, const TManagerDatabases *Databases);

// Appends the text to the file, creating the file (readable and writable by
// the user only) and its missing folders (the user's only). An existing
// file that starts with the UTF-16 LE byte-order mark is written in UTF-16
// LE; so is a file written from its start with AddBOM (the mark first);
// otherwise the text is written in UTF-8. With MaxSizeKB above 0, a file
// that would reach that size (its bytes plus the text's characters) is
// emptied first. Nothing happens for a blank file name. A failure is
// swallowed unless Reraise is set; the answer says whether the text was
// written.
bool AppendTextToFile(const QString &FileName, const QString &Text, bool AddBOM,
                      bool Reraise = false, int MaxSizeKB = 0);
