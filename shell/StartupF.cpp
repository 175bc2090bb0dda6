#include "shell/StartupF.h"

#include "appcore/BaseServer.h"
#include "foundation/forms/krDialogs.h"
#include "foundation/localization/MessageStrings.h"
#include "platform/ui/ImageList.h"
#include "shell/AppHelp.h"
#include "shell/OkCancelFr.h"
#include "shell/ShellHooks.h"

#include <QButtonGroup>
#include <QCoreApplication>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QListWidget>
#include <QPainter>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

namespace {

QString WelcomeText(bool caption) {
  TBaseServer *server = GetServerKind();
  try {
    if (server)
      return server->GetWelcomStr(caption);
  } catch (const Exception &) {
  }
  const QString product = server ? server->GetProductName() : QCoreApplication::applicationName();
  return caption
             ? GetMessageStringFmt(QStringLiteral("sWelcomCapt"), QStringLiteral("Welcome to %s"),
                                   {product})
             : GetMessageStringFmt(
                   QStringLiteral("sWelcomToProg"),
                   QStringLiteral("Welcome to %s - an excellent tool to administer your database!"),
                   {product});
}

} // namespace

QPixmap BarStyleImage(int index) {
  return LoadResourcePixmap(QStringLiteral("BARSTYLE%1").arg(index), QSize(80, 60));
}

TfmEnvPrefs::TfmEnvPrefs(QWidget *owner)
    : TfmDialog(owner), FpaWelcome(new QWidget), FlaCapt(new QLabel), FlaHint(new QLabel),
      FrgEnvStyle(new QGroupBox), FrbMDI(new QRadioButton), FrbFloating(new QRadioButton),
      FgbBars(new QGroupBox), FrbNavBar(new QRadioButton), FrbToolBar(new QRadioButton),
      FrbBothBars(new QRadioButton), FimWindow(new QLabel), FtpLangs(new QLabel),
      FlbLangs(new QListWidget), FfrmButtons(CreateFrame<TOkCancelFrame>()) {
  setObjectName(QStringLiteral("fmEnvPrefs"));
  FpaWelcome->setObjectName(QStringLiteral("paWelcome"));
  FpaWelcome->setAutoFillBackground(true);
  FpaWelcome->setBackgroundRole(QPalette::Highlight);
  FlaCapt->setObjectName(QStringLiteral("laCapt"));
  FlaCapt->setWordWrap(true);
  FlaCapt->setForegroundRole(QPalette::HighlightedText);
  QFont bold = FlaCapt->font();
  bold.setBold(true);
  bold.setPointSizeF(bold.pointSizeF() * 1.2);
  FlaCapt->setFont(bold);
  FlaHint->setObjectName(QStringLiteral("laHint"));
  FlaHint->setWordWrap(true);
  FlaHint->setForegroundRole(QPalette::HighlightedText);
  FlaHint->setText(QStringLiteral(
      "Choose the program's environment, language preferences and bar style for child forms."));
  auto *welcome = new QVBoxLayout(FpaWelcome);
  welcome->setContentsMargins(16, 12, 16, 12);
  welcome->addWidget(FlaCapt);
  welcome->addWidget(FlaHint);

  FrgEnvStyle->setObjectName(QStringLiteral("rgEnvStyle"));
  FrgEnvStyle->setTitle(QStringLiteral(" Environment style "));
  FrbMDI->setObjectName(QStringLiteral("rgEnvStyleItem0"));
  FrbMDI->setText(QStringLiteral("MDI environment (like office applications)"));
  FrbFloating->setObjectName(QStringLiteral("rgEnvStyleItem1"));
  FrbFloating->setText(
      QStringLiteral("Floating windows environment (every window on the desktop by itself)"));
  auto *envStyle = new QVBoxLayout(FrgEnvStyle);
  envStyle->addWidget(FrbMDI);
  envStyle->addWidget(FrbFloating);

  FgbBars->setObjectName(QStringLiteral("gbBars"));
  FgbBars->setTitle(QStringLiteral(" Bar style for child forms "));
  FrbNavBar->setObjectName(QStringLiteral("rbNavBar"));
  FrbNavBar->setText(QStringLiteral("Navigation bar"));
  FrbToolBar->setObjectName(QStringLiteral("rbToolBar"));
  FrbToolBar->setText(QStringLiteral("Toolbar"));
  FrbBothBars->setObjectName(QStringLiteral("rbBothBars"));
  FrbBothBars->setText(QStringLiteral("Both"));
  FrbBothBars->setChecked(true);
  FimWindow->setObjectName(QStringLiteral("imWindow"));
  FimWindow->setFixedSize(80, 60);
  FimWindow->setFrameShape(QFrame::StyledPanel);
  auto *barChoices = new QVBoxLayout;
  barChoices->addWidget(FrbNavBar);
  barChoices->addWidget(FrbToolBar);
  barChoices->addWidget(FrbBothBars);
  barChoices->addStretch(1);
  auto *bars = new QHBoxLayout(FgbBars);
  bars->addLayout(barChoices, 1);
  bars->addWidget(FimWindow, 0, Qt::AlignTop);
  for (QRadioButton *button : {FrbNavBar, FrbToolBar, FrbBothBars})
    connect(button, &QRadioButton::toggled, this, [this](bool on) {
      if (on)
        DrawBarPreview();
    });

  FtpLangs->setObjectName(QStringLiteral("tpLangs"));
  FtpLangs->setText(QStringLiteral(" Program language"));
  FtpLangs->setBuddy(FlbLangs);
  FlbLangs->setObjectName(QStringLiteral("lbLangs"));
  FlbLangs->setMinimumWidth(250);
  connect(FlbLangs, &QListWidget::itemDoubleClicked, this, [this] { done(mrOk); });
  auto *langs = new QVBoxLayout;
  langs->addWidget(FtpLangs);
  langs->addWidget(FlbLangs, 1);

  auto *left = new QVBoxLayout;
  left->addWidget(FrgEnvStyle);
  left->addWidget(FgbBars);
  left->addStretch(1);
  auto *body = new QHBoxLayout;
  body->setContentsMargins(12, 12, 12, 0);
  body->addLayout(left, 3);
  body->addLayout(langs, 2);
  auto *buttons = new QHBoxLayout;
  buttons->setContentsMargins(12, 0, 12, 12);
  buttons->addStretch(1);
  buttons->addWidget(FfrmButtons);
  auto *layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->addWidget(FpaWelcome);
  layout->addLayout(body, 1);
  layout->addLayout(buttons);
  setTabOrder(FrbMDI, FrbFloating);
  setTabOrder(FrbFloating, FrbNavBar);
  setTabOrder(FrbNavBar, FrbToolBar);
  setTabOrder(FrbToolBar, FrbBothBars);
  setTabOrder(FrbBothBars, FlbLangs);
  resize(720, 400);
}

