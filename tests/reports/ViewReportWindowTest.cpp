// The stored-report window on the sandbox: database and file reports opened,
// previewed, switched, saved back and saved as a template file.

#include "reports/MyViewReportF.h"
#include "reports/BaseEditReportF.h"

#include "appcore/MyClassFactory.h"
#include "appcore/forms/SqlReferenceTopics.h"
#include "metadata/MySQLMetaDatabase.h"
#include "metadata/MySQLMetaObjects.h"
#include "metadata/MySQLMetaServer.h"
#include "platform/report/Report.h"
#include "platform/ui/BarManager.h"
#include "platform/ui/NavBar.h"
#include "frames/controls/cxTreeListComboBox.h"
#include "platform/ui/TreeList.h"
#include "platform/ui/report/ReportPreview.h"
#include "shell/AdvancedImageComboBox.h"
#include "tests/frames/DBDependTestSupport.h"
#include "tests/platform/report/ReportTestSupport.h"
#include "tests/support/Screenshots.h"

#include <QAction>
#include <QApplication>
#include <QDesktopServices>
#include <QComboBox>
#include <QFile>
#include <QFileDialog>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPrintDialog>
#include <QPrinter>
#include <QScopeGuard>
#include <QTest>
#include <QTimer>
#include <QDir>
#include <QProcess>
#include <QTemporaryDir>
#include <QToolBar>
#include <QUrl>

namespace {

std::string S(const QString &s) {
  return s.toStdString();
}

QString Client(const tessaly::test::MySqlServer &server, const QString &database,
               const QString &sql) {
  QProcess client;
  client.start(QStringLiteral("mariadb"),
               {"--no-defaults", "-h", server.Host, "-P", QString::number(server.Port), "-u",
                server.User, "-p" + server.Password, "-N", "-B", "-D", database, "-e", sql});
  EXPECT_TRUE(client.waitForFinished(30000));
  EXPECT_EQ(client.exitCode(), 0) << client.readAllStandardError().toStdString();
  return QString::fromUtf8(client.readAllStandardOutput()).trimmed();
}

QByteArray TitleReport(const QString &text) {
  TReport report;
  auto *title = new TReportBand(bkReportTitle, report.AddPage());
  title->CreateUniqueName();
  title->SetHeight(30);
  auto *memo = new TReportMemoView(title);
  memo->CreateUniqueName();
  memo->SetBounds(0, 0, 400, 20);
  memo->SetText(text);
  return report.SaveToXml();
}

// The statement that stores a database report of that name whose title
// band shows the text.
QString InsertReportSql(const QString &name, const QString &title) {
  return QStringLiteral("INSERT INTO brnreports (repalias, repname, source) VALUES ('', '%1', "
                        "X'%2')")
      .arg(name, QString::fromLatin1(TitleReport(title).toHex()));
}

QString MemoText(TReport *report) {
  for (TReportComponent *c : report->AllObjects())
    if (auto *m = qobject_cast<TReportMemoView *>(c))
      return m->Text();
  return QString();
}

QList<TfmMyViewReport *> Windows() {
  QList<TfmMyViewReport *> list;
  for (QWidget *w : QApplication::allWidgets())
    if (auto *v = qobject_cast<TfmMyViewReport *>(w))
      list << v;
  return list;
}

class ViewReportWindowTest : public DBDependTest {
protected:
  void SetUp() override {
    DBDependTest::SetUp();
    if (HasFatalFailure())
      return;
    Factory = std::make_unique<TMyClassFactory>();
    Factory->ViewReportForm.Register<TfmMyViewReport>();
    SetClassFactory(Factory.get());
    Scratch = std::make_unique<tessaly::test::ScratchDatabase>(Sandbox);
    ASSERT_EQ(S(Scratch->Exec(MyCreateReportTableSql())), "");
    ASSERT_EQ(S(Scratch->Exec(InsertReportSql("sales", "From the table"))), "");
    ASSERT_TRUE(Dir.isValid());
    QFile file(Dir.filePath("sales.fr3"));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(TitleReport("From the file"));
    file.close();
    Db = Connected(QStringLiteral("shop"), Scratch->Name());
    Db->setProperty("ReportDir", Dir.path());
    Db->MyReports()->Refresh();
  }
  void TearDown() override {
    ViewReportSaveAsHook() = [](QWidget *, const QString &) { return QString(); };
    ViewReportDesignerHook() = &EditReportModal;
    for (TfmMyViewReport *w : Windows()) {
      w->SetCloseWithoutQuestions(true);
      w->Free();
    }
    Process();
    SetClassFactory(nullptr);
    Scratch.reset();
    DBDependTest::TearDown();
  }

  // Chooses the database in the window's database list as the user does,
  // the list opened first; false when the list does not offer it.
  static bool ChooseDatabase(TfmMyViewReport *window, TManagerDatabase *database) {
    TAdvancedImageComboBox *box = window->icbDatabases();
    box->showPopup();
    Process();
    box->hidePopup();
    for (int i = 0; i < box->count(); ++i)
      if (box->ItemValue(i).value<QObject *>() == database) {
        box->setCurrentIndex(i);
        Process();
        return true;
      }
    return false;
  }

  // The entry of the window's report list for the report of that name and kind.
  static TTreeListNode *ReportEntry(TfmMyViewReport *window, const char *name, int kind) {
    TTreeListNode *root = window->tlcObject()->PopupTreeList()->Root();
    for (int i = 0; i < root->Count(); ++i)
      if (root->Items(i)->Text() == QLatin1String(name) && root->Items(i)->Data().toInt() == kind)
        return root->Items(i);
    return nullptr;
  }

