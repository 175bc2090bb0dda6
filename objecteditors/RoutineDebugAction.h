#pragma once

// The Debug action of the procedure, function, trigger and event editors:
// it opens the routine debugger (a window of a higher layer, bound at
// start-up through the hook) on the edited object.

#include <functional>

class QAction;
class QString;
class TManagerDatabase;
class TMetaObject;
class TfmDBDependObj;

using TRoutineDebuggerHook =
    std::function<void(TManagerDatabase *database, TMetaObject *object, const QString &editor)>;
TRoutineDebuggerHook &RoutineDebuggerHook();

// Adds "Debug" to the editor's actions, toolbar and general group; it is
// shown while a debugger is bound and the edited object exists on the
// server, and enabled when nothing of it is left unsaved.
QAction *AddRoutineDebugAction(TfmDBDependObj *editor);
