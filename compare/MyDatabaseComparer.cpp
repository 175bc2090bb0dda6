#include "compare/MyDatabaseComparer.h"

#include "compare/MyDBCompDatabase.h"
#include "foundation/localization/MetaFrameworkServices.h"
#include "metadata/MyDefinitionBuilder.h"
#include "metadata/MySQLMetaDatabase.h"
#include "metadata/MySQLMetaObjects.h"
#include "metadata/MySQLMetaPartitions.h"
#include "metadata/MySqlMetaSession.h"
#include "platform/rtl/IniFiles.h"
#include "sqllang/SqlTextRoutines.h"
#include "sqllang/uTokenizer.h"

#include <QHash>
#include <QMap>
#include <QRegularExpression>
#include <QSet>

#include <algorithm>
#include <optional>
#include <vector>

namespace {

const QString kCrLf = QStringLiteral("\r\n");

QString Flag(bool value) {
  return value ? QStringLiteral("T") : QString();
}

TMyDatabase *MyDatabaseOf(TMetaObject *object) {
  return object ? qobject_cast<TMyDatabase *>(object->OwnerDatabase()) : nullptr;
}

// Table names as the object's server tells them apart: one that keeps them
// in files of their names (lower_case_table_names 0) holds "Item" and
// "item" as two tables.
bool SameTableName(TMetaObject *object, const QString &a, const QString &b) {
  TMyDatabase *db = MyDatabaseOf(object);
  const bool fold = !db || db->LowerCaseTableNames();
  return a.compare(b, fold ? Qt::CaseInsensitive : Qt::CaseSensitive) == 0;
}

// A table's name to compare and to group by, by the same rule.
QString TableNameKey(TMetaObject *object, const QString &name) {
  TMyDatabase *db = MyDatabaseOf(object);
  return !db || db->LowerCaseTableNames() ? name.toLower() : name;
}

TMySqlSupportedFeaturesPtr FeaturesOf(TMetaObject *object) {
  TMyDatabase *db = MyDatabaseOf(object);
  TMySqlSupportedFeaturesPtr features = db ? db->SupportedFeatures() : nullptr;
  if (!features)
    throw EDbComparerError(QStringLiteral("The database of %1 is not connected.")
                               .arg(object ? object->Name() : QString()));
  return features;
}

// How a text made under the object's sql_mode reads: with ANSI_QUOTES "x"
// is a name, with NO_BACKSLASH_ESCAPES a backslash ends no text.
TTokenizerOptions ModeOptions(TMetaObject *object) {
  QString mode;
  if (const auto *item = qobject_cast<const TMyMetaItem *>(object); item && item->SqlMode())
    mode = *item->SqlMode();
  else if (TMyDatabase *db = MyDatabaseOf(object))
    mode = db->ServerInfo().SqlMode;
  TTokenizerOptions options;
  for (const QString &part : mode.split(QLatin1Char(','), Qt::SkipEmptyParts)) {
    const QString name = part.trimmed().toUpper();
    if (name == QLatin1String("ANSI_QUOTES"))
      options |= toAnsiQuotes;
    else if (name == QLatin1String("NO_BACKSLASH_ESCAPES"))
      options |= toNoBackslashEscapes;
  }
  return options;
}

// The text without the "`db`." qualifiers of the named database in front of
// the names it uses. Texts and comments stay as written: a '`db`.' there is
// data the body works with (a statement it prepares, a message it stores),
// not a name of the database it runs in. Neither is the second part of a
// name of three parts taken away ("`t`.`db`.`c`": a column of the table db).
QString WithoutDatabaseName(const QString &text, const QString &database,
                            TTokenizerOptions options = {}) {
  const QString qualifier = QuoteMySqlIdentifier(database);
  if (database.isEmpty() || !text.contains(qualifier + QLatin1Char('.')))
    return text;
  TMySQLTokenizer tokenizer(options);
  tokenizer.SetText(text);
  QString out;
  int copied = 0;  // 0-based end of the text already in out
  int cut = -1;    // 0-based start of the qualifier just read, -1 for none
  int cutEnd = -1; // ... and its end
  bool afterDot = false;
  for (; !tokenizer.Token().IsEnd(); tokenizer.NextToken()) {
    const TToken &token = tokenizer.Token();
    const int start = token.Pos - 1;
    const bool dot = token.IsDelim() && token.Text == QLatin1Char('.');
    if (cut >= 0 && dot && start == cutEnd) {
      out += QStringView(text).mid(copied, cut - copied);
      copied = start + token.Length;
    }
    cut = -1;
    if (!afterDot && token.TokenType.testFlag(ttQuotedIdent) && token.Text == qualifier) {
      cut = start;
      cutEnd = start + token.Length;
    }
    if (!token.TokenType.testFlag(ttComment))
      afterDot = dot;
  }
  out += QStringView(text).mid(copied);
  return out;
}

// The same for a view's text, in which the server has already left out the
// qualifiers of the view's own database (it writes the text for a session
// in that database): a "`db`.`x`" there is a column of a table named as its
// database, and only the first part of a name of three parts is taken away
// (not a "`db`." after a dot, the table of such a name, or after a back
// quote, the end of another name).
QString WithoutDatabaseNameInView(QString text, const QString &database) {
  if (database.isEmpty())
    return text;
  const QRegularExpression qualifier(
      QStringLiteral("(?<![.`])") +
      QRegularExpression::escape(QuoteMySqlIdentifier(database) + QLatin1Char('.')) +
      QStringLiteral("(?=`(?:[^`]|``)*`\\.)"));
  return text.replace(qualifier, QString());
}

// The text with the sequences of the database named without it in the
// calls that take a sequence (as the server writes a column's DEFAULT
// NEXT VALUE FOR): the statement then takes the sequence of the database
// it runs on, as it does its tables.
QString WithoutOwnSequenceQualifier(const QString &text, const QString &database) {
  if (database.isEmpty())
    return text;
  const QRegularExpression call(
      QStringLiteral("\\b(nextval|lastval|setval)\\(\\s*") +
          QRegularExpression::escape(QuoteMySqlIdentifier(database) + QLatin1Char('.')),
      QRegularExpression::CaseInsensitiveOption);
  return QString(text).replace(call, QStringLiteral("\\1("));
}

// The sequences that the calls of the text name without a database.
QStringList SequencesCalled(const QString &text) {
  static const QRegularExpression call(
      QStringLiteral("\\b(?:nextval|lastval|setval)\\(\\s*(`(?:[^`]|``)+`)\\s*[,)]"),
      QRegularExpression::CaseInsensitiveOption);
  QStringList names;
  for (auto m = call.globalMatch(text); m.hasNext();) {
    const QString quoted = m.next().captured(1);
    names << quoted.mid(1, quoted.size() - 2).replace(QStringLiteral("``"), QStringLiteral("`"));
  }
  return names;
}

// The text without its DEFINER clause.
QString WithoutDefiner(QString text) {
  static const QRegularExpression definer(
      QStringLiteral("\\s*DEFINER\\s*=\\s*(`(?:[^`]|``)*`|'(?:[^'\\\\]|\\\\.|'')*'|[^\\s@]+)"
                     "\\s*@\\s*(`(?:[^`]|``)*`|'(?:[^'\\\\]|\\\\.|'')*'|[^\\s]+)"),
      QRegularExpression::CaseInsensitiveOption);
  const QRegularExpressionMatch m = definer.match(text);
  if (m.hasMatch() && m.capturedStart() < 64)
    text.replace(m.capturedStart(), m.capturedLength(), QString());
  return text;
}

QString TrimmedLines(const QString &text) {
  QStringList lines = QString(text).replace(kCrLf, QStringLiteral("\n")).split(QLatin1Char('\n'));
  for (QString &line : lines) {
    while (!line.isEmpty() && line.back().isSpace())
      line.chop(1);
  }
  return lines.join(QLatin1Char('\n')).trimmed();
}

// A compound statement the mariadb client and the script runner read as one.
QString Delimited(const QString &statement) {
  QString delimiter = QStringLiteral("$$");
  while (statement.contains(delimiter))
    delimiter += QLatin1Char('$');
  return QStringLiteral("DELIMITER ") + delimiter + kCrLf + statement + kCrLf + delimiter + kCrLf +
         QStringLiteral("DELIMITER ;");
}

// The lines of a model text ended with CR LF, as every line of a script.
QString CrLfLines(const QString &text) {
  return QString(text).replace(kCrLf, QStringLiteral("\n")).replace(QLatin1Char('\n'), kCrLf);
}

QString WithSemicolon(QString text) {
  text = text.trimmed();
  if (!text.endsWith(QLatin1Char(';')))
    text += QLatin1Char(';');
  return text;
}

// --- the parts of a table ---------------------------------------------------------------

struct TTableParts {
  QStringList Columns;                 // names in order
  QHash<QString, QString> Clause;      // by lower-case name: the column clause
  QHash<QString, QString> Indexes;     // by name (PRIMARY for the primary key): ADD clause
  QHash<QString, QString> ForeignKeys; // by name: the constraint clause
  // by name: the types of the columns the foreign key joins, its own and
  // those it references in the table's database
  QHash<QString, QString> ForeignKeyColumns;
  QHash<QString, QString> Checks;      // by name: the table's own CHECK constraint clause
  QSet<QString> Virtual;               // lower-case names of the virtual generated columns
  QString Options;
  TMyTableOptions OptionValues; // what Options is written from
  QStringList OtherOptions; // the options the model keeps as text (in Options too)
  QString Partitions; // the PARTITION BY clause; empty when not partitioned
  bool Versioned = false; // WITH SYSTEM VERSIONING
  // the PERIOD FOR SYSTEM_TIME clause of declared row start and end columns
  QString Period;
  // the application-time period: its PERIOD FOR clause and its name
  QString AppPeriod, AppPeriodName;
};

// The table's own CHECK constraints, by name, from the server's CREATE TABLE
// text.
QHash<QString, QString> ChecksOf(const TMyTable &table) {
  QHash<QString, QString> checks;
  for (const TMyCheckConstraint &check : ParseMyCheckConstraints(table.CreateText()))
    checks.insert(check.Name, check.Clause);
  return checks;
}

QString IndexKey(TMyIndex *index) {
  return index->Primary() ? QStringLiteral("PRIMARY") : index->Name();
}

// Sets the comments of a table and its columns to their first n characters
// for the life of the scope (n 0: left whole).
class TCutComments {
public:
  TCutComments(TMyTable *table, int n) {
    if (n <= 0)
      return;
    Cut(table, n);
    for (int i = 0; i < table->Fields()->Count(); ++i)
      Cut(table->Fields()->GetItems(i), n);
  }
  ~TCutComments() {
    for (auto it = FSaved.rbegin(); it != FSaved.rend(); ++it) {
      TMetaLoadingScope loading(it->first);
      it->first->SetComment(it->second);
    }
  }
  TCutComments(const TCutComments &) = delete;
  TCutComments &operator=(const TCutComments &) = delete;

private:
  void Cut(TMetaObject *object, int n) {
    const QString comment = object->Comment();
    if (comment.size() <= n)
      return;
    FSaved.push_back({object, comment});
    TMetaLoadingScope loading(object);
    object->SetComment(comment.left(n));
  }
  std::vector<std::pair<TMetaObject *, QString>> FSaved;
};

// The table properties that are compared one by one, each with its own
// switch; the rest of a table (columns, keys, partitions, the other options)
// is its definition.
const QList<TdbcPropertyIndex> kTableProperties{
    piComment,  piType,         piRowFormat,        piCheckSum,     piDelayKeyWrite,
    piPackKeys, piMinRows,      piMaxRows,          piUnionTables,  piCollation,
    piCharset,  piAvgRowLength, piConnectionString, piAutoincrement};
// The column properties that can be left out of the columns' comparison
// (the column order: the columns found on both sides stay where they are).
const QList<TdbcPropertyIndex> kColumnProperties{piComment, piFieldOrder, piCollation};
// The index and foreign-key properties that can be left out.
const QList<TdbcPropertyIndex> kIndexProperties{
    piOrder, piFields, piIndexType, piIndexUsing, piKeyBlockSize, piParserName, piComment};
const QList<TdbcPropertyIndex> kForeignKeyProperties{piUpdateAction, piDeleteAcion, piRefFields,
                                                     piRefTableName, piFields,      piRefDBName};

// Which properties of a table and of its columns are left out: their values
// are those of ValuesFrom (the same-named column of it), or none.
struct TTableMask {
  QSet<TdbcPropertyIndex> Table, Columns, Indexes, ForeignKeys;
  TMyTable *ValuesFrom = nullptr;
  // The options without a switch of their own (key block size, insert
  // method, data and index folders, the engine's own options) left out
  // too.
  bool Rest = false;
  bool IsEmpty() const {
    return Table.isEmpty() && Columns.isEmpty() && Indexes.isEmpty() && ForeignKeys.isEmpty() &&
           !Rest;
  }
};

QString CharsetOf(const TMyTableOptions &o) {
  return o.Charset.isEmpty() ? o.Collation.section(QLatin1Char('_'), 0, 0) : o.Charset;
}

// Gives a table and its columns the values of a mask for the life of the
// scope, without recording a change.
class TMaskedTable {
public:
  TMaskedTable(TMyTable *table, const TTableMask &mask) : FTable(table) {
    if (mask.IsEmpty())
      return;
    FActive = true;
    FOptions = table->Options();
    FEngine = table->EngineName();
    FComment = table->Comment();
    const TMyTableOptions none;
    TMyTable *from = mask.ValuesFrom;
    const TMyTableOptions &src = from ? from->Options() : none;
    TMyTableOptions &o = table->Options();
    TMetaLoadingScope loading(table);
    const auto off = [&](TdbcPropertyIndex p) { return mask.Table.contains(p); };
    if (off(piComment))
      table->SetComment(from ? from->Comment() : QString());
    if (off(piType))
      table->SetEngineName(from ? from->EngineName() : QString());
    if (off(piRowFormat)) {
      o.RowFormatType = src.RowFormatType;
      o.RowFormat = src.RowFormat;
    }
    if (off(piCheckSum))
      o.CheckSum = src.CheckSum;
    if (off(piDelayKeyWrite))
      o.DelayKeyWrite = src.DelayKeyWrite;
    if (off(piPackKeys))
      o.PackKeys = src.PackKeys;
    if (off(piMinRows))
      o.MinRows = src.MinRows;
    if (off(piMaxRows))
      o.MaxRows = src.MaxRows;
    if (off(piUnionTables))
      o.Union = src.Union;
    if (off(piAvgRowLength))
      o.AvgRowLength = src.AvgRowLength;
    if (off(piConnectionString))
      o.ConnectStr = src.ConnectStr;
    if (off(piAutoincrement))
      o.AutoIncrement = src.AutoIncrement;
    if (mask.Rest) {
      o.KeyBlockSize = src.KeyBlockSize;
      o.InsertMethod = src.InsertMethod;
      o.InsertMethodGiven = src.InsertMethodGiven;
      o.DataDirectory = src.DataDirectory;
      o.IndexDirectory = src.IndexDirectory;
      o.OtherOptions = src.OtherOptions;
    }
    if (off(piCharset) || off(piCollation)) {
      // a collation belongs to one character set: one kept without the
      // other only where it still fits
      const QString charset = off(piCharset) ? CharsetOf(src) : CharsetOf(o);
      QString collation = off(piCollation) ? src.Collation : o.Collation;
      if (!collation.isEmpty() && collation.section(QLatin1Char('_'), 0, 0) != charset)
        collation.clear();
      o.Charset = charset;
      o.Collation = collation;
    }
    for (int i = 0; !mask.Columns.isEmpty() && i < table->Fields()->Count(); ++i) {
      TMyField *field = table->Fields()->GetItems(i);
      TMyField *other = from ? from->Fields()->FindByName(field->Name()) : nullptr;
      if (from && !other)
        continue; // a new column arrives as it is
      FColumns.push_back({field, field->Comment(), field->Collation()});
      TMetaLoadingScope columnLoading(field);
      if (mask.Columns.contains(piComment))
        field->SetComment(other ? other->Comment() : QString());
      if (mask.Columns.contains(piCollation))
        field->SetCollation(other ? other->Collation() : QString());
    }
    for (int i = 0; !mask.Indexes.isEmpty() && i < table->Indices()->Count(); ++i) {
      TMyIndex *index = table->Indices()->GetItems(i);
      TMyIndex *other = from ? from->Indices()->FindByName(index->Name()) : nullptr;
      if (from && !other)
        continue;
      FIndexes.push_back({index, index->IndexType(), index->IndexUsing(), index->Collation(),
                          index->Parts(), index->ParserName(), index->KeyBlockSize(),
                          index->Comment()});
      TMetaLoadingScope indexLoading(index);
      const auto off = [&](TdbcPropertyIndex p) { return mask.Indexes.contains(p); };
      if (off(piOrder))
        index->SetCollation(other ? other->Collation() : icAscending);
      if (off(piFields))
        index->Parts() = other ? other->Parts() : QList<TMyIndexPart>();
      if (off(piIndexType))
        index->SetIndexType(other ? other->IndexType() : mitNone);
      if (off(piIndexUsing))
        index->SetIndexUsing(other ? other->IndexUsing() : miuDefault);
      if (off(piKeyBlockSize))
        index->SetKeyBlockSize(other ? other->KeyBlockSize() : 0);
      if (off(piParserName))
        index->SetParserName(other ? other->ParserName() : QString());
      if (off(piComment))
        index->SetComment(other ? other->Comment() : QString());
    }
    for (int i = 0; !mask.ForeignKeys.isEmpty() && i < table->ForeignKeys()->Count(); ++i) {
      TMyForeignKey *key = table->ForeignKeys()->GetItems(i);
      TMyForeignKey *other = from ? from->ForeignKeys()->FindByName(key->Name()) : nullptr;
      if (from && !other)
        continue;
      FKeys.push_back({key, key->FieldNames(), key->RefFieldNames(), key->RefTableName(),
                       key->RefDatabaseName(), key->DeleteActionText(), key->UpdateActionText()});
      TMetaLoadingScope keyLoading(key);
      const auto off = [&](TdbcPropertyIndex p) { return mask.ForeignKeys.contains(p); };
      if (off(piUpdateAction))
        key->SetUpdateActionText(other ? other->UpdateActionText() : QString());
      if (off(piDeleteAcion))
        key->SetDeleteActionText(other ? other->DeleteActionText() : QString());
      if (off(piRefFields))
        key->SetRefFieldNames(other ? other->RefFieldNames() : QStringList());
      if (off(piRefTableName))
        key->SetRefTableName(other ? other->RefTableName() : QString());
      if (off(piFields))
        key->SetFieldNames(other ? other->FieldNames() : QStringList());
      if (off(piRefDBName))
        key->SetRefDatabaseName(other ? other->RefDatabaseName() : QString());
    }
  }
  ~TMaskedTable() {
    if (!FActive)
      return;
    for (const TKey &k : FKeys) {
      TMetaLoadingScope loading(k.Key);
      k.Key->SetFieldNames(k.Fields);
      k.Key->SetRefFieldNames(k.RefFields);
      k.Key->SetRefTableName(k.RefTable);
      k.Key->SetRefDatabaseName(k.RefDatabase);
      k.Key->SetDeleteActionText(k.OnDelete);
      k.Key->SetUpdateActionText(k.OnUpdate);
    }
    for (const TIndex &x : FIndexes) {
      TMetaLoadingScope loading(x.Index);
      x.Index->SetIndexType(x.Type);
      x.Index->SetIndexUsing(x.Using);
      x.Index->SetCollation(x.Order);
      x.Index->Parts() = x.Parts;
      x.Index->SetParserName(x.Parser);
      x.Index->SetKeyBlockSize(x.KeyBlockSize);
      x.Index->SetComment(x.Comment);
    }
    for (const TColumn &c : FColumns) {
      TMetaLoadingScope loading(c.Field);
      c.Field->SetComment(c.Comment);
      c.Field->SetCollation(c.Collation);
    }
    TMetaLoadingScope loading(FTable);
    FTable->Options() = FOptions;
    FTable->SetEngineName(FEngine);
    FTable->SetComment(FComment);
  }
  TMaskedTable(const TMaskedTable &) = delete;
  TMaskedTable &operator=(const TMaskedTable &) = delete;

private:
  struct TColumn {
    TMyField *Field;
    QString Comment, Collation;
  };
  struct TIndex {
    TMyIndex *Index;
    TMyIndexType Type;
    TMyIndexUsing Using;
    TMyIndexCollation Order;
    QList<TMyIndexPart> Parts;
    QString Parser;
    int KeyBlockSize;
    QString Comment;
  };
  struct TKey {
    TMyForeignKey *Key;
    QStringList Fields, RefFields;
    QString RefTable, RefDatabase, OnDelete, OnUpdate;
  };
  TMyTable *FTable;
  bool FActive = false;
  TMyTableOptions FOptions;
  QString FEngine, FComment;
  std::vector<TColumn> FColumns;
  std::vector<TIndex> FIndexes;
  std::vector<TKey> FKeys;
};

QString OptionsTextOf(const TMyTable &table, const IMySqlSupportedFeatures &features,
                      bool disableAutoincrement, TMySqlEscapeMode mode) {
  QString text = TMyDefinitionBuilder::GetTableOptionsText(table, features, 0, mode);
  if (disableAutoincrement) {
    static const QRegularExpression counter(QStringLiteral("\\s*AUTO_INCREMENT\\s*=\\s*\\d+"),
                                            QRegularExpression::CaseInsensitiveOption);
    text.remove(counter);
  }
  return text.trimmed();
}

// The options that a table's definition names only where they are set, put
// back to their defaults where the changed table has them and the wanted one
// has not: naming the wanted table's options leaves those as they were.
QStringList TableOptionResets(const TMyTableOptions &have, const TMyTableOptions &want,
                              const IMySqlSupportedFeatures &features) {
  QStringList out;
  if (have.AvgRowLength > 0 && want.AvgRowLength <= 0 && features.IsAvgRowLengthSupported())
    out << QStringLiteral("AVG_ROW_LENGTH=0");
  if (have.CheckSum && !want.CheckSum)
    out << QStringLiteral("CHECKSUM=0");
  if (!have.ConnectStr.isEmpty() && want.ConnectStr.isEmpty())
    out << QStringLiteral("CONNECTION=''");
  if (have.DelayKeyWrite && !want.DelayKeyWrite && features.IsDelayKeyWriteSupported())
    out << QStringLiteral("DELAY_KEY_WRITE=0");
  if (have.InsertMethodGiven && !want.InsertMethodGiven)
    out << QStringLiteral("INSERT_METHOD=NO");
  if (have.KeyBlockSize > 0 && want.KeyBlockSize <= 0 && features.IsKeyBlockSizeSupported())
    out << QStringLiteral("KEY_BLOCK_SIZE=0");
  if (have.MaxRows > 0 && want.MaxRows <= 0)
    out << QStringLiteral("MAX_ROWS=0");
  if (have.MinRows > 0 && want.MinRows <= 0)
    out << QStringLiteral("MIN_ROWS=0");
  if (have.PackKeys >= 0 && want.PackKeys < 0)
    out << QStringLiteral("PACK_KEYS=DEFAULT");
  if (have.GetRowFormat() != myrfDefault && want.GetRowFormat() == myrfDefault &&
      features.IsRowFormatSupported() && IsRowFormatAvailable(have.GetRowFormat(), features))
    out << QStringLiteral("ROW_FORMAT=DEFAULT");
  if (!have.Union.trimmed().isEmpty() && want.Union.trimmed().isEmpty())
    out << QStringLiteral("UNION=()");
  return out;
}

// The types of the columns a foreign key joins: its own and, in a table of
// the same database, the ones it references. The server changes no column
// of a foreign key in place, so a key whose columns change is dropped
// before the change and added again after it.
QString ForeignKeyColumnTypes(TMyTable *table, TMyForeignKey *key) {
  const auto types = [](TMyTable *owner, const QStringList &names) {
    QStringList out;
    for (const QString &name : names) {
      TMyField *field = owner ? owner->Fields()->FindByName(name) : nullptr;
      out << (field ? field->TypeAsIs().toLower() + QLatin1Char(' ') + field->Collation().toLower()
                    : QString());
    }
    return out.join(QStringLiteral(", "));
  };
  TMyDatabase *db = MyDatabaseOf(table);
  TMyTable *referenced = nullptr;
  if (db && (key->RefDatabaseName().isEmpty() ||
             key->RefDatabaseName().compare(db->Name(), Qt::CaseInsensitive) == 0)) {
    referenced = SameTableName(table, key->RefTableName(), table->Name())
                     ? table
                     : db->Tables()->FindByName(key->RefTableName());
    if (referenced && referenced != table)
      referenced->RefreshIfNeed();
  }
  return types(table, key->FieldNames()) + QStringLiteral(" -> ") +
         (referenced ? types(referenced, key->RefFieldNames()) : QString());
}

TTableParts PartsOf(TMyTable *table, bool disableAutoincrement, int cutLength = 0,
                    const TTableMask &mask = {}) {
  table->RefreshIfNeed();
  if (mask.ValuesFrom)
    mask.ValuesFrom->RefreshIfNeed();
  const TMaskedTable masked(table, mask);
  const TCutComments cut(table, cutLength);
  const TMySqlSupportedFeaturesPtr features = FeaturesOf(table);
  const QString database = MyDatabaseOf(table)->Name();
  TTableParts parts;
  TMyFieldDefOptions options = TMyFieldDefOptions::ForDatabase(MyDatabaseOf(table));
  options.ExcludePrimaryKey = true;
  options.ExcludeUnique = true;
  for (int i = 0; i < table->Fields()->Count(); ++i) {
    TMyField *field = table->Fields()->GetItems(i);
    parts.Columns << field->Name();
    if (field->GeneratedType() == mgftVirtual)
      parts.Virtual.insert(field->Name().toLower());
    parts.Clause.insert(
        field->Name().toLower(),
        WithoutOwnSequenceQualifier(
            TMyDefinitionBuilder::GetAlterFieldScript(*field, *features, options), database));
  }
  if (!table->AppPeriodName().isEmpty()) {
    parts.AppPeriodName = table->AppPeriodName();
    parts.AppPeriod = QStringLiteral("PERIOD FOR %1 (%2, %3)")
                          .arg(QuoteMySqlIdentifier(table->AppPeriodName()),
                               QuoteMySqlIdentifier(table->AppPeriodStartColumn()),
                               QuoteMySqlIdentifier(table->AppPeriodEndColumn()));
  }
  for (int i = 0; i < table->Indices()->Count(); ++i) {
    TMyIndex *index = table->Indices()->GetItems(i);
    parts.Indexes.insert(IndexKey(index), TMyDefinitionBuilder::GetCreateIndexDefinition(
                                              *index, *features, true, options.EscapeMode));
  }
  for (int i = 0; i < table->ForeignKeys()->Count(); ++i) {
    TMyForeignKey *key = table->ForeignKeys()->GetItems(i);
    parts.ForeignKeys.insert(
        key->Name(),
        WithoutDatabaseName(TMyDefinitionBuilder::GetForeignKeyClause(*key, *features), database));
    parts.ForeignKeyColumns.insert(key->Name(), ForeignKeyColumnTypes(table, key));
  }
  parts.Checks = ChecksOf(*table);
  parts.Options = OptionsTextOf(*table, *features, disableAutoincrement, options.EscapeMode);
  parts.OptionValues = table->Options();
  parts.OtherOptions = table->Options().OtherOptions;
  parts.Partitions = TMyDefinitionBuilder::GetPartitionsDefinition(*table).trimmed();
  parts.Versioned = table->SystemVersioned();
  if (parts.Versioned && parts.Partitions.isEmpty())
    parts.Partitions = table->SystemTimePartitioning();
  if (parts.Versioned && !table->PeriodStartColumn().isEmpty())
    parts.Period = QStringLiteral("PERIOD FOR SYSTEM_TIME (%1, %2)")
                       .arg(QuoteMySqlIdentifier(table->PeriodStartColumn()),
                            QuoteMySqlIdentifier(table->PeriodEndColumn()));
  return parts;
}

// The common columns that keep their relative order: the longest common
// subsequence of the two orders (lower case); the others are moved.
QSet<QString> UnmovedColumns(const QStringList &want, const QStringList &have) {
  QStringList a, b;
  for (const QString &c : want)
    if (have.contains(c, Qt::CaseInsensitive))
      a << c.toLower();
  for (const QString &c : have)
    if (want.contains(c, Qt::CaseInsensitive))
      b << c.toLower();
  const int n = int(a.size()), m = int(b.size());
  std::vector<std::vector<int>> len(n + 1, std::vector<int>(m + 1, 0));
  for (int i = n - 1; i >= 0; --i)
    for (int j = m - 1; j >= 0; --j)
      len[i][j] = a[i] == b[j] ? len[i + 1][j + 1] + 1 : std::max(len[i + 1][j], len[i][j + 1]);
  QSet<QString> kept;
  for (int i = 0, j = 0; i < n && j < m;) {
    if (a[i] == b[j]) {
      kept.insert(a[i]);
      ++i;
      ++j;
    } else if (len[i + 1][j] >= len[i][j + 1]) {
      ++i;
    } else {
      ++j;
    }
  }
  return kept;
}

QString Position(const QStringList &columns, const QString &name) {
  const int at = int(columns.indexOf(name));
  return at <= 0 ? QStringLiteral(" FIRST")
                 : QStringLiteral(" AFTER ") + QuoteMySqlIdentifier(columns.at(at - 1));
}

TnewMyCompareOptions *MyOptionsOf(TdbcDatabaseItem *root) {
  return root ? qobject_cast<TnewMyCompareOptions *>(root->CompareOptions()) : nullptr;
}

bool DisableAutoincrementOf(TdbcCompareItem *item) {
  auto *options = MyOptionsOf(item->DatabaseItem());
  return !options || options->DisableAutoincrement();
}

int CutLengthOf(TdbcCompareItem *item) {
  auto *options = MyOptionsOf(item->DatabaseItem());
  return options && options->CutDescriptions() ? std::max(options->CutDescriptionsLen(), 1) : 0;
}

// The properties of a kind that the comparison's options leave out.
QSet<TdbcPropertyIndex> OffProperties(TdbcCompareItem *item, TdbcObjectType kind,
                                      const QList<TdbcPropertyIndex> &properties) {
  QSet<TdbcPropertyIndex> off;
  TnewMyCompareOptions *options = MyOptionsOf(item->DatabaseItem());
  if (!options)
    return off;
  const TdbcCompareOptionsCollection *collection = options->GetItem(kind);
  for (TdbcPropertyIndex p : properties) {
    const TdbcCompareOption *option = collection ? collection->GetItemByIndex(p) : nullptr;
    if (collection && (!collection->Enabled() || (option && !option->Enabled())))
      off.insert(p);
  }
  return off;
}

bool IsFederated(TMyTable *table) {
  return table && table->TableType() == TMyTableType::myttFederated;
}

// The rank of a kind in the ordinary part of the script.
int KindRank(const TdbcCompareItem *item) {
  if (qobject_cast<const TMyTableItem *>(item))
    return 0;
  // the functions of libraries before the routines and views that call them
  if (qobject_cast<const TMyUDFItem *>(item))
    return 1;
  if (qobject_cast<const TMyProcedureItem *>(item) || qobject_cast<const TMyFunctionItem *>(item))
    return 2;
  if (qobject_cast<const TMyViewItem *>(item))
    return 3;
  return 4;
}

} // namespace

