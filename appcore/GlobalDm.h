#pragma once

// The global data module: the one object every window shares. It owns the
// repository of registered hosts and databases, the language source of the
// interface translation, the shared SQL lexer with its code templates and
// the editor key mapping; it decides which database is the current one,
// keeps the registrations of several running instances in step and holds
// the translation hook of the message texts. Created once by start-up
// before any window (dmGlobal()), freed after the main window.
//
// What needs a widget (skins, style controllers, fonts, the explorer, the
// main window, cursors, error boxes) is reached through Hooks(), which the
// window framework fills when it comes up; an empty hook does nothing.

#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>

#include "sqllang/ServerTypes.h"

#include <functional>
#include <memory>

class TAppLocalization;
class TAppearanceTheme;
class TKeyMapping;
class TManagerDatabase;
class IExplorerTreeNode;
class TManagerDatabases;
class TMetaDatabase;
class TMetaRepository;
class TQLanguageSource;
class TRegistrationSync;
class TSQLUniSyn;
class TServObjHostList;
struct TSyntRange;

// One code template of the SQL editors, made from a keyboard template.
struct TCodeTemplate {
  QString Name;
  QString Code;
  QString Description;
  bool Advanced = true;
};

// The links of the data module to the windows.
struct TdmGlobalHooks {
  // The skin controller and every open base form take the active theme.
  std::function<void(TAppearanceTheme *theme)> ApplyTheme;
  // The edit and check-box style controllers take the theme's options.
  std::function<void(TAppearanceTheme *theme)> SetVisualTheme;
  // The active theme and the editor settings applied to a component tree.
  // With a filter only components of exactly that class are styled.
  std::function<void(QObject *component, const QMetaObject *filter)> UpdateComponents;
  // The font settings applied to a control tree with a font character set.
  std::function<void(QObject *control, int fontCharset)> UpdateComponentsFont;
  // The hourglass while the language changes (true), the default cursor after.
  std::function<void(bool busy)> SetBusyCursor;
  // The program's error box.
  std::function<void(const QString &text)> ShowError;
  // Posts 0xB205 code 5 for the host or database to the explorer.
  std::function<void(QObject *object)> RepaintExplorerObject;
  // Sends 0x467 to the main window: the current database changed.
  std::function<void()> CurrentDatabaseChanged;
  // Another instance changed the registrations (0xB205 code 4 to the
  // explorer, which calls SyncDatabases); without it SyncDatabases runs.
  std::function<void()> RegistrationsChanged;
  // The database explorer, when it exists.
  std::function<bool()> ExplorerExists;
  std::function<TManagerDatabase *()> ExplorerSelectedDatabase;
  std::function<TManagerDatabase *()> ExplorerFirstConnectedDatabase;
  // The explorer stores a text as a new favorite query of the database and
  // answers its node (nullptr when it made none).
  // The name proposed may be empty (the favorite name template then).
  std::function<IExplorerTreeNode *(TManagerDatabase *db, const QString &sql, const QString &name)>
      CreateFavorite;
  // The explorer changes a favorite query without its dialog (storage -1
  // registry, 0 the database's table) and keeps the registry favorites of
  // its database; false when nothing was changed.
  std::function<bool(IExplorerTreeNode *node, const QString &name, const QString &sql, int storage)>
      EditFavorite;
  // The explorer writes the registry favorites of the database (nothing
  // while its favorites were never read whole).
  std::function<void(TManagerDatabase *db)> SaveRegistryFavorites;
  // The explorer selects the object of that name in the database.
  std::function<void(TManagerDatabase *db, const QString &name)> ShowObjectByName;
  // The metadata search window over the shared find record.
  std::function<void()> ShowMetadataSearch;
};

class TdmGlobal : public QObject {
  Q_OBJECT
public:
  // DataModuleCreate: the message hook, the synchronization channel, the
  // repository created, wired, loaded and repaired through the server kind,
  // the lexer set up and the code templates made.
  explicit TdmGlobal(QObject *parent = nullptr);
  // DataModuleDestroy: stale window and favorite keys purged, the
  // repository freed.
  ~TdmGlobal() override;

  TdmGlobalHooks &Hooks() { return FHooks; }

  TMetaRepository *Repository() const { return FRepository.get(); }
  TManagerDatabases *GetDatabases() const;
  TManagerDatabases *Databases() const { return GetDatabases(); }
  TServObjHostList *HostList() const;
  TQLanguageSource *LangSource() const { return FLangSource; }
  // The SQL lexer every editor shares, and the editor key mapping.
  TSQLUniSyn *SQLPars() const { return FSQLPars; }
  TKeyMapping *KeyMapping() const { return FKeyMapping; }
  // The shared lexer takes the styles of the stored active colour scheme
  // (and the background formats); the editors redraw.
  void ApplySchemeFormats();
  const QList<TCodeTemplate> &CodeTemplates() const { return FCodeTemplates; }
  // The letter case of inserted templates (0 as is, 1 upper, 2 lower, 3 first upper).
  int CodeTemplateCase() const { return FCodeTemplateCase; }
  // False when the registrations could not be read at start (LoadError says
  // why); nothing is then purged or written over them.
  bool RepositoryLoaded() const { return FRepositoryLoaded; }
  QString LoadError() const { return FLoadError; }

