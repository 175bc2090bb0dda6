// The data commands of the program's grids and editors, reached the way a
// user reaches them (the grid's popup menu and its "Data Manipulation"
// submenu, the editors' toolbars, the SQL editor's keys), in the running
// program with its wizards: what each wizard received, and what reached
// the file or the server.

#include "tests/app/ProgramTestSupport.h"
#include "tests/compare/ScriptDumpFixture.h"
#include "tests/support/MenuPath.h"
#include "tests/support/ServerObjectsLock.h"

#include "admin/LoadDataWizardF.h"
#include "admin/MySQLShowF.h"
#include "platform/ui/ImageList.h"
#include "shell/ActionList.h"
#include "shell/DialogTreeF.h"
#include "shell/WindowBarForm.h"
#include <QDialogButtonBox>
#include <QDir>
#include <functional>
#include "admin/SaveDataWizardF.h"
#include "dataview/BaseDataFm.h"
#include "dataview/DataPrnPrvw.h"
#include "dataview/MyAddGridLevelF.h"
#include "sqlwindows/BaseModalSQLBuilderF.h"
#include "foundation/forms/krDialogs.h"
#include "frames/controls/krDualList.h"
#include "frames/EditFm.h"
#include "frames/DDLFrame.h"
#include "objecteditors/CreateFromTableF.h"
#include "objecteditors/DBDependObjF.h"
#include "objecteditors/FunctionViewF.h"
#include "objecteditors/ProcedureViewF.h"
#include "objecteditors/RoutineRules.h"
#include "objecteditors/StoredObjF.h"
#include "objecteditors/TableViewF.h"
#include "objecteditors/VViewF.h"
#include "objecteditors/serverobjects/BaseClusterFilesFm.h"
#include "objecteditors/serverobjects/FedServersViewF.h"
#include "explorer/BaseDBExplorerF.h"
#include "explorer/ExplorerNode.h"
#include "objecteditors/serverobjects/TableSpaceViewF.h"
#include "metadata/MySQLMetaHostObjects.h"
#include "platform/ui/TreeList.h"
#include "wizards/export/ExportEngine.h"
#include "platform/ui/BarManager.h"
#include "platform/ui/DataGrid.h"
#include "platform/ui/DataGridNavigator.h"
#include "platform/ui/StatusBar.h"
#include "platform/ui/PageControl.h"
#include "shell/WindowMessages.h"
#include "sqlwindows/BaseSQLBuilderF.h"
#include "sqlwindows/BaseSQLEditorF.h"
#include "sqlwindows/InputParamsF.h"
#include "frames/InputParamsFm.h"
#include "sqlwindows/QueryBuilderFm.h"
#include "editor/SQLUniMemo.h"
#include "wizards/export/BaseExportSQLScriptWizardF.h"
#include "wizards/export/DataExportF.h"
#include "wizards/export/MyExportPHPPageWizardF.h"
#include "wizards/import/DataImportF.h"
#include "wizards/import/ImportEngine.h"

#include <QAction>
#include <QCheckBox>
#include <QApplication>
#include <QButtonGroup>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QPaintEvent>
#include <QPointer>
#include <QProcess>
#include <QPushButton>
#include <QRadioButton>
#include <QTabBar>
#include <QTest>
#include <QToolBar>
#include <QToolButton>

#include <gtest/gtest.h>

#include <functional>
#include <thread>

using namespace tessaly::test;

