/*
 * Builds one layout of a table's partitioning from two sources: INFORMATION_SCHEMA rows when the
 * database uses them, or else the PARTITION BY clause of the CREATE TABLE text, which is tokenized
 * and read by a small cursor. MyReadPartitionLayout picks the source and returns a
 * TMyPartitionLayout. A TMyPartitions collection takes that layout either whole through Load, or
 * by its own Refresh, where the loader hands the head over first and then fills partitions by
 * name. Setters on the collection mark the owning table as modified, while loading assigns the
 * fields directly.
 */
#include "metadata/MySQLMetaPartitions.h"

#include "foundation/core/SecretMask.h"
#include "metadata/MySQLMetaDatabase.h"
#include "metadata/MyTokenCursor.h"

namespace {

constexpr int SubTypePartition = 159;

// ---------------------------------------------------------------------------
// Reading the PARTITION BY clause of a CREATE TABLE text

struct TToken {
  // Keeping quoted names (Ident) and strings apart from bare words means that a column called
  // `partition`, or a table comment holding the text PARTITION BY, cannot be taken for the clause
  // itself.
  enum Kind { Word, Ident, String, Punct } kind = Punct;
  QString text;           // the word, the name without quotes, the decoded string
  int start = 0, end = 0; // in the scanned text, end exclusive
};

// The length drops both quotes: for 'ab' at from = 3 and to = 7 the inner text is mid(4, 2), which
// is ab. The qMax keeps the length from going negative when the text ends right after the opening
// quote.
QString DecodeStringLiteral(const QString &s, int from, int to) {
  // from/to enclose the quotes
  return ReadSqlStringEscapes(s.mid(from + 1, qMax(0, to - from - 2)), s.at(from));
}

// Tokens of the text; versioned comments ("/*!50100 ... */") are read as
// their content, other comments are skipped.
QList<TToken> Tokenize(const QString &s) {
  // A single pass from left to right where every branch moves i forward. "HASH(id)" becomes the
  // word HASH, the sign (, the word id and the sign ).
  QList<TToken> out;
  const int n = s.size();
  int i = 0;
  while (i < n) {
    const QChar c = s.at(i);
    if (c.isSpace()) {
      ++i;
      continue;
    }
    if (c == QLatin1Char('/') && i + 2 < n && s.at(i + 1) == QLatin1Char('*')) {
      if (s.at(i + 2) == QLatin1Char('!')) {
        i += 3;
        while (i < n && s.at(i).isDigit())
          ++i;
      } else {
        const int close = s.indexOf(QLatin1String("*/"), i + 2);
        // A comment that is never closed swallows the rest of the text.
        i = close < 0 ? n : close + 2;
      }
      continue;
    }
    if (c == QLatin1Char('*') && i + 1 < n && s.at(i + 1) == QLatin1Char('/')) {
      i += 2; // the end of a versioned comment
      continue;
    }
    if (c == QLatin1Char('`') || c == QLatin1Char('\'') || c == QLatin1Char('"')) {
      int j = i + 1;
      while (j < n) {
        const QChar d = s.at(j);
        // A backslash takes the next character with it, so \' does not end the string. Backslashes
        // mean nothing inside backticks. This step can carry j one past the end of the text, which
        // is why end is limited with qMin below.
        if (d == QLatin1Char('\\') && c != QLatin1Char('`')) {
          j += 2;
          continue;
        }
        if (d == c) {
          // A doubled quote stands for one quote inside the literal: 'it''s' is a single token.
          if (j + 1 < n && s.at(j + 1) == c) {
            j += 2;
            continue;
          }
          break;
        }
        ++j;
      }
      const int end = qMin(j + 1, n);
      TToken t;
      t.start = i;
      t.end = end;
      if (c == QLatin1Char('`')) {
        t.kind = TToken::Ident;
        t.text = DequoteName(s.mid(i, end - i), QLatin1Char('`'));
      } else {
        t.kind = TToken::String;
        t.text = DecodeStringLiteral(s, i, end);
      }
      out << t;
      i = end;
      continue;
    }
    if (c.isLetterOrNumber() || c == QLatin1Char('_') || c == QLatin1Char('$')) {
      int j = i;
      // The dot belongs to a word, so 1.5 and db.t each stay one token. A minus sign does not: -5
      // gives the sign and then the word 5.
      while (j < n && (s.at(j).isLetterOrNumber() || s.at(j) == QLatin1Char('_') ||
                       s.at(j) == QLatin1Char('$') || s.at(j) == QLatin1Char('.')))
        ++j;
      out << TToken{TToken::Word, s.mid(i, j - i), i, j};
      i = j;
      continue;
    }
    out << TToken{TToken::Punct, QString(c), i, i + 1};
    ++i;
  }
  return out;
}

class TClauseReader : public TMyTokenCursor<TToken> {
public:
  // The text is held by reference, not copied, so it must outlive the reader. The token positions
  // are only meaningful for this same text.
  TClauseReader(const QString &text, QList<TToken> tokens, int pos)
      : TMyTokenCursor(std::move(tokens), pos), FText(text) {}
  // At "(": the text inside the matching ")" as written; the reader moves past it.
  bool Parenthesized(QString &inner) {
    if (!IsPunct('('))
      return false;
    // The position just behind the "(", in characters of the text and not in tokens.
    const int open = FTokens.at(FPos).end;
    int depth = 0;
    // Starts on the opening parenthesis itself, so depth becomes 1 at once and returns to 0 at its
    // partner. "(to_days(d))" gives "to_days(d)". Parentheses inside strings or quoted names are
    // not Punct tokens and do not count.
    for (int i = FPos; i < FTokens.size(); ++i) {
      const TToken &t = FTokens.at(i);
      if (t.kind != TToken::Punct)
        continue;
      if (t.text == QLatin1String("("))
        ++depth;
      else if (t.text == QLatin1String(")") && --depth == 0) {
        // Cut from the source text rather than joined from tokens, which keeps the spacing and
        // quoting of the expression.
        inner = FText.mid(open, t.start - open).trimmed();
        FPos = i + 1;
        return true;
      }
    }
    // Without a matching ")" neither the position nor inner has been changed.
    return false;
  }
  // A partition option's value: one token, or a parenthesized list.
  void SkipValue() {
    QString ignored;
    if (!Parenthesized(ignored))
      Next();
  }

private:
  const QString &FText;
};

// "[LINEAR] HASH", "KEY [ALGORITHM = n]", "RANGE [COLUMNS]" up to the
// expression's parenthesis.
QString ReadMethod(TClauseReader &r) {
  // Collects words up to the first token that is not one, normally the "(": "key algorithm = 2
  // (id)" gives "KEY", "range columns(a,b)" gives "RANGE COLUMNS". The reader is left on the
  // parenthesis for Parenthesized.
  QStringList words;
  while (!r.AtEnd() && r.Peek().kind == TToken::Word) {
    if (r.IsWord("ALGORITHM")) {
      r.Next();
      r.AcceptPunct('=');
      r.Next();
      continue;
    }
    words << r.Next().text.toUpper();
  }
  return words.join(QLatin1Char(' '));
}

// Options after a partition's or sub-partition's name: the comment is kept,
// the others (engine, directories, row limits, tablespace) are skipped.
void ReadOptions(TClauseReader &r, QString *comment) {
  // The stop signs are left unread for the caller: a comma or ")" ends this partition, and "("
  // opens its sub-partition list.
  while (!r.AtEnd() && !r.IsPunct(',') && !r.IsPunct(')') && !r.IsPunct('(')) {
    if (r.Accept("COMMENT")) {
      r.AcceptPunct('=');
      const TToken t = r.Next();
      if (comment)
        *comment = t.text;
      continue;
    }
    if (r.Peek().kind == TToken::Word) {
      r.Next();
      // "STORAGE ENGINE", "DATA DIRECTORY", "INDEX DIRECTORY" are two words
      if (r.Peek().kind == TToken::Word && !r.IsWord("COMMENT"))
        r.Next();
      // In "DATA DIRECTORY = '/d'" both words are gone by now; the sign and the string are taken
      // here, so the value is not mistaken for another option.
      if (r.AcceptPunct('='))
        r.SkipValue();
      else if (r.Peek().kind != TToken::Word)
        r.SkipValue();
      continue;
    }
    r.Next();
  }
}

} // namespace

