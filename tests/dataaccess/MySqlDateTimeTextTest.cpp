/*
 * Checks the conversions between TSqlDateTime values and MySQL's date and time texts, the test for
 * a server's time of day, and the scanning of user text by format masks. Most tests run tables of
 * cases through the functions without a server; two compare a fast path with a slower reference, a
 * general scanner or a regular expression. The last two tests write literals into a scratch
 * database and read them back through Session, a plain client connection. Tests that change the
 * global FormatSettings save them first and put them back at the end.
 */
#include "dataaccess/sqltime/MySqlDateTimeText.h"

#include "platform/rtl/SysUtils.h"
#include "tests/support/TestServer.h"
#include "tests/dataaccess/SqlDateTimeTestValues.h"

#include <gtest/gtest.h>

#include <QRegularExpression>

#include <mysql.h>

#include <string>
#include <vector>

namespace {

using namespace tessaly::test::sqltime;

// A session of the test's own on the scratch database, to read back what the
// server stored.
class Session {
public:
  // A failed connect does not throw: the message is kept in FError and the handle stays allocated
  // for the destructor to close. Callers must check Error() before they run statements.
  Session(const tessaly::test::MySqlServer &server, const QString &database) {
    FConn = mysql_init(nullptr);
    const QByteArray host = server.Host.toUtf8(), user = server.User.toUtf8(),
                     pass = server.Password.toUtf8(), db = database.toUtf8();
    if (!mysql_real_connect(FConn, host.constData(), user.constData(), pass.constData(),
                            db.constData(), unsigned(server.Port), nullptr, 0))
      FError = QString::fromUtf8(mysql_error(FConn));
  }
  ~Session() { mysql_close(FConn); }
  const QString &Error() const { return FError; }

  // Runs a statement; the server's message on failure, else empty.
  QString Exec(const QString &sql) {
    const QByteArray text = sql.toUtf8();
    if (mysql_real_query(FConn, text.constData(), static_cast<unsigned long>(text.size())) != 0)
      return QString::fromUtf8(mysql_error(FConn));
    // A result set has to be taken off the connection, or the next statement fails as out of sync.
    // Statements without rows give a null result here.
    if (MYSQL_RES *res = mysql_store_result(FConn))
      mysql_free_result(res);
    return QString();
  }
  // The first column of the first row as text.
  QString Value(const QString &sql) {
    const QByteArray text = sql.toUtf8();
    // Failures come back as marked text such as "<error ...>", "<no result>" or "<null>", so they
    // show up in the caller's comparison instead of passing for an empty value.
    if (mysql_real_query(FConn, text.constData(), static_cast<unsigned long>(text.size())) != 0)
      return QStringLiteral("<error ") + QString::fromUtf8(mysql_error(FConn)) + QLatin1Char('>');
    MYSQL_RES *res = mysql_store_result(FConn);
    if (!res)
      return QStringLiteral("<no result>");
    MYSQL_ROW row = mysql_fetch_row(res);
    // The text is copied into v before the result is freed, because row points into that result.
    QString v = row && row[0] ? QString::fromUtf8(row[0]) : QStringLiteral("<null>");
    mysql_free_result(res);
    return v;
  }

private:
  MYSQL *FConn;
  QString FError;
};

} // namespace

