/*
 * Splits a MySQL script into statements and classifies each by type and by the objects it names.
 * The parser feeds its scanner through a sliding window over the source, turns each extracted
 * piece into a statement with its source range, and lets the statement classify itself with the
 * parser's lexer. Since SET sql_mode can change how backslashes in literals are read, the parser
 * follows such statements and switches scanner and lexer before the next one. A run goes through
 * StartParse, then ParseNext while HasMoreToParse holds, then FinishParse.
 */
#include "metadata/MySQLParser.h"

#include "dataaccess/components/ZSqlScanner.h"
#include "dataaccess/dataset/SqlParser.h"
#include "sqllang/MyLexer.h"
#include "sqllang/SqlTextRoutines.h"

#include <QHash>

#include <optional>

using enum TMyStatementType;
using enum TMyObjectType;
using enum TMyStatementKind;

namespace {

// In the order of TMyStatementType.
const TMyStatementTypeInfo kTypeInfo[MyStatementTypeCount] = {
    {"", mskOther, soUnknown, false},                        // mystUnknown
    {"", mskOther, soMisc, false},                           // mystComment
    {"", mskOther, soMisc, false},                           // mystExtension
    {"CREATE DATABASE", mskCreate, soDatabase, false},       // mystCreateDatabase
    {"DROP DATABASE", mskDrop, soDatabase, false},           // mystDropDatabase
    {"CREATE TABLE", mskCreate, soTable, false},             // mystCreateTable
    {"DROP TABLE", mskDrop, soTable, false},                 // mystDropTable
    {"ALTER TABLE", mskAlter, soTable, false},               // mystAlterTable
    {"CREATE INDEX", mskCreate, soIndex, false},             // mystCreateIndex
    {"DROP INDEX", mskDrop, soIndex, false},                 // mystDropIndex
    {"CREATE TRIGGER", mskCreate, soTrigger, false},         // mystCreateTrigger
    {"DROP TRIGGER", mskDrop, soTrigger, false},             // mystDropTrigger
    {"CREATE VIEW", mskCreate, soView, false},               // mystCreateView
    {"DROP VIEW", mskDrop, soView, false},                   // mystDropView
    {"ALTER VIEW", mskAlter, soView, false},                 // mystAlterView
    {"CREATE PROCEDURE", mskCreate, soProcedure, false},     // mystCreateProcedure
    {"DROP PROCEDURE", mskDrop, soProcedure, false},         // mystDropProcedure
    {"ALTER PROCEDURE", mskAlter, soProcedure, false},       // mystAlterProcedure
    {"CREATE FUNCTION", mskCreate, soFunction, false},       // mystCreateStoredFunction
    {"DROP FUNCTION", mskDrop, soFunction, false},           // mystDropStoredFunction
    {"ALTER FUNCTION", mskAlter, soFunction, false},         // mystAlterStoredFunction
    {"CREATE EVENT", mskCreate, soEvent, false},             // mystCreateEvent
    {"DROP EVENT", mskDrop, soEvent, false},                 // mystDropEvent
    {"ALTER EVENT", mskAlter, soEvent, false},               // mystAlterEvent
    {"CREATE USER", mskCreate, soUser, false},               // mystCreateUser
    {"DROP USER", mskDrop, soUser, false},                   // mystDropUser
    {"ALTER USER", mskAlter, soUser, false},                 // mystAlterUser
    {"CREATE SERVER", mskCreate, soFederatedServer, false},  // mystCreateServer
    {"DROP SERVER", mskDrop, soFederatedServer, false},      // mystDropServer
    {"ALTER SERVER", mskAlter, soFederatedServer, false},    // mystAlterServer
    {"CREATE LOGFILE", mskCreate, soLFG, false},             // mystCreateLFG
    {"DROP LOGFILE", mskDrop, soLFG, false},                 // mystDropLFG
    {"ALTER LOGFILE", mskAlter, soLFG, false},               // mystAlterLFG
    {"CREATE TABLESPACE", mskCreate, soTablespace, false},   // mystCreateTablespace
    {"DROP TABLESPACE", mskDrop, soTablespace, false},       // mystDropTablespace
    {"ALTER TABLESPACE", mskAlter, soTablespace, false},     // mystAlterTablespace
    {"SELECT", mskData, soTable, true},                      // mystSelect
    {"UPDATE", mskData, soTable, false},                     // mystUpdate
    {"INSERT", mskData, soTable, false},                     // mystInsert
    {"DELETE", mskData, soTable, false},                     // mystDelete
    {"CALL", mskData, soProcedure, true},                    // mystCallProcedure
    {"HANDLER", mskData, soTable, false},                    // mystHandler
    {"", mskData, soTable, true},                            // mystHandlerReadData
    {"LOAD DATA", mskData, soTable, false},                  // mystLoadData
    {"LOAD XML", mskData, soTable, false},                   // mystLoadXml
    {"START TRANSACTION", mskOther, soMisc, false},          // mystStartTrans
    {"COMMIT", mskOther, soMisc, false},                     // mystCommit
    {"ROLLBACK", mskOther, soMisc, false},                   // mystRollback
    {"LOCK TABLES", mskOther, soTable, false},               // mystLockTables
    {"UNLOCK TABLES", mskOther, soMisc, false},              // mystUnlockTables
    {"PREPARE", mskOther, soPreparedStmt, false},            // mystPrepare
    {"EXECUTE", mskOther, soPreparedStmt, true},             // mystExecutePrep
    {"DEALLOCATE PREPARE", mskOther, soPreparedStmt, false}, // mystDeallocatePrep
    {"GRANT", mskOther, soPermissions, false},               // mystGrant
    {"REVOKE", mskOther, soPermissions, false},              // mystRevoke
    {"ANALYZE", mskMaintenance, soTable, true},              // mystAnalyzeTable
    {"CHECK", mskMaintenance, soTable, true},                // mystCheckTable
    {"CHECKSUM", mskMaintenance, soTable, true},             // mystChecksumTable
    {"OPTIMIZE", mskMaintenance, soTable, true},             // mystOptimizeTable
    {"REPAIR", mskMaintenance, soTable, true},               // mystRepairTable
    {"BACKUP", mskMaintenance, soTable, true},               // mystBackupTable
    {"RESTORE", mskMaintenance, soTable, true},              // mystRestoreTable
    {"SET", mskOther, soMisc, false},                        // mystSet
    {"SHOW", mskOther, soMisc, true},                        // mystShow
    {"FLUSH", mskOther, soMisc, false},                      // mystFlush
    {"KILL", mskOther, soMisc, false},                       // mystKill
    {"EXPLAIN", mskOther, soTable, true},                    // mystExplain
    {"USE", mskOther, soDatabase, false},                    // mystUseDatabase
    {"CONNECT", mskOther, soDatabase, false},                // mystConnect
    {"DISCONNECT", mskOther, soDatabase, false},             // mystDisconnect
    {"DELIMITER", mskOther, soMisc, false},                  // mystDelimiter
};

// Built once, on first use. The keys are one or two upper-case words, and the loop relies on
// kTypeInfo standing in the order of the enum. Types with an empty keyword cannot be found by
// text; mystHandlerReadData, for one, is set by Classify itself.
const QHash<QString, TMyStatementType> &KeywordDictionary() {
  static const QHash<QString, TMyStatementType> dictionary = [] {
    QHash<QString, TMyStatementType> d;
    d.reserve(88);
    for (int t = int(mystCreateDatabase); t <= int(mystDelimiter); ++t)
      if (*kTypeInfo[t].Keyword)
        d.insert(QLatin1String(kTypeInfo[t].Keyword), TMyStatementType(t));
    // Only two words are looked up, so a modifier in second place needs a key of its own: CREATE
    // TEMPORARY TABLE is found as "CREATE TEMPORARY".
    const std::pair<const char *, TMyStatementType> aliases[] = {
        {"CREATE SCHEMA", mystCreateDatabase},
        {"DROP SCHEMA", mystDropDatabase},
        {"CREATE TEMPORARY", mystCreateTable},
        {"DROP TEMPORARY", mystDropTable},
        {"ALTER IGNORE", mystAlterTable},
        {"CREATE UNIQUE", mystCreateIndex},
        {"CREATE FULLTEXT", mystCreateIndex},
        {"CREATE SPATIAL", mystCreateIndex},
        {"CREATE OR", mystCreateView},
        {"CREATE ALGORITHM", mystCreateView},
        {"CREATE SQL", mystCreateView},
        {"ALTER ALGORITHM", mystAlterView},
        {"ALTER SQL", mystAlterView},
        {"BEGIN", mystStartTrans},
        {"DESCRIBE", mystExplain},
        {"DESC", mystExplain},
        {"DROP PREPARE", mystDeallocatePrep}};
    for (const auto &[text, type] : aliases)
      d.insert(QLatin1String(text), type);
    return d;
  }();
  return dictionary;
}

// The words of one statement as the classification reads them.
class TWordReader {
public:
  // Starts the lexer on the text and reads the first word at once. The lexer is borrowed, so a
  // second reader on it would take it away from the first; one has to be finished before the next
  // begins.
  TWordReader(TMyLexer &lexer, const QString &text) : FLexer(lexer) {
    FLexer.Start(text);
    Next();
  }
  void Next() {
    FType = FLexer.Get();
    FText = FLexer.Value();
  }
  bool AtEnd() const { return FType == LEX_EOF; }
  bool Is(const char *word) const {
    return FText.compare(QLatin1String(word), Qt::CaseInsensitive) == 0;
  }
  void SkipIf(const char *word) {
    if (!AtEnd() && Is(word))
      Next();
  }
  // May run to the end of the text when the word does not come, so callers that depend on it check
  // AtEnd.
  void SkipUpTo(const char *word) {
    while (!AtEnd() && !Is(word))
      Next();
  }
  int Type() const { return FType; }
  const QString &Text() const { return FText; }
  TMyLexer &Lexer() const { return FLexer; }

private:
  TMyLexer &FLexer;
  int FType = LEX_EOF;
  QString FText;
};

// Skips a DEFINER clause (the reader stands on DEFINER): "= user", an
// optional "@host" (one token or two) and the parentheses of
// CURRENT_USER().
void SkipDefiner(TWordReader &r) {
  // For DEFINER = root @ localhost PROCEDURE the three steps here lead to "@", and the branch
  // below leaves the reader on PROCEDURE.
  r.Next(); // =
  r.Next(); // the user
  r.Next();
  if (r.Text() == u"@") {
    r.Next(); // the host
    r.Next();
  } else if (r.Type() == LEX_VARIABLE) {
    r.Next(); // "@host" read as one token
  } else if (r.Text() == u"(") {
    r.Next();
    r.SkipIf(")");
  }
}

// Removes the given quote or a backquote, whichever the name starts with. Anything shorter than
// two characters is returned unchanged.
QString UnquoteName(const QString &name, QChar quote) {
  if (name.size() >= 2 && (name.startsWith(quote) || name.startsWith(u'`')))
    return DequoteName(name, name.at(0));
  return name;
}

// Takes the current token as a name without checking its type, and leaves the reader behind it. Of
// a qualified name only the last part is kept: `db`.`t` gives t. With the single quote as quote
// character the name is an account, and 'bob'@'%' gives bob.
void ReadOneName(TWordReader &r, QChar quote, QStringList &names) {
  QString name = r.Text();
  r.Next();
  if (r.Text() == u".") {
    r.Next();
    name = r.Text(); // the part after the dot
    r.Next();
  }
  if (quote == u'\'') {
    // an account: the host part is no name of its own
    if (r.Text() == u"@") {
      r.Next();
      r.Next();
    } else if (r.Type() == LEX_VARIABLE) {
      r.Next();
    }
  }
  names << UnquoteName(name, quote);
}

// Words that may stand inside a FROM clause's table list; any other
// keyword ends it.
bool IsTableListWord(const TWordReader &r) {
  // Names in the list are no keywords and so need no entry here. WHERE or GROUP is a keyword that
  // is absent, and thereby ends the list.
  static const char *const words[] = {"AS",    "JOIN",  "ON",    "USING",   "LEFT",         "RIGHT",
                                      "INNER", "OUTER", "CROSS", "NATURAL", "STRAIGHT_JOIN"};
  for (const char *w : words)
    if (r.Is(w))
      return true;
  return false;
}

// Reads names separated by commas and stops at the first other token, so "a, db.b CASCADE" gives a
// and b. After a comma, a token that cannot be a name is passed over.
void ReadNames(TWordReader &r, QChar quote, QStringList &names) {
  if (r.AtEnd())
    return;
  ReadOneName(r, quote, names);
  while (r.Text() == u",") {
    r.Next();
    if (r.Type() == LEX_IDENT || (quote == u'\'' && r.Type() == LEX_STRING))
      ReadOneName(r, quote, names);
    else if (!r.AtEnd())
      r.Next();
  }
}

// The main verb after a WITH list: the first statement word outside the
// parentheses of the common table expressions.
bool SkipWithList(TWordReader &r) {
  // In WITH c AS (SELECT 1) UPDATE t the SELECT stands at depth 1 and is passed, while UPDATE at
  // depth 0 is the verb. The reader is left on that verb.
  int depth = 0;
  for (r.Next(); !r.AtEnd(); r.Next()) {
    if (r.Text() == u"(")
      ++depth;
    else if (r.Text() == u")")
      --depth;
    else if (depth == 0 && (r.Is("SELECT") || r.Is("VALUES") || r.Is("UPDATE") || r.Is("DELETE") ||
                            r.Is("INSERT")))
      return true;
  }
  return false;
}

// An empty text counts as blank.
bool IsBlank(const QString &text) {
  for (QChar c : text)
    if (!c.isSpace())
      return false;
  return true;
}

// Joins the names so that they can be told apart again: "a" and "b c" become a,"b c", and a quote
// inside a quoted item is doubled. An empty item is written as a pair of quotes, which also keeps
// the comma test on the result right for the next item.
QString CommaText(const QStringList &items) {
  QString result;
  for (const QString &item : items) {
    if (!result.isEmpty())
      result += u',';
    bool quote = item.isEmpty();
    for (QChar c : item)
      if (c.unicode() <= u' ' || c == u',' || c == u'"') {
        quote = true;
        break;
      }
    if (quote)
      result += u'"' + QString(item).replace(u'"', QLatin1String("\"\"")) + u'"';
    else
      result += item;
  }
  return result;
}

} // namespace

