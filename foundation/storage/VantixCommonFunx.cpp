#include "foundation/storage/VantixCommonFunx.h"

#include "foundation/localization/BaseVantixAppConsts.h"
#include "foundation/localization/MetaFrameworkServices.h"
#include "foundation/storage/VersionRegUtils.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMutex>
#include <QStandardPaths>
#include <QTemporaryFile>

#include <atomic>
#include <cmath>
#include <cstring>

namespace {
std::atomic<TLocalizedStringHook> localizedHook{nullptr};

QMutex &scrambleMutex() {
  static QMutex mutex;
  return mutex;
}
TScrambleKeys scrambleKeys;

QMutex &appNameMutex() {
  static QMutex mutex;
  return mutex;
}
QString appFileNameNoExt;

bool IsInvalidFileNameChar(QChar c) {
  switch (c.unicode()) {
  case '"':
  case '*':
  case '/':
  case ':':
  case '<':
  case '>':
  case '?':
  case '[':
  case '\\':
  case ']':
  case '|':
    return true;
  default:
    return false;
  }
}

QString WithDelimiter(const QString &path) {
  if (path.isEmpty() || path.endsWith(QLatin1Char('/')))
    return path;
  return path + QLatin1Char('/');
}
} // namespace

// --- Localization hook -----------------------------------------------------

void SetLocalizedStringHook(TLocalizedStringHook hook) {
  localizedHook.store(hook);
}

TLocalizedStringHook GetLocalizedStringHook() {
  return localizedHook.load();
}

QString GetLocalizedString(const QString &ident, const QString &builtIn) {
  if (TLocalizedStringHook hook = localizedHook.load())
    return hook(ident, builtIn);
  return builtIn;
}

QString GetLocalizedStringFmt(const QString &ident, const QString &builtInFormat,
                              const TVarRecList &args) {
  return Format(GetLocalizedString(ident, builtInFormat), args);
}

// --- Program folder, system errors, folder deletion -------------------------

QString GetAppDir() {
  QString dir = QCoreApplication::instance() ? QCoreApplication::applicationDirPath() : QString();
  if (dir.isEmpty())
    dir = QDir::currentPath();
  return WithDelimiter(dir);
}

QString GetSystemErrorText(int code) {
  // Only the described numbers have a text; "Unknown error N" is no text.
  if (const char *text = strerrordesc_np(code))
    return QString::fromLocal8Bit(text);
  return QStringLiteral("Unknown error!");
}

bool DeleteFolderTree(const QString &path, bool resetAttributes, bool stopOnError,
                      bool removeFolder) {
  const QFileInfo root(path);
  if (!root.exists() || !root.isDir() || root.isSymLink())
    return false;
  if (resetAttributes)
    QFile::setPermissions(path, QFile::permissions(path) | QFileDevice::ReadOwner |
                                    QFileDevice::WriteOwner | QFileDevice::ExeOwner);
  bool result = true;
  const QFileInfoList entries = QDir(path).entryInfoList(QDir::AllEntries | QDir::Hidden |
                                                         QDir::System | QDir::NoDotAndDotDot);
  for (const QFileInfo &entry : entries) {
    if (entry.fileName().isEmpty())
      continue;
    const QString entryPath = entry.absoluteFilePath();
    if (entry.isDir() && !entry.isSymLink()) {
      result = DeleteFolderTree(entryPath, resetAttributes, stopOnError, true);
    } else {
      // Files and links of every kind: the link goes, its target stays.
      if (resetAttributes && !entry.isSymLink())
        QFile::setPermissions(entryPath, QFile::permissions(entryPath) | QFileDevice::ReadOwner |
                                             QFileDevice::WriteOwner);
      result = QDir().remove(entryPath) || QFile::remove(entryPath);
    }
    if (!result && stopOnError)
      return false;
  }
  if (result && removeFolder)
    result = QDir().rmdir(path);
  return result;
}

// --- Comma lists -----------------------------------------------------------

QString LinesToCommaList(const QString &text) {
  QString result = text;
  result.replace(QStringLiteral("\r\n"), QStringLiteral(","));
  result.replace(QLatin1Char('\r'), QLatin1Char(','));
  result.replace(QLatin1Char('\n'), QLatin1Char(','));
  if (result.endsWith(QLatin1Char(',')))
    result.chop(1);
  return result;
}

