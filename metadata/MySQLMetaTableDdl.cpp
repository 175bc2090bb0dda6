// The change scripts of schemas, tables and their columns, indexes and
// foreign keys: what the pending modifications of these objects turn into
// on the server, and the editing side of the objects that records them.

#include "metadata/MyDefinitionBuilder.h"
#include "metadata/MySQLMetaDatabase.h"
#include "metadata/MySQLMetaPartitions.h"

#include "foundation/localization/MetaFrameworkServices.h"
#include "foundation/core/SecretMask.h"

#include <QRegularExpression>
#include <QSet>

namespace {

// Quotes by the setting of the database that owns the object; a null object, or one outside a
// TMyDatabase, counts as having quoting on. The object only supplies that setting, so the name may
// belong to something else, such as a column's predecessor or a name the server still has.
QString Q(const QString &name, const TMetaObject *object) {
  const TMyDatabase *db = object ? qobject_cast<TMyDatabase *>(object->OwnerDatabase()) : nullptr;
  return QuoteMySqlIdentifierIfNeeded(name, db ? db->UseQuotes() : true);
}

// The database's own mode counts only while it is active; otherwise literals are written with
// backslash escapes. Text escaped for the wrong mode would be read back by the server with other
// characters in it, so the literals in a script need this mode.
TMySqlEscapeMode ModeOf(const TMetaObject *object) {
  const TMyDatabase *db = object ? qobject_cast<TMyDatabase *>(object->OwnerDatabase()) : nullptr;
  return db && db->Active() ? db->EscapeMode() : emBackslashEscapes;
}

// An object outside a TMyDatabase is scripted for the MySQL server type with version 0. A caller
// that keeps a reference to the features also keeps the returned pointer beside it, as
// TMyTable::BuildScript does with featuresPtr.
TMySqlSupportedFeaturesPtr FeaturesFor(const TMetaObject *object) {
  const TMyDatabase *db = object ? qobject_cast<TMyDatabase *>(object->OwnerDatabase()) : nullptr;
  return db ? db->ScriptFeatures() : CreateMySqlSupportedFeatures(TMyServerType::mystMySQL, 0);
}

// MySQL compares column and index names without regard to case, so `Id` and `ID` are one column
// here too.
bool SameName(const QString &a, const QString &b) {
  return a.compare(b, Qt::CaseInsensitive) == 0;
}

// The single-column indexes of a table on a column (by its name on the
// server) that are primary (primary true) or unique.
QList<TMyIndex *> SingleColumnKeys(const TMyTable &table, const QString &column, bool primary) {
  QList<TMyIndex *> out;
  for (int i = 0; i < table.Indices()->Count(); ++i) {
    TMyIndex *index = table.Indices()->GetItems(i);
    // New indexes are passed over because the server has nothing to drop yet. Composite ones are
    // too: a key on (a, b) is not made or undone by the flag of column a alone.
    if (index->IsNew() || index->Parts().size() != 1 ||
        !SameName(index->Parts().first().FieldName, column))
      continue;
    // With primary false the primary key is left out explicitly, even if it reports itself as
    // unique, so that a column losing its unique flag does not cost the table its primary key.
    if (primary ? index->Primary() : (index->Unique() && !index->Primary()))
      out << index;
  }
  return out;
}

// Gives a clause without ALTER TABLE, so that IndexStatements can join it with an ADD in one
// statement. The server calls the primary key's index PRIMARY: that name, in any case, gives DROP
// PRIMARY KEY, while idx_a gives DROP INDEX with the name quoted.
QString DropIndexClause(const QString &serverName, const TMetaObject *context) {
  return SameName(serverName, QStringLiteral("PRIMARY"))
             ? QStringLiteral("DROP PRIMARY KEY")
             : QStringLiteral("DROP INDEX ") + Q(serverName, context);
}

// The column clause under a given name (the name the server still has).
QString FieldDefUnder(TMyField &field, const QString &name,
                      const IMySqlSupportedFeatures &features) {
  // The name is swapped on the field only for the length of the builder call and then put back,
  // which is why the field is taken by non-const reference. Without putting it back, later
  // definitions of the column would carry the borrowed name.
  const QString keep = field.DefinitionAsName();
  field.SetDefinitionAsName(name);
  TMyFieldDefOptions o = TMyFieldDefOptions::ForDatabase(field.MyDatabase());
  // The mode comes from ModeOf, as for the index and table statements, so that all literals of one
  // script are in the same notation.
  o.EscapeMode = ModeOf(&field);
  const QString text = TMyDefinitionBuilder::GetAlterFieldScript(field, features, o);
  field.SetDefinitionAsName(keep);
  return text;
}

// The position clause of a column: FIRST or AFTER its predecessor.
QString PositionClause(const TMyField &field, const TMyFields &fields) {
  // The predecessor is named by its current name. That holds in a table's script because the
  // columns are handled in list order: by the time this clause runs, the column before it has
  // already been added or renamed.
  const int at = field.Index();
  if (at == 0)
    return QStringLiteral(" FIRST");
  return QStringLiteral(" AFTER ") + Q(fields.GetItems(at - 1)->Name(), &field);
}

// The statements of the pending change of one column of a table.
void FieldStatements(const TMyTable &table, TMyField &field,
                     const IMySqlSupportedFeatures &features, QStringList &out) {
  // The current table name is right even when a rename is pending, as TMyTable::BuildScript puts
  // RENAME TABLE before the column statements.
  const QString t = Q(table.Name(), &table);
  const TMyFields &fields = *table.Fields();
  // A new column states its place only where the server would not put it there by itself. With
  // three columns in the list, index 0 gives FIRST, index 1 gives AFTER the column at index 0, and
  // index 2 gives no position, since ADD COLUMN appends. A column that is alone in the list gets
  // none either.
  if (field.IsNew()) {
    const QString def = FieldDefUnder(field, field.Name(), features);
    const int at = field.Index();
    const int count = fields.Count();
    QString clause;
    if (count > 1 && at == 0)
      clause = QStringLiteral("ADD COLUMN %1 FIRST").arg(def);
    else if (at > 0 && at < count - 1)
      clause = QStringLiteral("ADD COLUMN %1 AFTER %2")
                   .arg(def, Q(fields.GetItems(at - 1)->Name(), &field));
    else
      clause = QStringLiteral("ADD COLUMN %1").arg(def);
    out << QStringLiteral("ALTER TABLE %1 %2;").arg(t, clause);
    return;
  }
  if (!field.Modified())
    return;
  // The server knows the column by this name until the CHANGE COLUMN below has run, so the keys
  // are looked up by it and the steps before that statement use it.
  const QString oldName = field.GetOldName();
  const TMyFieldFlags before = field.OldFlags(), now = field.Flags();
  // A flag that was set and now is not means that the key behind it must go before the column is
  // redefined. Only single-column keys are found: for a column within a composite primary key the
  // list is empty and nothing is dropped here.
  if ((before & myffPriKey) && !(now & myffPriKey)) {
    const QList<TMyIndex *> keys = SingleColumnKeys(table, oldName, true);
    // an auto-increment column must lose that before its key can go
    if (!keys.isEmpty() && (before & myffAutoIncrement) && !(now & myffAutoIncrement))
      out << QStringLiteral("ALTER TABLE %1 MODIFY COLUMN %2;")
                 .arg(t, FieldDefUnder(field, oldName, features));
    for (TMyIndex *key : keys)
      out << QStringLiteral("ALTER TABLE %1 %2;")
                 .arg(t, DropIndexClause(key->GetOldName(), &table));
  }
  // The same for a lost unique flag. There can be several unique indexes on one column, and each
  // of them gets its own drop, because any one left would keep the column unique.
  if ((before & myffUnique) && !(now & myffUnique))
    for (TMyIndex *key : SingleColumnKeys(table, oldName, false))
      out << QStringLiteral("ALTER TABLE %1 %2;")
                 .arg(t, DropIndexClause(key->GetOldName(), &table));
  // Both forms carry the complete column definition, because the server replaces the old one as a
  // whole and forgets attributes that are not repeated. The names are compared with case, so `Id`
  // turned into `id` still gives CHANGE COLUMN, the form that takes an old and a new name.
  QString clause =
      oldName != field.Name()
          ? QStringLiteral("CHANGE COLUMN %1 %2")
                .arg(Q(oldName, &field), FieldDefUnder(field, field.Name(), features))
          : QStringLiteral("MODIFY COLUMN %1").arg(FieldDefUnder(field, oldName, features));
  // Only a column marked by TMyFields::Move gets a position clause; without one the server leaves
  // the column where it is.
  if (field.Moved() && features.IsReorderColumnSupported())
    clause += PositionClause(field, fields);
  out << QStringLiteral("ALTER TABLE %1 %2;").arg(t, clause);
}

// "ADD ..." of an index, for the statement that drops and adds it at once.
QString IndexAddClause(const TMyIndex &index, const IMySqlSupportedFeatures &features) {
  // Cuts the clause out of the complete statement the builder writes: from "ALTER TABLE t ADD
  // INDEX i (a);" it keeps "ADD INDEX i (a)". This relies on the builder putting spaces around ADD
  // and ending with one semicolon, so a change of that format has to be followed here.
  QString clause =
      TMyDefinitionBuilder::GetCreateIndexDefinition(index, features, false, ModeOf(&index));
  const int add = clause.indexOf(QLatin1String(" ADD "));
  clause = clause.mid(add + 1);
  clause.chop(1); // ";"
  return clause;
}

void IndexStatements(const TMyTable &table, TMyIndex &index,
                     const IMySqlSupportedFeatures &features, QStringList &out) {
  // A new index is made by the builder's statement as it stands, and an unchanged one adds
  // nothing. A changed one is dropped under the name the server has and added under its current
  // name and definition, which also covers a rename.
  if (index.IsNew()) {
    out << TMyDefinitionBuilder::GetCreateIndexDefinition(index, features, false, ModeOf(&index));
    return;
  }
  if (!index.Modified())
    return;
  // one statement: the index is never missing in between
  out << QStringLiteral("ALTER TABLE %1 %2, %3;")
             .arg(Q(table.Name(), &table), DropIndexClause(index.GetOldName(), &index),
                  IndexAddClause(index, features));
}

// "# FOREIGN KEY `k` is dropped and created again", localized, on one line.
QString RecreateKeyCommentLine(const QString &quotedName) {
  // The second string is the English text that goes with the key of the translated one; both
  // placeholders are filled in order, first the kind, then the quoted name.
  QString text = TranslateFmt(QStringLiteral("sScriptDropAndCreate"),
                              QStringLiteral("%s %s is dropped and created again"),
                              {QStringLiteral("FOREIGN KEY"), quotedName});
  // A "#" comment ends at the end of its line. A line break from a translation or from a name
  // would put the rest of the text into the script as SQL, so breaks become spaces and only the
  // one at the end stays.
  for (QChar &c : text)
    if (c == QLatin1Char('\n') || c == QLatin1Char('\r'))
      c = QLatin1Char(' ');
  return QStringLiteral("# ") + text + QLatin1Char('\n');
}

// Throws instead of leaving the drop out, since the ADD that follows for a changed key would then
// meet the old key still in place. The exception passes through BuildScript, so the caller gets an
// error and not half a script.
QString DropForeignKeySql(const TMyTable &table, const QString &name,
                          const IMySqlSupportedFeatures &features) {
  if (!features.IsForeignDropSupported())
    throw EMetaError(QStringLiteral("This server cannot drop the foreign key %1.")
                         .arg(QuoteMySqlIdentifier(name)));
  return QStringLiteral("ALTER TABLE %1 DROP FOREIGN KEY %2;")
      .arg(Q(table.Name(), &table), Q(name, &table));
}

QString AddForeignKeySql(const TMyTable &table, const TMyForeignKey &key,
                         const IMySqlSupportedFeatures &features) {
  return QStringLiteral("ALTER TABLE %1 ADD %2;")
      .arg(Q(table.Name(), &table), TMyDefinitionBuilder::GetForeignKeyClause(key, features));
}

// The text between the parentheses of CREATE TABLE and the partition clause.
QString CreateTableTail(const QString &create) {
  // Starts at the first parenthesis and its partner, so that column definitions are not searched
  // for table options. From "CREATE TABLE `t` (`a` int) ENGINE=InnoDB PARTITION BY ..." the result
  // is " ENGINE=InnoDB ". Text without a closed pair of parentheses, such as an empty one, gives
  // an empty tail.
  const int open = create.indexOf(QLatin1Char('('));
  if (open < 0)
    return QString();
  const int close = MyClosingParen(create, open);
  if (close < 0)
    return QString();
  QString tail = create.mid(close + 1);
  static const QRegularExpression partition(QStringLiteral("(/\\*!\\d+\\s*)?PARTITION BY"));
  const QRegularExpressionMatch m = partition.match(tail);
  if (m.hasMatch())
    tail = tail.left(m.capturedStart());
  return tail;
}

// Takes the text between the quotes of a server literal. A backslash pair and a doubled quote each
// stand for one character: it\'s and it''s both give it's, and two backslashes give one. A
// backslash at the very end has no partner and is kept.
QString UnescapeLiteral(const QString &body) {
  QString out;
  for (int i = 0; i < body.size(); ++i) {
    const QChar c = body.at(i);
    if (c == QLatin1Char('\\') && i + 1 < body.size()) {
      // Advancing here uses up the escaped character, so that the second of two backslashes is not
      // taken for the start of another escape.
      const QChar e = body.at(++i);
      out += e == QLatin1Char('n') ? QChar('\n') : e == QLatin1Char('t') ? QChar('\t') : e;
    } else if (c == QLatin1Char('\'') && i + 1 < body.size() &&
               body.at(i + 1) == QLatin1Char('\'')) {
      out += c;
      ++i;
    } else {
      out += c;
    }
  }
  return out;
}

// ALTER TABLE pieces of the options that differ between two states.
QStringList ChangedOptionPieces(const TMyTable &table, const TMyTableOptions &was,
                                const TMyTableOptions &now, const IMySqlSupportedFeatures &features,
                                TMySqlEscapeMode mode) {
  // The pieces have neither ALTER TABLE nor a semicolon, as TMyTable::BuildScript joins them with
  // the engine and the comment into one statement. Equal states give an empty list, and an option
  // the server does not support is left out although it differs.
  QStringList out;
  // An AutoIncrement of 0 or less is never written, so clearing the value yields no piece.
  if (now.AutoIncrement != was.AutoIncrement && now.AutoIncrement > 0)
    out << QStringLiteral("AUTO_INCREMENT=%1").arg(now.AutoIncrement);
  if (now.AvgRowLength != was.AvgRowLength && features.IsAvgRowLengthSupported())
    out << QStringLiteral("AVG_ROW_LENGTH=%1").arg(now.AvgRowLength);
  if (now.CheckSum != was.CheckSum)
    out << QStringLiteral("CHECKSUM=%1").arg(now.CheckSum ? 1 : 0);
  // A change of either part writes the pair: a character set named without a collation would give
  // the table that set's default collation. When both are empty there is nothing to name.
  if ((now.Collation != was.Collation || now.Charset != was.Charset) &&
      features.IsCollationSupported() && (!now.Collation.isEmpty() || !now.Charset.isEmpty())) {
    QString charset = now.Charset;
    // Collation names start with their character set, so utf8mb4_general_ci gives utf8mb4. A name
    // without an underscore is taken whole: binary gives binary.
    if (charset.isEmpty())
      charset = now.Collation.section(QLatin1Char('_'), 0, 0);
    QString piece =
        QStringLiteral("DEFAULT CHARSET=") + QuoteMySqlIdentifierIfNeeded(charset, false);
    if (!now.Collation.isEmpty())
      piece += QStringLiteral(" COLLATE=") + QuoteMySqlIdentifierIfNeeded(now.Collation, false);
    out << piece;
  }
  if (now.ConnectStr != was.ConnectStr)
    out << QStringLiteral("CONNECTION=") + EscapeMySqlString(now.ConnectStr, true, mode);
  if (now.DelayKeyWrite != was.DelayKeyWrite && features.IsDelayKeyWriteSupported())
    out << QStringLiteral("DELAY_KEY_WRITE=%1").arg(now.DelayKeyWrite ? 1 : 0);
  // InsertMethodGiven tells a table that names no method from one that says NO, because
  // InsertMethod is myimNo for both.
  if (now.InsertMethod != was.InsertMethod || now.InsertMethodGiven != was.InsertMethodGiven)
    out << QStringLiteral("INSERT_METHOD=") +
               TMyTableOptions::GetInsertMethodAsString(now.InsertMethod);
  if (now.KeyBlockSize != was.KeyBlockSize && features.IsKeyBlockSizeSupported())
    out << QStringLiteral("KEY_BLOCK_SIZE=%1").arg(now.KeyBlockSize);
  if (now.MaxRows != was.MaxRows)
    out << QStringLiteral("MAX_ROWS=%1").arg(now.MaxRows);
  if (now.MinRows != was.MinRows)
    out << QStringLiteral("MIN_ROWS=%1").arg(now.MinRows);
  // PackKeys has three states: below 0 is DEFAULT, 0 is off and any other value is on.
  if (now.PackKeys != was.PackKeys)
    out << (now.PackKeys < 0 ? QStringLiteral("PACK_KEYS=DEFAULT")
                             : QStringLiteral("PACK_KEYS=%1").arg(now.PackKeys ? 1 : 0));
  // Two separate conditions: the server must know the ROW_FORMAT option at all, and it must know
  // this particular format.
  if (now.RowFormatType != was.RowFormatType && features.IsRowFormatSupported() &&
      IsRowFormatAvailable(now.RowFormatType, features))
    out << QStringLiteral("ROW_FORMAT=") +
               TMyStorageEngine::GetRowFormatAsString(now.RowFormatType);
  if (now.Union != was.Union) {
    // The names arrive in back quotes, as the server writes them, and are quoted anew by the
    // database's setting. An emptied list still gives a piece, UNION=(), so that the change is
    // written and not lost.
    QStringList tables;
    for (const QString &t : now.Union.split(QLatin1Char(','), Qt::SkipEmptyParts))
      tables << Q(DequoteName(t.trimmed(), QLatin1Char('`')), &table);
    out << QStringLiteral("UNION=(%1)").arg(tables.join(QLatin1Char(',')));
  }
  // Options without a field of their own are compared as text, which also yields the resets of
  // those that were taken away.
  out << MyTableOptionChanges(was.OtherOptions, now.OtherOptions);
  return out;
}

constexpr int SubTypeField = 4;
constexpr int SubTypeIndex = 3;
constexpr int SubTypeForeignKey = 7;

} // namespace

