#include "options/BaseOptionsF.h"

#include "appcore/BaseAppSettings.h"
#include "foundation/forms/krDialogs.h"
#include "foundation/localization/MessageStrings.h"
#include "options/AppearanceFm.h"
#include "options/ControlStyleUpdaters.h"
#include "platform/ui/PageControl.h"
#include "shell/OkCancelFr.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QFileInfo>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMetaProperty>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollArea>
#include <QSpinBox>
#include <QVBoxLayout>

namespace {

constexpr const char *CategoryProperty = "OptionsCategory";

// Whether any published value differs between two option groups.
bool PublishedDiffer(const QObject *a, const QObject *b) {
  const QMetaObject *meta = a->metaObject();
  for (int i = meta->propertyOffset(); i < meta->propertyCount(); ++i) {
    const QMetaProperty property = meta->property(i);
    if (property.read(a) != property.read(b))
      return true;
  }
  return false;
}

// Restores a flag when the scope ends, also by an exception.
struct TFlagScope {
  bool &Flag;
  explicit TFlagScope(bool &flag) : Flag(flag) { Flag = true; }
  ~TFlagScope() { Flag = false; }
};

} // namespace

TfmBaseOptions::TfmBaseOptions(QWidget *owner)
    : TfmDialogTree(owner), FbuApply(new QPushButton(QStringLiteral("&Apply"))),
      FbuDefaults(new QPushButton(QStringLiteral("&Reset to Defaults"))),
      FpmDefaults(new QMenu(this)),
      FaResetCurrent(new QAction(QStringLiteral("Reset Current Category"), this)),
      FaResetDefault(new QAction(QStringLiteral("Reset All Categories"), this)) {
  setObjectName(QStringLiteral("fmBaseOptions"));
  setWindowTitle(QStringLiteral("Environment Options"));
  FbuApply->setObjectName(QStringLiteral("buApply"));
  FbuDefaults->setObjectName(QStringLiteral("buDefaults"));
  FpmDefaults->setObjectName(QStringLiteral("pmDefaults"));
  FaResetCurrent->setObjectName(QStringLiteral("aResetCurrent"));
  FaResetDefault->setObjectName(QStringLiteral("aResetDefault"));
  FpmDefaults->addAction(FaResetCurrent);
  FpmDefaults->addAction(FaResetDefault);
  // The button row of the tree dialog: Reset to Defaults at the left, Apply
  // after OK and Cancel.
  if (auto *buttons = findChild<QWidget *>(QStringLiteral("paButtons")))
    if (auto *row = qobject_cast<QHBoxLayout *>(buttons->layout()->itemAt(1)->layout())) {
      row->insertWidget(0, FbuDefaults);
      row->addWidget(FbuApply);
    }
  connect(FbuApply, &QPushButton::clicked, this, [this] { buApplyClick(); });
  connect(FbuDefaults, &QPushButton::clicked, this, [this] {
    FaResetCurrent->setEnabled(CanResetCategory());
    FpmDefaults->popup(FbuDefaults->mapToGlobal(QPoint(0, FbuDefaults->height())));
  });
  connect(FaResetCurrent, &QAction::triggered, this, [this] { aResetCurrentExecute(); });
  connect(FaResetDefault, &QAction::triggered, this, [this] { aResetDefaultExecute(); });
  // Room for the longest category captions.
  if (auto *tree = findChild<QWidget *>(QStringLiteral("paTree")))
    tree->setFixedWidth(210);
  resize(920, 640);
}

TfmBaseOptions::~TfmBaseOptions() {
  delete FTmpSettings;
}

TBaseAppSettings *TfmBaseOptions::Settings() const {
  return GetAppSettings();
}

void TfmBaseOptions::FormCreate() {
  FShortCutChanged = false;
  FTmpSettings = CreateTmpSettings();
  if (Settings())
    FTmpSettings->Assign(Settings());
  CreatePages();
  for (int i = 0; i < Pages()->PageCount(); ++i)
    if (QVBoxLayout *layout = PageLayout(Pages()->Pages(i)))
      layout->addStretch(1);
  PrepareControls();
  TfmDialogTree::FormCreate();
  FWindowsStyleChangedNotifyed = false;
}

void TfmBaseOptions::SetHelpContext() {
  setProperty("HelpContext", 11110);
}

