// The Extract Database wizard as a user works it, on the sandbox: the
// script of a whole database replayed by the mariadb client into a fresh
// database gives the same tables, rows, views, triggers and routines; the
// separate files stay inside their folder; a stop ends with "Interrupted by
// user!". The rules without a screen first.

#include "wizards/compare/ExtractMetadataF.h"
#include "wizards/compare/ExtractMetadataRules.h"

#include "foundation/storage/Charsets.h"
#include "platform/rtl/IniFiles.h"
#include "shell/MainEntryPoints.h"
#include "wizards/compare/CompareWindows.h"

#include "appcore/MyClassFactory.h"
#include "editor/SQLUniMemo.h"
#include "frames/MySelectObjectsFm.h"
#include "frames/ScriptDestinationExFm.h"
#include "platform/ui/PageControl.h"
#include "sqlwindows/BaseSQLScriptF.h"
#include "sqlwindows/MySQLScriptF.h"
#include "sqlwindows/ProgressFm.h"
#include "shell/VantixBaseF.h"
#include "sqllang/SqlTextRoutines.h"
#include "tests/compare/ScriptDumpFixture.h"
#include "tests/wizards/compare/CompareWizardTestSupport.h"
#include "tests/wizards/compare/NoBackslashEscapesSchema.h"
#include "tests/support/ConnectWaits.h"
#include "tests/support/EveryKindSchema.h"
#include "tests/support/FileSizeLimit.h"
#include "tests/support/Screenshots.h"
#include "tests/support/ServerObjectsLock.h"
#include "tests/support/TabWalk.h"
#include "tests/support/WaitUntil.h"
#include "wizards/compare/CompareWizardPages.h"
#include "wizards/compare/CopyDatabaseF.h"
#include "wizards/compare/DBComparerF.h"

#include <QAction>
#include <QPushButton>
#include <QCheckBox>
#include <QComboBox>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QRadioButton>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>

using namespace tessaly::test;

namespace {

TEST(ExtractMetadataRules, ObjectFilesStayInsideTheirFolder) {
  QTemporaryDir dir;
  const QString root = ExtractSeparateFolder(dir.path(), QStringLiteral("Shop:live"));
  EXPECT_EQ(root, dir.path() + QStringLiteral("/Shop live/"));
  struct Case {
    const char *Kind, *Name, *Expected; // relative to the folder; "" refused
  };
  const Case cases[] = {
      {"Tables", "orders", "Tables/orders.sql"},
      {"Scheduled Events", "nightly", "Scheduled Events/nightly.sql"},
      {"Tables", "a/b", "Tables/a b.sql"},
      {"Tables", "../x", "Tables/__ x.sql"},
      {"Tables", ".hidden", "Tables/_hidden.sql"},
      {"Tables", "..", ""},
      {"Tables", ".", ""},
      {"Tables", "", ""},
      {"..", "orders", ""},
      {"Views", "v:1*?", "Views/v 1.sql"},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.Name);
    const QString path =
        ExtractObjectFile(root, QString::fromUtf8(c.Kind), QString::fromUtf8(c.Name), {});
    if (*c.Expected == 0) {
      EXPECT_TRUE(path.isEmpty()) << path.toStdString();
      continue;
    }
    EXPECT_EQ(path, root + QString::fromUtf8(c.Expected));
    EXPECT_TRUE(QFileInfo(path).absoluteFilePath().startsWith(root));
  }
  // Two names that clean to one file get a counter.
  const QString first = ExtractObjectFile(root, "Tables", "a/b", {});
  const QString second = ExtractObjectFile(root, "Tables", "a:b", {first});
  EXPECT_EQ(second, root + QStringLiteral("Tables/a b (2).sql"));
  EXPECT_EQ(ExtractObjectFile(root, "Tables", "a*b", {first, second}),
            root + QStringLiteral("Tables/a b (3).sql"));
}

TEST(ExtractMetadataRules, ClearingAFolderRemovesOnlyWhatAnExtractionWrote) {
  QTemporaryDir dir;
  const QString root = ExtractSeparateFolder(dir.path(), QStringLiteral("db"));
  QDir().mkpath(root + "Tables");
  QDir().mkpath(root + "Views");
  for (const char *file : {"Tables/a.sql", "Tables/notes.txt", "Views/v.sql", "keep.sql"})
    ASSERT_TRUE(WriteTestFile(root + file, "x"));
  EXPECT_TRUE(ClearExtractFolder(root, {"Tables", "Views", "Procedures"}));
  EXPECT_FALSE(QFile::exists(root + "Tables/a.sql"));
  EXPECT_TRUE(QFile::exists(root + "Tables/notes.txt"));
  EXPECT_FALSE(QFileInfo::exists(root + "Views")); // emptied, so removed
  EXPECT_TRUE(QFile::exists(root + "keep.sql"));
}

TEST(ExtractMetadataRules, HeaderCommentLinesArePaddedToTheLongest) {
  const QString text = ExtractHeaderComment("Tessaly", "1.2", "db.example", "3306", "shop");
  const QStringList lines = text.split(QStringLiteral("\r\n"));
  ASSERT_EQ(lines.size(), 8); // five lines, two empty ones, the end
  const QString first = QStringLiteral("Tessaly") + QString(30, ' ') + QStringLiteral("1.2");
  EXPECT_EQ(lines[0], "/* " + first + " */");
  EXPECT_EQ(lines[1], "/* " + QString(first.size(), '-') + " */");
  EXPECT_EQ(lines[2],
            "/* " + QStringLiteral("Host     : db.example").leftJustified(first.size()) + " */");
  EXPECT_EQ(lines[3],
            "/* " + QStringLiteral("Port     : 3306").leftJustified(first.size()) + " */");
  EXPECT_EQ(lines[4],
            "/* " + QStringLiteral("Database : shop").leftJustified(first.size()) + " */");
  EXPECT_TRUE(lines[5].isEmpty() && lines[6].isEmpty() && lines[7].isEmpty());
  // A long host name sets the width.
  const QString host(80, 'h');
  const QStringList wide = ExtractHeaderComment("T", "1", host, "1", "d").split("\r\n");
  EXPECT_EQ(wide[2], "/* Host     : " + host + " */");
  EXPECT_EQ(wide[0].size(), wide[2].size());
}

TEST(ExtractMetadataRules, OptionsFollowTheDestination) {
  struct Case {
    TScriptDestinationType Destination;
    bool LoadEnabled, LoadChecked, DropsEnabled;
  };
  for (const Case &c :
       {Case{sdtScriptEditor, false, false, true}, Case{sdtSaveToFile, true, true, true},
        Case{sdtSeparateFiles, false, false, false}}) {
    SCOPED_TRACE(int(c.Destination));
    TExtractOptionsInput in;
    in.Destination = c.Destination;
    in.ExtractDBObjects = true;
    in.ChosenObjects = 2;
    const TExtractOptionsState s = ExtractOptionsState(in);
    EXPECT_EQ(s.LoadToEditorEnabled, c.LoadEnabled);
    EXPECT_EQ(s.LoadToEditorChecked, c.LoadChecked);
    EXPECT_EQ(s.UseDropObjectsEnabled, c.DropsEnabled);
  }
  TExtractOptionsInput in;
  in.ExtractData = true;
  EXPECT_FALSE(ExtractOptionsState(in).DataOptionsVisible);
  in.ChosenDataTables = 1;
  EXPECT_TRUE(ExtractOptionsState(in).DataOptionsVisible);
  in = TExtractOptionsInput();
  in.ExtractAll = true;
  in.Destination = sdtSeparateFiles;
  EXPECT_TRUE(ExtractOptionsState(in).DataOptionsVisible);
  EXPECT_TRUE(ExtractOptionsState(in).UseDropObjectsEnabled);
  EXPECT_TRUE(OptionsOffForSeparateFiles().contains("chAddCreate"));
}

using ExtractWizardTest = CompareWizardTest;

