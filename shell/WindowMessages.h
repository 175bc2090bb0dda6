#pragma once

#include <QCoreApplication>
#include <QEvent>
#include <QVariant>

// The private messages the windows of the framework send each other,
// delivered as events of type QEvent::User + the message number.
enum TWindowMessage : int {
  wmChildWindowsChanged = 0x466, // main window: decide again whether the desktop panel shows
  wmCurrentDatabaseChanged = 0x467,
  wmRunEditorDataCommand = 0x468,
  wmWindowBarButton = 0x469,   // main window: add (1) or remove (2) a window-bar button
  wmFormatMainCaption = 0x46A, // main window: format the caption again
  wmObjectRenamed = 0x472,
  wmWindowListChanged = 0x476, // explorer: 0x2200 removed, 0x2300 added or rebound, 0x2400 repaint
  wmArrangeToolbars = 0x479,
  wmWindowSwitcher = 0x47D,
  wmExternalValue = 0xB065, // a child window: a text (first parameter non-zero) or a value
  wmExplorerCommand = 0xB205,
  wmDownloadProgress = 1800
};

constexpr int wlcWindowRemoved = 0x2200;
constexpr int wlcWindowAdded = 0x2300;
constexpr int wlcRepaintCaptions = 0x2400;

class TWindowMessageEvent : public QEvent {
public:
  TWindowMessageEvent(int message, qintptr wParam = 0, qintptr lParam = 0,
                      const QVariant &data = QVariant())
      : QEvent(Type(message)), FMessage(message), FWParam(wParam), FLParam(lParam), FData(data) {}

  static QEvent::Type Type(int message) { return QEvent::Type(QEvent::User + message); }
  static bool Is(const QEvent *event, int message) { return event->type() == Type(message); }

  int Message() const { return FMessage; }
  qintptr WParam() const { return FWParam; }
  qintptr LParam() const { return FLParam; }
  // What a pointer parameter carried (a text, an object).
  const QVariant &Data() const { return FData; }

private:
  int FMessage;
  qintptr FWParam;
  qintptr FLParam;
  QVariant FData;
};

// Queued delivery (the receiver sees it after the sender's handler returned).
inline void PostWindowMessage(QObject *target, int message, qintptr wParam = 0, qintptr lParam = 0,
                              const QVariant &data = QVariant()) {
  if (target)
    QCoreApplication::postEvent(target, new TWindowMessageEvent(message, wParam, lParam, data));
}

// Immediate delivery; true when the receiver accepted the message.
inline bool SendWindowMessage(QObject *target, int message, qintptr wParam = 0, qintptr lParam = 0,
                              const QVariant &data = QVariant()) {
  if (!target)
    return false;
  TWindowMessageEvent event(message, wParam, lParam, data);
  event.setAccepted(false);
  QCoreApplication::sendEvent(target, &event);
  return event.isAccepted();
}
