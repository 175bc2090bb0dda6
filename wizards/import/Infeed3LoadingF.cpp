/*
 * Shows a frameless, application-modal window with a busy bar while a file is read, and passes a
 * cancel request on through the OnCancel callback. The button and the Escape key share one path,
 * and neither closes the window: whoever opened it does that once the reading has ended.
 */
#include "wizards/import/Infeed3LoadingF.h"

#include "wizards/import/ImportEngine.h"

#include <QFontMetrics>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPainter>
#include <QProgressBar>
#include <QPushButton>
#include <QScreen>
#include <QVBoxLayout>

namespace {

// The info line paints itself: the file's text, elided as a path.
class TLoadingInfoBox : public QWidget {
public:
  // Adding the box to the frame's layout makes the frame its parent, so the window is kept
  // separately in FOwner.
  TLoadingInfoBox(TfmInfeed3Loading *owner) : QWidget(owner), FOwner(owner) {
    setObjectName(QStringLiteral("pbLoadingInfo"));
    setMinimumHeight(fontMetrics().height() + 6);
  }

protected:
  // The text is shortened anew at each paint to fit the present width, less 8 pixels that leave a
  // margin of 4 on either side.
  void paintEvent(QPaintEvent *) override {
    QPainter p(this);
    p.setPen(palette().color(QPalette::WindowText));
    p.drawText(rect(), Qt::AlignCenter, FOwner->ShownText(width() - 8));
  }

private:
  TfmInfeed3Loading *FOwner;
};

} // namespace

TfmInfeed3Loading::TfmInfeed3Loading(QWidget *owner, const QString &text)
    : QDialog(owner, Qt::Dialog | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint),
      FLoadingInfo(text) {
  setObjectName(QStringLiteral("fmInfeed3Loading"));
  setWindowModality(Qt::ApplicationModal);
  auto *frame = new QFrame(this);
  frame->setFrameShape(QFrame::StyledPanel);
  frame->setFrameShadow(QFrame::Raised);
  auto *outer = new QVBoxLayout(this);
  outer->setContentsMargins(0, 0, 0, 0);
  outer->addWidget(frame);
  auto *layout = new QVBoxLayout(frame);
  FlaLoading = new QLabel(ImportMessage("sLoading", "Loading..."), frame);
  FlaLoading->setObjectName(QStringLiteral("laLoading_01"));
  QFont bold = FlaLoading->font();
  bold.setBold(true);
  FlaLoading->setFont(bold);
  FlaLoading->setAlignment(Qt::AlignCenter);
  layout->addWidget(FlaLoading);
  FpbLoadingInfo = new TLoadingInfoBox(this);
  layout->addWidget(FpbLoadingInfo);
  FAnimate = new QProgressBar(frame);
  FAnimate->setObjectName(QStringLiteral("Animate1"));
  FAnimate->setRange(0, 0); // busy: the readers cannot tell how far they are
  FAnimate->setTextVisible(false);
  layout->addWidget(FAnimate);
  auto *buttons = new QHBoxLayout;
  buttons->addStretch(1);
  FbuCancel = new QPushButton(ImportMessage("sCancel", "Cancel"), frame);
  FbuCancel->setObjectName(QStringLiteral("buCancel"));
  buttons->addWidget(FbuCancel);
  buttons->addStretch(1);
  layout->addLayout(buttons);
  connect(FbuCancel, &QPushButton::clicked, this, [this] {
    // Disabling the button first lets a cancel be reported once only; keyPressEvent checks the
    // same state. An empty OnCancel is skipped, as calling it would throw.
    FbuCancel->setEnabled(false);
    if (OnCancel)
      OnCancel();
  });
  // The width is 56 times that of an "x" but at least 360: 7 pixels give 392, while 6 give 336 and
  // so 360.
  resize(std::max(360, fontMetrics().horizontalAdvance(QLatin1Char('x')) * 56),
         sizeHint().height());
}

QString TfmInfeed3Loading::ShownText(int width) const {
  // A box narrower than its margin would ask for a negative width, which counts as 0.
  return fontMetrics().elidedText(FLoadingInfo, Qt::ElideLeft, std::max(0, width));
}

void TfmInfeed3Loading::keyPressEvent(QKeyEvent *event) {
  // Escape cancels the reading as the button does; the window itself goes
  // when the reading has ended.
  if (event->key() == Qt::Key_Escape) {
    // Returning without QDialog's handler matters, as that would reject the dialog and hide it
    // during the reading.
    if (FbuCancel->isEnabled())
      FbuCancel->click();
    return;
  }
  QDialog::keyPressEvent(event);
}

TfmInfeed3Loading *ShowImportLoadingWindow(QWidget *owner, const QString &text) {
  auto *window = new TfmInfeed3Loading(owner, text);
  // Without an owner the primary screen is used, and with no screen at all the window is not
  // moved. Subtracting the window's own centre from the screen's gives its top left corner.
  if (QScreen *screen = owner && owner->screen() ? owner->screen() : QGuiApplication::primaryScreen())
    window->move(screen->availableGeometry().center() - window->rect().center());
  window->show();
  return window;
}
