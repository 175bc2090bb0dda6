#pragma once

// Incremental search on an SQL editor: the keys typed while it runs extend
// the text searched for from where the caret stood (direction and letter
// case as the shared find record has them), Backspace shortens it, and
// Escape, Return, Enter or any other key end it.

#include <QString>

#include <functional>

class QKeyEvent;
class TSQLUniMemo;

class TIncrementalSearch {
public:
  explicit TIncrementalSearch(TSQLUniMemo *Memo) : FMemo(Memo) {}

  bool Active() const { return FActive; }
  const QString &Text() const { return FText; }
  // Where the caret stood when the search began.
  int StartPos() const { return FStart; }
  // True while the search itself moves the caret.
  bool Moving() const { return FMoving; }

  void Begin();
  // Ends a running search (OnEnded follows); false when none ran.
  bool End();
  // The caret moved: a move of the user's (not to a match, not back to the
  // start) ends the search.
  void CaretMoved();
  // A key while the search runs: true when the search took it.
  bool Key(QKeyEvent *Event);

  // After the text searched for changed; after the search ended.
  std::function<void()> OnTextChanged;
  std::function<void()> OnEnded;

private:
  bool Find();
  void MoveCaret(int From, int To);

  TSQLUniMemo *FMemo; // the frame's own, living as long as the search
  bool FActive = false;
  bool FMoving = false;
  QString FText;
  int FStart = 0;
};
