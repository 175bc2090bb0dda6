/*
 * Runs TInfeed3ASCII from a small text file to its destination and checks everything a caller can
 * observe. A typical test writes the file, binds it to an in-memory table with Prepare, sets
 * options and handlers, calls Execute, and then compares rows, counters, error texts or log text.
 * Handlers capture locals of the test by reference, so those locals must live until Execute
 * returns. Data flows from file columns through the map to named fields; a failure ends as a null
 * value, a cancelled row or an exception, and the tests keep these three outcomes apart.
 */
#include "tests/importlib/ImportFixture.h"

#include "platform/rtl/Streams.h"

#include <QRegularExpression>

#include <thread>

namespace {

// The field names are the contract with PeopleMap: a map entry that names a field missing here
// stops the run before it reads a row.
TMemoryDataSet People() {
  return TMemoryDataSet({{"id", TInfeedFieldType::ftInteger},
                         {"name", TInfeedFieldType::ftWideString},
                         {"score", TInfeedFieldType::ftFloat}});
}

// Each entry reads "field=column" with file columns counted from 1, so in "1,Ann,2.5" the entry
// name=2 picks Ann.
const QStringList PeopleMap{"id=1", "name=2", "score=3"};

} // namespace

class Infeed3 : public ImportFixture {};

// Each step repairs just the setting the previous message complained about, so the next message
// shows which check comes next. The steps build on one another; moving one changes the messages of
// those after it.
TEST_F(Infeed3, ValidatesSettingsInOrderWithExactTexts) {
  TMemoryDataSet table = People();
  const QString file = Write("p.csv", "1,Ann,2.5\n");
  TInfeed3ASCII importer;
  EXPECT_EQ(ErrorOf([&] { importer.Execute(); }), QStringLiteral("DataSet is not defined"));
  importer.SetDataSet(&table);
  EXPECT_EQ(ErrorOf([&] { importer.Execute(); }), QStringLiteral("File name is not specified"));
  // This path is never written, so the name is set but the file is absent. The real file takes its
  // place in the next step to let the map check be reached.
  importer.SetFileName(FDir.filePath("none.csv"));
  EXPECT_EQ(ErrorOf([&] { importer.Execute(); }),
            QStringLiteral("File %1 does not exist").arg(FDir.filePath("none.csv")));
  importer.SetFileName(file);
  EXPECT_EQ(ErrorOf([&] { importer.Execute(); }), QStringLiteral("Map is empty"));
  // The entry id=1 matches a field and age does not, so the message has to name the entry at fault
  // and not the map as a whole.
  importer.SetMap({"id=1", "age=2"});
  EXPECT_EQ(
      ErrorOf([&] { importer.Execute(); }),
      QStringLiteral("Column age is defined in the MAP is not found in the import destination"));
  importer.SetMap(PeopleMap);
  // The keys are demanded here because Update has to find existing rows. The valid map goes back
  // in first, or its own message would appear instead.
  importer.SetImportMode(TInfeedMode::Update);
  EXPECT_EQ(ErrorOf([&] { importer.Execute(); }), QStringLiteral("Key columns are not defined"));
  importer.SetKeyColumns({"code"});
  EXPECT_EQ(ErrorOf([&] { importer.Execute(); }),
            QStringLiteral("Key column code is not found in the import destination"));
  importer.SetKeyColumns({"id"});
  // The field name is good, but "x" is no column number, which gives a different message from an
  // unknown field.
  importer.SetMap({"id=1", "name=x"});
  EXPECT_EQ(ErrorOf([&] { importer.Execute(); }), QStringLiteral("Missing definition of map"));
  // The map is still the broken one from the step above, yet the message is about the destination.
  // The destination object is therefore checked before the column numbers of the map.
  importer.SetImportDestination(TInfeedDestination::ListView);
  EXPECT_EQ(ErrorOf([&] { importer.Execute(); }), QStringLiteral("ListView is not defined"));
  importer.SetImportDestination(TInfeedDestination::StringGrid);
  EXPECT_EQ(ErrorOf([&] { importer.Execute(); }), QStringLiteral("StrinGrid is not defined"));
  // Nothing was opened or written.
  EXPECT_TRUE(table.Rows.empty());
  // A refused run must not touch the table's disable count, since no matching enable would follow.
  EXPECT_EQ(table.DisableCount, 0);
}