TEST(MySqlDateTimeText, WritesTheServersLiteralForms) {
  // Fractions are cut, not rounded, and end at six digits: 123456789 ns with digits 9 gives
  // ".123456", and 999999999 ns with digits 6 stays ".999999" without carrying into the seconds. A
  // negative time carries its sign on its first non-zero part, so T(0, 0, -1, 500000000) is
  // "-00:00:01.500000".
  struct Case {
    enum Kind { DateTime, Date, Time } kind;
    TSqlDateTime value;
    int digits;
    const char *text;
  } cases[] = {
      {Case::DateTime, DT(2021, 3, 4, 5, 6, 7, 123456789), 9, "2021-03-04 05:06:07.123456"},
      {Case::DateTime, DT(2021, 3, 4, 5, 6, 7, 123456789), 0, "2021-03-04 05:06:07"},
      {Case::DateTime, DT(2021, 3, 4, 5, 6, 7, 500000000), 1, "2021-03-04 05:06:07.5"},
      {Case::DateTime, EmptySqlDateTime, 0, "0000-00-00 00:00:00"},
      {Case::DateTime, DT(5, 1, 2), 3, "0005-01-02 00:00:00.000"},
      {Case::Date, DT(2021, 3, 4, 5, 6, 7), 0, "2021-03-04"},
      {Case::Date, DT(2021, 0, 0), 0, "2021-00-00"},
      {Case::Time, T(-838, 59, 59), 0, "-838:59:59"},
      {Case::Time, T(838, 59, 59, 999999999), 6, "838:59:59.999999"},
      {Case::Time, T(0, 0, -1, 500000000), 6, "-00:00:01.500000"},
      {Case::Time, T(0, 0, 0, -1000), 6, "-00:00:00.000001"},
      {Case::Time, T(100), 0, "100:00:00"},
      {Case::Time, T(5, 6, 7), 0, "05:06:07"},
  };
  // The user's locale plays no part.
  const TFormatSettings saved = FormatSettings;
  *ChangeFormatSettings() = TFormatSettings::FromLocale(QLocale(QStringLiteral("de_DE")));
  // The loop uses EXPECT and not ASSERT, since a fatal failure would return before the saved
  // settings are restored.
  for (const Case &c : cases) {
    QString text;
    switch (c.kind) {
    case Case::DateTime:
      text = SqlDateTimeToSqlText(c.value, c.digits);
      break;
    case Case::Date:
      text = SqlDateToSqlText(c.value);
      break;
    case Case::Time:
      text = SqlTimeToSqlText(c.value, c.digits);
      break;
    }
    EXPECT_EQ(text, QString::fromUtf8(c.text)) << Show(c.value);
  }
  *ChangeFormatSettings() = saved;
}

TEST(MySqlDateTimeText, ReadsTheServersText) {
  // Zero parts and days such as February 30 are kept as they are, not refused or normalised. A
  // fraction is scaled to nanoseconds, so ".5" becomes 500000000. With a zero hour the minus sign
  // moves to the minutes: "-00:30:00" is T(0, -30).
  struct Case {
    enum Kind { DateTime, Date, Time } kind;
    const char *text;
    TSqlDateTime value;
  } cases[] = {
      {Case::Date, "2021-00-00", DT(2021, 0, 0)},
      {Case::Date, "2021-02-30", DT(2021, 2, 30)},
      {Case::Date, "0000-00-00", EmptySqlDateTime},
      {Case::DateTime, "0000-00-00 00:00:00", EmptySqlDateTime},
      {Case::DateTime, "2021-02-30 10:20:30.000001", DT(2021, 2, 30, 10, 20, 30, 1000)},
      {Case::DateTime, "2021-03-04", DT(2021, 3, 4)},
      {Case::Time, "12:30:45.5", T(12, 30, 45, 500000000)},
      {Case::Time, "-838:59:59.000000", T(-838, 59, 59)},
      {Case::Time, "838:59:59", T(838, 59, 59)},
      {Case::Time, "-00:30:00", T(0, -30)},
  };
  for (const Case &c : cases) {
    const QString text = QString::fromUtf8(c.text);
    TSqlDateTime v;
    switch (c.kind) {
    case Case::DateTime:
      v = SqlTextToSqlDateTime(text);
      break;
    case Case::Date:
      v = SqlTextToSqlDate(text);
      break;
    case Case::Time:
      v = SqlTextToSqlTime(text);
      break;
    }
    EXPECT_TRUE(SameSqlDateTime(v, c.value)) << c.text << " gave " << Show(v);
  }
  // Text that cannot be read raises an error that quotes the input and names the kind expected.
  // "2021/03/04" fails for its separators, "10:75:00" for its minute.
  EXPECT_EQ(MessageOf([] { SqlTextToSqlDateTime(QStringLiteral("yesterday")); }),
            QStringLiteral("'yesterday' is not a valid date and time"));
  EXPECT_EQ(MessageOf([] { SqlTextToSqlDate(QStringLiteral("2021/03/04")); }),
            QStringLiteral("'2021/03/04' is not a valid date"));
  EXPECT_EQ(MessageOf([] { SqlTextToSqlTime(QStringLiteral("10:75:00")); }),
            QStringLiteral("'10:75:00' is not a valid time"));
}