// ---------------------------------------------------------------------------
// Column-type predicates

bool IsIntegerFieldType(TMyFieldType type) {
  // A range test over the enumerators: it holds only while the integer types stand together from
  // myftTinyInt to myftBigInt. A new type placed between them would count as an integer
  // everywhere.
  return type >= myftTinyInt && type <= myftBigInt;
}

bool IsFloatFieldType(TMyFieldType type) {
  return type == myftFloat || type == myftDouble || type == myftDecimal;
}

bool IsNumericFieldType(TMyFieldType type) {
  return IsIntegerFieldType(type) || IsFloatFieldType(type);
}

bool IsEnumOrSetFieldType(TMyFieldType type) {
  return type == myftEnum || type == myftSet;
}

// The text types are also tested as a range, from myftTinyText to myftLongText, so their order in
// the enumeration matters. ENUM is counted here and SET is not; code that wants both uses
// IsEnumOrSetFieldType.
bool IsCharacterFieldType(TMyFieldType type) {
  return type == myftChar || type == myftVarChar ||
         (type >= myftTinyText && type <= myftLongText) || type == myftEnum;
}

// One range from myftTinyBlob to myftLongText covers both families, so the blob and text
// enumerators have to stay next to each other.
bool IsBlobOrTextFieldType(TMyFieldType type) {
  return type >= myftTinyBlob && type <= myftLongText;
}

// The features may be null, which means no particular server: float, double and decimal then count
// as types that can be unsigned. The integer types can be so with any features.
bool CanFieldTypeBeUnsigned(TMyFieldType type, const IMySqlSupportedFeatures *features) {
  if (IsIntegerFieldType(type))
    return true;
  return IsFloatFieldType(type) && (!features || features->IsUnsignedDecimalSupported());
}

// Tells whether a size may be written after the type on this server. Float, double and decimal
// answer false, because their size goes together with a scale; FieldTypeHasSizeOrScale adds them.
bool FieldTypeHasSize(TMyFieldType type, const IMySqlSupportedFeatures &f) {
  switch (type) {
  case myftTinyInt:
  case myftSmallInt:
  case myftMediumInt:
  case myftInteger:
  case myftBigInt:
  case myftYear:
  case myftChar:
  case myftVarChar:
  case myftBinary:
  case myftVarBinary:
    return true;
  case myftDateTime:
  case myftTime:
    return f.IsMicrosecondsSupported();
  // TIMESTAMP can have a size for either of two reasons, a display size or fractional seconds, and
  // one of them is enough.
  case myftTimestamp:
    return f.IsTimestampSizeSupported() || f.IsMicrosecondsSupported();
  case myftBlob:
  case myftText:
    return f.IsBlobSizeSupported();
  case myftBit:
    return f.IsBitSizeSupported();
  default:
    return false;
  }
}

bool FieldTypeHasSizeOrScale(TMyFieldType type, const IMySqlSupportedFeatures &features) {
  return FieldTypeHasSize(type, features) || IsFloatFieldType(type);
}

// Only types that depend on the server are listed. A type added to the enumeration counts as
// supported until it gets a case here, while myftUnknown never is.
bool IsFieldTypeSupported(TMyFieldType type, const IMySqlSupportedFeatures &f) {
  switch (type) {
  case myftBinary:
  case myftVarBinary:
    return f.IsBinaryVarBinarySupported();
  case myftBit:
    return f.IsBitSupported();
  case myftBoolean:
    return f.IsBooleanSupported();
  case myftJson:
    return f.IsJsonSupported();
  case myftGeometry:
  case myftPoint:
  case myftLineString:
  case myftPolygon:
  case myftMultiPoint:
  case myftMultiLineString:
  case myftMultiPolygon:
  case myftGeometryCollection:
    return f.IsSpatialTypesSupported();
  case myftUnknown:
    return false;
  default:
    return true;
  }
}

