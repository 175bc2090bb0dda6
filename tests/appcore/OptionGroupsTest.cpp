#include "AppSettingsFixture.h"

#include "foundation/localization/VantixCommonFunx.h"
#include "metadata/BaseMeta.h"

#include <QFileInfo>

using SettingsTest::FirstDifference;
using SettingsTest::MutateEveryProperty;

TEST(GridOptions, FormatsJoinTheirHistoryOnce) {
  TBaseGridOptions grid;
  grid.SetDateFormat(QStringLiteral("dd.mm.yyyy"));
  grid.SetDateFormat(QStringLiteral("yyyy-mm-dd"));
  grid.SetDateFormat(QStringLiteral("DD.MM.YYYY")); // present, letter case aside
  grid.SetDateFormat(QStringLiteral("   "));        // blank
  grid.SetDateFormat(QStringLiteral("   "));        // the same value again
  EXPECT_EQ(grid.DateFormat(), QStringLiteral("   "));
  EXPECT_EQ(grid.DateFormats()->ToStringList(), QStringList({"dd.mm.yyyy", "yyyy-mm-dd"}));
  grid.SetIntFormat(QStringLiteral(" #0 "));
  EXPECT_EQ(grid.IntFormats()->ToStringList(), QStringList({" #0 "})); // kept untrimmed
  grid.SetDateFormats(grid.DateFormats());
  EXPECT_EQ(grid.DateFormats()->Count(), 2);

  grid.Init();
  EXPECT_EQ(grid.DateFormat(), QString());
  EXPECT_EQ(grid.DateFormats()->Count(), 0);
  EXPECT_EQ(grid.IntFormats()->Count(), 0);
}

TEST(GridOptions, SwitchesAndReadersFollowTheirRules) {
  TBaseGridOptions grid;
  EXPECT_TRUE(grid.SaveGridView());
  grid.SetFitWidths(true);
  EXPECT_FALSE(grid.SaveGridView());
  grid.SetSaveGridView(true);
  EXPECT_FALSE(grid.FitWidths());
  grid.SetSaveGridView(false);
  EXPECT_FALSE(grid.FitWidths());
  grid.SetFitWidths(false);
  EXPECT_FALSE(grid.SaveGridView());

  grid.SetStoreResult(false);
  EXPECT_TRUE(grid.StoreResult());
  grid.SetCellSelect(true);
  EXPECT_FALSE(grid.InvertSelect());
  grid.SetUpdateMode(upWhereKeyOnly);
  EXPECT_EQ(grid.UpdateMode(), upWhereKeyOnly);

  TMyGridOptions my;
  for (TMyGridOptions *g : {&my}) {
    g->SetSQLSort(false);
    g->Init();
    EXPECT_TRUE(g->SQLSort());
    EXPECT_TRUE(g->SQLFilter());
    EXPECT_FALSE(g->UseTransactions());
  }
  EXPECT_FALSE(TBaseGridOptions().SQLSort());
  EXPECT_TRUE(TBaseGridOptions().UseTransactions());
}

TEST(GridOptions, LocaleFloatFormats) {
  const quint8 decimals = FormatSettings.CurrencyDecimals;
  ChangeFormatSettings()->CurrencyDecimals = 2;
  EXPECT_EQ(TBaseGridOptions::GetLocaleFloatFormat(0), QStringLiteral(",0.######"));
  EXPECT_EQ(TBaseGridOptions::GetLocaleFloatFormat(3), QStringLiteral(",0.000"));
  EXPECT_EQ(TBaseGridOptions::GetLocaleFloatFormat(200), QStringLiteral(",0.") + QString(70, '0'));
  EXPECT_EQ(TBaseGridOptions::GetLocaleFloatFormat(70), QStringLiteral(",0.") + QString(70, '0'));
  ChangeFormatSettings()->CurrencyDecimals = 30; // more signs than the text holds
  EXPECT_EQ(TBaseGridOptions::GetLocaleFloatFormat(0), QStringLiteral(",0.") + QString(70, '#'));
  ChangeFormatSettings()->CurrencyDecimals = decimals;
  EXPECT_EQ(TBaseGridOptions::GetLocaleIntFormat(), QStringLiteral(",0"));
}

