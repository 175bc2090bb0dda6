#include "admin/DumpWizardRules.h"

#include "admin/services/DBAMySQLServices.h"
#include "foundation/localization/VantixCommonFunx.h"
#include "platform/rtl/SysUtils.h"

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

QStringList TemplateDatabaseSections(const QStringList &databases) {
  QStringList sections;
  for (const QString &db : databases) {
    QString section = db;
    while (Trim(section) != section || sections.contains(section, Qt::CaseInsensitive))
      section = QLatin1Char('"') + section + QLatin1Char('"');
    sections << section;
  }
  return sections;
}

TDumpFolderGroups ScanDumpFolder(const QString &folder) {
  TDumpFolderGroups groups;
  const QDir dir(folder);
  const auto add = [&groups](const QString &database, const QString &table) {
    if (database.compare(QLatin1String("information_schema"), Qt::CaseInsensitive) == 0)
      return;
    // One group a database: the files of another database whose name
    // begins with this one's and "_" sort between this one's files.
    auto group = std::find_if(groups.begin(), groups.end(),
                              [&database](const auto &g) { return g.first == database; });
    if (group == groups.end())
      group = groups.insert(groups.end(), {database, {}});
    group->second << table;
  };
  // A file whose start cannot be read stays in the list, so that its
  // restore fails with its name instead of leaving it out unseen; its
  // database is the longest one the other files name that its name begins
  // with (and "_"), else the name up to the first "_".
  QStringList unread;
  for (const QString &file : dir.entryList({QStringLiteral("*.sql")}, QDir::Files, QDir::Name)) {
    QFile f(dir.filePath(file));
    const QString name = QFileInfo(file).completeBaseName();
    if (!f.open(QIODevice::ReadOnly)) {
      unread << name;
      continue;
    }
    const QByteArray start = f.read(512);
    QString database, table;
    if (SplitDumpFileName(name, start, database, table))
      add(database, table);
  }
  for (const QString &name : unread) {
    QString database, table;
    if (!SplitDumpFileName(name, QByteArray(), database, table))
      continue;
    for (const auto &group : std::as_const(groups))
      if (group.first.size() > database.size() && name.size() > group.first.size() + 1 &&
          name.startsWith(group.first) && name.at(group.first.size()) == QLatin1Char('_')) {
        database = group.first;
        table = name.mid(database.size() + 1);
      }
    add(database, table);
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
