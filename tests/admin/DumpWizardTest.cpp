// The dump and restore wizards as a user works them, on the sandbox with
// the real client programs: the host page's login, the choices, the run and
// its log, and the restored table checked by the mariadb client.

#include "tests/admin/AdminTestSupport.h"

#include "admin/DumpDatabaseWizardF.h"
#include "admin/RestoreDatabaseDumpWizardF.h"
#include "admin/services/DBAMySQLServices.h"
#include "frames/controls/krDualList.h"
#include "platform/rtl/IniFiles.h"
#include "platform/ui/PageControl.h"
#include "shell/AdvancedImageComboBox.h"
#include "sqlwindows/ProgressFm.h"
#include "appcore/MyAppSettings.h"
#include "appcore/ToolOptions.h"
#include "platform/ui/SkinController.h"
#include "tests/support/ColourContrast.h"
#include "tests/support/ConnectWaits.h"
#include "tests/support/EveryKindSchema.h"
#include "tests/support/FilePermissions.h"
#include "tests/support/FileSizeLimit.h"
#include "tests/support/Screenshots.h"
#include "tests/support/WaitUntil.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QProcess>
#include <QRadioButton>
#include <QRegularExpression>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QMap>
#include <QXmlStreamReader>

#include <functional>

namespace {

using tessaly::test::ScratchDatabase;

class DumpWizardTest : public AdminTest {
protected:
  void SetUp() override {
    AdminTest::SetUp();
    if (HasFatalFailure())
      return;
    Scratch = std::make_unique<ScratchDatabase>(Sandbox);
    for (const char *sql : {"CREATE TABLE t (id INT PRIMARY KEY, s VARCHAR(20)) ENGINE=InnoDB",
                            "CREATE TABLE u (id INT PRIMARY KEY) ENGINE=MyISAM",
                            "INSERT INTO t VALUES (1, 'ä'), (2, 'b')"})
      ASSERT_EQ(Scratch->Exec(QString::fromUtf8(sql)), QString()) << sql;
    Db = Register(QStringLiteral("dw"), Scratch->Name());
  }
  void TearDown() override {
    AdminTest::TearDown();
    for (const QString &name : Extras)
      Scratch->Exec("DROP DATABASE IF EXISTS " + QuoteMySqlIdentifier(name));
    Scratch.reset();
  }
  template <class W> void Next(W *w) {
    ASSERT_TRUE(w->aNext()->isEnabled());
    w->aNext()->trigger();
    Process();
  }
  // The dump wizard on its file page, with every table and view of the
  // databases chosen.
  TfmDumpDatabaseWizard *DumpAllOf(const QStringList &databases) {
    TfmDumpDatabaseWizard *w = ShowDumpDatabaseWizard(Db);
    Process();
    Next(w);
    for (const QString &name : databases)
      EXPECT_TRUE(w->dlDatabases()->MoveToRight(name)) << name.toStdString();
    Process();
    Next(w);
    w->cbSelectAllTablesViews()->click();
    Process();
    Next(w);
    EXPECT_EQ(w->pcWizard()->ActivePage(), w->tsFile());
    return w;
  }
  template <class W> void RunAndWait(W *w, int timeout = 60000) {
    w->aReady()->trigger();
    ASSERT_TRUE(QTest::qWaitFor([w] { return !w->IsProcessRunning(); }, timeout));
    Process();
  }
  // The dump wizard from its file page: past the options to the finish
  // page, and run.
  void RunFromTheFilePage(TfmDumpDatabaseWizard *w) {
    Next(w);
    Next(w);
    ASSERT_EQ(w->pcWizard()->ActivePage(), w->tsFinish());
    RunAndWait(w);
  }
  // The wizard's dump of every table and view of the scratch database to
  // one file, with what onFilePage changes on the file page.
  void DumpScratchTo(const QString &file,
                     const std::function<void(TfmDumpDatabaseWizard *)> &onFilePage = {}) {
    TfmDumpDatabaseWizard *w = DumpAllOf({Scratch->Name()});
    w->edFilePath()->setText(file);
    if (onFilePage)
      onFilePage(w);
    RunFromTheFilePage(w);
    ASSERT_TRUE(w->ServiceSuccess()) << w->ServiceLog().toStdString();
    w->close();
    Process();
  }
  // The wizard's dump of every table and view of the databases to a file
  // or a folder (XML with xml), with the components of that index (0
  // both, 1 structure, 2 data); its log in log.
  void DumpEverything(const QStringList &databases, bool folder, int components,
                      const QString &path, bool xml = false, QString *log = nullptr) {
    TfmDumpDatabaseWizard *w = DumpAllOf(databases);
    if (folder) {
      w->rbDumpToFolder()->click();
      w->edFolderPath()->setText(path);
    } else {
      w->edFilePath()->setText(path);
    }
    if (xml)
      w->cbXMLFormat()->click();
    Next(w);
    ASSERT_EQ(w->pcWizard()->ActivePage(), w->tsOptions());
    w->rgComponents()->setCurrentIndex(components);
    Process();
    Next(w);
    RunAndWait(w);
    ASSERT_TRUE(w->ServiceSuccess()) << w->ServiceLog().toStdString();
    if (log)
      *log = w->ServiceLog();
    w->close();
    Process();
  }
  // The restore wizard on its finish page, reading the file.
  TfmRestoreDatabaseDumpWizard *RestoreFromFile(const QString &file) {
    TfmRestoreDatabaseDumpWizard *r = ShowRestoreDatabaseDumpWizard(Db);
    Process();
    Next(r);
    r->edFilePath()->setText(file);
    Process();
    Next(r);
    return r;
  }
  // The restore wizard on its databases page, reading the folder.
  TfmRestoreDatabaseDumpWizard *RestoreFromFolder(const QString &folder) {
    TfmRestoreDatabaseDumpWizard *r = ShowRestoreDatabaseDumpWizard(Db);
    Process();
    Next(r);
    r->rbRestoreFromFolder()->click();
    r->edFolderPath()->setText(folder);
    Process();
    Next(r);
    EXPECT_EQ(r->pcWizard()->ActivePage(), r->tsDatabases());
    return r;
  }
  // A database of the test's beside the scratch one, dropped at its end.
  QString ExtraDatabase(const QString &name) {
    EXPECT_EQ(
        Scratch->Exec("CREATE DATABASE " + QuoteMySqlIdentifier(name) + " CHARACTER SET utf8mb4"),
        QString());
    Extras << name;
    return name;
  }
  static QStringList Offered(TExtraDualList *list) {
    QStringList texts;
    for (int i = 0; i < list->LeftListView()->Count(); ++i)
      texts << list->LeftListView()->Items(i)->Text();
    return texts;
  }
  // Every list of a wizard's dual lists says in its header what it holds:
  // no header strip stands empty.
  static void ExpectCaptionedLists(QWidget *wizard) {
    const QList<TExtraDualList *> lists = wizard->findChildren<TExtraDualList *>();
    ASSERT_FALSE(lists.isEmpty());
    for (TExtraDualList *list : lists) {
      SCOPED_TRACE(list->parentWidget()->objectName().toStdString());
      for (TTreeList *side : {list->LeftListView(), list->RightListView()})
        EXPECT_FALSE(side->Columns(0)->Caption().isEmpty());
    }
  }
  // The path boxes of a page start at one column.
  static void ExpectOneColumnOfBoxes(QWidget *page, const QList<QWidget *> &boxes) {
    ASSERT_FALSE(boxes.isEmpty());
    const int left = boxes.first()->mapTo(page, QPoint(0, 0)).x();
    for (QWidget *box : boxes)
      EXPECT_EQ(box->mapTo(page, QPoint(0, 0)).x(), left) << box->objectName().toStdString();
  }
  // A script run by the mariadb client inside a database, as a file on its
  // standard input; its error output, empty when it ran whole.
  QString ClientScript(const QString &database, const QByteArray &script) {
    QProcess client;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("MYSQL_PWD"), Sandbox.Password);
    client.setProcessEnvironment(env);
    QStringList args{"--no-defaults",
                     "-h",
                     Sandbox.Host,
                     "-P",
                     QString::number(Sandbox.Port),
                     "-u",
                     Sandbox.User,
                     "--default-character-set=utf8mb4",
                     "--local-infile=1"};
    if (!database.isEmpty())
      args << "--database=" + database;
    client.start(QStringLiteral("mariadb"), args);
    client.write(script);
    client.closeWriteChannel();
    EXPECT_TRUE(client.waitForFinished(60000));
    const QString errors = QString::fromUtf8(client.readAllStandardError()).trimmed();
    return client.exitCode() == 0 && errors.isEmpty() ? QString() : errors;
  }
  // What a database holds as the server tells it: each table's checksum
  // and definition, and the definition of each view, routine, trigger and
  // event, in name order.
  QStringList Snapshot(const QString &database) {
    const QString schema = EscapeMySqlString(database, true);
    const QString db = QuoteMySqlIdentifier(database);
    QStringList lines;
    const auto objects = [this](const QString &sql) {
      QStringList rows = Client(sql).split(u'\n', Qt::SkipEmptyParts);
      return rows;
    };
    for (const QString &row :
         objects("SELECT TABLE_NAME, TABLE_TYPE FROM information_schema.TABLES WHERE "
                 "TABLE_SCHEMA = " +
                 schema + " ORDER BY 1")) {
      const QString name = row.section(u'\t', 0, 0);
      const QString object = db + "." + QuoteMySqlIdentifier(name);
      if (row.section(u'\t', 1) == "VIEW") {
        lines << Client("SHOW CREATE VIEW " + object).section(u'\t', 0, 1);
      } else {
        lines << Client("CHECKSUM TABLE " + object + " EXTENDED");
        // The counter's next value is no part of what the dump restores.
        lines << Client("SHOW CREATE TABLE " + object)
                     .replace(QRegularExpression(" AUTO_INCREMENT=\\d+"), QString());
      }
    }
    for (const QString &row : objects("SELECT ROUTINE_TYPE, ROUTINE_NAME FROM "
                                      "information_schema.ROUTINES WHERE ROUTINE_SCHEMA = " +
                                      schema + " ORDER BY 2"))
      lines << Client("SHOW CREATE " + row.section(u'\t', 0, 0) + " " + db + "." +
                      QuoteMySqlIdentifier(row.section(u'\t', 1)))
                   .section(u'\t', 0, 2);
    for (const QString &name : objects("SELECT TRIGGER_NAME FROM information_schema.TRIGGERS "
                                       "WHERE TRIGGER_SCHEMA = " +
                                       schema + " ORDER BY 1"))
      lines << Client("SHOW CREATE TRIGGER " + db + "." + QuoteMySqlIdentifier(name))
                   .section(u'\t', 0, 2);
    for (const QString &name : objects("SELECT EVENT_NAME FROM information_schema.EVENTS "
                                       "WHERE EVENT_SCHEMA = " +
                                       schema + " ORDER BY 1"))
      lines << Client("SHOW CREATE EVENT " + db + "." + QuoteMySqlIdentifier(name))
                   .section(u'\t', 0, 3);
    return lines;
  }
  std::unique_ptr<ScratchDatabase> Scratch;
  QStringList Extras;
  TMyDatabase *Db = nullptr;
  QTemporaryDir Dir;
};

