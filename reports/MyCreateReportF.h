#pragma once

#include "reports/BaseCreateReportF.h"

class TMyDatabase;

// The query texts of the MySQL Create Report wizard (the modal SQL
// builder; tests answer it).
std::function<bool(TManagerDatabase *database, QString &text, QWidget *owner)> &
CreateReportQueryHook();

// The type names of the report components the wizard makes for MySQL
// databases (as the report templates name them).
QString MyReportDatabaseComponentType();
QString MyReportQueryComponentType();

// The Create Report wizard of MySQL databases: the report table brnreports
// and the MySQL database and query components.
class TfmMyCreateReport : public TfmBaseCreateReport {
  Q_OBJECT
public:
  explicit TfmMyCreateReport(QObject *owner = nullptr);

  TMyDatabase *MyDatabase() const;
  bool MyRepositoryWasCreated() const { return FRepositoryWasCreated; }
  // A report table made here or converted to UTF8 by the check.
  bool RepositoryWasCreated() const override {
    return TfmBaseCreateReport::RepositoryWasCreated() || FRepositoryWasCreated;
  }

  void CreateReportTable() override;
  bool CheckReportTable() override;
  TReportCustomDatabase *CreateDatabaseComponent(TManagerDatabase *database,
                                                 TReportDataPage *owner) override;
  TReportCustomQuery *CreateQueryComponent(TReportDataPage *owner) override;
  bool EditQueryText(TManagerDatabase *database, QString &text) override;
  void UpdateQueryFields(TReportDataComponent *query) override;
  QStringList GetQueryFieldDefs(TReportDataComponent *query) override;

protected:
  void closeEvent(QCloseEvent *event) override;

private:
  bool FRepositoryWasCreated = false;
};

// The MySQL explorer's entry: the settings' report name template numbered
// to a name no report of the database has.
bool CreateMyReport(TManagerDatabase *database, bool openAfter);
