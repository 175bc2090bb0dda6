// The data import wizard: its rules, its pages, its progress frame, and
// whole runs through the wizard into the sandbox MariaDB on the run's own
// session (commit schemes, a stop), read back with the mariadb client.

#include "wizards/import/MyDataImportF.h"

#include "app/EntryPoints.h"
#include "appcore/MyAppSettings.h"
#include "appcore/MyClassFactory.h"
#include "appcore/MyServer.h"
#include "dataview/BaseDataFm.h"
#include "dataview/MyDataFm.h"
#include "dataview/TimerDm.h"
#include "explorer/BaseDBExplorerF.h"
#include "frames/controls/krDualList.h"
#include "metadata/MySQLMetaDatabase.h"
#include "platform/ui/PageControl.h"
#include "platform/ui/TreeList.h"
#include "shell/AppShellSettings.h"
#include "shell/WindowMessages.h"
#include "tests/dataview/DataViewTestSupport.h"
#include "tests/support/SettingsTestSupport.h"
#include "tests/support/TestServer.h"
#include "tests/support/WindowShots.h"
#include "wizards/import/ImportEngine.h"
#include "wizards/import/ImportProgressFm.h"
#include "wizards/import/ImportWizardRules.h"
#include "wizards/import/MyImportEngine.h"
#include "wizards/import/ImportReplacementF.h"
#include "wizards/import/Infeed3LoadingF.h"
#include "wizards/import/TXTViewerControl.h"
#include "foundation/forms/krDialogs.h"
#include "platform/ui/SkinController.h"
#include "shell/TripleListFm.h"
#include "importlib/files/Infeed3DBF.h"
#include "tests/exportlib/LibreOfficeReader.h"

#include <QAbstractButton>
#include <QApplication>
#include <QButtonGroup>
#include <QComboBox>
#include <QCheckBox>
#include <QElapsedTimer>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QProgressBar>
#include <QRadioButton>
#include <QSpinBox>
#include <QTemporaryDir>
#include <QTextEdit>
#include <QThread>
#include <QMouseEvent>
#include <QPushButton>
#include <QSemaphore>
#include <QTableView>
#include <QTest>
#include <QTimer>
#include <QTreeView>
#include <QScopeGuard>

#include <algorithm>
#include <atomic>

#include <gtest/gtest.h>

namespace {

std::string S(const QString &s) {
  return s.toStdString();
}

bool WaitUntil(const std::function<bool()> &condition, int ms = 60000) {
  QElapsedTimer guard;
  guard.start();
  while (!condition()) {
    if (guard.elapsed() > ms)
      return false;
    QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    QThread::msleep(1);
  }
  return true;
}

void WriteFile(const QString &name, const QByteArray &bytes) {
  QFile f(name);
  ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
  f.write(bytes);
}

} // namespace

TEST(ImportWizardRules, PagesTextsAndFileNames) {
  EXPECT_EQ(ImportSourcePages(itCSV), std::vector<TImportPage>{ipCSVOptions});
  EXPECT_EQ(ImportSourcePages(itMDB), std::vector<TImportPage>({ipMDBSource, ipMDBOptions}));
  EXPECT_EQ(ImportMappingPage(itXMLDoc), ipXMLDocOptions);
  const struct {
    const char *Text;
    char Current, Result;
  } delimiters[] = {{"tab", ';', '\t'}, {"TaB", ';', '\t'}, {"space", ';', ' '}, {"#124", ';', '|'},
                    {"", ';', ';'},     {",", ';', ','},    {"ab", ';', ';'}};
  for (const auto &d : delimiters)
    EXPECT_EQ(DelimiterFromText(QString::fromLatin1(d.Text), d.Current), d.Result) << d.Text;
  EXPECT_EQ(S(CharToBoxText(QChar(9))), "#9");
  EXPECT_EQ(S(CharToBoxText(QLatin1Char(';'))), ";");
  EXPECT_EQ(S(ChangeImportFileExt(QStringLiteral("/x/data.csv"), QStringLiteral(".xls"))),
            "/x/data.xls");
  EXPECT_EQ(S(ColumnLetters(28)), "AB");
  EXPECT_EQ(ColumnNumber(QStringLiteral("ab")), 28);
  EXPECT_EQ(ColumnNumber(QStringLiteral("1")), 0);

  // A generator step disables the constant, null, default, quotes, case and
  // character set; a constant disables the generator.
  TFieldFormatEnabling e = FieldFormatEnabling({}, {}, {}, {}, {}, 0, 0, 0, QStringLiteral("5"));
  EXPECT_TRUE(e.Generator);
  EXPECT_FALSE(e.Constant || e.NullDefault || e.Quotes || e.CaseCharset);
  e = FieldFormatEnabling(QStringLiteral("x"), {}, {}, {}, {}, 0, 0, 0, QStringLiteral("0"));
  EXPECT_FALSE(e.Generator);
  EXPECT_FALSE(e.NullDefault);
  EXPECT_TRUE(e.Constant && e.Quotes);
}

TEST(ImportWizardRules, MapLinesRoundTripEveryKindAndAutoFillStopsAtTheLastColumn) {
  const struct {
    TImportType Type;
    QStringList Sources;
  } cases[] = {
      {itCSV, {"3", "", "1"}},     {itHTML, {"1", "2", ""}},    {itXlsx, {"A", "AB", ""}},
      {itODS, {"", "C", "ZZ"}},    {itTXT, {"0;3", "3;4", ""}}, {itDBF, {"F1", "", "NAME"}},
      {itXMLDoc, {"3", "4", "5"}}, {itDocx, {"", "", "2"}},     {itXML, {"a", "b", "c"}},
  };
  for (const auto &c : cases) {
    TImportColumnMap map;
    map.SetKind(ImportMapKind(c.Type));
    map.SetFields({"ID", "NAME", "PRICE"});
    for (int i = 0; i < 3; ++i)
      map.SetSource(i, c.Sources[i]);
    const QStringList lines = map.CollectMapLines();
    TImportColumnMap back;
    back.SetKind(map.Kind());
    back.SetFields({"id", "name", "price", "other"});
    back.MapToControls(lines + QStringList{"UNKNOWN=1"});
    for (int i = 0; i < 3; ++i)
      EXPECT_EQ(S(back.Source(i)), S(c.Sources[i])) << ImportTypeName(c.Type) << " " << i;
    EXPECT_TRUE(back.Source(3).isEmpty());
  }
  // Six fields on four columns: four lines, the last two fields unassigned.
  TImportColumnMap html;
  html.SetKind(mkNumber);
  html.SetFields({"a", "b", "c", "d", "e", "f"});
  html.AutoFill(4);
  EXPECT_EQ(html.CollectMapLines(), QStringList({"a=1", "b=2", "c=3", "d=4"}));
  EXPECT_FALSE(html.Assigned(4));
  // The XML document's values start in its third column.
  html.AutoFill(5, 2);
  EXPECT_EQ(html.CollectMapLines(), QStringList({"a=3", "b=4", "c=5"}));
  html.ClearAll();
  EXPECT_TRUE(html.CollectMapLines().isEmpty());
  TImportColumnMap txt;
  txt.SetKind(mkPosSize);
  txt.SetFields({"a"});
  txt.SetSource(0, QStringLiteral("3;0"));
  EXPECT_FALSE(txt.HasMapping());
}

