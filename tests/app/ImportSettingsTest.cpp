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

// Runs the registration and import tools as child processes on store files in a temporary
// directory, then opens the same stores in this process to see what the tools left there. The
// variable TESSALY_REGISTRY picks the store on both sides: RunTool sets it for the child alone,
// while Registration and KeyIn set it for the test process itself, so both tests note the old
// value first and put it back at their end. The first test makes a round trip through an exported
// file. The second imports damaged files into a store already filled and compares it with a
// snapshot taken before.
const QString Item0 = QStringLiteral("\\Software\\Vantix\\Tessaly\\Repository\\Databases\\Item0");

struct ToolRun {
  int Exit = -1;
  QString Errors;
};

// Uses EXPECT rather than ASSERT, since a fatal assertion can't stand in a function that returns a
// value; a tool that fails to start is therefore reported here and the caller still gets a result.
ToolRun RunTool(const QString &tool, const QStringList &args, const QString &store,
                const QByteArray &input = QByteArray()) {
  QProcess process;
  QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
  env.insert(QStringLiteral("TESSALY_REGISTRY"), store);
  process.setProcessEnvironment(env);
  process.start(tool, args);
  EXPECT_TRUE(process.waitForStarted());
  process.write(input);
  // Gives the tool an end of input, so that one reading to the end doesn't wait; without input it
  // meets that end at once.
  process.closeWriteChannel();
  EXPECT_TRUE(process.waitForFinished(30000));
  return {process.exitCode(), QString::fromLocal8Bit(process.readAllStandardError())};
}

// The values of the registration in a store, name by name, as their type
// and bytes.
QMap<QString, QByteArray> Registration(const QString &store) {
  // Closed before the variable changes, so that a connection to the store read earlier doesn't
  // stay open across the switch. The inner block ends the TRegistry before the connections are
  // closed again.
  CloseRegistryConnections();
  qputenv("TESSALY_REGISTRY", store.toUtf8());
  QMap<QString, QByteArray> values;
  {
    TRegistry reg;
    // A store without this key gives an empty map, which the bad input cases compare against.
    if (reg.OpenKeyReadOnly(Item0))
      for (const QString &name : reg.ValueNames()) {
        std::uint32_t type = 0;
        QByteArray data;
        EXPECT_TRUE(reg.ReadRaw(name, type, data)) << name.toStdString();
        // The type goes in front of the bytes, so a value that kept its data but changed its type
        // differs too: type 3 with the bytes AB becomes "3:AB".
        values.insert(name, QByteArray::number(type) + ':' + data);
      }
  }
  CloseRegistryConnections();
  return values;
}

// Asks for the key itself, so a key created without any value is found too, and also keys outside
// the one Registration reads.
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
  // The size counts the type and the colon, so an empty value with a one-digit type has size 2 and
  // fails here.
  ASSERT_GT(stored.value(QStringLiteral("EncryptedPassword")).size(), 10);

  // The file as Save Settings writes it, with a section of another program
  // added by hand after it.
  const QString file = dir.filePath(QStringLiteral("settings.reg"));
  CloseRegistryConnections();
  qputenv("TESSALY_REGISTRY", source.toUtf8());
  {
    // The writer's block ends before the file is opened again below, so the added section lands
    // after the finished export.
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
    // Two bytes for each UTF-16 unit and no byte order mark, as this text continues a file already
    // begun.
    f.write(reinterpret_cast<const char *>(other.utf16()), other.size() * 2);
  }

  const QString tool = QStringLiteral(TESSALY_IMPORT_SETTINGS_TOOL);
  ToolRun imported = RunTool(tool, {file}, target);
  EXPECT_EQ(imported.Exit, 0) << imported.Errors.toStdString();
  // A foreign section is no failure: the exit code stays 0 and the section is only named among the
  // errors.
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
    // The key and value are the program's own, but the text is 8-bit and lacks the version line
    // that opens the settings text in the next test.
    f.write("[HKEY_CURRENT_USER\\Software\\Vantix\\Tessaly\\Repository\\Databases\\Item0]\n"
            "\"Alias\"=\"x\"\n");
  }
  struct Case {
    QStringList Args;
    int Exit;
    const char *Says;
  };
  // Exit code 1 stands for a file that can't be imported, 2 for a call without a file. All cases
  // share one store, which must still hold no registration after each.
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

