// The view editor against a scratch database and against a server that
// stores names in lower case: new views, their options read back by the
// mariadb client, a refused SELECT that keeps the old view and the text,
// and the split of a text before its first SELECT.

#include "objecteditors/VViewF.h"

#include "objecteditors/FieldsFm.h"
#include "objecteditors/StoredObjF.h"
#include "objecteditors/ViewRules.h"

#include "dataview/BaseDataFm.h"
#include "appcore/GlobalDm.h"
#include "editor/SQLUniMemo.h"
#include "editor/SQLUniSynLexer.h"
#include "frames/EditFm.h"
#include "metadata/MySQLMetaObjects.h"
#include "platform/ui/NavBar.h"
#include "platform/ui/PageControl.h"
#include "platform/ui/TreeList.h"
#include "sqlwindows/BaseModalSQLBuilderF.h"
#include "sqlwindows/QueryBuilderFm.h"

#include "tests/objecteditors/ObjEditorTestSupport.h"
#include "tests/support/WindowShots.h"

#include <QAction>
#include <QClipboard>
#include <QComboBox>
#include <QLineEdit>
#include <QToolButton>
#include "frames/controls/cxTreeListComboBox.h"

namespace {

class ViewEditorTest : public ObjEditorTest {
protected:
  QString ViewRow(const QString &name) {
    return Client(QStringLiteral("SELECT ALGORITHM, SECURITY_TYPE, VIEW_DEFINITION FROM "
                                 "information_schema.VIEWS WHERE TABLE_SCHEMA = DATABASE() AND "
                                 "TABLE_NAME = '%1'")
                      .arg(name));
  }
};

} // namespace

TEST(ViewText, ThePrefixBeforeTheFirstSelectStays) {
  const TViewTextParts parts =
      SplitViewText("-- select all\n/* SELECT no */ select a FROM t WHERE b IN (SELECT 1)");
  EXPECT_EQ(parts.Prefix, "-- select all\n/* SELECT no */ ");
  EXPECT_EQ(parts.Query, "select a FROM t WHERE b IN (SELECT 1)");
  EXPECT_EQ(SplitViewText("VALUES (1)").Prefix, "VALUES (1)");
  EXPECT_TRUE(SplitViewText("VALUES (1)").Query.isEmpty());
}

TEST_F(ViewEditorTest, ANewViewWithMergeAndInvokerReadsBack) {
  ASSERT_EQ(Scratch->Exec("CREATE TABLE t (a INT, b INT); INSERT INTO t VALUES (1, 2)"), "");
  TfmViewView *w = Track(NewViewEditor(Db));
  ASSERT_TRUE(w);
  EXPECT_EQ(w->edView()->text(), "new_view1");
  EXPECT_EQ(w->EditFm()->Text(), "  SELECT\r\n    *\r\n  FROM");
  EXPECT_FALSE(w->tsDDL()->TabVisible());
  w->edView()->setText("v1");
  w->EditFm()->SetText("  SELECT\r\n    *\r\n  FROM t");
  w->cbAlgType()->setCurrentIndex(w->cbAlgType()->findText("MERGE"));
  w->cbSQLSecurity()->setCurrentIndex(1);
  ASSERT_TRUE(w->Compile()) << Shown().toStdString();
  EXPECT_TRUE(ViewRow("v1").startsWith("MERGE\tINVOKER\t")) << ViewRow("v1").toStdString();
  EXPECT_TRUE(w->tsDDL()->TabVisible());
  EXPECT_TRUE(w->tsData()->TabVisible());

  // A SELECT the server refuses: its message, the text stays, the old view too.
  w->EditFm()->SetText("SELECT nothing_here FROM t");
  Dialogs.Answers = {mrOk};
  EXPECT_FALSE(w->Compile());
  EXPECT_TRUE(Shown().contains("nothing_here")) << Shown().toStdString();
  EXPECT_EQ(w->EditFm()->Text(), "SELECT nothing_here FROM t");
  EXPECT_TRUE(ViewRow("v1").contains("`t`.`a`")) << ViewRow("v1").toStdString();

  // A view of a grouped select cannot be updated: its rows are read-only.
  ASSERT_EQ(Scratch->Exec("CREATE VIEW v2 AS SELECT COUNT(*) AS n FROM t"), "");
  EXPECT_FALSE(ShowViewEditor("no_such_view", Db));
  TfmViewView *g = Track(CreateForm<TfmViewView>());
  ASSERT_TRUE(g->EditObject("v2", Db)) << Shown().toStdString();
  g->cxPages()->SetActivePage(g->tsData());
  ASSERT_TRUE(WaitUntil([g] { return g->DataFm() && g->DataFm()->Active() && !g->IsDataBusy(); }));
  EXPECT_TRUE(TBaseDataFrame::IsReadOnlyDataSet(g->DataFm()->Query()));
  w->show();
  Process();
  Shoot(w, "view-editor");
}

