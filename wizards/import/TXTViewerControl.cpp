/*
 * Shows the lines of a text file in a fixed grid of character cells between two rulers, with
 * boundary lines that the mouse can work on. FViewer holds the lines, the scroll position, the
 * boundaries and the selection, while this widget turns Qt events into calls on it and paints what
 * it reports. Scrolling always passes through the scroll bars, whose valueChanged leads to
 * ScrollTo. The cell size must be measured before the bars are fitted or anything is painted, as
 * both count in cells.
 */
#include "wizards/import/TXTViewerControl.h"

#include "platform/ui/ComponentTag.h"

#include <QFontDatabase>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>

TTXTViewerControl::TTXTViewerControl(QWidget *Parent) : QAbstractScrollArea(Parent) {
  QFont font = QFontDatabase::systemFont(QFontDatabase::FixedFont);
  font.setPointSize(10);
  setFont(font);
  // The columns are counted in characters, so the viewer keeps its
  // fixed-pitch font when the windows get the interface font.
  SetTag(this, 4000000);
  setFocusPolicy(Qt::StrongFocus);
  // Without tracking, moves arrive only while a button is held, and the cursor could not change
  // when the mouse merely nears a boundary.
  viewport()->setMouseTracking(true);
  viewport()->setBackgroundRole(QPalette::Base);
  Measure();
  FViewer.OnChangeSelection = [this] {
    viewport()->update();
    if (OnChangeSelection)
      OnChangeSelection();
  };
  connect(horizontalScrollBar(), &QScrollBar::valueChanged, this, [this] { ScrollTo(); });
  connect(verticalScrollBar(), &QScrollBar::valueChanged, this, [this] { ScrollTo(); });
}

// The width of one 'A' stands for every character, which holds only for a fixed-pitch font. The
// lower limit of 1 keeps the divisions by the cell size valid.
void TTXTViewerControl::Measure() {
  const QFontMetrics metrics(font());
  FViewer.SetCharSize(std::max(1, metrics.horizontalAdvance(QLatin1Char('A'))),
                      std::max(1, metrics.height()));
}

void TTXTViewerControl::LoadFromFile(const QString &FileName) {
  FViewer.LoadFromFile(FileName);
  FitScrollBars();
  viewport()->update();
}

void TTXTViewerControl::SetLines(const QStringList &Lines) {
  FViewer.SetLines(Lines);
  FitScrollBars();
  viewport()->update();
}

// Needed after each change of the lines, the viewport size or the font. When a smaller range cuts
// a bar's value, the bar emits valueChanged and ScrollTo follows by itself.
void TTXTViewerControl::FitScrollBars() {
  // One column is taken off because the text starts one cell in from the left. With 800 pixels and
  // cells of 8, 99 columns fit, so a longest line of 120 gives a range of 0 to 21.
  const int columns = viewport()->width() / std::max(1, FViewer.CharWidth()) - 1;
  const int lines = (viewport()->height() - 2 * RulerHeight) / (FViewer.CharHeight() + 1);
  horizontalScrollBar()->setRange(0, std::max(0, FViewer.MaxLineLength() - columns));
  horizontalScrollBar()->setPageStep(10);
  verticalScrollBar()->setRange(0, std::max(0, int(FViewer.Lines().size()) - lines));
  verticalScrollBar()->setPageStep(10);
}

void TTXTViewerControl::ScrollTo() {
  const int column = horizontalScrollBar()->value();
  const int line = verticalScrollBar()->value();
  // The bars hold absolute positions but the viewer moves by steps: with the bar at 12 and
  // FFirstColumn at 10 it scrolls by 2. The first column is then read back from the viewer, so the
  // next step starts from where it really stands.
  FViewer.ScrollColumns(column - FFirstColumn);
  FViewer.ScrollLines(line - FFirstLine);
  FFirstColumn = -FViewer.RealLeft() / std::max(1, FViewer.CharWidth());
  FFirstLine = -FViewer.RealTop() / std::max(1, FViewer.CharHeight());
  viewport()->update();
}

void TTXTViewerControl::resizeEvent(QResizeEvent *Event) {
  QAbstractScrollArea::resizeEvent(Event);
  FitScrollBars();
}

void TTXTViewerControl::changeEvent(QEvent *Event) {
  QAbstractScrollArea::changeEvent(Event);
  if (Event->type() == QEvent::FontChange) {
    // The new cell size has to be known first, since the ranges are computed from it.
    Measure();
    FitScrollBars();
  }
}

void TTXTViewerControl::PaintRuler(QPainter &P, const QRect &R, bool Top) {
  P.fillRect(R, palette().button());
  P.setPen(palette().color(QPalette::Mid));
  P.drawLine(Top ? R.bottomLeft() : R.topLeft(), Top ? R.bottomRight() : R.topRight());
  P.setPen(palette().color(QPalette::ButtonText));
  for (const auto &[x, isLong] : FViewer.RulerTicks(R.width())) {
    // Stopping here relies on the ticks coming in rising x.
    if (x > R.right())
      break;
    const int length = isLong ? R.height() - 4 : (R.height() - 1) / 2;
    if (Top)
      P.drawLine(x, R.bottom() - 2, x, R.bottom() - 2 - length);
    else
      P.drawLine(x, R.top() + 2, x, R.top() + 2 + length);
  }
}