// --- options -----------------------------------------------------------------------------

namespace {

const QList<TdbcObjectType> kGrantedKinds{otTableList, otViewList, otProcedureList,
                                          otFunctionList};

} // namespace

TnewMyCompareOptions::TnewMyCompareOptions() {
  AddItems(otTableList, QList<TdbcPropertyIndex>{piDefinition} + kTableProperties);
  // the columns, indexes and foreign keys are parts of their table's
  // definition
  AddItems(otFieldList, kColumnProperties);
  AddItems(otIndexList, kIndexProperties);
  AddItems(otForeignKeyList, kForeignKeyProperties);
  SetParentCollection(otTableList, {otFieldList, otIndexList, otForeignKeyList});
  AddItems(otTriggerList, {piBody, piEvent, piType, piDefiner});
  AddItems(otViewList, {piDefinition, piDefiner, piAlgorithmType, piSecurity});
  AddItems(otUDFList, {piReturns, piLibName, piAggregate});
  AddItems(otProcedureList, {piComment, piParams, piDeterministic, piSecurity, piDefinition,
                             piDefiner, piSQLDataAccess});
  AddItems(otFunctionList, {piComment, piDeterministic, piSecurity, piParams, piReturnType,
                            piDefinition, piSQLDataAccess});
  AddItems(otEventList,
           {piComment, piBody, piLastExecuted, piEnds, piStarts, piIntervalValue, piInterval,
            piExecuteAt, piPreserve, piEventType, piEnabled, piDefiner},
           {piLastExecuted});
  AddItems(otUserList,
           {piGlobalPrivileges, piDatabasePrivileges, piMaxQueries, piMaxUpdates,
            piMaxConnections, piRequireBy, piRequireByCipher, piRequireByIssuer,
            piRequireBySubject});
  for (TdbcObjectType kind : kGrantedKinds)
    SetDefaults(false, kind, {piGrants});
  SetDefaults(false, otTableList, {piComment, piAvgRowLength});
  // accounts and grants only when the caller switches them on
  Init();
  // everything else is compared, table comments and row lengths too; Init
  // leaves those two out
  for (TdbcPropertyIndex p : {piComment, piAvgRowLength})
    GetItem(otTableList)->GetItemByIndex(p)->SetEnabled(true);
}