namespace {

template <class T> void FreeWindows() {
  for (T *w : ShownWindows<T>())
    w->Free();
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

// The first cell of the frame's grid, where the user right-clicks.
QPoint FirstCell(TBaseDataFrame *frame) {
  TDataGridTableView *view = frame->FocusedView();
  return view->visualRect(view->model()->index(0, 0)).center();
}

QWidget *Grid(TBaseDataFrame *frame) {
  return frame->FocusedView()->viewport();
}

// The items of the grid's Data Manipulation submenu as "caption" or
// "caption (disabled)"; hidden ones are left out.
QStringList DataManipulationItems(TBaseDataFrame *frame) {
  QStringList items;
  QMenu *popup = RightClick(Grid(frame), FirstCell(frame));
  QString why;
  QAction *sub = popup ? FollowMenu(popup, {QStringLiteral("Data Manipulation")}, &why) : nullptr;
  if (!sub || !sub->menu()) {
    ClosePopups();
    return {QStringLiteral("no submenu: ") + (popup ? why : QStringLiteral("no popup"))};
  }
  for (QAction *a : sub->menu()->actions())
    if (!a->isSeparator() && a->isVisible())
      items << ReadCaption(a) + (a->isEnabled() ? QString() : QStringLiteral(" (disabled)"));
  ClosePopups();
  return items;
}

// Runs a command of the grid's Data Manipulation submenu; the load-all
// question, when asked, is answered No.
bool RunDataCommand(TBaseDataFrame *frame, const QString &item) {
  QString why;
  const bool ran = RunPopupCommand(Grid(frame), FirstCell(frame),
                                   {QStringLiteral("Data Manipulation"), item}, &why);
  EXPECT_TRUE(ran) << item.toStdString() << ": " << why.toStdString();
  QApplication::processEvents();
  return ran;
}

// What each wizard that is open received, one line per wizard, and the
// wizards closed.
QStringList ReceivedByWizards() {
  QApplication::processEvents();
  QStringList got;
  for (TfmDataExport *w : ShownWindows<TfmDataExport>())
    got << QStringLiteral("export table=%1 query=%2 grid=%3 file=%4 fields=%5")
               .arg(w->TableName())
               .arg(w->IsDataFromQuery())
               .arg(w->FromPreparedData())
               .arg(QFileInfo(w->edFileName()->text()).completeBaseName())
               .arg(w->dlFields()->RightListView()->Count());
  for (TfmBaseExportSQLScriptWizard *w : ShownWindows<TfmBaseExportSQLScriptWizard>())
    got << QStringLiteral("sql table=%1 grid=%2 fields=%3")
               .arg(w->edTableName()->text())
               .arg(w->PreparedRows() != nullptr)
               .arg(w->SelectedFields().join(QLatin1Char(',')));
  for (TfmDataImport *w : ShownWindows<TfmDataImport>())
    got << QStringLiteral("import table=%1 fields=%2")
               .arg(w->TableName(), w->ImportEngine()->FieldList().join(QLatin1Char(',')));
  for (TfmMyExportPHPPageWizard *w : ShownWindows<TfmMyExportPHPPageWizard>())
    got << QStringLiteral("php sql=%1 fields=%2")
               .arg(w->SQL().simplified(), w->IncludedFields().join(QLatin1Char(',')));
  for (TfmLoadData *w : ShownWindows<TfmLoadData>())
    got << QStringLiteral("load table=%1").arg(w->TableName());
  for (TfmSaveDataWizard *w : ShownWindows<TfmSaveDataWizard>())
    got << QStringLiteral("save table=%1 select=%2")
               .arg(w->ForTable())
               .arg(w->SelectSQL().simplified());
  FreeWindows<TfmDataExport>();
  FreeWindows<TfmBaseExportSQLScriptWizard>();
  FreeWindows<TfmDataImport>();
  FreeWindows<TfmMyExportPHPPageWizard>();
  FreeWindows<TfmLoadData>();
  FreeWindows<TfmSaveDataWizard>();
  return got;
}

std::string Lines(const QStringList &lines) {
  return lines.join(QLatin1Char('\n')).toStdString();
}

// The editor's data page with its rows.
TBaseDataFrame *ShowDataPage(TfmDBDependObj *editor) {
  editor->cxPages()->SetActivePage(editor->tsData());
  if (!WaitUntil([editor] {
        return editor->DataFm() && editor->DataFm()->Active() && !editor->IsDataBusy();
      }))
    return nullptr;
  return editor->DataFm();
}

// The SQL editor of the database with the result of the text.
TfmBaseSQLEditor *SqlEditorWithResult(TMyDatabase *db, const QString &sql) {
  MainEntryPoints().OpenToolWindow(3, db, true);
  QList<TfmBaseSQLEditor *> editors = ShownWindows<TfmBaseSQLEditor>();
  if (editors.isEmpty())
    return nullptr;
  TfmBaseSQLEditor *editor = editors.constLast();
  editor->smmEdit()->SetText(sql);
  editor->Action(QStringLiteral("aRunQuery"))->trigger();
  if (!WaitUntil([editor] {
        TBaseDataFrame *f = editor->DataFrame();
        return f && f->Active() && !f->Executing() && !f->IsAfterOpen();
      }))
    return nullptr;
  editor->UpdateActions();
  return editor;
}

class DataCommands : public TProgramWithScratchTest {
protected:
  void SetUp() override {
    SetUpScratch("CREATE TABLE t (id INT PRIMARY KEY, name VARCHAR(20));"
                 "INSERT INTO t VALUES (1, 'ant'), (2, 'bee'), (3, 'cat');"
                 "CREATE VIEW v AS SELECT id, name FROM t");
  }
  // Opens table t's Data page in the program and runs Add Grid Level from
  // the grid's popup; the dialog hooks do the rest until `done` holds.
  void AddGridLevelFromTheDataPage(const std::function<bool()> &done) {
    StartProgram([&](TfmMain *main) {
      main->show();
      TMyDatabase *db = RegisterConnected(QStringLiteral("levels"), Sandbox, *Scratch);
      ASSERT_NE(db, nullptr);
      auto *editor = qobject_cast<TfmDBDependObj *>(OpenTableEditor(QStringLiteral("t"), db));
      ASSERT_NE(editor, nullptr);
      TBaseDataFrame *frame = ShowDataPage(editor);
      ASSERT_NE(frame, nullptr);
      QString why;
      EXPECT_TRUE(RunPopupCommand(Grid(frame), FirstCell(frame),
                                  {QStringLiteral("Grid Levels"), QStringLiteral("aAddLevel")},
                                  &why))
          << why.toStdString();
      ASSERT_TRUE(WaitUntil(done));
      editor->SetCloseWithoutQuestions(true);
    });
  }
};

} // namespace

// Every grid of the program offers the Data Manipulation submenu of its
// popup menu, and each of its commands opens its wizard with the grid's
// table or query: a table's and a view's Data page, the SQL editor's
// results and the query builder's result page.
TEST_F(DataCommands, EveryGridsDataManipulationSubmenuOpensTheWizardsWithItsData) {
  struct Case {
    const char *Grid;
    std::function<TBaseDataFrame *(TMyDatabase *)> Open;
    QStringList Items;
    QStringList Received;
  };
  const QStringList commands = {"aExportData",      "aExportAsInsert", "aImportData",
                                "aExportAsPHPPage", "aLoadData",       "aSaveData"};
  const Case cases[] = {
      {"table page",
       [](TMyDatabase *db) {
         auto *editor = qobject_cast<TfmDBDependObj *>(OpenTableEditor(QStringLiteral("t"), db));
         return editor ? ShowDataPage(editor) : nullptr;
       },
       {"Export Data of 't'", "Export 't' as SQL Script", "Import Data to 't'",
        "Export as PHP Page", "Load Data", "Save Data to File on Server"},
       {"export table=t query=0 grid=1 file=t fields=2", "sql table=t grid=1 fields=id,name",
        "import table=t fields=id,name", "php sql=SELECT * FROM `t` fields=id,name", "load table=t",
        "save table=1 select=t"}},
      {"view page",
       [](TMyDatabase *db) {
         EXPECT_TRUE(ShowViewEditor(QStringLiteral("v"), db));
         QList<TfmViewView *> views = ShownWindows<TfmViewView>();
         TfmViewView *editor = views.isEmpty() ? nullptr : views.constLast();
         return editor ? ShowDataPage(editor) : nullptr;
       },
       {"Export Data of 'v'", "Export 'v' as SQL Script", "Import Data to 'v'",
        "Export as PHP Page", "Load Data", "Save Data to File on Server"},
       {"export table=v query=0 grid=1 file=v fields=2", "sql table=v grid=1 fields=id,name",
        "import table=v fields=id,name", "php sql=SELECT * FROM `v` fields=id,name", "load table=v",
        "save table=1 select=v"}},
      {"SQL editor results",
       [](TMyDatabase *db) {
         TfmBaseSQLEditor *editor =
             SqlEditorWithResult(db, QStringLiteral("SELECT id, name FROM t WHERE id < 3"));
         return editor ? editor->DataFrame() : nullptr;
       },
       {"Export Data of 'SQL Editor'", "Export 'SQL Editor' as SQL Script",
        "Import Data to 'SQL Editor'", "Export as PHP Page", "Load Data (disabled)",
        "Save Data to File on Server"},
       {"export table= query=1 grid=1 file=Query_Result fields=2",
        "sql table=Query_Result grid=1 fields=id,name", "import table=t fields=id,name",
        "php sql=SELECT id, name FROM t WHERE id < 3 fields=id,name",
        "save table=0 select=SELECT id, name FROM t WHERE id < 3"}},
      {"query builder result",
       [](TMyDatabase *db) -> TBaseDataFrame * {
         MainEntryPoints().OpenToolWindow(2, db, true);
         QList<TfmBaseSQLBuilder *> builders = ShownWindows<TfmBaseSQLBuilder>();
         if (builders.isEmpty())
           return nullptr;
         TQueryBuilderFrame *frame = builders.constLast()->QueryBuilderFrame();
         frame->SetText(QStringLiteral("SELECT id, name FROM t WHERE id > 1"));
         frame->Action(QStringLiteral("aRunQuery"))->trigger();
         if (!WaitUntil([frame] {
               return frame->DataFrame() && frame->DataFrame()->Active() && !frame->IsBusy();
             }))
           return nullptr;
         return frame->DataFrame();
       },
       {"Export Data of 'Result 1'", "Export 'Result 1' as SQL Script", "Import Data to 'Result 1'",
        "Export as PHP Page", "Load Data (disabled)", "Save Data to File on Server"},
       {"export table= query=1 grid=1 file=Query_Result fields=2",
        "sql table=Query_Result grid=1 fields=id,name", "import table=`t` fields=id,name",
        "php sql=SELECT `t`.`id`, `t`.`name` FROM `t` WHERE `id` > 1 fields=id,name",
        "save table=0 select=SELECT `t`.`id`, `t`.`name` FROM `t` WHERE `id` > 1"}},
  };
  StartProgram([&](TfmMain *main) {
    main->show();
    TMyDatabase *db = RegisterConnected(QStringLiteral("grids"), Sandbox, *Scratch);
    ASSERT_NE(db, nullptr);
    for (const Case &c : cases) {
      SCOPED_TRACE(c.Grid);
      TBaseDataFrame *frame = c.Open(db);
      ASSERT_NE(frame, nullptr);
      EXPECT_EQ(Lines(DataManipulationItems(frame)), Lines(c.Items));
      QStringList received;
      for (const QString &command : commands) {
        QMenu *popup = RightClick(Grid(frame), FirstCell(frame));
        QAction *item = FollowMenu(popup, {QStringLiteral("Data Manipulation"), command});
        const bool enabled = item && item->isEnabled();
        ClosePopups();
        if (!enabled)
          continue;
        RunDataCommand(frame, command);
        received << ReceivedByWizards();
      }
      EXPECT_EQ(Lines(received), Lines(c.Received));
    }
    for (TfmBaseChild *w : ShownWindows<TfmBaseChild>())
      w->SetCloseWithoutQuestions(true);
  });
}
// The wizards of a table's Data Manipulation submenu show a picture of the
// shared image set on their window and window-bar button.
TEST_F(DataCommands, TheDataWizardsShowTheirPicture) {
  QStringList wrong;
  StartProgram([&](TfmMain *main) {
    main->show();
    TMyDatabase *db = RegisterConnected(QStringLiteral("datapictures"), Sandbox, *Scratch);
    ASSERT_NE(db, nullptr);
    auto *editor = qobject_cast<TfmDBDependObj *>(OpenTableEditor(QStringLiteral("t"), db));
    ASSERT_NE(editor, nullptr);
    TBaseDataFrame *frame = ShowDataPage(editor);
    ASSERT_NE(frame, nullptr);
    for (const char *command : {"aExportData", "aExportAsInsert", "aImportData",
                                "aExportAsPHPPage", "aLoadData", "aSaveData"}) {
      const QString name = QLatin1String(command);
      RunDataCommand(frame, name);
      QStringList opened;
      for (QWidget *w : QApplication::allWidgets()) {
        auto *form = dynamic_cast<IWindowBarForm *>(w);
        if (!form || !w->isVisible() || w == editor)
          continue;
        opened << QString::fromLatin1(w->metaObject()->className());
        const int image = form->GetIconIndex();
        if (!SharedMenuImages()->HasImage(image) || w->windowIcon().isNull())
          wrong << name + QLatin1Char(' ') + opened.constLast() + QLatin1Char(' ') +
                       QString::number(image);
        if (const QString dir = qEnvironmentVariable("TESSALY_SHOT_DIR"); !dir.isEmpty())
          w->window()->grab().save(QDir(dir).filePath(name + QStringLiteral(".png")));
      }
      if (opened.isEmpty())
        wrong << name + QStringLiteral(" opened no window");
      ReceivedByWizards();
    }
    for (TfmBaseChild *w : ShownWindows<TfmBaseChild>())
      w->SetCloseWithoutQuestions(true);
  });
  EXPECT_EQ(Lines(wrong), "");
}

// An object editor opened after a wizard of another editor closed (the
// focus left in no window of the work area) shows in the work area.
TEST_F(DataCommands, AnEditorOpenedAfterAWizardClosedShows) {
  StartProgram([&](TfmMain *main) {
    main->show();
    TMyDatabase *db = RegisterConnected(QStringLiteral("shows"), Sandbox, *Scratch);
    ASSERT_NE(db, nullptr);
    auto *table = qobject_cast<TfmDBDependObj *>(OpenTableEditor(QStringLiteral("t"), db));
    ASSERT_NE(table, nullptr);
    TBaseDataFrame *frame = ShowDataPage(table);
    ASSERT_NE(frame, nullptr);
    RunDataCommand(frame, QStringLiteral("aExportData"));
    EXPECT_EQ(Lines(ReceivedByWizards()), "export table=t query=0 grid=1 file=t fields=2");
    ASSERT_TRUE(ShowViewEditor(QStringLiteral("v"), db));
    QList<TfmViewView *> views = ShownWindows<TfmViewView>();
    ASSERT_EQ(views.size(), 1);
    EXPECT_EQ(views[0]->ObjectName(), QStringLiteral("v"));
    for (TfmBaseChild *w : ShownWindows<TfmBaseChild>())
      w->SetCloseWithoutQuestions(true);
  });
}

// "New Federated server..." of the explorer's popup on a host's Federated
// servers folder opens the new server's editor in the work area, in front;
// it was made and left hidden with its sub-window, so the command seemed to
// do nothing.
TEST_F(DataCommands, ANewFederatedServerFromTheExplorersPopupShows) {
  StartProgram([&](TfmMain *main) {
    main->resize(1280, 1024);
    main->show();
    TMyDatabase *db = RegisterConnected(QStringLiteral("federated"), Sandbox, *Scratch);
    ASSERT_NE(db, nullptr);
    main->TimerTimer();
    // other windows open in the work area, one of them active
    ASSERT_NE(OpenTableEditor(QStringLiteral("t"), db), nullptr);
    MainEntryPoints().OpenToolWindow(3, db, true);
    QCoreApplication::processEvents();
    TfmBaseDBExplorer *explorer = DBExplorer();
    ASSERT_NE(explorer, nullptr);
    explorer->OpenDatabase(db, true);
    QCoreApplication::processEvents();
    TExplorerTree *tree = explorer->MainTree();
    tree->setFocus();
    TTreeListNode *objects = tree->FindNodeByText(QStringLiteral("Server Objects"));
    ASSERT_NE(objects, nullptr);
    tree->expand(tree->Model()->IndexOf(objects));
    QCoreApplication::processEvents();
    TTreeListNode *folder = tree->FindNodeByText(QStringLiteral("Federated servers"));
    ASSERT_NE(folder, nullptr);
    tree->SetFocusedNode(folder);
    tree->scrollTo(tree->Model()->IndexOf(folder));
    QString why;
    ASSERT_TRUE(RunPopupCommand(tree->viewport(),
                                tree->visualRect(tree->Model()->IndexOf(folder)).center(),
                                {QStringLiteral("New Federated server")}, &why))
        << why.toStdString();
    QCoreApplication::processEvents();
    const QList<TfmFedServersView *> editors = ShownWindows<TfmFedServersView>();
    ASSERT_EQ(editors.size(), 1);
    QMdiSubWindow *sub = main->MdiArea()->activeSubWindow();
    EXPECT_TRUE(sub && sub->isVisible() && sub->widget() == editors[0]);
    EXPECT_TRUE(editors[0]->windowTitle().startsWith(QLatin1String("New Federated server")))
        << editors[0]->windowTitle().toStdString();
    for (TfmBaseChild *w : ShownWindows<TfmBaseChild>())
      w->SetCloseWithoutQuestions(true);
  });
}

// "Edit Federated server" of the explorer's popup on a server whose editor is
// open behind other windows brings that editor to the front; the editor
// stayed behind the window that was active, so the command seemed to do
// nothing.
TEST_F(DataCommands, EditingAnOpenFederatedServerFromTheExplorerBringsItsEditorForward) {
  // The server is seen by every test that reads all the server has.
  tessaly::test::ServerObjectsLock objectsLock(Sandbox.Port);
  ASSERT_TRUE(objectsLock.Locked());
  const QString name = QStringLiteral("fwd_%1").arg(QCoreApplication::applicationPid());
  ASSERT_EQ(Scratch->Exec(QStringLiteral("CREATE SERVER %1 FOREIGN DATA WRAPPER mysql OPTIONS "
                                         "(HOST '127.0.0.1', DATABASE 'x', USER 'u')")
                              .arg(name)),
            QString());
  StartProgram([&](TfmMain *main) {
    main->resize(1280, 1024);
    main->show();
    TMyDatabase *db = RegisterConnected(QStringLiteral("forward"), Sandbox, *Scratch);
    ASSERT_NE(db, nullptr);
    main->TimerTimer();
    TfmBaseDBExplorer *explorer = DBExplorer();
    ASSERT_NE(explorer, nullptr);
    explorer->OpenDatabase(db, true);
    QCoreApplication::processEvents();
    TExplorerTree *tree = explorer->MainTree();
    TTreeListNode *objects = tree->FindNodeByText(QStringLiteral("Server Objects"));
    ASSERT_NE(objects, nullptr);
    tree->expand(tree->Model()->IndexOf(objects));
    QCoreApplication::processEvents();
    TTreeListNode *folder = tree->FindNodeByText(QStringLiteral("Federated servers"));
    ASSERT_NE(folder, nullptr);
    // the folder read again (F5), as the server was made outside
    tree->SetFocusedNode(folder);
    explorer->UpdateActions();
    QAction *refresh = explorer->Action(QStringLiteral("aRefresh"));
    ASSERT_TRUE(refresh && refresh->isEnabled());
    refresh->trigger();
    QCoreApplication::processEvents();
    folder = tree->FindNodeByText(QStringLiteral("Federated servers"));
    ASSERT_NE(folder, nullptr);
    tree->expand(tree->Model()->IndexOf(folder));
    QCoreApplication::processEvents();
    TTreeListNode *server = tree->FindNodeByText(name);
    ASSERT_NE(server, nullptr);
    const auto edit = [&] {
      tree->SetFocusedNode(server);
      tree->scrollTo(tree->Model()->IndexOf(server));
      QString why;
      EXPECT_TRUE(RunPopupCommand(tree->viewport(),
                                  tree->visualRect(tree->Model()->IndexOf(server)).center(),
                                  {QStringLiteral("aEditObject")}, &why))
          << why.toStdString();
      QCoreApplication::processEvents();
    };
    edit();
    QList<TfmFedServersView *> editors = ShownWindows<TfmFedServersView>();
    ASSERT_EQ(editors.size(), 1);
    // another window comes in front of it
    ASSERT_NE(OpenTableEditor(QStringLiteral("t"), db), nullptr);
    QCoreApplication::processEvents();
    QMdiSubWindow *active = main->MdiArea()->activeSubWindow();
    ASSERT_TRUE(active && active->widget() != editors[0]);
    edit();
    editors = ShownWindows<TfmFedServersView>();
    ASSERT_EQ(editors.size(), 1);
    active = main->MdiArea()->activeSubWindow();
    EXPECT_TRUE(active && active->widget() == editors[0])
        << (active && active->widget() ? active->widget()->windowTitle().toStdString() : "none");
    for (TfmBaseChild *w : ShownWindows<TfmBaseChild>())
      w->SetCloseWithoutQuestions(true);
  });
  Scratch->Exec(QStringLiteral("DROP SERVER IF EXISTS %1").arg(name));
}

// A federated server chosen in the explorer shows its definition in the
// panel under the tree, its password hidden; the panel stayed empty, as the
// object of a host was looked for in a database.
TEST_F(DataCommands, AFederatedServerChosenInTheExplorerShowsItsDefinitionBelow) {
  // The server is seen by every test that reads all the server has.
  tessaly::test::ServerObjectsLock objectsLock(Sandbox.Port);
  ASSERT_TRUE(objectsLock.Locked());
  const QString name = QStringLiteral("shown_%1").arg(QCoreApplication::applicationPid());
  ASSERT_EQ(Scratch->Exec(QStringLiteral("CREATE SERVER %1 FOREIGN DATA WRAPPER mysql OPTIONS "
                                         "(HOST '127.0.0.1', DATABASE 'x', USER 'u', "
                                         "PASSWORD 'hush-%1')")
                              .arg(name)),
            QString());
  QString text;
  StartProgram([&](TfmMain *main) {
    main->resize(1280, 1024);
    main->show();
    TMyDatabase *db = RegisterConnected(QStringLiteral("below"), Sandbox, *Scratch);
    ASSERT_NE(db, nullptr);
    main->TimerTimer();
    TfmBaseDBExplorer *explorer = DBExplorer();
    ASSERT_NE(explorer, nullptr);
    explorer->OpenDatabase(db, true);
    QCoreApplication::processEvents();
    if (!explorer->spBottom()->IsOpened())
      explorer->aToggleSQLAExecute();
    TExplorerTree *tree = explorer->MainTree();
    TTreeListNode *objects = tree->FindNodeByText(QStringLiteral("Server Objects"));
    ASSERT_NE(objects, nullptr);
    tree->expand(tree->Model()->IndexOf(objects));
    QCoreApplication::processEvents();
    TTreeListNode *folder = tree->FindNodeByText(QStringLiteral("Federated servers"));
    ASSERT_NE(folder, nullptr);
    tree->SetFocusedNode(folder);
    explorer->UpdateActions();
    QAction *refresh = explorer->Action(QStringLiteral("aRefresh"));
    ASSERT_TRUE(refresh && refresh->isEnabled());
    refresh->trigger();
    QCoreApplication::processEvents();
    folder = tree->FindNodeByText(QStringLiteral("Federated servers"));
    ASSERT_NE(folder, nullptr);
    tree->expand(tree->Model()->IndexOf(folder));
    QCoreApplication::processEvents();
    TTreeListNode *server = tree->FindNodeByText(name);
    ASSERT_NE(server, nullptr);
    // a click on the server's node, as a user chooses it
    tree->scrollTo(tree->Model()->IndexOf(server));
    QTest::mouseClick(tree->viewport(), Qt::LeftButton, {},
                      tree->visualRect(tree->Model()->IndexOf(server)).center());
    WaitUntil(
        [&] {
          TBaseDDLFrame *frame = explorer->DDLFrame();
          return frame && frame->isVisible() && !frame->Text().isEmpty();
        },
        10000);
    TBaseDDLFrame *frame = explorer->DDLFrame();
    text = frame ? frame->Text() : QString();
    for (TfmBaseChild *w : ShownWindows<TfmBaseChild>())
      w->SetCloseWithoutQuestions(true);
  });
  Scratch->Exec(QStringLiteral("DROP SERVER IF EXISTS %1").arg(name));
  EXPECT_TRUE(text.contains(QStringLiteral("CREATE SERVER ") + name)) << text.toStdString();
  EXPECT_TRUE(text.contains(QLatin1String("HOST '127.0.0.1'"))) << text.toStdString();
  EXPECT_FALSE(text.contains(QLatin1String("hush"))) << text.toStdString();
}

// A procedure made from the table editor's Create Procedure... (the table
// and operation chosen in the modal chooser first) shows in the work area
// with the statement for that operation, like the function made without a
// dialog.
TEST_F(DataCommands, ARoutineMadeFromTheTableEditorShows) {
  SetDialogRunHook([](QDialog *dialog) {
    auto *chooser = qobject_cast<TfmCreateFromTable *>(dialog);
    QMetaObject::invokeMethod(
        dialog,
        [dialog, chooser] {
          if (!chooser) {
            dialog->done(mrOk);
            return;
          }
          QAbstractButton *update = chooser->Operations()->button(coUpdate);
          // on the radio's circle, where a user clicks
          QTest::mouseClick(update, Qt::LeftButton, {}, QPoint(6, update->height() / 2));
          for (QPushButton *b : chooser->findChildren<QPushButton *>())
            if (b->text().remove(QLatin1Char('&')) == QLatin1String("OK"))
              QTest::mouseClick(b, Qt::LeftButton);
        },
        Qt::QueuedConnection);
  });
  StartProgram([&](TfmMain *main) {
    main->show();
    TMyDatabase *db = RegisterConnected(QStringLiteral("routines"), Sandbox, *Scratch);
    ASSERT_NE(db, nullptr);
    auto *table = qobject_cast<TfmTableView *>(OpenTableEditor(QStringLiteral("t"), db));
    ASSERT_NE(table, nullptr);
    QCoreApplication::processEvents();
    table->aCreateFunc()->trigger();
    QCoreApplication::processEvents();
    EXPECT_EQ(ShownWindows<TfmFunctionView>().size(), 1);
    table->aCreateProc()->trigger();
    QCoreApplication::processEvents();
    const QList<TfmProcedureView *> procs = ShownWindows<TfmProcedureView>();
    ASSERT_EQ(procs.size(), 1);
    EXPECT_TRUE(procs[0]->DefinitionFm()->Text().contains(QLatin1String("UPDATE")))
        << procs[0]->DefinitionFm()->Text().toStdString();
    QMdiSubWindow *sub = main->MdiArea()->activeSubWindow();
    EXPECT_TRUE(sub && sub->widget() == procs[0]);
    for (TfmBaseChild *w : ShownWindows<TfmBaseChild>())
      w->SetCloseWithoutQuestions(true);
  });
  SetDialogRunHook({});
}

namespace {

// The parts of a widget painted since the last Clear.
class TPaintedRegion : public QObject {
public:
  explicit TPaintedRegion(QWidget *widget) : QObject(widget) { widget->installEventFilter(this); }
  bool eventFilter(QObject *, QEvent *event) override {
    if (event->type() == QEvent::Paint)
      Painted += static_cast<QPaintEvent *>(event)->region();
    return false;
  }
  QRegion Painted;
};

} // namespace

// A view made from a table through the explorer's popup ("Create from table",
// "View") and compiled shows at once in the count of its collapsed folder:
// the folder's row was not drawn again, so it kept the old count until
// something else repainted it.
TEST_F(DataCommands, AViewMadeFromATableShowsInTheCountOfItsCollapsedFolder) {
  StartProgram([&](TfmMain *main) {
    main->resize(1280, 1024);
    main->show();
    TMyDatabase *db = RegisterConnected(QStringLiteral("views"), Sandbox, *Scratch);
    ASSERT_NE(db, nullptr);
    main->TimerTimer();
    TfmBaseDBExplorer *explorer = DBExplorer();
    ASSERT_NE(explorer, nullptr);
    explorer->OpenDatabase(db, true);
    QCoreApplication::processEvents();
    TExplorerTree *tree = explorer->MainTree();
    TTreeListNode *tables = tree->FindNodeByText(QStringLiteral("Tables"));
    TTreeListNode *views = tree->FindNodeByText(QStringLiteral("Views"));
    ASSERT_TRUE(tables && views);
    ASSERT_EQ(views->Count(), 1);
    ASSERT_FALSE(views->Expanded());
    tree->expand(tree->Model()->IndexOf(tables));
    QCoreApplication::processEvents();
    TTreeListNode *table = tree->FindNodeByText(QStringLiteral("t"));
    ASSERT_NE(table, nullptr);
    tree->setFocus();
    tree->SetFocusedNode(table);
    QString why;
    ASSERT_TRUE(
        RunPopupCommand(tree->viewport(), tree->visualRect(tree->Model()->IndexOf(table)).center(),
                        {QStringLiteral("Create from table"), QStringLiteral("View")}, &why))
        << why.toStdString();
    QCoreApplication::processEvents();
    const QList<TfmViewView *> editors = ShownWindows<TfmViewView>();
    ASSERT_EQ(editors.size(), 1);
    TfmViewView *editor = editors[0];
    editor->SetCloseWithoutQuestions(true);
    editor->edView()->setText(QStringLiteral("v2"));
    QCoreApplication::processEvents();
    // compiled without the confirmation window, whose closing repaints all
    GetMyAppSettings()->Confirmations()->SetShowCompileWindow(false);
    auto *painted = new TPaintedRegion(tree->viewport());
    editor->aCompile()->trigger();
    QCoreApplication::processEvents();
    EXPECT_EQ(tessaly::test::ClientQuery(Sandbox, Scratch->Name(),
                                         QStringLiteral("SELECT COUNT(*) FROM "
                                                        "information_schema.VIEWS WHERE "
                                                        "TABLE_SCHEMA = DATABASE()"))
                  .trimmed(),
              QStringLiteral("2"));
    EXPECT_EQ(views->Count(), 2);
    EXPECT_FALSE(views->Expanded());
    const QRect row = tree->visualRect(tree->Model()->IndexOf(views));
    EXPECT_TRUE(WaitUntil([&] { return painted->Painted.contains(row.center()); }, 10000))
        << "the Views row was not drawn again";
    for (TfmBaseChild *w : ShownWindows<TfmBaseChild>())
      w->SetCloseWithoutQuestions(true);
  });
}

// The SQL editor's keys and toolbar reach its result's commands: Export Data
// (Ctrl+Shift+E), Export as SQL Script (Ctrl+Alt+I, its script holds the
// result's rows), Import Data into the query's table, and Run Query Builder
// (Ctrl+Alt+B) with the editor's text, which the builder reads or keeps on
// its SQL page with the reason shown.
TEST_F(DataCommands, TheSqlEditorsKeysReachItsResultAndTheQueryBuilder) {
  QTemporaryDir dir;
  QStringList messages;
  SetDialogRunHook([&messages](QDialog *dialog) {
    if (auto *box = qobject_cast<TMessageForm *>(dialog))
      messages << box->Model().Message;
    QMetaObject::invokeMethod(
        dialog, [dialog] { dialog->done(mrOk); }, Qt::QueuedConnection);
  });
  StartProgram([&](TfmMain *main) {
    main->show();
    ASSERT_TRUE(QTest::qWaitForWindowActive(main));
    TMyDatabase *db = RegisterConnected(QStringLiteral("keys"), Sandbox, *Scratch);
    ASSERT_NE(db, nullptr);
    db->setProperty("ExportLastDir", dir.path());
    const QString sql = QStringLiteral("SELECT id, name FROM t WHERE id >= 2");
    TfmBaseSQLEditor *editor = SqlEditorWithResult(db, sql);
    ASSERT_NE(editor, nullptr);
    QWidget *keys = editor->smmEdit();
    ASSERT_TRUE(FocusIn(main, keys));
    QTest::keyClick(keys, Qt::Key_E, Qt::ControlModifier | Qt::ShiftModifier);
    EXPECT_EQ(Lines(ReceivedByWizards()),
              "export table= query=1 grid=1 file=Query_Result fields=2");

    // In the editor the key inserts a tab (its key mapping): pressed in the
    // result's grid, the main window active again once the wizard closed.
    QWidget *grid = editor->DataFrame()->FocusedView();
    ASSERT_TRUE(FocusIn(main, grid));
    QTest::keyClick(grid, Qt::Key_I, Qt::ControlModifier | Qt::AltModifier);
    QList<TfmBaseExportSQLScriptWizard *> scripts = ShownWindows<TfmBaseExportSQLScriptWizard>();
    ASSERT_EQ(scripts.size(), 1);
    TfmBaseExportSQLScriptWizard *script = scripts[0];
    script->chMultiInsert()->setChecked(false);
    script->aReady()->trigger();
    ASSERT_TRUE(WaitUntil([script] { return !script->IsProcessRunning(); }));
    QApplication::processEvents();
    EXPECT_FALSE(script->FinishedWithErrors());
    QFile file(script->ScriptFileName());
    ASSERT_TRUE(file.open(QIODevice::ReadOnly)) << script->ScriptFileName().toStdString();
    // One statement per row, the rows of the result.
    const QString text = QString::fromUtf8(file.readAll()).remove(QLatin1Char('\r'));
    EXPECT_EQ(text.count(QStringLiteral("INSERT INTO `Query_Result` (`id`, `name`) VALUES")), 2)
        << text.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("VALUES\n  (2,'bee');\nINSERT INTO `Query_Result` "
                                             "(`id`, `name`) VALUES\n  (3,'cat');")))
        << text.toStdString();
    ReceivedByWizards();

    // Import Data from the toolbar: into the table the query reads.
    QAction *import = editor->Action(QStringLiteral("aImportData"));
    QToolButton *button = ToolbarButton(editor->bmBar1()->ToolBar(), import);
    ASSERT_NE(button, nullptr);
    EXPECT_TRUE(import->isVisible());
    EXPECT_TRUE(button->isEnabled());
    button->click();
    EXPECT_EQ(Lines(ReceivedByWizards()), "import table=t fields=id,name");

    // The builder reads the text; one it cannot read waits on its SQL page.
    for (const QString &text : {sql, QStringLiteral("SELECT FROM WHERE")}) {
      SCOPED_TRACE(text.toStdString());
      messages.clear();
      editor->smmEdit()->SetText(text);
      // Back on the Edit page, where the text is.
      editor->Pages()->setCurrentWidget(editor->tsEdit());
      ASSERT_TRUE(FocusIn(main, keys));
      QTest::keyClick(keys, Qt::Key_B, Qt::ControlModifier | Qt::AltModifier);
      QApplication::processEvents();
      QList<TfmBaseSQLBuilder *> builders = ShownWindows<TfmBaseSQLBuilder>();
      ASSERT_EQ(builders.size(), 1);
      TQueryBuilderFrame *frame = builders[0]->QueryBuilderFrame();
      EXPECT_EQ(builders[0]->ManagerDatabase(), db);
      TStatusBar *status = frame->stEdit();
      if (text == sql) {
        EXPECT_EQ(frame->ActivePage(), TQueryBuilderFrame::bapBuilder);
        EXPECT_EQ(frame->SQL().simplified().toStdString(),
                  "SELECT `t`.`id`, `t`.`name` FROM `t` WHERE `id` >= 2");
        EXPECT_TRUE(messages.isEmpty()) << Lines(messages);
        // Nothing is modified until the user edits: the SQL page's tab,
        // then a typed key.
        EXPECT_EQ(status->PanelText(2), QString());
        QTabBar *tabs = frame->Pages()->tabBar();
        QTest::mouseClick(tabs, Qt::LeftButton, {}, tabs->tabRect(1).center());
        ASSERT_EQ(frame->ActivePage(), TQueryBuilderFrame::bapEdit);
        EXPECT_EQ(status->PanelText(2), QString());
        QTest::keyClick(frame->smmEdit(), Qt::Key_Space);
        EXPECT_EQ(status->PanelText(2), QStringLiteral("Modified"));
      } else {
        EXPECT_EQ(frame->ActivePage(), TQueryBuilderFrame::bapEdit);
        EXPECT_EQ(frame->Text().toStdString(), text.toStdString());
        EXPECT_EQ(messages.size(), 1);
        // A text the builder could not read is newer than the diagram.
        EXPECT_EQ(status->PanelText(2), QStringLiteral("Modified"));
      }
      builders[0]->SetCloseWithoutQuestions(true);
      builders[0]->close();
      QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    for (TfmBaseChild *w : ShownWindows<TfmBaseChild>())
      w->SetCloseWithoutQuestions(true);
  });
}

