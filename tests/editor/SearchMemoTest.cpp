/*
 * Drives a search object attached to a text editor through whole find and replace runs without
 * showing a window. A run goes from a replaced form handler, which fills the shared find or
 * replace record and returns true to go on, through Search, Replace or FindNext, to the resulting
 * text, selection, marks and message texts. The two records are reached through free functions and
 * outlive a single test, so each test writes the fields it depends on. Message boxes are answered
 * by a dialog hook that must be in place before a run can raise one.
 */
#include "editor/SearchMemo.h"

#include "editor/SQLUniMemo.h"
#include "foundation/forms/krDialogs.h"

#include <gtest/gtest.h>

#include <QTimer>

namespace {

// Answers every message box with the next of the given results (OK when
// they run out) and keeps the texts shown.
struct MessageBoxes {
  QStringList Texts;
  QList<int> Answers;
  MessageBoxes() {
    // The answer is posted with a zero timer, so done() runs once the dialog's event loop turns
    // and not inside the hook. The dialog is the timer's context, so the call is dropped if the
    // dialog goes first. Dialogs other than message forms are answered too but leave no text.
    SetDialogRunHook([this](QDialog *dialog) {
      if (auto *box = qobject_cast<TMessageForm *>(dialog))
        Texts << box->Model().Message;
      const int answer = Answers.isEmpty() ? mrOk : Answers.takeFirst();
      QTimer::singleShot(0, dialog, [dialog, answer] { dialog->done(answer); });
    });
  }
  // The hook captures this, so it has to be gone before the object is.
  ~MessageBoxes() { SetDialogRunHook(nullptr); }
};

// An editor with a search on it whose windows accept the record as the test
// set it.
struct Searched {
  TSQLUniMemo memo;
  // Declared after memo because it takes its address; destruction then runs in reverse, search
  // first.
  TSearchMemo search{&memo};
  explicit Searched(const QString &text) {
    memo.resize(400, 200);
    memo.SetText(text);
    search.OnShowSearchForm = [](QObject *) { return true; };
    search.OnShowReplaceForm = [](QObject *, const QString &, bool) { return true; };
  }
};

TSearchInfo &Record(TSearchInfo &info, const QString &find, const QString &replace,
                    TStringSearchOptions stringOptions, TSearchOptions options = 0,
                    int result = SearchResultAll) {
  // Starts from a fresh record so that fields left by an earlier run, such as Scope, do not carry
  // over. Callers that need another Origin or Scope must set it after this call.
  info = TSearchInfo();
  info.TextToSearch = find;
  info.TextToReplace = replace;
  info.StringSearchOptions = stringOptions;
  info.Options = options;
  info.Origin = soEntireScope;
  info.Result = result;
  return info;
}

} // namespace

TEST(SearchMemo, FindAllSelectsTheFirstMatchAndMarksTheOthers) {
  Searched s(QStringLiteral("ab xx ab xx ab"));
  Record(FindSearchInfo(), QStringLiteral("ab"), QString(), soDown);
  s.memo.SetSel(0, 0);
  s.search.OnShowSearchForm = [](QObject *) {
    FindSearchInfo().Origin = soEntireScope;
    FindSearchInfo().Result = SearchResultAll;
    return true;
  };
  s.search.Search();
  EXPECT_EQ(s.memo.SelStart(), 0);
  EXPECT_EQ(s.memo.SelText(), QStringLiteral("ab"));
  // Pairs of position and length: "ab" stands at 0, 6 and 12, and the one at 0 is the selection,
  // so it is missing here.
  const QList<QPair<int, int>> marks{{6, 2}, {12, 2}};
  EXPECT_EQ(s.memo.SearchMarks(), marks);
  EXPECT_TRUE(s.search.SearchMade());

  // Not selecting results: the match is marked and the caret behind it.
  s.search.SetSelectSearchResult(false);
  // With mrOk in place of SearchResultAll a single match is handled, so the marks at 6 and 12 must
  // be gone afterwards.
  s.search.OnShowSearchForm = [](QObject *) {
    FindSearchInfo().Result = mrOk;
    return true;
  };
  s.memo.SetSel(0, 0);
  s.search.Search();
  EXPECT_EQ(s.memo.SearchMarks(), (QList<QPair<int, int>>{{0, 2}}));
  EXPECT_EQ(s.memo.CaretPos(), 2);
}

