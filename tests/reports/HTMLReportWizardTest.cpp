// The HTML report wizard as a user works it, on the sandbox: the default
// folder and header, the kinds of the database, templates and style
// sheets, and runs whose messages, stop and written report are checked.

#include "reports/CSSHighlighter.h"
#include "reports/HTMLReportWizardRules.h"
#include "reports/MyHTMLReportWizardF.h"
#include "reports/html/HTMLReportCSS.h"

#include "appcore/BaseServer.h"
#include "appcore/MyClassFactory.h"
#include "foundation/forms/krDialogs.h"
#include "platform/rtl/IniFiles.h"
#include "platform/ui/ActionButton.h"
#include "platform/ui/PageControl.h"
#include "sqllang/MySqlSupportedFeatures.h"
#include "sqlwindows/ProgressFm.h"
#include "tests/frames/DBDependTestSupport.h"
#include "tests/reports/html/HTMLReportSupport.h"
#include "tests/support/ConnectWaits.h"
#include "tests/support/Screenshots.h"
#include "tests/support/FileSizeLimit.h"
#include "tests/support/TemplateFiles.h"
#include "tests/support/WaitUntil.h"

#include <QAbstractButton>
#include <QAction>
#include <QToolButton>
#include <QTimer>
#include <QPushButton>
#include <QMessageBox>
#include <QFileDialog>
#include <QFile>
#include <QDir>
#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QSlider>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QTextBlock>
#include <QTextBrowser>
#include <QTextDocument>
#include <QWheelEvent>

