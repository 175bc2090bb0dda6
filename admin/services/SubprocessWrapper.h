#pragma once

#include <QByteArray>
#include <QProcess>
#include <QString>
#include <QStringList>

#include <memory>
#include <vector>

class QStringDecoder;

// Runs one client program with its standard streams redirected: input from
// a file or a pipe, output to a file (new or appended), to nowhere or to a
// pipe, errors on a pipe, and hands the streams back as whole lines. The
// program and its arguments go to the system as a list, never through a
// shell. Meant for a worker thread without an event loop: every read polls.
class TSubprocessWrapper {
public:
  TSubprocessWrapper(bool redirectStdIn, bool redirectStdOut, bool redirectStdErr);
  ~TSubprocessWrapper();
  TSubprocessWrapper(const TSubprocessWrapper &) = delete;
  TSubprocessWrapper &operator=(const TSubprocessWrapper &) = delete;

  QString Program() const { return FProgram; }
  void SetProgram(const QString &value) { FProgram = value; }
  QStringList Arguments() const { return FArguments; }
  void SetArguments(const QStringList &value) {
    FArguments = value;
    FArgumentBytes.clear();
  }
  // The arguments as the very bytes the program gets, for texts that must
  // reach it in another encoding than the system's (UTF-8); Arguments()
  // keeps the texts. An empty list: the texts in the system's encoding.
  void SetArgumentBytes(const QList<QByteArray> &value) { FArgumentBytes = value; }
  QString WorkingDirectory() const { return FWorkingDirectory; }
  void SetWorkingDirectory(const QString &value) { FWorkingDirectory = value; }
  // The encoding of the program's output by name ("UTF-8" when empty or
  // unknown).
  void SetEncoding(const QString &name);
  // The standard output goes nowhere (a program whose output nobody reads
  // must never wait on a full pipe).
  void SetDiscardOutput(bool value) { FDiscardOutput = value; }

  // An empty input name is a pipe; an empty output name a pipe, unless the
  // output is discarded. overwrite: the output file is made anew (its
  // folder too), else it must exist and the output is appended.
  bool Start(const QString &inFileName, const QString &outFileName, bool overwrite);
  bool Start() { return Start(QString(), QString(), false); }
  // Each given list gets the complete lines now waiting in its stream; a
  // line whose end has not come yet waits for a later read, and the last
  // unfinished line comes once the program has ended.
  bool GetOutput(QStringList *stdOut, QStringList *stdErr);
  bool IsActive();
  // Waits for the end of a started program; nothing when none runs.
  void Wait();
  // Ends a started program; true when none runs or it could be ended.
  bool Terminate();
  QString GetError() const { return FError; }
  // How the last program ended: its exit code, or a crash (a signal).
  int ExitCode() const { return FExitCode; }
  bool Crashed() const { return FCrashed; }
  bool Started() const { return FStarted; }

private:
  bool ReadPipeLines(QProcess::ProcessChannel channel, QByteArray &carry, QStringList &lines);
  void Poll();

  bool FRedirectStdIn, FRedirectStdOut, FRedirectStdErr;
  bool FDiscardOutput = false;
  QString FProgram;
  QStringList FArguments;
  QList<QByteArray> FArgumentBytes;
  // What the child hands to execv when the bytes differ from the texts.
  QByteArray FExecProgram;
  QList<QByteArray> FExecArguments;
  std::vector<char *> FExecArgv;
  QString FWorkingDirectory;
  QString FEncoding = QStringLiteral("UTF-8");
  std::unique_ptr<QProcess> FProcess;
  QByteArray FCarryOut, FCarryErr;
  QString FError;
  bool FStarted = false;
  int FExitCode = 0;
  bool FCrashed = false;
};
