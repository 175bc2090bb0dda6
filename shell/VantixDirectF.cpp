/*
 * Shows a news document in a child window: the controller hands over a file, LoadContent matches
 * its body to the active theme, splits it into HTML and parts, and the browser serves these from
 * memory. User actions go the other way, from the buttons and poll settings to the controller,
 * each time only if one is set. A stacked widget switches between the page and a waiting frame
 * while the controls are locked. The window owns the file it shows and deletes it when replaced or
 * destroyed. Closing must clear the controller pointer before reporting, as the controller may go
 * away during that call.
 */
#include "shell/VantixDirectF.h"

#include "appcore/BaseAppSettings.h"
#include "appcore/AppearanceOptions.h"
#include "foundation/localization/MessageStrings.h"
#include "platform/ui/MdiArea.h"
#include "shell/MainEntryPoints.h"
#include "shell/WaitingFm.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QDesktopServices>
#include <QDir>
#include <QFile>
#include <QHBoxLayout>
#include <QImage>
#include <QLabel>
#include <QMdiSubWindow>
#include <QProgressBar>
#include <QPushButton>
#include <QSpinBox>
#include <QStackedWidget>
#include <QStatusBar>
#include <QTemporaryFile>
#include <QTextDocument>
#include <QUrl>
#include <QVBoxLayout>

namespace {

QString Msg(const char *key, const char *text) {
  return GetMessageString(QLatin1String(key), QLatin1String(text));
}

// Holds the window built last. The QPointer turns null by itself once that window is gone, so
// callers must test the result.
QPointer<TfmVantixDirect> &TheNewsWindow() {
  static QPointer<TfmVantixDirect> window;
  return window;
}

const QUrl kIndexUrl(QStringLiteral("mhtml:index.html"));

// Without settings, or with a theme name other than exactly "Dark", the light look applies.
bool ActiveThemeIsDark() {
  TBaseAppSettings *settings = GetAppSettings();
  return settings && settings->Appearance()->Theme() == QLatin1String("Dark");
}

} // namespace

// --- the browser -------------------------------------------------------------------------

TNewsBrowser::TNewsBrowser(QWidget *parent) : QTextBrowser(parent) {
  // With this off the browser only emits anchorClicked, and the handler below decides where each
  // link leads.
  setOpenLinks(false);
  connect(this, &QTextBrowser::anchorClicked, this, [this](const QUrl &url) {
    // Web and mail links go to the desktop. Links inside the document stay here:
    // "mhtml:index.html#top" scrolls, "mhtml:more.html" is looked up among the parts. Links with
    // another scheme, such as "file:", match neither branch and do nothing.
    if (url.scheme() == QLatin1String("https") || url.scheme() == QLatin1String("http") ||
        url.scheme() == QLatin1String("mailto")) {
      QDesktopServices::openUrl(url);
    } else if (url.scheme() == kIndexUrl.scheme() || url.isRelative()) {
      if (url.hasFragment() && url.path() == kIndexUrl.path())
        scrollToAnchor(url.fragment());
      else
        setSource(kIndexUrl.resolved(url));
    }
  });
}

void TNewsBrowser::ShowDocument(const TMhtmlDocument &document) {
  // Must be stored before setSource, which calls loadResource at once and reads from it.
  FDocument = document;
  clearHistory();
  // The same address again would not be read anew.
  setSource(QUrl());
  setSource(kIndexUrl, QTextDocument::HtmlResource);
}

QVariant TNewsBrowser::loadResource(int type, const QUrl &name) {
  // Only the document's own parts: the base would read local files.
  if (name == kIndexUrl)
    return FDocument.Html;
  // Parts are keyed by location or "cid:" address. A name resolved against the index page loses
  // its scheme first: "mhtml:img/a.png" is looked up as "img/a.png", while "cid:logo" stays whole.
  QString key = name.toString();
  if (name.scheme() == kIndexUrl.scheme())
    key = name.path();
  auto found = FDocument.Resources.constFind(key);
  if (found == FDocument.Resources.constEnd()) {
    // A relative reference to a part stored under its full address.
    for (auto it = FDocument.Resources.constBegin(); it != FDocument.Resources.constEnd(); ++it)
      if (!key.isEmpty() && it.key().endsWith(QLatin1Char('/') + key)) {
        // The added slash makes only whole path segments match: "a.png" finds a key ending in
        // "/a.png" but not one ending in "/data.png".
        found = it;
        break;
      }
  }
  if (found == FDocument.Resources.constEnd())
    return QVariant();
  // The requested type, not the part's own header, decides the conversion: images are decoded from
  // the bytes, anything else is read as UTF-8 text.
  if (type == QTextDocument::ImageResource)
    return QImage::fromData(found.value());
  return QString::fromUtf8(found.value());
}

// --- the window --------------------------------------------------------------------------

