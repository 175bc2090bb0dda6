// Search in metadata against scratch databases of the sandbox: the results
// tree and its matching lines, the search order, Next Search Match, the end
// states of a search, and the lines of a definition without a window.

#include "frames/SearchMetaDataF.h"

#include "editorcore/SearchEngine.h"
#include "frames/DDLFrame.h"
#include "frames/FindTextF.h"
#include "frames/FrameExplorerLinks.h"
#include "foundation/forms/krDialogs.h"
#include "editor/SQLUniMemo.h"
#include "frames/EditFm.h"
#include "platform/ui/BarManager.h"
#include "platform/ui/StatusBar.h"
#include "platform/ui/TreeList.h"
#include "shell/VantixBaseF.h"

#include "tests/frames/DBDependTestSupport.h"
#include "tests/support/WindowShots.h"
#include "tests/support/WaitUntil.h"

#include <QAction>
#include <QCheckBox>
#include <QElapsedTimer>
#include <QLabel>
#include <QPushButton>
#include <QTabBar>
#include <QTabWidget>
#include <QThread>
#include <QTest>
#include <QTimer>

#include <algorithm>

namespace {

using tessaly::test::WaitUntil;

std::string Dump(TTreeListNode *parent) {
  QStringList items;
  for (int i = 0; i < parent->Count(); ++i) {
    TTreeListNode *node = parent->Items(i);
    if (node->Level() == 1 && node->Count() == 0)
      continue; // kinds without results
    items << (node->Count() ? node->Text() + '{' + QString::fromStdString(Dump(node)) + '}'
                            : node->Text());
  }
  return items.join(',').toStdString();
}

class MetaSearchTest : public DBDependTest {
protected:
  void SetUp() override {
    DBDependTest::SetUp();
    if (HasFatalFailure())
      return;
    Scratch = std::make_unique<tessaly::test::ScratchDatabase>(Sandbox);
    ASSERT_EQ(Scratch->Exec("CREATE TABLE orders (id INT, total INT); "
                            "CREATE PROCEDURE p_first()\nBEGIN\n  SELECT * FROM orders\n"
                            "  order by id;\n  SELECT 1 -- Order\n;\nEND; "
                            "CREATE PROCEDURE p_second() SELECT total FROM orders; "
                            "CREATE VIEW v_plain AS SELECT 1 AS x"),
              "");
    Db = Connected(QStringLiteral("search"), Scratch->Name());
    Window = CreateForm<TfmMyMetaSearch>();
    Window->resize(800, 500);
  }
  void TearDown() override {
    if (Window)
      Window->Free();
    Process();
    DBDependTest::TearDown();
    Scratch.reset();
  }
  bool Search(const QString &text, TStringSearchOptions options = soDown) {
    TSearchInfo info;
    info.TextToSearch = text;
    info.StringSearchOptions = options;
    Window->SetSearchInfo(info);
    Window->SetManagerDatabase(Db);
    return WaitUntil([this] { return Window->ThreadTerminated(); });
  }
  TTreeList *Results() { return Window->tlResults(); }

  std::unique_ptr<tessaly::test::ScratchDatabase> Scratch;
  TMyDatabase *Db = nullptr;
  TfmMyMetaSearch *Window = nullptr;
};

} // namespace

TEST(MetaSearchLines, EachMatchGivesItsTrimmedLine) {
  TTunedBoyerMooreMatcher matcher;
  const QString text = QStringLiteral("select *\r\n  from t ORDER by a\n\tlast order");
  const QList<TMetaSearchMatch> matches = FindMatchLines(matcher, text, "order", 0);
  ASSERT_EQ(matches.size(), 2);
  EXPECT_EQ(matches[0].Line, "from t ORDER by a");
  EXPECT_EQ(text.mid(matches[0].Pos, matches[0].Len), "ORDER");
  // The last line has no break after it: it ends with the text's end.
  EXPECT_EQ(matches[1].Line, "last order");
  EXPECT_TRUE(FindMatchLines(matcher, text, "order", soMatchCase).size() == 1);
  TRegExMatcher regex;
  EXPECT_EQ(FindMatchLines(regex, text, "ord[e]r\\s+by", 0).size(), 1);
}