// Finds the clause, then reads it strictly in the order the server writes it: method, expression,
// partition count, sub-partitioning, and the list of partitions. Names for partitions that are not
// listed are made up at the end.
TMyPartitionLayout ParseMyPartitionClause(const QString &createTable) {
  TMyPartitionLayout layout;
  const QList<TToken> tokens = Tokenize(createTable);
  // PARTITION BY at depth 0, after the column list
  int depth = 0, start = -1;
  // The loop stops one token early because each candidate looks at its successor. Depth keeps
  // words in the column list from being examined.
  for (int i = 0; i + 1 < tokens.size(); ++i) {
    const TToken &t = tokens.at(i);
    if (t.kind == TToken::Punct) {
      if (t.text == QLatin1String("("))
        ++depth;
      else if (t.text == QLatin1String(")"))
        --depth;
      continue;
    }
    if (depth == 0 && t.kind == TToken::Word &&
        t.text.compare(QLatin1String("PARTITION"), Qt::CaseInsensitive) == 0 &&
        tokens.at(i + 1).kind == TToken::Word &&
        tokens.at(i + 1).text.compare(QLatin1String("BY"), Qt::CaseInsensitive) == 0) {
      // The first token after BY, where the method begins.
      start = i + 2;
      break;
    }
  }
  if (start < 0)
    return layout;
  TClauseReader r(createTable, tokens, start);
  layout.Method = ReadMethod(r);
  r.Parenthesized(layout.Expression);
  int partitions = 0, subPartitions = 0;
  if (r.Accept("PARTITIONS"))
    partitions = r.Next().text.toInt();
  // Looks at two words before taking either, as SUBPARTITION alone would not start this clause.
  if (r.IsWord("SUBPARTITION") && r.IsWord("BY", 1)) {
    r.Next();
    r.Next();
    layout.SubMethod = ReadMethod(r);
    r.Parenthesized(layout.SubExpression);
    if (r.Accept("SUBPARTITIONS"))
      subPartitions = r.Next().text.toInt();
  }
  // With an explicit list the number after PARTITIONS is not used; the listed partitions decide.
  if (r.AcceptPunct('(')) {
    while (!r.AtEnd() && r.Accept("PARTITION")) {
      TMyPartitionLayout::TPart part;
      part.Name = r.Next().text;
      if (r.Accept("VALUES")) {
        // "LESS THAN (100)" stores 100 and a bare MAXVALUE stores MAXVALUE. "IN (1,2)" stores 1,2
        // with the parentheses removed.
        if (r.Accept("LESS")) {
          r.Accept("THAN");
          if (!r.Parenthesized(part.Value))
            part.Value = r.Next().text.toUpper(); // MAXVALUE
        } else if (r.Accept("IN")) {
          r.Parenthesized(part.Value);
        }
      }
      ReadOptions(r, &part.Comment);
      if (r.AcceptPunct('(')) {
        while (!r.AtEnd() && r.Accept("SUBPARTITION")) {
          part.SubPartitions << r.Next().text;
          // MariaDB writes a sub-partitioned partition's comment on each of
          // its sub-partitions (INFORMATION_SCHEMA reports it per row)
          QString comment;
          ReadOptions(r, &comment);
          if (part.Comment.isEmpty() && part.SubPartitions.size() == 1)
            part.Comment = comment;
          if (!r.AcceptPunct(','))
            break;
        }
        r.AcceptPunct(')');
      }
      layout.Parts << part;
      if (!r.AcceptPunct(','))
        break;
    }
  } else {
    // partitions the server numbers itself
    for (int i = 0; i < partitions; ++i) {
      TMyPartitionLayout::TPart part;
      // "PARTITIONS 4" gives p0 to p3.
      part.Name = QStringLiteral("p%1").arg(i);
      layout.Parts << part;
    }
  }
  // Has to run after the partitions exist, since the names are built from theirs: SUBPARTITIONS 2
  // gives p0 the names p0sp0 and p0sp1. Partitions that name their own sub-partitions are left
  // alone.
  if (!layout.SubMethod.isEmpty() && subPartitions > 0)
    for (TMyPartitionLayout::TPart &part : layout.Parts)
      if (part.SubPartitions.isEmpty())
        for (int i = 0; i < subPartitions; ++i)
          part.SubPartitions << QStringLiteral("%1sp%2").arg(part.Name).arg(i);
  return layout;
}

