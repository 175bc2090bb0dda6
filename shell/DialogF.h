#pragma once

#include "shell/BaseF.h"

#include <QList>
#include <QPixmap>
#include <QPointer>
#include <QTimer>

class TFormStorage;

// How the found-option mark is placed at a control.
enum TFoundMarkKind { fmkLeftOf, fmkCentered, fmkLeftEdge, fmkAtItem };

// The top left of the mark inside the control: left of it, centred, at its
// left edge, or at one item (its left and top inside the control).
QPoint FoundMarkOffset(TFoundMarkKind kind, QSize control, QSize image, QPoint item = QPoint());

// The short animation that points at a found option: a see-through window
// above the control showing the frames 1, 2, 3, 4, 3, 2 twice, 100 ms
// each, then gone (the screen is as before). It runs on the GUI thread's
// timer, so the dialog stays responsive meanwhile.
class TFoundMarkAnimation : public QWidget {
  Q_OBJECT
public:
  TFoundMarkAnimation(const QList<QPixmap> &frames, const QPoint &globalPos);

  static const QList<int> &FrameOrder();
  void Start();
  // Shows the next frame; false once all frames were shown (the window closes).
  bool Step();
  int StepCount() const { return FStep; }
  int CurrentFrame() const;
  bool Running() const { return FTimer.isActive(); }

Q_SIGNALS:
  void Finished();

protected:
  void paintEvent(QPaintEvent *event) override;

private:
  QList<QPixmap> FFrames;
  QTimer FTimer;
  int FStep = -1;
};

// The base of modal dialogs: stored size and position (for dialogs that
// name a section), and the pointer at one control that the option search
// asks for.
class TfmDialog : public TBaseForm {
  Q_OBJECT
public:
  explicit TfmDialog(QWidget *owner = nullptr);

  QWidget *FocusedControl() const { return FFocusedControl; }
  void SetFocusedControl(QWidget *control) { FFocusedControl = control; }
  int FocusedGroupIndex() const { return FFocusedGroupIndex; }
  void SetFocusedGroupIndex(int index) { FFocusedGroupIndex = index; }

  virtual QString GetSettingsKey() const;
  // Empty here: dialogs that keep their placement name a section.
  virtual QString GetSettingsSection(int index) const;
  void DoLoadSettings() override;
  void DoSaveSettings() override;

  // Starts the timer that points at the focused control (when not running).
  void PrepareSplash();
  void SplashTimerTimer();
  void ShowFoundControl(QWidget *control);
  void PlayFoundMark(QWidget *control, TFoundMarkKind kind, int top, int left);

  TFormStorage *FormStorage() const { return FFormStorage; }
  QTimer *SplashTimer() const { return FSplashTimer; }
  const QList<QPixmap> &FindImages() const { return FFindImages; }
  TFoundMarkAnimation *FoundMark() const { return FFoundMark; }

  void reject() override;

protected:
  void FormCreate() override;
  void FormDestroy() override;

private:
  TFormStorage *FFormStorage;
  QTimer *FSplashTimer;
  QPointer<QWidget> FFocusedControl;
  int FFocusedGroupIndex = -1;
  QList<QPixmap> FFindImages;
  QPointer<TFoundMarkAnimation> FFoundMark;
};
