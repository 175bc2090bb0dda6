#include "options/AppearanceFm.h"

#include "appcore/AppearanceOptions.h"
#include "appcore/EnvironmentOptions.h"
#include "platform/ui/ImageList.h"
#include "shell/ImagesDm.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QRadioButton>
#include <QSpinBox>
#include <QVBoxLayout>

namespace {

QGroupBox *RadioGroup(const char *name, const QString &caption, const QStringList &items,
                      QButtonGroup *group) {
  auto *box = new QGroupBox(caption);
  box->setObjectName(QString::fromLatin1(name));
  auto *layout = new QVBoxLayout(box);
  for (int i = 0; i < items.size(); ++i) {
    auto *button = new QRadioButton(items[i]);
    button->setObjectName(QStringLiteral("%1Item%2").arg(QString::fromLatin1(name)).arg(i));
    group->addButton(button, i);
    layout->addWidget(button);
  }
  return box;
}

} // namespace

TAppearanceFrame::TAppearanceFrame(QWidget *parent)
    : TLocalizedFrame(parent), FcbTheme(new QComboBox), FEnvStyle(new QButtonGroup(this)),
      FZoom(new QButtonGroup(this)), FchWinRestrict(new QCheckBox), FedOpenNumber(new QSpinBox),
      FrbNavBar(new QRadioButton(QStringLiteral("Navigation bar"))),
      FrbToolBar(new QRadioButton(QStringLiteral("Toolbar"))),
      FrbBothBars(new QRadioButton(QStringLiteral("Both"))),
      FchFloatingBars(new QCheckBox(QStringLiteral("Enable floating toolbars"))),
      FimWindow(new QLabel) {
  setObjectName(QStringLiteral("frmAppearance"));
  FcbTheme->setObjectName(QStringLiteral("cbTheme"));
  auto *laTheme = new QLabel(QStringLiteral("Theme"));
  laTheme->setBuddy(FcbTheme);
  auto *laThemeNote = new QLabel(QStringLiteral("(* restart required)"));
  laThemeNote->setObjectName(QStringLiteral("laThemeNote"));
  auto *themeRow = new QHBoxLayout;
  themeRow->addWidget(laTheme);
  themeRow->addWidget(FcbTheme, 1);
  themeRow->addWidget(laThemeNote);

  FrgEnvStyle = RadioGroup("rgEnvStyle", QStringLiteral(" Environment style "),
                           {QStringLiteral("MDI environment (like Microsoft Office applications)"),
                            QStringLiteral("Floating windows environment (like classic development "
                                           "environments)")},
                           FEnvStyle);
  FrgZoom = RadioGroup("rgZoom", QStringLiteral(" Zoom options "),
                       {QStringLiteral("Full screen"), QStringLiteral("Restricted by Main Form"),
                        QStringLiteral("Restricted by Main Form and DB Explorer"),
                        QStringLiteral("Justified by Main Form and DB Explorer")},
                       FZoom);

  auto *gbRestrictions = new QGroupBox(QStringLiteral(" Windows restrictions "));
  gbRestrictions->setObjectName(QStringLiteral("gbRestrictions"));
  FchWinRestrict->setObjectName(QStringLiteral("chWinRestrict"));
  FchWinRestrict->setText(QStringLiteral("Number of open editors is restricted"));
  FedOpenNumber->setObjectName(QStringLiteral("edOpenNumber"));
  FedOpenNumber->setRange(1, 1000);
  auto *restrictLayout = new QHBoxLayout(gbRestrictions);
  restrictLayout->addWidget(FchWinRestrict, 1);
  restrictLayout->addWidget(FedOpenNumber);

  auto *gbBars = new QGroupBox(QStringLiteral(" Bar style for child forms "));
  gbBars->setObjectName(QStringLiteral("gbBarStyle"));
  FrbNavBar->setObjectName(QStringLiteral("rbNavBar"));
  FrbToolBar->setObjectName(QStringLiteral("rbToolBar"));
  FrbBothBars->setObjectName(QStringLiteral("rbBothBars"));
  FimWindow->setObjectName(QStringLiteral("imWindow"));
  FimWindow->setFixedSize(96, 72);
  auto *barButtons = new QVBoxLayout;
  barButtons->addWidget(FrbNavBar);
  barButtons->addWidget(FrbToolBar);
  barButtons->addWidget(FrbBothBars);
  barButtons->addStretch(1);
  auto *barsLayout = new QHBoxLayout(gbBars);
  barsLayout->addLayout(barButtons, 1);
  barsLayout->addWidget(FimWindow);

  FchFloatingBars->setObjectName(QStringLiteral("chFloatingBars"));

  auto *layout = new QVBoxLayout(this);
  layout->addLayout(themeRow);
  layout->addWidget(FrgEnvStyle);
  layout->addWidget(FrgZoom);
  layout->addWidget(gbRestrictions);
  layout->addWidget(gbBars);
  layout->addWidget(FchFloatingBars);
  layout->addStretch(1);

  connect(FEnvStyle, &QButtonGroup::idClicked, this, [this] { ControlChange(); });
  connect(FZoom, &QButtonGroup::idClicked, this, [this] { ControlChange(); });
  connect(FchWinRestrict, &QCheckBox::toggled, this, [this] { ControlChange(); });
  connect(FedOpenNumber, &QSpinBox::valueChanged, this, [this] { ControlChange(); });
  connect(FchFloatingBars, &QCheckBox::toggled, this, [this] { ControlChange(); });
  connect(FcbTheme, &QComboBox::currentIndexChanged, this, [this] { cbThemePropertiesChange(); });
  for (QRadioButton *button : {FrbNavBar, FrbToolBar, FrbBothBars})
    connect(button, &QRadioButton::toggled, this, [this](bool on) {
      if (on)
        rbNavBarClick();
    });
  DrawBarPicture();
}