TEST(ImportProgress, CodesGiveCountersStateAndLog) {
  TImportProgress p;
  p.Apply(1, istImport);
  p.Apply(2, 0, QStringLiteral("old"));
  p.Apply(1, itsStart);
  ASSERT_FALSE(p.Log().empty());
  EXPECT_TRUE(p.Log().back().Text.endsWith(QLatin1String("Importing data...")));
  EXPECT_EQ(p.ErrorsValue(), 0);
  p.Apply(6, 1000);
  p.Apply(8, 250);
  p.Apply(3, (qint64(1) << 32) | 250);
  p.Apply(2, 0, QStringLiteral("first line\nsecond line"));
  EXPECT_EQ(p.Position(), 25);
  EXPECT_EQ(p.InsertedValue(), 250);
  ASSERT_TRUE(p.Log().back().Error);
  EXPECT_EQ(S(p.Log().back().Text), "first line");
  p.Apply(4, 0);
  EXPECT_EQ(p.CommittedValue(), 250);
  TImportProgress q;
  q.Apply(1, itsStart);
  q.Apply(6, 3);
  q.Apply(8, 1);
  q.Apply(2, 0, QString());
  EXPECT_EQ(q.Position(), 33);
  // Errors of the second kind alone still end "with errors".
  TImportProgress r;
  r.Apply(1, itsStart);
  r.Apply(7, 0, QStringLiteral("value"));
  r.Apply(1, istFinish);
  r.Apply(5, 0);
  EXPECT_EQ(S(r.StateString()), "Import finished with errors");
  EXPECT_EQ(r.Position(), 100);
  EXPECT_EQ(r.Apply(99, 5), 0);
}

namespace {

class ImportWizardEnv : public ::testing::Test {
protected:
  void SetUp() override {
    EnsureTestAppConsts();
    Registry = std::make_unique<TRegistryFileScope>();
    Server = std::make_unique<TMyServer>();
    if (!ClassFactory()) {
      Factory = std::make_unique<TMyClassFactory>();
      SetClassFactory(Factory.get());
    }
    MyClassFactory()->DataImportWizard.Register<TfmMyDataImport>();
    Settings = std::make_unique<TMyAppSettings>();
    SetAppSettings(Settings.get());
    SetShellSettings(std::make_unique<TAppShellSettings>());
    ASSERT_TRUE(tessaly::test::FindSandboxServer(Sandbox, WhyNot)) << S(WhyNot);
    Scratch = std::make_unique<tessaly::test::ScratchDatabase>(Sandbox);
    ASSERT_EQ(Scratch->Exec(QStringLiteral(
                  "CREATE TABLE t (id INT PRIMARY KEY, name VARCHAR(40), amount DECIMAL(12,2), "
                  "d DATE, CHECK (name <> 'refused')) ENGINE=InnoDB CHARACTER SET utf8mb4")),
              QString());
    Db = std::make_unique<TMyDatabase>();
    Db->SetName(Scratch->Name());
    Db->SetAlias(Scratch->Name());
    Db->SetHost(Sandbox.Host);
    Db->SetPort(QString::number(Sandbox.Port));
    Db->SetLogin(Sandbox.User);
    Db->SetPassword(Sandbox.Password);
    Db->SetLoginPrompt(false);
    ASSERT_TRUE(Db->Connect());
  }
  void TearDown() override {
    QList<QPointer<TfmCustomImport>> wizards;
    for (QWidget *w : QApplication::topLevelWidgets())
      if (auto *wizard = qobject_cast<TfmCustomImport *>(w))
        wizards << wizard;
    for (const QPointer<TfmCustomImport> &wizard : wizards)
      if (wizard) {
        wizard->WaitThread();
        delete wizard.data();
      }
    if (Db)
      Db->Disconnect();
    MyClassFactory()->DataImportWizard.Unregister();
    SetAppSettings(nullptr);
    if (Factory)
      SetClassFactory(nullptr);
  }
  QStringList Rows(const QString &sql) {
    return dataview_test::ClientQuery(Sandbox,
                                      QStringLiteral("USE `%1`; %2").arg(Scratch->Name(), sql));
  }
  // A CSV of n rows; row `refused` is refused by the table's check.
  QString Csv(int n, int refused = -1) {
    QByteArray csv;
    for (int i = 1; i <= n; ++i)
      csv += QByteArray::number(i) + ";" +
             (i == refused ? QByteArray("refused") : "n" + QByteArray::number(i)) + ";" +
             QByteArray::number(i) + ".5;2024-01-" + QByteArray::number(1 + i % 28) + "\n";
    const QString file = Dir.filePath(QStringLiteral("in%1.csv").arg(n));
    WriteFile(file, csv);
    return file;
  }
  // The wizard on table t with the CSV, its formats set, up to the last page.
  TfmMyDataImport *Wizard(const QString &file, TImportModeType type, TCommitType commit) {
    TfmDataImport *w = ShowDataImportWizard(Db.get(), QStringLiteral("t"));
    EXPECT_TRUE(w);
    auto *my = qobject_cast<TfmMyDataImport *>(w);
    my->rgImportType()->button(itCSV)->setChecked(true);
    my->edSourceFileName()->setText(file);
    TImportEngine *e = my->ImportEngine();
    e->Formats().Settings.ShortDateFormat = QStringLiteral("yyyy-mm-dd");
    e->Formats().Settings.DateSeparator = u'-';
    e->Formats().Settings.DecimalSeparator = u'.';
    e->Formats().Settings.ThousandSeparator = u',';
    e->SetImportModeType(type);
    e->Options().CommitType = commit;
    e->Options().CommitRecCount = 100;
    my->EngineToControls();
    my->aNext()->trigger(); // loads the file onto the CSV page
    EXPECT_EQ(my->pcWizard()->ActivePage(), my->Page(ipCSVOptions));
    my->MapPage(itCSV)->AutoFill();
    while (my->pcWizard()->ActivePage() != my->tsFinish() && my->aNext()->isEnabled())
      my->aNext()->trigger();
    EXPECT_EQ(my->pcWizard()->ActivePage(), my->tsFinish());
    return my;
  }
  void Run(TfmMyDataImport *w) {
    w->aReady()->trigger();
    ASSERT_TRUE(WaitUntil([&] { return w->ThreadTerminatedFlag(); }));
    QCoreApplication::processEvents();
  }