// Views and tables share one set of names on the server.
TEST_F(ViewEditorTest, TheProposedNamePassesOverTablesAndViews) {
  ASSERT_EQ(Scratch->Exec("CREATE TABLE new_view1 (a INT); CREATE VIEW new_view2 AS SELECT 1 AS a"),
            "");
  TfmViewView *w = Track(NewViewEditor(Db));
  ASSERT_TRUE(w);
  EXPECT_EQ(w->edView()->text(), "new_view3");
}

TEST_F(ViewEditorTest, TheFieldsPageListsTheColumnsReadOnlyAndFollowsTheSelect) {
  ASSERT_EQ(Scratch->Exec("CREATE TABLE t (a INT NOT NULL, b VARCHAR(5)); "
                          "CREATE VIEW v AS SELECT a, b FROM t"),
            "");
  const auto names = [](TfmViewView *w) {
    QStringList list;
    for (int i = 0; i < w->FieldsFm()->tlItems()->Count(); ++i)
      list << w->FieldsFm()->tlItems()->Items(i)->Texts(0);
    return list;
  };
  TfmViewView *fresh = Track(NewViewEditor(Db));
  EXPECT_FALSE(fresh->tsFields()->TabVisible()); // a new view has no columns yet
  TfmViewView *w = Track(CreateForm<TfmViewView>());
  ASSERT_TRUE(w->EditObject("v", Db)) << Shown().toStdString();
  ASSERT_TRUE(w->tsFields()->TabVisible());
  EXPECT_EQ(w->cxPages()->IndexOfPage(w->tsFields()), w->cxPages()->IndexOfPage(w->tsEdit()) + 1);
  EXPECT_EQ(names(w), QStringList({"a", "b"}));
  EXPECT_EQ(w->FieldsFm()->tlItems()->Items(1)->Texts(1), "VARCHAR(5)");
  w->FieldsFm()->UpdateItemActions();
  EXPECT_FALSE(w->FieldsFm()->aNewItem()->isEnabled());
  EXPECT_FALSE(w->FieldsFm()->aDropItem()->isEnabled());
  // on the page the Object group copies the quoted names
  w->cxPages()->SetActivePage(w->tsFields());
  EXPECT_EQ(w->ngObject()->Caption(), GetObjectTypeNames(4));
  ASSERT_EQ(w->ngObject()->LinkCount(), 2);
  EXPECT_EQ(w->ngObject()->Links(1)->Item()->Action(), w->FieldsFm()->aExportList());
  EXPECT_TRUE(w->FieldsFm()->aExportList()->isEnabled());
  EXPECT_TRUE(w->ngObject()->Visible());
  // the list's own caption is too long for the side bar
  EXPECT_EQ(w->ngObject()->Links(0)->Item()->Caption(), "Copy List to Clipboard");
  w->ngObject()->Links(0)->Item()->Action()->trigger();
  EXPECT_EQ(QApplication::clipboard()->text(), "`a`\r\n`b`\r\n");
  w->cxPages()->SetActivePage(w->tsEdit());
  // a changed SELECT shows its own columns after the compile
  w->EditFm()->SetText("SELECT b, a AS c, 1 AS d FROM t");
  ASSERT_TRUE(w->Compile()) << Shown().toStdString();
  EXPECT_EQ(names(w), QStringList({"b", "c", "d"}));
}

