#include "importlib/files/Infeed3DBF.h"

#include "platform/rtl/IniFiles.h"
#include "tests/importlib/ImportFixture.h"
#include "tests/importlib/files/LibreOfficeConvert.h"
#include "tests/importlib/files/DbfFixture.h"

using namespace dbffix;

namespace {

class Infeed3DBF : public ImportFixture {
protected:
  void PrepareDbf(TInfeed3DBF &importer, TMemoryDataSet &table, const QString &file,
                  const QStringList &map) {
    importer.SetDataSet(&table);
    importer.SetFileName(file);
    importer.SetMap(map);
    importer.SetAddType(TInfeedAddType::Append);
    importer.Formats().SetDecimalSeparator(QLatin1Char('.'));
    importer.Formats().SetDateSeparator(QLatin1Char('-'));
    importer.Formats().SetShortDateFormat(QStringLiteral("yyyy/mm/dd"));
  }

  // Every row of the single text column "v".
  QStringList Texts(const QString &file, const QString &field, TDBFCharSet charset = dcsNone,
                    int skip = 0) {
    TMemoryDataSet table({{"v", F::ftWideString}});
    TInfeed3DBF importer;
    PrepareDbf(importer, table, file, {"v=" + field});
    importer.SetCharSet(charset);
    importer.SetSkipFirstRows(skip);
    importer.Execute();
    QStringList out;
    for (size_t r = 0; r < table.Rows.size(); ++r)
      out << table.Value(int(r), "v").toString();
    return out;
  }
};

TEST_F(Infeed3DBF, TableNamesTakeTheDbfExtensionAndAnyLetterCase) {
  const struct {
    const char *given, *opened;
  } cases[] = {{"/d/DATA.txt", "/d/DATA.DBF"},
               {"/d/data", "/d/data.DBF"},
               {"/d/data.dbf", "/d/data.dbf"},
               {"/d/a.b.dbf", "/d/a.b.dbf"}};
  for (const auto &c : cases)
    EXPECT_EQ(TDBFRead::TableFileName(c.given), QString::fromLatin1(c.opened)) << c.given;
  EXPECT_EQ(TDBFRead::MemoBaseName("/d/a.b.dbf"), QStringLiteral("/d/a"));

  // On disk in lower case, asked for as DATA.txt.
  Write("data.dbf", Table(0x03, {{"NAME", 'C', 4}}, {{' ', {"abcd"}}}));
  TDBFRead reader(FDir.filePath("DATA.txt"));
  EXPECT_EQ(reader.FileName(), FDir.filePath("data.dbf"));
  EXPECT_EQ(reader.RecordCount(), 1);
  EXPECT_EQ(reader.GetData(0), QByteArray("abcd"));
  EXPECT_TRUE(reader.Eof());
}

TEST_F(Infeed3DBF, DescriptorsAndLookupsByName) {
  TDBFRead reader(Write("t.dbf", Table(0x03, {{"name", 'c', 10}, {"PRICE", 'N', 8, 2}}, {})));
  EXPECT_EQ(reader.FieldCount(), 2);
  EXPECT_EQ(reader.GetFieldName(0), QStringLiteral("NAME"));
  EXPECT_EQ(reader.GetFieldType(0), 'C');
  EXPECT_EQ(reader.GetFieldDisp(1), 11);
  EXPECT_EQ(reader.GetFieldDec(1), 2);
  EXPECT_EQ(reader.GetNumField(" price  "), 1);
  EXPECT_EQ(reader.GetLength("Name"), 10);
  EXPECT_EQ(reader.GetNumField("other"), -1);
  EXPECT_EQ(reader.GetFieldName(5), QString());
  EXPECT_EQ(reader.GetFieldLength(-1), 0);
  EXPECT_THROW(reader.GetFieldDec(2), EDBFError);
  EXPECT_TRUE(reader.Eof());
}

TEST_F(Infeed3DBF, BrokenTablesAreRefusedWithTheirMessage) {
  const struct {
    QByteArray bytes;
    const char *message;
  } cases[] = {
      {QByteArray(), "File is empty!"},
      {QByteArray(20, '\x03'), "Table file is invalid!"},
      // A record count but no field descriptors: nothing could ever be read.
      {Table(0x03, {}, {{' ', {}}, {' ', {}}}), "Table file is invalid!"},
      // A declared record size smaller than the fields.
      {Table(0x03, {{"A", 'C', 10}}, {}).replace(10, 2, LE16(4)), "Table file is invalid!"},
  };
  for (const auto &c : cases) {
    const QString path = Write("bad.dbf", c.bytes);
    EXPECT_EQ(ErrorOf([&] { TDBFRead reader(path); }), QString::fromLatin1(c.message))
        << c.bytes.toHex().toStdString();
  }
  EXPECT_EQ(ErrorOf([&] { TDBFRead reader(FDir.filePath("none.dbf")); }),
            QStringLiteral("File open error"));
}

TEST_F(Infeed3DBF, FoxProTablesStopAtTheTerminatorAndStepByRecordSize) {
  // 263 bytes after the descriptors and 3 unused bytes per record: read by
  // the header's sizes, not by counting.
  const QString path = Write(
      "fox.dbf", Table(0x30, {{"NAME", 'C', 5}, {"N", 'I', 4}},
                       {{' ', {"alpha", LE32(quint32(-5))}}, {' ', {"beta", LE32(70000)}}}, 3));
  TDBFRead reader(path);
  EXPECT_EQ(reader.FieldCount(), 2);
  EXPECT_EQ(reader.RecordSize(), 13);
  EXPECT_EQ(Texts(path, "NAME"), QStringList({"alpha", "beta"})) << "the padding is no part of a value";
  EXPECT_EQ(Texts(path, "N"), QStringList({"-5", "70000"}));
}

TEST_F(Infeed3DBF, DbtMemosOfDbaseTables) {
  // Memo stem cut at the first dot: a.b.dbf uses a.dbt.
  Write("a.dbt", Dbt({"first text\x1A\x1A", "soft\x8Dline\x1A\x00",
                      "lone \x1A marker" + QByteArray(501, 'z') + "next block\x1A\x1A",
                      "no terminator at the end"}));
  const QString path = Write("a.b.dbf", Table(0x83, {{"M", 'M', 10}},
                                              {{' ', {"         1"}},
                                               {' ', {"         2"}},
                                               {' ', {"3"}},
                                               {' ', {"        "}},
                                               {' ', {"         5"}}}));
  TDBFRead reader(path);
  EXPECT_EQ(reader.MemoType(), mtDBT);
  const QStringList texts = Texts(path, "M");
  ASSERT_EQ(texts.size(), 5);
  EXPECT_EQ(texts[0], QStringLiteral("first text"));
  EXPECT_EQ(texts[1], QStringLiteral("soft\rline"));
  EXPECT_EQ(texts[2], QStringLiteral("lone ") + QString(2, u'z') + QStringLiteral("next block"))
      << "a lone 0x1A ends what its block gives";
  EXPECT_EQ(texts[3], QString());
  EXPECT_TRUE(texts[4].startsWith(QStringLiteral("no terminator at the end")));
}

TEST_F(Infeed3DBF, DbaseIvTablesFindTheirDbtFile) {
  QByteArray memo = LE32(2) + QByteArray(16, '\0') + LE16(512) + QByteArray(490, '\0');
  memo += QByteArray("\xFF\xFF\x08\x00", 4) + LE32(8 + 5) + "hello";
  Write("four.dbt", memo);
  const QString path = Write("four.dbf", Table(0x8B, {{"M", 'M', 10}}, {{' ', {"1"}}}));
  EXPECT_EQ(Texts(path, "M"), QStringList({"hello"}));
}

TEST_F(Infeed3DBF, FptMemosPicturesAndBrokenBlocks) {
  Write("f.fpt", Fpt({{1, "plain text"}, {0, "\x89PNG"}, {1, "third"}}));
  // Block 12 claims more bytes than the file has, block 99 is past its end:
  // those records become error lines, the others are imported.
  QByteArray bad = Fpt({{1, "plain text"}, {0, "\x89PNG"}, {1, "third"}});
  bad.replace(512 + 128 + 4, 4, BE32(1u << 30));
  Write("g.fpt", bad);
  const auto table = [](const QByteArray &memoPointer) {
    return Table(0x30, {{"ID", 'C', 1}, {"M", 'M', 4}},
                 {{' ', {"1", LE32(8)}},
                  {' ', {"2", LE32(9)}},
                  {' ', {"3", memoPointer}},
                  {' ', {"4", LE32(0)}}});
  };
  const QString good = Write("f.dbf", table(LE32(10)));
  EXPECT_EQ(Texts(good, "M"), QStringList({"plain text", "(Picture)", "third", ""}));

  for (const QByteArray &pointer : {LE32(10), LE32(99)}) {
    TMemoryDataSet t({{"id", F::ftWideString}, {"m", F::ftWideString}});
    TInfeed3DBF importer;
    PrepareDbf(importer, t, Write("g.dbf", table(pointer)), {"id=ID", "m=M"});
    QStringList errors;
    importer.OnError = [&](TInfeed3 *s, TInfeedStage) { errors << s->LastError(); };
    importer.Execute();
    ASSERT_EQ(t.Rows.size(), 3u);
    EXPECT_EQ(t.Value(2, "id"), QVariant(QStringLiteral("4")));
    ASSERT_EQ(errors.size(), 1);
    EXPECT_TRUE(errors[0].contains(QStringLiteral("Line 3: Memo block")))
        << errors[0].toStdString();
  }
}

TEST_F(Infeed3DBF, DatesBooleansAndNumbersReachTypedColumns) {
  const QString path = Write("d.dbf", Table(0x03, {{"D", 'D', 8}, {"L", 'L', 1}, {"N", 'N', 6, 2}},
                                            {{' ', {"20240229", "T", " 12.50"}},
                                             {' ', {"        ", "F", " -1.25"}},
                                             {' ', {"20241301", "?", ""}}}));
  EXPECT_EQ(Texts(path, "D"), QStringList({"2024-02-29", "", "1899-12-30"}));

  TMemoryDataSet table({{"d", F::ftDate}, {"l", F::ftBoolean}, {"n", F::ftFloat}});
  TInfeed3DBF importer;
  PrepareDbf(importer, table, path, {"d=D", "l=L", "n=N"});
  importer.SetAutoTrimValue(true);
  importer.Execute();
  ASSERT_EQ(table.Rows.size(), 3u);
  EXPECT_EQ(table.Value(0, "d"), QVariant(QDate(2024, 2, 29)));
  EXPECT_TRUE(table.Value(1, "d").isNull()) << "a blank date stays empty";
  EXPECT_EQ(table.Value(0, "l"), QVariant(true));
  EXPECT_EQ(table.Value(1, "l"), QVariant(false));
  EXPECT_DOUBLE_EQ(table.Value(0, "n").toDouble(), 12.5);
  EXPECT_DOUBLE_EQ(table.Value(1, "n").toDouble(), -1.25);
}

TEST_F(Infeed3DBF, DeletedAndSkippedRecords) {
  const QString path =
      Write("s.dbf", Table(0x03, {{"V", 'C', 1}},
                           {{' ', {"1"}}, {'*', {"2"}}, {' ', {"3"}}, {' ', {"4"}}, {'*', {"5"}}}));
  EXPECT_EQ(Texts(path, "V"), QStringList({"1", "3", "4"}));
  EXPECT_EQ(Texts(path, "V", dcsNone, 3), QStringList({"4"})) << "3 skips three records";

  TMemoryDataSet table({{"v", F::ftWideString}});
  TInfeed3DBF importer;
  PrepareDbf(importer, table, path, {"v=V"});
  importer.SetSkipDeleted(false);
  int completed = 0;
  importer.OnImportRowComplete = [&](TInfeed3 *, TInfeedRow *) { ++completed; };
  importer.Execute();
  EXPECT_EQ(table.Rows.size(), 5u);
  EXPECT_EQ(importer.ImportedRecs(), 5);
  EXPECT_EQ(completed, 5);
  EXPECT_EQ(importer.TotalRecCount(), 5);

  TMemoryDataSet skipping({{"v", F::ftWideString}});
  TInfeed3DBF second;
  PrepareDbf(second, skipping, path, {"v=V"});
  completed = 0;
  second.OnImportRowComplete = [&](TInfeed3 *, TInfeedRow *) { ++completed; };
  second.Execute();
  EXPECT_EQ(second.ImportedRecs(), 3) << "deleted records are not counted";
  EXPECT_EQ(completed, 3);
}

TEST_F(Infeed3DBF, CodePagesDecodeFieldBytes) {
  const struct {
    TDBFCharSet set;
    QByteArray bytes;
    const char16_t *text;
  } cases[] = {
      {dcsCp866, "\x80\xAE", u"Ао"},  {dcsCp1251, "\xC0\xEE", u"Ао"},
      {dcsKoi8r, "\xE1\xCF", u"Ао"},  {dcsLatin1, "\xE9\x80", u"é€"},
      {dcsCp437, "\x81\x9C", u"ü£"},  {dcsUtf8, "\xD0\x90\xC3\xA9", u"Аé"},
      {dcsLatin9, "\xDD\xFE", u"İş"}, // code page 28599
      {dcsKeybcs2, "\x87", u"č"},     {dcsAscii, "a\xE9", u"a?"},
  };
  for (const auto &c : cases) {
    const QString path = Write("cp.dbf", Table(0x03, {{"T", 'C', 4}}, {{' ', {c.bytes}}}));
    EXPECT_EQ(Texts(path, "T", c.set).value(0).trimmed(), QString::fromUtf16(c.text)) << c.set;
  }
  // Every set has a converter that opens.
  for (int s = 0; s < DBFCharSetCount; ++s)
    EXPECT_NO_THROW(TDBFTextDecoder(TDBFCharSet(s)).Decode("abc")) << s;
}

TEST_F(Infeed3DBF, SettingsLiveInTheirSection) {
  const QString ini = FDir.filePath("conf.ini");
  {
    TInfeed3DBF importer;
    importer.SetSkipFirstRows(4);
    importer.SetCharSet(dcsCp866);
    importer.SaveConfiguration(ini);
  }
  {
    TIniFile file(ini);
    EXPECT_EQ(file.ReadInteger("DBF_OPTIONS", "SkipLines", -1), 4);
    EXPECT_EQ(file.ReadInteger("DBF_OPTIONS", "CharSet", -1), int(dcsCp866));
    file.WriteInteger("DBF_OPTIONS", "CharSet", 99);
    file.UpdateFile();
  }
  TInfeed3DBF loaded;
  loaded.SetCharSet(dcsCp1251);
  loaded.LoadConfiguration(ini);
  EXPECT_EQ(loaded.SkipFirstRows(), 4);
  EXPECT_EQ(loaded.CharSet(), dcsCp1251) << "an unknown set number changes nothing";
}

// A grid that LibreOffice writes as a dBASE table comes back with every
// value the format keeps: texts (padded to the field width), numbers,
// dates, Booleans and an empty cell.
TEST_F(Infeed3DBF, TableWrittenByLibreOffice) {
  Write("grid.csv", QByteArray("NAME,QTY,PRICE,DAY,FLAG\n"
                               "\"  two  blanks\",3,1.5,2024-02-29,TRUE\n"
                               "Вода,-7,0.25,1999-12-31,FALSE\n"
                               "\"a<b & \"\"c\"\"\",10,,,TRUE\n"));
  QString error;
  const QString converted = ConvertWithLibreOffice(
      FDir.filePath("grid.csv"), "CSV:44,34,76,1,,0,false,true", "dbf", "dBase:76", error);
  ASSERT_FALSE(converted.isEmpty()) << error.toStdString();

  TMemoryDataSet table({{"name", F::ftWideString},
                        {"qty", F::ftInteger},
                        {"price", F::ftFloat},
                        {"day", F::ftDate},
                        {"flag", F::ftBoolean}});
  TInfeed3DBF importer;
  PrepareDbf(importer, table, converted,
             {"name=NAME", "qty=QTY", "price=PRICE", "day=DAY", "flag=FLAG"});
  importer.SetCharSet(dcsUtf8);
  importer.Execute();
  ASSERT_EQ(table.Rows.size(), 3u);
  const QStringList names = {"  two  blanks", "Вода", "a<b & \"c\""};
  for (int r = 0; r < 3; ++r) {
    const QString name = table.Value(r, "name").toString();
    EXPECT_EQ(name.left(names[r].size()), names[r]);
    EXPECT_TRUE(name.mid(names[r].size()).trimmed().isEmpty()) << name.toStdString();
  }
  EXPECT_EQ(table.Value(0, "qty"), QVariant(qint64(3)));
  EXPECT_EQ(table.Value(1, "qty"), QVariant(qint64(-7)));
  EXPECT_EQ(table.Value(2, "qty"), QVariant(qint64(10)));
  EXPECT_DOUBLE_EQ(table.Value(0, "price").toDouble(), 1.5);
  EXPECT_DOUBLE_EQ(table.Value(1, "price").toDouble(), 0.25);
  EXPECT_EQ(table.Value(0, "day"), QVariant(QDate(2024, 2, 29)));
  EXPECT_EQ(table.Value(1, "day"), QVariant(QDate(1999, 12, 31)));
  EXPECT_TRUE(table.Value(2, "day").isNull());
  EXPECT_EQ(table.Value(0, "flag"), QVariant(true));
  EXPECT_EQ(table.Value(1, "flag"), QVariant(false));
}

} // namespace
