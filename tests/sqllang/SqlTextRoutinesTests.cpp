/*
 * Checks the routines that turn names and values into SQL text. Some tests compare the output with
 * fixed strings; others make a round trip, either in memory through DequoteName or through a
 * server session that reports what it understood. The server tests first pass
 * TESSALY_REQUIRE_MYSQL, then open a SqlTestSession and assert that it is connected before they
 * send anything. Random names come from generators with constant seeds, so a failing name turns up
 * again on the next run.
 */
#include "sqllang/SqlTextRoutines.h"

#include "tests/sqllang/SqlTestSession.h"
#include "tests/support/TestServer.h"

#include <gtest/gtest.h>

#include <QDate>
#include <QDateTime>
#include <QRandomGenerator>
#include <QTime>

#include <cmath>
#include <limits>

namespace {

QString u(const char *text) {
  return QString::fromUtf8(text);
}

// Random names from the characters that break naive quoting.
QString randomName(QRandomGenerator &rng, bool serverSafe) {
  static const QStringList pieces = {
      "`",  "``", "'", "\"", "#", "--", ";", " ", "a", "Z", "_",  "$", "1", "/*",
      "*/", "\\", ".", "é",  "ж", "名", "ß", "%", "(", ")", "\t", "@", "=", ",",
  };
  // These characters take two QChars each. They are drawn about once in eight picks, and only for
  // names that never reach the server.
  static const QStringList emoji = {QString::fromUtf8("😀"), QString::fromUtf8("🚀")};
  QString name;
  // Gives 1 to 12 pieces, so a name is never empty at this point.
  const int n = 1 + int(rng.bounded(12));
  for (int i = 0; i < n; ++i) {
    if (!serverSafe && rng.bounded(8) == 0)
      name += emoji.at(int(rng.bounded(emoji.size())));
    else
      name += pieces.at(int(rng.bounded(pieces.size())));
  }
  if (serverSafe) {
    // The server refuses names that end in a blank and tabs anywhere.
    name.replace(QLatin1Char('\t'), QLatin1Char('t'));
    // Runs after the tabs became letters, so a blank in front of a former tab is no longer at the
    // end and stays.
    while (name.endsWith(QLatin1Char(' ')))
      name.chop(1);
    // A name made of blanks alone has been chopped to nothing by now.
    if (name.isEmpty())
      name = QStringLiteral("x");
    // Keeps the name below the server's limit of 64 characters for a table name.
    name = name.left(60);
  }
  return name;
}

} // namespace

TEST(SqlTextRoutines, QuotesIdentifiersWithDoubledBackquotes) {
  // The input is always a raw name, even if it looks quoted: `already` has its own two backquotes
  // doubled and then gets the outer pair, which makes three on each side. In the DROP TABLE case
  // the doubled backquote keeps the rest of the text inside the identifier.
  const QList<QPair<QString, QString>> cases = {
      {"plain", "`plain`"},
      {"a`b", "`a``b`"},
      {"`already`", "```already```"},
      {"`", "````"},
      {"x` ; DROP TABLE t; -- ", "`x`` ; DROP TABLE t; -- `"},
      {"#x", "`#x`"},
      {u("名前"), u("`名前`")},
  };
  for (const auto &c : cases) {
    EXPECT_EQ(QuoteMySqlIdentifier(c.first), c.second) << c.first.toStdString();
    EXPECT_EQ(QuoteNameForServerVersion(c.first, 50726), c.second);
    // Old and unknown versions are quoted too: a bare name could change the statement.
    EXPECT_EQ(QuoteNameForServerVersion(c.first, 32200), c.second);
    EXPECT_EQ(QuoteNameForServerVersion(c.first, 0), c.second);
  }
  // A null name gives empty text here, while QuoteMySqlIdentifierIfNeeded turns an empty name into
  // a pair of backquotes.
  EXPECT_EQ(QuoteNameForServerVersion(QString(), 50726), QString());
}

