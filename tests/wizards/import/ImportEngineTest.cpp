// The import engine: the component of each type, the numeric texts, the
// templates in both layouts, and runs into the sandbox MariaDB in each mode
// type and import mode, read back with the mariadb client.

#include "wizards/import/MyImportEngine.h"

#include "dataaccess/dataset/ZMySqlQuery.h"
#include "dataaccess/direct/ZMySqlCon.h"
#include "dataaccess/direct/ZMySqlTr.h"
#include "dataview/DataSetImportDestination.h"
#include "importlib/Infeed3ASCII.h"
#include "metadata/MySQLMetaDatabase.h"
#include "platform/rtl/IniFiles.h"
#include "sqllang/SqlTextRoutines.h"
#include "tests/dataview/DataViewTestSupport.h"
#include "tests/exportlib/LibreOfficeReader.h"
#include "importlib/files/Infeed3DBF.h"
#include "tests/support/TestServer.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// gtest prints a std::string as readable text and compares it with a char literal, so the tests
// pass each QString through here.
std::string S(const QString &s) {
  return s.toStdString();
}

// ASSERT_TRUE returns from this helper alone: a file that can't be opened marks the test as
// failed, but the caller runs on. The QFile closes at the end of the scope, so the bytes are on
// disk before an engine opens the name.
void WriteFile(const QString &name, const QByteArray &bytes) {
  QFile f(name);
  ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
  f.write(bytes);
}

} // namespace

// One engine is switched from type to type, so each block starts from the state the block before
// it left. The order of the checks matters.
TEST(ImportEngineTypes, ComponentsExtensionsAndFilters) {
  TImportEngine e;
  e.SetDelimiter('|');
  e.SetQuote('\'');
  e.SetImportType(itCSV);
  auto *csv = dynamic_cast<TInfeed3ASCII *>(e.CurrentImport());
  ASSERT_NE(csv, nullptr);
  EXPECT_EQ(csv->Comma(), '|');
  EXPECT_EQ(csv->Quote(), '\'');
  // CSV and TXT share one component. Switching to TXT keeps the pointer and sets its comma and
  // quote to '\0', although the engine was given '|' and '\''.
  e.SetImportType(itTXT);
  EXPECT_EQ(e.CurrentImport(), csv);
  EXPECT_EQ(csv->Comma(), '\0');
  EXPECT_EQ(csv->Quote(), '\0');
  // The two skip counts are one value behind two names: 4 set for TXT reads back as 4 for CSV, and
  // 2 set for CSV reads back as 2 for TXT.
  e.SetTXTSkipLines(4);
  EXPECT_EQ(e.CSVSkipLines(), 4);
  e.SetCSVSkipLines(2);
  EXPECT_EQ(e.TXTSkipLines(), 2);

  // The filter is compared by its start alone, so the file patterns after it may change. The two
  // blanks in the Excel text belong to the expected value.
  const struct {
    TImportType Type;
    const char *Ext;
    const char *FilterStart;
  } cases[] = {{itXlsx, ".xlsx", "Microsoft  Excel 2007"},
               {itACCDB, ".accdb", "Microsoft Access"},
               {itMDB, ".mdb", "Microsoft Access 97"},
               {itXMLDoc, ".xml", "XML files"},
               {itXML, ".xml", "XML files"},
               {itHTML, ".htm", "HTML files"},
               {itDBF, ".dbf", "DBF files"}};
  for (const auto &c : cases) {
    e.SetImportType(c.Type);
    EXPECT_EQ(S(e.GetImportTypeExt()), c.Ext);
    EXPECT_TRUE(e.GetImportTypeFilter().startsWith(QLatin1String(c.FilterStart)))
        << S(e.GetImportTypeFilter());
    EXPECT_NE(e.CurrentImport(), nullptr);
  }
  // The two Access types also share a component, so changing from one to the other must give the
  // same pointer.
  e.SetImportType(itACCDB);
  TInfeed3 *access = e.CurrentImport();
  e.SetImportType(itMDB);
  EXPECT_EQ(e.CurrentImport(), access);
  // ImportTypeCount is one past the last type. An engine set to it has no component and no
  // extension, and asking for either must not throw.
  e.SetImportType(TImportType(ImportTypeCount));
  EXPECT_EQ(e.CurrentImport(), nullptr);
  EXPECT_TRUE(e.GetImportTypeExt().isEmpty());
}

// FormatValue changes the text in place. The third case shows that a comma counts as the decimal
// sign even when the settings name a point ("1 234,5" gives "1234.5"). The fourth shows that
// blanks go even when the grouping sign is a point ("1 2 3" gives "123").
TEST(ImportEngineValues, FormatValueDropsGroupingAndUsesAPoint) {
  const struct {
    QChar Decimal, Thousand;
    const char *In, *Out;
  } cases[] = {{u',', u'.', "1.234,50", "1234.50"},
               {u'.', u',', "1,234.5", "1234.5"},
               {u'.', u' ', "1 234,5", "1234.5"},
               {u',', u'.', "1 2 3", "123"}};
  for (const auto &c : cases) {
    TInfeedFormatSettings s = TInfeedFormatSettings::SystemDefault();
    s.DecimalSeparator = c.Decimal;
    s.ThousandSeparator = c.Thousand;
    QString v = QString::fromLatin1(c.In);
    TImportEngine::FormatValue(v, s);
    EXPECT_EQ(S(v), c.Out) << c.In;
  }
  const QString name = TImportEngine::GenerateTempTableUnpreparedName();
  EXPECT_TRUE(name.startsWith(QLatin1String("T_")));
  // The part after "T_" may vary in length, so the whole name is held to a range of 20 to 26
  // characters instead of one size.
  EXPECT_GE(name.size(), 2 + 18);
  EXPECT_LE(name.size(), 2 + 24);
}

// Formats belong to fields by name, in any letter case. When the list changes from ID, NAME, PRICE
// to id, name, the constant "x" stays with the second field and the format of PRICE goes.
TEST(ImportEngineFields, FieldListKeepsOneFormatPerFieldAndKeysMustBeMapped) {
  TImportEngine e;
  e.SetFieldList({"ID", "NAME", "PRICE"});
  e.FieldFormats().Items(1)->SetConstantValue(QStringLiteral("x"));
  e.SetFieldList({"id", "name"});
  ASSERT_EQ(e.FieldFormats().Count(), 2);
  EXPECT_EQ(S(e.FieldFormats().Items(1)->ConstantValue()), "x");

  // The map holds ID alone, so of the two keys "name" has no source. The error must name that
  // column, and dropping the unmapped keys must leave "id", which matches "ID=1" in spite of the
  // letter case.
  e.Options().ImportMode = TInfeedMode::UpdateOrInsert;
  e.Options().SetKeyColumns({"name", "id"});
  e.Map() = QStringList{"ID=1"};
  try {
    e.CheckKeyColumns();
    // Reached only when CheckKeyColumns returns normally. Without it the test would pass even if
    // nothing was thrown.
    ADD_FAILURE() << "an unmapped key column was accepted";
  } catch (const Exception &x) {
    EXPECT_TRUE(x.Message().contains(QLatin1String("name"))) << S(x.Message());
  }
  e.DropUnmappedKeyColumns();
  EXPECT_EQ(e.Options().KeyColumns(), QStringList{"id"});
  EXPECT_NO_THROW(e.CheckKeyColumns());

  // Without a destination a run does not start quietly: it says why.
  e.SetImportType(itCSV);
  EXPECT_THROW(e.DoImport(), Exception);
  // A type number outside the list has no component to run, and this too must end in an exception.
  e.SetImportType(TImportType(99));
  EXPECT_THROW(e.DoImport(), Exception);
}

