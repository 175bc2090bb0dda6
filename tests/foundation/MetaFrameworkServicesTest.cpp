/*
 * Checks the small text helpers for quoting and comma lists, the hook behind TranslateResString,
 * and interface queries on TUnknownBase. The quoting tests run from tables of input and expected
 * text, where the odd cases matter most: open quotes, lone quotes and text after the closing
 * quote. The hook is shared by the whole program, so its test sets it to null before and after
 * use.
 */
#include "foundation/localization/MetaFrameworkServices.h"
#include "foundation/localization/UnknownBase.h"
#include "foundation/localization/VantixCommonFunx.h"

#include <gtest/gtest.h>

namespace {
struct DequoteCase {
  const char *text;
  char quote;
  const char *expected;
};

class DequoteIfQuotedTest : public ::testing::TestWithParam<DequoteCase> {};

TEST_P(DequoteIfQuotedTest, GivesQuotedPartOrTextUnchanged) {
  const DequoteCase &c = GetParam();
  EXPECT_EQ(DequoteIfQuoted(QString::fromUtf8(c.text), QLatin1Char(c.quote)),
            QString::fromUtf8(c.expected));
}

// A doubled quote inside gives one quote, and what follows the closing quote is dropped. A missing
// closing quote is tolerated, but a lone quote stays as it is. In ''' the first quote opens and
// the other two give one quote.
INSTANTIATE_TEST_SUITE_P(
    Cases, DequoteIfQuotedTest,
    ::testing::Values(DequoteCase{"'abc'", '\'', "abc"}, DequoteCase{"'a''b'", '\'', "a'b"},
                      DequoteCase{"'abc'def", '\'', "abc"}, DequoteCase{"'abc", '\'', "abc"},
                      DequoteCase{"''", '\'', ""}, DequoteCase{"'", '\'', "'"},
                      DequoteCase{"abc", '\'', "abc"}, DequoteCase{"a'b'", '\'', "a'b'"},
                      DequoteCase{"\"x\"\"y\"", '"', "x\"y"}, DequoteCase{"'x'", '"', "'x'"},
                      DequoteCase{"", '\'', ""}, DequoteCase{"'''", '\'', "'"}));

struct CommaCase {
  const char *text;
  const char *expected;
};

class UnquoteCommaListItemsTest : public ::testing::TestWithParam<CommaCase> {};

TEST_P(UnquoteCommaListItemsTest, UnquotesEachItem) {
  EXPECT_EQ(UnquoteCommaListItems(QString::fromUtf8(GetParam().text)),
            QString::fromUtf8(GetParam().expected));
}

// The text is split at commas before quotes are looked at: ',x gives the items ' and x, and the
// lone quote stays. Each item is then unquoted by itself, so 'a'x gives a.
INSTANTIATE_TEST_SUITE_P(Cases, UnquoteCommaListItemsTest,
                         ::testing::Values(CommaCase{"'a','b''c'", "a,b'c"}, CommaCase{"", ""},
                                           CommaCase{"a,'b',c", "a,b,c"},
                                           CommaCase{"'a'x,'',b", "a,,b"}, CommaCase{"',x", "',x"},
                                           CommaCase{"'open", "open"}));

TEST(CommaListItems, QuoteThenUnquoteGivesTheListBack) {
  EXPECT_EQ(QuoteCommaListItems(QStringLiteral("a,b'c")), QStringLiteral("'a','b''c'"));
  // An empty text stays empty and does not become a pair of quotes.
  EXPECT_EQ(QuoteCommaListItems(QString()), QString());
  const QString list = QStringLiteral("one,t'wo,,three");
  EXPECT_EQ(UnquoteCommaListItems(QuoteCommaListItems(list)), list);
}

TEST(UnquoteIfEnclosed, NeedsQuotesAtBothEnds) {
  EXPECT_EQ(UnquoteIfEnclosed(QStringLiteral("'a''b'"), QLatin1Char('\'')), QStringLiteral("a'b"));
  // DequoteIfQuoted would take off this single opening quote; here the text stays whole without a
  // closing one.
  EXPECT_EQ(UnquoteIfEnclosed(QStringLiteral("'ab"), QLatin1Char('\'')), QStringLiteral("'ab"));
  EXPECT_EQ(UnquoteIfEnclosed(QStringLiteral("'"), QLatin1Char('\'')), QStringLiteral("'"));
}

// Sets result only for sKnown. For other idents it leaves result alone, and the caller then gets
// the built-in text.
void UpperHook(const QString &ident, const QString &builtIn, QString &result) {
  if (ident == QLatin1String("sKnown"))
    result = builtIn.toUpper();
}

TEST(TranslateResString, UsesHookWhileInstalled) {
  SetTranslateResStringHook(nullptr);
  EXPECT_EQ(TranslateResString(QStringLiteral("sKnown"), QStringLiteral("text")),
            QStringLiteral("text"));
  SetTranslateResStringHook(&UpperHook);
  EXPECT_EQ(TranslateResString(QStringLiteral("sKnown"), QStringLiteral("text")),
            QStringLiteral("TEXT"));
  EXPECT_EQ(TranslateResString(QStringLiteral("sOther"), QStringLiteral("text")),
            QStringLiteral("text"));
  // The hook turns the format into N=%D, so this also shows that a capital placeholder letter is
  // accepted.
  EXPECT_EQ(TranslateFmt(QStringLiteral("sKnown"), QStringLiteral("n=%d"), {5}),
            QStringLiteral("N=5"));
  // A string fits neither N=%D nor the built-in n=%d, so falling back does not help and the error
  // comes out.
  EXPECT_THROW(
      TranslateFmt(QStringLiteral("sKnown"), QStringLiteral("n=%d"), {QStringLiteral("x")}),
      EConvertError);
  SetTranslateResStringHook(nullptr);
}

class IFirst {
public:
  virtual ~IFirst() = default;
  virtual int First() = 0;
};
class ISecond {
public:
  virtual ~ISecond() = default;
};
// Implements IFirst but not ISecond, which gives the query below one interface to find and one to
// miss.
class TFirstOnly : public TUnknownBase, public IFirst {
public:
  int First() override { return 7; }
};

TEST(UnknownBase, AnswersOnlyImplementedInterfacesWithoutCounting) {
  TFirstOnly obj;
  IFirst *first = nullptr;
  // A pointer that is not null on purpose and is never followed: the failed query must set it to
  // null, which a null start could not show.
  ISecond *second = reinterpret_cast<ISecond *>(&obj);
  EXPECT_EQ(obj.QueryInterface(first), TUnknownBase::S_OK);
  ASSERT_NE(first, nullptr);
  EXPECT_EQ(first->First(), 7);
  EXPECT_EQ(obj.QueryInterface(second), TUnknownBase::E_NOINTERFACE);
  EXPECT_EQ(second, nullptr);
  // Still 1 after a successful query, so that query left no reference behind. The release to 0
  // must not destroy obj, which lives on the stack and is used again below.
  EXPECT_EQ(obj._AddRef(), 1);
  EXPECT_EQ(obj._Release(), 0);
  EXPECT_TRUE(Supports(static_cast<TUnknownBase *>(&obj), first));
}
} // namespace
