/*
 * Checks the search for an option across the options dialogs: the index it is built on, the rows a
 * typed text yields, and the control that a chosen row leads to. A test prepares a frame with
 * PrepareFinder, or takes the one on a dialog's own page, fills its list through Found and calls
 * Search on the current row. Where Search opens a modal dialog, the code that inspects and closes
 * that dialog is queued on a timer beforehand, and the names it records are compared once Search
 * has returned. The fixture installs the class factory and registers the option windows before
 * each test, and undoes both afterwards.
 */
#include "options/FindOptionFm.h"
#include "options/MyEditorOptionsF.h"
#include "options/MyOptionsF.h"
#include "options/ObjectTemplatesF.h"
#include "options/OptionWindows.h"

#include "tests/options/OptionsTestSupport.h"

#include "appcore/MyClassFactory.h"
#include "platform/ui/PageControl.h"
#include "shell/FindOptionF.h"

#include <QCheckBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QHeaderView>
#include <QTreeWidget>

namespace {

class FindOption : public OptionsTest {
protected:
  void SetUp() override {
    OptionsTest::SetUp();
    SetClassFactory(&Factory);
    RegisterOptionWindows();
  }
  void TearDown() override {
    // Undone in the reverse order of SetUp. The factory pointer is cleared while Factory still
    // exists, since the fixture's members are destroyed only after TearDown.
    UnregisterOptionWindows();
    SetClassFactory(nullptr);
    OptionsTest::TearDown();
  }
  // The texts found for a search, as "text | kind | category".
  static QStringList Found(TFindOptionFrame &frame, const QString &text) {
    // Setting the text starts the frame's one-second timer; calling its handler directly runs the
    // search at once, so the tests need not wait.
    frame.edOption()->setText(text);
    frame.TimerTimer();
    QStringList rows;
    QTreeWidget *list = frame.tlAvailableOptions();
    // Column 3, the group, is left out of the row text, so two hits that differ only in their
    // group give equal strings here. SelectFound tells them apart.
    for (int i = 0; i < list->topLevelItemCount(); ++i)
      rows << list->topLevelItem(i)->text(0) + QStringLiteral(" | ") +
                  list->topLevelItem(i)->text(1) + QStringLiteral(" | ") +
                  list->topLevelItem(i)->text(2);
    return rows;
  }
  // A new one for each test, as GoogleTest creates a fixture object per test; SetClassFactory is
  // given its address.
  TMyClassFactory Factory;
};

TEST_F(FindOption, EveryOptionsDialogIsIndexed) {
  TFindOptionFrame frame(nullptr, true);
  frame.PrepareFinder();
  EXPECT_FALSE(frame.EnvOptions().isEmpty());
  EXPECT_FALSE(frame.EditorOptions().isEmpty());
  EXPECT_FALSE(frame.ObjectTemplatesOptions().isEmpty());
  // isHidden() is asked because the frame is never shown here, and isVisible() would be false for
  // its children in either case.
  EXPECT_TRUE(frame.findChild<QWidget *>(QStringLiteral("paBottom"))->isHidden());
  // Comparing the whole list also proves that there is a single hit; the checks with contains()
  // allow further rows. Letter case does not matter: "explain query" finds "Explain query on
  // execution".
  EXPECT_EQ(Found(frame, QStringLiteral("explain query")),
            QStringList({"Explain query on execution | Environment option | SQL Editor"}));
  // The category shows a single ampersand; a found tag frame names its page.
  EXPECT_TRUE(Found(frame, QStringLiteral("show icons on tabs"))
                  .contains("Show icons on tabs | Environment option | Style & Color Palette"));
  EXPECT_EQ(Found(frame, QStringLiteral("trigger naming")),
            QStringList({"Trigger naming template | Object templates | Triggers, Subobjects"}));
  EXPECT_TRUE(Found(frame, QStringLiteral("auto indent"))
                  .contains("Auto indent | Editor option | General"));
  // Buttons of the window itself, hidden controls and hidden pages are not found.
  EXPECT_TRUE(Found(frame, QStringLiteral("reset to defaults")).isEmpty());
  EXPECT_TRUE(Found(frame, QStringLiteral("fetch all data")).isEmpty());
  EXPECT_TRUE(Found(frame, QStringLiteral("automatically expand")).isEmpty());
  EXPECT_TRUE(Found(frame, QStringLiteral("directory for projects")).isEmpty());
  // An empty search gives an empty list, not every option.
  EXPECT_TRUE(Found(frame, QString()).isEmpty());
  // A label found leads to what it names: a palette swatch; a label that
  // names nothing is no option.
  EXPECT_EQ(Found(frame, QStringLiteral("active condition row")),
            QStringList({"Active condition row | Environment option | Style & Color Palette"}));
  EXPECT_TRUE(Found(frame, QStringLiteral("use database registration info")).isEmpty());
  // The last search left no rows, so there is nothing to open.
  EXPECT_FALSE(frame.CanShowOption());
}

TEST_F(FindOption, AHitOpensItsDialogAtTheControl) {
  TFindOptionFrame frame(nullptr, true);
  frame.PrepareFinder();
  ASSERT_EQ(Found(frame, QStringLiteral("connect timeout")).size(), 1);
  ASSERT_TRUE(frame.CanShowOption());
  QString page, focused;
  // Queued before Search, which does not return while the modal dialog is open. The zero timer
  // fires inside the dialog's own event loop, where the dialog is the active modal widget, and
  // done() then lets Search return. The locals captured by reference are still alive at that
  // point.
  QTimer::singleShot(0, [&] {
    auto *dialog = qobject_cast<TfmMyOptions *>(QApplication::activeModalWidget());
    ASSERT_NE(dialog, nullptr);
    // Names are copied out as strings because the checks run after the dialog has closed.
    page = dialog->Pages()->ActivePage()->objectName();
    focused = dialog->FocusedControl() ? dialog->FocusedControl()->objectName() : QString();
    dialog->done(mrCancel);
  });
  frame.Search();
  EXPECT_EQ(S(page), "tsTimeouts");
  // The label leads to the box it labels, inside its frame.
  EXPECT_EQ(S(focused), "seConnectTimeout");
  EXPECT_EQ(S(frame.FoundOption().FrameName), "frmTimeouts");

  ASSERT_EQ(Found(frame, QStringLiteral("trigger naming")).size(), 1);
  int nested = -1;
  QTimer::singleShot(0, [&] {
    auto *dialog = qobject_cast<TfmObjectTemplates *>(QApplication::activeModalWidget());
    ASSERT_NE(dialog, nullptr);
    nested = dialog->pcSubObjects()->ActivePageIndex();
    page = dialog->Pages()->ActivePage()->objectName();
    dialog->done(mrCancel);
  });
  frame.Search();
  EXPECT_EQ(S(page), "tsTableSubobj");
  // Page indexes count from 0, so this is the second nested page: Search has to select both the
  // outer page and the one inside it.
  EXPECT_EQ(nested, 1);
}

TEST_F(FindOption, TheDialogsOwnPageFindsInThatDialog) {
  auto dialog = std::make_unique<TfmMyEditorOptions>();
  dialog->AfterConstruction();
  dialog->SelectPage(dialog->tsFindOption());
  auto *frame = dialog->findChild<TFindOptionFrame *>();
  ASSERT_NE(frame, nullptr);
  // A frame on a dialog's own page covers that dialog alone, so the environment options stay
  // empty.
  EXPECT_FALSE(frame->FindAllOptions());
  EXPECT_TRUE(frame->EnvOptions().isEmpty());
  QStringList rows = Found(*frame, QStringLiteral("word wrap"));
  // Stops the test here, before rows[0] would index an empty list.
  ASSERT_FALSE(rows.isEmpty());
  EXPECT_TRUE(rows[0].contains(QStringLiteral("Editor Options"))) << S(rows[0]);
  // No timer is needed: the hit lies in the dialog that holds the frame, so Search only changes
  // its page and focus. It acts on the first row, which a search leaves selected.
  frame->Search();
  EXPECT_EQ(dialog->Pages()->ActivePage(), dialog->Page(QStringLiteral("tsGeneral")));
  ASSERT_NE(dialog->FocusedControl(), nullptr);
  EXPECT_EQ(S(dialog->FocusedControl()->objectName()), "chWordWrap");
}

// The boxes of the General page that a caption beside them names, found by
// that caption on the dialog's own page and in the Find Option window.
TEST_F(FindOption, TheGeneralPagesBoxesAreFoundByTheirCaptions) {
  // Text is what is typed, Found the caption expected and Box the object name of the control that
  // gets the focus. The texts vary in case and length on purpose: "UNDO LIMIT" must find "Undo
  // limit", and "collapse lev" must find "Collapse level".
  const struct {
    const char *Text, *Found, *Box;
  } cases[] = {{"tab stops", "Tab stops", "edTabStops"},
               {"UNDO LIMIT", "Undo limit", "edUndoLimit"},
               {"comment symbols", "Comment symbols", "cbCommentSettings"},
               {"collapse lev", "Collapse level", "seCollapseLevel"},
               {"tab mode", "Tab mode", "cbTabMode"},
               {"block indent", "Block indent", "seBlockIndent"}};
  auto dialog = std::make_unique<TfmMyEditorOptions>();
  dialog->AfterConstruction();
  dialog->SelectPage(dialog->tsFindOption());
  auto *frame = dialog->findChild<TFindOptionFrame *>();
  ASSERT_NE(frame, nullptr);
  TFindOptionFrame all(nullptr, true);
  all.PrepareFinder();
  for (const auto &c : cases) {
    SCOPED_TRACE(c.Text);
    const QString row = QString::fromLatin1(c.Found) + QStringLiteral(" | Editor option | General");
    EXPECT_TRUE(Found(all, QString::fromLatin1(c.Text)).contains(row));
    const QStringList rows = Found(*frame, QString::fromLatin1(c.Text));
    ASSERT_FALSE(rows.isEmpty());
    // Only the first row is checked, as it is the one Search follows below.
    EXPECT_TRUE(rows[0].startsWith(QString::fromLatin1(c.Found))) << S(rows[0]);
    frame->Search();
    EXPECT_EQ(dialog->Pages()->ActivePage(), dialog->Page(QStringLiteral("tsGeneral")));
    ASSERT_NE(dialog->FocusedControl(), nullptr);
    EXPECT_EQ(S(dialog->FocusedControl()->objectName()), c.Box);
    // Search has moved the dialog to the General page, so the search page is selected again for
    // the next case and the frame is looked up afresh, not assumed to be the same object.
    dialog->SelectPage(dialog->tsFindOption());
    frame = dialog->findChild<TFindOptionFrame *>();
    ASSERT_NE(frame, nullptr);
  }
}

// The part of a found text that matches the search (in any letter case) is
// drawn in the highlight colours; the rest of the text is not.
TEST_F(FindOption, TheMatchInAFoundTextIsMarked) {
  TFindOptionFrame frame(nullptr, true);
  frame.PrepareFinder();
  frame.resize(900, 500);
  frame.show();
  const QStringList rows = Found(frame, QStringLiteral(" WRAP "));
  // The second row is examined below, so two are needed. A selected row is itself painted in a
  // highlight, which would hide the difference between marked and unmarked text.
  ASSERT_GE(rows.size(), 2);
  QTreeWidget *list = frame.tlAvailableOptions();
  QTreeWidgetItem *item = list->topLevelItem(1); // not the selected row
  const QString text = item->text(0);
  const int at = text.indexOf(QStringLiteral("wrap"), 0, Qt::CaseInsensitive);
  // The match must not begin the text, or there would be no unmarked part in front of it to
  // sample.
  ASSERT_GT(at, 0) << S(text);
  QApplication::processEvents();
  const QRect cell = list->visualItemRect(item);
  const QImage image = list->viewport()->grab().toImage();
  const QFontMetrics metrics(list->font());
  // One pixel below the cell's top edge, where the background shows and not the strokes of the
  // letters.
  const int y = cell.top() + 1;
  // Two sample points, the middle of the text before the match and the middle of the match. With
  // 40 pixels of text before it and a match 28 wide, they lie 22 and 56 pixels from the cell's
  // left edge.
  const int before = cell.left() + 2 + metrics.horizontalAdvance(text.left(at)) / 2;
  const int inside = cell.left() + 2 + metrics.horizontalAdvance(text.left(at)) +
                     metrics.horizontalAdvance(text.mid(at, 4)) / 2;
  const QColor highlight = list->palette().color(QPalette::Active, QPalette::Highlight);
  // The grabbed image is measured in device pixels, so the logical coordinates are scaled: at a
  // ratio of 2, x = 56 becomes 112.
  EXPECT_EQ(image.pixelColor(inside * image.devicePixelRatio(), y * image.devicePixelRatio()),
            highlight)
      << S(text);
  EXPECT_NE(image.pixelColor(before * image.devicePixelRatio(), y * image.devicePixelRatio()),
            highlight)
      << S(text);
  EXPECT_TRUE(image.save(PictureDir() + QStringLiteral("/find-option-marks.png")));

  // A column too narrow for the match keeps the mark inside it: the next
  // column's cell shows none of it.
  list->setColumnWidth(0, 2 + metrics.horizontalAdvance(text.left(at)) + 2);
  QApplication::processEvents();
  const QImage narrow = list->viewport()->grab().toImage();
  const int next = list->header()->sectionViewportPosition(1) + 3;
  EXPECT_NE(narrow.pixelColor(next * narrow.devicePixelRatio(), y * narrow.devicePixelRatio()),
            highlight)
      << S(text);
}

TEST_F(FindOption, TypingSearchesOnceASecondAfterTheFirstKey) {
  TFindOptionFrame frame(nullptr, true);
  frame.PrepareFinder();
  frame.edOption()->setText(QStringLiteral("s"));
  EXPECT_TRUE(frame.Timer()->isActive());
  const int remaining = frame.Timer()->remainingTime();
  frame.edOption()->setText(QStringLiteral("sa"));
  // The second key must not restart the timer, or the remaining time would go back up to the full
  // interval. With keys at 0 and 400 ms the search is due at 1000 ms, not at 1400.
  EXPECT_LE(frame.Timer()->remainingTime(), remaining);
  EXPECT_EQ(frame.Timer()->interval(), 1000);
  // A doubled ampersand becomes a single one, while a lone ampersand, which marks the shortcut
  // letter, is dropped.
  EXPECT_EQ(S(SmartCaption(QStringLiteral("Style && Color"))), "Style & Color");
  EXPECT_EQ(S(SmartCaption(QStringLiteral("&Fetch all"))), "Fetch all");
}

TEST_F(FindOption, TheFindOptionWindowUsesTheFrame) {
  EXPECT_TRUE(ShellHooks().CreateFindOptionFrame);
  TfmFindOption *window = ShowFindOptionWindow();
  ASSERT_NE(window, nullptr);
  ASSERT_NE(window->Frame(), nullptr);
  auto *frame = dynamic_cast<TFindOptionFrame *>(window->Frame());
  ASSERT_NE(frame, nullptr);
  EXPECT_TRUE(frame->FindAllOptions());
  EXPECT_FALSE(Found(*frame, QStringLiteral("timeout")).isEmpty());
  window->resize(700, 400);
  window->show();
  QApplication::processEvents();
  EXPECT_TRUE(window->grab().save(PictureDir() + QStringLiteral("/find-option.png")));
  delete window;
}

// Makes the found row of that text and group the current one; false when
// there is none.
bool SelectFound(TFindOptionFrame &frame, const QString &text, const QString &group) {
  QTreeWidget *list = frame.tlAvailableOptions();
  // Column 3 holds the group, and the first match wins. Passing QString() selects a row without a
  // group, since Qt treats null and empty strings as equal.
  for (int i = 0; i < list->topLevelItemCount(); ++i)
    if (list->topLevelItem(i)->text(0) == text && list->topLevelItem(i)->text(3) == group) {
      // Search opens the current row, so this decides which of several equal texts is followed.
      list->setCurrentItem(list->topLevelItem(i));
      return true;
    }
  return false;
}

TEST_F(FindOption, ARadioGroupItemOpensTheDialogOnTheGroupAtThatItem) {
  TFindOptionFrame frame(nullptr, true);
  frame.PrepareFinder();
  // The group's own caption is the row's group.
  EXPECT_TRUE(Found(frame, QStringLiteral("separate"))
                  .contains(QStringLiteral("Separate | Editor option | SQL Words")));
  ASSERT_TRUE(SelectFound(frame, QStringLiteral("Separate"), QStringLiteral("OR - AND")));
  QString page, focused;
  // Neither an item index nor the usual -1 for none, so a failed check showing -2 means the lambda
  // never stored a value.
  int item = -2;
  QTimer::singleShot(0, [&] {
    auto *dialog = qobject_cast<TfmBaseEditorOptions *>(QApplication::activeModalWidget());
    ASSERT_NE(dialog, nullptr);
    page = dialog->Pages()->ActivePage()->objectName();
    focused = dialog->FocusedControl() ? dialog->FocusedControl()->objectName() : QString();
    item = dialog->FocusedGroupIndex();
    dialog->done(mrCancel);
  });
  frame.Search();
  EXPECT_EQ(S(page), "tsSQLWords");
  EXPECT_EQ(S(focused), "rgORAND");
  EXPECT_EQ(item, 1);
  // A check group's items likewise.
  Found(frame, QStringLiteral("group by"));
  ASSERT_TRUE(SelectFound(frame, QStringLiteral("GROUP BY"), QStringLiteral("Wrap first element")));
  // This dialog only has to be closed for Search to return; the checks below read what was found
  // from the frame.
  QTimer::singleShot(0, [] {
    if (auto *dialog = qobject_cast<QDialog *>(QApplication::activeModalWidget()))
      dialog->done(mrCancel);
  });
  frame.Search();
  EXPECT_EQ(S(frame.FoundOption().ControlName), "chgCRLFFirstElem");
  EXPECT_EQ(frame.FoundOption().GroupIndex, 3);
}

TEST_F(FindOption, ALabelBesideItsBoxInAGridLeadsToTheBox) {
  TFindOptionFrame frame(nullptr, true);
  frame.PrepareFinder();
  struct TCase {
    const char *Search, *Row, *Page, *Control;
  };
  const TCase cases[] = {
      {"null string", "Null string | Environment option | Data Export", "tsDataExport",
       "edNullString"},
      {"datetime fields", "Datetime fields | Environment option | Color & Formats",
       "tsGridFormats", "cbDateTimeMask"},
      {"grid font size", "Grid font size | Environment option | Fonts", "tsFonts",
       "cbGridFontSize"},
      {"strip", "Strip | Environment option | Color & Formats", "tsGridFormats", "cbStripyColor"},
  };
  for (const TCase &c : cases) {
    SCOPED_TRACE(c.Search);
    const QStringList rows = Found(frame, QString::fromLatin1(c.Search));
    ASSERT_TRUE(rows.contains(QString::fromLatin1(c.Row))) << S(rows.join(QStringLiteral("; ")));
    QTreeWidget *list = frame.tlAvailableOptions();
    // Found lists the rows in the order of the tree, so rows[i] describes top-level item i as long
    // as no other search runs in between.
    for (int i = 0; i < list->topLevelItemCount(); ++i)
      if (rows[i] == QString::fromLatin1(c.Row))
        list->setCurrentItem(list->topLevelItem(i));
    QString page, focused;
    QTimer::singleShot(0, [&] {
      auto *dialog = qobject_cast<TfmMyOptions *>(QApplication::activeModalWidget());
      ASSERT_NE(dialog, nullptr);
      page = dialog->Pages()->ActivePage()->objectName();
      focused = dialog->FocusedControl() ? dialog->FocusedControl()->objectName() : QString();
      dialog->done(mrCancel);
    });
    frame.Search();
    EXPECT_EQ(S(page), c.Page);
    EXPECT_EQ(S(focused), c.Control);
  }
}

// A template found by its label in the Find Option window: the object
// templates dialog opens with the focus in that template's edit, not on
// its page tree.
TEST_F(FindOption, ATemplateFoundByItsLabelTakesTheFocusInItsEdit) {
  TfmFindOption *window = ShowFindOptionWindow();
  ASSERT_NE(window, nullptr);
  auto *frame = qobject_cast<TFindOptionFrame *>(window->FindOptionFrame());
  ASSERT_NE(frame, nullptr);
  struct TCase {
    const char *Row, *Frame;
  };
  for (const TCase &c :
       {TCase{"Trigger naming template", "fmTriggerNaming"},
        TCase{"Set template for naming of new favorite query", "fmFavoriteQueries"}}) {
    SCOPED_TRACE(c.Row);
    Found(*frame, QStringLiteral("naming"));
    ASSERT_TRUE(SelectFound(*frame, QString::fromLatin1(c.Row), QString()));
    QString focused, owner;
    QTimer watch;
    // Polls every 20 ms in place of a single shot, because the focus is to be read only once the
    // dialog is open, has a focused control and its SplashTimer, if there is one, has stopped.
    // Until then each tick returns and leaves the dialog open.
    watch.setInterval(20);
    QObject::connect(&watch, &QTimer::timeout, [&] {
      auto *dialog = qobject_cast<TfmObjectTemplates *>(QApplication::activeModalWidget());
      if (!dialog)
        return;
      auto *splash = dialog->findChild<QTimer *>(QStringLiteral("SplashTimer"));
      if (!dialog->FocusedControl() || (splash && splash->isActive()))
        return;
      // Stopped first, so that no further tick handles the dialog while it is being grabbed and
      // closed.
      watch.stop();
      // Asks Qt which widget has the focus within the dialog, not the dialog's own
      // FocusedControl(), so the check covers where typing would really go.
      QWidget *widget = dialog->focusWidget();
      focused = widget ? widget->objectName() : QString();
      // Both templates are edited in a control named edObjTemplate, so the parent's name is what
      // shows that the right one was reached.
      owner = widget && widget->parentWidget() ? widget->parentWidget()->objectName() : QString();
      dialog->grab().save(PictureDir() + QStringLiteral("/find-option-%1.png").arg(c.Frame));
      dialog->done(mrCancel);
    });
    watch.start();
    // Goes through the list's key handling instead of calling Search directly, and returns after
    // the lambda has closed the dialog.
    QTest::keyClick(frame->tlAvailableOptions(), Qt::Key_Return);
    watch.stop();
    EXPECT_EQ(S(focused), "edObjTemplate");
    EXPECT_EQ(S(owner), c.Frame);
  }
  delete window;
}

TEST_F(FindOption, TheIndexIsBuiltOncePerProcess) {
  TFindOptionFrame first(nullptr, true);
  first.PrepareFinder();
  // The count belongs to the process, and earlier tests may already have raised it, so it is
  // compared with its own earlier value and not with 1.
  const int builds = TFindOptionFrame::OptionIndexBuilds();
  EXPECT_GE(builds, 1);
  TFindOptionFrame second(nullptr, true);
  second.PrepareFinder();
  EXPECT_EQ(TFindOptionFrame::OptionIndexBuilds(), builds);
  EXPECT_EQ(second.EnvOptions().size(), first.EnvOptions().size());
  // The second frame must also be able to search the index it did not build.
  EXPECT_EQ(Found(second, QStringLiteral("explain query")).size(), 1);
}

TEST_F(FindOption, WithoutARegisteredDatabaseNoRegistrationOptions) {
  TFindOptionFrame frame(nullptr, true);
  frame.PrepareFinder();
  EXPECT_TRUE(frame.DBOptions().isEmpty());
  // A single common letter is searched to bring up many rows, and none of them may come from a
  // database registration.
  for (const QString &row : Found(frame, QStringLiteral("e")))
    EXPECT_FALSE(row.contains(QStringLiteral("Register database option"))) << S(row);
}

} // namespace