TEST(SqlTextRoutines, LeavesOnlyPlainIdentifiersBareWithoutQuoting) {
  // Quotes appear for reserved words in any letter case, a leading digit, a blank, a dot, a
  // backquote, a letter beyond ASCII and an empty name. "a.b" counts as one name that contains a
  // dot, not as a qualified name.
  const QList<QPair<QString, QString>> cases = {
      {"customer_1", "customer_1"}, {"$tmp", "$tmp"},   {"select", "`select`"}, {"Rank", "`Rank`"},
      {"returning", "`returning`"}, {"1abc", "`1abc`"}, {"a b", "`a b`"},       {"a.b", "`a.b`"},
      {u("café"), u("`café`")},     {"", "``"},         {"a`", "`a```"},
  };
  for (const auto &c : cases)
    EXPECT_EQ(QuoteMySqlIdentifierIfNeeded(c.first, false), c.second) << c.first.toStdString();
  EXPECT_EQ(QuoteMySqlIdentifierIfNeeded(QStringLiteral("customer"), true),
            QStringLiteral("`customer`"));
  EXPECT_EQ(QuoteMySqlQualifiedName({QStringLiteral("db"), QStringLiteral("t`1")}),
            QStringLiteral("`db`.`t``1`"));
  // An empty qualifier is dropped together with its dot; an empty quoted part would be a syntax
  // error.
  EXPECT_EQ(QuoteMySqlQualifiedName({QString(), QStringLiteral("t")}), QStringLiteral("`t`"));
}

TEST(SqlTextRoutines, DequotesNames) {
  struct Case {
    QString name;
    QChar quote;
    QString expected;
  };
  // Quotes come off only if the given quote character stands at both ends of at least two
  // characters, so a lone backquote, an unclosed name and a name in other quotes return unchanged.
  // For four backquotes the outer pair goes and the inner pair folds into one.
  const QList<Case> cases = {
      {"`a``b`", '`', "a`b"},    {"\"a\"\"b\"", '"', "a\"b"},
      {"'it''s'", '\'', "it's"}, {"plain", '`', "plain"},
      {"``", '`', ""},           {"`", '`', "`"},
      {"`open", '`', "`open"},   {"\"x\"", '`', "\"x\""},
      {"````", '`', "`"},
  };
  for (const Case &c : cases)
    EXPECT_EQ(DequoteName(c.name, c.quote), c.expected) << c.name.toStdString();
}

TEST(SqlTextRoutines, UnquotingTheQuotedFormGivesTheNameBack) {
  QRandomGenerator rng(20261221);
  for (int i = 0; i < 5000; ++i) {
    const QString name = randomName(rng, false);
    ASSERT_EQ(DequoteName(QuoteMySqlIdentifier(name), QLatin1Char('`')), name)
        << name.toStdString();
    // Holds for names left bare as well: they contain no backquote, so DequoteName has nothing to
    // remove.
    ASSERT_EQ(DequoteName(QuoteMySqlIdentifierIfNeeded(name, false), QLatin1Char('`')), name);
  }
}

