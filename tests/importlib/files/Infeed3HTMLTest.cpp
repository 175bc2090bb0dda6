#include "importlib/files/Infeed3HTML.h"

#include "tests/importlib/ImportFixture.h"
#include "tests/importlib/files/LibreOfficeConvert.h"

namespace {

class Infeed3HTML : public ImportFixture {
protected:
  // Every row of table `number`, its first `columns` cells joined by "|".
  QStringList Import(const QString &file, int number, int columns, int skip = 0) {
    std::vector<TMemoryDataSet::Field> fields;
    QStringList map;
    for (int c = 1; c <= columns; ++c) {
      fields.push_back({QStringLiteral("c%1").arg(c), F::ftWideString});
      map << QStringLiteral("c%1=%1").arg(c);
    }
    TMemoryDataSet table(fields);
    TInfeed3HTML importer;
    importer.SetDataSet(&table);
    importer.SetFileName(file);
    importer.SetMap(map);
    importer.SetAddType(TInfeedAddType::Append);
    importer.SetTableNumber(number);
    importer.SetSkipFirstRows(skip);
    importer.Execute();
    QStringList rows;
    for (size_t r = 0; r < table.Rows.size(); ++r) {
      QStringList cells;
      for (int c = 1; c <= columns; ++c)
        cells << table.Value(int(r), QStringLiteral("c%1").arg(c)).toString();
      rows << cells.join(u'|');
    }
    return rows;
  }
};

const QByteArray TwoTables =
    "<html><head><script>document.write('<table><tr><td>x</td></tr></table>')</script></head>"
    "<body><table><tr><th>h1</th><th>h2</th></tr><tr><td>a</td><td>b</td></tr></table>"
    "<p>between</p>"
    "<table><thead><tr><td>name</td><td>qty</td></tr></thead>"
    "<tbody><tr><td> one\n  two </td><td>1</td></tr>"
    "<tr><td>short<br>row</td></tr>"
    "<tr><td><b>bold</b> and <i>it</i></td><td>&lt;3&amp;</td></tr></tbody></table>"
    "</body></html>";

TEST_F(Infeed3HTML, TheChosenTableRowByRow) {
  const QString file = Write("page.html", TwoTables);
  EXPECT_EQ(Import(file, 2, 2),
            QStringList({"name|qty", "one two|1", "short\nrow|", "bold and it|<3&"}));
  EXPECT_EQ(Import(file, 2, 2, 1), QStringList({"one two|1", "short\nrow|", "bold and it|<3&"}));
  EXPECT_EQ(Import(file, 1, 3), QStringList({"h1|h2|", "a|b|"}));
  EXPECT_TRUE(Import(file, 0, 1).isEmpty());
  EXPECT_TRUE(Import(file, 3, 1).isEmpty());
}

TEST_F(Infeed3HTML, NestedTablesAndRowLimits) {
  THTMLFile page;
  page.LoadFromBytes("<table><tr><td>outer<table><tr><td>inner</td></tr></table></td></tr>"
                     "<tr><td>2</td></tr><tr><td>3</td></tr><tr><td>4</td></tr></table>");
  ASSERT_EQ(page.TableList().size(), 2u);
  EXPECT_EQ(page.TableList()[0].Rows.size(), 4u) << "the inner rows are not the outer table's";
  EXPECT_EQ(page.TableList()[0].Rows[0].Cells[0].Text, QStringLiteral("outer\ninner"));
  EXPECT_EQ(page.TableList()[1].Rows[0].Cells[0].Text, QStringLiteral("inner"));

  THTMLFile limited;
  limited.LoadFromBytes("<table><tr><td>1</td></tr><tr><td>2</td></tr><tr><td>3</td></tr>"
                        "<tr><td>4</td></tr></table>",
                        2);
  EXPECT_EQ(limited.TableList()[0].Rows.size(), 3u);
}

TEST_F(Infeed3HTML, PagesAreDecodedByTheirDeclaredCharacterSet) {
  const QString rows = QStringLiteral("<table><tr><td>Вода</td><td>В\u00A0поле</td></tr>"
                                      "<tr><td>Ёж</td><td>щ</td></tr></table>");
  const QByteArray cp1251 =
      QByteArray("<html><head><meta http-equiv=\"Content-Type\" "
                 "content=\"text/html; charset=windows-1251\"></head><body>") +
      UnicodeToEncoding(rows, ctCp1251) + "</body></html>";
  const QByteArray utf8 =
      "<html><head><meta charset=\"utf-8\"></head><body>" + rows.toUtf8() + "</body></html>";
  const QByteArray undeclared = "<body>" + rows.toUtf8() + "</body>";
  const QStringList expected = {QStringLiteral("Вода|В\u00A0поле"), QStringLiteral("Ёж|щ")};
  EXPECT_EQ(Import(Write("cp.html", cp1251), 1, 2), expected);
  EXPECT_EQ(Import(Write("utf.html", utf8), 1, 2), expected);
  EXPECT_EQ(Import(Write("none.html", undeclared), 1, 2), expected);
  EXPECT_EQ(THTMLFile::DeclaredCharset(cp1251), QByteArray("windows-1251"));
}

TEST_F(Infeed3HTML, MissingFilesAreReported) {
  THTMLFile page;
  EXPECT_EQ(ErrorOf([&] { page.Load(); }), QStringLiteral("File name is not defined"));
  page.SetFileName(FDir.filePath("none.html"));
  EXPECT_EQ(ErrorOf([&] { page.Load(); }),
            QStringLiteral("File %1 not found").arg(FDir.filePath("none.html")));
  EXPECT_FALSE(page.Loaded());
}

// LibreOffice writes a grid as an HTML table; every cell text comes back.
TEST_F(Infeed3HTML, TableWrittenByLibreOffice) {
  Write("grid.csv", QByteArray("name,qty,note\n"
                               "\"a<b & \"\"c\"\"\",3,Вода\n"
                               "Ёлка,-7.25,\n"
                               "x,,\"line one\nline two\"\n"));
  QString error;
  const QString converted = ConvertWithLibreOffice(
      FDir.filePath("grid.csv"), "CSV:44,34,76,1,,0,false,true", "html", "HTML (StarCalc)", error);
  ASSERT_FALSE(converted.isEmpty()) << error.toStdString();
  EXPECT_EQ(Import(converted, 1, 3), QStringList({"name|qty|note", "a<b & \"c\"|3|Вода",
                                                  "Ёлка|-7.25|", "x||line one\nline two"}));
}

} // namespace
