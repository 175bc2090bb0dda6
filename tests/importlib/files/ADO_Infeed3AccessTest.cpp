#include "importlib/files/ADO_Infeed3Access.h"

#include "platform/rtl/IniFiles.h"
#include "tests/importlib/ImportFixture.h"
#include "tests/importlib/files/JetFixture.h"

#include <QProcess>

using namespace jetfix;

namespace {

// People: four rows of every kind of column, one with NULLs; Empty: none.
std::vector<Table> Fixture() {
  Table people{"People",
               {{"Name", Text, 40},
                {"Age", Long},
                {"Score", Double},
                {"Born", DateTime},
                {"Active", Bool},
                {"Note", Memo},
                {"Photo", Ole},
                {"Small", Int}},
               {}};
  people.Rows.push_back({QString("Anna"), 31, 1.5, QDateTime(QDate(1993, 5, 17), QTime(8, 30)),
                         true, QString("long note"), QByteArray("\x01\x02\xFF\x00", 4), 7});
  people.Rows.push_back(
      {QString("Ben"), QVariant(), -2.25, QVariant(), false, QVariant(), QVariant(), -3});
  people.Rows.push_back({QString("Вера"), 40, 0.0, QDateTime(QDate(2024, 2, 29), QTime(0, 0)), true,
                         QString("x"), QVariant(), 0});
  people.Rows.push_back({QString("Dan"), 4, 4.0, QDateTime(QDate(2000, 1, 1), QTime(23, 59, 59)),
                         false, QString(), QVariant(), 1});
  return {people, Table{"Empty", {{"Id", Long}}, {}}};
}

QString RunTool(const QString &Program, const QStringList &Args) {
  QProcess p;
  p.start(Program, Args);
  if (!p.waitForFinished(30000) || p.exitCode() != 0)
    return QStringLiteral("failed: ") + QString::fromUtf8(p.readAllStandardError());
  return QString::fromUtf8(p.readAllStandardOutput());
}

class AccessImport : public ImportFixture {
protected:
  void SetUp() override { FFile = Write("people.mdb", Database(Fixture())); }

  void Prepare(TADO_Infeed3Access &importer, TMemoryDataSet &table, const QStringList &map) {
    importer.SetDataSet(&table);
    importer.SetFileName(FFile);
    importer.SetTableName(QStringLiteral("People"));
    importer.SetMap(map);
    importer.SetAddType(TInfeedAddType::Append);
    importer.Formats().SetDecimalSeparator(QLatin1Char('.'));
    importer.Formats().SetDateSeparator(QLatin1Char('-'));
    importer.Formats().SetShortDateFormat(QStringLiteral("yyyy/mm/dd"));
    importer.Formats().SetTimeSeparator(QLatin1Char(':'));
    importer.Formats().SetLongTimeFormat(QStringLiteral("hh:nn:ss"));
  }

  QStringList Names(TADO_Infeed3Access &importer) {
    TMemoryDataSet table({{"name", F::ftWideString}});
    Prepare(importer, table, {"name=Name"});
    importer.Execute();
    QStringList names;
    for (size_t r = 0; r < table.Rows.size(); ++r)
      names << table.Value(int(r), "name").toString();
    return names;
  }

