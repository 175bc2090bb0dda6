/*
 * Checks the low-level parts of the XLS reader on bytes built in the test: strings that run over
 * several records, packed numbers, day numbers, number formats, error codes and cell names. Chain
 * links pieces of data into a record with its CONTINUE records, and Decode reads one string from
 * such a chain through a cursor. The expected values cover both good input and input that must end
 * in ExlsFileError.
 */
#include "importlib/xls/Infeed3XLSFile.h"

#include <gtest/gtest.h>

#include <QDate>
#include <QtEndian>

using namespace Infeed3Xls;

namespace {

QByteArray U16(quint16 v) {
  QByteArray b(2, '\0');
  qToLittleEndian(v, b.data());
  return b;
}
QByteArray U32(quint32 v) {
  QByteArray b(4, '\0');
  qToLittleEndian(v, b.data());
  return b;
}
// Writes UTF-16 units with the low byte first, so a character outside the basic plane takes four
// bytes.
QByteArray Wide(const QString &s) {
  QByteArray b;
  for (QChar c : s)
    b += U16(c.unicode());
  return b;
}

// A record and its CONTINUE records from the given pieces of data.
std::unique_ptr<TbiffRecord> Chain(quint16 id, const std::vector<QByteArray> &pieces) {
  auto first = std::make_unique<TbiffRecord>(id, pieces.at(0));
  // A record accepts one continuation only, so each piece is hung on the current end of the chain.
  // Every record belongs to the one before it, and the caller holds just the first. An empty list
  // of pieces throws at pieces.at(0).
  for (size_t i = 1; i < pieces.size(); ++i)
    first->LastOfChain()->AddContinue(std::make_unique<TbiffRecord>(kBiffContinueId, pieces[i]));
  return first;
}

// The parameter wide picks a 2-byte or 1-byte character count. The width of the characters
// themselves comes from the flag byte in the data.
QString Decode(const std::vector<QByteArray> &pieces, bool wide = true) {
  auto r = Chain(0x0204, pieces);
  // The cursor keeps a plain pointer into the chain, so r has to stay alive until the string is
  // read.
  TRecordCursor c{r.get(), 0};
  return TxlsString::CreateR(wide, c).Value();
}

TEST(XlsReadStrings, WidthChangesAndSplitsAcrossContinueRecords) {
  // 8-bit "abc" then, after a flag byte of 1, 16-bit "Жx": widened into one text.
  EXPECT_EQ(
      Decode({U16(5) + QByteArray("\x00", 1) + "abc", QByteArray("\x01", 1) + Wide(u"Жx"_qs)}),
      u"abcЖx"_qs);
  // The reverse: 16-bit first, then an 8-bit segment.
  EXPECT_EQ(Decode({U16(4) + QByteArray("\x01", 1) + Wide(u"Жя"_qs), QByteArray("\x00", 1) + "ok"}),
            u"Жяok"_qs);
  // Split before the first character: the CONTINUE has no flag byte.
  EXPECT_EQ(Decode({U16(3) + QByteArray("\x01", 1), Wide(u"Жяx"_qs)}), u"Жяx"_qs);
  // No characters, but runs and a phonetic block are read past.
  auto empty = Chain(0x0204, {U16(0) + QByteArray("\x0C", 1) + U16(1) + U32(3) +
                              QByteArray(4, 'r') + QByteArray(3, 'p') + "tail"});
  TRecordCursor c{empty.get(), 0};
  const TxlsString s = TxlsString::CreateR(true, c);
  EXPECT_TRUE(s.Value().isEmpty());
  EXPECT_EQ(s.RichTextRuns(), 1);
  // Count 2, flags 1, number of runs 2, phonetic size 4, one run of 4 and 3 phonetic bytes: 16 in
  // all, which leaves the cursor at "tail".
  EXPECT_EQ(c.Offset, 2 + 1 + 2 + 4 + 4 + 3);
  // A 1-byte count.
  EXPECT_EQ(Decode({QByteArray("\x02\x00", 2) + "hi"}, false), u"hi"_qs);
}

TEST(XlsReadStrings, SharedStringsComeInFileOrderThroughContinueRecords) {
  const QByteArray one = U16(3) + QByteArray("\x00", 1) + "one";
  // This string takes 9 bytes. Cutting it at 5 leaves the 3-byte header and one whole character in
  // the first record, and the other two characters follow the flag byte of the CONTINUE.
  const QByteArray two = U16(3) + QByteArray("\x01", 1) + Wide(u"два"_qs);
  // Split inside the second string: its CONTINUE starts with a flag byte.
  auto sst = Chain(0x00FC, {U32(5) + U32(3) + one + two.left(5), QByteArray("\x01", 1) + two.mid(5),
                            U16(0) + QByteArray("\x00", 1)});
  // The second number of the header, 3, is how many strings are read, not the 5 before it. The
  // last one is empty and starts a record of its own, with its normal header.
  EXPECT_EQ(LoadSharedStrings(*sst), (std::vector<QString>{u"one"_qs, u"два"_qs, QString()}));
}

TEST(XlsReadStrings, BrokenRecordsGiveAClearError) {
  // The characters end with the chain.
  EXPECT_THROW(Decode({U16(9) + QByteArray("\x00", 1) + "abc"}), ExlsFileError);
  // A phonetic block of 4 GB announced in a few bytes.
  EXPECT_THROW(Decode({U16(0) + QByteArray("\x04", 1) + U32(0xFFFFFFF0) + "x"}), ExlsFileError);
  // Half a 16-bit character.
  EXPECT_THROW(Decode({U16(2) + QByteArray("\x01", 1) + "a"}), ExlsFileError);
  auto r = std::make_unique<TbiffRecord>(0x00FC, QByteArray(4, '\0'));
  r->AddContinue(std::make_unique<TbiffRecord>(kBiffContinueId, QByteArray()));
  // r already has a continuation; a second one must go to the end of the chain.
  EXPECT_THROW(r->AddContinue(std::make_unique<TbiffRecord>(kBiffContinueId, QByteArray())),
               ExlsFileError);
  // The record has 4 bytes, and a double word at offset 2 would need bytes 2 to 5.
  EXPECT_THROW(r->DWord(2), ExlsFileError);
  // One character more than a 1-byte count can express.
  EXPECT_THROW(TxlsString::CreateWS(false, QString(256, u'x')), ExlsFileError);
  // An SST that promises more strings than it holds.
  auto sst = Chain(0x00FC, {U32(9) + U32(9) + U16(1) + QByteArray("\x00", 1) + "a"});
  EXPECT_THROW(LoadSharedStrings(*sst), ExlsFileError);
}

TEST(XlsReadValues, RkNumbersDayNumbersAndFormats) {
  // The two low bits are flags: 2 marks a whole number in the upper 30 bits, 1 a division by 100.
  // So 2 is the whole number 0, 0xFFFFFFFE is -1, and 12345 with both flags is 123.45.
  EXPECT_EQ(DecodeRK(2), 0.0);
  EXPECT_EQ(DecodeRK(0xFFFFFFFE), -1.0);
  EXPECT_DOUBLE_EQ(DecodeRK((12345u << 2) | 3), 123.45);
  // 536870911 and -536870912 are the ends of the signed 30-bit range.
  for (double v : {0.0, 1.0, -1.0, 123.45, 1.5, 536870911.0, -536870912.0, 0.25}) {
    quint32 rk = 0;
    // ASSERT stops here on failure, since rk would hold nothing worth decoding.
    ASSERT_TRUE(EncodeRK(v, rk)) << v;
    EXPECT_DOUBLE_EQ(DecodeRK(rk), v);
  }
  quint32 rk = 0;
  // Neither a whole number of hundredths nor exact in the shortened double, so the caller is told
  // that it doesn't fit.
  EXPECT_FALSE(EncodeRK(0.1234567, rk));

  // The whole part counts days from 1899-12-30, and floor drops the time of day.
  auto date = [](double value) { return QDate(1899, 12, 30).addDays(qint64(std::floor(value))); };
  EXPECT_EQ(date(XlsSerialToDateTime(1.5, false)), QDate(1899, 12, 31));
  EXPECT_DOUBLE_EQ(XlsSerialToDateTime(1.5, false) - std::floor(XlsSerialToDateTime(1.5, false)),
                   0.5);
  EXPECT_EQ(date(XlsSerialToDateTime(2, false)), QDate(1900, 1, 1));
  // 2 days lead to January 1, 31 more to February 1 and 28 more to March 1, 61 in all.
  EXPECT_EQ(date(XlsSerialToDateTime(61, false)), QDate(1900, 3, 1));
  EXPECT_EQ(date(XlsSerialToDateTime(0, true)), QDate(1904, 1, 1));

  // Format number 49 belongs to the first entry, 50 to the second, and so on to 53. The first two
  // texts are equal, so the different answers for 49 and 50 come from the position alone. The last
  // entry has a "d" inside [Red] that must not make it a date.
  const QStringList formats{u"yyyy-mm-dd hh:mm"_qs, u"yyyy-mm-dd hh:mm"_qs, u"0.00"_qs,
                            u"h\\:mm"_qs, u"#,##0;[Red]-#,##0"_qs};
  EXPECT_TRUE(CellHasDateFormat(14, formats));
  EXPECT_TRUE(CellHasDateFormat(22, formats));
  EXPECT_FALSE(CellHasDateFormat(23, formats));
  EXPECT_FALSE(CellHasDateFormat(49, formats)) << "the first FORMAT record counts as built-in";
  EXPECT_TRUE(CellHasDateFormat(50, formats));
  EXPECT_FALSE(CellHasDateFormat(51, formats));
  EXPECT_TRUE(CellHasDateFormat(52, formats));
  EXPECT_FALSE(CellHasDateFormat(53, formats));
  EXPECT_FALSE(CellHasDateFormat(54, formats)) << "past the list";
  EXPECT_EQ(BuiltInNumberFormat(42), u"_($* #,##0_);_($* (#,##0);_($* \"-\"_);_(@_)"_qs);
  EXPECT_TRUE(BuiltInNumberFormat(30).isEmpty());
}

TEST(XlsReadValues, ErrorsAndNames) {
  EXPECT_EQ(ErrorCodeToText(0x07), u"#DIV/0!"_qs);
  // An unknown code falls back to #NULL!, while the way back from text is strict, including upper
  // and lower case.
  EXPECT_EQ(ErrorCodeToText(0x99), u"#NULL!"_qs);
  EXPECT_EQ(TextToErrorCode(u"#N/A"_qs), 0x2A);
  EXPECT_THROW(TextToErrorCode(u"#n/a"_qs), ExlsFileError);
  // CellName counts row and column from zero, ColNumberToLetters from one: column index 27 is AB,
  // and number 256 is IV, 9 * 26 + 22.
  EXPECT_EQ(CellName(0, 27), u"AB1"_qs);
  EXPECT_EQ(CellName(9, 0), u"A10"_qs);
  EXPECT_EQ(ColNumberToLetters(256), u"IV"_qs);
  // Letters that can't be read, lower case among them, give 0, which is no valid column.
  const std::pair<const char *, int> cases[] = {{"A", 1},    {"Z", 26}, {"AA", 27},
                                                {"IV", 256}, {"", 0},   {"a", 0}};
  for (const auto &[letters, n] : cases)
    EXPECT_EQ(XlsColLettersToNumber(QString::fromLatin1(letters)), n) << letters;
  // Stepping over strings inside one record.
  const QByteArray data =
      U16(3) + QByteArray("\x09", 1) + U16(2) + Wide(u"abc"_qs) + U32(0) + U32(0);
  // 2 for the count, 1 for the flags, 2 for the number of runs, 6 for the characters and 2 * 4 for
  // the runs make 19. The first 10 bytes end inside the third character.
  EXPECT_EQ(GetXlsStrSize(data, 0, 2), data.size());
  EXPECT_THROW(GetXlsStrSize(data.left(10), 0, 2), ExlsFileError);
}

} // namespace
