/*
 * Works out which database objects refer to which others. ExtractMyTextReferences scans SQL text
 * as tokens and hands names to TReferenceCollector, which matches them against the snapshot from
 * KnownNames; foreign keys and table options are read apart from that scan.
 * ExtractObjectReferences chooses the sources that fit an object's type. GetDependency uses it
 * forward for one object, then goes through the Referrers for the opposite direction, while
 * GetAllDependencies writes out pairs for the whole database. The object lists have to be loaded
 * before names are matched, because a name in the own database that no list holds is dropped.
 */
#include "metadata/MySQLMetaDatabase.h"
#include "metadata/MySQLMetaObjects.h"

#include "sqllang/uTokenizer.h"

#include <QSet>

// Dependencies are found in the definitions the model has loaded: a view's
// or routine's body is tokenized (strings, comments and quoted names are
// never read as keywords) and the names in table position or in calls are
// matched against the database's objects.

namespace {

// The name as the database spells it, or an empty string when the list
// does not hold it: a routine called as P_REPORT is the procedure p_report.
QString KnownName(const QStringList &list, const QString &name, bool caseInsensitive) {
  for (const QString &n : list)
    if (n.compare(name, caseInsensitive ? Qt::CaseInsensitive : Qt::CaseSensitive) == 0)
      return n;
  return QString();
}

// The significant tokens of a text.
QList<TToken> Tokens(const QString &text) {
  TMySQLTokenizer tokenizer(toSkipComments);
  tokenizer.SetText(text);
  QList<TToken> tokens;
  // The tokenizer already stands on the first token after SetText, so the token is read before
  // NextToken. The guard ends the loop after ten million tokens should the end never be reported.
  for (int guard = 0; !tokenizer.Token().IsEnd() && guard < 10000000; ++guard) {
    const TToken &t = tokenizer.Token();
    // Version comment tokens are left out, so the scans that look at the token before or after do
    // not meet them.
    if (!t.TokenType.testFlag(ttVersionComment))
      tokens << t;
    tokenizer.NextToken();
  }
  return tokens;
}

// Of the quoted names only those in backticks count. An unquoted word counts unless it is
// reserved, so a keyword that is not reserved passes as a name too; the scan therefore tests its
// keywords before it asks for a name.
bool IsIdent(const TToken &t) {
  if (t.TokenType.testFlag(ttQuotedIdent))
    return t.Text.startsWith(QLatin1Char('`'));
  return t.TokenType.testFlag(ttWord) && !t.TokenType.testFlag(ttReserved);
}

QString IdentText(const TToken &t) {
  if (t.TokenType.testFlag(ttQuotedIdent))
    return DequoteName(t.Text, QLatin1Char('`'));
  return t.Text;
}

// The token's text keeps its backticks, so a column named `from` in quotes does not equal the
// keyword FROM.
bool IsKeyword(const TToken &t, const char *word) {
  return t.TokenType.testFlag(ttWord) &&
         t.Text.compare(QLatin1String(word), Qt::CaseInsensitive) == 0;
}

bool IsAnyKeyword(const TToken &t, std::initializer_list<const char *> words) {
  for (const char *w : words)
    if (IsKeyword(t, w))
      return true;
  return false;
}

// A table's or view's name is as case-blind as the server makes it (files
// of their names keep "Item" and "item" apart); other names are always so.
Qt::CaseSensitivity NameCase(TMyDepObjType type, bool caseInsensitiveTables) {
  // With CaseInsensitiveTables off, "Item" and "item" are two tables but P_REPORT and p_report are
  // still one procedure.
  const bool tableLike = type == mdotTable || type == mdotView;
  return !tableLike || caseInsensitiveTables ? Qt::CaseInsensitive : Qt::CaseSensitive;
}

// The parent is compared as a table name, since that is what it holds for triggers, keys, fields
// and indexes. The type has to match as well, so a table and a view of one name stay two
// references.
bool SameReference(const TMyDepInfo &a, const TMyDepInfo &b, bool caseInsensitiveTables) {
  return a.FObjectType == b.FObjectType &&
         a.FObjName.compare(b.FObjName, NameCase(a.FObjectType, caseInsensitiveTables)) == 0 &&
         a.FObjDataBase.compare(b.FObjDataBase, Qt::CaseInsensitive) == 0 &&
         a.FParentName.compare(b.FParentName, NameCase(mdotTable, caseInsensitiveTables)) == 0;
}

// Gathers references in the order they are first met, without duplicates. Names in the own
// database are kept only when a list knows them, in the list's spelling; names in another database
// cannot be checked and are kept as written.
class TReferenceCollector {
public:
  TReferenceCollector(const TMyKnownNames &names, const QString &ownName)
      : FNames(names), FOwnName(ownName) {}