TEST(SqlTextRoutines, QuotedRandomNamesCreateExactlyThatTable) {
  TESSALY_REQUIRE_MYSQL(server);
  // Declared before the session, so the connection is closed before this object is destroyed.
  tessaly::test::ScratchDatabase db(server);
  tessaly::test::SqlTestSession session(server, db.Name());
  ASSERT_TRUE(session.Connected()) << session.ConnectError().toStdString();
  QRandomGenerator rng(4711);
  QSet<QString> created;
  for (int i = 0; i < 60; ++i) {
    const QString name = randomName(rng, true);
    // Repeats are skipped, also those that differ only in letter case, so at most 60 names are
    // tried.
    if (created.contains(name.toLower()))
      continue;
    created.insert(name.toLower());
    const QString sql = QStringLiteral("CREATE TABLE %1 (id INT)").arg(QuoteMySqlIdentifier(name));
    const QString error = session.Exec(sql);
    ASSERT_TRUE(error.isEmpty()) << sql.toStdString() << ": " << error.toStdString();
    // The catalog is searched with the name as a string literal, so identifier quoting and string
    // escaping have to agree on the same table. The two-argument arg fills both markers in one
    // pass, which keeps a percent sign in a random name from being read as a marker.
    const QString found = session.Value(
        QStringLiteral("SELECT TABLE_NAME FROM information_schema.TABLES WHERE TABLE_SCHEMA = %1 "
                       "AND TABLE_NAME = %2")
            .arg(EscapeMySqlString(db.Name(), true), EscapeMySqlString(name, true)));
    EXPECT_EQ(found, name);
    EXPECT_EQ(
        session.Value(QStringLiteral("SELECT COUNT(*) FROM %1").arg(QuoteMySqlIdentifier(name))),
        QStringLiteral("0"));
    // A table left behind would spoil the zero count at the end of this test.
    ASSERT_TRUE(
        session.Exec(QStringLiteral("DROP TABLE %1").arg(QuoteMySqlIdentifier(name))).isEmpty());
  }
  // Characters outside the server's identifier set are refused, never changed.
  const QString emoji = QString::fromUtf8("t😀");
  EXPECT_FALSE(
      session.Exec(QStringLiteral("CREATE TABLE %1 (id INT)").arg(QuoteMySqlIdentifier(emoji)))
          .isEmpty());
  // Counts the whole schema, so a table created under an altered name would show up too.
  EXPECT_EQ(session.Value(QStringLiteral("SELECT COUNT(*) FROM information_schema.TABLES WHERE "
                                         "TABLE_SCHEMA = %1")
                              .arg(EscapeMySqlString(db.Name(), true))),
            QStringLiteral("0"));
}

TEST(SqlTextRoutines, EnsuresATrailingSemicolonOutsideComments) {
  // The semicolon goes right after the last piece of code, before trailing blanks and comments,
  // since behind "--" or "#" it would be part of the comment. One inside a string literal does not
  // end the statement, and text without any code stays as it is.
  const QList<QPair<QString, QString>> cases = {
      {"SELECT 1", "SELECT 1;"},
      {"SELECT 1;", "SELECT 1;"},
      {"SELECT 1 \r\n\t ", "SELECT 1; \r\n\t "},
      {"SELECT 1 -- note", "SELECT 1; -- note"},
      {"SELECT 1 # note\n", "SELECT 1; # note\n"},
      {"SELECT 1 /* x */", "SELECT 1; /* x */"},
      {"SELECT ';'", "SELECT ';';"},
      {"SELECT 1; -- done", "SELECT 1; -- done"},
      {"", ""},
      {"   ", "   "},
      {"-- only a comment", "-- only a comment"},
  };
  for (const auto &c : cases)
    EXPECT_EQ(EnsureTrailingSemicolon(c.first), c.second) << c.first.toStdString();
}

// The byte form escapes UTF-8 exactly as the text form escapes the text.
TEST(SqlTextRoutines, EscapesUtf8BytesAsTheText) {
  const QString texts[] = {QStringLiteral("a") + QChar(0) + QStringLiteral("\b\t\n\r") + QChar(26) +
                               QStringLiteral("\"\\'z"),
                           QStringLiteral("Grüße 😀 'q' \\"), QString(), QStringLiteral("''")};
  for (const QString &text : texts)
    for (const TMySqlEscapeMode mode : {emBackslashEscapes, emNoBackslashEscapes}) {
      // The leading x shows that the routine appends and keeps what the buffer already holds.
      QByteArray out = "x";
      AppendMySqlStringUtf8(out, text.toUtf8(), mode);
      EXPECT_EQ(QString::fromUtf8(out), QStringLiteral("x") + EscapeMySqlString(text, true, mode))
          << text.toStdString() << mode;
    }
}