TEST_F(ViewEditorTest, ARenameWithARefusedSelectLeavesTheViewAsItWas) {
  ASSERT_EQ(Scratch->Exec("CREATE TABLE t (a INT); CREATE VIEW `old v` AS SELECT a FROM t"), "");
  TfmViewView *w = Track(CreateForm<TfmViewView>());
  ASSERT_TRUE(w->EditObject("old v", Db)) << Shown().toStdString();
  const QString views = "SELECT TABLE_NAME FROM information_schema.VIEWS WHERE TABLE_SCHEMA = "
                        "DATABASE()";
  w->edView()->setText("Neue Sicht");
  w->EditFm()->SetText("SELECT nothing_here FROM t");
  Dialogs.Answers = {mrOk};
  EXPECT_FALSE(w->Compile());
  EXPECT_TRUE(Shown().contains("nothing_here")) << Shown().toStdString();
  EXPECT_EQ(Client(views), "old v");
  EXPECT_EQ(w->EditFm()->Text(), "SELECT nothing_here FROM t");
  // mended, the same window renames it with its new text
  w->EditFm()->SetText("SELECT a AS b FROM t");
  ASSERT_TRUE(w->Compile()) << Shown().toStdString();
  EXPECT_EQ(Client(views), "Neue Sicht");
  EXPECT_EQ(w->ObjectName(), "Neue Sicht");
  EXPECT_EQ(Client("SELECT COLUMN_NAME FROM information_schema.COLUMNS WHERE TABLE_SCHEMA = "
                   "DATABASE() AND TABLE_NAME = 'Neue Sicht'"),
            "b");
}

// The algorithm picked in the box is the view's after Compile, UNDEFINED
// too: the server keeps a view's old algorithm through an ALTER that names
// none.
TEST_F(ViewEditorTest, TheAlgorithmChosenIsTheViewsAfterTheCompile) {
  ASSERT_EQ(Scratch->Exec("CREATE TABLE t (a INT)"), "");
  const struct {
    const char *Create;
    const char *Chosen;
  } cases[] = {
      {"CREATE ALGORITHM=MERGE VIEW `v é` AS SELECT a FROM t WITH CASCADED CHECK OPTION",
       "UNDEFINED"},
      {"CREATE ALGORITHM=TEMPTABLE VIEW `v é` AS SELECT a FROM t", "UNDEFINED"},
      {"CREATE VIEW `v é` AS SELECT a FROM t WITH LOCAL CHECK OPTION", "MERGE"},
  };
  for (const auto &c : cases) {
    ASSERT_EQ(Scratch->Exec(QStringLiteral("DROP VIEW IF EXISTS `v é`; ") + c.Create), "");
    TfmViewView *w = Track(CreateForm<TfmViewView>());
    ASSERT_TRUE(w->EditObject("v é", Db)) << Shown().toStdString();
    w->cbAlgType()->setCurrentIndex(w->cbAlgType()->findText(c.Chosen));
    ASSERT_TRUE(w->IsObjectChanged()) << c.Create;
    w->aCompile()->trigger();
    EXPECT_FALSE(w->IsObjectChanged()) << c.Create << "\n" << Shown().toStdString();
    EXPECT_EQ(Client("SELECT ALGORITHM FROM information_schema.VIEWS WHERE TABLE_SCHEMA = "
                     "DATABASE() AND TABLE_NAME = 'v é'"),
              c.Chosen)
        << c.Create;
    EXPECT_EQ(w->cbAlgType()->currentText(), c.Chosen) << c.Create;
    w->SetCloseWithoutQuestions(true);
    w->Free();
    Process();
  }
}

