/*
 * Shows the table properties frame in a modal dialog and commits the table when OK is pressed.
 * ShowTablePropertiesDialog drives it: unsaved edits in an open editor are settled first, then
 * SetDatabase, EditTable and the modal run follow in that order. The commit happens in done(),
 * which keeps the dialog open on failure and tells the explorer of a new name on success.
 */
#include "objecteditors/TablePropF.h"

#include "foundation/forms/krDialogs.h"
#include "frames/CommonFunx.h"
#include "metadata/MySQLMetaDatabase.h"
#include "objecteditors/DBDependObjF.h"
#include "objecteditors/TablePropFm.h"
#include "shell/OkCancelFr.h"
#include "shell/WinManager.h"

#include <QApplication>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

TfmTableProp::TfmTableProp(QWidget *owner) : TfmDialog(owner) {
  setObjectName(QStringLiteral("fmTableProp"));
  setWindowTitle(QStringLiteral("Table Properties"));
  FfrmTableProp = CreateFrame<TfrmTableProp>(this);
  FfrmOkCancel = CreateFrame<TOkCancelFrame>(this);
  FfrmOkCancel->setObjectName(QStringLiteral("frmOkCancel"));
  auto *layout = new QVBoxLayout(this);
  layout->addWidget(FfrmTableProp);
  layout->addStretch(1);
  layout->addWidget(FfrmOkCancel, 0, Qt::AlignRight);
  FfrmOkCancel->buOK()->setDefault(true);
  // The frame reports after each user change whether its values can be accepted, and OK follows
  // that answer.
  FfrmTableProp->OnTablePropChange = [this](QObject *, bool canClose) {
    FfrmOkCancel->buOK()->setEnabled(canClose);
  };
}

void TfmTableProp::SetDatabase(TMyDatabase *database) {
  FDatabase = database;
  FfrmTableProp->SetDatabase(database);
}

bool TfmTableProp::EditTable(const QString &tableName) {
  setWindowTitle(QStringLiteral("Table '%1' properties").arg(tableName));
  // The name list is brought up to date first, so that a table created meanwhile can be found.
  if (FDatabase)
    FDatabase->Tables()->RefreshNamesIfNeed();
  FTableName = tableName;
  FTableInfo = FDatabase ? FDatabase->Tables()->FindByName(tableName) : nullptr;
  if (!FTableInfo)
    return false;
  // May throw when the server fails; ShowTablePropertiesDialog catches it and does not open the
  // dialog.
  FTableInfo->Refresh();
  FfrmTableProp->EditTable(FTableInfo);
  // At least 480 wide; the height is the frame plus the button row plus 8 pixels of spacing.
  resize(std::max(width(), 480),
         FfrmTableProp->GetFrameHeight() + FfrmOkCancel->sizeHint().height() + 8);
  return true;
}

void TfmTableProp::done(int result) {
  // Any result other than OK goes straight to the base class, and nothing is written to the table.
  if (result == mrOk && FTableInfo) {
    try {
      FfrmTableProp->SaveTableInfo(FTableInfo);
      FTableInfo->Commit();
    } catch (...) {
      // the table shows the server's state again; the fields keep the user's values
      FTableInfo->Rollback();
      HandleObjectException(std::current_exception());
      // The first error has already been shown, so a second one from this reload is dropped.
      try {
        FTableInfo->Refresh();
      } catch (...) {
      }
      // Returning without the base call keeps the dialog open for another try.
      return;
    }
    // A new name reaches the explorer and the table's open editor before
    // anything looks the table up again.
    const QString newName = FTableInfo->Name();
    TfmDBDependObj::TExplorerLinks &links = TfmDBDependObj::ExplorerLinks();
    // FTableName is the name at loading time. Going from orders to orders_old is one RenameObject
    // call when that link is set, otherwise a removal of orders and an addition of orders_old.
    if (newName != FTableName && links.RenameObject) {
      links.RenameObject(FTableName, newName, 1, FDatabase);
    } else if (newName != FTableName) {
      if (links.RemoveObject)
        links.RemoveObject(FTableName, 1, FDatabase);
      if (links.AddObject)
        links.AddObject(newName, 1, FDatabase);
    }
    if (links.RefreshSubObjects)
      links.RefreshSubObjects(newName, FDatabase);
  }
  TfmDialog::done(result);
}

bool ShowTablePropertiesDialog(const QString &tableName, TManagerDatabase *database) {
  // The cast gives null for a null pointer and for a database of another class; both end with
  // false.
  auto *db = qobject_cast<TMyDatabase *>(database);
  if (!db)
    return false;
  // What the dialog commits is read into the table's open editor again:
  // edits there not yet saved are asked about first.
  // (Saved, they may have renamed the table.)
  QString name = tableName;
  if (QPointer<TfmBaseDBDependObject> editor =
          qobject_cast<TfmBaseDBDependObject *>(FindObjectWindow(tableName, 1, db, false))) {
    // The question can close the editor, so it is held in a QPointer and tested again before its
    // name is read.
    if (!editor->CheckSaveBeforeSwitch(false))
      return false;
    if (editor)
      name = editor->ObjectName();
  }
  // The dialog is owned here, so every return path frees it.
  std::unique_ptr<TfmTableProp> dialog(CreateForm<TfmTableProp>(QApplication::activeWindow()));
  dialog->SetDatabase(db);
  try {
    if (!dialog->EditTable(name))
      return false;
  } catch (...) {
    HandleObjectException(std::current_exception());
    return false;
  }
  if (RunModalDialog(dialog.get()) != mrOk)
    return false;
  // The name is asked from the table object, still reachable through the live dialog, since OK may
  // have changed it.
  if (TfmDBDependObj::ExplorerLinks().CascadeRefreshSubObject)
    TfmDBDependObj::ExplorerLinks().CascadeRefreshSubObject(dialog->TableInfo()->Name(), QString(),
                                                            -1, nullptr, db);
  return true;
}
