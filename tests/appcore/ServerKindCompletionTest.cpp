// Completion tags, insert texts, hints, aliases over a fixture analysis,
// editor commands and the large-value test of the server kind.

#include "appcore/MyServer.h"
#include "appcore/ObjectTypeImages.h"
#include "appcore/SqlSyntaxAnalysis.h"
#include "editorcore/EditorOptions.h"
#include "editorcore/KeyMapping.h"
#include "editorcore/SyntAnalyzer.h"
#include "editorcore/EditorSchemes.h"
#include "dataaccess/dataset/ZQuery.h"

#include <gtest/gtest.h>

namespace {

// A server kind whose editor settings are an editor settings object of the
// test's own; its active scheme holds the styles the test gives.
class TStyledServer : public TMyServer {
public:
  // Turning HasScheme off takes away the whole settings object, so the server meets a null
  // pointer. The styles stay in Editor and count again once the flag is back on.
  TEditorProperties *EditorSettings() override { return HasScheme ? &Editor : nullptr; }
  void SetStyles(const QList<std::tuple<int, bool, TEditorCodeCompletionCharCase>> &styles) {
    // The list is emptied first, so a second call in one test replaces the styles. Their order is
    // kept, and it matters: a completion tag names a style by its position.
    TEditorCodeCompletionStyles *list = Editor.GetActiveScheme()->CodeCompletion();
    list->Clear();
    for (const auto &[image, enabled, charCase] : styles) {
      TEditorCodeCompletionStyle *style = list->Add();
      style->SetImageIndex(image);
      style->SetEnabled(enabled);
      style->SetCharCase(charCase);
    }
  }
  bool HasScheme = true;
  TEditorProperties Editor;
};

// The defaults give an enabled style that leaves the case alone, so a test spells out just what it
// varies.
std::tuple<int, bool, TEditorCodeCompletionCharCase>
Style(int image, bool enabled = true, TEditorCodeCompletionCharCase charCase = ccNormalCase) {
  return {image, enabled, charCase};
}

TEST(ServerKindCompletion, TagsNameTheImageAndTheFirstStyleOfIt) {
  TStyledServer server;
  server.SetStyles({Style(200), Style(28), Style(2), Style(2)});
  // Style numbers in a tag count from one and the first match wins: image 2 is at indexes 2 and 3,
  // which gives S3. The free function is handed no server and still answers from this one's
  // styles.
  EXPECT_EQ(GetCodeCompletionImageTag(2), "\\i2\\\\t\\\\S3\\");
  EXPECT_EQ(server.CompletionImageTag(60), "\\i60\\\\t\\"); // no style for it
  server.HasScheme = false;
  // Without settings the tag is empty as a whole, whereas an image that merely has no style keeps
  // its \i part.
  EXPECT_EQ(server.CompletionImageTag(2), "");
  TStringList list, display;
  TStringList variables;
  // A null object means the variable brings no image of its own, and its line falls back to image
  // 128. A tag of 27 is used as given. Neither image has a style, so no \S part follows.
  variables.AddObject("@v", nullptr);
  variables.AddObject("@w", IntToObjectTag(27));
  server.HasScheme = true;
  server.AddVariableToAutoComplete(&variables, &list, &display);
  EXPECT_EQ(display.ToStringList(), (QStringList{"\\i128\\\\t\\@v", "\\i27\\\\t\\@w"}));
  // Aliases are appended to what the list holds already, and a null display list is accepted.
  server.AddAliasesToAutoComplete({"a"}, &list, nullptr);
  EXPECT_EQ(list.ToStringList(), (QStringList{"@v", "@w", "a"}));
}

TEST(ServerKindCompletion, InsertTextTakesTheStyleCaseThenTheQuoting) {
  TStyledServer server;
  server.SetStyles({Style(2, true, ccUpperCase), Style(200, true, ccLowerCase)});
  // The last argument selects the style by image. Image 2 asks for upper case, and the space in
  // the name then brings the backticks. SELECT needs no quotes and is just lowered by image 200,
  // while image 28 has no style and leaves Orders untouched.
  EXPECT_EQ(server.GetAutoCompleteInsertItem(nullptr, "my table", 2), "`MY TABLE`");
  EXPECT_EQ(server.GetAutoCompleteInsertItem(nullptr, "SELECT", 200), "select");
  EXPECT_EQ(server.GetAutoCompleteInsertItem(nullptr, "Orders", 28), "Orders");
  server.HasScheme = false; // no scheme: no case change
  EXPECT_EQ(server.GetAutoCompleteInsertItem(nullptr, "Orders", 2), "Orders");
}

TEST(ServerKindCompletion, KindsOfCompletionWithoutACurrentDatabase) {
  TMyServer server;
  const TDatabaseObjectTypes some = server.GetInsightListDBObjects(false);
  // The count and the single bits together fix the set exactly: four bits are set and codes 1 to 4
  // are all among them. The fuller set below is pinned the same way, with ten.
  EXPECT_EQ(some.count(), 4u);
  for (int code : {1, 2, 3, 4})
    EXPECT_TRUE(some.test(size_t(code)));
  const TDatabaseObjectTypes all = server.GetInsightListDBObjects(true);
  for (int code : {1, 2, 3, 4, 7, 8, 9, 30, 39, 85})
    EXPECT_TRUE(all.test(size_t(code))) << code;
  EXPECT_EQ(all.count(), 10u);
  EXPECT_EQ(server.GetLinkAllowedObjects(), some);
  // A database whose server has no views: views are not offered and adding
  // view items adds nothing.
  TMyDatabase db;
  server.SetCurrentDatabase(&db);
  EXPECT_FALSE(server.GetInsightListDBObjects(false).test(30));
  server.Links().CurrentDatabase = [&db] { return &db; };
  TStringList list;
  // Two numberings meet here: 30 is the object code of views in the sets above, while 28 is their
  // completion kind, which is also the image index used to look up a style.
  server.AddItemsToAutoComplete(28, &list, nullptr, true);
  EXPECT_EQ(list.Count(), 0);
}

TEST(ServerKindCompletion, KeywordAndFunctionItemsComeFromTheRepositoryLists) {
  TStyledServer server;
  server.SetStyles({Style(200)});
  // Declared after the server, so it is destroyed before it. The server gets a bare pointer and
  // ownership stays with the unique_ptr.
  std::unique_ptr<TMetaRepository> repository(server.CreateRepository(nullptr));
  server.InitMainRepository(repository.get());
  repository->KeyWords()->Add("SELECT");
  repository->KeyWords()->Add("FROM");
  repository->Functions()->Add("ABS");
  TStringList list, display;
  server.AddItemsToAutoComplete(200, &list, &display, true);
  EXPECT_EQ(list.ToStringList(), (QStringList{"SELECT", "FROM"}));
  EXPECT_EQ(display.ToStringList(),
            (QStringList{"\\i200\\\\t\\\\S1\\SELECT", "\\i200\\\\t\\\\S1\\FROM"}));
  // The last argument tells whether the list is emptied first. With false, ABS lands behind the
  // two keywords. With true and kind 60, which yields no items here, the list ends up empty.
  server.AddItemsToAutoComplete(202, &list, nullptr, false);
  EXPECT_EQ(list.ToStringList(), (QStringList{"SELECT", "FROM", "ABS"}));
  server.AddItemsToAutoComplete(60, &list, &display, true);
  EXPECT_EQ(list.Count(), 0);
}

TEST(ServerKindCompletion, HintsOfKeywordsFunctionsAndParameters) {
  TMyServer server;
  TMyDatabase db;
  // The sizes are exact, so adding or removing an entry in one of these tables means changing its
  // number here too.
  EXPECT_EQ(MyKeywordInfos().size(), 110);
  EXPECT_EQ(MyFunctionInfos().size(), 244);
  EXPECT_EQ(MyParameterHints().Count(), 184);
  // The image number in the tag selects keywords (200) or functions (202), and the text behind the
  // tags is the name looked up. The style part \S2 has no say in it.
  const QString select = server.GetAutoCompleteInfoString(&db, "\\i200\\\\t\\\\S2\\SELECT");
  EXPECT_TRUE(select.startsWith("Syntax:\r\nSELECT ")) << select.toStdString();
  EXPECT_TRUE(select.endsWith("\r\n"));
  // One break follows "Syntax:" and one closes the text, so exactly one more falls in between.
  EXPECT_EQ(select.count("\r\n"), 3);
  EXPECT_TRUE(
      server.GetAutoCompleteInfoString(&db, "\\i202\\\\t\\ABS").startsWith("Syntax:\r\nABS(X)"));
  // Without a tag there is no kind to search in, so even a known keyword gives an empty hint. A
  // null database does the same.
  EXPECT_EQ(server.GetAutoCompleteInfoString(&db, "SELECT"), "");
  EXPECT_EQ(server.GetAutoCompleteInfoString(nullptr, "\\i200\\\\t\\SELECT"), "");
  EXPECT_EQ(server.GetAutoCompleteInfoString(&db, "\\i200\\\\t\\select"), ""); // exact names

  TStringList list;
  // Unlike the hints above, this look-up drops the backticks and ignores case. Each call replaces
  // the list's content, and all parameters of a function come as one line.
  EXPECT_TRUE(server.GetParameters(&list, "`ABS`"));
  EXPECT_EQ(list.ToStringList(), (QStringList{"X:NUMBER"}));
  EXPECT_TRUE(server.GetParameters(&list, "adddate"));
  EXPECT_EQ(list.ToStringList(), (QStringList{"DATE:DATE, INTERVAL:INTEGER"}));
  EXPECT_TRUE(server.GetParameters(&list, "CAST"));
  EXPECT_EQ(list.ToStringList(), (QStringList{"expr AS type"}));
  EXPECT_TRUE(server.GetParameters(&list, "COALESCE"));
  EXPECT_EQ(list.ToStringList(), (QStringList{"value,..."}));
  EXPECT_FALSE(server.GetParameters(&list, "NO_SUCH_FUNCTION"));
  // A failed look-up still empties the list, so the answer for COALESCE does not linger.
  EXPECT_EQ(list.Count(), 0);
}

// Tokens and ranges of an editor's analysis, written by hand.
class TFixtureAnalysis : public ISqlSyntaxAnalysis {
public:
  // The end of a token is computed as Start plus the length of Text, so Text must match the source
  // character for character, quotes included: `t2` at 23 ends at 27.
  struct TToken {
    QString Type, Text;
    int Start;
  };
  int CaretPos() const override { return Caret; }
  int TokenCount() const override { return int(Tokens.size()); }
  QString TokenTypeName(int i) const override { return Tokens[i].Type; }
  QString TokenText(int i) const override { return Tokens[i].Text; }
  int TokenStartPos(int i) const override { return Tokens[i].Start; }
  int TokenEndPos(int i) const override { return Tokens[i].Start + int(Tokens[i].Text.size()); }
  // Finds the last token starting strictly before pos, which relies on Tokens being in ascending
  // order. In the two statements below, 14 gives FROM (index 2) and not t1, which starts right
  // there. Position 0 gives -1.
  int PriorTokenAt(int pos) const override {
    int prior = -1;
    for (int i = 0; i < TokenCount(); ++i)
      if (Tokens[i].Start < pos)
        prior = i;
    return prior;
  }
  // The end is exclusive: t1 covers 14 and 15, so 16 belongs to no token and gives -1.
  int OldTokenAtPos(int pos) const override {
    for (int i = 0; i < TokenCount(); ++i)
      if (pos >= Tokens[i].Start && pos < TokenEndPos(i))
        return i;
    return -1;
  }
  // Tokens beyond the end of OldTypes count as type 0, so a test fills the list just up to the
  // last token it cares about.
  int OldTokenType(int i) const override { return OldTypes.value(i, 0); }
  int RangeCount() const override { return int(Ranges.size()); }
  const TSqlSyntaxRange &Range(int i) const override { return Ranges[i]; }
  // Returns the first match in list order, with both ends inclusive. A negative EndToken marks a
  // range that is still open and reaches any later position; it is tested first so that it is not
  // used as an index. Position 51 is the end of token 14, so it still falls in the second
  // statement, at index 2.
  int MaxRangeIndexAtPosByRule(int pos, const QString &rule) const override {
    for (int i = 0; i < RangeCount(); ++i)
      if (Ranges[i].RuleName == rule && TokenStartPos(Ranges[i].StartToken) <= pos &&
          (Ranges[i].EndToken < 0 || TokenEndPos(Ranges[i].EndToken) >= pos))
        return i;
    return -1;
  }
  int Caret = 0;
  QList<TToken> Tokens;
  QList<TSqlSyntaxRange> Ranges;
  QList<int> OldTypes;
};

// SELECT * FROM t1 AS a, t2 b; SELECT 1 FROM t3 c
TFixtureAnalysis TwoStatements() {
  TFixtureAnalysis a;
  a.Tokens = {{"Keyword", "SELECT", 0}, {"Symbol", "*", 7},         {"Keyword", "FROM", 9},
              {"Identifier", "t1", 14}, {"Keyword", "AS", 17},      {"Alias", "a", 20},
              {"Symbol", ",", 21},      {"Identifier", "`t2`", 23}, {"Alias", "`b`", 28},
              {"Symbol", ";", 31},      {"Keyword", "SELECT", 33},  {"Number", "1", 40},
              {"Keyword", "FROM", 42},  {"Identifier", "t3", 47},   {"Alias", "c", 50}};
  // The two numbers are token indexes and both ends belong to the range: 0 to 9 runs from the
  // first SELECT through the semicolon. Each table list lies inside the statement listed before
  // it.
  a.Ranges = {{"Statement Start", 0, 9},
              {"Table List Start", 3, 8},
              {"Statement Start", 10, 14},
              {"Table List Start", 13, 14}};
  return a;
}

TEST(ServerKindCompletion, AliasesOfTheStatementAtTheCaret) {
  TMyServer server;
  TFixtureAnalysis analysis = TwoStatements();
  analysis.Caret = 12;
  TStringList list, tables;
  // The result equals the index of the statement's range. Aliases come last one first, the tables
  // run in step with them, and the backticks around t2 and b are gone.
  EXPECT_EQ(server.GetAliases(&analysis, &list, &tables), 0);
  EXPECT_EQ(list.ToStringList(), (QStringList{"b", "a"}));
  EXPECT_EQ(tables.ToStringList(), (QStringList{"t2", "t1"}));
  EXPECT_EQ(server.GetAliasesWithTables(&analysis, &list, nullptr), 0);
  EXPECT_EQ(list.ToStringList(), (QStringList{"b", "a"}));
  // The caret stands right behind the last token, which still counts as inside. The result is 2
  // because the table list of the first statement takes index 1.
  analysis.Caret = 51;
  EXPECT_EQ(server.GetAliases(&analysis, &list, &tables), 2);
  EXPECT_EQ(list.ToStringList(), (QStringList{"c"}));
  // Outside every statement: no range, the lists stay as they are.
  analysis.Ranges.clear();
  EXPECT_EQ(server.GetAliases(&analysis, &list, &tables), -1);
  EXPECT_EQ(list.ToStringList(), (QStringList{"c"}));
}

TEST(ServerKindCompletion, SpellingSkipsAllButTokensOfTypeTwo) {
  TMyServer server;
  TFixtureAnalysis analysis = TwoStatements();
  // Index 3 is t1, the one token given type 2. The rest are type 0, either written out or by
  // default.
  analysis.OldTypes = {0, 0, 0, 2};
  EXPECT_TRUE(server.AlreadyChecked(nullptr, 0));
  EXPECT_TRUE(server.AlreadyChecked(&analysis, 1));   // a token of another type
  EXPECT_FALSE(server.AlreadyChecked(&analysis, 15)); // t1 is of type 2
  EXPECT_TRUE(server.AlreadyChecked(&analysis, 500)); // no token there
  EXPECT_TRUE(server.IsInAliasRange(&analysis, 0));
  // The two questions treat a null analysis differently: spelling counts as already checked, while
  // the alias range is denied.
  EXPECT_FALSE(server.IsInAliasRange(nullptr, 0));
}

// An editor frame that records what the commands ask of it.
class TRecordingFrame : public ISqlEditFrame {
public:
  TManagerDatabase *Database() const override { return DB; }
  QString CurrentWord() const override { return Word; }
  void SetForcedAutoComplete(int kind) override { Forced = kind; }
  // Commands are noted in the order they arrive and nothing is executed, so the tests can compare
  // the whole list.
  void ExecEditorCommand(int command) override { Commands << command; }
  QStringList TableAliases() const override { return Aliases; }
  ISqlSyntaxAnalysis *SyntaxAnalysis() const override { return nullptr; }
  TManagerDatabase *DB = nullptr;
  QString Word;
  // Starts at -1 so that a kind that was never set cannot pass for one that was.
  int Forced = -1;
  QList<int> Commands;
  QStringList Aliases;
};

TEST(ServerKindCompletion, QuickCodeCommands) {
  TStyledServer server;
  TsqlCommands commands;
  server.KeyMappingGetExtraCommands(nullptr, &commands);
  ASSERT_EQ(commands.Count(), 11);
  // FindCommand answers with a position in the table: 1999 opens it at 0 and 1989 closes it at 10.
  EXPECT_EQ(commands.FindCommand(1999), 0);
  EXPECT_EQ(commands.Get(0)->Caption, "Fields");
  ASSERT_EQ(commands.Get(0)->KeyMap.Keys.size(), 1);
  // The expected value packs the modifiers into the upper 16 bits and the key code into the lower
  // ones: (6 << 16) | 67 is 393283.
  EXPECT_EQ(ShortKeyValue(commands.Get(0)->KeyMap.Keys[0]), quint32((6 << 16) | 'C'));
  EXPECT_EQ(commands.FindCommand(1989), 10);
  EXPECT_EQ(ShortKeyValue(commands.Get(10)->KeyMap.Keys[0]), quint32((6 << 16) | 13));
  EXPECT_EQ(commands.Get(10)->Description, "Select table in SQL Assistant");
  for (int i = 0; i < commands.Count(); ++i)
    EXPECT_EQ(commands.Get(i)->Category, "Quick Code");
  // As the key mapping asks for them, after the built-in commands.
  TsqlCommands table;
  RegisterEditorCommands(nullptr, &table, [&server](QObject *sender, TsqlCommands *extra) {
    server.KeyMappingGetExtraCommands(sender, extra);
  });
  // The position depends on how many built-in commands come first, so the check asks just that the
  // command is there. The key look-up after it shows that no other command answers to this
  // shortcut.
  EXPECT_GE(table.FindCommand(1994), 0);
  EXPECT_EQ(table.CommandForKey(PressedKeys(scCtrl | scAlt | 'S')), 1994);

  TRecordingFrame frame;
  // A completion command asks two things of the frame: to force kind 28, and to run editor command
  // 1009.
  server.ExecExtraCommands(&frame, 1995, QVariant());
  EXPECT_EQ(frame.Forced, 28);
  EXPECT_EQ(frame.Commands, (QList<int>{1009}));
  QString selected;
  server.Links().SelectTableInAssistant = [&](TManagerDatabase *, const QString &name) {
    selected = name;
  };
  frame.Word = "`my``table`";
  server.ExecExtraCommands(&frame, 1989, QVariant());
  // The name arrives unquoted: the outer backticks are dropped and the doubled inner one becomes
  // single.
  EXPECT_EQ(selected, "my`table");
  server.ExecExtraCommands(&frame, 2000, QVariant());
  // The size is still 1 from command 1995, so neither the assistant command nor the unknown number
  // 2000 sent anything to the editor.
  EXPECT_EQ(frame.Commands.size(), 1);
  server.ExecExtraCommands(nullptr, 1995, QVariant());

  // Commands of a completion kind follow its style; others stay enabled.
  server.SetStyles({Style(200, false), Style(2)});
  // Command 1994 follows kind 200, whose style is disabled. Command 1995 shows that a kind without
  // a style is off as well, and number 0 is no command at all.
  EXPECT_FALSE(server.IsEnableKeyCommand(1994));
  EXPECT_TRUE(server.IsEnableKeyCommand(1993));
  EXPECT_FALSE(server.IsEnableKeyCommand(1995)); // no style for views
  EXPECT_TRUE(server.IsEnableKeyCommand(1989));
  EXPECT_FALSE(server.IsEnableKeyCommand(0));
  // Fields follow the style of the fields' picture.
  server.SetStyles({Style(GetObjectTypeImageIndex(4))});
  EXPECT_TRUE(server.IsEnableKeyCommand(1999));
  server.SetStyles({Style(GetObjectTypeImageIndex(4), false), Style(203)});
  EXPECT_FALSE(server.IsEnableKeyCommand(1999));
  server.HasScheme = false;
  // With no settings there is nothing to forbid the command, so it is enabled, unlike the case
  // where settings exist but hold no matching style.
  EXPECT_TRUE(server.IsEnableKeyCommand(1994));
}

TEST(ServerKindCompletion, FieldsForTheLargeValueEditor) {
  TMyServer server;
  TZWideStringField wide101, wide100;
  // The two sizes sit on either side of the limit: a wide string counts as large from 101, not at
  // 100. The memo and the blob qualify with no size set.
  wide101.SetSize(101);
  wide100.SetSize(100);
  TZWideMemoField memo;
  TBlobField blob;
  TIntegerField number;
  EXPECT_TRUE(server.IsBlobForEditor(&wide101));
  EXPECT_FALSE(server.IsBlobForEditor(&wide100));
  EXPECT_TRUE(server.IsBlobForEditor(&memo)); // not of a query: no JSON column
  EXPECT_TRUE(server.IsBlobForEditor(&blob));
  EXPECT_FALSE(server.IsBlobForEditor(&number));
  EXPECT_FALSE(server.IsBlobForEditor(nullptr));
  EXPECT_FALSE(TMyServer::IsJsonField(&memo));
}

TEST(ServerKindCompletion, ItemsShownFirstAreSortedAndPutInFront) {
  TStringList names, lines, list, display;
  list.Add("z");
  display.Add("Z");
  names.SetStrings({"b", "a"});
  lines.SetStrings({"B", "A", "C"});
  // Names and lines are sorted apart from each other and then put before "z" and "Z". There are
  // three lines but two names, so an empty name fills the gap and keeps both lists in step by
  // index. The source lists are emptied afterwards.
  PrependCompletionItems(names, lines, &list, &display, false);
  EXPECT_EQ(list.ToStringList(), (QStringList{"a", "b", "", "z"}));
  EXPECT_EQ(display.ToStringList(), (QStringList{"A", "B", "C", "Z"}));
  EXPECT_EQ(names.Count(), 0);
  EXPECT_EQ(lines.Count(), 0);
}

// A server kind that puts aliases and variables first, as the base allows.
class TFirstItemsServer : public TStyledServer {
public:
  bool ShowFirstInAutoComplete(TAutoCompleteItem) override { return true; }
  // Ignores the analysis and the flag and simply appends, which suits the recording frame, whose
  // analysis is null.
  int GetVariable(ISqlSyntaxAnalysis *, TStrings *List, bool) override {
    List->Add("@total");
    return 0;
  }
};

TEST(ServerKindCompletion, AliasesThenVariablesGoInFrontWhenTheKindAsks) {
  TMyServer plain;
  TRecordingFrame frame;
  TStringList list, display;
  list.Add("orders");
  plain.AddShownFirstItemsToAutoComplete(&frame, &list, &display);
  EXPECT_EQ(list.ToStringList(), (QStringList{"orders"})); // MySQL puts nothing first

  TFirstItemsServer server;
  server.SetStyles({Style(313), Style(128)});
  // Both switches matter besides ShowFirstInAutoComplete: turning ResolveAliases off further down
  // leaves just the variable.
  server.Editor.General()->SetResolveAliases(true);
  server.Editor.General()->SetSeekVariables(true);
  frame.Aliases = {"o", "c"};
  // The list still holds "orders" from the first half, so the display gets its matching line
  // before new items go in front of both.
  display.Add("\\i2\\\\t\\orders");
  server.AddShownFirstItemsToAutoComplete(&frame, &list, &display);
  // Sorting stays within a group: "c" comes before "o", the variable follows the aliases, and the
  // earlier item ends up last.
  EXPECT_EQ(list.ToStringList(), (QStringList{"c", "o", "@total", "orders"}));
  EXPECT_EQ(display[0], "\\i313\\\\t\\\\S1\\c");
  server.Editor.General()->SetResolveAliases(false);
  list.Clear();
  server.AddShownFirstItemsToAutoComplete(&frame, &list, nullptr);
  EXPECT_EQ(list.ToStringList(), (QStringList{"@total"}));
}

TEST(ServerKindCompletion, MergingWordListsAddsEachWordOnce) {
  TStringList source, target;
  source.SetStrings({"b", "a", "B"});
  target.SetStrings({"c"});
  MergeStringList(&source, &target);
  MergeStringList(&source, &target);
  // Words are compared without regard to case, so "B" is dropped as a repeat of "b", and the
  // second merge adds nothing. The result is in order although the target's Sorted flag is off
  // afterwards.
  EXPECT_EQ(target.ToStringList(), (QStringList{"a", "b", "c"}));
  EXPECT_FALSE(target.Sorted());
}

TEST(ServerKindCompletion, KeywordsAndFunctionsComeFromTheLexerRules) {
  TMyServer server;
  TSyntAnalyzer analyzer;
  server.LoadLexer(&analyzer, sqlMySQL5, 0);
  // Stops the test here if no rules were loaded, since everything below draws on them.
  ASSERT_FALSE(analyzer.IsEmpty());
  EXPECT_NE(analyzer.BlockRuleByName("Function Tag"), nullptr);
  TMyRepository repository;
  server.FillSQLKeywords(&analyzer, &repository);
  TStringList *keywords = repository.KeyWords();
  TStringList *functions = repository.Functions();
  for (const char *word : {"SELECT", "BIGINT", "CREATE"})
    EXPECT_GE(keywords->IndexOf(word), 0) << word;
  EXPECT_GE(functions->IndexOf("CONCAT"), 0);
  EXPECT_LT(functions->IndexOf("SELECT"), 0);
  for (int i = 0; i < keywords->Count(); ++i)
    ASSERT_FALSE(keywords->Get(i).startsWith('#')) << keywords->Get(i).toStdString();
  // Strictly ascending neighbours prove two things at once: the list is sorted without regard to
  // case, and no word occurs twice.
  for (int i = 1; i < keywords->Count(); ++i)
    ASSERT_LT(keywords->Get(i - 1).compare(keywords->Get(i), Qt::CaseInsensitive), 0);
  const int words = keywords->Count(), funcs = functions->Count();
  server.FillSQLKeywords(&analyzer, &repository); // merged again: nothing twice
  EXPECT_EQ(keywords->Count(), words);
  EXPECT_EQ(functions->Count(), funcs);
  // A null analyzer and, below, an object of another class are to be passed over. No expectation
  // follows, because getting past the calls is the check.
  server.FillSQLKeywords(nullptr, &repository);
  TStringList notALexer;
  server.LoadLexer(&notALexer, sqlMySQL5, 0); // only analyzers load rules
}

TEST(ServerKindCompletion, EditorOptionsSample) {
  TMyServer server;
  const QStringList lines = server.GetEditorOptionsSample().split("\r\n");
  // An assertion, because the lines are indexed below. Blank lines count, and a line break at the
  // very end would have made an eighth, empty piece.
  ASSERT_EQ(lines.size(), 7);
  EXPECT_EQ(lines[1], "  int_field INT(11) NOT NULL default 0, ");
  EXPECT_EQ(lines[4], "");
  EXPECT_EQ(lines[6], "CREATE INDEX int_field ON table1 (int_field);");
}

} // namespace
