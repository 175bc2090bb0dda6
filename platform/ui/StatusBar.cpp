#include "platform/ui/StatusBar.h"

#include <algorithm>

#include <QEvent>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>

namespace {
constexpr int BarMarginX = 2, BarMarginY = 1, PanelSpacing = 2;
} // namespace

TStatusBar::TStatusBar(QWidget *Parent) : QWidget(Parent) {
  setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
}

QSize TStatusBar::minimumSizeHint() const {
  return {0, sizeHint().height()};
}

QSize TStatusBar::sizeHint() const {
  int width = 2 * BarMarginX, height = 0, count = 0;
  for (const TPanel &panel : FPanels) {
    if (panel.Frame->isHidden())
      continue;
    width += NeededWidth(panel) + (count++ ? PanelSpacing : 0);
    height = std::max(height, panel.Frame->sizeHint().height());
  }
  return {width, height + 2 * BarMarginY};
}

bool TStatusBar::event(QEvent *Event) {
  // A panel whose control or frame changed its size asks its parent again.
  if (Event->type() == QEvent::LayoutRequest) {
    PlacePanels();
    updateGeometry();
  }
  return QWidget::event(Event);
}

void TStatusBar::resizeEvent(QResizeEvent *Event) {
  QWidget::resizeEvent(Event);
  PlacePanels();
}

// The width that shows the panel's whole text (or its control), frame and
// margins included.
int TStatusBar::NeededWidth(const TPanel &Panel) const {
  if (Panel.Width >= 0 && Panel.Control)
    return Panel.Frame->minimumWidth();
  if (Panel.Control)
    return Panel.Frame->sizeHint().width();
  const QMargins m = Panel.Frame->layout()->contentsMargins();
  const auto *box = qobject_cast<QFrame *>(Panel.Frame);
  const int text = Panel.Text.isEmpty()
                       ? 0
                       : Panel.Label->fontMetrics().horizontalAdvance(Panel.Text) +
                             2 * Panel.Label->margin() + Panel.Label->contentsMargins().left() +
                             Panel.Label->contentsMargins().right();
  const int needed = text + m.left() + m.right() + (box ? 2 * box->frameWidth() : 0);
  return Panel.Width >= 0 ? std::max(Panel.Width, needed) : needed;
}

// Panels lie side by side, never over one another. The ones of a set width
// keep it; the others share what is left, each at least as wide as its text
// while there is room, and shortened with an ellipsis when there is not.
// What does not fit at all goes past the bar's right edge.
void TStatusBar::PlacePanels() {
  QList<int> shown;
  for (int i = 0; i < FPanels.size(); ++i)
    if (!FPanels[i].Frame->isHidden())
      shown << i;
  if (shown.isEmpty())
    return;
  QList<int> widths(FPanels.size(), 0);
  int rest = width() - 2 * BarMarginX - PanelSpacing * int(shown.size() - 1);
  QList<int> shared;
  int wanted = 0;
  for (int i : shown) {
    if (FPanels[i].Width >= 0) {
      widths[i] = NeededWidth(FPanels[i]);
      rest -= widths[i];
    } else {
      shared << i;
      wanted += NeededWidth(FPanels[i]);
    }
  }
  rest = std::max(rest, 0);
  if (!shared.isEmpty() && wanted <= rest) {
    // Equal shares, but a panel whose text needs more takes what it needs.
    QList<int> open = shared;
    int room = rest;
    for (bool again = true; again && !open.isEmpty();) {
      again = false;
      const int share = room / int(open.size());
      for (int k = 0; k < open.size(); ++k)
        if (NeededWidth(FPanels[open[k]]) > share) {
          widths[open[k]] = NeededWidth(FPanels[open[k]]);
          room -= widths[open[k]];
          open.removeAt(k);
          again = true;
          break;
        }
    }
    for (int k = 0; k < open.size(); ++k)
      widths[open[k]] = room / int(open.size()) + (k == open.size() - 1 ? room % open.size() : 0);
  } else if (!shared.isEmpty()) {
    int given = 0;
    for (int k = 0; k < shared.size(); ++k) {
      const int i = shared[k];
      widths[i] = k == shared.size() - 1
                      ? rest - given
                      : int(qint64(NeededWidth(FPanels[i])) * rest / std::max(wanted, 1));
      given += widths[i];
    }
  }
  const int height = std::max(0, this->height() - 2 * BarMarginY);
  int x = BarMarginX;
  for (int i : shown) {
    TPanel &panel = FPanels[i];
    if (panel.Width < 0) {
      panel.Frame->setMinimumWidth(0);
      panel.Frame->setMaximumWidth(QWIDGETSIZE_MAX);
    }
    panel.Frame->setGeometry(x, BarMarginY, widths[i], height);
    x += widths[i] + PanelSpacing;
    if (panel.Control)
      continue;
    // The label takes its new width only at the frame's next layout pass:
    // the room for the text comes from the width just given. A text that
    // its room holds by the measure the panel was sized with shows whole
    // (the eliding measure, to the fraction of a pixel, could cut it).
    const int advance = panel.Label->fontMetrics().horizontalAdvance(panel.Text);
    const int room = widths[i] - (NeededWidth(panel) - (panel.Text.isEmpty() ? 0 : advance));
    const QString shownText =
        panel.Width >= 0 || advance <= room
            ? panel.Text
            : panel.Label->fontMetrics().elidedText(panel.Text, Qt::ElideRight, room);
    if (panel.Label->text() != shownText)
      panel.Label->setText(shownText);
    panel.Label->setToolTip(shownText == panel.Text ? QString() : panel.Text);
  }
}

