#pragma once

#include <QList>
#include <QPointer>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>

class TManagerDatabase;
class TMetaRepository;
class THost;

// What applying does with a row of the registration manager.
enum TDBAction { dbaNone = 0, dbaAdd = 1, dbaRemove = 2 };

// The row image of a registered database the server no longer has.
constexpr int DeletedDBImage = 330;

// One row's registration settings: a database object of the server kind
// made for the row's host, and what applying does with it.
class TDBContainer {
public:
  explicit TDBContainer(std::unique_ptr<TManagerDatabase> database);
  ~TDBContainer();
  TManagerDatabase *DB() const { return FDB.get(); }
  TDBAction Action() const { return FAction; }
  void SetAction(TDBAction action) { FAction = action; }

private:
  std::unique_ptr<TManagerDatabase> FDB;
  TDBAction FAction = dbaNone;
};

struct TDBManagerRow {
  QString Name;
  // The alias of the registration that has this database of the host.
  QString Alias;
  bool Register = false;
  int ImageIndex = 0;
  std::shared_ptr<TDBContainer> Container;
};

// What applying asks of the program around it (the explorer and the
// global data module); each may be empty.
struct TDBManagerApplyHooks {
  // Unregisters without a question; the explorer refuses (with its own
  // message) a registration another running instance holds, and the rows
  // go on.
  std::function<void(TManagerDatabase *registered)> UnregisterDatabase;
  // A registration was added to the repository.
  std::function<void(TManagerDatabase *registered)> DatabaseRegistered;
  // The registrations are saved once, after all rows.
  std::function<void()> SaveRegistrations;
  // Position (rows handled) and the text of the current step.
  std::function<void(int position, int count, const QString &status)> Progress;
};

// The rows of the database registration manager for one host: every
// database of the server with whether and under which alias it is
// registered, the registered ones the server no longer has, the marks the
// user sets and applying them to the registrations.
class TDBManagerRows {
public:
  explicit TDBManagerRows(TMetaRepository *repository);
  virtual ~TDBManagerRows();

  THost *Host() const { return FHost; }
  void SetHost(THost *host) { FHost = host; }
  TMetaRepository *Repository() const { return FRepository; }

  // Rebuilds the rows from the server's database names. When the names
  // cannot be read the rows stay and the error text is returned (empty on
  // success).
  QString RefreshDatabaseList();

  int DatabasesCount() const { return static_cast<int>(FRows.size()); }
  const TDBManagerRow &Row(int index) const;
  const QStringList &ExistDBReg() const { return FExistDBReg; }
  bool Modified() const { return FModified; }
  // The row's database object with its name and alias (a default alias
  // when it has none). Raises the list-index error beyond the rows.
  TManagerDatabase *GetDatabases(int index);
  TDBAction GetDBAction(int index) const;
  void SetDBAction(int index, TDBAction action);
  // The user ticked or cleared a row's "Register" box.
  void SetRegister(int index, bool value);
  // Every row with the image (all with -1) gets the mark.
  void SetRegisterMarks(int imageFilter, bool value);
  // Drops every mark: no row has an action any more.
  void ClearMarks();

  // Registers the rows marked for it and unregisters the others marked,
  // then saves once; the rows are rebuilt afterwards.
  void Apply(const TDBManagerApplyHooks &hooks);

  virtual void AddMissingRegisteredDatabases(QStringList &names);
  virtual QString FindRegisteredAlias(const QString &dbName) const;
  virtual void InitDatabaseForHost(TManagerDatabase *database) const;
  virtual void GetServerDatabaseNames(QStringList &names) const;
  virtual bool IsDatabaseOfHost(TManagerDatabase *registered) const;

private:
  void CheckIndex(int index) const;
  TManagerDatabase *FindRegistered(const QString &alias) const;

  TMetaRepository *FRepository;
  THost *FHost = nullptr;
  QList<TDBManagerRow> FRows;
  QStringList FExistDBReg;
  bool FModified = false;
};
