#pragma once

// Runs the start-up test program as a child process with a registry file
// and runtime folder of the test, and talks to it line by line.

#include "platform/registry/Registry.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QProcess>
#include <QProcessEnvironment>
#include <QStringList>

#include <gtest/gtest.h>

class TTestProgram {
public:
  TTestProgram(const QString &registryFile, const QString &runtimeDir) {
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("TESSALY_REGISTRY", registryFile);
    env.insert("XDG_RUNTIME_DIR", runtimeDir);
    env.insert("QT_QPA_PLATFORM", "offscreen");
    FProcess.setProcessEnvironment(env);
    FProcess.setProcessChannelMode(QProcess::ForwardedErrorChannel);
  }
  ~TTestProgram() {
    if (FProcess.state() != QProcess::NotRunning) {
      FProcess.closeWriteChannel();
      if (!FProcess.waitForFinished(5000))
        FProcess.kill();
      FProcess.waitForFinished(5000);
    }
  }

  void Start() {
    FProcess.start(QStringLiteral(TESSALY_STARTUP_TESTPROG));
    EXPECT_TRUE(FProcess.waitForStarted(15000)) << FProcess.errorString().toStdString();
  }
  // Ends the program the hard way: nothing of its own clean-up runs.
  void Kill() {
    FProcess.kill();
    FProcess.waitForFinished(5000);
  }
  const QStringList &Output() const { return FLines; }

  // Waits for a line starting with the text; the line, or empty after the
  // time-out or the end of the program.
  QString WaitFor(const QString &start, int timeoutMs = 15000) {
    const QDeadlineTimer deadline(timeoutMs);
    for (;;) {
      while (FRead < FLines.size()) {
        const QString line = FLines[FRead++];
        if (line.startsWith(start))
          return line;
      }
      if (deadline.hasExpired())
        return QString();
      if (!ReadMore(deadline))
        return QString();
    }
  }
  // Sends a command; the lines it printed up to its "ok", or up to an error.
  QStringList Send(const QString &command) {
    FProcess.write(command.toUtf8() + '\n');
    const qsizetype from = FRead;
    const QDeadlineTimer deadline(15000);
    QStringList lines;
    for (;;) {
      while (FRead < FLines.size()) {
        const QString line = FLines[FRead++];
        if (line == QLatin1String("ok"))
          return lines;
        if (line.startsWith(QLatin1String("error"))) {
          ADD_FAILURE() << command.toStdString() << ": " << line.toStdString();
          return lines;
        }
        lines << line;
      }
      if (!ReadMore(deadline)) {
        ADD_FAILURE() << command.toStdString() << ": no answer after line " << from;
        return lines;
      }
    }
  }
  // The exit code once the program ended, -1 when it did not end in time.
  int WaitForExit(int timeoutMs = 15000) {
    if (!FProcess.waitForFinished(timeoutMs))
      return -1;
    ReadMore(QDeadlineTimer(0));
    return FProcess.exitStatus() == QProcess::NormalExit ? FProcess.exitCode() : -1;
  }

private:
  bool ReadMore(const QDeadlineTimer &deadline) {
    if (!FProcess.canReadLine() && FProcess.state() == QProcess::Running)
      FProcess.waitForReadyRead(int(qMax<qint64>(deadline.remainingTime(), 0)));
    bool read = false;
    while (FProcess.canReadLine()) {
      FLines << QString::fromUtf8(FProcess.readLine()).trimmed();
      read = true;
    }
    return read || FProcess.state() == QProcess::Running;
  }

  QProcess FProcess;
  QStringList FLines;
  qsizetype FRead = 0;
};

// Every key and value below HKEY_CURRENT_USER of a registry file, as text.
inline QString DumpRegistry(const QString &registryFile) {
  TRegistry reg(KEY_READ, registryFile);
  QString text;
  std::function<void(const QString &)> walk = [&](const QString &key) {
    if (!reg.OpenKeyReadOnly(key.isEmpty() ? QStringLiteral("\\") : key))
      return;
    const QStringList values = reg.ValueNames();
    const QStringList keys = reg.KeyNames();
    for (const QString &name : values) {
      std::uint32_t type;
      QByteArray data;
      reg.ReadRaw(name, type, data);
      text += key + QLatin1Char('|') + name + QLatin1Char('=') + QString::number(type) +
              QLatin1Char(':') + QString::fromLatin1(data.toHex()) + QLatin1Char('\n');
    }
    for (const QString &sub : keys)
      walk(key + QLatin1Char('\\') + sub);
  };
  walk(QString());
  return text;
}
