/*
 * Shows the single start-up window and lets the start-up code drive it through free functions.
 * They all reach the window through the guarded pointer in Splash(), so ShowSplash must come
 * first: a step or a step count given earlier is lost. ShowSplash creates, fills, centres and
 * paints the window, SetCaptionCount then sets the gauge's length, SplashStep moves it on and
 * HideSplash frees the window. Painting is forced at several points, because the start-up code may
 * run for long without an event loop. A timer inside the window brings up the Close button.
 */
#include "shell/BaseSplashF.h"

#include "appcore/BaseAppSettings.h"
#include "appcore/BaseClassFactory.h"
#include "appcore/BaseServer.h"
#include "foundation/localization/MessageStrings.h"
#include "foundation/storage/VersionRegUtils.h"
#include "platform/rtl/SysUtils.h"
#include "platform/ui/ImageList.h"

#include <QApplication>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QScreen>
#include <QVBoxLayout>

namespace {

// The QPointer turns null by itself when the window is destroyed by other means, so a null test is
// enough for the callers.
QPointer<TfmBaseSplash> &Splash() {
  static QPointer<TfmBaseSplash> splash;
  return splash;
}

// The program's splash class, as the class factory answers; the base
// window when the factory has none.
TfmBaseSplash *CreateSplash() {
  // An EClassFactoryError counts as no answer, like a null result: both end at the base window, so
  // a missing splash class does not stop the start-up. Other exceptions pass through.
  if (TBaseClassFactory *factory = ClassFactory()) {
    try {
      if (TfmBaseSplash *splash = factory->CreateSplashForm(qApp))
        return splash;
    } catch (const EClassFactoryError &) {
    }
  }
  return new TfmBaseSplash;
}

QString ProductName() {
  if (TBaseServer *server = GetServerKind())
    if (const QString name = server->GetProductName(); !name.isEmpty())
      return name;
  return QCoreApplication::applicationName();
}

} // namespace

// The child widgets are made without a parent. They become children of this window when their
// layouts join its own layout further down, and are deleted with it from then on.
TfmBaseSplash::TfmBaseSplash(QObject *owner)
    : TBaseForm(qobject_cast<QWidget *>(owner)), FimSplash(new QLabel), FlaProduct(new QLabel),
      FgaCaption(new QProgressBar), FlaGauge(new QLabel), FlaVersion(new QLabel),
      FlaVersionNum(new QLabel), FlaFirm(new QLabel), FbnClose(new QPushButton) {
  setObjectName(QStringLiteral("fmSplash"));
  setWindowFlags(Qt::SplashScreen | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint);
  // The picture is drawn for a light page: the same in either skin.
  QPalette page = palette();
  page.setColor(QPalette::Window, Qt::white);
  page.setColor(QPalette::WindowText, Qt::black);
  setPalette(page);
  setAutoFillBackground(true);

  FimSplash->setObjectName(QStringLiteral("imSplash"));
  FimSplash->setPixmap(LoadResourcePixmap(QStringLiteral("SPLASH")));
  FimSplash->setAlignment(Qt::AlignCenter);
  FlaProduct->setObjectName(QStringLiteral("laProduct"));
  QFont big = font();
  // Scaled from the window's font: 10 pt becomes 22 pt.
  big.setPointSizeF(big.pointSizeF() * 2.2);
  big.setBold(true);
  FlaProduct->setFont(big);
  FlaProduct->setStyleSheet(QStringLiteral("color: white; background: transparent;"));
  FlaProduct->setAlignment(Qt::AlignLeft | Qt::AlignBottom);

  FgaCaption->setObjectName(QStringLiteral("gaCaption"));
  // Five steps until SetCaptionCount sets another maximum. QProgressBar ignores a value above its
  // maximum, so a sixth SplashStep would leave the bar at 5.
  FgaCaption->setRange(0, 5);
  FgaCaption->setValue(0);
  FgaCaption->setTextVisible(false);
  FgaCaption->setFixedHeight(6);
  FlaGauge->setObjectName(QStringLiteral("laGauge"));
  FlaVersion->setObjectName(QStringLiteral("laVersion"));
  FlaVersion->setText(QStringLiteral("Version:"));
  FlaVersionNum->setObjectName(QStringLiteral("laVersionNum"));
  FlaFirm->setObjectName(QStringLiteral("laFirm"));
  FlaFirm->setStyleSheet(QStringLiteral("color: #333333;"));
  FbnClose->setObjectName(QStringLiteral("bnClose"));
  FbnClose->setText(QStringLiteral("Close"));
  FbnClose->hide();
  FbnClose->setEnabled(false);
  connect(FbnClose, &QPushButton::clicked, this, &TfmBaseSplash::bnCloseClick);

  // The product name lies on the picture's lower left.
  auto *picture = new QGridLayout;
  picture->setContentsMargins(0, 0, 0, 0);
  picture->addWidget(FimSplash, 0, 0);
  auto *productMargin = new QVBoxLayout;
  productMargin->setContentsMargins(24, 0, 24, 20);
  productMargin->addStretch(1);
  productMargin->addWidget(FlaProduct);
  // Goes into the same grid cell as the picture, so the two overlap; the stretch above the label
  // pushes it to the bottom.
  picture->addLayout(productMargin, 0, 0);

  auto *version = new QHBoxLayout;
  version->addWidget(FlaVersion);
  version->addWidget(FlaVersionNum);
  version->addStretch(1);
  version->addWidget(FbnClose);
  auto *texts = new QVBoxLayout;
  texts->setContentsMargins(24, 10, 24, 12);
  texts->setSpacing(4);
  texts->addLayout(version);
  texts->addWidget(FlaFirm);
  texts->addWidget(FlaGauge);
  auto *layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(0);
  layout->addLayout(picture);
  layout->addWidget(FgaCaption);
  layout->addLayout(texts);

  // The timer repeats, but tmSplashTimer stops it at the first tick. The 20 seconds hold only
  // until Prepare sets the caller's delay.
  FtmSplash.setSingleShot(false);
  FtmSplash.setInterval(20000);
  connect(&FtmSplash, &QTimer::timeout, this, &TfmBaseSplash::tmSplashTimer);
  FtmSplash.start();
}

