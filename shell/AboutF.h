#pragma once

#include "shell/BaseF.h"

class QLabel;
class QPushButton;
class QWidget;
class TToolConsts;

// The about box: picture, product name and version, legal notice, the
// licence link, the copyright warning and the product's and maker's home
// pages (each shown only when the constants give an address).
class TfmAbout : public TBaseForm {
  Q_OBJECT
public:
  explicit TfmAbout(QWidget *owner = nullptr);

  // The application constants whose product texts the box shows.
  TToolConsts *ToolInfo() const { return FToolInfo; }
  void SetToolInfo(TToolConsts *info) { FToolInfo = info; }
  virtual QString GetTranslatorName() const { return QString(); }

  QLabel *laVersion() const { return FlaVersion; }
  QLabel *laFirm() const { return FlaFirm; }
  QLabel *laDevelopers() const { return FlaDevelopers; }
  QLabel *laLicense() const { return FlaLicense; }
  QLabel *laWarn() const { return FlaWarn; }
  QLabel *laTranslator() const { return FlaTranslator; }
  QLabel *laHomeVal() const { return FlaHomeVal; }
  QLabel *laProHomeVal() const { return FlaProHomeVal; }
  QWidget *paHome() const { return FpaHome; }
  QWidget *paProHome() const { return FpaProHome; }
  QPushButton *buOK() const { return FbuOK; }

  // Fills the texts from the constants (run when the box shows).
  void FillTexts();
  // Opens the licence file of the program folder; warns when it is missing.
  void laLicenseClick();

  void SetHelpContext() override { AssignHelpContext(0); }
  // OK is also the cancel button: Escape closes with OK.
  void reject() override { accept(); }

protected:
  void FormShow() override;

private:
  QLabel *FimAbout;
  QLabel *FlaVersion;
  QLabel *FlaFirm;
  QLabel *FlaDevelopers;
  QLabel *FlaLicense;
  QLabel *FlaWarn;
  QLabel *FlaTranslator;
  QWidget *FpaHome;
  QLabel *FlaHome;
  QLabel *FlaHomeVal;
  QWidget *FpaProHome;
  QLabel *FlaProHome;
  QLabel *FlaProHomeVal;
  QPushButton *FbuOK;
  TToolConsts *FToolInfo = nullptr;
};

// "%s %s (%s %d)": product, three-part version, the localized build word and
// the build number when the build is at least 100; else "%s (%s)" with the
// file version text.
QString AboutVersionLine(const QString &productName, quint16 major, quint16 minor, quint16 release,
                         quint16 build, const QString &fileVersion);

// Creates the about window of the class, gives it the constants, shows it
// modally and frees it; true when it was closed with OK.
template <class T> bool ShowAbout(TToolConsts *toolInfo);
bool ShowAboutForm(TfmAbout *form, TToolConsts *toolInfo);

template <class T> bool ShowAbout(TToolConsts *toolInfo) {
  return ShowAboutForm(CreateForm<T>(), toolInfo);
}