namespace {

namespace Rules = HTMLReportWizardRules;
using htmlreport_test::BrokenLinks;
using htmlreport_test::PagesBelow;
using htmlreport_test::ReadText;

std::string S(const QString &s) {
  return s.toStdString();
}

TEST(HTMLReportWizardRules, DefaultOutputFolder) {
  const struct {
    const char *Name;
    bool HasDb;
    QString DbDir, SettingsDir, Alias, Out;
  } cases[] = {
      {"database's folder", true, "/r/db", "/r/set", "shop", "/r/db/shop/"},
      {"already ends with the alias", true, "/r/db/Shop/", "", "shop", "/r/db/Shop/"},
      {"settings' folder", true, "  ", "/r/set", "shop", "/r/set/shop/"},
      {"fallback", true, "", "", "shop", "/home/u/Docs/HTMLReport/shop/"},
      {"slash and colon", true, "", "/r", "a/b:c", "/r/a b c/"},
      {"the parent's name", true, "", "/r/set", "..", "/r/set/  /"},
      {"the folder's own name", true, "", "/r/set", ".", "/r/set/ /"},
      {"dots in a name", true, "", "/r/set", "v1.2..", "/r/set/v1.2../"},
      {"no database", false, "/r/db", "", "shop", "/home/u/Docs/HTMLReport/"},
  };
  for (const auto &c : cases)
    EXPECT_EQ(S(Rules::DefaultOutputDir(c.HasDb, c.DbDir, c.SettingsDir, c.Alias,
                                        QStringLiteral("/home/u/Docs"))),
              S(c.Out))
        << c.Name;
  EXPECT_TRUE(Rules::ReplacesText(false, QStringLiteral("mine"), QString()));
  EXPECT_TRUE(Rules::ReplacesText(true, QStringLiteral("h/db - shop"), QStringLiteral("shop")));
  EXPECT_FALSE(Rules::ReplacesText(true, QStringLiteral("my own header"), QStringLiteral("shop")));
}

TEST(HTMLReportWizardRules, TheDefaultFooterLinksTheHomePageOnlyWhenThereIsOne) {
  const QDate day(2026, 3, 4);
  const QTime time(5, 6);
  const QLocale locale = QLocale::system();
  const QString when = locale.toString(day, QLocale::ShortFormat) + u' ' +
                       locale.toString(time, QLocale::ShortFormat);
  EXPECT_EQ(Rules::DefaultFooter(QStringLiteral("App"), QStringLiteral("https://example.org/"), day,
                                 time),
            QStringLiteral("This file was generated with App "
                           "(<A HREF=\"https://example.org/\">example.org</A>) at ") +
                when);
  for (const QString &none : {QString(), QStringLiteral("  ")})
    EXPECT_EQ(Rules::DefaultFooter(QStringLiteral("App"), none, day, time),
              QStringLiteral("This file was generated with App at ") + when);
}

TEST(HTMLReportWizardRules, KindsFollowTheServersCapabilities) {
  auto captions = [](const QList<Rules::TReportKind> &kinds) {
    QStringList list;
    for (const auto &k : kinds)
      list << k.Caption + QLatin1Char('=') + HTMLReportObjectTypeName(k.Kind);
    return list.join(QLatin1Char(','));
  };
  EXPECT_EQ(S(captions(Rules::DatabaseKinds(
                CreateMySqlSupportedFeatures(TMyServerType::mystMariaDB, 101100).get()))),
            "Tables=moTable,Triggers=moTrigger,Views=moView,Procedures=moProcedure,"
            "Functions=moStoredFunction,UDFs=moFunction,Scheduled Events=moScheduledEvent");
  EXPECT_EQ(S(captions(Rules::DatabaseKinds(
                CreateMySqlSupportedFeatures(TMyServerType::mystMySQL, 40100).get()))),
            "Tables=moTable,UDFs=moFunction");
}

TEST(HTMLReportWizardRules, TemplatesKeepTheirKeysInOrder) {
  QTemporaryDir dir;
  const QString file = dir.filePath(QStringLiteral("t.rtp"));
  Rules::TSettings s;
  s.OutputDirectory = QStringLiteral("/out");
  s.DatabaseObjects = {moView, moTable};
  s.DDLFontSize = 2;
  s.Header = QStringLiteral("two\nlines \\ here");
  s.Footer = QStringLiteral("foot");
  s.LoadReport = true;
  s.CSSTemplate = 0;
  Rules::SaveTemplate(file, s);
  QString text = ReadText(file);
  QStringList keys;
  for (const QString &line : text.split(QRegularExpression(QStringLiteral("[\r\n]+"))))
    if (line.contains(QLatin1Char('=')))
      keys << line.section(QLatin1Char('='), 0, 0);
  EXPECT_EQ(keys, QStringList({"OutputDirectory", "DatabaseObjects", "DDLFontSize", "Header",
                               "Footer", "LoadReport", "CSSTemplate"}));
  EXPECT_TRUE(text.contains(QLatin1String("DatabaseObjects=moTable,moView"))) << S(text);
  EXPECT_FALSE(text.contains(QLatin1String("[CSS]")));
  Rules::TSettings read = Rules::LoadTemplate(file, Rules::TSettings());
  EXPECT_EQ(S(read.Header), S(s.Header));
  EXPECT_EQ(read.DatabaseObjects, s.DatabaseObjects);
  EXPECT_EQ(read.DDLFontSize, 2);
  EXPECT_TRUE(read.LoadReport);
  EXPECT_FALSE(read.CSSModified);

  s.CSSModified = true;
  s.CSS = {QStringLiteral("body { font-family: \"A B\"; }"), QStringLiteral(".Base { }")};
  Rules::SaveTemplate(file, s);
  text = ReadText(file);
  EXPECT_TRUE(text.contains(QLatin1String("Line0=\"body { font-family: \"\"A B\"\"; }\"")))
      << S(text);
  read = Rules::LoadTemplate(file, Rules::TSettings());
  EXPECT_TRUE(read.CSSModified);
  EXPECT_EQ(read.CSS, s.CSS);
  // Lines made of quotes and blanks come back as they were.
  s.CSS = {QStringLiteral("\""),
           QStringLiteral("\"\""),
           QStringLiteral("\"a\""),
           QStringLiteral(" "),
           QString(),
           QStringLiteral("'x'"),
           QStringLiteral("a\"")};
  Rules::SaveTemplate(file, s);
  EXPECT_EQ(Rules::LoadTemplate(file, Rules::TSettings()).CSS, s.CSS);

  try {
    Rules::LoadTemplate(dir.filePath(QStringLiteral("none.rtp")), Rules::TSettings());
    FAIL();
  } catch (const Exception &e) {
    EXPECT_EQ(
        S(e.Message()),
        S(QStringLiteral("Could not find the template file %1!").arg(dir.filePath("none.rtp"))));
  }
  // A file in the way that cannot be deleted: a folder of that name.
  QDir(dir.path()).mkdir(QStringLiteral("busy.rtp"));
  QFile(dir.filePath(QStringLiteral("busy.rtp/x"))).open(QIODevice::WriteOnly);
  try {
    Rules::SaveTemplate(dir.filePath(QStringLiteral("busy.rtp")), s);
    FAIL();
  } catch (const Exception &e) {
    EXPECT_EQ(S(e.Message()), "File write error!");
  }
}

class HTMLReportWizardTest : public DBDependTest {
protected:
  void SetUp() override {
    DBDependTest::SetUp();
    if (HasFatalFailure())
      return;
    Factory = std::make_unique<TMyClassFactory>();
    Factory->HTMLReportWizard.Register<TfmMyHTMLReportWizard>();
    SetClassFactory(Factory.get());
    Scratch = std::make_unique<tessaly::test::ScratchDatabase>(Sandbox);
    mysqlmeta_test::LoadFixture(*Scratch, QStringLiteral("HTMLReportFixture.sql"));
    Db = Connected(QStringLiteral("rep/or:t"), Scratch->Name());
    Opened.clear();
    HTMLReportOpenHook() = [this](const QString &file) { Opened << file; };
    SetHTMLReportCSS(HTMLReportCSSTemplate(0));
  }
  void TearDown() override {
    QList<QPointer<TVantixBaseForm>> forms;
    for (QWidget *w : QApplication::topLevelWidgets())
      if (auto *form = qobject_cast<TVantixBaseForm *>(w))
        forms << form;
    for (const QPointer<TVantixBaseForm> &form : forms)
      if (form)
        form->Free();
    Process();
    // The hosts the runs listed lend this test's registrations.
    ResetHostList();
    SetClassFactory(nullptr);
    Factory.reset();
    HTMLReportOpenHook() = {};
    DBDependTest::TearDown();
    Scratch.reset();
  }
  TfmBaseHTMLReportWizard *Open() {
    TfmBaseHTMLReportWizard *w = ShowHTMLReportWizard(Db, nullptr);
    Process();
    return w;
  }
  void Next(TfmBaseHTMLReportWizard *w) {
    ASSERT_TRUE(w->aNext()->isEnabled()) << S(w->pcWizard()->ActivePage()->objectName());
    w->aNext()->trigger();
    Process();
  }
  // The progress frame's log after a run.
  QString RunAndWait(TfmBaseHTMLReportWizard *w) {
    w->aReady()->trigger();
    EXPECT_TRUE(QTest::qWaitFor([w] { return !w->IsProcessRunning(); }, 60000));
    Process();
    return w->frProgress()->LogText();
  }
  std::unique_ptr<TMyClassFactory> Factory;
  std::unique_ptr<tessaly::test::ScratchDatabase> Scratch;
  TMyDatabase *Db = nullptr;
  QStringList Opened;
  QTemporaryDir Dir;
};

TEST_F(HTMLReportWizardTest, ARunThroughEveryPageWritesAReportWhoseLinksResolve) {
  TfmBaseHTMLReportWizard *w = Open();
  EXPECT_EQ(w->ManagerDatabase(), Db);
  EXPECT_EQ(S(w->windowTitle()), "HTML Report Wizard - [rep/or:t]");
  // The alias's slash and colon each become one blank in the default folder.
  EXPECT_TRUE(w->edOutputDir()->text().endsWith(QLatin1String("/rep or t/")))
      << S(w->edOutputDir()->text());
  EXPECT_EQ(S(w->memHeader()->toPlainText()),
            S(QStringLiteral("%1/%2 - rep/or:t").arg(Sandbox.Host, Scratch->Name())));
  const QString root = Dir.filePath(QStringLiteral("out"));
  w->edOutputDir()->setText(root);
  EXPECT_TRUE(tessaly::test::SaveScreenshots(w, "html-report-wizard-1-database"));
  Next(w);
  ASSERT_EQ(w->pcWizard()->ActivePage(), w->tsObjects());
  QStringList kinds;
  for (QCheckBox *box : w->ReportedObjectItems())
    kinds << box->text();
  EXPECT_EQ(kinds, QStringList({"Tables", "Triggers", "Views", "Procedures", "Functions", "UDFs",
                                "Scheduled Events"}));
  EXPECT_TRUE(tessaly::test::SaveScreenshots(w, "html-report-wizard-2-objects"));
  Next(w);
  auto *serv = qobject_cast<TfmServHTMLReportWizard *>(w);
  ASSERT_NE(serv, nullptr);
  ASSERT_EQ(w->pcWizard()->ActivePage(), serv->tsServOptions());
  EXPECT_TRUE(tessaly::test::SaveScreenshots(w, "html-report-wizard-3-server"));
  // Federated servers belong to the whole server, where tests running beside
  // this one make and drop their own: they stay out of this report.
  QStringList servKinds;
  for (QCheckBox *box : serv->ReportedServObjectItems()) {
    servKinds << box->text();
    if (box->text().contains(QLatin1String("Federated"), Qt::CaseInsensitive))
      box->setChecked(false);
  }
  // A server that is not a cluster has federated servers only.
  EXPECT_EQ(servKinds, QStringList({"Federated server"}));
  Next(w);
  ASSERT_EQ(w->pcWizard()->ActivePage(), w->tsCSS());
  EXPECT_TRUE(tessaly::test::SaveScreenshots(w, "html-report-wizard-4-css"));
  Next(w);
  ASSERT_EQ(w->pcWizard()->ActivePage(), w->tsOptions());
  w->tbDDLFontSize()->setValue(3);
  EXPECT_TRUE(tessaly::test::SaveScreenshots(w, "html-report-wizard-5-options"));
  Next(w);
  ASSERT_EQ(w->pcWizard()->ActivePage(), w->tsFinish());
  w->cbShowReport()->setChecked(true);
  const QString log = RunAndWait(w);
  EXPECT_TRUE(tessaly::test::SaveScreenshots(w, "html-report-wizard-6-finished"));
  EXPECT_FALSE(w->FinishedWithErrors()) << S(log);
  EXPECT_TRUE(log.contains(QLatin1String("Generating report for 'parent'..."))) << S(log);
  // In order: preparing, each object, opening, done.
  const int preparing = log.indexOf(QLatin1String("Preparing..."));
  const int first = log.indexOf(QLatin1String("Generating report for"));
  const int opening = log.indexOf(QLatin1String("Opening report..."));
  EXPECT_GE(preparing, 0);
  EXPECT_GT(first, preparing);
  EXPECT_GT(opening, log.lastIndexOf(QLatin1String("Generating report for")));
  EXPECT_EQ(log.count(QLatin1String("Generating report for")), 17);
  EXPECT_TRUE(log.contains(QLatin1String("Opening report..."))) << S(log);
  EXPECT_EQ(S(w->frProgress()->Status()), "Process completed successfully!");
  EXPECT_EQ(Opened, QStringList({root + QStringLiteral("/Index.html")}));
  EXPECT_EQ(w->frProgress()->Max(), 17);
  EXPECT_EQ(w->frProgress()->Progress(), 17);
  EXPECT_EQ(S(BrokenLinks(root).join(QLatin1Char('\n'))), "");
  EXPECT_EQ(PagesBelow(root).size(), 3 + 6 + 17);
  const QString title = ReadText(root + QStringLiteral("/Index.html"));
  // Seven database kinds checked; the server's one kind was left out.
  EXPECT_TRUE(title.contains(QLatin1String(">Database objects</A>\r\n&nbsp;(7)"))) << S(title);
  EXPECT_TRUE(title.contains(QLatin1String(">Server objects\r\n&nbsp;(0)"))) << S(title);
  const QString parent = ReadText(root + QStringLiteral("/Database objects/Tables/parent.html"));
  EXPECT_TRUE(parent.contains(QLatin1String("<font size= +3>")));
  {
    // The page as a reader sees it (the renderer of the style-sheet preview).
    QTextBrowser page;
    page.resize(900, 700);
    page.setSource(
        QUrl::fromLocalFile(root + QStringLiteral("/Database objects/Tables/parent.html")));
    EXPECT_TRUE(tessaly::test::SaveScreenshots(&page, "html-report-page-parent"));
  }
  QFile yes(root + QStringLiteral("/Images/Yes.bmp"));
  ASSERT_TRUE(yes.open(QIODevice::ReadOnly));
  EXPECT_TRUE(yes.readAll().startsWith("BM"));
}

// Only the kinds checked are reported: views and procedures, no server
// objects, give their pages alone, and every link of the report still
// leads to a page of it.
TEST_F(HTMLReportWizardTest, OnlyTheCheckedKindsAreReportedAndNoLinkLeadsOutOfTheReport) {
  TfmBaseHTMLReportWizard *w = Open();
  const QString root = Dir.filePath(QStringLiteral("some"));
  w->edOutputDir()->setText(root);
  Next(w);
  for (QCheckBox *box : w->ReportedObjectItems())
    box->setChecked(box->text() == QLatin1String("Views") ||
                    box->text() == QLatin1String("Procedures"));
  Next(w);
  auto *serv = qobject_cast<TfmServHTMLReportWizard *>(w);
  ASSERT_NE(serv, nullptr);
  for (QCheckBox *box : serv->ReportedServObjectItems())
    box->setChecked(false);
  Next(w);
  Next(w);
  Next(w);
  ASSERT_EQ(w->pcWizard()->ActivePage(), w->tsFinish());
  const QString log = RunAndWait(w);
  EXPECT_FALSE(w->FinishedWithErrors()) << S(log);
  EXPECT_EQ(log.count(QLatin1String("Generating report for")), 3) << S(log);
  QStringList pages;
  for (const QString &page : PagesBelow(root))
    pages << QDir(root).relativeFilePath(page);
  pages.sort();
  EXPECT_TRUE(pages.contains(QStringLiteral("Database objects/Views/v_parent.html")))
      << S(pages.join(u','));
  EXPECT_TRUE(pages.contains(QStringLiteral("Database objects/Procedures/p_args.html")))
      << S(pages.join(u','));
  EXPECT_TRUE(pages.filter(QStringLiteral("/Tables")).isEmpty()) << S(pages.join(u','));
  EXPECT_TRUE(pages.filter(QStringLiteral("Functions")).isEmpty()) << S(pages.join(u','));
  const QString title = ReadText(root + QStringLiteral("/Index.html"));
  EXPECT_TRUE(title.contains(QLatin1String(">Database objects</A>\r\n&nbsp;(2)"))) << S(title);
  EXPECT_EQ(S(BrokenLinks(root).join(QLatin1Char('\n'))), "");
}

TEST_F(HTMLReportWizardTest, StopEndsTheRunAsInterruptedAndOpensNothing) {
  TfmBaseHTMLReportWizard *w = Open();
  const QString root = Dir.filePath(QStringLiteral("stopped"));
  w->edOutputDir()->setText(root);
  w->cbShowReport()->setChecked(true);
  auto *serv = qobject_cast<TfmServHTMLReportWizard *>(w);
  for (QCheckBox *box : serv->ReportedServObjectItems())
    box->setChecked(false);
  w->pcWizard()->SetActivePage(w->tsFinish());
  Process();
  // The thread stops at its first object: the wizard holds it there.
  w->aReady()->trigger();
  ASSERT_TRUE(w->Thread());
  w->Thread()->SetInternalPause(true);
  ASSERT_TRUE(QTest::qWaitFor([w] { return w->Thread() && w->Thread()->WaitingAtPause(); }, 60000));
  w->Thread()->Terminate();
  w->Thread()->SetInternalPause(false);
  ASSERT_TRUE(QTest::qWaitFor([w] { return !w->IsProcessRunning(); }, 60000));
  Process();
  const QString log = w->frProgress()->LogText();
  EXPECT_TRUE(log.contains(QLatin1String("Interrupted by user!"))) << S(log);
  EXPECT_FALSE(log.contains(QLatin1String("Opening report"))) << S(log);
  EXPECT_FALSE(log.contains(QLatin1String("Process completed successfully!"))) << S(log);
  EXPECT_TRUE(Opened.isEmpty());
  EXPECT_TRUE(QFileInfo::exists(root + QStringLiteral("/HTMLReport.css")));
  // No server kind checked: the thread's host stays unconnected, and the
  // title page's entry is plain text.
  auto *thread = qobject_cast<TServHTMLReportThread *>(w->Thread());
  ASSERT_NE(thread, nullptr);
  ASSERT_NE(thread->ServHost(), nullptr);
  EXPECT_FALSE(thread->ServHost()->Active());
  const QString title = ReadText(root + QStringLiteral("/Index.html"));
  EXPECT_TRUE(title.contains(QLatin1String("<P CLASS=\"Base\">Server objects\r\n&nbsp;(0)</P>")))
      << S(title);
}

TEST(CSSHighlighter, SelectorsPropertiesValuesAndCommentsEachTakeTheirLook) {
  QTextDocument doc;
  TCSSHighlighter highlighter(&doc);
  doc.setPlainText(QStringLiteral("/* a note\n"
                                  "   over two lines */ TD.Base, P {\n"
                                  "  font-size: 10pt; color: #000000 }\n"
                                  "@media print {\n"
                                  "body { margin: 0 }"));
  highlighter.rehighlight();
  using H = TCSSHighlighter;
  struct Case {
    int Line;
    const char *Text; // the first character of this text on the line
    int Part;
  };
  const Case cases[] = {{0, "a note", H::cpComment},    {1, "over", H::cpComment},
                        {1, "TD.Base", H::cpSelector},  {1, "P {", H::cpSelector},
                        {1, "{", -1},                   {2, "font-size", H::cpProperty},
                        {2, "10pt", H::cpValue},        {2, "color", H::cpProperty},
                        {2, "#000000", H::cpValue},     {2, ";", -1},
                        {3, "@media", H::cpAtRule},     {4, "body", H::cpSelector},
                        {4, "margin", H::cpProperty},   {4, "0 }", H::cpValue}};
  for (const Case &c : cases) {
    const QTextBlock block = doc.findBlockByNumber(c.Line);
    const int at = int(block.text().indexOf(QLatin1String(c.Text)));
    ASSERT_GE(at, 0) << c.Text;
    EXPECT_EQ(TCSSHighlighter::PartAt(block, at), c.Part) << c.Line << " " << c.Text;
  }
  EXPECT_NE(highlighter.Format(H::cpProperty).foreground(),
            highlighter.Format(H::cpValue).foreground());
}

TEST_F(HTMLReportWizardTest, TheStyleSheetEditorHighlightsAndTheWheelLeavesTheTemplateAlone) {
  TfmBaseHTMLReportWizard *w = Open();
  w->pcWizard()->SetActivePage(w->tsCSS());
  w->pcCSSEditor()->setCurrentIndex(1);
  Process();
  ASSERT_TRUE(w->CSSHighlighter());
  QPlainTextEdit *memo = w->findChild<QPlainTextEdit *>(QStringLiteral("memCSS"));
  ASSERT_TRUE(memo);
  memo->setPlainText(QStringLiteral("TD { color: red }"));
  EXPECT_EQ(TCSSHighlighter::PartAt(memo->document()->firstBlock(), 5),
            int(TCSSHighlighter::cpProperty));
  // On the preview the wheel over the box changes no template.
  w->pcCSSEditor()->setCurrentIndex(0);
  w->cbCSSTemplate()->setCurrentIndex(2);
  w->tiChangeTemplate()->stop();
  Process();
  ASSERT_FALSE(w->cbCSSTemplate()->hasFocus());
  const QPointF at(5, 5);
  QWheelEvent wheel(at, w->cbCSSTemplate()->mapToGlobal(at), QPoint(), QPoint(0, -120),
                    Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
  QCoreApplication::sendEvent(w->cbCSSTemplate(), &wheel);
  EXPECT_EQ(w->cbCSSTemplate()->currentIndex(), 2);
  EXPECT_TRUE(wheel.isAccepted());
}

TEST_F(HTMLReportWizardTest, TheStopButtonAsksAndEndsTheRunAsInterrupted) {
  TfmBaseHTMLReportWizard *w = Open();
  w->edOutputDir()->setText(Dir.filePath(QStringLiteral("stop-button")));
  w->cbShowReport()->setChecked(true);
  w->pcWizard()->SetActivePage(w->tsFinish());
  Process();
  w->aReady()->trigger();
  ASSERT_TRUE(w->Thread());
  // Held at its first object, the run's button is the Stop button.
  w->Thread()->SetInternalPause(true);
  ASSERT_TRUE(QTest::qWaitFor([w] { return w->Thread() && w->Thread()->WaitingAtPause(); }, 60000));
  TActionButton *run = w->FinishOnNextButton() ? w->buNext() : w->buFinish();
  ASSERT_EQ(run->Action(), w->aStop());
  int asked = 0;
  SetDialogRunHook([&asked](QDialog *dialog) {
    ++asked;
    QMetaObject::invokeMethod(dialog, [dialog] { dialog->done(mrYes); }, Qt::QueuedConnection);
  });
  run->click();
  SetDialogRunHook(nullptr);
  EXPECT_EQ(asked, 1);
  ASSERT_TRUE(QTest::qWaitFor([w] { return !w->IsProcessRunning(); }, 60000));
  Process();
  const QString log = w->frProgress()->LogText();
  EXPECT_TRUE(log.contains(QLatin1String("Interrupted by user!"))) << S(log);
  EXPECT_FALSE(log.contains(QLatin1String("Process completed successfully!"))) << S(log);
  EXPECT_TRUE(Opened.isEmpty());
  EXPECT_EQ(run->Action(), w->aReady());
}

TEST_F(HTMLReportWizardTest, AFolderThatCannotBeMadeEndsTheRunWithFailed) {
  TfmBaseHTMLReportWizard *w = Open();
  QFile blocker(Dir.filePath(QStringLiteral("file")));
  ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
  blocker.close();
  w->edOutputDir()->setText(Dir.filePath(QStringLiteral("file/sub")));
  w->pcWizard()->SetActivePage(w->tsFinish());
  Process();
  const QString log = RunAndWait(w);
  EXPECT_TRUE(w->FinishedWithErrors());
  EXPECT_TRUE(log.contains(QLatin1String("Failed: Cannot create folder"))) << S(log);
  EXPECT_FALSE(log.contains(QLatin1String("Process completed successfully!"))) << S(log);
}

// A picture of the report that the disk does not take (here the report's
// folder holds it as the system's always-full device) ends the run with
// Failed, naming the file; it was left in the file's buffer unchecked, and
// the run said it completed successfully.
TEST_F(HTMLReportWizardTest, APictureTheDiskDoesNotTakeEndsTheRunWithFailed) {
  for (const char *image : {"GoPrev.bmp", "FK.bmp"}) {
    SCOPED_TRACE(image);
    TfmBaseHTMLReportWizard *w = Open();
    const QString root = Dir.filePath(QLatin1String(image).chopped(4));
    ASSERT_TRUE(QDir().mkpath(root + QStringLiteral("/Images")));
    const QString picture = root + QStringLiteral("/Images/") + QLatin1String(image);
    ASSERT_TRUE(QFile::link(QStringLiteral("/dev/full"), picture));
    w->edOutputDir()->setText(root);
    Next(w);
    for (QCheckBox *box : w->ReportedObjectItems())
      box->setChecked(box->text() == QLatin1String("Views"));
    auto *serv = qobject_cast<TfmServHTMLReportWizard *>(w);
    ASSERT_NE(serv, nullptr);
    for (QCheckBox *box : serv->ReportedServObjectItems())
      box->setChecked(false);
    w->pcWizard()->SetActivePage(w->tsFinish());
    Process();
    const QString log = RunAndWait(w);
    EXPECT_TRUE(w->FinishedWithErrors()) << S(log);
    EXPECT_TRUE(log.contains(QLatin1String("Failed: "))) << S(log);
    EXPECT_TRUE(log.contains(QDir::toNativeSeparators(picture))) << S(log);
    EXPECT_FALSE(log.contains(QLatin1String("Process completed successfully!"))) << S(log);
    w->Free();
    Process();
  }
}

// A page larger than the room left on the disk ends the run with Failed,
// naming the page. A page goes to its file in one piece at its end, and a
// piece the disk took only part of was taken as written: the run said it
// completed successfully beside a cut page.
TEST_F(HTMLReportWizardTest, APageTheDiskTakesOnlyPartOfEndsTheRunWithFailed) {
  const QString body = QString(30000, QLatin1Char('x'));
  ASSERT_EQ(Scratch->Exec(QStringLiteral("CREATE PROCEDURE p_big() SELECT '%1'").arg(body)),
            QString());
  TfmBaseHTMLReportWizard *w = Open();
  const QString root = Dir.filePath(QStringLiteral("cut"));
  w->edOutputDir()->setText(root);
  Next(w);
  for (QCheckBox *box : w->ReportedObjectItems())
    box->setChecked(box->text() == QLatin1String("Procedures"));
  auto *serv = qobject_cast<TfmServHTMLReportWizard *>(w);
  ASSERT_NE(serv, nullptr);
  for (QCheckBox *box : serv->ReportedServObjectItems())
    box->setChecked(false);
  w->pcWizard()->SetActivePage(w->tsFinish());
  Process();
  QString log;
  {
    TFileSizeLimit full(20000); // every file of the report but the big page fits
    log = RunAndWait(w);
  }
  const QString page = root + QStringLiteral("/Database objects/Procedures/p_big.html");
  EXPECT_TRUE(w->FinishedWithErrors()) << S(log);
  EXPECT_TRUE(log.contains(QLatin1String("Failed: "))) << S(log);
  EXPECT_TRUE(log.contains(QDir::toNativeSeparators(page))) << S(log);
  EXPECT_FALSE(log.contains(QLatin1String("Process completed successfully!"))) << S(log);
}

TEST_F(HTMLReportWizardTest, FolderAndHeaderFollowTheDatabaseUnlessTyped) {
  TMyDatabase *other = Connected(QStringLiteral("second"), Scratch->Name());
  TMyDatabase *dots = Connected(QStringLiteral(".."), Scratch->Name());
  TfmBaseHTMLReportWizard *w = Open();
  EXPECT_EQ(w->cbSourceDB()->count(), 3);
  // an alias of two dots is a folder of its own, not the parent folder
  w->SetManagerDatabase(dots);
  EXPECT_TRUE(w->edOutputDir()->text().endsWith(QLatin1String("/  /")))
      << S(w->edOutputDir()->text());
  w->SetManagerDatabase(other);
  EXPECT_TRUE(w->edOutputDir()->text().endsWith(QLatin1String("/second/")));
  EXPECT_TRUE(w->memHeader()->toPlainText().endsWith(QLatin1String(" - second")));
  w->edOutputDir()->setText(QStringLiteral("/my/own"));
  w->memHeader()->setPlainText(QStringLiteral("my own header"));
  w->SetManagerDatabase(Db);
  EXPECT_EQ(S(w->edOutputDir()->text()), "/my/own");
  EXPECT_EQ(S(w->memHeader()->toPlainText()), "my own header");
  EXPECT_EQ(S(w->cbSourceDB()->currentText()),
            S(QStringLiteral("rep/or:t [%1]").arg(Scratch->Name())));
}

TEST_F(HTMLReportWizardTest, StyleSheetTemplatesAndTheirFiles) {
  TfmBaseHTMLReportWizard *w = Open();
  EXPECT_EQ(w->cbCSSTemplate()->currentIndex(), 1);
  EXPECT_EQ(w->CSSLines(), HTMLReportCSSTemplate(0));
  // Editing the text switches the box to Custom.
  w->memCSS()->appendPlainText(QStringLiteral(".Mine { color: red; }"));
  EXPECT_EQ(w->cbCSSTemplate()->currentIndex(), 0);
  EXPECT_TRUE(w->CSSModified());
  // The preview files are the wizard's own.
  w->RefreshCSSPreview();
  const QString preview = w->PreviewFolder();
  ASSERT_FALSE(preview.isEmpty());
  EXPECT_EQ(QFile::permissions(preview.chopped(1)) &
                (QFileDevice::ReadOther | QFileDevice::ReadGroup),
            QFileDevice::Permissions());
  EXPECT_TRUE(
      ReadText(preview + QStringLiteral("HTMLReport.css")).contains(QLatin1String(".Mine")));
  EXPECT_TRUE(QFileInfo::exists(preview + QStringLiteral("HTMLReport.html")));

  // A template with the Classic style replaces the loaded lines after 500 ms.
  const QString file = Dir.filePath(QStringLiteral("t.rtp"));
  w->SaveTemplate(file);
  EXPECT_TRUE(ReadText(file).contains(QLatin1String("[CSS]")));
  {
    TMemIniFile ini(file);
    ini.WriteInteger(QStringLiteral("Options"), QStringLiteral("CSSTemplate"), 0);
    ini.WriteString(QStringLiteral("General"), QStringLiteral("DatabaseObjects"),
                    QStringLiteral("moTableSpace"));
    ini.UpdateFile();
  }
  w->memCSS()->setPlainText(QStringLiteral("x"));
  w->LoadTemplate(file);
  EXPECT_TRUE(w->CSSLines().contains(QStringLiteral(".Mine { color: red; }")));
  EXPECT_EQ(w->cbCSSTemplate()->currentIndex(), 0);
  // moTable is not found inside moTableSpace.
  EXPECT_FALSE(w->GetReportedObjects().Contains(moTable));
  {
    TMemIniFile ini(file);
    ini.WriteInteger(QStringLiteral("Options"), QStringLiteral("CSSTemplate"), 2);
    ini.WriteString(QStringLiteral("General"), QStringLiteral("DatabaseObjects"),
                    QStringLiteral("moTable"));
    ini.UpdateFile();
  }
  w->LoadTemplate(file);
  EXPECT_TRUE(w->CSSLines().contains(QStringLiteral(".Mine { color: red; }")));
  EXPECT_TRUE(w->tiChangeTemplate()->isActive());
  ASSERT_TRUE(QTest::qWaitFor([w] { return !w->tiChangeTemplate()->isActive(); }, 10000));
  EXPECT_EQ(w->CSSLines(), HTMLReportCSSTemplate(1));
  EXPECT_EQ(w->cbCSSTemplate()->currentIndex(), 2);
  THTMLReportObjectTypes tables;
  tables.Include(moTable);
  EXPECT_EQ(w->GetReportedObjects(), tables);
  w->pcWizard()->SetActivePage(w->tsCSS());
  w->pcCSSEditor()->setCurrentIndex(1);
  Process();
  EXPECT_TRUE(tessaly::test::SaveScreenshots(w, "html-report-wizard-4-css-text"));
  w->pcCSSEditor()->setCurrentIndex(0);
  Process();
  EXPECT_TRUE(tessaly::test::SaveScreenshots(w, "html-report-wizard-4-css-classic"));
  // The preview folder goes with the window.
  w->Free();
  Process();
  EXPECT_FALSE(QFileInfo::exists(preview));
}

// The Templates menu's dialogs are the wizard's own: they list and write
// ".rtp" files, so a template saved without an extension is found again by
// the load dialog as it opens.
TEST_F(HTMLReportWizardTest, TheTemplateDialogsSaveAndListRtpFiles) {
  TfmBaseHTMLReportWizard *w = Open();
  while (w->pcWizard()->ActivePage() != w->tsFinish()) {
    Next(w);
    if (HasFatalFailure())
      return;
  }
  w->memHeader()->setPlainText(QStringLiteral("Kept by the template"));
  QStringList saveFilters;
  SetDialogRunHook([&](QDialog *dialog) {
    if (auto *files = qobject_cast<QFileDialog *>(dialog))
      saveFilters = files->nameFilters();
    tessaly::test::ChooseFileIn(dialog, Dir.filePath(QStringLiteral("mine")));
  });
  // The actions follow the page when the window next updates them.
  ASSERT_TRUE(tessaly::test::WaitUntil([w] { return w->aSaveTemplate()->isEnabled(); }));
  w->aSaveTemplate()->trigger();
  Process();
  SetDialogRunHook({});
  EXPECT_EQ(saveFilters, QStringList({QStringLiteral("HTML Report Templates (*.rtp)"),
                                      QStringLiteral("All Files (*)")}));
  const QString saved = Dir.filePath(QStringLiteral("mine.rtp"));
  ASSERT_TRUE(QFileInfo::exists(saved)) << S(QDir(Dir.path()).entryList(QDir::Files).join(' '));

  while (w->pcWizard()->ActivePage() != w->tsBegin()) {
    ASSERT_TRUE(w->aBack()->isEnabled());
    w->aBack()->trigger();
    Process();
  }
  w->memHeader()->setPlainText(QStringLiteral("Typed afterwards"));
  bool listed = false;
  SetDialogRunHook([&](QDialog *dialog) {
    if (auto *files = qobject_cast<QFileDialog *>(dialog)) {
      // The filter the dialog opens with shows the saved file.
      const QString filter = files->selectedNameFilter();
      const QString patterns = filter.section(QLatin1Char('('), 1).section(QLatin1Char(')'), 0, 0);
      listed = QDir::match(patterns.split(QLatin1Char(' ')), QStringLiteral("mine.rtp"));
    }
    tessaly::test::ChooseFileIn(dialog, saved);
  });
  ASSERT_TRUE(tessaly::test::WaitUntil([w] { return w->aLoadTemplate()->isEnabled(); }));
  w->aLoadTemplate()->trigger();
  Process();
  SetDialogRunHook({});
  EXPECT_TRUE(listed);
  EXPECT_EQ(S(w->memHeader()->toPlainText()), "Kept by the template");
}

// Save Template over a template on a disk that does not take the new one
// says so and keeps the old template, though the report's own writing
// deletes the file it writes first.
TEST_F(HTMLReportWizardTest, SaveTemplateOntoAFullDiskKeepsTheOldTemplate) {
  TfmBaseHTMLReportWizard *w = Open();
  while (w->pcWizard()->ActivePage() != w->tsFinish()) {
    Next(w);
    if (HasFatalFailure())
      return;
  }
  const QString saved = Dir.filePath(QStringLiteral("kept.rtp"));
  const QByteArray old = "[Options]\r\nHeader=The old template\r\n";
  {
    QFile file(saved);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(old);
  }
  w->memHeader()->setPlainText(QString(400, QLatin1Char('h')));
  QStringList shown;
  SetDialogRunHook([&](QDialog *dialog) {
    if (auto *box = qobject_cast<TMessageForm *>(dialog)) {
      shown << box->Model().Message;
      QMetaObject::invokeMethod(
          dialog, [dialog] { dialog->done(mrOk); }, Qt::QueuedConnection);
      return;
    }
    tessaly::test::ChooseFileIn(dialog, saved);
  });
  // The file dialog asks whether to replace the file: Yes.
  QTimer answer;
  QObject::connect(&answer, &QTimer::timeout, [] {
    if (auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget()))
      if (QAbstractButton *yes = box->button(QMessageBox::Yes))
        yes->click();
  });
  answer.start(20);
  ASSERT_TRUE(tessaly::test::WaitUntil([w] { return w->aSaveTemplate()->isEnabled(); }));
  {
    TFileSizeLimit full(16);
    w->aSaveTemplate()->trigger();
    Process();
  }
  answer.stop();
  SetDialogRunHook({});
  ASSERT_EQ(shown.size(), 1) << S(shown.join('|'));
  EXPECT_FALSE(shown[0].isEmpty());
  QFile file(saved);
  ASSERT_TRUE(file.open(QIODevice::ReadOnly));
  EXPECT_EQ(file.readAll(), old);
  EXPECT_EQ(QDir(Dir.path()).entryList(QDir::Files | QDir::Hidden),
            QStringList{QStringLiteral("kept.rtp")});
}

} // namespace

