/*
 * Sets up and ties together what the application shares: the language source, the synchronization
 * with other instances, the database registrations, the SQL lexer, key mapping, code templates and
 * the help folder. The constructor builds these in dependency order, and the destructor detaches
 * its callbacks and pointers before the registrations are released. Work specific to a database
 * kind goes to the server object, while effects on the user interface go through the optional
 * callbacks in FHooks, which are tested before use. A language change rebuilds the cached texts,
 * reloads the key mapping and picks the help folder again. Registration changes arriving from
 * another instance are merged into the live list without deleting databases that are active.
 */
#include "appcore/GlobalDm.h"

#include "appcore/AppearanceOptions.h"
#include "appcore/BaseServer.h"
#include "appcore/CoreFunx.h"
#include "appcore/MyAppSettings.h"
#include "appcore/RegistrationSync.h"
#include "appcore/SqlSyntaxAnalysis.h"
#include "editorcore/EditorOptions.h"
#include "editorcore/KeyMapping.h"
#include "editorcore/SQLUniSyn.h"
#include "editorcore/SyntaxFormat.h"
#include "foundation/localization/ControlPackStrings.h"
#include "foundation/localization/LanguageSourceHook.h"
#include "foundation/localization/MessageStrings.h"
#include "foundation/localization/QLanguageSource.h"
#include "foundation/localization/VantixCommonFunx.h"
#include "metadata/BaseMeta.h"
#include "metadata/ServObjMeta.h"
#include "platform/registry/Registry.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QLoggingCategory>

// The default level is warning, so the timing messages written with qCDebug further down appear
// once logging rules enable this category.
Q_LOGGING_CATEGORY(lcGlobalDm, "tessaly.globaldm", QtWarningMsg)

namespace {

// A plain pointer that owns nothing. The constructor sets it and the destructor clears it.
TdmGlobal *GDmGlobal = nullptr;

// Asked anew at each use instead of being cached. The result may be null, and callers here have a
// fallback or leave early.
TBaseServer *Server() {
  return GetServerKind();
}

// DEFAULT_CHARSET: no character set chosen.
constexpr int DefaultFontCharset = 1;

} // namespace

TdmGlobal *dmGlobal() {
  return GDmGlobal;
}

// The order matters. The repository must exist before SetUpLexer, which fills the SQL keywords
// from it, and the language hook must be in place before the first GetMessageString call below, so
// that this text already goes through the language source.
TdmGlobal::TdmGlobal(QObject *parent) : QObject(parent) {
  // Published first, so that code called during construction can already reach this object through
  // dmGlobal().
  GDmGlobal = this;
  FLangSource = new TQLanguageSource(this);
  FLangSource->SetDefaultFileExt(QStringLiteral("lng"));
  FLangSource->AddLanguage(QStringLiteral("English"), QStringLiteral("./Languages/english.lng"));
  FLangSource->OnLanguageChanging = [this](QObject *, int, bool &) {
    LangSourceLanguageChanging();
  };
  // Attached after English has been added, so that adding it cannot run LangSourceLanguageChanged,
  // which dereferences FKeyMapping while that is not yet created.
  FLangSource->OnLanguageChanged = [this](QObject *) { LangSourceLanguageChanged(); };

  // Message texts are looked up in the active language from now on.
  SetHookLanguageSource(FLangSource);
  SetMessageStringHook(&LanguageSourceMessageHook);
  // The channel of the other instances' "registrations changed".
  FSync = new TRegistrationSync(this);
  // With a hook set, the hook takes over completely and has to call SyncDatabases itself if it
  // wants the merge. Without one the merge runs directly.
  FSync->OnRegistrationsChanged = [this] {
    if (FHooks.RegistrationsChanged)
      FHooks.RegistrationsChanged();
    else
      SyncDatabases();
  };
  // Failing to start is not fatal: the program goes on alone, and BroadcastRepositoryChange
  // returns 0 while FSync is not listening.
  if (!FSync->Start())
    qCWarning(lcGlobalDm) << "no synchronization with other instances:" << FSync->ErrorString();
  FLangSource->SetOriginalName(
      GetMessageString(QStringLiteral("sDefault"), QStringLiteral("Default")));
  FKeyMapping = new TKeyMapping(this);
  FKeyMapping->OnGetExtraCommands = [](QObject *sender, TsqlCommands *commands) {
    if (TBaseServer *server = Server())
      server->KeyMappingGetExtraCommands(sender, commands);
  };
  CreateRepository();
  // The callback captures this object, which is why the destructor clears it again.
  if (TBaseServer *server = Server())
    server->Links().CurrentDatabase = [this] { return GetCurrentDatabase(); };
  SetUpLexer();
  InitCodeTemplates();
  ChooseHelpFile();
}