  QString FFile;
};

// The fixture is a database the Access tools themselves read.
TEST_F(AccessImport, TheFixtureReadsBackWithTheAccessTools) {
  EXPECT_EQ(RunTool("mdb-tables", {"-1", FFile}), QStringLiteral("People\nEmpty\n"));
  const QString schema = RunTool("mdb-schema", {FFile});
  for (const char *line : {"[Name]\t\t\tText (40)", "[Age]\t\t\tLong Integer",
                           "[Score]\t\t\tDouble", "[Born]\t\t\tDateTime", "[Active]\t\t\tBoolean",
                           "[Note]\t\t\tMemo", "[Photo]\t\t\tOLE", "[Small]\t\t\tInteger"})
    EXPECT_TRUE(schema.contains(QString::fromUtf8(line))) << line << schema.toStdString();
  EXPECT_EQ(RunTool("mdb-export", {"-b", "hex", FFile, "People"}),
            QStringLiteral("Name,Age,Score,Born,Active,Note,Photo,Small\n"
                           "\"Anna\",31,1.5,\"05/17/93 08:30:00\",1,\"long note\",\"0102FF00\",7\n"
                           "\"Ben\",,-2.25,,0,,,-3\n"
                           "\"Вера\",40,0,\"02/29/24 00:00:00\",1,\"x\",,0\n"
                           "\"Dan\",4,4,\"01/01/00 23:59:59\",0,,,1\n"));
}

TEST_F(AccessImport, TablesAndFieldsAreListed) {
  TADO_Infeed3Access importer;
  importer.SetFileName(FFile);
  QStringList tables;
  importer.GetTableNames(tables);
  EXPECT_EQ(tables, QStringList({"People", "Empty"}));
  importer.SetTableName("People");
  QStringList names, types;
  QList<int> sizes;
  QList<TInfeedFieldType> kinds;
  importer.GetFieldNames(names, types, sizes, kinds);
  EXPECT_EQ(names,
            QStringList({"Name", "Age", "Score", "Born", "Active", "Note", "Photo", "Small"}));
  EXPECT_EQ(types, QStringList({"Text(40)", "Number", "Number", "Date/Time", "Yes/No", "Memo",
                                "Memo", "Number"}));
  EXPECT_EQ(sizes.value(0), 40);
  EXPECT_EQ(kinds.value(6), TInfeedFieldType::ftBlob);
}

TEST_F(AccessImport, EveryKindOfValueReachesItsColumn) {
  TMemoryDataSet table({{"name", F::ftWideString},
                        {"age", F::ftInteger},
                        {"score", F::ftFloat},
                        {"born", F::ftDateTime},
                        {"active", F::ftBoolean},
                        {"note", F::ftWideString},
                        {"photo", F::ftBlob},
                        {"small", F::ftInteger}});
  TADO_Infeed3Access importer;
  Prepare(importer, table,
          {"name=Name", "age=Age", "score=Score", "born=Born", "active=Active", "note=Note",
           "photo=Photo", "small=Small"});
  importer.Execute();
  ASSERT_EQ(table.Rows.size(), 4u) << importer.LastError().toStdString();
  EXPECT_EQ(table.Value(0, "name"), QVariant(QStringLiteral("Anna")));
  EXPECT_EQ(table.Value(0, "age"), QVariant(qint64(31)));
  EXPECT_DOUBLE_EQ(table.Value(1, "score").toDouble(), -2.25);
  EXPECT_EQ(table.Value(0, "born").toDateTime().toString("yyyy-MM-dd HH:mm:ss"),
            QStringLiteral("1993-05-17 08:30:00"));
  EXPECT_EQ(table.Value(2, "born").toDateTime().date(), QDate(2024, 2, 29));
  EXPECT_EQ(table.Value(0, "active"), QVariant(true));
  EXPECT_EQ(table.Value(1, "active"), QVariant(false));
  EXPECT_EQ(table.Value(0, "note"), QVariant(QStringLiteral("long note")));
  EXPECT_EQ(table.Value(0, "photo").toByteArray(), QByteArray("\x01\x02\xFF\x00", 4));
  EXPECT_EQ(table.Value(2, "name"), QVariant(QStringLiteral("Вера")));
  EXPECT_EQ(table.Value(1, "small"), QVariant(qint64(-3)));
  EXPECT_TRUE(table.Value(1, "age").isNull()) << "a NULL stays NULL";
  EXPECT_TRUE(table.Value(1, "born").isNull());
}

TEST_F(AccessImport, NullsSkippedRowsAndMapLines) {
  TADO_Infeed3Access skipping;
  skipping.SetSkipFirstRows(3);
  EXPECT_EQ(Names(skipping), QStringList({"Dan"})) << "3 passes over three rows";

  // What the source gives, before the value rules make "<none>" a NULL.
  for (const QStringList &nulls : {QStringList{"<none>", "NULL"}, QStringList{}}) {
    TMemoryDataSet table({{"age", F::ftWideString}, {"name", F::ftWideString}});
    TADO_Infeed3Access importer;
    Prepare(importer, table, {"age=Age", "name=Name=ignored"});
    importer.Formats().SetNullValues(nulls);
    QStringList ages, names;
    importer.OnBeforePost = [&](TInfeed3 *, TInfeedRow *Row, bool &) {
      ages << Row->ColByName("age")->Value();
      names << Row->ColByName("name")->Value();
    };
    importer.Execute();
    EXPECT_EQ(ages, QStringList({"31", nulls.value(0), "40", "4"}));
    EXPECT_EQ(names, QStringList({"Anna", "Ben", "Вера", "Dan"})) << "a=b=c reads field b";
  }
}

TEST_F(AccessImport, QueriesRunThroughTheSqlEngine) {
  TADO_Infeed3Access importer;
  importer.SetSourceType(isSQL);
  importer.SetSQL({"SELECT Name, Age FROM People", "WHERE Age > 30"});
  EXPECT_EQ(Names(importer), QStringList({"Anna", "Вера"}));

  TADO_Infeed3Access broken;
  broken.SetSourceType(isSQL);
  broken.SetSQL({"SELECT Name FROM Nowhere"});
  EXPECT_FALSE(ErrorOf([&] { Names(broken); }).isEmpty());
}

TEST_F(AccessImport, FilesAreCheckedBeforeTheyAreRead) {
  QByteArray db = Database(Fixture());
  const struct {
    QByteArray bytes;
    const char *message;
  } cases[] = {
      {QByteArray(8192, 'x'), "is no Access database"},
      {db.left(db.size() - 100), "is damaged"},
      {QByteArray(db).replace(0x14, 1, "\x09"), "unknown version"},
  };
  for (const auto &c : cases) {
    const QString file = Write("bad.mdb", c.bytes);
    EXPECT_TRUE(ErrorOf([&] { TAccessSource::TableNames(file); }).contains(c.message)) << c.message;
  }
  TADO_Infeed3Access importer;
  TMemoryDataSet nowhere({{"name", F::ftWideString}});
  Prepare(importer, nowhere, {"name=Name"});
  importer.SetTableName("Nowhere");
  EXPECT_EQ(ErrorOf([&] { importer.Execute(); }),
            QStringLiteral("Table Nowhere not found in %1").arg(FFile));
  TADO_Infeed3Access unnamed;
  TMemoryDataSet table({{"name", F::ftWideString}});
  Prepare(unnamed, table, {"name=Name"});
  unnamed.SetTableName(QString());
  EXPECT_EQ(ErrorOf([&] { unnamed.Execute(); }), QStringLiteral("Table name is not specified"));

  for (const auto &[name, version] : {std::pair{"data.accdb", avAccess2007},
                                      {"data.mdb", avAccess97_2003},
                                      {"data.ACCDB", avAccess97_2003}}) {
    importer.SetFileName(FDir.filePath(name));
    EXPECT_EQ(importer.Version(), version) << name;
  }
}

TEST_F(AccessImport, SettingsAndTheStoredPassword) {
  const QString ini = FDir.filePath("conf.ini");
  {
    TADO_Infeed3Access importer;
    importer.SetSkipFirstRows(2);
    importer.SetSourceType(isSQL);
    importer.SetTableName("People");
    importer.SetPassword(QStringLiteral("sécret=1 Ж"));
    importer.SetSQL({"SELECT *", "FROM People"});
    importer.SaveConfiguration(ini);
  }
  {
    TIniFile file(ini);
    const QString stored = file.ReadString("ACCESS_OPTIONS", "Password", QString());
    EXPECT_FALSE(stored.contains(QStringLiteral("cret"))) << "never in the clear";
    EXPECT_EQ(file.ReadString("SQL", "Line002", QString()), QStringLiteral("FROM People"));
  }
  TADO_Infeed3Access loaded;
  loaded.LoadConfiguration(ini);
  EXPECT_EQ(loaded.SkipFirstRows(), 2);
  EXPECT_EQ(loaded.SourceType(), isSQL);
  EXPECT_EQ(loaded.TableName(), QStringLiteral("People"));
  EXPECT_EQ(loaded.Password(), QStringLiteral("sécret=1 Ж"));
  EXPECT_EQ(TADO_Infeed3Access::UnscrambleStoredPassword(
                TADO_Infeed3Access::ScrambleStoredPassword(QStringLiteral("é1"))),
            QStringLiteral("é1"));
  EXPECT_FALSE(TADO_Infeed3Access::ScrambleStoredPassword(QStringLiteral("é1")).startsWith(u'u'));
  EXPECT_EQ(loaded.SQL(), QStringList({"SELECT *", "FROM People"}));

  {
    TIniFile file(ini);
    file.WriteString("ACCESS_OPTIONS", "Password", "plain text");
    file.UpdateFile();
  }
  loaded.LoadConfiguration(ini);
  EXPECT_EQ(loaded.Password(), QStringLiteral("plain text"));
  EXPECT_EQ(TADO_Infeed3Access::UnscrambleStoredPassword("00112233445566"),
            QStringLiteral("00112233445566"))
      << "hexadecimal without its checksum is plain text";
}

} // namespace
