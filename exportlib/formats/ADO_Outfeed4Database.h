#pragma once

#include "exportlib/core/Outfeed4.h"

// Exports into a database instead of a file: a database name in place of a
// file name, switches to create the database and the table, and a run
// without an output stream.
class TOutfeed4Database : public TOutfeed4 {
  Q_OBJECT
  Q_PROPERTY(QString DatabaseName READ DatabaseName WRITE SetDatabaseName)
  Q_PROPERTY(QStringList Captions READ Captions WRITE SetCaptions)
  Q_PROPERTY(bool AllowCaptions READ AllowCaptions WRITE SetAllowCaptions)
  Q_PROPERTY(QStringList ColumnsLength READ ColumnsLength WRITE SetColumnsLength)
  Q_PROPERTY(TOutfeedFormats *Formats READ Formats WRITE SetFormats)
  Q_PROPERTY(QStringList UserFormats READ UserFormats WRITE SetUserFormats)
public:
  explicit TOutfeed4Database(QObject *AOwner = nullptr);

  // Stamps the name when asked, runs the export, then shows the result;
  // the name the run wrote stays in ExportedDatabaseName.
  void Execute() override;
  void SaveProperties(TQIniFile *iniFile) override;
  void LoadProperties(TQIniFile *iniFile) override;

  const QString &DatabaseName() const { return FDatabaseName; }
  void SetDatabaseName(const QString &value) { FDatabaseName = value; }
  const QString &ExportedDatabaseName() const { return FExportedDatabaseName; }
  const QString &TableName() const { return FTableName; }
  void SetTableName(const QString &value) { FTableName = value; }
  bool AutoCreateDatabase() const { return FAutoCreateDatabase; }
  void SetAutoCreateDatabase(bool value) { FAutoCreateDatabase = value; }
  bool AutoCreateTable() const { return FAutoCreateTable; }
  void SetAutoCreateTable(bool value) { FAutoCreateTable = value; }
  bool ShowFile() const { return FShowFile; }
  void SetShowFile(bool value) { FShowFile = value; }
  bool PrintFile() const { return FPrintFile; }
  void SetPrintFile(bool value) { FPrintFile = value; }
  bool AppendDateTimeToDatabaseName() const { return FAppendDateTimeToDatabaseName; }
  void SetAppendDateTimeToDatabaseName(bool value) { FAppendDateTimeToDatabaseName = value; }

private:
  QString FDatabaseName;
  QString FOldDatabaseName;
  QString FExportedDatabaseName;
  QString FTableName;
  bool FAutoCreateDatabase = false;
  bool FAutoCreateTable = false;
  bool FShowFile = false;
  bool FPrintFile = false;
  bool FAppendDateTimeToDatabaseName = false;
};
