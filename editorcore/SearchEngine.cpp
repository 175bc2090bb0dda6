#include "editorcore/SearchEngine.h"

#include "editorcore/EditFrameRules.h"

#include <algorithm>

namespace {

// The lower-case form of every code unit, so that a case-insensitive
// comparison costs one table look-up per character.
const char16_t *LowerTable() {
  static const std::vector<char16_t> table = [] {
    std::vector<char16_t> t(65536);
    for (int c = 0; c < 65536; ++c)
      t[size_t(c)] = QChar(char16_t(c)).toLower().unicode();
    return t;
  }();
  return table.data();
}

char16_t UpperOf(char16_t C) {
  return QChar(C).toUpper().unicode();
}

qint8 CapShift(int Shift) {
  return qint8(std::clamp(Shift, -127, 127));
}

} // namespace

bool IsSearchWordChar(QChar C) {
  return IsEditWordChar(C, false);
}

IStringMatcher::~IStringMatcher() = default;
ISearchSource::~ISearchSource() = default;

// ---------------------------------------------------------------------------
// TTunedBoyerMooreMatcher

TTunedBoyerMooreMatcher::TTunedBoyerMooreMatcher() = default;

void TTunedBoyerMooreMatcher::BuildShiftTable() {
  const bool down = FOptions & soDown;
  const int m = FPatternLen;
  FBadCharArr.fill(CapShift(down ? m : -m));
  const char16_t *lower = LowerTable();
  auto set = [&](char16_t c, qint8 shift) {
    FBadCharArr[c] = shift;
    if (FIgnoreCase) {
      FBadCharArr[lower[c]] = shift;
      FBadCharArr[UpperOf(c)] = shift;
    }
  };
  const char16_t *p = reinterpret_cast<const char16_t *>(FPatternStr.constData());
  if (down) {
    for (int i = 0; i <= m - 2; ++i)
      set(p[i], CapShift(m - 1 - i));
  } else {
    for (int a = m - 1; a >= 1; --a)
      set(p[a], CapShift(-a));
  }
  // Every code unit skips as its lower-case form does: the comparison
  // takes the Kelvin sign for "k" and a title-case letter (U+01C5) for its
  // pair, which are neither the upper nor the lower form set above.
  if (FIgnoreCase) {
    const std::array<qint8, 65536> byUnit = FBadCharArr;
    for (int c = 0; c < 65536; ++c)
      FBadCharArr[size_t(c)] = byUnit[lower[c]];
  }
  FShiftChar = down ? p[m - 1] : p[0];
  FShift = FBadCharArr[FShiftChar];
  set(FShiftChar, 0);
  if (FIgnoreCase)
    for (int c = 0; c < 65536; ++c)
      if (lower[c] == lower[FShiftChar])
        FBadCharArr[size_t(c)] = 0;
  FTableOptions = FOptions & (soDown | soMatchCase);
}

void TTunedBoyerMooreMatcher::Init(const QString &Text, const QString &Pattern,
                                   TStringSearchOptions Options) {
  FOptions = Options;
  FIgnoreCase = !(Options & soMatchCase);
  if (Pattern != FPatternStr || (Options & (soDown | soMatchCase)) != FTableOptions) {
    FPatternStr = Pattern;
    FPatternLen = int(Pattern.size());
    if (FPatternLen > 0)
      BuildShiftTable();
  }
  FTextLen = int(Text.size());
  const int m = FPatternLen;
  FText.resize(size_t(FTextLen + m));
  const char16_t *src = reinterpret_cast<const char16_t *>(Text.constData());
  if (Options & soDown) {
    FBase = 0;
    std::copy(src, src + FTextLen, FText.begin());
    std::fill(FText.begin() + FTextLen, FText.end(), FShiftChar);
  } else {
    FBase = m;
    std::fill(FText.begin(), FText.begin() + m, FShiftChar);
    std::copy(src, src + FTextLen, FText.begin() + m);
  }
  SetRange(1, FTextLen);
}

