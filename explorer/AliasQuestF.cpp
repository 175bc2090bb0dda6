/*
 * Shows a modal question about an alias that is already taken and returns the user's choice as a
 * TAliasAction. AskAliasAction creates the dialog, sets the alias and the show-all switch, runs it
 * and reads the result back. Each answering button stores FAction first and then calls done(mrOk);
 * any other result makes done turn the action into aaAbort.
 */
#include "explorer/AliasQuestF.h"

#include "foundation/forms/krDialogs.h"
#include "foundation/localization/MessageStrings.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QStyle>
#include <QVBoxLayout>

TfmAliasAction::TfmAliasAction(QWidget *owner)
    : TfmDialog(owner), FImage(new QLabel), FlaMessage(new QLabel), FbuReplace(new QPushButton),
      FbuSkip(new QPushButton), FbuRename(new QPushButton), FbuAbort(new QPushButton) {
  setObjectName(QStringLiteral("fmAliasAction"));
  setWindowTitle(GetMessageString(QStringLiteral("sQuestion"), QStringLiteral("Question")));
  FImage->setObjectName(QStringLiteral("Image"));
  FImage->setPixmap(style()->standardIcon(QStyle::SP_MessageBoxQuestion).pixmap(32, 32));
  FImage->setAlignment(Qt::AlignTop);
  FlaMessage->setObjectName(QStringLiteral("laMessage"));
  FlaMessage->setWordWrap(true);
  // Plain text keeps an alias with markup characters from being rendered as rich text.
  FlaMessage->setTextFormat(Qt::PlainText);
  const struct {
    QPushButton *Button;
    const char *Name;
    const char *Caption;
  } buttons[] = {{FbuReplace, "buReplace", "&Replace"},
                 {FbuSkip, "buSkip", "&Skip"},
                 {FbuRename, "buRename", "Re&name..."},
                 {FbuAbort, "buAbort", "&Abort"}};
  auto *row = new QHBoxLayout;
  row->addStretch(1);
  for (const auto &b : buttons) {
    b.Button->setObjectName(QLatin1String(b.Name));
    b.Button->setText(QLatin1String(b.Caption));
    b.Button->setMinimumSize(105, 24);
    row->addWidget(b.Button);
  }
  FbuReplace->setDefault(true);
  connect(FbuReplace, &QPushButton::clicked, this, &TfmAliasAction::buReplaceClick);
  connect(FbuSkip, &QPushButton::clicked, this, &TfmAliasAction::buSkipClick);
  connect(FbuRename, &QPushButton::clicked, this, &TfmAliasAction::buRenameClick);
  // Needs no handler of its own: done() sets aaAbort for mrCancel.
  connect(FbuAbort, &QPushButton::clicked, this, [this] { done(mrCancel); });
  auto *top = new QHBoxLayout;
  top->addWidget(FImage);
  top->addWidget(FlaMessage, 1);
  auto *layout = new QVBoxLayout(this);
  layout->addLayout(top, 1);
  layout->addLayout(row);
}

void TfmAliasAction::SetAlias(const QString &alias) {
  FAlias = alias;
  FlaMessage->setText(GetMessageStringFmt(
      QStringLiteral("sAliasAlreadyExists"),
      QStringLiteral("\r\nDatabase with alias '%s' is already registered.\r\nWhat action do you "
                     "prefer to execute?"),
      {alias}));
}

void TfmAliasAction::buReplaceClick() {
  // The second question comes only with FShowAllDialog set. Answering No to it does not cancel, it
  // just limits the replacement to this one database.
  FAction =
      FShowAllDialog && ConfirmYesNo(GetMessageString(QStringLiteral("sReplaceAll"),
                                                      QStringLiteral("Do you wish to replace all "
                                                                     "such databases?")))
          ? aaReplaceAll
          : aaReplace;
  done(mrOk);
}

void TfmAliasAction::buSkipClick() {
  // Works as in buReplaceClick: No to the second question still skips this one database.
  FAction =
      FShowAllDialog && ConfirmYesNo(GetMessageString(QStringLiteral("sSkipAll"),
                                                      QStringLiteral("Do you wish to skip all such "
                                                                     "databases?")))
          ? aaSkipAll
          : aaSkip;
  done(mrOk);
}

void TfmAliasAction::buRenameClick() {
  QString alias;
  // Cancelling the input or leaving it blank returns without done(), so the dialog stays open for
  // another choice. The trim serves only this test; the alias is kept as typed.
  if (!InputQueryStr(
          GetMessageString(QStringLiteral("sRename"), QStringLiteral("Rename")),
          GetMessageString(QStringLiteral("sInputNewAlias"), QStringLiteral("Input new alias :")),
          alias) ||
      alias.trimmed().isEmpty())
    return;
  FAlias = alias;
  FAction = aaRename;
  done(mrOk);
}

void TfmAliasAction::done(int result) {
  // Closed any other way than with an answer: the registering stops.
  if (result != mrOk)
    FAction = aaAbort;
  // Ends the dialog, so FAction has to be final before this call.
  TfmDialog::done(result);
}

TAliasAction AskAliasAction(QString &alias, bool showAll) {
  std::unique_ptr<TfmAliasAction> dialog(CreateForm<TfmAliasAction>());
  dialog->SetAlias(alias);
  dialog->SetShowAllDialog(showAll);
  RunModalDialog(dialog.get());
  // A dialog that ended without setting an action counts as aborted, so callers never get aaNone.
  const TAliasAction action = dialog->Action() == aaNone ? aaAbort : dialog->Action();
  // The caller's alias changes for a rename only; after the other answers it still holds the value
  // passed in.
  if (action == aaRename)
    alias = dialog->Alias();
  return action;
}