  // An unknown name in the own database adds nothing, which is how an alias or a derived name in
  // table position is dropped. In another database the kind cannot be told, so "FROM other.v" is
  // recorded as a table even if v is a view there.
  void AddTable(const QString &db, const QString &name) {
    if (isOwnDb(db)) {
      const bool ci = FNames.CaseInsensitiveTables;
      if (const QString view = KnownName(FNames.Views, name, ci); !view.isEmpty())
        add(TMyDepInfo(mdotView, view, FNames.Database));
      else if (const QString table = KnownName(FNames.Tables, name, ci); !table.isEmpty())
        add(TMyDepInfo(mdotTable, table, FNames.Database));
      return;
    }
    add(TMyDepInfo(mdotTable, name, db));
  }
  // A stored function is looked for before a UDF, and a UDF only matches a call without a
  // database: f(1) may be one, db.f(1) may not. Built-in functions such as CONCAT arrive here as
  // well and are dropped unless a list holds that name.
  void AddCall(const QString &db, const QString &name, bool procedure) {
    if (isOwnDb(db)) {
      if (procedure) {
        if (const QString known = KnownName(FNames.Procedures, name, true); !known.isEmpty())
          add(TMyDepInfo(mdotProcedure, known, FNames.Database));
      } else if (const QString known = KnownName(FNames.Functions, name, true); !known.isEmpty()) {
        add(TMyDepInfo(mdotFunction, known, FNames.Database));
      } else if (const QString udf = KnownName(FNames.UDFs, name, true);
                 db.isEmpty() && !udf.isEmpty()) {
        add(TMyDepInfo(mdotUDF, udf, FNames.Database));
      }
      return;
    }
    add(TMyDepInfo(procedure ? mdotProcedure : mdotFunction, name, db));
  }
  void Add(const TMyDepInfo &info) { add(info); }
  QList<TMyDepInfo> Result() const { return FResult; }

private:
  bool isOwnDb(const QString &db) const {
    return db.isEmpty() ||
           db.compare(FNames.Database,
                      FNames.CaseInsensitiveTables ? Qt::CaseInsensitive : Qt::CaseSensitive) == 0;
  }
  // An empty own name switches the first test off; then only duplicates are dropped. With it set,
  // a recursive routine does not list itself.
  void add(const TMyDepInfo &info) {
    const bool ci = FNames.CaseInsensitiveTables;
    if (!FOwnName.isEmpty() && isOwnDb(info.FObjDataBase) &&
        info.FObjName.compare(FOwnName, NameCase(info.FObjectType, ci)) == 0)
      return;
    for (const TMyDepInfo &r : FResult)
      if (SameReference(r, info, ci))
        return;
    FResult << info;
  }
  // Held by reference, so the names must outlive the collector.
  const TMyKnownNames &FNames;
  QString FOwnName;
  QList<TMyDepInfo> FResult;
};

// Reads `name` or `db`.`name` at index i; answers the index after it.
int ReadQualified(const QList<TToken> &t, int i, QString &db, QString &name) {
  // The token at i must be one that IsIdent accepts.
  db.clear();
  name = IdentText(t.at(i));
  int next = i + 1;
  // For `db`.`name` at index 4 the answer is 7. In "t.*" the star is no name, so t alone is read
  // and the answer is the index of the dot.
  if (next + 1 < t.size() && t.at(next).Text == QLatin1String(".") && IsIdent(t.at(next + 1))) {
    db = name;
    name = IdentText(t.at(next + 1));
    next += 2;
  }
  return next;
}

} // namespace

// Ignores case in every name, tables included; SameReference is the comparison that follows the
// server's rule for table names.
bool TMyDepInfo::operator==(const TMyDepInfo &other) const {
  return FObjectType == other.FObjectType &&
         FObjName.compare(other.FObjName, Qt::CaseInsensitive) == 0 &&
         FObjDataBase.compare(other.FObjDataBase, Qt::CaseInsensitive) == 0 &&
         FParentName.compare(other.FParentName, Qt::CaseInsensitive) == 0;
}

// The kind travels as a pointer value in the object slot of a string list. One is added so that a
// kind with the value 0 does not become a null pointer. The result points to no object and must
// not be dereferenced.
QObject *MyDepKindTag(TMyDepObjType kind) {
  return reinterpret_cast<QObject *>(quintptr(kind) + 1);
}

// Takes back the one that MyDepKindTag added, so tag 4 is kind 3. Null and values beyond mdotIndex
// give mdotUnknown; a kind declared after mdotIndex would need this limit raised.
TMyDepObjType MyDepKindOfTag(const QObject *tag) {
  const quintptr v = reinterpret_cast<quintptr>(tag);
  if (v == 0 || v > quintptr(mdotIndex) + 1)
    return mdotUnknown;
  return TMyDepObjType(v - 1);
}