  std::unique_ptr<TMyClassFactory> Factory;
  std::unique_ptr<tessaly::test::ScratchDatabase> Scratch;
  TMyDatabase *Db = nullptr;
  QTemporaryDir Dir;
};

} // namespace

TEST_F(ViewReportWindowTest, ADatabaseAndAFileReportOfOneNameOpenInTwoWindows) {
  ShowStoredReport("sales", TMetaReport::DatabaseReportKind, Db);
  ShowStoredReport("sales", TMetaReport::FileReportKind, Db);
  Process();
  QList<TfmMyViewReport *> list = Windows();
  ASSERT_EQ(list.size(), 2);
  auto *table = qobject_cast<TfmMyViewReport *>(FindReportWindow("sales", 31, Db));
  auto *file = qobject_cast<TfmMyViewReport *>(FindReportWindow("sales", 32, Db));
  ASSERT_NE(table, nullptr);
  ASSERT_NE(file, nullptr);
  EXPECT_NE(table, file);
  EXPECT_EQ(S(MemoText(table->frxReport())), "From the table");
  EXPECT_EQ(S(MemoText(file->frxReport())), "From the file");
  EXPECT_TRUE(table->frxPreview()->isVisibleTo(table));
  EXPECT_GE(table->frxPreview()->PageCount(), 1);
  EXPECT_FALSE(table->Loading());
  EXPECT_TRUE(tessaly::test::SaveScreenshots(table, "stored-report-window"));
  // opening again brings the open window forward, restoring a minimised one
  table->showMinimized();
  Process();
  ShowStoredReport("sales", TMetaReport::DatabaseReportKind, Db);
  Process();
  EXPECT_EQ(Windows().size(), 2);
  EXPECT_FALSE(table->isMinimized());
  // both reports are in the combo, each with its kind
  EXPECT_EQ(table->tlcObject()->PopupTreeList()->Root()->Count(), 2);
}

TEST_F(ViewReportWindowTest, AReportThatVanishedIsNotOpened) {
  ASSERT_EQ(S(Scratch->Exec("DELETE FROM brnreports")), "");
  Db->MyReports()->RefreshNames();
  ShowStoredReport("sales", TMetaReport::DatabaseReportKind, Db);
  Process();
  EXPECT_TRUE(Windows().isEmpty());
  // the window's own check, for a report the collection still lists
  ASSERT_EQ(S(Scratch->Exec("INSERT INTO brnreports (repalias, repname, source) VALUES ('', "
                            "'gone', '')")),
            "");
  Db->MyReports()->RefreshNames();
  ASSERT_EQ(S(Scratch->Exec("DELETE FROM brnreports")), "");
  std::unique_ptr<TfmMyViewReport> w(CreateForm<TfmMyViewReport>());
  Dialogs.Shown.clear();
  EXPECT_FALSE(w->EditReport("gone", Db, TMetaReport::DatabaseReportKind));
  ASSERT_FALSE(Dialogs.Shown.isEmpty());
  EXPECT_TRUE(Dialogs.Shown[0].startsWith("Can't refresh report 'gone'.") ||
              Dialogs.Shown[0].startsWith("Report 'gone' not found in current database."))
      << S(Dialogs.Shown[0]);
  // once the collection has read the names again, the window names the
  // report and the likely cause
  Db->MyReports()->RefreshNames();
  Dialogs.Shown.clear();
  EXPECT_FALSE(w->EditReport("gone", Db, TMetaReport::DatabaseReportKind));
  ASSERT_FALSE(Dialogs.Shown.isEmpty());
  EXPECT_EQ(S(Dialogs.Shown[0]), "Report 'gone' not found in current database.\nProbably it has "
                                 "been deleted or renamed from outside.");
}

TEST_F(ViewReportWindowTest, SaveAsProposesTheNameAndLeavesTheStoredReportAlone) {
  ShowStoredReport("sales", TMetaReport::DatabaseReportKind, Db);
  Process();
  auto *w = qobject_cast<TfmMyViewReport *>(FindReportWindow("sales", 31, Db));
  ASSERT_NE(w, nullptr);
  const QString before = Client(Sandbox, Scratch->Name(), "SELECT HEX(source) FROM brnreports");
  QString proposed;
  const QString target = Dir.filePath("copy.fr3");
  ViewReportSaveAsHook() = [&](QWidget *, const QString &name) {
    proposed = name;
    return target;
  };
  w->ObjectActionsUpdate();
  ASSERT_TRUE(w->aSaveReportAs()->isEnabled());
  w->aSaveReportAs()->trigger();
  EXPECT_EQ(S(proposed), "sales.fr3");
  TReport copy;
  copy.LoadFromFile(target);
  EXPECT_EQ(S(MemoText(&copy)), "From the table");
  EXPECT_EQ(S(Client(Sandbox, Scratch->Name(), "SELECT HEX(source) FROM brnreports")), S(before));

  // A name that would read as a folder is proposed as one file name.
  ASSERT_EQ(S(Scratch->Exec(InsertReportSql("q2/sales", "Q2"))), "");
  Db->MyReports()->Refresh();
  ShowStoredReport("q2/sales", TMetaReport::DatabaseReportKind, Db);
  Process();
  auto *slashed = qobject_cast<TfmMyViewReport *>(FindReportWindow("q2/sales", 31, Db));
  ASSERT_NE(slashed, nullptr);
  slashed->ObjectActionsUpdate();
  slashed->aSaveReportAs()->trigger();
  EXPECT_EQ(S(proposed), "q2_sales.fr3");
}

