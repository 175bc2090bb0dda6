// The tool pages of the environment options against the windows that use
// them: what OK on a page changes in a window that is open (the dialog opened
// through the window's own Options command) and in one opened afterwards, and
// what the settings file keeps.

#include "options/MyOptionsF.h"
#include "options/ControlStyleCommon.h"
#include "options/OptionWindows.h"

#include "tests/options/OptionsTestSupport.h"

#include "tests/support/TestServer.h"
#include "tests/support/WaitUntil.h"

#include "admin/MySQLShowF.h"
#include "appcore/ManagerAppearanceOptions.h"
#include "appcore/MyClassFactory.h"
#include "appcore/ToolOptions.h"
#include "foundation/core/AppSettingsClasses.h"
#include "dataview/MyDataFm.h"
#include "dataview/TimerDm.h"
#include "explorer/MyInspF.h"
#include "editor/SQLUniMemo.h"
#include "frames/EditFm.h"
#include "platform/ui/BarManager.h"
#include "platform/ui/DataGrid.h"
#include "platform/ui/NavBar.h"
#include "platform/ui/PageControl.h"
#include "shell/BaseChildF.h"
#include "shell/MainEntryPoints.h"
#include "sqlwindows/MySQLEditorF.h"
#include "sqlwindows/MySQLScriptF.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QHeaderView>
#include <QHelpEvent>
#include <QPainter>
#include <QToolButton>
#include <QTest>
#include <QTextDocument>
#include <QToolTip>

#include <functional>

namespace {

// Fixture for tests that change options through the real dialog and then look at real windows. A
// test opens its windows with Open or EditorWithResult, changes options with OptionsOk, compares
// the windows and then reads the settings back through Stored. Tests that need query results call
// Connected first; the others run without a server.
class ToolWindowOptions : public OptionsTest {
protected:
  // The base fixture comes first, then the global hooks the windows depend on: the class factory
  // with its data frame class, the option windows and the timer module. All of them have to be in
  // place before a test opens its first window.
  void SetUp() override {
    OptionsTest::SetUp();
    Factory.DataFrame.Register<TMyDataFrame>();
    SetClassFactory(&Factory);
    RegisterOptionWindows();
    dmTimer = new TdmTimer();
  }
  // Undoes SetUp in reverse order, after the windows are gone, so that no window outlives the
  // timer module, the factory or the settings. The scratch database goes last, once nothing opened
  // on it remains; in a test that never called Connected the pointer is null and the reset does
  // nothing.
  void TearDown() override {
    // Deletes each window still listed. A test that closes a window itself must take it off the
    // list first, or it would be deleted a second time here.
    for (QWidget *w : Windows)
      Close(w);
    Windows.clear();
    delete dmTimer;
    dmTimer = nullptr;
    UnregisterOptionWindows();
    SetClassFactory(nullptr);
    OptionsTest::TearDown();
    Scratch.reset();
  }
  // Destroys the window at once instead of asking it to close. A child window is first told not to
  // ask questions, since nobody is there to answer one during a test; any other widget is just
  // deleted.
  static void Close(QWidget *w) {
    if (auto *child = qobject_cast<TfmBaseChild *>(w))
      child->SetCloseWithoutQuestions(true);
    delete w;
  }
  // A database of the sandbox server, connected.
  TMyDatabase *Connected() {
    QString why;
    // A missing server fails the test here but cannot stop it, because a fatal assertion is not
    // possible in a function that returns a value. Callers therefore assert that the result is not
    // null before they use it.
    if (!tessaly::test::FindSandboxServer(Sandbox, why)) {
      ADD_FAILURE() << S(why);
      return nullptr;
    }
    // Kept in the fixture and not in a local, so that the database lives until TearDown and a test
    // can run statements of its own on it through Scratch->Exec.
    Scratch = std::make_unique<tessaly::test::ScratchDatabase>(Sandbox);
    TMyDatabase *db = Register(Scratch->Name());
    db->SetHost(Sandbox.Host);
    db->SetPort(QString::number(Sandbox.Port));
    db->SetLogin(Sandbox.User);
    db->SetPassword(Sandbox.Password);
    db->SetLoginPrompt(false);
    EXPECT_TRUE(db->Connect());
    return db;
  }
  // An SQL editor of the database that has run the text.
  TfmMySQLEditor *EditorWithResult(TMyDatabase *db, const QString &sql) {
    auto *w = Open<TfmMySQLEditor>();
    // The database and the text must be set before the command is triggered, as the command runs
    // what the editor holds at that moment.
    w->SetManagerDatabase(db);
    w->smmEdit()->SetText(sql);
    w->Action(QStringLiteral("aRunQuery"))->trigger();
    // The query has not necessarily finished when trigger returns. Both conditions are needed: the
    // frame must have stopped executing and must also have left its after-open stage before a test
    // looks at the grid.
    tessaly::test::WaitUntil(
        [w] { return !w->DataFrame()->Executing() && !w->DataFrame()->IsAfterOpen(); });
    return w;
  }
  // An SQL editor showing SELECT id, name FROM item, a row per name given
  // in id order.
  TfmMySQLEditor *ItemsEditor(TMyDatabase *db, const QStringList &names) {
    // Ids count from 1, so grid row r holds id r + 1: the names Mug and Cup give (1, 'Mug'), (2,
    // 'Cup'). The names go into the SQL unescaped and must hold no quote, and the list must not be
    // empty, or the INSERT would have no values.
    QStringList rows;
    for (int i = 0; i < names.size(); ++i)
      rows << QStringLiteral("(%1, '%2')").arg(i + 1).arg(names[i]);
    // Needs the scratch database made by Connected. The table is created without a check for an
    // existing one, so this can be called once per test. An empty string from Exec means the
    // statements went through.
    EXPECT_EQ(S(Scratch->Exec(QStringLiteral("CREATE TABLE item (id INT PRIMARY KEY, name "
                                             "VARCHAR(40)); INSERT INTO item VALUES ") +
                              rows.join(QStringLiteral(", ")))),
              "");
    return EditorWithResult(db, QStringLiteral("SELECT id, name FROM item ORDER BY id"));
  }
  // Creates a window, shows it and lets its pending events run, so that layout and painting are
  // done when the caller gets it. The fixture owns the result through Windows.
  template <class T> T *Open() {
    auto *w = new T;
    // Listed before the remaining steps, so that TearDown deletes the window whatever happens
    // after this.
    Windows << w;
    // A separate call because the object must be fully constructed first; overrides of the final
    // class are not reached from a base class constructor.
    w->AfterConstruction();
    w->resize(900, 600);
    w->show();
    QCoreApplication::processEvents();
    return w;
  }
  // Runs a command that opens the options dialog: the dialog takes the
  // edits and is closed with OK. Gives the page it opened at.
  static QString OptionsOk(const std::function<void()> &command,
                           const std::function<void(TfmMyOptions *)> &edit) {
    QString shown;
    // The command does not return while the modal dialog is open, so the work on the dialog is
    // queued before the command runs and is carried out by the dialog's own event loop. The locals
    // captured by reference are still alive then, because this function has not returned.
    QTimer::singleShot(0, [&] {
      auto *dialog = qobject_cast<TfmMyOptions *>(QApplication::activeModalWidget());
      if (!dialog) {
        ADD_FAILURE() << "no options dialog";
        return;
      }
      // Read before the edits, so that it is the page the dialog opened at even if an edit
      // switches pages.
      shown = dialog->Pages()->ActivePage()->objectName();
      edit(dialog);
      dialog->done(mrOk);
    });
    command();
    // If the command opened no dialog, the queued work runs here at the latest, reports the
    // failure and leaves the returned page name empty.
    QCoreApplication::processEvents();
    return shown;
  }
  // The same through a window's own Options command, which opens the dialog
  // at the window's page.
  static QString OptionsOk(QAction *command, const std::function<void(TfmMyOptions *)> &edit) {
    return OptionsOk(
        [command] {
          // Triggering a disabled action does nothing, which would only show up as a missing
          // dialog. Checking it first names the real cause.
          EXPECT_TRUE(command->isEnabled());
          command->trigger();
        },
        edit);
  }

