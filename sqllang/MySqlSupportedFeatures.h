/*
 * Keeps the capability questions in one macro list and expands it into the pure virtual methods of
 * an interface and into their overrides in the MySQL class. The MariaDB class derives from the
 * MySQL one and lists by hand only the answers it replaces. Callers get a shared const object from
 * one of two factory overloads, by type and number or by version text, and then ask through the
 * methods or, with a name at hand, through Answer. The stored version and cluster flag are the
 * only state behind the answers.
 */
#pragma once

#include <QString>
#include <QStringList>

#include <memory>

// The server families this program talks to.
enum class TMyServerType { mystMySQL, mystMariaDB };

// Every capability question, in one list, so that the interface, the
// classes and the look-up by name cannot drift apart.
#define TESSALY_MYSQL_FEATURE_QUESTIONS(X)                                                         \
  X(IsStoredObjSupported)                                                                          \
  X(IsViewSupported)                                                                               \
  X(IsTriggersSupported)                                                                           \
  X(IsEventSupported)                                                                              \
  X(IsEventDefinerSupported)                                                                       \
  X(IsCollationSupported)                                                                          \
  X(IsRenameDatabaseSupported)                                                                     \
  X(IsIndexCommentSupported)                                                                       \
  X(IsIndexKeyBlockSizeSupported)                                                                  \
  X(IsIndexParserSupported)                                                                        \
  X(IsForeignNamesSupported)                                                                       \
  X(IsForeignOnDeleteSupported)                                                                    \
  X(IsForeignOnUpdateSupported)                                                                    \
  X(IsReorderColumnSupported)                                                                      \
  X(IsAnalyzeTableSupported)                                                                       \
  X(IsBackupRestoreSupported)                                                                      \
  X(IsCheckTableSupported)                                                                         \
  X(IsCheckViewServiceSupported)                                                                   \
  X(IsRepairTableSupported)                                                                        \
  X(IsTruncateTableSupported)                                                                      \
  X(IsInnoDBSupported)                                                                             \
  X(IsLoadXMLSupported)                                                                            \
  X(IsGrantCommandObjTypeSupported)                                                                \
  X(IsGrantTLSResourceOptionSupported)                                                             \
  X(IsLockPrivilegeSupported)                                                                      \
  X(IsRoutinePrivilegeSupported)                                                                   \
  X(IsTriggerPrivilegeSupported)                                                                   \
  X(IsCreateDropRenameUserSupported)                                                               \
  X(IsMaxConnectionsUserSupported)                                                                 \
  X(IsMaxUserConnectionsUserSupported)                                                             \
  X(IsPasswordFunctionSupported)                                                                   \
  X(IsKillQuerySupported)                                                                          \
  X(IsInnoDBMetricsSupported)                                                                      \
  X(IsQuotesSupported)                                                                             \
  X(IsForeignKeysSupported)                                                                        \
  X(IsForeignDropSupported)                                                                        \
  X(IsForeignKeyChecksSupported)                                                                   \
  X(IsTablespacesSupported)                                                                        \
  X(IsLogFileGroupSupported)                                                                       \
  X(IsFederatedServerSupported)                                                                    \
  X(IsTablePartitionsSupported)                                                                    \
  X(IsMetadataLocksSupported)                                                                      \
  X(IsViewDefinerSupported)                                                                        \
  X(IsStoredObjDefinerSupported)                                                                   \
  X(IsTriggerDefinerSupported)                                                                     \
  X(IsFieldCommentSupported)                                                                       \
  X(IsFieldCollationSupported)                                                                     \
  X(IsGeneratedFieldSupported)                                                                     \
  X(IsBinaryFieldFlagSupported)                                                                    \
  X(IsTimestampCurrentTimestampSupported)                                                          \
  X(IsDatetimeCurrentTimestampSupported)                                                           \
  X(IsMicrosecondsSupported)                                                                       \
  X(IsTimestampSizeSupported)                                                                      \
  X(IsTimestampFixedSizeString)                                                                    \
  X(IsUnsignedDecimalSupported)                                                                    \
  X(IsVarchar65kSupported)                                                                         \
  X(IsBlobSizeSupported)                                                                           \
  X(IsBitSizeSupported)                                                                            \
  X(IsBinaryVarBinarySupported)                                                                    \
  X(IsBitSupported)                                                                                \
  X(IsBooleanSupported)                                                                            \
  X(IsJsonSupported)                                                                               \
  X(IsSpatialTypesSupported)                                                                       \
  X(IsRowFormatSupported)                                                                          \
  X(IsDelayKeyWriteSupported)                                                                      \
  X(IsTempTablesSupported)                                                                         \
  X(IsAvgRowLengthSupported)                                                                       \
  X(IsKeyBlockSizeSupported)

