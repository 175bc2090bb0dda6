// The explorer with its script folders read from disk, scripts moved and
// dropped through the tree, and the search bar, against the sandbox.

#include "frames/DDLFrame.h"
#include "frames/EditFm.h"
#include "frames/FindTextF.h"
#include "explorer/ExplorerSearch.h"
#include "explorer/ExplorerDatabase.h"
#include "explorer/ExplorerScripts.h"
#include "platform/ui/BarManager.h"
#include "platform/ui/Splitter.h"
#include "tests/explorer/ExplorerTestSupport.h"
#include "tests/support/WindowShots.h"

#include "foundation/forms/krDialogs.h"
#include "appcore/RegistrationRules.h"
#include "frames/controls/cxDvsEdit.h"
#include "registration/ConnectFm.h"
#include "registration/MyRegDBOptionsF.h"
#include "shell/OkCancelFr.h"

#include <QCheckBox>
#include <QComboBox>
#include <QApplication>
#include <QTimer>
#include <QDir>
#include <QFileDialog>
#include <QPushButton>
#include <QFile>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QScreen>
#include <QStyleOptionViewItem>
#include <QTabBar>
#include <QTabWidget>
#include <QTemporaryDir>

namespace {

std::string S(const QString &s) {
  return s.toStdString();
}

void Touch(const QString &path) {
  QDir().mkpath(QFileInfo(path).path());
  QFile file(path);
  ASSERT_TRUE(file.open(QIODevice::WriteOnly)) << S(path);
  file.write("select 1;");
}

class ExplorerUserFoldersTest : public ExplorerSandboxTest {
protected:
  // The search field of the connected explorer, the database's node focused.
  QLineEdit *ShowSearchField() {
    ShowAndConnect(Shop());
    Explorer()->SearchPanel()->SetVisible(true);
    Process();
    Tree()->SetFocusedNode(DatabaseNode(Shop()));
    return Explorer()->findChild<QLineEdit *>("beSearchControl");
  }
  void SetUp() override {
    ExplorerSandboxTest::SetUp();
    ASSERT_TRUE(Dir.isValid());
    Scripts = Dir.path() + "/scripts/";
    SetDBStringSetting(Shop(), "ScriptDir", Scripts);
  }
  TTreeListNode *LocalScripts() { return Folder(Shop(), skLocalScripts); }
  // The registration dialog of the shop database from its command: the
  // action fills it in, then OK; the message boxes get Dialogs' answers.
  void EditRegistration(const std::function<void(TfmMyRegDBOptions *)> &action) {
    QTimer::singleShot(0, [action] {
      auto *options = qobject_cast<TfmMyRegDBOptions *>(QApplication::activeModalWidget());
      ASSERT_NE(options, nullptr);
      action(options);
      options->OkCancel()->buOK()->click();
      if (options->isVisible())
        options->done(mrCancel);
    });
    Tree()->ClearSelectionOfNodes();
    Tree()->SetFocusedNode(DatabaseNode(Shop()));
    Explorer()->UpdateActions();
    Explorer()->Action("aDBRegInfo")->trigger();
  }

