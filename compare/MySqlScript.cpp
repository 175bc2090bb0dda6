#include "compare/MySqlScript.h"

#include "compare/engine/DbComparerTypes.h"
#include "metadata/MySQLMeta.h"
#include "metadata/MySQLParser.h"
#include "sqllang/SqlTextRoutines.h"

namespace {

// Statements whose text the server keeps as the object's body: their lines
// end as the command-line client sends them (LF), whatever the script file
// has, so that a script written with CR LF gives the bodies it was made from.
bool KeepsItsText(TMyStatementType type) {
  switch (type) {
  case TMyStatementType::mystCreateTrigger:
  case TMyStatementType::mystCreateView:
  case TMyStatementType::mystAlterView:
  case TMyStatementType::mystCreateProcedure:
  case TMyStatementType::mystCreateStoredFunction:
  case TMyStatementType::mystCreateEvent:
  case TMyStatementType::mystAlterEvent:
    return true;
  default:
    return false;
  }
}

} // namespace

TMySqlScript::TMySqlScript() {
  OnGetStatementType = [](TBaseStatement *statement) { return MyScriptStatementKind(statement); };
}

TMySqlScript::~TMySqlScript() = default;

std::unique_ptr<TBaseParser> TMySqlScript::CreateScriptParser() {
  auto parser = std::make_unique<TMyParser>();
  // the statements end where the session that runs them ends them
  const auto *db = qobject_cast<TMyDatabase *>(Database());
  const TMySqlEscapeMode mode = FEscapeMode ? *FEscapeMode
                                : db        ? db->EscapeMode()
                                            : emBackslashEscapes;
  parser->SetNoBackslashEscapes(mode == emNoBackslashEscapes);
  return parser;
}

void TMySqlScript::DoExecuteStatement(TBaseStatement &statement, const QString &sql) {
  auto *db = qobject_cast<TMyDatabase *>(Database());
  if (!db)
    throw EMetaError(DatabaseNotOpenedText(QString()));
  if (!db->Active())
    db->Connect();
  FQueryProcessId = db->ThreadId();
  if (statement.IsNonexecutable())
    return;
  const auto *my = dynamic_cast<const TMyStatement *>(&statement);
  const QString text = my ? my->TrimDelimiter(sql) : sql;
  // a lone delimiter leaves nothing to send
  if (text.trimmed().isEmpty())
    return;
  // The server ends a line comment at a line feed only: the lines of a
  // script written with CR alone go as LF, or a comment would take the
  // statement behind it along (the strings keep their own line breaks).
  const bool backslashEscapes =
      my ? !statement.NoBackslashEscapes()
         : (FEscapeMode ? *FEscapeMode : db->EscapeMode()) == emBackslashEscapes;
  db->ExecQuery((my && KeepsItsText(my->StatementType())) || HasLoneCarriageReturn(text)
                    ? ScriptLineEnds(text, u"\n", backslashEscapes)
                    : text);
  FQueryProcessId = db->ThreadId(); // a lost session may have been reopened
  const QString created = DatabaseNameOf(statement);
  if (my && my->StatementType() == TMyStatementType::mystCreateDatabase &&
      Options().Contains(bsoAutoConnect) && !created.isEmpty())
    db->ExecQuery(QStringLiteral("USE %1;").arg(QuoteMySqlIdentifier(created)));
}

TManagerDatabase *TMySqlScript::GetDatabaseForStatement(TBaseStatement &statement,
                                                        TScriptStatementKind kind, bool &created) {
  created = false;
  auto *scriptDb = qobject_cast<TManagerDatabase *>(Database());
  if (kind != sskCreateDatabase || !Repository() || !scriptDb)
    return scriptDb;
  const QString name = DatabaseNameOf(statement);
  if (name.isEmpty() || FindDatabaseOnScriptServer(name))
    return scriptDb;
  TManagerDatabase *made = Repository()->RegisterDatabase();
  made->AssignProperties(scriptDb);
  made->SetErroneous(false);
  made->SetName(name);
  QString alias;
  if (OnGetAlias)
    OnGetAlias(this, made, &statement, alias);
  made->SetAlias(alias);
  created = true;
  return made;
}

QString TMySqlScript::DatabaseNameOf(const TBaseStatement &statement) const {
  if (const auto *my = dynamic_cast<const TMyStatement *>(&statement))
    return my->ObjectNames().value(0).trimmed();
  return TBaseScript::DatabaseNameOf(statement);
}

void TMySqlScript::DoScriptFinished(bool) {
  FQueryProcessId = 0;
}
