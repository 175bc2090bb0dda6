#pragma once

// The editor of one federated server of a host: the connection options of
// a remote MySQL server (host, port, user, password, database) that
// FEDERATED tables name. The password is a secret: the box masks it and
// the statements reach the SQL monitor and logs masked.

#include "objecteditors/serverobjects/BaseServObjectF.h"

class QComboBox;
class QPushButton;
class TConnectFrame;
class TLoadConnectInfoFrame;
class TMyHost;

class TfmFedServersView : public TfmBaseServObject {
  Q_OBJECT
public:
  explicit TfmFedServersView(QWidget *owner = nullptr);
  ~TfmFedServersView() override;

  TConnectFrame *frConnect() const { return FfrConnect; }
  QComboBox *cbDBName() const { return FcbDBName; }
  QPushButton *buTestConnect() const { return FbuTestConnect; }
  TLoadConnectInfoFrame *frmLoadConnectInfo() const { return FfrmLoadConnectInfo; }

  int ObjectType() const override { return 160; }
  QString GetLocalizationName() const override { return QStringLiteral("fmFedServersView"); }
  void ShowSQLHelp() override;
  void SetIsEditMode(bool value) override;
  bool Compile() override;
  void LoadObjectToControls(TMetaObject *obj) override;
  void SaveControlsToObject(TMetaObject *obj) override;
  bool ValidateControls(QString &caption) override;
  // Host caption, "Servers" and the name, each escaped as a key name.
  QString GetSettingsSection(int index) const override;

  // Connects a temporary host with the entered values: "Connected!" or the
  // server's message.
  void TestConnect();
  // The database names of the entered server into the database list.
  void FillDatabaseNames();
  // Connects a host of the server given on the page; false after Cancel, a
  // failure is raised.
  bool ConnectEnteredHost(TMyHost *host);

protected:
  void FormCreate() override;
  bool eventFilter(QObject *watched, QEvent *event) override;

private:
  // A host of the entered values (and the entered database when asked).
  std::unique_ptr<TMyHost> EnteredHost(bool withDatabase) const;
  void Changed();

  TConnectFrame *FfrConnect;
  QComboBox *FcbDBName;
  QPushButton *FbuTestConnect;
  TLoadConnectInfoFrame *FfrmLoadConnectInfo;
};

TfmFedServersView *ShowFederatedServerEditor(const QString &name, THost *host);
TfmFedServersView *NewFederatedServerEditor(THost *host);
