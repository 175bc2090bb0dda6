/*
 * Shows one dialog for both adding and editing an external tool. RunToolDialog copies the tool's
 * data into the fields, runs the dialog and copies the fields back only after OK. The dialog
 * guards OK twice: UpdateOk enables the button while title and program are filled, and done()
 * checks the program file before it lets the dialog close.
 */
#include "shell/AddExtToolF.h"

#include "foundation/forms/krDialogs.h"
#include "foundation/localization/MessageStrings.h"
#include "platform/rtl/SysUtils.h"
#include "shell/OkCancelFr.h"

#include <QFileDialog>
#include <QFileInfo>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QKeySequenceEdit>
#include <QLineEdit>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

TfmAddExtTool::TfmAddExtTool(QWidget *Owner)
    : TfmDialog(Owner), FedTitle(new QLineEdit(this)), FedProgram(new QLineEdit(this)),
      FedWorkDir(new QLineEdit(this)), FedParams(new QLineEdit(this)),
      FedShortCut(new QKeySequenceEdit(this)), FOkCancel(CreateFrame<TOkCancelFrame>(this)) {
  setObjectName(QStringLiteral("fmAddExtTool"));
  AssignHelpContext(12200);
  const std::pair<QWidget *, const char *> names[] = {{FedTitle, "edTitle"},
                                                      {FedProgram, "edProgram"},
                                                      {FedWorkDir, "edWorkDir"},
                                                      {FedParams, "edParams"},
                                                      {FedShortCut, "edShortCut"}};
  for (const auto &[widget, name] : names)
    widget->setObjectName(QLatin1String(name));
  auto *browse = new QToolButton(this);
  browse->setObjectName(QStringLiteral("buBrowse"));
  browse->setText(QStringLiteral("..."));
  connect(browse, &QToolButton::clicked, this, [this] {
    const QString file = QFileDialog::getOpenFileName(
        this, QStringLiteral("Browse"), FedProgram->text(), QStringLiteral("Executable Files (*)"));
    // A cancelled file dialog returns an empty string, and the program entered before is then
    // kept.
    if (!file.isEmpty())
      FedProgram->setText(file);
  });
  auto *program = new QHBoxLayout;
  program->addWidget(FedProgram, 1);
  program->addWidget(browse);
  auto *form = new QFormLayout;
  form->addRow(QStringLiteral("Title"), FedTitle);
  form->addRow(QStringLiteral("Program"), program);
  form->addRow(QStringLiteral("Working Dir"), FedWorkDir);
  form->addRow(QStringLiteral("Parameters"), FedParams);
  form->addRow(QStringLiteral("Hot Key"), FedShortCut);
  auto *layout = new QVBoxLayout(this);
  layout->addLayout(form);
  auto *buttons = new QHBoxLayout;
  buttons->addStretch();
  buttons->addWidget(FOkCancel);
  layout->addLayout(buttons);
  // The browse button stands beside the program and is reached right after it.
  setTabOrder(FedProgram, browse);
  setTabOrder(browse, FedWorkDir);
  FedTitle->setFocus();
  // Only these two fields are required, so only they trigger the check. The call after the loop
  // sets the starting state: both fields are empty, so OK begins disabled.
  for (QLineEdit *edit : {FedTitle, FedProgram})
    connect(edit, &QLineEdit::textChanged, this, [this] { UpdateOk(); });
  UpdateOk();
  resize(440, sizeHint().height());
}

QPushButton *TfmAddExtTool::buOK() const {
  return FOkCancel->buOK();
}

void TfmAddExtTool::UpdateOk() {
  buOK()->setEnabled(!FedTitle->text().isEmpty() && !FedProgram->text().isEmpty());
}

// Closing passes through here with its result code. Returning without calling the base method
// keeps the dialog open with all its entries; results other than mrOk skip the checks.
void TfmAddExtTool::done(int Result) {
  if (Result == mrOk) {
    // mrOk can also arrive by a way other than a click on the button, so its enabled state is
    // tested again.
    if (!buOK()->isEnabled())
      return;
    const QFileInfo program(FedProgram->text());
    // exists() is true for folders as well, hence the second test. A relative name is looked up in
    // the current directory and not in the PATH, so a bare "ls" is refused unless such a file lies
    // there.
    if (!program.exists() || program.isDir()) {
      ShowErrorMessage(Format(GetMessageString(QStringLiteral("sFileNotFound"),
                                               QStringLiteral("File is not found: %s.")),
                              {FedProgram->text()}));
      return; // the dialog stays open
    }
  }
  TfmDialog::done(Result);
}

namespace {

bool RunToolDialog(TExternalToolInfo &Info, const QString &Caption, QWidget *Owner) {
  // The unique_ptr deletes the dialog on both ways out, after the fields have been read.
  std::unique_ptr<TfmAddExtTool> dialog(CreateForm<TfmAddExtTool>(Owner));
  dialog->setWindowTitle(Caption);
  // Setting the title and program fires textChanged, so OK is already enabled when an existing
  // tool with both texts is opened.
  dialog->edTitle()->setText(Info.Title);
  dialog->edProgram()->setText(Info.ProgramFile);
  dialog->edWorkDir()->setText(Info.WorkDir);
  dialog->edParams()->setText(Info.Params);
  dialog->edShortCut()->setKeySequence(Info.ShortCut);
  // Until this point Info is only read, so cancelling leaves the caller's data as it was.
  if (RunModalDialog(dialog.get()) != mrOk)
    return false;
  Info.Title = dialog->edTitle()->text();
  Info.ProgramFile = dialog->edProgram()->text();
  Info.WorkDir = dialog->edWorkDir()->text();
  Info.Params = dialog->edParams()->text();
  Info.ShortCut = dialog->edShortCut()->keySequence();
  return true;
}

} // namespace

// The new record starts with default values and belongs to the caller on success. On cancel it is
// freed here and the caller gets null.
std::unique_ptr<TExternalToolInfo> AddExternalTool(QWidget *Owner) {
  auto info = std::make_unique<TExternalToolInfo>();
  if (!RunToolDialog(
          *info,
          GetMessageString(QStringLiteral("sAddCaption"), QStringLiteral("New External Tool")),
          Owner))
    return nullptr;
  info->Title = info->Title.left(255);
  return info;
}

// Changes Info in place and returns true after OK; false means that nothing was changed.
bool EditExternalTool(TExternalToolInfo &Info, QWidget *Owner) {
  return RunToolDialog(
      Info,
      GetMessageString(QStringLiteral("sEditCaption"), QStringLiteral("Edit External Tool Info")),
      Owner);
}
