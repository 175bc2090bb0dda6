/*
 * Reads, stores and edits the SQL of a designer's query component and refreshes its field list.
 * EditQueryText changes a caller's string and touches no component, while SetQueryText is the step
 * that stores a text. A hook, once set, answers in place of the modal builder.
 */
#include "reports/MyEditReportF.h"

#include "appcore/forms/SqlReferenceTopics.h"
#include "foundation/forms/krDialogs.h"
#include "platform/db/DB.h"
#include "platform/report/Report.h"
#include "sqlwindows/MySQLBuilderF.h"
#include "reports/frx_ZMyComponents.h"

std::function<bool(TManagerDatabase *, QString &, QWidget *)> &EditReportQueryHook() {
  // One function-local object serves all designer windows. It is returned by reference, so
  // assigning to the result installs or clears the hook.
  static std::function<bool(TManagerDatabase *, QString &, QWidget *)> hook;
  return hook;
}

TfmMyEditReport::TfmMyEditReport(QObject *owner) : TfmBaseEditReport(owner) {
  setObjectName(QStringLiteral("fmMyEditReport"));
  new TfrxZMyComponents(this);
}

void TfmMyEditReport::ShowSQLHelp() {
  ShowSqlReferenceTopic(7);
}

void TfmMyEditReport::SetQueryText(TReportDataComponent *query, const QString &text) {
  if (query && query->HasSQL())
    query->SetSQL(text);
}

QStringList TfmMyEditReport::GetQuerySQL(TReportDataComponent *query) {
  if (!query || !query->HasSQL())
    return {};
  // Blank lines are kept: "a\n\nb" gives three entries, the middle one empty.
  return query->SQL().split(QLatin1Char('\n'));
}

bool TfmMyEditReport::EditQueryText(TManagerDatabase *database, QString &text) {
  if (!database)
    return false;
  if (EditReportQueryHook())
    return EditReportQueryHook()(database, text, this);
  return ExecuteModalSQLBuilder(database, text, this);
}

void TfmMyEditReport::UpdateQueryFields(TReportDataComponent *query) {
  auto *custom = qobject_cast<TReportCustomQuery *>(query);
  if (!custom)
    return;
  try {
    // the field list of the query's result, without its rows
    if (auto *my = qobject_cast<TfrxZMyQuery *>(query)) {
      // A MySQL query reads its field definitions directly, so the open and close cycle below is
      // left to other query classes.
      my->ReadFieldDefs();
      return;
    }
    QString error;
    if (!custom->PrepareData(error))
      throw Exception(error);
    if (TDataSet *data = custom->QueryDataSet()) {
      data->Close();
      data->Open();
      data->Close();
    }
  } catch (const Exception &e) {
    ShowErrorMessage(e.Message());
  }
}