// The server's own date-time form is read on a short path; every text must
// read as the general scanner reads it, near forms (which take the scanner)
// included.
TEST(MySqlDateTimeText, TheServersFormReadsAsTheGeneralScannerReadsIt) {
  QStringList texts = {
      "0000-00-00",
      "0000-00-00 00:00:00",
      "2021-02-30 10:20:30",
      "9999-12-31 23:59:59",
      "9999-12-31 23:59:59.999999999",
      "2021-03-04 05:06:07.1",
      "2021-03-04 05:06:07.12",
      "2021-03-04 05:06:07.1234567890",
      "1970-01-01 99:00:00",
      "2021-03-04 05:60:07",
      "2021-03-04 05:06:60",
      "2021-03-04T05:06:07",
      " 2021-03-04 05:06:07",
      "2021-03-04 05:06:07 ",
      "2021-03-04  05:06:07",
      "2021/03/04 05:06:07",
      "2021-03-04 05:06:07.",
      "2021-03-04 05:06:07,5",
      "2021-3-04 05:06:07",
      "2021-03-04 5:06:07",
      "2021-03-04 05:06",
      "21-03-04 05:06:07",
      "2021-99-99 00:00:00",
      "2021-03-04 05:06:07.12x",
      "2021-03-04 05:06:07 PM",
      "-2021-03-04 05:06:07",
      "２021-03-04 05:06:07",
  };
  // And a sweep over the fields, with fractions of every width.
  for (int i = 0; i < 2000; ++i) {
    // The multipliers walk each field at its own pace and one step or more past its range: months
    // 0 to 13, days 0 to 32, hours 0 to 24, minutes and seconds 0 to 60. For i = 1 the text is
    // "0037-01-07 13:11:17.7".
    QString text = QStringLiteral("%1-%2-%3 %4:%5:%6")
                       .arg(i * 37 % 10000, 4, 10, QLatin1Char('0'))
                       .arg(i % 14, 2, 10, QLatin1Char('0'))
                       .arg(i * 7 % 33, 2, 10, QLatin1Char('0'))
                       .arg(i * 13 % 25, 2, 10, QLatin1Char('0'))
                       .arg(i * 11 % 61, 2, 10, QLatin1Char('0'))
                       .arg(i * 17 % 61, 2, 10, QLatin1Char('0'));
    // Every tenth text has no fraction. left() returns a shorter number whole, so i = 9 gives the
    // five digits 71271 and not nine.
    if (i % 10 != 0)
      text += QLatin1Char('.') + QString::number(i * 7919 % 1000000000).left(i % 10);
    texts << text;
  }
  for (const QString &text : texts) {
    TSqlDateTime general;
    bool generalOk = true;
    try {
      // The general scanner, given the server's separators, is the reference; a text it refuses
      // must be refused by the short path too.
      general = StrToSqlDateTimeAsIs(text, MySqlFormatSettings());
    } catch (const EConvertError &) {
      generalOk = false;
    }
    TSqlDateTime read;
    bool readOk = true;
    try {
      read = SqlTextToSqlDateTime(text);
    } catch (const EConvertError &) {
      readOk = false;
    }
    // Acceptance is compared first, since the values mean something only when both readers took
    // the text.
    ASSERT_EQ(readOk, generalOk) << text.toStdString();
    if (readOk) {
      EXPECT_TRUE(SameSqlDateTime(read, general))
          << text.toStdString() << " gave " << Show(read) << ", the scanner " << Show(general);
    }
  }
}

