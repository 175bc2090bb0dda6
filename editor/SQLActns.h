#pragma once

#include "editor/Qsci.h"
#include "editor/SQLUniMemo.h"
#include "platform/rtl/Classes.h"

#include <QAction>
#include <QKeySequence>
#include <QPointer>
#include <QPrintDialog>

#include <memory>

// The editor actions: menu and tool-bar actions that each stand for one
// editor command. An action takes its caption, hint and shortcuts from the
// command table and the key mapping, is enabled when its editor says the
// command is possible now, and runs the command through the editor. An
// action bound to no editor works on the SQL editor that has the focus.

// The key sequence of a stored key sequence (one or two keystrokes).
QKeySequence ShortKeysToKeySequence(const TShortKeys &Keys);

class TsqlBaseAction : public QAction {
  Q_OBJECT
public:
  explicit TsqlBaseAction(QObject *Parent = nullptr);
  ~TsqlBaseAction() override;

  // The editor or printer the action runs on; cleared when it goes.
  QObject *LinkComponent() const { return FLinkComponent; }
  void SetLinkComponent(QObject *Value) { FLinkComponent = Value; }
  QString Hint() const { return FHint; }
  void SetHint(const QString &Value);
  QString Category() const { return FCategory; }
  void SetCategory(const QString &Value) { FCategory = Value; }
  int Tag() const { return FTag; }
  void SetTag(int Value) { FTag = Value; }

  virtual void Update();
  virtual void Execute();
  // The target search of the action framework: the focused editor.
  virtual bool HandlesTarget(QObject *Target) const;
  virtual void ExecuteTarget(QObject *Target);
  virtual void UpdateTarget(QObject *Target);

  // Updates every editor action (on focus changes and editor changes).
  static void UpdateActions();

  // The widget with the focus, as the target search offers it; while a
  // pop-up (a menu walked with the keys) holds the focus, the widget that
  // had it before.
  static QObject *FocusTarget();

  TNotifyEvent OnExecuteOK;

protected:
  void ExecuteOK();

private:
  QPointer<QObject> FLinkComponent;
  QString FHint;
  QString FCategory;
  int FTag = 0;
};

class TsqlBaseMemoAction : public TsqlBaseAction {
  Q_OBJECT
public:
  using TsqlBaseAction::TsqlBaseAction;
  TSQLUniMemo *SyntMemo() const { return FSyntMemo; }
  void SetSyntMemo(TSQLUniMemo *Value) { FSyntMemo = Value; }

private:
  QPointer<TSQLUniMemo> FSyntMemo;
};

class TsqlCustomCommandAction : public TsqlBaseMemoAction {
  Q_OBJECT
public:
  explicit TsqlCustomCommandAction(QObject *Parent = nullptr, int Command = 0);

  int Command() const { return FCommand; }
  bool KeyMappingSync() const { return FKeyMappingSync; }
  void SetKeyMappingSync(bool Value) { FKeyMappingSync = Value; }

  // Caption and hint when the action has none of its own, shortcuts and tag
  // from the command table.
  void RefreshProps();
  // The shortcuts of the command in the editor's key mapping (its current
  // scheme), else in the command table: the first binding, then the others.
  void SyncShortcuts(const TSQLUniMemo *Memo);
  void Update() override;
  void Execute() override;
  bool HandlesTarget(QObject *Target) const override;
  void ExecuteTarget(QObject *Target) override;
  void UpdateTarget(QObject *Target) override;

protected:
  void SetCommandValue(int Value) { FCommand = Value; }
  // The editor may run the command now (and, with KeyMappingSync, the
  // action takes the editor's shortcuts).
  bool Accepts(TSQLUniMemo *Memo);
  void Run();

private:
  void CopyShortcuts(const TShortKeys &First, const QList<TShortKeys> &Further);
  int FCommand = 0;
  bool FKeyMappingSync = false;
};