TEST(SqlTextRoutines, EscapesStringsForBothSqlModes) {
  const QString text = QStringLiteral("a") + QChar(0) + QStringLiteral("\b\t\n\r") + QChar(26) +
                       QStringLiteral("\"\\'z");
  // The single quote is doubled rather than given a backslash, a form that is valid in both modes.
  // Without the second argument no enclosing quotes are added.
  EXPECT_EQ(EscapeMySqlString(text), QStringLiteral("a\\0\\b\\t\\n\\r\\Z\\\"\\\\''z"));
  EXPECT_EQ(EscapeMySqlString(QStringLiteral("it's"), true), QStringLiteral("'it''s'"));
  // With backslash escapes off only the quote changes; the backslash and the line break go through
  // raw, because the server would store an added backslash as data.
  EXPECT_EQ(EscapeMySqlString(QStringLiteral("a\\'b\n"), true, emNoBackslashEscapes),
            QStringLiteral("'a\\''b\n'"));
  EXPECT_EQ(EscapeMySqlString(QString(), true), QStringLiteral("''"));
  EXPECT_EQ(EscapeModeForSqlMode(QStringLiteral("STRICT_TRANS_TABLES,NO_BACKSLASH_ESCAPES")),
            emNoBackslashEscapes);
  EXPECT_EQ(EscapeModeForSqlMode(QStringLiteral("STRICT_TRANS_TABLES,ANSI_QUOTES")),
            emBackslashEscapes);
  // The text holds two backslashes before each wildcard: the server's string parser reduces them
  // to one, and LIKE then reads that one as its escape. With backslash escapes off the string
  // parser removes nothing, so the next case needs just one.
  EXPECT_EQ(EscapeMySqlLikePattern(QStringLiteral("my_table%")),
            QStringLiteral("my\\\\_table\\\\%"));
  EXPECT_EQ(EscapeMySqlLikePattern(QStringLiteral("my_t"), emNoBackslashEscapes),
            QStringLiteral("my\\_t"));
  // User and host are quoted separately, as one literal around both would be taken for a user name
  // that contains an @.
  EXPECT_EQ(QuoteMySqlUserAtHost(QStringLiteral("o'brien"), QStringLiteral("%")),
            QStringLiteral("'o''brien'@'%'"));
}

TEST(SqlTextRoutines, EscapedStringsReadBackExactlyInBothSqlModes) {
  TESSALY_REQUIRE_MYSQL(server);
  tessaly::test::SqlTestSession session(server, QString());
  ASSERT_TRUE(session.Connected()) << session.ConnectError().toStdString();
  const QStringList texts = {
      QString(QChar(0)) + QStringLiteral("nul"),
      QStringLiteral("back\\slash\\"),
      QStringLiteral("quote's \"double\" \\'"),
      QStringLiteral("\b\t\n\r") + QChar(26),
      QStringLiteral("100% _like_"),
      u("Grüße ж 名前 😀"),
      QStringLiteral("'); DROP TABLE x; -- "),
  };
  for (const TMySqlEscapeMode mode : {emBackslashEscapes, emNoBackslashEscapes}) {
    // The server has to parse in the same mode the text was escaped for. The setting lasts for the
    // session, so each pass replaces the one before.
    ASSERT_TRUE(session
                    .Exec(mode == emNoBackslashEscapes
                              ? QStringLiteral("SET sql_mode='NO_BACKSLASH_ESCAPES'")
                              : QStringLiteral("SET sql_mode=''"))
                    .isEmpty());
    for (const QString &text : texts) {
      // Comparing hex digits makes zero bytes and control characters visible. The digits are in
      // upper case because the server's HEX writes them so.
      const QString hex = QString::fromLatin1(text.toUtf8().toHex().toUpper());
      EXPECT_EQ(
          session.Value(QStringLiteral("SELECT HEX(%1)").arg(EscapeMySqlString(text, true, mode))),
          hex)
          << "mode " << mode << ": " << text.toStdString();
      // The general literal routine has to agree with direct escaping when it gets the same mode.
      EXPECT_EQ(session.Value(QStringLiteral("SELECT HEX(%1)")
                                  .arg(FieldValueToSqlLiteral(text, svtString, {mode}))),
                hex);
      // The pattern matches the text itself and nothing else.
      EXPECT_EQ(session.Value(QStringLiteral("SELECT %1 LIKE '%2'")
                                  .arg(EscapeMySqlString(text, true, mode),
                                       EscapeMySqlLikePattern(text, mode))),
                QStringLiteral("1"));
    }
    EXPECT_EQ(session.Value(QStringLiteral("SELECT 'my_table' LIKE '%1'")
                                .arg(EscapeMySqlLikePattern(QStringLiteral("myXtable"), mode))),
              QStringLiteral("0"));
  }
}

