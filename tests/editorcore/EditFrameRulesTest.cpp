/*
 * Checks editing rules that work on plain values, without an editor window: progress steps, line
 * numbers, comment toggling, completion, template expansion and misprint lookup. Most tests are
 * tables of input and expected result. Two rules depend on earlier calls: completion keeps its
 * count of typed letters in a variable the caller passes in each time, and the misprint dictionary
 * answers from what Build was given.
 */
#include "editorcore/EditFrameRules.h"

#include "editorcore/EditorAutoCorrection.h"

#include <gtest/gtest.h>

// The expected steps equal the size divided by its number of digits less one: 1000000 has seven
// digits and gives 1000000 / 6 = 166666, 100 gives 100 / 2 = 50. One and two digits leave the size
// whole, and 0 still gives a step of 1.
TEST(EditFrameRules, LoaderProgressStepsFollowTheDigitsOfTheSize) {
  const std::pair<qint64, qint64> cases[] = {{1000000, 166666}, {5, 5},    {9, 9}, {10, 10},
                                             {99, 99},          {100, 50}, {0, 1}, {1, 1}};
  for (const auto &[size, step] : cases)
    EXPECT_EQ(LoaderProgressStep(size), step) << size;
}

TEST(EditFrameRules, GoToLineKeepsInsideTheText) {
  const struct {
    const char *answer;
    int lines;
    bool ok;
    int line;
  } cases[] = {{"0", 10, true, 1},   {"-5", 10, true, 1}, {"999", 10, true, 10}, {"7", 10, true, 7},
               {" 3 ", 10, true, 3}, {"x", 10, false, 0}, {"", 10, false, 0},    {"1", 0, true, 1}};
  for (const auto &c : cases) {
    int line = 0;
    EXPECT_EQ(GotoLineTarget(QLatin1String(c.answer), c.lines, line), c.ok) << c.answer;
    if (c.ok) {
      EXPECT_EQ(line, c.line) << c.answer;
    }
  }
}

// A full comment is added around text without markers and removed wherever complete pairs stand; a
// lone opening or closing marker leaves the text as it is. A half comment is toggled for each line
// separately, so a mixed block swaps its state line by line, keeping indents and each line's own
// ending.
TEST(EditFrameRules, TogglesFullAndHalfComments) {
  const TEditComment full;
  TEditComment half;
  half.StartStr = QStringLiteral("-- ");
  half.FinishStr.clear();
  half.CommentType = ectHalf;
  const struct {
    const TEditComment *comment;
    const char *in, *out;
  } cases[] = {
      {&full, "select 1", "/*select 1*/"},
      {&full, "/*select 1*/", "select 1"},
      {&full, "/*", "/*"},
      {&full, "a */ b", "a */ b"},
      {&full, "/* a */ b /* c */", " a  b  c "},
      {&half, "select 1", "-- select 1"},
      {&half, "  -- select 1", "  select 1"},
      {&half, "a\n-- b\r\nc", "-- a\nb\r\n-- c"},
      {&half, "", "-- "},
  };
  for (const auto &c : cases)
    EXPECT_EQ(ToggleCommentText(QLatin1String(c.in), *c.comment), QLatin1String(c.out)) << c.in;
}

namespace {
// Describes typing as seen after the fact: textAfter already holds the typed text at pos. For
// "sel", 2, "l" Before is "e" and After is a null character, which stands for the edge of the
// text.
TTextChange Insert(const QString &textAfter, int pos, const QString &typed) {
  TTextChange c;
  c.Pos = pos;
  c.Inserted = typed;
  c.Before = pos > 0 ? textAfter[pos - 1] : QChar();
  const int after = pos + int(typed.size());
  c.After = after < textAfter.size() ? textAfter[after] : QChar();
  return c;
}
} // namespace

