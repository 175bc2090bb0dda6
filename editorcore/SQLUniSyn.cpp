/*
 * Keeps the tokens and block ranges of each editor's SQL text up to date and hands them out as
 * finished snapshots. Edits are queued under FLock; an analysis takes the queue, patches the known
 * tokens, scans further, picks a window of tokens, runs the block rules over it and publishes the
 * result. The working state belongs to whoever holds FWorkLock, which is taken before FLock or the
 * thread's FMutex. The shared analyzer supplies the definition, the pre-parser snapshot and the
 * sorted link names, and asks its clients for a new analysis when the links change.
 */
#include "editorcore/SQLUniSyn.h"

#include <QMutexLocker>

#include <algorithm>

// ---------------------------------------------------------------------------
// Token types

void TTokenType::SetDisplayName(const QString &Value) {
  FName = Value;
  Changed(false);
}

TTokenTypeCollection::TTokenTypeCollection(QObject *parent)
    : TCollection(CollectionItemClassOf<TTokenType>(), parent) {}

// Fills the collection from the list and remembers the list for Update. A null or empty list
// leaves the present items as they are. FBinding keeps the two directions apart: while items are
// added here, Update must not write a half-filled collection back to the list being read.
void TTokenTypeCollection::Bind(TStringList *Names) {
  if (FBinding)
    return;
  FList = Names;
  FBinding = true;
  if (Names && Names->Count() > 0) {
    Clear();
    for (int i = 0; i < Names->Count(); ++i)
      Add()->SetDisplayNameText(Names->Get(i));
  }
  FBinding = false;
}

void TTokenTypeCollection::Update(TCollectionItem *Item) {
  TCollection::Update(Item);
  if (FBinding || !FList)
    return;
  // Set before the list is touched, because the list's OnChange calls Bind, which would otherwise
  // clear the very items this loop is reading.
  FBinding = true;
  FList->BeginUpdate();
  FList->Clear();
  for (int i = 0; i < Count(); ++i)
    FList->Add(Items(i)->DisplayName());
  FList->EndUpdate();
  FBinding = false;
}

// ---------------------------------------------------------------------------
// TSQLUniSyn

TSQLUniSyn::TSQLUniSyn(QObject *AOwner)
    : TSyntAnalyzer(AOwner), FLinks(new TStringList(this)), FPrevLinks(new TStringList(this)),
      FTokenTypes(new TTokenTypeCollection(this)), FPreParserStatementKeys(new TStringList(this)),
      FPreParser(std::make_shared<TPreParser>()) {
  // Both lists stay sorted: IsLink searches FLinks with Find, and LinksChanged compares the two
  // entry by entry, which needs the same order in both.
  FLinks->SetSorted(true);
  FPrevLinks->SetSorted(true);
  FLinks->OnChange = [this](QObject *) { LinksChanged(); };
  FPreParserStatementKeys->SetSorted(true);
  FPreParserStatementKeys->OnChange = [this](QObject *) { RebuildPreParser(); };
  FTokenTypes->Bind(TokenTypeNames());
  TokenTypeNames()->OnChange = [this](QObject *) { FTokenTypes->Bind(TokenTypeNames()); };
  ApplyCaseRule();
  UpdateQuote();
}

TSQLUniSyn::~TSQLUniSyn() {
  // A client's highlighter thread may be inside an analysis that reads this
  // analyzer (its definition, its range event): each client lets go of it
  // only between two analyses.
  for (TSQLClientSyntAnalyzer *client : FClients) {
    QMutexLocker work(&client->FWorkLock);
    // A client that outlives the analyzer finds a null owner: its destructor skips the removal
    // from FClients, and RunOnce returns before any analysis.
    client->FOwner = nullptr;
  }
  // The handlers capture this, so they are taken off before the lists can report a change to an
  // analyzer that is being destroyed.
  FLinks->OnChange = nullptr;
  FPreParserStatementKeys->OnChange = nullptr;
  TokenTypeNames()->OnChange = nullptr;
}

void TSQLUniSyn::SetCapitalizeLinks(bool Value) {
  FCapitalizeLinks = Value;
  ApplyCaseRule();
  FIsListChanged = true;
}

void TSQLUniSyn::SetLinks(TStrings *Value) {
  FLinks->Assign(Value);
  FPrevLinks->Assign(Value);
}

// Sets how the link list compares names: without regard to case for the MySQL kinds, the CI kind
// of SQL Server, or when links are capitalized. The change handler is set aside meanwhile, so that
// a new ordering is not taken for new links and no analysis is requested.
void TSQLUniSyn::ApplyCaseRule() {
  const bool caseInsensitive = FServerType == sqlMySQL || FServerType == sqlMySQL5 ||
                               FServerType == sqlMSSQL_CI || FCapitalizeLinks;
  const TNotifyEvent handler = std::move(FLinks->OnChange);
  // A moved-from std::function is in an unspecified state, so it is emptied explicitly.
  FLinks->OnChange = nullptr;
  FLinks->SetCaseSensitive(!caseInsensitive);
  FLinks->OnChange = handler;
}

