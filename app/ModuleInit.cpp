#include "app/ModuleInit.h"

#include "app/Main.h"
#include "appcore/GlobalDm.h"
#include "appcore/MyVantixAppConsts.h"
#include "appcore/ServerKindPrompts.h"
#include "appcore/forms/SSHLoginPromptF.h"
#include "editorcore/KeyMapping.h"
#include "foundation/forms/QWidgetLocalizer.h"
#include "foundation/forms/krDialogs.h"
#include "foundation/localization/LanguageSourceHook.h"
#include "foundation/localization/MessageStrings.h"
#include "foundation/localization/MetaFrameworkServices.h"
#include "foundation/localization/VantixCommonFunx.h"
#include "frames/CommonFunx.h"
#include "metadata/BaseMeta.h"
#include "explorer/ExplorerDock.h"
#include "sqlwindows/CompileF.h"
#include "sqlwindows/ParamHistory.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QWidget>

// Steps that the program has no counterpart of on this system: binding the
// visual-theme library of the query builder (Qt draws with the style's
// themes), the AltGr key tables of the SQL editor (Qt reports composed
// characters as text) and the component-object library of the Access reader.

std::vector<TModuleStep> ProgramModules() {
  std::vector<TModuleStep> steps;
  // The message dialog's show hook is empty until the main window's unit
  // sets it.
  steps.push_back({QStringLiteral("krDialogs"), [] { SetDialogShowHandler({}); },
                   [] { SetDialogShowHandler({}); }});
  // No resource text translation and no login prompts yet.
  steps.push_back({QStringLiteral("BaseMeta"),
                   [] {
                     SetTranslateResStringHook(nullptr);
                     SetHostLoginPromptHook({});
                     SetDatabaseLoginPromptHook({});
                   },
                   [] {
                     SetHostLoginPromptHook({});
                     SetDatabaseLoginPromptHook({});
                     TSingletonRegister::Instance().Clear();
                   }});
  // The editor's command table with the built-in commands.
  steps.push_back({QStringLiteral("KeyMapping"),
                   [] { RegisterEditorCommands(nullptr, &sqlCommands(), {}); },
                   [] { sqlCommands().Clear(); }});
  steps.push_back({QStringLiteral("MyVantixAppConsts"),
                   [] { CreateAppConsts<TMyVantixAppConsts>(); },
                   [] {
                     TBaseVantixAppConsts *consts = GetAppConsts();
                     FreeAppConsts(consts);
                   }});
  steps.push_back({QStringLiteral("SSHLoginPromptF"), [] { InstallServerKindDialogs(); },
                   [] { ServerKindPrompts() = TServerKindPrompts(); }});
  steps.push_back({QStringLiteral("CommonFunx"), {}, [] { ReleaseSingleInstanceGuard(); }});
  // The main window's unit: the translation hooks of resource texts and of
  // the common functions, the program's base name, the dialogs' show hook.
  steps.push_back({QStringLiteral("BaseMainF"),
                   [] {
                     SetTranslateResStringHook(&MessageStringTranslateHook);
                     SetAppFileNameNoExt(
                         QFileInfo(QCoreApplication::applicationFilePath()).completeBaseName());
                     InstallWidgetPropertyAccessor();
                     SetDialogShowHandler([](QWidget *dialog) {
                       if (TdmGlobal *dm = dmGlobal())
                         dm->OnShowDialog(dialog);
                     });
                     SetLocalizedStringHook(&LocalizeMessage);
                   },
                   [] {
                     SetDialogShowHandler({});
                     ReleaseTranslateResStringHook();
                   }});
  // The database explorer, which the main window docks or floats.
  steps.push_back({QStringLiteral("MyInspF"), &InstallDBExplorer, &UninstallDBExplorer});
  steps.push_back({QStringLiteral("Main"), &InitializeMainUnit, &FinalizeMainUnit});
  // After the server kind exists: the parameter history lives under its key
  // (read now, written at shut-down), and the compile window answers the DDL
  // commit hook.
  steps.push_back({QStringLiteral("ParamHistory"), &CreateMyParamHistory, &FreeMyParamHistory});
  steps.push_back({QStringLiteral("CompileF"), &InstallCompileWindow, &RemoveCompileWindow});
  return steps;
}

TModuleInitList::TModuleInitList(std::vector<TModuleStep> steps,
                                 std::function<void(const QString &)> trace)
    : FSteps(std::move(steps)), FTrace(std::move(trace)) {}

TModuleInitList::~TModuleInitList() {
  Finalize();
}

void TModuleInitList::Initialize() {
  try {
    for (; FInitialized < FSteps.size(); ++FInitialized) {
      const TModuleStep &step = FSteps[FInitialized];
      if (FTrace)
        FTrace(QStringLiteral("init ") + step.Name);
      if (step.Initialize)
        step.Initialize();
    }
  } catch (...) {
    Finalize();
    throw;
  }
}

void TModuleInitList::Finalize() {
  while (FInitialized > 0) {
    const TModuleStep &step = FSteps[--FInitialized];
    if (FTrace)
      FTrace(QStringLiteral("fini ") + step.Name);
    if (step.Finalize)
      step.Finalize();
  }
}
