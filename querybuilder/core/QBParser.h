#pragma once

#include "querybuilder/core/QBScanner.h"

#include "platform/db/DB.h"
#include "platform/rtl/Classes.h"
#include "platform/rtl/SysUtils.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <functional>
#include <memory>

// The query model of the visual query builder and the SELECT parser that
// fills it from SQL text and writes it back. One parser serves one query
// page; sub-queries are cut out of the text and handed to pages of their own
// through the page interface below.

enum TQBFunctionKind {
  fkUnknown,
  fkFunction,
  fkIdentifier,
  fkInteger,
  fkFloat,
  fkString,
  fkExpression,
  fkParameter
};
enum TQBJoinKind { qbjInnerJoin, qbjLOuterJoin, qbjROuterJoin, qbjFOuterJoin };
enum TQBTableDefType { qttTable, qttStoredProc };
enum TQBCriterionFilter { cfAll, cfAny, cfNone, cfNotAll, cfNot };
enum TQBOrderKind { okAsc, okDesc };
enum TQBFormatMode { qfmAsIs, qfmUpperCase, qfmLowerCase, qfmFirstUpper };
enum TQBTableStyle { qtsStandard, qtsXPStyle };

enum TQBSelectState {
  ssBegin,
  ssError,
  ssEnd,
  ssSelect,
  ssFieldDefs,
  ssInto,
  ssFrom,
  ssTableDefs,
  ssWhere,
  ssGroupBy,
  ssHaving,
  ssOrderBy,
  ssAppendix,
  ssUnion,
  ssOneTableDefs,
  ssValues,
  ssChildFromSubquery
};
enum TQBTypeQuery { tqSelect, tqInsert, tqUpdate, tqDelete };

using TQBParserErrorEvent = std::function<void(QObject *Sender, const QString &ErrorMsg,
                                               const QString &Token, int LineNo, int LinePos)>;

class TQBSelectParser;
class TQBTableDef;
class TQBTableDefs;
class TQBFunctionDefs;
class TQBCriterions;
class TQBFullQueryBuilder;

// ---------------------------------------------------------------------------
// The query pages a parser works with. The full query builder implements
// them; TQBPageList (QBPageList.h) is a headless implementation.

class TQBQueryPage {
public:
  virtual ~TQBQueryPage() = default;
  // The text of the page's node in the builder's query tree.
  virtual QString PageName() const = 0;
  virtual TQBSelectParser *Parser() const = 0;
  // True for the main query, False for a sub-query or union part.
  virtual bool IsFirstQueryBuilder() const = 0;
  virtual QString QueryAlias() const = 0;
  virtual void SetAlias(const QString &Value) = 0;
  // Parses the text on the page (the page's SQL property).
  virtual void SetSQL(const QString &Text) = 0;
  virtual TQBFullQueryBuilder *GetOwnFullQueryBuilder() const = 0;
};

class TQBFullQueryBuilder {
public:
  virtual ~TQBFullQueryBuilder() = default;
  // A page for a select-list, condition or INSERT ... SELECT sub-query (0)
  // or a union part (1).
  virtual TQBQueryPage *AddQueryBuilder(int AKind) = 0;
  // The page of a FROM sub-query; nullptr when it cannot be made.
  virtual TQBQueryPage *AddSubQueryBuilder(bool AsSibling, bool ANeedAlias,
                                           const QString &AQueryAlias,
                                           const QString &ParentName) = 0;
  virtual QStringList Aggregates() const = 0;
  virtual bool OnlySelect() const = 0;
  virtual void SetActiveQueryBuilder(const QString &Name) = 0;
  virtual QList<TQBQueryPage *> QueryPages() const = 0;
  virtual int PageCount() const { return int(QueryPages().size()); }
  // The page under which FROM sub-queries met now are placed; one value
  // shared by all parsers of the builder.
  QString SubQueryParentName;
};

// ---------------------------------------------------------------------------
// Errors

// The last error a parse reported.
struct TQBParseError {
  int Code = 0;
  QString Token;
  int LineNo = 0;
  int LinePos = 0;
  QString Message;
};

class EQBParserError : public Exception {
public:
  EQBParserError(int Code, const QString &Token, int LineNo, int LinePos);
  int Code() const { return FCode; }
  int LineNo() const { return FLineNo; }
  int LinePos() const { return FLinePos; }
  const QString &Token() const { return FToken; }
  static QString MessageFor(int Code, const QString &Token, int LineNo, int LinePos);

private:
  int FCode, FLineNo, FLinePos;
  QString FToken;
};

// A handler's own step limit was passed.
class EPassCountError : public Exception {
public:
  EPassCountError() : Exception(QStringLiteral("pass count")) {}
};

// A join names a table that is not in the query, or the tables of a group
// cannot be put in an order that the JOIN syntax can write.
class EQBJoinError : public Exception {
public:
  using Exception::Exception;
};

// ---------------------------------------------------------------------------
// Common bases

class TQBCollection;

class TQBCollectionItem : public TCollectionItem {
public:
  explicit TQBCollectionItem(TCollection *Collection = nullptr);
  virtual TQBSelectParser *Parser() const;
  virtual void SetParser(TQBSelectParser *Value) { FParser = Value; }
  virtual QString ProcessName(const QString &S) const;
  virtual bool SameIdentifier(const QString &A, const QString &B) const;
  bool SameTableName(const QString &A, const QString &B) const;
  QString ProcessKeyword(const QString &S) const;
  QString ProcessFunction(const QString &S) const;
  QString QuoteName(const QString &S) const;
  TQBCollection *QBCollection() const;
  void Assign(TPersistent *Source) override;

protected:
  TQBSelectParser *FParser = nullptr;
};