void TTunedBoyerMooreMatcher::SetRange(int First, int Last) {
  FFirst = std::max(First, 1) - 1;
  FLast = std::min(Last, FTextLen) - 1;
  FMatchPos = 0;
  FOffset = (FOptions & soDown) ? FFirst : FLast - FPatternLen + 1;
}

bool TTunedBoyerMooreMatcher::SameChar(char16_t A, char16_t B) const {
  if (A == B)
    return true;
  if (!FIgnoreCase)
    return false;
  const char16_t *lower = LowerTable();
  return lower[A] == lower[B];
}

bool TTunedBoyerMooreMatcher::IsWholeWordAt(int Start) const {
  const char16_t *t = FText.data() + FBase;
  if (Start > 0 && IsSearchWordChar(QChar(t[Start - 1])))
    return false;
  const int after = Start + FPatternLen;
  return after >= FTextLen || !IsSearchWordChar(QChar(t[after]));
}

bool TTunedBoyerMooreMatcher::FindNext() {
  FMatchPos = 0;
  if (FPatternLen == 0 || FLast - FFirst + 1 < FPatternLen)
    return false;
  return (FOptions & soDown) ? FindForward() : FindBackward();
}

bool TTunedBoyerMooreMatcher::FindForward() {
  const char16_t *t = FText.data(); // FBase is 0
  const char16_t *p = reinterpret_cast<const char16_t *>(FPatternStr.constData());
  const qint8 *shift = FBadCharArr.data();
  const int m = FPatternLen;
  int j = FOffset + m - 1; // the window's last position
  while (j <= FLast) {
    // The guard character has the shift 0, and the sentinel holds only
    // guards, so the skip loop stops by itself.
    int s;
    while ((s = shift[t[j]]) != 0) {
      j += s;
      if ((s = shift[t[j]]) == 0)
        break;
      j += s;
      if ((s = shift[t[j]]) == 0)
        break;
      j += s;
    }
    if (j > FLast)
      break;
    const int k = j - m + 1;
    int i = 0;
    while (i < m - 1 && SameChar(t[k + i], p[i]))
      ++i;
    if (i == m - 1 && (!(FOptions & soWholeWord) || IsWholeWordAt(k))) {
      FMatchPos = k + 1;
      FOffset = k + m;
      return true;
    }
    j += FShift;
  }
  FOffset = FLast + 1;
  return false;
}

bool TTunedBoyerMooreMatcher::FindBackward() {
  const char16_t *t = FText.data() + FBase; // t[-1] .. t[-m] are the sentinel
  const char16_t *p = reinterpret_cast<const char16_t *>(FPatternStr.constData());
  const qint8 *shift = FBadCharArr.data();
  const int m = FPatternLen;
  int j = FOffset; // the window's first position
  while (j >= FFirst) {
    int s;
    while ((s = shift[t[j]]) != 0) {
      j += s;
      if ((s = shift[t[j]]) == 0)
        break;
      j += s;
      if ((s = shift[t[j]]) == 0)
        break;
      j += s;
    }
    if (j < FFirst)
      break;
    int i = 1;
    while (i < m && SameChar(t[j + i], p[i]))
      ++i;
    if (i == m && (!(FOptions & soWholeWord) || IsWholeWordAt(j))) {
      FMatchPos = j + 1;
      FOffset = j - m;
      return true;
    }
    j += FShift;
  }
  FOffset = FFirst - 1;
  return false;
}

// ---------------------------------------------------------------------------
// TRegExMatcher

