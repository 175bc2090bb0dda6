// The SQL text written from the query model: pinned texts of the generic
// and the MySQL dialect.

#include "QBTestSupport.h"

#include "querybuilder/core/QBMySQLParser.h"

#include <gtest/gtest.h>

using qbtest::TParsed;

namespace {

// A parse error comes back as text, so a comparison fails with the message in view instead of with
// an empty string. The line breaks are kept, unlike in a check on simplified text.
template <class P = TQBMySelectParser> QString Written(const QString &Text) {
  TParsed<P> q(Text);
  if (!q.Errors.isEmpty())
    return QStringLiteral("ERROR: ") + q.Errors.front().Message;
  return q.Pages.SQL();
}

// A parser of its own with a model built by hand.
struct TModel {
  // Each TModel owns a fresh parser, so settings and definitions of one block do not reach the
  // next.
  std::unique_ptr<TQBMySelectParser> P = MakeQBParser<TQBMySelectParser>();
  TQBTableDef *Table(const QString &Name) {
    TQBTableDef *t = P->TableDefs()->Add();
    t->SetName(Name);
    return t;
  }
  // Tables are given by name, each followed by its field. Kind is stored as passed, even when
  // another join of the same two tables has a different one; only writing the text brings such a
  // clash to light.
  TQBJoinDef *Join(const QString &L, const QString &LF, const QString &R, const QString &RF,
                   TQBJoinKind Kind) {
    TQBJoinDef *j = P->JoinDefs()->Add();
    j->SetTableLeft(L);
    j->SetFieldLeftName(LF);
    j->SetTableRight(R);
    j->SetFieldRightName(RF);
    j->SetKind(Kind);
    return j;
  }
};

} // namespace