TEST_F(ViewReportWindowTest, EditReportWithCancelKeepsItAndWithOkSavesBack) {
  ShowStoredReport("sales", TMetaReport::DatabaseReportKind, Db);
  Process();
  auto *w = qobject_cast<TfmMyViewReport *>(FindReportWindow("sales", 31, Db));
  ASSERT_NE(w, nullptr);
  bool accept = false;
  ViewReportDesignerHook() = [&](TManagerDatabase *db, TReport *report) {
    EXPECT_EQ(db, Db);
    // the designer works on the report and restores it on Cancel
    const QByteArray backup = report->SaveToXml();
    for (TReportComponent *c : report->AllObjects())
      if (auto *m = qobject_cast<TReportMemoView *>(c))
        m->SetText(QStringLiteral("Edited title"));
    if (!accept)
      report->LoadFromXml(backup);
    return accept;
  };
  w->aEditReport()->trigger();
  EXPECT_EQ(S(MemoText(w->frxReport())), "From the table");
  EXPECT_FALSE(w->IsObjectChanged());
  EXPECT_FALSE(w->CanCompile());
  accept = true;
  w->aEditReport()->trigger();
  EXPECT_TRUE(w->IsObjectChanged());
  ASSERT_TRUE(w->CanCompile());
  ASSERT_TRUE(w->Compile());
  EXPECT_FALSE(w->IsObjectChanged());
  const QByteArray stored = QByteArray::fromHex(
      Client(Sandbox, Scratch->Name(), "SELECT HEX(source) FROM brnreports").toLatin1());
  TReport again;
  again.LoadFromXml(stored);
  EXPECT_EQ(S(MemoText(&again)), "Edited title");
}

TEST_F(ViewReportWindowTest, SavingAReportGoneFromItsTableSaysSoAndKeepsTheChanges) {
  ShowStoredReport("sales", TMetaReport::DatabaseReportKind, Db);
  Process();
  auto *w = qobject_cast<TfmMyViewReport *>(FindReportWindow("sales", 31, Db));
  ASSERT_NE(w, nullptr);
  ViewReportDesignerHook() = [](TManagerDatabase *, TReport *report) {
    for (TReportComponent *c : report->AllObjects())
      if (auto *m = qobject_cast<TReportMemoView *>(c))
        m->SetText(QStringLiteral("Edited title"));
    return true;
  };
  w->aEditReport()->trigger();
  ASSERT_TRUE(w->IsObjectChanged());
  // meanwhile another session takes the row away, or gives it another name
  struct Case {
    const char *Name;
    const char *Meanwhile;
  } cases[] = {
      {"deleted", "DELETE FROM brnreports"},
      {"renamed", "UPDATE brnreports SET repname = 'sales 2'"},
  };
  for (const Case &c : cases) {
    ASSERT_EQ(S(Scratch->Exec(QStringLiteral("DELETE FROM brnreports; INSERT INTO brnreports "
                                             "(repalias, repname, source) VALUES ('', 'sales', "
                                             "X'%1'); %2")
                                  .arg(QString::fromLatin1(TitleReport("From the table").toHex()),
                                       QLatin1String(c.Meanwhile)))),
              "")
        << c.Name;
    Dialogs.Shown.clear();
    w->ObjectActionsUpdate();
    ASSERT_TRUE(w->aCompile()->isEnabled()) << c.Name;
    w->aCompile()->trigger();
    Process();
    // not saved, and said so; the window keeps its changes to save otherwise
    ASSERT_EQ(Dialogs.Shown.size(), 1) << c.Name;
    EXPECT_EQ(S(Dialogs.Shown.first()),
              "Report 'sales' not found in current database.\nProbably it has been deleted or "
              "renamed from outside.")
        << c.Name;
    EXPECT_TRUE(w->IsObjectChanged()) << c.Name;
    EXPECT_EQ(S(MemoText(w->frxReport())), "Edited title") << c.Name;
    EXPECT_EQ(S(Client(Sandbox, Scratch->Name(),
                       "SELECT COUNT(*) FROM brnreports WHERE repname = 'sales'")),
              "0")
        << c.Name;
  }
  // back in its table, it is saved there
  ASSERT_EQ(S(Scratch->Exec("UPDATE brnreports SET repname = 'sales'")), "");
  Dialogs.Shown.clear();
  w->aCompile()->trigger();
  Process();
  EXPECT_TRUE(Dialogs.Shown.isEmpty()) << S(Dialogs.Shown.join("|"));
  EXPECT_FALSE(w->IsObjectChanged());
  TReport again;
  again.LoadFromXml(QByteArray::fromHex(
      Client(Sandbox, Scratch->Name(), "SELECT HEX(source) FROM brnreports").toLatin1()));
  EXPECT_EQ(S(MemoText(&again)), "Edited title");
}