// The source engine gets a value of its own for each setting compared below, so a setting that
// Assign left out would show up as the default of b.
TEST(ImportEngineAssign, CopiesTheSettingsAndKeepsDestinationAndEvents) {
  TImportEngine a, b;
  a.SetImportType(itDBF);
  a.SetFileName(QStringLiteral("/tmp/x.dbf"));
  a.SetDelimiter('\t');
  a.Map() = QStringList{"A=1"};
  a.XlsxSheetName = QStringLiteral("Sheet 2");
  a.Options().CommitType = ctCommitManually;
  a.Formats().NullValues = QStringLiteral("n/a\nNULL");
  a.SetFieldList({"A"});
  // 5000000000 doesn't fit in 32 bits, so a copy through an int would change it.
  a.FieldFormats().Items(0)->SetGeneratorValue(Q_INT64_C(5000000000));
  int fired = 0;
  b.OnProcessedRows = [&](TInfeed3 *) { ++fired; };
  b.Assign(a);
  EXPECT_EQ(b.ImportType(), itDBF);
  EXPECT_EQ(b.Delimiter(), '\t');
  EXPECT_EQ(b.Map(), a.Map());
  EXPECT_EQ(S(b.XlsxSheetName), "Sheet 2");
  EXPECT_EQ(b.Options().CommitType, ctCommitManually);
  EXPECT_EQ(b.Formats(), a.Formats());
  EXPECT_EQ(b.FieldFormats().Items(0)->GeneratorValue(), Q_INT64_C(5000000000));
  // The formats are copied but the list of fields is not: b has a format for "A" while its own
  // field list stays empty. The handler set on b before Assign must also still be there.
  EXPECT_TRUE(b.FieldList().isEmpty());
  EXPECT_TRUE(bool(b.OnProcessedRows));
}

// The engine is saved twice and loaded into a fresh one. The values are picked for characters that
// have a meaning of their own in an ini file or a list: line breaks, commas, quotes, blanks and
// equals signs.
TEST(ImportTemplates, TheCurrentLayoutKeepsEverythingButThePassword) {
  QTemporaryDir dir;
  const QString file = dir.filePath(QStringLiteral("t.imt"));
  TImportEngine a;
  a.SetImportType(itCSV);
  a.SetFileName(QStringLiteral("/data/in put.csv"));
  a.SetDelimiter('|');
  // The third entry holds a comma and a blank. If the list were joined without quoting, it would
  // load back as two entries.
  a.Map() = QStringList{"ID=1", "NAME=3", "with, comma=2"};
  a.AccessPassword = QStringLiteral("secret");
  a.AccessSQL = QStringList{"SELECT *", "FROM \"T\""};
  a.SetImportModeType(imtBatchInsert);
  a.Formats().BooleanTrue = QStringLiteral("Yes\nY\n1");
  a.Formats().NullValues = QString();
  a.Formats().Settings.DecimalSeparator = u',';
  a.Options().ImportMode = TInfeedMode::DeleteOrInsert;
  a.Options().SetKeyColumns({"NAME", "ID"});
  a.Options().CommitType = ctCommitWhenDone;
  a.SetFieldList({"ID", "NAME", "PRICE"});
  // A negative number beyond 32 bits checks both the sign and the width in the text form.
  a.FieldFormats().Items(0)->SetGeneratorValue(Q_INT64_C(-9000000000));
  a.FieldFormats().Items(0)->SetGeneratorStep(5);
  TInfeedReplacement *r = a.FieldFormats().Items(1)->Replacements().Add();
  // The text to find has an equals sign in it, the same sign that parts a key from its value in
  // the file, so the value must be cut at the first one only.
  r->SetTextToFind(QStringLiteral("a=b"));
  r->SetReplaceWith(QStringLiteral("c"));
  r->SetIgnoreCase(true);
  ASSERT_TRUE(a.SaveTemplateFile(file));
  QFile raw(file);
  ASSERT_TRUE(raw.open(QIODevice::ReadOnly));
  const QByteArray text = raw.readAll();
  // The raw bytes are searched, since a loaded engine could not show that the password had been
  // written under some other key.
  EXPECT_FALSE(text.contains("secret"));
  EXPECT_TRUE(text.contains("ImportType=itCSV"));
  // The delimiter is stored as its character code, 124 for '|'. The import type is stored by name.
  EXPECT_TRUE(text.contains("Delimiter=124"));
  raw.close();

  // A second save after a field format was removed leaves no item of it.
  a.SetFieldList({"ID", "NAME"});
  ASSERT_TRUE(a.SaveTemplateFile(file));

  TImportEngine b;
  // The file holds no password, so the load must leave the one the engine already has. "kept"
  // would turn into an empty text if a missing key were read as an empty value.
  b.AccessPassword = QStringLiteral("kept");
  b.LoadTemplateFile(file);
  EXPECT_EQ(b.ImportType(), itCSV);
  EXPECT_EQ(S(b.FileName()), "/data/in put.csv");
  EXPECT_EQ(b.Delimiter(), '|');
  EXPECT_EQ(b.Map(), a.Map());
  EXPECT_EQ(b.AccessSQL, a.AccessSQL);
  EXPECT_EQ(S(b.AccessPassword), "kept");
  EXPECT_EQ(b.ImportModeType(), imtBatchInsert);
  EXPECT_EQ(S(b.Formats().BooleanTrue), "Yes\nY\n1");
  EXPECT_EQ(b.Formats(), a.Formats());
  EXPECT_EQ(b.Options().ImportMode, TInfeedMode::DeleteOrInsert);
  // The keys were set as NAME, ID and come back as ID, NAME. Code that relies on the order in
  // which they were set would not find it after a load.
  EXPECT_EQ(b.Options().KeyColumns(), QStringList({"ID", "NAME"}));
  EXPECT_EQ(b.Options().CommitType, ctCommitWhenDone);
  // No field list was given to b, so both formats come from the template. A count of 3 would mean
  // that the item of PRICE from the first save was still in the file.
  ASSERT_EQ(b.FieldFormats().Count(), 2);
  EXPECT_EQ(b.FieldFormats().Items(0)->GeneratorValue(), Q_INT64_C(-9000000000));
  EXPECT_EQ(b.FieldFormats().Items(0)->GeneratorStep(), 5);
  ASSERT_EQ(b.FieldFormats().Items(1)->Replacements().Count(), 1);
  EXPECT_EQ(S(b.FieldFormats().Items(1)->Replacements().Items(0)->TextToFind()), "a=b");
  EXPECT_TRUE(b.FieldFormats().Items(1)->Replacements().Items(0)->IgnoreCase());

  // A template without a map loads with an empty map.
  TMemIniFile ini(file, TEncoding::UTF8());
  ini.DeleteKey(QStringLiteral("Import"), QStringLiteral("Map"));
  ini.UpdateFile();
  // The same engine is loaded again while it still holds the map of the first load, so an empty
  // map shows that the load clears it and doesn't merely skip the missing key.
  b.LoadTemplateFile(file);
  EXPECT_TRUE(b.Map().isEmpty());
}

// Flags are written as True and False and the character set by its name. The first half checks the
// saved text and its way back, the second what the loader accepts.
TEST(ImportTemplates, FlagsAndCharacterSetsAreKeptByName) {
  QTemporaryDir dir;
  const QString file = dir.filePath(QStringLiteral("t.imt"));
  TImportEngine a;
  a.DBFSkipDeleted = false;
  a.DBFCharset = dcsCp1252;
  a.Options().ImportAllRecords = false;
  a.Options().ImportRecCount = 7;
  a.Options().KeepNulls = true;
  ASSERT_TRUE(a.SaveTemplateFile(file));
  QFile raw(file);
  ASSERT_TRUE(raw.open(QIODevice::ReadOnly));
  const QByteArray text = raw.readAll();
  for (const char *line : {"DBFSkipDeleted=False", "DBFCharset=dcsCp1252", "ImportAllRecords=False",
                           "KeepNulls=True", "EnableSQLLog=False"})
    EXPECT_TRUE(text.contains(line)) << line;
  raw.close();
  TImportEngine b;
  b.LoadTemplateFile(file);
  EXPECT_FALSE(b.DBFSkipDeleted);
  EXPECT_EQ(b.DBFCharset, dcsCp1252);
  EXPECT_FALSE(b.Options().ImportAllRecords);
  EXPECT_EQ(b.Options().ImportRecCount, 7);
  EXPECT_TRUE(b.Options().KeepNulls);

  // Names in any letter case and numbers (as earlier saves wrote them) are
  // read; any other text keeps the value the engine had.
  const struct {
    // Flag is written under two keys, one in the main section and one in the options, so Value is
    // the expected result for both.
    const char *Flag, *Charset;
    bool Value;
    TDBFCharSet Set;
  } cases[] = {{"false", "DCSLATIN2", false, dcsLatin2},
               {"TRUE", "25", true, dcsUtf8},
               {"0", "dcsCp858", false, dcsCp858},
               {"1", "0", true, dcsNone},
               {"yes", "nothing", false, dcsKoi8r},
               {"", "99", false, dcsKoi8r}};
  for (const auto &c : cases) {
    SCOPED_TRACE(c.Flag);
    // Both places of %1 are filled by the one call of arg, so the two flags have the same text.
    // The section name holds a single backslash after the C++ escape is read.
    WriteFile(file, QStringLiteral("[Import]\nDBFSkipDeleted=%1\nDBFCharset=%2\n"
                                   "[Import\\Options]\nImportAllRecords=%1\n")
                        .arg(QLatin1String(c.Flag), QLatin1String(c.Charset))
                        .toUtf8());
    TImportEngine e;
    // These are the values an unreadable text must leave alone. "yes" and "" therefore expect
    // false, and "nothing" and "99" expect dcsKoi8r. An engine fresh for each case keeps a result
    // from passing into the next one.
    e.DBFSkipDeleted = false;
    e.DBFCharset = dcsKoi8r;
    e.Options().ImportAllRecords = false;
    e.LoadTemplateFile(file);
    EXPECT_EQ(e.DBFSkipDeleted, c.Value);
    EXPECT_EQ(e.DBFCharset, c.Set);
    EXPECT_EQ(e.Options().ImportAllRecords, c.Value);
  }
}

