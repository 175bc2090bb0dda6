/*
 * Keeps a token sequence in chunks and answers lookups by index, by text position and by statement
 * start. A lookup binary-searches FChunks by First or Base, then works inside one chunk with
 * relative values that Decode makes absolute again. Replace rebuilds the chunks an edit touches
 * and merely adjusts Base and First of the later ones. The searches count on FChunks being sorted
 * and holding no empty chunk, which Replace keeps true.
 */
#include "editorcore/SyntTokens.h"

#include <algorithm>

namespace {
constexpr int kChunkSize = 4096;
constexpr int kMinChunkSize = 1024;
constexpr quint8 kNoStyle = 0xFF;
constexpr quint8 kStatementFlag = 1;
} // namespace

void TTokenList::TChunk::UpdateStatements() {
  // With -1 in FirstStatement the statement searches skip the whole chunk, so this must run again
  // whenever Tokens is filled anew.
  FirstStatement = LastStatement = -1;
  for (int i = 0; i < int(Tokens.size()); ++i)
    if (Tokens[size_t(i)].Flags & kStatementFlag) {
      if (FirstStatement < 0)
        FirstStatement = i;
      LastStatement = i;
    }
}

TSyntToken TTokenList::Decode(const TChunkRef &Ref, int Local) const {
  const TRawToken &raw = Ref.Chunk->Tokens[size_t(Local)];
  TSyntToken t;
  t.StartPos = Ref.Base + raw.Start;
  t.EndPos = t.StartPos + raw.Length;
  t.Rule = raw.Rule;
  t.TokenType = raw.Type;
  t.Style = raw.Style == kNoStyle ? -1 : raw.Style;
  t.StatementStart = raw.Flags & kStatementFlag;
  return t;
}

// The fields narrow here: Type must fit 8 bits, Rule 16 bits with its sign, and Style must stay
// within 0..254 because 0xFF reads back as -1.
TTokenList::TRawToken TTokenList::Encode(const TSyntToken &T, int Base) {
  return TRawToken{qint32(T.StartPos - Base),
                   qint32(T.Length()),
                   qint16(T.Rule),
                   quint8(T.TokenType),
                   T.Style < 0 ? kNoStyle : quint8(T.Style),
                   quint8(T.StatementStart ? kStatementFlag : 0)};
}

int TTokenList::ChunkOfIndex(int I) const {
  auto it = std::upper_bound(FChunks.begin(), FChunks.end(), I,
                             [](int i, const TChunkRef &r) { return i < r.First; });
  return int(it - FChunks.begin()) - 1;
}

int TTokenList::ChunkOfPos(int Pos) const {
  auto it = std::upper_bound(FChunks.begin(), FChunks.end(), Pos,
                             [](int p, const TChunkRef &r) { return p < r.Base; });
  return int(it - FChunks.begin()) - 1;
}

TSyntToken TTokenList::At(int I) const {
  const TChunkRef &ref = FChunks[size_t(ChunkOfIndex(I))];
  return Decode(ref, I - ref.First);
}

int TTokenList::IndexAtOrBefore(int Pos) const {
  const int c = ChunkOfPos(Pos);
  if (c < 0)
    return -1;
  const TChunkRef &ref = FChunks[size_t(c)];
  const auto &tokens = ref.Chunk->Tokens;
  // Not negative here, and a chunk's first token has Start 0, so the result is at least ref.First.
  const int rel = Pos - ref.Base;
  auto it = std::upper_bound(tokens.begin(), tokens.end(), rel,
                             [](int p, const TRawToken &t) { return p < t.Start; });
  return ref.First + int(it - tokens.begin()) - 1;
}

int TTokenList::IndexAtPos(int Pos) const {
  const int i = IndexAtOrBefore(Pos);
  // A position in a gap gives -1: with tokens 0..3 and 5..8, position 4 finds the first token,
  // which has already ended.
  return i >= 0 && At(i).EndPos > Pos ? i : -1;
}

int TTokenList::FirstEndingAtOrAfter(int Pos) const {
  int i = IndexAtOrBefore(Pos);
  if (i < 0)
    return 0;
  // A token ending exactly at Pos counts too. With tokens 0..3 and 3..5, position 3 finds index 1
  // but the answer is 0.
  if (i > 0 && At(i - 1).EndPos >= Pos)
    return i - 1;
  return At(i).EndPos >= Pos ? i : i + 1;
}

void TTokenList::Clear() {
  FChunks.clear();
  FCount = 0;
}