TStatusBar::~TStatusBar() {
  for (TPanel &panel : FPanels)
    if (panel.Control && panel.Control->parentWidget() == panel.Frame) {
      panel.Control->hide();
      panel.Control->setParent(nullptr);
    }
}

void TStatusBar::SetPanelCount(int Count) {
  while (FPanels.size() > Count) {
    TPanel panel = FPanels.takeLast();
    if (panel.Control)
      panel.Control->setParent(nullptr);
    delete panel.Frame;
  }
  while (FPanels.size() < Count) {
    TPanel panel;
    auto *frame = new QFrame(this);
    frame->setFrameShape(QFrame::StyledPanel);
    frame->setFrameShadow(QFrame::Sunken);
    frame->setObjectName(QStringLiteral("Panel%1").arg(FPanels.size()));
    auto *layout = new QHBoxLayout(frame);
    layout->setContentsMargins(3, 0, 3, 0);
    panel.Label = new QLabel(frame);
    panel.Label->setTextFormat(Qt::PlainText);
    layout->addWidget(panel.Label);
    panel.Frame = frame;
    frame->show();
    FPanels << panel;
    SetPanelWidth(int(FPanels.size()) - 1, 80);
  }
}

QString TStatusBar::PanelText(int Index) const {
  return Index >= 0 && Index < FPanels.size() ? FPanels[Index].Text : QString();
}

void TStatusBar::SetPanelText(int Index, const QString &Text, const QColor &Color) {
  if (Index < 0 || Index >= FPanels.size())
    return;
  QLabel *label = FPanels[Index].Label;
  FPanels[Index].Text = Text;
  label->setText(Text);
  if (Color.isValid()) {
    QPalette p = label->palette();
    p.setColor(QPalette::WindowText, Color);
    label->setPalette(p);
  } else {
    label->setPalette(QPalette()); // the bar's own colours, light or dark
  }
  FitPanelText(FPanels[Index]);
  PlacePanels();
  updateGeometry();
  label->update();
}

void TStatusBar::SetPanelWidth(int Index, int Width) {
  if (Index < 0 || Index >= FPanels.size())
    return;
  QWidget *frame = FPanels[Index].Frame;
  FPanels[Index].Width = Width;
  if (Width < 0) {
    frame->setMinimumWidth(0);
    frame->setMaximumWidth(QWIDGETSIZE_MAX);
  } else {
    frame->setFixedWidth(Width);
    FitPanelText(FPanels[Index]);
  }
  PlacePanels();
  updateGeometry();
}

// A panel of a set width widens for a text longer than it (a count of many
// digits, a wider font than the width was chosen for) and goes back to its
// width when the text fits again; the text is never cut.
void TStatusBar::FitPanelText(TPanel &Panel) {
  if (Panel.Width < 0 || Panel.Control)
    return;
  Panel.Frame->setFixedWidth(NeededWidth(Panel));
}

bool TStatusBar::PanelVisible(int Index) const {
  return Index >= 0 && Index < FPanels.size() && !FPanels[Index].Frame->isHidden();
}

void TStatusBar::SetPanelVisible(int Index, bool Visible) {
  if (Index < 0 || Index >= FPanels.size())
    return;
  FPanels[Index].Frame->setVisible(Visible);
  PlacePanels();
  updateGeometry();
}

void TStatusBar::SetPanelControl(int Index, QWidget *Control) {
  if (Index < 0 || Index >= FPanels.size())
    return;
  TPanel &panel = FPanels[Index];
  if (panel.Control == Control)
    return;
  if (panel.Control && panel.Control->parentWidget() == panel.Frame) {
    panel.Frame->layout()->removeWidget(panel.Control);
    panel.Control->hide();
    panel.Control->setParent(nullptr);
  }
  panel.Control = Control;
  panel.Label->setVisible(!Control);
  if (Control) {
    Control->setParent(panel.Frame);
    panel.Frame->layout()->addWidget(Control);
    Control->show();
  }
  PlacePanels();
  updateGeometry();
}

QWidget *TStatusBar::PanelControl(int Index) const {
  return Index >= 0 && Index < FPanels.size() ? FPanels[Index].Control.data() : nullptr;
}

QWidget *TStatusBar::Panel(int Index) const {
  return Index >= 0 && Index < FPanels.size() ? FPanels[Index].Frame : nullptr;
}
