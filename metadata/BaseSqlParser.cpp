/*
 * Splits a script into statements and runs them on a database. ParseSql drives the virtual steps
 * StartParse, ParseNext and FinishParse, and a statement given to AddStatement is stored first and
 * then announced through OnStatementParsed. ExecuteScript runs statements from inside that event,
 * while ExecuteRange walks a stored list by index; both hand them to RunOne. The list and the
 * encoder have separate locks, so another thread can read statements and source text during a
 * parse. Statement positions count from 1, the encoder's offsets from 0.
 */
#include "metadata/BaseSqlParser.h"

#include <cstdlib>
#include <cxxabi.h>
#include <typeinfo>

// ---------------------------------------------------------------------------
// TBaseStatement

TBaseStatement::~TBaseStatement() = default;

// The parser pointer is copied too: the copy refers to the same parser without owning it. Only
// base fields are covered, so a derived class with its own fields has to extend this.
void TBaseStatement::Assign(const TBaseStatement &source) {
  FSourceBeginPos = source.FSourceBeginPos;
  FSourceEndPos = source.FSourceEndPos;
  FSourceLine = source.FSourceLine;
  FSql = source.FSql;
  FSqlExtraData = source.FSqlExtraData;
  FObjectName = source.FObjectName;
  FUnknown = source.FUnknown;
  FErroneous = source.FErroneous;
  FIntStatementType = source.FIntStatementType;
  FParser = source.FParser;
}

// Makes a plain base object. A derived class that does not override this loses its own fields and
// behaviour in TBaseCompileSequence::AddStatement, which stores what Clone returns.
std::unique_ptr<TBaseStatement> TBaseStatement::Clone() const {
  auto copy = std::make_unique<TBaseStatement>();
  copy->Assign(*this);
  return copy;
}

// ---------------------------------------------------------------------------
// TBaseParser

TBaseParser::TBaseParser() = default;

TBaseParser::~TBaseParser() = default;

void TBaseParser::ParseSqlStr(const QString &text) {
  auto stream = std::make_unique<TMemoryStream>();
  const QByteArray bytes = text.toUtf8();
  stream->Write(bytes.constData(), bytes.size());
  // Writing left the position behind the last byte; the parse has to begin at the first.
  stream->SetPosition(0);
  TStream *raw = stream.get();
  // Readers may still read the previous source until StartParse replaces
  // the encoder under the lock, so the old stream lives until then.
  std::unique_ptr<TStream> previous;
  {
    QMutexLocker lock(&FSourceLock);
    previous = std::move(FOwnedSource);
    FOwnedSource = std::move(stream);
  }
  ParseSql(raw, ctUtf8);
}

// Runs on the calling thread until the source is used up or a stop is requested. The flag is
// tested between steps, and a Stop made before the call is lost because StartParse clears it.
void TBaseParser::ParseSql(TStream *source, TCharsetType encoding) {
  StartParse(source, encoding);
  while (!FStopRequested && HasMoreToParse())
    ParseNext();
  FinishParse();
}

void TBaseParser::StartParse(TStream *source, TCharsetType encoding) {
  {
    // The list lock is released before the source lock is taken. The methods here hold one of them
    // at a time, so there is no lock order to keep.
    QMutexLocker lock(&FListLock);
    FStatements.clear();
  }
  FStopRequested = false;
  FStopped = false;
  FFinished = false;
  QMutexLocker lock(&FSourceLock);
  FEncoder = std::make_unique<TEncoderStream>(source, encoding);
  // Raw binary literals of a dump keep their bytes (the runner reads alike).
  FEncoder->SetKeepUndecodableBytes(true);
}

// Exactly one of the two flags is set. GetStatementSource relies on FFinished to know that the
// last statement may extend to the end of the source.
void TBaseParser::FinishParse() {
  if (FStopRequested)
    FStopped = true;
  else
    FFinished = true;
}

bool TBaseParser::AddStatement(std::shared_ptr<TBaseStatement> statement) {
  statement->SetParser(this);
  {
    QMutexLocker lock(&FListLock);
    FStatements.append(statement);
  }
  // The handler is called after the list lock is released, so it can call StatementCount or
  // GetStatement, which take that same non-recursive lock.
  bool stop = false;
  if (OnStatementParsed)
    OnStatementParsed(this, statement.get(), stop);
  if (stop)
    FStopRequested = true;
  return !FStopRequested;
}

int TBaseParser::StatementCount() const {
  QMutexLocker lock(&FListLock);
  return int(FStatements.size());
}