// One field per kind of value: the first file row fills all nine, the second leaves most of them
// empty to show what becomes null.
TEST_F(Infeed3, ImportsTypedValuesIntoTheDataSet) {
  TMemoryDataSet table({{"id", F::ftInteger},
                        {"name", F::ftWideString},
                        {"price", F::ftFloat},
                        {"born", F::ftDate},
                        {"active", F::ftBoolean},
                        {"big", F::ftLargeint},
                        {"amount", F::ftCurrency},
                        {"stamp", F::ftDateTime},
                        {"data", F::ftBlob}});
  // The comma separates columns here, so amounts with a decimal comma have to be quoted. The
  // second row still holds nine values, most of them empty.
  const QString file = Write("t.csv", "1,Ann,\"1 234,5\",2021/03/15,yes,9000000000,\"12 000,25\","
                                      "2021/03/15 10:20:30,SGVsbG8=\n"
                                      "2,Null,,,no,,,,\n");
  TInfeed3ASCII importer;
  Prepare(importer, table, file,
          {"id=1", "name=2", "price=3", "born=4", "active=5", "big=6", "amount=7", "stamp=8",
           "data=9"});
  // With a blank for thousands and a comma for decimals, "1 234,5" reads as 1234.5 and "12 000,25"
  // as 12000.25.
  importer.Formats().SetThousandSeparator(QLatin1Char(' '));
  importer.Formats().SetDecimalSeparator(QLatin1Char(','));
  importer.Formats().SetDateSeparator(QLatin1Char('/'));
  importer.Formats().BooleanTrue().append(QStringLiteral("yes"));
  importer.Formats().BooleanFalse().append(QStringLiteral("no"));
  // SGVsbG8= is the Base64 form of Hello, so the check of the data field below depends on this
  // switch.
  importer.SetDecodeBase64Blobs(true);
  EXPECT_TRUE(importer.Execute());
  ASSERT_EQ(table.Rows.size(), 2u);
  EXPECT_EQ(table.Value(0, "id"), QVariant(qint64(1)));
  EXPECT_EQ(table.Value(0, "name"), QVariant(QStringLiteral("Ann")));
  EXPECT_EQ(table.Value(0, "price"), QVariant(1234.5));
  EXPECT_EQ(table.Value(0, "born"), QVariant(QDate(2021, 3, 15)));
  EXPECT_EQ(table.Value(0, "active"), QVariant(true));
  // Nine billion does not fit in 32 bits, so a narrowing step on the way to the field would show
  // up here.
  EXPECT_EQ(table.Value(0, "big"), QVariant(qint64(9000000000)));
  EXPECT_EQ(table.Value(0, "amount"), QVariant(12000.25));
  EXPECT_EQ(table.Value(0, "stamp"),
            QVariant(QDateTime(QDate(2021, 3, 15), QTime(10, 20, 30), Qt::UTC)));
  EXPECT_EQ(table.Value(0, "data"), QVariant(QByteArray("Hello")));
  // A null text and empty texts of typed fields become NULL.
  for (const char *field : {"name", "price", "born", "big", "amount", "stamp"})
    EXPECT_TRUE(table.Value(1, field).isNull()) << field;
  // The word "no" is in the list of false words, so this field gets a real value. That is why the
  // loop above leaves it out.
  EXPECT_EQ(table.Value(1, "active"), QVariant(false));
  EXPECT_EQ(importer.ImportedRecs(), 2);
  EXPECT_FALSE(importer.HasErrors());
  // One run disables the table once and enables it once; the two counts have to stay paired.
  EXPECT_EQ(table.DisableCount, 1);
  EXPECT_EQ(table.EnableCount, 1);
}

// Uses all 256 byte values, among them zero, line breaks and quotes, so a detour through a text
// conversion or a stop at a zero byte would change the result.
TEST_F(Infeed3, BinaryValuesKeepEveryByte) {
  TMemoryDataSet table({{"data", F::ftBlob}});
  QByteArray all;
  for (int i = 0; i < 256; ++i)
    all.append(char(i));
  // The Base64 alphabet has no comma, quote or line break, so the value needs no quoting in the
  // file.
  const QString file = Write("b.csv", all.toBase64() + "\n");
  TInfeed3ASCII importer;
  Prepare(importer, table, file, {"data=1"});
  importer.SetDecodeBase64Blobs(true);
  importer.Execute();
  ASSERT_EQ(table.Rows.size(), 1u);
  EXPECT_EQ(table.Value(0, "data").toByteArray(), all);
}

// Separates value errors from row errors: "maybe" and "abc" cannot be converted, so those fields
// become null, but their rows are still written.
TEST_F(Infeed3, AValueThatFailsBecomesNullAndTheRunReportsErrors) {
  TMemoryDataSet table = People();
  const QString file = Write("v.csv", "yes,Ann,1\nmaybe,Bob,2\n3,Cy,abc\n");
  TInfeed3ASCII importer;
  Prepare(importer, table, file, PeopleMap);
  // The true words also serve integer fields: "yes" arrives in id as 1, while "maybe" is in no
  // list set here and fails.
  importer.Formats().BooleanTrue().append(QStringLiteral("yes"));
  QStringList errors;
  int advanced = 0;
  // LastError is read inside the handler because the next failure replaces it; collecting the
  // texts keeps both.
  importer.OnError = [&](TInfeed3 *Sender, TInfeedStage Stage) {
    EXPECT_EQ(Stage, TInfeedStage::Import);
    errors.append(Sender->LastError());
  };
  importer.OnImportErrorAdv = [&](TInfeed3 *) { ++advanced; };
  importer.Execute();
  ASSERT_EQ(table.Rows.size(), 3u);
  EXPECT_EQ(table.Value(0, "id"), QVariant(qint64(1)));
  EXPECT_TRUE(table.Value(1, "id").isNull());
  EXPECT_EQ(table.Value(1, "name"), QVariant(QStringLiteral("Bob")));
  EXPECT_TRUE(table.Value(2, "score").isNull());
  // All three rows count as imported even though two of them lost a value. The failures are
  // counted apart, in ValueErrorCount.
  EXPECT_EQ(importer.ImportedRecs(), 3);
  EXPECT_EQ(importer.ValueErrorCount(), 2);
  EXPECT_TRUE(importer.HasErrors());
  EXPECT_EQ(advanced, 2);
  // This has to stop the test on a mismatch, because the checks below index into the list.
  ASSERT_EQ(errors.size(), 2);
  // The time of day differs from run to run, so the pattern fixes only its shape, two digits three
  // times and then three for milliseconds. The anchors still pin the rest of the message from end
  // to end.
  EXPECT_TRUE(QRegularExpression(
                  QStringLiteral("^\\d\\d:\\d\\d:\\d\\d:\\d\\d\\d - Line 2: \"maybe\" is not "
                                 "valid integer value\\.$"))
                  .match(errors[0])
                  .hasMatch())
      << errors[0].toStdString();
  EXPECT_TRUE(
      errors[1].endsWith(QStringLiteral(" - Line 3: 'abc' is not a valid floating point value")))
      << errors[1].toStdString();
}