TEST(EditFrameRules, CompletionOpensAtTheEndOfAWordOnceTheSensitivityIsReached) {
  TCompletionSettings settings;
  settings.Sensitivity = 3;
  // Carried from call to call: the three letters of "sel" raise it to 3, where the list opens.
  int typed = 0;
  EXPECT_EQ(CompletionOnChange(Insert(QStringLiteral("s"), 0, QStringLiteral("s")), settings, false,
                               typed),
            caNone);
  EXPECT_EQ(CompletionOnChange(Insert(QStringLiteral("se"), 1, QStringLiteral("e")), settings,
                               false, typed),
            caNone);
  EXPECT_EQ(CompletionOnChange(Insert(QStringLiteral("sel"), 2, QStringLiteral("l")), settings,
                               false, typed),
            caOpen);
  EXPECT_EQ(typed, 3);
  // Already open: nothing more.
  EXPECT_EQ(CompletionOnChange(Insert(QStringLiteral("sele"), 3, QStringLiteral("e")), settings,
                               true, typed),
            caNone);

  // In front of a word: the typed letters are followed by one.
  typed = 0;
  const QString front = QStringLiteral("x select");
  TCompletionAction last = caNone;
  // Types "s", "e", "l" directly before "lect", so After is "l" each time. The third letter
  // reaches the sensitivity, yet the list stays shut because the word goes on behind the caret.
  for (int i = 0; i < 3; ++i)
    last = CompletionOnChange(
        Insert(front.left(2 + i + 1) + QStringLiteral("lect"), 2 + i, front.mid(2 + i, 1)),
        settings, false, typed);
  EXPECT_EQ(last, caNone);

  // A blank closes the list, or expands a keyboard template.
  typed = 5;
  EXPECT_EQ(CompletionOnChange(Insert(QStringLiteral("sel "), 3, QStringLiteral(" ")), settings,
                               true, typed),
            caClose);
  settings.KeyboardTemplates = true;
  EXPECT_EQ(CompletionOnChange(Insert(QStringLiteral("sel "), 3, QStringLiteral(" ")), settings,
                               true, typed),
            caExpandTemplate);
  settings.CodeCompletion = false;
  // Well past the sensitivity, so the switched-off setting alone keeps the list closed.
  typed = 9;
  EXPECT_EQ(CompletionOnChange(Insert(QStringLiteral("sel"), 2, QStringLiteral("l")), settings,
                               false, typed),
            caNone);
}

TEST(EditFrameRules, KeyboardTemplatesFillTheirPlaceholders) {
  const QDateTime now(QDate(2024, 3, 9), QTime(14, 5));
  TTemplateExpansion e = ExpandKeyTemplate(QStringLiteral("select <caret> from t -- <author>"),
                                           false, 0, QStringLiteral("bob"), QString(), now);
  EXPECT_EQ(e.Text, QStringLiteral("select  from t -- bob"));
  // Offsets count in the expanded text, with the placeholders taken out: "select " is 7 long.
  EXPECT_EQ(e.CaretOffset, 7);
  e = ExpandKeyTemplate(QStringLiteral("select|\r\n"), true, 1, QString(), QString(), now);
  // The bar marks the caret here and is removed together with the trailing line break, which
  // leaves the caret at 6, behind the word.
  EXPECT_EQ(e.Text, QStringLiteral("SELECT"));
  EXPECT_EQ(e.CaretOffset, 6);
  e = ExpandKeyTemplate(QStringLiteral("insert into <paste><marker1> values (<marker2>)"), false, 3,
                        QString(), QStringLiteral("orders"), now);
  // Case mode 3 capitalises the template's words but leaves the pasted "orders" alone. The markers
  // sit behind "orders" at 18 and between the brackets at 27; without a caret placeholder the
  // offset is -1.
  EXPECT_EQ(e.Text, QStringLiteral("Insert Into orders Values ()"));
  EXPECT_EQ(e.Markers, (QList<int>{18, 27}));
  EXPECT_EQ(e.CaretOffset, -1);
}

TEST(EditFrameRules, MisprintsSuggestTheirWords) {
  TEditorAutoCorrection correction;
  TSubstitution *select = correction.Substitutions()->Add();
  select->SetName(QStringLiteral("SELECT"));
  select->Misprints()->Add()->SetName(QStringLiteral("selcet"));
  TMisprint *ignored = select->Misprints()->Add();
  ignored->SetName(QStringLiteral("slect"));
  ignored->SetIgnore(true);
  TSubstitution *from = correction.Substitutions()->Add();
  from->SetName(QStringLiteral("FROM"));
  from->Misprints()->Add()->SetName(QStringLiteral("form"));
  TSubstitution *forms = correction.Substitutions()->Add();
  forms->SetName(QStringLiteral("FORMAT"));
  forms->Misprints()->Add()->SetName(QStringLiteral("form"));
  TMisprintDictionary dictionary;
  // Runs after all words and misprints have been added, since the lookups below go through the
  // dictionary.
  dictionary.Build(&correction);
  EXPECT_EQ(dictionary.Suggestions(QStringLiteral("SELCET")),
            QStringList{QStringLiteral("SELECT")});
  EXPECT_TRUE(dictionary.Suggestions(QStringLiteral("slect")).isEmpty());
  // The word is stored as "SELECT", but the correction follows the case of what was typed: small
  // letters stay small, a leading capital is kept.
  EXPECT_EQ(dictionary.Correction(QStringLiteral("selcet")), QStringLiteral("select"));
  EXPECT_EQ(dictionary.Correction(QStringLiteral("Selcet")), QStringLiteral("Select"));
  EXPECT_EQ(dictionary.Suggestions(QStringLiteral("form")).size(), 2);
  EXPECT_TRUE(dictionary.Correction(QStringLiteral("form")).isEmpty()); // two words: no guess
}