void TSQLUniSyn::UpdateQuote() {
  switch (FServerType) {
  case sqlMSSQL7:
  case sqlMSSQL2K:
  case sqlMSSQL_CS:
  case sqlMSSQL_CI:
    FIdentifierQuote = u']';
    break;
  case sqlMySQL:
  case sqlMySQL5:
    FIdentifierQuote = u'`';
    break;
  case sqlPostgreSQL:
  case sqlDB2:
    FIdentifierQuote = u'"';
    break;
  default:
    break;
  }
}

void TSQLUniSyn::SetServerType(TServerType Value) {
  if (Value != FServerType) {
    FServerType = Value;
    // The kind and the case rule are in place before OnInitLexer runs, so a handler that loads a
    // definition lets Loaded choose its statement rule by the new kind.
    ApplyCaseRule();
    if (OnInitLexer)
      OnInitLexer(this, FServerType, FSQLDialect);
  }
  UpdateQuote();
}

void TSQLUniSyn::PostServerType(TServerType Value) {
  FServerType = Value;
  ApplyCaseRule();
}

void TSQLUniSyn::SetSQLDialect(int Value) {
  if (Value == FSQLDialect)
    return;
  FSQLDialect = Value;
  if (OnInitLexer)
    OnInitLexer(this, FServerType, FSQLDialect);
}

// Brings the links into the form IsLink searches and records them as the last known state. Sorting
// is off while entries are rewritten in capitals, since that can change their order; turning it on
// again sorts them.
void TSQLUniSyn::UpdateLinks() {
  const TNotifyEvent handler = std::move(FLinks->OnChange);
  FLinks->OnChange = nullptr;
  if (FCapitalizeLinks) {
    FLinks->SetSorted(false);
    for (int i = 0; i < FLinks->Count(); ++i)
      FLinks->Put(i, FLinks->Get(i).toUpper());
  }
  FLinks->SetSorted(true);
  FLinks->OnChange = handler;
  FPrevLinks->Assign(FLinks);
  FIsListChanged = false;
}

bool TSQLUniSyn::IsLink(const QString &Value, bool CaseSensitive) {
  if (OnLinkCheck)
    return OnLinkCheck(this, Value, CaseSensitive);
  // During a BeginUpdate/EndUpdate refill the list is incomplete, so no name counts as a link
  // until the refill ends.
  if (FLinks->UpdateCount() > 0)
    return false;
  if (FIsListChanged)
    UpdateLinks();
  const QString value = FCapitalizeLinks ? Value.toUpper() : Value;
  const bool caseSensitive = CaseSensitive && !FCapitalizeLinks;
  // The list has to be ordered by the same comparison that Find uses, so the flag is switched
  // before the search. With capitalized links, "orders" asked for case-sensitively is looked up as
  // "ORDERS" without regard to case.
  if (FLinks->CaseSensitive() != caseSensitive) {
    const TNotifyEvent handler = std::move(FLinks->OnChange);
    FLinks->OnChange = nullptr;
    FLinks->SetCaseSensitive(caseSensitive);
    FLinks->OnChange = handler;
  }
  int index = 0;
  return FLinks->Find(value, index);
}

// Answers a change of the link list by comparing it with the copy in FPrevLinks. A refill that
// ends with the same names therefore costs no analysis; a real difference updates the copy, marks
// the list for UpdateLinks at the next IsLink and asks the clients to analyse again.
void TSQLUniSyn::LinksChanged() {
  if (FCapitalizeLinks) {
    const TNotifyEvent handler = std::move(FLinks->OnChange);
    FLinks->OnChange = nullptr;
    FLinks->SetSorted(false);
    for (int i = 0; i < FLinks->Count(); ++i)
      FLinks->Put(i, FLinks->Get(i).toUpper());
    FLinks->SetSorted(true);
    FLinks->OnChange = handler;
  }
  bool same = FLinks->Count() == FPrevLinks->Count();
  for (int i = 0; same && i < FLinks->Count(); ++i) {
    const QString prev = FCapitalizeLinks ? FPrevLinks->Get(i).toUpper() : FPrevLinks->Get(i);
    same = FLinks->Get(i) == prev;
  }
  if (same)
    return;
  FPrevLinks->Assign(FLinks);
  FIsListChanged = true;
  RequestReanalysis();
}

// Threaded clients are merely woken; for the others the analysis has run by the time this returns.
void TSQLUniSyn::RequestReanalysis() {
  for (TSQLClientSyntAnalyzer *client : FClients)
    client->RequestAnalysis();
}

std::bitset<256> TSQLUniSyn::PreParserTokenRulesIdxList() const {
  return FPreParserRules;
}

void TSQLUniSyn::SetUsePreParser(bool Value) {
  FUsePreParser = Value;
  RebuildPreParser();
}

// The caller gets a share of the current object, which stays valid and unchanged even when
// RebuildPreParser puts another in its place during an analysis.
std::shared_ptr<const TPreParser> TSQLUniSyn::PreParser() const {
  QMutexLocker lock(&FPreParserLock);
  return FPreParser;
}