  QTemporaryDir Dir;
  QString Scripts;
};

TEST_F(ExplorerUserFoldersTest, MissingLocalScriptDirectoryIsMadeAndFilesShowAfterARefresh) {
  ShowAndConnect(Shop());
  ASSERT_NE(LocalScripts(), nullptr);
  EXPECT_TRUE(QFileInfo(Scripts).isDir());
  EXPECT_EQ(LocalScripts()->Count(), 0);
  Touch(Scripts + "daily.sql");
  Touch(Scripts + ".hidden.sql");
  Touch(Scripts + "reports/monthly.sql");
  Explorer()->FillUserFolder(LocalScripts(), skLocalScripts, Shop());
  EXPECT_EQ(Texts(Tree(), LocalScripts()), (QStringList{"reports", "daily.sql"}));
  EXPECT_EQ(Texts(Tree(), Child(LocalScripts(), "reports")), (QStringList{"monthly.sql"}));
}

// A link in the scripts directory back to a directory above it, as a
// shared folder may hold one, shows as a folder and is not read again; the
// directory was read round through the link until the system refused to
// follow more links, so connecting nested the link's folder forty times
// deep, and two such links in one folder held the program without end.
TEST_F(ExplorerUserFoldersTest, ALinkBackUpTheScriptsDirectoryIsNotReadRound) {
  Touch(Scripts + "daily/a.sql");
  ASSERT_TRUE(QFile::link(Scripts, Scripts + "daily/up"));
  ShowAndConnect(Shop());
  TTreeListNode *daily = Child(LocalScripts(), "daily");
  ASSERT_NE(daily, nullptr);
  QStringList texts = Texts(Tree(), daily);
  texts.sort();
  EXPECT_EQ(texts, (QStringList{"a.sql", "up"}));
  TTreeListNode *up = Child(daily, "up");
  ASSERT_NE(up, nullptr);
  EXPECT_EQ(up->ImageIndex(), siLocalFolder);
  EXPECT_EQ(up->Count(), 0);
}

// Drop Script Folder on a folder that is a link to another directory
// takes the link away and leaves the directory it leads to as it was. The
// files of the directory behind the link were deleted: a link back to the
// scripts directory took scripts there with it.
TEST_F(ExplorerUserFoldersTest, DroppingALinkedScriptFolderKeepsWhatItLeadsTo) {
  Touch(Scripts + "keep.sql");
  Touch(Scripts + "daily/a.sql");
  ASSERT_TRUE(QFile::link(Scripts, Scripts + "daily/up"));
  ShowAndConnect(Shop());
  TTreeListNode *up = Child(Child(LocalScripts(), "daily"), "up");
  ASSERT_NE(up, nullptr);
  Tree()->ClearSelectionOfNodes();
  Tree()->SetFocusedNode(up);
  Explorer()->UpdateActions();
  ASSERT_TRUE(Explorer()->Action("aDropScriptFolder")->isEnabled());
  Dialogs.Answers.push_back({mrYes});
  Explorer()->Action("aDropScriptFolder")->trigger();
  EXPECT_EQ(Dialogs.Shown.size(), 1u) << S(Dialogs.Shown.join('\n'));
  EXPECT_TRUE(Dialogs.Shown.first().startsWith("Are you sure you wish to delete script folder"));
  EXPECT_FALSE(QFileInfo(Scripts + "daily/up").isSymLink());
  EXPECT_TRUE(QFile::exists(Scripts + "keep.sql"));
  EXPECT_TRUE(QFile::exists(Scripts + "daily/a.sql"));
  EXPECT_EQ(Texts(Tree(), Child(LocalScripts(), "daily")), (QStringList{"a.sql"}));
}

TEST_F(ExplorerUserFoldersTest, AMoveOntoAnExistingScriptIsRefusedAndShown) {
  Touch(Scripts + "a.sql");
  Touch(Scripts + "sub/a.sql");
  Touch(Scripts + "b.sql");
  ShowAndConnect(Shop());
  TTreeListNode *sub = Child(LocalScripts(), "sub");
  ASSERT_NE(sub, nullptr);
  Explorer()->MoveScript(sub, Child(LocalScripts(), "a.sql"));
  EXPECT_EQ(Dialogs.Shown, (QStringList{"Script with the same name already exists!"}));
  EXPECT_TRUE(QFile::exists(Scripts + "a.sql"));
  EXPECT_NE(Child(LocalScripts(), "a.sql"), nullptr);

  Explorer()->MoveScript(Child(LocalScripts(), "sub"), Child(LocalScripts(), "b.sql"));
  EXPECT_TRUE(QFile::exists(Scripts + "sub/b.sql"));
  EXPECT_EQ(Child(LocalScripts(), "b.sql"), nullptr);
  EXPECT_EQ(Texts(Tree(), Child(LocalScripts(), "sub")), (QStringList{"a.sql", "b.sql"}));
}

TEST_F(ExplorerUserFoldersTest, DroppingScriptsStopsAtTheWindowThatRefuses) {
  for (const char *name : {"a.sql", "b.sql", "c.sql"})
    Touch(Scripts + name);
  ShowAndConnect(Shop());
  ExplorerEntryPoints().CloseScriptWindows = [](const QString &path) {
    return !path.endsWith("b.sql");
  };
  Tree()->SetMultiSelect(true);
  Tree()->ClearSelectionOfNodes();
  for (const char *name : {"a.sql", "b.sql", "c.sql"})
    Tree()->SelectNode(Child(LocalScripts(), name), true);
  Dialogs.Answers.push_back({mrYes});
  Explorer()->DropScripts();
  EXPECT_EQ(Dialogs.Shown, (QStringList{"Are you sure you wish to delete selected scripts?"}));
  EXPECT_FALSE(QFile::exists(Scripts + "a.sql"));
  EXPECT_TRUE(QFile::exists(Scripts + "b.sql"));
  EXPECT_TRUE(QFile::exists(Scripts + "c.sql"));
  EXPECT_EQ(Texts(Tree(), LocalScripts()), (QStringList{"b.sql", "c.sql"}));
}

TEST_F(ExplorerUserFoldersTest, TypingInTheSearchFieldFocusesTheFirstMatch) {
  QLineEdit *edit = ShowSearchField();
  ASSERT_NE(edit, nullptr);
  QTest::keyClicks(edit, "ORDERS");
  ASSERT_NE(Tree()->FocusedNode(), nullptr);
  EXPECT_EQ(S(Tree()->FocusedNode()->Text()), "orders");
  EXPECT_EQ(S(Explorer()->SearchText()), "ORDERS");
  Shoot(Explorer(), "explorer-search");
  TTreeListNode *first = Tree()->FocusedNode();
  Explorer()->Action("aSearchNext")->trigger();
  TTreeListNode *second = Tree()->FocusedNode();
  ASSERT_NE(second, first);
  EXPECT_TRUE(second->Text().contains("orders", Qt::CaseInsensitive)) << S(second->Text());
  // Enter searches again from the focused node, which matches.
  QTest::keyClick(edit, Qt::Key_Return);
  EXPECT_EQ(Tree()->FocusedNode(), second);

  // No caption holds the upper-case text.
  Options()->SetUseCaseSensitiveSearch(true);
  Explorer()->SearchAgain("ORDERS");
  EXPECT_EQ(Tree()->FocusedNode(), second);
  Options()->SetUseCaseSensitiveSearch(false);

  TTreeListNode *focused = Tree()->FocusedNode();
  Options()->SetRenameInPlace(true);
  Tree()->SetEditing(true);
  ASSERT_TRUE(Tree()->ShowEditor(focused)) << S(focused->Text());
  EXPECT_EQ(Explorer()->SearchNode(nullptr, 1, true), nullptr);
  EXPECT_EQ(Tree()->FocusedNode(), focused);
}

// Escape in the search field or in the tree is no command of the explorer:
// it stays shown, with the text and the node found.
TEST_F(ExplorerUserFoldersTest, EscapeLeavesTheExplorerShown) {
  QLineEdit *edit = ShowSearchField();
  ASSERT_NE(edit, nullptr);
  QTest::keyClicks(edit, "orders");
  ASSERT_NE(Tree()->FocusedNode(), nullptr);
  for (QWidget *target : {static_cast<QWidget *>(edit), static_cast<QWidget *>(Tree())}) {
    QTest::keyClick(target, Qt::Key_Escape);
    Process();
    EXPECT_TRUE(Explorer()->isVisible()) << S(target->objectName());
    Explorer()->show();
  }
  EXPECT_EQ(S(edit->text()), "orders");
  EXPECT_EQ(S(Tree()->FocusedNode()->Text()), "orders");
}

// The match is drawn highlighted in the focused caption; a text that matches
// nothing leaves the focus where it was and no highlight on the screen (what
// the window shows, not a fresh drawing of it).
TEST_F(ExplorerUserFoldersTest, ATextThatMatchesNothingLeavesNoHighlightDrawn) {
  ShowAndConnect(Shop());
  Explorer()->SearchPanel()->SetVisible(true);
  Explorer()->resize(320, 560);
  Process();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(Explorer()));
  QLineEdit *edit = Explorer()->findChild<QLineEdit *>("beSearchControl");
  ASSERT_NE(edit, nullptr);
  Tree()->SetFocusedNode(DatabaseNode(Shop()));
  const auto shown = [&] {
    Process();
    TTreeListNode *node = Object(Shop(), 1, "orders");
    const QRect row = Tree()->visualRect(Tree()->Model()->IndexOf(node));
    const QPoint at = Tree()->viewport()->mapTo(Explorer()->window(), row.topLeft());
    // The offscreen screen hands out what the window's backing store holds.
    return Explorer()
        ->screen()
        ->grabWindow(Explorer()->window()->winId(), at.x(), at.y(), row.width(), row.height())
        .toImage();
  };
  QTest::keyClicks(edit, "rde");
  ASSERT_NE(Tree()->FocusedNode(), nullptr);
  ASSERT_EQ(S(Tree()->FocusedNode()->Text()), "orders");
  const QImage highlighted = shown();
  QTest::keyClicks(edit, "zz");
  EXPECT_EQ(S(Tree()->FocusedNode()->Text()), "orders");
  const QImage afterNoMatch = shown();
  Shoot(Explorer(), "explorer-search-no-match");
  // The same node, selected, as it is drawn without a search.
  QTest::keyClick(edit, Qt::Key_A, Qt::ControlModifier);
  QTest::keyClick(edit, Qt::Key_Backspace);
  ASSERT_TRUE(Explorer()->SearchText().isEmpty());
  ASSERT_EQ(S(Tree()->FocusedNode()->Text()), "orders");
  const QImage plain = shown();
  ASSERT_FALSE(plain.isNull());
  EXPECT_NE(highlighted, plain);
  EXPECT_EQ(afterNoMatch, plain);
}

