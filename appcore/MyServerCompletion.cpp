// Completion, links, aliases and editor commands of the MySQL kind.

#include "appcore/MyServer.h"
#include "appcore/ObjectTypeImages.h"
#include "appcore/SqlSyntaxAnalysis.h"
#include "dataaccess/dataset/ZMySqlQuery.h"
#include "editorcore/EditorCodeCompletionStyles.h"
#include "editorcore/KeyMapping.h"
#include "editorcore/SyntAnalyzer.h"
#include "foundation/localization/MetaFrameworkServices.h"

#include <QScopeGuard>
#include <QSet>

#include <functional>

namespace {

// One row drives three places: the key mapping registers it, IsEnableKeyCommand finds its
// completion kind, and ExecExtraCommands runs it.
struct TQuickCodeCommand {
  int Command;
  const char *CaptionIdent;
  const char *Caption;
  const char *DescriptionIdent;
  const char *Description;
  quint16 Key; // with Ctrl+Alt
  int Kind;    // the completion kind; -1 for the SQL assistant command
};

// The ids 1990 to 1999 are tested as one closed range by IsEnableKeyCommand and ExecExtraCommands,
// and 1989 has its own branch in the latter. A row with an id outside that range would be
// registered with its key but would do nothing when run until it gets a branch too.
constexpr TQuickCodeCommand QuickCodeCommands[] = {
    {1999, "sFields", "Fields", "sShowTableFields", "Show fields", 'C', 203},
    {1998, "sSQLFunctions", "SQL functions", "sShowSQLFunctions", "Show SQL functions", 'U', 202},
    {1997, "sProcedures", "Procedures", "sShowProcedures", "Show procedures", 'P', 26},
    {1996, "sFunctions", "Functions", "sShowFunctions", "Show functions", 'N', 27},
    {1995, "sViews", "Views", "sShowViews", "Show views", 'V', 28},
    {1994, "sSQLKeyWords", "SQL keywords", "sShowSQLKeyWords", "Show SQL keywords", 'S', 200},
    {1993, "sTables", "Tables", "sShowTables", "Show tables", 'T', 2},
    {1992, "sUDFs", "UDFs", "sShowUDFs", "Show user-defined functions", 'D', 3},
    {1991, "sTriggers", "Triggers", "sShowTriggers", "Show triggers", 'G', 60},
    {1990, "sScheduledEvents", "Scheduled Events", "sShowEvents", "Show events", 'E', 137},
    {1989, "sTableInAssistant", "Select table", "sShowTableInAssistant",
     "Select table in SQL Assistant", 13, -1}};

// The answer -1 means either an unknown command or the row of 1989, so callers check the id range
// before they rely on it.
int CompletionKindOfCommand(int command) {
  for (const TQuickCodeCommand &c : QuickCodeCommands)
    if (c.Command == command)
      return c.Kind;
  return -1;
}

// The object of a kind in the database by name, for completion hints.
TMetaObject *HintObject(TMyDatabase *db, int kind, const QString &name) {
  // Kinds without a case, such as 3, 60 or 203, give nullptr, which the caller turns into an empty
  // hint.
  TMetaItemsCollection *coll = nullptr;
  switch (kind) {
  case 2:
    coll = db->Tables();
    break;
  case 26:
    coll = db->Procedures();
    break;
  case 27:
    coll = db->Functions();
    break;
  case 28:
    coll = db->Views();
    break;
  case 137:
    coll = db->Events();
    break;
  default:
    return nullptr;
  }
  // Only the names are brought up to date here; the object found may still be unloaded, so the
  // caller refreshes it before reading its details.
  coll->RefreshNamesIfNeed();
  return coll->FindByName(name);
}

} // namespace

