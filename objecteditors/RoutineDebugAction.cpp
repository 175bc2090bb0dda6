/*
 * Gives an editor its Debug action and puts the same action behind a navigation item and a toolbar
 * button. The debugger is reached through one shared hook, which must be bound before the editor
 * is built, because the visibility is worked out once, when the action is added.
 */
#include "objecteditors/RoutineDebugAction.h"

#include "appcore/BaseServer.h"
#include "foundation/forms/krDialogs.h"
#include "objecteditors/DBDependObjF.h"
#include "platform/ui/BarManager.h"
#include "platform/ui/NavBar.h"
#include "shell/ActionList.h"

#include <QAction>

TRoutineDebuggerHook &RoutineDebuggerHook() {
  static TRoutineDebuggerHook hook;
  return hook;
}

QAction *AddRoutineDebugAction(TfmDBDependObj *editor) {
  QAction *action = editor->ObjectActions()->AddAction(
      QStringLiteral("aDebug"), QStringLiteral("Debug"), QKeySequence(), QStringLiteral("Debug"));
  TBaseServer *server = GetServerKind();
  action->setVisible(RoutineDebuggerHook() && server && server->DebuggerExists());
  // The editor is the context object, so the connection ends with it and the captured pointer is
  // not used afterwards.
  QObject::connect(action, &QAction::triggered, editor, [editor] {
    // A new object, not yet in edit mode, gives null here and ends in the same message as unsaved
    // changes.
    TMetaObject *object =
        editor->IsEditMode() ? editor->FindObjectByName(editor->ObjectName()) : nullptr;
    if (!object || editor->IsObjectChanged()) {
      // The debugger steps what the server holds.
      ShowInfoMessage(QStringLiteral("Compile the object before debugging it."));
      return;
    }
    if (RoutineDebuggerHook())
      RoutineDebuggerHook()(editor->ManagerDatabase(), object, editor->objectName());
  });
  TNavBarItem *item = editor->NavBar()->CreateItem(action->text(), QStringLiteral("nbiDebug"));
  item->SetAction(action);
  editor->ngGeneral()->CreateLink(item);
  TBarButton *button = editor->BarManager()->CreateActionButton(action);
  button->setObjectName(QStringLiteral("bbDebug"));
  editor->bmBar1()->ItemLinks()->Add(button);
  return action;
}
