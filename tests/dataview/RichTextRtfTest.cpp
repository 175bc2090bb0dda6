/*
 * Checks the conversion between QTextDocument and RTF in both directions. A shared builder makes a
 * document of four paragraphs, which one test writes and reads back with the program's own
 * functions. Another test hands the same RTF to LibreOffice and inspects the XHTML it makes, since
 * a mistake shared by writer and reader would cancel out in the round trip. The remaining test
 * feeds the reader input that the writer did not make: plain text, a cut-off document and RTF in
 * another program's style. The LibreOffice test needs the soffice command on the search path.
 */
#include "dataview/RichTextRtf.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextList>
#include <QUrl>

namespace {

// A document as the rich view's actions make it: a bold run, a centred
// paragraph, a bulleted one, an indented one in another font and size.
void MakeDocument(QTextDocument &doc) {
  QTextCursor c(&doc);
  QTextCharFormat plain;
  plain.setFontPointSize(10);
  QTextCharFormat bold = plain;
  bold.setFontWeight(QFont::Bold);
  c.insertText(QStringLiteral("Plain "), plain);
  c.insertText(QStringLiteral("bold words"), bold);
  // Braces and the backslash are RTF syntax and have to be escaped. The three last characters go
  // from one found in Latin-1, through one that Windows-1252 has but Latin-1 lacks, to one outside
  // both.
  c.insertText(QStringLiteral(" and {braces} \\ \u00e9\u20ac\u4e2d"), plain);
  QTextBlockFormat centred;
  centred.setAlignment(Qt::AlignHCenter);
  c.insertBlock(centred);
  QTextCharFormat italic = plain;
  italic.setFontItalic(true);
  italic.setFontUnderline(true);
  c.insertText(QStringLiteral("Centred"), italic);
  // A fresh block format keeps the centring from carrying over to the bulleted paragraph.
  c.insertBlock(QTextBlockFormat());
  c.createList(QTextListFormat::ListDisc);
  c.insertText(QStringLiteral("Bullet"), plain);
  QTextBlockFormat indented;
  indented.setLeftMargin(36);
  // A negative indent makes a hanging first line: it starts at 36 - 9 = 27, the lines below it at
  // 36.
  indented.setTextIndent(-9);
  indented.setRightMargin(18);
  c.insertBlock(indented);
  // The new paragraph may or may not have joined the bullet's list; currentList() is null if it
  // has not.
  if (c.currentList())
    c.currentList()->remove(c.block());
  // Set once more, because taking a block out of a list can change its indent.
  c.setBlockFormat(indented);
  QTextCharFormat big = plain;
  big.setFontFamilies({QStringLiteral("Serif Face")});
  big.setFontPointSize(16);
  c.insertText(QStringLiteral("Indented"), big);
}

} // namespace

TEST(RichTextRtf, WrittenRtfReadsBackWithItsFormats) {
  QTextDocument doc;
  MakeDocument(doc);
  const QByteArray rtf = DocumentToRtf(doc);
  ASSERT_TRUE(IsRtf(rtf));
  QTextDocument back;
  QString error;
  ASSERT_TRUE(RtfToDocument(rtf, back, error)) << error.toStdString();
  EXPECT_EQ(back.toPlainText(), doc.toPlainText());
  // The four paragraphs are the mixed one, the centred one, the bullet and the indented one; b
  // steps through them in that order.
  ASSERT_EQ(back.blockCount(), 4);
  QTextBlock b = back.begin();
  bool sawBold = false;
  // Each bold fragment overwrites the result, so the last one decides. A further bold run after
  // the right one, or bold words split in two, would make the check fail.
  for (auto it = b.begin(); !it.atEnd(); ++it)
    if (it.fragment().charFormat().fontWeight() >= QFont::Bold)
      sawBold = it.fragment().text() == QStringLiteral("bold words");
  EXPECT_TRUE(sawBold);
  b = b.next();
  // The mask drops the vertical alignment bits, which would otherwise spoil the comparison.
  EXPECT_EQ(b.blockFormat().alignment() & Qt::AlignHorizontal_Mask, Qt::AlignHCenter);
  EXPECT_TRUE(b.begin().fragment().charFormat().fontItalic());
  EXPECT_TRUE(b.begin().fragment().charFormat().fontUnderline());
  b = b.next();
  EXPECT_NE(b.textList(), nullptr);
  EXPECT_EQ(b.text(), QStringLiteral("Bullet"));
  b = b.next();
  // The list must end with the bullet and not run on into the indented paragraph.
  EXPECT_EQ(b.textList(), nullptr);
  EXPECT_DOUBLE_EQ(b.blockFormat().leftMargin(), 36);
  EXPECT_DOUBLE_EQ(b.blockFormat().textIndent(), -9);
  EXPECT_DOUBLE_EQ(b.blockFormat().rightMargin(), 18);
  const QTextCharFormat f = b.begin().fragment().charFormat();
  EXPECT_DOUBLE_EQ(f.fontPointSize(), 16);
  EXPECT_EQ(f.fontFamilies().toStringList().value(0), QStringLiteral("Serif Face"));
}