TEST_F(ExtractWizardTest, AWholeDatabaseReplayedByTheClientGivesTheSameState) {
  // it reads every object of the server
  tessaly::test::ServerObjectsLock objectsLock(Sandbox.Port);
  ASSERT_TRUE(objectsLock.Locked());
  ScriptDumpFixture fixture(Sandbox);
  ASSERT_TRUE(fixture.Error.isEmpty()) << fixture.Error.toStdString();
  TMyDatabase *db = Register(QStringLiteral("ex"), fixture.Source->Name());
  TfmExtractMetadata *w = ShowExtractMetadataWizard(db);
  ASSERT_NE(w, nullptr);
  Process();
  EXPECT_EQ(w->cbSourceDB()->currentData().value<QObject *>(), db);
  EXPECT_TRUE(SaveScreenshots(w, "extract-1-source"));
  w->cbExtractAll()->setChecked(true);
  Next(w);
  ASSERT_EQ(w->pcWizard()->ActivePage(), w->tsFile());
  EXPECT_TRUE(w->windowTitle().endsWith(" - [ex]")) << w->windowTitle().toStdString();
  QTemporaryDir dir;
  const QString file = dir.filePath("whole.sql");
  w->frmScript()->SetFileName(file);
  EXPECT_TRUE(SaveScreenshots(w, "extract-2-file"));
  Next(w);
  // everything is extracted: the component, object and data pages are skipped
  ASSERT_EQ(w->pcWizard()->ActivePage(), w->tsOptions());
  EXPECT_TRUE(SaveScreenshots(w, "extract-7-options"));
  // rows of MERGE tables come with the tables they join
  w->pcOptions()->setCurrentIndex(1);
  Process();
  EXPECT_FALSE(w->Option("cbExtractMrg")->isChecked());
  EXPECT_TRUE(SaveScreenshots(w, "extract-7b-data-options"));
  w->pcOptions()->setCurrentIndex(0);
  // into a database of the client's choosing
  w->Option("chAddCreate")->setChecked(false);
  w->Option("cbGenerateUse")->setChecked(false);
  EXPECT_FALSE(w->Option("chUseDropDB")->isEnabled());
  Next(w);
  ASSERT_EQ(w->pcWizard()->ActivePage(), w->tsFinish());
  w->cbLoadToEditor()->setChecked(false);
  RunAndWait(w);
  EXPECT_TRUE(SaveScreenshots(w, "extract-8-finish"));
  EXPECT_FALSE(w->FinishedWithErrors()) << w->ProgressFrame()->LogText().toStdString();
  EXPECT_TRUE(w->ProgressFrame()->LogText().contains("Extracting definition for items..."))
      << w->ProgressFrame()->LogText().toStdString();
  EXPECT_TRUE(ScriptWindows().isEmpty());

  QFile f(file);
  ASSERT_TRUE(f.open(QIODevice::ReadOnly));
  const QByteArray script = f.readAll();
  // the header comment names the host, port and database
  EXPECT_TRUE(script.contains(("Database : " + fixture.Source->Name()).toUtf8()));
  EXPECT_TRUE(script.contains(("Port     : " + QString::number(Sandbox.Port)).toUtf8()));
  EXPECT_FALSE(script.contains("CREATE DATABASE"));

  ScratchDatabase target(Sandbox);
  EXPECT_EQ(RunClient(Sandbox, ClientTool("mariadb", "mysql"), {"--comments", target.Name()}, file),
            QString());
  EXPECT_EQ(fixture.State(target.Name()).toStdString(),
            fixture.State(fixture.Source->Name()).toStdString());
}

// Where backslashes are no escapes, a whole database's script replayed by
// the client into a fresh database of that server gives every object as the
// source has it: an event's comment keeps its backslash single, and a table
// whose last literal ends in a backslash ends in one ";".
TEST_F(ExtractWizardTest, AWholeDatabaseWithoutBackslashEscapesIsReplayedAsItIs) {
  PrivateMariaDb &own = NoBackslashEscapesServer();
  ASSERT_TRUE(own.Running()) << own.Error().toStdString();
  Sandbox = own.Server();
  ScratchDatabase source(Sandbox), target(Sandbox);
  ASSERT_EQ(source.Exec(QString::fromUtf8(kNoBackslashEscapesSchema)), QString());
  TMyDatabase *db = Register(QStringLiteral("nbe"), source.Name());
  TfmExtractMetadata *w = ShowExtractMetadataWizard(db);
  ASSERT_NE(w, nullptr);
  Process();
  w->cbExtractAll()->setChecked(true);
  Next(w);
  QTemporaryDir dir;
  const QString file = dir.filePath("nbe.sql");
  w->frmScript()->SetFileName(file);
  Next(w);
  ASSERT_EQ(w->pcWizard()->ActivePage(), w->tsOptions());
  w->Option("chAddCreate")->setChecked(false);
  w->Option("cbGenerateUse")->setChecked(false);
  Next(w);
  w->cbLoadToEditor()->setChecked(false);
  RunAndWait(w);
  EXPECT_FALSE(w->FinishedWithErrors()) << w->ProgressFrame()->LogText().toStdString();
  QFile f(file);
  ASSERT_TRUE(f.open(QIODevice::ReadOnly));
  for (const QByteArray &line : f.readAll().split('\n'))
    EXPECT_FALSE(line.trimmed().endsWith(";;")) << line.toStdString();
  EXPECT_EQ(RunClient(Sandbox, ClientTool("mariadb", "mysql"), {"--comments", target.Name()}, file),
            QString());
  EXPECT_EQ(NoBackslashEscapesState(Sandbox, target.Name()).toStdString(),
            NoBackslashEscapesState(Sandbox, source.Name()).toStdString());
}

// Names are free to hold the end of a comment: the database's in the
// header and a table's, a view's and a trigger's in the comments before
// them stay inside those comments, so that the script replayed by the
// client runs nothing the names spell.
TEST_F(ExtractWizardTest, NamesThatHoldACommentsEndStayInsideTheScriptsComments) {
  // it reads every object of the server
  tessaly::test::ServerObjectsLock objectsLock(Sandbox.Port);
  ASSERT_TRUE(objectsLock.Locked());
  ScratchDatabase scratch(Sandbox);
  const QString spelled = QStringLiteral("*/ CREATE TABLE injected (i INT); /*");
  const QString name = scratch.Name() + spelled;
  ASSERT_EQ(ExecOnSandbox(Sandbox, QStringLiteral("CREATE DATABASE `%1`").arg(name)), QString());
  struct Drop {
    const MySqlServer &Server;
    QString Name;
    ~Drop() { ExecOnSandbox(Server, QStringLiteral("DROP DATABASE IF EXISTS `%1`").arg(Name)); }
  } drop{Sandbox, name};
  const QString table = QStringLiteral("t") + spelled;
  for (const QString &sql :
       {QStringLiteral("CREATE TABLE `%1`.`%2` (id INT PRIMARY KEY)").arg(name, table),
        QStringLiteral("INSERT INTO `%1`.`%2` VALUES (1), (2)").arg(name, table),
        QStringLiteral("CREATE VIEW `%1`.`v%2` AS SELECT id FROM `%1`.`%3`")
            .arg(name, spelled, table),
        QStringLiteral("USE `%1`; CREATE TRIGGER `g%2` BEFORE INSERT ON `%3` FOR EACH ROW "
                       "SET NEW.id = NEW.id + 1")
            .arg(name, spelled, table)})
    ASSERT_EQ(ExecOnSandbox(Sandbox, sql), QString()) << sql.toStdString();
  TMyDatabase *db = Register(QStringLiteral("spelled"), name);
  TfmExtractMetadata *w = ShowExtractMetadataWizard(db);
  ASSERT_NE(w, nullptr);
  Process();
  w->cbExtractAll()->setChecked(true);
  Next(w);
  QTemporaryDir dir;
  const QString file = dir.filePath("spelled.sql");
  w->frmScript()->SetFileName(file);
  Next(w);
  ASSERT_EQ(w->pcWizard()->ActivePage(), w->tsOptions());
  w->Option("chAddCreate")->setChecked(false);
  w->Option("cbGenerateUse")->setChecked(false);
  Next(w);
  w->cbLoadToEditor()->setChecked(false);
  RunAndWait(w);
  EXPECT_FALSE(w->FinishedWithErrors()) << w->ProgressFrame()->LogText().toStdString();

  ScratchDatabase target(Sandbox);
  EXPECT_EQ(RunClient(Sandbox, ClientTool("mariadb", "mysql"), {target.Name()}, file), QString());
  EXPECT_EQ(ClientQuery(Sandbox, target.Name(),
                        QStringLiteral("SELECT table_name FROM information_schema.tables WHERE "
                                       "table_schema = DATABASE() ORDER BY table_name")),
            QStringLiteral("%1\nv%2\n").arg(table, spelled));
  EXPECT_EQ(ClientQuery(Sandbox, target.Name(),
                        QStringLiteral("SELECT COUNT(*) FROM information_schema.triggers WHERE "
                                       "trigger_schema = DATABASE()")),
            QStringLiteral("1\n"));
}

