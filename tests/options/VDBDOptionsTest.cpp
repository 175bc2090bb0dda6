/*
 * Checks the frame that edits a diagram's drawing options and element styles, first on its own and
 * then inside the options dialog. The fixture lends the frame two objects it owns, so a change
 * made in a control can be read back from them with no save step. In the dialog the same frame
 * edits a working copy, and the settings change only after OK. The last test covers the button
 * that removes stored toolbar layouts from the registry.
 */
#include "options/ColorButton.h"
#include "options/MyOptionsF.h"
#include "options/VDBDOptionsFm.h"

#include "tests/options/OptionsTestSupport.h"

#include "appcore/AppearanceVDBDOptions.h"
#include "appcore/ManagerAppearanceOptions.h"
#include "appcore/ToolOptions.h"
#include "platform/registry/Registry.h"
#include "platform/ui/PageControl.h"
#include "shell/ShellHooks.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFontComboBox>
#include <QGroupBox>
#include <QListWidget>
#include <QPushButton>
#include <QSpinBox>

namespace {

// The frame writes through the pointers it gets in SetUp, so Options and Styles must outlive it.
// TearDown deletes the frame while both members still exist.
class VDBDOptions : public OptionsTest {
protected:
  void SetUp() override {
    OptionsTest::SetUp();
    Frame = CreateFrame<TVDBDOptionsFrame>(nullptr);
    Frame->SetOptions(&Options, &Styles);
  }
  void TearDown() override {
    delete Frame;
    OptionsTest::TearDown();
  }
  // Looks the row up by element code because rows and codes differ: in the order expected below,
  // code 6 is in row 1. A failed ASSERT_GE leaves only this helper, and the calling test goes on.
  void Select(int code) {
    const int row = Frame->ElementCodes().indexOf(code);
    ASSERT_GE(row, 0) << code;
    Frame->lstElements()->setCurrentRow(row);
  }

  TBaseVDDOptions Options;
  TAppearanceVDBDOptions Styles;
  TVDBDOptionsFrame *Frame = nullptr;
};

} // namespace

TEST_F(VDBDOptions, SwitchesAndSizesGoStraightIntoTheOptions) {
  EXPECT_TRUE(Child<QCheckBox>(Frame, "chDrawPKFirst")->isChecked());
  EXPECT_EQ(Frame->seGridXSize()->value(), 10);
  Child<QCheckBox>(Frame, "chDrawFKNames")->setChecked(true);
  Child<QCheckBox>(Frame, "chSnapToGrid")->setChecked(false);
  Frame->seGridXSize()->setValue(25);
  Frame->cbNotation()->setCurrentIndex(1);
  EXPECT_TRUE(Options.DrawFKNames());
  EXPECT_FALSE(Options.SnapToGrid());
  EXPECT_EQ(Options.GridXSize(), 25);
  EXPECT_EQ(Options.GridYSize(), 10);
  EXPECT_EQ(Options.Notation(), mnIE);
  // Loading writes nothing back.
  Options.SetGridYSize(40);
  // A second SetOptions brings the 40 set in code into the control. X must still hold the 25 typed
  // earlier.
  Frame->SetOptions(&Options, &Styles);
  EXPECT_EQ(Frame->seGridYSize()->value(), 40);
  EXPECT_EQ(Options.GridXSize(), 25);
}

