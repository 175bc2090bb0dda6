// The keyword, function and parameter hint tables of MySQL completion: each
// row's Info is "Syntax:", the syntax line and the description, each line
// ending with CR LF.

#include "appcore/MyServer.h"

// Hands out the words of the language itself: statements, clauses, operators and column types. A
// word that is both a keyword and a function stands here and not in MyFunctionInfos, with both
// uses in one text: LEFT explains LEFT(str, len) and LEFT JOIN, REPLACE the statement and the
// string function. No name is in both tables, so code that joins the two lists gets no double
// entries; keep it so when adding a word. The function takes no connection or version, so the same
// rows are given for each server.
const QList<TFunxInfo> &MyKeywordInfos() {
  // Built once, at the first call. The rows run alphabetically from ASCII to XOR, and then the
  // column types follow in a group of their own from TINYINT to SET, so the list as a whole is not
  // sorted and a binary search by name would miss words. Neighbouring literals are joined without
  // a separator: in the ASCII row "0 for " and "an empty string" make "0 for an empty string" only
  // because of the space before the closing quote. A line break in the source is no line break in
  // the text; only the written CR LF is.
  static const QList<TFunxInfo> rows = {
      {"ASCII", "",
       "Syntax:\r\nASCII(str)\r\nReturns the numeric value of the leftmost character of str; 0 for "
       "an empty string, NULL for NULL.\r\n"},
      {"AUTO_INCREMENT", "",
       "Syntax:\r\ncol_name INT NOT NULL AUTO_INCREMENT\r\nColumn attribute: the column takes the "
       "next sequence number when a row is inserted without a value for it.\r\n"},
      {"AVG", "",
       "Syntax:\r\nAVG([DISTINCT] expr)\r\nAggregate function: the average value of expr over the "
       "rows of a group.\r\n"},
      {"BINARY", "",
       "Syntax:\r\nBINARY expr\r\nCasts the expression to a binary string, so that comparisons are "
       "made byte by byte.\r\n"},
      {"CALL", "",
       "Syntax:\r\nCALL sp_name([parameter[,...]])\r\nInvokes a stored procedure; OUT and INOUT "
       "parameters are returned through user variables.\r\n"},
      {"CHARSET", "",
       "Syntax:\r\nCHARSET(str)\r\nReturns the character set of the string argument.\r\n"},
      {"CLOSE", "",
       "Syntax:\r\nCLOSE cursor_name\r\nCloses a cursor opened before in a stored program.\r\n"},
      {"COLLATION", "",
       "Syntax:\r\nCOLLATION(str)\r\nReturns the collation of the string argument.\r\n"},
      {"CONSTRAINT", "",
       "Syntax:\r\n[CONSTRAINT [symbol]] FOREIGN KEY (col,...) REFERENCES tbl (col,...)\r\nNames a "
       "constraint of a table definition: a primary key, unique key, foreign key or check.\r\n"},
      {"CONTAINS", "",
       "Syntax:\r\nCONTAINS SQL\r\nRoutine characteristic: the routine contains SQL statements "
       "that neither read nor write data.\r\n"},
      {"CURRENT_DATE", "",
       "Syntax:\r\nCURRENT_DATE, CURRENT_DATE()\r\nSynonym of CURDATE(): the current date.\r\n"},
      {"CURRENT_TIME", "",
       "Syntax:\r\nCURRENT_TIME, CURRENT_TIME([fsp])\r\nSynonym of CURTIME(): the current "
       "time.\r\n"},
      {"CURRENT_TIMESTAMP", "",
       "Syntax:\r\nCURRENT_TIMESTAMP, CURRENT_TIMESTAMP([fsp])\r\nSynonym of NOW(): the current "
       "date and time.\r\n"},
      {"CURRENT_USER", "",
       "Syntax:\r\nCURRENT_USER, CURRENT_USER()\r\nReturns the account (user name and host) the "
       "server used to authenticate the current client.\r\n"},
      {"DATABASE", "",
       "Syntax:\r\nDATABASE()\r\nReturns the name of the default (current) database, NULL when "
       "there is none.\r\n"},
      {"DAY", "",
       "Syntax:\r\nDAY(date)\r\nSynonym of DAYOFMONTH(): the day of the month, 1 to 31.\r\n"},
      {"DEC", "",
       "Syntax:\r\nDEC[(M[,D])] [UNSIGNED] [ZEROFILL]\r\nSynonym of DECIMAL: an exact fixed-point "
       "number.\r\n"},
      {"DEFAULT", "",
       "Syntax:\r\nDEFAULT(col_name)\r\nReturns the default value of a table column; as a column "
       "attribute, DEFAULT value sets it.\r\n"},
      {"DELETE", "",
       "Syntax:\r\nDELETE [LOW_PRIORITY] [QUICK] [IGNORE] FROM tbl_name [WHERE where_condition] "
       "[ORDER BY ...] [LIMIT row_count]\r\nRemoves the rows of a table that satisfy the condition "
       "and returns the number of deleted rows.\r\n"},
      {"DESCRIBE", "",
       "Syntax:\r\n{DESCRIBE | DESC} tbl_name [col_name | wild]\r\nShows the columns of a table; "
       "with a statement, the same as EXPLAIN.\r\n"},
      {"DIV", "",
       "Syntax:\r\nexpr1 DIV expr2\r\nInteger division: the quotient with the fractional part "
       "discarded.\r\n"},
      {"DO", "",
       "Syntax:\r\nDO expr [, expr] ...\r\nEvaluates the expressions and returns no result.\r\n"},
      {"DUAL", "",
       "Syntax:\r\nSELECT expr FROM DUAL\r\nA dummy table name for queries that need no "
       "table.\r\n"},
      {"EXPLAIN", "",
       "Syntax:\r\nEXPLAIN [EXTENDED | PARTITIONS] SELECT select_options\r\nShows how the server "
       "executes a statement: the tables, the indexes used and the order of joins.\r\n"},
      {"FETCH", "",
       "Syntax:\r\nFETCH cursor_name INTO var_name [, var_name] ...\r\nReads the next row of an "
       "open cursor into the variables.\r\n"},
      {"FLUSH", "",
       "Syntax:\r\nFLUSH [LOCAL | NO_WRITE_TO_BINLOG] flush_option [, flush_option] ...\r\nClears "
       "or reloads internal caches of the server: hosts, logs, privileges, tables, status.\r\n"},
      {"GEOMETRYCOLLECTION", "",
       "Syntax:\r\nGEOMETRYCOLLECTION(g1, g2, ...)\r\nConstructs a geometry collection of the "
       "given geometries; also the name of the spatial column type.\r\n"},
      {"GET_FORMAT", "",
       "Syntax:\r\nGET_FORMAT({DATE|TIME|DATETIME}, "
       "{'EUR'|'USA'|'JIS'|'ISO'|'INTERNAL'})\r\nReturns a format string for DATE_FORMAT() and "
       "STR_TO_DATE().\r\n"},
      {"GRANT", "",
       "Syntax:\r\nGRANT priv_type [(column_list)] [, priv_type [(column_list)]] ... ON priv_level "
       "TO user [IDENTIFIED BY 'password'] [WITH GRANT OPTION]\r\nGives privileges to an "
       "account.\r\n"},
      {"HANDLER", "",
       "Syntax:\r\nHANDLER tbl_name OPEN [AS alias]; HANDLER tbl_name READ ...; HANDLER tbl_name "
       "CLOSE\r\nDirect access to the storage engine interface of a table.\r\n"},
      {"HOUR", "", "Syntax:\r\nHOUR(time)\r\nReturns the hour of a time value.\r\n"},
      {"IN", "",
       "Syntax:\r\nexpr IN (value,...)\r\nTrue when expr equals one of the values of the list; as "
       "a parameter mode, an input parameter.\r\n"},
      {"INSERT", "",
       "Syntax:\r\nINSERT [LOW_PRIORITY | DELAYED | HIGH_PRIORITY] [IGNORE] [INTO] tbl_name "
       "[(col_name,...)] VALUES (expr,...),(...),...\r\nAdds new rows to a table.\r\n"},
      {"INTERVAL", "",
       "Syntax:\r\nINTERVAL expr unit\r\nAn interval of time for date arithmetic; "
       "INTERVAL(N,N1,N2,...) returns the index of the last value below N.\r\n"},
      {"IS", "",
       "Syntax:\r\nexpr IS [NOT] {TRUE | FALSE | UNKNOWN | NULL}\r\nTests a value against a "
       "boolean value or NULL.\r\n"},
      {"ISOLATION", "",
       "Syntax:\r\nSET [GLOBAL | SESSION] TRANSACTION ISOLATION LEVEL {READ UNCOMMITTED | READ "
       "COMMITTED | REPEATABLE READ | SERIALIZABLE}\r\nSets the transaction isolation level.\r\n"},
      {"ITERATE", "",
       "Syntax:\r\nITERATE label\r\nStarts the next pass of a LOOP, REPEAT or WHILE loop in a "
       "stored program.\r\n"},
      {"JOIN", "",
       "Syntax:\r\ntable_reference [INNER | CROSS | LEFT [OUTER] | RIGHT [OUTER]] JOIN "
       "table_factor [ON condition | USING (col,...)]\r\nCombines the rows of two tables.\r\n"},
      {"KILL", "",
       "Syntax:\r\nKILL [CONNECTION | QUERY] thread_id\r\nEnds a connection, or only the statement "
       "it is running.\r\n"},
      {"LEAVE", "",
       "Syntax:\r\nLEAVE label\r\nExits the labeled block or loop of a stored program.\r\n"},
      {"LEFT", "",
       "Syntax:\r\nLEFT(str, len)\r\nReturns the leftmost len characters of str; in joins, LEFT "
       "JOIN keeps every row of the left table.\r\n"},
      {"LIKE", "",
       "Syntax:\r\nexpr [NOT] LIKE pat [ESCAPE 'escape_char']\r\nPattern matching with the "
       "wildcards % (any string) and _ (one character).\r\n"},
      {"LINESTRING", "",
       "Syntax:\r\nLINESTRING(pt1, pt2, ...)\r\nConstructs a line string from points; also the "
       "name of the spatial column type.\r\n"},
      {"LOCALTIME", "", "Syntax:\r\nLOCALTIME, LOCALTIME([fsp])\r\nSynonym of NOW().\r\n"},
      {"LOCALTIMESTAMP", "",
       "Syntax:\r\nLOCALTIMESTAMP, LOCALTIMESTAMP([fsp])\r\nSynonym of NOW().\r\n"},
      {"LOCK", "",
       "Syntax:\r\nLOCK TABLES tbl_name [AS alias] {READ [LOCAL] | [LOW_PRIORITY] WRITE} [, "
       "...]\r\nLocks tables for the current session until UNLOCK TABLES.\r\n"},
      {"LOOP", "",
       "Syntax:\r\n[begin_label:] LOOP statement_list END LOOP [end_label]\r\nRepeats the "
       "statements of a stored program until LEAVE exits the loop.\r\n"},
      {"MERGE", "",
       "Syntax:\r\nENGINE=MERGE UNION=(tbl_name[,tbl_name]...)\r\nStorage engine of a table made "
       "of identical MyISAM tables; ALGORITHM=MERGE for views.\r\n"},
      {"MICROSECOND", "",
       "Syntax:\r\nMICROSECOND(expr)\r\nReturns the microseconds of a time or datetime value, 0 to "
       "999999.\r\n"},
      {"MINUTE", "", "Syntax:\r\nMINUTE(time)\r\nReturns the minute of a time value, 0 to 59.\r\n"},
      {"MOD", "",
       "Syntax:\r\nMOD(N, M), N % M, N MOD M\r\nModulo: the remainder of N divided by M.\r\n"},
      {"MONTH", "", "Syntax:\r\nMONTH(date)\r\nReturns the month of a date, 1 to 12.\r\n"},
      {"MULTILINESTRING", "",
       "Syntax:\r\nMULTILINESTRING(ls1, ls2, ...)\r\nConstructs a multi line string; also the name "
       "of the spatial column type.\r\n"},
      {"MULTIPOINT", "",
       "Syntax:\r\nMULTIPOINT(pt1, pt2, ...)\r\nConstructs a multi point; also the name of the "
       "spatial column type.\r\n"},
      {"MULTIPOLYGON", "",
       "Syntax:\r\nMULTIPOLYGON(poly1, poly2, ...)\r\nConstructs a multi polygon; also the name of "
       "the spatial column type.\r\n"},
      {"OLD_PASSWORD", "",
       "Syntax:\r\nOLD_PASSWORD(str)\r\nReturns the password hash of the pre-4.1 algorithm (older "
       "servers only).\r\n"},
      {"OPEN", "",
       "Syntax:\r\nOPEN cursor_name\r\nOpens a cursor declared before in a stored program.\r\n"},
      {"PASSWORD", "",
       "Syntax:\r\nPASSWORD(str)\r\nReturns the hashed password string of the server's password "
       "algorithm.\r\n"},
      {"POINT", "",
       "Syntax:\r\nPOINT(x, y)\r\nConstructs a point from its coordinates; also the name of the "
       "spatial column type.\r\n"},
      {"POLYGON", "",
       "Syntax:\r\nPOLYGON(ls1, ls2, ...)\r\nConstructs a polygon from line strings; also the name "
       "of the spatial column type.\r\n"},
      {"PREPARE", "",
       "Syntax:\r\nPREPARE stmt_name FROM preparable_stmt\r\nPrepares a statement for later "
       "execution with EXECUTE.\r\n"},
      {"QUARTER", "",
       "Syntax:\r\nQUARTER(date)\r\nReturns the quarter of the year of a date, 1 to 4.\r\n"},
      {"REGEXP", "",
       "Syntax:\r\nexpr [NOT] REGEXP pat\r\nMatches a string against a regular expression.\r\n"},
      {"REPLACE", "",
       "Syntax:\r\nREPLACE [INTO] tbl_name [(col_name,...)] VALUES (expr,...),(...),...\r\nLike "
       "INSERT, but a row with the same primary or unique key is deleted first; "
       "REPLACE(str,from,to) replaces substrings.\r\n"},
      {"RESET", "",
       "Syntax:\r\nRESET reset_option [, reset_option] ...\r\nClears the state of server "
       "operations (MASTER, SLAVE, QUERY CACHE).\r\n"},
      {"REVOKE", "",
       "Syntax:\r\nREVOKE priv_type [(column_list)] [, ...] ON priv_level FROM user [, user] "
       "...\r\nTakes privileges away from an account.\r\n"},
      {"RIGHT", "",
       "Syntax:\r\nRIGHT(str, len)\r\nReturns the rightmost len characters of str; in joins, RIGHT "
       "JOIN keeps every row of the right table.\r\n"},
      {"SAVEPOINT", "",
       "Syntax:\r\nSAVEPOINT identifier\r\nSets a named point of the transaction that ROLLBACK TO "
       "SAVEPOINT returns to.\r\n"},
      {"SCHEMA", "",
       "Syntax:\r\nSCHEMA()\r\nSynonym of DATABASE(); in statements, a synonym of DATABASE.\r\n"},
      {"SECOND", "", "Syntax:\r\nSECOND(time)\r\nReturns the second of a time value, 0 to 59.\r\n"},
      {"SELECT", "",
       "Syntax:\r\nSELECT [ALL | DISTINCT] select_expr [, select_expr ...] [FROM table_references] "
       "[WHERE where_condition] [GROUP BY ...] [HAVING where_condition] [ORDER BY ...] [LIMIT "
       "{[offset,] row_count}]\r\nRetrieves rows from one or more tables.\r\n"},
      {"SHOW", "",
       "Syntax:\r\nSHOW {DATABASES | TABLES | COLUMNS | INDEX | STATUS | VARIABLES | PROCESSLIST | "
       "GRANTS | CREATE ...} [LIKE 'pattern' | WHERE expr]\r\nShows information about databases, "
       "tables, columns and the state of the server.\r\n"},
      {"SPATIAL", "",
       "Syntax:\r\nCREATE SPATIAL INDEX index_name ON tbl_name (col_name)\r\nAn index of a spatial "
       "column.\r\n"},
      {"TIMESTAMPADD", "",
       "Syntax:\r\nTIMESTAMPADD(unit, interval, datetime_expr)\r\nAdds the integer interval of the "
       "unit to the date or datetime expression.\r\n"},
      {"TIMESTAMPDIFF", "",
       "Syntax:\r\nTIMESTAMPDIFF(unit, datetime_expr1, datetime_expr2)\r\nReturns datetime_expr2 "
       "minus datetime_expr1 as an integer of the unit.\r\n"},
      {"TRUNCATE", "",
       "Syntax:\r\nTRUNCATE [TABLE] tbl_name\r\nEmpties a table completely; TRUNCATE(X,D) cuts a "
       "number to D decimals.\r\n"},
      {"UNION", "",
       "Syntax:\r\nSELECT ... UNION [ALL | DISTINCT] SELECT ...\r\nCombines the results of several "
       "SELECT statements into one result.\r\n"},
      {"UPDATE", "",
       "Syntax:\r\nUPDATE [LOW_PRIORITY] [IGNORE] table_reference SET col_name1={expr1|DEFAULT} [, "
       "col_name2={expr2|DEFAULT}] ... [WHERE where_condition] [ORDER BY ...] [LIMIT "
       "row_count]\r\nChanges the columns of the existing rows that satisfy the condition.\r\n"},
      {"USER", "",
       "Syntax:\r\nUSER()\r\nReturns the user name and host name the client gave when it "
       "connected.\r\n"},
      {"UTC_DATE", "", "Syntax:\r\nUTC_DATE, UTC_DATE()\r\nReturns the current UTC date.\r\n"},
      {"UTC_TIME", "", "Syntax:\r\nUTC_TIME, UTC_TIME([fsp])\r\nReturns the current UTC time.\r\n"},
      {"UTC_TIMESTAMP", "",
       "Syntax:\r\nUTC_TIMESTAMP, UTC_TIMESTAMP([fsp])\r\nReturns the current UTC date and "
       "time.\r\n"},
      {"VALUES", "",
       "Syntax:\r\nVALUES(col_name)\r\nIn INSERT ... ON DUPLICATE KEY UPDATE, the value that would "
       "have been inserted into the column.\r\n"},
      {"WEEK", "",
       "Syntax:\r\nWEEK(date[, mode])\r\nReturns the week number of a date; the mode chooses the "
       "first day of the week and the range.\r\n"},
      {"WHILE", "",
       "Syntax:\r\n[begin_label:] WHILE search_condition DO statement_list END WHILE "
       "[end_label]\r\nRepeats the statements of a stored program while the condition is "
       "true.\r\n"},
      {"XOR", "",
       "Syntax:\r\nexpr1 XOR expr2\r\nLogical exclusive OR: true when exactly one operand is "
       "true.\r\n"},
      {"TINYINT", "",
       "Syntax:\r\nTINYINT[(M)] [UNSIGNED] [ZEROFILL]\r\nA very small integer: -128 to 127, or 0 "
       "to 255 unsigned.\r\n"},
      {"SMALLINT", "",
       "Syntax:\r\nSMALLINT[(M)] [UNSIGNED] [ZEROFILL]\r\nA small integer: -32768 to 32767, or 0 "
       "to 65535 unsigned.\r\n"},
      {"MEDIUMINT", "",
       "Syntax:\r\nMEDIUMINT[(M)] [UNSIGNED] [ZEROFILL]\r\nA medium-sized integer: -8388608 to "
       "8388607, or 0 to 16777215 unsigned.\r\n"},
      {"INT", "",
       "Syntax:\r\nINT[(M)] [UNSIGNED] [ZEROFILL]\r\nA normal-size integer: -2147483648 to "
       "2147483647, or 0 to 4294967295 unsigned.\r\n"},
      {"INTEGER", "", "Syntax:\r\nINTEGER[(M)] [UNSIGNED] [ZEROFILL]\r\nSynonym of INT.\r\n"},
      {"BIGINT", "",
       "Syntax:\r\nBIGINT[(M)] [UNSIGNED] [ZEROFILL]\r\nA large integer: -9223372036854775808 to "
       "9223372036854775807, or 0 to 18446744073709551615 unsigned.\r\n"},
      {"FLOAT", "",
       "Syntax:\r\nFLOAT[(M,D)] [UNSIGNED] [ZEROFILL]\r\nA single-precision floating-point "
       "number.\r\n"},
      {"DOUBLE", "",
       "Syntax:\r\nDOUBLE[(M,D)] [UNSIGNED] [ZEROFILL]\r\nA double-precision floating-point "
       "number.\r\n"},
      {"DECIMAL", "",
       "Syntax:\r\nDECIMAL[(M[,D])] [UNSIGNED] [ZEROFILL]\r\nAn exact fixed-point number of M "
       "digits, D of them after the decimal point.\r\n"},
      {"DATE", "",
       "Syntax:\r\nDATE\r\nA date from '1000-01-01' to '9999-12-31', shown as 'YYYY-MM-DD'; "
       "DATE(expr) extracts the date part.\r\n"},
      {"DATETIME", "",
       "Syntax:\r\nDATETIME[(fsp)]\r\nA date and time from '1000-01-01 00:00:00' to '9999-12-31 "
       "23:59:59'.\r\n"},
      {"TIMESTAMP", "",
       "Syntax:\r\nTIMESTAMP[(fsp)]\r\nA date and time stored as UTC, from '1970-01-01 00:00:01' "
       "to '2038-01-19 03:14:07'.\r\n"},
      {"TIME", "",
       "Syntax:\r\nTIME[(fsp)]\r\nA time or interval from '-838:59:59' to '838:59:59'; TIME(expr) "
       "extracts the time part.\r\n"},
      {"YEAR", "",
       "Syntax:\r\nYEAR[(4)]\r\nA year from 1901 to 2155; YEAR(date) returns the year of a "
       "date.\r\n"},
      {"CHAR", "",
       "Syntax:\r\n[NATIONAL] CHAR[(M)] [CHARACTER SET charset_name] [COLLATE collation_name]\r\nA "
       "fixed-length string of M characters, right-padded with spaces; CHAR(N,...) returns the "
       "characters of the codes.\r\n"},
      {"TINYBLOB", "", "Syntax:\r\nTINYBLOB\r\nA binary large object of at most 255 bytes.\r\n"},
      {"TINYTEXT", "",
       "Syntax:\r\nTINYTEXT [CHARACTER SET charset_name] [COLLATE collation_name]\r\nA text of at "
       "most 255 characters.\r\n"},
      {"TEXT", "",
       "Syntax:\r\nTEXT[(M)] [CHARACTER SET charset_name] [COLLATE collation_name]\r\nA text of at "
       "most 65535 characters.\r\n"},
      {"MEDIUMBLOB", "",
       "Syntax:\r\nMEDIUMBLOB\r\nA binary large object of at most 16777215 bytes.\r\n"},
      {"MEDIUMTEXT", "",
       "Syntax:\r\nMEDIUMTEXT [CHARACTER SET charset_name] [COLLATE collation_name]\r\nA text of "
       "at most 16777215 characters.\r\n"},
      {"LONGBLOB", "", "Syntax:\r\nLONGBLOB\r\nA binary large object of at most 4 GB.\r\n"},
      {"LONGTEXT", "",
       "Syntax:\r\nLONGTEXT [CHARACTER SET charset_name] [COLLATE collation_name]\r\nA text of at "
       "most 4 GB.\r\n"},
      {"ENUM", "",
       "Syntax:\r\nENUM('value1','value2',...) [CHARACTER SET charset_name] [COLLATE "
       "collation_name]\r\nA string column that takes one value of the list.\r\n"},
      {"SET", "",
       "Syntax:\r\nSET('value1','value2',...) [CHARACTER SET charset_name] [COLLATE "
       "collation_name]\r\nA string column that takes any set of values of the list; SET col = "
       "expr assigns in UPDATE, SET @var = expr sets a variable.\r\n"},
  };
  // The caller gets a reference to the one list and cannot change it. A copy of the QList is
  // cheap, since Qt shares the data until one side writes to it.
  return rows;
}