// The server keeps a trigger's text as it was written: triggers made with
// their database's name, quoted or not, are made by the replayed script in
// the database it runs on, and the source keeps its own.
TEST_F(ExtractWizardTest, TriggersMadeWithTheirDatabasesNameAreMadeWhereTheScriptRuns) {
  // it reads every object of the server
  tessaly::test::ServerObjectsLock objectsLock(Sandbox.Port);
  ASSERT_TRUE(objectsLock.Locked());
  ScratchDatabase source(Sandbox);
  ASSERT_EQ(source.Exec(QStringLiteral("CREATE TABLE t (id INT PRIMARY KEY, b INT); "
                                       "CREATE TRIGGER `%1`.`t_quoted` BEFORE INSERT ON `%1`.`t` "
                                       "FOR EACH ROW SET NEW.b = 7; "
                                       "CREATE TRIGGER %1 . t_bare BEFORE UPDATE ON %1.t FOR "
                                       "EACH ROW SET NEW.b = 8")
                            .arg(source.Name())),
            QString());
  TMyDatabase *db = Register(QStringLiteral("qualified"), source.Name());
  TfmExtractMetadata *w = ShowExtractMetadataWizard(db);
  ASSERT_NE(w, nullptr);
  Process();
  w->cbExtractAll()->setChecked(true);
  Next(w);
  QTemporaryDir dir;
  const QString file = dir.filePath("qualified.sql");
  w->frmScript()->SetFileName(file);
  Next(w);
  ASSERT_EQ(w->pcWizard()->ActivePage(), w->tsOptions());
  w->Option("chAddCreate")->setChecked(false);
  w->Option("cbGenerateUse")->setChecked(false);
  Next(w);
  w->cbLoadToEditor()->setChecked(false);
  RunAndWait(w);
  EXPECT_FALSE(w->FinishedWithErrors()) << w->ProgressFrame()->LogText().toStdString();

  ScratchDatabase target(Sandbox);
  EXPECT_EQ(RunClient(Sandbox, ClientTool("mariadb", "mysql"), {target.Name()}, file), QString());
  const QString triggers = QStringLiteral(
      "SELECT TRIGGER_SCHEMA = DATABASE(), TRIGGER_NAME FROM information_schema.TRIGGERS "
      "WHERE EVENT_OBJECT_SCHEMA IN ('%1', '%2') ORDER BY 1, 2");
  EXPECT_EQ(ClientQuery(Sandbox, target.Name(), triggers.arg(source.Name(), target.Name())),
            QStringLiteral("0\tt_bare\n0\tt_quoted\n1\tt_bare\n1\tt_quoted\n"));
  EXPECT_EQ(ClientQuery(Sandbox, target.Name(),
                        QStringLiteral("INSERT INTO t (id) VALUES (5); UPDATE t SET id = 6; "
                                       "SELECT b FROM t")),
            QStringLiteral("8\n"));
}

// What a database holds as the client reads it: each table's checksum and
// definition, and the definition of each view, routine, trigger and event,
// in name order, with the database's quoted name taken out.
QStringList DatabasePicture(const MySqlServer &server, const QString &database) {
  const QString schema = EscapeMySqlString(database, true);
  const QString db = QuoteMySqlIdentifier(database);
  const auto rows = [&](const QString &sql) {
    QString error;
    const QString out = ClientQuery(server, QString(), sql, &error);
    EXPECT_EQ(error, QString()) << sql.toStdString();
    return out.split(u'\n', Qt::SkipEmptyParts);
  };
  QStringList lines;
  for (const QString &row : rows("SELECT TABLE_NAME, TABLE_TYPE FROM information_schema.TABLES "
                                 "WHERE TABLE_SCHEMA = " +
                                 schema + " ORDER BY 1")) {
    const QString object = db + "." + QuoteMySqlIdentifier(row.section(u'\t', 0, 0));
    if (row.section(u'\t', 1) == "VIEW") {
      lines << rows("SHOW CREATE VIEW " + object).join(u'\n').section(u'\t', 0, 1);
    } else {
      lines << rows("CHECKSUM TABLE " + object + " EXTENDED").join(u'\n').section(u'\t', 1);
      lines << rows("SHOW CREATE TABLE " + object)
                   .join(u'\n')
                   .replace(QRegularExpression(" AUTO_INCREMENT=\\d+"), QString());
    }
  }
  for (const QString &row : rows("SELECT ROUTINE_TYPE, ROUTINE_NAME FROM information_schema."
                                 "ROUTINES WHERE ROUTINE_SCHEMA = " +
                                 schema + " ORDER BY 2"))
    lines << rows("SHOW CREATE " + row.section(u'\t', 0, 0) + " " + db + "." +
                  QuoteMySqlIdentifier(row.section(u'\t', 1)))
                 .join(u'\n')
                 .section(u'\t', 0, 2);
  for (const QString &name : rows("SELECT TRIGGER_NAME FROM information_schema.TRIGGERS WHERE "
                                  "TRIGGER_SCHEMA = " +
                                  schema + " ORDER BY 1"))
    lines << rows("SHOW CREATE TRIGGER " + db + "." + QuoteMySqlIdentifier(name))
                 .join(u'\n')
                 .section(u'\t', 0, 2);
  for (const QString &name : rows("SELECT EVENT_NAME FROM information_schema.EVENTS WHERE "
                                  "EVENT_SCHEMA = " +
                                  schema + " ORDER BY 1"))
    lines << rows("SHOW CREATE EVENT " + db + "." + QuoteMySqlIdentifier(name))
                 .join(u'\n')
                 .section(u'\t', 0, 3);
  return lines.join(u'\n').replace(db, "`<db>`").split(u'\n');
}