TEST(QBScript, PinnedTextsOfTheMySQLDialect) {
  // Some rows differ from what was typed. Plain columns next to an aggregate are added as GROUP BY
  // when none was given, while a typed GROUP BY keeps its entries. An offset of 0 is dropped, so
  // LIMIT 0, 10 becomes LIMIT 10, and LIMIT 10 OFFSET 5 becomes LIMIT 5, 10. A row count of 0 is
  // kept, as it asks for no rows, which is not the same as no limit.
  struct Case {
    const char *Text;
    const char *Written;
  } cases[] = {
      {"SELECT a.x, b.y FROM a INNER JOIN b ON a.id = b.aid",
       "SELECT \r\n  `a`.`x`,\r\n  `b`.`y`\r\nFROM\r\n  `a`\r\n  INNER JOIN `b` ON (`a`.`id` = "
       "`b`.`aid`)\r\n"},
      {"SELECT a.x FROM a JOIN b ON a.id = b.aid AND a.k = b.k",
       "SELECT \r\n  `a`.`x`\r\nFROM\r\n  `a`\r\n  INNER JOIN `b` ON (`a`.`id` = `b`.`aid`)\r\n"
       "  AND (`a`.`k` = `b`.`k`)\r\n"},
      {"SELECT a.x, b.y FROM a, b",
       "SELECT \r\n  `a`.`x`,\r\n  `b`.`y`\r\nFROM\r\n  `a`,\r\n  `b`\r\n"},
      {"SELECT STRAIGHT_JOIN SQL_SMALL_RESULT DISTINCTROW a FROM t LIMIT 5, 10",
       "SELECT STRAIGHT_JOIN SQL_SMALL_RESULT DISTINCTROW \r\n  `t`.`a`\r\nFROM\r\n  `t`\r\nLIMIT "
       "5, "
       "10"},
      {"SELECT DISTINCT HIGH_PRIORITY a FROM t",
       "SELECT HIGH_PRIORITY DISTINCT \r\n  `t`.`a`\r\nFROM\r\n  `t`\r\n"},
      {"SELECT a FROM t LIMIT 0, 10", "SELECT \r\n  `t`.`a`\r\nFROM\r\n  `t`\r\nLIMIT 10"},
      {"SELECT a FROM t LIMIT 10 OFFSET 5", "SELECT \r\n  `t`.`a`\r\nFROM\r\n  `t`\r\nLIMIT 5, 10"},
      {"SELECT a FROM t LIMIT 5, 0", "SELECT \r\n  `t`.`a`\r\nFROM\r\n  `t`\r\nLIMIT 5, 0"},
      {"SELECT a FROM t LIMIT 0", "SELECT \r\n  `t`.`a`\r\nFROM\r\n  `t`\r\nLIMIT 0"},
      {"SELECT * FROM t WHERE NOT (a = 1 OR b = 2)",
       "SELECT *\r\nFROM\r\n  `t`\r\nWHERE\r\n  NOT (`a` = 1 OR \r\n  `b` = 2)\r\n"},
      {"SELECT * FROM t WHERE NOT a = 1",
       "SELECT *\r\nFROM\r\n  `t`\r\nWHERE\r\n  NOT `a` = 1\r\n"},
      {"SELECT a, COUNT(*) FROM t HAVING COUNT(*) > 1",
       "SELECT \r\n  `t`.`a`,\r\n  COUNT(*) AS `FIELD_1`\r\nFROM\r\n  `t`\r\nGROUP BY\r\n  "
       "`t`.`a`\r\nHAVING\r\n  COUNT(*) > 1\r\n"},
      {"SELECT a, SUM(b) FROM t",
       "SELECT \r\n  `t`.`a`,\r\n  SUM(`t`.`b`) AS `FIELD_1`\r\nFROM\r\n  "
       "`t`\r\nGROUP BY\r\n  `t`.`a`\r\n"},
      {"SELECT a, b, COUNT(*) FROM t GROUP BY a, b",
       "SELECT \r\n  `t`.`a`,\r\n  `t`.`b`,\r\n  COUNT(*) AS `FIELD_1`\r\nFROM\r\n  `t`\r\nGROUP "
       "BY\r\n  a,\r\n  b\r\n"},
      {"UPDATE t SET a = NULL, b = b + 1 WHERE id = 5 LIMIT 3",
       "UPDATE\r\n  `t`\r\nSET\r\n  `a` = NULL,\r\n  `b` = b + 1\r\nWHERE\r\n  `id` = 5\r\nLIMIT "
       "3"},
      {"DELETE FROM t WHERE id = 1 LIMIT 2",
       "DELETE\r\nFROM\r\n  `t`\r\nWHERE\r\n  `id` = 1\r\nLIMIT 2"},
      {"INSERT INTO t (a, b) VALUES (1, 'O\\'Brien')",
       "INSERT INTO\r\n  `t`(\r\n  `a`,\r\n  `b`)\r\nVALUES(\r\n  1,\r\n  'O\\'Brien')\r\n"},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.Text);
    const QString text = Written(QString::fromUtf8(c.Text));
    // The comparison is exact, down to \r\n and the blank after SELECT, so a change of layout
    // shows here too.
    EXPECT_EQ(text.toStdString(), std::string(c.Written));
    // Writing the text read back gives the same text.
    EXPECT_EQ(Written(text).toStdString(), text.toStdString());
  }
}

TEST(QBScript, JoinOrderAndJoinWords) {
  {
    // A left outer join stored with c as its left table: placed after a and
    // b, c is added as the outer join's left table.
    TModel m;
    // The order of adding is the order in FROM, and it decides on which side of the join word a
    // table ends up.
    m.Table("a");
    m.Table("b");
    m.Table("c");
    m.Join("a", "id", "b", "aid", qbjInnerJoin);
    // The outer join keeps the rows of c. Since b is already placed when c is added, c stands to
    // the right of the join word, and LEFT has to be written as RIGHT to keep the same rows. The
    // condition itself is not turned round.
    m.Join("c", "bid", "b", "id", qbjLOuterJoin);
    m.P->TableDefs()->Items(0)->FieldDefs()->Add()->SetRealName(QStringLiteral("x"));
    m.P->TableDefs()->Items(0)->FieldDefs()->Items(0)->SetKind(fkIdentifier);
    EXPECT_EQ(m.P->Expression().toStdString(),
              std::string("SELECT \r\n  `a`.`x`\r\nFROM\r\n  `a`\r\n"
                          "  INNER JOIN `b` ON (`a`.`id` = `b`.`aid`)\r\n"
                          "  RIGHT OUTER JOIN `c` ON (`c`.`bid` = `b`.`id`)\r\n"));
  }
  {
    TModel m;
    m.Table("a");
    m.Table("b");
    m.Join("a", "id", "b", "aid", qbjInnerJoin);
    // Two conditions between the same tables share one ON clause and so one join word. Inner and
    // full outer cannot both be that word, so writing must raise instead of choosing one.
    m.Join("a", "k", "b", "k", qbjFOuterJoin);
    try {
      m.P->Expression();
      FAIL() << "no error";
    } catch (const EQBJoinError &e) {
      EXPECT_EQ(e.Message(), QStringLiteral("Cannot build right JOIN expression for this query"));
    }
  }
}