// Edit Query Text Using Query Builder hands the builder the text from the
// first SELECT on and puts its answer back behind what stood before it.
TEST_F(ViewEditorTest, TheQueryBuilderEditsTheSelectAndKeepsWhatStandsBeforeIt) {
  ASSERT_EQ(Scratch->Exec("CREATE TABLE t (a INT, b INT); INSERT INTO t VALUES (1, 2)"), "");
  TfmViewView *w = Track(NewViewEditor(Db));
  ASSERT_TRUE(w);
  w->show();
  Process();
  // on the tool bar and in the General group, for a new view as for one that exists
  QAction *command = w->aQueryBuilder();
  ASSERT_TRUE(command);
  EXPECT_EQ(command->text(), "Edit Query Text Using Query Builder...");
  EXPECT_TRUE(command->isVisible());
  EXPECT_TRUE(command->isEnabled());
  auto *item = w->findChild<TNavBarItem *>(QStringLiteral("nbiQueryBuilder"));
  ASSERT_TRUE(item);
  EXPECT_EQ(item->Caption(), "Edit query using Query Builder");
  EXPECT_TRUE(w->findChild<QObject *>(QStringLiteral("bEditInQueryBuilder")));

  w->edView()->setText("v_ab");
  w->EditFm()->SetText("-- made by hand\r\n  SELECT a FROM t");
  w->EditFm()->SetModified(false);
  w->SetIsObjectChanged(false);
  struct TCase {
    int Answer;
    QString NewText;
  } cases[] = {{mrCancel, QString()}, {mrOk, QStringLiteral("SELECT a, b FROM t")}};
  for (const TCase &c : cases) {
    QString handed;
    Dialogs.Special = [&](QDialog *dialog) {
      auto *builder = qobject_cast<TfmBaseModalSQLBuilder *>(dialog);
      if (!builder)
        return false;
      TQueryBuilderFrame *frame = builder->QueryBuilderFrame();
      // the SQL page and back to the builder, as the user switches
      frame->SwitchToPage(1);
      handed = frame->smmEdit()->Text();
      if (!c.NewText.isEmpty())
        frame->smmEdit()->SetText(c.NewText);
      frame->SwitchToPage(0);
      QMetaObject::invokeMethod(
          dialog, [dialog, answer = c.Answer] { dialog->done(answer); }, Qt::QueuedConnection);
      return true;
    };
    command->trigger();
    Dialogs.Special = {};
    EXPECT_TRUE(handed.contains(
        QRegularExpression("^\\s*SELECT\\b", QRegularExpression::CaseInsensitiveOption)))
        << handed.toStdString();
    EXPECT_FALSE(handed.contains("made by hand")) << handed.toStdString();
    if (c.Answer == mrCancel) {
      EXPECT_EQ(w->EditFm()->Text(), "-- made by hand\r\n  SELECT a FROM t");
      EXPECT_FALSE(w->IsObjectChanged());
      continue;
    }
    const QString text = w->EditFm()->Text();
    EXPECT_TRUE(text.startsWith("-- made by hand\r\n  SELECT")) << text.toStdString();
    EXPECT_TRUE(text.contains(QRegularExpression("\\bb\\b"))) << text.toStdString();
    EXPECT_TRUE(w->IsObjectChanged());
    EXPECT_TRUE(w->EditFm()->Modified());
  }
  EXPECT_TRUE(Shown().isEmpty()) << Shown().toStdString();
  w->aCompile()->trigger();
  EXPECT_TRUE(Shown().isEmpty()) << Shown().toStdString();
  EXPECT_EQ(Client("SELECT a, b FROM v_ab"), "1\t2");
  EXPECT_TRUE(w->IsEditMode());
  EXPECT_TRUE(w->aQueryBuilder()->isVisible());
  EXPECT_TRUE(w->aQueryBuilder()->isEnabled());
  Shoot(w, "view-editor-query-builder");
}