const TMyStatementTypeInfo &MyStatementTypeInfo(TMyStatementType type) {
  // The enum value is used as an index without a check, so a new type needs its row at the same
  // place in kTypeInfo.
  return kTypeInfo[int(type)];
}

// Expects upper-case text with a single space between two words. The type is written only when the
// text is found.
bool FindMyStatementKeyword(const QString &upperText, TMyStatementType &type) {
  const auto &d = KeywordDictionary();
  const auto it = d.constFind(upperText);
  if (it == d.constEnd())
    return false;
  type = it.value();
  return true;
}

// ---------------------------------------------------------------------------
// TMyStatement

TMyStatement::~TMyStatement() = default;

TMyObjectType TMyStatement::ObjectType() const {
  return kTypeInfo[int(FStatementType)].ObjectType;
}

// Sets the type together with its number and the unknown flag; assigning FStatementType directly
// would leave the other two behind.
void TMyStatement::SetStatementType(TMyStatementType type) {
  FStatementType = type;
  FIntStatementType = int(type);
  FUnknown = type == mystUnknown;
}

void TMyStatement::UpdateObjectName() {
  FObjectName = CommaText(FObjectNames);
}

void TMyStatement::SetSql(const QString &v) {
  // With a parser the text is not stored, as Sql() fetches it from the source. The argument then
  // serves for classification alone.
  if (!FParser)
    FSql = v;
  Classify(v);
}

