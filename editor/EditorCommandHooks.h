#pragma once

// The editor frame's commands whose windows belong to higher parts of the
// program, which install them at start: 1006 "Properties" opens the editor
// options, 1007 "Original Help" the server's reference for the word under
// the cursor. Without a hook the command does nothing and answers false.

#include <QString>

#include <functional>

class TBaseEditFrame;

std::function<void(TBaseEditFrame *frame)> &EditorPropertiesHook();
std::function<void(TBaseEditFrame *frame, const QString &word)> &OriginalHelpHook();
