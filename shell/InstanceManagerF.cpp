/*
 * Extends the base instance window with the server's configuration file name. A user's edit sets
 * the ctConfig bit in the base's change flags, and that bit decides both whether a running service
 * needs a restart and whether its arguments are rewritten. ShowServiceInfo goes the other way and
 * reads the name back from the service's command line. RegisterInstanceManager offers the window
 * to the class factory and binds ShowInstanceManager to the main command.
 */
#include "shell/InstanceManagerF.h"

#include "appcore/InstanceServices.h"
#include "appcore/MyClassFactory.h"
#include "shell/MainEntryPoints.h"

#include <QFormLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QVBoxLayout>

TfmInstanceManager::TfmInstanceManager(QWidget *owner)
    : TfmBaseInstance(owner), FteConfigFilename(new QLineEdit) {
  setObjectName(QStringLiteral("fmInstanceManager"));
  auto *group = new QGroupBox(QStringLiteral(" Configuration File "));
  group->setObjectName(QStringLiteral("gbConfigFile"));
  auto *layout = new QFormLayout(group);
  FteConfigFilename->setObjectName(QStringLiteral("teConfigFilename"));
  layout->addRow(QStringLiteral("File Name "), FteConfigFilename);
  layout->addRow(QString(), new QLabel(QStringLiteral("Configuration file to read startup "
                                                      "parameters from")));
  // Needs the base's configure page to have a QVBoxLayout; index 1 puts the group below the page's
  // first item.
  auto *page = qobject_cast<QVBoxLayout *>(ConfigurePage()->layout());
  page->insertWidget(1, group);
  // Listens to textEdited, not textChanged, so the setText in ShowServiceInfo does not count as a
  // change by the user.
  connect(FteConfigFilename, &QLineEdit::textEdited, this, [this] { MarkChanged(ctConfig); });
}

void TfmInstanceManager::FormCreate() {
  TfmBaseInstance::FormCreate();
  FillHosts();
  SelectHost(SelectInitialHost());
}

bool TfmInstanceManager::IsServerService(const QString &commandLine) const {
  return InstanceServices::IsServerService(commandLine);
}

// A service that is not running needs no restart, even when the file name was edited.
bool TfmInstanceManager::NeedRestart(TServiceState state) const {
  return state == ssRunning && (FChangeTypes & ctConfig);
}

// Without an edit the arguments stay exactly as they were. A rejected name throws, so the caller
// never goes on with it.
void TfmInstanceManager::AdjustServiceArguments(QStringList &arguments) const {
  if (!(FChangeTypes & ctConfig))
    return;
  if (!InstanceServices::SetConfigFile(arguments, FteConfigFilename->text()))
    throw EServiceError(QStringLiteral("The configuration file name must not hold double "
                                       "quotes or control characters."));
}

void TfmInstanceManager::ShowServiceInfo() {
  TfmBaseInstance::ShowServiceInfo();
  FteConfigFilename->setText(InstanceServices::ConfigFileOf(
      InstanceServices::SplitServiceArguments(FServiceInfo.PathName)));
}

TfmBaseInstance *ShowInstanceManager() {
  if (TfmBaseInstance *window = TfmBaseInstance::Instance()) {
    if (window->WindowState() == wsMinimized)
      window->SetWindowState(wsNormal);
    if (QMdiSubWindow *sub = window->SubWindow()) {
      if (sub->mdiArea())
        sub->mdiArea()->setActiveSubWindow(sub);
    } else {
      window->raise();
      window->activateWindow();
    }
    return window;
  }
  TfmBaseInstance *window = nullptr;
  TMyClassFactory *factory = MyClassFactory();
  // A registered form takes precedence; the direct construction serves when there is no factory or
  // nothing is registered.
  if (factory && factory->InstanceManagerForm.Registered())
    window = factory->CreateInstanceManagerForm(nullptr);
  else
    window = new TfmInstanceManager;
  window->AfterConstruction();
  window->SetObjectName(window->windowTitle());
  if (QMdiSubWindow *sub = window->SubWindow())
    sub->show();
  window->show();
  return window;
}

void RegisterInstanceManager() {
  if (TMyClassFactory *factory = MyClassFactory())
    factory->InstanceManagerForm.Register(
        [](QObject *owner) -> TfmBaseInstance * {
          // An owner that is not a widget becomes null here, and the window is then made without
          // one.
          return new TfmInstanceManager(qobject_cast<QWidget *>(owner));
        },
        [](TfmBaseInstance *window) -> QObject * { return window; },
        &TfmInstanceManager::staticMetaObject, &TfmBaseInstance::staticMetaObject);
  MainEntryPoints().InstanceManager = [] { ShowInstanceManager(); };
}
