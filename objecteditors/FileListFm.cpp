/*
 * Lists the files of a folder on the left of a dual list and reports the names moved to the right.
 * RefreshFiles rebuilds the left side from the path, the extensions and the show-extension
 * setting. SetShowExt refreshes at once, while SetPath and SetExtentions only store their value,
 * so RefreshFiles must be called after them. FillRightNodes then preselects names from the filled
 * left side.
 */
#include "objecteditors/FileListFm.h"

#include "frames/controls/krDualList.h"
#include "platform/ui/TreeList.h"

#include <QDir>
#include <QFileInfo>
#include <QVBoxLayout>

TfrmFileList::TfrmFileList(QWidget *parent) : TLocalizedFrame(parent) {
  setObjectName(QStringLiteral("frmFileList"));
  FdlFiles = new TExtraDualList(this);
  FdlFiles->setObjectName(QStringLiteral("dlFiles"));
  auto *layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->addWidget(FdlFiles);
  FdlFiles->OnItemAdded = [this](QObject *) { ++FSelectedCount; };
  // The count is kept from going below 0.
  FdlFiles->OnItemRemoved = [this](QObject *) {
    if (FSelectedCount > 0)
      --FSelectedCount;
  };
}

// "data" is stored as "data/", while a path already ending in either slash stays as it is.
void TfrmFileList::SetPath(const QString &path) {
  if (path == FPath)
    return;
  FPath = path;
  if (!FPath.isEmpty() && !FPath.endsWith(QLatin1Char('/')) && !FPath.endsWith(QLatin1Char('\\')))
    FPath += QLatin1Char('/');
}

void TfrmFileList::SetExtentions(const QStringList &extensions) {
  if (extensions != FExtentions)
    FExtentions = extensions;
}

void TfrmFileList::SetShowExt(bool value) {
  if (value == FShowExt)
    return;
  FShowExt = value;
  RefreshFiles();
}

void TfrmFileList::SetImageIndex(int index) {
  if (index == FImageIndex)
    return;
  FImageIndex = index;
  for (TTreeList *list : {FdlFiles->LeftListView(), FdlFiles->RightListView()})
    for (int i = 0; i < list->Count(); ++i)
      list->Items(i)->SetImageIndex(index);
}

void TfrmFileList::RefreshFiles() {
  FSelectedCount = 0;
  FdlFiles->Clear();
  if (FPath.isEmpty())
    return;
  const QDir dir(FPath);
  QStringList names;
  const QStringList masks = FExtentions.isEmpty() ? QStringList{QStringLiteral("*")} : FExtentions;
  for (const QString &ext : masks) {
    const QString mask = FExtentions.isEmpty() ? ext : QStringLiteral("*.") + ext;
    // Without extensions only the last suffix is cut: "a.tar.gz" is listed as "a.tar".
    for (const QFileInfo &file :
         dir.entryInfoList({mask}, QDir::Files | QDir::Hidden | QDir::System, QDir::Name))
      names << (FShowExt ? file.fileName() : file.completeBaseName());
  }
  FdlFiles->BeginUpdate();
  for (int i = 0; i < names.size(); ++i)
    FdlFiles->AddItemToLeft(names[i], FImageIndex, i);
  FdlFiles->EndUpdate();
}

void TfrmFileList::GetFileList(QStringList &list) const {
  list.clear();
  TTreeList *right = FdlFiles->RightListView();
  for (int i = 0; i < right->Count(); ++i)
    list << right->Items(i)->Text();
}

void TfrmFileList::FillRightNodes(const QStringList &names, int imageIndex) {
  TTreeList *left = FdlFiles->LeftListView();
  for (const QString &name : names) {
    TTreeListNode *node = left->FindNodeByText(name, 0);
    if (!node || node->Text() != name)
      continue;
    // The order index is read from the left node, so this must come before the node is deleted.
    FdlFiles->AddItemToRight(name, imageIndex, TExtraDualList::OrderIndexOf(node));
    node->Delete();
  }
}
