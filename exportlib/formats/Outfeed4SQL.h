#pragma once

#include "exportlib/core/Outfeed4.h"

#include <functional>

enum TOutfeedScriptType : uint8_t { qstAnsi, qstDB2, qstIB, qstMS, qstMy, qstOra, qstPg };

// Writes the rows as an SQL script in one of seven dialects: an optional
// CREATE TABLE, one INSERT per record or one for all of them, and commits
// every so many records or at the end.
//
// Every value is a literal that the target reads back as it was: strings
// are escaped as the dialect needs (for MySQL as the client library escapes
// them, so a backslash or quote in the data never ends a literal early),
// binary values are hexadecimal or the dialect's binary form of their
// bytes, exact decimals and integers keep every digit, and dates are
// written year first. A value too long for the dialect's binary literal
// stops the run with an error naming the column, instead of writing a
// placeholder in place of the data.
class TOutfeed4SQL : public TOutfeed4FormatTextSQL {
  Q_OBJECT
  Q_PROPERTY(bool CommitAfterScript READ CommitAfterScript WRITE SetCommitAfterScript)
  Q_PROPERTY(bool CreateTable READ CreateTable WRITE SetCreateTable)
  Q_PROPERTY(bool IdentityInsert READ IdentityInsert WRITE SetIdentityInsert)
  Q_PROPERTY(QChar StatementTerm READ StatementTerm WRITE SetStatementTerm)
  Q_PROPERTY(int CommitRecCount READ CommitRecCount WRITE SetCommitRecCount)
  Q_PROPERTY(QString CommitStatement READ CommitStatement WRITE SetCommitStatement)
  Q_PROPERTY(QString TableName READ TableName WRITE SetTableName)
  Q_PROPERTY(int CustomScriptType READ CustomScriptTypeValue WRITE SetCustomScriptTypeValue)
  Q_PROPERTY(int IBDialect READ IBDialect WRITE SetIBDialect)
  Q_PROPERTY(bool MultipleInsert READ MultipleInsert WRITE SetMultipleInsert)
  Q_PROPERTY(bool BinaryAsHex READ BinaryAsHex WRITE SetBinaryAsHex)
  Q_PROPERTY(QString NullValue READ NullValue WRITE SetNullValue)
  Q_PROPERTY(bool FormatValues READ FormatValues WRITE SetFormatValues)
public:
  using TGetTableDefinition = std::function<void(TOutfeed4SQL *Sender, QString &DDL)>;

  explicit TOutfeed4SQL(QObject *AOwner = nullptr);

  bool CommitAfterScript() const { return FCommitAfterScript; }
  void SetCommitAfterScript(bool value) { FCommitAfterScript = value; }
  bool CreateTable() const { return FCreateTable; }
  void SetCreateTable(bool value) { FCreateTable = value; }
  bool IdentityInsert() const { return FIdentityInsert; }
  void SetIdentityInsert(bool value) { FIdentityInsert = value; }
  QChar StatementTerm() const { return FStatementTerm; }
  void SetStatementTerm(QChar value) { FStatementTerm = value; }
  int CommitRecCount() const { return FCommitRecCount; }
  void SetCommitRecCount(int value) { FCommitRecCount = value; }
  // The dialect's commit statement; the stored text is the generic one's.
  QString CommitStatement() const { return GetCommitStatement(); }
  const QString &StoredCommitStatement() const { return FCommitStatement; }
  void SetCommitStatement(const QString &value) { FCommitStatement = value; }
  const QString &TableName() const { return FTableName; }
  void SetTableName(const QString &value) { FTableName = value; }
  TOutfeedScriptType CustomScriptType() const { return FCustomScriptType; }
  void SetCustomScriptType(TOutfeedScriptType value) { FCustomScriptType = value; }
  int IBDialect() const { return FIBDialect; }
  void SetIBDialect(int value) { FIBDialect = value; }
  bool MultipleInsert() const { return FMultipleInsert; }
  void SetMultipleInsert(bool value) { FMultipleInsert = value; }
  bool BinaryAsHex() const { return FBinaryAsHex; }
  void SetBinaryAsHex(bool value) { FBinaryAsHex = value; }
  QString NullValue() const { return Formats()->NULLString(); }
  void SetNullValue(const QString &value);
  // Reads and writes the formats' KeepOriginalFormat as it stands.
  bool FormatValues() const { return Formats()->KeepOriginalFormat(); }
  void SetFormatValues(bool value) { Formats()->SetKeepOriginalFormat(value); }

  TGetTableDefinition OnGetTableDefinition;

  QString QuoteName(const QString &Name) const;
  QString GetColumnSQLType(const TOutfeedColumn *Column) const;
  QString GetTerminator() const;
  QString GetCommitStatement() const;
  QString GetBeginTransaction();

  void BeginExport() override;
  void WriteDataRow() override;
  void EndExport() override;
  QString GetDataRow() override;
  QString GetColData(const QString &value, TOutfeedColumn *column) override;
  QString GetExportedValue(TOutfeedCol *col) override;
  void SaveProperties(TQIniFile *iniFile) override;
  void LoadProperties(TQIniFile *iniFile) override;

private:
  int CustomScriptTypeValue() const { return FCustomScriptType; }
  void SetCustomScriptTypeValue(int value);
  TOutfeedFieldType FieldTypeOf(const TOutfeedColumn *column) const;
  QString StringLiteral(const QString &text) const;
  QString BinaryLiteral(const QString &bytes, const TOutfeedColumn *column) const;
  QString NumberText(const QString &formatted, TOutfeedColumn *column) const;
  QString RowValues();
  void WriteCreateTable();
  void WriteMultipleInsertHead();
  void WriteMultipleInsertTail();
  QString GetSingleInsert();
  QString GetMultipleInsertRow();
  void WriteIdentityInsert(const char *state);

  bool FCommitAfterScript = false;
  bool FCreateTable = false;
  bool FIdentityInsert = false;
  QChar FStatementTerm = u';';
  int FCommitRecCount = 0;
  QString FCommitStatement = QStringLiteral("COMMIT WORK;");
  QString FTableName;
  QString FColumnString;
  TOutfeedScriptType FCustomScriptType = qstAnsi;
  bool FOpenTran = false;
  int FIBDialect = 3;
  bool FMultipleInsert = false;
  bool FIsContinueScript = false;
  bool FBinaryAsHex = true;
  // The value of the column being made into a literal (GetExportedValue).
  const TOutfeedCol *FCurrentCol = nullptr;
};
