#include "sqlwindows/SQLEditorParserThread.h"

#include "appcore/BaseServer.h"
#include "metadata/MySQLParser.h"

namespace BaseSQLEditorF {

std::shared_ptr<TBaseStatement> StatementAtCharPosition(const TBaseParser &parser, qint64 position,
                                                        const QString &text) {
  const qint64 q = position + 1;
  std::shared_ptr<TBaseStatement> last;
  const int count = parser.StatementCount();
  for (int i = 0; i < count; ++i) {
    std::shared_ptr<TBaseStatement> statement = parser.GetStatement(i);
    if (!statement)
      break;
    // Blanks and comments alone are no statement to run.
    if (statement->GetEmpty())
      continue;
    // Ends are exclusive: a caret right behind the statement still belongs
    // to it, one in the gap before the next statement to the next. A custom
    // delimiter ("$$") is not part of the statement's span, so the span is
    // carried over the characters right behind it, up to a blank or the
    // next statement, as a semicolon would be.
    qint64 end = statement->SourceEndPos();
    if (!text.isEmpty()) {
      std::shared_ptr<TBaseStatement> next = i + 1 < count ? parser.GetStatement(i + 1) : nullptr;
      const qint64 limit = next ? next->SourceBeginPos() : qint64(text.size()) + 1;
      while (end >= 1 && end < limit && end <= text.size() && !text[end - 1].isSpace())
        ++end;
    }
    if (end >= q)
      return statement;
    last = std::move(statement);
  }
  return last;
}

TParserThread::TParserThread(const QString &text) : FSQL(text) {
  TBaseServer *server = GetServerKind();
  FParser = server ? server->CreateSqlParser() : nullptr;
  if (!FParser)
    FParser = std::make_unique<TMyParser>();
}

void TParserThread::SetNoBackslashEscapes(bool value) {
  FParser->SetNoBackslashEscapes(value);
}

TParserThread::~TParserThread() {
  if (isRunning()) {
    Terminate();
    wait();
  }
}

std::unique_ptr<TMetaRepository> TParserThread::CreateRepository() {
  if (TBaseServer *server = GetServerKind())
    if (TMetaRepository *repository = server->CreateRepository(nullptr))
      return std::unique_ptr<TMetaRepository>(repository);
  return TBaseParserThread::CreateRepository();
}

void TParserThread::Execute() {
  TBaseParserThread::Execute();
  try {
    FParser->ParseSqlStr(FSQL);
    FResult = FParser->Finished() ? 1 : 0;
  } catch (...) {
    // A parse that fails just ends: what was found stays readable.
    FResult = 0;
  }
  if (Terminated()) {
    QMutexLocker lock(&FParserLock);
    FParser.reset();
  }
}

void TParserThread::TerminatedSet() {
  QMutexLocker lock(&FParserLock);
  if (FParser)
    FParser->Stop();
}

std::shared_ptr<TBaseStatement> TParserThread::GetStatementByCharPosition(qint64 position) const {
  QMutexLocker lock(&FParserLock);
  if (!FParser)
    return nullptr;
  return StatementAtCharPosition(*FParser, position, FSQL);
}

void TParserThread::Stop(std::unique_ptr<TParserThread> &thread, int waitMs) {
  if (!thread)
    return;
  thread->Terminate();
  if (!thread->isRunning() || thread->wait(waitMs)) {
    thread.reset();
    return;
  }
  TParserThread *left = thread.release();
  QObject::connect(left, &QThread::finished, left, &QObject::deleteLater);
  if (left->isFinished())
    left->deleteLater();
}

} // namespace BaseSQLEditorF