  std::unique_ptr<TRegistryFileScope> Registry;
  std::unique_ptr<TMyServer> Server;
  std::unique_ptr<TMyClassFactory> Factory;
  std::unique_ptr<TMyAppSettings> Settings;
  tessaly::test::MySqlServer Sandbox;
  QString WhyNot;
  std::unique_ptr<tessaly::test::ScratchDatabase> Scratch;
  std::unique_ptr<TMyDatabase> Db;
  QTemporaryDir Dir;
};

} // namespace

TEST_F(ImportWizardEnv, StartUpBindsTheImportDataCommandsToTheWizard) {
  DataFrameWizards() = TDataFrameWizards();
  BindMainEntryPoints();
  ASSERT_TRUE(DataFrameWizards().ShowDataImportWizard);
  ASSERT_TRUE(ExplorerEntryPoints().ShowImportWizard);
  EXPECT_EQ(MyClassFactory()->DataImportWizard.ProductClass(), &TfmMyDataImport::staticMetaObject);
  auto openWizards = [] {
    QList<TfmDataImport *> found;
    for (QWidget *w : QApplication::topLevelWidgets())
      if (auto *wizard = qobject_cast<TfmDataImport *>(w); wizard && wizard->isVisible())
        found << wizard;
    return found;
  };
  // The explorer's table popup.
  ExplorerEntryPoints().ShowImportWizard(Db.get(), QStringLiteral("t"));
  QList<TfmDataImport *> open = openWizards();
  ASSERT_EQ(open.size(), 1);
  EXPECT_EQ(open[0]->ImportEngine()->FieldList(), QStringList({"id", "name", "amount", "d"}));
  open[0]->Free();
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);

  // The data grid's command on a table's data.
  dmTimer = new TdmTimer();
  {
    TMyDataFrame frame(nullptr);
    frame.setParent(nullptr);
    frame.SetShowExceptions(false);
    frame.SetDatabase(Db.get());
    frame.SetTableName(QStringLiteral("t"));
    frame.SetSQL(QStringLiteral("SELECT * FROM t"));
    frame.Execute();
    ASSERT_TRUE(WaitUntil([&] { return frame.IsResultSet(); }));
    QAction *command = frame.FrameAction(QStringLiteral("aImportData"));
    ASSERT_TRUE(command);
    EXPECT_TRUE(command->isVisible());
    command->trigger();
    open = openWizards();
    ASSERT_EQ(open.size(), 1);
    EXPECT_EQ(S(open[0]->TableName()), "t");
    open[0]->Free();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  }
  delete dmTimer;
  dmTimer = nullptr;
}

TEST_F(ImportWizardEnv, TheFirstPageFollowsTheType) {
  TfmDataImport *w = ShowDataImportWizard(Db.get(), QStringLiteral("t"));
  ASSERT_TRUE(w);
  TImportEngine *e = w->ImportEngine();
  w->rgImportType()->button(itCSV)->setChecked(true);
  EXPECT_TRUE(w->cbDelimiter()->isEnabled());
  w->edSourceFileName()->setText(QStringLiteral("/tmp/data.csv"));
  e->Map() = QStringList{"id=1"};
  w->rgImportType()->button(itODS)->setChecked(true);
  EXPECT_EQ(S(e->FileName()), "/tmp/data.ods");
  EXPECT_EQ(S(w->edSourceFileName()->text()), "/tmp/data.ods");
  EXPECT_TRUE(e->Map().isEmpty());
  EXPECT_FALSE(w->cbDelimiter()->isEnabled());
  EXPECT_TRUE(w->Page(ipODSOptions)->TabVisible());
  EXPECT_FALSE(w->Page(ipCSVOptions)->TabVisible());
  w->rgImportType()->button(itDBF)->setChecked(true);
  EXPECT_EQ(S(e->Formats().BooleanTrue), "T");
  EXPECT_EQ(S(e->Formats().BooleanFalse), "F");
  EXPECT_TRUE(e->Formats().NullValues.isEmpty());
  // "Single commands" is the first item and stores its own value.
  w->rgImportModeType()->button(0)->setChecked(true);
  EXPECT_EQ(e->ImportModeType(), imtSingleCommands);
  w->rgImportModeType()->button(2)->setChecked(true);
  EXPECT_EQ(e->ImportModeType(), imtBatchInsert);
  // A type this version does not map says why.
  EXPECT_FALSE(w->rgImportType()->button(itXLS)->isEnabled());
  EXPECT_FALSE(w->rgImportType()->button(itXLS)->toolTip().isEmpty());
}

TEST_F(ImportWizardEnv, KeyModesNeedMappedKeyColumnsAndWarnOncePerPress) {
  TfmMyDataImport *w = Wizard(Csv(3), imtSingleCommands, ctCommitEachBlock);
  QStringList warnings;
  w->OnWarning = [&](const QString &t) { warnings << t; };
  w->pcWizard()->SetActivePage(w->Page(ipImportAdvanced));
  w->rgImportMode()->button(int(TInfeedMode::UpdateOrInsert))->setChecked(true);
  w->aNext()->trigger();
  w->aNext()->trigger();
  EXPECT_EQ(warnings.size(), 2);
  EXPECT_EQ(w->pcWizard()->ActivePage(), w->Page(ipImportAdvanced));
  ASSERT_FALSE(warnings.isEmpty());
  EXPECT_EQ(S(warnings[0]), "Please, don't forget to define key columns");
  // Only the mapped fields are offered; a key whose field is unmapped goes.
  w->MapPage(itCSV)->Map().Clear(3);
  w->ImportEngine()->Options().SetKeyColumns({"d", "id"});
  w->FillKeyColumns();
  EXPECT_EQ(
      w->dlKeyColumns()->LeftListView()->Count() + w->dlKeyColumns()->RightListView()->Count(), 3);
  EXPECT_EQ(w->ImportEngine()->Options().KeyColumns(), QStringList{"id"});
  w->aNext()->trigger();
  EXPECT_EQ(w->pcWizard()->ActivePage(), w->Page(ipOptions));
  EXPECT_EQ(warnings.size(), 2);
}

