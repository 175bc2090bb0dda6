#include "foundation/storage/VersionRegUtils.h"

#include "foundation/storage/Charsets.h"
#include "platform/registry/Registry.h"
#include "platform/rtl/Classes.h"
#include "platform/rtl/SysUtils.h"

#include <QHash>
#include <QStringList>

#include <algorithm>

#ifndef TESSALY_VERSION
#define TESSALY_VERSION "0.0.0"
#endif
#ifndef TESSALY_BUILD_NUMBER
#define TESSALY_BUILD_NUMBER 0
#endif

namespace {
// The version block of the program, built once from what the build gives.
struct TVersionBlock {
  quint16 Major = 0;
  quint16 Minor = 0;
  quint16 Release = 0;
  quint16 Build = 0;
  QString Translation;
  QHash<QString, QString> Items; // "\StringFileInfo\<translation>\<name>" -> text
};

const TVersionBlock &VersionBlock() {
  static const TVersionBlock block = [] {
    TVersionBlock b;
    const QStringList parts = QString::fromLatin1(TESSALY_VERSION).split(QLatin1Char('.'));
    quint16 *numbers[] = {&b.Major, &b.Minor, &b.Release};
    for (int i = 0; i < 3 && i < parts.size(); ++i)
      *numbers[i] = static_cast<quint16>(parts.at(i).toUInt());
    b.Build = static_cast<quint16>(TESSALY_BUILD_NUMBER);
    b.Translation = QStringLiteral("040904B0");
    const QString fileVersion =
        QStringLiteral("%1.%2.%3.%4").arg(b.Major).arg(b.Minor).arg(b.Release).arg(b.Build);
    const QString prefix = QStringLiteral("\\StringFileInfo\\") + b.Translation + QLatin1Char('\\');
    b.Items.insert(prefix + QStringLiteral("CompanyName"), QStringLiteral("Vantix"));
    b.Items.insert(prefix + QStringLiteral("FileDescription"),
                   QStringLiteral("Tessaly, administration and development tool for MySQL and "
                                  "MariaDB servers"));
    b.Items.insert(prefix + QStringLiteral("FileVersion"), fileVersion);
    b.Items.insert(prefix + QStringLiteral("InternalName"), QStringLiteral("tessaly"));
    b.Items.insert(prefix + QStringLiteral("LegalCopyright"),
                   QStringLiteral("Copyright (c) 2026 Vantix. All rights reserved."));
    b.Items.insert(prefix + QStringLiteral("OriginalFilename"), QStringLiteral("tessaly"));
    b.Items.insert(prefix + QStringLiteral("ProductName"), QStringLiteral("Tessaly"));
    b.Items.insert(prefix + QStringLiteral("ProductVersion"), fileVersion);
    return b;
  }();
  return block;
}
} // namespace

QString GetVersionInfoValue(const QString &name) {
  const TVersionBlock &block = VersionBlock();
  if (block.Translation.isEmpty())
    return QString();
  const QString path =
      QStringLiteral("\\StringFileInfo\\") + block.Translation + QLatin1Char('\\') + name;
  if (path.size() > 255)
    return QString();
  return block.Items.value(path);
}

QString GetAppFileVersion() {
  return GetVersionInfoValue(QStringLiteral("FileVersion"));
}

QString GetAppCopyright() {
  return GetVersionInfoValue(QStringLiteral("LegalCopyright"));
}

void GetAppVersionNumbers(quint16 &major, quint16 &minor, quint16 &release, quint16 &build) {
  const TVersionBlock &block = VersionBlock();
  major = block.Major;
  minor = block.Minor;
  release = block.Release;
  build = block.Build;
}

int GetAppBuildNumber() {
  return VersionBlock().Build;
}

QString GetAppVersionStr() {
  const TVersionBlock &block = VersionBlock();
  return Format(QStringLiteral("%u.%u.%u"),
                {static_cast<unsigned>(block.Major), static_cast<unsigned>(block.Minor),
                 static_cast<unsigned>(block.Release)});
}

QString GetVersionTranslationKey() {
  return VersionBlock().Translation;
}

// --- Registry values -------------------------------------------------------

bool IsRegMultiSzValue(TRegistry &registry, const QString &name) {
  quint32 type = 0;
  QByteArray data;
  return registry.ReadRaw(name, type, data) && type == REG_MULTI_SZ;
}

void ReadRegMultiSzList(TRegistry &registry, const QString &name, TStrings *list) {
  if (!list)
    return;
  list->Clear();
  if (registry.GetDataSize(name) <= 0)
    return;
  quint32 type = 0;
  QByteArray data;
  registry.ReadRaw(name, type, data);
  if (type != REG_MULTI_SZ)
    throw ERegistryException(Format(QStringLiteral("Invalid data type for '%s'"), {name}));
  // The stored text lacks only the list's final zero.
  const QString text = RegistryTextOfStore(data) + QChar(u'\0');
  const qsizetype last = text.size() - 1;
  qsizetype pos = 0;
  while (pos < last) {
    qsizetype end = text.indexOf(QChar(u'\0'), pos);
    if (end < 0)
      end = text.size();
    list->Add(text.mid(pos, end - pos));
    pos = end + 1;
  }
}

QString ReadRegMultiSz(TRegistry &registry, const QString &name) {
  TStringList list;
  ReadRegMultiSzList(registry, name, &list);
  QString text;
  for (int i = 0; i < list.Count(); ++i)
    text += list.Get(i) + QStringLiteral("\r\n");
  return text;
}

void WriteRegMultiSzList(TRegistry &registry, const QString &name, TStrings *list) {
  QString text;
  if (list)
    for (int i = 0; i < list->Count(); ++i)
      text += list->Get(i) + QChar(u'\0');
  const int size = static_cast<int>((text.size() + 1) * 2);
  text += QChar(u'\0');
  WriteRegValue(registry, name, text.utf16(), REG_MULTI_SZ, size);
}

void WriteRegMultiSz(TRegistry &registry, const QString &name, const QString &text) {
  TStringList list;
  list.SetText(text);
  WriteRegMultiSzList(registry, name, &list);
}

QString ReadRegStringUTF8(TRegistry &registry, const QString &name) {
  return RegistryTextOfStore(UnicodeToAnsi(registry.ReadString(name)));
}

void WriteRegStringUTF8(TRegistry &registry, const QString &name, const QString &text) {
  registry.WriteString(name, AnsiToUnicode(RegistryStoreText(text)));
}

bool WriteRegValue(TRegistry &registry, const QString &name, const void *data, quint32 type,
                   int size) {
  const QByteArray bytes(static_cast<const char *>(data), std::max(size, 0));
  QByteArray raw = bytes;
  if (type == REG_SZ || type == REG_EXPAND_SZ || type == REG_MULTI_SZ) {
    // The store keeps texts as UTF-8 without the final zero.
    QString text(reinterpret_cast<const QChar *>(bytes.constData()), bytes.size() / 2);
    if (text.endsWith(QChar(u'\0')))
      text.chop(1);
    raw = RegistryStoreText(text);
  }
  try {
    registry.WriteRaw(name, type, raw);
  } catch (const ERegistryException &) {
    throw ERegistryException(Format(QStringLiteral("Failed to set data for '%s'"), {name}));
  }
  return true;
}
