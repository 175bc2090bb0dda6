/*
 * Shows a message panel over its parent's other children while work runs, with an animation and an
 * optional Cancel button. Start fills in the texts, raises the panel and sets the started state;
 * Info turns it into a still message; Stop sends it behind its siblings and clears the cancel
 * flag, so IsCanceled has to be read before Stop. The children are placed by hand: MessageBoxSize
 * measures the text, and both FrameResize and heightForWidth build on it.
 */
#include "shell/WaitingFm.h"

#include "foundation/localization/MessageStrings.h"
#include "shell/BgAnimate.h"

#include <QFrame>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include <algorithm>

TWaitingFrame::TWaitingFrame(QWidget *parent)
    : QWidget(parent), FgbMessage(new QFrame(this)), FlaMessage(new QLabel(FgbMessage)),
      FbuCancel(new QPushButton(this)), FRefreshAVI(new TBgAnimate(this)) {
  setObjectName(QStringLiteral("WaitingFrame"));
  setAutoFillBackground(true);
  FgbMessage->setObjectName(QStringLiteral("gbMessage"));
  FgbMessage->setFrameShape(QFrame::StyledPanel);
  FgbMessage->setAutoFillBackground(true);
  FgbMessage->setBackgroundRole(QPalette::Base);
  auto *layout = new QVBoxLayout(FgbMessage);
  layout->setContentsMargins(12, 8, 12, 8);
  FlaMessage->setObjectName(QStringLiteral("laMessage"));
  FlaMessage->setAlignment(Qt::AlignCenter);
  FlaMessage->setWordWrap(true);
  layout->addWidget(FlaMessage);
  FbuCancel->setObjectName(QStringLiteral("buCancel"));
  FbuCancel->setText(GetMessageString(QStringLiteral("sCancelButton"), QStringLiteral("&Cancel")));
  FbuCancel->hide();
  connect(FbuCancel, &QPushButton::clicked, this, &TWaitingFrame::buCancelClick);
  FRefreshAVI->setObjectName(QStringLiteral("RefreshAVI"));
  FRefreshAVI->SetBackground(palette().window().color());
  FRefreshAVI->LoadAVI(QStringLiteral("ANIMATION"));
  FrameResize();
}

QString TWaitingFrame::Message() const {
  return FlaMessage->text();
}

void TWaitingFrame::Start() {
  Start(FStoppable
            ? GetMessageString(QStringLiteral("sPressCancel"),
                               QStringLiteral("Press the Cancel button to stop execution"))
            : GetMessageString(QStringLiteral("sPleaseWait"), QStringLiteral("Please wait...")));
}

void TWaitingFrame::Start(const QString &message) {
  FIsCanceled = false;
  FlaMessage->setText(message);
  FRefreshAVI->show();
  FRefreshAVI->Start();
  if (FStoppable) {
    FbuCancel->setText(
        GetMessageString(QStringLiteral("sCancelButton"), QStringLiteral("&Cancel")));
    FbuCancel->show();
  } else {
    FbuCancel->hide();
  }
  raise();
  FgbMessage->update();
  FStarted = true;
  FrameResize();
  // The text and the button's visibility are settled by now; heightForWidth depends on both, so
  // the layout is asked last.
  updateGeometry();
}

void TWaitingFrame::Info(const QString &message) {
  FStarted = false;
  // A message that ends a wait: the picture of a running wait goes.
  FRefreshAVI->Stop();
  FRefreshAVI->hide();
  FbuCancel->hide();
  FlaMessage->setText(message);
  raise();
  FrameResize();
  updateGeometry();
}

void TWaitingFrame::Stop() {
  lower();
  FbuCancel->hide();
  FStarted = false;
  FIsCanceled = false;
  FRefreshAVI->Stop();
}

void TWaitingFrame::SetStoppable(bool value) {
  if (FStoppable == value)
    return;
  FStoppable = value;
  // Restarting replaces a message passed to Start with the standard text and resets the cancel
  // flag.
  if (FStarted)
    Start();
}

void TWaitingFrame::buCancelClick() {
  if (!FStoppable || !OnCancel)
    return;
  // Set before the call, so the handler already finds IsCanceled true; without a handler the click
  // changes nothing.
  FIsCanceled = true;
  OnCancel(this);
}

void TWaitingFrame::resizeEvent(QResizeEvent *event) {
  QWidget::resizeEvent(event);
  FrameResize();
  // A layout that asked for the height at another width asks again.
  if (height() < heightForWidth(width()))
    updateGeometry();
}

QSize TWaitingFrame::MessageBoxSize(int frameWidth) const {
  const int textWidth = FlaMessage->fontMetrics().horizontalAdvance(FlaMessage->text()) + 40;
  // At least 260 wide, but within the frame less 16: in a frame of 400, a text of 100 gives 260
  // and a text of 500 gives 384, where it wraps. A frame below 16 gives 0, not a negative width.
  const int boxWidth = std::max(0, std::min(frameWidth - 16, std::max(260, textWidth)));
  return {boxWidth, FgbMessage->heightForWidth(boxWidth) > 0 ? FgbMessage->heightForWidth(boxWidth)
                                                             : FgbMessage->sizeHint().height()};
}

int TWaitingFrame::heightForWidth(int frameWidth) const {
  int height = FRefreshAVI->sizeHint().height() + 4 + MessageBoxSize(frameWidth).height() + 4;
  // isHidden tells whether the button itself was hidden, so its height counts even while the frame
  // is not yet on screen.
  if (!FbuCancel->isHidden())
    height += 6 + FbuCancel->sizeHint().expandedTo(QSize(75, 24)).height();
  return height;
}

QSize TWaitingFrame::sizeHint() const {
  // 276 is the least box width of 260 plus the 16 kept free beside it.
  const int frameWidth = width() > 0 ? width() : 276;
  return {MessageBoxSize(frameWidth).width() + 16, heightForWidth(frameWidth)};
}

// With an animation 60 high and a box 40 high, a frame of 400 puts the box at 160, the animation
// at 96 and Cancel at 206; in a frame of 120 the box goes to 64 and the animation to 0.
void TWaitingFrame::FrameResize() {
  // The message box sits in the middle, the animation right above it,
  // Cancel right below it.
  const QSize box = MessageBoxSize(width());
  const QSize anim = FRefreshAVI->sizeHint();
  // in a short window the whole stack moves down as far as it must for the
  // animation to show whole
  const int top = std::max(anim.height() + 4, height() / 2 - box.height());
  FgbMessage->setGeometry((width() - box.width()) / 2, top, box.width(), box.height());
  FRefreshAVI->setGeometry((width() - anim.width()) / 2, top - anim.height() - 4, anim.width(),
                           anim.height());
  const QSize cancel = FbuCancel->sizeHint().expandedTo(QSize(75, 24));
  FbuCancel->setGeometry((width() - cancel.width()) / 2, top + box.height() + 6, cancel.width(),
                         cancel.height());
}
