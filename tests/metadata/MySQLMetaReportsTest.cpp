/*
 * Exercises a report collection that mixes rows of the brnreports table with .fr3 files from the
 * folder named by the model's ReportDir property. A refresh lists the rows first and then the
 * files; a commit writes, renames or removes a row or a file, depending on the report's kind. All
 * tests but the one on file names need a server, and each of those works in its own scratch
 * database. What a commit stored is mostly checked outside the report objects: by opening the
 * file, by a query, or through the mariadb client running as a separate process.
 */
#include "tests/metadata/MySQLMetaObjectsSupport.h"

#include <QDir>
#include <QProcess>
#include <QTemporaryDir>

using namespace mysqlmeta_test;
using tessaly::test::ScratchDatabase;

namespace {

// The unique index on repname lets a name stand for one row, which the UPDATE and DELETE
// statements checked below rely on, as they find their row by name.
const char *const ReportTableSql =
    "CREATE TABLE brnreports (id INTEGER AUTO_INCREMENT NOT NULL, repalias VARCHAR(100) NOT "
    "NULL, repname VARCHAR(100) NOT NULL, source LONGBLOB NOT NULL, PRIMARY KEY (id), UNIQUE "
    "INDEX ui_repname (repname)) ENGINE=MyISAM DEFAULT CHARACTER SET UTF8 COMMENT='Please do "
    "not modify this table!'";

// Replaces the whole file with exactly these bytes; closing happens when `f` goes out of scope. A
// failed open ends only this helper, so the calling test goes on with the failure recorded.
void WriteFile(const QString &path, const QByteArray &bytes) {
  QFile f(path);
  ASSERT_TRUE(f.open(QIODevice::WriteOnly));
  f.write(bytes);
}

// One line per report in listing order. In the expected texts 31 marks a database report and 32 a
// file report. Name and template go in through a single arg() call, so a percent sign in a name
// can't be taken for a placeholder.
QString ReportsText(TMyReports *reports) {
  QStringList out;
  for (int i = 0; i < reports->Count(); ++i) {
    TMyReport *r = reports->GetItems(i);
    out << QStringLiteral("%1|%2|%3").arg(r->ReportKind()).arg(r->Name(), r->Template());
  }
  return out.join(QLatin1Char('\n'));
}

// Quote, backslash and line break each need escaping in an SQL literal, so this name shows whether
// a statement was built correctly.
const char *const OddName = "it's a \\ report\nline";

// What the mariadb client, a session of its own, answers in the database.
QString MariaDbClient(const tessaly::test::MySqlServer &server, const QString &database,
                      const QString &sql) {
  QProcess client;
  // The arguments go to the process as a list without a shell, so the SQL needs no further
  // quoting. --no-defaults has to be the first option; -N and -B reduce the output to bare values
  // separated by tabs.
  client.start(QStringLiteral("mariadb"),
               {"--no-defaults", "-h", server.Host, "-P", QString::number(server.Port), "-u",
                server.User, "-p" + server.Password, "-N", "-B", "-D", database, "-e", sql});
  EXPECT_TRUE(client.waitForFinished(30000));
  EXPECT_EQ(client.exitCode(), 0) << client.readAllStandardError().toStdString();
  // Trimming removes the final line break, but also the tab before an empty last column. An
  // expected text that may end in an empty value has to be trimmed as well.
  return QString::fromUtf8(client.readAllStandardOutput()).trimmed();
}

} // namespace