// The Add Grid Level dialog's Query Builder button, reached from the grid's
// popup: the modal builder edits the query page's text and OK puts the
// built text back.
TEST_F(DataCommands, TheAddGridLevelDialogsQueryBuilderEditsItsQuery) {
  QString before, shownInBuilder, after;
  bool buttonShown = false, buttonEnabled = false;
  SetDialogRunHook([&](QDialog *dialog) {
    if (auto *builder = qobject_cast<TfmBaseModalSQLBuilder *>(dialog)) {
      shownInBuilder = builder->QueryBuilderFrame()->SQL().simplified();
      builder->QueryBuilderFrame()->SetText(QStringLiteral("SELECT id FROM t WHERE id = 2"));
      QMetaObject::invokeMethod(
          dialog, [dialog] { dialog->done(mrOk); }, Qt::QueuedConnection);
      return;
    }
    if (auto *level = qobject_cast<TfmMyAddGridLevel *>(dialog)) {
      QMetaObject::invokeMethod(
          dialog,
          [&, level] {
            level->rbSourceQuery()->setChecked(true);
            level->SetQueryText(QStringLiteral("SELECT id, name FROM t"));
            before = level->QueryText();
            buttonShown = !level->buQueryBuilder()->isHidden();
            buttonEnabled = level->buQueryBuilder()->isEnabled();
            level->buQueryBuilder()->click();
            after = level->QueryText();
            level->done(mrCancel);
          },
          Qt::QueuedConnection);
      return;
    }
    QMetaObject::invokeMethod(
        dialog, [dialog] { dialog->done(mrCancel); }, Qt::QueuedConnection);
  });
  AddGridLevelFromTheDataPage([&] { return !after.isEmpty(); });
  EXPECT_TRUE(buttonShown);
  EXPECT_TRUE(buttonEnabled);
  EXPECT_EQ(before.toStdString(), "SELECT id, name FROM t");
  EXPECT_EQ(shownInBuilder.toStdString(), "SELECT `t`.`id`, `t`.`name` FROM `t`");
  EXPECT_EQ(after.simplified().toStdString(), "SELECT `t`.`id` FROM `t` WHERE `id` = 2");
}

