#include "shell/ServiceControl.h"

#include "appcore/InstanceServices.h"
#include "foundation/localization/MessageStrings.h"
#include "platform/rtl/SaveFiles.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QProcess>
#include <QSaveFile>
#include <QThread>

#include <unistd.h>

namespace {

constexpr int ProgramTimeoutMs = 30000;

bool IsRefusal(const QString &text) {
  return text.contains(QLatin1String("Access denied"), Qt::CaseInsensitive) ||
         text.contains(QLatin1String("authentication required"), Qt::CaseInsensitive) ||
         text.contains(QLatin1String("Permission denied"), Qt::CaseInsensitive);
}

QString Failure(const QString &out, const QString &err, int exitCode) {
  const QString text = err.trimmed().isEmpty() ? out.trimmed() : err.trimmed();
  return text.isEmpty() ? QStringLiteral("systemctl ended with code %1").arg(exitCode) : text;
}

bool HasControlCharacter(const QString &text) {
  for (QChar c : text)
    if (c.unicode() < 32 || c.unicode() == 127)
      return true;
  return false;
}

} // namespace

TServiceControl::TServiceControl() = default;

bool TServiceControl::IsLocal() const {
  return FHostName.isEmpty() || InstanceServices::IsLocalHost(FHostName);
}

bool TServiceControl::NeedsElevation() const {
  return IsLocal() && geteuid() != 0;
}

QString TServiceControl::DropInFile(const QString &unit) const {
  return QDir(FDropInRoot).filePath(unit + QStringLiteral(".d/tessaly-instance.conf"));
}

TServiceControl::TResult TServiceControl::Run(const QString &program, const QStringList &arguments,
                                              const QByteArray &input) const {
  TResult result;
  QProcess process;
  process.start(program, arguments);
  if (!process.waitForStarted(ProgramTimeoutMs))
    return result;
  result.Started = true;
  if (!input.isNull())
    process.write(input);
  process.closeWriteChannel();
  if (!process.waitForFinished(ProgramTimeoutMs)) {
    process.kill();
    process.waitForFinished();
  }
  result.ExitCode = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
  result.Out = QString::fromLocal8Bit(process.readAllStandardOutput());
  result.Err = QString::fromLocal8Bit(process.readAllStandardError());
  return result;
}

TServiceControl::TResult TServiceControl::Control(const QStringList &arguments) const {
  const QStringList all =
      InstanceServices::MachineArguments(IsLocal() ? QString() : FHostName) + arguments;
  TResult result = Run(FSystemctl, all);
  if (!result.Started)
    throw EServiceError(QStringLiteral("The program %1 cannot be started.").arg(FSystemctl));
  if (result.ExitCode != 0 && IsRefusal(result.Err) && NeedsElevation()) {
    result = Run(FElevator, QStringList{FSystemctl} + all);
    if (!result.Started)
      throw EServiceError(QStringLiteral("The program %1 cannot be started.").arg(FElevator));
  }
  if (result.ExitCode != 0)
    throw EServiceError(Failure(result.Out, result.Err, result.ExitCode));
  return result;
}

QString TServiceControl::CommandLineOfExecStart(const QString &execStart) {
  const QString marker = QStringLiteral("argv[]=");
  const int start = execStart.indexOf(marker);
  if (start < 0)
    return execStart.trimmed();
  const int from = start + marker.size();
  const int end = execStart.indexOf(QStringLiteral(" ;"), from);
  return execStart.mid(from, end < 0 ? -1 : end - from).trimmed();
}

TServiceState TServiceControl::StateOfActiveState(const QString &activeState) {
  if (activeState == QLatin1String("active") || activeState == QLatin1String("reloading"))
    return ssRunning;
  if (activeState == QLatin1String("activating"))
    return ssStartPending;
  if (activeState == QLatin1String("deactivating"))
    return ssStopPending;
  if (activeState == QLatin1String("inactive") || activeState == QLatin1String("failed"))
    return ssStopped;
  return ssUnknown;
}

TServiceInfo TServiceControl::Query(const QString &unit) const {
  const TResult result =
      Control({QStringLiteral("show"), QStringLiteral("--no-pager"), QStringLiteral("-p"),
               QStringLiteral("Id,Description,ActiveState,UnitFileState,ExecStart"), unit});
  TServiceInfo info;
  info.DisplayName = unit;
  for (const QString &line : result.Out.split(QLatin1Char('\n'))) {
    const int eq = line.indexOf(QLatin1Char('='));
    if (eq < 0)
      continue;
    const QString key = line.left(eq);
    const QString value = line.mid(eq + 1).trimmed();
    if (key == QLatin1String("Description"))
      info.Description = value;
    else if (key == QLatin1String("ActiveState"))
      info.ServiceStatus = StateOfActiveState(value);
    else if (key == QLatin1String("UnitFileState"))
      info.UnitFileState = value;
    else if (key == QLatin1String("ExecStart") && info.PathName.isEmpty())
      info.PathName = CommandLineOfExecStart(value);
  }
  info.AutoStart = info.UnitFileState == QLatin1String("enabled");
  return info;
}

