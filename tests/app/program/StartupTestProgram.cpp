// A program that starts the way the real one does, with a plain window as
// its main window, and then takes commands on its standard input; the tests
// run two of them side by side over one registry file and runtime folder.
//
// Commands (one per line, each answered with lines ending in "ok" or
// "error <text>"):
//   list                                 the aliases in order, "+" before connected ones
//   show <alias> <property>              a property of a registration
//   register <alias> <host> <port> <db> <user> <password>
//   set <alias> <property> <value>       changes a registration
//   ssh <alias> <host> <port> <user> <password>  connects it through an SSH tunnel
//   delete <alias> | move <from> <to> | connect <alias>
//   quit
// Registrations changed by another instance: "synced"; asked to come
// forward by another start: "activated restored" (the minimized window).

#include "app/Main.h"
#include "app/ModuleInit.h"
#include "appcore/GlobalDm.h"
#include "frames/CommonFunx.h"
#include "metadata/BaseMeta.h"
#include "metadata/MySQLMeta.h"

#include <QApplication>
#include <QSocketNotifier>
#include <QTextStream>
#include <QWidget>

#include <unistd.h>

namespace {

void Say(const QString &line) {
  QTextStream out(stdout);
  out << line << Qt::endl;
}

TManagerDatabase *Find(const QString &alias) {
  return dmGlobal()->Databases()->FindByAlias(alias, true);
}

void Run(const QStringList &words, QWidget *window) {
  TdmGlobal *dm = dmGlobal();
  TManagerDatabases *databases = dm->Databases();
  const QString command = words.value(0);
  if (command == QLatin1String("list")) {
    QStringList aliases;
    for (int i = 0; i < databases->Count(); ++i) {
      TManagerDatabase *db = databases->GetItems(i);
      aliases << (db->Active() ? QStringLiteral("+") : QString()) + db->Alias();
    }
    Say(QStringLiteral("databases ") + aliases.join(QLatin1Char('|')));
  } else if (command == QLatin1String("show")) {
    TManagerDatabase *db = Find(words.value(1));
    if (!db)
      throw Exception(QStringLiteral("no such registration"));
    Say(QStringLiteral("value ") + db->property(words.value(2).toLatin1().constData()).toString());
  } else if (command == QLatin1String("register")) {
    TManagerDatabase *db = dm->Repository()->RegisterDatabase();
    db->SetAlias(words.value(1));
    db->SetHost(words.value(2));
    db->SetPort(words.value(3));
    db->SetName(words.value(4));
    db->SetLogin(words.value(5));
    db->SetPassword(words.value(6));
    dm->SaveRepositoryAfterChange();
  } else if (command == QLatin1String("set")) {
    TManagerDatabase *db = Find(words.value(1));
    if (!db)
      throw Exception(QStringLiteral("no such registration"));
    db->setProperty(words.value(2).toLatin1().constData(), words.value(3));
    dm->SaveRepositoryAfterChange();
  } else if (command == QLatin1String("ssh")) {
    auto *db = qobject_cast<TMyDatabase *>(Find(words.value(1)));
    if (!db)
      throw Exception(QStringLiteral("no such registration"));
    db->SetSSHEnabled(true);
    db->SetSSHHost(words.value(2));
    db->SetSSHPort(words.value(3).toInt());
    db->SetSSHLogin(words.value(4));
    db->SetSSHPassword(words.value(5));
    dm->SaveRepositoryAfterChange();
  } else if (command == QLatin1String("delete")) {
    delete Find(words.value(1));
    dm->SaveRepositoryAfterChange();
  } else if (command == QLatin1String("move")) {
    databases->Move(words.value(1).toInt(), words.value(2).toInt());
    dm->SaveRepositoryAfterChange();
  } else if (command == QLatin1String("connect")) {
    TManagerDatabase *db = Find(words.value(1));
    if (!db || !db->Connect())
      throw Exception(QStringLiteral("not connected"));
  } else if (command == QLatin1String("quit")) {
    window->close();
  } else {
    throw Exception(QStringLiteral("unknown command"));
  }
  Say(QStringLiteral("ok"));
}

} // namespace

int main(int argc, char **argv) {
  QApplication app(argc, argv);
  TMainBlockHooks &hooks = MainBlockHooks();
  hooks.Trace = [](const QString &step) { Say(QStringLiteral("step ") + step); };
  SetSingleInstanceMessageHook([](const QString &text) { Say(QStringLiteral("message ") + text); });
  hooks.CreateMainWindow = []() -> QObject * {
    auto *window = new QWidget();
    window->setAttribute(Qt::WA_DeleteOnClose);
    window->setWindowTitle(QStringLiteral("test main window"));
    window->showMinimized();
    SetInstanceActivatedHook([window] {
      Say(window->isMinimized() ? QStringLiteral("activated minimized")
                                : QStringLiteral("activated restored"));
    });
    dmGlobal()->Hooks().RegistrationsChanged = [] {
      dmGlobal()->SyncDatabases();
      Say(QStringLiteral("synced"));
    };
    auto *input = new QSocketNotifier(STDIN_FILENO, QSocketNotifier::Read, window);
    QObject::connect(input, &QSocketNotifier::activated, window, [window, input] {
      QByteArray line;
      char c;
      while (::read(STDIN_FILENO, &c, 1) == 1 && c != '\n')
        line += c;
      if (line.isEmpty()) { // end of input: leave as if closed
        input->setEnabled(false);
        window->close();
        return;
      }
      try {
        Run(QString::fromUtf8(line).split(QLatin1Char(' ')), window);
      } catch (const std::exception &e) {
        Say(QStringLiteral("error ") + QString::fromLocal8Bit(e.what()));
      }
    });
    Say(QStringLiteral("ready ") + QString::number(ApplicationHandle()));
    return window;
  };
  TModuleInitList modules(ProgramModules(),
                          [](const QString &step) { Say(QStringLiteral("step ") + step); });
  modules.Initialize();
  const int exitCode = RunMainBlock();
  modules.Finalize();
  Say(QStringLiteral("exit"));
  return exitCode;
}
