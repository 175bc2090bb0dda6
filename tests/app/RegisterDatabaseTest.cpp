// The registration tool that scripts/run uses for its sandbox: the database
// it registers carries the defaults of the Register Database wizard, so that
// the program runs its statements as it would for a database registered by
// hand (asynchronously, with Cancel).

#include "foundation/core/PasswordCipher.h"
#include "platform/registry/Registry.h"

#include <QFile>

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

// A second run for an alias registered already updates that registration;
// it added a second database of the same alias, which the program cannot
// tell from the first.
TEST(RegisterDatabaseTool, ASecondRunForTheSameAliasUpdatesItsRegistration) {
  QTemporaryDir dir;
  const QByteArray oldRegistry = qgetenv("TESSALY_REGISTRY");
  const QString file = dir.filePath(QStringLiteral("registry.sqlite"));
  const struct {
    QStringList Args;
    const char *Password;
  } runs[] = {{{"sandbox", "shop", "127.0.0.1", "3306", "root"}, "secret"},
              {{"other", "stock", "127.0.0.1", "3307", "root"}, "other"},
              {{"Sandbox", "shop2", "localhost", "3308", "admin"}, "new"}};
  for (const auto &run : runs) {
    QProcess tool;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("TESSALY_REGISTRY"), file);
    tool.setProcessEnvironment(env);
    tool.start(QStringLiteral(TESSALY_REGISTER_TOOL), run.Args);
    ASSERT_TRUE(tool.waitForStarted());
    tool.write(QByteArray(run.Password) + "\n");
    tool.closeWriteChannel();
    ASSERT_TRUE(tool.waitForFinished(30000));
    ASSERT_EQ(tool.exitCode(), 0) << tool.readAllStandardError().toStdString();
  }
  CloseRegistryConnections();
  qputenv("TESSALY_REGISTRY", file.toUtf8());
  QStringList found;
  {
    TRegistry reg;
    for (int i = 0; i < 4; ++i)
      if (reg.OpenKeyReadOnly(
              QStringLiteral("\\Software\\Vantix\\Tessaly\\Repository\\Databases\\Item%1")
                  .arg(i))) {
        found << QStringList{reg.ReadString(QStringLiteral("Alias")),
                             reg.ReadString(QStringLiteral("Name")),
                             reg.ReadString(QStringLiteral("Host")),
                             reg.ReadString(QStringLiteral("Port")),
                             reg.ReadString(QStringLiteral("Login"))}
                     .join(QLatin1Char(' '));
        reg.CloseKey();
      }
  }
  CloseRegistryConnections();
  qputenv("TESSALY_REGISTRY", oldRegistry);
  EXPECT_EQ(found.join(QStringLiteral(" | ")).toStdString(),
            "Sandbox shop2 localhost 3308 admin | other stock 127.0.0.1 3307 root");
}

// With a key file of the site's beside the settings store, the password is
// stored under that key, which the program reads at its start; a key file
// that holds no key stops the tool and the program, naming the file, and
// no registration is written.
TEST(RegisterDatabaseTool, ThePasswordIsStoredUnderTheSitesKey) {
  QTemporaryDir dir;
  const QByteArray oldRegistry = qgetenv("TESSALY_REGISTRY");
  const QString file = dir.filePath(QStringLiteral("registry.sqlite"));
  const QString keyFile = dir.filePath(QStringLiteral("password.key"));
  const QByteArray siteKey("0123456789abcdef0123456789ABCDEF");
  QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
  env.insert(QStringLiteral("TESSALY_REGISTRY"), file);
  auto writeKey = [&](const QByteArray &content) {
    QFile f(keyFile);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(content);
  };
  auto registerSandbox = [&](QString &errors) {
    QProcess tool;
    tool.setProcessEnvironment(env);
    tool.start(QStringLiteral(TESSALY_REGISTER_TOOL),
               {"sandbox", "shop", "127.0.0.1", "3306", "root"});
    EXPECT_TRUE(tool.waitForStarted());
    tool.write("secret\n");
    tool.closeWriteChannel();
    EXPECT_TRUE(tool.waitForFinished(30000));
    errors = QString::fromLocal8Bit(tool.readAllStandardError());
    return tool.exitCode();
  };
  const QString item = QStringLiteral("\\Software\\Vantix\\Tessaly\\Repository\\Databases\\Item0");

  writeKey("too short\n");
  QString errors;
  EXPECT_EQ(registerSandbox(errors), 1);
  EXPECT_TRUE(errors.contains(keyFile)) << errors.toStdString();
  {
    // the program does not start on it either
    QProcessEnvironment programEnv = env;
    programEnv.insert(QStringLiteral("TESSALY_QUIT_WHEN_SHOWN"), QStringLiteral("1"));
    programEnv.insert(QStringLiteral("HOME"), dir.path());
    QProcess program;
    program.setProcessEnvironment(programEnv);
    program.start(QStringLiteral(TESSALY_BINARY_DIR "/app/tessaly"), {});
    ASSERT_TRUE(program.waitForFinished(60000));
    EXPECT_EQ(program.exitCode(), 1);
    const QString said = QString::fromLocal8Bit(program.readAllStandardError());
    EXPECT_TRUE(said.contains(QStringLiteral("could not start")) && said.contains(keyFile))
        << said.toStdString();
  }
  CloseRegistryConnections();
  qputenv("TESSALY_REGISTRY", file.toUtf8());
  {
    TRegistry reg;
    EXPECT_FALSE(reg.KeyExists(item));
  }
  CloseRegistryConnections();

  writeKey(siteKey.toHex() + "\n");
  ASSERT_EQ(registerSandbox(errors), 0) << errors.toStdString();
  QString stored;
  {
    TRegistry reg;
    ASSERT_TRUE(reg.OpenKeyReadOnly(item));
    stored = reg.ReadString(QStringLiteral("EncryptedPassword"));
  }
  CloseRegistryConnections();
  ASSERT_FALSE(stored.isEmpty());
  EXPECT_NE(DecipherStoredPasswordText(stored), QStringLiteral("secret"));
  ASSERT_TRUE(SetPasswordCipherKey(siteKey));
  EXPECT_EQ(DecipherStoredPasswordText(stored), QStringLiteral("secret"));
  ASSERT_TRUE(SetPasswordCipherKey(DefaultPasswordCipherKey()));
  qputenv("TESSALY_REGISTRY", oldRegistry);
}
