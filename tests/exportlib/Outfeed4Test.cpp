/*
 * Runs exporters against an in-memory data set and checks the order of their steps, the state of
 * rows and columns, the messages, the encoded bytes and the files left behind. The ExportRun
 * fixture supplies six records and an exporter that logs its steps; its tests set properties or
 * event handlers, run into a throwaway stream and compare the log. Later tests use exporters that
 * write real lines to a file or to memory, where file names, folders, showing and clipboard text
 * come into play. The message hook and the shell handler are reached through global or static
 * calls, so tests that set one reset it afterwards.
 */
#include "exportlib/core/Outfeed4.h"
#include "exportlib/core/Outfeed4Common.h"
#include "exportlib/formats/Outfeed4Xlsx.h"
#include "exportlib/xls/Outfeed4XLS.h"

#include "MemoryDataSet.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <functional>
#include <memory>
#include <thread>

using namespace Outfeed4Common;

namespace {

// An exporter that writes one line per step of the run, so that tests can
// see which steps ran and in which order.
class RecordingExporter : public TOutfeed4FormatText {
public:
  // No step clears the log, so a test that runs the same exporter twice must empty it in between
  // to read the second run alone.
  QStringList Log;

  // The base class opens first and the step is logged afterwards; EndExport does the reverse and
  // logs before the base class closes.
  void BeginExport() override {
    TOutfeed4FormatText::BeginExport();
    Log << QStringLiteral("begin");
  }
  // Logs the joined captions in the same entry as the step, such as captions:ID|NAME, so one
  // comparison checks both that the step ran and what it wrote.
  void WriteCaptionRow() override {
    Log << QStringLiteral("captions:") + GetCaptionRowJoined();
    GetWriter()->WriteLn(GetCaptionRowJoined());
  }
  void BeforeExportRows() override { Log << QStringLiteral("before-rows"); }
  // Takes the texts from the export row, where user formats and text events have already been
  // applied, so the log shows what a writer would put out and not the raw data.
  void WriteDataRow() override {
    QStringList values;
    for (int i = 0; i < ExportRow()->Count(); ++i)
      values << GetExportedValue(ExportRow()->Items(i));
    Log << QStringLiteral("row:") + values.join(u'|');
    GetWriter()->WriteLn(values.join(u'|'));
  }
  void AfterExportRows() override { Log << QStringLiteral("after-rows"); }
  void EndExport() override {
    Log << QStringLiteral("end");
    TOutfeed4FormatText::EndExport();
  }

private:
  // Asks for the caption and not the column name, so a caption set by a test shows up: a column
  // named Key with the caption "The key" is logged as "The key".
  QString GetCaptionRowJoined() {
    QStringList c;
    for (int i = 0; i < Columns()->Count(); ++i)
      c << GetColCaption(i);
    return c.join(u'|');
  }
};

// Holds two columns and six records, ID 1 to 6 with NAME n1 to n6. The test framework builds a new
// fixture object for each test, so changed properties, handlers and log lines do not reach the
// next one.
class ExportRun : public ::testing::Test {
protected:
  void SetUp() override {
    ds.AddField(QStringLiteral("ID"), TOutfeedFieldType::ftInteger);
    ds.AddField(QStringLiteral("NAME"), TOutfeedFieldType::ftString, 20);
    for (int i = 1; i <= 6; ++i)
      ds.AppendRow({i, QStringLiteral("n%1").arg(i)});
    exporter.SetDataSet(&ds);
  }
  // The stream lives only for this call and its content is dropped, as the log is what the tests
  // judge. An exception from the export passes through, so tests that expect one call
  // ExportToStream themselves.
  QStringList Run() {
    TMemoryStream stream;
    exporter.ExportToStream(&stream);
    return exporter.Log;
  }
  // Keeps the log order and cuts the four characters of the prefix, so "row:4|n4" becomes "4|n4".
  QStringList RowsOf(const QStringList &log) {
    QStringList rows;
    for (const QString &line : log)
      if (line.startsWith(QStringLiteral("row:")))
        rows << line.mid(4);
    return rows;
  }

