/*
 * Drives the environment options dialog through its widgets and checks what becomes of the
 * settings. Many tests set values in the shared Settings, open a dialog, change controls found by
 * object name, and then look at three levels: the dialog's own copy (MyTmpSettings or
 * TmpSettings), the settings in force (Settings), and what Stored() reads back. SaveOptions moves
 * the controls into the copy, while Apply or OK carries the values on to the other two. Questions
 * and notices the dialog raises are answered from Answers and collected in Messages, so a test
 * fills Answers before the step that asks. Renaming a control or a page breaks these tests, since
 * the lookups go by name.
 */
#include "options/AppearanceFm.h"
#include "options/MyOptionsF.h"
#include "options/OptionWindows.h"
#include "options/ThemeApplication.h"
#include "options/TimeoutsFm.h"

#include "tests/options/OptionsTestSupport.h"
#include "tests/support/TestServer.h"

#include "appcore/AppearanceGridOptions.h"
#include "appcore/AppearanceQBOptions.h"
#include "appcore/ManagerAppearanceOptions.h"
#include "appcore/MyClassFactory.h"
#include "frames/BaseSQLMonF.h"
#include "shell/BaseF.h"
#include "foundation/core/AppSettingsClasses.h"
#include "foundation/localization/QLanguageSource.h"
#include "foundation/localization/MessageStrings.h"
#include "foundation/localization/LanguageSourceHook.h"
#include "foundation/storage/Charsets.h"
#include "platform/ui/PageControl.h"
#include "platform/ui/TreeList.h"
#include "shell/MainEntryPoints.h"
#include "shell/OkCancelFr.h"

#include <QAction>
#include <QCheckBox>
#include <QLabel>
#include <QMap>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QDoubleSpinBox>
#include <QGroupBox>
#include <QLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollArea>
#include <QSpinBox>
#include <QStringEncoder>
#include <QToolButton>
#include <QTemporaryDir>

#include <functional>

