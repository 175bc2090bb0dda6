/*
 * Checks how TInfeed3ASCII stores its settings in an INI file and takes them back. The round trip
 * saves from one importer, looks at the raw keys through TMemIniFile and loads into a second
 * importer. Other tests start from handwritten files to fix what loading ignores, merges or
 * replaces by a default, and what saving leaves in place. Loading matches format sections against
 * the fields of the dataset, so SetDataSet comes before LoadConfiguration, except for a
 * user-defined destination.
 */
#include "tests/importlib/ImportFixture.h"

#include "platform/rtl/IniFiles.h"

class Infeed3Config : public ImportFixture {
protected:
  // The mixed case of Price matters: its format section keeps that spelling, while its replacement
  // sections are written in capitals.
  TMemoryDataSet FTable{{{"id", F::ftInteger}, {"Price", F::ftFloat}, {"name", F::ftWideString}}};
};

TEST_F(Infeed3Config, SavesAndLoadsEveryBaseAndTextSetting) {
  const QString conf = FDir.filePath("import.ini");
  TInfeed3ASCII a;
  a.SetDataSet(&FTable);
  a.SetFileName(QStringLiteral("/data/in file.csv"));
  a.SetMap({"id=1", "Price=3", "name=2"});
  a.Formats().SetDecimalSeparator(QLatin1Char(','));
  a.Formats().SetThousandSeparator(QLatin1Char(' '));
  a.Formats().SetShortDateFormat(QStringLiteral("dd.mm.yyyy"));
  a.Formats().SetLongTimeFormat(QStringLiteral("hh:nn:ss"));
  a.Formats().SetBooleanTrue({"yes", "Y"});
  a.Formats().SetBooleanFalse({"no"});
  a.Formats().SetNullValues({"Null", "'N/A'"});
  TInfeedFieldFormat *price = a.FieldFormats().Add();
  price->SetFieldName(QStringLiteral("Price"));
  // 2^32 + 5 is 4294967301, which does not fit in 32 bits. Cut to 32 bits it would come back as 5.
  price->SetGeneratorValue((qint64(1) << 32) + 5);
  price->SetGeneratorStep(3);
  price->SetNullValue(QStringLiteral("''"));
  // The leading blank belongs to the setting and has to survive the file.
  price->SetLeftQuote(QStringLiteral(" ["));
  price->SetQuoteAction(qaRemove);
  price->SetCharCase(iccUpperFirstWord);
  price->SetCharSet(icsOem);
  price->SetFunctions(ifShortFileName);
  TInfeedReplacement *r1 = price->Replacements().Add();
  r1->SetTextToFind(QStringLiteral(" "));
  r1->SetReplaceWith(QString());
  TInfeedReplacement *r2 = price->Replacements().Add();
  // These are six typed characters, not a line break, and they must come back as typed. The Comma
  // key below uses a similar notation for a real control character.
  r2->SetTextToFind(QStringLiteral("#13#10"));
  r2->SetReplaceWith(QString::fromUtf8("€ "));
  r2->SetIgnoreCase(true);
  a.SetCommitAfterDone(true);
  a.SetCommitRecCount(50);
  a.SetImportRecCount(9);
  a.SetErrorLog(true);
  a.SetErrorLogFileName(QStringLiteral("/tmp/x.log"));
  a.SetRewriteErrorLogFile(false);
  a.SetShowErrorLog(true);
  a.SetImportMode(TInfeedMode::UpdateOrInsert);
  a.SetKeyColumns({"id", "name"});
  a.SetGridCaptionRow(2);
  a.SetGridStartRow(3);
  a.SetImportEmptyRows(false);
  a.SetAutoTrimValue(true);
  a.SetSkipFirstRows(4);
  a.SetEncoding(TZfdCharsetType::ctCp1251);
  // A tab and a zero character cannot stand as plain text in an INI value, so they are written as
  // #9 and #0.
  a.SetComma('\t');
  a.SetQuote('\0');
  a.SaveConfiguration(conf);

  // The sections and keys as written.
  TMemIniFile ini(conf);
  EXPECT_EQ(ini.ReadString("MAP", "Price", QString()), QStringLiteral("3"));
  EXPECT_EQ(ini.ReadString("DATA_FORMATS_Price", "GeneratorValue", QString()),
            QStringLiteral("4294967301"));
  // The text to find is a single blank, stored as its hex code 20 so that it cannot be lost as
  // white space around a value.
  EXPECT_EQ(ini.ReadString("REPLACEMENTS_PRICE_0", "TextToFindHex", QString()),
            QStringLiteral("20"));
  EXPECT_TRUE(ini.SectionExists("REPLACEMENTS_PRICE_1"));
  EXPECT_EQ(ini.ReadString("ASCII_OPTIONS", "Comma", QString()), QStringLiteral("#9"));
  EXPECT_EQ(ini.ReadString("ASCII_OPTIONS", "Quote", QString()), QStringLiteral("#0"));
  // The character set is stored as a number. Reordering TZfdCharsetType would change the meaning
  // of files already saved.
  EXPECT_EQ(ini.ReadString("ASCII_OPTIONS", "Encoding", QString()), QStringLiteral("8"));

  // A second importer is used so that the values below can come only from the file or from
  // defaults, not from the settings made above.
  TInfeed3ASCII b;
  b.SetDataSet(&FTable);
  QString changedTo;
  b.LoadConfiguration(conf);
  EXPECT_EQ(b.FileName(), QStringLiteral("/data/in file.csv"));
  EXPECT_EQ(b.Map(), (QStringList{"id=1", "Price=3", "name=2"}));
  EXPECT_EQ(b.Formats().DecimalSeparator(), QLatin1Char(','));
  EXPECT_EQ(b.Formats().ThousandSeparator(), QLatin1Char(' '));
  EXPECT_EQ(b.Formats().ShortDateFormat(), QStringLiteral("dd.mm.yyyy"));
  EXPECT_EQ(b.Formats().LongTimeFormat(), QStringLiteral("hh:nn:ss"));
  EXPECT_EQ(b.Formats().BooleanTrue(), (QStringList{"yes", "Y"}));
  EXPECT_EQ(b.Formats().BooleanFalse(), (QStringList{"no"}));
  EXPECT_EQ(b.Formats().NullValues(), (QStringList{"Null", "'N/A'"}));
  // Stops the test before Items(0) is used on an empty collection.
  ASSERT_EQ(b.FieldFormats().Count(), 1);
  const TInfeedFieldFormat &p = *b.FieldFormats().Items(0);
  EXPECT_EQ(p.FieldName(), QStringLiteral("Price"));
  EXPECT_EQ(p.GeneratorValue(), (qint64(1) << 32) + 5);
  EXPECT_EQ(p.GeneratorStep(), 3);
  EXPECT_EQ(p.NullValue(), QStringLiteral("''"));
  EXPECT_EQ(p.LeftQuote(), QStringLiteral(" ["));
  EXPECT_EQ(p.QuoteAction(), qaRemove);
  EXPECT_EQ(p.CharCase(), iccUpperFirstWord);
  EXPECT_EQ(p.CharSet(), icsOem);
  EXPECT_EQ(p.Functions(), ifShortFileName);
  ASSERT_EQ(p.Replacements().Count(), 2);
  // The numbers at the end of the section names carry the order, so the blank comes back first and
  // the line break text second.
  EXPECT_EQ(p.Replacements().Items(0)->TextToFind(), QStringLiteral(" "));
  EXPECT_EQ(p.Replacements().Items(1)->TextToFind(), QStringLiteral("#13#10"));
  EXPECT_EQ(p.Replacements().Items(1)->ReplaceWith(), QString::fromUtf8("€ "));
  EXPECT_TRUE(p.Replacements().Items(1)->IgnoreCase());
  EXPECT_TRUE(b.CommitAfterDone());
  EXPECT_EQ(b.CommitRecCount(), 50);
  EXPECT_EQ(b.ImportRecCount(), 9);
  EXPECT_TRUE(b.ErrorLog());
  EXPECT_EQ(b.ErrorLogFileName(), QStringLiteral("/tmp/x.log"));
  EXPECT_FALSE(b.RewriteErrorLogFile());
  EXPECT_TRUE(b.ShowErrorLog());
  EXPECT_EQ(b.ImportMode(), TInfeedMode::UpdateOrInsert);
  EXPECT_EQ(b.KeyColumns(), (QStringList{"id", "name"}));
  EXPECT_EQ(b.GridCaptionRow(), 2);
  EXPECT_EQ(b.GridStartRow(), 3);
  EXPECT_FALSE(b.ImportEmptyRows());
  EXPECT_TRUE(b.AutoTrimValue());
  EXPECT_EQ(b.SkipFirstRows(), 4);
  EXPECT_EQ(b.Encoding(), TZfdCharsetType::ctCp1251);
  EXPECT_EQ(b.Comma(), '\t');
  EXPECT_EQ(b.Quote(), '\0');
}