namespace {

TEST_F(HTMLReportWizardTest, AnUnregisteredServerStartsNoRun) {
  auto *w = qobject_cast<TfmServHTMLReportWizard *>(Open());
  ASSERT_NE(w, nullptr);
  EXPECT_EQ(S(w->cbSourceHost()->currentText()), S(GetDatabaseHostDisplayName(Db)));
  EXPECT_NE(w->GetSelectedHost(), nullptr);
  w->cbSourceHost()->addItem(QStringLiteral("nowhere.invalid:1"));
  w->cbSourceHost()->setCurrentIndex(w->cbSourceHost()->count() - 1);
  Process();
  EXPECT_EQ(w->cbSourceDB()->count(), 0);
  EXPECT_EQ(w->GetSelectedHost(), nullptr);
  w->pcWizard()->SetActivePage(w->tsFinish());
  w->aReady()->trigger();
  Process();
  EXPECT_FALSE(w->Thread());
  EXPECT_EQ(Dialogs.Shown, QStringList({"The server 'nowhere.invalid:1' is not registered."}));
}

} // namespace

namespace {

TEST_F(HTMLReportWizardTest, AFailedConnectionEndsTheRunWithFailed) {
  TMyDatabase *offline = RegisterOffline(QStringLiteral("gone"));
  offline->SetLoginPrompt(false);
  TfmBaseHTMLReportWizard *w = Open();
  w->SetManagerDatabase(offline);
  const QString root = Dir.filePath(QStringLiteral("never"));
  w->edOutputDir()->setText(root);
  w->pcWizard()->SetActivePage(w->tsFinish());
  Process();
  const QString log = RunAndWait(w);
  EXPECT_TRUE(w->FinishedWithErrors());
  EXPECT_TRUE(log.contains(QLatin1String("Failed: "))) << S(log);
  EXPECT_FALSE(log.contains(QLatin1String("Generating report"))) << S(log);
  EXPECT_FALSE(QFileInfo::exists(root));
}

} // namespace