void TnewMyCompareOptions::AddItems(TdbcObjectType kind,
                                    const QList<TdbcPropertyIndex> &properties,
                                    const QList<TdbcPropertyIndex> &readOnly) {
  if (!kGrantedKinds.contains(kind)) {
    TdbcCompareOptions::AddItems(kind, properties, readOnly);
    return;
  }
  // Grants are compared and scripted by the granted item itself: the object
  // is never changed or created again for them.
  TdbcCompareOptions::AddItems(kind, QList<TdbcPropertyIndex>{piGrants} + properties,
                               readOnly + QList<TdbcPropertyIndex>{piGrants});
}

bool TnewMyCompareOptions::IsObjectTypeEnabledByDefault(TdbcObjectType kind) const {
  return kind != otUserList;
}

void TnewMyCompareOptions::Assign(TPersistent *source) {
  TdbcCompareOptions::Assign(source);
  if (auto *src = qobject_cast<TnewMyCompareOptions *>(source)) {
    FCompareBroken = src->FCompareBroken;
    FCutDescriptions = src->FCutDescriptions;
    FCutDescriptionsLen = src->FCutDescriptionsLen;
    FDisableAutoincrement = src->FDisableAutoincrement;
    FDropSurplusAccounts = src->FDropSurplusAccounts;
  }
}

QStringList TnewMyCompareOptions::LoadFromIniFile(TCustomIniFile *ini, const QString &section) {
  const QStringList damaged = TdbcCompareOptions::LoadFromIniFile(ini, section);
  if (TdbcCompareOptionsCollection *users = GetItem(otUserList)) {
    const QString s = users->FixedName();
    if (!ini->ValueExists(s, s + QStringLiteral("Enabled")))
      users->SetEnabled(false);
  }
  FCompareBroken = ini->ReadBool(section, QStringLiteral("CompareBroken"), false);
  FCutDescriptions = ini->ReadBool(section, QStringLiteral("CutDescriptions"), false);
  FCutDescriptionsLen =
      ini->ReadInteger(section, QStringLiteral("CutDescriptionsLen"), FCutDescriptionsLen);
  if (FCutDescriptionsLen < 1)
    FCutDescriptionsLen = 50;
  FDisableAutoincrement = ini->ReadBool(section, QStringLiteral("DisableAutoincrement"), true);
  FDropSurplusAccounts = ini->ReadBool(section, QStringLiteral("DropSurplusAccounts"), false);
  return damaged;
}

void TnewMyCompareOptions::SaveToIniFile(TCustomIniFile *ini, const QString &section) {
  TdbcCompareOptions::SaveToIniFile(ini, section);
  ini->WriteBool(section, QStringLiteral("CompareBroken"), FCompareBroken);
  ini->WriteBool(section, QStringLiteral("CutDescriptions"), FCutDescriptions);
  ini->WriteInteger(section, QStringLiteral("CutDescriptionsLen"), FCutDescriptionsLen);
  ini->WriteBool(section, QStringLiteral("DisableAutoincrement"), FDisableAutoincrement);
  ini->WriteBool(section, QStringLiteral("DropSurplusAccounts"), FDropSurplusAccounts);
}

// --- collections -------------------------------------------------------------------------

TnewMyCompareOptions *TMyCompareItemsCollection::MyOptions() const {
  return MyOptionsOf(DatabaseItem());
}

namespace {

// Loads the object; a failure that is the object's own marks it broken, a
// lost connection ends the comparison with the server's error.
void LoadForFilter(TMetaObject *object) {
  try {
    object->RefreshIfNeed();
  } catch (const Exception &) {
    TMyDatabase *db = MyDatabaseOf(object);
    if (!db)
      throw;
    db->ReadRows(QStringLiteral("SELECT 1")); // raises when the server is gone
    if (!object->Broken())
      object->SetBroken(true);
  }
}

} // namespace

bool TMyCompareItemsCollection::IsObjectComparable(TMetaObject *object) {
  if (!TdbcCompareItemsCollection::IsObjectComparable(object))
    return false;
  if (!object)
    return true;
  TnewMyCompareOptions *options = MyOptions();
  if (options && options->CompareBroken())
    return true;
  if (qobject_cast<TMyDBCompUser *>(object))
    return true;
  LoadForFilter(object);
  return !object->Broken();
}

bool TMyCompareItemsCollection::NeedsObjectFilter() {
  TnewMyCompareOptions *options = MyOptions();
  return TdbcCompareItemsCollection::NeedsObjectFilter() || !options ||
         !options->CompareBroken();
}

bool TMyCompareItemsCollection::OnlyOwnCounterpart(TMetaItemsCollection *) {
  if (ObjectType() != otTableList && ObjectType() != otViewList)
    return false;
  TdbcDatabaseItem *root = DatabaseItem();
  if (!root)
    return false;
  // the server folds table names when lower_case_table_names is 1 or 2; with
  // 0 a name that differs only in case is another table
  for (TdbcWhose whose : {hSource, hTarget}) {
    auto *db = qobject_cast<TMyDatabase *>(root->Database(whose));
    if (!db || db->LowerCaseTableNames())
      return false;
  }
  return true;
}

TMetaObject *TMyCompareItemsCollection::FindCounterpart(TMetaObject *object,
                                                        TMetaItemsCollection *collection,
                                                        const QString &) {
  if (!object || !collection || !OnlyOwnCounterpart(collection))
    return nullptr;
  for (int i = 0; i < collection->Count(); ++i) {
    auto *other = qobject_cast<TMetaObject *>(collection->TCollection::Items(i));
    if (other && other->Name() == object->Name() && other->SubType() == object->SubType())
      return other;
  }
  return nullptr;
}

bool TMyStoredItems::IsObjectComparable(TMetaObject *object) {
  if (auto *routine = qobject_cast<TMyStoredObject *>(object)) {
    LoadForFilter(routine);
    // without its body a routine cannot be compared, broken or not
    if (routine->DefinitionIsNull())
      return false;
  }
  return TMyGrantedItemsCollection::IsObjectComparable(object);
}

TMetaObject *TMyUserItemsCollection::FindCounterpart(TMetaObject *object,
                                                     TMetaItemsCollection *collection,
                                                     const QString &) {
  for (int i = 0; object && collection && i < collection->Count(); ++i) {
    auto *other = qobject_cast<TMetaObject *>(collection->TCollection::Items(i));
    if (other && other->Name() == object->Name())
      return other;
  }
  return nullptr;
}

TdbcCompareItem *TMyGrantedItemsCollection::AddItem(TMetaObject *source, TMetaObject *target) {
  TdbcCompareItem *item = TdbcCompareItemsCollection::AddItem(source, target);
  auto *granted = qobject_cast<TMyGrantedItem *>(item);
  auto *root = qobject_cast<TMyDatabaseItem *>(DatabaseItem());
  TdbcCompareOptionsCollection *kind = KindOptions();
  const TdbcCompareOption *grants = kind ? kind->GetItemByIndex(piGrants) : nullptr;
  if (!granted || !root || !grants || !grants->Enabled() || !kind->Enabled())
    return item;
  TMyHost *sourceHost = root->AccountHost(hSource), *targetHost = root->AccountHost(hTarget);
  if (!sourceHost || !targetHost)
    return item;
  const TMyDBObject grantKind = granted->GrantKind();
  const QString sourceDb = root->Database(hSource)->Name();
  const QString targetDb = root->Database(hTarget)->Name();
  const QString sourceName = source ? source->Name() : QString();
  const QString targetName = target ? target->Name() : QString();
  QStringList paired;
  TMyUsers *sourceUsers = sourceHost->Users();
  TMyUsers *targetUsers = targetHost->Users();
  for (int i = 0; i < sourceUsers->Count(); ++i) {
    TMyUser *user = sourceUsers->GetItems(i);
    if (user->IsRole())
      continue;
    TMyGrant *g = source ? user->Grants().FindByName(sourceDb, sourceName, grantKind) : nullptr;
    if (!g)
      continue;
    TMyUser *other = targetUsers->FindByName(user->Name(), user->Host());
    TMyGrant *t = other && target ? other->Grants().FindByName(targetDb, targetName, grantKind)
                                  : nullptr;
    granted->SourceGrants() << g;
    granted->TargetGrants() << t;
    if (t)
      paired << other->FullUserName();
  }
  for (int i = 0; target && i < targetUsers->Count(); ++i) {
    TMyUser *user = targetUsers->GetItems(i);
    if (user->IsRole() || paired.contains(user->FullUserName()))
      continue;
    if (TMyGrant *t = user->Grants().FindByName(targetDb, targetName, grantKind)) {
      granted->SourceGrants() << nullptr;
      granted->TargetGrants() << t;
    }
  }
  return item;
}

// --- the base item -----------------------------------------------------------------------

QString TMyCompareItem::DatabaseNameOf(TMetaObject *object) {
  TMetaDatabase *db = object ? object->OwnerDatabase() : nullptr;
  return db ? db->Name() : QString();
}

QString TMyCompareItem::ChangedDatabaseName(TdbcDirection direction) const {
  TdbcDatabaseItem *root = DatabaseItem();
  TManagerDatabase *db = root ? root->Database(direction == dSource2Target ? hTarget : hSource)
                              : nullptr;
  return db ? db->Name() : QString();
}

TnewMyCompareOptions *TMyCompareItem::MyOptions() const {
  return MyOptionsOf(DatabaseItem());
}

QString MyBodyNormalForm(const QString &text) {
  TMySQLTokenizer tokenizer;
  tokenizer.SetText(text);
  QStringList tokens;
  for (; !tokenizer.Token().IsEnd(); tokenizer.NextToken()) {
    // a literal or a comment stays as written
    const QString token = tokenizer.Token().Text.toString();
    if (!token.trimmed().isEmpty())
      tokens << token;
  }
  return tokens.join(QLatin1Char(' ')).trimmed();
}

