/*
 * A line edit that accepts text place by place through a mask and offers up, down and drop-down
 * buttons. keyPressEvent sorts the keys: without a mask QLineEdit does the editing; with one,
 * characters go to TypeChar and deletions to ClearPlace, which build the new text and set it
 * whole. Stepping and dropping down only call OnSpin and OnDropDown, so what they do to the value
 * is up to the owner.
 */
#include "platform/ui/MaskSpinEdit.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QKeyEvent>
#include <QStyle>
#include <QStyleOptionFrame>

#include <algorithm>

TMaskSpinEdit::TMaskSpinEdit(QWidget *parent) : QLineEdit(parent) {
  FDrop = addAction(style()->standardIcon(QStyle::SP_ArrowDown), QLineEdit::TrailingPosition);
  FDrop->setToolTip(tr("Drop down (Alt+Down)"));
  // Trailing actions line up from the right edge: Down ends up rightmost.
  FDown = addAction(style()->standardIcon(QStyle::SP_ArrowDown), QLineEdit::TrailingPosition);
  FUp = addAction(style()->standardIcon(QStyle::SP_ArrowUp), QLineEdit::TrailingPosition);
  FDrop->setVisible(false);
  connect(FUp, &QAction::triggered, this, [this] { Spin(true, false); });
  connect(FDown, &QAction::triggered, this, [this] { Spin(false, false); });
  connect(FDrop, &QAction::triggered, this, [this] {
    if (OnDropDown)
      OnDropDown();
  });
}

void TMaskSpinEdit::SetEditMask(const TEditMask &mask) {
  FMask = mask;
  // Text already present is fitted to the new mask at once.
  setText(mask.Fit(text()));
}

void TMaskSpinEdit::SetSpinButtons(bool visible) {
  FUp->setVisible(visible);
  FDown->setVisible(visible);
}

void TMaskSpinEdit::SetDropDownButton(bool visible) {
  FDrop->setVisible(visible);
}

// Enters one character and returns whether it was accepted; a refused one leaves text and caret as
// they were. CheckChar, when set, decides in place of the mask.
bool TMaskSpinEdit::TypeChar(QChar c) {
  if (isReadOnly())
    return false;
  QString s = text();
  int caret = cursorPosition();
  if (hasSelectedText()) {
    caret = selectionStart();
    // Only free text loses its selected characters. Masked text keeps its length, so typing just
    // starts at the beginning of the selection.
    if (FreeText())
      s.remove(caret, selectedText().size());
  }
  bool accepted;
  if (CheckChar) {
    accepted = CheckChar(s, caret, c);
  } else {
    s = FMask.Fit(s);
    const int pos = FMask.NextEditPlace(caret);
    // A negative place means that the mask has nothing left to fill from the caret on.
    accepted = pos >= 0 && FMask.CharFits(pos, c);
    if (accepted) {
      s[pos] = c;
      caret = pos + 1;
    }
  }
  if (!accepted)
    return false;
  // In masked text the caret goes on to the next place that can be filled, or to the end when
  // there is none; in free text it stays where the entry left it.
  const int next = IsFreeText && IsFreeText(s) ? caret : FMask.NextEditPlace(caret);
  setText(s);
  // setText moves the cursor to the end, clears the modified flag and does not emit textEdited, so
  // all three are made good after it.
  setCursorPosition(next >= 0 ? next : int(s.size()));
  setModified(true);
  Q_EMIT textEdited(s);
  return true;
}

bool TMaskSpinEdit::FreeText() const {
  return IsFreeText && IsFreeText(text());
}

// Blanks the selection or a single place instead of removing characters, so the places behind it
// do not shift.
void TMaskSpinEdit::ClearPlace(bool backward) {
  if (isReadOnly())
    return;
  QString s = FMask.Fit(text());
  int from = cursorPosition(), to = from;
  if (hasSelectedText()) {
    from = selectionStart();
    to = from + int(selectedText().size());
  } else if (backward) {
    from = FMask.PriorEditPlace(from);
    // Without a place to clear, from is negative and the check below returns.
    to = from + 1;
  } else {
    from = FMask.NextEditPlace(from);
    to = from + 1;
  }
  if (from < 0)
    return;
  // Separators survive: a selection of places 2 to 4 with a literal at 3 blanks only 2 and 4.
  for (int i = from; i < to && i < s.size(); ++i)
    if (!FMask.IsLiteral(i))
      s[i] = FMask.BlankChar();
  setText(s);
  // Backspace leaves the caret on the blanked place and Delete puts it behind, so repeating either
  // key walks on through the text.
  setCursorPosition(backward ? from : std::min(to, int(s.size())));
  setModified(true);
  Q_EMIT textEdited(s);
}