TEST(SqlTextRoutines, WritesValuesAsLiterals) {
  struct Case {
    // A null variant, typed or not, becomes NULL. An invalid QDate becomes the zero date instead,
    // and an empty byte array becomes an empty string literal.
    QVariant value;
    // With svtAuto the kind of literal follows from the type held in the variant.
    TSqlValueType type;
    // With -1 the value decides: 678 ms gives .678 and a whole second gives no fraction. 6 pads to
    // .678000, and 0 rounds, which can carry all the way up: 23:59:59.999 on 2026-12-31 becomes
    // midnight on 2027-01-01.
    int digits;
    QString expected;
  };
  // Long decimals come in as text and go out digit for digit, since a double would lose digits
  // after about the 16th. Date text is quoted unchecked, so 2026-02-30 passes through.
  const QList<Case> cases = {
      {QVariant(), svtString, -1, "NULL"},
      {QVariant(QMetaType(QMetaType::QString)), svtString, -1, "NULL"},
      {QStringLiteral("a'b\\"), svtString, -1, "'a''b\\\\'"},
      {42, svtAuto, -1, "42"},
      {qint64(-9223372036854775807LL - 1), svtAuto, -1, "-9223372036854775808"},
      {quint64(18446744073709551615ULL), svtAuto, -1, "18446744073709551615"},
      {QStringLiteral("123456789012345678901234567890"), svtDecimal, -1,
       "123456789012345678901234567890"},
      {QStringLiteral("-12.50"), svtDecimal, -1, "-12.50"},
      {2.5, svtFloat, -1, "2.5"},
      {0.1, svtFloat, -1, "0.1"},
      {3.0, svtFloat, -1, "3"},
      {-1e-7, svtFloat, -1, "-1e-07"},
      {1e300, svtFloat, -1, "1e+300"},
      {true, svtAuto, -1, "1"},
      {QStringLiteral("false"), svtBoolean, -1, "0"},
      {QDate(2026, 12, 21), svtAuto, -1, "'2026-12-21'"},
      {QDate(), svtDate, -1, "'0000-00-00'"},
      {QDate(), svtDateTime, -1, "'0000-00-00 00:00:00'"},
      {0.0, svtDate, -1, "'0000-00-00'"},
      {0.0, svtDateTime, -1, "'0000-00-00 00:00:00'"},
      {QDateTime(QDate(2026, 1, 2), QTime(3, 4, 5, 678)), svtAuto, -1, "'2026-01-02 03:04:05.678'"},
      {QDateTime(QDate(2026, 1, 2), QTime(3, 4, 5, 678)), svtDateTime, 6,
       "'2026-01-02 03:04:05.678000'"},
      {QDateTime(QDate(2026, 1, 2), QTime(3, 4, 5, 678)), svtDateTime, 0, "'2026-01-02 03:04:06'"},
      {QDateTime(QDate(2026, 12, 31), QTime(23, 59, 59, 999)), svtDateTime, 0,
       "'2027-01-01 00:00:00'"},
      {46012.5, svtDateTime, -1, "'2025-12-21 12:00:00'"},
      {46012.0 + 0.000001 / 86400.0 * 123456.0, svtDateTime, 6, "'2025-12-21 00:00:00.123456'"},
      {46012.75, svtDate, -1, "'2025-12-21'"},
      {QTime(13, 5, 0), svtAuto, -1, "'13:05:00'"},
      {1.5, svtTime, -1, "'36:00:00'"},
      {-(838.0 + 59.0 / 60 + 59.0 / 3600) / 24.0, svtTime, -1, "'-838:59:59'"},
      {QStringLiteral("2026-02-30"), svtDate, -1, "'2026-02-30'"},
      {QByteArray("\x00\xff'", 3), svtAuto, -1, "X'00FF27'"},
      {QByteArray(), svtBinary, -1, "''"},
  };
  for (const Case &c : cases) {
    // Only the digits are set; the escape mode keeps its default, under which the backslash in the
    // third case is doubled.
    TSqlLiteralOptions options;
    options.FractionalDigits = c.digits;
    EXPECT_EQ(FieldValueToSqlLiteral(c.value, c.type, options), c.expected)
        << c.value.toString().toStdString() << " type " << c.type;
  }
  EXPECT_EQ(FormatParamAsSqlValue(7.0, svtFloat), QStringLiteral("7"));
  EXPECT_EQ(FormatParamAsSqlValue(QStringLiteral("x\\y"), svtString, emNoBackslashEscapes),
            QStringLiteral("'x\\y'"));
}