// Builds a new object instead of changing the published one, which an analysis thread may be
// reading. The lock is needed just for the exchange. Keys are stored in capitals because
// MarkStatementStart looks words up that way.
void TSQLUniSyn::RebuildPreParser() {
  auto preParser = std::make_shared<TPreParser>();
  preParser->Use = FUsePreParser;
  preParser->Rules = FPreParserRules;
  preParser->NameRule = Definition()->TokenRuleIndex(QStringLiteral("Any name"));
  for (int i = 0; i < FPreParserStatementKeys->Count(); ++i)
    preParser->Keys.insert(FPreParserStatementKeys->Get(i).toUpper());
  QMutexLocker lock(&FPreParserLock);
  FPreParser = std::move(preParser);
}

void TSQLUniSyn::DefinitionLoaded() {
  Loaded();
}

// Derives the pre-parser from the definition: the token rules that may start a statement, and the
// statement words from the first condition of the start rule. It is switched on only if that block
// rule exists and at least two token rules have the names looked for, so each load overrides an
// earlier SetUsePreParser.
void TSQLUniSyn::Loaded() {
  TSyntAnalyzer::Loaded();
  const auto definition = Definition();
  FPreParserRules.reset();
  int counted = 0;
  // The rule set has 256 bits, so rules from index 256 on cannot be recorded.
  for (size_t i = 0; i < definition->TokenRules.size() && i < 256; ++i) {
    const QString &name = definition->TokenRules[i].DisplayName;
    if (name == u"Any name" || name == u"Comment") {
      FPreParserRules.set(i);
      ++counted;
    }
  }
  const QString startRule = IsMySqlServerType(FServerType) ? QStringLiteral("Stmt Candidate Tag")
                                                           : QStringLiteral("Statement Start");
  const int ruleIndex = definition->BlockRuleIndex(startRule);
  // With the handler set aside, refilling the keys does not rebuild the pre-parser at every step;
  // it is built once at the end, after FUsePreParser has its new value.
  const TNotifyEvent handler = std::move(FPreParserStatementKeys->OnChange);
  FPreParserStatementKeys->OnChange = nullptr;
  FPreParserStatementKeys->Clear();
  if (ruleIndex >= 0) {
    const TBlockRule &rule = definition->BlockRules[size_t(ruleIndex)];
    if (!rule.ConditionList.empty())
      FPreParserStatementKeys->AddStrings(rule.ConditionList.front().TagList);
    // For the InterBase kinds the word SET is taken out, so a SET token does not mark a statement
    // start there.
    if (IsInterbaseServerType(FServerType)) {
      const int set = FPreParserStatementKeys->IndexOf(QStringLiteral("SET"));
      if (set >= 0)
        FPreParserStatementKeys->Delete(set);
    }
  }
  FPreParserStatementKeys->OnChange = handler;
  FUsePreParser = ruleIndex >= 0 && counted >= 2;
  RebuildPreParser();
}

std::unique_ptr<TSQLClientSyntAnalyzer> TSQLUniSyn::AddClient(QObject *Editor) {
  return std::make_unique<TSQLClientSyntAnalyzer>(this, Editor);
}

// ---------------------------------------------------------------------------
// Windows

void TextWindowLines(int TopLine, int VisibleLines, int &FromLine, int &ToLine) {
  const int n = std::max(VisibleLines, 50);
  FromLine = std::max(TopLine - n, 0);
  ToLine = TopLine + 2 * n;
}

namespace {

// Results keep texts up to this length whole.
constexpr qsizetype kKeptTextLength = 4 << 20;

// A huge enclosing block does not pull the window back to its start.
constexpr int kMaxSnapBack = 20000;
// How many steps ComputeTokenWindow goes back from the window's start once the tokens are
// complete.
constexpr int kStatementsBack = 8;

// A negative answer becomes 0, so 0 means either that no start was found or that the statement
// starts at token 0. Callers treat both alike.
int PrevSQLTagIdx(const TTokenList &Tokens, int I) {
  return std::max(Tokens.StatementStartAtOrBefore(I), 0);
}

int NextSQLTagIdx(const TTokenList &Tokens, int StatementStart) {
  return std::max(Tokens.StatementStartAfter(StatementStart), 0);
}

} // namespace

