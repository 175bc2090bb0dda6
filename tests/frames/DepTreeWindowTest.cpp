// The dependency tree window against a scratch database of the sandbox:
// one load of the whole graph, roots by click and through the history,
// layouts, a rename from the explorer, pictures written and read back, and
// a database that cannot be reached.

#include "frames/MyDepTreeF.h"

#include "appcore/MyClassFactory.h"

#include "appcore/ToolOptions.h"
#include "frames/DepTreeView.h"
#include "frames/FrameExplorerLinks.h"
#include "platform/ui/BarManager.h"
#include "platform/ui/ImageList.h"
#include "platform/ui/SkinController.h"
#include "platform/ui/StatusBar.h"
#include "platform/ui/TreeList.h"
#include "shell/AdvancedImageComboBox.h"
#include "shell/VantixBaseF.h"
#include "shell/WindowMessages.h"

#include "tests/frames/DBDependTestSupport.h"
#include "tests/support/ColourContrast.h"
#include "tests/support/TemplateFiles.h"
#include "tests/support/WindowShots.h"
#include "tests/support/WaitUntil.h"

#include <QAction>
#include <QElapsedTimer>
#include <QFileDialog>
#include <QImage>
#include <QImageReader>
#include <QProcess>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>

namespace {

using tessaly::test::WaitUntil;

std::string Titles(const QList<TDepTreeEntry> &entries) {
  QStringList out;
  for (const TDepTreeEntry &e : entries)
    out << e.first;
  return out.join(',').toStdString();
}

class DepTreeWindowTest : public DBDependTest {
protected:
  void SetUp() override {
    DBDependTest::SetUp();
    if (HasFatalFailure())
      return;
    Settings().Tools()->SetShowDepsFromOtherDB(false);
    Settings().Tools()->SetDepTreeViewStyle(dtBoth);
    Scratch = std::make_unique<tessaly::test::ScratchDatabase>(Sandbox);
    ASSERT_EQ(Scratch->Exec("CREATE TABLE t (a INT); CREATE VIEW v AS SELECT a FROM t; "
                            "CREATE VIEW w AS SELECT a FROM v; "
                            "CREATE PROCEDURE p() SELECT * FROM w"),
              "");
    Db = Connected(QStringLiteral("deps"), Scratch->Name());
    Window = CreateForm<TfmMyDepTree>();
    Window->resize(700, 420);
  }
  void TearDown() override {
    if (Window)
      Window->Free();
    Process();
    DBDependTest::TearDown();
    Scratch.reset();
  }
  bool Load() {
    Window->SetManagerDatabase(Db);
    return WaitUntil([this] { return Window->ThreadTerminated(); });
  }
  QString Root() const {
    return Window->dtvDep()->Root() ? Window->dtvDep()->Root()->Title() : QString();
  }
  void Click(const char *title, int image) {
    Window->ItemClick(Window->dtvDep()->FindItem(QString::fromUtf8(title), image));
  }

  std::unique_ptr<tessaly::test::ScratchDatabase> Scratch;
  TMyDatabase *Db = nullptr;
  TfmMyDepTree *Window = nullptr;
};

} // namespace