TEST(ToolOptions, GroupRules) {
  TMyToolOptions tools;
  tools.Init();
  EXPECT_TRUE(tools.ShowDepsFromOtherDB());
  EXPECT_FALSE(TBaseToolOptions().ShowDepsFromOtherDB());
  EXPECT_FALSE(tools.SQLEditor()->ShowEachResult());
  EXPECT_TRUE(TBaseSQLEditorOptions().ShowEachResult());
  EXPECT_TRUE(tools.SQLMonitor()->SQLMonitorOperations().testFlag(sqlmPingServer));
  EXPECT_FALSE(TSQLMonitorOptions().SQLMonitorOperations().testFlag(sqlmPingServer));
  EXPECT_TRUE(tools.MyTableEditor()->ServerDefStorageEngine());
  EXPECT_EQ(tools.MyTableEditor()->DefaultStorageEngine(), TMyTableType::myttMyISAM);
  EXPECT_EQ(tools.DepTreeViewStyle(), dtBoth);
  EXPECT_EQ(tools.SQLParamChar(), QLatin1Char(':'));

  TBaseSQLEditorOptions *editor = tools.SQLEditor();
  EXPECT_FALSE(editor->LogQueriesWithError());
  editor->SetLogQueriesWithError(true);
  EXPECT_FALSE(editor->DontLogQueriesWithError());
  editor->SetLogQueriesWithError(false);
  EXPECT_TRUE(editor->DontLogQueriesWithError());

  TBaseDBExplorerOptions *explorer = tools.DBExplorer();
  explorer->SetTableDetails(TEnvTableDetails(200));
  EXPECT_EQ(explorer->TableDetails(), tdFields);
  explorer->SetTableDetails(tdTriggers);
  EXPECT_EQ(explorer->TableDetails(), tdTriggers);

  // the script runner's option set both ways
  TBaseSQLScriptOptions *script = tools.SQLScript();
  EXPECT_EQ(script->BatchOptions(), ::TBaseScriptOptions::Defaults());
  script->SetBatchOptions({::bsoSkipUnknown});
  EXPECT_EQ(script->StoredBatchOptions(), StoredTypes::bsoSkipUnknown);

  TBaseReportOptions *reports = tools.Reports();
  EXPECT_EQ(reports->SavedPrintDataOpts(), TBaseReportOptions::AllPrintDataOpts());
  EXPECT_EQ(reports->SavedPrintDataOpts().toInt(), (1 << 15) - 1);
  reports->SetSavedPrintDataOpts(pdoCards | pdoReportTitle);
  EXPECT_EQ(reports->DontSavePrintDataOpts(),
            TBaseReportOptions::AllPrintDataOpts() & ~(pdoCards | pdoReportTitle));

  TDiffFrameOptions *diff = tools.DiffFrame();
  EXPECT_EQ(diff->DeletedLinesColor(), 0x9999FF);
  EXPECT_EQ(diff->AdditionalLinesColor(), 0xCCFFFF);
}

TEST(ToolOptions, ProjectFolderIsMadeOfTheApplicationName) {
  const QString dir = TBaseProjectOptions::DefaultProjectDir(QStringLiteral("Tessaly: for/MySQL"));
  EXPECT_TRUE(dir.endsWith(QStringLiteral("/Tessaly_ for_MySQL/Projects/"))) << dir.toStdString();
  EXPECT_TRUE(dir.startsWith(GetPersonalFolder()));
}

