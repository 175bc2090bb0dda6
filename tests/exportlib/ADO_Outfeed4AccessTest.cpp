/*
 * Checks the Access export without needing a database to be created. One test runs an export that
 * is expected to fail at creating the file, and compares the column definitions and SQL text
 * captured before the failure. The other compares the connection string and carries options
 * through an ini file from one exporter to another. Captions, names and the dataset have to be set
 * before Execute, because the layout is worked out during the run.
 */
#include "exportlib/formats/ADO_Outfeed4Access.h"

#include "MemoryDataSet.h"
#include "exportlib/core/Outfeed4IniFiles.h"

#include <gtest/gtest.h>

#include <QTemporaryDir>

namespace {

// Records the table layout when the run reaches its columns.
class LayoutProbe : public TADO_Outfeed4Access {
public:
  TAccessTableLayout Layout;
  // TableLayout is read after the base database step and before the Access one, so Layout is
  // filled even though Execute then throws.
  void BeginExport() override {
    TOutfeed4Database::BeginExport();
    Layout = TableLayout();
    TADO_Outfeed4Access::BeginExport();
  }
};

TEST(AccessExport, TableLayoutNamesAndTypes) {
  MemoryDataSet ds;
  ds.AddField(QStringLiteral("id"), TOutfeedFieldType::ftInteger);
  ds.AddField(QStringLiteral("short"), TOutfeedFieldType::ftString, 30);
  // The size decides the type of a string column: 30 gives nvarchar(30) below, while 300 gives
  // memo.
  ds.AddField(QStringLiteral("nameless"), TOutfeedFieldType::ftString, 300);
  ds.AddField(QStringLiteral("ratio"), TOutfeedFieldType::ftFloat);
  ds.AddField(QStringLiteral("day"), TOutfeedFieldType::ftDate);
  ds.AddField(QStringLiteral("big"), TOutfeedFieldType::ftLargeint);
  ds.AppendRow({1, QStringLiteral("a"), QStringLiteral("b"), 0.5, QDate(2026, 1, 2), 7});
  LayoutProbe exporter;
  exporter.SetDataSet(&ds);
  // An empty caption leaves the column without a name, so it becomes FIELD2 after its zero-based
  // index. The closing bracket in Ratio]x is doubled, giving [Ratio]]x].
  exporter.SetCaptions({QStringLiteral("nameless="), QStringLiteral("ratio=Ratio]x")});
  exporter.SetTableName(QStringLiteral("[Result]"));
  exporter.SetDatabaseName(QStringLiteral("/nowhere/t.mdb"));
  int rows = 0;
  exporter.OnExportedRecord = [&](TOutfeed4 *, int) { ++rows; };
  try {
    exporter.Execute();
    ADD_FAILURE() << "no error";
  } catch (const EAccessCreateDataBase &e) {
    EXPECT_EQ(e.Message(), QStringLiteral("The error while creating Access database. Probably the "
                                          "data provider is not installed."));
  }
  // The failure comes before the first record, so the callback has not run.
  EXPECT_EQ(rows, 0);
  EXPECT_EQ(exporter.ExportedDatabaseName(), QStringLiteral("/nowhere/t.mdb"));
  const TAccessTableLayout &l = exporter.Layout;
  EXPECT_EQ(l.Definitions, QStringList({"[id] integer", "[short] nvarchar(30)", "FIELD2 memo",
                                        "[Ratio]]x] double", "[day] datetime", "[big] integer"}));
  EXPECT_EQ(l.CreateSQL, QStringLiteral("create table [Result] ([id] integer,[short] nvarchar(30),"
                                        "FIELD2 memo,[Ratio]]x] double,[day] datetime,"
                                        "[big] integer)"));
  EXPECT_EQ(l.InsertSQL, QStringLiteral("insert into [Result]([id],[short],FIELD2,[Ratio]]x],"
                                        "[day],[big]) values(:PARAM0,:PARAM1,:PARAM2,:PARAM3,"
                                        ":PARAM4,:PARAM5)"));
  using F = TOutfeedFieldType;
  // The big column is declared as integer in the table, yet its parameter stays ftLargeint.
  EXPECT_EQ(l.ParamTypes, (std::vector<F>{F::ftInteger, F::ftWideString, F::ftMemo, F::ftFloat,
                                          F::ftDateTime, F::ftLargeint}));

  exporter.SetDateTimeAsNvarchar(true);
  EXPECT_THROW(exporter.Execute(), EAccessCreateDataBase);
  // The second run fills Layout again; index 4 is the day column, now text instead of datetime.
  EXPECT_EQ(exporter.Layout.Definitions.at(4), QStringLiteral("[day] nvarchar(20)"));
  EXPECT_THROW(exporter.PrintTable(), EOutfeedError);
}

TEST(AccessExport, ConnectionTextAndOptionFile) {
  TADO_Outfeed4Access a;
  a.SetFileVersion(afvAccess2007);
  // %1 is a place marker of QString::arg, so the password must not pass through a later arg call;
  // the expected text has it unchanged.
  a.SetPassword(QStringLiteral("p%1;x"));
  EXPECT_EQ(a.ConnectionString(QStringLiteral("/d/t.accdb")),
            QStringLiteral("Provider=Microsoft.ACE.OLEDB.12.0;Data Source=\"/d/t.accdb\";"
                           "Jet OLEDB:Database Password=p%1;x"));
  a.SetDatabaseName(QStringLiteral("/d/t.accdb"));
  a.SetTableName(QStringLiteral("orders"));
  a.SetAutoCreateTable(false);
  QTemporaryDir dir;
  const QString path = dir.filePath(QStringLiteral("a.ini"));
  a.SavePropertiesToFile(path);
  TADO_Outfeed4Access b;
  b.LoadPropertiesFromFile(path);
  EXPECT_EQ(b.FileVersion(), afvAccess2007);
  EXPECT_EQ(b.DatabaseName(), QStringLiteral("/d/t.accdb"));
  EXPECT_EQ(b.TableName(), QStringLiteral("orders"));
  EXPECT_FALSE(b.AutoCreateTable());
  EXPECT_TRUE(b.AutoCreateDatabase());
  EXPECT_TRUE(b.Password().isEmpty());
  QFile ini(path);
  ASSERT_TRUE(ini.open(QIODevice::ReadOnly));
  EXPECT_FALSE(ini.readAll().contains("p%1;x")); // the password is never stored
}

} // namespace
