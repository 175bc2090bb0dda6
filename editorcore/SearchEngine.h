#pragma once

#include "editorcore/SearchTypes.h"

#include "platform/rtl/SysUtils.h"

#include <QRegularExpression>
#include <QString>

#include <array>
#include <memory>
#include <vector>

// The text search of the SQL editor: a source hands out pieces of a text, a
// matcher (tuned Boyer-Moore or a regular expression) finds the pattern
// inside one piece, and the engine walks the source in overlapping windows,
// so that a search in a very long script never copies the whole text.
//
// Positions given to and by the engine are 1-based characters (UTF-16 code
// units); both ends of the search bounds belong to the searched range. An
// upper bound past the last character (the text's length + 1) takes in the
// end of the text as well where a line break ends it: the empty last line,
// where a regular expression's empty match ("^", "^$") may stand.

// The word characters of a whole-word search: letters, digits and "@#$%_".
bool IsSearchWordChar(QChar C);

// A pattern that cannot be compiled (a broken regular expression).
class ESearchPatternError : public Exception {
public:
  using Exception::Exception;
};

class IStringMatcher {
public:
  virtual ~IStringMatcher();
  // The next match in the text: forward after the last one, backward
  // before it; false when there is none left.
  virtual bool FindNext() = 0;
  // A new text; the range becomes the whole text and the search starts at
  // its beginning (forward) or end (backward).
  virtual void Init(const QString &Text, const QString &Pattern, TStringSearchOptions Options) = 0;
  // 1-based position of the current match in the text, 0 when none.
  virtual int MatchPos() const = 0;
  virtual int MatchLen() const = 0;
  // The part of the text that matches must lie in (1-based, both ends
  // included); the characters around it only decide whole words. Restarts
  // the search.
  virtual void SetRange(int First, int Last) = 0;
  // 1-based start of the first match skipped because it ran past the end
  // of the range (a window's end: the match may go on beyond it); 0 when
  // none.
  virtual int CrossingPos() const { return 0; }
  virtual bool IsRegEx() const { return false; }
};

class IMatcherRegEx : public IStringMatcher {
public:
  // A new text for the expression compiled by Init.
  virtual void SetSearchText(const QString &Text) = 0;
  // Whether an empty match may stand right after the range, where the text
  // given ends with it in a line break (the empty last line of the whole
  // text). Off until set; taken by the next SetRange.
  virtual void SetOpenEnd(bool Open) { (void)Open; }
  bool IsRegEx() const override { return true; }
};

// Boyer-Moore with a shift table indexed by the UTF-16 code unit and a
// sentinel of guard characters behind (forward) or in front of (backward)
// the text, so that the skip loop needs no bounds test. Shifts are signed
// bytes: patterns longer than 127 characters shift by at most 127.
class TTunedBoyerMooreMatcher : public IStringMatcher {
public:
  TTunedBoyerMooreMatcher();
  bool FindNext() override;
  void Init(const QString &Text, const QString &Pattern, TStringSearchOptions Options) override;
  int MatchPos() const override { return FMatchPos; }
  int MatchLen() const override { return FMatchPos ? FPatternLen : 0; }
  void SetRange(int First, int Last) override;

private:
  void BuildShiftTable();
  bool SameChar(char16_t A, char16_t B) const;
  bool IsWholeWordAt(int Start) const;
  bool FindForward();
  bool FindBackward();

  std::vector<char16_t> FText; // the text with the sentinel
  int FTextLen = 0;
  int FBase = 0; // index of the text's first character in FText
  TStringSearchOptions FOptions = 0;
  int FOffset = 0; // forward: the next alignment; backward: the next one from the right
  int FMatchPos = 0;
  std::array<qint8, 65536> FBadCharArr{};
  bool FIgnoreCase = true;
  QString FPatternStr;
  int FPatternLen = 0;
  qint8 FShift = 0;
  char16_t FShiftChar = 0;
  TStringSearchOptions FTableOptions = ~0u;
  int FFirst = 0, FLast = -1; // the range, 0-based
};

