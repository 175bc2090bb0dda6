/*
 * Shows an SQL text in an editable modal window and runs it through a batch executor lent by the
 * caller. The text as given is kept beside the masked copy in the editor, and a changed flag
 * decides which of the two the run starts from. Execute, Cancel and Escape all end in done(),
 * which for OK asks about edits, runs the text and leaves the window open when the run fails. A
 * failure fills the error pane and, where the server names a line, marks it in the editor.
 * ShowCompileDialog ties these steps together and is what the commit hook calls.
 */
#include "sqlwindows/CompileF.h"

#include "appcore/DDLCommitHook.h"
#include "appcore/MyAppSettings.h"
#include "editor/BaseEditFrame.h"
#include "foundation/core/SecretMask.h"
#include "foundation/forms/krDialogs.h"
#include "foundation/localization/MessageStrings.h"
#include "editor/SQLUniMemo.h"
#include "metadata/BaseMeta.h"
#include "metadata/MySqlMetaSession.h"
#include "shell/krTitlePanel.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QHBoxLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QSplitter>
#include <QVBoxLayout>

#include <memory>

// The error block is appended only for a non-empty ErrMsg, so before a failed run the result ends
// with the SQL itself.
QString CompileInformationText(const QString &Sql, const QString &ErrMsg) {
  const QString crlf = QStringLiteral("\r\n");
  QString text = GetMessageString(QStringLiteral("sMyLog_Sql"),
                                  QStringLiteral("--------------- SQL ---------------")) +
                 crlf + crlf + Sql;
  if (!ErrMsg.isEmpty())
    text += crlf + crlf + crlf +
            GetMessageString(QStringLiteral("sMyLog_ErrMsg"),
                             QStringLiteral("---------- ERROR MESSAGE ----------")) +
            crlf + crlf + ErrMsg;
  return text;
}

TfmCompile::TfmCompile(QWidget *Owner) : TfmDialog(Owner) {
  setObjectName(QStringLiteral("fmCompile"));
  setWindowTitle(QStringLiteral("Changing Metadata"));

  FpaTitle = new TTitlePanel(this);
  FpaTitle->setObjectName(QStringLiteral("paTitle"));
  FpaTitle->SetTitle(QStringLiteral("Compile SQL"));

  Fspl1 = new QSplitter(Qt::Vertical, this);
  Fspl1->setObjectName(QStringLiteral("spl1"));
  Fspl1->setChildrenCollapsible(false);
  FfrmSql = CreateFrame<TBaseEditFrame>(Fspl1);
  FfrmSql->setObjectName(QStringLiteral("frmSql"));
  // FSettingText keeps the fill done by SetSql from counting as an edit by the user.
  FfrmSql->OnChange = [this](QObject *) {
    if (!FSettingText)
      FIsSqlChanged = true;
  };
  FpaError = new QWidget(Fspl1);
  FpaError->setObjectName(QStringLiteral("paError"));
  auto *errorLayout = new QVBoxLayout(FpaError);
  errorLayout->setContentsMargins(0, 0, 0, 0);
  errorLayout->setSpacing(0);
  auto *errorTitle = new TTitlePanel(FpaError);
  errorTitle->setObjectName(QStringLiteral("paErrorTitle"));
  errorTitle->SetTitle(QStringLiteral("Error"));
  FmmError = new QPlainTextEdit(FpaError);
  FmmError->setObjectName(QStringLiteral("mmError"));
  FmmError->setReadOnly(true);
  errorLayout->addWidget(errorTitle);
  errorLayout->addWidget(FmmError, 1);
  Fspl1->addWidget(FfrmSql);
  Fspl1->addWidget(FpaError);
  Fspl1->setStretchFactor(0, 3);
  Fspl1->setStretchFactor(1, 1);
  // The pane stays hidden until ShowError gets a message that is not blank.
  FpaError->hide();

  FchDontShow = new QCheckBox(QStringLiteral("Don't show this window on success"), this);
  FchDontShow->setObjectName(QStringLiteral("chDontShow"));
  FbuCopy = new QPushButton(QStringLiteral("C&opy information to clipboard"), this);
  FbuCopy->setObjectName(QStringLiteral("buCopy"));
  FbuRepeat = new QPushButton(QStringLiteral("&Execute"), this);
  FbuRepeat->setObjectName(QStringLiteral("buRepeat"));
  FbuRepeat->setDefault(true);
  FbuRollback = new QPushButton(QStringLiteral("&Cancel"), this);
  FbuRollback->setObjectName(QStringLiteral("buRollback"));
  connect(FbuRepeat, &QPushButton::clicked, this, [this] { done(mrOk); });
  connect(FbuRollback, &QPushButton::clicked, this, [this] { done(mrCancel); });
  connect(FbuCopy, &QPushButton::clicked, this, [this] { buCopyClick(); });
  // Escape gives mrCancel like the Cancel button. The window-wide context lets it work while the
  // focus is in the editor.
  auto *aClose = new QAction(this);
  aClose->setObjectName(QStringLiteral("aClose"));
  aClose->setShortcut(QKeySequence(Qt::Key_Escape));
  aClose->setShortcutContext(Qt::WindowShortcut);
  connect(aClose, &QAction::triggered, this, [this] { done(mrCancel); });
  addAction(aClose);

  auto *buttons = new QHBoxLayout;
  buttons->addWidget(FbuCopy);
  buttons->addWidget(FchDontShow);
  buttons->addStretch(1);
  buttons->addWidget(FbuRepeat);
  buttons->addWidget(FbuRollback);

  auto *layout = new QVBoxLayout(this);
  layout->addWidget(FpaTitle);
  layout->addWidget(Fspl1, 1);
  layout->addLayout(buttons);
  setTabOrder(FfrmSql, FbuRepeat);
  setTabOrder(FbuRepeat, FbuRollback);
  setTabOrder(FbuRollback, FbuCopy);
  setTabOrder(FbuCopy, FchDontShow);
  resize(640, 420);
}

