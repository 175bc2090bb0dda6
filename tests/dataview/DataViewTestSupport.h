#pragma once

// What the data frame tests share: a connected model of a scratch database
// on the sandbox server, owner windows of the object types the frame asks
// about, a timer module, the dialogs the frame shows (recorded and answered),
// the statements every session sent (through the statement monitor) and a
// `mariadb` client session of its own to look at the server from outside.

#include "dataview/MyDataFm.h"
#include "dataview/TimerDm.h"
#include "platform/ui/DataGrid.h"

#include "dataaccess/components/ZTransact.h"
#include "dataaccess/dataset/ZMySqlQuery.h"
#include "dataaccess/direct/ZDirMySql.h"
#include "dataaccess/direct/ZMySqlTr.h"
#include "foundation/forms/krDialogs.h"
#include "metadata/MySQLMeta.h"
#include "shell/BaseChildF.h"

#include "tests/support/TestServer.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QCoreApplication>
#include <QDialog>
#include <QElapsedTimer>
#include <QLabel>
#include <QMutex>
#include <QProcess>
#include <QPushButton>
#include <QTest>
#include <QThread>
#include <QTimer>

#include <deque>
#include <functional>
#include <memory>

namespace dataview_test {

inline std::string S(const QString &s) {
  return s.toStdString();
}

// A child window of an object type: 1 table, 30 view, 8 procedure.
class TfmTypedChild : public TfmBaseChild {
public:
  explicit TfmTypedChild(int type) : FType(type) {}
  int ObjectType() const override { return FType; }

private:
  int FType;
};

// Runs the event loop until the condition holds or the time is up.
inline bool WaitUntil(const std::function<bool()> &condition, int ms = 15000) {
  QElapsedTimer t;
  t.start();
  while (!condition()) {
    if (t.elapsed() > ms)
      return false;
    QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QThread::msleep(5);
  }
  return true;
}

// Ctrl+Enter in a grid, as a user posts the row in edit there (a row stays
// in edit across its cells until it is left or posted).
inline void PostWithCtrlEnter(QWidget *Grid) {
  // A cell's editor ends on a queued call after its key.
  QCoreApplication::processEvents();
  Grid->setFocus();
  QTest::keyClick(Grid, Qt::Key_Return, Qt::ControlModifier);
  QCoreApplication::processEvents();
}

// Records every dialog the frame runs (its texts) and answers it: with the
// next queued answer (a result, or a button caption to click), else OK.
class TDialogLog {
public:
  struct TAnswer {
    int Result = mrOk;
    QString Click;
    std::function<void(QDialog *)> Before;
  };
  TDialogLog() {
    SetDialogRunHook([this](QDialog *dialog) {
      QStringList texts;
      for (QLabel *label : dialog->findChildren<QLabel *>())
        if (!label->text().isEmpty())
          texts << label->text();
      QStringList buttons;
      for (QPushButton *b : dialog->findChildren<QPushButton *>())
        buttons << b->text();
      Shown << texts.join(QLatin1Char('|'));
      Buttons << buttons;
      TAnswer answer;
      if (!Answers.empty()) {
        answer = Answers.front();
        Answers.pop_front();
      }
      QTimer::singleShot(0, dialog, [dialog, answer] {
        if (answer.Before)
          answer.Before(dialog);
        if (!answer.Click.isEmpty()) {
          for (QPushButton *b : dialog->findChildren<QPushButton *>())
            if (b->text() == answer.Click) {
              b->click();
              return;
            }
        }
        dialog->done(answer.Result);
      });
    });
  }
  ~TDialogLog() { SetDialogRunHook(nullptr); }
  void Answer(int result) { Answers.push_back({result, QString(), nullptr}); }
  void Click(const QString &caption, std::function<void(QDialog *)> before = nullptr) {
    Answers.push_back({mrNone, caption, std::move(before)});
  }
  QStringList Shown;
  QList<QStringList> Buttons;
  std::deque<TAnswer> Answers;
};

// Every statement any session of this process sent, from any thread.
class TStatementLog {
public:
  TStatementLog() {
    FMonitor.OnMonitorEvent = [this](const QString &sql, const QString &result,
                                     const QString &ident, bool started, double, int, int) {
      if (!started)
        return;
      QMutexLocker lock(&FLock);
      FSql << sql;
      FIdent << ident;
      Q_UNUSED(result);
    };
    MonitorList()->AddMonitor(&FMonitor);
  }
  ~TStatementLog() { MonitorList()->DeleteMonitor(&FMonitor); }
  QStringList Sql() const {
    QMutexLocker lock(&FLock);
    return FSql;
  }
  // The statements that contain the text, with the session each ran on.
  QStringList Matching(const QString &part, QStringList *sessions = nullptr) const {
    QMutexLocker lock(&FLock);
    QStringList result;
    for (int i = 0; i < FSql.size(); ++i)
      if (FSql[i].contains(part, Qt::CaseInsensitive)) {
        result << FSql[i];
        if (sessions)
          *sessions << FIdent[i];
      }
    return result;
  }
  void Clear() {
    QMutexLocker lock(&FLock);
    FSql.clear();
    FIdent.clear();
  }

private:
  TZMonitor FMonitor;
  mutable QMutex FLock;
  QStringList FSql, FIdent;
};

// One query through the `mariadb` client program: the rows tab-separated,
// one line each.
inline QStringList ClientQuery(const tessaly::test::MySqlServer &server, const QString &sql) {
  QProcess p;
  QStringList args{
      QStringLiteral("-h"), server.Host, QStringLiteral("-P"), QString::number(server.Port),
      QStringLiteral("-u"), server.User, QStringLiteral("-N"), QStringLiteral("-B"),
      QStringLiteral("-e"), sql};
  QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
  env.insert(QStringLiteral("MYSQL_PWD"), server.Password);
  p.setProcessEnvironment(env);
  p.start(QStringLiteral("mariadb"), args);
  if (!p.waitForFinished(30000))
    return {QStringLiteral("timeout")};
  const QString out = QString::fromUtf8(p.readAllStandardOutput()).trimmed();
  return out.isEmpty() ? QStringList() : out.split(QLatin1Char('\n'));
}

// LOAD DATA LOCAL INFILE of a file into a table through the `mariadb`
// client, Format being the FIELDS and LINES clauses; empty when loaded,
// else the client's error.
inline QString LoadDataLocal(const tessaly::test::MySqlServer &server, const QString &database,
                             const QString &table, const QString &file, const QString &format) {
  QProcess p;
  QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
  env.insert(QStringLiteral("MYSQL_PWD"), server.Password);
  p.setProcessEnvironment(env);
  p.start(
      QStringLiteral("mariadb"),
      {QStringLiteral("-h"), server.Host, QStringLiteral("-P"), QString::number(server.Port),
       QStringLiteral("-u"), server.User, QStringLiteral("--local-infile=1"), database,
       QStringLiteral("-e"),
       QStringLiteral("LOAD DATA LOCAL INFILE '%1' INTO TABLE %2 %3").arg(file, table, format)});
  if (!p.waitForFinished(60000))
    return QStringLiteral("timeout");
  return p.exitCode() == 0 ? QString() : QString::fromUtf8(p.readAllStandardError());
}

// The statement text of a server thread, empty when the thread is idle or gone.
inline QString ProcessInfo(const tessaly::test::MySqlServer &server, unsigned long id) {
  const QStringList rows =
      ClientQuery(server, QStringLiteral("SELECT IFNULL(INFO, '') FROM "
                                         "information_schema.PROCESSLIST WHERE ID = %1")
                              .arg(id));
  return rows.value(0);
}

inline bool ProcessExists(const tessaly::test::MySqlServer &server, unsigned long id) {
  return !ClientQuery(
              server,
              QStringLiteral("SELECT ID FROM information_schema.PROCESSLIST WHERE ID = %1").arg(id))
              .isEmpty();
}

class FrameTest : public ::testing::Test {
protected:
  void SetUp() override {
    QString whyNot;
    ASSERT_TRUE(tessaly::test::FindSandboxServer(Server, whyNot)) << S(whyNot);
    Scratch = std::make_unique<tessaly::test::ScratchDatabase>(Server);
    Db = std::make_unique<TMyDatabase>();
    Db->SetName(Scratch->Name());
    Db->SetHost(Server.Host);
    Db->SetPort(QString::number(Server.Port));
    Db->SetLogin(Server.User);
    Db->SetPassword(Server.Password);
    // Counts and texts are exact when every row is in the grid.
    Db->setProperty("LoadAllRowsMode", true);
    Db->setProperty("SelectAll", false);
    Db->setProperty("LimitRecords", 1000);
    dmTimer = new TdmTimer();
  }
  void TearDown() override {
    {
      // A frame closed with a row still being edited posts it; a refused
      // post would otherwise wait for a click on its error box.
      TDialogLog closing;
      Frames.clear();
      Owners.clear();
      WaitUntil([] { return false; }, 50);
    }
    delete dmTimer;
    dmTimer = nullptr;
    if (Db && Db->Active())
      Db->Disconnect();
    Db.reset();
    Scratch.reset();
  }

