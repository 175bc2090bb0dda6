#pragma once

// The identity of this program and the constants the server kind forwards
// to: names, registry paths, web addresses, the default port and the
// tunnels, and the constant sets of the table services that the service
// wizards use.

#include "foundation/localization/BaseVantixAppConsts.h"

// The value names of the web addresses below the key AddressesKey(): the
// program fixes no host; an address that is not set is empty, and what
// needs it is not offered.
namespace AppAddress {
inline const QString NewsFeed = QStringLiteral("NewsFeed");
inline const QString OnLineSqlRef = QStringLiteral("OnLineSqlRef");
inline const QString FAQ = QStringLiteral("FAQ");
inline const QString OnLineDoc = QStringLiteral("OnLineDoc");
inline const QString ProductHome = QStringLiteral("ProductHome");
inline const QString ProductDownload = QStringLiteral("ProductDownload");
inline const QString ProductEmail = QStringLiteral("ProductEmail");
} // namespace AppAddress

// The constants of this program (the manager of the product line).
class TBrindleConsts : public TBaseManagerConsts {
public:
  QString GetAppFileName() override { return QStringLiteral("Brindle"); }
  QString GetAppRegKey() override { return QStringLiteral("Tessaly"); }
  int GetIssueYear() override { return 0; }
  // The addresses, read from the settings (AddressesKey) each time.
  QString GetProductHomeURL() override;
  QString GetProductEmail() override;
  QString GetOnLineDocURL() override;
  QString GetFAQURL() override;
  // The news page; ends in "?" (its query follows).
  QString GetNewsFeedURL() override;
  QString GetVantixDirectURL() { return GetNewsFeedURL(); }
  QString GetProductDownloadURL() override;
  QString GetOnLineSqlRefURL() override;
  void RegisterServiceClasses(std::vector<std::unique_ptr<TToolConsts>> &list) override;

  // The application key + "\Addresses".
  QString AddressesKey();

private:
  QString ReadAddress(const QString &name);
};

// The table services, in the order they are registered.
enum TMyServiceKind {
  mskBackupTables,
  mskRestoreTables,
  mskAnalyzeTables,
  mskCheckTables,
  mskRepairTables,
  mskOptimizeTables,
  mskTruncateTables,
  mskDumpDatabase,
  mskRestoreDatabaseDump,
  mskChangeTableEngine
};

// The constant set of one table service: its name, the product identifier
// written into its templates, and the hint of a template file.
class TMyServiceConsts : public TBaseServiceConsts {
public:
  TMyServiceConsts(TBaseManagerConsts *managerConsts, TMyServiceKind kind);
  TMyServiceKind Kind() const { return FKind; }
  QString GetShortAppName() override;
  QString GetTemplateProductIdentName() override;
  QString GetHintForTemplateFile(const QString &fileName) override;

private:
  TMyServiceKind FKind;
};

// The class of each service set, so that callers find them by class.
#define TESSALY_MY_SERVICE_CONSTS(Name, Kind)                                                      \
  class Name : public TMyServiceConsts {                                                           \
  public:                                                                                          \
    explicit Name(TBaseManagerConsts *managerConsts) : TMyServiceConsts(managerConsts, Kind) {}    \
  };
TESSALY_MY_SERVICE_CONSTS(TMyBackupTablesServiceConsts, mskBackupTables)
TESSALY_MY_SERVICE_CONSTS(TMyRestoreTablesServiceConsts, mskRestoreTables)
TESSALY_MY_SERVICE_CONSTS(TMyAnalyzeTablesServiceConsts, mskAnalyzeTables)
TESSALY_MY_SERVICE_CONSTS(TMyCheckTablesServiceConsts, mskCheckTables)
TESSALY_MY_SERVICE_CONSTS(TMyRepairTablesServiceConsts, mskRepairTables)
TESSALY_MY_SERVICE_CONSTS(TMyOptimizeTablesServiceConsts, mskOptimizeTables)
TESSALY_MY_SERVICE_CONSTS(TMyTruncateTablesServiceConsts, mskTruncateTables)
TESSALY_MY_SERVICE_CONSTS(TMyDumpDatabaseServiceConsts, mskDumpDatabase)
TESSALY_MY_SERVICE_CONSTS(TMyRestoreDatabaseDumpServiceConsts, mskRestoreDatabaseDump)
TESSALY_MY_SERVICE_CONSTS(TMyChangeTableEngineServiceConsts, mskChangeTableEngine)
#undef TESSALY_MY_SERVICE_CONSTS

// The hint of a service template file of that kind: its database, host,
// folder and options, and the first tables it lists.
QString GetHintForTemplateFile(TMyServiceKind kind, const QString &fileName);

// The application constants of the MySQL program.
class TMyVantixAppConsts : public TBaseVantixAppConsts {
public:
  QString GetDefaultPort() override { return QStringLiteral("3306"); }
  // A new MySQL repository without owner that stores every property except
  // a component's "Name", "Tag", "Keywords" and "Functions".
  TMetaRepository *CreateRepository() override;
  // The alias of the registration to connect to a host with: among the
  // registrations of that host and port (compared without case) the first
  // with the highest score (SSH 200, HTTP 100; a "root" login makes it 50;
  // a stored password adds 40); empty when none matches.
  QString GetPreferDBAliasToConnect(TMetaRepository *repository, const QString &hostName,
                                    int hostPort) override;
  QString GetServerName() override { return QStringLiteral("MySQL"); }
  bool IsSSHTunnelingSupported() override { return true; }
  bool IsHTTPTunnelingSupported() override { return true; }

  TBrindleConsts *Brindle() const { return static_cast<TBrindleConsts *>(Manager()); }

protected:
  std::unique_ptr<TBaseManagerConsts> CreateManagerConsts() override;
};