// One pass over the tokens, with flags that tell whether the next name is a table. In "SELECT c
// FROM t1 q, t2 WHERE f(1)" FROM arms the position and t1 disarms it, so the alias q is passed
// over; the comma at the list's depth arms it again for t2; WHERE ends the list, and f is a call
// because a parenthesis follows. The order of the tests matters: punctuation first, then keywords,
// then names.
QList<TMyDepInfo> ExtractMyTextReferences(const QString &text, const TMyKnownNames &names,
                                          const QString &ownName) {
  const QList<TToken> t = Tokens(text);
  TReferenceCollector refs(names, ownName);
  bool armed = false; // the next name is a table
  int listDepth = -1; // paren depth of an open FROM/UPDATE list, -1 when none
  int depth = 0;
  bool afterInsert = false;
  bool afterUpdate = false; // UPDATE's LOW_PRIORITY and IGNORE come before its table
  // per open parenthesis: whether it opened where a table stands, and the
  // list depth outside it, which a subquery's own FROM must not end
  struct TParen {
    bool Join;
    int ListDepth;
  };
  QList<TParen> parens;
  for (int i = 0; i < t.size(); ++i) {
    const TToken &tok = t.at(i);
    const QString &x = tok.Text;
    if (x == QLatin1String("(")) {
      ++depth;
      parens.append({armed, listDepth});
      continue; // a parenthesized join keeps the table position
    }
    if (x == QLatin1String(")")) {
      --depth;
      // Trace "FROM (SELECT c FROM u) d, v": the outer list has depth 0, the inner FROM sets it to
      // 1, and the closing parenthesis brings back 0. The comma after d is then at the list's
      // depth again and v is read as a table.
      if (!parens.isEmpty())
        listDepth = parens.takeLast().ListDepth;
      // With balanced parentheses the restored list is not deeper than the current level; this
      // ends a list left open by a closing parenthesis that had no partner.
      if (listDepth >= 0 && depth < listDepth)
        listDepth = -1;
      armed = false;
      continue;
    }
    // A routine's body holds many statements. Depth and lists start anew at each one, so an
    // unbalanced parenthesis does not shift the levels of the statements after it.
    if (x == QLatin1String(";")) {
      armed = false;
      listDepth = -1;
      depth = 0;
      parens.clear();
      continue;
    }
    if (x == QLatin1String(",")) {
      // "JOIN (a, b)": a list of tables inside the parentheses of a join
      armed = (listDepth >= 0 && depth == listDepth) || (!parens.isEmpty() && parens.last().Join);
      continue;
    }
    // ON DUPLICATE KEY UPDATE is followed by columns, not tables
    const bool columnsUpdate = IsKeyword(tok, "UPDATE") && i > 0 && IsKeyword(t.at(i - 1), "KEY");
    if (!columnsUpdate && IsAnyKeyword(tok, {"FROM", "UPDATE"})) {
      armed = true;
      // Only commas at this depth lead to another table. In "FROM a JOIN b USING (m, n)" the comma
      // stands at depth 1 while the list is at 0, so n is not taken for a table.
      listDepth = depth;
      afterInsert = false;
      afterUpdate = IsKeyword(tok, "UPDATE");
      continue;
    }
    // TRUNCATE [TABLE] names a table; TRUNCATE( is the function
    if (IsKeyword(tok, "TRUNCATE") &&
        !(i + 1 < t.size() && t.at(i + 1).Text == QLatin1String("("))) {
      // No list is opened here, as a single table follows. If the word TABLE comes next, its own
      // branch arms the position again.
      armed = true;
      afterInsert = false;
      continue;
    }
    // SELECT ... INTO is followed by variables or a file, INSERT ... INTO by a table
    if (IsKeyword(tok, "INTO") && !afterInsert) {
      // The list has to end too: in "FROM t INTO m, n" the comma would otherwise make n a table.
      armed = false;
      listDepth = -1;
      continue;
    }
    // DROP TABLE, LOCK TABLES and RENAME TABLE name a list of tables, with
    // IF [NOT] EXISTS before it
    if (IsAnyKeyword(tok, {"TABLE", "TABLES"})) {
      // These words are stepped over because any other token in an armed position would disarm it.
      // "DROP TABLE IF EXISTS a, b" thus gives both a and b.
      while (i + 1 < t.size() && IsAnyKeyword(t.at(i + 1), {"IF", "NOT", "EXISTS"}))
        ++i;
      armed = true;
      listDepth = depth;
      afterInsert = false;
      continue;
    }
    // The list depth stays as it is: a join belongs to the FROM or UPDATE list already open, and
    // its commas go on counting there.
    if (IsAnyKeyword(tok, {"JOIN", "STRAIGHT_JOIN", "INTO", "REFERENCES"})) {
      armed = true;
      afterInsert = false;
      continue;
    }
    // INSERT( and REPLACE( are the string functions
    if (IsAnyKeyword(tok, {"INSERT", "REPLACE"}) &&
        !(i + 1 < t.size() && t.at(i + 1).Text == QLatin1String("("))) {
      // INTO is optional, so the flag alone marks the next name as a table, as in "INSERT t VALUES
      // (1)". It also tells the INTO test above that this INTO is followed by a table.
      afterInsert = true;
      continue;
    }
    // The flag is kept across these modifiers; otherwise "INSERT IGNORE t" would lose t.
    if (afterInsert && IsAnyKeyword(tok, {"LOW_PRIORITY", "DELAYED", "HIGH_PRIORITY", "IGNORE"}))
      continue;
    if (afterUpdate && IsAnyKeyword(tok, {"LOW_PRIORITY", "IGNORE"}))
      continue;
    // The modifiers count only directly after UPDATE; the first other token to get this far ends
    // that.
    afterUpdate = false;
    // a join's condition goes on to the next table of its list: "a JOIN b ON ..., c";
    // USING names the columns of a join, or the tables of a DELETE
    if (IsKeyword(tok, "ON") ||
        (IsKeyword(tok, "USING") && i + 1 < t.size() && t.at(i + 1).Text == QLatin1String("("))) {
      armed = false;
      afterInsert = false;
      continue;
    }
    // "DELETE FROM a USING a, b" opens a second list here. The table a is met twice and recorded
    // once, as the collector drops the repetition.
    if (IsKeyword(tok, "USING")) {
      armed = true;
      listDepth = depth;
      afterInsert = false;
      continue;
    }
    if (columnsUpdate || IsAnyKeyword(tok, {"WHERE", "GROUP", "ORDER", "HAVING", "LIMIT", "SET",
                                            "UNION", "WINDOW", "FOR", "VALUES", "VALUE", "SELECT",
                                            "WITH", "RETURNING", "PARTITION", "LOCK"})) {
      // In "JOIN (SELECT m, n FROM t)" the parenthesis was opened in table position, so without
      // this the comma after m would make n a table.
      if (!parens.isEmpty())
        parens.last().Join = false; // a subquery or a condition, not a table list
      listDepth = -1;
      armed = false;
      afterInsert = false;
      continue;
    }
    if (IsKeyword(tok, "CALL") && i + 1 < t.size() && IsIdent(t.at(i + 1))) {
      QString db, name;
      // The index is set to the last token of the name, since the loop adds one. The arguments are
      // then scanned as usual, so "CALL p(f(1))" records both p and f.
      i = ReadQualified(t, i + 1, db, name) - 1;
      refs.AddCall(db, name, true);
      continue;
    }
    if (IsIdent(tok)) {
      // Reached for the third part of a.b.c: ReadQualified takes a and b, the second dot falls
      // through to the end of the loop, and c must not be read as a name of its own.
      const bool qualifiedPart = i > 0 && t.at(i - 1).Text == QLatin1String(".");
      if (qualifiedPart)
        continue;
      QString db, name;
      const int next = ReadQualified(t, i, db, name);
      const bool called = next < t.size() && t.at(next).Text == QLatin1String("(");
      // The table position is tested before the call: in "INSERT INTO t (m, n)" a parenthesis
      // follows t, yet t is a table and not a function.
      if (armed || afterInsert) {
        refs.AddTable(db, name);
        armed = false;
        afterInsert = false;
        i = next - 1;
        continue;
      }
      if (called)
        refs.AddCall(db, name, false);
      // a name followed by a further "." is a column of a table: skip it all
      i = next - 1;
      continue;
    }
    // anything else ends an armed table position (a subquery, a variable)
    armed = false;
    afterInsert = false;
  }
  return refs.Result();
}