QStringList TServiceControl::ServerUnits(
    const std::function<bool(const QString &commandLine)> &isServer) const {
  const TResult result =
      Control({QStringLiteral("list-unit-files"), QStringLiteral("--type=service"),
               QStringLiteral("--no-legend"), QStringLiteral("--no-pager")});
  QStringList units;
  for (const QString &line : result.Out.split(QLatin1Char('\n'), Qt::SkipEmptyParts)) {
    const QStringList columns = line.simplified().split(QLatin1Char(' '));
    const QString unit = columns.value(0);
    // A template needs an instance name; a masked unit cannot start.
    if (unit.isEmpty() || unit.contains(QLatin1String("@.")) ||
        columns.value(1) == QLatin1String("masked"))
      continue;
    if (isServer(Query(unit).PathName))
      units << unit;
  }
  if (units.isEmpty())
    throw EServiceError(
        GetMessageString(QStringLiteral("sServiceNotFound"), QStringLiteral("Service not found")));
  return units;
}

TServiceState TServiceControl::Wait(const QString &unit, TServiceState pending, int limitMs,
                                    int pollMs, const std::function<bool(int)> &progress) const {
  QElapsedTimer timer;
  timer.start();
  TServiceState state = Query(unit).ServiceStatus;
  while (state == pending && timer.elapsed() < limitMs) {
    if (progress && !progress(int(timer.elapsed())))
      break;
    QThread::msleep(ulong(pollMs));
    state = Query(unit).ServiceStatus;
  }
  return state;
}

TServiceState TServiceControl::Start(const QString &unit, int limitMs, int pollMs,
                                     const std::function<bool(int)> &progress) const {
  // Not blocking: the wait is ours, with its limit.
  Control({QStringLiteral("start"), QStringLiteral("--no-block"), unit});
  return Wait(unit, ssStartPending, limitMs, pollMs, progress);
}

TServiceState TServiceControl::Stop(const QString &unit, int limitMs, int pollMs,
                                    const std::function<bool(int)> &progress) const {
  Control({QStringLiteral("stop"), QStringLiteral("--no-block"), unit});
  return Wait(unit, ssStopPending, limitMs, pollMs, progress);
}

void TServiceControl::SetAutoStart(const QString &unit, bool autoStart) const {
  Control({autoStart ? QStringLiteral("enable") : QStringLiteral("disable"), unit});
}

QByteArray TServiceControl::OverrideText(const QString &description, const QString &commandLine) {
  for (const QString &value : {description, commandLine})
    if (HasControlCharacter(value))
      throw EServiceError(QStringLiteral("Line breaks and other control characters cannot go "
                                         "into the service settings."));
  QString text = QStringLiteral("# Written by the instance manager.\n");
  if (!description.isNull())
    text += QStringLiteral("[Unit]\nDescription=%1\n").arg(description);
  if (!commandLine.isNull())
    text += QStringLiteral("[Service]\nExecStart=\nExecStart=%1\n").arg(commandLine.trimmed());
  return text.toUtf8();
}

void TServiceControl::WriteOverride(const QString &unit, const QString &description,
                                    const QString &commandLine) const {
  if (!IsLocal())
    throw EServiceError(QStringLiteral("The description and the configuration file can be "
                                       "changed on this computer only."));
  if (unit.contains(QLatin1Char('/')) || unit.startsWith(QLatin1Char('.')))
    throw EServiceError(QStringLiteral("Not a unit name: %1").arg(unit));
  const QByteArray text = OverrideText(description, commandLine);
  const QString file = DropInFile(unit);
  const QString folder = QFileInfo(file).path();
  QDir().mkpath(folder);
  QSaveFile out(file);
  const bool written = QFileInfo(folder).isWritable() && out.open(QIODevice::WriteOnly) &&
                       out.write(text) == text.size() && CommitSaveFile(out);
  if (!written) {
    if (!NeedsElevation())
      throw EServiceError(QStringLiteral("%1 cannot be written.").arg(file));
    // The folder and the file as the administrator.
    for (const QStringList &args :
         {QStringList{QStringLiteral("mkdir"), QStringLiteral("-p"), folder},
          QStringList{QStringLiteral("tee"), file}}) {
      const TResult result =
          Run(FElevator, args, args.first() == QLatin1String("tee") ? text : QByteArray());
      if (!result.Started)
        throw EServiceError(QStringLiteral("The program %1 cannot be started.").arg(FElevator));
      if (result.ExitCode != 0)
        throw EServiceError(Failure(QString(), result.Err, result.ExitCode));
    }
  }
  Control({QStringLiteral("daemon-reload")});
}