// A loader that trims values, or a writer that leaves such characters unquoted, would lose them at
// the ends, where a plain text in the middle would show nothing.
TEST(ImportTemplates, ControlCharactersAtTheEndsOfValuesAndEntriesLoadBack) {
  QTemporaryDir dir;
  const QString file = dir.filePath(QStringLiteral("t.imt"));
  for (const QString &edge : {QStringLiteral("\x1b"), QStringLiteral("\t"), QStringLiteral("\x01x\x7f")}) {
    SCOPED_TRACE(S(edge));
    TImportEngine a;
    a.SetFileName(edge + QStringLiteral("in.csv") + edge);
    // One entry starts with the character and the other ends with it, so both ends of the joined
    // list and an inner edge of the entries are covered.
    a.Map() = QStringList{edge + QStringLiteral("ID=1"), QStringLiteral("NAME=2") + edge};
    // Here the last line of the value list is the control text alone, which must not be dropped as
    // an empty line.
    a.Formats().NullValues = QStringLiteral("NULL\n") + edge;
    ASSERT_TRUE(a.SaveTemplateFile(file));
    TImportEngine b;
    b.LoadTemplateFile(file);
    EXPECT_EQ(b.FileName(), a.FileName());
    EXPECT_EQ(b.Map(), a.Map());
    EXPECT_EQ(b.Formats().NullValues, a.Formats().NullValues);
  }
}

// The older layout is known by its own sections, such as FIRST_STEP, and stores the import type as
// a number. The number is not the position in TImportType, so it must go through a translation.
TEST(ImportTemplates, TheOlderLayoutIsReadAndWinsOverTheCurrentOne) {
  QTemporaryDir dir;
  const struct {
    int Stored;
    TImportType Type;
  } types[] = {{7, itXML}, {132, itCSV}, {13, itXlsx}, {0, itXLS}, {12, itACCDB}, {6, itHTML}};
  for (const auto &t : types) {
    const QString file = dir.filePath(QStringLiteral("old%1.imt").arg(t.Stored));
    // The file holds both layouts with different types. The type from FIRST_STEP must win, so
    // itDBF is wrong in each case.
    WriteFile(file, QStringLiteral("[Import]\nImportType=itDBF\n[FIRST_STEP]\nImportType=%1\n")
                        .arg(t.Stored)
                        .toUtf8());
    TImportEngine e;
    e.LoadTemplateFile(file);
    EXPECT_EQ(e.ImportType(), t.Type) << t.Stored;
  }
  const QString file = dir.filePath(QStringLiteral("old.imt"));
  // This layout has several ways to write a value. "#124" is a character by its code, '|'. In
  // BOOLEAN_TRUE and KeyColumns the key itself is the value and the right side is empty. Field
  // names stand inside section names, here once in lower and once in upper case.
  WriteFile(file, "[FIRST_STEP]\nFileName=/x/data.csv\nImportType=4\n"
                  "[CSV_OPTIONS]\nDelimiter=#124\nQuote='\nSkipLines=2\n"
                  "[CSV_MAP]\nNAME=2\nID=1\n"
                  "[BASE_FORMATS]\nDecimalSeparator=,\nShortDateFormat=dd.mm.yyyy\n"
                  "[BOOLEAN_TRUE]\nja=\n"
                  "[DATA_FORMATS_name]\nConstantValue=fixed\nGeneratorValue=-7\n"
                  "[REPLACEMENTS_NAME_10]\nTextToFind=a\nReplaceWith=b\nIgnoreCase=1\n"
                  "[LAST_STEP]\nCommitRecCount=50\nImportMode=3\n"
                  "[KeyColumns]\nID=\n");
  TImportEngine e;
  // The field list is set before the load, so that the formats and replacements for NAME have a
  // field to go to. Items(1) below is that field.
  e.SetFieldList({"ID", "NAME"});
  // The file gives a block size of 50 but no commit type. Starting from ctCommitManually shows
  // that the load itself sets ctCommitEachBlock.
  e.Options().CommitType = ctCommitManually;
  e.LoadTemplateFile(file);
  EXPECT_EQ(e.ImportType(), itCSV);
  EXPECT_EQ(S(e.FileName()), "/x/data.csv");
  EXPECT_EQ(e.Delimiter(), '|');
  EXPECT_EQ(e.Quote(), '\'');
  EXPECT_EQ(e.CSVSkipLines(), 2);
  // The map keeps the order of the lines in the file, NAME before ID, and is not sorted by field.
  EXPECT_EQ(e.Map(), QStringList({"NAME=2", "ID=1"}));
  EXPECT_EQ(e.Formats().Settings.DecimalSeparator, QChar(u','));
  EXPECT_EQ(S(e.Formats().Settings.ShortDateFormat), "dd.mm.yyyy");
  EXPECT_EQ(S(e.Formats().BooleanTrue), "ja");
  EXPECT_EQ(S(e.FieldFormats().Items(1)->ConstantValue()), "fixed");
  EXPECT_EQ(e.FieldFormats().Items(1)->GeneratorValue(), -7);
  ASSERT_EQ(e.FieldFormats().Items(1)->Replacements().Count(), 1);
  // The replacement section names NAME, so ID must get none.
  EXPECT_EQ(e.FieldFormats().Items(0)->Replacements().Count(), 0);
  EXPECT_EQ(e.Options().CommitRecCount, 50);
  EXPECT_EQ(e.Options().CommitType, ctCommitEachBlock);
  EXPECT_EQ(e.Options().ImportMode, TInfeedMode::UpdateOrInsert);
  EXPECT_EQ(e.Options().KeyColumns(), QStringList{"ID"});
}

// Two failures are checked, a file with none of the template sections and a file that doesn't
// exist. Both must throw before any setting is touched, so the type and the map set here are still
// there afterwards.
TEST(ImportTemplates, AFileThatIsNoTemplateRaisesAndLeavesTheEngine) {
  QTemporaryDir dir;
  const QString file = dir.filePath(QStringLiteral("bad.imt"));
  WriteFile(file, "[Other]\nx=1\n");
  TImportEngine e;
  e.SetImportType(itODS);
  e.Map() = QStringList{"A=B"};
  EXPECT_THROW(e.LoadTemplateFile(file), Exception);
  EXPECT_THROW(e.LoadTemplateFile(dir.filePath(QStringLiteral("missing.imt"))), Exception);
  EXPECT_EQ(e.ImportType(), itODS);
  EXPECT_EQ(e.Map(), QStringList{"A=B"});
}

// --- runs into MariaDB -----------------------------------------------------