TEST_F(Infeed3Config, LoadingFollowsTheFileRules) {
  // The last underscore splits a replacement section name: OTHER_COL_12 is column OTHER_COL with
  // number 12. The value 4G is not valid hex, so the plain TextToFind counts. PRICE_0 and PRICE_1
  // hold the same pair to test merging.
  const QString conf = Write("old.ini", "[BASE]\r\n"
                                        "FileName=a.csv\r\n"
                                        "[MAP]\r\n"
                                        "id=1\r\n"
                                        "name=\r\n"
                                        "[BASE_FORMATS]\r\n"
                                        "DecimalSeparator=\r\n"
                                        "[DATA_FORMATS_Price]\r\n"
                                        "GeneratorStep=2\r\n"
                                        "[DATA_FORMATS_Ghost]\r\n"
                                        "ConstantValue=x\r\n"
                                        "[DATA_FORMATS_name]\r\n"
                                        "[REPLACEMENTS_PRICE_0]\r\n"
                                        "TextToFind=a\r\n"
                                        "ReplaceWith=b\r\n"
                                        "[REPLACEMENTS_PRICE_1]\r\n"
                                        "TextToFind=a\r\n"
                                        "ReplaceWith=b\r\n"
                                        "[REPLACEMENTS_OTHER_COL_12]\r\n"
                                        "TextToFind=c\r\n"
                                        "TextToFindHex=4G\r\n"
                                        "[BASE]\r\n"
                                        "ImportMode=99\r\n");
  TInfeed3ASCII b;
  b.SetDataSet(&FTable);
  // Set before loading to show that the empty DecimalSeparator key leaves the current value alone.
  b.Formats().SetDecimalSeparator(QLatin1Char(';'));
  QStringList names;
  b.LoadConfiguration(conf);
  EXPECT_EQ(b.FileName(), QStringLiteral("a.csv"));
  // A map line with an empty source does not come back.
  EXPECT_EQ(b.Map(), (QStringList{"id=1"}));
  EXPECT_EQ(b.Formats().DecimalSeparator(), QLatin1Char(';'));
  for (int i = 0; i < b.FieldFormats().Count(); ++i)
    names.append(b.FieldFormats().Items(i)->FieldName());
  // Ghost is not a field of the dataset; an empty section adds nothing; the
  // replacement sections attach to their formats or add one.
  EXPECT_EQ(names, (QStringList{"Price", "OTHER_COL"}));
  EXPECT_EQ(b.FieldFormats().Items(0)->Replacements().Count(), 1)
      << "an equal replacement is not added twice";
  // The c comes from the plain key, since the hex key beside it cannot be decoded.
  EXPECT_EQ(b.FieldFormats().Items(1)->Replacements().Items(0)->TextToFind(), QStringLiteral("c"));
  EXPECT_EQ(b.ImportMode(), TInfeedMode::InsertAll) << "an unknown ordinal gives the default";
  EXPECT_TRUE(b.Formats().BooleanTrue().isEmpty());

  // A missing file changes nothing.
  b.LoadConfiguration(FDir.filePath("none.ini"));
  EXPECT_EQ(b.FileName(), QStringLiteral("a.csv"));
}