// The shared pointer keeps the statement alive for the caller even if a new parse clears the list
// meanwhile.
std::shared_ptr<TBaseStatement> TBaseParser::GetStatement(int index) const {
  QMutexLocker lock(&FListLock);
  if (index < 0 || index >= FStatements.size())
    return nullptr;
  return FStatements[index];
}

// Looks strictly behind index, so -1 searches the whole list.
bool TBaseParser::HasResultAfter(int index) const {
  QMutexLocker lock(&FListLock);
  for (int i = qMax(0, index + 1); i < FStatements.size(); ++i)
    if (FStatements[i]->HasResult())
      return true;
  return false;
}

qint64 TBaseParser::Size() const {
  QMutexLocker lock(&FSourceLock);
  return FEncoder ? FEncoder->Size() : 0;
}

// The lock is held for the whole read, so StartParse cannot replace the encoder in the middle of
// it.
QString TBaseParser::SourceText(qint64 pos, qint64 count) const {
  QMutexLocker lock(&FSourceLock);
  QString text;
  if (!FEncoder || pos < 1 || count <= 0)
    return text;
  FEncoder->ReadString(pos - 1, count, text);
  return text;
}

QString TBaseParser::GetStatementSource(int index) const {
  std::shared_ptr<TBaseStatement> st = GetStatement(index);
  if (!st)
    return QString();
  // The next statement's begin is the limit, so the text between the two is included: begins 1 and
  // 11 give 10 characters. In a finished parse of 30 characters a last statement at 21 gets end
  // 31, again 10 characters. While the parse still runs, only the statement's own end is known.
  qint64 end;
  if (std::shared_ptr<TBaseStatement> next = GetStatement(index + 1))
    end = next->SourceBeginPos();
  else if (FFinished)
    end = Size() + 1;
  else
    end = st->SourceEndPos();
  return SourceText(st->SourceBeginPos(), end - st->SourceBeginPos());
}

// ---------------------------------------------------------------------------
// TBaseCompileSequence

TBaseCompileSequence::~TBaseCompileSequence() = default;

void TBaseCompileSequence::AddStatement(const TBaseStatement &statement) {
  // Cloned before the lock is taken, so readers wait for the append only.
  std::shared_ptr<TBaseStatement> copy = statement.Clone();
  QMutexLocker lock(&FLock);
  FItems.append(std::move(copy));
}

int TBaseCompileSequence::Count() const {
  QMutexLocker lock(&FLock);
  return int(FItems.size());
}

std::shared_ptr<TBaseStatement> TBaseCompileSequence::Items(int index) const {
  QMutexLocker lock(&FLock);
  if (index < 0 || index >= FItems.size())
    return nullptr;
  return FItems[index];
}

void TBaseCompileSequence::Clear() {
  QMutexLocker lock(&FLock);
  FItems.clear();
}

// ---------------------------------------------------------------------------
// TBaseParserThread

TBaseParserThread::TBaseParserThread(QObject *parent) : TSafeThread(parent) {}

// The thread is ended and waited for before its database and repository go away under it. The
// connection is closed while the repository that FDatabase was obtained from still exists.
TBaseParserThread::~TBaseParserThread() {
  if (isRunning()) {
    Terminate();
    wait();
  }
  if (FDatabase && FDatabase->Active())
    FDatabase->Disconnect();
  FRepository.reset();
}

// Does nothing when a repository exists. It calls a virtual method, which from the base
// constructor would not reach a derived CreateRepository.
void TBaseParserThread::Init() {
  if (!FRepository)
    FRepository = CreateRepository();
}

std::unique_ptr<TMetaRepository> TBaseParserThread::CreateRepository() {
  return std::make_unique<TMetaRepository>();
}

// The thread gets its own database object rather than sharing the source's. Passing null only
// clears the pointer; a registration made earlier stays in the repository.
void TBaseParserThread::SetDatabase(TManagerDatabase *source) {
  Init();
  if (!source) {
    FDatabase = nullptr;
    return;
  }
  TManagerDatabase *db = FRepository->Databases()->FindByAlias(source->Alias(), true);
  if (!db)
    db = FRepository->RegisterDatabase();
  db->AssignProperties(source);
  if (source->Active())
    db->SetLoginPrompt(false); // the source already logged in
  FDatabase = db;
}

void TBaseParserThread::Execute() {
  FRestart = false;
}

// ---------------------------------------------------------------------------
// TBaseScript

TBaseScript::TBaseScript() = default;

