/*
 * Exports small tables as DOCX and checks both the XML inside the package and what LibreOffice
 * makes of it. The tests fill ds, set up exporter, call Run() and only then look at the parts of
 * the package, because Document() and TextLines() describe the result of that run. Comparing XML
 * text fixes exact attributes and counts, while the LibreOffice pass shows that another reader
 * accepts the file. The PNG helpers produce real images, so that picture columns can be tested
 * with data that decodes.
 */
#include "exportlib/formats/Outfeed4Docx.h"

#include "exportlib/core/Outfeed4IniFiles.h"
#include "platform/office/Zip.h"

#include "MemoryDataSet.h"
#include "OfficeAwkward.h"
#include "PackageParts.h"

#include <gtest/gtest.h>

#include <QRegularExpression>
#include <QTemporaryDir>

#include <zlib.h>

namespace {

// PNG stores its numbers with the highest byte first, so the shift goes 24, 16, 8, 0: a length of
// 13 becomes 00 00 00 0D.
QByteArray BigEndian32(quint32 v) {
  QByteArray b(4, '\0');
  for (int i = 0; i < 4; ++i)
    b[i] = char((v >> (24 - 8 * i)) & 0xFF);
  return b;
}

// The length counts only the data, but the checksum covers the four letters of the type as well. A
// reader rejects the chunk if either is taken over the wrong range.
QByteArray PngChunk(const char *type, const QByteArray &data) {
  const QByteArray body = QByteArray(type) + data;
  return BigEndian32(quint32(data.size())) + body +
         BigEndian32(ZipCrc32(body.constData(), body.size()));
}

// A real PNG of grey pixels (readers decode it).
QByteArray MakePng(int width, int height) {
  // Each line of pixels starts with a filter byte, 0 for unfiltered, followed by three bytes per
  // pixel. A 4 by 3 picture has 3 * (1 + 12) = 39 bytes before packing.
  QByteArray raw;
  for (int y = 0; y < height; ++y)
    raw += '\0' + QByteArray(width * 3, char(0x80));
  uLongf size = compressBound(uLong(raw.size()));
  QByteArray packed(int(size), '\0');
  compress(reinterpret_cast<Bytef *>(packed.data()), &size,
           reinterpret_cast<const Bytef *>(raw.constData()), uLong(raw.size()));
  // compressBound() gave only an upper limit. compress() has put the real length into size, and
  // without this cut the chunk would carry unused bytes after the packed data.
  packed.resize(int(size));
  QByteArray ihdr = BigEndian32(quint32(width)) + BigEndian32(quint32(height));
  // The length 5 must be given, because the literal contains zero bytes and would otherwise end at
  // the first of them.
  ihdr += QByteArray("\x08\x02\x00\x00\x00", 5);
  return QByteArray("\x89PNG\r\n\x1a\n") + PngChunk("IHDR", ihdr) + PngChunk("IDAT", packed) +
         PngChunk("IEND", QByteArray());
}

// Adds to the common package fixture two views of the finished document: its raw XML from parts,
// and its text as another program reads it. Both need Run() to have been called first.
class Docx : public PackageExport<TOutfeed4Docx> {
protected:
  Docx() : PackageExport("t.docx") {}
  QString Document() const {
    return QString::fromUtf8(parts.value(QStringLiteral("word/document.xml")));
  }
  // The document as LibreOffice reads it.
  QStringList TextLines() {
    QString error;
    const QStringList lines = DocumentTextLines(file, error);
    // A non-fatal check is needed here, as the ASSERT macros return without a value and do not
    // compile in a function that returns one. The caller goes on with an empty list.
    EXPECT_FALSE(lines.isEmpty()) << error.toStdString();
    return lines;
  }
};

TEST_F(Docx, HeaderCaptionsAndRowsMakeOneTable) {
  ds.AddField(QStringLiteral("A"), TOutfeedFieldType::ftInteger);
  ds.AddField(QStringLiteral("B"), TOutfeedFieldType::ftWideString, 10);
  for (int i = 0; i < 3; ++i)
    ds.AppendRow({i, QStringLiteral("x<%1>").arg(i)});
  exporter.SetHeader({QStringLiteral("h1"), QStringLiteral("h2")});
  {
    // The folders are counted while temp is still in scope, right after the run, so that a working
    // folder left behind by the export is noticed.
    PrivateTemp temp;
    Run();
    EXPECT_EQ(temp.PackageFolders(), 0);
  }
  const QString doc = Document();
  // Six rows are two header lines, one row of captions and three of data, all in the same table.
  EXPECT_EQ(doc.count(QStringLiteral("<w:tr ")), 6);
  EXPECT_EQ(doc.count(QStringLiteral("<w:gridCol ")), 2);
  EXPECT_TRUE(doc.contains(QStringLiteral("x&lt;2&gt;")));
  EXPECT_EQ(parts.keys(),
            (QStringList{"[Content_Types].xml", "_rels/.rels", "docProps/app.xml",
                         "docProps/core.xml", "word/_rels/document.xml.rels", "word/document.xml",
                         "word/fontTable.xml", "word/settings.xml", "word/webSettings.xml"}));
  const QStringList lines = TextLines();
  for (const char *text : {"h1", "h2", "A", "B", "x<0>", "x<2>", "2"})
    EXPECT_TRUE(lines.contains(QString::fromLatin1(text))) << text;
}

TEST_F(Docx, RunPropertiesOnlyWhereTheStyleDiffers) {
  ds.AddField(QStringLiteral("A"), TOutfeedFieldType::ftWideString, 10);
  ds.AppendRow({QStringLiteral("v")});
  exporter.SetAllowCaptions(false);
  exporter.SetHeader({QStringLiteral("h")});
  TDocxCellStyle &data = exporter.DocxOptions().DataStyle;
  // Size 10 appears as w:sz 20 in the XML below, since WordprocessingML counts font sizes in half
  // points.
  data.Font = {QStringLiteral("Arial"), 10, Graphics::fsBold, Graphics::clBlack, 1};
  data.UseBackground = true; // white: no shading
  Run();
  const QString doc = Document();
  // the header line: Calibri 11 black
  EXPECT_TRUE(doc.contains(
      QStringLiteral("<w:r w:rsidR=\"003E55F7\"><w:rPr><w:lang w:val=\"en-US\"/>\r\n</w:rPr><w:t "
                     "xml:space=\"preserve\">h</w:t>")))
      << doc.toStdString();
  EXPECT_TRUE(doc.contains(
      QStringLiteral("<w:rPr><w:rFonts w:ascii=\"Arial\" w:hAnsi=\"Arial\" "
                     "w:cs=\"Arial\"/>\r\n<w:sz w:val=\"20\"/>\r\n"
                     "<w:szCs w:val=\"20\"/>\r\n<w:b/>\r\n<w:lang w:val=\"en-US\"/>\r\n</w:rPr>")));
  EXPECT_FALSE(doc.contains(QStringLiteral("<w:shd")));
}

TEST_F(Docx, BordersStripsAndLandscape) {
  ds.AddField(QStringLiteral("A"), TOutfeedFieldType::ftInteger);
  for (int i = 0; i < 4; ++i)
    ds.AppendRow({i});
  // Without captions the table has just the four data rows, which the border count of 4 relies on.
  exporter.SetAllowCaptions(false);
  TOutfeed4DocxOptions &o = exporter.DocxOptions();
  o.UseBorder = true;
  o.Border.Style = dbsDouble;
  o.Border.Color = Graphics::clRed;
  o.StripStyleType = ssRow;
  // Three strips for four rows make the list wrap around. Only strip 1 gets a background, so a
  // strip chosen with a wrong offset or a wrong wrap changes the number of shaded rows.
  o.StripStylesList.resize(3);
  o.StripStylesList[1].Options.UseBackground = true;
  o.StripStylesList[1].Options.BackgroundColor = Graphics::clYellow;
  o.PageOrientation = poLandscape;
  Run();
  const QString doc = Document();
  EXPECT_EQ(doc.count(QStringLiteral(
                "<w:top w:val=\"double\" w:sz=\"4\" w:space=\"0\" w:color=\"FF0000\"/>")),
            4);
  // rows 0..3 take strips 0, 1, 2, 0: one shaded row
  EXPECT_EQ(
      doc.count(QStringLiteral("<w:shd w:val=\"clear\" w:color=\"auto\" w:fill=\"FFFF00\"/>")), 1);
  // A4 in twentieths of a point, with width and height exchanged. The orient attribute comes in
  // addition to the exchange and does not replace it.
  EXPECT_TRUE(
      doc.contains(QStringLiteral("<w:pgSz w:w=\"16838\" w:h=\"11906\" w:orient=\"landscape\"/>")));
  EXPECT_TRUE(doc.contains(
      QStringLiteral("w:top=\"1701\" w:right=\"1134\" w:bottom=\"850\" w:left=\"1134\"")));
}

TEST_F(Docx, PicturesOfBlobColumnsAreEmbedded) {
  ds.AddField(QStringLiteral("Pic"), TOutfeedFieldType::ftBlob);
  ds.AppendRow({MakePng(4, 3)});
  ds.AppendRow({MakePng(2, 5)});
  // Data that is not recognised as a picture is not lost: it goes into its cell as Base64 text,
  // and no third image part is expected from LibreOffice.
  ds.AppendRow({QByteArray("no picture at all")});
  exporter.SetAllowCaptions(false);
  Run();
  const QString doc = Document();
  EXPECT_TRUE(doc.contains(QStringLiteral("<a:blip r:embed=\"rId6\"")));
  EXPECT_TRUE(doc.contains(QStringLiteral("<a:blip r:embed=\"rId7\"")));
  // Extents are in EMU, 9525 to a pixel at 96 dpi: 4 * 9525 = 38100 and 3 * 9525 = 28575 for the
  // first picture.
  EXPECT_TRUE(doc.contains(QStringLiteral("<wp:extent cx=\"38100\" cy=\"28575\"/>")))
      << doc.toStdString();
  EXPECT_TRUE(doc.contains(QString::fromLatin1(QByteArray("no picture at all").toBase64())));
  // The image parts must equal the blobs byte for byte, so pictures are stored as they came and
  // not encoded anew.
  EXPECT_EQ(parts.value(QStringLiteral("word/media/image1.png")), MakePng(4, 3));
  EXPECT_EQ(parts.value(QStringLiteral("word/media/image2.png")), MakePng(2, 5));
  const QString rels = Part(QStringLiteral("word/_rels/document.xml.rels"));
  EXPECT_TRUE(
      rels.contains(QStringLiteral("Id=\"rId7\" "
                                   "Type=\"http://schemas.openxmlformats.org/officeDocument/2006/"
                                   "relationships/image\" Target=\"media/image2.png\"")));
  EXPECT_TRUE(
      Part(QStringLiteral("[Content_Types].xml"))
          .contains(QStringLiteral("<Default Extension=\"png\" ContentType=\"image/png\"/>")));
  // LibreOffice finds both pictures
  QString error;
  // The conversion to ODT shows whether the relationship ids really lead to the images. A broken
  // link would leave the XML checks above satisfied but yield fewer draw:image elements.
  const QByteArray converted =
      ConvertWithLibreOffice(file, QStringLiteral("odt"), QStringLiteral("odt"), error);
  ASSERT_FALSE(converted.isEmpty()) << error.toStdString();
  TBytesStream in(converted);
  TZipReader zip(&in);
  const QString content = QString::fromUtf8(zip.Read(QStringLiteral("content.xml")));
  EXPECT_EQ(content.count(QStringLiteral("<draw:image ")), 2) << content.toStdString();
}

TEST(DocxStyles, IniRoundTripAndDefaults) {
  QTemporaryDir dir;
  TQIniFile ini(dir.filePath(QStringLiteral("s.ini")));
  TDocxCellStyle s;
  s.Font = {QStringLiteral("Arial"), 9, Graphics::fsItalic | Graphics::fsStrikeOut, 0x112233, 1};
  s.UseBackground = true;
  s.BackgroundColor = 0x00FF00;
  s.UseHighlight = true;
  s.HighlightColor = hcDarkRed;
  s.Alignment = caJustify;
  s.SaveToIni(ini, QStringLiteral("X"));
  // Starts as a default style, so a field that is not saved or not loaded keeps its default and
  // shows up in the comparisons below.
  TDocxCellStyle back;
  back.LoadFromIni(ini, QStringLiteral("X"));
  EXPECT_EQ(back.Font, s.Font);
  EXPECT_EQ(back.UseBackground, s.UseBackground);
  EXPECT_EQ(back.BackgroundColor, s.BackgroundColor);
  EXPECT_EQ(back.UseHighlight, s.UseHighlight);
  EXPECT_EQ(back.HighlightColor, s.HighlightColor);
  EXPECT_EQ(back.Alignment, s.Alignment);
  EXPECT_FALSE(back.IsDefault());
  // Going back to the default does not clear the highlight colour, and IsDefault() still answers
  // true with that colour kept.
  back.SetIsDefault(true);
  EXPECT_TRUE(back.IsDefault());
  EXPECT_EQ(back.HighlightColor, hcDarkRed); // the highlight stays
}

TEST_F(Docx, AwkwardValuesComeBackThroughLibreOffice) {
  FillOfficeAwkward(ds);
  SetOfficeAwkwardFormats(*exporter.Formats());
  Run();
  const QStringList lines = TextLines();
  SCOPED_TRACE(lines.join(u'|').toStdString());
  // A cell with line breaks comes back as several lines, so it is split before the search. Empty
  // pieces are skipped, as they identify no particular cell.
  for (const QStringList &row : OfficeAwkwardGrid())
    for (const QString &cell : row)
      for (const QString &line : cell.split(u'\n'))
        if (!line.isEmpty()) {
          EXPECT_TRUE(lines.contains(line)) << line.toStdString();
        }
}

} // namespace