void TfmBaseOptions::ApplyActiveScheme(QObject *component) {
  TfmDialogTree::ApplyActiveScheme(component);
  if (!FpaFontSample || !Settings())
    return;
  if (TAppearanceTheme *theme = Settings()->Appearance()->GetActiveTheme()) {
    QPalette palette = FpaFontSample->palette();
    palette.setColor(QPalette::Window, ThemeQColor(theme->ControlColor()));
    palette.setColor(QPalette::WindowText, ThemeQColor(theme->TextColor()));
    FpaFontSample->setPalette(palette);
    FpaFontSample->setAutoFillBackground(true);
  }
}

// --- pages ---------------------------------------------------------------------

QVBoxLayout *TfmBaseOptions::PageLayout(TTabSheet *page) {
  if (!page)
    return nullptr;
  auto *content = page->findChild<QWidget *>(QStringLiteral("paContent"));
  return content ? qobject_cast<QVBoxLayout *>(content->layout()) : nullptr;
}

TTabSheet *TfmBaseOptions::NewPage(const char *name, const QString &caption, int tag, int image,
                                   int helpContext, int category) {
  TTabSheet *page = AddPage(caption, tag, image, QString::fromLatin1(name));
  page->SetHelpContext(helpContext);
  page->setProperty(CategoryProperty, category);
  // Long pages scroll rather than squeeze their controls.
  auto *scroll = new QScrollArea;
  scroll->setFrameShape(QFrame::NoFrame);
  scroll->setWidgetResizable(true);
  auto *content = new QWidget;
  content->setObjectName(QStringLiteral("paContent"));
  auto *layout = new QVBoxLayout(content);
  layout->setContentsMargins(6, 6, 6, 6);
  scroll->setWidget(content);
  auto *pageLayout = new QVBoxLayout(page);
  pageLayout->setContentsMargins(0, 0, 0, 0);
  pageLayout->addWidget(scroll);
  return page;
}

TTabSheet *TfmBaseOptions::Page(const QString &name) const {
  for (int i = 0; i < Pages()->PageCount(); ++i)
    if (Pages()->Pages(i)->objectName() == name)
      return Pages()->Pages(i);
  return nullptr;
}

TTabSheet *TfmBaseOptions::PageOfCategory(int category) const {
  for (int i = 0; i < Pages()->PageCount(); ++i)
    if (Pages()->Pages(i)->property(CategoryProperty).toInt() == category)
      return Pages()->Pages(i);
  return nullptr;
}

QGroupBox *TfmBaseOptions::NewGroup(QLayout *into, const char *name, const QString &caption) {
  auto *group = new QGroupBox(caption);
  group->setObjectName(QString::fromLatin1(name));
  new QVBoxLayout(group);
  into->addWidget(group);
  return group;
}

QCheckBox *TfmBaseOptions::NewCheck(QLayout *into, const char *name, const QString &caption) {
  auto *box = new QCheckBox(caption);
  box->setObjectName(QString::fromLatin1(name));
  into->addWidget(box);
  return box;
}

QCheckBox *TfmBaseOptions::BoundCheck(QLayout *into, const char *name, const QString &caption,
                                      QObject *object, const char *property, bool inverted) {
  QCheckBox *box = NewCheck(into, name, caption);
  FBindings.Check(box, object, property, inverted);
  return box;
}

QRadioButton *TfmBaseOptions::NewRadio(QLayout *into, const char *name, const QString &caption) {
  auto *button = new QRadioButton(caption);
  button->setObjectName(QString::fromLatin1(name));
  into->addWidget(button);
  return button;
}

QSpinBox *TfmBaseOptions::NewSpin(const char *name, int min, int max) {
  auto *box = new QSpinBox;
  box->setObjectName(QString::fromLatin1(name));
  box->setRange(min, max);
  box->setMinimumWidth(90);
  return box;
}

QSpinBox *TfmBaseOptions::BoundSpin(QLayout *into, const char *name, const QString &caption,
                                    int min, int max, QObject *object, const char *property) {
  QSpinBox *box = NewSpin(name, min, max);
  AddRow(into, caption, box);
  FBindings.Spin(box, object, property);
  return box;
}

QLabel *TfmBaseOptions::AddRow(QLayout *into, const QString &caption, QWidget *control) {
  auto *row = new QWidget;
  auto *layout = new QHBoxLayout(row);
  layout->setContentsMargins(0, 0, 0, 0);
  auto *label = new QLabel(caption);
  label->setObjectName(QStringLiteral("la") + control->objectName().mid(2));
  label->setBuddy(control);
  layout->addWidget(label);
  layout->addWidget(control);
  layout->addStretch(1);
  into->addWidget(row);
  return label;
}

