#pragma once

#include "shell/BaseF.h"

#include <memory>

class TConnectFrame;
class TDropDownComboBox;
class TLoadConnectInfoFrame;
class TManagerDatabase;
class TMyDatabase;
class TOkCancelFrame;

// "Build connection string": the connection text of a federated table,
// "mysql://user:password@host:port/database/table", put together from a
// connection, a database and a table of that server, each of which can be
// picked from the server's lists.
class TfmConnectStringBuilder : public TBaseForm {
  Q_OBJECT
public:
  explicit TfmConnectStringBuilder(QWidget *owner = nullptr);

  // The connection text of the entered values; empty when they cannot make
  // one (see MakeInStr).
  QString InStr() const;
  // False, with the reason, for a user name or password that the text
  // cannot hold.
  bool MakeInStr(QString &text, QString &error) const;
  void SetInStr(const QString &text);

  // Fill the lists from the server (what dropping them down does).
  void FillDatabaseNames();
  void FillTableNames();
  void LoadConnectInfo(TManagerDatabase *database);
  void SetHelpContext() override;
  void done(int result) override;

  TConnectFrame *ConnectFrame() const { return FConnectFrame; }
  TDropDownComboBox *cbDBName() const { return FcbDBName; }
  TDropDownComboBox *cbTableName() const { return FcbTableName; }
  TLoadConnectInfoFrame *fmLoadConnectInfo() const { return FfmLoadConnectInfo; }
  TOkCancelFrame *OkCancel() const { return FfrmOkCancel; }

private:
  // A database object with the entered connection and database name.
  std::unique_ptr<TMyDatabase> EnteredDatabase() const;
  static void SetItems(TDropDownComboBox *box, const QStringList &items);

  TConnectFrame *FConnectFrame;
  TDropDownComboBox *FcbDBName;
  TDropDownComboBox *FcbTableName;
  TLoadConnectInfoFrame *FfmLoadConnectInfo;
  TOkCancelFrame *FfrmOkCancel;
};

// Runs the builder on a connection text; true on OK with the new text.
bool BuildConnectionString(QWidget *owner, QString &text);