TEST(QBScript, ModelsBuiltByHand) {
  {
    TModel m;
    m.P->SetTypeQuery(tqUpdate);
    m.Table("t");
    // Fields() only names the columns here; no value goes with them.
    m.P->Fields()->Add(QStringLiteral("a"));
    m.P->Fields()->Add(QStringLiteral("b c"));
    // No column assigned: none is set (not every column to NULL).
    EXPECT_EQ(m.P->Expression().toStdString(), std::string("UPDATE\r\n  `t`\r\nSET\r\n"));
  }
  {
    // A value typed into the model is written as a literal of its own.
    TModel m;
    m.P->SetTypeQuery(tqInsert);
    TQBFieldDef *f = m.Table("t")->FieldDefs()->Add();
    f->SetRealName(QStringLiteral("name"));
    f->SetKind(fkIdentifier);
    f->SetDataType(ftString);
    // The value is set raw, with a single quote in it. Writing adds the outer quotes and doubles
    // the inner one, so the value cannot end its own literal.
    f->SetData(QStringLiteral("O'Brien"));
    EXPECT_TRUE(m.P->Expression().contains(QStringLiteral("'O''Brien'")))
        << m.P->Expression().toStdString();
  }
  {
    TModel m;
    TQBCriterion *c = m.P->WhereItems()->Add();
    c->LeftSide()->SetRealName(QStringLiteral("a"));
    c->LeftSide()->SetKind(fkIdentifier);
    c->SetOperator(QStringLiteral("="));
    TQBFunctionDef *v = c->RightSide()->Add();
    v->SetRealName(QStringLiteral("1"));
    v->SetKind(fkInteger);
    // "None of" with a single condition is written as a bare NOT; two conditions would bring the
    // brackets by themselves, as in the pinned text with OR.
    m.P->WhereItems()->SetFilter(cfNone);
    EXPECT_EQ(m.P->WhereItems()->Script().toStdString(), std::string("WHERE\r\n  NOT `a` = 1\r\n"));
    // The setting asks for the brackets even around one condition. It takes effect at the next
    // Script() call, without building the model again.
    m.P->ScriptFormat()->SetAlwaysBracketConditions(true);
    EXPECT_EQ(m.P->WhereItems()->Script().toStdString(),
              std::string("WHERE\r\n  NOT (`a` = 1)\r\n"));
    // HAVING conditions without GROUP BY write nothing.
    m.P->HavingItems()->Add()->Assign(c);
    // The list does hold a condition, copied from c, yet its text is empty because the model has
    // no GROUP BY entry.
    EXPECT_TRUE(m.P->HavingItems()->Script().isEmpty());
  }
}

TEST(QBScript, GenericDialectQuotesOnlyWhereNeeded) {
  // The alias m needs no quotes and gets none, while the names with a blank or a quote inside do.
  // The doubled quote is folded when read and doubled again when written, so a"b survives the
  // round trip.
  EXPECT_EQ(
      Written<TQBSelectParser>(QStringLiteral("SELECT \"my col\", \"a\"\"b\" FROM \"my table\" m"))
          .toStdString(),
      std::string("SELECT \r\n  m.\"my col\",\r\n  m.\"a\"\"b\"\r\nFROM\r\n  \"my table\" m\r\n"));
}

// ---------------------------------------------------------------------------
// The MySQL dialect's parser and scanner