namespace {

// The destination table: a key and several column kinds.
const char *kTable = "CREATE TABLE t (id INT PRIMARY KEY, name VARCHAR(100), "
                     "amount DECIMAL(20,4), ratio DOUBLE, d DATE, dt DATETIME, flag TINYINT(1), "
                     "memo TEXT) ENGINE=InnoDB CHARACTER SET utf8mb4";

// Texts that must arrive as they stand, whatever quotes and brackets they
// hold.
const char *kAwkward[] = {"O'Brien \"Q\" back\\slash", "'); DROP TABLE t; --", "1),(2",
                          "Ωμέγα 漢字 😀", "plain"};

// Builds five rows without a heading line. Each text is used twice, for name and for memo, so a
// VARCHAR and a TEXT column get the same content. Row 5 reads
// 5,"plain",1004.25,4.5,2024-05-14,2024-05-10 10:11:14,0,"plain".
QByteArray AwkwardCsv() {
  QByteArray csv;
  for (int i = 0; i < 5; ++i) {
    QByteArray text = kAwkward[i];
    // Inside a quoted CSV field a quote is written twice. Without this the first text would end at
    // the quote before Q.
    text.replace("\"", "\"\"");
    // The index is added as the last digit of the day and of the seconds, which gives valid dates
    // for 0 to 4 (2024-05-10 to 2024-05-14). More than ten rows would break this form.
    csv += QByteArray::number(i + 1) + ",\"" + text + "\"," + QByteArray::number(1000 + i) +
           ".25," + QByteArray::number(i) + ".5,2024-05-1" + QByteArray::number(i) +
           ",2024-05-10 10:11:1" + QByteArray::number(i) + "," + QByteArray::number(i % 2) + ",\"" +
           text + "\"\n";
  }
  return csv;
}

// Gives the same form as the server's HEX(). Comparing in hex keeps quotes, backslashes and
// characters beyond ASCII out of the text that the client prints, so no escaping there can hide a
// difference.
QString Hex(const char *utf8) {
  return QString::fromLatin1(QByteArray(utf8).toHex().toUpper());
}

// The engine writes through the session of Db, while Rows reads with a separate client. InnoDB
// shows another session committed rows only, so a test must commit before it reads. The usual
// course is to fill in the engine, call Bind, then Run, then Rows, and to reset Query before the
// next pass.
class ImportRunTest : public ::testing::Test {
protected:
  void SetUp() override {
    // A server that can't be found fails the test with the reason and does not skip it. The
    // assertion also leaves SetUp here, with Scratch and Db still null.
    ASSERT_TRUE(tessaly::test::FindSandboxServer(Server, WhyNot)) << S(WhyNot);
    Scratch = std::make_unique<tessaly::test::ScratchDatabase>(Server);
    Db = std::make_unique<TMyDatabase>();
    Db->SetName(Scratch->Name());
    Db->SetAlias(Scratch->Name());
    Db->SetHost(Server.Host);
    Db->SetPort(QString::number(Server.Port));
    Db->SetLogin(Server.User);
    Db->SetPassword(Server.Password);
    Db->SetLoginPrompt(false);
    ASSERT_TRUE(Db->Connect());
    Db->Transaction()->SetTransactSafe(true);
  }
  void TearDown() override {
    // gtest calls TearDown even when SetUp failed, which is why Db is tested for null. The query
    // goes first because it works on the connection that is closed next.
    Query.reset();
    if (Db)
      Db->Disconnect();
  }
  // Returns one entry for each result line, with the columns parted by tabs. USE picks the scratch
  // database, so the statements can name tables without it.
  QStringList Rows(const QString &sql) {
    return dataview_test::ClientQuery(Server,
                                      QStringLiteral("USE `%1`; %2").arg(Scratch->Name(), sql));
  }
  // Opens the destination and binds the engine to this session.
  void Bind(TMyImportEngine &e, const QString &table = QStringLiteral("t")) {
    Query = std::make_unique<TZMySqlQuery>();
    Query->SetDatabase(Db->Connection());
    Query->SetTransaction(Db->Transaction());
    Query->SetRequestLive(true);
    Query->SetSql(QStringLiteral("SELECT * FROM ") + QuoteMySqlIdentifier(table));
    Query->Open();
    // Dest is built on the raw pointer of Query, and the engine gets the raw pointer of Dest. Both
    // must stay alive until the run is over, which is why the fixture owns them and not this
    // method.
    Dest = std::make_unique<TDataSetImportDestination>(Query.get());
    e.SetDataSet(Dest.get());
    e.SetTableName(table);
    e.LoadFieldList();
    e.SetTransaction(Db->Transaction());
    // This quoted name, with the database in front, is the one that appears in the generated
    // statements. ImportBatchTest::Table builds it the same way to compare.
    e.SetQuotedTableName(QuoteMySqlQualifiedName({Scratch->Name(), table}));
    e.SetEscapeMode(Db->EscapeMode());
  }
  // Fixes the formats to those the CSV rows are written in, so that the result doesn't hang on the
  // values an engine starts with. In these patterns mm is the month and nn the minute.
  void SetFormats(TImportEngine &e) {
    TInfeedFormatSettings &s = e.Formats().Settings;
    s.DecimalSeparator = u'.';
    s.ThousandSeparator = u',';
    s.DateSeparator = u'-';
    s.TimeSeparator = u':';
    s.ShortDateFormat = QStringLiteral("yyyy-mm-dd");
    s.LongDateFormat = QStringLiteral("yyyy-mm-dd");
    s.ShortTimeFormat = QStringLiteral("hh:nn:ss");
    s.LongTimeFormat = QStringLiteral("hh:nn:ss");
    e.Formats().BooleanTrue = QStringLiteral("1");
    e.Formats().BooleanFalse = QStringLiteral("0");
  }
  // Commits at each block the component asks for and once at the end.
  std::vector<QString> Run(TMyImportEngine &e) {
    // The error handler holds this local list by reference, so it is valid only during this call.
    // A further run of the same engine should go through Run again, which sets a new handler.
    std::vector<QString> errors;
    e.OnImportError = [&](TInfeed3 *s) { errors.push_back(s->LastError()); };
    // This replaces a commit handler the caller has set. A test that needs its own one calls
    // DoImport directly.
    e.OnNeedCommit = [&](TInfeed3 *) { Db->Transaction()->Commit(); };
    e.DoImport();
    // Catches what was written after the last commit the engine asked for, and ends the
    // transaction, so that the client sees the rows and the table can be emptied for the next
    // pass.
    Db->Transaction()->Commit();
    return errors;
  }

  tessaly::test::MySqlServer Server;
  QString WhyNot;
  // Members are destroyed in reverse order, so the destination, the query and the connection are
  // gone before the scratch database.
  std::unique_ptr<tessaly::test::ScratchDatabase> Scratch;
  std::unique_ptr<TMyDatabase> Db;
  std::unique_ptr<TZMySqlQuery> Query;
  std::unique_ptr<TDataSetImportDestination> Dest;
  QTemporaryDir Dir;
};

// The columns are id, amount, ratio, d, dt and flag. amount is DECIMAL(20,4), so 1000.25 comes
// back as 1000.2500. The two texts are added in hex by each test.
const QString kExpected[] = {"1\t1000.2500\t0.5\t2024-05-10\t2024-05-10 10:11:10\t0",
                             "2\t1001.2500\t1.5\t2024-05-11\t2024-05-10 10:11:11\t1",
                             "3\t1002.2500\t2.5\t2024-05-12\t2024-05-10 10:11:12\t0",
                             "4\t1003.2500\t3.5\t2024-05-13\t2024-05-10 10:11:13\t1",
                             "5\t1004.2500\t4.5\t2024-05-14\t2024-05-10 10:11:14\t0"};

} // namespace