// Turns a text window into the token indices First to Last for the block rules. Ranges are those
// of the previous run, already moved along with the edits, and serve to start at the beginning of
// an enclosing block. Without the pre-parser the whole list is taken. With it, complete tokens
// allow the window to be widened by statements on both sides, while incomplete ones give a
// provisional window with Final false.
void TSQLClientSyntAnalyzer::ComputeTokenWindow(const TTokenList &Tokens,
                                                const std::vector<TSyntRange> &Ranges,
                                                bool UsePreParser, bool Complete, int PendingPos,
                                                const TTextWindow &Window, int TextLength,
                                                int &First, int &Last, bool &Final) {
  const int count = Tokens.Count();
  if (!UsePreParser) {
    First = 0;
    Last = count - 1;
    Final = true;
    return;
  }
  int start = Window.HasWindow ? Window.Start : 0;
  const int end = Window.HasWindow ? Window.End : TextLength;
  for (const TSyntRange &r : Ranges) {
    if (r.StartIdx < 0 || r.EndIdx >= count || r.StartIdx > r.EndIdx)
      continue;
    const int from = Tokens.At(r.StartIdx).StartPos;
    if (from > start)
      break; // ranges come by start: none further on contains it
    // For a window start of 5000, a range from 4200 to 9000 moves the start to 4200. For a start
    // of 30000 and a range from 1000, the way back is 29000, over the limit, and the start stays.
    if (Tokens.At(r.EndIdx).EndPos > start) {
      if (start - from < kMaxSnapBack)
        start = from;
      break; // the outermost one decides
    }
  }
  if (Complete) {
    First = Tokens.IndexAtOrBefore(start);
    Last = Tokens.IndexAtOrBefore(end);
    if (count > 0) {
      First = std::max(First, 0);
      Last = std::max(Last, 0);
    }
    // Each pass goes to the statement start at or before First and then one token further, so that
    // the next pass finds the statement before. With starts at 40 and 90 and First at 100, two
    // passes lead to 89 and 39; with no start above 0 left, each further pass goes back a single
    // token.
    for (int n = 0; n < kStatementsBack && First > 0; ++n) {
      const int statement = PrevSQLTagIdx(Tokens, First);
      if (statement > 0)
        First = statement;
      if (First > 0)
        --First;
    }
    // The window is carried on to the token that starts the next statement, so the last visible
    // statement is covered whole. With starts at 90 and 150, a Last of 120 becomes 150; with no
    // later start it stays.
    if (Last >= 0 && Last != count - 1) {
      const int next = NextSQLTagIdx(Tokens, PrevSQLTagIdx(Tokens, Last));
      if (next > Last)
        Last = next;
    }
    Final = First != -1 && Last != -1;
    return;
  }
  // PendingPos is how far the tokens are known. If that lies before the window, the analysis
  // begins at the last known token instead.
  First = PendingPos >= 0 && PendingPos < start ? Tokens.IndexAtOrBefore(PendingPos)
                                                : Tokens.IndexAtOrBefore(start);
  Last = Tokens.IndexAtOrBefore(end);
  if (Last != -1 && Last != count - 1) {
    const int statement = PrevSQLTagIdx(Tokens, Last);
    if (statement != 0) {
      const int next = NextSQLTagIdx(Tokens, statement);
      if (next > Last && next < count)
        Last = next;
    }
  }
  // An empty list also gets First 0, but no Last can fit it, so RunOnce's check still skips the
  // block rules.
  First = std::max(First, 0);
  Final = false;
}

// ---------------------------------------------------------------------------
// TSQLClientSyntAnalyzer

TSQLClientSyntAnalyzer::TSQLClientSyntAnalyzer(TSQLUniSyn *Owner, QObject *Editor)
    : FOwner(Owner), FEditor(Editor) {
  if (FOwner)
    FOwner->FClients.append(this);
  // An empty result stands in until the first analysis, because the readers use Current() without
  // testing it for null.
  FCurrent = std::make_shared<TSQLAnalysis>();
}

TSQLClientSyntAnalyzer::~TSQLClientSyntAnalyzer() {
  ShutDown();
  if (FOwner)
    FOwner->FClients.removeAll(this);
}

// The flag is set first, so that a run finishing while Stop waits does not emit Analyzed from an
// object being destroyed. The thread must be gone before the owner link and the working state are.
void TSQLClientSyntAnalyzer::ShutDown() {
  FShuttingDown = true;
  if (FThread) {
    FThread->Stop();
    FThread.reset();
  }
}

// A whole new text makes the queued edits meaningless, so they are dropped. The window is reset as
// well: until the editor reports one, the whole text is analysed.
void TSQLClientSyntAnalyzer::SetText(const QString &Text) {
  QMutexLocker lock(&FLock);
  FPending.clear();
  FPending.push_back(TChange{true, 0, 0, Text});
  ++FVersion;
  FWindow = TTextWindow{};
}

// Queues one edit. Pos refers to the text as it stands after the edits queued before it, so edits
// must be reported in the order they happen.
void TSQLClientSyntAnalyzer::TextChanged(int Pos, int RemovedCount, const QString &Inserted) {
  QMutexLocker lock(&FLock);
  FPending.push_back(TChange{false, Pos, RemovedCount, Inserted});
  ++FVersion;
  // The window moves with the text until the editor reports the next one.
  const int delta = int(Inserted.size()) - RemovedCount;
  // With a window of 1000 to 3000, removing 500 characters at 900 gives a delta of -500: Start
  // would become 500 but is held at the edit position 900, and End becomes 2500.
  if (FWindow.Start > Pos)
    FWindow.Start = std::max(FWindow.Start + delta, Pos);
  if (FWindow.End > Pos)
    FWindow.End = std::max(FWindow.End + delta, Pos);
}

void TSQLClientSyntAnalyzer::SetTextWindow(const TTextWindow &Window) {
  QMutexLocker lock(&FLock);
  FWindow = Window;
}

