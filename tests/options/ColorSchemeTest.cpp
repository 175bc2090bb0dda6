/*
 * These tests check the colour scheme page, where a tree of elements feeds one style editor.
 * Focusing an element binds the editor to that element's style in the active scheme, and an edit
 * goes straight into that style. Choosing another scheme therefore has to bind the editor again,
 * to the same element of the new scheme. The last test goes through the whole options dialog and
 * looks at the settings after OK.
 */
#include "options/EditorColorSchemeFm.h"
#include "options/EditorCustomColorFm.h"
#include "options/EditorFontStyleFm.h"
#include "options/MyEditorOptionsF.h"
#include "options/OptionBindings.h"

#include "tests/options/OptionsTestSupport.h"

#include "editorcore/EditorFontStyles.h"
#include "editorcore/EditorOptions.h"
#include "editorcore/EditorSchemes.h"

#include <QCheckBox>
#include <QComboBox>
#include <QPushButton>
#include <QTreeWidget>

namespace {

class ColorScheme : public OptionsTest {
protected:
  std::unique_ptr<TEditorColorSchemeFrame> Open(TEditorProperties &properties) {
    auto frame = std::unique_ptr<TEditorColorSchemeFrame>(CreateFrame<TEditorColorSchemeFrame>());
    frame->SetEditorProperties(&properties);
    return frame;
  }
  // Focuses an element by its caption.
  static void Focus(TEditorColorSchemeFrame &frame, const QString &caption) {
    // Elements sit below groups, so the search is recursive. The match is exact so that a caption
    // contained in another one finds only itself.
    const auto found = frame.tlStyles()->findItems(caption, Qt::MatchExactly | Qt::MatchRecursive);
    // The assertion needs a void function and leaves only Focus when it fails; the calling test
    // goes on.
    ASSERT_EQ(found.size(), 1) << caption.toStdString();
    frame.tlStyles()->setCurrentItem(found.first());
  }
};

TEST_F(ColorScheme, AStyleOffersOnlyThePartsOfItsKind) {
  TEditorProperties properties;
  auto frame = Open(properties);
  TEditorFontStyleFrame *style = frame->frmFontStyle();
  // Nothing is focused yet, so there is no style to edit.
  EXPECT_FALSE(style->isEnabled());
  // A line number has a foreground colour and nothing else, in contrast to the keyword below.
  Focus(*frame, QStringLiteral("Line number"));
  EXPECT_FALSE(style->chBold()->isEnabled());
  EXPECT_FALSE(style->chItalic()->isEnabled());
  EXPECT_TRUE(style->frmForegroundColor()->isEnabled());
  EXPECT_FALSE(style->frmBackgroundColor()->isEnabled());
  EXPECT_FALSE(style->frmEffectsColor()->isEnabled());
  EXPECT_FALSE(style->cbEffects()->isEnabled());
  Focus(*frame, QStringLiteral("Keyword"));
  EXPECT_TRUE(style->chBold()->isEnabled());
  // Switched on first, so that unchecking the box is a real change: a check box signals nothing
  // when its state stays the same. The list of effects follows this box.
  style->frmEffectsColor()->SetUseCustomColor(true);
  style->frmEffectsColor()->chUseCustomColor()->setChecked(false);
  EXPECT_FALSE(style->cbEffects()->isEnabled());
  style->frmEffectsColor()->chUseCustomColor()->setChecked(true);
  EXPECT_TRUE(style->cbEffects()->isEnabled());
  // A group has no style.
  Focus(*frame, QStringLiteral("SQL"));
  EXPECT_FALSE(style->isEnabled());
}

TEST_F(ColorScheme, SwatchesShowTheColourInAReadableText) {
  // Strong red takes white text and pale yellow black, while the others take a light or a dark
  // grey. Between #808080 and #A0A0A0 the text changes from light (CC) to dark (44).
  const struct {
    const char *Color;
    QColor Text;
  } cases[] = {{"#FF0000", Qt::white},
               {"#FFFFCC", Qt::black},
               {"#808080", QColor(0xCC, 0xCC, 0xCC)},
               {"#A0A0A0", QColor(0x44, 0x44, 0x44)},
               {"#000050", QColor(0xCC, 0xCC, 0xCC)}};
  for (const auto &c : cases)
    EXPECT_EQ(
        TEditorCustomColorFrame::GetContrastColor(RgbColorFromText(QString::fromLatin1(c.Color))),
        c.Text)
        << c.Color;
  TEditorCustomColorFrame frame(QStringLiteral("Foreground"));
  frame.SetCustomColor(RgbColorFromText(QStringLiteral("#FF0000")));
  EXPECT_EQ(S(frame.teCustomColor()->text()), "#FF0000");
  // Without a colour of its own the field is empty and does not keep the old code.
  frame.chUseCustomColor()->setChecked(false);
  EXPECT_TRUE(frame.teCustomColor()->text().isEmpty());
}

TEST_F(ColorScheme, EditsGoIntoTheActiveSchemeAndFollowItsChoice) {
  TEditorProperties properties;
  properties.SetScheme(QStringLiteral("Light"));
  auto frame = Open(properties);
  Focus(*frame, QStringLiteral("Keyword"));
  TEditorFontStyleFrame *style = frame->frmFontStyle();
  // Points into the Light scheme itself, so reading it after each edit shows that the edit arrived
  // there.
  TEditorFontStyle *lightKeyword = properties.Schemes()->Light()->SQL()->Keyword();
  style->chBold()->setChecked(!lightKeyword->IsBold());
  const bool bold = style->chBold()->isChecked();
  EXPECT_EQ(lightKeyword->IsBold(), bold);
  style->frmForegroundColor()->SetCustomColor(QColor(0x12, 0x34, 0x56));
  // The colour is set by code, so the test itself gives the notice of the change before it reads
  // the scheme.
  style->frmForegroundColor()->OnChange();
  EXPECT_EQ(S(lightKeyword->ForegroundColor()), "#123456");
  // The Dark scheme's keyword at once.
  frame->cbScheme()->setCurrentText(QStringLiteral("Dark"));
  EXPECT_EQ(S(properties.Scheme()), "Dark");
  // The focused element stays Keyword, but the editor now holds the style object of the Dark
  // scheme.
  EXPECT_EQ(style->Style(), properties.Schemes()->Dark()->SQL()->Keyword());
  EXPECT_EQ(style->frmForegroundColor()->CustomColor(),
            RgbColorFromText(properties.Schemes()->Dark()->SQL()->Keyword()->ForegroundColor()));
}

TEST_F(ColorScheme, ResetStyleRestoresOnlyThatStyle) {
  TEditorProperties properties;
  auto frame = Open(properties);
  TEditorScheme *light = properties.Schemes()->Light();
  // A fresh set of schemes supplies the built-in colour to compare with, so no colour code is
  // repeated here.
  TEditorSchemes builtIn;
  light->Debugger()->Breakpoint()->SetForegroundColor(QStringLiteral("#010203"));
  light->SQL()->Keyword()->SetForegroundColor(QStringLiteral("#040506"));
  Focus(*frame, QStringLiteral("Breakpoint"));
  frame->ResetStyle();
  EXPECT_EQ(light->Debugger()->Breakpoint()->ForegroundColor(),
            builtIn.Light()->Debugger()->Breakpoint()->ForegroundColor());
  // The keyword was changed as well but not focused, so it must keep its colour.
  EXPECT_EQ(S(light->SQL()->Keyword()->ForegroundColor()), "#040506");
}

TEST_F(ColorScheme, TheEditorOptionsStoreTheSchemeOnOk) {
  TfmMyEditorOptions dialog;
  // The function edits the open dialog, then the dialog is closed with mrOk, and RunModal passes
  // on what Execute returned.
  EXPECT_TRUE(RunModal(
      dialog,
      [](TfmMyEditorOptions &d) {
        TEditorColorSchemeFrame *frame = d.frmEditorColorScheme();
        Focus(*frame, QStringLiteral("Comment"));
        frame->frmFontStyle()->chItalic()->setChecked(true);
        frame->frmFontStyle()->frmForegroundColor()->SetCustomColor(QColor(0x0A, 0x0B, 0x0C));
        frame->frmFontStyle()->frmForegroundColor()->OnChange();
      },
      mrOk, [&dialog] { return dialog.Execute(); }));
  TEditorFontStyle *comment = Settings->Editor2()->GetActiveScheme()->SQL()->Comment();
  EXPECT_TRUE(comment->IsItalic());
  EXPECT_EQ(S(comment->ForegroundColor()), "#0A0B0C");
  // Checked in both places: in the settings in use and in the stored ones.
  EXPECT_EQ(S(Stored()->Editor2()->GetActiveScheme()->SQL()->Comment()->ForegroundColor()),
            "#0A0B0C");
}

} // namespace
