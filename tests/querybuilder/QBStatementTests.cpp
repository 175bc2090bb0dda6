// Sub-queries on pages of their own and the data-changing statements.

#include "QBTestSupport.h"

#include "querybuilder/core/QBMySQLParser.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

using qbtest::TParsed;

TEST(QBStatements, InsertUpdateDeleteShapes) {
  {
    TParsed<> q(QStringLiteral("INSERT INTO t (a, b) VALUES (1, 'x')"));
    ASSERT_TRUE(q.Errors.isEmpty());
    EXPECT_EQ(q.P()->TypeQuery(), tqInsert);
    TQBFieldDefs *f = q.Tables()->Items(0)->FieldDefs();
    ASSERT_EQ(f->Count(), 2);
    EXPECT_EQ(f->Items(0)->Data(), QStringLiteral("1"));
    EXPECT_EQ(f->Items(1)->Data(), QStringLiteral("'x'"));
  }
  {
    TParsed<> q(QStringLiteral("INSERT INTO t (a, b) VALUES (1, 'x', 3)"));
    EXPECT_EQ(q.Errors.size(), 1);
  }
  {
    TParsed<> q(QStringLiteral("INSERT INTO t DEFAULT VALUES"));
    EXPECT_TRUE(q.Errors.isEmpty());
    EXPECT_EQ(q.P()->State(), ssEnd);
  }
  {
    TParsed<> q(QStringLiteral("UPDATE t SET a = NULL, b = b + 1 WHERE id = 5"));
    ASSERT_TRUE(q.Errors.isEmpty());
    TQBFieldDefs *f = q.Tables()->Items(0)->FieldDefs();
    ASSERT_EQ(f->Count(), 2);
    EXPECT_EQ(f->Items(0)->Data(), QString());
    EXPECT_EQ(f->Items(1)->Data(), QStringLiteral("b + 1"));
    EXPECT_EQ(q.P()->WhereItems()->Count(), 1);
  }
  {
    TParsed<> q(QStringLiteral("DELETE FROM t WHERE id = 1"));
    ASSERT_TRUE(q.Errors.isEmpty());
    EXPECT_EQ(q.Tables()->Items(0)->Name(), QStringLiteral("t"));
    EXPECT_EQ(q.Tables()->Items(0)->FieldDefs()->Count(), 0);
    EXPECT_EQ(q.P()->WhereItems()->Count(), 1);
  }
  {
    TParsed<> q(QStringLiteral("UPDATE t SET u.a = 1"));
    EXPECT_EQ(q.Errors.size(), 1); // a column of another table
  }
}

TEST(QBStatements, SubQueriesGoToPagesOfTheirOwn) {
  {
    TParsed<> q(QStringLiteral("INSERT INTO t SELECT * FROM u"));
    ASSERT_TRUE(q.Errors.isEmpty());
    ASSERT_TRUE(q.P()->ValuesItems()->IsQuery());
    TQBSelectParser *sub = q.P()->ValuesItems()->DataParser();
    ASSERT_TRUE(sub);
    EXPECT_EQ(sub->TableDefs()->Items(0)->Name(), QStringLiteral("u"));
  }
  {
    TParsed<> q(QStringLiteral("SELECT (SELECT MAX(b) FROM u) AS m FROM t"));
    ASSERT_TRUE(q.Errors.isEmpty());
    TQBFieldDef *m = q.Tables()->GetFieldDefs(0);
    EXPECT_TRUE(m->IsQuery());
    EXPECT_EQ(m->Kind(), fkExpression);
    EXPECT_EQ(m->Alias(), QStringLiteral("m"));
    EXPECT_TRUE(m->Name().startsWith(QLatin1Char('_')));
    ASSERT_TRUE(m->DataParser());
    EXPECT_EQ(m->DataParser()->TableDefs()->Items(0)->Name(), QStringLiteral("u"));
  }
  {
    TParsed<> q(QStringLiteral("SELECT * FROM (SELECT a FROM t) s"));
    ASSERT_TRUE(q.Errors.isEmpty());
    EXPECT_EQ(q.P()->LastTableAlias(), QStringLiteral("s"));
    TQBTableDef *s = q.Tables()->FindByAlias(QStringLiteral("s"));
    ASSERT_TRUE(s);
    ASSERT_EQ(s->FieldDefs()->Count(), 1);
    EXPECT_EQ(s->FieldDefs()->Items(0)->Name(), QStringLiteral("*"));
    ASSERT_TRUE(q.Pages.FindPage(QStringLiteral("s")));
    EXPECT_EQ(q.Pages.FindPage(QStringLiteral("s"))->QueryAlias(), QStringLiteral("s"));
    EXPECT_EQ(q.Pages.ActivePage(), QStringLiteral("Main"));
  }
  {
    // The sub-query's own conditions stay on its page.
    TParsed<> q(QStringLiteral("SELECT * FROM (SELECT a FROM t WHERE a > 1) s"));
    ASSERT_TRUE(q.Errors.isEmpty());
    EXPECT_EQ(q.P()->WhereItems()->Count(), 0);
    EXPECT_EQ(q.Pages.FindPage(QStringLiteral("s"))->Parser()->WhereItems()->Count(), 1);
  }
}