// Runs the same three file rows through each listed mode against the same two starting rows, so
// differences in the result come from the mode and the duplicates switch alone.
TEST_F(Infeed3, AppliesImportModesWithKeyLookup) {
  struct Case {
    TInfeedMode mode;
    // Decides the fate of a row with a new key but known contents: the file's 4 Ann is inserted by
    // InsertNew when this is true and left out when it is false, because 1 Ann is already there.
    bool allowDuplicates;
    QList<QStringList> expected; // id, name after the run
  };
  // The table holds 1 Ann and 2 Bob; the file brings 2 Bobby, 3 Cy and 4 Ann.
  const Case cases[] = {
      {TInfeedMode::InsertAll,
       true,
       {{"1", "Ann"}, {"2", "Bob"}, {"2", "Bobby"}, {"3", "Cy"}, {"4", "Ann"}}},
      {TInfeedMode::InsertNew, true, {{"1", "Ann"}, {"2", "Bob"}, {"3", "Cy"}, {"4", "Ann"}}},
      {TInfeedMode::InsertNew, false, {{"1", "Ann"}, {"2", "Bob"}, {"3", "Cy"}}},
      {TInfeedMode::Update, true, {{"1", "Ann"}, {"2", "Bobby"}}},
      {TInfeedMode::UpdateOrInsert,
       true,
       {{"1", "Ann"}, {"2", "Bobby"}, {"3", "Cy"}, {"4", "Ann"}}},
      {TInfeedMode::Delete, true, {{"1", "Ann"}}},
      {TInfeedMode::DeleteOrInsert, false, {{"1", "Ann"}, {"3", "Cy"}}},
  };
  // The rows cover three situations: key 2 exists with another name, 3 Cy is new in both columns,
  // and 4 Ann has a new key with a name the table already holds.
  const QString file = Write("m.csv", "2,Bobby\n3,Cy\n4,Ann\n");
  for (const Case &c : cases) {
    // Table and importer are built anew for each case, since a run changes the rows the next case
    // would start from.
    TMemoryDataSet table({{"id", F::ftInteger}, {"name", F::ftWideString}});
    table.AddRow({1, "Ann"});
    table.AddRow({2, "Bob"});
    TInfeed3ASCII importer;
    Prepare(importer, table, file, {"id=1", "name=2"});
    importer.SetImportMode(c.mode);
    // The key is set for InsertAll too, which does not use it to match: 2 Bobby ends up beside 2
    // Bob.
    importer.SetKeyColumns({"id"});
    importer.SetAllowDuplicates(c.allowDuplicates);
    // The comparison below depends on row order, and the expected lists put new rows after the
    // existing ones.
    importer.SetAddType(TInfeedAddType::Append);
    importer.Execute();
    QList<QStringList> rows;
    for (const auto &row : table.Rows)
      rows.append({row[0].toString(), row[1].toString()});
    EXPECT_EQ(rows, c.expected) << "mode " << int(c.mode) << " duplicates " << c.allowDuplicates;
    // The counter follows the file rows that were handled, not the rows written. Update changes a
    // single row here and still reports 3.
    EXPECT_EQ(importer.ImportedRecs(), 3) << int(c.mode);
    EXPECT_FALSE(importer.HasErrors());
  }
}

// The stored key is 1000 and "x", the file has "1 000" and "X". Finding the row takes both the
// removal of the blank and a match that ignores case.
TEST_F(Infeed3, LocatesByTwoKeysWithoutBlanksInNumbers) {
  TMemoryDataSet table({{"a", F::ftInteger}, {"b", F::ftWideString}, {"v", F::ftWideString}});
  table.AddRow({1000, "x", "old"});
  const QString file = Write("k.csv", "1 000,X,new\n");
  TInfeed3ASCII importer;
  Prepare(importer, table, file, {"a=1", "b=2", "v=3"});
  // Makes the point the thousand separator, so the blank in "1 000" is not covered by the format
  // settings and has to be removed for the key on its own account.
  importer.Formats().SetThousandSeparator(QLatin1Char('.'));
  importer.SetImportMode(TInfeedMode::Update);
  importer.SetKeyColumns({"a", "b"});
  QString fields;
  // The handler sees the lookup before it happens: field names joined with semicolons, and the
  // values in the same order, still as text.
  importer.OnDestinationLocate = [&](TInfeed3 *, const QStringList &, TInfeedRow *,
                                     QString &KeyFields, QVariant &KeyValues) {
    fields = KeyFields;
    EXPECT_EQ(KeyValues.toList(), (QVariantList{"1000", "X"}));
  };
  importer.Execute();
  EXPECT_EQ(fields, QStringLiteral("a;b"));
  // The count staying at one shows that the row was found and changed, not added a second time.
  ASSERT_EQ(table.Rows.size(), 1u);
  EXPECT_EQ(table.Value(0, "v"), QVariant(QStringLiteral("new")));
}

