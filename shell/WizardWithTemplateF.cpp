/*
 * Adds a Templates button with a drop-down menu to the wizard, so that its settings can be written
 * to a file and read back. A load runs from the open dialog through LoadTemplateFile, which tests
 * the file, to the virtual LoadTemplate; a save runs from its own dialog to the virtual
 * SaveTemplate while the old file waits under another name. When either succeeds, PutTemplateOnTop
 * rereads, reorders and stores the recent list that fills the Reopen sub-menu. The list depends on
 * GetTemplateListKey: with an empty key nothing is read, stored or offered.
 */
#include "shell/WizardWithTemplateF.h"

#include "foundation/forms/krDialogs.h"
#include "foundation/localization/MessageStrings.h"
#include "foundation/localization/VantixCommonFunx.h"
#include "platform/rtl/Classes.h"
#include "platform/rtl/SysUtils.h"
#include "platform/ui/ActionButton.h"
#include "platform/ui/FileDialogs.h"
#include "shell/ActionList.h"
#include "shell/AdvancedImageComboBox.h"
#include "shell/ShellHooks.h"

#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QMenu>
#include <QPushButton>

namespace {

// Both dialogs are built here; the save flag decides the accept mode, whether a name that does not
// exist yet may be chosen, and the overwrite question.
QFileDialog *MakeTemplateDialog(QWidget *owner, const QString &name, bool save) {
  auto *dialog = new QFileDialog(owner);
  // It lists its folder while hidden too: it must not open the files there.
  TypeFilesByName(dialog);
  dialog->setObjectName(name);
  // Qt's own dialog: it runs through the program's modal dialog routine.
  dialog->setOption(QFileDialog::DontUseNativeDialog);
  // A name typed without a suffix gets this one: "nightly" becomes "nightly.mt".
  dialog->setDefaultSuffix(QStringLiteral("mt"));
  dialog->setNameFilters({QStringLiteral("Templates (*.mt)"), QStringLiteral("All Files (*)")});
  dialog->setAcceptMode(save ? QFileDialog::AcceptSave : QFileDialog::AcceptOpen);
  dialog->setFileMode(save ? QFileDialog::AnyFile : QFileDialog::ExistingFile);
  // The option is a negative one, so it is turned off for saving: Qt then asks before an existing
  // file is chosen.
  dialog->setOption(QFileDialog::DontConfirmOverwrite, !save);
  return dialog;
}

// Both file modes select a single file, so the first entry is the whole choice. An empty string
// stands for no choice, and the callers test for it.
QString ChosenFile(QFileDialog *dialog) {
  const QStringList files = dialog->selectedFiles();
  return files.isEmpty() ? QString() : files.first();
}

} // namespace

TfmWizardWithTemplate::TfmWizardWithTemplate(QWidget *owner)
    : TfmWizard(owner), FbTemplates(new QPushButton(QStringLiteral("&Templates"))),
      FpmTemplates(new QMenu(this)), FpmTemplateList(new QMenu(this)),
      FdlgLoadTemplate(MakeTemplateDialog(this, QStringLiteral("dlgLoadTemplate"), false)),
      FdlgSaveTemplate(MakeTemplateDialog(this, QStringLiteral("dlgSaveTemplate"), true)) {
  setObjectName(QStringLiteral("fmWizardWithTemplate"));
  setSizeGripEnabled(true);
  resize(590, 399);
  setMinimumSize(590, 399);

  auto *actions = new TActionList(this, QStringLiteral("alTemplates"));
  FaLoadTemplate =
      actions->AddAction(QStringLiteral("aLoadTemplate"), QStringLiteral("&Load Template"));
  FaSaveTemplate =
      actions->AddAction(QStringLiteral("aSaveTemplate"), QStringLiteral("&Save Template"));
  FaReopenTemplate =
      actions->AddAction(QStringLiteral("aReopenTemplate"), QStringLiteral("Reopen Template"));
  connect(FaLoadTemplate, &QAction::triggered, this, [this] { aLoadTemplateExecute(); });
  connect(FaSaveTemplate, &QAction::triggered, this, [this] { aSaveTemplateExecute(); });

  FpmTemplates->setObjectName(QStringLiteral("pmTemplates"));
  FpmTemplateList->setObjectName(QStringLiteral("pmTemplateList"));
  FpmTemplates->addAction(FaLoadTemplate);
  FpmTemplates->addAction(FaSaveTemplate);
  FpmTemplates->addSeparator();
  // With a menu of its own the action opens the sub-menu, which is why it gets no triggered
  // handler above.
  FaReopenTemplate->setMenu(FpmTemplateList);
  FpmTemplates->addAction(FaReopenTemplate);
  // The work is split over two openings: the main menu rereads the stored list, then the sub-menu
  // turns it into entries. The check for files that still exist is thus made at the last moment.
  connect(FpmTemplates, &QMenu::aboutToShow, this, [this] { ReloadTemplateList(); });
  connect(FpmTemplateList, &QMenu::aboutToShow, this, [this] { RebuildTemplateMenu(); });
  // Choosing a recent file (or leaving the sub-menu) ends the whole menu.
  connect(FpmTemplateList, &QMenu::aboutToHide, FpmTemplates, &QMenu::close);

  FbTemplates->setObjectName(QStringLiteral("bTemplates"));
  // A push button in a dialog is auto-default otherwise, and Enter could open the menu instead of
  // pressing the wizard's own button.
  FbTemplates->setAutoDefault(false);
  FbTemplates->setMinimumWidth(75);
  FbTemplates->setMenu(FpmTemplates); // opens below the button's left edge
  if (auto *buttons = findChild<QWidget *>(QStringLiteral("paButtons")))
    if (auto *layout = qobject_cast<QHBoxLayout *>(buttons->layout()))
      layout->insertWidget(0, FbTemplates);
}