// The three mode types must give the same table from the same file. It is emptied before each
// pass, since the ids would otherwise clash with those of the pass before.
TEST_F(ImportRunTest, ACsvArrivesVerbatimInEveryModeType) {
  ASSERT_EQ(Scratch->Exec(QString::fromUtf8(kTable)), QString());
  const QString file = Dir.filePath(QStringLiteral("data.csv"));
  WriteFile(file, AwkwardCsv());
  for (TImportModeType type : {imtUniversal, imtBatchInsert, imtSingleCommands}) {
    ASSERT_EQ(Scratch->Exec(QStringLiteral("DELETE FROM t")), QString());
    TMyImportEngine e;
    e.SetImportType(itCSV);
    e.SetDelimiter(',');
    e.SetFileName(file);
    e.SetImportModeType(type);
    e.Map() =
        QStringList{"id=1", "name=2", "amount=3", "ratio=4", "d=5", "dt=6", "flag=7", "memo=8"};
    SetFormats(e);
    Bind(e);
    const std::vector<QString> errors = Run(e);
    // gtest evaluates the streamed message only when the check fails, so front() is not called on
    // an empty list.
    EXPECT_TRUE(errors.empty()) << type << ": " << S(errors.front());
    const QStringList rows =
        Rows(QStringLiteral("SELECT id, amount, ratio, d, dt, flag, HEX(name), HEX(memo) FROM t "
                            "ORDER BY id"));
    ASSERT_EQ(rows.size(), 5) << type << S(rows.join('\n'));
    for (int i = 0; i < 5; ++i)
      EXPECT_EQ(S(rows[i]), S(kExpected[i] + QLatin1Char('\t') + Hex(kAwkward[i]) +
                              QLatin1Char('\t') + Hex(kAwkward[i])))
          << "mode type " << type;
    // Closes the destination of this pass, so that the next one starts with no query open on the
    // table.
    Query.reset();
  }
  // The second text holds a DROP TABLE. That t is still listed shows it was stored as data, and
  // that it is the only table shows that the runs left none of their own behind.
  EXPECT_EQ(Rows(QStringLiteral("SHOW TABLES")), QStringList{"t"});
}

TEST_F(ImportRunTest, AnXlsxFromLibreOfficeArrivesWithTheSameValues) {
  ASSERT_EQ(Scratch->Exec(QString::fromUtf8(kTable)), QString());
  const QString csv = Dir.filePath(QStringLiteral("data.csv"));
  WriteFile(csv, AwkwardCsv());
  QString error;
  // Each column is read as text here, so LibreOffice passes on the characters of the CSV and
  // doesn't turn numbers or dates into its own form first.
  const QByteArray xlsx =
      ConvertWithLibreOffice(csv, QStringLiteral("xlsx"), QStringLiteral("xlsx"), error,
                             QStringLiteral("CSV:44,34,76,1,1/2/2/2/3/2/4/2/5/2/6/2/7/2/8/2"));
  // A null result stands for a failed conversion, with the reason in error.
  ASSERT_FALSE(xlsx.isNull()) << S(error);
  const QString file = Dir.filePath(QStringLiteral("data.xlsx"));
  WriteFile(file, xlsx);
  for (TImportModeType type : {imtSingleCommands, imtUniversal}) {
    ASSERT_EQ(Scratch->Exec(QStringLiteral("DELETE FROM t")), QString());
    TMyImportEngine e;
    e.SetImportType(itXlsx);
    e.SetFileName(file);
    e.SetImportModeType(type);
    // In a spreadsheet the source of a field is named by its column letter, where the CSV map has
    // a column number.
    e.Map() =
        QStringList{"id=A", "name=B", "amount=C", "ratio=D", "d=E", "dt=F", "flag=G", "memo=H"};
    SetFormats(e);
    Bind(e);
    const std::vector<QString> errors = Run(e);
    EXPECT_TRUE(errors.empty()) << S(errors.front());
    const QStringList rows =
        Rows(QStringLiteral("SELECT id, amount, ratio, d, dt, flag, HEX(name), HEX(memo) FROM t "
                            "ORDER BY id"));
    ASSERT_EQ(rows.size(), 5) << S(rows.join('\n'));
    for (int i = 0; i < 5; ++i)
      EXPECT_EQ(S(rows[i]), S(kExpected[i] + QLatin1Char('\t') + Hex(kAwkward[i]) +
                              QLatin1Char('\t') + Hex(kAwkward[i])));
    Query.reset();
  }
}

TEST_F(ImportRunTest, ADbfFromLibreOfficeArrivesInEveryModeType) {
  ASSERT_EQ(Scratch->Exec(QString::fromUtf8(kTable)), QString());
  const QString csv = Dir.filePath(QStringLiteral("data.csv"));
  WriteFile(csv, AwkwardCsv());
  // Numbers as numbers, the date as a date; the date and time, having no
  // field type of its own there, and the texts as texts, in UTF-8.
  QString error;
  const QByteArray dbf =
      ConvertWithLibreOffice(csv, QStringLiteral("dbf:dBase:76"), QStringLiteral("dbf"), error,
                             QStringLiteral("CSV:44,34,76,1,1/1/2/2/3/1/4/1/5/5/6/2/7/1/8/2"));
  ASSERT_FALSE(dbf.isNull()) << S(error);
  const QString file = Dir.filePath(QStringLiteral("data.dbf"));
  WriteFile(file, dbf);
  for (TImportModeType type : {imtUniversal, imtBatchInsert, imtSingleCommands}) {
    SCOPED_TRACE(int(type));
    ASSERT_EQ(Scratch->Exec(QStringLiteral("DELETE FROM t")), QString());
    TMyImportEngine e;
    e.SetImportType(itDBF);
    e.SetFileName(file);
    // Set before the file is read, because the texts were converted to UTF-8 and the characters
    // beyond ASCII depend on it.
    e.DBFCharset = dcsUtf8;
    e.SetImportModeType(type);
    // The CSV has no heading line, so the converted file has the names N1 to N8. The map below
    // refers to them, and this check gives a clear failure if the converter names them otherwise.
    ASSERT_EQ(e.LoadDBFFields(),
              QStringList({"N1", "N2", "N3", "N4", "N5", "N6", "N7", "N8"}));
    e.Map() = QStringList{"id=N1", "name=N2", "amount=N3", "ratio=N4",
                          "d=N5",  "dt=N6",   "flag=N7",   "memo=N8"};
    SetFormats(e);
    Bind(e);
    const std::vector<QString> errors = Run(e);
    EXPECT_TRUE(errors.empty()) << S(errors.front());
    const QStringList rows =
        Rows(QStringLiteral("SELECT id, amount, ratio, d, dt, flag, HEX(name), HEX(memo) FROM t "
                            "ORDER BY id"));
    ASSERT_EQ(rows.size(), 5) << S(rows.join('\n'));
    for (int i = 0; i < 5; ++i)
      EXPECT_EQ(S(rows[i]), S(kExpected[i] + QLatin1Char('\t') + Hex(kAwkward[i]) +
                              QLatin1Char('\t') + Hex(kAwkward[i])));
    Query.reset();
  }
}

TEST_F(ImportRunTest, KeyedModesChangeOnlyTheMatchingRowsAndARefusedRowIsNamed) {
  // Two rules can refuse a row: the primary key, for id 1 that is already there, and the CHECK,
  // for the name "bad". They let the modes differ in their number of errors.
  ASSERT_EQ(Scratch->Exec(QStringLiteral("CREATE TABLE k (id INT PRIMARY KEY, name VARCHAR(20) "
                                         "NOT NULL, CHECK (name <> 'bad')) ENGINE=InnoDB")),
            QString());
  const QString file = Dir.filePath(QStringLiteral("k.csv"));
  WriteFile(file, "1;new\n2;two\n3;bad\n4;four\n");
  // Rows is the table after the run, Errors the number of refused rows. In the file, id 1 matches
  // a row, ids 2 and 4 are new and id 3 is "bad". Id 5 is in the table only and must stay in each
  // mode. DeleteOrInsert deletes the matching id 1 and does not insert it again, so only 2, 4 and
  // 5 are left.
  const struct {
    TInfeedMode Mode;
    const char *Rows;
    int Errors;
  } cases[] = {
      // id 1 is there already: the plain insert is refused for it and for "bad".
      {TInfeedMode::InsertAll, "1 old,2 two,4 four,5 keep", 2},
      {TInfeedMode::InsertNew, "1 old,2 two,4 four,5 keep", 1},
      {TInfeedMode::Update, "1 new,5 keep", 0},
      {TInfeedMode::UpdateOrInsert, "1 new,2 two,4 four,5 keep", 1},
      {TInfeedMode::Delete, "5 keep", 0},
      {TInfeedMode::DeleteOrInsert, "2 two,4 four,5 keep", 1},
  };
  for (TImportModeType type : {imtSingleCommands, imtBatchInsert, imtUniversal})
    for (const auto &c : cases) {
      ASSERT_EQ(Scratch->Exec(QStringLiteral("DELETE FROM k")), QString());
      ASSERT_EQ(Scratch->Exec(QStringLiteral("INSERT INTO k VALUES (1,'old'),(5,'keep')")),
                QString());
      TMyImportEngine e;
      e.SetImportType(itCSV);
      e.SetDelimiter(';');
      e.SetFileName(file);
      e.SetImportModeType(type);
      e.Map() = QStringList{"id=1", "name=2"};
      e.Options().ImportMode = c.Mode;
      e.Options().SetKeyColumns({"id"});
      Bind(e, QStringLiteral("k"));
      const std::vector<QString> errors = Run(e);
      const QStringList rows =
          Rows(QStringLiteral("SELECT CONCAT(id, ' ', name) FROM k ORDER BY id"));
      // The same rows are expected from batches and from single commands. A refused row must
      // therefore not take the good rows of its block with it.
      EXPECT_EQ(S(rows.join(',')), c.Rows) << "type " << type << " mode " << int(c.Mode);
      // Batches pass every row through a copy of the table, which refuses
      // "bad" even where the key matches nothing.
      const bool throughCopy = type == imtBatchInsert && c.Mode != TInfeedMode::InsertAll;
      // Update and Delete have 0 in the table above, as id 3 matches nothing there, but through
      // the copy they give 1. InsertAll writes straight to the table and keeps its 2.
      EXPECT_EQ(int(errors.size()), throughCopy ? 1 : c.Errors)
          << "type " << type << " mode " << int(c.Mode);
      // The refused row is named by its line.
      bool namesLine3 = false;
      for (const QString &text : errors)
        namesLine3 = namesLine3 || text.contains(QLatin1String("Line 3:"));
      // The line number is not asked of imtUniversal, and there is nothing to look for when no row
      // was refused.
      if (!errors.empty() && type != imtUniversal) {
        EXPECT_TRUE(namesLine3) << "type " << type << " mode " << int(c.Mode);
      }
      Query.reset();
    }
}