TEST_F(DepTreeWindowTest, OneLoadThenRootsByClickAndHistory) {
  ASSERT_TRUE(Load());
  EXPECT_EQ(Window->StatusText(), "Process completed successfully!");
  ASSERT_TRUE(Window->SetObject("v", 28));
  EXPECT_EQ(Root(), "v");
  // What v depends on to the left, what depends on it to the right.
  QStringList boxes;
  for (const TDepBox &box : Window->dtvDep()->Layout().Boxes())
    boxes << box.Item->Title() + (box.Left ? "<" : ">");
  EXPECT_EQ(boxes.join(' ').toStdString(), "v> w> p> t<");
  EXPECT_TRUE(Window->windowTitle().startsWith("Dependency Tree - [View v] - [deps]"))
      << Window->windowTitle().toStdString();

  Click("t", 2);
  Click("w", 28);
  Click("p", 26);
  EXPECT_EQ(Titles(Window->PrevObjs()), "w,t,v");
  Window->MoveInHistory(true, 0);
  Window->MoveInHistory(true, 0);
  EXPECT_EQ(Root(), "t");
  EXPECT_EQ(Titles(Window->NextObjs()), "w,p");
  EXPECT_EQ(Titles(Window->PrevObjs()), "v");
  // Two steps forward at once.
  Window->MoveInHistory(false, 1);
  EXPECT_EQ(Root(), "p");
  EXPECT_EQ(Titles(Window->PrevObjs()), "w,t,v");
  Settings().Tools()->SetHistItemNumInDepTree(2);
  EXPECT_EQ(Titles(Window->HistoryMenu(true)), "w,t");

  // One side: only what the root depends on.
  Window->aDependent()->trigger();
  EXPECT_EQ(Settings().Tools()->DepTreeViewStyle(), dtDependent);
  EXPECT_EQ(Window->dtvDep()->Layout().Boxes().size(), 4u); // p < w < v < t
  Window->aBoth()->trigger();
  Window->show();
  Process();
  Shoot(Window, "dependency-tree");

  // An object the graph does not hold says so.
  EXPECT_FALSE(Window->SetObject("nothing", 2));
  EXPECT_EQ(Window->dtvDep()->Root(), nullptr);
}

// Every box reads in either skin: the root's, a cycle's, the others', and
// the database after the name of an object of another database.
TEST_F(DepTreeWindowTest, TheBoxesReadInEitherSkin) {
  tessaly::test::ScratchDatabase other(Sandbox);
  ASSERT_EQ(other.Exec("CREATE TABLE o (a INT)"), "");
  ASSERT_EQ(Scratch->Exec(QStringLiteral("CREATE PROCEDURE r1() CALL r2(); "
                                         "CREATE PROCEDURE r2() CALL r1(); "
                                         "CREATE VIEW x AS SELECT a FROM `%1`.o")
                              .arg(other.Name())),
            "");
  Settings().Tools()->SetShowDepsFromOtherDB(true);
  ASSERT_TRUE(Load());
  Window->show();
  TDepTreeView *view = Window->dtvDep();
  struct Case {
    const char *Root;
    int Image;
  };
  for (const Case &c : {Case{"r1", 26}, Case{"x", 28}}) {
    SCOPED_TRACE(c.Root);
    ASSERT_TRUE(Window->SetObject(QString::fromUtf8(c.Root), c.Image));
    for (const char *skin : {"Dark", "Light"}) {
      SCOPED_TRACE(skin);
      TSkinController::Instance()->SetSkinName(QLatin1String(skin));
      Process();
      const QImage picture = view->viewport()->grab().toImage();
      const QPoint scrolled(view->horizontalScrollBar()->value(),
                            view->verticalScrollBar()->value());
      bool cycle = false, otherDatabase = false;
      for (const TDepBox &box : view->Layout().Boxes()) {
        SCOPED_TRACE(box.Item->Title().toStdString());
        cycle = cycle || box.Recurse;
        // The text, right of the box's picture and inside its border.
        QRect text =
            box.Rect.translated(-scrolled).adjusted(view->Images()->Width() + 6, 4, -2, -2);
        const int mark = int(box.Item->Title().indexOf(" (Database: "));
        if (mark > 0) {
          otherDatabase = true;
          QFont f = view->font();
          f.setBold(box.Prev < 0);
          text.setLeft(text.left() +
                       QFontMetrics(f).horizontalAdvance(box.Item->Title().left(mark)) + 2);
        }
        EXPECT_GE(tessaly::test::InkContrast(picture, text), 4.5);
      }
      EXPECT_EQ(cycle, c.Image == 26);
      EXPECT_EQ(otherDatabase, c.Image == 28);
      Shoot(Window, QStringLiteral("dependency-boxes-%1").arg(QLatin1String(c.Root)));
    }
  }
}

