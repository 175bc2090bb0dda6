#pragma once

// What the routine editors and their parameter dialogs decide without a
// widget: the value lists of ENUM and SET parameters, the flags a dialog
// stores, the user variables and statements of a procedure run, the body
// texts of new routines and the parameters of a procedure made from a table.

#include "dataaccess/components/MySqlEscaping.h"
#include "metadata/MySQLMetaObjects.h"
#include "platform/db/DB.h"
#include "sqllang/SqlTextRoutines.h"

#include <QString>
#include <QStringList>

class IMySqlSupportedFeatures;

// --- value lists --------------------------------------------------------

// The items of a typed value list: an item in single quotes is read as an
// SQL string literal (so 'x,y' stays one item and '' is a quote), any other
// item is taken as typed, trimmed.
QStringList SplitSqlValueList(const QString &text);
// Every item quoted exactly once: a,'b' -> 'a','b'; empty for no items.
QString QuoteSqlValueList(const QString &text, TMySqlEscapeMode mode = emBackslashEscapes);
// The list of a parameter (its parentheses off) as the dialog shows it.
QString ValueListForDisplay(const QString &dataEnum);
// The list the parameter stores: the quoted items in parentheses, or empty.
QString ValueListForParam(const QString &typed, TMySqlEscapeMode mode = emBackslashEscapes);

// --- parameter dialogs --------------------------------------------------

// What the parameter dialog enables for a type.
struct TParamTypeAbilities {
  bool Size = false, Precision = false, Values = false, Unsigned = false, ZeroFill = false,
       Charset = false;
};
TParamTypeAbilities ParamTypeAbilities(TMyFieldType type, const IMySqlSupportedFeatures &features);
// The flags stored on OK: Unsigned and Zerofill as ticked; BINARY is kept
// from the parameter while the new type still takes it (a character type).
TMyParamFlags ParamFlagsAfterEdit(TMyParamFlags old, TMyFieldType type, bool unsignedChecked,
                                  bool zeroFillChecked);
// The types a server offers, in the model's order.
QList<TMyFieldType> SupportedParamTypes(const IMySqlSupportedFeatures &features);

// --- running a routine --------------------------------------------------

TParamType MyParamTypeToParamType(TMyParamType type);
TFieldType MyFieldTypeToFieldType(TMyFieldType type);
TSqlValueType SqlValueTypeOf(TFieldType type);

// The user variable that carries an OUT or INOUT value: @`routine_param`,
// backquotes doubled, so that no routine or parameter name can end it.
QString RoutineUserVariable(const QString &routine, const QString &param);
// An IN value as an SQL literal; a BIT value written as a number or as
// b'..' / 0x.. goes without quotes, anything else stays a quoted literal.
QString RoutineArgumentLiteral(const TParam &value, TMyFieldType type,
                               TMySqlEscapeMode mode = emBackslashEscapes);
// The argument list of CALL; names of the OUT and INOUT parameters go to
// outNames.
QString BuildCallArguments(const TMyParameters &params, const TParams &values,
                           const QString &routine, QStringList *outNames,
                           TMySqlEscapeMode mode = emBackslashEscapes);
// "SET @`r_a` = 1, ..." for the INOUT values; empty when there are none.
QString BuildInOutSetStatement(const TMyParameters &params, const TParams &values,
                               const QString &routine, TMySqlEscapeMode mode = emBackslashEscapes);
// "SELECT @`r_a`, @`r_b`" over the OUT and INOUT names.
QString BuildOutSelectStatement(const QString &routine, const QStringList &outNames);
// The value list fits the parameters when count, names, directions and
// types agree; a function skips the BIGINT parameters in that test.
bool ParamValuesFit(const TMyParameters &params, const TParams &values, bool skipBigInt);
// One value per parameter, in order, of the mapped type and direction.
void RebuildParamValues(const TMyParameters &params, TParams &values);

// --- bodies -------------------------------------------------------------

// "BEGIN\r\n", every line of the text after two blanks, then the tail.
QString IndentedBody(const QString &text, const QString &tail);
// The editor's text without its trailing line breaks and semicolons.
QString BodyForApply(const QString &editorText);
// Bodies differ by more than their line breaks.
bool BodiesDiffer(const QString &a, const QString &b);
// Where in the body editor's text lies the error a server gave for the
// routine's CREATE statement. Its "... near '...' at line N" counts from the
// statement's first line; the head of the statement (name, parameters,
// characteristics) takes headLines lines and the body follows, without the
// blank lines that open the editor's text. Line and column count from 0;
// the column is where the quoted text starts in that line (0 when it is not
// found there). False when the message names no line or a line outside the
// body.
bool BodyErrorPos(const QString &message, const QString &editorText, int headLines, int &line,
                  int &column);
// The same for a statement that ends with the body (a trigger's, an
// event's): its head is what stands in the refused statement before the
// editor's text. False when the statement does not end with that text.
bool BodyErrorPosInStatement(const QString &message, const QString &statement,
                             const QString &editorText, int &line, int &column);

// --- procedures from a table ---------------------------------------------

// Operation codes of the create-from-table chooser.
enum : int { coSelect = 1, coInsert = 4, coUpdate = 5, coDelete = 6 };
constexpr const char *ProcParamPrefix = "param_";
// The parameter name of each column of the table, in the table's order:
// "param_" + name. A name past the server's 64 characters is cut to them,
// and one that then meets another name ends in _2, _3, ... instead; every
// procedure of the table gets the same names.
QStringList ProcParamNames(const TMyTable &table);
// One IN parameter per column (named as above; for Delete only the key
// columns); none for Select.
void ParametersFromTable(const TMyTable &table, int operation, TMyParameters &params);
// The statement of the server kind with the ":param_x" markers turned into
// the procedure's parameter names.
QString ProcedureStatementFromTemplate(const QString &statement, const TMyTable &table);