TMyPartitionLayout MyPartitionLayoutFromRows(const TMyRows &rows) {
  TMyPartitionLayout layout;
  const int name = rows.ColumnIndex(QStringLiteral("PARTITION_NAME"));
  const int sub = rows.ColumnIndex(QStringLiteral("SUBPARTITION_NAME"));
  const int method = rows.ColumnIndex(QStringLiteral("PARTITION_METHOD"));
  const int subMethod = rows.ColumnIndex(QStringLiteral("SUBPARTITION_METHOD"));
  const int expr = rows.ColumnIndex(QStringLiteral("PARTITION_EXPRESSION"));
  const int subExpr = rows.ColumnIndex(QStringLiteral("SUBPARTITION_EXPRESSION"));
  const int description = rows.ColumnIndex(QStringLiteral("PARTITION_DESCRIPTION"));
  const int comment = rows.ColumnIndex(QStringLiteral("PARTITION_COMMENT"));
  for (const QStringList &row : rows.Rows) {
    // a table without partitions has one row without a partition name
    if (row.value(name).isNull())
      continue;
    // The method and expression columns describe the table, so the first partition row is enough
    // for them.
    if (layout.Parts.isEmpty()) {
      layout.Method = row.value(method).simplified().toUpper();
      layout.SubMethod = row.value(subMethod).simplified().toUpper();
      layout.Expression = row.value(expr);
      layout.SubExpression = row.value(subExpr);
    }
    // A sub-partitioned table has one row per sub-partition. Rows (p0, p0sp0), (p0, p0sp1), (p1,
    // p1sp0) become p0 with two names and p1 with one. This compares with the last partition only,
    // so the rows of one partition must be adjacent.
    if (layout.Parts.isEmpty() || layout.Parts.last().Name != row.value(name)) {
      TMyPartitionLayout::TPart part;
      part.Name = row.value(name);
      part.Value = row.value(description);
      part.Comment = row.value(comment);
      layout.Parts << part;
    }
    if (!row.value(sub).isNull())
      layout.Parts.last().SubPartitions << row.value(sub);
  }
  return layout;
}

