/*
 * Turns the prepared pages of a report into files on disk. ExportReport picks the route by kind:
 * PDF is left to the report itself, HTML places each object at its pixel position, the image kinds
 * draw one file per page, and CSV, text and ODT are built from the rows that PreparedPageRows puts
 * together. Apart from PDF, output is completed in memory and then passes through WriteFile, which
 * throws EReportError on failure. The report must have been prepared beforehand, and the caller
 * gets back the names of the files written.
 */
#include "platform/report/ReportExport.h"

#include "platform/report/Report.h"
#include "platform/rtl/SaveFiles.h"

#include <QAbstractTextDocumentLayout>
#include <QDir>
#include <QFileInfo>
#include <QImage>
#include <QImageWriter>
#include <QPainter>
#include <QSaveFile>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QBuffer>
#include <QTextDocumentWriter>

#include <algorithm>

namespace {

// Gives the plain text that stands for an object in the text-like outputs. A rich object without a
// document falls back to its Text field, as the remaining kinds do.
QString ObjectText(const TPreparedObject &o) {
  // a text has no room for a picture: it says what stands there
  if (o.Kind == TPreparedObject::pkPicture)
    return QStringLiteral("(BLOB)");
  if (o.Kind != TPreparedObject::pkRich || !o.Document)
    return o.Text;
  // The part of a rich view printed on this page: its lines within the
  // piece.
  const QString all = o.Document->toPlainText();
  // The piece starts at the top and is at least as tall as the document, so it holds everything
  // and no block has to be measured.
  if (o.DocumentOffset <= 0 && o.Rect.height() >= o.Document->size().height())
    return all;
  QStringList lines;
  QAbstractTextDocumentLayout *layout = o.Document->documentLayout();
  for (QTextBlock b = o.Document->begin(); b.isValid(); b = b.next()) {
    const QRectF r = layout->blockBoundingRect(b);
    const double mid = r.center().y();
    // A block belongs to the piece that contains its vertical middle, and it is taken whole. With
    // offset 100 and height 50, a block from 90 to 104 (middle 97) is left out and one from 140 to
    // 156 (middle 148) is taken. The range is half-open, so a middle at exactly 150 falls to a
    // piece starting there and is not printed twice.
    if (mid >= o.DocumentOffset && mid < o.DocumentOffset + o.Rect.height())
      lines << b.text();
  }
  return lines.join(QLatin1Char('\n'));
}

// QSaveFile collects the data in a temporary file and replaces the target only on commit, so a
// failed export leaves an existing file as it was. The first step that fails skips the others.
void WriteFile(const QString &fileName, const QByteArray &data) {
  QSaveFile file(fileName);
  if (!file.open(QIODevice::WriteOnly) || !WriteWholeBytes(file, data) || !CommitSaveFile(file))
    throw EReportError(
        QStringLiteral("Cannot write the file %1: %2").arg(fileName, file.errorString()));
}

// The separator is a semicolon, so a comma alone needs no quoting. Example: a;"b" becomes
// "a;""b""".
QString CsvCell(const QString &text) {
  if (!text.contains(QLatin1Char(';')) && !text.contains(QLatin1Char('"')) &&
      !text.contains(QLatin1Char('\n')))
    return text;
  QString quoted = text;
  // Inner quotes are doubled before the outer pair is added; the other way round the outer pair
  // would be doubled too.
  quoted.replace(QLatin1Char('"'), QStringLiteral("\"\""));
  return QLatin1Char('"') + quoted + QLatin1Char('"');
}

// Each page is a relatively positioned box and its objects are absolute boxes inside it, so an
// object's coordinates count from the corner of its own page. With border-box sizing a frame stays
// within the object's width and height.
QByteArray Html(const TReport &report, const QString &title) {
  QString out =
      QStringLiteral(
          "<!DOCTYPE html>\n<html><head><meta charset=\"utf-8\"><title>%1</title>\n<style>\n"
          ".page{position:relative;background:#fff;margin:8px auto;border:1px solid #999}\n"
          ".page div{position:absolute;overflow:hidden;box-sizing:border-box}\n"
          "</style></head><body>\n")
          .arg((title.isEmpty() ? report.ReportName() : title).toHtmlEscaped());
  for (const TPreparedPage &page : report.PreparedPages()) {
    const QSizeF size = page.SizePixels();
    out += QStringLiteral("<div class=\"page\" style=\"width:%1px;height:%2px\">\n")
               .arg(qRound(size.width()))
               .arg(qRound(size.height()));
    for (const TPreparedObject &o : page.Objects) {
      QString style = QStringLiteral("left:%1px;top:%2px;width:%3px;height:%4px;")
                          .arg(qRound(o.Rect.left()))
                          .arg(qRound(o.Rect.top()))
                          .arg(qRound(o.Rect.width()))
                          .arg(qRound(o.Rect.height()));
      // An invalid colour means no fill, and whatever lies beneath shows through.
      if (o.Fill.isValid())
        style += QStringLiteral("background:%1;").arg(o.Fill.name());
      // The order of the names must match the bits of FrameTyp: 1 left, 2 right, 4 top, 8 bottom.
      // A value of 5 draws the left and top borders.
      const char *sides[] = {"left", "right", "top", "bottom"};
      for (int i = 0; i < 4; ++i)
        if (o.FrameTyp & (1 << i))
          style += QStringLiteral("border-%1:%2px solid %3;")
                       .arg(QLatin1String(sides[i]))
                       .arg(o.FrameWidth)
                       .arg(o.FrameColor.name());
      QString content;
      if (o.Kind == TPreparedObject::pkRich) {
        // Escaping comes first, or the inserted break tags would be escaped and shown as text.
        content = ObjectText(o).toHtmlEscaped().replace(QLatin1Char('\n'), QStringLiteral("<br>"));
      } else if (o.Kind == TPreparedObject::pkPicture) {
        // The picture is embedded as base64 PNG, so the page needs no files beside it.
        QByteArray png;
        QBuffer buffer(&png);
        buffer.open(QIODevice::WriteOnly);
        o.Picture.save(&buffer, "PNG");
        content = QStringLiteral("<img alt=\"(BLOB)\" style=\"max-width:100%;max-height:100%\" "
                                 "src=\"data:image/png;base64,%1\">")
                      .arg(QString::fromLatin1(png.toBase64()));
      } else {
        style += QStringLiteral("font-family:'%1';font-size:%2px;color:%3;padding:1px 2px;")
                     .arg(o.Font.family().toHtmlEscaped())
                     .arg(o.Font.pixelSize())
                     .arg(o.FontColor.name());
        if (o.Font.bold())
          style += QStringLiteral("font-weight:bold;");
        if (o.Font.italic())
          style += QStringLiteral("font-style:italic;");
        if (o.Align & Qt::AlignHCenter)
          style += QStringLiteral("text-align:center;");
        else if (o.Align & Qt::AlignRight)
          style += QStringLiteral("text-align:right;");
        // Both values keep line breaks and runs of spaces from the text; only pre-wrap also breaks
        // lines at the box edge.
        style += o.WordWrap ? QStringLiteral("white-space:pre-wrap;")
                            : QStringLiteral("white-space:pre;");
        if (o.WrapAnywhere)
          style += QStringLiteral("overflow-wrap:anywhere;");
        content = o.Text.toHtmlEscaped();
      }
      // Both values go in with a single arg call, so a "%1" or "%2" inside the report's text is
      // not taken for a placeholder.
      out += QStringLiteral("<div style=\"%1\">%2</div>\n").arg(style, content);
    }
    out += QStringLiteral("</div>\n");
  }
  out += QStringLiteral("</body></html>\n");
  return out.toUtf8();
}

// Writes one file per page and returns the names in page order. If a later page throws, the files
// of the earlier pages remain on disk.
QStringList Images(const TReport &report, const QString &fileName, const char *format) {
  QStringList files;
  const QFileInfo info(fileName);
  for (int i = 0; i < report.PreparedPageCount(); ++i) {
    // The first page keeps the given name and later ones get their number: for out.png the second
    // page is out_2.png. The suffix comes from the given name, while the encoding follows the
    // format argument.
    const QString name = i == 0 ? fileName
                                : info.dir().filePath(QStringLiteral("%1_%2.%3")
                                                          .arg(info.completeBaseName())
                                                          .arg(i + 1)
                                                          .arg(info.suffix()));
    const QSize size = report.PreparedPages()[i].SizePixels().toSize();
    QImage image(size, QImage::Format_RGB32);
    // There are 0.0254 metres to an inch, so 96 dots per inch comes to 3780 dots per metre after
    // rounding. It is set before painting because the painter takes its resolution from the image.
    image.setDotsPerMeterX(qRound(96 / 0.0254));
    image.setDotsPerMeterY(qRound(96 / 0.0254));
    // A new QImage has uninitialised pixels, so areas the page does not draw on would otherwise
    // hold garbage.
    image.fill(Qt::white);
    {
      // The inner scope ends the painter before the image is encoded.
      QPainter painter(&image);
      report.DrawPage(painter, i, 1.0);
    }
    // Made in memory and written in one piece: the writer's own file ended
    // unchecked, and a writer that seeks (TIFF) loses a failed write in
    // the seek, so that a full disk went unseen.
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    // A buffer has no file name to derive a format from, so it is named explicitly.
    QImageWriter writer(&buffer, format);
    if (!writer.write(image))
      throw EReportError(
          QStringLiteral("Cannot write the file %1: %2").arg(name, writer.errorString()));
    WriteFile(name, bytes);
    files << name;
  }
  return files;
}

} // namespace