TBaseScript::~TBaseScript() = default;

// FSourceText is set only while RunRange works; otherwise the statement's stored SQL is the
// answer. Begin 5 and end 9 read 4 characters from offset 4.
QString TBaseScript::GetStatementSql(const TBaseStatement &statement) const {
  if (!FSourceText || statement.SourceLength() <= 0)
    return statement.GetSqlStatement();
  QString text;
  FSourceText->ReadString(statement.SourceBeginPos() - 1, statement.SourceLength(), text);
  return text;
}

// Exceptions are left to RunOne, which reports them through OnError.
void TBaseScript::DoExecuteStatement(TBaseStatement &, const QString &sql) {
  if (!FDatabase)
    throw EMetaError(DatabaseNotOpenedText(QString()));
  if (!FDatabase->Active())
    FDatabase->Connect();
  FDatabase->ExecQuery(sql);
}

QString TBaseScript::DatabaseNameOf(const TBaseStatement &statement) const {
  return statement.ObjectName();
}

// A script database that is not a TManagerDatabase gives a null cast and therefore no match.
TManagerDatabase *TBaseScript::FindDatabaseOnScriptServer(const QString &name) const {
  auto *db = qobject_cast<TManagerDatabase *>(FDatabase);
  if (!FRepository || !db || name.isEmpty())
    return nullptr;
  // the same server and the same name: a namesake on another host is not it
  return FRepository->Databases()->FindDatabase(name, db->Host(), db->Port(),
                                                db->DBConnectionType());
}

TManagerDatabase *TBaseScript::GetDatabaseForStatement(TBaseStatement &statement,
                                                       TScriptStatementKind kind, bool &created) {
  created = false;
  const QString name = DatabaseNameOf(statement);
  TManagerDatabase *found = FindDatabaseOnScriptServer(name);
  if (found || kind != sskCreateDatabase || !FRepository || name.isEmpty())
    return found;
  TManagerDatabase *made = FRepository->RegisterDatabase();
  if (auto *db = qobject_cast<TManagerDatabase *>(FDatabase))
    made->AssignProperties(db);
  // Name and alias are set after the properties were copied, so the new database keeps its own and
  // not those of the script database.
  made->SetErroneous(false);
  made->SetName(name);
  made->SetAlias(name);
  created = true;
  return made;
}

namespace {

// typeid on the reference gives the class actually thrown. A failed demangling falls back to the
// raw name, and the demangled buffer comes from malloc, hence free. "Foo::Bar" has its last "::"
// at 3, so the text from 5, "Bar", is returned.
QString ErrorClassName(const std::exception &e) {
  const char *mangled = typeid(e).name();
  int status = 0;
  char *plain = abi::__cxa_demangle(mangled, nullptr, nullptr, &status);
  QString name = QString::fromLatin1(status == 0 && plain ? plain : mangled);
  std::free(plain);
  // the class's own name, as the window shows it
  const qsizetype colon = name.lastIndexOf(QLatin1String("::"));
  return colon < 0 ? name : name.mid(colon + 2);
}

} // namespace

// The result tells whether the run may go on, not whether the statement succeeded: with
// bsoSkipErroneous a failed one also gives true. FCurrent is set for the handlers and cleared on
// each return.
bool TBaseScript::RunOne(TBaseStatement &statement, const QString &sql) {
  FCurrent = &statement;
  if (statement.GetEmpty() || statement.IsNonexecutable()) {
    FCurrent = nullptr;
    return true;
  }
  // Tested before Erroneous, so a statement with both marks is skipped without an OnError when
  // bsoSkipUnknown is set.
  if (statement.Unknown() && FOptions.Contains(bsoSkipUnknown)) {
    FCurrent = nullptr;
    return true;
  }
  if (statement.Erroneous()) {
    if (OnError)
      OnError(&statement, {QStringLiteral("EParserError"),
                           QStringLiteral("Syntax error in the statement at line %1.")
                               .arg(statement.SourceLine())});
    FCurrent = nullptr;
    return FOptions.Contains(bsoSkipErroneous);
  }
  // Without a handler the kind is sskOther, and then no database is looked up, registered or
  // reported as dropped.
  const TScriptStatementKind kind = OnGetStatementType ? OnGetStatementType(&statement) : sskOther;
  bool created = false;
  TManagerDatabase *target = nullptr;
  if (kind != sskOther)
    target = GetDatabaseForStatement(statement, kind, created);
  if (OnBeforeExecStatement)
    OnBeforeExecStatement(&statement);
  bool success = true;
  try {
    DoExecuteStatement(statement, sql);
  } catch (const std::exception &e) {
    success = false;
    if (created && target != FDatabase) {
      delete target; // the database was not made: no registration for it
      target = nullptr;
    }
    const auto *ex = dynamic_cast<const Exception *>(&e);
    if (OnError)
      OnError(&statement, {ErrorClassName(e), ex ? ex->Message() : QString::fromUtf8(e.what())});
  }
  if (success && kind == sskDropDatabase) {
    // Only the registration of that name on this server is the dropped
    // database; it is closed, not unregistered: the user decides about it.
    if (TManagerDatabase *dropped = FindDatabaseOnScriptServer(DatabaseNameOf(statement))) {
      if (OnDatabaseDrop)
        OnDatabaseDrop(dropped);
      if (dropped != FDatabase && dropped->Active())
        dropped->Disconnect();
    }
  }
  // Raised after a failure too, following OnError, so it pairs with OnBeforeExecStatement.
  if (OnAfterExecStatement)
    OnAfterExecStatement(&statement, success);
  FCurrent = nullptr;
  if (success || FOptions.Contains(bsoSkipErroneous))
    return true;
  if (FOptions.Contains(bsoRollbackOnError))
    RollbackAfterError();
  return false;
}