namespace {

// The wizard connects the chosen server to learn its kinds of server
// objects: the database's server once the wizard shows, and a server chosen
// in its host list. A server that takes the connection and never answers is
// waited for off the window's thread, under the waiting panel with Cancel:
// the wizard runs its events, the error shows at the connect timeout as
// before, Cancel ends the wait at once, and either way the server's page is
// left out. The real server is connected and its page offered.
TEST_F(HTMLReportWizardTest, TheChosenServerIsWaitedForOffTheWindowsThread) {
  const struct {
    const char *Name;
    bool Cancel, Chosen, Real;
  } cases[] = {{"opened, silent", false, false, false},
               {"opened, cancelled", true, false, false},
               {"chosen, silent", false, true, false},
               {"chosen, cancelled", true, true, false},
               {"opened, real", false, false, true}};
  int n = 0;
  for (const auto &c : cases) {
    SCOPED_TRACE(c.Name);
    std::unique_ptr<tessaly::test::TRelayThenSilentServer> relay;
    TMyDatabase *db = Db;
    if (!c.Real) {
      relay = std::make_unique<tessaly::test::TRelayThenSilentServer>(Sandbox.Host, Sandbox.Port);
      // The database connects through it; the server's own connection then
      // waits.
      db = Register(QStringLiteral("quiet %1").arg(++n), Scratch->Name());
      db->SetHost(QStringLiteral("127.0.0.1"));
      db->SetPort(QString::number(relay->Port()));
      // A cancelled attempt would wait long; the user does not.
      db->SetConnectTimeout(c.Cancel ? 20 : 1);
      ASSERT_TRUE(db->Connect());
      relay->SetRelayed(0);
    }
    const QString caption = GetDatabaseHostDisplayName(db);
    tessaly::test::TConnectsSeen connects;
    std::unique_ptr<tessaly::test::TPanelWatch> watch;
    auto cancelWhen = [&] { return c.Cancel && relay && relay->Silent() > 0; };
    TfmServHTMLReportWizard *w = nullptr;
    if (c.Chosen) {
      w = qobject_cast<TfmServHTMLReportWizard *>(Open());
      ASSERT_NE(w, nullptr);
      ASSERT_TRUE(w->GetSelectedHost() && w->GetSelectedHost()->Active());
      const int index = w->cbSourceHost()->findText(caption);
      ASSERT_GE(index, 0);
      watch = std::make_unique<tessaly::test::TPanelWatch>(w, cancelWhen);
      w->cbSourceHost()->setCurrentIndex(index);
    } else {
      w = qobject_cast<TfmServHTMLReportWizard *>(ShowHTMLReportWizard(db, nullptr));
      ASSERT_NE(w, nullptr);
      watch = std::make_unique<tessaly::test::TPanelWatch>(w, cancelWhen);
    }
    Process();
    watch->Stop();
    Dialogs.Install();
    ASSERT_EQ(S(w->cbSourceHost()->currentText()), S(caption));
    TServObjHost *host = w->GetSelectedHost();
    ASSERT_NE(host, nullptr);
    if (c.Real) {
      EXPECT_TRUE(watch->Shown.isEmpty()) << S(watch->Shown.join('\n'));
      EXPECT_TRUE(host->Active());
      EXPECT_TRUE(w->tsServOptions()->TabVisible());
      EXPECT_FALSE(w->ReportedServObjectItems().isEmpty());
    } else {
      EXPECT_GT(relay->Silent(), 0);
      watch->ExpectTheWait(c.Cancel, QStringLiteral("Connecting to ") + caption,
                           QStringLiteral("handshake"));
      EXPECT_FALSE(host->Active());
      EXPECT_FALSE(w->tsServOptions()->TabVisible());
      if (c.Cancel) {
        relay->Drop();
        EXPECT_TRUE(tessaly::test::WaitUntil([&] { return connects.Ended() > 0; }));
      }
    }
    w->Free();
    Process();
  }
}

} // namespace