// A value is given even for some types that have no size on this server: without fractional
// seconds DATETIME answers 1 although FieldTypeHasSize says false. Ask that function before
// writing the number. Types not listed give 0, for which TMyField::GetDimension writes nothing.
int GetDefaultFieldSize(TMyFieldType type, const IMySqlSupportedFeatures &f) {
  switch (type) {
  case myftTinyInt:
  case myftYear:
    return 4;
  case myftSmallInt:
    return 6;
  case myftMediumInt:
  case myftFloat:
    return 9;
  case myftInteger:
  case myftDecimal:
    return 11;
  case myftBigInt:
  case myftChar:
  case myftVarChar:
  case myftBinary:
  case myftVarBinary:
    return 20;
  case myftDouble:
    return 15;
  case myftBlob:
  case myftText:
    return 1024;
  case myftBit:
    return 1;
  case myftDateTime:
  case myftTime:
    return f.IsMicrosecondsSupported() ? 6 : 1;
  case myftTimestamp:
    // The display size goes before fractional seconds, as in MaxFieldSize, so the default for
    // TIMESTAMP is equal to its maximum on the same server.
    if (f.IsTimestampSizeSupported())
      return f.IsTimestampFixedSizeString() ? 19 : 14;
    return f.IsMicrosecondsSupported() ? 6 : 1;
  default:
    return 0;
  }
}

// Together with GetDefaultFieldSize this makes FLOAT (9,3) and DOUBLE (15,3), while DECIMAL starts
// as (11,0).
int GetDefaultFieldScale(TMyFieldType type) {
  return type == myftFloat || type == myftDouble ? 3 : 0;
}

// The answer -1 means there is no maximum to apply, either because the type takes no size on this
// server or because it is not listed. A caller must test for it before comparing: every positive
// size is greater than -1.
int MaxFieldSize(TMyFieldType type, const IMySqlSupportedFeatures &f) {
  switch (type) {
  case myftDecimal:
    return 65;
  case myftDateTime:
  case myftTime:
    return f.IsMicrosecondsSupported() ? 6 : -1;
  case myftTimestamp:
    if (f.IsTimestampSizeSupported())
      return f.IsTimestampFixedSizeString() ? 19 : 14;
    return f.IsMicrosecondsSupported() ? 6 : -1;
  case myftYear:
    return 4;
  case myftVarChar:
  case myftVarBinary:
    // VARCHAR and VARBINARY are the types here whose limit grew with the server, from 255 to
    // 65535; CHAR and BINARY stay at 255.
    return f.IsVarchar65kSupported() ? 65535 : 255;
  case myftTinyInt:
  case myftSmallInt:
  case myftMediumInt:
  case myftInteger:
  case myftBigInt:
  case myftFloat:
  case myftDouble:
  case myftChar:
  case myftBinary:
    return 255;
  case myftBlob:
  case myftText:
    return f.IsBlobSizeSupported() ? 65535 : -1;
  case myftBit:
    return 64;
  default:
    return -1;
  }
}

// ---------------------------------------------------------------------------
// Row formats, table options

namespace {
// Indexed by the row format's number, so the order must follow the enumeration from myrfDefault to
// myrfPage. A format added there needs its name at the same place here.
const char *const RowFormats[] = {"DEFAULT",   "FIXED",   "DYNAMIC", "COMPRESSED",
                                  "REDUNDANT", "COMPACT", "PAGE"};
}

QString TMyStorageEngine::GetRowFormatAsString(int rowFormat) {
  // A number outside the enumeration gives DEFAULT instead of reading past the array.
  if (rowFormat < myrfDefault || rowFormat > myrfPage)
    return QLatin1String(RowFormats[0]);
  return QLatin1String(RowFormats[rowFormat]);
}

// The reverse of GetRowFormatAsString, without regard to case or outer spaces: " compact " gives
// myrfCompact. Unknown and empty text give myrfDefault, which is what a CREATE TABLE without
// ROW_FORMAT is read as.
int TMyStorageEngine::GetRowFormatByString(const QString &text) {
  const QString t = text.trimmed().toUpper();
  for (int i = 0; i <= myrfPage; ++i)
    if (t == QLatin1String(RowFormats[i]))
      return i;
  return myrfDefault;
}

// The comparisons are strict: for REDUNDANT and COMPACT version 50002 is not enough and 50003 is.
// PAGE depends on the server being MariaDB and not on a version.
bool IsRowFormatAvailable(TMyRowFormat format, const IMySqlSupportedFeatures &features) {
  switch (format) {
  case myrfRedundant:
  case myrfCompact:
    return features.ServerVersion() > 50002;
  case myrfPage:
    return features.ServerType() == TMyServerType::mystMariaDB;
  default:
    return features.ServerVersion() > 32305;
  }
}

// TMyTable::SetOptions ignores a value that is equal by this test, so an option missing from the
// list could not be changed by itself. OtherOptions compares in order: the same options in another
// order count as a change here, though MyTableOptionChanges then finds nothing to write.
bool TMyTableOptions::operator==(const TMyTableOptions &o) const {
  return AutoIncrement == o.AutoIncrement && RowFormat == o.RowFormat &&
         RowFormatType == o.RowFormatType && Collation == o.Collation &&
         CreateOptions == o.CreateOptions && CheckSum == o.CheckSum &&
         DelayKeyWrite == o.DelayKeyWrite && PackKeys == o.PackKeys &&
         AvgRowLength == o.AvgRowLength && MinRows == o.MinRows && MaxRows == o.MaxRows &&
         KeyBlockSize == o.KeyBlockSize && InsertMethod == o.InsertMethod &&
         InsertMethodGiven == o.InsertMethodGiven && Union == o.Union &&
         ConnectStr == o.ConnectStr && DataDirectory == o.DataDirectory &&
         IndexDirectory == o.IndexDirectory && Charset == o.Charset &&
         OtherOptions == o.OtherOptions;
}

QString TMyTableOptions::GetInsertMethodAsString(TMyInsertMethod value) {
  switch (value) {
  case myimFirst:
    return QStringLiteral("FIRST");
  case myimLast:
    return QStringLiteral("LAST");
  default:
    return QStringLiteral("NO");
  }
}

// The answer comes from RowFormatType, the member that ReadOptionsFromCreateText fills and the
// scripts compare, and not from RowFormat.
TMyRowFormat TMyTableOptions::GetRowFormat() const {
  return RowFormatType;
}

// Clause 0 asks about ON DELETE and any other number about ON UPDATE. An empty list means that the
// server has no such clause, and ActionAllowed then refuses every action.
QList<TMyForeignAction> GetSupportedForeignActions(int clause,
                                                   const IMySqlSupportedFeatures &features) {
  const bool supported =
      clause == 0 ? features.IsForeignOnDeleteSupported() : features.IsForeignOnUpdateSupported();
  if (!supported)
    return {};
  return {myfaRestrict, myfaNoAction, myfaCascade, myfaSetNull};
}

// ---------------------------------------------------------------------------
// Columns

void TMyField::Changing() {
  // While the object is being loaded its values come from the server, so they must not be recorded
  // as changes to send back.
  if (!Loading())
    AddModification(macModify);
}

void TMyField::SetCollation(const QString &value) {
  ChangeProperty(FCollation, value, macModify);
}

void TMyField::SetDefaultValue(const QString &value) {
  // ChangeProperty reports whether the value became another one; only then does the mark of an
  // expression go.
  if (ChangeProperty(FDefaultValue, value, macModify))
    FDefaultIsExpression = false;
}

void TMyField::SetDefaultExpression(const QString &expression) {
  SetDefaultValue(expression);
  // Set after the call, because SetDefaultValue clears the mark for a changed value. In the other
  // order the expression would end up marked as a plain value.
  FDefaultIsExpression = true;
}

void TMyField::SetOnUpdateCurrentTimestamp(bool value) {
  ChangeProperty(FOnUpdateCurrentTimestamp, value, macModify);
}

void TMyField::SetGeneratedType(TMyGeneratedFieldType value) {
  ChangeProperty(FGeneratedType, value, macModify);
}

void TMyField::SetGeneratedExpression(const QString &value) {
  ChangeProperty(FGeneratedExpression, value, macModify);
}

// The type is held twice, as an enumerator and as text. The text is made again in lower case
// whenever the enumerator changes, so that the old type's wording does not stay beside the new
// type.
void TMyField::SetFieldType(TMyFieldType value) {
  if (ChangeProperty(FFieldType, value, macModify))
    FTypeAsIs = GetFieldTypeAsString(value).toLower();
}

void TMyField::SetSize(int value) {
  ChangeProperty(FSize, value, macModify);
}

void TMyField::SetPrecision(int value) {
  ChangeProperty(FPrecision, value, macModify);
}

// The list is stored with its parentheses, whichever way it comes: 'a','b' and ('a','b') both
// become ('a','b'). The comparison in ChangeProperty therefore does not take the two spellings for
// a change.
void TMyField::SetValues(const QString &value) {
  QString v = value.trimmed();
  if (!v.startsWith(QLatin1Char('(')) || !v.endsWith(QLatin1Char(')')))
    v = QLatin1Char('(') + v + QLatin1Char(')');
  ChangeProperty(FValues, v, macModify);
}

void TMyField::SetUseDimension(bool value) {
  // A negative FUseDimension means not decided yet. Setting false on such a column is therefore a
  // change and is recorded, while setting false again afterwards is not.
  if (FUseDimension >= 0 && (FUseDimension != 0) == value)
    return;
  // Changing comes before the assignment, so that the state is recorded while the field still
  // holds the old value.
  Changing();
  FUseDimension = value ? 1 : 0;
}

// The flags on the server, against which FieldStatements finds lost keys. A new column has none
// there. The saved flags count only while changes are pending; otherwise the current flags are the
// server's, and an older saved state would mislead.
TMyFieldFlags TMyField::OldFlags() const {
  if (IsNew())
    return 0;
  return FHasSaved && ModifyList().Count() > 0 ? FSaved.Flags : FFlags;
}

// The text after the type name. Size 10 with precision 2 gives (10,2) for DECIMAL; with a negative
// precision it gives (10). A VARCHAR of size 20 gives (20) whatever its precision, a size of 0 or
// less gives nothing, and ENUM and SET give their value list.
QString TMyField::GetDimension() const {
  if (IsEnumOrSetFieldType(FFieldType))
    return QLatin1Char('(') + PureValues() + QLatin1Char(')');
  if (FSize <= 0)
    return QString();
  if (IsFloatFieldType(FFieldType) && FPrecision >= 0)
    return QStringLiteral("(%1,%2)").arg(FSize).arg(FPrecision);
  return QStringLiteral("(%1)").arg(FSize);
}

// The state that OldFlags reads and RestoreState returns to. A column property that can be edited
// and undone needs its line in both methods, and in Assign to survive a refresh.
void TMyField::SaveState() {
  TMySubItem::SaveState();
  FSaved.FieldType = FFieldType;
  FSaved.Size = FSize;
  FSaved.Precision = FPrecision;
  FSaved.UseDimension = FUseDimension;
  FSaved.Flags = FFlags;
  FSaved.Values = FValues;
  FSaved.Collation = FCollation;
  FSaved.DefaultValue = FDefaultValue;
  FSaved.GeneratedExpression = FGeneratedExpression;
  FSaved.TypeAsIs = FTypeAsIs;
  FSaved.OnUpdateCurrentTimestamp = FOnUpdateCurrentTimestamp;
  FSaved.DefaultIsExpression = FDefaultIsExpression;
  FSaved.GeneratedType = FGeneratedType;
  // A column outside a collection has no position; -1 makes RestoreState leave the order alone.
  FSaved.Index = Collection() ? Index() : -1;
  FHasSaved = true;
}