// Each text is replaced downwards or upwards (options without soDown), and both directions must
// agree. Turning "aaa" into "aaaaaa" with a count of 3 shows that inserted letters are not matched
// again. The pattern x* matches empty text at 0, 1, 2 and 3 of "abc", hence four dashes and an end
// to the loop.
TEST(SearchMemo, ReplaceAllNeverLooksIntoItsOwnReplacements) {
  struct Case {
    const char *text, *find, *replace;
    TStringSearchOptions options;
    TSearchOptions searchOptions;
    const char *result;
    int count;
  } cases[] = {
      {"aaa", "a", "", soDown, 0, "", 3},
      {"aaa", "a", "", 0, 0, "", 3},
      {"aaa", "a", "aa", soDown, 0, "aaaaaa", 3},
      {"aaa", "a", "aa", 0, 0, "aaaaaa", 3},
      {"Id id ID", "id", "key", soDown | soMatchCase, 0, "Id key ID", 1},
      {"user_id id", "id", "x", soDown | soWholeWord, 0, "user_id x", 1},
      // a combining mark belongs to the word it follows
      {"nai\u0308ve nai", "nai", "x", soDown | soWholeWord, 0, "nai\u0308ve x", 1},
      {"abc", "x*", "-", soDown, soRegExpr, "-a-b-c-", 4},
      {"abc", "x*", "-", 0, soRegExpr, "-a-b-c-", 4},
      {"a1 b22", "\\d+", "#", soDown, soRegExpr, "a# b#", 2},
      // characters of two UTF-16 halves
      {"😀a😀b", "😀", "E", soDown, 0, "EaEb", 2},
      {"😀a😀b", "😀", "E", 0, 0, "EaEb", 2},
  };
  for (const Case &c : cases) {
    MessageBoxes boxes;
    Searched s(QString::fromUtf8(c.text));
    Record(ReplaceSearchInfo(), QString::fromUtf8(c.find), QString::fromUtf8(c.replace), c.options,
           c.searchOptions);
    // Writes the case's values again when the window would open, so that they are the last ones
    // set before the replacement, whatever Replace put into the record first.
    s.search.OnShowReplaceForm = [&](QObject *, const QString &, bool) {
      Record(ReplaceSearchInfo(), QString::fromUtf8(c.find), QString::fromUtf8(c.replace),
             c.options, c.searchOptions);
      return true;
    };
    s.search.Replace();
    EXPECT_EQ(s.memo.Text(), QString::fromUtf8(c.result)) << c.text << " " << c.find;
    EXPECT_EQ(s.search.ReplaceCount(), c.count) << c.text << " " << c.find;
    // Comparing the whole list also proves that no other box came up, such as a prompt or a second
    // summary.
    EXPECT_EQ(boxes.Texts,
              QStringList{QStringLiteral("Replacements have been done: %1").arg(c.count)});
    // The whole replacement is one step back.
    s.memo.undo();
    EXPECT_EQ(s.memo.Text(), QString::fromUtf8(c.text)) << c.text << " " << c.find;
  }
}

TEST(SearchMemo, TellsWhenNothingIsFound) {
  MessageBoxes boxes;
  Searched s(QStringLiteral("select 1"));
  s.search.OnShowReplaceForm = [](QObject *, const QString &, bool) {
    Record(ReplaceSearchInfo(), QStringLiteral("nothing"), QStringLiteral("x"), soDown);
    return true;
  };
  s.search.Replace();
  s.search.OnShowSearchForm = [](QObject *) {
    Record(FindSearchInfo(), QStringLiteral("zz"), QString(), soDown);
    return true;
  };
  s.search.Search();
  // A replacement that finds nothing reports just this text and no summary with a count of 0.
  EXPECT_EQ(boxes.Texts, (QStringList{QStringLiteral("String 'nothing' not found!"),
                                      QStringLiteral("String 'zz' not found!")}));
  EXPECT_EQ(s.memo.Text(), QStringLiteral("select 1"));
  // A cancelled window searches nothing.
  s.search.OnShowSearchForm = [](QObject *) { return false; };
  s.search.Search();
  EXPECT_EQ(boxes.Texts.size(), 2);
}

