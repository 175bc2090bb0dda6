/*
 * Exports small in-memory tables as DBF and checks the result byte by byte, then has LibreOffice
 * read one back. Most tests write to a TMemoryStream through Export(), while those that concern
 * files on disk set a file name and call Execute(). The offsets follow the layout of the format: a
 * 32-byte header, one 32-byte descriptor per field, a terminator byte, then records of fixed
 * length that each start with a flag byte. LE() decodes the numbers in the header and in the memo
 * file.
 */
#include "exportlib/formats/Outfeed4DBF.h"

#include "MemoryDataSet.h"

#include <gtest/gtest.h>

#include <QDate>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <QUrl>

namespace {

QByteArray Export(TOutfeed4DBF &exporter) {
  TMemoryStream stream;
  exporter.ExportToStream(&stream);
  return stream.Bytes();
}

// Builds the number from its last byte down to its first, since the lowest byte is stored first:
// the bytes 02 00 00 00 give 2. The cast to unsigned char keeps bytes from 0x80 up from being
// sign-extended into the higher bits. At most four bytes fit the result.
quint32 LE(const QByteArray &b, int offset, int size) {
  quint32 v = 0;
  for (int i = size - 1; i >= 0; --i)
    v = (v << 8) | static_cast<unsigned char>(b[offset + i]);
  return v;
}

TEST(DbfNames, LongNamesAreCutAndNumbered) {
  // Names are cut to 10 characters. If the cut name is taken, regardless of case, 8 characters and
  // "~n" are used: "CUSTOMER_NAME_2" would be "CUSTOMER_N" again and becomes "CUSTOMER~1". In the
  // second set the first name already occupies "ABCDEFGH~1" by plain cutting, so the clash of the
  // third has to move on to "~2".
  const struct {
    QStringList names, shortNames;
  } cases[] = {
      {{"CUSTOMER_NAME", "CUSTOMER_NAME_2", "customer_name_3"},
       {"CUSTOMER_N", "CUSTOMER~1", "customer~2"}},
      {{"ABCDEFGH~1X", "ABCDEFGHIJK", "ABCDEFGHIJL"}, {"ABCDEFGH~1", "ABCDEFGHIJ", "ABCDEFGH~2"}},
  };
  for (const auto &c : cases) {
    // The generator remembers the names it has given, so each case needs a fresh one.
    TShortFieldNameGenerator g;
    QStringList got;
    for (const QString &n : c.names)
      got << g.GetShortFieldName(n);
    EXPECT_EQ(got, c.shortNames);
  }
}

TEST(DbfTable, HeaderDescriptorsAndRecords) {
  MemoryDataSet ds;
  ds.AddField(QStringLiteral("customer_name_long"), TOutfeedFieldType::ftString, 10);
  ds.AddField(QStringLiteral("n"), TOutfeedFieldType::ftInteger);
  ds.AddField(QStringLiteral("d"), TOutfeedFieldType::ftDate);
  ds.AddField(QStringLiteral("ok"), TOutfeedFieldType::ftBoolean);
  ds.AddField(QStringLiteral("f"), TOutfeedFieldType::ftFloat);
  ds.AppendRow({QStringLiteral("Ann"), 42, QDate(2026, 3, 5), true, 3.5});
  ds.AppendRow({QVariant(), -7, QVariant(), false, QVariant()});
  TOutfeed4DBF exporter;
  exporter.SetDataSet(&ds);
  // Width 15 with 4 decimals: this is why 3.5 is written as "3.5000" and the field adds 15 to the
  // record length.
  exporter.SetColumnsPrecision({QStringLiteral("f=15,4")});
  const QByteArray dbf = Export(exporter);
  ASSERT_GE(dbf.size(), 32);
  EXPECT_EQ(static_cast<unsigned char>(dbf[0]), 0x03);
  const QDate today = QDate::currentDate();
  EXPECT_EQ(int(dbf[1]), today.year() - 2000);
  EXPECT_EQ(int(dbf[2]), today.month());
  EXPECT_EQ(int(dbf[3]), today.day());
  EXPECT_EQ(LE(dbf, 4, 4), 2u);
  // lengths 10, 11, 8, 1 and 15
  EXPECT_EQ(LE(dbf, 8, 2), 32u * 5 + 33);
  // The leading 1 is the flag byte of each record, a blank in both rows here. With the field
  // lengths it makes 46, the step from one record to the next used below.
  EXPECT_EQ(LE(dbf, 10, 2), 1u + 10 + 11 + 8 + 1 + 15);
  EXPECT_EQ(dbf.mid(32, 10), QByteArray("CUSTOMER_N"));
  EXPECT_EQ(dbf[32 + 11], 'C');
  EXPECT_EQ(dbf[64 + 11], 'N');
  // The first field is 10 long, so the second starts at 10: displacements count from the first
  // field and leave out the flag byte.
  EXPECT_EQ(LE(dbf, 64 + 12, 4), 10u); // displacement
  EXPECT_EQ(dbf[32 * 5 + 32], '\x0D');
  const int first = 32 * 5 + 33;
  // Pads a text with blanks to the field's length, on the left for numbers and on the right for
  // the rest. The text must not be longer than the length.
  auto field = [](const char *text, int length, bool right) {
    const QByteArray t(text);
    const QByteArray pad(length - t.size(), ' ');
    return right ? pad + t : t + pad;
  };
  EXPECT_EQ(dbf.mid(first, 46), " " + field("Ann", 10, false) + field("42", 11, true) +
                                    "20260305T" + field("3.5000", 15, true));
  // Null values become blanks over the full width of their field, so the record keeps its 46
  // bytes. False is a value and gives "F".
  EXPECT_EQ(dbf.mid(first + 46, 46), " " + field("", 10, false) + field("-7", 11, true) +
                                         field("", 8, false) + "F" + field("", 15, false));
  EXPECT_TRUE(dbf.endsWith('\x1A'));
  EXPECT_EQ(dbf.size(), first + 2 * 46 + 1);
}

TEST(DbfTable, FaultsOfTheFormatAreRefusedWithoutCuttingData) {
  {
    // a number longer than its field
    MemoryDataSet ds;
    ds.AddField(QStringLiteral("amount"), TOutfeedFieldType::ftFloat);
    ds.AppendRow({123456.25});
    TOutfeed4DBF exporter;
    exporter.SetDataSet(&ds);
    // "123456.25" needs 9 characters and the field has 6. The error has to name both the field and
    // the value.
    exporter.SetColumnsPrecision({QStringLiteral("amount=6,2")});
    // The message is to be examined, so the exception is caught by hand. ADD_FAILURE() is reached
    // only if Export() returns normally.
    try {
      Export(exporter);
      ADD_FAILURE() << "no error";
    } catch (const EOutfeedError &e) {
      EXPECT_TRUE(e.Message().contains(QStringLiteral("'amount'")));
      EXPECT_TRUE(e.Message().contains(QStringLiteral("123456.25")));
    }
  }
  {
    // UTF-16: refused before the file exists
    MemoryDataSet ds;
    ds.AddField(QStringLiteral("s"), TOutfeedFieldType::ftString, 5);
    ds.AppendRow({QStringLiteral("x")});
    QTemporaryDir dir;
    TOutfeed4DBF exporter;
    exporter.SetDataSet(&ds);
    exporter.SetCharsetType(ectUTF16);
    exporter.SetFileName(dir.filePath(QStringLiteral("t.dbf")));
    EXPECT_THROW(exporter.Execute(), EOutfeedError);
    EXPECT_TRUE(QDir(dir.path()).entryList(QDir::Files).isEmpty());
  }
  {
    // UTF-8: the field takes the bytes of four characters, and a text past
    // the 254 bytes of a field is cut between characters
    MemoryDataSet ds;
    ds.AddField(QStringLiteral("s"), TOutfeedFieldType::ftString, 4);
    ds.AppendRow({QStringLiteral("aéé")}); // 5 bytes
    TOutfeed4DBF exporter;
    exporter.SetDataSet(&ds);
    exporter.SetCharsetType(ectUTF8);
    QByteArray dbf = Export(exporter);
    // Byte 16 of a descriptor is the field length. It is 5, the bytes "aéé" takes in UTF-8,
    // although the column is declared with 4 characters.
    EXPECT_EQ(int(quint8(dbf[32 + 16])), 5);
    EXPECT_EQ(dbf.mid(32 + 33 + 1, 5), QByteArray("a\xC3\xA9\xC3\xA9"));
    EXPECT_EQ(exporter.CutTexts(), 0);
    ds.AppendRow({QString(253, u'a') + QStringLiteral("é")}); // 255 bytes
    dbf = Export(exporter);
    EXPECT_EQ(int(quint8(dbf[32 + 16])), 254);
    // A record is now 255 bytes, the flag and 254 of text, so the second one starts 255 further
    // on. The two bytes of "é" would be bytes 254 and 255. Keeping only one of them would leave
    // half a character, so the whole "é" goes and a blank fills the place.
    EXPECT_EQ(dbf.mid(32 + 33 + 1 + 255, 254), QByteArray(253, 'a') + ' ');
    EXPECT_EQ(exporter.CutTexts(), 1);
  }
  {
    // a BLOB column written to a stream: no memo file, the field still 10 blanks
    MemoryDataSet ds;
    ds.AddField(QStringLiteral("b"), TOutfeedFieldType::ftBlob);
    ds.AppendRow({QByteArray("data")});
    TOutfeed4DBF exporter;
    exporter.SetDataSet(&ds);
    const QByteArray dbf = Export(exporter);
    EXPECT_EQ(static_cast<unsigned char>(dbf[0]), 0x03);
    EXPECT_EQ(dbf[32 + 11], 'M');
    // The 11 blanks are the flag byte and the 10 of the memo field, followed directly by the end
    // mark.
    EXPECT_EQ(dbf.mid(32 + 33), QByteArray(11, ' ') + '\x1A');
  }
}

// LibreOffice reads the table back, with its memo file.
TEST(DbfRead, TableAndMemoComeBackThroughLibreOffice) {
  MemoryDataSet ds;
  ds.AddField(QStringLiteral("name"), TOutfeedFieldType::ftString, 20);
  ds.AddField(QStringLiteral("amount"), TOutfeedFieldType::ftFloat);
  ds.AddField(QStringLiteral("note"), TOutfeedFieldType::ftMemo);
  // 704 characters do not fit in one 512-byte block, so this note has to run over a block
  // boundary.
  const QString longNote = QString(700, u'n') + QStringLiteral(" end");
  ds.AppendRow({QStringLiteral("Grüße"), 12.5, QStringLiteral("short note")});
  ds.AppendRow({QStringLiteral("O'Brien, \"x\""), -0.25, longNote});
  ds.AppendRow({QStringLiteral("none"), 0, QVariant()});
  QTemporaryDir dir;
  TOutfeed4DBF exporter;
  exporter.SetDataSet(&ds);
  exporter.SetCharsetType(ectUTF8);
  exporter.SetFileName(dir.filePath(QStringLiteral("t.dbf")));
  exporter.Execute();
  QFile memo(dir.filePath(QStringLiteral("t.dbt")));
  ASSERT_TRUE(memo.open(QIODevice::ReadOnly));
  const QByteArray memoBytes = memo.readAll();
  EXPECT_EQ(memoBytes.size() % 512, 0);
  // The first four bytes of the memo file name the next free block. It equals the file size in
  // blocks, as nothing is allocated past the end.
  EXPECT_EQ(LE(memoBytes, 0, 4), quint32(memoBytes.size() / 512));

  // LibreOffice gets a profile directory of its own, so that it does not hand the job to an
  // instance already running under the user's profile. Being static, it lasts until the test
  // program ends.
  static QTemporaryDir profile;
  QProcess soffice;
  soffice.start(
      QStringLiteral("soffice"),
      {QStringLiteral("-env:UserInstallation=") + QUrl::fromLocalFile(profile.path()).toString(),
       QStringLiteral("--headless"), QStringLiteral("--infilter=dBase:76"),
       QStringLiteral("--convert-to"), QStringLiteral("csv:Text - txt - csv (StarCalc):44,34,76"),
       QStringLiteral("--outdir"), dir.path(), exporter.FileName()});
  // False also covers a program that could not be started, so the test stops here instead of
  // looking for a CSV that was never written.
  ASSERT_TRUE(soffice.waitForFinished(120000));
  QFile csv(dir.filePath(QStringLiteral("t.csv")));
  ASSERT_TRUE(csv.open(QIODevice::ReadOnly)) << soffice.readAllStandardError().toStdString();
  const QString text = QString::fromUtf8(csv.readAll());
  SCOPED_TRACE(text.toStdString());
  EXPECT_TRUE(text.contains(QStringLiteral("Grüße,12.5000,short note\n")));
  EXPECT_TRUE(text.contains(QStringLiteral("\"O'Brien, \"\"x\"\"\",-0.2500,") + longNote + u'\n'));
  // The null memo comes back as an empty last column, not as the text of another record.
  EXPECT_TRUE(text.contains(QStringLiteral("none,0.0000,\n")));
}

} // namespace