TdmGlobal::~TdmGlobal() {
  // Without the registrations nothing is known to be stale.
  if (FRepositoryLoaded) {
    // Both purges look up aliases in the loaded database list, so they must run before FRepository
    // is reset.
    PurgeDBFormKeys();
    PurgeFavoriteObjectKeys();
  }
  if (TBaseServer *server = Server())
    server->Links().CurrentDatabase = nullptr;
  // The main repository may have been replaced by another one meanwhile. It is cleared only if it
  // still points to the one about to be freed.
  if (MainRepository() == FRepository.get())
    SetMainRepository(nullptr);
  // Stopped while the repository is still there, since a change notice can lead to SyncDatabases,
  // which reads it.
  FSync->Stop();
  FRepository.reset();
  UnhookLanguageSource(FLangSource);
  if (GDmGlobal == this)
    GDmGlobal = nullptr;
}

// Without a server kind there is no repository at all, so FRepository stays null and GetDatabases
// returns null.
void TdmGlobal::CreateRepository() {
  TBaseServer *server = Server();
  if (!server)
    return;
  FRepository.reset(server->CreateRepository(nullptr));
  server->InitMainRepository(FRepository.get());
  FRepository->OnStopRefresh = [this](QObject *sender, bool &) { RepaintExplorerObject(sender); };
  // Root and path tell Load where to read, so both are set before it.
  FRepository->SetRootKey(HKEY_CURRENT_USER);
  FRepository->SetKeyPath(server->GetRepositoryKey());
  // A failed load does not stop the start: the error text is kept in FLoadError and
  // RepositoryAfterLoad still runs. The flag matters again at the end, because purging against a
  // list that was not read would treat the keys of existing databases as stale.
  FRepositoryLoaded = FRepository->Load();
  if (!FRepositoryLoaded) {
    FLoadError = FRepository->LastError();
    qCWarning(lcGlobalDm) << "the registrations could not be read:" << FLoadError;
  }
  server->RepositoryAfterLoad();
}

TManagerDatabases *TdmGlobal::GetDatabases() const {
  return FRepository ? FRepository->Databases() : nullptr;
}

TServObjHostList *TdmGlobal::HostList() const {
  // The leading :: selects the global function. Without it the name would find this member and the
  // call would recurse.
  return &::HostList();
}

// --- the current database ---------------------------------------------------------

TManagerDatabase *TdmGlobal::GetCurrentDatabase() const {
  const bool explorer = FHooks.ExplorerExists && FHooks.ExplorerExists();
  TMyAppSettings *settings = GetMyAppSettings();
  if (explorer && settings && settings->Tools()->ActiveDatabaseFromDBExplorer() &&
      FHooks.ExplorerSelectedDatabase)
    if (TManagerDatabase *selected = FHooks.ExplorerSelectedDatabase())
      return selected;
  if (FCurrentDatabase)
    return FCurrentDatabase;
  TManagerDatabases *databases = GetDatabases();
  if (!databases || databases->Count() == 0 || !explorer)
    return nullptr;
  if (FHooks.ExplorerFirstConnectedDatabase)
    if (TManagerDatabase *connected = FHooks.ExplorerFirstConnectedDatabase())
      return connected;
  if (FHooks.ExplorerSelectedDatabase)
    if (TManagerDatabase *selected = FHooks.ExplorerSelectedDatabase())
      return selected;
  return databases->GetItems(0);
}

void TdmGlobal::SetCurrentDatabase(TManagerDatabase *Database) {
  if (Database == FCurrentDatabase)
    return;
  TBaseServer *server = Server();
  // A database from another repository is ignored silently unless the server recognises it as a
  // project database. Null passes this test and clears the current database.
  if (Database && Database->Repository() != FRepository.get() &&
      !(server && server->IsProjectDatabase(Database)))
    return;
  // Stored before the hook and the server are told, so that code asking for the current database
  // from there finds the new one.
  FCurrentDatabase = Database;
  if (FHooks.CurrentDatabaseChanged)
    FHooks.CurrentDatabaseChanged();
  if (server)
    server->SetCurrentDatabase(Database);
}

