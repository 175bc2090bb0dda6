/*
 * Builds and runs the statements that move table data between files and a MySQL server: LOAD DATA,
 * LOAD XML and SELECT with INTO OUTFILE. For loading, a shared base turns the settings into
 * clauses and the two concrete services join them in the order the grammar asks for. A load
 * prepares the connection for a client file, locks, flushes, executes, reports warnings and
 * flushes again, with a scope guard doing the unlock. Saving is a single statement, built from a
 * table name or made by inserting the INTO clause into the user's query.
 */
#include "admin/services/DBAMySQLDataServices.h"

#include "dataaccess/direct/ZMySqlCon.h"
#include "foundation/storage/Charsets.h"
#include "metadata/MySQLMeta.h"
#include "sqllang/SqlTextRoutines.h"
#include "sqllang/uTokenizer.h"

#include <exception>

namespace {

// These hold the notation, not the character: a backslash followed by t, two backslashes, a
// backslash followed by n. Settings are compared with them as text, and one that is equal is left
// out of the load statement.
const QString kDefaultTab = QStringLiteral("\\t");
const QString kDefaultEscape = QStringLiteral("\\\\");
const QString kDefaultNewLine = QStringLiteral("\\n");

// Runs the unlock on every way out once tables were locked; a failing
// unlock after an earlier failure does not hide that failure.
struct TUnlockOnExit {
  std::function<void()> Fn;
  // Destructors are noexcept unless told otherwise; without noexcept(false), an unlock error
  // thrown on the normal way out would end the program instead of reaching the caller.
  ~TUnlockOnExit() noexcept(false) {
    if (std::uncaught_exceptions() > 0) {
      try {
        Fn();
      } catch (...) {
      }
    } else {
      Fn();
    }
  }
};

} // namespace

// --- TMyBaseLoadDataService ---------------------------------------------------

void TMyBaseLoadDataService::SetLowPriority(bool value) {
  // The statement can carry only one of LOW_PRIORITY and CONCURRENT, so switching one on clears
  // the other. Switching one off leaves the other alone, and both may be off.
  FLowPriority = value;
  if (value)
    FConcurrent = false;
}

void TMyBaseLoadDataService::SetConcurrent(bool value) {
  FConcurrent = value;
  if (value)
    FLowPriority = false;
}

void TMyBaseLoadDataService::SetReplace(bool value) {
  // REPLACE and IGNORE exclude each other in the same way: the one switched on last wins.
  FReplace = value;
  if (value)
    FIgnore = false;
}

void TMyBaseLoadDataService::SetIgnore(bool value) {
  FIgnore = value;
  if (value)
    FReplace = false;
}

void TMyBaseLoadDataService::SetFileName(const QString &value) {
  // For example, C:\data\a.csv becomes C:/data/a.csv and \\srv\x\a.csv becomes //srv/x/a.csv,
  // while /tmp/a\b.csv is left as it is. Only an ASCII letter before the colon counts as a drive.
  FFileName = value;
  // A Windows path (a drive letter and a colon, or a share) goes with
  // forward slashes; on other systems a backslash is a character of the
  // name itself and stays.
  const bool drive = value.size() >= 2 && value.at(1) == QLatin1Char(':') &&
                     value.at(0).isLetter() && value.at(0).unicode() < 128;
  if (drive || value.startsWith(QLatin1String("\\\\")))
    FFileName.replace(QLatin1Char('\\'), QLatin1Char('/'));
}

// Called from the constructors of the concrete services, not of this base: during the base
// constructor the virtual GetFieldsClass would not yet reach their overrides.
void TMyBaseLoadDataService::CreateFields() {
  FFields = GetFieldsClass();
}

QString TMyBaseLoadDataService::FileLiteral() const {
  return QuoteText(FFileName);
}

// Option texts arrive already in backslash notation, such as \t, so they take another quoting
// routine than the file name does. The database's escape mode steers it; with no database,
// backslash escapes are assumed.
QString TMyBaseLoadDataService::OptionLiteral(const QString &text) const {
  TMyDatabase *db = Database();
  return QuoteMySqlEscapedText(text, db ? db->EscapeMode() : emBackslashEscapes);
}

