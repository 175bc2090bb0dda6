/*
 * Holds the program's options in typed groups that can be reset, copied and reached as Qt
 * properties. A stored option is a Q_PROPERTY paired with a TESSALY_OPTION that supplies its
 * field, accessors and default value. TBasePreferences holds a TBaseEnvironment, which holds
 * further groups; the TMy classes override factory methods to put their own group classes in the
 * same places. Setters for groups copy values into the object already held and do not take over
 * the one passed in. Init resets a node and the groups below it, and Assign copies them.
 */
#pragma once

#include "appcore/GlobalShortcuts.h"
#include "appcore/GridOptions.h"
#include "appcore/ManagerAppearanceOptions.h"
#include "appcore/OptionGroups.h"
#include "appcore/ToolOptions.h"

#include "editorcore/EditorOptions.h"
#include "foundation/core/AppSettingsClasses.h"
#include "sqllang/SQLFormat.h"

#include <QObject>
#include <QString>

// The two inner nodes of the settings tree, the preferences group
// ("Preferences") and the environment group ("Preferences\Environment"),
// with the small groups they own.

class TBaseEnvPreferences : public TPersistent {
  Q_OBJECT
  Q_PROPERTY(bool ShowSplash READ ShowSplash WRITE SetShowSplash)
  Q_PROPERTY(bool SaveDesktop READ SaveDesktop WRITE SetSaveDesktop)
  Q_PROPERTY(bool NotRestoreDesktopIfNoRefresh READ NotRestoreDesktopIfNoRefresh WRITE
                 SetNotRestoreDesktopIfNoRefresh)
  Q_PROPERTY(bool MultiInstances READ MultiInstances WRITE SetMultiInstances)
  Q_PROPERTY(bool ShowDesktopPanel READ ShowDesktopPanel WRITE SetShowDesktopPanel)
public:
  explicit TBaseEnvPreferences(QObject *parent = nullptr) : TPersistent(parent) {}
  void Init();
  void Assign(TPersistent *Source) override;

  // Not a published option: it has no Q_PROPERTY, so Assign has to copy it separately.
  bool EncPasswords() const { return FEncPasswords; }
  void SetEncPasswords(bool Value) { FEncPasswords = Value; }

private:
  bool FEncPasswords = false;

  // The names follow from the option's name: ShowSplash gives the reader ShowSplash, the writer
  // SetShowSplash and the field FShowSplash. The Q_PROPERTY lines above use the same names, so the
  // two must be changed together.
  TESSALY_OPTION(bool, ShowSplash, true)
  TESSALY_OPTION(bool, SaveDesktop, true)
  TESSALY_OPTION(bool, NotRestoreDesktopIfNoRefresh, true)
  TESSALY_OPTION(bool, MultiInstances, true)
  TESSALY_OPTION(bool, ShowDesktopPanel, true)
};

// Switches for confirmations. They all start on, and TranConfirmations, a set of flags, starts
// with both commit and rollback.
class TBaseConfirmations : public TPersistent {
  Q_OBJECT
  Q_PROPERTY(bool SaveObject READ SaveObject WRITE SetSaveObject)
  Q_PROPERTY(bool ExitEditor READ ExitEditor WRITE SetExitEditor)
  Q_PROPERTY(bool DropObject READ DropObject WRITE SetDropObject)
  Q_PROPERTY(bool AppExit READ AppExit WRITE SetAppExit)
  Q_PROPERTY(bool SuccessCompile READ SuccessCompile WRITE SetSuccessCompile)
  Q_PROPERTY(bool DeletingRecords READ DeletingRecords WRITE SetDeletingRecords)
  Q_PROPERTY(bool AddToDictionary READ AddToDictionary WRITE SetAddToDictionary)
  Q_PROPERTY(bool RemoveMisprint READ RemoveMisprint WRITE SetRemoveMisprint)
  Q_PROPERTY(AppOptionTypes::TEnvTranConfirms TranConfirmations READ TranConfirmations WRITE
                 SetTranConfirmations)
  Q_PROPERTY(bool NotSaveQueries READ NotSaveQueries WRITE SetNotSaveQueries)
public:
  explicit TBaseConfirmations(QObject *parent = nullptr) : TPersistent(parent) {}
  // Virtual because TBaseEnvironment::Init calls it through a base pointer; a subclass with
  // options of its own has to override it to reset them.
  virtual void Init();
  void Assign(TPersistent *Source) override;

