#include "metadata/MySQLMetaDatabase.h"
#include "metadata/MySQLMetaPartitions.h"

#include <QRegularExpression>

#include <algorithm>
#include <climits>
#include <map>
#include <optional>

namespace {

// Object-type codes of the model's items.
constexpr int SubTypeTable = 1;
constexpr int SubTypeIndex = 3;
constexpr int SubTypeField = 4;
constexpr int SubTypeProcedure = 8;
constexpr int SubTypeFunction = 9;
constexpr int SubTypeView = 30;
constexpr int SubTypeTrigger = 39;
constexpr int SubTypeForeignKey = 7;
constexpr int SubTypeEvent = 85;
constexpr int SubTypeUDF = 2;

TMyDatabase *MyDatabaseOf(const TRefreshableMetaCollection &collection) {
  auto *c = qobject_cast<const TMetaCollection *>(&collection);
  return c ? qobject_cast<TMyDatabase *>(c->Database()) : nullptr;
}

// Items made while loading are no pending creations.
template <class T> T *AddLoaded(TCollection *collection, const QString &name, int subType) {
  auto *item = qobject_cast<T *>(collection->TCollection::Add());
  item->TMetaNamedItem::SetName(name);
  item->SetSubType(subType);
  return item;
}

void SortEntries(QList<TMetaNameEntry> &names) {
  std::stable_sort(
      names.begin(), names.end(),
      [](const TMetaNameEntry &a, const TMetaNameEntry &b) { return a.Name < b.Name; });
}

// Table and view names with their kind, on either path.
// The names of the rows whose kind is in column KindColumn.
QList<TMetaNameEntry> TableNamesOfRows(const TMyRows &rows, int kindColumn, bool views) {
  QList<TMetaNameEntry> names;
  for (const QStringList &row : rows.Rows) {
    const QString kind = row.value(kindColumn).toUpper();
    const bool isView = kind == QLatin1String("VIEW") || kind == QLatin1String("SYSTEM VIEW");
    // MariaDB's sequences are not modelled
    if (kind == QLatin1String("SEQUENCE") || isView != views)
      continue;
    names.append({row.value(0), QString(), views ? SubTypeView : SubTypeTable});
  }
  SortEntries(names);
  return names;
}

QList<TMetaNameEntry> LoadTableNames(TMyDatabase &db, bool views) {
  return TableNamesOfRows(
      db.ReadRows(MyTableNamesSql(db.Name(), db.UseIS(), db.ServerVersion(), db.EscapeMode())), 1,
      views);
}

qint64 ToInt64(const QString &text) {
  return text.trimmed().toLongLong();
}

// "yyyy-MM-dd HH:mm:ss" (what the server writes) read by position: a
// refresh of many tables reads three times per table.
QDateTime ToDateTime(const QString &text) {
  if (text.isEmpty() || text.startsWith(QLatin1String("0000")))
    return QDateTime();
  auto number = [&](int at, int length) {
    int value = 0;
    for (int i = at; i < at + length; ++i) {
      const char16_t c = text.at(i).unicode();
      if (c < u'0' || c > u'9')
        return -1;
      value = value * 10 + (c - u'0');
    }
    return value;
  };
  if (text.size() < 19 || text.at(4) != QLatin1Char('-') || text.at(7) != QLatin1Char('-') ||
      text.at(10) != QLatin1Char(' ') || text.at(13) != QLatin1Char(':') ||
      text.at(16) != QLatin1Char(':'))
    return QDateTime::fromString(text.left(19), QStringLiteral("yyyy-MM-dd HH:mm:ss"));
  const QDate date(number(0, 4), number(5, 2), number(8, 2));
  const QTime time(number(11, 2), number(14, 2), number(17, 2));
  if (!date.isValid() || !time.isValid())
    return QDateTime();
  return QDateTime(date, time);
}

// The text inside the parentheses that start at `open`, quotes respected.
QString Parenthesized(const QString &text, int open) {
  const int close = MyClosingParen(text, open);
  return close < 0 ? QString() : text.mid(open + 1, close - open - 1);
}

// The definition of a column in a CREATE TABLE text, after its name.
QString ColumnLineFromCreate(const QString &create, const QString &column) {
  const QString head = QStringLiteral("\n  ") + QuoteMySqlIdentifier(column) + QLatin1Char(' ');
  const int at = create.indexOf(head);
  if (at < 0)
    return QString();
  const int end = create.indexOf(QLatin1Char('\n'), at + head.size());
  return create.mid(at + head.size(), end < 0 ? -1 : end - at - head.size());
}

// Where a word of a column definition starts, outside its texts and names
// (such as its comment); -1 when it has none.
int FindOutsideTexts(const QString &line, QLatin1String word) {
  for (int i = 0; i < line.size(); ++i) {
    const QChar c = line.at(i);
    if (c == QLatin1Char('\'') || c == QLatin1Char('`') || c == QLatin1Char('"')) {
      for (++i; i < line.size() && line.at(i) != c; ++i)
        if (line.at(i) == QLatin1Char('\\') && c != QLatin1Char('`'))
          ++i;
      continue; // a doubled quote reads as two texts side by side
    }
    if (c == QLatin1Char(' ') && line.mid(i, word.size()) == word)
      return i;
  }
  return -1;
}

// The expression of a column's own CHECK in a CREATE TABLE text.
QString ColumnCheckFromCreate(const QString &create, const QString &column) {
  const QString line = ColumnLineFromCreate(create, column);
  static const QLatin1String check(" CHECK (");
  const int at = FindOutsideTexts(line, check);
  return at < 0 ? QString() : Parenthesized(line, at + int(check.size()) - 1);
}

// The CREATE TABLE text gives the column a default the server evaluates
// (curdate(), uuid()) rather than a text, number, bit literal or NULL.
bool DefaultIsExpressionInCreate(const QString &create, const QString &column) {
  const QString line = ColumnLineFromCreate(create, column);
  static const QLatin1String keyword(" DEFAULT ");
  const int at = FindOutsideTexts(line, keyword);
  if (at < 0)
    return false;
  static const QRegularExpression literal(
      QStringLiteral("^(?:'|NULL\\b|[-+]?[0-9.]|[bB]'|0[xX][0-9a-fA-F])"));
  return !literal.match(line.mid(at + int(keyword.size()))).hasMatch();
}

// The generation expression of a column in a CREATE TABLE text.
QString GeneratedExpressionFromCreate(const QString &create, const QString &column) {
  const QString line = ColumnLineFromCreate(create, column);
  if (line.isEmpty())
    return QString();
  const int gen = line.indexOf(QLatin1String("GENERATED ALWAYS AS ("), 0, Qt::CaseInsensitive);
  if (gen < 0) {
    // older MariaDB writes "AS (expr) VIRTUAL"
    static const QRegularExpression as(QStringLiteral("\\sAS \\("));
    const QRegularExpressionMatch m = as.match(line);
    return m.hasMatch() ? Parenthesized(line, m.capturedEnd() - 1) : QString();
  }
  return Parenthesized(line, gen + int(strlen("GENERATED ALWAYS AS ")));
}

// A default as SHOW COLUMNS or INFORMATION_SCHEMA reports it, in the model's
// form. From MariaDB 10.2.7 INFORMATION_SCHEMA writes literals quoted and
// DEFAULT NULL as the word NULL; SHOW COLUMNS writes the bare value.
QString DecodeDefault(const QString &value, bool nullable, bool quotedForm) {
  if (value.isNull() || (quotedForm && value == QLatin1String("NULL")))
    return nullable ? TMyField::DefaultNullMarker() : QString();
  QString v = value;
  if (quotedForm && v.size() >= 2 && v.startsWith(QLatin1Char('\'')) &&
      v.endsWith(QLatin1Char('\''))) {
    v = v.mid(1, v.size() - 2);
    QString out;
    for (int i = 0; i < v.size(); ++i) {
      const QChar c = v.at(i);
      if (c == QLatin1Char('\'') && i + 1 < v.size() && v.at(i + 1) == QLatin1Char('\'')) {
        out += c;
        ++i;
      } else if (c == QLatin1Char('\\') && i + 1 < v.size()) {
        // the server writes a zero byte as \0 and a carriage return as \r
        switch (const QChar e = v.at(++i); e.unicode()) {
        case '0':
          out += QChar(0);
          break;
        case 'b':
          out += QChar('\b');
          break;
        case 'n':
          out += QChar('\n');
          break;
        case 'r':
          out += QChar('\r');
          break;
        case 't':
          out += QChar('\t');
          break;
        case 'Z':
          out += QChar(0x1A);
          break;
        default:
          out += e;
        }
      } else {
        out += c;
      }
    }
    v = out;
  }
  return v.isEmpty() ? QStringLiteral("''") : v;
}

// The columns of one table from SHOW FULL COLUMNS (`useIS` false) or
// INFORMATION_SCHEMA.COLUMNS.
TMyRows ReadColumnRows(TMyDatabase &db, const QString &table, bool useIS) {
  return db.ReadRows(MyColumnsSql(db.Name(), table, useIS, db.ServerVersion(), db.EscapeMode()));
}

// Fills a column list from the rows of SHOW FULL COLUMNS or of
// INFORMATION_SCHEMA.COLUMNS (`useIS`).
void LoadFields(TMyDatabase &db, TMyFields *fields, const TMyRows &rows, bool useIS,
                const QString &create) {
  const bool quotedDefaults = useIS && db.ServerInfo().ServerType == TMyServerType::mystMariaDB &&
                              db.ServerVersion() >= 100207;
  auto col = [&](int r, const char *show, const char *is) {
    return rows.Value(r, QLatin1String(useIS ? is : show));
  };
  fields->Clear();
  for (int r = 0; r < rows.Count(); ++r) {
    auto *f = AddLoaded<TMyField>(fields, col(r, "Field", "COLUMN_NAME"), SubTypeField);
    TMetaLoadingScope loading(f);
    const QString type = col(r, "Type", "COLUMN_TYPE");
    f->SetTypeFromSysData(type, db.EscapeMode());
    // the server writes it into the type as a versioned comment:
    // "varchar(100) /*M!100301 COMPRESSED*/"
    f->SetCompressed(type.contains(QLatin1String(" COMPRESSED"), Qt::CaseInsensitive));
    const bool nullable =
        col(r, "Null", "IS_NULLABLE").compare(QLatin1String("YES"), Qt::CaseInsensitive) == 0;
    TMyFieldFlags flags = f->Flags();
    if (!nullable)
      flags |= myffNotNull;
    const QString key = col(r, "Key", "COLUMN_KEY").toUpper();
    if (key == QLatin1String("PRI"))
      flags |= myffPriKey;
    else if (key == QLatin1String("UNI"))
      flags |= myffUnique;
    const QString extra = col(r, "Extra", "EXTRA").toLower();
    if (extra.contains(QLatin1String("auto_increment")))
      flags |= myffAutoIncrement;
    f->SetFlags(flags);
    f->SetOnUpdateCurrentTimestamp(extra.contains(QLatin1String("on update current_timestamp")));
    if (extra.contains(QLatin1String("virtual")))
      f->SetGeneratedType(mgftVirtual);
    else if (extra.contains(QLatin1String("stored")))
      f->SetGeneratedType(mgftStored);
    else if (extra.contains(QLatin1String("persistent")))
      f->SetGeneratedType(mgftPersistent);
    if (f->GeneratedType() != mgftUnknown) {
      QString expression = useIS ? col(r, "", "GENERATION_EXPRESSION") : QString();
      if (expression.isEmpty())
        expression = GeneratedExpressionFromCreate(create, f->Name());
      f->SetGeneratedExpression(ServerTextInNotation(expression, db.EscapeMode()));
    } else {
      const QString value =
          DecodeDefault(col(r, "Default", "COLUMN_DEFAULT"), nullable, quotedDefaults);
      if (DefaultIsExpressionInCreate(create, f->Name()))
        f->SetDefaultExpression(value);
      else
        f->SetDefaultValue(value);
    }
    f->SetCollation(col(r, "Collation", "COLLATION_NAME"));
    f->SetComment(col(r, "Comment", "COLUMN_COMMENT"));
    f->SetCheckExpression(
        ServerTextInNotation(ColumnCheckFromCreate(create, f->Name()), db.EscapeMode()), f->Name());
    f->SetInvisible(extra.contains(QLatin1String("invisible")));
    // a versioned table's own columns
    const QString line = ColumnLineFromCreate(create, f->Name());
    f->SetRowPeriod(
        FindOutsideTexts(line, QLatin1String(" GENERATED ALWAYS AS ROW START")) >= 0 ? mrpRowStart
        : FindOutsideTexts(line, QLatin1String(" GENERATED ALWAYS AS ROW END")) >= 0 ? mrpRowEnd
                                                                                     : mrpNone);
    f->SetWithoutVersioning(FindOutsideTexts(line, QLatin1String(" WITHOUT SYSTEM VERSIONING")) >=
                            0);
  }
}

// Where the CREATE TABLE text declares the index (the order SHOW INDEX
// keeps, and the one the INFORMATION_SCHEMA form is put into).
int IndexPosition(const QString &create, const TMyIndex *index) {
  const int at = index->Primary()
                     ? create.indexOf(QLatin1String("PRIMARY KEY ("))
                     : create.indexOf(QStringLiteral("KEY ") + QuoteMySqlIdentifier(index->Name()) +
                                      QStringLiteral(" ("));
  return at < 0 ? INT_MAX : at;
}

// What the CREATE TABLE text declares of the index after its column list, to
// the end of the index's line; nullopt when the text does not hold the index.
std::optional<QStringView> IndexAttributes(const QString &create, const TMyIndex *index) {
  const int at = IndexPosition(create, index);
  if (at == INT_MAX)
    return std::nullopt;
  int i = create.indexOf(QLatin1Char('('), at);
  if (i < 0)
    return std::nullopt;
  int depth = 0;
  for (; i < create.size(); ++i) {
    const QChar c = create.at(i);
    if (c == QLatin1Char('`')) {
      // a quoted name, its doubled backticks included
      for (++i; i < create.size(); ++i)
        if (create.at(i) == QLatin1Char('`')) {
          if (i + 1 < create.size() && create.at(i + 1) == QLatin1Char('`'))
            ++i;
          else
            break;
        }
    } else if (c == QLatin1Char('(')) {
      ++depth;
    } else if (c == QLatin1Char(')') && --depth == 0) {
      break;
    }
  }
  if (i >= create.size())
    return QStringView();
  int end = create.indexOf(QLatin1Char('\n'), i);
  if (end < 0)
    end = create.size();
  return QStringView(create).mid(i + 1, std::max(0, end - i - 1));
}

// The method the CREATE TABLE text names after the index's column list
// ("USING BTREE" or "USING HASH"); miuDefault when it names none, and
// nullopt when the text does not hold the index. SHOW INDEX gives the
// method an index has in its engine, also where none was asked for (HASH for
// every key of a MEMORY table, BTREE for a HASH asked of InnoDB), so only the
// declared one is the index's own.
std::optional<TMyIndexUsing> DeclaredIndexUsing(const QString &create, const TMyIndex *index) {
  const std::optional<QStringView> rest = IndexAttributes(create, index);
  if (!rest)
    return std::nullopt;
  if (rest->startsWith(QLatin1String(" USING BTREE"), Qt::CaseInsensitive))
    return miuBtree;
  if (rest->startsWith(QLatin1String(" USING HASH"), Qt::CaseInsensitive))
    return miuHash;
  return miuDefault;
}

// The KEY_BLOCK_SIZE the CREATE TABLE text gives the index (the server's
// own figure: MyISAM and Aria round it to their key blocks); 0 for none.
// SHOW INDEX does not tell it. The server writes the option before the
// index's comment, whose text may hold anything.
int DeclaredKeyBlockSize(const QString &create, const TMyIndex *index) {
  const std::optional<QStringView> rest = IndexAttributes(create, index);
  if (!rest)
    return 0;
  QStringView options = *rest;
  const qsizetype comment = options.indexOf(QLatin1String(" COMMENT '"));
  if (comment >= 0)
    options = options.left(comment);
  static const QRegularExpression size(QStringLiteral("(?:^| )KEY_BLOCK_SIZE=(\\d+)"));
  const QRegularExpressionMatch m = size.match(options.toString());
  return m.hasMatch() ? m.captured(1).toInt() : 0;
}

// The CREATE TABLE text's line of the index ends with IGNORED (a comment
// that ends so ends with its quote).
bool DeclaredIgnored(const QString &create, const TMyIndex *index) {
  const int at = IndexPosition(create, index);
  if (at == INT_MAX)
    return false;
  int end = create.indexOf(QLatin1Char('\n'), at);
  if (end < 0)
    end = create.size();
  QStringView line = QStringView(create).mid(at, end - at).trimmed();
  if (line.endsWith(QLatin1Char(',')))
    line.chop(1);
  return line.endsWith(QLatin1String(" IGNORED"));
}

// The application-time period the CREATE TABLE text's line of the index
// holds WITHOUT OVERLAPS, as in "UNIQUE KEY `u` (`id`,`p` WITHOUT OVERLAPS)";
// empty for any other key.
QString DeclaredWithoutOverlaps(const QString &create, const TMyIndex *index) {
  const int at = IndexPosition(create, index);
  if (at == INT_MAX)
    return QString();
  int end = create.indexOf(QLatin1Char('\n'), at);
  if (end < 0)
    end = create.size();
  static const QRegularExpression overlaps(
      QStringLiteral("[(,](`(?:[^`]|``)+`) WITHOUT OVERLAPS\\)"));
  const QRegularExpressionMatch m = overlaps.match(create.mid(at, end - at));
  return m.hasMatch() ? DequoteName(m.captured(1), QLatin1Char('`')) : QString();
}

// Fills an index list from the rows of SHOW INDEX or of
// INFORMATION_SCHEMA.STATISTICS (`useIS`).
void LoadIndices(TMyIndices *indices, const TMyRows &rows, bool useIS, const QString &create) {
  auto col = [&](int r, const char *show, const char *is) {
    return rows.Value(r, QLatin1String(useIS ? is : show));
  };
  indices->Clear();
  for (int r = 0; r < rows.Count(); ++r) {
    const QString name = col(r, "Key_name", "INDEX_NAME");
    TMyIndex *index = indices->FindByName(name);
    if (!index) {
      index = AddLoaded<TMyIndex>(indices, name, SubTypeIndex);
      TMetaLoadingScope loading(index);
      const QString kind = col(r, "Index_type", "INDEX_TYPE").toUpper();
      if (kind == QLatin1String("FULLTEXT"))
        index->SetIndexType(mitFullText);
      else if (kind == QLatin1String("SPATIAL"))
        index->SetIndexType(mitSpatial);
      else if (col(r, "Non_unique", "NON_UNIQUE").trimmed() == QLatin1String("0"))
        index->SetIndexType(mitUnique);
      if (const std::optional<TMyIndexUsing> declared = DeclaredIndexUsing(create, index))
        index->SetIndexUsing(*declared);
      else if (kind == QLatin1String("HASH"))
        index->SetIndexUsing(miuHash);
      index->SetCollation(col(r, "Collation", "COLLATION").isNull() ? icNotSorted : icAscending);
      index->SetComment(col(r, "Index_comment", "INDEX_COMMENT"));
      index->SetKeyBlockSize(DeclaredKeyBlockSize(create, index));
      // MariaDB's servers that can ignore an index say so in SHOW INDEX
      // and at the end of the index's line of the CREATE TABLE text
      index->SetIgnored(
          col(r, "Ignored", "IGNORED").compare(QLatin1String("YES"), Qt::CaseInsensitive) == 0 ||
          DeclaredIgnored(create, index));
      index->SetWithoutOverlaps(DeclaredWithoutOverlaps(create, index));
    }
    TMyIndexPart part;
    part.FieldName = col(r, "Column_name", "COLUMN_NAME");
    part.Cardinality = ToInt64(col(r, "Cardinality", "CARDINALITY"));
    // the server lists a SPATIAL index with a key length of its own (32),
    // which no SPATIAL index may be given
    part.SubPart = index->IndexType() == mitSpatial ? 0 : col(r, "Sub_part", "SUB_PART").toInt();
    part.Descending = col(r, "Collation", "COLLATION") == QLatin1String("D");
    index->Parts().append(part);
  }
  QList<TMyIndex *> order;
  for (int i = 0; i < indices->Count(); ++i)
    order << indices->GetItems(i);
  std::stable_sort(order.begin(), order.end(), [&](TMyIndex *a, TMyIndex *b) {
    return IndexPosition(create, a) < IndexPosition(create, b);
  });
  for (int i = 0; i < order.size(); ++i)
    if (order[i]->Index() != i)
      order[i]->SetIndex(i);
}

// The foreign keys from the rows of MyForeignKeysSql, or without them (the
// SHOW path) from the CREATE TABLE text.
void LoadForeignKeys(TMyDatabase &db, TMyForeignKeys *keys, const TMyRows *rows,
                     const QString &create) {
  keys->Clear();
  QList<TMyForeignKeyClause> clauses;
  if (rows) {
    for (const QStringList &row : rows->Rows) {
      if (clauses.isEmpty() || clauses.last().Name != row.value(0)) {
        TMyForeignKeyClause c;
        c.Name = row.value(0);
        c.RefDatabase = row.value(2);
        c.RefTable = row.value(3);
        c.OnUpdate = row.value(5);
        c.OnDelete = row.value(6);
        clauses << c;
      }
      clauses.last().Fields << row.value(1);
      clauses.last().RefFields << row.value(4);
    }
    // the keys in the order the table declares them
    std::stable_sort(
        clauses.begin(), clauses.end(),
        [&](const TMyForeignKeyClause &a, const TMyForeignKeyClause &b) {
          return create.indexOf(QStringLiteral("CONSTRAINT ") + QuoteMySqlIdentifier(a.Name)) <
                 create.indexOf(QStringLiteral("CONSTRAINT ") + QuoteMySqlIdentifier(b.Name));
        });
  } else {
    clauses = ParseMyForeignKeyClauses(create);
  }
  for (const TMyForeignKeyClause &c : clauses) {
    auto *k = AddLoaded<TMyForeignKey>(keys, c.Name, SubTypeForeignKey);
    TMetaLoadingScope loading(k);
    k->SetFieldNames(c.Fields);
    k->SetRefFieldNames(c.RefFields);
    k->SetRefTableName(c.RefTable);
    k->SetRefDatabaseName(c.RefDatabase == db.Name() ? QString() : c.RefDatabase);
    k->SetDeleteActionText(c.OnDelete);
    k->SetUpdateActionText(c.OnUpdate);
  }
}

// Applies a status row (SHOW TABLE STATUS and the INFORMATION_SCHEMA form
// have the same first 18 columns).
void ApplyStatusRow(TMyTable *table, const QStringList &row) {
  TMetaLoadingScope loading(table);
  table->SetEngineName(row.value(1));
  TMyTableStatus &s = table->Status();
  s.Version = row.value(2);
  table->Options().RowFormat = row.value(3);
  s.Rows = ToInt64(row.value(4));
  s.AvgRowLength = ToInt64(row.value(5));
  s.DataLength = ToInt64(row.value(6));
  s.MaxDataLength = ToInt64(row.value(7));
  s.IndexLength = ToInt64(row.value(8));
  s.DataFree = ToInt64(row.value(9));
  table->Options().AutoIncrement = row.value(10).trimmed().toULongLong();
  s.CreateTime = ToDateTime(row.value(11));
  s.UpdateTime = ToDateTime(row.value(12));
  s.CheckTime = ToDateTime(row.value(13));
  table->Options().Collation = row.value(14);
  s.Checksum = row.value(15);
  table->Options().CreateOptions = row.value(16);
  table->SetComment(row.value(17));
}

} // namespace