// --- languages and help ------------------------------------------------------------

void TdmGlobal::ApplyLanguageList(TQLanguageSource *Source, TAppLocalization *Languages,
                                  int ActiveIndex) {
  if (!Source || !Languages)
    return;
  QStringList list;
  for (int i = 0; i < Languages->Languages()->Count(); ++i) {
    TAppLanguage *language = Languages->Languages()->GetItems(i);
    list << language->Name() + QLatin1Char('=') + language->FileName();
  }
  Source->SetLanguages(list);
  // An index outside the new list, such as -1 for no language, leaves the active language of the
  // source untouched.
  if (ActiveIndex >= 0 && ActiveIndex < Source->LanguageCount()) {
    const bool alreadyActive = Source->ActiveLanguage() == ActiveIndex;
    Source->SetActiveLanguage(ActiveIndex);
    // The index can be the same while the list behind it is new. The handler is called directly
    // here, so the texts are rebuilt without relying on the source to report a change.
    if (alreadyActive)
      LangSourceLanguageChanged();
  }
  Languages->Languages()->Clear();
  for (int i = 0; i < Source->LanguageCount(); ++i) {
    auto *language = static_cast<TAppLanguage *>(Languages->Languages()->Add());
    language->SetName(Source->GetLanguageName(i));
    language->SetFileName(Source->GetLanguageValue(i));
  }
}

// False also when there are no settings, so a caller that got true may use GetAppSettings()
// without testing it. It does not check the index against the number of languages.
bool TdmGlobal::IsLanguageActive() const {
  TBaseAppSettings *settings = GetAppSettings();
  return settings && settings->Localization()->ActiveLanguage() >= 0;
}

void TdmGlobal::LangSourceLanguageChanging() {
  if (FHooks.SetBusyCursor)
    FHooks.SetBusyCursor(true);
}

void TdmGlobal::LangSourceLanguageChanged() {
  if (FHooks.SetBusyCursor)
    FHooks.SetBusyCursor(false);
  // The text keeps its %d placeholder, to be filled with a line number when it is used.
  FTopLineText = GetMessageString(QStringLiteral("sTopLine"), QStringLiteral("Top Line: %d"));
  LocalizeDevExpressStrings();
  LocalizeHighlightStyleNames();
  if (TBaseAppSettings *settings = GetAppSettings())
    settings->LocalizeQuickCodeAttrs();
  // FKeyMapping must exist by the time a language change arrives.
  FKeyMapping->Reload();
  ChooseHelpFile();
}

// Starts from the standard folder, named after the application, and replaces it only if a folder
// for the active language exists on disk. With the language file ./Languages/english.lng the
// suffix is "english", so the folder tried is the standard one followed by "_english".
void TdmGlobal::ChooseHelpFile() {
  TBaseServer *server = Server();
  const QString name = server ? server->GetAppFileName() : GetAppFileNameNoExt();
  const QString folder = GetAppDir() + name;
  FHelpFile = folder;
  if (!IsLanguageActive())
    return;
  TAppLocalization *localization = GetAppSettings()->Localization();
  const int index = localization->ActiveLanguage();
  // The stored index may lie past the end of a shortened list. The standard folder then stays
  // chosen.
  if (index >= localization->Languages()->Count())
    return;
  QString language = QFileInfo(localization->Languages()->GetItems(index)->FileName()).fileName();
  // Cuts at the first dot. For a name without a dot indexOf gives -1, and left(-1) returns the
  // whole name.
  language = language.left(language.indexOf(QLatin1Char('.')));
  const QString localized = folder + QLatin1Char('_') + language;
  if (!language.isEmpty() && QFileInfo(localized).isDir())
    FHelpFile = localized;
}

// Context 42 asks for /hs42.html, first in the chosen folder and then in the standard one, so a
// translation may cover just part of the pages. An empty string means that neither has the page.
QString TdmGlobal::HelpPage(int HelpContext) const {
  const QString page = QStringLiteral("/hs%1.html").arg(HelpContext);
  if (QFileInfo::exists(FHelpFile + page))
    return FHelpFile + page;
  TBaseServer *server = Server();
  const QString standard =
      GetAppDir() + (server ? server->GetAppFileName() : GetAppFileNameNoExt());
  if (QFileInfo::exists(standard + page))
    return standard + page;
  return QString();
}