TEST_F(ImportRunTest, BatchesWriteBlocksAndRecordsCountEveryRow) {
  ASSERT_EQ(Scratch->Exec(QStringLiteral("CREATE TABLE b (id INT PRIMARY KEY, v VARCHAR(20)) "
                                         "ENGINE=InnoDB")),
            QString());
  QByteArray csv;
  // 250 rows with a block size of 100 give two full blocks and a rest of 50, so the flush at the
  // end of the file is tested as well.
  for (int i = 1; i <= 250; ++i)
    csv += QByteArray::number(i) + ",v" + QByteArray::number(i) + "\n";
  const QString file = Dir.filePath(QStringLiteral("b.csv"));
  WriteFile(file, csv);
  TMyImportEngine e;
  e.SetImportType(itCSV);
  e.SetDelimiter(',');
  e.SetFileName(file);
  e.SetImportModeType(imtBatchInsert);
  e.Map() = QStringList{"id=1", "v=2"};
  e.Options().CommitRecCount = 100;
  Bind(e, QStringLiteral("b"));
  QList<int> inserted;
  // Action 1 is an insert, and Count is the number of rows in the block, not a running total.
  e.OnImportRecord = [&](TInfeed3 *, const TImportRecord &r) {
    if (r.Action == 1)
      inserted << r.Count;
  };
  QStringList countsAtCommit;
  // Set here and not through Run, which would replace it. The count is read by another session
  // after the commit, so it shows what is really committed at each step: 100, 200, then 250.
  e.OnNeedCommit = [&](TInfeed3 *) {
    Db->Transaction()->Commit();
    countsAtCommit << Rows(QStringLiteral("SELECT COUNT(*) FROM b")).value(0);
  };
  e.DoImport();
  Db->Transaction()->Commit();
  EXPECT_EQ(inserted, QList<int>({100, 100, 50}));
  EXPECT_EQ(countsAtCommit, QStringList({"100", "200", "250"}));
  // 250 * 251 / 2 = 31375. With the count of 250, a wrong sum would show rows with altered ids.
  EXPECT_EQ(Rows(QStringLiteral("SELECT SUM(id) FROM b")), QStringList{"31375"});
}

namespace {

// What one import did, in the order it happened: the statements sent, the reported counts and the
// refused rows. In a record the first number is the action (1 insert, 2 update, 3 delete) and the
// second the number of rows.
struct TRecorded {
  QStringList Statements;
  QList<QPair<int, int>> Records;
  std::vector<QString> Errors;
};

// A CSV file of the test's rows into table b (id key, v text, n number).
class ImportBatchTest : public ImportRunTest {
protected:
  void SetUp() override {
    ImportRunTest::SetUp();
    // A failed assertion in the base SetUp returns from that method alone. Without this test the
    // next line would use a Scratch that may be null.
    if (HasFatalFailure())
      return;
    ASSERT_EQ(Scratch->Exec(QStringLiteral("CREATE TABLE b (id INT PRIMARY KEY, v VARCHAR(20), "
                                           "n INT, d DATETIME, bin VARBINARY(8)) ENGINE=InnoDB")),
              QString());
  }
  // Runs one import from start to end with an engine of its own and returns what it did. The key
  // is id in each mode, and the lines are parted by commas. An exception from the engine passes
  // through to the caller.
  TRecorded Import(const QByteArray &csv, TImportModeType type, TInfeedMode mode,
                   const QStringList &map = {"id=1", "v=2", "n=3"}, int commitCount = 100) {
    const QString file = Dir.filePath(QStringLiteral("b.csv"));
    WriteFile(file, csv);
    TMyImportEngine e;
    e.SetImportType(itCSV);
    e.SetDelimiter(',');
    e.SetFileName(file);
    e.SetImportModeType(type);
    e.Map() = map;
    e.Options().ImportMode = mode;
    e.Options().CommitRecCount = commitCount;
    e.Options().SetKeyColumns({"id"});
    SetFormats(e);
    // Set after the common formats, so that the text "null" stands for NULL in these tests.
    e.Formats().NullValues = QStringLiteral("null");
    Bind(e, QStringLiteral("b"));
    e.SetSchemaName(Scratch->Name());
    TRecorded r;
    // Both handlers are set before Run, which leaves them alone. They write into the local r, and
    // the engine that holds them ends with this method.
    e.OnStatement = [&](const QString &sql) { r.Statements << sql; };
    e.OnImportRecord = [&](TInfeed3 *, const TImportRecord &x) {
      r.Records << qMakePair(int(x.Action), x.Count);
    };
    r.Errors = Run(e);
    // Not reached when the run throws. A caller that catches the exception must reset Query
    // itself.
    Query.reset();
    return r;
  }
  QString Table() const { return QuoteMySqlQualifiedName({Scratch->Name(), QStringLiteral("b")}); }
  // The session the engine used still knows its temporary tables.
  bool TableOnSession(const QString &quoted) {
    // A temporary table is visible to the session that made it and to no other, so the question
    // goes through Db and not through the client. The name must come in quoted. An exception
    // counts as "not there".
    try {
      Db->Transaction()->ExecFunc(QStringLiteral("COUNT(*) FROM ") + quoted);
      return true;
    } catch (const std::exception &) {
      return false;
    }
  }
  // CONCAT_WS leaves out NULL values together with their separator, so a row with NULL in v shows
  // just its id and number.
  QString Contents() {
    return Rows(QStringLiteral("SELECT CONCAT_WS(' ', id, v, n) FROM b ORDER BY id")).join(',');
  }
};

} // namespace