// Reads the tables of a UNION option and the server of a CONNECTION option. Both are looked for
// only outside parentheses, so column definitions are passed over. "CREATE TABLE m (id INT)
// ENGINE=MERGE UNION=(t1, d2.t2)" in database d gives d.t1 and d2.t2. The names are not checked
// against the known objects.
QList<TMyDepInfo> ExtractMyTableOptionReferences(const QString &createTableText,
                                                 const QString &database) {
  const QList<TToken> t = Tokens(createTableText);
  QList<TMyDepInfo> result;
  int depth = 0;
  for (int i = 0; i < t.size(); ++i) {
    const QString &x = t.at(i).Text;
    if (x == QLatin1String("("))
      ++depth;
    else if (x == QLatin1String(")"))
      --depth;
    if (depth != 0)
      continue;
    if (IsKeyword(t.at(i), "UNION")) {
      int j = i + 1;
      if (j < t.size() && t.at(j).Text == QLatin1String("="))
        ++j;
      if (j >= t.size() || t.at(j).Text != QLatin1String("("))
        continue;
      for (++j; j < t.size() && t.at(j).Text != QLatin1String(")"); ++j) {
        if (!IsIdent(t.at(j)))
          continue;
        QString db, name;
        // Set to the last token of the name, since the inner loop adds one.
        j = ReadQualified(t, j, db, name) - 1;
        TMyDepInfo info(mdotTable, name, db.isEmpty() ? database : db);
        if (!result.contains(info))
          result << info;
      }
      // The inner loop passed over both parentheses without counting them, so depth is still 0
      // after this jump.
      i = j;
    } else if (IsKeyword(t.at(i), "CONNECTION")) {
      int j = i + 1;
      if (j < t.size() && t.at(j).Text == QLatin1String("="))
        ++j;
      if (j >= t.size() || !t.at(j).TokenType.testFlag(ttString))
        continue;
      // The string's first character is its quote, which may be a single or a double one. 'srv/t'
      // gives the server srv, 'srv' gives srv as well, and '/t' has an empty server part and gives
      // nothing.
      const QString value = DequoteName(t.at(j).Text, t.at(j).Text.at(0));
      // "server" or "server/table" names a federated server; a URL does not
      if (!value.contains(QLatin1String("://"))) {
        const QString server = value.section(QLatin1Char('/'), 0, 0);
        if (!server.isEmpty())
          result << TMyDepInfo(mdotFederatedServer, server, QString());
      }
      i = j;
    }
  }
  return result;
}