namespace {

// Offers two ways into the dialog on top of what OptionsTest supplies. Open suits tests that call
// the dialog's methods directly; Run suits those that need the modal path, where OK or Cancel
// decides whether the edits are kept.
class OptionsDialog : public OptionsTest {
protected:
  // A dialog made and filled as Execute fills it, not shown.
  std::unique_ptr<TfmMyOptions> Open() {
    // The controls take their values in LoadOptions, so a test has to put its values into Settings
    // before it calls Open.
    auto dialog = std::make_unique<TfmMyOptions>();
    dialog->AfterConstruction();
    dialog->LoadOptions();
    return dialog;
  }
  // Runs the dialog modally: the action, then the button's result.
  bool Run(TfmBaseOptions &dialog, const std::function<void(TfmBaseOptions &)> &action,
           int result = mrOk) {
    // RunModal gets the call to Execute as a callback, because Execute blocks until the dialog
    // closes and the action has to happen while it is running. The return value tells OK (true)
    // from Cancel (false).
    return RunModal(dialog, action, result, [&dialog] { return dialog.Execute(); });
  }
  // Collects the captions of the root nodes only, in tree order; Children does the same one level
  // down.
  static QStringList TopCategories(TfmBaseOptions &dialog) {
    QStringList texts;
    for (int i = 0; i < dialog.Categories()->Count(); ++i)
      texts << dialog.Categories()->Items(i)->Text();
    return texts;
  }
  // A null node gives an empty list, so a missing branch shows up as a failed comparison and not
  // as a crash.
  static QStringList Children(TTreeListNode *node) {
    QStringList texts;
    for (int i = 0; node && i < node->Count(); ++i)
      texts << node->Items(i)->Text();
    return texts;
  }
};

// The tree shows every category whole, "Visual Database Designer" too.
TEST_F(OptionsDialog, TheTreeShowsEveryCategoryWhole) {
  TfmMyOptions dialog;
  QStringList cut;
  // The cut captions are gathered while the dialog is up, because whether a text fits depends on
  // the laid-out width of the tree. Cancel makes Run return false, hence the EXPECT_FALSE.
  EXPECT_FALSE(Run(
      dialog, [&cut](TfmBaseOptions &d) { cut = CutCategories(d); }, mrCancel));
  EXPECT_EQ(cut.join(", ").toStdString(), "");
}

// Two captions of one page with the same underlined letter make the key
// pick one of them: only the captions this dialog takes as they are share
// one, the others have their own.
TEST_F(OptionsDialog, TheCaptionsOfAPageHaveTheirOwnKeys) {
  auto dialog = Open();
  // The dialog has to be on screen, since isVisible below is false for every child of a hidden
  // window.
  dialog->show();
  QStringList shared;
  for (int i = 0; i < dialog->Pages()->PageCount(); ++i) {
    TTabSheet *page = dialog->Pages()->Pages(i);
    if (!page->TabVisible())
      continue;
    // Only the active page's controls count as visible, so each page is brought to the front and
    // its events are processed before its captions are read.
    dialog->SelectPage(page);
    QApplication::processEvents();
    QMap<QChar, QStringList> keys;
    // The search covers the whole dialog and not just the page, because keys on the dialog's own
    // buttons compete with the page's. That is how "&Add" on the localization page meets "&Apply",
    // the caption of buApply.
    for (QWidget *w : dialog->findChildren<QWidget *>()) {
      if (!w->isVisible())
        continue;
      QString text;
      // Widgets that are neither button, label nor group box leave the text empty and so add no
      // key.
      if (auto *button = qobject_cast<QAbstractButton *>(w))
        text = button->text();
      else if (auto *label = qobject_cast<QLabel *>(w))
        text = label->text();
      else if (auto *group = qobject_cast<QGroupBox *>(w))
        text = group->title();
      const qsizetype at = text.indexOf(QLatin1Char('&'));
      // A doubled ampersand is a literal one in Qt and a trailing one marks no letter, so neither
      // counts as a key. Letters are lowered first, because Alt+R is the same key for "&Rollback"
      // and "&reset".
      if (at >= 0 && at + 1 < text.size() && text[at + 1] != QLatin1Char('&'))
        keys[text[at + 1].toLower()] << text;
    }
    for (auto it = keys.cbegin(); it != keys.cend(); ++it)
      if (it.value().size() > 1)
        shared << page->objectName() + QStringLiteral(": ") + it.value().join(QStringLiteral(", "));
  }
  // The expected text follows the order of the pages, then of the letters within a page, then of
  // the widgets as findChildren meets them. Moving a page or creating controls in another order
  // changes it even if no new clash appears.
  EXPECT_EQ(shared.join('\n').toStdString(),
            "tsSQLEditor: &Refresh DB Explorer upon successful DDL statement execution, &Reset to "
            "Defaults\n"
            "tsSQLScript: &Rollback on abort, &Reset to Defaults\n"
            "tsLocalization: &Add, &Apply");
}

// Pins the order as well as the names of the categories, because the tests and the steps below
// address the nodes by position.
TEST_F(OptionsDialog, CategoriesFollowTheTagsOfTheVisiblePages) {
  auto dialog = Open();
  EXPECT_EQ(S(dialog->windowTitle()), "Environment Options");
  EXPECT_EQ(TopCategories(*dialog),
            QStringList({"Preferences", "Confirmations", "Appearance", "Tools", "Fonts", "Grid",
                         "Localization", "Global Shortcuts", "Find Option"}));
  // Index 3 is "Tools" in the list just checked; further down, index 5 is "Grid" at the top level
  // and "Query Builder" among the children of Tools.
  TTreeListNode *tools = dialog->Categories()->Items(3);
  EXPECT_EQ(Children(tools),
            QStringList({"DB Explorer", "Table Editor", "SQL Editor", "SQL Monitor", "SQL Script",
                         "Query Builder", "Visual Database Designer", "Print Metadata",
                         "Server Properties", "Timeouts", "Data Export"}));
  EXPECT_EQ(Children(tools->Items(0)), QStringList({"Search"}));
  EXPECT_EQ(Children(tools->Items(5)), QStringList({"Style & Color Palette"}));
  EXPECT_EQ(
      Children(dialog->Categories()->Items(5)),
      QStringList({"Data Options", "Print Data", "Color & Formats", "Advanced", "Column Options"}));
}

// On every page Tab stops only at controls and goes down each column of the
// page, never back up it: boxes this server adds to the base pages' groups
// are reached where they stand.
TEST_F(OptionsDialog, TabGoesDownEveryPage) {
  auto dialog = Open();
  // A fixed size keeps the layout, and with it the positions compared below, the same from run to
  // run.
  dialog->resize(920, 640);
  dialog->show();
  TPageControl *pages = dialog->Pages();
  QStringList faults;
  for (int i = 0; i < pages->PageCount(); ++i) {
    TTabSheet *page = pages->Pages(i);
    pages->SetActivePage(page);
    QCoreApplication::processEvents();
    // Starting above and left of the page means the first control can never count as a step back
    // up.
    QPoint last(-1, -1);
    QString lastName;
    // The focus chain is a ring through all widgets of the window, so the walk begins after the
    // page and ends when it comes round to the page again.
    for (QWidget *c = page->nextInFocusChain(); c && c != page; c = c->nextInFocusChain()) {
      // Keeps only the places where Tab would really stop on this page. A widget with a focus
      // proxy hands its focus on, so the proxy is the one to judge.
      if (!page->isAncestorOf(c) || !c->isVisible() || !c->isEnabled() ||
          !(c->focusPolicy() & Qt::TabFocus) || c->focusProxy())
        continue;
      // A scroll area that takes Tab would be a stop at which the user sees nothing to operate.
      if (qobject_cast<QScrollArea *>(c))
        faults << page->objectName() + QStringLiteral(": a stop on the scroll area");
      // Positions are taken relative to the page, as controls in different group boxes have
      // different parents and their own coordinates could not be compared. The 8 pixels of slack
      // allow for controls of unequal height in one row: from (200, 100), a stop at (200, 95)
      // passes, one at (20, 40) is a fault, and one at (300, 10) passes as the next column.
      const QPoint at = c->mapTo(page, QPoint());
      // Up the page is a fault unless Tab moves on to a column to the right.
      if (at.y() < last.y() - 8 && at.x() <= last.x() + 8)
        faults << page->objectName() + QStringLiteral(": ") + lastName + QStringLiteral(" > ") +
                      c->objectName();
      // Moves on even after a fault, so one wrong jump is reported once and not again for each
      // control after it.
      last = at;
      lastName = c->objectName();
    }
  }
  EXPECT_EQ(faults.join('\n').toStdString(), "");
}

TEST_F(OptionsDialog, OkStoresAChangedSettingAndCancelDropsIt) {
  // Sets a known start value, so that the test does not depend on the default.
  Settings->Tools()->SQLEditor()->SetShowEachResult(true);
  {
    // The first dialog unticks the box and is cancelled; it goes out of scope before the second is
    // made, so that one can take its values only from Settings.
    TfmMyOptions dialog;
    EXPECT_FALSE(Run(
        dialog, [](TfmBaseOptions &d) { Child<QCheckBox>(&d, "chShowResult")->setChecked(false); },
        mrCancel));
  }
  EXPECT_TRUE(Settings->Tools()->SQLEditor()->ShowEachResult());
  {
    TfmMyOptions dialog;
    EXPECT_TRUE(Run(dialog, [](TfmBaseOptions &d) {
      // Still ticked in the new dialog, which shows that the cancelled edit did not leak into the
      // settings the dialog loads from.
      EXPECT_TRUE(Child<QCheckBox>(&d, "chShowResult")->isChecked());
      Child<QCheckBox>(&d, "chShowResult")->setChecked(false);
      // This box is inverted: ticking it stores SearchInCollapsedNodes as false.
      Child<QCheckBox>(&d, "chNotSearchInCollapsed")->setChecked(true);
    }));
  }
  EXPECT_FALSE(Settings->Tools()->SQLEditor()->ShowEachResult());
  EXPECT_FALSE(Settings->DBExplorer()->SearchInCollapsedNodes());
  // Settings in memory could be right while nothing was written, so the same two values are
  // checked again in a separately loaded object.
  std::unique_ptr<TMyAppSettings> stored = Stored();
  EXPECT_FALSE(stored->Tools()->SQLEditor()->ShowEachResult());
  EXPECT_FALSE(stored->DBExplorer()->SearchInCollapsedNodes());
  EXPECT_TRUE(Messages.isEmpty()) << S(Messages.join('|'));
}

// Goes through Apply twice with different values: the second round proves that the dialog still
// works and stores after the first one.
TEST_F(OptionsDialog, ApplyStoresAndKeepsTheDialogOpen) {
  auto dialog = Open();
  Child<QSpinBox>(dialog.get(), "edRecentCount")->setValue(33);
  dialog->buApplyClick();
  EXPECT_EQ(Settings->DBExplorer()->RecentCount(), 33);
  EXPECT_EQ(Stored()->DBExplorer()->RecentCount(), 33);
  Child<QSpinBox>(dialog.get(), "edRecentCount")->setValue(34);
  dialog->buApplyClick();
  EXPECT_EQ(Stored()->DBExplorer()->RecentCount(), 34);
}

// The monitor is told only when an option of its own has really changed, so the count goes 1, 1, 2
// over three presses of Apply.
TEST_F(OptionsDialog, ApplyTellsAnOpenMonitorOnceAboutChangedMonitorOptions) {
  // The monitor hears of changed monitor options by an event sent to it.
  struct TCounter : QObject {
    int Seen = 0;
    bool eventFilter(QObject *, QEvent *e) override {
      // The number has to match the event type the dialog sends. If either side changes alone, the
      // count stays at 0.
      if (e->type() == QEvent::Type(QEvent::User + 0x47C))
        ++Seen;
      // Returning false lets the event through, so the monitor still handles it as it would
      // without the counter.
      return false;
    }
  } counter;
  // Has to exist before Apply, as the event goes to a monitor that is already open.
  auto monitor = std::unique_ptr<TfmBaseSQLMonitor>(CreateForm<TfmBaseSQLMonitor>());
  monitor->installEventFilter(&counter);
  auto dialog = Open();
  auto *showTime = Child<QCheckBox>(dialog.get(), "chShowTime");
  // Flips the box instead of setting a fixed state, so it is a change whatever the stored value
  // was.
  showTime->setChecked(!showTime->isChecked());
  dialog->buApplyClick();
  EXPECT_EQ(counter.Seen, 1);
  dialog->buApplyClick(); // nothing changed since
  EXPECT_EQ(counter.Seen, 1);
  showTime->setChecked(!showTime->isChecked());
  dialog->buApplyClick();
  EXPECT_EQ(counter.Seen, 2);
}

// The boxes show seconds and the settings hold whole milliseconds, so the value is multiplied by
// 1000 on saving and divided on loading: 2.3 is stored as 2300, and 7500 is shown as 7.5.
TEST_F(OptionsDialog, ProcessListIntervalIsStoredInMilliseconds) {
  const struct {
    double Seconds;
    int Stored;
  } cases[] = {{2.5, 2500}, {2.3, 2300}, {0.001, 1}, {1000, 1000000}};
  // The outer cases also test the boxes' own limits. A QDoubleSpinBox rounds to its decimals and
  // clamps to its range, so 0.001 survives only with three decimals and 1000 only with a maximum
  // at least that high.
  for (const auto &c : cases) {
    auto dialog = Open();
    Child<QDoubleSpinBox>(dialog.get(), "seProcRefreshTime")->setValue(c.Seconds);
    Child<QDoubleSpinBox>(dialog.get(), "seLogsRefreshTime")->setValue(c.Seconds);
    // SaveOptions alone fills the dialog's copy, so the conversion can be read there without
    // applying anything.
    dialog->SaveOptions();
    EXPECT_EQ(dialog->MyTmpSettings()->Tools()->ServerProperties()->ProcRefreshTime(), c.Stored)
        << c.Seconds;
    EXPECT_EQ(dialog->MyTmpSettings()->Tools()->ServerProperties()->LogsRefreshTime(), c.Stored);
  }
  // The other direction: a stored value is set first and a new dialog has to show it in seconds.
  Settings->Tools()->ServerProperties()->SetProcRefreshTime(7500);
  auto dialog = Open();
  EXPECT_DOUBLE_EQ(Child<QDoubleSpinBox>(dialog.get(), "seProcRefreshTime")->value(), 7.5);
}

TEST_F(OptionsDialog, GeneralLogLimitIsStoredOnlyWhileSelectOnlyIsChosen) {
  Settings->Tools()->ServerProperties()->SetGeneralQueryLogLimitRecords(1000);
  auto dialog = Open();
  auto *limit = Child<QSpinBox>(dialog.get(), "seGeneralLogLimit");
  EXPECT_TRUE(Child<QRadioButton>(dialog.get(), "rbGeneralLogLimit")->isChecked());
  EXPECT_TRUE(limit->isEnabled());
  // The two radio buttons exclude each other, so choosing "all" unticks the limit and greys its
  // number.
  Child<QRadioButton>(dialog.get(), "rbGeneralLogSelectAll")->setChecked(true);
  EXPECT_FALSE(limit->isEnabled());
  // A disabled spin box still accepts a value from code. The 50 is there to show that saving
  // ignores the number while the limit is off: the stored 1000 has to survive, so that choosing
  // the limit again brings it back.
  limit->setValue(50);
  dialog->SaveOptions();
  TMyServerProperties *server = dialog->MyTmpSettings()->Tools()->ServerProperties();
  EXPECT_FALSE(server->GeneralQueryLogUseLimit());
  EXPECT_EQ(server->GeneralQueryLogLimitRecords(), 1000);
}

// The box named chSharedConnection is inverted: ticked means separate connections, that is
// SharedConnection false. Both stored states of the transactions box are tried, because one that
// always came back ticked would pass with true alone.
TEST_F(OptionsDialog, SeparateConnectionsOffAndOnRestoreUseTransactions) {
  for (bool stored : {true, false}) {
    Settings->Grid()->SetSharedConnection(false);
    Settings->Grid()->SetUseTransactions(stored);
    auto dialog = Open();
    auto *separate = Child<QCheckBox>(dialog.get(), "chSharedConnection");
    auto *transactions = Child<QCheckBox>(dialog.get(), "cbUseTransactions");
    ASSERT_TRUE(separate->isChecked());
    EXPECT_EQ(transactions->isChecked(), stored);
    // Uses click and not setChecked, to go the way of a user's press, including the signals tied
    // to it.
    separate->click();
    EXPECT_FALSE(transactions->isEnabled());
    EXPECT_FALSE(transactions->isChecked());
    separate->click();
    EXPECT_TRUE(transactions->isEnabled());
    // The state from before the box was greyed has to come back, so the dialog must remember it
    // apart from the box, which shows unticked in the meantime.
    EXPECT_EQ(transactions->isChecked(), stored);
  }
  // Loaded with one shared connection: off and greyed, and switching
  // separate connections on brings back the stored state.
  Settings->Grid()->SetSharedConnection(true);
  Settings->Grid()->SetUseTransactions(true);
  auto dialog = Open();
  auto *transactions = Child<QCheckBox>(dialog.get(), "cbUseTransactions");
  EXPECT_FALSE(transactions->isEnabled());
  EXPECT_FALSE(transactions->isChecked());
  Child<QCheckBox>(dialog.get(), "chSharedConnection")->click();
  EXPECT_TRUE(transactions->isChecked());
  // The star is explained beside it: a registration keeps its own choice.
  auto *note = Child<QLabel>(dialog.get(), "lbUseTransactionsNote");
  EXPECT_TRUE(note->text().contains(QStringLiteral("its own Data Options")));
  // The note has to sit in the same parent as the box it explains, or it could end up beside some
  // other control.
  EXPECT_EQ(note->parentWidget(), transactions->parentWidget());
}

TEST_F(OptionsDialog, ServerEngineChoiceGreysTheListAndKeepsTheStoredEngine) {
  TMyTableEditorOptions *table = Settings->Tools()->MyTableEditor();
  // Starts with the user's own engine and one that is not first in the list, so a list that simply
  // shows its first entry, MyISAM, would be noticed.
  table->SetServerDefStorageEngine(false);
  table->SetDefaultStorageEngine(TMyTableType::myttAria);
  auto dialog = Open();
  auto *engines = Child<QComboBox>(dialog.get(), "cbUserStorageEngine");
  EXPECT_EQ(engines->count(), 21);
  EXPECT_EQ(S(engines->itemText(0)), "MyISAM");
  EXPECT_EQ(S(engines->currentText()), "Aria");
  EXPECT_TRUE(engines->isEnabled());
  Child<QRadioButton>(dialog.get(), "rbEngineFromServer")->setChecked(true);
  EXPECT_FALSE(engines->isEnabled());
  EXPECT_FALSE(Child<QLabel>(dialog.get(), "laUserStorageEngine")->isEnabled());
  // Saving with the list greyed must switch the choice to the server but leave Aria stored, ready
  // for when the user takes the choice back.
  dialog->SaveOptions();
  TMyTableEditorOptions *saved = dialog->MyTmpSettings()->Tools()->MyTableEditor();
  EXPECT_TRUE(saved->ServerDefStorageEngine());
  EXPECT_EQ(saved->DefaultStorageEngine(), TMyTableType::myttAria);
  // Despite its prefix this is a radio button, the counterpart of rbEngineFromServer.
  Child<QRadioButton>(dialog.get(), "cbUserEngine")->setChecked(true);
  engines->setCurrentIndex(engines->findText(QStringLiteral("InnoDB")));
  // The pointer taken after the first save is read again here, which relies on SaveOptions filling
  // the same settings object each time and not replacing it.
  dialog->SaveOptions();
  EXPECT_EQ(saved->DefaultStorageEngine(), TMyTableType::myttInnoDB);
}

TEST_F(OptionsDialog, ConnectTimeoutReachesEveryRegisteredDatabaseAtOnce) {
  // Needs a running server; the test fails here with the reason in why if none is found.
  tessaly::test::MySqlServer sandbox;
  QString why;
  ASSERT_TRUE(tessaly::test::FindSandboxServer(sandbox, why)) << S(why);
  TMyDatabase *connected = Register(QStringLiteral("connected"));
  connected->SetHost(sandbox.Host);
  connected->SetPort(QString::number(sandbox.Port));
  connected->SetLogin(sandbox.User);
  connected->SetPassword(sandbox.Password);
  connected->SetName(QString());
  ASSERT_TRUE(connected->Connect());
  // Registered but never connected: the new time-outs must reach it too, not just the databases
  // with an open session.
  TMyDatabase *idle = Register(QStringLiteral("idle"));
  TfmMyOptions dialog;
  EXPECT_TRUE(Run(dialog, [](TfmBaseOptions &d) {
    // The cast holds because Run hands the action the very dialog made above, which is a
    // TfmMyOptions.
    auto &my = static_cast<TfmMyOptions &>(d);
    my.frmTimeouts()->seConnectTimeout()->setValue(30);
    my.frmTimeouts()->seLockWaitTimeout()->setValue(17);
  }));
  for (TMyDatabase *db : {connected, idle}) {
    EXPECT_EQ(db->ConnectTimeout(), 30) << S(db->Alias());
    EXPECT_EQ(db->LockWaitTimeout(), 17) << S(db->Alias());
  }
  // The open session took the lock-wait time-out at once.
  EXPECT_EQ(S(connected->ReadRows(QStringLiteral("SELECT @@SESSION.lock_wait_timeout AS t"))
                  .Value(0, QStringLiteral("t"))),
            "17");
  EXPECT_EQ(Stored()->Tools()->Timeouts()->ConnectTimeout(), 30u);
}

TEST_F(OptionsDialog, ResetCurrentCategoryOnTimeoutsRestoresTheDefaults) {
  // Both values lie away from the default of 5, so the reset has something to change.
  Settings->Tools()->Timeouts()->SetConnectTimeout(40);
  Settings->Tools()->Timeouts()->SetLockWaitTimeout(90);
  auto dialog = Open();
  dialog->SelectPage(dialog->Page(QStringLiteral("tsTimeouts")));
  EXPECT_EQ(dialog->GetActiveCategory(), int(TfmMyOptions::ocTimeouts));
  EXPECT_TRUE(dialog->CanResetCategory());
  // The answer has to be in place before the reset, because the confirmation comes up inside
  // aResetCurrentExecute.
  Answers = {mrYes};
  dialog->aResetCurrentExecute();
  ASSERT_EQ(Messages.size(), 1);
  EXPECT_EQ(S(Messages[0]), "Environment options in 'Timeouts' category will be set to default "
                            "values. Proceed anyway?");
  EXPECT_EQ(dialog->frmTimeouts()->seConnectTimeout()->value(), 5);
  EXPECT_EQ(dialog->frmTimeouts()->seLockWaitTimeout()->value(), 5);
  // Nothing reaches the settings in force before Apply.
  EXPECT_EQ(Settings->Tools()->Timeouts()->ConnectTimeout(), 40u);
}

// Whether a reset is offered depends on the active page, so the answer is asked again after each
// SelectPage. Pages on both sides are listed to catch a rule that is too wide as well as one that
// is too narrow.
TEST_F(OptionsDialog, ResetIsOfferedByCategory) {
  auto dialog = Open();
  const struct {
    const char *Page;
    bool CanReset;
  } cases[] = {{"tsQBColors", false},       {"tsGridDataOptions", false}, {"tsGridColumns", false},
               {"tsGrids", true},           {"tsDBExplorerSearch", true}, {"tsSQLEditor", true},
               {"tsServerProperties", true}};
  for (const auto &c : cases) {
    dialog->SelectPage(dialog->Page(QString::fromLatin1(c.Page)));
    EXPECT_EQ(dialog->CanResetCategory(), c.CanReset) << c.Page;
  }
  dialog->SelectPage(dialog->tsFindOption());
  EXPECT_FALSE(dialog->CanResetCategory());
}

TEST_F(OptionsDialog, ResetCurrentCategoryKeepsTheEditsOfOtherPages) {
  // Stored as false while the default is true, so a reset shows as the box turning ticked.
  Settings->Tools()->SQLScript()->SetMsgWhenDone(false);
  auto dialog = Open();
  // An edit on another page that is not yet saved. A reset that reloaded the whole dialog from
  // Settings would lose it.
  Child<QCheckBox>(dialog.get(), "chShowResult")->setChecked(false);
  dialog->SelectPage(dialog->Page(QStringLiteral("tsSQLScript")));
  Answers = {mrYes};
  dialog->aResetCurrentExecute();
  EXPECT_TRUE(Child<QCheckBox>(dialog.get(), "chMsgWhenDone")->isChecked());
  EXPECT_FALSE(Child<QCheckBox>(dialog.get(), "chShowResult")->isChecked());
  // No: nothing changes.
  Child<QCheckBox>(dialog.get(), "chMsgWhenDone")->setChecked(false);
  // Unticked again first, so that a reset going ahead in spite of No would tick the box and be
  // seen.
  Answers = {mrNo};
  dialog->aResetCurrentExecute();
  EXPECT_FALSE(Child<QCheckBox>(dialog.get(), "chMsgWhenDone")->isChecked());
}

// The Search page has no category of its own: its reset takes back what it
// shows and leaves the rest of the explorer's options.
TEST_F(OptionsDialog, ResetCurrentCategoryOnTheSearchPageResetsItsBoxes) {
  auto dialog = Open();
  dialog->SelectPage(dialog->Page(QStringLiteral("tsDBExplorerSearch")));
  const char *boxes[] = {"chSearchByGroup", "chCaseSensitiveSearsh", "chNotSearchInCollapsed",
                         "chSearchStartWith"};
  // The states in a newly opened dialog serve as the defaults, which holds as long as the fixture
  // starts with default settings. Each box is then flipped, so all of them have to move back.
  QList<bool> defaults;
  for (const char *name : boxes) {
    QCheckBox *box = Child<QCheckBox>(dialog.get(), name);
    defaults << box->isChecked();
    box->setChecked(!box->isChecked());
  }
  // Belongs to the explorer's options but not to the Search page. It is flipped as well and must
  // stay flipped, which marks where the page's reset ends.
  QCheckBox *sortByAliases = Child<QCheckBox>(dialog.get(), "cbSortByAliases");
  sortByAliases->setChecked(!sortByAliases->isChecked());
  const bool sorted = sortByAliases->isChecked();
  Answers = {mrYes};
  // Triggers the action itself, so its connection to the reset is tested along with the reset.
  dialog->aResetCurrent()->trigger();
  ASSERT_EQ(Messages.size(), 1);
  EXPECT_EQ(S(Messages[0]), "Environment options in 'Search' category will be set to default "
                            "values. Proceed anyway?");
  for (int i = 0; i < 4; ++i)
    EXPECT_EQ(Child<QCheckBox>(dialog.get(), boxes[i])->isChecked(), defaults[i]) << boxes[i];
  EXPECT_EQ(sortByAliases->isChecked(), sorted);
}

TEST_F(OptionsDialog, ResetAllCategoriesKeepsTheThemeNameButNotItsColours) {
  Settings->Appearance()->SetTheme(QStringLiteral("Dark"));
  // Gives the Dark theme a colour of the user's own. The reset must throw this away while the
  // choice of Dark itself stays.
  Settings->Appearance()->Themes()->Dark()->SetControlColor(0x123456);
  Settings->Tools()->SQLEditor()->SetExplainQuery(true);
  auto dialog = Open();
  Answers = {mrYes};
  dialog->aResetDefaultExecute();
  EXPECT_EQ(S(Messages.value(0)), "Environment options will be set to default values. Continue?");
  TBaseAppSettings *tmp = dialog->TmpSettings();
  EXPECT_EQ(S(tmp->Appearance()->Theme()), "Dark");
  // A newly made set of themes supplies the built-in colour to compare with, so no colour value is
  // written into the test.
  TManagerAppearanceThemes builtIn;
  EXPECT_EQ(tmp->Appearance()->Themes()->Dark()->ControlColor(), builtIn.Dark()->ControlColor());
  EXPECT_FALSE(Child<QCheckBox>(dialog.get(), "chExplainQuery")->isChecked());
  // A reset of everything includes the shortcuts, and the dialog has to note that they changed.
  EXPECT_TRUE(dialog->ShortCutChanged());
}

// Reset to Defaults gives the Light theme its light colours whatever theme
// is running: under Dark the system colours the built-in sets start from are
// the dark skin's, and the Light grid came back with dark cells under its
// dark text once the user went back to Light.
TEST_F(OptionsDialog, ResetGivesTheLightThemeItsLightColoursUnderEveryTheme) {
  // Gathers the Light theme's colours into one text with a label before each, so a single
  // comparison covers them and a failure names the colour that differs.
  const auto lightColours = [](TBaseAppSettings *settings) {
    auto *light =
        qobject_cast<TManagerAppearanceTheme *>(settings->Appearance()->Themes()->Light());
    TAppearanceGridOptions *grid = light->DataGrid();
    TAppearanceQBOptions *builder = light->QueryBuilder();
    return QStringList{QStringLiteral("grid ") + grid->Color(),
                       QStringLiteral("selection ") + grid->HighlightColor(),
                       QStringLiteral("inactive ") + grid->InactiveColor(),
                       QStringLiteral("null ") + grid->NullValuesFontColor(),
                       QStringLiteral("stripes ") + grid->StripedColor(),
                       QStringLiteral("workspace ") + builder->WorkSpace(),
                       QStringLiteral("caption text ") + builder->ActiveCaptionText(),
                       QStringLiteral("highlight ") + builder->Highlight()}
        .join(QStringLiteral(", "));
  };
  // The Light theme's colours as the first start gives them.
  const std::string first = S(lightColours(Settings.get()));
  // Guards the reference itself: if it were taken with dark colours, every comparison below could
  // agree and still be wrong.
  EXPECT_TRUE(first.starts_with("grid #FFFFFF, ")) << first;
  // Covers both reset commands, under Dark and Blue as well as Light, with and without a theme
  // waiting for the next start.
  const struct {
    const char *Theme, *Pending; // running, and chosen for the next start
    const char *Reset;           // the command of Reset to Defaults
  } cases[] = {{"Dark", "", "aResetDefault"},
               {"Dark", "Light", "aResetCurrent"},
               {"Light", "", "aResetDefault"},
               {"Blue", "Light", "aResetCurrent"}};
  for (const auto &c : cases) {
    SCOPED_TRACE(testing::Message() << c.Theme << " running, " << c.Reset);
    Settings->Appearance()->SetTheme(QLatin1String(c.Theme));
    Settings->Appearance()->SetThemeAfterRestart(QLatin1String(c.Pending));
    // The theme has to be applied before the dialog is made, because the built-in sets start from
    // the system colours in force at the time.
    ApplyThemeToApplication(Settings->Appearance()->GetActiveTheme());
    TfmMyOptions dialog;
    Answers = {mrYes};
    EXPECT_TRUE(Run(dialog, [&c](TfmBaseOptions &d) {
      // The Grid page, whose category holds the grid's colours.
      d.SelectPage(d.Page(QStringLiteral("tsGrids")));
      QAction *reset = d.findChild<QAction *>(QLatin1String(c.Reset));
      // In a lambda ASSERT leaves only the lambda: the dialog then still closes normally, and the
      // comparison after it runs.
      ASSERT_NE(reset, nullptr);
      reset->trigger();
    }));
    // OK has closed the dialog, so this reads the colours as they were written and not the
    // dialog's copy.
    EXPECT_EQ(S(lightColours(Stored().get())), first);
  }
  // The application's theme and the system colour resolver outlive this test, so both are put back
  // for the tests that follow.
  ApplyThemeToApplication(Settings->Appearance()->Themes()->Light());
  SetSysColorResolver({});
}

// Choosing a theme leaves Theme alone and fills ThemeAfterRestart. The three dialogs in turn set
// the pending theme, leave it untouched, and cancel it by choosing the running theme again.
TEST_F(OptionsDialog, AnotherThemeWaitsForTheNextStart) {
  Settings->Appearance()->SetTheme(QStringLiteral("Light"));
  {
    TfmMyOptions dialog;
    EXPECT_TRUE(Run(dialog, [](TfmBaseOptions &d) {
      d.frmAppearance()->cbTheme()->setCurrentText(QStringLiteral("Dark"));
    }));
  }
  EXPECT_EQ(S(Settings->Appearance()->Theme()), "Light");
  EXPECT_EQ(S(Settings->Appearance()->ThemeAfterRestart()), "Dark");
  // The next start's load makes the pending theme the theme.
  EXPECT_EQ(S(Stored()->Appearance()->Theme()), "Dark");
  // A later dialog shows the pending theme; left as it is, it stays pending.
  {
    TfmMyOptions dialog;
    EXPECT_TRUE(Run(dialog, [](TfmBaseOptions &d) {
      EXPECT_EQ(S(d.frmAppearance()->cbTheme()->currentText()), "Dark");
    }));
  }
  // Pressing OK with the pending theme on show must neither make it current nor clear it.
  EXPECT_EQ(S(Settings->Appearance()->Theme()), "Light");
  EXPECT_EQ(S(Settings->Appearance()->ThemeAfterRestart()), "Dark");
  // Choosing the running theme again cancels the pending one.
  {
    TfmMyOptions dialog;
    EXPECT_TRUE(Run(dialog, [](TfmBaseOptions &d) {
      d.frmAppearance()->cbTheme()->setCurrentText(QStringLiteral("Light"));
    }));
  }
  EXPECT_EQ(S(Settings->Appearance()->Theme()), "Light");
  // An empty text means that no change is waiting.
  EXPECT_EQ(S(Settings->Appearance()->ThemeAfterRestart()), "");
  EXPECT_EQ(S(Stored()->Appearance()->Theme()), "Light");
  EXPECT_TRUE(Messages.isEmpty());
}

TEST_F(OptionsDialog, ChangedEnvironmentStyleAsksForARestartOncePerDialog) {
  const std::string restart =
      "Environment style has been changed. Changes will take effect after the application is "
      "restarted.";
  {
    TfmMyOptions dialog;
    EXPECT_TRUE(Run(dialog, [&](TfmBaseOptions &d) {
      // The change is applied and then confirmed with OK, two saves in one dialog. The notice may
      // come only at the first, which is why the count is 1 here and still 1 after the dialog has
      // closed.
      d.frmAppearance()->EnvStyleItem(1)->click();
      d.buApplyClick();
      EXPECT_EQ(Messages.size(), 1);
      EXPECT_TRUE(d.WindowsStyleChangedNotifyed());
    }));
  }
  ASSERT_EQ(Messages.size(), 1);
  EXPECT_EQ(S(Messages[0]), restart);
  EXPECT_FALSE(Settings->Windows()->NewMDIStyle());
  // The mark that the user has been told belongs to the dialog, so a new one shows the notice once
  // more even though nothing is touched in it.
  TfmMyOptions dialog;
  EXPECT_TRUE(Run(dialog, [](TfmBaseOptions &) {}));
  EXPECT_EQ(Messages.size(), 2);
}

// A language file that cannot be read, whole or in part: choosing it in
// the dialog switches the language and keeps the other changes; the window
// and the messages show their own texts where the file's cannot be read,
// and the user is told so.
TEST_F(OptionsDialog, ALanguageWithUnreadableTextsFallsBackAndKeepsTheChanges) {
  // The first case mixes good and bad lines: the caption is readable, while the numbers after #
  // are too large for an integer (4294967296 is 2 to the power of 32) and the last line has no
  // equals sign. The second puts a folder where the file should be, so nothing can be read at all.
  const struct {
    const char *name;
    const char *text; // none: the file is a folder
    const char *title;
    const char *details;
  } cases[] = {
      {"code",
       "[General Settings]\r\nLanguageName=Broken\r\n[fmMyOptions]\r\n"
       "Caption=\"Umgebung\"\r\nbuApply.Caption=\"Anwenden\"#99999999999\r\n"
       "[Message Strings]\r\nsQuit=\"Beenden?\"#4294967296\r\nsYes\r\n",
       "Umgebung",
       "[fmMyOptions] buApply.Caption: '99999999999' is not a valid integer value [Message "
       "Strings] sQuit: '4294967296' is not a valid integer value [Message Strings] sYes: the "
       "line has no \"=\""},
      {"folder", nullptr, "Environment Options", "file to open is a directory"},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.name);
    Messages.clear();
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("Broken.lng"));
    if (c.text) {
      QFile out(file);
      ASSERT_TRUE(out.open(QIODevice::WriteOnly));
      out.write(c.text);
    } else {
      ASSERT_TRUE(QDir().mkdir(file));
    }
    QStringList details;
    TQLanguageSource source;
    // Keeps the entries for the check below and still passes them on to the usual report, which
    // produces the message the user sees. It is set before a language is chosen, as the reading
    // happens then.
    source.OnUnreadableTexts = [&details](TQLanguageSource *, const QString &name,
                                          const QStringList &entries) {
      details << entries;
      ReportUnreadableLanguageTexts(name, entries);
    };
    // From here the message texts and the shell reach this local source through global hooks, so
    // they have to be taken back before it goes out of scope at the end of the turn.
    InstallLanguageSourceHooks(&source);
    ShellHooks().LanguageSource = [&source]() -> TQCustomLanguageSource * { return &source; };
    Settings->Localization()->Languages()->Clear();
    auto *language = static_cast<TAppLanguage *>(Settings->Localization()->Languages()->Add());
    language->SetName(QStringLiteral("Broken"));
    language->SetFileName(file);
    // Begins with no language active, so choosing the broken one in the dialog is a real change.
    Settings->Localization()->SetActiveLanguage(-1);
    Settings->Localization()->SetAutoScanLangs(true);