QString CommaListToLines(const QString &text) {
  QString result = text;
  result.replace(QLatin1Char(','), QStringLiteral("\r\n"));
  return result;
}

QString QuoteCommaListItems(const QString &text) {
  if (text.isEmpty())
    return QString();
  QStringList items = text.split(QLatin1Char(','));
  for (QString &item : items) {
    item.replace(QLatin1Char('\''), QStringLiteral("''"));
    item = QLatin1Char('\'') + item + QLatin1Char('\'');
  }
  return items.join(QLatin1Char(','));
}

QString UnquoteCommaListItems(const QString &text) {
  if (text.isEmpty())
    return QString();
  QStringList items = text.split(QLatin1Char(','));
  for (QString &item : items)
    item = DequoteIfQuoted(item, QLatin1Char('\''));
  return items.join(QLatin1Char(','));
}

QString UnquoteIfEnclosed(const QString &text, QChar quote) {
  if (text.size() > 1 && text.front() == quote && text.back() == quote)
    return DequoteIfQuoted(text, quote);
  return text;
}

QString GetSyncMessageName() {
  return QStringLiteral("Kestrum DB Synchronization Message");
}

// --- Scrambling ------------------------------------------------------------

TScrambleKeys GetScrambleKeys() {
  QMutexLocker locker(&scrambleMutex());
  return scrambleKeys;
}

void SetScrambleKeys(const TScrambleKeys &keys) {
  QMutexLocker locker(&scrambleMutex());
  scrambleKeys = keys;
}

QString ScrambleToHex(const QByteArray &bytes, quint16 startKey, quint16 multKey, quint16 addKey) {
  static const char digits[] = "0123456789ABCDEF";
  QString result;
  result.reserve(bytes.size() * 2);
  quint16 key = startKey;
  for (char ch : bytes) {
    const quint8 c = static_cast<quint8>(ch) ^ static_cast<quint8>(key >> 8);
    key = static_cast<quint16>((c + key) * multKey + addKey);
    result += QLatin1Char(digits[c >> 4]);
    result += QLatin1Char(digits[c & 0x0F]);
  }
  return result;
}

QByteArray UnscrambleFromHex(const QString &text, quint16 startKey, quint16 multKey,
                             quint16 addKey) {
  QByteArray result;
  result.reserve(text.size() / 2);
  quint16 key = startKey;
  for (qsizetype i = 0; i + 1 < text.size(); i += 2) {
    bool ok = false;
    const uint c = QStringView(text).mid(i, 2).toUInt(&ok, 16);
    if (!ok)
      break; // the text ends at the first pair that is no hexadecimal byte
    result.append(static_cast<char>(static_cast<quint8>(c) ^ static_cast<quint8>(key >> 8)));
    key = static_cast<quint16>((c + key) * multKey + addKey);
  }
  return result;
}

QString ScrambleToHex(const QByteArray &bytes) {
  const TScrambleKeys k = GetScrambleKeys();
  return ScrambleToHex(bytes, k.StartKey, k.MultKey, k.AddKey);
}

QByteArray UnscrambleFromHex(const QString &text) {
  const TScrambleKeys k = GetScrambleKeys();
  return UnscrambleFromHex(text, k.StartKey, k.MultKey, k.AddKey);
}

// --- Folders and file names ------------------------------------------------

QString GetSpecialFolderPath(TSpecialFolder folder) {
  QString path;
  switch (folder) {
  case sfPersonal:
    path = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    break;
  case sfAppData:
    path = QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation);
    break;
  case sfLocalAppData:
  case sfCommonAppData:
    // Folders shared by all users are not writable by the user here; the
    // user's data folder takes their place.
    path = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation);
    break;
  case sfTemp:
    path = QDir::tempPath();
    break;
  }
  return path;
}

QString GetCommonAppDataFolder() {
  return GetSpecialFolderPath(sfCommonAppData);
}

QString GetTempDir() {
  return WithDelimiter(QDir::tempPath());
}

QString GetAppDataFolder(TToolConsts *consts, bool stripYear) {
  QString name = consts ? consts->GetAppName() : QString();
  if (stripYear && consts && dynamic_cast<TBaseManagerConsts *>(consts)) {
    const QString year = QLatin1Char(' ') + QString::number(consts->GetIssueYear());
    const qsizetype pos = name.indexOf(year);
    if (pos >= 0)
      name.remove(pos, year.size());
  }
  return WithDelimiter(GetCommonAppDataFolder()) + QStringLiteral("Vantix/") + WithDelimiter(name);
}

