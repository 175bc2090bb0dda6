#include "appcore/DBACoreServices.h"

TCoreService::TCoreService() = default;
TCoreService::~TCoreService() = default;

QString TCoreService::GetLocStr(const QString &ident, const QString &builtIn) const {
  return LocalFunc ? LocalFunc(ident, builtIn) : builtIn;
}

void TCoreService::DoMessage(const QString &text, TServiceMessageStatus status) {
  if (OnServiceMessage)
    OnServiceMessage(this, text, status);
  if (OnOutputMessage)
    OnOutputMessage(this, text, status);
}

bool TCoreService::GetReady() {
  return true;
}

QString TCoreService::GetStartMessage() {
  return GetLocStr(QStringLiteral("sOperationStarted"), QStringLiteral("Operation started!"));
}

QString TCoreService::GetEndMessage() {
  return GetLocStr(QStringLiteral("sEndOfOperation"), QStringLiteral("End of operation!"));
}

void TCoreService::DoAfterExecute() {
  if (OnAfterExecute)
    OnAfterExecute(this);
}

bool TCoreService::CanStop() {
  bool canStop = false;
  if (OnCanStop)
    OnCanStop(this, canStop);
  return canStop;
}

void TCoreService::DoBeforeExecute() {
  if (OnBeforeExecute)
    OnBeforeExecute(this);
}

void TCoreService::DoError(const Exception &error) {
  if (OnError)
    OnError(this, error);
}

void TCoreService::SetManagerDatabase(TManagerDatabase *database) {
  FManagerDatabase = database;
}

TServiceMessageStatus TCoreService::GetInfoStatus() {
  return smsInfo;
}

void TCoreService::ReportFailure(const QString &text) {
  DoMessage(GetLocStr(QStringLiteral("sFailed"), QStringLiteral("Failed")) + QStringLiteral(": ") +
                text,
            smsError);
}

void TCoreService::RunAfterStep() {
  try {
    DoAfterExecute();
  } catch (const Exception &e) {
    DoError(e);
    DoMessage(e.Message(), smsError);
    FSuccess = false;
  }
}

void TCoreService::Execute() {
  FSuccess = false;
  if (!GetReady()) {
    ReportFailure(GetLocStr(QStringLiteral("sCouldNotPrepare"),
                            QStringLiteral("Could not prepare the service!")));
    return;
  }
  if (CanStop())
    return;
  try {
    DoBeforeExecute();
  } catch (const Exception &e) {
    DoError(e);
    DoMessage(e.Message(), smsError);
    FSuccess = false;
    return;
  }
  if (CanStop())
    return;
  const QString startMessage = GetStartMessage();
  if (!startMessage.isEmpty())
    DoMessage(startMessage, GetInfoStatus());
  FSuccess = true;
  try {
    DoExecute();
  } catch (const Exception &e) {
    DoError(e);
    FSuccess = false;
    ReportFailure(e.Message());
    if (FRaiseError) {
      // The clean-up still runs (it closes what the work opened); then the
      // caller gets the work's own error.
      RunAfterStep();
      throw;
    }
  }
  const QString endMessage = GetEndMessage();
  if (!endMessage.isEmpty())
    DoMessage(endMessage, GetInfoStatus());
  RunAfterStep();
}