// Lists the kinds with a description and a suffix without a dot. The list is built once and lives
// until the program ends, so the reference stays valid. A new kind also needs a case in
// ExportReport, which would otherwise return the file name without writing anything.
const QList<TReportExportFilter> &ReportExportFilters() {
  static const QList<TReportExportFilter> filters = {
      {rePdf, QStringLiteral("PDF file"), QStringLiteral("pdf")},
      {reHtml, QStringLiteral("HTML file"), QStringLiteral("html")},
      {reCsv, QStringLiteral("CSV file"), QStringLiteral("csv")},
      {reText, QStringLiteral("Text file"), QStringLiteral("txt")},
      {rePng, QStringLiteral("PNG image"), QStringLiteral("png")},
      {reJpeg, QStringLiteral("JPEG image"), QStringLiteral("jpg")},
      {reBmp, QStringLiteral("BMP image"), QStringLiteral("bmp")},
      {reTiff, QStringLiteral("TIFF image"), QStringLiteral("tif")},
      {reOdt, QStringLiteral("OpenDocument text"), QStringLiteral("odt")}};
  return filters;
}

// The result is nested as pages, rows and cells, with rows from top to bottom and cells from left
// to right. A page without objects still contributes an empty list, so indexes match the prepared
// pages.
QList<QList<QStringList>> PreparedPageRows(const TReport &Report) {
  QList<QList<QStringList>> pages;
  for (const TPreparedPage &page : Report.PreparedPages()) {
    QList<const TPreparedObject *> objects;
    for (const TPreparedObject &o : page.Objects)
      objects << &o;
    // Objects whose tops are within a pixel share a row.
    std::stable_sort(objects.begin(), objects.end(),
                     [](const TPreparedObject *a, const TPreparedObject *b) {
                       if (std::abs(a->Rect.top() - b->Rect.top()) > 1)
                         return a->Rect.top() < b->Rect.top();
                       return a->Rect.left() < b->Rect.left();
                     });
    QList<QStringList> rows;
    double rowTop = -1e9;
    for (const TPreparedObject *o : objects) {
      // The distance is measured from the first object of the row, since rowTop moves only when a
      // row starts. Tops of 10 and 10.8 share a row, while 12 opens a new one. Only the latest row
      // is considered, which is why the objects are sorted first.
      if (rows.isEmpty() || std::abs(o->Rect.top() - rowTop) > 1) {
        rows.append(QStringList());
        rowTop = o->Rect.top();
      }
      rows.last() << ObjectText(*o);
    }
    pages << rows;
  }
  return pages;
}

