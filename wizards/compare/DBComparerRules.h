#pragma once

// What the Database Comparer wizard decides without a screen: the direction
// a choice means, the text that names the database the script changes, the
// bytes of the script file, and the temporary script files of the wizards
// of this folder.

#include "compare/engine/BaseDbComparer.h"
#include "foundation/storage/Charsets.h"

#include <QString>
#include <QStringList>

// "Source database into target database" (raSourceToTarget) makes a script
// that turns the source into the target and runs on the source.
TdbcDirection CompareTypeFor(bool sourceToTarget);

// The lines of laInfo: both databases, then the one the script runs on;
// empty unless both are chosen.
QString CompareScriptInfo(const QString &sourceAlias, const QString &targetAlias,
                          bool sourceToTarget);

// The script file: the character set's byte-order mark, then every line
// followed by CR LF, in that character set (UTF-16 LE when undefined).
// Raises when the character set has no byte for a character of the script.
QByteArray CompareScriptFileBytes(const QStringList &lines, TCharsetType charset);

// The SET NAMES statement that tells a client the character set of a script
// file written in that set, so that its texts arrive as they were; empty for
// a set the server has no name for (UTF-16).
QString CompareScriptSetNames(TCharsetType charset);

// A new empty file "<prefix>XXXXXX.sql" in a folder of this process that
// only its user may enter; raises when it cannot be made.
QString NewPrivateScriptFile(const QString &prefix);
