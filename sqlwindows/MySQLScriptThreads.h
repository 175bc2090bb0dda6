#pragma once

// The script window's threads for MySQL: the parser thread over the MySQL
// statement parser, the batch thread over the MySQL script executor (with
// the server thread of the running statement, for a kill), and the tree
// filler that groups statements by the object kinds of the parser.

#include "sqlwindows/BaseSQLScriptThreads.h"

class TMySqlScript;
class TMyDatabase;

class TMyParserThread : public TParserThread {
  Q_OBJECT
public:
  TMyParserThread(IScriptThreadOwner *AOwnerForm, TBaseCompileSequence *Statements);
};

class TMyBatchThread : public TBatchThread {
  Q_OBJECT
public:
  TMyBatchThread(IScriptThreadOwner *AOwnerForm, TBaseCompileSequence *Statements);
  unsigned long GetQueryProcessId() const override;

protected:
  void PrepareScript(TBaseScript &script) override;
};

class TMyFillThread : public TFillTreeThread {
  Q_OBJECT
public:
  TMyFillThread(IScriptThreadOwner *AOwnerForm, TBaseCompileSequence *Statements);

  int GetRootIndex(const TBaseStatement &statement) const override;
  int GetRootCount() const override;
  QString GetStatementCaption(const TBaseStatement &statement) const override;
  int GetStatementImage(const TBaseStatement &statement) const override;
  QString GetRootCaption(int rootImage, int image) const override;
  int GetRootImage(const TBaseStatement &statement, int image) const override;
  bool HasObjectNode(const TBaseStatement &statement, int image) const override;
};

// Kills the statement that a run's server thread is executing, over a short
// session of its own that is opened and used on a thread of its own, and
// returns at once. The session takes the settings of the window's database
// while that is connected, else those of `spare` (a copy of the
// registration the run started on, so that a run the window let go of - its
// database disconnected or unregistered, the program closing - still stops),
// else those of the window's database; nothing is sent when the run has no
// server thread.
void KillRunningStatement(const TBatchThread &thread, TMyDatabase *through,
                          TMyDatabase *spare = nullptr);
