/*
 * Tests the PDF writer from its parts up to whole exports. The lower tests measure fonts, compare
 * page geometry, and drive TPDFDocument by hand, matching the raw objects, offsets and drawing
 * operators it puts into a stream. The higher ones export data sets or write a page of text and
 * read the file back with poppler's command line tools, pdftotext and pdfinfo, which therefore
 * must be installed. A document is driven in a fixed order: BeginDoc, fonts, NewPage, output,
 * EndDoc, and only then is the stream examined.
 */
#include "exportlib/formats/Outfeed4PDF.h"

#include "MemoryDataSet.h"
#include "platform/rtl/Streams.h"

#include <gtest/gtest.h>

#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <algorithm>

namespace {

// Latin-1 turns each byte into exactly one character, so positions in the string are byte offsets
// in the file. The cross-reference test depends on that.
QString Text(const QByteArray &pdf) {
  return QString::fromLatin1(pdf);
}

TEST(PdfFont, StandardWidthTables) {
  const struct {
    TPDFFontName font;
    int code, width;
  } cases[] = {
      {poHelvetica, 0, 663},      {poHelvetica, 32, 278},    {poHelveticaBold, 39, 222},
      {poHelvetica, 64, 1015},    {poHelvetica, 160, 400},   {poTimesRoman, 32, 250},
      {poTimesItalic, 64, 921},   {poSymbol, 65, 722},       {poTimesRoman, 160, 300},
      {poCourierBold, 97, 600},   {poZapfDingbats, 39, 790}, {poZapfDingbats, 0, 741},
      {poZapfDingbats, 188, 788}, {poTimesRoman, 188, 1000},
  };
  for (const auto &c : cases) {
    TPDFFont font;
    font.BaseFont = c.font;
    font.FontSize = 1000; // widths in thousandths come out as they are
    // A string holding just code 0 has to measure 0, whatever width the case lists; the other
    // codes come straight from the tables.
    EXPECT_EQ(font.TextWidth(QString(QChar(c.code))), c.code == 0 ? 0 : c.width)
        << PDFFontNameText(c.font).toStdString() << " " << c.code;
  }
  TPDFFont courier;
  courier.BaseFont = poCourier;
  courier.FontSize = 10;
  // Courier is 600 thousandths wide, so at size 10 a character takes 6 and three take 18.
  EXPECT_EQ(courier.AverageWidth(3), 18);
}

TEST(PdfDocument, ObjectsXrefAndTrailer) {
  TMemoryStream stream;
  TPDFDocument doc(&stream);
  TPDFFont times;
  times.FontName = QStringLiteral("F1");
  times.UseUserFont = true;
  times.UserFont.Name = QStringLiteral("Times New Roman");
  times.UserFont.Bold = true;
  times.CalcFontWidth();
  doc.BeginDoc();
  doc.AddFont(&times);
  // A font can be registered with a document only once; the second call throws, and the document
  // can still be finished.
  EXPECT_THROW(doc.AddFont(&times), EOutfeedError);
  doc.NewPage();
  doc.EndPage();
  doc.EndPage(); // once only
  doc.EndDoc();
  const QString pdf = Text(stream.Bytes());
  // The first object is an empty stream whose length is given as a reference to object 2, which
  // holds the 0. Lines end in a lone carriage return throughout.
  EXPECT_TRUE(pdf.startsWith(QStringLiteral("%PDF-1.3\r1 0 obj\r<< /Length 2 0 R >>\rstream\r"
                                            "endstream\rendobj\r2 0 obj\r0 \rendobj\r")))
      << pdf.toStdString();
  // outlines, font, resources, page tree, page, catalog in this order
  QStringList order;
  static const QRegularExpression type(QStringLiteral("/Type /(\\w+)"));
  for (auto it = type.globalMatch(pdf); it.hasNext();)
    order << it.next().captured(1);
  EXPECT_EQ(order, QStringList({"Outlines", "Font", "FontDescriptor", "Pages", "Page", "Catalog"}));
  // The blanks go out of the font's name and the style is appended after a comma.
  EXPECT_TRUE(
      pdf.contains(QStringLiteral("/BaseFont /TimesNewRoman,Bold\r/Encoding  /WinAnsiEncoding")));
  // every cross-reference entry points at its object
  const qsizetype xref = pdf.lastIndexOf(QStringLiteral("\rxref\r")) + 1;
  const QStringList lines = pdf.mid(xref).split(u'\r');
  // One more than the number of objects, because the table begins with the free entry 0. That
  // entry is lines[2], so object n is at lines[2 + n].
  EXPECT_EQ(lines[1], QStringLiteral("0 %1").arg(doc.ObjNumber() + 1));
  EXPECT_EQ(lines[2], QStringLiteral("0000000000 65535 f "));
  for (int n = 1; n <= doc.ObjNumber(); ++n) {
    const QString entry = lines[2 + n];
    ASSERT_EQ(entry.size(), 19) << n; // 20 bytes with the carriage return
    // The first ten digits of an entry are the zero-padded offset of the object, where its own "n
    // 0 obj" heading must begin.
    EXPECT_TRUE(pdf.mid(entry.left(10).toInt()).startsWith(QStringLiteral("%1 0 obj\r").arg(n)))
        << n;
  }
  EXPECT_TRUE(pdf.endsWith(QStringLiteral("startxref\r%1\r%%EOF").arg(xref)));
}

// Black is in force from the start, so the first text writes no colour operator and the red one
// writes the only rg. The line is black too: stroke colour, RG, is tracked apart from fill colour,
// so the red text before it does not force a change.
TEST(PdfDocument, ColoursAreWrittenOnlyWhenTheyChange) {
  TMemoryStream stream;
  TPDFDocument doc(&stream);
  doc.BeginDoc();
  doc.NewPage();
  doc.StringOut(10, 20, 0, QStringLiteral("a"));
  doc.StringOut(10, 20, 0x0000FF, QStringLiteral("b"));
  doc.Line(1, 2, 3, 4, 0);
  doc.EndDoc();
  const QString pdf = Text(stream.Bytes());
  EXPECT_EQ(pdf.count(QStringLiteral(" rg\r")), 1);
  // No font has been set in this document, so the name between the slash and the size 10 is empty.
  EXPECT_TRUE(
      pdf.contains(QStringLiteral("1.00 0.00 0.00 rg\rBT\r/ 10 Tf\r10 20 Td (b) Tj\rET\r")));
  EXPECT_FALSE(pdf.contains(QStringLiteral(" RG\r")));
  EXPECT_TRUE(pdf.contains(QStringLiteral("1.0 2.0 m \r3.0 4.0 l \r1.0 w \rS\r")));
}

TEST(PdfPage, FormatsOrientationAndUnits) {
  TOutfeedPDFPageOptions page;
  const TPDFBox media = page.MediaBox(), trim = page.TrimBox();
  EXPECT_EQ(QList<int>({media.Left, media.Bottom, media.Right, media.Top}),
            QList<int>({0, 0, 594, 840}));
  // The trim box is the media box less the margins: 594 - 42 = 552 on the right and 840 - 56 = 784
  // at the top.
  EXPECT_EQ(QList<int>({trim.Left, trim.Bottom, trim.Right, trim.Top}),
            QList<int>({84, 56, 552, 784}));
  // The margins turn with the sheet: the portrait left margin of 84 becomes the top one and the
  // right margin of 42 the bottom one. Turning back must restore the portrait values exactly.
  page.SetOrientation(poLandscape);
  EXPECT_EQ(page.WidthDots(), 841);
  EXPECT_EQ(page.HeightDots(), 595);
  EXPECT_EQ(QList<int>({page.LeftDots(), page.RightDots(), page.TopDots(), page.BottomDots()}),
            QList<int>({56, 56, 84, 42}));
  page.SetOrientation(poPortrait);
  EXPECT_EQ(QList<int>({page.LeftDots(), page.RightDots(), page.TopDots(), page.BottomDots()}),
            QList<int>({84, 42, 56, 56}));
  page.SetUnits(Outfeed4Common::unMillimeter);
  EXPECT_EQ(page.Width(), 210);
  // A width set by hand makes the format a user format. 100 mm * 72 / 25.4 is 283.46, kept as 283
  // dots.
  page.SetWidth(100);
  EXPECT_EQ(page.Format(), Outfeed4Common::pfUser);
  EXPECT_EQ(page.WidthDots(), 283);
}

// poppler reads the document back.
QString PdfToText(const QString &file, int page, QString &error) {
  QProcess p;
  // The first and last page are the same, so only that page is read; the final dash sends the text
  // to standard output, and -layout keeps table columns side by side.
  p.start(QStringLiteral("pdftotext"),
          {QStringLiteral("-layout"), QStringLiteral("-f"), QString::number(page),
           QStringLiteral("-l"), QString::number(page), file, QStringLiteral("-")});
  // Covers a program that did not start, one still running after a minute and one that reported
  // failure. The error text is set only here.
  if (!p.waitForFinished(60000) || p.exitCode() != 0) {
    error = QString::fromLocal8Bit(p.readAllStandardError());
    return QString();
  }
  return QString::fromUtf8(p.readAllStandardOutput());
}

int PdfPages(const QString &file) {
  QProcess p;
  p.start(QStringLiteral("pdfinfo"), {file});
  p.waitForFinished(60000);
  // Without a match the captured text is empty and the result is 0, so a file that pdfinfo cannot
  // read counts as having no pages.
  static const QRegularExpression pages(QStringLiteral("Pages:\\s+(\\d+)"));
  return pages.match(QString::fromUtf8(p.readAllStandardOutput())).captured(1).toInt();
}

TEST(PdfExport, ARuledTableOverPagesThatPopplerReads) {
  MemoryDataSet ds;
  ds.AddField(QStringLiteral("Name"), TOutfeedFieldType::ftString, 12);
  ds.AddField(QStringLiteral("Amount"), TOutfeedFieldType::ftInteger);
  // Parentheses and backslashes delimit and escape strings in PDF, so they come back intact only
  // if the writer escapes them.
  ds.AppendRow({QStringLiteral("a (b) \\c\\"), 1});
  ds.AppendRow({QStringLiteral("Ωμέγα"), 2});
  // Has 46 characters, too many for the column. They wrap into four pieces of 9 and a last one of
  // 10, which is what the checks on left(9), left(10) and right(10) rely on.
  const QString longValue = QStringLiteral("abcdefghijklmnopqrstuvwxyz0123456789ABCDEFGHIJ");
  ds.AppendRow({longValue, 3});
  for (int i = 4; i <= 80; ++i)
    ds.AppendRow({QStringLiteral("row %1").arg(i), i});
  QTemporaryDir dir;
  TOutfeed4PDF exporter;
  exporter.SetDataSet(&ds);
  exporter.SetHeader({QStringLiteral("Report (first)")});
  exporter.SetFooter({QStringLiteral("The end")});
  exporter.SetFileName(dir.filePath(QStringLiteral("t.pdf")));
  exporter.Execute();
  const QString file = exporter.FileName();
  EXPECT_GE(PdfPages(file), 2);
  QString error;
  const QString first = PdfToText(file, 1, error);
  ASSERT_FALSE(first.isEmpty()) << error.toStdString();
  SCOPED_TRACE(first.toStdString());
  EXPECT_TRUE(first.contains(QStringLiteral("Report (first)")));
  EXPECT_TRUE(first.contains(QStringLiteral("Name")));
  EXPECT_TRUE(first.contains(QStringLiteral("a (b) \\c\\")));
  // what the code page cannot hold shows as "?"
  EXPECT_TRUE(first.contains(QStringLiteral("?????")));
  // a long value wraps into pieces of equal length, the last ones a
  // character longer where the length does not divide
  EXPECT_FALSE(first.contains(longValue));
  EXPECT_TRUE(first.contains(longValue.left(9) + u' '));
  EXPECT_FALSE(first.contains(longValue.left(10)));
  EXPECT_TRUE(first.contains(longValue.right(10)));
  const QString last = PdfToText(file, PdfPages(file), error);
  EXPECT_TRUE(last.contains(QStringLiteral("row 80")));
  EXPECT_TRUE(last.contains(QStringLiteral("The end")));
  // the caption row is on the first page only
  EXPECT_FALSE(last.contains(QStringLiteral("Amount")));
}

// A table wider than the page is never cut: its columns go in bands that
// each fit the page, a column wider than the page wraps inside it, and every
// caption and value is on some page.
TEST(PdfExport, AWideTableGoesInBandsOfColumnsThatFitThePage) {
  MemoryDataSet ds;
  QStringList names;
  for (int c = 0; c < 12; ++c) {
    names << QStringLiteral("column_number_%1").arg(c);
    ds.AddField(names.back(), TOutfeedFieldType::ftString, 24);
  }
  names << QStringLiteral("notes");
  ds.AddField(names.back(), TOutfeedFieldType::ftString, 400);
  // The letter x occurs in no caption, header or other value, which lets the count at the end
  // prove that no character of the wrapped values was lost. Test data added here has to keep it
  // that way.
  const QString longValue = QString(380, u'x');
  for (int r = 0; r < 70; ++r) {
    QVariantList row;
    for (int c = 0; c < 12; ++c)
      row << QStringLiteral("r%1c%2").arg(r).arg(c);
    row << longValue;
    ds.AppendRow(row);
  }
  QTemporaryDir dir;
  TOutfeed4PDF exporter;
  exporter.SetDataSet(&ds);
  exporter.SetHeader({QStringLiteral("Wide report")});
  // A column asked to be wider than the page.
  exporter.SetColumnsWidth({QStringLiteral("notes=200")});
  exporter.SetFileName(dir.filePath(QStringLiteral("wide.pdf")));
  exporter.Execute();
  const TPDFBox trim = exporter.Options().PageOptions.TrimBox();
  // Each band is a pair of first and last column, both inclusive. Together they must cover columns
  // 0 to 12 without gap or overlap, hence each begins one past the end of the band before it.
  const auto &bands = exporter.ColumnBands();
  ASSERT_GT(bands.size(), 2u);
  EXPECT_EQ(bands.front().first, 0);
  EXPECT_EQ(bands.back().second, 12);
  EXPECT_EQ(bands.back().first, 12) << "the column wider than the page has a band of its own";
  for (size_t b = 1; b < bands.size(); ++b)
    EXPECT_EQ(bands[b].first, bands[b - 1].second + 1);
  EXPECT_LE(exporter.ColumnEdges().back(), trim.Right);
  const QString file = exporter.FileName();
  const int pages = PdfPages(file);
  // Each set of rows is printed once for every band, so the page count is a multiple of the bands:
  // with 4 bands, 3 sets of rows would take 12 pages.
  EXPECT_EQ(pages % int(bands.size()), 0) << "each page of rows once per band";
  QString all, error;
  for (int page = 1; page <= pages; ++page)
    all += PdfToText(file, page, error);
  ASSERT_FALSE(all.isEmpty()) << error.toStdString();
  for (const QString &name : names)
    EXPECT_TRUE(all.contains(name)) << name.toStdString();
  for (int r = 0; r < 70; ++r)
    for (int c = 0; c < 12; ++c)
      EXPECT_TRUE(all.contains(QStringLiteral("r%1c%2").arg(r).arg(c))) << r << " " << c;
  // The wrapped value: every character of it, in pieces on lines of their own.
  EXPECT_EQ(all.count(u'x'), 380 * 70);
  // The header is not repeated for further bands or pages.
  EXPECT_EQ(all.count(QStringLiteral("Wide report")), 1);
}

// A page of text in one font, written as the document writes it.
QString WriteOnePage(const QString &file, const TPDFFont &font, const QStringList &lines) {
  TFileStream stream(file, fmCreate);
  TPDFDocument doc(&stream);
  TPDFFont registered = font;
  registered.FontName = QStringLiteral("F1");
  doc.BeginDoc();
  doc.AddFont(&registered);
  doc.SetTextFont(registered);
  doc.NewPage();
  doc.TextOut(50, 700, lines);
  doc.EndDoc();
  return file;
}

TEST(PdfFont, EachCodePageShowsItsCharacters) {
  const struct {
    int charset;
    const char *text;
    const char *listStart; // the first run of its difference list
  } cases[] = {
      {161, "Ωμέγα Ελιά ΐ", nullptr},
      {162, "Şeker Ğüzel İyi ıı", nullptr},
      {163, "Đông Ơn Ưu ₫", nullptr},
      {177, "שלום", nullptr},
      {178, "سلام", nullptr},
      {186, "Ąžuolas ėjo į šilą ų Ū", nullptr},
      {204, "Привет Ђђ Ѓѓ №", "128 /afii10051/afii10052/quotesinglbase/afii10100 136 /Euro"},
      {222, "ขอบคุณ", nullptr},
      {238, "Příliš žluťoučký kůň Śląsk Źdźbło", "128 /Euro 140 /Sacute/Tcaron/Zcaron/Zacute 156"},
  };
  // The reader drops a glyph that repeats another at nearly its place, which
  // fonts without these glyphs make likely: no text holds a letter twice.
  QTemporaryDir dir;
  for (const auto &c : cases) {
    SCOPED_TRACE(c.charset);
    const QString text = QString::fromUtf8(c.text);
    // A system font takes its charset from UserFont, a standard font from the font itself; both
    // ways must lead to the same encoding. The second pass writes over the file of the first.
    for (bool user : {false, true}) {
      SCOPED_TRACE(user ? "system font" : "standard font");
      TPDFFont font;
      font.UseUserFont = user;
      if (user)
        font.UserFont.Charset = c.charset;
      else
        font.Charset = c.charset;
      font.CalcFontWidth();
      const QString file = WriteOnePage(dir.filePath(QStringLiteral("%1.pdf").arg(c.charset)), font,
                                        {text, QStringLiteral("end")});
      TFileStream in(file, fmOpenRead);
      const QString pdf = QString::fromLatin1(in.ReadAll());
      // The encoding is the base encoding plus a difference list. In that list a number sets the
      // code for the name after it and further names count up from there: after 128, four names
      // fill 128 to 131, and then 136 starts a new run.
      EXPECT_TRUE(pdf.contains(QStringLiteral(
          "/Encoding <</Type/Encoding /BaseEncoding /WinAnsiEncoding/Differences [")));
      // Only the charsets with a list start given are compared name by name; the others are judged
      // by the text read back.
      if (c.listStart) {
        EXPECT_TRUE(pdf.contains(QStringLiteral("/Differences [") + QLatin1String(c.listStart)))
            << pdf.toStdString();
      }
      QString error;
      QString back = PdfToText(file, 1, error);
      ASSERT_TRUE(error.isEmpty()) << error.toStdString();
      // the reader may give right-to-left scripts in visual order
      QString reversed = text;
      std::reverse(reversed.begin(), reversed.end());
      EXPECT_TRUE(back.contains(text) || back.contains(reversed)) << back.toStdString();
    }
  }
  // What the code page cannot hold still shows as "?".
  TPDFFont central;
  central.Charset = 238;
  // The Cyrillic letter has no place in the Central European code page and becomes one "?", while
  // the x after it stays, so the length of the text is kept.
  EXPECT_EQ(central.Encode(QStringLiteral("Жx")), QByteArray("?x"));
  // Other charsets keep the base encoding's name.
  EXPECT_EQ(PDFEncodingText(poWinAnsiEncoding, 1252), QStringLiteral(" /WinAnsiEncoding"));
  EXPECT_EQ(PDFCharsetCodePage(0), 0);
  // Against another base every code from 128 on is named.
  EXPECT_TRUE(PDFEncodingText(poStandardEncoding, 1251)
                  .startsWith(QStringLiteral("<</Type/Encoding /BaseEncoding /StandardEncoding"
                                             "/Differences [128 /afii10051/afii10052/"
                                             "quotesinglbase/afii10100")));
}

TEST(PdfExport, WithoutBreakingEveryRowIsOneLine) {
  MemoryDataSet ds;
  ds.AddField(QStringLiteral("Name"), TOutfeedFieldType::ftString, 5);
  ds.AppendRow({QStringLiteral("a value far longer than its column")});
  TOutfeed4PDF exporter;
  exporter.SetDataSet(&ds);
  // Turns wrapping off: the value goes out whole in a single text operator, although it is far
  // longer than the five characters of its column.
  exporter.SetBreakString(bscNone);
  TMemoryStream stream;
  exporter.ExportToStream(&stream);
  const QString pdf = Text(stream.Bytes());
  EXPECT_TRUE(pdf.contains(QStringLiteral("(a value far longer than its column) Tj")));
  // two captions lines, the line below the row, and three vertical edges
  EXPECT_EQ(pdf.count(QStringLiteral(" l \r")), 5);
}

} // namespace