TEST(MySQLMetaReports, DatabaseReportsFirstThenTheFilesOfTheReportFolder) {
  TESSALY_REQUIRE_MYSQL(server);
  ScratchDatabase scratch(server);
  ASSERT_EQ(S(scratch.Exec(ReportTableSql)), "");
  ASSERT_EQ(S(scratch.Exec("INSERT INTO brnreports (repalias, repname, source) VALUES ('', " +
                           EscapeMySqlString(QString::fromUtf8(OddName), true) +
                           ", '<report>ü €</report>'), ('', 'plain', '<plain/>')")),
            "");
  QTemporaryDir folder;
  ASSERT_TRUE(folder.isValid());
  WriteFile(folder.filePath("file one.fr3"), "<file>ä</file>");
  WriteFile(folder.filePath("plain.fr3"), "<plain file/>");
  WriteFile(folder.filePath("notes.txt"), "no report");
  WriteFile(folder.filePath("UPPER.FR3"), "not this extension");
  // Along with notes.txt and UPPER.FR3 this entry must stay out of the list: the extension is
  // matched by letter case, and a folder is no report even with the right ending.
  ASSERT_TRUE(QDir(folder.path()).mkdir("sub.fr3"));

  auto db = ConnectedModel(server, scratch.Name(), false);
  db->setProperty("ReportDir", folder.path());
  TMyReports *reports = db->MyReports();
  ASSERT_NE(reports, nullptr);
  // Both accessors must return the same collection, MyReports() only with the more specific type.
  EXPECT_EQ(static_cast<TMetaReports *>(reports), db->Reports());
  EXPECT_TRUE(reports->IsReportTableAvailable());
  reports->Refresh();
  EXPECT_FALSE(reports->AccessDeniedToMetadata());
  // Rows come before files, and file reports are named without their extension. The two reports
  // called plain both stay in the list because their kinds differ.
  EXPECT_EQ(S(ReportsText(reports)), "31|" + std::string(OddName) +
                                         "|<report>ü €</report>\n31|plain|<plain/>\n"
                                         "32|file one|<file>ä</file>\n32|plain|<plain file/>");
  // the same name once per kind
  TMyReport *dbPlain = reports->FindByName("plain", TMetaReport::DatabaseReportKind);
  TMyReport *filePlain = reports->FindByName("plain", TMetaReport::FileReportKind);
  ASSERT_NE(dbPlain, nullptr);
  ASSERT_NE(filePlain, nullptr);
  EXPECT_NE(dbPlain, filePlain);
  EXPECT_NE(reports->FindByName("plain", TMetaReport::AnyReportKind), nullptr);
  // Report names are looked up by exact letter case.
  EXPECT_EQ(reports->FindByName("PLAIN", TMetaReport::AnyReportKind), nullptr);
  EXPECT_EQ(S(filePlain->FileName()), S(folder.filePath("plain.fr3")));
  EXPECT_FALSE(dbPlain->Broken());

  // One report reloads from its row or its file.
  ASSERT_EQ(S(scratch.Exec("UPDATE brnreports SET source = '<changed/>' WHERE repname = "
                           "'plain'")),
            "");
  dbPlain->Refresh();
  EXPECT_EQ(S(dbPlain->Template()), "<changed/>");
  TMyReport *odd = reports->FindByName(QString::fromUtf8(OddName), TMetaReport::AnyReportKind);
  ASSERT_NE(odd, nullptr);
  // Reloading this report has to find its row by a name with a quote, a backslash and a line break
  // in it.
  odd->Refresh();
  EXPECT_EQ(S(odd->Template()), "<report>ü €</report>");
  WriteFile(folder.filePath("plain.fr3"), "<plain file 2/>");
  filePlain->Refresh();
  EXPECT_EQ(S(filePlain->Template()), "<plain file 2/>");

  // A file that went away: its report cannot load, and the next listing drops it.
  ASSERT_TRUE(QFile::remove(folder.filePath("file one.fr3")));
  TMyReport *fileOne = reports->FindByName("file one", TMetaReport::FileReportKind);
  ASSERT_NE(fileOne, nullptr);
  try {
    fileOne->Refresh();
    // Reached only when the refresh above threw nothing.
    ADD_FAILURE() << "a missing file loaded";
  } catch (const EFileReport &e) {
    EXPECT_EQ(S(e.Message()),
              S("Report file \"" + folder.filePath("file one.fr3") + "\" doesn't exist."));
  }
  reports->RefreshNames();
  EXPECT_EQ(reports->FindByName("file one", TMetaReport::FileReportKind), nullptr);
  // The listing keeps the object of a file that is still there, so pointers to it stay valid.
  EXPECT_EQ(reports->FindByName("plain", TMetaReport::FileReportKind), filePlain);
  // Two rows and the one remaining file.
  EXPECT_EQ(reports->Count(), 3);

  // Not connected, the list stays as it is.
  db->Disconnect();
  reports->Refresh();
  EXPECT_EQ(reports->Count(), 3);
  EXPECT_FALSE(reports->IsReportTableAvailable());
}