void TMaskSpinEdit::Spin(bool forward, bool fast) {
  if (!isReadOnly() && OnSpin)
    OnSpin(forward, fast);
}

void TMaskSpinEdit::keyPressEvent(QKeyEvent *event) {
  const bool alt = event->modifiers() & Qt::AltModifier;
  // These keys are used up even when there is no drop-down button, so Alt+Up and Alt+Down never
  // spin the value. Alt+F4 is let through.
  if ((alt && (event->key() == Qt::Key_Down || event->key() == Qt::Key_Up)) ||
      (event->key() == Qt::Key_F4 && !alt)) {
    if (FDrop->isVisible() && OnDropDown)
      OnDropDown();
    return;
  }
  if (FMask.IsEmpty()) {
    QLineEdit::keyPressEvent(event);
    return;
  }
  if (event->matches(QKeySequence::Paste)) {
    // Pasted text is typed character by character, so what does not fit is dropped and the rest
    // still goes in.
    for (QChar c : QApplication::clipboard()->text())
      TypeChar(c);
    return;
  }
  // Free text has no fixed places, so here characters are really removed.
  if (FreeText() && (event->key() == Qt::Key_Backspace || event->key() == Qt::Key_Delete)) {
    QLineEdit::keyPressEvent(event);
    return;
  }
  switch (event->key()) {
  case Qt::Key_Up:
    Spin(true, false);
    return;
  case Qt::Key_Down:
    Spin(false, false);
    return;
  case Qt::Key_PageUp:
    Spin(true, true);
    return;
  case Qt::Key_PageDown:
    Spin(false, true);
    return;
  case Qt::Key_Backspace:
    ClearPlace(true);
    return;
  case Qt::Key_Delete:
    ClearPlace(false);
    return;
  default:
    break;
  }
  const QString typed = event->text();
  if (typed.size() == 1 && typed.at(0).isPrint() &&
      !(event->modifiers() & (Qt::ControlModifier | Qt::AltModifier))) {
    TypeChar(typed.at(0));
    return;
  }
  if (event->matches(QKeySequence::Cut) || event->matches(QKeySequence::Undo))
    return; // the mask keeps its places; cut would shift them
  QLineEdit::keyPressEvent(event);
}

void TMaskSpinEdit::wheelEvent(QWheelEvent *event) {
  // Needs focus, so that scrolling a window with the pointer over the field does not alter its
  // value.
  if (hasFocus() && OnSpin && FUp->isVisible()) {
    Spin(event->angleDelta().y() > 0, false);
    event->accept();
    return;
  }
  QLineEdit::wheelEvent(event);
}

// Widens the usual hint to fit the mask and the visible buttons. Ten places of 7 pixels and two
// buttons with 16-pixel icons ask for 70 + 44 + 8 = 122, to which the style adds its frame.
QSize TMaskSpinEdit::sizeHint() const {
  QSize size = QLineEdit::sizeHint();
  if (FMask.Length() == 0)
    return size;
  // A digit's width for every place: masks hold digits and separators.
  int text = fontMetrics().horizontalAdvance(QString(FMask.Length(), QLatin1Char('0')));
  int buttons = 0;
  for (const QAction *a : {FUp, FDown, FDrop})
    if (a && a->isVisible())
      buttons += style()->pixelMetric(QStyle::PM_SmallIconSize, nullptr, this) + 6;
  QStyleOptionFrame option;
  initStyleOption(&option);
  const QSize needed = style()->sizeFromContents(QStyle::CT_LineEdit, &option,
                                                 QSize(text + buttons + 8, size.height()), this);
  // A short mask never makes the field narrower than a plain line edit.
  size.setWidth(std::max(size.width(), needed.width()));
  return size;
}