void TTokenList::Replace(int First, int Count, const std::vector<TSyntToken> &With, int Shift) {
  Q_ASSERT(First >= 0 && Count >= 0 && First + Count <= FCount);
  std::vector<TSyntToken> merged;
  int s = 0, e = -1; // chunks replaced
  if (!FChunks.empty()) {
    // Appending at FCount reopens the last chunk, so that small additions fill it instead of
    // adding tiny chunks.
    s = First < FCount ? ChunkOfIndex(First) : int(FChunks.size()) - 1;
    e = Count > 0 ? ChunkOfIndex(First + Count - 1) : s;
    const TChunkRef &head = FChunks[size_t(s)];
    for (int i = head.First; i < First; ++i)
      merged.push_back(Decode(head, i - head.First));
  }
  merged.insert(merged.end(), With.begin(), With.end());
  auto appendShifted = [&](const TChunkRef &ref, int from) {
    for (int i = from; i < ref.First + ref.Size(); ++i) {
      TSyntToken t = Decode(ref, i - ref.First);
      t.StartPos += Shift;
      t.EndPos += Shift;
      merged.push_back(t);
    }
  };
  if (e >= 0)
    appendShifted(FChunks[size_t(e)], First + Count);
  // Edits that delete much would leave small chunks behind: take the next one in.
  while (int(merged.size()) < kMinChunkSize && e + 1 < int(FChunks.size())) {
    ++e;
    appendShifted(FChunks[size_t(e)], FChunks[size_t(e)].First);
  }

  std::vector<TChunkRef> pieces;
  int first = FChunks.empty() ? 0 : FChunks[size_t(s)].First;
  // Even pieces of at most kChunkSize tokens.
  const int n = int(merged.size());
  // Rounds up: 10000 tokens give 3 pieces, cut at 3333 and 6666. No tokens give no piece, so an
  // empty chunk is never stored.
  const int pieceCount = (n + kChunkSize - 1) / kChunkSize;
  for (int p = 0; p < pieceCount; ++p) {
    // The product is taken in 64 bits because n * p can exceed an int.
    const int from = int(qint64(n) * p / pieceCount);
    const int to = int(qint64(n) * (p + 1) / pieceCount);
    TChunkRef ref;
    ref.Chunk = std::make_shared<TChunk>();
    ref.Base = merged[size_t(from)].StartPos;
    ref.First = first;
    ref.Chunk->Tokens.reserve(size_t(to - from));
    for (int i = from; i < to; ++i)
      ref.Chunk->Tokens.push_back(Encode(merged[size_t(i)], ref.Base));
    ref.Chunk->UpdateStatements();
    first += to - from;
    pieces.push_back(std::move(ref));
  }

  const int countDelta = int(With.size()) - Count;
  // Must come before the erase and insert below, while e still counts in the old layout.
  for (size_t c = size_t(e + 1); c < FChunks.size(); ++c) {
    FChunks[c].Base += Shift;
    FChunks[c].First += countDelta;
  }
  if (e >= s)
    FChunks.erase(FChunks.begin() + s, FChunks.begin() + e + 1);
  FChunks.insert(FChunks.begin() + s, pieces.begin(), pieces.end());
  FCount += countDelta;
}

// Copy on write: a chunk also held by another list is cloned first, so that list keeps its tokens.
TTokenList::TChunk &TTokenList::Writable(TChunkRef &Ref) {
  if (Ref.Chunk.use_count() > 1)
    Ref.Chunk = std::make_shared<TChunk>(*Ref.Chunk);
  return *Ref.Chunk;
}

void TTokenList::SetTypeAndStyle(int I, int TokenType, int Style) {
  TChunkRef &ref = FChunks[size_t(ChunkOfIndex(I))];
  // The statement flag is not touched, so FirstStatement and LastStatement stay valid.
  TRawToken &raw = Writable(ref).Tokens[size_t(I - ref.First)];
  raw.Type = quint8(TokenType);
  raw.Style = Style < 0 ? kNoStyle : quint8(Style);
}

int TTokenList::StatementStartAtOrBefore(int I) const {
  if (I < 0 || FCount == 0)
    return -1;
  for (int c = ChunkOfIndex(std::min(I, FCount - 1)); c >= 0; --c) {
    const TChunkRef &ref = FChunks[size_t(c)];
    const TChunk &chunk = *ref.Chunk;
    if (chunk.FirstStatement < 0)
      continue;
    const int local = std::min(I - ref.First, ref.Size() - 1);
    if (local >= chunk.LastStatement)
      return ref.First + chunk.LastStatement;
    for (int l = local; l >= chunk.FirstStatement; --l)
      if (chunk.Tokens[size_t(l)].Flags & kStatementFlag)
        return ref.First + l;
  }
  return -1;
}

int TTokenList::StatementStartAfter(int I) const {
  if (I + 1 >= FCount)
    return -1;
  for (int c = ChunkOfIndex(std::max(I + 1, 0)); c < int(FChunks.size()); ++c) {
    const TChunkRef &ref = FChunks[size_t(c)];
    const TChunk &chunk = *ref.Chunk;
    if (chunk.FirstStatement < 0)
      continue;
    // Becomes 0 in the chunks after the first one searched, where FirstStatement is the answer.
    const int local = std::max(I + 1 - ref.First, 0);
    if (local <= chunk.FirstStatement)
      return ref.First + chunk.FirstStatement;
    for (int l = local; l <= chunk.LastStatement; ++l)
      if (chunk.Tokens[size_t(l)].Flags & kStatementFlag)
        return ref.First + l;
  }
  return -1;
}