namespace {
// The pattern with its line anchors outside character classes as an editor
// reads them: "^" also at the end of the text after a final line break,
// which PCRE's own "^" leaves out although the editor shows an empty last
// line there; neither "^" nor "$" between the CR and the LF of one line
// break, where PCRE's own would stand once the expression no longer starts
// with a plain "^".
QString EditorLineAnchors(const QString &Pattern) {
  const QString notInsideCrLf = QStringLiteral("(?!(?<=\\r)\\n)");
  QString out;
  out.reserve(Pattern.size() + 16);
  const int n = int(Pattern.size());
  for (int i = 0; i < n; ++i) {
    const QChar c = Pattern[i];
    if (c == u'\\' && i + 1 < n) {
      if (Pattern[i + 1] == u'Q') {
        // quoted up to \E
        const int end = int(Pattern.indexOf(QLatin1String("\\E"), i + 2));
        const int to = end < 0 ? n : end + 2;
        out += QStringView(Pattern).mid(i, to - i);
        i = to - 1;
      } else {
        // "\c" takes the character after it as well
        const int len = Pattern[i + 1] == u'c' && i + 2 < n ? 3 : 2;
        out += QStringView(Pattern).mid(i, len);
        i += len - 1;
      }
    } else if (c == u'(' && Pattern.mid(i, 3) == QLatin1String("(?#")) {
      const int end = int(Pattern.indexOf(u')', i));
      const int to = end < 0 ? n : end + 1;
      out += QStringView(Pattern).mid(i, to - i);
      i = to - 1;
    } else if (c == u'[') {
      // a class: a leading "^" negates it, a leading "]" is a member
      int j = i + 1;
      if (j < n && Pattern[j] == u'^')
        ++j;
      if (j < n && Pattern[j] == u']')
        ++j;
      while (j < n && Pattern[j] != u']') {
        if (Pattern[j] == u'\\')
          ++j;
        else if (Pattern[j] == u'[' && j + 1 < n && Pattern[j + 1] == u':') {
          const int end = int(Pattern.indexOf(QLatin1String(":]"), j + 2));
          if (end >= 0)
            j = end + 1;
        }
        ++j;
      }
      const int to = std::min(j + 1, n);
      out += QStringView(Pattern).mid(i, to - i);
      i = to - 1;
    } else if (c == u'^') {
      out += QStringLiteral("(?:^%1|(?<=[\\r\\n])\\z)").arg(notInsideCrLf);
    } else if (c == u'$') {
      out += QStringLiteral("(?:$%1)").arg(notInsideCrLf);
    } else {
      out += c;
    }
  }
  return out;
}
} // namespace

void TRegExMatcher::Init(const QString &Text, const QString &Pattern,
                         TStringSearchOptions Options) {
  FOptions = Options;
  QString expr = EditorLineAnchors(Pattern);
  if (Options & soWholeWord)
    expr = QStringLiteral("\\b(?:%1)\\b").arg(expr);
  // "^" and "$" stand for the start and the end of a line (of any line
  // break kind), as in every text editor, and not for the ends of the
  // window the matcher is given.
  FRegEx.setPattern(QStringLiteral("(*ANYCRLF)") + expr);
  QRegularExpression::PatternOptions options = QRegularExpression::MultilineOption;
  if (!(Options & soMatchCase))
    options |= QRegularExpression::CaseInsensitiveOption;
  FRegEx.setPatternOptions(options);
  if (!FRegEx.isValid())
    throw ESearchPatternError(
        QStringLiteral("Invalid regular expression: %1").arg(FRegEx.errorString()));
  FRegEx.optimize();
  SetSearchText(Text);
}

void TRegExMatcher::SetSearchText(const QString &Text) {
  FText = Text;
  SetRange(1, int(Text.size()));
}

void TRegExMatcher::SetRange(int First, int Last) {
  FFirst = std::max(First, 1);
  FLast = std::min(Last, int(FText.size()));
  // With the end of the text in the bounds, an empty match may stand there
  // too: "$" at the end of the last line, "^" on the empty line after a
  // final line break, "x*" behind the last character.
  const bool atTheEnd = FOpenEnd && FLast == int(FText.size());
  FLastStart = FLast + (atTheEnd ? 1 : 0);
  FStartPos = FFirst;
  FLimitPos = FLastStart + 1;
  FMatchPos = FMatchLen = 0;
  FCrossingPos = 0;
}

