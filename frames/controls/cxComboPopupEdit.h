#pragma once

#include "platform/rtl/SysUtils.h"

#include <QIcon>
#include <QPointer>
#include <QRect>
#include <QWidget>

#include <functional>

class QComboBox;
class QFrame;
class QLayout;
class QToolButton;

// A combo box with a second button: the usual arrow opens the list of
// items; the second button opens, in a pop-up of its own, any other control
// of the window (a calendar, a calculator frame) that the properties name
// as PopupControl. The control is borrowed: moved into the pop-up while it
// is open and put back afterwards.

// A control that cannot be shown in the pop-up (it holds the edit).
class EcxEditError : public Exception {
public:
  using Exception::Exception;
};

class TcxComboPopupEditProperties {
public:
  // Destroying the control clears it.
  QWidget *PopupControl() const { return FPopupControl; }
  void SetPopupControl(QWidget *control) { FPopupControl = control; }
  QIcon PopupButtonGlyph() const { return FPopupButtonGlyph; }

  bool PopupSizeable = false;
  bool PopupAutoSize = true;
  int PopupHeight = 200;
  int PopupMinHeight = 100;
  int PopupMinWidth = 100;
  int PopupWidth = 250;

private:
  friend class TcxComboPopupEdit;
  QPointer<QWidget> FPopupControl;
  QIcon FPopupButtonGlyph;
};

class TcxComboPopupEdit : public QWidget {
  Q_OBJECT
public:
  explicit TcxComboPopupEdit(QWidget *parent = nullptr);
  ~TcxComboPopupEdit() override;

  QComboBox *Combo() const { return FCombo; }
  // Button 1: the combo's arrow is button 0.
  QToolButton *PopupButton() const { return FPopupButton; }
  TcxComboPopupEditProperties &Properties() { return FProperties; }
  void SetPopupButtonGlyph(const QIcon &glyph);
  // True while the pop-up serves the borrowed control.
  bool PopupControlMode() const { return FPopupControlMode; }

  // Button 0 opens the list of items, button 1 the borrowed control (a
  // control that cannot be shown opens nothing).
  void ButtonClick(int index);
  // Opens the borrowed control; EcxEditError, with nothing moved, when the
  // control is the pop-up, the edit or holds the edit.
  void OpenPopupControl();
  // Closes the pop-up; the borrowed control goes back to its place.
  void ClosePopup();
  QFrame *PopupWindow() const { return FPopup; }

  std::function<void(QObject *sender)> OnCloseUp;

protected:
  bool eventFilter(QObject *watched, QEvent *event) override;
  void showEvent(QShowEvent *event) override;
  // Whether the pop-up may open now.
  virtual bool CanDropDown() const;

private:
  void InitPopup();
  void SavePopupControl();
  void RestorePopupControl();
  void CloseUp();

  // The borrowed control's place before it was moved into the pop-up.
  struct TPrevPopupControlData {
    QPointer<QWidget> Parent;
    QRect Bounds;
    bool Visible = false;
    bool WasWindow = false;
    Qt::WindowFlags Flags;
    QPointer<QLayout> Layout;
    int LayoutIndex = -1;
    int Stretch = 0;
    Qt::Alignment Alignment;
  };

  QComboBox *FCombo;
  QToolButton *FPopupButton;
  QFrame *FPopup;
  TcxComboPopupEditProperties FProperties;
  TPrevPopupControlData FPrevPopupControlData;
  QPointer<QWidget> FBorrowed;
  bool FPopupControlMode = false;
};
