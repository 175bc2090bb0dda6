#pragma once

#include "shell/BaseChildF.h"
#include "shell/VantixDirect.h"

#include <QTextBrowser>

class QCheckBox;
class QLabel;
class QProgressBar;
class QPushButton;
class QSpinBox;
class QStackedWidget;
class TWaitingFrame;

// Shows an MHTML news document: its HTML part and the parts it refers to.
// Nothing else is loaded, neither local files nor remote addresses; web
// links open in the desktop's browser.
class TNewsBrowser : public QTextBrowser {
  Q_OBJECT
public:
  explicit TNewsBrowser(QWidget *parent = nullptr);
  void ShowDocument(const TMhtmlDocument &document);
  QVariant loadResource(int type, const QUrl &name) override;

private:
  TMhtmlDocument FDocument;
};

// The news window "Kestrum Direct".
class TfmVantixDirect : public TfmBaseChild {
  Q_OBJECT
public:
  explicit TfmVantixDirect(QWidget *owner = nullptr);
  ~TfmVantixDirect() override;

  int ObjectType() const override { return 23; }
  bool CloseWhenDBDisconnect() const override { return false; }
  void ApplyActiveScheme(QObject *component) override;

  static TfmVantixDirect *Instance();
  TVantixDirectController *Controller() const { return FController; }
  void SetController(TVantixDirectController *controller) { FController = controller; }

  void SetPollSettings(bool autoPoll, int days);
  // Shows a prepared document in the active theme; a themed copy replaces it.
  void LoadContent(const QString &fileName);
  void StartWaiting(const QString &message);
  void StopWaiting();
  // Message 1800 of the download thread.
  void ShowProgress(qint64 received, qint64 total);
  void HideProgress();
  void SetStatusText(const QString &text);
  void GoBack();
  void GoForward();
  void ShowWindow();

  QString ContentFileName() const { return FContentFileName; }
  bool IsDarkTheme() const { return FIsDarkTheme; }
  QCheckBox *chAutoPoll() const { return FchAutoPoll; }
  QSpinBox *edPollInterval() const { return FedPollInterval; }
  QPushButton *sbuUpdate() const { return FsbuUpdate; }
  QPushButton *buBack() const { return FbuBack; }
  QPushButton *buNext() const { return FbuNext; }
  QProgressBar *ProgressBar() const { return FProgressBar; }
  QLabel *StatusText() const { return FStatusText; }
  TNewsBrowser *wbExplorer() const { return FwbExplorer; }
  TWaitingFrame *fmWaiting() const { return FfmWaiting; }
  bool Waiting() const;

protected:
  void closeEvent(QCloseEvent *event) override;

private:
  void SetControlsEnabled(bool on);

  QPointer<TVantixDirectController> FController;
  QString FContentFileName;
  bool FIsDarkTheme = false;
  QCheckBox *FchAutoPoll;
  QSpinBox *FedPollInterval;
  QPushButton *FsbuUpdate;
  QPushButton *FbuBack;
  QPushButton *FbuNext;
  QStackedWidget *FPages;
  TNewsBrowser *FwbExplorer;
  TWaitingFrame *FfmWaiting;
  QLabel *FStatusText;
  QProgressBar *FProgressBar;
};

// Binds the main window's news command to the window.
void RegisterNewsWindow();
