/*
 * Lets the tests read an office file back through LibreOffice: soffice converts it into a
 * temporary folder, and the resulting csv text is split into a grid of strings.
 * ReadWithLibreOffice chains the two other functions; a failed conversion comes back as a null
 * byte array with the reason in error.
 */
#include "LibreOfficeReader.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <QUrl>

// Walks the text once; while quoted is set, separators and line ends are data. For example
// a;"x""y" gives the cells a and x"y.
std::vector<QStringList> ParseCsv(const QString &text, QChar separator) {
  std::vector<QStringList> rows;
  QStringList row;
  QString cell;
  bool quoted = false;
  // Tells a blank line, which is dropped, from a line holding just "", which gives one empty cell.
  bool any = false;
  for (qsizetype i = 0; i < text.size(); ++i) {
    const QChar c = text[i];
    if (quoted) {
      if (c == u'"') {
        if (i + 1 < text.size() && text[i + 1] == u'"') {
          cell += u'"';
          ++i;
        } else {
          quoted = false;
        }
      } else {
        cell += c;
      }
      continue;
    }
    if (c == u'"') {
      quoted = true;
      any = true;
    } else if (c == separator) {
      row << cell;
      cell.clear();
      any = true;
    } else if (c == u'\r' || c == u'\n') {
      if (c == u'\r' && i + 1 < text.size() && text[i + 1] == u'\n')
        ++i;
      if (any || !cell.isEmpty()) {
        row << cell;
        rows.push_back(row);
      }
      row.clear();
      cell.clear();
      any = false;
    } else {
      cell += c;
      any = true;
    }
  }
  // The last line may lack a line end; a; at the end still gives two cells, the second empty.
  if (any || !cell.isEmpty()) {
    row << cell;
    rows.push_back(row);
  }
  return rows;
}

QByteArray ConvertWithLibreOffice(const QString &file, const QString &filter,
                                  const QString &extension, QString &error,
                                  const QString &inFilter) {
  // A profile of its own keeps the conversion apart from the user's office settings.
  static QTemporaryDir profile; // one profile per test process
  QTemporaryDir out;
  QStringList args{QStringLiteral("-env:UserInstallation=") +
                       QUrl::fromLocalFile(profile.path()).toString(),
                   QStringLiteral("--headless"),
                   QStringLiteral("--convert-to"),
                   filter,
                   QStringLiteral("--outdir"),
                   out.path()};
  if (!inFilter.isEmpty())
    args << QStringLiteral("--infilter=") + inFilter;
  args << file;
  QProcess soffice;
  soffice.start(QStringLiteral("soffice"), args);
  // waitForFinished is also false when soffice cannot be started, so a missing program ends here
  // as well as a hang of two minutes.
  if (!soffice.waitForFinished(120000) || soffice.exitCode() != 0) {
    error =
        QStringLiteral("soffice failed: ") + QString::fromLocal8Bit(soffice.readAllStandardError());
    return QByteArray();
  }
  // soffice names its output after the input, a.b.xlsx becoming a.b.csv, so extension has to match
  // what the filter writes.
  QFile result(out.filePath(QFileInfo(file).completeBaseName() + u'.' + extension));
  if (!result.open(QIODevice::ReadOnly)) {
    error =
        QStringLiteral("no converted file: ") +
        QString::fromLocal8Bit(soffice.readAllStandardOutput() + soffice.readAllStandardError());
    return QByteArray();
  }
  return result.readAll();
}

bool ReadWithLibreOffice(const QString &file, const QString &inFilter,
                         std::vector<QStringList> &grid, QString &error, bool rawValues) {
  // The 59 in the filter text is the character code of the semicolon given to ParseCsv below; the
  // two have to change together.
  const QByteArray csv = ConvertWithLibreOffice(
      file,
      rawValues ? QStringLiteral("csv:Text - txt - csv (StarCalc):59,34,76,1,,0,false,true,false")
                : QStringLiteral("csv:Text - txt - csv (StarCalc):59,34,76,1"),
      QStringLiteral("csv"), error, inFilter);
  if (csv.isNull())
    return false;
  QString text = QString::fromUtf8(csv);
  if (text.startsWith(QChar(0xFEFF)))
    text.remove(0, 1);
  grid = ParseCsv(text, u';');
  return true;
}