QColor TfmBaseSplash::GetGaugeColor() const {
  return palette().color(QPalette::Highlight);
}

// Must run after construction: GetGaugeColor is virtual, and a call from the constructor would
// miss an override in a derived class. Restarting the timer counts the delay from here. The size
// is adjusted after the texts are set, since ShowSplash centres the window by it.
void TfmBaseSplash::Prepare(int closeButtonDelay) {
  FtmSplash.setInterval(closeButtonDelay);
  FtmSplash.start();
  FgaCaption->setStyleSheet(QStringLiteral("QProgressBar { border: none; background: %1; }"
                                           "QProgressBar::chunk { background: white; }")
                                .arg(GetGaugeColor().name()));
  FlaProduct->setText(ProductName());
  FlaVersion->setText(GetMessageString(QStringLiteral("sVersion"), QStringLiteral("Version:")));
  FlaVersionNum->setText(GetVersionText());
  FlaFirm->setText(GetLegalNotice());
  adjustSize();
}

// Runs only when events are processed, so a start-up step that blocks the thread also holds back
// the button.
void TfmBaseSplash::tmSplashTimer() {
  FtmSplash.stop();
  FbnClose->setEnabled(true);
  FbnClose->show();
  raise();
}

// The handler runs while the window is still open and must not delete it, because close() follows
// on the same object.
void TfmBaseSplash::bnCloseClick() {
  if (OnSplashClose)
    OnSplashClose(this);
  close();
}

QString GetVersionText(quint16 major, quint16 minor, quint16 release, quint16 build,
                       const QString &fileVersion) {
  // Version 5.2.1 with build 120 gives "5.2.1"; with build 99 the file version text is returned
  // unchanged.
  if (build >= 100)
    return Format(QStringLiteral("%u.%u.%u"),
                  {unsigned(major), unsigned(minor), unsigned(release)});
  return fileVersion;
}

QString GetVersionText() {
  quint16 major, minor, release, build;
  GetAppVersionNumbers(major, minor, release, build);
  return GetVersionText(major, minor, release, build, GetAppFileVersion());
}

QString GetLegalNotice(const QString &copyright) {
  QString notice = copyright;
  const int cut = static_cast<int>(notice.indexOf(QLatin1String(" All rights reserved")));
  if (cut >= 0)
    notice = notice.left(cut);
  return notice + QStringLiteral("  ") +
         GetMessageString(QStringLiteral("sAllRigtsRes"), QStringLiteral("All rights reserved."));
}

QString GetLegalNotice() {
  return GetLegalNotice(GetAppCopyright());
}

TfmBaseSplash *SplashForm() {
  return Splash();
}

void ShowSplash(int closeButtonDelay) {
  if (TfmBaseSplash *existing = Splash()) {
    // The new delay is ignored here: the existing window keeps its timer, texts and position.
    existing->raise();
    return;
  }
  TfmBaseSplash *splash = CreateSplash();
  splash->AfterConstruction();
  // Registered only after AfterConstruction, so a step reported from within it finds no window.
  Splash() = splash;
  splash->Prepare(closeButtonDelay);
  QScreen *screen = QGuiApplication::primaryScreen();
  const QList<QScreen *> screens = QGuiApplication::screens();
  if (TBaseAppSettings *settings = GetAppSettings()) {
    // An index outside the list, such as 2 with two screens, leaves the primary screen chosen.
    const int monitor = settings->LastMonitor();
    if (monitor >= 0 && monitor < screens.size())
      screen = screens.at(monitor);
  }
  if (screen) {
    const QRect work = screen->availableGeometry();
    // For a work area of 1920 by 1040 at 0,0 and a window of 600 by 400, the centre 959,519 gives
    // the corner 659,319.
    QPoint topLeft = work.center() - QPoint(splash->width() / 2, splash->height() / 2);
    topLeft.setX(std::max(topLeft.x(), 0));
    topLeft.setY(std::max(topLeft.y(), 0));
    splash->move(topLeft);
  }
  splash->show();
  // Painted at once, then pending window events are handled, so the window appears before the
  // start-up goes on. User input is held back, so no click is acted on halfway through.
  splash->repaint();
  QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
}

void SetCaptionCount(int count) {
  if (TfmBaseSplash *splash = Splash())
    splash->gaCaption()->setMaximum(count);
}

void SplashCaption(const QString &text) {
  if (TfmBaseSplash *splash = Splash()) {
    // Changes the text without moving the gauge. The repaint is direct, as an ordinary update
    // would wait for the next event processing.
    splash->laGauge()->setText(text);
    splash->laGauge()->repaint();
  }
}

void SplashStep(const QString &text) {
  if (TfmBaseSplash *splash = Splash()) {
    // One step forward; the default empty text clears the previous caption.
    splash->gaCaption()->setValue(splash->gaCaption()->value() + 1);
    SplashCaption(text);
  }
}

void HideSplash() {
  if (TfmBaseSplash *splash = Splash()) {
    // Cleared before the window is freed, so later steps find no splash even if its deletion is
    // still pending.
    Splash() = nullptr;
    splash->Free();
  }
}