// A date-time's time of day as the server writes it is told from any other
// text without reading its parts: every hour, minute and second at and
// around its range, fractions of every width, a wrong character at every
// place, texts cut short, at the start of a text and after a date.
TEST(MySqlDateTimeText, AServersTimeOfDayIsToldFromEveryOtherText) {
  // The anchored pattern must match the whole text, so anything before or after the time fails. It
  // checks the shape alone; the ranges are checked on the captured numbers below.
  const QRegularExpression form(QRegularExpression::anchoredPattern(
      QStringLiteral("([0-9]{2}):([0-9]{2}):([0-9]{2})(\\.[0-9]{1,9})?")));
  auto expected = [&form](const std::string &time) {
    // Latin-1 with an explicit length turns each byte into one character, so an embedded zero byte
    // or a byte such as 0xB0 reaches the pattern instead of ending or garbling the text.
    const QRegularExpressionMatch m =
        form.match(QString::fromLatin1(time.data(), qsizetype(time.size())));
    return m.hasMatch() && m.captured(1).toInt() <= 23 && m.captured(2).toInt() <= 59 &&
           m.captured(3).toInt() <= 59;
  };
  std::vector<std::string> times;
  // Holds for 0 to 99: 47 becomes '4' and '7'.
  auto two = [](int v) { return std::string{char('0' + v / 10), char('0' + v % 10)}; };
  for (int hour = 0; hour < 100; ++hour)
    for (const int minute : {0, 9, 10, 50, 59, 60, 69, 99})
      for (const int second : {0, 7, 59, 60, 95})
        times.push_back(two(hour) + ":" + two(minute) + ":" + two(second));
  // Width 0 leaves a bare dot, which is refused; 1 to 9 digits are accepted, 10 and 11 are too
  // many.
  for (int width = 0; width <= 11; ++width) {
    times.push_back("23:59:59." + std::string("123456789012").substr(0, size_t(width)));
    times.push_back("00:00:00." + std::string(size_t(width), '9'));
  }
  for (const std::string &right : {std::string("23:59:59"), std::string("19:09:00.250000")})
    for (size_t at = 0; at < right.size(); ++at) {
      // The characters sit close to the valid ones: '/' and ':' are the neighbours of '0' and '9'
      // in ASCII, 0xB0 and 0xBA are '0' and ':' with the high bit set, and 0x10 is '0' with one
      // bit cleared. Some results stay valid, such as "23:58:59", so expected() decides each case.
      for (const char wrong : {'/', ':', ';', '.', ' ', 'a', '-', '8', '\0', '\x3a', '\xb0', '\xba',
                               '\xff', '\x7f', '\x10'}) {
        std::string time = right;
        time[at] = wrong;
        times.push_back(time);
      }
      // One text ends just before this place, the next has this one character taken out.
      times.push_back(right.substr(0, at));
      times.push_back(right.substr(0, at) + right.substr(at + 1));
    }
  for (const char *other : {"", "24:00:00", "-01:00:00", "100:00:00", "1:02:03", "01:02:03 ",
                            " 01:02:03", "01:02:03,5", "01-02-03", "01:02:03.5.", "01:02:03.1x"})
    times.push_back(other);
  for (const std::string &time : times)
    for (const std::string &before : {std::string(), std::string("2024-01-01 ")}) {
      const std::string text = before + time;
      SCOPED_TRACE("'" + text + "'");
      // (Each text in a buffer of its own length.)
      const std::vector<char> bytes(text.begin(), text.end());
      // The second argument is where the time starts: 0 for a bare time, 11 after "2024-01-01 ".
      EXPECT_EQ(IsServerTimeOfDay(QByteArrayView(bytes.data(), qsizetype(bytes.size())),
                                  qsizetype(before.size())),
                expected(time));
    }
}

