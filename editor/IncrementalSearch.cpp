/*
 * Runs a search that grows with the typed keys. Begin notes the caret in FStart, Key edits FText
 * and calls Find, and Find searches from FStart each time, not from the last match, then selects
 * what it found. End clears the state and calls OnEnded.
 */
#include "editor/IncrementalSearch.h"

#include "editor/SQLUniMemo.h"
#include "editor/SearchMemo.h"
#include "editorcore/SearchTypes.h"

#include <QApplication>
#include <QKeyEvent>

void TIncrementalSearch::Begin() {
  FActive = true;
  FText.clear();
  FStart = FMemo->CaretPos();
  if (OnTextChanged)
    OnTextChanged();
}

bool TIncrementalSearch::End() {
  if (!FActive)
    return false;
  FActive = false;
  FText.clear();
  if (OnEnded)
    OnEnded();
  return true;
}

void TIncrementalSearch::CaretMoved() {
  if (FActive && !FMoving && FMemo->CaretPos() != FStart && !FMemo->hasSelectedText())
    End();
}

void TIncrementalSearch::MoveCaret(int From, int To) {
  // The flag is set around the move so that CaretMoved does not take the search's own step for the
  // user's.
  FMoving = true;
  if (From == To)
    FMemo->SetCaretPos(From);
  else
    FMemo->SetSel(From, To);
  FMoving = false;
}

bool TIncrementalSearch::Find() {
  const TStringSearchOptions options =
      FindSearchInfo().StringSearchOptions & (soDown | soMatchCase);
  TSearchEngine engine;
  engine.Init(std::make_shared<TSyntMemoStringsSearchSource>(FMemo),
              std::make_shared<TTunedBoyerMooreMatcher>(), options, FText);
  // Bounds count from 1, caret positions from 0. With FStart 10 and a 3-letter text, downward
  // begins at 11, the letter right after the caret, and upward ends at 10 + 3 - 1 = 12.
  if (options & soDown)
    engine.SetFindBounds(FStart + 1, FMemo->TextLength());
  else
    engine.SetFindBounds(1, FStart + int(FText.size()) - 1);
  if (!engine.FindNext())
    return false;
  MoveCaret(engine.MatchPos() - 1, engine.MatchPos() - 1 + engine.MatchLen());
  FMemo->EnsureCursorPosVisible();
  return true;
}

bool TIncrementalSearch::Key(QKeyEvent *Event) {
  if (!FActive)
    return false;
  switch (Event->key()) {
  case Qt::Key_Escape:
  case Qt::Key_Return:
  case Qt::Key_Enter:
    End();
    return true;
  case Qt::Key_Backspace:
    FText.chop(1);
    if (FText.isEmpty())
      MoveCaret(FStart, FStart);
    else
      Find();
    if (OnTextChanged)
      OnTextChanged();
    return true;
  default:
    break;
  }
  const QString typed = Event->text();
  if (typed.isEmpty() || !typed[0].isPrint() ||
      (Event->modifiers() & (Qt::ControlModifier | Qt::AltModifier))) {
    End();
    // False reports the key as not taken, though it ended the search.
    return false;
  }
  FText += typed;
  if (!Find())
    QApplication::beep();
  if (OnTextChanged)
    OnTextChanged();
  return true;
}
