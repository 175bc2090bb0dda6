#include "editor/SearchMemo.h"

#include "editor/SQLUniMemo.h"
#include "foundation/forms/krDialogs.h"
#include "foundation/localization/MessageStrings.h"

#include <algorithm>

using SB = QsciScintillaBase;

// ---------------------------------------------------------------------------
// TSyntMemoStringsSearchSource

QChar TSyntMemoStringsSearchSource::GetChar(int Offset) const {
  if (!FStrings || Offset < 0 || Offset >= FStrings->TextLength())
    throw Exception(QStringLiteral("index out of bounds"));
  const QString s = GetSubstring(Offset, 1);
  return s.isEmpty() ? QChar() : s.at(0);
}

int TSyntMemoStringsSearchSource::GetLength() const {
  return FStrings ? FStrings->TextLength() : 0;
}

QString TSyntMemoStringsSearchSource::GetSubstring(int Offset, int Length) const {
  const int length = GetLength();
  if (Offset < 0 || Offset >= length || Length <= 0)
    return QString();
  // A window of the search may begin or end between the two halves of a
  // character beyond the basic plane: the editor gives whole characters, so
  // the half outside the window is cut off again.
  const int end = std::min(Offset + Length, length);
  const int from = FStrings->ByteToPos(FStrings->PosToByte(Offset));
  int to = FStrings->ByteToPos(FStrings->PosToByte(end));
  if (to < end)
    to = end + 1;
  return FStrings->TextRange(from, to - from).mid(Offset - from, end - Offset);
}

// ---------------------------------------------------------------------------
// TSearchMemo

TSearchMemo::TSearchMemo(TSQLUniMemo *Memo, QObject *Parent) : QObject(Parent), FMemo(Memo) {}

TSearchMemo::~TSearchMemo() = default;

void TSearchMemo::PrefillText(TSearchInfo &Info) {
  const QString selected = FMemo->SelText();
  QString text = selected;
  if (selected.contains(u'\n') || selected.contains(u'\r')) {
    const qsizetype blank = selected.indexOf(u' ');
    if (blank >= 0)
      text = selected.left(blank);
  }
  if (selected.isEmpty()) {
    text = FMemo->CurrentWord();
    if (text.isEmpty()) {
      // Without an analysis: the run of word characters at the caret.
      const QString line = FMemo->LineText(FMemo->SelLine());
      int from = std::min(FMemo->SelCol(), int(line.size())), to = from;
      while (from > 0 && IsSearchWordChar(line[from - 1]))
        --from;
      while (to < line.size() && IsSearchWordChar(line[to]))
        ++to;
      text = line.mid(from, to - from);
    }
  }
  if (!text.isEmpty())
    Info.TextToSearch = text;
  Info.Scope = !selected.isEmpty() && selected.contains(u' ') ? ssSelectedText : ssGlobal;
}

// A range up to the end of the text takes in the end as well (length + 1):
// "^" finds the empty line after a final line break.
void TSearchMemo::SetBounds(TSearchEngine &Engine, const TSearchInfo &Info) {
  const int length = FMemo->TextLength();
  Engine.SetHiIsPlace(false);
  if (Info.Scope == ssSelectedText) {
    const int start = FMemo->SelStart();
    const int end = start + FMemo->SelLength();
    // A selection that ends at the end of a line takes in that end ("$"
    // there), as one ending at the end of the text does.
    const auto lineBreak = [this](int Pos) {
      const QString c = FMemo->TextRange(Pos, 1);
      return c == u"\n" || c == u"\r";
    };
    if (end < length && end > start && !lineBreak(end - 1) && lineBreak(end)) {
      Engine.SetHiIsPlace(true);
      Engine.SetFindBounds(start + 1, end + 1);
    } else {
      Engine.SetFindBounds(start + 1, end == length ? length + 1 : end);
    }
  } else if (Info.Origin == soEntireScope) {
    Engine.SetFindBounds(1, length + 1);
  } else if (Info.Has(soDown)) {
    Engine.SetFindBounds(FMemo->CaretPos() + 1, length + 1);
  } else {
    Engine.SetFindBounds(1, FMemo->CaretPos());
  }
}

bool TSearchMemo::StartEngine(TSearchEngine &Engine, const TSearchInfo &Info) {
  std::shared_ptr<IStringMatcher> matcher;
  if (Info.Has(soRegExpr))
    matcher = std::make_shared<TRegExMatcher>();
  else
    matcher = std::make_shared<TTunedBoyerMooreMatcher>();
  try {
    Engine.Init(std::make_shared<TSyntMemoStringsSearchSource>(FMemo), matcher,
                Info.StringSearchOptions, Info.TextToSearch);
  } catch (const ESearchPatternError &e) {
    Engine.Init(nullptr, nullptr, Info.StringSearchOptions, QString());
    ShowErrorMessage(e.Message());
    return false;
  }
  SetBounds(Engine, Info);
  return true;
}

