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
  if (index < 0 || index >= FEntries.size() || !FEntries.at(index))
    return QString();
  return FEntries.at(index)->Caption();
}

int TfmSelectWnd::EntryImage(int index) const {
  if (index < 0 || index >= FEntries.size() || !FEntries.at(index))
    return -1;
  return FEntries.at(index)->ImageIndex();
}

TBarItem *TfmSelectWnd::SelectedEntry() const {
  return FWndIndex >= 0 && FWndIndex < FEntries.size() ? FEntries.at(FWndIndex).data() : nullptr;
}

void TfmSelectWnd::EntryGone() {
  // A window closed while the list shows: its row goes, and the selection
  // stays on the window it was on (on the next one when that one closed).
  for (int i = int(FEntries.size()) - 1; i >= 0; --i)
    if (!FEntries.at(i)) {
      FEntries.removeAt(i);
      if (i < FWndIndex)
        --FWndIndex;
      else if (i == FWndIndex)
        FChosenGone = true;
    }
  FWndCount = int(FEntries.size());
  FWndIndex = std::clamp(FWndIndex, 0, std::max(0, FWndCount - 1));
  FRowCount = std::min(FRowCount, std::max(1, FWndCount));
  ScrollToSelection();
  update();
}

void TfmSelectWnd::Prepare(TBar *bar, int startIndex, bool backwards) {
  FBar = bar;
  FEntries.clear();
  FChosenGone = false;
  TBarItemLinks *links = bar ? bar->ItemLinks() : nullptr;
  for (int i = 0; links && i < links->Count(); ++i) {
    TBarItem *item = links->Items(i)->Item();
    FEntries << item;
    connect(item, &QObject::destroyed, this, &TfmSelectWnd::EntryGone, Qt::QueuedConnection);
  }
  FWndCount = int(FEntries.size());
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
  if (FChosenGone) {
    // The selection already sits on the window after the one that closed.
    FChosenGone = false;
    update();
    return;
  }
  if (FWndCount > 0)
    FWndIndex = (FWndIndex + 1) % FWndCount;
  ScrollToSelection();
  update();
}

void TfmSelectWnd::MovePrev() {
  FChosenGone = false;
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
  int result = -1;
  // The place of the chosen window's button on the bar now: windows may
  // have closed meanwhile, and a chosen one that closed chooses none.
  if (switcher->exec() == QDialog::Accepted && !switcher->ChosenGone())
    if (TBarItem *chosen = switcher->SelectedEntry(); chosen && bar)
      result = bar->ItemLinks()->IndexOfItem(chosen);
  switcher->Free();
  return result;
}
