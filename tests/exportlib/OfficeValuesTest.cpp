/*
 * Checks the helpers that office writers share, without writing a document. Picture headers are
 * put together byte by byte and must give a size in pixels; number texts, long integers and
 * characters that XML forbids are tried at their limits; and the style samples of the XLSX, DOCX,
 * ODS and ODT formats must place a text in a box as its alignment asks.
 */
#include "exportlib/formats/Outfeed4BaseODFClass.h"
#include "exportlib/formats/Outfeed4Docx.h"
#include "exportlib/formats/Outfeed4Xlsx.h"
#include "exportlib/package/OfficeValues.h"

#include <gtest/gtest.h>

#include <QtEndian>

using namespace Outfeed4Common;

namespace {

QByteArray LE16(int v) {
  QByteArray b(2, '\0');
  qToLittleEndian<quint16>(quint16(v), b.data());
  return b;
}
QByteArray LE32(qint32 v) {
  QByteArray b(4, '\0');
  qToLittleEndian<qint32>(v, b.data());
  return b;
}
QByteArray BE16(int v) {
  QByteArray b(2, '\0');
  qToBigEndian<quint16>(quint16(v), b.data());
  return b;
}
QByteArray BE32(quint32 v) {
  QByteArray b(4, '\0');
  qToBigEndian<quint32>(v, b.data());
  return b;
}

// One header and the size expected from it; where `known` is false the size is not compared.
struct TPictureCase {
  const char *label;
  QByteArray bytes;
  bool known;
  int width, height;
};

TEST(OfficePictures, SizeComesFromTheHeader) {
  // Width and height follow the 8-byte signature and the 8 bytes of chunk length and name, so they
  // start at bytes 16 and 20. The "cut png" case keeps 20 bytes and so loses the height.
  const QByteArray png =
      QByteArray("\x89PNG\r\n\x1a\n") + BE32(13) + "IHDR" + BE32(640) + BE32(480);
  const QByteArray gif = QByteArray("GIF89a") + LE16(33) + LE16(44);
  // The height is stored as -50 and expected as 50: in a BMP the sign only tells the order of the
  // rows.
  const QByteArray bmp = QByteArray("BM") + QByteArray(16, '\0') + LE32(100) + LE32(-50);
  // APP0 segment, then the frame header
  const QByteArray jpeg = QByteArray("\xFF\xD8\xFF\xE0") + BE16(4) + "ab" + "\xFF\xC0" + BE16(17) +
                          "\x08" + BE16(120) + BE16(160) + QByteArray(10, '\0');
  // frame 0..2540 x 0..1270 hundredths of a millimetre: 1 x 0.5 inch
  const QByteArray emf = LE32(1) + LE32(108) + QByteArray(16, '\0') + LE32(0) + LE32(0) +
                         LE32(2540) + LE32(1270) + " EMF" + QByteArray(64, '\0');
  // The box is 1440 by 720 units at 1440 units to the inch, that is 1 by 0.5 inch, or 96 by 48
  // pixels at 96 dpi. The length is passed to QByteArray because these bytes are not meant as a C
  // string.
  const QByteArray wmf = QByteArray("\xD7\xCD\xC6\x9A", 4) + LE16(0) + LE16(0) + LE16(0) +
                         LE16(1440) + LE16(720) + LE16(1440) + QByteArray(8, '\0');
  // Two directory entries, one with a 16-bit value (77, then two bytes of padding) and one with a
  // 32-bit value (66), so both widths of value have to be read.
  const QByteArray tiff = QByteArray("II*\0", 4) + LE32(8) + LE16(2) + LE16(256) + LE16(3) +
                          LE32(1) + LE16(77) + LE16(0) + LE16(257) + LE16(4) + LE32(1) + LE32(66);
  const QByteArray placelessWmf = QByteArray("\x01\x00\x09\x00", 4) + QByteArray(20, '\0');
  const TPictureCase cases[] = {
      {"png", png, true, 640, 480},           {"gif", gif, true, 33, 44},
      {"bmp bottom-up", bmp, true, 100, 50},  {"jpeg", jpeg, true, 160, 120},
      {"emf at 96 dpi", emf, true, 96, 48},   {"placeable wmf", wmf, true, 96, 48},
      {"tiff", tiff, true, 77, 66},           {"wmf without a box", placelessWmf, false, 0, 0},
      {"cut png", png.left(20), false, 0, 0}, {"jpeg without a frame", jpeg.left(12), false, 0, 0},
  };
  for (const TPictureCase &c : cases) {
    int width = 0, height = 0;
    const TImagePictureType kind = DetectPictureKind(c.bytes);
    EXPECT_EQ(OfficeValues::PicturePixelSize(c.bytes, kind, width, height), c.known) << c.label;
    if (c.known) {
      EXPECT_EQ(width, c.width) << c.label;
      EXPECT_EQ(height, c.height) << c.label;
    }
  }
}

TEST(OfficeValues, NumbersAndIntegerDigits) {
  for (const char *yes : {"0", "-12", "+3", "1.5", ".5", "1.", "1E+20", "2.5e-3"})
    EXPECT_TRUE(OfficeValues::IsNumberText(QString::fromLatin1(yes))) << yes;
  // A decimal comma, the names of special values and digits outside ASCII are refused, as is an
  // exponent without digits.
  for (const char *no : {"", "-", ".", "1e", "12abc", "1,5", "INF", "NaN", "١٢"})
    EXPECT_FALSE(OfficeValues::IsNumberText(QString::fromUtf8(no))) << no;
  // The largest unsigned 64-bit value, and below it a text of 21 digits: neither may pass through
  // a double or a signed 64-bit integer, or digits would be lost. A plus sign is dropped, and 2.5
  // gives an empty text.
  EXPECT_EQ(OfficeValues::IntegerDigits(QVariant(qulonglong(18446744073709551615ULL))),
            QStringLiteral("18446744073709551615"));
  EXPECT_EQ(OfficeValues::IntegerDigits(QVariant(QStringLiteral("+123456789012345678901"))),
            QStringLiteral("123456789012345678901"));
  EXPECT_EQ(OfficeValues::IntegerDigits(QVariant(2.5)), QString());
  // 2^53 is still exact in a double; 2^53 + 1 is the first whole number that is not.
  EXPECT_TRUE(OfficeValues::FitsDouble(QStringLiteral("-9007199254740992")));
  EXPECT_FALSE(OfficeValues::FitsDouble(QStringLiteral("9007199254740993")));
  // The control character and the lone surrogate go, while the tab and the emoji, a valid
  // surrogate pair, stay.
  EXPECT_EQ(OfficeValues::DropXmlForbidden(QStringLiteral("a\x01\tb") + QChar(0xD800) + u'c' +
                                           QStringLiteral("😀")),
            QStringLiteral("a\tbc😀"));
}

TEST(OfficeStyleSamples, TextFollowsTheAlignment) {
  // The expected points follow from these sizes with a margin of 5: right is 200 - 40 - 5 = 155,
  // bottom is 50 - 10 - 5 = 35, and the middle is (50 - 10) / 2 = 20.
  const QSize box(200, 50), text(40, 10);
  TXlsxCellStyle xlsx;
  EXPECT_EQ(XlsxStyleSample(xlsx, box, text).TextAt, QPoint(5, 35));
  xlsx.Alignment = caRight;
  xlsx.VerticalAligment = cvaMiddle;
  xlsx.UseBackground = true;
  xlsx.BackgroundColor = Graphics::clYellow;
  const TStyleSample x = XlsxStyleSample(xlsx, box, text);
  EXPECT_EQ(x.TextAt, QPoint(155, 20));
  EXPECT_EQ(x.Fill, Graphics::clYellow);
  xlsx.Alignment = caJustify;
  EXPECT_EQ(XlsxStyleSample(xlsx, box, text).TextAt.x(), 0);

  TDocxCellStyle docx;
  docx.Alignment = caCenter;
  // Centred text needs no margin: (200 - 40) / 2 = 80.
  EXPECT_EQ(DocxStyleSample(docx, box, text).TextAt, QPoint(80, 0));
  docx.BackgroundColor = Graphics::clRed; // without UseBackground: white
  EXPECT_EQ(DocxStyleSample(docx, box, text).Fill, Graphics::clWhite);

  TODSCellParagraphStyle ods;
  ods.Alignment = taODFRight;
  ods.VerticalAligment = taODFMiddle;
  EXPECT_EQ(ODSStyleSample(ods, box, text).TextAt, QPoint(155, 20));
  TODTCellParagraphStyle odt;
  odt.VerticalAligment = taODFTop;
  odt.AllowHighlight = true;
  odt.HighlightColor = Graphics::clLime;
  // The box is smaller than the text here, and the highlight takes the box's 30 by 8, not the
  // text's 40 by 10.
  const TStyleSample t = ODTStyleSample(odt, QSize(30, 8), text);
  EXPECT_EQ(t.TextAt, QPoint(5, 5));
  EXPECT_TRUE(t.Highlight);
  EXPECT_EQ(t.HighlightRect, QRect(5, 5, 30, 8));
  // A highlight in the background's own colour counts as none.
  odt.HighlightColor = odt.BackgroundColor;
  EXPECT_FALSE(ODTStyleSample(odt, box, text).Highlight);
}

} // namespace
