// What the DOCX export writes, the DOCX import reads back: tabs and line
// breaks inside a value are elements of the document of their own.

#include "OfficeAwkward.h"

#include "exportlib/formats/Outfeed4Docx.h"
#include "importlib/office/Infeed3Docx.h"
#include "tests/importlib/MemoryDataSet.h"

#include <gtest/gtest.h>

#include <QTemporaryDir>

namespace {

TEST(DocxImportRoundTrip, ExportedAwkwardTextsComeBack) {
  MemoryDataSet ds;
  FillOfficeAwkward(ds);
  QTemporaryDir dir;
  const QString file = dir.filePath(QStringLiteral("awkward.docx"));
  TOutfeed4Docx exporter;
  exporter.SetDataSet(&ds);
  exporter.SetFileName(file);
  SetOfficeAwkwardFormats(*exporter.Formats());
  exporter.Execute();

  TMemoryDataSet table({{"text", TInfeedFieldType::ftWideString}});
  TInfeed3Docx importer;
  importer.SetDataSet(&table);
  importer.SetFileName(file);
  importer.SetMap({"text=1"});
  importer.SetAddType(TInfeedAddType::Append);
  importer.SetTableNumber(1);
  importer.SetSkipFirstRows(1);
  importer.Execute();

  QStringList texts = OfficeAwkwardTexts();
  // A line break comes back as the import's line break.
  texts.replaceInStrings(QStringLiteral("\n"), QStringLiteral("\r\n"));
  ASSERT_EQ(table.Rows.size(), size_t(texts.size()));
  for (int r = 0; r < texts.size(); ++r)
    EXPECT_EQ(table.Value(r, "text").toString(), texts[r]) << "row " << r;
}

} // namespace
