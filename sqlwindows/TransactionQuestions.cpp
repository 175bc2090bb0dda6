/*
 * Asks the user before a transaction ends and keeps the choice to stop asking in the application
 * settings; the commit or rollback itself is left to the caller.
 */
#include "sqlwindows/TransactionQuestions.h"

#include "appcore/BaseAppSettings.h"
#include "appcore/EnvironmentOptions.h"
#include "foundation/forms/krDialogs.h"
#include "foundation/localization/MessageStrings.h"

bool ConfirmTransactionEnd(bool Commit) {
  TBaseAppSettings *settings = GetAppSettings();
  const auto member = Commit ? AppOptionTypes::etcTranCommit : AppOptionTypes::etcTranRollback;
  // Without a settings object the question is asked every time, since there is nowhere to read or
  // keep the choice.
  if (settings && !(settings->Confirmations()->TranConfirmations() & member))
    return true;
  bool withoutQuestions = false;
  const int answer = MessageDlgCheck(
      Commit ? GetMessageString(QStringLiteral("sCommitTransaction"),
                                QStringLiteral("Commit transaction?"))
             : GetMessageString(QStringLiteral("sRollbackTransaction"),
                                QStringLiteral("Rollback transaction?")),
      mtConfirmation, mbYesNo, QString(),
      Commit ? GetMessageString(QStringLiteral("sCommitWoQuestions"),
                                QStringLiteral("Commit without confirmation"))
             : GetMessageString(QStringLiteral("sRollbackWoQuestions"),
                                QStringLiteral("Rollback without confirmation")),
      withoutQuestions);
  if (withoutQuestions && settings) {
    // Only this command's flag is cleared: switching off the commit question leaves the rollback
    // question as it was.
    AppOptionTypes::TEnvTranConfirms kept = settings->Confirmations()->TranConfirmations();
    kept.setFlag(member, false);
    settings->Confirmations()->SetTranConfirmations(kept);
  }
  // Closing the dialog any way other than with Yes keeps the transaction open.
  return answer == mrYes;
}
