/*
 * Lets the user tick kinds of objects in a modal dialog and hands the ticked ones back to the
 * caller. SelectReverseEngineeringObjects creates the dialog, fills it through SetObjects and
 * reads the selection after OK. In between, a toggled box leads to ChecksChanged, which rebuilds
 * the selection and switches the OK button.
 */
#include "sqlwindows/REngineerObjsF.h"

#include "appcore/BaseServer.h"
#include "appcore/CoreFunx.h"
#include "foundation/forms/krDialogs.h"
#include "foundation/localization/MessageStrings.h"
#include "shell/OkCancelFr.h"

#include <QCheckBox>
#include <QGroupBox>
#include <QPushButton>
#include <QVBoxLayout>

#include <memory>

TfmReverseEngObjs::TfmReverseEngObjs(QWidget *owner)
    : TfmDialog(owner), FgbTypes(new QGroupBox(GetMessageString(QStringLiteral("sObjectTypes"),
                                                                QStringLiteral(" Object types ")),
                                               this)),
      FOkCancel(CreateFrame<TOkCancelFrame>(this)) {
  setObjectName(QStringLiteral("fmReverseEngObjs"));
  setWindowTitle(
      GetMessageString(QStringLiteral("sSelectObjects"), QStringLiteral("Select objects")));
  FgbTypes->setObjectName(QStringLiteral("gbObjectTypes"));
  // Installs itself on the group box; SetObjects reaches it later through FgbTypes->layout().
  new QVBoxLayout(FgbTypes);
  FOkCancel->HideHelp();
  auto *layout = new QVBoxLayout(this);
  layout->addWidget(FgbTypes, 1);
  layout->addWidget(FOkCancel, 0, Qt::AlignRight);
}

QPushButton *TfmReverseEngObjs::buOK() const {
  return FOkCancel->buOK();
}

QPushButton *TfmReverseEngObjs::buCancel() const {
  return FOkCancel->buCancel();
}

void TfmReverseEngObjs::SetObjects(const QList<int> &supported, const QList<int> &selected) {
  qDeleteAll(FChecks);
  FChecks.clear();
  FSupported = supported;
  TBaseServer *server = GetServerKind();
  for (int kind : supported) {
    // Without a server kind the caption falls back to the bare number.
    const QString caption = server ? server->GetObjectNames(kind) : QString::number(kind);
    auto *check = new QCheckBox(caption, FgbTypes);
    check->setObjectName(QStringLiteral("cbType%1").arg(kind));
    // Set before the connect, so the initial ticks don't run ChecksChanged while FChecks is still
    // being filled; the call after the loop covers them all at once.
    check->setChecked(selected.contains(kind));
    connect(check, &QCheckBox::toggled, this, [this] { ChecksChanged(); });
    FgbTypes->layout()->addWidget(check);
    FChecks << check;
  }
  ChecksChanged();
  // As high as the check group wants, no higher.
  resize(std::max(width(), 280), sizeHint().height());
}

// Box i stands for FSupported[i], so both lists must keep the same order: with 4, 7, 9 offered and
// the middle box unticked, the selection is 4, 9.
void TfmReverseEngObjs::ChecksChanged() {
  FSelection.clear();
  for (int i = 0; i < FChecks.size(); ++i)
    if (FChecks[i]->isChecked())
      FSelection << FSupported[i];
  buOK()->setEnabled(!FSelection.isEmpty());
}

// On false the caller's selection stays as it was. On OK it is replaced, so a kind passed in but
// not in supported drops out.
bool SelectReverseEngineeringObjects(const QList<int> &supported, QList<int> &selection,
                                     QWidget *owner) {
  std::unique_ptr<TfmReverseEngObjs> dialog(CreateForm<TfmReverseEngObjs>(owner));
  dialog->SetObjects(supported, selection);
  if (RunModalDialog(dialog.get()) != mrOk || dialog->Selection().isEmpty())
    return false;
  selection = dialog->Selection();
  return true;
}
