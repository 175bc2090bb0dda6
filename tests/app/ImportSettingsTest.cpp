// The settings file of Options > Save Settings read back by
// tessaly-import-settings into another settings store: the program's keys
// arrive as written (the stored password in its ciphered form), keys of
// other programs stay out and are named, a file that is no settings file
// changes nothing.

#include "platform/registry/RegRoutines.h"
#include "platform/registry/Registry.h"

#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

const QString Item0 = QStringLiteral("\\Software\\Vantix\\Tessaly\\Repository\\Databases\\Item0");

struct ToolRun {
  int Exit = -1;
  QString Errors;
};

ToolRun RunTool(const QString &tool, const QStringList &args, const QString &store,
                const QByteArray &input = QByteArray()) {
  QProcess process;
  QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
  env.insert(QStringLiteral("TESSALY_REGISTRY"), store);
  process.setProcessEnvironment(env);
  process.start(tool, args);
  EXPECT_TRUE(process.waitForStarted());
  process.write(input);
  process.closeWriteChannel();
  EXPECT_TRUE(process.waitForFinished(30000));
  return {process.exitCode(), QString::fromLocal8Bit(process.readAllStandardError())};
}

// The values of the registration in a store, name by name, as their type
// and bytes.
QMap<QString, QByteArray> Registration(const QString &store) {
  CloseRegistryConnections();
  qputenv("TESSALY_REGISTRY", store.toUtf8());
  QMap<QString, QByteArray> values;
  {
    TRegistry reg;
    if (reg.OpenKeyReadOnly(Item0))
      for (const QString &name : reg.ValueNames()) {
        std::uint32_t type = 0;
        QByteArray data;
        EXPECT_TRUE(reg.ReadRaw(name, type, data)) << name.toStdString();
        values.insert(name, QByteArray::number(type) + ':' + data);
      }
  }
  CloseRegistryConnections();
  return values;
}

bool KeyIn(const QString &store, const QString &key) {
  CloseRegistryConnections();
  qputenv("TESSALY_REGISTRY", store.toUtf8());
  bool exists = false;
  {
    TRegistry reg;
    exists = reg.KeyExists(key);
  }
  CloseRegistryConnections();
  return exists;
}

} // namespace

TEST(ImportSettingsTool, ASavedSettingsFileReadsBackIntoAnotherStore) {
  QTemporaryDir dir;
  const QByteArray oldRegistry = qgetenv("TESSALY_REGISTRY");
  const QString source = dir.filePath(QStringLiteral("source.sqlite"));
  const QString target = dir.filePath(QStringLiteral("target.sqlite"));
  ToolRun registered =
      RunTool(QStringLiteral(TESSALY_REGISTER_TOOL),
              {"sandbox", "shop", "127.0.0.1", "3306", "root"}, source, "secret\n");
  ASSERT_EQ(registered.Exit, 0) << registered.Errors.toStdString();
  const QMap<QString, QByteArray> stored = Registration(source);
  ASSERT_TRUE(stored.contains(QStringLiteral("EncryptedPassword")));
  ASSERT_GT(stored.value(QStringLiteral("EncryptedPassword")).size(), 10);

  // The file as Save Settings writes it, with a section of another program
  // added by hand after it.
  const QString file = dir.filePath(QStringLiteral("settings.reg"));
  CloseRegistryConnections();
  qputenv("TESSALY_REGISTRY", source.toUtf8());
  {
    TRegistrySerializer writer(file);
    writer.ExportKeyToStream(HKEY_CURRENT_USER,
                             QStringLiteral("\\Software\\Vantix\\Tessaly\\Repository"), true);
  }
  CloseRegistryConnections();
  {
    QFile f(file);
    ASSERT_TRUE(f.open(QIODevice::Append));
    const QString other =
        QStringLiteral("\r\n[HKEY_CURRENT_USER\\Software\\Other]\r\n\"A\"=\"1\"\r\n");
    f.write(reinterpret_cast<const char *>(other.utf16()), other.size() * 2);
  }

  const QString tool = QStringLiteral(TESSALY_IMPORT_SETTINGS_TOOL);
  ToolRun imported = RunTool(tool, {file}, target);
  EXPECT_EQ(imported.Exit, 0) << imported.Errors.toStdString();
  EXPECT_TRUE(imported.Errors.contains(QLatin1String("[HKEY_CURRENT_USER\\Software\\Other]")))
      << imported.Errors.toStdString();
  EXPECT_EQ(Registration(target), stored);
  EXPECT_FALSE(KeyIn(target, QStringLiteral("\\Software\\Other")));

  // Bad input: nothing written, the reason given.
  const QString empty = dir.filePath(QStringLiteral("empty.sqlite"));
  const QString notes = dir.filePath(QStringLiteral("notes.txt"));
  {
    QFile f(notes);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("[HKEY_CURRENT_USER\\Software\\Vantix\\Tessaly\\Repository\\Databases\\Item0]\n"
            "\"Alias\"=\"x\"\n");
  }
  struct Case {
    QStringList Args;
    int Exit;
    const char *Says;
  };
  for (const Case &c : {Case{{notes}, 1, "not a settings file"},
                        Case{{dir.filePath(QStringLiteral("none.reg"))}, 1, "cannot import"},
                        Case{{}, 2, "usage:"}}) {
    SCOPED_TRACE(c.Says);
    ToolRun run = RunTool(tool, c.Args, empty);
    EXPECT_EQ(run.Exit, c.Exit);
    EXPECT_TRUE(run.Errors.contains(QLatin1String(c.Says))) << run.Errors.toStdString();
    EXPECT_TRUE(Registration(empty).isEmpty());
  }
  qputenv("TESSALY_REGISTRY", oldRegistry);
}
