#include "objecteditors/TablePropF.h"

#include "foundation/forms/krDialogs.h"
#include "frames/CommonFunx.h"
#include "metadata/MySQLMetaDatabase.h"
#include "objecteditors/DBDependObjF.h"
#include "objecteditors/TablePropFm.h"
#include "shell/OkCancelFr.h"

#include <QApplication>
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
  if (FDatabase)
    FDatabase->Tables()->RefreshNamesIfNeed();
  FTableInfo = FDatabase ? FDatabase->Tables()->FindByName(tableName) : nullptr;
  if (!FTableInfo)
    return false;
  FTableInfo->Refresh();
  FfrmTableProp->EditTable(FTableInfo);
  resize(std::max(width(), 480),
         FfrmTableProp->GetFrameHeight() + FfrmOkCancel->sizeHint().height() + 8);
  return true;
}

void TfmTableProp::done(int result) {
  if (result == mrOk && FTableInfo) {
    try {
      FfrmTableProp->SaveTableInfo(FTableInfo);
      FTableInfo->Commit();
    } catch (...) {
      // the table shows the server's state again; the fields keep the user's values
      FTableInfo->Rollback();
      HandleObjectException(std::current_exception());
      try {
        FTableInfo->Refresh();
      } catch (...) {
      }
      return;
    }
    if (TfmDBDependObj::ExplorerLinks().RefreshSubObjects)
      TfmDBDependObj::ExplorerLinks().RefreshSubObjects(FTableInfo->Name(), FDatabase);
  }
  TfmDialog::done(result);
}

bool ShowTablePropertiesDialog(const QString &tableName, TManagerDatabase *database) {
  auto *db = qobject_cast<TMyDatabase *>(database);
  if (!db)
    return false;
  std::unique_ptr<TfmTableProp> dialog(CreateForm<TfmTableProp>(QApplication::activeWindow()));
  dialog->SetDatabase(db);
  try {
    if (!dialog->EditTable(tableName))
      return false;
  } catch (...) {
    HandleObjectException(std::current_exception());
    return false;
  }
  if (RunModalDialog(dialog.get()) != mrOk)
    return false;
  const QString newName = dialog->TableInfo()->Name();
  TfmDBDependObj::TExplorerLinks &links = TfmDBDependObj::ExplorerLinks();
  if (newName != tableName && links.RenameObject) {
    links.RenameObject(tableName, newName, 1, db);
  } else if (newName != tableName) {
    if (links.RemoveObject)
      links.RemoveObject(tableName, 1, db);
    if (links.AddObject)
      links.AddObject(newName, 1, db);
  } else if (links.CascadeRefreshSubObject) {
    links.CascadeRefreshSubObject(tableName, QString(), -1, nullptr, db);
  }
  return true;
}
