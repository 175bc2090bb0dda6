// The designer window's drawing tools: Select, Create Relation, Create
// Virtual Relation and Create Comment, one checked at a time.

#include "sqlwindows/BaseVDBDF.h"

#include "designer/model/vDBDModel.h"
#include "designer/window/vDBDDesignWindow.h"
#include "shell/ActionList.h"

#include <QAction>

namespace {

// Places a comment where the page was clicked, through the model's own
// creation (its size, text and undo step).
class TCommentAdder : public TvDBDFloatObjectAdder {
public:
  using TvDBDFloatObjectAdder::TvDBDFloatObjectAdder;

protected:
  TvDBDFloatObject *CreateObject() override {
    auto *model = qobject_cast<TvDBDModel *>(FModel);
    return model && model->CurrentPage() ? model->AddComment(model->CurrentPage(), FptL) : nullptr;
  }
  void PlaceObject(TvDBDFloatObject *) override {}
};

} // namespace

TfmBaseVDBD::TRelationDialogs &TfmBaseVDBD::RelationDialogs() {
  static TRelationDialogs dialogs;
  return dialogs;
}

std::function<bool(TManagerDatabase *, const QString &, const QString &)> &
TfmBaseVDBD::ColumnDialog() {
  static std::function<bool(TManagerDatabase *, const QString &, const QString &)> dialog;
  return dialog;
}

TfmBaseVDBD::TDrawingTool TfmBaseVDBD::DrawingTool() const {
  if (qobject_cast<TvDBDRelationTool *>(FModel->Adder()))
    return FMain->MouseMode() == mmCreateVirtualRelation ? dtVirtualRelation : dtRelation;
  if (qobject_cast<TvDBDFloatObjectAdder *>(FModel->Adder()))
    return dtComment;
  return dtSelect;
}

void TfmBaseVDBD::SelectDrawingTool(TDrawingTool tool) {
  if (tool != dtSelect && !FModel->CurrentPage())
    tool = dtSelect;
  switch (tool) {
  case dtSelect:
    FModel->SetAdder(nullptr);
    break;
  case dtRelation:
  case dtVirtualRelation:
    FModel->SetAdder(new TvDBDRelationTool(FModel.get(), tool == dtVirtualRelation));
    FMain->SetMouseMode(tool == dtVirtualRelation ? mmCreateVirtualRelation : mmCreateRelation);
    break;
  case dtComment:
    FModel->SetAdder(new TCommentAdder(FModel.get(), nullptr));
    FMain->SetMouseMode(mmCreateComment);
    break;
  }
  // The tool buttons follow whatever the model's tool is now.
  const TDrawingTool now = DrawingTool();
  const char *names[] = {"aSelectTool", "aCreateRelation", "aCreateVirtualRelation",
                         "aCreateComment"};
  for (int i = 0; i < 4; ++i)
    if (QAction *a = Action(QString::fromLatin1(names[i])))
      a->setChecked(i == int(now));
}

void TfmBaseVDBD::RelationToolPress(QPoint pointL, bool plainLeft) {
  auto *tool = qobject_cast<TvDBDRelationTool *>(FModel->Adder());
  TvDBDCustomModelPage *page = FModel->CurrentPage();
  if (!tool || !page)
    return;
  // The topmost visible box under the point.
  TvDBDBaseTable *target = nullptr;
  for (TvDBDBaseTable *box : FModel->Boxes(page))
    if (box->Visible() && box->ObjRectL().ToQRect().contains(pointL))
      target = box;
  tool->MouseDown(target, plainLeft, pointL);
  FMain->WindowInvalidate();
  FNavigator->WindowInvalidate();
  if (!FModel->Adder())
    SelectDrawingTool(dtSelect);
  UpdateCommands();
}
