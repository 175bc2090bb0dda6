/*
 * Plays a strip of square frames as an endless loop. LoadAVI cuts the strip into frames, the timer
 * calls Step to move the index, and paintEvent draws the frame at that index. Stopping keeps the
 * index, while Start begins again at frame 0.
 */
#include "shell/BgAnimate.h"

#include "platform/ui/ImageList.h"

#include <QPainter>

#include <algorithm>

TBgAnimate::TBgAnimate(QWidget *parent) : QWidget(parent), FBackground(palette().window().color()) {
  setAttribute(Qt::WA_OpaquePaintEvent, false);
  FTimer.setInterval(FRate);
  connect(&FTimer, &QTimer::timeout, this, &TBgAnimate::Step);
}

TBgAnimate::~TBgAnimate() {
  Stop();
}

QSize TBgAnimate::sizeHint() const {
  return FSide > 0 ? QSize(FSide, FSide) : QSize(33, 33);
}

void TBgAnimate::LoadAVI(const QString &resourceName) {
  FAviResName = resourceName;
  const bool running = FTimer.isActive();
  FTimer.stop(); // paused while the frames change
  FPicture = LoadResourcePixmap(resourceName);
  BuildSprites();
  if (FSide > 0)
    setFixedSize(FSide, FSide);
  // The index is kept if the new strip still has that frame.
  if (FSpriteIndex >= std::max(FSpriteCount, 1))
    FSpriteIndex = 0;
  if (running)
    FTimer.start();
  update();
}

void TBgAnimate::BuildSprites() {
  if (FPicture.isNull() || FPicture.height() == 0) {
    FSprites = QPixmap();
    FSide = 0;
    FSpriteCount = 0;
    return;
  }
  // The height is the frame's side: a strip of 330 by 33 holds ten frames, and a remainder too
  // narrow for a frame is dropped.
  FSide = FPicture.height();
  FSpriteCount = FPicture.width() / FSide;
  QPixmap sprites(FSpriteCount * FSide, FSide);
  // Transparent parts of the strip show this colour, so SetBackground has to build the sprites
  // again.
  sprites.fill(FBackground);
  QPainter p(&sprites);
  p.drawPixmap(0, 0, FPicture);
  FSprites = sprites;
}

void TBgAnimate::SetBackground(const QColor &color) {
  if (color == FBackground)
    return;
  FBackground = color;
  if (!FAviResName.isEmpty())
    BuildSprites();
  update();
}

void TBgAnimate::SetRate(int milliseconds) {
  FRate = std::clamp(milliseconds, 20, 1000);
  FTimer.setInterval(FRate);
  update();
}

void TBgAnimate::Start() {
  if (FTimer.isActive())
    return;
  FSpriteIndex = 0;
  FTimer.start();
  update();
}

void TBgAnimate::Stop() {
  if (!FTimer.isActive())
    return;
  FTimer.stop();
  update();
}

void TBgAnimate::Step() {
  if (FSpriteCount > 0)
    FSpriteIndex = (FSpriteIndex + 1) % FSpriteCount;
  update();
}

void TBgAnimate::paintEvent(QPaintEvent *) {
  QPainter p(this);
  p.fillRect(rect(), FBackground);
  if (FSprites.isNull() || FSpriteCount == 0)
    return;
  // With a side of 33, frame 3 is copied from x = 99.
  p.drawPixmap(QRect(0, 0, FSide, FSide), FSprites, QRect(FSide * FSpriteIndex, 0, FSide, FSide));
}
