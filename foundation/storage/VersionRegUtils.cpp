#include "foundation/storage/VersionRegUtils.h"

#include "platform/rtl/SysUtils.h"

#include <QHash>
#include <QStringList>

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