void TfmWizardWithTemplate::LoadTemplate(const QString &) {}

// Throws when the old file cannot be deleted, so an override that calls this first writes nothing
// over it. During aSaveTemplateExecute the old file has normally been moved away already; the
// removal matters when that move failed, or for a direct caller.
void TfmWizardWithTemplate::SaveTemplate(const QString &fileName) {
  if (QFileInfo::exists(fileName) && !QFile::remove(fileName))
    throw Exception(GetMessageStringFmt(QStringLiteral("sCantWriteTemplate"),
                                        QStringLiteral("Can't write the template file '%s'."),
                                        {fileName}));
}

void TfmWizardWithTemplate::GetTemplateListKey(QString &) const {}

bool TfmWizardWithTemplate::HasTemplateList() const {
  QString key;
  GetTemplateListKey(key);
  return !key.isEmpty();
}

bool TfmWizardWithTemplate::ExecuteSaveTemplateDialog() {
  // Without a chosen file the dialog answers the folder it shows: it stays
  // there rather than going up to that folder's parent.
  const QString current = ChosenFile(FdlgSaveTemplate);
  if (!current.isEmpty() && !QFileInfo(current).isDir())
    FdlgSaveTemplate->setDirectory(QFileInfo(current).absolutePath());
  // An accepted dialog without a file name counts as cancelled.
  return RunModalDialog(FdlgSaveTemplate) == QDialog::Accepted &&
         !ChosenFile(FdlgSaveTemplate).isEmpty();
}

void TfmWizardWithTemplate::FormCreate() {
  TfmWizard::FormCreate();
  // The key comes from a virtual method, so it is asked for here: in the constructor the override
  // of a derived wizard would not be reached yet.
  const bool hasList = HasTemplateList();
  FaReopenTemplate->setVisible(hasList);
  if (hasList)
    ReloadTemplateList();
}

void TfmWizardWithTemplate::FormDestroy() {
  TfmWizard::FormDestroy();
  FTemplateList.clear();
  FpmTemplateList->clear();
}

void TfmWizardWithTemplate::ReloadTemplateList() {
  QString key;
  GetTemplateListKey(key);
  if (key.isEmpty())
    return;
  TStringList list;
  LoadMruList(&list, key);
  FTemplateList.clear();
  for (int i = 0; i < list.Count(); ++i)
    FTemplateList.append(list.Get(i));
}

void TfmWizardWithTemplate::StoreTemplateList() {
  QString key;
  GetTemplateListKey(key);
  if (key.isEmpty())
    return;
  TStringList list;
  for (const QString &file : FTemplateList)
    list.Add(file);
  SaveMruList(&list, QString(), key, QString(), MaxTemplateListCount);
  // The copy in memory is cut to the limit passed for the stored list: when a new file makes 15
  // entries, the last one drops out.
  FTemplateList = FTemplateList.mid(0, MaxTemplateListCount);
}

void TfmWizardWithTemplate::PutTemplateOnTop(const QString &fileName) {
  if (!HasTemplateList())
    return;
  // Entries are absolute paths, so one file reached by a relative and by a full name takes one
  // place. With a, b, c in the list, putting b on top gives b, a, c.
  const QString path = QFileInfo(fileName).absoluteFilePath();
  ReloadTemplateList(); // another instance's additions survive
  // File names are compared as the file system does: with case.
  FTemplateList.removeAll(path);
  FTemplateList.prepend(path);
  StoreTemplateList();
}

