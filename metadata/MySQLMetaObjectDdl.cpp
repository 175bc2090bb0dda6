// The scripts of views, procedures and functions, triggers, events and
// user-defined functions, the delimited definitions of routine bodies, and
// the FLUSH command of a database. Every name goes through the one quoting
// core and every value through EscapeMySqlString.

#include "metadata/MySQLMetaDatabase.h"
#include "metadata/MySQLMetaObjects.h"
#include "metadata/MySqlMetaSession.h"

#include "foundation/localization/MetaFrameworkServices.h"
#include "sqllang/uTokenizer.h"

#include <QRegularExpression>

#include <functional>
#include <optional>

namespace {

// Turns the pending changes of views, routines, triggers, events and loadable functions into SQL,
// and reads bodies back out of the server's CREATE texts. Setters record an action, and
// BuildScript checks the actions in a fixed order: drop, new object, then change or rename.
// SaveState and RestoreState keep the earlier values, which also decide what an event's ALTER must
// repeat. Scripts that depend on sql_mode are wrapped by InSqlMode, and ExecuteChangeScript runs
// them and repairs the session and the dropped object on failure. The last part flushes server
// objects and holds a global read lock on a session of its own.
const IMySqlSupportedFeatures &FeaturesOf(const TMyMetaItem &item) {
  if (TMyDatabase *db = item.ScriptDatabase())
    return *db->SupportedFeatures();
  // An item without a database is scripted as for a MySQL server of version 0, so version checks
  // still get an answer. The object is static because a reference to it is returned and must
  // outlive the call.
  static const TMySqlSupportedFeaturesPtr none =
      CreateMySqlSupportedFeatures(TMyServerType::mystMySQL, 0);
  return *none;
}

// A text inside a "#" comment line: a line break would end the comment and
// let the rest of a name run as SQL.
QString CommentSafe(const QString &text) {
  // Each line break becomes one blank, so the text keeps its length and stays on a single comment
  // line.
  QString out = text;
  for (QChar &c : out)
    if (c == QLatin1Char('\n') || c == QLatin1Char('\r'))
      c = QLatin1Char(' ');
  return out;
}

// "# <kind> <name> is dropped and created again", localized.
QString RecreateCommentLine(const QString &kind, const QString &quotedName) {
  // CommentSafe runs over the finished sentence, so a line break coming from the translation is
  // caught as well as one in the name.
  return QStringLiteral("# ") +
         CommentSafe(TranslateFmt(QStringLiteral("sScriptDropAndCreate"),
                                  QStringLiteral("%s %s is dropped and created again"),
                                  {kind, quotedName}));
}

// The result carries its own trailing blank, so callers can put it straight before the name
// whether or not the option is set.
QString IfExists(const TMyMetaItem &item) {
  return (item.ScriptOptions() & msoDropIfExists) ? QStringLiteral("IF EXISTS ") : QString();
}

// The statement text without trailing blanks and without a final ";".
QString WithoutTerminator(const QString &statement) {
  // Blanks are cut both before and after the semicolon: "SELECT 1 ; " first loses the last blank,
  // then the semicolon, then the blank that stood before it, leaving "SELECT 1". At most one
  // semicolon goes, so a second one stays in the text.
  QString s = statement;
  while (!s.isEmpty() && s.at(s.size() - 1).isSpace())
    s.chop(1);
  if (s.endsWith(QLatin1Char(';')))
    s.chop(1);
  while (!s.isEmpty() && s.at(s.size() - 1).isSpace())
    s.chop(1);
  return s;
}

// The last token of the text is a line comment ("#", "-- "): a delimiter
// written behind it would be part of the comment.
bool EndsWithLineComment(const QString &text) {
  TMySQLTokenizer tk{TTokenizerOptions()};
  tk.SetText(text);
  TToken last;
  while (!tk.Token().IsEnd()) {
    last = tk.Token();
    tk.NextToken();
  }
  return last.TokenType.testFlag(ttComment) && !last.Text.startsWith(QLatin1String("/*"));
}

// A time of an event schedule: a date-time, quoted or not, becomes an
// escaped string literal; anything else (CURRENT_TIMESTAMP, an expression)
// is the user's SQL and stays as written.
QString EventTimeText(const QString &value, TMySqlEscapeMode mode) {
  // An empty time means now. ScheduleClause relies on that for AT only; it leaves out STARTS and
  // ENDS when they are blank and never passes them here empty.
  const QString t = value.trimmed();
  if (t.isEmpty())
    return QStringLiteral("CURRENT_TIMESTAMP");
  // Only a text that is one quoted literal from start to end matches, and only without a
  // backslash. 'x' + INTERVAL 1 DAY therefore does not match and stays an expression. The doubled
  // quotes are undone before escaping, otherwise they would be doubled a second time.
  static const QRegularExpression quoted(QStringLiteral("^'((?:[^'\\\\]|'')*)'$"));
  const QRegularExpressionMatch q = quoted.match(t);
  if (q.hasMatch())
    return EscapeMySqlString(q.captured(1).replace(QStringLiteral("''"), QStringLiteral("'")), true,
                             mode);
  // A date alone is enough; the time may follow after a blank or a T, with seconds and their
  // fraction optional. The pattern checks only the shape, so an impossible month is left for the
  // server to refuse.
  static const QRegularExpression dateTime(QStringLiteral(
      "^\\d{4}-\\d{1,2}-\\d{1,2}(?:[ T]\\d{1,2}:\\d{1,2}(?::\\d{1,2}(?:\\.\\d+)?)?)?$"));
  if (dateTime.match(t).hasMatch())
    return EscapeMySqlString(t, true, mode);
  return t;
}

// The quantity of an interval: a whole number as it is, anything else
// ('1:30' for the compound units) as a string literal.
QString IntervalQuantityText(const QString &value, TMySqlEscapeMode mode) {
  // 15 and -3 stay bare, while 1:30 and '1:30' both end up as the literal '1:30', because quotes
  // already typed are taken off before the value is escaped. Unlike EventTimeText, nothing but a
  // whole number passes through as written.
  const QString t = value.trimmed();
  static const QRegularExpression number(QStringLiteral("^[+-]?\\d+$"));
  if (number.match(t).hasMatch())
    return t;
  static const QRegularExpression quoted(QStringLiteral("^'((?:[^'\\\\]|'')*)'$"));
  const QRegularExpressionMatch q = quoted.match(t);
  const QString inner =
      q.hasMatch() ? q.captured(1).replace(QStringLiteral("''"), QStringLiteral("'")) : t;
  return EscapeMySqlString(inner, true, mode);
}

// The data access characteristic, only in one of the server's four forms.
QString DataAccessText(const QString &value) {
  // Case and spacing do not matter: "reads  sql data" gives "READS SQL DATA". Any other text gives
  // an empty string, and the callers then leave the clause out, so free text never reaches the
  // statement.
  const QString t = value.simplified().toUpper();
  static const QStringList known = {QStringLiteral("CONTAINS SQL"), QStringLiteral("NO SQL"),
                                    QStringLiteral("READS SQL DATA"),
                                    QStringLiteral("MODIFIES SQL DATA")};
  return known.contains(t) ? t : QString();
}

// An object's CREATE text as the server has it now, with the sql_mode it
// was created under.
struct TServerCreateText {
  QString Text;
  // Without a value the mode is unknown or does not matter, and a repair creates the object under
  // whatever mode the session has at that moment.
  std::optional<QString> SqlMode{};
  // What the text makes, for the message of a failed change ("trigger `t`").
  QString What{};
};

QString RestoredObjectText(const QString &kind, const QString &quotedName) {
  return kind.toLower() + QLatin1Char(' ') + quotedName;
}

// The object's CREATE text as the server has it now (the model's copy may
// be older than the last commit); the model's copy when it cannot be read.
TServerCreateText CurrentCreateText(TMyMetaItem &item, const QString &kind, const QString &name,
                                    const QString &column) {
  TMyDatabase *db = item.ScriptDatabase();
  // The model's copy is prepared first because every way out below can fall back on it: no open
  // database, an empty answer or a failed query.
  TServerCreateText model{item.CreateText(), item.SqlMode(),
                          RestoredObjectText(kind, item.QuoteName(name))};
  if (!db || !db->Active())
    return model;
  try {
    const TMyRows rows = db->ReadRows(MyShowCreateSql(kind, db->Name(), name));
    const QString text = rows.Rows.value(0).value(rows.ColumnIndex(column));
    if (text.isEmpty())
      return model;
    // A result without an sql_mode column keeps the mode the model knows, while a column that is
    // there wins over the model even when its value is empty, since an empty sql_mode is a valid
    // one.
    const int mode = rows.ColumnIndex(QStringLiteral("sql_mode"));
    return {text,
            mode >= 0 ? std::optional<QString>(rows.Rows.value(0).value(mode)) : model.SqlMode,
            model.What};
  } catch (const std::exception &) {
    return model;
  }
}

QString SetSessionSqlModeStatement(const QString &mode, TMySqlEscapeMode escape) {
  return QStringLiteral("SET SESSION sql_mode = ") + EscapeMySqlString(mode, true, escape);
}

QString SetSessionTimeZoneStatement(const QString &zone, TMySqlEscapeMode escape) {
  return QStringLiteral("SET SESSION time_zone = ") + EscapeMySqlString(zone, true, escape);
}

// Runs an object's change script. The script of a routine, trigger or
// event switches the session to the object's sql_mode and, as its last
// statement, back; when it fails before that, the definition it replaced
// (`old`, when it drops and creates the object) is created again under its
// own mode, and the session's mode is put back. The repair runs as soon as
// the batch fails, inside the step that ran it (the compile window shows the
// error with the object back in place), and at the latest before the error
// is passed on. An error of that repair is not reported: the commit's own
// error is the one the user sees.
void ExecuteChangeScript(TMyMetaItem &item, const QString &script,
                         const std::function<void(const QString &)> &run,
                         const TServerCreateText &old = {}) {
  TMyDatabase *db = item.ScriptDatabase();
  // Without an open database there is no session to read from or put back, so the script goes
  // straight to the runner with no repair.
  const bool live = db && db->Active();
  if (!live) {
    run(script);
    return;
  }
  std::optional<QString> sessionMode;
  // The mode is read before the script starts, because after a failure the session may already
  // stand in the object's mode. Objects with no mode of their own skip the query.
  if (item.SqlMode() || old.SqlMode)
    sessionMode = db->ReadRows(QStringLiteral("SELECT @@SESSION.sql_mode")).Rows.value(0).value(0);
  // an event's script switches the session's time zone too
  std::optional<QString> sessionZone;
  if (auto *event = qobject_cast<TMyEvent *>(&item); event && !event->TimeZone().isEmpty())
    sessionZone = db->ReadRows(QStringLiteral("SELECT @@SESSION.time_zone")).Rows.value(0).value(0);
  bool repaired = false;
  // Runs at most once per script: either the batch calls it through SetBatchRepair or the catch
  // blocks below do, and the flag keeps them from doing it twice. The failure may be null, in
  // which case there is no batch error to annotate.
  auto repair = [&](Exception *failure) {
    repaired = true;
    try {
      if (!old.Text.trimmed().isEmpty()) {
        // The mode must be set before the CREATE, since the server stores the session's sql_mode
        // with the object and reads its text under it.
        if (old.SqlMode)
          db->ExecQuery(SetSessionSqlModeStatement(*old.SqlMode, db->EscapeMode()));
        // ExecQuery takes the bare statement, so the text gets no DELIMITER lines. The batch error
        // is told of the restored object only after this call has returned; if the creation fails,
        // the error keeps saying nothing of it.
        db->ExecQuery(WithoutTerminator(old.Text));
        // the drop before the failed statement no longer holds
        if (auto *batch = dynamic_cast<EMyBatchError *>(failure); batch && !old.What.isEmpty())
          batch->SetObjectRestored(old.What);
      }
    } catch (const std::exception &) {
    }
    // The mode and the time zone are put back in try blocks of their own, so a definition that
    // could not be created again does not leave the session switched.
    try {
      if (sessionMode)
        db->ExecQuery(SetSessionSqlModeStatement(*sessionMode, db->EscapeMode()));
    } catch (const std::exception &) {
    }
    try {
      if (sessionZone)
        db->ExecQuery(SetSessionTimeZoneStatement(*sessionZone, db->EscapeMode()));
    } catch (const std::exception &) {
    }
  };
  // The callback registered below holds references to local variables of this call. Clearing it on
  // every way out, exceptions included, keeps the database from calling into a stack frame that is
  // gone.
  struct TRepairScope {
    TMyDatabase *Db;
    ~TRepairScope() { Db->SetBatchRepair({}); }
  } scope{db};
  db->SetBatchRepair(repair);
  try {
    // ETransactionRollback is caught ahead of the general handler, so it is passed on without
    // starting the repair from here.
    run(script);
  } catch (const ETransactionRollback &) {
    throw;
  } catch (Exception &e) {
    if (!repaired)
      repair(&e);
    throw;
  } catch (const std::exception &) {
    if (!repaired)
      repair(nullptr);
    throw;
  }
}

// Answers from the list of pending actions, not by comparing values, so it tells what a setter has
// recorded.
bool HasAction(const TMetaObject &object, TModifyAction action) {
  return object.ModifyList().ActionExists(action);
}

// Reads one part of a definer ("user", `user`, 'user'); pos moves past it.
QString ReadDefinerPart(const QString &text, int &pos, bool toLastAt) {
  if (pos >= text.size())
    return QString();
  // A quoted part ends at the first quote that is not doubled: 'it''s'@'%' gives it's and leaves
  // pos on the @. A text that ends before its closing quote gives all that was read.
  const QChar q = text.at(pos);
  if (q == QLatin1Char('`') || q == QLatin1Char('\'') || q == QLatin1Char('"')) {
    QString out;
    int i = pos + 1;
    while (i < text.size()) {
      const QChar c = text.at(i);
      if (c == q) {
        if (i + 1 < text.size() && text.at(i + 1) == q) {
          out += q;
          i += 2;
          continue;
        }
        ++i;
        break;
      }
      out += c;
      ++i;
    }
    pos = i;
    return out;
  }
  // The user part of an unquoted definer runs to the last @, since the host cannot hold one:
  // a@b@localhost splits into a@b and localhost. The host part is read with toLastAt off and takes
  // the rest of the text.
  const int at = toLastAt ? text.lastIndexOf(QLatin1Char('@')) : -1;
  const int end = at > pos ? at : int(text.size());
  const QString out = text.mid(pos, end - pos).trimmed();
  pos = end;
  return out;
}

} // namespace