// Masks come out in upper case, and an m that follows an hour turns into N for minutes while a
// month stays M. The last mask has both: "mmm d, hh:mm" gives "MMM D, HH:NN".
TEST(MySqlDateTimeText, NormalisesFormatMasks) {
  EXPECT_EQ(NormalizeFormatMask(QStringLiteral("hh:mm")), QStringLiteral("HH:NN"));
  EXPECT_EQ(NormalizeFormatMask(QStringLiteral("dd.mm.yyyy")), QStringLiteral("DD.MM.YYYY"));
  EXPECT_EQ(NormalizeFormatMask(QStringLiteral("dd.mm.yyyy h:m:ss")),
            QStringLiteral("DD.MM.YYYY H:N:SS"));
  EXPECT_EQ(NormalizeFormatMask(QStringLiteral("mmm d, hh:mm")), QStringLiteral("MMM D, HH:NN"));
}

TEST(MySqlDateTimeText, ScansTextByDisplayFormat) {
  // A mask without a date gives 1899-12-30, day zero of TDateTime. The 12-hour marks shift the
  // hour: "12:07 am" is 0:07 and "p 1:00" is 13:00. Text left over after the mask is accepted, but
  // a mask that is not used up, as with "04.03", is an error.
  struct Case {
    const char *text;
    const char *format;
    bool ok;
    int y, m, d, h, n, s;
  } cases[] = {
      {"04.03.2021 17:05", "dd.mm.yyyy hh:mm", true, 2021, 3, 4, 17, 5, 0},
      {"3/4/21", "m/d/yy", true, 2021, 3, 4, 0, 0, 0},
      {"5:07 PM", "h:nn AM/PM", true, 1899, 12, 30, 17, 7, 0},
      {"12:07 am", "hh:nn am/pm", true, 1899, 12, 30, 0, 7, 0},
      {"p 1:00", "a/p h:nn", true, 1899, 12, 30, 13, 0, 0},
      {"4.3.2021", "dd.mm.yyyy", true, 2021, 3, 4, 0, 0, 0},
      {"04.03.2021 trailing", "dd.mm.yyyy", true, 2021, 3, 4, 0, 0, 0},
      {"4 March 2021", "d mmmm yyyy", true, 2021, 3, 4, 0, 0, 0},
      {"Sunday 04.03.2021", "dddd dd.mm.yyyy", false, 0, 0, 0, 0, 0, 0},
      {"04.03", "dd.mm.yyyy", false, 0, 0, 0, 0, 0, 0},
      {"31.02.2021", "dd.mm.yyyy", false, 0, 0, 0, 0, 0, 0},
      {"00.03.2021", "dd.mm.yyyy", false, 0, 0, 0, 0, 0, 0},
      {"24:00", "hh:nn", false, 0, 0, 0, 0, 0, 0},
      {"ab:cd", "hh:nn", false, 0, 0, 0, 0, 0, 0},
      {"04-03-2021", "dd.mm.yyyy", false, 0, 0, 0, 0, 0, 0},
      {"10:00", "hh:nn a", false, 0, 0, 0, 0, 0, 0},
      {"", "dd.mm.yyyy", false, 0, 0, 0, 0, 0, 0},
      {"04.03.2021", "", false, 0, 0, 0, 0, 0, 0},
  };
  for (const Case &c : cases) {
    // Starts as true, so a successful scan has to clear it.
    bool error = true;
    const TDateTime v =
        ScanDateTimeByFormat(QString::fromUtf8(c.text), QString::fromUtf8(c.format), error);
    EXPECT_EQ(!error, c.ok) << c.text << " / " << c.format;
    if (error) {
      // A failed scan returns 0.0, which is also midnight of 1899-12-30, so callers have to look
      // at error and not at the value.
      EXPECT_EQ(v, 0.0) << c.text;
      continue;
    }
    int y, m, d, h, n, s, ms;
    DecodeDateTime(v, y, m, d, h, n, s, ms);
    EXPECT_EQ(y, c.y) << c.text;
    EXPECT_EQ(m, c.m) << c.text;
    EXPECT_EQ(d, c.d) << c.text;
    EXPECT_EQ(h, c.h) << c.text;
    EXPECT_EQ(n, c.n) << c.text;
    EXPECT_EQ(s, c.s) << c.text;
  }
}

