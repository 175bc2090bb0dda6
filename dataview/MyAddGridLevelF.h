#pragma once

// The MySQL form of the add-level wizard: the database's tables (or those
// whose foreign keys point to the master's table), the foreign keys between
// them, the columns of a query found by running it with LIMIT 0, and the
// test of the bound query.

#include "dataview/BaseAddGridLevelF.h"

#include <functional>

class TMyDatabase;
class TZMySqlQuery;

// The query text that returns its columns without rows: unchanged when it
// has a LIMIT, cut before a UNION, with " LIMIT 0" appended or "LIMIT 0 "
// put before an OFFSET, PROCEDURE, FOR UPDATE or LOCK IN SHARE MODE.
// Changed says whether the text differs from the given one.
QString LimitZeroQuery(const QString &SQL, bool &Changed);

class TfmMyAddGridLevel : public TfmBaseAddGridLevel {
  Q_OBJECT
public:
  explicit TfmMyAddGridLevel(QWidget *owner = nullptr);
  ~TfmMyAddGridLevel() override;

  TMyDatabase *MyDatabase() const;
  TZMySqlQuery *SqlTest() const { return FSqlTest; }

  void SelectForeignKey(const QString &Name) override;
  void FillTables() override;
  void FillQueryFields(const QString &SQL) override;
  void FillForeignKeys(const QString &MasterTable, const QString &DetailTable) override;
  void TestParamQuery(const QString &SQL) override;
  QString QuoteName(const QString &Name) const override;
  QString ParamName(const QString &MasterColumn) const override;
  bool HasTable(const QString &Name) const override;

  // The modal query builder of a database over a text: true with the built
  // text on OK. Bound at start-up; without it the Query Builder button is
  // disabled with a hint.
  using TQueryBuilderHook =
      std::function<bool(TManagerDatabase *Database, QString &SQL, QWidget *Owner)>;
  static TQueryBuilderHook &QueryBuilderHook();
  void buQueryBuilderClick();

protected:
  void FormCreate() override;

private:
  // The table's foreign keys that point to the master table of this
  // database (or name no database).
  QStringList KeysToMaster(const QString &DetailTable, const QString &MasterTable) const;

  TZMySqlQuery *FSqlTest;
  bool FTablesRefreshed = false;
};