// A database whose names hold a blank, a backquote and a letter beyond
// ASCII, with every byte in a blob, NULL beside the empty text, the widest
// decimal, zero dates, bits, JSON, generated columns, a foreign key to a
// table that sorts after its own, views reading views, a trigger, routines
// and an event: its whole script, replayed by the mariadb client into
// another database or, with its own CREATE DATABASE and USE, into itself
// after it was dropped, gives what it held; so do its files of one object
// each, every name with its file under its kind.
TEST_F(ExtractWizardTest, ADatabaseOfEveryKindOfObjectAndValueIsReplayedAsItWas) {
  tessaly::test::ServerObjectsLock objectsLock(Sandbox.Port);
  ASSERT_TRUE(objectsLock.Locked());
  const QString name =
      QStringLiteral("tx_%1 `").arg(QCoreApplication::applicationPid()) + QString::fromUtf8("ö");
  const QString quoted = QuoteMySqlIdentifier(name);
  struct TDrop {
    MySqlServer Server;
    QString Quoted;
    ~TDrop() { ExecOnSandbox(Server, "DROP DATABASE IF EXISTS " + Quoted); }
  } drop{Sandbox, quoted};
  ASSERT_EQ(ExecOnSandbox(Sandbox, "CREATE DATABASE " + quoted + " CHARACTER SET utf8mb4"),
            QString());
  QTemporaryDir dir;
  const QString schemaFile = dir.filePath("schema.sql");
  ASSERT_TRUE(WriteTestFile(schemaFile, kEveryKindSchema));
  const QString mariadb = ClientTool("mariadb", "mysql");
  ASSERT_EQ(RunClient(Sandbox, mariadb, {"--default-character-set=utf8mb4", "--database=" + name},
                      schemaFile),
            QString());
  const QStringList before = DatabasePicture(Sandbox, name);
  ASSERT_EQ(before.filter("CREATE").size(), 6 + 3 + 2 + 1 + 1) << before.join("\n").toStdString();

  TMyDatabase *db = Register(QStringLiteral("every"), name);
  // A file per object is replayed with the foreign key checks off and a
  // view after the view it reads; a sequence no table takes its values
  // from has a file of its own.
  const QStringList objectFiles{QString::fromUtf8("Sequences/seq ü.sql"),
                                "Tables/a child.sql",
                                "Tables/bytes.sql",
                                "Tables/log.sql",
                                QString::fromUtf8("Tables/parent ö.sql"),
                                "Tables/we`ird.sql",
                                "Views/v one.sql",
                                "Views/v two.sql",
                                "Views/a view.sql",
                                "Functions/fn`q.sql",
                                QString::fromUtf8("Procedures/proc ä.sql"),
                                QString::fromUtf8("Triggers/trg ö.sql"),
                                "Scheduled Events/ev 1.sql"};
  enum Way { IntoAnother, IntoItself, FilePerObject };
  for (const Way way : {IntoAnother, IntoItself, FilePerObject}) {
    SCOPED_TRACE(int(way));
    TfmExtractMetadata *w = ShowExtractMetadataWizard(db);
    Process();
    w->cbExtractAll()->setChecked(true);
    Next(w);
    QString file = dir.filePath(QStringLiteral("script-%1.sql").arg(int(way)));
    const QString folder = dir.filePath("out");
    if (way == FilePerObject) {
      w->frmScript()->rbSeparateFiles()->click();
      w->frmScript()->SetSeparateDir(folder);
      Process();
    } else {
      w->frmScript()->SetFileName(file);
    }
    Next(w);
    ASSERT_EQ(w->pcWizard()->ActivePage(), w->tsOptions());
    if (way != FilePerObject) {
      w->Option("chAddCreate")->setChecked(way == IntoItself);
      w->Option("cbGenerateUse")->setChecked(way == IntoItself);
    }
    Next(w);
    ASSERT_EQ(w->pcWizard()->ActivePage(), w->tsFinish());
    w->cbLoadToEditor()->setChecked(false);
    RunAndWait(w);
    ASSERT_FALSE(w->FinishedWithErrors()) << w->ProgressFrame()->LogText().toStdString();
    w->Free();
    Process();
    if (way == FilePerObject) {
      const QString objects = folder + "/every/";
      QStringList written;
      QDirIterator it(objects, QDir::Files, QDirIterator::Subdirectories);
      while (it.hasNext())
        written << QDir(objects).relativeFilePath(it.next());
      written.sort();
      QStringList expected = objectFiles;
      expected.sort();
      EXPECT_EQ(written, expected);
      QByteArray replay = "SET FOREIGN_KEY_CHECKS = 0;\n";
      for (const QString &part : objectFiles) {
        QFile f(objects + part);
        ASSERT_TRUE(f.open(QIODevice::ReadOnly)) << part.toStdString();
        const QByteArray text = f.readAll();
        // each object in its own file only
        EXPECT_EQ(text.contains("CREATE SEQUENCE"), part.startsWith("Sequences/"))
            << part.toStdString();
        replay += text + "\n";
      }
      ASSERT_TRUE(WriteTestFile(file, replay));
    }
    if (way == IntoItself) {
      ASSERT_EQ(ExecOnSandbox(Sandbox, "DROP DATABASE " + quoted), QString());
      ASSERT_EQ(RunClient(Sandbox, mariadb, {"--comments"}, file), QString());
      EXPECT_EQ(DatabasePicture(Sandbox, name), before);
    } else {
      ScratchDatabase target(Sandbox);
      ASSERT_EQ(RunClient(Sandbox, mariadb,
                          {"--default-character-set=utf8mb4", "--comments",
                           "--database=" + target.Name()},
                          file),
                QString());
      EXPECT_EQ(DatabasePicture(Sandbox, target.Name()), before);
    }
  }
}

TEST_F(ExtractWizardTest, TheScriptEditorDestinationOpensATemporaryScriptMarkedModified) {
  ScratchDatabase source(Sandbox);
  ASSERT_EQ(source.Exec("CREATE TABLE t (id INT PRIMARY KEY, s VARCHAR(10)); "
                        "INSERT INTO t VALUES (1, 'a'), (2, 'b'); CREATE TABLE u (x INT)"),
            QString());
  TMyDatabase *db = Register(QStringLiteral("ed"), source.Name());
  TfmExtractMetadata *w = ShowExtractMetadataWizard(db);
  Process();
  Next(w);
  w->frmScript()->rbScript()->click();
  Process();
  Next(w);
  ASSERT_EQ(w->pcWizard()->ActivePage(), w->tsTarget());
  EXPECT_TRUE(SaveScreenshots(w, "extract-3-components"));
  w->chExtractServerObjects()->setChecked(false);
  Next(w);
  ASSERT_EQ(w->pcWizard()->ActivePage(), w->tsMetaObjects());
  // nothing chosen yet
  EXPECT_FALSE(w->aNext()->isEnabled());
  ASSERT_TRUE(w->frmMetaObjects()->dlObjects()->MoveToRight("t"));
  Process();
  EXPECT_TRUE(SaveScreenshots(w, "extract-4-objects"));
  Next(w);
  ASSERT_EQ(w->pcWizard()->ActivePage(), w->tsDataObjects());
  w->rbDataSame()->setChecked(true);
  EXPECT_TRUE(SaveScreenshots(w, "extract-6-data"));
  Next(w);
  ASSERT_EQ(w->pcWizard()->ActivePage(), w->tsOptions());
  EXPECT_FALSE(w->cbLoadToEditor()->isEnabled());
  Next(w);
  RunAndWait(w);
  EXPECT_FALSE(w->FinishedWithErrors()) << w->ProgressFrame()->LogText().toStdString();
  const QList<TfmBaseSQLScript *> scripts = LoadedScriptWindows();
  ASSERT_EQ(scripts.size(), 1);
  EXPECT_EQ(scripts[0]->InternalFileName(), w->ScriptFileName());
  EXPECT_TRUE(scripts[0]->FileName().isEmpty()); // saved as a new file
  EXPECT_TRUE(scripts[0]->Modified());
  EXPECT_EQ(scripts[0]->ManagerDatabase(), db);
  const QString text = scripts[0]->smmEdit()->text();
  EXPECT_TRUE(text.contains("CREATE TABLE `t`")) << text.toStdString();
  EXPECT_TRUE(text.contains("INSERT INTO `t`")) << text.toStdString();
  EXPECT_FALSE(text.contains("CREATE TABLE `u`")) << text.toStdString();
  // the temporary file lies in a folder of this user alone
  const QFileInfo folder(QFileInfo(w->ScriptFileName()).absolutePath());
  EXPECT_EQ(folder.permissions() & (QFileDevice::ReadOther | QFileDevice::ReadGroup), 0);
}

