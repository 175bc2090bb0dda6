/*
 * Lets the user tick tables of one database in an object chooser and hands the names back as a
 * list. SelectTablesDialog creates the form, binds the database, runs it modally and copies the
 * names out before freeing it. The list is filled once per SetDatabase: the flag FFilled is
 * cleared there and checked by the show event and by FillTables.
 */
#include "admin/SelectTablesDlgF.h"

#include "foundation/forms/krDialogs.h"
#include "frames/CommonFunx.h"
#include "frames/MySelectObjectsFm.h"
#include "shell/OkCancelFr.h"

#include <QFrame>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

namespace {
// The object type passed both when the chooser is filled and when it is read; the two calls must
// agree.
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
  FDatabase = database;
  // FFilled starts out true, so a dialog shown without a database loads nothing; binding one
  // clears it and asks for a fill.
  FFilled = false;
  if (isVisible())
    FillTables();
}

void TfmSelectTablesDlg::showEvent(QShowEvent *event) {
  TfmDialog::showEvent(event);
  if (FFilled)
    return;
  // After the dialog has painted: the waiting panel needs it shown.
  const QPointer<TfmSelectTablesDlg> alive(this);
  QMetaObject::invokeMethod(
      this,
      [alive] {
        if (alive)
          alive->FillTables();
      },
      Qt::QueuedConnection);
}

void TfmSelectTablesDlg::FillTables() {
  if (FFilled)
    return;
  // Set before the load, so a second call arriving while the server is awaited returns at once. A
  // failed load is not repeated until SetDatabase is called again.
  FFilled = true;
  std::exception_ptr error;
  try {
    FfrmMetaObjects->SetDatabase(FDatabase);
    FfrmMetaObjects->SetObjectsType(TablesKind);
  } catch (...) {
    error = std::current_exception();
  }
  // The box runs outside the catch block: its own events may raise again.
  if (error)
    ShowErrorBox(ExceptionMessage(error));
}

QStringList TfmSelectTablesDlg::SelectedTables() const {
  QStringList names;
  FfrmMetaObjects->GetObjects(TablesKind, &names, false);
  return names;
}

bool SelectTablesDialog(TManagerDatabase *database, QStringList *names) {
  if (!names)
    return false;
  // The names must be read before Free, because they come from the dialog's own chooser.
  auto *dialog = CreateForm<TfmSelectTablesDlg>(nullptr);
  dialog->SetDatabase(database);
  const bool ok = RunModalDialog(dialog) == mrOk;
  if (ok)
    *names << dialog->SelectedTables();
  dialog->Free();
  return ok;
}
