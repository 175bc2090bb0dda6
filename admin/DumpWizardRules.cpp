#include "admin/DumpWizardRules.h"

#include "admin/services/DBAMySQLServices.h"
#include "foundation/localization/VantixCommonFunx.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <algorithm>

QString DefaultBackupFolder(const QString &documents, const QString &application,
                            const QString &hostCaption) {
  return QDir(documents).filePath(ReplaceInvalidFileNameChars(application) +
                                  QStringLiteral("/Backups/") +
                                  ReplaceInvalidFileNameChars(hostCaption));
}

QString FreeFileName(const QString &path) {
  if (!QFileInfo::exists(path))
    return path;
  const QFileInfo info(path);
  const QString suffix = info.suffix().isEmpty() ? QString() : QLatin1Char('.') + info.suffix();
  const QString stem = path.left(path.size() - suffix.size());
  for (int n = 1;; ++n) {
    const QString candidate = stem + QStringLiteral("-%1").arg(n) + suffix;
    if (!QFileInfo::exists(candidate))
      return candidate;
  }
}

QString FreeFolderName(const QString &path) {
  QString base = path;
  while (base.endsWith(QLatin1Char('/')) && base.size() > 1)
    base.chop(1);
  if (!QFileInfo::exists(base))
    return base;
  for (int n = 1;; ++n) {
    const QString candidate = base + QStringLiteral("-%1").arg(n);
    if (!QFileInfo::exists(candidate))
      return candidate;
  }
}

TDumpFolderGroups ScanDumpFolder(const QString &folder) {
  TDumpFolderGroups groups;
  const QDir dir(folder);
  for (const QString &file : dir.entryList({QStringLiteral("*.sql")}, QDir::Files, QDir::Name)) {
    QFile f(dir.filePath(file));
    QByteArray start;
    if (f.open(QIODevice::ReadOnly))
      start = f.read(512);
    QString database, table;
    if (!SplitDumpFileName(QFileInfo(file).completeBaseName(), start, database, table))
      continue;
    if (database.compare(QLatin1String("information_schema"), Qt::CaseInsensitive) == 0)
      continue;
    // One group a database: the files of another database whose name
    // begins with this one's and "_" sort between this one's files.
    auto group = std::find_if(groups.begin(), groups.end(),
                              [&database](const auto &g) { return g.first == database; });
    if (group == groups.end())
      group = groups.insert(groups.end(), {database, {}});
    group->second << table;
  }
  for (auto &group : groups)
    group.second.sort();
  return groups;
}

QStringList RestoreFolderFiles(const QString &folder, const TDumpFolderGroups &groups,
                               const QList<QPair<QString, QStringList>> &chosen, bool allTables) {
  QStringList files;
  const QDir dir(folder);
  for (const auto &[database, tables] : chosen) {
    QStringList names;
    if (allTables) {
      for (const auto &group : groups)
        if (group.first == database)
          names = group.second;
    } else {
      names = tables;
    }
    const bool routines = names.removeAll(QStringLiteral("routines")) > 0;
    // A sequence's file comes first: a table may take its values from it,
    // and the server makes no such table before its sequence.
    const auto file = [&dir, &database](const QString &table) {
      return dir.filePath(database + QLatin1Char('_') + table + QStringLiteral(".sql"));
    };
    std::stable_partition(names.begin(), names.end(), [&file](const QString &table) {
      QFile f(file(table));
      return f.open(QIODevice::ReadOnly) && f.read(8192).contains("\n-- Sequence structure for ");
    });
    if (routines)
      names << QStringLiteral("routines");
    for (const QString &table : names)
      files << file(table);
  }
  return files;
}