TEST_F(ExtractWizardTest, SeparateFilesGoIntoTheAliasFolderByKindAndKeepOtherFiles) {
  // it reads every object of the server
  tessaly::test::ServerObjectsLock objectsLock(Sandbox.Port);
  ASSERT_TRUE(objectsLock.Locked());
  ScratchDatabase source(Sandbox);
  ASSERT_EQ(source.Exec("CREATE TABLE orders (id INT PRIMARY KEY); INSERT INTO orders VALUES (7); "
                        "CREATE TABLE `a/b` (x INT); CREATE TABLE `..` (y INT); "
                        "CREATE VIEW v AS SELECT id FROM orders"),
            QString());
  TMyDatabase *db = Register(QStringLiteral("Shop:live"), source.Name());
  QTemporaryDir dir;
  const QString folder = dir.path() + "/Shop live/";
  ASSERT_TRUE(QDir().mkpath(folder + "Tables"));
  ASSERT_TRUE(WriteTestFile(folder + "Tables/old.sql", "old"));
  ASSERT_TRUE(WriteTestFile(folder + "mine.txt", "mine"));
  TfmExtractMetadata *w = ShowExtractMetadataWizard(db);
  Process();
  w->cbExtractAll()->setChecked(true);
  Next(w);
  w->frmScript()->rbSeparateFiles()->click();
  w->frmScript()->SetSeparateDir(dir.path());
  Process();
  // the folder is there: the question names it, and Yes stays on the page
  Dialogs.Answers = {mrYes};
  w->aNext()->trigger();
  Process();
  ASSERT_EQ(w->pcWizard()->ActivePage(), w->tsFile());
  ASSERT_FALSE(Dialogs.Shown.isEmpty());
  EXPECT_TRUE(Dialogs.Shown.last().contains(QDir::toNativeSeparators(folder)))
      << Dialogs.Shown.last().toStdString();
  Dialogs.Answers = {mrNo};
  Next(w);
  ASSERT_EQ(w->pcWizard()->ActivePage(), w->tsOptions());
  EXPECT_FALSE(w->Option("chAddCreate")->isEnabled());
  EXPECT_FALSE(w->cbLoadToEditor()->isEnabled());
  // the table ".." fails alone
  w->cbAbortOnError()->setChecked(false);
  Next(w);
  RunAndWait(w);
  EXPECT_TRUE(w->FinishedWithErrors());
  // its definition and its rows, each refused
  EXPECT_EQ(w->ProgressFrame()->ErrorCount(), 2) << w->ProgressFrame()->LogText().toStdString();
  QStringList files;
  QDirIterator it(dir.path(), QDir::Files, QDirIterator::Subdirectories);
  while (it.hasNext())
    files << QDir(dir.path()).relativeFilePath(it.next());
  files.sort();
  EXPECT_EQ(files.join(", ").toStdString(),
            "Shop live/Tables/a b.sql, Shop live/Tables/orders.sql, Shop live/Views/v.sql, "
            "Shop live/mine.txt");
  QFile orders(folder + "Tables/orders.sql");
  ASSERT_TRUE(orders.open(QIODevice::ReadOnly));
  const QByteArray text = orders.readAll();
  EXPECT_TRUE(text.contains("CREATE TABLE `orders`")) << text.toStdString();
  EXPECT_TRUE(text.contains("INSERT INTO `orders`")) << text.toStdString();
  // ".." gives no file name: it is reported, not written elsewhere
  EXPECT_TRUE(w->ProgressFrame()->LogText().contains("No file name can be made of \"..\""))
      << w->ProgressFrame()->LogText().toStdString();
}

// A disk that takes small files only: the run does not end as completed
// successfully. With a file per object, each object whose file the disk
// cuts short is an error named with its file and the reason, and what fits
// is written whole.
TEST_F(ExtractWizardTest, AnObjectFileTheDiskCutsShortIsAnErrorOfTheRun) {
  // it reads every object of the server
  tessaly::test::ServerObjectsLock objectsLock(Sandbox.Port);
  ASSERT_TRUE(objectsLock.Locked());
  ScratchDatabase source(Sandbox);
  ASSERT_EQ(source.Exec("CREATE TABLE small (id INT PRIMARY KEY); "
                        "CREATE TABLE big (id INT PRIMARY KEY, t VARCHAR(10) COMMENT '" +
                        QString(1000, u'c') + "')"),
            QString());
  TMyDatabase *db = Register(QStringLiteral("full"), source.Name());
  for (const bool separate : {true, false}) {
    SCOPED_TRACE(separate ? "separate files" : "one file");
    QTemporaryDir dir;
    TfmExtractMetadata *w = ShowExtractMetadataWizard(db);
    Process();
    w->cbExtractAll()->setChecked(true);
    Next(w);
    if (separate) {
      w->frmScript()->rbSeparateFiles()->click();
      w->frmScript()->SetSeparateDir(dir.path());
    } else {
      w->frmScript()->SetFileName(dir.filePath("whole.sql"));
    }
    Process();
    Next(w);
    ASSERT_EQ(w->pcWizard()->ActivePage(), w->tsOptions());
    w->cbAbortOnError()->setChecked(false);
    Next(w);
    ASSERT_EQ(w->pcWizard()->ActivePage(), w->tsFinish());
    w->cbLoadToEditor()->setChecked(false);
    {
      TFileSizeLimit full(600);
      RunAndWait(w);
    }
    const QString log = w->ProgressFrame()->LogText();
    EXPECT_TRUE(w->FinishedWithErrors()) << log.toStdString();
    EXPECT_NE(w->ProgressFrame()->Status(), "Process completed successfully!") << log.toStdString();
    if (separate) {
      EXPECT_TRUE(log.contains("File too large")) << log.toStdString();
      const QString big = QDir::toNativeSeparators(dir.path() + "/full/Tables/big.sql");
      EXPECT_TRUE(log.contains("File write error: " + big)) << log.toStdString();
      QFile small(dir.path() + "/full/Tables/small.sql");
      ASSERT_TRUE(small.open(QIODevice::ReadOnly));
      EXPECT_TRUE(small.readAll().contains("CREATE TABLE `small`"));
    } else {
      // the run's end names the file and the disk's reason
      const QString whole = QDir::toNativeSeparators(dir.filePath("whole.sql"));
      EXPECT_TRUE(log.contains("Failed: File write error: " + whole + " (File too large)"))
          << log.toStdString();
    }
    EXPECT_TRUE(
        SaveScreenshots(w, separate ? "extract-full-disk-separate" : "extract-full-disk-file"));
    EXPECT_TRUE(ScriptWindows().isEmpty());
    w->Free();
    Process();
  }
}

// At the width the wizard opens with, the log's start and end lines stand
// on one row each, and the log lies whole inside the window.
TEST_F(ExtractWizardTest, TheLogsStartAndEndLinesStandOnOneRowAtTheOpeningWidth) {
  tessaly::test::ServerObjectsLock objectsLock(Sandbox.Port);
  ASSERT_TRUE(objectsLock.Locked());
  ScratchDatabase source(Sandbox);
  ASSERT_EQ(source.Exec("CREATE TABLE t (id INT PRIMARY KEY)"), QString());
  TMyDatabase *db = Register(QStringLiteral("marks"), source.Name());
  QTemporaryDir dir;
  TfmExtractMetadata *w = ShowExtractMetadataWizard(db);
  Process();
  w->cbExtractAll()->setChecked(true);
  Next(w);
  w->frmScript()->SetFileName(dir.filePath("whole.sql"));
  Process();
  Next(w);
  Next(w);
  ASSERT_EQ(w->pcWizard()->ActivePage(), w->tsFinish());
  w->cbLoadToEditor()->setChecked(false);
  RunAndWait(w);
  Process();
  auto *log = w->ProgressFrame()->findChild<TSQLUniMemo *>(QStringLiteral("smmLog"));
  ASSERT_TRUE(log);
  int marks = 0;
  for (int line = 0; line < log->lines(); ++line)
    if (log->text(line).contains(QLatin1String(" OF LOG "))) {
      ++marks;
      EXPECT_EQ(log->SendScintilla(QsciScintillaBase::SCI_WRAPCOUNT, line), 1)
          << log->text(line).toStdString();
    }
  EXPECT_EQ(marks, 2) << w->ProgressFrame()->LogText().toStdString();
  const QRect inWindow(log->mapTo(w, QPoint(0, 0)), log->size());
  EXPECT_TRUE(w->rect().contains(inWindow)) << inWindow.right() << " " << w->width();
  EXPECT_TRUE(SaveScreenshots(w, "extract-log-marks"));
  w->Free();
  Process();
}