void TMyServer::FillLinks(TStrings *LinkList, TMetaDatabase *DB) {
  if (!LinkList)
    return;
  LinkList->BeginUpdate();
  // The guard pairs EndUpdate with BeginUpdate on each of the early returns below.
  auto end = qScopeGuard([LinkList] { LinkList->EndUpdate(); });
  // Cleared before the database is checked, so a database of another kind or one not shown as
  // connected leaves an empty list rather than the previous links.
  LinkList->Clear();
  auto *db = qobject_cast<TMyDatabase *>(DB);
  if (!db)
    return;
  // Links are shown only for a database the explorer shows as connected.
  if (!Links().DatabaseNodeImage || Links().DatabaseNodeImage(db) != 0)
    return;
  for (TMetaNamedItemCollection *coll : std::initializer_list<TMetaNamedItemCollection *>{
           db->Tables(), db->UDFs(), db->Procedures(), db->Functions(), db->Views(), db->Events()})
    FillLinksOfCollection(LinkList, coll, db);
}

void TMyServer::AddObjectsToAutoComplete(const QString &ObjName, int, TStrings *List,
                                         TStrings *Display, bool ClearLists) {
  if (!List)
    return;
  // Clearing comes before the lookup: with ClearLists an empty or unknown name leaves both lists
  // empty, without it they stay as they were.
  if (ClearLists) {
    List->Clear();
    if (Display)
      Display->Clear();
  }
  TMyDatabase *db = FMyCurrentDatabase;
  if (ObjName.isEmpty() || !db)
    return;
  TMyMetaItem *owner = nullptr;
  TMyFields *fields = nullptr;
  // Tables are searched first, and the names of the views are refreshed only when no table
  // matches.
  db->Tables()->RefreshNamesIfNeed();
  if (TMyTable *table = db->Tables()->FindByName(ObjName)) {
    owner = table;
    fields = table->Fields();
  } else {
    db->Views()->RefreshNamesIfNeed();
    if (TMyView *view = db->Views()->FindByName(ObjName)) {
      owner = view;
      fields = view->Fields();
    }
  }
  if (!fields)
    return;
  // The columns are read with their table or view.
  owner->RefreshIfNeed();
  const QString tag = CompletionImageTag(4);
  // List and Display get one line each per column, in the same order.
  // AddCurTableFieldsToAutoComplete uses one index for both and depends on this.
  for (int i = 0; i < fields->Count(); ++i) {
    const QString name = fields->GetItems(i)->Name();
    List->Add(name);
    if (Display)
      Display->Add(tag + name);
  }
}

bool TMyServer::GetParameters(TStrings *List, const QString &ProcedureName) {
  TServObjServer::GetParameters(List, ProcedureName);
  if (!List)
    return false;
  // The hint names and the routine names are compared without backticks, so a quoted name has to
  // lose them first.
  const QString name = DequoteIfQuoted(ProcedureName, QLatin1Char('`'));
  const TStringList &hints = MyParameterHints();
  for (int i = 0; i < hints.Count(); ++i)
    if (hints.Names(i).compare(name, Qt::CaseInsensitive) == 0) {
      // The built-in hints win over a stored routine of the same name. A hint stored as "a;b" is
      // added as "a, b".
      List->Add(hints.ValueFromIndex(i).replace(QLatin1Char(';'), QLatin1String(", ")));
      return true;
    }
  TMyDatabase *db = FMyCurrentDatabase;
  // Stored routines are looked up only while the list is still empty; lines already in it end the
  // search with false.
  if (List->Count() != 0 || !db)
    return false;
  db->Functions()->RefreshNamesIfNeed();
  // A function is preferred to a procedure of the same name, since procedures are tried only when
  // no function is found.
  TMyStoredObject *routine = db->Functions()->FindByName(name);
  if (!routine) {
    db->Procedures()->RefreshNamesIfNeed();
    routine = db->Procedures()->FindByName(name);
  }
  if (!routine)
    return false;
  routine->RefreshIfNeed();
  QStringList params;
  for (int i = 0; i < routine->Params()->Count(); ++i) {
    const TMyParameter *p = routine->Params()->GetItems(i);
    // OUT parameters are left out: a procedure with IN a and OUT b shows a alone.
    if (p->ParamType == myptOut)
      continue;
    params.append(p->Name + QStringLiteral(" : ") + TMyField::GetFieldTypeAsString(p->DataType));
  }
  // A routine without parameters to show still adds one line, an empty one, and answers true,
  // which tells it apart from an unknown name.
  List->Add(params.join(QLatin1String(", ")));
  return true;
}