// A name with a backquote is found as it stands and as a definition writes
// it, doubled, with the case, whole words and direction of every search
// ("@" counts as a word character, so "@ta``b" is no whole word); a text
// with a quote or a backslash likewise as a string writes it.
TEST(MetaSearchLines, ANameWithABackquoteIsFoundInBothFormsWithTheSearchsOptions) {
  const QString text = QStringLiteral("SELECT `ta``b`.id FROM `Ta``B`\n-- ta`b\n@ta``b");
  TSearchInfo info;
  info.TextToSearch = QStringLiteral("ta`b");
  const std::unique_ptr<IStringMatcher> matcher = CreateSearchMatcher(info);
  const auto found = [&](TStringSearchOptions options) {
    QStringList texts;
    for (const TMetaSearchMatch &m : FindMatchLines(*matcher, text, info.TextToSearch, options))
      texts << text.mid(m.Pos, m.Len);
    return texts.join('|').toStdString();
  };
  EXPECT_EQ(found(0), "ta``b|Ta``B|ta`b|ta``b");
  EXPECT_EQ(found(soMatchCase), "ta``b|ta`b|ta``b");
  EXPECT_EQ(found(soWholeWord), "ta``b|Ta``B|ta`b");
  // a quote or a backslash as a string writes it, the text as it stands too
  const QString strings = QStringLiteral("'it''s' 'it\\'s' it's 'a\\\\b' a\\b");
  const auto inStrings = [&](const char *pattern) {
    TSearchInfo search;
    search.TextToSearch = QString::fromLatin1(pattern);
    const std::unique_ptr<IStringMatcher> m = CreateSearchMatcher(search);
    QStringList texts;
    for (const TMetaSearchMatch &match : FindMatchLines(*m, strings, search.TextToSearch, soDown))
      texts << strings.mid(match.Pos, match.Len);
    return texts.join('|').toStdString();
  };
  EXPECT_EQ(inStrings("it's"), "it''s|it\\'s|it's");
  EXPECT_EQ(inStrings("a\\b"), "a\\\\b|a\\b");
  // Upward the last one comes first.
  matcher->Init(text, info.TextToSearch, 0);
  ASSERT_TRUE(matcher->FindNext());
  EXPECT_EQ(text.mid(matcher->MatchPos() - 1, matcher->MatchLen()), "ta``b");
  EXPECT_EQ(matcher->MatchPos() - 1, text.lastIndexOf(QStringLiteral("ta``b")));
}

TEST_F(MetaSearchTest, FoundObjectsListTheirMatchingLines) {
  ASSERT_TRUE(Search("ORDER"));
  EXPECT_EQ(Window->StatusText(), "Process completed successfully!");
  EXPECT_FALSE(Window->windowTitle().contains('%'));
  const std::string db = Db->Alias().toStdString();
  EXPECT_EQ(Dump(Results()->Root()), db + "{Tables{orders},Procedures{p_first,p_second}}");
  TTreeListNode *first = Results()->Items(0)->Items(2)->Items(0);
  ASSERT_EQ(first->Text(), "p_first");
  Window->ShowResult(first);
  ASSERT_EQ(first->Count(), 3);
  EXPECT_EQ(first->Items(0)->Text(), "SELECT * FROM orders");
  EXPECT_EQ(first->Items(1)->Text(), "order by id;");
  EXPECT_EQ(first->Items(2)->Text(), "SELECT 1 -- Order");
  EXPECT_EQ(Window->paScriptHeader()->text(), " Procedure [p_first]");
  EXPECT_TRUE(Window->frmDDL()->Text().contains("p_first"));
  // the shown text marks every match of the object
  QStringList marked;
  for (const auto &[pos, len] : Window->frmDDL()->EditFrame()->smmEdit()->SearchMarks())
    marked << Window->frmDDL()->Text().mid(pos, len);
  EXPECT_EQ(marked, (QStringList{"order", "order", "Order"}));

  // Next Search Match goes through the matches and wraps.
  // An object reached lists its matches and stands for the first.
  Results()->SetFocusedNode(first->Items(2));
  Window->aNextMatchExecute();
  ASSERT_NE(Results()->FocusedNode(), nullptr);
  EXPECT_EQ(Results()->FocusedNode()->Text(), "SELECT total FROM orders");
  EXPECT_EQ(Results()->FocusedNode()->Parent()->Text(), "p_second");
  Window->aNextMatchExecute();
  ASSERT_NE(Results()->FocusedNode(), nullptr);
  EXPECT_EQ(Results()->FocusedNode()->Parent()->Text(), "orders");
  Window->show();
  Process();
  Shoot(Window, "metadata-search");

  // The same database with the same settings is not searched again.
  Window->SetSearchInfo(Window->SearchInfo());
  Window->SetManagerDatabase(Db);
  EXPECT_TRUE(Window->ThreadTerminated());
  EXPECT_EQ(Results()->Count(), 1);
}

