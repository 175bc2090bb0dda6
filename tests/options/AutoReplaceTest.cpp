/*
 * These tests check the auto-replace page, where a substitution has a list of misprints to correct
 * and a list of misprints to ignore. They call the frame's click handlers directly; the texts a
 * user would type come from Inputs, the replies to questions from Answers, and what was said is
 * read from Messages. The frame edits a copy of the settings given to it, so changes arrive there
 * only with OkApply or with OK in the whole dialog.
 */
#include "options/AutoReplaceFm.h"
#include "options/MyEditorOptionsF.h"

#include "tests/options/OptionsTestSupport.h"

#include "editorcore/EditorAutoCorrection.h"

#include <QButtonGroup>
#include <QListWidget>
#include <QPushButton>

namespace {

class AutoReplace : public OptionsTest {
protected:
  TEditorAutoCorrection *Stored() const { return Settings->Editor2()->AutoCorrection(); }
  // A frame on settings of its own with one substitution.
  std::unique_ptr<TAutoReplaceFrame> Open(TEditorAutoCorrection &settings) {
    // Clearing first gives a known start of exactly one substitution, which is selected below so
    // that the misprint buttons have something to work on.
    settings.Clear();
    settings.Substitutions()->Add()->SetName(QStringLiteral("SELECT"));
    auto frame = std::make_unique<TAutoReplaceFrame>();
    frame->SetProperties(&settings);
    frame->Init();
    frame->tlSubstitutions()->setCurrentRow(0);
    return frame;
  }
  static QStringList Texts(QListWidget *list) {
    QStringList texts;
    for (int i = 0; i < list->count(); ++i)
      texts << list->item(i)->text();
    return texts;
  }
};

TEST_F(AutoReplace, AutoMisprintsSwapNeighbouringLetters) {
  // Each pair of neighbours is swapped once, so the six letters of SELECT give five misprints. A
  // swap that changes nothing but case is left out: AAB gives only ABA, and in aAb the pair aA is
  // passed over, leaving abA.
  const struct {
    const char *Word;
    QStringList Misprints;
  } cases[] = {{"SELECT", {"ESLECT", "SLEECT", "SEELCT", "SELCET", "SELETC"}},
               {"A", {}},
               {"AAB", {"ABA"}},
               {"aAb", {"abA"}}};
  for (const auto &c : cases)
    EXPECT_EQ(TAutoReplaceFrame::SwappedLetters(QString::fromLatin1(c.Word)), c.Misprints)
        << c.Word;
  TEditorAutoCorrection settings;
  auto frame = Open(settings);
  frame->buAutoGenerateClick();
  EXPECT_EQ(Texts(frame->CheckList()),
            QStringList({"ESLECT", "SLEECT", "SEELCT", "SELCET", "SELETC"}));
  // Again: nothing is added twice.
  frame->buAutoGenerateClick();
  EXPECT_EQ(frame->CheckList()->count(), 5);
}

TEST_F(AutoReplace, NamesAreAskedForAndKeptAsTyped) {
  // Declared before the frame, which is given a pointer to it, and so destroyed after it.
  TEditorAutoCorrection settings;
  auto frame = Open(settings);
  // A name of blanks only adds nothing, while the blanks around FROM below are kept as typed.
  Inputs = {QStringLiteral("   ")};
  frame->buAddSubstClick();
  EXPECT_EQ(Texts(frame->tlSubstitutions()), QStringList({"SELECT"}));
  Inputs = {QStringLiteral(" FROM ")};
  frame->buAddSubstClick();
  EXPECT_EQ(Texts(frame->tlSubstitutions()), QStringList({"SELECT", " FROM "}));
  Inputs = {QStringLiteral("SELECT")};
  frame->buAddSubstClick();
  EXPECT_EQ(S(Messages.value(0)), "Such item already exists!");
  // The refused duplicate makes the existing row current instead of adding one.
  EXPECT_EQ(frame->tlSubstitutions()->currentRow(), 0);
  // A misprint may take a text that only the other list holds.
  Inputs = {QStringLiteral("SLECT"), QStringLiteral("SELCT")};
  // Each click takes one input, so SLECT and SELCT are added in turn.
  frame->buAddClick();
  frame->buAddClick();
  frame->CheckList()->setCurrentRow(0);
  frame->MoveMisprints(true);
  EXPECT_EQ(Texts(frame->IgnoreList()), QStringList({"SLECT"}));
  frame->CheckList()->setCurrentRow(0);
  frame->CheckList()->setFocus();
  Inputs = {QStringLiteral("SLECT")};
  frame->buEditClick();
  EXPECT_EQ(Texts(frame->CheckList()), QStringList({"SLECT"}));
}

TEST_F(AutoReplace, IgnoredMisprintsReachTheSettings) {
  Stored()->Clear();
  TSubstitution *select = Stored()->Substitutions()->Add();
  select->SetName(QStringLiteral("SELECT"));
  select->Misprints()->Add()->SetName(QStringLiteral("SLECT"));
  select->Misprints()->Add()->SetName(QStringLiteral("SELEC"));
  TfmMyEditorOptions dialog;
  EXPECT_TRUE(RunModal(
      dialog,
      [](TfmMyEditorOptions &d) {
        auto *frame = d.findChild<TAutoReplaceFrame *>();
        frame->tlSubstitutions()->setCurrentRow(0);
        // Row 1 is SELEC. Moving it to the ignored list sets a flag on the misprint; it keeps its
        // place as item 1 in the settings.
        frame->CheckList()->setCurrentRow(1);
        frame->MoveMisprints(true);
        frame->rgActivity()->button(1)->setChecked(true);
      },
      mrOk, [&dialog] { return dialog.Execute(); }));
  EXPECT_TRUE(Stored()->Substitutions()->GetItems(0)->Misprints()->GetItems(1)->Ignore());
  EXPECT_FALSE(Stored()->Substitutions()->GetItems(0)->Misprints()->GetItems(0)->Ignore());
  EXPECT_EQ(Stored()->Mode(), scmdAuto);
  TEditorAutoCorrection settings;
  // A new frame on a copy of the stored settings shows that the flag alone puts SELEC back into
  // the ignored list.
  settings.Assign(Stored());
  auto frame = std::make_unique<TAutoReplaceFrame>();
  frame->SetProperties(&settings);
  frame->Init();
  frame->tlSubstitutions()->setCurrentRow(0);
  EXPECT_EQ(Texts(frame->IgnoreList()), QStringList({"SELEC"}));
}

TEST_F(AutoReplace, DeletingTheLastSubstitutionDisablesTheMisprints) {
  TEditorAutoCorrection settings;
  auto frame = Open(settings);
  auto *add = frame->findChild<QPushButton *>(QStringLiteral("buAdd"));
  EXPECT_TRUE(add->isEnabled());
  Answers = {mrYes};
  frame->buDelSubstClick();
  EXPECT_EQ(S(Messages.value(0)), "Remove substitution 'SELECT'?");
  EXPECT_EQ(frame->tlSubstitutions()->count(), 0);
  EXPECT_EQ(settings.Substitutions()->Count(), 1); // the frame's copy until OkApply
  // Without a substitution there is nothing a new misprint could belong to.
  EXPECT_FALSE(add->isEnabled());
  frame->OkApply();
  EXPECT_EQ(settings.Substitutions()->Count(), 0);
}

} // namespace