// Hands out the functions that are not already covered as keywords: HOUR, MOD or PASSWORD are
// found in MyKeywordInfos and not here, so a lookup of a function name has to try both tables.
// Names are written in upper case in both, which means that a typed "concat" must be raised to
// upper case or compared without regard to case. Many rows only point to another one, and some of
// these links cross the tables: CURRENT_DATE there names CURDATE here, LOCALTIME names NOW.
// Removing or renaming a target leaves such a text pointing nowhere.
const QList<TFunxInfo> &MyFunctionInfos() {
  // Unlike the keyword rows, these are in plain character order throughout. The underscore sorts
  // after the capital letters, so CHARACTER_LENGTH comes before CHAR_LENGTH and DATEDIFF before
  // DATE_ADD; put a new row in by the same rule. The three values of a row are taken by position:
  // losing the comma after a name would join it with the next literal and move the text into the
  // second field. Some texts hold percent signs, such as %Y and %m in DATE_FORMAT, so they must be
  // shown as they are and not passed through a printf-style formatter.
  static const QList<TFunxInfo> rows = {
      {"ABS", "", "Syntax:\r\nABS(X)\r\nReturns the absolute value of X.\r\n"},
      {"ACOS", "",
       "Syntax:\r\nACOS(X)\r\nReturns the arc cosine of X; NULL when X is not between -1 and "
       "1.\r\n"},
      {"ADDDATE", "",
       "Syntax:\r\nADDDATE(date, INTERVAL expr unit), ADDDATE(expr, days)\r\nAdds an interval (or "
       "a number of days) to a date.\r\n"},
      {"ADDTIME", "",
       "Syntax:\r\nADDTIME(expr1, expr2)\r\nAdds the time expr2 to the time or datetime "
       "expr1.\r\n"},
      {"AES_DECRYPT", "",
       "Syntax:\r\nAES_DECRYPT(crypt_str, key_str)\r\nDecrypts a string encrypted with "
       "AES_ENCRYPT() using the key.\r\n"},
      {"AES_ENCRYPT", "",
       "Syntax:\r\nAES_ENCRYPT(str, key_str)\r\nEncrypts a string with the AES algorithm and the "
       "key; returns a binary string.\r\n"},
      {"AREA", "", "Syntax:\r\nAREA(poly)\r\nReturns the area of a polygon or multi polygon.\r\n"},
      {"ASBINARY", "",
       "Syntax:\r\nASBINARY(g)\r\nReturns the well-known binary representation of a geometry.\r\n"},
      {"ASIN", "",
       "Syntax:\r\nASIN(X)\r\nReturns the arc sine of X; NULL when X is not between -1 and 1.\r\n"},
      {"ASTEXT", "",
       "Syntax:\r\nASTEXT(g)\r\nReturns the well-known text representation of a geometry.\r\n"},
      {"ASWKB", "", "Syntax:\r\nASWKB(g)\r\nSynonym of ASBINARY().\r\n"},
      {"ASWKT", "", "Syntax:\r\nASWKT(g)\r\nSynonym of ASTEXT().\r\n"},
      {"ATAN", "",
       "Syntax:\r\nATAN(X), ATAN(Y, X)\r\nReturns the arc tangent of X, or of Y / X using the "
       "signs of both for the quadrant.\r\n"},
      {"ATAN2", "",
       "Syntax:\r\nATAN2(Y, X)\r\nReturns the arc tangent of Y / X, using the signs of both for "
       "the quadrant.\r\n"},
      {"BENCHMARK", "",
       "Syntax:\r\nBENCHMARK(count, expr)\r\nEvaluates the expression count times; returns 0. Used "
       "to time expressions.\r\n"},
      {"BIN", "",
       "Syntax:\r\nBIN(N)\r\nReturns the binary representation of the integer N as a string.\r\n"},
      {"BIT_AND", "",
       "Syntax:\r\nBIT_AND(expr)\r\nAggregate function: the bitwise AND of all bits of expr.\r\n"},
      {"BIT_COUNT", "",
       "Syntax:\r\nBIT_COUNT(N)\r\nReturns the number of bits that are set in N.\r\n"},
      {"BIT_LENGTH", "",
       "Syntax:\r\nBIT_LENGTH(str)\r\nReturns the length of the string in bits.\r\n"},
      {"BIT_OR", "",
       "Syntax:\r\nBIT_OR(expr)\r\nAggregate function: the bitwise OR of all bits of expr.\r\n"},
      {"BIT_XOR", "",
       "Syntax:\r\nBIT_XOR(expr)\r\nAggregate function: the bitwise XOR of all bits of expr.\r\n"},
      {"CAST", "",
       "Syntax:\r\nCAST(expr AS type)\r\nConverts a value to the type (BINARY, CHAR, DATE, "
       "DATETIME, DECIMAL, SIGNED, TIME, UNSIGNED ...).\r\n"},
      {"CEIL", "", "Syntax:\r\nCEIL(X)\r\nSynonym of CEILING().\r\n"},
      {"CEILING", "",
       "Syntax:\r\nCEILING(X)\r\nReturns the smallest integer value not less than X.\r\n"},
      {"CENTROID", "",
       "Syntax:\r\nCENTROID(mpoly)\r\nReturns the mathematical centroid of a polygon or multi "
       "polygon as a point.\r\n"},
      {"CHARACTER_LENGTH", "", "Syntax:\r\nCHARACTER_LENGTH(str)\r\nSynonym of CHAR_LENGTH().\r\n"},
      {"CHAR_LENGTH", "",
       "Syntax:\r\nCHAR_LENGTH(str)\r\nReturns the length of the string in characters.\r\n"},
      {"COALESCE", "",
       "Syntax:\r\nCOALESCE(value, ...)\r\nReturns the first argument that is not NULL, or NULL "
       "when all are NULL.\r\n"},
      {"COERCIBILITY", "",
       "Syntax:\r\nCOERCIBILITY(str)\r\nReturns the collation coercibility value of the string "
       "argument.\r\n"},
      {"COMPRESS", "",
       "Syntax:\r\nCOMPRESS(string_to_compress)\r\nCompresses a string and returns it as a binary "
       "string.\r\n"},
      {"CONCAT", "",
       "Syntax:\r\nCONCAT(str1, str2, ...)\r\nReturns the string made by joining the arguments; "
       "NULL when any argument is NULL.\r\n"},
      {"CONCAT_WS", "",
       "Syntax:\r\nCONCAT_WS(separator, str1, str2, ...)\r\nJoins the arguments with the separator "
       "between them; NULL arguments are skipped.\r\n"},
      {"CONNECTION_ID", "",
       "Syntax:\r\nCONNECTION_ID()\r\nReturns the connection (thread) id of the current "
       "connection.\r\n"},
      {"CONV", "",
       "Syntax:\r\nCONV(N, from_base, to_base)\r\nConverts a number from one numeric base to "
       "another.\r\n"},
      {"CONVERT_TZ", "",
       "Syntax:\r\nCONVERT_TZ(dt, from_tz, to_tz)\r\nConverts a datetime value from one time zone "
       "to another.\r\n"},
      {"COS", "", "Syntax:\r\nCOS(X)\r\nReturns the cosine of X, given in radians.\r\n"},
      {"COT", "", "Syntax:\r\nCOT(X)\r\nReturns the cotangent of X.\r\n"},
      {"COUNT", "",
       "Syntax:\r\nCOUNT(expr), COUNT(*), COUNT(DISTINCT expr, ...)\r\nAggregate function: the "
       "number of rows, or of values of expr that are not NULL.\r\n"},
      {"CRC32", "",
       "Syntax:\r\nCRC32(expr)\r\nReturns the cyclic redundancy check value of the argument as an "
       "unsigned 32-bit value.\r\n"},
      {"CROSSES", "",
       "Syntax:\r\nCROSSES(g1, g2)\r\nReturns 1 when the geometry g1 spatially crosses g2.\r\n"},
      {"CURDATE", "",
       "Syntax:\r\nCURDATE()\r\nReturns the current date as 'YYYY-MM-DD' or YYYYMMDD.\r\n"},
      {"CURTIME", "",
       "Syntax:\r\nCURTIME([fsp])\r\nReturns the current time as 'hh:mm:ss' or hhmmss.\r\n"},
      {"DATEDIFF", "",
       "Syntax:\r\nDATEDIFF(expr1, expr2)\r\nReturns the number of days from expr2 to expr1.\r\n"},
      {"DATE_ADD", "",
       "Syntax:\r\nDATE_ADD(date, INTERVAL expr unit)\r\nAdds an interval to a date or datetime "
       "value.\r\n"},
      {"DATE_FORMAT", "",
       "Syntax:\r\nDATE_FORMAT(date, format)\r\nFormats a date with the format specifiers (%Y, %m, "
       "%d, %H ...).\r\n"},
      {"DATE_SUB", "",
       "Syntax:\r\nDATE_SUB(date, INTERVAL expr unit)\r\nSubtracts an interval from a date or "
       "datetime value.\r\n"},
      {"DAYNAME", "", "Syntax:\r\nDAYNAME(date)\r\nReturns the name of the weekday of a date.\r\n"},
      {"DAYOFMONTH", "",
       "Syntax:\r\nDAYOFMONTH(date)\r\nReturns the day of the month, 1 to 31.\r\n"},
      {"DAYOFWEEK", "",
       "Syntax:\r\nDAYOFWEEK(date)\r\nReturns the weekday index, 1 = Sunday to 7 = Saturday.\r\n"},
      {"DAYOFYEAR", "", "Syntax:\r\nDAYOFYEAR(date)\r\nReturns the day of the year, 1 to 366.\r\n"},
      {"DECODE", "",
       "Syntax:\r\nDECODE(crypt_str, pass_str)\r\nDecrypts a string encrypted with ENCODE() using "
       "the password.\r\n"},
      {"DEGREES", "", "Syntax:\r\nDEGREES(X)\r\nConverts X from radians to degrees.\r\n"},
      {"DES_DECRYPT", "",
       "Syntax:\r\nDES_DECRYPT(crypt_str[, key_str])\r\nDecrypts a string encrypted with "
       "DES_ENCRYPT().\r\n"},
      {"DES_ENCRYPT", "",
       "Syntax:\r\nDES_ENCRYPT(str[, {key_num | key_str}])\r\nEncrypts a string with the "
       "Triple-DES algorithm.\r\n"},
      {"DIMENSION", "",
       "Syntax:\r\nDIMENSION(g)\r\nReturns the inherent dimension of a geometry: 0 for points, 1 "
       "for lines, 2 for polygons.\r\n"},
      {"DISJOINT", "",
       "Syntax:\r\nDISJOINT(g1, g2)\r\nReturns 1 when the two geometries are spatially "
       "disjoint.\r\n"},
      {"ELT", "",
       "Syntax:\r\nELT(N, str1, str2, str3, ...)\r\nReturns the N-th string of the list; NULL when "
       "N is out of range.\r\n"},
      {"ENCODE", "",
       "Syntax:\r\nENCODE(str, pass_str)\r\nEncrypts a string with the password; DECODE() decrypts "
       "it.\r\n"},
      {"ENCRYPT", "",
       "Syntax:\r\nENCRYPT(str[, salt])\r\nEncrypts a string with the Unix crypt() system "
       "call.\r\n"},
      {"ENDPOINT", "", "Syntax:\r\nENDPOINT(ls)\r\nReturns the last point of a line string.\r\n"},
      {"ENVELOPE", "",
       "Syntax:\r\nENVELOPE(g)\r\nReturns the minimum bounding rectangle of a geometry as a "
       "polygon.\r\n"},
      {"EQUALS", "",
       "Syntax:\r\nEQUALS(g1, g2)\r\nReturns 1 when the two geometries are spatially equal.\r\n"},
      {"EXP", "", "Syntax:\r\nEXP(X)\r\nReturns e raised to the power of X.\r\n"},
      {"EXPORT_SET", "",
       "Syntax:\r\nEXPORT_SET(bits, on, off[, separator[, number_of_bits]])\r\nReturns a string "
       "with on for every set bit and off for every clear bit of bits.\r\n"},
      {"EXTERIORRING", "",
       "Syntax:\r\nEXTERIORRING(poly)\r\nReturns the exterior ring of a polygon as a line "
       "string.\r\n"},
      {"EXTRACT", "",
       "Syntax:\r\nEXTRACT(unit FROM date)\r\nExtracts a part (YEAR, MONTH, DAY, HOUR ...) of a "
       "date.\r\n"},
      {"FIELD", "",
       "Syntax:\r\nFIELD(str, str1, str2, str3, ...)\r\nReturns the position of str in the list, 0 "
       "when it is not found.\r\n"},
      {"FIND_IN_SET", "",
       "Syntax:\r\nFIND_IN_SET(str, strlist)\r\nReturns the position of str in the comma-separated "
       "list strlist, 0 when it is not there.\r\n"},
      {"FLOOR", "",
       "Syntax:\r\nFLOOR(X)\r\nReturns the largest integer value not greater than X.\r\n"},
      {"FORMAT", "",
       "Syntax:\r\nFORMAT(X, D[, locale])\r\nFormats the number X with thousands separators and D "
       "decimals.\r\n"},
      {"FOUND_ROWS", "",
       "Syntax:\r\nFOUND_ROWS()\r\nReturns the number of rows the last SELECT SQL_CALC_FOUND_ROWS "
       "would have returned without LIMIT.\r\n"},
      {"FROM_DAYS", "", "Syntax:\r\nFROM_DAYS(N)\r\nReturns the date of the day number N.\r\n"},
      {"FROM_UNIXTIME", "",
       "Syntax:\r\nFROM_UNIXTIME(unix_timestamp[, format])\r\nReturns the datetime of a Unix "
       "timestamp, formatted when a format is given.\r\n"},
      {"GEOMCOLLFROMTEXT", "",
       "Syntax:\r\nGEOMCOLLFROMTEXT(wkt[, srid])\r\nConstructs a geometry collection from its "
       "well-known text.\r\n"},
      {"GEOMCOLLFROMWKB", "",
       "Syntax:\r\nGEOMCOLLFROMWKB(wkb[, srid])\r\nConstructs a geometry collection from its "
       "well-known binary.\r\n"},
      {"GEOMETRYCOLLECTIONFROMTEXT", "",
       "Syntax:\r\nGEOMETRYCOLLECTIONFROMTEXT(wkt[, srid])\r\nSynonym of GEOMCOLLFROMTEXT().\r\n"},
      {"GEOMETRYCOLLECTIONFROMWKB", "",
       "Syntax:\r\nGEOMETRYCOLLECTIONFROMWKB(wkb[, srid])\r\nSynonym of GEOMCOLLFROMWKB().\r\n"},
      {"GEOMETRYFROMTEXT", "",
       "Syntax:\r\nGEOMETRYFROMTEXT(wkt[, srid])\r\nSynonym of GEOMFROMTEXT().\r\n"},
      {"GEOMETRYFROMWKB", "",
       "Syntax:\r\nGEOMETRYFROMWKB(wkb[, srid])\r\nSynonym of GEOMFROMWKB().\r\n"},
      {"GEOMETRYN", "",
       "Syntax:\r\nGEOMETRYN(gc, N)\r\nReturns the N-th geometry of a geometry collection.\r\n"},
      {"GEOMETRYTYPE", "",
       "Syntax:\r\nGEOMETRYTYPE(g)\r\nReturns the name of the geometry type of g.\r\n"},
      {"GEOMFROMTEXT", "",
       "Syntax:\r\nGEOMFROMTEXT(wkt[, srid])\r\nConstructs a geometry of any type from its "
       "well-known text.\r\n"},
      {"GEOMFROMWKB", "",
       "Syntax:\r\nGEOMFROMWKB(wkb[, srid])\r\nConstructs a geometry of any type from its "
       "well-known binary.\r\n"},
      {"GET_LOCK", "",
       "Syntax:\r\nGET_LOCK(str, timeout)\r\nTries to obtain the named lock, waiting at most "
       "timeout seconds; 1 on success, 0 on time-out.\r\n"},
      {"GLENGTH", "", "Syntax:\r\nGLENGTH(ls)\r\nReturns the length of a line string.\r\n"},
      {"GREATEST", "",
       "Syntax:\r\nGREATEST(value1, value2, ...)\r\nReturns the largest argument.\r\n"},
      {"GROUP_CONCAT", "",
       "Syntax:\r\nGROUP_CONCAT([DISTINCT] expr [ORDER BY ...] [SEPARATOR str_val])\r\nAggregate "
       "function: the values of a group joined into one string.\r\n"},
      {"GROUP_UNIQUE_USERS", "",
       "Syntax:\r\nGROUP_UNIQUE_USERS(col1, col2)\r\nAggregate function of user tracking: the "
       "number of unique users of a group.\r\n"},
      {"HEX", "",
       "Syntax:\r\nHEX(N_or_S)\r\nReturns the hexadecimal representation of a number or "
       "string.\r\n"},
      {"IFNULL", "",
       "Syntax:\r\nIFNULL(expr1, expr2)\r\nReturns expr1 when it is not NULL, else expr2.\r\n"},
      {"INET_ATON", "",
       "Syntax:\r\nINET_ATON(expr)\r\nReturns the number of an IPv4 address given in dotted-quad "
       "form.\r\n"},
      {"INET_NTOA", "",
       "Syntax:\r\nINET_NTOA(expr)\r\nReturns the dotted-quad form of an IPv4 address given as a "
       "number.\r\n"},
      {"INSTR", "",
       "Syntax:\r\nINSTR(str, substr)\r\nReturns the position of the first occurrence of substr in "
       "str.\r\n"},
      {"INTERIORRINGN", "",
       "Syntax:\r\nINTERIORRINGN(poly, N)\r\nReturns the N-th interior ring of a polygon.\r\n"},
      {"INTERSECTS", "",
       "Syntax:\r\nINTERSECTS(g1, g2)\r\nReturns 1 when the two geometries spatially "
       "intersect.\r\n"},
      {"ISCLOSED", "",
       "Syntax:\r\nISCLOSED(ls)\r\nReturns 1 when the start and end points of the line string are "
       "equal.\r\n"},
      {"ISEMPTY", "",
       "Syntax:\r\nISEMPTY(g)\r\nReturns 1 when the geometry is the empty geometry.\r\n"},
      {"ISNULL", "", "Syntax:\r\nISNULL(expr)\r\nReturns 1 when expr is NULL, else 0.\r\n"},
      {"ISSIMPLE", "",
       "Syntax:\r\nISSIMPLE(g)\r\nReturns 1 when the geometry has no anomalous points such as "
       "self-intersection.\r\n"},
      {"IS_FREE_LOCK", "",
       "Syntax:\r\nIS_FREE_LOCK(str)\r\nReturns 1 when the named lock is free.\r\n"},
      {"IS_USED_LOCK", "",
       "Syntax:\r\nIS_USED_LOCK(str)\r\nReturns the connection id of the holder of the named lock, "
       "NULL when it is free.\r\n"},
      {"JSON_ARRAY", "",
       "Syntax:\r\nJSON_ARRAY([val[, val] ...])\r\nReturns a JSON array of the values.\r\n"},
      {"JSON_ARRAY_APPEND", "",
       "Syntax:\r\nJSON_ARRAY_APPEND(json_doc, path, val[, path, val] ...)\r\nAppends values to "
       "the ends of the arrays at the paths.\r\n"},
      {"JSON_ARRAY_INSERT", "",
       "Syntax:\r\nJSON_ARRAY_INSERT(json_doc, path, val[, path, val] ...)\r\nInserts values into "
       "arrays at the positions of the paths.\r\n"},
      {"JSON_CONTAINS", "",
       "Syntax:\r\nJSON_CONTAINS(target, candidate[, path])\r\nReturns 1 when the candidate "
       "document is contained in the target (at the path).\r\n"},
      {"JSON_CONTAINS_PATH", "",
       "Syntax:\r\nJSON_CONTAINS_PATH(json_doc, one_or_all, path[, path] ...)\r\nReturns 1 when "
       "the document holds data at one or all of the paths.\r\n"},
      {"JSON_DEPTH", "",
       "Syntax:\r\nJSON_DEPTH(json_doc)\r\nReturns the maximum depth of a JSON document.\r\n"},
      {"JSON_EXTRACT", "",
       "Syntax:\r\nJSON_EXTRACT(json_doc, path[, path] ...)\r\nReturns the data of the document at "
       "the paths.\r\n"},
      {"JSON_INSERT", "",
       "Syntax:\r\nJSON_INSERT(json_doc, path, val[, path, val] ...)\r\nInserts data at the paths "
       "that do not exist yet.\r\n"},
      {"JSON_KEYS", "",
       "Syntax:\r\nJSON_KEYS(json_doc[, path])\r\nReturns the keys of the top-level object (or of "
       "the object at the path) as a JSON array.\r\n"},
      {"JSON_LENGTH", "",
       "Syntax:\r\nJSON_LENGTH(json_doc[, path])\r\nReturns the number of elements of the document "
       "(at the path).\r\n"},
      {"JSON_MERGE_PRESERVE", "",
       "Syntax:\r\nJSON_MERGE_PRESERVE(json_doc, json_doc[, json_doc] ...)\r\nMerges documents, "
       "keeping the values of duplicate keys in arrays.\r\n"},
      {"JSON_OBJECT", "",
       "Syntax:\r\nJSON_OBJECT([key, val[, key, val] ...])\r\nReturns a JSON object of the key and "
       "value pairs.\r\n"},
      {"JSON_QUOTE", "", "Syntax:\r\nJSON_QUOTE(string)\r\nQuotes a string as a JSON value.\r\n"},
      {"JSON_REMOVE", "",
       "Syntax:\r\nJSON_REMOVE(json_doc, path[, path] ...)\r\nRemoves the data at the paths.\r\n"},
      {"JSON_REPLACE", "",
       "Syntax:\r\nJSON_REPLACE(json_doc, path, val[, path, val] ...)\r\nReplaces existing values "
       "at the paths.\r\n"},
      {"JSON_SEARCH", "",
       "Syntax:\r\nJSON_SEARCH(json_doc, one_or_all, search_str[, escape_char[, path] "
       "...])\r\nReturns the path of the string within the document.\r\n"},
      {"JSON_SET", "",
       "Syntax:\r\nJSON_SET(json_doc, path, val[, path, val] ...)\r\nInserts or updates data at "
       "the paths.\r\n"},
      {"JSON_TYPE", "",
       "Syntax:\r\nJSON_TYPE(json_val)\r\nReturns the type of a JSON value as a string.\r\n"},
      {"JSON_UNQUOTE", "",
       "Syntax:\r\nJSON_UNQUOTE(json_val)\r\nUnquotes a JSON value and returns it as a "
       "string.\r\n"},
      {"JSON_VALID", "",
       "Syntax:\r\nJSON_VALID(val)\r\nReturns 1 when the value is valid JSON.\r\n"},
      {"LAST_DAY", "",
       "Syntax:\r\nLAST_DAY(date)\r\nReturns the last day of the month of a date.\r\n"},
      {"LAST_INSERT_ID", "",
       "Syntax:\r\nLAST_INSERT_ID([expr])\r\nReturns the first automatically generated value of "
       "the last INSERT of the connection.\r\n"},
      {"LCASE", "", "Syntax:\r\nLCASE(str)\r\nSynonym of LOWER().\r\n"},
      {"LEAST", "", "Syntax:\r\nLEAST(value1, value2, ...)\r\nReturns the smallest argument.\r\n"},
      {"LENGTH", "", "Syntax:\r\nLENGTH(str)\r\nReturns the length of the string in bytes.\r\n"},
      {"LINEFROMTEXT", "",
       "Syntax:\r\nLINEFROMTEXT(wkt[, srid])\r\nConstructs a line string from its well-known "
       "text.\r\n"},
      {"LINEFROMWKB", "",
       "Syntax:\r\nLINEFROMWKB(wkb[, srid])\r\nConstructs a line string from its well-known "
       "binary.\r\n"},
      {"LINESTRINGFROMTEXT", "",
       "Syntax:\r\nLINESTRINGFROMTEXT(wkt[, srid])\r\nSynonym of LINEFROMTEXT().\r\n"},
      {"LINESTRINGFROMWKB", "",
       "Syntax:\r\nLINESTRINGFROMWKB(wkb[, srid])\r\nSynonym of LINEFROMWKB().\r\n"},
      {"LN", "", "Syntax:\r\nLN(X)\r\nReturns the natural logarithm of X.\r\n"},
      {"LOAD_FILE", "",
       "Syntax:\r\nLOAD_FILE(file_name)\r\nReads a file of the server host and returns its content "
       "as a string.\r\n"},
      {"LOCATE", "",
       "Syntax:\r\nLOCATE(substr, str[, pos])\r\nReturns the position of the first occurrence of "
       "substr in str, starting at pos.\r\n"},
      {"LOG", "",
       "Syntax:\r\nLOG(X), LOG(B, X)\r\nReturns the natural logarithm of X, or the logarithm of X "
       "to the base B.\r\n"},
      {"LOG10", "", "Syntax:\r\nLOG10(X)\r\nReturns the base-10 logarithm of X.\r\n"},
      {"LOG2", "", "Syntax:\r\nLOG2(X)\r\nReturns the base-2 logarithm of X.\r\n"},
      {"LOWER", "",
       "Syntax:\r\nLOWER(str)\r\nReturns the string with all characters changed to lower "
       "case.\r\n"},
      {"LPAD", "",
       "Syntax:\r\nLPAD(str, len, padstr)\r\nReturns str left-padded with padstr to len "
       "characters.\r\n"},
      {"LTRIM", "", "Syntax:\r\nLTRIM(str)\r\nReturns the string with leading spaces removed.\r\n"},
      {"MAKEDATE", "",
       "Syntax:\r\nMAKEDATE(year, dayofyear)\r\nReturns the date of the day of the year.\r\n"},
      {"MAKETIME", "",
       "Syntax:\r\nMAKETIME(hour, minute, second)\r\nReturns the time value of the hour, minute "
       "and second.\r\n"},
      {"MAKE_SET", "",
       "Syntax:\r\nMAKE_SET(bits, str1, str2, ...)\r\nReturns the comma-separated list of the "
       "strings whose bits are set.\r\n"},
      {"MASTER_POS_WAIT", "",
       "Syntax:\r\nMASTER_POS_WAIT(log_name, log_pos[, timeout])\r\nWaits until the replica has "
       "read and applied the source's log up to the position.\r\n"},
      {"MAX", "",
       "Syntax:\r\nMAX([DISTINCT] expr)\r\nAggregate function: the largest value of expr.\r\n"},
      {"MBRCONTAINS", "",
       "Syntax:\r\nMBRCONTAINS(g1, g2)\r\nReturns 1 when the minimum bounding rectangle of g1 "
       "contains that of g2.\r\n"},
      {"MBRDISJOINT", "",
       "Syntax:\r\nMBRDISJOINT(g1, g2)\r\nReturns 1 when the minimum bounding rectangles of the "
       "geometries are disjoint.\r\n"},
      {"MBREQUAL", "",
       "Syntax:\r\nMBREQUAL(g1, g2)\r\nReturns 1 when the minimum bounding rectangles of the "
       "geometries are the same.\r\n"},
      {"MBRINTERSECTS", "",
       "Syntax:\r\nMBRINTERSECTS(g1, g2)\r\nReturns 1 when the minimum bounding rectangles of the "
       "geometries intersect.\r\n"},
      {"MBROVERLAPS", "",
       "Syntax:\r\nMBROVERLAPS(g1, g2)\r\nReturns 1 when the minimum bounding rectangles of the "
       "geometries overlap.\r\n"},
      {"MBRTOUCHES", "",
       "Syntax:\r\nMBRTOUCHES(g1, g2)\r\nReturns 1 when the minimum bounding rectangles of the "
       "geometries touch.\r\n"},
      {"MBRWITHIN", "",
       "Syntax:\r\nMBRWITHIN(g1, g2)\r\nReturns 1 when the minimum bounding rectangle of g1 lies "
       "within that of g2.\r\n"},
      {"MD5", "",
       "Syntax:\r\nMD5(str)\r\nReturns the MD5 checksum of the string as 32 hexadecimal "
       "digits.\r\n"},
      {"MID", "", "Syntax:\r\nMID(str, pos, len)\r\nSynonym of SUBSTRING(str, pos, len).\r\n"},
      {"MIN", "",
       "Syntax:\r\nMIN([DISTINCT] expr)\r\nAggregate function: the smallest value of expr.\r\n"},
      {"MLINEFROMTEXT", "",
       "Syntax:\r\nMLINEFROMTEXT(wkt[, srid])\r\nConstructs a multi line string from its "
       "well-known text.\r\n"},
      {"MLINEFROMWKB", "",
       "Syntax:\r\nMLINEFROMWKB(wkb[, srid])\r\nConstructs a multi line string from its well-known "
       "binary.\r\n"},
      {"MONTHNAME", "",
       "Syntax:\r\nMONTHNAME(date)\r\nReturns the name of the month of a date.\r\n"},
      {"MPOINTFROMTEXT", "",
       "Syntax:\r\nMPOINTFROMTEXT(wkt[, srid])\r\nConstructs a multi point from its well-known "
       "text.\r\n"},
      {"MPOINTFROMWKB", "",
       "Syntax:\r\nMPOINTFROMWKB(wkb[, srid])\r\nConstructs a multi point from its well-known "
       "binary.\r\n"},
      {"MPOLYFROMTEXT", "",
       "Syntax:\r\nMPOLYFROMTEXT(wkt[, srid])\r\nConstructs a multi polygon from its well-known "
       "text.\r\n"},
      {"MPOLYFROMWKB", "",
       "Syntax:\r\nMPOLYFROMWKB(wkb[, srid])\r\nConstructs a multi polygon from its well-known "
       "binary.\r\n"},
      {"MULTILINESTRINGFROMTEXT", "",
       "Syntax:\r\nMULTILINESTRINGFROMTEXT(wkt[, srid])\r\nSynonym of MLINEFROMTEXT().\r\n"},
      {"MULTILINESTRINGFROMWKB", "",
       "Syntax:\r\nMULTILINESTRINGFROMWKB(wkb[, srid])\r\nSynonym of MLINEFROMWKB().\r\n"},
      {"MULTIPOINTFROMTEXT", "",
       "Syntax:\r\nMULTIPOINTFROMTEXT(wkt[, srid])\r\nSynonym of MPOINTFROMTEXT().\r\n"},
      {"MULTIPOINTFROMWKB", "",
       "Syntax:\r\nMULTIPOINTFROMWKB(wkb[, srid])\r\nSynonym of MPOINTFROMWKB().\r\n"},
      {"MULTIPOLYGONFROMTEXT", "",
       "Syntax:\r\nMULTIPOLYGONFROMTEXT(wkt[, srid])\r\nSynonym of MPOLYFROMTEXT().\r\n"},
      {"MULTIPOLYGONFROMWKB", "",
       "Syntax:\r\nMULTIPOLYGONFROMWKB(wkb[, srid])\r\nSynonym of MPOLYFROMWKB().\r\n"},
      {"NOW", "", "Syntax:\r\nNOW([fsp])\r\nReturns the current date and time.\r\n"},
      {"NULLIF", "",
       "Syntax:\r\nNULLIF(expr1, expr2)\r\nReturns NULL when expr1 = expr2, else expr1.\r\n"},
      {"NUMGEOMETRIES", "",
       "Syntax:\r\nNUMGEOMETRIES(gc)\r\nReturns the number of geometries of a geometry "
       "collection.\r\n"},
      {"NUMINTERIORRINGS", "",
       "Syntax:\r\nNUMINTERIORRINGS(poly)\r\nReturns the number of interior rings of a "
       "polygon.\r\n"},
      {"NUMPOINTS", "",
       "Syntax:\r\nNUMPOINTS(ls)\r\nReturns the number of points of a line string.\r\n"},
      {"OCT", "", "Syntax:\r\nOCT(N)\r\nReturns the octal representation of N as a string.\r\n"},
      {"OCTET_LENGTH", "", "Syntax:\r\nOCTET_LENGTH(str)\r\nSynonym of LENGTH().\r\n"},
      {"ORD", "",
       "Syntax:\r\nORD(str)\r\nReturns the code of the leftmost character of str, multi-byte "
       "characters included.\r\n"},
      {"OVERLAPS", "",
       "Syntax:\r\nOVERLAPS(g1, g2)\r\nReturns 1 when the two geometries spatially overlap.\r\n"},
      {"PERIOD_ADD", "",
       "Syntax:\r\nPERIOD_ADD(P, N)\r\nAdds N months to the period P (YYMM or YYYYMM).\r\n"},
      {"PERIOD_DIFF", "",
       "Syntax:\r\nPERIOD_DIFF(P1, P2)\r\nReturns the number of months between the periods P1 and "
       "P2.\r\n"},
      {"PI", "", "Syntax:\r\nPI()\r\nReturns the value of pi.\r\n"},
      {"POINTFROMTEXT", "",
       "Syntax:\r\nPOINTFROMTEXT(wkt[, srid])\r\nConstructs a point from its well-known text.\r\n"},
      {"POINTFROMWKB", "",
       "Syntax:\r\nPOINTFROMWKB(wkb[, srid])\r\nConstructs a point from its well-known "
       "binary.\r\n"},
      {"POINTN", "", "Syntax:\r\nPOINTN(ls, N)\r\nReturns the N-th point of a line string.\r\n"},
      {"POLYFROMTEXT", "",
       "Syntax:\r\nPOLYFROMTEXT(wkt[, srid])\r\nConstructs a polygon from its well-known "
       "text.\r\n"},
      {"POLYFROMWKB", "",
       "Syntax:\r\nPOLYFROMWKB(wkb[, srid])\r\nConstructs a polygon from its well-known "
       "binary.\r\n"},
      {"POLYGONFROMTEXT", "",
       "Syntax:\r\nPOLYGONFROMTEXT(wkt[, srid])\r\nSynonym of POLYFROMTEXT().\r\n"},
      {"POLYGONFROMWKB", "",
       "Syntax:\r\nPOLYGONFROMWKB(wkb[, srid])\r\nSynonym of POLYFROMWKB().\r\n"},
      {"POSITION", "", "Syntax:\r\nPOSITION(substr IN str)\r\nSynonym of LOCATE(substr, str).\r\n"},
      {"POW", "", "Syntax:\r\nPOW(X, Y)\r\nReturns X raised to the power of Y.\r\n"},
      {"POWER", "", "Syntax:\r\nPOWER(X, Y)\r\nSynonym of POW().\r\n"},
      {"QUOTE", "",
       "Syntax:\r\nQUOTE(str)\r\nQuotes a string so that it can be used as a string literal in a "
       "statement.\r\n"},
      {"RADIANS", "", "Syntax:\r\nRADIANS(X)\r\nConverts X from degrees to radians.\r\n"},
      {"RAND", "",
       "Syntax:\r\nRAND([N])\r\nReturns a random floating-point value from 0 up to 1; N seeds the "
       "sequence.\r\n"},
      {"RELEASE_LOCK", "",
       "Syntax:\r\nRELEASE_LOCK(str)\r\nReleases the named lock obtained with GET_LOCK().\r\n"},
      {"REVERSE", "",
       "Syntax:\r\nREVERSE(str)\r\nReturns the string with the order of its characters "
       "reversed.\r\n"},
      {"ROUND", "",
       "Syntax:\r\nROUND(X[, D])\r\nRounds X to D decimals (0 when D is not given).\r\n"},
      {"ROW_COUNT", "",
       "Syntax:\r\nROW_COUNT()\r\nReturns the number of rows changed, deleted or inserted by the "
       "previous statement.\r\n"},
      {"RPAD", "",
       "Syntax:\r\nRPAD(str, len, padstr)\r\nReturns str right-padded with padstr to len "
       "characters.\r\n"},
      {"RTRIM", "",
       "Syntax:\r\nRTRIM(str)\r\nReturns the string with trailing spaces removed.\r\n"},
      {"SEC_TO_TIME", "",
       "Syntax:\r\nSEC_TO_TIME(seconds)\r\nReturns the seconds converted to hours, minutes and "
       "seconds as a time value.\r\n"},
      {"SESSION_USER", "", "Syntax:\r\nSESSION_USER()\r\nSynonym of USER().\r\n"},
      {"SHA", "", "Syntax:\r\nSHA(str)\r\nSynonym of SHA1().\r\n"},
      {"SHA1", "",
       "Syntax:\r\nSHA1(str)\r\nReturns the SHA-1 checksum of the string as 40 hexadecimal "
       "digits.\r\n"},
      {"SIGN", "",
       "Syntax:\r\nSIGN(X)\r\nReturns -1, 0 or 1 as X is negative, zero or positive.\r\n"},
      {"SIN", "", "Syntax:\r\nSIN(X)\r\nReturns the sine of X, given in radians.\r\n"},
      {"SOUNDEX", "", "Syntax:\r\nSOUNDEX(str)\r\nReturns the soundex string of str.\r\n"},
      {"SPACE", "", "Syntax:\r\nSPACE(N)\r\nReturns a string of N spaces.\r\n"},
      {"SQRT", "", "Syntax:\r\nSQRT(X)\r\nReturns the square root of X.\r\n"},
      {"SRID", "",
       "Syntax:\r\nSRID(g)\r\nReturns the spatial reference system id of a geometry.\r\n"},
      {"STARTPOINT", "",
       "Syntax:\r\nSTARTPOINT(ls)\r\nReturns the first point of a line string.\r\n"},
      {"STD", "",
       "Syntax:\r\nSTD(expr)\r\nAggregate function: the population standard deviation of "
       "expr.\r\n"},
      {"STDDEV", "", "Syntax:\r\nSTDDEV(expr)\r\nSynonym of STD().\r\n"},
      {"STRCMP", "",
       "Syntax:\r\nSTRCMP(expr1, expr2)\r\nReturns 0 when the strings are equal, -1 when the first "
       "sorts before the second, else 1.\r\n"},
      {"STR_TO_DATE", "",
       "Syntax:\r\nSTR_TO_DATE(str, format)\r\nReturns the date, time or datetime that the string "
       "gives under the format.\r\n"},
      {"SUBDATE", "",
       "Syntax:\r\nSUBDATE(date, INTERVAL expr unit), SUBDATE(expr, days)\r\nSubtracts an interval "
       "(or a number of days) from a date.\r\n"},
      {"SUBSTR", "", "Syntax:\r\nSUBSTR(str, pos[, len])\r\nSynonym of SUBSTRING().\r\n"},
      {"SUBSTRING", "",
       "Syntax:\r\nSUBSTRING(str, pos[, len]), SUBSTRING(str FROM pos [FOR len])\r\nReturns the "
       "part of the string from position pos, len characters long.\r\n"},
      {"SUBSTRING_INDEX", "",
       "Syntax:\r\nSUBSTRING_INDEX(str, delim, count)\r\nReturns the part of str before the "
       "count-th occurrence of delim (after it for a negative count).\r\n"},
      {"SUBTIME", "",
       "Syntax:\r\nSUBTIME(expr1, expr2)\r\nSubtracts the time expr2 from the time or datetime "
       "expr1.\r\n"},
      {"SUM", "",
       "Syntax:\r\nSUM([DISTINCT] expr)\r\nAggregate function: the sum of the values of expr.\r\n"},
      {"SYSDATE", "",
       "Syntax:\r\nSYSDATE([fsp])\r\nReturns the date and time at which the function runs.\r\n"},
      {"SYSTEM_USER", "", "Syntax:\r\nSYSTEM_USER()\r\nSynonym of USER().\r\n"},
      {"TAN", "", "Syntax:\r\nTAN(X)\r\nReturns the tangent of X, given in radians.\r\n"},
      {"TIMEDIFF", "",
       "Syntax:\r\nTIMEDIFF(expr1, expr2)\r\nReturns expr1 - expr2 as a time value.\r\n"},
      {"TIME_FORMAT", "",
       "Syntax:\r\nTIME_FORMAT(time, format)\r\nFormats a time value with the format specifiers "
       "for hours, minutes and seconds.\r\n"},
      {"TIME_TO_SEC", "",
       "Syntax:\r\nTIME_TO_SEC(time)\r\nReturns the time converted to seconds.\r\n"},
      {"TOUCHES", "",
       "Syntax:\r\nTOUCHES(g1, g2)\r\nReturns 1 when the two geometries spatially touch.\r\n"},
      {"TO_DAYS", "",
       "Syntax:\r\nTO_DAYS(date)\r\nReturns the day number of the date (the days since year "
       "0).\r\n"},
      {"TRIM", "",
       "Syntax:\r\nTRIM([{BOTH | LEADING | TRAILING} [remstr] FROM] str)\r\nReturns the string "
       "with the prefixes and suffixes remstr (spaces by default) removed.\r\n"},
      {"UCASE", "", "Syntax:\r\nUCASE(str)\r\nSynonym of UPPER().\r\n"},
      {"UNCOMPRESS", "",
       "Syntax:\r\nUNCOMPRESS(string_to_uncompress)\r\nUncompresses a string compressed with "
       "COMPRESS().\r\n"},
      {"UNCOMPRESSED_LENGTH", "",
       "Syntax:\r\nUNCOMPRESSED_LENGTH(compressed_string)\r\nReturns the length of a compressed "
       "string before it was compressed.\r\n"},
      {"UNHEX", "",
       "Syntax:\r\nUNHEX(str)\r\nReads each pair of hexadecimal digits as a byte and returns the "
       "bytes as a binary string.\r\n"},
      {"UNIQUE_USERS", "",
       "Syntax:\r\nUNIQUE_USERS(srand, array_size, start, end)\r\nAggregate function of user "
       "tracking: the number of unique users.\r\n"},
      {"UNIX_TIMESTAMP", "",
       "Syntax:\r\nUNIX_TIMESTAMP([date])\r\nReturns the seconds since '1970-01-01 00:00:00' UTC "
       "of the date (of now without a date).\r\n"},
      {"UPPER", "",
       "Syntax:\r\nUPPER(str)\r\nReturns the string with all characters changed to upper "
       "case.\r\n"},
      {"UUID", "",
       "Syntax:\r\nUUID()\r\nReturns a universal unique identifier as a string of five groups of "
       "hexadecimal digits.\r\n"},
      {"VARIANCE", "",
       "Syntax:\r\nVARIANCE(expr)\r\nAggregate function: the population variance of expr.\r\n"},
      {"VERSION", "", "Syntax:\r\nVERSION()\r\nReturns the version of the server as a string.\r\n"},
      {"WEEKDAY", "",
       "Syntax:\r\nWEEKDAY(date)\r\nReturns the weekday index, 0 = Monday to 6 = Sunday.\r\n"},
      {"WEEKOFYEAR", "",
       "Syntax:\r\nWEEKOFYEAR(date)\r\nReturns the calendar week of the date, 1 to 53.\r\n"},
      {"WITHIN", "",
       "Syntax:\r\nWITHIN(g1, g2)\r\nReturns 1 when the geometry g1 lies spatially within g2.\r\n"},
      {"X", "", "Syntax:\r\nX(p)\r\nReturns the X coordinate of a point.\r\n"},
      {"Y", "", "Syntax:\r\nY(p)\r\nReturns the Y coordinate of a point.\r\n"},
      {"YEARWEEK", "",
       "Syntax:\r\nYEARWEEK(date[, mode])\r\nReturns the year and week of a date as YYYYWW.\r\n"},
  };
  // The list lives until the program ends, so the reference can be kept. The exception is the
  // destructor of a static object that was constructed before the first call here: it runs after
  // this list is destroyed and must not use it.
  return rows;
}