// The inked columns at the right end of a row's text and how high their ink
// stands: the three dots of an ellipsis sit low on the line, letters do not.
struct TRowEnd {
  int LastInk = -1;
  int Height = 0;
};
TRowEnd RowEnd(const QImage &row) {
  const QColor back(row.pixel(row.width() - 2, row.height() / 2));
  auto ink = [&](int x, int y) {
    const QColor c(row.pixel(x, y));
    return qAbs(c.red() - back.red()) + qAbs(c.green() - back.green()) +
               qAbs(c.blue() - back.blue()) >
           120;
  };
  TRowEnd end;
  for (int x = row.width() - 1; x >= 0 && end.LastInk < 0; --x)
    for (int y = 1; y < row.height() - 1; ++y)
      if (ink(x, y))
        end.LastInk = x;
  if (end.LastInk < 0)
    return end;
  int top = row.height(), bottom = -1;
  for (int x = qMax(0, end.LastInk - 4); x <= end.LastInk; ++x)
    for (int y = 1; y < row.height() - 1; ++y)
      if (ink(x, y)) {
        top = qMin(top, y);
        bottom = qMax(bottom, y);
      }
  end.Height = bottom - top + 1;
  return end;
}

// A caption wider than the tree is cut short with an ellipsis also while the
// search draws its match highlighted in it, as it is without a search.
TEST_F(ExplorerUserFoldersTest, ALongCaptionWithTheSearchHighlightEndsInAnEllipsis) {
  ShowAndConnect(Shop());
  Explorer()->SearchPanel()->SetVisible(true);
  Process();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(Explorer()));
  QLineEdit *edit = Explorer()->findChild<QLineEdit *>("beSearchControl");
  ASSERT_NE(edit, nullptr);
  Tree()->SetFocusedNode(DatabaseNode(Shop()));
  QTest::keyClicks(edit, "cus");
  TTreeListNode *node = Object(Shop(), 1, "customers");
  ASSERT_EQ(Tree()->FocusedNode(), node);
  // Narrow the tree until the caption no longer fits beside its image.
  const QModelIndex index = Tree()->Model()->IndexOf(node);
  const int captionWidth = Tree()->fontMetrics().horizontalAdvance(node->Text());
  Tree()->header()->setStretchLastSection(false);
  Tree()->header()->resizeSection(0, Tree()->visualRect(index).left() + captionWidth / 2 + 24);
  const auto shown = [&] {
    Process();
    const QRect row = Tree()->visualRect(Tree()->Model()->IndexOf(node));
    const QPoint at = Tree()->viewport()->mapTo(Explorer()->window(), row.topLeft());
    return Explorer()
        ->screen()
        ->grabWindow(Explorer()->window()->winId(), at.x(), at.y(), row.width(), row.height())
        .toImage();
  };
  const QImage highlighted = shown();
  Shoot(Explorer(), "explorer-search-long-caption");
  QTest::keyClick(edit, Qt::Key_A, Qt::ControlModifier);
  QTest::keyClick(edit, Qt::Key_Backspace);
  ASSERT_TRUE(Explorer()->SearchText().isEmpty());
  ASSERT_EQ(Tree()->FocusedNode(), node);
  const QImage plain = shown();
  const TRowEnd plainEnd = RowEnd(plain);
  const TRowEnd highlightedEnd = RowEnd(highlighted);
  // Without the search the style elides the caption: its end is the dots.
  ASSERT_GT(plainEnd.LastInk, 0);
  ASSERT_LE(plainEnd.Height, 3) << "the plain caption is not elided; the check reads nothing";
  EXPECT_LE(highlightedEnd.Height, 3) << "the highlighted caption ends in letters, not an ellipsis";
  EXPECT_LE(highlightedEnd.LastInk, plainEnd.LastInk + 3);
}

