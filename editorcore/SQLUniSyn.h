#pragma once

#include "editorcore/SyntAnalyzer.h"
#include "sqllang/ServerTypes.h"

#include <QMutex>
#include <QPointer>
#include <QSet>
#include <QThread>
#include <QWaitCondition>

#include <atomic>
#include <bitset>
#include <functional>
#include <memory>
#include <vector>

// The SQL analyzer: the lexer definition, the list of object names shown as
// links, the server kind and dialect, and a statement pre-parser that lets a
// long script be highlighted a window at a time. One shared instance serves
// every SQL editor; each editor attaches a client analyzer of its own, which
// keeps that editor's tokens and analyses a copy of its text on a thread of
// its own.

class TSQLUniSyn;
class TSQLClientSyntAnalyzer;

// A token of the SQL analysis with its statement links: the token that
// starts its statement, and for a statement start the next one (0 until one
// follows).
struct TSQLSyntToken : TSyntToken {
  int FPrevSQLTagIdx = 0;
  int FNextSQLTagIdx = 0;
};

// The token type names as a collection (for the options pages), bound to
// the analyzer's name list: a change of either is copied to the other.
class TTokenType : public TCollectionItem {
  Q_OBJECT
public:
  explicit TTokenType(TCollection *Collection = nullptr)
      : TCollectionItem(Collection), FName(QStringLiteral("Token type")) {}

protected:
  QString GetDisplayName() const override { return FName; }
  void SetDisplayName(const QString &Value) override;

private:
  QString FName;
};

class TTokenTypeCollection : public TCollection {
  Q_OBJECT
public:
  explicit TTokenTypeCollection(QObject *parent = nullptr);
  void Bind(TStringList *Names);
  TTokenType *Add() { return static_cast<TTokenType *>(TCollection::Add()); }

protected:
  void Update(TCollectionItem *Item) override;

private:
  TStringList *FList = nullptr;
  bool FBinding = false;
};

using TLinkCheckEvent =
    std::function<bool(QObject *Sender, const QString &Value, bool CaseSensitive)>;
using TInitLexerEvent = std::function<void(QObject *Sender, TServerType ServerType, int Dialect)>;
// Raised for every block range found, on the analysis thread; false drops it.
using TAdjustRangeEvent = std::function<bool(QObject *Sender, TSyntRange &Range)>;

// What the pre-parser needs, fixed for one analysis.
struct TPreParser {
  bool Use = false;
  std::bitset<256> Rules; // token rules whose tokens may start a statement
  int NameRule = -1;      // "Any name": starts one only as a statement word
  QSet<QString> Keys;     // upper-case statement words
};

class TSQLUniSyn : public TSyntAnalyzer {
  Q_OBJECT
public:
  explicit TSQLUniSyn(QObject *AOwner = nullptr);
  ~TSQLUniSyn() override;

  bool AdjustEndOfStatement() const { return FAdjustEndOfStatement; }
  void SetAdjustEndOfStatement(bool Value) { FAdjustEndOfStatement = Value; }
  bool CapitalizeLinks() const { return FCapitalizeLinks; }
  void SetCapitalizeLinks(bool Value);

  // The object names that are links (sorted); BeginUpdate/EndUpdate around
  // a refill. Writing assigns the list to the links and their last copy.
  TStringList *Links() const { return FLinks; }
  TStringList *GetLinks() const { return FLinks; }
  void SetLinks(TStrings *Value);

  TServerType ServerType() const { return FServerType; }
  // A different kind is stored and the lexer asked for again (OnInitLexer);
  // the identifier quote is set in every case.
  void SetServerType(TServerType Value);
  // Stores the kind and the links' case rule without asking for the lexer.
  void PostServerType(TServerType Value);
  int SQLDialect() const { return FSQLDialect; }
  void SetSQLDialect(int Value);
  // The identifier quote the server kind uses ("`", "\"", "]"; none: null).
  QChar IdentifierQuote() const { return FIdentifierQuote; }

  bool IsLink(const QString &Value, bool CaseSensitive);
  void UpdateLinks();

  TTokenTypeCollection *TokenTypes() const { return FTokenTypes; }
  std::bitset<256> PreParserTokenRulesIdxList() const;
  TStringList *PreParserStatementKeys() const { return FPreParserStatementKeys; }
  bool UsePreParser() const { return FUsePreParser; }
  void SetUsePreParser(bool Value);
  std::shared_ptr<const TPreParser> PreParser() const;