TEST_F(MetaSearchTest, TheFindWindowForgetsTheSearchedDatabaseOnceItsRegistrationGoes) {
  ASSERT_TRUE(Search("orders"));
  std::unique_ptr<TfmFindText> before(CreateForm<TfmFindText>());
  EXPECT_EQ(before->GetDatabase(), Db) << "the next search starts in the searched database";
  before.reset();
  Window->Free();
  Window = nullptr;
  Process();
  Repository().Databases()->Delete(Repository().Databases()->IndexOf(Db));
  Db = nullptr;
  EXPECT_EQ(FindSearchInfo().Database, nullptr);
  std::unique_ptr<TfmFindText> after(CreateForm<TfmFindText>());
  EXPECT_EQ(after->GetDatabase(), nullptr);
}

// Tools > Search in Metadata... and the window's own Search ask for a
// metadata search alone: the find window shows no page for a text search,
// which would close it and search nothing.
TEST_F(MetaSearchTest, TheSearchCommandsAskForAMetadataSearchAlone) {
  ASSERT_TRUE(Search("orders"));
  QStringList seen;
  const char *texts[] = {"total", "order by"};
  int asked = 0;
  SetDialogRunHook([&](QDialog *dialog) {
    QTimer::singleShot(0, dialog, [&, dialog] {
      if (auto *find = qobject_cast<TfmFindText *>(dialog)) {
        QTabWidget *pages = find->findChild<QTabWidget *>();
        seen << QStringLiteral("%1|%2|%3|%4")
                    .arg(find->windowTitle(), pages->tabBar()->isHidden() ? "no tabs" : "tabs",
                         find->FindInMetaData() ? "metadata" : "text",
                         find->laTextToSearch()->isVisible() ? "Text to search" : "-");
        find->SetDatabase(Db);
        find->cbFind()->setEditText(QString::fromLatin1(texts[asked++ % 2]));
        find->buNext()->click();
      }
      if (dialog->isVisible())
        dialog->reject();
    });
  });
  // The search goes to the open search window.
  Window->show();
  Process();
  const auto searched = [this] {
    if (!WaitUntil([this] { return Window->ThreadTerminated(); }))
      return std::string("still searching");
    return Dump(Results()->Root());
  };
  const std::string db = Db->Alias().toStdString();
  Window->aSearch()->trigger();
  EXPECT_EQ(searched(), db + "{Tables{orders},Procedures{p_second}}");
  SearchInMetadata(QString());
  Dialogs.Install();
  EXPECT_EQ(searched(), db + "{Procedures{p_first}}");
  EXPECT_EQ(seen.join('\n').toStdString(), "Search in Metadata|no tabs|metadata|Text to search\n"
                                           "Search in Metadata|no tabs|metadata|Text to search");
}

// Tools > Search in Metadata... finds a text as a definition writes it: a
// name with a backquote where the backquote stands doubled, a comment or a
// string with a quote or a backslash where the quote stands doubled or
// escaped and the backslash escaped. The written text as typed is found as
// it stands.
TEST_F(MetaSearchTest, ATextIsFoundWhereADefinitionWritesItQuoted) {
  ASSERT_EQ(Scratch->Exec("CREATE TABLE `ta``b` (id INT); "
                          "CREATE VIEW `vi``ew` AS SELECT id FROM `ta``b`; "
                          "CREATE TABLE notes (id INT COMMENT 'a \\\\ b') "
                          "COMMENT 'the client''s notes'; "
                          "CREATE PROCEDURE p_says() SELECT 'it\\'s', 'the client''s' FROM notes"),
            "");
  QString typed;
  SetDialogRunHook([&](QDialog *dialog) {
    QTimer::singleShot(0, dialog, [&, dialog] {
      if (auto *find = qobject_cast<TfmFindText *>(dialog)) {
        find->SetDatabase(Db);
        find->cbFind()->setEditText(typed);
        find->buNext()->click();
      }
      if (dialog->isVisible())
        dialog->reject();
    });
  });
  Window->show();
  Process();
  const std::string db = Db->Alias().toStdString();
  const struct {
    const char *Typed;
    const char *Found;
    const char *Marked; // in the first object's definition
  } cases[] = {
      {"ta`b", "{Tables{ta`b},Views{vi`ew}}", "ta``b"},
      {"TA`B", "{Tables{ta`b},Views{vi`ew}}", "ta``b"},
      {"`ta``b`", "{Tables{ta`b},Views{vi`ew}}", "`ta``b`"},
      {"client's", "{Tables{notes},Procedures{p_says}}", "client''s"},
      {"a \\ b", "{Tables{notes}}", "a \\\\ b"},
      {"IT'S", "{Procedures{p_says}}", "it\\'s"},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.Typed);
    typed = QString::fromLatin1(c.Typed);
    SearchInMetadata(QString());
    ASSERT_TRUE(WaitUntil([this] { return Window->ThreadTerminated(); }));
    EXPECT_EQ(Dump(Results()->Root()), db + c.Found);
    TTreeListNode *kind = nullptr;
    for (int i = 0; Results()->Count() && i < Results()->Items(0)->Count(); ++i)
      if (!kind && Results()->Items(0)->Items(i)->Count())
        kind = Results()->Items(0)->Items(i);
    ASSERT_TRUE(kind);
    Window->ShowResult(kind->Items(0));
    ASSERT_GE(kind->Items(0)->Count(), 1);
    QStringList marked;
    for (const auto &[pos, len] : Window->frmDDL()->EditFrame()->smmEdit()->SearchMarks())
      marked << Window->frmDDL()->Text().mid(pos, len);
    EXPECT_TRUE(marked.contains(QString::fromLatin1(c.Marked))) << marked.join('|').toStdString();
  }
  Dialogs.Install();
}