TEST(ToolOptions, TheDesignerOptionsGoBothWays) {
  TBaseVDDOptions vdd;
  vdd.SetShowGrid(false);
  vdd.SetGridXSize(7);
  vdd.SetNotation(mnIE);
  vdd.SetShowOnlyNames(true);
  TvDBDModelOptions model;
  model.Assign(&vdd);
  EXPECT_FALSE(model.DrawGrid());
  EXPECT_EQ(model.GridXSize(), 7);
  EXPECT_EQ(model.Notation(), mnIE);
  EXPECT_TRUE(model.ShowOnlyNames());
  model.SetDrawGrid(true);
  model.SetDrawFKNames(true);
  TBaseVDDOptions back;
  back.Assign(&model);
  EXPECT_TRUE(back.ShowGrid());
  EXPECT_TRUE(back.DrawFKNames());
  EXPECT_EQ(back.GridXSize(), 7);
  TBaseVDDOptions copy;
  copy.Assign(&back);
  EXPECT_EQ(FirstDifference(&copy, &back), QString());
}

TEST(ToolOptions, AssignCopiesEveryGroupAndTheUnstoredValues) {
  EnsureTestAppConsts();
  TMyToolOptions source;
  source.Init();
  MutateEveryProperty(&source);
  source.SetMarkModifiedObjects(true);
  source.SetSQLParamChar(QLatin1Char('@'));
  source.MyDBExplorer()->RefreshOnConnHosts()->Add(QStringLiteral("db1"));
  source.Reports()->Part(TBaseReportOptions::rpCards)->Values()->SetText(QStringLiteral("a=1"));

  TMyToolOptions dest;
  dest.Init();
  dest.MyDBExplorer()->RefreshOnConnHosts()->Add(QStringLiteral("mine"));
  dest.Assign(&source);
  // the explorer keeps its own host list
  EXPECT_EQ(dest.MyDBExplorer()->RefreshOnConnHosts()->ToStringList(), QStringList({"mine"}));
  dest.MyDBExplorer()->SetRefreshOnConnHosts(source.MyDBExplorer()->RefreshOnConnHosts());
  EXPECT_EQ(FirstDifference(&source, &dest), QString());
  EXPECT_TRUE(dest.MarkModifiedObjects());
  EXPECT_EQ(dest.SQLParamChar(), QLatin1Char('@'));
  EXPECT_EQ(dest.Reports()->PrintDataOptCards()->Values()->Text(), QStringLiteral("a=1\r\n"));
}

TEST(ToolOptions, OlderNamingRulesTakeTheBracketTags) {
  TMyNamingRules rules;
  rules.SetFKNamingTempl(QStringLiteral("{table_name}_{ref_table_name}_fk{num_for_dup}"));
  rules.SetTriggerNamingTempl(
      QStringLiteral("{table_name}_{trig_type}_{trig_events}{Table_Name}_tr{num_for_dup}"));
  rules.ConvertToBracketTags();
  EXPECT_EQ(rules.FKNamingTempl(), QStringLiteral("[OwnerName]_[ref_table_name]_fk[num_for_dup]"));
  EXPECT_EQ(rules.TriggerNamingTempl(),
            QStringLiteral("[OwnerName]_[trig_type]_[trig_events]{Table_Name}_tr[num_for_dup]"));
}