// ---------------------------------------------------------------------------
// Free routines

QString MyFlushStatement(TMyFlushObject member) {
  // Each statement brings its own semicolon, so Flush can join several into one batch. A value
  // outside the enumeration gives an empty string.
  switch (member) {
  case myfoHosts:
    return QStringLiteral("FLUSH HOSTS;");
  case myfoLogs:
    return QStringLiteral("FLUSH LOGS;");
  case myfoPrivileges:
    return QStringLiteral("FLUSH PRIVILEGES;");
  case myfoTables:
    return QStringLiteral("FLUSH TABLES;");
  case myfoTablesWRL:
    return QStringLiteral("FLUSH TABLES WITH READ LOCK;");
  case myfoStatus:
    return QStringLiteral("FLUSH STATUS;");
  }
  return QString();
}

QString FormatMyDefiner(const QString &definer, TMySqlEscapeMode mode) {
  // An empty definer gives an empty text, which every caller takes as a sign to leave the DEFINER
  // clause out. CURRENT_USER and CURRENT_ROLE stay keywords; in quotes they would name an account.
  const QString t = definer.trimmed();
  if (t.isEmpty())
    return QString();
  const QString upper = t.toUpper();
  if (upper == QLatin1String("CURRENT_USER") || upper == QLatin1String("CURRENT_USER()"))
    return QStringLiteral("CURRENT_USER");
  if (upper == QLatin1String("CURRENT_ROLE") || upper == QLatin1String("CURRENT_ROLE()"))
    return QStringLiteral("CURRENT_ROLE");
  int pos = 0;
  const QString user = ReadDefinerPart(t, pos, true);
  while (pos < t.size() && t.at(pos).isSpace())
    ++pos;
  // A name without a host is written as one literal with no @ part, which is the form a role
  // takes.
  if (pos >= t.size() || t.at(pos) != QLatin1Char('@'))
    return EscapeMySqlString(user, true, mode);
  ++pos;
  while (pos < t.size() && t.at(pos).isSpace())
    ++pos;
  const QString host = ReadDefinerPart(t, pos, false);
  return QuoteMySqlUserAtHost(user, host, mode);
}

QString ReplaceDatabaseQualifierInView(const QString &definition, const QString &databaseName,
                                       const std::optional<QString> &replacement, bool all) {
  // Edits are collected while the tokens are read and applied afterwards. With database db, no
  // replacement and all set, "CREATE VIEW db.v AS SELECT db.t.c FROM db.t" becomes "CREATE VIEW v
  // AS SELECT t.c FROM t". With all off, only the first matching qualifier is touched.
  if (databaseName.isEmpty())
    return definition;
  TMySQLTokenizer tk{TTokenizerOptions(toSkipComments)};
  tk.SetText(definition);
  // Everything up to the word VIEW is passed over, so a definer whose user is named like the
  // database is not mistaken for a qualifier. A text without VIEW comes back unchanged.
  while (!tk.Token().IsEnd() &&
         !(tk.Token().IsWord() && tk.Token().UpperText() == QLatin1String("VIEW")))
    tk.NextToken();
  if (tk.Token().IsEnd())
    return definition;
  tk.NextToken();
  struct TEdit {
    int Start, Length;
    QString Text;
  };
  QList<TEdit> edits;
  // Marks that the token just read was a dot, so the next name is a member of something. In x.db.c
  // the middle name is then not taken for the database, although it has the same name and a dot
  // behind it.
  bool afterDot = false;
  while (!tk.Token().IsEnd()) {
    const TToken t = tk.Token();
    const bool quoted = t.TokenType.testFlag(ttQuotedIdent);
    const bool ident = quoted || (t.IsWord() && !t.TokenType.testFlag(ttString));
    const bool isDot = t.IsDelim() && t.Text == QLatin1String(".");
    tk.NextToken();
    if (!ident || afterDot) {
      afterDot = isDot;
      continue;
    }
    afterDot = false;
    const QString name = quoted ? DequoteName(t.Text, QLatin1Char('`')) : t.Text;
    const TToken n = tk.Token();
    // A name counts as a qualifier only with a dot right after it, so a table or column that
    // shares the database's name stays. The comparison ignores case.
    if (name.compare(databaseName, Qt::CaseInsensitive) != 0 || !n.IsDelim() ||
        n.Text != QLatin1String("."))
      continue;
    // A replacement covers the name alone and leaves the dot in place. Token positions count from
    // 1 and string offsets from 0, hence the minus one.
    if (replacement)
      edits.append({t.Pos - 1, t.Length, QuoteMySqlIdentifier(*replacement)});
    else {
      // the qualifier goes with its dot and the blanks after it
      int end = n.Pos - 1 + n.Length;
      while (end < definition.size() && definition.at(end).isSpace())
        ++end;
      edits.append({t.Pos - 1, end - (t.Pos - 1), QString()});
    }
    if (!all)
      break;
    // the dot is consumed with its qualifier; what follows it is the object
    tk.NextToken();
    afterDot = true;
  }
  QString out = definition;
  // Working from the last edit to the first keeps the offsets of the earlier ones valid, because a
  // replacement only moves the text behind it.
  for (int i = int(edits.size()) - 1; i >= 0; --i)
    out.replace(edits[i].Start, edits[i].Length, edits[i].Text);
  return out;
}