class TQBCollection : public TCollection {
public:
  TQBCollection(TCollectionItemClass ItemClass, TQBSelectParser *AParser = nullptr);
  TQBSelectParser *Parser() const { return FParser; }
  virtual void SetParser(TQBSelectParser *Value);
  virtual bool SameIdentifier(const QString &A, const QString &B) const;
  // Names of tables and their aliases (qualifiers too), whose letter case a
  // server may keep where it ignores that of other names.
  bool SameTableName(const QString &A, const QString &B) const;
  QString ProcessName(const QString &S) const;
  QString ProcessKeyword(const QString &S) const;
  QString ProcessFunction(const QString &S) const;
  QString QuoteName(const QString &S) const;
  void Assign(TPersistent *Source) override;

private:
  bool SameName(const QString &A, const QString &B, bool Exact) const;

protected:
  // Adds an item and gives it the collection's parser.
  template <class T> T *AddTyped() {
    auto *item = static_cast<T *>(TCollection::Add());
    item->SetParser(FParser);
    return item;
  }
  template <class T> T *InsertTyped(int Index) {
    auto *item = static_cast<T *>(TCollection::Insert(Index));
    item->SetParser(FParser);
    return item;
  }

  TQBSelectParser *FParser = nullptr;
};

// ---------------------------------------------------------------------------
// Operands

class TQBFunctionDef : public TQBCollectionItem {
public:
  explicit TQBFunctionDef(TCollection *Collection = nullptr);
  ~TQBFunctionDef() override;

  virtual QString Name() const { return FName; }
  virtual void SetName(const QString &Value);
  QString RealName() const { return FName; }
  void SetRealName(const QString &Value) { FName = Value; }
  TQBFunctionKind Kind() const { return FKind; }
  virtual void SetKind(TQBFunctionKind Value);
  TQBFunctionDefs *Arguments() const { return FArguments.get(); }
  bool OraclePlus() const { return FOraclePlus; }
  void SetOraclePlus(bool V) { FOraclePlus = V; }
  virtual QString Script();
  bool IsQuery() const { return FIsQuery; }
  void SetIsQuery(bool V) { FIsQuery = V; }
  TQBSelectParser *DataParser() const { return FDataParser; }
  void SetDataParser(TQBSelectParser *V) { FDataParser = V; }
  virtual void Clear();
  void Assign(TPersistent *Source) override;
  void SetParser(TQBSelectParser *Value) override;

protected:
  bool FIsQuery = false;
  QString FName;
  std::unique_ptr<TQBFunctionDefs> FArguments;
  TQBFunctionKind FKind = fkUnknown;
  bool FOraclePlus = false;
  TQBSelectParser *FDataParser = nullptr;
};

class TQBFunctionDefs : public TQBCollection {
public:
  TQBFunctionDefs(QObject *AParent, TCollectionItemClass ItemClass);
  TQBFunctionDef *Add() { return AddTyped<TQBFunctionDef>(); }
  TQBFunctionDef *Insert(int Index) override { return InsertTyped<TQBFunctionDef>(Index); }
  TQBFunctionDef *Items(int Index) const {
    return static_cast<TQBFunctionDef *>(TCollection::Items(Index));
  }
  const QString &Name() const { return FName; }
  void SetName(const QString &V) { FName = V; }
  QObject *Parent() const { return FParent; }
  bool IsQuery() const { return FIsQuery; }
  void SetIsQuery(bool V) { FIsQuery = V; }
  TQBSelectParser *DataParser() const { return FDataParser; }
  void SetDataParser(TQBSelectParser *V) { FDataParser = V; }
  virtual QString Script();
  virtual QString QueryScript();
  void Assign(TPersistent *Source) override;
  QObject *GetOwner() const override { return FParent; }

protected:
  QString FName;
  QObject *FParent = nullptr;
  bool FIsQuery = false;
  TQBSelectParser *FDataParser = nullptr;
};

class TQBCriterias;

class TQBFieldDef : public TQBFunctionDef {
public:
  explicit TQBFieldDef(TCollection *Collection = nullptr);
  ~TQBFieldDef() override;

  QString Name() const override;
  void SetKind(TQBFunctionKind Value) override;
  QString Script() override;
  void Clear() override;
  void Assign(TPersistent *Source) override;
  void SetParser(TQBSelectParser *Value) override;

