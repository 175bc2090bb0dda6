/*
 * Runs the wizard that saves program settings and chosen database registrations to a registry
 * file, from page controls to the finished file. The wizard gathers the boxes, file name and
 * database captions into a Choices value; the worker thread copies it, with the key paths and step
 * count, when it is constructed, and does not read the controls again. Execute streams registry
 * keys through one serializer into a save file that replaces the target only on Commit. Work on
 * live settings or the repository goes through Synchronize, and progress returns to the wizard as
 * coded messages.
 */
#include "options/OptionsExportF.h"

#include "appcore/BaseAppSettings.h"
#include "appcore/BaseClassFactory.h"
#include "appcore/BaseServer.h"
#include "appcore/CoreFunx.h"
#include "appcore/GlobalDm.h"
#include "foundation/forms/krDialogs.h"
#include "foundation/localization/MessageStrings.h"
#include "foundation/localization/VantixCommonFunx.h"
#include "frames/CommonFunx.h"
#include "frames/controls/cxDvsEdit.h"
#include "frames/controls/krDualList.h"
#include "metadata/BaseMeta.h"
#include "platform/registry/RegRoutines.h"
#include "platform/rtl/SaveFiles.h"
#include "platform/ui/PageControl.h"
#include "platform/ui/TreeList.h"
#include "platform/ui/WizardInfoPanel.h"
#include "sqlwindows/ProgressFm.h"
#include "shell/WinManager.h"

#include <QApplication>
#include <QCheckBox>
#include <QCoreApplication>
#include <QFileDialog>
#include <QFileInfo>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QSaveFile>
#include <QVBoxLayout>

#include <algorithm>

namespace Rules = OptionsExportRules;


namespace {

// The text is converted as Latin-1, so a literal passed here has to stay within that character
// set.
QString Msg(const char *id, const char *text) {
  return GetMessageString(QLatin1String(id), QString::fromLatin1(text));
}

// The open wizard (at most one).
QPointer<TfmOptionsExport> &OpenWizard() {
  // QPointer turns null by itself when the wizard is destroyed, so the next call of
  // ShowOptionsExportWizard builds a new one without any clearing in the destructor.
  static QPointer<TfmOptionsExport> wizard;
  return wizard;
}

// The boxes of the settings page by column; the database boxes first with
// the parts of the databases step indented below them.
const Rules::TOption DatabaseColumn[] = {Rules::oRegInfo, Rules::oFavoriteObjects, Rules::oTabs,
                                  Rules::oFavoriteQueries};
// Each option below OptionCount has to stand in one of the two columns. BuildPages creates boxes
// only from these arrays, while Choices, LoadTemplate and the signal connections go through FBoxes
// by index and use each entry without a null check.
const Rules::TOption SettingsColumn[] = {Rules::oEnvironment, Rules::oEditor,       Rules::oVisual,
                                  Rules::oForms,       Rules::oMRU,          Rules::oExtTools,
                                  Rules::oKeyTemplates, Rules::oObjTemplates};

// These two are indented, and RegInfoChanged enables them only together with the registrations
// box. Favourite queries share the column but do not depend on that box.
bool IsDatabasePart(Rules::TOption option) {
  return option == Rules::oFavoriteObjects || option == Rules::oTabs;
}

// The settings file is written beside its target and takes the target's
// place only when it is whole: a run that fails (a full disk) keeps the
// file of an earlier run instead of leaving it cut short.
class TSettingsFileStream : public TStream {
public:
  explicit TSettingsFileStream(const QString &fileName) : FFile(fileName) {
    // A folder that takes no new file but lets the file be written still
    // gets it, written in place.
    FFile.setDirectWriteFallback(true);
    // A failure to open throws from the constructor. Execute creates the stream inside its try
    // block, so this is reported like a later write error.
    if (!FFile.open(QIODevice::WriteOnly))
      throw EFCreateError(
          QStringLiteral("Cannot create file \"%1\". %2").arg(fileName, FFile.errorString()));
  }
  qint64 Read(void *, qint64) override { return 0; }
  // Either the whole block is written or an exception leaves the method, so a caller never gets a
  // partial count. fromRawData wraps the buffer without copying it, which suffices because the
  // bytes are needed only during this call.
  qint64 Write(const void *buffer, qint64 count) override {
    if (!WriteWholeBytes(FFile, QByteArray::fromRawData(static_cast<const char *>(buffer), count)))
      throw EWriteError(WriteErrorText());
    return count;
  }
  qint64 Seek(qint64 offset, TSeekOrigin origin) override {
    // The offset counts from the chosen base and may be negative: with a size of 100, Seek(-10,
    // soEnd) goes to 90. An origin other than the beginning or the end counts from the current
    // position.
    const qint64 base = origin == soBeginning ? 0 : origin == soEnd ? FFile.size() : FFile.pos();
    if (!FFile.seek(base + offset))
      throw EStreamError(WriteErrorText());
    return FFile.pos();
  }
  qint64 Size() override { return FFile.size(); }
  // Has to be called explicitly. A QSaveFile destroyed without a commit drops its temporary file
  // and leaves the target alone, which is what the failure path of Execute relies on.
  void Commit() {
    if (!CommitSaveFile(FFile))
      throw EWriteError(WriteErrorText());
  }

private:
  QString WriteErrorText() const {
    return GetMessageStringFmt(QStringLiteral("sFileWriteErrorFmt"),
                               QStringLiteral("File write error: %s"), {FFile.fileName()}) +
           QStringLiteral(" (") + FFile.errorString() + QLatin1Char(')');
  }

