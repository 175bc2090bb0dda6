/*
 * Checks the RTF exporter at three depths: the escaping of single texts, the exact bytes of whole
 * documents, and the text LibreOffice reads back from an exported file. The byte tests fill a
 * MemoryDataSet, set options on a TOutfeed4RTF and take the result from memory through Export. The
 * last test writes a real file instead and hands its name to ReadAsText, which needs soffice on
 * the PATH. Between them a list of styles goes to an ini file and back with no exporter involved.
 */
#include "exportlib/formats/Outfeed4RTF.h"

#include "exportlib/core/Outfeed4IniFiles.h"

#include "MemoryDataSet.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QUrl>

namespace {

QByteArray Export(TOutfeed4RTF &exporter) {
  TMemoryStream stream;
  exporter.ExportToStream(&stream);
  return stream.Bytes();
}

TEST(RtfText, EscapesEveryCharacterAsUnicode) {
  const struct {
    QString in, out;
  } cases[] = {
      {"a{b}", "\\u97?\\u123?\\u98?\\u125?"},
      {"x\\y", "\\u120?\\\\\\u121?"},
      {"1\r\n2\n3", "\\u49?\\par \\u50?\\par \\u51?"},
      {QStringLiteral("é€"), "\\u233?\\u8364?"},
      // Code units above 32767 are negative; a pair stays two escapes.
      {QStringLiteral("\uFFFD😀"), "\\u-3?\\u-10179?\\u-8704?"},
  };
  for (const auto &c : cases)
    EXPECT_EQ(TOutfeed4RTF::EscapeText(c.in), c.out) << c.in.toStdString();
}

TEST(RtfDocument, TablesFirstThenTheBodyInSevenBitText) {
  MemoryDataSet ds;
  ds.AddField(QStringLiteral("Name"), TOutfeedFieldType::ftWideString, 10);
  ds.AppendRow({QStringLiteral("Ωμέγα")});
  TOutfeed4RTF exporter;
  exporter.SetDataSet(&ds);
  exporter.Options().DataStyle.FontName = QStringLiteral("Courier New");
  // Landscape adds its own line and swaps the paper sides: 16838 by 11906, where the portrait
  // document further down has 11906 by 16838.
  exporter.Options().PageOrientation = poLandscape;
  exporter.SetCharsetType(ectUTF16); // makes no difference to the bytes
  const QByteArray rtf = Export(exporter);
  // Without the cast a byte of 128 or more would be negative where char is signed, and would pass.
  for (char c : rtf)
    ASSERT_TRUE(static_cast<unsigned char>(c) < 128) << rtf.toStdString();
  // The caption's Arial takes font 0 and the data's Courier New font 1, which the \f1 after the
  // colour table then selects.
  EXPECT_TRUE(rtf.startsWith("{\\rtf1\\ansi\\deff0\\deftab720\r\n"
                             "{\\fonttbl{\\f0\\fnil Arial;}{\\f1\\fnil Courier New;}}"))
      << rtf.toStdString();
  // The white background first met in a cell joins the colour table as 1.
  EXPECT_TRUE(rtf.contains("}\r\n{\\colortbl\\red0\\green0\\blue0;\\red255\\green255\\blue255;}"
                           "\r\n\\f1\\fs20\r\n\\landscape\r\n\\paperw16838\r\n\\paperh11906\r\n"));
  EXPECT_TRUE(rtf.contains("\\cbpat1"));
  EXPECT_TRUE(rtf.endsWith("\\pard\r\n}"));
}

// The styles repeat over the rows, row i taking style i mod 3. Size 11 falls on rows 0, 3 and 6,
// size 13 on rows 2 and 5; RTF counts font sizes in half points, hence three \fs22 and two \fs26.
TEST(RtfDocument, StripStylesFollowTheRows) {
  MemoryDataSet ds;
  ds.AddField(QStringLiteral("N"), TOutfeedFieldType::ftInteger);
  for (int i = 0; i < 7; ++i)
    ds.AppendRow({i});
  TOutfeed4RTF exporter;
  exporter.SetDataSet(&ds);
  exporter.SetAllowCaptions(false);
  exporter.Options().StripType = stRow;
  for (int size : {11, 12, 13}) {
    TrtfStyle s;
    s.FontSize = size;
    exporter.Options().StripStyles.push_back(s);
  }
  const QString rtf = QString::fromLatin1(Export(exporter));
  EXPECT_EQ(rtf.count(QStringLiteral("\\fs22")), 3) << rtf.toStdString();
  EXPECT_EQ(rtf.count(QStringLiteral("\\fs26")), 2);
}

// Both styles in Arial: the data font is font 0, the caption's entry
// being found first.
TEST(RtfDocument, TheDataFontSharesTheCaptionsEntry) {
  MemoryDataSet ds;
  ds.AddField(QStringLiteral("N"), TOutfeedFieldType::ftInteger);
  ds.AppendRow({1});
  TOutfeed4RTF exporter;
  exporter.SetDataSet(&ds);
  const QByteArray rtf = Export(exporter);
  EXPECT_TRUE(rtf.contains("\\colortbl\\red0\\green0\\blue0;\\red255\\green255\\blue255;}\r\n"
                           "\\f0\\fs20\r\n\\paperw11906\r\n\\paperh16838\r\n"))
      << rtf.toStdString();
}

TEST(RtfStyles, StyleFilesKeepEveryPropertyAndReadInTheFilesOrder) {
  QTemporaryDir dir;
  const QString path = dir.filePath(QStringLiteral("styles.ini"));
  // Each property is changed in just one of the three styles, so a value that lands in the wrong
  // style or under the wrong key shows up below.
  std::vector<TrtfStyle> styles(3);
  styles[0].FontName = QStringLiteral("Courier New");
  styles[0].FontStyle = Graphics::fsBold | Graphics::fsStrikeOut;
  styles[1].FontSize = 14;
  styles[1].FontColor = 0x123456;
  styles[1].BackgroundColor = 0xABCDEF;
  styles[1].AllowHighlight = false;
  styles[2].Alignment = talFill;
  styles[2].HighlightColor = 0x00FF00;
  styles[2].AllowBackground = false;
  {
    // The writer lives in its own block, so it is flushed and gone before the same path is opened
    // for reading.
    auto file = TQIniFile::CreateWritingVersion(path, 1);
    file->WriteString(QStringLiteral("Other"), QStringLiteral("x"), QStringLiteral("y"));
    SaveRtfStylesToIniFile(styles, *file, QStringLiteral("Strip"));
    // Sections are found by prefix whatever the case: "strip9" counts for "STRIP" while "Other"
    // does not, which makes four styles from the three saved.
    file->WriteInteger(QStringLiteral("strip9"), QStringLiteral("Alignment"), 99);
    file->UpdateFile();
  }
  TQIniFile file(path);
  const std::vector<TrtfStyle> back = LoadRtfStylesFromIniFile(file, QStringLiteral("STRIP"));
  ASSERT_EQ(back.size(), 4u);
  for (int i = 0; i < 3; ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(back[i].FontName, styles[i].FontName);
    EXPECT_EQ(back[i].FontSize, styles[i].FontSize);
    EXPECT_EQ(back[i].FontColor, styles[i].FontColor);
    EXPECT_EQ(back[i].FontStyle, styles[i].FontStyle);
    EXPECT_EQ(back[i].BackgroundColor, styles[i].BackgroundColor);
    EXPECT_EQ(back[i].HighlightColor, styles[i].HighlightColor);
    EXPECT_EQ(back[i].AllowHighlight, styles[i].AllowHighlight);
    EXPECT_EQ(back[i].AllowBackground, styles[i].AllowBackground);
    EXPECT_EQ(back[i].Alignment, styles[i].Alignment);
  }
  // a section of only a bad alignment: the defaults
  EXPECT_EQ(back[3].Alignment, talLeft);
  EXPECT_EQ(back[3].FontName, QStringLiteral("Arial"));
}

// The document as LibreOffice reads it, as UTF-8 text.
QString ReadAsText(const QString &file, QString &error) {
  // A profile of its own keeps the run apart from a LibreOffice the user has open; being static,
  // it is set up once and serves later calls too.
  static QTemporaryDir profile;
  QTemporaryDir out;
  QProcess soffice;
  soffice.start(
      QStringLiteral("soffice"),
      {QStringLiteral("-env:UserInstallation=") + QUrl::fromLocalFile(profile.path()).toString(),
       QStringLiteral("--headless"), QStringLiteral("--convert-to"),
       QStringLiteral("txt:Text (encoded):UTF8"), QStringLiteral("--outdir"), out.path(), file});
  if (!soffice.waitForFinished(120000) || soffice.exitCode() != 0) {
    error = QString::fromLocal8Bit(soffice.readAllStandardError());
    return QString();
  }
  // The converter names its output after the input, so t.rtf gives t.txt in the output directory.
  QFile txt(out.filePath(QFileInfo(file).completeBaseName() + QStringLiteral(".txt")));
  if (!txt.open(QIODevice::ReadOnly)) {
    error = QStringLiteral("no text file");
    return QString();
  }
  QString text = QString::fromUtf8(txt.readAll());
  if (text.startsWith(QChar(0xFEFF)))
    text.remove(0, 1);
  return text;
}

TEST(RtfRead, AwkwardValuesComeBackThroughLibreOffice) {
  MemoryDataSet ds;
  ds.AddField(QStringLiteral("Name"), TOutfeedFieldType::ftWideString, 30);
  ds.AddField(QStringLiteral("Amount"), TOutfeedFieldType::ftInteger);
  const QString values[] = {QStringLiteral("a{b}\\c\\"), QStringLiteral("\\par not a word"),
                            QStringLiteral("Ωμέγα 漢字 😀"), QStringLiteral("He said \"hi\"")};
  for (int i = 0; i < 4; ++i)
    ds.AppendRow({values[i], i + 1});
  QTemporaryDir dir;
  TOutfeed4RTF exporter;
  exporter.SetDataSet(&ds);
  exporter.SetHeader({QStringLiteral("Head {1}")});
  exporter.SetFooter({QStringLiteral("Foot \\2")});
  exporter.SetFileName(dir.filePath(QStringLiteral("t.rtf")));
  exporter.Execute();
  QString error;
  const QString text = ReadAsText(exporter.FileName(), error);
  ASSERT_FALSE(text.isEmpty()) << error.toStdString();
  // Layout is not under test, so the lines are trimmed and blank ones dropped. What remains starts
  // with the header and ends with the footer, and each cell stands on a line of its own.
  QStringList lines = text.split(QRegularExpression(QStringLiteral("\r?\n")));
  for (QString &line : lines)
    line = line.trimmed();
  lines.removeAll(QString());
  SCOPED_TRACE(text.toStdString());
  EXPECT_EQ(lines.value(0), QStringLiteral("Head {1}"));
  EXPECT_TRUE(lines.contains(QStringLiteral("Name")));
  for (const QString &v : values)
    EXPECT_TRUE(lines.contains(v)) << v.toStdString();
  EXPECT_TRUE(lines.contains(QStringLiteral("4")));
  EXPECT_EQ(lines.value(lines.size() - 1), QStringLiteral("Foot \\2"));
}

} // namespace
