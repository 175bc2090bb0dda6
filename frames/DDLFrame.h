#pragma once

// The DDL page of the explorer, the object editors, the metadata search and
// the dependency views: an object's definition in a read-only SQL view with
// its error mark, and a waiting display over it while the text is made.

#include "shell/BaseFm.h"

#include <QPointer>
#include <QStringList>

#include <functional>

class QEvent;
class TEditFrame;
class TExplorerObject;
class TManagerDatabase;
class TStatusBar;
class TSQLUniMemo;

// The message the workers send the frame (as an event of type
// QEvent::User + 0xB100, see TWindowMessageEvent): the code in the first
// parameter, the text in the data. 3 starts the waiting display with the
// text's first line, 7 shows the first line as information, 8 ends it.
constexpr int wmDDLFrameProgress = 0xB100;

class TBaseDDLFrame : public TBaseFrame {
  Q_OBJECT
public:
  explicit TBaseDDLFrame(QWidget *parent = nullptr);

  TEditFrame *EditFrame() const { return FEditFrame; }
  TSQLUniMemo *Memo() const;
  QString Text() const;
  // The caret goes to the start with no selection.
  void SetText(const QString &text);
  QStringList Lines() const;
  TManagerDatabase *Database() const;
  void SetDatabase(TManagerDatabase *database);
  // The edit frame's status bar.
  TStatusBar *Status() const;
  void SetStatus(TStatusBar *status);
  // Whether the waiting display offers Cancel, which runs OnCancel.
  bool Stoppable() const;
  void SetStoppable(bool value);
  std::function<void(QObject *Sender)> &OnCancel();

  void Clear();
  // The waiting display: Start with the animation, Info without it, Stop
  // ends it. Message is what it shows.
  void Start(const QString &message);
  void Stop();
  void Info(const QString &message);
  QString Message() const;
  bool Waiting() const;

  // The server kind writes the object's definition into the view; an
  // object marked erroneous gets its first syntax error marked (the
  // definition has two header lines before the object's own text).
  // Errors reach the caller, the view then holds what it held before.
  virtual void RefreshDDL(const TExplorerObject *object, bool refresh);
  // What the view shows when the definition could not be read: the
  // object's kind and name and the error, without colouring.
  void ShowRefreshError(const TExplorerObject *object, const QString &error);
  // A worker's report (the 0xB100 message).
  void ProgressMessage(int code, const QString &text);

protected:
  bool event(QEvent *event) override;

private:
  void RestoreColouring();

  TEditFrame *FEditFrame;
};

// The MySQL DDL page.
class TDDLFrame : public TBaseDDLFrame {
  Q_OBJECT
public:
  using TBaseDDLFrame::TBaseDDLFrame;
};

// Makes the frame in the panel when there is none yet (through the class
// factory when it has the class) with the theme and editor settings
// applied, and lets it fill the panel.
TBaseDDLFrame *CreateDDLFrame(QPointer<TBaseDDLFrame> &frame, QWidget *panel);
// CreateDDLFrame, then the object's definition; word wrap stays on only
// when wordWrap is set and the view wraps already. A definition that
// cannot be read shows the error text in its place.
TBaseDDLFrame *ShowExplorerObjectDDL(QPointer<TBaseDDLFrame> &frame, QWidget *panel, bool wordWrap,
                                     bool refresh, const TExplorerObject *object);
