#pragma once

#include <QPointer>
#include <QWidget>

#include <functional>

// A splitter bar beside one control (the navigation bar of a child window,
// a side panel): dragging it sizes that control, and it closes the control
// away and opens it again at the size it had. Clicking the grip in its
// middle toggles it. Place it in the same layout as the
// control, on the control's inner side.
class TSplitter : public QWidget {
  Q_OBJECT
public:
  // Where the control lies as seen from the splitter.
  enum TAlign { saLeft, saTop, saRight, saBottom };

  explicit TSplitter(QWidget *parent = nullptr);

  QWidget *Control() const { return FControl; }
  void SetControl(QWidget *control, TAlign align = saLeft);
  TAlign AlignSplitter() const { return FAlign; }

  bool IsOpened() const { return FOpened; }
  void OpenSplitter();
  void CloseSplitter();
  void Toggle() { FOpened ? CloseSplitter() : OpenSplitter(); }

  // The control's size across the splitter while open.
  int ControlSize() const;
  void SetControlSize(int size);
  // The size the control gets when the splitter opens.
  int PositionAfterOpen() const { return FPositionAfterOpen; }
  void SetPositionAfterOpen(int size) { FPositionAfterOpen = size; }
  int MinSize() const { return FMinSize; }
  void SetMinSize(int size) { FMinSize = size; }
  // The most the control is shown at while its owner is short of room; the
  // size set stays the control's size and comes back when there is room.
  int SizeLimit() const { return FLimit; }
  void SetSizeLimit(int limit);

  std::function<void(bool &allow)> OnBeforeClose;
  std::function<void()> OnAfterOpen;
  std::function<void()> OnAfterClose;
  std::function<void()> OnMoved;

  QSize sizeHint() const override;

protected:
  void paintEvent(QPaintEvent *event) override;
  void mousePressEvent(QMouseEvent *event) override;
  void mouseMoveEvent(QMouseEvent *event) override;
  void mouseReleaseEvent(QMouseEvent *event) override;

private:
  bool Horizontal() const { return FAlign == saLeft || FAlign == saRight; }
  QRect HotZone() const;
  int ShownSize() const;
  void ApplyControlSize();

  QPointer<QWidget> FControl;
  TAlign FAlign = saLeft;
  bool FOpened = true;
  int FPositionAfterOpen = 200;
  int FMinSize = 30;
  int FWanted = 0; // the size set while open
  int FShown = 0;  // the size the control was given for it
  int FLimit = QWIDGETSIZE_MAX;
  bool FDragging = false;
  bool FMoved = false;
  QPoint FDragStart;
  int FSizeAtDragStart = 0;
};