// Needs no server, since the path is made of ReportDir, the report name and ".fr3" alone. A name
// that is empty, is "." or "..", or contains a slash throws; leading dots in a longer name are
// harmless, so "..report" gives /tmp/reports/..report.fr3.
TEST(MySQLMetaReports, ReportNamesNeverLeaveTheReportFolder) {
  TMyDatabase db;
  db.setProperty("ReportDir", QStringLiteral("/tmp/reports"));
  TMyReport *report = db.MyReports()->Add();
  report->SetReportKind(TMetaReport::FileReportKind);
  for (const char *name : {"../escape", "a/b", "..", ".", ""}) {
    // The qualified call sets the name through the base class. These tests use it to name a new
    // report, and plain SetName where a rename is to be recorded.
    report->TMetaNamedItem::SetName(QString::fromUtf8(name));
    EXPECT_THROW(report->FileName(), EFileReport) << name;
  }
  report->TMetaNamedItem::SetName("..report");
  EXPECT_EQ(S(report->FileName()), "/tmp/reports/..report.fr3");
}

TEST(MySQLMetaReports, WithoutTheTableOrTheRightToReadItOnlyFilesAreListed) {
  TESSALY_REQUIRE_MYSQL(server);
  ScratchDatabase scratch(server);
  QTemporaryDir folder;
  WriteFile(folder.filePath("on disk.fr3"), "<x/>");
  // a table whose name the LIKE pattern would match with wildcards is not it
  ASSERT_EQ(S(scratch.Exec("CREATE TABLE `brnreportsX` (a INT)")), "");
  // This model reads metadata through INFORMATION_SCHEMA and the restricted one below through
  // SHOW, so the table check is tried on both paths.
  auto db = ConnectedModel(server, scratch.Name(), true);
  db->setProperty("ReportDir", folder.path());
  EXPECT_FALSE(db->MyReports()->IsReportTableAvailable());
  db->MyReports()->Refresh();
  EXPECT_EQ(S(ReportsText(db->MyReports())), "32|on disk|<x/>");

  ASSERT_EQ(S(scratch.Exec(ReportTableSql)), "");
  ASSERT_EQ(S(scratch.Exec("INSERT INTO brnreports (repalias, repname, source) VALUES ('', "
                           "'secret', '<s/>')")),
            "");
  TestAccount account(scratch, QStringLiteral("rp_"));
  // The constructor of the account only stores its error, so it has to be checked before the
  // account is used.
  ASSERT_EQ(S(account.Error()), "");
  // the account sees the table but may not read it
  ASSERT_EQ(
      S(account.Grant("INSERT ON " + QuoteMySqlQualifiedName({scratch.Name(), "brnreports"}))), "");
  auto limited = ConnectedModel(server, scratch.Name(), false, account.User(), account.Password());
  limited->setProperty("ReportDir", folder.path());
  EXPECT_TRUE(limited->MyReports()->IsReportTableAvailable());
  limited->MyReports()->Refresh();
  // The refused read is kept as a flag on the collection. It neither stops the files from being
  // listed nor marks the database itself as broken.
  EXPECT_TRUE(limited->MyReports()->AccessDeniedToMetadata());
  EXPECT_EQ(S(ReportsText(limited->MyReports())), "32|on disk|<x/>");
  EXPECT_FALSE(limited->Broken()) << S(limited->BrokenReason());
}

