#pragma once

// A statement that a window runs on a session while the user waits for its
// answer: the wait is spent off the window's thread, so the window keeps
// painting. A quick statement shows nothing; one that takes a while (a
// SLEEP, a lock wait, a long query) covers the window with a waiting panel
// whose Cancel (or Esc) asks the server to stop it. Meanwhile the window
// neither closes nor takes input of its own: the session is the statement's.

#include "dataaccess/direct/ZLibMySql.h"

#include <QString>

#include <functional>

class QWidget;
class TZDatabase;

// Runs Work, which uses the session of the library handle Session alone,
// and comes back when it is over; raises what Work raised. A shared
// session (one the main thread serves others with) is lent to the work
// meanwhile when Shared is set. OnCancel runs on the window's thread when
// the user asks to stop. Without a window that shows, Work runs here.
void RunStatementWithWaitingPanel(QWidget *Window, PMYSQL Session, bool Shared,
                                  const std::function<void()> &Work, const QString &Caption,
                                  const std::function<void()> &OnCancel);

// Asks the server to stop the statement the session ThreadId runs, over a
// short session of its own on the connection: the session that runs it is
// busy, and another shared one may be lent to a run of another window.
// Raises the server's refusal.
void KillStatementOnNewSession(TZDatabase *Connection, unsigned long ThreadId);
