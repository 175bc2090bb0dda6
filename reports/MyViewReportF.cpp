/*
 * Shows stored reports of MySQL databases in windows of their own. Opening looks for a window that
 * already has the report, and otherwise creates one, loads the report into it and ends the loading
 * state.
 */
#include "reports/MyViewReportF.h"

#include "appcore/forms/SqlReferenceTopics.h"

#include "metadata/BaseMeta.h"
#include "metadata/MySQLMetaDatabase.h"
#include "platform/ui/BarManager.h"
#include "shell/WinManager.h"

TfmMyViewReport::TfmMyViewReport(QObject *owner) : TfmBaseViewReport(owner) {
  setObjectName(QStringLiteral("fmViewReport"));
  bmBar1()->SetCaption(QStringLiteral("Tools"));
}

void TfmMyViewReport::aEditReportExecute() {
  // the designer gets the database only when it is a MySQL one
  EditInDesigner(qobject_cast<TMyDatabase *>(ManagerDatabase()));
}

void TfmMyViewReport::ShowSQLHelp() {
  ShowSqlReferenceTopic(7);
}

void ShowStoredReport(const QString &name, int kind, TManagerDatabase *database) {
  // A missing database, report collection or report makes the call do nothing, before any window
  // is created.
  if (!database || !database->Reports() || !database->Reports()->FindByName(name, kind))
    return;
  // Name, kind and database together identify an open report, so the same name in another database
  // gets its own window.
  if (TfmBaseViewReport *open = FindReportWindow(name, kind, database)) {
    ShowInFront(open);
    return;
  }
  auto *window = CreateForm<TfmMyViewReport>();
  if (!window->EditReport(name, database, kind)) {
    window->StillClose();
    return;
  }
  window->EndLoading();
  EnforceEditorsLimit();
}
