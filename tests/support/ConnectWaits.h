#pragma once

// For the tests of connects that wait for a server off the window's thread:
// a server that keeps silent after the TCP connect, and the count of the
// connects that have ended.

#include "dataaccess/components/ZTransact.h"
#include "dataaccess/direct/ZDirMySql.h"
#include "foundation/forms/krDialogs.h"
#include "shell/WaitingFm.h"

#include <gtest/gtest.h>

#include <QPushButton>
#include <QTimer>
#include <QWidget>

#include <QHostAddress>
#include <QMetaObject>
#include <QPointer>
#include <QTcpServer>
#include <QTcpSocket>
#include <QThread>

#include <atomic>
#include <functional>

namespace tessaly::test {

// The connects of the sessions that have ended (the connection monitor's
// CONNECT lines), also those of attempts that ended on their own threads.
class TConnectsSeen {
public:
  TConnectsSeen() {
    FMonitor.OnMonitorEvent = [this](const QString &sql, const QString &, const QString &,
                                     bool started, double, int, int) {
      if (!started && sql.startsWith(QLatin1String("CONNECT")))
        ++FEnded;
    };
    MonitorList()->AddMonitor(&FMonitor);
  }
  ~TConnectsSeen() { MonitorList()->DeleteMonitor(&FMonitor); }
  int Ended() const { return FEnded.load(); }

private:
  TZMonitor FMonitor;
  std::atomic<int> FEnded{0};
};

// A server of a port of its own: the connections it is told to pass on go
// to the real server, every later one it takes and never answers. It serves
// on a thread of its own, so that it passes connections on also while the
// window's thread waits.
class TRelayThenSilentServer {
public:
  // Passes on all connections until SetRelayed says otherwise.
  TRelayThenSilentServer(const QString &host, int port) : FHost(host), FPort(port) {
    FThread.start();
    FServer = new QTcpServer;
    FServer->moveToThread(&FThread);
    QMetaObject::invokeMethod(
        FServer,
        [this] {
          QObject::connect(FServer, &QTcpServer::newConnection, FServer, [this] { Take(); });
          FServer->listen(QHostAddress::LocalHost);
          FListenPort = FServer->serverPort();
        },
        Qt::BlockingQueuedConnection);
  }
  ~TRelayThenSilentServer() {
    QMetaObject::invokeMethod(
        FServer, [this] { delete FServer; }, Qt::BlockingQueuedConnection);
    FThread.quit();
    FThread.wait();
  }
  int Port() const { return FListenPort; }
  // The next `count` connections are passed on, the later ones kept silent;
  // a negative count passes all on.
  void SetRelayed(int count) { FRelayed = count; }
  // The connections kept silent so far.
  int Silent() const { return FSilent; }
  // The silent connections still open (not dropped, not closed by the client).
  int SilentOpen() {
    int open = 0;
    QMetaObject::invokeMethod(
        FServer,
        [this, &open] {
          for (QObject *child : FServer->children())
            if (auto *socket = qobject_cast<QTcpSocket *>(child);
                socket && socket->property("silent").toBool() &&
                socket->state() == QAbstractSocket::ConnectedState)
              ++open;
        },
        Qt::BlockingQueuedConnection);
    return open;
  }
  // Closes the silent connections: a client still waiting sees the end.
  void Drop() {
    QMetaObject::invokeMethod(
        FServer,
        [this] {
          for (QObject *child : FServer->children())
            if (auto *socket = qobject_cast<QTcpSocket *>(child);
                socket && socket->property("silent").toBool())
              socket->deleteLater();
        },
        Qt::BlockingQueuedConnection);
  }

  // Passes the silent connections still open on to the real server after
  // all: a client that waited for them goes on. They count as silent until
  // they end.
  void PassOnSilent() {
    QMetaObject::invokeMethod(
        FServer,
        [this] {
          for (QObject *child : FServer->children())
            if (auto *socket = qobject_cast<QTcpSocket *>(child);
                socket && socket->property("silent").toBool() &&
                !socket->property("passed").toBool() &&
                socket->state() == QAbstractSocket::ConnectedState) {
              socket->setProperty("passed", true);
              Relay(socket);
            }
        },
        Qt::BlockingQueuedConnection);
  }

  // Closes the silent connections once `ms` have passed, on the server's
  // own thread: a client that waits without a time limit of its own ends
  // there also while the window's thread waits for it.
  void DropAfter(int ms) {
    QMetaObject::invokeMethod(
        FServer,
        [this, ms] {
          QTimer::singleShot(ms, FServer, [this] {
            for (QObject *child : FServer->children())
              if (auto *socket = qobject_cast<QTcpSocket *>(child);
                  socket && socket->property("silent").toBool())
                socket->deleteLater();
          });
        },
        Qt::BlockingQueuedConnection);
  }

private:
  void Take() {
    while (QTcpSocket *socket = FServer->nextPendingConnection()) {
      socket->setParent(FServer);
      if (FRelayed == 0) {
        socket->setProperty("silent", true);
        ++FSilent;
        continue;
      }
      if (FRelayed > 0)
        --FRelayed;
      Relay(socket);
    }
  }
  // Passes the socket's connection on to the real server.
  void Relay(QTcpSocket *socket) {
    auto *upstream = new QTcpSocket(socket);
    QObject::connect(socket, &QTcpSocket::readyRead, upstream,
                     [socket, upstream] { upstream->write(socket->readAll()); });
    QObject::connect(upstream, &QTcpSocket::readyRead, socket,
                     [socket, upstream] { socket->write(upstream->readAll()); });
    QObject::connect(upstream, &QTcpSocket::disconnected, socket,
                     [socket] { socket->disconnectFromHost(); });
    QObject::connect(socket, &QTcpSocket::disconnected, socket, [socket, upstream] {
      upstream->disconnectFromHost();
      socket->deleteLater();
    });
    upstream->connectToHost(FHost, quint16(FPort));
    // what the client sent while it was kept silent
    if (socket->bytesAvailable() > 0)
      upstream->write(socket->readAll());
  }