  // Declared before the exporter and so destroyed after it: the exporter's data set still exists
  // while the exporter is torn down.
  MemoryDataSet ds;
  RecordingExporter exporter;
};

TEST_F(ExportRun, WalksTheSourceInItsStepOrder) {
  int begun = 0, ended = 0;
  exporter.OnBeginExport = [&](TOutfeed4 *) { ++begun; };
  exporter.OnEndExport = [&](TOutfeed4 *) { ++ended; };
  const QStringList log = Run();
  EXPECT_EQ(log.first(), QStringLiteral("begin"));
  EXPECT_EQ(log[1], QStringLiteral("captions:ID|NAME"));
  EXPECT_EQ(log[2], QStringLiteral("before-rows"));
  // The first entries are checked by index and the last ones from the end, so the rows between
  // them need only be counted.
  EXPECT_EQ(RowsOf(log).size(), 6);
  EXPECT_EQ(log[log.size() - 2], QStringLiteral("after-rows"));
  EXPECT_EQ(log.last(), QStringLiteral("end"));
  EXPECT_EQ(begun, 1);
  EXPECT_EQ(ended, 1);
  // The count must be back at zero, otherwise the data set would stay disabled after the run.
  EXPECT_EQ(ds.DisabledCount(), 0);
}

// The two events count from different bases: skipped records from 1, exported ones from 0. With
// three of the six records skipped, the events deliver 1, 2, 3 and then 0, 1, 2, while the rows
// written are those of records 4 to 6.
TEST_F(ExportRun, SkipsRecordsAndCountsFromZeroAfterThem) {
  exporter.SetSkipRecCount(3);
  QList<int> skipped, exported;
  exporter.OnSkippedRecord = [&](TOutfeed4 *, int n) { skipped << n; };
  exporter.OnExportedRecord = [&](TOutfeed4 *, int n) { exported << n; };
  const QStringList rows = RowsOf(Run());
  EXPECT_EQ(skipped, QList<int>({1, 2, 3}));
  EXPECT_EQ(exported, QList<int>({0, 1, 2}));
  EXPECT_EQ(rows, QStringList({"4|n4", "5|n5", "6|n6"}));
}

// A rejected row uses up part of the limit. With a limit of 2, record 1 is refused, record 2 is
// written and the run stops, so one row comes out and not two.
TEST_F(ExportRun, LimitsTheRowsAndCountsRejectedOnes) {
  exporter.SetExportRecCount(2);
  // The handler decides through the accept reference. Value() is the text of the column, which is
  // why the ID is compared with the string "1" and not with a number.
  exporter.OnBeforeExportRow = [](TOutfeed4 *, TOutfeedRow *row, bool &accept) {
    accept = row->ColByName(QStringLiteral("ID"))->Value() != QStringLiteral("1");
  };
  EXPECT_EQ(RowsOf(Run()), QStringList({"2|n2"}));
}

// Each value goes into the export row after the text events of its column:
// they see the row as the record before left it, a text they change is the
// row's, and the row event and the writer see the record's texts and values.
TEST_F(ExportRun, TheRowHoldsEachValueAfterTheEventsOfItsColumn) {
  QStringList seenByText, seenByRow;
  // Each entry reads index, new text, then the text and data still in the row. In the second
  // record column 0 gives "0:2/1/1": the event is handed 2 while the row holds the 1 of the first
  // record. In the first record both row parts are empty.
  exporter.OnGetExportText = [&](TOutfeed4 *sender, int index, QString &text) {
    const TOutfeedCol *col = sender->ExportRow()->Items(index);
    seenByText
        << QStringLiteral("%1:%2/%3/%4").arg(index).arg(text, col->Value(), col->Data().toString());
    // Only NAME is changed, and only its text. The next record therefore sees "n1!" as the text
    // left in the row but "n1" as its data.
    if (index == 1)
      text += u'!';
  };
  // The type name in brackets shows that the data keeps its own type beside the text: "1=1(int)"
  // is a text 1 next to an integer 1.
  exporter.OnBeforeExportRow = [&](TOutfeed4 *, TOutfeedRow *row, bool &) {
    QStringList cols;
    for (int i = 0; i < row->Count(); ++i)
      cols << row->Items(i)->Value() + u'=' + row->Items(i)->Data().toString() + u'(' +
                  QString::fromLatin1(row->Items(i)->Data().typeName()) + u')';
    seenByRow << cols.join(u' ');
  };
  exporter.SetExportRecCount(3);
  EXPECT_EQ(RowsOf(Run()), QStringList({"1|n1!", "2|n2!", "3|n3!"}));
  EXPECT_EQ(seenByText,
            QStringList({"0:1//", "1:n1//", "0:2/1/1", "1:n2/n1!/n1", "0:3/2/2", "1:n3/n2!/n2"}));
  EXPECT_EQ(seenByRow, QStringList({"1=1(int) n1!=n1(QString)", "2=2(int) n2!=n2(QString)",
                                    "3=3(int) n3!=n3(QString)"}));
}

// A limit of -1 suppresses the rows alone. The caption and end steps still run, so the output is a
// closed document without records.
TEST_F(ExportRun, NegativeLimitWritesOnlyTheCaptions) {
  exporter.SetExportRecCount(-1);
  const QStringList log = Run();
  EXPECT_TRUE(RowsOf(log).isEmpty());
  EXPECT_TRUE(log.contains(QStringLiteral("captions:ID|NAME")));
  EXPECT_EQ(log.last(), QStringLiteral("end"));
}

TEST_F(ExportRun, CurrentRecordOnlyExportsTheCursorRecordAndStaysThere) {
  exporter.SetCurrentRecordOnly(true);
  // Going to the first record is switched off so that the run takes the record the cursor stands
  // on. The cursor counts from 0, so position 4 is the record with ID 5, and the run must leave it
  // there.
  exporter.SetGoToFirstRecord(false);
  ds.SetCursor(4);
  EXPECT_EQ(RowsOf(Run()), QStringList({"5|n5"}));
  EXPECT_EQ(ds.Cursor(), 4);
}

// The log stops at "begin", with no captions, rows or end step, and the call returns without an
// exception. Aborts from the caption row or from a data row, tested below, do reach the end step.
TEST_F(ExportRun, AbortFromBeginExportEndsWithoutEndExport) {
  exporter.OnBeginExport = [](TOutfeed4 *s) { s->Abort(); };
  const QStringList log = Run();
  EXPECT_EQ(log, QStringList({"begin"}));
}

TEST_F(ExportRun, AbortFromARowStopsBeforeTheNextUnlessWithdrawn) {
  // The event comes after its row is written and counts from 0, so an abort at n == 1 leaves two
  // rows in the output. The third is not started, but the after-rows and end steps still run.
  exporter.OnExportedRecord = [](TOutfeed4 *s, int n) {
    if (n == 1)
      s->Abort();
  };
  QStringList log = Run();
  EXPECT_EQ(RowsOf(log), QStringList({"1|n1", "2|n2"}));
  EXPECT_EQ(log.mid(log.size() - 2), QStringList({"after-rows", "end"}));

  // The second run uses the same exporter with the same aborting handler, so the log of the first
  // must go before its rows are counted.
  exporter.Log.clear();
  int asked = 0;
  // Setting canContinue withdraws the abort. The question comes once, because only n == 1 aborts;
  // then all six rows are written and Aborted() is false again.
  exporter.OnStopExport = [&](TOutfeed4 *, bool &canContinue) {
    ++asked;
    canContinue = true;
  };
  log = Run();
  EXPECT_EQ(asked, 1);
  EXPECT_EQ(RowsOf(log).size(), 6);
  EXPECT_FALSE(exporter.Aborted());
}

TEST_F(ExportRun, AbortFromTheCaptionRowSkipsTheRowsButEnds) {
  exporter.OnGetExportText = [](TOutfeed4 *, int, QString &text) { text = text.toUpper(); };
  // Aborts only after the base class has logged and written the captions. The log therefore holds
  // the captions but neither before-rows nor after-rows, and the document that was begun is still
  // ended.
  class CaptionAbort : public RecordingExporter {
  public:
    void WriteCaptionRow() override {
      RecordingExporter::WriteCaptionRow();
      Abort();
    }
  } e;
  e.SetDataSet(&ds);
  TMemoryStream stream;
  e.ExportToStream(&stream);
  EXPECT_EQ(e.Log, QStringList({"begin", "captions:ID|NAME", "end"}));
}

TEST_F(ExportRun, ReportsTheSourceChecksWithTheirMessages) {
  RecordingExporter none;
  TMemoryStream stream;
  try {
    none.ExportToStream(&stream);
    // FAIL() records the failure and returns from the test. Without it, a run that raised nothing
    // would pass by the catch block and the missing error would go unnoticed.
    FAIL() << "no error";
  } catch (const EOutfeedError &e) {
    EXPECT_EQ(e.Message(), QStringLiteral("Export source (DataSet) is not assigned"));
  }
  // The exporter still has its data set here, so this reaches the check for a closed source and
  // not the one for a missing source.
  ds.Close();
  try {
    exporter.ExportToStream(&stream);
    FAIL() << "no error";
  } catch (const EOutfeedError &e) {
    EXPECT_EQ(e.Message(), QStringLiteral("Export source (DataSet) is closed"));
  }
  MemoryDataSet empty;
  empty.AddField(QStringLiteral("A"), TOutfeedFieldType::ftString, 5);
  RecordingExporter onEmpty;
  onEmpty.SetDataSet(&empty);
  onEmpty.ExportToStream(&stream); // an empty source is exported by default
  EXPECT_TRUE(onEmpty.Log.contains(QStringLiteral("captions:A")));
  // The same source that was exported a moment ago is now refused. It has a field and no records,
  // so emptiness is the only thing that changed the outcome.
  onEmpty.SetExportEmpty(false);
  try {
    onEmpty.ExportToStream(&stream);
    FAIL() << "no error";
  } catch (const EOutfeedError &e) {
    EXPECT_EQ(e.Message(), QStringLiteral("Export source (DataSet) is empty"));
  }
  RecordingExporter custom;
  // With this setting the exporter looks for a custom source, and none has been assigned.
  custom.SetExportSource(esCustom);
  EXPECT_THROW(custom.ExportToStream(&stream), EOutfeedError);
}

TEST_F(ExportRun, TakesMessagesFromTheHookFirst) {
  // The hook supplies the text with its %s still in it; the exporter puts in the kind of source
  // afterwards, giving "Quelle (DataSet) fehlt". An id the hook leaves alone, such as 34016, gets
  // the built-in text.
  GetExportLocale()->OnLocalize = [](int id, QString &text) {
    if (id == 34014)
      text = QStringLiteral("Quelle (%s) fehlt");
  };
  RecordingExporter none;
  TMemoryStream stream;
  try {
    none.ExportToStream(&stream);
  } catch (const EOutfeedError &e) {
    EXPECT_EQ(e.Message(), QStringLiteral("Quelle (DataSet) fehlt"));
  }
  EXPECT_EQ(LoadExportString(34016), QStringLiteral("Export source (%s) is closed"));
  // The locale object outlives this test, so a hook left in place would change the messages that
  // other tests compare.
  GetExportLocale()->OnLocalize = nullptr;
}

// Deleting the data set must clear the exporter's pointer by itself. If it did not, DataSet()
// would return a dangling pointer and the next run would read freed memory; instead the run ends
// with an ordinary export error.
TEST_F(ExportRun, ForgetsADataSetThatIsDestroyed) {
  auto *gone = new MemoryDataSet;
  exporter.SetDataSet(gone);
  delete gone;
  EXPECT_EQ(exporter.DataSet(), nullptr);
  TMemoryStream stream;
  EXPECT_THROW(exporter.ExportToStream(&stream), EOutfeedError);
}

// A partial result must not pass for a finished one, so the error reaches the caller with its own
// type. On the way out the run still closes the document and restores the data set, but it leaves
// out after-rows, which marks rows that ended normally.
TEST_F(ExportRun, PropagatesALostConnectionInsteadOfEndingTheFile) {
  ds.FailAtRow(3);
  TMemoryStream stream;
  try {
    exporter.ExportToStream(&stream);
    FAIL() << "the run reported success";
  } catch (const ELostConnection &e) {
    EXPECT_EQ(e.Message(), QStringLiteral("Lost connection to server during query"));
  }
  EXPECT_EQ(exporter.Log.last(), QStringLiteral("end")); // the document was closed
  EXPECT_FALSE(exporter.Log.contains(QStringLiteral("after-rows")));
  EXPECT_EQ(ds.DisabledCount(), 0);
}

TEST_F(ExportRun, NamesColumnsByAliasAndAppliesTheirSettings) {
  // The list sets the column order, so NAME comes first. "ID=Key" exports the field ID under the
  // name Key, and captions and formats are then matched by Key: the format 000 turns 1 into "001".
  exporter.SetExportedFields({QStringLiteral("NAME"), QStringLiteral("ID=Key")});
  exporter.SetCaptions({QStringLiteral("Key=The key")});
  exporter.SetUserFormats({QStringLiteral("Key=000")});
  const QStringList log = Run();
  EXPECT_EQ(log[1], QStringLiteral("captions:NAME|The key"));
  EXPECT_EQ(RowsOf(log).first(), QStringLiteral("n1|001"));
  EXPECT_EQ(exporter.Columns()->Items(1)->Name(), QStringLiteral("Key"));
}

// Both columns are called ID, so a row filled by name could reach the first one twice and leave
// the second blank. Each column has to get its value by its position.
TEST_F(ExportRun, KeepsTheValuesOfColumnsThatShareAName) {
  exporter.SetExportedFields({QStringLiteral("ID"), QStringLiteral("ID")});
  EXPECT_EQ(RowsOf(Run()).first(), QStringLiteral("1|1"));
}

TEST_F(ExportRun, UnknownFieldNameIsAnError) {
  // The name is accepted here without a check. Fields are looked up when the run starts, and that
  // is where the error is raised.
  exporter.SetExportedFields({QStringLiteral("NOPE")});
  TMemoryStream stream;
  EXPECT_THROW(exporter.ExportToStream(&stream), EDatabaseError);
}

TEST(ExportColumns, AlignByTypeOnlyWhenTheExporterPublishesAlignment) {
  MemoryDataSet ds;
  ds.AddField(QStringLiteral("F"), TOutfeedFieldType::ftFloat);
  ds.AddField(QStringLiteral("B"), TOutfeedFieldType::ftBoolean);
  ds.AddField(QStringLiteral("S"), TOutfeedFieldType::ftString, 5);
  ds.AppendRow({1.0, true, QStringLiteral("x")});
  // This exporter does not publish alignment, so even the float and boolean columns must stay left
  // aligned in the loop below.
  RecordingExporter plain;
  plain.SetDataSet(&ds);
  TMemoryStream stream;
  plain.ExportToStream(&stream);
  for (int i = 0; i < 3; ++i)
    EXPECT_EQ(plain.Columns()->Items(i)->ColAlign(), ecaLeft);
  // a float of 8 bytes with the default float format
  EXPECT_EQ(plain.Columns()->Items(0)->Width(), 29);
  // The SQL type follows from the field type and, for text, from the field size too: a string
  // field of size 5 gives CHAR(5).
  EXPECT_EQ(plain.Columns()->Items(0)->SQLType(), QStringLiteral("DOUBLE PRECISION"));
  EXPECT_EQ(plain.Columns()->Items(2)->SQLType(), QStringLiteral("CHAR(5)"));
  EXPECT_TRUE(plain.Columns()->Items(0)->IsNumeric());
  EXPECT_TRUE(plain.Columns()->Items(2)->IsString());
  EXPECT_EQ(plain.Columns()->Items(2)->Length(), 5);
}

TEST(ExportWriter, PadsCutsAndEncodes) {
  // Five pad characters cannot be split evenly, so the odd one goes to the right: two before the
  // text and three after it.
  EXPECT_EQ(TOutfeedWriter::PadC(QStringLiteral("ab"), u'-', 7), QStringLiteral("--ab---"));
  // A text longer than the width is cut at its end even by the function that pads on the left, so
  // "abcdef" at width 3 leaves "abc".
  EXPECT_EQ(TOutfeedWriter::PadL(QStringLiteral("abcdef"), u' ', 3), QStringLiteral("abc"));
  EXPECT_EQ(TOutfeedWriter::PadR(QStringLiteral("ab"), u'.', 4), QStringLiteral("ab.."));
  EXPECT_EQ(TOutfeedWriter::PadL(QStringLiteral("ab"), u' ', 4), QStringLiteral("  ab"));

  // The four characters take one, two, three and four bytes in UTF-8. The last lies beyond the
  // BMP, so UTF-16 needs a surrogate pair for it.
  const QString text = QStringLiteral("aä€😀");
  // The Unicode cases start with their byte order mark. Lengths 12 and 20 are given because those
  // arrays contain zero bytes, at which a QByteArray built from a plain pointer would stop. In the
  // local charsets a character without a code becomes a question mark: the euro sign has one in
  // the ANSI case but not in the OEM case.
  const struct {
    TOutfeedCharsetType type;
    QByteArray bytes;
  } cases[] = {
      {ectUTF8, QByteArray("\xEF\xBB\xBF") + text.toUtf8()},
      {ectUTF16, QByteArray("\xFF\xFE"
                            "a\0\xE4\0\xAC\x20\x3D\xD8\x00\xDE",
                            12)},
      {ectUTF32, QByteArray("\xFF\xFE\0\0"
                            "a\0\0\0\xE4\0\0\0\xAC\x20\0\0\x00\xF6\x01\0",
                            20)},
      {ectLocalANSI, QByteArray("a\xE4\x80?")},
      {ectLocalOEM, QByteArray("a\x84??")},
  };
  for (const auto &c : cases) {
    TOutfeed4 owner;
    owner.SetCharsetType(c.type);
    TMemoryStream stream;
    {
      TOutfeedWriter writer(&owner, &stream);
      // The signature is a separate call that must come before the text. For the two local
      // charsets it adds nothing, and the stream holds the text bytes alone.
      writer.WriteSignature();
      writer.Write(text);
      writer.Flush();
    }
    // Comparing hex strings keeps a mismatch readable, zero bytes included, and the charset number
    // tells which case failed.
    EXPECT_EQ(stream.Bytes().toHex(), c.bytes.toHex()) << int(c.type);
  }
  TOutfeed4 owner;
  TMemoryStream stream;
  {
    // No Flush() is called here, so the expected bytes depend on the writer putting out its buffer
    // when it leaves the block.
    TOutfeedWriter writer(&owner, &stream);
    writer.EmptyLine();
    writer.CharLine(u'=', 3);
    // A length of 0 writes nothing at all, not even a line break: the stream ends after the line
    // of three characters.
    writer.CharLine(u'=', 0);
  }
  EXPECT_EQ(stream.Bytes(), QByteArray("\r\n===\r\n"));
  // Naming an alignment needs neither an owner nor a stream, so the writer is built with null for
  // both.
  EXPECT_EQ(TOutfeedWriter(nullptr, nullptr).AlignToStr(ecaCenter),
            QStringLiteral("Center alignment"));
}

// A file exporter that writes its rows as lines.
class LineFileExporter : public TOutfeed4FormatText {
public:
  // With the single column used in these tests, a line is just the value and a line break: "x"
  // gives x, CR, LF.
  void WriteDataRow() override { GetWriter()->WriteLn(GetDataRow()); }
};

TEST(ExportToFile, CreatesTheFolderAndKeepsThePreviousFileWhenTheRunFails) {
  QTemporaryDir dir;
  MemoryDataSet ds;
  ds.AddField(QStringLiteral("A"), TOutfeedFieldType::ftString, 5);
  ds.AppendRow({QStringLiteral("x")});
  ds.AppendRow({QStringLiteral("y")});
  LineFileExporter exporter;
  exporter.SetDataSet(&ds);
  // Neither "new" nor "deeper" exists yet, so the run has to create both levels.
  const QString target = dir.filePath(QStringLiteral("new/deeper/out.txt"));
  exporter.SetFileName(target);
  exporter.Execute();
  QFile file(target);
  ASSERT_TRUE(file.open(QIODevice::ReadOnly));
  EXPECT_EQ(file.readAll(), QByteArray("x\r\ny\r\n"));
  file.close();
  EXPECT_EQ(exporter.ExportedFileName(), target);

  // The second run aims at the same file and breaks off among the rows. The earlier content must
  // survive and no other file may remain in the folder, so the target cannot be written in place
  // and a partial file has to be removed.
  ds.FailAtRow(1);
  EXPECT_THROW(exporter.Execute(), ELostConnection);
  ASSERT_TRUE(file.open(QIODevice::ReadOnly));
  EXPECT_EQ(file.readAll(), QByteArray("x\r\ny\r\n"));
  EXPECT_EQ(QDir(dir.filePath(QStringLiteral("new/deeper"))).entryList(QDir::Files),
            QStringList({QStringLiteral("out.txt")}));
}

TEST(ExportToFile, FailsWithAClearMessageWhenTheFolderCannotBeMade) {
  QTemporaryDir dir;
  // A plain file takes the place of the parent folder. No folder can be made inside a file, so
  // creating "file/sub" must fail.
  QFile blocker(dir.filePath(QStringLiteral("file")));
  ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
  blocker.close();
  MemoryDataSet ds;
  ds.AddField(QStringLiteral("A"), TOutfeedFieldType::ftString, 5);
  LineFileExporter exporter;
  exporter.SetDataSet(&ds);
  // The folder is kept apart from the file name because the message quotes the folder alone.
  const QString folder = dir.filePath(QStringLiteral("file/sub"));
  exporter.SetFileName(folder + QStringLiteral("/out.txt"));
  try {
    exporter.Execute();
    FAIL() << "no error";
  } catch (const EOutfeedError &e) {
    EXPECT_EQ(e.Message(),
              QStringLiteral("Directory \"%1\" not found and cannot be created").arg(folder));
  }
}

TEST(ExportToFile, StampsTheNameWithTheDateAndTimeAndShowsTheResult) {
  QTemporaryDir dir;
  MemoryDataSet ds;
  ds.AddField(QStringLiteral("A"), TOutfeedFieldType::ftString, 5);
  LineFileExporter exporter;
  exporter.SetDataSet(&ds);
  const QString plain = dir.filePath(QStringLiteral("report.txt"));
  exporter.SetFileName(plain);
  exporter.SetAppendDateTimeToFileName(true);
  exporter.SetShowFile(true);
  exporter.SetPrintFile(true);
  QStringList shown;
  // The handler takes the place of the system's open and print actions, so no program starts and
  // each request is recorded as a verb and a name.
  TOutfeed4Text::SetShellHandler(
      [&](const QString &verb, const QString &name) { shown << verb + u' ' + name; });
  exporter.Execute();
  // Showing can come later than the end of Execute(). Waiting here makes sure both requests are
  // recorded before the handler is removed and the list is compared.
  ASSERT_TRUE(exporter.WaitForShowResult(5000));
  TOutfeed4Text::SetShellHandler(nullptr);
  // The stamp belongs to one run and does not touch the FileName property, so a later run would
  // stamp "report.txt" again and not an already stamped name. The name really used comes from
  // ExportedFileName().
  EXPECT_EQ(exporter.FileName(), plain);
  const QString stamped = exporter.ExportedFileName();
  EXPECT_NE(stamped, plain);
  EXPECT_TRUE(QFile::exists(stamped));
  // The stamp stands between base name and extension and depends on the clock, so only the two
  // ends of the name can be compared.
  EXPECT_TRUE(QFileInfo(stamped).fileName().startsWith(QStringLiteral("report_")));
  EXPECT_TRUE(stamped.endsWith(QStringLiteral(".txt")));
  EXPECT_EQ(shown,
            QStringList({QStringLiteral("open ") + stamped, QStringLiteral("print ") + stamped}));
}

class ZeroExporter : public TOutfeed4Memory {
public:
  // The charset is fixed in the constructor, so each object of this type hands over UTF-16 text
  // without further setup.
  ZeroExporter() { SetCharsetType(ectUTF16); }
  void WriteDataRow() override { GetWriter()->WriteLn(GetDataRow()); }
};

TEST(ExportToMemory, HandsUtf16TextToTheClipboardHandler) {
  MemoryDataSet ds;
  ds.AddField(QStringLiteral("A"), TOutfeedFieldType::ftString, 5);
  // The length is passed because the text has a zero character in the middle; reading up to a
  // terminator would keep only "a". With replacement switched on, that zero arrives as a blank.
  ds.AppendRow({QString::fromUtf16(u"a\0b", 3)});
  ZeroExporter exporter;
  exporter.SetDataSet(&ds);
  exporter.SetReplaceZeroChars(true);
  QStringList calls;
  // A run with data calls the handler twice, first with an empty text that clears the clipboard
  // and then with the content. A run without records makes only the first call.
  exporter.OnClipboardText = [&](const QString &text) { calls << text; };
  exporter.Execute();
  EXPECT_EQ(calls, QStringList({QString(), QStringLiteral("a b\r\n")}));

  MemoryDataSet empty;
  empty.AddField(QStringLiteral("A"), TOutfeedFieldType::ftString, 5);
  exporter.SetDataSet(&empty);
  calls.clear();
  exporter.Execute();
  EXPECT_EQ(calls, QStringList({QString()})); // emptied, nothing placed
}

} // namespace

