/*
 * Lets the user edit a page's options on two private copies, one for the designer options and one
 * for the element styles. The copies are first filled from the program's settings and theme, then
 * overlaid with the page's own values, and handed by pointer to the frame that shows them. The
 * page itself changes in ApplyToPage, which reads the copies back. ShowVisualOptions fixes the
 * order: create the dialog, SetModel, run it, and apply after OK.
 */
#include "options/vDBDOptionsF.h"

#include "appcore/AppearanceVDBDOptions.h"
#include "appcore/BaseAppSettings.h"
#include "appcore/ManagerAppearanceOptions.h"
#include "appcore/ToolOptions.h"
#include "appcore/vDBDModelOptions.h"
#include "designer/engine/vDBDClasses.h"
#include "designer/model/vDBDModel.h"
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
  // For a plain page set just these five values are copied; the other options keep what the caller
  // had put there before.
  options->SetShowGrid(page->DrawGrid());
  options->SetSnapToGrid(page->SnapToGrid());
  options->SetGridXSize(page->GridXSize());
  options->SetGridYSize(page->GridYSize());
  options->SetDrawPageBounds(page->DrawPageBounds());
}

// The mirror of PageToOptions. Both must handle the same five properties, or a value would be
// shown that is not the page's, or an edit would be lost on the way back.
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

// The element styles of the program's active theme, or the built-in ones.
void ProgramStyles(TAppearanceVDBDOptions *styles) {
  // The settings, the appearance, the theme and its designer styles may each be absent. A break at
  // one of them leads to the default-constructed styles below, so the target is filled in either
  // case.
  TBaseAppSettings *settings = GetAppSettings();
  TManagerAppearanceOptions *appearance = settings ? settings->Appearance() : nullptr;
  auto *theme =
      appearance ? dynamic_cast<TManagerAppearanceTheme *>(appearance->GetActiveTheme()) : nullptr;
  if (theme && theme->VisualDBDesigner()) {
    styles->Assign(theme->VisualDBDesigner());
    return;
  }
  TAppearanceVDBDOptions defaults;
  styles->Assign(&defaults);
}

} // namespace

QString VisualOptionsCaption(const QString &pageName) {
  // remove() changes the string it works on, hence the copy: "Sa&les" is shown as 'Sales' and the
  // page keeps its name.
  return GetMessageStringFmt(QStringLiteral("sOptionsForPageFmt"),
                             QStringLiteral("Diagram Options for Page '%s'"),
                             {QString(pageName).remove(QLatin1Char('&'))});
}

TfmVDBDVisualOptions::TfmVDBDVisualOptions(QWidget *owner)
    : TfmDialog(owner), FTmpVDDOptions(std::make_unique<TBaseVDDOptions>()),
      FTmpStyles(std::make_unique<TAppearanceVDBDOptions>()),
      FfrmOptions(CreateFrame<TVDBDOptionsFrame>(this)),
      FbuReset(new QPushButton(QStringLiteral("Reset to Defaults"), this)),
      FOkCancel(CreateFrame<TOkCancelFrame>(this)) {
  setObjectName(QStringLiteral("fmVDBDVisualOptions"));
  AssignHelpContext(912904);
  FfrmOptions->setObjectName(QStringLiteral("frmOptions"));
  // The page's element styles: the looks of its new objects, and of every
  // object with "Apply to all existent objects on the page".
  FfrmOptions->gbStyle()->setTitle(QStringLiteral(" Style && color for new objects "));
  FchApplyToAll = new QCheckBox(QStringLiteral("Apply to all existent objects on the page"), this);
  FchApplyToAll->setObjectName(QStringLiteral("chApplyToAll"));
  FbuReset->setObjectName(QStringLiteral("buResetToDefaults"));
  FOkCancel->HideHelp();
  connect(FbuReset, &QPushButton::clicked, this, [this] { buResetToDefaultsClick(); });
  auto *layout = new QVBoxLayout(this);
  layout->addWidget(FfrmOptions, 1);
  layout->addWidget(FchApplyToAll);
  auto *buttons = new QHBoxLayout;
  buttons->addWidget(FbuReset);
  buttons->addStretch();
  buttons->addWidget(FOkCancel);
  layout->addLayout(buttons);
  // Fills the frame before there is a model, so the dialog has defined values even if SetModel is
  // not called.
  ProgramOptions(FTmpVDDOptions.get());
  ProgramStyles(FTmpStyles.get());
  FfrmOptions->SetOptions(FTmpVDDOptions.get(), FTmpStyles.get());
  resize(640, sizeHint().height());
}

