#pragma once

// The table properties frame: name, storage engine and its options, the
// FEDERATED connection, the MERGE union, character set and collation, data
// and index directories. It reads a model table into its controls and
// writes them back; the owner commits the table.

#include "metadata/MySQLMetaObjects.h"
#include "shell/LocFm.h"

#include <functional>
#include <memory>

class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QRadioButton;
class QSpinBox;
class QStackedWidget;
class QTabWidget;
class QToolButton;
class TcxDirectoryEdit;
class TMyDatabase;
class TMyFederatedServer;
class TMyHost;
class TPopupComboBox;

// The tables a MERGE union text names, in order: items split at commas,
// unquoted, looked up by name; unknown names skipped.
QList<TMyTable *> ResolveMergeUnionTables(TMyDatabase *database, const QString &unionText);
// The engine is offered on this server (MERGE also when the server lists it
// as MRG_MyISAM).
bool IsTableEngineOffered(TMyDatabase *database, TMyTableType type);
// The engine takes an AUTO_INCREMENT start value on that server version.
bool IsAutoIncrementSupportedFor(TMyTableType type, int serverVersion);
// The row formats offered for the server, in order.
QList<TMyRowFormat> OfferedRowFormats(const IMySqlSupportedFeatures &features);
// The character set boxes of the table and column editors: "Default"
// followed by the server's character sets (only "Default" without a
// database), "Default" selected.
void FillCharsetCombo(QComboBox *box, TMyDatabase *database);
// The collations of the character set with its default one selected;
// "Default" alone for "Default" or without a database.
void FillCollationCombo(QComboBox *box, TMyDatabase *database, const QString &charset);

// Two MyISAM tables a MERGE table can join: the same columns in the same
// order with the same names, types, sizes, scales and flags.
bool AreTablesIdentical(const TMyTable *a, const TMyTable *b);

class TfrmTableProp : public TLocalizedFrame {
  Q_OBJECT
public:
  explicit TfrmTableProp(QWidget *parent = nullptr);
  ~TfrmTableProp() override;

  TMyDatabase *Database() const { return FDatabase; }
  void SetDatabase(TMyDatabase *database);
  bool EditMode() const { return FEditMode; }
  void SetEditMode(bool value);
  QString TableName() const;
  bool CanOK() const { return !TableName().isEmpty(); }
  TMyTableType TableType() const;
  QString Caption() const { return FCaption; }

  void EditTable(TMyTable *table);
  void NewTable(const QString &name);
  void SaveTableInfo(TMyTable *table);
  bool SetMergeFields(TMyTable *table);
  // A new FEDERATED table takes the columns of the table it links to, read
  // from that server; false (with the error shown) when it cannot.
  bool SetFederatedFields(TMyTable *table);
  // The lists of the federated server boxes, filled when they open.
  void FillFederatedServers();
  void FillFederatedTables();
  // The server chosen in the box (a listed one), or none.
  TMyFederatedServer *SelectedFederatedServer() const;
  int GetFrameHeight() const;

  // (sender, name box not empty)
  std::function<void(QObject *sender, bool canClose)> OnTablePropChange;

