/*
 * Resets the option groups to their defaults, copies one settings tree onto another and creates
 * the groups. Small groups such as TBaseWindows reset by building a fresh object of their own
 * class, whose field values are the defaults, and copying the published options from it. Init and
 * Assign on the preferences pass down to the environment and from there to its groups. Assign
 * copies values into the groups already there and does not swap pointers, so a pointer to a group
 * stays good while its owner lives. A null source, or one of the wrong type, changes nothing in
 * the preferences or the environment.
 */
#include "appcore/EnvironmentOptions.h"

#include "appcore/BaseServer.h"
#include "appcore/ObjectTypeImages.h"

#include "foundation/localization/MessageStrings.h"
#include "foundation/localization/VantixCommonFunx.h"

#include <QFileInfo>

// ---------------------------------------------------------------------------
// Small groups

void TBaseEnvPreferences::Init() {
  TBaseEnvPreferences defaults;
  CopyPublishedOptions(this, &defaults);
}

void TBaseEnvPreferences::Assign(TPersistent *Source) {
  if (auto *other = qobject_cast<TBaseEnvPreferences *>(Source)) {
    CopyPublishedOptions(this, other);
    // No Q_PROPERTY declares this one, so it is copied by hand.
    FEncPasswords = other->FEncPasswords;
  }
}

void TBaseConfirmations::Init() {
  TBaseConfirmations defaults;
  CopyPublishedOptions(this, &defaults);
}

void TBaseConfirmations::Assign(TPersistent *Source) {
  if (qobject_cast<TBaseConfirmations *>(Source))
    CopyPublishedOptions(this, Source);
}

// The defaults object is a TMyConfirmations, not the base class, so the four options added there
// have default values to copy as well.
void TMyConfirmations::Init() {
  TMyConfirmations defaults;
  CopyPublishedOptions(this, &defaults);
}

void TBaseWindows::Init() {
  TBaseWindows defaults;
  CopyPublishedOptions(this, &defaults);
}

void TBaseWindows::Assign(TPersistent *Source) {
  if (qobject_cast<TBaseWindows *>(Source))
    CopyPublishedOptions(this, Source);
}

// LastUpdate is a published option too, so a reset puts the time of the last poll back to 0.0.
void TBaseInfoDirect::Init() {
  TBaseInfoDirect defaults;
  CopyPublishedOptions(this, &defaults);
}

void TBaseInfoDirect::Assign(TPersistent *Source) {
  if (qobject_cast<TBaseInfoDirect *>(Source))
    CopyPublishedOptions(this, Source);
}

void TBaseDataViewOptions::Assign(TPersistent *Source) {
  if (qobject_cast<TBaseDataViewOptions *>(Source))
    CopyPublishedOptions(this, Source);
}

void TBaseSQLFormatterOptions::Init() {
  TBaseSQLFormatterOptions defaults;
  CopyPublishedOptions(this, &defaults);
}

void TBaseSQLFormatterOptions::Assign(TPersistent *Source) {
  if (qobject_cast<TBaseSQLFormatterOptions *>(Source))
    CopyPublishedOptions(this, Source);
}

// The formatter gets the values as they are now; a later change to the options reaches it only
// through another call. Null is ignored.
void TBaseSQLFormatterOptions::AssignToFormatter(TSQLFormat *Formatter) const {
  if (!Formatter)
    return;
  Formatter->SetCaseReservedWord(FCaseReservedWord);
  Formatter->SetCaseIdentifier(FCaseIdentifier);
  Formatter->SetOptionInLine(FOptionInLine);
  Formatter->SetOptionOrAnd(FOptionOrAnd);
  Formatter->SetOptionCRLFFirstElement(FOptionCRLFFirstElement);
  Formatter->SetOption(FOption);
  Formatter->SetListIndent(FListIndent);
}

// The file names and the two flags keep their values through a reset.
void TDDLToFilesOptions::Init() {
  LastCreateCommand.clear();
  LastUpdateCommand.clear();
  LastDeleteCommand.clear();
}