// What one table takes from the statements that loaded every table of the
// database at once; a kind that was not read so, the table reads itself.
struct TMyTableRows {
  std::optional<QStringList> Status;
  std::optional<TMyRows> Columns, Indexes, Triggers, ForeignKeys, Partitions;
};

// The rows of a refresh of all tables: one statement per kind for the whole
// database instead of several per table. Columns and indexes come from
// INFORMATION_SCHEMA on either path when the server has it (5.0 on);
// foreign keys and partitions are read so on the INFORMATION_SCHEMA path
// (the SHOW path takes them from each CREATE TABLE text, as one table does).
class TMyDatabaseTableRows {
public:
  // Status: the rows of MyAllTablesStatusSql when they were read already.
  explicit TMyDatabaseTableRows(TMyDatabase &db, const TMyRows *readStatus = nullptr)
      : FLowerCase(db.ServerInfo().LowerCaseTableNames) {
    const bool useIS = db.UseIS();
    const TMySqlEscapeMode mode = db.EscapeMode();
    const IMySqlSupportedFeatures &features = *db.SupportedFeatures();
    const TMyRows status =
        readStatus ? *readStatus : db.ReadRows(MyAllTablesStatusSql(db.Name(), useIS, mode));
    bool partitioned = false;
    for (const QStringList &row : status.Rows) {
      FStatus.insert(MyTableKey(row.value(0), FLowerCase), row);
      partitioned |= row.value(16).contains(QLatin1String("partitioned"), Qt::CaseInsensitive);
    }
    const QString table = QStringLiteral("TABLE_NAME");
    if (db.ServerVersion() >= 50000) {
      FColumns =
          MyRowsByTable(db.ReadRows(MyAllColumnsSql(db.Name(), features, mode)), table, FLowerCase);
      FIndexes =
          MyRowsByTable(db.ReadRows(MyAllIndexesSql(db.Name(), features, mode)), table, FLowerCase);
    }
    if (features.IsTriggersSupported())
      FTriggers = MyRowsByTable(
          db.ReadRows(MyTriggersSql(db.Name(), useIS, mode)),
          useIS ? QStringLiteral("EVENT_OBJECT_TABLE") : QStringLiteral("Table"), FLowerCase);
    if (useIS) {
      FForeignKeys = MyRowsByTable(
          MyJoinForeignKeyRows(db.ReadRows(MyAllForeignKeyColumnsSql(db.Name(), mode)),
                               db.ReadRows(MyAllForeignKeyRulesSql(db.Name(), mode))),
          table, FLowerCase);
      // the create options name partitioned tables: without one, the server
      // is not asked to open every table once more
      if (features.IsTablePartitionsSupported())
        FPartitions = partitioned ? MyRowsByTable(db.ReadRows(MyAllPartitionsSql(db.Name(), mode)),
                                                  table, FLowerCase)
                                  : QHash<QString, TMyRows>();
    }
  }