QString TMyCompareItem::NormalDefinition(TMetaObject *object) {
  object->RefreshIfNeed();
  return TrimmedLines(WithoutDatabaseName(WithoutDefiner(object->GetDefinition()),
                                          DatabaseNameOf(object), ModeOptions(object)));
}

namespace {

// The time zone a session of the server starts under (its global one); the
// server's default when it cannot be read.
QString SessionTimeZoneOf(TMyDatabase *db) {
  try {
    if (db && db->Active())
      return db->ReadRows(QStringLiteral("SELECT @@GLOBAL.time_zone")).Rows.value(0).value(0);
  } catch (const Exception &) {
  }
  return QStringLiteral("SYSTEM");
}

} // namespace

QString TMyCompareItem::CreateStatement(TMetaObject *object) {
  object->RefreshIfNeed();
  const QString text = WithoutDatabaseName(WithoutDefiner(object->GetDefinition()),
                                           DatabaseNameOf(object), ModeOptions(object))
                           .trimmed();
  // A routine, trigger or event made under another sql_mode than the one
  // the script's session starts under (that of the server of the other
  // side, which the script changes) is made under its own: its text reads
  // only under that mode (names in double quotes with ANSI_QUOTES), and its
  // body runs under it (|| joins texts with PIPES_AS_CONCAT).
  const auto *item = qobject_cast<const TMyMetaItem *>(object);
  TMyDatabase *db = MyDatabaseOf(object);
  TMyDatabase *changed = db;
  if (TdbcDatabaseItem *root = DatabaseItem()) {
    if (db == root->Database(hSource))
      changed = qobject_cast<TMyDatabase *>(root->Database(hTarget));
    else if (db == root->Database(hTarget))
      changed = qobject_cast<TMyDatabase *>(root->Database(hSource));
  }
  if (!changed)
    changed = db;
  QString made = Delimited(text);
  if (item && item->SqlMode() && db && *item->SqlMode() != changed->ServerInfo().SqlMode)
    made = QStringLiteral("SET @saved_sql_mode = @@SESSION.sql_mode;") + kCrLf +
           QStringLiteral("SET SESSION sql_mode = %1;")
               .arg(EscapeMySqlString(*item->SqlMode(), true, changed->EscapeMode())) +
           kCrLf + made + kCrLf + QStringLiteral("SET SESSION sql_mode = @saved_sql_mode;");
  // An event's times are clock times of the zone it was made under: it is
  // made under that zone where the script's session starts under another.
  if (const auto *event = qobject_cast<const TMyEvent *>(object);
      event && !event->TimeZone().isEmpty() &&
      event->TimeZone().compare(SessionTimeZoneOf(changed), Qt::CaseInsensitive) != 0)
    made = QStringLiteral("SET @saved_time_zone = @@SESSION.time_zone;") + kCrLf +
           QStringLiteral("SET SESSION time_zone = %1;")
               .arg(EscapeMySqlString(event->TimeZone(), true, changed->EscapeMode())) +
           kCrLf + made + kCrLf + QStringLiteral("SET SESSION time_zone = @saved_time_zone;");
  return made;
}

QString TMyCompareItem::PropertyOperation(TdbcPropertyOperation operation, TMetaObject *source,
                                          TMetaObject *target, TdbcPropertyIndex property) {
  if (OwnProperties().contains(property)) {
    QString shown, compared, other, otherCompared;
    switch (operation) {
    case poGetValue:
      return source && OwnProperty(source, property, shown, compared) ? shown : QString();
    case poIsEqual:
      return Flag(source && target && OwnProperty(source, property, shown, compared) &&
                  OwnProperty(target, property, other, otherCompared) && otherCompared == compared);
    case poAssign:
      // the statements are written from both objects; the target stays as loaded
      return QString();
    }
    return QString();
  }
  if (property != piDefinition)
    return TdbcCompareItem::PropertyOperation(operation, source, target, property);
  switch (operation) {
  case poGetValue:
    return NormalDefinition(source);
  case poIsEqual:
    return Flag(NormalDefinition(source) == NormalDefinition(target));
  case poAssign:
    // the statements are written from both objects; the target stays as loaded
    return QString();
  }
  return QString();
}

void TMyCompareItem::AddDropScript(TMetaObject *object, TdbcDirection direction) {
  if (object)
    GetScript(direction)->Add(DropStatement(object), soDrop, DropPosition(), 0);
}

void TMyCompareItem::AddCopyCreateScript(TMetaItemsCollection *, TMetaObject *object,
                                         const QString &, TdbcDirection direction) {
  // The object may be the changed side's own (a recreation): the wanted
  // definition is always the other side's.
  TMetaObject *wanted = GetRelativeMetaItem(hSource, direction);
  if (!wanted)
    wanted = object;
  if (wanted)
    GetScript(direction)->Add(CreateStatement(wanted), soCreate, CreatePosition(), 0);
}

// --- tables ------------------------------------------------------------------------------

QString TMyTableItem::NormalDefinition(TMetaObject *object) {
  auto *table = qobject_cast<TMyTable *>(object);
  if (!table)
    return QString();
  // the table properties are compared each on its own
  TTableMask mask;
  mask.Table = QSet<TdbcPropertyIndex>(kTableProperties.cbegin(), kTableProperties.cend());
  mask.Columns = OffProperties(this, otFieldList, kColumnProperties);
  mask.Indexes = OffProperties(this, otIndexList, kIndexProperties);
  mask.ForeignKeys = OffProperties(this, otForeignKeyList, kForeignKeyProperties);
  const TTableParts parts = PartsOf(table, DisableAutoincrementOf(this), CutLengthOf(this), mask);
  QStringList columns = parts.Columns;
  if (mask.Columns.contains(piFieldOrder))
    std::sort(columns.begin(), columns.end(), [](const QString &a, const QString &b) {
      return a.compare(b, Qt::CaseInsensitive) < 0;
    });
  QStringList text;
  for (const QString &c : columns)
    text << parts.Clause.value(c.toLower());
  QStringList indexes = parts.Indexes.values(), keys, checks = parts.Checks.values();
  for (auto it = parts.ForeignKeys.cbegin(); it != parts.ForeignKeys.cend(); ++it)
    keys << it.value() + QStringLiteral(" / ") + parts.ForeignKeyColumns.value(it.key());
  indexes.sort();
  keys.sort();
  checks.sort();
  if (parts.Versioned)
    text << parts.Period << QStringLiteral("WITH SYSTEM VERSIONING");
  if (!parts.AppPeriod.isEmpty())
    text << parts.AppPeriod;
  return (text + indexes + keys + checks).join(QLatin1Char('\n')) + QLatin1Char('\n') +
         parts.Options + QLatin1Char('\n') + parts.Partitions;
}

QString TMyTableItem::PropertyText(TMyTable *table, TdbcPropertyIndex property) {
  table->RefreshIfNeed();
  if (property == piComment) {
    const int cut = CutLengthOf(this);
    const QString comment = table->Comment();
    return cut > 0 ? comment.left(cut) : comment;
  }
  if (property == piCharset)
    return CharsetOf(table->Options());
  // the options text with only this property's clause in it
  TTableMask mask;
  mask.Rest = true;
  for (TdbcPropertyIndex p : kTableProperties)
    if (p != property)
      mask.Table.insert(p);
  const TMaskedTable masked(table, mask);
  return OptionsTextOf(*table, *FeaturesOf(table), DisableAutoincrementOf(this),
                       MyDatabaseOf(table)->EscapeMode());
}

QString TMyTableItem::PropertyOperation(TdbcPropertyOperation operation, TMetaObject *source,
                                        TMetaObject *target, TdbcPropertyIndex property) {
  auto *s = qobject_cast<TMyTable *>(source), *t = qobject_cast<TMyTable *>(target);
  if (!kTableProperties.contains(property) || !s)
    return TMyGrantedItem::PropertyOperation(operation, source, target, property);
  switch (operation) {
  case poGetValue:
    return PropertyText(s, property);
  case poIsEqual: {
    if (!t)
      return QString();
    QString a = PropertyText(s, property), b = PropertyText(t, property);
    if (property == piComment) {
      a.replace(kCrLf, QStringLiteral("\n"));
      b.replace(kCrLf, QStringLiteral("\n"));
    }
    return Flag(a == b);
  }
  case poAssign:
    // the ALTER TABLE is written from both tables
    return QString();
  }
  return QString();
}

QString TMyTableItem::DropStatement(TMetaObject *object) {
  return QStringLiteral("DROP TABLE IF EXISTS ") + QuoteMySqlIdentifier(object->Name()) +
         QLatin1Char(';');
}

QString TMyTableItem::CreateStatement(TMetaObject *object) {
  auto *table = qobject_cast<TMyTable *>(object);
  const TTableParts parts = PartsOf(table, DisableAutoincrementOf(this), CutLengthOf(this));
  QStringList lines;
  for (const QString &c : parts.Columns)
    lines << QStringLiteral("  ") + parts.Clause.value(c.toLower());
  QStringList indexes;
  // before the keys that hold it WITHOUT OVERLAPS
  if (!parts.AppPeriod.isEmpty())
    indexes << QStringLiteral("  ") + parts.AppPeriod;
  for (int i = 0; i < table->Indices()->Count(); ++i)
    indexes << QStringLiteral("  ") + parts.Indexes.value(IndexKey(table->Indices()->GetItems(i)));
  if (!parts.Period.isEmpty())
    indexes << QStringLiteral("  ") + parts.Period;
  QStringList checks = parts.Checks.values();
  checks.sort();
  for (QString &check : checks)
    check.prepend(QStringLiteral("  "));
  return QStringLiteral("CREATE TABLE ") + QuoteMySqlIdentifier(table->Name()) +
         QStringLiteral(" (") + kCrLf +
         (lines + indexes + checks).join(QStringLiteral(",") + kCrLf) + kCrLf +
         QStringLiteral(")") +
         (parts.Options.isEmpty() ? QString() : QLatin1Char(' ') + parts.Options) +
         (parts.Versioned ? QStringLiteral(" WITH SYSTEM VERSIONING") : QString()) +
         (parts.Partitions.isEmpty() ? QString() : kCrLf + CrLfLines(parts.Partitions)) +
         QLatin1Char(';');
}

void TMyTableItem::AddDropScript(TMetaObject *object, TdbcDirection direction) {
  if (auto *table = qobject_cast<TMyTable *>(object)) {
    table->RefreshIfNeed();
    for (int i = 0; i < table->ForeignKeys()->Count(); ++i) {
      TMyForeignKey *key = table->ForeignKeys()->GetItems(i);
      if (SameTableName(table, key->RefTableName(), table->Name()) &&
          (key->RefDatabaseName().isEmpty() ||
           key->RefDatabaseName().compare(DatabaseNameOf(table), Qt::CaseInsensitive) == 0))
        continue; // a key to the table itself goes with it
      GetScript(direction)->Add(QStringLiteral("ALTER TABLE ") +
                                    QuoteMySqlIdentifier(table->Name()) +
                                    QStringLiteral(" DROP FOREIGN KEY ") +
                                    QuoteMySqlIdentifier(key->Name()) + QLatin1Char(';'),
                                soDrop, spBeforeAll, 0);
    }
  }
  TMyGrantedItem::AddDropScript(object, direction);
}

void TMyTableItem::AddCopyCreateScript(TMetaItemsCollection *, TMetaObject *object, const QString &,
                                       TdbcDirection direction) {
  TMetaObject *wanted = GetRelativeMetaItem(hSource, direction);
  auto *table = qobject_cast<TMyTable *>(wanted ? wanted : object);
  if (!table)
    return;
  GetScript(direction)->Add(CreateStatement(table), soCreate, spNormal, 0);
  // its foreign keys once every table is there
  const TTableParts parts = PartsOf(table, DisableAutoincrementOf(this));
  for (int i = 0; i < table->ForeignKeys()->Count(); ++i)
    GetScript(direction)->Add(
        QStringLiteral("ALTER TABLE ") + QuoteMySqlIdentifier(table->Name()) +
            QStringLiteral(" ADD ") +
            parts.ForeignKeys.value(table->ForeignKeys()->GetItems(i)->Name()) + QLatin1Char(';'),
        soCreate, spAfterAll, 0);
}