void TSQLClientSyntAnalyzer::SetNoBackslashEscapes(bool Value) {
  QMutexLocker lock(&FLock);
  if (FNoBackslashEscapes == Value)
    return;
  FNoBackslashEscapes = Value;
  // The results read the other way are out of date as a changed text's are.
  ++FVersion;
}

bool TSQLClientSyntAnalyzer::NoBackslashEscapes() const {
  QMutexLocker lock(&FLock);
  return FNoBackslashEscapes;
}

void TSQLClientSyntAnalyzer::SetThreaded(bool Value) {
  if (Value == FThreaded)
    return;
  FThreaded = Value;
  // Stop waits for the run in progress. Edits still queued remain in FPending for the next
  // analysis.
  if (!Value && FThread) {
    FThread->Stop();
    FThread.reset();
  }
}

void TSQLClientSyntAnalyzer::RequestAnalysis() {
  {
    QMutexLocker lock(&FLock);
    // Set before the thread is woken: a run under way sees it through pending() and breaks off its
    // scan early.
    FRequested = true;
  }
  if (!FThreaded) {
    Analyze();
    return;
  }
  if (!FThread) {
    FThread = std::make_unique<TSQLHighlighterThread>(this);
    FThread->start(QThread::LowPriority);
  }
  FThread->Wake();
}

// Waits for the highlighter thread to release FWorkLock, then scans the whole text without
// interruption, whatever the window.
void TSQLClientSyntAnalyzer::Analyze() {
  QMutexLocker work(&FWorkLock);
  RunOnce(true, [] { return false; });
}

void TSQLClientSyntAnalyzer::WaitIdle() {
  if (FThread)
    FThread->WaitIdle();
}

std::shared_ptr<const TSQLAnalysis> TSQLClientSyntAnalyzer::Current() const {
  QMutexLocker lock(&FLock);
  return FCurrent;
}

// Exchanges the results under FLock but emits the signal after releasing it, so that a directly
// connected slot can call Current() without blocking itself.
void TSQLClientSyntAnalyzer::Publish(std::shared_ptr<TSQLAnalysis> Result) {
  {
    QMutexLocker lock(&FLock);
    FPrevious = FCurrent;
    FCurrent = std::move(Result);
  }
  if (!FShuttingDown)
    Q_EMIT Analyzed();
}

namespace {

// Decides whether a token may start a statement. Tokens of the chosen rules other than NameRule do
// so unconditionally; a name does so only when its capitals are among the keys, as "select" is
// looked up as "SELECT". Names over 32 characters do not fit the buffer and are left unmarked.
void MarkStatementStart(TSyntToken &Token, const QString &Text, const TPreParser &PreParser) {
  if (!PreParser.Use || Token.Rule < 0 || Token.Rule >= 256 ||
      !PreParser.Rules.test(size_t(Token.Rule)))
    return;
  if (Token.Rule != PreParser.NameRule) {
    Token.StatementStart = true;
    return;
  }
  if (Token.Length() > 32)
    return;
  QChar buffer[32];
  for (int i = 0; i < Token.Length(); ++i) {
    const QChar c = Text[Token.StartPos + i];
    buffer[i] = c >= u'a' && c <= u'z' ? QChar(c.unicode() - 32) : c;
  }
  // fromRawData does not copy, so the string is good only while the local buffer lives; it is used
  // for this lookup and not stored.
  Token.StatementStart = PreParser.Keys.contains(QString::fromRawData(buffer, Token.Length()));
}

} // namespace