// Commit requests come from two sources, the running count and the end of the run, and the two
// must not both fire for the same row.
TEST_F(Infeed3, RequestsCommitsByCountAndAtTheEnd) {
  const QString file = Write("c.csv", "1\n2\n3\n4\n5\n6\n7\n");
  struct Case {
    int commitRecCount;
    bool afterDone;
    QList<int> expected; // ImportedRecs at each request
  };
  // With 3 and seven rows, requests come at 3 and 6, and the end adds one for the remaining row.
  // Asking only after the end leaves 7 alone. With 7 the count and the end coincide and give one
  // request, and 0 gives none.
  const Case cases[] = {{3, false, {3, 6, 7}}, {3, true, {7}}, {7, false, {7}}, {0, false, {}}};
  for (const Case &c : cases) {
    TMemoryDataSet table({{"id", F::ftInteger}});
    TInfeed3ASCII importer;
    Prepare(importer, table, file, {"id=1"});
    importer.SetCommitRecCount(c.commitRecCount);
    importer.SetCommitAfterDone(c.afterDone);
    QList<int> requests;
    importer.OnNeedCommit = [&](TInfeed3 *Sender) { requests.append(Sender->ImportedRecs()); };
    importer.Execute();
    EXPECT_EQ(requests, c.expected) << c.commitRecCount << " " << c.afterDone;
  }
}

TEST_F(Infeed3, CancelsBeforeAndDuringARun) {
  const QString file = Write("c.csv", "1\n2\n3\n4\n5\n6\n");
  {
    // A cancel before the run is cleared when the run starts.
    TMemoryDataSet table({{"id", F::ftInteger}});
    TInfeed3ASCII importer;
    Prepare(importer, table, file, {"id=1"});
    importer.Cancel();
    importer.Execute();
    EXPECT_EQ(table.Rows.size(), 6u);
    EXPECT_FALSE(importer.Canceled());
  }
  {
    TMemoryDataSet table({{"id", F::ftInteger}});
    TInfeed3ASCII importer;
    Prepare(importer, table, file, {"id=1"});
    // Four is above the two rows imported before the cancellation, so no request by count can
    // occur. A call seen here could only be the one at the end.
    importer.SetCommitRecCount(4);
    int commits = 0;
    importer.OnNeedCommit = [&](TInfeed3 *) { ++commits; };
    // The counter is already raised when this handler runs. A cancel at 2 therefore leaves two
    // written rows and stops before the third.
    importer.OnImportRecord = [&](TInfeed3 *Sender) {
      if (Sender->ImportedRecs() == 2)
        Sender->Cancel();
    };
    importer.Execute();
    EXPECT_EQ(table.Rows.size(), 2u);
    EXPECT_TRUE(importer.Canceled());
    EXPECT_EQ(commits, 0) << "no final commit request after a cancellation";
  }
  {
    // A handler may refuse the cancellation.
    TMemoryDataSet table({{"id", F::ftInteger}});
    TInfeed3ASCII importer;
    Prepare(importer, table, file, {"id=1"});
    int asked = 0;
    // Setting Continue withdraws the cancellation: the flag is down again after the run and all
    // six rows arrive.
    importer.OnImportCancel = [&](TInfeed3 *, bool &Continue) {
      ++asked;
      Continue = true;
    };
    importer.OnImportRecord = [&](TInfeed3 *Sender) {
      // The condition holds for one row only, so Cancel is called once and the count of questions
      // can be checked exactly.
      if (Sender->ImportedRecs() == 1)
        Sender->Cancel();
    };
    importer.Execute();
    EXPECT_EQ(table.Rows.size(), 6u);
    EXPECT_EQ(asked, 1);
    EXPECT_FALSE(importer.Canceled());
  }
}

// Cancel is called while Execute is working on another thread; the run has to stop between rows
// and leave table and counter in agreement.
TEST_F(Infeed3, CancelFromAnotherThreadStopsTheRun) {
  QByteArray bytes;
  // The file is this long so that the cancel arrives well before the last row; the check for fewer
  // than 200000 rows depends on it.
  for (int i = 0; i < 200000; ++i)
    bytes += QByteArray::number(i) + "\n";
  const QString file = Write("big.csv", bytes);
  TMemoryDataSet table({{"id", F::ftInteger}});
  TInfeed3ASCII importer;
  Prepare(importer, table, file, {"id=1"});
  // The flag is shared by two threads, hence atomic. The canceller waits for the first record
  // because a cancel issued before the run starts would be cleared.
  std::atomic<bool> started{false};
  importer.OnImportRecord = [&](TInfeed3 *) { started.store(true); };
  std::thread canceller([&] {
    while (!started.load())
      std::this_thread::yield();
    importer.Cancel();
  });
  importer.Execute();
  // The thread uses locals of this test and must be joined before they go away; destroying a
  // std::thread that is still joinable ends the program.
  canceller.join();
  EXPECT_TRUE(importer.Canceled());
  EXPECT_LT(table.Rows.size(), 200000u);
  // A row in progress when the cancel arrives is either finished and counted or not begun, so the
  // two numbers match wherever the run stops.
  EXPECT_EQ(static_cast<int>(table.Rows.size()), importer.ImportedRecs());
}

