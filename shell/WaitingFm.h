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

protected:
  void resizeEvent(QResizeEvent *event) override;

private:
  void FrameResize();

  QFrame *FgbMessage;
  QLabel *FlaMessage;
  QPushButton *FbuCancel;
  TBgAnimate *FRefreshAVI;
  bool FStoppable = false;
  bool FStarted = false;
  bool FIsCanceled = false;
};