void TSearchMemo::DropMarkerAt(int Pos) {
  FMemo->SetCaretPos(Pos);
  FMemo->ExecCommand(430);
}

void TSearchMemo::ShowMatch(int Pos, int Len, bool Mark, bool Marker) {
  const int start = Pos - 1, end = start + Len;
  const bool forward = FInfo->Has(soDown);
  FEmptyShownAt = Len == 0 ? start : -1;
  if (Marker && FInfo->Has(soDropMarkers))
    DropMarkerAt(start);
  if (Mark) {
    FMemo->SetSearchMark(start, Len);
    FMemo->SetCaretPos(forward ? end : start);
  } else {
    FMemo->SetSearchMark(-1, 0);
    if (forward)
      FMemo->SetSel(start, end);
    else
      FMemo->SetSel(end, start);
  }
  FMemo->EnsureCursorPosVisible();
  FMemo->setFocus();
}

void TSearchMemo::NotFound(const TSearchInfo &Info) {
  ShowInfoMessage(GetMessageStringFmt(QStringLiteral("sSearchStringNotFound"),
                                      QStringLiteral("String '%s' not found!"),
                                      {Info.TextToSearch}));
}

void TSearchMemo::Search() {
  if (!FMemo)
    return;
  FInfo = &FindSearchInfo();
  PrefillText(*FInfo);
  if (!OnShowSearchForm || !OnShowSearchForm(this) || FInfo->TextToSearch.isEmpty())
    return;
  const int caret = FMemo->CaretPos();
  if (!StartEngine(FSearchEngine, *FInfo))
    return;
  bool matched = FSearchEngine.FindNext();
  // Searched again from an empty match just shown (a line start for "^"),
  // the search goes on to the next one, as Find Next does.
  if (matched && FInfo->Has(soDown) && FInfo->Scope == ssGlobal && FInfo->Origin != soEntireScope &&
      FSearchEngine.MatchLen() == 0 && FSearchEngine.MatchPos() == caret + 1 &&
      FEmptyShownAt == caret) {
    FSearchEngine.SetFindBounds(caret + 2, FMemo->TextLength() + 1);
    matched = FSearchEngine.FindNext();
  }
  if (!matched) {
    NotFound(*FInfo);
    return;
  }
  const int firstPos = FSearchEngine.MatchPos(), firstLen = FSearchEngine.MatchLen();
  ShowMatch(firstPos, firstLen, !FSelectSearchResult);
  if (FInfo->Result != SearchResultAll)
    return;
  int found = 1;
  while (FSearchEngine.FindNext()) {
    FMemo->AddSearchMark(FSearchEngine.MatchPos() - 1, FSearchEngine.MatchLen());
    if (FInfo->Has(soDropMarkers)) {
      const int caret = FMemo->CaretPos();
      DropMarkerAt(FSearchEngine.MatchPos() - 1);
      FMemo->SetCaretPos(caret);
    }
    ++found;
  }
  if (found > 1) {
    // The first match stays as shown.
    if (FSelectSearchResult) {
      const int start = firstPos - 1;
      if (FInfo->Has(soDown))
        FMemo->SetSel(start, start + firstLen);
      else
        FMemo->SetSel(start + firstLen, start);
    }
    FMemo->viewport()->update();
  }
}

void TSearchMemo::FindNext() {
  if (!FMemo || !FInfo || FInfo->TextToSearch.isEmpty())
    return;
  TSearchEngine &engine = FInfo == &ReplaceSearchInfo() ? FReplaceSE : FSearchEngine;
  if (!engine.Matcher() && !StartEngine(engine, *FInfo))
    return;
  const int caret = FMemo->CaretPos();
  engine.SetHiIsPlace(false);
  if (FInfo->Has(soDown))
    engine.SetFindBounds(caret + 1, FMemo->TextLength() + 1);
  else
    engine.SetFindBounds(1, caret);
  bool found = engine.FindNext();
  // An empty match at the caret (a line start for "^") is the one shown
  // last: the next one lies further on.
  if (found && FInfo->Has(soDown) && engine.MatchLen() == 0 && engine.MatchPos() == caret + 1) {
    engine.SetFindBounds(caret + 2, FMemo->TextLength() + 1);
    found = engine.FindNext();
  }
  if (found)
    ShowMatch(engine.MatchPos(), engine.MatchLen(), !FSelectSearchResult);
  else
    NotFound(*FInfo);
}