TEST_F(Infeed3, WritesTheErrorLog) {
  TMemoryDataSet table({{"id", F::ftInteger, true}, {"name", F::ftWideString}});
  const QString file = Write("e.csv", "1,a\n,b\n2,c\n,d\n,e\n");
  // The folders logs/sub are not created by the test, so the run has to make them before it can
  // open the log.
  const QString log = FDir.filePath("logs/sub/import.log");
  TInfeed3ASCII importer;
  Prepare(importer, table, file, {"id=1", "name=2"});
  importer.SetErrorLog(true);
  importer.SetErrorLogFileName(log);
  int rowErrors = 0;
  importer.OnImportError = [&](TInfeed3 *) { ++rowErrors; };
  importer.Execute();
  EXPECT_EQ(table.Rows.size(), 2u);
  EXPECT_EQ(table.CancelCount, 3) << "the failed inserts are cancelled";
  EXPECT_EQ(rowErrors, 3);
  EXPECT_EQ(importer.ErrorRecs(), 3);
  EXPECT_EQ(importer.ImportedRecs(), 2);
  const QStringList lines = ReadFile(log).split(QStringLiteral("\r\n"));
  const QString time = QStringLiteral("\\d\\d:\\d\\d:\\d\\d:\\d\\d\\d");
  // An empty entry stands for an empty line. The log closes with two line breaks, which the split
  // turns into the last two empty entries.
  const QStringList patterns{
      QStringLiteral("^.+ - Import process started$"),
      QString(),
      QStringLiteral("^%1 - Line 2: Field 'id' must have a value$").arg(time),
      QStringLiteral("^%1 - Line 4: Field 'id' must have a value$").arg(time),
      QStringLiteral("^%1 - Line 5: Field 'id' must have a value$").arg(time),
      QString(),
      QStringLiteral("^.+ - Import process finished$"),
      QStringLiteral("^3 error\\(s\\) found$"),
      QString(),
      QString()};
  // Equal sizes are required before the loop, which uses one index for both lists.
  ASSERT_EQ(lines.size(), patterns.size()) << ReadFile(log).toStdString();
  for (qsizetype i = 0; i < lines.size(); ++i) {
    if (patterns[i].isEmpty())
      EXPECT_TRUE(lines[i].isEmpty()) << i;
    else
      EXPECT_TRUE(QRegularExpression(patterns[i]).match(lines[i]).hasMatch())
          << i << ": " << lines[i].toStdString();
  }
  EXPECT_EQ(importer.Errors().size(), 3);

  // A clean run rewrites our own log and asks the window to show it.
  QString shown;
  TMemoryDataSet clean({{"id", F::ftInteger, true}, {"name", F::ftWideString}});
  TInfeed3ASCII second;
  // A second importer writes to the same log path. The start line must then occur once, which
  // shows that the earlier log was replaced and not extended.
  Prepare(second, clean, Write("ok.csv", "1,a\n"), {"id=1", "name=2"});
  second.SetErrorLog(true);
  second.SetErrorLogFileName(log);
  second.SetShowErrorLog(true);
  // The handler receives the log's name even though this run had no errors.
  second.OnShowErrorLog = [&](TInfeed3 *, const QString &FileName) { shown = FileName; };
  second.Execute();
  EXPECT_EQ(shown, log);
  const QString text = ReadFile(log);
  EXPECT_TRUE(text.endsWith(QStringLiteral(" - Import process finished\r\nNo error found\r\n\r\n")))
      << text.toStdString();
  EXPECT_EQ(text.count(QStringLiteral("Import process started")), 1);
}

TEST_F(Infeed3, ErrorLogNeverDestroysForeignFilesAndIsCreatedWhenMissing) {
  const QString file = Write("ok.csv", "1\n");
  {
    const QString log = FDir.filePath("append.log");
    TMemoryDataSet table({{"id", F::ftInteger}});
    TInfeed3ASCII importer;
    Prepare(importer, table, file, {"id=1"});
    importer.SetErrorLog(true);
    // With rewriting off, two runs of the same importer leave two start lines in one file.
    importer.SetRewriteErrorLogFile(false);
    importer.SetErrorLogFileName(log);
    importer.Execute();
    importer.Execute();
    EXPECT_EQ(ReadFile(log).count(QStringLiteral("Import process started")), 2);
  }
  {
    // The rewrite setting is left alone here, as in WritesTheErrorLog, where an earlier log was
    // replaced. This file did not come from an importer, so its text must stay and the log goes
    // behind it.
    const QString notes = Write("notes.txt", "my precious notes\n");
    TMemoryDataSet table({{"id", F::ftInteger}});
    TInfeed3ASCII importer;
    Prepare(importer, table, file, {"id=1"});
    importer.SetErrorLog(true);
    importer.SetErrorLogFileName(notes);
    importer.Execute();
    const QString text = ReadFile(notes);
    EXPECT_TRUE(text.startsWith(QStringLiteral("my precious notes\n"))) << text.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("No error found")));
  }
}

