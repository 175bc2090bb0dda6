#pragma once

// The rules of the instance manager on Linux, where the server instances
// are systemd service units: which computer names are this one, which units
// run a database server, the unit's command line as arguments and the
// configuration file in it, and the systemctl arguments for a computer.
// The window drives systemctl with them; nothing here runs a program.

#include <QString>
#include <QStringList>

namespace InstanceServices {

// "localhost" and "(local)" in any letter case, "::1" and "127.0.0.1".
bool IsLocalHost(const QString &HostName);
// The arguments that address the computer: none for this one, else
// "--host" and the name.
QStringList MachineArguments(const QString &HostName);
// A unit runs a database server when its command line names mysqld or
// mariadbd.
bool IsServerService(const QString &CommandLine);
// Blanks outside double quotes separate the arguments; each is trimmed.
QStringList SplitServiceArguments(const QString &CommandLine);
// The arguments each followed by one blank.
QString JoinServiceArguments(const QStringList &Arguments);
// The configuration file of the first "--defaults-file=" argument (its
// surrounding double quotes removed); empty when there is none.
QString ConfigFileOf(const QStringList &Arguments);
// Whether a configuration file name may go into a command line: no double
// quote and no control character in it.
bool IsSafeConfigFileName(const QString &FileName);
// Every "--defaults-file=" argument becomes one of the trimmed file name
// in double quotes; without one it goes right after the program. The
// arguments stay as they are for a name that is not safe (false then).
bool SetConfigFile(QStringList &Arguments, const QString &FileName);

} // namespace InstanceServices