  QSaveFile FFile;
};

} // namespace

// --- TfmOptionsExport --------------------------------------------------------

TfmOptionsExport::TfmOptionsExport(QObject *owner)
    : TfmThreadedWizard(qobject_cast<QWidget *>(owner)) {
  setObjectName(QStringLiteral("fmOptionsExport"));
  BuildPages();
  // The pages exist from BuildPages on. The first page is chosen before OnChange is wrapped below,
  // so this switch does not run PageChanged.
  pcWizard()->SetActivePage(tsBegin());
  for (QFileDialog *dialog : {dlgLoadTemplate(), dlgSaveTemplate()}) {
    dialog->setNameFilters(TcxFilenameEdit::NameFilters(Rules::TemplateFilter()));
    dialog->setDefaultSuffix(QStringLiteral("omt"));
  }
  // The inherited connection is removed first; otherwise one click would run both handlers, and
  // the base one would not ask about an existing file.
  disconnect(aNext(), &QAction::triggered, this, nullptr);
  connect(aNext(), &QAction::triggered, this, [this] { aNextExecute(); });
  // The earlier handler is kept and called first, so the base class still gets its page changes
  // before this wizard reacts to them.
  const std::function<void()> baseChange = pcWizard()->OnChange;
  pcWizard()->OnChange = [this, baseChange] {
    if (baseChange)
      baseChange();
    PageChanged();
  };
  FormatCaption();
  OpenWizard() = this;
}

TfmOptionsExport::~TfmOptionsExport() = default;