// An action whose command is set from outside (the bookmark actions).
class TsqlCommandAction : public TsqlCustomCommandAction {
  Q_OBJECT
public:
  using TsqlCustomCommandAction::TsqlCustomCommandAction;
  // A number the command table does not know is ignored.
  void SetCommand(int Value);
};

// One class per fixed command; the comment and go-to-line commands are set
// whatever the table holds, the others only when it knows them.
template <int Id> class TsqlFixedCommandAction : public TsqlCustomCommandAction {
public:
  explicit TsqlFixedCommandAction(QObject *Parent = nullptr) : TsqlCustomCommandAction(Parent) {
    if (Id == 560 || Id == 561 || Id == 564 || sqlCommands().FindCommand(Id) >= 0)
      SetCommandValue(Id);
  }
};

using TsqlCopy = TsqlFixedCommandAction<301>;
using TsqlCut = TsqlFixedCommandAction<302>;
using TsqlPaste = TsqlFixedCommandAction<303>;
using TsqlUndo = TsqlFixedCommandAction<304>;
using TsqlRedo = TsqlFixedCommandAction<305>;
using TsqlSelectAll = TsqlFixedCommandAction<306>;
using TsqlIndent = TsqlFixedCommandAction<350>;
using TsqlUnindent = TsqlFixedCommandAction<351>;
using TsqlUpperCase = TsqlFixedCommandAction<365>;
using TsqlLowerCase = TsqlFixedCommandAction<366>;
using TsqlToggleCase = TsqlFixedCommandAction<367>;
using TsqlNextBookmark = TsqlFixedCommandAction<423>;
using TsqlPreviousBookmark = TsqlFixedCommandAction<424>;
using TsqlMarkerDrop = TsqlFixedCommandAction<430>;
using TsqlMarkerCollect = TsqlFixedCommandAction<431>;
using TsqlMarkerSwap = TsqlFixedCommandAction<432>;
using TsqlIncrementalSearch = TsqlFixedCommandAction<550>;
using TsqlCommentLines = TsqlFixedCommandAction<560>;
using TsqlUnCommentLines = TsqlFixedCommandAction<561>;
using TsqlGotoLine = TsqlFixedCommandAction<564>;
using TsqlSelectCharacter = TsqlFixedCommandAction<703>;
using TsqlLoadFromFile = TsqlFixedCommandAction<1001>;
using TsqlSaveToFile = TsqlFixedCommandAction<1002>;
using TsqlCodeTemplate = TsqlFixedCommandAction<1003>;
using TsqlExternalPrint = TsqlFixedCommandAction<1004>;
using TsqlExternalPreview = TsqlFixedCommandAction<1005>;
using TsqlExternalProperties = TsqlFixedCommandAction<1006>;
using TsqlOriginalHelp = TsqlFixedCommandAction<1007>;
using TsqlFormatSQL = TsqlFixedCommandAction<1008>;
using TsqlCodeCompletion = TsqlFixedCommandAction<1009>;
using TsqlCodeParameters = TsqlFixedCommandAction<1010>;
using TsqlToggleComment = TsqlFixedCommandAction<1011>;
using TsqlCommandSearch = TsqlFixedCommandAction<1012>;
using TsqlCommandSearchNext = TsqlFixedCommandAction<1013>;
using TsqlCommandReplace = TsqlFixedCommandAction<1014>;
using TsqlMisprintSkip = TsqlFixedCommandAction<1015>;
using TsqlMisprintSkipAll = TsqlFixedCommandAction<1016>;
using TsqlMisprintCorrectAll = TsqlFixedCommandAction<1017>;
using TsqlSaveAsFavorite = TsqlFixedCommandAction<1018>;
using TsqlBreakpointToggle = TsqlFixedCommandAction<1019>;
using TsqlBreakpointStyleToggle = TsqlFixedCommandAction<1020>;
using TsqlBreakpointProperties = TsqlFixedCommandAction<1021>;
using TsqlMisprintAddToDictionary = TsqlFixedCommandAction<1022>;
using TsqlMisprintCorrectWith = TsqlFixedCommandAction<1023>;

