#include "objecteditors/DBDependObjWithExplorerF.h"

#include "appcore/BaseAppSettings.h"
#include "appcore/ToolOptions.h"
#include "frames/TreeCountCell.h"
#include "platform/ui/ImageList.h"
#include "platform/ui/NavBar.h"
#include "platform/ui/TreeList.h"
#include "shell/ShellHooks.h"

#include <QAction>
#include <QVBoxLayout>

namespace {

class TExplNodeObject : public TTreeNodeObject {
public:
  explicit TExplNodeObject(const TExplObject &object) : Object(object) {}
  TExplObject Object;
};

} // namespace

TfmDBDependObjWithExplorer::TfmDBDependObjWithExplorer(QWidget *owner) : TfmDBDependObj(owner) {
  FngExplorer = NavBar()->AddGroup(QStringLiteral("Explorer"), QStringLiteral("ngExplorer"));
  FngExplorerControl = new QWidget;
  FngExplorerControl->setObjectName(QStringLiteral("ngExplorerControl"));
  auto *layout = new QVBoxLayout(FngExplorerControl);
  layout->setContentsMargins(0, 0, 0, 0);
  FtlExplorerTree = new TTreeList(FngExplorerControl);
  FtlExplorerTree->setObjectName(QStringLiteral("tlExplorerTree"));
  FtlExplorerTree->CreateColumn();
  FtlExplorerTree->SetShowHeader(false);
  FtlExplorerTree->SetImages(SharedMenuImages());
  FtlExplorerTree->OnCustomDrawCell = [this](QPainter *painter, const QStyleOptionViewItem &option,
                                             TTreeListNode *node, int, bool &done) {
    const QString note = ExplorerNodeNote(node);
    if (note.isEmpty())
      return;
    DrawNotedCell(FtlExplorerTree, painter, option, node, node->Level() == 0, note);
    done = true;
  };
  layout->addWidget(FtlExplorerTree);
  FngExplorer->SetControl(FngExplorerControl);
  // The explorer takes the height the other groups leave, on every page
  // (the object group follows the page) and at every size of the window.
  FngExplorer->SetClientHeight(100);
  FngExplorer->SetFillsRest(true);
}

TfmDBDependObjWithExplorer::~TfmDBDependObjWithExplorer() = default;

TExplObject *TfmDBDependObjWithExplorer::ExplObjectOf(TTreeListNode *node) {
  auto *holder = node ? dynamic_cast<TExplNodeObject *>(node->Object()) : nullptr;
  return holder ? &holder->Object : nullptr;
}

TExplObject *TfmDBDependObjWithExplorer::SetExplObject(TTreeListNode *node,
                                                       const TExplObject &object) {
  auto holder = std::make_unique<TExplNodeObject>(object);
  TExplObject *result = &holder->Object;
  node->SetObject(std::move(holder));
  return result;
}

bool TfmDBDependObjWithExplorer::ExplorerVisible() const {
  return FngExplorer->Visible();
}

void TfmDBDependObjWithExplorer::SetExplorerVisible(bool value) {
  FngExplorer->SetVisible(value);
}

QString TfmDBDependObjWithExplorer::ExplorerNodeNote(TTreeListNode *node) {
  if (!node)
    return QString();
  if (node->Level() == 0)
    return node->Count() > 0 ? QStringLiteral("(%1)").arg(node->Count()) : QString();
  const TExplObject *object = ExplObjectOf(node);
  if (!object || object->ObjDescription.trimmed().isEmpty())
    return QString();
  return QLatin1Char('[') + object->ObjDescription + QLatin1Char(']');
}

void TfmDBDependObjWithExplorer::FormActivate() {
  TfmDBDependObj::FormActivate();
  QAction *command = ShellHooks().MainCommand
                         ? ShellHooks().MainCommand(QStringLiteral("aViewObjExplorer"))
                         : nullptr;
  if (!command)
    return;
  command->setText(QStringLiteral("Object Explorer - \"%1\"").arg(ObjectName()));
  command->setCheckable(true);
  command->setChecked(ExplorerVisible());
}

void TfmDBDependObjWithExplorer::DoLoadSettings() {
  TfmDBDependObj::DoLoadSettings();
  TBaseAppSettings *settings = GetAppSettings();
  SetExplorerVisible(!settings || !settings->Tools() || !settings->Tools()->TableEditor() ||
                     settings->Tools()->TableEditor()->ShowObjExplorer());
}

void TfmDBDependObjWithExplorer::SetManagerDatabase(TManagerDatabase *database) {
  TfmDBDependObj::SetManagerDatabase(database);
  RefreshExplorer();
}

void TfmDBDependObjWithExplorer::SetObjectName(const QString &name) {
  TfmDBDependObj::SetObjectName(name);
  RefreshExplorer();
}

void TfmDBDependObjWithExplorer::DoRefreshObject() {
  TfmDBDependObj::DoRefreshObject();
  RefreshExplorer();
}

void TfmDBDependObjWithExplorer::LocalizerLanguageChanged() {
  TfmDBDependObj::LocalizerLanguageChanged();
  RefreshExplorerItems(-1);
  RefreshExplorer();
}

void TfmDBDependObjWithExplorer::RememberFocus() {
  FOldNodeIndex1 = FOldNodeIndex2 = -1;
  TTreeListNode *focused = FtlExplorerTree->FocusedNode();
  if (!focused)
    return;
  if (focused->Level() == 0) {
    FOldNodeIndex1 = focused->Index();
  } else {
    FOldNodeIndex1 = focused->Parent()->Index();
    FOldNodeIndex2 = focused->Index();
  }
}

void TfmDBDependObjWithExplorer::RestoreFocus() {
  TTreeListNode *root = FtlExplorerTree->Root();
  TTreeListNode *node = nullptr;
  if (FOldNodeIndex1 >= 0 && root->Count() > 0) {
    node = root->Items(std::min(FOldNodeIndex1, root->Count() - 1));
    if (FOldNodeIndex2 >= 0 && node->Count() > 0)
      node = node->Items(std::min(FOldNodeIndex2, node->Count() - 1));
  } else if (root->Count() > 0) {
    node = root->Items(0);
  }
  if (!node)
    return;
  FtlExplorerTree->SetFocusedNode(node);
  FtlExplorerTree->ClearSelectionOfNodes();
  FtlExplorerTree->SelectNode(node, true);
}

void TfmDBDependObjWithExplorer::RefreshExplorer() {
  FExplorerFullRefreshing = true;
  RememberFocus();
  FtlExplorerTree->BeginUpdate();
  try {
    FtlExplorerTree->Clear();
    CreateExplorerRootNodes();
    FillExplorerItems(-1);
  } catch (...) {
    FtlExplorerTree->EndUpdate();
    FExplorerFullRefreshing = false;
    throw;
  }
  FtlExplorerTree->EndUpdate();
  RestoreFocus();
  FExplorerFullRefreshing = false;
}

void TfmDBDependObjWithExplorer::RefreshExplorerItems(int objectType) {
  if (FExplorerFullRefreshing) {
    FillExplorerItems(objectType);
    return;
  }
  RememberFocus();
  FillExplorerItems(objectType);
  RestoreFocus();
}

TTreeListNode *TfmDBDependObjWithExplorer::FindExplorerRootNode(int imageIndex) const {
  TTreeListNode *root = FtlExplorerTree->Root();
  for (int i = 0; i < root->Count(); ++i)
    if (root->Items(i)->ImageIndex() == imageIndex)
      return root->Items(i);
  return nullptr;
}