  // Prepares the pre-parser from the loaded definition.
  void Loaded() override;

  // The client analyzer of one editor, owned by the caller.
  std::unique_ptr<TSQLClientSyntAnalyzer> AddClient(QObject *Editor = nullptr);

  TLinkCheckEvent OnLinkCheck;
  TInitLexerEvent OnInitLexer;
  TAdjustRangeEvent OnAdjustRange;

protected:
  void DefinitionLoaded() override;

private:
  friend class TSQLClientSyntAnalyzer;
  void LinksChanged();
  void ApplyCaseRule();
  void UpdateQuote();
  void RebuildPreParser();
  void RequestReanalysis();

  bool FAdjustEndOfStatement = false;
  bool FCapitalizeLinks = false;
  TStringList *FLinks;
  TStringList *FPrevLinks;
  bool FIsListChanged = true;
  TServerType FServerType = sqlMySQL;
  int FSQLDialect = 0;
  QChar FIdentifierQuote;
  TTokenTypeCollection *FTokenTypes;
  TStringList *FPreParserStatementKeys;
  std::bitset<256> FPreParserRules;
  bool FUsePreParser = false;
  mutable QMutex FPreParserLock;
  std::shared_ptr<const TPreParser> FPreParser;
  QList<TSQLClientSyntAnalyzer *> FClients;
};

// The outcome of one analysis. Published as a whole and never changed, so
// that the editor reads it while the next analysis runs.
struct TSQLAnalysis {
  quint64 Version = 0; // the text version analysed
  // The text analysed, when it is short; a long one is not kept with every
  // result, which would copy it on every keystroke, and only the window's
  // part comes along (WindowText, from WindowTextStart).
  QString Text;
  QString WindowText;
  int WindowTextStart = 0;
  TTokenList Tokens;
  std::vector<TSyntRange> Ranges; // of the analysed window, ordered by start
  int WindowFirst = -1;           // the window's first and last token
  int WindowLast = -1;
  bool Final = false;           // the window is final (analysis complete)
  bool Complete = false;        // every token of the text is known
  std::vector<int> Identifiers; // identifiers inside the window's ranges
  std::shared_ptr<const TLexerDefinition> Definition;

  // The text of a piece that the result holds; null when it holds none.
  QString TextOf(int Start, int Length) const;
};

// The text window an editor shows, as the analysis should cover it.
struct TTextWindow {
  bool HasWindow = false; // false: the whole text (no view yet, printing)
  int Start = 0;
  int End = 0;
};

// Lines N above the top visible line to 2N below it, N being the visible
// line count but at least 50.
void TextWindowLines(int TopLine, int VisibleLines, int &FromLine, int &ToLine);

class TSQLHighlighterThread;

// One editor's analysis. The editor reports text changes and the window it
// shows; the analysis (tokens, then the block rules over the window) runs
// on the highlighter thread, or at once on Analyze(). Results arrive as
// Analyzed() on the thread that owns the client.
class TSQLClientSyntAnalyzer : public QObject {
  Q_OBJECT
public:
  TSQLClientSyntAnalyzer(TSQLUniSyn *Owner, QObject *Editor);
  ~TSQLClientSyntAnalyzer() override;

  TSQLUniSyn *Owner() const { return FOwner; }
  QObject *Editor() const { return FEditor; }

  // Text input. Positions count UTF-16 code units, as QString does.
  void SetText(const QString &Text);
  void TextChanged(int Pos, int RemovedCount, const QString &Inserted);
  quint64 Version() const { return FVersion; }
  void SetTextWindow(const TTextWindow &Window);
  // How strings are read: with the backslash as a character of its own, as
  // a session whose sql_mode has NO_BACKSLASH_ESCAPES reads them, or as an
  // escape (the default). A change scans the whole text again at the next
  // analysis.
  void SetNoBackslashEscapes(bool Value);
  bool NoBackslashEscapes() const;
  // True: analysis runs on the highlighter thread after RequestAnalysis.
  void SetThreaded(bool Value);
  bool Threaded() const { return FThreaded; }
  // Asks for an analysis of the current text and window (queued when
  // threaded, at once otherwise).
  void RequestAnalysis();
  // Runs every pending analysis now, on the calling thread.
  void Analyze();
  // Waits until the highlighter thread has nothing left to do.
  void WaitIdle();

