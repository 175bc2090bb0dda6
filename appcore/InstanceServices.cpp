/*
 * Splits the command lines of service units into arguments, joins them again, and finds or
 * replaces the configuration file named in them. Quotes stay part of the arguments along the way,
 * which is why ConfigFileOf strips them and SetConfigFile adds them. The functions share no
 * changing state, so the caller carries the argument list from one to the next.
 */
#include "appcore/InstanceServices.h"

#include <algorithm>

namespace InstanceServices {

namespace {

const QString DefaultsFile = QStringLiteral("--defaults-file=");

} // namespace

bool IsLocalHost(const QString &HostName) {
  const QString name = HostName.trimmed();
  return name.compare(u"localhost", Qt::CaseInsensitive) == 0 ||
         name.compare(u"(local)", Qt::CaseInsensitive) == 0 || name == u"::1" ||
         name == u"127.0.0.1";
}

QStringList MachineArguments(const QString &HostName) {
  // IsLocalHost does not count an empty name as local, so that case is tested here.
  if (HostName.trimmed().isEmpty() || IsLocalHost(HostName))
    return {};
  return {QStringLiteral("--host"), HostName.trimmed()};
}

bool IsServerService(const QString &CommandLine) {
  const QString line = CommandLine.toLower();
  return line.contains(u"mysqld") || line.contains(u"mariadbd");
}

QStringList SplitServiceArguments(const QString &CommandLine) {
  QStringList arguments;
  QString current;
  bool quoted = false;
  for (const QChar c : CommandLine) {
    if (c == u'"')
      quoted = !quoted;
    if (c == u' ' && !quoted) {
      if (!current.trimmed().isEmpty())
        arguments << current.trimmed();
      current.clear();
    } else {
      // Quote characters are added too: --defaults-file="/etc/a b.cnf" stays one argument with its
      // quotes, so the joined list splits the same way again.
      current += c;
    }
  }
  if (!current.trimmed().isEmpty())
    arguments << current.trimmed();
  return arguments;
}

QString JoinServiceArguments(const QStringList &Arguments) {
  QString line;
  for (const QString &argument : Arguments)
    line += argument + u' ';
  return line;
}

QString ConfigFileOf(const QStringList &Arguments) {
  for (QString argument : Arguments) {
    if (!argument.contains(DefaultsFile))
      continue;
    // This handles quotes around the whole argument, as in "--defaults-file=/etc/my.cnf"; quotes
    // around the name alone are handled below.
    if (argument.size() >= 2 && argument.startsWith(u'"') && argument.endsWith(u'"'))
      argument = argument.mid(1, argument.size() - 2);
    if (!argument.startsWith(DefaultsFile))
      return QString();
    QString file = argument.mid(DefaultsFile.size());
    if (file.size() >= 2 && file.startsWith(u'"') && file.endsWith(u'"'))
      file = file.mid(1, file.size() - 2);
    return file;
  }
  return QString();
}

bool IsSafeConfigFileName(const QString &FileName) {
  return std::none_of(FileName.cbegin(), FileName.cend(),
                      [](QChar c) { return c == u'"' || c.unicode() < 32 || c.unicode() == 127; });
}

bool SetConfigFile(QStringList &Arguments, const QString &FileName) {
  const QString file = FileName.trimmed();
  if (!IsSafeConfigFileName(file))
    return false;
  const QString argument = DefaultsFile + u'"' + file + u'"';
  bool found = false;
  for (QString &a : Arguments)
    if (a.contains(DefaultsFile)) {
      a = argument;
      found = true;
    }
  // In an empty list index 1 would be out of range, so the argument then goes in at 0.
  if (!found)
    Arguments.insert(std::min<qsizetype>(1, Arguments.size()), argument);
  return true;
}

} // namespace InstanceServices
