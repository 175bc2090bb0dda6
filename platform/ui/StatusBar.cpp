#include "platform/ui/StatusBar.h"

#include <algorithm>

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>

TStatusBar::TStatusBar(QWidget *Parent) : QWidget(Parent), FLayout(new QHBoxLayout(this)) {
  FLayout->setContentsMargins(2, 1, 2, 1);
  FLayout->setSpacing(2);
  setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
}

QSize TStatusBar::minimumSizeHint() const {
  return {0, QWidget::minimumSizeHint().height()};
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
    FLayout->addWidget(frame);
    FPanels << panel;
    SetPanelWidth(int(FPanels.size()) - 1, 80);
  }
}

QString TStatusBar::PanelText(int Index) const {
  return Index >= 0 && Index < FPanels.size() ? FPanels[Index].Label->text() : QString();
}

void TStatusBar::SetPanelText(int Index, const QString &Text, const QColor &Color) {
  if (Index < 0 || Index >= FPanels.size())
    return;
  QLabel *label = FPanels[Index].Label;
  label->setText(Text);
  if (Color.isValid()) {
    QPalette p = label->palette();
    p.setColor(QPalette::WindowText, Color);
    label->setPalette(p);
  } else {
    label->setPalette(QPalette()); // the bar's own colours, light or dark
  }
  FitPanelText(FPanels[Index]);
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
    frame->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    FLayout->setStretchFactor(frame, 1);
  } else {
    frame->setFixedWidth(Width);
    FLayout->setStretchFactor(frame, 0);
    FitPanelText(FPanels[Index]);
  }
}

// A panel of a set width widens for a text longer than it (a count of many
// digits, a wider font than the width was chosen for) and goes back to its
// width when the text fits again; the text is never cut.
void TStatusBar::FitPanelText(TPanel &Panel) {
  if (Panel.Width < 0 || Panel.Control)
    return;
  const int needed = Panel.Frame->sizeHint().width();
  Panel.Frame->setFixedWidth(std::max(Panel.Width, needed));
}

bool TStatusBar::PanelVisible(int Index) const {
  return Index >= 0 && Index < FPanels.size() && !FPanels[Index].Frame->isHidden();
}

void TStatusBar::SetPanelVisible(int Index, bool Visible) {
  if (Index >= 0 && Index < FPanels.size())
    FPanels[Index].Frame->setVisible(Visible);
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
}

QWidget *TStatusBar::PanelControl(int Index) const {
  return Index >= 0 && Index < FPanels.size() ? FPanels[Index].Control.data() : nullptr;
}

QWidget *TStatusBar::Panel(int Index) const {
  return Index >= 0 && Index < FPanels.size() ? FPanels[Index].Frame : nullptr;
}