// Applies one edit to the working text and repairs the token list around it instead of scanning
// everything. Old tokens before index k are kept, new ones are scanned from the restart position,
// and once a new token falls on the shifted start of an old one the rest of the old list is
// reused. Beyond the known tokens the text alone changes, and ScanMore reads it later.
void TSQLClientSyntAnalyzer::ApplyChange(const TChange &Change, const TLexerDefinition &Definition,
                                         const TPreParser &PreParser) {
  TWork &w = FWork;
  if (Change.WholeText) {
    w.Text = Change.Inserted;
    w.Tokens.Clear();
    w.Ranges.clear();
    w.ValidTo = 0;
    w.Complete = false;
    w.Delimiters = {};
    return;
  }
  const int pos = std::clamp(Change.Pos, 0, int(w.Text.size()));
  w.Delimiters.ChangedAt(pos);
  const int removed = std::clamp(Change.Removed, 0, int(w.Text.size()) - pos);
  const int delta = int(Change.Inserted.size()) - removed;
  // Where a token that ran to the end of the text stopped: the end, or
  // before a last line break.
  const int oldEnd = int(w.Text.size()) - (w.Text.endsWith(u'\n') ? 1 : 0);
  w.Text.replace(pos, removed, Change.Inserted);
  if (pos > w.ValidTo)
    return; // beyond the tokens known so far
  const int oldValidTo = w.ValidTo;

  // Tokens are scanned again from the start of the changed line (or of the
  // token that spans it) until a new token starts where an old one behind
  // the change did: from there on the old tokens stand.
  int lineStart = pos;
  if (Definition.RestartFromLineStart)
    while (lineStart > 0 && w.Text[lineStart - 1] != u'\n')
      --lineStart;
  int k = w.Tokens.FirstEndingAtOrAfter(lineStart);
  const int count = w.Tokens.Count();
  int restart = lineStart;
  if (k < count)
    restart = std::min(restart, w.Tokens.At(k).StartPos);
  // A token that ran to the end of the text (a block comment not closed
  // yet) takes in what is written behind it: it is scanned again too.
  if (k > 0) {
    const TSyntToken &last = w.Tokens.At(k - 1);
    if (last.Length() > 0 && last.EndPos >= oldEnd && last.EndPos <= pos) {
      --k;
      restart = std::min(restart, last.StartPos);
    }
  }

  std::vector<TSyntToken> fresh;
  int j = k;
  bool resync = false;
  int scanTo = restart;
  const auto take = [&](TSyntToken &t) {
    while (j < count && w.Tokens.At(j).StartPos + delta < t.StartPos)
      ++j;
    if (j < count) {
      const int oldStart = w.Tokens.At(j).StartPos;
      // Old tokens count only from the end of the removed text on. Changing "bb" to "bbbb" in "a
      // bb cc" gives a delta of 2: the old "cc" began at 5, the new one begins at 7, so scanning
      // ends there.
      if (oldStart >= pos + removed && oldStart + delta == t.StartPos) {
        resync = true;
        return false;
      }
    }
    MarkStatementStart(t, w.Text, PreParser);
    fresh.push_back(t);
    scanTo = t.EndPos;
    // Past what was known before the change: the rest is still to scan.
    return w.Complete || t.EndPos < oldValidTo + delta;
  };
  Definition.ScanTokens(w.Text, restart, take, true, w.NoBackslashEscapes);
  const int replaced = (resync ? j : count) - k;
  const int countDelta = int(fresh.size()) - replaced;
  w.Tokens.Replace(k, replaced, fresh, delta);
  // After a match the known part reaches as far as before, shifted by delta, and Complete keeps
  // its value. Otherwise the tokens end where scanning stopped, and they are complete only if a
  // zero-length token closed the list at the very end of the text.
  if (resync) {
    w.ValidTo = oldValidTo + delta;
  } else {
    w.ValidTo = scanTo;
    w.Complete = !fresh.empty() && fresh.back().Length() == 0 && scanTo == int(w.Text.size());
  }

  // The ranges of the last window follow the tokens.
  std::vector<TSyntRange> ranges;
  const int newEnd = k + int(fresh.size()); // first index after the new tokens
  for (TSyntRange r : w.Ranges) {
    // Moves an old token index to the new list. With k 10, three tokens replaced by five, index 20
    // becomes 22; index 11, inside the replaced part, becomes 10 as a start and 14 as an end.
    auto map = [&](int idx, bool isEnd) {
      if (idx < k)
        return idx;
      if (idx >= k + replaced)
        return idx + countDelta;
      return isEnd ? newEnd - 1 : k;
    };
    // Without a match no old token from k on survived, so a range ending there has lost its end.
    if (!resync && r.EndIdx >= k)
      continue;
    r.StartIdx = map(r.StartIdx, false);
    r.EndIdx = map(r.EndIdx, true);
    if (r.StartIdx >= 0 && r.EndIdx >= r.StartIdx && r.EndIdx < w.Tokens.Count())
      ranges.push_back(r);
  }
  w.Ranges = std::move(ranges);
}

// Appends tokens in batches of up to 65536 and asks Interrupted after each one. A call on
// incomplete tokens thus makes progress even when a request is already waiting, and it may run
// past Until by part of a batch.
void TSQLClientSyntAnalyzer::ScanMore(int Until, const TLexerDefinition &Definition,
                                      const TPreParser &PreParser,
                                      const std::function<bool()> &Interrupted) {
  TWork &w = FWork;
  constexpr int kBatch = 65536;
  std::vector<TSyntToken> batch;
  batch.reserve(kBatch);
  while (!w.Complete && (Until < 0 || w.ValidTo < Until)) {
    batch.clear();
    bool ended = false;
    const auto take = [&](TSyntToken &t) {
      MarkStatementStart(t, w.Text, PreParser);
      batch.push_back(t);
      if (t.Length() == 0)
        ended = true;
      return int(batch.size()) < kBatch;
    };
    Definition.ScanTokens(w.Text, w.ValidTo, take, true, w.NoBackslashEscapes);
    if (batch.empty()) {
      w.Complete = true; // no end-of-text rule: the text simply ends
      break;
    }
    w.Tokens.Replace(w.Tokens.Count(), 0, batch, 0);
    w.ValidTo = batch.back().EndPos;
    w.Complete = ended;
    if (Interrupted())
      break;
  }
}