// Versions are numbers in MySQL's own form, so 32205 is 3.22.5 and LOCAL is written from the next
// one on. A local load with low priority gives "LOW_PRIORITY LOCAL"; with nothing set the result
// is empty.
QString TMyBaseLoadDataService::PriorityClause(int version) const {
  QString text = FConcurrent    ? QStringLiteral("CONCURRENT")
                 : FLowPriority ? QStringLiteral("LOW_PRIORITY")
                                : QString();
  if (FLocal && version > 32205) {
    if (!text.isEmpty())
      text += QLatin1Char(' ');
    text += QStringLiteral("LOCAL");
  }
  return text;
}

QString TMyBaseLoadDataService::DuplicatesClause() const {
  return FReplace  ? QStringLiteral("REPLACE")
         : FIgnore ? QStringLiteral("IGNORE")
                   : QString();
}

QString TMyBaseLoadDataService::CharsetClause(int version) const {
  // The clause needs version 60000 or higher and a character set other than 0. When written it
  // ends in a space, because the statement builders add none after it.
  if (version <= 59999 || !FFields || FFields->Charset() == 0)
    return QString();
  // "Unicode (UTF-8)" is a file of UTF-8, whose characters beyond the first
  // 65536 take four bytes: the server's utf8 stops at three and refuses or
  // spoils them, its utf8mb4 (every server with this clause) reads them all.
  const int charset = FFields->Charset();
  if (charset == myctUtf8)
    return QStringLiteral("CHARACTER SET utf8mb4 ");
  return QStringLiteral("CHARACTER SET %1 ").arg(GetMySqlServerCharsetName(charset));
}

QString TMyBaseLoadDataService::IgnoreLinesClause() const {
  // Zero or a negative count writes no clause; 1 gives "IGNORE 1 LINES ", enough to pass over one
  // heading line.
  return FIgnoreLines >= 1 ? QStringLiteral("IGNORE %1 LINES ").arg(FIgnoreLines) : QString();
}

QString TMyBaseLoadDataService::ColumnsClause(int version) const {
  // Without a column list the server fills the table's columns in their own order.
  if (!FFields || FFields->FieldList().isEmpty())
    return QString();
  return QStringLiteral("(%1)").arg(GetQuotedTableList(FFields->FieldList(), version));
}

QString TMyBaseLoadDataService::SetClause(int version) const {
  // Needs version 50000 or higher. The column name is quoted, but the expression goes in exactly
  // as given, so it has to be valid SQL already.
  if (version <= 49999 || FSetExpressions.isEmpty())
    return QString();
  QStringList items;
  for (const TLoadSetExpression &entry : FSetExpressions)
    items << QuoteNameForServerVersion(entry.Column, version) + QStringLiteral(" = ") +
                 entry.Expression;
  return QStringLiteral(" SET %1").arg(items.join(QStringLiteral(", ")));
}

// Lets the connection send this one client file. It does nothing for a file on the server, or when
// the permission and the name already match, which keeps repeated calls from reconnecting.
// Otherwise an active database is disconnected and connected again, because the client announces
// local file support while connecting. That starts a new session, so locks and other session state
// are lost.
void TMyBaseLoadDataService::PrepareLocalInfile() {
  TMyDatabase *db = Database();
  if (!db || !FLocal || FFileName.isEmpty())
    return;
  TDirMySqlConnect *connect = db->Connection()->MySqlHandle();
  // The server names the file it wants in the session's character set,
  // as the statement wrote it.
  const QByteArray file = connect->FromUnicode(FFileName);
  if (connect->AllowLocalInfile() && connect->LocalInfileFile() == file)
    return;
  connect->SetAllowLocalInfile(true);
  connect->SetLocalInfileFile(file);
  if (db->Active()) {
    db->Disconnect();
    db->Connect();
  }
}