// Each row pairs a message name with its English text, which serves as the default for the lookup.
// The list is rebuilt from scratch, so repeated language changes do not pile up entries.
void TdmGlobal::LocalizeHighlightStyleNames() {
  static const char *const names[][2] = {{"sDefault", "Default"},
                                         {"sString", "String"},
                                         {"sNumber", "Number"},
                                         {"sSQLKeyword", "SQL keyword"},
                                         {"sSymbol", "Symbol"},
                                         {"sComment", "Comment"},
                                         {"sIdentifierLink", "Identifier link"},
                                         {"sHighlightedLink", "Highlighted link"},
                                         {"sTableAlias", "Table alias"},
                                         {"sSQLDatatype", "SQL datatype"},
                                         {"sSQLVariable", "SQL variable"},
                                         {"sSQLFunction", "SQL function"},
                                         {"sWrongSymbol", "Wrong symbol"},
                                         {"sException", "Exception"},
                                         {"sParenthesisMatching", "Parenthesis matching"},
                                         {"sCurrentLine", "Current line"},
                                         {"sSelectedText", "Selected text"},
                                         {"sSearchMark", "Search mark"},
                                         {"sBreakpoint", "Breakpoint"},
                                         {"sDisabledBreakpoint", "Disabled breakpoint"},
                                         {"sAvailableBreakpoint", "Available breakpoint"},
                                         {"sDebugLine", "Debug line"},
                                         {"sConditionalDirective", "Conditional directive"},
                                         {"sCollation", "Collation"}};
  FStyleNames.clear();
  for (const auto &name : names)
    FStyleNames.append(
        {QLatin1String(name[0]), GetMessageString(QLatin1String(name[0]), QLatin1String(name[1]))});
}

// --- the lexer, code templates and key mapping ----------------------------------

void TdmGlobal::SetUpLexer() {
  FSQLPars = new TSQLUniSyn(this);
  FSQLPars->OnLinkCheck = [this](QObject *sender, const QString &text, bool caseSensitive) {
    return SQLParsLinkCheck(sender, text, caseSensitive);
  };
  FSQLPars->OnInitLexer = [this](QObject *sender, TServerType type, int dialect) {
    SQLParsInitLexer(sender, type, dialect);
  };
  FSQLPars->OnAdjustRange = [this](QObject *sender, TSyntRange &range) {
    return SQLParsAdjustRange(sender, range);
  };
  TBaseServer *server = Server();
  if (!server)
    return;
  FSQLPars->SetAdjustEndOfStatement(server->IsStatementEndAdjustable());
  // Set before the lexer is initialised, as the direct call below passes this dialect on to
  // LoadLexer.
  FSQLPars->SetSQLDialect(server->GetSQLDialect(nullptr));
  const TServerType type = server->GetEditorServerType(nullptr);
  // If the type already matches but no rules are loaded, setting the same type might change
  // nothing, so the lexer is initialised directly.
  if (type == FSQLPars->ServerType() && FSQLPars->IsEmpty())
    SQLParsInitLexer(FSQLPars, type, FSQLPars->SQLDialect());
  else
    FSQLPars->SetServerType(type);
  // SQLParsInitLexer fills the keywords too, but leaves early if loading fails or may not have run
  // at all. This call covers those cases.
  if (FRepository)
    server->FillSQLKeywords(FSQLPars, FRepository.get());
}

// Loads the rules first, then the keywords, then the colours. The result goes into FSQLPars
// whichever object is the sender.
void TdmGlobal::SQLParsInitLexer(QObject *Sender, TServerType ServerType, int Dialect) {
  TBaseServer *server = Server();
  if (!server)
    return;
  try {
    server->LoadLexer(FSQLPars, ServerType, Dialect);
  } catch (const std::exception &e) {
    // An editor without highlighting is still an editor.
    qCWarning(lcGlobalDm) << "the SQL lexer could not be loaded:" << e.what();
    // Keywords and formats are left as they were after a failed load.
    return;
  }
  if (FRepository)
    server->FillSQLKeywords(FSQLPars, FRepository.get());
  ApplySchemeFormats();
}

