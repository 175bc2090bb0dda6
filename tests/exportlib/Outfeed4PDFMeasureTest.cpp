/*
 * Installs the measuring of PDF fonts by the system's own fonts and compares the widths with those
 * Qt reports. It then writes a document with that font and checks that the widths declared in the
 * file agree with the measured ones.
 */
#include "exportlib/forms/Outfeed4PDFMeasure.h"

#include "exportlib/formats/Outfeed4PDF.h"
#include "platform/rtl/Streams.h"

#include <gtest/gtest.h>

#include <QFont>
#include <QFontMetricsF>
#include <QRegularExpression>

namespace {

// Measures the character independently of the code under test. The size is set in pixels, so the
// result does not depend on the screen's resolution.
int Advance(const TPDFUserFont &font, QChar c) {
  QFont f(font.Name);
  f.setPixelSize(font.Size);
  f.setBold(font.Bold);
  return qRound(QFontMetricsF(f).horizontalAdvance(c));
}

TEST(PdfSystemFontMeasure, WidthsComeFromTheSystemFontInItsCodePage) {
  InstallPdfSystemFontMeasure();
  // The measure is static in TPDFFont and outlives this test. The destructor removes it even when
  // an ASSERT returns early, so that later tests in the same process do not measure with it.
  struct Reset {
    ~Reset() { TPDFFont::SetSystemFontMeasure(nullptr); }
  } reset;
  TPDFFont font;
  font.FontName = QStringLiteral("F1");
  font.UseUserFont = true;
  font.UserFont.Name = QStringLiteral("DejaVu Serif");
  font.UserFont.Size = 40;
  font.UserFont.Bold = true;
  font.UserFont.Charset = 204; // Cyrillic: byte 0xC6 is "Ж", not "Æ"
  font.CalcFontWidth();
  const QChar zhe(0x0416);
  EXPECT_EQ(font.GetWidth(0xC6), Advance(font.UserFont, zhe));
  EXPECT_EQ(font.TextWidth(QString(2, zhe)), 2 * Advance(font.UserFont, zhe));
  EXPECT_EQ(font.GetWidth('W'), Advance(font.UserFont, u'W'));
  EXPECT_GT(font.GetWidth('W'), font.GetWidth('i'));
  // a proportional font, not Helvetica's table at this size
  EXPECT_NE(font.TextWidth(QStringLiteral("Wii")), 40 * (944 + 2 * 222) / 1000);

  // The document declares those widths per thousand of the size.
  TMemoryStream stream;
  TPDFDocument doc(&stream);
  doc.BeginDoc();
  doc.AddFont(&font);
  doc.NewPage();
  doc.EndDoc();
  const QString pdf = QString::fromLatin1(stream.Bytes());
  const QRegularExpressionMatch widths =
      QRegularExpression(QStringLiteral("/Widths \\[([^\\]]*)\\]")).match(pdf);
  ASSERT_TRUE(widths.hasMatch());
  const QStringList list = widths.captured(1).split(u' ', Qt::SkipEmptyParts);
  ASSERT_EQ(list.size(), 256);
  // The list is indexed by byte code. At size 40 each unit of width counts 1000 / 40 = 25 in it,
  // with no remainder.
  EXPECT_EQ(list[0xC6].toInt(), font.GetWidth(0xC6) * 1000 / 40);
}

} // namespace