QString TMyStatement::Sql() const {
  if (const auto *parser = dynamic_cast<const TMyParser *>(FParser))
    return parser->StatementSql(*this);
  return FSql;
}

QString TMyStatement::GetSqlStatement() const {
  // Returns the raw source range, where Sql() passes through StatementSql and loses its delimiter.
  if (FParser && SourceLength() > 0)
    return FParser->SourceText(FSourceBeginPos, SourceLength());
  return FSql;
}

bool TMyStatement::GetEmpty() const {
  // The parser adds no blank statement, so one with a source range has SQL.
  return SourceLength() <= 0 && FSql.trimmed().isEmpty();
}

bool TMyStatement::HasResult() const {
  return kTypeInfo[int(FStatementType)].HasResult;
}

// Neither a comment nor DELIMITER, which is a command to the client, is meant for the server.
bool TMyStatement::IsNonexecutable() const {
  return FStatementType == mystComment || FStatementType == mystDelimiter;
}

void TMyStatement::Reanalyze() {
  Classify(Sql());
}

// Takes off one closing delimiter and keeps the white space behind it. With "//" as delimiter and
// "SELECT 1//" followed by two spaces, end goes from 12 to 10 and at is 8, so the result is
// "SELECT 1" and the two spaces.
QString TMyStatement::TrimDelimiter(const QString &sql) const {
  if (FStatementType == mystDelimiter || FDelimiter.isEmpty() || sql.isEmpty())
    return sql;
  // Only a delimiter that ends the statement goes: one inside a literal of
  // a statement cut by the end of the text stays.
  qsizetype end = sql.size();
  while (end > 0 && sql.at(end - 1).isSpace())
    --end;
  const qsizetype at = end - FDelimiter.size();
  if (at < 0 || QStringView(sql).mid(at, FDelimiter.size()) != FDelimiter)
    return sql;
  QString result = sql;
  result.remove(at, FDelimiter.size());
  return result;
}