  TESSALY_OPTION(bool, SaveObject, true)
  TESSALY_OPTION(bool, ExitEditor, true)
  TESSALY_OPTION(bool, DropObject, true)
  TESSALY_OPTION(bool, AppExit, true)
  TESSALY_OPTION(bool, SuccessCompile, true)
  TESSALY_OPTION(bool, DeletingRecords, true)
  TESSALY_OPTION(bool, AddToDictionary, true)
  TESSALY_OPTION(bool, RemoveMisprint, true)
  TESSALY_OPTION(TEnvTranConfirms, TranConfirmations, (etcTranCommit | etcTranRollback))
  TESSALY_OPTION(bool, NotSaveQueries, true)
};

// Adds four confirmations to the base ones. TMyEnvironment creates this class in place of
// TBaseConfirmations.
class TMyConfirmations : public TBaseConfirmations {
  Q_OBJECT
  Q_PROPERTY(bool ReorderFields READ ReorderFields WRITE SetReorderFields)
  Q_PROPERTY(bool FlushOperation READ FlushOperation WRITE SetFlushOperation)
  Q_PROPERTY(bool ShowCompileWindow READ ShowCompileWindow WRITE SetShowCompileWindow)
  Q_PROPERTY(
      bool AskProperClientCharset READ AskProperClientCharset WRITE SetAskProperClientCharset)
public:
  explicit TMyConfirmations(QObject *parent = nullptr) : TBaseConfirmations(parent) {}
  void Init() override;

  // ShowCompileWindow is read by the DDL commit hook: while it is on, a batch on the program's
  // main thread goes to the registered compile window; when it is off, the batch runs at once.
  TESSALY_OPTION(bool, ReorderFields, true)
  TESSALY_OPTION(bool, FlushOperation, true)
  TESSALY_OPTION(bool, ShowCompileWindow, true)
  TESSALY_OPTION(bool, AskProperClientCharset, true)
};

class TBaseWindows : public TPersistent {
  Q_OBJECT
  Q_PROPERTY(bool MDIStyle READ MDIStyle WRITE SetMDIStyle)
  Q_PROPERTY(bool NewMDIStyle READ NewMDIStyle WRITE SetNewMDIStyle)
  Q_PROPERTY(bool EditorsRestricted READ EditorsRestricted WRITE SetEditorsRestricted)
  Q_PROPERTY(int EditorsCount READ EditorsCount WRITE SetEditorsCount)
  Q_PROPERTY(AppOptionTypes::TEnvZoomOptions ZoomOptions READ ZoomOptions WRITE SetZoomOptions)
  Q_PROPERTY(AppOptionTypes::TEnvBarType BarType READ BarType WRITE SetBarType)
  Q_PROPERTY(bool FloatingBars READ FloatingBars WRITE SetFloatingBars)
  Q_PROPERTY(AppOptionTypes::TWindowState MDIChildState READ MDIChildState WRITE SetMDIChildState)
public:
  explicit TBaseWindows(QObject *parent = nullptr) : TPersistent(parent) {}
  void Init();
  void Assign(TPersistent *Source) override;

  TESSALY_OPTION(bool, MDIStyle, true)
  TESSALY_OPTION(bool, NewMDIStyle, true)
  TESSALY_OPTION(bool, EditorsRestricted, false)
  TESSALY_OPTION(int, EditorsCount, 10)
  TESSALY_OPTION(TEnvZoomOptions, ZoomOptions, zooMainInspector)
  TESSALY_OPTION(TEnvBarType, BarType, krbtBoth)
  TESSALY_OPTION(bool, FloatingBars, true)
  TESSALY_OPTION(TWindowState, MDIChildState, wsMaximized)
};

// The news and update feed.
class TBaseInfoDirect : public TPersistent {
  Q_OBJECT
  Q_PROPERTY(bool AutoPoll READ AutoPoll WRITE SetAutoPoll)
  Q_PROPERTY(quint8 PollInterval READ PollInterval WRITE SetPollInterval)
  Q_PROPERTY(double LastUpdate READ LastUpdate WRITE SetLastUpdate)
  Q_PROPERTY(QString UpdateSignatureKey READ UpdateSignatureKey WRITE SetUpdateSignatureKey)
public:
  explicit TBaseInfoDirect(QObject *parent = nullptr) : TPersistent(parent) {}
  void Init();
  void Assign(TPersistent *Source) override;

  // PollInterval is a quint8, so it holds 0 to 255 and a larger int converted to it wraps around:
  // 256 becomes 0.
  TESSALY_OPTION(bool, AutoPoll, true)
  TESSALY_OPTION(quint8, PollInterval, 7) // days
  TESSALY_OPTION(double, LastUpdate, 0.0) // date-time of the last poll
  // The publisher's Ed25519 public key (Base64 of the 32 key bytes) that
  // update packages must be signed with.
  TESSALY_OPTION(QString, UpdateSignatureKey,
                 QStringLiteral("NIqmqA1ezvNS3X9/b7w6eresclfcotrBITGZ/kD4zxw="))
};