// The default header is markup like the footer: a database alias with
// brackets, an ampersand and quotes reads in the page as it was registered,
// and a change of database still replaces that header.
TEST_F(HTMLReportWizardTest, TheDefaultHeaderShowsAnOddAliasAsText) {
  const QString odd = QStringLiteral("<b>rep</b> & \"Отчёт\"");
  Db = Connected(odd, Scratch->Name());
  TMyDatabase *other = Connected(QStringLiteral("second"), Scratch->Name());
  TfmBaseHTMLReportWizard *w = Open();
  w->SetManagerDatabase(other);
  EXPECT_TRUE(w->memHeader()->toPlainText().endsWith(QLatin1String(" - second")))
      << S(w->memHeader()->toPlainText());
  w->SetManagerDatabase(Db);
  EXPECT_TRUE(w->memHeader()->toPlainText().endsWith(odd.toHtmlEscaped()))
      << S(w->memHeader()->toPlainText());
  const QString root = Dir.filePath(QStringLiteral("odd"));
  w->edOutputDir()->setText(root);
  Next(w);
  for (QCheckBox *box : w->ReportedObjectItems())
    box->setChecked(box->text() == QLatin1String("Views"));
  Next(w);
  auto *serv = qobject_cast<TfmServHTMLReportWizard *>(w);
  ASSERT_NE(serv, nullptr);
  for (QCheckBox *box : serv->ReportedServObjectItems())
    box->setChecked(false);
  Next(w);
  Next(w);
  Next(w);
  ASSERT_EQ(w->pcWizard()->ActivePage(), w->tsFinish());
  const QString log = RunAndWait(w);
  EXPECT_FALSE(w->FinishedWithErrors()) << S(log);
  const QString expected = QStringLiteral("%1/%2 - %3").arg(Sandbox.Host, Scratch->Name(), odd);
  for (const QString &page :
       {QStringLiteral("/Index.html"), QStringLiteral("/Database objects/Views/v_parent.html")}) {
    QTextDocument doc;
    doc.setHtml(ReadText(root + page));
    EXPECT_TRUE(doc.toPlainText().contains(expected)) << S(page) << "\n" << S(doc.toPlainText());
  }
}