TEST_F(ExtractWizardTest, AStopEndsWithInterruptedByUserAndOpensNothing) {
  // it reads every object of the server
  tessaly::test::ServerObjectsLock objectsLock(Sandbox.Port);
  ASSERT_TRUE(objectsLock.Locked());
  ScratchDatabase source(Sandbox);
  ASSERT_EQ(source.Exec("CREATE TABLE big (id INT PRIMARY KEY, t VARCHAR(200)); "
                        "INSERT INTO big SELECT seq, REPEAT('x', 200) FROM seq_1_to_400000"),
            QString());
  TMyDatabase *db = Register(QStringLiteral("stop"), source.Name());
  TfmExtractMetadata *w = ShowExtractMetadataWizard(db);
  Process();
  w->cbExtractAll()->setChecked(true);
  Next(w);
  w->frmScript()->rbScript()->click();
  Process();
  Next(w);
  Next(w);
  w->aReady()->trigger();
  ASSERT_TRUE(QTest::qWaitFor(
      [w] { return w->ProgressFrame()->LogText().contains("Extracting data for big"); }, 60000));
  Dialogs.Answers = {mrYes};
  w->aStop()->trigger();
  ASSERT_TRUE(QTest::qWaitFor([w] { return !w->IsProcessRunning(); }, 120000));
  Process();
  EXPECT_EQ(w->ProgressFrame()->Status(), "Interrupted by user!");
  // the log too ends with it, not with the last object's "Completed"
  EXPECT_TRUE(w->ProgressFrame()->LogText().endsWith("\nError: Interrupted by user!"))
      << w->ProgressFrame()->LogText().toStdString();
  EXPECT_TRUE(ScriptWindows().isEmpty());
}

TEST_F(ExtractWizardTest, ADatabaseThatCannotConnectKeepsTheFirstPage) {
  TMyDatabase *db = Register(QStringLiteral("gone"), QStringLiteral("no_such_db_x"));
  TfmExtractMetadata *w = ShowExtractMetadataWizard(db);
  Process();
  // the first page does not change without a connection
  w->aNext()->trigger();
  Process();
  EXPECT_EQ(w->pcWizard()->ActivePage(), w->tsBegin());
  EXPECT_EQ(w->ManagerDatabase(), nullptr);
}

// Next on the first page connects a copy of the source registration. A
// server that takes the connection and never answers is waited for off the
// window's thread under the waiting panel: the wizard runs its events, the
// error shows at the connect timeout as before, Cancel ends the wait at
// once, and either way the first page stays. The real server leads on.
// Once the source has answered, Next on the first page connects its host to
// learn which server objects it has. A server that answers the source and
// then keeps silent is waited for off the window's thread under the waiting
// panel: the wizard runs its events, and when the wait ends at the connect
// timeout or with Cancel the wizard goes on without server objects, as it
// did after a failure. The real server offers them.
TEST_F(ExtractWizardTest, TheSourcesHostIsWaitedForOffTheWindowsThread) {
  ScratchDatabase source(Sandbox);
  for (int i = 0; i < 3; ++i) {
    const bool cancel = i == 1, real = i == 2;
    SCOPED_TRACE(real ? "real" : cancel ? "cancelled" : "silent");
    TRelayThenSilentServer relay(Sandbox.Host, Sandbox.Port);
    // the source's own connection passes; the host's is kept silent
    relay.SetRelayed(real ? -1 : 1);
    TMyDatabase *db = Register(QStringLiteral("host kinds %1").arg(i), source.Name());
    db->SetHost(QStringLiteral("127.0.0.1"));
    db->SetPort(QString::number(relay.Port()));
    // A cancelled attempt would wait long; the user does not.
    db->SetConnectTimeout(cancel ? 20 : 1);
    QPointer<TfmExtractMetadata> w = ShowExtractMetadataWizard(db);
    Process();
    ASSERT_TRUE(w);
    TConnectsSeen connects;
    TPanelWatch watch(w->window(), [&] { return cancel && relay.Silent() > 0; });
    Next(w.data());
    watch.Stop();
    Dialogs.Install();
    EXPECT_NE(w->pcWizard()->ActivePage(), w->tsBegin());
    EXPECT_TRUE(watch.Shown.isEmpty()) << watch.Shown.join('\n').toStdString();
    EXPECT_FALSE(watch.Guarded);
    if (real) {
      EXPECT_TRUE(w->chExtractServerObjects()->isEnabled());
    } else {
      EXPECT_GT(relay.Silent(), 0);
      EXPECT_TRUE(
          watch.Caption.startsWith(QStringLiteral("Connecting to 127.0.0.1:%1").arg(relay.Port())))
          << watch.Caption.toStdString();
      EXPECT_EQ(watch.Cancelled, cancel);
      EXPECT_FALSE(w->chExtractServerObjects()->isEnabled());
    }
    if (cancel) {
      relay.Drop();
      EXPECT_TRUE(WaitUntil([&] { return connects.Ended() > 0; }));
    }
    w->Free();
    Process();
  }
}

TEST_F(ExtractWizardTest, ASilentSourceIsWaitedForOffTheWindowsThreadAndKeepsTheFirstPage) {
  ScratchDatabase source(Sandbox);
  TMyDatabase *db = Register(QStringLiteral("real source"), source.Name());
  for (bool cancel : {false, true}) {
    SCOPED_TRACE(cancel ? "cancelled" : "silent");
    TRelayThenSilentServer silent(Sandbox.Host, Sandbox.Port);
    silent.SetRelayed(0);
    TMyDatabase *quiet = Register(QStringLiteral("silent %1").arg(cancel), source.Name());
    quiet->SetHost(QStringLiteral("127.0.0.1"));
    quiet->SetPort(QString::number(silent.Port()));
    // A cancelled attempt would wait long; the user does not.
    quiet->SetConnectTimeout(cancel ? 20 : 1);
    QPointer<TfmExtractMetadata> w = ShowExtractMetadataWizard(quiet);
    Process();
    ASSERT_TRUE(w);
    TConnectsSeen connects;
    TPanelWatch watch(w->window(), [&] { return cancel && silent.Silent() > 0; });
    Next(w.data());
    watch.Stop();
    Dialogs.Install();
    EXPECT_GT(silent.Silent(), 0);
    watch.ExpectTheWait(cancel,
                        QStringLiteral("Connecting to %1 on %2")
                            .arg(source.Name(), GetDatabaseHostDisplayName(quiet)),
                        QStringLiteral("handshake"));
    EXPECT_EQ(w->pcWizard()->ActivePage(), w->tsBegin());
    EXPECT_EQ(w->ManagerDatabase(), nullptr);
    if (cancel) {
      silent.Drop();
      EXPECT_TRUE(WaitUntil([&] { return connects.Ended() > 0; }));
      // the real server's database leads on
      w->cbSourceDB()->setCurrentIndex(
          w->cbSourceDB()->findData(QVariant::fromValue<QObject *>(db)));
      Process();
      Next(w.data());
      EXPECT_NE(w->pcWizard()->ActivePage(), w->tsBegin())
          << Dialogs.Shown.join('\n').toStdString();
      ASSERT_NE(w->ManagerDatabase(), nullptr);
      EXPECT_TRUE(w->ManagerDatabase()->Active());
    }
    w->Free();
    Process();
  }
}

} // namespace