TEST_F(DumpWizardTest, ATableDumpedByTheWizardIsRestoredByTheOther) {
  TfmDumpDatabaseWizard *w = ShowDumpDatabaseWizard(Db);
  Process();
  EXPECT_EQ(w->cbHost()->currentText(), HostCaption());
  EXPECT_EQ(w->edUser()->text(), Sandbox.User);
  EXPECT_EQ(w->edPassword()->text(), Sandbox.Password);
  EXPECT_TRUE(tessaly::test::SaveScreenshots(w, "dump-wizard-1-host"));
  Next(w);
  ASSERT_EQ(w->pcWizard()->ActivePage(), w->tsDatabases());
  ASSERT_TRUE(w->dlDatabases()->MoveToRight(Scratch->Name()));
  Process();
  EXPECT_TRUE(tessaly::test::SaveScreenshots(w, "dump-wizard-2-databases"));
  Next(w);
  ASSERT_EQ(w->pcWizard()->ActivePage(), w->tsTables());
  EXPECT_FALSE(w->aNext()->isEnabled());
  ASSERT_TRUE(w->Tables()->dlObjects()->MoveToRight("t"));
  Process();
  EXPECT_TRUE(tessaly::test::SaveScreenshots(w, "dump-wizard-3-objects"));
  ExpectCaptionedLists(w);
  Next(w);
  ASSERT_EQ(w->pcWizard()->ActivePage(), w->tsFile());
  EXPECT_TRUE(w->edFilePath()->text().endsWith(".sql")) << w->edFilePath()->text().toStdString();
  const QString file = Dir.filePath("t.sql");
  w->edFilePath()->setText(file);
  ExpectOneColumnOfBoxes(w->tsFile(), {w->edFilePath(), w->edFolderPath()});
  EXPECT_TRUE(tessaly::test::SaveScreenshots(w, "dump-wizard-4-file"));
  Next(w);
  ASSERT_EQ(w->pcWizard()->ActivePage(), w->tsOptions());
  // At the opening width every caption is shown whole, long ones wrapped.
  for (QCheckBox *box : w->tsOptions()->findChildren<QCheckBox *>()) {
    SCOPED_TRACE(box->objectName().toStdString());
    const QRect shown(box->mapTo(w->tsOptions(), QPoint(0, 0)), box->size());
    EXPECT_TRUE(w->tsOptions()->rect().contains(shown));
    if (box->hasHeightForWidth())
      EXPECT_GE(box->height(), box->heightForWidth(box->width()));
    else
      EXPECT_GE(box->width(), box->sizeHint().width());
  }
  EXPECT_TRUE(tessaly::test::SaveScreenshots(w, "dump-wizard-5-options"));
  Next(w);
  ASSERT_EQ(w->pcWizard()->ActivePage(), w->tsFinish());
  RunAndWait(w);
  EXPECT_TRUE(tessaly::test::SaveScreenshots(w, "dump-wizard-6-run"));
  ASSERT_TRUE(w->ServiceSuccess()) << w->ServiceLog().toStdString();
  EXPECT_FALSE(w->ServiceLog().contains(Sandbox.Password));
  EXPECT_TRUE(w->ServiceLog().contains("mariadb-dump --host=")) << w->ServiceLog().toStdString();
  QFile dump(file);
  ASSERT_TRUE(dump.open(QIODevice::ReadOnly));
  const QByteArray text = dump.readAll();
  EXPECT_TRUE(text.startsWith("--\r\n-- Current Database: `" + Scratch->Name().toUtf8() + "`"));
  EXPECT_TRUE(text.contains("CREATE TABLE `t`"));
  EXPECT_FALSE(text.contains("CREATE TABLE `u`"));

  const QString sum = Client("CHECKSUM TABLE `" + Scratch->Name() + "`.t");
  ASSERT_EQ(Scratch->Exec("DROP TABLE t"), QString());
  TfmRestoreDatabaseDumpWizard *r = ShowRestoreDatabaseDumpWizard(Db);
  Process();
  EXPECT_EQ(r->cbHost()->currentText(), HostCaption());
  Next(r);
  ASSERT_EQ(r->pcWizard()->ActivePage(), r->tsFile());
  EXPECT_FALSE(r->aNext()->isEnabled());
  r->edFilePath()->setText(file);
  Process();
  ExpectOneColumnOfBoxes(r->tsFile(), {r->edFilePath(), r->edFolderPath()});
  EXPECT_TRUE(tessaly::test::SaveScreenshots(r, "restore-wizard-2-file"));
  ExpectCaptionedLists(r);
  Next(r);
  ASSERT_EQ(r->pcWizard()->ActivePage(), r->tsFinish());
  RunAndWait(r);
  EXPECT_TRUE(tessaly::test::SaveScreenshots(r, "restore-wizard-3-run"));
  ASSERT_TRUE(r->ServiceSuccess()) << r->ServiceLog().toStdString();
  EXPECT_EQ(Client("CHECKSUM TABLE `" + Scratch->Name() + "`.t"), sum);
  EXPECT_EQ(Dialogs.Shown, QStringList());
}

// The one registration on a server names a database that was dropped since:
// both wizards' host pages still log in to the server, and the database comes
// back from its dump.
TEST_F(DumpWizardTest, ADatabaseDroppedSinceItsRegistrationIsRestoredFromItsDump) {
  TfmDumpDatabaseWizard *w = DumpAllOf({Scratch->Name()});
  const QString file = Dir.filePath("whole.sql");
  w->edFilePath()->setText(file);
  RunFromTheFilePage(w);
  ASSERT_TRUE(w->ServiceSuccess()) << w->ServiceLog().toStdString();
  w->Free();
  Process();
  const QString sum = Client("CHECKSUM TABLE `" + Scratch->Name() + "`.t");
  Client("DROP DATABASE `" + Scratch->Name() + "`");
  ASSERT_EQ(Client("SHOW DATABASES LIKE '" + Scratch->Name() + "'"), QString());

  TfmDumpDatabaseWizard *again = ShowDumpDatabaseWizard(Db);
  Process();
  Next(again);
  EXPECT_EQ(again->pcWizard()->ActivePage(), again->tsDatabases());
  TfmRestoreDatabaseDumpWizard *r = ShowRestoreDatabaseDumpWizard(Db);
  Process();
  Next(r);
  ASSERT_EQ(r->pcWizard()->ActivePage(), r->tsFile()) << Dialogs.Shown.join("\n").toStdString();
  r->edFilePath()->setText(file);
  Process();
  Next(r);
  ASSERT_EQ(r->pcWizard()->ActivePage(), r->tsFinish());
  RunAndWait(r);
  ASSERT_TRUE(r->ServiceSuccess()) << r->ServiceLog().toStdString();
  EXPECT_EQ(Client("CHECKSUM TABLE `" + Scratch->Name() + "`.t"), sum);
  EXPECT_EQ(Dialogs.Shown, QStringList());
}

// A folder dump writes a file per table and one for the views and routines
// of each database: a table whose file name would be taken by another
// file (a table named "routines", names that differ only in a character no
// file name may hold) gets a file of its own, and a restore of the whole
// folder brings every table back.
TEST_F(DumpWizardTest, AFolderDumpKeepsEveryTableWhoseFileNameIsTakenAlready) {
  for (const char *sql : {"CREATE TABLE routines (id INT PRIMARY KEY, s VARCHAR(20))",
                          "INSERT INTO routines VALUES (1, 'kept'), (2, 'ü')",
                          "CREATE TABLE `a:b` (id INT PRIMARY KEY)", "INSERT INTO `a:b` VALUES (7)",
                          "CREATE TABLE `a_b` (id INT PRIMARY KEY)", "INSERT INTO `a_b` VALUES (8)",
                          "CREATE VIEW v AS SELECT id FROM t"})
    ASSERT_EQ(Scratch->Exec(QString::fromUtf8(sql)), QString()) << sql;
  const QStringList tables{"a:b", "a_b", "routines", "t"};
  QStringList before;
  for (const QString &table : tables)
    before << Client("CHECKSUM TABLE `" + Scratch->Name() + "`.`" + table + "`");

  TfmDumpDatabaseWizard *w = DumpAllOf({Scratch->Name()});
  w->rbDumpToFolder()->click();
  const QString folder = Dir.filePath("folder");
  w->edFolderPath()->setText(folder);
  RunFromTheFilePage(w);
  ASSERT_TRUE(w->ServiceSuccess()) << w->ServiceLog().toStdString();
  EXPECT_EQ(QDir(folder).entryList({"*.sql"}, QDir::Files).size(), 6)
      << QDir(folder).entryList({"*.sql"}, QDir::Files).join(" ").toStdString();

  ASSERT_EQ(Scratch->Exec("DROP VIEW v"), QString());
  for (const QString &table : tables + QStringList{"u"})
    ASSERT_EQ(Scratch->Exec("DROP TABLE `" + table + "`"), QString());
  TfmRestoreDatabaseDumpWizard *r = RestoreFromFolder(folder);
  ASSERT_TRUE(r->dlDatabases()->MoveToRight(Scratch->Name()));
  Process();
  Next(r);
  ASSERT_EQ(r->pcWizard()->ActivePage(), r->tsTables());
  r->cbSelectAllTables()->click();
  Process();
  Next(r);
  ASSERT_EQ(r->pcWizard()->ActivePage(), r->tsFinish());
  RunAndWait(r);
  ASSERT_TRUE(r->ServiceSuccess()) << r->ServiceLog().toStdString();
  QStringList after;
  for (const QString &table : tables)
    after << Client("CHECKSUM TABLE `" + Scratch->Name() + "`.`" + table + "`");
  EXPECT_EQ(after, before);
  EXPECT_EQ(Client("SELECT COUNT(*) FROM `" + Scratch->Name() + "`.v"), "2");
  EXPECT_EQ(Dialogs.Shown, QStringList());
}

// A server of the test's own: "Select all databases" takes every database
// there is, which on the shared one would be the scratch databases of the
// tests that run beside it, made and dropped meanwhile.
tessaly::test::PrivateMariaDb &DumpPrivateServer() {
  static tessaly::test::PrivateMariaDb server({});
  return server;
}

// The server's own log tables (mysql.general_log, slow_log and
// transaction_registry) refuse the client's lock: a dump of every database
// to a folder, or of the log tables chosen by name into one file, writes
// their definitions without their rows, as the client does for a whole
// database, and goes through.
TEST_F(DumpWizardTest, TheServersLogTablesAreDumpedWithoutTheirRows) {
  tessaly::test::PrivateMariaDb &own = DumpPrivateServer();
  ASSERT_TRUE(own.Running()) << own.Error().toStdString();
  ScratchDatabase shop(own.Server());
  ASSERT_EQ(shop.Exec("CREATE TABLE t (id INT PRIMARY KEY); INSERT INTO t VALUES (1)"), QString());
  auto *db = qobject_cast<TMyDatabase *>(Repository().Databases()->Add());
  db->SetAlias(QStringLiteral("own"));
  db->SetName(shop.Name());
  db->SetHost(own.Server().Host);
  db->SetPort(QString::number(own.Server().Port));
  db->SetLogin(own.Server().User);
  db->SetPassword(own.Server().Password);
  for (const bool folder : {true, false}) {
    SCOPED_TRACE(folder ? "all databases to a folder" : "chosen tables to a file");
    TfmDumpDatabaseWizard *w = ShowDumpDatabaseWizard(db);
    Process();
    Next(w);
    ASSERT_EQ(w->pcWizard()->ActivePage(), w->tsDatabases());
    if (folder) {
      w->cbSelectAllDatabases()->click();
    } else {
      ASSERT_TRUE(w->dlDatabases()->MoveToRight("mysql"));
    }
    Process();
    Next(w);
    if (!folder) {
      ASSERT_EQ(w->pcWizard()->ActivePage(), w->tsTables());
      for (const char *table : {"general_log", "proxies_priv", "slow_log", "transaction_registry"})
        ASSERT_TRUE(w->Tables()->dlObjects()->MoveToRight(table)) << table;
      Process();
      Next(w);
    }
    ASSERT_EQ(w->pcWizard()->ActivePage(), w->tsFile());
    const QString path = Dir.filePath(folder ? "all" : "logs.sql");
    if (folder) {
      w->rbDumpToFolder()->click();
      w->edFolderPath()->setText(path);
    } else {
      w->edFilePath()->setText(path);
    }
    Next(w);
    ASSERT_EQ(w->pcWizard()->ActivePage(), w->tsOptions());
    w->rgComponents()->setCurrentIndex(0);
    ASSERT_TRUE(w->Option("AddLocks")->isChecked());
    Next(w);
    ASSERT_EQ(w->pcWizard()->ActivePage(), w->tsFinish());
    RunAndWait(w, 300000);
    EXPECT_TRUE(tessaly::test::SaveScreenshots(w, "dump-wizard-log-tables"));
    ASSERT_TRUE(w->ServiceSuccess()) << w->ServiceLog().toStdString();
    EXPECT_TRUE(w->ServiceLog().contains("`mysql`.`general_log`")) << w->ServiceLog().toStdString();
    QStringList logs;
    if (folder) {
      for (const char *table : {"general_log", "slow_log", "transaction_registry"})
        logs << path + "/mysql_" + table + ".sql";
      EXPECT_TRUE(QFileInfo::exists(path + "/mysql_proxies_priv.sql"));
      EXPECT_TRUE(QFileInfo::exists(path + "/" + shop.Name() + "_t.sql"));
      // the databases the client takes for all databases into one file:
      // none of the server's views of its own state
      for (const QString &file : QDir(path).entryList({"*.sql"}, QDir::Files)) {
        EXPECT_FALSE(file.startsWith("performance_schema_")) << file.toStdString();
        EXPECT_FALSE(file.startsWith("sys_")) << file.toStdString();
      }
    } else {
      logs << path;
    }
    for (const QString &file : logs) {
      SCOPED_TRACE(file.toStdString());
      QFile dump(file);
      ASSERT_TRUE(dump.open(QIODevice::ReadOnly));
      const QByteArray text = dump.readAll();
      EXPECT_EQ(text.count("-- Current Database: `mysql`"), 1);
      EXPECT_TRUE(text.contains("CREATE TABLE IF NOT EXISTS `"));
      for (const char *rows : {"INSERT INTO `general_log`", "INSERT INTO `slow_log`",
                               "INSERT INTO `transaction_registry`", "LOCK TABLES `general_log`",
                               "LOCK TABLES `slow_log`", "LOCK TABLES `transaction_registry`"})
        EXPECT_FALSE(text.contains(rows)) << rows;
      if (!folder) {
        EXPECT_TRUE(text.contains("CREATE TABLE IF NOT EXISTS `slow_log`"));
        EXPECT_TRUE(text.contains("CREATE TABLE IF NOT EXISTS `transaction_registry`"));
        EXPECT_TRUE(text.contains("INSERT INTO `proxies_priv`"));
      }
    }
    if (folder) {
      // the log table's file runs again on the server as it is
      QFile log(logs.first());
      ASSERT_TRUE(log.open(QIODevice::ReadOnly));
      QProcess client;
      QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
      env.insert(QStringLiteral("MYSQL_PWD"), own.Server().Password);
      client.setProcessEnvironment(env);
      client.start(QStringLiteral("mariadb"),
                   {"--no-defaults", "-h", own.Server().Host, "-P",
                    QString::number(own.Server().Port), "-u", own.Server().User});
      client.write(log.readAll());
      client.closeWriteChannel();
      ASSERT_TRUE(client.waitForFinished(60000));
      EXPECT_EQ(client.exitCode(), 0) << client.readAllStandardError().toStdString();
    }
    w->close();
    Process();
  }
  EXPECT_EQ(Dialogs.Shown, QStringList());
}