void TMyField::RestoreState() {
  TMySubItem::RestoreState();
  FFieldType = FSaved.FieldType;
  FSize = FSaved.Size;
  FPrecision = FSaved.Precision;
  FUseDimension = FSaved.UseDimension;
  FFlags = FSaved.Flags;
  FValues = FSaved.Values;
  FCollation = FSaved.Collation;
  FDefaultValue = FSaved.DefaultValue;
  FGeneratedExpression = FSaved.GeneratedExpression;
  FTypeAsIs = FSaved.TypeAsIs;
  FOnUpdateCurrentTimestamp = FSaved.OnUpdateCurrentTimestamp;
  FDefaultIsExpression = FSaved.DefaultIsExpression;
  FGeneratedType = FSaved.GeneratedType;
  // Only a moved column is put back, and only if its old place still exists: the collection may
  // have become shorter since the state was saved.
  if (FMoved && Collection() && FSaved.Index >= 0 && FSaved.Index < Collection()->Count())
    SetIndex(FSaved.Index);
  FMoved = false;
  FHasSaved = false;
}

// The common part is taken from any source, the column's own values only from another column.
// TMyTable::Refresh uses this to bring loaded values into objects that others already hold, so a
// property left out here would go stale after a refresh.
void TMyField::Assign(TPersistent *source) {
  auto *src = qobject_cast<TMyField *>(source);
  TMySubItem::Assign(source);
  if (!src)
    return;
  FFieldType = src->FFieldType;
  FSize = src->FSize;
  FPrecision = src->FPrecision;
  FUseDimension = src->FUseDimension;
  FFlags = src->FFlags;
  FValues = src->FValues;
  FCollation = src->FCollation;
  FDefaultValue = src->FDefaultValue;
  FGeneratedExpression = src->FGeneratedExpression;
  FTypeAsIs = src->FTypeAsIs;
  FOnUpdateCurrentTimestamp = src->FOnUpdateCurrentTimestamp;
  FDefaultIsExpression = src->FDefaultIsExpression;
  FGeneratedType = src->FGeneratedType;
  FCheckExpression = src->FCheckExpression;
  FCheckColumn = src->FCheckColumn;
  FInvisible = src->FInvisible;
  FCompressed = src->FCompressed;
  FRowPeriod = src->FRowPeriod;
  FWithoutVersioning = src->FWithoutVersioning;
  // The saved state and the move belong to the target's earlier life. They are cleared, as
  // otherwise OldFlags or a position clause could be worked out from values that no longer apply.
  FMoved = false;
  FHasSaved = false;
  SetCreateText(src->CreateText());
}

void TMyField::SetCheckExpression(const QString &expression, const QString &column) {
  // The column's name is kept with the expression because the text refers to the column by that
  // name; CheckExpressionForDef needs it to follow a rename.
  FCheckExpression = expression;
  FCheckColumn = column;
}

QString TMyField::CheckExpressionForDef() const {
  // For column a defined as b, the check `a` > 0 becomes `b` > 0. The back quotes are part of what
  // is searched, so a column `ab` in the same expression is not touched.
  QString text = FCheckExpression;
  // the server writes the column's own name quoted in the expression
  if (!text.isEmpty() && !FCheckColumn.isEmpty() && FCheckColumn != NameForDef())
    text.replace(QuoteMySqlIdentifier(FCheckColumn), QuoteMySqlIdentifier(NameForDef()));
  return text;
}

void TMyField::BuildScript(QStringList &statements) {
  TMySubItem::BuildScript(statements);
  if (TMyTable *table = Table()) {
    // The column's statements are collected apart from what the base class added, so that the
    // history setting is put around them alone. A column without changes gives an empty list,
    // which MyInHistoryAlter returns without any SET.
    QStringList own;
    FieldStatements(*table, *this, *FeaturesFor(this), own);
    statements << (table->SystemVersioned() ? MyInHistoryAlter(own) : own);
  }
}

// The result is one string even when it holds several statements: for a system-versioned table the
// drop and the SET statements around it are joined by line breaks.
QString TMyField::BuildDropSQL(const QString &objectName) {
  TMyTable *table = Table();
  const QString drop = QStringLiteral("ALTER TABLE %1 DROP COLUMN %2;")
                           .arg(Q(table ? table->Name() : QString(), this), Q(objectName, this));
  return table && table->SystemVersioned() ? MyInHistoryAlter({drop}).join(QLatin1Char('\n'))
                                           : drop;
}

TMyField *TMyFields::Insert(int position) {
  auto *field = qobject_cast<TMyField *>(TMetaItemsCollection::Add());
  field->SetSubType(SubTypeField);
  // Add has already put the column at the end, so Count() - 1 is its present place. With three
  // columns before, Insert(1) moves the new one to index 1, while Insert(3), a negative position
  // and one past the end leave it last.
  if (position >= 0 && position < Count() - 1)
    field->SetIndex(position);
  return field;
}

// Both places must exist before anything changes; the message names from when that one is wrong,
// otherwise to. Moving a column to its own place records no change.
void TMyFields::Move(int from, int to) {
  if (from < 0 || from >= Count() || to < 0 || to >= Count())
    throw EListError(QStringLiteral("List index out of bounds (%1)")
                         .arg(from < 0 || from >= Count() ? from : to));
  if (from == to)
    return;
  TMyField *field = GetItems(from);
  field->Changing(); // saves the position first
  // A new column is not marked, since its ADD COLUMN already states the position it has in the
  // list.
  field->FMoved = !field->IsNew();
  field->SetIndex(to);
}

// ---------------------------------------------------------------------------
// Indexes

void TMyIndex::Changing() {
  if (!Loading())
    AddModification(macModify);
}

void TMyIndex::SetIndexUsing(TMyIndexUsing value) {
  ChangeProperty(FIndexUsing, value, macModify);
}

void TMyIndex::SetParts(const QList<TMyIndexPart> &parts) {
  // Equal means the same columns in the same order with the same prefix lengths. The order counts,
  // as an index on (a, b) serves other queries than one on (b, a), so swapping them leads to a
  // rebuild of the index.
  bool same = parts.size() == FParts.size();
  for (int i = 0; same && i < parts.size(); ++i)
    same = parts[i].FieldName == FParts[i].FieldName && parts[i].SubPart == FParts[i].SubPart;
  if (same)
    return;
  // Recorded before the parts are replaced, so that the saved state has the old list.
  Changing();
  FParts = parts;
}

void TMyIndex::SetParserName(const QString &value) {
  ChangeProperty(FParserName, value, macModify);
}

void TMyIndex::SetKeyBlockSize(int value) {
  ChangeProperty(FKeyBlockSize, value, macModify);
}

// Restoring takes back just these values and the base class's, so an index property that can be
// edited has to be saved here and returned in RestoreState.
void TMyIndex::SaveState() {
  TMySubItem::SaveState();
  FSaved.IndexType = FIndexType;
  FSaved.IndexUsing = FIndexUsing;
  FSaved.Parts = FParts;
  FSaved.ParserName = FParserName;
  FSaved.KeyBlockSize = FKeyBlockSize;
}

void TMyIndex::RestoreState() {
  TMySubItem::RestoreState();
  FIndexType = FSaved.IndexType;
  FIndexUsing = FSaved.IndexUsing;
  FParts = FSaved.Parts;
  FParserName = FSaved.ParserName;
  FKeyBlockSize = FSaved.KeyBlockSize;
}

// As with columns, a source of another class hands over only the common part, and Refresh relies
// on this copy to update an index without replacing the object.
void TMyIndex::Assign(TPersistent *source) {
  auto *src = qobject_cast<TMyIndex *>(source);
  TMySubItem::Assign(source);
  if (!src)
    return;
  FIndexType = src->FIndexType;
  FIndexUsing = src->FIndexUsing;
  FCollation = src->FCollation;
  FParts = src->FParts;
  FParserName = src->FParserName;
  FKeyBlockSize = src->FKeyBlockSize;
  FIgnored = src->FIgnored;
  FWithoutOverlaps = src->FWithoutOverlaps;
}

void TMyIndex::BuildScript(QStringList &statements) {
  TMySubItem::BuildScript(statements);
  if (TMyTable *table = Table())
    IndexStatements(*table, *this, *FeaturesFor(this), statements);
}

// The name decides the form: PRIMARY gives DROP PRIMARY KEY through DropIndexClause, any other
// name DROP INDEX.
QString TMyIndex::BuildDropSQL(const QString &objectName) {
  TMyTable *table = Table();
  return QStringLiteral("ALTER TABLE %1 %2;")
      .arg(Q(table ? table->Name() : QString(), this), DropIndexClause(objectName, this));
}

// ---------------------------------------------------------------------------
// Foreign keys

void TMyForeignKey::Changing() {
  // Recorded as macHardModify, unlike changes of columns and indexes, because a foreign key cannot
  // be altered in place: BuildScript drops it and adds it again.
  if (!Loading())
    AddModification(macHardModify);
}

void TMyForeignKey::SetName(const QString &value) {
  // A rename counts as a change of the key itself, since it also takes a drop under the old name
  // and an add under the new one. It is recorded before the base class takes the name, while the
  // old one is still there to save.
  if (value != Name())
    Changing();
  TMySubItem::SetName(value);
}

void TMyForeignKey::SetFieldNames(const QStringList &value) {
  ChangeProperty(FFieldNames, value, macHardModify);
}

void TMyForeignKey::SetRefFieldNames(const QStringList &value) {
  ChangeProperty(FRefFieldNames, value, macHardModify);
}

void TMyForeignKey::SetRefTableName(const QString &value) {
  ChangeProperty(FRefTableName, value, macHardModify);
}

void TMyForeignKey::SetRefDatabaseName(const QString &value) {
  ChangeProperty(FRefDatabaseName, value, macHardModify);
}

// Turns the flag into the clause number of GetSupportedForeignActions: 0 for ON DELETE, 1 for ON
// UPDATE.
bool TMyForeignKey::ActionAllowed(TMyForeignAction value, bool onDelete) const {
  const TMySqlSupportedFeaturesPtr features = FeaturesFor(this);
  return GetSupportedForeignActions(onDelete ? 0 : 1, *features).contains(value);
}

// An action the server does not take is ignored without an error and the key keeps the one it had.
// Callers that must know can compare the action afterwards.
void TMyForeignKey::SetDeleteAction(TMyForeignAction value) {
  if (!ActionAllowed(value, true))
    return;
  SetDeleteActionText(GetForeignActionAsString(value));
}

void TMyForeignKey::SetUpdateAction(TMyForeignAction value) {
  if (!ActionAllowed(value, false))
    return;
  SetUpdateActionText(GetForeignActionAsString(value));
}

// A readable description without quoting, not meant as SQL, for example: (customer_id) ref to
// shop.customers(id). The database part and its dot are left out when the reference names no
// database.
QString TMyForeignKey::Pseudonym() const {
  QString ref = FRefTableName;
  if (!FRefDatabaseName.isEmpty())
    ref = FRefDatabaseName + QLatin1Char('.') + ref;
  return QStringLiteral("(%1) ref to %2(%3)").arg(FieldsCommaText(), ref, RefFieldsCommaText());
}

// Each action is held as text and as an enumerator. Both are saved and restored together, so that
// they cannot disagree after an undo.
void TMyForeignKey::SaveState() {
  TMySubItem::SaveState();
  FSaved.FieldNames = FFieldNames;
  FSaved.RefFieldNames = FRefFieldNames;
  FSaved.RefTableName = FRefTableName;
  FSaved.RefDatabaseName = FRefDatabaseName;
  FSaved.DeleteActionText = FDeleteActionText;
  FSaved.UpdateActionText = FUpdateActionText;
  FSaved.DeleteAction = FDeleteAction;
  FSaved.UpdateAction = FUpdateAction;
}