namespace {

// The statement at the caret (its range index), -1 when the caret is in none.
int StatementAtCaret(ISqlSyntaxAnalysis *Memo) {
  int pos = Memo->CaretPos();
  // The start of the token before the caret stands in for the caret, so a caret in the blank after
  // a word still counts as being in that word's statement. With no such token the caret position
  // itself is used.
  const int prior = Memo->PriorTokenAt(pos);
  if (prior >= 0)
    pos = Memo->TokenStartPos(prior);
  return Memo->MaxRangeIndexAtPosByRule(pos, QStringLiteral("Statement Start"));
}

// Visit(first, last token) for each table list of the statement.
void ForEachTableList(ISqlSyntaxAnalysis *Memo, int Statement,
                      const std::function<void(int, int)> &Visit) {
  const TSqlSyntaxRange &stmt = Memo->Range(Statement);
  // A statement whose end was not found has a negative EndToken and is taken to run to the end of
  // the text, as happens while it is still being typed.
  const int stmtEnd =
      stmt.EndToken >= 0 ? Memo->TokenEndPos(stmt.EndToken) : std::numeric_limits<int>::max();
  for (int r = Statement + 1; r < Memo->RangeCount(); ++r) {
    const TSqlSyntaxRange &range = Memo->Range(r);
    // Stopping here relies on the ranges being ordered by their start: the first one past the
    // statement ends the scan.
    if (range.StartToken >= 0 && Memo->TokenStartPos(range.StartToken) > stmtEnd)
      break;
    // Lists without a valid first and last token are skipped, because the visitors read the text
    // of each token between the two.
    if (range.RuleName != QLatin1String("Table List Start") || range.StartToken < 0 ||
        range.EndToken < 0 || range.EndToken >= Memo->TokenCount())
      continue;
    Visit(range.StartToken, range.EndToken);
  }
}

// Indexes outside the token list answer false, so callers may pass t - 1 or t + 1 without a check.
bool IsFullStop(ISqlSyntaxAnalysis *Memo, int Token) {
  return Token >= 0 && Token < Memo->TokenCount() && Memo->TokenText(Token) == u".";
}

} // namespace

int TMyServer::GetAliases(ISqlSyntaxAnalysis *Memo, TStrings *List, TStrings *Tables) {
  if (!Memo || !List)
    return -1;
  const int statement = StatementAtCaret(Memo);
  // On -1 the lists keep their old content; they are cleared only once a statement is found.
  if (statement < 0)
    return -1;
  List->Clear();
  if (Tables)
    Tables->Clear();
  ForEachTableList(Memo, statement, [&](int first, int last) {
    // Tokens are walked from the last to the first, so the aliases of one table list are added in
    // reverse order of the text.
    for (int t = last; t >= first; --t) {
      if (Memo->TokenTypeName(t) != QLatin1String("Alias"))
        continue;
      const QString alias = DeleteQuotes(Memo->TokenText(t));
      // Without Tables each alias is taken, including that of a subquery.
      if (!Tables) {
        List->Add(alias);
        continue;
      }
      // In "film AS f" the step back from f meets the keyword AS and goes one further to film; in
      // "film f" it meets film at once.
      int before = t - 1;
      if (before >= 0 && Memo->TokenTypeName(before) == QLatin1String("Keyword"))
        --before;
      // An alias and its table are added together or not at all, which keeps List and Tables
      // parallel. An alias after a closing bracket has no identifier before it and is left out.
      if (before >= 0 && Memo->TokenTypeName(before) == QLatin1String("Identifier")) {
        Tables->Add(DeleteQuotes(Memo->TokenText(before)));
        List->Add(alias);
      }
    }
  });
  return statement;
}

