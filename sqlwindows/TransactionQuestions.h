#pragma once

// The question before a commit or a rollback of a window's transaction:
// "Commit transaction?" (or "Rollback transaction?") with Yes and No and a
// box that switches the question off. Without the question in the
// application settings' transaction confirmations nothing is asked. A
// ticked box removes the question from the settings, whatever the answer.
// True when the transaction may end.
bool ConfirmTransactionEnd(bool Commit);