// The history drop-downs list the history and move along it; the layout
// choice of the navigation bar, the layout button and the layout actions
// agree; a node dragged from a tree sets the root.
TEST_F(DepTreeWindowTest, DropDownsLayoutChoiceAndDroppedNodes) {
  ASSERT_TRUE(Load());
  ASSERT_TRUE(Window->SetObject("v", 28));
  Click("t", 2);
  Click("w", 28);
  TBarPopupMenu *back = Window->HistoryDropDown(true);
  back->OnPopup(back);
  ASSERT_EQ(back->ItemLinks()->Count(), 2);
  EXPECT_EQ(back->ItemLinks()->Items(0)->Item()->Caption(), "t");
  back->ItemLinks()->Items(1)->Item()->Click();
  EXPECT_EQ(Root(), "v");
  EXPECT_EQ(Titles(Window->NextObjs()), "t,w");
  // Opened again, it lists the history as it is now.
  back->OnPopup(back);
  EXPECT_EQ(back->ItemLinks()->Count(), 0);
  TBarPopupMenu *forward = Window->HistoryDropDown(false);
  forward->OnPopup(forward);
  ASSERT_EQ(forward->ItemLinks()->Count(), 2);
  EXPECT_EQ(forward->ItemLinks()->Items(1)->Item()->Caption(), "w");

  TAdvancedImageComboBox *choice = Window->icbStyle();
  ASSERT_EQ(choice->count(), 3);
  choice->setCurrentIndex(1);
  EXPECT_TRUE(Window->aDependent()->isChecked());
  EXPECT_EQ(Settings().Tools()->DepTreeViewStyle(), dtDependent);
  Window->aBoth()->trigger();
  EXPECT_EQ(choice->currentIndex(), 0);
  Window->aStyle()->trigger(); // the layout button goes on to the next layout
  EXPECT_EQ(choice->currentIndex(), 1);
  EXPECT_EQ(Window->StyleDropDown()->ItemLinks()->Count(), 3);
  // Each layout shows a picture of its own, on its item and on the layout
  // button while it is chosen.
  const auto picture = [](const QIcon &icon) { return icon.pixmap(16, 16).toImage(); };
  QList<QImage> pictures;
  for (int i = 0; i < choice->count(); ++i) {
    const QImage item = picture(SharedMenuImages()->Icon(choice->ItemImageIndex(i)));
    ASSERT_FALSE(item.isNull()) << i;
    EXPECT_FALSE(pictures.contains(item)) << i;
    pictures << item;
    choice->setCurrentIndex(i);
    EXPECT_EQ(picture(Window->aStyle()->icon()), item) << i;
  }
  Window->aBoth()->trigger();

  TTreeList source;
  TTreeListNode *view = source.Add();
  view->SetText("w");
  view->SetImageIndex(28);
  TTreeListNode *database = source.Add();
  database->SetText("deps");
  database->SetImageIndex(0);
  EXPECT_TRUE(Window->CanDropNode(view));
  EXPECT_FALSE(Window->CanDropNode(database));
  Window->DropNode(view);
  EXPECT_EQ(Root(), "w");
}

// The first click of a double click makes its box the root and lays the
// picture out anew; the double click still opens the object that was clicked.
TEST_F(DepTreeWindowTest, ADoubleClickOnABoxOpensItsObject) {
  ASSERT_EQ(Scratch->Exec("CREATE VIEW x AS SELECT a FROM t"), ""); // t gets two branches
  ASSERT_TRUE(Load());
  ASSERT_TRUE(Window->SetObject("v", 28));
  Window->show();
  Process();
  QStringList opened;
  const auto saved = FrameExplorerLinks().OpenObject;
  FrameExplorerLinks().OpenObject = [&opened](TExplorerObject *object, bool) {
    opened << object->Name();
    return true;
  };
  TDepTreeView *view = Window->dtvDep();
  for (const char *title : {"t", "x", "t", "v"}) {
    QPoint centre;
    for (const TDepBox &box : view->Layout().Boxes())
      if (box.Item->Title() == title)
        centre = box.Rect.center() -
                 QPoint(view->horizontalScrollBar()->value(), view->verticalScrollBar()->value());
    ASSERT_FALSE(centre.isNull()) << title;
    QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, centre);
    QTest::mouseDClick(view->viewport(), Qt::LeftButton, {}, centre);
    QTest::mouseRelease(view->viewport(), Qt::LeftButton, {}, centre);
    EXPECT_EQ(Root(), title);
  }
  FrameExplorerLinks().OpenObject = saved;
  EXPECT_EQ(opened.join(',').toStdString(), "t,x,t,v");
}