TEST_F(ViewReportWindowTest, SavingAReportTheListNoLongerHoldsSaysSo) {
  ShowStoredReport("sales", TMetaReport::DatabaseReportKind, Db);
  Process();
  auto *w = qobject_cast<TfmMyViewReport *>(FindReportWindow("sales", 31, Db));
  ASSERT_NE(w, nullptr);
  ViewReportDesignerHook() = [](TManagerDatabase *, TReport *report) {
    for (TReportComponent *c : report->AllObjects())
      if (auto *m = qobject_cast<TReportMemoView *>(c))
        m->SetText(QStringLiteral("Edited title"));
    return true;
  };
  w->aEditReport()->trigger();
  // another session deletes it, and the explorer's refresh drops it
  ASSERT_EQ(S(Scratch->Exec("DELETE FROM brnreports")), "");
  Db->MyReports()->Refresh();
  ASSERT_EQ(Db->MyReports()->FindByName("sales", TMetaReport::DatabaseReportKind), nullptr);
  Dialogs.Shown.clear();
  w->ObjectActionsUpdate();
  ASSERT_TRUE(w->aCompile()->isEnabled());
  w->aCompile()->trigger();
  Process();
  ASSERT_EQ(Dialogs.Shown.size(), 1);
  EXPECT_EQ(S(Dialogs.Shown.first()),
            "Report 'sales' not found in current database.\nProbably it has been deleted or "
            "renamed from outside.");
  EXPECT_TRUE(w->IsObjectChanged());
  EXPECT_EQ(S(MemoText(w->frxReport())), "Edited title");
}

TEST_F(ViewReportWindowTest, ABrokenTemplateShowsTheLoadErrorAndKeepsItsBytes) {
  ASSERT_EQ(
      S(Scratch->Exec("UPDATE brnreports SET source = '<?xml version=\"1.0\"?><TfrxReport/>'")),
      "");
  Db->MyReports()->Refresh();
  Dialogs.Shown.clear();
  std::unique_ptr<TfmMyViewReport> w(CreateForm<TfmMyViewReport>());
  w->EditReport("sales", Db, TMetaReport::DatabaseReportKind);
  ASSERT_FALSE(Dialogs.Shown.isEmpty());
  EXPECT_EQ(S(Dialogs.Shown.last()),
            "An error occured when loading the report. The report cannot be prepared.");
  EXPECT_FALSE(w->frxPreview()->isVisibleTo(w.get()));
  w->ObjectActionsUpdate();
  EXPECT_FALSE(w->aSaveReportAs()->isEnabled());
  EXPECT_FALSE(w->CanCompile());
  EXPECT_EQ(S(Client(Sandbox, Scratch->Name(), "SELECT source FROM brnreports")),
            "<?xml version=\"1.0\"?><TfrxReport/>");
}

TEST_F(ViewReportWindowTest, ADatabaseWithoutReportsIsRefused) {
  tessaly::test::ScratchDatabase empty(Sandbox);
  TMyDatabase *other = Connected(QStringLiteral("empty"), empty.Name());
  other->setProperty("ReportDir", Dir.filePath("none"));
  ShowStoredReport("sales", TMetaReport::DatabaseReportKind, Db);
  Process();
  auto *w = qobject_cast<TfmMyViewReport *>(FindReportWindow("sales", 31, Db));
  ASSERT_NE(w, nullptr);
  Dialogs.Shown.clear();
  EXPECT_FALSE(w->CheckDatabase(other));
  ASSERT_EQ(Dialogs.Shown.size(), 1);
  EXPECT_EQ(S(Dialogs.Shown[0]),
            "The database 'empty' has no reports. Previous database will be applied!");
  EXPECT_EQ(w->ManagerDatabase(), Db);
}

