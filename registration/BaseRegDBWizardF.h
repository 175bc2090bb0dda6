#pragma once

#include "metadata/BaseMeta.h"
#include "shell/WizardF.h"

#include <QHash>

#include <memory>

class QCheckBox;
class QComboBox;
class QGridLayout;
class QLabel;
class QLineEdit;
class QVBoxLayout;
class TBaseConnectFrame;
class TDropDownComboBox;
class TExtraDualList;
class TcxDirectoryEdit;
class TcxFilenameEdit;
class TTreeList;
class TTreeListNode;

// The check boxes and file box of one log on a finish page.
struct TLogControls {
  QCheckBox *Enable = nullptr;
  QLabel *FileLabel = nullptr;
  TcxFilenameEdit *File = nullptr;
  QCheckBox *Unicode = nullptr;
  QCheckBox *SuccessOnly = nullptr; // the metadata log only
};

// The Register Database wizard: the connection settings of a server, once,
// and then one database of it (single mode) or several (multiple mode),
// each with its alias and options. Execute returns whether the user
// finished; the caller then takes the databases (GetDatabase) and copies
// them into its repository: they stay the wizard's.
//
// Multiple mode lists the server's databases when it leaves the connection
// pages, and again only after the connection settings changed. Each control
// of the multiple-mode page carries a property number: the same number says
// what it shows of the focused row and what a change writes to the selected
// rows.
class TfmBaseRegDBWizard : public TfmWizard {
  Q_OBJECT
public:
  // The property numbers of the multiple-mode page.
  enum TMultiProperty {
    mpAlias = 0,
    mpLoginPrompt = 1,
    mpAutoConnect = 2,
    mpMetaLog = 3,
    mpMetaLogFile = 4,
    mpSQLLog = 5,
    mpSQLLogFile = 6,
    mpRefreshOnConnect = 7,
    mpCompress = 8,
    mpInteractive = 9,
    mpUseQuotes = 10,
    mpMetaLogSuccessOnly = 11,
    mpDBFontCharset = 12,
    mpSSL = 13,
    mpClientEncoding = 14,
    mpLast = 22
  };

  explicit TfmBaseRegDBWizard(QWidget *owner = nullptr);
  ~TfmBaseRegDBWizard() override;

  // Copies the template registration (when given), runs the wizard in the
  // mode asked for and, when finished, fills the databases to register.
  bool Execute(TManagerDatabase *templateDatabase, bool singleDB);

  virtual int DatabasesCount() const;
  virtual TManagerDatabase *GetDatabase(int index) const;
  bool CreateDatabaseTab() const;
  bool IsRegisterSingleDB() const;
  virtual bool IsUseTunneling() const { return false; }

  // Lists the server's databases at the left of the dual list; false (the
  // wizard stays on its page) when none came.
  virtual bool LoadDatabaseList();
  // The server's database names; false, with the reason shown, on failure.
  virtual bool GetDatabaseNames(QStringList &names);
  virtual void LoadMultiProperty(TManagerDatabase *database, int number);
  virtual void SaveMultiProperty(TManagerDatabase *database, int number);
  virtual void SaveToDatabase(TManagerDatabase *database, bool multi);
  virtual void UpdateMultiControls(int selectionCount);
  virtual QString MakeAlias(const QString &dbName) const;
  virtual void LoadFromDatabase(TManagerDatabase *database);
  virtual TBaseConnectFrame *GetConnectFrame() const = 0;
  virtual void FillDatabasesToTry(QList<TMetaDatabase *> &list) {}
  void HostInfoChanged(QObject *sender);
  virtual std::unique_ptr<TManagerDatabase> CreateDatabaseObject() const;
  virtual TDBConnectionType GetConnectionType() const { return dbctDirect; }
  void UpdateButtons() override;
  void InitWizard() override;
  void SetHelpContext() override;

  // Next with the checks of the page flow.
  void NextPage();
  // The rows of the multiple-mode page brought into line with the chosen
  // databases (leaving the database page does it).
  void SyncDatabaseRows();
  // The row's database.
  TManagerDatabase *RowDatabase(TTreeListNode *node) const;
  bool HostInfoWasChanged() const { return FHostInfoChanged; }