TEST_F(VDBDOptions, TheElementListFollowsTheServerAndTheControlsTheElement) {
  // The MySQL kind draws every element kind.
  EXPECT_EQ(Frame->ElementCodes(), (QList<int>{0, 6, 2, 3, 4, 5, 1, 7, 8, 12, 9, 10, 11, 13}));
  EXPECT_EQ(Frame->lstElements()->currentRow(), 0);

  Select(6); // selected item: no text of its own, a brush but no pen
  EXPECT_FALSE(Frame->cbFontName()->isEnabled());
  EXPECT_FALSE(Frame->cbFontSize()->isEnabled());
  EXPECT_TRUE(Frame->edFontColor()->isEnabled());
  EXPECT_TRUE(Frame->edBrushColor()->isEnabled());
  EXPECT_FALSE(Frame->edPenColor()->isEnabled());
  Select(0); // workspace
  EXPECT_FALSE(Frame->edFontColor()->isEnabled());
  EXPECT_FALSE(Frame->edPenColor()->isEnabled());
  Select(2); // table
  EXPECT_TRUE(Frame->cbFontName()->isEnabled());
  EXPECT_TRUE(Frame->edPenColor()->isEnabled());

  // A style change is written at once; a size that is no number is 10.
  Frame->chBold()->setChecked(true);
  Frame->cbFontSize()->setCurrentText(QStringLiteral("14"));
  EXPECT_TRUE(Styles.Table()->IsBold());
  EXPECT_EQ(Styles.Table()->FontSize(), 14);
  Frame->cbFontSize()->setCurrentText(QString());
  EXPECT_EQ(Styles.Table()->FontSize(), 10);
  Frame->edBrushColor()->SetColor(QColor(0x12, 0xAB, 0xEF));
  Frame->StyleChange();
  // The colour is compared as hex text in red, green, blue order, so 0x12, 0xAB, 0xEF reads
  // #12ABEF.
  EXPECT_EQ(S(Styles.Table()->BackgroundColor()), "#12ABEF");
  EXPECT_FALSE(Styles.Column()->IsBold());

  // Apply to All reaches every element, shown or not.
  Frame->buApplyToAll()->click();
  // Runs over the whole enumeration and not over the list rows, so elements without a row are
  // checked too. Column, not bold a moment ago, must now be bold.
  for (int element = 0; element < vdeCount; ++element) {
    TAppearanceVDBDElementStyle *style = Styles.Styles(TAppearanceVDBDElement(element));
    EXPECT_TRUE(style->IsBold()) << element;
    EXPECT_EQ(S(style->BackgroundColor()), "#12ABEF") << element;
  }
}

TEST_F(VDBDOptions, TheOptionsPageEditsTheWorkingCopyAndItsTheme) {
  auto dialog = std::make_unique<TfmMyOptions>();
  dialog->AfterConstruction();
  dialog->LoadOptions();
  TTabSheet *page = dialog->Page(QStringLiteral("tsVisualDD"));
  ASSERT_NE(page, nullptr);
  TVDBDOptionsFrame *frame = dialog->frmVDBDOptions();
  ASSERT_NE(frame, nullptr);
  ASSERT_NE(frame->SelectedStyle(), nullptr);
  // Only OK hands the working copy to the settings.
  EXPECT_TRUE(RunModal(
      *dialog,
      [this](TfmMyOptions &d) {
        d.frmVDBDOptions()->seGridXSize()->setValue(33);
        // While the dialog is open the control holds 33 and the settings still 10. After OK both
        // the live settings and Stored() give 33.
        EXPECT_EQ(Settings->VisualDD()->GridXSize(), 10);
      },
      mrOk, [&dialog] { return dialog->Execute(); }));
  EXPECT_EQ(Settings->VisualDD()->GridXSize(), 33);
  EXPECT_EQ(Stored()->VisualDD()->GridXSize(), 33);
}

TEST_F(OptionsTest, ResetAllToolbarsRemovesTheStoredLayouts) {
  const QString key = ShellFormsKey() + QStringLiteral("\\Tools\\Table Editor\\Bars");
  {
    TRegistry reg;
    ASSERT_TRUE(reg.OpenKey(key, true));
    reg.WriteBinaryData(QStringLiteral("Layout"), QByteArray("layout"));
  }
  auto dialog = std::make_unique<TfmMyOptions>();
  dialog->AfterConstruction();
  dialog->LoadOptions();
  auto *reset = Child<QPushButton>(dialog.get(), "buResetToolBars");
  reset->click();
  EXPECT_TRUE(reset->isEnabled());
  TRegistry reg(KEY_READ);
  EXPECT_FALSE(reg.KeyExists(key));
  // Only the Bars branch may go; the key above it stays.
  EXPECT_TRUE(reg.KeyExists(ShellFormsKey() + QStringLiteral("\\Tools\\Table Editor")));
}
