#pragma once

// Watches a window while a statement of the user's runs in it off the
// window's thread: when its waiting panel with Cancel shows, the caption is
// kept, a picture of the window taken (once, where pictures are asked for),
// a close of the window tried (whether it stayed open is kept) and the
// panel's Cancel pressed.

#include "shell/WaitingFm.h"

#include "tests/support/Screenshots.h"

#include <QPointer>
#include <QPushButton>
#include <QTimer>
#include <QWidget>

class TStatementWaitWatch {
public:
  TStatementWaitWatch(QWidget *window, const QString &shot) : FWindow(window), FShot(shot) {
    QObject::connect(&FTicker, &QTimer::timeout, [this] {
      if (!FWindow)
        return;
      for (TWaitingFrame *panel : FWindow->findChildren<TWaitingFrame *>())
        if (panel->isVisible() && panel->Started() && panel->Stoppable()) {
          PanelSeen = true;
          Caption = panel->Message();
          if (!FShot.isEmpty())
            tessaly::test::SaveScreenshots(FWindow, FShot);
          FShot.clear();
          FWindow->close();
          StayedOpen = FWindow && FWindow->isVisible();
          panel->buCancel()->click();
        }
    });
    FTicker.start(20);
  }
  // For the next statement.
  void Reset() {
    PanelSeen = StayedOpen = false;
    Caption.clear();
  }

  bool PanelSeen = false;
  bool StayedOpen = false;
  QString Caption;

private:
  QPointer<QWidget> FWindow;
  QString FShot;
  QTimer FTicker;
};
