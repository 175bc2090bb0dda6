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
#include "platform/office/Zip.h"
#include "platform/rtl/Streams.h"
#include "platform/ui/ActionButton.h"
#include "platform/ui/PageControl.h"
#include "platform/ui/TreeList.h"
#include "shell/AppHelp.h"
#include "shell/AppShellSettings.h"
#include "shell/ShellHooks.h"
#include "shell/WindowMessages.h"
#include "tests/support/AccessiblePress.h"
#include "tests/support/TabWalk.h"
#include "tests/dataview/DataViewTestSupport.h"
#include "tests/support/SettingsTestSupport.h"
#include "tests/support/TestServer.h"
#include "tests/support/WindowShots.h"
#include "wizards/export/DataExportFunx.h"
#include "wizards/export/ExportEngine.h"
#include "wizards/export/MyDataExportF.h"
#include "wizards/import/ImportEngine.h"
#include "wizards/import/ImportProgressFm.h"
#include "wizards/import/ImportWizardRules.h"
#include "wizards/import/MyImportEngine.h"
#include "wizards/import/ImportReplacementF.h"
#include "wizards/import/Infeed3LoadingF.h"
#include "wizards/import/ImportXLSMapPage.h"
#include "wizards/import/ImportXLSRangeEditF.h"
#include "wizards/import/TXTViewerControl.h"
#include "foundation/forms/krDialogs.h"
#include "platform/ui/SkinController.h"
#include "shell/TripleListFm.h"
#include "importlib/files/Infeed3DBF.h"
#include "importlib/office/Infeed3ODS.h"
#include "importlib/office/Infeed3ODT.h"
#include "importlib/office/Infeed3Xlsx.h"
#include "wizards/import/ImportSourcePreview.h"
#include "tests/exportlib/LibreOfficeReader.h"
#include "tests/exportlib/PackageParts.h"
#include "tests/importlib/files/JetFixture.h"
#include "tests/support/FileSizeLimit.h"
#include "tests/support/WaitUntil.h"

#include <QAbstractButton>
#include <QApplication>
#include <QButtonGroup>
#include <QComboBox>
#include <QCheckBox>
#include <QElapsedTimer>
#include <QFile>
#include <QStringEncoder>
#include <QFileDialog>
#include <QDir>
#include <QFileInfo>
#include <QGroupBox>
#include <QHeaderView>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QProcess>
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
#include <QToolButton>
#include <QTreeView>
#include <QScopeGuard>

#include <algorithm>
#include <atomic>
#include <tuple>
#include <vector>

#include <gtest/gtest.h>