// Title is used by the HTML kind only, where an empty one gives way to the report's name. The
// image kinds return one name per page, the others just FileName.
QStringList ExportReport(const TReport &Report, TReportExportKind Kind, const QString &FileName,
                         const QString &Title) {
  if (Report.PreparedPageCount() == 0)
    throw EReportError(QStringLiteral("The report has no prepared pages"));
  switch (Kind) {
  case rePdf:
    Report.ExportToPdf(FileName);
    break;
  case reHtml:
    WriteFile(FileName, Html(Report, Title));
    break;
  case reCsv:
  case reText: {
    QString out;
    bool firstPage = true;
    for (const QList<QStringList> &rows : PreparedPageRows(Report)) {
      // The form feed goes in front of each page but the first, so three pages get two of them.
      // CSV pages follow one another without a mark.
      if (!firstPage && Kind == reText)
        out += QLatin1Char('\f');
      firstPage = false;
      for (const QStringList &row : rows) {
        if (Kind == reCsv) {
          QStringList cells;
          for (const QString &cell : row)
            cells << CsvCell(cell);
          out += cells.join(QLatin1Char(';'));
        } else {
          out += row.join(QLatin1Char(' '));
        }
        out += QLatin1Char('\n');
      }
    }
    WriteFile(FileName, out.toUtf8());
    break;
  }
  case rePng:
    return Images(Report, FileName, "png");
  case reJpeg:
    return Images(Report, FileName, "jpeg");
  case reBmp:
    return Images(Report, FileName, "bmp");
  case reTiff:
    return Images(Report, FileName, "tiff");
  case reOdt: {
    QTextDocument document;
    QTextCursor cursor(&document);
    bool first = true;
    for (const QList<QStringList> &rows : PreparedPageRows(Report)) {
      for (const QStringList &row : rows) {
        // A new QTextDocument already has one empty block. The first row fills it, and without
        // this check the document would open with a blank line.
        if (!first)
          cursor.insertBlock();
        first = false;
        cursor.insertText(row.join(QLatin1Char('\t')));
      }
      // Each page starts a new page of the text document.
      QTextBlockFormat pageBreak;
      pageBreak.setPageBreakPolicy(QTextFormat::PageBreak_AlwaysAfter);
      cursor.mergeBlockFormat(pageBreak);
    }
    // In memory first, as the pictures are.
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QTextDocumentWriter writer(&buffer, "odf");
    if (!writer.write(&document))
      throw EReportError(QStringLiteral("Cannot write the file %1").arg(FileName));
    WriteFile(FileName, bytes);
    break;
  }
  }
  return {FileName};
}