void TMyServer::AddCurTableFieldsToAutoComplete(ISqlEditFrame *Frame, TStrings *List,
                                                TStrings *Display) {
  ISqlSyntaxAnalysis *memo = Frame ? Frame->SyntaxAnalysis() : nullptr;
  TMyDatabase *db = FMyCurrentDatabase;
  if (!memo || !List || !db)
    return;
  // The names in the table lists: "film", "sakila.film" of this database;
  // a name after a full stop of another qualifier is another database's.
  const int statement = StatementAtCaret(memo);
  if (statement < 0)
    return;
  QStringList tables;
  ForEachTableList(memo, statement, [&](int first, int last) {
    for (int t = first; t <= last; ++t) {
      // In "sakila.film" the token sakila is skipped because a full stop follows it; film is kept
      // if the token two places back is the current database.
      if (memo->TokenTypeName(t) != QLatin1String("Identifier") || IsFullStop(memo, t + 1))
        continue;
      if (IsFullStop(memo, t - 1) &&
          DeleteQuotes(memo->TokenText(t - 2)).compare(db->Name(), Qt::CaseInsensitive) != 0)
        continue;
      // "Item" and "item" are two tables where the server keeps their case
      const QString name = DeleteQuotes(memo->TokenText(t));
      // A table named twice, as in a self join, is read once.
      if (!tables.contains(name,
                           db->LowerCaseTableNames() ? Qt::CaseInsensitive : Qt::CaseSensitive))
        tables << name;
    }
  });
  // A column that two of the tables have is listed once.
  QSet<QString> seen;
  for (const QString &table : tables) {
    TStringList names, lines;
    // The lists are local to each table, so clearing them does not touch the caller's List, which
    // is only appended to. A name that is neither a table nor a view yields nothing.
    AddObjectsToAutoComplete(table, 2, &names, &lines, true);
    for (int i = 0; i < names.Count(); ++i) {
      // Column names are compared in lower case, and the spelling of the first table that has the
      // column is kept.
      if (seen.contains(names.Get(i).toLower()))
        continue;
      seen.insert(names.Get(i).toLower());
      List->Add(names.Get(i));
      if (Display)
        Display->Add(lines.Get(i));
    }
  }
}

QString TMyServer::GetAutoCompleteInfoString(TMetaDatabase *DB, const QString &DispString) {
  auto *db = qobject_cast<TMyDatabase *>(DB);
  if (!DB)
    return QString();
  // The literal stands for two backslashes and a t. The kind is the number between the first two
  // characters and this mark: with 26 there, tab is 4 and mid(2, 2) gives "26".
  const int tab = DispString.indexOf(QLatin1String("\\\\t"));
  if (tab < 0)
    return QString();
  bool ok = false;
  int kind = DispString.mid(2, tab - 2).toInt(&ok);
  // An unreadable number becomes -1, for which HintObject finds nothing, so the hint is empty.
  if (!ok)
    kind = -1;
  const QString name = DispString.mid(DispString.lastIndexOf(QLatin1Char('\\')) + 1);
  if (name.isEmpty())
    return QString();
  // Keyword and function texts come from the built-in tables, so this branch stands before the
  // test for a MySQL database. The name must match in case as well.
  if (kind == 200 || kind == 202) {
    for (const TFunxInfo &info : kind == 200 ? MyKeywordInfos() : MyFunctionInfos())
      if (name == QLatin1String(info.Name))
        return QString::fromUtf8(info.Info);
    return QString();
  }
  if (!db)
    return QString();
  TMetaObject *obj = HintObject(db, kind, name);
  if (!obj)
    return QString();
  // The lookup refreshed names only; the comment is read after the object itself is loaded.
  if (!obj->Refreshed())
    obj->Refresh();
  return obj->Comment().trimmed();
}

bool TMyServer::IsEnableKeyCommand(int Command) {
  if (!TServObjServer::IsEnableKeyCommand(Command))
    return false;
  // For other commands, 1989 among them, the answer of the base class stands.
  if (Command < 1990 || Command > 1999)
    return true;
  if (!ActiveCompletionStyles())
    return true;
  // The fields' lines carry the picture of a field, and so does their style
  // ("Fields"); 203 names their kind of list only.
  const int kind = CompletionKindOfCommand(Command);
  const int image = kind == 203 ? GetObjectTypeImageIndex(ImageIndexToObjectType(kind)) : kind;
  const TEditorCodeCompletionStyle *style = FindCompletionStyle(image);
  // A kind without a completion style is disabled just like one whose style is switched off.
  return style && style->Enabled();
}