TEST_F(DepTreeWindowTest, ARenameInTheExplorerRelabelsTheBox) {
  ASSERT_TRUE(Load());
  ASSERT_TRUE(Window->SetObject("v", 28));
  auto oldObject = TExplorerObject::MakeWithInit(Db, 2, "t");
  auto newObject = TExplorerObject::MakeWithInit(Db, 2, "t_renamed");
  SendWindowMessage(Window, wmObjectRenamed, reinterpret_cast<qintptr>(oldObject.get()),
                    reinterpret_cast<qintptr>(newObject.get()));
  EXPECT_EQ(Window->dtvDep()->FindItem("t", 2), nullptr);
  ASSERT_NE(Window->dtvDep()->FindItem("t_renamed", 2), nullptr);
  QStringList titles;
  for (const TDepBox &box : Window->dtvDep()->Layout().Boxes())
    titles << box.Item->Title();
  EXPECT_TRUE(titles.contains("t_renamed"));
}

TEST_F(DepTreeWindowTest, ThePictureIsWrittenAsImageAndPdf) {
  ASSERT_TRUE(Load());
  ASSERT_TRUE(Window->SetObject("w", 28));
  QTemporaryDir dir;
  const QString png = dir.filePath("tree.png");
  ASSERT_TRUE(Window->SaveAsPicture(png));
  EXPECT_EQ(QImage(png).size(), Window->dtvDep()->FieldSize());
  const QString pdf = dir.filePath("tree.pdf");
  ASSERT_TRUE(Window->SaveAsPicture(pdf));
  QProcess text;
  text.start("pdftotext", {pdf, "-"});
  ASSERT_TRUE(text.waitForFinished(30000));
  const QString words = QString::fromUtf8(text.readAllStandardOutput());
  for (const char *title : {"w", "v", "p"})
    EXPECT_TRUE(words.split(QRegularExpression("\\s+")).contains(title)) << words.toStdString();
}

// Save as Picture through its dialog, the format chosen in its list: a name
// without an extension takes the chosen format's, one with an extension of
// no format is written in the chosen format, one with a format's extension
// in that format; a file that cannot be written is told. The name went to
// the writer as typed, so without a known extension nothing was written,
// and a write that failed said nothing.
TEST_F(DepTreeWindowTest, SaveAsPictureWritesTheChosenFormatAndTellsAFailure) {
  ASSERT_TRUE(Load());
  ASSERT_TRUE(Window->SetObject("w", 28));
  QTemporaryDir dir;
  struct Case {
    const char *Typed, *Filter, *Written, *Format;
  };
  const Case cases[] = {{"tree", "JPEG images (*.jpg *.jpeg)", "tree.jpg", "jpeg"},
                        {"tree.v1", "Bitmaps (*.bmp)", "tree.v1", "bmp"},
                        {"tree.png", "JPEG images (*.jpg *.jpeg)", "tree.png", "png"},
                        {"missing/tree.png", "PNG images (*.png)", nullptr, nullptr}};
  for (const Case &c : cases) {
    SCOPED_TRACE(c.Typed);
    Dialogs.Shown.clear();
    Dialogs.Special = [&](QDialog *dialog) {
      auto *files = qobject_cast<QFileDialog *>(dialog);
      if (!files)
        return false;
      // the format picked in the list, as the user picks it
      files->selectNameFilter(QString::fromLatin1(c.Filter));
      Q_EMIT files->filterSelected(QString::fromLatin1(c.Filter));
      return tessaly::test::ChooseFileIn(dialog, dir.filePath(QString::fromLatin1(c.Typed)));
    };
    Dialogs.Install();
    ASSERT_TRUE(Window->aSaveAsImage()->isEnabled());
    Window->aSaveAsImage()->trigger();
    Process();
    Dialogs.Special = {};
    if (!c.Written) {
      ASSERT_EQ(Dialogs.Shown.size(), 1);
      EXPECT_TRUE(Dialogs.Shown.first().startsWith("Cannot write the picture to the file"))
          << Dialogs.Shown.first().toStdString();
      continue;
    }
    EXPECT_TRUE(Dialogs.Shown.isEmpty()) << Dialogs.Shown.join('\n').toStdString();
    QImageReader reader(dir.filePath(QString::fromLatin1(c.Written)));
    EXPECT_EQ(reader.format().toStdString(), c.Format);
    EXPECT_EQ(reader.size(), Window->dtvDep()->FieldSize());
  }
}

