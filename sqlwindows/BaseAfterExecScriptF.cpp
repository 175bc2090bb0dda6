/*
 * Turns a list of database aliases into the user's selection through a modal dialog with two
 * lists. The aliases fill the left list, the user moves some to the right, and the right list then
 * replaces the caller's. Whether OK is enabled depends only on the right list's count, worked out
 * again after each fill, addition and deletion.
 */
#include "sqlwindows/BaseAfterExecScriptF.h"

#include "frames/controls/krDualList.h"
#include "platform/ui/PageControl.h"
#include "platform/ui/TreeList.h"
#include "shell/OkCancelFr.h"

#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

TfmBaseAfterExecScript::TfmBaseAfterExecScript(QWidget *owner) : TfmDialogTree(owner) {
  setObjectName(QStringLiteral("fmBaseAfterExecScript"));
  AssignHelpContext(4130);
  FtsDatabases = AddPage(QStringLiteral("Databases"), 1, -1, QStringLiteral("tsDatabases"));
  auto *layout = new QVBoxLayout(FtsDatabases);
  auto *label = new QLabel(QStringLiteral("Select databases to register"), FtsDatabases);
  label->setObjectName(QStringLiteral("laSelect"));
  layout->addWidget(label);
  FdlDatabases = new TExtraDualList(FtsDatabases);
  FdlDatabases->setObjectName(QStringLiteral("dlDatabases"));
  FdlDatabases->SetLeftCaption(QStringLiteral("Available databases"));
  FdlDatabases->SetRightCaption(QStringLiteral("Selected databases"));
  layout->addWidget(FdlDatabases, 1);
  FdlDatabases->OnAfterAddition = [this](QObject *) { UpdateOk(); };
  FdlDatabases->OnAfterDeletion = [this](QObject *) { UpdateOk(); };
  resize(560, 380);
}

void TfmBaseAfterExecScript::FormCreate() {
  TfmDialogTree::FormCreate();
  // one page only: no tree of pages
  if (QWidget *tree = Categories()->parentWidget())
    tree->hide();
  UpdateOk();
}

void TfmBaseAfterExecScript::SetAliases(const QStringList &aliases) {
  // The old items go first, so a second call does not add to the first one's aliases.
  FdlDatabases->Clear();
  for (int i = 0; i < aliases.size(); ++i)
    FdlDatabases->AddItemToLeft(aliases[i], -1, i);
  UpdateOk();
}

QStringList TfmBaseAfterExecScript::Chosen() const {
  QStringList chosen;
  FdlDatabases->FillRightList(chosen);
  return chosen;
}

void TfmBaseAfterExecScript::UpdateOk() {
  OkCancel()->buOK()->setEnabled(FdlDatabases->RightListView()->Count() > 0);
}

void SelectDatabasesToRegister(QStringList &aliases, QWidget *owner) {
  TfmBaseAfterExecScript dialog(owner);
  dialog.setWindowTitle(QStringLiteral("Register Database"));
  dialog.SetAliases(aliases);
  // Cancel reaches the caller as an empty list, as there is no separate result. With a, b and c
  // offered and only b moved right, OK leaves just b.
  if (!dialog.Execute()) {
    aliases.clear();
    return;
  }
  aliases = dialog.Chosen();
}