TEST(MySqlDateTimeText, ScansByTheLocaleFormats) {
  // The masks below take their parts from these global settings: "c" and "ddddd" use the short
  // date, "tt" the long time and "t" the short time. The cases use EXPECT so that the restore at
  // the end is reached.
  const TFormatSettings saved = FormatSettings;
  ChangeFormatSettings()->ShortDateFormat = QStringLiteral("MM/dd/yyyy");
  ChangeFormatSettings()->LongTimeFormat = QStringLiteral("HH:mm:ss");
  ChangeFormatSettings()->ShortTimeFormat = QStringLiteral("HH:mm");
  ChangeFormatSettings()->LongDateFormat = QStringLiteral("dd mmmm yyyy");
  struct Case {
    const char *text;
    const char *format;
    // Zero marks a case that must fail; no case here expects midnight of day zero.
    TDateTime value;
  } cases[] = {
      {"03/04/2021 05:06:07", "c", EncodeDateTime(2021, 3, 4, 5, 6, 7, 0)},
      {"03/04/2021", "c", EncodeDate(2021, 3, 4)},
      {"05:06:07", "c", EncodeTime(5, 6, 7, 0)},
      {"03/04/2021 at 05:06", "ddddd 'at' t", 0}, // quotes are not part of the scanner
      {"03/04/2021 | 05:06:07", "ddddd | tt", EncodeDateTime(2021, 3, 4, 5, 6, 7, 0)},
  };
  for (const Case &c : cases) {
    bool error = false;
    const TDateTime v =
        ScanDateTimeByFormat(QString::fromUtf8(c.text), QString::fromUtf8(c.format), error);
    EXPECT_EQ(error, c.value == 0) << c.text;
    EXPECT_DOUBLE_EQ(v, c.value) << c.text;
  }
  *ChangeFormatSettings() = saved;
}

