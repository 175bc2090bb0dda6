#pragma once

#include "appcore/EnvironmentOptions.h"
#include "appcore/ObjectTemplates.h"

#include "foundation/core/AppSettingsClasses.h"
#include "foundation/storage/StoringPersistent.h"

#include <QObject>
#include <QString>

// All user preferences of the program in one tree of option groups below the
// application key ("\Software\Vantix\Tessaly" of HKEY_CURRENT_USER), stored
// by published property. Beyond the storage it knows the first run, the
// version that saved the settings, the upgrades of settings written by older
// versions, and copying (the options dialog edits a copy and assigns it
// back). Groups that a MySQL class replaces are made by the virtual Create
// operations; the most derived class's constructor ends with Init.
class TBaseAppSettings : public TRegStoringPersistent {
  Q_OBJECT
  Q_PROPERTY(TBasePreferences *Preferences READ Preferences WRITE SetPreferences)
  Q_PROPERTY(TKeyTemplates *KeyTemplates READ KeyTemplates WRITE SetKeyTemplates)
  Q_PROPERTY(bool LangSelected READ LangSelected WRITE SetLangSelected)
  Q_PROPERTY(bool Ver3BeenRun READ Ver3BeenRun WRITE SetVer3BeenRun)
  Q_PROPERTY(QString Version READ Version WRITE SetVersion)
  Q_PROPERTY(int LastMonitor READ LastMonitor WRITE SetLastMonitor)
  Q_PROPERTY(QString MetaDir READ MetaDir WRITE SetMetaDir)
  Q_PROPERTY(QString ExportDir READ ExportDir WRITE SetExportDir)
  Q_PROPERTY(QString ScriptDir READ ScriptDir WRITE SetScriptDir)
  Q_PROPERTY(QString ImportDir READ ImportDir WRITE SetImportDir)
  Q_PROPERTY(QString HTMLDir READ HTMLDir WRITE SetHTMLDir)
  Q_PROPERTY(QString BackupDir READ BackupDir WRITE SetBackupDir)
  Q_PROPERTY(TBaseTemplates *ObjTemplates READ ObjTemplates WRITE SetObjTemplates)
  Q_PROPERTY(QString ReportDir READ ReportDir WRITE SetReportDir)
  Q_PROPERTY(int ReportDababaseCounter READ ReportDababaseCounter WRITE SetReportDababaseCounter)
  Q_PROPERTY(int ReportQueryCounter READ ReportQueryCounter WRITE SetReportQueryCounter)
public:
  // The root key is HKEY_CURRENT_USER; the creator sets the key path (the
  // server kind's application key path).
  explicit TBaseAppSettings(QObject *parent = nullptr);
  ~TBaseAppSettings() override;

  // Every group to its defaults (the folders and Version stay).
  virtual void Init();
  // False when the storage failed (LastError says why); the tree keeps what
  // was read.
  bool Load() override;
  // Stamps Version with the running program's version unless a newer one is
  // stored, then writes the tree in one transaction; false (LastError) when
  // the store refused, leaving the previous settings.
  bool Save() override;
  void Assign(TPersistent *Source) override;
  QString LastError() const { return FLastError; }

  // "5.3.0.1" -> 5030001; a last group of three or more digits counts
  // thousandfold ("5.2.0.123" -> 5020000123); "" -> 0.
  static qint64 VersionToNumber(const QString &Version);
  // The version that Save stamps: the running program's file version, and
  // at least the version whose settings layout this program writes, so that
  // the upgrades of older layouts never run on settings it saved itself.
  static QString CurrentSettingsVersion();

  // True when the application key did not exist before this process wrote
  // to it (or before Load).
  bool IsFirstRun() const { return FIsFirstRun; }
  void SetFirstRun(bool Value) { FIsFirstRun = Value; }
  // Every completion style of both editor schemes takes the server kind's
  // name for its image index (after a language change).
  void LocalizeQuickCodeAttrs();

  TBasePreferences *Preferences() const;
  void SetPreferences(TBasePreferences *Value) { Preferences()->Assign(Value); }
  TKeyTemplates *KeyTemplates() const { return FKeyTemplates; }
  void SetKeyTemplates(TKeyTemplates *Value) { FKeyTemplates->Assign(Value); }
  TBaseTemplates *ObjTemplates() const;
  void SetObjTemplates(TBaseTemplates *Value) { ObjTemplates()->Assign(Value); }