void TfmOptionsExport::BuildPages() {
  setWindowTitle(Msg("sSaveSettingsWizard", "Save Settings Wizard"));
  wipWizard()->SetCaption(Msg("sSaveSettingsWizard", "Save Settings Wizard"));
  AssignHelpContext(11140);
  laWelcome()->setText(Msg("sSaveSettingsWelcome", "Welcome to the Save Settings Wizard!") +
                       QLatin1Char('\n') +
                       Msg("sSaveSettingsWelcome2",
                           "This wizard allows you to save program settings into a file."));
  laWill()->setText(
      Msg("sSaveSettingsWill", "The wizard will help you to select file name and settings to save."));

  // The first page: the target file.
  tsBegin()->SetHelpContext(11141);
  auto *begin = qobject_cast<QVBoxLayout *>(tsBegin()->layout());
  auto *fileRow = new QHBoxLayout;
  auto *fileLabel = new QLabel(Msg("sFilename", "Filename"), tsBegin());
  FedFileName = new TcxFilenameEdit(tsBegin());
  FedFileName->setObjectName(QStringLiteral("edFileName"));
  FedFileName->SetKind(dkSave);
  FedFileName->SetDefaultExt(QStringLiteral("reg"));
  FedFileName->SetFilter(QStringLiteral("Registry files (*.reg)|*.reg|All files (*.*)|*.*"));
  FedFileName->SetTitle(Msg("sSelectFileForExport", "Select file for export to"));
  fileLabel->setBuddy(FedFileName->Edit());
  fileRow->addWidget(fileLabel);
  fileRow->addWidget(FedFileName, 1);
  // The row goes in before the last item of the layout: with 4 items it is inserted at index 3, in
  // an empty layout at 0.
  if (begin)
    begin->insertLayout(begin->count() > 0 ? begin->count() - 1 : 0, fileRow);
  connect(FedFileName, &TcxFilenameEdit::TextChanged, this, [this] { UpdateButtons(); });

  // The settings to save.
  FtsSettings = AddPage(Msg("sSettingsToSave", "Settings"), QStringLiteral("tsSettings"));
  FtsSettings->SetHelpContext(11142);
  auto *settings = new QVBoxLayout(FtsSettings);
  FgbSettings = new QGroupBox(Msg("sSettingsToSaveGroup", " Settings to save "), FtsSettings);
  FgbSettings->setObjectName(QStringLiteral("gbSettings"));
  auto *grid = new QGridLayout(FgbSettings);
  grid->setVerticalSpacing(4);
  grid->setColumnStretch(1, 1);
  // Creates a box, checked at first, and files it in FBoxes under its option number, which is how
  // the rest of the wizard finds it.
  auto makeBox = [this](Rules::TOption option) {
    auto *box = new QCheckBox(Rules::Caption(option), FgbSettings);
    box->setObjectName(Rules::ControlName(option));
    box->setChecked(true);
    FBoxes[option] = box;
    return box;
  };
  int row = 0;
  for (Rules::TOption option : DatabaseColumn) {
    QCheckBox *box = makeBox(option);
    if (IsDatabasePart(option)) {
      box->setContentsMargins(18, 0, 0, 0);
      auto *indent = new QHBoxLayout;
      indent->setContentsMargins(18, 0, 0, 0);
      indent->addWidget(box);
      grid->addLayout(indent, row++, 0);
    } else {
      grid->addWidget(box, row++, 0);
    }
    // The password box takes a row of its own in the same column, so the rows run: registrations
    // 0, favourite objects 1, tabs 2, passwords 3, favourite queries 4. It is no option of its own
    // and stays out of FBoxes; Choices reads it separately. Unlike the option boxes it starts
    // unchecked.
    if (option == Rules::oTabs) {
      // A file made for sharing holds no passwords unless asked for.
      FchIncludePasswords =
          new QCheckBox(Msg("sIncludePasswords", "Include passwords"), FgbSettings);
      FchIncludePasswords->setObjectName(QStringLiteral("chIncludePasswords"));
      FchIncludePasswords->setToolTip(
          Msg("sIncludePasswordsHint",
              "The stored passwords of the registrations, as the program keeps them"));
      auto *indent = new QHBoxLayout;
      indent->setContentsMargins(18, 0, 0, 0);
      indent->addWidget(FchIncludePasswords);
      grid->addLayout(indent, row++, 0);
    }
  }
  row = 0;
  for (Rules::TOption option : SettingsColumn)
    grid->addWidget(makeBox(option), row++, 1);
  grid->setRowStretch(row, 1);
  settings->addWidget(FgbSettings, 1);

  // The registrations box gets its own handler because other controls depend on it. RegInfoChanged
  // ends by updating the step count itself, so the loop below leaves this box out.
  connect(FBoxes[Rules::oRegInfo], &QCheckBox::toggled, this, [this] { RegInfoChanged(); });
  for (int i = 0; i < Rules::OptionCount; ++i)
    if (i != Rules::oRegInfo)
      connect(FBoxes[i], &QCheckBox::toggled, this, [this] { UpdateStepsCount(); });

  // The databases to save.
  FtsDatabases = AddPage(Msg("sDatabases", "Databases"), QStringLiteral("tsDatabases"));
  FtsDatabases->SetHelpContext(11143);
  auto *databases = new QVBoxLayout(FtsDatabases);
  FdlDatabases = new TExtraDualList(FtsDatabases);
  FdlDatabases->setObjectName(QStringLiteral("dlDatabases"));
  FdlDatabases->SetLeftCaption(Msg("sAvailableDatabases", "Available Databases"));
  FdlDatabases->SetRightCaption(Msg("sSelectedDatabases", "Selected Databases"));
  FdlDatabases->SetReorderEnabled(true);
  FdlDatabases->SetSortEnabled(true);
  databases->addWidget(FdlDatabases, 1);
  // CanGoNext requires a database in the right list, so the buttons are refreshed after each move
  // in either direction.
  FdlDatabases->OnAfterAddition = [this](QObject *) { UpdateButtons(); };
  FdlDatabases->OnAfterDeletion = [this](QObject *) { UpdateButtons(); };

  // The finish page: the progress frame and its log.
  tsFinish()->SetHelpContext(11144);
  laReady()->setText(Msg("sSaveSettingsReady",
                         "Wizard is now ready to save program settings into a file"));
  laReady()->hide();
  FProgressFrame = new TProgressFrame(tsFinish());
  FProgressFrame->setObjectName(QStringLiteral("ProgressFrame"));
  if (auto *finish = qobject_cast<QVBoxLayout *>(tsFinish()->layout())) {
    finish->setContentsMargins(4, 4, 4, 4);
    // Runs backwards because takeAt shifts the later items down by one. The taken item belongs to
    // the caller, hence the delete. With the spacers gone, the progress frame gets the free
    // height.
    for (int i = finish->count() - 1; i >= 0; --i)
      if (finish->itemAt(i)->spacerItem())
        delete finish->takeAt(i);
    finish->insertWidget(0, FProgressFrame, 1);
  }
  FProgressFrame->SetStatus(
      Msg("sClickRunToSaveSettings", "Click the \"Run\" button to save the settings"));

  // The numbers follow the page order: file name, settings, databases, finish. A page inserted
  // between them needs these indices moved as well.
  SetPageInfoItem(0, Msg("sSelectFileNameAndLocation", "Select the file name and location "));
  SetPageInfoItem(1, Msg("sSelectSettingsToSave", "Select settings to save"));
  SetPageInfoItem(2, Msg("sSelectDatabasesToSave",
                         "Select databases whose registration info to save and press \"Next\""));
  SetPageInfoItem(3, Msg("sPressRunToSaveSettings", "Press \"Run\" to save the settings"));
}