// The same dialog's Query Builder closed with Cancel and nothing changed:
// the builder writes the query in its own form, which is no change, so
// nothing is asked and the query stays as it was.
TEST_F(DataCommands, TheQueryBuilderCancelledWithoutAChangeAsksNothing) {
  QStringList asked;
  QString before, after, shownInBuilder;
  SetDialogRunHook([&](QDialog *dialog) {
    if (auto *message = qobject_cast<TMessageForm *>(dialog)) {
      asked << message->Model().Message;
      QMetaObject::invokeMethod(
          dialog, [dialog] { dialog->done(mrNo); }, Qt::QueuedConnection);
      return;
    }
    if (auto *builder = qobject_cast<TfmBaseModalSQLBuilder *>(dialog)) {
      QMetaObject::invokeMethod(
          dialog,
          [&, builder] {
            shownInBuilder = builder->QueryBuilderFrame()->Text().simplified();
            builder->findChild<QDialogButtonBox *>()->button(QDialogButtonBox::Cancel)->click();
          },
          Qt::QueuedConnection);
      return;
    }
    if (auto *level = qobject_cast<TfmMyAddGridLevel *>(dialog)) {
      QMetaObject::invokeMethod(
          dialog,
          [&, level] {
            level->rbSourceQuery()->setChecked(true);
            level->SetQueryText(QStringLiteral("select id, name from t where id >= 2"));
            before = level->QueryText();
            level->buQueryBuilder()->click();
            after = level->QueryText();
            level->done(mrCancel);
          },
          Qt::QueuedConnection);
      return;
    }
    QMetaObject::invokeMethod(
        dialog, [dialog] { dialog->done(mrCancel); }, Qt::QueuedConnection);
  });
  AddGridLevelFromTheDataPage([&] { return !after.isEmpty(); });
  // the builder showed the query in its own form
  EXPECT_EQ(shownInBuilder.toStdString(), "SELECT `t`.`id`, `t`.`name` FROM `t` WHERE `id` >= 2");
  EXPECT_EQ(asked.join('|').toStdString(), "");
  EXPECT_EQ(after.toStdString(), before.toStdString());
}