// What the connected server can do, answered from its type and version
// number (major*10000 + minor*100 + patch; for MariaDB its own numbering,
// 10.11.6 = 101106). A database or host that never connected holds an
// object for version 0, which answers false to every question. The object
// is immutable and shared (std::shared_ptr<const IMySqlSupportedFeatures>).
class IMySqlSupportedFeatures {
public:
  // Virtual because objects are handled through this interface: deleting one through a base
  // pointer must run the destructor of the real class.
  virtual ~IMySqlSupportedFeatures() = default;

  // Tells whose numbering ServerVersion uses. 80036 from a MySQL object and 100207 from a MariaDB
  // object are not on one scale, so code that compares versions has to look at the type as well.
  virtual TMyServerType ServerType() const = 0;
  // The packed number, or 0 when the version is unknown. The classes below never return a negative
  // one.
  virtual int ServerVersion() const = 0;
  // False for every MariaDB object, whatever its version text said.
  virtual bool IsClusterServer() const = 0;

// Turns each entry of the list into a pure virtual method. A question added to the list therefore
// also needs a body in TMySQLSupportedFeatures, or the program does not link.
// TMariaDBSupportedFeatures needs one only where its answer differs, and must then declare it by
// hand. Questions and Answer pick up the new entry by themselves.
#define TESSALY_DECLARE_QUESTION(name) virtual bool name() const = 0;
  TESSALY_MYSQL_FEATURE_QUESTIONS(TESSALY_DECLARE_QUESTION)
#undef TESSALY_DECLARE_QUESTION

  // The names of every question, in declaration order.
  static QStringList Questions();
  // The answer to a question named by its name; *known is false for a name
  // that is no question.
  bool Answer(const QString &question, bool *known = nullptr) const;
};

using TMySqlSupportedFeaturesPtr = std::shared_ptr<const IMySqlSupportedFeatures>;

// The MySQL matrix. Thresholds that a question does not state come from the
// servers' release notes.
class TMySQLSupportedFeatures : public IMySqlSupportedFeatures {
public:
  // A negative version, say -1, is stored as 0, so "unknown" has a single value to test for. The
  // word explicit keeps a bare int from turning into a capability object unnoticed.
  explicit TMySQLSupportedFeatures(int serverVersion, bool isClusterServer = false);

  // Overridden again in the MariaDB class, which inherits the two getters that follow.
  TMyServerType ServerType() const override { return TMyServerType::mystMySQL; }
  int ServerVersion() const override { return FVersion; }
  bool IsClusterServer() const override { return FCluster; }

// Uses the same list as the interface, so no question can stay abstract here. The override keyword
// makes the compiler reject a signature that differs from the interface.
#define TESSALY_OVERRIDE_QUESTION(name) bool name() const override;
  TESSALY_MYSQL_FEATURE_QUESTIONS(TESSALY_OVERRIDE_QUESTION)
#undef TESSALY_OVERRIDE_QUESTION

protected:
  // True when there is a version at all. A question with only an upper bound must add this test,
  // because 0 lies below every such bound; AtLeast and Above with a positive threshold already
  // refuse 0.
  bool Known() const {
    return FVersion > 0;
  }
  // The threshold itself counts: AtLeast(50503) is true for 5.5.3 and false for 5.5.2 (50502). A
  // threshold of 0 would let an unknown server pass, so it has to be positive.
  bool AtLeast(int version) const {
    return FVersion >= version;
  }
  // The threshold itself does not count: Above(40007) is first true for 40008. Swapping Above for
  // AtLeast with the same number moves the bound by one patch release.
  bool Above(int version) const {
    return FVersion > version;
  }

  // Zero or greater, set in the constructor and not written by any method, which keeps the answers
  // of a shared object stable. Protected, so that the MariaDB class can test its own upper bounds
  // against it.
  int FVersion;
  // Apart from IsClusterServer, only the tablespace and log-file group questions read it.
  bool FCluster;
};

// The MariaDB matrix: the MySQL thresholds where the servers agree, its own
// answers where MariaDB went its own way.
class TMariaDBSupportedFeatures : public TMySQLSupportedFeatures {
public:
  // Takes no cluster flag; the base class is built with false. A negative version becomes 0 there,
  // as for MySQL.
  explicit TMariaDBSupportedFeatures(int serverVersion);

  // The stored number is in MariaDB's own numbering, yet the inherited questions compare it with
  // MySQL thresholds.
  TMyServerType ServerType() const override { return TMyServerType::mystMariaDB; }