TEST_F(ImportBatchTest, ThreeRowsAreOneInsertAndKeyedModesGoThroughATemporaryCopy) {
  const QByteArray csv = "1,one,10\n2,two,20\n3,three,30\n";
  // The first group is the name of the copy, the second the table it is made from. LIMIT 0 takes
  // the columns without any rows, and the primary key is given explicitly because CREATE ...
  // SELECT doesn't carry it over.
  const QRegularExpression tempName(
      QStringLiteral("^CREATE TEMPORARY TABLE (`[^`]+`\\.`T_[0-9A-F]+`) \\(PRIMARY KEY "
                     "\\(`id`\\)\\) SELECT `id`,`v`,`n` FROM (.*) LIMIT 0$"));
  // Records gives the order of the work too: UpdateOrInsert updates one row first, then inserts
  // two, and DeleteOrInsert deletes first. InsertAll has empty entries, as its results are checked
  // apart from the others.
  const struct {
    TInfeedMode Mode;
    const char *Rows;
    QList<QPair<int, int>> Records;
  } cases[] = {
      {TInfeedMode::InsertAll, "", {}},
      {TInfeedMode::InsertNew, "1 old 1,2 two 20,3 three 30,9 keep 9", {{1, 2}}},
      {TInfeedMode::Update, "1 one 10,9 keep 9", {{2, 1}}},
      {TInfeedMode::UpdateOrInsert, "1 one 10,2 two 20,3 three 30,9 keep 9", {{2, 1}, {1, 2}}},
      {TInfeedMode::Delete, "9 keep 9", {{3, 1}}},
      {TInfeedMode::DeleteOrInsert, "2 two 20,3 three 30,9 keep 9", {{3, 1}, {1, 2}}},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(int(c.Mode));
    ASSERT_EQ(Scratch->Exec(QStringLiteral("DELETE FROM b")), QString());
    // Keyed modes need a row that matches (1) and one that must stay (9). InsertAll starts with an
    // empty table, as id 1 would be refused as a duplicate.
    if (c.Mode != TInfeedMode::InsertAll) {
      ASSERT_EQ(Scratch->Exec(QStringLiteral("INSERT INTO b (id, v, n) VALUES (1,'old',1),"
                                             "(9,'keep',9)")),
                QString());
    }
    const TRecorded r = Import(csv, imtBatchInsert, c.Mode);
    EXPECT_TRUE(r.Errors.empty()) << S(r.Errors.front());
    const QString values = QStringLiteral(" (`id`,`v`,`n`) VALUES (1,'one',10),\n(2,'two',20),\n"
                                          "(3,'three',30)");
    if (c.Mode == TInfeedMode::InsertAll) {
      // Straight into the table, one statement, no copy.
      EXPECT_EQ(r.Statements, QStringList{QStringLiteral("INSERT INTO ") + Table() + values});
      EXPECT_EQ(r.Records, (QList<QPair<int, int>>{{1, 3}}));
      EXPECT_EQ(S(Contents()), "1 one 10,2 two 20,3 three 30");
      continue;
    }
    // The checks below index the second, the last and the last but one statement. The expected
    // course is to create the copy, fill it, apply it, empty it and drop it.
    ASSERT_GE(r.Statements.size(), 4);
    const QRegularExpressionMatch m = tempName.match(r.Statements.front());
    ASSERT_TRUE(m.hasMatch()) << S(r.Statements.front());
    const QString temp = m.captured(1);
    EXPECT_EQ(m.captured(2), Table());
    EXPECT_EQ(r.Statements[1], QStringLiteral("INSERT INTO ") + temp + values);
    EXPECT_EQ(r.Statements.back(), QStringLiteral("DROP TEMPORARY TABLE IF EXISTS ") + temp);
    EXPECT_EQ(r.Statements[r.Statements.size() - 2], QStringLiteral("DELETE FROM ") + temp);
    // The text of the DROP is checked above. This asks the session itself whether the table is
    // gone.
    EXPECT_FALSE(TableOnSession(temp));
    EXPECT_EQ(S(Contents()), c.Rows);
    EXPECT_EQ(r.Records, c.Records);
  }
}

// The keys and checks of the copy come from lists the server joins: a
// list it cuts short gives the copy none rather than a broken one.
TEST_F(ImportBatchTest, ListsTheServerCutsShortGiveTheCopyNoKeysNorChecks) {
  ASSERT_EQ(Scratch->Exec(QStringLiteral("ALTER TABLE b ADD CHECK (v <> 'refused')")), QString());
  // The limit is set through Db, because a session variable changes nothing for other sessions and
  // the engine works on this one.
  Db->Transaction()->ExecSql(QStringLiteral("SET SESSION group_concat_max_len = 4"));
  const TRecorded r = Import("1,one,10\n2,two,20\n", imtBatchInsert, TInfeedMode::UpdateOrInsert);
  EXPECT_TRUE(r.Errors.empty()) << S(r.Errors.front());
  ASSERT_FALSE(r.Statements.isEmpty());
  // The name of the copy is followed directly by SELECT, with no key in brackets between them as
  // in the test above. The run must still bring both rows into the table.
  EXPECT_TRUE(r.Statements.front().endsWith(QStringLiteral("` SELECT `id`,`v`,`n` FROM ") +
                                            Table() + QStringLiteral(" LIMIT 0")))
      << S(r.Statements.front());
  EXPECT_EQ(S(Contents()), "1 one 10,2 two 20");
}

TEST_F(ImportBatchTest, BlocksAreFlushedByCountAndByLength) {
  QByteArray csv;
  for (int i = 1; i <= 25; ++i)
    csv +=
        QByteArray::number(i) + ",v" + QByteArray::number(i) + "," + QByteArray::number(i) + "\n";
  for (TInfeedMode mode : {TInfeedMode::InsertAll, TInfeedMode::UpdateOrInsert}) {
    SCOPED_TRACE(int(mode));
    ASSERT_EQ(Scratch->Exec(QStringLiteral("DELETE FROM b")), QString());
    // 25 rows with a block size of 10 make blocks of 10, 10 and 5, so three statements with a
    // value list in both modes. A statement without such a list is not counted.
    const TRecorded r = Import(csv, imtBatchInsert, mode, {"id=1", "v=2", "n=3"}, 10);
    int inserts = 0;
    for (const QString &sql : r.Statements)
      inserts += sql.contains(QLatin1String(") VALUES ("));
    EXPECT_EQ(inserts, 3);
    EXPECT_EQ(Rows(QStringLiteral("SELECT COUNT(*), SUM(n) FROM b")), QStringList{"25\t325"});
  }
  // A length limit smaller than a block splits it.
  ASSERT_EQ(Scratch->Exec(QStringLiteral("DELETE FROM b")), QString());
  const QString file = Dir.filePath(QStringLiteral("long.csv"));
  WriteFile(file, csv);
  TMyImportEngine e;
  e.SetImportType(itCSV);
  e.SetDelimiter(',');
  e.SetFileName(file);
  e.SetImportModeType(imtBatchInsert);
  e.Map() = QStringList{"id=1", "v=2", "n=3"};
  e.Options().CommitRecCount = 100;
  // The block size of 100 alone would put the 25 rows into one statement, so any split comes from
  // this length.
  e.SetMaxStatementLength(60);
  Bind(e, QStringLiteral("b"));
  int inserts = 0;
  e.OnStatement = [&](const QString &sql) {
    inserts += sql.startsWith(QLatin1String("INSERT"));
    // The length is taken from VALUES on, since the part before it varies with the name of the
    // scratch database. The bound is above 60 to leave some room for the word itself and the
    // separators.
    EXPECT_LE(sql.size() - sql.indexOf(QLatin1String("VALUES")), 80) << S(sql);
  };
  EXPECT_TRUE(Run(e).empty());
  // Nine rows such as (1,'v1',1) have 10 characters and sixteen such as (10,'v10',10) have 13, 298
  // in all. With at most 73 after "VALUES " that takes at least five statements.
  EXPECT_GE(inserts, 5);
  EXPECT_EQ(Rows(QStringLiteral("SELECT COUNT(*), SUM(n) FROM b")), QStringList{"25\t325"});
}

TEST_F(ImportBatchTest, AFailedBlockIsEmptiedFromTheCopyAndNeverAppliedAgain) {
  // The table refuses "boom" through a trigger, which the copy does not have:
  // the block is refused only when it is applied.
  ASSERT_EQ(Scratch->Exec(QStringLiteral(
                "CREATE TRIGGER b_boom BEFORE INSERT ON b FOR EACH ROW IF NEW.v = 'boom' THEN "
                "SIGNAL SQLSTATE '45000' SET MESSAGE_TEXT = 'no boom'; END IF")),
            QString());
  // With a block size of 2 the first block is "boom" and x, the second y and z. The trigger
  // refuses the first one as a whole when it is applied, so x is lost with it.
  const TRecorded r = Import("1,boom,1\n2,x,2\n3,y,3\n4,z,4\n", imtBatchInsert,
                             TInfeedMode::UpdateOrInsert, {"id=1", "v=2", "n=3"}, 2);
  // One error, not two: if the first block were still in the copy, applying the second would meet
  // "boom" again and y and z would be refused as well. The one record of 2 inserts is the second
  // block.
  ASSERT_EQ(r.Errors.size(), 1u);
  EXPECT_TRUE(r.Errors[0].contains(QLatin1String("no boom"))) << S(r.Errors[0]);
  EXPECT_EQ(S(Contents()), "3 y 3,4 z 4");
  EXPECT_EQ(r.Records, (QList<QPair<int, int>>{{1, 2}}));
}

