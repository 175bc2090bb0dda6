#include "options/MyEditorOptionsF.h"

#include "tests/options/OptionsTestSupport.h"
#include "tests/support/TabWalk.h"
#include "tests/support/WindowShots.h"

#include "appcore/GlobalDm.h"
#include "editor/SQLUniMemo.h"
#include "editorcore/EditorAutoCorrection.h"
#include "editorcore/KeyMapping.h"
#include "options/EditorColorSchemeFm.h"
#include "options/EditorCustomColorFm.h"
#include "options/EditorFontStyleFm.h"
#include "options/KeyMappingFm.h"
#include "options/ThemeApplication.h"
#include "frames/BaseSQLMonF.h"
#include "frames/EditFm.h"
#include "dataview/RichTextRtf.h"
#include "editor/SQLRtfCopy.h"
#include "platform/ui/ImageList.h"
#include "platform/ui/PageControl.h"
#include "platform/ui/TreeList.h"
#include "shell/BaseFm.h"
#include "shell/OkCancelFr.h"

#include <QAccessible>
#include <QApplication>
#include <QClipboard>
#include <QWheelEvent>
#include <QMimeData>
#include <QMouseEvent>
#include <QPointer>
#include <QCheckBox>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QLabel>
#include <QLineEdit>
#include <QMap>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QTemporaryDir>
#include <QFile>
#include <QFontComboBox>
#include <QFontDatabase>
#include <QStringDecoder>
#include <QTreeWidget>
#include <QTest>
#include <QVBoxLayout>

#include <algorithm>
#include <cstdlib>
#include <functional>

namespace {

class EditorOptions : public OptionsTest {
protected:
  std::unique_ptr<TfmMyEditorOptions> Open() {
    auto dialog = std::make_unique<TfmMyEditorOptions>();
    dialog->AfterConstruction();
    return dialog;
  }
  bool Run(const std::function<void(TfmMyEditorOptions &)> &action, int result = mrOk) {
    TfmMyEditorOptions dialog;
    return RunModal(dialog, action, result, [&dialog] { return dialog.Execute(); });
  }
  TEditorProperties *Editor() const { return Settings->Editor2(); }
};

// On every page Tab goes from the tree into the page, down it and along
// each row, to every control, and on to the buttons.
TEST_F(EditorOptions, TabWalksEveryPageFromTopToBottom) {
  auto dialog = Open();
  dialog->show();
  dialog->activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(dialog.get()));
  QStringList faults;
  for (int i = 0; i < dialog->Pages()->PageCount(); ++i) {
    TTabSheet *page = dialog->Pages()->Pages(i);
    if (!page->TabVisible())
      continue;
    dialog->SelectPage(page);
    QApplication::processEvents();
    const QList<QWidget *> walk = tessaly::test::TabChain(dialog->Categories());
    const QString at = page->objectName() + QStringLiteral(": ");
    for (const QString &step : tessaly::test::TabStepsBack(page, walk))
      faults << at + QStringLiteral("back ") + step;
    for (const QString &missed : tessaly::test::TabUnreached(page, walk))
      faults << at + QStringLiteral("never reached ") + missed;
    // the buttons last, from left to right
    auto *buttons = dialog->findChild<QWidget *>(QStringLiteral("paButtons"));
    qsizetype first = 0;
    while (first < walk.size() && !buttons->isAncestorOf(walk[first]))
      ++first;
    if (first == walk.size() ||
        !std::all_of(walk.begin() + first, walk.end(),
                     [buttons](QWidget *w) { return buttons->isAncestorOf(w); }))
      faults << at + QStringLiteral("the buttons not last: ") +
                    tessaly::test::TabNames(walk).join(' ');
    for (const QString &step : tessaly::test::TabStepsBack(buttons, walk))
      faults << at + QStringLiteral("back ") + step;
  }
  EXPECT_EQ(faults.join('\n').toStdString(), "");
}

// In a number box Enter and Escape do what they do in the rest of the
// dialog: OK, and Cancel.
TEST_F(EditorOptions, EnterAndEscapeInANumberBoxCloseTheDialog) {
  for (const char *box : {"edTabStops", "edUndoLimit"}) {
    SCOPED_TRACE(box);
    auto press = [box](Qt::Key key) {
      return [box, key](TfmMyEditorOptions &d) {
        QWidget *w = Child<QWidget>(&d, box);
        d.SelectPage(d.Pages()->Pages(0));
        w->setFocus();
        // a spin box's keys reach the line edit inside it
        QWidget *typed = w->findChild<QLineEdit *>() ? w->findChild<QLineEdit *>() : w;
        EXPECT_TRUE(d.OkCancel()->buOK()->isDefault());
        QTest::keyClick(typed, key);
      };
    };
    EXPECT_TRUE(Run(press(Qt::Key_Return), mrCancel));
    EXPECT_FALSE(Run(press(Qt::Key_Escape), mrOk));
  }
}

TEST_F(EditorOptions, CategoriesOfTheEditor) {
  auto dialog = Open();
  EXPECT_EQ(S(dialog->windowTitle()), "Editor Options");
  QStringList top;
  for (int i = 0; i < dialog->Categories()->Count(); ++i)
    top << dialog->Categories()->Items(i)->Text();
  EXPECT_EQ(top, QStringList({"General", "Display", "SQL Formatter", "Key Mapping",
                              "Spell Checking", "Find Option"}));
  EXPECT_EQ(S(dialog->Categories()->Items(1)->Items(0)->Text()), "Color Scheme");
  EXPECT_EQ(S(dialog->Categories()->Items(1)->Items(1)->Text()), "Code Completion");
  EXPECT_EQ(S(dialog->Categories()->Items(2)->Items(0)->Text()), "SQL Words");
}

// Every category of the tree shows a picture of what its page sets.
TEST_F(EditorOptions, EveryCategoryShowsAPictureThatFitsIt) {
  auto dialog = Open();
  const QMap<QString, QString> pictures = {
      {"General", "preferences"},         {"Display", "appearance"},
      {"Color Scheme", "colors"},         {"Code Completion", "code-completion"},
      {"SQL Formatter", "sql-formatter"}, {"SQL Words", "sql-words"},
      {"Key Mapping", "key-mapping"},     {"Spell Checking", "spell-checking"},
      {"Find Option", "find-option"}};
  QMap<QString, QString> shown;
  std::function<void(TTreeListNode *)> walk = [&](TTreeListNode *node) {
    for (int i = 0; i < node->Count(); ++i) {
      TTreeListNode *child = node->Items(i);
      shown[child->Text()] = SharedMenuImages()->HasImage(child->ImageIndex())
                                 ? SharedPictureName(child->ImageIndex())
                                 : QString();
      walk(child);
    }
  };
  walk(dialog->Categories()->Root());
  auto lines = [](const QMap<QString, QString> &map) {
    QStringList out;
    for (auto it = map.begin(); it != map.end(); ++it)
      out << it.key() + QStringLiteral(": ") + it.value();
    return S(out.join(u'\n'));
  };
  EXPECT_EQ(lines(shown), lines(pictures));
}

TEST_F(EditorOptions, GeneralBoxesReachTheStoredSettings) {
  TEditorGeneral *general = Editor()->General();
  general->SetOptions(general->Options() | soAutoIndentMode | soKeepTrailingBlanks);
  general->SetAdditionalOptions(kreoShowHyperlinks);
  general->SetReplaceMode(true);
  EXPECT_TRUE(Run([](TfmMyEditorOptions &d) {
    EXPECT_TRUE(Child<QCheckBox>(&d, "chAutoIndent")->isChecked());
    EXPECT_FALSE(Child<QCheckBox>(&d, "chInsertMode")->isChecked());
    EXPECT_FALSE(Child<QCheckBox>(&d, "chTrimTrailingSpaces")->isChecked());
    Child<QCheckBox>(&d, "chAutoIndent")->setChecked(false);
    Child<QCheckBox>(&d, "chShowHyperlinks")->setChecked(false);
    Child<QCheckBox>(&d, "chInsertMode")->setChecked(true);
    Child<QCheckBox>(&d, "chTrimTrailingSpaces")->setChecked(true);
    Child<QComboBox>(&d, "cbTabMode")->setCurrentIndex(1);
  }));
  const auto stored = Stored(); // the settings read back live through the loop
  for (TEditorGeneral *g : {general, stored->Editor2()->General()}) {
    EXPECT_FALSE(g->Options().testFlag(soAutoIndentMode));
    EXPECT_FALSE(g->Options().testFlag(soKeepTrailingBlanks));
    EXPECT_FALSE(g->AdditionalOptions().testFlag(kreoShowHyperlinks));
    EXPECT_FALSE(g->ReplaceMode());
    EXPECT_EQ(g->TabMode(), tmSpaces);
  }
  auto dialog = Open();
  EXPECT_FALSE(Child<QCheckBox>(dialog.get(), "chAutoIndent")->isChecked());
}

TEST_F(EditorOptions, CancelKeepsTheStoredSettings) {
  Settings->Formatter()->SetListIndent(2);
  EXPECT_FALSE(Run(
      [](TfmMyEditorOptions &d) {
        Child<QSpinBox>(&d, "seIndentInList")->setValue(9);
        Child<QCheckBox>(&d, "chWordWrap")->setChecked(true);
      },
      mrCancel));
  EXPECT_EQ(Settings->Formatter()->ListIndent(), 2);
  EXPECT_FALSE(Editor()->General()->WordWrap());
}

TEST_F(EditorOptions, NumberBoxesTakeDigitsAndBackspaceOnly) {
  const struct {
    int Key;
    const char *Text;
    bool Passes;
  } cases[] = {{Qt::Key_5, "5", true},          {Qt::Key_A, "a", false},
               {Qt::Key_Backspace, "\b", true}, {Qt::Key_Minus, "-", false},
               {Qt::Key_Left, "", true},        {0, "\xc3\xa4", false},
               {Qt::Key_Tab, "\t", true},       {Qt::Key_Backtab, "", true},
               {Qt::Key_Return, "\r", true},    {Qt::Key_Escape, "\x1b", true},
               {Qt::Key_Delete, "\x7f", true},  {0, "\t", false}};
  for (const auto &c : cases)
    EXPECT_EQ(IsNumberBoxKey(c.Key, QString::fromUtf8(c.Text)), c.Passes) << c.Text;
  auto dialog = Open();
  dialog->show();
  auto *tabStops = Child<QLineEdit>(dialog.get(), "edTabStops");
  tabStops->setText(QStringLiteral("4"));
  tabStops->setFocus();
  tabStops->end(false);
  QTest::keyClicks(tabStops, QStringLiteral("x2"));
  EXPECT_EQ(S(tabStops->text()), "42");
  QTest::keyClick(tabStops, Qt::Key_Backspace);
  EXPECT_EQ(S(tabStops->text()), "4");
}