bool TRegExMatcher::FindNext() {
  FMatchPos = FMatchLen = 0;
  if (FOptions & soDown) {
    while (FStartPos <= FLastStart) {
      const QRegularExpressionMatch m = FRegEx.match(FText, FStartPos - 1);
      if (!m.hasMatch() || m.capturedStart() + 1 > FLastStart)
        break;
      const int pos = int(m.capturedStart()) + 1, len = int(m.capturedLength());
      // An empty match moves the next start one character on, so that the
      // search always advances.
      FStartPos = pos + std::max(len, 1);
      if (pos + len - 1 > FLast) {
        if (!FCrossingPos)
          FCrossingPos = pos;
        FStartPos = pos + 1;
        continue;
      }
      FMatchPos = pos;
      FMatchLen = len;
      return true;
    }
    FStartPos = FLastStart + 1;
    return false;
  }
  // Backward: the last match that starts before the previous one.
  int bestPos = 0, bestLen = 0;
  int start = FFirst;
  while (start <= FLastStart && start < FLimitPos) {
    const QRegularExpressionMatch m = FRegEx.match(FText, start - 1);
    if (!m.hasMatch())
      break;
    const int pos = int(m.capturedStart()) + 1, len = int(m.capturedLength());
    if (pos >= FLimitPos || pos > FLastStart)
      break;
    if (pos + len - 1 <= FLast) {
      bestPos = pos;
      bestLen = len;
      start = pos + std::max(len, 1);
    } else {
      start = pos + 1;
    }
  }
  if (!bestPos) {
    FLimitPos = FFirst;
    return false;
  }
  FMatchPos = bestPos;
  FMatchLen = bestLen;
  FLimitPos = bestPos;
  return true;
}

// ---------------------------------------------------------------------------
// TTextSearchSource

QChar TTextSearchSource::GetChar(int Offset) const {
  if (Offset < 0 || Offset >= FLength)
    throw Exception(QStringLiteral("index out of bounds"));
  return FBuffer.at(Offset);
}

QString TTextSearchSource::GetSubstring(int Offset, int Length) const {
  if (Offset < 0 || Offset >= FLength || Length <= 0)
    return QString();
  return FBuffer.mid(Offset, std::min(Length, FLength - Offset));
}

// ---------------------------------------------------------------------------
// TSearchEngine

TSearchEngine::TSearchEngine(int BufferSize)
    : FBufferMaxLen(BufferSize > 0 ? BufferSize : 1024),
      FOverlapLen(FBufferMaxLen >= 64 ? FBufferMaxLen / 16 : 4) {}

void TSearchEngine::Init(std::shared_ptr<ISearchSource> Source,
                         std::shared_ptr<IStringMatcher> Matcher, TStringSearchOptions Options,
                         const QString &Pattern) {
  FSource = std::move(Source);
  FMatcher = std::move(Matcher);
  FOptions = Options;
  FPattern = Pattern;
  FMatchPos = FMatchLen = 0;
  if (FMatcher && FMatcher->IsRegEx())
    FMatcher->Init(QString(), FPattern, FOptions); // compiled once
  SetFindBounds(1, FSource ? FSource->GetLength() : 0);
}

void TSearchEngine::SetFindBounds(int LoPos, int HiPos) {
  const int length = FSource ? FSource->GetLength() : 0;
  FLoPos = std::max(LoPos, 1);
  FHiPos = std::min(FHiIsPlace ? HiPos - 1 : HiPos, length);
  FEndOpen = (FHiIsPlace || HiPos > length) && FMatcher && FMatcher->IsRegEx();
  FBufPos = Forward() ? FLoPos : FHiPos;
  FForceNewBuf = true;
  FLastMatchPos = FLastMatchEnd = 0;
}

int TSearchEngine::Overlap() const {
  const int overlap = FMatcher && FMatcher->IsRegEx()
                          ? FOverlapLen
                          : std::max(FOverlapLen, int(FPattern.size()) - 1);
  return std::min(overlap, WindowLen() - 1); // every new window moves on
}

int TSearchEngine::WindowLen() const {
  if (FMatcher && FMatcher->IsRegEx())
    return FBufferMaxLen;
  return std::max(FBufferMaxLen, 2 * int(FPattern.size()));
}