// A folder holds the files of a database and of one whose name is that
// name, "_" and more: the other's files sort between the first one's, and
// a restore of all the first one's tables still brings back every one.
TEST_F(DumpWizardTest, AFolderRestoreOfAllTablesTakesEveryFileOfTheDatabase) {
  const QString other = Scratch->Name() + "_b";
  ExtraDatabase(other);
  for (const QString &sql :
       {QString("CREATE TABLE a (id INT PRIMARY KEY)"), QString("INSERT INTO a VALUES (1)"),
        QString("CREATE TABLE c (id INT PRIMARY KEY)"), QString("INSERT INTO c VALUES (3)"),
        "CREATE TABLE `" + other + "`.t (id INT PRIMARY KEY)",
        "INSERT INTO `" + other + "`.t VALUES (2)"})
    ASSERT_EQ(Scratch->Exec(sql), QString()) << sql.toStdString();

  TfmDumpDatabaseWizard *w = DumpAllOf({Scratch->Name(), other});
  w->rbDumpToFolder()->click();
  const QString folder = Dir.filePath("two");
  w->edFolderPath()->setText(folder);
  RunFromTheFilePage(w);
  ASSERT_TRUE(w->ServiceSuccess()) << w->ServiceLog().toStdString();

  for (const char *table : {"a", "c", "t", "u"})
    ASSERT_EQ(Scratch->Exec(QString("DROP TABLE IF EXISTS `%1`").arg(table)), QString());
  TfmRestoreDatabaseDumpWizard *r = RestoreFromFolder(folder);
  EXPECT_EQ(Offered(r->dlDatabases()), (QStringList{Scratch->Name(), other}));
  ASSERT_TRUE(r->dlDatabases()->MoveToRight(Scratch->Name()));
  Process();
  Next(r);
  r->cbSelectAllTables()->click();
  Process();
  Next(r);
  RunAndWait(r);
  ASSERT_TRUE(r->ServiceSuccess()) << r->ServiceLog().toStdString();
  EXPECT_EQ(Client("SELECT (SELECT COUNT(*) FROM `" + Scratch->Name() +
                   "`.a), (SELECT COUNT(*) FROM `" + Scratch->Name() +
                   "`.c), (SELECT COUNT(*) FROM `" + Scratch->Name() + "`.t)"),
            "1\t1\t2");
  EXPECT_EQ(Dialogs.Shown, QStringList());
}

