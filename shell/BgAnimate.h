#pragma once

#include <QColor>
#include <QPixmap>
#include <QTimer>
#include <QWidget>

// The busy animation: the frames of a picture strip (square frames side by
// side) shown one after the other at a rate of 20 to 1000 ms. The frames
// step on a timer of the GUI thread: a control is only ever painted there.
class TBgAnimate : public QWidget {
  Q_OBJECT
public:
  explicit TBgAnimate(QWidget *parent = nullptr);
  ~TBgAnimate() override;

  // Loads the frames from a program picture ("ANIMATION"); a running
  // animation pauses meanwhile and goes on at the same frame.
  void LoadAVI(const QString &resourceName);
  void Start();
  void Stop();
  bool Running() const { return FTimer.isActive(); }
  int Rate() const { return FRate; }
  // Clamped to 20..1000 ms; shows a frame at once.
  void SetRate(int milliseconds);
  QColor Background() const { return FBackground; }
  void SetBackground(const QColor &color);

  int SpriteCount() const { return FSpriteCount; }
  int SpriteIndex() const { return FSpriteIndex; }
  QString AviResName() const { return FAviResName; }
  const QPixmap &Sprites() const { return FSprites; }
  // Advances to the next frame (what the timer does).
  void Step();

  QSize sizeHint() const override;

protected:
  void paintEvent(QPaintEvent *event) override;

private:
  void BuildSprites();

  int FRate = 100;
  QPixmap FPicture;
  QPixmap FSprites;
  int FSide = 0;
  int FSpriteCount = 0;
  int FSpriteIndex = 0;
  QString FAviResName;
  QColor FBackground;
  QTimer FTimer;
};