// Of the four file rows, 1 and 3 are written, the one with only a comma is skipped as empty, and
// the one named skip is refused by a handler. Each counter below treats these cases differently.
TEST_F(Infeed3, EmptyRowsRefusedRowsAndRowEvents) {
  TMemoryDataSet table({{"id", F::ftInteger}, {"name", F::ftWideString}});
  const QString file = Write("r.csv", "1,a\n,\n2,skip\n3,c\n");
  TInfeed3ASCII importer;
  Prepare(importer, table, file, {"id=1", "name=2"});
  importer.SetImportEmptyRows(false);
  int complete = 0, afterPost = 0, records = 0;
  importer.OnImportRowComplete = [&](TInfeed3 *, TInfeedRow *) { ++complete; };
  // Accept is passed by reference, and setting it to false keeps the row out of the table without
  // counting it as an error.
  importer.OnBeforePost = [&](TInfeed3 *, TInfeedRow *Row, bool &Accept) {
    Accept = Row->ColByName(QStringLiteral("name"))->Value() != QStringLiteral("skip");
  };
  importer.OnAfterPost = [&](TInfeed3 *, TInfeedRow *) { ++afterPost; };
  importer.OnImportRecord = [&](TInfeed3 *) { ++records; };
  importer.Execute();
  ASSERT_EQ(table.Rows.size(), 2u);
  EXPECT_EQ(table.Value(1, "id"), QVariant(qint64(3)));
  EXPECT_EQ(complete, 4);
  // Three calls for two written rows: OnAfterPost must not be used to count what reached the
  // table.
  EXPECT_EQ(afterPost, 3);
  EXPECT_EQ(records, 4);
  EXPECT_EQ(importer.ImportedRecs(), 4);
  // After four lines the number stands at 5, one past the last line read.
  EXPECT_EQ(importer.CurrentLineNumber(), 5);
}

TEST_F(Infeed3, ASourceErrorEndsTheRunAfterTheFinishingSteps) {
  TMemoryDataSet table({{"id", F::ftInteger}, {"name", F::ftWideString}});
  // In the second row text follows the closing quote, which the reader refuses. The first row is
  // already written by then, and the third is never reached.
  const QString file = Write("p.csv", "1,a\n2,\"b\"x\n3,c\n");
  TInfeed3ASCII importer;
  Prepare(importer, table, file, {"id=1", "name=2"});
  int after = 0;
  importer.OnAfterImport = [&](TInfeed3 *) { ++after; };
  EXPECT_EQ(ErrorOf([&] { importer.Execute(); }),
            QStringLiteral("CSV parse error:\rWrong format of column value\rLine: 2, Column: 2"));
  EXPECT_EQ(table.Rows.size(), 1u) << "rows before the error are kept";
  // The exception leaves Execute only after the closing steps: the after-import handler has run
  // and the table is enabled again.
  EXPECT_EQ(after, 1);
  EXPECT_EQ(table.EnableCount, 1);

  // An error when the source opens: no EndRead, but the finishing steps run.
  TMemoryDataSet other({{"id", F::ftInteger}});
  TInfeed3ASCII broken;
  // The byte C3 opens a two-byte UTF-8 character, but 28 cannot continue it, so the text is
  // invalid from its first character.
  Prepare(broken, other, Write("bad.csv", "\xC3\x28\n"), {"id=1"});
  int commits = 0;
  broken.OnNeedCommit = [&](TInfeed3 *) { ++commits; };
  // A commit at the end is asked for on purpose: the count of zero then shows that a failed run
  // requests none.
  broken.SetCommitAfterDone(true);
  EXPECT_TRUE(ErrorOf([&] { broken.Execute(); }).startsWith(QStringLiteral("CSV parse error:")));
  EXPECT_EQ(commits, 0);
  EXPECT_EQ(other.EnableCount, 1);
}

// The importer's separators belong to its own run; the global FormatSettings has to keep its
// values during the run as well as after it.
TEST_F(Infeed3, RunFormatsNeverChangeTheProcessSettings) {
  const TFormatSettings before = FormatSettings;
  TMemoryDataSet table({{"v", F::ftFloat}});
  TInfeed3ASCII importer;
  Prepare(importer, table, Write("f.csv", "\"1,5\"\n"), {"v=1"});
  importer.Formats().SetDecimalSeparator(QLatin1Char(','));
  importer.Formats().SetThousandSeparator(QLatin1Char('.'));
  QChar seen;
  // The global value is sampled in the middle of the run, because a change that was undone at the
  // end would escape the last check.
  importer.OnImportRecord = [&](TInfeed3 *) { seen = FormatSettings.DecimalSeparator; };
  importer.Execute();
  EXPECT_EQ(table.Value(0, "v"), QVariant(1.5));
  EXPECT_EQ(seen, before.DecimalSeparator);
  EXPECT_EQ(FormatSettings.DecimalSeparator, before.DecimalSeparator);
}