void TMyStatement::Assign(const TBaseStatement &source) {
  if (const auto *my = dynamic_cast<const TMyStatement *>(&source)) {
    FStatementType = my->FStatementType;
    FObjectNames = my->FObjectNames;
    FDelimiter = my->FDelimiter;
    FNoBackslashEscapes = my->FNoBackslashEscapes;
  }
  TBaseStatement::Assign(source);
  // A copy lives on after the parser's next pass: it reads nothing from it.
  FParser = nullptr;
  FIndex = -1;
}

std::unique_ptr<TBaseStatement> TMyStatement::Clone() const {
  auto copy = std::make_unique<TMyStatement>();
  copy->Assign(*this);
  return copy;
}

// Finds the type from the first one or two words and then reads the object names at the place that
// type puts them. Type and names are reset first, so a text that matches nothing ends as unknown
// with no names. Each way out updates the joined object name.
void TMyStatement::Classify(const QString &sourceText) {
  SetStatementType(mystUnknown);
  FObjectNames.clear();

  // Leading parentheses are dropped so that (SELECT 1) UNION (SELECT 2) is seen as a SELECT.
  qsizetype start = 0;
  while (start < sourceText.size() &&
         (sourceText.at(start) == u'(' || sourceText.at(start).isSpace()))
    ++start;
  const QString text = start ? sourceText.mid(start) : sourceText;

  // Within a parser its lexer is used, which carries the backslash mode in force. A statement
  // without one gets a lexer of its own for this call.
  std::unique_ptr<TMyLexer> ownLexer;
  TMyLexer *lexer = nullptr;
  if (auto *parser = dynamic_cast<TMyParser *>(FParser))
    lexer = parser->Lexer();
  if (!lexer) {
    ownLexer = std::make_unique<TMyLexer>();
    lexer = ownLexer.get();
  }
  TWordReader r(*lexer, text);

  // No word at all means the text holds nothing but comments or white space.
  if (r.AtEnd()) {
    SetStatementType(mystComment);
    UpdateObjectName();
    return;
  }
  if (r.Lexer().InComment() && r.Type() == LEX_KEYWORD) {
    SetStatementType(mystExtension);
    UpdateObjectName();
    return;
  }
  // WITH and VALUES return rows like the SELECT they stand for.
  if (r.Is("WITH") && !SkipWithList(r)) {
    // A WITH list without a main verb after it stays unknown.
    UpdateObjectName();
    return;
  }
  if (r.Is("VALUES")) {
    SetStatementType(mystSelect);
    UpdateObjectName();
    return;
  }

  TMyStatementType type = mystUnknown;
  const QString first = r.Text().toUpper();
  // One word is tried before two. After a one-word match such as UPDATE the reader still stands on
  // that word; after a two-word match such as DROP TABLE it stands on the second. The branches
  // below count their steps from there.
  if (!FindMyStatementKeyword(first, type)) {
    r.Next();
    if (first == u"CREATE" && r.Is("OR")) {
      // MariaDB's CREATE OR REPLACE stands before any object kind
      r.Next();
      r.SkipIf("REPLACE");
    }
    // With the clause skipped, CREATE DEFINER = root@localhost PROCEDURE p is looked up as "CREATE
    // PROCEDURE".
    if (r.Is("DEFINER"))
      SkipDefiner(r);
    if (r.AtEnd() || !FindMyStatementKeyword(first + u' ' + r.Text().toUpper(), type)) {
      UpdateObjectName();
      return;
    }
  }
  SetStatementType(type);

  switch (kTypeInfo[int(type)].Kind) {
  case mskCreate:
    switch (type) {
    case mystCreateTable:
      r.SkipIf("TEMPORARY");
      break;
    case mystCreateIndex:
      // In CREATE UNIQUE INDEX the reader stands on UNIQUE and has to move on to INDEX, so that
      // the common step below reaches the name.
      if (!r.Is("INDEX"))
        r.Next();
      break;
    case mystCreateView:
      // Passes over ALGORITHM, SQL SECURITY and similar parts, whatever their length.
      r.SkipUpTo("VIEW");
      break;
    case mystCreateUser:
      // Accounts are read with the single quote as quote character, so that host parts are
      // dropped, and therefore leave before the common path with its backquote.
      r.Next();
      r.SkipIf("IF");
      r.SkipIf("NOT");
      r.SkipIf("EXISTS");
      ReadNames(r, u'\'', FObjectNames);
      UpdateObjectName();
      return;
    case mystCreateLFG:
      // LOGFILE is followed by GROUP, which takes one step more than other objects.
      r.Next();
      break;
    default:
      break;
    }
    r.Next();
    r.SkipIf("IF");
    r.SkipIf("NOT");
    r.SkipIf("EXISTS");
    ReadNames(r, u'`', FObjectNames);
    break;
  case mskDrop:
    switch (type) {
    case mystDropUser:
      r.Next();
      r.SkipIf("IF");
      r.SkipIf("EXISTS");
      ReadNames(r, u'\'', FObjectNames);
      UpdateObjectName();
      return;
    case mystDropLFG:
      r.Next();
      break;
    case mystDropTable:
      r.SkipIf("TEMPORARY");
      break;
    default:
      break;
    }
    r.Next();
    r.SkipIf("IF");
    r.SkipIf("EXISTS");
    ReadNames(r, u'`', FObjectNames);
    break;
  case mskAlter:
    switch (type) {
    case mystAlterTable:
      r.SkipIf("IGNORE");
      // After this the reader is on TABLE for both ALTER TABLE and ALTER IGNORE TABLE.
      break;
    case mystAlterView:
      r.SkipUpTo("VIEW");
      break;
    case mystAlterUser:
      r.Next();
      ReadNames(r, u'\'', FObjectNames);
      UpdateObjectName();
      return;
    case mystAlterLFG:
      r.Next();
      break;
    default:
      break;
    }
    r.Next();
    ReadNames(r, u'`', FObjectNames);
    break;
  case mskData:
    switch (type) {
    case mystSelect: {
      r.SkipUpTo("FROM");
      // A SELECT without FROM, such as SELECT 1, keeps its type and gets no names.
      if (r.AtEnd())
        break;
      const int from = r.Lexer().TokEnd();
      r.Next();
      // Moves to the first keyword that cannot belong to the table list, or to the end. The text
      // between FROM and that point goes to ExtractTableNames, which also copes with joins and
      // aliases.
      while (!r.AtEnd() && (r.Type() != LEX_KEYWORD || IsTableListWord(r)))
        r.Next();
      QStringList aliases;
      TSqlParser::ExtractTableNames(text.mid(from - 1, r.Lexer().TokStart() - from), FObjectNames,
                                    aliases, dtMySql);
      break;
    }
    case mystUpdate:
    case mystInsert:
      // Steps over the verb and the keywords after it, so INSERT INTO t arrives at t.
      while (!r.AtEnd() && r.Type() == LEX_KEYWORD)
        r.Next();
      ReadNames(r, u'`', FObjectNames);
      break;
    case mystDelete:
      r.SkipUpTo("FROM");
      r.Next();
      ReadNames(r, u'`', FObjectNames);
      break;
    case mystHandler:
      r.Next();
      ReadNames(r, u'`', FObjectNames);
      // ReadNames leaves the reader behind the table name. A READ there makes it the variant that
      // returns rows, which HasResult then reports.
      if (r.Is("READ"))
        SetStatementType(mystHandlerReadData);
      break;
    case mystLoadData:
    case mystLoadXml:
      // Skips the file name and its options to the word before the target table.
      r.SkipUpTo("TABLE");
      r.Next();
      ReadNames(r, u'`', FObjectNames);
      break;
    case mystCallProcedure:
      r.Next();
      ReadNames(r, u'`', FObjectNames);
      break;
    default:
      break;
    }
    break;
  case mskMaintenance:
    r.Next();
    // One word may stand between the verb and TABLE, as LOCAL does in ANALYZE LOCAL TABLE t.
    if (!r.Is("TABLE")) {
      r.Next();
      if (!r.Is("TABLE")) {
        // ANALYZE before a statement runs it and answers with its plan, as
        // EXPLAIN does: rows to show, not a count of changed ones.
        SetStatementType(type == mystAnalyzeTable ? mystExplain : mystUnknown);
        break;
      }
    }
    r.Next();
    ReadNames(r, u'`', FObjectNames);
    break;
  case mskOther: {
    const TMyObjectType objectType = kTypeInfo[int(type)].ObjectType;
    // Statements such as SET, SHOW or GRANT have no single kind of named object here, so the words
    // after them are not taken as names.
    if (objectType != soPermissions && objectType != soMisc && objectType != soUnknown) {
      r.Next();
      ReadNames(r, u'`', FObjectNames);
    }
    break;
  }
  }
  UpdateObjectName();
}

