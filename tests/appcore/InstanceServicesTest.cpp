// The instance manager's rules on systemd units: local computer names, the
// server units, the command line's arguments and its configuration file.

#include "appcore/InstanceServices.h"

#include <gtest/gtest.h>

using namespace InstanceServices;

namespace {

TEST(InstanceServices, LocalNamesAddressThisComputer) {
  for (const char *name : {"127.0.0.1", "::1", "(LOCAL)", "(local)", "LocalHost", " localhost "}) {
    EXPECT_TRUE(IsLocalHost(QLatin1String(name))) << name;
    EXPECT_TRUE(MachineArguments(QLatin1String(name)).isEmpty()) << name;
  }
  EXPECT_FALSE(IsLocalHost(QStringLiteral("db1")));
  EXPECT_EQ(MachineArguments(QStringLiteral("db1")), (QStringList{"--host", "db1"}));
  EXPECT_TRUE(IsServerService(QStringLiteral("/usr/sbin/mariadbd --basedir=/usr")));
  EXPECT_TRUE(IsServerService(QStringLiteral("/usr/sbin/MYSQLD")));
  EXPECT_FALSE(IsServerService(QStringLiteral("/usr/sbin/sshd -D")));
}

TEST(InstanceServices, TheConfigurationFileGoesIntoTheCommandLine) {
  struct Case {
    const char *CommandLine, *File, *Expected;
  };
  const Case cases[] = {
      {"/usr/sbin/mariadbd --user=mysql", "/etc/my.cnf",
       "/usr/sbin/mariadbd --defaults-file=\"/etc/my.cnf\" --user=mysql "},
      {"/usr/sbin/mariadbd --defaults-file=/etc/old.cnf --user=mysql", " /etc/new cnf ",
       "/usr/sbin/mariadbd --defaults-file=\"/etc/new cnf\" --user=mysql "},
      {"\"/opt/my sql/mysqld\" \"--defaults-file=/a b.cnf\"", "/c.cnf",
       "\"/opt/my sql/mysqld\" --defaults-file=\"/c.cnf\" "},
  };
  for (const Case &c : cases) {
    QStringList arguments = SplitServiceArguments(QLatin1String(c.CommandLine));
    ASSERT_TRUE(SetConfigFile(arguments, QLatin1String(c.File))) << c.CommandLine;
    EXPECT_EQ(JoinServiceArguments(arguments), QLatin1String(c.Expected));
    EXPECT_EQ(ConfigFileOf(arguments), QString::fromLatin1(c.File).trimmed());
  }
  EXPECT_EQ(ConfigFileOf(SplitServiceArguments(
                QStringLiteral("\"/opt/my sql/mysqld\" \"--defaults-file=/a b.cnf\""))),
            QStringLiteral("/a b.cnf"));
  // a name that could change the command line is refused
  QStringList arguments = SplitServiceArguments(QStringLiteral("/usr/sbin/mysqld"));
  for (const char *bad : {"/etc/a\".cnf", "/etc/a\n--init-file=/tmp/x"})
    EXPECT_FALSE(SetConfigFile(arguments, QLatin1String(bad))) << bad;
  EXPECT_EQ(arguments, QStringList{"/usr/sbin/mysqld"});
}

} // namespace