  // Questions not named below, such as IsViewSupported or IsLoadXMLSupported, run the MySQL body
  // on the MariaDB number. That works because none of them has an upper bound: 10.x numbers pass
  // them all, while a 5.1 number still fails the 50500 of IsLoadXMLSupported. A MySQL question
  // with an upper bound, such as FVersion < 80000, would cut off 10.x and needs an override here.
  bool IsRenameDatabaseSupported() const override;
  bool IsAnalyzeTableSupported() const override;
  bool IsBackupRestoreSupported() const override;
  bool IsCheckTableSupported() const override;
  bool IsCheckViewServiceSupported() const override;
  bool IsRepairTableSupported() const override;
  bool IsTruncateTableSupported() const override;
  bool IsInnoDBSupported() const override;
  bool IsGrantCommandObjTypeSupported() const override;
  // Has no end here, while the MySQL answer stops at 8.0. IsPasswordFunctionSupported differs in
  // the same way.
  bool IsGrantTLSResourceOptionSupported() const override;
  bool IsLockPrivilegeSupported() const override;
  bool IsRoutinePrivilegeSupported() const override;
  bool IsTriggerPrivilegeSupported() const override;
  bool IsCreateDropRenameUserSupported() const override;
  bool IsMaxConnectionsUserSupported() const override;
  bool IsMaxUserConnectionsUserSupported() const override;
  bool IsPasswordFunctionSupported() const override;
  bool IsKillQuerySupported() const override;
  // Starts later than the base class does, at 100000 instead of 50602.
  // IsDatetimeCurrentTimestampSupported and IsJsonSupported also start later; without those two
  // overrides some early 10.x numbers would answer true too soon.
  bool IsInnoDBMetricsSupported() const override;
  bool IsQuotesSupported() const override;
  bool IsForeignKeysSupported() const override;
  // The base class derives this from IsForeignNamesSupported. Here it stands alone, so overriding
  // that question later would not change this one.
  bool IsForeignDropSupported() const override;
  bool IsForeignKeyChecksSupported() const override;
  // A constant false, like the log-file group question after it, so neither depends on the
  // version.
  bool IsTablespacesSupported() const override;
  bool IsLogFileGroupSupported() const override;
  bool IsFederatedServerSupported() const override;
  bool IsTablePartitionsSupported() const override;
  bool IsMetadataLocksSupported() const override;
  bool IsViewDefinerSupported() const override;
  bool IsStoredObjDefinerSupported() const override;
  bool IsTriggerDefinerSupported() const override;
  bool IsFieldCommentSupported() const override;
  bool IsFieldCollationSupported() const override;
  // Starts earlier than in the base class, at 50200 instead of 50706, and so covers the 5.2, 5.3
  // and 5.5 series.
  bool IsGeneratedFieldSupported() const override;
  bool IsTimestampCurrentTimestampSupported() const override;
  bool IsDatetimeCurrentTimestampSupported() const override;
  bool IsMicrosecondsSupported() const override;
  // Forms a pair with IsMicrosecondsSupported: one ends where the other begins, so change both
  // bounds together. For a known version exactly one of them is true, while for version 0 both are
  // false.
  bool IsTimestampSizeSupported() const override;
  bool IsTimestampFixedSizeString() const override;
  bool IsUnsignedDecimalSupported() const override;
  bool IsVarchar65kSupported() const override;
  bool IsBlobSizeSupported() const override;
  bool IsBitSizeSupported() const override;
  bool IsBinaryVarBinarySupported() const override;
  bool IsBitSupported() const override;
  bool IsBooleanSupported() const override;
  bool IsJsonSupported() const override;
  bool IsSpatialTypesSupported() const override;
  bool IsRowFormatSupported() const override;
  // The base class asks for 50110; here the early 5.1 numbers, 50100 to 50109, answer true as
  // well.
  bool IsKeyBlockSizeSupported() const override;
};

// The capability object for a server; version 0 (never connected) answers
// false everywhere.
TMySqlSupportedFeaturesPtr CreateMySqlSupportedFeatures(TMyServerType serverType, int serverVersion,
                                                        bool isClusterServer = false);

// Reads the server's version text (SELECT VERSION() or the client library's
// server info): "8.0.36", "5.7.44-log", "10.11.6-MariaDB-0+deb12u1",
// "5.5.5-10.11.6-MariaDB" (the prefix some MariaDB servers send),
// "8.0.34-cluster". Answers false for a text without a version number.
bool ParseMySqlServerVersion(const QString &versionText, TMyServerType &serverType,
                             int &serverVersion, bool *isClusterServer = nullptr);

// The capability object from the version text; version 0 when it cannot be read.
TMySqlSupportedFeaturesPtr CreateMySqlSupportedFeatures(const QString &versionText);
