#include "shell/SelectWndF.h"

#include "platform/ui/BarManager.h"
#include "platform/ui/ImageList.h"

#include <QFontMetrics>
#include <QKeyEvent>
#include <QPainter>
#include <QScreen>
#include <QStyleOptionFrame>

namespace {
QPointer<TfmSelectWnd> &Switcher() {
  static QPointer<TfmSelectWnd> switcher;
  return switcher;
}
} // namespace

TfmSelectWnd::TfmSelectWnd(QWidget *owner) : TBaseForm(owner) {
  setObjectName(QStringLiteral("fmSelectWnd"));
  setWindowTitle(QStringLiteral("Window List"));
  setWindowFlags(Qt::Tool | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
  setFocusPolicy(Qt::StrongFocus);
  setAttribute(Qt::WA_OpaquePaintEvent);
}

void TfmSelectWnd::ApplyActiveScheme(QObject *component) {
  TBaseForm::ApplyActiveScheme(component);
  FControlColor = palette().color(QPalette::Base);
  FTextColor = palette().color(QPalette::Text);
}

QString TfmSelectWnd::EntryCaption(int index) const {
  if (!FBar || index < 0 || index >= FBar->ItemLinks()->Count())
    return QString();
  return FBar->ItemLinks()->Items(index)->Item()->Caption();
}

int TfmSelectWnd::EntryImage(int index) const {
  if (!FBar || index < 0 || index >= FBar->ItemLinks()->Count())
    return -1;
  return FBar->ItemLinks()->Items(index)->Item()->ImageIndex();
}

void TfmSelectWnd::Prepare(TBar *bar, int startIndex, bool backwards) {
  FBar = bar;
  FWndCount = bar ? bar->ItemLinks()->Count() : 0;
  FWndIndex = std::clamp(startIndex, 0, std::max(0, FWndCount - 1));
  const QFontMetrics metrics(font());
  int width = 0;
  // The entries are the window bar's captions, whose ampersands are doubled.
  for (int i = 0; i < FWndCount; ++i)
    width = std::max(width, metrics.size(Qt::TextShowMnemonic, EntryCaption(i)).width());
  width = std::max(150, width + 28);
  FRowCount = FWndCount;
  QScreen *screen = this->screen();
  if (screen) {
    // Room for the title bar and the frame around the rows.
    const QRect room = screen->availableGeometry();
    const int chrome = style()->pixelMetric(QStyle::PM_TitleBarHeight) +
                       2 * style()->pixelMetric(QStyle::PM_DefaultFrameWidth) + 8;
    FRowCount = std::clamp((room.height() - chrome - 4) / kRowHeight, 1, std::max(1, FWndCount));
    width = std::min(width, std::max(150, room.width() - chrome));
  }
  setFixedSize(width, kRowHeight * FRowCount + 4);
  FTopIndex = 0;
  if (backwards)
    MovePrev();
  else
    MoveNext();
  if (screen)
    move(screen->availableGeometry().center() - rect().center());
}

void TfmSelectWnd::ScrollToSelection() {
  if (FWndIndex < FTopIndex)
    FTopIndex = FWndIndex;
  else if (FWndIndex >= FTopIndex + FRowCount)
    FTopIndex = FWndIndex - FRowCount + 1;
  FTopIndex = std::clamp(FTopIndex, 0, std::max(0, FWndCount - FRowCount));
}

void TfmSelectWnd::MoveNext() {
  if (FWndCount > 0)
    FWndIndex = (FWndIndex + 1) % FWndCount;
  ScrollToSelection();
  update();
}

void TfmSelectWnd::MovePrev() {
  if (FWndCount > 0)
    FWndIndex = (FWndIndex + FWndCount - 1) % FWndCount;
  ScrollToSelection();
  update();
}

bool TfmSelectWnd::event(QEvent *event) {
  // Tab never moves the focus here: it moves the selection.
  if (event->type() == QEvent::KeyPress) {
    auto *key = static_cast<QKeyEvent *>(event);
    if ((key->key() == Qt::Key_Tab || key->key() == Qt::Key_Backtab) &&
        (key->modifiers() & Qt::ControlModifier)) {
      if (key->key() == Qt::Key_Backtab || (key->modifiers() & Qt::ShiftModifier))
        MovePrev();
      else
        MoveNext();
      return true;
    }
  }
  return TBaseForm::event(event);
}

void TfmSelectWnd::keyReleaseEvent(QKeyEvent *event) {
  if (event->key() == Qt::Key_Control || !(event->modifiers() & Qt::ControlModifier)) {
    accept();
    return;
  }
  TBaseForm::keyReleaseEvent(event);
}

void TfmSelectWnd::paintEvent(QPaintEvent *) {
  QPainter painter(this);
  painter.fillRect(rect(),
                   FControlColor.isValid() ? FControlColor : palette().color(QPalette::Base));
  painter.setPen(FTextColor.isValid() ? FTextColor : palette().color(QPalette::Text));
  const QFontMetrics metrics(font());
  const int last = std::min(FWndCount, FTopIndex + FRowCount);
  for (int i = FTopIndex; i < last; ++i) {
    const int row = i - FTopIndex;
    const int y = kRowHeight * row + 4;
    if (i == FWndIndex) {
      QStyleOptionFrame frame;
      frame.initFrom(this);
      frame.rect =
          QRect(QPoint(1, kRowHeight * row + 1), QPoint(width() - 2, kRowHeight * row + 21));
      frame.lineWidth = 1;
      frame.state |= QStyle::State_Raised;
      painter.fillRect(frame.rect, palette().color(QPalette::Highlight));
      style()->drawPrimitive(QStyle::PE_Frame, &frame, &painter, this);
      painter.setPen(palette().color(QPalette::HighlightedText));
    } else {
      painter.setPen(FTextColor.isValid() ? FTextColor : palette().color(QPalette::Text));
    }
    SharedMenuImages()->Draw(&painter, 4, y, EntryImage(i));
    // A caption wider than the screen's room ends in an ellipsis.
    const QString caption =
        metrics.elidedText(EntryCaption(i), Qt::ElideRight, width() - 27, Qt::TextShowMnemonic);
    painter.drawText(QRect(25, y, width() - 27, 16),
                     Qt::AlignLeft | Qt::AlignVCenter | Qt::TextShowMnemonic, caption);
  }
}

TfmSelectWnd *ActiveWindowSwitcher() {
  return Switcher();
}

int ShowWindowSwitcher(int activeIndex, TBar *bar, bool backwards) {
  if (!bar || bar->ItemLinks()->Count() == 0)
    return -1;
  auto *switcher = CreateForm<TfmSelectWnd>();
  Switcher() = switcher;
  switcher->Prepare(bar, activeIndex, backwards);
  const int result = switcher->exec() == QDialog::Accepted ? switcher->WndIndex() : -1;
  switcher->Free();
  return result;
}