TEST_F(EditorOptions, DisplayPageWritesAsItChanges) {
  Editor()->Display()->SetFontSize(13);
  auto dialog = Open();
  TEditorDisplay *working = dialog->TmpPrefs()->Editor2()->Display();
  // Filling the page wrote nothing back.
  EXPECT_EQ(working->FontSize(), 13);
  Child<QSpinBox>(dialog.get(), "seEditorFontSize")->setValue(17);
  EXPECT_EQ(working->FontSize(), 17);
  EXPECT_EQ(dialog->smmFontSample()->font().pointSize(), 17);
  // Nothing reached the settings in force yet.
  EXPECT_EQ(Editor()->Display()->FontSize(), 13);
  dialog->buApplyClick();
  EXPECT_EQ(Editor()->Display()->FontSize(), 17);
}

// Each sample shows what every page holds when its page is shown: the
// Display page's font in the scheme's sample, a General box in the Display
// page's sample.
TEST_F(EditorOptions, TheSamplesShowEveryPageWhenTheirPageIsShown) {
  Editor()->General()->SetWordWrap(false);
  auto d = Open();
  d->SelectPage(d->Page(QStringLiteral("tsDisplay")));
  Child<QSpinBox>(d.get(), "seEditorFontSize")->setValue(17);
  EXPECT_EQ(d->smmFontSample()->font().pointSize(), 17);
  d->SelectPage(d->Page(QStringLiteral("tsColorScheme")));
  EXPECT_EQ(d->frmEditorColorScheme()->meSample()->font().pointSize(), 17);
  d->SelectPage(d->Page(QStringLiteral("tsGeneral")));
  Child<QCheckBox>(d.get(), "chWordWrap")->setChecked(true);
  EXPECT_EQ(d->smmFontSample()->wrapMode(), QsciScintilla::WrapNone);
  d->SelectPage(d->Page(QStringLiteral("tsDisplay")));
  EXPECT_EQ(d->smmFontSample()->wrapMode(), QsciScintilla::WrapWord);
  // Nothing of it is stored before Apply.
  EXPECT_FALSE(Editor()->General()->WordWrap());
}

TEST_F(EditorOptions, CompletionDelayAndItsEnabledStates) {
  Editor()->CodeCompletion()->SetDelay(1250);
  auto dialog = Open();
  auto *delay = Child<QDoubleSpinBox>(dialog.get(), "edDelay");
  auto *sensitivity = Child<QSpinBox>(dialog.get(), "seSensitivity");
  EXPECT_DOUBLE_EQ(delay->value(), 1.25);
  auto *code = Child<QCheckBox>(dialog.get(), "chCodeCompletion");
  auto *params = Child<QCheckBox>(dialog.get(), "chParametersCompletion");
  code->setChecked(true);
  params->setChecked(true);
  code->setChecked(false);
  EXPECT_TRUE(delay->isEnabled());
  EXPECT_FALSE(sensitivity->isEnabled());
  params->setChecked(false);
  EXPECT_FALSE(delay->isEnabled());
  delay->setValue(0.5);
  dialog->buApplyClick();
  EXPECT_EQ(Editor()->CodeCompletion()->Delay(), 500);
}

TEST_F(EditorOptions, CompletionElementsCanBeSwitchedOff) {
  auto dialog = Open();
  auto *list = Child<QListWidget>(dialog.get(), "lbObject");
  ASSERT_GT(list->count(), 2);
  auto *toggle = Child<QPushButton>(dialog.get(), "buToggleObject");
  EXPECT_FALSE(toggle->isEnabled());
  list->setCurrentRow(1);
  EXPECT_EQ(S(toggle->text()), "Disable element");
  toggle->click();
  EXPECT_EQ(S(toggle->text()), "Enable element");
  dialog->buApplyClick();
  EXPECT_FALSE(Editor()->GetActiveScheme()->CodeCompletion()->GetItems(1)->Enabled());
}

TEST_F(EditorOptions, FormatterWordsMapToTheirSettings) {
  TBaseSQLFormatterOptions *formatter = Settings->Formatter();
  formatter->SetOptionCRLFFirstElement(crOther | crFrom);
  formatter->SetOptionOrAnd(opOrAndFull);
  formatter->SetCaseReservedWord(cwUpperLower);
  auto dialog = Open();
  EXPECT_TRUE(Child<QCheckBox>(dialog.get(), "chgCRLFFirstElem1")->isChecked()); // FROM
  EXPECT_TRUE(Child<QRadioButton>(dialog.get(), "rgORANDItem1")->isChecked());   // Separate
  EXPECT_TRUE(Child<QRadioButton>(dialog.get(), "rgKeyWordCaseItem3")->isChecked());
  Child<QCheckBox>(dialog.get(), "chgCRLFFirstElem1")->setChecked(false);
  Child<QCheckBox>(dialog.get(), "chgCRLFFirstElem12")->setChecked(true); // EXECUTE
  Child<QRadioButton>(dialog.get(), "rgORANDItem0")->setChecked(true);
  Child<QCheckBox>(dialog.get(), "chSpaceIntoBracket")->setChecked(true);
  dialog->buApplyClick();
  // The hidden member stays.
  EXPECT_EQ(formatter->OptionCRLFFirstElement(), TCRLFFirstElementOptions(crOther | crExecute));
  EXPECT_EQ(formatter->OptionOrAnd(), opOrAndLeft);
  EXPECT_TRUE(formatter->Option().testFlag(opSpaceIntoBracket));
}

TEST_F(EditorOptions, CommentSymbolsComeFromTheServerKind) {
  Editor()->General()->SetCommentIndex(1);
  auto dialog = Open();
  auto *comments = Child<QComboBox>(dialog.get(), "cbCommentSettings");
  ASSERT_GE(comments->count(), 2);
  EXPECT_EQ(S(comments->itemText(0)), "/*...*/");
  EXPECT_EQ(S(comments->itemText(1)), "--...");
  EXPECT_EQ(comments->currentIndex(), 1);
}

TEST_F(EditorOptions, ResetsAskAndKeepOtherPages) {
  Settings->Formatter()->SetListIndent(7);
  Editor()->General()->SetWordWrap(false);
  auto dialog = Open();
  Child<QCheckBox>(dialog.get(), "chWordWrap")->setChecked(true);
  dialog->SelectPage(dialog->Page(QStringLiteral("tsSQLWords")));
  Answers = {mrYes};
  dialog->aResetCurrentExecute();
  EXPECT_EQ(S(Messages.value(0)),
            "Editor options in 'SQL Words' category will be set to default values. Proceed "
            "anyway?");
  EXPECT_EQ(Child<QSpinBox>(dialog.get(), "seIndentInList")->value(), 2);
  EXPECT_TRUE(Child<QCheckBox>(dialog.get(), "chWordWrap")->isChecked());
  dialog->SelectPage(dialog->tsFindOption());
  EXPECT_FALSE(dialog->CanResetCategory());
  EXPECT_FALSE(dialog->buDefaults()->isEnabled());
  Answers = {mrNo};
  dialog->aResetDefaultExecute();
  EXPECT_EQ(S(Messages.value(1)),
            "All editor options will be set to default values. Proceed anyway?");
  EXPECT_TRUE(Child<QCheckBox>(dialog.get(), "chWordWrap")->isChecked());
}

TEST_F(EditorOptions, DisablingCodeFeaturesReachesOpenEditFrames) {
  TEditFrame *frame = CreateFrame<TEditFrame>();
  frame->show();
  EXPECT_TRUE(
      Run([](TfmMyEditorOptions &d) { Child<QCheckBox>(&d, "chDisableLexer")->setChecked(true); }));
  EXPECT_TRUE(Editor()->Display()->DisableLexer());
  EXPECT_TRUE(Settings->Tools()->SQLScript()->DisableLexer());
  EXPECT_TRUE(frame->DisableLexer());
  delete frame;
}

TEST_F(EditorOptions, PicturesOfEveryPage) {
  auto dialog = Open();
  dialog->show();
  for (int i = 0; i < dialog->Pages()->PageCount(); ++i) {
    TTabSheet *page = dialog->Pages()->Pages(i);
    dialog->SelectPage(page);
    QApplication::processEvents();
    const QString file =
        PictureDir() + QStringLiteral("/editor-options-%1.png").arg(page->objectName());
    EXPECT_TRUE(dialog->grab().save(file)) << S(file);
  }
}

// With the program's data module: its key mapping and the walks that put
// the settings into every open editor.
class EditorOptionsInForce : public EditorOptions {
protected:
  void SetUp() override {
    EditorOptions::SetUp();
    Dm = std::make_unique<TdmGlobal>();
    ConnectControlStyle(Dm.get());
  }
  void TearDown() override {
    Dm.reset();
    EditorOptions::TearDown();
  }
  // A new key for the first command that has keys, on the dialog's page.
  static void AddKey(TfmMyEditorOptions &d) {
    TKeyMappingFrame *page = d.KeyMapping();
    QTreeWidget *tree = page->tlCommands();
    for (int c = 0; c < tree->topLevelItemCount(); ++c)
      for (int i = 0; i < tree->topLevelItem(c)->childCount(); ++i) {
        tree->setCurrentItem(tree->topLevelItem(c)->child(i));
        if (page->tlKeys()->topLevelItemCount() > 0) {
          page->KeyPressed(Qt::Key_F7, Qt::ControlModifier | Qt::AltModifier | Qt::ShiftModifier);
          page->buNewClick();
          return;
        }
      }
    ADD_FAILURE() << "no command with keys";
  }
  // Focuses the command with that description on the key mapping page.
  static bool FocusCommand(TKeyMappingFrame *page, const QString &description) {
    QTreeWidget *tree = page->tlCommands();
    for (int c = 0; c < tree->topLevelItemCount(); ++c)
      for (int i = 0; i < tree->topLevelItem(c)->childCount(); ++i)
        if (tree->topLevelItem(c)->child(i)->text(0) == description) {
          tree->setCurrentItem(tree->topLevelItem(c)->child(i));
          return true;
        }
    return false;
  }
  // Binds the command to one key instead of its others, through the page's
  // buttons.
  static void Rebind(TKeyMappingFrame *page, const QString &description, Qt::Key key,
                     Qt::KeyboardModifiers modifiers) {
    ASSERT_TRUE(FocusCommand(page, description)) << S(description);
    if (page->buClear()->isEnabled())
      page->buClear()->click(); // the question is answered Yes
    QTest::keyClick(page->edKey(), key, modifiers);
    ASSERT_TRUE(page->buNew()->isEnabled());
    page->buNew()->click();
  }
  // The text of a fresh editor line after the key on its whole selection.
  static QString AfterKey(TEditFrame *frame, const QString &text, Qt::Key key,
                          Qt::KeyboardModifiers modifiers) {
    TSQLUniMemo *memo = frame->smmEdit();
    memo->SetText(text);
    memo->selectAll();
    memo->setFocus();
    QTest::keyClick(memo, key, modifiers);
    return memo->text();
  }
  int MapsInForce() const {
    TKeyMappingScheme *scheme = Dm->KeyMapping()->CurrentScheme();
    return scheme ? scheme->MapCount() : -1;
  }
  std::unique_ptr<TdmGlobal> Dm;
};

