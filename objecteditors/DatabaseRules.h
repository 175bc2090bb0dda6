#pragma once

// What the create-database wizard and the database properties dialog decide
// without a widget: the character-set texts of their lists, the sizes of the
// objects summary and the settings a new database starts from.

#include <QString>
#include <QStringList>

class TMyDatabase;

// The built-in character sets, each "name (description)", sorted.
QStringList BuiltInCharsetTexts();
// The text of one set with its description ("utf8 (UTF-8 Unicode)"); the
// bare name for a set not in the built-in list.
QString CharsetDisplayText(const QString &name);
// The bare name of a list text: cut at the first " ("; empty for "Default"
// (any case) or a blank text.
QString BareCharsetName(const QString &text);
// A size in kilobytes: "%.2f MB" from 1000 KB on (divided by 1024), else
// "%.2f KB".
QString FormatDataSize(double kilobytes);
// The footer of the summary for table plus index data in kilobytes.
QString DatabaseSizeFooter(double kilobytes);

// The new database's connection, copied from the source registration, or
// localhost, 3306 and root when there is none; it is named "new_db".
void PrepareNewDatabase(TMyDatabase &target, const TMyDatabase *source);