QString MyDelimitedStatement(const QString &statement) {
  // The statement's own final semicolon is dropped first, since the chosen delimiter closes it. A
  // blank statement gives an empty string rather than a pair of DELIMITER lines.
  const QString body = WithoutTerminator(statement);
  if (body.isEmpty())
    return QString();
  QString delimiter = QStringLiteral("$$");
  // The first candidate that the body does not contain is taken: a body with "$$" in a string
  // literal gets "//". Inside the block the semicolons of the body no longer end the statement.
  for (const char *candidate : {"$$", "//", "$$$$", ";;", "@@@"})
    if (!body.contains(QLatin1String(candidate))) {
      delimiter = QLatin1String(candidate);
      break;
    }
  // After a trailing line comment the delimiter goes on a new line, as otherwise it would be read
  // as part of the comment and the statement would never end.
  const QString tail = EndsWithLineComment(body) ? QStringLiteral("\n") + delimiter : delimiter;
  return QStringLiteral("DELIMITER ") + delimiter + QLatin1Char('\n') + body + tail +
         QStringLiteral("\nDELIMITER ;");
}

// ---------------------------------------------------------------------------
// TMyMetaItem

QString TMyMetaItem::GetDelimitedDefinition() const {
  // Routines, triggers and events have bodies with semicolons, and their meaning depends on the
  // sql_mode, so they get both the delimiter and the mode switch. Broken ones and all other kinds
  // are returned as the plain definition.
  const QString def = Definition();
  if (qobject_cast<const TMyStoredObject *>(this) || qobject_cast<const TMyTrigger *>(this) ||
      qobject_cast<const TMyEvent *>(this))
    return Broken() ? def : InSqlMode({MyDelimitedStatement(def)}).join(QLatin1Char('\n'));
  return def;
}

void TMyMetaItem::SetSqlMode(const std::optional<QString> &value) {
  ChangeProperty(FSqlMode, value, SqlModeChangeAction());
}

QStringList TMyMetaItem::InSqlMode(const QStringList &statements) const {
  // One statement becomes four: save the mode, switch, run, switch back. An object with no known
  // mode gets its statements back unwrapped. The mode's literal is escaped for the session,
  // because the switch itself is still read under the session's mode.
  if (!FSqlMode || statements.isEmpty())
    return statements;
  // the switch runs under the session's mode, the statements under the object's
  QStringList out{QStringLiteral("SET @saved_sql_mode = @@SESSION.sql_mode;"),
                  SetSessionSqlModeStatement(*FSqlMode, SessionEscapeMode()) + QLatin1Char(';')};
  out += statements;
  out << QStringLiteral("SET SESSION sql_mode = @saved_sql_mode;");
  return out;
}

void TMyMetaItem::Assign(TPersistent *source) {
  TMetaItem::Assign(source);
  if (auto *src = qobject_cast<TMyMetaItem *>(source))
    FSqlMode = src->FSqlMode;
}

void TMyMetaItem::SaveState() {
  TMetaItem::SaveState();
  FSavedSqlMode = FSqlMode;
}

void TMyMetaItem::RestoreState() {
  TMetaItem::RestoreState();
  FSqlMode = FSavedSqlMode;
}

TMyDatabase *TMyMetaItem::ScriptDatabase() const {
  // An item that has left its collection, such as a dropped one waiting for its commit, no longer
  // finds its database through its owners; the one remembered by SetCollection is used then. The
  // result can be null, and callers have to allow for it.
  if (TMyDatabase *db = MyDatabase())
    return db;
  return FLastDatabase.data();
}

void TMyMetaItem::SetCollection(TCollection *value) {
  // The database is noted before the base class moves the item, because after the move MyDatabase
  // may no longer lead to it. When there is none now, the one remembered earlier is kept.
  if (TMyDatabase *db = MyDatabase())
    FLastDatabase = db;
  TMetaItem::SetCollection(value);
}

TMyScriptOptions TMyMetaItem::ScriptOptions() const {
  TMyDatabase *db = ScriptDatabase();
  return db ? db->ScriptOptions() : 0;
}

TMySqlEscapeMode TMyMetaItem::SessionEscapeMode() const {
  // For literals that run outside the InSqlMode switch, such as the switch itself or a routine's
  // ALTER. Without a database, backslash escapes are assumed.
  TMyDatabase *db = ScriptDatabase();
  return db ? db->EscapeMode() : emBackslashEscapes;
}

TMySqlEscapeMode TMyMetaItem::EscapeMode() const {
  // For literals inside the object's own statement, which runs after the switch to its mode.
  // Mixing this up with SessionEscapeMode would write backslashes that the server reads
  // differently.
  return FSqlMode ? EscapeModeForSqlMode(*FSqlMode) : SessionEscapeMode();
}

QString TMyMetaItem::QuoteName(const QString &name) const {
  TMyDatabase *db = ScriptDatabase();
  return QuoteMySqlIdentifierIfNeeded(name, db ? db->UseQuotes() : true);
}

// ---------------------------------------------------------------------------
// Views

void TMyView::SetAlgorithmType(TMyViewAlgorithm value) {
  ChangeProperty(FAlgorithm, value, macModify);
}

void TMyView::SetDefiner(const QString &value) {
  ChangeProperty(FDefiner, value, macModify);
}

void TMyView::SetSQLSecurity(TMySQLSecurity value) {
  ChangeProperty(FSQLSecurity, value, macModify);
}

void TMyView::SetBody(const QString &value) {
  ChangeProperty(FBody, value, macModify);
}

QString TMyView::ViewStatement(const QString &verb, const QString &name) const {
  QString s = verb;
  // An ALTER without ALGORITHM keeps the view's old one: UNDEFINED chosen
  // for a MERGE view is written out.
  const bool alter = verb == QLatin1String("ALTER");
  if (FAlgorithm != myvaUndefined || alter)
    s += QStringLiteral(" ALGORITHM = ") + GetAlgorithmTypeAsString(FAlgorithm);
  // DEFINER and SQL SECURITY are left out together where the server does not know them. No final
  // semicolon is added here; BuildScript appends it, while DoGetDefinition shows the text without
  // one.
  if (FeaturesOf(*this).IsViewDefinerSupported()) {
    const QString definer = FormatMyDefiner(FDefiner, EscapeMode());
    if (!definer.isEmpty())
      s += QStringLiteral(" DEFINER = ") + definer;
    if (FSQLSecurity != mysUnknown)
      s += QStringLiteral(" SQL SECURITY ") + TMyStoredObject::GetSQLSecurityAsString(FSQLSecurity);
  }
  return s + QStringLiteral(" VIEW ") + QuoteName(name) + QStringLiteral(" AS ") +
         WithoutTerminator(FBody.trimmed());
}

QString TMyView::DoGetDefinition() const {
  // The server's own text serves only while it still describes the view: nothing pending, not new,
  // and no other name asked for the definition. Otherwise the statement is put together from the
  // fields.
  if (!CreateText().isEmpty() && DefinitionAsName().isEmpty() && !Modified() && !IsNew())
    return CreateText();
  return ViewStatement(QStringLiteral("CREATE"), NameForDef());
}

void TMyView::BuildScript(QStringList &statements) {
  TMyMetaItem::BuildScript(statements);
  // A drop hides all other pending changes, and it uses the old name because a pending rename has
  // not reached the server.
  if (HasAction(*this, macDrop)) {
    statements << BuildDropSQL(GetOldName());
    return;
  }
  if (IsNew()) {
    statements << ViewStatement(QStringLiteral("CREATE"), NameForDef()) + QLatin1Char(';');
    return;
  }
  // The new text first, under the old name: a SELECT the server refuses
  // then leaves the view as it was, not renamed with its old text.
  if (HasAction(*this, macModify))
    statements << ViewStatement(QStringLiteral("ALTER"), GetOldName()) + QLatin1Char(';');
  // RENAME TABLE works for views too, so a new name needs no drop and create. By now the ALTER
  // above has run under the old name.
  if (HasAction(*this, macRename))
    statements
        << QStringLiteral("RENAME TABLE %1 TO %2;").arg(QuoteName(GetOldName()), QuoteName(Name()));
}

QString TMyView::BuildDropSQL(const QString &objectName) {
  return QStringLiteral("DROP VIEW ") + IfExists(*this) + QuoteName(objectName) + QLatin1Char(';');
}

void TMyView::SaveState() {
  TMyMetaItem::SaveState();
  FSaved = {FAlgorithm, FDefiner, FBody, FSQLSecurity};
}

void TMyView::RestoreState() {
  TMyMetaItem::RestoreState();
  FAlgorithm = FSaved.Algorithm;
  FDefiner = FSaved.Definer;
  FBody = FSaved.Body;
  FSQLSecurity = FSaved.SQLSecurity;
}

void TMyView::Assign(TPersistent *source) {
  TMyMetaItem::Assign(source);
  if (auto *src = qobject_cast<TMyView *>(source)) {
    FAlgorithm = src->FAlgorithm;
    FDefiner = src->FDefiner;
    FBody = src->FBody;
    FSQLSecurity = src->FSQLSecurity;
    FUpdatable = src->FUpdatable;
    // The CREATE text goes along with the fields, since DoGetDefinition prefers it for an
    // unmodified view.
    SetCreateText(src->CreateText());
  }
}

// ---------------------------------------------------------------------------
// Procedures and functions