  int AbsIndex() const { return FAbsIndex; }
  void SetAbsIndex(int Value);
  // Sets the index without moving the other fields.
  void SetRawAbsIndex(int Value) { FAbsIndex = Value; }
  QString Alias() const { return FAlias.isEmpty() ? Name() : FAlias; }
  const QString &StoredAlias() const { return FAlias; }
  void SetAlias(const QString &V) { FAlias = V; }
  TFieldType DataType() const { return FDataType; }
  void SetDataType(TFieldType V) { FDataType = V; }
  TParamType Scope() const { return FScope; }
  void SetScope(TParamType V) { FScope = V; }
  QString TableAlias() const;
  TQBTableDef *OwnerTable() const;
  const QVariant &Value() const { return FValue; }
  void SetValue(const QVariant &V) { FValue = V; }
  QString PureScript();
  const QString &Data() const { return FData; }
  void SetData(const QString &V) { FData = V; }
  bool IsCase() const { return FIsCase; }
  void SetIsCase(bool V) { FIsCase = V; }
  TQBCriterias *Conditions() const { return FConditions.get(); }
  TQBFunctionDefs *Values() const { return FValues.get(); }
  virtual QString GenerateAlias(const QString &AName, bool Force);
  QString ProcessAlias(const QString &S) const;

protected:
  QString FAlias;
  int FAbsIndex = 0;
  TParamType FScope = ptOutput;
  TFieldType FDataType = ftUnknown;
  QVariant FValue;
  QString FData;
  bool FIsCase = false;
  std::unique_ptr<TQBCriterias> FConditions;
  std::unique_ptr<TQBFunctionDefs> FValues;
};

class TQBFieldDefs : public TQBFunctionDefs {
public:
  TQBFieldDefs(QObject *AParent, TCollectionItemClass ItemClass);
  TQBFieldDef *Add() { return AddTyped<TQBFieldDef>(); }
  TQBFieldDef *Insert(int Index) override { return InsertTyped<TQBFieldDef>(Index); }
  TQBFieldDef *Items(int Index) const {
    return static_cast<TQBFieldDef *>(TCollection::Items(Index));
  }
  TQBFieldDef *FindByAlias(const QString &Alias) const;
  TQBFieldDef *FindByName(const QString &Name) const;
  QString Script() override;
};

// ---------------------------------------------------------------------------
// Tables

class TQBTableDef : public TQBCollectionItem {
public:
  explicit TQBTableDef(TCollection *Collection = nullptr);
  ~TQBTableDef() override;

  const QString &Alias() const { return FAlias; }
  void SetAlias(const QString &Value);
  TQBFieldDefs *FieldDefs() const { return FFieldDefs.get(); }
  const QString &Name() const { return FName; }
  void SetName(const QString &Value);
  TQBTableDefType TableDefType() const { return FTableDefType; }
  void SetTableDefType(TQBTableDefType V) { FTableDefType = V; }
  TStringList *ExtraInfo() const { return FExtraInfo.get(); }
  virtual QString Script();
  virtual QString GetProcParamString();
  bool IsEmptyName() const;
  QString ProcessAlias(const QString &S) const;
  void FindFieldsWOPrefix(TDataSet *ADataSet);
  // The names of the columns the query model attributes to this table
  // (test hook of FindFieldsWOPrefix without a dataset).
  void FindFieldsWOPrefix(const QStringList &ColumnNames);
  void Assign(TPersistent *Source) override;
  void SetParser(TQBSelectParser *Value) override;
  TQBTableDefs *Owner() const;
  // The parser of the page that holds a FROM sub-query standing for this
  // table; its text is written in place of the name.
  TQBSelectParser *DataParser() const { return FDataParser; }
  void SetDataParser(TQBSelectParser *V) { FDataParser = V; }

protected:
  TQBSelectParser *FDataParser = nullptr;
  QString FAlias;
  std::unique_ptr<TQBFieldDefs> FFieldDefs;
  QString FName;
  TQBTableDefType FTableDefType = qttTable;
  std::unique_ptr<TStringList> FExtraInfo;
};

class TQBTableDefs : public TQBCollection {
public:
  explicit TQBTableDefs(TQBSelectParser *AParser,
                        TCollectionItemClass ItemClass = CollectionItemClassOf<TQBTableDef>());
  TQBTableDef *Add() { return AddTyped<TQBTableDef>(); }
  TQBTableDef *Insert(int Index) override { return InsertTyped<TQBTableDef>(Index); }
  TQBTableDef *Items(int Index) const {
    return static_cast<TQBTableDef *>(TCollection::Items(Index));
  }
  TQBTableDef *FindByAlias(const QString &Alias) const;
  TQBTableDef *FindByName(const QString &Name) const;
  int FieldCount() const;
  bool IsProcUsed() const;
  TQBFieldDef *GetFieldDefs(int AbsIndex) const;
  // Exclude: a field whose own alias or name does not count as taken.
  QString MakeUniqueFieldAlias(const QString &Base, bool Force,
                               const TQBFieldDef *Exclude = nullptr) const;
  void UpdateJoins();
  void UpdateFieldAliases();
  void UpdateTableAlias(TQBTableDef *Table, const QString &OldAlias, const QString &NewAlias);
  void EndUpdate() override;
  virtual QString Script();
  virtual void AddJoinText(QString &Text, const QString &JoinWord, const QString &TableText,
                           const QString &Conditions);

private:
  QString JoinAwareFromList();
  QString GroupScript(const QList<TQBTableDef *> &Group);
};

// ---------------------------------------------------------------------------
// Joins

class TQBJoinDef : public TQBCollectionItem {
public:
  explicit TQBJoinDef(TCollection *Collection = nullptr);