  QString FHost;
  int FPort;
  QThread FThread;
  QTcpServer *FServer = nullptr;
  int FListenPort = 0;
  std::atomic<int> FRelayed{-1};
  std::atomic<int> FSilent{0};
};

// The waiting panel with Cancel that shows in the window while it waits for
// a server (the last one found), or null.
inline TWaitingFrame *
ShownWaitingPanel(const QWidget *window,
                  Qt::FindChildOptions options = Qt::FindChildrenRecursively) {
  TWaitingFrame *shown = nullptr;
  for (TWaitingFrame *panel : window->findChildren<TWaitingFrame *>(QString(), options))
    if (panel->Stoppable() && panel->Started() && panel->isVisible())
      shown = panel;
  return shown;
}

// Watches a window while a connect of the user's runs in it: the turns of
// the event loop, the caption of the waiting panel with Cancel, Cancel
// pressed once `cancelWhen` holds (when given), and the message boxes shown
// (each answered with Cancel, or with the next of Answers while there are
// any) with the turns counted at the first after the answered ones. Cancels
// any panel still waiting after two minutes, so that an attempt that never
// ends fails its test instead of hanging it (Guarded).
class TPanelWatch {
public:
  explicit TPanelWatch(QWidget *window, std::function<bool()> cancelWhen = {})
      : FWindow(window), FCancelWhen(std::move(cancelWhen)) {
    QObject::connect(&FTicker, &QTimer::timeout, [this] {
      ++FTicks;
      if (TWaitingFrame *panel =
              ShownWaitingPanel(FWindow, ConnectPanelsOnly ? Qt::FindDirectChildrenOnly
                                                           : Qt::FindChildrenRecursively)) {
        if (Caption.isEmpty())
          SavePicture();
        Caption = panel->Message();
        if (FCancelWhen && !Cancelled && FCancelWhen()) {
          Cancelled = true;
          panel->buCancel()->click();
        }
      }
    });
    FTicker.start(10);
    FGuard.setSingleShot(true);
    QObject::connect(&FGuard, &QTimer::timeout, [this] {
      for (TWaitingFrame *panel : FWindow->findChildren<TWaitingFrame *>())
        if (panel->Stoppable() && panel->Started()) {
          Guarded = true;
          panel->buCancel()->click();
        }
    });
    FGuard.start(120000);
    SetDialogRunHook([this](QDialog *box) {
      auto *form = qobject_cast<TMessageForm *>(box);
      const QString text = form ? form->Model().Message : box->windowTitle();
      int answer = mrCancel;
      if (!Answers.isEmpty()) {
        answer = Answers.takeFirst();
        Answered << text;
        FTicksAtAnswer = FTicks;
        if (OnAnswer)
          OnAnswer();
      } else {
        Shown << text;
        if (TicksAtTheBox < 0)
          TicksAtTheBox = FTicks - FTicksAtAnswer;
      }
      QMetaObject::invokeMethod(
          box, [box, answer] { box->done(answer); }, Qt::QueuedConnection);
    });
  }
  // The window with its panel, once, where pictures are asked for.
  void SavePicture() const {
    const QString dir = qEnvironmentVariable("TESSALY_SCREENSHOT_DIR");
    if (!dir.isEmpty())
      FWindow->grab().save(dir + QStringLiteral("/waiting-") +
                           QLatin1String(FWindow->metaObject()->className()) +
                           QStringLiteral(".png"));
  }
  // The dialog hook goes with the watch: install the test's own again after.
  ~TPanelWatch() { Stop(); }
  void Stop() {
    FTicker.stop();
    FGuard.stop();
    SetDialogRunHook({});
  }
  // What the user saw of a connect that waited for a silent server: its
  // panel with the caption, and either the error of the connect (with the
  // text), shown while the window ran its events, or nothing after Cancel.
  void ExpectTheWait(bool cancel, const QString &caption, const QString &error) const {
    EXPECT_FALSE(Guarded);
    EXPECT_TRUE(Caption.startsWith(caption)) << Caption.toStdString();
    if (cancel) {
      EXPECT_TRUE(Cancelled);
      EXPECT_TRUE(Shown.isEmpty()) << Shown.join(QLatin1Char('|')).toStdString();
    } else {
      ASSERT_FALSE(Shown.isEmpty());
      EXPECT_TRUE(Shown.at(0).contains(error)) << Shown.at(0).toStdString();
      EXPECT_GT(TicksAtTheBox, 0); // the window ran its events while it waited
    }
  }

  // The answers of the first boxes (a question before the connect); their
  // texts go to Answered, not to Shown.
  QList<int> Answers;
  QStringList Answered;
  // Called as each of them is answered (the server may go silent then).
  std::function<void()> OnAnswer;
  // Only the panels a connect puts over the window count, not the window's
  // own ones (a running analysis with its Cancel).
  bool ConnectPanelsOnly = false;
  QString Caption;
  QStringList Shown;
  int TicksAtTheBox = -1;
  bool Cancelled = false;
  bool Guarded = false;

private:
  QWidget *FWindow;
  std::function<bool()> FCancelWhen;
  QTimer FTicker, FGuard;
  int FTicks = 0;
  int FTicksAtAnswer = 0;
};

} // namespace tessaly::test