// ---------------------------------------------------------------------------
// The model's side

TMyKnownNames TMyDatabase::KnownNames() const {
  // A snapshot of the lists as they stand; nothing is refreshed here. Objects missing from the
  // lists are later dropped as references, so callers that need current answers refresh first.
  // Events are left out because the text scan does not look them up.
  TMyKnownNames names;
  names.Database = Name();
  names.CaseInsensitiveTables = LowerCaseTableNames();
  for (int i = 0; i < FTables->Count(); ++i)
    names.Tables << FTables->GetItems(i)->Name();
  for (int i = 0; i < FViews->Count(); ++i)
    names.Views << FViews->GetItems(i)->Name();
  for (int i = 0; i < FProcedures->Count(); ++i)
    names.Procedures << FProcedures->GetItems(i)->Name();
  for (int i = 0; i < FFunctions->Count(); ++i)
    names.Functions << FFunctions->GetItems(i)->Name();
  for (int i = 0; i < FUDFs->Count(); ++i)
    names.UDFs << FUDFs->GetItems(i)->Name();
  return names;
}

namespace {

// The entries already in the list count as duplicates too, so one list can be filled by several
// calls. The list owns the copy made here.
void Append(TMyDepInfoList &result, const TMyDepInfo &info, bool caseInsensitiveTables) {
  for (const auto &r : result)
    if (SameReference(*r, info, caseInsensitiveTables))
      return;
  result.push_back(std::make_unique<TMyDepInfo>(info));
}

void AppendAll(TMyDepInfoList &result, const QList<TMyDepInfo> &infos, bool caseInsensitiveTables) {
  for (const TMyDepInfo &i : infos)
    Append(result, i, caseInsensitiveTables);
}

// Views and events fall back to the create text when the body is empty; routines use the create
// text at once. "CREATE FUNCTION f(...)" reads like a call of f, and the own name passed along by
// ExtractObjectReferences drops it.
QString BodyOf(const TMyMetaItem *item) {
  if (auto *v = qobject_cast<const TMyView *>(item))
    return v->Body().isEmpty() ? v->CreateText() : v->Body();
  if (auto *e = qobject_cast<const TMyEvent *>(item))
    return e->Body().isEmpty() ? e->CreateText() : e->Body();
  if (auto *tr = qobject_cast<const TMyTrigger *>(item))
    return tr->Body();
  return item->CreateText();
}

// The record that names the object itself.
bool DescribeObject(TMetaObject *object, TMyDatabase *db, TMyDepInfo &info) {
  // Triggers, keys, fields and indexes carry their table as the parent. When the type is not
  // listed, info is left as it was and the answer is false.
  const QString dbName = db ? db->Name() : QString();
  if (qobject_cast<TMyTable *>(object))
    info = TMyDepInfo(mdotTable, object->Name(), dbName);
  else if (qobject_cast<TMyView *>(object))
    info = TMyDepInfo(mdotView, object->Name(), dbName);
  else if (qobject_cast<TMyProcedure *>(object))
    info = TMyDepInfo(mdotProcedure, object->Name(), dbName);
  else if (qobject_cast<TMyFunction *>(object))
    info = TMyDepInfo(mdotFunction, object->Name(), dbName);
  else if (qobject_cast<TMyEvent *>(object))
    info = TMyDepInfo(mdotEvent, object->Name(), dbName);
  else if (qobject_cast<TMyUDF *>(object))
    info = TMyDepInfo(mdotUDF, object->Name(), dbName);
  else if (auto *tr = qobject_cast<TMyTrigger *>(object))
    info = TMyDepInfo(mdotTrigger, tr->Name(), dbName, tr->TableName());
  else if (auto *fk = qobject_cast<TMyForeignKey *>(object))
    info = TMyDepInfo(mdotForeignKey, fk->Name(), dbName, fk->TableName());
  else if (auto *f = qobject_cast<TMyField *>(object))
    info = TMyDepInfo(mdotField, f->Name(), dbName, f->TableName());
  else if (auto *ix = qobject_cast<TMyIndex *>(object))
    info = TMyDepInfo(mdotIndex, ix->Name(), dbName, ix->TableName());
  else
    return false;
  return true;
}

// An empty database name in a key stands for the table's own database. A missing key list gives no
// targets.
void ForeignKeyTargets(TMyDepInfoList &result, TMyTable *table, const QString &dbName,
                       bool caseInsensitiveTables) {
  TMyForeignKeys *fks = table->ForeignKeys();
  for (int i = 0; fks && i < fks->Count(); ++i) {
    TMyForeignKey *fk = fks->GetItems(i);
    const QString refDb = fk->RefDatabaseName().isEmpty() ? dbName : fk->RefDatabaseName();
    if (refDb.compare(dbName, Qt::CaseInsensitive) == 0 &&
        fk->RefTableName().compare(table->Name(), NameCase(mdotTable, caseInsensitiveTables)) == 0)
      continue; // a key onto its own table
    Append(result, TMyDepInfo(mdotTable, fk->RefTableName(), refDb), caseInsensitiveTables);
  }
}

} // namespace