// Another database in the window's list: the window shows the report of
// its name there, or else the first report that database holds; a change
// the user chose not to save goes with the switch.
TEST_F(ViewReportWindowTest, AnotherDatabaseChosenInTheListShowsOneOfItsReports) {
  struct {
    const char *Name;
    QStringList Reports; // in the other database, with their titles ("" for a broken one)
    const char *File;    // the title of a file report "sales" there, if any
    bool Changed;        // edited in the designer and not saved
    const char *Shown;
    int Kind;
    const char *Memo;
  } cases[] = {
      {"a report of the same name",
       {"sales", "Sales over there", "weekly", "Every week"},
       nullptr,
       false,
       "sales",
       31,
       "Sales over there"},
      {"no report of that name",
       {"weekly", "Every week"},
       nullptr,
       false,
       "weekly",
       31,
       "Every week"},
      {"no report of that name, a change not saved",
       {"weekly", "Every week"},
       nullptr,
       true,
       "weekly",
       31,
       "Every week"},
      {"only a file report of that name",
       {},
       "Sales file over there",
       false,
       "sales",
       32,
       "Sales file over there"},
      // the report taken is built once: its error is said once
      {"no report of that name, the first one broken",
       {"broken", "", "weekly", "Every week"},
       nullptr,
       false,
       "broken",
       31,
       ""},
  };
  int n = 0;
  for (const auto &c : cases) {
    tessaly::test::ScratchDatabase scratch(Sandbox);
    ASSERT_EQ(S(scratch.Exec(MyCreateReportTableSql())), "") << c.Name;
    for (int i = 0; i + 1 < c.Reports.size(); i += 2)
      ASSERT_EQ(S(scratch.Exec(
                    QStringLiteral("INSERT INTO brnreports (repalias, repname, source) "
                                   "VALUES ('', '%1', X'%2')")
                        .arg(c.Reports[i], QString::fromLatin1((c.Reports[i + 1].isEmpty()
                                                                    ? QByteArray("not a report")
                                                                    : TitleReport(c.Reports[i + 1]))
                                                                   .toHex())))),
                "")
          << c.Name;
    TMyDatabase *other = Connected(QStringLiteral("other%1").arg(++n), scratch.Name());
    const QString folder = Dir.filePath(QStringLiteral("other%1").arg(n));
    other->setProperty("ReportDir", folder);
    if (c.File) {
      ASSERT_TRUE(QDir().mkpath(folder));
      QFile file(folder + QStringLiteral("/sales.fr3"));
      ASSERT_TRUE(file.open(QIODevice::WriteOnly));
      file.write(TitleReport(QString::fromUtf8(c.File)));
    }
    ShowStoredReport("sales", TMetaReport::DatabaseReportKind, Db);
    Process();
    auto *w = qobject_cast<TfmMyViewReport *>(FindReportWindow("sales", 31, Db));
    ASSERT_NE(w, nullptr) << c.Name;
    if (c.Changed) {
      ViewReportDesignerHook() = [](TManagerDatabase *, TReport *report) {
        for (TReportComponent *o : report->AllObjects())
          if (auto *m = qobject_cast<TReportMemoView *>(o))
            m->SetText(QStringLiteral("Edited title"));
        return true;
      };
      w->aEditReport()->trigger();
      ASSERT_TRUE(w->IsObjectChanged()) << c.Name;
    }
    Dialogs.Shown.clear();
    Dialogs.Answers = {mrNo}; // to the question about the change
    const QPointer<TfmMyViewReport> alive(w);
    ASSERT_TRUE(ChooseDatabase(w, other)) << c.Name;
    ASSERT_TRUE(alive) << c.Name << ": " << S(Dialogs.Shown.join(QStringLiteral(" | ")));
    const bool broken = !*c.Memo;
    EXPECT_EQ(Dialogs.Shown.size(), (c.Changed ? 1 : 0) + (broken ? 1 : 0))
        << c.Name << ": " << S(Dialogs.Shown.join(QStringLiteral(" | ")));
    EXPECT_EQ(w->ManagerDatabase(), other) << c.Name;
    EXPECT_EQ(S(w->ObjectName()), c.Shown) << c.Name;
    EXPECT_EQ(w->ReportType(), c.Kind) << c.Name;
    EXPECT_EQ(S(MemoText(w->frxReport())), c.Memo) << c.Name;
    EXPECT_EQ(S(w->tlcObject()->Text()), c.Shown) << c.Name;
    EXPECT_EQ(w->frxPreview()->isVisibleTo(w), !broken) << c.Name;
    EXPECT_FALSE(w->IsObjectChanged()) << c.Name;
    if (c.Changed) {
      EXPECT_TRUE(tessaly::test::SaveScreenshots(w, "view-report-other-database")) << c.Name;
    }
    // the report left behind is as it was stored
    TReport stored;
    stored.LoadFromXml(QByteArray::fromHex(
        Client(Sandbox, Scratch->Name(), "SELECT HEX(source) FROM brnreports").toLatin1()));
    EXPECT_EQ(S(MemoText(&stored)), "From the table") << c.Name;
    ViewReportDesignerHook() = &EditReportModal;
    w->SetCloseWithoutQuestions(true);
    w->Free();
    Process();
    other->Disconnect();
  }
}

// Another database chosen in the window's list whose report the switch
// would show is open in another window: that window comes to the front, and
// this one keeps its database and report.
TEST_F(ViewReportWindowTest, AnotherDatabaseWhoseReportAnotherWindowShowsLeavesTheWindowAsItWas) {
  tessaly::test::ScratchDatabase scratch(Sandbox);
  ASSERT_EQ(S(scratch.Exec(MyCreateReportTableSql())), "");
  ASSERT_EQ(S(scratch.Exec(InsertReportSql("sales", "Sales over there"))), "");
  TMyDatabase *other = Connected(QStringLiteral("other"), scratch.Name());
  other->setProperty("ReportDir", Dir.filePath("other"));
  other->MyReports()->Refresh();
  ShowStoredReport("sales", TMetaReport::DatabaseReportKind, other);
  ShowStoredReport("sales", TMetaReport::DatabaseReportKind, Db);
  Process();
  const QPointer<TfmMyViewReport> there =
      qobject_cast<TfmMyViewReport *>(FindReportWindow("sales", 31, other));
  const QPointer<TfmMyViewReport> here =
      qobject_cast<TfmMyViewReport *>(FindReportWindow("sales", 31, Db));
  ASSERT_TRUE(there && here && there != here);
  ASSERT_TRUE(ChooseDatabase(here, other));
  ASSERT_TRUE(here && there);
  EXPECT_EQ(here->ManagerDatabase(), Db);
  TAdvancedImageComboBox *box = here->icbDatabases();
  EXPECT_EQ(box->ItemValue(box->currentIndex()).value<QObject *>(), Db);
  EXPECT_EQ(S(MemoText(here->frxReport())), "From the table");
  EXPECT_EQ(S(MemoText(there->frxReport())), "Sales over there");
  EXPECT_EQ(Windows().size(), 2);
  EXPECT_TRUE(Dialogs.Shown.isEmpty()) << S(Dialogs.Shown.join("|"));
  for (TfmMyViewReport *w : Windows()) {
    w->SetCloseWithoutQuestions(true);
    w->Free();
  }
  Process();
  other->Disconnect();
}