TEST_F(ImportBatchTest, ValuesAreConvertedByTheColumnAndRefusedNumbersNeverReachTheStatement) {
  // Adds the DATETIME and the VARBINARY column to the default three, so each kind of conversion is
  // in one row.
  const QStringList map{"id=1", "v=2", "n=3", "d=4", "bin=5"};
  const struct {
    const char *Line;
    const char *BatchValues;  // the value list in batch mode
    const char *SingleValues; // the value list in single commands; "" = as batch
    const char *Error;        // a refused row: part of its message
  } cases[] = {
      // The null text in another letter case; an empty number; empty bytes
      // (no "0x0", which is a zero byte).
      {"1,NULL,,,", "(1,NULL,NULL,NULL,'')", "", nullptr},
      // An empty text is a text.
      {"2,,5,2020-01-02,", "(2,'',5,'2020-01-02','')", "(2,'',5,'2020-01-02 00:00:00','')",
       nullptr},
      {"3,a,6,2020-01-02 10:11:12,AB", "(3,'a',6,'2020-01-02 10:11:12',X'4142')", "", nullptr},
      {"4,a,12.5,,", nullptr, nullptr, "12.5"},
      {"5,a,abc,,", nullptr, nullptr, "abc"},
      {"6,a,\"1); DROP TABLE b; --\",,", nullptr, nullptr, "DROP"},
  };
  for (TImportModeType type : {imtBatchInsert, imtSingleCommands})
    for (const auto &c : cases) {
      SCOPED_TRACE(std::string(c.Line) + (type == imtBatchInsert ? " batch" : " single"));
      ASSERT_EQ(Scratch->Exec(QStringLiteral("DELETE FROM b")), QString());
      const TRecorded r = Import(QByteArray(c.Line) + "\n", type, TInfeedMode::InsertAll, map);
      // A number that doesn't fit the INT column refuses the row before a statement is built. 12.5
      // is not rounded, and the text with the DROP is not passed on, so the list of statements
      // stays empty.
      if (c.Error) {
        ASSERT_EQ(r.Errors.size(), 1u);
        EXPECT_TRUE(r.Errors[0].contains(QLatin1String(c.Error))) << S(r.Errors[0]);
        EXPECT_TRUE(r.Statements.isEmpty()) << S(r.Statements.join('\n'));
        EXPECT_EQ(Rows(QStringLiteral("SELECT COUNT(*) FROM b")), QStringList{"0"});
        continue;
      }
      EXPECT_TRUE(r.Errors.empty()) << S(r.Errors.front());
      ASSERT_EQ(r.Statements.size(), 1);
      // The two modes may write the same value differently: a date without a time stays
      // '2020-01-02' in a batch and becomes '2020-01-02 00:00:00' in a single command. An empty
      // SingleValues means that both are alike.
      const char *values =
          type == imtSingleCommands && *c.SingleValues ? c.SingleValues : c.BatchValues;
      EXPECT_EQ(S(r.Statements[0]),
                S(QStringLiteral("INSERT INTO ") + Table() +
                  QStringLiteral(" (`id`,`v`,`n`,`d`,`bin`) VALUES ") + QLatin1String(values)));
      EXPECT_EQ(Rows(QStringLiteral("SELECT COUNT(*) FROM b")), QStringList{"1"});
    }
}

TEST_F(ImportBatchTest, AnUnknownColumnOrAMissingTableStopsTheRun) {
  for (TImportModeType type : {imtBatchInsert, imtSingleCommands}) {
    QString message;
    try {
      // "nope" is no column of the table. Such a map is an error of the whole run and comes as an
      // exception, not as a refused row in the list of errors.
      Import("1,a,1\n", type, TInfeedMode::InsertAll, {"id=1", "v=2", "nope=3"});
    } catch (const Exception &x) {
      message = x.Message();
    }
    EXPECT_TRUE(message.startsWith(
        QLatin1String("Column nope is defined in the MAP is not found in the import destination")))
        << S(message);
    // The exception left Import before its own reset, so the destination is closed here.
    Query.reset();
  }
  EXPECT_EQ(Rows(QStringLiteral("SELECT COUNT(*) FROM b")), QStringList{"0"});

  // The table went away after the destination was opened.
  const QString file = Dir.filePath(QStringLiteral("gone.csv"));
  WriteFile(file, "1,a,1\n");
  TMyImportEngine e;
  e.SetImportType(itCSV);
  e.SetDelimiter(',');
  e.SetFileName(file);
  e.SetImportModeType(imtBatchInsert);
  e.Map() = QStringList{"id=1", "v=2", "n=3"};
  e.Options().ImportMode = TInfeedMode::UpdateOrInsert;
  e.Options().SetKeyColumns({"id"});
  Bind(e, QStringLiteral("b"));
  // The open destination holds the table until its transaction ends.
  Db->Transaction()->Commit();
  ASSERT_EQ(Scratch->Exec(QStringLiteral("DROP TABLE b")), QString());
  QString message;
  try {
    Run(e);
  } catch (const Exception &x) {
    message = x.Message();
  }
  // The message has the plain table name, without the database or quotes.
  EXPECT_EQ(S(message), "Table b not found");
}

// The server's own texts of TIME, DATE and DATETIME values, as an export
// writes them, arrive unchanged: times beyond a day and negative ones, the
// zero date and fractions of a second.
TEST_F(ImportRunTest, TheServersOwnDateAndTimeTextsArriveUnchanged) {
  ASSERT_EQ(Scratch->Exec(QStringLiteral("CREATE TABLE tm (id INT PRIMARY KEY, t TIME(6), "
                                         "d DATE, dt DATETIME(6)) ENGINE=InnoDB")),
            QString());
  const QString file = Dir.filePath(QStringLiteral("tm.csv"));
  // 838:59:59 is the largest value a TIME column holds, and its negative is the smallest. The row
  // with -00:00:01 checks that the sign isn't lost when the hours are zero.
  WriteFile(file, "1,838:59:59,0000-00-00,0000-00-00 00:00:00\n"
                  "2,-838:59:59,2024-02-29,2024-02-29 13:45:59.123456\n"
                  "3,-00:00:01,1000-01-01,9999-12-31 23:59:59.999999\n"
                  "4,100:00:00.5,9999-12-31,1970-01-01 00:00:00.000001\n"
                  "5,10:11:12,2024-01-31,2024-01-31 10:11:12\n");
  // The columns have six places for fractions, so the server fills them up on output: 100:00:00.5
  // reads back as 100:00:00.500000.
  const QStringList expected{"1\t838:59:59.000000\t0000-00-00\t0000-00-00 00:00:00.000000",
                             "2\t-838:59:59.000000\t2024-02-29\t2024-02-29 13:45:59.123456",
                             "3\t-00:00:01.000000\t1000-01-01\t9999-12-31 23:59:59.999999",
                             "4\t100:00:00.500000\t9999-12-31\t1970-01-01 00:00:00.000001",
                             "5\t10:11:12.000000\t2024-01-31\t2024-01-31 10:11:12.000000"};
  for (TImportModeType type : {imtBatchInsert, imtSingleCommands}) {
    SCOPED_TRACE(type == imtBatchInsert ? "batch" : "single commands");
    ASSERT_EQ(Scratch->Exec(QStringLiteral("DELETE FROM tm")), QString());
    TMyImportEngine e;
    e.SetImportType(itCSV);
    e.SetDelimiter(',');
    e.SetFileName(file);
    e.SetImportModeType(type);
    e.Map() = QStringList{"id=1", "t=2", "d=3", "dt=4"};
    // These patterns have no fractions of a second and no hours beyond a day, yet the values must
    // arrive whole. A conversion through the patterns alone would cut them short.
    SetFormats(e);
    Bind(e, QStringLiteral("tm"));
    const std::vector<QString> errors = Run(e);
    EXPECT_TRUE(errors.empty()) << S(errors.front());
    EXPECT_EQ(S(Rows(QStringLiteral("SELECT id, t, d, dt FROM tm ORDER BY id")).join('\n')),
              S(expected.join('\n')));
    Query.reset();
  }
}