  void Exec(const QString &sql) { ASSERT_EQ(S(Scratch->Exec(sql)), "") << S(sql); }
  void Connect() { ASSERT_TRUE(Db->Connect()); }

  // A frame owned by a window of that type (-1: no window), bound to the model.
  TMyDataFrame *NewFrame(int ownerType = -1) {
    QObject *owner = nullptr;
    if (ownerType >= 0) {
      Owners.push_back(std::make_unique<TfmTypedChild>(ownerType));
      owner = Owners.back().get();
    }
    Frames.push_back(std::make_unique<TMyDataFrame>(owner));
    TMyDataFrame *frame = Frames.back().get();
    frame->setParent(nullptr);
    frame->SetShowExceptions(false);
    frame->SetDatabase(Db.get());
    return frame;
  }
  // Frees a frame made by NewFrame.
  void Free(TMyDataFrame *frame) {
    for (auto it = Frames.begin(); it != Frames.end(); ++it)
      if (it->get() == frame) {
        Frames.erase(it);
        return;
      }
  }
  QStringList Rows(const QString &sql) {
    return ClientQuery(Server, QStringLiteral("USE `%1`; %2").arg(Scratch->Name(), sql));
  }
  static unsigned long SessionOf(TZMySqlTransact *tr) {
    return tr && tr->MySqlHandle() ? MySqlThreadId(tr->MySqlHandle()->Handle()) : 0;
  }

