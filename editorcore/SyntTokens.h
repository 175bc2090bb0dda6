#pragma once

#include <QtGlobal>

#include <algorithm>
#include <memory>
#include <vector>

// The tokens of an analysed text and the block ranges found among them.
//
// A script of tens of megabytes has millions of tokens, and every keystroke
// changes a few of them while all later ones move. The list therefore keeps
// its tokens in chunks of a few thousand, each with positions relative to the
// chunk's base: an edit rewrites the chunks it touches and moves the bases of
// the others. Chunks are shared between copies of the list and copied before
// a change, so a copy handed to another thread is a snapshot that stays valid
// while the analysis goes on.

// One token: where it is, the token rule that made it (-1: a character no
// rule matched), its token type and style (0xFF: none) and whether it starts
// a statement for the pre-parser.
struct TSyntToken {
  int StartPos = 0;
  int EndPos = 0;
  int Rule = -1;
  int TokenType = 0;
  int Style = -1;
  bool StatementStart = false;

  int Length() const { return EndPos - StartPos; }
};

// A block range: the block rule that opened it and its first and last token.
struct TSyntRange {
  int Rule = -1;
  int StartIdx = -1;
  int EndIdx = -1;
};

class TTokenList {
public:
  int Count() const { return FCount; }
  bool IsEmpty() const { return FCount == 0; }
  TSyntToken At(int I) const;

  // The last token that starts at or before Pos; -1 when none.
  int IndexAtOrBefore(int Pos) const;
  // The last token that starts before Pos; -1 when none.
  int IndexBefore(int Pos) const { return IndexAtOrBefore(Pos - 1); }
  // The token with StartPos <= Pos < EndPos; -1 when none.
  int IndexAtPos(int Pos) const;
  // The first token that ends at or after Pos; Count() when none.
  int FirstEndingAtOrAfter(int Pos) const;

  // Replaces Count tokens from First with With; the tokens after them move
  // by Shift characters.
  void Replace(int First, int Count, const std::vector<TSyntToken> &With, int Shift);
  void Clear();
  void SetTypeAndStyle(int I, int TokenType, int Style);

  // The statement-starting token at or before I, -1 when none; the first one
  // after I, -1 when none.
  int StatementStartAtOrBefore(int I) const;
  int StatementStartAfter(int I) const;

  // Calls Fn(index, token) for the tokens First..Last in order.
  template <class Fn> void ForEach(int First, int Last, Fn &&F) const;

private:
  struct TRawToken {
    qint32 Start; // relative to the chunk's base
    qint32 Length;
    qint16 Rule;
    quint8 Type;
    quint8 Style;
    quint8 Flags;
  };
  struct TChunk {
    std::vector<TRawToken> Tokens;
    int FirstStatement = -1; // chunk-relative indexes
    int LastStatement = -1;
    void UpdateStatements();
  };
  struct TChunkRef {
    std::shared_ptr<TChunk> Chunk;
    int Base = 0;  // absolute position the tokens' Start is relative to
    int First = 0; // index of the chunk's first token in the list
    int Size() const { return int(Chunk->Tokens.size()); }
  };

  int ChunkOfIndex(int I) const;
  int ChunkOfPos(int Pos) const; // last chunk whose first token starts at or before Pos
  TSyntToken Decode(const TChunkRef &Ref, int Local) const;
  static TRawToken Encode(const TSyntToken &T, int Base);
  TChunk &Writable(TChunkRef &Ref);

  std::vector<TChunkRef> FChunks;
  int FCount = 0;
};

template <class Fn> void TTokenList::ForEach(int First, int Last, Fn &&F) const {
  if (First > Last || First < 0 || Last >= FCount)
    return;
  for (int c = ChunkOfIndex(First); c < int(FChunks.size()); ++c) {
    const TChunkRef &ref = FChunks[size_t(c)];
    for (int l = std::max(First - ref.First, 0); l < ref.Size(); ++l) {
      const int i = ref.First + l;
      if (i > Last)
        return;
      F(i, Decode(ref, l));
    }
  }
}
