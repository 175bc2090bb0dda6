#pragma once

#include <QString>

#include <memory>

class QPrinter;

// Printing into a PDF file: the pages go to a printer of its own, which
// writes them under a name of its own beside the file, and Commit() puts
// that in the file's place only when it was written whole. A printer's own
// writing says nothing of a write that failed (a full disk): the file was
// cut to what fitted, in place of the old one, and the print ended as if it
// were done; and once a write had failed, that printer wrote every later
// file empty. A printer that prints on paper is used as it is.
class TPrintFile {
public:
  explicit TPrintFile(QPrinter &printer);
  // A part not put in place is removed: a failed or stopped print keeps
  // the old file.
  ~TPrintFile();
  TPrintFile(const TPrintFile &) = delete;
  TPrintFile &operator=(const TPrintFile &) = delete;

  // The printer to paint on: for a file one with the given printer's
  // settings, else the given printer.
  QPrinter &Printer() { return FOwn ? *FOwn : FPrinter; }
  // The file printed into, empty for paper.
  const QString &FileName() const { return FTarget; }
  // After the painter has ended; true for paper. False when the file was
  // not written whole or cannot take the file's place, with the reason in
  // ErrorString(); the old file then stays as it was.
  bool Commit();
  const QString &ErrorString() const { return FError; }
  // What the user is told when Commit() failed: the file and the reason.
  QString NotWrittenMessage() const;

private:
  QPrinter &FPrinter;
  std::unique_ptr<QPrinter> FOwn;
  QString FTarget;  // the printer's file name
  QString FWritten; // the file it stands for (a link's target)
  QString FPart;
  QString FError;
};

// Whether the file is a whole PDF as the printer writes it: it ends with
// its cross-reference table's position, and the table stands there.
bool PdfWrittenWhole(const QString &fileName);