// Performs one analysis with FWorkLock held by the caller: it takes the input, repairs and extends
// the tokens, runs the block rules over the chosen window and publishes a result.
bool TSQLClientSyntAnalyzer::RunOnce(bool ScanAll, const std::function<bool()> &Interrupted) {
  std::vector<TChange> changes;
  TTextWindow window;
  quint64 version = 0;
  bool noBackslashEscapes = false;
  {
    QMutexLocker lock(&FLock);
    // Queue, window and version are taken under one lock, so the result's version matches the
    // edits in it. FRequested is cleared before the work begins, so a request made meanwhile leads
    // to another run.
    changes.swap(FPending);
    window = FWindow;
    version = FVersion;
    noBackslashEscapes = FNoBackslashEscapes;
    FRequested = false;
  }
  if (!FOwner)
    return true;
  const auto definition = FOwner->Definition();
  const auto preParser = FOwner->PreParser();
  TWork &w = FWork;
  // Another definition, or strings read the other way: every token is
  // scanned anew.
  if (w.Definition != definition || w.NoBackslashEscapes != noBackslashEscapes) {
    w.Definition = definition;
    w.NoBackslashEscapes = noBackslashEscapes;
    w.Tokens.Clear();
    w.Ranges.clear();
    w.ValidTo = 0;
    w.Complete = false;
    w.Delimiters = {};
  }
  for (const TChange &change : changes)
    ApplyChange(change, *definition, *preParser);
  w.Version = version;

  const int textLength = int(w.Text.size());
  const bool windowed = !ScanAll && window.HasWindow && preParser->Use;
  // In a long text with the window ending at 10000, scanning goes on until tokens are known up to
  // 14096. Complete scans pass -1.
  ScanMore(windowed ? std::min(window.End + 4096, textLength) : -1, *definition, *preParser,
           Interrupted);

  auto result = std::make_shared<TSQLAnalysis>();
  int first = -1, last = -1;
  bool final = false;
  ComputeTokenWindow(w.Tokens, w.Ranges, preParser->Use, w.Complete, w.Complete ? -1 : w.ValidTo,
                     window, textLength, first, last, final);
  if (first >= 0 && last >= first && last < w.Tokens.Count()) {
    std::vector<TSyntRange> ranges = definition->AnalyzeBlocks(w.Text, w.Tokens, first, last,
                                                               &result->Identifiers, &w.Delimiters);
    if (FOwner->OnAdjustRange)
      std::erase_if(ranges, [this](TSyntRange &r) { return !FOwner->OnAdjustRange(FOwner, r); });
    w.Ranges = std::move(ranges);
  } else {
    w.Ranges.clear();
  }
  result->Version = version;
  if (w.Text.size() <= kKeptTextLength) {
    result->Text = w.Text;
  } else if (first >= 0 && last >= first) {
    // For a long text the result holds just the part from the first to the last window token;
    // other pieces come from TextSource when asked for.
    result->WindowTextStart = w.Tokens.At(first).StartPos;
    result->WindowText =
        w.Text.mid(result->WindowTextStart, w.Tokens.At(last).EndPos - result->WindowTextStart);
  }
  result->Tokens = w.Tokens;
  result->Ranges = w.Ranges;
  result->WindowFirst = first;
  result->WindowLast = last;
  result->Final = final;
  result->Complete = w.Complete;
  result->Definition = definition;
  Publish(std::move(result));
  return w.Complete;
}

// Results ------------------------------------------------------------------

int TSQLClientSyntAnalyzer::TagCount() const {
  return Current()->Tokens.Count();
}

// The statement links are worked out on request from a single snapshot, so they belong to the same
// result as the token. The next link is filled in for statement starts only.
TSQLSyntToken TSQLClientSyntAnalyzer::Tags(int I) const {
  const auto current = Current();
  TSQLSyntToken t;
  static_cast<TSyntToken &>(t) = current->Tokens.At(I);
  t.FPrevSQLTagIdx = PrevSQLTagIdx(current->Tokens, I);
  t.FNextSQLTagIdx = t.StatementStart ? NextSQLTagIdx(current->Tokens, I) : 0;
  return t;
}

QString TSQLAnalysis::TextOf(int Start, int Length) const {
  if (!Text.isNull())
    return Text.mid(Start, Length);
  // The piece must lie wholly inside the part held. With WindowTextStart 5000 and 300 characters,
  // a start of 5290 works for length 10 but not for 11.
  if (Start >= WindowTextStart && Start + Length <= WindowTextStart + WindowText.size())
    return WindowText.mid(Start - WindowTextStart, Length);
  return QString();
}

QString TSQLClientSyntAnalyzer::TagStr(int I) const {
  const auto current = Current();
  const TSyntToken t = current->Tokens.At(I);
  const QString text = current->TextOf(t.StartPos, t.Length());
  if (text.isNull() && t.Length() > 0 && TextSource)
    return TextSource(t.StartPos, t.Length());
  return text;
}

int TSQLClientSyntAnalyzer::TokenAtPos(int Pos) const {
  return Current()->Tokens.IndexAtPos(Pos);
}

int TSQLClientSyntAnalyzer::PriorTokenAt(int Pos) const {
  return Current()->Tokens.IndexBefore(Pos);
}

int TSQLClientSyntAnalyzer::OldTokenAtPos(int Pos) const {
  std::shared_ptr<const TSQLAnalysis> previous;
  {
    QMutexLocker lock(&FLock);
    previous = FPrevious;
  }
  return previous ? previous->Tokens.IndexAtPos(Pos) : -1;
}

