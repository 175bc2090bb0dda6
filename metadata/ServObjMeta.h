#pragma once

// Registered databases and hosts with server-level objects, and the
// process-wide list of hosts. A host is identified by its name, port and
// connection type; it may borrow the connection data of a registered
// database of the same server that allows it.

#include "metadata/BaseMeta.h"

#include <memory>
#include <vector>

class TServObjHost;

class TServObjDatabase : public TManagerDatabase {
  Q_OBJECT
  Q_PROPERTY(bool UseDBInfoToConnectToHost MEMBER FUseDBInfoToConnectToHost)
public:
  explicit TServObjDatabase(TCollection *collection = nullptr);
  ~TServObjDatabase() override;

  bool UseDBInfoToConnectToHost() const { return FUseDBInfoToConnectToHost; }
  void SetUseDBInfoToConnectToHost(bool v) { FUseDBInfoToConnectToHost = v; }

  // The database's host from the process-wide list, created and added when
  // missing.
  TServObjHost *GetHostObject();
  // Copies the connection settings into the host, reconnecting it when it
  // was connected.
  virtual void PrepareHostInfo(THost *host);
  // A new host object of the model's host class for this database.
  virtual std::unique_ptr<TServObjHost> CreateHostObject();

protected:
  void AfterDisconnect() override;

private:
  bool FUseDBInfoToConnectToHost = true;
};

class TServObjHost : public THost {
  Q_OBJECT
public:
  explicit TServObjHost(TCollection *collection = nullptr);
  ~TServObjHost() override;

  // The registered database whose connection data the host uses.
  TServObjDatabase *SourceDatabase() const { return FSourceDatabase; }
  void SetSourceDatabase(TServObjDatabase *v) { FSourceDatabase = v; }
  // With a login prompt: asks through the installed hook and keeps the
  // answer; a cancelled prompt aborts silently (EAbort).
  void TestConnect();

private:
  TServObjDatabase *FSourceDatabase = nullptr;
};

// The process-wide list of hosts; it owns them.
class TServObjHostList {
public:
  TServObjHostList();
  ~TServObjHostList();
  TServObjHostList(const TServObjHostList &) = delete;
  TServObjHostList &operator=(const TServObjHostList &) = delete;

  int Count() const { return int(FItems.size()); }
  TServObjHost *GetItems(int index) const;
  TServObjHost *Items(int index) const { return GetItems(index); }
  TServObjHost *Add(std::unique_ptr<TServObjHost> host);
  // Frees the host.
  void Remove(TServObjHost *host);
  void Clear();

  TManagerDatabases *AllDatabases() const { return FAllDatabases; }
  void SetAllDatabases(TManagerDatabases *v) { FAllDatabases = v; }

  TServObjHost *FindByName(const QString &hostName, const QString &port,
                           TDBConnectionType connectionType) const;
  TServObjHost *FindByDatabase(const TManagerDatabase *database) const;
  // A connected listed host of that server; else the host of a registered
  // database of that server that lends its data (created when missing); else
  // the listed host, possibly nullptr.
  TServObjHost *GetByName(const QString &hostName, const QString &port,
                          TManagerDatabases *databases, TDBConnectionType connectionType);

private:
  std::vector<std::unique_ptr<TServObjHost>> FItems;
  TManagerDatabases *FAllDatabases = nullptr;
};

// The process-wide host list (created on first use).
TServObjHostList &HostList();

// The registered database of the host's server that lends its connection
// data, a connected one first; nullptr when none.
TServObjDatabase *FindHostSourceDatabase(const THost *host, TManagerDatabases *databases = nullptr);