TEST(QBStatements, ErrorsInsideSubQueriesArePlacedInTheWholeText) {
  TParsed<> q(QStringLiteral("SELECT a,\r\n  (SELECT MAX(b) FROM u WHERE b = = 1) AS m\r\nFROM t"));
  ASSERT_EQ(q.Errors.size(), 1);
  EXPECT_EQ(q.Errors[0].Token, QStringLiteral("="));
  EXPECT_EQ(q.Errors[0].LineNo, 2);
  EXPECT_EQ(q.Errors[0].LinePos, 35);
  EXPECT_FALSE(q.P()->Success());

  TParsed<> inner(QStringLiteral("SELECT x FROM t\r\nWHERE x IN (SELECT y FROM u FOR UPDATE)"));
  ASSERT_EQ(inner.Errors.size(), 1);
  EXPECT_EQ(inner.Errors[0].Token, QStringLiteral("FOR"));
  EXPECT_EQ(inner.Errors[0].LineNo, 2);
  EXPECT_EQ(inner.Errors[0].LinePos, 29);
  EXPECT_FALSE(inner.P()->Success());
  EXPECT_FALSE(inner.Pages.Success());
}

TEST(QBStatements, ProcedureInFrom) {
  TParsed<> q(QStringLiteral("SELECT * FROM proc(1, 'x', :p, NULL) r"));
  ASSERT_TRUE(q.Errors.isEmpty());
  TQBTableDef *r = q.Tables()->FindByAlias(QStringLiteral("r"));
  ASSERT_TRUE(r);
  EXPECT_EQ(r->TableDefType(), qttStoredProc);
  EXPECT_TRUE(q.Tables()->IsProcUsed());
  EXPECT_EQ(r->GetProcParamString(), QStringLiteral("(1, 'x', :p, NULL)"));
}

TEST(QBModel, ColumnsWithoutPrefixMoveToTheirTable) {
  TParsed<> q(QStringLiteral("SELECT a, b, u.c FROM t, u ORDER BY a"));
  ASSERT_TRUE(q.Errors.isEmpty());
  // t took the unqualified columns; a fresh holder gives them up to u.
  TQBTableDef *t = q.Tables()->FindByAlias(QStringLiteral("t"));
  TQBTableDef *holder = q.Tables()->Add();
  while (t->FieldDefs()->Count() > 0)
    t->FieldDefs()->Items(0)->SetCollection(holder->FieldDefs());
  TQBTableDef *u = q.Tables()->FindByAlias(QStringLiteral("u"));
  u->FindFieldsWOPrefix(QStringList{QStringLiteral("b"), QStringLiteral("c")});
  ASSERT_EQ(u->FieldDefs()->Count(), 2);
  EXPECT_EQ(u->FieldDefs()->Items(0)->Name(), QStringLiteral("b"));
  EXPECT_EQ(u->FieldDefs()->Items(0)->AbsIndex(), 1);
  EXPECT_EQ(holder->FieldDefs()->Count(), 1);
  EXPECT_EQ(q.P()->OrderByItems()->Count(), 1);
}

TEST(QBModel, DrawnLinkReplacesConstantJoins) {
  TParsed<TQBMySelectParser> q(
      QStringLiteral("SELECT * FROM a JOIN b ON a.id = b.aid AND b.kind = 'x'"));
  ASSERT_TRUE(q.Errors.isEmpty());
  TQBJoinDefs *joins = q.P()->JoinDefs();
  ASSERT_EQ(joins->Count(), 2);
  EXPECT_TRUE(joins->Items(1)->SelfIsConst());
  // Another link between a and b: the constant condition does not block it,
  // the real one does.
  TQBJoinDef *drawn = joins->Add();
  drawn->SetTableLeft(QStringLiteral("a"));
  drawn->SetTableRight(QStringLiteral("b"));
  joins->DeleteCorrespondedJoinsWithConst(drawn);
  EXPECT_EQ(joins->Count(), 3);
  delete joins->Items(0);
  joins->DeleteCorrespondedJoinsWithConst(joins->Items(1));
  EXPECT_EQ(joins->Count(), 1);
}

TEST(QBStatements, DefaultValuesAreWrittenAsRead) {
  TParsed<> q(QStringLiteral("INSERT INTO t DEFAULT VALUES"));
  ASSERT_TRUE(q.Errors.isEmpty());
  const QString written = q.Pages.SQL();
  EXPECT_TRUE(written.contains(QStringLiteral("DEFAULT VALUES"))) << written.toStdString();
  TParsed<> again(written);
  EXPECT_TRUE(again.Errors.isEmpty()) << written.toStdString();
  EXPECT_EQ(again.Pages.SQL(), written);
  // A column given a value afterwards is written with its value.
  TQBFieldDef *f = q.Tables()->Items(0)->FieldDefs()->Add();
  f->SetRealName(QStringLiteral("a"));
  f->SetAlias(QStringLiteral("a"));
  f->SetData(QStringLiteral("1"));
  EXPECT_FALSE(q.Pages.SQL().contains(QStringLiteral("DEFAULT"))) << q.Pages.SQL().toStdString();
}

TEST(QBStatements, AnOpenQuoteIsReportedWhereItOpens) {
  const struct {
    QString Sql;
    QString Token;
    int LineNo, LinePos;
  } cases[] = {
      {QStringLiteral("SELECT `t a,\r\n b"), QStringLiteral("`"), 1, 8},
      {QStringLiteral("SELECT 'a\r\nb"), QStringLiteral("'"), 1, 8},
      {QStringLiteral("SELECT a,\r\n  \"x\r\ny\r\nz"), QStringLiteral("\""), 2, 3},
      {QStringLiteral("SELECT a FROM t\r\nUNION SELECT 'b,\r\n c"), QStringLiteral("'"), 2, 14},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.Sql.toStdString());
    TParsed<> q(c.Sql);
    ASSERT_EQ(q.Errors.size(), 1);
    // The quote, or a quoted name's quote with the start of the name.
    EXPECT_TRUE(q.Errors[0].Token.startsWith(c.Token)) << q.Errors[0].Token.toStdString();
    EXPECT_EQ(q.Errors[0].LineNo, c.LineNo);
    EXPECT_EQ(q.Errors[0].LinePos, c.LinePos);
    EXPECT_FALSE(q.Pages.Success());
  }
}

