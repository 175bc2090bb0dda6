/*
 * Checks the LaTeX document an exporter writes: its exact layout, the escaping of special
 * characters, the older dialect, code pages and an aborted run. The fixture ties an exporter to an
 * in-memory dataset of two columns, and Export runs it into a stream and returns the text. The
 * last test builds its own dataset, writes a real file, compiles it with pdflatex and reads the
 * printed values back with pdftotext, so it needs both programs installed.
 */
#include "exportlib/formats/Outfeed4LaTeX.h"

#include "MemoryDataSet.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

namespace {

class LaTeXExport : public ::testing::Test {
protected:
  // The text column becomes an l column of the table and the integer an r column, which gives the
  // {|l|r|} the tests expect.
  void SetUp() override {
    ds.AddField(QStringLiteral("Name"), TOutfeedFieldType::ftWideString, 40);
    ds.AddField(QStringLiteral("Amount"), TOutfeedFieldType::ftInteger);
    exporter.SetDataSet(&ds);
  }
  // Decodes the output as UTF-8, so a test that sets another charset has to look at the stream's
  // bytes itself.
  QString Export() {
    TMemoryStream stream;
    exporter.ExportToStream(&stream);
    return QString::fromUtf8(stream.Bytes());
  }
  // Declared before the exporter, which is therefore destroyed first, while the dataset it was
  // given still exists.
  MemoryDataSet ds;
  TOutfeed4LaTeX exporter;
};

TEST_F(LaTeXExport, WritesTheDocumentAroundOneRuledTable) {
  ds.AppendRow({QStringLiteral("a<b"), 1000});
  EXPECT_EQ(Export(), QStringLiteral("\\documentclass[a4paper]{article}\r\n"
                                     "\\usepackage[utf8]{inputenc}\r\n"
                                     "\\usepackage[english]{babel}\r\n"
                                     "\\begin{document}\r\n"
                                     "\r\n"
                                     "\\par\\bigskip\r\n"
                                     "\\begin{tabular}{|l|r|}\r\n"
                                     "\\hline\r\n"
                                     "Name & Amount\r\n"
                                     "\\\\\r\n"
                                     "\\hline\r\n"
                                     "a$<$b & 1,000\r\n"
                                     "\\\\\r\n"
                                     "\\hline\r\n"
                                     "\\end{tabular}\r\n"
                                     "\r\n"
                                     "\\end{document}\r\n"));
}

TEST_F(LaTeXExport, EscapesEverySpecialCharacter) {
  // Replacements must not be escaped again: the braces of \textbackslash{} stay bare although a
  // brace in the input gets a backslash. A CR LF pair gives one blank, not two; a tab gives a
  // blank too, while the NUL, escape and form feed characters vanish.
  const struct {
    QString in, out;
  } cases[] = {
      {"a<b>c", "a$<$b$>$c"},
      {"x\\y", "x\\textbackslash{}y"},
      {"50% & $5 #1 _a {b}", "50\\% \\& \\$5 \\#1 \\_a \\{b\\}"},
      {"~^", "\\textasciitilde{}\\textasciicircum{}"},
      {"line1\r\nline2\nline3", "line1 line2 line3"},
      {QStringLiteral("nul") + QChar(0) + "esc\x1B" + "ff\x0C" + "tab\tend", "nulescfftab end"},
      {"Ωμέγα", "Ωμέγα"},
  };
  for (const auto &c : cases)
    EXPECT_EQ(exporter.NormalString(c.in), c.out) << c.in.toStdString();
}

TEST_F(LaTeXExport, OlderDialectHasNoPackagesAndCodePagesFollowTheBytes) {
  // In this dialect the preamble line set below is left out as well, and the empty parameters drop
  // the square brackets. With no captions and no rows, a single rule remains in the table.
  exporter.Options()->SetLaTeXVersion(LaTeX209);
  exporter.Options()->SetDocumentParams(QString());
  exporter.Options()->SetDocumentStyle(dsBook);
  exporter.SetPreambula({QStringLiteral("\\usepackage{x}")});
  exporter.SetAllowCaptions(false);
  exporter.SetHeader({QStringLiteral("Head")});
  QString text = Export();
  EXPECT_TRUE(text.startsWith(QStringLiteral("\\documentstyle{book}\r\n\\begin{document}\r\n\r\n"
                                             "Head\r\n\\par\\bigskip\r\n\\begin{tabular}{|l|r|}\r\n"
                                             "\\hline\r\n\\end{tabular}")));

  exporter.Options()->SetCodePage(-1);
  // The -1 is resolved at once: the getter already returns a real code page, which the inputenc
  // line then names.
  EXPECT_EQ(exporter.Options()->CodePage(), 1252);
  exporter.Options()->SetLaTeXVersion(LaTeX2e);
  exporter.SetCharsetType(ectLocalANSI);
  ds.AppendRow({QStringLiteral("Café"), 1});
  // Read as raw bytes because é is the single byte E9 in this code page, which UTF-8 decoding
  // would not keep.
  TMemoryStream stream;
  exporter.ExportToStream(&stream);
  EXPECT_TRUE(stream.Bytes().contains("\\usepackage[cp1252]{inputenc}"));
  EXPECT_TRUE(stream.Bytes().contains("Caf\xE9 & 1"));
}

TEST_F(LaTeXExport, AbortBeforeTheRowsStillClosesTheDocument) {
  // The abort comes before the caption line too, so the two rules follow each other with nothing
  // between them, but the table and the document are still closed.
  exporter.OnBeginExport = [](TOutfeed4 *s) { s->Abort(); };
  EXPECT_TRUE(Export().endsWith(
      QStringLiteral("\\hline\r\n\\hline\r\n\\end{tabular}\r\n\r\n\\end{document}\r\n")));
}

TEST(LaTeXCompile, TheExportOfAwkwardValuesCompiles) {
  MemoryDataSet ds;
  // The underscore puts a special character into the caption, which has to be escaped like the
  // values.
  ds.AddField(QStringLiteral("Name_1"), TOutfeedFieldType::ftWideString, 40);
  ds.AddField(QStringLiteral("Amount"), TOutfeedFieldType::ftInteger);
  ds.AddField(QStringLiteral("Note"), TOutfeedFieldType::ftWideString, 40);
  const QString special = QStringLiteral("# $ % & \\ ^ _ { } ~ < >");
  ds.AppendRow({QStringLiteral("Smith; John"), 1000000, QStringLiteral("He said \"hi\"")});
  ds.AppendRow({QStringLiteral("line1\r\nline2"), 5, QVariant()});
  ds.AppendRow({special, -1234, QStringLiteral("Café, naïve")});
  ds.AppendRow(
      {QStringLiteral("esc\x1B, ff\x0C, nul") + QChar(0) + QStringLiteral("\tend"), 7, QVariant()});
  QTemporaryDir dir;
  TOutfeed4LaTeX exporter;
  exporter.SetDataSet(&ds);
  exporter.SetFileName(dir.filePath(QStringLiteral("table.tex")));
  exporter.Execute();

  QProcess latex;
  latex.setWorkingDirectory(dir.path());
  // Nonstop mode keeps pdflatex from waiting for input, and halt-on-error makes the first error
  // end the run with a nonzero exit code, which the check below relies on.
  latex.start(QStringLiteral("pdflatex"),
              {QStringLiteral("-interaction=nonstopmode"), QStringLiteral("-halt-on-error"),
               QStringLiteral("table.tex")});
  // Also fails when the program could not be started.
  ASSERT_TRUE(latex.waitForFinished(120000));
  ASSERT_EQ(latex.exitCode(), 0) << latex.readAllStandardOutput().toStdString();
  QProcess text;
  text.start(QStringLiteral("pdftotext"),
             {dir.filePath(QStringLiteral("table.pdf")), QStringLiteral("-")});
  ASSERT_TRUE(text.waitForFinished(60000));
  // An accented letter may be extracted as a letter plus a combining accent; form C joins them so
  // that Café matches the literal.
  const QString pdf =
      QString::fromUtf8(text.readAllStandardOutput()).normalized(QString::NormalizationForm_C);
  SCOPED_TRACE(pdf.toStdString());
  // The special characters print as themselves (the text extraction drops
  // the blanks between them).
  EXPECT_TRUE(pdf.contains(QStringLiteral("Smith; John")));
  EXPECT_TRUE(pdf.contains(QStringLiteral("1,000,000")));
  EXPECT_TRUE(pdf.contains(QStringLiteral("Café")));
  EXPECT_TRUE(pdf.contains(QStringLiteral("#$%&\\")));
  EXPECT_TRUE(pdf.contains(QStringLiteral("{}")));
  EXPECT_TRUE(pdf.contains(QStringLiteral("<>")));
  EXPECT_TRUE(pdf.contains(QStringLiteral("line1 line2")));
  // The control characters are gone and the tab before "end" has become a blank.
  EXPECT_TRUE(pdf.contains(QStringLiteral("esc, ff, nul end")));
}

} // namespace