void TMyForeignKey::RestoreState() {
  TMySubItem::RestoreState();
  FFieldNames = FSaved.FieldNames;
  FRefFieldNames = FSaved.RefFieldNames;
  FRefTableName = FSaved.RefTableName;
  FRefDatabaseName = FSaved.RefDatabaseName;
  FDeleteActionText = FSaved.DeleteActionText;
  FUpdateActionText = FSaved.UpdateActionText;
  FDeleteAction = FSaved.DeleteAction;
  FUpdateAction = FSaved.UpdateAction;
}

void TMyForeignKey::Assign(TPersistent *source) {
  auto *src = qobject_cast<TMyForeignKey *>(source);
  TMySubItem::Assign(source);
  if (!src)
    return;
  FFieldNames = src->FFieldNames;
  FRefFieldNames = src->FRefFieldNames;
  FRefTableName = src->FRefTableName;
  FRefDatabaseName = src->FRefDatabaseName;
  FDeleteActionText = src->FDeleteActionText;
  FUpdateActionText = src->FUpdateActionText;
  FDeleteAction = src->FDeleteAction;
  FUpdateAction = src->FUpdateAction;
}

void TMyForeignKey::BuildScript(QStringList &statements) {
  TMySubItem::BuildScript(statements);
  TMyTable *table = Table();
  if (!table)
    return;
  const TMySqlSupportedFeaturesPtr features = FeaturesFor(this);
  if (IsNew()) {
    statements << AddForeignKeySql(*table, *this, *features);
  } else if (Modified()) {
    // a change ALTER cannot make: drop, then add again
    const QString add = AddForeignKeySql(*table, *this, *features);
    // The comment line and the drop form one entry of the list, so the comment stays with its
    // statement however the list is run or shown. Both texts are made before anything is appended:
    // if the server cannot drop foreign keys, the exception leaves no lone ADD behind.
    statements << RecreateKeyCommentLine(Q(GetOldName(), this)) +
                      DropForeignKeySql(*table, GetOldName(), *features)
               << add;
  }
}

QString TMyForeignKey::BuildDropSQL(const QString &objectName) {
  TMyTable *table = Table();
  return QStringLiteral("ALTER TABLE %1 DROP FOREIGN KEY %2;")
      .arg(Q(table ? table->Name() : QString(), this), Q(objectName, this));
}

// ---------------------------------------------------------------------------
// Partitions

QString TMyPartition::GetPartitionClause(TMySqlEscapeMode mode, bool withSubPartitions) const {
  // The partitioning kind of the table decides the form. A range partition p0 with value 100 gives
  // PARTITION p0 VALUES LESS THAN (100), a list partition VALUES IN (100), and the other kinds
  // only the name. A partition without an owner is written like those.
  const TMyPartitions *partitions = Partitions();
  const TMyPartitionType kind = partitions ? partitions->PartitionType() : mptNoPartition;
  const QString name = Q(NameForDef(), this);
  QString text;
  if (kind == mptRange)
    text = QStringLiteral("PARTITION %1 VALUES LESS THAN (%2)").arg(name, FValue);
  else if (kind == mptList)
    text = QStringLiteral("PARTITION %1 VALUES IN (%2)").arg(name, FValue);
  else
    text = QStringLiteral("PARTITION %1").arg(name);
  // an empty COMMENT would be kept by the server and show in its definition
  if (!Comment().isEmpty())
    text += QStringLiteral(" COMMENT ") + EscapeMySqlString(Comment(), true, mode);
  // Names of subpartitions are written only while the table has a subpartition type, so names left
  // from an earlier scheme do not get into the clause.
  if (withSubPartitions && partitions && partitions->SubPartitionType() != mptNoPartition &&
      !FSubPartitions.isEmpty()) {
    QStringList subs;
    for (const QString &sub : FSubPartitions)
      subs << QStringLiteral("    SUBPARTITION ") + Q(sub, this);
    text += QStringLiteral("\n  (\n") + subs.join(QStringLiteral(",\n")) + QStringLiteral("\n  )");
  }
  return text;
}

void TMyPartition::BuildScript(QStringList &statements) {
  TMySubItem::BuildScript(statements);
  TMyPartitions *partitions = Partitions();
  TMyTable *table = partitions ? partitions->GetTable() : nullptr;
  if (!table)
    return;
  const QString t = Q(table->Name(), this);
  // A changed partition is reorganized from the name the server has into its current clause, so a
  // new name, bound or comment all go through the same statement.
  if (IsNew())
    statements << QStringLiteral("ALTER TABLE %1 ADD PARTITION (%2);")
                      .arg(t, GetPartitionClause(ModeOf(this)));
  else if (Modified()) {
    // A range's bound is where the next partition starts: the two are made
    // again together over the range they cover, so every row stays (the
    // server refuses any other change of a range but the last one's).
    const TMyPartition *next = partitions->PartitionType() == mptRange && FValue != FSavedValue &&
                                       Index() + 1 < partitions->Count()
                                   ? partitions->GetItems(Index() + 1)
                                   : nullptr;
    // With p0 below 100 and p1 below 200, raising p0 to 150 gives REORGANIZE PARTITION p0, p1 INTO
    // both, p0 below 150 and p1 still below 200. The pair covers the same values before and after.
    // A next partition that is new is not on the server yet and cannot be named as a source, so
    // then this one is reorganized alone.
    if (next && !next->IsNew())
      statements << QStringLiteral("ALTER TABLE %1 REORGANIZE PARTITION %2, %3 INTO (%4, %5);")
                        .arg(t, Q(GetOldName(), this), Q(next->GetOldName(), this),
                             GetPartitionClause(ModeOf(this)),
                             next->GetPartitionClause(ModeOf(this)));
    else
      statements << QStringLiteral("ALTER TABLE %1 REORGANIZE PARTITION %2 INTO (%3);")
                        .arg(t, Q(GetOldName(), this), GetPartitionClause(ModeOf(this)));
  }
}

QString TMyPartition::BuildDropSQL(const QString &objectName) {
  TMyPartitions *partitions = Partitions();
  TMyTable *table = partitions ? partitions->GetTable() : nullptr;
  return QStringLiteral("ALTER TABLE %1 DROP PARTITION %2;")
      .arg(Q(table ? table->Name() : QString(), this), Q(objectName, this));
}

// ---------------------------------------------------------------------------
// Tables

void TMyTable::SetTemporary(bool value) {
  if (value == FTemporary)
    return;
  // The modification is recorded before the value changes, as in SetEngine and SetOptions:
  // BuildScript compares with the saved state, which must hold the old value.
  AddModification(macModify);
  FTemporary = value;
}

void TMyTable::SetTableType(TMyTableType value) {
  SetEngine(TMyStorageEngine::GetTableTypeAsString(value));
}

void TMyTable::SetEngine(const QString &name) {
  if (name == FEngineName)
    return;
  AddModification(macModify);
  SetEngineName(name);
}

void TMyTable::SetOptions(const TMyTableOptions &value) {
  if (value == FOptions)
    return;
  AddModification(macModify);
  FOptions = value;
}

TMyFederatedConnectType TMyTable::FederatedConnectType() const {
  if (FTableType != TMyTableType::myttFederated)
    return myfctNone;
  return FOptions.ConnectStr.contains(QLatin1String("MYSQL://"), Qt::CaseInsensitive)
             ? myfctConnectString
             : myfctServer;
}

QString TMyTable::ReportDefinition() const {
  // The CONNECTION option of a federated table can hold a URL with a password, so this text is for
  // showing and not for running: the masked password would become part of the table.
  return MaskUrlPasswords(Definition(), QStringLiteral("********"));
}

void TMyTable::SaveState() {
  TMyMetaItem::SaveState();
  FSaved.Options = FOptions;
  FSaved.EngineName = FEngineName;
  FSaved.TableType = FTableType;
  FSaved.Temporary = FTemporary;
  FSaved.Comment = Comment();
  // An unpartitioned table is saved with an empty method, whatever PartitionMethod returns for it.
  // BuildScript shapes the current method in the same way; without that the two could differ with
  // no change made.
  FSaved.PartitionMethod =
      FPartitions->PartitionType() == mptNoPartition ? QString() : FPartitions->PartitionMethod();
  FSaved.PartitionExpression = FPartitions->PartitionExpression();
  FSaved.SubPartitionMethod = FPartitions->SubPartitionType() == mptNoPartition
                                  ? QString()
                                  : FPartitions->SubPartitionMethod();
  FSaved.SubPartitionExpression = FPartitions->SubPartitionExpression();
}

void TMyTable::RestoreState() {
  TMyMetaItem::RestoreState();
  FOptions = FSaved.Options;
  FEngineName = FSaved.EngineName;
  FTableType = FSaved.TableType;
  FTemporary = FSaved.Temporary;
}

void TMyTable::Assign(TPersistent *source) {
  auto *src = qobject_cast<TMyTable *>(source);
  TMyMetaItem::Assign(source);
  if (!src)
    return;
  // Everything below runs as loading, so that filling the copy does not record changes on it.
  TMetaLoadingScope loading(this);
  SetCreateText(src->CreateText());
  FOptions = src->FOptions;
  FStatus = src->FStatus;
  FEngineName = src->FEngineName;
  FTableType = src->FTableType;
  FTemporary = src->FTemporary;
  FSystemVersioned = src->FSystemVersioned;
  FPeriodStart = src->FPeriodStart;
  FPeriodEnd = src->FPeriodEnd;
  FAppPeriodName = src->FAppPeriodName;
  FAppPeriodStart = src->FAppPeriodStart;
  FAppPeriodEnd = src->FAppPeriodEnd;
  FSystemTimePartitioning = src->FSystemTimePartitioning;
  FDefinitionType = src->FDefinitionType;
  // The target is emptied first, so it ends up with just the source's items in the source's order.
  // Items are assigned one by one through TMetaObject, which lets each class copy its own values.
  auto copy = [](TMetaCollection *from, TMetaCollection *to) {
    to->Clear();
    for (int i = 0; i < from->Count(); ++i) {
      auto *item = qobject_cast<TMetaObject *>(to->TCollection::Add());
      item->Assign(from->GetItems(i));
    }
  };
  copy(src->FFields, FFields);
  copy(src->FIndices, FIndices);
  copy(src->FForeignKeys, FForeignKeys);
  FChecks = src->FChecks;
  // Partitions are passed on as a description and built by Load, not assigned one by one. For an
  // unpartitioned source the layout stays empty. Load is still called, so that partitions the
  // target had do not outlive the copy.
  TMyPartitionLayout layout;
  if (src->FPartitions->PartitionType() != mptNoPartition) {
    layout.Method = src->FPartitions->PartitionMethod();
    layout.Expression = src->FPartitions->PartitionExpression();
    if (src->FPartitions->SubPartitionType() != mptNoPartition) {
      layout.SubMethod = src->FPartitions->SubPartitionMethod();
      layout.SubExpression = src->FPartitions->SubPartitionExpression();
    }
    for (int i = 0; i < src->FPartitions->Count(); ++i) {
      const TMyPartition *p = src->FPartitions->GetItems(i);
      layout.Parts.append({p->Name(), p->Value(), p->Comment(), p->SubPartitionNames()});
    }
  }
  FPartitions->Load(layout);
}