// The view's text is coloured as the database's sessions read its strings:
// where a backslash is a character of its own, 'a\' ends at its second
// quote and the number after it is a number; elsewhere the backslash
// escapes the quote and the rest is a string.
TEST_F(ViewEditorTest, TheTextIsColouredAsTheSessionReadsItsStrings) {
  static tessaly::test::PrivateMariaDb own({QStringLiteral("--sql-mode=NO_BACKSLASH_ESCAPES")});
  ASSERT_TRUE(own.Running()) << own.Error().toStdString();
  tessaly::test::ScratchDatabase scratch(own.Server());
  TdmGlobal global; // the program's highlighter
  struct Case {
    bool noEscapes;
    const char *style; // of the number after 'a\'
  };
  const Case cases[] = {{true, "Number"}, {false, "String"}};
  for (const Case &c : cases) {
    SCOPED_TRACE(c.noEscapes);
    TMyDatabase *db = c.noEscapes ? ConnectedOn(own.Server(), "own", scratch.Name()) : Db;
    const QString text = QStringLiteral("SELECT 'a\\' AS x, 2 AS y");
    TfmViewView *w = Track(NewViewEditor(db, text));
    ASSERT_TRUE(w);
    w->show();
    TSQLUniMemo *memo = w->EditFm()->smmEdit();
    ASSERT_NE(memo->SyntClient(), nullptr);
    const int two = int(text.indexOf(u'2'));
    const int style = memo->SyntLexer()->StyleIndex(QString::fromLatin1(c.style));
    ASSERT_GE(style, 0);
    EXPECT_TRUE(WaitUntil([&] {
      return memo->SendScintilla(QsciScintillaBase::SCI_GETSTYLEAT, memo->PosToByte(two)) == style;
    })) << memo->SendScintilla(QsciScintillaBase::SCI_GETSTYLEAT, memo->PosToByte(two));
  }
}

TEST_F(ViewEditorTest, ALowerCaseServerGetsANewNameLowerCasedAndARenameAsTyped) {
  tessaly::test::PrivateMariaDb &lower = ObjEditorPrivateServer();
  ASSERT_TRUE(lower.Running()) << lower.Error().toStdString();
  tessaly::test::ScratchDatabase scratch(lower.Server());
  ASSERT_EQ(scratch.Exec("CREATE TABLE Orders (id INT)"), "");
  TMyDatabase *db = ConnectedOn(lower.Server(), "lower", scratch.Name());
  TfmViewView *w = Track(NewViewEditor(db, "SELECT id FROM orders"));
  ASSERT_TRUE(w);
  EXPECT_EQ(w->EditFm()->Text(), "SELECT id FROM orders");
  w->edView()->setText("Orders_v");
  auto *draft = qobject_cast<TMyView *>(w->CreateNewObject());
  ASSERT_TRUE(w->ApplyFieldsToObject(draft));
  EXPECT_TRUE(draft->Script().contains("VIEW `orders_v`")) << draft->Script().toStdString();
  draft->Rollback();
  delete draft;
  ASSERT_TRUE(w->Compile()) << Shown().toStdString();
  EXPECT_EQ(w->ObjectName(), "orders_v");
  auto *view = db->Views()->FindByName("orders_v");
  ASSERT_TRUE(view);
  w->edView()->setText("Orders_V2");
  ASSERT_TRUE(w->ApplyFieldsToObject(view));
  EXPECT_TRUE(view->Script().contains("`Orders_V2`")) << view->Script().toStdString();
  view->Rollback();
  db->Disconnect();
}