void TfmOptionsExport::FormCreate() {
  TfmThreadedWizard::FormCreate();
  // The default target: the documents folder, the program's name, "Settings.reg".
  const QString folder = IncludeTrailingPathDelimiter(GetPersonalFolder());
  const QString file = Rules::DefaultFileName(folder, GetFileNamePrefix());
  FedFileName->SetText(file);
  FedFileName->setToolTip(file);
  FedFileName->SetInitialDir(folder);
  UpdateButtons();
}

// The list is filled first because its count decides about the registrations box. With nothing
// registered, the box is cleared and disabled, and RegInfoChanged then hides the databases page
// and disables the dependent boxes.
void TfmOptionsExport::InitWizard() {
  FillDatabases();
  if (FdlDatabases->LeftListView()->Count() == 0) {
    FBoxes[Rules::oRegInfo]->setChecked(false);
    FBoxes[Rules::oRegInfo]->setEnabled(false);
  }
  // Hiding does not uncheck the box. Choices therefore passes ObjTemplatesShown along, so that a
  // checked but hidden box can be told from a visible one.
  if (GetObjTemplatesKey().isEmpty())
    FBoxes[Rules::oObjTemplates]->hide();
  RegInfoChanged();
  UpdateStepsCount();
}

// The captions are more than display text: templates store them, and ExportDatabases finds a
// registration again by comparing them with its formatted alias and name.
void TfmOptionsExport::FillDatabases() {
  TStringList captions;
  FillDatabaseList(&captions, false, 0, false);
  FdlDatabases->Clear();
  FdlDatabases->BeginUpdate();
  for (int i = 0; i < captions.Count(); ++i)
    FdlDatabases->AddItemToLeft(captions.Strings(i), -1, i);
  FdlDatabases->EndUpdate();
  if (TTreeListNode *first = FdlDatabases->LeftListView()->Items(0))
    FdlDatabases->LeftListView()->SetFocusedNode(first);
}

// Only the last suffix is cut off, so "Tool.x64.exe" gives "Tool.x64". Without a server, or when
// it names no file, the running executable supplies the name.
QString TfmOptionsExport::GetFileNamePrefix() const {
  if (TBaseServer *server = GetServerKind())
    if (const QString name = server->GetAppFileName(); !name.isEmpty())
      return QFileInfo(name).completeBaseName();
  return QFileInfo(QCoreApplication::applicationFilePath()).completeBaseName();
}

// An empty result means there are no application settings. InitWizard and Choices both take it as
// the sign that object templates are not offered.
QString TfmOptionsExport::GetObjTemplatesKey() const {
  TBaseAppSettings *settings = GetAppSettings();
  return settings ? settings->KeyPath() + QStringLiteral("\\ObjTemplates") : QString();
}

void TfmOptionsExport::GetWizardCaption(QString &caption) const {
  caption = Msg("sSaveSettingsWizard", "Save Settings Wizard");
  if (!FTemplateFileName.isEmpty())
    caption = Msg("sSaveSettingsWizardTmplFmt", "Save Settings Wizard - [Template file: %s]")
                  .replace(QLatin1String("%s"), QFileInfo(FTemplateFileName).fileName());
}

// A box counts as chosen when it is checked, even while disabled: favourite objects and tabs keep
// their marks when the registrations box is cleared. The thread looks at those two only within the
// registrations step, so the marks have no effect there.
Rules::TChoices TfmOptionsExport::Choices() const {
  Rules::TChoices choices;
  choices.FileName = FedFileName->Text().trimmed();
  for (int i = 0; i < Rules::OptionCount; ++i)
    choices.Options[i] = FBoxes[i]->isChecked();
  choices.IncludePasswords = FchIncludePasswords->isChecked();
  choices.ObjTemplatesShown = !GetObjTemplatesKey().isEmpty();
  FdlDatabases->FillRightList(choices.Databases);
  return choices;
}