void TMyTable::Refresh() {
  // A table that is not on the server yet has nothing to be read from, and in offline work nothing
  // may be read; the pending changes stay as they are in both cases.
  if (IsNew())
    return;
  if (auto *c = qobject_cast<TRefreshableMetaCollection *>(Collection()); c && c->WorkOffline())
    return;
  // The loaders make the parts anew; the existing objects take the loaded
  // values instead, so that whoever holds one keeps a valid object.
  TMetaCollection *parts[] = {FFields, FIndices, FForeignKeys};
  QList<QList<TMetaObject *>> held;
  for (TMetaCollection *c : parts) {
    QList<TMetaObject *> items;
    while (c->Count() > 0) {
      auto *item = qobject_cast<TMetaObject *>(c->GetItems(c->Count() - 1));
      // Detaching the item keeps it out of reach when the loaders fill the collection again. Items
      // are taken from the end and put at the front of the list, so held keeps the original order.
      item->SetCollection(nullptr);
      items.prepend(item);
    }
    held << items;
  }
  // A part without a name (the server names it) is known by its columns.
  auto sameShape = [](const TMetaObject *o, const TMetaObject *fresh) {
    // Only a nameless object may be matched by its shape. A named one that is no longer found by
    // name is gone, even if another index has the same columns.
    if (!o->Name().isEmpty())
      return false;
    auto *a = qobject_cast<const TMyIndex *>(o);
    auto *b = qobject_cast<const TMyIndex *>(fresh);
    if (a && b) {
      // Indexes agree when their columns do, in number and order; foreign keys agree by their
      // columns and the table they refer to. Objects of different kinds never match.
      if (a->Parts().size() != b->Parts().size())
        return false;
      for (int i = 0; i < a->Parts().size(); ++i)
        if (!SameName(a->Parts()[i].FieldName, b->Parts()[i].FieldName))
          return false;
      return true;
    }
    auto *k = qobject_cast<const TMyForeignKey *>(o);
    auto *l = qobject_cast<const TMyForeignKey *>(fresh);
    return k && l && k->FieldNames() == l->FieldNames() &&
           SameName(k->RefTableName(), l->RefTableName());
  };
  auto merge = [&]() {
    for (int p = 0; p < 3; ++p) {
      TMetaCollection *c = parts[p];
      QList<TMetaObject *> &old = held[p];
      QList<TMetaObject *> kept;
      // Names are matched for the whole collection first and shapes only afterwards, so that a
      // nameless index cannot take the loaded one that another object matches by name. In the
      // second pass an unnamed index on (a) finds the loaded index on (a), whatever name the
      // server gave it.
      for (int pass = 0; pass < 2; ++pass) {
        for (int i = 0; i < c->Count(); ++i) {
          auto *fresh = qobject_cast<TMetaObject *>(c->GetItems(i));
          // This place already holds one of the old objects, put there by the first pass.
          if (kept.contains(fresh))
            continue;
          TMetaObject *match = nullptr;
          for (TMetaObject *o : old)
            if (!o->IsNew() &&
                (pass == 0 ? SameName(o->Name(), fresh->Name()) : sameShape(o, fresh))) {
              match = o;
              break;
            }
          if (!match)
            continue;
          old.removeOne(match);
          // The server's state replaces the pending edits of a matched object, so its modified
          // mark is cleared, and the loading scope keeps the copying from setting it again.
          match->SetModified(false);
          {
            TMetaLoadingScope loading(match);
            match->Assign(fresh);
          }
          // The loaded object goes only after its values were copied. The old one then joins the
          // collection and is moved to index i, so it stands where the loaded one stood and the
          // loop can go on with the next index.
          delete fresh;
          match->SetCollection(c);
          match->SetIndex(i);
          kept << match;
        }
      }
      // What is left had no counterpart on the server and is deleted, so a pointer to such an
      // object does not survive a refresh.
      for (TMetaObject *o : old) {
        if (o->IsNew())
          o->SetCollection(c); // a pending creation stays
        else
          delete o;
      }
      old.clear();
    }
  };
  // The merge also runs when loading fails: the detached items would otherwise belong to no
  // collection. The error is passed on afterwards.
  try {
    TMyMetaItem::Refresh();
  } catch (...) {
    merge();
    throw;
  }
  merge();
  // The options come from the CREATE TABLE text, which the refresh has just renewed, and are read
  // as loaded values and not as edits.
  TMetaLoadingScope loading(this);
  ReadOptionsFromCreateText();
}

bool TMyTable::Commit() {
  // Changes may have been made only in a column, an index, a key or a partition. The table is then
  // marked as modified itself before the base class commits it, since its script is the one that
  // contains those changes.
  if (!Modified())
    for (TMetaCollection *c :
         {static_cast<TMetaCollection *>(FFields), static_cast<TMetaCollection *>(FIndices),
          static_cast<TMetaCollection *>(FForeignKeys),
          static_cast<TMetaCollection *>(FPartitions)})
      for (int i = 0; i < c->Count(); ++i)
        if (auto *o = qobject_cast<TMetaObject *>(c->GetItems(i)); o && o->Modified())
          SetModified(true);
  return TMyMetaItem::Commit();
}

void TMyTable::ReadOptionsFromCreateText() {
  QString tail = CreateTableTail(CreateText());
  TMyTableOptions &o = FOptions;
  // Needs the whole tail, so it comes before the calls of take below, which remove what they find.
  o.OtherOptions = MyOtherTableOptions(tail);
  // compiled once: a refresh of many tables reads every table's options
  auto option = [](const QString &pattern) {
    return QRegularExpression(pattern, QRegularExpression::CaseInsensitiveOption);
  };
  // The body of a quoted literal: plain characters, backslash pairs or doubled quotes. A literal
  // such as 'it''s' is therefore matched to its real end and not to the first quote inside it.
  static const QString literal = QStringLiteral("'((?:[^'\\\\]|\\\\.|'')*)'");
  static const QRegularExpression
      comment = option(QStringLiteral("\\bCOMMENT\\s*=?\\s*") + literal),
      connection = option(QStringLiteral("\\bCONNECTION\\s*=?\\s*") + literal),
      dataDirectory = option(QStringLiteral("\\bDATA DIRECTORY\\s*=?\\s*") + literal),
      indexDirectory = option(QStringLiteral("\\bINDEX DIRECTORY\\s*=?\\s*") + literal),
      unionTables = option(QStringLiteral("\\bUNION\\s*=?\\s*\\(([^)]*)\\)")),
      avgRowLength = option(QStringLiteral("\\bAVG_ROW_LENGTH=(\\d+)")),
      checkSum = option(QStringLiteral("\\bCHECKSUM=(\\d)")),
      delayKeyWrite = option(QStringLiteral("\\bDELAY_KEY_WRITE=(\\d)")),
      packKeys = option(QStringLiteral("\\bPACK_KEYS=(\\w+)")),
      minRows = option(QStringLiteral("\\bMIN_ROWS=(\\d+)")),
      maxRows = option(QStringLiteral("\\bMAX_ROWS=(\\d+)")),
      keyBlockSize = option(QStringLiteral("\\bKEY_BLOCK_SIZE=(\\d+)")),
      rowFormat = option(QStringLiteral("\\bROW_FORMAT=(\\w+)")),
      insertMethod = option(QStringLiteral("\\bINSERT_METHOD=(\\w+)")),
      charset = option(QStringLiteral("\\bCHARSET=(\\w+)"));
  // Returns the first captured group and removes the whole match from the tail, so later patterns
  // cannot find it again. An absent option gives a null string, which the conversions below turn
  // into 0, false or the default. The comment's value is thrown away here: it is taken only to get
  // its text out of the way.
  auto take = [&](const QRegularExpression &re) -> QString {
    const QRegularExpressionMatch m = re.match(tail);
    if (!m.hasMatch())
      return QString();
    const QString value = m.captured(1);
    tail.remove(m.capturedStart(), m.capturedLength());
    return value.isNull() ? QStringLiteral("") : value;
  };
  // the literals first, so that nothing inside them is read as an option
  take(comment);
  o.ConnectStr = UnescapeLiteral(take(connection));
  o.DataDirectory = UnescapeLiteral(take(dataDirectory));
  o.IndexDirectory = UnescapeLiteral(take(indexDirectory));
  o.Union = take(unionTables);
  o.AvgRowLength = take(avgRowLength).toLongLong();
  o.CheckSum = take(checkSum) == QLatin1String("1");
  o.DelayKeyWrite = take(delayKeyWrite) == QLatin1String("1");
  const QString pack = take(packKeys);
  // Absent and DEFAULT both become -1, the state that ChangedOptionPieces writes as DEFAULT.
  o.PackKeys = pack == QLatin1String("1") ? 1 : pack == QLatin1String("0") ? 0 : -1;
  o.MinRows = take(minRows).toLongLong();
  o.MaxRows = take(maxRows).toLongLong();
  o.KeyBlockSize = take(keyBlockSize).toInt();
  o.RowFormatType = TMyRowFormat(TMyStorageEngine::GetRowFormatByString(take(rowFormat)));
  const QString insert = take(insertMethod).toUpper();
  o.InsertMethodGiven = !insert.isEmpty();
  o.InsertMethod = insert == QLatin1String("FIRST")  ? myimFirst
                   : insert == QLatin1String("LAST") ? myimLast
                                                     : myimNo;
  // Matches the end of DEFAULT CHARSET= as well. AutoIncrement and Collation are not set in this
  // method and keep the values they had.
  o.Charset = take(charset);
  // Searched in what remains of the tail: the table's comment has been taken out by now, so these
  // words inside it do not make the table count as versioned.
  static const QRegularExpression versioning(QStringLiteral("\\bWITH SYSTEM VERSIONING\\b"));
  FSystemVersioned = versioning.match(tail).hasMatch();
  // the period's columns when the table names them
  static const QRegularExpression period(
      QStringLiteral("\n\\s*PERIOD FOR SYSTEM_TIME \\((`(?:[^`]|``)+`), (`(?:[^`]|``)+`)\\)"));
  // The periods stand among the columns, so they are looked for in the full text and not in the
  // tail. Names may contain doubled back quotes. Where nothing matches the members are emptied, so
  // that a period dropped on the server does not linger after a refresh.
  const QRegularExpressionMatch p = period.match(CreateText());
  FPeriodStart = p.hasMatch() ? DequoteName(p.captured(1), QLatin1Char('`')) : QString();
  FPeriodEnd = p.hasMatch() ? DequoteName(p.captured(2), QLatin1Char('`')) : QString();
  // an application-time period has a quoted name, the history's the bare
  // word SYSTEM_TIME
  static const QRegularExpression appPeriod(
      QStringLiteral("\n\\s*PERIOD FOR (`(?:[^`]|``)+`) \\((`(?:[^`]|``)+`), (`(?:[^`]|``)+`)\\)"));
  const QRegularExpressionMatch a = appPeriod.match(CreateText());
  FAppPeriodName = a.hasMatch() ? DequoteName(a.captured(1), QLatin1Char('`')) : QString();
  FAppPeriodStart = a.hasMatch() ? DequoteName(a.captured(2), QLatin1Char('`')) : QString();
  FAppPeriodEnd = a.hasMatch() ? DequoteName(a.captured(3), QLatin1Char('`')) : QString();
  static const QRegularExpression historyPartitions(
      QStringLiteral("\\sPARTITION BY SYSTEM_TIME\\b"));
  // The clause is kept as text, from PARTITION BY to the end of the definition.
  const QRegularExpressionMatch h = historyPartitions.match(CreateText());
  FSystemTimePartitioning =
      h.hasMatch() ? CreateText().mid(h.capturedStart()).trimmed() : QString();
}

