/*
 * Checks how nodes picked by an XPath turn into a matrix of cells, and how the importer feeds that
 * matrix to a data set. Row 0 is a header, columns 1 and 2 are the node name and its text, and the
 * attributes or child nodes found follow as further columns. The tests read the matrix directly
 * first, then through a whole import.
 */
#include "importlib/files/Infeed3XMLDoc.h"

#include "tests/importlib/ImportFixture.h"

namespace {

class Infeed3XMLDoc : public ImportFixture {
protected:
  // The matrix row by row, cells joined by "|".
  static QStringList Matrix(const TXMLDocFile &doc) {
    QStringList rows;
    for (int r = 0; r < doc.RowCount(); ++r) {
      QStringList cells;
      for (int c = 0; c < doc.ColCount(); ++c)
        cells << doc.Cells(c, r);
      rows << cells.join(u'|');
    }
    return rows;
  }
  static QStringList Matrix(const QByteArray &xml, const QString &xpath, TXMLDataLocation where) {
    TXMLDocFile doc;
    doc.LoadFromBytes(xml);
    doc.SetDataLocation(where);
    doc.SetXPath(xpath);
    return Matrix(doc);
  }
};

TEST_F(Infeed3XMLDoc, AttributesBecomeColumnsInOrderOfFirstAppearance) {
  const QByteArray xml =
      "<root><item id=\"1\" name=\"one\"/><!-- note --><item id=\"2\" "
      "name=\"two\">text</item><item name=\"three\" id=\"3\" late=\"x\"/></root>";
  // The third item gives name before id, yet its values land under the columns the first item set
  // up. A column that first appears late, as "late" does, is blank in the rows before it.
  EXPECT_EQ(Matrix(xml, "/root/item", tlAttributes),
            QStringList({"Node name|Text|id|name|late", "item||1|one|", "item|text|2|two|",
                         "item||3|three|x"}));
  EXPECT_EQ(Matrix(xml, "", tlAttributes), QStringList({"|"})) << "an empty XPath selects nothing";
  EXPECT_EQ(Matrix(xml, "/root/none", tlAttributes), QStringList({"Node name|Text"}));
}

TEST_F(Infeed3XMLDoc, ChildNodesBecomeColumnsByName) {
  const QByteArray xml = "<root>\n  <item><id>1</id><name> one </name></item>\n"
                         "  <item><name>two</name><id>2</id>tail<!--c--></item>\n</root>";
  // The text cell joins the text of all descendants in document order, so "two", "2" and "tail"
  // give "two2tail". The comment stays out of it and shows only under #comment.
  EXPECT_EQ(Matrix(xml, "//item", tlSubNodes),
            QStringList({"Node name|Text|id|name|#text|#comment", "item|1 one|1|one||",
                         "item|two2tail|2|two|tail|c"}));
}

TEST_F(Infeed3XMLDoc, ImportSkipsTheHeaderRowOnRequest) {
  const QString file = Write("items.xml", "<?xml version=\"1.0\" encoding=\"windows-1251\"?>"
                                          "<r><i a=\"\xC0\" b=\"1\"/><i a=\"\xC1\" b=\"2\"/></r>");
  for (const int skip : {0, 1}) {
    TMemoryDataSet table({{"a", F::ftWideString}, {"b", F::ftWideString}});
    TInfeed3XMLDoc importer;
    importer.SetDataSet(&table);
    importer.SetFileName(file);
    // Columns count from 1, so the first attribute is 3, after the node name and the text.
    // Unskipped, the header is imported as a record of its own, which makes 3 rows for 2 nodes and
    // puts the attribute's name in the first.
    importer.SetMap({"a=3", "b=4"});
    importer.SetAddType(TInfeedAddType::Append);
    importer.SetXPath("/r/i");
    importer.SetSkipFirstRows(skip);
    importer.Execute();
    ASSERT_EQ(table.Rows.size(), size_t(3 - skip));
    EXPECT_EQ(table.Value(0, "a").toString(), skip ? QStringLiteral("А") : QStringLiteral("a"));
    EXPECT_EQ(table.Value(int(table.Rows.size()) - 1, "a").toString(), QStringLiteral("Б"));
  }
}

TEST_F(Infeed3XMLDoc, BrokenAndHostileFilesFail) {
  TMemoryDataSet table({{"a", F::ftWideString}});
  TInfeed3XMLDoc importer;
  importer.SetDataSet(&table);
  importer.SetMap({"a=1"});
  importer.SetXPath("/r");
  importer.SetFileName(Write("bad.xml", "<r>\n<a>\n</r>"));
  const QString error = ErrorOf([&] { importer.Execute(); });
  EXPECT_TRUE(error.startsWith(QStringLiteral("The XML document cannot be read: ")))
      << error.toStdString();
  EXPECT_TRUE(error.endsWith(QStringLiteral("(line 3)"))) << error.toStdString();
  EXPECT_TRUE(table.Rows.empty());

  // An external entity is never read.
  Write("secret.txt", "secret");
  TXMLDocFile doc;
  doc.LoadFromBytes("<!DOCTYPE r [<!ENTITY x SYSTEM \"" + FDir.filePath("secret.txt").toUtf8() +
                    "\">]><r a=\"1\">&x;</r>");
  doc.SetXPath("/r");
  EXPECT_FALSE(Matrix(doc).join(u'\n').contains(QStringLiteral("secret")));

  TXMLDocFile none;
  EXPECT_EQ(ErrorOf([&] { none.Load(); }), QStringLiteral("File name is not defined"));
}

} // namespace