TEST(MySQLMetaReports, DatabaseReportsAreWrittenRenamedAndDroppedInTheirTable) {
  TESSALY_REQUIRE_MYSQL(server);
  ScratchDatabase scratch(server);
  ASSERT_EQ(S(scratch.Exec(ReportTableSql)), "");
  auto db = ConnectedModel(server, scratch.Name(), false);
  TMyReports *reports = db->MyReports();
  reports->Refresh();
  ASSERT_EQ(reports->Count(), 0);
  // Reads the rows afresh on every call, in the order of their ids. The alias is empty in this
  // test, so each line starts with "|".
  auto rowsOf = [&] {
    QStringList out;
    for (const QStringList &row :
         db->ReadRows("SELECT repalias, repname, source FROM brnreports ORDER BY id").Rows)
      out << row.join('|');
    return out.join('\n');
  };

  TMyReport *report = reports->Add();
  report->SetReportKind(TMetaReport::DatabaseReportKind);
  report->TMetaNamedItem::SetName(QString::fromUtf8(OddName));
  report->SetTemplate("<r a='1'>\\ ü</r>");
  EXPECT_TRUE(report->IsNew());
  // Within the literal the quote is doubled, the backslash is doubled, and the line break is
  // written as backslash and n.
  EXPECT_TRUE(report->Script().startsWith("INSERT INTO brnreports (repalias, repname, source) "
                                          "VALUES ('', 'it''s a \\\\ report\\nline', "))
      << S(report->Script());
  ASSERT_TRUE(report->Commit());
  EXPECT_FALSE(report->IsNew());
  // the name with a quote, a backslash and a line break is stored unchanged
  EXPECT_EQ(S(rowsOf()), "|" + std::string(OddName) + "|<r a='1'>\\ ü</r>");
  reports->Refresh();
  ASSERT_NE(reports->FindByName(QString::fromUtf8(OddName), TMetaReport::DatabaseReportKind),
            nullptr);

  // rename and a new template: the rename comes first
  report = reports->FindByName(QString::fromUtf8(OddName), TMetaReport::DatabaseReportKind);
  report->SetName("renamed");
  report->SetTemplate("<new/>");
  // The script holds one statement per line. The rename has to come first because the second
  // statement already looks for the row under its new name.
  const QStringList script = report->Script().split('\n');
  ASSERT_EQ(script.size(), 2);
  EXPECT_TRUE(script[0].startsWith("UPDATE brnreports SET repname = 'renamed' WHERE"));
  // The template is written as a hex literal: 3C 6E 65 77 2F 3E are the bytes of <new/>.
  EXPECT_TRUE(script[1].startsWith("UPDATE brnreports SET source = X'3C6E65772F3E' WHERE "
                                   "repname = 'renamed'"))
      << S(script[1]);
  ASSERT_TRUE(report->Commit());
  EXPECT_EQ(S(rowsOf()), "|renamed|<new/>");

  // a failing statement leaves the old values in the model
  ASSERT_EQ(S(scratch.Exec("INSERT INTO brnreports (repalias, repname, source) VALUES ('', "
                           "'taken', '')")),
            "");
  // Collides with the row just inserted, so the unique index on repname makes the UPDATE fail and
  // the commit throw. Afterwards the model must show "renamed" again with no pending change.
  report->SetName("taken");
  EXPECT_ANY_THROW(report->Commit());
  EXPECT_EQ(S(report->Name()), "renamed");
  EXPECT_FALSE(report->Modified());

  // a drop wins over everything else
  report->SetTemplate("<lost/>");
  // The pending template change must not appear in the script, since its row is about to go.
  report->AddModification(macDrop);
  EXPECT_EQ(S(report->Script()), "DELETE FROM brnreports WHERE repname = 'renamed';");
  ASSERT_TRUE(report->Commit());
  // Only the row inserted directly is left, with its empty alias and empty source.
  EXPECT_EQ(S(rowsOf()), "|taken|");
}