class TBaseDataViewOptions : public TPersistent {
  Q_OBJECT
  Q_PROPERTY(bool BlobMemoWordWrap READ BlobMemoWordWrap WRITE SetBlobMemoWordWrap)
public:
  explicit TBaseDataViewOptions(QObject *parent = nullptr) : TPersistent(parent) {}
  // Sets the field itself instead of copying from a fresh object, so the value here and the
  // default in TESSALY_OPTION below have to stay the same.
  void Init() { FBlobMemoWordWrap = false; }
  void Assign(TPersistent *Source) override;

  TESSALY_OPTION(bool, BlobMemoWordWrap, false)
};

// The print preview has no options of its own.
class TBasePrintPreview : public TPersistent {
  Q_OBJECT
public:
  explicit TBasePrintPreview(QObject *parent = nullptr) : TPersistent(parent) {}
  // Empty, but TBaseEnvironment calls Init and Assign on this group as on the others, so both have
  // to exist; options added later need real bodies here.
  void Init() {}
  void Assign(TPersistent *) override {}
};

// Keeps the formatter's settings between uses. A new option takes three steps: its Q_PROPERTY, its
// TESSALY_OPTION and a line in AssignToFormatter, without which the formatter does not get it.
class TBaseSQLFormatterOptions : public TPersistent {
  Q_OBJECT
  Q_PROPERTY(
      SQLFormatTypes::TCaseWord CaseReservedWord READ CaseReservedWord WRITE SetCaseReservedWord)
  Q_PROPERTY(SQLFormatTypes::TCaseWord CaseIdentifier READ CaseIdentifier WRITE SetCaseIdentifier)
  Q_PROPERTY(SQLFormatTypes::TInLineOptions OptionInLine READ OptionInLine WRITE SetOptionInLine)
  Q_PROPERTY(SQLFormatTypes::TOrAndOption OptionOrAnd READ OptionOrAnd WRITE SetOptionOrAnd)
  Q_PROPERTY(SQLFormatTypes::TCRLFFirstElementOptions OptionCRLFFirstElement READ
                 OptionCRLFFirstElement WRITE SetOptionCRLFFirstElement)
  Q_PROPERTY(SQLFormatTypes::TOptions Option READ Option WRITE SetOption)
  Q_PROPERTY(int ListIndent READ ListIndent WRITE SetListIndent)
public:
  explicit TBaseSQLFormatterOptions(QObject *parent = nullptr) : TPersistent(parent) {}
  void Init();
  void Assign(TPersistent *Source) override;
  // Hands the options to a formatter.
  void AssignToFormatter(TSQLFormat *Formatter) const;

  TESSALY_OPTION(TCaseWord, CaseReservedWord, cwDefault)
  TESSALY_OPTION(TCaseWord, CaseIdentifier, cwDefault)
  TESSALY_OPTION(TInLineOptions, OptionInLine, TInLineOptions())
  TESSALY_OPTION(TOrAndOption, OptionOrAnd, opOrAndRight)
  TESSALY_OPTION(TCRLFFirstElementOptions, OptionCRLFFirstElement, TCRLFFirstElementOptions())
  TESSALY_OPTION(SQLFormatTypes::TOptions, Option, (opFormatSubQuery | opFormatQuery))
  TESSALY_OPTION(int, ListIndent, 2)
};

// The last choices of the definition-to-files tool (not stored).
class TDDLToFilesOptions : public TPersistent {
  Q_OBJECT
public:
  explicit TDDLToFilesOptions(QObject *parent = nullptr) : TPersistent(parent) {}
  // Clears the three commands.
  void Init();
  // Copies all seven members, including the four that Init leaves alone.
  void Assign(TPersistent *Source) override;

  QString LastBridgeFile, LastOptionsFile;
  bool LastAskFileName = true;
  QString LastCreateCommand, LastUpdateCommand, LastDeleteCommand;
  bool CloseDDLToFilesProgress = false;
};