TEST_F(AppSettingsTest, EnvironmentDefaultsAndCopies) {
  auto settings = NewSettings();
  TBaseConfirmations *confirmations = settings->Confirmations();
  for (const TPropInfo &p : GetPropInfos(confirmations))
    if (p.IsBoolean()) {
      EXPECT_TRUE(GetOrdProp(confirmations, p)) << p.Name().toStdString();
    }
  EXPECT_EQ(confirmations->TranConfirmations(), etcTranCommit | etcTranRollback);
  EXPECT_TRUE(settings->Windows()->MDIStyle());
  EXPECT_FALSE(settings->Windows()->EditorsRestricted());
  EXPECT_EQ(settings->Windows()->EditorsCount(), 10);
  EXPECT_EQ(settings->Windows()->MDIChildState(), wsMaximized);
  EXPECT_EQ(settings->InfoDirect()->PollInterval(), 7);
  // the language files that ship with the program
  EXPECT_TRUE(
      QFileInfo::exists(settings->Localization()->DefaultDir() + QStringLiteral("Deutsch.lng")))
      << settings->Localization()->DefaultDir().toStdString();
  settings->Localization()->InitList(true);
  ASSERT_GE(settings->Localization()->Languages()->Count(), 1);
  EXPECT_TRUE(settings->Localization()->Languages()->GetItems(0)->FileName().endsWith(
      QStringLiteral("Deutsch.lng")));
  EXPECT_EQ(settings->Localization()->ActiveLanguage(), -1);
  EXPECT_EQ(settings->Formatter()->Option(), opFormatSubQuery | opFormatQuery);
  EXPECT_EQ(settings->Formatter()->OptionOrAnd(), opOrAndRight);

  TSQLFormat formatter;
  settings->Formatter()->SetListIndent(4);
  settings->Formatter()->SetCaseReservedWord(cwUpper);
  settings->Formatter()->AssignToFormatter(&formatter);
  EXPECT_EQ(formatter.ListIndent(), 4);
  EXPECT_EQ(formatter.CaseReservedWord(), cwUpper);

  // the environment copies the localization and the unstored tool choices too
  settings->Localization()->SetActiveLanguage(2);
  settings->Environment()->DDLToFiles()->LastBridgeFile = QStringLiteral("b.xml");
  TMyEnvironment copy;
  copy.Assign(settings->Environment());
  EXPECT_EQ(copy.Localization()->ActiveLanguage(), 2);
  EXPECT_EQ(copy.DDLToFiles()->LastBridgeFile, QStringLiteral("b.xml"));
}

TEST_F(AppSettingsTest, TemplatesGiveNamesOfNewObjects) {
  auto settings = NewSettings();
  FServer->Root = settings.get();
  TMyTemplates *templates = settings->ObjTemplates();
  EXPECT_EQ(settings->TableName(), QStringLiteral("new_table[num_for_dup]"));
  EXPECT_EQ(settings->FieldName(), QStringLiteral("[OwnerName]_field[num_for_dup]"));
  EXPECT_EQ(settings->IndexName(), QStringLiteral("[OwnerName]_idx[num_for_dup]"));
  EXPECT_EQ(settings->ReportName(), QStringLiteral("New_Report[num_for_dup]"));
  EXPECT_EQ(settings->FavoriteName(), QStringLiteral("New_Query[num_for_dup]"));
  EXPECT_EQ(templates->FedServers()->Name(), QStringLiteral("new_server[num_for_dup]"));
  EXPECT_EQ(templates->FavoriteObjects()->Name(), QStringLiteral("New_Favorite_Objects"));
  EXPECT_EQ(templates->MyTables()->MySubItems()->NamingDeleteTrigAbb(), QStringLiteral("del"));

  TMetaNamedItemCollection keys(CollectionItemClassOf<TMetaNamedItem>());
  for (const char *name : {"t_fk1", "t_fk2"})
    static_cast<TMetaNamedItem *>(keys.Add())->SetName(QLatin1String(name));
  QString name;
  FormatForeignKeyName(QStringLiteral("t"), QStringLiteral("r"), &keys, name);
  EXPECT_EQ(name, QStringLiteral("t_fk3"));
  templates->MyTables()->MySubItems()->SetFKNamingTempl(QStringLiteral("fk_[OwnerName]"));
  static_cast<TMetaNamedItem *>(keys.Add())->SetName(QStringLiteral("fk_t"));
  FormatForeignKeyName(QStringLiteral("t"), QStringLiteral("r"), &keys, name);
  EXPECT_EQ(name, QStringLiteral("fk_t")); // no number tag: used as it stands
  FServer->Root = nullptr;

  // one page reset to its defaults
  templates->View()->SetName(QStringLiteral("v"));
  templates->View()->Init();
  EXPECT_EQ(templates->View()->Name(), QStringLiteral("new_view[num_for_dup]"));
  TMyTemplates copy;
  copy.Assign(templates);
  EXPECT_EQ(FirstDifference(&copy, templates), QString());
}
