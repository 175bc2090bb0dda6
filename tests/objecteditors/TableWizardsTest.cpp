// The optimize-field-types and change-engine wizards against a scratch
// database: what the server proposes, what the worker threads change (read
// back by the mariadb client), the engines offered and the templates.

#include "objecteditors/OptimizeFieldTypesF.h"
#include "objecteditors/SetTableEngineF.h"
#include "objecteditors/TableWizardRules.h"

#include "frames/controls/krDualList.h"
#include "metadata/MySqlMetaSession.h"
#include "platform/rtl/IniFiles.h"
#include "platform/ui/PageControl.h"
#include "platform/ui/TreeList.h"
#include "shell/WindowMessages.h"

#include "tests/objecteditors/ObjEditorTestSupport.h"
#include "tests/support/ConnectWaits.h"
#include "tests/support/TemplateFiles.h"
#include "tests/support/WindowShots.h"

#include <QAction>
#include <QComboBox>
#include <QHeaderView>
#include <QLabel>
#include <QLayout>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QThread>

namespace {

// A stand-in for the table editor that records the messages it gets.
class TMessageTarget : public QWidget {
public:
  QList<qintptr> Reloads;

protected:
  bool event(QEvent *e) override {
    if (TWindowMessageEvent::Is(e, 0x46C)) {
      Reloads << static_cast<TWindowMessageEvent *>(e)->WParam();
      return true;
    }
    return QWidget::event(e);
  }
};

class TableWizardsTest : public ObjEditorTest {
protected:
  QString Columns(const QString &table) {
    return Client(QStringLiteral("SELECT COLUMN_NAME, COLUMN_TYPE, COLUMN_KEY FROM "
                                 "information_schema.COLUMNS WHERE TABLE_SCHEMA = DATABASE() AND "
                                 "TABLE_NAME = '%1' ORDER BY ORDINAL_POSITION")
                      .arg(table));
  }
};

} // namespace

TEST(TableWizardRules, TheAnalysisStatementAndItsAnswer) {
  EXPECT_EQ(BuildAnalyseSql({"a", "b"}, "t", 256),
            "SELECT `a`, `b` FROM `t` PROCEDURE ANALYSE(256)");
  EXPECT_EQ(BuildAnalyseSql({"x`y"}, "t t", 9), "SELECT `x``y` FROM `t t` PROCEDURE ANALYSE(9)");
  TMyRows rows;
  rows.Columns =
      QStringList{"Field_name", "Max_length", "Empties_or_zeros", "Nulls", "Optimal_fieldtype"};
  rows.Rows = {{"shop.t.a", "1", "0", "0", "TINYINT(1) UNSIGNED NOT NULL"},
               {"shop.t.x.a", "1", "0", "0", "CHAR(2)"},
               {"shop.t.other", "1", "0", "0", "CHAR(1)"},
               {"sh.op.t.b", "1", "0", "1", "ENUM('x','y') NOT NULL"},
               {"shop.t.c", "0", "0", "0", "CHAR(0) NOT NULL"}};
  const auto list = ParseAnalyseRows(rows, {"a", "b", "c", "x.a"});
  ASSERT_EQ(list.size(), 3);
  EXPECT_EQ(list[0], qMakePair(QString("a"), QString("TINYINT(1) UNSIGNED NOT NULL")));
  EXPECT_EQ(list[1], qMakePair(QString("x.a"), QString("CHAR(2)")));
  EXPECT_EQ(list[2].first, "b");
  EXPECT_EQ(EngineAlterSql("my`t", TMyTableType::myttArchive),
            "ALTER TABLE `my``t` ENGINE=ARCHIVE");
  EXPECT_TRUE(IsMergeOrFederatedEngine("MRG_MyISAM"));
  EXPECT_TRUE(IsMergeOrFederatedEngine("federated"));
  EXPECT_FALSE(IsMergeOrFederatedEngine("InnoDB"));
}

