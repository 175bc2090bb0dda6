// The Code Completion page: its automatic features in the settings, the
// elements of the completion list switched off and restyled, the sample.

#include "options/EditorCodeCompletionFm.h"
#include "options/EditorFontStyleFm.h"

#include "tests/options/OptionsTestSupport.h"

#include "editorcore/EditorCodeCompletionStyles.h"
#include "editorcore/EditorFontStyles.h"
#include "editorcore/EditorOptions.h"
#include "editorcore/EditorSchemes.h"

#include <QCheckBox>
#include <QDoubleSpinBox>
#include <QListWidget>
#include <QPushButton>
#include <QSpinBox>

namespace {

class CodeCompletion : public OptionsTest {
protected:
  // The frame works on the given object itself, not on a copy: its edits can be read from it at
  // once, without an OK. The unique_ptr takes over the frame that CreateFrame returns.
  std::unique_ptr<TEditorCodeCompletionFrame> Open(TEditorProperties &properties) {
    auto frame =
        std::unique_ptr<TEditorCodeCompletionFrame>(CreateFrame<TEditorCodeCompletionFrame>());
    frame->SetEditorProperties(&properties);
    return frame;
  }
  // The sample indents its lines, so they are trimmed before they are compared with style names.
  static QStringList SampleLines(TEditorCodeCompletionFrame &frame) {
    QStringList lines;
    for (int i = 0; i < frame.meSample()->count(); ++i)
      lines << frame.meSample()->item(i)->text().trimmed();
    return lines;
  }
  // The styles belong to the active scheme, so a change of scheme would give another list.
  static TEditorCodeCompletionStyles *Styles(TEditorProperties &properties) {
    return properties.GetActiveScheme()->CodeCompletion();
  }
};

TEST_F(CodeCompletion, TheFeaturesGoIntoTheSettingsAsTheyChange) {
  TEditorProperties properties;
  properties.CodeCompletion()->SetDelay(1250);
  properties.CodeCompletion()->SetSensitivity(3);
  auto frame = Open(properties);
  // The field shows seconds and the settings hold thousandths of them: 1250 reads as 1.25.
  EXPECT_DOUBLE_EQ(frame->edDelay()->value(), 1.25);
  EXPECT_EQ(frame->seSensitivity()->value(), 3);
  // 0.3 and 0.1 have no exact binary form, yet they must be stored as exactly 300 and 100.
  const struct {
    double Seconds;
    int Stored;
  } delays[] = {{0.5, 500}, {0.3, 300}, {0.1, 100}, {5, 5000}};
  for (const auto &d : delays) {
    frame->edDelay()->setValue(d.Seconds);
    EXPECT_EQ(properties.CodeCompletion()->Delay(), d.Stored) << d.Seconds;
  }
  // Both features use the delay, so its field is enabled while either is on; the sensitivity
  // belongs to code completion alone. The steps below go through completion only, neither, and
  // parameters only.
  frame->chCodeCompletion()->setChecked(true);
  frame->chParametersCompletion()->setChecked(false);
  EXPECT_TRUE(frame->edDelay()->isEnabled());
  frame->chCodeCompletion()->setChecked(false);
  EXPECT_FALSE(properties.CodeCompletion()->CodeCompletion());
  EXPECT_FALSE(frame->edDelay()->isEnabled());
  EXPECT_FALSE(frame->seSensitivity()->isEnabled());
  frame->chParametersCompletion()->setChecked(true);
  EXPECT_TRUE(frame->edDelay()->isEnabled());
  EXPECT_FALSE(frame->seSensitivity()->isEnabled());
  // Loading the page writes nothing back.
  TEditorProperties other;
  other.CodeCompletion()->SetDelay(2000);
  frame->SetEditorProperties(&other);
  // 5000 is left from the last delay above. Had loading 2000 into the field counted as an edit, it
  // could have overwritten this object.
  EXPECT_EQ(properties.CodeCompletion()->Delay(), 5000);
  EXPECT_EQ(other.CodeCompletion()->Delay(), 2000);
}

TEST_F(CodeCompletion, ASwitchedOffElementLeavesTheSampleAndTheStyleEditor) {
  // The program's settings: their schemes hold the completion styles.
  TEditorProperties &properties = *Settings->Editor2();
  auto frame = Open(properties);
  TEditorCodeCompletionStyles *styles = Styles(properties);
  ASSERT_GT(styles->Count(), 2);
  // The list of elements has the order of the styles, so row 1 is style 1.
  const QString name = styles->GetItems(1)->Name();
  ASSERT_TRUE(SampleLines(*frame).contains(name));
  // With no element selected there is nothing to switch.
  EXPECT_FALSE(frame->buToggleObject()->isEnabled());
  frame->lbObject()->setCurrentRow(1);
  EXPECT_EQ(frame->SelectedStyle(), styles->GetItems(1));
  EXPECT_TRUE(frame->frmFontStyle()->chBold()->isEnabled());
  frame->buToggleObjectClick();
  EXPECT_FALSE(styles->GetItems(1)->Enabled());
  EXPECT_FALSE(SampleLines(*frame).contains(name));
  EXPECT_FALSE(frame->frmFontStyle()->isEnabled());
  EXPECT_EQ(S(frame->buToggleObject()->text()), "Enable element");
  frame->buToggleObjectClick();
  EXPECT_TRUE(styles->GetItems(1)->Enabled());
  // The element returns to its old place in the sample and is not added at the end.
  EXPECT_EQ(SampleLines(*frame).indexOf(name), 1);
  EXPECT_TRUE(frame->frmFontStyle()->chBold()->isEnabled());
}

TEST_F(CodeCompletion, StyleEditsReachTheSchemeAndTheSampleAndResetUndoesThem) {
  TEditorProperties &properties = *Settings->Editor2();
  auto frame = Open(properties);
  TEditorCodeCompletionStyles *styles = Styles(properties);
  ASSERT_GT(styles->Count(), 0);
  // Reset with nothing selected does nothing.
  frame->ResetElementStyle();
  EXPECT_EQ(frame->SelectedStyle(), nullptr);
  frame->lbObject()->setCurrentRow(0);
  TEditorCodeCompletionStyle *style = styles->GetItems(0);
  // The test flips whatever the style starts with, so it holds for a bold and a plain default.
  // Reset must bring this value back.
  const bool bold = style->IsBold();
  frame->frmFontStyle()->chBold()->setChecked(!bold);
  EXPECT_EQ(style->IsBold(), !bold);
  // The line is looked up by name because switched-off elements have no line, so line and style
  // numbers can differ.
  const int line = SampleLines(*frame).indexOf(style->Name());
  ASSERT_GE(line, 0);
  EXPECT_EQ(frame->meSample()->item(line)->font().bold(), !bold);
  // The reset has to reach three places: the style in the scheme, the check box and the font of
  // the sample line.
  frame->ResetElementStyle();
  EXPECT_EQ(style->IsBold(), bold);
  EXPECT_EQ(frame->frmFontStyle()->chBold()->isChecked(), bold);
  EXPECT_EQ(frame->meSample()->item(line)->font().bold(), bold);
}

} // namespace