TScriptStatementKind MyScriptStatementKind(const TBaseStatement *statement) {
  // The cast also gives null for a null argument, which ends as sskOther.
  const auto *st = dynamic_cast<const TMyStatement *>(statement);
  if (!st)
    return sskOther;
  switch (st->StatementType()) {
  case mystCreateDatabase:
    return sskCreateDatabase;
  case mystDropDatabase:
    return sskDropDatabase;
  case mystUseDatabase:
  case mystConnect:
    return sskConnect;
  default:
    return sskOther;
  }
}

// ---------------------------------------------------------------------------
// TMyCompileSequence

TMyCompileSequence::TMyCompileSequence(QObject *) {}

// Null when the item is missing or of another statement class.
std::shared_ptr<TMyStatement> TMyCompileSequence::MyItems(int index) const {
  return std::dynamic_pointer_cast<TMyStatement>(Items(index));
}

namespace {

struct TSetToken {
  int Type;
  QString Text;
};

bool SameText(const QString &text, const char *word) {
  return text.compare(QLatin1String(word), Qt::CaseInsensitive) == 0;
}

// The text of a string literal: the quotes (and an N or X before them) off.
// The names of sql_mode hold no escapes.
QString LiteralText(const QString &literal) {
  // N'ANSI' has 7 characters and its quote at 1, so 4 characters from position 2 are taken: ANSI.
  // With no quote, or nothing after it, the result is empty.
  qsizetype open = 0;
  while (open < literal.size() && literal.at(open) != u'\'' && literal.at(open) != u'"')
    ++open;
  if (open + 1 >= literal.size())
    return QString();
  return literal.mid(open + 1, literal.size() - open - 2);
}

} // namespace