// These members have no Q_PROPERTY, so each is copied by name and a new one has to be added here.
void TDDLToFilesOptions::Assign(TPersistent *Source) {
  if (auto *other = qobject_cast<TDDLToFilesOptions *>(Source)) {
    LastBridgeFile = other->LastBridgeFile;
    LastOptionsFile = other->LastOptionsFile;
    LastAskFileName = other->LastAskFileName;
    LastCreateCommand = other->LastCreateCommand;
    LastUpdateCommand = other->LastUpdateCommand;
    LastDeleteCommand = other->LastDeleteCommand;
    CloseDDLToFilesProgress = other->CloseDDLToFilesProgress;
  }
}

// ---------------------------------------------------------------------------
// Environment

TBaseEnvironment::TBaseEnvironment(QObject *parent)
    : TPersistent(parent), FWindows(new TBaseWindows(this)),
      FAppearance(new TManagerAppearanceOptions(this)), FFonts(new TAppFonts(this)),
      FInfoDirect(new TBaseInfoDirect(this)), FPrintPreview(new TBasePrintPreview(this)),
      FLocalization(new TAppLocalization(this)), FDDLToFiles(new TDDLToFilesOptions(this)) {}

// Defines a getter that makes its group on first use, and the base version of the factory method.
// The constructor cannot do this: a virtual call there reaches TBaseEnvironment's own method,
// never the override in TMyEnvironment. With the delay, the first Grid() on a TMyEnvironment
// stores a TMyGridOptions in FGrid, and later calls return that same object. The const_cast lets
// the const getter call the factory.
#define TESSALY_ENV_GROUP(Type, Name, Field, Create)                                               \
  Type *TBaseEnvironment::Name() const {                                                           \
    if (!Field)                                                                                    \
      Field = const_cast<TBaseEnvironment *>(this)->Create();                                      \
    return Field;                                                                                  \
  }                                                                                                \
  Type *TBaseEnvironment::Create() {                                                               \
    return new Type(this);                                                                         \
  }

TESSALY_ENV_GROUP(TBaseEnvPreferences, Preferences, FPreferences, CreateEnvPreferences)
TESSALY_ENV_GROUP(TBaseConfirmations, Confirmations, FConfirmations, CreateConfirmations)
TESSALY_ENV_GROUP(TBaseToolOptions, Tools, FTools, CreateTools)
TESSALY_ENV_GROUP(TBaseGridOptions, Grid, FGrid, CreateGrid)
TESSALY_ENV_GROUP(TBaseDataViewOptions, DataView, FDataView, CreateDataView)
#undef TESSALY_ENV_GROUP

void TBaseEnvironment::InitDefaultDir() {
  // The folder beside the program; where it has none, the language files
  // that ship with it (the installed resources, or those of the source tree).
  const QString beside = GetAppDir() + QStringLiteral("Languages");
  // Searched only when there is no folder beside the program. If the search gives an empty path,
  // the folder beside the program is set even though it does not exist. GetAppDir's text is joined
  // without a separator, so it has to end with one.
  const QString shipped =
      QFileInfo(beside).isDir() ? QString() : FindResourceDir(QStringLiteral("languages"));
  FLocalization->SetDefaultDir(shipped.isEmpty() ? beside : shipped);
}

void TBaseEnvironment::Init() {
  Confirmations()->Init();
  Grid()->Init();
  Preferences()->Init();
  FWindows->Init();
  FFonts->Init();
  FLocalization->Init();
  // Runs after FLocalization->Init, so the folder set here is the one that remains after a reset.
  InitDefaultDir();
  Tools()->Init();
  FInfoDirect->Init();
  DataView()->Init();
  FPrintPreview->Init();
  FDDLToFiles->Init();
  FAppearance->Init();
}