namespace {

// On the finish page of each wizard Tab goes down the page, the log and
// the boxes below it, reaches every control there, and goes along the
// buttons from left to right.
TEST_F(ExtractWizardTest, TabGoesDownTheFinishPageOfEachWizard) {
  ScratchDatabase source(Sandbox);
  TMyDatabase *db = Register(QStringLiteral("main"), source.Name());
  const std::pair<const char *, std::function<TfmWizard *()>> wizards[] = {
      {"extract", [db] { return ShowExtractMetadataWizard(db); }},
      {"compare", [db] { return ShowDatabaseComparer(db); }},
      {"copy", [db] { return ShowCopyDatabaseWizard(db); }}};
  for (const auto &[name, open] : wizards) {
    SCOPED_TRACE(name);
    TfmWizard *w = open();
    ASSERT_TRUE(w);
    w->show();
    w->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(w));
    w->pcWizard()->SetActivePage(w->tsFinish());
    Process();
    QWidget *buttons = w->findChild<QWidget *>(QStringLiteral("paButtons"));
    QWidget *start = LeftmostTabStop(buttons);
    ASSERT_TRUE(start);
    const QList<QWidget *> walk = TabChain(start);
    const std::string names = TabNames(walk).join(' ').toStdString();
    EXPECT_EQ(TabFaults(w->tsFinish(), start).join(", ").toStdString(), "") << names;
    // the buttons from left to right, then the page
    EXPECT_TRUE(TabTakesRowFirst(buttons, walk)) << names;
    EXPECT_EQ(TabStepsBack(buttons, walk).join(", ").toStdString(), "") << names;
    w->Free();
    Process();
  }
}

TEST_F(ExtractWizardTest, TheMainCommandOpensTheWizardForTheCurrentDatabase) {
  ScratchDatabase source(Sandbox);
  Register(QStringLiteral("first"), source.Name());
  TMyDatabase *db = Register(QStringLiteral("current"), source.Name());
  FCurrent = db;
  RegisterCompareWindows();
  ASSERT_TRUE(MainEntryPoints().ExtractMetadata);
  MainEntryPoints().ExtractMetadata();
  Process();
  TfmExtractMetadata *found = nullptr;
  for (QWidget *w : QApplication::topLevelWidgets())
    if (auto *e = qobject_cast<TfmExtractMetadata *>(w); e && e->isVisible())
      found = e;
  UnregisterCompareWindows();
  ASSERT_NE(found, nullptr);
  EXPECT_EQ(found->cbSourceDB()->currentData().value<QObject *>(), db);
  EXPECT_FALSE(MainEntryPoints().ExtractMetadata);
}

} // namespace

