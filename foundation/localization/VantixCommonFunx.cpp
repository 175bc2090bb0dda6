#include "foundation/localization/VantixCommonFunx.h"

#include "foundation/localization/BaseVantixAppConsts.h"
#include "foundation/localization/MetaFrameworkServices.h"
#include "foundation/storage/Charsets.h"
#include "foundation/storage/VersionRegUtils.h"
#include "platform/registry/Registry.h"
#include "platform/rtl/Classes.h"
#include "platform/rtl/IniFiles.h"
#include "platform/rtl/Streams.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMutex>
#include <QStandardPaths>
#include <QTemporaryFile>

#include <algorithm>
#include <atomic>
#include <memory>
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
  return FormatTranslated(GetLocalizedString(ident, builtInFormat), builtInFormat, args);
}

// --- Program folder, system errors, folder deletion -------------------------

QString GetAppDir() {
  QString dir = QCoreApplication::instance() ? QCoreApplication::applicationDirPath() : QString();
  if (dir.isEmpty())
    dir = QDir::currentPath();
  return WithDelimiter(dir);
}

QString FindResourceDir(const QString &name) {
  const QString app = GetAppDir();
  QStringList candidates = {app + name, app + QStringLiteral("../share/tessaly/") + name};
#ifdef TESSALY_RESOURCE_SOURCE_DIR
  candidates << QStringLiteral(TESSALY_RESOURCE_SOURCE_DIR "/") + name;
#endif
  for (const QString &dir : candidates)
    if (QFileInfo(dir).isDir())
      return QDir::cleanPath(dir);
  return QString();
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

// --- Fonts -----------------------------------------------------------------

QString PickAvailableFontName(const QStringList &installedFamilies) {
  static const char *const preferred[] = {"Arial Unicode MS",     "Arial",
                                          "Courier New",          "Times New Roman",
                                          "Microsoft Sans Serif", "Lucida Console"};
  for (const char *name : preferred)
    if (installedFamilies.contains(QString::fromLatin1(name), Qt::CaseInsensitive))
      return QString::fromLatin1(name);
  return QStringLiteral("MS Sans Serif");
}

// --- Lists in INI sections and the registry --------------------------------

namespace {
QString CountIdent(const QString &itemFormat) {
  QString ident = itemFormat;
  ident.remove(ident.indexOf(QStringLiteral("%d")), 2);
  return ident + QStringLiteral("Count");
}

QString ItemIdent(const QString &itemFormat, int i) {
  return Format(itemFormat, {i});
}
} // namespace

void LoadListFromIni(const QString &fileName, const QString &section, TStrings *list,
                     const QString &itemFormat) {
  if (!list || fileName.isEmpty() || section.isEmpty() || itemFormat.isEmpty() ||
      !itemFormat.contains(QStringLiteral("%d")))
    return;
  TMemIniFile ini(fileName);
  const QString countIdent = CountIdent(itemFormat);
  if (!ini.ValueExists(section, countIdent))
    throw Exception(QStringLiteral("VantixCommonFunx.LoadListFromIni: Invalid format"));
  const int count = StrToIntDef(ini.ReadString(section, countIdent, QString()), 0);
  list->BeginUpdate();
  list->Clear();
  const qsizetype at = itemFormat.indexOf(QStringLiteral("%d"));
  for (const QString &ident :
       NumberedIdents(ini, section, itemFormat.left(at), itemFormat.mid(at + 2), count))
    list->Add(ini.ReadString(section, ident, QString()));
  list->EndUpdate();
}

void SaveListToIni(const QString &fileName, const QString &section, TStrings *list,
                   const QString &itemFormat) {
  if (!list || fileName.isEmpty() || section.isEmpty() || itemFormat.isEmpty() ||
      !itemFormat.contains(QStringLiteral("%d")))
    return;
  TIniFile ini(fileName);
  ini.WriteInteger(section, CountIdent(itemFormat), list->Count());
  for (int i = 0; i < list->Count(); ++i)
    ini.WriteString(section, ItemIdent(itemFormat, i), list->Get(i));
}

void LoadMruList(TStrings *list, const QString &keyPath) {
  if (!list || keyPath.isEmpty())
    return;
  list->Clear();
  TRegistry reg(KEY_READ);
  reg.SetRootKey(HKEY_CURRENT_USER);
  if (!reg.KeyExists(keyPath) || !reg.OpenKeyReadOnly(keyPath))
    return;
  QStringList names = reg.ValueNames();
  std::sort(names.begin(), names.end(), [](const QString &a, const QString &b) {
    return a.compare(b, Qt::CaseInsensitive) < 0;
  });
  for (const QString &name : names)
    list->Add(ReadRegStringUTF8(reg, name));
  reg.CloseKey();
}

void SaveMruList(TStrings *list, const QString &newItem, const QString &keyPath,
                 const QString &valueNameFormat, int maxCount) {
  if (!list || keyPath.isEmpty())
    return;
  if (!newItem.isEmpty()) {
    int found = -1;
    for (int i = 0; i < list->Count(); ++i)
      if (list->Get(i).compare(newItem, Qt::CaseInsensitive) == 0) {
        found = i;
        break;
      }
    if (found >= 0)
      list->Move(found, 0);
    else
      list->Insert(0, newItem);
  }
  while (maxCount > 0 && maxCount < list->Count())
    list->Delete(list->Count() - 1);

  TRegistry reg;
  reg.SetRootKey(HKEY_CURRENT_USER);
  if (reg.KeyExists(keyPath))
    reg.DeleteKey(keyPath);
  if (!reg.OpenKey(keyPath, true))
    return;
  for (int i = 0; i < list->Count(); ++i) {
    const QString line = list->Get(i);
    if (line.isEmpty())
      continue;
    const QString name =
        valueNameFormat.isEmpty() ? QString(QChar(u'A' + i)) : Format(valueNameFormat, {i});
    WriteRegStringUTF8(reg, name, line);
  }
  reg.CloseKey();
}

int ReadServiceTemplateVersion(TToolConsts *consts, const QString &fileName) {
  IToolTemplate *tmpl = nullptr;
  if (!consts || consts->QueryInterface(tmpl) != TUnknownBase::S_OK || !FileExists(fileName))
    return -1;
  TMemIniFile ini(fileName);
  const QString section = tmpl->GetTemplateGeneralSection();
  if (!ini.SectionExists(section))
    return -1;
  if (ini.ReadString(section, tmpl->GetTemplateProductIdent(), QString())
          .compare(tmpl->GetTemplateProductIdentName(), Qt::CaseInsensitive) != 0)
    return -1;
  return StrToIntDef(ini.ReadString(section, tmpl->GetTemplateProductVersionIdent(), QString()), 0);
}

// --- Registry text import --------------------------------------------------

namespace {
bool IsHexDigit(QChar c) {
  return (c >= QLatin1Char('0') && c <= QLatin1Char('9')) ||
         (c >= QLatin1Char('a') && c <= QLatin1Char('f')) ||
         (c >= QLatin1Char('A') && c <= QLatin1Char('F'));
}

// Reads a quoted text of a registry text line starting at pos (the opening
// quote): \" and \\ stand for the character, "" for one quote; in a name
// also \r and \n for the line breaks, which the line could not hold (the
// writer doubles every backslash of a name, so no other name reads so). pos
// ends after the closing quote; closed tells whether there was one.
QString ReadRegQuoted(const QString &line, qsizetype &pos, bool &closed, bool name = false) {
  QString result;
  closed = false;
  ++pos;
  while (pos < line.size()) {
    const QChar c = line.at(pos);
    if (c == QLatin1Char('\\') && pos + 1 < line.size() &&
        (line.at(pos + 1) == QLatin1Char('"') || line.at(pos + 1) == QLatin1Char('\\'))) {
      result += line.at(pos + 1);
      pos += 2;
      continue;
    }
    if (name && c == QLatin1Char('\\') && pos + 1 < line.size() &&
        (line.at(pos + 1) == QLatin1Char('r') || line.at(pos + 1) == QLatin1Char('n'))) {
      result += line.at(pos + 1) == QLatin1Char('r') ? QLatin1Char('\r') : QLatin1Char('\n');
      pos += 2;
      continue;
    }
    if (c == QLatin1Char('"')) {
      if (pos + 1 < line.size() && line.at(pos + 1) == QLatin1Char('"')) {
        result += QLatin1Char('"');
        pos += 2;
        continue;
      }
      ++pos;
      closed = true;
      return result;
    }
    result += c;
    ++pos;
  }
  return result;
}

// The bytes of a string's hexadecimal data less its one terminating zero
// (a zero character of the text itself stays).
QString DecodeHex2(QString data, bool utf16) {
  data.remove(QLatin1Char(','));
  data.remove(QLatin1Char(' '));
  QByteArray bytes;
  for (qsizetype i = 0; i + 1 < data.size(); i += 2) {
    if (!IsHexDigit(data.at(i)) || !IsHexDigit(data.at(i + 1)))
      break;
    bytes.append(static_cast<char>(QStringView(data).mid(i, 2).toUInt(nullptr, 16)));
  }
  if (utf16) {
    if (bytes.size() % 2)
      bytes.chop(1);
    if (bytes.endsWith(QByteArray(2, '\0')))
      bytes.chop(2);
    QString text;
    for (qsizetype i = 0; i + 1 < bytes.size(); i += 2)
      text += QChar(static_cast<char16_t>(static_cast<quint8>(bytes.at(i)) |
                                          (static_cast<quint8>(bytes.at(i + 1)) << 8)));
    return text;
  }
  if (bytes.endsWith('\0'))
    bytes.chop(1);
  return AnsiToUnicode(bytes);
}

bool RootByName(const QString &name, HKEY &root) {
  static const struct {
    const char *name;
    HKEY key;
  } roots[] = {{"HKEY_CLASSES_ROOT", HKEY_CLASSES_ROOT},
               {"HKEY_CURRENT_USER", HKEY_CURRENT_USER},
               {"HKEY_LOCAL_MACHINE", HKEY_LOCAL_MACHINE},
               {"HKEY_USERS", HKEY_USERS},
               {"HKEY_PERFORMANCE_DATA", HKEY_PERFORMANCE_DATA},
               {"HKEY_CURRENT_CONFIG", HKEY_CURRENT_CONFIG},
               {"HKEY_DYN_DATA", HKEY_DYN_DATA}};
  for (const auto &r : roots)
    if (name.compare(QLatin1String(r.name), Qt::CaseInsensitive) == 0) {
      root = r.key;
      return true;
    }
  return false;
}

class TRegistryTextImporter {
public:
  TRegistryTextImporter(TRegistry &reg, bool utf16, const TRegistryKeyFilter &accept,
                        QStringList *skipped, bool checkOnly)
      : FReg(reg), FUtf16(utf16), FAccept(accept), FSkipped(skipped), FCheckOnly(checkOnly) {}

  void ProcessLine(const QString &rawLine) {
    const QString line = Trim(rawLine);
    if (line.isEmpty())
      return;
    if (line.startsWith(QLatin1Char('[')) && line.endsWith(QLatin1Char(']'))) {
      // A key name may end in blanks or control characters of its own.
      FSectionName = TrimLeft(line.mid(1, line.size() - 2));
      KeyLine(FSectionName);
    } else if (FCheckOnly && line.startsWith(QLatin1Char('['))) {
      // Its values would go into the key before it.
      throw EConvertError(
          QStringLiteral("the key line %1 has no closing bracket").arg(Shown(line)));
    } else if (FKeyOpen)
      ValueLine(line);
  }

private:
  void KeyLine(QString path) {
    FKeyOpen = false;
    if (path.startsWith(QStringLiteral("HKEY_"), Qt::CaseInsensitive)) {
      const qsizetype slash = path.indexOf(QLatin1Char('\\'));
      const QString rootName = slash < 0 ? path : path.left(slash);
      HKEY root;
      if (!RootByName(rootName, root)) {
        // A root this store does not have: its keys would land elsewhere.
        FReg.CloseKey();
        if (FSkipped)
          FSkipped->append(FSectionName);
        return;
      }
      if (root != FReg.RootKey())
        FReg.SetRootKey(root);
      path = slash < 0 ? QString() : path.mid(slash);
    }
    if (path.isEmpty() || path == QLatin1String("\\")) {
      FReg.CloseKey();
      return;
    }
    // The registry's own limit: a tree 512 levels deep at most (a deeper one
    // would take every walker of the tree, Save Settings among them, past
    // its stack).
    const QString full = path.startsWith(QLatin1Char('\\'))
                             ? path
                             : FReg.CurrentPath() + QLatin1Char('\\') + path;
    if (full.count(QLatin1Char('\\')) > 512 &&
        full.split(QLatin1Char('\\'), Qt::SkipEmptyParts).size() > 512) {
      FReg.CloseKey();
      if (FSkipped)
        FSkipped->append(FSectionName);
      return;
    }
    if (FAccept && !FAccept(FReg.RootKey(), path.startsWith(QLatin1Char('\\')) ? path.mid(1) : path)) {
      FReg.CloseKey();
      if (FSkipped)
        FSkipped->append(FSectionName);
      return;
    }
    FKeyOpen = FCheckOnly || FReg.OpenKey(path, true);
    if (!FKeyOpen)
      FReg.CloseKey();
  }

  void ValueLine(const QString &line) {
    if (!line.startsWith(QLatin1Char('"')))
      return;
    qsizetype pos = 0;
    bool closed = false;
    const QString name = ReadRegQuoted(line, pos, closed, true);
    if (FCheckOnly && (!closed || pos >= line.size()))
      // A line ends there only where the file was cut.
      throw EConvertError(QStringLiteral("the line %1 in [%2] names a value without its data: "
                                         "the file is cut off")
                              .arg(Shown(line), FSectionName));
    if (!closed || pos >= line.size() || line.at(pos) != QLatin1Char('='))
      return;
    ++pos;
    if (pos < line.size() && line.at(pos) == QLatin1Char('"')) {
      const QString value = ReadRegQuoted(line, pos, closed);
      if (FCheckOnly && !closed)
        throw EConvertError(QStringLiteral("the value %1 in [%2] has no closing quote")
                                .arg(Shown(line), FSectionName));
      if (!FCheckOnly)
        FReg.WriteString(name, closed ? value : QString());
      return;
    }
    const QString rest = TrimLeft(line.mid(pos));
    const qsizetype colon = rest.indexOf(QLatin1Char(':'));
    if (colon < 0)
      return;
    const QString type = rest.left(colon);
    const QString data = rest.mid(colon + 1);
    if (FCheckOnly && type.startsWith(QStringLiteral("HEX"), Qt::CaseInsensitive) &&
        Trim(data).endsWith(QLatin1Char(',')))
      // More bytes were to follow.
      throw EConvertError(QStringLiteral("the value %1 in [%2] ends after a comma: the file is "
                                         "cut off")
                              .arg(Shown(line), FSectionName));
    if (type.compare(QStringLiteral("DWORD"), Qt::CaseInsensitive) == 0) {
      bool ok = false;
      const uint value = Trim(data).toUInt(&ok, 16);
      if (!ok)
        throw EConvertError(QStringLiteral("'%1' is not a valid integer value").arg(data));
      if (!FCheckOnly)
        FReg.WriteInteger(name, static_cast<int>(value));
    } else if (type.compare(QStringLiteral("HEX(2)"), Qt::CaseInsensitive) == 0) {
      const QString value = DecodeHex2(data, FUtf16);
      if (!FCheckOnly)
        FReg.WriteString(name, value);
    } else if (type.compare(QStringLiteral("HEX(1)"), Qt::CaseInsensitive) == 0) {
      const QString value = DecodeHex2(data, true);
      if (!FCheckOnly)
        FReg.WriteString(name, value);
    } else if (type.compare(QStringLiteral("HEX"), Qt::CaseInsensitive) == 0) {
      const QByteArray bytes = HexBytes(data);
      if (!FCheckOnly)
        FReg.WriteBinaryData(name, bytes);
    } else if (type.compare(QStringLiteral("HEX(7)"), Qt::CaseInsensitive) == 0) {
      // UTF-16 strings, each ended by a zero character, and one more zero.
      const QByteArray bytes = HexBytes(data);
      QString text;
      for (qsizetype i = 0; i + 1 < bytes.size(); i += 2)
        text += QChar(static_cast<char16_t>(static_cast<quint8>(bytes.at(i)) |
                                            (static_cast<quint8>(bytes.at(i + 1)) << 8)));
      QStringList lines = text.split(QChar(0));
      for (int end = 0; end < 2 && !lines.isEmpty() && lines.last().isEmpty(); ++end)
        lines.removeLast();
      if (!FCheckOnly)
        FReg.WriteMultiString(name, lines);
    }
  }

  // Comma-separated pairs of hexadecimal digits; anything else raises.
  static QByteArray HexBytes(QString data) {
    data.remove(QLatin1Char(','));
    data.remove(QLatin1Char(' '));
    QByteArray bytes;
    for (qsizetype i = 0; i < data.size(); i += 2) {
      bool ok = false;
      const uint value = QStringView(data).mid(i, 2).toUInt(&ok, 16);
      if (!ok || i + 1 >= data.size())
        throw EConvertError(QStringLiteral("'%1' is not valid hexadecimal data").arg(data));
      bytes.append(static_cast<char>(value));
    }
    return bytes;
  }

  // A line as an error message names it: its start, quoted.
  static QString Shown(const QString &line) {
    return QLatin1Char('\'') + (line.size() > 60 ? line.left(57) + QStringLiteral("...") : line) +
           QLatin1Char('\'');
  }

  TRegistry &FReg;
  bool FUtf16;
  bool FKeyOpen = false;
  TRegistryKeyFilter FAccept;
  QStringList *FSkipped = nullptr;
  bool FCheckOnly = false;
  QString FSectionName;
};
} // namespace

namespace {
// With checkOnly nothing is written: the text is read as the import reads it,
// and what the import would take silently or in part (a key line without its
// bracket, a value without its closing quote, a UTF-16 text cut inside a
// character) raises besides the import's own errors.
void ReadRegistryText(TStream &stream, TRegistry *registry, const TRegistryKeyFilter &accept,
                      QStringList *skipped, bool checkOnly) {
  stream.Seek(0, soBeginning);
  QByteArray bytes;
  char buffer[16384];
  for (;;) {
    const qint64 n = stream.Read(buffer, sizeof buffer);
    if (n <= 0)
      break;
    bytes.append(buffer, n);
  }
  const bool utf16 = bytes.startsWith("\xFF\xFE");
  if (checkOnly && utf16 && bytes.size() % 2 != 0)
    throw EConvertError(QStringLiteral("the text ends inside a character: the file is cut off"));
  QString text;
  if (utf16) {
    for (qsizetype i = 2; i + 1 < bytes.size(); i += 2)
      text += QChar(static_cast<char16_t>(static_cast<quint8>(bytes.at(i)) |
                                          (static_cast<quint8>(bytes.at(i + 1)) << 8)));
  } else {
    text = AnsiToUnicode(bytes);
  }

  std::unique_ptr<TRegistry> own;
  if (!registry) {
    own = std::make_unique<TRegistry>();
    registry = own.get();
  }
  registry->SetRootKey(HKEY_CURRENT_USER);
  registry->CloseKey();
  TRegistryTextImporter importer(*registry, utf16, accept, skipped, checkOnly);

  QString collected;
  bool continued = false; // the last line read asked for one more
  qsizetype start = 0;
  auto takeLine = [&](QString line) {
    while (!line.isEmpty() && line.back().unicode() < 32)
      line.chop(1);
    continued = line.endsWith(QLatin1Char('\\'));
    if (continued) {
      line.chop(1);
      collected += line;
      return;
    }
    collected += line;
    importer.ProcessLine(collected);
    collected.clear();
  };
  for (;;) {
    const qsizetype lf = text.indexOf(QLatin1Char('\n'), start);
    if (lf < 0)
      break;
    takeLine(text.mid(start, lf - start));
    start = lf + 1;
  }
  if (start < text.size() || !collected.isEmpty())
    takeLine(text.mid(start));
  if (checkOnly && continued)
    throw EConvertError(QStringLiteral("the text ends where a value goes on: the file is cut off"));
  registry->CloseKey();
}
} // namespace

void ImportRegistryText(TStream &stream, TRegistry *registry, const TRegistryKeyFilter &accept,
                        QStringList *skipped) {
  ReadRegistryText(stream, registry, accept, skipped, false);
}

QStringList ImportKeysToRegistry(const QString &fileName, const QString &programKey,
                                 TRegistry *registry) {
  TFileStream stream(fileName, fmOpenRead);
  QString own = programKey;
  while (own.startsWith(QLatin1Char('\\')))
    own.remove(0, 1);
  while (own.endsWith(QLatin1Char('\\')))
    own.chop(1);
  const TRegistryKeyFilter accept = [&own](HKEY root, const QString &path) {
    if (root != HKEY_CURRENT_USER || own.isEmpty())
      return false;
    // Empty parts ("a\\b") name no key of the tree.
    if (path.contains(QStringLiteral("\\\\")))
      return false;
    return path.compare(own, Qt::CaseInsensitive) == 0 ||
           path.startsWith(own + QLatin1Char('\\'), Qt::CaseInsensitive);
  };
  // The whole file is read once without writing, so that a damaged one
  // changes none of the settings in force.
  std::unique_ptr<TRegistry> ownRegistry;
  if (!registry) {
    ownRegistry = std::make_unique<TRegistry>();
    registry = ownRegistry.get();
  }
  ReadRegistryText(stream, registry, accept, nullptr, true);
  QStringList skipped;
  ReadRegistryText(stream, registry, accept, &skipped, false);
  return skipped;
}