TEST(RichTextRtf, PlainTextAndDamagedRtf) {
  QTextDocument doc;
  QString error;
  // Text without an RTF header is no error; it is taken over as it stands.
  EXPECT_TRUE(RtfToDocument("just text", doc, error));
  EXPECT_EQ(doc.toPlainText(), QStringLiteral("just text"));
  // Both groups are left open, so the call reports failure and gives a message, yet the text read
  // up to there is kept. It also replaces the 'just text' of the call before.
  EXPECT_FALSE(RtfToDocument("{\\rtf1\\ansi {\\b cut", doc, error));
  EXPECT_FALSE(error.isEmpty());
  EXPECT_EQ(doc.toPlainText(), QStringLiteral("cut"));
  // Foreign RTF: destinations skipped, code page bytes and \u read.
  ASSERT_TRUE(RtfToDocument("{\\rtf1\\ansi{\\fonttbl{\\f0 Arial;}}{\\colortbl;\\red0;}"
                            "{\\*\\generator Other;}caf\\'e9 \\u1076?x\\par next}",
                            doc, error))
      << error.toStdString();
  EXPECT_EQ(doc.toPlainText(), QStringLiteral("caf\u00e9 \u0434x\nnext"));
}

TEST(RichTextRtf, LibreOfficeReadsOurRtfWithItsBoldRuns) {
  QTemporaryDir dir;
  QTextDocument doc;
  MakeDocument(doc);
  const QString rtfFile = dir.filePath(QStringLiteral("value.rtf"));
  QFile f(rtfFile);
  ASSERT_TRUE(f.open(QIODevice::WriteOnly));
  f.write(DocumentToRtf(doc));
  // Closing writes out what is still buffered, so that soffice finds the complete file.
  f.close();
  QProcess soffice;
  // A profile inside the temporary directory keeps the run apart from the user's settings and from
  // a LibreOffice that is already open.
  soffice.start(QStringLiteral("soffice"),
                {QStringLiteral("-env:UserInstallation=") +
                     QUrl::fromLocalFile(dir.filePath(QStringLiteral("profile"))).toString(),
                 QStringLiteral("--headless"), QStringLiteral("--convert-to"),
                 QStringLiteral("html:XHTML Writer File:UTF8"), QStringLiteral("--outdir"),
                 dir.path(), rtfFile});
  // Also false if soffice could not be started. The limit is three minutes, as a first start has
  // to build the new profile.
  ASSERT_TRUE(soffice.waitForFinished(180000));
  ASSERT_EQ(soffice.exitCode(), 0) << soffice.readAllStandardError().toStdString();
  QFile html(dir.filePath(QStringLiteral("value.html")));
  // An exit code of 0 does not prove that a file was written, so opening it is a check of its own.
  ASSERT_TRUE(html.open(QIODevice::ReadOnly)) << soffice.readAllStandardOutput().toStdString();
  const QString text = QString::fromUtf8(html.readAll());
  EXPECT_TRUE(text.contains(QStringLiteral("Plain"))) << text.toStdString();
  EXPECT_TRUE(text.contains(QStringLiteral("{braces} \\ \u00e9\u20ac\u4e2d")));
  EXPECT_TRUE(text.contains(QStringLiteral("Indented")));
  // The bold run's style class is bold, the plain text's is not.
  auto styleOf = [&text](const QString &run) {
    const QRegularExpression span(QStringLiteral("<span class=\"(\\w+)\">") +
                                  QRegularExpression::escape(run));
    const QString cls = span.match(text).captured(1);
    const QRegularExpression rule(QStringLiteral("\\.") + cls +
                                  QStringLiteral("\\s*\\{([^}]*)\\}"));
    // Without a class name the rule pattern would have no name to look for, so a run that is not
    // found gives an empty string.
    return cls.isEmpty() ? QString() : rule.match(text).captured(1);
  };
  EXPECT_TRUE(styleOf(QStringLiteral("bold words")).contains(QStringLiteral("font-weight:bold")))
      << text.toStdString();
  // An empty style would pass the next check without proving anything, so the style has to be
  // found first.
  EXPECT_FALSE(styleOf(QStringLiteral("Plain")).isEmpty());
  EXPECT_FALSE(styleOf(QStringLiteral("Plain")).contains(QStringLiteral("font-weight:bold")));
}