// In a tree too narrow for a folder's caption and its count, the caption is
// cut short and the count stays whole after it, inside the row: the count's
// blue ink is as wide as "(N)" and ends before the row's right edge.
TEST_F(ExplorerUserFoldersTest, ANarrowTreeShortensAFoldersCaptionAndKeepsItsCountWhole) {
  ShowAndConnect(Shop());
  Process();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(Explorer()));
  TTreeListNode *tables = Folder(Shop(), 1);
  ASSERT_NE(tables, nullptr);
  Tree()->SetFocusedNode(DatabaseNode(Shop()));
  Tree()->expand(Tree()->Model()->IndexOf(tables));
  Process();
  ASSERT_GT(tables->Count(), 0);
  const QString count = QStringLiteral("(%1)").arg(tables->Count());
  QFont plain = Tree()->font();
  plain.setBold(false);
  const int countWidth = QFontMetrics(plain).horizontalAdvance(count);
  QFont bold = Tree()->font();
  bold.setBold(true);
  const int captionWidth = QFontMetrics(bold).horizontalAdvance(tables->Text());
  const QModelIndex index = Tree()->Model()->IndexOf(tables);
  QStyleOptionViewItem option;
  option.initFrom(Tree());
  option.rect = Tree()->visualRect(index);
  option.features |= QStyleOptionViewItem::HasDecoration | QStyleOptionViewItem::HasDisplay;
  option.decorationSize = Tree()->iconSize();
  const int textLeft =
      Tree()->style()->subElementRect(QStyle::SE_ItemViewItemText, &option, Tree()).left();
  // Room for most of the caption but not for the caption and the count.
  Tree()->header()->setStretchLastSection(false);
  Tree()->header()->resizeSection(0, textLeft + captionWidth + countWidth / 2);
  // The tree lays its rows out again on a zero timer and repaints after it.
  Process();
  Process();
  const QRect row = Tree()->visualRect(Tree()->Model()->IndexOf(tables));
  const QPoint at = Tree()->viewport()->mapTo(Explorer()->window(), row.topLeft());
  const QImage shown =
      Explorer()
          ->screen()
          ->grabWindow(Explorer()->window()->winId(), at.x(), at.y(), row.width(), row.height())
          .toImage();
  Shoot(Explorer(), "explorer-narrow-folder-count");
  // The count is the last run of blue columns (the folder's picture has blue
  // too, farther left).
  const auto blue = [&](int x) {
    for (int y = 1; y < shown.height() - 1; ++y) {
      const QColor c(shown.pixel(x, y));
      if (c.blue() - c.red() > 60 && c.lightness() < 200)
        return true;
    }
    return false;
  };
  int last = shown.width() - 1;
  while (last >= 0 && !blue(last))
    --last;
  ASSERT_GE(last, 0) << "no count is drawn in the row";
  int first = last;
  for (int x = last - 1; x >= 0 && first - x <= 4; --x)
    if (blue(x))
      first = x;
  EXPECT_GE(last - first + 1, countWidth - 3)
      << "the count is cut: " << last - first + 1 << " of " << countWidth << " pixels";
  EXPECT_LT(last, row.width() - 1);
}

