// The designer window's drawing tools: Select, Create Table, Create
// Relation, Create Virtual Relation, Create Comment, Create View, Create
// Procedure and Create Function, one checked at a time.

#include "sqlwindows/BaseVDBDF.h"

#include "sqlwindows/VDBDRules.h"

#include "designer/model/vDBDModel.h"
#include "designer/window/vDBDDesignWindow.h"
#include "metadata/BaseMeta.h"
#include "shell/ActionList.h"

#include <QAction>
#include <QPointer>

#include <iterator>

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

// Places a new table where the page was clicked: the model asks the window
// for it (the create-table dialog) and adds its box there, selected. The
// dialog opens once the click is over, so that it does not run inside the
// design window's mouse press.
class TTableAdder : public TvDBDFloatObjectAdder {
public:
  using TvDBDFloatObjectAdder::TvDBDFloatObjectAdder;

  void MouseDown(TvDBDesignWindow *sender, Qt::MouseButton button, Qt::KeyboardModifiers shift,
                 bool doubleClick, QPoint ptL, QPoint, TObjectHitTest) override {
    if (button == Qt::LeftButton && shift == Qt::NoModifier && !doubleClick && !FPending) {
      FptL = ptL;
      FPending = true;
      // Posted to the model: the adder goes in the call, and an object is
      // not deleted while it handles an event of its own.
      QPointer<TTableAdder> self(this);
      QMetaObject::invokeMethod(
          FModel,
          [self] {
            if (self)
              self->AddNewObject();
          },
          Qt::QueuedConnection);
    }
    sender->WindowInvalidate();
  }

protected:
  TvDBDFloatObject *CreateObject() override {
    auto *model = qobject_cast<TvDBDModel *>(FModel);
    return model && model->CurrentPage() ? model->DoCreateTable(model->CurrentPage(), FptL)
                                         : nullptr;
  }
  void PlaceObject(TvDBDFloatObject *) override {}

private:
  bool FPending = false;
};

// Opens the editor of a new view, procedure or function where the page was
// clicked; the object stands there once the editor made it (see
// NewObjectCreated). The editor opens once the click is over, and the tool
// ends with the click.
class TNewObjectAdder : public TvDBDFloatObjectAdder {
public:
  TNewObjectAdder(TvDBDCustomModel *model, TfmBaseVDBD *window, TfmBaseVDBD::TDrawingTool tool,
                  int objectType)
      : TvDBDFloatObjectAdder(model, nullptr), FWindow(window), FTool(tool),
        FObjectType(objectType) {}

  TfmBaseVDBD::TDrawingTool Tool() const { return FTool; }

  void MouseDown(TvDBDesignWindow *sender, Qt::MouseButton button, Qt::KeyboardModifiers shift,
                 bool doubleClick, QPoint ptL, QPoint, TObjectHitTest) override {
    if (button == Qt::LeftButton && shift == Qt::NoModifier && !doubleClick && !FPending) {
      FPending = true;
      QPointer<TfmBaseVDBD> window(FWindow);
      const int type = FObjectType;
      QMetaObject::invokeMethod(
          FModel,
          [window, type, ptL] {
            if (window)
              window->NewObjectAt(type, ptL);
          },
          Qt::QueuedConnection);
      // Frees this adder: nothing of it is touched below.
      AddNewObject();
      return;
    }
    sender->WindowInvalidate();
  }

protected:
  TvDBDFloatObject *CreateObject() override { return nullptr; }
  void PlaceObject(TvDBDFloatObject *) override {}

private:
  TfmBaseVDBD *FWindow;
  TfmBaseVDBD::TDrawingTool FTool;
  int FObjectType;
  bool FPending = false;
};

// The image of the kind a new-object tool makes.
int ImageOfTool(TfmBaseVDBD::TDrawingTool tool) {
  switch (tool) {
  case TfmBaseVDBD::dtView:
    return 28;
  case TfmBaseVDBD::dtProcedure:
    return 26;
  case TfmBaseVDBD::dtFunction:
    return 27;
  default:
    return -1;
  }
}

} // namespace

const QStringList &TfmBaseVDBD::DrawingToolActionNames() {
  static const QStringList names = {
      QStringLiteral("aSelectTool"),      QStringLiteral("aCreateTable"),
      QStringLiteral("aCreateRelation"),  QStringLiteral("aCreateVirtualRelation"),
      QStringLiteral("aCreateComment"),   QStringLiteral("aCreateView"),
      QStringLiteral("aCreateProcedure"), QStringLiteral("aCreateFunction")};
  return names;
}

bool TfmBaseVDBD::CanCreateObjectsOf(int image) const {
  return bool(NewObjectEditorOpener()) && ManagerDatabase() &&
         GetSupportedObjectList().contains(image);
}

std::function<bool(TManagerDatabase *, QString &)> &TfmBaseVDBD::CreateTableDialog() {
  static std::function<bool(TManagerDatabase *, QString &)> dialog;
  return dialog;
}

bool TfmBaseVDBD::CanCreateTables() const {
  return bool(CreateTableDialog()) && ManagerDatabase() && ManagerDatabase()->Active();
}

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
  if (dynamic_cast<TTableAdder *>(FModel->Adder()))
    return dtTable;
  if (auto *adder = dynamic_cast<TNewObjectAdder *>(FModel->Adder()))
    return adder->Tool();
  if (qobject_cast<TvDBDFloatObjectAdder *>(FModel->Adder()))
    return dtComment;
  return dtSelect;
}

void TfmBaseVDBD::SelectDrawingTool(TDrawingTool tool) {
  if (tool != dtSelect && !FModel->CurrentPage())
    tool = dtSelect;
  if (tool == dtTable && !CanCreateTables())
    tool = dtSelect;
  if (ImageOfTool(tool) >= 0 && !CanCreateObjectsOf(ImageOfTool(tool)))
    tool = dtSelect;
  switch (tool) {
  case dtSelect:
    FModel->SetAdder(nullptr);
    // The Select tool also ends zooming to rectangles.
    if (FMain->MouseMode() == mmZoomRect)
      FMain->SetMouseMode(mmPoint);
    break;
  case dtRelation:
  case dtVirtualRelation:
    FModel->SetAdder(new TvDBDRelationTool(FModel.get(), tool == dtVirtualRelation));
    FMain->SetMouseMode(tool == dtVirtualRelation ? mmCreateVirtualRelation : mmCreateRelation);
    break;
  case dtTable:
    FModel->SetAdder(new TTableAdder(FModel.get(), nullptr));
    FMain->SetMouseMode(mmCreateTable);
    break;
  case dtComment:
    FModel->SetAdder(new TCommentAdder(FModel.get(), nullptr));
    FMain->SetMouseMode(mmCreateComment);
    break;
  case dtView:
  case dtProcedure:
  case dtFunction:
    FModel->SetAdder(
        new TNewObjectAdder(FModel.get(), this, tool, ObjectTypeOfImage(ImageOfTool(tool))));
    FMain->SetMouseMode(mmCreateTable);
    break;
  }
  // The tool buttons follow whatever the model's tool is now.
  const TDrawingTool now = DrawingTool();
  const QStringList &names = DrawingToolActionNames();
  for (int i = 0; i < int(names.size()); ++i)
    if (QAction *a = Action(names[i]))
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