  TQBJoinKind Kind() const { return FKind; }
  void SetKind(TQBJoinKind V) { FKind = V; }
  const QString &TableLeft() const { return FTableLeft; }
  void SetTableLeft(const QString &Value);
  const QString &TableRight() const { return FTableRight; }
  void SetTableRight(const QString &Value);
  const QString &FieldLeftName() const { return FFieldLeftName; }
  void SetFieldLeftName(const QString &V) { FFieldLeftName = V; }
  const QString &FieldRightName() const { return FFieldRightName; }
  void SetFieldRightName(const QString &V) { FFieldRightName = V; }
  const QString &Operator() const { return FOperator; }
  void SetOperator(const QString &V) { FOperator = V; }
  TQBTableDef *oTableLeft() const { return FoTableLeft; }
  TQBTableDef *oTableRight() const { return FoTableRight; }
  TQBTableDef *oPreferredTable() const { return FoPreferredTable; }
  const QString &PreferredTable() const { return FPreferredTable; }
  void SetPreferredTable(const QString &V) { FPreferredTable = V; }
  bool IsLastCond() const { return FIsLastCond; }
  void SetIsLastCond(bool V) { FIsLastCond = V; }
  bool LinkIsConst() const { return FLinkIsConst; }
  void SetLinkIsConst(bool V) { FLinkIsConst = V; }
  bool SelfIsConst() const { return FSelfIsConst; }
  void SetSelfIsConst(bool V) { FSelfIsConst = V; }
  bool NeedRotate() const { return FNeedRotate; }
  void SetNeedRotate(bool V) { FNeedRotate = V; }
  bool HasConsts() const { return FHasConsts; }
  void SetHasConsts(bool V) { FHasConsts = V; }
  bool ReverseFields() const { return FReverseFields; }
  void SetReverseFields(bool V) { FReverseFields = V; }
  const QString &LeftSuffix() const { return FLeftSuffix; }
  void SetLeftSuffix(const QString &V) { FLeftSuffix = V; }
  const QString &RightSuffix() const { return FRightSuffix; }
  void SetRightSuffix(const QString &V) { FRightSuffix = V; }
  bool LeftIsExpr() const { return FLeftIsExpr; }
  void SetLeftIsExpr(bool V) { FLeftIsExpr = V; }
  bool RightIsExpr() const { return FRightIsExpr; }
  void SetRightIsExpr(bool V) { FRightIsExpr = V; }
  virtual QString Script();
  void BindJoin();
  void Assign(TPersistent *Source) override;

private:
  QString OperandScript(const QString &Field, TQBTableDef *Bound, const QString &TableText,
                        bool IsExpr) const;

  QString FOperator = QStringLiteral("=");
  TQBJoinKind FKind = qbjInnerJoin;
  QString FTableLeft, FTableRight, FFieldLeftName, FFieldRightName;
  TQBTableDef *FoTableLeft = nullptr;
  TQBTableDef *FoTableRight = nullptr;
  QString FPreferredTable;
  TQBTableDef *FoPreferredTable = nullptr;
  bool FIsLastCond = false;
  bool FLinkIsConst = false;
  bool FSelfIsConst = false;
  bool FNeedRotate = false;
  bool FHasConsts = false;
  bool FReverseFields = false;
  QString FLeftSuffix, FRightSuffix;
  bool FLeftIsExpr = false;
  bool FRightIsExpr = false;
};

class TQBJoinDefs : public TQBCollection {
public:
  explicit TQBJoinDefs(TQBSelectParser *AParser,
                       TCollectionItemClass ItemClass = CollectionItemClassOf<TQBJoinDef>());
  TQBJoinDef *Add();
  TQBJoinDef *Items(int Index) const {
    return static_cast<TQBJoinDef *>(TCollection::Items(Index));
  }
  void BindJoins();
  TQBJoinDef *Find(const QString &TableLeft, const QString &FieldLeftName,
                   const QString &FieldRightName, const QString &TableRight) const;
  int FindByTable(const QString &Alias) const;
  void DeleteByTable(const QString &Alias);
  void DeleteCorrespondedJoinsWithConst(TQBJoinDef *Join);
};

// ---------------------------------------------------------------------------
// Conditions

class TQBCriterion : public TQBCollectionItem {
public:
  explicit TQBCriterion(TCollection *Collection = nullptr);
  ~TQBCriterion() override;

  TQBCriterions *SubItems() const { return FSubItems.get(); }
  const QString &Operator() const { return FOperator; }
  void SetOperator(const QString &V) { FOperator = V; }
  TQBFunctionDefs *RightSide() const { return FRightSide.get(); }
  TQBFunctionDef *LeftSide() const { return FLeftSide.get(); }
  int ObjCode() const { return FObjCode; }
  void SetObjCode(int V) { FObjCode = V; }
  virtual QString Script();
  // A condition whose operator takes a value (all values for BETWEEN, one
  // at least for IN) that has not been given, or a sub-query that has no
  // text yet; a group and an operator without values never lack one.
  bool LacksOperand();
  QString ProcessName(const QString &S) const override;
  void SetParser(TQBSelectParser *Value) override;
  TQBSelectParser *Parser() const override;
  void Assign(TPersistent *Source) override;

private:
  QString OperandText(TQBFunctionDef *Operand);

  std::unique_ptr<TQBCriterions> FSubItems;
  QString FOperator;
  std::unique_ptr<TQBFunctionDefs> FRightSide;
  std::unique_ptr<TQBFunctionDef> FLeftSide;
  int FObjCode = -1;
};