// The input dialog answers with the next text; message boxes are recorded
// and confirmed.
void AnswerInputs(QStringList &answers, QStringList &shown) {
  SetDialogRunHook([&answers, &shown](QDialog *dialog) {
    int result = mrOk;
    if (auto *input = qobject_cast<TInputQueryForm *>(dialog)) {
      shown << dialog->windowTitle();
      if (answers.isEmpty())
        result = mrCancel;
      else if (auto *edit = qobject_cast<QLineEdit *>(input->Edit()))
        edit->setText(answers.takeFirst());
    } else if (auto *form = qobject_cast<TMessageForm *>(dialog)) {
      shown << form->Model().Message;
    }
    QMetaObject::invokeMethod(
        dialog, [dialog, result] { dialog->done(result); }, Qt::QueuedConnection);
  });
}

TEST_F(ExplorerUserFoldersTest, NewScriptsAndFoldersComeFromTheirActions) {
  ShowAndConnect(Shop());
  QStringList answers{"notes", "notes", "Reports"}, shown;
  AnswerInputs(answers, shown);
  Tree()->SetFocusedNode(LocalScripts());
  Explorer()->Action("aCreateScript")->trigger();
  EXPECT_TRUE(QFile::exists(Scripts + "notes.sql"));
  EXPECT_EQ(Texts(Tree(), LocalScripts()), (QStringList{"notes.sql"}));
  EXPECT_EQ(Calls, (QStringList{"OpenScriptFile: " + Scripts + "notes.sql"}));
  Explorer()->Action("aCreateScript")->trigger();
  EXPECT_EQ(shown.last(), "Script with the same name already exists!");
  Tree()->SetFocusedNode(LocalScripts());
  Explorer()->Action("aNewScriptFolder")->trigger();
  EXPECT_TRUE(QFileInfo(Scripts + "Reports").isDir());
  EXPECT_EQ(Texts(Tree(), LocalScripts()), (QStringList{"Reports", "notes.sql"}));
  EXPECT_EQ(shown.first(), "New Script");
}

// The panel under the tree shows at once what a script command of the
// popup made of the focused node: the folder's new script or sub-folder in
// its list, a renamed script's or folder's new name in its caption line.
TEST_F(ExplorerUserFoldersTest, ThePanelFollowsTheScriptCommandsOfTheFocusedNode) {
  Touch(Scripts + "old.sql");
  ShowAndConnect(Shop());
  if (!Explorer()->spBottom()->IsOpened())
    Explorer()->aToggleSQLAExecute();
  TBarPopupMenu *menu = Explorer()->PopupMenu(QStringLiteral("pmScripts"));
  const struct {
    const char *Node, *Item, *Answer;
    QStringList Rows;
    const char *CaptionEnd;
  } cases[] = {
      {nullptr, "bbCreateScript", "notes", {"notes.sql", "old.sql"}, "Local Scripts"},
      {nullptr, "bbCreateScriptFolder", "Reports", {"Reports", "notes.sql", "old.sql"}, nullptr},
      {"old.sql", "bbRenameScript", "daily", {}, "\\daily.sql"},
      {"Reports", "bbRenameScriptFolder", "Weekly", {}, "\\Weekly"},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.Item);
    TTreeListNode *node = c.Node ? Child(LocalScripts(), c.Node) : LocalScripts();
    ASSERT_NE(node, nullptr);
    Tree()->ClearSelectionOfNodes();
    Tree()->SetFocusedNode(node);
    Explorer()->ShowFocusedNodeDetails();
    QStringList answers{c.Answer}, shown;
    AnswerInputs(answers, shown);
    Explorer()->UpdateActions();
    Explorer()->pmScriptsPopup(menu);
    Explorer()->bmDBExplorer()->ItemByName(QLatin1String(c.Item))->Click();
    Dialogs.Install();
    Process();
    if (!c.Rows.isEmpty()) {
      EXPECT_EQ(Texts(Explorer()->tlAssistant()), c.Rows);
    }
    if (c.CaptionEnd) {
      EXPECT_TRUE(Explorer()->paObjects()->toolTip().endsWith(QLatin1String(c.CaptionEnd)))
          << S(Explorer()->paObjects()->toolTip());
    }
  }
}