QString TSearchMemo::ReplacementFor(const TSearchInfo &Info, int Lo, int Hi) {
  if (!Info.Has(soRegExpr) || !Info.Has(soReplaceWithTemplate))
    return Info.TextToReplace;
  // The replacement is what the second expression matches first inside the
  // same bounds.
  TSearchEngine engine;
  try {
    engine.Init(std::make_shared<TSyntMemoStringsSearchSource>(FMemo),
                std::make_shared<TRegExMatcher>(), Info.StringSearchOptions | soDown,
                Info.TextToReplace);
  } catch (const ESearchPatternError &) {
    return QString();
  }
  engine.SetHiIsPlace(FReplaceSE.HiIsPlace());
  engine.SetFindBounds(Lo, Hi);
  if (!engine.FindNext())
    return QString();
  return FMemo->TextRange(engine.MatchPos() - 1, engine.MatchLen());
}

void TSearchMemo::ReplaceRange(int Pos, int Len, const QString &Text) {
  const QByteArray utf8 = Text.toUtf8();
  FMemo->SendScintilla(SB::SCI_SETTARGETRANGE, FMemo->PosToByte(Pos - 1),
                       long(FMemo->PosToByte(Pos - 1 + Len)));
  FMemo->SendScintilla(SB::SCI_REPLACETARGET, utf8.size(), utf8.constData());
}

TSearchMemo::TAnswer TSearchMemo::AskReplace(const TSearchInfo &Info, const QString &Replacement) {
  const QString question =
      GetMessageStringFmt(QStringLiteral("sReplaceOccurence"),
                          QStringLiteral("Replace this occurence of '%s' with '%s'?"),
                          {Info.TextToSearch, Replacement});
  switch (MessageDlgEx(question, mtConfirmation, mbYesNoCancel | MsgDlgButton(mbYesToAll), 0)) {
  case mrYes:
    return aYes;
  case mrNo:
    return aNo;
  case mrYesToAll:
    return aYesToAll;
  default:
    return aCancel;
  }
}

void TSearchMemo::BeginUpdate() {
  if (FUpdating++ == 0) {
    FMemo->beginUndoAction();
    FMemo->setUpdatesEnabled(false);
  }
}

void TSearchMemo::EndUpdate() {
  if (FUpdating > 0 && --FUpdating == 0) {
    FMemo->setUpdatesEnabled(true);
    FMemo->endUndoAction();
  }
}

// Backward, the search goes on with the characters before the match: the
// place behind them is the match's own.
void TSearchMemo::StepBefore(int MatchPos, int &Hi) {
  FReplaceSE.SetHiIsPlace(false);
  Hi = MatchPos - 1;
}

// Replacing everything without asking changes the editor once: the
// matches are found in the text as it stands (the next search starts behind
// the last match, so no replacement is ever searched), and the range from
// the first to the last match is replaced by its new text in one step. One
// change per match would cost the editor control a pass over the text
// before each of them.
void TSearchMemo::ReplaceAllAtOnce(const TSearchInfo &Info, bool Forward, int &Lo, int &Hi) {
  struct TMatch {
    int Pos, Len;
    QString Text;
  };
  QList<TMatch> matches;
  for (;;) {
    FReplaceSE.SetFindBounds(Lo, Hi);
    if (!FReplaceSE.FindNext())
      break;
    const int pos = FReplaceSE.MatchPos(), len = FReplaceSE.MatchLen();
    matches.append({pos, len, ReplacementFor(Info, Lo, Hi)});
    if (Forward)
      Lo = pos + len + (len == 0 ? 1 : 0);
    else
      StepBefore(pos, Hi);
  }
  if (matches.isEmpty())
    return;
  if (!Forward)
    std::reverse(matches.begin(), matches.end());
  const int first = matches.first().Pos;
  const int end = matches.last().Pos + matches.last().Len;
  QString text;
  int at = first;
  for (const TMatch &m : matches) {
    text += FMemo->TextRange(at - 1, m.Pos - at);
    text += m.Text;
    at = m.Pos + m.Len;
  }
  ReplaceRange(first, end - first, text);
  FReplaceCount += int(matches.size());
  if (Forward)
    Lo = first + int(text.size()) + (matches.last().Len == 0 ? 1 : 0);
}