void TfmWizardWithTemplate::RebuildTemplateMenu() {
  FpmTemplateList->clear();
  for (const QString &file : FTemplateList) {
    if (!QFileInfo(file).isFile())
      continue;
    QAction *item = FpmTemplateList->addAction(file);
    // The file name is captured by value, because FTemplateList can be replaced while the entry
    // still exists.
    connect(item, &QAction::triggered, this, [this, file] { LoadTemplateFile(file); });
  }
}

bool TfmWizardWithTemplate::LoadTemplateFile(const QString &fileName) {
  const QFileInfo info(fileName);
  QFile file(fileName);
  // The file is opened only to prove that it can be read, then closed again; LoadTemplate gets the
  // name, not this handle. The isFile test keeps folders out.
  if (!info.isFile() || !file.open(QIODevice::ReadOnly)) {
    ShowErrorMessage(GetMessageStringFmt(QStringLiteral("sCantReadTemplate"),
                                         QStringLiteral("Can't read the template file '%s'."),
                                         {fileName}),
                     file.errorString());
    return false;
  }
  file.close();
  try {
    LoadTemplate(fileName);
  } catch (const Exception &e) {
    ShowErrorMessage(e.Message());
    return false;
  }
  return true;
}

QString TfmWizardWithTemplate::DamagedTemplateText(const QString &fileName,
                                                  const QStringList &sections) {
  // The separator closes one bracket and opens the next, the outer pair being in the text:
  // sections A and B read as [A], [B].
  return GetMessageStringFmt(
      QStringLiteral("sDamagedTemplate"),
      QStringLiteral("The template file '%s' is damaged: the count of [%s] is no number, below "
                     "zero or larger than the items there. The items there were loaded."),
      {fileName, sections.join(QStringLiteral("], ["))});
}

void TfmWizardWithTemplate::ShowDamagedTemplate(const QString &fileName,
                                                const QStringList &sections) {
  if (sections.isEmpty())
    return;
  ShowErrorMessage(DamagedTemplateText(fileName, sections));
}

void TfmWizardWithTemplate::aLoadTemplateExecute() {
  if (RunModalDialog(FdlgLoadTemplate) != QDialog::Accepted)
    return;
  const QString fileName = ChosenFile(FdlgLoadTemplate);
  // Only a template that was loaded enters the list; LoadTemplateFile has already reported a
  // failure.
  if (!fileName.isEmpty() && LoadTemplateFile(fileName))
    PutTemplateOnTop(fileName);
}

void TfmWizardWithTemplate::aSaveTemplateExecute() {
  if (!ExecuteSaveTemplateDialog())
    return;
  const QString fileName = ChosenFile(FdlgSaveTemplate);
  // A template written over an old one starts from an empty file, but the
  // old one stays aside until the new one is complete: a failed write (a
  // full disk, a file size limit) gives the old template back.
  QString kept;
  if (QFileInfo(fileName).isFile()) {
    kept = fileName + QStringLiteral(".old~");
    // Looks for a free name, so that a file kept aside earlier is not overwritten: x.mt.old~
    // first, then x.mt.old1~, x.mt.old2~ and so on.
    for (int i = 1; QFileInfo::exists(kept); ++i)
      kept = fileName + QStringLiteral(".old%1~").arg(i);
    // An empty kept means there is nothing to give back or to delete later; SaveTemplate then
    // meets the old file in its place.
    if (!QFile::rename(fileName, kept))
      kept.clear();
  }
  try {
    SaveTemplate(fileName);
  } catch (const Exception &e) {
    if (!kept.isEmpty()) {
      // The partly written file has to go first, since QFile::rename does not replace an existing
      // file.
      QFile::remove(fileName);
      QFile::rename(kept, fileName);
    }
    ShowErrorMessage(e.Message());
    return;
  }
  if (!kept.isEmpty())
    QFile::remove(kept);
  if (!HasTemplateList())
    return;
  PutTemplateOnTop(fileName);
  // Run from the command line to make a template: saving it is the job.
  QWidget *main = ShellMainWindow();
  if (!main || !main->isVisible())
    done(mrOk);
}

void TfmWizardWithTemplate::BaseActionsUpdate() {
  TfmWizard::BaseActionsUpdate();
  FaReopenTemplate->setEnabled(HasTemplateList() && FaLoadTemplate->isEnabled() &&
                               !FTemplateList.isEmpty());
  // A template can be saved exactly while the Finish button is enabled.
  FaSaveTemplate->setEnabled(buFinish()->isEnabled());
}

// The whole text must match, not just its beginning. Without a match the selection stays as it was
// and the answer is false.
bool TfmWizardWithTemplate::FindInImageCombobox(TAdvancedImageComboBox *combo,
                                                const QString &findText) {
  for (int i = 0; i < combo->count(); ++i)
    if (combo->Item(i).Description.compare(findText, Qt::CaseInsensitive) == 0) {
      combo->setCurrentIndex(i);
      return true;
    }
  return false;
}
