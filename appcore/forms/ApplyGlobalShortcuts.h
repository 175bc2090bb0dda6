#pragma once

#include "appcore/GlobalShortcuts.h"

#include <QAction>
#include <QKeySequence>
#include <QList>

// Window code of the global shortcuts: the stored key codes as Qt key
// sequences, and the table laid onto a window's actions.

QKeySequence ShortCutToKeySequence(TShortCut ShortCut);
// 0 for an empty sequence or a key the key codes do not name; only the first
// keystroke counts.
TShortCut KeySequenceToShortCut(const QKeySequence &Sequence);

// Every action whose object name the table lists takes the entry's shortcut;
// the others keep theirs. Without a table, the one of the process-wide
// settings; without settings, nothing changes.
void ApplyGlobalShortcuts(const QList<QAction *> &Actions, const TGlobalShortcuts *Table = nullptr);