TEST_F(DepTreeWindowTest, ACopyThatCannotConnectEndsWithItsError) {
  // The window's session stays; the thread's own one is refused.
  Db->SetPassword(QStringLiteral("not the password"));
  ASSERT_TRUE(Load());
  EXPECT_TRUE(Window->StatusText().startsWith("Error: ")) << Window->StatusText().toStdString();
}

// Routine names are not case sensitive: a call spelled otherwise than the
// routine joins its box, and leaves no box of that spelling behind.
TEST_F(DepTreeWindowTest, ARoutineCalledInOtherLetterCaseIsTheSameBox) {
  ASSERT_EQ(Scratch->Exec("CREATE FUNCTION f(x INT) RETURNS INT DETERMINISTIC RETURN x; "
                          "CREATE PROCEDURE q() BEGIN CALL P(); SELECT F(1); END"),
            "");
  ASSERT_TRUE(Load());
  EXPECT_EQ(Window->dtvDep()->FindItem("P", 26), nullptr);
  EXPECT_EQ(Window->dtvDep()->FindItem("F", 27), nullptr);
  for (const auto &[title, image] : {std::pair{"p", 26}, std::pair{"f", 27}}) {
    ASSERT_TRUE(Window->SetObject(title, image)) << title;
    QStringList right;
    for (const TDepBox &box : Window->dtvDep()->Layout().Boxes())
      if (!box.Left && box.Prev == 0)
        right << box.Item->Title();
    EXPECT_TRUE(right.contains("q")) << title << ": " << right.join(' ').toStdString();
  }
}

// A key chosen in the explorer becomes the root under the name the explorer
// gives it, "key on table", as a trigger does.
TEST_F(DepTreeWindowTest, AForeignKeyFromTheExplorerIsTheRootUnderItsDisplayName) {
  ASSERT_EQ(Scratch->Exec("CREATE TABLE parent (id INT PRIMARY KEY) ENGINE=InnoDB; "
                          "CREATE TABLE child (id INT, pid INT, CONSTRAINT fk_pid FOREIGN KEY "
                          "(pid) REFERENCES parent (id)) ENGINE=InnoDB"),
            "");
  Db->Tables()->RefreshNames();
  TMyTable *child = Db->Tables()->FindByName("child");
  ASSERT_TRUE(child);
  child->Refresh();
  ASSERT_EQ(child->ForeignKeys()->Count(), 1);
  const std::unique_ptr<TExplorerObject> key =
      TExplorerObject::MakeByObj(child->ForeignKeys()->GetItems(0));
  ASSERT_EQ(key->DisplayName(), "fk_pid on child");
  TMyClassFactory factory;
  SetClassFactory(&factory);
  RegisterDepTreeWindow();
  // The explorer's Dependency Tree command on the key.
  ShowDependencyTree(Db, key->DisplayName(), key->ObjType());
  TfmMyDepTree *shown = nullptr;
  for (QWidget *w : QApplication::topLevelWidgets())
    if (auto *tree = qobject_cast<TfmMyDepTree *>(w); tree && tree != Window)
      shown = tree;
  ASSERT_TRUE(shown);
  EXPECT_TRUE(WaitUntil([shown] { return shown->ThreadTerminated(); }));
  Process();
  ASSERT_TRUE(shown->dtvDep()->Root());
  EXPECT_EQ(shown->dtvDep()->Root()->Title(), "fk_pid on child");
  QStringList left;
  for (const TDepItem *item : shown->dtvDep()->Root()->DepsFrom())
    left << item->Title();
  EXPECT_EQ(left.join(' ').toStdString(), "parent");
  shown->Free();
  Process();
  SetClassFactory(nullptr);
}

