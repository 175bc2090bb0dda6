#pragma once

// The SQL editor's background parse: a copy of the editor text split into
// statements by the server kind's parser, on a thread of its own with a
// repository of its own, so that "Execute under Cursor" and "Explain Query"
// find the statement at the caret without parsing on the GUI thread. The
// script window has a parser thread of its own (another class).

#include "metadata/BaseSqlParser.h"

#include <QMutex>

#include <memory>

namespace BaseSQLEditorF {

class TParserThread : public TBaseParserThread {
  Q_OBJECT
public:
  // Created suspended over the text: SetDatabase, then Start.
  explicit TParserThread(const QString &text);
  ~TParserThread() override;

  // Strings read as a session whose backslashes are characters of their
  // own reads them; set before the start.
  void SetNoBackslashEscapes(bool value);

  int Result() const { return FResult; }
  // The statement at the caret's 0-based character position: the first that
  // ends at or after it, else the last; nullptr when none was found (yet).
  std::shared_ptr<TBaseStatement> GetStatementByCharPosition(qint64 position) const;

  // Asks the thread to stop and waits up to waitMs; a thread still running
  // then is left to end on its own and frees itself. The pointer is empty
  // afterwards.
  static void Stop(std::unique_ptr<TParserThread> &thread, int waitMs = 1000);

protected:
  std::unique_ptr<TMetaRepository> CreateRepository() override;
  void Execute() override;
  void TerminatedSet() override;

private:
  mutable QMutex FParserLock;
  std::unique_ptr<TBaseParser> FParser;
  QString FSQL;
  int FResult = 0;
};

// The same lookup over any parsed statements (0-based caret position).
// With the parsed text, a caret behind a statement's custom delimiter stays
// with the statement.
std::shared_ptr<TBaseStatement> StatementAtCharPosition(const TBaseParser &parser, qint64 position,
                                                        const QString &text = QString());

} // namespace BaseSQLEditorF