// Both ExecuteRange overloads come here; the two callbacks hide which list is walked. The result
// is false only when RunOne ends the run; a Stop or reaching stopPos leaves it true.
bool TBaseScript::RunRange(TStream *source, TCharsetType encoding,
                           const std::function<int()> &count,
                           const std::function<std::shared_ptr<TBaseStatement>(int)> &statement,
                           qint64 stopPos, int startIndex) {
  std::unique_ptr<TEncoderStream> text;
  if (source) {
    text = std::make_unique<TEncoderStream>(source, encoding);
    text->SetKeepUndecodableBytes(true);
  }
  FSourceText = text.get();
  FStopRequested = false;
  bool allRan = true;
  int i = qMax(0, startIndex);
  for (;;) {
    if (FStopRequested)
      break;
    // The list may still be growing on another thread. The handler gets a chance to wait for more,
    // then the count is read again, and only an unchanged shortage ends the run.
    if (i >= count()) {
      if (OnStatementsRangeExceeded)
        OnStatementsRangeExceeded(count());
      if (i >= count())
        break; // the list did not grow
      continue;
    }
    std::shared_ptr<TBaseStatement> st = statement(i);
    // The limit is exclusive: with stopPos 50 a statement beginning at 49 runs and one beginning
    // at 50 does not.
    if (!st || (stopPos > 0 && st->SourceBeginPos() >= stopPos))
      break;
    const QString sql = GetStatementSql(*st);
    if (!RunOne(*st, sql.isEmpty() ? st->GetSqlStatement() : sql)) {
      allRan = false;
      break;
    }
    ++i;
  }
  // The encoder is local to this call, so the member must not keep pointing to it.
  FSourceText = nullptr;
  DoScriptFinished(!allRan);
  return allRan;
}

bool TBaseScript::ExecuteRange(TStream *source, TCharsetType encoding, TBaseParser &statements,
                               qint64 stopPos, int startIndex) {
  return RunRange(
      source, encoding, [&] { return statements.StatementCount(); },
      [&](int i) { return statements.GetStatement(i); }, stopPos, startIndex);
}

bool TBaseScript::ExecuteRange(TStream *source, TCharsetType encoding,
                               TBaseCompileSequence &statements, qint64 stopPos, int startIndex) {
  return RunRange(
      source, encoding, [&] { return statements.Count(); },
      [&](int i) { return statements.Items(i); }, stopPos, startIndex);
}

bool TBaseScript::ExecuteScript(TStream *source, TCharsetType encoding) {
  std::unique_ptr<TBaseParser> parser = CreateScriptParser();
  bool allRan = true;
  FStopRequested = false;
  // Statements run while the source is still being parsed, each before the parser goes on. A Stop
  // on the script reaches the parser through the stop argument, after the current statement.
  parser->OnStatementParsed = [&](TBaseParser *, TBaseStatement *statement, bool &stop) {
    if (!RunOne(*statement, statement->GetSqlStatement())) {
      allRan = false;
      stop = true;
    }
    if (FStopRequested)
      stop = true;
  };
  parser->ParseSql(source, encoding);
  DoScriptFinished(!allRan);
  return allRan;
}