TEST(TableWizardRules, TemplatesKeepTheirKeys) {
  QTemporaryDir dir;
  const QString file = dir.filePath("engines.ini");
  {
    TMemIniFile ini(file);
    SaveEngineTemplate(ini, {"db1:3306", "shop", {"t1", "t2"}, 9, {}});
    ini.UpdateFile();
  }
  TMemIniFile ini(file);
  EXPECT_EQ(ini.ReadString("General", "Host", ""), "db1:3306");
  EXPECT_EQ(ini.ReadInteger("General", "Count", 0), 2);
  EXPECT_EQ(ini.ReadString("Tables", "Table_1", ""), "t2");
  const TEngineTemplate back = LoadEngineTemplate(ini);
  EXPECT_EQ(back.Tables, QStringList({"t1", "t2"}));
  EXPECT_EQ(back.Engine, 9);
  TMemIniFile empty(dir.filePath("none.ini"));
  EXPECT_EQ(LoadEngineTemplate(empty).Engine, int(TMyTableType::myttInnoDB));
}

TEST_F(TableWizardsTest, TheOptimizerChangesTheChosenColumnsAndKeepsTheirKeys) {
  ASSERT_EQ(Scratch->Exec("CREATE TABLE t (a INT PRIMARY KEY, b VARCHAR(100), c BIGINT UNIQUE, "
                          "d INT);"
                          "INSERT INTO t VALUES (1, 'x', 1, 5), (2, 'y', 2, 6), (3, 'x', 3, 7)"),
            "");
  TMessageTarget editor;
  std::unique_ptr<TfmOptimizeFieldTypes> w(CreateForm<TfmOptimizeFieldTypes>());
  w->SetDatabase(Db);
  w->SetTableName("t");
  w->SetTableHandle(&editor);
  ASSERT_EQ(w->frmSelectFields()->count(), 4);
  w->frmSelectFields()->item(3)->setCheckState(Qt::Unchecked);
  w->NextPage();
  w->NextPage();
  ASSERT_EQ(w->pcWizard()->ActivePage(), w->tsSelectForOptimize()) << Shown().toStdString();
  ASSERT_EQ(w->AnalyzeList().size(), 3);
  EXPECT_FALSE(w->paTableEmpty()->isVisibleTo(w.get()));
  EXPECT_EQ(w->IncludedFields(), QStringList({"a", "b", "c"}));
  EXPECT_FALSE(w->dlSelectForOptimize()->RightListView()->Items(0)->Texts(1).isEmpty());
  // Both lists say over their columns what they hold.
  const auto captions = [](TTreeList *list) {
    QStringList texts;
    for (int i = 0; i < list->header()->count(); ++i)
      texts << list->model()->headerData(i, Qt::Horizontal).toString();
    return texts.join('|').toStdString();
  };
  EXPECT_EQ(captions(w->dlSelectForOptimize()->LeftListView()),
            "Available Fields|Recommended Type");
  EXPECT_EQ(captions(w->dlSelectForOptimize()->RightListView()),
            "Included Fields|Recommended Type");
  // Shown at its own size, both lists show both captions whole.
  w->show();
  QApplication::processEvents();
  EXPECT_GE(w->width(), w->minimumSizeHint().width()) << "the page is not squeezed";
  for (TTreeList *list :
       {w->dlSelectForOptimize()->LeftListView(), w->dlSelectForOptimize()->RightListView()})
    for (int i = 0; i < 2; ++i) {
      EXPECT_GE(list->header()->sectionSize(i), list->header()->sectionSizeHint(i)) << i;
      EXPECT_LE(list->header()->sectionViewportPosition(i) + list->header()->sectionSize(i),
                list->viewport()->width())
          << i;
    }
  Shoot(w.get(), "optimize-field-types-proposals");
  w->NextPage();
  ASSERT_EQ(w->pcWizard()->ActivePage(), w->tsFinish());
  w->show();
  w->Run();
  ASSERT_TRUE(WaitUntil([&] { return !w->Thread(); }));
  const QString after = Columns("t");
  // the key columns changed type and stayed keys
  EXPECT_TRUE(after.startsWith("a\tenum('1','2','3')\tPRI")) << after.toStdString();
  EXPECT_TRUE(after.contains("c\tenum('1','2','3')\tUNI")) << after.toStdString();
  EXPECT_TRUE(after.contains("b\tenum('x','y')")) << after.toStdString();
  EXPECT_TRUE(after.contains("d\tint(11)")) << after.toStdString();
  EXPECT_EQ(editor.Reloads, QList<qintptr>({45572})) << w->mmLog()->toPlainText().toStdString();
  Shoot(w.get(), "optimize-field-types");
}