namespace {

// Each kind folder's "Index.html" is its list page. A table, a trigger and
// a procedure called Index (in any case) each keep a page of their own
// beside it, and the list page and the table's trigger row lead to it.
TEST_F(HTMLReportWizardTest, AnObjectCalledIndexKeepsItsPageBesideTheListPage) {
  for (const char *sql : {"CREATE TABLE `Index` (id INT) ENGINE=InnoDB COMMENT 'the table'",
                          "CREATE TRIGGER `INDEX` BEFORE INSERT ON `Index` FOR EACH ROW SET @x = 1",
                          "CREATE PROCEDURE `index`() COMMENT 'the procedure' SELECT 1"})
    ASSERT_EQ(S(Scratch->Exec(QLatin1String(sql))), "") << sql;
  TfmBaseHTMLReportWizard *w = Open();
  const QString root = Dir.filePath(QStringLiteral("index"));
  w->edOutputDir()->setText(root);
  Next(w);
  const QStringList kinds = {"Tables", "Triggers", "Procedures"};
  for (QCheckBox *box : w->ReportedObjectItems())
    box->setChecked(kinds.contains(box->text()));
  Next(w);
  auto *serv = qobject_cast<TfmServHTMLReportWizard *>(w);
  ASSERT_NE(serv, nullptr);
  for (QCheckBox *box : serv->ReportedServObjectItems())
    box->setChecked(false);
  while (w->pcWizard()->ActivePage() != w->tsFinish()) {
    Next(w);
    if (HasFatalFailure())
      return;
  }
  const QString log = RunAndWait(w);
  EXPECT_FALSE(w->FinishedWithErrors()) << S(log);
  EXPECT_EQ(S(BrokenLinks(root).join(QLatin1Char('\n'))), "");
  auto titleOf = [](const QString &file) {
    const QString text = ReadText(file);
    return text.section(QLatin1String("<TITLE>"), 1).section(QLatin1String("</TITLE>"), 0, 0);
  };
  const struct {
    const char *Folder, *Name, *Text;
  } cases[] = {{"Tables", "Index", "the table"},
               {"Triggers", "INDEX", "@x"},
               {"Procedures", "index", "the procedure"}};
  QHash<QString, QString> objectFiles;
  for (const auto &c : cases) {
    SCOPED_TRACE(c.Folder);
    const QString folder = root + QStringLiteral("/Database objects/") + QLatin1String(c.Folder);
    const QString list = folder + QStringLiteral("/Index.html");
    // The list page is whole: one document, its own title.
    EXPECT_EQ(S(titleOf(list)), c.Folder);
    EXPECT_EQ(ReadText(list).count(QLatin1String("<HTML>")), 1);
    EXPECT_TRUE(ReadText(list).endsWith(QLatin1String("</HTML>\r\n")));
    // The object has a page of its own, and the list page leads to it.
    QStringList pages;
    for (const QString &file : QDir(folder).entryList({QStringLiteral("*.html")}, QDir::Files))
      if (titleOf(folder + QLatin1Char('/') + file) == QLatin1String(c.Name))
        pages << file;
    ASSERT_EQ(pages.size(), 1) << S(pages.join(u','));
    ASSERT_NE(S(pages.first()), "Index.html");
    const QString object = folder + QLatin1Char('/') + pages.first();
    QStringList links;
    for (const QString &link : htmlreport_test::ReadPage(list).Links)
      links << QUrl(link).path(QUrl::FullyDecoded);
    EXPECT_TRUE(links.contains(pages.first())) << S(links.join(u','));
    EXPECT_TRUE(ReadText(object).contains(QLatin1String(c.Text))) << S(ReadText(object));
    objectFiles.insert(QLatin1String(c.Folder), object);
  }
  // The table's trigger row leads to the trigger's page.
  const QString triggerLink = ReadText(objectFiles.value(QStringLiteral("Tables")))
                                  .section(QLatin1String("<A HREF=\"../Triggers/"), 1)
                                  .section(QLatin1Char('"'), 0, 0);
  EXPECT_EQ(S(QUrl(triggerLink).path(QUrl::FullyDecoded)),
            S(QFileInfo(objectFiles.value(QStringLiteral("Triggers"))).fileName()));
}

} // namespace