Rules::TKeyPaths TfmOptionsExport::KeyPaths() const {
  Rules::TKeyPaths keys;
  if (TBaseServer *server = GetServerKind())
    keys.AppKey = server->GetAppKeyPath();
  TBaseAppSettings *settings = GetAppSettings();
  // Without application settings, the key of the application stands in for the settings key.
  keys.SettingsKey = settings ? settings->KeyPath() : keys.AppKey;
  keys.ObjTemplatesKey = GetObjTemplatesKey();
  return keys;
}

void TfmOptionsExport::RegInfoChanged() {
  const bool on = FBoxes[Rules::oRegInfo]->isChecked();
  FBoxes[Rules::oFavoriteObjects]->setEnabled(on);
  FBoxes[Rules::oTabs]->setEnabled(on);
  FchIncludePasswords->setEnabled(on);
  FtsDatabases->SetTabVisible(on);
  UpdateStepsCount();
}

// The count is kept in a field because the thread takes it over when it is created and announces
// it with its first message.
void TfmOptionsExport::UpdateStepsCount() {
  FExportStepsCount = Rules::StepCount(Choices());
  UpdateButtons();
}

void TfmOptionsExport::PageChanged() {
  if (pcWizard()->ActivePage() == FtsSettings)
    RegInfoChanged();
  if (pcWizard()->ActivePage() == FtsDatabases)
    FdlDatabases->LeftListView()->setFocus();
}

// The finish page falls through to false, as there is no page after it. Whether the target exists
// is not tested here but in aNextExecute, when the button is pressed.
bool TfmOptionsExport::CanGoNext() const {
  if (!TfmThreadedWizard::CanGoNext())
    return false;
  TTabSheet *page = pcWizard()->ActivePage();
  if (page == tsBegin())
    return !FedFileName->Text().trimmed().isEmpty();
  if (page == FtsSettings)
    return Rules::SettingsChosen(Choices());
  if (page == FtsDatabases)
    return FdlDatabases->RightListView()->Count() > 0;
  return false;
}

// A handler in OnAskOverwrite replaces the dialog and has to return the same codes: aNextExecute
// takes 101 as overwrite and 102 as make unique, and stays on the page for anything else. The
// timestamp flag goes in as the initial state of the check box and comes back as the user left it.
int TfmOptionsExport::AskOverwrite(const QString &fileName, bool &timestamp) {
  if (OnAskOverwrite)
    return OnAskOverwrite(fileName, timestamp);
  return MessageDlgCustomButtonsCheck(
      GetMessageStringFmt(QStringLiteral("sFileExists"),
                          QStringLiteral("The file '%s' already exists."), {fileName}),
      mtWarning,
      {Msg("sOverWrite", "Overwrite"), Msg("sMakeUnique", "Make Unique"), Msg("sCancel", "Cancel")},
      timestamp, Msg("sAddTimeStamp", "Add timestamp to filename"));
}

void TfmOptionsExport::aNextExecute() {
  if (pcWizard()->ActivePage() == tsBegin()) {
    const QString file = FedFileName->Text().trimmed();
    if (!file.isEmpty() && QFileInfo::exists(file)) {
      bool timestamp = true;
      const int answer = AskOverwrite(file, timestamp);
      // Make unique only fills in the new name and stays on the page, so the user sees it before
      // pressing Next again. That second press repeats the test with the new name.
      if (answer == 102)
        FedFileName->SetText(MakeUniqueFileName(file, timestamp));
      if (answer != 101)
        return;
    }
  }
  GoNext();
}

void TfmOptionsExport::BaseActionsUpdate() {
  TfmThreadedWizard::BaseActionsUpdate();
  aLoadTemplate()->setEnabled(!IsProcessRunning());
  aSaveTemplate()->setEnabled(pcWizard()->ActivePage() == tsFinish() && !IsProcessRunning());
}

void TfmOptionsExport::LoadTemplate(const QString &fileName) {
  // Cleared before reading, so that a load that throws does not leave the earlier template
  // recorded as the current one.
  FTemplateFileName.clear();
  const Rules::TChoices choices = Rules::LoadTemplate(fileName);
  FTemplateFileName = fileName;
  FormatCaption();
  FedFileName->SetText(choices.FileName);
  // A disabled box can be cleared by a template but not checked; otherwise registrations could be
  // chosen where none exist. Checking the registrations box enables its dependents at once through
  // the toggled signal, so a disabled dependent can take its mark only if its index comes after
  // oRegInfo.
  for (int i = 0; i < Rules::OptionCount; ++i)
    if (FBoxes[i]->isEnabled() || !choices.Options[i])
      FBoxes[i]->setChecked(choices.Options[i]);
  FchIncludePasswords->setChecked(choices.IncludePasswords);
  FdlDatabases->RemoveSelected(true);
  for (const QString &caption : choices.Databases)
    FdlDatabases->MoveToRight(caption);
  // A box set to the state it already has sends no toggled signal, so the dependent controls and
  // the step count are brought up to date explicitly.
  RegInfoChanged();
  ShowDamagedTemplate(fileName, choices.DamagedSections);
}

