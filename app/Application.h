#pragma once

// The program's application object. An error that escapes the handler of an
// event (a menu command, a button, a key, a timer) is caught where the event
// is dispatched and shown in the program's error box; the program goes on.
// The object is also the application's exception handler that the lower
// folders reach through HandleApplicationException.

#include <QApplication>
#include <QString>

#include <exception>

class TTessalyApplication : public QApplication {
  Q_OBJECT
public:
  TTessalyApplication(int &argc, char **argv);
  ~TTessalyApplication() override;

  bool notify(QObject *receiver, QEvent *event) override;

  // Shows the error in the error box (EAbort stays silent). An error of
  // another thread is shown on the window thread, later. While a box of the
  // handler is up, and once the program is ending, an error is only written
  // to the standard error output.
  void HandleException(QObject *sender, std::exception_ptr error);

private:
  void ShowException(const QString &message);

  bool FShowing = false;
  bool FEnding = false;
};
