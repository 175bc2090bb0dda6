#pragma once

#include <QWidget>

#include <functional>

class QLabel;
class QPushButton;
class QFrame;
class TBgAnimate;

// The progress panel of long-running windows: the animation, a message and,
// when the work can be stopped, a Cancel button. Started it comes to the
// front of its parent; stopped it goes to the back.
class TWaitingFrame : public QWidget {
  Q_OBJECT
public:
  explicit TWaitingFrame(QWidget *parent = nullptr);

  void Start();
  void Start(const QString &message);
  // Shows a message without the animation and without Cancel.
  void Info(const QString &message);
  void Stop();
  void buCancelClick();

  bool Stoppable() const { return FStoppable; }
  // A change while started shows the texts of the new state at once.
  void SetStoppable(bool value);
  bool IsCanceled() const { return FIsCanceled; }
  bool Started() const { return FStarted; }
  QString Message() const;
  QPushButton *buCancel() const { return FbuCancel; }
  TBgAnimate *Animation() const { return FRefreshAVI; }
  QFrame *MessageBox() const { return FgbMessage; }

  std::function<void(TWaitingFrame *frame)> OnCancel;

  // High enough for the animation, the message at the frame's width and,
  // when shown, Cancel: a layout that holds the frame shows them whole.
  QSize sizeHint() const override;
  bool hasHeightForWidth() const override { return true; }
  int heightForWidth(int width) const override;

protected:
  void resizeEvent(QResizeEvent *event) override;

private:
  void FrameResize();
  QSize MessageBoxSize(int frameWidth) const;

  QFrame *FgbMessage;
  QLabel *FlaMessage;
  QPushButton *FbuCancel;
  TBgAnimate *FRefreshAVI;
  bool FStoppable = false;
  bool FStarted = false;
  bool FIsCanceled = false;
};
