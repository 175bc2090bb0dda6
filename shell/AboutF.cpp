/*
 * Builds and runs the about box. The constructor creates the widgets, layout and click actions,
 * while the texts that depend on the application constants come later: FormShow calls FillTexts,
 * which reads FToolInfo and also decides which rows are visible. ShowAboutForm therefore sets the
 * constants before it starts the modal loop, and frees the form after it. The links are plain
 * labels with an event filter, and they look up their address or file only when clicked.
 */
#include "shell/AboutF.h"

#include "foundation/forms/krDialogs.h"
#include "foundation/localization/BaseVantixAppConsts.h"
#include "foundation/localization/MessageStrings.h"
#include "foundation/localization/VantixCommonFunx.h"
#include "foundation/storage/VersionRegUtils.h"
#include "platform/rtl/SysUtils.h"
#include "platform/ui/ImageList.h"
#include "shell/BaseSplashF.h"

#include <QCoreApplication>
#include <QDesktopServices>
#include <QEvent>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QUrl>
#include <QVBoxLayout>

namespace {

QLabel *NewLabel(const QString &name, bool wrap = false) {
  auto *label = new QLabel;
  label->setObjectName(name);
  label->setWordWrap(wrap);
  return label;
}

QLabel *NewLink(const QString &name) {
  QLabel *label = NewLabel(name);
  // Plain text keeps Qt from reading the value as mark-up. The link look comes from the underline,
  // the palette role and the cursor, and the click itself is handled by OnClick.
  label->setTextFormat(Qt::PlainText);
  label->setCursor(Qt::PointingHandCursor);
  QFont font = label->font();
  font.setUnderline(true);
  label->setFont(font);
  label->setForegroundRole(QPalette::Link);
  return label;
}

// A label that runs something when clicked.
void OnClick(QLabel *label, std::function<void()> action) {
  // An event filter lets an ordinary QLabel react to clicks without a label subclass. It overrides
  // only a virtual of QObject and adds no signals or slots, so this local class needs no Q_OBJECT.
  class TClickFilter : public QObject {
  public:
    explicit TClickFilter(QObject *parent, std::function<void()> action)
        : QObject(parent), FAction(std::move(action)) {}
    bool eventFilter(QObject *, QEvent *event) override {
      if (event->type() == QEvent::MouseButtonRelease) {
        FAction();
        // Returning true ends the handling of the release here; every other event returns false
        // and goes on to the label.
        return true;
      }
      return false;
    }

  private:
    std::function<void()> FAction;
  };
  // The label is the filter's parent, so the filter and the captured action live exactly as long
  // as the label does.
  label->installEventFilter(new TClickFilter(label, std::move(action)));
}

// Caption and value share one panel so that FillTexts can hide both with a single setVisible call.
// The value takes the spare width.
QWidget *LinkPanel(const QString &name, QLabel *caption, QLabel *value) {
  auto *panel = new QWidget;
  panel->setObjectName(name);
  auto *row = new QHBoxLayout(panel);
  row->setContentsMargins(0, 0, 0, 0);
  row->addWidget(caption);
  row->addWidget(value, 1);
  return panel;
}

} // namespace