namespace {

TEST(ExportMessages, FallBackToTheirOwnTextsWhenTheHookAnswersNothing) {
  // Answering a single id brings out three outcomes: the hook's text for 34014, the built-in text
  // for 34025, and an empty string for 1, which has neither.
  GetExportLocale()->OnLocalize = [](int id, QString &text) {
    if (id == 34014)
      text = QStringLiteral("hooked");
  };
  EXPECT_EQ(LoadExportString(34014), QStringLiteral("hooked"));
  EXPECT_EQ(LoadExportString(34025),
            QStringLiteral("Directory \"%s\" not found and cannot be created"));
  EXPECT_EQ(LoadExportString(1), QString());
  // The hook is taken out before the table is loaded, so the next text can only come from the
  // table.
  GetExportLocale()->OnLocalize = nullptr;

  QTemporaryDir dir;
  QFile table(dir.filePath(QStringLiteral("messages.txt")));
  ASSERT_TRUE(table.open(QIODevice::WriteOnly));
  // A table line has the form id=text. The file is closed before loading so that the buffered line
  // has reached the disk.
  table.write("34017=Quelle (%s) ist leer\n");
  table.close();
  GetExportLocale()->LoadDll(table.fileName());
  EXPECT_TRUE(GetExportLocale()->Loaded());
  EXPECT_EQ(LoadExportString(34017), QStringLiteral("Quelle (%s) ist leer"));
  // Unloading drops the texts of the table, and the built-in message for the same id comes back.
  GetExportLocale()->UnloadDll();
  EXPECT_EQ(LoadExportString(34017), QStringLiteral("Export source (%s) is empty"));
}

TEST(ExportToFile, ShowsEachRunItsOwnFile) {
  QTemporaryDir dir;
  MemoryDataSet ds;
  ds.AddField(QStringLiteral("A"), TOutfeedFieldType::ftString, 5);
  LineFileExporter exporter;
  exporter.SetDataSet(&ds);
  exporter.SetShowFile(true);
  QStringList shown;
  TOutfeed4Text::SetShellHandler(
      [&](const QString &verb, const QString &name) { shown << verb + u' ' + name; });
  exporter.SetFileName(dir.filePath(QStringLiteral("one.txt")));
  exporter.Execute();
  // There is no wait between the runs, so the first file may still be due to be shown when the
  // name changes. Each request must keep the name of its own run; reading FileName() only at
  // display time could open "two.txt" twice.
  exporter.SetFileName(dir.filePath(QStringLiteral("two.txt")));
  exporter.Execute();
  ASSERT_TRUE(exporter.WaitForShowResult(5000));
  TOutfeed4Text::SetShellHandler(nullptr);
  EXPECT_EQ(shown,
            QStringList({QStringLiteral("open ") + dir.filePath(QStringLiteral("one.txt")),
                         QStringLiteral("open ") + dir.filePath(QStringLiteral("two.txt"))}));
}

// "Open" and "print" after a run name the file the run wrote, for a text
// file, a workbook of the 2007 format (a package) and one of the 97-2003
// format alike.
TEST(ExportToFile, TheFileOpenedAndPrintedAfterARunIsTheOneItWrote) {
  QTemporaryDir dir;
  MemoryDataSet ds;
  ds.AddField(QStringLiteral("A"), TOutfeedFieldType::ftString, 5);
  ds.AppendRow({QStringLiteral("x")});
  QStringList shown;
  TOutfeed4Text::SetShellHandler(
      [&](const QString &verb, const QString &name) { shown << verb + u' ' + name; });
  // Each maker returns a new exporter behind the common base class, so one loop body can test all
  // three formats.
  const std::function<std::unique_ptr<TOutfeed4FormatText>()> makers[] = {
      [] { return std::make_unique<LineFileExporter>(); },
      [] { return std::make_unique<TOutfeed4Xlsx>(); },
      [] { return std::make_unique<Outfeed4Xls::TOutfeed4XLS>(); },
  };
  const char *names[] = {"shown.txt", "shown.xlsx", "shown.xls"};
  for (int k = 0; k < 3; ++k) {
    shown.clear();
    const QString name = dir.filePath(QString::fromLatin1(names[k]));
    std::unique_ptr<TOutfeed4FormatText> exporter = makers[k]();
    exporter->SetDataSet(&ds);
    exporter->SetShowFile(true);
    exporter->SetPrintFile(true);
    exporter->SetFileName(name);
    exporter->Execute();
    // The exporter is destroyed at the end of each pass, so its display has to be finished before
    // that.
    ASSERT_TRUE(exporter->WaitForShowResult(5000)) << names[k];
    EXPECT_TRUE(QFile::exists(name)) << names[k];
    // The outer parentheses are needed: without them the macro would take the comma inside the
    // braces for one between its own arguments.
    EXPECT_EQ(shown, (QStringList{QStringLiteral("open ") + name, QStringLiteral("print ") + name}))
        << names[k];
  }
  TOutfeed4Text::SetShellHandler(nullptr);
}

// A run on a worker thread (as the export wizard runs) while the main
// thread waits for it: with no file to open or print, the run leaves
// nothing for the main thread to do and so nothing to wait for; with one,
// the display is still pending until the main thread gets to it.
TEST(ExportToFile, AWorkerRunWithNothingToShowLeavesNoWaitForTheMainThread) {
  QTemporaryDir dir;
  MemoryDataSet ds;
  ds.AddField(QStringLiteral("A"), TOutfeedFieldType::ftString, 5);
  QStringList shown;
  TOutfeed4Text::SetShellHandler(
      [&](const QString &verb, const QString &name) { shown << verb + u' ' + name; });
  // A text file, a workbook of the 2007 format (a package) and one of the
  // 97-2003 format.
  const std::function<std::unique_ptr<TOutfeed4FormatText>()> makers[] = {
      [] { return std::make_unique<LineFileExporter>(); },
      [] { return std::make_unique<TOutfeed4Xlsx>(); },
      [] { return std::make_unique<Outfeed4Xls::TOutfeed4XLS>(); },
  };
  const char *names[] = {"run.txt", "run.xlsx", "run.xls"};
  QStringList wanted;
  for (int k = 0; k < 3; ++k)
    for (const bool show : {false, true}) {
      const QString name = dir.filePath(QString::fromLatin1(names[k]));
      std::unique_ptr<TOutfeed4FormatText> exporter = makers[k]();
      exporter->SetDataSet(&ds);
      exporter->SetShowFile(show);
      exporter->SetFileName(name);
      bool nothingPending = false;
      // A wait of 0 only asks for the state at that moment: true when nothing is to be shown,
      // false when a display is still due on the main thread.
      std::thread run([&] {
        exporter->Execute();
        nothingPending = exporter->WaitForShowResult(0);
      });
      // While it blocks here, the main thread cannot carry out the display, which makes the
      // worker's answer predictable. The join also orders the write to nothingPending before the
      // read below.
      run.join();
      EXPECT_EQ(nothingPending, !show) << names[k] << " show file " << show;
      EXPECT_TRUE(QFile::exists(name)) << names[k];
      // Now the main thread itself waits and so gets the pending display done, before the exporter
      // goes out of scope.
      ASSERT_TRUE(exporter->WaitForShowResult(5000)) << "the main thread shows the file";
      if (show)
        wanted << QStringLiteral("open ") + name;
    }
  // The list is compared once for all six runs: three formats, each without and with showing, of
  // which only the latter add an entry.
  TOutfeed4Text::SetShellHandler(nullptr);
  EXPECT_EQ(shown, wanted);
}

// Custom sources follow the same rule as data sets: deleting one clears the exporter's pointer,
// and the next run reports a missing source. The message is the shared one, this time filled with
// "CustomSource".
TEST(ExportSources, ForgetACustomSourceThatIsDestroyed) {
  auto *source = new TyrtCustomSource4;
  RecordingExporter exporter;
  exporter.SetExportSource(esCustom);
  exporter.SetCustomSource(source);
  delete source;
  EXPECT_EQ(exporter.CustomSource(), nullptr);
  TMemoryStream stream;
  try {
    exporter.ExportToStream(&stream);
    FAIL() << "no error";
  } catch (const EOutfeedError &e) {
    EXPECT_EQ(e.Message(), QStringLiteral("Export source (CustomSource) is not assigned"));
  }
}

} // namespace