// Adds to the result without clearing it. The cases for keys and triggers have to stand before the
// test that leaves sub-items out.
void ExtractObjectReferences(TMyDepInfoList &result, TMetaObject *object, TMyDatabase *database,
                             unsigned flags) {
  if (!object || !database)
    return;
  const TMyKnownNames names = database->KnownNames();
  const QString dbName = database->Name();
  const bool ci = names.CaseInsensitiveTables;
  if (auto *table = qobject_cast<TMyTable *>(object)) {
    ForeignKeyTargets(result, table, dbName, ci);
    AppendAll(result, ExtractMyTableOptionReferences(table->CreateText(), dbName), ci);
    // With this flag the references of the triggers count as the table's own. The table's name is
    // passed as the own name, so a trigger that reads its own table adds nothing.
    if (flags & mrfWithTriggers) {
      TMyTriggers *triggers = table->Triggers();
      for (int i = 0; triggers && i < triggers->Count(); ++i)
        AppendAll(result,
                  ExtractMyTextReferences(triggers->GetItems(i)->Body(), names, table->Name()), ci);
    }
    return;
  }
  if (auto *fk = qobject_cast<TMyForeignKey *>(object)) {
    Append(result, TMyDepInfo(mdotTable, fk->TableName(), dbName), ci);
    Append(result,
           TMyDepInfo(mdotTable, fk->RefTableName(),
                      fk->RefDatabaseName().isEmpty() ? dbName : fk->RefDatabaseName()),
           ci);
    return;
  }
  if (auto *trigger = qobject_cast<TMyTrigger *>(object)) {
    // The trigger's table comes first and is recorded even if the body does not mention it; a
    // mention in the body is then a duplicate and is dropped by Append.
    Append(result, TMyDepInfo(mdotTable, trigger->TableName(), dbName), ci);
    AppendAll(result, ExtractMyTextReferences(trigger->Body(), names), ci);
    return;
  }
  auto *item = qobject_cast<TMyMetaItem *>(object);
  // What is left must have text to scan: remaining sub-items and UDFs add nothing.
  if (!item || qobject_cast<TMySubItem *>(object) || qobject_cast<TMyUDF *>(object))
    return;
  AppendAll(result, ExtractMyTextReferences(BodyOf(item), names, item->Name()), ci);
}