// A renamed script folder takes its scripts along: they open from the new
// place, and script windows showing them are told where their files went.
TEST_F(ExplorerUserFoldersTest, ScriptsOfARenamedFolderOpenFromItsNewPlace) {
  Touch(Scripts + "sub/b.sql");
  Touch(Scripts + "sub/inner/a.sql");
  ShowAndConnect(Shop());
  ASSERT_NE(Child(LocalScripts(), "sub"), nullptr);
  QStringList renamed;
  ExplorerEntryPoints().ScriptFileRenamed = [&renamed](const QString &from, const QString &to) {
    renamed << from + " > " + to;
  };
  TBarPopupMenu *menu = Explorer()->PopupMenu(QStringLiteral("pmScripts"));
  auto popupOn = [&](TTreeListNode *node, const char *item) {
    ASSERT_NE(node, nullptr);
    Tree()->ClearSelectionOfNodes();
    Tree()->SetFocusedNode(node);
    Explorer()->UpdateActions();
    Explorer()->pmScriptsPopup(menu);
    Explorer()->bmDBExplorer()->ItemByName(QLatin1String(item))->Click();
  };
  QStringList answers{"Mäppe 1"}, shown;
  AnswerInputs(answers, shown);
  popupOn(Child(LocalScripts(), "sub"), "bbRenameScriptFolder");
  Dialogs.Install();
  EXPECT_EQ(shown, QStringList{"Rename Script folder"});
  const QString moved = Scripts + "Mäppe 1/";
  ASSERT_TRUE(QFileInfo(moved + "inner/a.sql").isFile());
  TTreeListNode *folder = Child(LocalScripts(), "Mäppe 1");
  ASSERT_NE(folder, nullptr);
  EXPECT_EQ(renamed, (QStringList{Scripts + "sub/inner/a.sql > " + moved + "inner/a.sql",
                                  Scripts + "sub/b.sql > " + moved + "b.sql"}));
  Calls.clear();
  popupOn(Child(folder, "b.sql"), "bbEditScript");
  popupOn(Child(Child(folder, "inner"), "a.sql"), "bbEditScript");
  EXPECT_EQ(Calls, (QStringList{"OpenScriptFile: " + moved + "b.sql",
                                "OpenScriptFile: " + moved + "inner/a.sql"}));
  // A new script in the inner folder goes to its directory on disk.
  answers = QStringList{"c"};
  AnswerInputs(answers, shown);
  popupOn(Child(folder, "inner"), "bbCreateScript");
  Dialogs.Install();
  EXPECT_TRUE(QFileInfo(moved + "inner/c.sql").isFile());
}

TEST_F(ExplorerUserFoldersTest, TheAssistantShowsScriptsAndNothingWhileCollapsed) {
  Touch(Scripts + "gone.sql");
  ShowAndConnect(Shop());
  TTreeListNode *script = Child(LocalScripts(), "gone.sql");
  ASSERT_NE(script, nullptr);
  if (!Explorer()->spBottom()->IsOpened())
    Explorer()->aToggleSQLAExecute();
  Tree()->SetFocusedNode(script);
  Explorer()->ShowFocusedNodeDetails();
  TBaseDDLFrame *frame = Explorer()->DDLFrame();
  ASSERT_NE(frame, nullptr);
  frame->EditFrame()->WaitForLoader();
  EXPECT_EQ(S(frame->Text()), "select 1;");
  QFile::remove(Scripts + "gone.sql");
  Explorer()->ShowFocusedNodeDetails();
  EXPECT_EQ(S(frame->Text()), S("Could not find the script file '" + Scripts + "gone.sql'!"));

  Explorer()->aToggleSQLAExecute();
  ASSERT_FALSE(Explorer()->spBottom()->IsOpened());
  Tree()->SetFocusedNode(LocalScripts());
  Explorer()->ShowFocusedNodeDetails();
  EXPECT_EQ(S(Explorer()->paObjects()->text()), "");
  Explorer()->aToggleSQLAExecute();
  EXPECT_EQ(S(Explorer()->paObjects()->text()), S(" shop\\" + LocalScripts()->Text()));
}

} // namespace

