#pragma once

#include "exportlib/formats/ADO_Outfeed4Database.h"

#include <vector>

enum TAccessFileVersion : uint8_t { afvAccess2003, afvAccess2007, afvAccess2013 };

// The database file could not be created (no data provider).
class EAccessCreateDataBase : public Exception {
public:
  using Exception::Exception;
};

// The table an Access export would make: column definitions, names and the
// insert parameters' types.
struct TAccessTableLayout {
  QStringList Definitions; // name + " " + type
  QStringList Names;
  QStringList Params; // ":PARAM0", ...
  std::vector<TOutfeedFieldType> ParamTypes;
  QString CreateSQL;
  QString InsertSQL;
};

// Brackets a name for Access SQL: one enclosing pair is taken off, and a "]"
// inside is doubled so that it cannot end the bracket.
QString AccessBracketName(const QString &name);

// Writes the rows into a table of an Access database. Linux has no provider
// that writes Access files and no Access to print them: the table layout,
// names and connection text are made as the format asks, then the run stops
// with EAccessCreateDataBase before any row, and printing raises its error.
class TADO_Outfeed4Access : public TOutfeed4Database {
  Q_OBJECT
  Q_PROPERTY(QString TableName READ TableName WRITE SetTableName)
  Q_PROPERTY(bool AutoCreateDatabase READ AutoCreateDatabase WRITE SetAutoCreateDatabase)
  Q_PROPERTY(bool AutoCreateTable READ AutoCreateTable WRITE SetAutoCreateTable)
  Q_PROPERTY(bool DateTimeAsNvarchar READ DateTimeAsNvarchar WRITE SetDateTimeAsNvarchar)
  Q_PROPERTY(bool LargeIntAsText READ LargeIntAsText WRITE SetLargeIntAsText)
  Q_PROPERTY(bool ShowFile READ ShowFile WRITE SetShowFile)
  Q_PROPERTY(bool PrintFile READ PrintFile WRITE SetPrintFile)
public:
  explicit TADO_Outfeed4Access(QObject *AOwner = nullptr);

  // Never stored in option files.
  const QString &Password() const { return FPassword; }
  void SetPassword(const QString &value) { FPassword = value; }
  bool DateTimeAsNvarchar() const { return FDateTimeAsNvarchar; }
  void SetDateTimeAsNvarchar(bool value) { FDateTimeAsNvarchar = value; }
  bool LargeIntAsText() const { return FLargeIntAsText; }
  void SetLargeIntAsText(bool value) { FLargeIntAsText = value; }
  TAccessFileVersion FileVersion() const { return FFileVersion; }
  void SetFileVersion(TAccessFileVersion value) { FFileVersion = value; }

  // The layout of the current run's columns (valid from BeginExport on).
  TAccessTableLayout TableLayout();
  // The provider's connection text for a database file.
  QString ConnectionString(const QString &fileName) const;

  // Printing the table needs Access itself: always its error here.
  [[noreturn]] void PrintTable() const;

  void BeginExport() override;
  void ShowResult() override;
  void SaveProperties(TQIniFile *iniFile) override;
  void LoadProperties(TQIniFile *iniFile) override;

private:
  TAccessFileVersion FFileVersion = afvAccess2003;
  QString FPassword;
  bool FDateTimeAsNvarchar = false;
  bool FLargeIntAsText = true;
};