TEST_F(ImportWizardEnv, ARunThroughTheWizardImportsOnItsOwnSessionAndReportsTheRefusedRow) {
  TfmMyDataImport *w = Wizard(Csv(250, 77), imtSingleCommands, ctCommitEachBlock);
  Run(w);
  const TImportProgress &p = w->ProgressFrame()->Progress();
  EXPECT_EQ(p.InsertedValue(), 249);
  EXPECT_EQ(p.ErrorsValue(), 1);
  EXPECT_EQ(p.CommittedValue(), 249);
  EXPECT_EQ(S(p.StateString()), "Import finished with errors");
  bool named = false;
  for (const auto &line : p.Log())
    named = named || (line.Error && line.Text.contains(QLatin1String("Line 77:")));
  EXPECT_TRUE(named);
  EXPECT_TRUE(w->FinishedWithErrors());
  EXPECT_EQ(Rows(QStringLiteral("SELECT COUNT(*), SUM(id), MIN(d), SUM(amount) FROM t")),
            QStringList{"249\t31298\t2024-01-01\t31422.50"});
  EXPECT_EQ(Rows(QStringLiteral("SELECT name FROM t WHERE id = 78")), QStringList{"n78"});
  // The wizard's own session saw nothing of the run.
  EXPECT_TRUE(Db->Active());
  EXPECT_FALSE(w->ProgressFrame()->mmLog()->toPlainText().isEmpty());
}

TEST_F(ImportWizardEnv, CommitSchemes) {
  // Commit when done: one commit, all rows.
  TfmMyDataImport *w = Wizard(Csv(120), imtBatchInsert, ctCommitWhenDone);
  Run(w);
  EXPECT_EQ(w->ProgressFrame()->Progress().CommittedValue(), 120);
  EXPECT_EQ(Rows(QStringLiteral("SELECT COUNT(*) FROM t")), QStringList{"120"});
  w->Free();
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  ASSERT_EQ(Scratch->Exec(QStringLiteral("DELETE FROM t")), QString());

  // Commit manually, answered No: the table stays as it was.
  for (TImportModeType type : {imtUniversal, imtSingleCommands}) {
    w = Wizard(Csv(30), type, ctCommitManually);
    int asked = 0;
    w->OnAskCommit = [&] {
      ++asked;
      return false;
    };
    Run(w);
    EXPECT_EQ(asked, 1);
    EXPECT_EQ(w->ProgressFrame()->Progress().InsertedValue(), 30);
    EXPECT_EQ(w->ProgressFrame()->Progress().CommittedValue(), 0);
    EXPECT_EQ(Rows(QStringLiteral("SELECT COUNT(*) FROM t")), QStringList{"0"}) << type;
    w->Free();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  }
}

namespace {

// An engine that asks for the stop just before its n-th row is written: the
// run sees the stop while that row is on its way, at a place fixed by the
// test and not by the machine's load.
class TStopAtRowEngine : public TMyImportEngine {
public:
  std::function<void()> Stop;
  int StopAtRow = 0;

protected:
  void DoImportRowComplete(TInfeed3 *Sender, TInfeedRow *Row) override {
    if (++FRows == StopAtRow && Stop)
      Stop();
    TMyImportEngine::DoImportRowComplete(Sender, Row);
  }

private:
  int FRows = 0;
};

class TStopAtRowImport : public TfmMyDataImport {
public:
  using TfmMyDataImport::TfmMyDataImport;
  static inline int StopAtRow = 0;
  std::unique_ptr<TImportEngine> CreateImportEngine() const override {
    auto e = std::make_unique<TStopAtRowEngine>();
    e->StopAtRow = StopAtRow;
    e->Stop = [this] { Thread()->Terminate(); };
    return e;
  }
};

} // namespace

TEST_F(ImportWizardEnv, AStopEndsCancelledWithExactlyTheCommittedBlocks) {
  MyClassFactory()->DataImportWizard.Register<TStopAtRowImport>();
  // Blocks of 100 rows; the stop comes while the row named is written. The
  // row right after a block's commit is the one that once committed itself.
  const struct {
    int StopAt, Committed;
  } cases[] = {{100, 0}, {201, 200}, {250, 200}, {301, 300}};
  for (const auto &c : cases) {
    SCOPED_TRACE(c.StopAt);
    ASSERT_EQ(Scratch->Exec(QStringLiteral("DELETE FROM t")), QString());
    TStopAtRowImport::StopAtRow = c.StopAt;
    TfmMyDataImport *w = Wizard(Csv(2000), imtSingleCommands, ctCommitEachBlock);
    ASSERT_TRUE(dynamic_cast<TStopAtRowImport *>(w));
    Run(w);
    const TImportProgress &p = w->ProgressFrame()->Progress();
    EXPECT_EQ(p.State(), istCancel);
    EXPECT_EQ(S(p.StateString()), "Interrupted by user!");
    EXPECT_EQ(p.CommittedValue(), c.Committed);
    EXPECT_EQ(Rows(QStringLiteral("SELECT COUNT(*), COALESCE(MAX(id), 0) FROM t")),
              QStringList{QStringLiteral("%1\t%1").arg(c.Committed)});
    w->Free();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  }
}