// Starts over with a new text: whatever was edited before is replaced and the changed flag is
// cleared. The flag is reset after SetText, so the window begins as unedited and would run Sql
// exactly as given.
void TfmCompile::SetSql(const QString &Sql) {
  FSql = Sql;
  FSettingText = true;
  // Passwords are shown masked; the run puts them back (SqlToRun).
  FfrmSql->SetText(MaskSecrets(Sql));
  FSettingText = false;
  FIsSqlChanged = false;
}

// A database that is not a TManagerDatabase becomes null in the cast, and the frame is then given
// null.
void TfmCompile::SetDatabase(TMetaDatabase *Database) {
  FfrmSql->SetDatabase(dynamic_cast<TManagerDatabase *>(Database));
}

// Keeps the message for the clipboard text and shows or hides the pane with it; a message of
// blanks hides it. The editor gets two thirds of the height: 600 splits into 400 and 200. The
// minimum of 200 gives usable sizes (133 and 67) even when the splitter has little or no height
// yet.
void TfmCompile::ShowError(const QString &Message) {
  FErrMsg = Message;
  FmmError->setPlainText(Message);
  const bool shown = !Message.trimmed().isEmpty();
  FpaError->setVisible(shown);
  if (shown) {
    const int total = qMax(Fspl1->height(), 200);
    Fspl1->setSizes({total * 2 / 3, total - total * 2 / 3});
  }
}

// An unedited text bypasses the editor altogether, so a literal "***" in the given SQL runs
// unchanged and is never reported as unmatched. The -1 is written first because that path does not
// touch unmatchedAt again.
QString TfmCompile::SqlToRun(int *unmatchedAt) const {
  if (unmatchedAt)
    *unmatchedAt = -1;
  return FIsSqlChanged ? RestoreMaskedSecrets(FfrmSql->GetText(), FSql, unmatchedAt) : FSql;
}