TfmVantixDirect::TfmVantixDirect(QWidget *owner) : TfmBaseChild(owner) {
  setObjectName(QStringLiteral("fmVantixDirect"));
  setWindowTitle(Msg("sVantixDirect", "Kestrum Direct"));
  SetObjectName(windowTitle());

  auto *top = new QWidget;
  top->setObjectName(QStringLiteral("paTop"));
  FchAutoPoll =
      new QCheckBox(Msg("sAutoPollNetwork", "Automatically poll network in interval (in days)"));
  FchAutoPoll->setObjectName(QStringLiteral("chAutoPoll"));
  FedPollInterval = new QSpinBox;
  FedPollInterval->setObjectName(QStringLiteral("edPollInterval"));
  FedPollInterval->setRange(1, 30);
  FedPollInterval->setValue(7);
  FsbuUpdate = new QPushButton(Msg("sUpdate", "Update"));
  FsbuUpdate->setObjectName(QStringLiteral("sbuUpdate"));
  FbuBack = new QPushButton(Msg("sBack", "Back"));
  FbuBack->setObjectName(QStringLiteral("buBack"));
  FbuNext = new QPushButton(Msg("sNext", "Next"));
  FbuNext->setObjectName(QStringLiteral("buNext"));
  FbuBack->setEnabled(false);
  FbuNext->setEnabled(false);
  auto *topLayout = new QHBoxLayout(top);
  topLayout->addWidget(FchAutoPoll);
  topLayout->addWidget(FedPollInterval);
  topLayout->addWidget(FsbuUpdate);
  topLayout->addStretch(1);
  topLayout->addWidget(FbuBack);
  topLayout->addWidget(FbuNext);

  FPages = new QStackedWidget;
  FPages->setObjectName(QStringLiteral("pcMain"));
  FwbExplorer = new TNewsBrowser;
  FwbExplorer->setObjectName(QStringLiteral("wbExplorer"));
  FfmWaiting = new TWaitingFrame;
  FfmWaiting->setObjectName(QStringLiteral("fmWaiting"));
  FfmWaiting->SetStoppable(true);
  FPages->addWidget(FwbExplorer);
  FPages->addWidget(FfmWaiting);

  auto *status = new QStatusBar;
  status->setObjectName(QStringLiteral("StatusBar"));
  status->setSizeGripEnabled(false);
  FStatusText = new QLabel;
  FProgressBar = new QProgressBar;
  FProgressBar->setObjectName(QStringLiteral("ProgressBar"));
  FProgressBar->setMaximumWidth(200);
  FProgressBar->setTextVisible(false);
  FProgressBar->hide();
  status->addWidget(FStatusText, 1);
  status->addPermanentWidget(FProgressBar);

  auto *layout = new QVBoxLayout(ClientArea());
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(0);
  layout->addWidget(top);
  layout->addWidget(FPages, 1);
  layout->addWidget(status);

  connect(FchAutoPoll, &QCheckBox::toggled, this, [this](bool on) {
    // The interval can be edited only while polling is on and the controls are not locked by
    // waiting.
    FedPollInterval->setEnabled(on && FchAutoPoll->isEnabled());
    if (FController)
      FController->SetAutoPoll(on);
  });
  connect(FedPollInterval, &QSpinBox::valueChanged, this, [this](int days) {
    if (FController)
      FController->SetPollInterval(days);
  });
  connect(FsbuUpdate, &QPushButton::clicked, this, [this] {
    if (FController)
      FController->Update();
  });
  connect(FbuBack, &QPushButton::clicked, this, [this] {
    if (FController)
      FController->NavigateBack();
  });
  connect(FbuNext, &QPushButton::clicked, this, [this] {
    if (FController)
      FController->NavigateForward();
  });
  connect(FwbExplorer, &QTextBrowser::backwardAvailable, FbuBack, &QWidget::setEnabled);
  connect(FwbExplorer, &QTextBrowser::forwardAvailable, FbuNext, &QWidget::setEnabled);
  // With no controller to end the wait, the window leaves the waiting page itself.
  FfmWaiting->OnCancel = [this](TWaitingFrame *) {
    if (FController)
      FController->Cancel();
    else
      StopWaiting();
  };

  FIsDarkTheme = ActiveThemeIsDark();
  resize(760, 560);
  TheNewsWindow() = this;
}

TfmVantixDirect::~TfmVantixDirect() {
  // A window built later may have taken the slot, and its entry must survive.
  if (TheNewsWindow() == this)
    TheNewsWindow() = nullptr;
  if (!FContentFileName.isEmpty())
    QFile::remove(FContentFileName);
  // After an accepted close the pointer is already null, so FormClosed is not called a second time
  // from here.
  if (FController)
    FController->FormClosed();
}

TfmVantixDirect *TfmVantixDirect::Instance() {
  return TheNewsWindow();
}

void TfmVantixDirect::SetPollSettings(bool autoPoll, int days) {
  // Stored settings are put in without signals, otherwise they would be sent back to the
  // controller as user changes. The toggled handler is silent too, hence the explicit setEnabled
  // below. Days are clamped: 0 becomes 1, 45 becomes 30.
  QSignalBlocker blockCheck(FchAutoPoll);
  QSignalBlocker blockSpin(FedPollInterval);
  FchAutoPoll->setChecked(autoPoll);
  FedPollInterval->setValue(qBound(1, days, 30));
  FedPollInterval->setEnabled(autoPoll && FchAutoPoll->isEnabled());
}