void TMyBaseLoadDataService::SetManagerDatabase(TManagerDatabase *database) {
  // This step comes first so that Database() already gives the new database when
  // PrepareLocalInfile asks for it. TMyTableService's own step follows once a possible reconnect
  // is over.
  TMyResultService::SetManagerDatabase(database);
  PrepareLocalInfile();
  TMyTableService::SetManagerDatabase(database);
}

void TMyBaseLoadDataService::DoExecute() {
  TMyDatabase *db = Database();
  if (!db || !db->Active() || FTableList.isEmpty())
    return;
  // Repeated here because the file name or the local setting may have changed since the database
  // was set. It has to stay ahead of LockTables, since a reconnect would drop the locks.
  PrepareLocalInfile();
  const QString flushing = Loc("sFlushingTables", "Flushing tables...");
  const QString flush = QStringLiteral("FLUSH TABLES;");
  // Set up before the locking, so the unlock also runs when LockTables itself throws, when the
  // load fails and returns early, and after the final flush.
  TUnlockOnExit unlock{[this] { UnlockTables(); }};
  LockTables(NonTransactionalTables());
  Step(flushing, flush);
  DoMessage(Loc("sLoadingData", "Loading data..."), smsInfo);
  // A failing load becomes an error message and no success. The second flush is then skipped, but
  // the guard still unlocks.
  try {
    Exec(GetSQL());
  } catch (const Exception &e) {
    DoMessage(Failed() + QStringLiteral(": ") + e.Message(), smsError);
    SetSuccess(false);
    return;
  }
  DoMessage(Succeeded(), smsSuccess);
  // Has to come before the flush, which would otherwise be the statement that clears the warnings.
  ReportWarnings();
  Step(flushing, flush);
  SetSuccess(true);
}

void TMyBaseLoadDataService::ReportWarnings() {
  // With Ignore, and for a file from this machine, the server loads a row
  // whose value it had to change (a text that is no number, a value cut to
  // its column) and only counts a warning: the user is told what changed.
  // The next statement clears them.
  TRows warnings;
  // The load has already succeeded at this point, so a failure to read its warnings is passed over
  // and does not turn the result into an error.
  try {
    warnings = Open(QStringLiteral("SHOW WARNINGS"));
  } catch (const Exception &) {
    return;
  }
  // The columns are level, code and message, so a line reads like "Warning 1265: Data truncated
  // for column 'a' at row 1".
  for (const QStringList &row : std::as_const(warnings.Rows))
    if (row.size() >= 3)
      DoMessage(row.at(0) + QLatin1Char(' ') + row.at(1) + QStringLiteral(": ") + row.at(2),
                smsServerInfo);
}

// --- TMyLoadDataService -------------------------------------------------------

TMyLoadDataService::TMyLoadDataService() {
  CreateFields();
}

std::unique_ptr<TBaseLoadDataFields> TMyLoadDataService::GetFieldsClass() const {
  return std::make_unique<TMyLoadDataFields>();
}

QString TMyLoadDataService::GetSQLForVersion(int version) const {
  const TMyLoadDataFields *f = DataFields();
  QStringList parts;
  // Only what differs from the server's defaults is written. A comma as TerminatedBy and an
  // optional double quote as EnclosedBy, with the rest at default, give FIELDS TERMINATED BY ','
  // OPTIONALLY ENCLOSED BY '"'.
  if (f->TerminatedBy != kDefaultTab)
    parts << QStringLiteral("TERMINATED BY ") + OptionLiteral(f->TerminatedBy);
  if (!f->EnclosedBy.isEmpty())
    parts << (f->EnclosedOptionally ? QStringLiteral("OPTIONALLY ") : QString()) +
                 QStringLiteral("ENCLOSED BY ") + OptionLiteral(f->EnclosedBy);
  if (f->EscapedBy != kDefaultEscape)
    parts << QStringLiteral("ESCAPED BY ") + OptionLiteral(f->EscapedBy);
  const QString fields =
      parts.isEmpty() ? QString() : QStringLiteral("FIELDS %1 ").arg(parts.join(QLatin1Char(' ')));
  const QString lines =
      LinesTerminatedBy != kDefaultNewLine
          ? QStringLiteral("LINES TERMINATED BY %1 ").arg(OptionLiteral(LinesTerminatedBy))
          : QString();
  // The server accepts these clauses in this order only. They are joined without separators: the
  // earlier ones end in a space, the column list does not, and the SET clause begins with one.
  const QString tail = CharsetClause(version) + fields + lines + IgnoreLinesClause() +
                       ColumnsClause(version) + SetClause(version);
  return QStringLiteral("LOAD DATA ") + PriorityClause(version) + QStringLiteral(" INFILE ") +
         FileLiteral() + QLatin1Char(' ') + DuplicatesClause() + QStringLiteral(" INTO TABLE ") +
         GetQuotedTableList(FTableList, version) + QLatin1Char(' ') + tail + QLatin1Char(';');
}