// The scheme is assigned first and the comparison formats are put on top of it, so they survive a
// change of scheme. FormatsChanged comes last and announces the finished set once.
void TdmGlobal::ApplySchemeFormats() {
  if (!FSQLPars)
    return;
  TBaseAppSettings *settings = GetAppSettings();
  if (TEditorScheme *scheme = settings ? settings->Editor2()->GetActiveScheme() : nullptr)
    FSQLPars->Formats()->Assign(scheme);
  AddBackgroundFormats();
  FSQLPars->FormatsChanged();
}

void TdmGlobal::AddBackgroundFormats() {
  TBaseAppSettings *settings = GetAppSettings();
  if (!settings)
    return;
  TDiffFrameOptions *diff = settings->Tools()->DiffFrame();
  const struct {
    const char *Name;
    TColor Background, Font;
  } formats[] = {
      {"DiffLinesFormat", diff->DiffLinesColor(), diff->DiffFontColor()},
      {"AddedLinesFormat", diff->AddedLinesColor(), diff->AddedFontColor()},
      {"AdditionalLinesFormat", diff->AdditionalLinesColor(), diff->AdditionalFontColor()},
      {"DeletedLinesFormat", diff->DeletedLinesColor(), diff->DeletedFontColor()}};
  for (const auto &f : formats) {
    // Applied again with every scheme change: an existing format is kept.
    TSyntaxFormat *format = FSQLPars->Formats()->StyleByName(QLatin1String(f.Name));
    if (!format)
      format = FSQLPars->Formats()->Add();
    format->SetDisplayNameText(QLatin1String(f.Name));
    format->SetEnabled(true);
    format->SetFormatType(ftBackGround);
    format->SetBgColor(f.Background);
    format->Font()->SetColor(f.Font);
    format->Font()->SetSize(28);
  }
}

// Nothing is a link while the hyperlink option is off. Otherwise the server decides, using the
// current database, which may be null. The case flag is not used.
bool TdmGlobal::SQLParsLinkCheck(QObject *, const QString &Text, bool) {
  TBaseAppSettings *settings = GetAppSettings();
  TBaseServer *server = Server();
  if (!settings || !server ||
      !(settings->Editor2()->General()->AdditionalOptions() & kreoShowHyperlinks))
    return false;
  return server->IsObjectLink(GetCurrentDatabase(), Text);
}

// Translates the lexer's rule number into the rule's display name, so the server can decide by
// name. A range whose rule is outside the list is accepted unasked: with 5 rules, both -1 and 5
// return true.
bool TdmGlobal::SQLParsAdjustRange(QObject *Sender, TSyntRange &Range) {
  TBaseServer *server = Server();
  if (!server)
    return true;
  const auto definition = FSQLPars->Definition();
  if (Range.Rule < 0 || size_t(Range.Rule) >= definition->BlockRules.size())
    return true;
  // Lives on the stack and is valid for the duration of the call. The server gets a copy of the
  // positions, so Range itself is not altered through it.
  const TSqlSyntaxRange range{definition->BlockRules[size_t(Range.Rule)].DisplayName,
                              Range.StartIdx, Range.EndIdx};
  return server->AdjustStatementEnd(Sender, &range);
}

void TdmGlobal::InitKeyMapping() {
  TBaseServer *server = Server();
  // Root and key are set before Reload, which reads from them. Without a server the key is empty.
  FKeyMapping->SetRoot(HKEY_CURRENT_USER);
  FKeyMapping->SetRegKey(server ? server->GetKeyMappingKey() : QString());
  FKeyMapping->Reload();
}

// Can be called again after the settings change: the list is emptied and refilled with the active
// templates. Without settings it stays empty and FCodeTemplateCase keeps its value.
void TdmGlobal::InitCodeTemplates() {
  FCodeTemplates.clear();
  if (TBaseAppSettings *settings = GetAppSettings()) {
    TKeyTemplates *templates = settings->KeyTemplates();
    FCodeTemplateCase = templates->TemplateCase();
    for (int i = 0; i < templates->Count(); ++i) {
      TKeyTemplate *t = templates->GetItems(i);
      if (t->Active())
        FCodeTemplates.append({t->Name(), t->Value(), t->Value(), !t->OldStyle()});
    }
  }
  try {
    InitKeyMapping();
  } catch (const std::exception &e) {
    // The library's own exceptions carry a QString message, which is preferred. For others, what()
    // is converted from the local 8-bit encoding. The error is reported and not passed on, so
    // construction continues with the templates already loaded.
    const auto *error = dynamic_cast<const Exception *>(&e);
    const QString text = error ? error->Message() : QString::fromLocal8Bit(e.what());
    if (FHooks.ShowError)
      FHooks.ShowError(text);
    else
      qCWarning(lcGlobalDm) << text;
  }
}

