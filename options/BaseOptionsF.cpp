/*
 * Runs the environment options on FTmpSettings, a working copy of the application settings.
 * LoadOptions fills the pages from the copy, SaveOptions reads them back, ApplyOptions assigns the
 * copy to the settings and stores it, and NotifyOpenWindows makes the open forms take the result.
 * OK and Apply follow that order once CheckOptions has accepted the input. The reset actions
 * change the copy and reload the pages, so their effect reaches the settings with the next OK or
 * Apply. FShortCutChanged and FSQLMonitorChanged tell NotifyOpenWindows which extra refreshes are
 * due.
 */
#include "options/BaseOptionsF.h"

#include "appcore/BaseAppSettings.h"
#include "foundation/forms/krDialogs.h"
#include "foundation/localization/MessageStrings.h"
#include "options/AppearanceFm.h"
#include "options/ControlStyleUpdaters.h"
#include "platform/ui/PageControl.h"
#include "shell/OkCancelFr.h"
#include "shell/WinManager.h"

#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QMetaProperty>

namespace {

// Whether any published value differs between two option groups.
bool PublishedDiffer(const QObject *a, const QObject *b) {
  // Every published property, also those of the base classes (the MySQL
  // monitor's options add to the generic ones); not QObject's own name.
  const QMetaObject *meta = a->metaObject();
  // Starting at QObject's property count skips the properties QObject itself declares. The list
  // comes from a's class and is read from b too, so b has to be of that class or one derived from
  // it.
  for (int i = QObject::staticMetaObject.propertyCount(); i < meta->propertyCount(); ++i) {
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
  // The end sets false, not the value found at the start, so scopes on the same flag must not be
  // nested: the inner one would release the outer one's lock.
  ~TFlagScope() { Flag = false; }
};

} // namespace

TfmBaseOptions::TfmBaseOptions(QWidget *owner) : TfmOptionsDialog(owner) {
  setObjectName(QStringLiteral("fmBaseOptions"));
  setWindowTitle(QStringLiteral("Environment Options"));
}

// The copy made by CreateTmpSettings belongs to the dialog.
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
  // A theme chosen for the next start is the one the page shows, so that
  // choosing the running theme again can cancel it.
  TAppearanceOptions *appearance = FTmpSettings->Appearance();
  // With "Light" running and "Dark" pending, the copy's theme becomes "Dark". A pending name that
  // is not in the theme list changes nothing, and the page shows the running theme.
  const QString pending = appearance->ThemeAfterRestart();
  for (int i = 0; !pending.isEmpty() && i < appearance->Themes()->Count(); ++i)
    if (appearance->Themes()->Items(i)->Name() == pending) {
      appearance->SetTheme(pending);
      break;
    }
  TfmOptionsDialog::FormCreate();
  FWindowsStyleChangedNotifyed = false;
}

void TfmBaseOptions::SetHelpContext() {
  TfmOptionsDialog::SetHelpContext();
  AssignHelpContext(11110);
}

// The sample takes its colours from the active theme of the running settings, not from the one
// being chosen in the copy. Without a sample panel or settings there is nothing to colour.
void TfmBaseOptions::ApplyActiveScheme(QObject *component) {
  TfmOptionsDialog::ApplyActiveScheme(component);
  if (!FpaFontSample || !Settings())
    return;
  if (TAppearanceTheme *theme = Settings()->Appearance()->GetActiveTheme()) {
    QPalette palette = FpaFontSample->palette();
    palette.setColor(QPalette::Window, ThemeQColor(theme->ControlColor()));
    palette.setColor(QPalette::WindowText, ThemeQColor(theme->TextColor()));
    FpaFontSample->setPalette(palette);
    // A child widget does not paint its palette's window colour by itself; without this the new
    // background would not show.
    FpaFontSample->setAutoFillBackground(true);
  }
}

// --- pages ---------------------------------------------------------------------

void TfmBaseOptions::CreatePages() {
  tsFindOption()->SetHelpContext(11118);
  CreateGeneralPages();
  CreateToolPages();
  CreateGridPages();
  CreateLocalizationPages();
  // Comes last because it looks pages up by name, and they have to exist by then.
  PrepareControls();
}

// Hides the tabs of two pages where they exist; the pages themselves remain. Page gives null for
// an absent one, which is skipped.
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
  if (!TfmOptionsDialog::Execute())
    return false;
  // Pending events are handled first, so the closed dialog can disappear from the screen before
  // the work under the wait cursor starts.
  QApplication::processEvents();
  QApplication::setOverrideCursor(Qt::WaitCursor);
  try {
    SaveOptions();
    ApplyOptions();
    EnforceEditorsLimit();
  } catch (...) {
    // Override cursors stack up, so the one set above is taken off on this path too before the
    // exception goes on.
    QApplication::restoreOverrideCursor();
    throw;
  }
  QApplication::restoreOverrideCursor();
  NotifyOpenWindows();
  // If Apply has already told the user about the restart, OK does not repeat it.
  if (!FWindowsStyleChangedNotifyed)
    ShowRestartMessageIfNeeded();
  return true;
}