TEST_F(Infeed3Config, SavingKeepsWhatItDoesNotRewrite) {
  // Neither the Other section nor replacement number 5 is known to the importer that saves into
  // this file.
  const QString conf = Write("keep.ini", "[Other]\r\nx=1\r\n[REPLACEMENTS_PRICE_5]\r\n"
                                         "TextToFind=q\r\nReplaceWith=r\r\n");
  TInfeed3ASCII a;
  a.SetDataSet(&FTable);
  a.SetMap({"Price=1"});
  // This format has no replacements of its own, so saving has nothing to write over section
  // REPLACEMENTS_PRICE_5.
  a.FieldFormats().Add()->SetFieldName(QStringLiteral("Price"));
  a.SaveConfiguration(conf);
  TMemIniFile ini(conf);
  EXPECT_EQ(ini.ReadString("Other", "x", QString()), QStringLiteral("1"));
  TInfeed3ASCII b;
  b.SetDataSet(&FTable);
  b.LoadConfiguration(conf);
  ASSERT_EQ(b.FieldFormats().Count(), 1);
  // Section numbers need not start at 0 or be without gaps: number 5 loads as item 0.
  ASSERT_EQ(b.FieldFormats().Items(0)->Replacements().Count(), 1);
  EXPECT_EQ(b.FieldFormats().Items(0)->Replacements().Items(0)->TextToFind(), QStringLiteral("q"));

  // An empty name saves nothing.
  a.SaveConfiguration(QStringLiteral("  "));
}

