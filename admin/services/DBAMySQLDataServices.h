#pragma once

// The services that move table data between a file and the server in one
// statement: LOAD DATA / LOAD XML fill a table from a file on the server
// host or on the client (LOCAL), SELECT ... INTO OUTFILE writes a table or a
// query result into a file on the server host. The option texts (field and
// line terminators, enclosure, escape character) are kept in the server's
// own escape notation, as the user types them ("\t", "\\"); they reach the
// statement through the quoting core, which keeps that notation and never
// lets a text end its literal.

#include "admin/services/DBAMySQLServices.h"

#include <QStringList>

#include <atomic>
#include <memory>

// The column and character-set part of a load, shared by text and XML.
class TBaseLoadDataFields {
public:
  virtual ~TBaseLoadDataFields() = default;
  const QStringList &FieldList() const { return FFieldList; }
  void SetFieldList(const QStringList &value) { FFieldList = value; }
  // A TMyCharsetType code; 0: the statement names none.
  int Charset() const { return FCharset; }
  void SetCharset(int value) { FCharset = value; }

private:
  QStringList FFieldList;
  int FCharset = 0;
};

class TMyLoadDataFields : public TBaseLoadDataFields {
public:
  bool EnclosedOptionally = false;
  QString EnclosedBy;
  QString EscapedBy = QStringLiteral("\\\\");
  QString TerminatedBy = QStringLiteral("\\t");
};

class TMyLoadDataXMLFields : public TBaseLoadDataFields {
public:
  QString RowIdentifier;
};

// One entry of the SET clause: the column and the expression it gets, kept
// apart because either may hold an "=".
struct TLoadSetExpression {
  QString Column;
  QString Expression;
};
using TLoadSetExpressions = QList<TLoadSetExpression>;

class TMyBaseLoadDataService : public TMyTableService {
public:
  TMyBaseLoadDataService() = default;

  bool LowPriority() const { return FLowPriority; }
  bool Concurrent() const { return FConcurrent; }
  // Setting one of the two clears the other.
  void SetLowPriority(bool value);
  void SetConcurrent(bool value);
  bool Replace() const { return FReplace; }
  bool Ignore() const { return FIgnore; }
  void SetReplace(bool value);
  void SetIgnore(bool value);
  bool Local() const { return FLocal; }
  void SetLocal(bool value) { FLocal = value; }
  int IgnoreLines() const { return FIgnoreLines; }
  void SetIgnoreLines(int value) { FIgnoreLines = value; }
  TBaseLoadDataFields *Fields() const { return FFields.get(); }
  // The SET entries, in order.
  TLoadSetExpressions &SetExpressions() { return FSetExpressions; }
  const TLoadSetExpressions &SetExpressions() const { return FSetExpressions; }
  QString FileName() const { return FFileName; }
  // A Windows path's backslashes become slashes; any other name stays.
  void SetFileName(const QString &value);

  int GetMessageCount() override { return 6; }
  // A load from the client first lets the database's own session send
  // that one file (reconnecting it when it was open without).
  void SetManagerDatabase(TManagerDatabase *database) override;
  void DoExecute() override;
  // The statement for the server version of the database.
  QString GetSQL() const { return GetSQLForVersion(GetServerVersion()); }
  virtual QString GetSQLForVersion(int version) const = 0;

protected:
  void CreateFields();
  virtual std::unique_ptr<TBaseLoadDataFields> GetFieldsClass() const = 0;
  // The clauses of the statement, each with the blanks it brings.
  QString PriorityClause(int version) const;
  QString DuplicatesClause() const;
  QString CharsetClause(int version) const;
  QString IgnoreLinesClause() const;
  QString ColumnsClause(int version) const;
  QString SetClause(int version) const;
  QString FileLiteral() const;
  QString OptionLiteral(const QString &text) const;

private:
  void PrepareLocalInfile();
  // Tells the warnings the load left, one line each in the server's words.
  void ReportWarnings();
  bool FLowPriority = false, FConcurrent = false, FReplace = false, FIgnore = false,
       FLocal = false;
  int FIgnoreLines = 0;
  std::unique_ptr<TBaseLoadDataFields> FFields;
  TLoadSetExpressions FSetExpressions;
  QString FFileName;
};

class TMyLoadDataService : public TMyBaseLoadDataService {
public:
  TMyLoadDataService();
  TMyLoadDataFields *DataFields() const { return static_cast<TMyLoadDataFields *>(Fields()); }
  QString LinesTerminatedBy = QStringLiteral("\\n");
  QString GetSQLForVersion(int version) const override;

protected:
  std::unique_ptr<TBaseLoadDataFields> GetFieldsClass() const override;
};

class TMyLoadXMLDataService : public TMyBaseLoadDataService {
public:
  TMyLoadXMLDataService();
  TMyLoadDataXMLFields *XMLFields() const {
    return static_cast<TMyLoadDataXMLFields *>(Fields());
  }
  QString GetSQLForVersion(int version) const override;

protected:
  std::unique_ptr<TBaseLoadDataFields> GetFieldsClass() const override;
};

// The position in a query text where an INTO clause goes: the first FROM
// at bracket depth 0 after the first SELECT (comments skipped); -1 when
// there is none. 0-based, in UTF-16 units.
int FindIntoOutfilePosition(const QString &sql);

class TMySaveDataService : public TMyBaseService {
public:
  QString TerminatedBy = QStringLiteral("\\t");
  QString EnclosedBy;
  bool OptionallyEnclosed = false;
  QString EscapedBy = QStringLiteral("\\\\");
  QString LinesStartingBy;
  QString LinesTerminatedBy = QStringLiteral("\\n");
  QStringList FieldList;
  QString FileName;
  QString SQL;
  QString TableName;
  qint64 AffectedRows() const { return FAffectedRows; }

  int GetMessageCount() override { return 6; }
  void DoExecute() override;
  // The statement; empty for a query without a FROM after its SELECT.
  QString GetSQL() const { return GetSQLForVersion(GetServerVersion()); }
  QString GetSQLForVersion(int version) const;
  QString IntoClause() const;

private:
  QString OptionLiteral(const QString &text) const;
  qint64 FAffectedRows = 0;
};
