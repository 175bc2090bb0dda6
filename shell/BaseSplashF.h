#pragma once

#include "shell/BaseF.h"

#include <QColor>
#include <QTimer>

#include <functional>

class QLabel;
class QProgressBar;
class QPushButton;

// The start-up window: a picture with the product name, the version, the
// legal notice and a gauge that advances once per start-up step. It stays
// on top until the main window frees it; after a delay it offers a Close
// button (a start-up that hangs can be left).
class TfmBaseSplash : public TBaseForm {
  Q_OBJECT
public:
  // The owner is the application (no widget) in practice.
  explicit TfmBaseSplash(QObject *owner = nullptr);

  virtual QColor GetGaugeColor() const;

  QLabel *imSplash() const { return FimSplash; }
  QLabel *laProduct() const { return FlaProduct; }
  QProgressBar *gaCaption() const { return FgaCaption; }
  QLabel *laGauge() const { return FlaGauge; }
  QLabel *laVersion() const { return FlaVersion; }
  QLabel *laVersionNum() const { return FlaVersionNum; }
  QLabel *laFirm() const { return FlaFirm; }
  QPushButton *bnClose() const { return FbnClose; }
  QTimer *tmSplash() { return &FtmSplash; }

  // Colours the gauge (a white bar on the gauge colour) and fills the texts.
  void Prepare(int closeButtonDelay);

  std::function<void(QObject *sender)> OnSplashClose;

protected:
  void tmSplashTimer();
  void bnCloseClick();

private:
  QLabel *FimSplash;
  QLabel *FlaProduct;
  QProgressBar *FgaCaption;
  QLabel *FlaGauge;
  QLabel *FlaVersion;
  QLabel *FlaVersionNum;
  QLabel *FlaFirm;
  QPushButton *FbnClose;
  QTimer FtmSplash;
};

// "%u.%u.%u" of the first three parts when the build number is at least
// 100, else the file version text of the version information.
QString GetVersionText(quint16 major, quint16 minor, quint16 release, quint16 build,
                       const QString &fileVersion);
// The same for the running program.
QString GetVersionText();
// The legal notice of the version information, cut before " All rights
// reserved" when it has that, then two blanks and the localized "All
// rights reserved.".
QString GetLegalNotice(const QString &copyright);
QString GetLegalNotice();

// The splash window is one per process, of the class the class factory
// answers (the base window without one). ShowSplash brings an existing one
// to the front; the steps and HideSplash do nothing without one.
void ShowSplash(int closeButtonDelay);
void SetCaptionCount(int count);
void SplashCaption(const QString &text);
void SplashStep(const QString &text = QString());
void HideSplash();
TfmBaseSplash *SplashForm();