// Dots in the names of the table and its columns: the server names each
// row "database.table.column", and every chosen column gets its own proposal
// (a column "a.b" was taken for "b", and alone it was said to be empty).
TEST_F(TableWizardsTest, ColumnsWhoseNamesHoldDotsGetTheirProposals) {
  ASSERT_EQ(Scratch->Exec("CREATE TABLE `t.1` (`a.b` VARCHAR(30), b VARCHAR(9), `.c` TEXT);"
                          "INSERT INTO `t.1` VALUES ('x', 'p', 'r'), ('yy', 'q', 's')"),
            "");
  for (const QStringList &chosen : {QStringList{"a.b"}, QStringList{"a.b", "b", ".c"}}) {
    SCOPED_TRACE(chosen.join('|').toStdString());
    TMessageTarget editor;
    std::unique_ptr<TfmOptimizeFieldTypes> w(CreateForm<TfmOptimizeFieldTypes>());
    w->SetDatabase(Db);
    w->SetTableName("t.1");
    w->SetTableHandle(&editor);
    ASSERT_EQ(w->frmSelectFields()->count(), 3);
    for (int i = 0; i < 3; ++i)
      w->frmSelectFields()->item(i)->setCheckState(
          chosen.contains(w->frmSelectFields()->item(i)->text()) ? Qt::Checked : Qt::Unchecked);
    w->NextPage();
    w->NextPage();
    ASSERT_EQ(w->pcWizard()->ActivePage(), w->tsSelectForOptimize()) << Shown().toStdString();
    EXPECT_FALSE(w->paTableEmpty()->isVisibleTo(w.get()));
    EXPECT_EQ(w->IncludedFields(), chosen);
    w->NextPage();
    ASSERT_EQ(w->pcWizard()->ActivePage(), w->tsFinish());
    w->show();
    w->Run();
    ASSERT_TRUE(WaitUntil([&] { return !w->Thread(); }));
    EXPECT_EQ(editor.Reloads, QList<qintptr>({45572})) << w->mmLog()->toPlainText().toStdString();
  }
  const QString after = Columns("t.1");
  EXPECT_TRUE(after.startsWith("a.b\tenum('x','yy')")) << after.toStdString();
  EXPECT_TRUE(after.contains("\nb\tenum('p','q')")) << after.toStdString();
  EXPECT_TRUE(after.contains("\n.c\tenum('r','s')")) << after.toStdString();
}

TEST_F(TableWizardsTest, AFailingChangeStopsTheRunAndTellsNoEditor) {
  // The server proposes ENUM('10','20') for c, which its values cannot take.
  ASSERT_EQ(Scratch->Exec("CREATE TABLE f (a INT, c BIGINT);"
                          "INSERT INTO f VALUES (1, 10), (2, 20), (1, 10)"),
            "");
  TMessageTarget editor;
  std::unique_ptr<TfmOptimizeFieldTypes> w(CreateForm<TfmOptimizeFieldTypes>());
  w->SetDatabase(Db);
  w->SetTableName("f");
  w->SetTableHandle(&editor);
  w->NextPage();
  w->NextPage();
  w->NextPage();
  ASSERT_EQ(w->pcWizard()->ActivePage(), w->tsFinish()) << Shown().toStdString();
  w->Run();
  ASSERT_TRUE(WaitUntil([&] { return !w->Thread(); }));
  EXPECT_TRUE(w->mmLog()->toPlainText().contains("Failed: "))
      << w->mmLog()->toPlainText().toStdString();
  EXPECT_TRUE(editor.Reloads.isEmpty());
  // the column changed before the failure stays changed
  EXPECT_TRUE(Columns("f").startsWith("a\tenum('1','2')")) << Columns("f").toStdString();
}

TEST_F(TableWizardsTest, AnEmptyTableHasNoProposals) {
  ASSERT_EQ(Scratch->Exec("CREATE TABLE e (a INT)"), "");
  std::unique_ptr<TfmOptimizeFieldTypes> w(CreateForm<TfmOptimizeFieldTypes>());
  w->SetDatabase(Db);
  w->SetTableName("e");
  w->NextPage();
  w->NextPage();
  EXPECT_TRUE(w->AnalyzeList().isEmpty());
  EXPECT_TRUE(w->paTableEmpty()->isVisibleTo(w.get()));
  EXPECT_FALSE(w->aNext()->isEnabled());
}

