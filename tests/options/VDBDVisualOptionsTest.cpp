// The page options dialog of the designer: it edits a copy of the current
// page's grid and drawing options; OK puts the copy into the page, Cancel
// and Reset to Defaults followed by Cancel leave the page as it was.

#include "options/vDBDOptionsF.h"

#include "appcore/ToolOptions.h"
#include "appcore/vDBDModelOptions.h"
#include "appcore/AppearanceVDBDOptions.h"
#include "designer/engine/vDBDClasses.h"
#include "designer/model/vDBDModel.h"
#include "options/VDBDOptionsFm.h"
#include "tests/support/Screenshots.h"

#include <gtest/gtest.h>

#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QPushButton>
#include <QSpinBox>

namespace {

QCheckBox *Switch(TVDBDOptionsFrame *frame, const QString &text) {
  for (QCheckBox *box : frame->findChildren<QCheckBox *>())
    if (box->text() == text)
      return box;
  return nullptr;
}

struct VisualOptions : ::testing::Test {
  void SetUp() override {
    page->SetName(QStringLiteral("Sales && more"));
    page->Options()->SetGridXSize(30);
    page->Options()->SetGridYSize(20);
    page->Options()->SetSnapToGrid(false);
    model.SetCurrentPage(page);
    dialog.reset(CreateForm<TfmVDBDVisualOptions>(nullptr));
    dialog->SetModel(&model);
  }
  TvDBDCustomModel model;
  TvDBDCustomModelPage *page = model.Add();
  std::unique_ptr<TfmVDBDVisualOptions> dialog;
};

} // namespace

TEST(VisualOptionsCaption, NamesThePageWithoutAmpersands) {
  EXPECT_EQ(VisualOptionsCaption(QStringLiteral("A&B")),
            QStringLiteral("Diagram Options for Page 'AB'"));
  EXPECT_EQ(VisualOptionsCaption(QStringLiteral("&&x&")),
            QStringLiteral("Diagram Options for Page 'x'"));
}

TEST_F(VisualOptions, ShowsTheCurrentPageAndChangesItOnlyOnOk) {
  EXPECT_EQ(dialog->windowTitle(), QStringLiteral("Diagram Options for Page 'Sales  more'"));
  TVDBDOptionsFrame *frame = dialog->frmOptions();
  EXPECT_EQ(frame->seGridXSize()->value(), 30);
  EXPECT_EQ(frame->seGridYSize()->value(), 20);
  QCheckBox *snap = Switch(frame, QStringLiteral("Snap to grid"));
  ASSERT_NE(snap, nullptr);
  EXPECT_FALSE(snap->isChecked());
  // Edited in the dialog: the page does not change yet.
  frame->seGridXSize()->setValue(40);
  snap->setChecked(true);
  EXPECT_EQ(dialog->TmpOptions()->GridXSize(), 40);
  EXPECT_EQ(page->Options()->GridXSize(), 30);
  EXPECT_FALSE(page->Options()->SnapToGrid());
  dialog->ApplyToPage();
  EXPECT_EQ(page->Options()->GridXSize(), 40);
  EXPECT_EQ(page->Options()->GridYSize(), 20);
  EXPECT_TRUE(page->Options()->SnapToGrid());
  // This page keeps no drawing switches of a database model: they are not
  // offered; the page borders are.
  EXPECT_FALSE(Switch(frame, QStringLiteral("Draw entities icons"))->isEnabled());
  EXPECT_FALSE(frame->cbNotation()->isEnabled());
  EXPECT_TRUE(Switch(frame, QStringLiteral("Draw page borders"))->isEnabled());
  // The page's element styles are edited with them.
  EXPECT_FALSE(frame->gbStyle()->isHidden());
  EXPECT_EQ(frame->gbStyle()->title(), QStringLiteral(" Style && color for new objects "));
  dialog->show();
  tessaly::test::SaveScreenshots(dialog.get(), QStringLiteral("VDBDVisualOptions"));
}

TEST_F(VisualOptions, ResetToDefaultsFollowedByCancelLeavesThePage) {
  QStringList asked;
  bool answer = false;
  dialog->OnConfirm = [&](const QString &text) {
    asked << text;
    return answer;
  };
  dialog->buResetToDefaults()->click();
  ASSERT_EQ(asked.size(), 1);
  EXPECT_TRUE(asked[0].startsWith(QStringLiteral("Page options will be set to default values")));
  EXPECT_EQ(dialog->frmOptions()->seGridXSize()->value(), 30); // answered Cancel
  answer = true;
  dialog->buResetToDefaults()->click();
  TBaseVDDOptions defaults;
  EXPECT_EQ(dialog->frmOptions()->seGridXSize()->value(), defaults.GridXSize());
  EXPECT_EQ(dialog->TmpOptions()->SnapToGrid(), defaults.SnapToGrid());
  // Cancel: nothing is applied.
  dialog->buCancel()->click();
  EXPECT_EQ(page->Options()->GridXSize(), 30);
  EXPECT_FALSE(page->Options()->SnapToGrid());
}

TEST(VisualOptionsStyles, ThePagesStylesAreEditedAndReachItsObjectsOnlyWhenAsked) {
  TvDBDModel model;
  TvDBDCustomModelPage *page = model.Add();
  model.SetCurrentPage(page);
  TvDBDEntityMetadata entity;
  entity.Name = QStringLiteral("t");
  TvDBDAttributeMetadata id;
  id.Name = QStringLiteral("id");
  entity.Attributes << id;
  TvDBDTable *box = model.AddTable(page, entity, QPoint(20, 20));
  ASSERT_NE(box, nullptr);
  TvDBDObjectAttr *tableAttr = page->Options()->Attributes(vdbdTable);
  tableAttr->SetBackgroundColor(TColor(0x0000FF)); // red, as $00BBGGRR
  const TColor boxBrush = box->BrushColor();
  for (bool applyToAll : {false, true}) {
    std::unique_ptr<TfmVDBDVisualOptions> dialog(CreateForm<TfmVDBDVisualOptions>(nullptr));
    dialog->SetModel(&model);
    // The page's styles are shown, not the theme's.
    EXPECT_EQ(dialog->TmpStyles()->Table()->BackgroundColor(),
              applyToAll ? QStringLiteral("#00FF00") : QStringLiteral("#FF0000"));
    dialog->TmpStyles()->Table()->SetBackgroundColor(QStringLiteral("#00FF00"));
    dialog->TmpStyles()->Table()->SetIsItalic(true);
    EXPECT_EQ(tableAttr->BackgroundColor(), applyToAll ? TColor(0x00FF00) : TColor(0x0000FF));
    dialog->chApplyToAll()->setChecked(applyToAll);
    dialog->ApplyToPage();
    EXPECT_EQ(tableAttr->BackgroundColor(), TColor(0x00FF00));
    EXPECT_TRUE(tableAttr->Font()->Style().testFlag(fsItalic));
    // New objects take the style; existing ones only with the check box.
    EXPECT_EQ(box->BrushColor(), applyToAll ? TColor(0x00FF00) : boxBrush) << applyToAll;
  }
}
