// Expressions read into the query model are written back with the same
// tokens: no two tokens run together into a comment or another operator,
// and constants keep their form.

#include "QBTestSupport.h"

#include "querybuilder/core/QBMySQLParser.h"

#include <gtest/gtest.h>

using qbtest::TParsed;

namespace {

template <class TParser> QString Written(const QString &Text, QString &Error) {
  TParsed<TParser> q(Text);
  Error = q.Errors.isEmpty() ? QString() : q.Errors.front().Message;
  return q.Pages.SQL().simplified();
}

} // namespace

TEST(QBExpressionText, WrittenAsReadAndReadAgainTheSame) {
  const struct {
    const char *Typed;
    const char *Written; // nullptr: the generic dialect refuses it
    const char *MySQLWritten;
  } cases[] = {
      // A minus before a minus stays apart: "--" and "-- " would start a
      // comment.
      {"SELECT 1 - -y FROM t", "SELECT 1 - - y AS FIELD_1 FROM t",
       "SELECT 1 - - y AS `FIELD_1` FROM `t`"},
      {"SELECT - -y FROM t", "SELECT - - y AS FIELD_1 FROM t",
       "SELECT - - y AS `FIELD_1` FROM `t`"},
      {"SELECT 5 - -(3) FROM t", "SELECT 5 - - (3) AS FIELD_1 FROM t",
       "SELECT 5 - - (3) AS `FIELD_1` FROM `t`"},
      {"SELECT a FROM t WHERE a = - -1", "SELECT t.a FROM t WHERE a = - -1",
       "SELECT `t`.`a` FROM `t` WHERE `a` = - -1"},
      {"SELECT a FROM t WHERE a BETWEEN -1 AND - -2",
       "SELECT t.a FROM t WHERE a BETWEEN -1 AND - -2",
       "SELECT `t`.`a` FROM `t` WHERE `a` BETWEEN -1 AND - -2"},
      {"SELECT a / *b FROM t", "SELECT a / * b AS FIELD_1 FROM t",
       "SELECT a / * b AS `FIELD_1` FROM `t`"},
      // "--" without a blank after it: two minus signs in MySQL, a comment
      // in standard SQL.
      {"SELECT 1--1 FROM t", "SELECT 1 AS FIELD_1", "SELECT 1 - -1 AS `FIELD_1` FROM `t`"},
      {"SELECT a-b, a--b FROM t", "SELECT a - b AS FIELD_1, a",
       "SELECT a - b AS `FIELD_1`, a - - b AS `FIELD_2` FROM `t`"},
      {"SELECT a-- note\n FROM t", "SELECT t.a FROM t", "SELECT `t`.`a` FROM `t`"},
      // Constants with a prefix, hexadecimal, bit and exponent forms.
      {"SELECT x'41', X'4a', b'01', B'1', N'it''s' FROM t",
       "SELECT x'41' AS FIELD_1, X'4a' AS FIELD_2, b'01' AS FIELD_3, B'1' AS FIELD_4, "
       "N'it''s' AS FIELD_5 FROM t",
       "SELECT x'41' AS `FIELD_1`, X'4a' AS `FIELD_2`, b'01' AS `FIELD_3`, B'1' AS `FIELD_4`, "
       "N'it''s' AS `FIELD_5` FROM `t`"},
      {"SELECT a FROM t WHERE b IN (x'41', b'1') AND c = N'z'",
       "SELECT t.a FROM t WHERE b IN (x'41', b'1') AND c = N'z'",
       "SELECT `t`.`a` FROM `t` WHERE `b` IN (x'41', b'1') AND `c` = N'z'"},
      {"SELECT _utf8mb4'x' AS u FROM t", nullptr, "SELECT _utf8mb4'x' AS `u` FROM `t`"},
      {"SELECT 0x41 AS h, 0b01 AS b FROM t", "SELECT 0x41 AS h, 0b01 AS b FROM t",
       "SELECT 0x41 AS `h`, 0b01 AS `b` FROM `t`"},
      {"SELECT 1e5, 1.5e-3, 2E+3, .5, 1.e3 FROM t",
       "SELECT 1e5 AS FIELD_1, 1.5e-3 AS FIELD_2, 2E+3 AS FIELD_3, .5 AS FIELD_4, "
       "1.e3 AS FIELD_5 FROM t",
       "SELECT 1e5 AS `FIELD_1`, 1.5e-3 AS `FIELD_2`, 2E+3 AS `FIELD_3`, .5 AS `FIELD_4`, "
       "1.e3 AS `FIELD_5` FROM `t`"},
      // A number's point names no table.
      {"SELECT 1.5 FROM t", "SELECT 1.5 AS FIELD_1 FROM t", "SELECT 1.5 AS `FIELD_1` FROM `t`"},
      // Operators that stay as they were.
      {"SELECT a FROM t WHERE a=-1 AND b <= c AND d < -e",
       "SELECT t.a FROM t WHERE a = -1 AND b <= c AND d < - e",
       "SELECT `t`.`a` FROM `t` WHERE `a` = -1 AND `b` <= `c` AND `d` < - e"},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.Typed);
    const QString typed = QString::fromUtf8(c.Typed);
    QString error;
    if (c.Written) {
      const QString written = Written<TQBSelectParser>(typed, error);
      ASSERT_TRUE(error.isEmpty()) << error.toStdString();
      EXPECT_EQ(written.toStdString(), c.Written);
      EXPECT_EQ(Written<TQBSelectParser>(written, error).toStdString(), written.toStdString());
      EXPECT_TRUE(error.isEmpty()) << error.toStdString();
    }
    const QString my = Written<TQBMySelectParser>(typed, error);
    ASSERT_TRUE(error.isEmpty()) << error.toStdString();
    EXPECT_EQ(my.toStdString(), c.MySQLWritten);
    EXPECT_EQ(Written<TQBMySelectParser>(my, error).toStdString(), my.toStdString());
    EXPECT_TRUE(error.isEmpty()) << error.toStdString();
  }
}
