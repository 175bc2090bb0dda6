#pragma once

// The hook every DDL batch of a registered host or database passes through
// before it runs. With the confirmation "show the compile window" on, the
// compile window shows the text (editable) bound to the batch and the
// database; executing there runs it, any other answer rolls the change
// back. With the option off, and for a batch of a worker thread, the text
// runs at once.

#include <QString>

#include <functional>

class IDDLBatchExecutor;
class TMetaDatabase;

// The compile window, registered by the SQL editor windows: shows the text
// modally and answers true when the user executed it there (the window ran
// the batch).
using TCompileWindowHook =
    std::function<bool(IDDLBatchExecutor &batch, const QString &sql, TMetaDatabase *database)>;
void SetCompileWindowHook(TCompileWindowHook hook);

// The hook's body: true when the text ran; raises ETransactionRollback when
// the user declined it in the compile window, and passes database errors
// on. While no compile window is registered the text runs as with the
// option off.
bool ConfirmDDLCommit(IDDLBatchExecutor &batch, const QString &sql, TMetaDatabase *database);
// True while the compile window shows a text the user has not answered: the
// objects of the commit hold changes the server does not have yet.
bool IsDDLCommitWaiting();

// Start-up installs it as the metadata model's DDL execution hook; shut-down
// clears it.
void InstallDDLCommitHook();
void RemoveDDLCommitHook();
