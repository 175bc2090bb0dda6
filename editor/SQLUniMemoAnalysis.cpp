/*
 * Answers token and range queries by forwarding them to FClient or by reading the result it holds.
 * A token index out of range gives an empty string or -1. Range() also fills a cache of named
 * ranges, which lasts until the analysis result changes.
 */
#include "editor/SQLUniMemo.h"

// The memo's analysis through the server kind's view of it. Without an
// analyzer there are no tokens and no ranges.

int TSQLUniMemo::TokenCount() const {
  return FClient ? FClient->TagCount() : 0;
}

QString TSQLUniMemo::TokenTypeName(int Index) const {
  if (!FClient || Index < 0 || Index >= TokenCount())
    return QString();
  const auto r = FClient->Current();
  const int type = r->Tokens.At(Index).TokenType;
  // A type past the end of the name table gives an empty name: with 5 names, type 5 has none.
  return r->Definition && type < r->Definition->TokenTypeNames.size()
             ? r->Definition->TokenTypeNames[type]
             : QString();
}

QString TSQLUniMemo::TokenText(int Index) const {
  if (!FClient)
    return QString();
  const auto r = FClient->Current();
  return Index >= 0 && Index < r->Tokens.Count() ? TokenTextOf(*r, Index) : QString();
}

int TSQLUniMemo::TokenStartPos(int Index) const {
  // -1 marks no token, since 0 is a real position.
  return FClient && Index >= 0 && Index < TokenCount() ? FClient->Tags(Index).StartPos : -1;
}

int TSQLUniMemo::TokenEndPos(int Index) const {
  return FClient && Index >= 0 && Index < TokenCount() ? FClient->Tags(Index).EndPos : -1;
}

int TSQLUniMemo::PriorTokenAt(int Pos) const {
  return FClient ? FClient->PriorTokenAt(Pos) : -1;
}

int TSQLUniMemo::OldTokenAtPos(int Pos) const {
  return FClient ? FClient->OldTokenAtPos(Pos) : -1;
}

int TSQLUniMemo::OldTokenType(int Index) const {
  const auto previous = FClient ? FClient->Previous() : nullptr;
  return previous && Index >= 0 && Index < previous->Tokens.Count()
             ? previous->Tokens.At(Index).TokenType
             : -1;
}

int TSQLUniMemo::RangeCount() const {
  return FClient ? FClient->RangeCount() : 0;
}

// Index must lie below RangeCount(), which also ensures an analyzer. The reference points into the
// cache, so don't keep it across a later call, which may rebuild it.
const TSqlSyntaxRange &TSQLUniMemo::Range(int Index) const {
  const auto r = FClient->Current();
  // The size check also catches a changed range count under an unchanged version.
  if (FNamedRangesVersion != r->Version || FNamedRanges.size() != r->Ranges.size()) {
    FNamedRanges.clear();
    for (const TSyntRange &range : r->Ranges)
      FNamedRanges.push_back(TSqlSyntaxRange{
          r->Definition->BlockRules[size_t(range.Rule)].DisplayName, range.StartIdx, range.EndIdx});
    FNamedRangesVersion = r->Version;
  }
  return FNamedRanges.at(size_t(Index));
}

int TSQLUniMemo::MaxRangeIndexAtPosByRule(int Pos, const QString &RuleName) const {
  return FClient ? FClient->MaxRangeIndexAtPosByRule(Pos, RuleName) : -1;
}
