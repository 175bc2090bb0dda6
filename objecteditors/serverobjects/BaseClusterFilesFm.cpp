/*
 * Shows cluster files as rows and works in two ways, chosen by the edit mode. For a draft the rows
 * themselves are the data: add, edit and drop change them and call OnFilesChanged, and
 * SaveToObject later copies them into a collection. In edit mode the collection given to
 * LoadFromObject is changed instead, its owner is committed and refreshed, and the rows are
 * rebuilt from the collection. LoadFromObject must therefore have run before a file is added or
 * dropped in edit mode.
 */
#include "objecteditors/serverobjects/BaseClusterFilesFm.h"

#include "frames/BaseHostWithListF.h"
#include "frames/CommonFunx.h"
#include "shell/MissingWindows.h"
#include "metadata/MySQLMetaHostObjects.h"
#include "objecteditors/serverobjects/AddClusterFileF.h"
#include "platform/ui/TreeList.h"

#include <QAction>

TBaseClusterFilesFrame::TBaseClusterFilesFrame(QWidget *parent) : TfrmSubitemList(parent) {
  FtlcDataFile = tlItems()->CreateColumn(QStringLiteral("File"));
  FtlcInitialSize = tlItems()->CreateColumn(QStringLiteral("Initial size"));
  aDuplicateItem()->setVisible(false);
}

QString TBaseClusterFilesFrame::SizeText(qint64 size) {
  return size < 0 ? QStringLiteral("DEFAULT") : QString::number(size);
}

void TBaseClusterFilesFrame::SetEditMode(bool value) {
  FEditMode = value;
  UpdateItemActions();
}

TMyHostItem *TBaseClusterFilesFrame::OwnerItem() const {
  return FFiles ? qobject_cast<TMyHostItem *>(FFiles->OwnerObject()) : nullptr;
}

void TBaseClusterFilesFrame::AddRow(const QString &name, qint64 size) {
  TTreeListNode *node = tlItems()->Add();
  node->SetTexts(0, name);
  node->SetTexts(1, SizeText(size));
  node->SetImageIndex(76);
}

// Reverses SizeText: DEFAULT does not parse as a number and gives -1, while a cell reading 1048576
// gives 1048576.
qint64 TBaseClusterFilesFrame::RowSize(int row) const {
  bool ok = false;
  const qint64 size = tlItems()->Items(row)->Texts(1).toLongLong(&ok);
  return ok ? size : -1;
}

void TBaseClusterFilesFrame::LoadFromObject(TMyBaseClusterFiles *files) {
  FFiles = files;
  tlItems()->BeginUpdate();
  tlItems()->Clear();
  for (int i = 0; files && i < files->Count(); ++i) {
    TMyBaseClusterFile *file = files->GetItems(i);
    AddRow(file->Name(), file->InitialSize());
    // DoDrop finds the file through this pointer. Row i is the one just added, because the list
    // was cleared first.
    tlItems()->Items(i)->SetData(QVariant::fromValue<QObject *>(file));
  }
  tlItems()->EndUpdate();
  UpdateControls();
  UpdateItemActions();
}

void TBaseClusterFilesFrame::SaveToObject(TMyBaseClusterFiles *files) {
  if (!files)
    return;
  // The old entries go first, so the rows replace them instead of being appended.
  files->Clear();
  for (int i = 0; i < tlItems()->Count(); ++i) {
    TMyBaseClusterFile *file = files->Add();
    file->TMetaNamedItem::SetName(tlItems()->Items(i)->Texts(0));
    file->SetInitialSize(RowSize(i));
  }
}

void TBaseClusterFilesFrame::CommitOwner() {
  TMyHostItem *owner = OwnerItem();
  if (!owner)
    return;
  // A failed commit is rolled back and reported, but does not end the method: the refresh and the
  // reload still run, so the rows are rebuilt after a failure too.
  try {
    owner->Commit();
  } catch (...) {
    owner->Rollback();
    HandleObjectException(std::current_exception());
  }
  try {
    owner->Refresh();
  } catch (...) {
    HandleObjectException(std::current_exception());
  }
  LoadFromObject(FFiles);
}

bool TBaseClusterFilesFrame::DoAdd() {
  if (FEditMode) {
    if (!NewClusterFileInto(FFiles, GetFileDialogHelpContext()))
      return false;
    CommitOwner();
    return true;
  }
  QString name;
  qint64 size = -1;
  if (!NewClusterFile(name, size, GetFileDialogHelpContext()))
    return false;
  AddRow(name, size);
  SetItemIndex(ItemCount() - 1);
  if (OnFilesChanged)
    OnFilesChanged(this);
  return true;
}

bool TBaseClusterFilesFrame::DoEdit() {
  TTreeListNode *node = tlItems()->FocusedNode();
  if (FEditMode || !node)
    return false;
  QString name = node->Texts(0);
  qint64 size = RowSize(node->Index());
  if (!EditClusterFile(name, size, GetFileDialogHelpContext()))
    return false;
  node->SetTexts(0, name);
  node->SetTexts(1, SizeText(size));
  if (OnFilesChanged)
    OnFilesChanged(this);
  return true;
}

bool TBaseClusterFilesFrame::DoDrop() {
  TTreeListNode *node = tlItems()->FocusedNode();
  if (!node)
    return true;
  if (FEditMode) {
    auto *file = qobject_cast<TMyBaseClusterFile *>(node->Data().value<QObject *>());
    // A row without a file object, or whose file is not in the collection, gives -1, and then
    // nothing is deleted or committed.
    const int index = file && FFiles ? FFiles->IndexOf(file) : -1;
    if (index >= 0) {
      FFiles->Delete(index, true);
      CommitOwner();
    }
  } else {
    node->Delete();
    if (OnFilesChanged)
      OnFilesChanged(this);
  }
  return true;
}

void TBaseClusterFilesFrame::ExportMetadata() {
  const auto &hook = TfmBaseHostWithList::ExportListHook();
  if (!hook) {
    ReportMissingEntry(QStringLiteral("ShowExportWizard"));
    return;
  }
  // An owner named ts1 gives the export name ts1_files; without a named owner the export name is
  // empty.
  TMyHostItem *owner = OwnerItem();
  hook(tlItems(), nullptr, QString(),
       owner && !owner->Name().isEmpty() ? owner->Name() + QStringLiteral("_files") : QString());
}

void TBaseClusterFilesFrame::UpdateItemActions() {
  TfrmSubitemList::UpdateItemActions();
  EnableEntryCommand(aExportList(), IsExtractMetadata(),
                     bool(TfmBaseHostWithList::ExportListHook()),
                     QStringLiteral("ShowExportWizard"));
}

bool TLFGUndoFilesFrame::IsEditEnabled() const {
  return !EditMode() && tlItems()->FocusedNode();
}

bool TLFGUndoFilesFrame::IsDropEnabled() const {
  return !EditMode() && ItemCount() > 0;
}

bool TTableSpaceDataFilesFrame::IsEditEnabled() const {
  return !EditMode() && tlItems()->FocusedNode();
}

bool TTableSpaceDataFilesFrame::IsDropEnabled() const {
  if (!EditMode())
    return ItemCount() > 0;
  // With two files one may be dropped, with one left none may, so an existing tablespace keeps its
  // last file.
  return tlItems()->FocusedNode() && ItemCount() > 1;
}
