#include "admin/services/SubprocessWrapper.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QStringDecoder>

#include <unistd.h>

TSubprocessWrapper::TSubprocessWrapper(bool redirectStdIn, bool redirectStdOut, bool redirectStdErr)
    : FRedirectStdIn(redirectStdIn), FRedirectStdOut(redirectStdOut),
      FRedirectStdErr(redirectStdErr) {}

TSubprocessWrapper::~TSubprocessWrapper() {
  if (FProcess && FProcess->state() != QProcess::NotRunning) {
    FProcess->kill();
    FProcess->waitForFinished(-1);
  }
}

void TSubprocessWrapper::SetEncoding(const QString &name) {
  FEncoding = name.isEmpty() ? QStringLiteral("UTF-8") : name;
}

bool TSubprocessWrapper::Start(const QString &inFileName, const QString &outFileName,
                               bool overwrite) {
  if (FStarted)
    Wait();
  FProcess = std::make_unique<QProcess>();
  FProcess->setProgram(FProgram);
  FProcess->setArguments(FArguments);
  FExecArgv.clear();
  QList<QByteArray> utf8;
  for (const QString &arg : FArguments)
    utf8 << QFile::encodeName(arg);
  if (!FArgumentBytes.isEmpty() && FArgumentBytes != utf8) {
    // QProcess hands the system every argument in UTF-8; these must reach
    // the program as they are. Everything the child needs is made here:
    // between fork and exec only exec itself is called.
    const QString path =
        QFileInfo(FProgram).isAbsolute() ? FProgram : QStandardPaths::findExecutable(FProgram);
    if (!path.isEmpty()) {
      FExecProgram = QFile::encodeName(path);
      FExecArguments = FArgumentBytes;
      FExecArgv.push_back(FExecProgram.data());
      for (QByteArray &arg : FExecArguments)
        FExecArgv.push_back(arg.data());
      FExecArgv.push_back(nullptr);
      char *const program = FExecProgram.data();
      char *const *argv = FExecArgv.data();
      // Runs in the child once its streams and folder are set; should exec
      // fail, QProcess's own exec of the same program reports the error.
      FProcess->setChildProcessModifier([program, argv] { ::execv(program, argv); });
    }
  }
  if (!FWorkingDirectory.isEmpty())
    FProcess->setWorkingDirectory(FWorkingDirectory);
  if (FRedirectStdIn) {
    if (!inFileName.isEmpty()) {
      if (!QFileInfo(inFileName).isFile()) {
        FError = QStringLiteral("The file \"%1\" does not exist.").arg(inFileName);
        return false;
      }
      // A file that cannot be read is the run's error, with its name, and
      // no program fed nothing.
      QFile probe(inFileName);
      if (!probe.open(QIODevice::ReadOnly)) {
        FError = QStringLiteral("The file \"%1\" cannot be read: %2")
                     .arg(QDir::toNativeSeparators(inFileName), probe.errorString());
        return false;
      }
      probe.close();
      FProcess->setStandardInputFile(inFileName);
    }
  } else {
    FProcess->setStandardInputFile(QProcess::nullDevice());
  }
  if (FRedirectStdOut) {
    if (!outFileName.isEmpty()) {
      if (overwrite) {
        const QString folder = QFileInfo(outFileName).absolutePath();
        if (!QDir().mkpath(folder)) {
          FError = QStringLiteral("The folder \"%1\" cannot be made.").arg(folder);
          return false;
        }
      } else if (!QFileInfo(outFileName).isFile()) {
        FError = QStringLiteral("The file \"%1\" does not exist.").arg(outFileName);
        return false;
      }
      // The file must be writable before the program starts, so that a
      // failure is ours to report and not a silent empty run.
      QFile probe(outFileName);
      if (!probe.open(overwrite ? QIODevice::WriteOnly | QIODevice::Truncate
                                : QIODevice::WriteOnly | QIODevice::Append)) {
        FError = probe.errorString();
        return false;
      }
      probe.close();
      FProcess->setStandardOutputFile(outFileName,
                                      overwrite ? QIODevice::Truncate : QIODevice::Append);
    } else if (FDiscardOutput) {
      FProcess->setStandardOutputFile(QProcess::nullDevice());
    }
  } else {
    FProcess->setStandardOutputFile(QProcess::nullDevice());
  }
  if (!FRedirectStdErr)
    FProcess->setStandardErrorFile(QProcess::nullDevice());
  FCarryOut.clear();
  FCarryErr.clear();
  FExitCode = 0;
  FCrashed = false;
  FProcess->start(QIODevice::ReadWrite);
  if (!FProcess->waitForStarted(-1)) {
    FError = FProcess->errorString();
    FProcess.reset();
    return false;
  }
  if (FRedirectStdIn && inFileName.isEmpty())
    FProcess->closeWriteChannel();
  FStarted = true;
  return true;
}

void TSubprocessWrapper::Poll() {
  // Without an event loop the process object learns of new output and of
  // the program's end only when asked.
  if (FProcess && FProcess->state() != QProcess::NotRunning)
    FProcess->waitForFinished(0);
}

bool TSubprocessWrapper::IsActive() {
  if (!FStarted || !FProcess)
    return false;
  Poll();
  return FProcess->state() != QProcess::NotRunning;
}

bool TSubprocessWrapper::ReadPipeLines(QProcess::ProcessChannel channel, QByteArray &carry,
                                       QStringList &lines) {
  lines.clear();
  if (!FProcess)
    return true;
  const bool active = IsActive();
  FProcess->setReadChannel(channel);
  const QByteArray waiting = FProcess->readAll();
  if (waiting.isEmpty() && (active || carry.isEmpty()))
    return true;
  QByteArray bytes = carry + waiting;
  carry.clear();
  if (active && !bytes.endsWith('\n') && !bytes.endsWith('\r')) {
    // The last line is unfinished: it waits for its end.
    const qsizetype end = std::max(bytes.lastIndexOf('\n'), bytes.lastIndexOf('\r'));
    carry = bytes.mid(end + 1);
    bytes.truncate(end + 1);
  }
  if (bytes.isEmpty())
    return true;
  QStringDecoder decoder(FEncoding.toUtf8().constData());
  if (!decoder.isValid())
    decoder = QStringDecoder(QStringDecoder::Utf8);
  QString text = decoder(bytes);
  static const QRegularExpression breaks(QStringLiteral("\r\n|\r|\n"));
  lines = text.split(breaks);
  if (!lines.isEmpty() && lines.last().isEmpty())
    lines.removeLast();
  return true;
}

bool TSubprocessWrapper::GetOutput(QStringList *stdOut, QStringList *stdErr) {
  Poll();
  bool ok = true;
  if (stdOut)
    ok = ReadPipeLines(QProcess::StandardOutput, FCarryOut, *stdOut);
  if (ok && stdErr)
    ok = ReadPipeLines(QProcess::StandardError, FCarryErr, *stdErr);
  return ok;
}

void TSubprocessWrapper::Wait() {
  if (!FStarted || !FProcess)
    return;
  FProcess->waitForFinished(-1);
  FCrashed = FProcess->exitStatus() == QProcess::CrashExit;
  FExitCode = FProcess->exitCode();
  FStarted = false;
}

bool TSubprocessWrapper::Terminate() {
  if (!FStarted || !FProcess || FProcess->state() == QProcess::NotRunning)
    return true;
  FProcess->kill();
  return true;
}
