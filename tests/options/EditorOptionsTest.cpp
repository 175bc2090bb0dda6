#include "options/MyEditorOptionsF.h"

#include "tests/options/OptionsTestSupport.h"

#include "appcore/GlobalDm.h"
#include "editor/SQLUniMemo.h"
#include "editorcore/EditorAutoCorrection.h"
#include "editorcore/KeyMapping.h"
#include "options/KeyMappingFm.h"
#include "options/ThemeApplication.h"
#include "frames/EditFm.h"
#include "platform/ui/PageControl.h"
#include "platform/ui/TreeList.h"
#include "shell/BaseFm.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QTreeWidget>
#include <QTest>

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
  for (TEditorGeneral *g : {general, Stored()->Editor2()->General()}) {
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
               {Qt::Key_Left, "", true},        {0, "\xc3\xa4", false}};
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
