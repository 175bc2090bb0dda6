#pragma once

#include "importlib/files/Infeed3TXTView.h"

#include <QAbstractScrollArea>

#include <functional>

// The fixed-width text page's viewer: the first lines of a file in a
// fixed-pitch font between two character rulers, with column markers the
// user adds (double click), drags, deletes (double click on one) and the
// column between two markers selected by a click. The behaviour is the
// model's (TInfeed3TXTViewer); this control paints it and forwards the
// mouse, the keyboard and the scroll bars.
class TTXTViewerControl : public QAbstractScrollArea {
  Q_OBJECT
public:
  explicit TTXTViewerControl(QWidget *Parent = nullptr);

  TInfeed3TXTViewer &Viewer() { return FViewer; }
  // Loads the file and fits the scroll bars; raises as the model does.
  void LoadFromFile(const QString &FileName);
  // Shows lines read elsewhere (off the GUI thread).
  void SetLines(const QStringList &Lines);
  // The selected column changed (after the control's own repaint).
  std::function<void()> OnChangeSelection;
  QSize sizeHint() const override { return QSize(240, 120); }

  static constexpr int RulerHeight = 16;

protected:
  void paintEvent(QPaintEvent *Event) override;
  void resizeEvent(QResizeEvent *Event) override;
  void changeEvent(QEvent *Event) override;
  void mousePressEvent(QMouseEvent *Event) override;
  void mouseDoubleClickEvent(QMouseEvent *Event) override;
  void mouseMoveEvent(QMouseEvent *Event) override;
  void mouseReleaseEvent(QMouseEvent *Event) override;
  void keyPressEvent(QKeyEvent *Event) override;

private:
  void Measure();
  void FitScrollBars();
  void ScrollTo();
  void PaintRuler(QPainter &P, const QRect &R, bool Top);

  TInfeed3TXTViewer FViewer;
  int FFirstColumn = 0;
  int FFirstLine = 0;
};
