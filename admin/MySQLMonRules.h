#pragma once

// What the MySQL SQL monitor decides without a widget: the monitor kind of
// an event from its text (the first of DISCONNECT, CONNECT, BEGIN, COMMIT,
// ROLLBACK, SHOW, PING that the upper-cased text contains, else an
// execution) and whether the options hide it.

#include "appcore/OptionGroups.h"

#include <QString>

AppOptionTypes::TSQLMonitorOperation ClassifyMonitorEvent(const QString &sql);
bool IsMonitorEventHidden(const QString &sql, AppOptionTypes::TSQLMonitorOperations shown);