TEST(QBMySQL, SelectOptionsFilterAndLimit) {
  TParsed<TQBMySelectParser> q(
      QStringLiteral("SELECT STRAIGHT_JOIN SQL_SMALL_RESULT DISTINCTROW a FROM t LIMIT 5, 10"));
  ASSERT_TRUE(q.Errors.isEmpty());
  TQBMySQLOptions *o = q.P()->MySQLOptions();
  // DISTINCTROW is not among the select options; it is kept in Filter, next to the set and not
  // inside it.
  EXPECT_EQ(o->SelectOptions(), (TQBMySQLSelectOptions{mysoStraightJoin, mysoSQLSmallResult}));
  EXPECT_EQ(o->Filter(), myfoDistinctRow);
  // In the form with a comma the offset comes first and the row count second.
  EXPECT_EQ(o->LimitOffset(), 5u);
  EXPECT_EQ(o->LimitRows(), 10u);

  // SQL_BUFFER_RESULT is the option also right after SELECT, as the
  // server reads it; in quotes it names a column.
  for (const char *text :
       {"SELECT SQL_BUFFER_RESULT a FROM t", "SELECT STRAIGHT_JOIN SQL_BUFFER_RESULT a FROM t"}) {
    TParsed<TQBMySelectParser> option{QString::fromLatin1(text)};
    ASSERT_TRUE(option.Errors.isEmpty()) << text;
    EXPECT_TRUE(option.P()->MySQLOptions()->SelectOptions().Has(mysoSQLBufferResult)) << text;
    // Had the word been taken for a column, the first field would be SQL_BUFFER_RESULT with a as a
    // further item or an alias.
    EXPECT_EQ(option.Tables()->GetFieldDefs(0)->Name(), QStringLiteral("a")) << text;
  }
  for (const char *text :
       {"SELECT `SQL_BUFFER_RESULT` FROM t", "SELECT STRAIGHT_JOIN `SQL_BUFFER_RESULT` FROM t"}) {
    TParsed<TQBMySelectParser> column{QString::fromLatin1(text)};
    ASSERT_TRUE(column.Errors.isEmpty()) << text;
    // The quotes alone decide: the same word at the same place is now a name and sets no option.
    EXPECT_FALSE(column.P()->MySQLOptions()->SelectOptions().Has(mysoSQLBufferResult)) << text;
    EXPECT_EQ(column.Tables()->GetFieldDefs(0)->Name(), QStringLiteral("SQL_BUFFER_RESULT"))
        << text;
  }
}

TEST(QBMySQL, TextTheModelCannotHoldIsAnError) {
  struct Case {
    const char *Text;
    const char *Token;
  } cases[] = {
      {"SELECT HIGH_PRIORITY HIGH_PRIORITY a FROM t", "HIGH_PRIORITY"},
      {"SELECT a FROM t LIMIT 10 FOR UPDATE", "FOR"},
      {"SELECT a FROM t LIMIT 1 LOCK IN SHARE MODE", "LOCK"},
      {"SELECT a FROM t LIMIT x", "x"},
      {"SELECT a FROM t LIMIT 18446744073709551616", "18446744073709551616"},
      {"SELECT a /*! , b */ FROM t", "/*!"},
      {"SELECT a FROM t WHERE a = 1 /*M! OR a = 2 */", "/*M!"},
      {"SELECT a FROM t NATURAL JOIN u", "NATURAL"},
      {"SELECT a FROM t LEFT u", "u"},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.Text);
    TParsed<TQBMySelectParser> q(QString::fromUtf8(c.Text));
    ASSERT_EQ(q.Errors.size(), 1);
    EXPECT_EQ(q.Errors[0].Token, QString::fromUtf8(c.Token));
  }
}