void TSearchEngine::LoadWindow() {
  const int length = FSource->GetLength();
  const bool regex = FMatcher->IsRegEx();
  if (Forward()) {
    FBufStart = FBufPos;
    FBufLen = std::min(WindowLen(), FHiPos - FBufPos + 1);
  } else {
    FBufLen = std::min(WindowLen(), FBufPos - FLoPos + 1);
    FBufStart = FBufPos - FBufLen + 1;
  }
  const int windowEnd = FBufStart + FBufLen - 1;
  // One character on each side decides whole words. A regular expression
  // gets the one behind the window only where the window does not end the
  // search (a match may go on there) or for a whole-word search, so that it
  // never matches past the bounds.
  FContextLen = FBufStart > 1 ? 1 : 0;
  const bool lastOfSearch = windowEnd >= FHiPos;
  const int after = windowEnd < length && (!regex || !lastOfSearch || (FOptions & soWholeWord));
  const QString text =
      FSource->GetSubstring(FBufStart - 1 - FContextLen, FContextLen + FBufLen + after);
  if (regex) {
    auto *matcher = static_cast<IMatcherRegEx *>(FMatcher.get());
    matcher->SetSearchText(text);
    matcher->SetOpenEnd(FEndOpen && lastOfSearch);
  } else {
    FMatcher->Init(text, FPattern, FOptions);
  }
  FMatcher->SetRange(FContextLen + 1, FContextLen + FBufLen);
  FForceNewBuf = false;
}

bool TSearchEngine::FindNext() {
  FMatchPos = FMatchLen = 0;
  if (!FSource || !FMatcher || FPattern.isEmpty() || EndPlace() < FLoPos)
    return false;
  return Forward() ? FindForward() : FindBackward();
}

bool TSearchEngine::FindForward() {
  // With the end of the text in the bounds the last window may hold no
  // character: only the end, after the one before it.
  while (FBufPos <= EndPlace()) {
    if (FForceNewBuf)
      LoadWindow();
    const int windowEnd = FBufStart + FBufLen - 1;
    const bool reachesHi = windowEnd >= FHiPos;
    if (FMatcher->FindNext()) {
      const int pos = FMatcher->MatchPos() - FContextLen + FBufStart - 1;
      const int len = FMatcher->MatchLen();
      // A match up to the window's end may go on beyond it.
      if (!reachesHi && pos + len - 1 >= windowEnd && pos > FBufPos) {
        FBufPos = pos;
        FForceNewBuf = true;
        continue;
      }
      FMatchPos = FLastMatchPos = pos;
      FMatchLen = len;
      FLastMatchEnd = pos + len;
      return true;
    }
    const int crossing = FMatcher->CrossingPos();
    if (crossing && !reachesHi) {
      const int pos = crossing - FContextLen + FBufStart - 1;
      if (pos > FBufPos) {
        FBufPos = pos;
        FForceNewBuf = true;
        continue;
      }
    }
    if (reachesHi)
      break;
    FBufPos = std::max(FBufPos + FBufLen - Overlap(), FLastMatchEnd);
    FForceNewBuf = true;
  }
  FBufPos = EndPlace() + 1;
  return false;
}

bool TSearchEngine::FindBackward() {
  while (FBufPos >= FLoPos) {
    if (FForceNewBuf)
      LoadWindow();
    const bool reachesLo = FBufStart <= FLoPos;
    if (FMatcher->FindNext()) {
      const int pos = FMatcher->MatchPos() - FContextLen + FBufStart - 1;
      const int len = FMatcher->MatchLen();
      // A match at the window's first position may begin before it.
      if (!reachesLo && pos <= FBufStart && pos + len - 1 < FBufPos) {
        FBufPos = std::max(pos + len - 1, pos);
        FForceNewBuf = true;
        continue;
      }
      FMatchPos = FLastMatchPos = pos;
      FMatchLen = len;
      FLastMatchEnd = pos + len;
      return true;
    }
    if (reachesLo)
      break;
    int next = FBufStart - 1 + Overlap();
    if (FLastMatchPos)
      next = std::min(next, FLastMatchPos - 1);
    FBufPos = std::min(next, FBufPos - 1);
    FForceNewBuf = true;
  }
  FBufPos = FLoPos - 1;
  return false;
}