// Opens the dialog at one tool's page; a tool type without a page starts at index 0.
bool TfmBaseOptions::ShowToolOptions(int toolType) {
  AfterConstruction();
  return TfmOptionsDialog::Execute(GetToolPageIndex(toolType));
}

// MDIStyle is the running style and NewMDIStyle the chosen one. Both are read from the settings,
// so the comparison makes sense after ApplyOptions has assigned the copy.
void TfmBaseOptions::ShowRestartMessageIfNeeded() {
  if (Settings() && Settings()->Windows()->MDIStyle() != Settings()->Windows()->NewMDIStyle())
    ShowInfoMessage(GetMessageString(QStringLiteral("sEnvStyleChangedRestart"),
                                     QStringLiteral("Environment style has been changed. Changes "
                                                    "will take effect after the application is "
                                                    "restarted.")));
}

// Does the work of OK with the dialog left open. The check is made here because done is not
// involved. FWindowsStyleChangedNotifyed is set if the restart message was due, which keeps a
// later OK quiet; Apply itself does not consult the flag.
void TfmBaseOptions::buApplyClick() {
  if (!CheckOptions())
    return;
  SaveOptions();
  ApplyOptions();
  EnforceEditorsLimit();
  NotifyOpenWindows();
  ShowRestartMessageIfNeeded();
  if (Settings() && Settings()->Windows()->MDIStyle() != Settings()->Windows()->NewMDIStyle())
    FWindowsStyleChangedNotifyed = true;
}

bool TfmBaseOptions::CloseQuery() {
  return CheckOptions();
}

// Returning without the base call keeps the dialog open when an OK fails the check. Other results,
// such as Cancel, close it unchecked, so invalid input cannot trap the user.
void TfmBaseOptions::done(int result) {
  if (result == mrOk && !CloseQuery())
    return;
  TfmOptionsDialog::done(result);
}

// Moves the copy into the settings and stores them, holding a theme change back for the next
// start. With "Light" running and "Dark" chosen, the settings keep Theme "Light" and get
// ThemeAfterRestart "Dark"; choosing "Light" again leaves ThemeAfterRestart empty.
void TfmBaseOptions::ApplyOptions() {
  TBaseAppSettings *settings = Settings();
  if (!settings)
    return;
  const QString oldTheme = settings->Appearance()->Theme();
  const QString newTheme = FTmpSettings->Appearance()->Theme();
  // The running theme chosen again cancels a pending one.
  FTmpSettings->Appearance()->SetThemeAfterRestart(newTheme != oldTheme ? newTheme : QString());
  // Has to be worked out before Assign, after which both sides would hold the same values.
  FSQLMonitorChanged =
      PublishedDiffer(FTmpSettings->Tools()->SQLMonitor(), settings->Tools()->SQLMonitor());
  // The running theme stays until the next start.
  FTmpSettings->Appearance()->SetTheme(oldTheme);
  // The copy carries the running theme just for the time of Assign. Both ways out put the chosen
  // one back, so the page and a further Apply still see the user's choice.
  try {
    settings->Assign(FTmpSettings);
  } catch (...) {
    FTmpSettings->Appearance()->SetTheme(newTheme);
    throw;
  }
  FTmpSettings->Appearance()->SetTheme(newTheme);
  // Assign has already taken place, so after a failed store the new values are in the settings
  // object all the same.
  if (!settings->Save())
    ShowErrorMessage(GetMessageStringFmt(QStringLiteral("sSettingsNotSavedFmt"),
                                         QStringLiteral("The settings could not be stored: %s"),
                                         {settings->LastError()}));
}