// Answers the parameter lists of functions as "NAME=parameters". The names are those of
// MyFunctionInfos, but not each function has an entry: PI and NOW take no required argument and
// are absent, and a keyword such as LEFT has none either, so a lookup must cope with finding
// nothing. The texts are independent of the syntax lines in the two tables above; a change to the
// arguments of a function has to be made in both places by hand. The list is filled at the first
// call and shared by later ones.
const TStringList &MyParameterHints() {
  // The first equals sign ends the name, and semicolons part the parameters, each with an optional
  // type after a colon. "CONV=N:VARCHAR;FROM_BASE:INTEGER;TO_BASE:INTEGER" thus gives CONV three
  // parameters, and a closing "..." marks a list that goes on. CAST, EXTRACT and POSITION hold
  // free text instead, because their arguments are parted by words and not commas. Mind the commas
  // between entries: two literals without one are joined silently, which the JSON_SEARCH entry
  // uses to span two source lines, while a comma forgotten elsewhere would melt two functions into
  // one entry.
  static const char *const entries[] = {
      "ABS=X:NUMBER",
      "ACOS=X:DOUBLE",
      "ADDDATE=DATE:DATE;INTERVAL:INTEGER",
      "ADDTIME=EXPR1:DATETIME;EXPR2:TIME",
      "AES_DECRYPT=crypt_str;key_str",
      "AES_ENCRYPT=str;key_str",
      "AREA=POLY:POLYGON",
      "ASBINARY=G:GEOMETRY",
      "ASIN=X:DOUBLE",
      "ASTEXT=G:GEOMETRY",
      "ATAN=X:DOUBLE",
      "ATAN2=Y:DOUBLE;X:DOUBLE",
      "BENCHMARK=COUNT:INTEGER;EXPR",
      "BIN=N:BIGINT",
      "BIT_AND=EXPR:BIGINT",
      "BIT_COUNT=N:BIGINT",
      "BIT_LENGTH=STR:VARCHAR",
      "BIT_OR=EXPR:BIGINT",
      "BIT_XOR=EXPR:BIGINT",
      "CAST=expr AS type",
      "CEIL=X:DOUBLE",
      "CEILING=X:DOUBLE",
      "CENTROID=MPOLY:MULTIPOLYGON",
      "CHARACTER_LENGTH=STR:VARCHAR",
      "CHAR_LENGTH=STR:VARCHAR",
      "COALESCE=value,...",
      "COERCIBILITY=STR:VARCHAR",
      "COMPRESS=STRING_TO_COMPRESS:VARCHAR",
      "CONCAT=STR1:VARCHAR;STR2:VARCHAR;...",
      "CONCAT_WS=SEPARATOR:VARCHAR;STR1:VARCHAR;STR2:VARCHAR;...",
      "CONV=N:VARCHAR;FROM_BASE:INTEGER;TO_BASE:INTEGER",
      "CONVERT_TZ=DT:DATETIME;FROM_TZ:VARCHAR;TO_TZ:VARCHAR",
      "COS=X:DOUBLE",
      "COT=X:DOUBLE",
      "COUNT=EXPR",
      "CRC32=EXPR:VARCHAR",
      "CROSSES=G1:GEOMETRY;G2:GEOMETRY",
      "DATEDIFF=EXPR1:DATE;EXPR2:DATE",
      "DATE_ADD=DATE:DATE;INTERVAL:INTEGER",
      "DATE_FORMAT=DATE:DATE;FORMAT:VARCHAR",
      "DATE_SUB=DATE:DATE;INTERVAL:INTEGER",
      "DAYNAME=DATE:DATE",
      "DAYOFMONTH=DATE:DATE",
      "DAYOFWEEK=DATE:DATE",
      "DAYOFYEAR=DATE:DATE",
      "DECODE=CRYPT_STR:VARCHAR;PASS_STR:VARCHAR",
      "DEGREES=X:DOUBLE",
      "DES_DECRYPT=CRYPT_STR:VARCHAR;KEY_STR:VARCHAR",
      "DIMENSION=G:GEOMETRY",
      "DISJOINT=G1:GEOMETRY;G2:GEOMETRY",
      "ELT=N:INTEGER;STR1:VARCHAR;STR2:VARCHAR;...",
      "ENCODE=STR:VARCHAR;PASS_STR:VARCHAR",
      "ENCRYPT=STR:VARCHAR;SALT:VARCHAR",
      "ENDPOINT=LS:LINESTRING",
      "ENVELOPE=G:GEOMETRY",
      "EQUALS=G1:GEOMETRY;G2:GEOMETRY",
      "EXP=X:DOUBLE",
      "EXPORT_SET=BITS:BIGINT;ON:VARCHAR;OFF:VARCHAR;SEPARATOR:VARCHAR;NUMBER_OF_BITS:INTEGER",
      "EXTERIORRING=POLY:POLYGON",
      "EXTRACT=unit FROM date",
      "FIELD=STR:VARCHAR;STR1:VARCHAR;STR2:VARCHAR;...",
      "FIND_IN_SET=STR:VARCHAR;STRLIST:VARCHAR",
      "FLOOR=X:DOUBLE",
      "FORMAT=X:NUMBER;D:INTEGER",
      "FROM_DAYS=N:INTEGER",
      "FROM_UNIXTIME=UNIX_TIMESTAMP:INTEGER;FORMAT:VARCHAR",
      "GEOMCOLLFROMTEXT=WKT;SRID",
      "GEOMCOLLFROMWKB=WKB;SRID",
      "GEOMETRYCOLLECTIONFROMTEXT=WKT;SRID",
      "GEOMETRYCOLLECTIONFROMWKB=WKB;SRID",
      "GEOMETRYFROMTEXT=WKT;SRID",
      "GEOMETRYFROMWKB=WKB;SRID",
      "GEOMETRYN=GC:GEOMETRYCOLLECTION;N:INTEGER",
      "GEOMETRYTYPE=G:GEOMETRY",
      "GEOMFROMTEXT=WKT;SRID",
      "GEOMFROMWKB=WKB;SRID",
      "GET_LOCK=STR:VARCHAR;TIMEOUT:INTEGER",
      "GLENGTH=LS:LINESTRING",
      "GREATEST=VALUE1;VALUE2;...",
      "GROUP_CONCAT=EXPR",
      "HEX=N_OR_S:VARCHAR",
      "IFNULL=EXPR1;EXPR2",
      "INET_ATON=EXPR:VARCHAR",
      "INET_NTOA=EXPR:BIGINT",
      "INSTR=STR:VARCHAR;SUBSTR:VARCHAR",
      "INTERIORRINGN=POLY:POLYGON;N:INTEGER",
      "ISEMPTY=G:GEOMETRY",
      "ISNULL=EXPR",
      "ISSIMPLE=G:GEOMETRY",
      "IS_FREE_LOCK=STR:VARCHAR",
      "IS_USED_LOCK=STR:VARCHAR",
      "JSON_ARRAY=VAL:JSON;...",
      "JSON_ARRAY_APPEND=JSON_DOC:JSON;PATH:VARCHAR;VAL:JSON;...",
      "JSON_ARRAY_INSERT=JSON_DOC:JSON;PATH:VARCHAR;VAL:JSON;...",
      "JSON_CONTAINS=TARGET:JSON;CANDIDATE:JSON;PATH:VARCHAR",
      "JSON_CONTAINS_PATH=JSON_DOC:JSON;ONE_OR_ALL:VARCHAR;PATH:VARCHAR;...",
      "JSON_DEPTH=JSON_DOC:JSON",
      "JSON_EXTRACT=JSON_DOC:JSON;PATH:VARCHAR;...",
      "JSON_INSERT=JSON_DOC:JSON;PATH:VARCHAR;VAL:JSON;...",
      "JSON_KEYS=JSON_DOC:JSON;PATH:VARCHAR",
      "JSON_LENGTH=JSON_DOC:JSON;PATH:VARCHAR",
      "JSON_MERGE_PRESERVE=JSON_DOC:JSON;JSON_DOC:JSON;...",
      "JSON_OBJECT=KEY:VARCHAR;VAL:JSON;...",
      "JSON_QUOTE=STRING:VARCHAR",
      "JSON_REMOVE=JSON_DOC:JSON;PATH:VARCHAR;...",
      "JSON_REPLACE=JSON_DOC:JSON;PATH:VARCHAR;VAL:JSON;...",
      "JSON_SEARCH=JSON_DOC:JSON;ONE_OR_ALL:VARCHAR;SEARCH_STR:VARCHAR;ESCAPE_CHAR:CHAR;PATH:"
      "VARCHAR",
      "JSON_SET=JSON_DOC:JSON;PATH:VARCHAR;VAL:JSON;...",
      "JSON_TYPE=JSON_VAL:JSON",
      "JSON_UNQUOTE=JSON_VAL:JSON",
      "JSON_VALID=VAL:VARCHAR",
      "LAST_DAY=DATE:DATE",
      "LCASE=STR:VARCHAR",
      "LEAST=VALUE1;VALUE2;...",
      "LENGTH=STR:VARCHAR",
      "LINEFROMTEXT=WKT;SRID",
      "LINEFROMWKB=WKB;SRID",
      "LINESTRINGFROMTEXT=WKT;SRID",
      "LINESTRINGFROMWKB=WKB;SRID",
      "LN=X:DOUBLE",
      "LOAD_FILE=FILE_NAME:VARCHAR",
      "LOCATE=SUBSTR:VARCHAR;STR:VARCHAR;POS:INTEGER",
      "LOG=X:DOUBLE",
      "LOG10=X:DOUBLE",
      "LOG2=X:DOUBLE",
      "LOWER=STR:VARCHAR",
      "LPAD=STR:VARCHAR;LEN:INTEGER;PADSTR:VARCHAR",
      "LTRIM=STR:VARCHAR",
      "MAKEDATE=YEAR:INTEGER;DAYOFYEAR:INTEGER",
      "MAKETIME=HOUR:NUMBER;MINUTE:NUMBER;SECOND:NUMBER",
      "MAKE_SET=BITS:BIGINT;STR1:VARCHAR;STR2:VARCHAR;...",
      "MAX=EXPR",
      "MD5=STR:VARCHAR",
      "MID=STR:VARCHAR;POS:INTEGER;LEN:INTEGER",
      "MIN=EXPR",
      "MONTHNAME=DATE:DATE",
      "OCT=N:BIGINT",
      "OCTET_LENGTH=STR:VARCHAR",
      "ORD=STR:VARCHAR",
      "PERIOD_ADD=P:INTEGER;N:INTEGER",
      "PERIOD_DIFF=P1:INTEGER;P2:INTEGER",
      "POSITION=substr IN str",
      "POW=X:DOUBLE;Y:DOUBLE",
      "POWER=X:DOUBLE;Y:DOUBLE",
      "QUOTE=STR:VARCHAR",
      "RADIANS=X:DOUBLE",
      "RAND=N:INTEGER",
      "RELEASE_LOCK=STR:VARCHAR",
      "REVERSE=STR:VARCHAR",
      "ROUND=X:NUMBER;D:INTEGER",
      "RPAD=STR:VARCHAR;LEN:INTEGER;PADSTR:VARCHAR",
      "RTRIM=STR:VARCHAR",
      "SEC_TO_TIME=SECONDS:INTEGER",
      "SHA=STR:VARCHAR",
      "SHA1=STR:VARCHAR",
      "SIGN=X:NUMBER",
      "SIN=X:DOUBLE",
      "SOUNDEX=STR:VARCHAR",
      "SPACE=N:INTEGER",
      "SQRT=X:DOUBLE",
      "STD=EXPR:NUMBER",
      "STR_TO_DATE=STR:VARCHAR;FORMAT:VARCHAR",
      "SUBDATE=DATE:DATE;INTERVAL:INTEGER",
      "SUBSTRING_INDEX=STR:VARCHAR;DELIM:VARCHAR;COUNT:INTEGER",
      "SUBTIME=EXPR1:DATETIME;EXPR2:TIME",
      "SUM=EXPR:NUMBER",
      "TAN=X:DOUBLE",
      "TIMEDIFF=EXPR1:DATETIME;EXPR2:DATETIME",
      "TIME_FORMAT=TIME:TIME;FORMAT:VARCHAR",
      "TIME_TO_SEC=TIME:TIME",
      "TOUCHES=G1:GEOMETRY;G2:GEOMETRY",
      "TO_DAYS=DATE:DATE",
      "TRIM=STR:VARCHAR",
      "UCASE=STR:VARCHAR",
      "UNCOMPRESS=STRING_TO_UNCOMPRESS:VARCHAR",
      "UNCOMPRESSED_LENGTH=COMPRESSED_STRING:VARCHAR",
      "UNHEX=STR:VARCHAR",
      "UNIX_TIMESTAMP=DATE:DATE",
      "UPPER=STR:VARCHAR",
      "VARIANCE=EXPR:NUMBER",
      "WEEKDAY=DATE:DATE",
      "WEEKOFYEAR=DATE:DATE",
      "WITHIN=G1:GEOMETRY;G2:GEOMETRY",
      "YEARWEEK=DATE:DATE;MODE:INTEGER",
  };
  // Not const, because it is filled by Add after it is constructed; callers still see it as const
  // through the return type. It must be declared before the flag below: statics of a function are
  // initialized in the order control reaches them, so the list exists when the filling starts.
  static TStringList hints;
  // The flag exists for its initializer, which the language runs once. With a plain loop in its
  // place, each call would append the whole table again, and after two calls each function would
  // be listed twice. If several threads make the first call together, one fills the list and the
  // others wait at this line, so none of them returns a half-filled one. The lambda needs no
  // capture, since entries and hints both have static storage; making either an ordinary local
  // would stop it from compiling.
  static const bool filled = [] {
    // The loop takes its length from the array itself, so an entry can be added without a count or
    // an end marker to adjust. QLatin1String reads one byte as one character, which fits these
    // plain ASCII texts; a character outside Latin-1 would come out as several wrong ones.
    for (const char *entry : entries)
      hints.Add(QLatin1String(entry));
    // The value itself means nothing and is tested nowhere; the lambda only has to return
    // something that can initialize the flag.
    return true;
  }();
  // Nothing reads the flag after its initialization, so this keeps the compiler from warning about
  // an unused variable. The variable must not be removed to get rid of the warning, because the
  // filling of the list would go with it.
  Q_UNUSED(filled);
  // Each call returns the same object, already filled by the time this line is reached. A caller
  // that wants to add hints of its own has to work on a separate list.
  return hints;
}