// A dump file that cannot be read (mode 000) is no empty script: restored
// from its folder, it stays with its database (whose name holds "_", which
// the other files' headers give) and the run names it as an error and
// restores the other files; chosen alone, its run fails the same way.
TEST_F(DumpWizardTest, ADumpFileThatCannotBeReadIsAnErrorOfTheRestore) {
  ASSERT_TRUE(Scratch->Name().contains('_'));
  TfmDumpDatabaseWizard *w = DumpAllOf({Scratch->Name()});
  w->rbDumpToFolder()->click();
  const QString folder = Dir.filePath("unreadable");
  w->edFolderPath()->setText(folder);
  RunFromTheFilePage(w);
  ASSERT_TRUE(w->ServiceSuccess()) << w->ServiceLog().toStdString();
  w->close();
  Process();
  const QString unreadable = folder + "/" + Scratch->Name() + "_u.sql";
  ASSERT_TRUE(QFile::setPermissions(unreadable, {}));
  const QString shown = "The file \"" + QDir::toNativeSeparators(unreadable) + "\" cannot be read";
  for (const bool fromFolder : {true, false}) {
    SCOPED_TRACE(fromFolder ? "folder" : "file");
    ASSERT_EQ(Scratch->Exec("DROP TABLE IF EXISTS t, u"), QString());
    TFilePermissionsHold hold;
    ASSERT_FALSE(QFile(unreadable).open(QIODevice::ReadOnly));
    TfmRestoreDatabaseDumpWizard *r = nullptr;
    if (fromFolder) {
      r = RestoreFromFolder(folder);
      EXPECT_EQ(Offered(r->dlDatabases()), QStringList{Scratch->Name()});
      ASSERT_TRUE(r->dlDatabases()->MoveToRight(Scratch->Name()));
      Process();
      Next(r);
      ASSERT_EQ(r->pcWizard()->ActivePage(), r->tsTables());
      EXPECT_EQ(Offered(r->Tables()->dlObjects()), (QStringList{"t", "u"}));
      r->cbSelectAllTables()->click();
    } else {
      r = ShowRestoreDatabaseDumpWizard(Db);
      Process();
      Next(r);
      r->edFilePath()->setText(unreadable);
    }
    Process();
    Next(r);
    ASSERT_EQ(r->pcWizard()->ActivePage(), r->tsFinish());
    RunAndWait(r);
    EXPECT_TRUE(tessaly::test::SaveScreenshots(r, "restore-wizard-unreadable"));
    EXPECT_FALSE(r->ServiceSuccess()) << r->ServiceLog().toStdString();
    EXPECT_TRUE(r->ServiceLog().contains(shown)) << r->ServiceLog().toStdString();
    EXPECT_EQ(Client("SELECT COUNT(*) FROM information_schema.TABLES WHERE TABLE_SCHEMA = '" +
                     Scratch->Name() + "' AND TABLE_NAME = 't'"),
              fromFolder ? "1" : "0");
    r->close();
    Process();
  }
  QFile::setPermissions(unreadable, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
  EXPECT_EQ(Dialogs.Shown, QStringList());
}

// A dump packed by the common packers, one written in UTF-16 or UTF-32 (as
// the SQL editor saves in "Unicode") and an XML dump are no scripts for the
// client: the restore says what the file is and runs nothing of it, in
// place of the client's word on binary mode after a part of the bytes or
// its syntax error.
TEST_F(DumpWizardTest, APackedDumpIsRefusedWithItsPacking) {
  const QString plain = Dir.filePath("plain.sql"), xml = Dir.filePath("plain.xml");
  ASSERT_NO_FATAL_FAILURE(DumpScratchTo(plain));
  ASSERT_NO_FATAL_FAILURE(
      DumpScratchTo(xml, [](TfmDumpDatabaseWizard *w) { w->cbXMLFormat()->click(); }));
  const QString xmlSaid = " is an XML dump, which the client does not run: Load Data (\"XML "
                          "File\") reads a table's rows from the table's file of an XML dump to "
                          "a folder.";
  const QString packed =
      QStringLiteral(" is packed (%1): unpack it, then restore the unpacked file.");
  const QString wide =
      QStringLiteral(" is written in %1, which the client cannot read: save it as UTF-8, then "
                     "restore it.");
  const struct {
    const char *Tool;
    QStringList Arguments;
    QString Said;
  } packers[] = {{"gzip", {"-c", plain}, packed.arg("gzip")},
                 {"bzip2", {"-c", plain}, packed.arg("bzip2")},
                 {"xz", {"-c", plain}, packed.arg("xz")},
                 {"zstd", {"-q", "-c", plain}, packed.arg("zstd")},
                 {"zip", {"-q", "-j", "-", plain}, packed.arg("zip")},
                 {"iconv", {"-f", "UTF-8", "-t", "UTF-16", plain}, wide.arg("UTF-16")},
                 {"iconv", {"-f", "UTF-8", "-t", "UTF-32", plain}, wide.arg("UTF-32")},
                 {"cat", {xml}, xmlSaid}};
  int n = 0;
  for (const auto &packer : packers) {
    SCOPED_TRACE(packer.Said.toStdString());
    const QString file = Dir.filePath(QStringLiteral("plain.sql.%1").arg(++n));
    QProcess pack;
    pack.setStandardOutputFile(file);
    pack.start(QString::fromLatin1(packer.Tool), packer.Arguments);
    ASSERT_TRUE(pack.waitForFinished(30000));
    ASSERT_EQ(pack.exitCode(), 0) << pack.readAllStandardError().toStdString();
    ASSERT_EQ(Scratch->Exec("DROP TABLE IF EXISTS t, u"), QString());
    TfmRestoreDatabaseDumpWizard *r = RestoreFromFile(file);
    ASSERT_EQ(r->pcWizard()->ActivePage(), r->tsFinish());
    RunAndWait(r);
    EXPECT_FALSE(r->ServiceSuccess());
    EXPECT_TRUE(r->ServiceLog().contains("The file \"" + QDir::toNativeSeparators(file) + "\"" +
                                         packer.Said))
        << r->ServiceLog().toStdString();
    EXPECT_FALSE(r->ServiceLog().contains("binary-mode")) << r->ServiceLog().toStdString();
    if (n == 1) {
      EXPECT_TRUE(tessaly::test::SaveScreenshots(r, "restore-wizard-packed"));
    }
    r->close();
    Process();
  }
  // the unpacked file restores
  TfmRestoreDatabaseDumpWizard *r = RestoreFromFile(plain);
  RunAndWait(r);
  EXPECT_TRUE(r->ServiceSuccess()) << r->ServiceLog().toStdString();
  EXPECT_EQ(Client("SELECT COUNT(*) FROM `" + Scratch->Name() + "`.t"), "2");
  EXPECT_EQ(Dialogs.Shown, QStringList());
}

// "utf8" chosen for the client programs, as old templates have it: a
// character of four bytes comes back from the dump and restore whole, and
// a script of the user's that sets no character set restores it too; the
// server's utf8 holds none of them, so the dump wrote "?" and the restore
// refused the script.
TEST_F(DumpWizardTest, CharactersOfFourBytesComeBackWithTheUtf8Choice) {
  const QString t = "`" + Scratch->Name() + "`.t";
  ASSERT_EQ(Scratch->Exec("ALTER TABLE t CONVERT TO CHARACTER SET utf8mb4"), QString());
  ASSERT_EQ(Scratch->Exec(QString::fromUtf8("INSERT INTO t VALUES (3, 'a😀b')")), QString());
  const QString hex = "SELECT HEX(s) FROM " + t + " WHERE id > 2 ORDER BY id";
  ASSERT_EQ(Client(hex), "61F09F988062");
  const QString file = Dir.filePath("four.sql");
  ASSERT_NO_FATAL_FAILURE(DumpScratchTo(file, [](TfmDumpDatabaseWizard *w) {
    w->cbCharset()->setCurrentIndex(w->cbCharset()->findText("utf8"));
    ASSERT_EQ(w->cbCharset()->currentText(), "utf8");
  }));
  const QString script = Dir.filePath("mine.sql");
  {
    QFile mine(script);
    ASSERT_TRUE(mine.open(QIODevice::WriteOnly));
    mine.write(QString::fromUtf8("INSERT INTO t VALUES (4, '😀');\n").toUtf8());
  }
  ASSERT_EQ(Scratch->Exec("DROP TABLE t, u"), QString());
  for (const QString &restored : {file, script}) {
    SCOPED_TRACE(restored.toStdString());
    TfmRestoreDatabaseDumpWizard *r = ShowRestoreDatabaseDumpWizard(Db);
    Process();
    Next(r);
    r->edFilePath()->setText(restored);
    r->cbCharset()->setCurrentIndex(r->cbCharset()->findText("utf8"));
    r->cbDefaultTargetDatabase()->setCurrentIndex(
        r->cbDefaultTargetDatabase()->findText(Scratch->Name()));
    Process();
    Next(r);
    ASSERT_EQ(r->pcWizard()->ActivePage(), r->tsFinish());
    RunAndWait(r);
    EXPECT_TRUE(r->ServiceSuccess()) << r->ServiceLog().toStdString();
    r->close();
    Process();
  }
  EXPECT_EQ(Client(hex), "61F09F988062\nF09F9880");
  EXPECT_EQ(Dialogs.Shown, QStringList());
}

// A folder without dump files of its own kind (one of an XML dump) offers
// no database, and the page says why in place of an empty list alone; a
// folder of an SQL dump hides the words again.
TEST_F(DumpWizardTest, AFolderWithoutDumpFilesSaysWhatARestoreTakes) {
  const QString xml = Dir.filePath("xml"), sql = Dir.filePath("sql");
  ASSERT_NO_FATAL_FAILURE(DumpEverything({Scratch->Name()}, true, 0, xml, true));
  ASSERT_NO_FATAL_FAILURE(DumpEverything({Scratch->Name()}, true, 0, sql));
  TfmRestoreDatabaseDumpWizard *r = RestoreFromFolder(xml);
  EXPECT_EQ(Offered(r->dlDatabases()), QStringList());
  EXPECT_TRUE(r->laNoDumpFiles()->isVisible());
  EXPECT_TRUE(r->laNoDumpFiles()->text().startsWith("The folder holds no dump files"));
  EXPECT_FALSE(r->aNext()->isEnabled());
  EXPECT_TRUE(tessaly::test::SaveScreenshots(r, "restore-wizard-no-dump-files"));
  r->aBack()->trigger();
  Process();
  r->edFolderPath()->setText(sql);
  Process();
  Next(r);
  EXPECT_EQ(Offered(r->dlDatabases()), QStringList{Scratch->Name()});
  EXPECT_FALSE(r->laNoDumpFiles()->isVisible());
  EXPECT_EQ(Dialogs.Shown, QStringList());
}

// A database and a table whose names are not ASCII, dumped and restored
// with the latin1 character set: the client programs get the names in
// that set, so every way of dumping finds them and the restore brings the
// rows back as they were.
TEST_F(DumpWizardTest, ANonAsciiDatabaseDumpedInLatin1ComesBackWhole) {
  const QString name = Scratch->Name() + QString::fromUtf8("ö");
  const QString table = QString::fromUtf8("tä");
  const QString quoted = "`" + name + "`.`" + table + "`";
  ExtraDatabase(name);
  ASSERT_EQ(Scratch->Exec("CREATE TABLE " + quoted + " (id INT PRIMARY KEY, s VARCHAR(20))"),
            QString());
  ASSERT_EQ(
      Scratch->Exec("INSERT INTO " + quoted + QString::fromUtf8(" VALUES (1, 'äöü'), (2, 'é')")),
      QString());
  const QString rows = QString::fromUtf8("1\täöü\n2\té");
  ASSERT_EQ(Client("SELECT * FROM " + quoted + " ORDER BY id"), rows);

  enum Way { ChosenTable, AllTables, Folder };
  for (const Way way : {ChosenTable, AllTables, Folder}) {
    SCOPED_TRACE(int(way));
    TfmDumpDatabaseWizard *w = ShowDumpDatabaseWizard(Db);
    Process();
    Next(w);
    ASSERT_TRUE(w->dlDatabases()->MoveToRight(name));
    Process();
    Next(w);
    if (way == ChosenTable)
      ASSERT_TRUE(w->Tables()->dlObjects()->MoveToRight(table));
    else
      w->cbSelectAllTablesViews()->click();
    Process();
    Next(w);
    ASSERT_EQ(w->pcWizard()->ActivePage(), w->tsFile());
    const QString out = Dir.filePath(QStringLiteral("latin1-%1").arg(int(way)));
    if (way == Folder) {
      w->rbDumpToFolder()->click();
      w->edFolderPath()->setText(out);
    } else {
      w->edFilePath()->setText(out + ".sql");
    }
    w->cbCharset()->setCurrentIndex(w->cbCharset()->findText("latin1"));
    ASSERT_EQ(w->cbCharset()->currentText(), "latin1");
    RunFromTheFilePage(w);
    ASSERT_TRUE(w->ServiceSuccess()) << w->ServiceLog().toStdString();
    w->close();
    Process();

    ASSERT_EQ(Scratch->Exec("DROP TABLE " + quoted), QString());
    TfmRestoreDatabaseDumpWizard *r = ShowRestoreDatabaseDumpWizard(Db);
    Process();
    Next(r);
    if (way == Folder) {
      r->rbRestoreFromFolder()->click();
      r->edFolderPath()->setText(out);
    } else {
      r->edFilePath()->setText(out + ".sql");
    }
    r->cbCharset()->setCurrentIndex(r->cbCharset()->findText("latin1"));
    Process();
    if (way != Folder) {
      const int target = r->cbDefaultTargetDatabase()->findText(name);
      ASSERT_GE(target, 0);
      r->cbDefaultTargetDatabase()->setCurrentIndex(target);
    }
    Next(r);
    if (way == Folder) {
      ASSERT_TRUE(r->dlDatabases()->MoveToRight(name));
      Process();
      Next(r);
      r->cbSelectAllTables()->click();
      Process();
      Next(r);
    }
    ASSERT_EQ(r->pcWizard()->ActivePage(), r->tsFinish());
    RunAndWait(r);
    ASSERT_TRUE(r->ServiceSuccess()) << r->ServiceLog().toStdString();
    EXPECT_EQ(Client("SELECT * FROM " + quoted + " ORDER BY id"), rows);
    r->close();
    Process();
  }

  // A name that latin1 cannot hold is refused with its reason, and nothing
  // is written for it.
  ASSERT_EQ(Scratch->Exec(QString::fromUtf8("CREATE TABLE `жд` (id INT)")), QString());
  TfmDumpDatabaseWizard *w = ShowDumpDatabaseWizard(Db);
  Process();
  Next(w);
  ASSERT_TRUE(w->dlDatabases()->MoveToRight(Scratch->Name()));
  Process();
  Next(w);
  ASSERT_TRUE(w->Tables()->dlObjects()->MoveToRight(QString::fromUtf8("жд")));
  Process();
  Next(w);
  const QString out = Dir.filePath("cyrillic.sql");
  w->edFilePath()->setText(out);
  w->cbCharset()->setCurrentIndex(w->cbCharset()->findText("latin1"));
  RunFromTheFilePage(w);
  EXPECT_FALSE(w->ServiceSuccess());
  EXPECT_TRUE(w->ServiceLog().contains(
      QString::fromUtf8("The name \"жд\" cannot be written in the character set latin1")))
      << w->ServiceLog().toStdString();
  EXPECT_FALSE(QFile::exists(out));
  EXPECT_EQ(Dialogs.Shown, QStringList());
}

// A folder dump of a database whose name holds underscores and letters
// beyond ASCII, in the default character set: the restore wizard offers
// that database, with its tables under their own names, and brings the
// rows back.
TEST_F(DumpWizardTest, AFolderDumpOfANonAsciiNameWithUnderscoresIsOfferedUnderItsName) {
  const QString name = Scratch->Name() + QString::fromUtf8("_dümp");
  const QString table = QString::fromUtf8("tä_b");
  const QString quoted = "`" + name + "`.`" + table + "`";
  ExtraDatabase(name);
  ASSERT_EQ(Scratch->Exec("CREATE TABLE " + quoted + " (id INT PRIMARY KEY, s VARCHAR(20))"),
            QString());
  ASSERT_EQ(Scratch->Exec("INSERT INTO " + quoted + QString::fromUtf8(" VALUES (1, 'äöü')")),
            QString());

  TfmDumpDatabaseWizard *w = DumpAllOf({name});
  w->rbDumpToFolder()->click();
  const QString folder = Dir.filePath("utf8");
  w->edFolderPath()->setText(folder);
  ASSERT_EQ(w->cbCharset()->currentText(), "utf8mb4");
  RunFromTheFilePage(w);
  ASSERT_TRUE(w->ServiceSuccess()) << w->ServiceLog().toStdString();
  w->close();
  Process();

  ASSERT_EQ(Scratch->Exec("DROP TABLE " + quoted), QString());
  TfmRestoreDatabaseDumpWizard *r = RestoreFromFolder(folder);
  EXPECT_EQ(Offered(r->dlDatabases()), QStringList{name});
  ASSERT_TRUE(r->dlDatabases()->MoveToRight(name));
  Process();
  Next(r);
  EXPECT_EQ(Offered(r->Tables()->dlObjects()), QStringList{table});
  r->cbSelectAllTables()->click();
  Process();
  Next(r);
  RunAndWait(r);
  ASSERT_TRUE(r->ServiceSuccess()) << r->ServiceLog().toStdString();
  EXPECT_EQ(Client("SELECT * FROM " + quoted), QString::fromUtf8("1\täöü"));
  EXPECT_EQ(Dialogs.Shown, QStringList());
}

// A database whose names hold a blank, a backquote and a letter beyond
// ASCII, with every byte in a blob, NULL beside the empty text, the widest
// decimal, zero dates, bits, JSON, generated columns, a foreign key to a
// table that sorts after its own, views reading views, a trigger, routines
// and an event: dumped by the wizard to one file (its objects chosen one by
// one, or all of them) and to a folder, it comes back as it was from the
// restore wizard, and from the mariadb client reading the same file.
TEST_F(DumpWizardTest, ADatabaseOfEveryKindOfObjectAndValueComesBackAsItWas) {
  const QString name = Scratch->Name() + QString::fromUtf8(" `ö");
  ExtraDatabase(name);
  ASSERT_EQ(ClientScript(name, tessaly::test::kEveryKindSchema), QString());
  const QString quoted = QuoteMySqlIdentifier(name);
  ASSERT_EQ(Client("SELECT LENGTH(b), HEX(RIGHT(b, 2)) FROM " + quoted + ".bytes WHERE id = 1"),
            "256\tFEFF");
  const QStringList before = Snapshot(name);
  ASSERT_EQ(before.size(), 6 * 2 + 3 + 2 + 1 + 1) << before.join("\n").toStdString();
  const QStringList tables{
      "a child", "bytes", "log", QString::fromUtf8("parent ö"), QString::fromUtf8("seq ü"),
      "we`ird"};
  const QStringList views{"a view", "v one", "v two"};

  enum Way { ChosenObjects, AllObjects, Folder };
  for (const Way way : {ChosenObjects, AllObjects, Folder}) {
    SCOPED_TRACE(int(way));
    TfmDumpDatabaseWizard *w = ShowDumpDatabaseWizard(Db);
    Process();
    Next(w);
    ASSERT_TRUE(w->dlDatabases()->MoveToRight(name));
    Process();
    Next(w);
    ASSERT_EQ(w->pcWizard()->ActivePage(), w->tsTables());
    if (way == ChosenObjects) {
      for (const QString &table : tables)
        ASSERT_TRUE(w->Tables()->dlObjects()->MoveToRight(table)) << table.toStdString();
      auto *kinds = w->findChild<QTabWidget *>(QStringLiteral("cbObjectType"));
      ASSERT_NE(kinds, nullptr);
      kinds->setCurrentWidget(w->Views());
      Process();
      for (const QString &view : views)
        ASSERT_TRUE(w->Views()->dlObjects()->MoveToRight(view)) << view.toStdString();
    } else {
      w->cbSelectAllTablesViews()->click();
    }
    Process();
    Next(w);
    ASSERT_EQ(w->pcWizard()->ActivePage(), w->tsFile());
    const QString out = Dir.filePath(QStringLiteral("every-%1").arg(int(way)));
    if (way == Folder) {
      w->rbDumpToFolder()->click();
      w->edFolderPath()->setText(out);
    } else {
      w->edFilePath()->setText(out + ".sql");
    }
    Next(w);
    ASSERT_EQ(w->pcWizard()->ActivePage(), w->tsOptions());
    w->rgComponents()->setCurrentIndex(0);
    w->Option("DumpEvents")->setChecked(true);
    w->Option("DumpStoredRoutines")->setChecked(true);
    Next(w);
    ASSERT_EQ(w->pcWizard()->ActivePage(), w->tsFinish());
    RunAndWait(w);
    ASSERT_TRUE(w->ServiceSuccess()) << w->ServiceLog().toStdString();
    w->close();
    Process();

    ASSERT_EQ(Client("DROP DATABASE " + quoted), QString());
    TfmRestoreDatabaseDumpWizard *r = nullptr;
    if (way == Folder) {
      r = RestoreFromFolder(out);
      ASSERT_TRUE(r->dlDatabases()->MoveToRight(name))
          << Offered(r->dlDatabases()).join(", ").toStdString();
      Process();
      Next(r);
      r->cbSelectAllTables()->click();
      Process();
      Next(r);
    } else {
      r = ShowRestoreDatabaseDumpWizard(Db);
      Process();
      Next(r);
      r->edFilePath()->setText(out + ".sql");
      Process();
      Next(r);
    }
    ASSERT_EQ(r->pcWizard()->ActivePage(), r->tsFinish());
    RunAndWait(r);
    ASSERT_TRUE(r->ServiceSuccess()) << r->ServiceLog().toStdString();
    EXPECT_EQ(Snapshot(name), before);
    r->close();
    Process();

    if (way != Folder) {
      ASSERT_EQ(Client("DROP DATABASE " + quoted), QString());
      QFile file(out + ".sql");
      ASSERT_TRUE(file.open(QIODevice::ReadOnly));
      ASSERT_EQ(ClientScript(QString(), file.readAll()), QString());
      EXPECT_EQ(Snapshot(name), before);
    }
  }

  // A dump the client program wrote by itself holds no database of its
  // own: the restore wizard puts it into the default target database.
  const QString own = Dir.filePath("own.sql");
  QProcess dump;
  QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
  env.insert(QStringLiteral("MYSQL_PWD"), Sandbox.Password);
  dump.setProcessEnvironment(env);
  dump.setStandardOutputFile(own);
  dump.start(FindClientProgram({"mariadb-dump", "mysqldump"}),
             {"--no-defaults", "-h", Sandbox.Host, "-P", QString::number(Sandbox.Port), "-u",
              Sandbox.User, "--routines", "--events", "--hex-blob", "--", name});
  ASSERT_TRUE(dump.waitForFinished(60000));
  ASSERT_EQ(dump.exitCode(), 0) << dump.readAllStandardError().toStdString();
  ASSERT_EQ(Client("DROP DATABASE " + quoted), QString());
  ASSERT_EQ(Client("CREATE DATABASE " + quoted + " CHARACTER SET utf8mb4"), QString());
  TfmRestoreDatabaseDumpWizard *r = ShowRestoreDatabaseDumpWizard(Db);
  Process();
  Next(r);
  r->edFilePath()->setText(own);
  const int target = r->cbDefaultTargetDatabase()->findText(name);
  ASSERT_GE(target, 0);
  r->cbDefaultTargetDatabase()->setCurrentIndex(target);
  Process();
  Next(r);
  ASSERT_EQ(r->pcWizard()->ActivePage(), r->tsFinish());
  RunAndWait(r);
  ASSERT_TRUE(r->ServiceSuccess()) << r->ServiceLog().toStdString();
  EXPECT_EQ(Snapshot(name), before);
  EXPECT_EQ(Dialogs.Shown, QStringList());
}

// A folder dump of a table that takes its values from a sequence whose
// name sorts after the table's: the restore of the folder makes the
// sequence first, since the server makes no such table before it, and
// brings both back.
TEST_F(DumpWizardTest, AFolderRestoreMakesASequenceBeforeTheTableThatTakesItsValues) {
  for (const char *sql : {"DROP TABLE t, u", "CREATE SEQUENCE `z seq` START WITH 10",
                          "CREATE TABLE a (id INT DEFAULT NEXTVAL(`z seq`), s VARCHAR(9))",
                          "INSERT INTO a (s) VALUES ('one'), ('two')"})
    ASSERT_EQ(Scratch->Exec(QString::fromUtf8(sql)), QString()) << sql;
  const QString rows = Client("SELECT id, s FROM `" + Scratch->Name() + "`.a ORDER BY id");
  ASSERT_EQ(rows, "10\tone\n11\ttwo");
  TfmDumpDatabaseWizard *w = DumpAllOf({Scratch->Name()});
  w->rbDumpToFolder()->click();
  const QString folder = Dir.filePath("sequence");
  w->edFolderPath()->setText(folder);
  RunFromTheFilePage(w);
  ASSERT_TRUE(w->ServiceSuccess()) << w->ServiceLog().toStdString();
  w->close();
  Process();

  for (const char *drop : {"DROP TABLE a", "DROP SEQUENCE `z seq`"})
    ASSERT_EQ(Scratch->Exec(QString::fromUtf8(drop)), QString()) << drop;
  for (const bool all : {true, false}) {
    SCOPED_TRACE(all ? "all tables" : "chosen tables");
    TfmRestoreDatabaseDumpWizard *r = RestoreFromFolder(folder);
    ASSERT_TRUE(r->dlDatabases()->MoveToRight(Scratch->Name()));
    Process();
    Next(r);
    ASSERT_EQ(r->pcWizard()->ActivePage(), r->tsTables());
    if (all) {
      r->cbSelectAllTables()->click();
    } else {
      ASSERT_TRUE(r->Tables()->dlObjects()->MoveToRight("a"));
      ASSERT_TRUE(r->Tables()->dlObjects()->MoveToRight("z seq"));
    }
    Process();
    Next(r);
    ASSERT_EQ(r->pcWizard()->ActivePage(), r->tsFinish());
    RunAndWait(r);
    ASSERT_TRUE(r->ServiceSuccess()) << r->ServiceLog().toStdString();
    EXPECT_EQ(Client("SELECT id, s FROM `" + Scratch->Name() + "`.a ORDER BY id"), rows);
    // the table's next row takes its value from the sequence restored
    // (which goes on after the values it had cached)
    ASSERT_EQ(Client("INSERT INTO `" + Scratch->Name() + "`.a (s) VALUES ('three')"), QString());
    EXPECT_GT(Client("SELECT MAX(id) FROM `" + Scratch->Name() + "`.a").toInt(), 11);
    r->close();
    Process();
    for (const char *drop : {"DROP TABLE a", "DROP SEQUENCE `z seq`"})
      ASSERT_EQ(Scratch->Exec(QString::fromUtf8(drop)), QString()) << drop;
  }
  EXPECT_EQ(Dialogs.Shown, QStringList());
}

// A table whose column default takes its values from a sequence, dumped
// with "Add locks around INSERT statements" (on by default) in each of the
// dump's ways: the server refuses rows under a LOCK TABLES of the table
// alone, so the dump writes them without the lock, the other table keeps
// its lock, and both our restore and the mariadb client bring the tables
// back.
TEST_F(DumpWizardTest, ATableWithASequenceDefaultDumpedWithLocksIsRestored) {
  for (const char *sql : {"DROP TABLE t, u", "CREATE SEQUENCE s START WITH 10",
                          "CREATE TABLE a (id INT PRIMARY KEY DEFAULT NEXTVAL(s), "
                          "p INT DEFAULT (PREVIOUS VALUE FOR s), v VARCHAR(9))",
                          "INSERT INTO a (v) VALUES ('one'), ('two')",
                          "CREATE TABLE b (id INT PRIMARY KEY, w MEDIUMTEXT)",
                          // a row line longer than any read of the file at once
                          "INSERT INTO b VALUES (1, REPEAT('x', 300000))"})
    ASSERT_EQ(Scratch->Exec(QString::fromUtf8(sql)), QString()) << sql;
  const QString db = "`" + Scratch->Name() + "`";
  const QString select = "SELECT id, p, v FROM " + db + ".a ORDER BY id";
  const QString rows = Client(select);
  ASSERT_EQ(rows, "10\t10\tone\n11\t11\ttwo");
  enum TWay { kChosenTables, kAllTables, kFolder };
  for (const TWay way : {kChosenTables, kAllTables, kFolder}) {
    SCOPED_TRACE(way == kChosenTables ? "chosen tables" : way == kAllTables ? "all" : "folder");
    TfmDumpDatabaseWizard *w = ShowDumpDatabaseWizard(Db);
    Process();
    Next(w);
    ASSERT_TRUE(w->dlDatabases()->MoveToRight(Scratch->Name()));
    Process();
    Next(w);
    ASSERT_EQ(w->pcWizard()->ActivePage(), w->tsTables());
    if (way == kChosenTables) {
      for (const char *table : {"a", "b", "s"})
        ASSERT_TRUE(w->Tables()->dlObjects()->MoveToRight(table)) << table;
    } else {
      w->cbSelectAllTablesViews()->click();
    }
    Process();
    Next(w);
    ASSERT_EQ(w->pcWizard()->ActivePage(), w->tsFile());
    const QString path = Dir.filePath(QStringLiteral("locked%1").arg(int(way)));
    if (way == kFolder) {
      w->rbDumpToFolder()->click();
      w->edFolderPath()->setText(path);
    } else {
      w->edFilePath()->setText(path + ".sql");
    }
    Next(w);
    ASSERT_EQ(w->pcWizard()->ActivePage(), w->tsOptions());
    w->rgComponents()->setCurrentIndex(0);
    ASSERT_TRUE(w->Option("AddLocks")->isChecked());
    Next(w);
    RunAndWait(w);
    ASSERT_TRUE(w->ServiceSuccess()) << w->ServiceLog().toStdString();
    EXPECT_TRUE(w->ServiceLog().contains(db + ".`a`")) << w->ServiceLog().toStdString();
    w->close();
    Process();
    // the script a user feeds the client: the file, or the folder's
    // sequence file before the table's
    QByteArray script;
    for (const QString &file : way == kFolder ? QStringList{path + "/" + Scratch->Name() + "_s.sql",
                                                            path + "/" + Scratch->Name() + "_a.sql",
                                                            path + "/" + Scratch->Name() + "_b.sql"}
                                              : QStringList{path + ".sql"}) {
      QFile f(file);
      ASSERT_TRUE(f.open(QIODevice::ReadOnly)) << file.toStdString();
      script += f.readAll() + "\n";
    }
    // only the table that takes its values from the sequence goes without
    // its lock
    EXPECT_FALSE(script.contains("LOCK TABLES `a` WRITE;"));
    EXPECT_TRUE(script.contains("LOCK TABLES `b` WRITE;"));
    EXPECT_EQ(script.count("UNLOCK TABLES;"), 1);

    ASSERT_EQ(Scratch->Exec("DROP TABLE a, b"), QString());
    ASSERT_EQ(Scratch->Exec("DROP SEQUENCE s"), QString());
    TfmRestoreDatabaseDumpWizard *r = ShowRestoreDatabaseDumpWizard(Db);
    Process();
    Next(r);
    if (way == kFolder) {
      r->rbRestoreFromFolder()->click();
      r->edFolderPath()->setText(path);
      Process();
      Next(r);
      ASSERT_TRUE(r->dlDatabases()->MoveToRight(Scratch->Name()));
      Process();
      Next(r);
      r->cbSelectAllTables()->click();
    } else {
      r->edFilePath()->setText(path + ".sql");
    }
    Process();
    Next(r);
    ASSERT_EQ(r->pcWizard()->ActivePage(), r->tsFinish());
    RunAndWait(r);
    ASSERT_TRUE(r->ServiceSuccess()) << r->ServiceLog().toStdString();
    EXPECT_EQ(Client(select), rows);
    EXPECT_EQ(Client("SELECT COUNT(*), LENGTH(w) FROM " + db + ".b"), "1\t300000");
    r->close();
    Process();

    ASSERT_EQ(Scratch->Exec("DROP TABLE a, b"), QString());
    ASSERT_EQ(Scratch->Exec("DROP SEQUENCE s"), QString());
    EXPECT_EQ(ClientScript(Scratch->Name(), script), QString());
    EXPECT_EQ(Client(select), rows);
    EXPECT_EQ(Client("SELECT COUNT(*), LENGTH(w) FROM " + db + ".b"), "1\t300000");
    // the restored sequence goes on after the values it had handed out
    ASSERT_EQ(Client("INSERT INTO " + db + ".a (v) VALUES ('three')"), QString());
    EXPECT_GT(Client("SELECT MAX(id) FROM " + db + ".a").toInt(), 11);
    ASSERT_EQ(Client("DELETE FROM " + db + ".a WHERE v = 'three'"), QString());
  }
  EXPECT_EQ(Dialogs.Shown, QStringList());
}

// A sequence with every option of its own and values handed out, a table
// whose trigger and a view that call it, dumped into one file with "Add
// locks around INSERT statements" (on by default): the server takes the
// trigger's sequence into the table's lock, and the client writes the
// trigger after the rows, so the rows come back as they were; the sequence
// comes back with its options and the value it gives next, through our
// restore and through the mariadb client.
TEST_F(DumpWizardTest, ASequenceCalledByATriggerAndAViewComesBackWithItsOptionsAndValue) {
  for (const char *sql :
       {"DROP TABLE t, u",
        "CREATE SEQUENCE s START WITH 100 INCREMENT BY 5 MINVALUE 50 MAXVALUE 10000 CACHE 7 CYCLE",
        "CREATE TABLE r (id INT PRIMARY KEY, n INT)",
        "CREATE TRIGGER r_n BEFORE INSERT ON r FOR EACH ROW SET NEW.n = NEXTVAL(s)",
        "INSERT INTO r (id) VALUES (1), (2)", "CREATE VIEW v AS SELECT NEXTVAL(s) AS n"})
    ASSERT_EQ(Scratch->Exec(QString::fromUtf8(sql)), QString()) << sql;
  const QString db = "`" + Scratch->Name() + "`";
  const QString sequence = "SELECT * FROM " + db + ".s";
  const QString select = "SELECT id, n FROM " + db + ".r ORDER BY id";
  const QString rows = Client(select);
  ASSERT_EQ(rows, "1\t100\n2\t105");
  const QString state = Client(sequence);
  const QString create = Client("SHOW CREATE SEQUENCE " + db + ".s");
  ASSERT_TRUE(create.contains("cache 7 cycle")) << create.toStdString();

  TfmDumpDatabaseWizard *w = DumpAllOf({Scratch->Name()});
  const QString path = Dir.filePath("called.sql");
  w->edFilePath()->setText(path);
  Next(w);
  ASSERT_EQ(w->pcWizard()->ActivePage(), w->tsOptions());
  w->rgComponents()->setCurrentIndex(0);
  ASSERT_TRUE(w->Option("AddLocks")->isChecked());
  Next(w);
  RunAndWait(w);
  ASSERT_TRUE(w->ServiceSuccess()) << w->ServiceLog().toStdString();
  w->close();
  Process();
  QFile f(path);
  ASSERT_TRUE(f.open(QIODevice::ReadOnly));
  const QByteArray script = f.readAll();
  // the rows of r keep their lock
  EXPECT_TRUE(script.contains("LOCK TABLES `r` WRITE;"));

  enum TRestore { kWizard, kClient };
  for (const TRestore way : {kWizard, kClient}) {
    SCOPED_TRACE(way == kWizard ? "restore wizard" : "mariadb client");
    for (const char *drop : {"DROP VIEW v", "DROP TABLE r", "DROP SEQUENCE s"})
      ASSERT_EQ(Scratch->Exec(QString::fromUtf8(drop)), QString()) << drop;
    if (way == kWizard) {
      TfmRestoreDatabaseDumpWizard *r = RestoreFromFile(path);
      ASSERT_EQ(r->pcWizard()->ActivePage(), r->tsFinish());
      RunAndWait(r);
      ASSERT_TRUE(r->ServiceSuccess()) << r->ServiceLog().toStdString();
      r->close();
      Process();
    } else {
      ASSERT_EQ(ClientScript(Scratch->Name(), script), QString());
    }
    EXPECT_EQ(Client(select), rows);
    EXPECT_EQ(Client(sequence), state);
    EXPECT_EQ(Client("SHOW CREATE SEQUENCE " + db + ".s"), create);
    // the trigger and the view call the restored sequence, which goes on
    // from where it was
    ASSERT_EQ(Client("INSERT INTO " + db + ".r (id) VALUES (3)"), QString());
    EXPECT_EQ(Client("SELECT n FROM " + db + ".r WHERE id = 3"),
              state.section(u'\t', 0, 0));
    EXPECT_EQ(Client("SELECT n FROM " + db + ".v").toInt(),
              state.section(u'\t', 0, 0).toInt() + 5);
    ASSERT_EQ(Client("DELETE FROM " + db + ".r WHERE id = 3"), QString());
  }
  EXPECT_EQ(Dialogs.Shown, QStringList());
}

// Sequences come back in the state they had when their rows were dumped,
// the cycles a cycled one has run included: from a dump of structure and
// data, and from a dump of the structure restored with a later dump of the
// data alone (the rows then hold values the structure's sequence had not
// handed out yet), into one file and into a folder.
TEST_F(DumpWizardTest, SequencesComeBackInTheStateOfTheirRowsCyclesIncluded) {
  for (const char *sql : {"DROP TABLE t, u", "CREATE SEQUENCE n START WITH 10 NOCACHE",
                          "CREATE TABLE a (id INT PRIMARY KEY DEFAULT NEXTVAL(n), v VARCHAR(9))",
                          "CREATE SEQUENCE c MINVALUE 1 MAXVALUE 3 START WITH 1 NOCACHE CYCLE",
                          "INSERT INTO a (v) VALUES ('one')"})
    ASSERT_EQ(Scratch->Exec(QString::fromUtf8(sql)), QString()) << sql;
  const QString db = "`" + Scratch->Name() + "`";
  const QString state = "SELECT 'n', next_not_cached_value, cycle_count FROM " + db +
                        ".n UNION ALL SELECT 'c', next_not_cached_value, cycle_count FROM " + db +
                        ".c";
  const QString select = "SELECT id, v FROM " + db + ".a ORDER BY id";
  // The wizard's dump of every table of the database, with the components
  // of that index (0 both, 1 structure, 2 data).
  const auto dump = [&](bool folder, int components, const QString &path) {
    DumpEverything({Scratch->Name()}, folder, components, path);
  };
  const auto restore = [&](bool folder, const QString &path) {
    TfmRestoreDatabaseDumpWizard *r = nullptr;
    if (folder) {
      r = RestoreFromFolder(path);
      ASSERT_TRUE(r->dlDatabases()->MoveToRight(Scratch->Name()));
      Process();
      Next(r);
      r->cbSelectAllTables()->click();
    } else {
      r = ShowRestoreDatabaseDumpWizard(Db);
      Process();
      Next(r);
      r->edFilePath()->setText(path);
    }
    Process();
    Next(r);
    ASSERT_EQ(r->pcWizard()->ActivePage(), r->tsFinish());
    RunAndWait(r);
    ASSERT_TRUE(r->ServiceSuccess()) << r->ServiceLog().toStdString();
    r->close();
    Process();
  };
  int run = 0;
  for (const bool folder : {false, true})
    for (const bool dataLater : {false, true}) {
      SCOPED_TRACE(std::string(folder ? "folder" : "file") +
                   (dataLater ? ", structure then data" : ", structure and data"));
      const QString structure = Dir.filePath(QStringLiteral("seq%1").arg(++run));
      const QString data = Dir.filePath(QStringLiteral("seq%1").arg(++run));
      const QString ext = folder ? QString() : QStringLiteral(".sql");
      if (dataLater) {
        ASSERT_NO_FATAL_FAILURE(dump(folder, 1, structure + ext));
      }
      // values handed out after the structure's dump: rows, and a cycle
      const QString c = db + ".c";
      ASSERT_EQ(Client("DO NEXTVAL(" + c + "), NEXTVAL(" + c + "), NEXTVAL(" + c + "), NEXTVAL(" +
                       c + ")"),
                QString());
      ASSERT_EQ(Client("INSERT INTO " + db + ".a (v) VALUES ('two'), ('three')"), QString());
      ASSERT_NO_FATAL_FAILURE(
          dump(folder, dataLater ? 2 : 0, (dataLater ? data : structure) + ext));
      const QString rows = Client(select), was = Client(state);
      ASSERT_NE(was.section(u'\n', 1).section(u'\t', 2).toInt(), 0) << was.toStdString();
      ASSERT_EQ(Scratch->Exec("DROP TABLE a"), QString());
      ASSERT_EQ(Scratch->Exec("DROP SEQUENCE n, c"), QString());
      ASSERT_NO_FATAL_FAILURE(restore(folder, structure + ext));
      if (dataLater) {
        ASSERT_NO_FATAL_FAILURE(restore(folder, data + ext));
      }
      EXPECT_EQ(Client(select), rows);
      EXPECT_EQ(Client(state).toStdString(), was.toStdString());
      // the next row takes a value no row holds
      ASSERT_EQ(Client("INSERT INTO " + db + ".a (v) VALUES ('next')"), QString());
      ASSERT_EQ(Client("DELETE FROM " + db + ".a WHERE v <> 'one'"), QString());
    }
  EXPECT_EQ(Dialogs.Shown, QStringList());
}

// In XML the rows of a dump give each sequence its state as its one row,
// in the element of its database: a folder's files loaded back (LOAD XML)
// onto the structure leave the sequences handing out values no row holds,
// their cycles included, and one file of two databases stays one document
// with each sequence's row under its own database, also where a name the
// client writes bare in its CREATE SEQUENCE holds "<" and "&".
TEST_F(DumpWizardTest, AnXmlDumpOfTheRowsGivesEachSequenceItsStateAsItsRow) {
  const QString other = ExtraDatabase(Scratch->Name() + "_q");
  const QString db = "`" + Scratch->Name() + "`", odb = "`" + other + "`";
  const QStringList structure{
      "CREATE SEQUENCE " + db + ".n START WITH 10 NOCACHE",
      "CREATE TABLE " + db + ".a (id INT PRIMARY KEY DEFAULT NEXTVAL(" + db + ".n), v VARCHAR(9))",
      "CREATE SEQUENCE " + db + ".c MINVALUE 1 MAXVALUE 3 START WITH 1 NOCACHE CYCLE",
      "CREATE SEQUENCE " + odb + ".`o<&` START WITH 50 NOCACHE"};
  ASSERT_EQ(Scratch->Exec("DROP TABLE t, u"), QString());
  for (const QString &sql : structure)
    ASSERT_EQ(Client(sql), QString()) << sql.toStdString();
  const QString c = db + ".c";
  for (const QString &sql :
       {"INSERT INTO " + db + ".a (v) VALUES ('one'), ('two'), ('three')",
        "DO NEXTVAL(" + c + "), NEXTVAL(" + c + "), NEXTVAL(" + c + "), NEXTVAL(" + c + ")",
        "DO NEXTVAL(" + odb + ".`o<&`), NEXTVAL(" + odb + ".`o<&`)"})
    ASSERT_EQ(Client(sql), QString()) << sql.toStdString();
  const QString state = "SELECT next_not_cached_value, cycle_count FROM " + db +
                        ".n UNION ALL SELECT next_not_cached_value, cycle_count FROM " + c;
  const QString was = Client(state),
                otherWas = Client("SELECT next_not_cached_value FROM " + odb + ".`o<&`");
  ASSERT_EQ(was.toStdString(), "13\t0\n2\t1");
  const QString rows = Client("SELECT id, v FROM " + db + ".a ORDER BY id");

  // one file of both databases: each sequence's row in its own database,
  // and the CREATE SEQUENCE the client writes as text a reader reads
  const QString file = Dir.filePath("both.xml");
  ASSERT_NO_FATAL_FAILURE(DumpEverything({Scratch->Name(), other}, false, 0, file, true));
  QFile document(file);
  ASSERT_TRUE(document.open(QIODevice::ReadOnly));
  QXmlStreamReader reader(&document);
  QString database, table, text;
  QMap<QString, QStringList> found; // database.sequence, its next value and cycles
  while (!reader.atEnd()) {
    reader.readNext();
    if (reader.isCharacters() && table.isEmpty())
      text += reader.text();
    if (reader.isEndElement() && reader.name() == u"table_data")
      table.clear();
    if (!reader.isStartElement())
      continue;
    const auto name = reader.attributes().value("name");
    if (reader.name() == u"database")
      database = name.toString();
    else if (reader.name() == u"table_data")
      table = name.toString();
    else if (reader.name() == u"field" && table != "a" &&
             (name == u"next_not_cached_value" || name == u"cycle_count"))
      found[database + "." + table] << reader.readElementText();
  }
  EXPECT_FALSE(reader.hasError()) << reader.errorString().toStdString();
  const QMap<QString, QStringList> want{{Scratch->Name() + ".n", {"13", "0"}},
                                        {Scratch->Name() + ".c", {"2", "1"}},
                                        {other + ".o<&", {otherWas, "0"}}};
  EXPECT_EQ(found, want);
  EXPECT_TRUE(text.contains("CREATE SEQUENCE `o<&`")) << text.toStdString();

  // a folder of the rows, loaded back onto the structure made anew
  const QString folder = Dir.filePath("rows");
  ASSERT_NO_FATAL_FAILURE(DumpEverything({Scratch->Name()}, true, 2, folder, true));
  ASSERT_EQ(Client("DROP TABLE " + db + ".a"), QString());
  ASSERT_EQ(Client("DROP SEQUENCE " + db + ".n, " + c), QString());
  for (const QString &sql : structure.mid(0, 3))
    ASSERT_EQ(Client(sql), QString()) << sql.toStdString();
  QByteArray load;
  for (const char *object : {"n", "c", "a"})
    load +=
        ("LOAD XML LOCAL INFILE " +
         EscapeMySqlString(QDir(folder).filePath(Scratch->Name() + "_" + object + ".xml"), true) +
         " INTO TABLE " + object + " ROWS IDENTIFIED BY '<row>';\n")
            .toUtf8();
  ASSERT_EQ(ClientScript(Scratch->Name(), load), QString());
  EXPECT_EQ(Client("SELECT id, v FROM " + db + ".a ORDER BY id"), rows);
  EXPECT_EQ(Client(state).toStdString(), was.toStdString());
  // the next row takes a value no row holds
  EXPECT_EQ(Client("INSERT INTO " + db + ".a (v) VALUES ('next')"), QString());
  EXPECT_EQ(Dialogs.Shown, QStringList());
}

// The client dumps a system-versioned table's rows as they are now and
// leaves their history out: the log of a dump of its rows says so, to a
// file and to a folder; a dump of the structure alone and the other tables
// are not named.
TEST_F(DumpWizardTest, TheLogSaysASystemVersionedTableIsDumpedWithoutItsHistory) {
  ASSERT_EQ(Scratch->Exec("CREATE TABLE sv (id INT PRIMARY KEY, x INT) WITH SYSTEM VERSIONING"),
            QString());
  ASSERT_EQ(Scratch->Exec("INSERT INTO sv VALUES (1, 1)"), QString());
  ASSERT_EQ(Scratch->Exec("UPDATE sv SET x = 2"), QString());
  const QString note = "`" + Scratch->Name() +
                       "`.`sv`: system-versioned, dumped with its rows as they are now; their "
                       "history is not in the dump.";
  for (const bool folder : {false, true})
    for (const int components : {0, 1}) {
      SCOPED_TRACE(std::string(folder ? "folder" : "file") + (components ? ", structure" : ""));
      const QString out = Dir.filePath(QStringLiteral("sv%1%2").arg(folder).arg(components));
      QString log;
      ASSERT_NO_FATAL_FAILURE(DumpEverything({Scratch->Name()}, folder, components,
                                             folder ? out : out + ".sql", false, &log));
      EXPECT_EQ(log.count(note), components == 0 ? 1 : 0) << log.toStdString();
      EXPECT_FALSE(log.contains("`.`t`: system-versioned"));
    }
  EXPECT_EQ(Dialogs.Shown, QStringList());
}

// A database's name may hold line breaks and the end of a comment: the
// header's comment line keeps it on that line, the DROP DATABASE in its
// version comment names it whole, and the dump replayed by the client runs
// nothing the name spells.
TEST_F(DumpWizardTest, ADatabaseNameThatSpellsStatementsStaysInsideTheHeader) {
  const QString name = Scratch->Name() + "*/ x; /*\nx;#";
  ExtraDatabase(name);
  for (const QString &sql : {"CREATE TABLE `" + name + "`.t (id INT PRIMARY KEY)",
                             "INSERT INTO `" + name + "`.t VALUES (1), (2)"})
    ASSERT_EQ(Scratch->Exec(sql), QString()) << sql.toStdString();
  // with its tables chosen one by one the wizard writes the header itself
  TfmDumpDatabaseWizard *w = ShowDumpDatabaseWizard(Db);
  Process();
  Next(w);
  ASSERT_TRUE(w->dlDatabases()->MoveToRight(name));
  Process();
  Next(w);
  ASSERT_EQ(w->pcWizard()->ActivePage(), w->tsTables());
  ASSERT_TRUE(w->Tables()->dlObjects()->MoveToRight("t"));
  Process();
  Next(w);
  ASSERT_EQ(w->pcWizard()->ActivePage(), w->tsFile());
  const QString file = Dir.filePath("spelled.sql");
  w->edFilePath()->setText(file);
  Next(w);
  ASSERT_EQ(w->pcWizard()->ActivePage(), w->tsOptions());
  w->Option("AddDropDatabase")->setChecked(true);
  Next(w);
  ASSERT_EQ(w->pcWizard()->ActivePage(), w->tsFinish());
  RunAndWait(w);
  ASSERT_TRUE(w->ServiceSuccess()) << w->ServiceLog().toStdString();
  ASSERT_EQ(Client("INSERT INTO `" + name + "`.t VALUES (3)"), QString());

  // replayed as a user does: the file on the client's standard input
  QProcess client;
  QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
  env.insert(QStringLiteral("MYSQL_PWD"), Sandbox.Password);
  client.setProcessEnvironment(env);
  client.setStandardInputFile(file);
  client.start(QStringLiteral("mariadb"), {"--no-defaults", "-h", Sandbox.Host, "-P",
                                           QString::number(Sandbox.Port), "-u", Sandbox.User});
  ASSERT_TRUE(client.waitForFinished(30000));
  EXPECT_EQ(client.exitCode(), 0) << client.readAllStandardError().toStdString();
  EXPECT_EQ(Client("SELECT GROUP_CONCAT(id ORDER BY id) FROM `" + name + "`.t"), "1,2");
  EXPECT_EQ(Dialogs.Shown, QStringList());
}

// A statement of a restored script that sets a password fails: the client
// prints it with its error, and the log shows the statement and the error
// with its line, but not the password, also when the statement spans lines.
TEST_F(DumpWizardTest, ARestoredStatementThatFailsShowsItsPasswordMasked) {
  const QString user = UserName(QStringLiteral("restored"));
  Exec(QStringLiteral("CREATE USER %1 IDENTIFIED BY 'Before1'").arg(Account(user)));
  const QString missing = Account(UserName(QStringLiteral("missing")));
  const struct {
    QString Script, Secret, Shown, Error;
  } cases[] = {
      {QStringLiteral("SELECT 1;\nCREATE USER %1 IDENTIFIED BY 'OneLine7';\n").arg(Account(user)),
       "OneLine7", "IDENTIFIED BY '***'", "ERROR 1396 (HY000) at line 2"},
      {QStringLiteral("SET PASSWORD FOR %1 =\n  PASSWORD(\n'Split8');\n").arg(missing), "Split8",
       "'***')", "ERROR 1133 (28000) at line 1"},
  };
  int n = 0;
  for (const auto &c : cases) {
    SCOPED_TRACE(c.Secret.toStdString());
    const QString file = Dir.filePath(QStringLiteral("script%1.sql").arg(++n));
    QFile script(file);
    ASSERT_TRUE(script.open(QIODevice::WriteOnly));
    script.write(c.Script.toUtf8());
    script.close();
    TfmRestoreDatabaseDumpWizard *r = RestoreFromFile(file);
    ASSERT_EQ(r->pcWizard()->ActivePage(), r->tsFinish());
    RunAndWait(r);
    EXPECT_FALSE(r->ServiceSuccess());
    EXPECT_TRUE(
        tessaly::test::SaveScreenshots(r, QStringLiteral("restore-wizard-masked-%1").arg(n)));
    for (const QString &log : {r->ProgressFrame()->LogText(), r->ServiceLog()}) {
      EXPECT_FALSE(log.contains(c.Secret)) << log.toStdString();
      EXPECT_TRUE(log.contains(c.Shown)) << log.toStdString();
      EXPECT_TRUE(log.contains(c.Error)) << log.toStdString();
    }
    r->Free();
    Process();
  }
  // The server took nothing: the account keeps its password.
  EXPECT_EQ(Client(QStringLiteral("SELECT CURRENT_USER()"), user, QStringLiteral("Before1")),
            user + QStringLiteral("@%"));
}

// A row beyond the dump client's own default packet limit (16 MiB), on a
// server that holds it: the dump takes it whole and the restore brings it
// back.
TEST_F(DumpWizardTest, ARowLargerThanTheDumpClientsDefaultPacketIsDumpedAndRestored) {
  const qint64 packet = Client("SELECT @@GLOBAL.max_allowed_packet").toLongLong();
  ASSERT_GT(packet, 0);
  const qint64 wanted = 64 * 1024 * 1024;
  if (packet < wanted)
    Client(QStringLiteral("SET GLOBAL max_allowed_packet = %1").arg(wanted));
  struct TRestorePacket {
    tessaly::test::MySqlServer Server;
    qint64 Packet, Wanted;
    ~TRestorePacket() {
      if (Packet < Wanted)
        tessaly::test::ExecOnSandbox(
            Server, QStringLiteral("SET GLOBAL max_allowed_packet = %1").arg(Packet));
    }
  } restore{Sandbox, packet, wanted};
  // The server's new limit holds for sessions opened from now on: the
  // mariadb client's.
  const QString table = "`" + Scratch->Name() + "`.wide";
  Client("CREATE TABLE " + table + " (id INT PRIMARY KEY, b LONGBLOB)");
  Client("INSERT INTO " + table + " VALUES (1, REPEAT(X'CD', 20000000)), (2, X'00')");
  const QString sum = Client("CHECKSUM TABLE " + table);

  TfmDumpDatabaseWizard *w = DumpAllOf({Scratch->Name()});
  const QString file = Dir.filePath("wide.sql");
  w->edFilePath()->setText(file);
  RunFromTheFilePage(w);
  ASSERT_TRUE(w->ServiceSuccess()) << w->ServiceLog().toStdString();
  EXPECT_TRUE(QFile::exists(file));
  w->Free();
  Process();

  for (const QString &name : {QStringLiteral("t"), QStringLiteral("u"), QStringLiteral("wide")})
    Client("DROP TABLE `" + Scratch->Name() + "`." + name);
  TfmRestoreDatabaseDumpWizard *r = RestoreFromFile(file);
  ASSERT_EQ(r->pcWizard()->ActivePage(), r->tsFinish());
  RunAndWait(r);
  ASSERT_TRUE(r->ServiceSuccess()) << r->ServiceLog().toStdString();
  EXPECT_EQ(Client("CHECKSUM TABLE " + table), sum);
  EXPECT_EQ(Client("SELECT LENGTH(b) FROM " + table + " WHERE id = 1"), "20000000");
  EXPECT_EQ(Dialogs.Shown, QStringList());
}

// A dump the client breaks off (a view whose table is gone) leaves no file
// under the dump's own name that a restore would take for a whole dump:
// what was written is kept beside it as ".partial", and the log says so.
// The files of a folder dump that were written whole keep their names.
TEST_F(DumpWizardTest, ADumpThatFailsKeepsWhatItWroteOnlyAsAPartialFile) {
  const QString other = Scratch->Name() + "_z";
  ExtraDatabase(other);
  for (const QString &sql :
       {"CREATE TABLE `" + other + "`.gone (id INT)",
        "CREATE VIEW `" + other + "`.zz AS SELECT id FROM `" + other + "`.gone",
        "DROP TABLE `" + other + "`.gone"})
    ASSERT_EQ(Scratch->Exec(sql), QString()) << sql.toStdString();
  struct Case {
    bool Folder;
    QStringList Databases;
    QString Partial;   // the file kept as partial, in Dir
    QStringList Whole; // the folder's whole files
  };
  const QString folder = Dir.filePath("folder");
  for (const Case &c : {Case{false, {Scratch->Name(), other}, "both.sql", {}},
                        Case{true,
                             {Scratch->Name(), other},
                             "folder/" + other + "_routines.sql",
                             {Scratch->Name() + "_t.sql", Scratch->Name() + "_u.sql"}}}) {
    SCOPED_TRACE(c.Folder ? "folder" : "file");
    TfmDumpDatabaseWizard *w = DumpAllOf(c.Databases);
    if (c.Folder) {
      w->rbDumpToFolder()->click();
      w->edFolderPath()->setText(folder);
    } else {
      w->edFilePath()->setText(Dir.filePath(c.Partial));
    }
    RunFromTheFilePage(w);
    EXPECT_FALSE(w->ServiceSuccess()) << w->ServiceLog().toStdString();
    EXPECT_TRUE(tessaly::test::SaveScreenshots(w, c.Folder ? "dump-wizard-partial-folder"
                                                           : "dump-wizard-partial-file"));
    const QString dump = Dir.filePath(c.Partial);
    EXPECT_FALSE(QFile::exists(dump));
    QFile partial(dump + ".partial");
    ASSERT_TRUE(partial.open(QIODevice::ReadOnly)) << w->ServiceLog().toStdString();
    if (!c.Folder) {
      EXPECT_TRUE(partial.readAll().contains("CREATE TABLE `t`"));
    }
    EXPECT_TRUE(w->ServiceLog().contains(dump + ".partial")) << w->ServiceLog().toStdString();
    if (c.Folder) {
      EXPECT_EQ(QDir(folder).entryList({"*.sql"}, QDir::Files), c.Whole);
      for (const QString &name : c.Whole) {
        QFile whole(QDir(folder).filePath(name));
        ASSERT_TRUE(whole.open(QIODevice::ReadOnly));
        EXPECT_TRUE(whole.readAll().contains("-- Dump completed")) << name.toStdString();
      }
    }
    w->close();
    Process();
  }
  EXPECT_EQ(Dialogs.Shown, QStringList());
}

// A disk that takes the client's option file but no more: the header the
// wizard writes in front of a database's part is refused, the run ends
// failed with the file's reason, and no later step runs or leaves a file
// that a restore would take for a dump.
TEST_F(DumpWizardTest, AHeaderTheDiskRefusesEndsTheDumpAsFailed) {
  const QString other = ExtraDatabase(Scratch->Name() + "_h");
  ASSERT_EQ(Scratch->Exec("CREATE TABLE `" + other + "`.h (id INT PRIMARY KEY)"), QString());
  for (const bool folder : {false, true}) {
    SCOPED_TRACE(folder ? "folder" : "file");
    TfmDumpDatabaseWizard *w = ShowDumpDatabaseWizard(Db);
    Process();
    Next(w);
    ASSERT_TRUE(w->dlDatabases()->MoveToRight(Scratch->Name()));
    ASSERT_TRUE(w->dlDatabases()->MoveToRight(other));
    Process();
    Next(w);
    w->Tables()->cbDatabase()->setCurrentIndex(
        w->Tables()->cbDatabase()->findText(Scratch->Name()));
    Process();
    ASSERT_TRUE(w->Tables()->dlObjects()->MoveToRight("t"));
    w->Tables()->cbDatabase()->setCurrentIndex(w->Tables()->cbDatabase()->findText(other));
    Process();
    ASSERT_TRUE(w->Tables()->dlObjects()->MoveToRight("h"));
    Process();
    Next(w);
    ASSERT_EQ(w->pcWizard()->ActivePage(), w->tsFile());
    const QString out = Dir.filePath(folder ? "full" : "full.sql");
    if (folder) {
      w->rbDumpToFolder()->click();
      w->edFolderPath()->setText(out);
    } else {
      w->edFilePath()->setText(out);
    }
    Next(w);
    Next(w);
    ASSERT_EQ(w->pcWizard()->ActivePage(), w->tsFinish());
    {
      TFileSizeLimit full(100);
      RunAndWait(w);
    }
    EXPECT_FALSE(w->ServiceSuccess()) << w->ServiceLog().toStdString();
    const QString log = w->ServiceLog();
    // the file of the first step, the table t of the first database
    const QString first = folder ? QDir(out).filePath(Scratch->Name() + "_t.sql") : out;
    EXPECT_TRUE(log.contains("The file \"" + first + "\" cannot be written: File too large"))
        << log.toStdString();
    EXPECT_EQ(log.count("mariadb-dump --host="), 1) << log.toStdString();
    const QStringList left = folder ? QDir(out).entryList({"*.sql"}, QDir::Files)
                                    : QDir(Dir.path()).entryList({"full.sql"}, QDir::Files);
    EXPECT_EQ(left, QStringList());
    EXPECT_TRUE(tessaly::test::SaveScreenshots(w, folder ? "dump-wizard-header-refused-folder"
                                                         : "dump-wizard-header-refused-file"));
    w->close();
    Process();
  }
  EXPECT_EQ(Dialogs.Shown, QStringList());
}

// Stop while the client writes a long dump: the client is ended, the log
// says so, the run is not taken for a success, and what was written is
// kept only as a partial file.
TEST_F(DumpWizardTest, AStoppedDumpEndsFailedAndKeepsOnlyAPartialFile) {
  ASSERT_EQ(Scratch->Exec("CREATE TABLE big (id INT PRIMARY KEY, t VARCHAR(200))"), QString());
  ASSERT_EQ(Scratch->Exec("INSERT INTO big SELECT seq, REPEAT('x', 200) FROM seq_1_to_1500000"),
            QString());
  TfmDumpDatabaseWizard *w = DumpAllOf({Scratch->Name()});
  const QString file = Dir.filePath("stopped.sql");
  w->edFilePath()->setText(file);
  Next(w);
  Next(w);
  ASSERT_EQ(w->pcWizard()->ActivePage(), w->tsFinish());
  w->aReady()->trigger();
  ASSERT_TRUE(QTest::qWaitFor([&] { return QFileInfo(file).size() > 1000000; }, 60000));
  Dialogs.Answers = {mrYes};
  w->aStop()->trigger();
  ASSERT_TRUE(QTest::qWaitFor([w] { return !w->IsProcessRunning(); }, 60000));
  Process();
  EXPECT_FALSE(w->ServiceSuccess()) << w->ServiceLog().toStdString();
  EXPECT_TRUE(w->ServiceLog().contains("Terminated by user")) << w->ServiceLog().toStdString();
  EXPECT_FALSE(QFile::exists(file));
  EXPECT_TRUE(QFile::exists(file + ".partial")) << w->ServiceLog().toStdString();
  EXPECT_TRUE(tessaly::test::SaveScreenshots(w, "dump-wizard-stopped"));
  EXPECT_EQ(Dialogs.Shown, QStringList{"Do you really want to stop processing?"});
}

// Tables chosen in two databases, dumped to one file: the client runs once
// a database. In SQL each part begins with its database's header and the
// restore wizard brings both back; in XML the file is one document that
// holds both databases with their rows, as the client writes it for whole
// databases.
TEST_F(DumpWizardTest, TablesChosenInTwoDatabasesGoIntoOneFileWithBoth) {
  const QString other = ExtraDatabase(Scratch->Name() + "_x");
  ASSERT_EQ(Scratch->Exec("CREATE TABLE `" + other + "`.h (id INT PRIMARY KEY, s VARCHAR(9))"),
            QString());
  ASSERT_EQ(Scratch->Exec("INSERT INTO `" + other + "`.h VALUES (5, 'five')"), QString());
  const QString tables[] = {"`" + Scratch->Name() + "`.t", "`" + other + "`.h"};
  QStringList sums;
  for (const QString &table : tables)
    sums << Client("CHECKSUM TABLE " + table);
  for (const bool xml : {false, true}) {
    SCOPED_TRACE(xml ? "XML" : "SQL");
    TfmDumpDatabaseWizard *w = ShowDumpDatabaseWizard(Db);
    Process();
    Next(w);
    ASSERT_TRUE(w->dlDatabases()->MoveToRight(Scratch->Name()));
    ASSERT_TRUE(w->dlDatabases()->MoveToRight(other));
    Process();
    Next(w);
    w->Tables()->cbDatabase()->setCurrentIndex(
        w->Tables()->cbDatabase()->findText(Scratch->Name()));
    Process();
    ASSERT_TRUE(w->Tables()->dlObjects()->MoveToRight("t"));
    w->Tables()->cbDatabase()->setCurrentIndex(w->Tables()->cbDatabase()->findText(other));
    Process();
    ASSERT_TRUE(w->Tables()->dlObjects()->MoveToRight("h"));
    Process();
    Next(w);
    ASSERT_EQ(w->pcWizard()->ActivePage(), w->tsFile());
    if (xml)
      w->cbXMLFormat()->click();
    const QString file = Dir.filePath(xml ? "two.xml" : "two.sql");
    w->edFilePath()->setText(file);
    RunFromTheFilePage(w);
    ASSERT_TRUE(w->ServiceSuccess()) << w->ServiceLog().toStdString();
    EXPECT_EQ(w->ServiceLog().count("mariadb-dump --host="), 2) << w->ServiceLog().toStdString();
    // and nothing else beside it
    const QString written = QFileInfo(file).fileName();
    EXPECT_EQ(QDir(Dir.path()).entryList({written + "*"}, QDir::Files), QStringList{written});
    w->close();
    Process();

    QFile dump(file);
    ASSERT_TRUE(dump.open(QIODevice::ReadOnly));
    if (!xml) {
      const QByteArray text = dump.readAll();
      for (const QString &name : {Scratch->Name(), other})
        EXPECT_TRUE(text.contains(("-- Current Database: `" + name + "`\r\n").toUtf8()))
            << name.toStdString();
      for (const QString &table : tables)
        ASSERT_EQ(Client("DROP TABLE " + table), QString());
      TfmRestoreDatabaseDumpWizard *r = RestoreFromFile(file);
      ASSERT_EQ(r->pcWizard()->ActivePage(), r->tsFinish());
      RunAndWait(r);
      ASSERT_TRUE(r->ServiceSuccess()) << r->ServiceLog().toStdString();
      QStringList after;
      for (const QString &table : tables)
        after << Client("CHECKSUM TABLE " + table);
      EXPECT_EQ(after, sums);
      r->close();
      Process();
      continue;
    }
    QXmlStreamReader reader(&dump);
    QStringList databases, rows;
    int roots = 0;
    while (!reader.atEnd()) {
      if (reader.readNext() != QXmlStreamReader::StartElement)
        continue;
      if (reader.name() == u"mysqldump")
        ++roots;
      else if (reader.name() == u"database")
        databases << reader.attributes().value("name").toString();
      else if (reader.name() == u"field" && reader.attributes().value("name") == u"s")
        rows << reader.readElementText();
    }
    EXPECT_FALSE(reader.hasError()) << reader.errorString().toStdString();
    EXPECT_EQ(roots, 1);
    EXPECT_EQ(databases, (QStringList{Scratch->Name(), other}));
    EXPECT_EQ(rows, (QStringList{QString::fromUtf8("ä"), "b", "five"}));
  }
  EXPECT_EQ(Dialogs.Shown, QStringList());
}

TEST_F(DumpWizardTest, TheHostPageChecksTheLoginAndTheTemplateItsHost) {
  TfmDumpDatabaseWizard *w = ShowDumpDatabaseWizard(Db);
  Process();
  w->edPassword()->setText("wrong");
  w->aNext()->trigger();
  Process();
  EXPECT_EQ(w->pcWizard()->ActivePage(), w->tsBegin());
  ASSERT_EQ(Dialogs.Shown.size(), 1);
  EXPECT_TRUE(Dialogs.Shown[0].contains("1045") || Dialogs.Shown[0].contains("denied"))
      << Dialogs.Shown[0].toStdString();
  // A template keeps the host, the user and the password, enciphered.
  const QString file = Dir.filePath("dump.mt");
  w->edPassword()->setText(QString::fromUtf8("pä#\"ss"));
  w->SaveTemplate(file);
  {
    TMemIniFile ini(file);
    EXPECT_EQ(ini.ReadString("#General#", "Product", ""), "MySQLDumpService");
    EXPECT_EQ(ini.ReadString("Connection", "Host", ""), HostCaption());
    const QString stored = ini.ReadString("Connection", "Password", "");
    EXPECT_FALSE(stored.isEmpty());
    EXPECT_FALSE(stored.contains("ss"));
  }
  TfmDumpDatabaseWizard *other = ShowDumpDatabaseWizard(nullptr);
  Process();
  other->edPassword()->clear();
  ASSERT_TRUE(other->LoadTemplateFile(file));
  EXPECT_EQ(other->edPassword()->text(), QString::fromUtf8("pä#\"ss"));
  // A host that is not registered.
  {
    TMemIniFile ini(file);
    ini.WriteString("Connection", "Host", "nowhere:1");
    ini.UpdateFile();
  }
  Dialogs.Shown.clear();
  EXPECT_FALSE(other->LoadTemplateFile(file));
  EXPECT_EQ(Dialogs.Shown, QStringList{"Unknown host name 'nowhere:1' in the template file."});
}

// Without the client program the host page says so, in a red that reads
// on the page in either skin.
TEST_F(DumpWizardTest, TheMissingClientIsToldInAReadableRed) {
  QTemporaryDir empty;
  ASSERT_TRUE(empty.isValid());
  TMyAppSettings *settings = GetMyAppSettings();
  ASSERT_NE(settings, nullptr);
  const QString folder = settings->Tools()->ClientProgramsFolder();
  settings->Tools()->SetClientProgramsFolder(empty.path());
  TfmDumpDatabaseWizard *w = ShowDumpDatabaseWizard(Db);
  Process();
  auto *missing = w->findChild<QLabel *>(QStringLiteral("laClientMissing"));
  ASSERT_NE(missing, nullptr);
  EXPECT_TRUE(missing->isVisibleTo(w));
  EXPECT_TRUE(missing->text().startsWith("Client utility '")) << missing->text().toStdString();
  for (const char *skin : {"Dark", "Light"}) {
    SCOPED_TRACE(skin);
    TSkinController::Instance()->SetSkinName(QLatin1String(skin));
    Process();
    const QImage picture = w->grab().toImage();
    const QRect text(missing->mapTo(w, QPoint(0, 0)), missing->size());
    EXPECT_GE(tessaly::test::InkContrast(picture, text), 4.5);
    Shoot(w, "dump-wizard-client-missing");
  }
  w->Free();
  Process();
  settings->Tools()->SetClientProgramsFolder(folder);
}

// The client programs reach a server directly: hosts behind the HTTP or an
// SSH tunnel are left out of both wizards' host lists, and with none left
// Next stays disabled from the first look on.
TEST_F(DumpWizardTest, HostsBehindTheHttpTunnelAreNotOffered) {
  struct Case {
    const char *Name;
    std::vector<TDBConnectionType> Tunnelled;
    bool WithDirect;
  };
  const Case cases[] = {
      {"HTTP only", {dbctHTTP}, false},
      {"SSH only", {dbctSSH}, false},
      {"HTTP and SSH", {dbctHTTP, dbctSSH}, false},
      {"HTTP, SSH and a direct host", {dbctHTTP, dbctSSH}, true},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.Name);
    Repository().Databases()->Clear();
    TMyDatabase *first = nullptr;
    for (TDBConnectionType type : c.Tunnelled) {
      TMyDatabase *db = Register(QStringLiteral("web%1").arg(int(type)), "shop");
      db->SetDBConnectionType(type);
      if (!first)
        first = db;
    }
    if (c.WithDirect)
      Register("direct", Scratch->Name());
    TfmDumpDatabaseWizard *dump = ShowDumpDatabaseWizard(first);
    TfmRestoreDatabaseDumpWizard *restore = ShowRestoreDatabaseDumpWizard(first);
    for (TfmMyHostServiceWizard *w : {static_cast<TfmMyHostServiceWizard *>(dump),
                                      static_cast<TfmMyHostServiceWizard *>(restore)}) {
      SCOPED_TRACE(w->objectName().toStdString());
      Process();
      QStringList offered;
      for (int i = 0; i < w->cbHost()->count(); ++i)
        offered << w->cbHost()->itemText(i);
      EXPECT_EQ(offered, c.WithDirect ? QStringList{HostCaption()} : QStringList());
      EXPECT_EQ(w->aNext()->isEnabled(), c.WithDirect);
      // The idle update of the actions keeps it so.
      QTest::qWait(400);
      EXPECT_EQ(w->aNext()->isEnabled(), c.WithDirect);
    }
    dump->Free();
    restore->Free();
    Process();
  }
}