// The same dialog's Query Builder runs a statement that goes on after its
// KILL (a procedure whose handler takes the interruption). Closing the
// builder with Cancel asks to cancel the run and, after Yes, keeps the
// builder and says why, each time while the statement runs on; once the
// statement has ended the builder closes.
TEST_F(DataCommands, TheQueryBuilderClosedWhileItsStatementCannotBeStoppedSaysWhyItStaysOpen) {
  ASSERT_EQ(Scratch->Exec("CREATE PROCEDURE stubborn() BEGIN DECLARE i INT DEFAULT 0; "
                          "DECLARE CONTINUE HANDLER FOR SQLEXCEPTION BEGIN END; "
                          "WHILE i < 80 DO DO SLEEP(0.5); SET i = i + 1; END WHILE; END"),
            QString());
  const QString why = QStringLiteral("The running statement could not be stopped, so this window "
                                     "stays open. Close it again when the statement has ended.");
  const QString session =
      QStringLiteral("SELECT ID FROM information_schema.PROCESSLIST WHERE DB = '%1' AND "
                     "INFO LIKE 'DO SLEEP%'")
          .arg(Scratch->Name());
  QStringList asked;
  QList<QStringList> attempts;
  QString after;
  bool closed = false;
  QTimer poll;
  poll.setInterval(50);
  SetDialogRunHook([&](QDialog *dialog) {
    if (auto *message = qobject_cast<TMessageForm *>(dialog)) {
      const QString text = message->Model().Message;
      asked << text;
      if (const QString dir = qEnvironmentVariable("TESSALY_SCREENSHOT_DIR");
          !dir.isEmpty() && text == why)
        dialog->grab().save(dir + QStringLiteral("/modal-builder-statement-not-stopped.png"));
      const int answer = text == QLatin1String("Save changes?")       ? mrNo
                         : text == QLatin1String("Cancel execution?") ? mrYes
                                                                      : mrOk;
      QMetaObject::invokeMethod(
          dialog, [dialog, answer] { dialog->done(answer); }, Qt::QueuedConnection);
      return;
    }
    if (auto *builder = qobject_cast<TfmBaseModalSQLBuilder *>(dialog)) {
      QPushButton *cancel =
          builder->findChild<QDialogButtonBox *>()->button(QDialogButtonBox::Cancel);
      // Once the statement runs: Cancel twice while it runs on, then once
      // more after its session was ended.
      QObject::connect(&poll, &QTimer::timeout, builder, [&, builder, cancel] {
        TQueryBuilderFrame *frame = builder->QueryBuilderFrame();
        const QString id = tessaly::test::ClientQuery(Sandbox, QString(), session).trimmed();
        if (attempts.size() < 2) {
          if (id.isEmpty() || !frame->IsExecuting())
            return;
          poll.stop();
          asked.clear();
          cancel->click();
          attempts << asked;
          EXPECT_TRUE(builder->isVisible());
          EXPECT_TRUE(frame->IsExecuting());
          if (attempts.size() == 2)
            tessaly::test::ClientQuery(Sandbox, QString(), QStringLiteral("KILL %1").arg(id));
          poll.start();
          return;
        }
        if (frame->IsExecuting())
          return;
        poll.stop();
        asked.clear();
        cancel->click();
        attempts << asked;
        closed = !builder->isVisible();
      });
      QMetaObject::invokeMethod(
          dialog,
          [&, builder] {
            TQueryBuilderFrame *frame = builder->QueryBuilderFrame();
            frame->SwitchToPage(1);
            frame->smmEdit()->SetText(QStringLiteral("CALL stubborn()"));
            poll.start();
            builder->findChild<QToolButton *>(QStringLiteral("bRunQuery"))->click();
          },
          Qt::QueuedConnection);
      return;
    }
    if (auto *level = qobject_cast<TfmMyAddGridLevel *>(dialog)) {
      QMetaObject::invokeMethod(
          dialog,
          [&, level] {
            level->rbSourceQuery()->setChecked(true);
            level->SetQueryText(QStringLiteral("SELECT id, name FROM t"));
            level->buQueryBuilder()->click();
            after = level->QueryText();
            level->done(mrCancel);
          },
          Qt::QueuedConnection);
      return;
    }
    QMetaObject::invokeMethod(
        dialog, [dialog] { dialog->done(mrCancel); }, Qt::QueuedConnection);
  });
  AddGridLevelFromTheDataPage([&] { return !after.isEmpty(); });
  ASSERT_EQ(attempts.size(), 3);
  const QStringList refused = {QStringLiteral("Save changes?"), QStringLiteral("Cancel execution?"),
                               why};
  EXPECT_EQ(Lines(attempts[0]), Lines(refused));
  EXPECT_EQ(Lines(attempts[1]), Lines(refused));
  // Nothing runs any more: only the question about the changed text.
  EXPECT_EQ(Lines(attempts[2]), "Save changes?");
  EXPECT_TRUE(closed);
  EXPECT_EQ(after.toStdString(), "SELECT id, name FROM t");
}

// The table editor's own data commands, from its toolbar, and the
// explorer's message that asks an editor for one: each opens its wizard on
// the table. Reopen Data from the grid's popup shows a row another session
// added meanwhile.
TEST_F(DataCommands, TheTableEditorsToolbarRunsItsDataCommandsAndReopenReadsTheRowsAgain) {
  StartProgram([&](TfmMain *main) {
    main->show();
    TMyDatabase *db = RegisterConnected(QStringLiteral("editor"), Sandbox, *Scratch);
    ASSERT_NE(db, nullptr);
    auto *editor = qobject_cast<TfmDBDependObj *>(OpenTableEditor(QStringLiteral("t"), db));
    ASSERT_NE(editor, nullptr);
    TBaseDataFrame *frame = ShowDataPage(editor);
    ASSERT_NE(frame, nullptr);
    editor->UpdateActions();
    QStringList received;
    for (QAction *command :
         {editor->aExportData(), editor->aExportAsInsert(), editor->aExportAsPHPPage(),
          editor->aImportData(), editor->aLoadData(), editor->aSaveData()}) {
      SCOPED_TRACE(command->objectName().toStdString());
      QToolButton *button = ToolbarButton(editor->bmBar1()->ToolBar(), command);
      ASSERT_NE(button, nullptr);
      EXPECT_TRUE(command->isVisible());
      ASSERT_TRUE(button->isEnabled()) << command->statusTip().toStdString();
      button->click();
      received << ReceivedByWizards();
    }
    EXPECT_EQ(Lines(received), "export table=t query=0 grid=1 file=t fields=2\n"
                               "sql table=t grid=1 fields=id,name\n"
                               "php sql=SELECT * FROM `t` fields=id,name\n"
                               "import table=t fields=id,name\n"
                               "load table=t\n"
                               "save table=1 select=t");
    // The window's key for Export Data, pressed in the grid: the page's own
    // command gave its key up to the window's.
    ASSERT_TRUE(FocusIn(main, frame->FocusedView()));
    QTest::keyClick(frame->FocusedView(), Qt::Key_E, Qt::ControlModifier | Qt::ShiftModifier);
    EXPECT_EQ(Lines(ReceivedByWizards()), "export table=t query=0 grid=1 file=t fields=2");
    // The explorer opens the editor and asks for Export as PHP Page.
    SendWindowMessage(editor, wmRunEditorDataCommand, 5);
    ASSERT_TRUE(WaitUntil([] { return !ShownWindows<TfmMyExportPHPPageWizard>().isEmpty(); }));
    EXPECT_EQ(Lines(ReceivedByWizards()), "php sql=SELECT * FROM `t` fields=id,name");

    ASSERT_EQ(Scratch->Exec("INSERT INTO t VALUES (4, 'dog')"), QString());
    EXPECT_EQ(frame->Query()->RecordCount(), 3);
    QString why;
    EXPECT_TRUE(
        RunPopupCommand(Grid(frame), FirstCell(frame), {QStringLiteral("aReopenData")}, &why))
        << why.toStdString();
    EXPECT_TRUE(WaitUntil(
        [frame] { return frame->Query()->Active() && frame->Query()->RecordCount() == 4; }));
    editor->SetCloseWithoutQuestions(true);
  });
}