// Defined here because the header just declares the types held by the unique_ptr members, and
// deleting them needs the full types. The copies are destroyed before QWidget deletes the child
// widgets, so the frame must not use them in its destructor.
TfmVDBDVisualOptions::~TfmVDBDVisualOptions() = default;

QPushButton *TfmVDBDVisualOptions::buOK() const {
  return FOkCancel->buOK();
}

QPushButton *TfmVDBDVisualOptions::buCancel() const {
  return FOkCancel->buCancel();
}

// Setting the same model again does nothing, even if its current page has changed meanwhile. A
// null model on a new dialog also returns at once, since FModel starts as null.
void TfmVDBDVisualOptions::SetModel(TvDBDCustomModel *value) {
  if (value == FModel)
    return;
  FModel = value;
  TvDBDCustomModelPage *page = FModel ? FModel->CurrentPage() : nullptr;
  FModelOptions = page ? page->Options() : nullptr;
  setWindowTitle(VisualOptionsCaption(page ? page->Name() : QString()));
  // The program's values go in first, so that options which a plain page set does not have are not
  // left over from a model shown earlier.
  ProgramOptions(FTmpVDDOptions.get());
  ProgramStyles(FTmpStyles.get());
  if (FModelOptions) {
    PageToOptions(FModelOptions, FTmpVDDOptions.get());
    FTmpStyles->Assign(FModelOptions);
  }
  FfrmOptions->SetOptions(FTmpVDDOptions.get(), FTmpStyles.get());
  // A page without the database model's drawing switches keeps only the
  // grid and the page borders: the other switches are not offered.
  const bool switches = qobject_cast<TvDBDModelOptions *>(FModelOptions) != nullptr;
  // The boxes are recognised by their visible text, so these strings must equal the frame's
  // captions; a renamed box would be disabled on a plain page. Boxes in the style group are
  // exempt, as both kinds of page have styles.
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
  // OnConfirm, when set, replaces the message box and its answer decides alone.
  const bool ok =
      OnConfirm ? OnConfirm(text) : MessageDlgEx(text, mtConfirmation, mbOKCancel, 0) == mrOk;
  if (!ok)
    return;
  // Changes the copies and the frame, not the page: Cancel after a reset still leaves the page
  // untouched.
  ProgramOptions(FTmpVDDOptions.get());
  ProgramStyles(FTmpStyles.get());
  FfrmOptions->SetOptions(FTmpVDDOptions.get(), FTmpStyles.get());
}

void TfmVDBDVisualOptions::ApplyToPage() {
  if (!FModelOptions || !FModel || !FModel->CurrentPage())
    return;
  // The page is asked for again here, while FModelOptions dates from SetModel. The model's current
  // page must therefore stay the same between the two calls, or one page would get the options and
  // another the refresh.
  TvDBDCustomModelPage *page = FModel->CurrentPage();
  // Options and styles are both in place before the objects are refreshed, and the bracket makes
  // one update of the three calls.
  page->BeginUpdate();
  OptionsToPage(FTmpVDDOptions.get(), FModelOptions);
  FModelOptions->Assign(FTmpStyles.get());
  page->RefreshObjects();
  page->EndUpdate();
  // The styles reach the existing objects only when asked for.
  if (auto *modelPage = qobject_cast<TvDBDModelPage *>(page))
    modelPage->ApplyStyleOptions(FchApplyToAll->isChecked(), false);
  // Goes through all design windows of the model, since more than one may be showing the page.
  for (int i = 0; i < FModel->WindowsCount(); ++i)
    FModel->GetDesignWindow(i)->WindowInvalidate();
}

bool ShowVisualOptions(TvDBDCustomModel *model, QWidget *owner) {
  if (!model || !model->CurrentPage())
    return false;
  // The unique_ptr deletes the dialog on return even when it has an owner; Qt then takes it off
  // the owner's child list, so it is not deleted twice. ApplyToPage must run before that, while
  // the copies exist.
  std::unique_ptr<TfmVDBDVisualOptions> dialog(CreateForm<TfmVDBDVisualOptions>(owner));
  dialog->SetModel(model);
  if (RunModalDialog(dialog.get()) != mrOk)
    return false;
  dialog->ApplyToPage();
  return true;
}
