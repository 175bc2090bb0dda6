#pragma once

// The MySQL and MariaDB metadata model: objects of the server rather than of
// a database (federated servers, NDB tablespaces and log-file groups).

#include "metadata/BaseMeta.h"
#include "metadata/MySQLMetaServer.h"

#include <QList>
#include <QPointer>
#include <QString>
#include <QStringList>

class TMyHost;

// ---------------------------------------------------------------------------
// Host-level objects: federated servers, and the tablespaces and log-file
// groups of NDB cluster servers

// An object of the server rather than of a database (so no database
// item); its collection belongs to the host, and its changes run on the
// host's session.
class TMyHostItem : public TMetaObject {
  Q_OBJECT
public:
  explicit TMyHostItem(TCollection *collection = nullptr);
  ~TMyHostItem() override;
  TMyHost *GetHost() const;
  // Runs the drop statement on the host; on success the item leaves its
  // collection and is freed.
  void Drop();
  // The definition to show for reading and to take elsewhere as it stands
  // (the explorer's DDL pane, the dependency frame, the editor's DDL page,
  // saved or opened in an SQL editor): no secret in it. Its definition with
  // any secret masked; a kind whose secret is an option of its statement
  // leaves the option out instead.
  virtual QString ShownDefinition() const;

protected:
  void ExecuteScript(const QString &script) override;
};

// A data file of a tablespace or an undo file of a log-file group.
class TMyBaseClusterFile : public TMetaItem {
  Q_OBJECT
public:
  explicit TMyBaseClusterFile(TCollection *collection = nullptr);
  ~TMyBaseClusterFile() override;
  // Bytes; -1 for the server's default size.
  qint64 InitialSize() const { return FInitialSize; }
  void SetInitialSize(qint64 value);
  // The tablespace or log-file group the file belongs to; still known
  // while a dropped file waits for its owner's commit.
  TMyHostItem *OwnerItem() const;

protected:
  void ExecuteScript(const QString &script) override;
  void SaveState() override;
  void RestoreState() override;
  // The statements of the pending changes (MySQLMetaHostObjectDdl.cpp).
  void BuildScript(QStringList &statements) override;
  QString BuildDropSQL(const QString &objectName) override;

private:
  qint64 FInitialSize = -1, FSavedInitialSize = -1;
  QPointer<TMyHostItem> FOwnerItem;
};

class TMyBaseClusterFiles : public TMetaItemsCollection {
  Q_OBJECT
public:
  explicit TMyBaseClusterFiles(TMyHostItem *owner);
  ~TMyBaseClusterFiles() override;
  TMyBaseClusterFile *GetItems(int index) const;
  TMyBaseClusterFile *FindByName(const QString &name) const;
  // A new file, a pending creation committed by itself.
  TMyBaseClusterFile *Add();
  // A file of the object as the server lists it (no pending creation).
  TMyBaseClusterFile *AddLoaded(const QString &name, qint64 initialSize);
};

class TMyTablespace : public TMyHostItem {
  Q_OBJECT
public:
  explicit TMyTablespace(TCollection *collection = nullptr);
  ~TMyTablespace() override;
  // Bytes; 0 when not set.
  qint64 ExtentSize() const { return FExtentSize; }
  void SetExtentSize(qint64 value);
  TMyBaseClusterFiles *DataFiles() const { return FDataFiles; }
  QString LogFileGroupName() const { return FLogFileGroupName; }
  void SetLogFileGroupName(const QString &value);
  // The storage engine as the server names it ("ndbcluster").
  QString Engine() const { return FEngine; }
  void SetEngine(const QString &value) { FEngine = value; }

protected:
  void SaveState() override;
  void RestoreState() override;
  // The statements of the pending changes (MySQLMetaHostObjectDdl.cpp).
  QString DoGetDefinition() const override;
  void BuildScript(QStringList &statements) override;
  QString BuildDropSQL(const QString &objectName) override;

private:
  qint64 FExtentSize = 0, FSavedExtentSize = 0;
  TMyBaseClusterFiles *FDataFiles;
  QString FLogFileGroupName, FSavedLogFileGroupName;
  QString FEngine = QStringLiteral("ndbcluster");
};

class TMyLogFileGroup : public TMyHostItem {
  Q_OBJECT
public:
  explicit TMyLogFileGroup(TCollection *collection = nullptr);
  ~TMyLogFileGroup() override;
  // Bytes; 0 when not set.
  qint64 UndoBufferSize() const { return FUndoBufferSize; }
  void SetUndoBufferSize(qint64 value);
  TMyBaseClusterFiles *UndoFiles() const { return FUndoFiles; }
  QString Engine() const { return FEngine; }
  void SetEngine(const QString &value) { FEngine = value; }

protected:
  void SaveState() override;
  void RestoreState() override;
  // The statements of the pending changes (MySQLMetaHostObjectDdl.cpp).
  QString DoGetDefinition() const override;
  void BuildScript(QStringList &statements) override;
  QString BuildDropSQL(const QString &objectName) override;

private:
  qint64 FUndoBufferSize = 0, FSavedUndoBufferSize = 0;
  TMyBaseClusterFiles *FUndoFiles;
  QString FEngine = QStringLiteral("ndbcluster");
};

