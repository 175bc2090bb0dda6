/*
 * Runs the search engine over in-memory texts and compares the matches it reports with values
 * worked out by hand or by a naive scan. FindAll drives it in the order Init, SetFindBounds, then
 * FindNext until that returns false, reading each match before the next call. Reported positions
 * are 1-based, and options without soDown mean a backward search. Several tests put matches near
 * 1024 characters, the default buffer size, where one window gives way to the next.
 */
#include "editorcore/SearchEngine.h"

#include <gtest/gtest.h>

#include <QRandomGenerator>

#include <memory>
#include <vector>

namespace {

std::shared_ptr<IStringMatcher> Matcher(bool regex) {
  if (regex)
    return std::make_shared<TRegExMatcher>();
  return std::make_shared<TTunedBoyerMooreMatcher>();
}

// Every match the engine finds, in the order found.
std::vector<std::pair<int, int>> FindAll(const QString &text, const QString &pattern,
                                         TStringSearchOptions options, bool regex = false,
                                         int bufferSize = 1024, int lo = 1, int hi = -1) {
  TSearchEngine engine(bufferSize);
  engine.Init(std::make_shared<TTextSearchSource>(text), Matcher(regex), options, pattern);
  // Both bounds are 1-based and inclusive; a negative hi stands for the last character, so the
  // defaults cover the whole text.
  engine.SetFindBounds(lo, hi < 0 ? int(text.size()) : hi);
  std::vector<std::pair<int, int>> found;
  while (engine.FindNext()) {
    found.emplace_back(engine.MatchPos(), engine.MatchLen());
    // A text of n characters has n + 1 places for an empty match. For the 6 characters of
    // "abc\nde" the loop gives up at 9 matches, which fails the caller's limit of 7 instead of
    // hanging the test.
    if (qsizetype(found.size()) > text.size() + 2)
      break; // a search that does not end
  }
  return found;
}

std::vector<int> Positions(const std::vector<std::pair<int, int>> &matches) {
  std::vector<int> p;
  for (const auto &m : matches)
    p.push_back(m.first);
  return p;
}

// A plain scan over the whole text: forward from the start or backward from
// the end, each match consuming its characters.
std::vector<int> NaiveFind(const QString &text, const QString &pattern,
                           TStringSearchOptions options) {
  const int n = int(text.size()), m = int(pattern.size());
  const Qt::CaseSensitivity cs = options & soMatchCase ? Qt::CaseSensitive : Qt::CaseInsensitive;
  auto matchAt = [&](int k) {
    if (QStringView(text).mid(k, m).compare(pattern, cs) != 0)
      return false;
    if (!(options & soWholeWord))
      return true;
    // The edges of the text count as word borders; testing them first also keeps both indexes
    // inside the string.
    return (k == 0 || !IsSearchWordChar(text[k - 1])) &&
           (k + m >= n || !IsSearchWordChar(text[k + m]));
  };
  std::vector<int> found;
  if (options & soDown) {
    // With a pattern longer than the text, n - m is negative and the loop is skipped. The pattern
    // must not be empty, since k += 0 would never advance.
    for (int k = 0; k <= n - m;)
      if (matchAt(k)) {
        found.push_back(k + 1);
        k += m;
      } else {
        ++k;
      }
  } else {
    for (int k = n - m; k >= 0;)
      if (matchAt(k)) {
        found.push_back(k + 1);
        // Consuming a match makes the result depend on the direction: for "aa" in "aaa" the
        // forward scan reports position 1, while this one starts at k = 1 and reports 2.
        k -= m;
      } else {
        --k;
      }
  }
  return found;
}

QString Filler(int count, QChar c = u' ') {
  return QString(count, c);
}

} // namespace

TEST(SearchEngine, FindsAMatchAcrossAWindowBorderOnce) {
  // A 10-character pattern at 1020 runs over the first window's end (1024).
  const QString pattern = QStringLiteral("0123456789");
  const QString text = Filler(1019) + pattern + Filler(3000);
  for (bool regex : {false, true})
    for (TStringSearchOptions dir : {TStringSearchOptions(soDown), 0u}) {
      const auto found = FindAll(text, pattern, dir, regex);
      ASSERT_EQ(found.size(), 1u) << regex << dir;
      EXPECT_EQ(found[0], std::make_pair(1020, 10)) << regex << dir;
    }
}