  // SetClassFactory is given the address of this member, so TearDown has to clear it before the
  // fixture is destroyed.
  TMyClassFactory Factory;
  // Filled in by Connected with the host, port and login of the server found.
  tessaly::test::MySqlServer Sandbox;
  std::unique_ptr<tessaly::test::ScratchDatabase> Scratch;
  // The windows this fixture has to delete, in the order they were opened.
  QList<QWidget *> Windows;
};

} // namespace

TEST_F(ToolWindowOptions, ScriptPageReachesTheOpenScriptWindowsAndTheNextOnes) {
  // This window stays open through all the cases and so has to follow each change, while a fresh
  // one is opened after every OK to show that new windows start with the stored options.
  auto *open = Open<TfmMySQLScript>();
  // Each option is seen both on and off, and the explorer goes off, on and off again, so the open
  // window has to show it as well as hide it.
  const struct {
    bool Explorer, CodeFeaturesOff;
  } cases[] = {{false, true}, {true, false}, {false, false}};
  for (const auto &c : cases) {
    SCOPED_TRACE(testing::Message()
                 << "explorer " << c.Explorer << ", code features off " << c.CodeFeaturesOff);
    EXPECT_EQ(S(OptionsOk(open->Action(QStringLiteral("aShowOptions")),
                          [&](TfmMyOptions *dialog) {
                            Child<QCheckBox>(dialog, "chParseSQL")->setChecked(c.Explorer);
                            Child<QCheckBox>(dialog, "chDisableCodeFeatures")
                                ->setChecked(c.CodeFeaturesOff);
                          })),
              "tsSQLScript");
    auto *next = Open<TfmMySQLScript>();
    for (TfmMySQLScript *w : {open, next}) {
      SCOPED_TRACE(w == open ? "open" : "next");
      EXPECT_EQ(w->ExplorerShown(), c.Explorer);
      EXPECT_EQ(w->ngExplorer()->Visible(), c.Explorer);
      // The caption names what the command would do next, not the present state: with the explorer
      // shown it reads Hide Explorer.
      EXPECT_EQ(S(w->Action(QStringLiteral("aViewExplorer"))->text()),
                c.Explorer ? "Hide Explorer" : "Show Explorer");
      EXPECT_EQ(w->frmEdit()->DisableLexer(), c.CodeFeaturesOff);
      EXPECT_EQ(w->Action(QStringLiteral("aDisableAllCodeFeatures"))->isChecked(),
                c.CodeFeaturesOff);
      EXPECT_EQ(S(w->Action(QStringLiteral("aDisableAllCodeFeatures"))->text()),
                c.CodeFeaturesOff ? "Enable All Code Features" : "Disable All Code Features");
    }
    open->grab().save(QDir(PictureDir())
                          .filePath(QStringLiteral("script-options-%1.png")
                                        .arg(QLatin1String(c.Explorer ? "explorer" : "none"))));
    // Taken off the list before it is closed, as TearDown deletes whatever is still listed.
    Windows.removeOne(next);
    Close(next);
    const auto stored = Stored();
    EXPECT_EQ(stored->Tools()->SQLScript()->ParseSQL(), c.Explorer);
    EXPECT_EQ(stored->Tools()->SQLScript()->DisableLexer(), c.CodeFeaturesOff);
  }
}