    TfmMyOptions dialog;
    EXPECT_NO_THROW(EXPECT_TRUE(Run(dialog, [](TfmBaseOptions &d) {
      // The list has an entry ahead of the languages, so position 1 is language 0, as the checks
      // on ActiveLanguage confirm.
      Child<QComboBox>(&d, "cbActiveLanguage")->setCurrentIndex(1);
      Child<QCheckBox>(&d, "cbAutoScanLanguages")->setChecked(false);
    })));
    QCoreApplication::processEvents(); // the report comes once the change is through
    EXPECT_EQ(source.ActiveLanguage(), 0);
    EXPECT_EQ(Settings->Localization()->ActiveLanguage(), 0);
    EXPECT_FALSE(Settings->Localization()->AutoScanLangs()) << "the other changes are kept";
    // In the first case the window takes "Umgebung" from the file while buApply, whose line has a
    // bad number, keeps "&Apply": the fallback works text by text and not for the whole file.
    EXPECT_EQ(S(dialog.windowTitle()), c.title);
    EXPECT_EQ(S(Child<QPushButton>(&dialog, "buApply")->text()), "&Apply");
    EXPECT_EQ(S(GetMessageString(QStringLiteral("sQuit"), QStringLiteral("Quit?"))), "Quit?");
    EXPECT_EQ(S(GetMessageString(QStringLiteral("sYes"), QStringLiteral("&Yes"))), "&Yes")
        << "a line without \"=\"";
    // Several bad entries still make one message, and it names the file, not the entries.
    ASSERT_EQ(Messages.size(), 1);
    EXPECT_EQ(S(Messages[0]), S(QStringLiteral("Texts of the language file \"%1\" cannot be read; "
                                               "the program's own texts are shown in their place.")
                                    .arg(file)));
    EXPECT_TRUE(details.join(' ').contains(QLatin1String(c.details))) << S(details.join(' '));
    // Sets the source back to no language while its hooks still stand, and only then removes them,
    // so nothing points at the source when it is destroyed.
    source.SetActiveLanguage(-1);
    SetMessageStringHook(nullptr);
    UnhookLanguageSource(&source);
    ShellHooks().LanguageSource = nullptr;
  }
}