TEST_F(EditorOptionsInForce, ApplyReachesOpenEditorsWithoutTheirChangeHandlers) {
  Editor()->Display()->SetFontSize(10);
  QWidget window;
  auto *memo = new TSQLUniMemo(&window);
  TEditFrame *frame = CreateFrame<TEditFrame>(&window);
  int memoChanges = 0, frameChanges = 0;
  memo->OnChange = [&](QObject *) { ++memoChanges; };
  frame->OnChange = [&](QObject *) { ++frameChanges; };
  window.show();
  EXPECT_TRUE(
      Run([](TfmMyEditorOptions &d) { Child<QSpinBox>(&d, "seEditorFontSize")->setValue(19); }));
  EXPECT_EQ(memo->font().pointSize(), 19);
  EXPECT_EQ(frame->smmEdit()->font().pointSize(), 19);
  EXPECT_EQ(memoChanges, 0);
  EXPECT_EQ(frameChanges, 0);
  EXPECT_EQ(Stored()->Editor2()->Display()->FontSize(), 19);
}

// "Use code folding" cleared opens the blocks collapsed in an open editor
// and its fold band goes; the collapse keys then hide nothing.
TEST_F(EditorOptionsInForce, CodeFoldingOffOpensTheBlocksOfOpenEditors) {
  Editor()->General()->SetCodeFolding(true);
  QWidget window;
  TEditFrame *frame = CreateFrame<TEditFrame>(&window);
  window.show();
  TSQLUniMemo *memo = frame->smmEdit();
  memo->SetThreadedAnalysis(false);
  memo->SetText(QStringLiteral("SELECT a\nFROM t\nWHERE b = 1;\n"));
  memo->UpdateHighlighting();
  auto hidden = [memo] { return !memo->SendScintilla(QsciScintillaBase::SCI_GETLINEVISIBLE, 1); };
  memo->setFocus();
  // Ctrl+G, Ctrl+M: Full Collapse.
  QTest::keyClick(memo, Qt::Key_G, Qt::ControlModifier);
  QTest::keyClick(memo, Qt::Key_M, Qt::ControlModifier);
  ASSERT_TRUE(hidden());
  // Another option applied keeps the block collapsed.
  EXPECT_TRUE(Run([](TfmMyEditorOptions &d) { Child<QCheckBox>(&d, "chAutoIndent")->setChecked(false); }));
  EXPECT_TRUE(hidden());
  EXPECT_TRUE(Run([](TfmMyEditorOptions &d) { Child<QCheckBox>(&d, "chFolding")->setChecked(false); }));
  EXPECT_FALSE(hidden());
  EXPECT_EQ(memo->marginWidth(3), 0);
  memo->setFocus();
  QTest::keyClick(memo, Qt::Key_G, Qt::ControlModifier);
  QTest::keyClick(memo, Qt::Key_M, Qt::ControlModifier);
  EXPECT_FALSE(hidden());
  EXPECT_FALSE(Stored()->Editor2()->General()->CodeFolding());
  // Switched on again, the band is back and blocks collapse.
  EXPECT_TRUE(Run([](TfmMyEditorOptions &d) { Child<QCheckBox>(&d, "chFolding")->setChecked(true); }));
  EXPECT_EQ(memo->marginWidth(3), 14);
  memo->setFocus();
  QTest::keyClick(memo, Qt::Key_G, Qt::ControlModifier);
  QTest::keyClick(memo, Qt::Key_M, Qt::ControlModifier);
  EXPECT_TRUE(hidden());
}

// The SQL monitor's log is never folded: a statement that spans lines gets
// no fold button, the band stays closed when the editor options are
// applied with code folding on, and neither the collapse keys nor Toggle
// Folding hide a line of it.
TEST_F(EditorOptionsInForce, TheMonitorLogHasNoFoldBandWhateverTheOptions) {
  Editor()->General()->SetCodeFolding(true);
  QPointer<TfmBaseSQLMonitor> monitor = CreateForm<TfmBaseSQLMonitor>();
  monitor->show();
  TSQLUniMemo *memo = monitor->frmEdit()->smmEdit();
  memo->SetThreadedAnalysis(false);
  const QDateTime now = QDateTime::currentDateTime();
  monitor->AddMonitorEvent(QStringLiteral("SHOW TABLES\nFROM `shop`\nLIKE 'a%'"), QString(), -1, -1,
                           now, true, QStringLiteral("7"));
  monitor->AddMonitorEvent(QStringLiteral("SHOW TABLES\nFROM `shop`\nLIKE 'a%'"),
                           QStringLiteral("OK."), 0, 0, now, false, QStringLiteral("7"));
  memo->UpdateHighlighting();
  const int line = int(monitor->Text().split(u'\n').indexOf(QStringLiteral("SHOW TABLES")));
  ASSERT_GT(line, 0) << S(monitor->Text());
  auto hidden = [memo, line] {
    return !memo->SendScintilla(QsciScintillaBase::SCI_GETLINEVISIBLE, line + 1);
  };
  auto collapseAll = [memo] {
    memo->setFocus();
    QTest::keyClick(memo, Qt::Key_G, Qt::ControlModifier);
    QTest::keyClick(memo, Qt::Key_M, Qt::ControlModifier);
  };
  EXPECT_EQ(memo->marginWidth(3), 0);
  EXPECT_TRUE(memo->FoldingDisabled());
  collapseAll();
  EXPECT_FALSE(hidden());
  EXPECT_TRUE(
      Run([](TfmMyEditorOptions &d) { Child<QCheckBox>(&d, "chAutoIndent")->setChecked(false); }));
  EXPECT_EQ(memo->marginWidth(3), 0);
  EXPECT_TRUE(memo->FoldingDisabled());
  collapseAll();
  EXPECT_FALSE(hidden());
  // Ctrl+G, Ctrl+T: Toggle Folding.
  QTest::keyClick(memo, Qt::Key_G, Qt::ControlModifier);
  QTest::keyClick(memo, Qt::Key_T, Qt::ControlModifier);
  EXPECT_TRUE(memo->FoldingDisabled());
  EXPECT_EQ(memo->marginWidth(3), 0);
  collapseAll();
  EXPECT_FALSE(hidden());
  delete monitor;
}

// The tab modes chosen on the General page act on Tab in an open editor:
// dialog behaviour moves the focus on, smart tab lines up under the word
// above, and the two others put a tab character or blanks.
TEST_F(EditorOptionsInForce, TabModesActOnTabInOpenEditors) {
  QWidget window;
  auto *layout = new QVBoxLayout(&window);
  TEditFrame *frame = CreateFrame<TEditFrame>(&window);
  auto *next = new QLineEdit(&window);
  layout->addWidget(frame);
  layout->addWidget(next);
  window.show();
  QApplication::setActiveWindow(&window);
  TSQLUniMemo *memo = frame->smmEdit();
  const struct {
    int Mode; // the list's index: tab character, spaces, dialog, smart tab
    const char *Second; // the second line after Tab behind its x
    bool FocusMoves;
  } cases[] = {{0, "x\t", false}, {1, "x   ", false}, {2, "x", true}, {3, "x      ", false}};
  for (const auto &c : cases) {
    SCOPED_TRACE(c.Mode);
    EXPECT_TRUE(Run([&c](TfmMyEditorOptions &d) {
      Child<QComboBox>(&d, "cbTabMode")->setCurrentIndex(c.Mode);
      Child<QLineEdit>(&d, "edTabStops")->setText(QStringLiteral("4"));
    }));
    memo->SetText(QStringLiteral("SELECT id\nx"));
    memo->setFocus();
    memo->setCursorPosition(1, 1);
    QTest::keyClick(memo, Qt::Key_Tab);
    EXPECT_EQ(memo->LineText(1), QString::fromUtf8(c.Second));
    EXPECT_EQ(window.focusWidget() != memo, c.FocusMoves);
  }
}

// "Always show hyperlinks" reaches the open editors both ways.
TEST_F(EditorOptionsInForce, AlwaysShowHyperlinksReachesOpenEditors) {
  QWidget window;
  TEditFrame *frame = CreateFrame<TEditFrame>(&window);
  window.show();
  for (const bool show : {false, true}) {
    EXPECT_TRUE(Run([show](TfmMyEditorOptions &d) {
      Child<QCheckBox>(&d, "chShowHyperlinks")->setChecked(show);
    }));
    EXPECT_EQ(frame->smmEdit()->ShowHyperlinks(), show);
  }
}