namespace {

TEST_F(ExplorerUserFoldersTest, TheLocalScriptDirectoryIsChosenAndReadAtOnce) {
  QTemporaryDir other;
  ASSERT_TRUE(other.isValid());
  Touch(other.path() + "/elsewhere.sql");
  ShowAndConnect(Shop());
  Tree()->SetFocusedNode(LocalScripts());
  QString title;
  SetDialogRunHook([&](QDialog *dialog) {
    auto *files = qobject_cast<QFileDialog *>(dialog);
    ASSERT_NE(files, nullptr);
    title = files->windowTitle();
    files->setDirectory(other.path());
    files->selectFile(other.path());
    QMetaObject::invokeMethod(
        files, [files] { static_cast<QDialog *>(files)->done(QDialog::Accepted); },
        Qt::QueuedConnection);
  });
  Explorer()->aSelectScriptDirExecute();
  Dialogs.Install();
  EXPECT_EQ(S(title), "Select Local Script Directory");
  EXPECT_EQ(S(DBScriptDir(Shop())), S(other.path() + "/"));
  EXPECT_EQ(Texts(Tree(), LocalScripts()), QStringList{"elsewhere.sql"});
}

TEST_F(ExplorerUserFoldersTest, AScriptsFolderChangedInTheRegistrationIsReadAtOnce) {
  QTemporaryDir other;
  ASSERT_TRUE(other.isValid());
  Touch(Scripts + "old.sql");
  Touch(other.path() + "/new.sql");
  ShowAndConnect(Shop());
  ASSERT_EQ(Texts(Tree(), LocalScripts()), QStringList{"old.sql"});
  EditRegistration([&](TfmMyRegDBOptions *dialog) {
    dialog->edScriptDir()->SetDirectory(other.path() + "/");
  });
  EXPECT_EQ(S(DBScriptDir(Shop())), S(other.path() + "/"));
  EXPECT_EQ(Texts(Tree(), LocalScripts()), QStringList{"new.sql"});
}

// Changed connection settings close the database the explorer's way: its
// windows are closed before it connects again with the new settings.
TEST_F(ExplorerUserFoldersTest, AReconnectAskedByTheRegistrationClosesTheDatabaseWindows) {
  ShowAndConnect(Shop());
  QStringList closed;
  ExplorerWindowLinks().CloseAllDBForms = [&](TManagerDatabase *db, bool) {
    closed << db->Alias();
    return true;
  };
  const bool compress = RegValue(Shop(), "Compress").toBool();
  Dialogs.Answers.push_back({mrYes});
  EditRegistration([](TfmMyRegDBOptions *dialog) { dialog->chUseCompress()->click(); });
  ASSERT_FALSE(Dialogs.Shown.isEmpty());
  EXPECT_TRUE(Dialogs.Shown.first().startsWith("The database connection info has been changed."))
      << S(Dialogs.Shown.join("|"));
  EXPECT_EQ(closed, QStringList{Shop()->Alias()});
  EXPECT_NE(RegValue(Shop(), "Compress").toBool(), compress);
  EXPECT_TRUE(Shop()->Active());
}

// A registration that asks for its login keeps no password; the one typed at
// its connect is no change of its settings. A display option changed in its
// registration info asks nothing, closes none of its windows, and the session
// keeps the typed password for the copies made of it.
TEST_F(ExplorerUserFoldersTest, ALoginPromptRegistrationTakesADisplayChangeWithoutReconnecting) {
  const QString password = Shop()->Password();
  Shop()->SetLoginPrompt(true);
  Shop()->SetPassword(QString());
  int asked = 0;
  SetDatabaseLoginPromptHook([&](TMetaDatabase *, QString &, QString &typed) {
    ++asked;
    typed = password;
    return true;
  });
  struct TResetHook {
    ~TResetHook() { SetDatabaseLoginPromptHook(nullptr); }
  } resetHook;
  ShowAndConnect(Shop());
  ASSERT_EQ(asked, 1);
  QStringList closed;
  ExplorerWindowLinks().CloseAllDBForms = [&](TManagerDatabase *db, bool) {
    closed << db->Alias();
    return true;
  };
  QString hidden;
  EditRegistration([&](TfmMyRegDBOptions *dialog) {
    EXPECT_TRUE(dialog->frmConnect()->edPassword()->text().isEmpty());
    ASSERT_GE(dialog->ObjectKindBoxes().size(), 2);
    QCheckBox *box = dialog->ObjectKindBoxes().at(1);
    hidden = QString::number(box->property("Kind").toInt());
    box->click();
  });
  EXPECT_TRUE(Dialogs.Shown.isEmpty()) << S(Dialogs.Shown.join("|"));
  EXPECT_TRUE(closed.isEmpty()) << S(closed.join("|"));
  EXPECT_EQ(asked, 1);
  EXPECT_TRUE(Shop()->Active());
  EXPECT_EQ(S(RegValue(Shop(), "TreeHiddenObjs").toString()), S(hidden));
  EXPECT_TRUE(Shop()->LoginPrompt());
  // a copy of the connected registration logs in as it did
  TMyDatabase copy;
  copy.AssignProperties(Shop());
  copy.SetLoginPrompt(false);
  EXPECT_NO_THROW(copy.Connect());
  EXPECT_TRUE(copy.Active());
  if (copy.Active())
    copy.Disconnect();
  EXPECT_EQ(asked, 1);
}

TEST_F(ExplorerUserFoldersTest, FindObjectFocusesMatchesOneAfterAnother) {
  ShowAndConnect(Shop());
  Tree()->SetFocusedNode(DatabaseNode(Shop()));
  SetDialogRunHook([](QDialog *dialog) {
    auto *find = qobject_cast<TfmFindText *>(dialog);
    ASSERT_NE(find, nullptr);
    // The window searches the tree alone: no page of a metadata search
    // (whose confirmation would do nothing here).
    EXPECT_EQ(S(find->windowTitle()), "Find Object");
    EXPECT_TRUE(find->findChild<QTabWidget *>()->tabBar()->isHidden());
    EXPECT_FALSE(find->FindInMetaData());
    // Once shown (showing loads the last search), the text is typed and Find Next pressed.
    QMetaObject::invokeMethod(
        find,
        [find] {
          find->cbFind()->setEditText("ORD");
          find->chCase()->setChecked(false);
          find->buNext()->click();
          if (find->isVisible())
            find->done(mrCancel);
        },
        Qt::QueuedConnection);
  });
  Explorer()->aFindExecute();
  Dialogs.Install();
  ASSERT_NE(Tree()->FocusedNode(), nullptr);
  EXPECT_EQ(S(Tree()->FocusedNode()->Text()), "orders");
  ASSERT_NE(Explorer()->Finder(), nullptr);
  EXPECT_EQ(Explorer()->Finder()->FoundKind(), int(enkItem));
  Explorer()->aFindNextExecute();
  EXPECT_EQ(S(Tree()->FocusedNode()->Text()), "v_orders");
}

// Find Object searches with what the window was given: whole words, a
// regular expression; folders of objects are no objects found, and when
// nothing (more) matches the user is told and the focus stays.
TEST_F(ExplorerUserFoldersTest, FindObjectTakesTheWindowsOptionsAndSaysWhenNothingIsFound) {
  ShowAndConnect(Shop());
  const struct {
    const char *Text;
    bool Whole, RegExp;
    const char *First, *Next; // nullptr: "Object not found!"
  } cases[] = {
      {"orders", true, false, "orders", "tr_orders_bi on orders"},
      {"^v_o", false, true, "v_orders", nullptr},
      {"Tables", false, false, nullptr, nullptr},
      {"zz", false, false, nullptr, nullptr},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.Text);
    TTreeListNode *start = DatabaseNode(Shop());
    Tree()->ClearSelectionOfNodes();
    Tree()->SetFocusedNode(start);
    QStringList told;
    SetDialogRunHook([&](QDialog *dialog) {
      if (auto *form = qobject_cast<TMessageForm *>(dialog))
        told << form->Model().Message;
      auto *find = qobject_cast<TfmFindText *>(dialog);
      QMetaObject::invokeMethod(
          dialog,
          [dialog, find, &c] {
            if (find) {
              find->cbFind()->setEditText(QString::fromUtf8(c.Text));
              find->chCase()->setChecked(false);
              find->chWhole()->setChecked(c.Whole);
              find->chReg()->setChecked(c.RegExp);
              find->buNext()->click();
            }
            if (dialog->isVisible())
              dialog->done(find ? mrCancel : mrOk);
          },
          Qt::QueuedConnection);
    });
    const auto focused = [&] { return S(Tree()->FocusedNode()->Text()); };
    Explorer()->aFindExecute();
    EXPECT_EQ(focused(), c.First ? c.First : S(start->Text()));
    EXPECT_EQ(told, c.First ? QStringList() : QStringList{"Object not found!"});
    if (c.First) {
      Explorer()->aFindNextExecute();
      EXPECT_EQ(focused(), c.Next ? c.Next : c.First);
      EXPECT_EQ(told, c.Next ? QStringList() : QStringList{"Object not found!"});
    }
    Dialogs.Install();
  }
}

} // namespace