// Without a batch it returns false and shows nothing, so SetBatch has to come before OK can
// succeed.
bool TfmCompile::Compile() {
  if (!FBatch)
    return false;
  int unmatched = -1;
  const QString sql = SqlToRun(&unmatched);
  if (unmatched >= 0) {
    // Running it would set the password to the mask itself.
    const int line = int(FfrmSql->GetText().left(unmatched).count(QLatin1Char('\n'))) + 1;
    ShowError(QStringLiteral("Line %1: the password '***' was not in the text as it was shown, "
                             "so its value is not known; type the password in its place.")
                  .arg(line));
    return false;
  }
  try {
    FBatch->ExecuteBatch(sql);
  } catch (const Exception &E) {
    // The server may quote the statement in its message.
    ShowError(MaskSecretValues(E.Message(), FindSecrets(sql)));
    // It gets the text that ran, because the server's line refers to that text and the statements
    // are searched for in it.
    MarkErrorLine(sql, E);
    return false;
  }
  // Ticking the box counts only once a text ran: ticking and then cancelling
  // must not switch the confirmation off.
  if (FchDontShow->isChecked())
    if (TMyAppSettings *settings = GetMyAppSettings())
      settings->Confirmations()->SetShowCompileWindow(false);
  return true;
}

// Turns the server's line, relative to one statement, into a line of the whole text. A message
// without "at line N" marks nothing. An exception that is no EMyBatchError carries no statement
// number, so the first statement is assumed.
void TfmCompile::MarkErrorLine(const QString &sql, const Exception &E) {
  static const QRegularExpression atLine(QStringLiteral("\\bat line (\\d+)"));
  const auto *batch = dynamic_cast<const EMyBatchError *>(&E);
  const QRegularExpressionMatch m = atLine.match(batch ? batch->ServerMessage() : E.Message());
  if (!m.hasMatch())
    return;
  // where the failed statement starts: the statements are found one after
  // the other, so that a text met twice is told apart
  const QStringList statements = SplitMyBatch(sql);
  const int failed = batch ? batch->StatementNumber() : 1;
  qsizetype at = 0;
  for (int i = 0; i < failed && i < statements.size(); ++i) {
    // The first search starts at 0, since at + 1 would miss a statement that begins with the
    // text's first character.
    const qsizetype found = sql.indexOf(statements.at(i), i == 0 ? 0 : at + 1);
    if (found < 0)
      return;
    at = found;
  }
  const int line = int(sql.left(at).count(QLatin1Char('\n'))) + m.captured(1).toInt() - 1;
  if (line < FfrmSql->smmEdit()->lines())
    FfrmSql->smmEdit()->SetErrorPos(line, 0);
}

// Returning without the base call is what keeps the window open. Answering No goes back to the
// editor, and the changed flag stays set, so the next Execute asks again. Any result other than
// mrOk closes at once, without a question about edits.
void TfmCompile::done(int Result) {
  if (Result == mrOk) {
    if (FIsSqlChanged &&
        !ConfirmYesNo(GetMessageString(QStringLiteral("sMyYouWantRecompile"),
                                       QStringLiteral("The SQL statement has been changed. Do "
                                                      "you want to recompile the statement?"))))
      return;
    if (!Compile())
      return;
  }
  TfmDialog::done(Result);
}

// Takes the editor's text rather than FSql, so passwords still masked on screen are masked in the
// clipboard too.
void TfmCompile::buCopyClick() {
  QApplication::clipboard()->setText(CompileInformationText(FfrmSql->GetText(), FErrMsg));
}

// The form keeps only a pointer to Batch, which therefore has to live until the modal run ends.
// The form itself is deleted on return.
bool ShowCompileDialog(IDDLBatchExecutor &Batch, const QString &Sql, TMetaDatabase *Database) {
  std::unique_ptr<TfmCompile> form(CreateForm<TfmCompile>(QApplication::activeWindow()));
  form->SetSql(Sql);
  form->SetBatch(&Batch);
  form->SetDatabase(Database);
  return RunModalDialog(form.get()) == mrOk;
}

void InstallCompileWindow() {
  SetCompileWindowHook(&ShowCompileDialog);
}

// Leaves the hook empty, so it no longer leads to ShowCompileDialog until InstallCompileWindow
// runs again.
void RemoveCompileWindow() {
  SetCompileWindowHook({});
}
