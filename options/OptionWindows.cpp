#include "options/OptionWindows.h"

#include "appcore/MyClassFactory.h"
#include "options/MyOptionsF.h"
#include "shell/MainEntryPoints.h"
#include "shell/ShellHooks.h"

#include <QApplication>

void RegisterOptionWindows() {
  if (TMyClassFactory *factory = MyClassFactory())
    factory->OptionsForm.Register(
        [](QObject *owner) -> TfmBaseOptions * {
          return new TfmMyOptions(qobject_cast<QWidget *>(owner));
        },
        [](TfmBaseOptions *product) -> QObject * { return product; },
        &TfmMyOptions::staticMetaObject, &TfmBaseOptions::staticMetaObject);
  MainEntryPoints().EnvironmentOptions = [] {
    ShowEnvironmentOptions(QApplication::activeWindow());
  };
  ShellHooks().ShowToolOptions = [](int toolType) { return ShowMyToolOptions(toolType); };
}

void UnregisterOptionWindows() {
  if (TMyClassFactory *factory = MyClassFactory())
    factory->OptionsForm.Unregister();
  MainEntryPoints().EnvironmentOptions = nullptr;
  ShellHooks().ShowToolOptions = nullptr;
}
