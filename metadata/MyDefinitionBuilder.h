#pragma once

// Writes the CREATE texts of MySQL model objects for a chosen capability set
// (the server a script is meant for, which need not be the one the objects
// were loaded from), and the column and index clauses that the change
// scripts of tables use. Every identifier goes through the one quoting core
// and every value through EscapeMySqlString.

#include "sqllang/MySqlSupportedFeatures.h"
#include "sqllang/SqlTextRoutines.h"

#include <QString>
#include <QStringList>

class TMetaObject;
class TMyDatabase;
class TMyTable;
class TMyField;
class TMyIndex;
class TMyForeignKey;

// How a column clause is written.
struct TMyFieldDefOptions {
  bool ExcludePrimaryKey = false;     // no inline PRIMARY KEY
  bool ExcludeAutoIncrement = false;  // no AUTO_INCREMENT
  bool ExcludeUnique = false;         // no inline UNIQUE (the compare engine)
  bool SkipUniqueAlreadyThere = true; // no UNIQUE the column already had
  TMySqlEscapeMode EscapeMode = emBackslashEscapes;
  // The options of the database the column belongs to.
  static TMyFieldDefOptions ForDatabase(const TMyDatabase *database);
};

class TMyDefinitionBuilder {
public:
  TMyDefinitionBuilder() = default;
  explicit TMyDefinitionBuilder(TMetaObject *object) : FObject(object) {}
  void SetObject(TMetaObject *object) { FObject = object; }
  TMetaObject *Object() const { return FObject; }

  // The CREATE text of the object by its kind for the capability set:
  // tables (with the parts their DefinitionType names), columns (their
  // ADD COLUMN statement) and indexes (their index statement); false for an
  // object this builder does not write (the text is then its Definition).
  bool GetDefinition(const IMySqlSupportedFeatures &features, QString &text) const;

  // The column definition of ADD, CHANGE and MODIFY: the quoted name, a
  // blank, the type keyword in upper case with its dimension, then the
  // attribute clauses in the server's order.
  static QString GetAlterFieldScript(const TMyField &field, const IMySqlSupportedFeatures &features,
                                     const TMyFieldDefOptions &options = {});
  // The type with its dimension and attributes, without the name.
  static QString GetFieldTypeText(const TMyField &field, const IMySqlSupportedFeatures &features);

  // The index statement "ALTER TABLE ... ADD ...;" or, inside a table
  // definition, the index clause ("PRIMARY KEY (...)", "%s KEY %s (...)",
  // "KEY %s (...)") without ";".
  static QString GetCreateIndexDefinition(const TMyIndex &index,
                                          const IMySqlSupportedFeatures &features,
                                          bool insideTable = false,
                                          TMySqlEscapeMode mode = emBackslashEscapes);

  // "CONSTRAINT %s FOREIGN KEY (%s) REFERENCES %s (%s) ON DELETE %s ON
  // UPDATE %s" as far as the server knows these parts.
  static QString GetForeignKeyClause(const TMyForeignKey &key,
                                     const IMySqlSupportedFeatures &features);
  // The table options after the closing parenthesis of CREATE TABLE.
  static QString GetTableOptionsText(const TMyTable &table, const IMySqlSupportedFeatures &features,
                                     int trimCommentsLength = 0,
                                     TMySqlEscapeMode mode = emBackslashEscapes);
  // The PARTITION BY clause; empty for a table that is not partitioned.
  static QString GetPartitionsDefinition(const TMyTable &table,
                                         TMySqlEscapeMode mode = emBackslashEscapes);
  // The whole CREATE TABLE statement with its ";".
  static QString GetTableDefinition(const TMyTable &table, const IMySqlSupportedFeatures &features);

private:
  TMetaObject *FObject = nullptr;
};
