// A layout of padded numbers writes the text of a value from the server's
// text of it exactly as it writes it from the value's parts, and as the
// compiled writer does: whether its text is a run of the server's own
// characters or a template with the digits put in.

#include "dataaccess/sqltime/DigitLayout.h"

#include <gtest/gtest.h>

#include <QByteArray>
#include <QString>

namespace {

struct Value {
  const char *server; // the server's text
  TDateTimeFormatFields fields;
};

// Where the date and the time start in the server's text of each kind.
struct Kind {
  const char *name;
  int dateAt, timeAt;
  std::vector<Value> values;
};

QString ServerWritten(const TDigitLayout &layout, const char *server) {
  QString text(layout.Size(), Qt::Uninitialized);
  layout.WriteServer(QByteArrayView(server), reinterpret_cast<char16_t *>(text.data()));
  return text;
}

} // namespace

TEST(DigitLayout, ServerTextsAreWrittenAsTheValuesPartsAreInEveryFormat) {
  TFormatSettings settings;
  settings.DateSeparator = u'-';
  settings.TimeSeparator = u':';
  const Kind kinds[] = {
      {"date-time",
       0,
       11,
       {{"2024-01-02 03:04:05", {2024, 1, 2, 3, 4, 5, 0}},
        {"0001-12-31 23:59:59.999999", {1, 12, 31, 23, 59, 59, 999999000}},
        {"9999-10-09 00:00:00.5", {9999, 10, 9, 0, 0, 0, 500000000}}}},
      {"date", 0, -1, {{"2024-02-29", {2024, 2, 29}}, {"0999-11-01", {999, 11, 1}}}},
      {"time",
       -1,
       0,
       {{"03:04:05", {0, 0, 0, 3, 4, 5, 0}}, {"23:59:59.123456", {0, 0, 0, 23, 59, 59, 123456000}}}},
      // The time of a date-time written after a date text kept apart.
      {"time of a date-time",
       -1,
       11,
       {{"2024-01-02 03:04:05", {0, 0, 0, 3, 4, 5, 0}},
        {"2024-01-02 13:14:15.000001", {0, 0, 0, 13, 14, 15, 1000}}}},
  };
  // The server's own form, others of the same characters in other places,
  // other separators, fewer and more fraction digits than the server wrote.
  const char *formats[] = {"yyyy-mm-dd hh:nn:ss",
                           "yyyy-mm-dd hh:nn:ss.zzz",
                           "yyyy-mm-dd hh:nn:ss.zzzzzz",
                           "yyyy-mm-dd",
                           "hh:nn:ss",
                           "hh:nn:ss.zzzzzz",
                           "dd-mm-yyyy hh:nn:ss",
                           "yyyy/mm/dd hh.nn.ss",
                           "yyyy-mm-dd'T'hh:nn:ss",
                           "mm-dd",
                           "nn:ss",
                           "yyyymmddhhnnss"};
  int runs = 0, templates = 0;
  for (const Kind &kind : kinds) {
    for (const char *format : formats) {
      SCOPED_TRACE(std::string(kind.name) + ", " + format);
      const TCompiledDateFormat compiled(QString::fromLatin1(format), settings,
                                         TDateTimeFormatOptions());
      TDigitLayout layout;
      if (!layout.Find(compiled) || !layout.MapServerText(kind.dateAt, kind.timeAt))
        continue;
      for (const Value &v : kind.values) {
        SCOPED_TRACE(v.server);
        QString written;
        ASSERT_TRUE(TDigitLayout::WriterText(compiled, v.fields, written));
        EXPECT_EQ(layout.Text(v.fields), written);
        const QString fromServer = ServerWritten(layout, v.server);
        EXPECT_EQ(fromServer, written);
        // A text that is a run of the server's characters.
        if (QString::fromLatin1(v.server).contains(fromServer))
          ++runs;
        else
          ++templates;
      }
    }
  }
  EXPECT_GT(runs, 10);
  EXPECT_GT(templates, 10);
}
