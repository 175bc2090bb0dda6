/*
 * Turns an exception that escapes an event handler into one message for the user. notify catches
 * it, HandleException drops EAbort and moves the text to the window thread, and ShowException
 * picks the error box or standard error by FShowing and FEnding, which only that thread touches,
 * so they need no lock.
 */
#include "app/Application.h"

#include "frames/CommonFunx.h"
#include "platform/rtl/SysUtils.h"
#include "platform/ui/FileDialogs.h"

#include <QMetaObject>
#include <QTextStream>
#include <QThread>

TTessalyApplication::TTessalyApplication(int &argc, char **argv) : QApplication(argc, argv) {
  connect(this, &QCoreApplication::aboutToQuit, this, [this] { FEnding = true; });
  SetApplicationExceptionHandler(
      [this](QObject *sender, std::exception_ptr error) { HandleException(sender, error); });
  TypeFilesByNameInEveryFileDialog();
}

TTessalyApplication::~TTessalyApplication() {
  // The installed handler captures this, so it must be gone before the object is.
  SetApplicationExceptionHandler(nullptr);
}

bool TTessalyApplication::notify(QObject *receiver, QEvent *event) {
  std::exception_ptr error;
  try {
    return QApplication::notify(receiver, event);
  } catch (...) {
    error = std::current_exception();
  }
  // The box runs outside the catch block: its own events may raise again.
  HandleException(receiver, error);
  return false;
}

void TTessalyApplication::HandleException(QObject *sender, std::exception_ptr error) {
  Q_UNUSED(sender);
  if (!error)
    return;
  try {
    std::rethrow_exception(error);
  } catch (const EAbort &) {
    return;
  } catch (...) {
  }
  const QString message = ExceptionMessage(error);
  if (QThread::currentThread() != thread()) {
    // The text is already extracted, so only a string crosses threads; the failing thread goes on
    // without waiting.
    QMetaObject::invokeMethod(
        this, [this, message] { ShowException(message); }, Qt::QueuedConnection);
    return;
  }
  ShowException(message);
}

void TTessalyApplication::ShowException(const QString &message) {
  if (FShowing || FEnding || closingDown()) {
    QTextStream(stderr) << message << Qt::endl;
    return;
  }
  FShowing = true;
  try {
    ShowErrorBox(message);
  } catch (...) {
    QTextStream(stderr) << message << Qt::endl;
  }
  // Also reached when the box itself threw; otherwise every later error would go to standard error
  // only.
  FShowing = false;
}