QString TMyStoredObject::BodyFromCreateText(const QString &createText, bool isFunction) {
  // Walks over the header token by token and returns the rest of the text unchanged. An empty
  // result means that the header did not have the expected form or that nothing follows it.
  if (createText.isEmpty())
    return QString();
  TMySQLTokenizer tk{TTokenizerOptions(toSkipComments)};
  tk.SetText(createText);
  auto upper = [&]() { return tk.Token().IsWord() ? tk.Token().UpperText() : QString(); };
  auto is = [&](const char *text) { return tk.Token().Text == QLatin1String(text); };
  const QLatin1String kind = isFunction ? QLatin1String("FUNCTION") : QLatin1String("PROCEDURE");
  // A DEFINER clause and any other word before the kind are passed over here.
  while (!tk.Token().IsEnd() && upper() != kind)
    tk.NextToken();
  tk.NextToken(); // the name, perhaps qualified
  tk.NextToken();
  if (is(".")) {
    tk.NextToken();
    tk.NextToken();
  }
  if (!is("("))
    return QString();
  // Parentheses are counted because types have their own: in (a DECIMAL(10,2), b INT) the depth
  // goes 1, 2, 1, 0, and only the last one closes the list.
  int depth = 0;
  while (!tk.Token().IsEnd()) {
    if (is("("))
      ++depth;
    else if (is(")") && --depth == 0)
      break;
    tk.NextToken();
  }
  tk.NextToken();
  if (isFunction && upper() == QLatin1String("RETURNS")) {
    tk.NextToken(); // the type keyword
    tk.NextToken();
    // Words that can follow the type keyword. The loop below takes them in any order, together
    // with a length or value list in parentheses and the character set, and ends at the first
    // token that is none of these.
    static const QStringList attributes = {
        QStringLiteral("UNSIGNED"), QStringLiteral("SIGNED"),  QStringLiteral("ZEROFILL"),
        QStringLiteral("BINARY"),   QStringLiteral("ASCII"),   QStringLiteral("UNICODE"),
        QStringLiteral("BYTE"),     QStringLiteral("VARYING"), QStringLiteral("PRECISION")};
    for (;;) {
      if (is("(")) {
        int d = 0;
        while (!tk.Token().IsEnd()) {
          if (is("("))
            ++d;
          else if (is(")") && --d == 0)
            break;
          tk.NextToken();
        }
        tk.NextToken();
        continue;
      }
      const QString u = upper();
      if (attributes.contains(u)) {
        tk.NextToken();
      } else if (u == QLatin1String("CHARSET") || u == QLatin1String("COLLATE")) {
        tk.NextToken();
        tk.NextToken();
      } else if (u == QLatin1String("CHARACTER")) {
        // CHARACTER SET name is three tokens, whereas CHARSET name and COLLATE name are two.
        tk.NextToken(); // SET
        tk.NextToken();
        tk.NextToken();
      } else {
        break;
      }
    }
  }
  // the characteristics
  for (;;) {
    // Characteristics may come in any order and number, and the first word tells how many tokens
    // to skip: NO SQL and COMMENT 'text' take two, READS SQL DATA and SQL SECURITY DEFINER three.
    // The first token that opens none of them starts the body.
    const QString u = upper();
    int words = 0;
    if (u == QLatin1String("COMMENT") || u == QLatin1String("LANGUAGE") ||
        u == QLatin1String("NOT") || u == QLatin1String("CONTAINS") || u == QLatin1String("NO"))
      words = 2;
    else if (u == QLatin1String("DETERMINISTIC"))
      words = 1;
    else if (u == QLatin1String("READS") || u == QLatin1String("MODIFIES") ||
             u == QLatin1String("SQL"))
      words = 3;
    if (words == 0)
      break;
    for (int i = 0; i < words; ++i)
      tk.NextToken();
  }
  if (tk.Token().IsEnd())
    return QString();
  return createText.mid(tk.Token().Pos - 1);
}

QString TMyStoredObject::Body() const {
  // The body is worked out from the CREATE text on each call until someone sets it. The flag
  // decides and not an empty FBody, so a body edited to nothing stays empty.
  if (FBodyEdited)
    return FBody;
  return BodyFromCreateText(CreateText(), IsFunction());
}

void TMyStoredObject::SetBody(const QString &value) {
  // Setting the same text records nothing. Otherwise the modification is registered while the
  // fields still hold the old body.
  if (value == Body())
    return;
  AddModification(macHardModify);
  FBody = value;
  FBodyEdited = true;
}

void TMyStoredObject::SetDefiner(const QString &value) {
  // The definer counts as a hard change because ALTER PROCEDURE and ALTER FUNCTION cannot set it;
  // parameters, body, return type and DETERMINISTIC are hard for the same reason. SQL security and
  // data access are plain changes that ALTER can carry.
  ChangeProperty(FDefiner, value, macHardModify);
}

void TMyStoredObject::SetSQLSecurity(TMySQLSecurity value) {
  ChangeProperty(FSQLSecurity, value, macModify);
}

void TMyStoredObject::SetDeterministic(bool value) {
  ChangeProperty(FDeterministic, value, macHardModify);
}

void TMyStoredObject::SetSQLDataAccess(const QString &value) {
  ChangeProperty(FSQLDataAccess, value, macModify);
}

void TMyStoredObject::SetParams(const TMyParameters &params) {
  // Handing in the routine's own list does nothing. Any other list counts as a change, even an
  // equal one, and ends the state in which BuildScript refuses to create the routine from a header
  // that was not read whole.
  if (&params == &FParams)
    return;
  AddModification(macHardModify);
  FParams.Assign(params);
  FParamsUnread = false;
}

void TMyFunction::SetReturnParam(const TMyReturnParameter &value) {
  // Two return parameters are the same when their type texts are, so only a different type leads
  // to the routine being created again.
  if (value.TypeDefinition() == FReturnParam.TypeDefinition())
    return;
  AddModification(macHardModify);
  FReturnParam = value;
  FReturnUnread = false;
}

QString TMyStoredObject::GetParamList() const {
  QStringList parts;
  // A procedure gives "IN a INT, OUT b INT", a function "a INT, b INT". No parameters give an
  // empty string, and CreateStatement adds the parentheses in either case.
  for (int i = 0; i < FParams.Count(); ++i) {
    const TMyParameter *p = FParams.GetItems(i);
    // a function's parameters have no direction
    parts << (IsFunction() ? QuoteName(p->Name) + QLatin1Char(' ') + p->TypeDefinition()
                           : TMyParameter::GetParamTypeAsString(p->ParamType) + QLatin1Char(' ') +
                                 QuoteName(p->Name) + QLatin1Char(' ') + p->TypeDefinition());
  }
  return parts.join(QStringLiteral(", "));
}

QString TMyStoredObject::KindKeyword() const {
  return IsFunction() ? QStringLiteral("FUNCTION") : QStringLiteral("PROCEDURE");
}

QString TMyStoredObject::CreateStatement() const {
  QString head = QStringLiteral("CREATE");
  if (FeaturesOf(*this).IsStoredObjDefinerSupported()) {
    const QString definer = FormatMyDefiner(FDefiner, EscapeMode());
    if (!definer.isEmpty())
      head += QStringLiteral(" DEFINER = ") + definer;
  }
  head += QLatin1Char(' ') + KindKeyword() + QLatin1Char(' ') + QuoteName(NameForDef()) +
          QLatin1Char('(') + GetParamList() + QLatin1Char(')');
  if (IsFunction())
    head += QStringLiteral(" RETURNS ") + FReturnParam.TypeDefinition();
  // Each characteristic takes a line of its own and the body comes last. CreateStatementHeadLines
  // depends on that order, and BuildScript on the text starting with CREATE.
  QStringList lines{head};
  if (!Comment().isEmpty())
    lines << QStringLiteral("COMMENT ") + EscapeMySqlString(Comment(), true, EscapeMode());
  lines << (FDeterministic ? QStringLiteral("DETERMINISTIC") : QStringLiteral("NOT DETERMINISTIC"));
  const QString access = DataAccessText(FSQLDataAccess);
  if (!access.isEmpty())
    lines << access;
  if (FSQLSecurity != mysUnknown)
    lines << QStringLiteral("SQL SECURITY ") + GetSQLSecurityAsString(FSQLSecurity);
  lines << WithoutTerminator(Body().trimmed());
  return lines.join(QLatin1Char('\n'));
}

int TMyStoredObject::CreateStatementHeadLines() const {
  // the body closes the statement
  const QString statement = CreateStatement();
  const QString body = WithoutTerminator(Body().trimmed());
  return int(statement.left(statement.size() - body.size()).count(QLatin1Char('\n')));
}

QString TMyStoredObject::DoGetDefinition() const {
  if (!IsNew() && FAccessDenied)
    return CreateText(); // unknown to this account
  // The server writes a routine's comment with backslash escapes whatever its
  // mode: under NO_BACKSLASH_ESCAPES its text would make each backslash two.
  const bool commentEscaped =
      EscapeMode() == emNoBackslashEscapes && Comment().contains(QLatin1Char('\\'));
  if (!CreateText().isEmpty() && DefinitionAsName().isEmpty() && !Modified() && !IsNew() &&
      !commentEscaped)
    return CreateText();
  return CreateStatement();
}