// A damaged settings file is refused whole: the reason is given and the
// settings in force stay as they were, also those of its good lines before
// the damage.
TEST(ImportSettingsTool, ADamagedFileChangesNoSettingAndSaysWhy) {
  QTemporaryDir dir;
  const QByteArray oldRegistry = qgetenv("TESSALY_REGISTRY");
  const QString store = dir.filePath(QStringLiteral("store.sqlite"));
  ToolRun registered = RunTool(QStringLiteral(TESSALY_REGISTER_TOOL),
                               {"sandbox", "shop", "127.0.0.1", "3306", "root"}, store, "secret\n");
  ASSERT_EQ(registered.Exit, 0) << registered.Errors.toStdString();
  const QMap<QString, QByteArray> stored = Registration(store);
  // Without this, two empty maps would compare equal below and prove nothing.
  ASSERT_TRUE(stored.contains(QStringLiteral("Alias")));

  // Valid lines that come before each damage. A tool that stored values while reading would leave
  // Alias as "changed" and fail the comparison with the snapshot.
  const QString head = QStringLiteral(
      "Windows Registry Editor Version 5.00\r\n\r\n"
      "[HKEY_CURRENT_USER\\Software\\Vantix\\Tessaly\\Repository\\Databases\\Item0]\r\n"
      "\"Alias\"=\"changed\"\r\n");
  // Puts the little-endian byte order mark before the units: "A" becomes FF FE 41 00.
  auto utf16 = [](const QString &text) {
    return QByteArray("\xFF\xFE") +
           QByteArray(reinterpret_cast<const char *>(text.utf16()), text.size() * 2);
  };
  struct Case {
    const char *Name;
    QByteArray Bytes;
    const char *Says;
  };
  // Most damages are appended to the good head; chopped(1) instead takes the second byte of the
  // last line feed, leaving an odd number of bytes.
  const Case cases[] = {
      {"bad number", utf16(head + QStringLiteral("\"Port\"=dword:zz\r\n")),
       "'zz' is not a valid integer value"},
      {"bad hexadecimal data", utf16(head + QStringLiteral("\"X\"=hex:0g,12\r\n")),
       "is not valid hexadecimal data"},
      {"a key line without its bracket",
       utf16(head + QStringLiteral("\r\n[HKEY_CURRENT_USER\\Software\\Vantix\\Tessaly\\"
                                   "Repository\\Databases\\Item1\r\n\"Alias\"=\"other\"\r\n")),
       "has no closing bracket"},
      {"a value cut off", utf16(head + QStringLiteral("\"Name\"=\"sho")),
       "\"Name\"=\"sho' in [HKEY_CURRENT_USER\\Software\\Vantix\\Tessaly\\Repository\\Databases"
       "\\Item0] has no closing quote"},
      {"a file cut inside a character", utf16(head).chopped(1), "the file is cut off"},
      {"a file cut inside a value name", utf16(head + QStringLiteral("\"Na")),
       "names a value without its data: the file is cut off"},
      {"a file cut after a value name", utf16(head + QStringLiteral("\"Name\"")),
       "names a value without its data: the file is cut off"},
      {"hexadecimal data cut after a comma",
       utf16(head + QStringLiteral("\"Bar\"=hex:01,02,03,\r\n")),
       "ends after a comma: the file is cut off"},
      {"hexadecimal data cut at a wrapped line",
       utf16(head + QStringLiteral("\"Bar\"=hex:01,02,03,\\\r\n")),
       "ends after a comma: the file is cut off"},
      {"a file cut at a line that goes on", utf16(head + QStringLiteral("\"Bar\"=hex:01,02\\")),
       "ends where a value goes on: the file is cut off"},
  };
  const QString tool = QStringLiteral(TESSALY_IMPORT_SETTINGS_TOOL);
  for (const Case &c : cases) {
    SCOPED_TRACE(c.Name);
    const QString file = dir.filePath(QStringLiteral("damaged.reg"));
    {
      QFile f(file);
      // One file name serves each case, so the longer text of an earlier case must not remain
      // behind a shorter one.
      ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
      f.write(c.Bytes);
    }
    ToolRun run = RunTool(tool, {file}, store);
    EXPECT_EQ(run.Exit, 1);
    EXPECT_TRUE(run.Errors.contains(QStringLiteral("cannot import ") + file + QStringLiteral(": ")))
        << run.Errors.toStdString();
    EXPECT_TRUE(run.Errors.contains(QLatin1String(c.Says))) << run.Errors.toStdString();
    EXPECT_EQ(Registration(store), stored);
    // Registration reads Item0 alone, so an Item1 made from the line without its bracket would go
    // unnoticed there.
    EXPECT_FALSE(
        KeyIn(store, QStringLiteral("\\Software\\Vantix\\Tessaly\\Repository\\Databases\\Item1")));
  }

  // The same lines without the damage are taken.
  {
    QFile f(dir.filePath(QStringLiteral("good.reg")));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    // The head by itself must be accepted, which shows that the refusals above came from the
    // damage.
    f.write(utf16(head));
  }
  ToolRun good = RunTool(tool, {dir.filePath(QStringLiteral("good.reg"))}, store);
  EXPECT_EQ(good.Exit, 0) << good.Errors.toStdString();
  // mid(2) drops a one-digit type and the colon, leaving the bytes of the value.
  EXPECT_EQ(Registration(store).value(QStringLiteral("Alias")).mid(2).toStdString(), "changed");
  qputenv("TESSALY_REGISTRY", oldRegistry);
}