  TMyTableRows For(const QString &name) const {
    const QString key = MyTableKey(name, FLowerCase);
    TMyTableRows rows;
    if (const auto it = FStatus.constFind(key); it != FStatus.constEnd())
      rows.Status = *it;
    auto share = [&](const std::optional<QHash<QString, TMyRows>> &kind,
                     std::optional<TMyRows> &out) {
      if (kind)
        out = kind->value(key);
    };
    share(FColumns, rows.Columns);
    share(FIndexes, rows.Indexes);
    share(FTriggers, rows.Triggers);
    share(FForeignKeys, rows.ForeignKeys);
    share(FPartitions, rows.Partitions);
    return rows;
  }

private:
  int FLowerCase;
  QHash<QString, QStringList> FStatus;
  std::optional<QHash<QString, TMyRows>> FColumns, FIndexes, FTriggers, FForeignKeys, FPartitions;
};

// Loads the table names; a refresh of the whole collection then hands each
// table its share of the database-wide rows (read with the first table).
class TMyTablesLoader : public IMetaCollectionLoader {
public:
  QList<TMetaNameEntry> LoadNames(TRefreshableMetaCollection &c) override {
    FRows.reset();
    FBulkFailed = false;
    TMyDatabase &db = MyRequireOpenDatabase(MyDatabaseOf(c));
    // A whole refresh on the INFORMATION_SCHEMA path reads the tables' kinds
    // with their status, one statement instead of two over every table.
    if (c.LoadingNamesOfWholeRefresh() && db.UseIS()) {
      try {
        const TMyRows status = db.ReadRows(MyAllTablesStatusSql(db.Name(), true, db.EscapeMode()));
        const int kind = status.ColumnIndex(QStringLiteral("TABLE_TYPE"));
        if (kind >= 0) {
          FRows = std::make_unique<TMyDatabaseTableRows>(db, &status);
          return TableNamesOfRows(status, kind, false);
        }
      } catch (const Exception &) {
        // the names alone, and each kind of rows read with the first table
        FRows.reset();
      }
    }
    return LoadTableNames(db, false);
  }
  void LoadObject(TRefreshableMetaCollection &c, TMetaNamedItem &item) override {
    auto *table = qobject_cast<TMyTable *>(&item);
    if (!table)
      return;
    if (!c.Refreshing()) {
      table->Refresh();
      return;
    }
    if (!FRows && !FBulkFailed) {
      try {
        FRows = std::make_unique<TMyDatabaseTableRows>(MyRequireOpenDatabase(MyDatabaseOf(c)));
      } catch (const Exception &) {
        // each table reads its own rows and reports its own error
        FBulkFailed = true;
      }
    }
    if (FRows)
      table->RefreshFrom(FRows->For(table->Name()));
    else
      table->Refresh();
    if (c.GetItems(c.Count() - 1) == &item)
      FRows.reset();
  }

private:
  std::unique_ptr<TMyDatabaseTableRows> FRows;
  bool FBulkFailed = false;
};