QRadioButton *TAppearanceFrame::EnvStyleItem(int index) const {
  return qobject_cast<QRadioButton *>(FEnvStyle->button(index));
}

QRadioButton *TAppearanceFrame::ZoomItem(int index) const {
  return qobject_cast<QRadioButton *>(FZoom->button(index));
}

void TAppearanceFrame::SetOptions(TAppearanceOptions *options, TBaseWindows *winOptions) {
  FOptions = options;
  FWinOptions = winOptions;
  FIsPropertiesChangeLocked = true;
  struct TUnlock {
    bool &Flag;
    ~TUnlock() { Flag = false; }
  } unlock{FIsPropertiesChangeLocked};
  FcbTheme->clear();
  TAppearanceThemes *themes = FOptions->Themes();
  for (int i = 0; i < themes->Count(); ++i)
    FcbTheme->addItem(themes->Items(i)->Name());
  FcbTheme->setCurrentIndex(FcbTheme->findText(FOptions->Theme()));
  EnvStyleItem(FWinOptions->NewMDIStyle() ? 0 : 1)->setChecked(true);
  const int zoom = int(FWinOptions->ZoomOptions());
  if (zoom >= 0 && zoom < FZoom->buttons().size())
    ZoomItem(zoom)->setChecked(true);
  FchWinRestrict->setChecked(FWinOptions->EditorsRestricted());
  FedOpenNumber->setValue(FWinOptions->EditorsCount());
  switch (FWinOptions->BarType()) {
  case krbtTool:
    FrbToolBar->setChecked(true);
    break;
  case krbtBoth:
    FrbBothBars->setChecked(true);
    break;
  default:
    FrbNavBar->setChecked(true);
  }
  FchFloatingBars->setChecked(FWinOptions->FloatingBars());
  UpdateEnabled();
  DrawBarPicture();
}

void TAppearanceFrame::UpdateEnabled() {
  FedOpenNumber->setEnabled(FchWinRestrict->isChecked());
  FrgZoom->setEnabled(FEnvStyle->checkedId() > 0);
}

void TAppearanceFrame::ControlChange() {
  if (FIsPropertiesChangeLocked || !FOptions || !FWinOptions)
    return;
  if (FcbTheme->currentIndex() >= 0)
    FOptions->SetTheme(FcbTheme->currentText());
  FWinOptions->SetNewMDIStyle(FEnvStyle->checkedId() == 0);
  FWinOptions->SetBarType(FrbToolBar->isChecked()    ? krbtTool
                          : FrbBothBars->isChecked() ? krbtBoth
                                                     : krbtNav);
  FWinOptions->SetFloatingBars(FchFloatingBars->isChecked());
  FWinOptions->SetEditorsRestricted(FchWinRestrict->isChecked());
  FWinOptions->SetEditorsCount(FedOpenNumber->value());
  const int zoom = FZoom->checkedId();
  FWinOptions->SetZoomOptions(zoom >= 0 && zoom <= 3 ? TEnvZoomOptions(zoom) : zooFullScreen);
  UpdateEnabled();
}

void TAppearanceFrame::cbThemePropertiesChange() {
  if (FIsPropertiesChangeLocked)
    return;
  ControlChange();
  if (OnThemeChange)
    OnThemeChange(this);
}

void TAppearanceFrame::rbNavBarClick() {
  if (FIsPropertiesChangeLocked)
    return;
  ControlChange();
  DrawBarPicture();
}

int TAppearanceFrame::BarPictureIndex() const {
  return FrbToolBar->isChecked() ? 1 : FrbBothBars->isChecked() ? 2 : 0;
}

void TAppearanceFrame::DrawBarPicture() {
  QPixmap picture(FimWindow->size() * FimWindow->devicePixelRatioF());
  picture.setDevicePixelRatio(FimWindow->devicePixelRatioF());
  // The pictures' own transparent parts show the page, not a colour key.
  picture.fill(Qt::transparent);
  QPainter painter(&picture);
  if (TImageList *styles = dmImages()->ilBarStyles())
    painter.drawPixmap(QRect(QPoint(0, 0), FimWindow->size()),
                       styles->Pixmap(BarPictureIndex(), FimWindow->size()));
  painter.end();
  FimWindow->setPixmap(picture);
}