TEST_F(ImportWizardEnv, EveryPageShowsItsTextsUncut) {
  TfmMyDataImport *w = Wizard(Csv(40, 7), imtSingleCommands, ctCommitEachBlock);
  w->resize(1000, 640);
  w->pcWizard()->SetActivePage(w->tsBegin());
  QCoreApplication::processEvents();
  TPageControl *pages = w->pcWizard();
  for (int i = 0; i < pages->PageCount(); ++i) {
    if (!pages->Pages(i)->TabVisible())
      continue;
    pages->SetActivePageIndex(i);
    QCoreApplication::processEvents();
    SCOPED_TRACE(pages->Pages(i)->objectName().toStdString());
    EXPECT_EQ(ClippedTexts(w), QStringList());
    Shoot(w, QStringLiteral("import-wizard-%1").arg(pages->Pages(i)->objectName()));
  }
  Run(w);
  Shoot(w, QStringLiteral("import-wizard-finished"));
}

TEST(ImportWizardRules, FixedWidthColumnsFollowTheirMarkers) {
  // A column runs to the first later position blank in every line that
  // reaches it; the blank belongs to the next column.
  const QStringList two = {"AB  CD", "ABC DE"};
  EXPECT_EQ(FindTextColumnWidth(two, 1), 3);
  EXPECT_EQ(FindTextColumnWidth(two, 4), 0);
  EXPECT_EQ(FindTextColumnWidth(two, 7), 0);
  EXPECT_EQ(FindTextColumnWidth({}, 1), 0);
  TImportColumnMap map;
  map.SetKind(mkPosSize);
  map.SetFields({"a", "b"});
  EXPECT_EQ(FixedWidthFill(map, two), std::vector<int>({0, 3, 3, 3}));
  EXPECT_EQ(S(map.Source(0)), "0;3");
  EXPECT_EQ(S(map.Source(1)), "3;0");
  // A size of 0 maps nothing.
  EXPECT_EQ(map.CollectMapLines(), QStringList{"a=0;3"});
  EXPECT_TRUE(FixedWidthFill(map, {}).empty());
  EXPECT_EQ(S(map.Source(0)), "0;3") << "nothing to fill from changes nothing";

  const struct {
    const char *Text;
    int Pos, Size;
  } texts[] = {{"3;4", 3, 4}, {"x;5", 9, 5}, {"7", 9, 9}, {"2;3;", 2, 3}, {";", 9, 9}};
  for (const auto &t : texts) {
    int pos = 9, size = 9;
    ParsePosSize(QString::fromLatin1(t.Text), pos, size);
    EXPECT_EQ(pos, t.Pos) << t.Text;
    EXPECT_EQ(size, t.Size) << t.Text;
  }

  // The marker at a field's end changes its size only; at its start, its
  // position only.
  map.SetFields({"a", "b", "c"});
  map.SetSource(0, QStringLiteral("0;3"));
  map.SetSource(1, QStringLiteral("3;4"));
  map.SetSource(2, QStringLiteral("10;2"));
  FixedWidthMarkerMoved(map, 3, 5);
  EXPECT_EQ(map.CollectMapLines(), QStringList({"a=0;5", "b=5;4", "c=10;2"}));
  EXPECT_EQ(FixedWidthMarkers(map), std::vector<int>({0, 5, 5, 9, 10, 12}));
  // Removing a marker clears every field that starts or ends at it.
  FixedWidthMarkerRemoved(map, 5);
  EXPECT_EQ(map.CollectMapLines(), QStringList({"c=10;2"}));
  FixedWidthMarkerRemoved(map, 11);
  EXPECT_EQ(map.CollectMapLines(), QStringList({"c=10;2"}));
}

namespace {

// Answers the next replacement dialog with these values (OK), or cancels.
void AnswerReplacement(const QString &find, const QString &with, bool ignore, bool ok,
                       QString *caption = nullptr, bool *okWhileEmpty = nullptr) {
  SetDialogRunHook([=](QDialog *d) {
    auto *r = qobject_cast<TfmImportReplacement *>(d);
    ASSERT_TRUE(r);
    if (caption)
      *caption = r->windowTitle();
    r->edTextToFind()->setText(QString());
    if (okWhileEmpty)
      *okWhileEmpty = r->bOK()->isEnabled();
    r->edTextToFind()->setText(find);
    r->edReplaceWith()->setText(with);
    r->chIgnoreCase()->setChecked(ignore);
    QTimer::singleShot(0, r, ok ? &QDialog::accept : &QDialog::reject);
  });
}

// The window in the light and in the dark skin.
void ShootBothSkins(QWidget *w, const QString &name) {
  for (const char *skin : {"Light", "Dark"}) {
    TSkinController::Instance()->SetSkinName(QLatin1String(skin));
    QCoreApplication::processEvents();
    Shoot(w, name);
  }
  TSkinController::Instance()->SetSkinName(QStringLiteral("Light"));
}

} // namespace