TEST_F(ViewReportWindowTest, ChoosingAnotherReportInTheComboLoadsIt) {
  ASSERT_EQ(S(Scratch->Exec(InsertReportSql("weekly", "Every week"))), "");
  Db->MyReports()->Refresh();
  ShowStoredReport("sales", TMetaReport::DatabaseReportKind, Db);
  Process();
  auto *window = qobject_cast<TfmMyViewReport *>(FindReportWindow("sales", 31, Db));
  ASSERT_NE(window, nullptr);
  TTreeListNode *root = window->tlcObject()->PopupTreeList()->Root();
  ASSERT_EQ(root->Count(), 3);
  struct {
    const char *Name;
    int Kind;
    const char *Memo;
  } choices[] = {{"weekly", 31, "Every week"},
                 {"sales", 32, "From the file"},
                 {"sales", 31, "From the table"}};
  for (const auto &c : choices) {
    TTreeListNode *node = ReportEntry(window, c.Name, c.Kind);
    ASSERT_NE(node, nullptr) << c.Name << " " << c.Kind;
    window->tlcObject()->SelectNode(node);
    Process();
    EXPECT_EQ(S(window->ObjectName()), c.Name);
    EXPECT_EQ(window->ReportType(), c.Kind) << c.Name;
    EXPECT_EQ(S(MemoText(window->frxReport())), c.Memo) << c.Name;
    EXPECT_EQ(S(window->tlcBarObject()->Text()), c.Name);
  }
  EXPECT_TRUE(Dialogs.Shown.isEmpty()) << S(Dialogs.Shown.join("|"));
  EXPECT_EQ(Windows().size(), 1);
}

// A report open in one window, chosen in another window's combo, comes to
// the front in its own window; the other keeps its report, so that no two
// windows save over each other's changes.
TEST_F(ViewReportWindowTest, AReportChosenInTheComboThatAnotherWindowShowsComesToTheFrontThere) {
  ASSERT_EQ(S(Scratch->Exec(InsertReportSql("weekly", "Every week"))), "");
  Db->MyReports()->Refresh();
  ShowStoredReport("sales", TMetaReport::DatabaseReportKind, Db);
  ShowStoredReport("weekly", TMetaReport::DatabaseReportKind, Db);
  Process();
  QPointer<TfmMyViewReport> sales =
      qobject_cast<TfmMyViewReport *>(FindReportWindow("sales", 31, Db));
  QPointer<TfmMyViewReport> weekly =
      qobject_cast<TfmMyViewReport *>(FindReportWindow("weekly", 31, Db));
  ASSERT_TRUE(sales && weekly && sales != weekly);
  TTreeListNode *node = ReportEntry(weekly, "sales", 31);
  ASSERT_NE(node, nullptr);
  weekly->tlcObject()->SelectNode(node);
  Process();
  QStringList shown;
  for (TfmMyViewReport *w : Windows())
    shown << w->ObjectName() + QLatin1Char(' ') + QString::number(w->ReportType());
  shown.sort();
  EXPECT_EQ(S(shown.join('|')), "sales 31|weekly 31");
  ASSERT_TRUE(weekly);
  EXPECT_EQ(S(MemoText(weekly->frxReport())), "Every week");
  EXPECT_EQ(S(weekly->tlcObject()->Text()), "weekly");
  EXPECT_EQ(S(weekly->tlcBarObject()->Text()), "weekly");
  EXPECT_TRUE(Dialogs.Shown.isEmpty()) << S(Dialogs.Shown.join("|"));
}

namespace {

// The texts of the tool bar's shown commands, in their order (a narrow
// window keeps some of them in the bar's overflow menu).
QStringList ShownToolBarTexts(TfmMyViewReport *window) {
  QStringList texts;
  QToolBar *bar = window->bmBar1()->ToolBar();
  if (!bar)
    return texts;
  for (QAction *action : bar->actions())
    if (action->isVisible() && !action->text().isEmpty())
      texts << action->text();
  return texts;
}

// The commands the embedded preview's own tool bar shows.
QStringList ShownPreviewTexts(TfmMyViewReport *window) {
  QStringList texts;
  for (QAction *action : window->frxPreview()->ToolBar()->actions())
    if (action->isVisible() && !action->text().isEmpty())
      texts << action->text();
  return texts;
}

// Takes the addresses the desktop is asked to open.
class UrlCatcher : public QObject {
  Q_OBJECT
public:
  QList<QUrl> Urls;
public Q_SLOTS:
  void Open(const QUrl &url) { Urls << url; }
};

} // namespace