// A language file with letters beyond ASCII, chosen in the dialog: the
// window and the messages read its texts as written, in UTF-8 with or
// without a mark, in UTF-16 and in the ANSI code page.
TEST_F(OptionsDialog, ALanguageFileReadsItsLettersInEveryEncoding) {
  // The dash takes three bytes in UTF-8 and each umlaut two, so a file read in the wrong encoding
  // gives other characters and the comparison fails.
  const QString caption =
      QStringLiteral("Umgebungsoptionen \u2013 Gr\u00F6\u00DFe \u00C4\u00D6\u00DC");
  const QString quit = QStringLiteral("Wirklich beenden? \u00E4\u00F6\u00FC\u00DF");
  const QString text = QStringLiteral("[General Settings]\r\nLanguageName=Testisch\r\n"
                                      "[fmMyOptions]\r\nCaption=\"%1\"\r\n"
                                      "[Message Strings]\r\nsQuit=\"%2\"\r\n")
                           .arg(caption, quit);
  // QStringEncoder writes no byte order mark by default, so the UTF-16 case puts the bytes FF FE
  // in front by hand.
  QStringEncoder utf16(QStringEncoder::Utf16LE);
  const struct {
    const char *name;
    QByteArray bytes;
  } cases[] = {
      {"UTF-8 without a mark", text.toUtf8()},
      {"UTF-8 with a mark", QByteArray("\xEF\xBB\xBF") + text.toUtf8()},
      {"UTF-16 with a mark", QByteArray("\xFF\xFE") + QByteArray(utf16(text))},
      {"ANSI code page", UnicodeToAnsi(text)},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.name);
    Messages.clear();
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("Testisch.lng"));
    {
      // The inner block closes the file, and so writes out its buffer, before the dialog reads it.
      QFile out(file);
      ASSERT_TRUE(out.open(QIODevice::WriteOnly));
      out.write(c.bytes);
    }
    TQLanguageSource source;
    InstallLanguageSourceHooks(&source);
    ShellHooks().LanguageSource = [&source]() -> TQCustomLanguageSource * { return &source; };
    Settings->Localization()->Languages()->Clear();
    auto *language = static_cast<TAppLanguage *>(Settings->Localization()->Languages()->Add());
    language->SetName(QStringLiteral("Testisch"));
    language->SetFileName(file);
    Settings->Localization()->SetActiveLanguage(-1);

    TfmMyOptions dialog;
    EXPECT_TRUE(Run(dialog, [](TfmBaseOptions &d) {
      Child<QComboBox>(&d, "cbActiveLanguage")->setCurrentIndex(1);
    }));
    QCoreApplication::processEvents();
    EXPECT_EQ(source.ActiveLanguage(), 0);
    EXPECT_EQ(S(dialog.windowTitle()), S(caption));
    EXPECT_EQ(S(GetMessageString(QStringLiteral("sQuit"), QStringLiteral("Quit?"))), S(quit));
    // All characters were readable, so unlike with a broken file no report may appear.
    EXPECT_TRUE(Messages.isEmpty()) << S(Messages.join(' '));
    source.SetActiveLanguage(-1);
    SetMessageStringHook(nullptr);
    UnhookLanguageSource(&source);
    ShellHooks().LanguageSource = nullptr;
  }
}

