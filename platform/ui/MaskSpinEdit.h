#pragma once
// A line edit that applies an edit mask by its own key handling (not
// QLineEdit's input mask): typed characters go to the edit places over what
// stands there, literals are skipped, Backspace and Delete put the blank
// back. Up/Down, Page Up/Page Down, the wheel and the two spin buttons ask
// OnSpin for a step; an optional drop-down button calls OnDropDown.
#include "platform/rtl/MaskUtils.h"

#include <QLineEdit>

#include <functional>

class QAction;

class TMaskSpinEdit : public QLineEdit {
  Q_OBJECT
public:
  explicit TMaskSpinEdit(QWidget *parent = nullptr);

  const TEditMask &EditMask() const { return FMask; }
  void SetEditMask(const TEditMask &mask);
  void SetSpinButtons(bool visible);
  void SetDropDownButton(bool visible);

  // The character check at the caret: false refuses it, otherwise the text
  // and caret are updated. Without one the mask alone decides.
  std::function<bool(QString &text, int &caret, QChar c)> CheckChar;
  // A text the mask does not hold (a form typed out in full): typed
  // characters still pass CheckChar, but go in at the caret, and Backspace,
  // Delete and the caret keys edit it as plain text.
  std::function<bool(const QString &text)> IsFreeText;
  // A spin step: forward or backward, fast (Page keys); the editor's own
  // text is read and written by the handler.
  std::function<void(bool forward, bool fast)> OnSpin;
  std::function<void()> OnDropDown;

  // Typing as a key press would (for the handler tests and for paste).
  bool TypeChar(QChar c);

  // Wide enough for the mask's whole text and the visible buttons.
  QSize sizeHint() const override;

protected:
  void keyPressEvent(QKeyEvent *event) override;
  void wheelEvent(QWheelEvent *event) override;

private:
  void Spin(bool forward, bool fast);
  void ClearPlace(bool backward);
  bool FreeText() const;

  TEditMask FMask;
  QAction *FUp, *FDown, *FDrop;
};
