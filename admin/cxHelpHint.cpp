/*
 * Draws a question-mark control and manages its balloon, a separate top-level window that the
 * control makes and deletes. A click closes the open balloons, works out a width limit and a
 * header, and hands them with the help text to the balloon, which sizes and places itself and
 * starts its timer. Live controls stand in one shared list. A single application-wide event filter
 * walks that list to close balloons or to pass a release on to the balloon it fell in. The release
 * over the link ends in the owner's callback with its help context.
 */
#include "admin/cxHelpHint.h"
#include "platform/ui/ReadableColour.h"

#include <QApplication>
#include <QFontMetrics>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QScreen>
#include <QTimer>
#include <QVBoxLayout>

namespace {

// Built on first use. The pointers are not owned: the control's constructor adds itself and its
// destructor takes itself out, so an entry always has a live balloon window.
QList<TcxHelpHint *> &HintList() {
  static QList<TcxHelpHint *> list;
  return list;
}

// Closes the balloons on any button release and on a window losing the
// activation, for the whole program (the balloons' own releases first go
// to their link).
class THintCloser : public QObject {
public:
  bool eventFilter(QObject *watched, QEvent *event) override {
    if (event->type() == QEvent::MouseButtonRelease) {
      auto *mouse = static_cast<QMouseEvent *>(event);
      // The application's filter sees events of objects that are no widgets too, so isWidgetType
      // must come before the cast to QWidget.
      for (TcxHelpHint *hint : HintList())
        if (hint->HintWindow()->HintShowed() && watched->isWidgetType() &&
            (watched == hint->HintWindow() ||
             hint->HintWindow()->isAncestorOf(static_cast<QWidget *>(watched)))) {
          // The release may have gone to a label inside the balloon, whose own coordinates differ;
          // the global position is mapped to the balloon, as ReleasedAt expects.
          hint->HintWindow()->ReleasedAt(
              hint->HintWindow()->mapFromGlobal(mouse->globalPosition().toPoint()));
          // Eats the event and leaves the loop at once, so a help callback that creates or
          // destroys a control cannot upset the walk over the list.
          return true;
        }
      // A release on the control itself opens its balloon: leave it to it.
      for (TcxHelpHint *hint : HintList())
        if (watched == hint)
          return false;
      TcxHelpHint::CloseAllHints();
    } else if (event->type() == QEvent::WindowDeactivate) {
      TcxHelpHint::CloseAllHints();
    }
    return false;
  }
};

// Runs from each control's constructor but installs one filter. The application owns it.
void InstallCloser() {
  static THintCloser *closer = nullptr;
  if (!closer && qApp) {
    closer = new THintCloser;
    closer->setParent(qApp);
    qApp->installEventFilter(closer);
  }
}

} // namespace

// --- TcxHelpHintWindow -------------------------------------------------------

TcxHelpHintWindow::TcxHelpHintWindow(TcxHelpHint *owner)
    : QFrame(nullptr, Qt::ToolTip | Qt::FramelessWindowHint), FOwner(owner) {
  setObjectName(QStringLiteral("HintWnd"));
  setFrameShape(QFrame::Box);
  setAutoFillBackground(true);
  // The frame fills itself with the Window colour, so the tooltip colours are put into that role
  // and its text partner.
  QPalette palette = this->palette();
  palette.setColor(QPalette::Window, palette.color(QPalette::ToolTipBase));
  palette.setColor(QPalette::WindowText, palette.color(QPalette::ToolTipText));
  setPalette(palette);
  setMouseTracking(true);
  // Single shot: one opening gets at most one timed close.
  FHintTimer = new QTimer(this);
  FHintTimer->setSingleShot(true);
  connect(FHintTimer, &QTimer::timeout, this, &TcxHelpHintWindow::HideHint);
  FCaption = new QLabel(this);
  QFont bold = FCaption->font();
  bold.setBold(true);
  FCaption->setFont(bold);
  FText = new QLabel(this);
  FText->setWordWrap(true);
  FDelimiter = new QFrame(this);
  FDelimiter->setFrameShape(QFrame::HLine);
  FLink = new QLabel(this);
  FLink->setObjectName(QStringLiteral("laLink"));
  FLink->setMouseTracking(true);
  // Blue on a light balloon, a lighter blue on a dark one, each in the
  // shade that reads there (the dark skin's balloon is lighter than the
  // blue was made for).
  const bool light = palette.color(QPalette::Window).lightness() > 128;
  // A tooltip background of 255, 255, 220 has a lightness of about 237, above 128, and so gets the
  // pure blue.
  KeepTextReadable(FLink, light ? QColor(0, 0, 255) : QColor(0, 122, 204));
  auto *layout = new QVBoxLayout(this);
  layout->setContentsMargins(8, 6, 8, 6);
  layout->setSpacing(4);
  for (QWidget *w : {static_cast<QWidget *>(FCaption), static_cast<QWidget *>(FText),
                     static_cast<QWidget *>(FDelimiter), static_cast<QWidget *>(FLink)})
    layout->addWidget(w);
}

