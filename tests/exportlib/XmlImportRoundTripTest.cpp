// What the XML export writes, the XML import reads back: the awkward
// values through both document kinds.

#include "OfficeAwkward.h"

#include "exportlib/formats/Outfeed4XML.h"
#include "importlib/files/Infeed3XML.h"
#include "tests/importlib/MemoryDataSet.h"

#include <gtest/gtest.h>

#include <QTemporaryDir>

namespace {

TEST(XmlImportRoundTrip, ExportedAwkwardValuesComeBack) {
  for (const TOutfeedXMLType kind : {xtDatapacket2, xtAccess}) {
    SCOPED_TRACE(int(kind));
    MemoryDataSet ds;
    FillOfficeAwkward(ds);
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("awkward.xml"));
    TOutfeed4XML exporter;
    exporter.SetDataSet(&ds);
    exporter.SetFileName(file);
    SetOfficeAwkwardFormats(*exporter.Formats());
    exporter.Options()->SetDocumentType(kind);
    exporter.Options()->SetExportXSDSchema(kind == xtAccess);
    exporter.Execute();

    const std::vector<QStringList> grid = OfficeAwkwardGrid();
    using F = TInfeedFieldType;
    std::vector<TMemoryDataSet::Field> fields;
    QStringList map;
    for (const QString &name : grid[0]) {
      fields.push_back({name, F::ftWideString});
      map << name + u'=' + name;
    }
    TMemoryDataSet table(fields);
    TInfeed3XML importer;
    importer.SetDataSet(&table);
    importer.SetFileName(file);
    importer.SetMap(map);
    importer.SetAddType(TInfeedAddType::Append);
    importer.Execute();
    ASSERT_EQ(table.Rows.size(), grid.size() - 1);
    for (size_t r = 1; r < grid.size(); ++r)
      for (int c = 0; c < grid[0].size(); ++c)
        EXPECT_EQ(table.Value(int(r) - 1, grid[0][c]).toString(), grid[r][c])
            << grid[0][c].toStdString() << " of row " << r;
  }
}

} // namespace