// --- appearance ---------------------------------------------------------------------

void TdmGlobal::SetVisualTheme(TAppearanceTheme *Theme) {
  if (FHooks.SetVisualTheme)
    FHooks.SetVisualTheme(Theme);
}

void TdmGlobal::ApplyThemeToApp() {
  TBaseAppSettings *settings = GetAppSettings();
  // Without settings the hook receives null as the theme and has to cope with that.
  TAppearanceTheme *theme = settings ? settings->Appearance()->GetActiveTheme() : nullptr;
  if (FHooks.ApplyTheme)
    FHooks.ApplyTheme(theme);
}

void TdmGlobal::OnShowDialog(QObject *Sender) {
  // The font is applied to widgets only, while the general update takes other objects too. A null
  // sender is harmless, as GlobalUpdateComponents returns at once.
  if (Sender && Sender->isWidgetType())
    GlobalUpdateComponentsFont(Sender, nullptr);
  GlobalUpdateComponents(Sender);
}

void TdmGlobal::GlobalUpdateComponents(QObject *Component, const QMetaObject *Filter) {
  if (!Component || !FHooks.UpdateComponents)
    return;
  QElapsedTimer timer;
  timer.start();
  FHooks.UpdateComponents(Component, Filter);
  qCDebug(lcGlobalDm,
          "____________________________________________________ >>> "
          "GlobalUpdateComponents: %d",
          int(timer.elapsed()));
}

void TdmGlobal::GlobalUpdateComponentsFont(QObject *Control, TManagerDatabase *Database) {
  if (!Control || !FHooks.UpdateComponentsFont)
    return;
  QElapsedTimer timer;
  timer.start();
  int charset = Database ? Database->GetFontCharSet() : DefaultFontCharset;
  // The database's own character set wins. Only the default value 1 gives way to the active
  // language's: a database reporting 204 keeps 204, while one reporting 1, or no database, takes
  // the language's value if there is one.
  if (charset == DefaultFontCharset && IsLanguageActive() && FLangSource->ActiveSettings())
    charset = FLangSource->ActiveSettings()->FontCharSet();
  FHooks.UpdateComponentsFont(Control, charset);
  qCDebug(lcGlobalDm,
          "____________________________________________________ >>> "
          "GlobalUpdateComponentsFont: %d",
          int(timer.elapsed()));
}

// --- registrations ----------------------------------------------------------------

void TdmGlobal::SaveRepositoryAfterChange() {
  if (!FRepository)
    return;
  if (!FRepository->Save())
    throw EMetaError(FRepository->LastError());
  BroadcastRepositoryChange();
}

// Writes a single object and sends no notice. A caller that wants other instances to follow has to
// broadcast separately.
void TdmGlobal::SaveRepositoryObject(QObject *Object, const QString &RegistryPath) {
  if (FRepository)
    FRepository->SaveObject(Object, RegistryPath);
}

int TdmGlobal::BroadcastRepositoryChange() {
  return FSync->Listening() ? FSync->Broadcast() : 0;
}