class TQBCriterions : public TQBCollection {
public:
  TQBCriterions(QObject *AParent, TCollectionItemClass ItemClass,
                TQBSelectParser *AParser = nullptr);
  TQBCriterion *Add() { return AddTyped<TQBCriterion>(); }
  TQBCriterion *Insert(int Index) override { return InsertTyped<TQBCriterion>(Index); }
  TQBCriterion *Items(int Index) const {
    return static_cast<TQBCriterion *>(TCollection::Items(Index));
  }
  TQBCriterionFilter Filter() const { return FFilter; }
  void SetFilter(TQBCriterionFilter V) { FFilter = V; }
  QObject *Parent() const { return FParent; }
  virtual QString Script();
  // Whether a condition of the list, at any depth, waits for its value and
  // so is left out of the statement.
  bool HasUnfinished();
  void Assign(TPersistent *Source) override;
  QObject *GetOwner() const override { return FParent; }

protected:
  TQBCriterionFilter FFilter = cfAll;
  QObject *FParent = nullptr;
};

class TQBWhereItems : public TQBCriterions {
public:
  using TQBCriterions::TQBCriterions;
  QString Script() override;
};

class TQBHavingItems : public TQBCriterions {
public:
  using TQBCriterions::TQBCriterions;
  QString Script() override;
};

// The condition groups of the branches of a CASE item.
class TQBCriterias : public TPersistent {
public:
  explicit TQBCriterias(TQBSelectParser *AParser);
  ~TQBCriterias() override;
  TQBCriterions *Add();
  int Count() const { return int(FItems.size()); }
  TQBCriterions *Items(int Index) const { return FItems.at(Index); }
  void Delete(int Index);
  void Clear();
  void SetParser(TQBSelectParser *Value);
  void Assign(TPersistent *Source) override;

private:
  TQBSelectParser *FParser;
  QList<TQBCriterions *> FItems;
};

// ---------------------------------------------------------------------------
// Text lists: GROUP BY, ORDER BY, VALUES

class TQBStringList : public TStringList {
public:
  explicit TQBStringList(TQBSelectParser *AParser) : FParser(AParser) {}
  TQBSelectParser *Parser() const { return FParser; }
  QString ProcessAlias(const QString &S) const;

protected:
  TQBSelectParser *FParser;
};

class TQBOrderByItems : public TQBStringList {
public:
  using TQBStringList::TQBStringList;
  int Add(const QString &S) override { return AddOrdered(S, okAsc); }
  int AddOrdered(const QString &S, TQBOrderKind Kind);
  void Delete(int Index) override;
  void Clear() override;
  void Insert(int Index, const QString &S) override;
  TQBOrderKind Orders(int Index) const { return GetOrders(Index); }
  TQBOrderKind GetOrders(int Index) const;
  void SetOrders(int Index, TQBOrderKind Kind);
  void Assign(TPersistent *Source) override;
  virtual QString Script();

private:
  QList<TQBOrderKind> FOrders;
};

class TQBGroupByItems : public TQBStringList {
public:
  using TQBStringList::TQBStringList;
  int Add(const QString &S) override;
  void Clear() override;
  virtual QString Script();
  // The entries were made from the select list, not read or given.
  bool Made() const { return FMade; }

private:
  bool FMade = false;
};

class TQBValuesItems : public TQBStringList {
public:
  using TQBStringList::TQBStringList;
  bool IsQuery() const { return FIsQuery; }
  void SetIsQuery(bool V) { FIsQuery = V; }
  TQBSelectParser *DataParser() const { return FDataParser; }
  void SetDataParser(TQBSelectParser *V) { FDataParser = V; }
  // "DEFAULT VALUES" was read: written back so while no column has a value.
  bool DefaultValues() const { return FDefaultValues; }
  void SetDefaultValues(bool V) { FDefaultValues = V; }
  void Clear() override;
  virtual QString Script();

private:
  bool FIsQuery = false;
  bool FDefaultValues = false;
  TQBSelectParser *FDataParser = nullptr;
};

// ---------------------------------------------------------------------------
// Operators and text format

class TQBOperator : public TCollectionItem {
public:
  explicit TQBOperator(TCollection *Collection = nullptr);
  int Count() const { return FCount; }
  void SetCount(int V) { FCount = V; }
  const QString &Prefix() const { return FPrefix; }
  void SetPrefix(const QString &V) { FPrefix = V; }
  const QString &Relate() const { return FRelate; }
  void SetRelate(const QString &V) { FRelate = V; }
  const QString &Caption() const { return FCaption; }
  void SetCaption(const QString &V) { FCaption = V; }
  const QString &Name() const { return FName; }
  void SetName(const QString &V) { FName = V; }
  const QString &Postfix() const { return FPostfix; }
  void SetPostfix(const QString &V) { FPostfix = V; }
  bool CommaList() const { return FCommaList; }
  void SetCommaList(bool V) { FCommaList = V; }
  QStringList &Synonyms() { return FSynonyms; }
  const QStringList &Synonyms() const { return FSynonyms; }
  void Assign(TPersistent *Source) override;

private:
  int FCount = 1;
  QString FPrefix, FRelate, FCaption, FName, FPostfix;
  bool FCommaList = false;
  QStringList FSynonyms;
};