// A view left on its Data page opens on it again, its rows read in the
// background; meanwhile the object list is hidden, and it was filled empty:
// the open failed with "Unable to find object ... in tlcObject combo box".
TEST_F(ViewEditorTest, AViewLeftOnItsDataPageOpensOnItAgainWithItsObjectList) {
  ASSERT_EQ(Scratch->Exec("CREATE TABLE t (a INT); INSERT INTO t VALUES (1), (2); "
                          "CREATE VIEW `v é` AS SELECT a FROM t"),
            "");
  Db->setProperty("AsyncQueryExecution", true);
  const auto open = [this]() -> TfmViewView * {
    if (!ShowViewEditor("v é", Db))
      return nullptr;
    for (QWidget *w : QApplication::topLevelWidgets())
      if (auto *view = qobject_cast<TfmViewView *>(w); view && view->ObjectName() == "v é")
        return Track(view);
    return nullptr;
  };
  const auto rowsShown = [](TfmViewView *w) {
    return WaitUntil([w] { return w->DataFm() && w->DataFm()->Active() && !w->IsDataBusy(); });
  };
  QPointer<TfmViewView> first = open();
  ASSERT_TRUE(first);
  first->show();
  first->cxPages()->SetActivePage(first->tsData());
  ASSERT_TRUE(rowsShown(first));
  first->close();
  ASSERT_TRUE(WaitUntil([&] { return first.isNull() || !first->isVisible(); }));
  Process();

  TfmViewView *w = open();
  ASSERT_TRUE(w) << Shown().toStdString();
  EXPECT_EQ(w->cxPages()->ActivePage(), w->tsData());
  ASSERT_TRUE(rowsShown(w));
  EXPECT_TRUE(WaitUntil([w] { return w->tlcObject()->isVisibleTo(w); }));
  EXPECT_EQ(w->tlcObject()->Text(), "v é");
  EXPECT_EQ(w->tlcBarObject()->Text(), "v é");
  EXPECT_EQ(Shown(), "");
}

// A view opened on a session under ANSI_QUOTES, whose definition the server
// writes with its names in double quotes, shows its SELECT and takes a new
// algorithm with its columns and texts as they were; its text was empty, and
// the compile sent no SELECT.
TEST_F(ViewEditorTest, AViewReadUnderAnsiQuotesShowsItsSelectAndCompiles) {
  ASSERT_EQ(Scratch->Exec("CREATE TABLE t (a INT); INSERT INTO t VALUES (7);"
                          "CREATE VIEW `v \"q\"` AS SELECT a, 'it''s \"x\"' AS s FROM t"),
            "");
  Db->ExecQuery(QStringLiteral("SET SESSION sql_mode = CONCAT(@@sql_mode, ',ANSI_QUOTES')"));
  TfmViewView *w = Track(CreateForm<TfmViewView>());
  ASSERT_TRUE(w->EditObject("v \"q\"", Db)) << Shown().toStdString();
  const QString body = w->EditFm()->smmEdit()->text();
  EXPECT_TRUE(body.contains("from `t`")) << body.toStdString();
  w->cbAlgType()->setCurrentIndex(w->cbAlgType()->findText("MERGE"));
  w->aCompile()->trigger();
  EXPECT_FALSE(w->IsObjectChanged()) << Shown().toStdString();
  EXPECT_EQ(Client("SELECT ALGORITHM FROM information_schema.VIEWS WHERE TABLE_SCHEMA = "
                   "DATABASE() AND TABLE_NAME = 'v \"q\"'"),
            "MERGE");
  EXPECT_EQ(Client("SELECT * FROM `v \"q\"`"), "7\tit's \"x\"");
  w->SetCloseWithoutQuestions(true);
}