// Merges the stored registrations into the live list in stored order. Inactive entries may be
// overwritten or deleted, active ones are kept with their properties untouched. Example: live A, B
// (active), C and stored B, D. B is found, A before it is deleted and B is kept; then the object
// that held C takes over D's properties. The result is B, D.
void TdmGlobal::SyncDatabases() {
  TBaseVantixAppConsts *consts = GetAppConsts();
  TManagerDatabases *databases = GetDatabases();
  if (!consts || !databases)
    return;
  // Read into a separate repository with the same root and path, so a failed load leaves the live
  // list as it was.
  std::unique_ptr<TMetaRepository> stored(consts->CreateRepository());
  stored->SetRootKey(FRepository->RootKey());
  stored->SetKeyPath(FRepository->KeyPath());
  if (!stored->Load()) {
    // Nothing is merged from registrations that could not be read.
    qCWarning(lcGlobalDm) << "the registrations could not be read:" << stored->LastError();
    return;
  }
  TManagerDatabases *list = stored->Databases();
  auto freeAt = [databases](int index) { databases->Delete(index); };
  // The position in the live list that the next stored entry will fill. Everything before it is
  // settled.
  int i = 0;
  for (int j = 0; j < list->Count(); ++j) {
    TManagerDatabase *source = list->GetItems(j);
    TManagerDatabase *same = databases->FindByAlias(source->Alias(), true);
    if (same && same->Active()) {
      int k = databases->IndexOf(same);
      // This active database was already passed, so it stays where it is and the position does not
      // move.
      if (k < i)
        continue;
      // Runs backwards so that a deletion does not shift entries still to be visited. Each
      // deletion moves the found database one place down, hence the decrement of k. Active entries
      // in between are skipped and stay.
      for (int n = k - 1; n >= i; --n)
        if (!databases->GetItems(n)->Active()) {
          freeAt(n);
          --k;
        }
      i = k;
    }
    if (i >= databases->Count()) {
      databases->Add();
    } else if (databases->GetItems(i)->Active()) {
      if (databases->GetItems(i)->Alias() == source->Alias()) {
        ++i;
        continue;
      }
      // An active entry of another name must not be overwritten, so room is made in front of it.
      // With live B (active) and stored D, B, the new D goes to position 0 and B is matched next
      // at position 1.
      databases->Insert(i);
    }
    databases->GetItems(i)->AssignProperties(source);
    ++i;
  }
  stored.reset();
  // What lies beyond the last filled position has no stored counterpart left. Inactive entries go,
  // active ones stay even if their registration was removed.
  for (int n = databases->Count() - 1; n >= i; --n)
    if (!databases->GetItems(n)->Active())
      freeAt(n);
  databases->RefreshActiveCount();
}

void TdmGlobal::RepaintExplorerObject(QObject *Sender) {
  if (!FHooks.RepaintExplorerObject)
    return;
  // The repository's stop-refresh callback may pass other kinds of objects. Just hosts and
  // databases are forwarded.
  if (qobject_cast<THost *>(Sender) || qobject_cast<TManagerDatabase *>(Sender))
    FHooks.RepaintExplorerObject(Sender);
}

// --- stale keys ---------------------------------------------------------------------

void TdmGlobal::PurgeDBFormKeys() {
  TBaseServer *server = Server();
  TManagerDatabases *databases = GetDatabases();
  if (!server || !databases)
    return;
  const QString key = server->GetDBFormsKey();
  // The loop below deletes subkeys of whatever key was opened, so a blank path is refused
  // beforehand.
  if (key.trimmed().isEmpty())
    return;
  try {
    TRegistry reg;
    if (!reg.OpenKey(key, false))
      return;
    // The SQLBuilder key lies among the database keys without being one, so it is excluded by name
    // in either case.
    for (const QString &name : reg.KeyNames())
      if (name.compare(QLatin1String("SQLBuilder"), Qt::CaseInsensitive) != 0 &&
          !databases->FindByAlias(UnescapeRegKeyName(name), true))
        reg.DeleteKey(name);
  } catch (const std::exception &) {
    // a store that refuses keeps its keys until the next end
  }
}

// Removes subkeys that hold nothing as well as those without a registered database, then the
// parent key if that leaves it empty.
void TdmGlobal::PurgeFavoriteObjectKeys() {
  TBaseServer *server = Server();
  TManagerDatabases *databases = GetDatabases();
  if (!server || !databases)
    return;
  const QString key = server->GetFavoriteObjectsKey();
  try {
    TRegistry reg;
    if (!reg.OpenKey(key, false))
      return;
    for (const QString &name : reg.KeyNames()) {
      try {
        TRegistry sub;
        // A subkey that cannot be opened does not count as empty. Whether it goes then depends on
        // its alias alone.
        const bool empty = sub.OpenKeyReadOnly(key + QLatin1Char('\\') + name) &&
                           !sub.HasSubKeys() && sub.ValueNames().isEmpty();
        if (empty || !databases->FindByAlias(UnescapeRegKeyName(name), true))
          reg.DeleteKey(name);
      } catch (const std::exception &) {
        // one key that cannot be read or deleted does not stop the others
      }
    }
    const bool empty = !reg.HasSubKeys() && reg.ValueNames().isEmpty();
    // Closed before being deleted by its full path; the names deleted above were relative to the
    // open key.
    reg.CloseKey();
    if (empty)
      reg.DeleteKey(key);
  } catch (const std::exception &) {
  }
}