// A new tablespace's file list: Export List from the list's popup menu
// writes the list's rows through the data export wizard.
TEST_F(DataCommands, ATablespacesFileListExportsItsRows) {
  QTemporaryDir dir;
  StartProgram([&](TfmMain *main) {
    main->show();
    TMyDatabase *db = RegisterConnected(QStringLiteral("files"), Sandbox, *Scratch);
    ASSERT_NE(db, nullptr);
    auto *host = qobject_cast<TMyHost *>(
        HostList().GetByName(db->Host(), db->Port(), MainRepository()->Databases(), dbctDirect));
    ASSERT_NE(host, nullptr);
    TfmTableSpaceView *editor = NewTablespaceEditor(host);
    ASSERT_NE(editor, nullptr);
    TTableSpaceDataFilesFrame *files = editor->frmDataFiles();
    files->AddRow(QStringLiteral("ts1.dat"), 134217728);
    files->AddRow(QStringLiteral("ts2.dat"), -1);
    QWidget *list = files->tlItems()->viewport();
    QString why;
    ASSERT_TRUE(RunPopupCommand(list, QPoint(5, 5), {QStringLiteral("aExportList")}, &why))
        << why.toStdString();
    QList<TfmDataExport *> wizards = ShownWindows<TfmDataExport>();
    ASSERT_EQ(wizards.size(), 1);
    TfmDataExport *wizard = wizards[0];
    wizard->SetFormatIndex(aeCSV);
    const QString file = dir.filePath(QStringLiteral("files.csv"));
    wizard->edFileName()->setText(file);
    wizard->aReady()->trigger();
    ASSERT_TRUE(WaitUntil([wizard] { return wizard->ThreadTerminatedFlag(); }));
    QApplication::processEvents();
    QFile csv(file);
    ASSERT_TRUE(csv.open(QIODevice::ReadOnly));
    EXPECT_EQ(
        QString::fromUtf8(csv.readAll()).toStdString(),
        "\"File\",\"Initial size\"\r\n\"ts1.dat\",\"134217728\"\r\n\"ts2.dat\",\"DEFAULT\"\r\n");
    ReceivedByWizards();
    editor->SetCloseWithoutQuestions(true);
    editor->close();
  });
}

// Export Data of a table's grid to PDF: a tab or a line break inside a value
// keeps the words on either side apart, as pdftotext reads the file back
// (written as they were, they showed as nothing and the words ran together).
TEST_F(DataCommands, APdfExportKeepsWordsApartAtTabsAndLineBreaks) {
  ASSERT_EQ(Scratch->Exec("CREATE TABLE notes (id INT PRIMARY KEY, note VARCHAR(40));"
                          "INSERT INTO notes VALUES (1, 'left\\tright'), (2, 'one\\r\\ntwo'),"
                          "(3, 'up\\ndown'), (4, 'plain words')"),
            QString());
  QTemporaryDir dir;
  QString text;
  StartProgram([&](TfmMain *main) {
    main->show();
    TMyDatabase *db = RegisterConnected(QStringLiteral("pdfnotes"), Sandbox, *Scratch);
    ASSERT_NE(db, nullptr);
    auto *editor = qobject_cast<TfmDBDependObj *>(OpenTableEditor(QStringLiteral("notes"), db));
    ASSERT_NE(editor, nullptr);
    TBaseDataFrame *frame = ShowDataPage(editor);
    ASSERT_NE(frame, nullptr);
    RunDataCommand(frame, QStringLiteral("aExportData"));
    QList<TfmDataExport *> wizards = ShownWindows<TfmDataExport>();
    ASSERT_EQ(wizards.size(), 1);
    TfmDataExport *wizard = wizards[0];
    wizard->rgDestFormat()->button(aePDF)->click();
    const QString file = dir.filePath(QStringLiteral("notes.pdf"));
    wizard->edFileName()->setText(file);
    wizard->aReady()->trigger();
    ASSERT_TRUE(WaitUntil([wizard] { return wizard->ThreadTerminatedFlag(); }));
    QApplication::processEvents();
    QProcess p;
    p.start(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), file, QStringLiteral("-")});
    ASSERT_TRUE(p.waitForFinished(60000));
    ASSERT_EQ(p.exitCode(), 0) << p.readAllStandardError().toStdString();
    text = QString::fromUtf8(p.readAllStandardOutput());
    ReceivedByWizards();
    editor->SetCloseWithoutQuestions(true);
  });
  const struct {
    const char *Words, *RunTogether;
  } cases[] = {{"left right", "leftright"},
               {"one two", "onetwo"},
               {"up down", "updown"},
               {"plain words", "plainwords"}};
  for (const auto &c : cases) {
    SCOPED_TRACE(c.Words);
    EXPECT_TRUE(text.simplified().contains(QLatin1String(c.Words))) << text.toStdString();
    EXPECT_FALSE(text.contains(QLatin1String(c.RunTogether)));
  }
}

// Export Data of the explorer's popup on a table whose name holds a dot, a
// backquote and a blank reads that table: the wizard opens on its columns
// without an error and the run writes its rows.
TEST_F(DataCommands, TheExplorersExportDataReadsATableOfAnAwkwardName) {
  ASSERT_EQ(Scratch->Exec("CREATE TABLE `odd.na``me x` (id INT PRIMARY KEY, `select` VARCHAR(10));"
                          "INSERT INTO `odd.na``me x` VALUES (1, 'a'), (2, 'b')"),
            QString());
  QTemporaryDir dir;
  QStringList asked;
  SetDialogRunHook([&asked](QDialog *dialog) {
    QStringList texts;
    for (QLabel *label : dialog->findChildren<QLabel *>())
      texts << label->text();
    asked << texts.join(QLatin1Char(' '));
    QMetaObject::invokeMethod(
        dialog, [dialog] { dialog->done(mrOk); }, Qt::QueuedConnection);
  });
  QByteArray written;
  StartProgram([&](TfmMain *main) {
    main->resize(1280, 1024);
    main->show();
    TMyDatabase *db = RegisterConnected(QStringLiteral("awkward"), Sandbox, *Scratch);
    ASSERT_NE(db, nullptr);
    main->TimerTimer();
    TfmBaseDBExplorer *explorer = DBExplorer();
    ASSERT_NE(explorer, nullptr);
    explorer->OpenDatabase(db, true);
    QCoreApplication::processEvents();
    TExplorerTree *tree = explorer->MainTree();
    TTreeListNode *tables = tree->FindNodeByText(QStringLiteral("Tables"));
    ASSERT_NE(tables, nullptr);
    tree->expand(tree->Model()->IndexOf(tables));
    QCoreApplication::processEvents();
    TTreeListNode *table = tree->FindNodeByText(QStringLiteral("odd.na`me x"));
    ASSERT_NE(table, nullptr);
    tree->setFocus();
    tree->SetFocusedNode(table);
    tree->scrollTo(tree->Model()->IndexOf(table));
    QString why;
    ASSERT_TRUE(
        RunPopupCommand(tree->viewport(), tree->visualRect(tree->Model()->IndexOf(table)).center(),
                        {QStringLiteral("Data Manipulation"), QStringLiteral("aExportData")}, &why))
        << why.toStdString();
    QCoreApplication::processEvents();
    EXPECT_TRUE(asked.isEmpty()) << asked.join(QLatin1Char('\n')).toStdString();
    QList<TfmDataExport *> wizards = ShownWindows<TfmDataExport>();
    ASSERT_EQ(wizards.size(), 1);
    TfmDataExport *wizard = wizards[0];
    EXPECT_EQ(wizard->dlFields()->RightListView()->Count(), 2);
    wizard->rgDestFormat()->button(aeCSV)->click();
    const QString file = dir.filePath(QStringLiteral("awkward.csv"));
    wizard->edFileName()->setText(file);
    wizard->cbCloseWizard()->setChecked(false);
    wizard->aReady()->trigger();
    ASSERT_TRUE(WaitUntil([wizard] { return wizard->ThreadTerminatedFlag(); }));
    QApplication::processEvents();
    QFile f(file);
    if (f.open(QIODevice::ReadOnly))
      written = f.readAll();
    ReceivedByWizards();
  });
  SetDialogRunHook(nullptr);
  const QStringList lines = QString::fromUtf8(written)
                                .remove(QChar(0xFEFF))
                                .remove(QLatin1Char('\r'))
                                .split(QLatin1Char('\n'), Qt::SkipEmptyParts);
  ASSERT_EQ(lines.size(), 3) << written.toStdString();
  EXPECT_EQ(lines[1].split(QLatin1Char(','))[0], QStringLiteral("1"));
  EXPECT_EQ(lines[2].split(QLatin1Char(','))[0], QStringLiteral("2"));
  EXPECT_TRUE(lines[2].endsWith(QStringLiteral("\"b\""))) << lines[2].toStdString();
}

// A query with a parameter: the commands that hand its statement to a
// wizard (Save Data, Export as PHP Page) give it with the value the query
// ran with, since the wizards run it on sessions of their own.
TEST_F(DataCommands, AParameterQuerysStatementReachesTheWizardsWithItsValue) {
  SetDialogRunHook([](QDialog *dialog) {
    if (auto *params = qobject_cast<TfmInputParams *>(dialog)) {
      params->frmParams()->NullBoxes()[0]->setChecked(false);
      QTest::keyClicks(params->frmParams()->Editors()[0], QStringLiteral("2"));
      QMetaObject::invokeMethod(
          dialog, [dialog] { dialog->done(mrOk); }, Qt::QueuedConnection);
      return;
    }
    QMetaObject::invokeMethod(
        dialog, [dialog] { dialog->done(mrCancel); }, Qt::QueuedConnection);
  });
  StartProgram([&](TfmMain *main) {
    main->show();
    TMyDatabase *db = RegisterConnected(QStringLiteral("params"), Sandbox, *Scratch);
    ASSERT_NE(db, nullptr);
    TfmBaseSQLEditor *editor =
        SqlEditorWithResult(db, QStringLiteral("SELECT id, name FROM t WHERE id >= :low"));
    ASSERT_NE(editor, nullptr);
    TBaseDataFrame *frame = editor->DataFrame();
    ASSERT_EQ(frame->Query()->RecordCount(), 2);
    QStringList received;
    for (const char *command : {"aSaveData", "aExportAsPHPPage"}) {
      RunDataCommand(frame, QLatin1String(command));
      received << ReceivedByWizards();
    }
    EXPECT_EQ(Lines(received), "save table=0 select=SELECT id, name FROM t WHERE id >= '2'\n"
                               "php sql=SELECT id, name FROM t WHERE id >= '2' fields=id,name");
    for (TfmBaseChild *w : ShownWindows<TfmBaseChild>())
      w->SetCloseWithoutQuestions(true);
  });
}