void TfmOptionsExport::SaveTemplate(const QString &fileName) {
  Rules::SaveTemplate(fileName, Choices());
}

TWizardThread *TfmOptionsExport::CreateWizardThread() {
  return new TOptionsExportThread(this, FProgressFrame);
}

// The constructor enters itself in OpenWizard, so a wizard made by the class factory is found here
// on the next call just like one made directly.
TfmOptionsExport *ShowOptionsExportWizard() {
  if (TfmOptionsExport *open = OpenWizard()) {
    ShowInFront(open);
    return open;
  }
  TBaseClassFactory *factory = ClassFactory();
  TfmOptionsExport *wizard = factory ? factory->CreateOptionsExportWizard(nullptr) : nullptr;
  if (!wizard)
    wizard = new TfmOptionsExport(nullptr);
  wizard->AfterConstruction();
  wizard->show();
  wizard->raise();
  return wizard;
}

// --- TOptionsExportThread ----------------------------------------------------

TOptionsExportThread::TOptionsExportThread(TfmOptionsExport *wizard, QObject *progress)
    : TWizardThread(wizard, progress), FFileName(wizard->edFileName()->Text().trimmed()),
      FChoices(wizard->Choices()), FKeys(wizard->KeyPaths()),
      FStepsCount(wizard->ExportStepsCount()) {}

// The thread has to end before the members go, because Execute works with the serializer, the
// choices and the keys up to its last lines.
TOptionsExportThread::~TOptionsExportThread() {
  if (isRunning()) {
    Terminate();
    WaitFor();
  }
}

// Execute sends 1 with the number of steps first and closes with 6 after a stop, 7 after a
// complete save or 9 after a failure.
void TOptionsExportThread::Send(int code, qint64 value, const QString &text) {
  SendProgressMessage(ProgressHWND(), code, value, text);
}

bool TOptionsExportThread::Stopped() {
  // The pause comes before the test, so a stop requested while the thread is paused is seen as
  // soon as it goes on.
  PauseIfNeed();
  return Terminated();
}

// Writes one key, under renameTo when that is given and under its own path otherwise. An empty
// path is skipped, and then a formatting hook set by the caller stays in place.
void TOptionsExportThread::ExportKey(const Rules::TExportKey &key, const QString &renameTo) {
  if (key.Path.isEmpty())
    return;
  if (key.TemplateValues)
    FSerializer->FormatRegDataProc = [this](TRegistry &reg, const QString &name,
                                            const TRegDataInfo &info, QString &res, bool &handled) {
      FormatTemplateValue(reg, name, info, res, handled);
    };
  // The destructor clears the hook even when the export throws. It does so for each key exported,
  // not only those with template values, and ExportDatabase relies on this to remove its own hook.
  struct TClearHook {
    TRegistrySerializer *Serializer;
    ~TClearHook() { Serializer->FormatRegDataProc = nullptr; }
  } clear{FSerializer.get()};
  if (renameTo.isEmpty())
    FSerializer->ExportKeyToStream(HKEY_CURRENT_USER, key.Path, key.Recurse);
  else
    FSerializer->ExportKeyToStream(HKEY_CURRENT_USER, key.Path, renameTo, key.Recurse);
}

void TOptionsExportThread::FormatTemplateValue(TRegistry &Reg, const QString &ValueName,
                                               const TRegDataInfo &DataInfo, QString &Res,
                                               bool &Handled) {
  if ((DataInfo.RegData != rdString && DataInfo.RegData != rdExpandString) ||
      ValueName.compare(QLatin1String("Value"), Qt::CaseInsensitive) != 0)
    return;
  // A template of several lines goes as the serializer writes texts with
  // control characters (their UTF-16 bytes): decoded into a quoted value,
  // its line breaks would end the value line and lose the rest of the
  // template when the file is read again. Other templates go as stored,
  // any "<~hh~>" escapes of an imported template kept as they are.
  const QString stored = Reg.ReadString(ValueName);
  // A tab also lies below 0x20, so a one-line template with a tab is left to the serializer too.
  // Returning with Handled untouched means the value was not formatted here.
  if (std::any_of(stored.begin(), stored.end(), [](QChar c) { return c.unicode() < 0x20; }))
    return;
  QString text = stored;
  // Backslashes are doubled before quotes are escaped; the other way round, the backslashes added
  // for the quotes would be doubled as well. The text C:\a "x" becomes C:\\a \"x\" and is then put
  // in quotes. An empty template gives just the two quotes.
  text.replace(QLatin1Char('\\'), QStringLiteral("\\\\"));
  text.replace(QLatin1Char('"'), QStringLiteral("\\\""));
  Res = QLatin1Char('"') + text + QLatin1Char('"');
  Handled = true;
}

