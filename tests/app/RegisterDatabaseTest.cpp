// The registration tool that scripts/run uses for its sandbox: the database
// it registers carries the defaults of the Register Database wizard, so that
// the program runs its statements as it would for a database registered by
// hand (asynchronously, with Cancel).

#include "platform/registry/Registry.h"

#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

TEST(RegisterDatabaseTool, RegistersWithTheWizardsDefaults) {
  QTemporaryDir dir;
  const QByteArray oldRegistry = qgetenv("TESSALY_REGISTRY");
  const QString file = dir.filePath(QStringLiteral("registry.sqlite"));
  QProcess tool;
  QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
  env.insert(QStringLiteral("TESSALY_REGISTRY"), file);
  tool.setProcessEnvironment(env);
  tool.start(QStringLiteral(TESSALY_REGISTER_TOOL),
             {"sandbox", "shop", "127.0.0.1", "3306", "root"});
  ASSERT_TRUE(tool.waitForStarted());
  tool.write("secret\n");
  tool.closeWriteChannel();
  ASSERT_TRUE(tool.waitForFinished(30000));
  ASSERT_EQ(tool.exitCode(), 0) << tool.readAllStandardError().toStdString();

  // what the program reads back at its start
  CloseRegistryConnections();
  qputenv("TESSALY_REGISTRY", file.toUtf8());
  {
    TRegistry reg;
    ASSERT_TRUE(reg.OpenKeyReadOnly(
        QStringLiteral("\\Software\\Vantix\\Tessaly\\Repository\\Databases\\Item0")));
    EXPECT_EQ(reg.ReadString(QStringLiteral("Alias")), QStringLiteral("sandbox"));
    EXPECT_EQ(reg.ReadString(QStringLiteral("AsyncQueryExecution")), QStringLiteral("True"));
    EXPECT_EQ(reg.ReadString(QStringLiteral("SharedConnection")), QStringLiteral("False"));
  }
  CloseRegistryConnections();
  qputenv("TESSALY_REGISTRY", oldRegistry);
}