TEST_F(ViewReportWindowTest, TheToolBarSavesPrintsAndHelpsAsAReportWindow) {
  ShowStoredReport("sales", TMetaReport::DatabaseReportKind, Db);
  Process();
  auto *w = qobject_cast<TfmMyViewReport *>(FindReportWindow("sales", 31, Db));
  ASSERT_NE(w, nullptr);
  w->ObjectActionsUpdate();
  const QStringList texts = ShownToolBarTexts(w);
  for (const char *shown : {"Edit Report", "Save Report", "Save Report as...", "Print"})
    EXPECT_TRUE(texts.contains(QLatin1String(shown))) << shown << ": " << S(texts.join("|"));
  // binding the database leaves no "Compile" on a report, and the window
  // has no options of its own
  for (const char *hidden : {"Compile", "Options"})
    EXPECT_FALSE(texts.contains(QLatin1String(hidden))) << hidden << ": " << S(texts.join("|"));
  EXPECT_EQ(S(w->aCompile()->toolTip()), "Save Report");
  EXPECT_TRUE(w->aPrint()->isEnabled());
  EXPECT_TRUE(w->nbiPrint()->Visible());
  // SQL help opens the reference
  UrlCatcher catcher;
  QDesktopServices::setUrlHandler(QStringLiteral("file"), &catcher, "Open");
  ASSERT_TRUE(w->aSQLHelp()->isVisible());
  w->aSQLHelp()->trigger();
  QDesktopServices::unsetUrlHandler(QStringLiteral("file"));
  ASSERT_EQ(catcher.Urls.size(), 1);
  EXPECT_EQ(catcher.Urls[0], SqlReferenceUrl(7));
  // a report that cannot be shown cannot be printed either
  ASSERT_EQ(
      S(Scratch->Exec("UPDATE brnreports SET source = '<?xml version=\"1.0\"?><TfrxReport/>'")),
      "");
  Db->MyReports()->Refresh();
  w->RefreshObject();
  Process();
  w->ObjectActionsUpdate();
  EXPECT_FALSE(w->aPrint()->isEnabled());
  EXPECT_FALSE(w->nbiPrint()->Visible());
}

// The names of the tool bar's shown items, in their order.
QString ShownBarItems(TfmMyViewReport *window) {
  QStringList bar;
  TBarItemLinks *links = window->bmBar1()->ItemLinks();
  for (int i = 0; i < links->Count(); ++i)
    if (links->Items(i)->Visible() && links->Items(i)->Item()->Visible())
      bar << links->Items(i)->Item()->objectName();
  return bar.join("|");
}

TEST_F(ViewReportWindowTest, TheToolBarAndTheNavigationBarListTheReportsCommandsInTheirOrder) {
  ShowStoredReport("sales", TMetaReport::DatabaseReportKind, Db);
  Process();
  auto *w = qobject_cast<TfmMyViewReport *>(FindReportWindow("sales", 31, Db));
  ASSERT_NE(w, nullptr);
  w->ObjectActionsUpdate();
  // a report has no description to save; SQL help comes after the report's own
  EXPECT_EQ(S(ShownBarItems(w)), "bbDBList|bccObject|bRefresh|bbEditReport|bbCompile|"
                                 "bbSaveReportAs|bbPrint|bbDefaultSize|bbSQLHelp");
  EXPECT_FALSE(ShownToolBarTexts(w).contains("Save Description"));
  QStringList items;
  for (int i = 0; i < w->ngGeneral()->LinkCount(); ++i)
    if (TNavBarItem *item = w->ngGeneral()->Links(i)->Item(); item->Visible())
      items << item->Caption();
  EXPECT_EQ(S(items.join("|")), "Refresh|Edit report|Save report as|Print|Restore default size|"
                                "Show SQL help");
  // shown once the report was changed
  EXPECT_EQ(S(w->nbiCompile()->Caption()), "Save report");
}

// The tool bar's layout kept when the window closed brings back every item
// of it, the report list too, when the window opens again.
TEST_F(ViewReportWindowTest, TheToolBarKeepsTheReportListWhenTheWindowOpensAgain) {
  for (const char *round : {"first", "again"}) {
    SCOPED_TRACE(round);
    ShowStoredReport("sales", TMetaReport::DatabaseReportKind, Db);
    Process();
    QPointer<TfmMyViewReport> w =
        qobject_cast<TfmMyViewReport *>(FindReportWindow("sales", 31, Db));
    ASSERT_NE(w, nullptr);
    w->ObjectActionsUpdate();
    EXPECT_EQ(S(ShownBarItems(w)), "bbDBList|bccObject|bRefresh|bbEditReport|bbCompile|"
                                   "bbSaveReportAs|bbPrint|bbDefaultSize|bbSQLHelp");
    w->close();
    for (int i = 0; i < 20 && w; ++i)
      Process();
    ASSERT_TRUE(w.isNull());
  }
}

TEST_F(ViewReportWindowTest, TheEmbeddedPreviewOffersNoCloseThatDoesNothing) {
  ShowStoredReport("sales", TMetaReport::DatabaseReportKind, Db);
  Process();
  auto *w = qobject_cast<TfmMyViewReport *>(FindReportWindow("sales", 31, Db));
  ASSERT_NE(w, nullptr);
  ASSERT_TRUE(w->frxPreview()->isVisibleTo(w));
  EXPECT_FALSE(ShownPreviewTexts(w).contains("Close")) << S(ShownPreviewTexts(w).join("|"));
  // nor after the designer gave the report back
  ViewReportDesignerHook() = [](TManagerDatabase *, TReport *) { return true; };
  w->aEditReport()->trigger();
  Process();
  EXPECT_FALSE(ShownPreviewTexts(w).contains("Close")) << S(ShownPreviewTexts(w).join("|"));
  EXPECT_TRUE(ShownPreviewTexts(w).contains("Print...")) << S(ShownPreviewTexts(w).join("|"));
}

