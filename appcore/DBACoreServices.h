#pragma once

#include "foundation/core/CoreDataAccess.h"
#include "platform/rtl/SysUtils.h"

#include <QString>

#include <functional>

class TManagerDatabase;
class TCoreService;

using TCoreServiceEvent = std::function<void(TCoreService *sender)>;
using TServiceMessageEvent =
    std::function<void(TCoreService *sender, const QString &text, TServiceMessageStatus status)>;
using TServiceMessageCountEvent = std::function<void(TCoreService *sender, int count)>;
using TServiceCanStopEvent = std::function<void(TCoreService *sender, bool &canStop)>;
using TServiceErrorEvent = std::function<void(TCoreService *sender, const Exception &error)>;
// (identifier, built-in text) -> the text to show.
using TServiceLocalFunc = std::function<QString(const QString &ident, const QString &builtIn)>;

// The base of the server maintenance services (analyze, check, repair,
// optimize, truncate, backup and restore of tables, engine changes, dumps
// and restores, loading and saving table data): the run protocol of
// preparation, start message, the work, end message and clean-up, with every
// step's failure reported to OnError and as a localized error message.
class TCoreService {
public:
  TCoreService();
  virtual ~TCoreService();
  TCoreService(const TCoreService &) = delete;
  TCoreService &operator=(const TCoreService &) = delete;

  // Runs the service. A failure of the work propagates only with
  // RaiseError, after the clean-up step has run.
  void Execute();
  // The localizer's text when LocalFunc is set, else the built-in text.
  QString GetLocStr(const QString &ident, const QString &builtIn) const;
  // Passes the text to OnServiceMessage, then to OnOutputMessage.
  void DoMessage(const QString &text, TServiceMessageStatus status);

  bool CloseAfter() const { return FCloseAfter; }
  void SetCloseAfter(bool value) { FCloseAfter = value; }
  bool RaiseError() const { return FRaiseError; }
  void SetRaiseError(bool value) { FRaiseError = value; }
  bool Success() const { return FSuccess; }
  bool Ready() { return GetReady(); }
  int MessageCount() { return GetMessageCount(); }
  TManagerDatabase *ManagerDatabase() const { return FManagerDatabase; }

  TCoreServiceEvent OnBeforeExecute;
  TCoreServiceEvent OnAfterExecute;
  TServiceMessageEvent OnServiceMessage;
  TServiceMessageEvent OnOutputMessage;
  TServiceMessageCountEvent OnMessageCount;
  TServiceLocalFunc LocalFunc;
  TServiceCanStopEvent OnCanStop;
  TServiceErrorEvent OnError;

  // --- virtual operations, in slot order
  virtual int GetMessageCount() = 0;
  virtual bool GetReady();
  virtual QString GetStartMessage();
  virtual QString GetEndMessage();
  virtual void DoAfterExecute();
  virtual bool CanStop();
  virtual void DoBeforeExecute();
  virtual void DoError(const Exception &error);
  // The work itself.
  virtual void DoExecute() = 0;
  virtual void SetManagerDatabase(TManagerDatabase *database);
  // The status of the start and end messages.
  virtual TServiceMessageStatus GetInfoStatus();

protected:
  // A step whose failure the service reports itself ends the run as failed.
  void SetSuccess(bool value) { FSuccess = value; }

private:
  // "Failed: " + the text, as an error message.
  void ReportFailure(const QString &text);
  // Runs the clean-up; its failure is reported and the run becomes failed.
  void RunAfterStep();

  bool FCloseAfter = false;
  bool FRaiseError = false;
  TManagerDatabase *FManagerDatabase = nullptr;
  bool FSuccess = false;
};