TEST_F(ToolWindowOptions, GridPageReachesTheResultOfAnOpenSqlEditorAndTheNextOnes) {
  TMyDatabase *db = Connected();
  ASSERT_NE(db, nullptr);
  const QString sql = QStringLiteral("SELECT 1 AS a, NULL AS b");
  TfmMySQLEditor *open = EditorWithResult(db, sql);
  ASSERT_NE(open->DataFrame()->RootView(), nullptr);
  // The second case is the reverse of the first, so the open grid must also drop what the first
  // case switched on.
  const struct { bool GroupByBox, Indicator; } cases[] = {{true, false}, {false, true}};
  for (const auto &c : cases) {
    SCOPED_TRACE(testing::Message()
                 << "group by box " << c.GroupByBox << ", indicator " << c.Indicator);
    // The grid's own Properties command opens the options at the grid page.
    EXPECT_EQ(S(OptionsOk(open->DataFrame()->aProperties(),
                          [&](TfmMyOptions *dialog) {
                            Child<QCheckBox>(dialog, "chRootGroupByBox")->setChecked(c.GroupByBox);
                            Child<QCheckBox>(dialog, "chRootIndicator")->setChecked(c.Indicator);
                          })),
              "tsGrids");
    TfmMySQLEditor *next = EditorWithResult(db, sql);
    for (TfmMySQLEditor *w : {open, next}) {
      SCOPED_TRACE(w == open ? "open" : "next");
      TDataGridTableView *view = w->DataFrame()->RootView();
      ASSERT_NE(view, nullptr);
      // The group-by box exists as a widget only while its option is on, whereas the indicator is
      // the vertical header, which is always there and is merely shown or hidden.
      EXPECT_EQ(view->GroupByBoxWidget() != nullptr, c.GroupByBox);
      EXPECT_EQ(view->verticalHeader()->isVisible(), c.Indicator);
    }
    open->grab().save(
        QDir(PictureDir())
            .filePath(QStringLiteral("editor-grid-options-%1.png")
                          .arg(QLatin1String(c.GroupByBox ? "group-box" : "indicator"))));
    Windows.removeOne(next);
    Close(next);
    const auto stored = Stored();
    EXPECT_EQ(stored->Grid()->RootGroupByBox(), c.GroupByBox);
    EXPECT_EQ(stored->Grid()->RootIndicator(), c.Indicator);
  }
}

// The grid colours of the theme in force, set on the Color & Formats page,
// paint the cells of an open result at OK.
TEST_F(ToolWindowOptions, GridColoursReachTheCellsOfAnOpenResult) {
  TMyDatabase *db = Connected();
  ASSERT_NE(db, nullptr);
  TfmMySQLEditor *open = EditorWithResult(db, QStringLiteral("SELECT 1 AS a UNION SELECT 2"));
  ASSERT_NE(open->DataFrame()->RootView(), nullptr);
  // The components are chosen to be readable in the stored text: paper is written as #123456, the
  // value compared at the end. The two colours differ, so a mix-up of cell and stripe colour would
  // be noticed.
  const QColor paper(0x12, 0x34, 0x56), stripes(0x65, 0x43, 0x21);
  OptionsOk(open->DataFrame()->aProperties(), [&](TfmMyOptions *dialog) {
    // Each swatch asks for its colour in the colour dialog.
    NextColor = paper;
    // The click asks for the colour straight away, so NextColor has to be set before each click
    // and not once for both.
    Child<QToolButton>(dialog, "cbGridColor")->click();
    NextColor = stripes;
    Child<QToolButton>(dialog, "cbStripyColor")->click();
  });
  EXPECT_EQ(S(open->DataFrame()->GridColors().Color.name()), S(paper.name()));
  EXPECT_EQ(S(open->DataFrame()->GridColors().Striped.name()), S(stripes.name()));
  const auto stored = Stored();
  // Grid colours belong to a theme and not to the grid options, so the saved value is looked up in
  // the stored theme that is active.
  auto *theme = qobject_cast<TManagerAppearanceTheme *>(stored->Appearance()->GetActiveTheme());
  ASSERT_NE(theme, nullptr);
  EXPECT_EQ(S(theme->DataGrid()->Color()), "#123456");
}