TEST(MySQLMetaReports, FileReportsAreWrittenMovedAndPutIntoTheTrash) {
  TESSALY_REQUIRE_MYSQL(server);
  ScratchDatabase scratch(server);
  QTemporaryDir home;
  ASSERT_TRUE(home.isValid());
  // the trash of the user's data folder, on the same disk as the reports
  const QByteArray oldData = qgetenv("XDG_DATA_HOME");
  ASSERT_TRUE(QDir().mkpath(home.filePath("data")));
  // The trash is expected below this folder, so the test can look into data/Trash/files without
  // touching the user's own trash.
  qputenv("XDG_DATA_HOME", home.filePath("data").toUtf8());
  // Puts the variable back in its destructor, so that also happens when an ASSERT leaves the test
  // early. An empty old value is treated like an unset one.
  struct Restore {
    QByteArray v;
    ~Restore() {
      if (v.isEmpty())
        qunsetenv("XDG_DATA_HOME");
      else
        qputenv("XDG_DATA_HOME", v);
    }
  } restore{oldData};
  const QString folder = home.filePath("reports/of db"); // made on the first write
  auto db = ConnectedModel(server, scratch.Name(), false);
  db->setProperty("ReportDir", folder);
  TMyReports *reports = db->MyReports();

  TMyReport *report = reports->Add();
  report->SetReportKind(TMetaReport::FileReportKind);
  report->TMetaNamedItem::SetName("first");
  report->SetTemplate("<first>ü</first>");
  // A file report has no SQL to show; its commit works on the file instead.
  EXPECT_EQ(S(report->Script()), "");
  ASSERT_TRUE(report->Commit());
  QFile first(folder + "/first.fr3");
  ASSERT_TRUE(first.open(QIODevice::ReadOnly));
  EXPECT_EQ(first.readAll().toStdString(), "<first>ü</first>");
  first.close();

  // Rename and new content go into one commit: afterwards the old path must be gone and the new
  // path must hold the new template, not the old one.
  report->SetName("second");
  report->SetTemplate("<second/>");
  ASSERT_TRUE(report->Commit());
  EXPECT_FALSE(QFileInfo::exists(folder + "/first.fr3"));
  QFile second(folder + "/second.fr3");
  ASSERT_TRUE(second.open(QIODevice::ReadOnly));
  EXPECT_EQ(second.readAll().toStdString(), "<second/>");
  second.close();
  reports->Refresh();
  ASSERT_EQ(reports->Count(), 1);
  report = reports->GetItems(0);
  EXPECT_EQ(S(report->Template()), "<second/>");

  report->AddModification(macDrop);
  ASSERT_TRUE(report->Commit());
  EXPECT_FALSE(QFileInfo::exists(folder + "/second.fr3"));
  // in the trash, not gone
  EXPECT_TRUE(QFileInfo::exists(home.filePath("data/Trash/files/second.fr3")));

  // a dropped entry freed before its commit takes its file along
  TMyReport *third = reports->Add();
  third->SetReportKind(TMetaReport::FileReportKind);
  third->TMetaNamedItem::SetName("third");
  third->SetTemplate("<third/>");
  ASSERT_TRUE(third->Commit());
  reports->Refresh();
  third = reports->FindByName("third", TMetaReport::FileReportKind);
  ASSERT_NE(third, nullptr);
  // Takes the entry out of the list as a pending deletion only: the file is still there, and the
  // rollback brings back the very same object.
  reports->Delete(reports->IndexOf(third), true);
  EXPECT_TRUE(QFileInfo::exists(folder + "/third.fr3"));
  db->Rollback(); // the entry comes back
  EXPECT_EQ(reports->FindByName("third", TMetaReport::FileReportKind), third);
  third->AddModification(macDrop);
  // No commit runs here; freeing the entry while its drop is pending is what removes the file. The
  // pointer must not be used afterwards.
  delete third;
  EXPECT_FALSE(QFileInfo::exists(folder + "/third.fr3"));

  // Without a connection nothing is written, and the commit says so.
  TMyReport *offline = reports->Add();
  offline->SetReportKind(TMetaReport::FileReportKind);
  offline->TMetaNamedItem::SetName("offline");
  offline->SetTemplate("<x/>");
  // The report is added while connected and the connection closed before the commit, so the commit
  // itself has to notice. After the failure the entry still counts as new.
  db->Disconnect();
  EXPECT_THROW(offline->Commit(), EMetaError);
  EXPECT_FALSE(QFileInfo::exists(folder + "/offline.fr3"));
  EXPECT_TRUE(offline->IsNew());
}

