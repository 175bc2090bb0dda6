/*
 * Builds a package as a private temporary folder and packs it into the target file. TPackageFolder
 * creates the folder in its constructor, hands out paths inside it and deletes it with its
 * contents in Remove or the destructor. TOutfeed4ZipFile::Compress takes a folder path, so it must
 * run while that folder still exists.
 */
#include "exportlib/package/Outfeed4ZipFile.h"

#include "exportlib/core/Outfeed4.h"
#include "exportlib/core/Outfeed4Common.h"
#include "platform/office/Zip.h"
#include "platform/rtl/Streams.h"

#include <QCoreApplication>
#include <QDir>
#include <QDirIterator>
#include <QFile>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <sys/stat.h>

namespace {

bool MakePrivateDir(const QString &path) {
  return ::mkdir(QFile::encodeName(path).constData(), 0700) == 0;
}

// Reads errno, so it has to be called before another system call can change it.
QString SystemError() {
  return QString::fromLocal8Bit(strerror(errno));
}

} // namespace

TPackageFolder::TPackageFolder() {
  // A fresh GUID name never exists; mkdir refuses a name that does, so
  // nobody can hand us a folder prepared in advance.
  FPath = Outfeed4Common::GetTempPackageFolder();
  if (!MakePrivateDir(FPath))
    throw EOutfeedError(
        QStringLiteral("Cannot create the package folder \"%1\": %2").arg(FPath, SystemError()));
}

TPackageFolder::~TPackageFolder() {
  Remove();
}

void TPackageFolder::Remove() {
  // An empty path means the current directory to QDir, so without this test a second Remove, such
  // as the destructor's after an explicit one, would delete the working directory's contents.
  if (!FPath.isEmpty())
    QDir(FPath).removeRecursively();
  FPath.clear();
}

QString TPackageFolder::FilePath(const QString &relative) const {
  return FPath + u'/' + relative;
}

void TPackageFolder::ForceDirectory(const QString &relative) const {
  QString path = FPath;
  for (const QString &part : relative.split(u'/', Qt::SkipEmptyParts)) {
    // mkdir makes one level at a time, so "a/b" is built as "a", then "a/b". Levels that exist
    // already are kept.
    path += u'/' + part;
    if (QFileInfo(path).isDir())
      continue;
    if (!MakePrivateDir(path))
      throw EOutfeedError(
          QStringLiteral("Cannot create the package folder \"%1\": %2").arg(path, SystemError()));
  }
}

void TOutfeed4ZipFile::Compress(const QString &AZipFileName, const QString &APath) {
  QStringList files;
  QDirIterator it(APath, QDir::Files | QDir::Hidden | QDir::NoSymLinks,
                  QDirIterator::Subdirectories);
  while (it.hasNext())
    files << QDir(APath).relativeFilePath(it.next());
  files.sort();
  // OpenDocument wants "mimetype" as the first entry and uncompressed, so that the type can be
  // read at a fixed place in the file. Packages without it keep the plain sorted order.
  if (files.removeOne(QStringLiteral("mimetype")))
    files.prepend(QStringLiteral("mimetype"));

  // The temporary file lies beside the target, so the rename stays on one file system and replaces
  // the target in one step. The process id keeps two programs writing the same target apart.
  const QString temporary =
      AZipFileName + QStringLiteral(".%1.tmp").arg(QCoreApplication::applicationPid());
  try {
    {
      // This inner block ends before the rename, so the stream is closed by then.
      TFileStream out(temporary, fmCreate, 0644);
      TZipWriter zip(&out);
      // Markup packs well at a low level; the default one took a third of
      // an export's time for an eighth less.
      zip.SetLevel(3);
      for (const QString &name : files)
        zip.AddFile(name, APath + u'/' + name,
                    name == QLatin1String("mimetype") ? zmStored : zmDeflate);
      zip.Finish();
    }
    if (std::rename(QFile::encodeName(temporary).constData(),
                    QFile::encodeName(AZipFileName).constData()) != 0)
      throw EFCreateError(
          QStringLiteral("Cannot create file \"%1\". %2").arg(AZipFileName, SystemError()));
  } catch (...) {
    // Until the rename succeeds the target is untouched, so a failure drops only the temporary
    // file and an earlier export stays as it was.
    QFile::remove(temporary);
    throw;
  }
}