// A trigger of a table whose name holds " on " is shown and opened as that
// table's trigger: "tr x on ch on x" is "tr x" of "ch on x".
TEST_F(MetaSearchTest, ATriggerOfATableNamedWithOnIsShownAndOpened) {
  ASSERT_EQ(Scratch->Exec("CREATE TABLE `ch on x` (a INT); CREATE TRIGGER `tr x` BEFORE INSERT "
                          "ON `ch on x` FOR EACH ROW SET @needle = 1"),
            "");
  ASSERT_TRUE(Search("needle"));
  TTreeListNode *triggers = nullptr;
  for (int i = 0; Results()->Count() && i < Results()->Items(0)->Count(); ++i)
    if (Results()->Items(0)->Items(i)->Text() == QLatin1String("Triggers"))
      triggers = Results()->Items(0)->Items(i);
  ASSERT_TRUE(triggers && triggers->Count() == 1);
  TTreeListNode *trigger = triggers->Items(0);
  ASSERT_EQ(trigger->Text(), "tr x on ch on x");
  Window->ShowResult(trigger);
  EXPECT_TRUE(Window->frmDDL()->Text().contains("@needle"))
      << Window->frmDDL()->Text().toStdString();
  QStringList opened;
  const auto saved = FrameExplorerLinks().OpenObject;
  FrameExplorerLinks().OpenObject = [&opened](TExplorerObject *object, bool) {
    opened << object->Name() + '|' + object->ParentName();
    return true;
  };
  Window->show();
  triggers->SetExpanded(true);
  Process();
  const QModelIndex index = Results()->Model()->IndexOf(trigger);
  Results()->scrollTo(index);
  QTest::mouseDClick(Results()->viewport(), Qt::LeftButton, {},
                     Results()->visualRect(index).center());
  Process();
  FrameExplorerLinks().OpenObject = saved;
  EXPECT_EQ(opened.join(',').toStdString(), "tr x|ch on x");
}

TEST_F(MetaSearchTest, AnUpwardSearchReversesEachKind) {
  ASSERT_TRUE(Search("orders", 0));
  const std::string db = Db->Alias().toStdString();
  EXPECT_EQ(Dump(Results()->Root()), db + "{Tables{orders},Procedures{p_second,p_first}}");
}

TEST_F(MetaSearchTest, EndStatesOfASearch) {
  ASSERT_TRUE(Search("no such text"));
  EXPECT_EQ(Window->frmDDL()->Message(), "String 'no such text' was not found in metadata.");
  EXPECT_EQ(Results()->Count(), 0);
  EXPECT_FALSE(Window->aNextMatch()->isEnabled());

  // Stopped at once: only the interruption is reported, and the same
  // settings search again.
  TSearchInfo info = Window->SearchInfo();
  info.TextToSearch = QStringLiteral("orders");
  Window->SetSearchInfo(info);
  Window->SetManagerDatabase(Db);
  Window->StopThread(true);
  ASSERT_TRUE(WaitUntil([this] { return Window->ThreadTerminated(); }));
  Process();
  EXPECT_EQ(Window->StatusText(), "Interrupted by user!");
  EXPECT_TRUE(Window->ThreadStopped());
  Window->SetSearchInfo(info);
  Window->SetManagerDatabase(Db);
  EXPECT_FALSE(Window->ThreadStopped());
  ASSERT_TRUE(WaitUntil([this] { return Window->ThreadTerminated(); }));
  EXPECT_TRUE(Window->SomethingFound());
}