  QCheckBox *cbRegisterSingle() const { return FcbRegisterSingle; }
  TTabSheet *tsTunneling() const { return FtsTunneling; }
  TTabSheet *tsDatabases() const { return FtsDatabases; }
  TPageControl *pcFinish() const { return FpcFinish; }
  TTabSheet *tsSingleInfo() const { return FtsSingleInfo; }
  TTabSheet *tsMultiInfo() const { return FtsMultiInfo; }
  TExtraDualList *dlDatabases() const { return FdlDatabases; }
  TDropDownComboBox *cbDBName() const { return FcbDBName; }
  QLineEdit *edAlias() const { return FedAlias; }
  QComboBox *cbCharset() const { return FcbCharset; }
  QCheckBox *chLoginPrompt() const { return FchLoginPrompt; }
  QCheckBox *chAutoConnect() const { return FchAutoConnect; }
  QCheckBox *cbCreateTab() const { return FcbCreateTab; }
  QCheckBox *chRefreshOnConnect() const { return FchRefreshOnConnect; }
  const TLogControls &MetaLog() const { return FMetaLog; }
  const TLogControls &SQLLog() const { return FSQLLog; }
  TTreeList *tlDatabases() const { return FtlDatabases; }
  QLineEdit *edAliasM() const { return FedAliasM; }
  QLabel *laAliasM() const { return FlaAliasM; }
  QComboBox *cbCharsetM() const { return FcbCharsetM; }
  QCheckBox *chLoginPromptM() const { return FchLoginPromptM; }
  QCheckBox *chAutoConnectM() const { return FchAutoConnectM; }
  QCheckBox *chRefreshOnConnectM() const { return FchRefreshOnConnectM; }
  const TLogControls &MetaLogM() const { return FMetaLogM; }
  const TLogControls &SQLLogM() const { return FSQLLogM; }
  TPageControl *pcSingle() const { return FpcSingle; }
  TPageControl *pcMulti() const { return FpcMulti; }

  void done(int result) override;

protected:
  void aReadyExecute() override;
  // Where the layers above put their controls.
  QVBoxLayout *BeginLayout() const { return FBeginLayout; }
  QGridLayout *GeneralGrid() const { return FGeneralGrid; }
  QGridLayout *GeneralGridM() const { return FGeneralGridM; }
  // Puts an option box in the next place of the two columns of options of
  // the single page (or the multiple-mode page).
  void AddGeneralCheck(QCheckBox *box, bool multi);
  // The control shows and writes that property of the rows; its changes
  // are written to the selected rows.
  void SetMultiNumber(QWidget *control, int number);
  int MultiNumber(QObject *control) const { return FMultiNumbers.value(control, -1); }
  void MultiControlChanged(QObject *control);
  // Stores the lists of recent values of the frames (closing with OK).
  virtual void SaveSettings();
  // Shows the tunnel page's panel of the chosen tunnel (the page is shown).
  virtual void PrepareTunnelPage() {}
  virtual bool TunnelPageReady() const { return true; }
  // A new row's database, before it gets its name and alias.
  virtual void NewRowDatabase(TManagerDatabase *database) {}
  bool IsRowDatabase(const TManagerDatabase *database) const;
  // What the information says when the server lists no database for the
  // user (nothing is said when empty).
  virtual QString NoDatabasesText() const { return QString(); }
  // Whether the listed names offer a database to register.
  virtual bool HasRegistrableDatabase(const QStringList &names) const { return !names.isEmpty(); }
  void LoadFocusedRow();
  QList<TTreeListNode *> SelectedRows() const;

  std::unique_ptr<TManagerDatabase> FDatabase;
  bool FHostInfoChanged = true;
  bool FChangingNode = false;

private:
  void BuildBeginPage();
  void BuildDatabasesPage();
  void BuildFinishPage();
  TLogControls BuildLogs(QVBoxLayout *layout, bool multi);
  void UpdateLogControls(const TLogControls &log, bool multi);
  void DBNameChanged();
  void AliasMChanged();
  void FillCharsets(QComboBox *box);
  void ApplyLoginPrompt(TManagerDatabase *database);

  QVBoxLayout *FBeginLayout;
  QCheckBox *FcbRegisterSingle;
  TTabSheet *FtsTunneling;
  TTabSheet *FtsDatabases;
  TExtraDualList *FdlDatabases;
  TPageControl *FpcFinish;
  TTabSheet *FtsSingleInfo;
  TTabSheet *FtsMultiInfo;
  TDropDownComboBox *FcbDBName;
  QLineEdit *FedAlias;
  TPageControl *FpcSingle;
  QGridLayout *FGeneralGrid;
  QGridLayout *FGeneralChecks;
  QComboBox *FcbCharset;
  QCheckBox *FchLoginPrompt;
  QCheckBox *FchAutoConnect;
  QCheckBox *FcbCreateTab;
  QCheckBox *FchRefreshOnConnect;
  TLogControls FMetaLog;
  TLogControls FSQLLog;
  TTreeList *FtlDatabases;
  TPageControl *FpcMulti;
  QGridLayout *FGeneralGridM;
  QGridLayout *FGeneralChecksM;
  QLabel *FlaAliasM;
  QLineEdit *FedAliasM;
  QComboBox *FcbCharsetM;
  QCheckBox *FchLoginPromptM;
  QCheckBox *FchAutoConnectM;
  QCheckBox *FchRefreshOnConnectM;
  TLogControls FMetaLogM;
  TLogControls FSQLLogM;
  QHash<QObject *, int> FMultiNumbers;
};