void TcxHelpHintWindow::ShowHint(int x, int y, int maxWidth, const QString &text,
                                 const QString &caption) {
  FCaption->setText(caption);
  FCaption->setVisible(!caption.isEmpty());
  FText->setText(text);
  FLink->setText(FOwner->HintProperties().ClickText);
  // No screen is found for a point outside them all; 1024 then stands in for the width.
  QScreen *screen = QGuiApplication::screenAt(QPoint(x, y));
  const int screenWidth = screen ? screen->availableGeometry().width() : 1024;
  // The text takes one line up to the width asked for (the screen's when
  // none), then wraps.
  const int limit = maxWidth > 0 ? maxWidth : std::min(screenWidth, 420);
  // With no width asked for on a screen 1920 wide the limit is 420. A text 150 pixels long gets a
  // minimum of 152 and stays on one line; one of 900 gets 420 as both minimum and maximum and
  // wraps.
  FText->setMaximumWidth(limit);
  FText->setMinimumWidth(std::min(limit, FText->fontMetrics().horizontalAdvance(text) + 2));
  // The size must be final before the move, which subtracts the width to put the right edge at x.
  adjustSize();
  move(x - width(), y);
  show();
  raise();
  if (FOwner->HintProperties().ShowTime > 0)
    FHintTimer->start(FOwner->HintProperties().ShowTime);
  FHintShowed = true;
  FCursorInLinkRect = false;
}

void TcxHelpHintWindow::HideHint() {
  // A timer left running would close the next opening too early.
  FHintTimer->stop();
  hide();
  FHintShowed = false;
}

void TcxHelpHintWindow::ReleasedAt(const QPoint &pos) {
  // The hit is worked out before hiding, and the balloon is gone before the callback opens
  // anything.
  const bool inLink = FLink->geometry().contains(pos);
  HideHint();
  if (inLink && FOwner->OnShowHelpContext)
    FOwner->OnShowHelpContext(FOwner, FOwner->HelpContext());
}

void TcxHelpHintWindow::mouseMoveEvent(QMouseEvent *event) {
  // The label's geometry and the position are both in the frame's coordinates. Font and cursor
  // change only when the link's edge is crossed.
  const bool inLink = FLink->geometry().contains(event->position().toPoint());
  if (inLink != FCursorInLinkRect) {
    FCursorInLinkRect = inLink;
    QFont font = FLink->font();
    font.setUnderline(inLink);
    FLink->setFont(font);
    setCursor(inLink ? Qt::PointingHandCursor : Qt::ArrowCursor);
  }
  QFrame::mouseMoveEvent(event);
}

// --- TcxHelpHint -------------------------------------------------------------

TcxHelpHint::TcxHelpHint(QWidget *parent) : QWidget(parent) {
  setObjectName(QStringLiteral("HelpHint"));
  setFixedSize(16, 16);
  setFocusPolicy(Qt::NoFocus);
  setCursor(Qt::PointingHandCursor);
  FHintWnd = new TcxHelpHintWindow(this);
  // Listed after the window exists, since the filter asks every listed control for it.
  HintList().append(this);
  InstallCloser();
}

TcxHelpHint::~TcxHelpHint() {
  // Off the list first, so nobody reaches the window being deleted. The window has no Qt parent,
  // hence the delete by hand.
  HintList().removeAll(this);
  delete FHintWnd;
}

void TcxHelpHint::SetHintProperties(const TcxHelpHintProperties &value) {
  FProperties = value;
}

// Uses the option control's text property without its first ampersand: "Backup &all" gives "Backup
// all". A destroyed control, or one with no such text, falls back to Header.
QString TcxHelpHint::HintCaption() const {
  if (FProperties.CaptionType == gctOptionControl && FProperties.OptionControl) {
    const QVariant text = FProperties.OptionControl->property("text");
    if (text.isValid() && !text.toString().isEmpty()) {
      QString caption = text.toString();
      const qsizetype amp = caption.indexOf(QLatin1Char('&'));
      if (amp >= 0)
        caption.remove(amp, 1);
      return caption;
    }
  }
  return FProperties.Header;
}

// With a limit of 40 and a text of 100 characters, the pixel width of the first 40 becomes the
// wrapping width. Otherwise 0 leaves the width to ShowHint.
void TcxHelpHint::Click() {
  int width = 0;
  if (FProperties.GetMaxStringLenType == gmlByMaxHintStringLen &&
      FProperties.HelpText.size() > FProperties.MaxHintStringLen)
    width = FHintWnd->Text()->fontMetrics().horizontalAdvance(
        FProperties.HelpText.left(FProperties.MaxHintStringLen));
  const QPoint corner = mapToGlobal(QPoint(0, height()));
  FHintWnd->ShowHint(corner.x(), corner.y(), width, FProperties.HelpText, HintCaption());
}

void TcxHelpHint::CloseAllHints() {
  for (TcxHelpHint *hint : HintList())
    if (hint->FHintWnd->HintShowed())
      hint->FHintWnd->HideHint();
}

void TcxHelpHint::paintEvent(QPaintEvent *) {
  QPainter p(this);
  p.setRenderHint(QPainter::Antialiasing);
  const QColor ring = FActivePicture ? QColor(0, 102, 204) : palette().color(QPalette::Mid);
  p.setPen(QPen(ring, 1.5));
  p.setBrush(FActivePicture ? QColor(225, 238, 252) : palette().color(QPalette::Base));
  // The 1.5 pen reaches 0.75 beyond the ellipse, from 0.25 to 15.75, and so stays inside the 16
  // pixels.
  p.drawEllipse(QRectF(1, 1, 14, 14));
  QFont font = this->font();
  font.setBold(true);
  font.setPixelSize(11);
  p.setFont(font);
  p.setPen(ring);
  p.drawText(rect(), Qt::AlignCenter, QStringLiteral("?"));
}

void TcxHelpHint::mouseReleaseEvent(QMouseEvent *event) {
  // A press dragged off the control before the release opens nothing.
  if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint())) {
    // Closing must come first, or it would hide the balloon just opened.
    CloseAllHints();
    Click();
  }
}

void TcxHelpHint::enterEvent(QEnterEvent *) {
  FActivePicture = true;
  update();
}

void TcxHelpHint::leaveEvent(QEvent *) {
  FActivePicture = false;
  update();
}
