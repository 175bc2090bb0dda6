/*
 * Builds and interprets the SQL behind two table jobs: finding better column types and converting
 * tables to another storage engine. For column types, the text from BuildAnalyseSql is run
 * elsewhere, its rows go through ParseAnalyseRows to become name and type pairs, and
 * ApplyRecommendedType puts one such type into a field. For engines, OfferedEngines lists the
 * possible targets and EngineAlterSql writes the statement for one table. A list of tables with
 * its target engine can be saved to an ini file and loaded again. The functions keep no state
 * between calls and run no conversion themselves.
 */
#include "objecteditors/TableWizardRules.h"

#include "metadata/MySQLMetaDatabase.h"
#include "metadata/MySqlMetaSession.h"
#include "platform/rtl/IniFiles.h"
#include "sqllang/SqlTextRoutines.h"

#include <QRegularExpression>

QString BuildAnalyseSql(const QStringList &columns, const QString &table, int maxDistinct) {
  QStringList quoted;
  for (const QString &column : columns)
    quoted << QuoteMySqlIdentifier(column);
  return QStringLiteral("SELECT %1 FROM %2 PROCEDURE ANALYSE(%3)")
      .arg(quoted.join(QStringLiteral(", ")), QuoteMySqlIdentifier(table))
      .arg(maxDistinct);
}

QList<QPair<QString, QString>> ParseAnalyseRows(const TMyRows &rows, const QStringList &selected) {
  QList<QPair<QString, QString>> result;
  // Result columns are found by name, not position; without both of these there is nothing to
  // propose and the list stays empty.
  const int nameCol = rows.ColumnIndex(QStringLiteral("Field_name"));
  const int typeCol = rows.ColumnIndex(QStringLiteral("Optimal_fieldtype"));
  if (nameCol < 0 || typeCol < 0)
    return result;
  const int maxLengthCol = rows.ColumnIndex(QStringLiteral("Max_length"));
  const int nullsCol = rows.ColumnIndex(QStringLiteral("Nulls"));
  const int emptiesCol = rows.ColumnIndex(QStringLiteral("Empties_or_zeros"));
  for (const QStringList &row : rows.Rows) {
    // A column of a table without rows gets CHAR(0): that is no proposal.
    if (maxLengthCol >= 0 && nullsCol >= 0 && emptiesCol >= 0 &&
        row.value(maxLengthCol) == QLatin1String("0") &&
        row.value(nullsCol) == QLatin1String("0") && row.value(emptiesCol) == QLatin1String("0"))
      continue;
    // "database.table.column", where each part may hold dots itself: the
    // longest chosen column the text ends with is the row's
    const QString field = row.value(nameCol);
    QString name;
    // With "b" and "a.b" chosen, "db.t.a.b" ends with both, and "a.b" wins with 3 characters
    // against 1. A row that fits no chosen column is dropped.
    for (const QString &column : selected)
      if ((field == column || field.endsWith(QLatin1Char('.') + column)) &&
          column.size() > name.size())
        name = column;
    if (!name.isEmpty())
      result << qMakePair(name, row.value(typeCol));
  }
  return result;
}

void ApplyRecommendedType(TMyField &field, const QString &typeText) {
  // Key membership is not part of the proposed type text, so these flags are saved before the type
  // is parsed and merged back afterwards.
  const TMyFieldFlags keep = field.Flags() & (myffPriKey | myffUnique);
  QString type = typeText.trimmed();
  static const QRegularExpression notNull(QStringLiteral("\\s+NOT\\s+NULL\\s*$"),
                                          QRegularExpression::CaseInsensitiveOption);
  // Must be tested before the suffix is removed: "SMALLINT(5) NOT NULL" leaves "SMALLINT(5)" as
  // the type and sets myffNotNull separately.
  const bool isNotNull = notNull.match(type).hasMatch();
  type.remove(notNull);
  field.SetTypeFromSysData(type);
  TMyFieldFlags flags = field.Flags() | keep;
  if (isNotNull)
    flags |= myffNotNull;
  field.SetFlags(flags);
}

bool IsMergeOrFederatedEngine(const QString &engineName) {
  const QString e = engineName.trimmed().toUpper();
  return e == QLatin1String("FEDERATED") || e == QLatin1String("MERGE") ||
         e == QLatin1String("MRG_MYISAM") || e == QLatin1String("MRG_ISAM");
}

bool CanHoldConvertedTable(TMyTableType engine) {
  switch (engine) {
  case TMyTableType::myttFederated:
  case TMyTableType::myttMerge:
  case TMyTableType::myttMrgISAM: // a merge table: the rows would be gone
  case TMyTableType::myttPerfomanceSchema:
  case TMyTableType::myttNDBInfo:
    return false;
  // An engine added to the enum counts as convertible unless it is listed above.
  default:
    return true;
  }
}

QList<TMyTableType> OfferedEngines(TMyDatabase &database) {
  QList<TMyTableType> engines;
  // Relies on the enum order: only values from myttMyISAM to myttSphinxSE are tried, and the
  // result keeps that order.
  for (int i = int(TMyTableType::myttMyISAM); i <= int(TMyTableType::myttSphinxSE); ++i) {
    const auto type = TMyTableType(i);
    if (!CanHoldConvertedTable(type))
      continue;
    if (database.IsEngineSupported(TMyStorageEngine::GetTableTypeAsString(type)))
      engines << type;
  }
  return engines;
}

QString EngineAlterSql(const QString &table, TMyTableType engine) {
  return QStringLiteral("ALTER TABLE %1 ENGINE=%2")
      .arg(QuoteMySqlIdentifier(table), TMyStorageEngine::GetTableTypeAsString(engine));
}

void SaveEngineTemplate(TCustomIniFile &ini, const TEngineTemplate &entries) {
  ini.WriteString(QStringLiteral("General"), QStringLiteral("Database"), entries.Database);
  ini.WriteString(QStringLiteral("General"), QStringLiteral("Host"), entries.Host);
  ini.WriteInteger(QStringLiteral("General"), QStringLiteral("Count"), int(entries.Tables.size()));
  // Two tables give Count=2 with the keys Table_0 and Table_1; LoadEngineTemplate depends on the
  // same names.
  for (int i = 0; i < entries.Tables.size(); ++i)
    ini.WriteString(QStringLiteral("Tables"), QStringLiteral("Table_%1").arg(i), entries.Tables[i]);
  // Stored as a number, so renumbering TMyTableType would change what saved templates mean.
  ini.WriteInteger(QStringLiteral("General"), QStringLiteral("Engine"), entries.Engine);
}

TEngineTemplate LoadEngineTemplate(TCustomIniFile &ini) {
  TEngineTemplate entries;
  entries.Database =
      ini.ReadString(QStringLiteral("General"), QStringLiteral("Database"), QString());
  entries.Host = ini.ReadString(QStringLiteral("General"), QStringLiteral("Host"), QString());
  const TCountedValues tables =
      CountedValues(ini, QStringLiteral("General"), QStringLiteral("Count"),
                    QStringLiteral("Tables"), QStringLiteral("Table_"), QString());
  entries.Tables = tables.Values;
  // The values that were read are still returned; the caller learns of the damage from
  // DamagedSections.
  if (tables.Damaged)
    entries.DamagedSections << QStringLiteral("Tables");
  // A template without an engine entry falls back to InnoDB.
  entries.Engine = ini.ReadInteger(QStringLiteral("General"), QStringLiteral("Engine"),
                                   int(TMyTableType::myttInnoDB));
  return entries;
}