// The grid boxes the grids cannot follow are shown disabled with a hint
// and keep their stored values.
TEST_F(OptionsDialog, GridBoxesTheGridsCannotFollowAreDisabledWithAHint) {
  // Runs with both stored values, since a disabled box that always showed the same state would
  // agree with one of them.
  for (const bool stored : {true, false}) {
    SCOPED_TRACE(stored);
    Settings->Grid()->SetColumnMRUItemsList(stored);
    Settings->Grid()->SetGridColHideSelection(stored);
    TfmMyOptions dialog;
    EXPECT_TRUE(Run(dialog, [stored](TfmBaseOptions &d) {
      for (const char *name : {"chColumnMRUItemsList", "chGridColHideSelection"}) {
        auto *box = Child<QCheckBox>(&d, name);
        EXPECT_FALSE(box->isEnabled()) << name;
        EXPECT_FALSE(box->toolTip().isEmpty()) << name;
        EXPECT_EQ(box->isChecked(), stored) << name;
      }
      // Other grid boxes have to stay usable, which shows that the disabling is aimed at the two
      // and not at the whole page.
      for (const char *name : {"chGridCellHints", "chGridColAutoSelect", "chFocusCellOnCycle"})
        EXPECT_TRUE(Child<QCheckBox>(&d, name)->isEnabled()) << name;
      // The pictures are saved for looking at; the result of save is not checked here.
      d.SelectPage(Child<TTabSheet>(&d, "tsGridAdvanced"));
      d.grab().save(QDir(PictureDir()).filePath(QStringLiteral("options-grid-advanced.png")));
      d.SelectPage(Child<TTabSheet>(&d, "tsGridColumns"));
      d.grab().save(QDir(PictureDir()).filePath(QStringLiteral("options-grid-columns.png")));
    }));
    // OK was pressed with the boxes disabled, so this proves that saving does not overwrite their
    // settings with some default.
    EXPECT_EQ(Stored()->Grid()->ColumnMRUItemsList(), stored);
    EXPECT_EQ(Stored()->Grid()->GridColHideSelection(), stored);
  }
}

