#pragma once

// The header a routine is created with from its parameters (the parameter
// list and a function's RETURNS type), for the tests and the fuzz program
// of the routine header reader.

#include "metadata/MySQLMetaObjects.h"
#include "sqllang/SqlTextRoutines.h"

#include <QStringList>

inline QString WrittenRoutineHeader(bool function, const TMyParameters &params,
                                    const TMyReturnParameter &ret) {
  QStringList list;
  for (int i = 0; i < params.Count(); ++i) {
    const TMyParameter *p = params.GetItems(i);
    list << (function ? QuoteMySqlIdentifier(p->Name) + QLatin1Char(' ') + p->TypeDefinition()
                      : p->GetDefinition());
  }
  return (function ? QStringLiteral("CREATE FUNCTION `f`(")
                   : QStringLiteral("CREATE PROCEDURE `p`(")) +
         list.join(QStringLiteral(", ")) + QLatin1Char(')') +
         (function ? QStringLiteral(" RETURNS ") + ret.TypeDefinition() : QString()) +
         QStringLiteral("\nDETERMINISTIC\nBEGIN END");
}
