/*
 * Checks a column source that gets its values from callbacks, first through its column list alone
 * and then through whole exports to memory. The fixture links source, exporter and test data: the
 * value handler reads the rows list and notes in asked which record it was called for. Each
 * fixture test fills rows first, decides whether to set a next-record handler, and then compares
 * the exported bytes exactly. The handlers run inside Export(), so everything they read must be in
 * place before that call.
 */
#include "exportlib/core/Outfeed4CustomSource.h"
#include "exportlib/formats/Outfeed4ASCII.h"

#include <gtest/gtest.h>

namespace {

QByteArray Export(TOutfeed4ASCII &e) {
  TMemoryStream stream;
  e.ExportToStream(&stream);
  return stream.Bytes();
}

TEST(CustomSource, NamesNewColumnsAndRefusesDuplicateNames) {
  TyrtCustomSource4 source;
  for (int i = 0; i < 3; ++i)
    source.Columns()->Add();
  EXPECT_EQ(source.Columns()->Items(0)->ColumnName(), QStringLiteral("Column0"));
  EXPECT_EQ(source.Columns()->Items(2)->ColumnName(), QStringLiteral("Column2"));
  EXPECT_EQ(source.Columns()->Items(1)->Caption(), QStringLiteral("Column1"));
  // Only the name changes here. The caption was settled when Add() made the column, so it still
  // reads "Column0" afterwards.
  source.Columns()->Items(0)->SetColumnName(QStringLiteral("First"));
  EXPECT_EQ(source.Columns()->Items(0)->Caption(), QStringLiteral("Column0")); // set once
  // The new column takes the lowest free number, not the count: renaming item 0 to "First" freed
  // "Column0", while "Column1" and "Column2" are still in use.
  EXPECT_EQ(source.Columns()->Add()->ColumnName(), QStringLiteral("Column0"));
  // Names clash without regard to case, so "column0" is refused because of the column just added.
  // A refused name, like the empty one below, leaves the old name in place and raises no error.
  source.Columns()->Items(1)->SetColumnName(QStringLiteral("column0"));
  EXPECT_EQ(source.Columns()->Items(1)->ColumnName(), QStringLiteral("Column1"));
  source.Columns()->Items(1)->SetColumnName(QString());
  EXPECT_EQ(source.Columns()->Items(1)->ColumnName(), QStringLiteral("Column1"));
  source.Columns()->Items(1)->SetColumnName(QStringLiteral("Price"));
  EXPECT_EQ(source.ColumnByName(QStringLiteral("PRICE")), source.Columns()->Items(1));
  EXPECT_EQ(source.Columns()->Items(1)->Width(), 15);
  EXPECT_EQ(source.Columns()->Items(1)->ColumnType(), ectString);
}

class CustomExport : public ::testing::Test {
protected:
  void SetUp() override {
    TyrtCustomColumn *name = source.Columns()->Add();
    name->SetColumnName(QStringLiteral("Name"));
    // Renaming leaves the caption as Add() set it, so without this line the header would show the
    // generated column name.
    name->SetCaption(QStringLiteral("Name"));
    TyrtCustomColumn *amount = source.Columns()->Add();
    amount->SetColumnName(QStringLiteral("Amount"));
    amount->SetCaption(QStringLiteral("Amount"));
    amount->SetColumnType(ectFloat);
    TyrtCustomColumn *count = source.Columns()->Add();
    count->SetColumnName(QStringLiteral("Count"));
    count->SetCaption(QStringLiteral("Count"));
    count->SetColumnType(ectInteger);
    source.OnGetColumnValue = [this](TyrtCustomSource4 *, int recNo, TyrtCustomColumn *column,
                                     QVariant &value) {
      asked << recNo;
      // Record numbers start at 1 and list indexes at 0. QList::value() returns a default for an
      // index out of range, so a record or column without data yields an invalid QVariant instead
      // of a failed access.
      const QVariantList row = rows.value(recNo - 1);
      value = row.value(column->Index());
    };
    exporter.SetExportSource(esCustom);
    exporter.SetCustomSource(&source);
    exporter.SetExportType(etCSV);
    exporter.SetCSVComma(u';');
  }
  TyrtCustomSource4 source;
  TOutfeed4ASCII exporter;
  QList<QVariantList> rows;
  QList<int> asked;
};

TEST_F(CustomExport, WithoutRecordHandlerExportsOnlyCaptions) {
  // A row is there to be delivered, so the empty result below comes from the unset OnGetNextRecord
  // alone.
  rows = {{QStringLiteral("a"), 1.5, 1}};
  EXPECT_EQ(Export(exporter), QByteArray("\xEF\xBB\xBF\"Name\";\"Amount\";\"Count\"\r\n"));
  EXPECT_TRUE(asked.isEmpty());
}

TEST_F(CustomExport, ExportsTheRecordsTheHandlerDelivers) {
  rows = {{QStringLiteral("a"), QStringLiteral("1234.5"), QStringLiteral("7")},
          {QVariant(), QStringLiteral("12x"), QStringLiteral("12x")},
          {QStringLiteral("c"), QStringLiteral("-0.5"), QStringLiteral("1000")}};
  // Setting eof on record 3 marks it as the last one and does not drop it: row "c" is still
  // expected in the output.
  source.OnGetNextRecord = [](TyrtCustomSource4 *, int recNo, bool &eof) { eof = recNo == 3; };
  exporter.Formats()->SetNULLString(QStringLiteral("NULL"));
  std::vector<QVariantList> data;
  exporter.OnBeforeExportRow = [&](TOutfeed4 *, TOutfeedRow *row, bool &) {
    QVariantList d;
    for (int i = 0; i < row->Count(); ++i)
      d << row->Items(i)->Data();
    data.push_back(d);
  };
  EXPECT_EQ(Export(exporter), QByteArray("\xEF\xBB\xBF\"Name\";\"Amount\";\"Count\"\r\n"
                                         "\"a\";1,234.50;7\r\n"
                                         "\"\";12x;0\r\n"
                                         "\"c\";-0.50;1,000\r\n"));
  // Each value is fetched once per column and record, three calls for each of three records. A
  // second fetch would show up as repeated numbers.
  EXPECT_EQ(asked, QList<int>({1, 1, 1, 2, 2, 2, 3, 3, 3}));
  ASSERT_EQ(data.size(), 3u);
  EXPECT_DOUBLE_EQ(data[0][1].toDouble(), 1234.5);
  EXPECT_FALSE(data[1][1].isValid()); // a text that is no number has no data
  EXPECT_EQ(data[1][2].toInt(), 0);
}

TEST_F(CustomExport, WidthPassReturnsToTheStartOfTheSource) {
  rows = {{QStringLiteral("a"), 1.0, 1}, {QStringLiteral("longer name"), 2.0, 22}};
  source.OnGetNextRecord = [](TyrtCustomSource4 *, int recNo, bool &eof) { eof = recNo == 2; };
  exporter.SetExportType(etTXT);
  exporter.SetCharsetType(ectLocalANSI);
  exporter.SetExportedFields({QStringLiteral("Name"), QStringLiteral("Count")});
  // The first column is 12 wide, the 11 characters of "longer name" and a blank, and the count is
  // set right in the 5 characters of its caption. These widths need a look at all records before
  // the first line is written, so record 1 must be delivered again afterwards.
  EXPECT_EQ(Export(exporter).toStdString(), std::string("Name        Count\r\n"
                                                        "a               1\r\n"
                                                        "longer name    22\r\n"));
}

} // namespace