namespace {

// The server's page is left out when the wizard could not learn the
// server's kinds (the user cancelled the wait for the server): the report
// then holds no server objects, and the run does not reach for the server
// on its own.
TEST_F(HTMLReportWizardTest, AServerWhosePageIsLeftOutGivesTheReportNoServerObjects) {
  tessaly::test::TRelayThenSilentServer relay(Sandbox.Host, Sandbox.Port);
  TMyDatabase *db = Register(QStringLiteral("quiet"), Scratch->Name());
  db->SetHost(QStringLiteral("127.0.0.1"));
  db->SetPort(QString::number(relay.Port()));
  db->SetConnectTimeout(20);
  ASSERT_TRUE(db->Connect());
  relay.SetRelayed(0);
  tessaly::test::TConnectsSeen connects;
  auto *w = qobject_cast<TfmServHTMLReportWizard *>(ShowHTMLReportWizard(db, nullptr));
  ASSERT_NE(w, nullptr);
  {
    tessaly::test::TPanelWatch watch(w, [&relay] { return relay.Silent() > 0; });
    Process();
    watch.Stop();
    EXPECT_TRUE(watch.Cancelled);
  }
  Dialogs.Install();
  relay.Drop();
  ASSERT_TRUE(tessaly::test::WaitUntil([&] { return connects.Ended() > 0; }));
  ASSERT_FALSE(w->tsServOptions()->TabVisible());
  // The server answers again for the run.
  relay.SetRelayed(-1);
  const QString root = Dir.filePath(QStringLiteral("no-server"));
  w->edOutputDir()->setText(root);
  Next(w);
  for (QCheckBox *box : w->ReportedObjectItems())
    box->setChecked(box->text() == QLatin1String("Views"));
  while (w->pcWizard()->ActivePage() != w->tsFinish()) {
    ASSERT_NE(w->pcWizard()->ActivePage(), w->tsServOptions());
    Next(w);
    if (HasFatalFailure())
      return;
  }
  const QString log = RunAndWait(w);
  EXPECT_FALSE(w->FinishedWithErrors()) << S(log);
  const QString title = ReadText(root + QStringLiteral("/Index.html"));
  EXPECT_TRUE(title.contains(QLatin1String("<P CLASS=\"Base\">Server objects\r\n&nbsp;(0)</P>")))
      << S(title);
  EXPECT_EQ(S(QDir(root + QStringLiteral("/Server objects"))
                  .entryList(QDir::Dirs | QDir::NoDotAndDotDot)
                  .join(u',')),
            "");
  auto *thread = qobject_cast<TServHTMLReportThread *>(w->Thread());
  ASSERT_NE(thread, nullptr);
  ASSERT_NE(thread->ServHost(), nullptr);
  EXPECT_FALSE(thread->ServHost()->Active());
}

} // namespace

namespace {

// Choosing another server in the host box lists that server's databases
// and leaves none chosen: the database box is empty, so the report holds
// no database objects (not those of the database of the server before).
// Choosing the listed database then reports it.
TEST_F(HTMLReportWizardTest, AnotherServerChosenLeavesNoDatabaseOfTheOneBefore) {
  tessaly::test::TRelayThenSilentServer relay(Sandbox.Host, Sandbox.Port);
  TMyDatabase *other = Register(QStringLiteral("elsewhere"), Scratch->Name());
  other->SetHost(QStringLiteral("127.0.0.1"));
  other->SetPort(QString::number(relay.Port()));
  ASSERT_TRUE(other->Connect());
  auto *w = qobject_cast<TfmServHTMLReportWizard *>(Open());
  ASSERT_NE(w, nullptr);
  ASSERT_EQ(w->ManagerDatabase(), Db);
  const int index = w->cbSourceHost()->findText(GetDatabaseHostDisplayName(other));
  ASSERT_GE(index, 0);
  ASSERT_NE(index, w->cbSourceHost()->currentIndex());
  w->cbSourceHost()->setCurrentIndex(index);
  Process();
  EXPECT_EQ(S(w->cbSourceDB()->currentText()), "");
  EXPECT_EQ(w->cbSourceDB()->findText(QStringLiteral("elsewhere [%1]").arg(Scratch->Name())), 0);
  EXPECT_FALSE(w->tsObjects()->TabVisible());
  EXPECT_TRUE(tessaly::test::SaveScreenshots(w, "html-report-wizard-1-other-server"));
  const QString root = Dir.filePath(QStringLiteral("elsewhere"));
  w->edOutputDir()->setText(root);
  for (QCheckBox *box : w->ReportedServObjectItems())
    box->setChecked(false);
  w->pcWizard()->SetActivePage(w->tsFinish());
  Process();
  QString log = RunAndWait(w);
  EXPECT_FALSE(w->FinishedWithErrors()) << S(log);
  EXPECT_EQ(log.count(QLatin1String("Generating report for")), 0) << S(log);
  EXPECT_FALSE(QFileInfo::exists(root + QStringLiteral("/Database objects/Tables")));
  EXPECT_TRUE(ReadText(root + QStringLiteral("/Index.html"))
                  .contains(QLatin1String("Database objects\r\n&nbsp;(0)")));

  // The database of that server, chosen in the box, is reported.
  w->pcWizard()->SetActivePage(w->tsBegin());
  w->cbSourceDB()->setCurrentIndex(0);
  Process();
  EXPECT_EQ(w->ManagerDatabase(), other);
  EXPECT_TRUE(w->tsObjects()->TabVisible());
  w->pcWizard()->SetActivePage(w->tsFinish());
  Process();
  log = RunAndWait(w);
  EXPECT_FALSE(w->FinishedWithErrors()) << S(log);
  EXPECT_TRUE(QFileInfo::exists(root + QStringLiteral("/Database objects/Tables/parent.html")));
}

} // namespace

