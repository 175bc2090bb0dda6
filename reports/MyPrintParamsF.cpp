/*
 * Runs the printing options dialog and sends the chosen parts of one object to a report. The three
 * entry points share one helper that fills the dialog with a name, a type and either a host or a
 * database. The dialog's buttons end in a single method that collects the ticked boxes into a bit
 * set and picks the report call by mode and by whether a host is set.
 */
#include "reports/MyPrintParamsF.h"

#include "foundation/forms/krDialogs.h"
#include "metadata/MySQLMetaDatabase.h"
#include "reports/MyFRModule.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>

using namespace BaseFRModule;

// The one reporter lives in a function-local static and is handed out by reference, so a caller
// can assign to it. It starts as an empty function, which tests as false in Report.
TPrintParamsReporter &PrintParamsReporter() {
  static TPrintParamsReporter reporter;
  return reporter;
}

TfmMyPrintParams::TfmMyPrintParams(QObject *owner)
    : TfmBasePrintParams(owner), FcbForeignKeys(new QCheckBox(QStringLiteral("Foreign keys"))) {
  setObjectName(QStringLiteral("fmMyPrintParams"));
  FcbForeignKeys->setObjectName(QStringLiteral("cbForeignKeys"));
  FcbForeignKeys->setChecked(false);
  // The box goes into row 2, column 0 of the base dialog's grid. The static cast is unchecked and
  // relies on that layout being a QGridLayout.
  static_cast<QGridLayout *>(FgbCategories->layout())->addWidget(FcbForeignKeys, 2, 0);
}

TMyDatabase *TfmMyPrintParams::Database() const {
  return qobject_cast<TMyDatabase *>(ManagerDatabase());
}

void TfmMyPrintParams::SetDatabase(TMyDatabase *value) {
  SetManagerDatabase(value);
}

void TfmMyPrintParams::CollectPrintOptions() {
  TfmBasePrintParams::CollectPrintOptions();
  // The base class collects its own boxes first; this bit is then added to the same set.
  if (FcbForeignKeys->isChecked())
    FObjectsForPrint |= PrintOptionBit(poForeignKeys);
}

void TfmMyPrintParams::ObjectTypeChanged(int objectType) {
  // Enabling also ticks and disabling also unticks, so a change of type discards what the user had
  // chosen. Type 2 ticks all four boxes below, type 28 just the fields box.
  auto offer = [](QCheckBox *box, bool enabled) {
    box->setEnabled(enabled);
    box->setChecked(enabled);
  };
  const bool table = objectType == 2;
  offer(FcbFields, table || objectType == 26 || objectType == 27 || objectType == 28);
  offer(FcbIndices, table);
  offer(FcbForeignKeys, table);
  offer(FcbDescription, table || objectType == 26 || objectType == 27 || objectType == 137);
  FcbDDL->setEnabled(objectType != 60);
}

// The options are collected before any branch, so each target sees the current boxes. Mode 0
// designs, 1 previews, and another value prints; a host wins over the database.
void TfmMyPrintParams::Report(int mode) {
  CollectPrintOptions();
  // A reporter that has been set replaces the module's procedures entirely. It is called outside
  // the try block, so its exceptions reach the caller.
  if (PrintParamsReporter()) {
    PrintParamsReporter()(ObjectName(), ObjectType(), ObjectsForPrint(), mode, Database(), FHost);
    return;
  }
  try {
    if (FHost)
      HostObjectReport(ObjectName(), ObjectType(), ObjectsForPrint(), mode, FHost);
    else if (mode == 1)
      PreviewObjectReport(ObjectName(), ObjectType(), ObjectsForPrint(), Database());
    else if (mode == 0)
      DesignObjectReport(ObjectName(), ObjectType(), ObjectsForPrint(), Database());
    else
      PrintObjectReport(ObjectName(), ObjectType(), ObjectsForPrint(), Database());
  } catch (const Exception &e) {
    ShowErrorMessage(e.Message());
  }
}

void TfmMyPrintParams::buOkClick() {
  Report(1);
}

void TfmMyPrintParams::buDesignClick() {
  Report(0);
}

void TfmMyPrintParams::buPrintClick() {
  Report(2);
}

namespace {

void RunPrintParams(const QString &name, int type, TMyDatabase *db, TMyHost *host) {
  auto *dialog = CreateForm<TfmMyPrintParams>(nullptr);
  // The guard turns null if the dialog is destroyed while its modal loop runs; without it the Free
  // below could act on a deleted object.
  const QPointer<TfmMyPrintParams> guard(dialog);
  if (host)
    dialog->SetHost(host);
  else
    dialog->SetDatabase(db);
  dialog->SetObjectName(name);
  dialog->SetObjectType(type);
  RunModalDialog(dialog);
  if (guard)
    dialog->Free();
}

} // namespace

void ShowPrintServerObjectParams(const QString &ObjectName, int ObjectType, TMyHost *Host) {
  RunPrintParams(ObjectName, ObjectType, nullptr, Host);
}

void ShowPrintTableParams(const QString &ObjectName, TMyDatabase *Database) {
  RunPrintParams(ObjectName, 2, Database, nullptr);
}

void ShowPrintObjectParams(const QString &ObjectName, int ObjectType, TMyDatabase *Database) {
  RunPrintParams(ObjectName, ObjectType, Database, nullptr);
}