TMyDatabase &MyRequireOpenDatabase(TMyDatabase *db) {
  if (!db)
    throw EMetaError(QStringLiteral("The object does not belong to a MySQL database."));
  if (!db->Active())
    throw EMetaError(DatabaseNotOpenedText(db->Name()));
  return *db;
}

int MyClosingParen(const QString &text, int open) {
  int depth = 0;
  QChar quote;
  for (int i = open; i < text.size(); ++i) {
    const QChar c = text.at(i);
    if (!quote.isNull()) {
      if (c == QLatin1Char('\\') && quote != QLatin1Char('`'))
        ++i;
      else if (c == quote)
        quote = QChar();
      continue;
    }
    if (c == QLatin1Char('\'') || c == QLatin1Char('"') || c == QLatin1Char('`'))
      quote = c;
    else if (c == QLatin1Char('('))
      ++depth;
    else if (c == QLatin1Char(')') && --depth == 0)
      return i;
  }
  return -1;
}

// The database-wide lists of views, routines or events, each read once by
// its statement, its rows found by the name in one column.
class TMyObjectLists {
public:
  struct TFound {
    const TMyRows &Rows;
    int Row; // -1: not in the list
  };
  // Names compare without case where `anyCase` (routines).
  TFound Find(TMyDatabase &db, const QString &sql, const QString &column, const QString &name,
              bool anyCase) {
    TList &list = FLists[sql];
    if (!list.Read) {
      list.Rows = db.ReadRows(sql);
      list.Read = true;
    }
    auto key = [anyCase](const QString &s) { return anyCase ? s.toCaseFolded() : s; };
    if (list.Column != column || list.AnyCase != anyCase) {
      list.Column = column;
      list.AnyCase = anyCase;
      list.ByName.clear();
      const int c = list.Rows.ColumnIndex(column);
      for (int i = 0; i < list.Rows.Count(); ++i)
        list.ByName.insert(key(list.Rows.Rows.at(i).value(c)), i); // the last of a name
    }
    return {list.Rows, list.ByName.value(key(name), -1)};
  }
  // Every row of a name, in the list's order (names compare without case).
  struct TFoundAll {
    const TMyRows &Rows;
    QList<int> RowsOfName;
  };
  TFoundAll FindAll(TMyDatabase &db, const QString &sql, const QString &column,
                    const QString &name) {
    TList &list = FLists[sql];
    if (!list.Read) {
      list.Rows = db.ReadRows(sql);
      list.Read = true;
    }
    if (list.AllColumn != column || !list.AllRead) {
      list.AllColumn = column;
      list.AllRead = true;
      list.AllByName.clear();
      const int c = list.Rows.ColumnIndex(column);
      for (int i = 0; i < list.Rows.Count(); ++i)
        list.AllByName[list.Rows.Rows.at(i).value(c).toCaseFolded()].append(i);
    }
    return {list.Rows, list.AllByName.value(name.toCaseFolded())};
  }

private:
  struct TList {
    bool Read = false;
    TMyRows Rows;
    QString Column;
    bool AnyCase = false;
    QHash<QString, int> ByName;
    bool AllRead = false;
    QString AllColumn;
    QHash<QString, QList<int>> AllByName;
  };
  std::map<QString, TList> FLists; // a found list stays where it is
};

// A refresh of the whole collection hands each object the lists read once
// for all of them (dropped after the last object); an object refreshed
// alone reads its own.
class TMyListSharingLoader : public IMetaCollectionLoader {
public:
  QList<TMetaNameEntry> LoadNames(TRefreshableMetaCollection &c) final {
    FLists.reset();
    return Names(c);
  }
  void LoadObject(TRefreshableMetaCollection &c, TMetaNamedItem &item) final {
    auto *object = qobject_cast<TMyMetaItem *>(&item);
    if (!object)
      return;
    if (!c.Refreshing()) {
      object->Refresh();
      return;
    }
    if (!FLists)
      FLists = std::make_unique<TMyObjectLists>();
    object->RefreshSharing(*FLists);
    if (c.GetItems(c.Count() - 1) == &item)
      FLists.reset();
  }

protected:
  virtual QList<TMetaNameEntry> Names(TRefreshableMetaCollection &c) = 0;

private:
  std::unique_ptr<TMyObjectLists> FLists;
};

class TMyViewsLoader : public TMyListSharingLoader {
protected:
  QList<TMetaNameEntry> Names(TRefreshableMetaCollection &c) override {
    return LoadTableNames(MyRequireOpenDatabase(MyDatabaseOf(c)), true);
  }
};

class TMyRoutinesLoader : public TMyListSharingLoader {
public:
  explicit TMyRoutinesLoader(bool functions) : FFunctions(functions) {}

protected:
  QList<TMetaNameEntry> Names(TRefreshableMetaCollection &c) override {
    TMyDatabase &db = MyRequireOpenDatabase(MyDatabaseOf(c));
    const TMyRows rows =
        db.ReadRows(MyRoutineNamesSql(db.Name(), FFunctions, db.UseIS(), db.EscapeMode()));
    const int nameColumn =
        rows.ColumnIndex(db.UseIS() ? QStringLiteral("ROUTINE_NAME") : QStringLiteral("Name"));
    QList<TMetaNameEntry> names;
    for (const QStringList &row : rows.Rows)
      names.append(
          {row.value(nameColumn), QString(), FFunctions ? SubTypeFunction : SubTypeProcedure});
    SortEntries(names);
    return names;
  }

private:
  bool FFunctions;
};

// ---------------------------------------------------------------------------
// Items

TMyMetaItem::TMyMetaItem(TCollection *collection) : TMetaItem(collection) {}
TMyMetaItem::~TMyMetaItem() = default;

TMyDatabase *TMyMetaItem::MyDatabase() const {
  return qobject_cast<TMyDatabase *>(Database());
}

void TMyMetaItem::RefreshSharing(TMyObjectLists &lists) {
  FSharedLists = &lists;
  try {
    Refresh();
  } catch (...) {
    FSharedLists = nullptr;
    throw;
  }
  FSharedLists = nullptr;
}

TMySubItem::TMySubItem(TCollection *collection) : TMyMetaItem(collection) {}
TMySubItem::~TMySubItem() = default;

TMyTable *TMySubItem::Table() const {
  return qobject_cast<TMyTable *>(Container());
}

QString TMySubItem::TableName() const {
  TMyTable *table = Table();
  return table ? table->Name() : QString();
}

// --- columns

TMyField::TMyField(TCollection *collection) : TMySubItem(collection) {}
TMyField::~TMyField() = default;

void TMyField::SetFlags(TMyFieldFlags value) {
  // AUTO_INCREMENT stays without the primary-key flag: the column may be a
  // key through an index of its own, and a change script without it would
  // take it away on the server.
  if (value == FFlags)
    return;
  Changing();
  if ((value & myffNotNull) && FDefaultValue == DefaultNullMarker())
    FDefaultValue.clear();
  FFlags = value;
}

QString TMyField::PureValues() const {
  if (FValues.startsWith(QLatin1Char('(')) && FValues.endsWith(QLatin1Char(')')))
    return FValues.mid(1, FValues.size() - 2);
  return FValues;
}

QString TMyField::TypeAsString() const {
  if (FFieldType == myftUnknown) {
    const int open = FTypeAsIs.indexOf(QLatin1Char('('));
    const QString head =
        open < 0 ? FTypeAsIs.section(QLatin1Char(' '), 0, 0) : FTypeAsIs.left(open);
    return head.trimmed().toUpper();
  }
  return GetFieldTypeAsString(FFieldType);
}

void TMyField::SetTypeFromSysData(const QString &typeText, TMySqlEscapeMode mode) {
  Changing();
  const TMyColumnType t = ParseMyColumnType(typeText);
  FTypeAsIs = typeText;
  FFieldType = t.FieldType;
  FSize = t.Size;
  FPrecision = t.Precision;
  FValues = ServerTextInNotation(t.Values, mode);
  const TMyFieldFlags typeFlags = myffUnsigned | myffZeroFill | myffBinary;
  FFlags = (FFlags & ~typeFlags) | t.Flags;
}

TMyFieldType TMyField::GetFieldTypeByString(const QString &text) {
  const int open = text.indexOf(QLatin1Char('('));
  return ParseMyColumnType(open < 0 ? text : text.left(open)).FieldType;
}

