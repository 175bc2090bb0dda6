/*
 * Turns character set names into list texts and back, formats sizes, and presets a new database
 * object. The functions keep no state. CharsetDisplayText and BuiltInCharsetTexts build the same
 * "name (description)" form from one table, so a text from the first can be found in a list from
 * the second, and BareCharsetName undoes that form.
 */
#include "objecteditors/DatabaseRules.h"

#include "metadata/MySQLMetaDatabase.h"

#include <QLocale>

namespace {

// One table row; both pointers refer to string literals, so nothing is freed.
struct TCharsetText {
  const char *Name;
  const char *Description;
};

// The character sets every MySQL server of the supported versions knows.
constexpr TCharsetText BuiltInCharsets[] = {
    {"armscii8", "ARMSCII-8 Armenian"},
    {"ascii", "US ASCII"},
    {"big5", "Big5 Traditional Chinese"},
    {"binary", "Binary pseudo charset"},
    {"cp1250", "Windows Central European"},
    {"cp1251", "Windows Cyrillic"},
    {"cp1256", "Windows Arabic"},
    {"cp1257", "Windows Baltic"},
    {"cp850", "DOS West European"},
    {"cp852", "DOS Central European"},
    {"cp866", "DOS Russian"},
    {"cp932", "SJIS for Windows Japanese"},
    {"dec8", "DEC West European"},
    {"eucjpms", "UJIS for Windows Japanese"},
    {"euckr", "EUC-KR Korean"},
    {"gb2312", "GB2312 Simplified Chinese"},
    {"gbk", "GBK Simplified Chinese"},
    {"geostd8", "GEOSTD8 Georgian"},
    {"greek", "ISO 8859-7 Greek"},
    {"hebrew", "ISO 8859-8 Hebrew"},
    {"hp8", "HP West European"},
    {"keybcs2", "DOS Kamenicky Czech-Slovak"},
    {"koi8r", "KOI8-R Relcom Russian"},
    {"koi8u", "KOI8-U Ukrainian"},
    {"latin1", "cp1252 West European"},
    {"latin2", "ISO 8859-2 Central European"},
    {"latin5", "ISO 8859-9 Turkish"},
    {"latin7", "ISO 8859-13 Baltic"},
    {"macce", "Mac Central European"},
    {"macroman", "Mac West European"},
    {"sjis", "Shift-JIS Japanese"},
    {"swe7", "7bit Swedish"},
    {"tis620", "TIS620 Thai"},
    {"ucs2", "UCS-2 Unicode"},
    {"ujis", "EUC-JP Japanese"},
    {"utf8", "UTF-8 Unicode"},
    {"utf8mb4", "UTF-8 Unicode"},
};

} // namespace

QStringList BuiltInCharsetTexts() {
  QStringList texts;
  for (const TCharsetText &c : BuiltInCharsets)
    texts << QStringLiteral("%1 (%2)").arg(QLatin1String(c.Name), QLatin1String(c.Description));
  // Sorting here frees the table from having to be kept in order when a set is added.
  texts.sort();
  return texts;
}

// Case is ignored and the table's spelling wins: "LATIN1" gives "latin1 (cp1252 West European)". A
// name without a match comes back exactly as passed.
QString CharsetDisplayText(const QString &name) {
  // Servers now call the three-byte set utf8mb3.
  const QString key = name.compare(QLatin1String("utf8mb3"), Qt::CaseInsensitive) == 0
                          ? QStringLiteral("utf8")
                          : name;
  for (const TCharsetText &c : BuiltInCharsets)
    if (key.compare(QLatin1String(c.Name), Qt::CaseInsensitive) == 0)
      return QStringLiteral("%1 (%2)").arg(QLatin1String(c.Name), QLatin1String(c.Description));
  return name;
}

QString BareCharsetName(const QString &text) {
  const QString t = text.trimmed();
  if (t.compare(QLatin1String("Default"), Qt::CaseInsensitive) == 0)
    return QString();
  // In "latin1 (cp1252 West European)" the cut is at 6, leaving "latin1". A text without " (",
  // such as a collation name, is returned whole, so the collation box can use this function too.
  const int cut = t.indexOf(QLatin1String(" ("));
  return cut >= 0 ? t.left(cut) : t;
}

QString FormatDataSize(double kilobytes) {
  // The switch comes at 1000 but the divisor is 1024, so 1000 gives "0.98 MB" and never a
  // four-digit KB figure such as "1010.00 KB".
  if (kilobytes >= 1000)
    return QString::asprintf("%.2f MB", kilobytes / 1024);
  return QString::asprintf("%.2f KB", kilobytes);
}

QString DatabaseSizeFooter(double kilobytes) {
  // The same threshold as in FormatDataSize, but the small unit is written "kB" here.
  if (kilobytes >= 1000)
    return QString::asprintf("Database Size: %.2f MB", kilobytes / 1024);
  return QString::asprintf("Database Size: %.2f kB", kilobytes);
}

// The target is changed in place and the source only read. The source's name is not taken over,
// and without a source the character set, collation, connection type, tunnel and client encoding
// of the target stay untouched.
void PrepareNewDatabase(TMyDatabase &target, const TMyDatabase *source) {
  target.SetName(QStringLiteral("new_db"));
  if (!source) {
    target.SetHost(QStringLiteral("localhost"));
    target.SetPort(QStringLiteral("3306"));
    target.SetLogin(QStringLiteral("root"));
    target.SetPassword(QString());
    return;
  }
  target.SetHost(source->Host());
  target.SetPort(source->Port());
  target.SetLogin(source->Login());
  target.SetPassword(source->Password());
  target.SetDBCharacterSet(source->DBCharacterSet());
  target.SetDBCollation(source->DBCollation());
  target.SetDBConnectionType(source->DBConnectionType());
  target.SetTunnelSettings(source->TunnelSettings());
  target.SetClientEncoding(source->ClientEncoding());
}