QString TMyTable::DoGetDefinition() const {
  // The server's own text is used only when it is exactly what is asked for: an existing table
  // under its own name, comments not trimmed, and the definition type being the table with indexes
  // and foreign keys, no more and no less. In all other cases the definition is built from the
  // objects.
  const TMyDatabase *db = MyDatabase();
  const bool ownText = !IsNew() && !CreateText().isEmpty() && DefinitionAsName().isEmpty() &&
                       !(db && db->TrimCommentsLength() > 0) &&
                       FDefinitionType == (mtdtTable | mtdtIndices | mtdtForeignKeys);
  // the server's text has its literals with backslash escapes in any mode
  if (ownText)
    return ServerTextInNotation(CreateText(), ModeOf(this));
  return TMyDefinitionBuilder::GetTableDefinition(*this, *FeaturesFor(this));
}

void TMyTable::BuildScript(QStringList &statements) {
  // Held for the whole method, as features is only a reference to what it points to.
  const TMySqlSupportedFeaturesPtr featuresPtr = FeaturesFor(this);
  const IMySqlSupportedFeatures &features = *featuresPtr;
  // The definition of a new table already has its columns, indexes and keys, so statements for the
  // single parts would make them twice.
  if (IsNew()) {
    statements << TMyDefinitionBuilder::GetTableDefinition(*this, features);
    return;
  }
  const TMySqlEscapeMode mode = ModeOf(this);
  const QString t = Q(Name(), this);
  // The rename is the first statement, so that the others can use the new name throughout. The
  // second test leaves out a table that was renamed and then given its old name back.
  if (ModifyList().ActionExists(macRename) && GetOldName() != Name())
    statements << QStringLiteral("RENAME TABLE %1 TO %2;").arg(Q(GetOldName(), this), t);

  // parts dropped from the table, by kind
  QStringList dropKeys, dropIndices, dropColumns, dropOthers;
  // Dropped parts are no longer in their collections; the list of modifications is where they are
  // still found. They are sorted by kind because the kinds must run in a fixed order, and named by
  // the old name, the one the server knows.
  for (int i = 0; i < ModifyList().Count(); ++i) {
    const TModifyEntry &e = ModifyList().Items(i);
    auto *obj = qobject_cast<TMetaObject *>(e.SubItem);
    if (e.Action != macDropSubItem || !obj)
      continue;
    if (e.SubCollection == FForeignKeys)
      dropKeys << DropForeignKeySql(*this, obj->GetOldName(), features);
    else if (e.SubCollection == FIndices)
      dropIndices
          << QStringLiteral("ALTER TABLE %1 %2;").arg(t, DropIndexClause(obj->GetOldName(), this));
    else if (e.SubCollection == FFields)
      dropColumns << QStringLiteral("DROP COLUMN ") + Q(obj->GetOldName(), this);
    else if (e.SubCollection == FPartitions)
      dropOthers
          << QStringLiteral("ALTER TABLE %1 DROP PARTITION %2;").arg(t, Q(obj->GetOldName(), this));
    else
      dropOthers << obj->GetDropSQL(obj->GetOldName());
  }
  // keys that change are dropped before anything they rely on changes
  QStringList addKeys;
  // A changed key goes into both lists: its drop runs early and its add late, with the column and
  // index changes in between. A new key has only the late part.
  for (int i = 0; i < FForeignKeys->Count(); ++i) {
    TMyForeignKey *key = FForeignKeys->GetItems(i);
    if (key->IsNew()) {
      addKeys << AddForeignKeySql(*this, *key, features);
    } else if (key->Modified()) {
      addKeys << AddForeignKeySql(*this, *key, features);
      dropKeys << RecreateKeyCommentLine(Q(key->GetOldName(), this)) +
                      DropForeignKeySql(*this, key->GetOldName(), features);
    }
  }
  // Foreign keys go before indexes, because the server refuses to drop an index that a key still
  // needs, and indexes before the columns they cover.
  statements << dropOthers << dropKeys << dropIndices;
  QStringList columns;
  // The columns go in one statement, so that the server takes or refuses the
  // whole drop: one statement each would leave the first ones dropped when a
  // later one is refused (the last column, a column a key still needs).
  if (!dropColumns.isEmpty())
    columns << QStringLiteral("ALTER TABLE %1 %2;").arg(t, dropColumns.join(QStringLiteral(", ")));
  for (int i = 0; i < FFields->Count(); ++i)
    FieldStatements(*this, *FFields->GetItems(i), features, columns);
  // All column statements are wrapped together, so the session's setting is saved and put back
  // once and not for each column.
  statements << (FSystemVersioned ? MyInHistoryAlter(columns) : columns);
  for (int i = 0; i < FIndices->Count(); ++i)
    IndexStatements(*this, *FIndices->GetItems(i), features, statements);
  // Keys are added after the indexes, when the columns and indexes they need are in place under
  // their current names.
  statements << addKeys;

  // partitioning: the scheme, new and changed partitions, coalescing
  const QString method =
      FPartitions->PartitionType() == mptNoPartition ? QString() : FPartitions->PartitionMethod();
  const QString subMethod = FPartitions->SubPartitionType() == mptNoPartition
                                ? QString()
                                : FPartitions->SubPartitionMethod();
  // Without a recorded macModify the saved partitioning may not belong to the pending changes, so
  // it is not compared.
  const bool schemeChanged =
      ModifyList().ActionExists(macModify) &&
      (method != FSaved.PartitionMethod ||
       FPartitions->PartitionExpression() != FSaved.PartitionExpression ||
       subMethod != FSaved.SubPartitionMethod ||
       FPartitions->SubPartitionExpression() != FSaved.SubPartitionExpression);
  // A changed scheme is written as a whole, with its partitions in it. Statements for single
  // partitions belong to the other branch, since next to a complete definition they would make the
  // same change twice.
  if (schemeChanged) {
    if (method.isEmpty())
      statements << QStringLiteral("ALTER TABLE %1 REMOVE PARTITIONING;").arg(t);
    else
      statements << QStringLiteral("ALTER TABLE %1 %2;")
                        .arg(t, TMyDefinitionBuilder::GetPartitionsDefinition(*this, mode));
  } else {
    for (int i = 0; i < FPartitions->Count(); ++i) {
      TMyPartition *p = FPartitions->GetItems(i);
      if (p->IsNew() || p->Modified())
        statements << p->Script();
    }
    // The count says how many partitions to take away, not how many remain: six partitions
    // coalesced by 2 leave four.
    if (FPartitions->CoalesceCount() > 0)
      statements << QStringLiteral("ALTER TABLE %1 COALESCE PARTITION %2;")
                        .arg(t)
                        .arg(FPartitions->CoalesceCount());
  }

  // The saved options are only a valid base while changes are pending. This list can therefore
  // hold pieces for a table whose own properties were not edited, and the last test, for
  // macModify, keeps them out of the script.
  QStringList options = ChangedOptionPieces(*this, FSaved.Options, FOptions, features, mode);
  if (FEngineName != FSaved.EngineName && ModifyList().Count() > 0 && !FEngineName.isEmpty())
    options.prepend(QStringLiteral("ENGINE=") + QuoteMySqlIdentifierIfNeeded(FEngineName, false));
  // The comment goes with the other options, so that the server takes or
  // refuses them together: a comment refused after them (one too long) left
  // the engine changed.
  if (ModifyList().ActionExists(macModify) && Comment() != FSaved.Comment)
    options << QStringLiteral("COMMENT = ") + EscapeMySqlString(Comment(), true, mode);
  if (!options.isEmpty() && ModifyList().ActionExists(macModify))
    statements << QStringLiteral("ALTER TABLE %1 %2;").arg(t, options.join(QLatin1Char(' ')));
}

// TEMPORARY limits the drop to a temporary table; without it a permanent table of the same name
// could be dropped. IF EXISTS follows the database's script options, and a table without a
// database is dropped without it.
QString TMyTable::BuildDropSQL(const QString &objectName) {
  const TMyDatabase *db = MyDatabase();
  const bool ifExists = db && (db->ScriptOptions() & msoDropIfExists);
  return QStringLiteral("DROP %1TABLE %2%3;")
      .arg(FTemporary ? QStringLiteral("TEMPORARY ") : QString(),
           ifExists ? QStringLiteral("IF EXISTS ") : QString(), Q(objectName, this));
}

// MariaDB by default refuses to alter the columns of a system-versioned table; KEEP allows it and
// leaves the history rows. One ALTER becomes four statements, which must run in this order on one
// connection, because both the setting and the variable that remembers it belong to the session.
QStringList MyInHistoryAlter(const QStringList &statements) {
  if (statements.isEmpty())
    return statements;
  QStringList out{
      QStringLiteral("SET @saved_alter_history = @@SESSION.system_versioning_alter_history;"),
      QStringLiteral("SET SESSION system_versioning_alter_history = KEEP;")};
  out += statements;
  out << QStringLiteral("SET SESSION system_versioning_alter_history = @saved_alter_history;");
  return out;
}

namespace {

// The options TMyTableOptions (or the table itself: engine, comment,
// versioning) has a field for; the others are kept as text.
bool IsModelledTableOption(const QString &name) {
  // Written as OptionNameOf returns names: upper case, with one space between words. An option
  // that gets a field of its own has to be added here, or it would be kept as text too and be
  // written twice.
  static const QSet<QString> names{
      QStringLiteral("ENGINE"),          QStringLiteral("TYPE"),
      QStringLiteral("AUTO_INCREMENT"),  QStringLiteral("AVG_ROW_LENGTH"),
      QStringLiteral("CHECKSUM"),        QStringLiteral("DEFAULT CHARSET"),
      QStringLiteral("CHARSET"),         QStringLiteral("DEFAULT CHARACTER SET"),
      QStringLiteral("CHARACTER SET"),   QStringLiteral("COLLATE"),
      QStringLiteral("DEFAULT COLLATE"), QStringLiteral("COMMENT"),
      QStringLiteral("CONNECTION"),      QStringLiteral("DATA DIRECTORY"),
      QStringLiteral("INDEX DIRECTORY"), QStringLiteral("DELAY_KEY_WRITE"),
      QStringLiteral("INSERT_METHOD"),   QStringLiteral("KEY_BLOCK_SIZE"),
      QStringLiteral("MAX_ROWS"),        QStringLiteral("MIN_ROWS"),
      QStringLiteral("PACK_KEYS"),       QStringLiteral("ROW_FORMAT"),
      QStringLiteral("UNION"),           QStringLiteral("WITH SYSTEM VERSIONING")};
  return names.contains(name);
}

// The end of a quoted run that starts at `at` (a literal in single quotes
// with the server's escapes, or a name in back quotes).
qsizetype QuotedEnd(const QString &text, qsizetype at) {
  // Returns the position just after the closing quote: for 'a''b' x, starting at 0, that is 6,
  // because the doubled quote in the middle does not end the run. Backslashes escape only in
  // single quotes, as names in back quotes have no such escapes. A run that is never closed
  // extends to the end of the text.
  const QChar quote = text.at(at);
  qsizetype i = at + 1;
  while (i < text.size()) {
    const QChar c = text.at(i);
    if (c == QLatin1Char('\\') && quote == QLatin1Char('\'')) {
      i += 2;
      continue;
    }
    if (c == quote) {
      if (i + 1 < text.size() && text.at(i + 1) == quote) {
        i += 2;
        continue;
      }
      return i + 1;
    }
    ++i;
  }
  return text.size();
}

// The words of an option's name up to its "=" (or the whole text when it
// has none), without the spaces between them.
QString OptionNameOf(const QString &option) {
  // Brings different spellings to one form: "default  charset = utf8" gives DEFAULT CHARSET. A
  // name in back quotes keeps its case and its quotes. Any other character before the "=" means
  // that there is no name, and the result is empty.
  QStringList words;
  qsizetype i = 0;
  while (i < option.size()) {
    const QChar c = option.at(i);
    if (c.isSpace()) {
      ++i;
    } else if (c == QLatin1Char('=')) {
      return words.join(QLatin1Char(' '));
    } else if (c == QLatin1Char('`')) {
      const qsizetype end = QuotedEnd(option, i);
      words << option.mid(i, end - i);
      i = end;
    } else {
      qsizetype end = i;
      while (end < option.size() &&
             (option.at(end).isLetterOrNumber() || option.at(end) == QLatin1Char('_') ||
              option.at(end) == QLatin1Char('$')))
        ++end;
      if (end == i)
        return QString(); // no name
      words << option.mid(i, end - i).toUpper();
      i = end;
    }
  }
  return words.join(QLatin1Char(' '));
}

} // namespace