QString TMyField::GetGeneratedFieldTypeAsString(TMyGeneratedFieldType type) {
  switch (type) {
  case mgftVirtual:
    return QStringLiteral("VIRTUAL");
  case mgftStored:
    return QStringLiteral("STORED");
  case mgftPersistent:
    return QStringLiteral("PERSISTENT");
  default:
    return QStringLiteral("NONE");
  }
}

TMyGeneratedFieldType TMyField::GetGeneratedFieldTypeByString(const QString &text) {
  const QString t = text.trimmed().toUpper();
  if (t == QLatin1String("VIRTUAL"))
    return mgftVirtual;
  if (t == QLatin1String("STORED"))
    return mgftStored;
  if (t == QLatin1String("PERSISTENT"))
    return mgftPersistent;
  return mgftUnknown;
}

TMyFields::TMyFields(TMetaDatabase *database, TMetaObject *owner)
    : TMetaItemsCollection(database, CollectionItemClassOf<TMyField>(), owner) {}

TMyField *TMyFields::GetItems(int index) const {
  return qobject_cast<TMyField *>(TMetaItemsCollection::GetItems(index));
}

TMyField *TMyFields::FindByName(const QString &name) const {
  // column names never differ in case only
  for (int i = 0; i < Count(); ++i)
    if (GetItems(i)->Name().compare(name, Qt::CaseInsensitive) == 0)
      return GetItems(i);
  return nullptr;
}

QString TMyFields::GetNamesCommaText(bool quote) const {
  QStringList names;
  for (int i = 0; i < Count(); ++i)
    names << (quote ? QuoteMySqlIdentifier(GetItems(i)->Name()) : GetItems(i)->Name());
  return names.join(QStringLiteral(", "));
}

// --- indexes

TMyIndex::TMyIndex(TCollection *collection) : TMySubItem(collection) {}
TMyIndex::~TMyIndex() = default;

void TMyIndex::SetIndexType(TMyIndexType value) {
  if (!ChangeProperty(FIndexType, value, macModify))
    return;
  if (value == mitFullText || value == mitSpatial)
    FIndexUsing = miuDefault;
}

bool TMyIndex::Primary() const {
  return Name().compare(QLatin1String("PRIMARY"), Qt::CaseInsensitive) == 0;
}

QString TMyIndex::GetPartsCommaText() const {
  QStringList parts;
  TMyTable *table = Table();
  for (const TMyIndexPart &p : FParts) {
    QString text = p.FieldName;
    if (p.SubPart > 0) {
      text += QStringLiteral("(%1)").arg(p.SubPart);
    } else if (FIndexType != mitFullText && table) {
      // BLOB and TEXT columns take part in an index only with a prefix
      if (TMyField *f = table->Fields()->FindByName(p.FieldName))
        if ((f->FieldType() >= myftTinyBlob && f->FieldType() <= myftLongText))
          text += QStringLiteral("(1)");
    }
    if (p.Descending)
      text += QStringLiteral(" DESC");
    parts << text;
  }
  return parts.join(QStringLiteral(", "));
}

QString TMyIndex::GetIndexTypeAsString(TMyIndexType type) {
  switch (type) {
  case mitUnique:
    return QStringLiteral("UNIQUE");
  case mitFullText:
    return QStringLiteral("FULLTEXT");
  case mitSpatial:
    return QStringLiteral("SPATIAL");
  default:
    return QString();
  }
}

QString TMyIndex::GetIndexUsingAsString(TMyIndexUsing value) {
  switch (value) {
  case miuBtree:
    return QStringLiteral("BTREE");
  case miuHash:
    return QStringLiteral("HASH");
  default:
    return QString();
  }
}

TMyIndices::TMyIndices(TMetaDatabase *database, TMetaObject *owner)
    : TMetaItemsCollection(database, CollectionItemClassOf<TMyIndex>(), owner) {}

TMyIndex *TMyIndices::GetItems(int index) const {
  return qobject_cast<TMyIndex *>(TMetaItemsCollection::GetItems(index));
}

TMyIndex *TMyIndices::FindByName(const QString &name) const {
  for (int i = 0; i < Count(); ++i)
    if (GetItems(i)->Name().compare(name, Qt::CaseInsensitive) == 0)
      return GetItems(i);
  return nullptr;
}

TMyIndex *TMyIndices::FindByFieldNames(const QStringList &names) const {
  for (int i = 0; i < Count(); ++i) {
    QStringList own;
    for (const TMyIndexPart &p : GetItems(i)->Parts())
      own << p.FieldName;
    if (own.join(QStringLiteral(", ")) == names.join(QStringLiteral(", ")))
      return GetItems(i);
  }
  return nullptr;
}

// --- triggers

TMyTrigger::TMyTrigger(TCollection *collection) : TMySubItem(collection) {}
TMyTrigger::~TMyTrigger() = default;

QString TMyTrigger::GetTriggerTypeAsString(TMyTriggerType value) {
  return value == TMyTriggerType::myttAfter ? QStringLiteral("AFTER") : QStringLiteral("BEFORE");
}

QString TMyTrigger::GetTriggerEventAsString(TMyTriggerEvent value) {
  switch (value) {
  case myteUpdate:
    return QStringLiteral("UPDATE");
  case myteDelete:
    return QStringLiteral("DELETE");
  default:
    return QStringLiteral("INSERT");
  }
}

TMyTriggers::TMyTriggers(TMetaDatabase *database, TMetaObject *owner)
    : TMetaItemsCollection(database, CollectionItemClassOf<TMyTrigger>(), owner) {}

TMyTrigger *TMyTriggers::GetItems(int index) const {
  return qobject_cast<TMyTrigger *>(TMetaItemsCollection::GetItems(index));
}

TMyTrigger *TMyTriggers::FindByName(const QString &name) const {
  for (int i = 0; i < Count(); ++i)
    if (GetItems(i)->Name() == name)
      return GetItems(i);
  return nullptr;
}

// --- tables

TMyTable::TMyTable(TCollection *collection) : TMyMetaItem(collection) {
  FFields = new TMyFields(Database(), this);
  FIndices = new TMyIndices(Database(), this);
  RegisterSubCollection(FFields);
  FTriggers = new TMyTriggers(Database(), this);
  RegisterSubCollection(FIndices);
  RegisterSubCollection(FTriggers);
  FForeignKeys = new TMyForeignKeys(Database(), this);
  RegisterSubCollection(FForeignKeys);
  FPartitions = new TMyPartitions(Database(), this);
  RegisterSubCollection(FPartitions);
}

TMyTable::~TMyTable() = default;

void TMyTable::SetEngineName(const QString &value) {
  FEngineName = value;
  FTableType = TMyStorageEngine::GetTableTypeByString(value);
}

QString TMyTable::TypeAsString() const {
  if (!FEngineName.isEmpty() && !TMyStorageEngine::IsKnownTableType(FEngineName))
    return FEngineName;
  return TMyStorageEngine::GetTableTypeAsString(FTableType);
}

bool TMyTable::TransactSafe() const {
  TMyDatabase *db = MyDatabase();
  if (!db || !db->Active())
    return false;
  for (const TMyEngineInfo &e : db->Engines())
    if (e.Name.compare(FEngineName, Qt::CaseInsensitive) == 0)
      return e.Transactions;
  return false;
}

void TMyTable::RefreshAppendix() {
  TMyDatabase &db = MyRequireOpenDatabase(MyDatabase());
  const TMyRows rows =
      db.ReadRows(MyTableStatusSql(db.Name(), Name(), db.UseIS(), db.EscapeMode()));
  // The pattern is escaped, yet only the row of this very table counts.
  const int row = MyFindStatusRow(rows.Rows, Name(), db.ServerInfo().LowerCaseTableNames);
  if (row < 0)
    throw EBrokenError(QStringLiteral("Table %1 was not found.").arg(QuoteMySqlIdentifier(Name())));
  ApplyStatusRow(this, rows.Rows.at(row));
}

void TMyTable::RefreshFrom(const TMyTableRows &rows) {
  FLoadRows = &rows;
  try {
    Refresh();
  } catch (...) {
    FLoadRows = nullptr;
    throw;
  }
  FLoadRows = nullptr;
}

void TMyTable::DoRefresh() {
  TMyDatabase &db = MyRequireOpenDatabase(MyDatabase());
  const TMyTableRows own;
  const TMyTableRows &rows = FLoadRows ? *FLoadRows : own;
  const bool useIS = db.UseIS();
  const TMySqlEscapeMode mode = db.EscapeMode();
  if (rows.Status)
    ApplyStatusRow(this, *rows.Status);
  else
    RefreshAppendix();
  const TMyRows create = db.ReadRows(MyShowCreateSql(QStringLiteral("TABLE"), db.Name(), Name()));
  SetCreateText(MyCreateTextInBackquotes(create.Rows.value(0).value(1)));
  LoadFields(db, FFields, rows.Columns ? *rows.Columns : ReadColumnRows(db, Name(), useIS),
             rows.Columns || useIS, CreateText());
  LoadIndices(FIndices,
              rows.Indexes ? *rows.Indexes
                           : db.ReadRows(MyIndexesSql(db.Name(), Name(), useIS, mode)),
              rows.Indexes || useIS, CreateText());
  if (db.SupportedFeatures()->IsTriggersSupported())
    MyLoadTriggerRows(db, FTriggers,
                      rows.Triggers ? *rows.Triggers
                                    : db.ReadRows(MyTriggersSql(db.Name(), useIS, mode, Name())),
                      Name());
  else
    FTriggers->Clear();
  if (useIS) {
    const TMyRows keys = rows.ForeignKeys ? *rows.ForeignKeys
                                          : db.ReadRows(MyForeignKeysSql(db.Name(), Name(), mode));
    LoadForeignKeys(db, FForeignKeys, &keys, CreateText());
  } else {
    LoadForeignKeys(db, FForeignKeys, nullptr, CreateText());
  }
  FChecks = ParseMyCheckConstraints(CreateText());
  for (TMyCheckConstraint &check : FChecks)
    check.Clause = ServerTextInNotation(check.Clause, db.EscapeMode());
  FPartitions->Load(MyReadPartitionLayout(db, Name(), CreateText(),
                                          rows.Partitions ? &*rows.Partitions : nullptr));
}