// The results box on the toolbar holds the same tree; a focus in either
// tree moves to the same place in the other.
TEST_F(MetaSearchTest, TheResultsBoxFollowsTheResultsTree) {
  ASSERT_TRUE(Search("ORDER"));
  TBarTreeCombo *box = Window->bccResults();
  TTreeList *dropDown = box->Tree();
  EXPECT_TRUE(box->Visible());
  EXPECT_EQ(Dump(dropDown->Root()), Dump(Results()->Root()));

  TTreeListNode *first = Results()->Items(0)->Items(2)->Items(0);
  Results()->SetFocusedNode(first);
  ASSERT_NE(dropDown->FocusedNode(), nullptr);
  EXPECT_EQ(dropDown->FocusedNode(), Window->CorrespondingNode(dropDown, first));
  EXPECT_EQ(box->Text(), "p_first");

  // The matching lines appear in both trees once the object is shown.
  Window->ShowResult(first);
  TTreeListNode *copy = Window->CorrespondingNode(dropDown, first);
  ASSERT_EQ(copy->Count(), 3);
  EXPECT_EQ(copy->Items(1)->Text(), "order by id;");

  // Choosing a match in the drop-down focuses it in the results and moves
  // the editor to it.
  dropDown->SetFocusedNode(copy->Items(1));
  box->OnChange(box);
  ASSERT_EQ(Results()->FocusedNode(), first->Items(1));
  EXPECT_EQ(Window->frmDDL()->Text().mid(Window->frmDDL()->EditFrame()->smmEdit()->CaretPos(), 5),
            "order");

  // A new search empties and hides the box until something is found.
  TSearchInfo info = Window->SearchInfo();
  info.TextToSearch = QStringLiteral("no such text");
  Window->SetSearchInfo(info);
  Window->SetManagerDatabase(Db);
  EXPECT_FALSE(box->Visible());
  ASSERT_TRUE(WaitUntil([this] { return Window->ThreadTerminated(); }));
  EXPECT_FALSE(box->Visible());
  EXPECT_EQ(dropDown->Count(), 0);
}

// Many found objects reach the window in batches: every one appears once, in
// its kind, in the search's order, in both trees.
TEST_F(MetaSearchTest, ManyFoundObjectsAppearOnceInOrderInBothTrees) {
  QString sql;
  for (int i = 0; i < 120; ++i)
    sql += QStringLiteral("CREATE TABLE w%1 (needle_%1 INT); "
                          "CREATE VIEW wv%1 AS SELECT needle_%1 FROM w%1; ")
               .arg(i, 3, 10, QLatin1Char('0'));
  ASSERT_EQ(Scratch->Exec(sql), "");
  for (const TStringSearchOptions options :
       {TStringSearchOptions(soDown), TStringSearchOptions(0)}) {
    ASSERT_TRUE(Search("needle_", options));
    EXPECT_EQ(Window->StatusText(), "Process completed successfully!");
    QStringList tables, views;
    for (int i = 0; i < 120; ++i) {
      tables << QStringLiteral("w%1").arg(i, 3, 10, QLatin1Char('0'));
      views << QStringLiteral("wv%1").arg(i, 3, 10, QLatin1Char('0'));
    }
    if (!(options & soDown)) {
      std::reverse(tables.begin(), tables.end());
      std::reverse(views.begin(), views.end());
    }
    const std::string db = Db->Alias().toStdString();
    const std::string expected = db + "{Tables{" + tables.join(',').toStdString() + "},Views{" +
                                 views.join(',').toStdString() + "}}";
    EXPECT_EQ(Dump(Results()->Root()), expected);
    EXPECT_EQ(Dump(Window->bccResults()->Tree()->Root()), expected);
  }
}