// "Trim trailing spaces" takes the blanks off the lines typed, as the caret
// leaves them and when the text is saved; blanks inside a quoted text that
// runs on to the next line stay.
TEST_F(EditorOptionsInForce, TrimTrailingSpacesLeavesNoBlanksInTheSavedFile) {
  QTemporaryDir dir;
  QWidget window;
  TEditFrame *frame = CreateFrame<TEditFrame>(&window);
  window.show();
  TSQLUniMemo *memo = frame->smmEdit();
  const struct {
    bool Trim;
    const char *Saved;
  } cases[] = {{true, "select 1\nfrom t\nwhere a = 'x  \ny'"},
               {false, "select 1   \nfrom t  \nwhere a = 'x  \ny'  "}};
  for (const auto &c : cases) {
    SCOPED_TRACE(c.Trim);
    EXPECT_TRUE(Run([&c](TfmMyEditorOptions &d) {
      Child<QCheckBox>(&d, "chTrimTrailingSpaces")->setChecked(c.Trim);
    }));
    memo->SetText(QString());
    memo->setFocus();
    for (const char *line : {"select 1   ", "from t  ", "where a = 'x  "}) {
      QTest::keyClicks(memo, QString::fromLatin1(line));
      QTest::keyClick(memo, Qt::Key_Return);
    }
    QTest::keyClicks(memo, QStringLiteral("y'  "));
    QString name = dir.filePath(QStringLiteral("trim%1.sql").arg(c.Trim));
    ASSERT_TRUE(frame->SaveToFile(name, false, QString()));
    QFile file(name);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray bytes = file.readAll();
    QStringDecoder decode(
        QStringConverter::encodingForData(bytes).value_or(QStringConverter::Utf8));
    EXPECT_EQ(S(QString(decode(bytes)).replace(QStringLiteral("\r\n"), QStringLiteral("\n"))),
              c.Saved);
  }
}