TEST_F(Infeed3, WritesCSVKeepingCommasInTexts) {
  TMemoryDataSet table({{"name", F::ftWideString}, {"price", F::ftFloat}, {"n", F::ftInteger}});
  // The input is separated by semicolons, so both the comma in the name and the one in the price
  // are plain content. Doubled quotes inside a quoted value stand for one quote.
  const QString file = Write("s.csv", "\"Smith, John\";\"1,5\";\"7\"\n\"say \"\"x\"\"\";2;3\n");
  TInfeed3ASCII importer;
  Prepare(importer, table, file, {"name=1", "price=2", "n=3"});
  importer.SetComma(';');
  TMemoryStream out;
  // Output uses the separator and quote given here, not those of the input. Every value is quoted,
  // also the bare 2 and 3, and the price 1,5 is written as 1.5 while the name keeps its comma.
  importer.ImportToCSV(&out, ',', '"');
  EXPECT_EQ(out.Bytes(),
            QByteArray("\"Smith, John\",\"1.5\",\"7\"\r\n\"say \"\"x\"\"\",\"2\",\"3\"\r\n"));
  // The table takes part through its field definitions only; writing CSV adds no rows to it.
  EXPECT_TRUE(table.Rows.empty());
  EXPECT_EQ(ErrorOf([&] { importer.ImportToCSV(nullptr, ',', '"'); }),
            QStringLiteral("Stream must be assigned!"));
}

// A value error leaves the row in place with a null, so ErrorRecs stays 0, yet the footer still
// has to report one error.
TEST_F(Infeed3, ValueErrorsCountInTheLogFooter) {
  TMemoryDataSet table({{"id", F::ftInteger}});
  const QString log = FDir.filePath("v.log");
  TInfeed3ASCII importer;
  Prepare(importer, table, Write("v.csv", "1\nx\n3\n"), {"id=1"});
  importer.SetErrorLog(true);
  importer.SetErrorLogFileName(log);
  importer.Execute();
  EXPECT_EQ(table.Rows.size(), 3u);
  EXPECT_EQ(importer.ErrorRecs(), 0) << "the row itself was written";
  EXPECT_TRUE(importer.HasErrors());
  const QString text = ReadFile(log);
  EXPECT_TRUE(text.contains(QStringLiteral(" - Line 2: \"x\" is not valid integer value.\r\n")))
      << text.toStdString();
  EXPECT_TRUE(
      text.endsWith(QStringLiteral(" - Import process finished\r\n1 error(s) found\r\n\r\n")))
      << text.toStdString();
}

TEST_F(Infeed3, UserDefinedAndCustomDestinationsTakeTheRows) {
  const QString file = Write("u.csv", "1,a\n2,b\n");
  {
    TInfeed3ASCII importer;
    importer.SetImportDestination(TInfeedDestination::UserDefined);
    importer.SetFileName(file);
    importer.SetComma(',');
    // The names are free here, because there is no table to check them against. Columns of a row
    // follow the order of the map, not of the file: "1,a" comes out as a|1.
    importer.SetMap({"anything=2", "id=1"});
    QStringList seen;
    int complete = 0;
    importer.OnImportRowComplete = [&](TInfeed3 *, TInfeedRow *) { ++complete; };
    importer.OnUserDefinedImport = [&](TInfeed3 *, TInfeedRow *Row) {
      seen.append(Row->Get(0)->Value() + QLatin1Char('|') + Row->Get(1)->Value());
      // Without a destination field there is no index to give, so the column reports -1.
      EXPECT_EQ(Row->Get(0)->ColumnIndex(), -1);
    };
    importer.Execute();
    EXPECT_EQ(seen, (QStringList{"a|1", "b|2"}));
    EXPECT_EQ(complete, 0) << "a user-defined row goes to its own handler only";
  }
  {
    // Custom mode: the handler of the complete row writes; the base writes nothing.
    TMemoryDataSet table({{"id", F::ftInteger}, {"name", F::ftWideString}});
    TInfeed3ASCII importer;
    Prepare(importer, table, file, {"id=1", "name=2"});
    // The table is still set up and the rows still count as imported, but no post reaches it.
    importer.SetCustomImportMode(true);
    QStringList taken;
    importer.OnImportRowComplete = [&](TInfeed3 *, TInfeedRow *Row) {
      taken.append(Row->ColByName(QStringLiteral("name"))->Value());
    };
    importer.Execute();
    EXPECT_EQ(taken, (QStringList{"a", "b"}));
    EXPECT_EQ(table.PostCount, 0);
    EXPECT_EQ(importer.ImportedRecs(), 2);
  }
}

TEST_F(Infeed3, FieldEventsCanSkipOrRefuseValues) {
  TMemoryDataSet table({{"id", F::ftInteger}, {"name", F::ftWideString}});
  TInfeed3ASCII importer;
  Prepare(importer, table, Write("e.csv", "1,keep\n2,bad\n"), {"id=1", "name=2"});
  int actions = 0;
  importer.OnSetFieldValueAction = [&](TInfeed3 *, TInfeedDataSet *DataSet, TInfeedCol *) {
    EXPECT_EQ(DataSet, &table);
    ++actions;
  };
  // Index 0 is the id field, so id is left unset in both rows, with no error involved.
  importer.OnCancelSetFieldValue = [&](TInfeed3 *, int FieldIndex, bool &Cancel) {
    Cancel = FieldIndex == 0;
  };
  // An exception thrown by a check handler is treated like a failed conversion: the value becomes
  // null, its text goes into LastError with the line number, and the row is still written.
  importer.OnImportCheckField = [&](TInfeed3 *, int, const QString &Text) {
    if (Text == QStringLiteral("bad"))
      throw Exception(QStringLiteral("bad is not allowed"));
  };
  importer.Execute();
  ASSERT_EQ(table.Rows.size(), 2u);
  EXPECT_TRUE(table.Value(0, "id").isNull()) << "the cancelled field is not set";
  EXPECT_EQ(table.Value(0, "name"), QVariant(QStringLiteral("keep")));
  EXPECT_TRUE(table.Value(1, "name").isNull());
  EXPECT_EQ(actions, 2);
  EXPECT_TRUE(importer.LastError().endsWith(QStringLiteral("Line 2: bad is not allowed")));
}