void TfmBaseOptions::AddControls(QLayout *into, const QList<QWidget *> &controls) {
  auto *row = new QWidget;
  auto *layout = new QHBoxLayout(row);
  layout->setContentsMargins(0, 0, 0, 0);
  for (QWidget *control : controls)
    layout->addWidget(control);
  layout->addStretch(1);
  into->addWidget(row);
}

void TfmBaseOptions::CreatePages() {
  CreateGeneralPages();
  CreateToolPages();
  CreateGridPages();
  CreateLocalizationPages();
}

void TfmBaseOptions::PrepareControls() {
  if (TTabSheet *projects = Page(QStringLiteral("tsProjects")))
    projects->SetTabVisible(false);
  if (TTabSheet *dependencies = Page(QStringLiteral("tsDependencies")))
    dependencies->SetTabVisible(false);
}

// --- running ---------------------------------------------------------------------

bool TfmBaseOptions::Execute() {
  AfterConstruction();
  LoadOptions();
  if (!TfmDialogTree::Execute())
    return false;
  QApplication::processEvents();
  QApplication::setOverrideCursor(Qt::WaitCursor);
  try {
    SaveOptions();
    ApplyOptions();
  } catch (...) {
    QApplication::restoreOverrideCursor();
    throw;
  }
  QApplication::restoreOverrideCursor();
  NotifyOpenWindows();
  if (!FWindowsStyleChangedNotifyed)
    ShowRestartMessageIfNeeded();
  return true;
}

bool TfmBaseOptions::ShowToolOptions(int toolType) {
  AfterConstruction();
  return TfmDialogTree::Execute(GetToolPageIndex(toolType));
}

bool TfmBaseOptions::ShowOptionsEx(const TFoundOption &option, const QString &) {
  return ExecuteEx(option);
}

void TfmBaseOptions::ShowRestartMessageIfNeeded() {
  if (Settings() && Settings()->Windows()->MDIStyle() != Settings()->Windows()->NewMDIStyle())
    ShowInfoMessage(GetMessageString(QStringLiteral("sEnvStyleChangedRestart"),
                                     QStringLiteral("Environment style has been changed. Changes "
                                                    "will take effect after the application is "
                                                    "restarted.")));
}

void TfmBaseOptions::buApplyClick() {
  if (!CheckOptions())
    return;
  SaveOptions();
  ApplyOptions();
  NotifyOpenWindows();
  ShowRestartMessageIfNeeded();
  if (Settings() && Settings()->Windows()->MDIStyle() != Settings()->Windows()->NewMDIStyle())
    FWindowsStyleChangedNotifyed = true;
}

bool TfmBaseOptions::CloseQuery() {
  return CheckOptions();
}

void TfmBaseOptions::done(int result) {
  if (result == mrOk && !CloseQuery())
    return;
  TfmDialogTree::done(result);
}

void TfmBaseOptions::ApplyOptions() {
  TBaseAppSettings *settings = Settings();
  if (!settings)
    return;
  const QString oldTheme = settings->Appearance()->Theme();
  const QString newTheme = FTmpSettings->Appearance()->Theme();
  FTmpSettings->Appearance()->SetThemeAfterRestart(
      newTheme != oldTheme ? newTheme : settings->Appearance()->ThemeAfterRestart());
  FSQLMonitorChanged =
      PublishedDiffer(FTmpSettings->Tools()->SQLMonitor(), settings->Tools()->SQLMonitor());
  // The running theme stays until the next start.
  FTmpSettings->Appearance()->SetTheme(oldTheme);
  try {
    settings->Assign(FTmpSettings);
  } catch (...) {
    FTmpSettings->Appearance()->SetTheme(newTheme);
    throw;
  }
  FTmpSettings->Appearance()->SetTheme(newTheme);
  if (!settings->Save())
    ShowErrorMessage(GetMessageStringFmt(QStringLiteral("sSettingsNotSavedFmt"),
                                         QStringLiteral("The settings could not be stored: %s"),
                                         {settings->LastError()}));
}

