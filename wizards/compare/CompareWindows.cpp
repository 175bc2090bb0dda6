#include "wizards/compare/CompareWindows.h"

#include "appcore/GlobalDm.h"
#include "appcore/MyClassFactory.h"
#include "compare/MyDatabaseComparer.h"
#include "compare/engine/MyCompareResStrs.h"
#include "shell/MainEntryPoints.h"
#include "shell/ShellHooks.h"
#include "wizards/compare/CopyDatabaseF.h"
#include "wizards/compare/DBComparerF.h"
#include "wizards/compare/ExtractMetadataF.h"

namespace {

// The database the explorer (or else the program) has as its current one.
TManagerDatabase *CurrentDatabase() {
  if (ShellHooks().CurrentDatabase)
    if (TManagerDatabase *db = ShellHooks().CurrentDatabase())
      return db;
  return dmGlobal() ? dmGlobal()->CurrentDatabase() : nullptr;
}

} // namespace

void RegisterCompareWindows() {
  TMainEntryPoints &entries = MainEntryPoints();
  entries.ExtractMetadata = [] { ShowExtractMetadataWizard(CurrentDatabase()); };
  entries.CompareDatabases = [](TManagerDatabase *database) {
    ShowDatabaseComparer(database ? database : CurrentDatabase());
  };
  entries.CopyDatabase = [] { ShowCopyDatabaseWizard(CurrentDatabase()); };
  if (TMyClassFactory *factory = MyClassFactory()) {
    factory->DatabaseComparer.Register<TMyDatabaseComparer>();
    factory->ComparerConstsClass = &TMyCompareConsts::staticMetaObject;
  }
  InitCompareConsts();
}

void UnregisterCompareWindows() {
  TMainEntryPoints &entries = MainEntryPoints();
  entries.ExtractMetadata = nullptr;
  entries.CompareDatabases = nullptr;
  entries.CopyDatabase = nullptr;
  if (TMyClassFactory *factory = MyClassFactory()) {
    factory->DatabaseComparer.Unregister();
    factory->ComparerConstsClass = nullptr;
  }
}

void InitCompareConsts() {
  TBaseClassFactory *factory = ClassFactory();
  SetCompareInfoProviders(factory ? factory->GetComparerConstsClass()
                                  : &TMyCompareConsts::staticMetaObject);
}