TEST(SearchEngine, WholeWordsNeedNonWordCharactersAround) {
  const QString text = QStringLiteral("user_id id2 @id id (id) ID");
  // The "id" at 6 fails on the underscore before it, the one at 9 on the 2 after it, and the one
  // at 14 because the plain matcher counts "@" as part of a word.
  EXPECT_EQ(Positions(FindAll(text, QStringLiteral("id"), soDown | soWholeWord)),
            (std::vector<int>{17, 21, 25}));
  EXPECT_EQ(Positions(FindAll(text, QStringLiteral("id"), soDown | soWholeWord | soMatchCase)),
            (std::vector<int>{17, 21}));
  EXPECT_EQ(Positions(FindAll(text, QStringLiteral("id"), soDown | soWholeWord, true)),
            (std::vector<int>{14, 17, 21, 25})); // "\b" takes "@" for a border
  // At every place around the windows' borders the characters of the
  // neighbouring window still decide.
  for (int at = 940; at < 1100; ++at)
    for (const char *word : {"user_id", "id2"}) {
      // A single character spoils each match. With at = 1019 the underscore is character 1024 and
      // "id" starts at 1025, so a window that ignored its neighbour would report it.
      const QString t = Filler(at) + QLatin1String(word) + Filler(1200);
      for (bool regex : {false, true})
        for (TStringSearchOptions dir : {TStringSearchOptions(soDown), 0u})
          EXPECT_TRUE(FindAll(t, QStringLiteral("id"), dir | soWholeWord, regex).empty())
              << at << word << regex << dir;
    }
}

TEST(SearchEngine, FindsTheSameMatchesAsAPlainScan) {
  QRandomGenerator random(20240611);
  // with letters whose lower-case form is another letter's too (the Kelvin
  // sign, a title-case letter)
  const QString alphabet = QStringLiteral("aAb_kK\u212A\u01C4\u01C5\u01C6 ");
  for (int round = 0; round < 400; ++round) {
    QString text;
    const int n = int(random.bounded(0, 300));
    for (int i = 0; i < n; ++i)
      text += alphabet[int(random.bounded(alphabet.size()))];
    QString pattern;
    const int m = int(random.bounded(1, 6));
    for (int i = 0; i < m; ++i)
      pattern += alphabet[int(random.bounded(alphabet.size() - 1))];
    const TStringSearchOptions options = (random.bounded(2) ? soDown : 0u) |
                                         (random.bounded(2) ? soMatchCase : 0u) |
                                         (random.bounded(2) ? soWholeWord : 0u);
    // Texts stay below 300 characters, so 1024 holds each one whole, while 16 makes matches and
    // word borders fall on window edges.
    const int buffer = random.bounded(2) ? 16 : 1024;
    EXPECT_EQ(Positions(FindAll(text, pattern, options, false, buffer)),
              NaiveFind(text, pattern, options))
        << text.toStdString() << " / " << pattern.toStdString() << " / " << options;
  }
}

TEST(SearchEngine, FindsLongPatterns) {
  // Longer than the shift table's 127 and than the windows' overlap.
  QString pattern;
  // The letters run from a to w and repeat every 23 characters, so the pattern nearly matches
  // itself at shifts of 23. The x used as filler is not among them.
  for (int i = 0; i < 200; ++i)
    pattern += QChar(u'a' + i % 23);
  for (int at : {1, 500, 900, 1000, 2000}) {
    const QString text = Filler(at - 1, u'x') + pattern + Filler(2500, u'x');
    for (TStringSearchOptions dir : {TStringSearchOptions(soDown), 0u}) {
      EXPECT_EQ(Positions(FindAll(text, pattern, dir | soMatchCase)), std::vector<int>{at})
          << at << dir;
      EXPECT_EQ(Positions(FindAll(text, pattern.toUpper(), dir)), std::vector<int>{at})
          << at << dir;
    }
  }
  // Shifts of a long pattern never skip an occurrence.
  const QString twice = pattern + pattern.left(150) + pattern;
  // The 150 characters from 201 are a false start: the pattern needs an m next but meets the a of
  // its second copy, which begins at 200 + 150 + 1 = 351.
  EXPECT_EQ(Positions(FindAll(twice, pattern, soDown | soMatchCase)), (std::vector<int>{1, 351}));
}