void TfmBaseOptions::NotifyOpenWindows() {
  QList<QPointer<TBaseForm>> forms;
  for (QWidget *widget : QApplication::allWidgets())
    if (auto *form = qobject_cast<TBaseForm *>(widget); form && form != this)
      forms.append(form);
  for (auto it = forms.crbegin(); it != forms.crend(); ++it) {
    TBaseForm *form = it->data();
    if (!form) // closed by an earlier form's refresh
      continue;
    form->RefreshFont();
    form->RefreshOptions();
    if (FShortCutChanged)
      form->LoadShortCuts();
    if (FSQLMonitorChanged && form->inherits("TfmBaseSQLMonitor"))
      QCoreApplication::sendEvent(form, new QEvent(QEvent::Type(QEvent::User + 0x47C)));
  }
}

// --- checks ----------------------------------------------------------------------

bool TfmBaseOptions::CheckOptions() {
  if (auto *edLangDefDir = findChild<QLineEdit *>(QStringLiteral("edLangDefDir"))) {
    const QString folder = edLangDefDir->text();
    if (folder != FTmpSettings->Localization()->DefaultDir() && !folder.isEmpty() &&
        !QFileInfo(folder).isDir()) {
      ShowErrorMessage(GetMessageStringFmt(QStringLiteral("sLangDirectoryNotExistsFmt"),
                                           QStringLiteral("The language directory '%s' doesn't "
                                                          "exist."),
                                           {folder}));
      SelectPage(Page(QStringLiteral("tsLocalization")));
      edLangDefDir->selectAll();
      edLangDefDir->setFocus();
      return false;
    }
  }
  auto *edSQLLog = findChild<QLineEdit *>(QStringLiteral("edSQLLog"));
  auto *chLogSQLEvents = findChild<QCheckBox *>(QStringLiteral("chLogSQLEvents"));
  if (edSQLLog && chLogSQLEvents) {
    const QString file = edSQLLog->text();
    const QString folder = QFileInfo(file).path();
    if (!file.isEmpty() && file != FTmpSettings->Tools()->SQLMonitor()->SQLLogFile() &&
        chLogSQLEvents->isChecked() && !QFileInfo(folder).isDir()) {
      ShowErrorMessage(GetMessageStringFmt(
          QStringLiteral("sSQLMonLogDirectoryNotExistsFmt"),
          QStringLiteral("The SQL monitor log file directory '%s' doesn't exist."),
          {QDir::toNativeSeparators(folder) + QDir::separator()}));
      SelectPage(Page(QStringLiteral("tsSQLMonitor")));
      edSQLLog->selectAll();
      edSQLLog->setFocus();
      return false;
    }
  }
  return CheckCustomOptions();
}

// --- load and save ---------------------------------------------------------------

void TfmBaseOptions::LoadOptions() {
  {
    TFlagScope locked(FIsPropertiesChangeLocked);
    FBindings.Load();
    LoadGridColors();
  }
  if (FfrmAppearance)
    FfrmAppearance->SetOptions(FTmpSettings->Appearance(), FTmpSettings->Windows());
  FillLanguages();
  FillShortcuts();
  UpdateEnabledStates();
  UpdateFontSamples();
}

void TfmBaseOptions::SaveOptions() {
  FBindings.Save();
  SaveLanguages();
  SaveShortcuts();
  // The interface language may have changed.
  BuildCategoryTree();
}

// --- reset -----------------------------------------------------------------------

int TfmBaseOptions::GetActiveCategory() const {
  TTabSheet *page = Pages()->ActivePage();
  if (!page)
    return ocNone;
  if (page == tsFindOption())
    return ocFindOption;
  return page->property(CategoryProperty).toInt();
}

bool TfmBaseOptions::GetCanResetCategory() const {
  const int category = GetActiveCategory();
  return category != ocFindOption && category != ocQBColors &&
         !(category >= ocGridDataOptions && category <= ocGridColumns);
}

int TfmBaseOptions::GetToolPageIndex(int toolType) const {
  const char *name = nullptr;
  switch (toolType) {
  case 1:
    name = "tsTable";
    break;
  case 10:
    name = "tsSQLEditor";
    break;
  case 11:
    name = "tsSQLScript";
    break;
  case 12:
    name = "tsQueryBuilder";
    break;
  case 13:
    name = "tsSQLMonitor";
    break;
  case 20:
    name = "tsVisualDD";
    break;
  case 1001:
    name = "tsGrids";
    break;
  default:
    return 0;
  }
  TTabSheet *page = Page(QString::fromLatin1(name));
  return page ? Pages()->IndexOfPage(page) : 0;
}