// A federated server definition (a row of mysql.servers). The password is
// the server's secret: it stays in memory, is never part of a message and
// is never stored by the model.
class TMyFederatedServer : public TMyHostItem {
  Q_OBJECT
public:
  explicit TMyFederatedServer(TCollection *collection = nullptr);
  ~TMyFederatedServer() override;
  QString HostName() const { return FValues.HostName; }
  void SetHostName(const QString &value);
  // 0 when not set.
  int Port() const { return FValues.Port; }
  void SetPort(int value);
  QString UserName() const { return FValues.UserName; }
  void SetUserName(const QString &value);
  QString Password() const { return FValues.Password; }
  void SetPassword(const QString &value);
  QString Database() const { return FValues.Database; }
  void SetDatabase(const QString &value);
  QString Socket() const { return FValues.Socket; }
  void SetSocket(const QString &value);
  // The foreign data wrapper; "mysql" for MySQL servers.
  QString Wrapper() const { return FValues.Wrapper; }
  void SetWrapper(const QString &value);
  // The CREATE SERVER text for reports and printouts: a password set shows
  // as asterisks, so a report file or a printed page holds no secret.
  QString ReportDefinition() const;
  // A password set is left out, and a comment line before the statement
  // says so: run as it stands, the text sets no password the server never
  // had (a masked one would be set as the mask).
  QString ShownDefinition() const override;

protected:
  void SaveState() override;
  void RestoreState() override;
  // The statements of the pending changes (MySQLMetaHostObjectDdl.cpp).
  QString DoGetDefinition() const override;
  void BuildScript(QStringList &statements) override;
  QString BuildDropSQL(const QString &objectName) override;

public:
  struct TValues {
    QString HostName, UserName, Password, Database, Socket, Wrapper = QStringLiteral("mysql");
    int Port = 0;
  };
  // The values as they were before the pending modifications (as loaded,
  // or as last committed); the current ones while nothing is pending.
  const TValues &OriginalValues() const { return FHasSaved ? FSaved : FValues; }

protected:
  void CommitSucceeded() override;

private:
  TValues FValues, FSaved;
  bool FHasSaved = false;
};

// The host's objects of one kind; names are exact and case-sensitive.
class TMyHostItemsCollection : public TMetaCollection {
  Q_OBJECT
public:
  TMyHostItemsCollection(TMyHost *host, TCollectionItemClass itemClass);
  ~TMyHostItemsCollection() override;
  TMyHost *Host() const { return FHost; }
  TMyHostItem *GetItems(int index) const;
  TMyHostItem *Items(int index) const { return GetItems(index); }
  // Refreshes the names (always, or when never loaded) and lists them.
  void GetNames(TStrings *list, bool refresh);
  TMyHostItem *FindByName(const QString &name) const;
  // A new object, a pending creation committed by itself.
  TMyHostItem *AddNew();
  // The account may not read the server's list: the collection is empty.
  bool AccessDeniedToMetadata() const { return FAccessDenied; }

private:
  friend class TMyHostItemsLoader;
  TMyHost *FHost;
  bool FAccessDenied = false;
};

class TMyFederatedServers : public TMyHostItemsCollection {
  Q_OBJECT
public:
  explicit TMyFederatedServers(TMyHost *host);
  TMyFederatedServer *GetItems(int index) const;
  TMyFederatedServer *FindByName(const QString &name) const;
  TMyFederatedServer *Add();
};

class TMyTablespaces : public TMyHostItemsCollection {
  Q_OBJECT
public:
  explicit TMyTablespaces(TMyHost *host);
  TMyTablespace *GetItems(int index) const;
  TMyTablespace *FindByName(const QString &name) const;
  TMyTablespace *Add();
};

class TMyLogFileGroups : public TMyHostItemsCollection {
  Q_OBJECT
public:
  explicit TMyLogFileGroups(TMyHost *host);
  TMyLogFileGroup *GetItems(int index) const;
  TMyLogFileGroup *FindByName(const QString &name) const;
  TMyLogFileGroup *Add();
};

// The NDB objects described by rows of MyClusterFilesSql: data files
// (FILE_TYPE "DATAFILE") make the tablespaces, undo files ("UNDO LOG") the
// log-file groups; a file listed once per data node counts once.
struct TMyClusterFileInfo {
  QString Name;
  qint64 InitialSize = -1;
};
struct TMyTablespaceInfo {
  QString Name, LogFileGroupName, Engine;
  qint64 ExtentSize = 0;
  QList<TMyClusterFileInfo> DataFiles;
};
struct TMyLogFileGroupInfo {
  QString Name, Engine;
  qint64 UndoBufferSize = 0;
  QList<TMyClusterFileInfo> UndoFiles;
};
void MyReadClusterFiles(const TMyRows &rows, QList<TMyTablespaceInfo> &tablespaces,
                        QList<TMyLogFileGroupInfo> &logFileGroups);
