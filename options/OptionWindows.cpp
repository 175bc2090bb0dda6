/*
 * Connects the option dialogs to the places that open them. RegisterOptionWindows puts the dialog
 * classes into the class factory's slots and assigns callbacks to the main window's, the shell's
 * and other hooks; UnregisterOptionWindows empties those slots again and sets callbacks back to
 * null. The callbacks capture nothing, so a dialog is created only when one is called.
 */
#include "options/OptionWindows.h"

#include "appcore/MyClassFactory.h"
#include "metadata/BaseMeta.h"
#include "explorer/BaseDBExplorerF.h"
#include "frames/CreateObjFromTableF.h"
#include "options/FindOptionFm.h"
#include "options/MyEditorOptionsF.h"
#include "options/MyOptionsF.h"
#include "options/ObjectTemplatesF.h"
#include "options/vDBDOptionsF.h"
#include "options/OptionsExportF.h"
#include "shell/MainEntryPoints.h"
#include "shell/ShellHooks.h"
#include "sqlwindows/BaseVDBDF.h"

#include <QApplication>

namespace {

// The dialogs take a window as owner; the factory hands an object.
template <class TProduct, class TBase, class TSlot> void RegisterProduct(TSlot &slot) {
  // The first function creates the dialog and the second converts it to QObject. An owner that is
  // no widget casts to null, and the dialog then has no owner. The meta-objects tell the slot the
  // product and base classes.
  slot.Register(
      [](QObject *owner) -> TBase * { return new TProduct(qobject_cast<QWidget *>(owner)); },
      [](TBase *product) -> QObject * { return product; }, &TProduct::staticMetaObject,
      &TBase::staticMetaObject);
}

} // namespace

void RegisterOptionWindows() {
  // Without a factory only the slots are skipped; the callbacks below are still set.
  if (TMyClassFactory *factory = MyClassFactory()) {
    RegisterProduct<TfmMyOptions, TfmBaseOptions>(factory->OptionsForm);
    RegisterProduct<TfmMyEditorOptions, TfmBaseEditorOptions>(factory->EditorOptionsForm);
    RegisterProduct<TfmObjectTemplates, TfmBaseObjectTemplates>(factory->ObjectTemplatesForm);
    // This wizard is registered as its own base class.
    RegisterProduct<TfmOptionsExport, TfmOptionsExport>(factory->BaseOptionsExportWizard);
  }
  MainEntryPoints().EnvironmentOptions = [] {
    // The window is looked up at call time and is null when no window of the application is
    // active.
    ShowEnvironmentOptions(QApplication::activeWindow());
  };
  MainEntryPoints().EditorOptions = [] { ShowEditorOptionsDialog(); };
  TfmBaseVDBD::PageOptionsDialog() = [](TvDBDCustomModel *model, QWidget *owner) {
    return ShowVisualOptions(model, owner);
  };
  MainEntryPoints().ObjectTemplates = [] { ShowObjectTemplatesDialog(); };
  MainEntryPoints().SaveSettingsWizard = [] { ShowOptionsExportWizard(); };
  ObjectTemplatesDialog() = [] { return ShowObjectTemplatesDialog(); };
  ShellHooks().ShowToolOptions = [](int toolType) { return ShowMyToolOptions(toolType); };
  ShellHooks().CreateFindOptionFrame = &CreateFindOptionFrame;
  // A registration option found opens the database's registration properties
  // through the explorer, which applies and saves what the dialog changed.
  FindOptionRegisterDBInfo() = [](const QString &alias, const TFoundOption &option) {
    TfmBaseDBExplorer *explorer = DBExplorer();
    return explorer && explorer->RegisterDBInfoWithFind(alias, option);
  };
}

void UnregisterOptionWindows() {
  // With its slot empty, CreateObjectTemplatesDialog falls back to building TfmObjectTemplates
  // itself.
  if (TMyClassFactory *factory = MyClassFactory()) {
    factory->OptionsForm.Unregister();
    factory->EditorOptionsForm.Unregister();
    factory->ObjectTemplatesForm.Unregister();
    factory->BaseOptionsExportWizard.Unregister();
  }
  MainEntryPoints().EnvironmentOptions = nullptr;
  MainEntryPoints().EditorOptions = nullptr;
  MainEntryPoints().ObjectTemplates = nullptr;
  MainEntryPoints().SaveSettingsWizard = nullptr;
  ObjectTemplatesDialog() = nullptr;
  ShellHooks().ShowToolOptions = nullptr;
  ShellHooks().CreateFindOptionFrame = nullptr;
  FindOptionRegisterDBInfo() = nullptr;
}
