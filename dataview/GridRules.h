#pragma once

// The data frame's grid rules that need no window: names of views, the
// captions of result levels, where level queries come from, and how a
// quick filter or the find box becomes a condition and a condition's value
// the text of a filter for the server.

#include "platform/db/DB.h"
#include "platform/ui/DataGridFilter.h"

#include <QDateTime>
#include <QList>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <memory>
#include <vector>

class TDataGridLevel;

// Per grid level: the table its rows come from (empty for a query level),
// the query that reads all its rows and the one bound to the master row.
class TLevelInfo {
public:
  TDataGridLevel *Level() const { return FLevel; }
  void SetLevel(TDataGridLevel *Value) { FLevel = Value; }
  QString TableName() const { return FTableName; }
  void SetTableName(const QString &Value) { FTableName = Value; }
  QString Sql() const { return FSql; }
  void SetSql(const QString &Value) { FSql = Value; }
  QString SqlPar() const { return FSqlPar; }
  void SetSqlPar(const QString &Value) { FSqlPar = Value; }
  void Assign(const TLevelInfo &Source) { *this = Source; }

private:
  TDataGridLevel *FLevel = nullptr;
  QString FTableName;
  QString FSql;
  QString FSqlPar;
};

class TLevelInfoColl {
public:
  TLevelInfo *Add();
  TLevelInfo *Insert(int Index);
  int Count() const { return static_cast<int>(FItems.size()); }
  TLevelInfo *Items(int Index) const { return FItems.at(size_t(Index)).get(); }
  void SetItems(int Index, const TLevelInfo &Value) { FItems.at(size_t(Index))->Assign(Value); }
  TLevelInfo *AddLevel(TDataGridLevel *Level, const QString &TableName, const QString &SqlPar,
                       const QString &Sql);
  TLevelInfo *GetLevelInfo(const TDataGridLevel *Level) const;
  // Frees the item of the level (none: nothing).
  void RemoveLevel(const TDataGridLevel *Level);
  void Delete(int Index);
  void Clear() { FItems.clear(); }
  void Assign(const TLevelInfoColl &Source);

private:
  std::vector<std::unique_ptr<TLevelInfo>> FItems;
};

namespace GridRules {

// The name of a new detail view under the parent view: the parent's name
// without its last character, "_" and a number one above the largest
// second-to-last digit among the sibling views' names (0 for none), then
// "T" or "C". From the eleventh sibling on the number counts on from the
// siblings' count, so that names stay unique.
QString DetailViewName(const QString &ParentViewName, const QStringList &SiblingViewNames,
                       bool TableView);
// "View_" and the level's index, then "T" or "C".
QString TopViewName(int Index, bool TableView);
// The view's name with its last character turned to the other kind.
QString SwitchedViewName(const QString &Name, bool TableView);
// The caption of result set Index: the owner's object name, and from the
// second on a blank and Index + 1.
QString ResultCaption(const QString &ObjectName, int Index);

// "%" + text + "%", where "%", "_" and "\" of the text match only
// themselves (escaped with "\").
QString MakeLikePattern(const QString &Text);
// "yyyy-mm-dd", with " hh:nn:ss.zzz" when the time is not midnight.
QString DateTimeToSQLText(const QDateTime &Value);
// The MySQL form: "yyyy-mm-dd" for a whole day, "hh:mm:ss" for a time of
// day alone (a value between 0 and 1 as the platform counts days), else
// "yyyy-mm-dd hh:mm:ss".
QString MyDateTimeToSQLText(const QDateTime &Value);

// The type a field's values have for filters and summaries: the SQL date,
// time and date-time fields (variants of their own) count as the kind they
// hold.
TFieldType GridFieldType(const TField *Field);
// Texts of those types are filtered with "like" as well as by comparison.
bool IsTextFilterType(TFieldType Type);
// A date, time or date-time value as the field's own value (the SQL
// date-time variants), so that it compares with the loaded cells; other
// values unchanged.
QVariant GridCellValue(const TField *Field, const QVariant &Value);
// The server's text of an SQL date-time or interval variant; empty for any
// other value.
QString SqlDateTimeVariantText(const QVariant &Value);

// A find-box text in the server's own form ("yyyy-mm-dd hh:mm:ss.ffffff",
// "-hhh:mm:ss.ffffff") for a field of the server's dates and times, read
// with every fraction digit it has: the platform date-time would keep
// milliseconds only and find nothing in a column with microseconds. False
// for another field or text.
bool SqlDateTimeFindValue(const TField *Field, const QString &Text, QVariant &Value);

// Quick-filter operator codes 1 to 7 as filter operators.
TDataGridFilterOperator QuickFilterOperator(int Code);

// The find box's text as a condition value for a field type. Fails for a
// text the type cannot read, unless it is NULL (=) or NOT NULL (<>).
struct TFindValue {
  bool Ok = false;
  TDataGridFilterOperator Operator = foEqual;
  QVariant Value;
  QString Error;
};
TFindValue FindPanelValue(const QString &Text, TFieldType FieldType,
                          const QString &DateFormat = QString(),
                          const QString &TimeFormat = QString(),
                          const QString &DateTimeFormat = QString());

// How a condition's value is written into the server's filter text: dates
// and times through DateTimeToSQLText (a time column keeps the time part,
// "00:00:00" for none) when the server filters; numbers with a point;
// texts on numeric and date columns read as their kind. Literal quotes the
// finished text value for the server.
using TLiteralProc = std::function<QString(const QVariant &Value, TFieldType FieldType)>;
using TDateTimeTextProc = std::function<QString(const QDateTime &Value)>;
QString FilterValueText(const TDataGridFilterCondition &Condition, TFieldType FieldType,
                        bool ServerFilter, const TLiteralProc &Literal,
                        const TDateTimeTextProc &DateTimeText = DateTimeToSQLText);

// Every field name of the filter text, as the grid writes it and preceded
// by "(" and followed by a blank, replaced by the server's identifier.
QString QuoteFilterFieldNames(const QString &FilterText, const QStringList &FieldNames,
                              const std::function<QString(const QString &)> &Quote);

} // namespace GridRules
