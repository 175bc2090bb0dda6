#include "importlib/files/Infeed3FileLookup.h"

#include <QDir>
#include <QFileInfo>

QString FindFileAnyCase(const QString &Path) {
  const QFileInfo info(Path);
  if (info.isFile())
    return Path;
  const QDir dir = info.dir();
  const QString name = info.fileName();
  if (name.isEmpty() || !dir.exists())
    return QString();
  // Sorted, so that two names differing only in case resolve the same way
  // every time.
  for (const QString &entry : dir.entryList(QDir::Files | QDir::Hidden, QDir::Name))
    if (entry.compare(name, Qt::CaseInsensitive) == 0)
      return dir.filePath(entry);
  return QString();
}