TEST_F(Infeed3Config, UserDefinedDestinationReadsEveryFormatSection) {
  const QString conf =
      Write("u.ini", "[DATA_FORMATS_Alpha]\r\nConstantValue=1\r\n[DATA_FORMATS_beta]\r\n"
                     "DefaultValue=2\r\n");
  TInfeed3ASCII b;
  // Such a destination has no dataset to check names against, so both sections are taken, in the
  // order of the file.
  b.SetImportDestination(TInfeedDestination::UserDefined);
  b.LoadConfiguration(conf);
  ASSERT_EQ(b.FieldFormats().Count(), 2);
  EXPECT_EQ(b.FieldFormats().Items(0)->FieldName(), QStringLiteral("Alpha"));
  EXPECT_EQ(b.FieldFormats().Items(1)->DefaultValue(), QStringLiteral("2"));
}

TEST_F(Infeed3Config, AFailureIsReportedWithItsStageAndRaised) {
  TInfeed3ASCII a;
  a.SetMap({"id=1"});
  std::vector<TInfeedStage> stages;
  // The handler is told the stage, but it does not swallow the failure: SaveConfiguration still
  // throws.
  a.OnError = [&](TInfeed3 *, TInfeedStage Stage) { stages.push_back(Stage); };
  // A folder cannot be written as a file.
  QDir(FDir.path()).mkdir(QStringLiteral("dir.ini"));
  EXPECT_THROW(a.SaveConfiguration(FDir.filePath("dir.ini")), Exception);
  // One failure must be reported once, even though it is also raised again.
  ASSERT_EQ(stages.size(), 1u);
  EXPECT_EQ(stages[0], TInfeedStage::SaveConf);
  EXPECT_TRUE(a.LastError().contains(QStringLiteral(" - "))) << a.LastError().toStdString();
}
