/*
 * Answers yes-or-no capability questions by comparing one stored server number with the bounds of
 * each question, and builds the object that holds this number. A version text is first parsed into
 * family, number and cluster flag, then the factory picks the class by family. The MariaDB class
 * derives from the MySQL one, so a question it does not override is answered by the MySQL bound,
 * compared with MariaDB's own number. Look-up by name ends in the same virtual methods as a direct
 * call, so both ways agree.
 */
#include "sqllang/MySqlSupportedFeatures.h"

#include <QRegularExpression>

// The list is built on the first call and kept in a function-local static; the returned copy
// shares its data. Each name is the method's own identifier turned into text by the # operator, so
// renaming a method also changes the string that Answer accepts.
QStringList IMySqlSupportedFeatures::Questions() {
  static const QStringList names = {
#define TESSALY_QUESTION_NAME(name) QStringLiteral(#name),
      TESSALY_MYSQL_FEATURE_QUESTIONS(TESSALY_QUESTION_NAME)
#undef TESSALY_QUESTION_NAME
  };
  return names;
}

// Compares the text with one name after another and, on a match, calls the virtual method, so a
// MariaDB object gives its own answer. The match is exact and case-sensitive: "isviewsupported" is
// no question. A false result alone does not tell "not supported" from "no such question"; only
// known separates them.
bool IMySqlSupportedFeatures::Answer(const QString &question, bool *known) const {
  // Set to true up front because a match returns from inside the macro expansion; only a name that
  // matches nothing gets as far as the reset to false.
  if (known)
    *known = true;
#define TESSALY_ANSWER_BY_NAME(name)                                                               \
  if (question == QLatin1String(#name))                                                            \
    return name();
  TESSALY_MYSQL_FEATURE_QUESTIONS(TESSALY_ANSWER_BY_NAME)
#undef TESSALY_ANSWER_BY_NAME
  if (known)
    *known = false;
  return false;
}

// --- MySQL ---------------------------------------------------------------

TMySQLSupportedFeatures::TMySQLSupportedFeatures(int serverVersion, bool isClusterServer)
    : FVersion(serverVersion < 0 ? 0 : serverVersion), FCluster(isClusterServer) {}

bool TMySQLSupportedFeatures::IsStoredObjSupported() const {
  return AtLeast(50000);
}
bool TMySQLSupportedFeatures::IsViewSupported() const {
  return AtLeast(50001);
}
bool TMySQLSupportedFeatures::IsTriggersSupported() const {
  return AtLeast(50010);
}
bool TMySQLSupportedFeatures::IsEventSupported() const {
  return AtLeast(50106);
}
bool TMySQLSupportedFeatures::IsEventDefinerSupported() const {
  // Above leaves out its own threshold: 50200 answers false and 50201 is the first number that
  // passes.
  return Above(50200);
}
bool TMySQLSupportedFeatures::IsCollationSupported() const {
  return AtLeast(40101);
}
bool TMySQLSupportedFeatures::IsRenameDatabaseSupported() const {
  // A window from 5.1.7 to 5.1.22: 50122 passes, 50123 does not.
  return AtLeast(50107) && FVersion < 50123;
}
bool TMySQLSupportedFeatures::IsIndexCommentSupported() const {
  return AtLeast(50503);
}
bool TMySQLSupportedFeatures::IsIndexKeyBlockSizeSupported() const {
  return AtLeast(50100);
}
bool TMySQLSupportedFeatures::IsIndexParserSupported() const {
  return AtLeast(50100);
}
bool TMySQLSupportedFeatures::IsForeignNamesSupported() const {
  // Starts at 4.0.13 (40013) and has a hole at 4.1.0: 40100 lies above the threshold but is shut
  // out by name, while 40101 passes again.
  return Above(40012) && FVersion != 40100;
}
bool TMySQLSupportedFeatures::IsForeignOnDeleteSupported() const {
  return Above(32349);
}
bool TMySQLSupportedFeatures::IsForeignOnUpdateSupported() const {
  return Above(40007);
}
bool TMySQLSupportedFeatures::IsReorderColumnSupported() const {
  return AtLeast(40001);
}
bool TMySQLSupportedFeatures::IsAnalyzeTableSupported() const {
  return Above(32321);
}
bool TMySQLSupportedFeatures::IsBackupRestoreSupported() const {
  // Both ends count, so 50499 still passes and the 5.5 series, which starts at 50500, does not.
  return AtLeast(32325) && FVersion <= 50499;
}
bool TMySQLSupportedFeatures::IsCheckTableSupported() const {
  return Above(32312);
}
bool TMySQLSupportedFeatures::IsCheckViewServiceSupported() const {
  return Above(50001);
}
bool TMySQLSupportedFeatures::IsRepairTableSupported() const {
  return Above(32313);
}
bool TMySQLSupportedFeatures::IsTruncateTableSupported() const {
  return Above(32327);
}
bool TMySQLSupportedFeatures::IsInnoDBSupported() const {
  return Above(32333);
}
// LOAD XML came with 5.5.
bool TMySQLSupportedFeatures::IsLoadXMLSupported() const {
  return AtLeast(50500);
}
// GRANT ... ON PROCEDURE/FUNCTION: 5.0.6.
bool TMySQLSupportedFeatures::IsGrantCommandObjTypeSupported() const {
  return AtLeast(50006);
}
// REQUIRE and WITH limits in GRANT: 4.0.2 up to 8.0, which moved them to ALTER USER.
bool TMySQLSupportedFeatures::IsGrantTLSResourceOptionSupported() const {
  return AtLeast(40002) && FVersion < 80000;
}
bool TMySQLSupportedFeatures::IsLockPrivilegeSupported() const {
  return AtLeast(40002);
}
bool TMySQLSupportedFeatures::IsRoutinePrivilegeSupported() const {
  return AtLeast(50003);
}
bool TMySQLSupportedFeatures::IsTriggerPrivilegeSupported() const {
  return AtLeast(50106);
}
bool TMySQLSupportedFeatures::IsCreateDropRenameUserSupported() const {
  return AtLeast(50002);
}
bool TMySQLSupportedFeatures::IsMaxConnectionsUserSupported() const {
  return AtLeast(40002);
}
bool TMySQLSupportedFeatures::IsMaxUserConnectionsUserSupported() const {
  return AtLeast(50003);
}
// PASSWORD() was removed in 8.0.11.
bool TMySQLSupportedFeatures::IsPasswordFunctionSupported() const {
  // Known() is needed because 0 is also below 80011; without it a server that never connected
  // would answer true.
  return Known() && FVersion < 80011;
}
bool TMySQLSupportedFeatures::IsKillQuerySupported() const {
  return AtLeast(50000);
}
bool TMySQLSupportedFeatures::IsInnoDBMetricsSupported() const {
  return AtLeast(50602);
}
bool TMySQLSupportedFeatures::IsQuotesSupported() const {
  return AtLeast(32306);
}
bool TMySQLSupportedFeatures::IsForeignKeysSupported() const {
  return AtLeast(32344);
}
bool TMySQLSupportedFeatures::IsForeignDropSupported() const {
  // This is a virtual call, so a subclass that overrides only IsForeignNamesSupported changes this
  // answer along with it.
  return IsForeignNamesSupported();
}
bool TMySQLSupportedFeatures::IsForeignKeyChecksSupported() const {
  return AtLeast(32352);
}
// NDB tablespaces and log-file groups exist on cluster servers only.
bool TMySQLSupportedFeatures::IsTablespacesSupported() const {
  // The cluster flag alone is not enough: a text that says "cluster" but has no readable number
  // gives FCluster true with FVersion 0, and AtLeast then keeps the answer false.
  return FCluster && AtLeast(50106);
}
bool TMySQLSupportedFeatures::IsLogFileGroupSupported() const {
  return FCluster && AtLeast(50106);
}
bool TMySQLSupportedFeatures::IsFederatedServerSupported() const {
  return AtLeast(50115);
}
bool TMySQLSupportedFeatures::IsTablePartitionsSupported() const {
  return AtLeast(50106);
}
bool TMySQLSupportedFeatures::IsMetadataLocksSupported() const {
  return AtLeast(50503);
}
// DEFINER and SQL SECURITY of views: 5.0.16; of routines: 5.0.20; of triggers: 5.0.17.
bool TMySQLSupportedFeatures::IsViewDefinerSupported() const {
  return AtLeast(50016);
}
bool TMySQLSupportedFeatures::IsStoredObjDefinerSupported() const {
  return AtLeast(50020);
}
bool TMySQLSupportedFeatures::IsTriggerDefinerSupported() const {
  return AtLeast(50017);
}
bool TMySQLSupportedFeatures::IsFieldCommentSupported() const {
  return AtLeast(40100);
}
bool TMySQLSupportedFeatures::IsFieldCollationSupported() const {
  return AtLeast(40101);
}
bool TMySQLSupportedFeatures::IsGeneratedFieldSupported() const {
  return AtLeast(50706);
}
bool TMySQLSupportedFeatures::IsBinaryFieldFlagSupported() const {
  // Having a version number is the only condition, so FVersion 0 is the one value that answers
  // false.
  return Known();
}
bool TMySQLSupportedFeatures::IsTimestampCurrentTimestampSupported() const {
  return AtLeast(40102);
}
bool TMySQLSupportedFeatures::IsDatetimeCurrentTimestampSupported() const {
  return AtLeast(50605);
}
bool TMySQLSupportedFeatures::IsMicrosecondsSupported() const {
  return AtLeast(50604);
}
// TIMESTAMP(M) as a display width; from 5.5 the size is gone, from 5.6.4 it
// means fractional seconds, which IsMicrosecondsSupported answers.
bool TMySQLSupportedFeatures::IsTimestampSizeSupported() const {
  // Between the two meanings lies a gap: for 5.5.40 (50540) both this and IsMicrosecondsSupported
  // are false, so a TIMESTAMP takes no size at all there.
  return Known() && FVersion < 50500;
}
bool TMySQLSupportedFeatures::IsTimestampFixedSizeString() const {
  return AtLeast(40100);
}
bool TMySQLSupportedFeatures::IsUnsignedDecimalSupported() const {
  return AtLeast(40002);
}
bool TMySQLSupportedFeatures::IsVarchar65kSupported() const {
  return AtLeast(50003);
}
bool TMySQLSupportedFeatures::IsBlobSizeSupported() const {
  return AtLeast(40100);
}
bool TMySQLSupportedFeatures::IsBitSizeSupported() const {
  return AtLeast(50003);
}
bool TMySQLSupportedFeatures::IsBinaryVarBinarySupported() const {
  return AtLeast(40102);
}
bool TMySQLSupportedFeatures::IsBitSupported() const {
  return AtLeast(50003);
}
bool TMySQLSupportedFeatures::IsBooleanSupported() const {
  return AtLeast(40100);
}
bool TMySQLSupportedFeatures::IsJsonSupported() const {
  return AtLeast(50708);
}
bool TMySQLSupportedFeatures::IsSpatialTypesSupported() const {
  return AtLeast(40100);
}
bool TMySQLSupportedFeatures::IsRowFormatSupported() const {
  return AtLeast(32306);
}
bool TMySQLSupportedFeatures::IsDelayKeyWriteSupported() const {
  return Known();
}
bool TMySQLSupportedFeatures::IsTempTablesSupported() const {
  return Known();
}
bool TMySQLSupportedFeatures::IsAvgRowLengthSupported() const {
  return Known();
}
bool TMySQLSupportedFeatures::IsKeyBlockSizeSupported() const {
  return AtLeast(50110);
}

// --- MariaDB -------------------------------------------------------------
// Every MariaDB release (5.1 on) has what MySQL 5.1 had; "Known()" below
// means "any MariaDB server".

TMariaDBSupportedFeatures::TMariaDBSupportedFeatures(int serverVersion)
    : TMySQLSupportedFeatures(serverVersion, false) {}

// Without this override a 5.1 number such as 50110 would fall into the MySQL window and answer
// true.
bool TMariaDBSupportedFeatures::IsRenameDatabaseSupported() const {
  return false;
}
// For numbers from 50100 up this gives the same result as the inherited Above(32321). Other
// overrides with Known() do change something: IsTablePartitionsSupported needs 50106 in the base
// class, so 50100 to 50105 answer true only here.
bool TMariaDBSupportedFeatures::IsAnalyzeTableSupported() const {
  return Known();
}
// BACKUP TABLE and RESTORE TABLE left with 5.5.
bool TMariaDBSupportedFeatures::IsBackupRestoreSupported() const {
  // The upper bound matches the MySQL one, with 50499 as the last number that passes. Known()
  // takes the place of the lower bound and keeps 0 out.
  return Known() && FVersion < 50500;
}
bool TMariaDBSupportedFeatures::IsCheckTableSupported() const {
  return Known();
}
bool TMariaDBSupportedFeatures::IsCheckViewServiceSupported() const {
  return Known();
}
bool TMariaDBSupportedFeatures::IsRepairTableSupported() const {
  return Known();
}
bool TMariaDBSupportedFeatures::IsTruncateTableSupported() const {
  return Known();
}
bool TMariaDBSupportedFeatures::IsInnoDBSupported() const {
  return Known();
}
bool TMariaDBSupportedFeatures::IsGrantCommandObjTypeSupported() const {
  return Known();
}
bool TMariaDBSupportedFeatures::IsGrantTLSResourceOptionSupported() const {
  // The inherited test ends below 80000, so a 10.x number such as 101106 would fail it. This
  // answer must not fall back to the base class.
  return Known();
}
bool TMariaDBSupportedFeatures::IsLockPrivilegeSupported() const {
  return Known();
}
bool TMariaDBSupportedFeatures::IsRoutinePrivilegeSupported() const {
  return Known();
}
bool TMariaDBSupportedFeatures::IsTriggerPrivilegeSupported() const {
  return Known();
}
bool TMariaDBSupportedFeatures::IsCreateDropRenameUserSupported() const {
  return Known();
}
bool TMariaDBSupportedFeatures::IsMaxConnectionsUserSupported() const {
  return Known();
}
bool TMariaDBSupportedFeatures::IsMaxUserConnectionsUserSupported() const {
  return Known();
}
bool TMariaDBSupportedFeatures::IsPasswordFunctionSupported() const {
  // As with the GRANT options, the inherited upper bound (80011) would turn this false for every
  // 10.x number.
  return Known();
}
bool TMariaDBSupportedFeatures::IsKillQuerySupported() const {
  return Known();
}
// INFORMATION_SCHEMA.INNODB_METRICS came with the XtraDB/InnoDB of 10.0.
bool TMariaDBSupportedFeatures::IsInnoDBMetricsSupported() const {
  return AtLeast(100000);
}
bool TMariaDBSupportedFeatures::IsQuotesSupported() const {
  return Known();
}
bool TMariaDBSupportedFeatures::IsForeignKeysSupported() const {
  return Known();
}
bool TMariaDBSupportedFeatures::IsForeignDropSupported() const {
  // Does not follow IsForeignNamesSupported as the base class does. That question is inherited
  // with its threshold of 40012, which 5.1 and later numbers pass, so the two still agree for
  // them.
  return Known();
}
bool TMariaDBSupportedFeatures::IsForeignKeyChecksSupported() const {
  return Known();
}
// MariaDB ships no NDB cluster engine.
bool TMariaDBSupportedFeatures::IsTablespacesSupported() const {
  // The inherited test would also fail, since the constructor hands the base class false for the
  // cluster flag; the constant makes the answer independent of that.
  return false;
}
bool TMariaDBSupportedFeatures::IsLogFileGroupSupported() const {
  return false;
}
bool TMariaDBSupportedFeatures::IsFederatedServerSupported() const {
  return Known();
}
bool TMariaDBSupportedFeatures::IsTablePartitionsSupported() const {
  return Known();
}
bool TMariaDBSupportedFeatures::IsMetadataLocksSupported() const {
  // Starts at 5.5.0, three patch numbers before the MySQL bound of 50503.
  return AtLeast(50500);
}
bool TMariaDBSupportedFeatures::IsViewDefinerSupported() const {
  return Known();
}
bool TMariaDBSupportedFeatures::IsStoredObjDefinerSupported() const {
  return Known();
}
bool TMariaDBSupportedFeatures::IsTriggerDefinerSupported() const {
  return Known();
}
bool TMariaDBSupportedFeatures::IsFieldCommentSupported() const {
  return Known();
}
bool TMariaDBSupportedFeatures::IsFieldCollationSupported() const {
  return Known();
}
// Virtual columns (VIRTUAL, PERSISTENT) came with 5.2.
bool TMariaDBSupportedFeatures::IsGeneratedFieldSupported() const {
  // A 5.5 number such as 50540 would fail the inherited bound of 50706, so without this override
  // the 5.2 to 5.5 series would answer false.
  return AtLeast(50200);
}
bool TMariaDBSupportedFeatures::IsTimestampCurrentTimestampSupported() const {
  return Known();
}
// DEFAULT/ON UPDATE CURRENT_TIMESTAMP on DATETIME: 10.0.1.
bool TMariaDBSupportedFeatures::IsDatetimeCurrentTimestampSupported() const {
  // The inherited bound of 50605 would let 10.0.0 (100000) through; this one holds it back.
  return AtLeast(100001);
}
// Fractional seconds: 5.3.
bool TMariaDBSupportedFeatures::IsMicrosecondsSupported() const {
  // Must stay equal to the bound in IsTimestampSizeSupported. Each known version then has exactly
  // one meaning for TIMESTAMP(M): 50299 gives a display width, 50300 gives fractional seconds.
  return AtLeast(50300);
}
// From 5.3 TIMESTAMP(M) means fractional seconds.
bool TMariaDBSupportedFeatures::IsTimestampSizeSupported() const {
  return Known() && FVersion < 50300;
}
bool TMariaDBSupportedFeatures::IsTimestampFixedSizeString() const {
  return Known();
}
bool TMariaDBSupportedFeatures::IsUnsignedDecimalSupported() const {
  return Known();
}
bool TMariaDBSupportedFeatures::IsVarchar65kSupported() const {
  return Known();
}
bool TMariaDBSupportedFeatures::IsBlobSizeSupported() const {
  return Known();
}
bool TMariaDBSupportedFeatures::IsBitSizeSupported() const {
  return Known();
}
bool TMariaDBSupportedFeatures::IsBinaryVarBinarySupported() const {
  return Known();
}
bool TMariaDBSupportedFeatures::IsBitSupported() const {
  return Known();
}
bool TMariaDBSupportedFeatures::IsBooleanSupported() const {
  return Known();
}
// JSON as a type name (an alias of LONGTEXT with a check): 10.2.7.
bool TMariaDBSupportedFeatures::IsJsonSupported() const {
  // 10.2.6 is 100206 and answers false here, though it would pass the inherited 50708.
  return AtLeast(100207);
}
bool TMariaDBSupportedFeatures::IsSpatialTypesSupported() const {
  return Known();
}
bool TMariaDBSupportedFeatures::IsRowFormatSupported() const {
  return Known();
}
bool TMariaDBSupportedFeatures::IsKeyBlockSizeSupported() const {
  return Known();
}

// --- factory -------------------------------------------------------------

TMySqlSupportedFeaturesPtr CreateMySqlSupportedFeatures(TMyServerType serverType, int serverVersion,
                                                        bool isClusterServer) {
  // The cluster flag is dropped on this branch, because the MariaDB class has no parameter for it.
  if (serverType == TMyServerType::mystMariaDB)
    return std::make_shared<const TMariaDBSupportedFeatures>(serverVersion);
  // Any type other than MariaDB ends here. The number is passed on unchecked; the constructor
  // raises a negative one to 0.
  return std::make_shared<const TMySQLSupportedFeatures>(serverVersion, isClusterServer);
}

// All outputs are set before the number is parsed, so they are usable even when the result is
// false: serverType and *isClusterServer follow the words found in the text, and serverVersion is
// 0. A null isClusterServer is allowed and skips that output.
bool ParseMySqlServerVersion(const QString &versionText, TMyServerType &serverType,
                             int &serverVersion, bool *isClusterServer) {
  // Static, so the pattern is built only once. It needs three groups of digits: "8.0" does not
  // match.
  static const QRegularExpression number(QStringLiteral("(\\d+)\\.(\\d+)\\.(\\d+)"));
  // The word may stand anywhere in the text and in any letter case; a text without it counts as
  // MySQL, even one that names no server.
  const bool mariaDb = versionText.contains(QLatin1String("mariadb"), Qt::CaseInsensitive);
  serverType = mariaDb ? TMyServerType::mystMariaDB : TMyServerType::mystMySQL;
  serverVersion = 0;
  if (isClusterServer)
    *isClusterServer =
        !mariaDb && (versionText.contains(QLatin1String("cluster"), Qt::CaseInsensitive) ||
                     versionText.contains(QLatin1String("ndb"), Qt::CaseInsensitive));
  // Trimming has to come first, since a leading space would defeat both the prefix test and the
  // check that the number starts at position 0.
  QString text = versionText.trimmed();
  // MariaDB servers may announce themselves as "5.5.5-10.x.y-MariaDB" so
  // that old clients accept them; the real version follows the prefix.
  if (mariaDb && text.startsWith(QLatin1String("5.5.5-")))
    text = text.mid(6);
  // At this point "5.5.5-10.11.6-MariaDB" has become "10.11.6-MariaDB"; with the prefix left on,
  // the first match would give 50505. A "5.5.5-log" without the word mariadb is not cut and does
  // give 50505.
  const QRegularExpressionMatch m = number.match(text);
  // The pattern may match further inside the text, so the position is checked too: "v8.0.36"
  // matches at 1 and is refused.
  if (!m.hasMatch() || m.capturedStart() != 0)
    return false;
  const int major = m.captured(1).toInt(), minor = m.captured(2).toInt(),
            patch = m.captured(3).toInt();
  // The packed number has two decimal places each for minor and patch. A minor of 100 would spill
  // into the major part: 5.100.0 would give 60000, the same as 6.0.0.
  if (minor > 99 || patch > 99)
    return false;
  // 5.7.44 gives 50000 + 700 + 44 = 50744.
  serverVersion = major * 10000 + minor * 100 + patch;
  return true;
}

// Returns an object even for an unreadable text, and that object keeps the family found in it:
// "MariaDB" alone gives a MariaDB object with version 0, whose answers are all false.
TMySqlSupportedFeaturesPtr CreateMySqlSupportedFeatures(const QString &versionText) {
  // Needs no initial value, because ParseMySqlServerVersion assigns the type before its first
  // return.
  TMyServerType type;
  int version = 0;
  bool cluster = false;
  if (!ParseMySqlServerVersion(versionText, type, version, &cluster))
    version = 0;
  return CreateMySqlSupportedFeatures(type, version, cluster);
}