// The bounds of a replace in the selected text: the selection, or each line
// of a column selection on its own, so that nothing beside the column is
// replaced. Positions count from 0, the end not included.
QList<QPair<int, int>> TSearchMemo::SelectedPieces() const {
  QList<QPair<int, int>> pieces;
  const int count = int(FMemo->SendScintilla(SB::SCI_GETSELECTIONS));
  if (count < 2 && !FMemo->SendScintilla(SB::SCI_SELECTIONISRECTANGLE))
    return pieces;
  for (int i = 0; i < count; ++i)
    pieces.append({FMemo->ByteToPos(int(FMemo->SendScintilla(SB::SCI_GETSELECTIONNSTART, i))),
                   FMemo->ByteToPos(int(FMemo->SendScintilla(SB::SCI_GETSELECTIONNEND, i)))});
  std::sort(pieces.begin(), pieces.end());
  return pieces;
}

void TSearchMemo::Replace() {
  if (!FMemo)
    return;
  FInfo = &ReplaceSearchInfo();
  TSearchInfo &info = *FInfo;
  PrefillText(info);
  if (!OnShowReplaceForm ||
      !OnShowReplaceForm(this, info.TextToSearch, info.Scope == ssSelectedText) ||
      info.TextToSearch.isEmpty())
    return;
  const QList<QPair<int, int>> pieces =
      info.Scope == ssSelectedText ? SelectedPieces() : QList<QPair<int, int>>();
  if (!StartEngine(FReplaceSE, info))
    return;
  const bool forward = info.Has(soDown);
  TReplaceRun run;
  run.All = info.Result == SearchResultAll;
  run.Prompt = info.Has(soPromptOnReplace);
  run.Lo = FReplaceSE.LoPos();
  run.Hi = FReplaceSE.HiPos();
  FReplaceCount = 0;
  if (!run.Prompt)
    BeginUpdate();
  if (pieces.isEmpty()) {
    ReplaceWithin(info, run);
  } else {
    // Forward, a piece after the ones replaced in lies as far on as their
    // texts grew.
    int grown = 0;
    for (int i = 0; i < pieces.size(); ++i) {
      const QPair<int, int> &piece = pieces[forward ? i : int(pieces.size()) - 1 - i];
      FReplaceSE.SetHiIsPlace(false);
      run.Lo = piece.first + 1 + grown;
      run.Hi = piece.second + grown;
      const int length = FMemo->TextLength();
      const bool stop = !ReplaceWithin(info, run);
      if (forward)
        grown += FMemo->TextLength() - length;
      if (stop)
        break;
    }
  }
  EndUpdate();
  FMemo->SetSearchMark(-1, 0);
  if (FReplaceCount == 0) {
    NotFound(info);
    return;
  }
  FMemo->SetCaretPos(run.Caret >= 0 ? run.Caret : std::max(run.Lo - 1, 0));
  FMemo->EnsureCursorPosVisible();
  ShowInfoMessage(GetMessageStringFmt(QStringLiteral("sReplacementsDone"),
                                      QStringLiteral("Replacements have been done: %d"),
                                      {FReplaceCount}));
}

bool TSearchMemo::ReplaceWithin(const TSearchInfo &Info, TReplaceRun &Run) {
  const bool forward = Info.Has(soDown);
  int &lo = Run.Lo, &hi = Run.Hi;
  if (Run.All && !Run.Prompt && !Info.Has(soDropMarkers)) {
    ReplaceAllAtOnce(Info, forward, lo, hi);
    return true;
  }
  for (;;) {
    FReplaceSE.SetFindBounds(lo, hi);
    if (!FReplaceSE.FindNext())
      return true;
    const int pos = FReplaceSE.MatchPos(), len = FReplaceSE.MatchLen();
    const QString replacement = ReplacementFor(Info, lo, hi);
    if (Run.Prompt) {
      ShowMatch(pos, len, true, false);
      const TAnswer answer = AskReplace(Info, replacement);
      if (answer == aCancel)
        return false;
      if (answer == aNo) {
        if (forward)
          lo = pos + 1;
        else
          StepBefore(pos, hi);
        continue;
      }
      if (answer == aYesToAll) {
        Run.Prompt = false;
        Run.All = true;
        BeginUpdate();
      }
    }
    if (Info.Has(soDropMarkers))
      DropMarkerAt(pos - 1);
    ReplaceRange(pos, len, replacement);
    ++FReplaceCount;
    if (!Run.All) {
      // The caret goes where the next search goes on: behind the new
      // text forward (and past the place of an empty match, which would
      // be found there again), in front of it backward.
      if (forward)
        lo = pos + int(replacement.size()) + (len == 0 ? 1 : 0);
      else
        Run.Caret = pos - 1;
      return false;
    }
    // Never look into the text just put in; an empty match steps on.
    if (forward) {
      lo = pos + int(replacement.size()) + (len == 0 ? 1 : 0);
      hi += int(replacement.size()) - len;
    } else {
      StepBefore(pos, hi);
    }
  }
}