void TOptionsExportThread::Execute() {
  BeforeRun();
  Send(1, FStepsCount);
  auto done = [this] {
    Send(3, 0, Msg("sDone", "Done") + QLatin1Char('!'));
    Send(2, -1);
  };
  // Declared outside the try block so that the handler can discard the file. The serializer works
  // on this stream through a plain pointer, so on both the success and the failure path the
  // serializer is destroyed first.
  std::unique_ptr<TSettingsFileStream> file;
  try {
    file = std::make_unique<TSettingsFileStream>(FFileName);
    FSerializer = std::make_unique<TRegistrySerializer>(file.get());
    if (FChoices.Has(Rules::oEnvironment) || FChoices.Has(Rules::oEditor) ||
        FChoices.Has(Rules::oVisual) || FChoices.Has(Rules::oExtTools) ||
        FChoices.Has(Rules::oKeyTemplates)) {
      // The file gets the settings in force, also those not stored yet.
      QString error;
      // Runs in the main thread while this one waits, which is why a local can be captured by
      // reference. The error comes back as text and is thrown here, so that the handler of this
      // thread receives it.
      Synchronize([&error] {
        TBaseAppSettings *settings = GetAppSettings();
        if (settings && !settings->Save())
          error = Msg("sCannotSaveSettings", "The settings could not be stored.");
      });
      if (!error.isEmpty())
        throw Exception(error);
    }
    if (FChoices.Has(Rules::oFavoriteQueries))
      // The explorer keeps a changed favourite query in its tree until it
      // stores the database's favourites: the file gets them as shown.
      Synchronize([] {
        TdmGlobal *dm = dmGlobal();
        TBaseServer *server = GetServerKind();
        TMetaRepository *repository = server ? server->Repository() : nullptr;
        // Without the hook or a repository nothing is stored and the run goes on; the file then
        // gets the favourites as the registry holds them.
        if (!dm || !dm->Hooks().SaveRegistryFavorites || !repository)
          return;
        TManagerDatabases *databases = repository->Databases();
        for (int i = 0; i < databases->GetCount(); ++i)
          dm->Hooks().SaveRegistryFavorites(databases->GetItems(i));
      });
    bool stopped = false;
    // A stop is noticed between steps, not between the keys of one step, so a section that has
    // begun is written to its end.
    for (const Rules::TExportStep &step : Rules::SettingsSteps(FKeys)) {
      if (!FChoices.Has(step.Option))
        continue;
      if ((stopped = Stopped()))
        break;
      Send(3, 0, GetMessageString(step.MessageId, step.StartText));
      for (const Rules::TExportKey &key : step.Keys)
        ExportKey(key);
      done();
    }
    if (!stopped && FChoices.Has(Rules::oRegInfo)) {
      if (!(stopped = Stopped())) {
        Send(3, 0, Rules::RegInfoStartText());
        ExportDatabases();
        // ExportDatabases returns early on a stop without saying so; the flag tells whether it ran
        // through. Terminated is used rather than Stopped because no further pause is wanted here.
        stopped = Terminated();
        if (!stopped)
          done();
      }
    }
    // The list belongs to the serializer, so it is reported before the reset below. The key is a
    // copy because replace changes it in place; each line break becomes a space, which keeps the
    // message on one line.
    for (QString key : FSerializer->LeftOut())
      Send(12, 0,
           Msg("sKeyLeftOut",
               "Left out [%s]: the name holds a line break, which a settings file cannot hold.")
               .replace(QLatin1String("%s"), key.replace(QLatin1Char('\r'), QLatin1Char(' '))
                                                 .replace(QLatin1Char('\n'), QLatin1Char(' '))));
    FSerializer.reset();
    // A stopped run keeps the sections written so far.
    file->Commit();
    if (!stopped)
      Send(2, FStepsCount);
    if (stopped)
      Send(6);
    else
      Send(7, 0,
           Msg("sSettingsSaved", "The settings have been saved to the file '%s'.")
               .replace(QLatin1String("%s"), FFileName));
  } catch (const std::exception &e) {
    FSerializer.reset();
    file.reset(); // the target stays as it was
    // The program's own exceptions carry Unicode text; other standard ones give only bytes, read
    // in the local encoding.
    const auto *ex = dynamic_cast<const Exception *>(&e);
    Send(12, 0,
         Msg("sFailedEx", "Failed: %s")
             .replace(QLatin1String("%s"), ex ? ex->Message() : QString::fromLocal8Bit(e.what())));
    Send(9);
    if (auto *wizard = Wizard())
      wizard->SetFinishedWithErrors(true);
  }
}