TMyTables::TMyTables(TMyDatabase *database)
    : TMetaItemsCollection(database, CollectionItemClassOf<TMyTable>()) {
  SetLoader(std::make_shared<TMyTablesLoader>());
}

TMyTable *TMyTables::GetItems(int index) const {
  return qobject_cast<TMyTable *>(TMetaItemsCollection::GetItems(index));
}

TMyTable *TMyTables::FindByName(const QString &name) const {
  return qobject_cast<TMyTable *>(TMetaItemsCollection::FindByName(name, QString()));
}

void TMyTables::RefreshBaseProperties() {
  auto *db = qobject_cast<TMyDatabase *>(Database());
  TMyDatabase &d = MyRequireOpenDatabase(db);
  RefreshNamesIfNeed();
  const TMyRows rows = d.ReadRows(MyAllTablesStatusSql(d.Name(), d.UseIS(), d.EscapeMode()));
  const int lowerCase = d.ServerInfo().LowerCaseTableNames;
  QHash<QString, TMyTable *> byName;
  for (int i = 0; i < Count(); ++i)
    byName.insert(MyTableKey(GetItems(i)->Name(), lowerCase), GetItems(i));
  for (const QStringList &row : rows.Rows)
    if (TMyTable *table = byName.value(MyTableKey(row.value(0), lowerCase)))
      ApplyStatusRow(table, row);
}

// --- views

TMyView::TMyView(TCollection *collection) : TMyMetaItem(collection) {
  FFields = new TMyFields(Database(), this);
  RegisterSubCollection(FFields);
}

TMyView::~TMyView() = default;

QString TMyView::GetAlgorithmTypeAsString(TMyViewAlgorithm value) {
  switch (value) {
  case myvaMerge:
    return QStringLiteral("MERGE");
  case myvaTempTable:
    return QStringLiteral("TEMPTABLE");
  default:
    return QStringLiteral("UNDEFINED");
  }
}

namespace {

TMySQLSecurity SecurityByString(const QString &text) {
  const QString t = text.trimmed().toUpper();
  if (t == QLatin1String("DEFINER"))
    return mysDefiner;
  if (t == QLatin1String("INVOKER"))
    return mysInvoker;
  return mysUnknown;
}

// `user`@`host` as the CREATE texts write a definer -> user@host, the form
// of the INFORMATION_SCHEMA columns.
QString DefinerFromCreate(const QString &create) {
  static const QRegularExpression re(QStringLiteral(
      "DEFINER=(`(?:[^`]|``)*`|'(?:[^']|'')*'|\\S+)@(`(?:[^`]|``)*`|'(?:[^']|'')*'|\\S+)"));
  const QRegularExpressionMatch m = re.match(create);
  if (!m.hasMatch())
    return QString();
  auto unquote = [](QString s) {
    if (s.size() >= 2 && (s.startsWith(QLatin1Char('`')) || s.startsWith(QLatin1Char('\''))))
      return DequoteName(s, s.at(0));
    return s;
  };
  return unquote(m.captured(1)) + QLatin1Char('@') + unquote(m.captured(2));
}

} // namespace

void TMyView::DoRefresh() {
  TMyDatabase &db = MyRequireOpenDatabase(MyDatabase());
  const TMyRows create = db.ReadRows(MyShowCreateSql(QStringLiteral("VIEW"), db.Name(), Name()));
  // in the session's notation: the text and the body are what a statement
  // of this session makes the view with (its names in backquotes, which any
  // session reads, also where the server wrote them in double quotes)
  const QString text = ServerTextInNotation(MyCreateTextInBackquotes(create.Rows.value(0).value(1)),
                                            db.EscapeMode());
  SetCreateText(text);
  static const QRegularExpression algorithm(QStringLiteral("^CREATE\\s+ALGORITHM=(\\w+)"));
  const QString alg = algorithm.match(text).captured(1).toUpper();
  FAlgorithm = alg == QLatin1String("MERGE")       ? myvaMerge
               : alg == QLatin1String("TEMPTABLE") ? myvaTempTable
                                                   : myvaUndefined;
  // the rest of the view's description, from the view list of the database
  TMyObjectLists own;
  const TMyObjectLists::TFound found = (SharedLists() ? *SharedLists() : own)
                                           .Find(db, MyViewsSql(db.Name(), db.EscapeMode()),
                                                 QStringLiteral("TABLE_NAME"), Name(), false);
  const TMyRows &views = found.Rows;
  const int row = found.Row;
  if (db.UseIS() && row >= 0) {
    FDefiner = views.Value(row, QStringLiteral("DEFINER"));
    FSQLSecurity = SecurityByString(views.Value(row, QStringLiteral("SECURITY_TYPE")));
  } else {
    FDefiner = DefinerFromCreate(text);
    static const QRegularExpression security(QStringLiteral("SQL SECURITY (\\w+)"));
    FSQLSecurity = SecurityByString(security.match(text).captured(1));
  }
  // The body follows "VIEW `name` AS " in the CREATE text on either path:
  // VIEW_DEFINITION drops the character-set introducers of literals.
  const QString head =
      QStringLiteral("VIEW ") + QuoteMySqlIdentifier(Name()) + QStringLiteral(" AS ");
  const int at = text.indexOf(head);
  FBody = at < 0 ? QString() : text.mid(at + head.size());
  FUpdatable = row >= 0 && views.Value(row, QStringLiteral("IS_UPDATABLE"))
                                   .compare(QLatin1String("YES"), Qt::CaseInsensitive) == 0;
  // A view whose table or column is gone has no columns the server can
  // name (SHOW COLUMNS refuses it, 1356): it is broken, but read, as its
  // text is what the user opens it for, to mend it.
  TMyRows columns;
  try {
    columns = ReadColumnRows(db, Name(), db.UseIS());
  } catch (const Exception &e) {
    if (MyServerErrorCode(e) != 1356)
      throw;
    MarkLoadedBroken(e.Message());
  }
  LoadFields(db, FFields, columns, db.UseIS(), QString());
}

TMyViews::TMyViews(TMyDatabase *database)
    : TMetaItemsCollection(database, CollectionItemClassOf<TMyView>()) {
  SetLoader(std::make_shared<TMyViewsLoader>());
}

TMyView *TMyViews::GetItems(int index) const {
  return qobject_cast<TMyView *>(TMetaItemsCollection::GetItems(index));
}

TMyView *TMyViews::FindByName(const QString &name) const {
  return qobject_cast<TMyView *>(TMetaItemsCollection::FindByName(name, QString()));
}

// --- routines

TMyStoredObject::TMyStoredObject(TCollection *collection) : TMyMetaItem(collection) {}
TMyStoredObject::~TMyStoredObject() = default;

QString TMyStoredObject::GetSQLSecurityAsString(TMySQLSecurity value) {
  switch (value) {
  case mysDefiner:
    return QStringLiteral("DEFINER");
  case mysInvoker:
    return QStringLiteral("INVOKER");
  default:
    return QString();
  }
}