// A PCRE regular expression (Qt's binding of PCRE2). A whole-word search
// puts the expression between "\b" anchors.
class TRegExMatcher : public IMatcherRegEx {
public:
  bool FindNext() override;
  // Compiles the pattern; raises ESearchPatternError for a broken one.
  void Init(const QString &Text, const QString &Pattern, TStringSearchOptions Options) override;
  int MatchPos() const override { return FMatchPos; }
  int MatchLen() const override { return FMatchLen; }
  void SetRange(int First, int Last) override;
  int CrossingPos() const override { return FCrossingPos; }
  void SetSearchText(const QString &Text) override;
  void SetOpenEnd(bool Open) override { FOpenEnd = Open; }

private:
  TStringSearchOptions FOptions = 0;
  bool FOpenEnd = false;
  int FLastStart = 0; // the last position a match may start at
  QRegularExpression FRegEx;
  QString FText;
  int FMatchPos = 0;
  int FMatchLen = 0;
  int FStartPos = 1; // forward: where the next match may start
  int FLimitPos = 0; // backward: matches must start before it
  int FFirst = 1, FLast = 0;
  int FCrossingPos = 0;
};

// A text the engine reads by pieces; offsets count from 0.
class ISearchSource {
public:
  virtual ~ISearchSource();
  // Raises "index out of bounds" outside 0 .. length - 1.
  virtual QChar GetChar(int Offset) const = 0;
  virtual int GetLength() const = 0;
  // A piece that runs past the end is shortened.
  virtual QString GetSubstring(int Offset, int Length) const = 0;
};

class TTextSearchSource : public ISearchSource {
public:
  explicit TTextSearchSource(const QString &Buffer)
      : FBuffer(Buffer), FLength(int(Buffer.size())) {}
  QChar GetChar(int Offset) const override;
  int GetLength() const override { return FLength; }
  QString GetSubstring(int Offset, int Length) const override;

private:
  QString FBuffer;
  int FLength;
};

class TSearchEngine {
public:
  explicit TSearchEngine(int BufferSize = 1024);

  // Bounds the whole source and clears the match; a regular expression is
  // compiled once here (ESearchPatternError for a broken one).
  void Init(std::shared_ptr<ISearchSource> Source, std::shared_ptr<IStringMatcher> Matcher,
            TStringSearchOptions Options, const QString &Pattern);
  // The bounds of the search; a HiPos past the text's last character takes
  // in its end (see above).
  void SetFindBounds(int LoPos, int HiPos);
  // With the upper bound a place (a selection that ends at the end of a
  // line), the HiPos of SetFindBounds is the place after the last character
  // searched: an empty match of an expression may stand there ("$" at the
  // end of the selection's last line), as at the end of the text.
  void SetHiIsPlace(bool Value) { FHiIsPlace = Value; }
  bool HiIsPlace() const { return FHiIsPlace; }
  // The next match inside the bounds, in the direction of the options.
  bool FindNext();

  int MatchPos() const { return FMatchPos; }
  int MatchLen() const { return FMatchLen; }
  int LoPos() const { return FLoPos; }
  int HiPos() const { return FHiPos + (FHiIsPlace || FEndOpen ? 1 : 0); }
  TStringSearchOptions Options() const { return FOptions; }
  const QString &Pattern() const { return FPattern; }
  ISearchSource *Source() const { return FSource.get(); }
  IStringMatcher *Matcher() const { return FMatcher.get(); }
  int BufferMaxLen() const { return FBufferMaxLen; }
  int OverlapLen() const { return FOverlapLen; }

private:
  bool Forward() const { return FOptions & soDown; }
  // The last place a match may start at.
  int EndPlace() const { return FHiPos + (FEndOpen ? 1 : 0); }
  // Window length and overlap for this pattern: a fixed pattern longer than
  // the overlap gets an overlap of its length, so that a match crossing a
  // window's border always lies whole in the next window.
  int WindowLen() const;
  int Overlap() const;
  void LoadWindow();
  bool FindForward();
  bool FindBackward();

  std::shared_ptr<ISearchSource> FSource;
  std::shared_ptr<IStringMatcher> FMatcher;
  QString FPattern;
  TStringSearchOptions FOptions = soDown;
  int FLoPos = 1, FHiPos = 0; // FHiPos: at most the text's length
  bool FEndOpen = false;      // the place after FHiPos is in the bounds
  bool FHiIsPlace = false;
  int FMatchPos = 0, FMatchLen = 0;
  int FBufferMaxLen;
  int FBufPos = 1;   // the anchor: the window's first (forward) or last (backward) position
  int FBufStart = 1; // the window's first position
  int FBufLen = 0;
  int FContextLen = 0; // characters in front of the window handed to the matcher
  bool FForceNewBuf = true;
  int FOverlapLen;
  int FLastMatchPos = 0, FLastMatchEnd = 0; // the previous match, 0 when none
};