TEST(SearchEngine, RegularExpressionsThatMatchNothingStillEnd) {
  const QString text = QStringLiteral("abc\nde");
  for (TStringSearchOptions dir : {TStringSearchOptions(soDown), 0u}) {
    const auto found = FindAll(text, QStringLiteral("x*"), dir, true);
    EXPECT_LE(found.size(), size_t(text.size()) + 1) << dir;
    for (const auto &m : found)
      EXPECT_EQ(m.second, 0);
  }
  // The search goes on behind the whole match; moving on by one character would add 6, 10 and 11.
  EXPECT_EQ(Positions(FindAll(QStringLiteral("a1 b22 c333"), QStringLiteral("\\d+"), soDown, true)),
            (std::vector<int>{2, 5, 9}));
}

TEST(SearchEngine, GreedyExpressionsAreNotCutAtWindowBorders) {
  // The run covers 1011 to 1050. Cut at 1024 it would come back as two matches, 14 characters at
  // 1011 and 26 at 1025.
  const QString text = Filler(1010) + QString(40, u'a') + Filler(100);
  const auto found = FindAll(text, QStringLiteral("a+"), soDown, true);
  ASSERT_EQ(found.size(), 1u);
  EXPECT_EQ(found[0], std::make_pair(1011, 40));
}

TEST(SearchEngine, StaysInsideTheBounds) {
  const QString text = QStringLiteral("abcdef abcdef");
  // Bounds 1..5 (the characters "abcde"): "def" runs past them.
  EXPECT_TRUE(FindAll(text, QStringLiteral("def"), soDown, false, 1024, 1, 5).empty());
  EXPECT_EQ(Positions(FindAll(text, QStringLiteral("de"), soDown, false, 1024, 1, 5)),
            std::vector<int>{4});
  EXPECT_TRUE(FindAll(text, QStringLiteral("d\\w+"), soDown, true, 1024, 1, 5).size() == 1);
  // The expression sees the text as ending at 5, so it takes "de" and not "def".
  EXPECT_EQ(FindAll(text, QStringLiteral("d\\w+"), soDown, true, 1024, 1, 5)[0],
            std::make_pair(4, 2));
  // Backward from the caret: the nearest occurrence before it comes first.
  EXPECT_EQ(Positions(FindAll(text, QStringLiteral("b"), 0, false, 1024, 1, 10)),
            (std::vector<int>{9, 2}));
  EXPECT_EQ(Positions(FindAll(text, QStringLiteral("b"), 0, true, 1024, 1, 10)),
            (std::vector<int>{9, 2}));
}

TEST(SearchEngine, SourcesAndPatternsReportTheirErrors) {
  // The source counts from 0, unlike the engine's positions, so index 3 already throws.
  // GetSubstring instead shortens a range that runs past the end.
  const TTextSearchSource source(QStringLiteral("abc"));
  EXPECT_EQ(source.GetChar(2), QChar(u'c'));
  EXPECT_THROW(source.GetChar(3), Exception);
  EXPECT_THROW(source.GetChar(-1), Exception);
  EXPECT_EQ(source.GetSubstring(1, 10), QStringLiteral("bc"));
  EXPECT_EQ(source.GetSubstring(3, 1), QString());

  TSearchEngine engine;
  EXPECT_THROW(engine.Init(std::make_shared<TTextSearchSource>(QStringLiteral("abc")),
                           Matcher(true), soDown, QStringLiteral("(a")),
               ESearchPatternError);
  // An empty pattern never starts a search.
  engine.Init(std::make_shared<TTextSearchSource>(QStringLiteral("abc")), Matcher(false), soDown,
              QString());
  EXPECT_FALSE(engine.FindNext());
  // Real positions start at 1, so 0 can only mean no match.
  EXPECT_EQ(engine.MatchPos(), 0);
}
