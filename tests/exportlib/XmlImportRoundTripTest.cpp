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
  // The two document kinds get a dataset, folder and exporter of their own in each pass, so
  // nothing carries over.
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
    // The schema goes only with the kind that is read back into typed fields.
    exporter.Options()->SetExportXSDSchema(kind == xtAccess);
    exporter.Execute();

    const std::vector<QStringList> grid = OfficeAwkwardGrid();
    using F = TInfeedFieldType;
    // A data packet holds the texts of the formats; an office-database
    // document holds typed values, which typed fields take back.
    const bool typed = kind == xtAccess;
    // One type per column, in the column order of the grid; a new column there needs an entry
    // here.
    const F types[] = {F::ftWideString, F::ftInteger, F::ftLargeint,
                       F::ftFloat,      F::ftDate,    F::ftDateTime};
    std::vector<TMemoryDataSet::Field> fields;
    QStringList map;
    for (int c = 0; c < grid[0].size(); ++c) {
      fields.push_back({grid[0][c], typed ? types[c] : F::ftWideString});
      // Each source name maps to the table field of the same name.
      map << grid[0][c] + u'=' + grid[0][c];
    }
    TMemoryDataSet table(fields);
    TInfeed3XML importer;
    importer.SetDataSet(&table);
    importer.SetFileName(file);
    importer.SetMap(map);
    importer.SetAddType(TInfeedAddType::Append);
    importer.Execute();
    // Row 0 of the grid holds the field names, so grid row r is table row r - 1.
    ASSERT_EQ(table.Rows.size(), grid.size() - 1);
    for (size_t r = 1; r < grid.size(); ++r) {
      if (!typed) {
        for (int c = 0; c < grid[0].size(); ++c)
          EXPECT_EQ(table.Value(int(r) - 1, grid[0][c]).toString(), grid[r][c])
              << grid[0][c].toStdString() << " of row " << r;
        continue;
      }
      // The values the dataset held.
      const int row = int(r) - 1;
      // ValueAt reads the row under the cursor, so the cursor has to move first.
      ds.SetCursor(row);
      SCOPED_TRACE(row);
      EXPECT_EQ(table.Value(row, QStringLiteral("Text")).toString(), grid[r][0]);
      for (int c = 1; c < grid[0].size(); ++c) {
        const QVariant held = ds.ValueAt(c);
        const QVariant back = table.Value(row, grid[0][c]);
        // A null has to come back as a null. Without this check it would convert to 0 and pass for
        // a real zero.
        EXPECT_EQ(back.isValid(), held.isValid()) << grid[0][c].toStdString();
        if (!held.isValid())
          continue;
        switch (types[c]) {
        case F::ftFloat:
          EXPECT_EQ(back.toDouble(), held.toDouble());
          break;
        case F::ftDate:
          EXPECT_EQ(back.toDate(), held.toDate());
          break;
        case F::ftDateTime:
          // Date and time are compared apart, so a different time zone setting of the two values
          // does not matter.
          EXPECT_EQ(back.toDateTime().date(), held.toDateTime().date());
          EXPECT_EQ(back.toDateTime().time(), held.toDateTime().time());
          break;
        default:
          // The integer columns are compared as 64-bit numbers, because a double would hide a
          // difference beyond 2^53.
          EXPECT_EQ(back.toLongLong(), held.toLongLong()) << grid[0][c].toStdString();
        }
      }
    }
  }
}

} // namespace