TEST_F(ToolWindowOptions, SearchPageReachesTheTogglesOfTheExplorersSearchBar) {
  auto *explorer = Open<TfmDBExplorer>();
  explorer->SearchPanel()->SetVisible(true);
  // Tells whether a toggle is pressed. A button that is missing or of another class fails the test
  // and counts as not pressed, so the check goes on without using a null pointer.
  const auto down = [explorer](const char *name) {
    auto *button =
        qobject_cast<TBarButton *>(explorer->bmDBExplorer()->ItemByName(QLatin1String(name)));
    EXPECT_NE(button, nullptr) << name;
    return button && button->Down();
  };
  // All four combinations. The last one leaves both options off, which the click after the loop
  // relies on: it must turn the category toggle from off to on.
  const struct {
    bool ByCategory, StartWith;
  } cases[] = {{true, false}, {false, true}, {true, true}, {false, false}};
  for (const auto &c : cases) {
    SCOPED_TRACE(testing::Message()
                 << "by category " << c.ByCategory << ", start-with " << c.StartWith);
    // The main window's Environment Options command.
    ASSERT_TRUE(MainEntryPoints().EnvironmentOptions);
    OptionsOk(MainEntryPoints().EnvironmentOptions, [&](TfmMyOptions *dialog) {
      Child<QCheckBox>(dialog, "chSearchByGroup")->setChecked(c.ByCategory);
      Child<QCheckBox>(dialog, "chSearchStartWith")->setChecked(c.StartWith);
    });
    EXPECT_EQ(down("bbSearchByCategory"), c.ByCategory);
    EXPECT_EQ(down("bbSearchStartWith"), c.StartWith);
    const auto stored = Stored();
    EXPECT_EQ(stored->DBExplorer()->SearchByCategory(), c.ByCategory);
    EXPECT_EQ(stored->DBExplorer()->SearchStartWith(), c.StartWith);
  }
  explorer->grab().save(QDir(PictureDir()).filePath(QStringLiteral("explorer-search-options.png")));
  // A click on a toggle turns its option over, and the toggle shows it.
  auto *byCategory = qobject_cast<TBarButton *>(
      explorer->bmDBExplorer()->ItemByName(QStringLiteral("bbSearchByCategory")));
  ASSERT_NE(byCategory, nullptr);
  byCategory->Click();
  EXPECT_TRUE(Settings->DBExplorer()->SearchByCategory());
  EXPECT_TRUE(down("bbSearchByCategory"));
}

TEST_F(ToolWindowOptions, GridPageReachesTheResultOfAnOpenShowWindow) {
  TMyDatabase *db = Connected();
  ASSERT_NE(db, nullptr);
  auto *w = Open<TfmMySQLShow>();
  w->Execute(db);
  // The frame with the result may not exist until a command has run, so the wait covers both its
  // creation and the end of the execution. Gives null if there is still no frame, which the
  // callers assert against.
  const auto ran = [w] {
    tessaly::test::WaitUntil([w] { return w->DataFm() && !w->DataFm()->Executing(); });
    return w->DataFm() ? w->DataFm()->RootView() : nullptr;
  };
  w->SetSQLShowCmd(sscShowCharacterSet);
  ASSERT_NE(ran(), nullptr);
  const struct { bool GroupByBox, Indicator; } cases[] = {{true, false}, {false, true}};
  for (const auto &c : cases) {
    SCOPED_TRACE(testing::Message()
                 << "group by box " << c.GroupByBox << ", indicator " << c.Indicator);
    EXPECT_EQ(S(OptionsOk(w->DataFm()->aProperties(),
                          [&](TfmMyOptions *dialog) {
                            Child<QCheckBox>(dialog, "chRootGroupByBox")->setChecked(c.GroupByBox);
                            Child<QCheckBox>(dialog, "chRootIndicator")->setChecked(c.Indicator);
                          })),
              "tsGrids");
    TDataGridTableView *view = w->DataFm()->RootView();
    ASSERT_NE(view, nullptr);
    EXPECT_EQ(view->GroupByBoxWidget() != nullptr, c.GroupByBox);
    EXPECT_EQ(view->verticalHeader()->isVisible(), c.Indicator);
    w->grab().save(
        QDir(PictureDir())
            .filePath(QStringLiteral("show-grid-options-%1.png")
                          .arg(QLatin1String(c.GroupByBox ? "group-box" : "indicator"))));
    // Another command shows its result with the same options.
    w->SetSQLShowCmd(c.GroupByBox ? sscShowCollation : sscShowCharacterSet);
    view = ran();
    ASSERT_NE(view, nullptr);
    EXPECT_EQ(view->GroupByBoxWidget() != nullptr, c.GroupByBox);
    EXPECT_EQ(view->verticalHeader()->isVisible(), c.Indicator);
  }
}