// A dot in an object's name is part of the name: the box of table `t.1`
// reads "t.1" and holds the view over it.
TEST_F(DepTreeWindowTest, ADotInAnObjectsNameIsPartOfTheName) {
  ASSERT_EQ(Scratch->Exec("CREATE TABLE `t.1` (a INT); CREATE VIEW `v.1` AS SELECT a FROM `t.1`; "
                          "CREATE TRIGGER `tr.1` BEFORE INSERT ON `t.1` FOR EACH ROW SET @x = 1"),
            "");
  Settings().Tools()->SetShowSubObjectsInDepTree(true);
  ASSERT_TRUE(Load());
  EXPECT_EQ(Window->dtvDep()->FindItem("1 on t", 2), nullptr);
  ASSERT_TRUE(Window->SetObject("t.1", 2));
  QStringList right;
  for (const TDepItem *item : Window->dtvDep()->Root()->DepsTo())
    right << item->Title();
  right.sort();
  EXPECT_EQ(right.join(',').toStdString(), "tr.1 on t.1,v.1");
}

// The part of a table whose name holds " on " opens as the part of that
// table: "tr x on ch on x" is the trigger "tr x" of "ch on x", as the
// database holds it, not "tr x on ch" of a table "x".
TEST_F(DepTreeWindowTest, APartOfATableNamedWithOnOpensAsThatPart) {
  ASSERT_EQ(Scratch->Exec("CREATE TABLE par (id INT PRIMARY KEY) ENGINE=InnoDB; "
                          "CREATE TABLE `ch on x` (pid INT, CONSTRAINT `fk a` FOREIGN KEY (pid) "
                          "REFERENCES par (id)) ENGINE=InnoDB; "
                          "CREATE TRIGGER `tr x` BEFORE INSERT ON `ch on x` FOR EACH ROW CALL p()"),
            "");
  Settings().Tools()->SetShowSubObjectsInDepTree(true);
  ASSERT_TRUE(Load());
  Window->show();
  Process();
  QStringList opened;
  const auto saved = FrameExplorerLinks().OpenObject;
  FrameExplorerLinks().OpenObject = [&opened](TExplorerObject *object, bool) {
    opened << object->Name() + '|' + object->ParentName();
    return true;
  };
  TDepTreeView *view = Window->dtvDep();
  const struct {
    const char *Root;
    int Image;
    const char *Box;
  } cases[] = {{"p", 26, "tr x on ch on x"}, {"par", 2, "fk a on ch on x"}};
  for (const auto &c : cases) {
    ASSERT_TRUE(Window->SetObject(QString::fromLatin1(c.Root), c.Image));
    Process();
    QPoint centre;
    for (const TDepBox &box : view->Layout().Boxes())
      if (box.Item->Title() == QLatin1String(c.Box))
        centre = box.Rect.center() -
                 QPoint(view->horizontalScrollBar()->value(), view->verticalScrollBar()->value());
    ASSERT_FALSE(centre.isNull()) << c.Box;
    QTest::mouseDClick(view->viewport(), Qt::LeftButton, {}, centre);
    Process();
  }
  FrameExplorerLinks().OpenObject = saved;
  EXPECT_EQ(opened.join(',').toStdString(), "tr x|ch on x,fk a|ch on x");
}
