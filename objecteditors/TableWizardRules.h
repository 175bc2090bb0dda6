#pragma once

// What the optimize-field-types and change-engine wizards decide without a
// widget: the PROCEDURE ANALYSE statement and its answer, the recommended
// type taken apart, the engines offered, the ALTER of an engine and the
// template entries of an engine change.

#include "metadata/MySQLMetaObjects.h"

#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>

class TCustomIniFile;
class TMyDatabase;
struct TMyRows;

// "SELECT `a`, `b` FROM `t` PROCEDURE ANALYSE(256)", names through the
// quoting core.
QString BuildAnalyseSql(const QStringList &columns, const QString &table, int maxDistinct);
// The proposals of the answer: Field_name cut after its last "." (the
// server writes db.table.column), kept only for the selected columns, in
// the answer's order; name = Optimal_fieldtype. A column that had no rows
// at all is left out.
QList<QPair<QString, QString>> ParseAnalyseRows(const TMyRows &rows, const QStringList &selected);
// Sets the column's type from a recommended type ("TINYINT(3) UNSIGNED NOT
// NULL", "ENUM('a','b') NOT NULL"); its key and unique flags stay.
void ApplyRecommendedType(TMyField &field, const QString &typeText);

// FEDERATED and MERGE tables are never converted (nor offered as targets).
bool IsMergeOrFederatedEngine(const QString &engineName);
// An engine a table can be converted to: not FEDERATED or MERGE (in either
// name), and none that only shows the server's own tables
// (PERFORMANCE_SCHEMA, ndbinfo).
bool CanHoldConvertedTable(TMyTableType engine);
// The engines the database offers as targets, in the model's order.
QList<TMyTableType> OfferedEngines(TMyDatabase &database);
// "ALTER TABLE `t` ENGINE=InnoDB", the name through the quoting core.
QString EngineAlterSql(const QString &table, TMyTableType engine);

// The template of an engine change.
struct TEngineTemplate {
  QString Host, Database;
  QStringList Tables;
  int Engine = int(TMyTableType::myttInnoDB);
  // Read only: "Tables" when the count is no number, below zero or larger
  // than the tables there (those there are read).
  QStringList DamagedSections;
};
void SaveEngineTemplate(TCustomIniFile &ini, const TEngineTemplate &entries);
TEngineTemplate LoadEngineTemplate(TCustomIniFile &ini);