TEST_F(OptionsDialog, FolderChecksKeepTheDialogOpen) {
  QTemporaryDir dir;
  // This folder does not exist, yet it passes below because it is the stored one: the check
  // concerns only a changed value, so an old setting cannot keep the user from closing the dialog.
  Settings->Localization()->SetDefaultDir(QStringLiteral("/nowhere/stored/"));
  auto dialog = Open();
  auto *lang = Child<QLineEdit>(dialog.get(), "edLangDefDir");
  const struct {
    QString Folder;
    bool Passes;
  } langCases[] = {{QStringLiteral("/nowhere/stored/"), true},
                   {QString(), true},
                   {dir.path(), true},
                   {QStringLiteral("/nowhere/else"), false}};
  for (const auto &c : langCases) {
    // Cleared on each turn, so after the loop Messages holds only what the last, failing case
    // said.
    Messages.clear();
    lang->setText(c.Folder);
    EXPECT_EQ(dialog->CheckOptions(), c.Passes) << S(c.Folder);
    EXPECT_EQ(Messages.isEmpty(), c.Passes);
  }
  EXPECT_EQ(S(Messages.value(0)), "The language directory '/nowhere/else' doesn't exist.");
  // A failed check brings its page to the front, so the user lands at the field to correct.
  EXPECT_EQ(dialog->Pages()->ActivePage(), dialog->Page(QStringLiteral("tsLocalization")));
  lang->setText(QString());

  Settings->Tools()->SQLMonitor()->SetSQLLogFile(QStringLiteral("/gone/monitor.sql"));
  // Replaces the first dialog, and the log file set just before is loaded only by the new one.
  // Pointers to the old dialog's controls, such as lang, must not be used after this.
  dialog = Open();
  auto *log = Child<QLineEdit>(dialog.get(), "edSQLLog");
  auto *logging = Child<QCheckBox>(dialog.get(), "chLogSQLEvents");
  const struct {
    QString File;
    bool Logging;
    bool Passes;
  } logCases[] = {{QStringLiteral("/gone/monitor.sql"), true, true},
                  {QStringLiteral("/gone/other.sql"), false, true},
                  {dir.filePath(QStringLiteral("m.sql")), true, true},
                  {QStringLiteral("/gone/other.sql"), true, false}};
  // Only the directory matters, as m.sql itself does not exist and passes. A wrong directory is
  // refused only if logging is on and the file differs from the stored one, which leaves the last
  // case as the single failure.
  for (const auto &c : logCases) {
    Messages.clear();
    log->setText(c.File);
    logging->setChecked(c.Logging);
    EXPECT_EQ(dialog->CheckOptions(), c.Passes) << S(c.File);
  }
  EXPECT_EQ(S(Messages.value(0)), "The SQL monitor log file directory '/gone/' doesn't exist.");
  // OK is refused on the failing page.
  EXPECT_FALSE(dialog->CloseQuery());
  EXPECT_EQ(dialog->Pages()->ActivePage(), dialog->Page(QStringLiteral("tsSQLMonitor")));
}