TMyTableItem::TChanges TMyTableItem::TableChanges(TMyTable *from, TMyTable *to,
                                                  bool disableAutoincrement, int cutLength,
                                                  const QSet<TdbcPropertyIndex> &tableOff,
                                                  const QSet<TdbcPropertyIndex> &columnsOff,
                                                  const QSet<TdbcPropertyIndex> &indexesOff,
                                                  const QSet<TdbcPropertyIndex> &foreignKeysOff) {
  // what is left out of the comparison stays as the changed table has it
  TTableMask mask;
  mask.Table = tableOff;
  mask.Columns = columnsOff;
  mask.Indexes = indexesOff;
  mask.ForeignKeys = foreignKeysOff;
  mask.ValuesFrom = from;
  TTableParts have = PartsOf(from, disableAutoincrement, cutLength);
  const TTableParts want = PartsOf(to, disableAutoincrement, cutLength, mask);
  const QString name = QuoteMySqlIdentifier(from->Name());
  TChanges changes;
  // A table that keeps its history under other names of its row start and
  // end columns than the wanted one: dropped and added, the columns would be
  // a second period, which the server refuses; renamed, they keep the
  // history. The rest of the comparison then sees them by their new names.
  QStringList periodRenames;
  if (have.Versioned && want.Versioned && !have.Period.isEmpty() && !want.Period.isEmpty()) {
    const std::pair<QString, QString> pairs[] = {
        {from->PeriodStartColumn(), to->PeriodStartColumn()},
        {from->PeriodEndColumn(), to->PeriodEndColumn()}};
    for (const auto &[old, now] : pairs) {
      if (old.compare(now, Qt::CaseInsensitive) == 0)
        continue;
      // a name the other side has as another column: left to the column changes
      if (have.Columns.contains(now, Qt::CaseInsensitive) ||
          want.Columns.contains(old, Qt::CaseInsensitive)) {
        periodRenames.clear();
        break;
      }
      periodRenames << QStringLiteral("RENAME COLUMN %1 TO %2")
                           .arg(QuoteMySqlIdentifier(old), QuoteMySqlIdentifier(now));
    }
    if (!periodRenames.isEmpty())
      for (const auto &[old, now] : pairs) {
        const qsizetype at = have.Columns.indexOf(old, Qt::CaseInsensitive);
        if (at < 0 || old.compare(now, Qt::CaseInsensitive) == 0)
          continue;
        have.Columns[at] = now;
        QString clause = have.Clause.take(old.toLower());
        if (clause.startsWith(QuoteMySqlIdentifier(old)))
          clause.replace(0, QuoteMySqlIdentifier(old).size(), QuoteMySqlIdentifier(now));
        have.Clause.insert(now.toLower(), clause);
        // the primary key holds the row end column
        for (QString &index : have.Indexes)
          index.replace(QuoteMySqlIdentifier(old), QuoteMySqlIdentifier(now));
      }
  }
  if (!periodRenames.isEmpty())
    changes.Alter << MyInHistoryAlter(
        {QStringLiteral("ALTER TABLE ") + name + kCrLf + QStringLiteral("  ") +
         periodRenames.join(QStringLiteral(",") + kCrLf + QStringLiteral("  ")) +
         QLatin1Char(';')});
  // a key is made again when it changes or when a column it joins does
  const auto keyChanged = [&](const QString &key) {
    return have.ForeignKeys.value(key) != want.ForeignKeys.value(key) ||
           have.ForeignKeyColumns.value(key) != want.ForeignKeyColumns.value(key);
  };
  for (auto it = have.ForeignKeys.cbegin(); it != have.ForeignKeys.cend(); ++it)
    if (keyChanged(it.key()))
      changes.DropForeignKeys << QStringLiteral("ALTER TABLE ") + name +
                                     QStringLiteral(" DROP FOREIGN KEY ") +
                                     QuoteMySqlIdentifier(it.key()) + QLatin1Char(';');
  for (int i = 0; i < to->ForeignKeys()->Count(); ++i) {
    const QString key = to->ForeignKeys()->GetItems(i)->Name();
    if (keyChanged(key))
      changes.AddForeignKeys << QStringLiteral("ALTER TABLE ") + name + QStringLiteral(" ADD ") +
                                    want.ForeignKeys.value(key) + QLatin1Char(';');
  }

  // The server cannot turn a column into a virtual one or a virtual one into
  // another kind in place: such a column is dropped and added again (a
  // virtual column holds no data of its own), and so are the keys and
  // constraints that read it.
  QSet<QString> remade;
  for (const QString &c : want.Columns)
    if (have.Columns.contains(c, Qt::CaseInsensitive) &&
        have.Virtual.contains(c.toLower()) != want.Virtual.contains(c.toLower()))
      remade.insert(c.toLower());
  const auto readsRemade = [&remade](const QString &clause) {
    for (const QString &c : remade)
      if (clause.contains(QuoteMySqlIdentifier(c), Qt::CaseInsensitive))
        return true;
    return false;
  };
  const auto checkChanged = [&](const QString &name) {
    return have.Checks.value(name) != want.Checks.value(name) ||
           (have.Checks.contains(name) && readsRemade(have.Checks.value(name)));
  };
  // A key holding the application-time period WITHOUT OVERLAPS keeps the
  // period from being dropped: such a key is made again with the period.
  const bool appPeriodChanges = have.AppPeriod != want.AppPeriod;
  const auto holdsPeriod = [&](const QString &clause) {
    return appPeriodChanges && !have.AppPeriodName.isEmpty() &&
           clause.contains(QuoteMySqlIdentifier(have.AppPeriodName) +
                           QStringLiteral(" WITHOUT OVERLAPS)"));
  };
  const auto indexChanged = [&](const QString &name) {
    return have.Indexes.value(name) != want.Indexes.value(name) ||
           (have.Indexes.contains(name) &&
            (readsRemade(have.Indexes.value(name)) || holdsPeriod(have.Indexes.value(name))));
  };
  // An index that is to be ignored or no longer ignored and is otherwise the
  // same: the server takes a DROP and ADD of it for no change, and changes
  // it with ALTER INDEX. The IGNORED it should end up with, if so.
  const auto ignoredOnly = [&](const QString &name) -> std::optional<bool> {
    const QString now = have.Indexes.value(name), wanted = want.Indexes.value(name);
    if (now.isEmpty() || wanted.isEmpty() || readsRemade(now))
      return std::nullopt;
    const QLatin1String ignored(" IGNORED");
    if (now + ignored == wanted)
      return true;
    if (wanted + ignored == now)
      return false;
    return std::nullopt;
  };

  QStringList clauses;
  // a constraint goes before the columns it reads, and comes back after them
  QStringList checks;
  for (auto it = have.Checks.cbegin(); it != have.Checks.cend(); ++it)
    if (checkChanged(it.key()))
      checks << it.key();
  checks.sort();
  for (const QString &check : checks)
    clauses << QStringLiteral("DROP CONSTRAINT ") + QuoteMySqlIdentifier(check);
  for (auto it = have.Indexes.cbegin(); it != have.Indexes.cend(); ++it)
    if (indexChanged(it.key()) && !ignoredOnly(it.key()))
      clauses << (it.key() == QLatin1String("PRIMARY")
                      ? QStringLiteral("DROP PRIMARY KEY")
                      : QStringLiteral("DROP INDEX ") + QuoteMySqlIdentifier(it.key()));
  // the period before the columns it is made of
  if (appPeriodChanges && !have.AppPeriodName.isEmpty())
    clauses << QStringLiteral("DROP PERIOD FOR ") + QuoteMySqlIdentifier(have.AppPeriodName);
  const qsizetype beforeColumns = clauses.size();
  for (const QString &c : have.Columns)
    if (!want.Columns.contains(c, Qt::CaseInsensitive) || remade.contains(c.toLower()))
      clauses << QStringLiteral("DROP COLUMN ") + QuoteMySqlIdentifier(c);
  // in the wanted order, so that each column follows one already in place;
  // with the column order left out, only a new column is placed
  const bool keepOrder = columnsOff.contains(piFieldOrder);
  const QSet<QString> unmoved = UnmovedColumns(want.Columns, have.Columns);
  for (const QString &c : want.Columns) {
    const QString clause = want.Clause.value(c.toLower());
    if (!have.Columns.contains(c, Qt::CaseInsensitive) || remade.contains(c.toLower())) {
      clauses << QStringLiteral("ADD COLUMN ") + clause + Position(want.Columns, c);
      continue;
    }
    const bool moved = !keepOrder && !unmoved.contains(c.toLower());
    if (moved || have.Clause.value(c.toLower()) != clause)
      clauses << QStringLiteral("MODIFY COLUMN ") + clause +
                     (keepOrder ? QString() : Position(want.Columns, c));
  }
  const bool columnsChange = clauses.size() > beforeColumns;
  // after its columns, before the keys that hold it
  if (appPeriodChanges && !want.AppPeriod.isEmpty())
    clauses << QStringLiteral("ADD ") + want.AppPeriod;
  const bool primaryKeyChanges = indexChanged(QStringLiteral("PRIMARY"));
  for (int i = 0; i < to->Indices()->Count(); ++i) {
    const QString key = IndexKey(to->Indices()->GetItems(i));
    if (const std::optional<bool> ignored = ignoredOnly(key))
      clauses << QStringLiteral("ALTER INDEX %1 %2")
                     .arg(QuoteMySqlIdentifier(key),
                          *ignored ? QStringLiteral("IGNORED") : QStringLiteral("NOT IGNORED"));
    else if (indexChanged(key))
      clauses << QStringLiteral("ADD ") + want.Indexes.value(key);
  }
  // An index made again only for its KEY_BLOCK_SIZE keeps the one it had
  // where the engine's default size is asked for (MyISAM's 1024, Aria's 8192
  // for any): the server takes that DROP and ADD for no change unless the
  // table is rebuilt.
  static const QRegularExpression blockSize(QStringLiteral(" KEY_BLOCK_SIZE=\\d+"));
  for (auto it = want.Indexes.cbegin(); it != want.Indexes.cend(); ++it) {
    const QString now = have.Indexes.value(it.key());
    if (!now.isEmpty() && now != it.value() && !readsRemade(now) &&
        QString(now).remove(blockSize) == QString(it.value()).remove(blockSize)) {
      clauses << QStringLiteral("FORCE");
      break;
    }
  }
  checks.clear();
  for (auto it = want.Checks.cbegin(); it != want.Checks.cend(); ++it)
    if (checkChanged(it.key()))
      checks << it.value();
  checks.sort();
  for (const QString &check : checks)
    clauses << QStringLiteral("ADD ") + check;
  QStringList engineResets;
  if (have.Options != want.Options && !want.Options.isEmpty()) {
    static const QRegularExpression comment(QStringLiteral("\\bCOMMENT\\s*="),
                                            QRegularExpression::CaseInsensitiveOption);
    // a comment the wanted table has not is cleared
    clauses << want.Options + (want.Options.contains(comment) || !have.Options.contains(comment)
                                   ? QString()
                                   : QStringLiteral(" COMMENT=''"));
    // and so is any other option that it has not
    QStringList resets = TableOptionResets(have.OptionValues, want.OptionValues, *FeaturesOf(from));
    engineResets = MyTableOptionResets(have.OtherOptions, want.OtherOptions);
    // The server keeps an option of the old engine (Aria's PAGE_CHECKSUM)
    // through the statement that changes the engine, even one that sets it
    // back: such options are set back in a statement after it.
    if (from->TypeAsString().compare(to->TypeAsString(), Qt::CaseInsensitive) == 0) {
      resets += engineResets;
      engineResets.clear();
    }
    if (!resets.isEmpty())
      clauses.last() += QLatin1Char(' ') + resets.join(QLatin1Char(' '));
  }
  // A table starts keeping its history in the statement that adds its row
  // start and end columns, and stops in the one that drops them (the server
  // refuses the columns on their own).
  if (want.Versioned && !have.Versioned) {
    if (!want.Period.isEmpty())
      clauses << QStringLiteral("ADD ") + want.Period;
    clauses << QStringLiteral("ADD SYSTEM VERSIONING");
  } else if (have.Versioned && !want.Versioned) {
    clauses << QStringLiteral("DROP SYSTEM VERSIONING");
  }
  // A partitioned table takes a key that leaves out a partitioning column
  // only once it is no longer partitioned, and a new partitioning may read a
  // column or key the ALTER TABLE brings: the old partitioning goes first,
  // the new one comes last. The server moves the rows each time.
  const bool repartition = have.Partitions != want.Partitions;
  if (repartition && !have.Partitions.isEmpty() &&
      (!clauses.isEmpty() || want.Partitions.isEmpty()))
    changes.Alter << QStringLiteral("ALTER TABLE ") + name +
                         QStringLiteral(" REMOVE PARTITIONING;");
  if (!clauses.isEmpty()) {
    const QString alter = QStringLiteral("ALTER TABLE ") + name + kCrLf + QStringLiteral("  ") +
                          clauses.join(QStringLiteral(",") + kCrLf + QStringLiteral("  ")) +
                          QLatin1Char(';');
    // the columns and the keys of a table that keeps its history change
    // with the history (the server refuses a new primary key otherwise)
    changes.Alter << (have.Versioned && (columnsChange || primaryKeyChanges)
                          ? MyInHistoryAlter({alter})
                          : QStringList{alter});
  }
  if (!engineResets.isEmpty())
    changes.Alter << QStringLiteral("ALTER TABLE ") + name + QLatin1Char(' ') +
                         engineResets.join(QLatin1Char(' ')) + QLatin1Char(';');
  if (repartition && !want.Partitions.isEmpty())
    changes.Alter << QStringLiteral("ALTER TABLE ") + name + kCrLf + CrLfLines(want.Partitions) +
                         QLatin1Char(';');
  return changes;
}

void TMyTableItem::AddAlterScript(TMetaObject *object, TdbcDirection direction) {
  auto *from = qobject_cast<TMyTable *>(object);
  auto *to = qobject_cast<TMyTable *>(GetRelativeMetaItem(hSource, direction));
  if (!from || !to)
    return;
  if (IsFederated(from) || IsFederated(to)) {
    // a FEDERATED table cannot be altered into another: it is made anew
    // (it holds no rows of its own)
    GetScript(direction)->Add(DropStatement(from), soDrop, spNormal, 0);
    GetScript(direction)->Add(CreateStatement(to), soCreate, spNormal, 0);
    return;
  }
  const TChanges changes =
      TableChanges(from, to, DisableAutoincrementOf(this), CutLengthOf(this),
                   OffProperties(this, otTableList, kTableProperties),
                   OffProperties(this, otFieldList, kColumnProperties),
                   OffProperties(this, otIndexList, kIndexProperties),
                   OffProperties(this, otForeignKeyList, kForeignKeyProperties));
  for (const QString &s : changes.DropForeignKeys)
    GetScript(direction)->Add(s, soDrop, spBeforeAll, 0);
  for (const QString &s : changes.Alter)
    GetScript(direction)->Add(s, soAlter, spNormal, 0);
  for (const QString &s : changes.AddForeignKeys)
    GetScript(direction)->Add(s, soCreate, spAfterAll, 0);
}

// --- grants ------------------------------------------------------------------------------

namespace {

QString AccountOf(const TMyGrant *grant) {
  return grant && grant->Grants() && grant->Grants()->User()
             ? grant->Grants()->User()->FullUserName()
             : QString();
}

} // namespace

bool TMyGrantedItem::GrantsEqual() const {
  for (int i = 0; i < FSourceGrants.size(); ++i) {
    const TMyGrant *s = FSourceGrants.at(i), *t = FTargetGrants.value(i);
    if (!s != !t)
      return false;
    if (s && MyGrantPrivilegeKeys(s) != MyGrantPrivilegeKeys(t))
      return false;
  }
  return true;
}

QString TMyGrantedItem::PropertyOperation(TdbcPropertyOperation operation, TMetaObject *source,
                                          TMetaObject *target, TdbcPropertyIndex property) {
  if (property != piGrants)
    return TMyCompareItem::PropertyOperation(operation, source, target, property);
  switch (operation) {
  case poIsEqual:
    return Flag(GrantsEqual());
  case poGetValue: {
    const TMyGrantList &list = source == GetMetaItem(hSource) ? FSourceGrants : FTargetGrants;
    QStringList text;
    for (const TMyGrant *g : list)
      if (g)
        text << AccountOf(g) + QStringLiteral(": ") + MyGrantPrivilegeKeys(g).join(QLatin1Char(','));
    return text.join(QLatin1Char('\n'));
  }
  case poAssign:
    return QString();
  }
  return QString();
}