// Run Query on a statement with a parameter that has no value yet: the
// Input Parameters dialog opens with the parameter's Null box ticked, its
// editor disabled and the caret on the box. OK as it stands runs the
// statement with NULL; Space on the box and typing runs it with the text.
TEST_F(DataCommands, AParameterWithoutAValueStartsAsNullInTheInputParametersDialog) {
  struct TCase {
    QString Typed; // empty: the dialog is left as it opens
    int Id;        // what the query gives back
  };
  const QList<TCase> cases = {{"", 3}, {"bee", 2}};
  StartProgram([&](TfmMain *main) {
    main->show();
    TMyDatabase *db = RegisterConnected(QStringLiteral("nullparam"), Sandbox, *Scratch);
    ASSERT_NE(db, nullptr);
    for (const TCase &c : cases) {
      SCOPED_TRACE(c.Typed.toStdString());
      bool ticked = false, editorEnabled = true, caretOnBox = false, shown = false;
      SetDialogRunHook([&](QDialog *dialog) {
        auto *params = qobject_cast<TfmInputParams *>(dialog);
        if (!params) {
          QMetaObject::invokeMethod(
              dialog, [dialog] { dialog->done(mrCancel); }, Qt::QueuedConnection);
          return;
        }
        QMetaObject::invokeMethod(
            dialog,
            [&, params] {
              shown = true;
              QCheckBox *box = params->frmParams()->NullBoxes()[0];
              QWidget *editor = params->frmParams()->Editors()[0];
              ticked = box->isChecked();
              editorEnabled = editor->isEnabled();
              caretOnBox = params->focusWidget() == box;
              if (!c.Typed.isEmpty()) {
                QTest::keyClick(box, Qt::Key_Space);
                QTest::mouseClick(editor, Qt::LeftButton);
                QTest::keyClicks(editor, c.Typed);
              }
              params->done(mrOk);
            },
            Qt::QueuedConnection);
      });
      TfmBaseSQLEditor *editor = SqlEditorWithResult(
          db, QStringLiteral("SELECT id FROM t WHERE name = COALESCE(:name, 'cat')"));
      SetDialogRunHook({});
      ASSERT_NE(editor, nullptr);
      EXPECT_TRUE(shown);
      EXPECT_TRUE(ticked);
      EXPECT_FALSE(editorEnabled);
      EXPECT_TRUE(caretOnBox);
      TDataSet *query = editor->DataFrame()->Query();
      ASSERT_EQ(query->RecordCount(), 1);
      EXPECT_EQ(query->Fields()->Fields(0)->AsInteger(), c.Id);
    }
    for (TfmBaseChild *w : ShownWindows<TfmBaseChild>())
      w->SetCloseWithoutQuestions(true);
  });
}

namespace {

// A radio button's name for a focus walk: its object name, else its text.
QString RadioName(QAbstractButton *b) {
  return b->objectName().isEmpty() ? b->text().remove(u'&') : b->objectName();
}

// The checked buttons of the window's groups of radio buttons that show
// (a button group, or the auto-exclusive buttons under one parent), and the
// buttons Tab lands on when walked all the way round, both sorted.
QPair<QStringList, QStringList> CheckedAndTabbedRadios(QWidget *window) {
  QStringList checked, tabbed;
  for (QRadioButton *r : window->findChildren<QRadioButton *>())
    if (r->isChecked() && r->isVisibleTo(window) && r->isEnabled() &&
        (r->focusPolicy() & Qt::TabFocus))
      checked << RadioName(r);
  for (int i = 0; i < 80 && QApplication::focusWidget(); ++i) {
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    if (auto *r = qobject_cast<QRadioButton *>(QApplication::focusWidget()))
      if (!tabbed.contains(RadioName(r)))
        tabbed << RadioName(r);
  }
  checked.sort();
  tabbed.sort();
  return {checked, tabbed};
}

} // namespace

// Tab walked round each window opened by its command, on the page of its
// category list that holds the choice named, lands on the checked button
// of every group of choices it shows, where Space keeps the choice. It
// landed on the group's first button where another one is checked (the
// Appearance page's "Both" bars and zoom, the editor's OR - AND "Right"),
// and Space there changed the choice.
TEST_F(DataCommands, TabEntersEveryGroupOfChoicesAtItsCheckedButton) {
  struct TCase {
    const char *Command;
    const char *OnThePageOf; // a control of the category page to show; empty: none
  };
  const TCase cases[] = {
      {"aNewObject", ""}, {"aEnvOpt", "rbBothBars"}, {"aEditorOpt", "rgORANDItem2"}};
  QStringList got, expected;
  StartProgram([&](TfmMain *main) {
    main->show();
    TMyDatabase *db = RegisterConnected(QStringLiteral("radios"), Sandbox, *Scratch);
    ASSERT_NE(db, nullptr);
    main->TimerTimer();
    for (const TCase &c : cases) {
      QPair<QStringList, QStringList> radios;
      // The window shows modally: it is walked from the event loop it runs.
      QTimer poll;
      poll.setInterval(50);
      QObject::connect(&poll, &QTimer::timeout, [&] {
        auto *d = qobject_cast<QDialog *>(QApplication::activeModalWidget());
        if (!d)
          return;
        poll.stop();
        d->activateWindow();
        EXPECT_TRUE(QTest::qWaitForWindowActive(d)) << c.Command;
        if (*c.OnThePageOf) {
          auto *tree = qobject_cast<TfmDialogTree *>(d);
          QWidget *control = d->findChild<QWidget *>(QLatin1String(c.OnThePageOf));
          ASSERT_TRUE(tree && control) << c.Command;
          for (TTabSheet *page : tree->Pages()->findChildren<TTabSheet *>())
            if (page->isAncestorOf(control))
              tree->SelectPageNode(page->PageIndex());
          QCoreApplication::processEvents();
          tree->Categories()->setFocus();
        }
        radios = CheckedAndTabbedRadios(d);
        d->reject();
      });
      poll.start();
      QAction *action = main->alMain()->ActionByName(QLatin1String(c.Command));
      ASSERT_NE(action, nullptr) << c.Command;
      main->UpdateActions();
      action->trigger();
      poll.stop();
      EXPECT_FALSE(radios.first.isEmpty()) << c.Command;
      expected << QLatin1String(c.Command) + QStringLiteral(": ") + radios.first.join(' ');
      got << QLatin1String(c.Command) + QStringLiteral(": ") + radios.second.join(' ');
    }
  });
  EXPECT_EQ(Lines(got), Lines(expected));
}

// When the desktop session ends the program closes its databases but not
// its windows; the main window then goes with every window in it. A table
// editor whose Data page shows its print preview goes with it.
TEST_F(DataCommands, AnEditorOnItsPrintPageGoesWithTheProgramWhenTheSessionEnds) {
  QPointer<TfmDBDependObj> gone;
  QPointer<QToolBar> printBar;
  StartProgram([&](TfmMain *main) {
    main->show();
    TMyDatabase *db = RegisterConnected(QStringLiteral("session"), Sandbox, *Scratch);
    ASSERT_NE(db, nullptr);
    auto *editor = qobject_cast<TfmDBDependObj *>(OpenTableEditor(QStringLiteral("t"), db));
    ASSERT_NE(editor, nullptr);
    TBaseDataFrame *frame = ShowDataPage(editor);
    ASSERT_NE(frame, nullptr);
    // The "Print Data" tab of the Data page, clicked.
    ASSERT_TRUE(frame->Pages()->TabBar()->isVisible());
    ASSERT_TRUE(ShowPrintDataTab(frame));
    ASSERT_TRUE(frame->PrintBar() && frame->PrintBar()->isVisible());
    EXPECT_EQ(frame->PrnPreview()->Report().RowCount(), 3);
    gone = editor;
    printBar = frame->PrintBar();
    EXPECT_TRUE(main->QueryEndSession());
    // The editor is still open when the main window closes.
    EXPECT_TRUE(gone && gone->isVisible());
  });
  EXPECT_TRUE(gone.isNull());
  EXPECT_TRUE(printBar.isNull());
}

namespace {

// The name of a widget for a focus walk: its object name, else its class.
QString FocusName(QWidget *w) {
  if (!w)
    return QStringLiteral("<none>");
  return w->objectName().isEmpty() ? QString::fromLatin1(w->metaObject()->className())
                                   : w->objectName();
}

// Where the focus stands as the window shows, then after each of the Tabs.
QStringList WizardFocusWalk(QWidget *window, int tabs) {
  QStringList walk{FocusName(window->focusWidget())};
  for (int i = 0; i < tabs; ++i) {
    QWidget *w = window->focusWidget();
    if (!w)
      break;
    QTest::keyClick(w, Qt::Key_Tab);
    walk << FocusName(window->focusWidget());
  }
  return walk;
}

} // namespace

// Each wizard opened by its command shows its first page with the caret in
// the page's first box, and Tab walks the page from top to bottom, then the
// buttons from left to right and back to the first box. The caret stood on
// the Templates button (or nowhere), and Tab went along the buttons first.
TEST_F(DataCommands, TheWizardsOpenInTheFirstBoxOfTheirPageAndTabWalksItDown) {
  struct TCase {
    const char *Command;
    bool OfTheGrid; // in the table's Data Manipulation submenu, else the main window's
    const char *Page, *Buttons;
  };
  const char *const nextCancelHelp = "buNext buCancel buHelp";
  const char *const templatesNext = "bTemplates buNext buCancel buHelp";
  const char *const templatesCancel = "bTemplates buCancel buHelp";
  const TCase cases[] = {
      {"bbCreateDB", false, "edDBName chCreateProfile", nextCancelHelp},
      {"aDumpDatabase", false, "cbHost edUser edPassword", templatesNext},
      {"aRestoreDatabaseDump", false, "cbHost edUser edPassword", templatesNext},
      {"aBackup", false, "cbDatabases edPath bBrowsePath", templatesCancel},
      {"aRestore", false, "edPath bBrowsePath rbRegistered", templatesCancel},
      {"aAnalyze", false, "cbHosts cbDatabases", templatesNext},
      {"aTruncate", false, "cbHosts cbDatabases", templatesNext},
      {"aExtractMetaData", false, "cbSourceDB cbExtractAll", templatesNext},
      {"aHTMLReport", false, "cbSourceHost cbSourceDB edOutputDir buOutputDir", templatesNext},
      {"aTransferDB", false, "cbSourceDB rbRegistered", nextCancelHelp},
      {"aDBCompare", false, "cbSourceHost cbSourceDB", templatesNext},
      {"aExportData", true, "rgDestFormat_0 edFileName buBrowse",
       "bTemplates buNext buFinish buCancel buHelp"},
      {"aExportAsInsert", true, "rgDestination_3 chCreateTable", templatesNext},
      {"aImportData", true, "rgImportType_0 edSourceFileName buBrowse", templatesCancel},
      {"aExportAsPHPPage", true, "edFileName edConfigDir", templatesNext},
      {"aLoadData", true, "edFileName bBrowseFile rbFileOnServer rbLoadText", templatesCancel},
      {"aSaveData", true, "cbFileName", templatesCancel},
  };
  QStringList got, expected;
  StartProgram([&](TfmMain *main) {
    main->resize(1280, 1024);
    main->show();
    TMyDatabase *db = RegisterConnected(QStringLiteral("focus"), Sandbox, *Scratch);
    ASSERT_NE(db, nullptr);
    main->TimerTimer();
    auto *editor = qobject_cast<TfmDBDependObj *>(OpenTableEditor(QStringLiteral("t"), db));
    ASSERT_NE(editor, nullptr);
    TBaseDataFrame *frame = ShowDataPage(editor);
    ASSERT_NE(frame, nullptr);
    const auto shownForms = [] {
      QCoreApplication::processEvents();
      QList<QWidget *> forms;
      for (QWidget *w : QApplication::allWidgets())
        if (dynamic_cast<IWindowBarForm *>(w) && w->isVisible())
          forms << w;
      return forms;
    };
    for (const TCase &c : cases) {
      const QStringList stops =
          QString::fromLatin1(c.Page).split(' ') + QString::fromLatin1(c.Buttons).split(' ');
      const QString name = QLatin1String(c.Command);
      expected << name + ": " + (stops + stops.mid(0, 1)).join(' ');
      QStringList walk;
      // A modal wizard is walked as it shows, from the event loop it runs.
      SetDialogRunHook([&walk, &stops](QDialog *d) {
        QTimer::singleShot(0, d, [&walk, &stops, d] {
          walk = WizardFocusWalk(d, int(stops.size()));
          d->done(mrCancel);
        });
      });
      const QList<QWidget *> before = shownForms();
      if (c.OfTheGrid) {
        RunDataCommand(frame, name);
      } else {
        QAction *action = main->alMain()->ActionByName(name);
        if (!action)
          if (TBarItem *item = main->BarItem(name))
            action = item->LinkAction();
        ASSERT_NE(action, nullptr) << c.Command;
        main->UpdateActions();
        action->trigger();
      }
      for (QWidget *w : shownForms()) {
        if (before.contains(w))
          continue;
        w->activateWindow();
        EXPECT_TRUE(QTest::qWaitForWindowActive(w)) << c.Command;
        walk = WizardFocusWalk(w, int(stops.size()));
        dynamic_cast<IWindowBarForm *>(w)->StillClose();
      }
      QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
      got << name + ": " + walk.join(' ');
      SetDialogRunHook(nullptr);
    }
    for (TfmBaseChild *w : ShownWindows<TfmBaseChild>())
      w->SetCloseWithoutQuestions(true);
  });
  EXPECT_EQ(Lines(got), Lines(expected));
}

