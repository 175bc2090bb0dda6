/*
 * Turns the wizard's choices into a direction, display text, file bytes and a file name, through
 * free functions that share no state. CompareScriptFileBytes and CompareScriptSetNames need the
 * same character set for one script, or the file would announce a set it is not written in.
 */
#include "wizards/compare/DBComparerRules.h"

#include "foundation/localization/MessageStrings.h"
#include "foundation/storage/Charsets.h"
#include "platform/rtl/Streams.h"
#include "platform/rtl/SysUtils.h"

#include <QCoreApplication>
#include <QDir>
#include <QStandardPaths>
#include <QTemporaryFile>

// The enum names run opposite to the flag: true, source into target, gives dTarget2Source, whose
// script changes the source. CompareScriptInfo makes the same choice for its last line, so the two
// must change together.
TdbcDirection CompareTypeFor(bool sourceToTarget) {
  return sourceToTarget ? dTarget2Source : dSource2Target;
}

QString CompareScriptInfo(const QString &sourceAlias, const QString &targetAlias,
                          bool sourceToTarget) {
  if (sourceAlias.isEmpty() || targetAlias.isEmpty())
    return QString();
  const QString crlf = QStringLiteral("\r\n");
  return GetMessageString(QStringLiteral("sSourceDatabase"), QStringLiteral("Source database")) +
         QLatin1Char(' ') + sourceAlias + crlf +
         GetMessageString(QStringLiteral("sTargetDatabase"), QStringLiteral("Target database")) +
         QLatin1Char(' ') + targetAlias + crlf +
         GetMessageStringFmt(QStringLiteral("sScriptIsExecuted"),
                             QStringLiteral("Script is executed on database: %s"),
                             {sourceToTarget ? sourceAlias : targetAlias});
}

QByteArray CompareScriptFileBytes(const QStringList &lines, TCharsetType charset) {
  TMemoryStream stream;
  WriteEncodingBOM(&stream, charset);
  QByteArray bytes(static_cast<const char *>(stream.Memory()), int(stream.Size()));
  for (const QString &line : lines) {
    const QString text = line + QStringLiteral("\r\n");
    if (charset == ctUndefined || charset == ctUnicode) {
      // size() counts UTF-16 units of two bytes each: "ab" with its CR LF is 4 units and 8 bytes,
      // and a surrogate pair takes 4 bytes. No character can fail here, so this branch needs no
      // check.
      bytes.append(reinterpret_cast<const char *>(text.utf16()), text.size() * 2);
      continue;
    }
    // A character the file's character set has no byte for would go to the
    // script as "?": a name or a value of the script would be lost.
    try {
      bytes.append(UnicodeToEncoding(text, charset, true));
    } catch (const ECharsetEncodingError &e) {
      throw Exception(QStringLiteral("The script's character set %1 cannot hold the script (%2); "
                                     "choose a Unicode character set for the script.")
                          .arg(GetEncodingDisplayName(charset), e.Message()));
    }
  }
  return bytes;
}

QString CompareScriptSetNames(TCharsetType charset) {
  // the file holds any character: the server's UTF-8 of four bytes
  if (charset == ctUtf8)
    return QStringLiteral("SET NAMES utf8mb4;");
  // The first server set that maps to the encoding wins, so the index order decides where several
  // map to the same one.
  for (int i = 1; i < MyCharsetTypeCount; ++i)
    if (i != myctWindowsCharset && i != myctUtf8 && MySqlCharsetToEncoding(i) == charset)
      return QStringLiteral("SET NAMES %1;").arg(GetMySqlServerCharsetName(i));
  return QString();
}

QString NewPrivateScriptFile(const QString &prefix) {
  const QString dir =
      QDir(QStandardPaths::writableLocation(QStandardPaths::TempLocation))
          .filePath(QStringLiteral("tessaly-%1").arg(QCoreApplication::applicationPid()));
  // mkpath also succeeds when the folder is already there, so later scripts of this process share
  // it.
  QDir().mkpath(dir);
  QFile::setPermissions(dir,
                        QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
  QTemporaryFile file(QDir(dir).filePath(prefix + QStringLiteral("XXXXXX.sql")));
  // Otherwise the file would be deleted when the local object is destroyed on return, and the
  // caller would get the name of a file that is gone. Removing it is left to the caller.
  file.setAutoRemove(false);
  if (!file.open())
    throw Exception(GetMessageStringFmt(QStringLiteral("sCannotCreateFile"),
                                        QStringLiteral("Cannot create file \"%s\"."),
                                        {file.fileTemplate()}));
  return file.fileName();
}