TEST(QBStatements, AStatementNotReadWholeIsRefusedWhereItStopsBeingRead) {
  const struct {
    QString Sql;
    QString Token;
    int LinePos;
  } cases[] = {
      {QStringLiteral("SELECT a AFROM t LEFT u"), QStringLiteral("t"), 16},
      {QStringLiteral("SELECT a b c FROM t"), QStringLiteral("c"), 12},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.Sql.toStdString());
    TParsed<> q(c.Sql);
    ASSERT_EQ(q.Errors.size(), 1) << q.Pages.SQL().toStdString();
    EXPECT_EQ(q.Errors[0].Token, c.Token);
    EXPECT_EQ(q.Errors[0].LineNo, 1);
    EXPECT_EQ(q.Errors[0].LinePos, c.LinePos);
    EXPECT_FALSE(q.Pages.Success());
  }
}

namespace {

// Dialects that list a SELECT's tables with commas, and that find a table
// by its alias without the qualifier.
struct TWhereJoinsParser : TQBSelectParser {
  using TQBSelectParser::TQBSelectParser;
  bool UseWhereJoins() const override { return true; }
};
struct TUnqualifiedAliasParser : TQBSelectParser {
  using TQBSelectParser::TQBSelectParser;
  bool MatchUnqualifiedAliases() const override { return true; }
};

} // namespace

TEST(QBStatements, DialectSwitchesForCommaJoinsAndUnqualifiedAliases) {
  const QString join = QStringLiteral("SELECT a.x, b.y FROM a INNER JOIN b ON a.id = b.id");
  TParsed<> plain(join);
  ASSERT_TRUE(plain.Errors.isEmpty());
  EXPECT_TRUE(plain.Pages.SQL().contains(QStringLiteral("JOIN")))
      << plain.Pages.SQL().toStdString();
  TParsed<TWhereJoinsParser> commas(join);
  ASSERT_TRUE(commas.Errors.isEmpty());
  const QString written = commas.Pages.SQL();
  EXPECT_FALSE(written.contains(QStringLiteral("JOIN"))) << written.toStdString();
  EXPECT_TRUE(written.contains(QStringLiteral("  a,\r\n  b"))) << written.toStdString();

  const QString qualified = QStringLiteral("SELECT x FROM shop.t");
  TParsed<> exact(qualified);
  ASSERT_TRUE(exact.Errors.isEmpty());
  EXPECT_EQ(exact.Tables()->FindByAlias(QStringLiteral("t")), nullptr);
  TParsed<TUnqualifiedAliasParser> loose(qualified);
  ASSERT_TRUE(loose.Errors.isEmpty());
  ASSERT_EQ(loose.Tables()->Count(), 1);
  EXPECT_EQ(loose.Tables()->FindByAlias(QStringLiteral("t")), loose.Tables()->Items(0));
  EXPECT_EQ(loose.Tables()->FindByAlias(QStringLiteral("other.t")), nullptr);
}

// An alias equal to an item's own name is left out only for a column:
// a parameter or an expression read back without it would be named anew
// (FIELD_1), so the text changed on every pass.
template <class TParser> void ExpectAliasesKept() {
  const struct {
    const char *sql, *item;
  } cases[] = {{"SELECT :a AS a", ":a"}, {"SELECT :a a", ":a"}, {"SELECT x AS x FROM t", "x"}};
  for (const auto &c : cases) {
    SCOPED_TRACE(c.sql);
    TParsed<TParser> q(QString::fromLatin1(c.sql));
    ASSERT_TRUE(q.Errors.isEmpty());
    const QString written = q.Pages.SQL();
    TParsed<TParser> again(written);
    EXPECT_TRUE(again.Errors.isEmpty()) << written.toStdString();
    EXPECT_EQ(again.Pages.SQL(), written);
    EXPECT_FALSE(written.contains(QStringLiteral("FIELD_"))) << written.toStdString();
    EXPECT_TRUE(written.contains(QString::fromLatin1(c.item))) << written.toStdString();
  }
}

TEST(QBStatements, AParameterKeepsTheAliasEqualToItsName) {
  ExpectAliasesKept<TQBSelectParser>();
  ExpectAliasesKept<TQBMySelectParser>();
}

// A quoted name made of quotes, or with a dot, is written quoted once and
// reads back as the same name: a pass lost a pair of quotes before.
template <class TParser> void ExpectQuotedNamesKept(const char *Sql, const char *Name) {
  SCOPED_TRACE(Sql);
  TParsed<TParser> q(QString::fromUtf8(Sql));
  ASSERT_TRUE(q.Errors.isEmpty());
  const QString written = q.Pages.SQL();
  EXPECT_TRUE(written.contains(QString::fromUtf8(Name))) << written.toStdString();
  TParsed<TParser> again(written);
  EXPECT_TRUE(again.Errors.isEmpty()) << written.toStdString();
  EXPECT_EQ(again.Pages.SQL(), written);
}