// Next on the host page connects the chosen host with the login typed. A
// server that takes the connection and never answers is waited for off the
// window's thread under the waiting panel: the wizard runs its events, the
// error shows at the connect timeout as before, Cancel ends the wait at
// once, and either way the host page stays.
TEST_F(DumpWizardTest, ASilentHostIsWaitedForOffTheWindowsThreadAndKeepsTheHostPage) {
  for (bool cancel : {false, true}) {
    SCOPED_TRACE(cancel ? "cancelled" : "silent");
    tessaly::test::TRelayThenSilentServer silent(Sandbox.Host, Sandbox.Port);
    silent.SetRelayed(0);
    TMyDatabase *quiet = Register(QStringLiteral("quiet %1").arg(cancel), Scratch->Name());
    quiet->SetHost(QStringLiteral("127.0.0.1"));
    quiet->SetPort(QString::number(silent.Port()));
    // A cancelled attempt would wait long; the user does not.
    quiet->SetConnectTimeout(cancel ? 20 : 1);
    QPointer<TfmDumpDatabaseWizard> w = ShowDumpDatabaseWizard(quiet);
    Process();
    ASSERT_TRUE(w);
    const QString caption = GetDatabaseHostDisplayName(quiet);
    ASSERT_EQ(w->cbHost()->currentText(), caption);
    tessaly::test::TConnectsSeen connects;
    tessaly::test::TPanelWatch watch(w->window(), [&] { return cancel && silent.Silent() > 0; });
    Next(w.data());
    watch.Stop();
    Dialogs.Install();
    EXPECT_GT(silent.Silent(), 0);
    watch.ExpectTheWait(cancel, QStringLiteral("Connecting to ") + caption,
                        QStringLiteral("handshake"));
    EXPECT_EQ(w->pcWizard()->ActivePage(), w->tsBegin());
    if (cancel) {
      silent.Drop();
      EXPECT_TRUE(tessaly::test::WaitUntil([&] { return connects.Ended() > 0; }));
    }
    w->Free();
    Process();
  }
}

} // namespace