TEST_F(MetaSearchTest, TriggersAndEventsAreSearchedByTheirBodies) {
  ASSERT_EQ(Scratch->Exec("CREATE TABLE audit (n INT); "
                          "CREATE TRIGGER t_orders AFTER INSERT ON orders FOR EACH ROW\n"
                          "  INSERT INTO audit VALUES (NEW.id + 7001); "
                          "CREATE EVENT e_sweep ON SCHEDULE EVERY 1 DAY DISABLE DO\n"
                          "  DELETE FROM audit WHERE n = 7001"),
            "");
  ASSERT_TRUE(Search("7001"));
  EXPECT_EQ(Window->StatusText(), "Process completed successfully!");
  const std::string db = Db->Alias().toStdString();
  EXPECT_EQ(Dump(Results()->Root()),
            db + "{Scheduled Events{e_sweep},Triggers{t_orders on orders}}");
  TTreeListNode *kinds = Results()->Items(0);
  TTreeListNode *trigger = kinds->Items(kinds->Count() - 1)->Items(0);
  ASSERT_EQ(trigger->Text(), "t_orders on orders");
  Window->ShowResult(trigger);
  EXPECT_EQ(Window->paScriptHeader()->text(), " Trigger [t_orders on orders]");
  ASSERT_EQ(trigger->Count(), 1);
  EXPECT_EQ(trigger->Items(0)->Text(), "INSERT INTO audit VALUES (NEW.id + 7001)");
}

// A search that could not run says why where the results would be: an
// unreadable regular expression said "String '...' was not found in
// metadata." there, with its error in the status bar alone.
TEST_F(MetaSearchTest, ASearchThatCannotRunSaysWhyInsteadOfNotFound) {
  Window->show();
  Process();
  const struct {
    const char *Text;
    bool RegExpr;
    const char *Message;
  } cases[] = {
      {"ord[e]r", true, nullptr},
      {"order(", false, "String 'order(' was not found in metadata."},
      {"order(", true, "Error: Invalid regular expression: missing closing parenthesis"},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(std::string(c.Text) + (c.RegExpr ? " (regular expression)" : ""));
    SetDialogRunHook([&](QDialog *dialog) {
      QTimer::singleShot(0, dialog, [&, dialog] {
        if (auto *find = qobject_cast<TfmFindText *>(dialog)) {
          find->SetDatabase(Db);
          find->cbFind()->setEditText(QString::fromLatin1(c.Text));
          find->findChild<QCheckBox *>(QStringLiteral("chReg"))->setChecked(c.RegExpr);
          find->buNext()->click();
        }
        if (dialog->isVisible())
          dialog->reject();
      });
    });
    Window->aSearch()->trigger();
    SetDialogRunHook(nullptr);
    ASSERT_TRUE(WaitUntil([this] { return Window->ThreadTerminated(); }));
    Process();
    if (c.Message) {
      EXPECT_FALSE(Window->SomethingFound());
      EXPECT_EQ(Window->frmDDL()->Message().toStdString(), c.Message);
    } else {
      EXPECT_TRUE(Window->SomethingFound());
      EXPECT_EQ(Window->StatusText(), "Process completed successfully!");
    }
  }
  Shoot(Window, "metadata-search-bad-expression");
}

// A search that finds nothing, after one that showed an object, keeps
// nothing of that result: no object's name above an empty text, and its
// message without the picture of a search still running.
TEST_F(MetaSearchTest, ASearchThatFindsNothingKeepsNothingOfTheLastResult) {
  Window->show();
  ASSERT_TRUE(Search("ORDER"));
  Window->ShowResult(Results()->Items(0)->Items(2)->Items(0));
  ASSERT_EQ(Window->paScriptHeader()->text(), " Procedure [p_first]");
  QWidget *spinner = Window->frmDDL()->findChild<QWidget *>(QStringLiteral("RefreshAVI"));
  ASSERT_NE(spinner, nullptr);
  for (const char *text : {"no such text", "nor this"}) {
    SCOPED_TRACE(text);
    ASSERT_TRUE(Search(text));
    Process();
    EXPECT_EQ(Window->frmDDL()->Message(),
              QStringLiteral("String '%1' was not found in metadata.").arg(text));
    EXPECT_EQ(Window->paScriptHeader()->text(), QString());
    EXPECT_EQ(Window->frmDDL()->Text(), QString());
    EXPECT_FALSE(spinner->isVisible());
  }
  Shoot(Window, "metadata-search-nothing-found");
  // A search that runs again shows the picture.
  Window->frmDDL()->Start(QStringLiteral("Please wait..."));
  EXPECT_TRUE(spinner->isVisible());
  Window->frmDDL()->Stop();
}