QStringList TMyGrantedItem::GrantStatements(TdbcDirection direction, bool revokes) {
  // the side being copied and the side being changed
  const bool toTarget = direction == dSource2Target;
  const TMyGrantList &copied = toTarget ? FSourceGrants : FTargetGrants;
  const TMyGrantList &changed = toTarget ? FTargetGrants : FSourceGrants;
  TMetaObject *changedObject = GetRelativeMetaItem(hTarget, direction);
  TMetaObject *copiedObject = GetRelativeMetaItem(hSource, direction);
  const QString name = changedObject ? changedObject->Name()
                                     : copiedObject ? copiedObject->Name() : QString();
  const QString object = MyGrantObjectText(GrantKind(), ChangedDatabaseName(direction), name);
  QStringList out;
  for (int i = 0; i < copied.size() && i < changed.size(); ++i) {
    const TMyGrant *g = copied.at(i), *t = changed.at(i);
    if (!g && !t)
      continue;
    const QString account = AccountOf(g ? g : t);
    const QStringList want = MyGrantPrivilegeKeys(g), have = MyGrantPrivilegeKeys(t);
    if (g && t && want == have)
      continue;
    // what the changed object holds goes first, then what it should hold
    const QString s = revokes ? MyRevokeStatement(have, object, account)
                              : MyGrantStatement(want, object, account);
    if (!s.isEmpty())
      out << s;
  }
  return out;
}

void TMyGrantedItem::ItemCompared(TdbcDirection direction) {
  TMyCompareItem::ItemCompared(direction);
  if (Excluded() || FSourceGrants.isEmpty())
    return;
  for (const QString &s : GrantStatements(direction, true))
    GetScript(direction)->Add(s, soAlter, spBeforeAll, 0);
  for (const QString &s : GrantStatements(direction, false))
    GetScript(direction)->Add(s, soAlter, spAfterAll, 0);
}

// --- views, routines, triggers, events ---------------------------------------------------

QString TMyViewItem::DropStatement(TMetaObject *object) {
  return QStringLiteral("DROP VIEW IF EXISTS ") + QuoteMySqlIdentifier(object->Name()) +
         QLatin1Char(';');
}

namespace {

// The clauses of a view's CREATE text before the word VIEW that have a
// switch of their own.
const QRegularExpression &ViewAlgorithm() {
  static const QRegularExpression re(QStringLiteral("\\s*\\bALGORITHM\\s*=\\s*(\\w+)"),
                                     QRegularExpression::CaseInsensitiveOption);
  return re;
}
const QRegularExpression &ViewSecurity() {
  static const QRegularExpression re(QStringLiteral("\\s*\\bSQL\\s+SECURITY\\s+(\\w+)"),
                                     QRegularExpression::CaseInsensitiveOption);
  return re;
}

// Where the head of a view's text (CREATE ... VIEW) ends.
qsizetype ViewHeadEnd(const QString &text) {
  static const QRegularExpression view(QStringLiteral("\\bVIEW\\b"),
                                       QRegularExpression::CaseInsensitiveOption);
  const QRegularExpressionMatch m = view.match(text);
  return m.hasMatch() ? m.capturedStart() : 0;
}

// The view's algorithm or SQL SECURITY, the server's default when not given.
QString ViewClause(const QString &text, const QRegularExpression &clause, const char *otherwise) {
  const QRegularExpressionMatch m = clause.match(text.left(ViewHeadEnd(text)));
  return m.hasMatch() ? m.captured(1).toUpper() : QString::fromLatin1(otherwise);
}

} // namespace

QString TMyViewItem::NormalDefinition(TMetaObject *object) {
  object->RefreshIfNeed();
  // the algorithm and the SQL SECURITY are compared each on its own
  QString text = TrimmedLines(
      WithoutDatabaseNameInView(WithoutDefiner(object->GetDefinition()), DatabaseNameOf(object)));
  QString head = text.left(ViewHeadEnd(text));
  const qsizetype length = head.size();
  head.remove(ViewAlgorithm()).remove(ViewSecurity());
  return head + text.mid(length);
}

QString TMyViewItem::PropertyOperation(TdbcPropertyOperation operation, TMetaObject *source,
                                       TMetaObject *target, TdbcPropertyIndex property) {
  if ((property != piAlgorithmType && property != piSecurity) || !source)
    return TMyGrantedItem::PropertyOperation(operation, source, target, property);
  const auto value = [property](TMetaObject *view) {
    view->RefreshIfNeed();
    const QString text = WithoutDefiner(view->GetDefinition());
    return property == piAlgorithmType ? ViewClause(text, ViewAlgorithm(), "UNDEFINED")
                                       : ViewClause(text, ViewSecurity(), "DEFINER");
  };
  switch (operation) {
  case poGetValue:
    return value(source);
  case poIsEqual:
    return target ? Flag(value(source) == value(target)) : QString();
  case poAssign:
    // a differing view is made again from the other's definition
    return QString();
  }
  return QString();
}

QString TMyViewItem::CreateStatement(TMetaObject *object) {
  object->RefreshIfNeed();
  return WithSemicolon(
      WithoutDatabaseNameInView(WithoutDefiner(object->GetDefinition()), DatabaseNameOf(object)));
}

bool TMyViewItem::OwnProperty(TMetaObject *object, TdbcPropertyIndex property, QString &shown,
                              QString &compared) {
  auto *view = qobject_cast<TMyView *>(object);
  if (!view || property != piDefiner)
    return false;
  view->RefreshIfNeed();
  shown = compared = view->Definer();
  return true;
}

namespace {

// A comment as it is compared: CR LF and LF are one line end.
QString CommentKey(const QString &comment) {
  return QString(comment).replace(kCrLf, QStringLiteral("\n"));
}

// A body as shown and as compared (its normal form), without the
// qualifiers of its own database. The sql_mode it was made under is part of
// what is compared: the same text means another thing under another mode
// (|| joins texts with PIPES_AS_CONCAT and is OR without it; "x" is a name
// with ANSI_QUOTES and a text without).
void BodyTexts(TMetaObject *object, const QString &body, QString &shown, QString &compared) {
  TMetaDatabase *db = object->OwnerDatabase();
  shown = body;
  compared =
      MyBodyNormalForm(WithoutDatabaseName(body, db ? db->Name() : QString(), ModeOptions(object)));
  if (const auto *item = qobject_cast<const TMyMetaItem *>(object); item && item->SqlMode())
    compared += QStringLiteral("\nsql_mode=") + *item->SqlMode();
}

QString YesNo(bool value) {
  return DbcBoolToStr(value);
}

} // namespace

bool TMyStoredItem::OwnProperty(TMetaObject *object, TdbcPropertyIndex property, QString &shown,
                                QString &compared) {
  auto *routine = qobject_cast<TMyStoredObject *>(object);
  if (!routine)
    return false;
  routine->RefreshIfNeed();
  switch (property) {
  case piComment:
    shown = routine->Comment();
    compared = CommentKey(shown);
    return true;
  case piParams: {
    shown = routine->GetParamList().trimmed();
    QStringList params;
    for (int i = 0; i < routine->Params()->Count(); ++i)
      params << routine->Params()->GetItems(i)->GetDefinition();
    compared = params.join(QLatin1Char('\n'));
    return true;
  }
  case piDeterministic:
    shown = compared = YesNo(routine->Deterministic());
    return true;
  case piSecurity:
    // DEFINER when not given
    shown = compared = TMyStoredObject::GetSQLSecurityAsString(
        routine->SQLSecurity() == mysInvoker ? mysInvoker : mysDefiner);
    return true;
  case piDefinition:
    BodyTexts(routine, routine->Body(), shown, compared);
    return true;
  case piSQLDataAccess:
    shown = compared = routine->SQLDataAccess().isEmpty() ? QStringLiteral("CONTAINS SQL")
                                                          : routine->SQLDataAccess().toUpper();
    return true;
  default:
    return false;
  }
}

bool TMyProcedureItem::OwnProperty(TMetaObject *object, TdbcPropertyIndex property, QString &shown,
                                   QString &compared) {
  // a procedure runs with its definer's rights: another definer differs
  if (property == piDefiner)
    if (auto *routine = qobject_cast<TMyStoredObject *>(object)) {
      routine->RefreshIfNeed();
      shown = compared = routine->Definer();
      return true;
    }
  return TMyStoredItem::OwnProperty(object, property, shown, compared);
}

bool TMyFunctionItem::OwnProperty(TMetaObject *object, TdbcPropertyIndex property, QString &shown,
                                  QString &compared) {
  if (property == piReturnType)
    if (auto *function = qobject_cast<TMyFunction *>(object)) {
      function->RefreshIfNeed();
      shown = compared = function->GetRetTypeAsString();
      return true;
    }
  return TMyStoredItem::OwnProperty(object, property, shown, compared);
}

namespace {

// The properties an ALTER PROCEDURE or ALTER FUNCTION changes.
bool AlterableRoutineProperty(TdbcPropertyIndex property) {
  return property == piComment || property == piSecurity || property == piSQLDataAccess ||
         property == piGrants;
}

} // namespace

bool TMyStoredItem::NeedRecreate(TdbcDirection) {
  for (int i = 0; i < DiffPropertiesList().Count(); ++i)
    if (!AlterableRoutineProperty(DiffPropertiesList().GetItem(i)))
      return true;
  return false;
}

void TMyStoredItem::AddAlterScript(TMetaObject *object, TdbcDirection direction) {
  auto *wanted = qobject_cast<TMyStoredObject *>(GetRelativeMetaItem(hSource, direction));
  if (!wanted || !object)
    return;
  auto *changed = qobject_cast<TMyStoredObject *>(object);
  QStringList clauses;
  for (int i = 0; i < DiffPropertiesList().Count(); ++i)
    switch (DiffPropertiesList().GetItem(i)) {
    case piComment:
      // in the notation of the session the script runs in
      clauses << QStringLiteral("COMMENT ") +
                     EscapeMySqlString(wanted->Comment(), true,
                                       changed ? changed->SessionEscapeMode() : emBackslashEscapes);
      break;
    case piSecurity:
      clauses << QStringLiteral("SQL SECURITY ") +
                     TMyStoredObject::GetSQLSecurityAsString(
                         wanted->SQLSecurity() == mysInvoker ? mysInvoker : mysDefiner);
      break;
    case piSQLDataAccess:
      clauses << (wanted->SQLDataAccess().isEmpty() ? QStringLiteral("CONTAINS SQL")
                                                    : wanted->SQLDataAccess().toUpper());
      break;
    default:
      break;
    }
  if (clauses.isEmpty())
    return;
  GetScript(direction)->Add(QStringLiteral("ALTER ") + KindWord() + QLatin1Char(' ') +
                                QuoteMySqlIdentifier(object->Name()) + QLatin1Char(' ') +
                                clauses.join(QLatin1Char(' ')) + QLatin1Char(';'),
                            soAlter, spNormal, 0);
}

QString TMyProcedureItem::DropStatement(TMetaObject *object) {
  return QStringLiteral("DROP PROCEDURE IF EXISTS ") + QuoteMySqlIdentifier(object->Name()) +
         QLatin1Char(';');
}

QString TMyFunctionItem::DropStatement(TMetaObject *object) {
  return QStringLiteral("DROP FUNCTION IF EXISTS ") + QuoteMySqlIdentifier(object->Name()) +
         QLatin1Char(';');
}

QString TMyTriggerCompareItem::DropStatement(TMetaObject *object) {
  return QStringLiteral("DROP TRIGGER IF EXISTS ") + QuoteMySqlIdentifier(object->Name()) +
         QLatin1Char(';');
}

namespace {

// The trigger behind an entry of the database's trigger list.
TMetaObject *TriggerOf(TMetaObject *object) {
  if (auto *entry = qobject_cast<TMyTriggerItem *>(object))
    if (TMyTrigger *trigger = entry->GetTrigger())
      return trigger;
  return object;
}

} // namespace

QString TMyTriggerCompareItem::NormalDefinition(TMetaObject *object) {
  TMetaObject *trigger = TriggerOf(object);
  trigger->RefreshIfNeed();
  return MyBodyNormalForm(WithoutDatabaseName(WithoutDefiner(trigger->GetDefinition()),
                                              DatabaseNameOf(trigger), ModeOptions(trigger)));
}

QString TMyTriggerCompareItem::CreateStatement(TMetaObject *object) {
  return TMyCompareItem::CreateStatement(TriggerOf(object));
}

bool TMyTriggerCompareItem::OwnProperty(TMetaObject *object, TdbcPropertyIndex property,
                                        QString &shown, QString &compared) {
  auto *trigger = qobject_cast<TMyTrigger *>(TriggerOf(object));
  if (!trigger)
    return false;
  trigger->RefreshIfNeed();
  switch (property) {
  case piBody:
    BodyTexts(trigger, trigger->Body(), shown, compared);
    return true;
  case piEvent:
    // a trigger of that name on another table differs too
    shown = TMyTrigger::GetTriggerEventAsString(trigger->Event());
    compared = shown + QStringLiteral(" ON ") + TableNameKey(trigger, trigger->OnTableName());
    return true;
  case piType:
    shown = compared = TMyTrigger::GetTriggerTypeAsString(trigger->TrigType());
    return true;
  case piDefiner:
    shown = compared = trigger->Definer();
    return true;
  default:
    return false;
  }
}

QString TMyEventItem::DropStatement(TMetaObject *object) {
  return QStringLiteral("DROP EVENT IF EXISTS ") + QuoteMySqlIdentifier(object->Name()) +
         QLatin1Char(';');
}

QString TMyEventItem::NormalDefinition(TMetaObject *object) {
  object->RefreshIfNeed();
  return MyBodyNormalForm(WithoutDatabaseName(WithoutDefiner(object->GetDefinition()),
                                              DatabaseNameOf(object), ModeOptions(object)));
}

bool TMyEventItem::OwnProperty(TMetaObject *object, TdbcPropertyIndex property, QString &shown,
                               QString &compared) {
  auto *event = qobject_cast<TMyEvent *>(object);
  if (!event)
    return false;
  event->RefreshIfNeed();
  // a time is a clock time of the zone the event was made under
  const auto inZone = [event](const QString &time) {
    return time.isEmpty() || event->TimeZone().isEmpty()
               ? time
               : time + QStringLiteral(" (") + event->TimeZone() + QLatin1Char(')');
  };
  switch (property) {
  case piComment:
    shown = event->Comment();
    compared = CommentKey(shown);
    return true;
  case piBody:
    BodyTexts(event, event->Body(), shown, compared);
    return true;
  case piLastExecuted:
    // shown by its day, compared to the second
    compared = event->LastExecuted();
    shown = compared.section(QLatin1Char(' '), 0, 0);
    return true;
  case piEnds:
    shown = compared = inZone(event->Ends());
    return true;
  case piStarts:
    shown = compared = inZone(event->Starts());
    return true;
  case piIntervalValue:
    shown = compared = event->IntervalValue();
    return true;
  case piInterval:
    shown = compared = TMyEvent::GetEventIntervalAsString(event->Interval());
    return true;
  case piExecuteAt:
    shown = compared = inZone(event->ExecuteAt());
    return true;
  case piPreserve:
    shown = compared = YesNo(event->Preserve());
    return true;
  case piEventType:
    shown = compared =
        event->EventType() == myetRecurring
            ? TranslateResString(QStringLiteral("sRecurring"), QStringLiteral("Recurring"))
            : TranslateResString(QStringLiteral("sOneTime"), QStringLiteral("One Time"));
    return true;
  case piEnabled:
    // disabled on a replica (DISABLE ON SLAVE) is a state of its own
    // beside enabled and disabled
    shown = compared = event->DisabledOnSlave()
                           ? YesNo(false) + QStringLiteral(" (") +
                                 TranslateResString(QStringLiteral("sDisabledOnSlave"),
                                                    QStringLiteral("disabled on slave")) +
                                 QLatin1Char(')')
                           : YesNo(event->Enabled());
    return true;
  case piDefiner:
    shown = compared = event->Definer();
    return true;
  default:
    return false;
  }
}