// Owns twelve groups made in two ways. Seven are created in the constructor; the other five come
// from virtual factory methods when first asked for, so that a subclass can choose their class.
// Localization and DDLToFiles are left out of the properties here; TMyEnvironment publishes the
// first.
class TBaseEnvironment : public TPersistent {
  Q_OBJECT
  Q_PROPERTY(TBaseEnvPreferences *Preferences READ Preferences WRITE SetPreferences)
  Q_PROPERTY(TBaseConfirmations *Confirmations READ Confirmations WRITE SetConfirmations)
  Q_PROPERTY(TBaseWindows *Windows READ Windows WRITE SetWindows)
  Q_PROPERTY(TManagerAppearanceOptions *Appearance READ Appearance WRITE SetAppearance)
  Q_PROPERTY(TBaseToolOptions *Tools READ Tools WRITE SetTools)
  Q_PROPERTY(TAppFonts *Fonts READ Fonts WRITE SetFonts)
  Q_PROPERTY(TBaseGridOptions *Grid READ Grid WRITE SetGrid)
  Q_PROPERTY(TBaseInfoDirect *InfoDirect READ InfoDirect WRITE SetInfoDirect)
  Q_PROPERTY(TBaseDataViewOptions *DataView READ DataView WRITE SetDataView)
  Q_PROPERTY(TBasePrintPreview *PrintPreview READ PrintPreview WRITE SetPrintPreview)
public:
  explicit TBaseEnvironment(QObject *parent = nullptr);
  virtual void Init();
  void Assign(TPersistent *Source) override;
  // The language files' folder: the program's folder and "Languages".
  void InitDefaultDir();

  // Creates the group on the first call, even on a const object. Use this method inside the class
  // as well, since FPreferences may still be null.
  TBaseEnvPreferences *Preferences() const;
  // Copies Value into the group held here; the caller keeps ownership of Value, and null changes
  // nothing.
  void SetPreferences(TBaseEnvPreferences *Value) { Preferences()->Assign(Value); }
  TBaseConfirmations *Confirmations() const;
  void SetConfirmations(TBaseConfirmations *Value) { Confirmations()->Assign(Value); }
  TBaseWindows *Windows() const { return FWindows; }
  void SetWindows(TBaseWindows *Value) { FWindows->Assign(Value); }
  TManagerAppearanceOptions *Appearance() const { return FAppearance; }
  void SetAppearance(TManagerAppearanceOptions *Value) { FAppearance->Assign(Value); }
  TBaseToolOptions *Tools() const;
  void SetTools(TBaseToolOptions *Value) { Tools()->Assign(Value); }
  TAppFonts *Fonts() const { return FFonts; }
  void SetFonts(TAppFonts *Value) { FFonts->Assign(Value); }
  TBaseGridOptions *Grid() const;
  void SetGrid(TBaseGridOptions *Value) { Grid()->Assign(Value); }
  TBaseInfoDirect *InfoDirect() const { return FInfoDirect; }
  void SetInfoDirect(TBaseInfoDirect *Value) { FInfoDirect->Assign(Value); }
  TBaseDataViewOptions *DataView() const;
  void SetDataView(TBaseDataViewOptions *Value) { DataView()->Assign(Value); }
  TBasePrintPreview *PrintPreview() const { return FPrintPreview; }
  void SetPrintPreview(TBasePrintPreview *Value) { FPrintPreview->Assign(Value); }
  // Not stored here: the MySQL environment stores it as Localization4.
  TAppLocalization *Localization() const { return FLocalization; }
  TDDLToFilesOptions *DDLToFiles() const { return FDDLToFiles; }

protected:
  // Factory methods, each called by the getter of its group on first use. An override must return
  // a new object with this environment as its parent, and not null, because Init and Assign use
  // the result at once.
  virtual TBaseConfirmations *CreateConfirmations();
  virtual TBaseEnvPreferences *CreateEnvPreferences();
  virtual TBaseToolOptions *CreateTools();
  virtual TBaseGridOptions *CreateGrid();
  virtual TBaseDataViewOptions *CreateDataView();

private:
  // Null until the getter has run; mutable because the getter is const.
  mutable TBaseEnvPreferences *FPreferences = nullptr;
  mutable TBaseConfirmations *FConfirmations = nullptr;
  TBaseWindows *FWindows;
  TManagerAppearanceOptions *FAppearance;
  mutable TBaseToolOptions *FTools = nullptr;
  TAppFonts *FFonts;
  mutable TBaseGridOptions *FGrid = nullptr;
  TBaseInfoDirect *FInfoDirect;
  mutable TBaseDataViewOptions *FDataView = nullptr;
  TBasePrintPreview *FPrintPreview;
  TAppLocalization *FLocalization;
  TDDLToFilesOptions *FDDLToFiles;
};

// Puts its own classes in place for confirmations, tools and grid, and keeps the base choice for
// the other groups.
class TMyEnvironment : public TBaseEnvironment {
  Q_OBJECT
  Q_PROPERTY(TAppLocalization *Localization4 READ Localization WRITE SetLocalization4)
public:
  explicit TMyEnvironment(QObject *parent = nullptr) : TBaseEnvironment(parent) {}