// The view's definer, which the SHOW path reads from the definition a
// session under ANSI_QUOTES writes with the account in double quotes, is
// the account itself in the editor and stays it through a compile of a new
// algorithm; the information schema path reads it from its own column.
TEST_F(ViewEditorTest, TheDefinerOfAViewReadUnderAnsiQuotesIsTheAccount) {
  ASSERT_EQ(Scratch->Exec("CREATE TABLE t (a INT); INSERT INTO t VALUES (7);"
                          "CREATE DEFINER=`x \"y\"`@`h%` SQL SECURITY INVOKER VIEW v1 AS "
                          "SELECT a, \"s\" AS b FROM t"),
            "");
  const struct {
    bool UseIS;
    const char *Algorithm;
  } cases[] = {{false, "TEMPTABLE"}, {true, "MERGE"}};
  for (const auto &c : cases) {
    SCOPED_TRACE(c.Algorithm);
    Db->SetUseIStoRefreshMetadata(c.UseIS);
    Db->ExecQuery(QStringLiteral("SET SESSION sql_mode = CONCAT(@@sql_mode, ',ANSI_QUOTES')"));
    Db->Views()->RefreshNames();
    TfmViewView *w = Track(CreateForm<TfmViewView>());
    ASSERT_TRUE(w->EditObject("v1", Db)) << Shown().toStdString();
    EXPECT_EQ(w->cbDefiner()->currentText(), "x \"y\"@h%");
    w->cbAlgType()->setCurrentIndex(w->cbAlgType()->findText(c.Algorithm));
    w->aCompile()->trigger();
    EXPECT_EQ(Shown(), "");
    EXPECT_EQ(Client("SELECT CONCAT_WS(' ', ALGORITHM, DEFINER, SECURITY_TYPE) FROM "
                     "information_schema.VIEWS WHERE TABLE_SCHEMA = DATABASE() AND "
                     "TABLE_NAME = 'v1'"),
              QString(c.Algorithm) + " x \"y\"@h% INVOKER");
    EXPECT_EQ(Client("SELECT * FROM v1"), "7\ts");
    w->SetCloseWithoutQuestions(true);
    w->close();
    Process();
  }
}

// A view whose table was dropped opens from the explorer with its text, so
// that it can be mended, on either path of reading it; the server names no
// columns of it, and a SELECT of a table that exists compiles. The window
// did not open on the SHOW path: the column list was refused ("references
// invalid table(s)", 1356).
TEST_F(ViewEditorTest, AViewWhoseTableWasDroppedOpensWithItsTextAndIsMended) {
  ASSERT_EQ(Scratch->Exec("CREATE TABLE gone (b INT); CREATE TABLE t (b INT); "
                          "INSERT INTO t VALUES (5); CREATE VIEW br0 AS SELECT b FROM gone; "
                          "CREATE VIEW br1 AS SELECT b FROM gone; DROP TABLE gone"),
            "");
  for (const bool useIS : {false, true}) {
    const QString name = useIS ? "br1" : "br0";
    SCOPED_TRACE(name.toStdString());
    Db->SetUseIStoRefreshMetadata(useIS);
    Db->Views()->RefreshNames();
    ASSERT_TRUE(ShowViewEditor(name, Db)) << Shown().toStdString();
    TfmViewView *w = nullptr;
    for (QWidget *top : QApplication::topLevelWidgets())
      if (auto *view = qobject_cast<TfmViewView *>(top); view && view->ObjectName() == name)
        w = Track(view);
    ASSERT_TRUE(w);
    EXPECT_EQ(Shown(), "");
    EXPECT_TRUE(w->EditFm()->Text().contains("from `gone`")) << w->EditFm()->Text().toStdString();
    EXPECT_EQ(w->FieldsFm()->tlItems()->Count(), 0);
    // the explorer still marks it broken where the SHOW path tells it so
    TMyView *view = Db->Views()->FindByName(name);
    ASSERT_TRUE(view);
    EXPECT_EQ(view->Broken(), !useIS);
    w->EditFm()->SetText("SELECT b FROM t");
    w->aCompile()->trigger();
    EXPECT_EQ(Shown(), "");
    EXPECT_EQ(Client("SELECT * FROM " + name), "5");
    EXPECT_EQ(w->FieldsFm()->tlItems()->Count(), 1);
    EXPECT_FALSE(Db->Views()->FindByName(name)->Broken());
  }
}
