#pragma once

#include "reports/BaseViewReportF.h"

// The stored-report window of MySQL databases.
class TfmMyViewReport : public TfmBaseViewReport {
  Q_OBJECT
public:
  explicit TfmMyViewReport(QObject *owner = nullptr);
  void aEditReportExecute() override;
  void ShowSQLHelp() override;
};

// The MySQL explorer's open command: the report in a window of its own (an
// open one brought forward); a report that does not load closes its window.
void ShowStoredReport(const QString &name, int kind, TManagerDatabase *database);