// A value typed into a cell of a table's Data page, its editor still open,
// is taken by the navigator's buttons in the program's window, which stands
// in the main window's workspace: Refresh and the moves post it with its
// row, nothing is asked, and the grid keeps the keyboard. (The click used to
// give the focus to the window's frame: the editor ended at the press, the
// row went into edit, Refresh was disabled before the release and the value
// stayed unposted.)
TEST_F(DataCommands, TheNavigatorPostsTheValueInAnOpenCellEditorOfADataPage) {
  QStringList asked;
  SetDialogRunHook([&asked](QDialog *dialog) {
    if (auto *message = qobject_cast<TMessageForm *>(dialog))
      asked << message->Model().Message;
    QMetaObject::invokeMethod(
        dialog, [dialog] { dialog->done(mrNo); }, Qt::QueuedConnection);
  });
  StartProgram([&](TfmMain *main) {
    main->show();
    ASSERT_TRUE(QTest::qWaitForWindowActive(main));
    TMyDatabase *db = RegisterConnected(QStringLiteral("navigator"), Sandbox, *Scratch);
    ASSERT_NE(db, nullptr);
    auto *editor = qobject_cast<TfmDBDependObj *>(OpenTableEditor(QStringLiteral("t"), db));
    ASSERT_NE(editor, nullptr);
    ASSERT_NE(qobject_cast<QMdiSubWindow *>(editor->parentWidget()), nullptr);
    TBaseDataFrame *frame = ShowDataPage(editor);
    ASSERT_NE(frame, nullptr);
    auto *nav = frame->DataBar()->findChild<TDataGridNavigator *>(QStringLiteral("Navigator"));
    ASSERT_NE(nav, nullptr);
    struct Case {
      int button;
      const char *typed, *stored;
    } cases[] = {{nbRefresh, "gnu", "gnu,bee,cat"},
                 {nbNext, "elk", "elk,bee,cat"},
                 {nbLast, "fox", "fox,bee,cat"}};
    for (const Case &c : cases) {
      SCOPED_TRACE(c.button);
      TDataGridTableView *view = frame->FocusedView();
      ASSERT_TRUE(FocusIn(main, view));
      const QModelIndex cell = view->model()->index(0, 1);
      QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, view->visualRect(cell).center());
      ASSERT_EQ(view->FocusedRecordIndex(), 0);
      // The first key opens the cell's editor, the rest go to it.
      QTest::keyClicks(view, QString::fromLatin1(c.typed).left(1));
      ASSERT_TRUE(WaitUntil([view] { return view->indexWidget(view->currentIndex()); }));
      QWidget *cellEditor = view->indexWidget(view->currentIndex());
      QTest::keyClicks(cellEditor, QString::fromLatin1(c.typed).mid(1));
      ASSERT_TRUE(nav->Button(c.button)->isVisible() && nav->Button(c.button)->isEnabled());
      QTest::mouseClick(nav->Button(c.button), Qt::LeftButton);
      ASSERT_TRUE(WaitUntil([frame] {
        return frame->Query()->Active() && !frame->Executing() && !frame->IsAfterOpen();
      }));
      EXPECT_EQ(tessaly::test::ClientQuery(Sandbox, Scratch->Name(),
                                           QStringLiteral("SELECT GROUP_CONCAT(name ORDER BY id) "
                                                          "FROM t"))
                    .trimmed()
                    .toStdString(),
                c.stored);
      EXPECT_EQ(frame->Query()->State(), dsBrowse);
      EXPECT_EQ(QApplication::focusWidget(), frame->FocusedView());
      EXPECT_TRUE(asked.isEmpty()) << asked.join(u'\n').toStdString();
    }
    editor->SetCloseWithoutQuestions(true);
  });
  SetDialogRunHook(nullptr);
}

// A statement another session still runs gives its password as "***" in the
// files that the Show window's process list exports from its grid: Export
// Data into a CSV file and Export as SQL Script.
TEST_F(DataCommands, TheShowWindowsProcessListExportsARunningStatementsPasswordAsStars) {
  const QString secret = QStringLiteral("Exp$ecret%1").arg(QCoreApplication::applicationPid());
  const QString masked = QStringLiteral("SELECT PASSWORD('***'), SLEEP(100)");
  std::thread sleeper([&] {
    ExecOnSandbox(Sandbox, QStringLiteral("SELECT PASSWORD('%1'), SLEEP(100)").arg(secret));
  });
  struct TStop {
    std::function<void()> Run;
    ~TStop() { Run(); }
  } stop{[&] {
    // Ends the sleep on every way out of the test.
    ExecOnSandbox(Sandbox,
                  QStringLiteral("BEGIN NOT ATOMIC FOR p IN (SELECT id FROM "
                                 "information_schema.processlist WHERE id <> CONNECTION_ID() "
                                 "AND info LIKE '%") +
                      secret +
                      QStringLiteral("%') DO EXECUTE IMMEDIATE CONCAT('KILL QUERY ', p.id); "
                                     "END FOR; END"));
    sleeper.join();
  }};
  QTemporaryDir dir;
  StartProgram([&](TfmMain *main) {
    main->show();
    TMyDatabase *db = RegisterConnected(QStringLiteral("shows"), Sandbox, *Scratch);
    ASSERT_NE(db, nullptr);
    db->setProperty("ExportLastDir", dir.path());
    MainEntryPoints().ShowMySQLShowWindow(sscShowProcesslist, db);
    QList<TfmMySQLShow *> shows = ShownWindows<TfmMySQLShow>();
    ASSERT_EQ(shows.size(), 1);
    TfmMySQLShow *show = shows[0];
    // The list read once the other session runs its statement.
    auto listed = [&] {
      TBaseDataFrame *f = show->DataFm();
      TDataGridTableView *v = f && f->Active() && !f->Executing() ? f->FocusedView() : nullptr;
      const int info = v ? v->ItemOfField(QStringLiteral("Info")) : -1;
      for (int r = 0; info >= 0 && r < v->model()->rowCount(); ++r)
        if (v->CellText(v->model()->index(r, info)) == masked)
          return true;
      return false;
    };
    ASSERT_TRUE(WaitUntil([&] {
      if (listed())
        return true;
      if (show->DataFm() && !show->DataFm()->Executing())
        show->Action(QStringLiteral("aRefresh"))->trigger();
      QTest::qWait(100);
      return listed();
    })) << show->paError()->text().toStdString();
    TBaseDataFrame *frame = show->DataFm();
    const struct {
      const char *Command;
      const char *Written;
    } cases[] = {{"aExportData", "CSV file"}, {"aExportAsInsert", "SQL script"}};
    for (const auto &c : cases) {
      SCOPED_TRACE(c.Command);
      ASSERT_TRUE(RunDataCommand(frame, QLatin1String(c.Command)));
      QString written;
      if (QLatin1String(c.Command) == QLatin1String("aExportData")) {
        QList<TfmDataExport *> wizards = ShownWindows<TfmDataExport>();
        ASSERT_EQ(wizards.size(), 1);
        TfmDataExport *wizard = wizards[0];
        ASSERT_TRUE(wizard->FromPreparedData());
        wizard->SetFormatIndex(aeCSV);
        written = dir.filePath(QStringLiteral("processes.csv"));
        wizard->edFileName()->setText(written);
        wizard->aReady()->trigger();
        ASSERT_TRUE(WaitUntil([wizard] { return wizard->ThreadTerminatedFlag(); }));
      } else {
        QList<TfmBaseExportSQLScriptWizard *> scripts =
            ShownWindows<TfmBaseExportSQLScriptWizard>();
        ASSERT_EQ(scripts.size(), 1);
        TfmBaseExportSQLScriptWizard *script = scripts[0];
        ASSERT_NE(script->PreparedRows(), nullptr);
        script->aReady()->trigger();
        ASSERT_TRUE(WaitUntil([script] { return !script->IsProcessRunning(); }));
        EXPECT_FALSE(script->FinishedWithErrors());
        written = script->ScriptFileName();
      }
      QApplication::processEvents();
      QFile file(written);
      ASSERT_TRUE(file.open(QIODevice::ReadOnly)) << written.toStdString();
      const QString text = QString::fromUtf8(file.readAll());
      EXPECT_TRUE(text.contains(QStringLiteral("***")) &&
                  text.contains(QStringLiteral("SLEEP(100)")))
          << c.Written << ":\n"
          << text.toStdString();
      EXPECT_FALSE(text.contains(secret)) << c.Written << ":\n" << text.toStdString();
      ReceivedByWizards();
    }
    show->close();
  });
}