TEST(QBStatements, NamesWithQuotesOrDotsKeepTheirQuotes) {
  const struct {
    const char *sql, *name;
  } generic[] = {{R"(SELECT """""" c FROM t)", R"(t."""""" AS c)"},
                 {R"(SELECT """" c FROM t)", R"(t."""" AS c)"},
                 {R"(SELECT "a.b" c FROM t)", R"(t."a.b" AS c)"},
                 {R"(SELECT t."x""" c FROM t)", R"(t."x""" AS c)"},
                 {R"(SELECT "a"".b" FROM t)", R"(t."a"".b")"},
                 {R"(SELECT a """""" FROM t)", R"(t.a AS """""")"}},
    mysql[] = {{"SELECT ```x``` c FROM t", "`t`.```x``` AS `c`"},
               {"SELECT `a``.b` FROM t", "`t`.`a``.b`"},
               {"SELECT `a.b` c FROM t", "`t`.`a.b` AS `c`"},
               {"SELECT a + `````` FROM t", "a + ``````"},
               {"SELECT a `````` FROM t", "`t`.`a` AS ``````"}};
  for (const auto &c : generic)
    ExpectQuotedNamesKept<TQBSelectParser>(c.sql, c.name);
  for (const auto &c : mysql)
    ExpectQuotedNamesKept<TQBMySelectParser>(c.sql, c.name);
}

// A carriage return without a line feed, a form feed and a vertical tab are
// blanks: the statement reads as with spaces, and its text is kept on a
// second pass (a lone CR was a delimiter that the writer dropped).
TEST(QBStatements, OtherBlanksPartWordsAsSpacesDo) {
  const QString blanks[] = {QStringLiteral("\r"), QStringLiteral("\f"), QStringLiteral("\v")};
  for (const QString &blank : blanks) {
    SCOPED_TRACE(int(blank.at(0).unicode()));
    for (const char *sql : {"SELECT a b FROM t", "SELECT 0.RO xT", "SELECT E FROM t"}) {
      SCOPED_TRACE(sql);
      TParsed<> spaces(QString::fromLatin1(sql));
      TParsed<> other(QString::fromLatin1(sql).replace(QLatin1Char(' '), blank + QLatin1Char(' ')));
      ASSERT_TRUE(other.Errors.isEmpty());
      const QString written = other.Pages.SQL();
      EXPECT_EQ(written, spaces.Pages.SQL());
      TParsed<> again(written);
      EXPECT_EQ(again.Pages.SQL(), written);
    }
  }
}

// A dot after a number stays apart from it when written: "1.e3.x5" would
// read back as a column of a table "1".
TEST(QBStatements, ADotAfterANumberIsWrittenApart) {
  for (const char *sql : {"SELECT 1.e3 .x5 FROM t", "SELECT 2 .5 FROM t"}) {
    SCOPED_TRACE(sql);
    for (const bool mysql : {false, true}) {
      TQBPageList pages([mysql](TQBQueryPage *Page) -> std::unique_ptr<TQBSelectParser> {
        if (mysql)
          return MakeQBParser<TQBMySelectParser>(Page);
        return MakeQBParser<TQBSelectParser>(Page);
      });
      pages.SetSQL(QString::fromLatin1(sql));
      ASSERT_TRUE(pages.Success());
      const QString written = pages.SQL();
      ASSERT_EQ(pages.MainParser()->TableDefs()->Count(), 1) << written.toStdString();
      pages.SetSQL(written);
      ASSERT_TRUE(pages.Success()) << written.toStdString();
      EXPECT_EQ(pages.MainParser()->TableDefs()->Count(), 1) << written.toStdString();
      EXPECT_EQ(pages.SQL(), written);
    }
  }
}

// An operator without its right operand is refused where the item ends; a
// unary minus and a star still read.
TEST(QBStatements, AnOperatorWithoutItsOperandIsRefused) {
  const struct {
    const char *sql;
    int linePos; // of the error, 0 when the text reads
  } cases[] = {{"SELECT 1 -, 2 FROM t", 11},
               {"SELECT a + FROM t", 12},
               {"SELECT a || FROM t", 13},
               {"SELECT 1 - -1, -a, t.*, COUNT(*) FROM t", 0},
               {"SELECT * FROM t WHERE a = -1", 0}};
  for (const auto &c : cases) {
    SCOPED_TRACE(c.sql);
    for (const bool mysql : {false, true}) {
      QList<qbtest::TReportedError> errors;
      if (mysql)
        errors = TParsed<TQBMySelectParser>(QString::fromLatin1(c.sql)).Errors;
      else
        errors = TParsed<>(QString::fromLatin1(c.sql)).Errors;
      if (c.linePos == 0) {
        EXPECT_TRUE(errors.isEmpty()) << errors.value(0).Message.toStdString();
        continue;
      }
      ASSERT_EQ(errors.size(), 1);
      EXPECT_EQ(errors.first().LineNo, 1);
      EXPECT_EQ(errors.first().LinePos, c.linePos) << errors.first().Message.toStdString();
    }
  }
}

// A join condition that does not name the joined table would make that
// table a cross join of the diagram: the statement is refused as it stands
// (the page keeps the text), never shown as another result.
TEST(QBStatements, AJoinWhoseConditionMissesTheJoinedTableIsRefused) {
  const struct {
    const char *sql;
    const char *written; // in the written text, empty when refused
  } cases[] = {
      {"SELECT * FROM a LEFT OUTER JOIN b ON b.x = a.x LEFT OUTER JOIN c ON b.y = a.y", ""},
      {"SELECT * FROM a LEFT OUTER JOIN b ON b.x = a.x AND a.y = a.z", ""},
      {"SELECT * FROM a INNER JOIN b ON b.x = b.y", ""},
      {"SELECT * FROM a LEFT OUTER JOIN b ON b.x = a.x LEFT OUTER JOIN c ON c.y = a.y",
       "LEFT OUTER JOIN c"},
      {"SELECT * FROM a LEFT OUTER JOIN b ON a.x = b.x AND b.y = a.y", "LEFT OUTER JOIN b"},
      // a table before a comma is not known in the condition of a later join
      {"SELECT * FROM t, u LEFT JOIN v ON v.a = t.a", ""},
      {"SELECT * FROM t JOIN w ON w.a = t.a, u LEFT JOIN v ON v.a = w.a", ""},
      {"SELECT * FROM t LEFT JOIN u ON u.a = zz.a", ""},
      {"SELECT * FROM t, u LEFT JOIN v ON v.a = u.a", "LEFT OUTER JOIN v"},
      {"SELECT * FROM t JOIN u ON u.a = t.a JOIN v ON v.a = t.a, w", "INNER JOIN v"},
      {"SELECT * FROM t JOIN (u JOIN v ON v.a = u.a) ON u.b = t.b", "INNER JOIN"},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.sql);
    for (const bool mysql : {false, true}) {
      SCOPED_TRACE(mysql ? "MySQL" : "generic");
      const QString sql = QString::fromLatin1(c.sql);
      QList<qbtest::TReportedError> errors;
      QString written;
      if (mysql) {
        TParsed<TQBMySelectParser> q(sql);
        errors = q.Errors;
        written = q.Pages.SQL();
      } else {
        TParsed<> q(sql);
        errors = q.Errors;
        written = q.Pages.SQL();
      }
      if (*c.written) {
        EXPECT_TRUE(errors.isEmpty()) << errors.value(0).Message.toStdString();
        EXPECT_TRUE(QString(written).remove(QLatin1Char('`')).contains(QLatin1String(c.written)))
            << written.toStdString();
        continue;
      }
      ASSERT_EQ(errors.size(), 1) << written.toStdString();
      EXPECT_EQ(errors.first().Message, QStringLiteral("Inadmissible JOIN expression."));
    }
  }
}

// What the builder reads it writes with the same meaning, or it refuses the
// statement: empty and blank strings are values, an operator needs its
// operand, a star selects from a table, a control character stands only
// inside quotes.
TEST(QBStatements, StatementsAreWrittenWithTheirMeaningOrRefused) {
  const struct {
    const char *sql;
    std::vector<const char *> written; // parts of the written text; none: refused
  } cases[] = {
      {"SELECT ''x, b FROM t", {"'' AS x", "t.b"}},
      {"SELECT ' ' FROM t", {"' ' AS FIELD_1"}},
      {"SELECT a FROM t WHERE a = '' AND b = ' '", {"a = '' AND", "b = ' '"}},
      {"SELECT a FROM t WHERE a IN ('', 'x')", {"a IN ('', 'x')"}},
      {"SELECT a FROM t WHERE a =", {}},
      {"SELECT a FROM t WHERE a = AND b = 1", {}},
      {"INSERT INTO t SELECT*", {}},
      {"SELECT *", {}},
      {"SELECT a,, b FROM t", {}},
      {"SELECT *,,, FROM t", {}},
      {"SELECT a, FROM t", {}},
      {"SELECT a,", {}},
      // a star ends a name
      {"SELECT *.e", {}},
      {"SELECT *.e FROM t", {}},
      {"SELECT t.*.e FROM t", {}},
      {"SELECT a * .5, t.* FROM t", {"t.*"}},
      // words written together would read as one
      {"SELECT -& @=E", {"- & @= E"}},
      {"SELECT a & b FROM t", {"a & b"}},
      // a name after a table's alias
      {"SELECT a FROM t W b", {}},
      {"SELECT a FROM t AS x y, u", {}},
      {"SELECT a FROM t x, u y WHERE x.a = y.a", {"t x,", "u y"}},
      // control characters outside quotes belong to no word
      {"SELECT a FROM t WHERE b = c\x02d", {}},
      {"SELECT x'41'\x01N'a' FROM t", {}},
      {"SELECT a\x7f FROM t", {}},
      {"SELECT 'a\x01b' FROM t", {"'a\x01b' AS FIELD_1"}},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.sql);
    TParsed<> q(QString::fromLatin1(c.sql));
    const QString written = q.Pages.SQL();
    if (c.written.empty()) {
      EXPECT_FALSE(q.Pages.Success()) << written.toStdString();
      EXPECT_EQ(q.Errors.size(), 1) << written.toStdString();
      continue;
    }
    ASSERT_TRUE(q.Errors.isEmpty()) << q.Errors.value(0).Message.toStdString();
    for (const char *part : c.written)
      EXPECT_TRUE(written.contains(QLatin1String(part))) << written.toStdString();
    TParsed<> again(written);
    EXPECT_EQ(again.Pages.SQL(), written);
  }
}
// An empty quoted name names nothing: the builder once took the item for
// none and wrote SELECT * (the server refuses the statement as written).
// Quotes that hold a text or a doubled quote still read.
TEST(QBStatements, AnEmptyQuotedNameIsRefused) {
  const struct {
    const char *sql;
    int linePos;         // of the error (its closing quote), 0 when the text reads
    const char *written; // in the written text when it reads
  } cases[] = {
      {"SELECT `` FROM t", 9, ""},
      {"SELECT ``x FROM t", 9, ""},
      {"SELECT ``1 FROM t", 9, ""},
      {"SELECT a AS `` FROM t", 14, ""},
      {"SELECT a FROM ``", 16, ""},
      {"SELECT '' FROM t", 0, "'' AS `FIELD_1`"},
      {"SELECT `a``b` FROM t", 0, "`t`.`a``b`"},
      {"SELECT `a`x FROM t", 0, "`t`.`a` AS `x`"},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.sql);
    TParsed<TQBMySelectParser> q(QString::fromLatin1(c.sql));
    const QString written = q.Pages.SQL();
    if (c.linePos == 0) {
      ASSERT_TRUE(q.Errors.isEmpty()) << q.Errors.value(0).Message.toStdString();
      EXPECT_TRUE(written.contains(QLatin1String(c.written))) << written.toStdString();
      continue;
    }
    EXPECT_FALSE(q.Pages.Success()) << written.toStdString();
    ASSERT_EQ(q.Errors.size(), 1) << written.toStdString();
    EXPECT_EQ(q.Errors.first().LinePos, c.linePos) << q.Errors.first().Message.toStdString();
  }
}
// An alias is one name: a dot in it parts nothing ("AS `a.`" was written
// "AS `a`.``", no name at all); a backquoted name ending in a dot or holding
// a dot and a blank kept no quotes ("1 `a.`" was written "1 a.").
TEST(QBStatements, AnAliasIsWrittenAsOneName) {
  const struct {
    const char *sql;
    const char *written;
  } cases[] = {
      {"SELECT 1 AS `a.` FROM t", "1 AS `a.`"},
      {"SELECT 1 AS `a.b`, x.c AS `d``e` FROM t x", "`x`.`c` AS `d``e`"},
      {"SELECT 1 AS `a.b` FROM t", "1 AS `a.b`"},
      {"SELECT a FROM t AS `x.y`", "`t` `x.y`"},
      // in backquotes a dot or a blank is part of the name
      {"SELECT 1 `a.` FROM t", "1 AS `a.`"},
      {"SELECT b `a. b` FROM t", "`t`.`b` AS `a. b`"},
      {"SELECT -`. ` FROM t", "- `. ` AS"},
      {"SELECT `x.`.a FROM `x.`", "`x.`.`a`"},
      {"SELECT \"a. b\" FROM t", "\"a. b\" AS"},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.sql);
    TParsed<TQBMySelectParser> q(QString::fromLatin1(c.sql));
    ASSERT_TRUE(q.Errors.isEmpty()) << q.Errors.value(0).Message.toStdString();
    const QString written = q.Pages.SQL();
    EXPECT_TRUE(written.contains(QLatin1String(c.written))) << written.toStdString();
    TParsed<TQBMySelectParser> again(written);
    EXPECT_TRUE(again.Errors.isEmpty()) << written.toStdString();
    EXPECT_EQ(again.Pages.SQL(), written);
  }
}

// Statements the strict round trip of the fuzz program found: each is
// written with its meaning (and written the same again) or refused, in the
// generic dialect, the MySQL one or both.
namespace {

struct TRoundTripCase {
  const char *sql;
  const char *dialects;              // "g" generic, "m" MySQL
  std::vector<const char *> written; // parts of the written text; none: refused
  const char *absent = nullptr;      // not in the written text
};

template <class TParser> void ExpectWrittenOrRefused(const TRoundTripCase &c) {
  TParsed<TParser> q(QString::fromUtf8(c.sql));
  const QString written = q.Pages.SQL();
  if (c.written.empty()) {
    EXPECT_FALSE(q.Pages.Success()) << written.toStdString();
    EXPECT_EQ(q.Errors.size(), 1) << written.toStdString();
    return;
  }
  ASSERT_TRUE(q.Errors.isEmpty()) << q.Errors.value(0).Message.toStdString();
  for (const char *part : c.written)
    EXPECT_TRUE(written.contains(QString::fromUtf8(part))) << written.toStdString();
  if (c.absent) {
    EXPECT_FALSE(written.contains(QLatin1String(c.absent))) << written.toStdString();
  }
  TParsed<TParser> again(written);
  EXPECT_TRUE(again.Errors.isEmpty()) << written.toStdString();
  EXPECT_EQ(again.Pages.SQL(), written);
}

} // namespace

TEST(QBStatements, FuzzFoundStatementsAreWrittenWithTheirMeaningOrRefused) {
  const TRoundTripCase cases[] = {
      // a quote closes a text only where its doubled quotes leave it one
      {"SELECT ''''''' FROM t", "gm", {}},
      {"SELECT E'''", "gm", {}},
      {"SELECT 'it''s', '''' FROM t", "gm", {"'it''s' AS", "'''' AS"}},
      // an INSERT's column list ends at its bracket
      {"INSERT INTO t(", "gm", {}},
      {"INSERT INTO t(a", "gm", {}},
      // no number runs into a dot
      {"SELECT 1.5.x", "gm", {}},
      {"SELECT -~.5.x", "gm", {}},
      {"SELECT 1.5 x, .5, 1e5 FROM t", "gm", {"1.5 AS", ".5 AS", "1e5 AS"}},
      // a dot after a sign or a number
      {"SELECT v*. 1", "gm", {}},
      {"SELECT -*.\n2", "gm", {}},
      {"SELECT -~.5 x", "gm", {"- ~ .5 AS"}},
      // a dot before or after an item, a quoted "." or "*" is a name
      {"SELECT 1,. .5", "gm", {}},
      {"SELECT t. , a FROM t", "m", {}},
      {"SELECT`5`.5.", "m", {}},
      {"SELECT*FROM R JOIN c ON*f.=1", "m", {}},
      {"SELECT '.' FROM t", "gm", {"'.' AS"}},
      {"SELECT `.`, t.`*` FROM t", "m", {"`.`,", "`t`.`*`"}},
      {"SELECT*FROM a JOIN=ON*f.y=1", "m", {}},
      {"SELECT * FROM a JOIN . ON b = a", "m", {}},
      {"SELECT * f FROM t", "gm", {}},
      {"SELECT`5`@ .5", "m", {"`5` @ .5 AS"}},
      {"SELECT * FROM r JOIN b ON r.b = :a", "m", {"= :a)"}},
      // a derived table stands in brackets
      {"SELECT a FROM t SELECT 0) t S", "gm", {}},
      {"SELECT a FROM (SELECT 0 a) t, s", "m", {"(SELECT 0 AS `a`) `t`"}},
      {"SELECT'' .5", "g", {}},
      {"SELECT 1 FROM k r (SELECT 1) a", "gm", {}},
      {"SELECT T.U FROM t U", "g", {"FROM\r\n  t U,\r\n  T"}},
      // an ORDER BY value or expression stays as written, a name is quoted
      // part by part, an output column's alias whole
      {"SELECT a FROM t ORDER BY 1.5, 'x.y', a = 1, y.b, :p", "m",
       {"ORDER BY\r\n  1.5,\r\n  'x.y',\r\n  a = 1,\r\n  `y`.`b`,\r\n  :p\r\n"}},
      {"SELECT b AS `y.a` FROM t x ORDER BY y.a, `y.a` DESC", "m",
       {"ORDER BY\r\n  `y`.`a`,\r\n  `y.a` DESC"}},
      {"SELECT a FROM t ORDER BY 1.5, 'x.y', y.b", "g", {"ORDER BY\r\n  1.5,\r\n  'x.y',\r\n  y.b"}},
      {"SELECT a FROM t ORDER BY \"b c\", a.\"d e\"", "g", {"ORDER BY\r\n  \"b c\",\r\n  a.\"d e\""}},
      // FROM names a table
      {"SELECT a FROM t UNION  SELECT * FROM  ", "gm", {}},
      {"SELECT a FROM t UNION SELECT b FROM", "gm", {}},
      {"SELECT * FROM WHERE a = 1", "gm", {}},
      {"SELECT * FROM", "gm", {}},
      // tables before a join stay before it
      {"SELECT * FROM t, u LEFT JOIN v ON v.a = u.a", "m",
       {"FROM\r\n  `t`,\r\n  `u`\r\n  LEFT OUTER JOIN `v`"}},
      // a qualifier naming a table that FROM knows by an alias
      {"select t.a FROM t W", "gm", {}},
      {"SELECT a FROM t W JOIN u ON t.a = u.a", "gm", {}},
      {"SELECT t.a FROM d.t W", "g", {"FROM\r\n  d.t W,\r\n  t"}},
      {"SELECT-v. .4", "m", {}},
      {"select 0 FROM UNION SELECT T", "g", {}},
      {"SELECT b FROM t \"\"\"\"\"\"", "g", {"t \"\"\"\"\"\""}},
      // one ON for one join
      {"SELECT*FROM a L JOIN N ON b=O ON b=a.x", "m", {}},
      {"SELECT * FROM a JOIN b ON a.x = b.x JOIN c ON c.y = b.y", "m", {"INNER JOIN `c` ON"}},
      // brackets in FROM close only those opened
      {"SELECT a FROM E)X)X()E", "gm", {}},
      {"SELECT a FROM(SELECT a)E)E)z", "gm", {}},
      {"SELECT * FROM (a JOIN b ON a.x = b.x)", "g", {"INNER JOIN b ON (a.x = b.x)"}},
      // and those opened are closed
      {"SELECT*FROM a LEFT JOIN(bb R JOIN b ON x=x ON(bb.y=a", "gm", {}},
      {"SELECT * FROM (a", "gm", {}},
      // a value in quotes of its own keeps them
      {"SELECT '''a''' x FROM t WHERE a = '''b'''", "gm", {"'''a''' AS", "= '''b'''"}},
      {"SELECT ''''''''", "g", {"'''''''' AS"}},
      // a dot after a string qualifies nothing; a name's quoted part with a
      // dot or a quote stays quoted
      {"SELECT \".\".x.x", "g", {}},
      {"SELECT a FROM '.'", "g", {}},
      {"SELECT \"\"\"\".x.x", "g", {"FROM\r\n  \"\"\"\".x"}},
      {"SELECT a FROM \"a.b\".c", "g", {"FROM\r\n  \"a.b\".c"}},
      {"SELECT a FROM \"x y\".\"a\"\"b\"", "g", {"FROM\r\n  \"x y\".\"a\"\"b\""}},
      {"SELECT a FROM \"a\"\"b\".\"x y\"", "g", {"FROM\r\n  \"a\"\"b\".\"x y\""}},
      // a string beside a constant or a name
      {"SELECT 'a' 'b' FROM t", "gm", {}},
      {"SELECT ''\r''x", "gm", {}},
      {"SELECT 1 'b' FROM t", "gm", {}},
      {"SELECT a 'b' FROM t", "gm", {}},
      {"SELECT DATE '2020-01-01', _utf8 'x' FROM t", "m", {"DATE '2020-01-01' AS", "_utf8 'x' AS"}},
      {"SELECT 'a' AS 'b' FROM t", "m", {"'a' AS `b`"}},
      // "" names nothing where double quotes quote names
      {"SELECT \"\" FROM t", "g", {}},
      {"SELECT a FROM t WHERE a = \"\"", "g", {}},
      {"SELECT \"\" x FROM t", "m", {"\"\" AS `x`"}},
      // a parameter has a name right after its colon
      {"SELECT :, a FROM t", "gm", {}},
      {"SELECT : FROM t", "gm", {}},
      {"SELECT :a, b FROM t", "gm", {":a AS"}},
      // a procedure's arguments end at their bracket, each one there
      {"SELECT a FROM t(,,", "gm", {}},
      {"SELECT a FROM t(1,)", "gm", {}},
      {"SELECT a FROM t(1, 'x') x", "gm", {"(1, 'x')"}},
      // a table's name has no empty part
      {"SELECT a FROM t.''", "m", {}},
      {"SELECT a FROM ''", "m", {}},
      // no GROUP BY where there is no FROM
      {"select a,count()", "gm", {"count() AS"}, "GROUP"},
      {"select a,count(*) from t", "g", {"GROUP BY\r\n  t.a"}},
      // the FROM list keeps its order, also when a column named a table
      // first or stands before FROM without one
      {"SELECT 2,o FROM e,c", "gm", {"FROM\r\n  "}},
      {"SELECT B+y,n.s,t FROM t", "g", {"FROM\r\n  t,\r\n  n"}},
      // generic aliases are quoted where written bare they would not read
      {"SELECT s \"a b\" FROM t", "g", {"AS \"a b\""}},
      {"SELECT s AS \"a\"\"b\" FROM t", "g", {"AS \"a\"\"b\""}},
      {"SELECT s \"\"\"\"", "g", {"AS \"\"\"\""}},
      {"SELECT s FROM t \"a b\"", "g", {"\"a b\".s", "t \"a b\""}},
      {"SELECT s AS x FROM t", "g", {"t.s AS x"}},
      {"INSERT INTO t SELECT i.on", "g", {"i.\"on\" AS \"on\""}},
      // comments and prefixed constants
      {"SELECT 1--1, a-- b", "m", {"1 - -1 AS", "`a`"}},
      {"SELECT 1--1, a", "g", {"1 AS FIELD_1"}, "  a"},
      {"SELECT x'41' a, b'01'b, N'it''s'c FROM t", "gm", {"x'41' AS", "b'01' AS", "N'it''s' AS"}},
      // an operator after an operator is written as it stands
      {"SELECT a - & b FROM t", "g", {"a - & b AS"}},
      // AS is followed by a name, and an operator before it by its operand
      {"SELECT a*as*, count(*) FROM t", "gm", {}},
      {"SELECT a AS . FROM t", "gm", {}},
      {"SELECT a AS 1 FROM t", "gm", {}},
      {"SELECT a AS FROM t", "gm", {}},
      {"SELECT a* FROM t", "gm", {}},
      {"SELECT a AS `*`, count(*) FROM t", "m", {"AS `*`", "GROUP BY\r\n  `t`.`a`"}},
      {"SELECT t.*, b * 2 AS c FROM t", "m", {"`t`.*", "* 2 AS `c`"}},
      // a FROM item names no table already in the list
      {"SELECT c FROM t1 R JOIN t2 ON R.a=t2.a JOIN t2 ON t1.b=t2.b", "gm", {}},
      {"SELECT c FROM t1 JOIN t2 ON t1.a=t2.a JOIN t2 ON t1.b=t2.b", "gm", {}},
      {"SELECT c FROM t x JOIN t ON x.a=t.a", "gm", {}},
      {"SELECT c FROM t, t", "gm", {}},
      {"SELECT x.c FROM t x JOIN t y ON x.a=y.a", "g", {"t x", "JOIN t y ON"}},
      {"SELECT x.c FROM t x JOIN t y ON x.a=y.a", "m", {"`t` `x`", "JOIN `t` `y` ON"}},
      {"SELECT t.c FROM t JOIN u ON t.a=u.a", "g", {"JOIN u ON"}},
      {"SELECT t.c FROM t JOIN u ON t.a=u.a", "m", {"JOIN `u` ON"}},
      // a digit of another script is no digit of a number ("۹." is no 9.)
      {"SELECT 2 * a .- \u06F9 .- b FROM t", "gm", {"2 * a.- \u06F9.- b AS"}},
      {"SELECT \u06F9.- b FROM t", "gm", {}},
      // an alias in the quotes of names that ends with a dot keeps its quotes once
      {"SELECT '' AS '\".' FROM t", "g", {"AS \"\"\".\""}},
      {"SELECT '' AS \"\"\".\" FROM t", "g", {"AS \"\"\".\""}},
      {"SELECT '' AS \"a\"\"b.\" FROM t", "g", {"AS \"a\"\"b.\""}},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.sql);
    if (std::strchr(c.dialects, 'g')) {
      SCOPED_TRACE("generic");
      ExpectWrittenOrRefused<TQBSelectParser>(c);
    }
    if (std::strchr(c.dialects, 'm')) {
      SCOPED_TRACE("MySQL");
      ExpectWrittenOrRefused<TQBMySelectParser>(c);
    }
  }
}
