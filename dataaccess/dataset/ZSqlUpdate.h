#pragma once

// Hand-written INSERT, UPDATE and DELETE statements for a dataset whose
// changes the generated statements cannot or should not write. Parameters
// are a colon and a name; OLD_ and NEW_ before a field name choose the value
// before or after the change, and every value goes in as a SQL literal.

#include "platform/db/DB.h"
#include "platform/rtl/Classes.h"

#include <QString>

class TZDataset;

class TZSqlUpdate : public TComponent {
  Q_OBJECT
public:
  explicit TZSqlUpdate(QObject *AOwner = nullptr);
  ~TZSqlUpdate() override;

  TZDataset *DataSet() const { return FDataset; }
  void SetDataSet(TZDataset *Value) { FDataset = Value; }
  const QString &DeleteSql() const { return FDeleteSql; }
  void SetDeleteSql(const QString &Value) { SetSql(ukDelete, Value); }
  const QString &InsertSql() const { return FInsertSql; }
  void SetInsertSql(const QString &Value) { SetSql(ukInsert, Value); }
  const QString &ModifySql() const { return FModifySql; }
  void SetModifySql(const QString &Value) { SetSql(ukModify, Value); }
  QString GetSql(TUpdateKind UpdateKind) const;
  void SetSql(TUpdateKind UpdateKind, const QString &Value);
  bool ParamCheck() const { return FParamCheck; }
  void SetParamCheck(bool Value);
  TParams *Params() { return &FParams; }
  void SetParams(const TParams *Value) { FParams.AssignValues(Value); }
  int ParamCount() const { return FParams.Count(); }
  // The statement last prepared for a kind of change.
  QString PreparedSql(TUpdateKind UpdateKind) const;

  void Apply(TUpdateKind UpdateKind);
  void ExecSql(TUpdateKind UpdateKind);
  void PrepareStatement(TUpdateKind UpdateKind);

private:
  void RebuildParams();

  QString FDeleteSql, FInsertSql, FModifySql;
  QString FDeleteQuery, FInsertQuery, FModifyQuery;
  TZDataset *FDataset = nullptr;
  bool FParamCheck = false;
  TParams FParams;
};