// The labels start without a parent and get one when their layout is attached to a widget. The two
// link panels are made in the body, because they need the finished caption and value labels.
TfmAbout::TfmAbout(QWidget *owner)
    : TBaseForm(owner), FimAbout(NewLabel(QStringLiteral("imAbout"))),
      FlaVersion(NewLabel(QStringLiteral("laVersion"))),
      FlaFirm(NewLabel(QStringLiteral("laFirm"))),
      FlaDevelopers(NewLabel(QStringLiteral("laDevelopers"), true)),
      FlaLicense(NewLink(QStringLiteral("laLicense"))),
      FlaWarn(NewLabel(QStringLiteral("laWarn"), true)),
      FlaTranslator(NewLabel(QStringLiteral("laTranslator"))),
      FlaHome(NewLabel(QStringLiteral("laHome"))), FlaHomeVal(NewLink(QStringLiteral("laHomeVal"))),
      FlaProHome(NewLabel(QStringLiteral("laProHome"))),
      FlaProHomeVal(NewLink(QStringLiteral("laProHomeVal"))), FbuOK(new QPushButton) {
  setObjectName(QStringLiteral("fmAbout"));
  // With CustomizeWindowHint the window gets just the decorations listed here, a title and a close
  // button.
  setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                 Qt::WindowCloseButtonHint);
  FpaHome = LinkPanel(QStringLiteral("paHome"), FlaHome, FlaHomeVal);
  FpaProHome = LinkPanel(QStringLiteral("paProHome"), FlaProHome, FlaProHomeVal);
  FimAbout->setScaledContents(true);
  FimAbout->setFixedSize(128, 128);
  FimAbout->setAlignment(Qt::AlignTop);
  // The sizes are factors of the label's own font, so they follow the user's settings: a 10 point
  // font gives 11.5 for the version and 9 for the warning.
  QFont bold = FlaVersion->font();
  bold.setBold(true);
  bold.setPointSizeF(bold.pointSizeF() * 1.15);
  FlaVersion->setFont(bold);
  FlaVersion->setTextInteractionFlags(Qt::TextSelectableByMouse);
  QFont small = FlaWarn->font();
  small.setPointSizeF(small.pointSizeF() * 0.9);
  FlaWarn->setFont(small);
  FlaWarn->setForegroundRole(QPalette::PlaceholderText);
  FbuOK->setObjectName(QStringLiteral("buOK"));
  FbuOK->setText(QStringLiteral("OK"));
  FbuOK->setDefault(true);
  connect(FbuOK, &QPushButton::clicked, this, &QDialog::accept);
  // The actions read the label texts at the moment of the click, so they can be connected here
  // although FillTexts sets the addresses later.
  OnClick(FlaLicense, [this] { laLicenseClick(); });
  OnClick(FlaHomeVal, [this] { QDesktopServices::openUrl(QUrl(FlaHomeVal->text())); });
  OnClick(FlaProHomeVal, [this] { QDesktopServices::openUrl(QUrl(FlaProHomeVal->text())); });

  auto *texts = new QVBoxLayout;
  texts->setSpacing(6);
  texts->addWidget(FlaVersion);
  texts->addWidget(FlaFirm);
  texts->addWidget(FlaDevelopers);
  texts->addWidget(FlaTranslator);
  texts->addWidget(FpaProHome);
  texts->addWidget(FpaHome);
  // Left alignment keeps the label as wide as its text; otherwise the hand cursor and the click
  // area would stretch across the whole row.
  texts->addWidget(FlaLicense, 0, Qt::AlignLeft);
  texts->addStretch(1);
  auto *top = new QHBoxLayout;
  top->setSpacing(16);
  top->addWidget(FimAbout, 0, Qt::AlignTop);
  top->addLayout(texts, 1);
  auto *buttons = new QHBoxLayout;
  buttons->addStretch(1);
  buttons->addWidget(FbuOK);
  auto *layout = new QVBoxLayout(this);
  layout->setContentsMargins(16, 16, 16, 12);
  layout->addLayout(top);
  layout->addWidget(FlaWarn);
  layout->addLayout(buttons);
  // A word-wrapped label can shrink to a narrow column, so the minimum width keeps the warning,
  // and with it the box, reasonably wide.
  FlaWarn->setMinimumWidth(420);
}

QString AboutVersionLine(const QString &productName, quint16 major, quint16 minor, quint16 release,
                         quint16 build, const QString &fileVersion) {
  // For a product "App" with 2.3.1 and build 120 the line is "App 2.3.1 (build 120)" when the
  // build word is "build". With build 99 the numbers are left out and fileVersion stands in the
  // brackets as passed.
  if (build >= 100)
    return Format(
        QStringLiteral("%s %s (%s %d)"),
        {productName,
         Format(QStringLiteral("%u.%u.%u"), {unsigned(major), unsigned(minor), unsigned(release)}),
         GetMessageString(QStringLiteral("sBuild"), QStringLiteral("build")), int(build)});
  return Format(QStringLiteral("%s (%s)"), {productName, fileVersion});
}