TEST_F(OptionsDialog, PageBindingsFollowTheirRules) {
  TMyAppSettings *s = Settings.get();
  // Start values chosen so that each rule shows: one of two grid lines, the second radio item, a
  // table detail with no radio item, and contents of the SQL editor kept.
  s->Grid()->SetGridLines(glHorizontal);
  s->Grid()->SetGridColSpinButtonPos(sbpHorzLeftRight);
  s->DBExplorer()->SetTableDetails(tdChecks);
  s->Confirmations()->SetNotSaveQueries(false);
  s->Tools()->SQLEditor()->SetSQLEditorKeepContents(true);
  auto dialog = Open();
  TfmMyOptions *d = dialog.get();
  EXPECT_TRUE(Child<QCheckBox>(d, "chHorzLines")->isChecked());
  EXPECT_FALSE(Child<QCheckBox>(d, "chVertLines")->isChecked());
  EXPECT_TRUE(Child<QRadioButton>(d, "rgGridColSpinButtonPosItem1")->isChecked());
  // A table detail without an item shows none and is kept.
  for (QRadioButton *item : Child<QGroupBox>(d, "rgTablesDetails")->findChildren<QRadioButton *>())
    EXPECT_FALSE(item->isChecked()) << S(item->text());
  Child<QCheckBox>(d, "chHorzLines")->setChecked(false);
  Child<QRadioButton>(d, "rgGridColSpinButtonPosItem0")->setChecked(true);
  Child<QCheckBox>(d, "chTranCommit")->setChecked(false);
  Child<QCheckBox>(d, "chTranRollback")->setChecked(false);
  Child<QCheckBox>(d, "chDontSaveSQLEditor")->setChecked(true);
  // Leaves a single box ticked, so the saved set must hold exactly that one operation.
  for (QCheckBox *box : Child<QGroupBox>(d, "gbOperations")->findChildren<QCheckBox *>())
    box->setChecked(box->objectName() == QLatin1String("chSQLMonPingServer"));
  dialog->SaveOptions();
  TMyAppSettings *tmp = dialog->MyTmpSettings();
  // Two boxes make up one value: horizontal alone was loaded as glHorizontal, and with both
  // unticked it becomes glNone.
  EXPECT_EQ(tmp->Grid()->GridLines(), glNone);
  EXPECT_EQ(tmp->Grid()->GridColSpinButtonPos(), sbpVert);
  // With no item ticked there is nothing to save, so the stored value stays and is not replaced by
  // the first item.
  EXPECT_EQ(tmp->DBExplorer()->TableDetails(), tdChecks);
  EXPECT_EQ(tmp->Confirmations()->TranConfirmations(), TEnvTranConfirms());
  EXPECT_EQ(tmp->Tools()->SQLMonitor()->SQLMonitorOperations(),
            TSQLMonitorOperations(sqlmPingServer));
  // Switching the automatic saving of queries off stops asking to save them.
  EXPECT_TRUE(tmp->Confirmations()->NotSaveQueries());
  EXPECT_FALSE(tmp->Tools()->SQLEditor()->SQLEditorKeepContents());
  // Takes the side effect back and saves again. The contents setting is already off by then, so
  // the second save brings no switch and must leave the user's choice alone.
  tmp->Confirmations()->SetNotSaveQueries(false);
  dialog->SaveOptions();
  EXPECT_FALSE(tmp->Confirmations()->NotSaveQueries());
  // The SQL assistant offers triggers after the foreign keys.
  QStringList details;
  // Reads the items through the layout, which gives their order on screen; findChildren would give
  // the order of creation.
  QLayout *items = Child<QGroupBox>(d, "rgTablesDetails")->layout();
  for (int i = 0; i < items->count(); ++i)
    details << qobject_cast<QRadioButton *>(items->itemAt(i)->widget())->text();
  EXPECT_EQ(details, QStringList({"Fields", "Indices", "Foreign keys", "Triggers", "Table status",
                                  "Description", "Definition"}));
}

// Every check box of every page reads its setting and writes it back: each
// one flipped and applied, a new dialog shows each flipped (inverted boxes
// included, since the state on screen is compared, not the setting).
TEST_F(OptionsDialog, EveryBoxOfEveryPageLoadsAndSavesBack) {
  QMap<QString, bool> shown;
  {
    auto dialog = Open();
    const QList<QCheckBox *> boxes = dialog->findChildren<QCheckBox *>();
    // Makes sure the dialog was really filled, since the loops below would pass on an empty list.
    ASSERT_GT(boxes.size(), 100);
    for (QCheckBox *box : boxes)
      if (!box->objectName().isEmpty() && box->isEnabled())
        box->setChecked(!box->isChecked());
    // A second pass, because flipping one box can grey or change another that the first pass has
    // already been through. Only the final state on screen is what the next dialog should show.
    for (QCheckBox *box : boxes)
      if (!box->objectName().isEmpty() && box->isEnabled())
        shown.insert(box->objectName(), box->isChecked());
    // SaveOptions brings the boxes into the dialog's copy and ApplyOptions passes the copy on, so
    // the new dialog below can load it.
    dialog->SaveOptions();
    dialog->ApplyOptions();
  }
  auto dialog = Open();
  QStringList differ, greyed;
  for (auto it = shown.cbegin(); it != shown.cend(); ++it) {
    auto *box = dialog->findChild<QCheckBox *>(it.key());
    ASSERT_NE(box, nullptr) << S(it.key());
    // QMap goes through its keys in sorted order, so both lists come out by name whatever the
    // order of the pages.
    if (!box->isEnabled())
      greyed << it.key(); // shows a state that follows another box
    else if (box->isChecked() != it.value())
      differ << it.key();
  }
  EXPECT_EQ(differ.join(QLatin1Char(' ')).toStdString(), "");
  // One connection shared by the data views: no transactions of their own,
  // no asynchronous execution.
  EXPECT_EQ(greyed.join(QLatin1Char(' ')).toStdString(), "cbUseTransactions chAsyncExecution");
  // Asynchronous execution needs separate connections.
  auto *separate = Child<QCheckBox>(dialog.get(), "chSharedConnection");
  auto *async = Child<QCheckBox>(dialog.get(), "chAsyncExecution");
  // Brings separate connections to off whatever was loaded, so that the click further down is sure
  // to switch them on.
  if (separate->isChecked())
    separate->click();
  EXPECT_FALSE(async->isEnabled());
  EXPECT_FALSE(async->isChecked());
  dialog->SaveOptions();
  EXPECT_FALSE(dialog->MyTmpSettings()->Grid()->AsyncQueryExecution());
  separate->click();
  EXPECT_TRUE(async->isEnabled());
}

TEST_F(OptionsDialog, FontSizesAreNumbersWithinTheirLimits) {
  // Text that is no number, the empty one included, gives 8. A number is held within the limits
  // passed in: 4 rises to 6, and 30 falls to 18 for the system font but to 24 for the grid.
  const struct {
    const char *Text;
    int System, Grid;
  } cases[] = {{"abc", 8, 8}, {"4", 6, 6}, {"30", 18, 24}, {"12", 12, 12}, {"", 8, 8}};
  for (const auto &c : cases) {
    EXPECT_EQ(OptionsFontSize(QString::fromLatin1(c.Text), 6, 18), c.System) << c.Text;
    EXPECT_EQ(OptionsFontSize(QString::fromLatin1(c.Text), 6, 24), c.Grid) << c.Text;
  }
  auto dialog = Open();
  // Typing alone updates the dialog's copy, already limited to 24, with no SaveOptions in between.
  Child<QComboBox>(dialog.get(), "cbGridFontSize")->setEditText(QStringLiteral("30"));
  EXPECT_EQ(dialog->TmpSettings()->Fonts()->GridFontSize(), 24);
}