namespace {

std::string S(const QString &s) {
  return s.toStdString();
}

using tessaly::test::WaitUntil;

void WriteFile(const QString &name, const QByteArray &bytes) {
  QFile f(name);
  ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
  f.write(bytes);
}

// The messages shown while it lives, each closed with OK.
struct TMessagesShown {
  QStringList Messages;
  TMessagesShown() {
    SetDialogRunHook([this](QDialog *d) {
      if (auto *form = qobject_cast<TMessageForm *>(d))
        Messages << form->Model().Message;
      QMetaObject::invokeMethod(
          d, [d] { d->done(mrOk); }, Qt::QueuedConnection);
    });
  }
  ~TMessagesShown() { SetDialogRunHook(nullptr); }
};

// The text in UTF-16 without a byte-order mark.
QByteArray Utf16(const QString &text, bool bigEndian) {
  return QStringEncoder(bigEndian ? QStringEncoder::Utf16BE : QStringEncoder::Utf16LE).encode(text);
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
  // The spreadsheet and text-document pages hold column letters only.
  for (const TImportType type : {itXlsx, itODS, itODT}) {
    EXPECT_EQ(ImportMapKind(type), mkLetters) << ImportTypeName(type);
    TImportColumnMap letters;
    letters.SetKind(ImportMapKind(type));
    letters.SetFields({"a", "b"});
    letters.SetSource(0, QStringLiteral("12"));
    letters.SetSource(1, QStringLiteral("ab"));
    EXPECT_EQ(letters.CollectMapLines(), QStringList({"b=AB"})) << ImportTypeName(type);
  }
  EXPECT_EQ(ImportMapKind(itXLS), mkRanges);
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
  p.Apply(2, 0, QStringLiteral("first line\r\nsecond line\r\n"));
  EXPECT_EQ(p.Position(), 25);
  EXPECT_EQ(p.InsertedValue(), 250);
  ASSERT_TRUE(p.Log().back().Error);
  EXPECT_EQ(S(p.Log().back().Text), "first line\nsecond line");
  p.Apply(4, 0);
  EXPECT_EQ(p.CommittedValue(), 250);
  TImportProgress q;
  q.Apply(1, itsStart);
  q.Apply(6, 3);
  q.Apply(8, 1);
  q.Apply(2, 0, QString());
  EXPECT_EQ(q.Position(), 33);
  // Without a row count the bar shows the part of the source read; a count
  // wins over it.
  TImportProgress f;
  f.Apply(1, itsStart);
  f.Apply(6, 0);
  EXPECT_EQ(f.Position(), -1);
  f.Apply(8, 10);
  f.Apply(10, 42);
  EXPECT_EQ(f.Position(), 42);
  f.Apply(6, 40);
  f.Apply(3, (qint64(1) << 32) | 1);
  EXPECT_EQ(f.Position(), 25);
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

// The office formats that the import reads from spreadsheets and text
// documents alike, as LibreOffice writes them.
struct TOfficeCase {
  TImportType Type;
  const char *Filter, *Ext;
};
const TOfficeCase kOfficeCases[] = {
    {itXlsx, "xlsx:Calc MS Excel 2007 XML", "xlsx"}, {itODS, "ods", "ods"}, {itODT, "odt", "odt"}};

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
  // The wizard's engine shown in its controls and Next pressed: the mapping
  // page of the type, or none when the wizard is not on it.
  TImportMapPage *ToMapPage(TfmMyDataImport *w, TImportType type) {
    w->EngineToControls();
    w->resize(1000, 640);
    w->aNext()->trigger();
    if (w->pcWizard()->ActivePage() != w->Page(ImportMappingPage(type))) {
      ADD_FAILURE() << "not on the mapping page of " << ImportTypeName(type);
      return nullptr;
    }
    return w->MapPage(type);
  }
  // One of the office formats a case imports: the flat spreadsheet or text
  // document of Dir (by the case's kind) converted by LibreOffice, written
  // to `base` with the format's extension in Dir; empty when it fails.
  QString Converted(const TOfficeCase &c, const QString &spreadsheet, const QString &document,
                    const QString &base) {
    QString error;
    const QByteArray bytes =
        ConvertWithLibreOffice(Dir.filePath(c.Type == itODT ? document : spreadsheet),
                               QLatin1String(c.Filter), QLatin1String(c.Ext), error);
    if (bytes.isNull()) {
      ADD_FAILURE() << S(error);
      return QString();
    }
    const QString file = Dir.filePath(base + QLatin1Char('.') + QLatin1String(c.Ext));
    WriteFile(file, bytes);
    return file;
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
  // The wizard over Table on a CSV file, committing when done, or nullptr.
  TfmMyDataImport *CsvWizard(const QString &Table, const QString &File) {
    auto *w = qobject_cast<TfmMyDataImport *>(ShowDataImportWizard(Db.get(), Table));
    if (!w)
      return nullptr;
    w->rgImportType()->button(itCSV)->setChecked(true);
    w->edSourceFileName()->setText(File);
    w->ImportEngine()->Options().CommitType = ctCommitWhenDone;
    return w;
  }
  // The file's columns mapped to the table's fields of their names.
  void MapByName(TfmMyDataImport *w) {
    TImportMapPage *page = ToMapPage(w, itCSV);
    ASSERT_TRUE(page);
    page->AutoFill();
  }
  // Next up to the advanced page and there the mode type of the button
  // captioned Button.
  void ChooseModeType(TfmMyDataImport *w, const char *Button) {
    while (w->pcWizard()->ActivePage() != w->Page(ipImportAdvanced) && w->aNext()->isEnabled())
      w->aNext()->trigger();
    QAbstractButton *mode = nullptr;
    for (QAbstractButton *b : w->rgImportModeType()->buttons())
      if (b->text().remove(QLatin1Char('&')) == QLatin1String(Button))
        mode = b;
    ASSERT_TRUE(mode);
    mode->click();
  }
  // Next up to the finish page, Run, and the run ends as a success (its
  // log shown when not).
  void RunToTheEndAndSucceed(TfmMyDataImport *w) {
    while (w->pcWizard()->ActivePage() != w->tsFinish() && w->aNext()->isEnabled())
      w->aNext()->trigger();
    ASSERT_EQ(w->pcWizard()->ActivePage(), w->tsFinish());
    ASSERT_NO_FATAL_FAILURE(Run(w));
    QString log;
    for (const auto &line : w->ProgressFrame()->Progress().Log())
      log += line.Text + QLatin1Char('\n');
    EXPECT_EQ(S(w->ProgressFrame()->Progress().StateString()), "Import finished successfully!")
        << S(log);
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

// On the finish page Tab goes down the page, the log and the boxes below
// it, and on along the buttons from left to right.
TEST_F(ImportWizardEnv, HelpShowsTheTopicOfEachStep) {
  TfmDataImport *w = ShowDataImportWizard(Db.get(), QStringLiteral("t"));
  ASSERT_NE(w, nullptr);
  QList<int> shown;
  const auto previous = ShellHooks().ShowHelp;
  ShellHooks().ShowHelp = [&shown](int topic) { shown << topic; };
  const int topics[ImportPageCount] = {8210, 8220, 8231, 8232, 8233, 8234, 8235, 8236, 8237, 8238,
                                       8239, 8239, 8239, 8239, 8240, 8250, 8260, 8280, 8290};
  for (int p = 0; p < ImportPageCount; ++p) {
    TTabSheet *page = w->Page(TImportPage(p));
    w->pcWizard()->SetActivePage(page);
    shown.clear();
    w->buHelp()->click();
    ASSERT_EQ(shown.size(), 1) << page->objectName().toStdString();
    EXPECT_EQ(shown[0], topics[p]) << page->objectName().toStdString();
    EXPECT_TRUE(HelpTopicAddress(shown[0]).isValid()) << "no help page for " << shown[0];
  }
  ShellHooks().ShowHelp = previous;
}

// Cancel pressed through the accessibility interface while the wizard's own
// Open dialog of Load Template runs is refused, as a click would be: the
// dialog and the wizard stay, and once the dialog is closed Cancel closes the
// wizard. The wizard freed itself under the running dialog and the program
// crashed.
TEST_F(ImportWizardEnv, CancelPressedThroughAccessibilityWaitsForTheTemplateDialog) {
  QPointer<TfmDataImport> w = ShowDataImportWizard(Db.get(), QStringLiteral("t"));
  ASSERT_TRUE(w);
  w->show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(w));
  bool pressed = false, dialogStayed = false, wizardStayed = false;
  QString dialogClass;
  SetDialogRunHook([&](QDialog *d) {
    dialogClass = QString::fromLatin1(d->metaObject()->className());
    QPointer<QDialog> open(d);
    QMetaObject::invokeMethod(
        d,
        [&, open] {
          // The press clicks the button a moment later, as a shown click.
          bool clicked = false;
          QObject::connect(w->buCancel(), &QPushButton::clicked, [&clicked] { clicked = true; });
          pressed = tessaly::test::AccessiblePress(w->buCancel());
          WaitUntil([&] {
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
            return clicked || !w;
          });
          QApplication::processEvents();
          dialogStayed = open && open->isVisible();
          wizardStayed = w && w->isVisible();
          if (open)
            open->reject();
        },
        Qt::QueuedConnection);
  });
  const auto resetHook = qScopeGuard([] { SetDialogRunHook(nullptr); });
  ASSERT_TRUE(w->aLoadTemplate()->isEnabled());
  w->aLoadTemplate()->trigger();
  EXPECT_EQ(dialogClass.toStdString(), "QFileDialog");
  EXPECT_TRUE(pressed);
  EXPECT_TRUE(dialogStayed);
  EXPECT_TRUE(wizardStayed);
  ASSERT_FALSE(w.isNull());
  EXPECT_TRUE(tessaly::test::AccessiblePress(w->buCancel()));
  EXPECT_TRUE(WaitUntil([&] {
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    return w.isNull();
  }));
}

TEST_F(ImportWizardEnv, TabGoesDownTheFinishPage) {
  TfmDataImport *w = ShowDataImportWizard(Db.get(), QStringLiteral("t"));
  ASSERT_TRUE(w);
  w->show();
  w->activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(w));
  w->pcWizard()->SetActivePage(w->tsFinish());
  QCoreApplication::processEvents();
  QWidget *buttons = w->findChild<QWidget *>(QStringLiteral("paButtons"));
  QWidget *start = tessaly::test::LeftmostTabStop(buttons);
  ASSERT_TRUE(start);
  const QList<QWidget *> walk = tessaly::test::TabChain(start);
  const std::string names = tessaly::test::TabNames(walk).join(' ').toStdString();
  EXPECT_EQ(tessaly::test::TabFaults(w->tsFinish(), start).join(", ").toStdString(), "") << names;
  // the buttons from left to right, then the page
  EXPECT_TRUE(tessaly::test::TabTakesRowFirst(buttons, walk)) << names;
  EXPECT_EQ(tessaly::test::TabStepsBack(buttons, walk).join(", ").toStdString(), "") << names;
}

// The "..." of the source file opens where the database's last import
// was made, else in the database's import folder, else in the program's
// import folder, else in its export folder; a file already named gives its
// own folder. A run makes its file's folder the database's last one and,
// as it lies away from the database's own folder, the program's. The
// dialog opened wherever the last import of this session was, and in the
// current folder before it, whatever folders were set.
TEST_F(ImportWizardEnv, TheSourceFileDialogOpensInTheImportFolders) {
  const QString last = Dir.filePath(QStringLiteral("last")),
                own = Dir.filePath(QStringLiteral("own")),
                program = Dir.filePath(QStringLiteral("program")),
                exports = Dir.filePath(QStringLiteral("exports"));
  for (const QString &d : {last, own, program, exports})
    ASSERT_TRUE(QDir().mkpath(d));
  const struct {
    const char *Last, *Own, *Program, *Export, *Named, *Expected;
  } cases[] = {
      {"last", "own", "program", "exports", "", "last"},
      {"", "own", "program", "exports", "", "own"},
      {"", "", "program", "exports", "", "program"},
      {"", "", "", "exports", "", "exports"},
      {"last", "own", "program", "exports", "own/data.csv", "own"},
  };
  auto folder = [&](const char *name) {
    return *name ? Dir.filePath(QLatin1String(name)) : QString();
  };
  QString shown;
  SetDialogRunHook([&](QDialog *d) {
    if (auto *files = qobject_cast<QFileDialog *>(d))
      shown = files->directory().absolutePath();
    QTimer::singleShot(0, d, [d] { d->reject(); });
  });
  const auto resetHook = qScopeGuard([] { SetDialogRunHook(nullptr); });
  for (const auto &c : cases) {
    SCOPED_TRACE(c.Expected);
    Db->setProperty("ImportLastDir", folder(c.Last));
    Db->setProperty("ImportDir", folder(c.Own));
    Settings->SetImportDir(folder(c.Program));
    Settings->SetExportDir(folder(c.Export));
    auto *w = qobject_cast<TfmMyDataImport *>(ShowDataImportWizard(Db.get(), QStringLiteral("t")));
    ASSERT_TRUE(w);
    w->edSourceFileName()->setText(folder(c.Named));
    shown.clear();
    QTest::mouseClick(w->findChild<QToolButton *>(QStringLiteral("buBrowse")), Qt::LeftButton);
    EXPECT_EQ(S(shown), S(folder(c.Expected)));
    delete w;
  }

  const QString file = Dir.filePath(QStringLiteral("last/run.csv"));
  WriteFile(file, "1;one\n");
  Db->setProperty("ImportDir", own);
  TfmMyDataImport *w = CsvWizard(QStringLiteral("t"), file);
  ASSERT_TRUE(w);
  ASSERT_NO_FATAL_FAILURE(MapByName(w));
  ASSERT_NO_FATAL_FAILURE(RunToTheEndAndSucceed(w));
  EXPECT_EQ(S(Db->property("ImportLastDir").toString()), S(last + QLatin1Char('/')));
  EXPECT_EQ(S(Settings->ImportDir()), S(last + QLatin1Char('/')));
  w->WaitThread();
  delete w;
}

// A column number typed into an emptied Col editor is that column: the
// editor shows "0" once it is emptied, so the number typed then came
// after the zero, and the field, its map line and a template held "04".
TEST_F(ImportWizardEnv, AColumnNumberTypedIntoTheEmptiedColEditorIsThatColumn) {
  const QString file = Dir.filePath(QStringLiteral("cols.csv"));
  WriteFile(file, "1;a;2;x\n");
  TfmMyDataImport *w = CsvWizard(QStringLiteral("t"), file);
  ASSERT_TRUE(w);
  TImportMapPage *page = ToMapPage(w, itCSV);
  ASSERT_TRUE(page);
  page->FocusField(0);
  QLineEdit *col = page->edCol();
  col->setFocus();
  col->selectAll();
  QTest::keyClick(col, Qt::Key_Backspace);
  EXPECT_EQ(S(col->text()), "0");
  QTest::keyClicks(col, QStringLiteral("4"));
  EXPECT_EQ(S(col->text()), "4");
  EXPECT_EQ(page->Map().CollectMapLines(), QStringList{"id=4"});
  delete w;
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
  // Every type is mapped; XLS shows its page.
  for (int t = 0; t < ImportTypeCount; ++t)
    EXPECT_TRUE(w->rgImportType()->button(t)->isEnabled()) << t;
  w->rgImportType()->button(itXLS)->setChecked(true);
  EXPECT_EQ(S(e->FileName()), "/tmp/data.xls");
  EXPECT_TRUE(w->Page(ipXLSOptions)->TabVisible());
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

// A decimal separator typed on the formats page that is also the thousand
// separator is refused there: every number lost it as a grouping, so that
// 1,5 arrived as 15 and 1.234,5 as 1.23, and the run said it finished
// successfully. A run never starts with such separators.
TEST_F(ImportWizardEnv, ADecimalSeparatorThatIsAlsoTheThousandOneIsRefused) {
  const QString file = Dir.filePath(QStringLiteral("comma.csv"));
  WriteFile(file, "1;a;1,5;2024-01-02\n2;b;1.234,5;2024-01-03\n");
  TfmMyDataImport *w = CsvWizard(QStringLiteral("t"), file);
  ASSERT_TRUE(w);
  TImportEngine *e = w->ImportEngine();
  e->Formats().Settings.ShortDateFormat = QStringLiteral("yyyy-mm-dd");
  e->Formats().Settings.DateSeparator = u'-';
  e->Formats().Settings.DecimalSeparator = u'.';
  e->Formats().Settings.ThousandSeparator = u',';
  ASSERT_NO_FATAL_FAILURE(MapByName(w));
  w->aNext()->trigger();
  ASSERT_EQ(w->pcWizard()->ActivePage(), w->Page(ipFormats));
  QStringList warnings;
  w->OnWarning = [&](const QString &t) { warnings << t; };
  auto type = [&](const char *edit, const char *text) {
    auto *box = w->findChild<QLineEdit *>(QLatin1String(edit));
    ASSERT_TRUE(box);
    box->selectAll();
    QTest::keyClicks(box, QLatin1String(text));
    QTest::keyClick(box, Qt::Key_Return);
  };
  type("edDecimalSeparator", ",");
  ASSERT_EQ(e->Formats().Settings.DecimalSeparator, u',');
  w->aNext()->trigger();
  EXPECT_EQ(warnings, QStringList{"The decimal separator and the thousand separator must differ."});
  EXPECT_EQ(w->pcWizard()->ActivePage(), w->Page(ipFormats));
  type("edThousandSeparator", ".");
  w->aNext()->trigger();
  EXPECT_EQ(warnings.size(), 1);
  EXPECT_EQ(w->pcWizard()->ActivePage(), w->Page(ipDataFormats));
  ASSERT_NO_FATAL_FAILURE(RunToTheEndAndSucceed(w));
  EXPECT_EQ(Rows(QStringLiteral("SELECT id, amount FROM t ORDER BY id")),
            QStringList({"1\t1.50", "2\t1234.50"}));

  // Separators made equal behind the page's back fail the run unwritten.
  ASSERT_EQ(Scratch->Exec(QStringLiteral("DELETE FROM t")), QString());
  e->Formats().Settings.ThousandSeparator = u',';
  SetDialogRunHook([](QDialog *d) { QTimer::singleShot(0, d, [d] { d->done(mrYes); }); });
  const auto resetHook = qScopeGuard([] { SetDialogRunHook(nullptr); });
  ASSERT_NO_FATAL_FAILURE(Run(w)); // again, as asked
  QStringList errors;
  for (const auto &line : w->ProgressFrame()->Progress().Log())
    if (line.Error)
      errors << line.Text;
  EXPECT_EQ(errors,
            QStringList{"Failed: The decimal separator and the thousand separator must differ."});
  EXPECT_EQ(Rows(QStringLiteral("SELECT COUNT(*) FROM t")), QStringList{"0"});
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

// The counters after a run say what the server holds, whichever way the
// rows were written: a row the server refused is an error, never an
// inserted or committed row.
TEST_F(ImportWizardEnv, ARefusedRowIsCountedAsAnErrorAndNeverAsInsertedInEveryModeType) {
  const struct {
    const char *Button; // on the advanced page
    TCommitType Commit;
  } cases[] = {{"Single commands", ctCommitEachBlock},
               {"Universal mode", ctCommitEachBlock},
               {"Universal mode", ctCommitWhenDone},
               {"Batch insert", ctCommitEachBlock},
               {"Batch insert", ctCommitWhenDone}};
  const QString csv = Csv(250, 77);
  for (const auto &c : cases) {
    SCOPED_TRACE(std::string(c.Button) + (c.Commit == ctCommitWhenDone ? ", when done" : ""));
    ASSERT_EQ(Scratch->Exec(QStringLiteral("DELETE FROM t")), QString());
    TfmMyDataImport *w = Wizard(csv, imtSingleCommands, c.Commit);
    QAbstractButton *mode = nullptr;
    for (QAbstractButton *b : w->rgImportModeType()->buttons())
      if (b->text().remove(QLatin1Char('&')) == QLatin1String(c.Button))
        mode = b;
    ASSERT_TRUE(mode);
    mode->click();
    Run(w);
    const TImportProgress &p = w->ProgressFrame()->Progress();
    const QString held = Rows(QStringLiteral("SELECT COUNT(*) FROM t")).value(0);
    EXPECT_EQ(held, QStringLiteral("249"));
    EXPECT_EQ(QString::number(p.InsertedValue()), held);
    EXPECT_EQ(QString::number(p.CommittedValue()), held);
    EXPECT_EQ(p.ErrorsValue(), 1);
    EXPECT_EQ(w->ProgressFrame()->laInsertedValue()->text(), held);
    EXPECT_EQ(w->ProgressFrame()->laCommitedValue()->text(), held);
    EXPECT_EQ(S(p.StateString()), "Import finished with errors");
    w->WaitThread();
    delete w;
  }
}

// A server error of several lines reaches the log whole, on its lines.
TEST_F(ImportWizardEnv, AnErrorOfSeveralLinesIsLoggedWhole) {
  ASSERT_EQ(Scratch->Exec(QStringLiteral(
                "CREATE TRIGGER t_refuse BEFORE INSERT ON t FOR EACH ROW IF NEW.name = 'refused' "
                "THEN SIGNAL SQLSTATE '45000' SET MESSAGE_TEXT = 'The name is reserved:\nchoose "
                "another one'; END IF")),
            QString());
  TfmMyDataImport *w = Wizard(Csv(5, 3), imtSingleCommands, ctCommitEachBlock);
  Run(w);
  const TImportProgress &p = w->ProgressFrame()->Progress();
  EXPECT_EQ(p.ErrorsValue(), 1);
  QStringList errors;
  for (const auto &line : p.Log())
    if (line.Error)
      errors << line.Text;
  ASSERT_EQ(errors.size(), 1);
  EXPECT_TRUE(errors[0].contains(QLatin1String("Line 3:")));
  EXPECT_TRUE(errors[0].endsWith(QLatin1String("The name is reserved:\nchoose another one")))
      << S(errors[0]);
  EXPECT_TRUE(w->ProgressFrame()->mmLog()->toPlainText().contains(
      QLatin1String("The name is reserved:\nchoose another one")))
      << S(w->ProgressFrame()->mmLog()->toPlainText());
}

TEST_F(ImportWizardEnv, CommitSchemes) {
  // Commit when done: one commit, all rows.
  TfmMyDataImport *w = Wizard(Csv(120), imtBatchInsert, ctCommitWhenDone);
  Run(w);
  EXPECT_EQ(w->ProgressFrame()->Progress().CommittedValue(), 120);
  EXPECT_EQ(Rows(QStringLiteral("SELECT COUNT(*) FROM t")), QStringList{"120"});
  w->Free();
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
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
    // The log ends saying what the stop left on the server.
    ASSERT_FALSE(p.Log().empty());
    EXPECT_TRUE(p.Log().back().Error);
    EXPECT_EQ(S(p.Log().back().Text),
              S(QStringLiteral("Import stopped after %1 processed records: %2 committed, the "
                               "changes not committed rolled back, the rest not imported.")
                    .arg(p.ProcessedRows())
                    .arg(c.Committed)));
    EXPECT_EQ(Rows(QStringLiteral("SELECT COUNT(*), COALESCE(MAX(id), 0) FROM t")),
              QStringList{QStringLiteral("%1\t%1").arg(c.Committed)});
    w->Free();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  }
}

namespace {

// An engine whose session is killed just before its n-th row is written,
// as a server restart or a dropped network would end it mid-run.
class TKillAtRowEngine : public TMyImportEngine {
public:
  int KillAtRow = 0;

protected:
  void DoImportRowComplete(TInfeed3 *Sender, TInfeedRow *Row) override {
    if (++FRows == KillAtRow) {
      try {
        Transaction()->ExecSql(QStringLiteral("KILL CONNECTION_ID()"));
      } catch (...) {
      }
    }
    TMyImportEngine::DoImportRowComplete(Sender, Row);
  }

private:
  int FRows = 0;
};

class TKillAtRowImport : public TfmMyDataImport {
public:
  using TfmMyDataImport::TfmMyDataImport;
  static inline int KillAtRow = 0;
  std::unique_ptr<TImportEngine> CreateImportEngine() const override {
    auto e = std::make_unique<TKillAtRowEngine>();
    e->KillAtRow = KillAtRow;
    return e;
  }
};

} // namespace

// A run whose session is lost ends there with one line that says so: the
// rows left are not each reported as failed, and the counters say what
// the table holds, the committed blocks.
TEST_F(ImportWizardEnv, ARunWhoseSessionIsLostEndsThereWithTheCommittedBlocks) {
  MyClassFactory()->DataImportWizard.Register<TKillAtRowImport>();
  TKillAtRowImport::KillAtRow = 150;
  // Single commands wrote rows after the last commit, which the session
  // took with it, and so did the universal mode, whose block was counted
  // when its rows were posted; a batch had not written its block yet.
  const struct {
    TImportModeType Type;
    const char *Name;
    const char *RolledBack;
  } cases[] = {
      {imtSingleCommands, "single commands",
       "The changes were not committed: 49 records rolled back."},
      {imtBatchInsert, "batch insert", nullptr},
      {imtUniversal, "universal mode", "The changes were not committed: 100 records rolled back."},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.Name);
    ASSERT_EQ(Scratch->Exec(QStringLiteral("DELETE FROM t")), QString());
    TfmMyDataImport *w = Wizard(Csv(300), c.Type, ctCommitEachBlock);
    ASSERT_TRUE(dynamic_cast<TKillAtRowImport *>(w));
    Run(w);
    const TImportProgress &p = w->ProgressFrame()->Progress();
    QStringList errors;
    for (const auto &line : p.Log())
      if (line.Error)
        errors << line.Text;
    ASSERT_EQ(errors.size(), c.RolledBack ? 2 : 1) << S(errors.join(QLatin1Char(10)));
    EXPECT_TRUE(errors[0].startsWith(QLatin1String("Failed: "))) << S(errors[0]);
    if (c.RolledBack) {
      EXPECT_EQ(S(errors[1]), c.RolledBack);
    }
    EXPECT_EQ(p.ErrorsValue(), 1);
    EXPECT_EQ(S(p.StateString()), "Import finished with errors");
    EXPECT_TRUE(w->FinishedWithErrors());
    EXPECT_EQ(Rows(QStringLiteral("SELECT COUNT(*), MAX(id) FROM t")), QStringList{"100\t100"});
    EXPECT_EQ(p.CommittedValue(), 100);
    EXPECT_EQ(p.InsertedValue(), 100);
    EXPECT_LT(p.ProcessedRows(), 300);
    w->WaitThread();
    delete w;
  }
}

// A row the server refuses is reported with the same text in every mode
// type: a keyed batch writes its block into a temporary copy first, and
// the server's message, which names the table of a failed check, names
// the user's table, not the copy.
TEST_F(ImportWizardEnv, ARefusedRowOfAKeyedBatchNamesTheUsersTable) {
  const QString csv = Csv(5, 3);
  const QString table = QStringLiteral("`%1`.`t`").arg(Scratch->Name());
  for (const char *button : {"Single commands", "Batch insert"})
    for (const TInfeedMode mode :
         {TInfeedMode::InsertNew, TInfeedMode::UpdateOrInsert, TInfeedMode::DeleteOrInsert}) {
      SCOPED_TRACE(std::string(button) + ", mode " + std::to_string(int(mode)));
      ASSERT_EQ(Scratch->Exec(QStringLiteral("DELETE FROM t")), QString());
      TfmMyDataImport *w = CsvWizard(QStringLiteral("t"), csv);
      ASSERT_TRUE(w);
      TImportEngine *e = w->ImportEngine();
      e->Formats().Settings.ShortDateFormat = QStringLiteral("yyyy-mm-dd");
      e->Formats().Settings.DateSeparator = u'-';
      e->Formats().Settings.DecimalSeparator = u'.';
      e->Options().ImportMode = mode;
      e->Options().SetKeyColumns(QStringList{QStringLiteral("id")});
      ASSERT_NO_FATAL_FAILURE(MapByName(w));
      ASSERT_NO_FATAL_FAILURE(ChooseModeType(w, button));
      while (w->pcWizard()->ActivePage() != w->tsFinish() && w->aNext()->isEnabled())
        w->aNext()->trigger();
      ASSERT_NO_FATAL_FAILURE(Run(w));
      const TImportProgress &p = w->ProgressFrame()->Progress();
      QStringList errors;
      for (const auto &line : p.Log())
        if (line.Error)
          errors << line.Text;
      ASSERT_EQ(errors.size(), 1) << S(errors.join(QLatin1Char(10)));
      EXPECT_TRUE(errors[0].contains(QLatin1String("Line 3: ")) &&
                  errors[0].endsWith(QLatin1String(" failed for ") + table))
          << S(errors[0]);
      EXPECT_EQ(Rows(QStringLiteral("SELECT COUNT(*) FROM t")), QStringList{"4"});
      w->WaitThread();
      delete w;
    }
}

// A CSV file the parser cannot read is refused on the first page with the
// parser's lines apart, where the box ran them together on one line cut
// at its edge.
TEST_F(ImportWizardEnv, ACsvFileThatCannotBeParsedIsToldOnItsLines) {
  const QString file = Dir.filePath(QStringLiteral("open-quote.csv"));
  WriteFile(file, "1;a;1.5;2024-01-01\n2;\"b;2.5;2024-01-02\n");
  TfmMyDataImport *w = CsvWizard(QStringLiteral("t"), file);
  ASSERT_TRUE(w);
  w->EngineToControls();
  QStringList shown, clipped;
  SetDialogRunHook([&](QDialog *d) {
    if (auto *form = qobject_cast<TMessageForm *>(d))
      shown << form->Model().Message;
    d->show();
    QCoreApplication::processEvents();
    clipped << ClippedTexts(d);
    Shoot(d, QStringLiteral("import-wizard-csv-parse-error"));
    QMetaObject::invokeMethod(
        d, [d] { d->done(mrOk); }, Qt::QueuedConnection);
  });
  const auto resetHook = qScopeGuard([] { SetDialogRunHook(nullptr); });
  w->aNext()->trigger();
  EXPECT_EQ(shown,
            QStringList{"CSV parse error:\nWrong format of column value\nLine: 2, Column: 2"});
  EXPECT_EQ(clipped, QStringList());
  EXPECT_EQ(w->pcWizard()->ActivePage(), w->tsBegin());
}

// A file in which the chosen type finds no sheet or table (an empty file, a
// package of another kind, a file that is no page) is refused at the first
// page's Next with the type's message, and the wizard stays there, where it
// went on to an empty mapping page with nothing said.
TEST_F(ImportWizardEnv, AFileWithNothingToMapIsRefusedOnTheFirstPage) {
  const QString empty = Dir.filePath(QStringLiteral("empty.xls"));
  WriteFile(empty, QByteArray());
  // A package with a document part and a table, but no workbook or content.
  const QString docx = Dir.filePath(QStringLiteral("letter.docx"));
  {
    TFileStream out(docx, fmCreate);
    TZipWriter zip(&out);
    zip.AddBytes(QStringLiteral("word/document.xml"),
                 "<?xml version=\"1.0\" encoding=\"UTF-8\"?><w:document xmlns:w=\"http://"
                 "schemas.openxmlformats.org/wordprocessingml/2006/main\"><w:body><w:tbl><w:tr>"
                 "<w:tc><w:p><w:r><w:t>a</w:t></w:r></w:p></w:tc></w:tr></w:tbl></w:body>"
                 "</w:document>");
    zip.Finish();
  }
  const QString zip = Dir.filePath(QStringLiteral("other.zip"));
  {
    TFileStream out(zip, fmCreate);
    TZipWriter writer(&out);
    writer.AddBytes(QStringLiteral("readme.txt"), "no office document\n");
    writer.Finish();
  }
  const QString text = Dir.filePath(QStringLiteral("notes.txt"));
  WriteFile(text, "1;alpha\n2;beta\n");
  // A package that holds nothing: its end record only.
  const QString hollow = Dir.filePath(QStringLiteral("hollow.zip"));
  WriteFile(hollow, QByteArray("PK\x05\x06", 4) + QByteArray(18, '\0'));
  const struct {
    TImportType Type;
    QString File;
    const char *Message;
  } cases[] = {
      {itXLS, empty, "No spreadsheets were found"},   {itXlsx, docx, "No spreadsheets were found"},
      {itXlsx, zip, "No spreadsheets were found"},    {itDocx, zip, "No tables were found"},
      {itHTML, text, "No tables were found"},         {itHTML, docx, "No tables were found"},
      {itODS, zip, "No spreadsheets were found"},     {itODT, docx, "No tables were found"},
      {itODS, hollow, "No spreadsheets were found"},  {itODT, hollow, "No tables were found"},
      {itXlsx, hollow, "No spreadsheets were found"}, {itDocx, hollow, "No tables were found"},
  };
  QStringList shown, clipped;
  SetDialogRunHook([&](QDialog *d) {
    if (auto *form = qobject_cast<TMessageForm *>(d))
      shown << form->Model().Message;
    d->show();
    QCoreApplication::processEvents();
    clipped << ClippedTexts(d);
    Shoot(d, QStringLiteral("import-wizard-nothing-to-map"));
    QMetaObject::invokeMethod(
        d, [d] { d->done(mrOk); }, Qt::QueuedConnection);
  });
  const auto resetHook = qScopeGuard([] { SetDialogRunHook(nullptr); });
  for (const auto &c : cases) {
    SCOPED_TRACE(std::string(ImportTypeName(c.Type)) + " " + S(QFileInfo(c.File).fileName()));
    shown.clear();
    auto *w = qobject_cast<TfmMyDataImport *>(ShowDataImportWizard(Db.get(), QStringLiteral("t")));
    ASSERT_TRUE(w);
    w->rgImportType()->button(c.Type)->setChecked(true);
    w->edSourceFileName()->setText(c.File);
    w->EngineToControls();
    w->aNext()->trigger();
    EXPECT_EQ(shown, QStringList{QLatin1String(c.Message)});
    EXPECT_EQ(w->pcWizard()->ActivePage(), w->tsBegin());
    delete w;
  }
  EXPECT_EQ(clipped, QStringList());
}

// A file that cannot be read to its end fails the run there: what the run
// did not commit is rolled back, so a run that commits when done leaves the
// table as it was, and one that commits by blocks keeps its whole blocks.
TEST_F(ImportWizardEnv, AFileThatBreaksOffLeavesOnlyTheCommittedBlocks) {
  QFile in(Csv(300));
  ASSERT_TRUE(in.open(QIODevice::ReadOnly));
  QByteArray csv = in.readAll();
  // Row 250's name is no UTF-8 text.
  const qsizetype at = csv.indexOf("250;n250;");
  ASSERT_GT(at, 0);
  csv.replace(at + 4, 4, QByteArray("b\xff\xfe\xfd"));
  const QString file = Dir.filePath(QStringLiteral("broken.csv"));
  WriteFile(file, csv);
  const struct {
    const char *Name;
    TImportModeType Type;
    TCommitType Commit;
    int Held;
  } cases[] = {{"when done, single commands", imtSingleCommands, ctCommitWhenDone, 0},
               {"when done, universal", imtUniversal, ctCommitWhenDone, 0},
               {"when done, batch insert", imtBatchInsert, ctCommitWhenDone, 0},
               {"each block, single commands", imtSingleCommands, ctCommitEachBlock, 200}};
  for (const auto &c : cases) {
    SCOPED_TRACE(c.Name);
    ASSERT_EQ(Scratch->Exec(QStringLiteral("DELETE FROM t")), QString());
    TfmMyDataImport *w = Wizard(file, c.Type, c.Commit);
    Run(w);
    const TImportProgress &p = w->ProgressFrame()->Progress();
    QStringList errors;
    for (const auto &line : p.Log())
      if (line.Error)
        errors << line.Text;
    EXPECT_TRUE(errors.join('\n').contains(QLatin1String("not valid text")))
        << S(errors.join('\n'));
    EXPECT_TRUE(w->FinishedWithErrors());
    EXPECT_EQ(Rows(QStringLiteral("SELECT COUNT(*) FROM t")).value(0), QString::number(c.Held));
    w->WaitThread();
    delete w;
  }
}

// Commit manually answered No and a stop roll back what the last commit
// left: the counters then say what the table holds, and the log says
// what was rolled back (a stop in its own closing line).
TEST_F(ImportWizardEnv, ARolledBackRunCountsOnlyWhatTheTableHolds) {
  MyClassFactory()->DataImportWizard.Register<TStopAtRowImport>();
  const struct {
    const char *Name;
    TImportModeType Type;
    TCommitType Commit;
    int StopAt;       // 0: no stop
    int Held;         // rows on the server afterwards
    const char *Line; // the log line of the rollback, empty: none
  } cases[] = {
      {"No, universal", imtUniversal, ctCommitManually, 0, 0,
       "The changes were not committed: 300 records rolled back."},
      {"No, single commands", imtSingleCommands, ctCommitManually, 0, 0,
       "The changes were not committed: 300 records rolled back."},
      {"No, batch insert", imtBatchInsert, ctCommitManually, 0, 0,
       "The changes were not committed: 300 records rolled back."},
      {"stop, single commands", imtSingleCommands, ctCommitEachBlock, 250, 200, ""},
      {"stop, batch insert", imtBatchInsert, ctCommitEachBlock, 250, 200, ""},
  };
  const QString csv = Csv(300);
  for (const auto &c : cases) {
    SCOPED_TRACE(c.Name);
    ASSERT_EQ(Scratch->Exec(QStringLiteral("DELETE FROM t")), QString());
    TStopAtRowImport::StopAtRow = c.StopAt;
    TfmMyDataImport *w = Wizard(csv, c.Type, c.Commit);
    int asked = 0;
    w->OnAskCommit = [&] {
      ++asked;
      return false;
    };
    Run(w);
    EXPECT_EQ(asked, c.Commit == ctCommitManually ? 1 : 0);
    const TImportProgress &p = w->ProgressFrame()->Progress();
    const QString held = Rows(QStringLiteral("SELECT COUNT(*) FROM t")).value(0);
    EXPECT_EQ(held, QString::number(c.Held));
    EXPECT_EQ(QString::number(p.InsertedValue()), held);
    EXPECT_EQ(QString::number(p.CommittedValue()), held);
    EXPECT_EQ(w->ProgressFrame()->laInsertedValue()->text(), held);
    EXPECT_LE(p.InsertedValue(), p.ProcessedRows());
    QStringList rolledBack;
    for (const auto &line : p.Log())
      if (line.Error && line.Text.contains(QLatin1String("rolled back")))
        rolledBack << line.Text;
    if (c.StopAt)
      EXPECT_EQ(rolledBack.size(), 1) << S(rolledBack.join('\n')); // the stop's own line
    else
      EXPECT_EQ(S(rolledBack.join('\n')), c.Line);
    EXPECT_TRUE(w->ProgressFrame()->mmLog()->toPlainText().contains(
        QLatin1String(c.StopAt ? "rolled back, the rest not imported" : c.Line)));
    w->WaitThread();
    delete w;
  }
}

// A run is finished once its changes are committed: while "Commit
// transaction?" is up the run is still importing (its rows are done, its
// clock stands), and a run whose changes were rolled back, or that failed
// at its end, never reads as a success, neither on the status line nor in
// the log.
TEST_F(ImportWizardEnv, OnlyACommittedRunSaysItFinishedSuccessfully) {
  const struct {
    const char *Name;
    TImportModeType Type;
    TCommitType Commit;
    bool Answer;       // to "Commit transaction?"
    int Refused;       // the row the server refuses, -1: none
    const char *State; // the status line afterwards
    int Held;          // rows on the server afterwards
  } cases[] = {
      {"Yes", imtSingleCommands, ctCommitManually, true, -1, "Import finished successfully!", 120},
      {"No, single commands", imtSingleCommands, ctCommitManually, false, -1,
       "Interrupted by user!", 0},
      {"No, batch insert", imtBatchInsert, ctCommitManually, false, -1, "Interrupted by user!", 0},
      {"refused last row, batch insert", imtBatchInsert, ctCommitWhenDone, true, 120,
       "Import finished with errors", 119},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.Name);
    ASSERT_EQ(Scratch->Exec(QStringLiteral("DELETE FROM t")), QString());
    TfmMyDataImport *w = Wizard(Csv(120, c.Refused), c.Type, c.Commit);
    QStringList asked;
    auto *clock = w->ProgressFrame()->findChild<QTimer *>(QString(), Qt::FindDirectChildrenOnly);
    ASSERT_TRUE(clock);
    w->OnAskCommit = [&] {
      asked << w->ProgressFrame()->laInfo()->text();
      EXPECT_FALSE(clock->isActive());
      return c.Answer;
    };
    Run(w);
    EXPECT_EQ(asked,
              c.Commit == ctCommitManually ? QStringList{"Importing data..."} : QStringList());
    const TImportProgress &p = w->ProgressFrame()->Progress();
    EXPECT_EQ(S(w->ProgressFrame()->laInfo()->text()), c.State);
    EXPECT_EQ(Rows(QStringLiteral("SELECT COUNT(*) FROM t")), QStringList{QString::number(c.Held)});
    // The log's last state line is the status line, and it is the only
    // state line after "Importing data...".
    QStringList states;
    for (const auto &line : p.Log())
      if (!line.Error)
        states << line.Text.section(QStringLiteral(" - "), 1);
    EXPECT_EQ(S(states.join('|')),
              "Preparing to import...|Importing data...|" + std::string(c.State));
    w->WaitThread();
    delete w;
  }
}

// While "Do you really want to stop processing?" is open the run waits at
// its next row, and the counters say how far it got: Inserted is what the
// run's session has written (read uncommitted from another session; single
// commands write each row as it comes). No lets the run go on to its end.
TEST_F(ImportWizardEnv, WhileTheStopQuestionIsOpenTheRunWaitsAndItsCountersAreTrue) {
  TfmMyDataImport *w = Wizard(Csv(100000), imtSingleCommands, ctCommitWhenDone);
  w->aReady()->trigger();
  ASSERT_TRUE(WaitUntil([&] { return w->ProgressFrame()->Progress().ProcessedRows() > 0; }));
  QStringList asked;
  QString shown, written;
  SetDialogRunHook([&](QDialog *d) {
    if (auto *form = qobject_cast<TMessageForm *>(d))
      asked << form->Model().Message;
    if (WaitUntil([&] { return w->Thread()->WaitingAtPause(); })) {
      QCoreApplication::processEvents();
      shown = w->ProgressFrame()->laInsertedValue()->text();
      written = Rows(QStringLiteral("SET SESSION TRANSACTION ISOLATION LEVEL READ UNCOMMITTED; "
                                    "SELECT COUNT(*) FROM t"))
                    .value(0);
    }
    QMetaObject::invokeMethod(
        d, [d] { d->done(mrNo); }, Qt::QueuedConnection);
  });
  w->aStop()->trigger();
  SetDialogRunHook(nullptr);
  EXPECT_EQ(asked, QStringList{"Do you really want to stop processing?"});
  EXPECT_FALSE(written.isEmpty());
  EXPECT_EQ(shown, written);
  ASSERT_TRUE(WaitUntil([&] { return w->ThreadTerminatedFlag(); }));
  QCoreApplication::processEvents();
  EXPECT_EQ(w->ProgressFrame()->laInsertedValue()->text(), "100000");
  EXPECT_EQ(Rows(QStringLiteral("SELECT COUNT(*) FROM t")), QStringList{"100000"});
  w->WaitThread();
  delete w;
}

namespace {

// Keeps what the progress bar showed whenever a report of the run reached
// the frame, up to the report that the rows are done.
class TBarWatch : public QObject {
public:
  explicit TBarWatch(TImportProgressFrame *Frame) : FFrame(Frame) {
    Frame->installEventFilter(this);
  }
  std::vector<int> Seen; // the bar's value before each report
  bool Ended = false;

protected:
  bool eventFilter(QObject *, QEvent *e) override {
    if (!TWindowMessageEvent::Is(e, wmImportProgress) || Ended)
      return false;
    Seen.push_back(FFrame->prbImport()->value());
    Ended = static_cast<TWindowMessageEvent *>(e)->WParam() == 5;
    return false;
  }

private:
  TImportProgressFrame *FFrame;
};

} // namespace

// A CSV file has no row count before the run: the bar follows the part of
// the file read, while the rows go, and Stop halts the run mid-way with the
// blocks it committed.
TEST_F(ImportWizardEnv, TheBarOfACsvRunFollowsTheFileReadAndStopHaltsItMidWay) {
  TfmMyDataImport *w = Wizard(Csv(100000), imtSingleCommands, ctCommitEachBlock);
  QProgressBar *bar = w->ProgressFrame()->prbImport();
  TBarWatch watch(w->ProgressFrame());
  w->aReady()->trigger();
  ASSERT_TRUE(WaitUntil(
      [&] { return (bar->value() > 0 && bar->value() < 100) || w->ThreadTerminatedFlag(); }));
  ASSERT_FALSE(w->ThreadTerminatedFlag()) << "the bar stood still until the end";
  EXPECT_TRUE(bar->isEnabled());
  const int shown = bar->value();
  // While the run goes the window serves its user: the question is asked
  // and answered Yes.
  QStringList asked;
  SetDialogRunHook([&](QDialog *d) {
    if (auto *form = qobject_cast<TMessageForm *>(d))
      asked << form->Model().Message;
    QMetaObject::invokeMethod(
        d, [d] { d->done(mrYes); }, Qt::QueuedConnection);
  });
  w->aStop()->trigger();
  SetDialogRunHook(nullptr);
  EXPECT_EQ(asked, QStringList{"Do you really want to stop processing?"});
  ASSERT_TRUE(WaitUntil([&] { return w->ThreadTerminatedFlag(); }));
  QCoreApplication::processEvents();
  const TImportProgress &p = w->ProgressFrame()->Progress();
  EXPECT_EQ(p.State(), istCancel);
  EXPECT_GE(bar->value(), shown);
  EXPECT_LT(bar->value(), 100);
  EXPECT_LT(p.ProcessedRows(), 100000);
  EXPECT_EQ(Rows(QStringLiteral("SELECT COUNT(*) FROM t")),
            QStringList{QString::number(p.CommittedValue())});
  // The bar never went back, and it stood between its ends while rows went.
  EXPECT_TRUE(std::is_sorted(watch.Seen.begin(), watch.Seen.end()));
  EXPECT_TRUE(
      std::any_of(watch.Seen.begin(), watch.Seen.end(), [](int v) { return v > 0 && v < 100; }));
  w->WaitThread();
  delete w;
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

// The delimiter and quote boxes of the first page show every text they
// take whole: a character code such as #124 and the names of the choices.
TEST_F(ImportWizardEnv, TheCsvBoxesShowTheirTextsWhole) {
  TfmDataImport *w = ShowDataImportWizard(Db.get(), QStringLiteral("t"));
  ASSERT_TRUE(w);
  w->rgImportType()->button(itCSV)->setChecked(true);
  w->show();
  QCoreApplication::processEvents();
  const struct {
    QComboBox *Box;
    QStringList Texts;
  } cases[] = {{w->cbDelimiter(), {"#124", "SPACE", "TAB"}}, {w->cbQuote(), {"#124", "'"}}};
  for (const auto &c : cases) {
    QComboBox *box = c.Box;
    SCOPED_TRACE(box->objectName().toStdString());
    ASSERT_TRUE(box->isEnabled());
    for (const QString &text : c.Texts) {
      box->setCurrentText(text);
      QLineEdit *edit = box->lineEdit();
      // the edit keeps two pixels on each side of its text
      EXPECT_LE(edit->fontMetrics().horizontalAdvance(text) + 4, edit->width()) << S(text);
    }
  }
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

TEST_F(ImportWizardEnv, APositionAndSizeTypedForAFieldStandInTheViewerAsItsColumn) {
  const QString file = Dir.filePath(QStringLiteral("fixed.txt"));
  WriteFile(file, "1   alpha 10.50 2024-01-02\n22  beta  3.25  2024-02-03\n");
  auto *w = qobject_cast<TfmMyDataImport *>(ShowDataImportWizard(Db.get(), QStringLiteral("t")));
  ASSERT_TRUE(w);
  w->rgImportType()->button(itTXT)->setChecked(true);
  w->edSourceFileName()->setText(file);
  TImportMapPage *page = ToMapPage(w, itTXT);
  ASSERT_TRUE(page);
  TInfeed3TXTViewer &viewer = page->vwTXT()->Viewer();
  auto marks = [&] {
    std::vector<int> m;
    for (const auto &a : viewer.Arrows())
      m.push_back(a.Boundary);
    std::sort(m.begin(), m.end());
    return m;
  };
  const struct {
    int Field;
    const char *Typed;
    std::vector<int> Marks;
    int Left, Right;
  } cases[] = {// Typed key by key: only the finished value places markers.
               {3, "16;10", {16, 26}, 16, 26},
               {1, "4;5", {4, 9, 16, 26}, 4, 9},
               // No position and size, or no width: no marker.
               {2, "abc", {4, 9, 16, 26}, -1, -1},
               {2, "10;0", {4, 9, 16, 26}, -1, -1}};
  for (const auto &c : cases) {
    SCOPED_TRACE(c.Typed);
    page->FocusField(c.Field);
    page->edCol()->setFocus();
    page->edCol()->selectAll();
    QTest::keyClicks(page->edCol(), QLatin1String(c.Typed));
    QTest::keyClick(page->edCol(), Qt::Key_Return);
    EXPECT_EQ(S(page->Map().Source(c.Field)), c.Typed);
    EXPECT_EQ(marks(), c.Marks);
    EXPECT_EQ(viewer.SelectionExists() ? viewer.SelectionLeft() : -1, c.Left);
    EXPECT_EQ(viewer.SelectionExists() ? viewer.SelectionRight() : -1, c.Right);
  }
  // Focusing the field again shows its column.
  page->FocusField(0);
  page->FocusField(3);
  EXPECT_EQ(page->FocusedField(), 3);
  EXPECT_EQ(S(page->Map().Source(3)), "16;10");
  EXPECT_EQ(marks(), std::vector<int>({4, 9, 16, 26}));
  EXPECT_EQ(viewer.SelectionLeft(), 16);
  EXPECT_EQ(viewer.SelectionRight(), 26);
}

namespace {

// The template dialogs choose the file given; messages shown are kept.
struct TTemplateFiles {
  QString File;
  QStringList Messages;
  TTemplateFiles() {
    SetDialogRunHook([this](QDialog *d) {
      if (auto *files = qobject_cast<QFileDialog *>(d)) {
        files->selectFile(File);
        QTimer::singleShot(0, d, [d] { d->QDialog::accept(); });
        return;
      }
      if (auto *form = qobject_cast<TMessageForm *>(d))
        Messages << form->Model().Message;
      QTimer::singleShot(0, d, [d] { d->done(mrOk); });
    });
  }
  ~TTemplateFiles() { SetDialogRunHook(nullptr); }
};

} // namespace

TEST_F(ImportWizardEnv, AFixedWidthImportSavedAsATemplateComesBackInAFreshWizard) {
  const QString file = Dir.filePath(QStringLiteral("fixed.txt"));
  WriteFile(file, "NO  NAME  SUM   DATE\r\n"
                  "1   alpha 10.50 2024-01-02\n"
                  "22  beta  3.25  2024-02-03\r\n"
                  "333 gamma 7.00  2024-03-04");
  ASSERT_EQ(Scratch->Exec(QStringLiteral("INSERT INTO t VALUES (22, 'old', 0, NULL)")), QString());
  auto *w = qobject_cast<TfmMyDataImport *>(ShowDataImportWizard(Db.get(), QStringLiteral("t")));
  ASSERT_TRUE(w);
  w->rgImportType()->button(itTXT)->setChecked(true);
  w->edSourceFileName()->setText(file);
  TImportEngine *e = w->ImportEngine();
  e->Formats().Settings.ShortDateFormat = QStringLiteral("yyyy-mm-dd");
  e->Formats().Settings.DateSeparator = u'-';
  e->Formats().Settings.DecimalSeparator = u'.';
  TImportMapPage *page = ToMapPage(w, itTXT);
  ASSERT_TRUE(page);
  page->edSkip()->setValue(1);
  QTest::mouseClick(page->findChild<QPushButton *>(QStringLiteral("buTXTAutoFill")),
                    Qt::LeftButton);
  page->FocusField(3);
  page->SetFocusedSource(QStringLiteral("16;10"));
  const QStringList lines = {"id=0;3", "name=3;6", "amount=9;6", "d=16;10"};
  ASSERT_EQ(page->Map().CollectMapLines(), lines);
  for (int i = 0; i < 3; ++i) // the formats, the field formats
    w->aNext()->trigger();
  ASSERT_EQ(w->pcWizard()->ActivePage(), w->Page(ipImportAdvanced));
  w->rgImportMode()->button(int(TInfeedMode::UpdateOrInsert))->click();
  w->rgImportModeType()->button(1)->click();
  ASSERT_TRUE(w->dlKeyColumns()->MoveToRight(QStringLiteral("id")));
  w->aNext()->trigger();
  w->rbCommit(ctCommitEachBlock)->click();
  w->edCommitRecCount()->setValue(2);
  w->aNext()->trigger();
  ASSERT_EQ(w->pcWizard()->ActivePage(), w->tsFinish());
  const QString saved = Dir.filePath(QStringLiteral("fixed.imt"));
  {
    TTemplateFiles files;
    files.File = saved;
    w->UpdateActions(); // as the idle update does before the menu opens
    ASSERT_TRUE(w->aSaveTemplate()->isEnabled());
    w->aSaveTemplate()->trigger();
    EXPECT_EQ(files.Messages, QStringList());
  }
  ASSERT_TRUE(QFileInfo(saved).isFile());
  w->close();

  // A fresh wizard starts on another type; the template brings back the
  // type's pages with every choice on them.
  auto *v = qobject_cast<TfmMyDataImport *>(ShowDataImportWizard(Db.get(), QStringLiteral("t")));
  ASSERT_TRUE(v);
  ASSERT_NE(v->ImportEngine()->ImportType(), itTXT);
  v->resize(1000, 640);
  {
    TTemplateFiles files;
    files.File = saved;
    v->UpdateActions();
    ASSERT_TRUE(v->aLoadTemplate()->isEnabled());
    v->aLoadTemplate()->trigger();
    QCoreApplication::processEvents();
    EXPECT_EQ(files.Messages, QStringList());
  }
  EXPECT_TRUE(v->rgImportType()->button(itTXT)->isChecked());
  EXPECT_EQ(v->edSourceFileName()->text(), file);
  v->aNext()->trigger();
  ASSERT_EQ(v->pcWizard()->ActivePage(), v->Page(ipTXTOptions));
  TImportMapPage *back = v->MapPage(itTXT);
  EXPECT_EQ(back->Map().CollectMapLines(), lines);
  EXPECT_EQ(back->edSkip()->value(), 1);
  std::vector<int> marks;
  for (const auto &a : back->vwTXT()->Viewer().Arrows())
    marks.push_back(a.Boundary);
  std::sort(marks.begin(), marks.end());
  EXPECT_EQ(marks, std::vector<int>({0, 3, 9, 15, 16, 26}));
  back->FocusField(1);
  EXPECT_EQ(back->vwTXT()->Viewer().SelectionLeft(), 3);
  EXPECT_EQ(back->vwTXT()->Viewer().SelectionRight(), 9);
  for (int i = 0; i < 3; ++i)
    v->aNext()->trigger();
  ASSERT_EQ(v->pcWizard()->ActivePage(), v->Page(ipImportAdvanced));
  EXPECT_EQ(v->rgImportMode()->checkedId(), int(TInfeedMode::UpdateOrInsert));
  EXPECT_EQ(v->rgImportModeType()->checkedId(), 1);
  ASSERT_EQ(v->dlKeyColumns()->RightListView()->Count(), 1);
  EXPECT_EQ(S(v->dlKeyColumns()->RightListView()->Items(0)->Text()), "id");
  v->aNext()->trigger();
  EXPECT_TRUE(v->rbCommit(ctCommitEachBlock)->isChecked());
  EXPECT_EQ(v->edCommitRecCount()->value(), 2);
  EXPECT_TRUE(v->rbImportAll()->isChecked());
  v->aNext()->trigger();
  ASSERT_EQ(v->pcWizard()->ActivePage(), v->tsFinish());
  Run(v);
  EXPECT_EQ(S(v->ProgressFrame()->Progress().StateString()), "Import finished successfully!");
  EXPECT_EQ(Rows(QStringLiteral("SELECT id, TRIM(name), amount, d FROM t ORDER BY id")),
            QStringList({"1\talpha\t10.50\t2024-01-02", "22\tbeta\t3.25\t2024-02-03",
                         "333\tgamma\t7.00\t2024-03-04"}));
  v->close();

  // A template that is missing, is no import template or names a type the
  // wizard has not says so and leaves a fresh wizard as it was. (The last
  // opened on the wizard's own type with the template's file and map, and
  // Next failed on the file: "The archive is truncated or not a ZIP
  // archive.")
  const QString broken = Dir.filePath(QStringLiteral("broken.imt"));
  WriteFile(broken, "[Other]\nx=1\n");
  QFile good(saved);
  ASSERT_TRUE(good.open(QIODevice::ReadOnly));
  const QByteArray kept = good.readAll();
  ASSERT_TRUE(kept.contains("ImportType=itTXT"));
  const QString unknown = Dir.filePath(QStringLiteral("unknown-type.imt"));
  WriteFile(unknown, QByteArray(kept).replace("ImportType=itTXT", "ImportType=itPDF"));
  const struct {
    QString File;
    const char *Message;
  } bad[] = {{Dir.filePath(QStringLiteral("missing.imt")), "Can't read the template file"},
             {broken, "The file is no import template."},
             {unknown, "The template's import type itPDF is unknown."}};
  for (const auto &b : bad) {
    SCOPED_TRACE(S(b.File));
    auto *x = qobject_cast<TfmMyDataImport *>(ShowDataImportWizard(Db.get(), QStringLiteral("t")));
    ASSERT_TRUE(x);
    const TImportType before = x->ImportEngine()->ImportType();
    TTemplateFiles files;
    files.File = b.File;
    x->UpdateActions();
    ASSERT_TRUE(x->aLoadTemplate()->isEnabled());
    x->aLoadTemplate()->trigger();
    QCoreApplication::processEvents();
    ASSERT_EQ(files.Messages.size(), 1);
    EXPECT_TRUE(files.Messages[0].contains(QLatin1String(b.Message))) << S(files.Messages[0]);
    EXPECT_EQ(x->ImportEngine()->ImportType(), before);
    EXPECT_TRUE(x->rgImportType()->button(before)->isChecked());
    EXPECT_EQ(x->edSourceFileName()->text(), QString());
    EXPECT_EQ(x->pcWizard()->ActivePage(), x->tsBegin());
    x->close();
  }
}

// Run is offered on the finish page only, where the Next button becomes
// Run: a template loaded on the first page gets its map on the mapping
// page, and the run imports by that map (not "Map is empty").
TEST_F(ImportWizardEnv, RunIsOfferedOnTheFinishPageOnlyAndATemplatesMapImports) {
  const QString saved = Dir.filePath(QStringLiteral("csv.imt"));
  const QString csv = Csv(5);
  {
    TfmMyDataImport *w = Wizard(csv, imtUniversal, ctCommitWhenDone);
    TTemplateFiles files;
    files.File = saved;
    w->UpdateActions();
    ASSERT_TRUE(w->aSaveTemplate()->isEnabled());
    w->aSaveTemplate()->trigger();
    EXPECT_EQ(files.Messages, QStringList());
    w->close();
  }
  ASSERT_TRUE(QFileInfo(saved).isFile());
  auto *v = qobject_cast<TfmMyDataImport *>(ShowDataImportWizard(Db.get(), QStringLiteral("t")));
  ASSERT_TRUE(v);
  v->resize(1000, 640);
  {
    TTemplateFiles files;
    files.File = saved;
    v->UpdateActions();
    ASSERT_TRUE(v->aLoadTemplate()->isEnabled());
    v->aLoadTemplate()->trigger();
    QCoreApplication::processEvents();
    EXPECT_EQ(files.Messages, QStringList());
  }
  ASSERT_EQ(v->pcWizard()->ActivePage(), v->tsBegin());
  EXPECT_EQ(v->edSourceFileName()->text(), csv);
  QCoreApplication::processEvents();
  Shoot(v, QStringLiteral("import-template-first-page"));
  // No button of the first page runs the import.
  for (TActionButton *b : v->findChildren<TActionButton *>()) {
    if (b->isVisibleTo(v)) {
      EXPECT_NE(b->Action(), v->aReady()) << S(b->objectName());
    }
  }
  EXPECT_EQ(v->buNext()->Action(), v->aNext());
  // The user walks on with Next; on the finish page it reads Run.
  for (int i = 0; i < 20 && v->pcWizard()->ActivePage() != v->tsFinish(); ++i) {
    ASSERT_TRUE(v->buNext()->isEnabled());
    QTest::mouseClick(v->buNext(), Qt::LeftButton);
    QCoreApplication::processEvents();
  }
  ASSERT_EQ(v->pcWizard()->ActivePage(), v->tsFinish());
  EXPECT_EQ(v->buNext()->Action(), v->aReady());
  EXPECT_EQ(S(v->buNext()->text()), "&Run");
  Shoot(v, QStringLiteral("import-template-finish-page"));
  QTest::mouseClick(v->buNext(), Qt::LeftButton);
  ASSERT_TRUE(WaitUntil([&] { return v->ThreadTerminatedFlag(); }));
  QCoreApplication::processEvents();
  EXPECT_EQ(S(v->ProgressFrame()->Progress().StateString()), "Import finished successfully!");
  EXPECT_EQ(Rows(QStringLiteral("SELECT COUNT(*), SUM(id) FROM t")), QStringList({"5\t15"}));
  // Back from the finish page, Next is Next again.
  v->aBack()->trigger();
  QCoreApplication::processEvents();
  EXPECT_EQ(v->buNext()->Action(), v->aNext());
  v->close();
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

// The charset boxes of the text pages: the preview is read again in the
// chosen set, the map stays, and the run reads the file in it too.
TEST_F(ImportWizardEnv, TheCharsetBoxesReadTheTextInTheirCharacterSet) {
  const QByteArray privet("\xCF\xF0\xE8\xE2\xE5\xF2"); // "Привет" in windows-1251
  const QString word = QString::fromUtf8("\xD0\x9F\xD1\x80\xD0\xB8\xD0\xB2\xD0\xB5\xD1\x82");
  const QString csv = Dir.filePath(QStringLiteral("cp1251.csv"));
  WriteFile(csv, "1;" + privet + ";1.5;2024-01-02\n2;plain;2.5;2024-01-03\n");
  int cp1251 = -1;
  const std::vector<TImportCharsetItem> items = ImportCharsetItems();
  for (size_t i = 0; i < items.size(); ++i)
    if (items[i].Charset == TZfdCharsetType::ctCp1251)
      cp1251 = int(i);
  ASSERT_GT(cp1251, 0);
  EXPECT_EQ(S(items[0].Name), "Windows default");
  EXPECT_EQ(ImportCharsetItemIndex(TZfdCharsetType::ctCp1251), cp1251);

  auto *w = qobject_cast<TfmMyDataImport *>(ShowDataImportWizard(Db.get(), QStringLiteral("t")));
  ASSERT_TRUE(w);
  w->rgImportType()->button(itCSV)->setChecked(true);
  w->edSourceFileName()->setText(csv);
  TImportEngine *e = w->ImportEngine();
  e->Formats().Settings.ShortDateFormat = QStringLiteral("yyyy-mm-dd");
  e->Formats().Settings.DateSeparator = u'-';
  e->Formats().Settings.DecimalSeparator = u'.';
  e->Options().CommitType = ctCommitWhenDone;
  w->EngineToControls();
  w->aNext()->trigger();
  ASSERT_EQ(w->pcWizard()->ActivePage(), w->Page(ipCSVOptions));
  TImportMapPage *page = w->MapPage(itCSV);
  QComboBox *box = page->findChild<QComboBox *>(QStringLiteral("cbCsvCharset"));
  ASSERT_TRUE(box);
  EXPECT_EQ(box->currentIndex(), ImportCharsetItemIndex(TZfdCharsetType::ctUtf8));
  QAbstractItemModel *preview = page->grPreview()->model();
  EXPECT_NE(preview->index(0, 1).data().toString(), word) << "read as UTF-8";
  page->AutoFill();
  box->setCurrentIndex(cp1251);
  EXPECT_EQ(e->TextEncoding, TZfdCharsetType::ctCp1251);
  EXPECT_EQ(S(preview->index(0, 1).data().toString()), S(word));
  EXPECT_EQ(page->Map().CollectMapLines().size(), 4) << "the map stays";
  // The fixed-width page's box shows the same set.
  EXPECT_EQ(w->MapPage(itTXT)->cbCharset()->currentIndex(), cp1251);
  while (w->pcWizard()->ActivePage() != w->tsFinish() && w->aNext()->isEnabled())
    w->aNext()->trigger();
  ASSERT_EQ(w->pcWizard()->ActivePage(), w->tsFinish());
  Run(w);
  EXPECT_EQ(S(w->ProgressFrame()->Progress().StateString()), "Import finished successfully!");
  EXPECT_EQ(Rows(QStringLiteral("SELECT id, name FROM t ORDER BY id")),
            QStringList({QStringLiteral("1\t") + word, QStringLiteral("2\tplain")}));

  // The fixed-width viewer reads its lines again in the chosen set.
  const QString txt = Dir.filePath(QStringLiteral("cp1251.txt"));
  WriteFile(txt, "1 " + privet + "\n2 plain\n");
  auto *t = qobject_cast<TfmMyDataImport *>(ShowDataImportWizard(Db.get(), QStringLiteral("t")));
  ASSERT_TRUE(t);
  t->rgImportType()->button(itTXT)->setChecked(true);
  t->edSourceFileName()->setText(txt);
  t->aNext()->trigger();
  ASSERT_EQ(t->pcWizard()->ActivePage(), t->Page(ipTXTOptions));
  TImportMapPage *fixed = t->MapPage(itTXT);
  EXPECT_FALSE(fixed->vwTXT()->Viewer().Lines().value(0).contains(word));
  fixed->findChild<QComboBox *>(QStringLiteral("cbTxtCharset"))->setCurrentIndex(cp1251);
  EXPECT_EQ(S(fixed->vwTXT()->Viewer().Lines().value(0)), S(QStringLiteral("1 ") + word));
  t->resize(1000, 640);
  QCoreApplication::processEvents();
  ShootBothSkins(t, QStringLiteral("import-wizard-fixed-width-charset"));
  EXPECT_EQ(ClippedTexts(t), QStringList());
}

// A file in a Unicode form, with or without its byte-order mark, opens on
// the CSV page with the charset box showing that form, and its quoted
// values arrive as they were.
TEST_F(ImportWizardEnv, AUnicodeCsvOpensInItsFormAndItsBoxShowsIt) {
  const QString text = QString::fromUtf8("1;\"a;b\";1.5;2024-01-02\n"
                                         "2;\"Gr\xC3\xBC\xC3\x9F\x65 \xD0\x9F\";2.5;2024-01-03\n");
  const auto utf16 = [&](bool be) { return Utf16(text, be); };
  const QByteArray utf32 =
      QByteArray("\xFF\xFE\x00\x00", 4) + QStringEncoder(QStringEncoder::Utf32LE).encode(text);
  const struct {
    const char *Name;
    QByteArray Bytes;
    TZfdCharsetType Shown;
  } cases[] = {
      {"UTF-16LE", utf16(false), TZfdCharsetType::ctUtf16},
      {"UTF-16BE", utf16(true), TZfdCharsetType::ctUtf16},
      {"UTF-16LE with its mark", "\xFF\xFE" + utf16(false), TZfdCharsetType::ctUtf16},
      {"UTF-16BE with its mark", "\xFE\xFF" + utf16(true), TZfdCharsetType::ctUtf16},
      {"UTF-32LE with its mark", utf32, TZfdCharsetType::ctUtf32},
      {"UTF-8 with its mark", "\xEF\xBB\xBF" + text.toUtf8(), TZfdCharsetType::ctUtf8},
  };
  TMessagesShown said;
  QStringList &shown = said.Messages;
  for (const auto &c : cases) {
    SCOPED_TRACE(c.Name);
    shown.clear();
    ASSERT_EQ(Scratch->Exec(QStringLiteral("DELETE FROM t")), QString());
    const QString file = Dir.filePath(QString::fromLatin1(c.Name).replace(u' ', u'_') + ".csv");
    WriteFile(file, c.Bytes);
    TfmMyDataImport *w = CsvWizard(QStringLiteral("t"), file);
    ASSERT_TRUE(w);
    // The box stands on another set before the file is read.
    w->ImportEngine()->TextEncoding = TZfdCharsetType::ctCp1251;
    TImportEngine *e = w->ImportEngine();
    e->Formats().Settings.ShortDateFormat = QStringLiteral("yyyy-mm-dd");
    e->Formats().Settings.DateSeparator = u'-';
    e->Formats().Settings.DecimalSeparator = u'.';
    TImportMapPage *page = ToMapPage(w, itCSV);
    EXPECT_EQ(shown, QStringList());
    if (!page) {
      delete w;
      continue;
    }
    EXPECT_EQ(page->findChild<QComboBox *>(QStringLiteral("cbCsvCharset"))->currentIndex(),
              ImportCharsetItemIndex(c.Shown));
    EXPECT_EQ(w->MapPage(itTXT)->cbCharset()->currentIndex(), ImportCharsetItemIndex(c.Shown));
    EXPECT_EQ(S(page->grPreview()->model()->index(0, 1).data().toString()), "a;b");
    if (c.Shown == TZfdCharsetType::ctUtf16) {
      QCoreApplication::processEvents();
      Shoot(w, QStringLiteral("import-wizard-csv-utf16"));
      EXPECT_EQ(ClippedTexts(w), QStringList());
    }
    page->AutoFill();
    RunToTheEndAndSucceed(w);
    EXPECT_EQ(Rows(QStringLiteral("SELECT id, name, amount FROM t ORDER BY id")),
              QStringList({QStringLiteral("1\ta;b\t1.50"),
                           QString::fromUtf8("2\tGr\xC3\xBC\xC3\x9F\x65 \xD0\x9F\t2.50")}));
    w->WaitThread();
    delete w;
  }
}

// The XLS page's edits of a field's range list.
TEST(ImportWizardRules, XlsRangeListsFillPaintMoveAndDelete) {
  EXPECT_EQ(S(XlsWholeColumnText(QStringLiteral("Data"), 28)), "[Data]AB-COLFINISH;");
  EXPECT_EQ(S(XlsWholeRowText(QStringLiteral("Data"), 3)), "[Data]3-ROWFINISH;");
  EXPECT_EQ(XlsRangeTexts(QStringLiteral("[Data]A2-COLFINISH;B7;[:2]C1-C4")),
            QStringList({"[Data]A2-COLFINISH;", "B7;", "[:2]C1-C4;"}));
  EXPECT_THROW(XlsRangeTexts(QStringLiteral("A2-B5")), Exception) << "neither column nor row";

  // Three stored columns and five fields: the last two get nothing.
  TImportColumnMap map;
  map.SetKind(ImportMapKind(itXLS));
  map.SetFields({"a", "b", "c", "d", "e"});
  XlsAutoFill(map, QStringLiteral("S"), 3, false);
  EXPECT_EQ(map.CollectMapLines(),
            QStringList({"a=[S]A-COLFINISH;", "b=[S]B-COLFINISH;", "c=[S]C-COLFINISH;"}));
  EXPECT_FALSE(map.Assigned(3));
  XlsAutoFill(map, QStringLiteral("S"), 2, true);
  EXPECT_EQ(S(map.Source(1)), "[S]2-ROWFINISH;");
  EXPECT_FALSE(map.Assigned(2));
  // The lines come back into the fields by name.
  TImportColumnMap back;
  back.SetKind(mkRanges);
  back.SetFields({"b", "a", "x"});
  back.MapToControls(map.CollectMapLines() << QStringLiteral("zz=[S]C-COLFINISH;"));
  EXPECT_EQ(S(back.Source(0)), "[S]2-ROWFINISH;");
  EXPECT_EQ(S(back.Source(1)), "[S]1-ROWFINISH;");
  EXPECT_FALSE(back.Assigned(2));

  const struct {
    const char *Ranges;
    int Row, Col, SkipRows, SkipCols;
    bool Painted;
  } cells[] = {
      {"[S]B-COLFINISH;", 1, 2, 0, 0, true},  {"[S]B-COLFINISH;", 9, 2, 0, 0, true},
      {"[S]B-COLFINISH;", 1, 3, 0, 0, false}, {"[S]B-COLFINISH;", 2, 2, 2, 0, false},
      {"[S]B-COLFINISH;", 3, 2, 2, 0, true},  {"[S]B-COLFINISH;", 3, 2, 0, 2, false},
      {"[T]B-COLFINISH;", 1, 2, 0, 0, false}, {"[S]2-ROWFINISH;", 2, 7, 0, 0, true},
      {"B3-B5;C9;", 4, 2, 0, 0, true},        {"B3-B5;C9;", 9, 3, 0, 0, true},
      {"B3-B5;C9;", 6, 2, 0, 0, false},       {"", 1, 1, 0, 0, false},
  };
  for (const auto &c : cells)
    EXPECT_EQ(XlsRangesContainCell(QString::fromLatin1(c.Ranges), QStringLiteral("S"), 1, c.Row,
                                   c.Col, c.SkipRows, c.SkipCols),
              c.Painted)
        << c.Ranges << " " << c.Row << "," << c.Col;

  // The grid's own selection: cells in and out, a Shift-line merged.
  QString picked = XlsToggleCell(QString(), QStringLiteral("S"), 1, 2, 2);
  EXPECT_EQ(S(picked), "[S]B2;");
  EXPECT_EQ(S(XlsToggleCell(picked, QStringLiteral("S"), 1, 2, 2)), "");
  EXPECT_TRUE(XlsExtendSelection(picked, QStringLiteral("S"), 1, 2, 2, 5, 2));
  EXPECT_EQ(S(picked), "[S]B2-B5;");
  EXPECT_FALSE(XlsExtendSelection(picked, QStringLiteral("S"), 1, 2, 2, 5, 3));
  EXPECT_EQ(S(XlsToggleCell(picked, QStringLiteral("S"), 1, 3, 2)), "[S]B2;[S]B4-B5;");
  // Shift-clicks along the last range that holds the anchor stretch it: the
  // end on the clicked side follows the pointer, out or back.
  struct Stretch {
    const char *Before;
    int AnchorRow, AnchorCol, Row, Col;
    const char *After;
  } stretches[] = {
      {"[S]B2-B5;", 2, 2, 7, 2, "[S]B2-B7;"},
      {"[S]B2-B7;", 2, 2, 4, 2, "[S]B2-B4;"},
      {"[S]B2-B5;", 4, 2, 1, 2, "[S]B1-B5;"},
      {"[S]B2-B5;", 4, 2, 3, 2, "[S]B3-B5;"},
      {"[S]B2-E2;", 2, 2, 2, 3, "[S]B2-C2;"},
      {"[S]B2-E2;", 2, 3, 2, 9, "[S]B2-I2;"},
      {"[S]B5-B2;", 2, 2, 8, 2, "[S]B8-B2;"},
      {"[S]C9;[S]B2-B3;", 2, 2, 6, 2, "[S]C9;[S]B2-B6;"},
      // an anchor outside the last range adds the cells to the clicked one
      {"[S]B5-B6;", 2, 2, 3, 2, "[S]B5-B6;[S]B2-B3;"},
  };
  for (const Stretch &c : stretches) {
    QString selection = QString::fromLatin1(c.Before);
    EXPECT_TRUE(XlsExtendSelection(selection, QStringLiteral("S"), 1, c.AnchorRow, c.AnchorCol,
                                   c.Row, c.Col));
    EXPECT_EQ(S(selection), c.After) << c.Before << " to " << c.Row << "," << c.Col;
  }

  const QString list = QStringLiteral("A1;B2;C3;");
  EXPECT_EQ(S(XlsSwapRanges(list, 0, 1)), "B2;A1;C3;");
  EXPECT_EQ(S(XlsSwapRanges(list, 2, 3)), "A1;B2;C3;") << "no range below the last";
  EXPECT_EQ(S(XlsDeleteRange(list, 1)), "A1;C3;");
}

// The range dialog: its controls follow the type, its rows reach the
// format's last row, and what it reads back.
TEST(ImportXLSRangeEdit, ControlsFollowTheTypeAndReadTheRangeBack) {
  using namespace Infeed3Xls;
  const QStringList sheets{"Data", "Other"};
  TfmImportXLSRangeEdit d(sheets);
  d.show();
  TMapRow parsed;
  ParseMapRange(QStringLiteral("[Other]B3-COLFINISH;"), &parsed);
  d.Range().Assign(parsed.Range(0));
  d.RangeToControls();
  EXPECT_EQ(d.cbRangeType()->currentIndex(), 0);
  EXPECT_EQ(S(d.cbCol()->currentText()), "B");
  EXPECT_TRUE(d.rbStartColRow()->isChecked());
  EXPECT_EQ(d.edStartRow()->value(), 3);
  EXPECT_TRUE(d.rbFinishData()->isChecked());
  EXPECT_TRUE(d.rgDirection()->isEnabled());
  EXPECT_TRUE(d.rbCustomSheet()->isChecked() && d.rbSheetName()->isChecked());
  EXPECT_EQ(S(d.edSheetName()->currentText()), "Other");
  EXPECT_TRUE(d.edSheetName()->isEnabled());
  EXPECT_FALSE(d.edSheetNumber()->isEnabled());
  EXPECT_EQ(d.cbCol()->count(), 256);
  EXPECT_EQ(S(d.cbCol()->itemText(255)), "IV");
  EXPECT_EQ(d.edSheetNumber()->count(), 2);

  // Rows of the whole format, not only the first 256.
  d.rbFinishColRow()->setChecked(true);
  d.edFinishRow()->setValue(40000);
  EXPECT_EQ(d.edFinishRow()->value(), 40000);
  EXPECT_FALSE(d.rgDirection()->isEnabled()) << "both ends set";
  d.ControlsToRange();
  EXPECT_EQ(S(d.Range().AsString()), "[Other]B3-B40000;");
  EXPECT_EQ(d.Range().Direction(), Infeed3Xls::rdDown);

  // Equal ends above 1 read in no direction; equal ends of 1 keep theirs.
  const struct {
    int Start, Finish;
    TRangeDirection Before, After;
  } ends[] = {{5, 5, Infeed3Xls::rdUp, Infeed3Xls::rdUnknown},
              {1, 1, Infeed3Xls::rdUp, Infeed3Xls::rdUp},
              {9, 4, Infeed3Xls::rdDown, Infeed3Xls::rdUp}};
  for (const auto &e : ends) {
    d.Range().SetDirection(e.Before);
    d.rbStartColRow()->setChecked(true);
    d.edStartRow()->setValue(e.Start);
    d.edFinishRow()->setValue(e.Finish);
    d.ControlsToRange();
    EXPECT_EQ(d.Range().Direction(), e.After) << e.Start << "-" << e.Finish;
  }

  // A row range; the captions and editors follow.
  d.cbRangeType()->setCurrentIndex(1);
  EXPECT_EQ(S(d.laColRowCell()->text()), "Row");
  EXPECT_EQ(S(d.rbStartColRow()->text()), "Start Col");
  EXPECT_EQ(S(d.rbDirection(0)->text()), "Right");
  EXPECT_FALSE(d.edRow()->isHidden());
  EXPECT_TRUE(d.cbCol()->isHidden());
  d.edRow()->setValue(65536);
  d.rbStartData()->setChecked(true);
  d.rbFinishData()->setChecked(true);
  d.rbDirection(1)->setChecked(true);
  d.rbSheetNumber()->setChecked(true);
  d.edSheetNumber()->setCurrentIndex(1);
  d.ControlsToRange();
  EXPECT_EQ(S(d.Range().AsString()), "[:2]65536-ROWSTART;");

  // A cell; the line controls are off, and a cell that does not parse
  // keeps the dialog with the focus on it.
  d.cbRangeType()->setCurrentIndex(2);
  EXPECT_FALSE(d.rbStartData()->isEnabled());
  EXPECT_FALSE(d.rbCustomSheet()->isEnabled());
  d.edCell()->setText(QStringLiteral("1A"));
  EXPECT_THROW(d.ControlsToRange(), Exception);
  EXPECT_EQ(d.focusWidget(), d.edCell());
  d.edCell()->setText(QStringLiteral("C7"));
  d.ControlsToRange();
  EXPECT_EQ(d.Range().RangeType(), Infeed3Xls::rtCell);
  EXPECT_EQ(d.Range().Col1, 3);
  EXPECT_EQ(d.Range().Row1, 7);

  // Cancel leaves the range as it was; OK copies the dialog's.
  const auto resetHook = qScopeGuard([] { SetDialogRunHook(nullptr); });
  TMapRange range;
  range.Col1 = range.Col2 = 2;
  range.Update();
  SetDialogRunHook([](QDialog *dialog) {
    auto *r = qobject_cast<TfmImportXLSRangeEdit *>(dialog);
    ASSERT_TRUE(r);
    r->cbCol()->setCurrentText(QStringLiteral("D"));
    QTimer::singleShot(0, r, &QDialog::reject);
  });
  EXPECT_FALSE(EditXLSImportRange(range, sheets));
  EXPECT_EQ(S(range.AsString()), "B-COLFINISH;");
  SetDialogRunHook([](QDialog *dialog) {
    auto *r = qobject_cast<TfmImportXLSRangeEdit *>(dialog);
    ASSERT_TRUE(r);
    r->cbCol()->setCurrentText(QStringLiteral("D"));
    QTimer::singleShot(0, r->bOk(), &QPushButton::click);
  });
  EXPECT_TRUE(EditXLSImportRange(range, sheets));
  EXPECT_EQ(S(range.AsString()), "D-COLFINISH;");
}

// An XLS workbook of LibreOffice through the whole wizard: the sheets'
// grids, automatic fill, a header click, the ranges list and its dialog,
// skipped rows, and the rows in MariaDB as the cells hold them.
TEST_F(ImportWizardEnv, AnXlsWorkbookIsMappedOnItsPageAndArrives) {
  auto cell = [](const QString &text) {
    return QStringLiteral("<table:table-cell office:value-type=\"string\"><text:p>%1</text:p>"
                          "</table:table-cell>")
        .arg(text.toHtmlEscaped());
  };
  auto number = [](const char *v) {
    return QStringLiteral("<table:table-cell office:value-type=\"float\" office:value=\"%1\">"
                          "<text:p>%1</text:p></table:table-cell>")
        .arg(QLatin1String(v));
  };
  auto date = [](const char *v) {
    return QStringLiteral("<table:table-cell table:style-name=\"d\" office:value-type=\"date\" "
                          "office:date-value=\"%1\"><text:p>%1</text:p></table:table-cell>")
        .arg(QLatin1String(v));
  };
  // 40 characters, the column's width.
  const QString tricky = QString::fromUtf8("O'B \"q\" \\ '); DROP TABLE t; -- 1),(2 Ж漢😀");
  const QString rows = QStringLiteral("<table:table-row>") + cell("id") + cell("name") +
                       cell("amount") + cell("d") + "</table:table-row><table:table-row>" +
                       number("1") + cell(tricky) + number("12.5") + date("2024-01-02") +
                       "</table:table-row><table:table-row>" + number("2") + cell("plain") +
                       number("3.25") + date("2024-02-03") + "</table:table-row>";
  const QString fods = Dir.filePath(QStringLiteral("book.fods"));
  WriteFile(fods,
            (QStringLiteral(R"(<?xml version="1.0" encoding="UTF-8"?>
<office:document xmlns:office="urn:oasis:names:tc:opendocument:xmlns:office:1.0"
 xmlns:table="urn:oasis:names:tc:opendocument:xmlns:table:1.0"
 xmlns:text="urn:oasis:names:tc:opendocument:xmlns:text:1.0"
 xmlns:style="urn:oasis:names:tc:opendocument:xmlns:style:1.0"
 xmlns:number="urn:oasis:names:tc:opendocument:xmlns:datastyle:1.0"
 office:version="1.2" office:mimetype="application/vnd.oasis.opendocument.spreadsheet">
<office:automatic-styles>
<number:date-style style:name="N1"><number:year number:style="long"/><number:text>-</number:text>
<number:month number:style="long"/><number:text>-</number:text><number:day number:style="long"/></number:date-style>
<style:style style:name="d" style:family="table-cell" style:data-style-name="N1"/>
</office:automatic-styles>
<office:body><office:spreadsheet><table:table table:name="Orders">)") +
             rows +
             QStringLiteral("</table:table><table:table table:name=\"Other\"><table:table-row>") +
             cell("x") +
             "</table:table-row></table:table></office:spreadsheet></office:body>"
             "</office:document>")
                .toUtf8());
  QString error;
  const QByteArray bytes =
      ConvertWithLibreOffice(fods, QStringLiteral("xls:MS Excel 97"), QStringLiteral("xls"), error);
  ASSERT_FALSE(bytes.isNull()) << S(error);
  const QString file = Dir.filePath(QStringLiteral("book.xls"));
  WriteFile(file, bytes);

  auto *w = qobject_cast<TfmMyDataImport *>(ShowDataImportWizard(Db.get(), QStringLiteral("t")));
  ASSERT_TRUE(w);
  w->rgImportType()->button(itXLS)->setChecked(true);
  w->edSourceFileName()->setText(file);
  TImportEngine *e = w->ImportEngine();
  e->Formats().Settings.ShortDateFormat = QStringLiteral("yyyy-mm-dd");
  e->Formats().Settings.DateSeparator = u'-';
  e->Formats().Settings.DecimalSeparator = u'.';
  e->SetImportModeType(imtBatchInsert);
  e->Options().CommitType = ctCommitWhenDone;
  w->EngineToControls();
  w->resize(1000, 640);
  w->aNext()->trigger();
  ASSERT_EQ(w->pcWizard()->ActivePage(), w->Page(ipXLSOptions));
  auto *page = qobject_cast<TImportXLSMapPage *>(w->MapPage(itXLS));
  ASSERT_TRUE(page);
  // One tab a sheet; at least 30 rows and 26 columns, letters above.
  ASSERT_EQ(page->tbSheets()->count(), 2);
  EXPECT_EQ(S(page->tbSheets()->tabText(1)), "Other");
  QAbstractItemModel *grid = page->grPreview()->model();
  EXPECT_EQ(grid->rowCount(), 30);
  EXPECT_EQ(grid->columnCount(), 26);
  EXPECT_EQ(S(grid->headerData(25, Qt::Horizontal).toString()), "Z");
  EXPECT_EQ(S(grid->index(0, 0).data().toString()), "id");
  EXPECT_EQ(S(grid->index(1, 1).data().toString()), S(tricky));
  EXPECT_EQ(S(grid->index(1, 3).data().toString()), "2024-01-02");
  EXPECT_FALSE(w->aNext()->isEnabled()) << "nothing mapped yet";

  QTest::mouseClick(page->findChild<QPushButton *>(QStringLiteral("buXLSFillCols")),
                    Qt::LeftButton);
  EXPECT_EQ(page->Map().CollectMapLines(),
            QStringList({"id=[Orders]A-COLFINISH;", "name=[Orders]B-COLFINISH;",
                         "amount=[Orders]C-COLFINISH;", "d=[Orders]D-COLFINISH;"}));
  EXPECT_TRUE(page->CellPainted(1, 1));
  page->edXLSSkipRows()->setValue(1);
  EXPECT_EQ(e->XLSSkipRows, 1);
  EXPECT_FALSE(page->CellPainted(1, 1)) << "the skipped heading";
  EXPECT_TRUE(page->CellPainted(2, 1));
  EXPECT_FALSE(page->CellPainted(2, 2)) << "another field's column";

  // A row header gives the focused field that whole row; a column header
  // gives it the column back.
  page->FocusField(2);
  page->grPreview()->verticalHeader()->sectionClicked(2);
  EXPECT_EQ(S(page->Map().Source(2)), "[Orders]3-ROWFINISH;");
  page->grPreview()->horizontalHeader()->sectionClicked(2);
  EXPECT_EQ(S(page->Map().Source(2)), "[Orders]C-COLFINISH;");

  // Cells picked in the grid: a click sets the anchor, Shift extends along
  // the column, Ctrl takes a cell out, Enter gives them to the field.
  page->FocusField(3);
  QWidget *port = page->grPreview()->viewport();
  auto at = [&](int row, int col) {
    return page->grPreview()->visualRect(grid->index(row - 1, col - 1)).center();
  };
  QTest::mouseClick(port, Qt::LeftButton, Qt::NoModifier, at(2, 4));
  QTest::mouseClick(port, Qt::LeftButton, Qt::ShiftModifier, at(3, 4));
  EXPECT_EQ(S(page->GridSelection()), "[Orders]D2-D3;");
  EXPECT_TRUE(page->CellSelected(3, 4));
  QTest::mouseClick(port, Qt::LeftButton, Qt::ControlModifier, at(3, 4));
  EXPECT_EQ(S(page->GridSelection()), "[Orders]D2;");
  QTest::mouseClick(port, Qt::LeftButton, Qt::ShiftModifier, at(3, 5));
  EXPECT_TRUE(page->GridSelection().isEmpty()) << "neither the anchor's row nor column";
  QTest::mouseClick(port, Qt::LeftButton, Qt::ShiftModifier, at(3, 4));
  QTest::keyClick(page->grPreview(), Qt::Key_Return);
  EXPECT_EQ(S(page->Map().Source(3)), "[Orders]D-COLFINISH;[Orders]D2-D3;");
  EXPECT_TRUE(page->GridSelection().isEmpty());
  QTest::mouseClick(port, Qt::LeftButton, Qt::ControlModifier, at(4, 4));
  QTest::keyClick(page->grPreview(), Qt::Key_Escape);
  EXPECT_TRUE(page->GridSelection().isEmpty());
  page->grPreview()->horizontalHeader()->sectionClicked(3);
  EXPECT_EQ(S(page->Map().Source(3)), "[Orders]D-COLFINISH;");
  page->FocusField(2);

  // The ranges list: a range added through the dialog, moved up, deleted.
  const auto resetHook = qScopeGuard([] { SetDialogRunHook(nullptr); });
  QAbstractItemModel *ranges = page->tlXLSRanges()->model();
  ASSERT_EQ(ranges->rowCount(), 1);
  page->UpdateActions();
  EXPECT_TRUE(page->aAddRange()->isEnabled());
  EXPECT_FALSE(page->aEditRange()->isEnabled());
  SetDialogRunHook([](QDialog *dialog) {
    auto *r = qobject_cast<TfmImportXLSRangeEdit *>(dialog);
    ASSERT_TRUE(r);
    EXPECT_EQ(S(r->edSheetName()->currentText()), "Orders");
    r->cbRangeType()->setCurrentIndex(2);
    r->edCell()->setText(QStringLiteral("C9"));
    QTimer::singleShot(0, r->bOk(), &QPushButton::click);
  });
  page->aAddRange()->trigger();
  EXPECT_EQ(S(page->Map().Source(2)), "[Orders]C-COLFINISH;[Orders]C9;");
  ASSERT_EQ(ranges->rowCount(), 2);
  EXPECT_EQ(page->tlXLSRanges()->currentIndex().row(), 1);
  page->UpdateActions();
  EXPECT_TRUE(page->aMoveRangeUp()->isEnabled());
  EXPECT_FALSE(page->aMoveRangeDown()->isEnabled());
  page->aMoveRangeUp()->trigger();
  EXPECT_EQ(S(page->Map().Source(2)), "[Orders]C9;[Orders]C-COLFINISH;");
  EXPECT_EQ(page->tlXLSRanges()->currentIndex().row(), 0);
  QCoreApplication::processEvents();
  ShootBothSkins(w, QStringLiteral("import-wizard-xls"));
  EXPECT_EQ(ClippedTexts(w), QStringList());
  page->tlXLSRanges()->selectionModel()->select(ranges->index(0, 0),
                                                QItemSelectionModel::ClearAndSelect);
  page->aDeleteRange()->trigger();
  EXPECT_EQ(S(page->Map().Source(2)), "[Orders]C-COLFINISH;");

  while (w->pcWizard()->ActivePage() != w->tsFinish() && w->aNext()->isEnabled())
    w->aNext()->trigger();
  ASSERT_EQ(w->pcWizard()->ActivePage(), w->tsFinish());
  Run(w);
  EXPECT_EQ(S(w->ProgressFrame()->Progress().StateString()), "Import finished successfully!");
  // The texts compared byte for byte (the client escapes backslashes).
  EXPECT_EQ(
      Rows(QStringLiteral("SELECT id, HEX(name), amount, d FROM t ORDER BY id")),
      QStringList({QStringLiteral("1\t") + QString::fromLatin1(tricky.toUtf8().toHex().toUpper()) +
                       "\t12.50\t2024-01-02",
                   QStringLiteral("2\t") +
                       QString::fromLatin1(QByteArray("plain").toHex().toUpper()) +
                       "\t3.25\t2024-02-03"}));
}

// The spreadsheet and text-document formats written by LibreOffice: each
// maps on its page with the Col and Skip editors, Auto Fill, Clear, Clear
// All, the sheet tabs and a click on a preview column, and the rows reach
// the server exactly (a text "007", decimals, ISO dates under the default
// date format).
TEST_F(ImportWizardEnv, OfficeSheetsAndTablesAreMappedOnTheirPageAndArrive) {
  const QString tricky = QString::fromUtf8("O'B \"q\" \\ Ж漢😀");
  auto cell = [](const QString &text) {
    return QStringLiteral("<table:table-cell office:value-type=\"string\"><text:p>%1</text:p>"
                          "</table:table-cell>")
        .arg(text.toHtmlEscaped());
  };
  auto number = [](const char *v) {
    return QStringLiteral("<table:table-cell office:value-type=\"float\" office:value=\"%1\">"
                          "<text:p>%1</text:p></table:table-cell>")
        .arg(QLatin1String(v));
  };
  auto date = [](const char *v) {
    return QStringLiteral("<table:table-cell table:style-name=\"d\" office:value-type=\"date\" "
                          "office:date-value=\"%1\"><text:p>%1</text:p></table:table-cell>")
        .arg(QLatin1String(v));
  };
  auto row = [](const QStringList &cells) {
    return QStringLiteral("<table:table-row>") + cells.join(QString()) +
           QStringLiteral("</table:table-row>");
  };
  const QString orders = row({cell("id"), cell("name"), cell("amount"), cell("d")}) +
                         row({number("1"), cell("007"), number("12.5"), date("2024-01-02")}) +
                         row({number("2"), cell(tricky), number("3.25"), date("2024-02-29")});
  const QString other = row({cell("x"), cell("y")});
  const QString namespaces = QStringLiteral(
      R"( xmlns:office="urn:oasis:names:tc:opendocument:xmlns:office:1.0"
 xmlns:table="urn:oasis:names:tc:opendocument:xmlns:table:1.0"
 xmlns:text="urn:oasis:names:tc:opendocument:xmlns:text:1.0"
 xmlns:style="urn:oasis:names:tc:opendocument:xmlns:style:1.0"
 xmlns:number="urn:oasis:names:tc:opendocument:xmlns:datastyle:1.0" office:version="1.2")");
  const QString styles = QStringLiteral(R"(<office:automatic-styles>
<number:date-style style:name="N1"><number:year number:style="long"/><number:text>-</number:text>
<number:month number:style="long"/><number:text>-</number:text><number:day number:style="long"/></number:date-style>
<style:style style:name="d" style:family="table-cell" style:data-style-name="N1"/>
</office:automatic-styles>)");
  auto table = [](const char *name, const QString &rows, int columns) {
    return QStringLiteral("<table:table table:name=\"%1\"><table:table-column "
                          "table:number-columns-repeated=\"%2\"/>%3</table:table>")
        .arg(QLatin1String(name))
        .arg(columns)
        .arg(rows);
  };
  const QString tables = table("Orders", orders, 4) + table("Other", other, 2);
  const QString fods = Dir.filePath(QStringLiteral("book.fods"));
  WriteFile(fods, (QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?><office:document") +
                   namespaces +
                   QStringLiteral(" office:mimetype=\"application/vnd.oasis.opendocument."
                                  "spreadsheet\">") +
                   styles + "<office:body><office:spreadsheet>" + tables +
                   "</office:spreadsheet></office:body></office:document>")
                      .toUtf8());
  const QString fodt = Dir.filePath(QStringLiteral("doc.fodt"));
  WriteFile(fodt, (QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?><office:document") +
                   namespaces +
                   QStringLiteral(" office:mimetype=\"application/vnd.oasis.opendocument.text\">") +
                   styles + "<office:body><office:text>" + tables +
                   "</office:text></office:body></office:document>")
                      .toUtf8());

  for (const TOfficeCase &c : kOfficeCases) {
    SCOPED_TRACE(ImportTypeName(c.Type));
    const QString file =
        Converted(c, QStringLiteral("book.fods"), QStringLiteral("doc.fodt"), QStringLiteral("in"));
    ASSERT_FALSE(file.isEmpty());
    ASSERT_EQ(Scratch->Exec(QStringLiteral("DELETE FROM t")), QString());

    auto *w =
        qobject_cast<TfmMyDataImport *>(ShowDataImportWizard(Db.get(), QStringLiteral("t")));
    ASSERT_TRUE(w);
    w->rgImportType()->button(c.Type)->setChecked(true);
    w->edSourceFileName()->setText(file);
    TImportEngine *e = w->ImportEngine();
    // The date format stays the default one: the ISO dates read in it.
    e->Formats().Settings.DecimalSeparator = u'.';
    e->SetImportModeType(imtBatchInsert);
    e->Options().CommitType = ctCommitWhenDone;
    TImportMapPage *page = ToMapPage(w, c.Type);
    ASSERT_TRUE(page);
    EXPECT_TRUE(page->edCol()->isVisibleTo(w));
    EXPECT_TRUE(page->edSkip()->isVisibleTo(w));
    for (const char *button : {"btnAutoFill", "btnClear", "btnClearAll"}) {
      auto *b = page->findChild<QPushButton *>(QLatin1String(button));
      ASSERT_TRUE(b) << button;
      EXPECT_TRUE(b->isVisibleTo(w)) << button;
    }
    ASSERT_EQ(page->tbSheets()->count(), 2);
    EXPECT_TRUE(page->tbSheets()->isVisibleTo(w));
    EXPECT_EQ(S(page->tbSheets()->tabText(0)), "Orders");
    EXPECT_EQ(S(page->tbSheets()->tabText(1)), "Other");
    EXPECT_FALSE(w->aNext()->isEnabled()) << "nothing mapped yet";

    auto click = [&](const char *name) {
      QTest::mouseClick(page->findChild<QPushButton *>(QLatin1String(name)), Qt::LeftButton);
    };
    click("btnAutoFill");
    EXPECT_EQ(page->Map().CollectMapLines(), QStringList({"id=A", "name=B", "amount=C", "d=D"}));
    EXPECT_TRUE(w->aNext()->isEnabled());
    EXPECT_EQ(S(page->edCol()->text()), "A");
    click("btnClear");
    EXPECT_EQ(page->Map().CollectMapLines(), QStringList({"name=B", "amount=C", "d=D"}));
    click("btnClearAll");
    EXPECT_TRUE(page->Map().CollectMapLines().isEmpty());
    EXPECT_FALSE(w->aNext()->isEnabled());

    // The other sheet's tab names the sheet to read; back on the first, a
    // click on a preview column gives the focused field that column, and
    // letters typed in Col do the same.
    page->tbSheets()->setCurrentIndex(1);
    const QString &sheet = c.Type == itXlsx ? e->XlsxSheetName
                           : c.Type == itODS ? e->ODSSheetName
                                             : e->ODTSheetName;
    EXPECT_EQ(S(sheet), "Other");
    page->tbSheets()->setCurrentIndex(0);
    EXPECT_EQ(S(sheet), "Orders");
    for (int field = 0; field < 3; ++field) {
      page->FocusField(field);
      QHeaderView *header = page->grPreview()->horizontalHeader();
      QTest::mouseClick(header->viewport(), Qt::LeftButton, Qt::NoModifier,
                        QPoint(header->sectionViewportPosition(field) + 5, header->height() / 2));
      EXPECT_EQ(S(page->edCol()->text()), S(ColumnLetters(field + 1)));
    }
    page->FocusField(3);
    QTest::keyClicks(page->edCol(), QStringLiteral("d"));
    EXPECT_EQ(page->Map().CollectMapLines(), QStringList({"id=A", "name=B", "amount=C", "d=D"}));
    page->edSkip()->setValue(1);
    const int skip = c.Type == itXlsx ? e->XlsxSkipLines
                     : c.Type == itODS ? e->ODSSkipLines
                                       : e->ODTSkipLines;
    EXPECT_EQ(skip, 1);
    if (c.Type == itODS) {
      QCoreApplication::processEvents();
      ShootBothSkins(w, QStringLiteral("import-wizard-ods"));
      EXPECT_EQ(ClippedTexts(w), QStringList());
    }

    ASSERT_NO_FATAL_FAILURE(RunToTheEndAndSucceed(w));
    EXPECT_EQ(Rows(QStringLiteral("SELECT id, HEX(name), amount, d FROM t ORDER BY id")),
              QStringList({QStringLiteral("1\t") +
                               QString::fromLatin1(QByteArray("007").toHex().toUpper()) +
                               "\t12.50\t2024-01-02",
                           QStringLiteral("2\t") +
                               QString::fromLatin1(tricky.toUtf8().toHex().toUpper()) +
                               "\t3.25\t2024-02-29"}));
    w->WaitThread();
    delete w;
  }
}

// A workbook of several sheets in each office format, as LibreOffice writes
// it: the source page's Next shows every sheet's tab and, on each, the first
// rows and columns exactly as a read of the whole workbook gives them (a
// column met only below the rows shown still widens the grid; a sheet wider
// or longer than the preview is cut at its limit).
TEST_F(ImportWizardEnv, ThePreviewShowsEachSheetsFirstRowsAsTheWholeWorkbookHasThem) {
  auto cell = [](const QString &text, const QString &attrs = QString()) {
    return QStringLiteral("<table:table-cell office:value-type=\"string\"%2><text:p>%1</text:p>"
                          "</table:table-cell>")
        .arg(text.toHtmlEscaped(), attrs);
  };
  auto row = [](const QString &cells, const QString &attrs = QString()) {
    return QStringLiteral("<table:table-row%1>").arg(attrs) + cells +
           QStringLiteral("</table:table-row>");
  };
  QString longRows;
  for (int r = 1; r <= OfficePreviewSize + 44; ++r)
    longRows +=
        row(cell(QStringLiteral("r%1").arg(r)) + cell(QStringLiteral("b%1").arg(r)) +
            (r == OfficePreviewSize + 20
                 ? QStringLiteral("<table:table-cell table:number-columns-repeated=\"3\"/>") +
                       cell(QStringLiteral("late"))
                 : QString()));
  const QString wideRows =
      row(cell(QStringLiteral("w"), QStringLiteral(" table:number-columns-repeated=\"259\"")) +
          cell(QStringLiteral("end"))) +
      row(cell(QStringLiteral("second")));
  const QString spanRows =
      row(cell(QStringLiteral("s"), QStringLiteral(" table:number-columns-spanned=\"2\"")) +
          QStringLiteral("<table:covered-table-cell/>") + cell(QStringLiteral("c"))) +
      row(cell(QStringLiteral("again")), QStringLiteral(" table:number-rows-repeated=\"3\"")) +
      row(QStringLiteral("<table:table-cell/>")) + row(cell(QString::fromUtf8("Ж漢 \"q\"")));
  auto table = [](const char *name, int columns, const QString &rows) {
    return QStringLiteral("<table:table table:name=\"%1\"><table:table-column "
                          "table:number-columns-repeated=\"%2\"/>")
               .arg(QLatin1String(name))
               .arg(columns) +
           rows + QStringLiteral("</table:table>");
  };
  const QString tables = table("Long", 6, longRows) + table("Wide", 260, wideRows) +
                         table("Spans", 3, spanRows) + table("Last", 1, row(cell("z")));
  const QString head = QStringLiteral(
      R"(<?xml version="1.0" encoding="UTF-8"?><office:document
 xmlns:office="urn:oasis:names:tc:opendocument:xmlns:office:1.0"
 xmlns:table="urn:oasis:names:tc:opendocument:xmlns:table:1.0"
 xmlns:text="urn:oasis:names:tc:opendocument:xmlns:text:1.0" office:version="1.2")");
  WriteFile(Dir.filePath(QStringLiteral("sheets.fods")),
            (head +
             " office:mimetype=\"application/vnd.oasis.opendocument.spreadsheet\">"
             "<office:body><office:spreadsheet>" +
             tables + "</office:spreadsheet></office:body></office:document>")
                .toUtf8());
  WriteFile(Dir.filePath(QStringLiteral("sheets.fodt")),
            (head +
             " office:mimetype=\"application/vnd.oasis.opendocument.text\">"
             "<office:body><office:text>" +
             tables + "</office:text></office:body></office:document>")
                .toUtf8());

  // What a read of the whole workbook gives the preview: each sheet's
  // column letters, then its cells, up to the preview's size.
  using TShown = std::vector<std::pair<QString, std::vector<QStringList>>>;
  auto shown = [](const QString &name, const TVantixWideStringGrid &cells, int cols, int rows,
                  TShown &into) {
    std::vector<QStringList> grid(1);
    for (int c = 1; c <= std::min(cols, OfficePreviewSize); ++c)
      grid[0] << ColumnLetters(c);
    for (int r = 0; r < std::min(rows, OfficePreviewSize); ++r) {
      grid.emplace_back();
      for (int c = 0; c < std::min(cols, OfficePreviewSize); ++c)
        grid.back() << cells.Cells(c, r);
    }
    into.emplace_back(name, std::move(grid));
  };
  for (const TOfficeCase &c : kOfficeCases) {
    SCOPED_TRACE(ImportTypeName(c.Type));
    const QString file = Converted(c, QStringLiteral("sheets.fods"), QStringLiteral("sheets.fodt"),
                                   QStringLiteral("sheets"));
    ASSERT_FALSE(file.isEmpty());
    TShown expected;
    if (c.Type == itXlsx) {
      TXlsxFile whole;
      whole.SetFileName(file);
      whole.Load();
      const TXlsxWorkSheetList &sheets = whole.Workbook().WorkSheets();
      for (int i = 0; i < sheets.Count(); ++i)
        shown(sheets.Items(i)->Name(), sheets.Items(i)->DataCells(), sheets.Items(i)->ColCount(),
              sheets.Items(i)->RowCount(), expected);
    } else {
      TODSFile ods;
      TODTFile odt;
      TBaseDocumentFile &whole = c.Type == itODS ? static_cast<TBaseDocumentFile &>(ods) : odt;
      whole.SetFileName(file);
      whole.Load();
      const TODSSpreadSheetList &sheets =
          c.Type == itODS ? ods.Workbook().SpreadSheets() : odt.Workbook().SpreadSheets();
      for (int i = 0; i < sheets.Count(); ++i)
        shown(sheets.Items(i)->Name(), sheets.Items(i)->DataCells(), sheets.Items(i)->ColCount(),
              sheets.Items(i)->RowCount(), expected);
    }
    ASSERT_EQ(expected.size(), 4u);
    ASSERT_EQ(expected[0].second.size(), size_t(OfficePreviewSize + 1)) << "the long sheet is cut";
    ASSERT_EQ(expected[0].second[0].size(), 6) << "the late column widens the long sheet";
    if (c.Type != itODT) { // a text table is never that wide
      ASSERT_EQ(expected[1].second[0].size(), OfficePreviewSize) << "the wide sheet is cut";
    }

    auto *w = qobject_cast<TfmMyDataImport *>(ShowDataImportWizard(Db.get(), QStringLiteral("t")));
    ASSERT_TRUE(w);
    w->rgImportType()->button(c.Type)->setChecked(true);
    w->edSourceFileName()->setText(file);
    TImportMapPage *page = ToMapPage(w, c.Type);
    ASSERT_TRUE(page);
    ASSERT_EQ(page->tbSheets()->count(), int(expected.size()));
    for (int i = 0; i < int(expected.size()); ++i) {
      SCOPED_TRACE(S(expected[size_t(i)].first));
      page->tbSheets()->setCurrentIndex(i);
      EXPECT_EQ(S(page->tbSheets()->tabText(i)), S(expected[size_t(i)].first));
      const QAbstractItemModel *model = page->grPreview()->model();
      std::vector<QStringList> seen(1);
      for (int col = 0; col < model->columnCount(); ++col)
        seen[0] << model->headerData(col, Qt::Horizontal).toString();
      for (int r = 0; r < model->rowCount(); ++r) {
        seen.emplace_back();
        for (int col = 0; col < model->columnCount(); ++col)
          seen.back() << model->data(model->index(r, col)).toString();
      }
      EXPECT_EQ(seen, expected[size_t(i)].second);
    }
    QCoreApplication::processEvents();
    // The tabs were added while the bar was hidden: it still takes its room.
    EXPECT_GT(page->tbSheets()->height(), 0);
    EXPECT_GE(page->grPreview()->geometry().top(), page->tbSheets()->geometry().bottom());
    if (c.Type == itXlsx) {
      page->tbSheets()->setCurrentIndex(0);
      QCoreApplication::processEvents();
      Shoot(w, QStringLiteral("import-preview-sheets"));
    }
    w->WaitThread();
    delete w;
  }
}

// An Access database: its tables on the source page, a query instead of a
// table, the fields paired in the three lists, and the rows in MariaDB.
TEST_F(ImportWizardEnv, AnAccessDatabaseGivesATableOrAQueryAndArrives) {
  using namespace jetfix;
  const QString text = QString::fromUtf8("'); DROP TABLE t; -- \"q\" \\ Ж");
  Table orders{"Orders",
               {{"id", Long}, {"name", Text, 40}, {"amount", Double}, {"d", Text, 10}},
               {{1, text, 12.5, QString("2024-01-02")}, {2, QString("plain"), 3.25, QString("2024-02-03")}}};
  const QString file = Dir.filePath(QStringLiteral("orders.mdb"));
  WriteFile(file, Database({Table{"Empty", {{"Id", Long}}, {}}, orders}));

  auto *w = qobject_cast<TfmMyDataImport *>(ShowDataImportWizard(Db.get(), QStringLiteral("t")));
  ASSERT_TRUE(w);
  ASSERT_TRUE(w->rgImportType()->button(itMDB)->isEnabled());
  w->rgImportType()->button(itMDB)->setChecked(true);
  w->edSourceFileName()->setText(file);
  TImportEngine *e = w->ImportEngine();
  e->Formats().Settings.ShortDateFormat = QStringLiteral("yyyy-mm-dd");
  e->Formats().Settings.DateSeparator = u'-';
  e->Formats().Settings.DecimalSeparator = u'.';
  e->SetImportModeType(imtSingleCommands);
  e->Options().CommitType = ctCommitWhenDone;
  e->AccessTableName = QStringLiteral("orders");
  w->EngineToControls();
  w->resize(1000, 640);
  w->aNext()->trigger();
  ASSERT_EQ(w->pcWizard()->ActivePage(), w->Page(ipMDBSource));
  // The engine's table is focused (letter case aside).
  ASSERT_EQ(w->tlMDBTables()->count(), 2);
  ASSERT_TRUE(w->tlMDBTables()->currentItem());
  EXPECT_EQ(S(w->tlMDBTables()->currentItem()->text()), "Orders");
  EXPECT_EQ(S(e->AccessTableName), "Orders");
  EXPECT_TRUE(w->tlMDBTables()->isEnabled());
  EXPECT_FALSE(w->frmMDBSQL()->isEnabled());
  QCoreApplication::processEvents();
  ShootBothSkins(w, QStringLiteral("import-wizard-access-source"));
  EXPECT_EQ(ClippedTexts(w), QStringList());

  // A query: the editor and its file buttons instead of the list; the
  // table stays stored; no Next without a query.
  w->raMDBSQL()->setChecked(true);
  EXPECT_EQ(e->AccessSourceType, isSQL);
  EXPECT_FALSE(w->tlMDBTables()->isEnabled());
  EXPECT_TRUE(w->frmMDBSQL()->isEnabled() && w->bLoadMDBQuery()->isEnabled() &&
              w->bSaveMDBQuery()->isEnabled());
  EXPECT_EQ(S(e->AccessTableName), "Orders");
  EXPECT_FALSE(w->aNext()->isEnabled());
  w->frmMDBSQL()->setPlainText(QStringLiteral("SELECT id, name FROM Orders\nWHERE id > 1"));
  EXPECT_EQ(e->AccessSQL, QStringList({"SELECT id, name FROM Orders", "WHERE id > 1"}));
  ASSERT_TRUE(w->aNext()->isEnabled());
  w->aNext()->trigger();
  ASSERT_EQ(w->pcWizard()->ActivePage(), w->Page(ipMDBOptions));
  TImportMapPage *page = w->MapPage(itMDB);
  EXPECT_EQ(page, w->MapPage(itACCDB));
  EXPECT_EQ(page->Preview().SourceFields, QStringList({"id", "name"}));

  // Back to the table: its four fields, paired by position.
  w->aBack()->trigger();
  ASSERT_EQ(w->pcWizard()->ActivePage(), w->Page(ipMDBSource));
  w->raMDBTable()->setChecked(true);
  w->aNext()->trigger();
  ASSERT_EQ(w->pcWizard()->ActivePage(), w->Page(ipMDBOptions));
  EXPECT_EQ(page->Preview().SourceFields, QStringList({"id", "name", "amount", "d"}));
  page->AutoFill();
  EXPECT_EQ(page->Map().CollectMapLines(),
            QStringList({"id=id", "name=name", "amount=amount", "d=d"}));
  QCoreApplication::processEvents();
  ShootBothSkins(w, QStringLiteral("import-wizard-access-map"));
  while (w->pcWizard()->ActivePage() != w->tsFinish() && w->aNext()->isEnabled())
    w->aNext()->trigger();
  ASSERT_EQ(w->pcWizard()->ActivePage(), w->tsFinish());
  Run(w);
  EXPECT_EQ(S(w->ProgressFrame()->Progress().StateString()), "Import finished successfully!");
  EXPECT_EQ(
      Rows(QStringLiteral("SELECT id, HEX(name), amount, d FROM t ORDER BY id")),
      QStringList({QStringLiteral("1\t") + QString::fromLatin1(text.toUtf8().toHex().toUpper()) +
                       "\t12.50\t2024-01-02",
                   QStringLiteral("2\t") +
                       QString::fromLatin1(QByteArray("plain").toHex().toUpper()) +
                       "\t3.25\t2024-02-03"}));
}

// Save of the Access query onto a disk that cannot take it whole (here a
// file size limit) says so and leaves the old file as it was, for a short
// query held in the file's buffer and for one longer than the buffer, which
// goes to the disk in one write that answers the shorter count. Both were
// taken as saved and left a cut file behind.
TEST_F(ImportWizardEnv, SavingTheAccessQueryOntoAFullDiskKeepsTheOldFile) {
  const QString source = Dir.filePath(QStringLiteral("q.mdb"));
  WriteFile(source, jetfix::Database({jetfix::Table{"Orders", {{"id", jetfix::Long}}, {}}}));
  auto *w = qobject_cast<TfmMyDataImport *>(ShowDataImportWizard(Db.get(), QStringLiteral("t")));
  ASSERT_TRUE(w);
  w->rgImportType()->button(itMDB)->setChecked(true);
  w->edSourceFileName()->setText(source);
  w->aNext()->trigger();
  ASSERT_EQ(w->pcWizard()->ActivePage(), w->Page(ipMDBSource));
  w->raMDBSQL()->setChecked(true);
  ASSERT_TRUE(w->bSaveMDBQuery()->isEnabled());
  const QString file = Dir.filePath(QStringLiteral("query.sql"));
  QStringList shown;
  SetDialogRunHook([&](QDialog *d) {
    if (auto *files = qobject_cast<QFileDialog *>(d)) {
      // the user has said to replace the file already
      files->setOption(QFileDialog::DontConfirmOverwrite);
      files->selectFile(file);
    } else if (auto *box = qobject_cast<TMessageForm *>(d))
      shown << box->Model().Message;
    QMetaObject::invokeMethod(
        d, [d] { d->accept(); }, Qt::QueuedConnection);
  });
  const auto resetHook = qScopeGuard([] { SetDialogRunHook(nullptr); });
  const struct {
    const char *Name;
    QString Query;
  } cases[] = {
      {"buffered", QStringLiteral("SELECT id FROM Orders WHERE id IN (%1)")
                       .arg(QStringLiteral("1234567890,").repeated(700) + QStringLiteral("0"))},
      {"longer than the buffer",
       QStringLiteral("SELECT id FROM Orders WHERE id IN (%1)")
           .arg(QStringLiteral("1234567890,").repeated(4000) + QStringLiteral("0"))},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.Name);
    {
      QFile old(file);
      ASSERT_TRUE(old.open(QIODevice::WriteOnly | QIODevice::Truncate));
      old.write("old");
    }
    w->frmMDBSQL()->setPlainText(c.Query);
    shown.clear();
    {
      TFileSizeLimit full(4096);
      w->bSaveMDBQuery()->click();
    }
    ASSERT_EQ(shown.size(), 1);
    EXPECT_TRUE(shown.first().contains("too large")) << S(shown.first());
    QFile kept(file);
    ASSERT_TRUE(kept.open(QIODevice::ReadOnly));
    EXPECT_EQ(kept.readAll(), QByteArray("old"));
    EXPECT_EQ(QDir(Dir.path()).entryList({QStringLiteral("query*")}, QDir::Files | QDir::Hidden),
              QStringList{"query.sql"});
    // Without the limit the same save replaces it.
    shown.clear();
    w->bSaveMDBQuery()->click();
    EXPECT_EQ(shown, QStringList());
    QFile whole(file);
    ASSERT_TRUE(whole.open(QIODevice::ReadOnly));
    EXPECT_EQ(whole.readAll(), c.Query.toUtf8());
  }
}

// OLE values of an Access table arrive byte for byte, and a NULL one as
// NULL, whether the table is read by its name or through a query.
TEST_F(ImportWizardEnv, AccessOleValuesArriveByteForByteFromATableAndAQuery) {
  ASSERT_EQ(Scratch->Exec(QStringLiteral("CREATE TABLE pics (id INT PRIMARY KEY, photo BLOB)")),
            QString());
  const QByteArray png = QByteArray::fromHex("89504E470D0A1A0A0000000D49484452");
  // 256 bytes: the stored length begins with a zero byte.
  QByteArray all;
  for (int b = 0; b < 256; ++b)
    all += char(b);
  const QString file = Dir.filePath(QStringLiteral("pics.mdb"));
  WriteFile(file,
            jetfix::Database({jetfix::Table{
                "Pics",
                {{"id", jetfix::Long}, {"photo", jetfix::Ole}},
                {{1, png}, {2, QVariant()}, {3, QByteArray("\x00\x01\xFF\x80", 4)}, {4, all}}}}));
  for (bool query : {false, true}) {
    SCOPED_TRACE(query ? "query" : "table");
    ASSERT_EQ(Scratch->Exec(QStringLiteral("DELETE FROM pics")), QString());
    auto *w =
        qobject_cast<TfmMyDataImport *>(ShowDataImportWizard(Db.get(), QStringLiteral("pics")));
    ASSERT_TRUE(w);
    w->rgImportType()->button(itMDB)->setChecked(true);
    w->edSourceFileName()->setText(file);
    w->ImportEngine()->SetImportModeType(imtSingleCommands);
    w->ImportEngine()->Options().CommitType = ctCommitWhenDone;
    w->ImportEngine()->AccessTableName = QStringLiteral("Pics");
    w->EngineToControls();
    w->resize(1000, 640);
    w->aNext()->trigger();
    ASSERT_EQ(w->pcWizard()->ActivePage(), w->Page(ipMDBSource));
    if (query) {
      w->raMDBSQL()->setChecked(true);
      w->frmMDBSQL()->setPlainText(QStringLiteral("SELECT id, photo FROM Pics"));
    }
    w->aNext()->trigger();
    ASSERT_EQ(w->pcWizard()->ActivePage(), w->Page(ipMDBOptions));
    w->MapPage(itMDB)->AutoFill();
    while (w->pcWizard()->ActivePage() != w->tsFinish() && w->aNext()->isEnabled())
      w->aNext()->trigger();
    ASSERT_EQ(w->pcWizard()->ActivePage(), w->tsFinish());
    Run(w);
    EXPECT_EQ(S(w->ProgressFrame()->Progress().StateString()), "Import finished successfully!");
    EXPECT_EQ(Rows(QStringLiteral("SELECT id, IFNULL(HEX(photo), 'NULL') FROM pics ORDER BY id")),
              QStringList({QStringLiteral("1\t") + QString::fromLatin1(png.toHex().toUpper()),
                           QStringLiteral("2\tNULL"), QStringLiteral("3\t0001FF80"),
                           QStringLiteral("4\t") + QString::fromLatin1(all.toHex().toUpper())}));
    w->WaitThread();
    delete w;
  }
}

namespace {

// The fields of a CSV text as mdb-export writes it: quoted texts with
// doubled quotes (line breaks inside them kept), NULL as the bare "\N".
QList<QStringList> MdbExportRows(const QString &file, const QString &table) {
  QProcess p;
  p.start(QStringLiteral("mdb-export"),
          {QStringLiteral("-H"), QStringLiteral("-0"), QStringLiteral("\\N"), QStringLiteral("-T"),
           QStringLiteral("%Y-%m-%d %H:%M:%S"), file, table});
  if (!p.waitForFinished(30000) || p.exitCode() != 0) {
    ADD_FAILURE() << "mdb-export: " << S(QString::fromUtf8(p.readAllStandardError()));
    return {};
  }
  const QString text = QString::fromUtf8(p.readAllStandardOutput());
  QList<QStringList> rows;
  QStringList row;
  QString field;
  bool quoted = false, inQuotes = false;
  for (qsizetype i = 0; i < text.size(); ++i) {
    const QChar c = text[i];
    if (inQuotes) {
      if (c == u'"' && i + 1 < text.size() && text[i + 1] == u'"') {
        field += c;
        ++i;
      } else if (c == u'"')
        inQuotes = false;
      else
        field += c;
    } else if (c == u'"') {
      inQuotes = quoted = true;
    } else if (c == u',' || c == u'\n') {
      row << (!quoted && field == QStringLiteral("\\N") ? QStringLiteral("NULL") : field);
      field.clear();
      quoted = false;
      if (c == u'\n') {
        rows << row;
        row.clear();
      }
    } else
      field += c;
  }
  return rows;
}

} // namespace

// Real Access databases, a Jet 4 and an ACE one, each table imported
// through the wizard's Access page, by its name and by a query, under a
// decimal comma, into a table of the same columns: every
// row arrives as mdb-export reads it (texts with line breaks and
// backslashes, a memo, currency, numbers, NULLs and dates), except for the
// days mdb-export cannot show (before 1900 and after 2700, which it writes
// as "1900-01-00"): those arrive as stored, days counted from 30 December
// 1899.
TEST_F(ImportWizardEnv, TheTablesOfRealAccessDatabasesArriveAsMdbExportReadsThem) {
  const struct {
    TImportType Type;
    const char *File, *Table, *Columns;
    // Row, column and value where mdb-export has no right text.
    std::vector<std::tuple<int, int, const char *>> Days;
  } cases[] = {
      {itMDB,
       "DateTestDatabase.mdb",
       "DateTest",
       "`IDCol` INT, `DateTimeCol` DATETIME, `DateCol` DATETIME, `TimeCol` DATETIME, "
       "`LongTextCol` TEXT, `ShortTextCol` VARCHAR(255)",
       {{1, 1, "9999-01-01 00:00:00"},
        {1, 2, "9999-01-01 00:00:00"},
        {1, 3, "9999-01-01 00:00:00"},
        {2, 1, "1898-01-01 00:00:00"},
        {2, 2, "1899-01-01 00:00:00"},
        {3, 1, "0632-01-01 00:00:00"},
        {3, 2, "0633-01-01 00:00:00"},
        {3, 3, "0634-01-01 00:00:00"}}},
      {itACCDB,
       "ASampleDatabase.accdb",
       "Asset Items",
       "`Asset No` VARCHAR(5), `Asset Category` VARCHAR(20), `Make` VARCHAR(25), "
       "`Model` VARCHAR(25), `Description` VARCHAR(40), `Owner` VARCHAR(20), "
       "`Serial No` VARCHAR(15), `Acquired` DATETIME, `Cost` DECIMAL(19,4), `Warranty` INT, "
       "`Tax Scale` VARCHAR(1), `Supplier No` VARCHAR(5), `Comments` TEXT",
       {}},
  };
  for (const auto &c : cases)
    for (bool query : {false, true}) {
      SCOPED_TRACE(std::string(c.File) + (query ? " query" : " table"));
      const QString file = QStringLiteral(TESSALY_TEST_DATA_DIR "/access/") + QLatin1String(c.File);
      const QString table = QLatin1String(c.Table);
      QList<QStringList> expected = MdbExportRows(file, table);
      ASSERT_FALSE(expected.isEmpty());
      for (const auto &[row, column, value] : c.Days) {
        EXPECT_EQ(S(expected[row][column]), "1900-01-00 00:00:00") << row << " " << column;
        expected[row][column] = QLatin1String(value);
      }
      ASSERT_EQ(Scratch->Exec(QStringLiteral("DROP TABLE IF EXISTS `%1`").arg(table)), QString());
      ASSERT_EQ(Scratch->Exec(QStringLiteral("CREATE TABLE `%1` (%2) CHARACTER SET utf8mb4")
                                  .arg(table, QLatin1String(c.Columns))),
                QString());

      auto *w = qobject_cast<TfmMyDataImport *>(ShowDataImportWizard(Db.get(), table));
      ASSERT_TRUE(w);
      w->rgImportType()->button(c.Type)->setChecked(true);
      w->edSourceFileName()->setText(file);
      TImportEngine *e = w->ImportEngine();
      e->Formats().Settings.DecimalSeparator = u',';
      e->Formats().Settings.ThousandSeparator = u'.';
      e->SetImportModeType(imtSingleCommands);
      e->Options().CommitType = ctCommitWhenDone;
      w->EngineToControls();
      w->resize(1000, 640);
      w->aNext()->trigger();
      ASSERT_EQ(w->pcWizard()->ActivePage(), w->Page(ipMDBSource));
      const QList<QListWidgetItem *> items = w->tlMDBTables()->findItems(table, Qt::MatchExactly);
      ASSERT_EQ(items.size(), 1);
      w->tlMDBTables()->setCurrentItem(items.first());
      if (query) {
        w->raMDBSQL()->setChecked(true);
        w->frmMDBSQL()->setPlainText(QStringLiteral("SELECT * FROM [%1]").arg(table));
      }
      w->aNext()->trigger();
      ASSERT_EQ(w->pcWizard()->ActivePage(), w->Page(ipMDBOptions));
      TImportMapPage *page = w->MapPage(c.Type);
      page->AutoFill();
      EXPECT_EQ(page->Map().Count(), expected.first().size());
      QCoreApplication::processEvents();
      Shoot(w, QStringLiteral("import-wizard-access-") + QFileInfo(file).suffix() +
                   (query ? QStringLiteral("-query") : QString()));
      ASSERT_NO_FATAL_FAILURE(RunToTheEndAndSucceed(w));

      // Each value as the hexadecimal of its text, so that line breaks, tabs
      // and backslashes come through the client unchanged.
      QStringList columns;
      for (const QString &name :
           Rows(QStringLiteral("SELECT COLUMN_NAME FROM information_schema.COLUMNS WHERE "
                               "TABLE_SCHEMA = DATABASE() AND TABLE_NAME = '%1' ORDER BY "
                               "ORDINAL_POSITION")
                    .arg(table)))
        columns << QStringLiteral("IFNULL(HEX(CAST(`%1` AS CHAR)), 'NULL')").arg(name);
      QList<QStringList> arrived;
      for (const QString &line : Rows(QStringLiteral("SELECT %1 FROM `%2` ORDER BY 1")
                                          .arg(columns.join(QStringLiteral(", ")), table))) {
        QStringList row;
        for (const QString &hex : line.split(u'\t'))
          row << (hex == QStringLiteral("NULL")
                      ? hex
                      : QString::fromUtf8(QByteArray::fromHex(hex.toLatin1())));
        arrived << row;
      }
      ASSERT_EQ(arrived.size(), expected.size());
      for (qsizetype r = 0; r < expected.size(); ++r)
        EXPECT_EQ(S(arrived[r].join(QStringLiteral(" | "))),
                  S(expected[r].join(QStringLiteral(" | "))))
            << "row " << r;
      w->WaitThread();
      delete w;
    }
}

// A source that fails while it is read: the log shows the failure and then
// the finish with errors, never a successful finish.
// A Latin-1 file read as UTF-8, or a UTF-32 file with a unit that is no
// character: the run fails naming the line and the column of the first bad
// byte, and the table is left as it was: the run commits when done, and it
// was not done.
TEST_F(ImportWizardEnv, BytesThatAreNoTextOfTheCharsetFailTheRunOnTheirLineAndColumn) {
  const struct {
    int Lines, BadLine, BadColumn; // the bad byte's line and column, from 1
    bool Utf32;
  } cases[] = {{2, 2, 2, false},   {3, 3, 1, false},  {60, 45, 4, false},
               {60, 60, 3, false}, {40, 30, 2, true}, {40, 40, 1, true}};
  for (const auto &c : cases) {
    SCOPED_TRACE(c.BadLine);
    SCOPED_TRACE(c.Utf32 ? "UTF-32" : "Latin-1");
    ASSERT_EQ(Scratch->Exec(QStringLiteral("DELETE FROM t")), QString());
    QByteArray csv;
    for (int i = 1; i <= c.Lines; ++i) {
      QByteArrayList fields = {QByteArray::number(i), "name" + QByteArray::number(i),
                               QByteArray::number(i) + ".5", "2024-01-02"};
      if (i == c.BadLine)
        fields[c.BadColumn - 1].prepend(c.BadColumn == 1 ? "\xe9" : "caf\xe9");
      csv += fields.join(';') + "\n";
    }
    if (c.Utf32) {
      // Each character a unit of four bytes after the byte-order mark; the
      // bad byte (0xE9) becomes a unit beyond the last code point.
      QByteArray units("\xFF\xFE\x00\x00", 4);
      for (const char b : csv)
        units += b == '\xe9' ? QByteArray("\x00\x00\x11\x00", 4)
                             : QByteArray(1, b) + QByteArray(3, '\0');
      csv = units;
    }
    const QString file =
        Dir.filePath(QStringLiteral("%1-%2.csv").arg(c.Utf32 ? "utf32" : "latin1").arg(c.BadLine));
    WriteFile(file, csv);
    TfmMyDataImport *w = Wizard(file, imtSingleCommands, ctCommitWhenDone);
    Run(w);
    const TImportProgress &p = w->ProgressFrame()->Progress();
    QString failed;
    for (const auto &line : p.Log())
      if (line.Error && line.Text.startsWith(QLatin1String("Failed: ")))
        failed = line.Text;
    EXPECT_TRUE(failed.contains(QLatin1String("not valid text"))) << S(failed);
    EXPECT_TRUE(
        failed.endsWith(QStringLiteral("Line: %1, Column: %2").arg(c.BadLine).arg(c.BadColumn)))
        << S(failed);
    EXPECT_EQ(Rows(QStringLiteral("SELECT COUNT(*) FROM t")), QStringList{"0"});
    EXPECT_EQ(p.InsertedValue(), 0);
    EXPECT_EQ(p.CommittedValue(), 0);
    w->WaitThread();
    delete w;
  }
}

TEST_F(ImportWizardEnv, ARunThatFailsWhileReadingNeverLogsASuccessfulFinish) {
  const QString file = Dir.filePath(QStringLiteral("broken.csv"));
  WriteFile(file, QByteArray("1;n1;1.5;2024-01-02\n2;caf\xe9;2.5;2024-01-03\n"));
  TfmMyDataImport *w = Wizard(file, imtSingleCommands, ctCommitWhenDone);
  Run(w);
  const TImportProgress &p = w->ProgressFrame()->Progress();
  QStringList log;
  for (const auto &line : p.Log())
    log << line.Text.section(QStringLiteral(" - "), line.Error ? 0 : 1);
  EXPECT_FALSE(log.join('\n').contains(QLatin1String("Import finished successfully!")))
      << S(log.join('\n'));
  ASSERT_GE(log.size(), 3);
  EXPECT_TRUE(log[log.size() - 3].startsWith(QLatin1String("Failed: "))) << S(log.join('\n'));
  EXPECT_EQ(S(log[log.size() - 2]), "The changes were not committed: 1 records rolled back.");
  EXPECT_EQ(S(log.back()), "Import finished with errors");
  EXPECT_EQ(S(p.StateString()), "Import finished with errors");
  EXPECT_TRUE(w->FinishedWithErrors());
  // The line before the bad byte was rolled back with the failed run.
  EXPECT_EQ(Rows(QStringLiteral("SELECT COUNT(*) FROM t")), QStringList{"0"});
  w->WaitThread();
  delete w;
}

// A BLOB travels in an XML data packet as Base64: every byte arrives as it
// was, those from 0x80 to 0x9F too (the signature of a PNG picture begins
// with 0x89).
TEST_F(ImportWizardEnv, AnXmlDataPacketsBlobArrivesByteForByte) {
  ASSERT_EQ(Scratch->Exec(QStringLiteral("CREATE TABLE pics (id INT PRIMARY KEY, data BLOB)")),
            QString());
  QByteArray all;
  for (int b = 0; b < 256; ++b)
    all += char(b);
  const QByteArray png = QByteArray::fromHex("89504E470D0A1A0A");
  QByteArray xml = "<?xml version=\"1.0\" standalone=\"yes\"?>\n<DATAPACKET Version=\"2.0\">\n"
                   "<METADATA>\n<FIELDS>\n"
                   "<FIELD FieldName=\"id\" DisplayLabel=\"id\" FieldType=\"Integer\" "
                   "FieldClass=\"TField\"/>\n"
                   "<FIELD FieldName=\"data\" DisplayLabel=\"data\" FieldType=\"Unknown\" "
                   "FieldClass=\"TField\"/>\n"
                   "</FIELDS>\n</METADATA>\n<ROWDATA>\n";
  xml += "<ROW id=\"1\" data=\"" + png.toBase64() + "\"/>\n";
  xml += "<ROW id=\"2\" data=\"" + all.toBase64() + "\"/>\n";
  xml += "</ROWDATA>\n</DATAPACKET>\n";
  const QString file = Dir.filePath(QStringLiteral("pics.xml"));
  WriteFile(file, xml);

  auto *w = qobject_cast<TfmMyDataImport *>(ShowDataImportWizard(Db.get(), QStringLiteral("pics")));
  ASSERT_TRUE(w);
  w->rgImportType()->button(itXML)->setChecked(true);
  w->edSourceFileName()->setText(file);
  w->ImportEngine()->SetImportModeType(imtBatchInsert);
  w->ImportEngine()->Options().CommitType = ctCommitWhenDone;
  TImportMapPage *page = ToMapPage(w, itXML);
  ASSERT_TRUE(page);
  QTest::mouseClick(page->findChild<QPushButton *>(QStringLiteral("btnAutoFill")), Qt::LeftButton);
  EXPECT_EQ(page->Map().CollectMapLines(), QStringList({"id=id", "data=data"}));
  while (w->pcWizard()->ActivePage() != w->tsFinish() && w->aNext()->isEnabled())
    w->aNext()->trigger();
  ASSERT_EQ(w->pcWizard()->ActivePage(), w->tsFinish());
  Run(w);
  EXPECT_EQ(S(w->ProgressFrame()->Progress().StateString()), "Import finished successfully!");
  EXPECT_EQ(Rows(QStringLiteral("SELECT id, HEX(data) FROM pics ORDER BY id")),
            QStringList({QStringLiteral("1\t") + QString::fromLatin1(png.toHex().toUpper()),
                         QStringLiteral("2\t") + QString::fromLatin1(all.toHex().toUpper())}));
  w->WaitThread();
  delete w;
}

// A file of neither XML form (a text, an empty file) has no
// fields to map: Next says so and the wizard stays on its first page,
// where it showed an empty mapping page without a word.
TEST_F(ImportWizardEnv, AnXmlFileOfNeitherFormIsRefusedOnTheFirstPage) {
  const struct {
    const char *Name;
    QByteArray Bytes;
  } cases[] = {{"text", "1;one\n2;two\n"}, {"empty", ""}};
  for (const auto &c : cases) {
    SCOPED_TRACE(c.Name);
    const QString file = Dir.filePath(QLatin1String(c.Name) + QStringLiteral(".xml"));
    WriteFile(file, c.Bytes);
    auto *w = qobject_cast<TfmMyDataImport *>(ShowDataImportWizard(Db.get(), QStringLiteral("t")));
    ASSERT_TRUE(w);
    w->rgImportType()->button(itXML)->setChecked(true);
    w->edSourceFileName()->setText(file);
    w->EngineToControls();
    QStringList asked;
    SetDialogRunHook([&](QDialog *d) {
      if (auto *form = qobject_cast<TMessageForm *>(d))
        asked << form->Model().Message;
      QMetaObject::invokeMethod(
          d, [d] { d->done(mrOk); }, Qt::QueuedConnection);
    });
    w->aNext()->trigger();
    SetDialogRunHook(nullptr);
    EXPECT_EQ(asked, QStringList{QStringLiteral("No fields to import were found: the file is no "
                                                "XML data packet or office-database XML "
                                                "document.")});
    EXPECT_EQ(w->pcWizard()->ActivePage(), w->tsBegin());
    w->WaitThread();
    delete w;
  }
}

// An XML data packet cut short (a copy or download that stopped) is no
// file to import from: the run fails naming the element left open and
// writes no row, whether the file ends inside a tag or after a whole row.
TEST_F(ImportWizardEnv, AnXmlDataPacketCutShortFailsTheRunAndWritesNothing) {
  const QByteArray head = "<?xml version=\"1.0\" standalone=\"yes\"?>\n"
                          "<DATAPACKET Version=\"2.0\">\n<METADATA>\n<FIELDS>\n"
                          "<FIELD FieldName=\"id\" FieldType=\"Integer\"/>\n"
                          "<FIELD FieldName=\"name\" FieldType=\"String\"/>\n"
                          "</FIELDS>\n</METADATA>\n<ROWDATA>\n"
                          "<ROW id=\"1\" name=\"one\"/>\n<ROW id=\"2\" name=\"two\"/>\n";
  const struct {
    QByteArray Tail;
    const char *Open;
  } cases[] = {{"<ROW id=\"3\" na", "ROW"}, {"", "ROWDATA"}, {"</ROWDATA>\n", "DATAPACKET"}};
  for (const auto &c : cases) {
    SCOPED_TRACE(c.Open);
    ASSERT_EQ(Scratch->Exec(QStringLiteral("DELETE FROM t")), QString());
    const QString file = Dir.filePath(QStringLiteral("cut.xml"));
    WriteFile(file, head + c.Tail);
    auto *w = qobject_cast<TfmMyDataImport *>(ShowDataImportWizard(Db.get(), QStringLiteral("t")));
    ASSERT_TRUE(w);
    w->rgImportType()->button(itXML)->setChecked(true);
    w->edSourceFileName()->setText(file);
    w->ImportEngine()->SetImportModeType(imtBatchInsert);
    w->ImportEngine()->Options().CommitType = ctCommitWhenDone;
    TImportMapPage *page = ToMapPage(w, itXML);
    ASSERT_TRUE(page);
    QTest::mouseClick(page->findChild<QPushButton *>(QStringLiteral("btnAutoFill")),
                      Qt::LeftButton);
    EXPECT_EQ(page->Map().CollectMapLines(), QStringList({"id=id", "name=name"}));
    while (w->pcWizard()->ActivePage() != w->tsFinish() && w->aNext()->isEnabled())
      w->aNext()->trigger();
    ASSERT_EQ(w->pcWizard()->ActivePage(), w->tsFinish());
    Run(w);
    const TImportProgress &p = w->ProgressFrame()->Progress();
    QString log;
    for (const auto &line : p.Log())
      log += line.Text + QLatin1Char('\n');
    EXPECT_EQ(S(p.StateString()), "Import finished with errors") << S(log);
    EXPECT_TRUE(log.contains(
        QStringLiteral("Failed: The file ends inside the element %1: it is incomplete.")
            .arg(QLatin1String(c.Open))))
        << S(log);
    EXPECT_EQ(Rows(QStringLiteral("SELECT COUNT(*) FROM t")), QStringList{"0"});
    w->WaitThread();
    delete w;
  }
}

// Texts exported to an ODS sheet by the export wizard come back through the
// import wizard as they were: the cell's stated string value is the text,
// so its line feeds, carriage returns, tabs and runs of blanks stay as the
// server held them (its paragraphs only show it).
TEST_F(ImportWizardEnv, TextsExportedToAnOdsSheetComeBackAsTheyWere) {
  ASSERT_EQ(Scratch->Exec(QStringLiteral("CREATE TABLE notes (id INT PRIMARY KEY, note TEXT) "
                                         "CHARACTER SET utf8mb4")),
            QString());
  ASSERT_EQ(Scratch->Exec(QStringLiteral("CREATE TABLE back LIKE notes")), QString());
  ASSERT_EQ(Scratch->Exec(QStringLiteral(
                "INSERT INTO notes VALUES (1, 'line\\none'), (2, 'two\\r\\nlines'), "
                "(3, '  lead, two  blanks\\tand a tab  '), (4, 'plain'), (5, 'a\\n\\nb\\r')")),
            QString());
  MyClassFactory()->DataExportWizard.Register<TfmMyDataExport>();
  Db->setProperty("ExportDir", Dir.path());
  QPointer<TfmDataExport> ex =
      ShowDataExportWizard(Db.get(), QStringLiteral("notes"), QString(), QStringLiteral("notes"));
  ASSERT_TRUE(ex);
  ex->rgDestFormat()->button(aeODS)->setChecked(true);
  ex->cbCloseWizard()->setChecked(false);
  const QString file = ex->edFileName()->text();
  ex->aReady()->trigger();
  ASSERT_TRUE(WaitUntil([&] { return ex->ThreadTerminatedFlag(); }));
  QCoreApplication::processEvents();
  ex->WaitThread();
  delete ex.data();
  MyClassFactory()->DataExportWizard.Unregister();
  ASSERT_TRUE(QFile::exists(file)) << S(file);

  auto *w = qobject_cast<TfmMyDataImport *>(ShowDataImportWizard(Db.get(), QStringLiteral("back")));
  ASSERT_TRUE(w);
  w->rgImportType()->button(itODS)->setChecked(true);
  w->edSourceFileName()->setText(file);
  w->ImportEngine()->SetImportModeType(imtBatchInsert);
  w->ImportEngine()->Options().CommitType = ctCommitWhenDone;
  TImportMapPage *page = ToMapPage(w, itODS);
  ASSERT_TRUE(page);
  QTest::mouseClick(page->findChild<QPushButton *>(QStringLiteral("btnAutoFill")), Qt::LeftButton);
  page->edSkip()->setValue(1);
  while (w->pcWizard()->ActivePage() != w->tsFinish() && w->aNext()->isEnabled())
    w->aNext()->trigger();
  ASSERT_EQ(w->pcWizard()->ActivePage(), w->tsFinish());
  Run(w);
  EXPECT_EQ(S(w->ProgressFrame()->Progress().StateString()), "Import finished successfully!");
  EXPECT_EQ(Rows(QStringLiteral("SELECT id, HEX(note) FROM back ORDER BY id")),
            Rows(QStringLiteral("SELECT id, HEX(note) FROM notes ORDER BY id")));
  EXPECT_EQ(Rows(QStringLiteral("SELECT COUNT(*) FROM back")), QStringList{"5"});
  w->WaitThread();
  delete w;
}

// A table's rows exported through the Export Data wizard in Format, with
// the wizard's defaults but for the format: the file written, or empty.
QString ExportedByTheWizard(TMyDatabase *db, const QString &table, TAllowedExport format) {
  MyClassFactory()->DataExportWizard.Register<TfmMyDataExport>();
  QPointer<TfmDataExport> ex = ShowDataExportWizard(db, table, QString(), table);
  if (!ex) {
    ADD_FAILURE() << "no export wizard";
    return QString();
  }
  ex->rgDestFormat()->button(format)->setChecked(true);
  ex->cbCloseWizard()->setChecked(false);
  const QString file = ex->edFileName()->text();
  ex->aReady()->trigger();
  EXPECT_TRUE(WaitUntil([&] { return ex->ThreadTerminatedFlag(); }));
  QCoreApplication::processEvents();
  ex->WaitThread();
  delete ex.data();
  MyClassFactory()->DataExportWizard.Unregister();
  EXPECT_TRUE(QFile::exists(file)) << S(file);
  return file;
}

// Times and date-times with fractions of a second exported to a CSV file
// with the wizard's formats and imported back: every fraction digit the
// columns keep comes back.
TEST_F(ImportWizardEnv, FractionsOfASecondComeBackFromAnExportedCsv) {
  ASSERT_EQ(Scratch->Exec(QStringLiteral("CREATE TABLE micro (id INT PRIMARY KEY, dt DATETIME(6), "
                                         "tm TIME(6), ts TIMESTAMP(3) NULL, d0 DATETIME, "
                                         "t2 TIME(2))")),
            QString());
  ASSERT_EQ(Scratch->Exec(QStringLiteral(
                "INSERT INTO micro VALUES (1, '2024-02-29 13:45:06.123456', '13:45:06.5', "
                "'2024-02-29 13:45:06.125', '2024-02-29 13:45:06', '01:02:03.04'), "
                "(2, '2000-01-01 00:00:00.000001', '23:59:59.999999', '2001-01-01 00:00:00', "
                "'2000-01-01 00:00:00', '00:00:00'), "
                "(3, '1999-12-31 23:59:59.999999', '00:00:00.000123', NULL, NULL, NULL)")),
            QString());
  Db->setProperty("ExportDir", Dir.path());
  const QString all = QStringLiteral("SELECT * FROM %1 ORDER BY id");
  {
    ASSERT_EQ(Scratch->Exec(QStringLiteral("CREATE TABLE back LIKE micro")), QString());
    const QString file = ExportedByTheWizard(Db.get(), QStringLiteral("micro"), aeCSV);
    ASSERT_FALSE(file.isEmpty());
    QFile f(file);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QByteArray csv = f.readAll();
    // the columns' own digits, none for a column without them
    EXPECT_TRUE(csv.contains(" 13:45:06.123456,13:45:06.500000,") &&
                csv.contains(" 13:45:06.125,") && csv.contains(" 13:45:06,01:02:03.04"))
        << csv.toStdString();
    for (const char *button : {"Universal mode", "Single commands", "Batch insert"}) {
      SCOPED_TRACE(button);
      ASSERT_EQ(Scratch->Exec(QStringLiteral("DELETE FROM back")), QString());
      TfmMyDataImport *w = CsvWizard(QStringLiteral("back"), file);
      ASSERT_TRUE(w);
      TImportEngine *e = w->ImportEngine();
      e->SetDelimiter(',');
      e->SetCSVSkipLines(1); // the captions
      ASSERT_NO_FATAL_FAILURE(MapByName(w));
      ASSERT_NO_FATAL_FAILURE(ChooseModeType(w, button));
      ASSERT_NO_FATAL_FAILURE(RunToTheEndAndSucceed(w));
      EXPECT_EQ(Rows(all.arg(QStringLiteral("back"))), Rows(all.arg(QStringLiteral("micro"))));
      w->WaitThread();
      delete w;
    }
  }
}

// The office database's XML keeps a time as a date-time counted from 30
// December 1899: exported so, a time beyond a day or below zero comes back
// into its TIME column whole, in every mode type, where its days and its
// sign were lost (838:59:59 came back as 22:59:59).
TEST_F(ImportWizardEnv, TimesBeyondADayComeBackFromAnExportedOfficeDatabaseXml) {
  ASSERT_EQ(
      Scratch->Exec(QStringLiteral("CREATE TABLE spans (id INT PRIMARY KEY, tm TIME, t3 TIME(3))")),
      QString());
  ASSERT_EQ(Scratch->Exec(
                QStringLiteral("INSERT INTO spans VALUES (1, '838:59:59', '100:00:00.125'), "
                               "(2, '-01:00:00', '-01:30:00.5'), (3, '06:00:00', '00:00:00.001'), "
                               "(4, '24:00:00', '-838:59:59'), (5, '-00:00:01', NULL)")),
            QString());
  ASSERT_EQ(Scratch->Exec(QStringLiteral("CREATE TABLE back LIKE spans")), QString());
  Db->setProperty("ExportDir", Dir.path());
  MyClassFactory()->DataExportWizard.Register<TfmMyDataExport>();
  QPointer<TfmDataExport> ex =
      ShowDataExportWizard(Db.get(), QStringLiteral("spans"), QString(), QStringLiteral("spans"));
  ASSERT_TRUE(ex);
  ex->rgDestFormat()->button(aeXML)->setChecked(true);
  ex->cbCloseWizard()->setChecked(false);
  auto *type = ex->findChild<QComboBox *>(QStringLiteral("cbXMLType"));
  ASSERT_TRUE(type);
  type->setCurrentIndex(type->findText(QStringLiteral("Access")));
  const QString file = ex->edFileName()->text();
  ex->aReady()->trigger();
  ASSERT_TRUE(WaitUntil([&] { return ex->ThreadTerminatedFlag(); }));
  QCoreApplication::processEvents();
  ex->WaitThread();
  delete ex.data();
  MyClassFactory()->DataExportWizard.Unregister();
  const QString all = QStringLiteral("SELECT id, tm, IFNULL(t3, 'NULL') FROM %1 ORDER BY id");
  for (const char *button : {"Universal mode", "Single commands", "Batch insert"}) {
    SCOPED_TRACE(button);
    ASSERT_EQ(Scratch->Exec(QStringLiteral("DELETE FROM back")), QString());
    auto *w =
        qobject_cast<TfmMyDataImport *>(ShowDataImportWizard(Db.get(), QStringLiteral("back")));
    ASSERT_TRUE(w);
    w->rgImportType()->button(itXML)->setChecked(true);
    w->edSourceFileName()->setText(file);
    w->ImportEngine()->Options().CommitType = ctCommitWhenDone;
    TImportMapPage *page = ToMapPage(w, itXML);
    ASSERT_TRUE(page);
    QTest::mouseClick(page->findChild<QPushButton *>(QStringLiteral("btnAutoFill")),
                      Qt::LeftButton);
    ASSERT_EQ(page->Map().CollectMapLines(), QStringList({"id=id", "tm=tm", "t3=t3"}));
    ASSERT_NO_FATAL_FAILURE(ChooseModeType(w, button));
    ASSERT_NO_FATAL_FAILURE(RunToTheEndAndSucceed(w));
    EXPECT_EQ(Rows(all.arg(QStringLiteral("back"))), Rows(all.arg(QStringLiteral("spans"))));
    w->WaitThread();
    delete w;
  }
}

// A whole number of sixteen digits that a double holds exactly arrives
// with all its digits from an XLSX sheet, in every mode type: into a BIGINT
// it was refused as "1.23456789012346E15", into a DECIMAL its last digit
// was rounded away. A fraction still keeps fifteen digits.
TEST_F(ImportWizardEnv, SixteenDigitWholeNumbersArriveWholeFromAnXlsxSheet) {
  ASSERT_EQ(Scratch->Exec(QStringLiteral("CREATE TABLE wide (id INT PRIMARY KEY, big BIGINT, "
                                         "dec20 DECIMAL(20,0), f DOUBLE)")),
            QString());
  // The sheet as a program that writes every digit of its doubles has it
  // (LibreOffice itself writes fifteen).
  auto row = [](int r, const char *big, const char *dec, const char *f) {
    return QStringLiteral("<row r=\"%1\"><c r=\"A%1\"><v>%1</v></c><c r=\"B%1\"><v>%2</v></c>"
                          "<c r=\"C%1\"><v>%3</v></c><c r=\"D%1\"><v>%4</v></c></row>")
        .arg(r)
        .arg(QLatin1String(big), QLatin1String(dec), QLatin1String(f))
        .toUtf8();
  };
  const QString file = Dir.filePath(QStringLiteral("wide.xlsx"));
  {
    TFileStream out(file, fmCreate);
    TZipWriter zip(&out);
    zip.AddBytes(QStringLiteral("[Content_Types].xml"),
                 "<?xml version=\"1.0\" encoding=\"UTF-8\"?><Types xmlns=\"http://schemas."
                 "openxmlformats.org/package/2006/content-types\"><Default Extension=\"rels\" "
                 "ContentType=\"application/vnd.openxmlformats-package.relationships+xml\"/>"
                 "<Default Extension=\"xml\" ContentType=\"application/xml\"/><Override "
                 "PartName=\"/xl/workbook.xml\" ContentType=\"application/vnd.openxmlformats-"
                 "officedocument.spreadsheetml.sheet.main+xml\"/><Override PartName=\"/xl/"
                 "worksheets/sheet1.xml\" ContentType=\"application/vnd.openxmlformats-"
                 "officedocument.spreadsheetml.worksheet+xml\"/></Types>");
    zip.AddBytes(
        QStringLiteral("_rels/.rels"),
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?><Relationships xmlns=\"http://"
        "schemas.openxmlformats.org/package/2006/relationships\"><Relationship Id=\"rId1\" "
        "Type=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships/"
        "officeDocument\" Target=\"xl/workbook.xml\"/></Relationships>");
    zip.AddBytes(QStringLiteral("xl/workbook.xml"),
                 "<?xml version=\"1.0\" encoding=\"UTF-8\"?><workbook xmlns=\"http://schemas."
                 "openxmlformats.org/spreadsheetml/2006/main\" xmlns:r=\"http://schemas."
                 "openxmlformats.org/officeDocument/2006/relationships\"><sheets><sheet "
                 "name=\"Wide\" sheetId=\"1\" r:id=\"rId1\"/></sheets></workbook>");
    zip.AddBytes(
        QStringLiteral("xl/_rels/workbook.xml.rels"),
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?><Relationships xmlns=\"http://"
        "schemas.openxmlformats.org/package/2006/relationships\"><Relationship Id=\"rId1\" "
        "Type=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships/"
        "worksheet\" Target=\"worksheets/sheet1.xml\"/></Relationships>");
    zip.AddBytes(QStringLiteral("xl/worksheets/sheet1.xml"),
                 "<?xml version=\"1.0\" encoding=\"UTF-8\"?><worksheet xmlns=\"http://schemas."
                 "openxmlformats.org/spreadsheetml/2006/main\"><sheetData>" +
                     row(1, "1234567890123456", "9007199254740992", "0.1234567890123456") +
                     row(2, "-9007199254740992", "1000000000000001", "1234567890123456") +
                     "</sheetData></worksheet>");
    zip.Finish();
  }
  for (const char *button : {"Universal mode", "Single commands", "Batch insert"}) {
    SCOPED_TRACE(button);
    ASSERT_EQ(Scratch->Exec(QStringLiteral("DELETE FROM wide")), QString());
    auto *w =
        qobject_cast<TfmMyDataImport *>(ShowDataImportWizard(Db.get(), QStringLiteral("wide")));
    ASSERT_TRUE(w);
    w->rgImportType()->button(itXlsx)->setChecked(true);
    w->edSourceFileName()->setText(file);
    w->ImportEngine()->Formats().Settings.DecimalSeparator = u'.';
    w->ImportEngine()->Options().CommitType = ctCommitWhenDone;
    TImportMapPage *page = ToMapPage(w, itXlsx);
    ASSERT_TRUE(page);
    page->AutoFill();
    ASSERT_NO_FATAL_FAILURE(ChooseModeType(w, button));
    ASSERT_NO_FATAL_FAILURE(RunToTheEndAndSucceed(w));
    EXPECT_EQ(Rows(QStringLiteral("SELECT id, big, dec20, f FROM wide ORDER BY id")),
              QStringList({"1\t1234567890123456\t9007199254740992\t0.123456789012346",
                           "2\t-9007199254740992\t1000000000000001\t1.234567890123456e15"}));
    w->WaitThread();
    delete w;
  }
}

// Times and date-times exported to an XLSX sheet are day numbers to the
// millisecond; imported back they keep their milliseconds, in every mode
// type (the finer digits a day number cannot hold are gone).
TEST_F(ImportWizardEnv, MillisecondsComeBackFromAnExportedXlsxSheet) {
  ASSERT_EQ(Scratch->Exec(QStringLiteral("CREATE TABLE micro (id INT PRIMARY KEY, dt DATETIME(6), "
                                         "tm TIME(6), ts TIMESTAMP(3) NULL, d0 DATETIME)")),
            QString());
  ASSERT_EQ(Scratch->Exec(QStringLiteral(
                "INSERT INTO micro VALUES (1, '2024-02-29 13:45:06.123456', '13:45:06.5', "
                "'2024-02-29 13:45:06.125', '2024-02-29 13:45:06'), "
                "(2, '1999-12-31 23:59:59.999999', '00:00:00.000123', NULL, NULL)")),
            QString());
  ASSERT_EQ(Scratch->Exec(QStringLiteral("CREATE TABLE back LIKE micro")), QString());
  Db->setProperty("ExportDir", Dir.path());
  const QString file = ExportedByTheWizard(Db.get(), QStringLiteral("micro"), aeXlsx);
  ASSERT_FALSE(file.isEmpty());
  for (const char *button : {"Universal mode", "Single commands", "Batch insert"}) {
    SCOPED_TRACE(button);
    ASSERT_EQ(Scratch->Exec(QStringLiteral("DELETE FROM back")), QString());
    auto *w =
        qobject_cast<TfmMyDataImport *>(ShowDataImportWizard(Db.get(), QStringLiteral("back")));
    ASSERT_TRUE(w);
    w->rgImportType()->button(itXlsx)->setChecked(true);
    w->edSourceFileName()->setText(file);
    w->ImportEngine()->Options().CommitType = ctCommitWhenDone;
    TImportMapPage *page = ToMapPage(w, itXlsx);
    ASSERT_TRUE(page);
    QTest::mouseClick(page->findChild<QPushButton *>(QStringLiteral("btnAutoFill")),
                      Qt::LeftButton);
    page->edSkip()->setValue(1);
    ASSERT_NO_FATAL_FAILURE(ChooseModeType(w, button));
    ASSERT_NO_FATAL_FAILURE(RunToTheEndAndSucceed(w));
    EXPECT_EQ(Rows(QStringLiteral("SELECT * FROM back ORDER BY id")),
              QStringList({"1\t2024-02-29 13:45:06.123000\t13:45:06.500000\t"
                           "2024-02-29 13:45:06.125\t2024-02-29 13:45:06",
                           "2\t1999-12-31 23:59:59.999000\t00:00:00.000000\tNULL\tNULL"}));
    w->WaitThread();
    delete w;
  }
}

// The values of an ODS sheet's time and date-time cells keep their
// fractions of a second: LibreOffice reads them from the sheet the wizard
// writes.
TEST_F(ImportWizardEnv, AnOdsSheetsTimeCellsHoldTheirMilliseconds) {
  ASSERT_EQ(Scratch->Exec(QStringLiteral("CREATE TABLE micro (id INT PRIMARY KEY, dt DATETIME(6), "
                                         "tm TIME(6), d0 DATETIME)")),
            QString());
  ASSERT_EQ(
      Scratch->Exec(QStringLiteral("INSERT INTO micro VALUES (1, '2024-02-29 13:45:06.123456', "
                                   "'13:45:06.5', '2024-02-29 13:45:06')")),
      QString());
  Db->setProperty("ExportDir", Dir.path());
  const QString file = ExportedByTheWizard(Db.get(), QStringLiteral("micro"), aeODS);
  ASSERT_FALSE(file.isEmpty());
  QString error;
  const QString flat = QString::fromUtf8(
      ConvertWithLibreOffice(file, QStringLiteral("fods"), QStringLiteral("fods"), error));
  ASSERT_FALSE(flat.isEmpty()) << S(error);
  QStringList cells;
  const QRegularExpression typed(
      QStringLiteral("office:value-type=\"(date|time)\" office:\\1-value=\"([^\"]*)\""));
  for (auto it = typed.globalMatch(flat); it.hasNext();)
    cells << it.next().captured(2);
  // (LibreOffice keeps hundredths of a second of a date-time.)
  EXPECT_EQ(cells, (QStringList{"2024-02-29T13:45:06.12", "PT13H45M06.5S", "2024-02-29T13:45:06"}));
  const QString content =
      QString::fromUtf8(ReadPackageParts(file).value(QStringLiteral("content.xml")));
  for (const char *value :
       {"office:date-value=\"2024-02-29T13:45:06.123456\"",
        "office:time-value=\"PT13H45M06.500000S\"", "office:date-value=\"2024-02-29T13:45:06\""})
    EXPECT_TRUE(content.contains(QLatin1String(value))) << value;
}

// Texts with tabs and other control characters exported to a CSV file come
// back from it as they were: the export quotes them, and a quoted value
// keeps what it holds.
TEST_F(ImportWizardEnv, TextsWithTabsComeBackFromAnExportedCsv) {
  ASSERT_EQ(Scratch->Exec(QStringLiteral("CREATE TABLE notes (id INT PRIMARY KEY, note TEXT) "
                                         "CHARACTER SET utf8mb4")),
            QString());
  ASSERT_EQ(Scratch->Exec(QStringLiteral("CREATE TABLE back LIKE notes")), QString());
  ASSERT_EQ(Scratch->Exec(QStringLiteral(
                "INSERT INTO notes VALUES (1, 'a\\tb'), (2, '\\ttwo\\t\\r\\nlines\\t'), "
                "(3, CONCAT('esc', CHAR(27), '[0m', CHAR(1))), (4, 'plain, \\\"quoted\\\"')")),
            QString());
  Db->setProperty("ExportDir", Dir.path());
  const QString file = ExportedByTheWizard(Db.get(), QStringLiteral("notes"), aeCSV);
  ASSERT_FALSE(file.isEmpty());
  TfmMyDataImport *w = CsvWizard(QStringLiteral("back"), file);
  ASSERT_TRUE(w);
  w->ImportEngine()->SetDelimiter(',');
  w->ImportEngine()->SetCSVSkipLines(1); // the captions
  // the file read on the CSV page says nothing
  TMessagesShown shown;
  const QStringList &said = shown.Messages;
  ASSERT_NO_FATAL_FAILURE(MapByName(w));
  ASSERT_EQ(said, QStringList());
  ASSERT_NO_FATAL_FAILURE(RunToTheEndAndSucceed(w));
  const QString all = QStringLiteral("SELECT id, HEX(note) FROM %1 ORDER BY id");
  EXPECT_EQ(Rows(all.arg(QStringLiteral("back"))), Rows(all.arg(QStringLiteral("notes"))));
  EXPECT_EQ(Rows(QStringLiteral("SELECT COUNT(*) FROM back")), QStringList{"4"});
  w->WaitThread();
  delete w;
}

// Dates of a workbook or a database as other programs write them, read
// under a short date format with a two-digit year (a US locale's "M/d/yy")
// and under one with the month's name: each reader hands the day on as
// text in that format, and every year arrives in its own century, the day
// zero of date-time numbers (30 December 1899) and the days after it up to
// 1 March 1900 too, one day for each number. LibreOffice writes the XLSX, XLS and DBF
// files; the Access database is written page by page and read as a table
// and through a query.
TEST_F(ImportWizardEnv, DatesOfEveryCenturyArriveUnderATwoDigitYearFormat) {
  ASSERT_EQ(Scratch->Exec(QStringLiteral("CREATE TABLE dates (id INT PRIMARY KEY, d DATE, "
                                         "dt DATETIME)")),
            QString());
  const struct {
    int Id;
    const char *Date, *DateTime;
  } days[] = {{1, "1850-06-15", "1850-06-15T10:20:30"}, {2, "1949-12-31", "1900-03-01T08:09:10"},
              {3, "2024-02-29", "2024-02-29T23:59:59"}, {4, "1899-12-29", "1899-12-29T18:00:00"},
              {5, "1600-01-02", "9999-12-31T23:59:59"}, {6, "1899-12-30", "1899-12-30T00:00:00"},
              {7, "1899-12-31", "1900-01-01T06:00:00"}, {8, "1900-02-28", "1900-01-10T00:00:01"}};
  QStringList expected;
  QString rows = QStringLiteral(
      "<table:table-row><table:table-cell office:value-type=\"string\"><text:p>id</text:p>"
      "</table:table-cell><table:table-cell office:value-type=\"string\"><text:p>d</text:p>"
      "</table:table-cell><table:table-cell office:value-type=\"string\"><text:p>dt</text:p>"
      "</table:table-cell></table:table-row>");
  std::vector<std::vector<QVariant>> accessRows;
  for (const auto &day : days) {
    rows += QStringLiteral(
                "<table:table-row><table:table-cell office:value-type=\"float\" "
                "office:value=\"%1\"><text:p>%1</text:p></table:table-cell>"
                "<table:table-cell table:style-name=\"d\" office:value-type=\"date\" "
                "office:date-value=\"%2\"><text:p>%2</text:p></table:table-cell>"
                "<table:table-cell table:style-name=\"dt\" office:value-type=\"date\" "
                "office:date-value=\"%3\"><text:p>%3</text:p></table:table-cell></table:table-row>")
                .arg(day.Id)
                .arg(QLatin1String(day.Date), QLatin1String(day.DateTime));
    expected << QStringLiteral("%1\t%2\t%3")
                    .arg(day.Id)
                    .arg(QLatin1String(day.Date),
                         QString::fromLatin1(day.DateTime).replace(u'T', u' '));
    accessRows.push_back(
        {day.Id, QDateTime(QDate::fromString(QLatin1String(day.Date), Qt::ISODate), QTime(0, 0)),
         QDateTime::fromString(QLatin1String(day.DateTime), Qt::ISODate)});
  }
  const QString fods = Dir.filePath(QStringLiteral("dates.fods"));
  WriteFile(fods, (QStringLiteral(R"(<?xml version="1.0" encoding="UTF-8"?>
<office:document xmlns:office="urn:oasis:names:tc:opendocument:xmlns:office:1.0"
 xmlns:table="urn:oasis:names:tc:opendocument:xmlns:table:1.0"
 xmlns:text="urn:oasis:names:tc:opendocument:xmlns:text:1.0"
 xmlns:style="urn:oasis:names:tc:opendocument:xmlns:style:1.0"
 xmlns:number="urn:oasis:names:tc:opendocument:xmlns:datastyle:1.0"
 office:version="1.2" office:mimetype="application/vnd.oasis.opendocument.spreadsheet">
<office:automatic-styles>
<number:date-style style:name="N1"><number:month/><number:text>/</number:text>
<number:day/><number:text>/</number:text><number:year number:style="long"/></number:date-style>
<number:date-style style:name="N2"><number:month/><number:text>/</number:text>
<number:day/><number:text>/</number:text><number:year number:style="long"/>
<number:text> </number:text><number:hours number:style="long"/><number:text>:</number:text>
<number:minutes number:style="long"/><number:text>:</number:text><number:seconds number:style="long"/></number:date-style>
<style:style style:name="d" style:family="table-cell" style:data-style-name="N1"/>
<style:style style:name="dt" style:family="table-cell" style:data-style-name="N2"/>
</office:automatic-styles>
<office:body><office:spreadsheet><table:table table:name="Dates">)") +
                   rows +
                   QStringLiteral("</table:table></office:spreadsheet></office:body>"
                                  "</office:document>"))
                      .toUtf8());
  const QString mdb = Dir.filePath(QStringLiteral("dates.mdb"));
  WriteFile(mdb, jetfix::Database({jetfix::Table{
                     "Dates",
                     {{"id", jetfix::Long}, {"d", jetfix::DateTime}, {"dt", jetfix::DateTime}},
                     accessRows}}));

  const struct {
    TImportType Type;
    const char *Filter, *Ext;
    bool Query = false; // an Access query in place of its table
  } cases[] = {{itXlsx, "xlsx:Calc MS Excel 2007 XML", "xlsx"},
               {itXLS, "xls:MS Excel 97", "xls"},
               {itDBF, "dbf:dBase:76", "dbf"},
               {itCSV, "csv:Text - txt - csv (StarCalc):44,34,76,1,,0,false,true,true", "csv"},
               {itMDB, nullptr, nullptr},
               {itMDB, nullptr, nullptr, true}};
  for (const char *format : {"M/d/yy", "dd MMM yyyy"})
    for (const auto &c : cases) {
      // LibreOffice writes the dates of a CSV and the date-times of a DBF as
      // text in the first form.
      if ((c.Type == itCSV || c.Type == itDBF) && format != std::string("M/d/yy"))
        continue;
      SCOPED_TRACE(std::string(ImportTypeName(c.Type)) + (c.Query ? " query" : "") + " under " +
                   format);
      QString file = mdb;
      if (c.Filter) {
        QString error;
        const QByteArray bytes =
            ConvertWithLibreOffice(fods, QLatin1String(c.Filter), QLatin1String(c.Ext), error);
        ASSERT_FALSE(bytes.isNull()) << S(error);
        file = Dir.filePath(QStringLiteral("dates.") + QLatin1String(c.Ext));
        WriteFile(file, bytes);
      }
      ASSERT_EQ(Scratch->Exec(QStringLiteral("DELETE FROM dates")), QString());
      auto *w =
          qobject_cast<TfmMyDataImport *>(ShowDataImportWizard(Db.get(), QStringLiteral("dates")));
      ASSERT_TRUE(w);
      w->rgImportType()->button(c.Type)->setChecked(true);
      w->edSourceFileName()->setText(file);
      TImportEngine *e = w->ImportEngine();
      e->Formats().Settings.ShortDateFormat = QLatin1String(format);
      e->Formats().Settings.DateSeparator = u'/';
      e->Formats().Settings.DecimalSeparator = u'.';
      e->SetImportModeType(imtBatchInsert);
      e->Options().CommitType = ctCommitWhenDone;
      e->AccessTableName = QStringLiteral("Dates");
      e->SetDelimiter(',');
      e->SetQuote('"');
      w->EngineToControls();
      w->resize(1000, 640);
      w->aNext()->trigger();
      if (c.Type == itMDB) {
        ASSERT_EQ(w->pcWizard()->ActivePage(), w->Page(ipMDBSource));
        if (c.Query) {
          w->raMDBSQL()->setChecked(true);
          w->frmMDBSQL()->setPlainText(QStringLiteral("SELECT id, d, dt FROM Dates"));
        }
        w->aNext()->trigger();
      }
      ASSERT_EQ(w->pcWizard()->ActivePage(), w->Page(ImportMappingPage(c.Type)));
      TImportMapPage *page = w->MapPage(c.Type);
      if (c.Type == itXLS) {
        QTest::mouseClick(page->findChild<QPushButton *>(QStringLiteral("buXLSFillCols")),
                          Qt::LeftButton);
        qobject_cast<TImportXLSMapPage *>(page)->edXLSSkipRows()->setValue(1);
      } else if (c.Type == itDBF) {
        page->frLists()->aAutoFill()->trigger();
      } else if (c.Type == itMDB) {
        page->AutoFill();
      } else if (c.Type == itCSV) {
        page->AutoFill();
        page->edSkip()->setValue(1);
      } else {
        QTest::mouseClick(page->findChild<QPushButton *>(QStringLiteral("btnAutoFill")),
                          Qt::LeftButton);
        page->edSkip()->setValue(1);
      }
      EXPECT_EQ(page->Map().Count(), 3);
      ASSERT_NO_FATAL_FAILURE(RunToTheEndAndSucceed(w));
      EXPECT_EQ(Rows(QStringLiteral("SELECT id, d, dt FROM dates ORDER BY id")), expected);
      w->WaitThread();
      delete w;
    }
}

// LibreOffice writes the formulas of a sheet it has not worked out again
// with the number 0 in place of their text result. A formula of texts and
// "&" arrives as its text; one whose text cannot be worked out here fails
// the run, naming its cell, where it arrived as "0"; numbers stay as held.
TEST_F(ImportWizardEnv, TextFormulasOfALibreOfficeWorkbookArriveAsTextOrFailTheRun) {
  const struct {
    const char *Formula, *Shown;
    const char *Name;  // what arrives, or nullptr for a failed run
    const char *Error; // then a part of the log
  } cases[] = {
      {"of:=&quot;Grüße, &quot;&amp;(&quot;Ж&quot;&amp;&quot;!&quot;)", "Grüße, Ж!", "Grüße, Ж!",
       nullptr},
      {"of:=UPPER(&quot;äö&quot;)", "ÄÖ", nullptr,
       "Cell B2 holds a formula whose text the file does not store (it holds the number 0 in its "
       "place): save the workbook as XLSX or ODS in a spreadsheet program and import that file."},
  };
  int n = 0;
  for (const auto &c : cases) {
    SCOPED_TRACE(c.Formula);
    ASSERT_EQ(Scratch->Exec(QStringLiteral("DELETE FROM t")), QString());
    const QString fods = Dir.filePath(QStringLiteral("formulas%1.fods").arg(++n));
    WriteFile(fods, QString::fromUtf8(R"(<?xml version="1.0" encoding="UTF-8"?>
<office:document xmlns:office="urn:oasis:names:tc:opendocument:xmlns:office:1.0"
 xmlns:table="urn:oasis:names:tc:opendocument:xmlns:table:1.0"
 xmlns:text="urn:oasis:names:tc:opendocument:xmlns:text:1.0"
 xmlns:of="urn:oasis:names:tc:opendocument:xmlns:of:1.2"
 office:version="1.2" office:mimetype="application/vnd.oasis.opendocument.spreadsheet">
<office:body><office:spreadsheet><table:table table:name="F">
<table:table-row><table:table-cell office:value-type="string"><text:p>id</text:p></table:table-cell>
<table:table-cell office:value-type="string"><text:p>name</text:p></table:table-cell>
<table:table-cell office:value-type="string"><text:p>amount</text:p></table:table-cell></table:table-row>
<table:table-row><table:table-cell office:value-type="float" office:value="1"><text:p>1</text:p></table:table-cell>
<table:table-cell table:formula="%1" office:value-type="string" office:string-value="%2"><text:p>%2</text:p></table:table-cell>
<table:table-cell table:formula="of:=[.A2]*2.5" office:value-type="float" office:value="2.5"><text:p>2.5</text:p></table:table-cell></table:table-row>
</table:table></office:spreadsheet></office:body></office:document>
)")
                        .arg(QString::fromUtf8(c.Formula), QString::fromUtf8(c.Shown))
                        .toUtf8());
    QString error;
    const QByteArray bytes = ConvertWithLibreOffice(fods, QStringLiteral("xls:MS Excel 97"),
                                                    QStringLiteral("xls"), error);
    ASSERT_FALSE(bytes.isNull()) << S(error);
    const QString file = Dir.filePath(QStringLiteral("formulas%1.xls").arg(n));
    WriteFile(file, bytes);

    auto *w = qobject_cast<TfmMyDataImport *>(ShowDataImportWizard(Db.get(), QStringLiteral("t")));
    ASSERT_TRUE(w);
    w->rgImportType()->button(itXLS)->setChecked(true);
    w->edSourceFileName()->setText(file);
    TImportEngine *e = w->ImportEngine();
    e->Formats().Settings.DecimalSeparator = u'.';
    e->SetImportModeType(imtSingleCommands);
    e->Options().CommitType = ctCommitWhenDone;
    TImportMapPage *page = ToMapPage(w, itXLS);
    ASSERT_TRUE(page);
    QTest::mouseClick(page->findChild<QPushButton *>(QStringLiteral("buXLSFillCols")),
                      Qt::LeftButton);
    qobject_cast<TImportXLSMapPage *>(page)->edXLSSkipRows()->setValue(1);
    while (w->pcWizard()->ActivePage() != w->tsFinish() && w->aNext()->isEnabled())
      w->aNext()->trigger();
    ASSERT_EQ(w->pcWizard()->ActivePage(), w->tsFinish());
    Run(w);
    QString log;
    for (const auto &line : w->ProgressFrame()->Progress().Log())
      log += line.Text + QLatin1Char('\n');
    if (c.Name) {
      EXPECT_EQ(S(w->ProgressFrame()->Progress().StateString()), "Import finished successfully!")
          << S(log);
      EXPECT_EQ(Rows(QStringLiteral("SELECT id, name, amount FROM t")),
                QStringList({QStringLiteral("1\t") + QString::fromUtf8(c.Name) + "\t2.50"}));
    } else {
      EXPECT_NE(S(w->ProgressFrame()->Progress().StateString()), "Import finished successfully!");
      EXPECT_TRUE(log.contains(QString::fromUtf8(c.Error))) << S(log);
      EXPECT_EQ(Rows(QStringLiteral("SELECT COUNT(*) FROM t WHERE name = '0'")),
                QStringList({"0"}));
    }
    w->WaitThread();
    delete w;
  }
}

// A time of day read into a DATETIME column is the time on the day zero
// of date-time numbers, in a batch as in single commands: the batch wrote
// the time alone, which the server read as a date ("06:00:00" became
// 2006-00-00). LibreOffice writes the time cells to XLSX and to CSV.
TEST_F(ImportWizardEnv, ATimeOfDayIntoADateTimeColumnIsTheSameInEveryMode) {
  ASSERT_EQ(Scratch->Exec(QStringLiteral("CREATE TABLE times (id INT PRIMARY KEY, t TIME, "
                                         "dt DATETIME)")),
            QString());
  auto time = [](const char *v) {
    return QStringLiteral("<table:table-cell table:style-name=\"t\" office:value-type=\"time\" "
                          "office:time-value=\"%1\"><text:p>%1</text:p></table:table-cell>")
        .arg(QLatin1String(v));
  };
  auto row = [&](int id, const char *v) {
    return QStringLiteral("<table:table-row><table:table-cell office:value-type=\"float\" "
                          "office:value=\"%1\"><text:p>%1</text:p></table:table-cell>")
               .arg(id) +
           time(v) + time(v) + QStringLiteral("</table:table-row>");
  };
  const QString fods = Dir.filePath(QStringLiteral("times.fods"));
  WriteFile(fods, (QStringLiteral(R"(<?xml version="1.0" encoding="UTF-8"?>
<office:document xmlns:office="urn:oasis:names:tc:opendocument:xmlns:office:1.0"
 xmlns:table="urn:oasis:names:tc:opendocument:xmlns:table:1.0"
 xmlns:text="urn:oasis:names:tc:opendocument:xmlns:text:1.0"
 xmlns:style="urn:oasis:names:tc:opendocument:xmlns:style:1.0"
 xmlns:number="urn:oasis:names:tc:opendocument:xmlns:datastyle:1.0"
 office:version="1.2" office:mimetype="application/vnd.oasis.opendocument.spreadsheet">
<office:automatic-styles>
<number:time-style style:name="N1"><number:hours number:style="long"/><number:text>:</number:text>
<number:minutes number:style="long"/><number:text>:</number:text><number:seconds number:style="long"/></number:time-style>
<style:style style:name="t" style:family="table-cell" style:data-style-name="N1"/>
</office:automatic-styles>
<office:body><office:spreadsheet><table:table table:name="Times">)") +
                   row(1, "PT06H00M00S") + row(2, "PT23H59M59S") +
                   QStringLiteral("</table:table></office:spreadsheet></office:body>"
                                  "</office:document>"))
                      .toUtf8());
  const struct {
    TImportType Type;
    const char *Filter, *Ext;
  } files[] = {{itXlsx, "xlsx:Calc MS Excel 2007 XML", "xlsx"},
               {itCSV, "csv:Text - txt - csv (StarCalc):44,34,76,1,,0,false,true,true", "csv"}};
  for (const auto &f : files)
    for (const TImportModeType mode : {imtBatchInsert, imtSingleCommands}) {
      SCOPED_TRACE(std::string(ImportTypeName(f.Type)) +
                   (mode == imtBatchInsert ? " in a batch" : " in single commands"));
      QString error;
      const QByteArray bytes =
          ConvertWithLibreOffice(fods, QLatin1String(f.Filter), QLatin1String(f.Ext), error);
      ASSERT_FALSE(bytes.isNull()) << S(error);
      const QString file = Dir.filePath(QStringLiteral("times.") + QLatin1String(f.Ext));
      WriteFile(file, bytes);
      ASSERT_EQ(Scratch->Exec(QStringLiteral("DELETE FROM times")), QString());
      auto *w =
          qobject_cast<TfmMyDataImport *>(ShowDataImportWizard(Db.get(), QStringLiteral("times")));
      ASSERT_TRUE(w);
      w->rgImportType()->button(f.Type)->setChecked(true);
      w->edSourceFileName()->setText(file);
      TImportEngine *e = w->ImportEngine();
      e->SetDelimiter(',');
      e->SetQuote('"');
      e->SetImportModeType(mode);
      e->Options().CommitType = ctCommitWhenDone;
      TImportMapPage *page = ToMapPage(w, f.Type);
      ASSERT_TRUE(page);
      page->AutoFill();
      EXPECT_EQ(page->Map().Count(), 3);
      ASSERT_NO_FATAL_FAILURE(RunToTheEndAndSucceed(w));
      EXPECT_EQ(
          Rows(QStringLiteral("SELECT id, t, dt FROM times ORDER BY id")),
          QStringList({"1\t06:00:00\t1899-12-30 06:00:00", "2\t23:59:59\t1899-12-30 23:59:59"}));
      w->WaitThread();
      delete w;
    }
}

// A cell shown in elapsed hours ("[h]:mm:ss") holds a span of time: one of
// a day or more arrives in a TIME column with its days, as the sheet shows
// it, where the time of day alone (01:30:00 for 25:30:00) was written.
TEST_F(ImportWizardEnv, SpansShownInElapsedHoursArriveWithTheirDays) {
  ASSERT_EQ(Scratch->Exec(QStringLiteral("CREATE TABLE spans (id INT PRIMARY KEY, tm TIME)")),
            QString());
  auto row = [](int id, const char *v) {
    return QStringLiteral("<table:table-row><table:table-cell office:value-type=\"float\" "
                          "office:value=\"%1\"><text:p>%1</text:p></table:table-cell>"
                          "<table:table-cell table:style-name=\"e\" office:value-type=\"time\" "
                          "office:time-value=\"%2\"><text:p>%2</text:p></table:table-cell>"
                          "</table:table-row>")
        .arg(id)
        .arg(QLatin1String(v));
  };
  const QString fods = Dir.filePath(QStringLiteral("spans.fods"));
  WriteFile(fods, (QStringLiteral(R"(<?xml version="1.0" encoding="UTF-8"?>
<office:document xmlns:office="urn:oasis:names:tc:opendocument:xmlns:office:1.0"
 xmlns:table="urn:oasis:names:tc:opendocument:xmlns:table:1.0"
 xmlns:text="urn:oasis:names:tc:opendocument:xmlns:text:1.0"
 xmlns:style="urn:oasis:names:tc:opendocument:xmlns:style:1.0"
 xmlns:number="urn:oasis:names:tc:opendocument:xmlns:datastyle:1.0"
 office:version="1.2" office:mimetype="application/vnd.oasis.opendocument.spreadsheet">
<office:automatic-styles>
<number:time-style style:name="N1" number:truncate-on-overflow="false"><number:hours/>
<number:text>:</number:text><number:minutes number:style="long"/><number:text>:</number:text>
<number:seconds number:style="long"/></number:time-style>
<style:style style:name="e" style:family="table-cell" style:data-style-name="N1"/>
</office:automatic-styles>
<office:body><office:spreadsheet><table:table table:name="Spans">)") +
                   row(1, "PT25H30M00S") + row(2, "PT100H00M00S") + row(3, "PT06H00M00S") +
                   row(4, "PT24H00M00S") +
                   QStringLiteral("</table:table></office:spreadsheet></office:body>"
                                  "</office:document>"))
                      .toUtf8());
  const struct {
    TImportType Type;
    const char *Filter, *Ext;
  } files[] = {{itXlsx, "xlsx:Calc MS Excel 2007 XML", "xlsx"}, {itXLS, "xls:MS Excel 97", "xls"}};
  for (const auto &f : files) {
    QString error;
    const QByteArray bytes =
        ConvertWithLibreOffice(fods, QLatin1String(f.Filter), QLatin1String(f.Ext), error);
    ASSERT_FALSE(bytes.isNull()) << S(error);
    const QString file = Dir.filePath(QStringLiteral("spans.") + QLatin1String(f.Ext));
    WriteFile(file, bytes);
    for (const TImportModeType mode : {imtUniversal, imtBatchInsert, imtSingleCommands}) {
      SCOPED_TRACE(std::string(ImportTypeName(f.Type)) + " " + std::to_string(int(mode)));
      ASSERT_EQ(Scratch->Exec(QStringLiteral("DELETE FROM spans")), QString());
      auto *w =
          qobject_cast<TfmMyDataImport *>(ShowDataImportWizard(Db.get(), QStringLiteral("spans")));
      ASSERT_TRUE(w);
      w->rgImportType()->button(f.Type)->setChecked(true);
      w->edSourceFileName()->setText(file);
      w->ImportEngine()->SetImportModeType(mode);
      w->ImportEngine()->Options().CommitType = ctCommitWhenDone;
      TImportMapPage *page = ToMapPage(w, f.Type);
      ASSERT_TRUE(page);
      if (f.Type == itXLS)
        QTest::mouseClick(page->findChild<QPushButton *>(QStringLiteral("buXLSFillCols")),
                          Qt::LeftButton);
      else
        page->AutoFill();
      ASSERT_NO_FATAL_FAILURE(RunToTheEndAndSucceed(w));
      EXPECT_EQ(Rows(QStringLiteral("SELECT id, tm FROM spans ORDER BY id")),
                QStringList({"1\t25:30:00", "2\t100:00:00", "3\t06:00:00", "4\t24:00:00"}));
      w->WaitThread();
      delete w;
    }
  }
}

// An XLSX cell in a time-only number format (a clock with AM/PM, elapsed
// hours, minutes and seconds, tenths of a second) shows its time on the
// page and arrives in a TIME column as that time: "AM/PM" holds no month.
TEST_F(ImportWizardEnv, TimeOnlyNumberFormatsOfAnXlsxSheetShowAndArriveAsTimes) {
  ASSERT_EQ(Scratch->Exec(QStringLiteral("CREATE TABLE clock (id INT PRIMARY KEY, a TIME, b TIME, "
                                         "c TIME, d TIME, e TIME(1))")),
            QString());
  // LibreOffice writes these as "hh:mm:ss\ AM/PM", "h:mm\ AM/PM", "[h]:mm",
  // "mm:ss" and "h:mm:ss.0".
  const char *const styles[] = {
      "<number:hours number:style=\"long\"/><number:text>:</number:text><number:minutes "
      "number:style=\"long\"/><number:text>:</number:text><number:seconds number:style=\"long\"/>"
      "<number:text> </number:text><number:am-pm/>",
      "<number:hours/><number:text>:</number:text><number:minutes number:style=\"long\"/>"
      "<number:text> </number:text><number:am-pm/>",
      "<number:hours/><number:text>:</number:text><number:minutes number:style=\"long\"/>",
      "<number:minutes number:style=\"long\"/><number:text>:</number:text><number:seconds "
      "number:style=\"long\"/>",
      "<number:hours/><number:text>:</number:text><number:minutes number:style=\"long\"/>"
      "<number:text>:</number:text><number:seconds number:style=\"long\" "
      "number:decimal-places=\"1\"/>"};
  const char *const values[] = {"PT14H05M06S", "PT14H05M00S", "PT26H05M00S", "PT00H05M30S",
                                "PT01H02M03.4S"};
  QString automatic, cells;
  for (int i = 0; i < 5; ++i) {
    automatic += QStringLiteral("<number:time-style style:name=\"N%1\"%2>%3</number:time-style>"
                                "<style:style style:name=\"c%1\" style:family=\"table-cell\" "
                                "style:data-style-name=\"N%1\"/>")
                     .arg(i)
                     .arg(QLatin1String(i == 2 ? " number:truncate-on-overflow=\"false\"" : ""),
                          QLatin1String(styles[i]));
    cells += QStringLiteral("<table:table-cell table:style-name=\"c%1\" office:value-type=\"time\" "
                            "office:time-value=\"%2\"><text:p>%2</text:p></table:table-cell>")
                 .arg(i)
                 .arg(QLatin1String(values[i]));
  }
  const QString fods = Dir.filePath(QStringLiteral("clock.fods"));
  WriteFile(fods,
            (QStringLiteral(R"(<?xml version="1.0" encoding="UTF-8"?>
<office:document xmlns:office="urn:oasis:names:tc:opendocument:xmlns:office:1.0"
 xmlns:table="urn:oasis:names:tc:opendocument:xmlns:table:1.0"
 xmlns:text="urn:oasis:names:tc:opendocument:xmlns:text:1.0"
 xmlns:style="urn:oasis:names:tc:opendocument:xmlns:style:1.0"
 xmlns:number="urn:oasis:names:tc:opendocument:xmlns:datastyle:1.0"
 office:version="1.2" office:mimetype="application/vnd.oasis.opendocument.spreadsheet">
<office:automatic-styles>)") +
             automatic +
             QStringLiteral("</office:automatic-styles><office:body><office:spreadsheet>"
                            "<table:table table:name=\"Clock\"><table:table-row>"
                            "<table:table-cell office:value-type=\"float\" office:value=\"1\">"
                            "<text:p>1</text:p></table:table-cell>") +
             cells +
             QStringLiteral("</table:table-row></table:table></office:spreadsheet>"
                            "</office:body></office:document>"))
                .toUtf8());
  QString error;
  const QByteArray bytes = ConvertWithLibreOffice(
      fods, QStringLiteral("xlsx:Calc MS Excel 2007 XML"), QStringLiteral("xlsx"), error);
  ASSERT_FALSE(bytes.isNull()) << S(error);
  const QString file = Dir.filePath(QStringLiteral("clock.xlsx"));
  WriteFile(file, bytes);
  ASSERT_TRUE(ReadPackageParts(file).value(QStringLiteral("xl/styles.xml")).contains("AM/PM"));
  for (const char *button : {"Universal mode", "Single commands", "Batch insert"}) {
    SCOPED_TRACE(button);
    ASSERT_EQ(Scratch->Exec(QStringLiteral("DELETE FROM clock")), QString());
    auto *w =
        qobject_cast<TfmMyDataImport *>(ShowDataImportWizard(Db.get(), QStringLiteral("clock")));
    ASSERT_TRUE(w);
    w->rgImportType()->button(itXlsx)->setChecked(true);
    w->edSourceFileName()->setText(file);
    w->ImportEngine()->Formats().Settings.LongTimeFormat = QStringLiteral("hh:nn:ss");
    w->ImportEngine()->Options().CommitType = ctCommitWhenDone;
    TImportMapPage *page = ToMapPage(w, itXlsx);
    ASSERT_TRUE(page);
    const QAbstractItemModel *model = page->grPreview()->model();
    QStringList shown;
    for (int col = 0; col < model->columnCount(); ++col)
      shown << model->data(model->index(0, col)).toString();
    EXPECT_EQ(shown,
              QStringList({"1", "14:05:06", "14:05:00", "26:05:00", "00:05:30", "01:02:03.400"}));
    QTest::mouseClick(page->findChild<QPushButton *>(QStringLiteral("btnAutoFill")),
                      Qt::LeftButton);
    ASSERT_NO_FATAL_FAILURE(ChooseModeType(w, button));
    ASSERT_NO_FATAL_FAILURE(RunToTheEndAndSucceed(w));
    EXPECT_EQ(Rows(QStringLiteral("SELECT * FROM clock")),
              QStringList{"1\t14:05:06\t14:05:00\t26:05:00\t00:05:30\t01:02:03.4"});
    w->WaitThread();
    delete w;
  }
}

// A decimal column gets the value the file holds in every mode type, also
// one so small or so large that a floating-point number would write it
// with an exponent.
TEST_F(ImportWizardEnv, SmallDecimalsArriveWholeInEveryModeType) {
  ASSERT_EQ(Scratch->Exec(QStringLiteral("CREATE TABLE decimals (id INT PRIMARY KEY, "
                                         "dc DECIMAL(20,6), db DOUBLE)")),
            QString());
  const QString file = Dir.filePath(QStringLiteral("decimals.csv"));
  WriteFile(file, "1;0,00005;0,00005\n2;-0,000001;-0,000001\n3;1.234,5;1.234,5\n"
                  "4;12345678,25;1e-7\n5;0,0001;0,0001\n");
  const QStringList expected{"1\t0.000050\t0.00005", "2\t-0.000001\t-0.000001",
                             "3\t1234.500000\t1234.5", "4\t12345678.250000\t0.0000001",
                             "5\t0.000100\t0.0001"};
  for (const char *button : {"Universal mode", "Single commands", "Batch insert"}) {
    SCOPED_TRACE(button);
    ASSERT_EQ(Scratch->Exec(QStringLiteral("DELETE FROM decimals")), QString());
    TfmMyDataImport *w = CsvWizard(QStringLiteral("decimals"), file);
    ASSERT_TRUE(w);
    TImportEngine *e = w->ImportEngine();
    e->Formats().Settings.DecimalSeparator = u',';
    e->Formats().Settings.ThousandSeparator = u'.';
    ASSERT_NO_FATAL_FAILURE(MapByName(w));
    ASSERT_NO_FATAL_FAILURE(ChooseModeType(w, button));
    ASSERT_NO_FATAL_FAILURE(RunToTheEndAndSucceed(w));
    EXPECT_EQ(Rows(QStringLiteral("SELECT id, dc, db FROM decimals ORDER BY id")), expected);
    w->WaitThread();
    delete w;
  }
}

// A TIME column takes every value the server has, also hours beyond a day
// and times below zero as the server and the export write them, in every
// mode type.
TEST_F(ImportWizardEnv, TimesBeyondADayArriveInEveryModeType) {
  ASSERT_EQ(Scratch->Exec(QStringLiteral("CREATE TABLE spans (id INT PRIMARY KEY, tm TIME)")),
            QString());
  const QString file = Dir.filePath(QStringLiteral("spans.csv"));
  WriteFile(file, "1;838:59:59\n2;-12:00:00\n3;100:30:00\n4;13:45:06\n5;-838:59:59\n6;\n");
  const QStringList expected{"1\t838:59:59", "2\t-12:00:00",  "3\t100:30:00",
                             "4\t13:45:06",  "5\t-838:59:59", "6\tNULL"};
  for (const char *button : {"Universal mode", "Single commands", "Batch insert"}) {
    SCOPED_TRACE(button);
    ASSERT_EQ(Scratch->Exec(QStringLiteral("DELETE FROM spans")), QString());
    TfmMyDataImport *w = CsvWizard(QStringLiteral("spans"), file);
    ASSERT_TRUE(w);
    ASSERT_NO_FATAL_FAILURE(MapByName(w));
    ASSERT_NO_FATAL_FAILURE(ChooseModeType(w, button));
    ASSERT_NO_FATAL_FAILURE(RunToTheEndAndSucceed(w));
    EXPECT_EQ(Rows(QStringLiteral("SELECT id, tm FROM spans ORDER BY id")), expected);
    w->WaitThread();
    delete w;
  }
}

// The keyed modes find a row by what its key stands for in the file's
// formats: a date and a decimal written as the file writes them find the
// row whose key the server shows in its own form, in every mode type, and
// neither update nothing nor add the row a second time.
// A key left empty in the file is NULL, and NULL is no key: it finds no
// row of the table, not even one whose key is NULL, in every mode type.
// Single commands and batches found those rows and deleted or changed them
// where the universal mode left them.
TEST_F(ImportWizardEnv, AnEmptyKeyFindsNoRowInEveryModeType) {
  ASSERT_EQ(Scratch->Exec(QStringLiteral("CREATE TABLE nk (k INT NULL, v VARCHAR(20))")),
            QString());
  const QString file = Dir.filePath(QStringLiteral("nk.csv"));
  WriteFile(file, ";new-null\n1;new1\n");
  const struct {
    TInfeedMode Mode;
    QStringList Held;
  } modes[] = {
      {TInfeedMode::Update, {"NULL\tn", "1\tnew1", "2\ttwo"}},
      {TInfeedMode::UpdateOrInsert, {"NULL\tn", "NULL\tnew-null", "1\tnew1", "2\ttwo"}},
      {TInfeedMode::Delete, {"NULL\tn", "2\ttwo"}},
  };
  for (const auto &m : modes)
    for (const char *button : {"Universal mode", "Single commands", "Batch insert"}) {
      SCOPED_TRACE("mode " + std::to_string(int(m.Mode)) + ", " + button);
      ASSERT_EQ(Scratch->Exec(QStringLiteral("DELETE FROM nk")), QString());
      ASSERT_EQ(Scratch->Exec(
                    QStringLiteral("INSERT INTO nk VALUES (NULL, 'n'), (1, 'one'), (2, 'two')")),
                QString());
      TfmMyDataImport *w = CsvWizard(QStringLiteral("nk"), file);
      ASSERT_TRUE(w);
      w->ImportEngine()->Options().ImportMode = m.Mode;
      w->ImportEngine()->Options().SetKeyColumns(QStringList{QStringLiteral("k")});
      ASSERT_NO_FATAL_FAILURE(MapByName(w));
      ASSERT_NO_FATAL_FAILURE(ChooseModeType(w, button));
      ASSERT_NO_FATAL_FAILURE(RunToTheEndAndSucceed(w));
      EXPECT_EQ(Rows(QStringLiteral("SELECT k, v FROM nk ORDER BY k, v")), m.Held);
      w->WaitThread();
      delete w;
    }
}

// The keyed modes change the columns the file fills and leave the others
// alone, a NOT NULL column without a default among them, in every mode
// type: a batch no longer copies that column, nor its key and its check,
// into its temporary table. A check of the filled columns still refuses
// its row by line.
TEST_F(ImportWizardEnv, KeyedModesLeaveAColumnTheFileDoesNotFillAloneInEveryModeType) {
  ASSERT_EQ(Scratch->Exec(QStringLiteral(
                "CREATE TABLE kept (id INT PRIMARY KEY, name VARCHAR(20), must INT NOT NULL, "
                "UNIQUE KEY (must), CHECK (must > 0), CHECK (name <> 'refused')) ENGINE=InnoDB")),
            QString());
  const QString file = Dir.filePath(QStringLiteral("kept.csv"));
  WriteFile(file, "1;new\n3;refused\n5;five\n");
  const char *const types[] = {"Universal mode", "Single commands", "Batch insert"};
  const struct {
    TInfeedMode Mode;
    QStringList Held;
    int Errors[3]; // rows refused, by mode type
  } modes[] = {
      {TInfeedMode::Update, {"1\tnew\t10", "2\ttwo\t20", "5\tfive\t50"}, {0, 0, 1}},
      {TInfeedMode::Delete, {"2\ttwo\t20"}, {0, 0, 1}},
      // Only the row the table has not is written, and it cannot be: the
      // rows the table has are passed over without an error.
      {TInfeedMode::InsertNew, {"1\tone\t10", "2\ttwo\t20", "5\told\t50"}, {1, 1, 1}},
  };
  for (const auto &m : modes)
    for (int type = 0; type < 3; ++type) {
      const char *button = types[type];
      SCOPED_TRACE("mode " + std::to_string(int(m.Mode)) + ", " + button);
      ASSERT_EQ(Scratch->Exec(QStringLiteral("DELETE FROM kept")), QString());
      ASSERT_EQ(Scratch->Exec(QStringLiteral(
                    "INSERT INTO kept VALUES (1, 'one', 10), (2, 'two', 20), (5, 'old', 50)")),
                QString());
      TfmMyDataImport *w = CsvWizard(QStringLiteral("kept"), file);
      ASSERT_TRUE(w);
      w->ImportEngine()->Options().ImportMode = m.Mode;
      w->ImportEngine()->Options().SetKeyColumns(QStringList{QStringLiteral("id")});
      ASSERT_NO_FATAL_FAILURE(MapByName(w));
      w->ControlsToMap(w->ImportEngine());
      EXPECT_EQ(w->ImportEngine()->Map(), QStringList({"id=1", "name=2"}));
      ASSERT_NO_FATAL_FAILURE(ChooseModeType(w, button));
      while (w->pcWizard()->ActivePage() != w->tsFinish() && w->aNext()->isEnabled())
        w->aNext()->trigger();
      ASSERT_NO_FATAL_FAILURE(Run(w));
      EXPECT_EQ(Rows(QStringLiteral("SELECT id, name, must FROM kept ORDER BY id")), m.Held);
      // Only the row whose key the table has not can fail (a copy refuses
      // it in every mode); no other row does.
      const TImportProgress &p = w->ProgressFrame()->Progress();
      QStringList errors;
      for (const auto &line : p.Log())
        if (line.Error)
          errors << line.Text;
      ASSERT_EQ(errors.size(), m.Errors[type]) << S(errors.join('\n'));
      if (!errors.isEmpty()) {
        EXPECT_TRUE(errors[0].contains(QLatin1String("Line 2:"))) << S(errors[0]);
      }
      w->WaitThread();
      delete w;
    }
}

// A column whose name begins with a blank is filled, found as a key and
// given its value rules in every mode type: the statements of single
// commands and batches looked the column up by its name without the blank
// and failed every row with "Column lead is defined in the MAP is not
// found", and the value rules of such a column were never applied.
TEST_F(ImportWizardEnv, ColumnsNamedWithALeadingBlankArriveInEveryModeType) {
  ASSERT_EQ(Scratch->Exec(QStringLiteral("CREATE TABLE `lead ``blank` (` id` INT PRIMARY KEY, "
                                         "` name` VARCHAR(20), note VARCHAR(20))")),
            QString());
  const QString file = Dir.filePath(QStringLiteral("lead.csv"));
  WriteFile(file, "1;new;a\n2;Null;b\n");
  const struct {
    TInfeedMode Mode;
    QStringList Held;
  } modes[] = {
      {TInfeedMode::InsertAll, {"1\tnew\ta", "2\tnone\tb", "5\tfive\tf"}},
      {TInfeedMode::UpdateOrInsert, {"1\tnew\ta", "2\tnone\tb", "5\tfive\tf"}},
      {TInfeedMode::Delete, {"5\tfive\tf"}},
  };
  for (const auto &m : modes)
    for (const char *button : {"Universal mode", "Single commands", "Batch insert"}) {
      SCOPED_TRACE("mode " + std::to_string(int(m.Mode)) + ", " + button);
      ASSERT_EQ(Scratch->Exec(QStringLiteral("DELETE FROM `lead ``blank`")), QString());
      ASSERT_EQ(Scratch->Exec(QString::fromLatin1(
                    m.Mode == TInfeedMode::InsertAll
                        ? "INSERT INTO `lead ``blank` VALUES (5, 'five', 'f')"
                        : "INSERT INTO `lead ``blank` VALUES (1, 'one', 'o'), (5, 'five', 'f')")),
                QString());
      TfmMyDataImport *w = CsvWizard(QStringLiteral("lead `blank"), file);
      ASSERT_TRUE(w);
      TImportEngine *e = w->ImportEngine();
      e->Options().ImportMode = m.Mode;
      if (m.Mode != TInfeedMode::InsertAll)
        e->Options().SetKeyColumns(QStringList{QStringLiteral(" id")});
      const int name = e->FieldFormats().IndexByName(QStringLiteral(" name"));
      ASSERT_GE(name, 0);
      e->FieldFormats().Items(name)->SetNullValue(QStringLiteral("none"));
      ASSERT_NO_FATAL_FAILURE(MapByName(w));
      ASSERT_NO_FATAL_FAILURE(ChooseModeType(w, button));
      ASSERT_NO_FATAL_FAILURE(RunToTheEndAndSucceed(w));
      EXPECT_EQ(Rows(QStringLiteral("SELECT ` id`, ` name`, note FROM `lead ``blank` ORDER BY 1")),
                m.Held);
      w->WaitThread();
      delete w;
    }
}

// The readers of spreadsheets, text documents and DBF tables fill a
// column whose name begins with a blank or holds "=": they looked the
// first one's value up by the name without the blank and wrote NULL, and
// cut the second one's map line at the name's own "=".
TEST_F(ImportWizardEnv, EveryReaderFillsColumnsNamedWithALeadingBlankOrAnEqualsSign) {
  ASSERT_EQ(Scratch->Exec(QStringLiteral("CREATE TABLE `lead` (` id` INT, `na=me` VARCHAR(20))")),
            QString());
  const QString csv = Dir.filePath(QStringLiteral("lead.csv"));
  WriteFile(csv, "1,one\n2,two\n");
  const QString html = Dir.filePath(QStringLiteral("lead.html"));
  WriteFile(html, "<html><body><table><tr><td>1</td><td>one</td></tr>"
                  "<tr><td>2</td><td>two</td></tr></table></body></html>");
  const struct {
    TImportType Type;
    const char *Source, *Filter, *Ext, *InFilter;
  } cases[] = {
      {itXlsx, "lead.csv", "xlsx:Calc MS Excel 2007 XML", "xlsx", "CSV:44,34,76"},
      {itODS, "lead.csv", "ods", "ods", "CSV:44,34,76"},
      {itDBF, "lead.csv", "dbf:dBase:76", "dbf", "CSV:44,34,76,1,1/1/2/2"},
      {itODT, "lead.html", "odt", "odt", "HTML (StarWriter)"},
      {itDocx, "lead.html", "docx:MS Word 2007 XML", "docx", "HTML (StarWriter)"},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(ImportTypeName(c.Type));
    QString error;
    const QByteArray bytes =
        ConvertWithLibreOffice(Dir.filePath(QLatin1String(c.Source)), QLatin1String(c.Filter),
                               QLatin1String(c.Ext), error, QLatin1String(c.InFilter));
    ASSERT_FALSE(bytes.isNull()) << S(error);
    const QString file = Dir.filePath(QStringLiteral("lead.") + QLatin1String(c.Ext));
    WriteFile(file, bytes);
    ASSERT_EQ(Scratch->Exec(QStringLiteral("DELETE FROM `lead`")), QString());
    auto *w =
        qobject_cast<TfmMyDataImport *>(ShowDataImportWizard(Db.get(), QStringLiteral("lead")));
    ASSERT_TRUE(w);
    w->rgImportType()->button(c.Type)->setChecked(true);
    w->edSourceFileName()->setText(file);
    w->ImportEngine()->Options().CommitType = ctCommitWhenDone;
    TImportMapPage *page = ToMapPage(w, c.Type);
    ASSERT_TRUE(page);
    if (c.Type == itDBF)
      page->frLists()->aAutoFill()->trigger();
    else
      QTest::mouseClick(page->findChild<QPushButton *>(QStringLiteral("btnAutoFill")),
                        Qt::LeftButton);
    ASSERT_NO_FATAL_FAILURE(RunToTheEndAndSucceed(w));
    EXPECT_EQ(Rows(QStringLiteral("SELECT ` id`, `na=me` FROM `lead` ORDER BY 1")),
              QStringList({"1\tone", "2\ttwo"}));
    w->WaitThread();
    delete w;
  }
}

// A column whose name holds "=" is mapped, filled and found as a key in
// every mode type: its map line was cut at the name's own "=", and every
// run failed with "Column a is defined in the MAP is not found".
TEST_F(ImportWizardEnv, ColumnsNamedWithAnEqualsSignArriveInEveryModeType) {
  ASSERT_EQ(
      Scratch->Exec(QStringLiteral("CREATE TABLE eq (`a=b` INT PRIMARY KEY, `x=` VARCHAR(20), "
                                   "`=y` VARCHAR(20))")),
      QString());
  const QString file = Dir.filePath(QStringLiteral("eq.csv"));
  WriteFile(file, "1;new;p\n2;two;q\n");
  const struct {
    TInfeedMode Mode;
    QStringList Held;
  } modes[] = {
      {TInfeedMode::InsertAll, {"1\tnew\tp", "2\ttwo\tq", "5\tfive\tf"}},
      {TInfeedMode::UpdateOrInsert, {"1\tnew\tp", "2\ttwo\tq", "5\tfive\tf"}},
  };
  for (const auto &m : modes)
    for (const char *button : {"Universal mode", "Single commands", "Batch insert"}) {
      SCOPED_TRACE("mode " + std::to_string(int(m.Mode)) + ", " + button);
      ASSERT_EQ(Scratch->Exec(QStringLiteral("DELETE FROM eq")), QString());
      ASSERT_EQ(Scratch->Exec(QString::fromLatin1(
                    m.Mode == TInfeedMode::InsertAll
                        ? "INSERT INTO eq VALUES (5, 'five', 'f')"
                        : "INSERT INTO eq VALUES (1, 'one', 'o'), (5, 'five', 'f')")),
                QString());
      TfmMyDataImport *w = CsvWizard(QStringLiteral("eq"), file);
      ASSERT_TRUE(w);
      TImportEngine *e = w->ImportEngine();
      e->Options().ImportMode = m.Mode;
      if (m.Mode != TInfeedMode::InsertAll)
        e->Options().SetKeyColumns(QStringList{QStringLiteral("a=b")});
      ASSERT_NO_FATAL_FAILURE(MapByName(w));
      w->ControlsToMap(e);
      EXPECT_EQ(e->Map(), QStringList({"a=b=1", "x==2", "=y=3"}));
      ASSERT_NO_FATAL_FAILURE(ChooseModeType(w, button));
      ASSERT_NO_FATAL_FAILURE(RunToTheEndAndSucceed(w));
      EXPECT_EQ(Rows(QStringLiteral("SELECT `a=b`, `x=`, `=y` FROM eq ORDER BY 1")), m.Held);
      w->WaitThread();
      delete w;
    }
}

TEST_F(ImportWizardEnv, DateAndDecimalKeysFindTheirRowsInEveryModeType) {
  ASSERT_EQ(Scratch->Exec(QStringLiteral("CREATE TABLE keyed (id INT PRIMARY KEY, d DATE, "
                                         "dc DECIMAL(20,6), v VARCHAR(20))")),
            QString());
  const QString file = Dir.filePath(QStringLiteral("keyed.csv"));
  WriteFile(file, "1;29.02.2024;0,00005;new1\n2;01.01.2000;1.234,5;new2\n3;02.02.2002;2;new3\n");
  const struct {
    TInfeedMode Mode;
    QStringList Held;
  } modes[] = {
      {TInfeedMode::Update, {"1\t2024-02-29\t0.000050\tnew1", "2\t2000-01-01\t1234.500000\tnew2"}},
      {TInfeedMode::UpdateOrInsert,
       {"1\t2024-02-29\t0.000050\tnew1", "2\t2000-01-01\t1234.500000\tnew2",
        "3\t2002-02-02\t2.000000\tnew3"}},
      {TInfeedMode::Delete, {}},
  };
  for (const char *key : {"d", "dc"})
    for (const auto &m : modes)
      for (const char *button : {"Universal mode", "Single commands", "Batch insert"}) {
        SCOPED_TRACE(std::string(key) + ", mode " + std::to_string(int(m.Mode)) + ", " + button);
        ASSERT_EQ(Scratch->Exec(QStringLiteral("DELETE FROM keyed")), QString());
        ASSERT_EQ(Scratch->Exec(QStringLiteral("INSERT INTO keyed VALUES (11, '2024-02-29', "
                                               "0.00005, 'old1'), (12, '2000-01-01', 1234.5, "
                                               "'old2')")),
                  QString());
        TfmMyDataImport *w = CsvWizard(QStringLiteral("keyed"), file);
        ASSERT_TRUE(w);
        TImportEngine *e = w->ImportEngine();
        e->Formats().Settings.ShortDateFormat = QStringLiteral("dd.mm.yyyy");
        e->Formats().Settings.DateSeparator = u'.';
        e->Formats().Settings.DecimalSeparator = u',';
        e->Formats().Settings.ThousandSeparator = u'.';
        e->Options().ImportMode = m.Mode;
        e->Options().SetKeyColumns(QStringList{QString::fromLatin1(key)});
        ASSERT_NO_FATAL_FAILURE(MapByName(w));
        ASSERT_NO_FATAL_FAILURE(ChooseModeType(w, button));
        while (w->pcWizard()->ActivePage() != w->tsFinish() && w->aNext()->isEnabled())
          w->aNext()->trigger();
        ASSERT_EQ(w->pcWizard()->ActivePage(), w->tsFinish());
        Run(w);
        const TImportProgress &p = w->ProgressFrame()->Progress();
        EXPECT_EQ(S(p.StateString()), "Import finished successfully!");
        EXPECT_EQ(Rows(QStringLiteral("SELECT id, d, dc, v FROM keyed ORDER BY id")), m.Held);
        EXPECT_EQ(p.UpdatedValue(), m.Mode == TInfeedMode::Delete ? 0 : 2);
        EXPECT_EQ(p.DeletedValue(), m.Mode == TInfeedMode::Delete ? 2 : 0);
        EXPECT_EQ(p.InsertedValue(), m.Mode == TInfeedMode::UpdateOrInsert ? 1 : 0);
        w->WaitThread();
        delete w;
      }
}

// A DATETIME(6), TIME(6) or TIMESTAMP(3) column gets every fraction digit
// the file holds in every mode type.
TEST_F(ImportWizardEnv, FractionsOfASecondArriveWholeInEveryModeType) {
  ASSERT_EQ(Scratch->Exec(QStringLiteral("CREATE TABLE micro (id INT PRIMARY KEY, dt DATETIME(6), "
                                         "tm TIME(6), ts TIMESTAMP(3) NULL)")),
            QString());
  const QString file = Dir.filePath(QStringLiteral("micro.csv"));
  WriteFile(file, "1;2024-02-29 13:45:06.123456;13:45:06.5;2024-02-29 13:45:06.125\n"
                  "2;2000-01-01 00:00:00.000001;-12:00:00.25;2001-01-01 00:00:00\n"
                  "3;1999-12-31 23:59:59.999999;100:30:00.000123;\n");
  const QStringList expected{
      "1\t2024-02-29 13:45:06.123456\t13:45:06.500000\t2024-02-29 13:45:06.125",
      "2\t2000-01-01 00:00:00.000001\t-12:00:00.250000\t2001-01-01 00:00:00.000",
      "3\t1999-12-31 23:59:59.999999\t100:30:00.000123\tNULL"};
  for (const char *button : {"Universal mode", "Single commands", "Batch insert"}) {
    SCOPED_TRACE(button);
    ASSERT_EQ(Scratch->Exec(QStringLiteral("DELETE FROM micro")), QString());
    TfmMyDataImport *w = CsvWizard(QStringLiteral("micro"), file);
    ASSERT_TRUE(w);
    ASSERT_NO_FATAL_FAILURE(MapByName(w));
    ASSERT_NO_FATAL_FAILURE(ChooseModeType(w, button));
    ASSERT_NO_FATAL_FAILURE(RunToTheEndAndSucceed(w));
    EXPECT_EQ(Rows(QStringLiteral("SELECT id, dt, tm, ts FROM micro ORDER BY id")), expected);
    w->WaitThread();
    delete w;
  }
}

// A DATETIME(6) key finds its row by every fraction digit: two rows a
// microsecond apart are each updated from their own line.
TEST_F(ImportWizardEnv, AKeyWithMicrosecondsFindsItsRowInEveryModeType) {
  ASSERT_EQ(Scratch->Exec(QStringLiteral("CREATE TABLE stamped (dt DATETIME(6) PRIMARY KEY, "
                                         "v VARCHAR(20))")),
            QString());
  const QString file = Dir.filePath(QStringLiteral("stamped.csv"));
  WriteFile(file, "2024-02-29 13:45:06.123457;new2\n2024-02-29 13:45:06.123456;new1\n");
  for (const char *button : {"Universal mode", "Single commands", "Batch insert"}) {
    SCOPED_TRACE(button);
    ASSERT_EQ(Scratch->Exec(QStringLiteral("DELETE FROM stamped")), QString());
    ASSERT_EQ(Scratch->Exec(QStringLiteral("INSERT INTO stamped VALUES "
                                           "('2024-02-29 13:45:06.123456', 'old1'), "
                                           "('2024-02-29 13:45:06.123457', 'old2')")),
              QString());
    TfmMyDataImport *w = CsvWizard(QStringLiteral("stamped"), file);
    ASSERT_TRUE(w);
    TImportEngine *e = w->ImportEngine();
    e->Options().ImportMode = TInfeedMode::Update;
    e->Options().SetKeyColumns(QStringList{QStringLiteral("dt")});
    ASSERT_NO_FATAL_FAILURE(MapByName(w));
    ASSERT_NO_FATAL_FAILURE(ChooseModeType(w, button));
    ASSERT_NO_FATAL_FAILURE(RunToTheEndAndSucceed(w));
    EXPECT_EQ(
        Rows(QStringLiteral("SELECT dt, v FROM stamped ORDER BY dt")),
        QStringList({"2024-02-29 13:45:06.123456\tnew1", "2024-02-29 13:45:06.123457\tnew2"}));
    EXPECT_EQ(w->ProgressFrame()->Progress().UpdatedValue(), 2);
    w->WaitThread();
    delete w;
  }
}

TEST_F(ImportWizardEnv, CellsThatSpanRowsOrColumnsKeepTheOthersInTheirColumns) {
  const QString file = Dir.filePath(QStringLiteral("spans.html"));
  WriteFile(file, "<html><body><table><tr><td>layout</td></tr></table>"
                  "<table><thead><tr><th>id</th><th>name</th><th>amount</th><th>d</th></tr>"
                  "</thead><tbody>"
                  "<tr><td>1</td><td rowspan=\"2\">shared <b>bold</b></td><td>1.50</td>"
                  "<td>2024-01-02</td></tr>"
                  "<tr><td>2</td><td>2.50</td><td>2024-01-03</td></tr>"
                  "<tr><td>3</td><td colspan=\"2\">wide</td><td>2024-01-04</td></tr>"
                  "<tr><td>4</td><td><p>two</p><p>lines</p></td><td>4.00</td>"
                  "<td rowspan=\"0\">2024-01-05</td></tr>"
                  "<tr><td>5</td><td>&amp; \xC3\xA9<br>x</td><td>5.25</td></tr>"
                  "</tbody></table></body></html>");
  auto *w = qobject_cast<TfmMyDataImport *>(ShowDataImportWizard(Db.get(), QStringLiteral("t")));
  ASSERT_TRUE(w);
  w->rgImportType()->button(itHTML)->setChecked(true);
  w->edSourceFileName()->setText(file);
  TImportEngine *e = w->ImportEngine();
  e->Formats().Settings.ShortDateFormat = QStringLiteral("yyyy-mm-dd");
  e->Formats().Settings.DateSeparator = u'-';
  e->Formats().Settings.DecimalSeparator = u'.';
  e->Options().CommitType = ctCommitWhenDone;
  TImportMapPage *page = ToMapPage(w, itHTML);
  ASSERT_TRUE(page);
  ASSERT_EQ(page->tbSheets()->count(), 2);
  page->tbSheets()->setCurrentIndex(1);
  EXPECT_EQ(e->HTMLTableNumber, 2);
  // The preview shows the grid as the rows of the run have it.
  QAbstractItemModel *grid = page->grPreview()->model();
  ASSERT_GE(grid->rowCount(), 6);
  EXPECT_EQ(S(grid->index(2, 1).data().toString()), "shared bold");
  EXPECT_EQ(S(grid->index(2, 2).data().toString()), "2.50");
  EXPECT_EQ(S(grid->index(3, 3).data().toString()), "2024-01-04");
  QTest::mouseClick(page->findChild<QPushButton *>(QStringLiteral("btnAutoFill")), Qt::LeftButton);
  EXPECT_EQ(page->Map().CollectMapLines(), QStringList({"id=1", "name=2", "amount=3", "d=4"}));
  page->edSkip()->setValue(1);
  QCoreApplication::processEvents();
  Shoot(w, QStringLiteral("import-wizard-html-spans"));
  ASSERT_NO_FATAL_FAILURE(RunToTheEndAndSucceed(w));
  EXPECT_EQ(Rows(QStringLiteral("SELECT id, REPLACE(name, '\\n', '|'), IFNULL(amount, 'NULL'), d "
                                "FROM t ORDER BY id")),
            QStringList({"1\tshared bold\t1.50\t2024-01-02", "2\tshared bold\t2.50\t2024-01-03",
                         "3\twide\tNULL\t2024-01-04", "4\ttwo|lines\t4.00\t2024-01-05",
                         QString::fromUtf8("5\t& \xC3\xA9|x\t5.25\t2024-01-05")}));
}

// A document in namespaces is read by an XPath written with its own
// prefixes; an XPath that cannot be evaluated is reported on the page and
// fails the run, where it used to select nothing and import the heading
// row as a success.
TEST_F(ImportWizardEnv, AnXPathWithTheDocumentsPrefixesSelectsItsNodes) {
  const QString file = Dir.filePath(QStringLiteral("ns.xml"));
  WriteFile(file, "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                  "<!DOCTYPE r [<!ENTITY co \"Acme &#38;amp; Co\">]>\n"
                  "<r xmlns=\"urn:default\"><p:list xmlns:p=\"urn:p\">"
                  "<p:i><id>1</id><name><![CDATA[<b>a</b> & b]]></name></p:i>"
                  "<p:i><name>&co; \xC3\xA9</name><id>2</id></p:i>"
                  "<p:i><id>3</id><name>  x  </name></p:i></p:list></r>");
  auto *w = qobject_cast<TfmMyDataImport *>(ShowDataImportWizard(Db.get(), QStringLiteral("t")));
  ASSERT_TRUE(w);
  w->rgImportType()->button(itXMLDoc)->setChecked(true);
  w->edSourceFileName()->setText(file);
  w->ImportEngine()->Options().CommitType = ctCommitWhenDone;
  w->EngineToControls();
  w->resize(1000, 640);
  TImportMapPage *page = w->MapPage(itXMLDoc);
  page->edXMLDocXPath()->setText(QStringLiteral("/*/p:list/p:i"));
  page->cbXMLDocDataLocation()->setCurrentIndex(int(tlSubNodes));
  w->aNext()->trigger();
  ASSERT_EQ(w->pcWizard()->ActivePage(), w->Page(ipXMLDocOptions));
  QAbstractItemModel *grid = page->grPreview()->model();
  ASSERT_EQ(grid->rowCount(), 4);
  EXPECT_EQ(S(grid->index(1, 0).data().toString()), "p:i");

  QStringList asked;
  SetDialogRunHook([&](QDialog *d) {
    if (auto *form = qobject_cast<TMessageForm *>(d))
      asked << form->Model().Message;
    QMetaObject::invokeMethod(
        d, [d] { d->done(mrOk); }, Qt::QueuedConnection);
  });
  const auto resetHook = qScopeGuard([] { SetDialogRunHook(nullptr); });
  page->edXMLDocXPath()->setText(QStringLiteral("//q:i"));
  QTest::mouseClick(page->btnXMLDocFillGrid(), Qt::LeftButton);
  ASSERT_EQ(asked.size(), 1);
  EXPECT_TRUE(asked[0].startsWith(QStringLiteral("The XPath expression //q:i cannot be evaluated")))
      << S(asked[0]);

  page->edXMLDocXPath()->setText(QStringLiteral("//p:i"));
  QTest::mouseClick(page->btnXMLDocFillGrid(), Qt::LeftButton);
  grid = page->grPreview()->model();
  ASSERT_EQ(grid->rowCount(), 4);
  page->AutoFill();
  EXPECT_EQ(page->Map().CollectMapLines(), QStringList({"id=3", "name=4"}));
  page->edSkip()->setValue(1);
  QCoreApplication::processEvents();
  Shoot(w, QStringLiteral("import-wizard-xml-document-namespaces"));
  ASSERT_NO_FATAL_FAILURE(RunToTheEndAndSucceed(w));
  EXPECT_EQ(Rows(QStringLiteral("SELECT id, name FROM t ORDER BY id")),
            QStringList({"1\t<b>a</b> & b", QString::fromUtf8("2\tAcme & Co \xC3\xA9"), "3\tx"}));
  w->WaitThread();
  delete w;

  // The same XPath wrong in a fresh run fails it and writes nothing.
  ASSERT_EQ(Scratch->Exec(QStringLiteral("DELETE FROM t")), QString());
  auto *bad = qobject_cast<TfmMyDataImport *>(ShowDataImportWizard(Db.get(), QStringLiteral("t")));
  ASSERT_TRUE(bad);
  bad->rgImportType()->button(itXMLDoc)->setChecked(true);
  bad->edSourceFileName()->setText(file);
  bad->ImportEngine()->Options().CommitType = ctCommitWhenDone;
  bad->EngineToControls();
  bad->MapPage(itXMLDoc)->edXMLDocXPath()->setText(QStringLiteral("//p:i"));
  bad->MapPage(itXMLDoc)->cbXMLDocDataLocation()->setCurrentIndex(int(tlSubNodes));
  bad->aNext()->trigger();
  ASSERT_EQ(bad->pcWizard()->ActivePage(), bad->Page(ipXMLDocOptions));
  bad->MapPage(itXMLDoc)->AutoFill();
  bad->ImportEngine()->XMLDocXPath = QStringLiteral("//p:i[");
  while (bad->pcWizard()->ActivePage() != bad->tsFinish() && bad->aNext()->isEnabled())
    bad->aNext()->trigger();
  ASSERT_EQ(bad->pcWizard()->ActivePage(), bad->tsFinish());
  Run(bad);
  EXPECT_NE(S(bad->ProgressFrame()->Progress().StateString()), "Import finished successfully!");
  QString log;
  for (const auto &line : bad->ProgressFrame()->Progress().Log())
    log += line.Text + QLatin1Char('\n');
  EXPECT_TRUE(log.contains(QStringLiteral("The XPath expression //p:i[ cannot be evaluated")))
      << S(log);
  EXPECT_EQ(Rows(QStringLiteral("SELECT COUNT(*) FROM t")), QStringList{"0"});
}

// A key that is no value of its column (a text in a number column, a day
// no month has) finds no row, and its line is an error in every mode type:
// the universal one passed over it without a word. A time in the server's
// own form, beyond a day, still finds its row.
TEST_F(ImportWizardEnv, AKeyNoRowCanHoldIsAnErrorOfItsLineInEveryModeType) {
  ASSERT_EQ(Scratch->Exec(QStringLiteral(
                "CREATE TABLE kb (id INT PRIMARY KEY, d DATE, t TIME, v VARCHAR(20))")),
            QString());
  const struct {
    const char *Key;
    const char *Csv;
    TInfeedMode Mode;
    QStringList Held;
    const char *Error; // the one error line, or none
  } cases[] = {
      {"id",
       "1;01.01.2001;100:00:00;new1\nabc;02.02.2002;02:00:00;bad\n2;02.02.2002;02:00:00;new2\n",
       TInfeedMode::Update,
       {"1\tnew1", "2\tnew2", "3\tthree"},
       "Line 2: \"abc\" is not valid integer value."},
      {"id",
       "1;01.01.2001;100:00:00;new1\nabc;02.02.2002;02:00:00;bad\n2;02.02.2002;02:00:00;new2\n",
       TInfeedMode::Delete,
       {"3\tthree"},
       "Line 2: \"abc\" is not valid integer value."},
      {"d",
       "1;01.01.2001;100:00:00;new1\n2;31.02.2024;02:00:00;bad\n2;02.02.2002;02:00:00;new2\n",
       TInfeedMode::Update,
       {"1\tnew1", "2\tnew2", "3\tthree"},
       "Line 2: Wrong date format \"31.02.2024\""},
      {"d",
       "1;01.01.2001;100:00:00;new1\n2;31.02.2024;02:00:00;bad\n2;02.02.2002;02:00:00;new2\n",
       TInfeedMode::Delete,
       {"3\tthree"},
       "Line 2: Wrong date format \"31.02.2024\""},
      {"t",
       "1;01.01.2001;100:00:00;new1\n",
       TInfeedMode::Update,
       {"1\tnew1", "2\ttwo", "3\tthree"},
       nullptr},
  };
  int n = 0;
  for (const auto &c : cases) {
    const QString file = Dir.filePath(QStringLiteral("kb%1.csv").arg(n++));
    WriteFile(file, c.Csv);
    for (const char *button : {"Universal mode", "Single commands", "Batch insert"}) {
      SCOPED_TRACE(std::string(c.Key) + ", mode " + std::to_string(int(c.Mode)) + ", " + button);
      ASSERT_EQ(Scratch->Exec(QStringLiteral("DELETE FROM kb")), QString());
      ASSERT_EQ(
          Scratch->Exec(QStringLiteral(
              "INSERT INTO kb VALUES (1, '2001-01-01', '100:00:00', 'one'), "
              "(2, '2002-02-02', '02:00:00', 'two'), (3, '2003-03-03', '03:00:00', 'three')")),
          QString());
      TfmMyDataImport *w = CsvWizard(QStringLiteral("kb"), file);
      ASSERT_TRUE(w);
      TImportEngine *e = w->ImportEngine();
      e->Formats().Settings.ShortDateFormat = QStringLiteral("dd.mm.yyyy");
      e->Formats().Settings.DateSeparator = u'.';
      e->Options().ImportMode = c.Mode;
      e->Options().SetKeyColumns(QStringList{QString::fromLatin1(c.Key)});
      ASSERT_NO_FATAL_FAILURE(MapByName(w));
      ASSERT_NO_FATAL_FAILURE(ChooseModeType(w, button));
      while (w->pcWizard()->ActivePage() != w->tsFinish() && w->aNext()->isEnabled())
        w->aNext()->trigger();
      ASSERT_EQ(w->pcWizard()->ActivePage(), w->tsFinish());
      ASSERT_NO_FATAL_FAILURE(Run(w));
      const TImportProgress &p = w->ProgressFrame()->Progress();
      QStringList errors;
      for (const auto &line : p.Log())
        if (line.Error)
          errors << line.Text;
      if (c.Error) {
        ASSERT_EQ(errors.size(), 1) << S(errors.join('\n'));
        EXPECT_TRUE(errors[0].endsWith(QLatin1String(c.Error))) << S(errors[0]);
        EXPECT_EQ(S(p.StateString()), "Import finished with errors");
      } else {
        EXPECT_TRUE(errors.isEmpty()) << S(errors.join('\n'));
        EXPECT_EQ(S(p.StateString()), "Import finished successfully!");
      }
      EXPECT_EQ(Rows(QStringLiteral("SELECT id, v FROM kb ORDER BY id")), c.Held);
      w->WaitThread();
      delete w;
    }
  }
}

// A key the file repeats within one block applies its rows in the file's
// order in every mode type: a batch refused the later row with a duplicate
// key of its copy, where the other mode types update with it.
TEST_F(ImportWizardEnv, AKeyRepeatedWithinOneBlockAppliesInTheFilesOrderInEveryModeType) {
  ASSERT_EQ(Scratch->Exec(QStringLiteral("CREATE TABLE rk (id INT PRIMARY KEY, v VARCHAR(20))")),
            QString());
  const QString file = Dir.filePath(QStringLiteral("rk.csv"));
  WriteFile(file, "1;first\n1;second\n3;third\n3;again\n");
  const struct {
    TInfeedMode Mode;
    QStringList Held;
  } modes[] = {
      {TInfeedMode::Update, {"1\tsecond", "2\ttwo"}},
      {TInfeedMode::UpdateOrInsert, {"1\tsecond", "2\ttwo", "3\tagain"}},
      {TInfeedMode::Delete, {"2\ttwo"}},
      {TInfeedMode::InsertNew, {"1\tone", "2\ttwo", "3\tthird"}},
      {TInfeedMode::DeleteOrInsert, {"1\tsecond", "2\ttwo"}},
  };
  for (const auto &m : modes)
    for (const char *button : {"Universal mode", "Single commands", "Batch insert"}) {
      SCOPED_TRACE("mode " + std::to_string(int(m.Mode)) + ", " + button);
      ASSERT_EQ(Scratch->Exec(QStringLiteral("DELETE FROM rk")), QString());
      ASSERT_EQ(Scratch->Exec(QStringLiteral("INSERT INTO rk VALUES (1, 'one'), (2, 'two')")),
                QString());
      TfmMyDataImport *w = CsvWizard(QStringLiteral("rk"), file);
      ASSERT_TRUE(w);
      w->ImportEngine()->Options().ImportMode = m.Mode;
      w->ImportEngine()->Options().SetKeyColumns(QStringList{QStringLiteral("id")});
      ASSERT_NO_FATAL_FAILURE(MapByName(w));
      ASSERT_NO_FATAL_FAILURE(ChooseModeType(w, button));
      ASSERT_NO_FATAL_FAILURE(RunToTheEndAndSucceed(w));
      EXPECT_EQ(Rows(QStringLiteral("SELECT id, v FROM rk ORDER BY id")), m.Held);
      w->WaitThread();
      delete w;
    }
}

// A template kept from last month's workbook names a sheet this month's
// workbook lacks: the mapping page shows the workbook's first sheet, and
// the run reads the sheet the page shows. It read the template's sheet,
// found nothing and said the import finished successfully.
TEST_F(ImportWizardEnv, ATemplatesSheetTheWorkbookLacksGivesWayToTheSheetShown) {
  const auto write = [&](const char *base, const char *sheet, int from) {
    QString rows;
    for (int id = from; id < from + 2; ++id)
      rows += QStringLiteral("<table:table-row><table:table-cell office:value-type=\"float\" "
                             "office:value=\"%1\"><text:p>%1</text:p></table:table-cell>"
                             "<table:table-cell office:value-type=\"string\"><text:p>%2 %1"
                             "</text:p></table:table-cell></table:table-row>")
                  .arg(id)
                  .arg(QLatin1String(sheet));
    const QString table = QStringLiteral("<table:table table:name=\"%1\"><table:table-column "
                                         "table:number-columns-repeated=\"2\"/>%2</table:table>")
                              .arg(QLatin1String(sheet), rows);
    const QString head = QStringLiteral(
        R"(<?xml version="1.0" encoding="UTF-8"?><office:document
 xmlns:office="urn:oasis:names:tc:opendocument:xmlns:office:1.0"
 xmlns:table="urn:oasis:names:tc:opendocument:xmlns:table:1.0"
 xmlns:text="urn:oasis:names:tc:opendocument:xmlns:text:1.0" office:version="1.2")");
    WriteFile(Dir.filePath(QLatin1String(base) + QStringLiteral(".fods")),
              (head +
               " office:mimetype=\"application/vnd.oasis.opendocument.spreadsheet\">"
               "<office:body><office:spreadsheet>" +
               table + "</office:spreadsheet></office:body></office:document>")
                  .toUtf8());
    WriteFile(Dir.filePath(QLatin1String(base) + QStringLiteral(".fodt")),
              (head +
               " office:mimetype=\"application/vnd.oasis.opendocument.text\">"
               "<office:body><office:text>" +
               table + "</office:text></office:body></office:document>")
                  .toUtf8());
  };
  write("march", "March", 1);
  write("april", "April", 3);
  for (const TOfficeCase &c : kOfficeCases) {
    SCOPED_TRACE(ImportTypeName(c.Type));
    const QString march = Converted(c, QStringLiteral("march.fods"), QStringLiteral("march.fodt"),
                                    QStringLiteral("march"));
    const QString april = Converted(c, QStringLiteral("april.fods"), QStringLiteral("april.fodt"),
                                    QStringLiteral("april"));
    ASSERT_FALSE(march.isEmpty() || april.isEmpty());
    ASSERT_EQ(Scratch->Exec(QStringLiteral("DELETE FROM t")), QString());
    const QString saved = Dir.filePath(QStringLiteral("monthly.imt"));
    {
      auto *w =
          qobject_cast<TfmMyDataImport *>(ShowDataImportWizard(Db.get(), QStringLiteral("t")));
      ASSERT_TRUE(w);
      w->rgImportType()->button(c.Type)->setChecked(true);
      w->edSourceFileName()->setText(march);
      w->ImportEngine()->Options().CommitType = ctCommitWhenDone;
      TImportMapPage *page = ToMapPage(w, c.Type);
      ASSERT_TRUE(page);
      ASSERT_EQ(S(page->tbSheets()->tabText(page->tbSheets()->currentIndex())), "March");
      QTest::mouseClick(page->findChild<QPushButton *>(QStringLiteral("btnAutoFill")),
                        Qt::LeftButton);
      while (w->pcWizard()->ActivePage() != w->tsFinish() && w->aNext()->isEnabled())
        w->aNext()->trigger();
      ASSERT_EQ(w->pcWizard()->ActivePage(), w->tsFinish());
      TTemplateFiles files;
      files.File = saved;
      w->UpdateActions();
      w->aSaveTemplate()->trigger();
      EXPECT_EQ(files.Messages, QStringList());
      w->close();
    }
    auto *w = qobject_cast<TfmMyDataImport *>(ShowDataImportWizard(Db.get(), QStringLiteral("t")));
    ASSERT_TRUE(w);
    w->resize(1000, 640);
    {
      TTemplateFiles files;
      files.File = saved;
      w->UpdateActions();
      w->aLoadTemplate()->trigger();
      QCoreApplication::processEvents();
      EXPECT_EQ(files.Messages, QStringList());
    }
    ASSERT_EQ(w->edSourceFileName()->text(), march);
    w->edSourceFileName()->setText(april);
    w->aNext()->trigger();
    ASSERT_EQ(w->pcWizard()->ActivePage(), w->Page(ImportMappingPage(c.Type)));
    TImportMapPage *page = w->MapPage(c.Type);
    EXPECT_EQ(S(page->tbSheets()->tabText(page->tbSheets()->currentIndex())), "April");
    EXPECT_EQ(page->Map().CollectMapLines(), QStringList({"id=A", "name=B"}));
    ASSERT_NO_FATAL_FAILURE(RunToTheEndAndSucceed(w));
    EXPECT_EQ(Rows(QStringLiteral("SELECT id, name FROM t ORDER BY id")),
              QStringList({"3\tApril 3", "4\tApril 4"}));
    w->WaitThread();
    delete w;
  }
}

// The table an HTML or DOCX import was saved with in a template is the one
// the page shows and the run reads when the template comes back; the page
// showed the first table and the run imported its rows.
TEST_F(ImportWizardEnv, ATemplatesTableOfAnHtmlPageOrADocumentComesBack) {
  QByteArray html = "<html><body>";
  for (int table = 1; table <= 3; ++table)
    html += "<p>Table " + QByteArray::number(table) + "</p><table><tr><td>" +
            QByteArray::number(table * 10) + "</td><td>row of table " + QByteArray::number(table) +
            "</td></tr></table>";
  html += "</body></html>";
  const QString page = Dir.filePath(QStringLiteral("tables.html"));
  WriteFile(page, html);
  QString error;
  const QByteArray docx =
      ConvertWithLibreOffice(page, QStringLiteral("docx:MS Word 2007 XML"), QStringLiteral("docx"),
                             error, QStringLiteral("HTML (StarWriter)"));
  ASSERT_FALSE(docx.isNull()) << S(error);
  const QString document = Dir.filePath(QStringLiteral("tables.docx"));
  WriteFile(document, docx);
  const struct {
    TImportType Type;
    QString File;
  } cases[] = {{itHTML, page}, {itDocx, document}};
  for (const auto &c : cases) {
    SCOPED_TRACE(ImportTypeName(c.Type));
    ASSERT_EQ(Scratch->Exec(QStringLiteral("DELETE FROM t")), QString());
    const QString saved = Dir.filePath(QStringLiteral("second.imt"));
    {
      auto *w =
          qobject_cast<TfmMyDataImport *>(ShowDataImportWizard(Db.get(), QStringLiteral("t")));
      ASSERT_TRUE(w);
      w->rgImportType()->button(c.Type)->setChecked(true);
      w->edSourceFileName()->setText(c.File);
      w->ImportEngine()->Options().CommitType = ctCommitWhenDone;
      TImportMapPage *map = ToMapPage(w, c.Type);
      ASSERT_TRUE(map);
      ASSERT_EQ(map->tbSheets()->count(), 3);
      map->tbSheets()->setCurrentIndex(1);
      QTest::mouseClick(map->findChild<QPushButton *>(QStringLiteral("btnAutoFill")),
                        Qt::LeftButton);
      while (w->pcWizard()->ActivePage() != w->tsFinish() && w->aNext()->isEnabled())
        w->aNext()->trigger();
      ASSERT_EQ(w->pcWizard()->ActivePage(), w->tsFinish());
      TTemplateFiles files;
      files.File = saved;
      w->UpdateActions();
      w->aSaveTemplate()->trigger();
      EXPECT_EQ(files.Messages, QStringList());
      w->close();
    }
    auto *w = qobject_cast<TfmMyDataImport *>(ShowDataImportWizard(Db.get(), QStringLiteral("t")));
    ASSERT_TRUE(w);
    w->resize(1000, 640);
    {
      TTemplateFiles files;
      files.File = saved;
      w->UpdateActions();
      w->aLoadTemplate()->trigger();
      QCoreApplication::processEvents();
      EXPECT_EQ(files.Messages, QStringList());
    }
    w->aNext()->trigger();
    ASSERT_EQ(w->pcWizard()->ActivePage(), w->Page(ImportMappingPage(c.Type)));
    TImportMapPage *map = w->MapPage(c.Type);
    EXPECT_EQ(map->tbSheets()->currentIndex(), 1);
    EXPECT_EQ(map->Map().CollectMapLines(), QStringList({"id=1", "name=2"}));
    if (c.Type == itHTML) {
      QCoreApplication::processEvents();
      Shoot(w, QStringLiteral("import-wizard-html-second-table"));
      EXPECT_EQ(ClippedTexts(w), QStringList());
    }
    ASSERT_NO_FATAL_FAILURE(RunToTheEndAndSucceed(w));
    EXPECT_EQ(Rows(QStringLiteral("SELECT id, name FROM t ORDER BY id")),
              QStringList({"20\trow of table 2"}));
    w->WaitThread();
    delete w;
  }
}

// One page's second table read from the page itself and from the text
// documents LibreOffice makes of it: the preview shows the cells as the run
// reads them (a Cyrillic text that begins with its letter Ve too, a cell's
// paragraphs on their lines), and the rows arrive with their entities,
// paragraphs, spans and emoji.
TEST_F(ImportWizardEnv, ADocumentsTableShowsAndArrivesAsItsCellsHoldIt) {
  ASSERT_EQ(Scratch->Exec(QStringLiteral(
                "CREATE TABLE doc (id INT PRIMARY KEY, name VARCHAR(100), amount DECIMAL(12,2), "
                "d DATE, note TEXT) CHARACTER SET utf8mb4")),
            QString());
  const QString water = QString::fromUtf8("\xD0\x92\xD0\xBE\xD0\xB4\xD0\xB0");
  const QString emoji = QString::fromUtf8("\xF0\x9F\x98\x80 \xC3\xBC");
  const QByteArray html =
      "<html><head><meta charset=\"utf-8\"></head><body>"
      "<table border=1><tr><td>first table</td></tr></table>"
      "<table border=1><tr><th>id</th><th>name</th><th>amount</th><th>d</th><th>note</th></tr>"
      "<tr><td>1</td><td>" +
      water.toUtf8() +
      "</td><td>1,234.50</td><td>2024-01-02</td>"
      "<td>a &amp; b &lt;c&gt; &quot;q&quot; &amp;lt;</td></tr>"
      "<tr><td>2</td><td colspan=\"2\">wide</td><td>2024-02-29</td>"
      "<td><p>para one</p><p>para two</p></td></tr>"
      "<tr><td>3</td><td>x</td><td>-7.25</td><td></td><td>" +
      emoji.toUtf8() + "</td></tr></table></body></html>";
  const QString page = Dir.filePath(QStringLiteral("tables.html"));
  WriteFile(page, html);
  const auto converted = [&](const char *filter, const char *ext) {
    QString error;
    const QByteArray bytes = ConvertWithLibreOffice(page, QLatin1String(filter), QLatin1String(ext),
                                                    error, QStringLiteral("HTML (StarWriter)"));
    EXPECT_FALSE(bytes.isNull()) << S(error);
    const QString file = Dir.filePath(QStringLiteral("tables.") + QLatin1String(ext));
    WriteFile(file, bytes);
    return file;
  };
  // The paragraphs of a cell, joined as each reader joins them.
  const struct {
    TImportType Type;
    QString File, Paragraphs;
  } cases[] = {{itHTML, page, QStringLiteral("\n")},
               {itDocx, converted("docx:MS Word 2007 XML", "docx"), QStringLiteral("\r")},
               {itODT, converted("odt", "odt"), QStringLiteral("\r\n")}};
  for (const auto &c : cases) {
    SCOPED_TRACE(ImportTypeName(c.Type));
    ASSERT_EQ(Scratch->Exec(QStringLiteral("DELETE FROM doc")), QString());
    auto *w =
        qobject_cast<TfmMyDataImport *>(ShowDataImportWizard(Db.get(), QStringLiteral("doc")));
    ASSERT_TRUE(w);
    w->rgImportType()->button(c.Type)->setChecked(true);
    w->edSourceFileName()->setText(c.File);
    TImportEngine *e = w->ImportEngine();
    e->Options().CommitType = ctCommitWhenDone;
    e->Formats().Settings.ShortDateFormat = QStringLiteral("yyyy-mm-dd");
    e->Formats().Settings.DateSeparator = u'-';
    e->Formats().Settings.DecimalSeparator = u'.';
    e->Formats().Settings.ThousandSeparator = u',';
    e->HTMLSkipLines = e->DocxSkipLines = e->ODTSkipLines = 1;
    TImportMapPage *map = ToMapPage(w, c.Type);
    ASSERT_TRUE(map);
    ASSERT_EQ(map->tbSheets()->count(), 2);
    map->tbSheets()->setCurrentIndex(1);
    QAbstractItemModel *preview = map->grPreview()->model();
    EXPECT_EQ(S(preview->index(1, 1).data().toString()), S(water));
    EXPECT_EQ(S(preview->index(3, 4).data().toString()), S(emoji));
    // The paragraphs stand on their lines there, whatever ends them.
    EXPECT_TRUE(preview->index(2, 4).data().toString().contains(u'\n'))
        << S(preview->index(2, 4).data().toString());
    QCoreApplication::processEvents();
    Shoot(w, QStringLiteral("import-wizard-document-table-") + ImportTypeName(c.Type));
    EXPECT_EQ(ClippedTexts(w), QStringList());
    QTest::mouseClick(map->findChild<QPushButton *>(QStringLiteral("btnAutoFill")), Qt::LeftButton);
    ASSERT_NO_FATAL_FAILURE(RunToTheEndAndSucceed(w));
    QStringList notes;
    for (const QString &hex : Rows(QStringLiteral("SELECT HEX(note) FROM doc ORDER BY id")))
      notes << QString::fromUtf8(QByteArray::fromHex(hex.toLatin1()));
    EXPECT_EQ(notes,
              QStringList({QStringLiteral("a & b <c> \"q\" &lt;"),
                           QStringLiteral("para one") + c.Paragraphs + QStringLiteral("para two"),
                           emoji}));
    EXPECT_EQ(Rows(QStringLiteral("SELECT id, name, amount, d FROM doc ORDER BY id")),
              QStringList({QStringLiteral("1\t") + water + QStringLiteral("\t1234.50\t2024-01-02"),
                           QStringLiteral("2\twide\tNULL\t2024-02-29"),
                           QStringLiteral("3\tx\t-7.25\tNULL")}));
    w->WaitThread();
    delete w;
  }
}

// A template's block size or record count of 0, which the boxes cannot
// show, runs and is saved again as the 1 they show, in every mode type.
TEST_F(ImportWizardEnv, ATemplatesCountOfNoneRunsAsTheBoxShowsIt) {
  const QString csv = Csv(3);
  const QString saved = Dir.filePath(QStringLiteral("zero.imt"));
  {
    TfmMyDataImport *w = CsvWizard(QStringLiteral("t"), csv);
    ASSERT_TRUE(w);
    w->ImportEngine()->Formats().Settings.ShortDateFormat = QStringLiteral("yyyy-mm-dd");
    w->ImportEngine()->Formats().Settings.DateSeparator = u'-';
    w->ImportEngine()->Formats().Settings.DecimalSeparator = u'.';
    MapByName(w);
    while (w->pcWizard()->ActivePage() != w->tsFinish() && w->aNext()->isEnabled())
      w->aNext()->trigger();
    TTemplateFiles files;
    files.File = saved;
    w->UpdateActions();
    w->aSaveTemplate()->trigger();
    EXPECT_EQ(files.Messages, QStringList());
    w->close();
  }
  QFile file(saved);
  ASSERT_TRUE(file.open(QIODevice::ReadOnly));
  const QString kept = QString::fromUtf8(file.readAll());
  file.close();
  const struct {
    const char *Key, *Value, *Button;
    const char *Mode;
    QStringList Arrived;
  } cases[] = {
      {"CommitRecCount", "0", nullptr, "Single commands", {"1", "2", "3"}},
      {"CommitRecCount", "0", nullptr, "Universal mode", {"1", "2", "3"}},
      {"CommitRecCount", "0", nullptr, "Batch insert", {"1", "2", "3"}},
      {"ImportRecCount", "0", "ImportAllRecords", "Single commands", {"1"}},
      {"ImportRecCount", "0", "ImportAllRecords", "Universal mode", {"1"}},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.Mode);
    SCOPED_TRACE(c.Key);
    ASSERT_EQ(Scratch->Exec(QStringLiteral("DELETE FROM t")), QString());
    QString text = kept;
    text.replace(QRegularExpression(QStringLiteral("(?m)^%1=.*$").arg(QLatin1String(c.Key))),
                 QStringLiteral("%1=%2").arg(QLatin1String(c.Key), QLatin1String(c.Value)));
    text.replace(QRegularExpression(QStringLiteral("(?m)^CommitType=.*$")),
                 QStringLiteral("CommitType=ctCommitEachBlock"));
    if (c.Button)
      text.replace(QRegularExpression(QStringLiteral("(?m)^%1=.*$").arg(QLatin1String(c.Button))),
                   QStringLiteral("%1=False").arg(QLatin1String(c.Button)));
    ASSERT_TRUE(text.contains(QStringLiteral("%1=%2").arg(QLatin1String(c.Key), c.Value)));
    WriteFile(saved, text.toUtf8());
    auto *w = qobject_cast<TfmMyDataImport *>(ShowDataImportWizard(Db.get(), QStringLiteral("t")));
    ASSERT_TRUE(w);
    {
      TTemplateFiles files;
      files.File = saved;
      w->UpdateActions();
      w->aLoadTemplate()->trigger();
      QCoreApplication::processEvents();
      EXPECT_EQ(files.Messages, QStringList());
    }
    ChooseModeType(w, c.Mode);
    QSpinBox *box = QLatin1String(c.Key) == QLatin1String("CommitRecCount") ? w->edCommitRecCount()
                                                                            : w->edImportRecCount();
    EXPECT_EQ(box->value(), 1);
    ASSERT_NO_FATAL_FAILURE(RunToTheEndAndSucceed(w));
    EXPECT_EQ(Rows(QStringLiteral("SELECT id FROM t ORDER BY id")), c.Arrived);
    // Saved again, the template holds what the box showed.
    const QString again = Dir.filePath(QStringLiteral("again.imt"));
    {
      TTemplateFiles files;
      files.File = again;
      w->UpdateActions();
      w->aSaveTemplate()->trigger();
      EXPECT_EQ(files.Messages, QStringList());
    }
    QFile resaved(again);
    ASSERT_TRUE(resaved.open(QIODevice::ReadOnly));
    EXPECT_TRUE(QString::fromUtf8(resaved.readAll())
                    .contains(QRegularExpression(
                        QStringLiteral("(?m)^%1=1\\r?$").arg(QLatin1String(c.Key)))));
    w->WaitThread();
    delete w;
  }
}

// "Import only N record(s)" reads N records of the file, a refused one
// among them, in every mode type.
TEST_F(ImportWizardEnv, ImportOnlyReadsThatManyRecordsARefusedOneAmongThemInEveryModeType) {
  const QString csv = Csv(6, 2);
  for (const char *button : {"Single commands", "Universal mode", "Batch insert"}) {
    SCOPED_TRACE(button);
    ASSERT_EQ(Scratch->Exec(QStringLiteral("DELETE FROM t")), QString());
    TfmMyDataImport *w = Wizard(csv, imtSingleCommands, ctCommitWhenDone);
    QAbstractButton *mode = nullptr;
    for (QAbstractButton *b : w->rgImportModeType()->buttons())
      if (b->text().remove(QLatin1Char('&')) == QLatin1String(button))
        mode = b;
    ASSERT_TRUE(mode);
    mode->click();
    w->rbImportOnly()->click();
    w->edImportRecCount()->setValue(3);
    Run(w);
    EXPECT_EQ(Rows(QStringLiteral("SELECT id FROM t ORDER BY id")), QStringList({"1", "3"}));
    EXPECT_EQ(w->ProgressFrame()->Progress().ErrorsValue(), 1);
    w->WaitThread();
    delete w;
  }
}

// A fixed-width text in a Unicode form, with or without its mark, shows in
// the viewer and arrives as its columns cut it.
TEST_F(ImportWizardEnv, AUnicodeFixedWidthTextShowsAndArrivesInItsForm) {
  const QString text =
      QString::fromUtf8("1  Gr\xC3\xBC\xC3\x9F\x65 1.50 2024-01-02\n"
                        "22 \xD0\x97\xD0\xB5\xD0\xBC\xD0\xBB\xD1\x8F 2.25 2024-01-03\n");
  const auto utf16 = [&](bool be) { return Utf16(text, be); };
  const struct {
    const char *Name;
    QByteArray Bytes;
  } cases[] = {{"UTF-16LE", utf16(false)},
               {"UTF-16BE", utf16(true)},
               {"UTF-16BE with its mark", "\xFE\xFF" + utf16(true)}};
  for (const auto &c : cases) {
    SCOPED_TRACE(c.Name);
    ASSERT_EQ(Scratch->Exec(QStringLiteral("DELETE FROM t")), QString());
    const QString file = Dir.filePath(QString::fromLatin1(c.Name).replace(u' ', u'_') + ".txt");
    WriteFile(file, c.Bytes);
    auto *w = qobject_cast<TfmMyDataImport *>(ShowDataImportWizard(Db.get(), QStringLiteral("t")));
    ASSERT_TRUE(w);
    w->rgImportType()->button(itTXT)->setChecked(true);
    w->edSourceFileName()->setText(file);
    TImportEngine *e = w->ImportEngine();
    e->Formats().Settings.ShortDateFormat = QStringLiteral("yyyy-mm-dd");
    e->Formats().Settings.DateSeparator = u'-';
    e->Formats().Settings.DecimalSeparator = u'.';
    e->Options().CommitType = ctCommitWhenDone;
    e->TextEncoding = TZfdCharsetType::ctLatin1;
    TImportMapPage *page = ToMapPage(w, itTXT);
    ASSERT_TRUE(page);
    EXPECT_EQ(page->cbCharset()->currentIndex(), ImportCharsetItemIndex(TZfdCharsetType::ctUtf16));
    EXPECT_EQ(page->vwTXT()->Viewer().Lines(), text.trimmed().split(u'\n'));
    QTest::mouseClick(page->findChild<QPushButton *>(QStringLiteral("buTXTAutoFill")),
                      Qt::LeftButton);
    page->FocusField(3);
    page->SetFocusedSource(QStringLiteral("14;10"));
    EXPECT_EQ(page->Map().CollectMapLines(),
              QStringList({"id=0;2", "name=2;6", "amount=8;5", "d=14;10"}));
    ASSERT_NO_FATAL_FAILURE(RunToTheEndAndSucceed(w));
    EXPECT_EQ(Rows(QStringLiteral("SELECT id, TRIM(name), amount, d FROM t ORDER BY id")),
              QStringList({QString::fromUtf8("1\tGr\xC3\xBC\xC3\x9F\x65\t1.50\t2024-01-02"),
                           QString::fromUtf8("22\t\xD0\x97\xD0\xB5\xD0\xBC\xD0\xBB\xD1\x8F"
                                             "\t2.25\t2024-01-03")}));
    w->WaitThread();
    delete w;
  }
}

// The set a Unicode file's form gave the charset box serves that file
// only: a file chosen after it is read in the set chosen before.
TEST_F(ImportWizardEnv, TheSetAUnicodeFileGaveIsNotKeptForTheNextFile) {
  const QString word = QString::fromUtf8("\xD0\x9F\xD1\x80\xD0\xB8\xD0\xB2\xD0\xB5\xD1\x82");
  const QString unicode = Dir.filePath(QStringLiteral("le.csv"));
  WriteFile(unicode, Utf16(QStringLiteral("1;a;1.5;2024-01-02\n"), false));
  const QString cp1251 = Dir.filePath(QStringLiteral("cp1251.csv"));
  WriteFile(cp1251, "1;\xCF\xF0\xE8\xE2\xE5\xF2;1.5;2024-01-02\n");
  TfmMyDataImport *w = CsvWizard(QStringLiteral("t"), unicode);
  ASSERT_TRUE(w);
  w->ImportEngine()->TextEncoding = TZfdCharsetType::ctCp1251;
  TImportMapPage *page = ToMapPage(w, itCSV);
  ASSERT_TRUE(page);
  QComboBox *box = page->findChild<QComboBox *>(QStringLiteral("cbCsvCharset"));
  EXPECT_EQ(box->currentIndex(), ImportCharsetItemIndex(TZfdCharsetType::ctUtf16));
  while (w->pcWizard()->ActivePage() != w->tsBegin())
    w->aBack()->trigger();
  w->edSourceFileName()->setText(cp1251);
  w->aNext()->trigger();
  ASSERT_EQ(w->pcWizard()->ActivePage(), w->Page(ipCSVOptions));
  EXPECT_EQ(box->currentIndex(), ImportCharsetItemIndex(TZfdCharsetType::ctCp1251));
  EXPECT_EQ(w->ImportEngine()->TextEncoding, TZfdCharsetType::ctCp1251);
  EXPECT_EQ(S(page->grPreview()->model()->index(0, 1).data().toString()), S(word));
}
