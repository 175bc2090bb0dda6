#pragma once

// The report designer window of MySQL databases: the query of a report is
// edited in the modal SQL builder.

#include "reports/BaseEditReportF.h"

#include <functional>

class TfmMyEditReport : public TfmBaseEditReport {
  Q_OBJECT
public:
  explicit TfmMyEditReport(QObject *owner = nullptr);

  void ShowSQLHelp() override;
  void SetQueryText(TReportDataComponent *query, const QString &text) override;
  QStringList GetQuerySQL(TReportDataComponent *query) override;
  // False without a database.
  bool EditQueryText(TManagerDatabase *database, QString &text) override;
  // Runs the query once so that its field list is current.
  void UpdateQueryFields(TReportDataComponent *query) override;
};

// The hook the designer's Edit Query runs the text through (the modal SQL
// builder by default; tests answer it).
std::function<bool(TManagerDatabase *database, QString &text, QWidget *owner)> &
EditReportQueryHook();