TEST_F(OptionsDialog, TheFontSizesTypedOnTheFontsPageAreTheOnesStored) {
  Settings->Fonts()->SetSysFontSize(10);
  Settings->Fonts()->SetGridFontSize(10);
  {
    auto dialog = Open();
    EXPECT_TRUE(Run(*dialog, [](TfmBaseOptions &d) {
      QWidget *page = d.Page(QStringLiteral("tsFonts"));
      ASSERT_NE(page, nullptr);
      // The designer's style frame has a font size box of the same name; in
      // the program's dialog a lookup by name may meet it before the page's.
      EXPECT_GT(d.findChildren<QComboBox *>(QStringLiteral("cbFontSize")).size(), 1);
      // Adds one more box of the same name outside the Fonts page, owned by the dialog. With it
      // and the other boxes of that name set to 16, a save that picks the wrong box stores 16 and
      // not 8.
      auto *other = new QComboBox(&d);
      other->setObjectName(QStringLiteral("cbFontSize"));
      other->setEditable(true);
      other->setEditText(QStringLiteral("16"));
      for (QComboBox *box : d.findChildren<QComboBox *>(QStringLiteral("cbFontSize")))
        if (!page->isAncestorOf(box))
          box->setEditText(QStringLiteral("16"));
      // Searches from the page and not from the dialog, so the box found is the one the user sees
      // there.
      page->findChild<QComboBox *>(QStringLiteral("cbFontSize"))->setEditText(QStringLiteral("8"));
      page->findChild<QComboBox *>(QStringLiteral("cbGridFontSize"))
          ->setEditText(QStringLiteral("14"));
      EXPECT_EQ(d.TmpSettings()->Fonts()->SysFontSize(), 8);
    }));
  }
  // Reads the settings in force and then the stored ones; the two sizes differ, so a mix-up
  // between system and grid font would show.
  EXPECT_EQ(Settings->Fonts()->SysFontSize(), 8);
  EXPECT_EQ(Settings->Fonts()->GridFontSize(), 14);
  std::unique_ptr<TMyAppSettings> stored = Stored();
  EXPECT_EQ(stored->Fonts()->SysFontSize(), 8);
  EXPECT_EQ(stored->Fonts()->GridFontSize(), 14);
}

TEST_F(OptionsDialog, PaletteSwatchesReachTheThemeOnlyWhenApplied) {
  auto *theme = qobject_cast<TManagerAppearanceTheme *>(Settings->Appearance()->GetActiveTheme());
  ASSERT_NE(theme, nullptr);
  const QString before = theme->QueryBuilder()->Field();
  // Picks a colour sure to differ from the present one, or the check after OK would pass without
  // any change.
  const QString other =
      before == QLatin1String("#123456") ? QStringLiteral("#654321") : QStringLiteral("#123456");
  NextColor = RgbColorFromText(other);
  // The same action serves both dialogs, so Cancel and OK are the only difference between the two
  // results.
  auto pick = [](TfmBaseOptions &d) {
    auto *swatch = Child<QToolButton>(&d, "pxField");
    // The label is tied to the swatch as its buddy, so the label's key leads to the swatch.
    EXPECT_EQ(Child<QLabel>(&d, "laField")->buddy(), swatch);
    swatch->click();
  };
  {
    TfmMyOptions dialog;
    EXPECT_FALSE(Run(dialog, pick, mrCancel));
  }
  EXPECT_EQ(theme->QueryBuilder()->Field(), before);
  {
    TfmMyOptions dialog;
    EXPECT_TRUE(Run(dialog, pick));
  }
  EXPECT_EQ(theme->QueryBuilder()->Field(), other);
  // The colours no swatch shows stay.
  EXPECT_FALSE(theme->QueryBuilder()->Aggragate().isEmpty());
}

// Colours are written as # and six capital hex digits. Reading takes small letters as well, but a
// missing # or too few digits give an invalid colour and not a guess.
TEST_F(OptionsDialog, GridColoursAreStoredAsRgbTexts) {
  EXPECT_EQ(S(RgbColorText(QColor(0x12, 0xAB, 0xEF))), "#12ABEF");
  EXPECT_EQ(RgbColorFromText(QStringLiteral("#12abef")), QColor(0x12, 0xAB, 0xEF));
  EXPECT_FALSE(RgbColorFromText(QStringLiteral("12abef")).isValid());
  EXPECT_FALSE(RgbColorFromText(QStringLiteral("#12")).isValid());
}

TEST_F(OptionsDialog, ToolOptionsOpenAtTheToolsPage) {
  TMyClassFactory factory;
  // The factory is a local object set as the global one, so it has to be taken out again before
  // the test ends.
  SetClassFactory(&factory);
  RegisterOptionWindows();
  EXPECT_EQ(MyClassFactory()->OptionsForm.ProductClass(), &TfmMyOptions::staticMetaObject);
  ASSERT_TRUE(MainEntryPoints().EnvironmentOptions);
  QString shown;
  // ShellShowToolOptions blocks while the dialog is open, so the look at it is queued beforehand
  // and runs inside the modal loop. The callback also closes the dialog, without which the call
  // would never return.
  QTimer::singleShot(0, [&shown] {
    auto *dialog = qobject_cast<TfmMyOptions *>(QApplication::activeModalWidget());
    ASSERT_NE(dialog, nullptr);
    shown = dialog->Pages()->ActivePage()->objectName();
    dialog->done(mrCancel);
  });
  // The number decides the page the dialog opens at, and the result is false because the callback
  // ended it with Cancel.
  EXPECT_FALSE(ShellShowToolOptions(17));
  EXPECT_EQ(S(shown), "tsServerProperties");
  // Done while the factory is still the global one, so the check after it can see that the form's
  // registration is gone.
  UnregisterOptionWindows();
  EXPECT_FALSE(factory.OptionsForm.Registered());
  SetClassFactory(nullptr);
}

TEST_F(OptionsDialog, EveryCategoryShowsAPictureThatFitsIt) {
  auto dialog = Open();
  for (int i = 0; i < dialog->Pages()->PageCount(); ++i) {
    TTabSheet *page = dialog->Pages()->Pages(i);
    // Hidden pages have no place in the tree and are passed over.
    if (page->TabVisible()) {
      EXPECT_FALSE(SharedPictureName(page->ImageIndex()).isEmpty()) << S(page->objectName());
    }
  }
  // A tool's page shows the picture of the tool's own command.
  const QMap<QString, QString> tools = {
      {"tsDBExplorer", "database-explorer"}, {"tsTable", "table"},
      {"tsSQLEditor", "sql-editor"},         {"tsSQLMonitor", "sql-monitor"},
      {"tsSQLScript", "sql-script"},         {"tsQueryBuilder", "query-builder"},
      {"tsVisualDD", "visual-designer"},     {"tsPrintMetadata", "print-metadata"},
      {"tsServerProperties", "server-properties"}, {"tsDataExport", "export-data"},
      {"tsLocalization", "localization"},    {"tsFindOption", "find-option"}};
  // Naming each picture catches a page that has a valid picture but the wrong one, which the loop
  // above would let through.
  for (auto it = tools.begin(); it != tools.end(); ++it) {
    TTabSheet *page = dialog->Page(it.key());
    ASSERT_NE(page, nullptr) << S(it.key());
    EXPECT_EQ(S(SharedPictureName(page->ImageIndex())), S(it.value())) << S(it.key());
  }
}

// Saves a picture of each visible page for looking at; the test itself fails only if a file cannot
// be written.
TEST_F(OptionsDialog, PicturesOfEveryPage) {
  auto dialog = Open();
  dialog->show();
  for (int i = 0; i < dialog->Pages()->PageCount(); ++i) {
    TTabSheet *page = dialog->Pages()->Pages(i);
    if (!page->TabVisible())
      continue;
    dialog->SelectPage(page);
    // Lets the new page lay itself out and paint before it is grabbed.
    QApplication::processEvents();
    const QString file = PictureDir() + QStringLiteral("/options-%1.png").arg(page->objectName());
    EXPECT_TRUE(dialog->grab().save(file)) << S(file);
  }
}

} // namespace