// --- TMyLoadXMLDataService ----------------------------------------------------

TMyLoadXMLDataService::TMyLoadXMLDataService() {
  CreateFields();
}

std::unique_ptr<TBaseLoadDataFields> TMyLoadXMLDataService::GetFieldsClass() const {
  return std::make_unique<TMyLoadDataXMLFields>();
}

QString TMyLoadXMLDataService::GetSQLForVersion(int version) const {
  // The identifier is kept without angle brackets, which are added here: item gives ROWS
  // IDENTIFIED BY '<item>'. The server looks for <row> by itself, so that name needs no clause.
  const QString id = XMLFields()->RowIdentifier;
  const QString rows = id != QLatin1String("row")
                           ? QStringLiteral("ROWS IDENTIFIED BY %1 ")
                                 .arg(OptionLiteral(QLatin1Char('<') + id + QLatin1Char('>')))
                           : QString();
  const QString tail = CharsetClause(version) + rows + IgnoreLinesClause() +
                       ColumnsClause(version) + SetClause(version);
  return QStringLiteral("LOAD XML ") + PriorityClause(version) + QStringLiteral(" INFILE ") +
         FileLiteral() + QLatin1Char(' ') + DuplicatesClause() + QStringLiteral(" INTO TABLE ") +
         GetQuotedTableList(FTableList, version) + QLatin1Char(' ') + tail + QLatin1Char(';');
}

// --- TMySaveDataService -------------------------------------------------------

int FindIntoOutfilePosition(const QString &sql) {
  // Returns the zero-based offset of the FROM that belongs to the first SELECT, or -1 if there is
  // none. Counting parentheses passes over the FROM of a subquery in the select list: in "SELECT
  // a, (SELECT 1 FROM t) FROM u" the inner one is at depth 1, and the result is 28, the outer one.
  // Comments are skipped by the tokenizer, so a FROM inside one does not count.
  TMySQLTokenizer tokenizer(toSkipComments);
  tokenizer.SetText(sql);
  bool select = false;
  int depth = 0;
  // Bounded by the text: every token moves on by at least one character.
  for (int guard = 0; guard <= sql.size() + 1 && !tokenizer.Token().IsEnd(); ++guard) {
    const TToken &t = tokenizer.Token();
    if (t.IsDelim()) {
      if (t.Text == QLatin1Char('('))
        ++depth;
      else if (t.Text == QLatin1Char(')') && depth > 0)
        --depth;
    } else if (t.IsWord()) {
      if (!select) {
        select = t.Text.compare(QLatin1String("SELECT"), Qt::CaseInsensitive) == 0;
      } else if (depth == 0 && t.Text.compare(QLatin1String("FROM"), Qt::CaseInsensitive) == 0) {
        // Token positions count from one, QString offsets from zero.
        return t.Pos - 1;
      }
    }
    tokenizer.NextToken();
  }
  return -1;
}

QString TMySaveDataService::OptionLiteral(const QString &text) const {
  TMyDatabase *db = Database();
  return QuoteMySqlEscapedText(text, db ? db->EscapeMode() : emBackslashEscapes);
}

