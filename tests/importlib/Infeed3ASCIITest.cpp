/*
 * Runs TInfeed3ASCII over small text files and checks the rows that reach an in-memory dataset. A
 * test hands the importer, table, file and map to Prepare, adjusts separator, encoding or row
 * limits, and calls Execute. Map entries come in two shapes: field=column for separated text and
 * field=start;length for fixed-width text. The last test takes its input from a LibreOffice
 * conversion, so the quoting rules of a foreign writer are checked too.
 */
#include "tests/importlib/ImportFixture.h"

#include <QProcess>
#include <QStandardPaths>

class Infeed3ASCII : public ImportFixture {};

TEST_F(Infeed3ASCII, CutsFixedWidthLines) {
  TMemoryDataSet table({{"a", F::ftWideString}, {"b", F::ftWideString}, {"n", F::ftInteger}});
  const QString file = Write("fixed.txt", "abcdef  12\r\n\r\n   \r\nxyz\r\nuvwxyz 345");
  TInfeed3ASCII importer;
  // Starts count from 0 and slices may overlap. In "abcdef  12", b=4;5 covers characters 4 to 8
  // and gives "ef  1", while n=7;3 covers 7 to 9 and gives " 12".
  Prepare(importer, table, file, {"a=0;3", "b=4;5", "n=7;3"});
  importer.SetComma('\0');
  // Trimming works on the ends of a value, so the two blanks inside "ef  1" stay.
  importer.SetAutoTrimValue(true);
  importer.Execute();
  ASSERT_EQ(table.Rows.size(), 3u) << "empty and blank lines are passed over";
  EXPECT_EQ(table.Value(0, "a"), QVariant(QStringLiteral("abc")));
  EXPECT_EQ(table.Value(0, "b"), QVariant(QStringLiteral("ef  1")));
  EXPECT_EQ(table.Value(0, "n"), QVariant(qint64(12)));
  EXPECT_EQ(table.Value(1, "a"), QVariant(QStringLiteral("xyz")));
  // The line "xyz" ends before positions 4 and 7. A slice that starts past the end becomes an
  // empty string in a text field but null in an integer field.
  EXPECT_EQ(table.Value(1, "b"), QVariant(QString()));
  EXPECT_TRUE(table.Value(1, "n").isNull());
  EXPECT_EQ(table.Value(2, "n"), QVariant(qint64(345)));

  // The entry b=4 has no length. SetMap accepts it, and the error comes from Execute.
  importer.SetMap({"a=0;3", "b=4"});
  EXPECT_EQ(ErrorOf([&] { importer.Execute(); }), QStringLiteral("Missing definition of map"));
}

TEST_F(Infeed3ASCII, SkipsFirstRecordsAndLimitsTheCount) {
  TMemoryDataSet table({{"id", F::ftInteger}, {"extra", F::ftWideString}});
  const QString file = Write("s.csv", "head1\n\nhead2\n1\n2,x\n3\n4\n5\n");
  TInfeed3ASCII importer;
  Prepare(importer, table, file, {"id=1", "extra=5"});
  // The empty line does not use up one of the two skipped rows: head1 and head2 go, and the first
  // record is "1".
  importer.SetSkipFirstRows(2);
  // The limit counts records after the skipped rows, so 1, 2 and 3 are imported while 4 and 5 are
  // left.
  importer.SetImportRecCount(3);
  int records = 0;
  importer.OnImportRecord = [&](TInfeed3 *) { ++records; };
  importer.Execute();
  ASSERT_EQ(table.Rows.size(), 3u);
  EXPECT_EQ(table.Value(0, "id"), QVariant(qint64(1)));
  EXPECT_EQ(table.Value(2, "id"), QVariant(qint64(3)));
  // A map column beyond the record gives an empty value, not an error.
  EXPECT_EQ(table.Value(1, "extra"), QVariant(QString()));
  EXPECT_EQ(records, 3);
  EXPECT_FALSE(importer.HasErrors());
}

TEST_F(Infeed3ASCII, ReadsTheChosenCharacterSetUnlessAMarkSaysOtherwise) {
  struct Case {
    const char *name;
    QByteArray bytes;
    TZfdCharsetType encoding;
    QString expected;
  };
  // In the latin2 bytes the letter d is written as \x64, because a plain d after \xf3 would be
  // read as a further hex digit of that escape. The last case pairs a UTF-8 mark with ctCp1251 to
  // show that the mark wins over the chosen encoding.
  const Case cases[] = {
      {"cp1251.csv", QByteArray("\xcf\xf0\xe8\xe2\xe5\xf2;1\n"), TZfdCharsetType::ctCp1251,
       QString::fromUtf8("Привет")},
      {"latin2.csv", QByteArray("\xa3\xf3\x64\xbc;1\n"), TZfdCharsetType::ctLatin2,
       QString::fromUtf8("Łódź")},
      {"koi8.csv", QByteArray("\xf0\xd2\xc9\xd7\xc5\xd4;1\n"), TZfdCharsetType::ctKoi8r,
       QString::fromUtf8("Привет")},
      {"ansi.csv", QByteArray("caf\xe9 \x80;1\n"), TZfdCharsetType::ctWinDefined,
       QString::fromUtf8("café €")},
      {"bom.csv", QByteArray("\xEF\xBB\xBF") + QString::fromUtf8("Grüße;1\n").toUtf8(),
       TZfdCharsetType::ctCp1251, QString::fromUtf8("Grüße")},
  };
  for (const Case &c : cases) {
    TMemoryDataSet table({{"name", F::ftWideString}, {"n", F::ftInteger}});
    TInfeed3ASCII importer;
    Prepare(importer, table, Write(c.name, c.bytes), {"name=1", "n=2"});
    importer.SetComma(';');
    importer.SetEncoding(c.encoding);
    importer.Execute();
    // The assertion ends the test before Value(0, ...) could read a row that is not there.
    ASSERT_EQ(table.Rows.size(), 1u) << c.name;
    EXPECT_EQ(table.Value(0, "name"), QVariant(c.expected)) << c.name;
  }
}