class TQBOperators : public TCollection {
public:
  TQBOperators();
  TQBOperator *Add() { return static_cast<TQBOperator *>(TCollection::Add()); }
  // One operator whose name and caption are equal.
  TQBOperator *Add(const QString &Name, int Count = 1, const QString &Prefix = QString(),
                   const QString &Postfix = QString(), const QString &Relate = QString(),
                   bool CommaList = false);
  TQBOperator *Items(int Index) const {
    return static_cast<TQBOperator *>(TCollection::Items(Index));
  }
  TQBOperator *FindByCaption(const QString &Caption) const;
  TQBOperator *FindByName(const QString &Name) const;
  TQBOperator *FindNearest(const QString &Caption, bool &Partial) const;
  void Assign(TPersistent *Source) override;
};

class TQBScriptFormat : public TPersistent {
public:
  TQBScriptFormat();
  void Init();
  TQBFormatMode KeywordsFormat() const { return FKeywordsFormat; }
  void SetKeywordsFormat(TQBFormatMode V);
  TQBFormatMode FunctionsFormat() const { return FFunctionsFormat; }
  void SetFunctionsFormat(TQBFormatMode V);
  bool AlwaysBracketConditions() const { return FAlwaysBracketConditions; }
  void SetAlwaysBracketConditions(bool V);
  // The declared default of AlwaysBracketConditions, the value Init sets.
  static constexpr bool DefaultAlwaysBracketConditions = false;
  std::function<void()> OnChangeScriptFormat;
  void Assign(TPersistent *Source) override;

private:
  void Changed();
  TQBFormatMode FKeywordsFormat = qfmAsIs;
  TQBFormatMode FFunctionsFormat = qfmAsIs;
  bool FAlwaysBracketConditions = DefaultAlwaysBracketConditions;
};

// Caption of a condition group's logic ("All", "Any", ...).
QString FilterCaption(TQBCriterionFilter Filter);
TQBFunctionKind KindOfToken(TTokenKinds Kinds);

// ---------------------------------------------------------------------------
// The parser

class TQBSelectParser : public TPersistent {
public:
  explicit TQBSelectParser(TQBQueryPage *AParent = nullptr);
  ~TQBSelectParser() override;
  // Makes the scanner and the word lists; called once by the creator after
  // construction, so that a dialect's overrides take part.
  void Init();

  TQBQueryPage *Parent() const { return FParent; }
  void SetParent(TQBQueryPage *V) { FParent = V; }
  virtual bool Distinct() const { return FDistinct; }
  virtual void SetDistinct(bool Value) { FDistinct = Value; }
  bool All() const { return FAll; }
  virtual void SetAll(bool Value) { FAll = Value; }
  QString Expression() { return GetExpression(); }
  void SetExpression(const QString &Text);
  TQBSQLScanner *Scanner() const { return FScanner.get(); }
  TQBSelectState State() const { return FState; }
  TQBTypeQuery TypeQuery() const { return FTypeQuery; }
  void SetTypeQuery(TQBTypeQuery V) { FTypeQuery = V; }
  bool Success() const { return FSuccess; }
  TQBValuesItems *ValuesItems() const { return FValuesItems.get(); }
  const QStringList &Aggregates() const { return FAggregates; }
  void SetAggregates(const QStringList &Value);
  TQBOperators *Operators() const { return FOperators.get(); }
  TQBTableDefs *TableDefs() const { return FTableDefs.get(); }
  TStringList *Fields() const { return FFields.get(); }
  TQBCriterions *WhereItems() const { return FWhereItems.get(); }
  TQBGroupByItems *GroupByItems() const { return FGroupByItems.get(); }
  TQBCriterions *HavingItems() const { return FHavingItems.get(); }
  // The select list holds aggregates and no plain column: without GROUP BY
  // the rows are one group, and HAVING decides whether its row comes.
  bool GroupsAllRows() const;
  TQBOrderByItems *OrderByItems() const { return FOrderByItems.get(); }
  TQBScriptFormat *ScriptFormat() const { return FScriptFormat.get(); }
  TQBJoinDefs *JoinDefs() const { return FJoinDefs.get(); }
  TQBParserErrorEvent OnError;
  virtual bool CaseSensitiveIdentifiers() const { return FCaseSensitiveIdentifiers; }
  virtual void SetCaseSensitiveIdentifiers(bool V) { FCaseSensitiveIdentifiers = V; }
  // Table names and aliases follow the other identifiers unless the
  // dialect knows better.
  virtual bool CaseSensitiveTableNames() const { return CaseSensitiveIdentifiers(); }
  bool SetIsQueryFalse() const { return FSetIsQueryFalse; }
  void SetSetIsQueryFalse(bool V) { FSetIsQueryFalse = V; }
  bool UnionAll() const { return FUnionAll; }
  // The query stood in brackets of its own, "(SELECT ... LIMIT 2)": as a
  // part of a UNION its ORDER BY and LIMIT are its own, not the whole
  // statement's, and it is written in brackets again.
  bool Bracketed() const { return FBracketed; }
  // The query limits its rows (a dialect's LIMIT).
  virtual bool HasRowLimit() const { return false; }
  // As a part of a UNION the query is written in brackets: it stood in
  // them, or it sorts or limits its own rows and is not the last part (whose
  // ORDER BY and LIMIT are the whole statement's).
  bool NeedsUnionBrackets(bool LastPart) const;
  const QString &LastTableAlias() const { return FLastTableAlias; }
  // The model is being emptied as a whole (no cascades between its parts).
  bool IsClearing() const { return FClearing; }

