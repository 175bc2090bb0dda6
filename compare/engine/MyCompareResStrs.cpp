/*
 * Answers a property code with its key and English name from a fixed table, and hands a code
 * without a row there to the base class. The table is constant and the lookup keeps no state
 * between calls.
 */
#include "compare/engine/MyCompareResStrs.h"

namespace {

// One row: the property code to match, then the two strings returned for it. They point to string
// literals, so nothing here owns or frees them.
struct TPropText {
  TdbcPropertyIndex Code;
  const char *Key;
  const char *Name;
};

// The order of the rows does not affect the result as long as each code has one row; a second row
// for the same code would never be reached, because the search stops at the first match.
const TPropText MyPropTexts[] = {
    {piComment, "sCommentProp", "Comment"},
    {piRowFormat, "sRowFormat", "Row Format"},
    {piCheckSum, "sCheckSum", "Check Sum"},
    {piDelayKeyWrite, "sDelayKeyWrite", "Delay Key Write"},
    {piPackKeys, "sPackKeys", "Pack Keys"},
    {piMinRows, "sMinRows", "Min Rows"},
    {piMaxRows, "sMaxRows", "Max Rows"},
    {piUnionTables, "sUnionTables", "Union Tables"},
    {piUseDimension, "sUseDimension", "Use Dimension"},
    {piUnsigned, "sUnsigned", "Unsigned"},
    {piZerofill, "sZerofill", "Zerofill"},
    {piBinary, "sBinary", "Binary"},
    {piPrimaryKey, "sPrimaryKey", "Primary Key"},
    {piFieldOrder, "sFieldOrder", "Field Order"},
    {piDeterministic, "sDeterministicresult", "Deterministic Result"},
    {piSecurity, "sSecurity", "Security"},
    {piParams, "sParameters", "Parameters"},
    {piLastExecuted, "sLastExecuted", "Last Executed"},
    {piEnds, "sEnds", "Ends"},
    {piStarts, "sStarts", "Starts"},
    {piIntervalValue, "sIntervalValue", "Interval Value"},
    {piInterval, "sInterval", "Interval"},
    {piExecuteAt, "sExecuteAt", "Execute At"},
    {piPreserve, "sPreserve", "Preserve"},
    {piDefiner, "sDefiner", "Definer"},
    {piRefTableName, "sRefTableName", "Reference Table Name"},
    {piGrants, "sGrants", "Grants"},
    {piOnUpdateCurrentTimestamp, "sOnUpdateCurrentTimestamp", "On Update Current Timestamp"},
    {piSQLDataAccess, "sSQLDataAccess", "SQL Data Access"},
    {piAvgRowLength, "sAvgRowLength", "Average Row Length"},
    {piRefDBName, "sRefDBName", "Reference Database Name"},
    {piConnectionString, "sConnectionString", "Connection string"},
    {piAlgorithmType, "sAlgorithmType", "Algorithm Type"},
    {piGlobalPrivileges, "sGlobalPrivileges", "Global privileges"},
    {piDatabasePrivileges, "sDatabasePrivileges", "Database privileges"},
    {piMaxQueries, "sMaxQueries", "Max queries"},
    {piMaxUpdates, "sMaxUpdates", "Max updates"},
    {piMaxConnections, "sMaxConnections", "Max connections"},
    {piRequireBy, "sRequireBy", "Require By"},
    {piRequireByCipher, "sRequireByCipher", "Require by cipher"},
    {piRequireByIssuer, "sRequireByIssuer", "Require by issuer"},
    {piRequireBySubject, "sRequireBySubject", "Require by subject"},
    {piIndexType, "sIndexType", "Index Type"},
    {piIndexUsing, "sIndexUsing", "Index Using"},
    {piKeyBlockSize, "sKeyBlockSize", "Key Block Size"},
    {piParserName, "sParserName", "Parser Name"},
};
} // namespace

TMyCompareConsts::~TMyCompareConsts() = default;

void TMyCompareConsts::DoGetPropInfoParameters(TdbcPropertyIndex propType, QString &idName,
                                               QString &name) const {
  // piComment, for example, matches the first row and gives "sCommentProp" and "Comment", while
  // piSize has no row and falls through to the base call.
  for (const TPropText &t : MyPropTexts)
    if (t.Code == propType) {
      // The literals are read as Latin-1, one character per byte, so a key or name added to the
      // table has to stay within ASCII to come out unchanged.
      idName = QString::fromLatin1(t.Key);
      name = QString::fromLatin1(t.Name);
      return;
    }
  // The base class decides what happens to a code that is unknown here, including one that has no
  // text at all.
  TBaseCompareConsts::DoGetPropInfoParameters(propType, idName, name);
}