TEST_F(ToolWindowOptions, CellHintsShowTheWholeTextOfACutCellOfAnOpenResult) {
  TMyDatabase *db = Connected();
  ASSERT_NE(db, nullptr);
  // One column for each kind of cell: a text too long for its column, one that fits, one with a
  // line break and one that looks like markup. The doubled backslash reaches the server as \n,
  // which it turns into a line break.
  TfmMySQLEditor *w = EditorWithResult(
      db, QStringLiteral("SELECT 'Mug blue with a handle far too long for its column' AS name, "
                         "'Cup' AS short_name, 'first\\nsecond' AS two_lines, "
                         "'<b>bold</b> is not drawn bold' AS markup"));
  TDataGridTableView *view = w->DataFrame()->RootView();
  ASSERT_NE(view, nullptr);
  ASSERT_EQ(view->model()->rowCount(), 1);
  // The same narrow width for all four columns, which cuts the long text but leaves room for Cup.
  for (int item = 0; item < 4; ++item)
    view->setColumnWidth(item, 90);
  // The hint where the mouse rests on a cell, as the view's viewport is
  // asked for it.
  const auto hintOf = [view](int item) {
    // A tip left over from an earlier cell would be taken for the answer to this one, so it is
    // hidden first.
    QToolTip::hideText();
    QCoreApplication::processEvents();
    const QPoint at = view->visualRect(view->model()->index(0, item)).center();
    // The event carries the position twice, in viewport coordinates to find the cell and in screen
    // coordinates to place the tip. It is sent directly, so no real mouse movement or delay is
    // involved.
    QHelpEvent help(QEvent::ToolTip, at, view->viewport()->mapToGlobal(at));
    QCoreApplication::sendEvent(view->viewport(), &help);
    QCoreApplication::processEvents();
    return QToolTip::isVisible() ? QToolTip::text() : QString();
  };
  // With hints on, the short text in column 1 must give no tip, as nothing of it is cut. With
  // hints off, columns that gave a tip before must give none.
  const struct {
    bool Hints;
    int Item;
    QString Shown;
  } cases[] = {
      {true, 0, QStringLiteral("Mug blue with a handle far too long for its column")},
      {true, 1, QString()},
      {true, 2, QStringLiteral("first\nsecond")},
      {true, 3, QStringLiteral("<b>bold</b> is not drawn bold")},
      {false, 0, QString()},
      {false, 2, QString()},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(testing::Message() << "hints " << c.Hints << ", column " << c.Item);
    EXPECT_EQ(S(OptionsOk(w->DataFrame()->aProperties(),
                          [&](TfmMyOptions *dialog) {
                            Child<QCheckBox>(dialog, "chGridCellHints")->setChecked(c.Hints);
                          })),
              "tsGrids");
    view = w->DataFrame()->RootView();
    ASSERT_NE(view, nullptr);
    const QString hint = hintOf(c.Item);
    // What the tip shows: its text, or what its markup reads as.
    QTextDocument shown;
    // Reads the text the way a tool tip does, as rich text if it looks like it. Markup passed on
    // unescaped would come out as "bold is not drawn bold" without its tags and fail the
    // comparison; escaped, it reads as the cell's own text.
    if (Qt::mightBeRichText(hint))
      shown.setHtml(hint);
    else
      shown.setPlainText(hint);
    EXPECT_EQ(S(shown.toPlainText()), S(c.Shown));
    if (c.Hints && c.Item == 0) {
      QPixmap picture = w->grab();
      // The tip is a top-level window of its own and is missing from the picture of the editor, so
      // it is painted in at its place relative to the window.
      for (QWidget *top : QApplication::topLevelWidgets())
        if (top->inherits("QTipLabel") && top->isVisible()) {
          QPainter painter(&picture);
          painter.drawPixmap(w->mapFromGlobal(top->pos()), top->grab());
        }
      picture.save(QDir(PictureDir()).filePath(QStringLiteral("grid-cell-hint.png")));
    }
    EXPECT_EQ(Stored()->Grid()->GridCellHints(), c.Hints);
  }
  // The tip belongs to the application and not to the view, so it is put away before the next
  // test.
  QToolTip::hideText();
}