  // --- controls
  QLineEdit *edTable() const { return FedTable; }
  QComboBox *cbTableType() const { return FcbTableType; }
  QStackedWidget *pcTableOptions() const { return FpcTableOptions; }
  QWidget *tsAll() const { return FtsAll; }
  QWidget *tsFederated1() const { return FtsFederated1; }
  QWidget *tsMerge1() const { return FtsMerge1; }
  QLineEdit *seAutoIncrement() const { return FseAutoIncrement; }
  QSpinBox *seAvgRowLength() const { return FseAvgRowLength; }
  QSpinBox *seKeyBlockSize() const { return FseKeyBlockSize; }
  QSpinBox *edMaxRows() const { return FedMaxRows; }
  QSpinBox *edMinRows() const { return FedMinRows; }
  QComboBox *cbRowFormat() const { return FcbRowFormat; }
  QCheckBox *chCheckSum() const { return FchCheckSum; }
  QCheckBox *chDelayKeyWrite() const { return FchDelayKeyWrite; }
  QCheckBox *chPackKeys() const { return FchPackKeys; }
  QCheckBox *chTemporary() const { return FchTemporary; }
  QRadioButton *rbConnectionString() const { return FrbConnectionString; }
  QRadioButton *rbFederatedServer() const { return FrbFederatedServer; }
  QLineEdit *edConnectStr() const { return FedConnectStr; }
  QComboBox *tlcbServer() const;
  QComboBox *tlcbFedTableName() const;
  QComboBox *cbInsertMethod() const { return FcbInsertMethod; }
  QComboBox *cbMrgFirstTable() const { return FcbMrgFirstTable; }
  QListWidget *clbMrgSecondTables() const { return FclbMrgSecondTables; }
  QLabel *laNoIdenticalTables() const { return FlaNoIdenticalTables; }
  QTabWidget *pcOptions() const { return FpcOptions; }
  QComboBox *cbCharSet() const { return FcbCharSet; }
  QComboBox *cbCollation() const { return FcbCollation; }
  TcxDirectoryEdit *feDataDirectory() const { return FfeDataDirectory; }
  TcxDirectoryEdit *feIndexDirectory() const { return FfeIndexDirectory; }

  void cbTableTypePropertiesChange();
  void cbMrgFirstTablePropertiesChange();

private:
  // Connects the host or the linked database of a federated table under the
  // waiting panel over the page; false after Cancel, a failure is raised.
  template <class TObject> bool ConnectFederatedSide(TObject *object, const QString &caption);
  void Changed();
  void EnableFeatures();
  void ConnectionTypeChange();
  void FillMergeFirstTables();
  const IMySqlSupportedFeatures &Features() const;

  TMyDatabase *FDatabase = nullptr;
  bool FEditMode = false;
  bool FTuning = false;
  QString FCaption;
  int FLoadedPackKeys = -1;
  // as loaded: the spin boxes show at most 2147483647
  qint64 FLoadedMinRows = 0;
  qint64 FLoadedMaxRows = 0;
  qint64 FLoadedAvgRowLength = 0;
  TMyInsertMethod FLoadedInsertMethod = myimNo;
  bool FLoadedInsertMethodGiven = false;

  QLineEdit *FedTable;
  QComboBox *FcbTableType;
  QLabel *FlaTableType;
  QStackedWidget *FpcTableOptions;
  QWidget *FtsAll, *FtsFederated1, *FtsMerge1;
  QLineEdit *FseAutoIncrement;
  QLabel *FlaAutoIncrement, *FlaAvgRowLength, *FlaKeyBlockSize, *FlaRowFormat;
  QSpinBox *FseAvgRowLength, *FseKeyBlockSize, *FedMaxRows, *FedMinRows;
  QComboBox *FcbRowFormat;
  QCheckBox *FchCheckSum, *FchDelayKeyWrite, *FchPackKeys, *FchTemporary;
  QWidget *FpaConnectionType, *FpaConnectionString, *FpaFedServer;
  QRadioButton *FrbConnectionString, *FrbFederatedServer;
  QLineEdit *FedConnectStr;
  QToolButton *FbuConnectStr;
  TPopupComboBox *FtlcbServer, *FtlcbFedTableName;
  // The database's server as a host of the frame's own, for its federated
  // servers; made when the list first opens.
  std::unique_ptr<TMyHost> FFedHost;
  QComboBox *FcbInsertMethod, *FcbMrgFirstTable;
  QLabel *FlaMrgFirstTable;
  QWidget *FpaSecTables;
  QListWidget *FclbMrgSecondTables;
  QLabel *FlaNoIdenticalTables;
  QTabWidget *FpcOptions;
  QWidget *FtsCharsets, *FtsFileOptions;
  QComboBox *FcbCharSet, *FcbCollation;
  TcxDirectoryEdit *FfeDataDirectory, *FfeIndexDirectory;
};
