// The create-from-table dialogs through small subclasses: at least one
// column stays checked, the selection commands, the view's field list and
// trigger pages, the procedure kinds and OK, and the show routines with the
// MySQL class factory.

#include "frames/BaseCreateProcFromTableF.h"
#include "frames/BaseCreateViewFromTableF.h"

#include "appcore/MyClassFactory.h"
#include "frames/EditFm.h"
#include "metadata/BaseMeta.h"
#include "platform/ui/PageControl.h"
#include "shell/OkCancelFr.h"

#include "tests/support/Screenshots.h"

#include <QAction>
#include <QCheckBox>
#include <QPushButton>
#include <QTreeWidget>

#include <gtest/gtest.h>

namespace {

// A view dialog over named columns that records its generated texts.
class TestedView : public TfmBaseViewFromTable {
public:
  QStringList Generated;
  void AddColumns(const QStringList &Names) {
    for (const QString &name : Names) {
      auto *field = new TMetaField;
      field->SetName(name);
      FFields.emplace_back(field);
      AddField(field, int(Names.size()) - 1);
    }
    FLoaded = true;
  }
  using TfmBaseViewFromTable::SetFieldsChecked;

protected:
  void GenerateBeforeDeleteText() override { Generated << QStringLiteral("delete"); }
  void GenerateBeforeInsertText() override { Generated << QStringLiteral("insert"); }
  void GenerateBeforeUpdateText() override { Generated << QStringLiteral("update"); }
  void GenerateViewText() override { Generated << QStringLiteral("view:") + GetFieldList(); }

private:
  std::vector<std::unique_ptr<TMetaField>> FFields;
};

class TestedProcs : public TfmBaseProcFromTable {
protected:
  void GenerateDeleteText() override {}
  void GenerateInsertText() override {}
  void GenerateSelectText() override {}
  void GenerateUpdateText() override {}
};

TEST(CreateFromTable, AtLeastTheFocusedColumnStaysChecked) {
  auto *dialog = CreateForm<TestedView>();
  dialog->AddColumns({"a", "b", "c"});
  QTreeWidget *list = dialog->tlFields();
  ASSERT_EQ(list->topLevelItemCount(), 3);
  EXPECT_EQ(TfmObjFromTable::CheckedNames(list), (QStringList{"a", "b", "c"}));
  list->setCurrentItem(list->topLevelItem(1));
  dialog->aUnselectAll()->trigger();
  EXPECT_EQ(TfmObjFromTable::CheckedNames(list), QStringList{"b"});
  // the last checked one cannot be unchecked
  list->topLevelItem(1)->setCheckState(0, Qt::Unchecked);
  EXPECT_EQ(TfmObjFromTable::CheckedNames(list), QStringList{"b"});
  dialog->aInvertSelection()->trigger();
  EXPECT_EQ(TfmObjFromTable::CheckedNames(list), (QStringList{"a", "b", "c"}))
      << "inverting keeps the focused column";
  list->topLevelItem(2)->setCheckState(0, Qt::Unchecked);
  dialog->aInvertSelection()->trigger();
  EXPECT_EQ(TfmObjFromTable::CheckedNames(list), (QStringList{"b", "c"}));
  dialog->aSelectAll()->trigger();
  EXPECT_EQ(TfmObjFromTable::CheckedNames(list).size(), 3);
  delete dialog;
}

TEST(CreateFromTable, TheViewFieldListAndTheTriggerPages) {
  auto *dialog = CreateForm<TestedView>();
  dialog->AddColumns({"a", "b", "c"});
  QTreeWidget *list = dialog->tlFields();
  list->topLevelItem(1)->setCheckState(0, Qt::Unchecked);
  EXPECT_EQ(dialog->GetFieldList(), QStringLiteral("    a,\r\n    c"));
  EXPECT_EQ(dialog->Generated.last(), QStringLiteral("view:    a,\r\n    c"));
  EXPECT_FALSE(dialog->tsInsert()->TabVisible());
  dialog->Generated.clear();
  dialog->chBeforeUpdate()->setChecked(true);
  EXPECT_TRUE(dialog->tsUpdate()->TabVisible());
  EXPECT_EQ(dialog->Generated, QStringList{"update"});
  EXPECT_FALSE(dialog->OkCancel()->buOK()->isEnabled()) << "no view name yet";
  dialog->Generated.clear();
  list->topLevelItem(1)->setCheckState(0, Qt::Checked);
  EXPECT_EQ(dialog->Generated, (QStringList{"view:    a,\r\n    b,\r\n    c", "update"}));
  dialog->Pages()->SetActivePage(dialog->tsUpdate());
  EXPECT_EQ(dialog->CurrentType(), vtUpdate);
  EXPECT_TRUE(tessaly::test::SaveScreenshots(dialog, QStringLiteral("ViewFromTable")));
  delete dialog;
}

TEST(CreateFromTable, OkNeedsAProcedureKind) {
  auto *dialog = CreateForm<TestedProcs>();
  for (TProcType kind : {ptSelect, ptInsert, ptUpdate, ptDelete})
    dialog->chKind(kind)->setChecked(false);
  EXPECT_FALSE(dialog->OkCancel()->buOK()->isEnabled());
  EXPECT_FALSE(dialog->tsKind(ptInsert)->TabVisible());
  dialog->chKind(ptInsert)->setChecked(true);
  EXPECT_TRUE(dialog->OkCancel()->buOK()->isEnabled());
  EXPECT_TRUE(dialog->tsKind(ptInsert)->TabVisible());
  delete dialog;
}

TEST(CreateFromTable, TheMySqlFactoryGivesNoDialog) {
  TMyClassFactory factory;
  SetClassFactory(&factory);
  EXPECT_FALSE(ShowViewFromTableDialog(nullptr, QStringLiteral("t")));
  EXPECT_FALSE(ShowProcsFromTableDialog(nullptr, QStringLiteral("t")));
  SetClassFactory(nullptr);
}

} // namespace
