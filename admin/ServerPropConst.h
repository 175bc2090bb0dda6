#pragma once

// The topic groups of server variables and the name prefixes that sort the
// status and system variables into them; the two group trees of the
// server properties window.

#include <QList>
#include <QPair>
#include <QString>

enum TServerVarDivision {
  vdGeneral,
  vdThreads,
  vdFaetures,
  vdTemporary,
  vdDirFile,
  vdLogs,
  vdPerformance,
  vdQueryCache,
  vdKeys,
  vdSort,
  vdDelayed,
  vdSelect,
  vdLocks,
  vdMisc,
  vdConnections,
  vdNetworking,
  vdTraffic,
  vdReplication,
  vdSecurity,
  vdSQL,
  vdCharset,
  vdFormats,
  vdFullTextSearch,
  vdMemory,
  vdBuffers,
  vdCaches,
  vdTableTypes,
  vdInnoDB,
  vdBDB,
  vdMyIsam,
  vdCommandExecution,
  vdDDL,
  vdDML,
  vdShow,
  vdHandler,
  vdOther,
  vdAll
};

struct TServerVariableRec {
  TServerVarDivision ServVarDiv;
  const char *Name; // a variable-name prefix
};

// The caption of a group in the active language.
QString ServerVarDivisionCaption(TServerVarDivision division);

// The prefix tables of status and of system variables.
const QList<TServerVariableRec> &StatusVariableRecs();
const QList<TServerVariableRec> &SystemVariableRecs();

// Whether a variable is listed under the group: every variable under "All";
// under "Other" those whose name starts with no prefix of the table; under
// any other group those whose name starts with one of its prefixes
// (case-sensitive).
bool VariableInDivision(const QString &name, TServerVarDivision division, bool status);

// The group trees: root groups in order, each with its children.
using TServerVarTree = QList<QPair<TServerVarDivision, QList<TServerVarDivision>>>;
const TServerVarTree &StatusVariableTree();
const TServerVarTree &SystemVariableTree();
