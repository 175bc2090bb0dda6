/*
 * Sends a PDF print to a temporary file beside the destination and renames it into place once its
 * ending checks out. With a PDF printer that has a file name, the constructor copies its settings
 * to a private QPrinter; otherwise FOwn stays null and Commit() has nothing to do. Painting must
 * have ended before Commit(), which reads the file's last bytes. FPart is the state: while it
 * holds a name, the destructor removes that file.
 */
#include "platform/report/PrintFiles.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QPrinter>

#include <cerrno>
#include <cstdio>
#include <cstring>

#include <fcntl.h>
#include <unistd.h>

TPrintFile::TPrintFile(QPrinter &printer) : FPrinter(printer) {
  if (printer.outputFormat() != QPrinter::PdfFormat || printer.outputFileName().isEmpty())
    return;
  FTarget = printer.outputFileName();
  // A link stays a link: its file is the one written.
  const QFileInfo info(FTarget);
  FWritten = info.isSymLink() ? info.symLinkTarget() : FTarget;
  // Same directory as the destination, so that rename() stays within one file system; the process
  // id keeps two processes printing to one file apart.
  FPart = FWritten + QStringLiteral(".%1.tmp").arg(QCoreApplication::applicationPid());
  FOwn = std::make_unique<QPrinter>(QPrinter::HighResolution);
  FOwn->setOutputFormat(QPrinter::PdfFormat);
  FOwn->setOutputFileName(FPart);
  FOwn->setResolution(printer.resolution());
  FOwn->setPdfVersion(printer.pdfVersion());
  FOwn->setColorMode(printer.colorMode());
  FOwn->setDocName(printer.docName());
  FOwn->setCreator(printer.creator());
  FOwn->setFullPage(printer.fullPage());
  FOwn->setPageLayout(printer.pageLayout());
  FOwn->setPrintRange(printer.printRange());
  FOwn->setFromTo(printer.fromPage(), printer.toPage());
}

TPrintFile::~TPrintFile() {
  // The printer is done with the part before it goes.
  FOwn.reset();
  if (!FPart.isEmpty())
    QFile::remove(FPart);
}

bool TPrintFile::Commit() {
  if (!FOwn)
    return true;
  if (FPart.isEmpty())
    return false;
  if (!PdfWrittenWhole(FPart)) {
    FError = QStringLiteral("the disk did not take all of it");
    return false;
  }
  // A file the user may not write stays as it is, as it would for the
  // printer's own writing; else it keeps the rights it had.
  if (QFileInfo::exists(FWritten)) {
    // rename() needs write access to the directory only, so without this test a read-only file
    // would be replaced.
    if (::faccessat(AT_FDCWD, QFile::encodeName(FWritten).constData(), W_OK, AT_EACCESS) != 0) {
      FError = QString::fromLocal8Bit(std::strerror(errno));
      return false;
    }
    QFile::setPermissions(FPart, QFile::permissions(FWritten));
  }
  if (std::rename(QFile::encodeName(FPart).constData(), QFile::encodeName(FWritten).constData()) !=
      0) {
    FError = QString::fromLocal8Bit(std::strerror(errno));
    return false;
  }
  // The destructor now has nothing to remove, and a second Commit() returns false.
  FPart.clear();
  return true;
}

QString TPrintFile::NotWrittenMessage() const {
  return QStringLiteral("Cannot write the file %1: %2")
      .arg(FTarget,
           FError.isEmpty() ? QStringLiteral("the printing did not end properly") : FError);
}

bool PdfWrittenWhole(const QString &fileName) {
  QFile file(fileName);
  if (!file.open(QIODevice::ReadOnly))
    return false;
  const qint64 size = file.size();
  constexpr qint64 TailSize = 64;
  if (size < TailSize || !file.seek(size - TailSize))
    return false;
  QByteArray tail = file.read(TailSize).trimmed();
  if (!tail.endsWith("%%EOF"))
    return false;
  tail.chop(5);
  const qsizetype at = tail.lastIndexOf("startxref");
  if (at < 0)
    return false;
  bool ok = false;
  // In a tail "startxref 12345 %%EOF" the marker is already cut off; 12345 must parse, lie inside
  // the file and lead to the bytes "xref".
  const qint64 table = tail.mid(at + 9).trimmed().toLongLong(&ok);
  return ok && table > 0 && table < size && file.seek(table) && file.read(4) == "xref";
}