void TMyStoredObject::BuildScript(QStringList &statements) {
  TMyMetaItem::BuildScript(statements);
  if (HasAction(*this, macDrop)) {
    statements << BuildDropSQL(GetOldName());
    return;
  }
  // Hard means that the routine is written out whole. A rename belongs here because the server has
  // no statement that renames a routine.
  const bool hard = IsNew() || HasAction(*this, macHardModify) || HasAction(*this, macRename);
  // Both refusals come before any DROP is written, so a routine whose text or parameters are not
  // fully known is not removed with nothing to put in its place. A plain drop has already returned
  // above and needs neither.
  if (hard && FAccessDenied)
    throw EMetaError(TranslateFmt(
        QStringLiteral("sRoutineDefinitionUnknown"),
        QStringLiteral("The definition of %s %s could not be read with this account, so it "
                       "cannot be dropped and created again."),
        {KindKeyword(), QuoteName(GetOldName())}));
  if (hard && HeaderUnread())
    throw EMetaError(TranslateFmt(
        QStringLiteral("sRoutineHeaderUnread"),
        QStringLiteral("The parameters of %s %s could not be read whole, so it cannot be "
                       "created again from them: set its parameters first."),
        {KindKeyword(), QuoteName(GetOldName())}));
  if (IsNew()) {
    statements += InSqlMode({MyDelimitedStatement(CreateStatement())});
    return;
  }
  if (hard && ReplacesInPlace()) {
    // The server swaps the routine in one statement and keeps the old one
    // when the new text fails.
    QString create = CreateStatement();
    // The statement begins with CREATE, which is six characters long; exactly these are exchanged.
    create.replace(0, 6, QStringLiteral("CREATE OR REPLACE"));
    statements += InSqlMode({MyDelimitedStatement(create)});
    return;
  }
  if (hard) {
    // The comment and the DROP form one entry and the delimited CREATE the next, both inside the
    // mode switch, so the mode is saved once and put back after the CREATE.
    statements += InSqlMode({RecreateCommentLine(KindKeyword(), QuoteName(GetOldName())) +
                                 QLatin1Char('\n') + BuildDropSQL(GetOldName()),
                             MyDelimitedStatement(CreateStatement())});
    return;
  }
  if (!HasAction(*this, macModify))
    return;
  // Only unrenamed routines get this far, so the current name is the one the server knows. The
  // comment is written even when it is empty, because that is how an emptied comment gets cleared.
  QString s = QStringLiteral("ALTER ") + KindKeyword() + QLatin1Char(' ') + QuoteName(Name());
  if (FSQLSecurity != mysUnknown)
    s += QStringLiteral(" SQL SECURITY ") + GetSQLSecurityAsString(FSQLSecurity);
  const QString access = DataAccessText(FSQLDataAccess);
  if (!access.isEmpty())
    s += QLatin1Char(' ') + access;
  // ALTER keeps the routine's stored sql_mode: it runs under the session's
  s += QStringLiteral(" COMMENT ") + EscapeMySqlString(Comment(), true, SessionEscapeMode()) +
       QLatin1Char(';');
  statements << s;
}

QString TMyStoredObject::BuildDropSQL(const QString &objectName) {
  return QStringLiteral("DROP ") + KindKeyword() + QLatin1Char(' ') + IfExists(*this) +
         QuoteName(objectName) + QLatin1Char(';');
}

bool TMyStoredObject::ReplacesInPlace() const {
  // MariaDB has CREATE OR REPLACE for routines from 10.1.3; a new name still
  // needs DROP and CREATE.
  const IMySqlSupportedFeatures &features = FeaturesOf(*this);
  // The version number is major times 10000 plus minor times 100 plus patch: 10.1.3 is 100000 +
  // 100 + 3 = 100103, and 10.0.38 is 100038, which is below it.
  return !IsNew() && !HasAction(*this, macRename) &&
         features.ServerType() == TMyServerType::mystMariaDB && features.ServerVersion() >= 100103;
}

void TMyStoredObject::ExecuteScript(const QString &script) {
  // Matches the case in which BuildScript writes DROP and CREATE. The old text is fetched before
  // the script runs, since after the DROP the server has nothing left to show.
  const bool replaces = !IsNew() && !ReplacesInPlace() &&
                        (HasAction(*this, macHardModify) || HasAction(*this, macRename));
  ExecuteChangeScript(
      *this, script, [this](const QString &sql) { TMyMetaItem::ExecuteScript(sql); },
      replaces ? CurrentCreateText(*this, KindKeyword(), GetOldName(),
                                   IsFunction() ? QStringLiteral("Create Function")
                                                : QStringLiteral("Create Procedure"))
               : TServerCreateText());
}

void TMyStoredObject::SaveState() {
  TMyMetaItem::SaveState();
  FSaved.Definer = FDefiner;
  FSaved.SQLDataAccess = FSQLDataAccess;
  FSaved.Body = FBody;
  // The flag is saved along with the body. If a cancelled edit restored only the text, Body would
  // go on returning FBody instead of reading the CREATE text.
  FSaved.BodyEdited = FBodyEdited;
  FSaved.SQLSecurity = FSQLSecurity;
  FSaved.Deterministic = FDeterministic;
  FSaved.ParamsUnread = FParamsUnread;
  FSaved.ReturnUnread = FReturnUnread;
  FSaved.Params.Assign(FParams);
  FSaved.ReturnParam = FReturnParam;
}

void TMyStoredObject::RestoreState() {
  TMyMetaItem::RestoreState();
  FDefiner = FSaved.Definer;
  FSQLDataAccess = FSaved.SQLDataAccess;
  FBody = FSaved.Body;
  FBodyEdited = FSaved.BodyEdited;
  FSQLSecurity = FSaved.SQLSecurity;
  FDeterministic = FSaved.Deterministic;
  FParamsUnread = FSaved.ParamsUnread;
  FReturnUnread = FSaved.ReturnUnread;
  FParams.Assign(FSaved.Params);
  FReturnParam = FSaved.ReturnParam;
}

void TMyStoredObject::Refresh() {
  TMyMetaItem::Refresh();
  // Only a reload that took place on an unmodified routine discards the kept body; a pending edit
  // survives the refresh.
  if (Refreshed() && !Modified()) {
    // the body is the server's again
    FBody.clear();
    FBodyEdited = false;
  }
}

void TMyStoredObject::Assign(TPersistent *source) {
  TMyMetaItem::Assign(source);
  if (auto *src = qobject_cast<TMyStoredObject *>(source)) {
    FDefiner = src->FDefiner;
    FSQLDataAccess = src->FSQLDataAccess;
    FSQLSecurity = src->FSQLSecurity;
    FDeterministic = src->FDeterministic;
    // The unread and access flags are copied too, so BuildScript refuses to create a copy from a
    // definition that could not be read, just as it does for the source.
    FAccessDenied = src->FAccessDenied;
    FParamsUnread = src->FParamsUnread;
    FReturnUnread = src->FReturnUnread;
    // The source's effective body is fixed as if it had been edited, so the copy no longer depends
    // on parsing a CREATE text.
    FBody = src->Body();
    FBodyEdited = true;
    FParams.Assign(src->FParams);
    FReturnParam = src->FReturnParam;
    SetCreateText(src->CreateText());
  }
}

// ---------------------------------------------------------------------------
// Triggers

void TMyTrigger::SetTrigType(TMyTriggerType value) {
  ChangeProperty(FTrigType, value, macModify);
}

void TMyTrigger::SetEvent(TMyTriggerEvent value) {
  ChangeProperty(FEvent, value, macModify);
}

void TMyTrigger::SetBody(const QString &value) {
  ChangeProperty(FBody, value, macModify);
}

void TMyTrigger::SetDefiner(const QString &value) {
  ChangeProperty(FDefiner, value, macModify);
}

QString TMyTrigger::OnTableName() const {
  // The owning table's name comes first; the name noted by Assign serves a copy that is not
  // attached to a table.
  const QString table = TableName();
  return table.isEmpty() ? FOnTableName : table;
}

QString TMyTrigger::CreateStatement(const QString &precedes) const {
  QString s = QStringLiteral("CREATE");
  if (FeaturesOf(*this).IsTriggerDefinerSupported()) {
    const QString definer = FormatMyDefiner(FDefiner, EscapeMode());
    if (!definer.isEmpty())
      s += QStringLiteral(" DEFINER = ") + definer;
  }
  // PRECEDES stands between FOR EACH ROW and the body, the only place the grammar allows. An empty
  // name leaves the clause out.
  return s + QStringLiteral(" TRIGGER ") + QuoteName(NameForDef()) + QLatin1Char(' ') +
         GetTriggerTypeAsString(FTrigType) + QLatin1Char(' ') + GetTriggerEventAsString(FEvent) +
         QStringLiteral(" ON ") + QuoteName(OnTableName()) + QStringLiteral(" FOR EACH ROW ") +
         (precedes.isEmpty()
              ? QString()
              : QStringLiteral("PRECEDES ") + QuoteName(precedes) + QLatin1Char(' ')) +
         WithoutTerminator(FBody.trimmed());
}

QString TMyTrigger::NextInRunOrder(bool stored) const {
  // A trigger made again runs after every other of its table, time and
  // event; it keeps its place before the one that ran after it. A server
  // that keeps no order gives every trigger ACTION_ORDER 0, so none follows.
  TMyDatabase *db = ScriptDatabase();
  // An empty result means that no trigger follows, and the callers then write no PRECEDES. New
  // triggers and closed databases get it without a query.
  if (IsNew() || !db || !db->Active())
    return QString();
  const TMySqlEscapeMode mode = SessionEscapeMode();
  auto lit = [mode](const QString &s) { return EscapeMySqlString(s, true, mode); };
  // With stored off, the trigger's time and event on the server must equal the pending ones. If
  // the user moves it from BEFORE to AFTER, no row matches and the old neighbour, which is in
  // another group by then, is not named.
  const QString group =
      stored
          ? QString()
          : QStringLiteral(" AND t.ACTION_TIMING = %1 AND t.EVENT_MANIPULATION = %2")
                .arg(lit(GetTriggerTypeAsString(FTrigType)), lit(GetTriggerEventAsString(FEvent)));
  try {
    // With a, b and c at ACTION_ORDER 1, 2 and 3, asking for b returns c and asking for c returns
    // nothing. All three values go into one arg call, so a percent sign followed by a digit in a
    // name is not taken for a placeholder.
    const TMyRows rows = db->ReadRows(
        QStringLiteral(
            "SELECT n.TRIGGER_NAME FROM information_schema.TRIGGERS t JOIN "
            "information_schema.TRIGGERS n ON n.TRIGGER_SCHEMA = t.TRIGGER_SCHEMA AND "
            "n.EVENT_OBJECT_TABLE = t.EVENT_OBJECT_TABLE AND n.ACTION_TIMING = t.ACTION_TIMING "
            "AND n.EVENT_MANIPULATION = t.EVENT_MANIPULATION AND n.ACTION_ORDER > t.ACTION_ORDER "
            "WHERE t.TRIGGER_SCHEMA = %1 AND t.TRIGGER_NAME = %2%3 ORDER BY n.ACTION_ORDER "
            "LIMIT 1")
            .arg(lit(db->Name()), lit(GetOldName()), group));
    return rows.Rows.value(0).value(0);
  } catch (const std::exception &) {
    return QString(); // a server without the trigger list's order
  }
}

