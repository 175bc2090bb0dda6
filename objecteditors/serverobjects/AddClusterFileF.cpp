/*
 * Asks for a cluster file's name and initial size in a modal dialog and hands both back through
 * reference parameters. Editing and adding share one helper, which fills the fields beforehand
 * when editing. The variant that takes a collection turns the accepted values into a new entry
 * there and leaves committing to its caller.
 */
#include "objecteditors/serverobjects/AddClusterFileF.h"

#include "foundation/forms/krDialogs.h"
#include "frames/ByteCalculatorFm.h"
#include "metadata/MySQLMetaHostObjects.h"
#include "shell/OkCancelFr.h"

#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include <memory>

TfmAddCulsterFile::TfmAddCulsterFile(QWidget *owner) : TfmDialog(owner) {
  setWindowTitle(QStringLiteral("Add new file"));
  auto *layout = new QVBoxLayout(this);
  auto *form = new QFormLayout;
  FedFileName = new QLineEdit(this);
  FedFileName->setObjectName(QStringLiteral("edFileName"));
  auto *label = new QLabel(QStringLiteral("File name"), this);
  label->setBuddy(FedFileName);
  form->addRow(label, FedFileName);
  layout->addLayout(form);
  FfrmInitialSize = CreateFrame<TByteCalculatorFrame>(this);
  FfrmInitialSize->setObjectName(QStringLiteral("frmInitialSize"));
  FfrmInitialSize->SetOnGetLabelCaption(
      [](TByteCalculatorFrame *, QString &caption) { caption = QStringLiteral("Initial size"); });
  layout->addWidget(FfrmInitialSize);
  layout->addStretch(1);
  FfrmOkCancel = CreateFrame<TOkCancelFrame>(this);
  FfrmOkCancel->HideHelp();
  layout->addWidget(FfrmOkCancel, 0, Qt::AlignRight);
  // Runs on each text change and once directly below, because a new field is already empty and
  // sends no signal that would disable OK.
  auto update = [this] { FfrmOkCancel->buOK()->setEnabled(!FedFileName->text().isEmpty()); };
  connect(FedFileName, &QLineEdit::textChanged, this, update);
  update();
  resize(360, 160);
}

qint64 TfmAddCulsterFile::InitialSize() const {
  return FfrmInitialSize->ByteValue();
}

namespace {

bool RunFileDialog(QString &name, qint64 &size, int helpContext, bool filled) {
  auto dialog = std::make_unique<TfmAddCulsterFile>();
  dialog->AssignHelpContext(helpContext);
  if (filled) {
    dialog->edFileName()->setText(name);
    dialog->frmInitialSize()->SetByteValue(int(size));
  }
  if (RunModalDialog(dialog.get()) != mrOk)
    return false;
  // Written after OK alone, so a cancelled edit leaves the caller's name and size as they were.
  name = dialog->edFileName()->text();
  size = dialog->InitialSize();
  return true;
}

} // namespace

bool EditClusterFile(QString &name, qint64 &size, int helpContext) {
  return RunFileDialog(name, size, helpContext, true);
}

bool NewClusterFile(QString &name, qint64 &size, int helpContext) {
  name.clear();
  size = -1;
  return RunFileDialog(name, size, helpContext, false);
}

bool NewClusterFileInto(TMyBaseClusterFiles *files, int helpContext) {
  QString name;
  qint64 size = -1;
  // The null test comes first, so without a collection no dialog opens.
  if (!files || !NewClusterFile(name, size, helpContext))
    return false;
  TMyBaseClusterFile *file = files->Add();
  // The qualified call runs TMetaNamedItem's own SetName and bypasses an override in a derived
  // class.
  file->TMetaNamedItem::SetName(name);
  file->SetInitialSize(size);
  return true;
}