TEST_F(TableWizardsTest, EnginesOfferedTemplatesAndTheRun) {
  // ARCHIVE is a plugin: it is installed on the tests' own server.
  tessaly::test::PrivateMariaDb &own = ObjEditorPrivateServer();
  ASSERT_TRUE(own.Running()) << own.Error().toStdString();
  tessaly::test::ScratchDatabase scratch(own.Server());
  if (ClientOn(own.Server(), scratch.Name(),
               "SELECT COUNT(*) FROM information_schema.ENGINES WHERE ENGINE = 'ARCHIVE'") == "0")
    ClientOn(own.Server(), scratch.Name(), "INSTALL SONAME 'ha_archive'");
  TMyDatabase *db = ConnectedOn(own.Server(), "engines", scratch.Name());
  auto engine = [&](const QString &table) {
    return ClientOn(own.Server(), scratch.Name(),
                    QStringLiteral("SELECT ENGINE FROM information_schema.TABLES WHERE "
                                   "TABLE_SCHEMA = DATABASE() AND TABLE_NAME = '%1'")
                        .arg(table));
  };
  ASSERT_EQ(scratch.Exec("CREATE TABLE m1 (a INT) ENGINE=MyISAM;"
                         "CREATE TABLE m2 (a INT) ENGINE=MyISAM;"
                         "CREATE TABLE m3 (a INT) ENGINE=MyISAM;"
                         "CREATE TABLE mm (a INT) ENGINE=MRG_MyISAM UNION=(m3)"),
            "");
  std::unique_ptr<TfmSetTableEngine> w(CreateForm<TfmSetTableEngine>());
  w->SetDatabase(db);
  EXPECT_EQ(w->windowTitle(), "Change Table Engine Wizard - [Database: engines]");
  w->NextPage();
  w->NextPage();
  ASSERT_EQ(w->pcWizard()->ActivePage(), w->tsTables()) << Shown().toStdString();
  EXPECT_EQ(w->cbTableEngine()->currentText(), "InnoDB");
  // Only engines that can hold the converted rows: PERFORMANCE_SCHEMA and
  // MRG_MyISAM (which leaves an empty merge table) are not offered.
  ASSERT_GE(w->cbTableEngine()->findText("MyISAM"), 0);
  for (const char *no : {"FEDERATED", "MERGE", "MRG_MYISAM", "PERFORMANCE_SCHEMA", "NDBINFO"})
    EXPECT_LT(w->cbTableEngine()->findText(no, Qt::MatchFixedString), 0) << no;
  TTreeList *left = w->SelectFrame()->dlObjects()->LeftListView();
  // the MERGE table is not offered
  ASSERT_EQ(left->Count(), 3);
  EXPECT_EQ(left->Items(0)->Texts(1), "MyISAM");
  // Shown at its own size, both lists show the engine column whole.
  w->show();
  QApplication::processEvents();
  EXPECT_GE(w->width(), w->minimumSizeHint().width()) << "the page is not squeezed";
  for (TTreeList *list : {left, w->SelectFrame()->dlObjects()->RightListView()})
    EXPECT_LE(list->header()->sectionViewportPosition(1) + list->header()->sectionSize(1),
              list->viewport()->width());
  Shoot(w.get(), QStringLiteral("set-table-engine"));
  // A table made since the names were read shows after Back and Next.
  ASSERT_EQ(scratch.Exec("CREATE TABLE m4 (a INT) ENGINE=MyISAM"), "");
  w->aBack()->trigger();
  ASSERT_EQ(w->pcWizard()->ActivePage(), w->tsDatabase());
  w->aNext()->trigger();
  ASSERT_EQ(w->pcWizard()->ActivePage(), w->tsTables()) << Shown().toStdString();
  EXPECT_EQ(left->Count(), 4);

  QTemporaryDir dir;
  w->SelectFrame()->SelectTables({"m1", "m2"});
  w->cbTableEngine()->setCurrentIndex(w->cbTableEngine()->findText("ARCHIVE"));
  ASSERT_GE(w->cbTableEngine()->currentIndex(), 0);
  w->SaveTemplate(dir.filePath("t.ini"));
  {
    TMemIniFile ini(dir.filePath("t.ini"));
    EXPECT_EQ(ini.ReadInteger("General", "Engine", -1), 9);
    ini.WriteString("General", "Host", "nowhere:1");
    ini.UpdateFile();
  }
  QString error;
  EXPECT_FALSE(w->LoadTemplate(dir.filePath("t.ini"), &error));
  EXPECT_EQ(error, "Unknown host name 'nowhere:1' in the template file.");

  std::unique_ptr<TfmSetTableEngine> second(CreateForm<TfmSetTableEngine>());
  w->SaveTemplate(dir.filePath("t.ini"));
  ASSERT_TRUE(second->LoadTemplate(dir.filePath("t.ini"), &error)) << error.toStdString();
  second->NextPage();
  second->NextPage();
  EXPECT_EQ(second->cbTableEngine()->currentText(), "ARCHIVE");
  EXPECT_EQ(second->SelectFrame()->SelectedTables(), QStringList({"m1", "m2"}));
  second->cbTableEngine()->setCurrentIndex(second->cbTableEngine()->findText("InnoDB"));
  second->NextPage();
  second->show();
  second->Run();
  ASSERT_TRUE(WaitUntil([&] { return !second->Thread(); }));
  EXPECT_EQ(engine("m1"), "InnoDB") << second->mmLog()->toPlainText().toStdString();
  EXPECT_EQ(engine("m2"), "InnoDB");
  // The log fills the finish page down to its closing line.
  QApplication::processEvents();
  EXPECT_LE(second->laReady()->geometry().top() - second->mmLog()->geometry().bottom(),
            2 * second->tsFinish()->layout()->spacing() + 1);
  Shoot(second.get(), "change-table-engine");
}