namespace {

// A CREATE TRIGGER text with "PRECEDES name" after its FOR EACH ROW (the
// server's own text of a trigger names no order); the text as it is
// without a name or when it has no FOR EACH ROW.
QString TriggerTextPreceding(const QString &createText, const QString &precedes) {
  if (precedes.isEmpty())
    return createText;
  TMySQLTokenizer tk{TTokenizerOptions(toSkipComments)};
  tk.SetText(createText);
  QStringList last;
  while (!tk.Token().IsEnd()) {
    const TToken t = tk.Token();
    // Quoted names and tokens that are not words enter as empty strings, so a table called `row`
    // cannot complete the sequence FOR, EACH, ROW. Only the last three entries are kept.
    last << (t.IsWord() && !t.TokenType.testFlag(ttQuotedIdent) ? t.UpperText() : QString());
    if (last.size() > 3)
      last.removeFirst();
    if (last == QStringList{QStringLiteral("FOR"), QStringLiteral("EACH"), QStringLiteral("ROW")}) {
      // The text is cut right behind ROW, so what follows keeps its leading blank: "FOR EACH ROW
      // BEGIN" becomes "FOR EACH ROW PRECEDES `c` BEGIN".
      const int end = t.Pos - 1 + t.Length;
      return createText.left(end) + QStringLiteral(" PRECEDES ") + QuoteMySqlIdentifier(precedes) +
             createText.mid(end);
    }
    tk.NextToken();
  }
  return createText;
}

// The server keeps a trigger's text as it was written, and "CREATE TRIGGER
// db.name ... ON db.table" names the database: run on another database
// (an extracted or copied database, a synchronised one) that text makes the
// trigger in the first one, or fails there. A trigger lives in the database
// of its table, so the text without these two qualifiers is the same
// trigger wherever it runs; the body is left as it was written.
QString TriggerTextWithoutDatabase(const QString &createText) {
  TMySQLTokenizer tk{TTokenizerOptions(toSkipComments)};
  tk.SetText(createText);
  QList<TToken> head; // the words and dots up to FOR EACH ROW
  // Reading ends at the first unquoted FOR, which keeps the body out of reach: a db.table inside
  // it is never cut.
  while (!tk.Token().IsEnd()) {
    const TToken t = tk.Token();
    if (t.IsWord() && !t.TokenType.testFlag(ttQuotedIdent) && t.UpperText() == u"FOR")
      break;
    head << t;
    tk.NextToken();
  }
  auto bare = [](const TToken &t, const char *word) {
    return t.IsWord() && !t.TokenType.testFlag(ttQuotedIdent) &&
           t.UpperText() == QLatin1String(word);
  };
  auto dot = [](const TToken &t) { return t.IsDelim() && t.Text == QLatin1Char('.'); };
  auto name = [](const TToken &t) { return t.IsWord() || t.TokenType.testFlag(ttQuotedIdent); };
  QList<std::pair<int, int>> cuts; // 0-based start and length of "db."
  bool trigger = false, on = false;
  // The bound ensures two tokens behind i; an access to a third one is checked separately. Only
  // the first TRIGGER, and the first ON after it, are looked at.
  for (int i = 0; i + 2 < head.size(); ++i) {
    if (!trigger && bare(head[i], "TRIGGER")) {
      trigger = true;
      // IF NOT EXISTS before the name
      int n = i + 1;
      if (n + 2 < head.size() && bare(head[n], "IF") && bare(head[n + 1], "NOT") &&
          bare(head[n + 2], "EXISTS"))
        n += 3;
      // The cut runs from the qualifier to the start of the next name and so takes the dot and any
      // blanks. In "CREATE TRIGGER db.tr" db is at position 16 and tr at 19, which gives start 15
      // and length 3.
      if (n + 2 < head.size() && name(head[n]) && dot(head[n + 1]) && name(head[n + 2]))
        cuts << std::pair{head[n].Pos - 1, head[n + 2].Pos - head[n].Pos};
    } else if (trigger && !on && bare(head[i], "ON")) {
      on = true;
      if (name(head[i + 1]) && dot(head[i + 2]) && i + 3 < head.size() && name(head[i + 3]))
        cuts << std::pair{head[i + 1].Pos - 1, head[i + 3].Pos - head[i + 1].Pos};
    }
  }
  QString text = createText;
  // The cuts were noted from left to right and are removed from right to left, so the first one's
  // offset is still right after the second is gone.
  for (auto it = cuts.crbegin(); it != cuts.crend(); ++it)
    text.remove(it->first, it->second);
  return text;
}

} // namespace

QString TMyTrigger::BodyFromCreateText(const QString &createText) {
  TMySQLTokenizer tk{TTokenizerOptions(toSkipComments)};
  tk.SetText(createText);
  auto bare = [&tk](const char *word) {
    const TToken &t = tk.Token();
    return t.IsWord() && !t.TokenType.testFlag(ttQuotedIdent) &&
           t.UpperText() == QLatin1String(word);
  };
  QStringList last; // the last three words
  while (!tk.Token().IsEnd()) {
    const TToken t = tk.Token();
    last << (t.IsWord() && !t.TokenType.testFlag(ttQuotedIdent) ? t.UpperText() : QString());
    if (last.size() > 3)
      last.removeFirst();
    tk.NextToken();
    if (last != QStringList{QStringLiteral("FOR"), QStringLiteral("EACH"), QStringLiteral("ROW")})
      continue;
    int end = t.Pos - 1 + t.Length;
    // An order clause belongs to the header and not to the body, so the end moves behind the other
    // trigger's name. If it were kept, CreateStatement would write it a second time as part of the
    // body.
    if (bare("FOLLOWS") || bare("PRECEDES")) {
      tk.NextToken(); // the other trigger
      if (tk.Token().IsEnd())
        return QString();
      end = tk.Token().Pos - 1 + tk.Token().Length;
    }
    // The text is taken straight from behind the header, so a comment before the first statement
    // of the body is kept, even though the tokenizer skips comments.
    return createText.mid(end).trimmed();
  }
  return QString();
}

QString TMyTrigger::DefinitionInRunOrder() const {
  const QString definition = GetDefinition();
  // The neighbour is looked up by the time and event stored on the server. A new trigger has no
  // place there yet and is shown without a PRECEDES.
  return IsNew() ? definition : TriggerTextPreceding(definition, NextInRunOrder(true));
}

QString TMyTrigger::DoGetDefinition() const {
  if (!CreateText().isEmpty() && DefinitionAsName().isEmpty() && !Modified() && !IsNew())
    return TriggerTextWithoutDatabase(CreateText());
  return CreateStatement();
}

void TMyTrigger::BuildScript(QStringList &statements) {
  TMySubItem::BuildScript(statements);
  if (HasAction(*this, macDrop)) {
    statements << BuildDropSQL(GetOldName());
    return;
  }
  if (IsNew()) {
    statements += InSqlMode({MyDelimitedStatement(CreateStatement())});
    return;
  }
  if (HasAction(*this, macModify) || HasAction(*this, macRename))
    statements << GetAlterSQL();
}

bool TMyTrigger::ReplacesInPlace() const {
  // MariaDB has CREATE OR REPLACE TRIGGER from 10.1.4; a new name still
  // needs DROP and CREATE.
  const IMySqlSupportedFeatures &features = FeaturesOf(*this);
  return !IsNew() && !HasAction(*this, macRename) &&
         features.ServerType() == TMyServerType::mystMariaDB && features.ServerVersion() >= 100104;
}

QString TMyTrigger::GetAlterSQL() {
  // The follower is looked up while the script is being built, when the trigger still exists;
  // after the DROP its row would be gone and its place unknown.
  const QString precedes = NextInRunOrder();
  if (ReplacesInPlace()) {
    // The server swaps the trigger in one statement and keeps the old one
    // when the new text fails.
    QString create = CreateStatement(precedes);
    create.replace(0, 6, QStringLiteral("CREATE OR REPLACE"));
    return InSqlMode({MyDelimitedStatement(create)}).join(QLatin1Char('\n'));
  }
  // The result is one string that holds the mode switch, the DROP and the CREATE, and BuildScript
  // adds it as a single entry.
  return InSqlMode({RecreateCommentLine(QStringLiteral("TRIGGER"), QuoteName(GetOldName())) +
                        QLatin1Char('\n') + BuildDropSQL(GetOldName()),
                    MyDelimitedStatement(CreateStatement(precedes))})
      .join(QLatin1Char('\n'));
}

QString TMyTrigger::BuildDropSQL(const QString &objectName) {
  TMyDatabase *db = ScriptDatabase();
  // The name is qualified whenever the database is known, so the drop does not depend on the
  // session's current database.
  const QString name = db && !db->Name().isEmpty()
                           ? QuoteName(db->Name()) + QLatin1Char('.') + QuoteName(objectName)
                           : QuoteName(objectName);
  return QStringLiteral("DROP TRIGGER ") + IfExists(*this) + name + QLatin1Char(';');
}