// The literal texts we write are what the server stores, and what it sends
// back reads into the same value.
TEST(MySqlDateTimeText, LiteralsRoundTripThroughTheServer) {
  TESSALY_REQUIRE_MYSQL(server);
  tessaly::test::ScratchDatabase db(server);
  Session session(server, db.Name());
  ASSERT_TRUE(session.Error().isEmpty()) << session.Error().toStdString();
  // This replaces the whole mode. Strict mode makes a bad value an error instead of an adjusted
  // one, ALLOW_INVALID_DATES admits 2021-02-30, and leaving out the NO_ZERO modes admits
  // 0000-00-00 and 2021-00-00.
  ASSERT_EQ(session.Exec(
                QStringLiteral("SET SESSION sql_mode = 'STRICT_ALL_TABLES,ALLOW_INVALID_DATES'")),
            QString());
  // Each row fills one column and leaves the others null, which is why ts is declared NULL.
  ASSERT_EQ(
      session.Exec(QStringLiteral("CREATE TABLE t (id INT PRIMARY KEY, d DATE, dt DATETIME(6), "
                                  "dt0 DATETIME, tm TIME(6), ts TIMESTAMP(6) NULL)")),
      QString());
  struct Case {
    const char *column;
    TSqlDateTime value;
    // Must equal the fraction width of the column, because the server sends all its digits back:
    // T(100) in TIME(6) is stored and read as "100:00:00.000000".
    int digits;
  } cases[] = {
      {"d", EmptySqlDateTime, 0},
      {"d", DT(2021, 3, 4), 0},
      {"d", DT(1, 1, 1), 0},
      {"d", DT(9999, 12, 31), 0},
      {"d", DT(2021, 2, 30), 0},
      {"d", DT(2021, 0, 0), 0},
      {"dt", EmptySqlDateTime, 6},
      {"dt", DT(2021, 3, 4, 5, 6, 7, 123456000), 6},
      {"dt", DT(1000, 1, 1, 0, 0, 0, 1000), 6},
      {"dt", DT(9999, 12, 31, 23, 59, 59, 999999000), 6},
      {"dt0", DT(2021, 3, 4, 23, 59, 59), 0},
      {"tm", T(-838, 59, 59), 6},
      {"tm", T(838, 59, 59), 6},
      {"tm", T(0, 0, -1, 500000000), 6},
      {"tm", T(0, 0, 0, -1000), 6},
      {"tm", T(100), 6},
      {"tm", T(0), 6},
      {"ts", DT(2021, 3, 4, 5, 6, 7, 1000), 6},
  };
  int id = 0;
  for (const Case &c : cases) {
    ++id;
    const QString column = QString::fromLatin1(c.column);
    QString literal;
    if (column == QLatin1String("d"))
      literal = SqlDateToSqlText(c.value);
    else if (column == QLatin1String("tm"))
      literal = SqlTimeToSqlText(c.value, c.digits);
    else
      literal = SqlDateTimeToSqlText(c.value, c.digits);
    // Our literal texts hold digits, "-", ":", "." and a blank only.
    ASSERT_FALSE(literal.contains(QLatin1Char('\''))) << literal.toStdString();
    ASSERT_EQ(session.Exec(QStringLiteral("INSERT INTO t (id, %1) VALUES (%2, '%3')")
                               .arg(column)
                               .arg(id)
                               .arg(literal)),
              QString())
        << literal.toStdString();
    const QString stored =
        session.Value(QStringLiteral("SELECT %1 FROM t WHERE id = %2").arg(column).arg(id));
    // Comparing the text is stricter than comparing the value: it also shows any change of
    // padding, sign or fraction width made by the server.
    EXPECT_EQ(stored, literal) << column.toStdString();
    TSqlDateTime back;
    if (column == QLatin1String("d"))
      back = SqlTextToSqlDate(stored);
    else if (column == QLatin1String("tm"))
      back = SqlTextToSqlTime(stored);
    else
      back = SqlTextToSqlDateTime(stored);
    EXPECT_TRUE(SameSqlDateTime(back, c.value)) << stored.toStdString() << " gave " << Show(back);
  }
}

TEST(MySqlDateTimeText, ServerRejectsTimesBeyondItsRange) {
  TESSALY_REQUIRE_MYSQL(server);
  tessaly::test::ScratchDatabase db(server);
  Session session(server, db.Name());
  ASSERT_TRUE(session.Error().isEmpty()) << session.Error().toStdString();
  ASSERT_EQ(session.Exec(QStringLiteral("CREATE TABLE t (id INT PRIMARY KEY, tm TIME)")),
            QString());
  // We write what we hold; the server's range is its own to enforce.
  const QString beyond = SqlTimeToSqlText(T(839), 0);
  EXPECT_EQ(beyond, QStringLiteral("839:00:00"));
  ASSERT_EQ(session.Exec(QStringLiteral("SET SESSION sql_mode = 'STRICT_ALL_TABLES'")), QString());
  // In strict mode the server must refuse the value, so a non-empty message is the expected
  // outcome and row 1 is not stored.
  EXPECT_FALSE(
      session.Exec(QStringLiteral("INSERT INTO t VALUES (1, '%1')").arg(beyond)).isEmpty());
  ASSERT_EQ(session.Exec(QStringLiteral("SET SESSION sql_mode = ''")), QString());
  // Without strict mode the same size of value is accepted and moved to the nearest limit:
  // '-839:00:00' is stored as -838:59:59.
  ASSERT_EQ(session.Exec(QStringLiteral("INSERT INTO t VALUES (2, '-%1')").arg(beyond)), QString());
  const QString clamped = session.Value(QStringLiteral("SELECT tm FROM t WHERE id = 2"));
  EXPECT_EQ(clamped, QStringLiteral("-838:59:59"));
  EXPECT_TRUE(SameSqlDateTime(SqlTextToSqlTime(clamped), T(-838, 59, 59)));
}