TEST(QBMySQL, ScannerQuotes) {
  TQBMySQLScanner s;
  s.Init();
  // False means the name is already properly quoted. Unlike the generic dialect, even a plain a
  // needs quotes here. A single backquote is no pair, though it is both the first and the last
  // character.
  EXPECT_FALSE(s.NeedQuotes(QStringLiteral("`a`")));
  EXPECT_TRUE(s.NeedQuotes(QStringLiteral("a")));
  EXPECT_TRUE(s.NeedQuotes(QStringLiteral("`a")));
  EXPECT_TRUE(s.NeedQuotes(QStringLiteral("`")));
  EXPECT_TRUE(s.NeedQuotes(QString()));
  // A catalog name that only looks quoted is quoted whole.
  const QString evil = QStringLiteral("`x`; DROP TABLE y; -- `");
  // The first and last characters are backquotes, but one inside would close the name early, so
  // the outer pair does not count as quoting.
  EXPECT_TRUE(s.NeedQuotes(evil));
  // The inner backquotes are doubled and a new pair is put around them: the leading one becomes
  // two, and the new quote makes three. The rest of the text stays part of one name.
  EXPECT_EQ(s.ProcessName(evil), QStringLiteral("```x``; DROP TABLE y; -- ```"));
  EXPECT_EQ(s.QuoteName(evil), QStringLiteral("```x``; DROP TABLE y; -- ```"));
  EXPECT_EQ(s.ProcessName(QStringLiteral("db.my t")), QStringLiteral("`db`.`my t`"));

  // Strings keep their escapes as typed, while a doubled backquote in a name is folded into one.
  // The x behind the constant shows that the token ends at the right quote: in 'a\\' the second
  // backslash is itself escaped and does not hide the closing quote.
  struct Case {
    const char *Text;
    const char *Token;
  } cases[] = {
      {"'O\\'Brien' x", "O\\'Brien"},
      {"'a''b' x", "a''b"},
      {"'a\\\\' x", "a\\\\"},
      {"`a``b` x", "a`b"},
      {"TRUE", "TRUE"},
  };
  for (const Case &c : cases) {
    // One scanner serves all rows; SetExpression starts afresh and makes the first token current.
    s.SetExpression(QString::fromUtf8(c.Text));
    EXPECT_EQ(s.Token(), QString::fromUtf8(c.Token)) << c.Text;
  }
  s.SetExpression(QStringLiteral("TRUE FALSE"));
  // The generic scanner marks TRUE as boolean, the MySQL one does not.
  EXPECT_FALSE(s.TokenKind().Has(tkBoolean));
  s.SetExpression(QStringLiteral("a != b"));
  EXPECT_EQ(s.GetNextToken(), QStringLiteral("!="));
  EXPECT_TRUE(s.TokenKind().Has(tkComparison));
}

TEST(QBScript, KeywordAndFunctionCase) {
  TParsed<TQBMySelectParser> q(QStringLiteral("select group_concat(a) from t where a is not null"));
  ASSERT_TRUE(q.Errors.isEmpty());
  // The formats are set after the parse: they shape the written text and leave the model as it was
  // read.
  q.P()->ScriptFormat()->SetFunctionsFormat(qfmFirstUpper);
  q.P()->ScriptFormat()->SetKeywordsFormat(qfmLowerCase);
  // The capital is set after each underscore too, not only at the start of the name.
  EXPECT_EQ(q.P()->ProcessFunction(QStringLiteral("group_concat")), QStringLiteral("Group_Concat"));
  const QString text = q.P()->Expression();
  EXPECT_TRUE(text.startsWith(QStringLiteral("select \r\n"))) << text.toStdString();
  EXPECT_TRUE(text.contains(QStringLiteral("\r\nfrom\r\n"))) << text.toStdString();
  // The keyword format also reaches operators made of words, not just the clause names.
  EXPECT_TRUE(text.contains(QStringLiteral("is not null"))) << text.toStdString();
}

TEST(QBScript, ExtendedTextOfAQueryWithoutTables) {
  TModel m;
  // Only a GROUP BY entry is set, with no table. Expression() then gives nothing, while
  // GetExpressionEx() still writes the clauses there are, with an empty FROM and a star for the
  // missing fields.
  m.P->GroupByItems()->Add(QStringLiteral("a"));
  EXPECT_EQ(m.P->Expression(), QString());
  EXPECT_EQ(m.P->GetExpressionEx().toStdString(),
            std::string("SELECT * FROM\r\nGROUP BY\r\n  a\r\n"));
}