// Next on the database page connects the chosen database. A server that
// takes the connection and never answers is waited for off the window's
// thread under the waiting panel: the wizard runs its events, the error
// shows at the connect timeout as before, Cancel ends the wait at once, and
// either way the database page stays.
TEST_F(TableWizardsTest, ChangeEngineWaitsForASilentServerOffTheWindowsThread) {
  for (bool cancel : {false, true}) {
    SCOPED_TRACE(cancel ? "cancelled" : "silent");
    tessaly::test::TRelayThenSilentServer silent(Sandbox.Host, Sandbox.Port);
    silent.SetRelayed(0);
    TMyDatabase *quiet = Register(QStringLiteral("quiet %1").arg(cancel), Scratch->Name());
    quiet->SetHost(QStringLiteral("127.0.0.1"));
    quiet->SetPort(QString::number(silent.Port()));
    // A cancelled attempt would wait long; the user does not.
    quiet->SetConnectTimeout(cancel ? 20 : 1);
    std::unique_ptr<TfmSetTableEngine> w(CreateForm<TfmSetTableEngine>());
    w->SetDatabase(quiet);
    w->show();
    Process();
    w->aNext()->trigger();
    ASSERT_EQ(w->pcWizard()->ActivePage(), w->tsDatabase());
    ASSERT_EQ(w->Database(), quiet);
    tessaly::test::TConnectsSeen connects;
    tessaly::test::TPanelWatch watch(w.get(), [&] { return cancel && silent.Silent() > 0; });
    w->aNext()->trigger();
    Process();
    watch.Stop();
    Dialogs.Install();
    EXPECT_GT(silent.Silent(), 0);
    watch.ExpectTheWait(cancel,
                        QStringLiteral("Connecting to %1 on %2")
                            .arg(Scratch->Name(), GetDatabaseHostDisplayName(quiet)),
                        QStringLiteral("handshake"));
    EXPECT_EQ(w->pcWizard()->ActivePage(), w->tsDatabase());
    EXPECT_FALSE(quiet->Active());
    if (cancel) {
      silent.Drop();
      EXPECT_TRUE(WaitUntil([&] { return connects.Ended() > 0; }));
    }
  }
}