namespace {

// Triggers chosen without tables: the triggers of every table are listed
// with their tables, and no table page is written.
TEST_F(HTMLReportWizardTest, TriggersWithoutTablesListTheTriggersOfEveryTable) {
  TfmBaseHTMLReportWizard *w = Open();
  const QString root = Dir.filePath(QStringLiteral("triggers"));
  w->edOutputDir()->setText(root);
  Next(w);
  for (QCheckBox *box : w->ReportedObjectItems())
    box->setChecked(box->text() == QLatin1String("Triggers"));
  Next(w);
  auto *serv = qobject_cast<TfmServHTMLReportWizard *>(w);
  ASSERT_NE(serv, nullptr);
  for (QCheckBox *box : serv->ReportedServObjectItems())
    box->setChecked(false);
  while (w->pcWizard()->ActivePage() != w->tsFinish()) {
    Next(w);
    if (HasFatalFailure())
      return;
  }
  const QString log = RunAndWait(w);
  EXPECT_FALSE(w->FinishedWithErrors()) << S(log);
  EXPECT_EQ(log.count(QLatin1String("Generating report for")), 1) << S(log);
  EXPECT_TRUE(log.contains(QLatin1String("Generating report for 'trg_parent'..."))) << S(log);
  const QString folder = root + QStringLiteral("/Database objects/");
  EXPECT_FALSE(QFileInfo::exists(folder + QStringLiteral("Tables")));
  const QString list = ReadText(folder + QStringLiteral("Triggers/Index.html"));
  EXPECT_TRUE(list.contains(QLatin1String("<P CLASS=\"Base2\">parent</P>"))) << S(list);
  EXPECT_TRUE(QFileInfo::exists(folder + QStringLiteral("Triggers/trg_parent.html")));
  EXPECT_EQ(S(BrokenLinks(root).join(QLatin1Char('\n'))), "");
}

} // namespace

namespace {

// The chosen database goes away while the wizard stands on its last page:
// unregistered, or dropped on the server. Run reports that, naming the
// database, and writes no title page that claims a whole report.
TEST_F(HTMLReportWizardTest, ADatabaseGoneSinceItWasChosenEndsTheRunWithAnError) {
  struct TCase {
    const char *Name;
    bool Unregister; // otherwise dropped on the server
  };
  for (const TCase &c : {TCase{"unregistered", true}, TCase{"dropped", false}}) {
    SCOPED_TRACE(c.Name);
    Dialogs.Shown.clear();
    std::unique_ptr<tessaly::test::ScratchDatabase> scratch;
    TMyDatabase *db = Db;
    if (!c.Unregister) {
      scratch = std::make_unique<tessaly::test::ScratchDatabase>(Sandbox);
      db = Connected(QStringLiteral("short-lived"), scratch->Name());
    }
    const QString alias = db->Alias();
    TfmBaseHTMLReportWizard *w = ShowHTMLReportWizard(db, nullptr);
    Process();
    const QString root = Dir.filePath(QString::fromLatin1(c.Name));
    w->edOutputDir()->setText(root);
    w->pcWizard()->SetActivePage(w->tsFinish());
    Process();
    if (c.Unregister) {
      db->Disconnect();
      Repository().Databases()->Delete(Repository().Databases()->IndexOf(db));
      Process();
    } else {
      scratch->Exec(QStringLiteral("DROP DATABASE `%1`").arg(scratch->Name()));
    }
    w->aReady()->trigger();
    EXPECT_TRUE(QTest::qWaitFor([w] { return !w->IsProcessRunning(); }, 60000));
    Process();
    const QString log = w->frProgress()->LogText();
    EXPECT_FALSE(log.contains(QLatin1String("Process completed successfully!"))) << S(log);
    if (c.Unregister) {
      // Nothing is left to connect: no run starts, as for a server gone.
      EXPECT_FALSE(w->Thread());
      EXPECT_EQ(Dialogs.Shown,
                QStringList({QStringLiteral("The database '%1' is not registered.").arg(alias)}));
    } else {
      EXPECT_TRUE(w->FinishedWithErrors());
      EXPECT_TRUE(log.contains(QStringLiteral("Failed: ")) && log.contains(scratch->Name()))
          << S(log);
    }
    EXPECT_FALSE(QFileInfo::exists(root + QStringLiteral("/Index.html")));
    EXPECT_TRUE(tessaly::test::SaveScreenshots(
        w, QStringLiteral("html-report-gone-%1").arg(QLatin1String(c.Name))));
    w->Free();
    Process();
  }
}

} // namespace

namespace {

// Save... of the style sheet text onto a disk that cannot take it (here a
// file size limit) says so and keeps the old file. The save wrote over the
// old file through the file's buffer and closed it unchecked: the sheet
// was cut to what fitted, and nothing was said.
TEST_F(HTMLReportWizardTest, SavingTheStyleSheetOntoAFullDiskKeepsTheOldFile) {
  TfmBaseHTMLReportWizard *w = Open();
  w->pcWizard()->SetActivePage(w->tsCSS());
  w->pcCSSEditor()->setCurrentIndex(1);
  Process();
  QTemporaryDir dir;
  const QString file = dir.filePath(QStringLiteral("mine.css"));
  {
    QFile old(file);
    ASSERT_TRUE(old.open(QIODevice::WriteOnly));
    old.write("old\n");
  }
  w->memCSS()->setPlainText(QStringLiteral(".Mine { color: red; }\n.Yours { color: blue; }\n"));
  auto *save = w->findChild<QToolButton *>(QStringLiteral("buSaveCSS"));
  ASSERT_NE(save, nullptr);
  // The file dialog takes the name and is told to replace the file.
  QTimer answer;
  QObject::connect(&answer, &QTimer::timeout, [&] {
    QWidget *modal = QApplication::activeModalWidget();
    if (auto *box = qobject_cast<QMessageBox *>(modal)) {
      box->button(QMessageBox::Yes)->click();
    } else if (auto *files = qobject_cast<QFileDialog *>(modal)) {
      auto *name = files->findChild<QLineEdit *>(QStringLiteral("fileNameEdit"));
      if (name && name->text() != file) {
        name->setText(file);
        // Later, so that the question the dialog asks finds this timer free.
        QMetaObject::invokeMethod(
            name, [name] { QTest::keyClick(name, Qt::Key_Return); }, Qt::QueuedConnection);
      }
    }
  });
  answer.start(20);
  Dialogs.Shown.clear();
  {
    TFileSizeLimit full(16);
    QTest::mouseClick(save, Qt::LeftButton);
  }
  answer.stop();
  ASSERT_EQ(Dialogs.Shown.size(), 1);
  EXPECT_FALSE(Dialogs.Shown[0].isEmpty());
  EXPECT_EQ(ReadText(file), QStringLiteral("old\n"));
  EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden),
            QStringList{QStringLiteral("mine.css")});
  // Without the limit the same save replaces it.
  answer.start(20);
  QTest::mouseClick(save, Qt::LeftButton);
  answer.stop();
  EXPECT_TRUE(ReadText(file).contains(QLatin1String(".Yours"))) << S(ReadText(file));
}

} // namespace