// Refreshes the open forms other than this dialog, hidden ones included. The forms are collected
// first and held by QPointer, because refreshing one may close another; a closed form's pointer
// turns null and is skipped. FShortCutChanged is not cleared here, so once set it reloads the
// shortcuts on later Applies too, until FormCreate runs again.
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
    // The class is tested by name, which also matches derived monitor forms and needs no header of
    // theirs.
    if (FSQLMonitorChanged && form->inherits("TfmBaseSQLMonitor")) {
      // Sent, not posted: the event lives on this stack.
      QEvent changed(QEvent::Type(QEvent::User + 0x47C));
      QCoreApplication::sendEvent(form, &changed);
    }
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
      // The page is selected before the focus is set, since a field on a hidden page cannot take
      // it.
      SelectPage(Page(QStringLiteral("tsLocalization")));
      edLangDefDir->selectAll();
      edLangDefDir->setFocus();
      return false;
    }
  }
  auto *edSQLLog = findChild<QLineEdit *>(QStringLiteral("edSQLLog"));
  auto *chLogSQLEvents = findChild<QCheckBox *>(QStringLiteral("chLogSQLEvents"));
  if (edSQLLog && chLogSQLEvents) {
    // The folder of the log file is tested, not the file, which may not exist yet. For
    // "logs/sql.log" that is "logs"; a bare "sql.log" gives ".", the current directory. With event
    // logging unchecked the path is not tested.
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
    // The lock ends with this inner block, so the steps below it run unlocked.
    TFlagScope locked(FIsPropertiesChangeLocked);
    Bindings().Load();
    LoadGridColors();
  }
  if (FfrmAppearance)
    FfrmAppearance->SetOptions(FTmpSettings->Appearance(), FTmpSettings->Windows());
  FillLanguages();
  FillShortcuts();
  UpdateEnabledStates();
  UpdateFontSamples();
}

// Writes the controls into the copy; the settings themselves change in ApplyOptions.
void TfmBaseOptions::SaveOptions() {
  Bindings().Save();
  SaveLanguages();
  SaveShortcuts();
  // The interface language may have changed.
  BuildCategoryTree();
}

// --- reset -----------------------------------------------------------------------

int TfmBaseOptions::GetActiveCategory() const {
  // Without the first test, a missing active page and a missing find page would compare equal as
  // null pointers.
  if (Pages()->ActivePage() && Pages()->ActivePage() == tsFindOption())
    return ocFindOption;
  return TfmOptionsDialog::GetActiveCategory();
}

// The find page, the query builder colours and the grid subpages have no reset of their own. The
// range test relies on the order of the enumerators: a category inserted between ocGridDataOptions
// and ocGridColumns is excluded as well.
bool TfmBaseOptions::GetCanResetCategory() const {
  const int category = GetActiveCategory();
  return category != ocFindOption && category != ocQBColors &&
         !(category >= ocGridDataOptions && category <= ocGridColumns);
}

// Maps a tool type to the index of its page, for example 12 to the index of tsQueryBuilder. An
// unknown type and a page that was not created both give 0.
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
  if (MessageDlgEx(msg, mtWarning, mbYesNo, 0) != mrYes)
    return;
  // The reset works on the copy and LoadOptions then refills the pages, so edits made elsewhere in
  // the dialog are saved first. The active page's edits are saved too and then replaced by the
  // defaults.
  SaveOptions();
  ResetCategory();
  LoadOptions();
}

// Initialises the option groups in the copy without saving the controls first. Of the preferences
// just the global shortcuts are reset, and unlike the ocTools category nothing holds the report
// options back around the reset of the tools.
void TfmBaseOptions::aResetDefaultExecute() {
  const QString msg =
      GetMessageString(QStringLiteral("sResetEnvironmentOptions"),
                       QStringLiteral("Environment options will be set to default values. "
                                      "Continue?"));
  if (MessageDlgEx(msg, mtWarning, mbYesNo, 0) != mrYes)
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
  // Makes the next OK or Apply reload the shortcuts in the open forms.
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

// Resets the active page's category in the copy. Where a page also shows theme colours, as the
// query builder, the visual designer and the grid do, the options and the colours live apart and
// both are reset.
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
    // Tools()->Init() covers the report options as well, so they are set aside in a local object
    // and put back afterwards.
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
    // The explorer search page is recognised by the page itself; what remains goes to the derived
    // dialog.
    if (Pages()->ActivePage() == Page(QStringLiteral("tsDBExplorerSearch")))
      ResetExplorerSearch();
    else
      ResetCustomCategory(category);
  }
}

// A fresh options object supplies the defaults, and the four search values are copied from it one
// by one. An option added to the search page needs its own line here, or the reset passes it by.
void TfmBaseOptions::ResetExplorerSearch() {
  // The page has no category of its own: what it shows takes its defaults,
  // the rest of the explorer's options stays.
  TBaseDBExplorerOptions *explorer = FTmpSettings->DBExplorer();
  TBaseDBExplorerOptions defaults;
  defaults.Init();
  explorer->SetSearchByCategory(defaults.SearchByCategory());
  explorer->SetUseCaseSensitiveSearch(defaults.UseCaseSensitiveSearch());
  explorer->SetSearchInCollapsedNodes(defaults.SearchInCollapsedNodes());
  explorer->SetSearchStartWith(defaults.SearchStartWith());
}