QString GetPersonalFolder() {
  return GetSpecialFolderPath(sfPersonal);
}

QString GetAppFileNameNoExt() {
  QMutexLocker locker(&appNameMutex());
  return appFileNameNoExt;
}

void SetAppFileNameNoExt(const QString &name) {
  QMutexLocker locker(&appNameMutex());
  appFileNameNoExt = name;
}

QString StripInvalidFileNameChars(const QString &text) {
  QString result;
  result.reserve(text.size());
  for (QChar c : text) {
    if (IsInvalidFileNameChar(c)) {
      if (!result.isEmpty() && !result.endsWith(QLatin1Char(' ')))
        result += QLatin1Char(' ');
    } else {
      result += c;
    }
  }
  return result;
}

QString ReplaceInvalidFileNameChars(const QString &text) {
  QString result = text;
  for (QChar &c : result)
    if (IsInvalidFileNameChar(c))
      c = QLatin1Char('_');
  return result;
}

QString GetTempFileNameWithExt(const QString &prefix, const QString &extension) {
  QString ext = extension;
  if (!ext.isEmpty() && !ext.startsWith(QLatin1Char('.')))
    ext.prepend(QLatin1Char('.'));
  // The template's placeholder is replaced by a unique part; open() creates the
  // file with O_EXCL, so the name is ours alone.
  QTemporaryFile file(GetTempDir() + ReplaceInvalidFileNameChars(prefix) +
                      QStringLiteral("XXXXXX") + ext);
  file.setAutoRemove(false);
  if (!file.open())
    return QString();
  const QString name = file.fileName();
  file.close();
  return name;
}

// --- Sizes, filters, version -----------------------------------------------

int CalcProgressBlockSize(qint64 byteCount) {
  if (byteCount == 0)
    return 0;
  const qint64 digits = static_cast<qint64>(std::floor(std::log10(static_cast<double>(byteCount))));
  const qint64 result = digits == 0 ? byteCount : byteCount / digits;
  if (result > std::numeric_limits<qint32>::max() || result < std::numeric_limits<qint32>::min())
    throw EArgumentError(QStringLiteral("Range check error"));
  return static_cast<int>(result);
}

QString FormatByteSize(qint64 byteCount) {
  static constexpr double kb = 1024.0;
  const double n = static_cast<double>(byteCount);
  if (byteCount <= 1024)
    return QString::number(byteCount) + QLatin1Char(' ') +
           GetLocalizedString(QStringLiteral("sBytes"), QStringLiteral("Bytes"));
  struct Unit {
    double size;
    const char *ident;
    const char *text;
  };
  static const Unit units[] = {{kb, "sKB", "KB"},
                               {kb * kb, "sMB", "MB"},
                               {kb * kb * kb, "sGB", "GB"},
                               {kb * kb * kb * kb, "sTB", "TB"}};
  int u = 0;
  while (u < 3 && n > units[u].size * kb)
    ++u;
  // "#.##": at most two decimals, none when they are zero.
  const double value = std::round(n / units[u].size * 100.0) / 100.0;
  QString text = QString::number(value, 'f', 2);
  while (text.endsWith(QLatin1Char('0')))
    text.chop(1);
  if (text.endsWith(QLatin1Char('.')))
    text.chop(1);
  text.replace(QLatin1Char('.'), FormatSettings.DecimalSeparator);
  return text + QLatin1Char(' ') +
         GetLocalizedString(QString::fromLatin1(units[u].ident),
                            QString::fromLatin1(units[u].text));
}

QString MakeFileDialogFilter(const QString &description, const QString &extension) {
  return Format(QStringLiteral("%s (*%s)|*%s|%s (*.*)|*.*"),
                {description, extension, extension,
                 GetLocalizedString(QStringLiteral("sAllFiles"), QStringLiteral("All files"))});
}

QString GetAppCopyrightShort() {
  QString result = GetAppCopyright();
  const qsizetype pos = result.indexOf(QStringLiteral(" All rights reserved"));
  if (pos >= 0)
    result.truncate(pos);
  return result;
}
