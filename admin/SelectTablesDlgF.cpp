#include "admin/SelectTablesDlgF.h"

#include "foundation/forms/krDialogs.h"
#include "frames/MySelectObjectsFm.h"
#include "shell/OkCancelFr.h"

#include <QFrame>
#include <QPushButton>
#include <QVBoxLayout>

namespace {
constexpr int TablesKind = 2;
}

TfmSelectTablesDlg::TfmSelectTablesDlg(QWidget *owner) : TfmDialog(owner) {
  setObjectName(QStringLiteral("fmSelectTablesDlg"));
  setWindowTitle(QStringLiteral("Select tables..."));
  auto *layout = new QVBoxLayout(this);
  layout->setContentsMargins(8, 8, 8, 8);
  FfrmMetaObjects = CreateFrame<TMySelectObjectsFrame>(this);
  FfrmMetaObjects->setObjectName(QStringLiteral("frmMetaObjects"));
  layout->addWidget(FfrmMetaObjects, 1);
  FlaLine = new QFrame(this);
  FlaLine->setObjectName(QStringLiteral("laLine"));
  FlaLine->setFrameShape(QFrame::HLine);
  FlaLine->setFrameShadow(QFrame::Sunken);
  layout->addWidget(FlaLine);
  FOkCancelFrame1 = CreateFrame<TOkCancelFrame>(this);
  FOkCancelFrame1->setObjectName(QStringLiteral("OkCancelFrame1"));
  FOkCancelFrame1->buOK()->setDefault(true);
  layout->addWidget(FOkCancelFrame1, 0, Qt::AlignRight);
  resize(520, 400);
}

void TfmSelectTablesDlg::SetDatabase(TManagerDatabase *database) {
  FfrmMetaObjects->SetDatabase(database);
  FfrmMetaObjects->SetObjectsType(TablesKind);
}

QStringList TfmSelectTablesDlg::SelectedTables() const {
  QStringList names;
  FfrmMetaObjects->GetObjects(TablesKind, &names, false);
  return names;
}

bool SelectTablesDialog(TManagerDatabase *database, QStringList *names) {
  if (!names)
    return false;
  auto *dialog = CreateForm<TfmSelectTablesDlg>(nullptr);
  dialog->SetDatabase(database);
  const bool ok = RunModalDialog(dialog) == mrOk;
  if (ok)
    *names << dialog->SelectedTables();
  dialog->Free();
  return ok;
}