TEST(MySQLMetaReports, TheReportTableIsMadeAsTheWizardWritesIt) {
  TESSALY_REQUIRE_MYSQL(server);
  ScratchDatabase scratch(server);
  // Compares the statement word for word first; the rest of the test has a server run it and
  // checks the table that results.
  EXPECT_EQ(S(MyCreateReportTableSql()),
            "CREATE TABLE brnreports (id INTEGER AUTO_INCREMENT NOT NULL, repalias VARCHAR(100) "
            "NOT NULL, repname VARCHAR(100) NOT NULL, source LONGBLOB NOT NULL, PRIMARY KEY (id), "
            "UNIQUE INDEX ui_repname (repname)\n)ENGINE=MyISAM DEFAULT CHARACTER SET utf8mb4 "
            "COMMENT='Please do not modify this table!';");
  auto db = ConnectedModel(server, scratch.Name(), false);
  EXPECT_FALSE(db->MyReports()->IsReportTableAvailable());
  db->ExecBatch(MyCreateReportTableSql());
  // The same model answered false a moment ago, so the answer must follow the server and not be
  // remembered.
  EXPECT_TRUE(db->MyReports()->IsReportTableAvailable());
  const QString create = MariaDbClient(server, scratch.Name(), "SHOW CREATE TABLE brnreports");
  for (const char *part :
       {"`id` int(11) NOT NULL AUTO_INCREMENT", "`repalias` varchar(100) NOT NULL",
        "`repname` varchar(100) NOT NULL", "`source` longblob NOT NULL", "PRIMARY KEY (`id`)",
        "UNIQUE KEY `ui_repname` (`repname`)", "ENGINE=MyISAM",
        "COMMENT='Please do not modify this table!'"})
    EXPECT_TRUE(create.contains(QLatin1String(part))) << part << "\n" << S(create);
  // Compared in upper case, so the letter case in which the server prints the character set
  // doesn't matter.
  EXPECT_TRUE(create.toUpper().contains("DEFAULT CHARSET=UTF8MB4")) << S(create);
}

// Follows the bytes in both directions: written by a commit and seen by the separate client, then
// read back by a listing and by the refresh of a single report.
TEST(MySQLMetaReports, TemplatesOfAnyBytesRoundTripThroughTheTable) {
  TESSALY_REQUIRE_MYSQL(server);
  ScratchDatabase scratch(server);
  // a table of another default character set: the bytes still arrive as they are
  ASSERT_EQ(S(scratch.Exec(QString(MyCreateReportTableSql())
                               .replace("CHARACTER SET utf8mb4", "CHARACTER SET latin1"))),
            "");
  auto db = ConnectedModel(server, scratch.Name(), false);
  TMyReports *reports = db->MyReports();
  QByteArray binary;
  // Each byte value once, from 255 down to 0. With the 16 bytes appended below, the template is
  // 272 bytes long.
  for (int i = 0; i < 256; ++i)
    binary.append(char(255 - i)); // NUL, quotes, backslash, invalid UTF-8, all of them
  binary += QByteArray("<r>\xc3\xbc '\\\"</r>\r\n\x1a", 16);
  struct Case {
    const char *name;
    QByteArray bytes;
  };
  // For the empty case the client prints the name and a tab, and trimming removes the tab. That is
  // why the expected text below is trimmed too.
  const QList<Case> cases = {{"binary", binary},
                             {"empty", QByteArray()},
                             {"utf8", QByteArray("<report name=\"\xe2\x82\xac\"/>")}};
  for (const Case &c : cases) {
    TMyReport *report = reports->Add();
    report->SetReportKind(TMetaReport::DatabaseReportKind);
    report->TMetaNamedItem::SetName(c.name);
    report->SetTemplateBytes(c.bytes);
    ASSERT_TRUE(report->Commit()) << c.name;
    // the stored bytes, seen by a client of its own
    EXPECT_EQ(S(MariaDbClient(server, scratch.Name(),
                              QStringLiteral("SELECT repname, HEX(source) FROM brnreports WHERE "
                                             "repname = '%1'")
                                  .arg(c.name))),
              QString(QString::fromLatin1(c.name) + "\t" + c.bytes.toHex().toUpper())
                  .trimmed()
                  .toStdString());
  }
  // read back by the listing and by one report's refresh
  auto again = ConnectedModel(server, scratch.Name(), false);
  // This second model took no part in the commits, so the bytes it returns can only come from the
  // server.
  again->MyReports()->Refresh();
  for (const Case &c : cases) {
    TMyReport *report = again->MyReports()->FindByName(c.name, TMetaReport::DatabaseReportKind);
    ASSERT_NE(report, nullptr) << c.name;
    EXPECT_EQ(report->TemplateBytes(), c.bytes) << c.name;
    // Emptied first, so the following check passes only if the refresh really loads the bytes
    // again.
    report->ReportStream().Clear();
    report->Refresh();
    EXPECT_EQ(report->TemplateBytes(), c.bytes) << c.name;
  }
  // a new template of the binary report replaces the old bytes in place
  TMyReport *report = again->MyReports()->FindByName("binary", TMetaReport::DatabaseReportKind);
  // The first three bytes are 255, 254 and 253, so the client must answer FFFEFD and nothing more;
  // a longer answer would mean that part of the old 272 bytes survived.
  report->SetTemplateBytes(binary.left(3));
  ASSERT_TRUE(report->Commit());
  EXPECT_EQ(S(MariaDbClient(server, scratch.Name(),
                            "SELECT HEX(source) FROM brnreports WHERE repname = 'binary'")),
            binary.left(3).toHex().toUpper().toStdString());
}