TEST_F(ImportWizardEnv, TheFixedWidthPageFillsFromItsMarkersAndTheRowsArrive) {
  const QString file = Dir.filePath(QStringLiteral("fixed.txt"));
  WriteFile(file, "1   alpha 10.50 2024-01-02\n"
                  "22  beta  3.25  2024-02-03\n"
                  "333 gamma 7.00  2024-03-04\n");
  TfmDataImport *opened = ShowDataImportWizard(Db.get(), QStringLiteral("t"));
  auto *w = qobject_cast<TfmMyDataImport *>(opened);
  ASSERT_TRUE(w);
  w->rgImportType()->button(itTXT)->setChecked(true);
  w->edSourceFileName()->setText(file);
  TImportEngine *e = w->ImportEngine();
  e->Formats().Settings.ShortDateFormat = QStringLiteral("yyyy-mm-dd");
  e->Formats().Settings.DateSeparator = u'-';
  e->Formats().Settings.DecimalSeparator = u'.';
  e->SetImportModeType(imtUniversal);
  e->Options().CommitType = ctCommitWhenDone;
  w->EngineToControls();
  w->resize(1000, 640);
  w->aNext()->trigger();
  ASSERT_EQ(w->pcWizard()->ActivePage(), w->Page(ipTXTOptions));
  TImportMapPage *page = w->MapPage(itTXT);
  ASSERT_TRUE(page->vwTXT());
  TInfeed3TXTViewer &viewer = page->vwTXT()->Viewer();
  ASSERT_EQ(viewer.Lines().size(), 3);
  EXPECT_FALSE(w->aNext()->isEnabled()) << "nothing mapped yet";

  QTest::mouseClick(page->findChild<QPushButton *>(QStringLiteral("buTXTAutoFill")),
                    Qt::LeftButton);
  // Each field after the one before; the last column has no blank after it.
  EXPECT_EQ(page->Map().CollectMapLines(), QStringList({"id=0;3", "name=3;6", "amount=9;6"}));
  std::vector<int> marks;
  for (const auto &a : viewer.Arrows())
    marks.push_back(a.Boundary);
  std::sort(marks.begin(), marks.end());
  EXPECT_EQ(marks, std::vector<int>({0, 3, 9, 15}));
  auto *model = page->tlFields()->model();
  EXPECT_EQ(S(model->index(1, 1).data().toString()), "3");
  EXPECT_EQ(S(model->index(1, 2).data().toString()), "6");
  EXPECT_EQ(S(model->index(3, 1).data().toString()), "15");
  EXPECT_EQ(S(model->index(3, 2).data().toString()), "0");
  // Focusing a field selects its column in the viewer.
  page->FocusField(1);
  EXPECT_EQ(viewer.SelectionLeft(), 3);
  EXPECT_EQ(viewer.SelectionRight(), 9);

  // The date: a double click adds the marker at the lines' end, a click
  // between the markers gives the column to the focused field.
  page->FocusField(3);
  EXPECT_FALSE(viewer.SelectionExists());
  QWidget *port = page->vwTXT()->viewport();
  const int y = TTXTViewerControl::RulerHeight + viewer.CharHeight() / 2 + 2;
  QTest::mouseDClick(port, Qt::LeftButton, Qt::NoModifier, QPoint(viewer.PixelOf(26), y));
  QTest::mouseClick(port, Qt::LeftButton, Qt::NoModifier,
                    QPoint(viewer.PixelOf(20) + viewer.CharWidth() / 2, y));
  EXPECT_EQ(S(page->Map().Source(3)), "15;11");
  QCoreApplication::processEvents();
  ShootBothSkins(w, QStringLiteral("import-wizard-fixed-width"));
  EXPECT_EQ(ClippedTexts(w), QStringList());

  // Moving the date's end marker back changes its size only.
  const int from = viewer.PixelOf(26), to = viewer.PixelOf(25);
  QTest::mousePress(port, Qt::LeftButton, Qt::NoModifier, QPoint(from, y));
  QMouseEvent move(QEvent::MouseMove, QPointF(to, y), port->mapToGlobal(QPointF(to, y)),
                   Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
  QApplication::sendEvent(port, &move);
  QTest::mouseRelease(port, Qt::LeftButton, Qt::NoModifier, QPoint(to, y));
  EXPECT_EQ(S(page->Map().Source(3)), "15;10");
  EXPECT_EQ(S(page->Map().Source(2)), "9;6");
  page->SetFocusedSource(QStringLiteral("15;11"));
  viewer.AddArrow(26);

  while (w->pcWizard()->ActivePage() != w->tsFinish() && w->aNext()->isEnabled())
    w->aNext()->trigger();
  ASSERT_EQ(w->pcWizard()->ActivePage(), w->tsFinish());
  Run(w);
  EXPECT_EQ(S(w->ProgressFrame()->Progress().StateString()), "Import finished successfully!");
  // Texts arrive as the columns cut them: the blank before a column is its
  // first character (numbers and dates are read past it).
  EXPECT_EQ(Rows(QStringLiteral("SELECT id, CONCAT('[', name, ']'), amount, d FROM t ORDER BY id")),
            QStringList({"1\t[ alpha]\t10.50\t2024-01-02", "22\t[ beta ]\t3.25\t2024-02-03",
                         "333\t[ gamma]\t7.00\t2024-03-04"}));
}

TEST_F(ImportWizardEnv, ReplacementsOfAFieldAreEditedOnTheFormatPageAndApplyInTheRun) {
  TfmMyDataImport *w = Wizard(Csv(5), imtUniversal, ctCommitWhenDone);
  const auto resetHook = qScopeGuard([] { SetDialogRunHook(nullptr); });
  w->resize(1000, 640);
  w->pcWizard()->SetActivePage(w->Page(ipDataFormats));
  QCoreApplication::processEvents();
  QAbstractItemModel *formats = w->tlFieldFormats()->model();
  ASSERT_EQ(formats->rowCount(), 4);
  w->tlFieldFormats()->setCurrentIndex(formats->index(1, 0));
  TInfeedFieldFormat *name = w->ImportEngine()->FieldFormats().Items(1);
  ASSERT_EQ(S(name->FieldName()), "name");
  EXPECT_TRUE(w->aAddReplacement()->isEnabled());
  EXPECT_FALSE(w->aEditReplacement()->isEnabled());
  EXPECT_FALSE(w->aDelReplacement()->isEnabled());

  QString caption;
  bool okWhileEmpty = true;
  AnswerReplacement(QStringLiteral("N"), QStringLiteral("x-"), true, true, &caption, &okWhileEmpty);
  w->aAddReplacement()->trigger();
  EXPECT_EQ(S(caption), "Add Replacement");
  EXPECT_FALSE(okWhileEmpty) << "a replacement needs a text to find";
  ASSERT_EQ(name->Replacements().Count(), 1);
  EXPECT_TRUE(name->Replacements().Items(0)->IgnoreCase());
  QAbstractItemModel *list = w->tlReplacements()->model();
  ASSERT_EQ(list->rowCount(), 1);
  EXPECT_EQ(S(list->index(0, 0).data().toString()), "N");
  EXPECT_EQ(list->index(0, 2).data(Qt::CheckStateRole).toInt(), int(Qt::Checked));
  EXPECT_TRUE(w->aEditReplacement()->isEnabled());

  // Cancel changes nothing; OK writes the three values back.
  AnswerReplacement(QStringLiteral("zzz"), QString(), false, false);
  w->aEditReplacement()->trigger();
  EXPECT_EQ(S(name->Replacements().Items(0)->TextToFind()), "N");
  AnswerReplacement(QStringLiteral("n"), QStringLiteral("N-"), false, true, &caption);
  w->aEditReplacement()->trigger();
  EXPECT_EQ(S(caption), "Edit Replacement");
  EXPECT_EQ(S(name->Replacements().Items(0)->ReplaceWith()), "N-");
  EXPECT_FALSE(name->Replacements().Items(0)->IgnoreCase());
  EXPECT_EQ(S(list->index(0, 1).data().toString()), "N-");
  // Another field has its own list.
  w->tlFieldFormats()->setCurrentIndex(formats->index(0, 0));
  EXPECT_EQ(list->rowCount(), 0);
  EXPECT_FALSE(w->aDelReplacement()->isEnabled());
  AnswerReplacement(QStringLiteral("9"), QStringLiteral("8"), false, true);
  w->aAddReplacement()->trigger();
  ASSERT_EQ(w->ImportEngine()->FieldFormats().Items(0)->Replacements().Count(), 1);
  w->aDelReplacement()->trigger();
  EXPECT_EQ(w->ImportEngine()->FieldFormats().Items(0)->Replacements().Count(), 0);
  EXPECT_EQ(list->rowCount(), 0);
  EXPECT_FALSE(w->aEditReplacement()->isEnabled());
  w->tlFieldFormats()->setCurrentIndex(formats->index(1, 0));
  EXPECT_EQ(list->rowCount(), 1);
  QCoreApplication::processEvents();
  ShootBothSkins(w, QStringLiteral("import-wizard-replacements"));
  EXPECT_EQ(ClippedTexts(w), QStringList());

  w->pcWizard()->SetActivePage(w->tsFinish());
  Run(w);
  EXPECT_EQ(Rows(QStringLiteral("SELECT GROUP_CONCAT(name ORDER BY id) FROM t")),
            QStringList{"N-1,N-2,N-3,N-4,N-5"});
}

TEST_F(ImportWizardEnv, TheXmlDocumentPageReadsTheNodesItsPathSelects) {
  const QString file = Dir.filePath(QStringLiteral("doc.xml"));
  WriteFile(file, "<r><i id=\"1\" name=\"a\"/><i id=\"2\" name=\"b\"/>"
                  "<g><i id=\"9\" name=\"z\"/></g></r>");
  TfmDataImport *opened = ShowDataImportWizard(Db.get(), QStringLiteral("t"));
  auto *w = qobject_cast<TfmMyDataImport *>(opened);
  ASSERT_TRUE(w);
  w->rgImportType()->button(itXMLDoc)->setChecked(true);
  w->edSourceFileName()->setText(file);
  w->ImportEngine()->SetImportModeType(imtUniversal);
  w->ImportEngine()->Options().CommitType = ctCommitWhenDone;
  w->EngineToControls();
  w->resize(1000, 640);
  TImportMapPage *page = w->MapPage(itXMLDoc);
  ASSERT_TRUE(page->edXMLDocXPath());
  page->edXMLDocXPath()->setText(QStringLiteral("/r/i"));
  w->aNext()->trigger();
  ASSERT_EQ(w->pcWizard()->ActivePage(), w->Page(ipXMLDocOptions));
  EXPECT_EQ(S(w->ImportEngine()->XMLDocXPath), "/r/i");
  // The heading row and the two nodes under the root.
  EXPECT_EQ(page->grPreview()->model()->rowCount(), 3);

  page->edXMLDocXPath()->setText(QStringLiteral("//i"));
  QTest::mouseClick(page->btnXMLDocFillGrid(), Qt::LeftButton);
  EXPECT_EQ(S(w->ImportEngine()->XMLDocXPath), "//i");
  QAbstractItemModel *grid = page->grPreview()->model();
  ASSERT_EQ(grid->rowCount(), 4);
  EXPECT_EQ(S(grid->index(3, 2).data().toString()), "9");
  EXPECT_EQ(S(grid->index(3, 3).data().toString()), "z");
  // Values start at the third column.
  page->AutoFill();
  EXPECT_EQ(page->Map().CollectMapLines(), QStringList({"id=3", "name=4"}));
  page->edSkip()->setValue(1);
  QCoreApplication::processEvents();
  ShootBothSkins(w, QStringLiteral("import-wizard-xml-document"));
  EXPECT_EQ(ClippedTexts(w), QStringList());

  while (w->pcWizard()->ActivePage() != w->tsFinish() && w->aNext()->isEnabled())
    w->aNext()->trigger();
  ASSERT_EQ(w->pcWizard()->ActivePage(), w->tsFinish());
  Run(w);
  EXPECT_EQ(Rows(QStringLiteral("SELECT id, name FROM t ORDER BY id")),
            QStringList({"1\ta", "2\tb", "9\tz"}));
}

TEST_F(ImportWizardEnv, TheSourceIsReadOffTheGuiThreadAndCancelKeepsTheFirstPage) {
  TfmDataImport *opened = ShowDataImportWizard(Db.get(), QStringLiteral("t"));
  auto *w = qobject_cast<TfmMyDataImport *>(opened);
  ASSERT_TRUE(w);
  w->rgImportType()->button(itCSV)->setChecked(true);
  w->edSourceFileName()->setText(Csv(30));
  // The reading waits for the test; meanwhile the GUI thread must run.
  QSemaphore go;
  std::atomic<int> readings{0};
  std::atomic<bool> onGuiThread{false};
  QThread *gui = QThread::currentThread();
  w->PreviewReader = [&](const TImportEngine &e) {
    onGuiThread = onGuiThread || QThread::currentThread() == gui;
    go.acquire();
    TImportPreview p = LoadImportPreview(e);
    ++readings;
    return p;
  };
  bool timerRan = false;
  QString shownFile;
  w->OnLoadingShown = [&](TfmInfeed3Loading *loading) {
    shownFile = loading->LoadingInfo();
    QTimer::singleShot(0, loading, [&timerRan, loading] {
      timerRan = loading->isVisible();
      Shoot(loading, QStringLiteral("import-wizard-loading"));
      QTest::mouseClick(loading->buCancel(), Qt::LeftButton);
    });
  };
  w->aNext()->trigger();
  EXPECT_TRUE(timerRan);
  EXPECT_EQ(shownFile, w->ImportEngine()->FileName());
  EXPECT_EQ(w->pcWizard()->ActivePage(), w->tsBegin()) << "a cancelled reading stays";
  EXPECT_TRUE(w->NeedLoadFile());
  go.release();
  ASSERT_TRUE(WaitUntil([&] { return readings == 1; }));

  // This time the reading ends while the window shows.
  w->OnLoadingShown = [&](TfmInfeed3Loading *loading) {
    QTimer::singleShot(0, loading, [&go] { go.release(); });
  };
  w->aNext()->trigger();
  EXPECT_EQ(readings, 2);
  EXPECT_FALSE(onGuiThread);
  EXPECT_EQ(w->pcWizard()->ActivePage(), w->Page(ipCSVOptions));
  EXPECT_EQ(w->MapPage(itCSV)->grPreview()->model()->rowCount(), 21);
  EXPECT_FALSE(w->NeedLoadFile());
  // No loading window is left behind.
  for (QWidget *top : QApplication::topLevelWidgets())
    EXPECT_FALSE(qobject_cast<TfmInfeed3Loading *>(top) && top->isVisible());
}

TEST_F(ImportWizardEnv, ADbfMapsItsFieldsInTheThreeListsAndArrivesInItsCharacterSet) {
  // A table from LibreOffice with UTF-8 texts.
  const QString csv = Dir.filePath(QStringLiteral("dbf.csv"));
  WriteFile(csv, "1,\"Ωμέγα 漢字\",1.5,2024-01-02\n2,\"'); DROP TABLE t; --\",2.25,2024-02-03\n"
                 "3,\"plain\",3,2024-03-04\n");
  QString error;
  const QByteArray bytes =
      ConvertWithLibreOffice(csv, QStringLiteral("dbf:dBase:76"), QStringLiteral("dbf"), error,
                             QStringLiteral("CSV:44,34,76,1,1/1/2/2/3/1/4/5"));
  ASSERT_FALSE(bytes.isNull()) << S(error);
  const QString file = Dir.filePath(QStringLiteral("data.dbf"));
  WriteFile(file, bytes);

  TfmDataImport *opened = ShowDataImportWizard(Db.get(), QStringLiteral("t"));
  auto *w = qobject_cast<TfmMyDataImport *>(opened);
  ASSERT_TRUE(w);
  w->rgImportType()->button(itDBF)->setChecked(true);
  w->edSourceFileName()->setText(file);
  TImportEngine *e = w->ImportEngine();
  e->SetImportModeType(imtSingleCommands);
  e->Options().CommitType = ctCommitWhenDone;
  // A map read from a template pairs its fields in the lists.
  e->Map() = QStringList{"name=N2", "d=N9"};
  w->EngineToControls();
  w->resize(1000, 640);
  w->aNext()->trigger();
  ASSERT_EQ(w->pcWizard()->ActivePage(), w->Page(ipDBFOptions));
  TfrTripleList *lists = w->MapPage(itDBF)->frLists();
  ASSERT_TRUE(lists);
  ASSERT_EQ(lists->State().Map().size(), 1) << "a source the file lacks is no pair";
  EXPECT_EQ(S(lists->State().Map()[0].Name), "name");
  EXPECT_EQ(S(lists->State().Map()[0].Source), "N2");
  EXPECT_EQ(lists->State().Destination().size(), 3);
  EXPECT_EQ(lists->State().Source().size(), 4);
  // Names pair whatever their letter case; Add pairs the focused two.
  lists->Pair(QStringLiteral("ID"), QStringLiteral("n1"));
  ASSERT_EQ(lists->State().Map().size(), 2);
  lists->aClear()->trigger();
  EXPECT_FALSE(w->MapPage(itDBF)->Map().HasMapping());
  EXPECT_FALSE(w->aNext()->isEnabled());
  // Auto Fill pairs by position in the lists as they stand.
  lists->aAutoFill()->trigger();
  EXPECT_EQ(w->MapPage(itDBF)->Map().Count(), 4);
  EXPECT_TRUE(w->MapPage(itDBF)->Map().HasMapping());
  lists->aClear()->trigger();
  // Add pairs the focused destination with the focused source.
  const auto add = [&](const char *destination, const char *source) {
    const auto index = [](const QList<TTripleRow> &rows, const char *name) {
      for (int i = 0; i < rows.size(); ++i)
        if (rows[i].Name == QLatin1String(name))
          return i;
      return -1;
    };
    const int d = index(lists->State().Destination(), destination);
    const int s = index(lists->State().Source(), source);
    ASSERT_GE(d, 0);
    ASSERT_GE(s, 0);
    lists->tlDestination()->SetFocusedNode(lists->tlDestination()->Items(d));
    lists->tlSource()->SetFocusedNode(lists->tlSource()->Items(s));
    ASSERT_TRUE(lists->aAdd()->isEnabled());
    lists->aAdd()->trigger();
  };
  add("id", "N1");
  add("name", "N2");
  add("amount", "N3");
  add("d", "N4");
  EXPECT_EQ(w->MapPage(itDBF)->Map().CollectMapLines(),
            QStringList({"id=N1", "name=N2", "amount=N3", "d=N4"}));
  EXPECT_TRUE(w->aNext()->isEnabled());

  // The character set and the deleted rows go to the engine.
  ASSERT_TRUE(w->cbDBFCharSet());
  EXPECT_EQ(S(w->cbDBFCharSet()->currentText()), "None");
  w->cbDBFCharSet()->setCurrentIndex(w->cbDBFCharSet()->findText(QStringLiteral("UTF-8")));
  EXPECT_EQ(e->DBFCharset, dcsUtf8);
  w->chDBFSkipDeleted()->setChecked(true);
  EXPECT_TRUE(e->DBFSkipDeleted);
  QCoreApplication::processEvents();
  ShootBothSkins(w, QStringLiteral("import-wizard-dbf"));
  EXPECT_EQ(ClippedTexts(w), QStringList());

  e->Formats().Settings.DecimalSeparator = u'.';
  while (w->pcWizard()->ActivePage() != w->tsFinish() && w->aNext()->isEnabled())
    w->aNext()->trigger();
  ASSERT_EQ(w->pcWizard()->ActivePage(), w->tsFinish());
  Run(w);
  EXPECT_EQ(S(w->ProgressFrame()->Progress().StateString()), "Import finished successfully!");
  EXPECT_EQ(Rows(QStringLiteral("SELECT id, HEX(name), amount, d FROM t ORDER BY id")),
            QStringList({"1\t" + QString::fromLatin1(QByteArray("Ωμέγα 漢字").toHex().toUpper()) +
                             "\t1.50\t2024-01-02",
                         "2\t" +
                             QString::fromLatin1(
                                 QByteArray("'); DROP TABLE t; --").toHex().toUpper()) +
                             "\t2.25\t2024-02-03",
                         "3\t" + QString::fromLatin1(QByteArray("plain").toHex().toUpper()) +
                             "\t3.00\t2024-03-04"}));
}