// ---------------------------------------------------------------------------
// TMyParser

TMyParser::TMyParser() : FLexer(std::make_unique<TMyLexer>()) {
  FLexer->SetVersion(INT_MAX); // every versioned part counts
}

TMyParser::~TMyParser() = default;

std::shared_ptr<TMyStatement> TMyParser::GetMyStatement(int index) const {
  return std::dynamic_pointer_cast<TMyStatement>(GetStatement(index));
}

// Positions count from 1. The text of the statement parsed last is answered from memory when the
// range lies wholly within it; other ranges go to the base class, after the lock is released. An
// empty span never matches, since count must be above 0.
QString TMyParser::SourceText(qint64 pos, qint64 count) const {
  {
    QMutexLocker lock(&FSpanLock);
    if (count > 0 && pos >= FSpanBegin && pos + count <= FSpanBegin + FSpan.size())
      return FSpan.mid(pos - FSpanBegin, count);
  }
  return TBaseParser::SourceText(pos, count);
}

QString TMyParser::StatementSql(const TMyStatement &statement) const {
  return statement.TrimDelimiter(GetStatementSource(statement.FIndex));
}

// FNoBackslashEscapes is the mode a run begins with and DEFAULT returns to;
// FReadNoBackslashEscapes is the one in force at the current place in the script. A scanner
// already at work is not touched here, so the new value reaches it with the next StartParse.
void TMyParser::SetNoBackslashEscapes(bool value) {
  FNoBackslashEscapes = value;
  FLexer->SetNoBackslashEscapes(value);
}