void TfmBaseOptions::aResetCurrentExecute() {
  TTabSheet *page = Pages()->ActivePage();
  if (!page)
    return;
  const QString msg = GetMessageStringFmt(
      QStringLiteral("sResetEnvironmentCategory"),
      QStringLiteral("Environment options in '%s' category will be set to default values. "
                     "Proceed anyway?"),
      {page->Caption()});
  if (MessageDlgEx(msg, mtWarning, mbYes | mbNo, 0) != mrYes)
    return;
  SaveOptions();
  ResetCategory();
  LoadOptions();
}

void TfmBaseOptions::aResetDefaultExecute() {
  const QString msg =
      GetMessageString(QStringLiteral("sResetEnvironmentOptions"),
                       QStringLiteral("Environment options will be set to default values. "
                                      "Continue?"));
  if (MessageDlgEx(msg, mtWarning, mbYes | mbNo, 0) != mrYes)
    return;
  TBaseAppSettings *s = FTmpSettings;
  s->EnvPreferences()->Init();
  s->Confirmations()->Init();
  s->Windows()->Init();
  s->Fonts()->Init();
  s->Grid()->Init();
  s->InfoDirect()->Init();
  s->Tools()->Init();
  s->Localization()->Init();
  s->DBExplorer()->Init();
  s->Preferences()->GlobalShortCuts()->Init();
  // Every theme's colours return to their built-in values; the chosen
  // theme stays.
  TManagerAppearanceThemes builtIn;
  s->Appearance()->Themes()->Assign(&builtIn);
  FShortCutChanged = true;
  LoadOptions();
}

namespace {

// The active theme's colour set from the built-in theme of the same name.
template <class TGetSet> void ResetThemeColors(TBaseAppSettings *settings, TGetSet colors) {
  auto *theme = qobject_cast<TManagerAppearanceTheme *>(settings->Appearance()->GetActiveTheme());
  if (!theme)
    return;
  TManagerAppearanceThemes builtIn;
  if (auto *fresh = qobject_cast<TManagerAppearanceTheme *>(builtIn.FindByName(theme->Name())))
    colors(theme)->Assign(colors(fresh));
}

} // namespace

void TfmBaseOptions::ResetCategory() {
  TBaseAppSettings *s = FTmpSettings;
  const int category = GetActiveCategory();
  switch (category) {
  case ocPreferences:
    s->EnvPreferences()->Init();
    break;
  case ocConfirmations:
    s->Confirmations()->Init();
    break;
  case ocTools: {
    // The report options keep their values, but for the paper size.
    TBaseReportOptions reports;
    reports.Assign(s->Reports());
    s->Tools()->Init();
    s->Reports()->Assign(&reports);
    s->Reports()->SetPaperSize(0);
    break;
  }
  case ocDBExplorer:
    s->DBExplorer()->Init();
    break;
  case ocTableEditor:
    s->Tools()->TableEditor()->Init();
    break;
  case ocSQLEditor:
    s->Tools()->SQLEditor()->Init();
    break;
  case ocSQLScript:
    s->Tools()->SQLScript()->Init();
    break;
  case ocSQLMonitor:
    s->Tools()->SQLMonitor()->Init();
    break;
  case ocQueryBuilder:
    s->QueryBuilder()->Init();
    ResetThemeColors(s, [](TManagerAppearanceTheme *t) { return t->QueryBuilder(); });
    break;
  case ocVisualDD:
    s->VisualDD()->Init();
    ResetThemeColors(s, [](TManagerAppearanceTheme *t) { return t->VisualDBDesigner(); });
    break;
  case ocPrintMetadata:
    s->Reports()->SetPaperSize(0);
    break;
  case ocDataExport:
    s->DataExport()->Init();
    break;
  case ocFonts:
    s->Fonts()->Init();
    break;
  case ocGrid:
    s->Reports()->SetDontSavePrintDataOpts(TPrintDataOptions());
    s->Grid()->Init();
    ResetThemeColors(s, [](TManagerAppearanceTheme *t) { return t->DataGrid(); });
    break;
  case ocLocalization:
    s->Localization()->Init();
    s->Environment()->InitDefaultDir();
    break;
  case ocGlobalShortcuts:
    s->Preferences()->GlobalShortCuts()->Init();
    FShortCutChanged = true;
    break;
  case ocProjects:
    s->Tools()->Project()->Init();
    break;
  case ocAppearance:
    s->Appearance()->Init();
    s->Windows()->Init();
    break;
  default:
    ResetCustomCategory(category);
  }
}