// Takes over the given file. If it cannot be read, the page and file shown before stay as they
// are.
void TfmVantixDirect::LoadContent(const QString &fileName) {
  QFile source(fileName);
  if (!source.open(QIODevice::ReadOnly))
    return;
  QByteArray document = source.readAll();
  source.close();
  QString shown = fileName;
  if (FIsDarkTheme || !document.left(2048).contains("<body class=\"light\">")) {
    // A copy in the active theme replaces the source.
    document = SwitchBodyTheme(document, FIsDarkTheme);
    // Auto-removal is off because the copy must outlive this function; the window deletes it
    // later. If writing fails, the source stays the window's file, while the switched document in
    // memory is still displayed.
    QTemporaryFile copy(QDir::tempPath() + QStringLiteral("/vantixdirect_XXXXXX.mht"));
    copy.setAutoRemove(false);
    if (copy.open() && copy.write(document) == document.size()) {
      shown = copy.fileName();
      if (shown != fileName)
        QFile::remove(fileName);
    } else {
      copy.remove();
    }
  }
  if (!FContentFileName.isEmpty() && FContentFileName != shown)
    QFile::remove(FContentFileName);
  // The argument may be FContentFileName itself, as on a theme change, so fileName must not be
  // used after this assignment.
  FContentFileName = shown;
  FwbExplorer->ShowDocument(ParseMhtml(document));
}

void TfmVantixDirect::ApplyActiveScheme(QObject *component) {
  TfmBaseChild::ApplyActiveScheme(component);
  const bool dark = ActiveThemeIsDark();
  // An unchanged theme needs no reload, which would take the reader back to the index page.
  if (dark == FIsDarkTheme)
    return;
  FIsDarkTheme = dark;
  if (!FContentFileName.isEmpty() && QFile::exists(FContentFileName))
    LoadContent(FContentFileName);
}

bool TfmVantixDirect::Waiting() const {
  return FPages->currentWidget() == FfmWaiting;
}

void TfmVantixDirect::SetControlsEnabled(bool on) {
  for (QWidget *control : {static_cast<QWidget *>(FchAutoPoll), static_cast<QWidget *>(FsbuUpdate)})
    control->setEnabled(on);
  FedPollInterval->setEnabled(on && FchAutoPoll->isChecked());
  // The browser's history is asked again, so unlocking does not enable a button that leads
  // nowhere.
  FbuBack->setEnabled(on && FwbExplorer->isBackwardAvailable());
  FbuNext->setEnabled(on && FwbExplorer->isForwardAvailable());
}

void TfmVantixDirect::StartWaiting(const QString &message) {
  FPages->setCurrentWidget(FfmWaiting);
  FfmWaiting->Start(message);
  SetControlsEnabled(false);
}

void TfmVantixDirect::StopWaiting() {
  FfmWaiting->Stop();
  FPages->setCurrentWidget(FwbExplorer);
  SetControlsEnabled(true);
}

// For an unknown size, 1,000,000 bytes received show as a fifth of 5,000,000; at 6,000,000 the
// maximum moves to 6,050,000, so the bar stays just short of full. Both values are capped because
// the progress bar takes int.
void TfmVantixDirect::ShowProgress(qint64 received, qint64 total) {
  // An unknown size still gives the bar room to move.
  const qint64 maximum = total > 0 ? total : qMax<qint64>(received + 50000, 5000000);
  FProgressBar->setMaximum(int(qMin<qint64>(maximum, INT_MAX)));
  FProgressBar->setValue(int(qMin<qint64>(received, INT_MAX)));
  FProgressBar->show();
}

void TfmVantixDirect::HideProgress() {
  FProgressBar->hide();
}

void TfmVantixDirect::SetStatusText(const QString &text) {
  FStatusText->setText(text);
}

void TfmVantixDirect::GoBack() {
  FwbExplorer->backward();
}

void TfmVantixDirect::GoForward() {
  FwbExplorer->forward();
}

void TfmVantixDirect::ShowWindow() {
  // Inside an MDI area the surrounding subwindow must be shown and activated too, as showing the
  // inner widget alone would not bring it forward.
  if (QMdiSubWindow *sub = SubWindow()) {
    sub->show();
    if (sub->mdiArea())
      sub->mdiArea()->setActiveSubWindow(sub);
  }
  show();
}

void TfmVantixDirect::closeEvent(QCloseEvent *event) {
  // The base class decides first; a refused close leaves the controller attached.
  TfmBaseChild::closeEvent(event);
  if (event->isAccepted() && FController) {
    TVantixDirectController *controller = FController;
    FController = nullptr;
    controller->FormClosed();
  }
}

void RegisterNewsWindow() {
  MainEntryPoints().ShowNews = [](bool force) { ShowVantixDirect(force); };
}
