#pragma once

// The plain-text editor frame: the editor control without analysis or
// gutter, with its status panels, context menu, find and replace,
// incremental search, word wrap and printing. It knows no database; the
// server kind only says which editor commands are allowed.

#include "editor/IncrementalSearch.h"
#include "platform/rtl/Classes.h"
#include "shell/LocFm.h"

#include <QPointer>
#include <QString>

#include <functional>
#include <memory>

class QAction;
class QMenu;
class QPrintDialog;
class QPrinter;
class TSQLUniMemo;
class TSearchMemo;
class TStatusBar;

class TMemoEditFrame : public TLocalizedFrame {
  Q_OBJECT
public:
  explicit TMemoEditFrame(QWidget *Parent = nullptr);
  // Stores the word-wrap choice in the data-view settings.
  ~TMemoEditFrame() override;

  TSQLUniMemo *Memo() const { return FMemo; }
  TStatusBar *StatusBar() const { return FStatusBar; }
  QMenu *PopupMenu() const { return FPopupMenu; }
  TSearchMemo *Finder() const { return FFinder.get(); }
  // The frame's actions by name ("sqlSearch", "sqlWordWrap", "sqlPrint", ...).
  QAction *Action(const QString &Name) const;

  // Properties
  bool Modified() const { return FModified; }
  void SetModified(bool Value);
  bool ReadOnly() const;
  void SetReadOnly(bool Value);
  // The status bar in use: a lent one, else the frame's own.
  TStatusBar *Status() const { return FStatus; }
  // A status bar to use instead of the own one (none: the own one).
  void SetStatus(TStatusBar *Value);
  QString Text() const;
  // Replaces the whole text; the frame is not modified afterwards.
  void SetText(const QString &Value);
  bool WordWrap() const;
  void SetWordWrap(bool Value);
  // Files are read and written as UTF-8 when true, in Latin-1 otherwise.
  bool Unicode() const { return FUnicode; }
  void SetUnicode(bool Value) { FUnicode = Value; }
  bool ShowModified() const { return FShowModified; }
  void SetShowModified(bool Value);

  void Clear();
  void BeginUpdate();
  void EndUpdate();
  void UpdateCaretPos();
  void ShowInsertMode();
  int FindText(const QString &, bool, bool) { return 0; }

  bool IsCopyEnabled() const;
  bool IsCutEnabled() const;
  bool IsPasteEnabled() const;
  bool IsOpenFileEnabled() const;
  bool IsSaveFileEnabled() const;
  bool IsSelAllEnabled() const;
  bool IsUndoEnabled() const;
  bool IsPrintEnabled() const;

  // Files; false when the file cannot be read or written (the text stays).
  bool LoadFromFile(const QString &FileName);
  bool SaveToFile(const QString &FileName);

  // Command 630: the print dialog, then the text (or the selection) on the
  // printer.
  void Print();
  bool IncrementalSearchActive() const { return FIncSearch.Active(); }

  // Fired after each text change.
  TNotifyEvent OnChange;
  // Asked before the frame runs an extra command; may handle it.
  std::function<void(QObject *Sender, int Command, void *Data, bool &Handled)> OnExtraCommand;
  // Runs the print dialog (tests answer it); the dialog's exec when empty.
  std::function<bool(QPrintDialog *Dialog)> OnExecPrintDialog;
  // Chooses the file of the load and save commands; empty when cancelled.
  std::function<QString(bool Save)> OnChooseFile;

protected:
  bool IsShortCutSwitchable(QAction *Action) const override;
  bool eventFilter(QObject *Watched, QEvent *Event) override;

private:
  void CreateActions();
  void BuildPopupMenu();
  void MenuPopup();
  void MenuCloseUp();
  void ActionsUpdate();
  void WritePanel(int Index, const QString &Text);
  void RefreshStatus();
  bool MemoExecuteCommand(int &Command, void *Data);
  bool MemoCheckCommand(int Command, void *Data);
  bool MemoExtraCommand(int Command, void *Data);
  void MemoTextChanged();
  void AttachChangeHandler(bool Attach);
  void ShowSearchText();
  void ShowSearchEnd();
  void ChooseAndLoad();
  void ChooseAndSave();

  TSQLUniMemo *FMemo;
  TStatusBar *FStatusBar;
  QPointer<TStatusBar> FStatus;
  QMenu *FPopupMenu = nullptr;
  std::unique_ptr<TSearchMemo> FFinder;
  bool FModified = false;
  bool FShowModified = true;
  bool FLockChanges = false;
  int FUpdateCount = 0;
  bool FUnicode = true;
  TIncrementalSearch FIncSearch;
};