TEST_F(Infeed3ASCII, ImportsACSVWrittenByTheSpreadsheetProgram) {
  const QString soffice = QStandardPaths::findExecutable(QStringLiteral("soffice"));
  // A machine without the program fails the test instead of skipping it.
  ASSERT_FALSE(soffice.isEmpty()) << "soffice is installed by scripts/setup";
  // A flat spreadsheet document with texts that need quoting and numbers.
  struct Row {
    QString name;
    double amount;
    QString note;
  };
  // The texts hold quotes, the semicolon used as separator below, a line break, non-Latin letters
  // and an empty value.
  const QList<Row> rows{
      {QStringLiteral("Smith, John"), 1234.5, QStringLiteral("say \"hi\"")},
      {QString::fromUtf8("Łódź; Zürich"), -0.25, QStringLiteral("two\nlines")},
      {QString::fromUtf8("日本"), 1e6, QString()},
  };
  // The ampersand has to go first. Replaced last, it would turn the "&lt;" made from "<" into
  // "&amp;lt;".
  auto xml = [](QString s) {
    return s.replace('&', "&amp;").replace('<', "&lt;").replace('>', "&gt;");
  };
  QString doc = QStringLiteral(
      "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
      "<office:document xmlns:office=\"urn:oasis:names:tc:opendocument:xmlns:office:1.0\" "
      "xmlns:table=\"urn:oasis:names:tc:opendocument:xmlns:table:1.0\" "
      "xmlns:text=\"urn:oasis:names:tc:opendocument:xmlns:text:1.0\" office:version=\"1.2\" "
      "office:mimetype=\"application/vnd.oasis.opendocument.spreadsheet\">"
      "<office:body><office:spreadsheet><table:table table:name=\"Data\">");
  for (const Row &r : rows) {
    doc += QStringLiteral("<table:table-row>");
    doc += QStringLiteral("<table:table-cell office:value-type=\"string\"><text:p>%1</text:p>"
                          "</table:table-cell>")
               .arg(xml(r.name));
    // Both %1 marks take the same number. With 15 significant digits 1e6 is written as 1000000,
    // without an exponent.
    doc += QStringLiteral("<table:table-cell office:value-type=\"float\" office:value=\"%1\">"
                          "<text:p>%1</text:p></table:table-cell>")
               .arg(r.amount, 0, 'g', 15);
    doc += QStringLiteral("<table:table-cell office:value-type=\"string\">");
    // Each line of the note becomes its own paragraph. Splitting an empty note still yields one
    // empty string, hence one empty paragraph.
    for (const QString &p : r.note.split('\n'))
      doc += QStringLiteral("<text:p>%1</text:p>").arg(xml(p));
    doc += QStringLiteral("</table:table-cell></table:table-row>");
  }
  doc += QStringLiteral("</table:table></office:spreadsheet></office:body></office:document>\n");
  const QString source = Write("sheet.fods", doc.toUtf8());

  QProcess process;
  process.setProcessChannelMode(QProcess::MergedChannels);
  // The private profile folder keeps the conversion apart from the user's own settings and from an
  // instance already running. In the filter options 59 and 34 are the character codes of the
  // semicolon and the double quote, so the first must agree with SetComma below.
  process.start(soffice,
                {QStringLiteral("-env:UserInstallation=file://") + FDir.filePath("profile"),
                 QStringLiteral("--headless"), QStringLiteral("--convert-to"),
                 QStringLiteral("csv:Text - txt - csv (StarCalc):59,34,76"),
                 QStringLiteral("--outdir"), FDir.path(), source});
  // waitForFinished also returns true when the program ends with an error code, so the check for
  // the CSV file below is what proves the conversion.
  ASSERT_TRUE(process.waitForFinished(180000)) << process.readAll().toStdString();
  const QString csv = FDir.filePath("sheet.csv");
  ASSERT_TRUE(QFile::exists(csv)) << process.readAll().toStdString();

  TMemoryDataSet table(
      {{"name", F::ftWideString}, {"amount", F::ftFloat}, {"note", F::ftWideMemo}});
  TInfeed3ASCII importer;
  Prepare(importer, table, csv, {"name=1", "amount=2", "note=3"});
  importer.SetComma(';');
  importer.Formats().SetThousandSeparator(QChar());
  importer.Execute();
  ASSERT_EQ(table.Rows.size(), static_cast<size_t>(rows.size())) << ReadFile(csv).toStdString();
  for (int i = 0; i < rows.size(); ++i) {
    EXPECT_EQ(table.Value(i, "name"), QVariant(rows[i].name)) << i;
    EXPECT_EQ(table.Value(i, "amount"), QVariant(rows[i].amount)) << i;
    QString note = table.Value(i, "note").toString();
    // Either style of line break inside the quoted note is accepted, since CRLF is reduced to LF
    // before the comparison.
    note.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    EXPECT_EQ(note, rows[i].note) << i;
  }
  EXPECT_FALSE(importer.HasErrors());
}
