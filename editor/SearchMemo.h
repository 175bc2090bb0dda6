#pragma once

#include "editorcore/SearchEngine.h"

#include <QObject>
#include <QPointer>

#include <functional>

class TSQLUniMemo;

// The text of an SQL editor as a search source: each piece is read from
// the control by character positions, so the engine's windows never copy
// the whole text.
class TSyntMemoStringsSearchSource : public ISearchSource {
public:
  explicit TSyntMemoStringsSearchSource(TSQLUniMemo *Strings) : FStrings(Strings) {}
  QChar GetChar(int Offset) const override;
  int GetLength() const override;
  QString GetSubstring(int Offset, int Length) const override;

private:
  QPointer<TSQLUniMemo> FStrings;
};

// Find and replace on an SQL editor: prefills the search text, shows the
// owner's find or replace window, then marks or selects the matches, drops
// stack markers and replaces, asking before each replacement when told to.
// Results are told by information boxes, never by exceptions.
class TSearchMemo : public QObject {
  Q_OBJECT
public:
  explicit TSearchMemo(TSQLUniMemo *Memo, QObject *Parent = nullptr);
  ~TSearchMemo() override;

  void Search();
  // Searches again with the options of the last search.
  void FindNext();
  void Replace();

  // A search was made (Search Next is possible).
  bool SearchMade() const { return FInfo != nullptr; }
  TSearchInfo *Info() const { return FInfo; }
  TSQLUniMemo *Memo() const { return FMemo; }
  // Matches are selected (else marked), as the editor settings say.
  bool SelectSearchResult() const { return FSelectSearchResult; }
  void SetSelectSearchResult(bool Value) { FSelectSearchResult = Value; }
  // The replacements of the last Replace.
  int ReplaceCount() const { return FReplaceCount; }

  // The owner's windows; a false answer cancels.
  std::function<bool(QObject *Sender)> OnShowSearchForm;
  std::function<bool(QObject *Sender, const QString &Text, bool SelectionOnly)> OnShowReplaceForm;

private:
  enum TAnswer { aYes, aNo, aCancel, aYesToAll };
  void PrefillText(TSearchInfo &Info);
  // The engine on the editor with the record's matcher and pattern, bounded
  // by the record's scope and origin; false (with the error shown) when the
  // pattern is broken.
  bool StartEngine(TSearchEngine &Engine, const TSearchInfo &Info);
  void SetBounds(TSearchEngine &Engine, const TSearchInfo &Info);
  // Marker: drop a stack marker too (when the options ask for one).
  void ShowMatch(int Pos, int Len, bool Mark, bool Marker = true);
  void DropMarkerAt(int Pos);
  QString ReplacementFor(const TSearchInfo &Info, int Lo, int Hi);
  void ReplaceRange(int Pos, int Len, const QString &Text);
  void StepBefore(int MatchPos, int &Hi);
  // One replace, through one or more pieces of the text.
  struct TReplaceRun {
    bool All = false, Prompt = false;
    int Lo = 1, Hi = 0; // the bounds of the piece being replaced in
    int Caret = -1;     // where a backward replace of one match leaves it
  };
  QList<QPair<int, int>> SelectedPieces() const;
  // Replaces in Run's bounds; false when the replace ends there (Cancel,
  // or the one match replaced).
  bool ReplaceWithin(const TSearchInfo &Info, TReplaceRun &Run);
  void ReplaceAllAtOnce(const TSearchInfo &Info, bool Forward, int &Lo, int &Hi);
  TAnswer AskReplace(const TSearchInfo &Info, const QString &Replacement);
  void BeginUpdate();
  void EndUpdate();
  void NotFound(const TSearchInfo &Info);

  QPointer<TSQLUniMemo> FMemo;
  TSearchInfo *FInfo = nullptr;
  TSearchEngine FSearchEngine;
  TSearchEngine FReplaceSE;
  bool FSelectSearchResult = true;
  int FReplaceCount = 0;
  int FUpdating = 0;
  // Where the last empty match shown lies (the caret then), -1 after any
  // other: a search from there goes on past it.
  int FEmptyShownAt = -1;
};