  TManagerDatabase *GetCurrentDatabase() const;
  TManagerDatabase *CurrentDatabase() const { return GetCurrentDatabase(); }
  void SetCurrentDatabase(TManagerDatabase *Database);
  bool ClosingApplication() const { return FClosingApplication; }
  void SetClosingApplication(bool Value) { FClosingApplication = Value; }

  // --- languages and help
  void ApplyLanguageList(TQLanguageSource *Source, TAppLocalization *Languages, int ActiveIndex);
  bool IsLanguageActive() const;
  void LangSourceLanguageChanging();
  void LangSourceLanguageChanged();
  // The help of the program: a folder of pages "hs" + N + ".html" named
  // like the program file; while a language is active and its own folder
  // (program file, "_", the language file's name up to its first dot)
  // exists, that one.
  QString HelpFile() const { return FHelpFile; }
  // The page of a help context: in the help folder, else in the default
  // one; empty when neither has it.
  QString HelpPage(int HelpContext) const;
  // "Top Line: %d" as the editor's status bar shows it.
  QString TopLineText() const { return FTopLineText; }
  // The display names of the editor's highlighting styles (identifier, name).
  const QList<QPair<QString, QString>> &HighlightStyleNames() const { return FStyleNames; }
  void LocalizeHighlightStyleNames();

  // --- appearance
  void SetVisualTheme(TAppearanceTheme *Theme);
  void ApplyThemeToApp();
  void ApplySchemeToApp() { ApplyThemeToApp(); }
  // The message dialogs' show hook: fonts for a window, then theme and editor settings.
  void OnShowDialog(QObject *Sender);
  void GlobalUpdateComponents(QObject *Component, const QMetaObject *Filter = nullptr);
  // The fonts with the character set of the database (DEFAULT_CHARSET 1 when
  // none) or of the active interface language.
  void GlobalUpdateComponentsFont(QObject *Control, TManagerDatabase *Database);

  // --- the lexer, code templates and key mapping
  // Code templates from the active key templates, then InitKeyMapping; a
  // failure of the key mapping is shown and does not stop the caller.
  void InitCodeTemplates();
  // The key mapping reloaded from the server kind's key.
  void InitKeyMapping();
  bool SQLParsLinkCheck(QObject *Sender, const QString &Text, bool CaseSensitive);
  // The lexer asks for its rules: loaded by the server kind, keywords filled,
  // the formats of the active colour scheme and the four formats of
  // difference views.
  void SQLParsInitLexer(QObject *Sender, TServerType ServerType, int Dialect);
  bool SQLParsAdjustRange(QObject *Sender, TSyntRange &Range);

  // --- registrations
  // Saves the repository and tells the other instances; raises when the
  // store refuses (nothing is broadcast then).
  void SaveRepositoryAfterChange();
  void SaveRepositoryObject(QObject *Object, const QString &RegistryPath);
  // Tells the other instances (the channel's broadcast).
  int BroadcastRepositoryChange();
  // Merges the stored registrations into Databases: their order and
  // settings, keeping every connected database as it is.
  void SyncDatabases();
  void RepaintExplorerObject(QObject *Sender);
  TRegistrationSync *Sync() const { return FSync; }

  void PurgeDBFormKeys();
  void PurgeFavoriteObjectKeys();

private:
  void CreateRepository();
  void SetUpLexer();
  void AddBackgroundFormats();
  void ChooseHelpFile();

  TdmGlobalHooks FHooks;
  TQLanguageSource *FLangSource = nullptr;
  TSQLUniSyn *FSQLPars = nullptr;
  TKeyMapping *FKeyMapping = nullptr;
  TRegistrationSync *FSync = nullptr;
  std::unique_ptr<TMetaRepository> FRepository;
  bool FRepositoryLoaded = false;
  QString FLoadError;
  QPointer<TManagerDatabase> FCurrentDatabase;
  bool FClosingApplication = false;
  QList<TCodeTemplate> FCodeTemplates;
  int FCodeTemplateCase = 0;
  QString FHelpFile;
  QString FTopLineText;
  QList<QPair<QString, QString>> FStyleNames;
};

// The process-wide data module (nullptr before start-up creates it and
// after it is freed).
TdmGlobal *dmGlobal();