// Follows the assignments of one SET statement from left to right as far as they bear on backslash
// escapes. It restarts the parser's lexer, so it may run only after Classify is done with it.
// Statements that do not begin with SET change nothing.
void TMyParser::FollowSqlMode(const QString &text) {
  TWordReader r(*FLexer, text);
  if (!r.Is("SET"))
    return;
  r.Next();
  // SET STATEMENT ... FOR changes the mode of its own statement only.
  if (r.Is("STATEMENT"))
    return;
  // The sql_mode a value gives; none when the value is not one that can be
  // known from the text (an expression, a number).
  auto valueOf = [&](std::vector<TSetToken> value) -> std::optional<bool> {
    // Each round takes off one enclosing pair, so (('ANSI')) needs two.
    while (value.size() >= 2 && value.front().Text == u"(" && value.back().Text == u")")
      value = std::vector<TSetToken>(value.begin() + 1, value.end() - 1);
    // a character set introducer: _utf8mb4'...'
    if (value.size() == 2 && value[0].Text.startsWith(u'_') && value[1].Type == LEX_STRING)
      value.erase(value.begin());
    if (value.size() == 1 && value[0].Type == LEX_STRING)
      return EscapeModeForSqlMode(LiteralText(value[0].Text)) == emNoBackslashEscapes;
    // The lexer may split a name like @@session.sql_mode into several tokens; joined and in lower
    // case, it compares as one text.
    QString expression;
    for (const TSetToken &t : value)
      expression += t.Text;
    expression = expression.toLower();
    if (expression == u"default" || expression == u"@@global.sql_mode")
      return FNoBackslashEscapes;
    if (expression == u"@@sql_mode" || expression == u"@@session.sql_mode" ||
        expression == u"@@local.sql_mode")
      return FReadNoBackslashEscapes;
    // Dumps save and restore the mode this way: SET @old = @@sql_mode stores the current flag
    // under "old", and a later SET sql_mode = @old finds it again.
    if (expression.startsWith(u'@') && !expression.startsWith(QLatin1String("@@"))) {
      const auto saved = FSavedSqlModes.constFind(expression.mid(1));
      if (saved != FSavedSqlModes.constEnd())
        return *saved;
    }
    return std::nullopt;
  };
  // A scope word holds for the assignments after it until the next one.
  bool session = true;
  auto assign = [&](const std::vector<TSetToken> &tokens) {
    size_t i = 0;
    // A token that is already a variable cannot be a scope word. SET GLOBAL a = 1, b = 2 applies
    // GLOBAL to both, because session lives outside this lambda.
    if (i < tokens.size() && tokens[i].Type != LEX_VARIABLE) {
      const QString &word = tokens[i].Text;
      if (SameText(word, "GLOBAL") || SameText(word, "PERSIST") || SameText(word, "PERSIST_ONLY")) {
        session = false;
        ++i;
      } else if (SameText(word, "SESSION") || SameText(word, "LOCAL")) {
        session = true;
        ++i;
      }
    }
    QString target;
    for (; i < tokens.size(); ++i) {
      const QString &t = tokens[i].Text;
      if (t == u"=" || t == u":=")
        break;
      // The assignment sign may arrive as two tokens. The index moves on to "=", so that the value
      // starts behind it in either case.
      if (t == u":" && i + 1 < tokens.size() && tokens[i + 1].Text == u"=") {
        ++i;
        break;
      }
      target += t.startsWith(u'`') ? DequoteName(t, u'`') : t;
    }
    if (i >= tokens.size())
      return; // SET NAMES, CHARACTER SET, PASSWORD FOR ...: no assignment
    const std::vector<TSetToken> value(tokens.begin() + qsizetype(i) + 1, tokens.end());
    target = target.toLower();
    bool targetSession = session;
    if (target.startsWith(QLatin1String("@@"))) {
      target = target.mid(2);
      // An @@ name carries its own scope and ignores the word before it: @@sql_mode means the
      // session even after GLOBAL.
      targetSession = true;
      for (const char *scope : {"global.", "persist.", "persist_only."})
        if (target.startsWith(QLatin1String(scope))) {
          targetSession = false;
          target = target.mid(qstrlen(scope));
        }
      for (const char *scope : {"session.", "local."})
        if (target.startsWith(QLatin1String(scope)))
          target = target.mid(qstrlen(scope));
    } else if (target.startsWith(u'@')) {
      // a user variable: what it holds, when that is a sql_mode
      if (const std::optional<bool> mode = valueOf(value))
        FSavedSqlModes.insert(target.mid(1), *mode);
      else
        FSavedSqlModes.remove(target.mid(1));
      return;
    }
    // Global and persisted changes do not affect the running session and are ignored. An unknown
    // value leaves the current mode in place.
    if (target == u"sql_mode" && targetSession)
      if (const std::optional<bool> mode = valueOf(value))
        FReadNoBackslashEscapes = *mode;
  };
  std::vector<TSetToken> tokens;
  // A comma inside parentheses, as in CONCAT(@@sql_mode, ',ANSI'), belongs to the value and must
  // not split the assignment.
  int depth = 0;
  for (; !r.AtEnd(); r.Next()) {
    const QString &t = r.Text();
    // the end of a version comment the statement stands in
    if (r.Type() == LEX_DELIM && (t == u"*/" || t == u"*" || t == u"/") && depth == 0 &&
        !r.Lexer().InComment())
      continue;
    if (t == u"(")
      ++depth;
    else if (t == u")")
      --depth;
    if (depth == 0 && t == u",") {
      assign(tokens);
      tokens.clear();
      continue;
    }
    tokens.push_back({r.Type(), t});
  }
  // The last assignment has no comma after it and is handled here.
  assign(tokens);
}

// Puts all state of an earlier run back to its beginning: backslash mode, saved variables,
// remembered span, scanner and offsets.
void TMyParser::StartParse(TStream *source, TCharsetType encoding) {
  TBaseParser::StartParse(source, encoding);
  FReadNoBackslashEscapes = FNoBackslashEscapes;
  // An earlier script may have left the lexer in another mode through its SET statements.
  FLexer->SetNoBackslashEscapes(FNoBackslashEscapes);
  FSavedSqlModes.clear();
  {
    QMutexLocker lock(&FSpanLock);
    FSpanBegin = 0;
    FSpan.clear();
  }
  FScanner = std::make_unique<TZMySqlScanner>();
  FScanner->SetShowEol(true);
  FScanner->SetShowComment(true);
  FScanner->SetShowKeyword(false);
  FScanner->SetSkipInitialEmptyLines(true);
  FScanner->SetKeepSQLFormatting(true);
  FScanner->SetNoBackslashEscapes(FNoBackslashEscapes);
  // Lets the scanner ask for more text when a statement goes beyond the buffer. Capturing this is
  // fine as long as the parser owns the scanner.
  FScanner->OnAppend = [this](QString &text, int) { return ReadMore(text); };
  FScannerBufferOffset = 0;
  const QString first = TBaseParser::SourceText(1, WindowSize);
  // The next position to read, counted from 1: after a first piece of 100 characters it is 101.
  FReadPos = 1 + first.size();
  FSourceExhausted = first.isEmpty();
  FScanner->SetBuffer(first);
  FScannerBufferLength = first.size();
}