  tessaly::test::MySqlServer Server;
  std::unique_ptr<tessaly::test::ScratchDatabase> Scratch;
  std::unique_ptr<TMyDatabase> Db;
  std::vector<std::unique_ptr<TMyDataFrame>> Frames;
  std::vector<std::unique_ptr<TfmTypedChild>> Owners;
};

// How the rows are filtered: in the grid with every row loaded, by the
// server with every row loaded (the SQLFilter option), or by the server as
// the rows are fetched on demand.
enum TFilterMode { fmInMemory, fmSqlFilter, fmOnDemand };

inline const char *ModeName(TFilterMode Mode) {
  return Mode == fmInMemory ? "in memory" : Mode == fmSqlFilter ? "SQLFilter" : "on demand";
}

// The filter tests' table: texts with quotes, a backslash, % and _, an
// empty text and a NULL.
class CityFilterTest : public FrameTest {
protected:
  void SetUp() override {
    FrameTest::SetUp();
    Exec(QStringLiteral("CREATE TABLE city (id INT PRIMARY KEY, name VARCHAR(40), "
                        "note VARCHAR(40)) ENGINE=InnoDB"));
    Exec(QStringLiteral("INSERT INTO city VALUES (1, 'Alpha', 'up 50% off'), "
                        "(2, 'Beta', 'up 500 off'), (3, 'O''Brien', NULL), "
                        "(4, 'back\\\\slash', 'a_b'), (5, 'Alpha', 'axb'), (6, '', 'a%b')"));
    Connect();
  }
  // A frame of that statement, filtered that way, shown, with its rows loaded.
  TMyDataFrame *Frame(TFilterMode Mode, const QString &Sql) {
    Db->setProperty("LoadAllRowsMode", Mode != fmOnDemand);
    Db->setProperty("SQLFilter", Mode == fmSqlFilter);
    TMyDataFrame *f = NewFrame();
    f->resize(720, 420);
    f->SetSQL(Sql);
    f->Execute();
    f->show();
    QApplication::setActiveWindow(f);
    if (f->RootView())
      f->RootView()->LoadAllRecords();
    return f;
  }
};

} // namespace dataview_test