void TTXTViewerControl::paintEvent(QPaintEvent *) {
  QPainter p(viewport());
  const QRect area = viewport()->rect();
  const int cw = FViewer.CharWidth(), ch = FViewer.CharHeight();
  const QRect text(0, RulerHeight, area.width(), area.height() - 2 * RulerHeight);
  p.fillRect(text, palette().base());
  if (FViewer.SelectionExists()) {
    // A selection edge may be scrolled out of view, so both ends are held within the viewport.
    const int left = std::clamp(FViewer.PixelOf(FViewer.SelectionLeft()), 0, area.width());
    const int right = std::clamp(FViewer.PixelOf(FViewer.SelectionRight()), 0, area.width());
    p.fillRect(QRect(left, text.top(), right - left, text.height()), palette().highlight());
  }
  const QFontMetrics metrics(font());
  p.setFont(font());
  const QStringList &lines = FViewer.Lines();
  for (int i = 0; i < lines.size(); ++i) {
    const int y = FViewer.RealTop() + RulerHeight + i * (ch + 1) + 3;
    // A row wholly behind the top ruler is skipped; one partly behind it is still drawn.
    if (y + ch <= RulerHeight)
      continue;
    if (y >= text.bottom())
      break;
    const int x0 = FViewer.RealLeft() + cw;
    // Characters over the selected column in its text colour.
    for (int k = 0; k < lines[i].size(); ++k) {
      // Each character is placed at its own cell, so rounding in the font's advances cannot add up
      // and shift the text against the boundaries.
      const int x = x0 + k * cw;
      if (x + cw < 0 || x > area.width())
        continue;
      // The right edge is exclusive: a selection from 3 to 6 colours characters 3, 4 and 5.
      const bool selected =
          FViewer.SelectionExists() && k >= FViewer.SelectionLeft() && k < FViewer.SelectionRight();
      p.setPen(palette().color(selected ? QPalette::HighlightedText : QPalette::Text));
      p.drawText(x, y + metrics.ascent(), QString(lines[i][k]));
    }
  }
  p.setClipRect(text);
  for (const auto &arrow : FViewer.Arrows()) {
    const int x = FViewer.PixelOf(arrow.Boundary);
    p.setPen(QPen(arrow.Id == FViewer.DraggedArrow() ? palette().color(QPalette::Highlight)
                                                     : palette().color(QPalette::Text),
                  1));
    p.drawLine(x, text.top(), x, text.bottom());
  }
  p.setClipping(false);
  // The rulers are painted last, to cover the parts of rows that reach into their strips.
  PaintRuler(p, QRect(0, 0, area.width(), RulerHeight), true);
  PaintRuler(p, QRect(0, area.height() - RulerHeight, area.width(), RulerHeight), false);
}

void TTXTViewerControl::mousePressEvent(QMouseEvent *Event) {
  if (Event->button() != Qt::LeftButton)
    return;
  FViewer.Press(Event->position().toPoint().x());
  viewport()->update();
}

void TTXTViewerControl::mouseDoubleClickEvent(QMouseEvent *Event) {
  if (Event->button() != Qt::LeftButton)
    return;
  FViewer.DoubleClick(Event->position().toPoint().x());
  viewport()->unsetCursor();
  viewport()->update();
}

void TTXTViewerControl::mouseMoveEvent(QMouseEvent *Event) {
  const bool left = Event->buttons() & Qt::LeftButton;
  // Asked on every move, with or without the button, because the answer also picks the cursor; the
  // repaint is needed only while dragging.
  const bool near = FViewer.Move(Event->position().toPoint().x(), left);
  viewport()->setCursor(near ? Qt::SplitHCursor : Qt::ArrowCursor);
  if (left)
    viewport()->update();
}

void TTXTViewerControl::mouseReleaseEvent(QMouseEvent *Event) {
  if (Event->button() != Qt::LeftButton)
    return;
  FViewer.Release(Event->position().toPoint().x());
  viewport()->update();
}

void TTXTViewerControl::keyPressEvent(QKeyEvent *Event) {
  switch (Event->key()) {
  case Qt::Key_Left:
    // Keys act on the bars, not on the viewer, so the range limits hold and bars and text stay in
    // step.
    horizontalScrollBar()->triggerAction(QAbstractSlider::SliderSingleStepSub);
    break;
  case Qt::Key_Right:
    horizontalScrollBar()->triggerAction(QAbstractSlider::SliderSingleStepAdd);
    break;
  case Qt::Key_Up:
    verticalScrollBar()->triggerAction(QAbstractSlider::SliderSingleStepSub);
    break;
  case Qt::Key_Down:
    verticalScrollBar()->triggerAction(QAbstractSlider::SliderSingleStepAdd);
    break;
  case Qt::Key_PageUp:
    verticalScrollBar()->triggerAction(QAbstractSlider::SliderPageStepSub);
    break;
  case Qt::Key_PageDown:
    verticalScrollBar()->triggerAction(QAbstractSlider::SliderPageStepAdd);
    break;
  default:
    QAbstractScrollArea::keyPressEvent(Event);
  }
}