// --- user-defined functions --------------------------------------------------------------

QString TMyUDFItem::DropStatement(TMetaObject *object) {
  return QStringLiteral("DROP FUNCTION IF EXISTS ") + QuoteMySqlIdentifier(object->Name()) +
         QLatin1Char(';');
}

QString TMyUDFItem::CreateStatement(TMetaObject *object) {
  // one statement without a body: no DELIMITER around it
  return WithSemicolon(object->GetDefinition());
}

bool TMyUDFItem::OwnProperty(TMetaObject *object, TdbcPropertyIndex property, QString &shown,
                             QString &compared) {
  auto *udf = qobject_cast<TMyUDF *>(object);
  if (!udf)
    return false;
  switch (property) {
  case piReturns:
    shown = compared = udf->GetReturnsAsString();
    return true;
  case piLibName:
    shown = compared = udf->LibName();
    return true;
  case piAggregate:
    shown = compared = YesNo(udf->Aggregate());
    return true;
  default:
    return false;
  }
}

// --- accounts ----------------------------------------------------------------------------

namespace {

QString RequireByText(TMyRequireBy value) {
  return TMyGlobalGrant::GetRequireByAsString(value);
}

} // namespace

QString TMyUserItem::PropertyOperation(TdbcPropertyOperation operation, TMetaObject *source,
                                       TMetaObject *target, TdbcPropertyIndex property) {
  auto *s = qobject_cast<TMyDBCompUser *>(source);
  auto *t = qobject_cast<TMyDBCompUser *>(target);
  if (!s)
    return QString();
  auto value = [property](TMyDBCompUser *u) -> QString {
    switch (property) {
    case piGlobalPrivileges:
      return u->GlobalPrivileges().join(QLatin1Char(','));
    case piDatabasePrivileges:
      return u->DatabasePrivileges().join(QLatin1Char(','));
    case piMaxQueries:
      return QString::number(u->MaxQueries());
    case piMaxUpdates:
      return QString::number(u->MaxUpdates());
    case piMaxConnections:
      return QString::number(u->MaxConnections());
    case piRequireBy:
      return RequireByText(u->RequireBy());
    case piRequireByCipher:
      return u->RequireByCipher();
    case piRequireByIssuer:
      return u->RequireByIssuer();
    case piRequireBySubject:
      return u->RequireBySubject();
    default:
      return u->Name();
    }
  };
  switch (operation) {
  case poGetValue:
    return value(s);
  case poIsEqual:
    return Flag(t && value(s) == value(t));
  case poAssign:
    if (!t)
      return QString();
    switch (property) {
    case piGlobalPrivileges:
      t->SetGlobalPrivileges(s->GlobalPrivileges());
      break;
    case piDatabasePrivileges:
      // a grant the account does not hold yet takes the copied one's form
      if (t->DatabasePrivileges().isEmpty())
        t->SetDatabaseGrantExact(s->DatabaseGrantExact());
      t->SetDatabasePrivileges(s->DatabasePrivileges());
      break;
    case piMaxQueries:
      t->SetMaxQueries(s->MaxQueries());
      break;
    case piMaxUpdates:
      t->SetMaxUpdates(s->MaxUpdates());
      break;
    case piMaxConnections:
      t->SetMaxConnections(s->MaxConnections());
      break;
    case piRequireBy:
      t->SetRequireBy(s->RequireBy());
      break;
    case piRequireByCipher:
      t->SetRequireByCipher(s->RequireByCipher());
      break;
    case piRequireByIssuer:
      t->SetRequireByIssuer(s->RequireByIssuer());
      break;
    case piRequireBySubject:
      t->SetRequireBySubject(s->RequireBySubject());
      break;
    default:
      break;
    }
    return QString();
  }
  return QString();
}

QString TMyUserItem::DropStatement(TMetaObject *object) {
  auto *user = qobject_cast<TMyDBCompUser *>(object);
  return user ? user->GetDropSQL() : QString();
}

void TMyUserItem::AddDropScript(TMetaObject *object, TdbcDirection direction) {
  auto *user = qobject_cast<TMyDBCompUser *>(object);
  if (!user)
    return;
  TnewMyCompareOptions *options = MyOptions();
  if (options && options->DropSurplusAccounts()) {
    GetScript(direction)->Add(user->GetDropSQL(), soDrop, spAfterAll, 0);
    return;
  }
  // the account stays; it only loses its privileges on the changed database
  const QString revoke = MyRevokeStatement(
      user->DatabasePrivileges(),
      user->DatabaseGrantObject(ChangedDatabaseName(direction), user->DatabaseGrantExact()),
      user->Name());
  if (!revoke.isEmpty())
    GetScript(direction)->Add(revoke, soDrop, spBeforeAll, 0);
}

void TMyUserItem::AddAlterScript(TMetaObject *object, TdbcDirection direction) {
  auto *user = qobject_cast<TMyDBCompUser *>(object);
  if (!user)
    return;
  const QStringList statements = user->AlterStatements(ChangedDatabaseName(direction));
  // the changed side keeps the values it was loaded with
  user->RestoreLoaded();
  for (const QString &s : statements) {
    if (s.startsWith(QLatin1String("REVOKE ")))
      GetScript(direction)->Add(s, soDrop, spBeforeAll, 0);
    else
      GetScript(direction)->Add(s, soCreate, spAfterAll, 0);
  }
}

void TMyUserItem::AddCopyCreateScript(TMetaItemsCollection *, TMetaObject *object,
                                      const QString &, TdbcDirection direction) {
  auto *user = qobject_cast<TMyDBCompUser *>(object);
  if (user)
    GetScript(direction)->Add(user->GetCreateSQL(ChangedDatabaseName(direction)), soCreate,
                              spBeforeAll, 0);
}

// --- the root item -----------------------------------------------------------------------

TMyDatabaseItem::TMyDatabaseItem(TManagerDatabase *source, TManagerDatabase *target,
                                 TdbcCompareOptions *options)
    : TdbcDatabaseItem(source, target, options) {
  for (TdbcWhose whose : {hSource, hTarget}) {
    TManagerDatabase *db = whose == hSource ? source : target;
    if (auto *compare = qobject_cast<TMyDBCompDatabase *>(db)) {
      FUsers[whose] = compare->Users();
    } else {
      FOwnUsers[whose] = std::make_unique<TMyDBCompUsers>(db);
      FUsers[whose] = FOwnUsers[whose].get();
    }
  }
}

TMyDatabaseItem::~TMyDatabaseItem() {
  // the compare items point at the accounts: they go first
  if (SubCollections())
    SubCollections()->Clear();
  FreeAccounts();
}

bool TMyDatabaseItem::AccountsWanted() const {
  TdbcCompareOptions *options = CompareOptions();
  if (!options)
    return false;
  if (options->IsKindEnabled(otUserList))
    return true;
  for (TdbcObjectType kind : kGrantedKinds) {
    TdbcCompareOptionsCollection *c = options->GetItem(kind);
    const TdbcCompareOption *grants = c ? c->GetItemByIndex(piGrants) : nullptr;
    if (c && c->Enabled() && grants && grants->Enabled())
      return true;
  }
  return false;
}

void TMyDatabaseItem::FreeAccounts() {
  for (TdbcWhose whose : {hSource, hTarget}) {
    if (FUsers[whose])
      FUsers[whose]->Clear();
    FHosts[whose] = nullptr;
    // (the host of a comparison database is that database's)
    if (FHostObjects[whose] && FHostObjects[whose]->Active())
      FHostObjects[whose]->Disconnect();
    FHostObjects[whose].reset();
  }
}

void TMyDatabaseItem::LoadAccounts() {
  FreeAccounts();
  if (!AccountsWanted())
    return;
  std::array<QString, 2> names;
  for (TdbcWhose whose : {hSource, hTarget}) {
    auto *db = qobject_cast<TMyDatabase *>(Database(whose));
    if (!db)
      return;
    names[whose] = db->Name();
    if (auto *compare = qobject_cast<TMyDBCompDatabase *>(db)) {
      FHosts[whose] = compare->AccountHost();
      if (!FHosts[whose]->Active()) {
        compare->PrepareHostInfo(FHosts[whose]);
        FHosts[whose]->Connect();
      }
    } else {
      // the accounts are read on a connection of the comparison's own
      FHostObjects[whose] = db->CreateHostObject();
      db->PrepareHostInfo(FHostObjects[whose].get());
      FHostObjects[whose]->Connect();
      FHosts[whose] = qobject_cast<TMyHost *>(FHostObjects[whose].get());
    }
    if (!FHosts[whose])
      throw EDbComparerError(QStringLiteral("The server of %1 has no accounts.").arg(db->Name()));
    TMyDBCompUsers::RefreshAccounts(FHosts[whose]);
  }
  // the accounts holding privileges on either database, on both sides
  QStringList accounts = TMyDBCompUsers::AccountsWithPrivilegesOn(FHosts[hSource], names[hSource]);
  for (const QString &name :
       TMyDBCompUsers::AccountsWithPrivilegesOn(FHosts[hTarget], names[hTarget]))
    if (!accounts.contains(name))
      accounts << name;
  for (TdbcWhose whose : {hSource, hTarget})
    FUsers[whose]->Load(FHosts[whose], names[whose], accounts);
}

void TMyDatabaseItem::Refresh(const TdbcLogEvent &log, const TdbcObjectTypeSet *kinds) {
  LoadAccounts();
  TdbcDatabaseItem::Refresh(log, kinds);
}

void TMyDatabaseItem::CreateSubCollections() {
  TdbcDatabaseItem::CreateSubCollections();
  auto *s = qobject_cast<TMyDatabase *>(Database(hSource));
  auto *t = qobject_cast<TMyDatabase *>(Database(hTarget));
  auto add = [&](TdbcCompareItemClass itemClass, TdbcObjectType kind,
                 TMetaItemsCollection *(*collection)(TMyDatabase *),
                 TdbcCompareCollectionClass collectionClass) {
    SubCollections()->AddCollection(itemClass, kind, s ? collection(s) : nullptr,
                                    t ? collection(t) : nullptr, collectionClass);
  };
  // accounts first: a new account is there before anything is granted to it
  SubCollections()->AddCollection(DbcItemClassOf<TMyUserItem>(), otUserList,
                                  FUsers[hSource], FUsers[hTarget],
                                  DbcCollectionClassOf<TMyUserItemsCollection>());
  add(DbcItemClassOf<TMyTableItem>(), otTableList,
      [](TMyDatabase *d) -> TMetaItemsCollection * { return d->Tables(); },
      DbcCollectionClassOf<TMyGrantedItemsCollection>());
  add(DbcItemClassOf<TMyViewItem>(), otViewList,
      [](TMyDatabase *d) -> TMetaItemsCollection * { return d->Views(); },
      DbcCollectionClassOf<TMyGrantedItemsCollection>());
  add(DbcItemClassOf<TMyProcedureItem>(), otProcedureList,
      [](TMyDatabase *d) -> TMetaItemsCollection * { return d->Procedures(); },
      DbcCollectionClassOf<TMyStoredItems>());
  add(DbcItemClassOf<TMyFunctionItem>(), otFunctionList,
      [](TMyDatabase *d) -> TMetaItemsCollection * { return d->Functions(); },
      DbcCollectionClassOf<TMyStoredItems>());
  add(DbcItemClassOf<TMyTriggerCompareItem>(), otTriggerList,
      [](TMyDatabase *d) -> TMetaItemsCollection * { return d->TriggerList(); },
      DbcCollectionClassOf<TMyCompareItemsCollection>());
  add(DbcItemClassOf<TMyUDFItem>(), otUDFList,
      [](TMyDatabase *d) -> TMetaItemsCollection * { return d->UDFs(); },
      DbcCollectionClassOf<TMyCompareItemsCollection>());
  add(DbcItemClassOf<TMyEventItem>(), otEventList,
      [](TMyDatabase *d) -> TMetaItemsCollection * { return d->Events(); },
      DbcCollectionClassOf<TMyCompareItemsCollection>());
}

std::unique_ptr<TdbcDepsCalculator> TMyDatabaseItem::CreateDepsCalculator() {
  return std::make_unique<TMyDepsCalculator>(this);
}

void TMyDatabaseItem::DoSortDependenciesByPositions(TdbcDirection direction,
                                                    const TdbcSortedItems &items,
                                                    TdbcDepsCalculator *) {
  QList<TdbcCompareItem *> ordered;
  for (int i = 0; i < items.Count(); ++i)
    ordered << items.Get(i);
  std::stable_sort(ordered.begin(), ordered.end(), [](TdbcCompareItem *a, TdbcCompareItem *b) {
    return KindRank(a) < KindRank(b);
  });
  // a new view after the new views it reads
  QList<TdbcCompareItem *> views;
  for (TdbcCompareItem *item : ordered)
    if (qobject_cast<TMyViewItem *>(item))
      views << item;
  auto reads = [direction](TdbcCompareItem *a, TdbcCompareItem *b) {
    TMetaObject *source = a->GetRelativeMetaItem(hSource, direction);
    TMetaObject *other = b->GetRelativeMetaItem(hSource, direction);
    return source && other && a != b &&
           source->GetDefinition().contains(QuoteMySqlIdentifier(other->Name()));
  };
  QList<TdbcCompareItem *> placed;
  while (!views.isEmpty()) {
    int pick = 0;
    for (int i = 0; i < views.size(); ++i) {
      bool waits = false;
      for (TdbcCompareItem *other : views)
        if (reads(views[i], other))
          waits = true;
      if (!waits) {
        pick = i;
        break;
      }
    }
    placed << views.takeAt(pick);
  }
  int v = 0;
  for (TdbcCompareItem *&item : ordered)
    if (qobject_cast<TMyViewItem *>(item))
      item = placed.at(v++);
  DropSequencesInTheWay(direction, items);
  for (TdbcCompareItem *item : ordered)
    if (KindRank(item) == 0)
      EmitItemScripts(soDrop, item, direction);
  // after the drops of the tables whose names they take
  AddMissingSequences(direction, items);
  for (TdbcScriptType type : {soCreate, soAlter})
    for (TdbcCompareItem *item : ordered)
      if (KindRank(item) == 0)
        EmitItemScripts(type, item, direction);
  for (TdbcCompareItem *item : ordered)
    if (KindRank(item) > 0)
      for (TdbcScriptType type : {soDrop, soCreate, soAlter})
        EmitItemScripts(type, item, direction);
}