TEST(SqlTextRoutines, RefusesValuesWithoutALiteral) {
  // Numeric literals are written without quotes, so text that is not a plain number has to throw,
  // or "1; DROP TABLE t" would become part of the statement. NaN and the infinities have no SQL
  // literal at all. "yes" is refused as a boolean, although "false" is accepted.
  const QList<QPair<QVariant, TSqlValueType>> cases = {
      {std::numeric_limits<double>::quiet_NaN(), svtFloat},
      {std::numeric_limits<double>::infinity(), svtAuto},
      {-std::numeric_limits<double>::infinity(), svtFloat},
      {QStringLiteral("1; DROP TABLE t"), svtInteger},
      {QStringLiteral("0x41"), svtDecimal},
      {QStringLiteral("yes"), svtBoolean},
      {std::numeric_limits<double>::quiet_NaN(), svtDateTime},
  };
  for (const auto &c : cases)
    EXPECT_THROW(FieldValueToSqlLiteral(c.first, c.second), ESqlLiteralError)
        << c.first.toString().toStdString();
}

TEST(SqlTextRoutines, LiteralsReadBackOnTheServer) {
  TESSALY_REQUIRE_MYSQL(server);
  tessaly::test::SqlTestSession session(server, QString());
  ASSERT_TRUE(session.Connected()) << session.ConnectError().toStdString();
  // An empty mode accepts the zero date, which NO_ZERO_DATE would reject, and leaves backslash
  // escapes on, as the default literal options expect.
  ASSERT_TRUE(session.Exec(QStringLiteral("SET sql_mode=''")).isEmpty());
  struct Case {
    QVariant value;
    TSqlValueType type;
    int digits;
    // The server type the literal is converted to, so that the server has to interpret the text
    // rather than echo it.
    QString cast;
    QString expected;
  };
  // Near 46012 neighbouring doubles lie about 0.6 microseconds apart when read as days. The stored
  // value is therefore off by up to 0.3 microseconds, and .123456 comes back only if the routine
  // rounds to the nearest microsecond.
  const QList<Case> cases = {
      {QDateTime(QDate(2026, 1, 2), QTime(3, 4, 5, 678)), svtDateTime, 6, "DATETIME(6)",
       "2026-01-02 03:04:05.678000"},
      {46012.0 + 123456.0 / 86400e6, svtDateTime, 6, "DATETIME(6)", "2025-12-21 00:00:00.123456"},
      {-(838.0 + 59.0 / 60 + 59.0 / 3600) / 24.0, svtTime, -1, "TIME", "-838:59:59"},
      {0.0, svtDate, -1, "DATE", "0000-00-00"},
      {quint64(18446744073709551615ULL), svtInteger, -1, "UNSIGNED", "18446744073709551615"},
      {QStringLiteral("123456789012345678901234567890.5"), svtDecimal, -1, "DECIMAL(40,1)",
       "123456789012345678901234567890.5"},
      {QByteArray("\x00\x01\xfe", 3), svtBinary, -1, "BINARY(3)",
       QString::fromLatin1("\x00\x01\xfe", 3)},
  };
  for (const Case &c : cases) {
    TSqlLiteralOptions options;
    options.FractionalDigits = c.digits;
    const QString lit = FieldValueToSqlLiteral(c.value, c.type, options);
    // The inner cast makes the server read the literal as the wanted type, and the outer one turns
    // the result into bytes for HEX. The expected text goes through Latin-1, one byte per
    // character, so \xfe stays FE where UTF-8 would make two bytes of it.
    EXPECT_EQ(session.Value(
                  QStringLiteral("SELECT HEX(CAST(CAST(%1 AS %2) AS BINARY))").arg(lit, c.cast)),
              QString::fromLatin1(c.expected.toLatin1().toHex().toUpper()))
        << lit.toStdString();
  }
}