int TSQLClientSyntAnalyzer::RangeCount() const {
  return int(Current()->Ranges.size());
}

TSyntRange TSQLClientSyntAnalyzer::Ranges(int I) const {
  return Current()->Ranges.at(size_t(I));
}

// Looks the index up in the current result, so the range must come from that same result: after
// another publication its indices may point at other tokens.
int TSQLClientSyntAnalyzer::RangeStartPos(const TSyntRange &Range) const {
  return Current()->Tokens.At(Range.StartIdx).StartPos;
}

int TSQLClientSyntAnalyzer::RangeEndPos(const TSyntRange &Range) const {
  return Current()->Tokens.At(Range.EndIdx).EndPos;
}

int TSQLClientSyntAnalyzer::MaxRangeIndexAtPosByRule(int Pos, int Rule) const {
  const auto current = Current();
  int best = -1, bestLength = -1;
  for (size_t i = 0; i < current->Ranges.size(); ++i) {
    const TSyntRange &r = current->Ranges[i];
    if (r.Rule != Rule)
      continue;
    const int from = current->Tokens.At(r.StartIdx).StartPos;
    const int to = current->Tokens.At(r.EndIdx).EndPos;
    // Both ends count as inside, and of two equally wide ranges the one that comes first is kept.
    if (from <= Pos && Pos <= to && to - from > bestLength) {
      best = int(i);
      bestLength = to - from;
    }
  }
  return best;
}

int TSQLClientSyntAnalyzer::MaxRangeIndexAtPosByRule(int Pos, const QString &RuleName) const {
  const auto current = Current();
  // The definition is null until the first analysis has been published.
  return current->Definition
             ? MaxRangeIndexAtPosByRule(Pos, current->Definition->BlockRuleIndex(RuleName))
             : -1;
}

// ---------------------------------------------------------------------------
// TSQLHighlighterThread

TSQLHighlighterThread::TSQLHighlighterThread(TSQLClientSyntAnalyzer *Client) : FClient(Client) {
  setObjectName(QStringLiteral("SQL highlighter"));
}

TSQLHighlighterThread::~TSQLHighlighterThread() {
  Stop();
}

// The flag is kept under FMutex, so a wake that comes before the thread has begun to wait is not
// lost.
void TSQLHighlighterThread::Wake() {
  QMutexLocker lock(&FMutex);
  FWoken = true;
  FWake.wakeOne();
}

// The mutex is released before wait(), because the thread needs it to see FStop and leave. A run
// in progress ends its scan after the current batch and still publishes. FStop is not cleared
// again, so restarting takes a new thread object.
void TSQLHighlighterThread::Stop() {
  {
    QMutexLocker lock(&FMutex);
    FStop = true;
    FWake.wakeOne();
  }
  wait();
}

void TSQLHighlighterThread::WaitIdle() {
  QMutexLocker lock(&FMutex);
  while (FBusy || FWoken)
    FIdle.wait(&FMutex);
}

void TSQLHighlighterThread::run() {
  auto stopping = [this] {
    QMutexLocker lock(&FMutex);
    return FStop;
  };
  auto pending = [this] {
    QMutexLocker lock(&FClient->FLock);
    return FClient->FRequested || !FClient->FPending.empty();
  };
  auto interrupted = [&] { return stopping() || pending(); };
  for (;;) {
    {
      QMutexLocker lock(&FMutex);
      while (!FWoken && !FStop)
        FWake.wait(&FMutex);
      if (FStop)
        return;
      FWoken = false;
      // Changed together with FWoken under the lock, so WaitIdle cannot find both false between a
      // wake and its run.
      FBusy = true;
    }
    // Repeats until no request or edit is left. When the first pass has published the window but
    // tokens are missing, the rest is scanned under the same FWorkLock; finishing it sets
    // FRequested, so the next pass publishes again with complete tokens. An edit arriving in
    // between ends the scan and is taken in by that next pass.
    for (;;) {
      bool complete = false;
      {
        QMutexLocker work(&FClient->FWorkLock);
        complete = FClient->RunOnce(false, interrupted);
        if (!complete && !interrupted()) {
          // The window is shown; the rest of the text follows in slices.
          const auto definition = FClient->FOwner ? FClient->FOwner->Definition() : nullptr;
          const auto preParser = FClient->FOwner ? FClient->FOwner->PreParser() : nullptr;
          if (definition)
            FClient->ScanMore(-1, *definition, *preParser, interrupted);
          complete = FClient->FWork.Complete;
          if (complete && !interrupted()) {
            QMutexLocker lock(&FClient->FLock);
            FClient->FRequested = true; // publish the window over all tokens
          }
        }
      }
      if (stopping())
        break;
      if (!pending())
        break;
    }
    QMutexLocker lock(&FMutex);
    FBusy = false;
    // A wake that came during the run means another round, so the waiters are left asleep until it
    // is done.
    if (!FWoken)
      FIdle.wakeAll();
  }
}