TEST_F(ToolWindowOptions, GridLinesOfOneDirectionAreTheOnlyOnesAnOpenResultDraws) {
  TMyDatabase *db = Connected();
  ASSERT_NE(db, nullptr);
  // The cells hold nothing visible, so no letter can lie under a sampled pixel. UNION ALL keeps
  // both rows, where a plain UNION could merge them if the collation treats the empty string and a
  // space as equal.
  TfmMySQLEditor *w =
      EditorWithResult(db, QStringLiteral("SELECT '' AS a, '' AS b UNION ALL SELECT ' ', ' '"));
  const struct {
    bool Horizontal, Vertical;
  } cases[] = {{true, false}, {false, true}, {true, true}, {false, false}};
  for (const auto &c : cases) {
    SCOPED_TRACE(testing::Message()
                 << "horizontal " << c.Horizontal << ", vertical " << c.Vertical);
    EXPECT_EQ(S(OptionsOk(w->DataFrame()->aProperties(),
                          [&](TfmMyOptions *dialog) {
                            Child<QCheckBox>(dialog, "chHorzLines")->setChecked(c.Horizontal);
                            Child<QCheckBox>(dialog, "chVertLines")->setChecked(c.Vertical);
                          })),
              "tsGrids");
    TDataGridTableView *view = w->DataFrame()->RootView();
    ASSERT_NE(view, nullptr);
    ASSERT_EQ(view->model()->rowCount(), 2);
    // The highlight of a selected or current cell would change the colours being compared, so both
    // are cleared and the view repainted before the picture is taken.
    view->clearSelection();
    view->setCurrentIndex(QModelIndex());
    QCoreApplication::processEvents();
    const QImage picture = view->viewport()->grab().toImage();
    // The first cell: its ground in the middle, the line under it and the
    // one at its right, away from the corners.
    const int right = view->columnViewportPosition(0) + view->columnWidth(0) - 1;
    const int bottom = view->rowViewportPosition(0) + view->rowHeight(0) - 1;
    const QPoint middle(view->columnViewportPosition(0) + view->columnWidth(0) / 2,
                        view->rowViewportPosition(0) + view->rowHeight(0) / 2);
    const QColor ground = picture.pixelColor(middle);
    // A line is there if the edge pixel differs from the cell's ground. Each direction is sampled
    // at the middle of the other, so a line of the wrong direction is not picked up.
    EXPECT_EQ(picture.pixelColor(middle.x(), bottom) != ground, c.Horizontal);
    EXPECT_EQ(picture.pixelColor(right, middle.y()) != ground, c.Vertical);
    view->grab().save(QDir(PictureDir())
                          .filePath(QStringLiteral("grid-lines-%1%2.png")
                                        .arg(QLatin1String(c.Horizontal ? "h" : ""),
                                             QLatin1String(c.Vertical ? "v" : ""))));
    const auto stored = Stored();
    // Two check boxes are stored as one value: horizontal alone gives glHorizontal, both give
    // glBoth and neither gives glNone.
    EXPECT_EQ(stored->Grid()->GridLines(), c.Horizontal ? (c.Vertical ? glBoth : glHorizontal)
                                                        : (c.Vertical ? glVertical : glNone));
  }
}

TEST_F(ToolWindowOptions, ShowEditorImmediatelyOpensTheCellsEditorOnAClick) {
  TMyDatabase *db = Connected();
  ASSERT_NE(db, nullptr);
  TfmMySQLEditor *w = ItemsEditor(db, {"Mug", "Cup"});
  // The editor may open only on a plain click with the option on; with Ctrl held the click must
  // move to the cell without opening it.
  const struct {
    bool Immediate;
    Qt::KeyboardModifiers Modifiers;
    bool Opens;
  } cases[] = {
      {true, Qt::NoModifier, true},
      {true, Qt::ControlModifier, false},
      {false, Qt::NoModifier, false},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(testing::Message()
                 << "immediate " << c.Immediate << ", modifiers " << int(c.Modifiers));
    EXPECT_EQ(S(OptionsOk(w->DataFrame()->aProperties(),
                          [&](TfmMyOptions *dialog) {
                            Child<QCheckBox>(dialog, "chImmediateEditor")->setChecked(c.Immediate);
                          })),
              "tsGrids");
    TDataGridTableView *view = w->DataFrame()->RootView();
    ASSERT_NE(view, nullptr);
    ASSERT_EQ(view->model()->rowCount(), 2);
    view->setFocus();
    // A click on the name of the second record.
    const QModelIndex cell = view->model()->index(1, 1);
    QTest::mouseClick(view->viewport(), Qt::LeftButton, c.Modifiers,
                      view->visualRect(cell).center());
    QCoreApplication::processEvents();
    EXPECT_EQ(view->currentIndex(), cell);
    // The view returns the open editor as the widget of its cell, and null when the cell is only
    // drawn.
    EXPECT_EQ(view->indexWidget(cell) != nullptr, c.Opens);
    if (c.Opens) {
      auto *editor = qobject_cast<QLineEdit *>(view->indexWidget(cell));
      ASSERT_NE(editor, nullptr);
      EXPECT_EQ(S(editor->text()), "Cup");
      w->grab().save(QDir(PictureDir()).filePath(QStringLiteral("grid-immediate-editor.png")));
      // Closes the editor, so that the check below holds for every case and the next case starts
      // without one.
      QTest::keyClick(editor, Qt::Key_Escape);
      QCoreApplication::processEvents();
    }
    EXPECT_EQ(view->indexWidget(cell), nullptr);
    EXPECT_EQ(Stored()->Grid()->ImmediateEditor(), c.Immediate);
  }
  // Opened and left by Escape, the editor wrote nothing.
  EXPECT_EQ(S(w->DataFrame()->RootView()->model()->index(1, 1).data().toString()), "Cup");
}

