#pragma once

// The MySQL routine debugger window: stored functions, procedures, triggers
// and events, opened from their object editors. At most one window debugs a
// routine of a database; opening it again brings that window forward.

#include "sqlwindows/BaseZDebugFuncF.h"
#include "sqlwindows/MyDebugSession.h"

class TMetaObject;

class TfmDebug : public TfmBaseZDebugFunc {
  Q_OBJECT
public:
  explicit TfmDebug(QWidget *owner = nullptr);
  ~TfmDebug() override;

  TMyDebugSession *MySession() { return &FSession; }
  TMyParamObjType DebugObjType() const { return FSession.DebugObjType(); }
  QString EditorObjName() const { return FEditorObjName; }
  void SetEditorObjName(const QString &Value) { FEditorObjName = Value; }

  void SetManagerDatabase(TManagerDatabase *database) override;
  // Takes the routine to debug (asking first when another one is debugged).
  void SetObject(TMetaObject *Object);
  void FormatCaption() override;
  // Whether this window debugs that routine of that database.
  bool Debugs(TManagerDatabase *database, TMyParamObjType kind, const QString &name) const;

private:
  // A step's request waits for the server off the window's thread; a
  // statement that takes a while (a SLEEP, a lock wait, a long query)
  // leaves the window painting under a waiting panel whose Cancel asks the
  // server to stop it and ends a run after it.
  void RunStatementWork(const std::function<void()> &Work);

  TMyDebugSession FSession;
  QString FEditorObjName;
};

// Opens the debugger for a routine from its editor, or brings forward the
// window that already debugs it.
TfmDebug *ShowRoutineDebugger(TManagerDatabase *database, TMetaObject *object,
                              const QString &editorName);