QStringList MyOtherTableOptions(const QString &tail) {
  // Cuts the tail into options and keeps the ones without a field. From " ENGINE=InnoDB
  // TRANSACTIONAL=1 COMMENT='a b'" only TRANSACTIONAL=1 is returned, as ENGINE and COMMENT are
  // known. The text of an option is kept as the server wrote it, so that it can go back into a
  // script unchanged.
  QStringList out;
  qsizetype i = 0;
  const qsizetype n = tail.size();
  while (i < n) {
    const QChar c = tail.at(i);
    if (c.isSpace() || c == QLatin1Char(',') || c == QLatin1Char(';')) {
      ++i;
      continue;
    }
    const qsizetype start = i;
    if (tail.mid(i, 2) == QLatin1String("/*")) {
      const qsizetype close = tail.indexOf(QLatin1String("*/"), i + 2);
      i = close < 0 ? n : close + 2;
      // a comment with a version is in effect on servers from that version on
      if (tail.mid(start, 3) == QLatin1String("/*!"))
        out << tail.mid(start, i - start);
      continue;
    }
    // the name's words, up to its "="
    bool equals = false;
    while (i < n) {
      const QChar d = tail.at(i);
      if (d == QLatin1Char('=')) {
        equals = true;
        ++i;
        break;
      }
      if (d == QLatin1Char('`') || d == QLatin1Char('\'')) {
        i = QuotedEnd(tail, i);
      } else if (d.isSpace()) {
        ++i;
      } else if (d.isLetterOrNumber() || d == QLatin1Char('_') || d == QLatin1Char('$')) {
        while (i < n && (tail.at(i).isLetterOrNumber() || tail.at(i) == QLatin1Char('_') ||
                         tail.at(i) == QLatin1Char('$')))
          ++i;
      } else {
        break;
      }
      // A comment after words without an "=" starts a new item and is left to the outer loop, so
      // that it is not swallowed as part of a name.
      if (!equals && i < n && tail.mid(i, 2) == QLatin1String("/*"))
        break;
    }
    if (equals) {
      while (i < n && tail.at(i).isSpace())
        ++i;
      // A quoted value may contain spaces and commas, so it is taken to its closing quote; a bare
      // value ends at the first space or comma.
      if (i < n && (tail.at(i) == QLatin1Char('\'') || tail.at(i) == QLatin1Char('`'))) {
        i = QuotedEnd(tail, i);
      } else if (i < n && tail.at(i) == QLatin1Char('(')) {
        // A value in parentheses, such as a list of names, runs to its matching parenthesis, with
        // the commas and spaces inside it. Quoted parts are jumped over, so a parenthesis in a
        // name does not change the depth.
        int depth = 0;
        while (i < n) {
          const QChar d = tail.at(i);
          if (d == QLatin1Char('`') || d == QLatin1Char('\'')) {
            i = QuotedEnd(tail, i);
            continue;
          }
          ++i;
          if (d == QLatin1Char('('))
            ++depth;
          else if (d == QLatin1Char(')') && --depth == 0)
            break;
        }
      } else {
        while (i < n && !tail.at(i).isSpace() && tail.at(i) != QLatin1Char(','))
          ++i;
      }
    }
    // Neither loop above moved on at this character; without the step the outer loop would stay
    // here for ever.
    if (i == start)
      ++i; // a character no option starts with
    const QString option = tail.mid(start, i - start).trimmed();
    if (!option.isEmpty() && !IsModelledTableOption(OptionNameOf(option)))
      out << option;
  }
  return out;
}

QString MyTableOptionName(const QString &option) {
  // These two kinds have no NAME=value form and so cannot be set to DEFAULT; the empty name keeps
  // them out of the resets.
  if (option.startsWith(QLatin1String("/*")) || !option.contains(QLatin1Char('=')))
    return QString();
  return OptionNameOf(option);
}

QStringList MyTableOptionResets(const QStringList &was, const QStringList &now) {
  // Collecting names and not whole options means that an option with another value is not reset:
  // it is still wanted.
  QSet<QString> named;
  for (const QString &option : now)
    named.insert(MyTableOptionName(option));
  QStringList out;
  for (const QString &option : was) {
    // With TRANSACTIONAL=1 before and nothing now, this writes TRANSACTIONAL=DEFAULT. The name is
    // compared in its normal form but written as it stood before the "=".
    const QString name = MyTableOptionName(option);
    // an option the table should not have goes back to its engine's default
    if (!name.isEmpty() && !named.contains(name))
      out << option.left(option.indexOf(QLatin1Char('='))).trimmed() + QStringLiteral("=DEFAULT");
  }
  return out;
}

QStringList MyTableOptionChanges(const QStringList &was, const QStringList &now) {
  // A changed value appears once, in its new form: from X=0 to X=1 only X=1 is written, because
  // its name is still present and no reset follows. Reordering options gives nothing.
  QStringList out;
  for (const QString &option : now)
    if (!was.contains(option))
      out << option;
  return out + MyTableOptionResets(was, now);
}

QString GetInsertSelectSQL(const TMyTable &source, const QString &newName,
                           const QString &targetDatabase, bool skipAutoIncrement) {
  const TMetaDatabase *db = source.Database();
  const QString sourceDb = db ? db->Name() : QString();
  // Both tables get their database only when the target lies in another one. With an empty or
  // equal target the names stay bare and refer to the connection's current database.
  const bool otherDb = !targetDatabase.isEmpty() && targetDatabase != sourceDb;
  QString target = Q(newName, &source);
  QString from = Q(source.Name(), &source);
  if (otherDb) {
    target = Q(targetDatabase, &source) + QLatin1Char('.') + target;
    from = Q(sourceDb, &source) + QLatin1Char('.') + from;
  }
  // One list serves for the INSERT and the SELECT, so that values and columns pair up whatever the
  // order of columns in the new table.
  QStringList columns;
  for (int i = 0; i < source.Fields()->Count(); ++i) {
    const TMyField *f = source.Fields()->GetItems(i);
    // Leaving out the auto-increment column lets the server number the copied rows itself instead
    // of taking over the old values.
    if (skipAutoIncrement && (f->Flags() & myffAutoIncrement))
      continue;
    // the server computes generated columns and refuses values for them
    if (f->GeneratedType() != mgftUnknown)
      continue;
    columns << Q(f->Name(), &source);
  }
  const QString list = columns.join(QStringLiteral(", "));
  return QStringLiteral("INSERT INTO %1 (%2) %3;")
      .arg(target, list, QStringLiteral("\nSELECT %1 FROM %2").arg(list, from));
}

// ---------------------------------------------------------------------------
// The schema

void TMyDatabase::SetSchemaName(const QString &value) {
  if (value == SchemaName())
    return;
  AddModification(macModify);
  // The wanted name is kept apart, while Name() stays the one the server has until the commit. An
  // empty FSchemaName means that no rename is pending, so going back to the present name withdraws
  // it.
  FSchemaName = value == Name() ? QString() : value;
}

QString TMyDatabase::GetCreateDatabaseSQL(const IMySqlSupportedFeatures &features) const {
  QString text =
      QStringLiteral("CREATE DATABASE ") + QuoteMySqlIdentifierIfNeeded(SchemaName(), FUseQuotes);
  // Character set and collation are written independently, each only if it is set; otherwise the
  // server applies its own defaults.
  if (features.IsCollationSupported()) {
    if (!FDBCharacterSet.isEmpty())
      text += QStringLiteral(" DEFAULT CHARACTER SET ") +
              QuoteMySqlIdentifierIfNeeded(FDBCharacterSet, false);
    if (!FDBCollation.isEmpty())
      text += QStringLiteral(" COLLATE ") + QuoteMySqlIdentifierIfNeeded(FDBCollation, false);
  }
  return text + QLatin1Char(';');
}

void TMyDatabase::BuildScript(QStringList &statements) {
  const TMySqlSupportedFeaturesPtr features = ScriptFeatures();
  if (IsNew()) {
    statements << GetCreateDatabaseSQL(*features);
    return;
  }
  // the drops of its objects
  TServObjDatabase::BuildScript(statements);
  // Where the server has no statement for it, a pending rename stops the whole script with an
  // exception, so that the other changes are not run as if the rename had been made too.
  if (!FSchemaName.isEmpty() && FSchemaName != Name()) {
    if (!features->IsRenameDatabaseSupported())
      throw EMetaError(QStringLiteral("This server cannot rename the database %1.")
                           .arg(QuoteMySqlIdentifier(Name())));
    statements << QStringLiteral("RENAME DATABASE %1 TO %2;")
                      .arg(QuoteMySqlIdentifierIfNeeded(Name(), FUseQuotes),
                           QuoteMySqlIdentifierIfNeeded(FSchemaName, FUseQuotes));
  }
  // Compared with the values of the last commit, which CommitSucceeded renews. The statement uses
  // SchemaName(), as the rename above has already run when the server gets to it.
  if ((FDBCharacterSet != FSavedDBCharacterSet || FDBCollation != FSavedDBCollation) &&
      features->IsCollationSupported() && ModifyList().ActionExists(macModify)) {
    QString text =
        QStringLiteral("ALTER DATABASE ") + QuoteMySqlIdentifierIfNeeded(SchemaName(), FUseQuotes);
    if (!FDBCharacterSet.isEmpty())
      text +=
          QStringLiteral(" CHARACTER SET ") + QuoteMySqlIdentifierIfNeeded(FDBCharacterSet, false);
    if (!FDBCollation.isEmpty())
      text += QStringLiteral(" COLLATE ") + QuoteMySqlIdentifierIfNeeded(FDBCollation, false);
    statements << text + QLatin1Char(';');
  }
}

QString TMyDatabase::BuildDropSQL(const QString &objectName) {
  return QStringLiteral("DROP DATABASE %1%2;")
      .arg(FScriptOptions & msoDropIfExists ? QStringLiteral("IF EXISTS ") : QString(),
           QuoteMySqlIdentifierIfNeeded(objectName, FUseQuotes));
}

void TMyDatabase::CommitSucceeded() {
  // Copied before the base class runs, so that the rename is still known after whatever it does
  // with the object's state.
  const QString renamed = FSchemaName;
  TServObjDatabase::CommitSucceeded();
  // From here on the server has these values; without the update the next script would write the
  // same ALTER DATABASE again.
  FSavedDBCharacterSet = FDBCharacterSet;
  FSavedDBCollation = FDBCollation;
  if (!renamed.isEmpty()) {
    // The wish is cleared once it is fulfilled. The name is then set through TMetaNamedItem
    // directly, passing over any override in the classes between.
    FSchemaName.clear();
    TMetaNamedItem::SetName(renamed);
  }
}
