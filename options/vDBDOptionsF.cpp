#include "options/vDBDOptionsF.h"

#include "appcore/BaseAppSettings.h"
#include "appcore/ToolOptions.h"
#include "appcore/vDBDModelOptions.h"
#include "designer/engine/vDBDClasses.h"
#include "foundation/forms/krDialogs.h"
#include "foundation/localization/MessageStrings.h"
#include "options/VDBDOptionsFm.h"
#include "shell/OkCancelFr.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

// The page's set as the designer options: every page set has the grid and
// the page bounds; a database model's set has the drawing switches too.
void PageToOptions(TvDBDCustomModelOptions *page, TBaseVDDOptions *options) {
  if (auto *model = qobject_cast<TvDBDModelOptions *>(page)) {
    options->Assign(model);
    return;
  }
  options->SetShowGrid(page->DrawGrid());
  options->SetSnapToGrid(page->SnapToGrid());
  options->SetGridXSize(page->GridXSize());
  options->SetGridYSize(page->GridYSize());
  options->SetDrawPageBounds(page->DrawPageBounds());
}

void OptionsToPage(TBaseVDDOptions *options, TvDBDCustomModelOptions *page) {
  if (auto *model = qobject_cast<TvDBDModelOptions *>(page)) {
    model->Assign(options);
    return;
  }
  page->SetDrawGrid(options->ShowGrid());
  page->SetSnapToGrid(options->SnapToGrid());
  page->SetGridXSize(options->GridXSize());
  page->SetGridYSize(options->GridYSize());
  page->SetDrawPageBounds(options->DrawPageBounds());
}

void ProgramOptions(TBaseVDDOptions *options) {
  if (TBaseAppSettings *settings = GetAppSettings(); settings && settings->VisualDD())
    options->Assign(settings->VisualDD());
  else
    options->Init();
}

} // namespace

QString VisualOptionsCaption(const QString &pageName) {
  return GetMessageStringFmt(QStringLiteral("sOptionsForPageFmt"),
                             QStringLiteral("Diagram Options for Page '%s'"),
                             {QString(pageName).remove(QLatin1Char('&'))});
}

TfmVDBDVisualOptions::TfmVDBDVisualOptions(QWidget *owner)
    : TfmDialog(owner), FTmpVDDOptions(std::make_unique<TBaseVDDOptions>()),
      FfrmOptions(CreateFrame<TVDBDOptionsFrame>(this)),
      FbuReset(new QPushButton(QStringLiteral("Reset to Defaults"), this)),
      FOkCancel(CreateFrame<TOkCancelFrame>(this)) {
  setObjectName(QStringLiteral("fmVDBDVisualOptions"));
  AssignHelpContext(912904);
  FfrmOptions->setObjectName(QStringLiteral("frmOptions"));
  // The element styles belong to the program's themes: a page keeps none
  // of its own, so the page dialog shows the grid and drawing options only.
  FfrmOptions->gbStyle()->setTitle(QStringLiteral(" Style && color for new objects "));
  FfrmOptions->gbStyle()->hide();
  FbuReset->setObjectName(QStringLiteral("buResetToDefaults"));
  FOkCancel->HideHelp();
  connect(FbuReset, &QPushButton::clicked, this, [this] { buResetToDefaultsClick(); });
  auto *layout = new QVBoxLayout(this);
  layout->addWidget(FfrmOptions, 1);
  auto *buttons = new QHBoxLayout;
  buttons->addWidget(FbuReset);
  buttons->addStretch();
  buttons->addWidget(FOkCancel);
  layout->addLayout(buttons);
  ProgramOptions(FTmpVDDOptions.get());
  FfrmOptions->SetOptions(FTmpVDDOptions.get(), nullptr);
  resize(560, sizeHint().height());
}

TfmVDBDVisualOptions::~TfmVDBDVisualOptions() = default;

QPushButton *TfmVDBDVisualOptions::buOK() const {
  return FOkCancel->buOK();
}

QPushButton *TfmVDBDVisualOptions::buCancel() const {
  return FOkCancel->buCancel();
}

void TfmVDBDVisualOptions::SetModel(TvDBDCustomModel *value) {
  if (value == FModel)
    return;
  FModel = value;
  TvDBDCustomModelPage *page = FModel ? FModel->CurrentPage() : nullptr;
  FModelOptions = page ? page->Options() : nullptr;
  setWindowTitle(VisualOptionsCaption(page ? page->Name() : QString()));
  ProgramOptions(FTmpVDDOptions.get());
  if (FModelOptions)
    PageToOptions(FModelOptions, FTmpVDDOptions.get());
  FfrmOptions->SetOptions(FTmpVDDOptions.get(), nullptr);
  // A page without the database model's drawing switches keeps only the
  // grid and the page borders: the other switches are not offered.
  const bool switches = qobject_cast<TvDBDModelOptions *>(FModelOptions) != nullptr;
  static const QStringList kept = {QStringLiteral("Show grid"), QStringLiteral("Snap to grid"),
                                   QStringLiteral("Draw page borders")};
  for (QCheckBox *box : FfrmOptions->findChildren<QCheckBox *>())
    if (!kept.contains(box->text()) && !FfrmOptions->gbStyle()->isAncestorOf(box))
      box->setEnabled(switches);
  FfrmOptions->cbNotation()->setEnabled(switches);
}

void TfmVDBDVisualOptions::buResetToDefaultsClick() {
  const QString text = GetMessageString(
      QStringLiteral("sResetVDBDPageOptions"),
      QStringLiteral("Page options will be set to default values as in Environment Options | "
                     "Visual Database Designer. Continue?"));
  const bool ok = OnConfirm ? OnConfirm(text)
                            : MessageDlgEx(text, mtConfirmation, mbOKCancel, 0) == mrOk;
  if (!ok)
    return;
  ProgramOptions(FTmpVDDOptions.get());
  FfrmOptions->SetOptions(FTmpVDDOptions.get(), nullptr);
}

void TfmVDBDVisualOptions::ApplyToPage() {
  if (!FModelOptions || !FModel || !FModel->CurrentPage())
    return;
  TvDBDCustomModelPage *page = FModel->CurrentPage();
  page->BeginUpdate();
  OptionsToPage(FTmpVDDOptions.get(), FModelOptions);
  page->RefreshObjects();
  page->EndUpdate();
  for (int i = 0; i < FModel->WindowsCount(); ++i)
    FModel->GetDesignWindow(i)->WindowInvalidate();
}

bool ShowVisualOptions(TvDBDCustomModel *model, QWidget *owner) {
  if (!model || !model->CurrentPage())
    return false;
  std::unique_ptr<TfmVDBDVisualOptions> dialog(CreateForm<TfmVDBDVisualOptions>(owner));
  dialog->SetModel(model);
  if (RunModalDialog(dialog.get()) != mrOk)
    return false;
  dialog->ApplyToPage();
  return true;
}