// Word wrap of the editor on and off, shown checked while on.
class TsqlToggleWordWrap : public TsqlBaseMemoAction {
  Q_OBJECT
public:
  explicit TsqlToggleWordWrap(QObject *Parent = nullptr);
  void Update() override;
  void Execute() override;
  bool HandlesTarget(QObject *Target) const override;
  void ExecuteTarget(QObject *Target) override;
  void UpdateTarget(QObject *Target) override;
};

// The printer of an SQL editor: the highlighted text on pages.
class TSyntPrinter : public QObject {
  Q_OBJECT
public:
  explicit TSyntPrinter(TSQLUniMemo *Memo = nullptr, QObject *Parent = nullptr);
  ~TSyntPrinter() override;

  TSQLUniMemo *SyntMemo() const { return FMemo; }
  void SetSyntMemo(TSQLUniMemo *Value) { FMemo = Value; }
  QsciPrinter &Printer() { return *FPrinter; }
  // Lays the text out on the printer's pages; the number of pages.
  int Repaginate();
  int PageCount() const { return FPageCount; }
  // Prints pages From to To (1-based; 0 to 0 for all).
  bool Print(int From = 0, int To = 0);

private:
  QPointer<TSQLUniMemo> FMemo;
  std::unique_ptr<QsciPrinter> FPrinter;
  int FPageCount = 0;
};

using TGetPrinterEvent = std::function<void(QObject *Sender, TSyntPrinter *&Printer)>;

class TsqlBasePrintAction : public TsqlBaseAction {
  Q_OBJECT
public:
  using TsqlBaseAction::TsqlBaseAction;
  bool AllowCreate() const { return FAllowCreate; }
  void SetAllowCreate(bool Value) { FAllowCreate = Value; }
  TSyntPrinter *SyntPrinter() const { return qobject_cast<TSyntPrinter *>(LinkComponent()); }
  void SetSyntPrinter(TSyntPrinter *Value) { SetLinkComponent(Value); }

  void Update() override;
  void Execute() override;
  bool HandlesTarget(QObject *Target) const override;
  void ExecuteTarget(QObject *Target) override;
  void UpdateTarget(QObject *Target) override { setEnabled(Target != nullptr); }

  TGetPrinterEvent OnGetPrinter;

protected:
  TSyntPrinter *GetPrinter();
  virtual void RunPrinter(TSyntPrinter *Printer) = 0;

private:
  bool FAllowCreate = true;
};

// Prints through a print dialog (the one given, or a temporary one).
class TsqlPrintAction : public TsqlBasePrintAction {
  Q_OBJECT
public:
  using TsqlBasePrintAction::TsqlBasePrintAction;
  QPrintDialog *PrintDialog() const { return FPrintDialog; }
  void SetPrintDialog(QPrintDialog *Value) { FPrintDialog = Value; }
  // Asks nothing when set (tests, "print now" commands): the dialog's
  // answer is taken as given.
  std::function<bool(QPrintDialog *Dialog)> OnExecDialog;

protected:
  void RunPrinter(TSyntPrinter *Printer) override;

private:
  QPointer<QPrintDialog> FPrintDialog;
};

// Shows the pages in a print preview dialog.
class TsqlPrintPreviewAction : public TsqlBasePrintAction {
  Q_OBJECT
public:
  using TsqlBasePrintAction::TsqlBasePrintAction;

protected:
  void RunPrinter(TSyntPrinter *Printer) override;
};

// The actions of an SQL editor frame in their order, bound to Memo (the
// macro actions and the code pop-up actions to none), each named, captioned,
// hinted and put in its category; the twenty bookmark actions follow.
QList<TsqlBaseAction *> CreateSQLEditorActions(QObject *Owner, TSQLUniMemo *Memo);