// A database that asks its login on connecting is asked once, as Next
// connects it on the window's thread; the run's own session takes that
// login. The run's thread asked it again, in a box made on that thread.
TEST_F(TableWizardsTest, ChangeEngineAsksTheLoginOnceOnTheWindowsThread) {
  ASSERT_EQ(Scratch->Exec("CREATE TABLE e1 (a INT) ENGINE=MyISAM"), "");
  TMyDatabase *prompted = Register(QStringLiteral("prompted"), Scratch->Name());
  prompted->SetPassword(QString());
  prompted->SetLoginPrompt(true);
  QList<bool> asked;
  SetDatabaseLoginPromptHook([&](TMetaDatabase *, QString &login, QString &password) {
    asked << (QThread::currentThread() == QCoreApplication::instance()->thread());
    login = Sandbox.User;
    password = Sandbox.Password;
    return true;
  });
  auto unhook = qScopeGuard([] { SetDatabaseLoginPromptHook({}); });
  std::unique_ptr<TfmSetTableEngine> w(CreateForm<TfmSetTableEngine>());
  w->SetDatabase(prompted);
  w->show();
  w->aNext()->trigger();
  w->aNext()->trigger();
  ASSERT_EQ(w->pcWizard()->ActivePage(), w->tsTables()) << Shown().toStdString();
  w->SelectFrame()->SelectTables({"e1"});
  w->cbTableEngine()->setCurrentIndex(w->cbTableEngine()->findText("InnoDB"));
  w->aNext()->trigger();
  ASSERT_EQ(w->pcWizard()->ActivePage(), w->tsFinish());
  w->aReady()->trigger();
  ASSERT_TRUE(WaitUntil([&] { return !w->Thread(); }));
  EXPECT_EQ(asked, QList<bool>{true});
  EXPECT_EQ(Client("SELECT ENGINE FROM information_schema.TABLES WHERE TABLE_SCHEMA = DATABASE() "
                   "AND TABLE_NAME = 'e1'"),
            "InnoDB")
      << w->mmLog()->toPlainText().toStdString();
  prompted->Disconnect();
}

// A change-engine template whose table count disagrees with the tables
// there, opened with the tables page's Load Template button: the tables
// there are chosen and the Tables section is named once; the template the
// wizard saved opens without a word.
TEST_F(TableWizardsTest, ADamagedEngineTemplateCountIsToldAndTheTablesThereAreChosen) {
  ASSERT_EQ(Scratch->Exec("CREATE TABLE a (x INT) ENGINE=MyISAM;"
                          "CREATE TABLE b (x INT) ENGINE=MyISAM;"
                          "CREATE TABLE c (x INT) ENGINE=MyISAM"),
            "");
  QTemporaryDir dir;
  const QString saved = dir.filePath("engine.ini");
  {
    std::unique_ptr<TfmSetTableEngine> w(CreateForm<TfmSetTableEngine>());
    w->SetDatabase(Db);
    w->NextPage();
    w->NextPage();
    ASSERT_EQ(w->pcWizard()->ActivePage(), w->tsTables()) << Shown().toStdString();
    w->SelectFrame()->SelectTables({"a", "c"});
    w->SaveTemplate(saved);
  }
  const QStringList both{"a", "c"};
  for (const tessaly::test::TCountCase &c : tessaly::test::TwoItemCountCases()) {
    SCOPED_TRACE(c.Count);
    const QString file = tessaly::test::CopyWithCount(saved, "General", "Count", c.Count);
    ASSERT_FALSE(file.isEmpty());
    std::unique_ptr<TfmSetTableEngine> w(CreateForm<TfmSetTableEngine>());
    w->SetDatabase(Db);
    w->NextPage();
    w->NextPage();
    ASSERT_EQ(w->pcWizard()->ActivePage(), w->tsTables()) << Shown().toStdString();
    auto *load = w->findChild<QPushButton *>("buLoadTemplate");
    ASSERT_NE(load, nullptr);
    Dialogs.Shown.clear();
    Dialogs.Special = [file](QDialog *dialog) { return tessaly::test::ChooseFileIn(dialog, file); };
    load->click();
    Process();
    Dialogs.Special = {};
    EXPECT_EQ(Dialogs.Shown, tessaly::test::DamagedTemplateMessages(file, c.Damaged, {"Tables"}));
    // The template's tables are chosen when the tables page is next shown.
    w->aBack()->trigger();
    Process();
    w->NextPage();
    ASSERT_EQ(w->pcWizard()->ActivePage(), w->tsTables()) << Shown().toStdString();
    EXPECT_EQ(w->SelectFrame()->SelectedTables(), both.mid(0, c.Loaded));
  }
}