// Looks only in the given database: a record that names another one gives null, and one without a
// database is taken as belonging here. Triggers, keys, fields, indexes and servers also give null.
TMetaObject *FindObjectByDepInfo(TMyDatabase *database, const TMyDepInfo &info) {
  if (!database)
    return nullptr;
  if (!info.FObjDataBase.isEmpty() &&
      info.FObjDataBase.compare(database->Name(), database->LowerCaseTableNames()
                                                      ? Qt::CaseInsensitive
                                                      : Qt::CaseSensitive) != 0)
    return nullptr;
  switch (info.FObjectType) {
  case mdotTable:
    return database->Tables()->FindByName(info.FObjName);
  case mdotView:
    return database->Views()->FindByName(info.FObjName);
  case mdotProcedure:
    return database->Procedures()->FindByName(info.FObjName);
  case mdotFunction:
    return database->Functions()->FindByName(info.FObjName);
  case mdotUDF:
    return database->UDFs()->FindByName(info.FObjName);
  case mdotEvent:
    return database->Events()->FindByName(info.FObjName);
  default:
    return nullptr;
  }
}

namespace {

// Every object of the database with references of its own, with the
// record that names it.
struct TReferrer {
  // Points at an object in the database's lists and does not own it, so the lists must not be
  // refreshed while the record is in use.
  TMetaObject *Object;
  TMyDepInfo Info;
};

// Each table is followed by its triggers. Foreign keys are not listed; the callers read them from
// their table. UDFs are absent because they have no definition text to scan.
QList<TReferrer> Referrers(TMyDatabase *db) {
  QList<TReferrer> out;
  const QString dbName = db->Name();
  for (int i = 0; i < db->Tables()->Count(); ++i) {
    TMyTable *t = db->Tables()->GetItems(i);
    out << TReferrer{t, TMyDepInfo(mdotTable, t->Name(), dbName)};
    TMyTriggers *triggers = t->Triggers();
    for (int j = 0; triggers && j < triggers->Count(); ++j) {
      TMyTrigger *tr = triggers->GetItems(j);
      out << TReferrer{tr, TMyDepInfo(mdotTrigger, tr->Name(), dbName, t->Name())};
    }
  }
  for (int i = 0; i < db->Views()->Count(); ++i)
    out << TReferrer{db->Views()->GetItems(i),
                     TMyDepInfo(mdotView, db->Views()->GetItems(i)->Name(), dbName)};
  for (int i = 0; i < db->Procedures()->Count(); ++i)
    out << TReferrer{db->Procedures()->GetItems(i),
                     TMyDepInfo(mdotProcedure, db->Procedures()->GetItems(i)->Name(), dbName)};
  for (int i = 0; i < db->Functions()->Count(); ++i)
    out << TReferrer{db->Functions()->GetItems(i),
                     TMyDepInfo(mdotFunction, db->Functions()->GetItems(i)->Name(), dbName)};
  for (int i = 0; i < db->Events()->Count(); ++i)
    out << TReferrer{db->Events()->GetItems(i),
                     TMyDepInfo(mdotEvent, db->Events()->GetItems(i)->Name(), dbName)};
  return out;
}

// When offline or not connected the lists stay as they are and the answers come from what is
// loaded. UDFs refer to nothing themselves but are refreshed too, since KnownNames matches calls
// against them.
void RefreshListsIfNeed(TMyDatabase *db) {
  if (!db || db->WorkOffline() || !db->Active())
    return;
  db->Tables()->RefreshIfNeed();
  db->Views()->RefreshIfNeed();
  db->Procedures()->RefreshIfNeed();
  db->Functions()->RefreshIfNeed();
  db->Events()->RefreshIfNeed();
  db->UDFs()->RefreshIfNeed();
}

// The parent is not compared, so this suits whole objects only; GetDependency limits itself to
// such kinds before it gets here.
bool SameObject(const TMyDepInfo &a, const TMyDepInfo &b, bool caseInsensitiveTables) {
  if (a.FObjectType != b.FObjectType)
    return false;
  const bool ci =
      caseInsensitiveTables || (a.FObjectType != mdotTable && a.FObjectType != mdotView);
  const Qt::CaseSensitivity cs = ci ? Qt::CaseInsensitive : Qt::CaseSensitive;
  return a.FObjName.compare(b.FObjName, cs) == 0 &&
         a.FObjDataBase.compare(b.FObjDataBase, Qt::CaseInsensitive) == 0;
}

} // namespace

