#include "tests/metadata/MySQLMetaObjectsSupport.h"

#include <QDir>
#include <QTemporaryDir>

using namespace mysqlmeta_test;
using tessaly::test::ScratchDatabase;

namespace {

const char *const ReportTableSql =
    "CREATE TABLE brnreports (id INTEGER AUTO_INCREMENT NOT NULL, repalias VARCHAR(100) NOT "
    "NULL, repname VARCHAR(100) NOT NULL, source LONGBLOB NOT NULL, PRIMARY KEY (id), UNIQUE "
    "INDEX ui_repname (repname)) ENGINE=MyISAM DEFAULT CHARACTER SET UTF8 COMMENT='Please do "
    "not modify this table!'";

void WriteFile(const QString &path, const QByteArray &bytes) {
  QFile f(path);
  ASSERT_TRUE(f.open(QIODevice::WriteOnly));
  f.write(bytes);
}

QString ReportsText(TMyReports *reports) {
  QStringList out;
  for (int i = 0; i < reports->Count(); ++i) {
    TMyReport *r = reports->GetItems(i);
    out << QStringLiteral("%1|%2|%3").arg(r->ReportKind()).arg(r->Name(), r->Template());
  }
  return out.join(QLatin1Char('\n'));
}

const char *const OddName = "it's a \\ report\nline";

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
  ASSERT_TRUE(QDir(folder.path()).mkdir("sub.fr3"));

  auto db = ConnectedModel(server, scratch.Name(), false);
  db->setProperty("ReportDir", folder.path());
  TMyReports *reports = db->MyReports();
  ASSERT_NE(reports, nullptr);
  EXPECT_EQ(static_cast<TMetaReports *>(reports), db->Reports());
  EXPECT_TRUE(reports->IsReportTableAvailable());
  reports->Refresh();
  EXPECT_FALSE(reports->AccessDeniedToMetadata());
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
    ADD_FAILURE() << "a missing file loaded";
  } catch (const EFileReport &e) {
    EXPECT_EQ(S(e.Message()),
              S("Report file \"" + folder.filePath("file one.fr3") + "\" doesn't exist."));
  }
  reports->RefreshNames();
  EXPECT_EQ(reports->FindByName("file one", TMetaReport::FileReportKind), nullptr);
  EXPECT_EQ(reports->FindByName("plain", TMetaReport::FileReportKind), filePlain);
  EXPECT_EQ(reports->Count(), 3);

  // Not connected, the list stays as it is.
  db->Disconnect();
  reports->Refresh();
  EXPECT_EQ(reports->Count(), 3);
  EXPECT_FALSE(reports->IsReportTableAvailable());
}

TEST(MySQLMetaReports, ReportNamesNeverLeaveTheReportFolder) {
  TMyDatabase db;
  db.setProperty("ReportDir", QStringLiteral("/tmp/reports"));
  TMyReport *report = db.MyReports()->Add();
  report->SetReportKind(TMetaReport::FileReportKind);
  for (const char *name : {"../escape", "a/b", "..", ".", ""}) {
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
  ASSERT_EQ(S(account.Error()), "");
  // the account sees the table but may not read it
  ASSERT_EQ(
      S(account.Grant("INSERT ON " + QuoteMySqlQualifiedName({scratch.Name(), "brnreports"}))), "");
  auto limited = ConnectedModel(server, scratch.Name(), false, account.User(), account.Password());
  limited->setProperty("ReportDir", folder.path());
  EXPECT_TRUE(limited->MyReports()->IsReportTableAvailable());
  limited->MyReports()->Refresh();
  EXPECT_TRUE(limited->MyReports()->AccessDeniedToMetadata());
  EXPECT_EQ(S(ReportsText(limited->MyReports())), "32|on disk|<x/>");
  EXPECT_FALSE(limited->Broken()) << S(limited->BrokenReason());
}