// Print of a stored report names the print job after the report, and a
// print into a file proposes the report's name as the file, in the folder
// of the file printed last (at first the home folder); a name with a slash
// stays one file's name. The dialog proposed "print.pdf", or only the home
// folder, whatever the report.
TEST_F(ViewReportWindowTest, PrintProposesTheReportsNameForTheJobAndTheFile) {
  ASSERT_EQ(S(Scratch->Exec(InsertReportSql("orders/2026", "Orders"))), "");
  Db->MyReports()->Refresh();
  QPrinter *printer = ReportPrinter();
  const auto restore = qScopeGuard([printer] {
    printer->setOutputFileName(QString());
    printer->setDocName(QString());
  });
  ASSERT_EQ(printer->outputFormat(), QPrinter::PdfFormat); // no printers here
  printer->setOutputFileName(QString());                   // as the program starts
  const struct {
    const char *Report;
    QString Proposed; // the file the dialog shows
    QString Written;  // the file the user prints into
  } cases[] = {
      {"sales", QDir::home().filePath("sales.pdf"), Dir.filePath("first.pdf")},
      {"orders/2026", Dir.filePath("orders_2026.pdf"), Dir.filePath("orders_2026.pdf")},
      {"sales", Dir.filePath("sales.pdf"), Dir.filePath("sales.pdf")},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.Report);
    ShowStoredReport(c.Report, TMetaReport::DatabaseReportKind, Db);
    Process();
    auto *w = qobject_cast<TfmMyViewReport *>(FindReportWindow(c.Report, 31, Db));
    ASSERT_NE(w, nullptr);
    w->ObjectActionsUpdate();
    ASSERT_TRUE(w->aPrint()->isEnabled());
    QString job, proposed;
    QTimer::singleShot(0, [&] {
      auto *dialog = qobject_cast<QPrintDialog *>(QApplication::activeModalWidget());
      ASSERT_NE(dialog, nullptr);
      job = dialog->printer()->docName();
      auto *file = dialog->findChild<QLineEdit *>(QStringLiteral("filename"));
      ASSERT_NE(file, nullptr);
      proposed = file->text();
      file->setText(c.Written);
      dialog->accept();
    });
    w->aPrint()->trigger();
    Process();
    EXPECT_EQ(S(job), c.Report);
    EXPECT_EQ(S(proposed), S(c.Proposed));
    EXPECT_EQ(PdfPageCount(c.Written), 1);
    w->SetCloseWithoutQuestions(true);
    w->Free();
    Process();
  }
}

// Export of a stored report proposes the report's name as the file, in the
// chosen format's extension and in the folder exported into last (at first
// the home folder); the HTML page is titled after the report. The dialog
// proposed no name and opened in the working folder, and the page had an
// empty title.
TEST_F(ViewReportWindowTest, ExportProposesTheReportsNameInTheLastFolder) {
  ASSERT_EQ(S(Scratch->Exec(InsertReportSql("orders/2026", "Orders"))), "");
  Db->MyReports()->Refresh();
  const auto restore = qScopeGuard([] { ReportExportFolder().clear(); });
  ReportExportFolder().clear(); // as the program starts
  const struct {
    const char *Report;
    const char *Format; // chosen in the dialog's list
    QString Proposed;   // the file the dialog shows
    QString Written;    // the file the user exports into
  } cases[] = {
      {"sales", "PDF file (*.pdf)", QDir::home().filePath("sales.pdf"), Dir.filePath("first.pdf")},
      {"orders/2026", "HTML file (*.html)", Dir.filePath("orders_2026.html"),
       Dir.filePath("orders_2026.html")},
      {"sales", "CSV file (*.csv)", Dir.filePath("sales.csv"), Dir.filePath("sales.csv")},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.Report);
    ShowStoredReport(c.Report, TMetaReport::DatabaseReportKind, Db);
    Process();
    auto *w = qobject_cast<TfmMyViewReport *>(FindReportWindow(c.Report, 31, Db));
    ASSERT_NE(w, nullptr);
    ASSERT_TRUE(w->frxPreview()->isVisibleTo(w));
    QString proposed;
    QTimer::singleShot(0, [&] {
      auto *dialog = qobject_cast<QFileDialog *>(QApplication::activeModalWidget());
      ASSERT_NE(dialog, nullptr);
      auto *types = dialog->findChild<QComboBox *>(QStringLiteral("fileTypeCombo"));
      auto *name = dialog->findChild<QLineEdit *>(QStringLiteral("fileNameEdit"));
      ASSERT_TRUE(types && name);
      const int at = types->findText(QLatin1String(c.Format));
      ASSERT_GE(at, 0);
      for (int i = types->currentIndex(); i < at; ++i)
        QTest::keyClick(types, Qt::Key_Down);
      proposed = dialog->directory().filePath(name->text());
      if (c.Format[0] == 'H') {
        EXPECT_TRUE(tessaly::test::SaveScreenshots(dialog, "view-report-export"));
      }
      dialog->setDirectory(QFileInfo(c.Written).absolutePath());
      name->setText(QFileInfo(c.Written).fileName());
      QTest::keyClick(name, Qt::Key_Return);
    });
    QToolBar *bar = w->frxPreview()->ToolBar();
    QTest::mouseClick(bar->widgetForAction(w->frxPreview()->aExport()), Qt::LeftButton);
    Process();
    EXPECT_EQ(S(proposed), S(c.Proposed));
    EXPECT_TRUE(QFile::exists(c.Written));
    w->SetCloseWithoutQuestions(true);
    w->Free();
    Process();
  }
  QFile html(Dir.filePath("orders_2026.html"));
  ASSERT_TRUE(html.open(QIODevice::ReadOnly));
  EXPECT_TRUE(html.readAll().contains("<title>orders/2026</title>"));
}

#include "ViewReportWindowTest.moc"