void TMyServer::KeyMappingGetExtraCommands(QObject *, TsqlCommands *Commands) {
  if (!Commands)
    return;
  for (const TQuickCodeCommand &c : QuickCodeCommands)
    AddEditorCommand(Commands, c.Command, QLatin1String(c.CaptionIdent), QLatin1String(c.Caption),
                     QLatin1String(c.DescriptionIdent), QLatin1String(c.Description),
                     QStringLiteral("sQuickCode"), QStringLiteral("Quick Code"),
                     {MakeShortKey(c.Key, ksCtrl | ksAlt)});
}

void TMyServer::ExecExtraCommands(ISqlEditFrame *Frame, int CommandID, const QVariant &) {
  if (!Frame)
    return;
  if (CommandID == 1989) {
    // The link is an optional hook; when it is not set, the command does nothing.
    if (Links().SelectTableInAssistant)
      Links().SelectTableInAssistant(Frame->Database(), DeleteQuotes(Frame->CurrentWord()));
    return;
  }
  if (CommandID < 1990 || CommandID > 1999)
    return;
  // The kind has to be set before the editor command below runs, so that it is in place when the
  // command is carried out.
  Frame->SetForcedAutoComplete(CompletionKindOfCommand(CommandID));
  Frame->ExecEditorCommand(1009);
}

void TMyServer::FillSQLKeywords(QObject *AParser, TMetaRepository *ARepository) {
  auto *analyzer = qobject_cast<TSyntAnalyzer *>(AParser);
  if (!analyzer || !ARepository)
    return;
  for (const char *rule :
       {"Datatype Tag", "Keyword Candidate Tag", "Keyword Candidate Non-Reserved Tag"})
    CopyLexerTagList(analyzer, ARepository, QLatin1String(rule), false);
  CopyLexerTagList(analyzer, ARepository, QStringLiteral("Function Tag"), true);
  // Both lists are sorted once, after the last tag list has been copied.
  ARepository->KeyWords()->Sort();
  ARepository->Functions()->Sort();
}

QString TMyServer::GetEditorOptionsSample() {
  return QStringList{QStringLiteral("CREATE TABLE table1("),
                     QStringLiteral("  int_field INT(11) NOT NULL default 0, "),
                     QStringLiteral("  char_field CHAR(25) NOT NULL default 'ABC'"),
                     QStringLiteral(")TYPE=MyISAM;"),
                     QString(),
                     QStringLiteral("/* comment */"),
                     QStringLiteral("CREATE INDEX int_field ON table1 (int_field);")}
      .join(QLatin1String("\r\n"));
}

bool TMyServer::IsJsonField(const TField *Field) {
  auto *memo = dynamic_cast<const TZWideMemoField *>(Field);
  if (!memo)
    return false;
  // The server's type name is available only through the MySQL query's field description, so a
  // field of another kind of data set is never reported as JSON.
  auto *query = qobject_cast<TZMySqlQuery *>(Field->DataSet());
  if (!query)
    return false;
  const TFieldDesc *desc = query->FieldDescOf(Field);
  return desc && desc->TypeName.compare(QLatin1String("JSON"), Qt::CaseInsensitive) == 0;
}

bool TMyServer::IsBlobForEditor(const TField *Field) {
  // JSON is ruled out first, because the tests below could otherwise accept it as a wide memo.
  if (!Field || IsJsonField(Field))
    return false;
  // Wide strings count only above a size of 100: one of 100 does not, one of 101 does.
  return TServObjServer::IsBlobForEditor(Field) || Field->DataType() == ftWideMemo ||
         (Field->DataType() == ftWideString && Field->Size() > 100);
}

void TMyServer::OnRepositoryCollectionRefreshed(QObject *, TRefreshableMetaCollection *Collection,
                                                bool Flag) {
  if (!Flag || !Collection)
    return;
  // A collection owned by something other than a registered database gives nullptr here and is
  // ignored.
  auto *db = qobject_cast<TManagerDatabase *>(Collection->GetOwner());
  if (db && db == GlobalCurrentDatabase() && Links().RepaintEditorsOfDatabase)
    Links().RepaintEditorsOfDatabase(db);
}
