#include "sqlwindows/ShowSQLF.h"

#include "editor/SQLUniMemo.h"
#include "shell/CloseBtnF.h"
#include "sqlwindows/BaseSQLScriptRules.h"

#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

TfmShowSQL::TfmShowSQL(QWidget *owner) : TfmDialog(owner) {
  setObjectName(QStringLiteral("fmShowSQL"));
  setWindowTitle(QStringLiteral("SQL Text"));
  setSizeGripEnabled(true);
  setMinimumSize(300, 200);
  auto *layout = new QVBoxLayout(this);
  FpaTop = new QWidget(this);
  FpaTop->setObjectName(QStringLiteral("paTop"));
  FTopLayout = new QVBoxLayout(FpaTop);
  FTopLayout->setContentsMargins(0, 0, 0, 0);
  FlaInfo = new QLabel(FpaTop);
  FlaInfo->setObjectName(QStringLiteral("laInfo"));
  FlaInfo->setWordWrap(true);
  FTopLayout->addWidget(FlaInfo);
  FpaTop->hide();
  FfrmSQL = new TSQLUniMemo(this);
  FfrmSQL->setObjectName(QStringLiteral("frmSQL"));
  FfrmSQL->setReadOnly(true);
  auto *close = new TCloseBtnFrame(this);
  close->buHelp()->hide();
  connect(close->buOK(), &QPushButton::clicked, this, &QDialog::accept);
  layout->addWidget(FpaTop);
  layout->addWidget(FfrmSQL, 1);
  layout->addWidget(close);
  resize(600, 420);
}

QString TfmShowSQL::Text() const {
  return FfrmSQL->Text();
}

void TfmShowSQL::SetText(const QString &text) {
  FfrmSQL->SetText(text);
  FfrmSQL->SetCaretPos(0);
}

QString TfmShowSQL::InfoMessage() const {
  return FlaInfo->text();
}

void TfmShowSQL::SetInfoMessage(const QString &text) {
  FlaInfo->setText(text);
  FlaInfo->setVisible(!text.trimmed().isEmpty());
  FpaTop->setVisible(!text.trimmed().isEmpty());
}

bool TfmShowSQL::WordWrap() const {
  return FfrmSQL->wrapMode() != QsciScintilla::WrapNone;
}

void TfmShowSQL::SetWordWrap(bool on) {
  FfrmSQL->setWrapMode(on ? QsciScintilla::WrapWord : QsciScintilla::WrapNone);
}

TfmScriptErrorSQL::TfmScriptErrorSQL(QWidget *owner) : TfmShowSQL(owner) {
  setObjectName(QStringLiteral("fmScriptErrorSQL"));
  setWindowTitle(QStringLiteral("Error in SQL Statement"));
  TopLayout()->addWidget(new QLabel(QStringLiteral("Statement position in the file"), paTop()));
  FedSQLPos = new QLineEdit(paTop());
  FedSQLPos->setObjectName(QStringLiteral("edSQLPos"));
  FedSQLPos->setReadOnly(true);
  TopLayout()->addWidget(FedSQLPos);
  TopLayout()->addWidget(new QLabel(QStringLiteral("Error message"), paTop()));
  FmmErrorMsg = new QPlainTextEdit(paTop());
  FmmErrorMsg->setObjectName(QStringLiteral("mmErrorMsg"));
  FmmErrorMsg->setReadOnly(true);
  FmmErrorMsg->setMaximumHeight(80);
  TopLayout()->addWidget(FmmErrorMsg);
  TopLayout()->addWidget(new QLabel(QStringLiteral("SQL text"), paTop()));
  paTop()->show();
}

void TfmScriptErrorSQL::SetErrorPos(qint64 position) {
  FErrorPos = position;
  FedSQLPos->setText(FormatErrorPos(position));
}

QString TfmScriptErrorSQL::ErrorMessage() const {
  return FmmErrorMsg->toPlainText();
}

void TfmScriptErrorSQL::SetErrorMessage(const QString &text) {
  FmmErrorMsg->setPlainText(text);
}

void ShowScriptError(const QString &sql, const QString &message, TManagerDatabase *database,
                     qint64 position, QWidget *owner) {
  TfmScriptErrorSQL dialog(owner);
  dialog.SetDatabase(database);
  dialog.SetWordWrap(false);
  dialog.SetText(sql);
  dialog.SetErrorPos(position);
  dialog.SetErrorMessage(message);
  dialog.frmSQL()->setFocus();
  dialog.exec();
}