void TfmEnvPrefs::FormCreate() {
  TfmDialog::FormCreate();
  FillLanguages();
  FrbMDI->setChecked(true);
  DrawBarPreview();
  setWindowTitle(WelcomeText(true));
  FlaCapt->setText(WelcomeText(false));
}

void TfmEnvPrefs::FillLanguages() {
  FlbLangs->clear();
  FlbLangs->addItem(GetMessageString(QStringLiteral("sDefault"), QStringLiteral("Default")) +
                    QStringLiteral(" - ") +
                    GetMessageString(QStringLiteral("sNoLocalApplied"),
                                     QStringLiteral("no localization (English)")));
  FlbLangs->addItems(ShellSettings()->LanguageNames());
  const int row = ShellSettings()->ActiveLanguage() + 1;
  FlbLangs->setCurrentRow(row >= 0 && row < FlbLangs->count() ? row : 0);
}

int TfmEnvPrefs::PreviewImageIndex() const {
  if (FrbToolBar->isChecked())
    return 1;
  if (FrbBothBars->isChecked())
    return 2;
  return 0;
}

void TfmEnvPrefs::DrawBarPreview() {
  QPixmap preview(FimWindow->size() * devicePixelRatioF());
  preview.setDevicePixelRatio(devicePixelRatioF());
  preview.fill(palette().color(QPalette::Button));
  QPainter painter(&preview);
  painter.drawPixmap(QRect(QPoint(0, 0), FimWindow->size()), BarStyleImage(PreviewImageIndex()));
  painter.end();
  FimWindow->setPixmap(preview);
}

int TfmEnvPrefs::SelectedLanguage() const {
  return FlbLangs->currentRow() - 1;
}

bool TfmEnvPrefs::SelectedMDIStyle() const {
  return FrbMDI->isChecked();
}

TEnvBarType TfmEnvPrefs::SelectedBarType() const {
  if (FrbToolBar->isChecked())
    return krbtTool;
  if (FrbBothBars->isChecked())
    return krbtBoth;
  return krbtNav;
}

void TfmEnvPrefs::StoreAnswers() const {
  TShellSettings *settings = ShellSettings();
  settings->SetActiveLanguage(SelectedLanguage());
  settings->SetMDIStyle(SelectedMDIStyle());
  settings->SetBarType(SelectedBarType());
}

bool TfmEnvPrefs::FormKeyDown(QKeyEvent *event) {
  if (event->key() == Qt::Key_F1) {
    ShowHelpTopic(HelpContext());
    return true;
  }
  return TfmDialog::FormKeyDown(event);
}

bool ShowFirstRunPreferences() {
  auto *dialog = CreateForm<TfmEnvPrefs>();
  const bool ok = dialog->exec() == mrOk;
  if (ok)
    dialog->StoreAnswers();
  dialog->Free();
  return ok;
}