TMyPartitionLayout MyReadPartitionLayout(TMyDatabase &db, const QString &table,
                                         const QString &createTable, const TMyRows *partitionRows) {
  if (!db.SupportedFeatures()->IsTablePartitionsSupported())
    return TMyPartitionLayout();
  if (db.UseIS())
    return MyPartitionLayoutFromRows(
        partitionRows ? *partitionRows
                      : db.ReadRows(MyPartitionsSql(db.Name(), table, db.EscapeMode())));
  QString create = createTable;
  // SHOW CREATE TABLE returns the name in column 0 and the statement in column 1. If no row comes
  // back, value() yields an empty text and the parser an empty layout.
  if (create.isEmpty())
    create = db.ReadRows(MyShowCreateSql(QStringLiteral("TABLE"), db.Name(), table))
                 .Rows.value(0)
                 .value(1);
  return ParseMyPartitionClause(create);
}

// ---------------------------------------------------------------------------
// Kinds

namespace {
// Indexed by TMyPartitionType, so the order must follow the enum; a new kind needs its keyword
// here and a new upper bound in GetPartitionTypeAsString.
const char *const PartitionTypeKeywords[] = {"", "RANGE", "LIST", "HASH", "LINEAR HASH", "KEY"};
}

bool IsRangeOrListPartitionType(TMyPartitionType type) {
  return type == mptRange || type == mptList;
}

QString GetPartitionTypeAsString(TMyPartitionType type) {
  if (type < mptNoPartition || type > mptKey)
    return QString();
  return QLatin1String(PartitionTypeKeywords[type]);
}

// Several methods share a kind, so the conversion loses detail: "LINEAR KEY" becomes mptKey, which
// turns back into "KEY".
TMyPartitionType GetPartitionTypeByString(const QString &method) {
  const QString m = method.simplified().toUpper();
  if (m == QLatin1String("RANGE") || m == QLatin1String("RANGE COLUMNS"))
    return mptRange;
  if (m == QLatin1String("LIST") || m == QLatin1String("LIST COLUMNS"))
    return mptList;
  if (m == QLatin1String("HASH"))
    return mptHash;
  if (m == QLatin1String("LINEAR HASH"))
    return mptLinearHash;
  if (m == QLatin1String("KEY") || m == QLatin1String("LINEAR KEY"))
    return mptKey;
  return mptNoPartition;
}

// ---------------------------------------------------------------------------
// TMyPartition

TMyPartition::TMyPartition(TCollection *collection) : TMySubItem(collection) {
  SetSubType(SubTypePartition);
}