  // The last published analysis.
  std::shared_ptr<const TSQLAnalysis> Current() const;
  std::shared_ptr<const TSQLAnalysis> Previous() const { return FPrevious; }

  // Where the texts of tokens come from that a result does not hold (the
  // editor's own text); called on the owner's thread.
  std::function<QString(int Start, int Length)> TextSource;

  // Results of the current analysis.
  int TagCount() const;
  TSQLSyntToken Tags(int I) const;
  QString TagStr(int I) const;
  int TokenAtPos(int Pos) const;
  int PriorTokenAt(int Pos) const;
  // The token at Pos in the analysis before the current one.
  int OldTokenAtPos(int Pos) const;
  int RangeCount() const;
  TSyntRange Ranges(int I) const;
  // The widest range of that rule that contains Pos; -1 when none.
  int MaxRangeIndexAtPosByRule(int Pos, int Rule) const;
  int MaxRangeIndexAtPosByRule(int Pos, const QString &RuleName) const;
  int RangeStartPos(const TSyntRange &Range) const;
  int RangeEndPos(const TSyntRange &Range) const;

  // The window of tokens to analyse for a text window, by the pre-parser's
  // rules (exposed for tests). Ranges and the token list are the analysis'.
  static void ComputeTokenWindow(const TTokenList &Tokens, const std::vector<TSyntRange> &Ranges,
                                 bool UsePreParser, bool Complete, int PendingPos,
                                 const TTextWindow &Window, int TextLength, int &First, int &Last,
                                 bool &Final);

Q_SIGNALS:
  void Analyzed();

private:
  friend class TSQLHighlighterThread;
  friend class TSQLUniSyn;
  struct TChange {
    bool WholeText = false;
    int Pos = 0;
    int Removed = 0;
    QString Inserted;
  };
  // The state the analysis works on (the highlighter thread's, or the
  // caller's of Analyze).
  struct TWork {
    QString Text;
    quint64 Version = 0;
    TTokenList Tokens;
    int ValidTo = 0; // tokens are known up to here
    bool Complete = false;
    std::vector<TSyntRange> Ranges;
    std::shared_ptr<const TLexerDefinition> Definition; // the tokens were scanned with
    bool NoBackslashEscapes = false;                    // and so
    TLexerDefinition::TDelimiterCommands Delimiters;    // found before the window
  };
  // Takes the pending changes and runs one analysis; answers whether the
  // tokens are complete.
  bool RunOnce(bool ScanAll, const std::function<bool()> &Interrupted);
  void ApplyChange(const TChange &Change, const TLexerDefinition &Definition,
                   const TPreParser &PreParser);
  // Scans from the end of the known tokens; stops when Until is reached
  // (a text position, -1: all) or Interrupted answers true.
  void ScanMore(int Until, const TLexerDefinition &Definition, const TPreParser &PreParser,
                const std::function<bool()> &Interrupted);
  void Publish(std::shared_ptr<TSQLAnalysis> Result);
  void ShutDown();

  TSQLUniSyn *FOwner;
  QPointer<QObject> FEditor;
  quint64 FVersion = 0;
  bool FThreaded = false;
  std::atomic<bool> FShuttingDown{false};

  // Guarded by FLock: pending input and the published result.
  mutable QMutex FLock;
  std::vector<TChange> FPending;
  TTextWindow FWindow;
  bool FNoBackslashEscapes = false;
  bool FRequested = false;
  std::shared_ptr<const TSQLAnalysis> FCurrent;

  std::shared_ptr<const TSQLAnalysis> FPrevious; // owner's thread only
  QMutex FWorkLock;                              // one analysis at a time
  TWork FWork;
  std::unique_ptr<TSQLHighlighterThread> FThread;
};

// The analysis thread of one client: waits for requests and runs them,
// scanning a long text in slices so that new edits are taken in between.
class TSQLHighlighterThread : public QThread {
  Q_OBJECT
public:
  explicit TSQLHighlighterThread(TSQLClientSyntAnalyzer *Client);
  ~TSQLHighlighterThread() override;
  void Wake();
  void Stop();
  void WaitIdle();

protected:
  void run() override;

private:
  TSQLClientSyntAnalyzer *FClient;
  QMutex FMutex;
  QWaitCondition FWake;
  QWaitCondition FIdle;
  bool FStop = false;
  bool FBusy = false;
  bool FWoken = false;
};
