#pragma once

#include <QObject>
#include <QPoint>
#include <QPointer>
#include <QString>
#include <QVariant>
#include <QWidget>

#include <functional>

// What a show-hint handler sees of a hint about to show and may change: the
// place, the text, how long it stays, and a window of its own to show in
// place of the standard tooltip.
struct THintInfo {
  QWidget *HintControl = nullptr;
  QPoint HintPos; // screen coordinates
  QString HintStr;
  int HideTimeout = 0; // milliseconds; 0 keeps the tooltip's own
  QVariant HintData;
  QWidget *HintWindow = nullptr;
};

// The program's hint hook: one show-hint handler at a time, which controls
// replace and restore as a chain (a handler that is not for them passes the
// call to the one it replaced). The owner names the object a handler belongs
// to, so that a control can find its place in the chain.
class TApplicationHint : public QObject {
  Q_OBJECT
public:
  struct THandler {
    QObject *Owner = nullptr;
    std::function<void(THintInfo &Info, bool &CanShow)> Call;
    explicit operator bool() const { return static_cast<bool>(Call); }
  };

  static TApplicationHint *Instance();

  const THandler &OnShowHint() const { return FOnShowHint; }
  void SetOnShowHint(const THandler &Handler) { FOnShowHint = Handler; }

  // Shows a hint for the control at a screen point: the handler may change it
  // or refuse it; a handler's own window is shown there, else the tooltip.
  void ActivateHint(QWidget *Control, const QPoint &ScreenPos, const QString &Text,
                    const QVariant &Data = QVariant());
  // Hides the hint that shows, if any.
  void CancelHint();
  // The handler's window that shows now (nullptr for none or the tooltip).
  QWidget *HintWindow() const { return FHintWindow; }

private:
  THandler FOnShowHint;
  QPointer<QWidget> FHintWindow;
  int FShowCount = 0;
};