void TfmAbout::FillTexts() {
  // Without constants the product name and the home address stay empty, and the box still opens
  // with its other texts.
  const QString product = FToolInfo ? FToolInfo->GetProductName() : QString();
  setWindowTitle(
      GetMessageStringFmt(QStringLiteral("sAboutCapt"), QStringLiteral("About %s"), {product}));
  // The picture is requested at 256 pixels and scaled by the label into its fixed 128 pixel
  // square. A null pixmap hides the label, so no empty square remains.
  const QPixmap logo = LoadResourcePixmap(QStringLiteral("ABOUT_LOGO"), QSize(256, 256));
  FimAbout->setPixmap(logo);
  FimAbout->setVisible(!logo.isNull());
  quint16 major, minor, release, build;
  GetAppVersionNumbers(major, minor, release, build);
  QString version = AboutVersionLine(product, major, minor, release, build, GetAppFileVersion());
  // The program file, its settings folder and its README carry the other name.
  const QString appName = QCoreApplication::applicationName();
  // The second line appears only when it tells something new. The comparison is case-sensitive:
  // for the product "Data Tool", the name "Tool" adds nothing but "tool" adds a line.
  if (!appName.isEmpty() && !product.contains(appName))
    version += QLatin1Char('\n') + GetMessageStringFmt(QStringLiteral("sAlsoKnownAs"),
                                                       QStringLiteral("also known as %s"), {appName});
  FlaVersion->setText(version);
  const QString productHome = FToolInfo ? FToolInfo->GetProductHomeURL() : QString();
  FlaProHomeVal->setText(productHome);
  // Hiding the whole panel removes the caption too and leaves no empty link to click.
  FpaProHome->setVisible(!productHome.isEmpty());
  // The constants give no address of the maker's own page.
  FlaHomeVal->clear();
  FpaHome->setVisible(false);
  FlaDevelopers->setVisible(false);
  FlaFirm->setText(GetLegalNotice());
  FlaHome->setText(
      GetMessageString(QStringLiteral("sCompanyHomePage"), QStringLiteral("Company Home Page:")));
  FlaLicense->setText(GetMessageString(QStringLiteral("sReadLicense"),
                                       QStringLiteral("Read the License Agreement")));
  FlaProHome->setText(
      GetMessageString(QStringLiteral("sProductHomePage"), QStringLiteral("Product Home Page:")));
  FlaWarn->setText(GetMessageString(
      QStringLiteral("sCopyRightWarn"),
      QStringLiteral("Warning: this program is protected by copyright law and international "
                     "treaties. Unauthorized reproduction or distribution of this program, or any "
                     "portion of it, may result in severe civil and criminal penalties.")));
  FbuOK->setText(GetMessageString(QStringLiteral("sOKButton"), QStringLiteral("&OK")));
  // The base class returns an empty name, so the line shows only for a subclass that overrides
  // GetTranslatorName.
  const QString translator = GetTranslatorName();
  FlaTranslator->setVisible(!translator.isEmpty());
  if (!translator.isEmpty())
    FlaTranslator->setText(GetMessageStringFmt(QStringLiteral("sTranslatedByFmt"),
                                               QStringLiteral("Translated by: %s"), {translator}));
  // This must come last, because the texts and the hidden rows above determine the size the box
  // needs.
  adjustSize();
}

void TfmAbout::FormShow() {
  // The texts are read again at each show, so constants set before showing take effect.
  TBaseForm::FormShow();
  FillTexts();
}

void TfmAbout::laLicenseClick() {
  // The file name is appended as it is, so the folder has to end with its separator.
  const QString file = GetAppDir() + QStringLiteral("license.txt");
  if (!QFileInfo::exists(file)) {
    ShowWarningMessage(GetMessageStringFmt(QStringLiteral("sLicenseFileNotExist"),
                                           QStringLiteral("License file %s does not exist!"),
                                           {file}));
    return;
  }
  // fromLocalFile builds a proper file URL; a bare path given to QUrl could have its drive letter
  // taken for a scheme.
  QDesktopServices::openUrl(QUrl::fromLocalFile(file));
}

// Takes over the form: it must not be null, and the caller must not use it after the return. The
// result is kept in a local before Free, and since reject() forwards to accept(), Escape gives
// true as well.
bool ShowAboutForm(TfmAbout *form, TToolConsts *toolInfo) {
  form->SetToolInfo(toolInfo);
  const bool ok = form->exec() == QDialog::Accepted;
  form->Free();
  return ok;
}
