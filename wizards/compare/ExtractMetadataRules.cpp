/*
 * Pure decisions about option boxes, paths and a script header, with ClearExtractFolder the one
 * function here that deletes from disk. ExtractSeparateFolder builds the folder path that
 * ExtractObjectFile and ClearExtractFolder expect as separateDir. Both of those pass the kind
 * captions through PathPart, so clearing looks in the same subfolders that the object paths point
 * to. No list of used paths is kept here, so a caller has to collect the returned ones and pass
 * them back as taken.
 */
#include "wizards/compare/ExtractMetadataRules.h"

#include "metadata/BaseMeta.h"

#include <QDir>
#include <QDirIterator>
#include <QFileInfo>

const QStringList &OptionsOffForSeparateFiles() {
  static const QStringList names = {
      QStringLiteral("chAddCreate"),     QStringLiteral("chUseDropDB"),
      QStringLiteral("cbGenerateUse"),   QStringLiteral("chDisableForeignChecks"),
      QStringLiteral("cbSetNames"),      QStringLiteral("cbAddSqlMode"),
      QStringLiteral("chDataAfterDef"),  QStringLiteral("cbLoadToEditor"),
      QStringLiteral("chUseDropObjects")};
  return names;
}

TExtractOptionsState ExtractOptionsState(const TExtractOptionsInput &in) {
  TExtractOptionsState s;
  switch (in.Destination) {
  case sdtScriptEditor:
    s.LoadToEditorEnabled = false;
    s.LoadToEditorChecked = in.LoadToEditorChecked;
    break;
  case sdtSaveToFile:
    s.LoadToEditorEnabled = true;
    s.LoadToEditorChecked = true;
    break;
  case sdtSeparateFiles:
    s.LoadToEditorEnabled = false;
    s.LoadToEditorChecked = false;
    break;
  }
  // A count of chosen objects matters only when objects are extracted and go into one script: 3
  // chosen tables enable the box for sdtSaveToFile but not for sdtSeparateFiles, unless ExtractAll
  // or ExtractAllMetaObjects is set.
  s.UseDropObjectsEnabled =
      in.ExtractAll || in.ExtractAllMetaObjects ||
      (in.ExtractDBObjects && in.ChosenObjects > 0 && in.Destination != sdtSeparateFiles);
  s.DataOptionsVisible =
      in.ExtractAll || (in.ExtractData && (in.AllData || in.SameData || in.ChosenDataTables > 0));
  return s;
}

QString ExtractSeparateFolder(const QString &folder, const QString &alias) {
  QString base = QDir::fromNativeSeparators(folder);
  while (base.endsWith(QLatin1Char('/')) && base.size() > 1)
    base.chop(1);
  return base + QLatin1Char('/') + MakeValidFileName(alias).trimmed() + QLatin1Char('/');
}

namespace {

// A single path part from a name, or empty when nothing fit is left.
QString PathPart(const QString &name) {
  const QString raw = name.trimmed();
  if (raw.isEmpty() || raw == QLatin1String(".") || raw == QLatin1String(".."))
    return QString();
  // Cleaning can change the name, so the empty and dot checks run again on the result.
  const QString part = MakeValidFileName(raw).trimmed();
  if (part.isEmpty() || part == QLatin1String(".") || part == QLatin1String(".."))
    return QString();
  return part;
}

bool Below(const QString &folder, const QString &path) {
  // The closing slash keeps a sibling folder out: with the root "/out/shop/", the path
  // "/out/shop2/a.sql" does not match.
  const QString root = QDir::cleanPath(QFileInfo(folder).absoluteFilePath()) + QLatin1Char('/');
  const QString resolved = QDir::cleanPath(QFileInfo(path).absoluteFilePath());
  return resolved.startsWith(root) && resolved.size() > root.size();
}

} // namespace

QString ExtractObjectFile(const QString &separateDir, const QString &kindCaption,
                          const QString &objectName, const QStringList &taken) {
  const QString kind = PathPart(kindCaption);
  const QString name = PathPart(objectName);
  if (kind.isEmpty() || name.isEmpty())
    return QString();
  QString dir = QDir::fromNativeSeparators(separateDir);
  if (!dir.endsWith(QLatin1Char('/')))
    dir += QLatin1Char('/');
  const QString stem = dir + kind + QLatin1Char('/') + name;
  // Whole paths are compared, so taken must hold results of earlier calls in the same form. With
  // ".../Tables/Users.sql" listed, the object "users" gets ".../Tables/users (2).sql".
  QString path = stem + QStringLiteral(".sql");
  for (int n = 2; taken.contains(path, Qt::CaseInsensitive); ++n)
    path = stem + QStringLiteral(" (%1).sql").arg(n);
  return Below(dir, path) ? path : QString();
}

bool ClearExtractFolder(const QString &separateDir, const QStringList &kindCaptions) {
  bool ok = true;
  for (const QString &caption : kindCaptions) {
    const QString part = PathPart(caption);
    if (part.isEmpty())
      continue;
    QDir kind(QDir(separateDir).filePath(part));
    if (!kind.exists())
      continue;
    // A file that cannot be removed only turns the result to false; the remaining files and kind
    // folders are still tried.
    for (const QFileInfo &file :
         kind.entryInfoList({QStringLiteral("*.sql")}, QDir::Files | QDir::Hidden))
      if (!QFile::remove(file.absoluteFilePath()))
        ok = false;
    kind.rmdir(kind.absolutePath()); // only when nothing else is left in it
  }
  return ok;
}

QString ExtractHeaderComment(const QString &product, const QString &version, const QString &host,
                             const QString &port, const QString &database) {
  const QString first = product + QString(30, QLatin1Char(' ')) + version;
  QString lines[] = {first, QStringLiteral("Host     : ") + host,
                     QStringLiteral("Port     : ") + port,
                     QStringLiteral("Database : ") + database};
  qsizetype width = 0;
  for (QString &line : lines) {
    // a database called "db*/ ..." must not end the comment early
    line.replace(u'\r', u' ')
        .replace(u'\n', u' ')
        .replace(QStringLiteral("*/"), QStringLiteral("* /"));
    width = std::max(width, line.size());
  }
  const QString crlf = QStringLiteral("\r\n");
  auto out = [&](const QString &line) {
    return QStringLiteral("/* ") + line.leftJustified(width, QLatin1Char(' ')) +
           QStringLiteral(" */") + crlf;
  };
  QString text = out(lines[0]) + out(QString(width, QLatin1Char('-')));
  for (int i = 1; i < 4; ++i)
    text += out(lines[i]);
  return text + crlf + crlf;
}