namespace {

TEST_F(ExtractWizardTest, TemplatesReopenTheChoicesOnceTheFirstPageIsLeft) {
  // it reads every object of the server
  tessaly::test::ServerObjectsLock objectsLock(Sandbox.Port);
  ASSERT_TRUE(objectsLock.Locked());
  ScratchDatabase source(Sandbox);
  ASSERT_EQ(source.Exec("CREATE TABLE t (id INT); CREATE TABLE u (id INT)"), QString());
  TMyDatabase *db = Register(QStringLiteral("tpl"), source.Name());
  TfmExtractMetadata *w = ShowExtractMetadataWizard(db);
  Process();
  Next(w);
  Next(w);
  Next(w);
  ASSERT_EQ(w->pcWizard()->ActivePage(), w->tsMetaObjects());
  ASSERT_TRUE(w->frmMetaObjects()->dlObjects()->MoveToRight("u"));
  Process();
  w->Option("chUseDropObjects")->setChecked(true);
  Next(w);
  if (w->pcWizard()->ActivePage() == w->tsServerObjects()) {
    w->cbExtractAllServerObjects()->setChecked(true);
    Next(w);
  }
  ASSERT_EQ(w->pcWizard()->ActivePage(), w->tsDataObjects());
  w->rbDataSame()->setChecked(true);
  QTemporaryDir dir;
  const QString file = dir.filePath("x.emt");
  w->SaveTemplate(file);
  {
    TMemIniFile ini(file);
    EXPECT_EQ(ini.ReadInteger("General", "TemplateVersion", 0), 306);
    EXPECT_EQ(ini.ReadString("General", "ExtractDataTables", ""), "Objects");
    EXPECT_EQ(ini.ReadString("Tables", "Table_0", ""), "u");
    EXPECT_EQ(ini.ReadInteger("Tables", "Count", 0), 1);
  }

  TfmExtractMetadata *other = ShowExtractMetadataWizard(db);
  Process();
  other->LoadTemplate(file);
  EXPECT_TRUE(other->frmMetaObjects()->ObjectsList().isEmpty()); // not before the first page
  Next(other);
  QStringList chosen;
  other->frmMetaObjects()->GetObjects(2, &chosen, false);
  EXPECT_EQ(chosen, QStringList{"u"});
  EXPECT_TRUE(other->rbDataSame()->isChecked());
  EXPECT_FALSE(other->cbExtractAll()->isChecked());

  // an older template: "ExtractAllData" chooses all tables; a box the
  // destination disables loads unchecked
  const QString old = dir.filePath("old.emt");
  {
    TMemIniFile ini(old);
    ini.WriteInteger("General", "TemplateVersion", 305);
    ini.WriteBool("General", "ExtractAllData", true);
    ini.WriteString("General", "ExtractDataTables", "Selected");
    ini.WriteInteger("General", "ScriptOptions", 0);
    ini.WriteBool("Options", "LoadToEditor", true);
    ini.UpdateFile();
  }
  TfmExtractMetadata *third = ShowExtractMetadataWizard(db);
  Process();
  third->LoadTemplate(old);
  Next(third);
  EXPECT_TRUE(third->rbAllData()->isChecked());
  EXPECT_EQ(third->frmScript()->ScriptDestinationType(), int(sdtScriptEditor));
  EXPECT_FALSE(third->cbLoadToEditor()->isEnabled());
  EXPECT_FALSE(third->cbLoadToEditor()->isChecked());
  try {
    third->LoadTemplate(dir.filePath("none.emt"));
    ADD_FAILURE() << "no error";
  } catch (const Exception &e) {
    EXPECT_EQ(e.Message(), "Could not find the template file " + dir.filePath("none.emt") + "!");
  }
}

// "Extract data of the selected tables" with its tables, saved with Save
// Template and opened with Load Template, comes back with the same tables
// chosen, not only the same choice.
TEST_F(ExtractWizardTest, ATemplateReopensTheChosenDataTables) {
  ScratchDatabase source(Sandbox);
  ASSERT_EQ(
      source.Exec("CREATE TABLE t (id INT); CREATE TABLE u (id INT); CREATE TABLE w (id INT)"),
      QString());
  TMyDatabase *db = Register(QStringLiteral("data tpl"), source.Name());
  TfmExtractMetadata *w = ShowExtractMetadataWizard(db);
  Process();
  Next(w);
  Next(w);
  w->chExtractServerObjects()->setChecked(false);
  Next(w);
  ASSERT_EQ(w->pcWizard()->ActivePage(), w->tsMetaObjects());
  ASSERT_TRUE(w->frmMetaObjects()->dlObjects()->MoveToRight("t"));
  ASSERT_TRUE(w->frmMetaObjects()->dlObjects()->MoveToRight("u"));
  Process();
  Next(w);
  ASSERT_EQ(w->pcWizard()->ActivePage(), w->tsDataObjects());
  ASSERT_TRUE(w->rbSelData()->isChecked());
  ASSERT_TRUE(w->frmDataObjects()->dlObjects()->MoveToRight("w"));
  Process();
  Next(w);
  ASSERT_EQ(w->pcWizard()->ActivePage(), w->tsOptions());
  QTemporaryDir dir;
  const QString file = dir.filePath("data.emt");
  Dialogs.Special = [file](QDialog *dialog) { return ChooseFileIn(dialog, file); };
  Dialogs.Install();
  // the actions follow the page when the window is idle
  ASSERT_TRUE(tessaly::test::WaitUntil([w] { return w->aSaveTemplate()->isEnabled(); }));
  w->aSaveTemplate()->trigger();
  Process();
  Dialogs.Special = {};
  ASSERT_TRUE(QFileInfo::exists(file));

  TfmExtractMetadata *other = ShowExtractMetadataWizard(db);
  Process();
  EXPECT_TRUE(LoadTemplateAsUser(other, file).isEmpty());
  Next(other);
  EXPECT_EQ(ChosenObjects(other->frmMetaObjects(), kTables.Image), (QStringList{"t", "u"}));
  EXPECT_TRUE(other->rbSelData()->isChecked());
  EXPECT_EQ(ChosenObjects(other->frmDataObjects(), kTables.Image), QStringList{"w"});
}

// A federated server chosen on the server objects page, saved with Save
// Template and opened with Load Template, is chosen again.
TEST_F(ExtractWizardTest, ATemplateReopensTheChosenServerObjects) {
  tessaly::test::ServerObjectsLock objectsLock(Sandbox.Port);
  ASSERT_TRUE(objectsLock.Locked());
  ScratchDatabase source(Sandbox);
  ASSERT_EQ(source.Exec("CREATE TABLE t (id INT)"), QString());
  const QString tag = QString::number(qHash(source.Name()) % 100000);
  const QString chosen = QStringLiteral("tpl_fs") + tag, other = QStringLiteral("tpl_gs") + tag;
  struct Cleanup {
    const MySqlServer &On;
    QStringList Names;
    ~Cleanup() {
      for (const QString &name : Names)
        ExecOnSandbox(On, QStringLiteral("DROP SERVER IF EXISTS ") + name);
    }
  } cleanup{Sandbox, {chosen, other}};
  for (const QString &name : {chosen, other})
    ASSERT_EQ(ExecOnSandbox(Sandbox, QStringLiteral("CREATE SERVER %1 FOREIGN DATA WRAPPER mysql "
                                                    "OPTIONS (HOST '192.0.2.1', DATABASE 'far', "
                                                    "USER 'far', PORT 3306)")
                                         .arg(name)),
              QString());
  TMyDatabase *db = Register(QStringLiteral("server tpl"), source.Name());
  TfmExtractMetadata *w = ShowExtractMetadataWizard(db);
  Process();
  Next(w);
  Next(w);
  ASSERT_TRUE(w->chExtractServerObjects()->isChecked());
  Next(w);
  ASSERT_EQ(w->pcWizard()->ActivePage(), w->tsMetaObjects());
  ASSERT_TRUE(w->frmMetaObjects()->dlObjects()->MoveToRight("t"));
  Process();
  Next(w);
  ASSERT_EQ(w->pcWizard()->ActivePage(), w->tsServerObjects());
  ASSERT_TRUE(w->frmServerObjects()->dlObjects()->MoveToRight(chosen));
  Process();
  Next(w);
  w->rbDataSame()->setChecked(true);
  Next(w);
  ASSERT_EQ(w->pcWizard()->ActivePage(), w->tsOptions());
  QTemporaryDir dir;
  const QString file = dir.filePath("servers.emt");
  Dialogs.Special = [file](QDialog *dialog) { return ChooseFileIn(dialog, file); };
  Dialogs.Install();
  // the actions follow the page when the window is idle
  ASSERT_TRUE(tessaly::test::WaitUntil([w] { return w->aSaveTemplate()->isEnabled(); }));
  w->aSaveTemplate()->trigger();
  Process();
  Dialogs.Special = {};
  ASSERT_TRUE(QFileInfo::exists(file));

  TfmExtractMetadata *again = ShowExtractMetadataWizard(db);
  Process();
  EXPECT_TRUE(LoadTemplateAsUser(again, file).isEmpty());
  Next(again);
  EXPECT_EQ(ChosenObjects(again->frmServerObjects(), kServers.Image), QStringList{chosen});
  EXPECT_EQ(ChosenObjects(again->frmMetaObjects(), kTables.Image), QStringList{"t"});
}

// The chosen objects of a template: only the entries there are read, so
// Count=2000000000 loads at once; a count larger than the entries is told
// once (when the template is applied, after the first page) with the file
// and the section, and the entries there are chosen.
TEST_F(ExtractWizardTest, ATemplatesObjectCountReadsTheEntriesThereAndTellsADamagedOne) {
  ScratchDatabase source(Sandbox);
  ASSERT_EQ(source.Exec("CREATE TABLE t (id INT); CREATE TABLE u (id INT)"), QString());
  TMyDatabase *db = Register(QStringLiteral("counts"), source.Name());
  QTemporaryDir dir;
  const QString damaged = dir.filePath("damaged.emt");
  ASSERT_TRUE(WriteTestFile(damaged, "[General]\r\nTemplateVersion=306\r\nExtractMetadata=1\r\n"
                                     "ExtractAll=0\r\n[Tables]\r\nCount=2000000000\r\n"
                                     "Table_0=u\r\n"));
  TfmExtractMetadata *w = ShowExtractMetadataWizard(db);
  Process();
  EXPECT_TRUE(LoadTemplateAsUser(w, damaged).isEmpty());
  Next(w);
  QStringList chosen;
  w->frmMetaObjects()->GetObjects(2, &chosen, false);
  EXPECT_EQ(chosen, QStringList{"u"});
  ASSERT_EQ(Dialogs.Shown.size(), 1) << Dialogs.Shown.join('\n').toStdString();
  EXPECT_EQ(Dialogs.Shown[0], "The template file '" + damaged +
                                  "' is damaged: the count of [Tables] is no number, below zero or larger "
                                  "than the items there. The items there were loaded.");
  const QString saved = dir.filePath("saved.emt");
  w->SaveTemplate(saved);
  EXPECT_TRUE(LoadTemplateAsUser(w, saved).isEmpty());
  chosen.clear();
  w->frmMetaObjects()->GetObjects(2, &chosen, false);
  EXPECT_EQ(chosen, QStringList{"u"});
}

// A script written in a character set of the user's choosing names that
// set in its SET NAMES, so that the client reads its texts (rows, comments)
// as they were.
TEST_F(ExtractWizardTest, AScriptInAChosenCharacterSetReadsBackAsItWas) {
  // everything is extracted, the server's federated servers too
  tessaly::test::ServerObjectsLock objectsLock(Sandbox.Port);
  ASSERT_TRUE(objectsLock.Locked());
  ScratchDatabase source(Sandbox);
  ASSERT_EQ(source.Exec("CREATE TABLE t (id INT PRIMARY KEY, v VARCHAR(20) CHARACTER SET utf8mb4 "
                        "COMMENT 'Größe'); INSERT INTO t VALUES (1, 'Grüße ÄÖ')"),
            QString());
  TMyDatabase *db = Register(QStringLiteral("cs"), source.Name());
  const char *sql = "SELECT v FROM t; SHOW CREATE TABLE t";
  const QString expected = ClientQuery(Sandbox, source.Name(), sql);
  for (const TCharsetType charset : {ctLatin1, ctCp1250}) {
    SCOPED_TRACE(GetEncodingDisplayName(charset).toStdString());
    TfmExtractMetadata *w = ShowExtractMetadataWizard(db);
    Process();
    w->cbExtractAll()->setChecked(true);
    Next(w);
    QTemporaryDir dir;
    const QString file = dir.filePath("cs.sql");
    w->frmScript()->SetFileName(file);
    const int at = w->frmScript()->cbFileCharset()->findText(GetEncodingDisplayName(charset));
    ASSERT_GE(at, 0);
    w->frmScript()->cbFileCharset()->setCurrentIndex(at);
    Next(w);
    w->Option("chAddCreate")->setChecked(false);
    w->Option("cbGenerateUse")->setChecked(false);
    ASSERT_TRUE(w->Option("cbSetNames")->isChecked());
    Next(w);
    w->cbLoadToEditor()->setChecked(false);
    RunAndWait(w);
    EXPECT_FALSE(w->FinishedWithErrors()) << w->ProgressFrame()->LogText().toStdString();
    ScratchDatabase target(Sandbox);
    EXPECT_EQ(RunClient(Sandbox, ClientTool("mariadb", "mysql"), {target.Name()}, file), QString());
    EXPECT_EQ(ClientQuery(Sandbox, target.Name(), sql).toStdString(), expected.toStdString());
    w->Free();
    Process();
  }
}

} // namespace
