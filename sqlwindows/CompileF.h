#pragma once

#include "shell/DialogF.h"

class IDDLBatchExecutor;
class QCheckBox;
class QPlainTextEdit;
class QPushButton;
class QSplitter;
class QWidget;
class TBaseEditFrame;
class TMetaDatabase;
class TTitlePanel;

// The text "Copy information to clipboard" gives: the SQL block and, after
// an error, the error block; CR LF line breaks.
QString CompileInformationText(const QString &Sql, const QString &ErrMsg);

// "Changing Metadata": shows a DDL text about to be committed, its passwords
// masked, lets the user edit it and runs it through the batch the commit
// gave, with the passwords the user left masked put back. The window closes
// with OK only once the text ran; a failing run keeps it open with the
// server's message.
class TfmCompile : public TfmDialog {
  Q_OBJECT
public:
  explicit TfmCompile(QWidget *Owner = nullptr);

  void SetBatch(IDDLBatchExecutor *Value) { FBatch = Value; }
  void SetSql(const QString &Sql);
  void SetDatabase(TMetaDatabase *Database);
  QString ErrMsg() const { return FErrMsg; }
  bool IsSqlChanged() const { return FIsSqlChanged; }

  // Runs the editor's text; false (the error shown) when the server refused.
  bool Compile();
  // What Compile runs: the text given when the user did not edit it, else
  // the editor's text with the masked passwords put back. unmatchedAt
  // receives the place of a "***" that is no password of the text given
  // (-1: none); Compile refuses to run such a text.
  QString SqlToRun(int *unmatchedAt = nullptr) const;

  TBaseEditFrame *frmSql() const { return FfrmSql; }
  QWidget *paError() const { return FpaError; }
  QPlainTextEdit *mmError() const { return FmmError; }
  QPushButton *buRepeat() const { return FbuRepeat; }
  QPushButton *buRollback() const { return FbuRollback; }
  QPushButton *buCopy() const { return FbuCopy; }
  QCheckBox *chDontShow() const { return FchDontShow; }

  // The close query: OK closes only after a successful run.
  void done(int Result) override;

  void buCopyClick();

private:
  void ShowError(const QString &Message);
  // Marks the line of the text that a refused run names: the server's "at
  // line N" counts from the start of the failed statement.
  void MarkErrorLine(const QString &sql, const Exception &E);

  QString FSql; // the text as given, passwords unmasked
  QString FErrMsg;
  bool FIsSqlChanged = false;
  IDDLBatchExecutor *FBatch = nullptr; // not owned
  bool FSettingText = false;

  TTitlePanel *FpaTitle;
  QSplitter *Fspl1;
  TBaseEditFrame *FfrmSql;
  QWidget *FpaError;
  QPlainTextEdit *FmmError;
  QPushButton *FbuRepeat;
  QPushButton *FbuRollback;
  QPushButton *FbuCopy;
  QCheckBox *FchDontShow;
};

// The compile window as the DDL commit hook's window: true when the user
// executed the text there.
bool ShowCompileDialog(IDDLBatchExecutor &Batch, const QString &Sql, TMetaDatabase *Database);
// Registers it with the commit hook (start-up) and takes it away again.
void InstallCompileWindow();
void RemoveCompileWindow();