// "Group undo" cleared undoes typing one keystroke at a time.
TEST_F(EditorOptionsInForce, GroupUndoDecidesWhatOneUndoTakesBack) {
  QWidget window;
  TEditFrame *frame = CreateFrame<TEditFrame>(&window);
  window.show();
  TSQLUniMemo *memo = frame->smmEdit();
  for (const auto &[group, left] : {std::pair{true, ""}, std::pair{false, "sel"}}) {
    SCOPED_TRACE(group);
    EXPECT_TRUE(Run([group = group](TfmMyEditorOptions &d) {
      Child<QCheckBox>(&d, "chGroupUndo")->setChecked(group);
    }));
    memo->SetText(QString());
    memo->setFocus();
    QTest::keyClicks(memo, QStringLiteral("sel"));
    QTest::keyClicks(memo, QStringLiteral("ect"));
    QTest::keyClick(memo, Qt::Key_Z, Qt::ControlModifier);
    QTest::keyClick(memo, Qt::Key_Z, Qt::ControlModifier);
    QTest::keyClick(memo, Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(S(memo->text()), left);
  }
}

// "Word break" on the Display page wraps the lines at the right margin's
// column rather than at the window's edge.
TEST_F(EditorOptionsInForce, WordBreakWrapsAtTheRightMarginsColumn) {
  QWidget window;
  auto *layout = new QVBoxLayout(&window);
  TEditFrame *frame = CreateFrame<TEditFrame>(&window);
  layout->addWidget(frame);
  window.resize(900, 300);
  window.show();
  TSQLUniMemo *memo = frame->smmEdit();
  memo->SetText(QStringLiteral("aaaa bbbb cccc dddd eeee ffff gggg hhhh iiii"));
  for (const auto &[brk, rows] : {std::pair{true, 3}, std::pair{false, 1}}) {
    SCOPED_TRACE(brk);
    EXPECT_TRUE(Run([brk = brk](TfmMyEditorOptions &d) {
      Child<QCheckBox>(&d, "chWordWrap")->setChecked(true);
      Child<QSpinBox>(&d, "edRightMargin")->setValue(20);
      Child<QCheckBox>(&d, "chWordBreakOnMargin")->setChecked(brk);
    }));
    EXPECT_EQ(memo->SendScintilla(QsciScintillaBase::SCI_WRAPCOUNT, 0), rows);
  }
}

// An editor whose list offers two names, each with a hint.
class CompletingFrame : public TEditFrame {
public:
  using TEditFrame::TEditFrame;

protected:
  void GetCompletionList(QStringList &Items, QStringList &Display) override {
    Items = {QStringLiteral("sales"), QStringLiteral("select")};
    Display = Items;
  }
  QString CompletionInfo(int Index) const override {
    return QStringLiteral("About entry %1").arg(Index);
  }
};

// The Code Completion page's boxes reach an open editor on OK: the list
// opening by itself after one typed character, the hint beside it, Space
// accepting the entry; cleared again, Ctrl+Space opens a list without a
// hint and Space closes it.
TEST_F(EditorOptionsInForce, CompletionBoxesActOnOpenEditorsOnOk) {
  TEditorCodeCompletion *options = Editor()->CodeCompletion();
  options->SetCodeCompletion(false);
  options->SetShowHint(false);
  options->SetAcceptBySpace(false);
  options->SetSensitivity(3);
  QWidget window;
  auto *layout = new QVBoxLayout(&window);
  auto *frame = CreateFrame<CompletingFrame>(&window);
  layout->addWidget(frame);
  window.resize(600, 300);
  window.show();
  QApplication::setActiveWindow(&window);
  TSQLUniMemo *memo = frame->smmEdit();
  const auto hint = [frame] {
    auto *label = frame->findChild<QLabel *>(QStringLiteral("CompletionInfo"));
    return label && label->isVisible() ? label : nullptr;
  };
  for (const bool on : {true, false}) {
    SCOPED_TRACE(on);
    EXPECT_TRUE(Run([on](TfmMyEditorOptions &d) {
      for (const char *box : {"chCodeCompletion", "chShowHint", "chAcceptBySpace"})
        Child<QCheckBox>(&d, box)->setChecked(on);
      Child<QSpinBox>(&d, "seSensitivity")->setValue(on ? 1 : 3);
      Child<QDoubleSpinBox>(&d, "edDelay")->setValue(0.1);
    }));
    memo->SetText(QStringLiteral("SELECT "));
    memo->SetCaretPos(7);
    memo->setFocus();
    if (on) {
      QTest::keyClicks(memo, QStringLiteral("s"));
      ASSERT_TRUE(QTest::qWaitFor([frame] { return frame->CompletionActive(); }));
    } else {
      QTest::keyClicks(memo, QStringLiteral("s"));
      QTest::keyClick(memo, Qt::Key_Space, Qt::ControlModifier);
      ASSERT_TRUE(frame->CompletionActive());
    }
    QLabel *label = hint();
    EXPECT_EQ(label != nullptr, on);
    if (label) {
      EXPECT_EQ(label->text(), QStringLiteral("About entry 0"));
    }
    QTest::keyClick(memo, Qt::Key_Space);
    EXPECT_FALSE(frame->CompletionActive());
    EXPECT_EQ(memo->text(), on ? QStringLiteral("SELECT sales ") : QStringLiteral("SELECT s "));
  }
}

// The editing boxes of the General page act on an open editor: each case
// is done with its box ticked and cleared, through the dialog's OK.
TEST_F(EditorOptionsInForce, EditingBoxesActOnOpenEditors) {
  using SB = QsciScintillaBase;
  QTemporaryDir dir;
  QWidget window;
  auto *layout = new QVBoxLayout(&window);
  TEditFrame *frame = CreateFrame<TEditFrame>(&window);
  auto *other = new QLineEdit(&window);
  layout->addWidget(frame);
  layout->addWidget(other);
  window.resize(700, 400);
  window.show();
  QApplication::setActiveWindow(&window);
  TSQLUniMemo *memo = frame->smmEdit();
  memo->SetThreadedAnalysis(false);
  SQLRtfWriter() = [](const QTextDocument &document) { return DocumentToRtf(document); };
  auto pointAt = [memo](int pos) {
    return QPoint(int(memo->SendScintilla(SB::SCI_POINTXFROMPOSITION, 0, long(pos))) + 2,
                  int(memo->SendScintilla(SB::SCI_POINTYFROMPOSITION, 0, long(pos))) + 4);
  };
  int greedyRuns = 0;
  auto start = [memo, &window](const QByteArray &text) {
    memo->SetText(QString::fromLatin1(text));
    memo->UpdateHighlighting();
    QApplication::setActiveWindow(&window);
    memo->setFocus();
  };
  const struct {
    const char *Box;
    std::function<QString()> Act;
    const char *Ticked, *Cleared;
  } cases[] = {
      {"chOverwriteBlocks",
       [&] {
         start("select 1");
         memo->SetSel(0, 6);
         QTest::keyClicks(memo, QStringLiteral("x"));
         return memo->text();
       },
       "x 1", "selectx 1"},
      {"chDragText",
       [&] {
         start("select 1");
         memo->SetSel(0, 6);
         QTest::mousePress(memo->viewport(), Qt::LeftButton, {}, pointAt(2));
         const bool kept = memo->HasSelection();
         QTest::mouseRelease(memo->viewport(), Qt::LeftButton, {}, pointAt(2));
         return QString::fromLatin1(kept ? "kept" : "gone");
       },
       "kept", "gone"},
      {"chEnableBlockSel",
       [&] {
         start("ab\ncd");
         QTest::keyClick(memo, Qt::Key_Down, Qt::ShiftModifier | Qt::AltModifier);
         return QString::fromLatin1(memo->SendScintilla(SB::SCI_SELECTIONISRECTANGLE) ? "column"
                                                                                      : "none");
       },
       "column", "none"},
      {"chHideDynamic",
       [&] {
         start("select (1)");
         memo->SetCaretPos(7);
         const bool matched =
             QTest::qWaitFor([&] { return memo->MatchedBraces().first >= 0; }, 2000);
         other->setFocus();
         return QString::fromLatin1(!matched                           ? "no match"
                                    : memo->MatchedBraces().first >= 0 ? "shown"
                                                                       : "hidden");
       },
       "hidden", "shown"},
      {"chUndoAfterSave",
       [&] {
         start("");
         QTest::keyClicks(memo, QStringLiteral("abc"));
         QString name = dir.filePath(QStringLiteral("undo.sql"));
         EXPECT_TRUE(frame->SaveToFile(name, false, QString()));
         return QString::fromLatin1(memo->isUndoAvailable() ? "undo" : "none");
       },
       "undo", "none"},
      {"chDisableSelection",
       [&] {
         start("select 1");
         memo->SetCaretPos(0);
         QTest::keyClick(memo, Qt::Key_Right, Qt::ShiftModifier);
         QTest::keyClick(memo, Qt::Key_Right, Qt::ShiftModifier);
         return memo->SelText();
       },
       "", "se"},
      {"chDrawCurLineFocus",
       [&] {
         start("select 1");
         other->setFocus();
         return QString::number(memo->SendScintilla(SB::SCI_GETCARETLINEVISIBLE));
       },
       "0", "1"},
      {"chHideCursorOnType",
       [&] {
         start("");
         memo->viewport()->unsetCursor();
         QTest::keyClicks(memo, QStringLiteral("a"));
         return QString::fromLatin1(
             memo->viewport()->cursor().shape() == Qt::BlankCursor ? "hidden" : "shown");
       },
       "hidden", "shown"},
      {"chGreedySelect",
       [&] {
         // Each run on a line of its own: a click where the last double
         // click was would be a third click.
         const QByteArray lead(3 * greedyRuns++, '\n');
         start(lead + "select   1");
         const QPoint at = pointAt(int(lead.size()) + 2);
         // A click, then the double click as the window system reports it.
         QTest::mouseClick(memo->viewport(), Qt::LeftButton, {}, at);
         QMouseEvent twice(QEvent::MouseButtonDblClick, at, memo->viewport()->mapToGlobal(at),
                           Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
         QApplication::sendEvent(memo->viewport(), &twice);
         QTest::mouseRelease(memo->viewport(), Qt::LeftButton, {}, at);
         const QString selected = memo->SelText();
         return selected;
       },
       "select   ", "select"},
      {"chCopyAsRTF",
       [&] {
         start("select 1");
         memo->selectAll();
         QApplication::clipboard()->clear();
         QTest::keyClick(memo, Qt::Key_C, Qt::ControlModifier);
         const QMimeData *data = QApplication::clipboard()->mimeData();
         return QString::fromLatin1(data && data->hasFormat(QStringLiteral("text/rtf")) ? "rtf"
                                                                                        : "plain");
       },
       "rtf", "plain"},
      {"chCollapseEmptyLines",
       [&] {
         start("SELECT a\nFROM t;\n\n\nSELECT 2;\n");
         QTest::keyClick(memo, Qt::Key_G, Qt::ControlModifier);
         QTest::keyClick(memo, Qt::Key_M, Qt::ControlModifier);
         return QString::fromLatin1(memo->SendScintilla(SB::SCI_GETLINEVISIBLE, 2) ? "shown"
                                                                                   : "hidden");
       },
       "hidden", "shown"},
  };
  for (const auto &c : cases)
    for (const bool ticked : {true, false}) {
      SCOPED_TRACE(std::string(c.Box) + (ticked ? " ticked" : " cleared"));
      EXPECT_TRUE(
          Run([&](TfmMyEditorOptions &d) { Child<QCheckBox>(&d, c.Box)->setChecked(ticked); }));
      EXPECT_EQ(S(c.Act()), ticked ? c.Ticked : c.Cleared);
    }
  SQLRtfWriter() = nullptr;
}

// The boxes the editor cannot follow are shown disabled with a hint and
// keep their stored values.
TEST_F(EditorOptions, BoxesTheEditorCannotFollowAreDisabledWithAHint) {
  TEditorGeneral *general = Editor()->General();
  general->SetOptions(general->Options() | soPersistentBlocks);
  general->SetOptionsEx(general->OptionsEx() & ~TSyntaxMemoOptionsEx(soSmartPaste));
  EXPECT_TRUE(Run([](TfmMyEditorOptions &d) {
    for (const char *name :
         {"chGroupRedo", "chKeepCaretInText", "chFixedLineHeight", "chPersistentBlocks",
          "chFixedColumnMove", "chFloatMarkers", "chKeepSelMode", "chSmartCaret", "chOptimalFill",
          "chUnindentKeepAlign", "chSmartPaste"}) {
      auto *box = Child<QCheckBox>(&d, name);
      EXPECT_FALSE(box->isEnabled()) << name;
      EXPECT_FALSE(box->toolTip().isEmpty()) << name;
    }
    EXPECT_TRUE(Child<QCheckBox>(&d, "chPersistentBlocks")->isChecked());
    EXPECT_TRUE(Child<QCheckBox>(&d, "chTrimTrailingSpaces")->isEnabled());
  }));
  const auto stored = Stored();
  EXPECT_TRUE(stored->Editor2()->General()->Options().testFlag(soPersistentBlocks));
  EXPECT_FALSE(stored->Editor2()->General()->OptionsEx().testFlag(soSmartPaste));
}

// The numbering style chosen on the Display page decides which lines the
// open editor's line-number band numbers.
TEST_F(EditorOptionsInForce, NumberingStylesNumberTheirLines) {
  QWidget window;
  auto *layout = new QVBoxLayout(&window);
  TEditFrame *frame = CreateFrame<TEditFrame>(&window);
  layout->addWidget(frame);
  window.resize(600, 500);
  window.show();
  TSQLUniMemo *memo = frame->smmEdit();
  QStringList text;
  for (int i = 1; i <= 12; ++i)
    text << QStringLiteral("SELECT %1;").arg(i);
  memo->SetText(text.join(QLatin1Char('\n')));
  memo->setCursorPosition(6, 0);
  // What the band shows at lines 1, 2, 5, 7 (the caret's) and 10.
  auto shown = [memo](std::initializer_list<int> lines) {
    QStringList texts;
    for (int line : lines) {
      if (memo->marginType(1) == QsciScintilla::NumberMargin) {
        texts << QString::number(line + 1);
        continue;
      }
      QByteArray t(int(memo->SendScintilla(QsciScintillaBase::SCI_MARGINGETTEXT, line, 0L)), 0);
      memo->SendScintilla(QsciScintillaBase::SCI_MARGINGETTEXT, uintptr_t(line), t.data());
      texts << QString::fromUtf8(t);
    }
    return texts.join(QLatin1Char('|'));
  };
  const struct {
    int Style;
    const char *Shown;
  } cases[] = {{1, "1|\u00B7|-|7|10"}, {2, "1||5||10"}, {3, "|||7|"}, {0, "1|2|5|7|10"}};
  for (const auto &c : cases) {
    SCOPED_TRACE(c.Style);
    EXPECT_TRUE(Run([&c](TfmMyEditorOptions &d) {
      Child<QComboBox>(&d, "cbNumberStyle")->setCurrentIndex(c.Style);
    }));
    EXPECT_TRUE(QTest::qWaitFor(
        [&] {
          return shown({0, 1, 4, 6, 9}) == QString::fromUtf8(c.Shown);
        },
        2000))
        << S(shown({0, 1, 4, 6, 9}));
    EXPECT_GT(memo->marginWidth(1), 0);
  }
  // The caret's line number follows the caret.
  ASSERT_TRUE(Run(
      [](TfmMyEditorOptions &d) { Child<QComboBox>(&d, "cbNumberStyle")->setCurrentIndex(3); }));
  memo->setFocus();
  QTest::keyClick(memo, Qt::Key_Down);
  EXPECT_TRUE(QTest::qWaitFor(
      [&] {
        return shown({6, 7}) == QStringLiteral("|8");
      },
      2000))
      << S(shown({6, 7}));
}

// "Collapse level" keeps the blocks above that depth open when Full
// Collapse (Ctrl+G, Ctrl+M) runs.
TEST_F(EditorOptionsInForce, CollapseLevelKeepsTheOuterBlocksOpen) {
  QWidget window;
  TEditFrame *frame = CreateFrame<TEditFrame>(&window);
  window.show();
  TSQLUniMemo *memo = frame->smmEdit();
  memo->SetThreadedAnalysis(false);
  auto hidden = [memo](int line) {
    return !memo->SendScintilla(QsciScintillaBase::SCI_GETLINEVISIBLE, line);
  };
  for (const auto &[level, outerHidden] : {std::pair{1, false}, std::pair{0, true}}) {
    SCOPED_TRACE(level);
    EXPECT_TRUE(Run([level = level](TfmMyEditorOptions &d) {
      Child<QSpinBox>(&d, "seCollapseLevel")->setValue(level);
    }));
    memo->SetText(
        QStringLiteral("SELECT a\nFROM t\nWHERE b IN (SELECT c\n  FROM u\n  WHERE d = 1);\n"));
    memo->UpdateHighlighting();
    memo->setFocus();
    QTest::keyClick(memo, Qt::Key_G, Qt::ControlModifier);
    QTest::keyClick(memo, Qt::Key_M, Qt::ControlModifier);
    EXPECT_EQ(hidden(1), outerHidden);
    EXPECT_TRUE(hidden(3));
    EXPECT_EQ(Stored()->Editor2()->General()->CollapseLevel(), level);
  }
}

TEST_F(EditorOptionsInForce, KeyMappingEditsReachTheProgramOnlyOnOk) {
  // The mapping in force and the one the registry holds.
  auto stored = [this] {
    TKeyMapping mapping;
    mapping.SetRegKey(Dm->KeyMapping()->RegKey());
    mapping.Reload();
    return mapping.CurrentScheme() ? mapping.CurrentScheme()->MapCount() : -1;
  };
  const int maps = MapsInForce(), storedMaps = stored();
  ASSERT_GT(maps, 0);
  EXPECT_FALSE(Run([](TfmMyEditorOptions &d) { AddKey(d); }, mrCancel));
  EXPECT_EQ(MapsInForce(), maps);
  EXPECT_EQ(stored(), storedMaps);
  // The same edit with OK is in force and stored.
  EXPECT_TRUE(Run([](TfmMyEditorOptions &d) { AddKey(d); }));
  EXPECT_EQ(MapsInForce(), maps + 1);
  EXPECT_EQ(stored(), maps + 1);
}

// Bindings changed on the Key Mapping page act at once in the open editors,
// in new ones and after a restart; the edited unnamed scheme is there when
// the dialog opens again.
TEST_F(EditorOptionsInForce, KeyBindingsActInOpenAndNewEditorsAndAfterARestart) {
  const QString upper = QStringLiteral("Upper case to current selection or current char");
  const QString comment = QStringLiteral("Comment/Uncomment selected lines");
  const Qt::KeyboardModifiers shiftCtrl = Qt::ShiftModifier | Qt::ControlModifier;
  QWidget window;
  auto *layout = new QVBoxLayout(&window);
  TEditFrame *open = CreateFrame<TEditFrame>(&window);
  layout->addWidget(open);
  window.show();
  ASSERT_EQ(S(AfterKey(open, "select 1", Qt::Key_W, shiftCtrl)), "select 1");
  Answers = {mrYes, mrYes};
  EXPECT_TRUE(
      Run([&](TfmMyEditorOptions &d) { Rebind(d.KeyMapping(), upper, Qt::Key_W, shiftCtrl); }));
  EXPECT_EQ(S(AfterKey(open, "select 1", Qt::Key_W, shiftCtrl)), "SELECT 1");
  auto *fresh = CreateFrame<TEditFrame>(&window);
  layout->addWidget(fresh);
  EXPECT_EQ(S(AfterKey(fresh, "select 2", Qt::Key_W, shiftCtrl)), "SELECT 2");
  // The unnamed scheme comes back with the dialog; Comment moves in a scheme
  // saved as "Mine".
  Inputs = {QStringLiteral("Mine")};
  EXPECT_TRUE(Run([&](TfmMyEditorOptions &d) {
    TKeyMappingFrame *page = d.KeyMapping();
    EXPECT_NE(page->EditedScheme(), nullptr);
    EXPECT_TRUE(page->cbSchemeName()->currentText().isEmpty());
    ASSERT_TRUE(FocusCommand(page, upper));
    ASSERT_EQ(page->tlKeys()->topLevelItemCount(), 1);
    EXPECT_EQ(S(page->tlKeys()->topLevelItem(0)->text(0)), "Shift+Ctrl+W");
    Rebind(page, comment, Qt::Key_K, shiftCtrl);
    Child<QPushButton>(page, "buSave")->click();
    EXPECT_EQ(S(page->cbSchemeName()->currentText()), "Mine");
  }));
  const QString commented = AfterKey(open, "select 3", Qt::Key_K, shiftCtrl);
  EXPECT_NE(S(commented), "select 3");
  EXPECT_TRUE(commented.contains("select 3")) << S(commented);
  EXPECT_EQ(S(AfterKey(open, "select 4", Qt::Key_Slash, Qt::ControlModifier)), "select 4");
  // After a restart the stored scheme is in force.
  Dm.reset();
  Dm = std::make_unique<TdmGlobal>();
  ASSERT_NE(Dm->KeyMapping()->CurrentScheme(), nullptr);
  EXPECT_EQ(S(Dm->KeyMapping()->CurrentScheme()->Name()), "Mine");
  auto *restarted = CreateFrame<TEditFrame>(&window);
  layout->addWidget(restarted);
  EXPECT_EQ(S(AfterKey(restarted, "select 5", Qt::Key_W, shiftCtrl)), "SELECT 5");
  EXPECT_NE(S(AfterKey(restarted, "select 6", Qt::Key_K, shiftCtrl)), "select 6");
}

// The style the editor draws the first character of the word with, once the
// lexer has run: foreground (0xRRGGBB), bold, italic.
struct TDrawnStyle {
  int Foreground = -1;
  bool Bold = false, Italic = false;
  bool operator==(const TDrawnStyle &) const = default;
};
void PrintTo(const TDrawnStyle &s, std::ostream *os) {
  *os << QString::number(s.Foreground, 16).toStdString() << (s.Bold ? " bold" : "")
      << (s.Italic ? " italic" : "");
}
TDrawnStyle DrawnStyle(TSQLUniMemo *memo, const QString &word) {
  using SB = QsciScintillaBase;
  const int pos = int(memo->text().toUtf8().indexOf(word.toUtf8()));
  TDrawnStyle drawn;
  if (pos < 0)
    return drawn;
  // The lexer styles the text after the event loop ran; a text that stays
  // unstyled reads as style 0.
  if (!QTest::qWaitFor([&] { return memo->SendScintilla(SB::SCI_GETSTYLEAT, pos) != 0; }, 3000))
    return drawn;
  const long style = memo->SendScintilla(SB::SCI_GETSTYLEAT, pos);
  const long bgr = memo->SendScintilla(SB::SCI_STYLEGETFORE, style);
  drawn.Foreground = int((bgr & 0xFF) << 16 | (bgr & 0xFF00) | (bgr >> 16 & 0xFF));
  // The editor keeps Qt's weights (as negative numbers); 600 and up is bold.
  drawn.Bold = std::abs(memo->SendScintilla(SB::SCI_STYLEGETWEIGHT, style)) >= 600;
  drawn.Italic = memo->SendScintilla(SB::SCI_STYLEGETITALIC, style) != 0;
  return drawn;
}

// A style edited on the Color Scheme page shows in the page's sample at
// once, and in the open editors on OK only.
TEST_F(EditorOptionsInForce, SchemeStylesShowInTheSampleAtOnceAndInOpenEditorsOnOk) {
  Dm->ApplySchemeFormats();
  QWidget window;
  auto *layout = new QVBoxLayout(&window);
  TEditFrame *open = CreateFrame<TEditFrame>(&window);
  layout->addWidget(open);
  window.resize(600, 300);
  window.show();
  const QString text = QStringLiteral("SELECT 1 /* note */");
  open->smmEdit()->SetText(text);
  const TDrawnStyle keywordBefore = DrawnStyle(open->smmEdit(), "SELECT");
  const TDrawnStyle pink{0xFF00FF, false, true}, red{0xFF0000, true, false};
  ASSERT_NE(keywordBefore, pink);
  EXPECT_TRUE(Run([&](TfmMyEditorOptions &d) {
    d.resize(900, 650);
    d.SelectPage(d.Page(QStringLiteral("tsColorScheme")));
    d.show();
    TEditorColorSchemeFrame *page = d.frmEditorColorScheme();
    TEditorFontStyleFrame *style = page->frmFontStyle();
    auto choose = [&](const char *element, const QColor &color, bool bold, bool italic) {
      const auto found = page->tlStyles()->findItems(QLatin1String(element),
                                                     Qt::MatchExactly | Qt::MatchRecursive);
      ASSERT_EQ(found.size(), 1);
      page->tlStyles()->setCurrentItem(found.first());
      style->chBold()->setChecked(bold);
      style->chItalic()->setChecked(italic);
      style->frmForegroundColor()->chUseCustomColor()->setChecked(true);
      NextColor = color;
      style->frmForegroundColor()->teCustomColor()->click();
    };
    choose("Keyword", QColor(0xFF, 0x00, 0xFF), false, true);
    choose("Comment", QColor(0xFF, 0x00, 0x00), true, false);
    page->meSample()->SetText(text);
    EXPECT_EQ(DrawnStyle(page->meSample(), "SELECT"), pink);
    EXPECT_EQ(DrawnStyle(page->meSample(), "note"), red);
    // The swatch shows the colour itself.
    QApplication::processEvents();
    const QImage shot = d.grab().toImage();
    shot.save(PictureDir() + QStringLiteral("/editor-options-color-scheme-edited.png"));
    QPushButton *swatch = style->frmForegroundColor()->teCustomColor();
    const QPoint inside = swatch->mapTo(&d, QPoint(4, swatch->height() / 2));
    EXPECT_EQ(shot.pixelColor(inside), QColor(0xFF, 0x00, 0x00));
    // Nothing of it in the open editor before OK.
    EXPECT_EQ(DrawnStyle(open->smmEdit(), "SELECT"), keywordBefore);
  }));
  EXPECT_EQ(DrawnStyle(open->smmEdit(), "SELECT"), pink);
  EXPECT_EQ(DrawnStyle(open->smmEdit(), "note"), red);
  // A new editor draws it too.
  auto *fresh = CreateFrame<TEditFrame>(&window);
  layout->addWidget(fresh);
  fresh->smmEdit()->SetText(text);
  EXPECT_EQ(DrawnStyle(fresh->smmEdit(), "note"), red);
}

TEST_F(EditorOptionsInForce, ResetAllKeepsTheStoredSubstitutionsOnly) {
  TEditorAutoCorrection *correction = Editor()->AutoCorrection();
  correction->Substitutions()->Clear();
  TSubstitution *from = correction->Substitutions()->Add();
  from->SetName(QStringLiteral("FROM"));
  from->Misprints()->Add()->SetName(QStringLiteral("FORM"));
  const TEditorAutoCorrection defaults;
  correction->SetMode(defaults.Mode() == scmdNone ? scmdAuto : scmdNone);
  correction->SetIgnoreCase(!defaults.IgnoreCase());
  correction->SetMaintainCase(!defaults.MaintainCase());
  ASSERT_TRUE(Settings->Save());
  Answers = {mrYes};
  EXPECT_TRUE(Run([](TfmMyEditorOptions &d) {
    Child<QCheckBox>(&d, "chWordWrap")
        ->setChecked(!Child<QCheckBox>(&d, "chWordWrap")->isChecked());
    d.aResetDefaultExecute();
  }));
  ASSERT_EQ(S(Messages.value(0)),
            "All editor options will be set to default values. Proceed anyway?");
  const auto stored = Stored();
  TEditorAutoCorrection *after = stored->Editor2()->AutoCorrection();
  ASSERT_EQ(after->Substitutions()->Count(), 1);
  EXPECT_EQ(S(after->Substitutions()->GetItems(0)->Name()), "FROM");
  ASSERT_EQ(after->Substitutions()->GetItems(0)->Misprints()->Count(), 1);
  EXPECT_EQ(after->Mode(), defaults.Mode());
  EXPECT_EQ(after->IgnoreCase(), defaults.IgnoreCase());
  EXPECT_EQ(after->MaintainCase(), defaults.MaintainCase());
  EXPECT_EQ(stored->Editor2()->General()->WordWrap(), TEditorProperties().General()->WordWrap());
}

} // namespace

namespace {

// The size and face that an editor draws its line numbers with.
std::pair<int, QString> LineNumberFont(TSQLUniMemo *memo) {
  char face[256] = {};
  memo->SendScintilla(QsciScintillaBase::SCI_STYLEGETFONT, QsciScintillaBase::STYLE_LINENUMBER,
                      face);
  return {int(memo->SendScintilla(QsciScintillaBase::SCI_STYLEGETSIZE,
                                  QsciScintillaBase::STYLE_LINENUMBER)),
          QString::fromUtf8(face)};
}

} // namespace

// The gutter's font and size are the line numbers' in open editors,
// whatever the text's font size is, also when their formats are applied again.
// The Color Scheme page's sample shows the chosen scheme as the editors
// do: its page and its gutter in the scheme's colours (the gutter kept the
// window's colour, the sample not being laid out as a code editor).
TEST_F(EditorOptionsInForce, TheSchemeSampleShowsThePageAndGutterOfTheChosenScheme) {
  QStringList got, expected;
  EXPECT_FALSE(Run(
      [&](TfmMyEditorOptions &d) {
        d.resize(900, 650);
        d.SelectPage(d.Page(QStringLiteral("tsColorScheme")));
        d.show();
        TEditorColorSchemeFrame *page = d.frmEditorColorScheme();
        for (const char *name : {"Dark", "Light"}) {
          page->cbScheme()->setCurrentIndex(page->cbScheme()->findText(QLatin1String(name)));
          QApplication::processEvents();
          const QImage shot = page->meSample()->viewport()->grab().toImage();
          const int y = shot.height() - 4;
          got << QStringLiteral("%1: page %2, gutter %3")
                     .arg(QLatin1String(name),
                          shot.pixelColor(shot.width() - 4, y).name().toUpper(),
                          shot.pixelColor(2, y).name().toUpper());
          TEditorColorsGeneral *g = Editor()->Schemes()->FindByName(QLatin1String(name))->General();
          expected << QStringLiteral("%1: page %2, gutter %3")
                          .arg(QLatin1String(name), g->DefaultText()->BackgroundColor(),
                               g->GutterBackground()->BackgroundColor());
        }
      },
      mrCancel));
  EXPECT_EQ(got.join('\n').toStdString(), expected.join('\n').toStdString());
}

TEST_F(EditorOptionsInForce, TheGutterFontDrawsTheLineNumbersOfOpenEditors) {
  QWidget window;
  TEditFrame *open = CreateFrame<TEditFrame>(&window);
  open->smmEdit()->SetText(QStringLiteral("select 1;\nselect 2;"));
  window.show();
  const QString face = QFontDatabase::families(QFontDatabase::Any).value(0);
  ASSERT_FALSE(face.isEmpty());
  EXPECT_TRUE(Run([&face](TfmMyEditorOptions &d) {
    Child<QSpinBox>(&d, "seEditorFontSize")->setValue(19);
    Child<QSpinBox>(&d, "seNumberFontSize")->setValue(7);
    Child<QFontComboBox>(&d, "cbNumberFontName")->setCurrentFont(QFont(face));
  }));
  EXPECT_EQ(Stored()->Editor2()->Display()->NumberFontSize(), 7);
  EXPECT_EQ(open->smmEdit()->font().pointSize(), 19);
  EXPECT_EQ(LineNumberFont(open->smmEdit()).first, 7);
  EXPECT_EQ(S(LineNumberFont(open->smmEdit()).second), S(face));
  Dm->ApplySchemeFormats();
  EXPECT_EQ(LineNumberFont(open->smmEdit()).first, 7);
}

// The Display page's font size boxes are named by their captions for
// screen readers.
TEST_F(EditorOptions, TheDisplayPagesFontSizeBoxesAreNamedByTheirCaption) {
  auto dialog = Open();
  for (const char *name : {"seNumberFontSize", "seEditorFontSize"}) {
    SCOPED_TRACE(name);
    QWidget *box = Child<QWidget>(dialog.get(), name);
    ASSERT_TRUE(box);
    QAccessibleInterface *accessible = QAccessible::queryAccessibleInterface(box);
    ASSERT_TRUE(accessible);
    EXPECT_EQ(S(accessible->text(QAccessible::Name)), "Size");
  }
}

namespace {

// Ctrl with the mouse wheel over the editor: a step up zooms in.
void CtrlWheel(TSQLUniMemo *memo, int steps) {
  for (int i = 0; i < std::abs(steps); ++i) {
    const QPointF at(memo->viewport()->width() / 2.0, memo->viewport()->height() / 2.0);
    QWheelEvent wheel(at, memo->viewport()->mapToGlobal(at), QPoint(),
                      QPoint(0, steps > 0 ? 120 : -120), Qt::NoButton, Qt::ControlModifier,
                      Qt::NoScrollPhase, false);
    QApplication::sendEvent(memo->viewport(), &wheel);
  }
  QApplication::processEvents();
}

// The line-number band as drawn on one line: the columns of the band whose
// pixels differ from the band's background, from the band's left edge.
struct TBandRow {
  QImage Image;
  int Left = 0, Width = 0, Top = 0, Height = 0;
  QColor Background;
  bool Ink(int x, int y) const {
    const QColor c = Image.pixelColor(Left + x, Top + y);
    return std::abs(c.red() - Background.red()) + std::abs(c.green() - Background.green()) +
               std::abs(c.blue() - Background.blue()) >
           60;
  }
};

TBandRow BandRow(TSQLUniMemo *memo, int line) {
  TBandRow row;
  row.Image = memo->viewport()->grab().toImage();
  row.Left = memo->marginWidth(0);
  row.Width = memo->marginWidth(1);
  const long pos = memo->SendScintilla(QsciScintillaBase::SCI_POSITIONFROMLINE, line);
  row.Top = int(memo->SendScintilla(QsciScintillaBase::SCI_POINTYFROMPOSITION, 0, pos));
  row.Height = memo->textHeight(line);
  // the band's colour at its top left corner, where nothing is drawn
  row.Background = row.Image.pixelColor(row.Left + 1, row.Top + 1);
  return row;
}

} // namespace

// Zooming with Ctrl and the mouse wheel, and a text that grows to four-digit
// line numbers: the line-number band follows, so that the last line's number
// is never cut, and the selection's mark at the band's left (the gutter bag,
// drawn or a picture) never stands over a number.
TEST_F(EditorOptionsInForce, TheLineNumberBandFollowsTheZoomAndTheLineCount) {
  for (const bool picture : {false, true}) {
    SCOPED_TRACE(picture);
    QWidget window;
    auto *layout = new QVBoxLayout(&window);
    TEditFrame *frame = CreateFrame<TEditFrame>(&window);
    layout->addWidget(frame);
    window.resize(500, 400);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    TSQLUniMemo *memo = frame->smmEdit();
    if (picture) {
      QPixmap bag(16, 16);
      bag.fill(Qt::red);
      memo->SetGutterImage(TSQLUniMemo::gmGutterBag, bag);
    }
    QStringList text;
    for (int i = 1; i <= 150; ++i)
      text << QStringLiteral("SELECT %1;").arg(i);
    memo->SetText(text.join(QLatin1Char('\n')));
    memo->setFocus();
    auto widthOf = [memo](const QString &number) {
      return int(memo->SendScintilla(QsciScintillaBase::SCI_TEXTWIDTH,
                                     uintptr_t(QsciScintillaBase::STYLE_LINENUMBER),
                                     number.toLatin1().constData()));
    };
    // Line 100 with the bag and without it: the mark's columns and the
    // number's never meet, and the widest number fits right of the mark.
    auto check = [&](const QString &at, const QString &last) {
      SCOPED_TRACE(at.toStdString());
      memo->setFirstVisibleLine(95);
      memo->setSelection(99, 0, 101, 3);
      QApplication::processEvents();
      ASSERT_EQ(memo->GutterBagLine(), 99);
      const TBandRow bag = BandRow(memo, 99);
      Shoot(&window, QStringLiteral("line-number-band-%1-%2")
                         .arg(picture ? QStringLiteral("picture") : QStringLiteral("drawn"), at));
      memo->setCursorPosition(120, 0);
      memo->setFirstVisibleLine(95);
      QApplication::processEvents();
      const TBandRow plain = BandRow(memo, 99);
      ASSERT_EQ(bag.Width, plain.Width);
      int markRight = -1, numberLeft = bag.Width;
      for (int x = 0; x < bag.Width; ++x)
        for (int y = 0; y < bag.Height; ++y) {
          if (plain.Ink(x, y))
            numberLeft = std::min(numberLeft, x);
          if (bag.Image.pixel(bag.Left + x, bag.Top + y) !=
              plain.Image.pixel(plain.Left + x, plain.Top + y))
            markRight = std::max(markRight, x);
        }
      EXPECT_GE(markRight, 0) << "no mark drawn";
      EXPECT_LT(markRight, numberLeft) << "the mark stands over the number";
      // numbers stand 3 pixels from the band's right edge
      EXPECT_LE(markRight + 1 + widthOf(last) + 3, bag.Width) << S(last);
    };
    check(QStringLiteral("zoom-0"), QStringLiteral("150"));
    const int plainWidth = memo->marginWidth(1);
    CtrlWheel(memo, 6);
    ASSERT_GT(memo->SendScintilla(QsciScintillaBase::SCI_GETZOOM), 0);
    check(QStringLiteral("zoom-in"), QStringLiteral("150"));
    const int zoomedWidth = memo->marginWidth(1);
    EXPECT_GT(zoomedWidth, plainWidth);
    CtrlWheel(memo, -9);
    ASSERT_LT(memo->SendScintilla(QsciScintillaBase::SCI_GETZOOM), 0);
    check(QStringLiteral("zoom-out"), QStringLiteral("150"));
    EXPECT_LT(memo->marginWidth(1), plainWidth);
    CtrlWheel(memo, 3);
    EXPECT_EQ(memo->marginWidth(1), plainWidth);
    // Nine hundred lines pasted at the end: four digits, then Undo.
    QStringList more;
    for (int i = 151; i <= 1050; ++i)
      more << QStringLiteral("SELECT %1;").arg(i);
    QApplication::clipboard()->setText(QLatin1Char('\n') + more.join(QLatin1Char('\n')));
    memo->SetCaretPos(memo->TextLength());
    QTest::keyClick(memo, Qt::Key_V, Qt::ControlModifier);
    ASSERT_EQ(memo->lines(), 1050);
    check(QStringLiteral("lines-1050"), QStringLiteral("1050"));
    EXPECT_GT(memo->marginWidth(1), plainWidth);
    QTest::keyClick(memo, Qt::Key_Z, Qt::ControlModifier);
    ASSERT_EQ(memo->lines(), 150);
    EXPECT_EQ(memo->marginWidth(1), plainWidth);
  }
}

// Line numbers switched off and on again in the options, with the band
// sizing itself: open editors show them again.
TEST_F(EditorOptionsInForce, LineNumbersSwitchedOffAndOnAgainComeBackInOpenEditors) {
  QWidget window;
  TEditFrame *open = CreateFrame<TEditFrame>(&window);
  open->smmEdit()->SetText(QStringLiteral("select 1;\nselect 2;"));
  window.show();
  ASSERT_TRUE(Editor()->General()->OptionsEx().testFlag(soAutoLineNumGutter));
  const int shown = open->smmEdit()->marginWidth(1);
  ASSERT_GT(shown, 0);
  for (const bool on : {false, true}) {
    SCOPED_TRACE(on);
    EXPECT_TRUE(Run(
        [on](TfmMyEditorOptions &d) { Child<QCheckBox>(&d, "chShowLineNums")->setChecked(on); }));
    EXPECT_EQ(open->smmEdit()->marginWidth(1), on ? shown : 0);
  }
}

// Bookmarks set with their keys (Shift+Ctrl+1, Shift+Ctrl+2) on lines with
// three-digit numbers: each mark shows its own number, at the band's left
// beside the line's number, at every zoom.
TEST_F(EditorOptionsInForce, BookmarksInTheLineNumberBandShowTheirNumber) {
  QWidget window;
  auto *layout = new QVBoxLayout(&window);
  TEditFrame *frame = CreateFrame<TEditFrame>(&window);
  layout->addWidget(frame);
  window.resize(500, 400);
  window.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
  TSQLUniMemo *memo = frame->smmEdit();
  QStringList text;
  for (int i = 1; i <= 150; ++i)
    text << QStringLiteral("SELECT %1;").arg(i);
  memo->SetText(text.join(QLatin1Char('\n')));
  memo->setFocus();
  // A mark: the band's pixels of the line that differ from the same line
  // without it, the number's: those that differ from the background.
  struct TMark {
    QImage Row; // the band on the marked line
    int Right = -1, NumberLeft = 0;
    bool Digit = false; // pixels in the plate's text colour
  };
  const QColor digit = memo->palette().color(QPalette::HighlightedText);
  auto markOf = [&](int line, Qt::Key key) {
    memo->setCursorPosition(line, 0);
    memo->setFirstVisibleLine(95);
    QApplication::processEvents();
    const TBandRow plain = BandRow(memo, line);
    QTest::keyClick(memo, key, Qt::ControlModifier | Qt::ShiftModifier);
    QApplication::processEvents();
    const TBandRow marked = BandRow(memo, line);
    TMark mark;
    mark.Row = marked.Image.copy(marked.Left, marked.Top, marked.Width, marked.Height);
    mark.NumberLeft = plain.Width;
    for (int x = 0; x < plain.Width; ++x)
      for (int y = 0; y < plain.Height; ++y) {
        if (plain.Ink(x, y))
          mark.NumberLeft = std::min(mark.NumberLeft, x);
        const QRgb p = marked.Image.pixel(marked.Left + x, marked.Top + y);
        if (p != plain.Image.pixel(plain.Left + x, plain.Top + y)) {
          mark.Right = std::max(mark.Right, x);
          const QColor c(p);
          if (std::abs(c.red() - digit.red()) + std::abs(c.green() - digit.green()) +
                  std::abs(c.blue() - digit.blue()) <
              90)
            mark.Digit = true;
        }
      }
    return mark;
  };
  for (const int steps : {0, 5, -3}) {
    SCOPED_TRACE(steps);
    CtrlWheel(memo, steps);
    const TMark one = markOf(99, Qt::Key_1);
    const TMark two = markOf(100, Qt::Key_2);
    Shoot(&window, QStringLiteral("bookmarks-zoom-%1").arg(steps));
    for (const TMark *mark : {&one, &two}) {
      EXPECT_GE(mark->Right, 0) << "no mark drawn";
      EXPECT_LT(mark->Right, mark->NumberLeft) << "the mark stands over the number";
      EXPECT_TRUE(mark->Digit) << "the mark shows no number";
    }
    const int left = std::min(one.NumberLeft, two.NumberLeft);
    EXPECT_NE(one.Row.copy(0, 0, left, one.Row.height()),
              two.Row.copy(0, 0, left, two.Row.height()))
        << "bookmarks 1 and 2 look alike";
    // the same keys take them off again
    QTest::keyClick(memo, Qt::Key_2, Qt::ControlModifier | Qt::ShiftModifier);
    memo->setCursorPosition(99, 0);
    QTest::keyClick(memo, Qt::Key_1, Qt::ControlModifier | Qt::ShiftModifier);
    ASSERT_EQ(memo->markersAtLine(99) & 0x3FF, 0u);
    CtrlWheel(memo, -steps);
  }
}

// A gutter width set in the options (automatic width off) stays in open
// editors when the colour scheme changes, and at every zoom.
TEST_F(EditorOptionsInForce, ASetGutterWidthStaysWhenTheSchemeChanges) {
  QWidget window;
  TEditFrame *open = CreateFrame<TEditFrame>(&window);
  open->smmEdit()->SetText(QStringLiteral("select 1;\nselect 2;"));
  window.show();
  EXPECT_TRUE(Run([](TfmMyEditorOptions &d) {
    Child<QCheckBox>(&d, "chGutterAutoWidth")->setChecked(false);
    Child<QSpinBox>(&d, "edGutterWidth")->setValue(61);
  }));
  EXPECT_EQ(open->smmEdit()->marginWidth(1), 61);
  for (const char *scheme : {"Dark", "Light"}) {
    SCOPED_TRACE(scheme);
    EXPECT_TRUE(Run([scheme](TfmMyEditorOptions &d) {
      auto *page = d.frmEditorColorScheme();
      page->cbScheme()->setCurrentIndex(page->cbScheme()->findText(QLatin1String(scheme)));
    }));
    EXPECT_EQ(open->smmEdit()->marginWidth(1), 61);
  }
  CtrlWheel(open->smmEdit(), 4);
  EXPECT_EQ(open->smmEdit()->marginWidth(1), 61);
}

// A selection started with Shift+Down on a line with a bookmark: the line's
// band shows both the bookmark's number and the selection's mark (drawn or
// a picture), at every zoom, and neither stands over the line's number; the
// bookmark stands alone again once the selection is gone.
TEST_F(EditorOptionsInForce, TheSelectionsMarkLeavesABookmarksNumberInSight) {
  QWidget window;
  auto *layout = new QVBoxLayout(&window);
  TEditFrame *frame = CreateFrame<TEditFrame>(&window);
  layout->addWidget(frame);
  window.resize(500, 400);
  window.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
  TSQLUniMemo *memo = frame->smmEdit();
  QStringList text;
  for (int i = 1; i <= 150; ++i)
    text << QStringLiteral("SELECT %1;").arg(i);
  memo->SetText(text.join(QLatin1Char('\n')));
  memo->setFocus();
  const QColor digit = memo->palette().color(QPalette::HighlightedText);
  auto near = [](const QColor &a, const QColor &b) {
    return std::abs(a.red() - b.red()) + std::abs(a.green() - b.green()) +
               std::abs(a.blue() - b.blue()) <
           90;
  };
  auto rowAt = [&](int line) {
    memo->setFirstVisibleLine(95);
    QApplication::processEvents();
    return BandRow(memo, line);
  };
  for (const int steps : {0, 4, -2}) {
    // the control's own triangle, then a picture of the owner's
    const bool picture = steps < 0;
    SCOPED_TRACE(steps);
    if (picture) {
      QPixmap bag(12, 12);
      bag.fill(Qt::red);
      memo->SetGutterImage(TSQLUniMemo::gmGutterBag, bag);
    }
    CtrlWheel(memo, steps);
    memo->setCursorPosition(120, 0);
    const TBandRow plain = rowAt(99);
    memo->setCursorPosition(99, 2);
    QTest::keyClick(memo, Qt::Key_3, Qt::ControlModifier | Qt::ShiftModifier);
    ASSERT_TRUE(memo->markersAtLine(99) & (1u << 3));
    const TBandRow bookmark = rowAt(99);
    QTest::keyClick(memo, Qt::Key_Down, Qt::ShiftModifier);
    QTest::keyClick(memo, Qt::Key_Down, Qt::ShiftModifier);
    ASSERT_EQ(memo->GutterBagLine(), 99);
    const TBandRow both = rowAt(99);
    Shoot(&window, QStringLiteral("bookmark-and-selection-zoom-%1").arg(steps));
    int numberLeft = plain.Width;
    for (int x = 0; x < plain.Width; ++x)
      for (int y = 0; y < plain.Height; ++y)
        if (plain.Ink(x, y))
          numberLeft = std::min(numberLeft, x);
    // The bookmark's digit: pixels in the plate's text colour, where the
    // bookmark alone has them.
    int digitPixels = 0, digitKept = 0, markRight = -1;
    bool bagShown = false;
    for (int x = 0; x < both.Width; ++x)
      for (int y = 0; y < both.Height; ++y) {
        const QRgb withBag = both.Image.pixel(both.Left + x, both.Top + y);
        const QRgb alone = bookmark.Image.pixel(bookmark.Left + x, bookmark.Top + y);
        if (alone != plain.Image.pixel(plain.Left + x, plain.Top + y) &&
            near(QColor(alone), digit)) {
          ++digitPixels;
          if (withBag == alone)
            ++digitKept;
        }
        if (withBag != alone)
          bagShown = true;
        if (withBag != plain.Image.pixel(plain.Left + x, plain.Top + y))
          markRight = std::max(markRight, x);
      }
    ASSERT_GT(digitPixels, 0) << "the bookmark shows no number";
    EXPECT_EQ(digitKept, digitPixels) << "the selection's mark covers the bookmark's number";
    EXPECT_TRUE(bagShown) << "the selection shows no mark";
    EXPECT_LT(markRight, numberLeft) << "a mark stands over the number";
    // Left ends the selection: the bookmark stands alone again.
    QTest::keyClick(memo, Qt::Key_Left);
    ASSERT_LT(memo->GutterBagLine(), 0);
    const TBandRow after = rowAt(99);
    EXPECT_EQ(after.Image.copy(after.Left, after.Top, after.Width, after.Height),
              bookmark.Image.copy(bookmark.Left, bookmark.Top, bookmark.Width, bookmark.Height));
    memo->setCursorPosition(99, 0);
    QTest::keyClick(memo, Qt::Key_3, Qt::ControlModifier | Qt::ShiftModifier);
    ASSERT_EQ(memo->markersAtLine(99) & 0x3FF, 0u);
    CtrlWheel(memo, -steps);
  }
}
