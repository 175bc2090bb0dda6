#pragma once

// The dataset over a MySQL session: rows come from the MySQL direct query,
// the columns' origins from the result's metadata, defaults and keys from
// the server's column and key lists, identifiers in backquotes.

#include "dataaccess/dataset/ZQuery.h"
#include "dataaccess/direct/ZDirMySql.h"

class TZMySqlQuery : public TZDataset {
  Q_OBJECT
public:
  explicit TZMySqlQuery(QObject *AOwner = nullptr);
  ~TZMySqlQuery() override;

  TDirMySqlQuery *MySqlQuery() const { return static_cast<TDirMySqlQuery *>(FQuery.get()); }

protected:
  void FetchNextRecord() override;
  void DefineTableDefs() override;
  bool GetFieldRealName(int FieldNum, QString &Database, QString &OrgTableName,
                        QString &OrgFieldName) override;
  QString ProcessIdent(const QString &Value) override;
};