// Both lists are added to, not cleared. There is no stored reverse index: to find the dependents,
// the definitions of the other objects are scanned again on each call, so the cost grows with the
// whole database.
void TMyMetaItem::GetDependency(TMyDepInfoList &dependents, TMyDepInfoList &dependsOn,
                                bool refresh) {
  TMyDatabase *db = MyDatabase();
  if (!db)
    return;
  if (refresh)
    RefreshListsIfNeed(db);
  TMyDepInfo self;
  if (!DescribeObject(this, db, self))
    return;
  // Done before the test on the kind, so events, triggers and keys still report what they depend
  // on although they have no dependents.
  ExtractObjectReferences(dependsOn, this, db);
  // Only whole objects (and a table, which its triggers and keys name) are
  // referred to by other definitions.
  if (self.FObjectType != mdotTable && self.FObjectType != mdotView &&
      self.FObjectType != mdotProcedure && self.FObjectType != mdotFunction &&
      self.FObjectType != mdotUDF)
    return;
  const bool ci = db->LowerCaseTableNames();
  for (const TReferrer &r : Referrers(db)) {
    // Skips only the object itself. A table's triggers are referrers of their own and name their
    // table, so they do appear among its dependents.
    if (r.Object == this)
      continue;
    TMyDepInfoList refs;
    // Another table's key onto this one is shown as that key, under its table.
    if (auto *table = qobject_cast<TMyTable *>(r.Object)) {
      TMyDepInfoList targets;
      TMyForeignKeys *fks = table->ForeignKeys();
      for (int i = 0; fks && i < fks->Count(); ++i) {
        TMyForeignKey *fk = fks->GetItems(i);
        const QString refDb = fk->RefDatabaseName().isEmpty() ? db->Name() : fk->RefDatabaseName();
        if (SameObject(TMyDepInfo(mdotTable, fk->RefTableName(), refDb), self, ci))
          Append(dependents, TMyDepInfo(mdotForeignKey, fk->Name(), db->Name(), table->Name()), ci);
      }
      // Only the options are read here. ExtractObjectReferences would add the key targets as well,
      // and the table would then be listed beside its key.
      AppendAll(refs, ExtractMyTableOptionReferences(table->CreateText(), db->Name()), ci);
    } else {
      ExtractObjectReferences(refs, r.Object, db);
    }
    for (const auto &ref : refs)
      if (SameObject(*ref, self, ci)) {
        Append(dependents, r.Info, ci);
        break;
      }
  }
}

// Fills two parallel lists: row n of objects depends on row n of dependsOn, so each addition to
// one needs its partner in the other. The object slot holds the kind as a tag, to be read with
// MyDepKindOfTag.
void TMyDatabase::GetAllDependencies(TStrings *objects, TStrings *dependsOn, bool showSubObjects) {
  if (!objects || !dependsOn)
    return;
  RefreshListsIfNeed(this);
  const QString own = Name();
  auto nameOf = [&](const TMyDepInfo &info) {
    // A trigger tr of table t becomes "t.tr", and a table u of another database becomes
    // "other..u".
    QString name = info.FParentName.isEmpty() ? info.FObjName
                                              : info.FParentName + QLatin1Char('.') + info.FObjName;
    if (!info.FObjDataBase.isEmpty() && info.FObjDataBase.compare(own, Qt::CaseInsensitive) != 0)
      name = info.FObjDataBase + QStringLiteral("..") + name;
    return name;
  };
  for (const TReferrer &r : Referrers(this)) {
    TMyDepInfoList refs;
    ExtractObjectReferences(refs, r.Object, this);
    for (const auto &ref : refs) {
      // a trigger's own table is where it is shown, not what it depends on
      if (r.Info.FObjectType == mdotTrigger && ref->FObjectType == mdotTable &&
          ref->FObjName == r.Info.FParentName && ref->FObjDataBase == own && !showSubObjects)
        continue;
      objects->AddObject(nameOf(r.Info), MyDepKindTag(r.Info.FObjectType));
      dependsOn->AddObject(nameOf(*ref), MyDepKindTag(ref->FObjectType));
    }
    if (showSubObjects && r.Info.FObjectType == mdotTable)
      if (auto *table = qobject_cast<TMyTable *>(r.Object)) {
        // Gives each key a row of its own, including a key onto its own table, which
        // ForeignKeyTargets leaves out of the table's rows above.
        TMyForeignKeys *fks = table->ForeignKeys();
        for (int i = 0; fks && i < fks->Count(); ++i) {
          TMyForeignKey *fk = fks->GetItems(i);
          const TMyDepInfo key(mdotForeignKey, fk->Name(), own, table->Name());
          const TMyDepInfo target(mdotTable, fk->RefTableName(),
                                  fk->RefDatabaseName().isEmpty() ? own : fk->RefDatabaseName());
          objects->AddObject(nameOf(key), MyDepKindTag(mdotForeignKey));
          dependsOn->AddObject(nameOf(target), MyDepKindTag(mdotTable));
        }
      }
  }
}
