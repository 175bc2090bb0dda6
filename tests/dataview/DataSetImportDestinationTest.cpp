// A text import into a live dataset of the grid: the rows go to the server
// in blocks by the import's commit count, equal what LOAD DATA makes of the
// same rows, and a refused row is the error of its own line.

#include "tests/dataview/DataViewTestSupport.h"

#include "dataaccess/dataset/ZMySqlQuery.h"
#include "dataaccess/direct/ZMySqlCon.h"
#include "dataaccess/direct/ZMySqlTr.h"
#include "dataview/DataSetImportDestination.h"
#include "importlib/Infeed3ASCII.h"

#include <QTemporaryFile>

using namespace dataview_test;

namespace {

class ImportDestinationTest : public FrameTest {
protected:
  // CHECKSUM TABLE returns the table name and the checksum. The name is cut off at the tab, since
  // it would make two equal tables differ. If no row comes back the result is an empty string.
  QString Checksum(const QString &table) {
    return Rows(QStringLiteral("CHECKSUM TABLE ") + table).value(0).section(u'\t', 1);
  }
};

} // namespace

TEST_F(ImportDestinationTest, LiveImportEqualsLoadDataAndReportsTheRefusedLine) {
  // The CHECK constraint makes the server itself refuse one row, so the error arises during the
  // insert and not while the text is parsed.
  const QString columns =
      QStringLiteral("(id INT PRIMARY KEY, name VARCHAR(30), amount DECIMAL(24,6), day DATE, "
                     "CHECK (name <> 'refused')) ENGINE=InnoDB CHARACTER SET utf8mb4");
  Exec(QStringLiteral("CREATE TABLE imp ") + columns);
  Exec(QStringLiteral("CREATE TABLE ref ") + columns);
  constexpr int Count = 2500, Refused = 1777;
  QTemporaryFile all, kept;
  ASSERT_TRUE(all.open());
  ASSERT_TRUE(kept.open());
  for (int i = 1; i <= Count; ++i) {
    const QByteArray line =
        QByteArray::number(i) + ",\"" +
        (i == Refused ? QByteArray("refused") : "name " + QByteArray::number(i) + " \xc3\xa9") +
        "\"," + QByteArray::number(i * 1234567LL) + "." + QByteArray::number(100000 + i % 900000) +
        ",2024-05-" + QByteArray::number(10 + i % 20) + "\n";
    all.write(line);
    if (i != Refused)
      kept.write(line);
  }
  // Both files are read back by name, so rows still in the write buffer would be missing from the
  // import.
  all.flush();
  kept.flush();
  ASSERT_EQ(S(LoadDataLocal(Server, Scratch->Name(), QStringLiteral("ref"), kept.fileName(),
                            QStringLiteral("FIELDS TERMINATED BY ',' OPTIONALLY ENCLOSED BY '\"' "
                                           "LINES TERMINATED BY '\\n'"))),
            "");

  // The objects refer to each other by pointer. Declared in this order, they are destroyed in
  // reverse, each before the one it depends on.
  TZMySqlDatabase database;
  database.SetHost(Server.Host);
  database.SetPort(QString::number(Server.Port));
  database.SetLogin(Server.User);
  database.SetPassword(Server.Password);
  database.SetDatabase(Scratch->Name());
  database.SetClientCharset(myctUtf8mb4);
  TZMySqlTransact transact;
  transact.SetDatabase(&database);
  transact.Connect();
  TZMySqlQuery query;
  query.SetDatabase(&database);
  query.SetTransaction(&transact);
  query.SetRequestLive(true);
  query.SetSql(QStringLiteral("SELECT * FROM imp"));
  query.Open();
  TDataSetImportDestination destination(&query);
  TInfeed3ASCII importer;
  importer.SetImportDestination(TInfeedDestination::DataSet);
  importer.SetDataSet(&destination);
  importer.SetFileName(all.fileName());
  importer.SetComma(',');
  importer.SetEncoding(TZfdCharsetType::ctUtf8);
  // Each entry maps a table field to a column position in the file, counted from 1.
  importer.SetMap({"id=1", "name=2", "amount=3", "day=4"});
  importer.Formats().SetShortDateFormat(QStringLiteral("yyyy-mm-dd"));
  importer.Formats().SetDateSeparator(u'-');
  importer.SetErrorLog(true);
  importer.SetCommitRecCount(1000);
  TStatementLog log;
  // Each commit finds the rows before it written.
  QStringList countsAtCommit;
  importer.OnNeedCommit = [&](TInfeed3 *) {
    transact.Commit();
    countsAtCommit << Rows(QStringLiteral("SELECT COUNT(*) FROM imp")).value(0);
  };
  importer.Execute();
  EXPECT_EQ(importer.ImportedRecs(), Count - 1);
  // This has to be an ASSERT, because the checks below index the first error.
  ASSERT_EQ(importer.Errors().size(), 1);
  EXPECT_TRUE(importer.Errors()[0].contains(QStringLiteral("Line %1:").arg(Refused)))
      << S(importer.Errors()[0]);
  EXPECT_TRUE(importer.Errors()[0].contains(QStringLiteral("CONSTRAINT")))
      << S(importer.Errors()[0]);
  EXPECT_EQ(countsAtCommit, QStringList({"1000", "1999", "2499"}));
  EXPECT_EQ(query.RecordCount(), Count - 1);
  EXPECT_EQ(Checksum(QStringLiteral("imp")), Checksum(QStringLiteral("ref")));
  // Two failed checksum queries would both be empty and compare equal above.
  EXPECT_FALSE(Checksum(QStringLiteral("imp")).isEmpty());
  // One statement per row would log about 2500 inserts; staying below 40 shows that rows are sent
  // many at a time, even around the refused line.
  EXPECT_LT(log.Matching(QStringLiteral("INSERT INTO")).size(), 40);
  query.Close();
}