  // Short ways into the tree.
  TEditorProperties *Editor() const { return Preferences()->Editor2(); }
  TEditorProperties *Editor2() const { return Preferences()->Editor2(); }
  TBaseSQLFormatterOptions *Formatter() const { return Preferences()->Formatter(); }
  TExternalTools *ExtTools() const { return Preferences()->ExtTools(); }
  TPluginTools *PluginTools() const { return Preferences()->PluginTools(); }
  TBaseEnvironment *Environment() const { return Preferences()->Environment(); }
  TBaseEnvPreferences *EnvPreferences() const { return Environment()->Preferences(); }
  TBaseConfirmations *Confirmations() const { return Environment()->Confirmations(); }
  TBaseWindows *Windows() const { return Environment()->Windows(); }
  TManagerAppearanceOptions *Appearance() const { return Environment()->Appearance(); }
  TAppFonts *Fonts() const { return Environment()->Fonts(); }
  TBaseGridOptions *Grid() const { return Environment()->Grid(); }
  TBaseInfoDirect *InfoDirect() const { return Environment()->InfoDirect(); }
  TAppLocalization *Localization() const { return Environment()->Localization(); }
  TBaseToolOptions *Tools() const { return Environment()->Tools(); }
  TBaseDBExplorerOptions *DBExplorer() const { return Tools()->DBExplorer(); }
  TBaseReportOptions *Reports() const { return Tools()->Reports(); }
  TBaseQueryBuilderOptions *QueryBuilder() const { return Tools()->QueryBuilder(); }
  TBaseVDDOptions *VisualDD() const { return Tools()->VDD(); }
  TBaseDataExportOptions *DataExport() const { return Tools()->DataExport(); }
  QString TableName() const { return ObjTemplates()->Tables()->Name(); }
  void SetTableName(const QString &Value) { ObjTemplates()->Tables()->SetName(Value); }
  QString FieldName() const { return ObjTemplates()->Tables()->SubItems()->FieldName(); }
  void SetFieldName(const QString &Value) {
    ObjTemplates()->Tables()->SubItems()->SetFieldName(Value);
  }
  QString IndexName() const { return ObjTemplates()->Tables()->SubItems()->IndexName(); }
  void SetIndexName(const QString &Value) {
    ObjTemplates()->Tables()->SubItems()->SetIndexName(Value);
  }
  QString ReportName() const { return ObjTemplates()->Reports()->Name(); }
  void SetReportName(const QString &Value) { ObjTemplates()->Reports()->SetName(Value); }
  QString FavoriteName() const { return ObjTemplates()->Favorites()->Name(); }
  void SetFavoriteName(const QString &Value) { ObjTemplates()->Favorites()->SetName(Value); }

  bool LangSelected() const { return FLangSelected; }
  void SetLangSelected(bool Value) { FLangSelected = Value; }
  // The first-run preferences dialog has been shown.
  bool Ver3BeenRun() const { return FVer3BeenRun; }
  void SetVer3BeenRun(bool Value) { FVer3BeenRun = Value; }
  // The newest program version that saved these settings.
  QString Version() const { return FVersion; }
  void SetVersion(const QString &Value) { FVersion = Value; }
  int LastMonitor() const { return FLastMonitor; }
  void SetLastMonitor(int Value) { FLastMonitor = Value; }
  QString MetaDir() const { return FMetaDir; }
  void SetMetaDir(const QString &Value) { FMetaDir = Value; }
  QString ExportDir() const { return FExportDir; }
  void SetExportDir(const QString &Value) { FExportDir = Value; }
  QString ScriptDir() const { return FScriptDir; }
  void SetScriptDir(const QString &Value) { FScriptDir = Value; }
  QString ImportDir() const { return FImportDir; }
  void SetImportDir(const QString &Value) { FImportDir = Value; }
  QString HTMLDir() const { return FHTMLDir; }
  void SetHTMLDir(const QString &Value) { FHTMLDir = Value; }
  QString BackupDir() const { return FBackupDir; }
  void SetBackupDir(const QString &Value) { FBackupDir = Value; }
  QString ReportDir() const { return FReportDir; }
  void SetReportDir(const QString &Value) { FReportDir = Value; }
  int ReportDababaseCounter() const { return FReportDababaseCounter; }
  void SetReportDababaseCounter(int Value) { FReportDababaseCounter = Value; }
  int ReportQueryCounter() const { return FReportQueryCounter; }
  void SetReportQueryCounter(int Value) { FReportQueryCounter = Value; }

protected:
  // The load-string hook: after the hook installed before, key-template
  // values have their "<~XX~>" sequences decoded.
  virtual void DoLoadString(QObject *Instance, const QString &Name, QString &Value);
  virtual TBasePreferences *CreatePreferences();
  virtual TBaseTemplates *CreateObjTemplates();
  // Whether a key below HKEY_CURRENT_USER exists (path absolute or relative
  // to the application key).
  bool KeyExists(const QString &Path) const;
  QString AppKeyPath() const;

private:
  void UpgradeThemeColors();
  void ApplyPendingTheme();

  mutable TBasePreferences *FPreferences = nullptr;
  TKeyTemplates *FKeyTemplates;
  mutable TBaseTemplates *FObjTemplates = nullptr;
  bool FLangSelected = false;
  bool FVer3BeenRun = false;
  QString FVersion;
  int FLastMonitor = -1;
  QString FMetaDir, FExportDir, FScriptDir, FImportDir, FHTMLDir, FBackupDir, FReportDir;
  int FReportDababaseCounter = 0;
  int FReportQueryCounter = 0;
  bool FIsFirstRun = true;
  // The key templates' Init wrote the application key in this process, so
  // its existence says nothing of earlier runs.
  bool FAppKeyWrittenByInit = false;
  QString FLastError;
};

// "<~0D~>" and the like stand for the characters 0 to 31 and the double
// quote in key-template texts; other sequences stay.
QString DecodeKeyTemplateText(const QString &Text);

// The process-wide settings object that start-up creates and loads (nullptr
// before and after); the options dialog's working copy is not it.
TBaseAppSettings *GetAppSettings();
void SetAppSettings(TBaseAppSettings *Settings);