void TOptionsExportThread::ExportDatabases() {
  // The registrations as the user sees them now, stored first; then the
  // chosen ones found by their captions (position in the registration list
  // and alias; -1 when the caption names none any more).
  QList<QPair<int, QString>> chosen;
  int registered = 0;
  QString error;
  Synchronize([this, &chosen, &registered, &error] {
    TBaseServer *server = GetServerKind();
    TMetaRepository *repository = server ? server->Repository() : nullptr;
    if (!repository)
      return;
    // Saving first makes the item numbers in the registry agree with the positions in the list,
    // which ExportDatabase uses to build the source path.
    if (!repository->Save()) {
      error = repository->LastError();
      return;
    }
    TManagerDatabases *databases = repository->Databases();
    registered = databases->GetCount();
    for (const QString &caption : FChoices.Databases) {
      int found = -1;
      QString alias;
      // The search ends at the first match, so of two registrations with the same caption the
      // earlier one is taken.
      for (int i = 0; i < databases->GetCount() && found < 0; ++i)
        if (FormatDatabaseAliasAndName(databases->GetItems(i)) == caption) {
          found = i;
          alias = databases->GetItems(i)->Alias();
        }
      chosen.append({found, alias});
    }
  });
  if (!error.isEmpty())
    throw Exception(error);
  if (Stopped())
    return;
  const QString databasesKey = FKeys.RepositoryKey() + QStringLiteral("\\Databases");
  if (Rules::WritesDatabaseList(int(chosen.size()), registered))
    ExportKey({databasesKey, false});
  if (!FChoices.IncludePasswords)
    FSerializer->ValueFilter = [](TRegistry &, const QString &name) {
      return !Rules::IsPasswordValue(name);
    };
  // Removes the filter on each way out, including the return after a stop and an exception, since
  // the serializer outlives this method.
  struct TClearFilter {
    TRegistrySerializer *Serializer;
    ~TClearFilter() { Serializer->ValueFilter = nullptr; }
  } clear{FSerializer.get()};
  // The position counts captions that were not found as well. Chosen entries 4, -1 and 1 write
  // Item4 as Item0 and Item1 as Item2, with no Item1 in the file.
  for (int position = 0; position < chosen.size(); ++position) {
    if (Stopped())
      return;
    if (chosen.at(position).first >= 0)
      ExportDatabase(chosen.at(position).first, position, chosen.at(position).second);
  }
  // Cleared here already, ahead of the guard, because the tabs key is exported without the
  // password filter.
  FSerializer->ValueFilter = nullptr;
  if (FChoices.Has(Rules::oTabs))
    ExportKey({FKeys.TabsKey()});
}

// Index is the item number in the registry and Position the number in the file: with 4 and 0, the
// key Item4 is written under the name Item0.
void TOptionsExportThread::ExportDatabase(int Index, int Position, const QString &Alias) {
  const QString item = FKeys.RepositoryKey() + QStringLiteral("\\Databases\\Item%1");
  if (!FChoices.IncludePasswords)
    // A registration whose stored password stays out of the file asks for
    // it at login where the file is read, rather than logging in without.
    FSerializer->FormatRegDataProc = [](TRegistry &reg, const QString &name, const TRegDataInfo &,
                                        QString &res, bool &handled) {
      const QString password = QStringLiteral("EncryptedPassword");
      // LoginPrompt is replaced only when a non-empty password is stored; otherwise it goes out
      // with the value it has.
      if (name.compare(QLatin1String("LoginPrompt"), Qt::CaseInsensitive) == 0 &&
          reg.ValueExists(password) && !reg.ReadString(password).isEmpty()) {
        res = QStringLiteral("\"True\"");
        handled = true;
      }
    };
  ExportKey({item.arg(Index)}, item.arg(Position)); // clears the formatting hook
  if (FChoices.Has(Rules::oFavoriteObjects)) {
    // The favourites are exported without the password filter, which is then put back for the next
    // database. If the export throws, the guard in ExportDatabases clears the filter anyway.
    const auto keep = FSerializer->ValueFilter;
    FSerializer->ValueFilter = nullptr;
    ExportKey({FKeys.FavoritesKey() + QLatin1Char('\\') + EscapeRegKeyName(Alias)});
    FSerializer->ValueFilter = keep;
  }
}