// Unlike the load statement, this writes every option, defaults included. It ends with a line
// break, so a FROM can follow directly.
QString TMySaveDataService::IntoClause() const {
  const QString indent = QStringLiteral("\r\n    ");
  const QString fieldPart = indent + QStringLiteral("TERMINATED BY ") + OptionLiteral(TerminatedBy) +
                            indent +
                            (OptionallyEnclosed ? QStringLiteral("OPTIONALLY ") : QString()) +
                            QStringLiteral("ENCLOSED BY ") + OptionLiteral(EnclosedBy) + indent +
                            QStringLiteral("ESCAPED BY ") + OptionLiteral(EscapedBy) +
                            QStringLiteral("\r\n");
  const QString linePart = indent + QStringLiteral("STARTING BY ") +
                           OptionLiteral(LinesStartingBy) + indent +
                           QStringLiteral("TERMINATED BY ") + OptionLiteral(LinesTerminatedBy) +
                           QStringLiteral("\r\n");
  const QString options = QStringLiteral("\r\nFIELDS ") + fieldPart + QStringLiteral("LINES ") +
                          linePart;
  // Passing both values to one arg() call fills the markers in a single pass, so a %2 inside the
  // file name is not taken for a marker.
  return QStringLiteral("INTO OUTFILE %1 %2").arg(QuoteText(FileName), options);
}

QString TMySaveDataService::GetSQLForVersion(int version) const {
  // A table name takes precedence over SQL when both are set; with no fields listed, all columns
  // are saved.
  if (!TableName.isEmpty()) {
    const QString columns =
        FieldList.isEmpty() ? QStringLiteral("*") : GetQuotedTableList(FieldList, version);
    return QStringLiteral("SELECT %1 FROM %2 %3;")
        .arg(columns, QuoteNameForServerVersion(TableName, version), IntoClause());
  }
  const int at = FindIntoOutfilePosition(SQL);
  // An empty result tells DoExecute that there is no place for the clause. Otherwise "SELECT a
  // FROM t WHERE b" becomes "SELECT a INTO OUTFILE ... FROM t WHERE b", with everything from FROM
  // onwards unchanged.
  if (at < 0)
    return QString();
  return SQL.left(at) + IntoClause() + SQL.mid(at);
}

void TMySaveDataService::DoExecute() {
  // Reset first, so a run that fails, is stopped or has nothing to do reports no rows from an
  // earlier one.
  FAffectedRows = 0;
  TMyDatabase *db = Database();
  if (!db || (SQL.isEmpty() && TableName.isEmpty()))
    return;
  DoMessage(Loc("sSavingData", "Saving data..."), smsInfo);
  const QString sql = GetSQL();
  qint64 rows = 0;
  try {
    // Thrown inside the try so that it takes the same path as a server error: a message and no
    // success.
    if (sql.isEmpty())
      throw Exception(Loc("sSaveDataNoFrom",
                          "The query has no FROM after its SELECT: there is nothing to save."));
    rows = db->Session().Exec(sql);
  } catch (const Exception &e) {
    DoMessage(Failed() + QStringLiteral(": ") + e.Message(), smsError);
    SetSuccess(false);
    return;
  }
  // Tested before the row count is stored, so a stopped run keeps FAffectedRows at 0.
  if (CanStop()) {
    // A statement killed on the user's stop may still end without an error.
    DoMessage(Failed() + QStringLiteral(": ") +
                  Loc("sSaveDataStopped", "Stopped by user; the file may be incomplete."),
              smsError);
    SetSuccess(false);
    return;
  }
  FAffectedRows = rows;
  DoMessage(Succeeded() + QLatin1Char(' ') +
                GetLocStr(QStringLiteral("sRowsAffected"), QStringLiteral("%d rows affected."))
                    .replace(QStringLiteral("%d"), QString::number(rows)),
            smsSuccess);
  SetSuccess(true);
}