void TMyStoredObject::DoRefresh() {
  TMyDatabase &db = MyRequireOpenDatabase(MyDatabase());
  const QString kind = IsFunction() ? QStringLiteral("FUNCTION") : QStringLiteral("PROCEDURE");
  const TMyRows create = db.ReadRows(MyShowCreateSql(kind, db.Name(), Name()));
  const int column = create.ColumnIndex(IsFunction() ? QStringLiteral("Create Function")
                                                     : QStringLiteral("Create Procedure"));
  const QString text = create.Rows.value(0).value(column);
  // The server gives the body only to its definer and to accounts that may
  // read it; the definition is then unknown rather than empty.
  FAccessDenied = text.isNull();
  SetCreateText(text);
  if (!db.UseIS())
    SetSqlMode(MySqlModeOf(create, 0, QStringLiteral("sql_mode")));
  TMyObjectLists own;
  TMyObjectLists &lists = SharedLists() ? *SharedLists() : own;
  const TMyObjectLists::TFound found = lists.Find(
      db, MyRoutineNamesSql(db.Name(), IsFunction(), db.UseIS(), db.EscapeMode()),
      db.UseIS() ? QStringLiteral("ROUTINE_NAME") : QStringLiteral("Name"), Name(), true);
  const TMyRows &list = found.Rows;
  const int row = found.Row;
  if (row < 0)
    throw EBrokenError(
        QStringLiteral("Routine %1 was not found.").arg(QuoteMySqlIdentifier(Name())));
  if (db.UseIS()) {
    FDefiner = list.Value(row, QStringLiteral("DEFINER"));
    FSQLSecurity = SecurityByString(list.Value(row, QStringLiteral("SECURITY_TYPE")));
    SetComment(list.Value(row, QStringLiteral("ROUTINE_COMMENT")));
    FDeterministic = list.Value(row, QStringLiteral("IS_DETERMINISTIC")) == QLatin1String("YES");
    FSQLDataAccess = list.Value(row, QStringLiteral("SQL_DATA_ACCESS"));
    SetSqlMode(MySqlModeOf(list, row, QStringLiteral("SQL_MODE")));
  } else {
    FDefiner = list.Value(row, QStringLiteral("Definer"));
    FSQLSecurity = SecurityByString(list.Value(row, QStringLiteral("Security_type")));
    SetComment(list.Value(row, QStringLiteral("Comment")));
    // the characteristics stand between the parameter list (or RETURNS) and
    // the body; without the text they stay unknown
    const TMyObjectLists::TFound is =
        lists.Find(db, MyRoutineNamesSql(db.Name(), IsFunction(), true, db.EscapeMode()),
                   QStringLiteral("ROUTINE_NAME"), Name(), true);
    if (is.Row >= 0) {
      FDeterministic =
          is.Rows.Value(is.Row, QStringLiteral("IS_DETERMINISTIC")) == QLatin1String("YES");
      FSQLDataAccess = is.Rows.Value(is.Row, QStringLiteral("SQL_DATA_ACCESS"));
    }
  }
  if (db.UseIS() && SharedLists()) {
    // One read of the schema's parameters for the whole collection: the
    // server examines the parameters of all its routines for each read.
    const TMyObjectLists::TFoundAll params =
        lists.FindAll(db, MyAllRoutineParametersSql(db.Name(), IsFunction(), db.EscapeMode()),
                      QStringLiteral("SPECIFIC_NAME"), Name());
    LoadParameters(db, text, &params.Rows, &params.RowsOfName);
  } else {
    LoadParameters(db, text);
  }
}

TMyProcedures::TMyProcedures(TMyDatabase *database)
    : TMetaItemsCollection(database, CollectionItemClassOf<TMyProcedure>()) {
  SetLoader(std::make_shared<TMyRoutinesLoader>(false));
}

TMyProcedure *TMyProcedures::GetItems(int index) const {
  return qobject_cast<TMyProcedure *>(TMetaItemsCollection::GetItems(index));
}

TMyProcedure *TMyProcedures::FindByName(const QString &name) const {
  return qobject_cast<TMyProcedure *>(TMetaItemsCollection::FindByName(name, QString()));
}

TMyFunctions::TMyFunctions(TMyDatabase *database)
    : TMetaItemsCollection(database, CollectionItemClassOf<TMyFunction>()) {
  SetLoader(std::make_shared<TMyRoutinesLoader>(true));
}

TMyFunction *TMyFunctions::GetItems(int index) const {
  return qobject_cast<TMyFunction *>(TMetaItemsCollection::GetItems(index));
}

TMyFunction *TMyFunctions::FindByName(const QString &name) const {
  return qobject_cast<TMyFunction *>(TMetaItemsCollection::FindByName(name, QString()));
}

// --- events

namespace {

class TMyEventsLoader : public TMyListSharingLoader {
protected:
  QList<TMetaNameEntry> Names(TRefreshableMetaCollection &c) override {
    TMyDatabase &db = MyRequireOpenDatabase(MyDatabaseOf(c));
    QList<TMetaNameEntry> names;
    if (!db.SupportedFeatures()->IsEventSupported())
      return names;
    TMyRows rows;
    try {
      rows = db.ReadRows(MyEventsSql(db.Name(), db.UseIS(), db.EscapeMode()));
    } catch (const Exception &e) {
      // without the EVENT privilege the account sees no events
      if (!IsMyAccessDeniedError(e))
        throw;
      return names;
    }
    const int name =
        rows.ColumnIndex(db.UseIS() ? QStringLiteral("EVENT_NAME") : QStringLiteral("Name"));
    for (const QStringList &row : rows.Rows)
      names.append({row.value(name), QString(), SubTypeEvent});
    SortEntries(names);
    return names;
  }
};

const char *const EventIntervals[] = {"YEAR",        "QUARTER",     "MONTH",        "DAY",
                                      "HOUR",        "MINUTE",      "WEEK",         "SECOND",
                                      "YEAR_MONTH",  "DAY_HOUR",    "DAY_MINUTE",   "DAY_SECOND",
                                      "HOUR_MINUTE", "HOUR_SECOND", "MINUTE_SECOND"};

} // namespace

TMyEvent::TMyEvent(TCollection *collection) : TMyMetaItem(collection) {}
TMyEvent::~TMyEvent() = default;

QString TMyEvent::GetEventIntervalAsString(TMyEventInterval value) {
  if (value < myeiYear || value >= myeiUnknown)
    return QString();
  return QLatin1String(EventIntervals[value]);
}

TMyEventInterval TMyEvent::GetEventIntervalByString(const QString &text) {
  const QString t = text.trimmed().toUpper();
  for (int i = 0; i < int(myeiUnknown); ++i)
    if (t == QLatin1String(EventIntervals[i]))
      return TMyEventInterval(i);
  return myeiUnknown;
}

void TMyEvent::DoRefresh() {
  TMyDatabase &db = MyRequireOpenDatabase(MyDatabase());
  const TMyRows create = db.ReadRows(MyShowCreateSql(QStringLiteral("EVENT"), db.Name(), Name()));
  SetCreateText(create.Rows.value(0).value(create.ColumnIndex(QStringLiteral("Create Event"))));
  const bool useIS = db.UseIS();
  if (!useIS)
    SetSqlMode(MySqlModeOf(create, 0, QStringLiteral("sql_mode")));
  TMyObjectLists own;
  TMyObjectLists &lists = SharedLists() ? *SharedLists() : own;
  const TMyObjectLists::TFound found =
      lists.Find(db, MyEventsSql(db.Name(), useIS, db.EscapeMode()),
                 useIS ? QStringLiteral("EVENT_NAME") : QStringLiteral("Name"), Name(), false);
  const TMyRows &list = found.Rows;
  const int row = found.Row;
  if (row < 0)
    throw EBrokenError(QStringLiteral("Event %1 was not found.").arg(QuoteMySqlIdentifier(Name())));
  auto col = [&](const char *show, const char *is) {
    return list.Value(row, QLatin1String(useIS ? is : show));
  };
  FDefiner = col("Definer", "DEFINER");
  FEventType =
      col("Type", "EVENT_TYPE").compare(QLatin1String("RECURRING"), Qt::CaseInsensitive) == 0
          ? myetRecurring
          : myetOneTime;
  FExecuteAt = col("Execute at", "EXECUTE_AT");
  FIntervalValue = col("Interval value", "INTERVAL_VALUE");
  FInterval = GetEventIntervalByString(col("Interval field", "INTERVAL_FIELD"));
  FStarts = col("Starts", "STARTS");
  FEnds = col("Ends", "ENDS");
  const QString status = col("Status", "STATUS");
  FEnabled = status.compare(QLatin1String("ENABLED"), Qt::CaseInsensitive) == 0;
  FDisabledOnSlave = status.compare(QLatin1String("SLAVESIDE_DISABLED"), Qt::CaseInsensitive) == 0;
  FTimeZone = col("Time zone", "TIME_ZONE");
  if (useIS)
    SetSqlMode(MySqlModeOf(list, row, QStringLiteral("SQL_MODE")));
  // The body as it was written is in the CREATE text; the server's
  // EVENT_DEFINITION prints it again with other escapes in its literals (a
  // line break in a string becomes "\n", a doubled backslash a single one),
  // and an edit would then store that: a backslash lost each time.
  FBody = BodyFromCreateText(CreateText());
  // the completion, comment and last run are in the event table of the
  // server's information schema on either path
  const TMyObjectLists::TFound inIS =
      useIS ? found
            : lists.Find(db, MyEventsSql(db.Name(), true, db.EscapeMode()),
                         QStringLiteral("EVENT_NAME"), Name(), false);
  const TMyRows &is = inIS.Rows;
  const int r = inIS.Row;
  if (r >= 0) {
    FPreserve = is.Value(r, QStringLiteral("ON_COMPLETION"))
                    .compare(QLatin1String("PRESERVE"), Qt::CaseInsensitive) == 0;
    SetComment(is.Value(r, QStringLiteral("EVENT_COMMENT")));
    if (FBody.isEmpty())
      FBody = is.Value(r, QStringLiteral("EVENT_DEFINITION"));
    FLastExecuted = is.Value(r, QStringLiteral("LAST_EXECUTED"));
  }
  // The server prints the schedule and the comment in escape notation and
  // the body as it was written: only the part before the body is put into
  // the session's notation.
  const QString text = CreateText();
  if (db.EscapeMode() != emBackslashEscapes && !FBody.isEmpty() && text.endsWith(FBody))
    SetCreateText(ServerTextInNotation(text.left(text.size() - FBody.size()), db.EscapeMode()) +
                  FBody);
}

TMyEvents::TMyEvents(TMyDatabase *database)
    : TMetaItemsCollection(database, CollectionItemClassOf<TMyEvent>()) {
  SetLoader(std::make_shared<TMyEventsLoader>());
}

TMyEvent *TMyEvents::GetItems(int index) const {
  return qobject_cast<TMyEvent *>(TMetaItemsCollection::GetItems(index));
}

TMyEvent *TMyEvents::FindByName(const QString &name) const {
  return qobject_cast<TMyEvent *>(TMetaItemsCollection::FindByName(name, QString()));
}

// --- user-defined functions