TMyPartition::~TMyPartition() = default;

TMyPartitions *TMyPartition::Partitions() const {
  return qobject_cast<TMyPartitions *>(Collection());
}

void TMyPartition::SetValue(const QString &value) {
  ChangeProperty(FValue, value, macModify);
}

void TMyPartition::SetSubPartitions(int index, const QString &name) {
  if (index < 0)
    return;
  // value() returns an empty string past the end, so the size check is what lets an empty name
  // still extend the list.
  if (FSubPartitions.value(index) == name && index < FSubPartitions.size())
    return;
  // Recorded before the list is touched, so that a state saved at this point holds the old names.
  AddModification(macModify);
  // Fills gaps with empty names: index 2 on an empty list gives two blanks followed by the name.
  while (FSubPartitions.size() <= index)
    FSubPartitions << QString();
  FSubPartitions[index] = name;
}

int TMyPartition::GetSubPartitionsCount() const {
  TMyPartitions *p = Partitions();
  return p ? p->SubPartitionsCount() : 0;
}

// Value and sub-partition names are saved and restored as a pair with the base state; a new
// editable field has to be added to both methods.
void TMyPartition::SaveState() {
  TMySubItem::SaveState();
  FSavedValue = FValue;
  FSavedSubPartitions = FSubPartitions;
}

void TMyPartition::RestoreState() {
  TMySubItem::RestoreState();
  FValue = FSavedValue;
  FSubPartitions = FSavedSubPartitions;
}

// ---------------------------------------------------------------------------
// TMyPartitions

namespace {

// The collection's own Refresh: the layout is read once and handed out by
// name.
class TMyPartitionsLoader : public IMetaCollectionLoader {
public:
  // Must run before LoadObject, which looks up its data in the FLayout stored here.
  QList<TMetaNameEntry> LoadNames(TRefreshableMetaCollection &c) override {
    auto *partitions = qobject_cast<TMyPartitions *>(&c);
    TMyTable *table = partitions ? partitions->GetTable() : nullptr;
    TMyDatabase *db = table ? table->MyDatabase() : nullptr;
    if (!db || !db->Active())
      throw EMetaError(DatabaseNotOpenedText(db ? db->Name() : QString()));
    FLayout = MyReadPartitionLayout(*db, table->Name());
    TMyPartitionLayout head = FLayout;
    // An empty part list during a refresh makes Load return before it clears the collection, so
    // existing partition objects are not thrown away.
    head.Parts.clear();
    partitions->Load(head); // kinds and expressions; the partitions follow by name
    QList<TMetaNameEntry> names;
    int subCount = 0;
    for (const TMyPartitionLayout::TPart &p : FLayout.Parts) {
      names.append({p.Name, QString(), SubTypePartition});
      subCount = qMax(subCount, int(p.SubPartitions.size()));
    }
    // The widest partition sets the count. Load did not reach its own count assignment, so it is
    // set here.
    partitions->SetSubPartitionsCount(subCount);
    return names;
  }
  void LoadObject(TRefreshableMetaCollection &, TMetaNamedItem &item) override {
    auto *partition = qobject_cast<TMyPartition *>(&item);
    if (!partition)
      return;
    for (const TMyPartitionLayout::TPart &p : FLayout.Parts)
      if (p.Name == partition->Name()) {
        partition->SetValue(p.Value);
        partition->SetComment(p.Comment);
        for (int i = 0; i < p.SubPartitions.size(); ++i)
          partition->SetSubPartitions(i, p.SubPartitions.at(i));
      }
  }

private:
  TMyPartitionLayout FLayout;
};

} // namespace

TMyPartitions::TMyPartitions(TMetaDatabase *database, TMetaObject *owner)
    : TMetaItemsCollection(database, CollectionItemClassOf<TMyPartition>(), owner) {
  // Each collection gets its own loader, because the loader keeps the layout of one table between
  // calls.
  SetLoader(std::make_shared<TMyPartitionsLoader>());
}

TMyPartitions::~TMyPartitions() = default;

TMyPartition *TMyPartitions::GetItems(int index) const {
  return qobject_cast<TMyPartition *>(TMetaItemsCollection::GetItems(index));
}

TMyPartition *TMyPartitions::FindByName(const QString &name) const {
  // partition names never differ in case only
  for (int i = 0; i < Count(); ++i)
    if (GetItems(i)->Name().compare(name, Qt::CaseInsensitive) == 0)
      return GetItems(i);
  return nullptr;
}