namespace {

// The names of a database's sequences.
QSet<QString> SequencesOf(TMyDatabase *db) {
  QSet<QString> names;
  if (!db)
    return names;
  const QString sequences =
      QStringLiteral("SELECT TABLE_NAME FROM information_schema.TABLES WHERE TABLE_SCHEMA = %1 AND "
                     "TABLE_TYPE = 'SEQUENCE'");
  try {
    for (const QStringList &row :
         db->ReadRows(sequences.arg(EscapeMySqlString(db->Name(), true, db->EscapeMode()))).Rows)
      names.insert(row.value(0));
  } catch (const Exception &) {
    // a server without sequences
  }
  return names;
}

// The names a text quotes (`a`, `b``c`), unquoted.
QStringList QuotedNames(const QString &text) {
  static const QRegularExpression quoted(QStringLiteral("`((?:[^`]|``)+)`"));
  QStringList names;
  for (auto m = quoted.globalMatch(text); m.hasNext();)
    names << m.next().captured(1).replace(QStringLiteral("``"), QStringLiteral("`"));
  return names;
}

// The sequences a body as its author wrote it takes values from (NEXTVAL(s),
// NEXT VALUE FOR s and the like), named without a database or with the
// given one.
QStringList SequencesOfBody(const QString &text, const QString &database) {
  static const QString name = QStringLiteral("(`(?:[^`]|``)+`|\\w+)");
  static const QRegularExpression use(
      QStringLiteral("\\b(?:(?:nextval|lastval|setval)\\s*\\(|(?:next|previous)\\s+value\\s+for"
                     "\\s)\\s*(?:%1\\s*\\.\\s*)?%1")
          .arg(name),
      QRegularExpression::CaseInsensitiveOption);
  const auto unquoted = [](QString n) {
    if (n.startsWith(QLatin1Char('`')))
      n = n.mid(1, n.size() - 2).replace(QStringLiteral("``"), QStringLiteral("`"));
    return n;
  };
  QStringList names;
  for (auto m = use.globalMatch(text); m.hasNext();) {
    const QRegularExpressionMatch match = m.next();
    if (match.capturedLength(1) == 0 || unquoted(match.captured(1)) == database)
      names << unquoted(match.captured(2));
  }
  return names;
}

} // namespace

QSet<QString> TMyDatabaseItem::ChangedSequences(TdbcDirection direction) {
  return SequencesOf(
      qobject_cast<TMyDatabase *>(Database(direction == dSource2Target ? hTarget : hSource)));
}

void TMyDatabaseItem::DropSequencesInTheWay(TdbcDirection direction, const TdbcSortedItems &items) {
  QSet<QString> sequences;
  bool read = false;
  for (int i = 0; i < items.Count(); ++i) {
    TdbcCompareItem *item = items.Get(i);
    if (!qobject_cast<TMyTableItem *>(item) && !qobject_cast<TMyViewItem *>(item))
      continue;
    TMetaObject *made = item->GetRelativeMetaItem(hSource, direction);
    if (!made || item->GetRelativeMetaItem(hTarget, direction) || item->Excluded())
      continue;
    if (!read) {
      sequences = ChangedSequences(direction);
      read = true;
    }
    if (!sequences.contains(made->Name()))
      continue;
    auto script = std::make_unique<TdbcBaseScript>(item);
    script->SetScriptText(QStringLiteral("DROP SEQUENCE IF EXISTS ") +
                          QuoteMySqlIdentifier(made->Name()) + QLatin1Char(';'));
    FinalScript(direction).Add(std::move(script));
  }
}

void TMyDatabaseItem::AddMissingSequences(TdbcDirection direction, const TdbcSortedItems &items) {
  auto *copied =
      qobject_cast<TMyDatabase *>(Database(direction == dSource2Target ? hSource : hTarget));
  auto *changed =
      qobject_cast<TMyDatabase *>(Database(direction == dSource2Target ? hTarget : hSource));
  if (!copied || !changed)
    return;
  // the sequences the tables' statements take values from, and those the
  // views read (as a table or through a call), by the first item that
  // needs each
  QStringList wanted;
  QHash<QString, TdbcCompareItem *> neededBy;
  std::optional<QSet<QString>> copiedSequences;
  for (int i = 0; i < items.Count(); ++i) {
    TdbcCompareItem *item = items.Get(i);
    const bool view = qobject_cast<TMyViewItem *>(item);
    const bool table = qobject_cast<TMyTableItem *>(item);
    const TdbcItemScriptList *list = item->GetScript(direction);
    for (int j = 0; j < list->Count(); ++j) {
      const QString text = list->GetItem(j)->ScriptText();
      QStringList names;
      if (table) {
        names = SequencesCalled(text);
      } else if (list->GetItem(j)->ScriptType() == soCreate) {
        // the server makes a view only when what it reads is there; a
        // trigger, routine or event would fail when it runs
        if (!copiedSequences)
          copiedSequences = SequencesOf(copied);
        for (const QString &name : view ? QuotedNames(text) : SequencesOfBody(text, copied->Name()))
          if (copiedSequences->contains(name))
            names << name;
      }
      for (const QString &name : names)
        if (!neededBy.contains(name)) {
          neededBy.insert(name, item);
          wanted << name;
        }
    }
  }
  if (wanted.isEmpty())
    return;
  try {
    const QSet<QString> there = ChangedSequences(direction);
    for (const QString &name : wanted) {
      if (there.contains(name))
        continue;
      const TMyRows create = copied->ReadRows(
          QStringLiteral("SHOW CREATE SEQUENCE %1.%2")
              .arg(QuoteMySqlIdentifier(copied->Name()), QuoteMySqlIdentifier(name)));
      if (create.Count() == 0)
        continue;
      auto script = std::make_unique<TdbcBaseScript>(neededBy.value(name));
      QString text = create.Rows[0].value(1).trimmed();
      if (!text.endsWith(QLatin1Char(';')))
        text += QLatin1Char(';');
      script->SetScriptText(text);
      FinalScript(direction).Add(std::move(script));
    }
  } catch (const Exception &) {
    // a sequence that cannot be read is not made; its table's statement
    // then names what is missing
  }
}

namespace {

QString TriggerGroup(TMyTrigger *trigger) {
  return TableNameKey(trigger, trigger->OnTableName()) + QLatin1Char('\n') +
         TMyTrigger::GetTriggerTypeAsString(trigger->TrigType()) + QLatin1Char('\n') +
         TMyTrigger::GetTriggerEventAsString(trigger->Event());
}

} // namespace

void TMyDatabaseItem::BeforeSortDependenciesByPositions(TdbcDirection direction,
                                                        const TdbcSortedItems &items) {
  FTriggerOrder[direction].clear();
  struct TEntry {
    TMyTriggerCompareItem *Item;
    TMyTrigger *Wanted;  // the other database's trigger
    TMyTrigger *Changed; // the changed database's
    int Rank;
  };
  // by group: the triggers as wanted, those the script keeps and those it makes
  QMap<QString, QList<TEntry>> wanted, kept, made;
  QHash<TMyDatabase *, QHash<QString, int>> ranks;
  const auto rankOf = [&ranks](TMyTrigger *trigger) {
    auto *db = qobject_cast<TMyDatabase *>(trigger->Database());
    if (!ranks.contains(db))
      ranks.insert(db, db ? db->Tables()->TriggerRunOrder() : QHash<QString, int>());
    return ranks.value(db).value(trigger->Name(), -1);
  };
  for (int i = 0; i < items.Count(); ++i) {
    auto *item = qobject_cast<TMyTriggerCompareItem *>(items.Get(i));
    if (!item)
      continue;
    auto *model =
        qobject_cast<TMyTrigger *>(TriggerOf(item->GetRelativeMetaItem(hSource, direction)));
    auto *changed =
        qobject_cast<TMyTrigger *>(TriggerOf(item->GetRelativeMetaItem(hTarget, direction)));
    if (model)
      model->RefreshIfNeed();
    if (changed)
      changed->RefreshIfNeed();
    const TdbcItemScriptList *list = item->GetScript(direction);
    if (model)
      wanted[TriggerGroup(model)] << TEntry{item, model, changed, rankOf(model)};
    if (model && changed && list->Count() == 0)
      kept[TriggerGroup(changed)] << TEntry{item, model, changed, rankOf(changed)};
    else if (model)
      made[TriggerGroup(model)] << TEntry{item, model, changed, -1};
  }
  const auto byRank = [](const TEntry &a, const TEntry &b) { return a.Rank < b.Rank; };
  for (auto it = wanted.begin(); it != wanted.end(); ++it) {
    QList<TEntry> order = it.value();
    QList<TEntry> stays = kept.value(it.key());
    const QList<TEntry> fresh = made.value(it.key());
    const auto unknown = [](const TEntry &e) { return e.Rank < 0; };
    if (order.size() + stays.size() < 2 || std::any_of(order.begin(), order.end(), unknown) ||
        std::any_of(stays.begin(), stays.end(), unknown))
      continue;
    std::stable_sort(order.begin(), order.end(), byRank);
    std::stable_sort(stays.begin(), stays.end(), byRank);
    // what the script leaves: the kept ones in their order, then the new
    // ones as they are made
    QList<TMyTriggerCompareItem *> leaves, wants;
    for (const TEntry &e : stays)
      leaves << e.Item;
    for (const TEntry &e : fresh)
      leaves << e.Item;
    for (const TEntry &e : order)
      wants << e.Item;
    if (leaves == wants)
      continue;
    // A trigger made again goes last, so the ones the script keeps can stay
    // only as the first ones wanted: from the first on, as long as they are
    // kept and run in the wanted order. The rest is made again in order.
    QHash<TMyTriggerCompareItem *, int> keptRank;
    for (const TEntry &e : stays)
      keptRank.insert(e.Item, e.Rank);
    qsizetype inPlace = 0;
    for (int last = -1; inPlace < order.size() && keptRank.value(order[inPlace].Item, -1) > last;
         ++inPlace)
      last = keptRank.value(order[inPlace].Item);
    QList<QPair<TdbcCompareItem *, QString>> drops, creates;
    for (qsizetype i = inPlace; i < order.size(); ++i) {
      TMyTriggerCompareItem *item = order[i].Item;
      TdbcItemScriptList *list = item->GetScript(direction);
      QString create;
      for (int j = 0; j < list->Count(); ++j) {
        TdbcItemScript *s = list->GetItem(j);
        if (s->ScriptType() == soCreate && s->ScriptPostion() == spAfterAll && s->Tag() == 0) {
          create = s->ScriptText();
          s->SetInFinalScript(true); // written below, in its place
        }
      }
      if (create.isEmpty()) {
        // kept by the script: made again
        drops.append({item, item->DropStatement(order[i].Changed)});
        create = item->CreateStatement(order[i].Wanted);
      }
      creates.append({item, create});
    }
    FTriggerOrder[direction] << drops << creates;
  }
}

void TMyDatabaseItem::AfterSortDependenciesByPositions(TdbcDirection direction,
                                                       const TdbcSortedItems &) {
  for (const auto &[item, text] : FTriggerOrder[direction]) {
    auto script = std::make_unique<TdbcBaseScript>(item);
    script->SetScriptText(text);
    FinalScript(direction).Add(std::move(script));
  }
  FTriggerOrder[direction].clear();
}

// --- drivers -----------------------------------------------------------------------------

TdbcCompareItemClass TMyComparerClassFactory::MetaToDbcItemType(const QMetaObject *m) const {
  if (m == &TMyTable::staticMetaObject)
    return DbcItemClassOf<TMyTableItem>();
  if (m == &TMyView::staticMetaObject)
    return DbcItemClassOf<TMyViewItem>();
  if (m == &TMyProcedure::staticMetaObject)
    return DbcItemClassOf<TMyProcedureItem>();
  if (m == &TMyFunction::staticMetaObject)
    return DbcItemClassOf<TMyFunctionItem>();
  if (m == &TMyTrigger::staticMetaObject || m == &TMyTriggerItem::staticMetaObject)
    return DbcItemClassOf<TMyTriggerCompareItem>();
  if (m == &TMyEvent::staticMetaObject)
    return DbcItemClassOf<TMyEventItem>();
  if (m == &TMyUDF::staticMetaObject)
    return DbcItemClassOf<TMyUDFItem>();
  if (m == &TMyDBCompUser::staticMetaObject)
    return DbcItemClassOf<TMyUserItem>();
  return nullptr;
}

TdbcObjectType TMyComparerClassFactory::MetaToDbcObjectType(const QMetaObject *m) const {
  if (m == &TMyTable::staticMetaObject)
    return otTableList;
  if (m == &TMyView::staticMetaObject)
    return otViewList;
  if (m == &TMyProcedure::staticMetaObject)
    return otProcedureList;
  if (m == &TMyFunction::staticMetaObject)
    return otFunctionList;
  if (m == &TMyTrigger::staticMetaObject || m == &TMyTriggerItem::staticMetaObject)
    return otTriggerList;
  if (m == &TMyEvent::staticMetaObject)
    return otEventList;
  if (m == &TMyUDF::staticMetaObject)
    return otUDFList;
  if (m == &TMyDBCompUser::staticMetaObject)
    return otUserList;
  return otUnknown;
}

void TMyDatabaseComparer::CreateCompareItems() {
  FCompareOptions = std::make_unique<TnewMyCompareOptions>();
  FCompareOptions->Assign(&FSettings);
  FDatabaseItem = TdbcDatabaseItem::Make<TMyDatabaseItem>(SourceDatabase(), TargetDatabase(),
                                                          FCompareOptions.get());
}

std::unique_ptr<TComparerClassFactory> TMyDatabaseComparer::CreateFactory() {
  return std::make_unique<TMyComparerClassFactory>();
}
