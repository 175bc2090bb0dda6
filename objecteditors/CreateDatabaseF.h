#pragma once

// The Create Database wizard: the new database's name, the server on which
// to create it (directly or through an SSH or HTTP tunnel), its default
// character set and collation, the statement, and its run.

#include "shell/WizardF.h"

#include "metadata/MySqlMetaSession.h"
#include "sqllang/MySqlSupportedFeatures.h"

class QCheckBox;
class QComboBox;
class QLineEdit;
class QPushButton;
class QRadioButton;
class TConnectFrame;
class TConnectHTTPFrame;
class TConnectSSHFrame;
class TMyDatabase;
class TMyHost;
class TPageControl;
class TSQLUniMemo;

class TfmCreateDatabase : public TfmWizard {
  Q_OBJECT
public:
  explicit TfmCreateDatabase(QWidget *owner = nullptr);
  ~TfmCreateDatabase() override;

  QLineEdit *edDBName() const { return FedDBName; }
  QCheckBox *chCreateProfile() const { return FchCreateProfile; }
  TTabSheet *tsConnectInfo() const { return FtsConnectInfo; }
  TTabSheet *tsTunneling() const { return FtsTunneling; }
  QComboBox *cbCharSet() const { return FcbCharSet; }
  QComboBox *cbCollation() const { return FcbCollation; }
  QPushButton *buServCharset() const { return FbuServCharset; }
  TConnectFrame *frmConnect() const { return FfrmConnect; }
  QCheckBox *cbUseTunneling() const { return FcbUseTunneling; }
  QRadioButton *rbSSHTunneling() const { return FrbSSHTunneling; }
  QRadioButton *rbHTTPTunneling() const { return FrbHTTPTunneling; }
  TPageControl *pcTunneling() const { return FpcTunneling; }
  TConnectSSHFrame *frmConnectSSH() const { return FfrmConnectSSH; }
  TConnectHTTPFrame *frmConnectHTTP() const { return FfrmConnectHTTP; }
  TSQLUniMemo *mmRes() const { return FmmRes; }

  TMyDatabase *Database() const { return FDatabase; }
  // Shows the object's values in the pages; Next on the first page reads
  // the server's character set (utf8 when the server cannot be reached).
  void SetDatabase(TMyDatabase *database);
  // Reads character_set_server and collation_server through the page's
  // connection; false when that failed or the user cancelled the wait for
  // the server (cancelled is then set, when given).
  bool buServCharsetClick(bool *cancelled = nullptr);
  // Refills the collations for the chosen set.
  void cbCharSetChange();
  // Copies the pages into the object and shows its CREATE statement.
  void FillResult();
  void NextPage();
  bool CanGoNext() const;
  void UpdateButtons() override;
  void InitWizard() override;

protected:
  void aReadyExecute() override;
  void done(int result) override;

private:
  // A host with the pages' connection (not connected).
  std::unique_ptr<TMyHost> PageHost() const;
  // Connects a host of the pages' connection under the waiting panel; false
  // after Cancel, a failure is raised.
  bool ConnectPageHost(TMyHost *host, bool *cancelled = nullptr);
  void UpdateTunneling();

  TMyDatabase *FDatabase = nullptr;
  TMyRows FCollations;
  // What the page's server can do, once it was reached.
  TMySqlSupportedFeaturesPtr FFeatures;
  // The server's character set was read (or tried) on leaving the first page.
  bool FServerCharsetAsked = false;
  QLineEdit *FedDBName;
  QCheckBox *FchCreateProfile;
  TTabSheet *FtsConnectInfo;
  TTabSheet *FtsTunneling;
  QComboBox *FcbCharSet;
  QComboBox *FcbCollation;
  QPushButton *FbuServCharset;
  TConnectFrame *FfrmConnect;
  QCheckBox *FcbUseTunneling;
  QRadioButton *FrbSSHTunneling;
  QRadioButton *FrbHTTPTunneling;
  TPageControl *FpcTunneling;
  TTabSheet *FtsSSH;
  TTabSheet *FtsHTTP;
  TConnectSSHFrame *FfrmConnectSSH;
  TConnectHTTPFrame *FfrmConnectHTTP;
  TSQLUniMemo *FmmRes;
};

// The wizard over a new database object; on OK the flag says whether to
// register it. Without an object false.
bool ShowCreateDatabaseWizard(TMyDatabase *database, bool &registerIt);