void TMyTrigger::ExecuteScript(const QString &script) {
  const bool replaces = !IsNew() && !ReplacesInPlace() &&
                        (HasAction(*this, macModify) || HasAction(*this, macRename));
  TServerCreateText old;
  if (replaces) {
    // the old trigger, made again after a failed change, runs where it ran
    old = CurrentCreateText(*this, QStringLiteral("TRIGGER"), GetOldName(),
                            QStringLiteral("SQL Original Statement"));
    // Here the neighbour is asked for by the stored time and event, because the old trigger
    // returns with those; GetAlterSQL uses the pending ones for the new trigger.
    old.Text = TriggerTextPreceding(old.Text, NextInRunOrder(true));
  }
  ExecuteChangeScript(
      *this, script, [this](const QString &sql) { TMySubItem::ExecuteScript(sql); }, old);
}

void TMyTrigger::SaveState() {
  TMySubItem::SaveState();
  FSaved = {FTrigType, FEvent, FBody, FDefiner};
}

void TMyTrigger::RestoreState() {
  TMySubItem::RestoreState();
  FTrigType = FSaved.TrigType;
  FEvent = FSaved.Event;
  FBody = FSaved.Body;
  FDefiner = FSaved.Definer;
}

void TMyTrigger::Assign(TPersistent *source) {
  TMySubItem::Assign(source);
  if (auto *src = qobject_cast<TMyTrigger *>(source)) {
    FTrigType = src->FTrigType;
    FEvent = src->FEvent;
    FBody = src->FBody;
    FDefiner = src->FDefiner;
    // The table name is taken through OnTableName, so a copy of a copy still knows its table
    // although neither is attached to one.
    FOnTableName = src->OnTableName();
    SetCreateText(src->CreateText());
  }
}

// ---------------------------------------------------------------------------
// Events

void TMyEvent::SetEventType(TMyEventType value) {
  ChangeProperty(FEventType, value, macModify);
}

void TMyEvent::SetExecuteAt(const QString &value) {
  ChangeProperty(FExecuteAt, value, macModify);
}

void TMyEvent::SetIntervalValue(const QString &value) {
  ChangeProperty(FIntervalValue, value, macModify);
}

void TMyEvent::SetInterval(TMyEventInterval value) {
  ChangeProperty(FInterval, value, macModify);
}

void TMyEvent::SetStarts(const QString &value) {
  ChangeProperty(FStarts, value, macModify);
}

void TMyEvent::SetEnds(const QString &value) {
  ChangeProperty(FEnds, value, macModify);
}

void TMyEvent::SetEnabled(bool value) {
  // Enabled and disabled on slave exclude each other: switching one on switches the other off.
  // Switching one off leaves the other alone, and with both off the event is plainly disabled.
  ChangeProperty(FEnabled, value, macModify);
  if (value)
    ChangeProperty(FDisabledOnSlave, false, macModify);
}

void TMyEvent::SetDisabledOnSlave(bool value) {
  ChangeProperty(FDisabledOnSlave, value, macModify);
  if (value)
    ChangeProperty(FEnabled, false, macModify);
}

void TMyEvent::SetPreserve(bool value) {
  ChangeProperty(FPreserve, value, macModify);
}

void TMyEvent::SetBody(const QString &value) {
  ChangeProperty(FBody, value, macModify);
}

void TMyEvent::SetDefiner(const QString &value) {
  ChangeProperty(FDefiner, value, macModify);
}

QString TMyEvent::ScheduleClause() const {
  const TMySqlEscapeMode mode = EscapeMode();
  // A one-time event may add an offset to its time: an empty time with quantity 1 and unit HOUR
  // gives " AT CURRENT_TIMESTAMP + INTERVAL 1 HOUR". Without a unit the quantity is ignored.
  if (FEventType == myetOneTime) {
    QString s = QStringLiteral(" AT ") + EventTimeText(FExecuteAt, mode);
    if (FInterval != myeiUnknown)
      s += QStringLiteral(" + INTERVAL ") + IntervalQuantityText(FIntervalValue, mode) +
           QLatin1Char(' ') + GetEventIntervalAsString(FInterval);
    return s;
  }
  // EVERY cannot be written without a unit, so the script is refused here instead of sending the
  // server a broken statement.
  if (FInterval == myeiUnknown)
    throw EMetaError(TranslateFmt(QStringLiteral("sEventIntervalMissing"),
                                  QStringLiteral("The recurring event %s has no interval unit."),
                                  {QuoteName(Name())}));
  QString s = QStringLiteral(" EVERY ") + IntervalQuantityText(FIntervalValue, mode) +
              QLatin1Char(' ') + GetEventIntervalAsString(FInterval);
  if (!FStarts.trimmed().isEmpty())
    s += QStringLiteral(" STARTS ") + EventTimeText(FStarts, mode);
  if (!FEnds.trimmed().isEmpty())
    s += QStringLiteral(" ENDS ") + EventTimeText(FEnds, mode);
  return s;
}

QString TMyEvent::EventStatement(bool alter) const {
  QString head = alter ? QStringLiteral("ALTER") : QStringLiteral("CREATE");
  if (FeaturesOf(*this).IsEventDefinerSupported()) {
    const QString definer = FormatMyDefiner(FDefiner, EscapeMode());
    if (!definer.isEmpty())
      head += QStringLiteral(" DEFINER = ") + definer;
  }
  // An ALTER addresses the event by its old name and carries the new one in RENAME TO, so change
  // and rename are a single statement.
  head += QStringLiteral(" EVENT ") + QuoteName(alter ? GetOldName() : NameForDef());
  QStringList lines{head};
  // An ALTER that repeats an unchanged schedule could fail or drop an event
  // whose time has passed; it keeps the schedule unless it changed.
  const bool scheduleChanged = FEventType != FSaved.EventType || FExecuteAt != FSaved.ExecuteAt ||
                               FIntervalValue != FSaved.IntervalValue ||
                               FInterval != FSaved.Interval || FStarts != FSaved.Starts ||
                               FEnds != FSaved.Ends;
  if (!alter || scheduleChanged)
    lines << QStringLiteral("  ON SCHEDULE") + ScheduleClause();
  lines << (FPreserve ? QStringLiteral("  ON COMPLETION PRESERVE")
                      : QStringLiteral("  ON COMPLETION NOT PRESERVE"));
  if (alter && GetOldName() != Name())
    lines << QStringLiteral("  RENAME TO ") + QuoteName(Name());
  lines << (FEnabled           ? QStringLiteral("  ENABLE")
            : FDisabledOnSlave ? QStringLiteral("  DISABLE ON SLAVE")
                               : QStringLiteral("  DISABLE"));
  // The comment is written even when empty, so that an ALTER can clear one that was there before.
  lines << QStringLiteral("  COMMENT ") + EscapeMySqlString(Comment(), true, EscapeMode());
  lines << QStringLiteral("  DO");
  lines << WithoutTerminator(FBody.trimmed());
  return lines.join(QLatin1Char('\n'));
}

QString TMyEvent::BodyFromCreateText(const QString &createText) {
  // DO is a reserved word: before the body it stands only as the keyword
  TMySQLTokenizer tk{TTokenizerOptions(toSkipComments)};
  tk.SetText(createText);
  while (!tk.Token().IsEnd()) {
    const TToken t = tk.Token();
    if (t.IsWord() && !t.TokenType.testFlag(ttQuotedIdent) && t.UpperText() == u"DO")
      return createText.mid(t.Pos - 1 + t.Length).trimmed();
    tk.NextToken();
  }
  return QString();
}

QString TMyEvent::DoGetDefinition() const {
  if (!CreateText().isEmpty() && DefinitionAsName().isEmpty() && !Modified() && !IsNew())
    return CreateText();
  return EventStatement(false);
}

void TMyEvent::BuildScript(QStringList &statements) {
  TMyMetaItem::BuildScript(statements);
  if (HasAction(*this, macDrop)) {
    statements << BuildDropSQL(GetOldName());
    return;
  }
  // ALTER EVENT with its body stores the session's sql_mode with the event
  if (IsNew()) {
    statements += InSqlMode({MyDelimitedStatement(EventStatement(false))});
    return;
  }
  if (!HasAction(*this, macModify) && !HasAction(*this, macRename))
    return;
  // MariaDB keeps an event's ENDS through an ALTER whose EVERY schedule has
  // none, so an end the user cleared would stay: the event is replaced.
  const IMySqlSupportedFeatures &features = FeaturesOf(*this);
  // FSaved holds the values from before the pending change, so this is true only if a recurring
  // event had an end, is still recurring and now has none.
  const bool endsCleared = FEventType == myetRecurring && FEnds.trimmed().isEmpty() &&
                           FSaved.EventType == myetRecurring && !FSaved.Ends.trimmed().isEmpty();
  if (endsCleared && features.ServerType() == TMyServerType::mystMariaDB &&
      features.ServerVersion() >= 100104) {
    if (GetOldName() == Name()) {
      QString create = EventStatement(false);
      create.replace(0, 6, QStringLiteral("CREATE OR REPLACE"));
      statements += InTimeZone(InSqlMode({MyDelimitedStatement(create)}));
    } else {
      // The new event first: when it fails, the old one is still there.
      statements += InTimeZone(InSqlMode({MyDelimitedStatement(EventStatement(false))}));
      // The drop stands outside both switches, as it depends on neither the mode nor the time
      // zone.
      statements << BuildDropSQL(GetOldName());
    }
    return;
  }
  // The time zone switch encloses the mode switch, so its literal is still read under the
  // session's mode, the one InTimeZone escapes it for.
  statements += InTimeZone(InSqlMode({MyDelimitedStatement(EventStatement(true))}));
}

QStringList TMyEvent::InTimeZone(const QStringList &statements) const {
  // Works like InSqlMode: without a time zone the statements come back as they are. The zone
  // matters because the server reads the schedule's times in the session's time zone.
  if (FTimeZone.isEmpty() || statements.isEmpty())
    return statements;
  QStringList out{QStringLiteral("SET @saved_time_zone = @@SESSION.time_zone;"),
                  SetSessionTimeZoneStatement(FTimeZone, SessionEscapeMode()) + QLatin1Char(';')};
  out += statements;
  out << QStringLiteral("SET SESSION time_zone = @saved_time_zone;");
  return out;
}