  // The cast is not checked at run time. It holds because CreateGrid below makes a TMyGridOptions;
  // a subclass that overrides CreateGrid has to keep to that class or one derived from it. The
  // same goes for MyTools and MyConfirmations with their factories.
  TMyGridOptions *MyGrid() const { return static_cast<TMyGridOptions *>(Grid()); }
  TMyToolOptions *MyTools() const { return static_cast<TMyToolOptions *>(Tools()); }
  TMyConfirmations *MyConfirmations() const {
    return static_cast<TMyConfirmations *>(Confirmations());
  }
  // Writes into the base class's localization object, so Localization and Localization4 are two
  // names for one group.
  void SetLocalization4(TAppLocalization *Value) { Localization()->Assign(Value); }

protected:
  TBaseConfirmations *CreateConfirmations() override;
  TBaseToolOptions *CreateTools() override;
  TBaseGridOptions *CreateGrid() override;
};

// Owns the editor, external tool, plug-in tool, formatter and shortcut options directly from
// construction on, and the environment node, which is created on first use.
class TBasePreferences : public TPersistent {
  Q_OBJECT
  Q_PROPERTY(TEditorProperties *Editor2 READ Editor2 WRITE SetEditor2)
  Q_PROPERTY(TBaseEnvironment *Environment READ Environment WRITE SetEnvironment)
  Q_PROPERTY(TExternalTools *ExtTools READ ExtTools WRITE SetExtTools)
  Q_PROPERTY(TPluginTools *PluginTools READ PluginTools WRITE SetPluginTools)
  Q_PROPERTY(TBaseSQLFormatterOptions *Formatter READ Formatter WRITE SetFormatter)
  Q_PROPERTY(TGlobalShortcuts *GlobalShortCuts READ GlobalShortCuts WRITE SetGlobalShortCuts)
public:
  // The editor schemes build their default completion styles through
  // InitCodeCompletionStyles.
  explicit TBasePreferences(QObject *parent = nullptr);
  virtual void Init();
  void Assign(TPersistent *Source) override;
  // One style per object kind the server kind offers to completion (in the
  // order of the kinds' numbers), then SQL keywords (200) and SQL functions
  // (202).
  static void InitCodeCompletionStyles(TEditorCodeCompletionStyles *Styles);

  TEditorProperties *Editor2() const { return FEditor2; }
  void SetEditor2(TEditorProperties *Value) { FEditor2->Assign(Value); }
  TBaseEnvironment *Environment() const;
  // The values go down into the groups of the environment held here, so pointers to that
  // environment and its groups stay valid.
  void SetEnvironment(TBaseEnvironment *Value) { Environment()->Assign(Value); }
  TExternalTools *ExtTools() const { return FExtTools; }
  void SetExtTools(TExternalTools *Value) { FExtTools->Assign(Value); }
  TPluginTools *PluginTools() const { return FPluginTools; }
  void SetPluginTools(TPluginTools *Value) { FPluginTools->Assign(Value); }
  TBaseSQLFormatterOptions *Formatter() const { return FFormatter; }
  void SetFormatter(TBaseSQLFormatterOptions *Value) { FFormatter->Assign(Value); }
  TGlobalShortcuts *GlobalShortCuts() const { return FGlobalShortCuts; }
  void SetGlobalShortCuts(TGlobalShortcuts *Value) { FGlobalShortCuts->Assign(Value); }

protected:
  // Called from Environment() on first use. It is virtual so that TMyPreferences can supply a
  // TMyEnvironment; calling Environment() in the TBasePreferences constructor would miss that
  // override.
  virtual TBaseEnvironment *CreateEnvironment();

private:
  TEditorProperties *FEditor2;
  // Null until Environment() has run, so Init and Assign go through the getter.
  mutable TBaseEnvironment *FEnvironment = nullptr;
  TExternalTools *FExtTools;
  TPluginTools *FPluginTools;
  TBaseSQLFormatterOptions *FFormatter;
  TGlobalShortcuts *FGlobalShortCuts;
};

// Differs from the base class only in the environment it creates, and so in the groups below it.
class TMyPreferences : public TBasePreferences {
  Q_OBJECT
public:
  explicit TMyPreferences(QObject *parent = nullptr) : TBasePreferences(parent) {}
  // An unchecked cast, right as long as CreateEnvironment makes a TMyEnvironment.
  TMyEnvironment *MyEnvironment() const { return static_cast<TMyEnvironment *>(Environment()); }

protected:
  TBaseEnvironment *CreateEnvironment() override;
};