TEST_F(Infeed3, CSVOutputGoesThroughTheCharsetHandler) {
  TMemoryDataSet table({{"name", F::ftWideString}});
  TInfeed3ASCII importer;
  // The bytes are the UTF-8 form of the name expected below. The letter d is written as \x64
  // because a plain d would be read as one more digit of the escape before it.
  Prepare(importer, table, Write("c.csv", "\xc5\x81\xc3\xb3\x64\xc5\xba\n"), {"name=1"});
  importer.SetTempFileCharset(QStringLiteral("cp1252"));
  QString charset;
  // The handler is given the configured charset and may replace it; the importer keeps the
  // replacement, as TempFileCharset shows afterwards.
  importer.OnSetCharsetType = [&](TInfeed3 *, QString &Charset) {
    charset = Charset;
    Charset = QStringLiteral("utf8");
  };
  // The handler supplies the bytes itself. Two letters of the text do not exist in cp1252, so a
  // conversion by the configured charset could not give this result.
  importer.OnWideStringToCharset = [](TInfeed3 *, const QString &Line, QByteArray &Bytes) {
    Bytes = Line.toUtf8();
  };
  TMemoryStream out;
  // A zero quote character turns quoting off, so the line comes out bare.
  importer.ImportToCSV(&out, ';', '\0');
  EXPECT_EQ(charset, QStringLiteral("cp1252"));
  EXPECT_EQ(importer.TempFileCharset(), QStringLiteral("utf8"));
  EXPECT_EQ(QString::fromUtf8(out.Bytes()), QString::fromUtf8("Łódź\r\n"));
}

TEST_F(Infeed3, ALogThatCannotBeOpenedEndsTheRunAndGivesTheViewsBack) {
  TMemoryDataSet table({{"id", F::ftInteger}});
  Write("plain.txt", "x");
  TInfeed3ASCII importer;
  Prepare(importer, table, Write("a.csv", "1\n"), {"id=1"});
  importer.SetErrorLog(true);
  // The path goes through plain.txt, which is a regular file, so the folder below it cannot be
  // created.
  importer.SetErrorLogFileName(FDir.filePath("plain.txt/sub/import.log"));
  EXPECT_TRUE(ErrorOf([&] {
                importer.Execute();
              }).startsWith(QStringLiteral("Cannot create the folder of the error log")));
  EXPECT_TRUE(table.Rows.empty());
  // Only the balance matters: it holds whether the log fails before the table is disabled or after
  // it.
  EXPECT_EQ(table.DisableCount, table.EnableCount);
}

// Two importers with opposite separators and date orders run side by side. A format setting shared
// between them would spoil values in at least one table.
TEST_F(Infeed3, TwoRunsWithTheirOwnFormatsRunAtOnce) {
  QByteArray commas, points;
  for (int i = 0; i < 20000; ++i) {
    commas += "\"" + QByteArray::number(i) + ",5\";\"15.03.2021\"\n";
    points += QByteArray::number(i) + ".25,2021/03/15\n";
  }
  const QString commaFile = Write("commas.csv", commas);
  const QString pointFile = Write("points.csv", points);
  TMemoryDataSet a({{"v", F::ftFloat}, {"d", F::ftDate}});
  TMemoryDataSet b({{"v", F::ftFloat}, {"d", F::ftDate}});
  TInfeed3ASCII ia, ib;
  Prepare(ia, a, commaFile, {"v=1", "d=2"});
  ia.SetComma(';');
  ia.Formats().SetDecimalSeparator(QLatin1Char(','));
  ia.Formats().SetThousandSeparator(QLatin1Char('.'));
  ia.Formats().SetDateSeparator(QLatin1Char('.'));
  // The slash in the mask stands for the date separator, which is a point here, so 15.03.2021 is
  // read day first.
  ia.Formats().SetShortDateFormat(QStringLiteral("dd/mm/yyyy"));
  Prepare(ib, b, pointFile, {"v=1", "d=2"});
  ib.Formats().SetDateSeparator(QLatin1Char('/'));
  std::thread ta([&] { ia.Execute(); });
  std::thread tb([&] { ib.Execute(); });
  // Both threads are joined before the tables and error flags are read.
  ta.join();
  tb.join();
  ASSERT_EQ(a.Rows.size(), 20000u);
  ASSERT_EQ(b.Rows.size(), 20000u);
  // Steps of 997 sample 21 rows across the whole table, from 0 to 19940, without comparing all
  // 20000.
  for (int i = 0; i < 20000; i += 997) {
    // Halves and quarters have exact binary forms, so the values can be compared without a
    // tolerance.
    EXPECT_EQ(a.Value(i, "v"), QVariant(i + 0.5)) << i;
    EXPECT_EQ(b.Value(i, "v"), QVariant(i + 0.25)) << i;
    EXPECT_EQ(a.Value(i, "d"), QVariant(QDate(2021, 3, 15))) << i;
    EXPECT_EQ(b.Value(i, "d"), QVariant(QDate(2021, 3, 15))) << i;
  }
  EXPECT_FALSE(ia.HasErrors());
  EXPECT_FALSE(ib.HasErrors());
}