  virtual void DoPlan();
  virtual std::unique_ptr<TQBSQLScanner> CreateScanner();
  virtual QString CommaAggregates() const;
  virtual QString GetExpression();
  virtual bool IsJoinKeyword(const QString &S) const;
  virtual void InitAggregates();
  virtual void InitOperators();
  virtual QString GetAliasDelimiter() const { return QStringLiteral(" "); }
  virtual bool NeedSpace(const QString &PrevToken, const QString &Token, TTokenKinds Kind,
                         TTokenKinds PrevKind) const;
  virtual bool UseWhereJoins() const { return false; }
  virtual bool AllowConstJoins() const { return false; }
  virtual bool UseFunctionBrackets() const { return true; }
  virtual bool MatchUnqualifiedAliases() const { return false; }
  // Empties the model and the scanner's text.
  void Clear();
  // Empties the model (run at the start of every parse); a dialect empties
  // its own options too.
  virtual void ClearModel();
  virtual QString GetParamAsString(TFieldType FieldType, const QVariant &Value) const;
  virtual bool IsOrderByComputedField() const { return true; }
  virtual bool IsFullOuterJoinSupported() const { return true; }
  // A join written with the word that also keeps its tables in the order
  // typed ("t STRAIGHT_JOIN u ON ..."): false where the dialect has none;
  // otherwise the dialect keeps the order for the statement.
  virtual bool ReadOrderedJoin() { return false; }
  virtual bool IsProcEmptyInputParamsBracket() const { return true; }
  virtual bool IsLowerCaseAliases() const { return false; }

  QString GetExpressionEx();
  // "SELECT " with DISTINCT or ALL.
  virtual QString SelectPrefix() const;
  QString ProcessKeyword(const QString &S) const;
  QString ProcessFunction(const QString &S) const;
  bool IsSubQueryAlias(const QString &AQueryAlias) const;
  void ChangeSuccess(bool FromFullBuilder, bool Value);
  void RaiseError(int ErrorType, const QString &Token, int LinePos, int LineNo);
  void Assign(TPersistent *Source) override;
  bool IsFieldAliasUsed(const QString &Alias) const;
  // A table given another name in the query (Old and New: the names its
  // columns are qualified with, bare): the conditions and the GROUP BY and
  // ORDER BY entries that name its columns through Old name them through New.
  void RenameQualifier(const QString &Old, const QString &New);
  const TQBParseError &LastError() const { return FLastError; }
  // Where the UNION that ended the parse stands (state ssUnion).
  const TQBParseError &UnionAt() const { return FUnionAt; }
  // Only SELECT statements are accepted; the builder's setting when the
  // parser belongs to one.
  bool OnlySelect() const;
  void SetOnlySelect(bool V) { FOnlySelect = V; }
  // The builder above the parser's page, nullptr for a parser of its own.
  TQBFullQueryBuilder *FullBuilder() const;
  // The statement text as typed for a string token: quotes and escapes as
  // they stood.
  QString TokenLiteral() const;

protected:
  virtual void Parse();
  virtual void DoBegin();
  virtual void DoUnion() {}
  virtual void DoSelect();
  virtual void DoInto();
  virtual void ParseField();
  virtual void DoFieldDefs();
  virtual void DoFrom();
  virtual TQBTableDef *ParseTable();
  virtual void ParseProcParams(TQBTableDef *Table);
  virtual void ParseJoin();
  virtual void DoTableDefs();
  virtual void DoWhere();
  virtual void DoGroupBy();
  virtual void DoHaving();
  virtual void DoOrderBy();
  virtual void DoAppendix();
  virtual void DoValues();
  virtual void DoOneTableDefs();
  virtual void ParseCriteria(TQBCriterions *Target);
  // Flags: 1 adds a table for an unknown qualifier, 2 reads an alias, 4
  // takes "IS [NOT] NULL" (TRUE, FALSE, UNKNOWN) after a value into it.
  virtual void ParseExpression(TQBFunctionDef *Target, TQBTableDef *&Table, TTokenKinds StopKinds,
                               const QString &StopWords, int Flags);
  virtual int GetErrorCode(const QString &Token) const;
  virtual void DoError(int Code, const QString &Token, int LinePos, int LineNo);

  void ParseCase(TQBFieldDef *Field, TQBTableDef *&Table);
  bool ParseJoinCondition(TQBJoinKind &Kind, bool AndMode);
  void ParseCriterion(TQBCriterion *Criterion);
  // The text of an operand as written, with the case of keywords and
  // functions applied and names quoted where needed.
  QString TokenText(const QString &Token, TTokenKinds Kind) const;
  QString QuotedPart(const QString &Token) const;
  // The current token as a column alias: a quoted name that starts and
  // ends with a quote of its own stays quoted, so that it is not written
  // as the name inside those quotes.
  QString TokenAlias() const;
  bool IsOperandToken() const;
  void ReadRightOperand(TQBCriterion *Criterion);
  // The "(" at the current token opens a value that an operator goes on
  // after its ")", "(a + b) * 2 > 10", not a group of conditions.
  bool BracketStartsOperand();