// Adds text at the end of the scanner's buffer, so positions in it and the buffer offset stay
// valid. An empty read marks the source as exhausted, after which the length comes back unchanged.
int TMyParser::ReadMore(QString &text) {
  if (!FSourceExhausted) {
    const QString more = TBaseParser::SourceText(FReadPos, GrowSize);
    FSourceExhausted = more.isEmpty();
    FReadPos += more.size();
    FScannerBufferLength += more.size();
    text += more;
  }
  return int(text.size());
}

// Also false before StartParse and after FinishParse, when there is no scanner.
bool TMyParser::HasMoreToParse() const {
  return FScanner && !FScanner->Eof() && !StopRequested();
}

// Drops the part of the buffer already read and fills up to WindowSize, which keeps memory bounded
// on long scripts. It acts when a full window has been read past SlidePosition or when ReadMore
// has grown the buffer beyond WindowSize.
void TMyParser::SlideWindow() {
  const QString &buffer = FScanner->Buffer();
  const int pos = FScanner->BufferPos();
  if (!((buffer.size() == WindowSize && pos > SlidePosition) || buffer.size() > WindowSize))
    return;
  // BufferPos counts from 1. At position 101 the first 100 characters go and the offset rises by
  // 100, so offset plus position still gives the place in the source.
  QString rest = buffer.mid(pos - 1);
  FScannerBufferOffset += pos - 1;
  if (rest.size() < WindowSize && !FSourceExhausted) {
    const QString more = TBaseParser::SourceText(FReadPos, WindowSize - rest.size());
    FSourceExhausted = more.isEmpty();
    FReadPos += more.size();
    rest += more;
  }
  // Taken before the buffer is replaced and set again afterwards, so that line numbers keep
  // counting from the start of the script.
  const int line = FScanner->BufferLine();
  FScanner->SetBuffer(rest);
  FScanner->SetBufferLine(line);
  FScannerBufferLength = rest.size();
}

// Extracts one statement, classifies it and adds it to the list. A blank piece adds nothing but
// still lets the window slide, so a call may end without a new statement.
void TMyParser::ParseNext() {
  int pos = 0, keywordPos = 0, keywordLine = 0;
  qint64 length = 0, line = 0;
  // The text only classifies: its line breaks need no adjusting.
  const QString text =
      FScanner->ExtractStatement(pos, length, line, keywordPos, keywordLine, false);
  std::shared_ptr<TMyStatement> statement;
  if (length > 0 && !IsBlank(text)) {
    statement = std::make_shared<TMyStatement>();
    // The count before AddStatement is the index the statement is going to have. StatementSql
    // relies on it to find the source.
    statement->FIndex = StatementCount();
    statement->SetParser(this);
    // With an offset of 100 and position 5 the statement begins at 105. For a length of 10 the end
    // is set to 115, the place just behind it.
    const qint64 begin = pos + FScannerBufferOffset;
    statement->SetSourceBeginPos(begin);
    statement->SetSourceEndPos(begin + length);
    statement->SetSourceLine(int(line));
    const QString &delimiter = FScanner->Delimiter();
    statement->SetDelimiter(delimiter.isEmpty() ? QStringLiteral(";") : delimiter);
    // The mode under which this statement was read. It is stored before FollowSqlMode runs, so a
    // SET sql_mode keeps the old mode and the next statement gets the new one.
    statement->SetNoBackslashEscapes(FReadNoBackslashEscapes);
    {
      QMutexLocker lock(&FSpanLock);
      // Keeps the raw text for SourceText. It has to be copied before SlideWindow replaces the
      // buffer.
      FSpanBegin = begin;
      FSpan = FScanner->Buffer().mid(pos - 1, length);
    }
    statement->SetSql(text);
    const TMyStatementType type = statement->StatementType();
    // Extensions are included because dumps wrap SET statements in versioned comments.
    if (type == mystSet || type == mystExtension) {
      FollowSqlMode(text);
      // Scanner and lexer change together: the scanner decides where the next literal ends and the
      // lexer reads the words of that statement.
      FScanner->SetNoBackslashEscapes(FReadNoBackslashEscapes);
      FLexer->SetNoBackslashEscapes(FReadNoBackslashEscapes);
    }
  }
  // Comes after the last use of pos, which counts within the old buffer.
  SlideWindow();
  if (statement)
    AddStatement(statement);
}

void TMyParser::FinishParse() {
  // From here on HasMoreToParse gives false until the next StartParse.
  FScanner.reset();
  TBaseParser::FinishParse();
}