TEST_F(ToolWindowOptions, AlwaysShowEditorOpensTheEditorOfTheCellMovedTo) {
  TMyDatabase *db = Connected();
  ASSERT_NE(db, nullptr);
  TfmMySQLEditor *w = ItemsEditor(db, {"Mug", "Cup", "Jug"});
  // On first and then off, so the second pass shows that a grid which had the option stops opening
  // editors.
  for (const bool always : {true, false}) {
    SCOPED_TRACE(testing::Message() << "always " << always);
    EXPECT_EQ(S(OptionsOk(w->DataFrame()->aProperties(),
                          [&](TfmMyOptions *dialog) {
                            Child<QCheckBox>(dialog, "chAlwaysShowEditor")->setChecked(always);
                          })),
              "tsGrids");
    TDataGridTableView *view = w->DataFrame()->RootView();
    ASSERT_NE(view, nullptr);
    ASSERT_EQ(view->model()->rowCount(), 3);
    view->setFocus();
    view->setCurrentIndex(view->model()->index(0, 1));
    QCoreApplication::processEvents();
    // Down from the first name, then Down again from where it went.
    // The keys go to the open editor, or else to the view.
    const auto typed = [view] {
      QWidget *editor = view->indexWidget(view->currentIndex());
      return editor ? editor : static_cast<QWidget *>(view);
    };
    for (const int row : {1, 2}) {
      QTest::keyClick(typed(), Qt::Key_Down);
      QCoreApplication::processEvents();
      const QModelIndex cell = view->model()->index(row, 1);
      EXPECT_EQ(view->currentIndex(), cell);
      auto *editor = qobject_cast<QLineEdit *>(view->indexWidget(cell));
      EXPECT_EQ(editor != nullptr, always) << row;
      if (editor) {
        // Row 1 holds Cup and row 2 holds Jug, which shows that the editor was filled from the
        // cell moved to and not from the one left.
        EXPECT_EQ(S(editor->text()), row == 1 ? "Cup" : "Jug");
      }
    }
    if (always)
      w->grab().save(QDir(PictureDir()).filePath(QStringLiteral("grid-always-show-editor.png")));
    QTest::keyClick(typed(), Qt::Key_Escape);
    QCoreApplication::processEvents();
    EXPECT_EQ(Stored()->Grid()->AlwaysShowEditor(), always);
    // Moving left nothing to post.
    EXPECT_EQ(S(view->model()->index(1, 1).data().toString()), "Cup");
    EXPECT_EQ(view->DataSet()->State(), dsBrowse);
  }
}

TEST_F(ToolWindowOptions, FontsPageGivesTheGridsOfOpenResultsAndTheNextOnesTheGridFont) {
  // The windows' font walk, as the program wires it.
  ShellHooks().GlobalUpdateComponentsFont = [this](QWidget *control, TManagerDatabase *) {
    ApplyFontsToComponents(control, Settings->Fonts(), 1, 1);
  };
  TMyDatabase *db = Connected();
  ASSERT_NE(db, nullptr);
  const QString sql = QStringLiteral("SELECT 'A mug of generous size' AS name, 'Cup' AS other");
  TfmMySQLEditor *open = EditorWithResult(db, sql);
  // The grid and system sizes differ in each case, so a part that took the wrong one of the two is
  // noticed. The grid size goes down and up again, so columns and rows must follow in both
  // directions.
  const struct { int GridSize, SystemSize; } cases[] = {{14, 9}, {10, 12}, {16, 9}};
  for (const auto &c : cases) {
    SCOPED_TRACE(testing::Message() << "grid " << c.GridSize << ", system " << c.SystemSize);
    ASSERT_TRUE(MainEntryPoints().EnvironmentOptions);
    OptionsOk(MainEntryPoints().EnvironmentOptions, [&](TfmMyOptions *dialog) {
      Child<QComboBox>(dialog, "cbGridFontSize")->setEditText(QString::number(c.GridSize));
      Child<QComboBox>(dialog, "cbFontSize")->setEditText(QString::number(c.SystemSize));
    });
    TfmMySQLEditor *next = EditorWithResult(db, sql);
    // The scaled height can carry a sign, while a font's pixel size is positive, so only the
    // amount is compared.
    const int grid = qAbs(TAppFonts::CalcScaledHeightFromSize(c.GridSize));
    const int system = qAbs(TAppFonts::CalcScaledHeightFromSize(c.SystemSize));
    for (TfmMySQLEditor *w : {open, next}) {
      SCOPED_TRACE(w == open ? "open" : "next");
      TDataGridTableView *view = w->DataFrame()->RootView();
      ASSERT_NE(view, nullptr);
      EXPECT_EQ(view->font().pixelSize(), grid);
      // The header draws its captions in the font of the area it draws on.
      EXPECT_EQ(view->horizontalHeader()->viewport()->font().pixelSize(), grid);
      EXPECT_EQ(view->verticalHeader()->viewport()->font().pixelSize(), grid);
      EXPECT_GE(view->rowHeight(0), QFontMetrics(view->font()).height());
      // The columns follow the font, those of the open grid and those the
      // next one keeps from the grid closed before: the values fitted
      // stay whole.
      for (int column = 0; column < view->model()->columnCount(); ++column) {
        const QString text = view->CellText(view->model()->index(0, column));
        EXPECT_GT(view->columnWidth(column), QFontMetrics(view->font()).horizontalAdvance(text) + 6)
            << S(text);
      }
      // The rest of the window keeps the system font.
      EXPECT_EQ(w->smmEdit()->window()->font().pixelSize(), system);
      // A cell's editor writes in the grid font too.
      const QModelIndex cell = view->model()->index(0, 0);
      view->setCurrentIndex(cell);
      view->edit(cell);
      QCoreApplication::processEvents();
      // The editor's font is checked if the cell opened one. Escape then closes it, leaving no
      // edit behind for the next round.
      if (QWidget *editor = view->indexWidget(cell)) {
        EXPECT_EQ(editor->font().pixelSize(), grid);
        QTest::keyClick(editor, Qt::Key_Escape);
      }
    }
    open->grab().save(
        QDir(PictureDir()).filePath(QStringLiteral("grid-font-%1.png").arg(c.GridSize)));
    Windows.removeOne(next);
    Close(next);
    const auto stored = Stored();
    EXPECT_EQ(stored->Fonts()->GridFontSize(), c.GridSize);
    EXPECT_EQ(stored->Fonts()->SysFontSize(), c.SystemSize);
  }
}

