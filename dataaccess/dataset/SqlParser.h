#pragma once

// The statement of a dataset and the text actually sent for it: the filter
// and sort asked for on the server side go into the statement at the right
// places, parameters and macros become SQL literals, and for a SELECT the
// tables it reads are found so that the dataset can learn their columns and
// indices and match them with the select list. A light tokenizer, not a
// grammar: a statement it does not understand is left as it is.

#include "dataaccess/components/ZTableInfo.h"
#include "dataaccess/dataset/SqlFields.h"

#include <QString>
#include <QStringList>
#include <QVariant>

#include <vector>

// A parameter or macro of a statement.
struct TZSqlParam {
  QString Name;
  QVariant Value; // invalid (empty) until set
  TFieldType DataType = ftUnknown;
};
using TZSqlParamList = std::vector<TZSqlParam>;

// One index definition of the dataset, made from an index description.
struct TZIndexDefinition {
  QString Name;
  QString Fields;            // aliases joined with ","
  TIndexOptions Options = 0; // ixPrimary, ixUnique, ixDescending
};

// The owning dataset as the parser sees it. The dataset implements it; the
// defaults are those of a dataset without parameters, macros, filter or sort.
class ISqlParserDataset {
public:
  virtual ~ISqlParserDataset() = default;

  // Column and index descriptions of a table, from the server.
  virtual void AddTableFields(const TZTableInfo *Table, TSqlFields *SqlFields) = 0;
  virtual void AddTableIndices(const TZTableInfo *Table, TSqlFields *SqlFields,
                               TSqlIndices *SqlIndices) = 0;

  // The filter text when the filter goes to the server (filtered, filter
  // on the server, not blank); empty otherwise.
  virtual QString SqlFilterText() const { return QString(); }
  // The sort entries when the sort goes to the server; empty otherwise.
  virtual QStringList SqlSortEntries() const { return QStringList(); }

  virtual bool ParamCheck() const { return false; }
  virtual bool ParamsAsIs() const { return false; }
  virtual TZSqlParamList *Params() { return nullptr; }
  virtual bool MacroCheck() const { return false; }
  virtual QChar MacroChar() const { return u'%'; }
  virtual TZSqlParamList *Macros() { return nullptr; }
  // Words that follow a colon without being parameter names.
  virtual bool IsValidParamName(const QString &Name) const;
  // The SQL literal of a parameter value.
  virtual QString ParamToSql(const TZSqlParam &Param) const { return ParamToSqlDefault(Param); }
  // NULL, 1/0 for booleans, numbers as they are, quoted and escaped texts.
  static QString ParamToSqlDefault(const TZSqlParam &Param);

  // Told when the statement text changed: the dataset closes and forgets
  // its field and index definitions.
  virtual void StatementChanged() {}
};

class TSqlParser {
public:
  explicit TSqlParser(ISqlParserDataset *Dataset = nullptr);
  ~TSqlParser();
  TSqlParser(const TSqlParser &) = delete;
  TSqlParser &operator=(const TSqlParser &) = delete;

  ISqlParserDataset *Dataset() const { return FDataset; }
  void SetDataset(ISqlParserDataset *Value) { FDataset = Value; }
  const QStringList &Sql() const { return FSql; }
  void SetSql(const QStringList &Value);
  void SetSqlText(const QString &Value) { SetSql(Value.split(u'\n')); }
  void DoQueryChanged() { SqlChanged(); }

  // The prepared statement: filter, order, parameters and macros put in.
  QString Text();
  void UpdateText();
  void DefineTableDefs();
  std::vector<TZIndexDefinition> UpdateIndexDefs() const;
  void Clear();
  QString ExtraFilter() const;
  QString ExtraSqlOrder() const;

  TZTableList &Tables() { return FTables; }
  TSqlFields *SqlFields() { return &FSqlFields; }
  TSqlIndices *SqlIndices() { return &FSqlIndices; }
  bool IsSelect() const { return FIsSelect; }
  const QString &ExtraWhere() const { return FExtraWhere; }
  void SetExtraWhere(const QString &Value) { FExtraWhere = Value; }
  const QString &ExtraOrderBy() const { return FExtraOrderBy; }
  void SetExtraOrderBy(const QString &Value) { FExtraOrderBy = Value; }
  bool UsedRowId() const { return FUsedRowId; }
  bool RowIdInWhere() const { return FRowIdInWhere; }

  // Clause positions of the last prepared text (1-based; see FindClausePositions).
  int SelectStartPos() const { return FSelectStartPos; }
  int WhereStartPos() const { return FWhereStartPos; }
  int WherePos() const { return FWherePos; }
  int OrderPos() const { return FOrderPos; }

  // Routines on statement text, shared with the script analysis.
  static void SplitSelectStatement(const QString &Sql, QString &SelectList, QString &FromText);
  static void ParseFromClause(const QString &FromText, TZTableList &Tables);
  static void ExtractTableNames(const QString &Sql, QStringList &TableNames, QStringList &Aliases,
                                TDatabaseType DatabaseType);
  // Positions: SelectStartPos right after SELECT and its options; WherePos
  // 0 unknown (the end), -p no WHERE (a new one goes in at p), p the end of
  // the existing condition; WhereStartPos its first character; OrderPos
  // likewise for ORDER BY. IsUnion tells of a UNION outside brackets, where
  // the positions stay 0.
  // True when the statement's rows are those of a UNION, INTERSECT or
  // EXCEPT outside brackets.
  static bool IsSetOperation(const QString &Sql);
  static bool FindClausePositions(const QString &Sql, int &SelectStartPos, int &WherePos,
                                  int &WhereStartPos, int &OrderPos, bool *IsUnion = nullptr);
  static QString InsertFilterAndOrder(const QString &Sql, const QString &Where,
                                      const QString &OrderBy, int OrderPos, int WherePos,
                                      int WhereStartPos);
  // Names that follow Marker, once each, in order of first appearance.
  static void ScanParams(TZSqlParamList &Params, const QString &Sql, QChar Marker,
                         const ISqlParserDataset *Dataset = nullptr);
  // Text with every parameter replaced by its literal (Raw: plain values).
  static QString SubstituteParams(const QString &Sql, const TZSqlParamList &Params, QChar Marker,
                                  bool Raw, const ISqlParserDataset *Dataset = nullptr);
  // Aliases of the descriptions replaced by table.column, whole names only.
  static QString ReplaceAliases(const QString &Filter, const TSqlFields &Fields);

private:
  void SqlChanged();
  void ClaimColumn(const QString &TableRef, const QString &Column, const QString &Alias);
  void ClaimTableColumns(const QString &TableRef);
  QString UniqueSelectAlias(const QString &Alias) const;

  ISqlParserDataset *FDataset;
  QStringList FSql;
  TZTableList FTables;
  TSqlFields FSqlFields;
  TSqlIndices FSqlIndices;
  bool FIsSelect = false;
  QString FText;
  QString FExtraWhere;
  int FSelectStartPos = 0;
  int FWhereStartPos = 0;
  int FWherePos = 0;
  QString FExtraOrderBy;
  int FOrderPos = 0;
  bool FUsedRowId = false;
  bool FRowIdInWhere = false;
  QStringList FExpressionNames; // aliases of select items that are no table column
};