void TMyEvent::ExecuteScript(const QString &script) {
  // No old definition is handed over, since an event's script never puts a DROP ahead of its
  // CREATE. After a failure only the session's mode and time zone have to be put back.
  ExecuteChangeScript(*this, script,
                      [this](const QString &sql) { TMyMetaItem::ExecuteScript(sql); });
}

QString TMyEvent::BuildDropSQL(const QString &objectName) {
  return QStringLiteral("DROP EVENT ") + IfExists(*this) + QuoteName(objectName) + QLatin1Char(';');
}

void TMyEvent::SaveState() {
  TMyMetaItem::SaveState();
  // The values are assigned by position, so their order must follow the members of the saved
  // struct. Several neighbours are strings, and two of them swapped would compile without
  // complaint.
  FSaved = {FEventType, FExecuteAt, FIntervalValue, FStarts,          FEnds,    FBody,
            FDefiner,   FInterval,  FEnabled,       FDisabledOnSlave, FPreserve};
}

void TMyEvent::RestoreState() {
  TMyMetaItem::RestoreState();
  FEventType = FSaved.EventType;
  FExecuteAt = FSaved.ExecuteAt;
  FIntervalValue = FSaved.IntervalValue;
  FStarts = FSaved.Starts;
  FEnds = FSaved.Ends;
  FBody = FSaved.Body;
  FDefiner = FSaved.Definer;
  FInterval = FSaved.Interval;
  FEnabled = FSaved.Enabled;
  FDisabledOnSlave = FSaved.DisabledOnSlave;
  FPreserve = FSaved.Preserve;
}

void TMyEvent::Assign(TPersistent *source) {
  TMyMetaItem::Assign(source);
  if (auto *src = qobject_cast<TMyEvent *>(source)) {
    FEventType = src->FEventType;
    FExecuteAt = src->FExecuteAt;
    FIntervalValue = src->FIntervalValue;
    FInterval = src->FInterval;
    FStarts = src->FStarts;
    FEnds = src->FEnds;
    FEnabled = src->FEnabled;
    FDisabledOnSlave = src->FDisabledOnSlave;
    FPreserve = src->FPreserve;
    FTimeZone = src->FTimeZone;
    FBody = src->FBody;
    FDefiner = src->FDefiner;
    FLastExecuted = src->FLastExecuted;
    SetCreateText(src->CreateText());
  }
}

// ---------------------------------------------------------------------------
// User-defined functions

void TMyUDF::SetAggregate(bool value) {
  ChangeProperty(FAggregate, value, macModify);
}

void TMyUDF::SetReturns(TMyUDFResType value) {
  ChangeProperty(FReturns, value, macModify);
}

void TMyUDF::SetLibName(const QString &value) {
  ChangeProperty(FLibName, value, macModify);
}

QString TMyUDF::CreateStatementOf(const QString &name, bool aggregate, TMyUDFResType returns,
                                  const QString &libName) const {
  // Name and values come in as parameters so that the same code writes both the new function and,
  // from FSaved, the one it replaces. Any type other than real or integer is written as STRING.
  const QString returnsText = returns == myrtReal      ? QStringLiteral("REAL")
                              : returns == myrtInteger ? QStringLiteral("INTEGER")
                                                       : QStringLiteral("STRING");
  return QStringLiteral("CREATE ") +
         (aggregate ? QStringLiteral("AGGREGATE FUNCTION ") : QStringLiteral("FUNCTION ")) +
         QuoteName(name) + QStringLiteral(" RETURNS ") + returnsText + QStringLiteral(" SONAME ") +
         EscapeMySqlString(libName, true, EscapeMode());
}

QString TMyUDF::DoGetDefinition() const {
  return CreateStatementOf(NameForDef(), FAggregate, FReturns, FLibName);
}

void TMyUDF::ExecuteScript(const QString &script) {
  const bool replaces = !IsNew() && (HasAction(*this, macModify) || HasAction(*this, macRename));
  // The definition to put back is built from the saved values without asking the server. It has no
  // mode, because a name, a type and a library are all it consists of.
  ExecuteChangeScript(
      *this, script, [this](const QString &sql) { TMyMetaItem::ExecuteScript(sql); },
      replaces ? TServerCreateText{CreateStatementOf(GetOldName(), FSaved.Aggregate, FSaved.Returns,
                                                     FSaved.LibName),
                                   std::nullopt,
                                   RestoredObjectText(QStringLiteral("FUNCTION"),
                                                      QuoteName(GetOldName()))}
               : TServerCreateText());
}

void TMyUDF::BuildScript(QStringList &statements) {
  TMyMetaItem::BuildScript(statements);
  if (HasAction(*this, macDrop)) {
    statements << BuildDropSQL(GetOldName());
    return;
  }
  if (IsNew()) {
    statements << DoGetDefinition() + QLatin1Char(';');
    return;
  }
  // The server has no ALTER for the type or library of a loadable function, so each change, a
  // rename included, is a DROP under the old name followed by a CREATE.
  if (HasAction(*this, macModify) || HasAction(*this, macRename)) {
    statements << RecreateCommentLine(QStringLiteral("FUNCTION"), QuoteName(GetOldName())) +
                      QLatin1Char('\n') + BuildDropSQL(GetOldName());
    statements << DoGetDefinition() + QLatin1Char(';');
  }
}

QString TMyUDF::BuildDropSQL(const QString &objectName) {
  return QStringLiteral("DROP FUNCTION ") + IfExists(*this) + QuoteName(objectName) +
         QLatin1Char(';');
}

void TMyUDF::SaveState() {
  TMyMetaItem::SaveState();
  FSaved = {FAggregate, FReturns, FLibName};
}

void TMyUDF::RestoreState() {
  TMyMetaItem::RestoreState();
  FAggregate = FSaved.Aggregate;
  FReturns = FSaved.Returns;
  FLibName = FSaved.LibName;
}

void TMyUDF::Assign(TPersistent *source) {
  TMyMetaItem::Assign(source);
  if (auto *src = qobject_cast<TMyUDF *>(source)) {
    FAggregate = src->FAggregate;
    FReturns = src->FReturns;
    FLibName = src->FLibName;
  }
}

// ---------------------------------------------------------------------------
// Server commands of the database

void TMyDatabase::SetOfflineServerInfo(const TMyServerInfo &info) {
  FServerInfo = info;
  // Builds the feature set without a connection, which lets scripts be written for a given server
  // version while offline.
  FSupportedFeatures = CreateSupportedFeatures(info);
}

QString TMyDatabase::Flush(TMyFlushObjects objects) {
  QStringList statements;
  QString warning;
  // Stepping through the members as integers needs the enumeration to run without gaps from
  // myfoHosts to myfoStatus; a new member has to lie between them to be flushed.
  for (int m = myfoHosts; m <= myfoStatus; ++m) {
    const auto member = TMyFlushObject(m);
    if (!(objects & MyFlushSet(member)))
      continue;
    if (member == myfoTablesWRL) {
      warning = TranslateResString(
          QStringLiteral("sFlushTablesWRLLeftOut"),
          QStringLiteral("FLUSH TABLES WITH READ LOCK was not run: on the shared session of the "
                         "database the read lock would block every write on the server until "
                         "that session ends. Take the read lock on a session of its own."));
      continue;
    }
    statements << MyFlushStatement(member);
  }
  if (!statements.isEmpty())
    ExecBatch(statements.join(QLatin1Char('\n')));
  // An empty text means that nothing was left out. The warning comes back even when the other
  // flushes ran, so the caller has to look at it after a successful call as well.
  return warning;
}

std::unique_ptr<TMyGlobalReadLock>
TMyDatabase::FlushTablesWithReadLock(int lockWaitTimeoutSeconds) {
  return std::make_unique<TMyGlobalReadLock>(this, lockWaitTimeoutSeconds);
}

TMyGlobalReadLock::TMyGlobalReadLock(TMyDatabase *source, int lockWaitTimeoutSeconds)
    : FSession(std::make_unique<TMyDatabase>()) {
  // If anything from here on throws, the destructor does not run, but the FSession member is still
  // destroyed and the new session with it.
  if (!source)
    throw EMetaError(DatabaseNotOpenedText(QString()));
  FSession->AssignProperties(source);
  FSession->SetDBConnectionType(source->DBConnectionType());
  // the registration's own login was already answered: no prompt here
  FSession->SetLoginPrompt(false);
  FSession->Connect();
  // The timeout has to be set before the FLUSH, because that is the statement which waits for
  // other sessions. Zero or less leaves the session's own setting in force.
  if (lockWaitTimeoutSeconds > 0)
    FSession->SetLockWaitTimeout(lockWaitTimeoutSeconds);
  FSession->ExecQuery(MyFlushStatement(myfoTablesWRL));
  // Set only once the server has granted the lock, so Release sends no UNLOCK TABLES for a lock
  // that was never taken.
  FHeld = true;
}

TMyGlobalReadLock::~TMyGlobalReadLock() {
  // An exception leaving a destructor would end the program, so a failed unlock is swallowed here.
  // Callers who want to see the error call Release themselves.
  try {
    Release();
  } catch (...) {
    // closing the session ends the lock as well
  }
}

unsigned long TMyGlobalReadLock::ThreadId() const {
  // The connection's id on the server while the lock session exists, and 0 once Release has given
  // it up.
  return FSession ? FSession->Session().ThreadId() : 0;
}

void TMyGlobalReadLock::Release() {
  if (!FSession)
    return;
  // The session is moved into a local first. A second call then finds nothing to do, and if UNLOCK
  // TABLES throws, the session is still freed when the function is left.
  std::unique_ptr<TMyDatabase> session = std::move(FSession);
  const bool held = FHeld;
  FHeld = false;
  if (held && session->Active())
    session->ExecQuery(QStringLiteral("UNLOCK TABLES"));
  session->Disconnect();
}