  // Shared steps of the handlers.
  QString NextToken() { return FScanner->GetNextToken(); }
  const QString &Tok() const { return FScanner->Token(); }
  TTokenKinds Kind() const { return FScanner->TokenKind(); }
  bool IsEnd() const { return FScanner->TokenKind().Has(tkEnd); }
  bool TokIs(const char *Word) const;
  // The current token is that punctuation, outside quotes.
  bool Punct(const char *P) const {
    return FScanner->TokenQuote().isNull() && FScanner->Token() == QLatin1String(P);
  }
  // A word that can name a table, a column or an alias: a name, or a
  // function's name that is no keyword.
  bool IsNameToken() const {
    const TTokenKinds k = Kind();
    return (k.Has(tkIdent) || k.Has(tkFunction)) && !k.Has(tkKeyword);
  }
  bool PlusIs(const char *Word);
  bool IsOnlyKeyword() const { return FScanner->TokenKind() == tkKeyword; }
  void CheckUnion();
  // Takes the brackets around a query out of the text it reads (blanks in
  // their place, so that positions stay those of the text typed); false
  // after an error.
  bool OpenBrackets();
  bool IsFieldStart() const;
  TQBTableDef *HolderTable();
  TQBTableDef *MergeTable(TQBTableDef *Item);
  void KeepOuterColumns();
  bool ReadDottedName(QString &Name);
  bool NamesSelectField(const QString &S) const;
  // The clause that follows the one just read.
  void NextClause(bool AllowGroup, bool AllowHaving, bool AllowOrder);
  // Empties the table list after an error, without cascades.
  void DropTables();
  // The operator list: the comparisons, then LIKE, IN, BETWEEN, IS NULL and
  // their negations.
  void FillOperators(std::initializer_list<const char *> Comparisons);
  QString TokenForEntry() const;
  void ReadTargetItem();
  void ReadSelectListSubQuery();
  // Reads "(" SELECT ... ")" from the "(" and hands the inner text to a new
  // page; returns its parser, nullptr after an error.
  TQBSelectParser *ReadBracketedSubQuery();
  // Gives the page the text that starts at the current token (position,
  // line and column of the whole statement) and parses it there.
  bool HandToPage(TQBQueryPage *Page, const QString &Text, int Position, int LineNo, int LinePos);
  void ReadFromSubQuery(bool InJoin);
  // Reads the tokens of a value up to "," or ")" at its own depth (or a
  // keyword); the text joined with the blanks that stood between them.
  QString ReadValueText(bool StopAtKeyword);

  TQBQueryPage *FParent = nullptr;
  bool FSetIsQueryFalse = false;
  std::unique_ptr<TQBValuesItems> FValuesItems;
  bool FUnionAll = false;
  bool FBracketed = false;
  TQBTypeQuery FTypeQuery = tqSelect;
  std::unique_ptr<TQBSQLScanner> FScanner;
  bool FSuccess = true;
  TQBSelectState FState = ssBegin;
  std::unique_ptr<TQBTableDefs> FTableDefs;
  std::unique_ptr<TStringList> FFields;
  std::unique_ptr<TQBJoinDefs> FJoinDefs;
  std::unique_ptr<TQBCriterions> FWhereItems;
  std::unique_ptr<TQBOrderByItems> FOrderByItems;
  std::unique_ptr<TQBGroupByItems> FGroupByItems;
  std::unique_ptr<TQBCriterions> FHavingItems;
  QStringList FAggregates;
  std::unique_ptr<TQBOperators> FOperators;
  bool FDistinct = false;
  bool FAll = false;
  QString FLastTableAlias, FLeftTableAlias, FRightTableAlias;
  std::unique_ptr<TQBScriptFormat> FScriptFormat;
  TQBJoinKind FPrevJoinKind = qbjInnerJoin;
  // Tables of the FROM list read so far: they stand first, in its order.
  int FFromTablesPlaced = 0;
  // Brackets around FROM items opened and not closed yet.
  int FFromBrackets = 0;
  // Brackets opened in a join's condition and not closed yet: they may
  // hold the whole chain of its conditions, "ON (a.x = b.x AND b.y = 2)".
  int FJoinBrackets = 0;
  // The tables of the FROM item being read (since the last comma outside
  // brackets): a join's condition can name only these.
  QList<const TQBTableDef *> FFromItemTables;
  // Where the conditions of a join to a bracket go in the list of joins:
  // before those inside the bracket, in the order the tables were written
  // ("t JOIN (u JOIN v ON ...) ON t.a = u.a" joins t and u first); -1 for
  // any other join.
  int FBracketJoinAt = -1;
  bool FCaseSensitiveIdentifiers = false;
  int FLastErrorCode = 0;
  // Reading the table of a join: its FROM sub-query page is placed under the
  // shared parent page, not beside it.
  bool FInJoin = false;
  bool FClearing = false;
  bool FOnlySelect = false;
  TQBParseError FLastError;
  // The parser of the FROM sub-query read last.
  TQBSelectParser *FLastSubQueryParser = nullptr;
  // Full text of the operand read last by ParseExpression.
  QString FLastExprText;
  // The operand being read is the pattern of a LIKE: ESCAPE may follow it.
  bool FLikePattern = false;
  // The condition being read starts with a bracketed value.
  bool FBracketOperand = false;
  // An error found at a token before the current one.
  bool FHasErrorAt = false;
  TQBParseError FErrorAt;
  // Where the HAVING of the text stands, for a refusal of the clause.
  TQBParseError FHavingAt;
  TQBParseError FUnionAt;
};

// Makes a parser of the given class and initialises it.
template <class T, class... Args> std::unique_ptr<T> MakeQBParser(Args &&...args) {
  auto parser = std::make_unique<T>(std::forward<Args>(args)...);
  parser->Init();
  return parser;
}
