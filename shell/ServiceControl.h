#pragma once

#include "platform/rtl/SysUtils.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <functional>

// A service-control failure: the message is the control program's own text.
class EServiceError : public Exception {
public:
  using Exception::Exception;
};

// The states of a server unit as the instance manager shows them.
enum TServiceState {
  ssUnknown = 0,
  ssStopped = 1,
  ssStartPending = 2,
  ssStopPending = 3,
  ssRunning = 4
};

// What the instance manager reads of one unit.
struct TServiceInfo {
  TServiceState ServiceStatus = ssUnknown;
  // Enabled: started when the computer starts.
  bool AutoStart = false;
  QString Description;
  // The unit's name: systemd names a unit by it and nothing else.
  QString DisplayName;
  // The server's command line (the first ExecStart).
  QString PathName;
  QString UnitFileState;
};

// The database server units of one computer, driven through systemctl: every
// program runs with its arguments as a list (never through a shell), a
// remote computer is reached with "--host", and a change that this user may
// not make is made again through pkexec. Changes of the description and the
// command line go into a drop-in file of the unit, and only on this
// computer. Waits for a pending state end at their limit.
class TServiceControl {
public:
  TServiceControl();

  QString HostName() const { return FHostName; }
  void SetHostName(const QString &hostName) { FHostName = hostName; }
  bool IsLocal() const;
  // The programs run (for tests: stand-ins) and the folder of the units'
  // drop-in folders.
  void SetSystemctl(const QString &program) { FSystemctl = program; }
  void SetElevator(const QString &program) { FElevator = program; }
  void SetDropInRoot(const QString &folder) { FDropInRoot = folder; }
  QString DropInFile(const QString &unit) const;
  // Whether a refused change may be retried elevated: this computer and not
  // already the administrator.
  virtual bool NeedsElevation() const;

  // The units whose command line the test takes for a database server's,
  // masked ones left out; raises "Service not found" when there is none.
  QStringList ServerUnits(const std::function<bool(const QString &commandLine)> &isServer) const;
  TServiceInfo Query(const QString &unit) const;
  // Starts or stops the unit, then polls its state every pollMs while it is
  // pending, at most limitMs; progress(elapsed ms) answers false to stop
  // waiting. The state reached.
  TServiceState Start(const QString &unit, int limitMs, int pollMs,
                      const std::function<bool(int)> &progress = {}) const;
  TServiceState Stop(const QString &unit, int limitMs, int pollMs,
                     const std::function<bool(int)> &progress = {}) const;
  void SetAutoStart(const QString &unit, bool autoStart) const;
  // The drop-in with the description and the command line (either may be
  // left out: a null string), then a reload of the unit files.
  void WriteOverride(const QString &unit, const QString &description,
                     const QString &commandLine) const;
  // The drop-in text for those values; raises for a value with a line break
  // or another control character, which would change the unit file.
  static QByteArray OverrideText(const QString &description, const QString &commandLine);
  // The argv part of a systemctl ExecStart value.
  static QString CommandLineOfExecStart(const QString &execStart);
  static TServiceState StateOfActiveState(const QString &activeState);

private:
  struct TResult {
    bool Started = false;
    int ExitCode = -1;
    QString Out;
    QString Err;
  };
  TResult Run(const QString &program, const QStringList &arguments,
              const QByteArray &input = QByteArray()) const;
  // systemctl with the computer's arguments; a refusal is retried elevated;
  // a failure raises with the program's text.
  TResult Control(const QStringList &arguments) const;
  TServiceState Wait(const QString &unit, TServiceState pending, int limitMs, int pollMs,
                     const std::function<bool(int)> &progress) const;

  QString FHostName;
  QString FSystemctl = QStringLiteral("systemctl");
  QString FElevator = QStringLiteral("pkexec");
  QString FDropInRoot = QStringLiteral("/etc/systemd/system");
};