TMyPartition *TMyPartitions::Add() {
  auto *partition = qobject_cast<TMyPartition *>(TMetaItemsCollection::Add());
  return partition;
}

TMyTable *TMyPartitions::GetTable() const {
  return qobject_cast<TMyTable *>(OwnerObject());
}

// Partitioning is altered through the table, so the table carries the modification. A refresh must
// not make it look edited.
void TMyPartitions::Changed() {
  if (TMetaObject *owner = OwnerObject(); owner && !Refreshing())
    owner->AddModification(macModify);
}

void TMyPartitions::SetPartitionType(TMyPartitionType value) {
  // Setting the kind it already has changes nothing, so mptRange on a "RANGE COLUMNS" table keeps
  // COLUMNS. A different kind, such as mptHash, replaces the words with "HASH".
  if (value == FPartitionType && GetPartitionTypeByString(FMethod) == value)
    return;
  Changed();
  FPartitionType = value;
  FMethod = GetPartitionTypeAsString(value);
}

void TMyPartitions::SetSubPartitionType(TMyPartitionType value) {
  if (value == FSubPartitionType && GetPartitionTypeByString(FSubMethod) == value)
    return;
  Changed();
  FSubPartitionType = value;
  FSubMethod = GetPartitionTypeAsString(value);
}

QString TMyPartitions::PartitionMethod() const {
  return FMethod.isEmpty() ? GetPartitionTypeAsString(FPartitionType) : FMethod;
}

QString TMyPartitions::SubPartitionMethod() const {
  return FSubMethod.isEmpty() ? GetPartitionTypeAsString(FSubPartitionType) : FSubMethod;
}

void TMyPartitions::SetPartitionExpression(const QString &value) {
  if (value == FPartitionExpression)
    return;
  Changed();
  FPartitionExpression = value;
}

void TMyPartitions::SetSubPartitionExpression(const QString &value) {
  if (value == FSubPartitionExpression)
    return;
  Changed();
  FSubPartitionExpression = value;
}

void TMyPartitions::SetSubPartitionsCount(int value) {
  if (value == FSubPartitionsCount)
    return;
  if (!Refreshing())
    Changed();
  FSubPartitionsCount = qMax(0, value);
}

bool TMyPartitions::Coalesce(int count) {
  // At least one partition has to remain: with 4 partitions, 1 to 3 are accepted. An empty
  // collection refuses every count.
  if (count < 1 || count > Count() - 1)
    return false;
  Changed();
  // Only noted here; the partition objects stay until the layout is loaded again, which resets the
  // count to 0.
  FCoalesceCount = count;
  return true;
}

void TMyPartitions::ClearPartitioning() {
  Load(TMyPartitionLayout());
}

// Assigns the fields directly instead of through the setters, which would mark the table as
// modified and reduce the method to its plain keyword.
void TMyPartitions::Load(const TMyPartitionLayout &layout) {
  TMetaLoadingScope loading(OwnerObject());
  FMethod = layout.Method;
  FSubMethod = layout.SubMethod;
  FPartitionType = GetPartitionTypeByString(layout.Method);
  FSubPartitionType = GetPartitionTypeByString(layout.SubMethod);
  FPartitionExpression = layout.Expression;
  FSubPartitionExpression = layout.SubExpression;
  FCoalesceCount = 0;
  if (layout.Parts.isEmpty() && Refreshing())
    return; // the collection's refresh brings the partitions by name
  Clear();
  int subCount = 0;
  for (const TMyPartitionLayout::TPart &p : layout.Parts) {
    // Calls TCollection::Add and the base SetName explicitly, bypassing the versions further down
    // the hierarchy.
    auto *partition = qobject_cast<TMyPartition *>(TCollection::Add());
    // The value, comment and sub-partition setters are the ones used for edits, so they run within
    // a loading scope.
    TMetaLoadingScope itemLoading(partition);
    partition->TMetaNamedItem::SetName(p.Name);
    partition->SetValue(p.Value);
    partition->SetComment(p.Comment);
    for (int i = 0; i < p.SubPartitions.size(); ++i)
      partition->SetSubPartitions(i, p.SubPartitions.at(i));
    subCount = qMax(subCount, int(p.SubPartitions.size()));
  }
  FSubPartitionsCount = subCount;
}
