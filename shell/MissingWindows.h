#pragma once

// The windows this version of the program does not include yet, by the
// entry point that would open them. A command that waits for one is
// disabled and its tool tip and status text name the window; one reached
// all the same (a key, a macro, a hand-over from another window) tells the
// user so instead of doing nothing.

#include <QString>

class QAction;

// The window an entry point opens ("the Grant Manager"); empty for an
// entry without a window of its own.
QString MissingWindowName(const QString &entry);
// The hint of a disabled command whose window is missing.
QString MissingWindowHint(const QString &entry);
// What the user is told when a command reaches a missing window; the
// arguments say what it was asked for.
QString MissingEntryMessage(const QString &entry, const QString &arguments = QString());
// Shows that message in the program's message dialog.
void ReportMissingEntry(const QString &entry, const QString &arguments = QString());

// Enables the action when it can run and its entry is bound. An unbound
// entry disables it with the hint as its tool tip and status tip; once bound
// the action's own tips come back.
void EnableEntryCommand(QAction *action, bool canRun, bool bound, const QString &entry);

// Calls the entry when it is bound, else reports it missing.
template <class TEntry, class... TArgs>
void CallEntry(const QString &name, const TEntry &entry, TArgs &&...args) {
  if (entry)
    entry(std::forward<TArgs>(args)...);
  else
    ReportMissingEntry(name);
}