// Tab in the last cell of a record, with the cell's editor open or not:
// "Focus cell on cycle" goes on in the next record's first cell; off, the
// focus leaves the grid and a value typed stays in the record.
TEST_F(ToolWindowOptions, FocusCellOnCycleDecidesWhereTabGoesFromTheLastCell) {
  TMyDatabase *db = Connected();
  ASSERT_NE(db, nullptr);
  TfmMySQLEditor *w = ItemsEditor(db, {"Mug", "Cup"});
  w->show();
  // The cases with an editor come last, as they change the data and have to restore it.
  const struct {
    bool Cycle, Editor;
  } cases[] = {{true, false}, {false, false}, {true, true}, {false, true}};
  for (const auto &c : cases) {
    SCOPED_TRACE(testing::Message() << "cycle " << c.Cycle << ", editor " << c.Editor);
    EXPECT_EQ(S(OptionsOk(w->DataFrame()->aProperties(),
                          [&](TfmMyOptions *dialog) {
                            Child<QCheckBox>(dialog, "chFocusCellOnCycle")->setChecked(c.Cycle);
                          })),
              "tsGrids");
    TDataGridTableView *view = w->DataFrame()->RootView();
    ASSERT_NE(view, nullptr);
    // A widget has keyboard focus only in the active window, and the options dialog has just been
    // closed, so the editor window is activated before the focus is set.
    QApplication::setActiveWindow(w);
    view->setFocus();
    const QModelIndex last = view->model()->index(0, 1);
    view->setCurrentIndex(last);
    QCoreApplication::processEvents();
    ASSERT_TRUE(view->hasFocus());
    QWidget *typed = view;
    if (c.Editor) {
      QTest::keyClick(view, Qt::Key_F2);
      QCoreApplication::processEvents();
      auto *editor = qobject_cast<QLineEdit *>(view->indexWidget(last));
      ASSERT_NE(editor, nullptr);
      // The typed text must replace the old value; without the selection it could be added to Mug.
      editor->selectAll();
      QTest::keyClicks(editor, QStringLiteral("Bowl"));
      typed = editor;
    }
    QTest::keyClick(typed, Qt::Key_Tab);
    QCoreApplication::processEvents();
    // With cycling, Tab goes from row 0, column 1 to row 1, column 0. Without it the current cell
    // stays where it was and only the keyboard focus moves on.
    EXPECT_EQ(view->currentIndex(), c.Cycle ? view->model()->index(1, 0) : last);
    QWidget *focused = QApplication::focusWidget();
    // Focus on a child of the view still counts as inside the grid. If no widget has the focus,
    // that counts as outside.
    EXPECT_EQ(focused == view || view->isAncestorOf(focused), c.Cycle)
        << (focused ? S(focused->objectName()) : std::string("none"));
    EXPECT_EQ(view->indexWidget(view->currentIndex()), nullptr);
    if (c.Editor) {
      // Left in the record, posted by the move to the next record.
      EXPECT_EQ(S(view->model()->index(0, 1).data().toString()), "Bowl");
      // Moving to the next record posts the change, so the data set is back to browsing. When the
      // focus merely leaves the grid the record stays in edit, with the value typed but not
      // posted.
      EXPECT_EQ(view->DataSet()->State(), c.Cycle ? dsBrowse : dsEdit);
      view->DataSet()->Cancel();
      // The cycling case has written Bowl to the server, so the name is set back and the query run
      // again. Otherwise the next case would start with Bowl and its check would pass without any
      // typing.
      ASSERT_EQ(S(Scratch->Exec(QStringLiteral("UPDATE item SET name = 'Mug' WHERE id = 1"))), "");
      w->DataFrame()->Execute();
      tessaly::test::WaitUntil(
          [w] { return !w->DataFrame()->Executing() && !w->DataFrame()->IsAfterOpen(); });
    }
    EXPECT_EQ(Stored()->Grid()->FocusCellOnCycle(), c.Cycle);
  }
}
