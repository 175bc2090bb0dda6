// The program started the way main() starts it, on its own application
// object, with a database of the sandbox registered and connected. Commands
// of its main window whose handlers fail are used through a key, a click and
// a timer; every error box that comes up is written out and closed, as a
// user reads and closes it. Argument: the sandbox database to connect to.
//
// Lines written: "step <name>" before each use, "box <depth> <text>" for each
// error box (depth 2 for a box over a box), "command taken" and "alive" once
// the program has taken a key and a timer after the errors, "exit" at the end.

#include "app/Application.h"
#include "app/EntryPoints.h"
#include "app/Main.h"
#include "app/ModuleInit.h"
#include "appcore/BaseServer.h"
#include "appcore/MyAppSettings.h"
#include "foundation/forms/krDialogs.h"
#include "mainwindow/Main.h"
#include "metadata/MySQLMetaDatabase.h"
#include "platform/rtl/SysUtils.h"
#include "tests/support/TestServer.h"

#include <QAction>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QTest>
#include <QTextStream>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>

#include <functional>

namespace {

void Say(const QString &line) {
  QTextStream(stdout) << line << Qt::endl;
}

void CloseBox(QDialog *box) {
  if (auto *form = qobject_cast<TMessageForm *>(box))
    if (QPushButton *ok = form->DefaultButton()) {
      ok->click();
      return;
    }
  box->done(mrOk);
}

// Throws from the event the object receives.
class TFailingReceiver : public QObject {
protected:
  bool event(QEvent *e) override {
    if (e->type() == QEvent::User)
      throw Exception(QStringLiteral("error while the program ends"));
    return QObject::event(e);
  }
};

int gDepth = 0;
// What a box does once it is written out; closing it by default.
std::function<void(QDialog *)> gOnBox;

void Drive(TfmMain *main, TMyDatabase *db) {
  // A command that runs a statement the server refuses, on a key, a menu
  // item and a tool bar button of the main window.
  auto *refused = new QAction(QStringLiteral("Run Refused Statement"), main);
  refused->setShortcut(QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_F12));
  QObject::connect(refused, &QAction::triggered, main,
                   [db] { db->ExecQuery(QStringLiteral("SELECT * FROM no_such_table")); });
  main->addAction(refused);
  auto *bar = new QToolBar(main);
  bar->addAction(refused);
  bar->show();
  auto *plain = new QAction(QStringLiteral("Plain Command"), main);
  plain->setShortcut(QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_F11));
  QObject::connect(plain, &QAction::triggered, main, [] { Say(QStringLiteral("command taken")); });
  main->addAction(plain);
  QApplication::setActiveWindow(main);

  Say(QStringLiteral("step key"));
  QTest::keyClick(main, Qt::Key_F12, Qt::ControlModifier | Qt::ShiftModifier);

  Say(QStringLiteral("step click"));
  QTest::mouseClick(qobject_cast<QToolButton *>(bar->widgetForAction(refused)), Qt::LeftButton);

  // A timer that fails; while its box is up, another timer fails twice and
  // then closes what is open.
  Say(QStringLiteral("step timer"));
  auto *ticks = new QTimer(main);
  ticks->setInterval(0);
  int count = 0;
  QObject::connect(ticks, &QTimer::timeout, main, [ticks, &count] {
    if (++count < 3)
      throw Exception(QStringLiteral("tick error %1").arg(count + 1));
    ticks->stop();
    for (QWidget *w : QApplication::topLevelWidgets())
      if (auto *box = qobject_cast<TMessageForm *>(w); box && box->isVisible())
        CloseBox(box);
  });
  gOnBox = [ticks](QDialog *) { ticks->start(); };
  QEventLoop loop;
  QObject::connect(ticks, &QTimer::timeout, &loop, [ticks, &loop] {
    if (!ticks->isActive())
      loop.quit();
  });
  QTimer::singleShot(0, main, [] { throw Exception(QStringLiteral("tick error 1")); });
  loop.exec();
  gOnBox = nullptr;

  Say(QStringLiteral("step after"));
  QApplication::setActiveWindow(main);
  QTest::keyClick(main, Qt::Key_F11, Qt::ControlModifier | Qt::ShiftModifier);
  QEventLoop later;
  QTimer::singleShot(0, &later, [&later] {
    Say(QStringLiteral("alive"));
    later.quit();
  });
  later.exec();
}

} // namespace

int main(int argc, char **argv) {
  TTessalyApplication app(argc, argv);
  SetDialogRunHook([](QDialog *dialog) {
    auto *form = qobject_cast<TMessageForm *>(dialog);
    const QString text =
        form && form->MessageLabel() ? form->MessageLabel()->text() : dialog->windowTitle();
    ++gDepth;
    Say(QStringLiteral("box %1 %2").arg(gDepth).arg(text));
    QObject::connect(dialog, &QDialog::finished, [] { --gDepth; });
    if (gOnBox && gDepth == 1)
      gOnBox(dialog);
    else
      QTimer::singleShot(0, dialog, [dialog] { CloseBox(dialog); });
  });

  tessaly::test::MySqlServer sandbox;
  QString whyNot;
  if (argc < 2 || !tessaly::test::FindSandboxServer(sandbox, whyNot)) {
    Say(QStringLiteral("no sandbox server: ") + whyNot);
    return 2;
  }
  const QString databaseName = QString::fromLocal8Bit(argv[1]);

  TFailingReceiver failing;
  QObject::connect(&app, &QCoreApplication::aboutToQuit, [&failing] {
    Say(QStringLiteral("step quit"));
    QCoreApplication::postEvent(&failing, new QEvent(QEvent::User));
  });

  TModuleInitList modules(ProgramModules());
  modules.Initialize();
  InstallProgramWindows();
  TMainBlockHooks &hooks = MainBlockHooks();
  hooks.ShowFirstRunPreferences = [] { return true; };
  hooks.ShowSplash = nullptr;
  hooks.CreateMainWindow = [&, create = hooks.CreateMainWindow]() -> QObject * {
    auto *main = qobject_cast<TfmMain *>(create());
    if (!main)
      return nullptr;
    main->tmHideSplash()->stop();
    auto *db = qobject_cast<TMyDatabase *>(GetServerKind()->Repository()->RegisterDatabase());
    db->SetAlias(QStringLiteral("Errors"));
    db->SetName(databaseName);
    db->SetHost(sandbox.Host);
    db->SetPort(QString::number(sandbox.Port));
    db->SetLogin(sandbox.User);
    db->SetPassword(sandbox.Password);
    db->SetLoginPrompt(false);
    if (!db->Connect()) {
      Say(QStringLiteral("not connected"));
      return nullptr;
    }
    GetMyAppSettings()->Confirmations()->SetAppExit(false);
    QPointer<TfmMain> open = main;
    QTimer::singleShot(0, main, [open, db] {
      Drive(open, db);
      if (open)
        open->close();
    });
    return main;
  };
  const int exitCode = RunMainBlock();
  // What was posted as the program ended is delivered now.
  QCoreApplication::sendPostedEvents();
  modules.Finalize();
  Say(QStringLiteral("exit"));
  return exitCode;
}