TEST(MySQLMetaReports, AFileReportRenamedToItsOwnPathIsLeftAlone) {
  TESSALY_REQUIRE_MYSQL(server);
  ScratchDatabase scratch(server);
  QTemporaryDir home;
  ASSERT_TRUE(home.isValid());
  auto db = ConnectedModel(server, scratch.Name(), false);
  db->setProperty("ReportDir", home.path());
  WriteFile(home.filePath("kept.fr3"), "<kept/>");
  TMyReports *reports = db->MyReports();
  reports->Refresh();
  TMyReport *report = reports->FindByName("kept", TMetaReport::FileReportKind);
  ASSERT_NE(report, nullptr);
  // an old time on the file: a rewrite or a move would show
  const QDateTime old(QDate(2001, 2, 3), QTime(4, 5, 6));
  {
    // The time can be set only on an open file. The block closes it again before the commit runs.
    QFile f(home.filePath("kept.fr3"));
    ASSERT_TRUE(f.open(QIODevice::ReadWrite));
    ASSERT_TRUE(f.setFileTime(old, QFileDevice::FileModificationTime));
  }
  // renamed away and back: the old and the new path are one
  report->SetName("other");
  report->SetName("kept");
  // The two renames cancel out in the name but still count as a change, so the commit really does
  // meet a rename whose old and new path are equal.
  ASSERT_TRUE(report->Modified());
  ASSERT_TRUE(report->Commit());
  // An unchanged time shows that the commit did not write the file anew.
  EXPECT_EQ(QFileInfo(home.filePath("kept.fr3")).lastModified(), old);
  QFile kept(home.filePath("kept.fr3"));
  ASSERT_TRUE(kept.open(QIODevice::ReadOnly));
  EXPECT_EQ(kept.readAll().toStdString(), "<kept/>");
  // into a folder that is not there yet
  db->setProperty("ReportDir", home.filePath("new/folder"));
  // The folder is switched on the live model, and the commit below has to create both missing
  // levels, new and folder.
  TMyReport *moved = reports->Add();
  moved->SetReportKind(TMetaReport::FileReportKind);
  moved->TMetaNamedItem::SetName("moved");
  // The length is given because the constructor would otherwise stop at the leading NUL and
  // produce an empty template.
  moved->SetTemplateBytes(QByteArray("\x00\xff", 2));
  ASSERT_TRUE(moved->Commit());
  QFile file(home.filePath("new/folder/moved.fr3"));
  ASSERT_TRUE(file.open(QIODevice::ReadOnly));
  EXPECT_EQ(file.readAll(), QByteArray("\x00\xff", 2));
}
