#include "frames/controls/UACElevationMoniker.h"

#include <QProcess>
#include <QStandardPaths>
#include <QStringList>

#include <grp.h>
#include <unistd.h>

#include <vector>

namespace {

QString PkexecPath() {
  return QStandardPaths::findExecutable(QStringLiteral("pkexec"));
}

} // namespace

bool IsAdminGroupName(const QString &groupName) {
  return groupName == QLatin1String("sudo") || groupName == QLatin1String("wheel");
}

bool IsUserAdmin() {
  if (::geteuid() == 0 || ::getuid() == 0)
    return true;
  const int count = ::getgroups(0, nullptr);
  if (count <= 0)
    return false;
  std::vector<gid_t> groups(static_cast<size_t>(count));
  if (::getgroups(count, groups.data()) < 0)
    return false;
  for (gid_t gid : groups) {
    const struct group *entry = ::getgrgid(gid);
    if (entry && IsAdminGroupName(QString::fromLocal8Bit(entry->gr_name)))
      return true;
  }
  return false;
}

bool IsElevated() {
  return ::geteuid() == 0;
}

bool NeedsElevation() {
  return !PkexecPath().isEmpty() && IsUserAdmin() && !IsElevated();
}

bool RunElevated(QWidget *, const QString &program, const QString &parameters) {
  const QString pkexec = PkexecPath();
  if (pkexec.isEmpty() || program.isEmpty())
    return false;
  QStringList arguments{program};
  arguments += QProcess::splitCommand(parameters);
  return QProcess::startDetached(pkexec, arguments);
}
