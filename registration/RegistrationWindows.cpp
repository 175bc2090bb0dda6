/*
 * Plugs the registration and login windows into the program's global hooks and takes them out
 * again. Registration fills the login prompts at once, and the three product slots if the MySQL
 * class factory exists. The Create functions then go through the general class factory, or build
 * the MySQL window directly when there is none.
 */
#include "registration/RegistrationWindows.h"

#include "appcore/MyClassFactory.h"
#include "appcore/ServerKindPrompts.h"
#include "shell/MainEntryPoints.h"
#include "registration/DatabaseLoginF.h"
#include "registration/MyHostLoginF.h"
#include "registration/MyRegDBOptionsF.h"
#include "registration/MyRegDBWizardF.h"

namespace {

// Fills one factory slot with a maker, a cast to QObject and the meta-objects of product and base.
// An owner that is not a widget becomes null in the cast, so the window is then made without a
// parent.
template <class TProduct, class TBase, class TSlot> void RegisterProduct(TSlot &slot) {
  slot.Register(
      [](QObject *owner) -> TBase * { return new TProduct(qobject_cast<QWidget *>(owner)); },
      [](TBase *product) -> QObject * { return product; }, &TProduct::staticMetaObject,
      &TBase::staticMetaObject);
}

} // namespace

void RegisterRegistrationWindows() {
  MainEntryPoints().HostLoginPrompt = &AskHostLogin;
  MainEntryPoints().DatabaseLoginPrompt = &AskDatabaseLogin;
  // A report's database component that no registration lets in, or that
  // asks for its login, asks the user here.
  ServerKindPrompts().DatabaseLogin = [](TDatabaseLoginRequest &request) {
    return ShowDatabaseLogin(request.Caption, request.ShowSSH, request.Login, request.Password,
                             request.SSHLogin, request.SSHPassword);
  };
  if (TMyClassFactory *factory = MyClassFactory()) {
    RegisterProduct<TfmMyHostLogin, TfmBaseHostLogin>(factory->HostLoginForm);
    RegisterProduct<TfmMyRegDBOptions, TfmBaseRegDBOptions>(factory->RegDBOptionsForm);
    RegisterProduct<TfmMyRegDBWizard, TfmBaseRegDBWizard>(factory->RegDBWizard);
  }
}

// Undoes each assignment of RegisterRegistrationWindows; a hook or slot added there needs its
// counterpart here, or it would keep pointing at these windows.
void UnregisterRegistrationWindows() {
  MainEntryPoints().HostLoginPrompt = nullptr;
  MainEntryPoints().DatabaseLoginPrompt = nullptr;
  ServerKindPrompts().DatabaseLogin = nullptr;
  if (TMyClassFactory *factory = MyClassFactory()) {
    factory->HostLoginForm.Unregister();
    factory->RegDBOptionsForm.Unregister();
    factory->RegDBWizard.Unregister();
  }
}

TfmBaseHostLogin *CreateHostLoginDialog(QWidget *owner) {
  if (TBaseClassFactory *factory = ClassFactory())
    return factory->CreateHostLoginForm(owner);
  return new TfmMyHostLogin(owner);
}

TfmBaseRegDBOptions *CreateRegDBOptionsDialog(QWidget *owner) {
  if (TBaseClassFactory *factory = ClassFactory())
    return factory->CreateRegDBOptionsForm(owner);
  return new TfmMyRegDBOptions(owner);
}

TfmBaseRegDBWizard *CreateRegDBWizard(QWidget *owner) {
  if (TBaseClassFactory *factory = ClassFactory())
    return factory->CreateRegDBWizard(owner);
  return new TfmMyRegDBWizard(owner);
}