namespace {

// The rows of the server's function table once per refresh: the names and
// the objects come from the same statement.
class TMyUDFsLoader : public IMetaCollectionLoader {
public:
  QList<TMetaNameEntry> LoadNames(TRefreshableMetaCollection &c) override {
    TMyDatabase &db = MyRequireOpenDatabase(MyDatabaseOf(c));
    FRows.clear();
    try {
      FRows = db.ReadRows(MyUDFsSql()).Rows;
    } catch (const Exception &e) {
      // no read access to mysql.func: the list stays empty
      if (!IsMyAccessDeniedError(e))
        throw;
    }
    QList<TMetaNameEntry> names;
    for (const QStringList &row : FRows)
      names.append({row.value(0), QString(), SubTypeUDF});
    SortEntries(names);
    return names;
  }
  void LoadObject(TRefreshableMetaCollection &, TMetaNamedItem &item) override {
    auto *udf = qobject_cast<TMyUDF *>(&item);
    if (!udf)
      return;
    for (const QStringList &row : FRows)
      if (row.value(0) == udf->Name()) {
        TMetaLoadingScope loading(udf);
        const int ret = row.value(1).toInt();
        udf->SetReturns(ret == 1 ? myrtReal : ret == 2 ? myrtInteger : myrtString);
        udf->SetLibName(row.value(2));
        udf->SetAggregate(row.value(3).compare(QLatin1String("aggregate"), Qt::CaseInsensitive) ==
                          0);
      }
  }

private:
  QList<QStringList> FRows;
};

} // namespace

TMyUDF::TMyUDF(TCollection *collection) : TMyMetaItem(collection) {}
TMyUDF::~TMyUDF() = default;

QString TMyUDF::ReturnsAsString() const {
  switch (FReturns) {
  case myrtString:
    return QStringLiteral("STRING");
  case myrtReal:
    return QStringLiteral("REAL");
  case myrtInteger:
    return QStringLiteral("INTEGER");
  }
  return QString();
}

TMyUDFs::TMyUDFs(TMyDatabase *database)
    : TMetaItemsCollection(database, CollectionItemClassOf<TMyUDF>()) {
  SetLoader(std::make_shared<TMyUDFsLoader>());
}

TMyUDF *TMyUDFs::GetItems(int index) const {
  return qobject_cast<TMyUDF *>(TMetaItemsCollection::GetItems(index));
}

TMyUDF *TMyUDFs::FindByName(const QString &name) const {
  return qobject_cast<TMyUDF *>(TMetaItemsCollection::FindByName(name, QString()));
}

// --- foreign keys

namespace {

// Reads `name` (backquotes doubled inside) or a bare word at pos.
bool ReadIdent(const QString &s, int &pos, QString &out) {
  while (pos < s.size() && s.at(pos).isSpace())
    ++pos;
  if (pos >= s.size())
    return false;
  out.clear();
  if (s.at(pos) == QLatin1Char('`')) {
    for (++pos; pos < s.size(); ++pos) {
      if (s.at(pos) == QLatin1Char('`')) {
        if (pos + 1 < s.size() && s.at(pos + 1) == QLatin1Char('`')) {
          out += QLatin1Char('`');
          ++pos;
          continue;
        }
        ++pos;
        return true;
      }
      out += s.at(pos);
    }
    return false;
  }
  while (pos < s.size() && (s.at(pos).isLetterOrNumber() || s.at(pos) == QLatin1Char('_') ||
                            s.at(pos) == QLatin1Char('$')))
    out += s.at(pos++);
  return !out.isEmpty();
}

bool Expect(const QString &s, int &pos, const QString &word) {
  while (pos < s.size() && s.at(pos).isSpace())
    ++pos;
  if (s.mid(pos, word.size()).compare(word, Qt::CaseInsensitive) != 0)
    return false;
  pos += word.size();
  return true;
}

bool ReadIdentList(const QString &s, int &pos, QStringList &out) {
  if (!Expect(s, pos, QStringLiteral("(")))
    return false;
  while (true) {
    QString ident;
    if (!ReadIdent(s, pos, ident))
      return false;
    out << ident;
    if (Expect(s, pos, QStringLiteral(",")))
      continue;
    return Expect(s, pos, QStringLiteral(")"));
  }
}

} // namespace

QList<TMyCheckConstraint> ParseMyCheckConstraints(const QString &createTable) {
  static const QLatin1String head("CONSTRAINT `");
  QList<TMyCheckConstraint> checks;
  for (const QString &rawLine : createTable.split(QLatin1Char('\n'))) {
    QString line = rawLine.trimmed();
    if (line.endsWith(QLatin1Char(',')))
      line.chop(1);
    if (!line.startsWith(head))
      continue;
    QString name;
    int i = int(head.size());
    for (; i < line.size(); ++i) {
      if (line.at(i) == QLatin1Char('`')) {
        if (i + 1 < line.size() && line.at(i + 1) == QLatin1Char('`')) {
          name += QLatin1Char('`');
          ++i;
          continue;
        }
        break;
      }
      name += line.at(i);
    }
    const QString rest = line.mid(i + 1);
    if (i < line.size() && rest.startsWith(QLatin1String(" CHECK (")))
      checks.append({name, QStringLiteral("CONSTRAINT ") + QuoteMySqlIdentifier(name) + rest});
  }
  return checks;
}

QList<TMyForeignKeyClause> ParseMyForeignKeyClauses(const QString &createTable) {
  QList<TMyForeignKeyClause> out;
  for (const QString &rawLine : createTable.split(QLatin1Char('\n'))) {
    QString line = rawLine.trimmed();
    if (line.endsWith(QLatin1Char(',')))
      line.chop(1);
    int pos = 0;
    TMyForeignKeyClause c;
    if (!Expect(line, pos, QStringLiteral("CONSTRAINT ")) || !ReadIdent(line, pos, c.Name) ||
        !Expect(line, pos, QStringLiteral("FOREIGN KEY")) || !ReadIdentList(line, pos, c.Fields) ||
        !Expect(line, pos, QStringLiteral("REFERENCES")) || !ReadIdent(line, pos, c.RefTable))
      continue;
    if (Expect(line, pos, QStringLiteral("."))) {
      c.RefDatabase = c.RefTable;
      if (!ReadIdent(line, pos, c.RefTable))
        continue;
    }
    if (!ReadIdentList(line, pos, c.RefFields))
      continue;
    // ON DELETE words [ON UPDATE words], either order
    const QString rest = line.mid(pos).trimmed();
    const int del = rest.indexOf(QLatin1String("ON DELETE "), 0, Qt::CaseInsensitive);
    const int upd = rest.indexOf(QLatin1String("ON UPDATE "), 0, Qt::CaseInsensitive);
    auto words = [&](int at, int other) {
      if (at < 0)
        return QString();
      const int start = at + 10;
      const int end = other > at ? other : rest.size();
      return rest.mid(start, end - start).trimmed();
    };
    c.OnDelete = words(del, upd);
    c.OnUpdate = words(upd, del);
    out << c;
  }
  return out;
}

TMyForeignKey::TMyForeignKey(TCollection *collection) : TMySubItem(collection) {}
TMyForeignKey::~TMyForeignKey() = default;

namespace {
const char *const ForeignActions[] = {"RESTRICT", "NO ACTION", "CASCADE", "SET NULL",
                                      "SET DEFAULT"};
}

QString TMyForeignKey::GetForeignActionAsString(TMyForeignAction value) {
  return QLatin1String(ForeignActions[value]);
}

bool TMyForeignKey::IsKnownForeignAction(const QString &text) {
  const QString t = text.simplified().toUpper();
  if (t.isEmpty())
    return true;
  for (const char *a : ForeignActions)
    if (t == QLatin1String(a))
      return true;
  return false;
}

TMyForeignAction TMyForeignKey::GetForeignActionByString(const QString &text) {
  const QString t = text.simplified().toUpper();
  for (int i = 0; i < int(std::size(ForeignActions)); ++i)
    if (t == QLatin1String(ForeignActions[i]))
      return TMyForeignAction(i);
  return myfaRestrict;
}

void TMyForeignKey::SetDeleteActionText(const QString &words) {
  Changing();
  FDeleteActionText = words.simplified().toUpper();
  if (FDeleteActionText.isEmpty())
    FDeleteActionText = QStringLiteral("RESTRICT"); // the server's default
  FDeleteAction = GetForeignActionByString(FDeleteActionText);
}

void TMyForeignKey::SetUpdateActionText(const QString &words) {
  Changing();
  FUpdateActionText = words.simplified().toUpper();
  if (FUpdateActionText.isEmpty())
    FUpdateActionText = QStringLiteral("RESTRICT");
  FUpdateAction = GetForeignActionByString(FUpdateActionText);
}

bool TMyForeignKey::HasUnknownAction() const {
  return !IsKnownForeignAction(FDeleteActionText) || !IsKnownForeignAction(FUpdateActionText);
}

TMyForeignKeys::TMyForeignKeys(TMetaDatabase *database, TMetaObject *owner)
    : TMetaItemsCollection(database, CollectionItemClassOf<TMyForeignKey>(), owner) {}

TMyForeignKey *TMyForeignKeys::GetItems(int index) const {
  return qobject_cast<TMyForeignKey *>(TMetaItemsCollection::GetItems(index));
}

TMyForeignKey *TMyForeignKeys::FindByName(const QString &name) const {
  for (int i = 0; i < Count(); ++i)
    if (GetItems(i)->Name().compare(name, Qt::CaseInsensitive) == 0)
      return GetItems(i);
  return nullptr;
}