void TBaseEnvironment::Assign(TPersistent *Source) {
  auto *other = qobject_cast<TBaseEnvironment *>(Source);
  if (!other)
    return;
  // The getters are used on both sides because either object may not have created this group yet,
  // and its field would still be null.
  Preferences()->Assign(other->Preferences());
  Confirmations()->Assign(other->Confirmations());
  FWindows->Assign(other->FWindows);
  FAppearance->Assign(other->FAppearance);
  Tools()->Assign(other->Tools());
  FFonts->Assign(other->FFonts);
  Grid()->Assign(other->Grid());
  FInfoDirect->Assign(other->FInfoDirect);
  DataView()->Assign(other->DataView());
  FPrintPreview->Assign(other->FPrintPreview);
  FLocalization->Assign(other->FLocalization);
  FDDLToFiles->Assign(other->FDDLToFiles);
}

TBaseConfirmations *TMyEnvironment::CreateConfirmations() {
  return new TMyConfirmations(this);
}

TBaseToolOptions *TMyEnvironment::CreateTools() {
  return new TMyToolOptions(this);
}

TBaseGridOptions *TMyEnvironment::CreateGrid() {
  return new TMyGridOptions(this);
}

// ---------------------------------------------------------------------------
// Preferences

TBasePreferences::TBasePreferences(QObject *parent)
    : TPersistent(parent), FEditor2(new TEditorProperties(this)),
      FExtTools(new TExternalTools(this)), FPluginTools(new TPluginTools(this)),
      FFormatter(new TBaseSQLFormatterOptions(this)), FGlobalShortCuts(new TGlobalShortcuts(this)) {
  // Set in the constructor so that it is in place before Init resets the editor options.
  FEditor2->Schemes()->OnInitCodeCompletionStyles = InitCodeCompletionStyles;
}

TBaseEnvironment *TBasePreferences::Environment() const {
  if (!FEnvironment)
    FEnvironment = const_cast<TBasePreferences *>(this)->CreateEnvironment();
  return FEnvironment;
}

TBaseEnvironment *TBasePreferences::CreateEnvironment() {
  return new TBaseEnvironment(this);
}

void TBasePreferences::Init() {
  FEditor2->Init();
  Environment()->Init();
  FExtTools->Init();
  FPluginTools->Init();
  FFormatter->Init();
  FGlobalShortCuts->Init();
}

void TBasePreferences::Assign(TPersistent *Source) {
  auto *other = qobject_cast<TBasePreferences *>(Source);
  if (!other)
    return;
  FEditor2->Assign(other->FEditor2);
  Environment()->Assign(other->Environment());
  FExtTools->Assign(other->FExtTools);
  FPluginTools->Assign(other->FPluginTools);
  FGlobalShortCuts->Assign(other->FGlobalShortCuts);
  FFormatter->Assign(other->FFormatter);
}

void TBasePreferences::InitCodeCompletionStyles(TEditorCodeCompletionStyles *Styles) {
  if (!Styles)
    return;
  Styles->BeginUpdate();
  Styles->Clear();
  if (TBaseServer *server = GetServerKind()) {
    // With kinds 1 and 9 set in the bit set, the list gets those two styles in that order, then
    // the two SQL ones, four in all. With no server kind, only the SQL ones are made.
    const TDatabaseObjectTypes kinds = server->GetInsightListDBObjects(true);
    for (size_t type = 0; type < kinds.size(); ++type)
      if (kinds.test(type)) {
        const int image = GetObjectTypeImageIndex(int(type));
        TEditorCodeCompletionStyle *style = Styles->Add();
        style->SetName(server->GetObjectNames(image));
        style->SetImageIndex(image);
      }
  }
  TEditorCodeCompletionStyle *keywords = Styles->Add();
  keywords->SetName(
      GetMessageString(QStringLiteral("sSQLKeyWords"), QStringLiteral("SQL keywords")));
  keywords->SetImageIndex(200);
  TEditorCodeCompletionStyle *functions = Styles->Add();
  functions->SetName(
      GetMessageString(QStringLiteral("sSQLFunctions"), QStringLiteral("SQL functions")));
  functions->SetImageIndex(202);
  Styles->EndUpdate();
}

// This choice of class also decides the groups below it, as TMyEnvironment overrides the factories
// for confirmations, tools and grid.
TBaseEnvironment *TMyPreferences::CreateEnvironment() {
  return new TMyEnvironment(this);
}