TEST(SearchMemo, TheSelectionScopeNeverPassesTheSelection) {
  MessageBoxes boxes;
  Searched s(QStringLiteral("abc abc abc"));
  s.memo.SetSel(0, 6); // "abc ab": the second "abc" runs past it
  s.search.OnShowReplaceForm = [](QObject *, const QString &, bool selectionOnly) {
    EXPECT_TRUE(selectionOnly); // the selection holds a blank
    Record(ReplaceSearchInfo(), QStringLiteral("abc"), QStringLiteral("X"), soDown);
    // Has to follow Record, which resets the scope.
    ReplaceSearchInfo().Scope = ssSelectedText;
    return true;
  };
  s.search.Replace();
  // The end of the scope must move with the text. After "abc" becomes "X" the old end 6 lies at 4;
  // a limit still at 6 would cover the second "abc", now at 2 to 5, and replace it.
  EXPECT_EQ(s.memo.Text(), QStringLiteral("X abc abc"));
}

TEST(SearchMemo, PromptsBeforeEachReplacement) {
  MessageBoxes boxes;
  // No skips the first "a", Yes to all takes the second and the third without asking again. That
  // makes two prompts, and the summary as third box gets the default OK.
  boxes.Answers = {mrNo, mrYesToAll};
  Searched s(QStringLiteral("a a a"));
  s.search.OnShowReplaceForm = [](QObject *, const QString &, bool) {
    Record(ReplaceSearchInfo(), QStringLiteral("a"), QStringLiteral("b"), soDown, soPromptOnReplace,
           mrOk);
    return true;
  };
  s.search.Replace();
  EXPECT_EQ(s.memo.Text(), QStringLiteral("a b b"));
  ASSERT_EQ(boxes.Texts.size(), 3);
  EXPECT_EQ(boxes.Texts[0], QStringLiteral("Replace this occurence of 'a' with 'b'?"));
  EXPECT_EQ(boxes.Texts[2], QStringLiteral("Replacements have been done: 2"));

  // Without "all" one replacement only; Cancel stops at once.
  boxes.Texts.clear();
  boxes.Answers = {mrCancel};
  s.memo.SetText(QStringLiteral("a a"));
  s.memo.SetCaretPos(0);
  s.search.Replace();
  EXPECT_EQ(s.memo.Text(), QStringLiteral("a a"));
  // The prompt comes first in the list, so the closing message is read with last(). With nothing
  // replaced, it is the not-found text.
  EXPECT_EQ(boxes.Texts.last(), QStringLiteral("String 'a' not found!"));
}

TEST(SearchMemo, FindNextStepsInTheDirectionOfTheLastSearch) {
  MessageBoxes boxes;
  Searched s(QStringLiteral("a.a.a"));
  s.memo.SetCaretPos(5);
  s.search.OnShowSearchForm = [](QObject *) {
    // Options of 0 leave out soDown, so the search runs upwards from the caret at the end of the
    // text.
    Record(FindSearchInfo(), QStringLiteral("a"), QString(), 0, 0, mrOk);
    FindSearchInfo().Origin = soFromCursor;
    return true;
  };
  s.search.Search();
  QList<int> found{s.memo.SelStart()};
  s.search.FindNext();
  found << s.memo.SelStart();
  s.search.FindNext();
  found << s.memo.SelStart();
  EXPECT_EQ(found, (QList<int>{4, 2, 0}));
  EXPECT_TRUE(boxes.Texts.isEmpty());
  // The match at 0 was the last one upwards; the search does not wrap round to 4 but reports a
  // miss.
  s.search.FindNext();
  EXPECT_EQ(boxes.Texts, QStringList{QStringLiteral("String 'a' not found!")});
}

TEST(SearchMemo, PrefillsTheSelectionOrTheWordAtTheCaret) {
  Searched s(QStringLiteral("select name\nfrom users"));
  QString shown;
  // Reads what Search has put into the record by the time the window opens, then cancels, so no
  // search disturbs the selection.
  s.search.OnShowSearchForm = [&](QObject *) {
    shown = FindSearchInfo().TextToSearch;
    return false;
  };
  s.memo.SetCaretPos(9); // inside "name"
  s.search.Search();
  EXPECT_EQ(shown, QStringLiteral("name"));
  s.memo.SetSel(7, 16); // "name\nfrom": spans lines
  s.search.Search();
  EXPECT_EQ(shown, QStringLiteral("name\nfrom"));
  s.memo.SetSel(0, 16); // "select name\nfrom": the part before the blank
  s.search.Search();
  EXPECT_EQ(shown, QStringLiteral("select"));
  // A selection with a blank is taken as the range to search in, and just its first word as the
  // text.
  EXPECT_EQ(FindSearchInfo().Scope, ssSelectedText);
}
