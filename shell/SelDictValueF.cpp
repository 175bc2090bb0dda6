#include "shell/SelDictValueF.h"

#include "foundation/forms/krDialogs.h"
#include "platform/ui/ImageList.h"
#include "platform/ui/TreeList.h"
#include "shell/OkCancelFr.h"

#include <QHBoxLayout>
#include <QPushButton>
#include <QVBoxLayout>

TfmSelDictValue::TfmSelDictValue(QWidget *owner)
    : TfmDialog(owner), FtlValues(new TTreeList), FfrmBtns(CreateFrame<TOkCancelFrame>()) {
  setObjectName(QStringLiteral("fmSelDictValue"));
  setWindowTitle(QStringLiteral("Select Value"));
  FtlValues->setObjectName(QStringLiteral("tlValues"));
  FtlValues->setRootIsDecorated(false);
  FtlValues->SetImages(SharedMenuImages());
  FtlValuesName = FtlValues->CreateColumn(QStringLiteral("Name"));
  FtlValuesName->setObjectName(QStringLiteral("tlValuesName"));
  FtlValuesID = FtlValues->CreateColumn(QStringLiteral("ID"));
  FtlValuesID->setObjectName(QStringLiteral("tlValuesID"));
  FtlValuesID->SetVisible(false);
  FfrmBtns->setObjectName(QStringLiteral("frmBtns"));
  FfrmBtns->HideHelp();
  auto *buttons = new QHBoxLayout;
  buttons->addStretch(1);
  buttons->addWidget(FfrmBtns);
  auto *layout = new QVBoxLayout(this);
  layout->addWidget(FtlValues, 1);
  layout->addLayout(buttons);
  FtlValues->OnNodeDblClick = [this](TTreeListNode *) {
    if (FfrmBtns->buOK()->isEnabled())
      FfrmBtns->buOK()->click();
  };
  resize(320, 360);
}

QString TfmSelDictValue::GetSettingsSection(int) const {
  return QStringLiteral("SelectValue");
}

bool SelectDictionaryValue(const QList<TDictionaryEntry> &values, const QString &caption,
                           const QString &nameCaption, qint64 &id, bool &allBlank, int imageIndex,
                           bool showId, const QString &idCaption, bool objectsAsImages,
                           QString &value) {
  value.clear();
  allBlank = true;
  for (const TDictionaryEntry &entry : values)
    if (!entry.Text.trimmed().isEmpty())
      allBlank = false;
  if (allBlank)
    return false;
  auto *dialog = CreateForm<TfmSelDictValue>();
  dialog->setWindowTitle(caption);
  TTreeList *tree = dialog->tlValues();
  dialog->IdColumn()->SetVisible(showId);
  if (showId)
    dialog->IdColumn()->SetCaption(idCaption);
  if (nameCaption.isEmpty())
    tree->SetShowHeader(false);
  else
    dialog->NameColumn()->SetCaption(nameCaption);
  tree->BeginUpdate();
  for (const TDictionaryEntry &entry : values) {
    if (entry.Text.trimmed().isEmpty())
      continue;
    TTreeListNode *node = tree->Add();
    node->SetText(entry.Text);
    node->SetData(entry.Id);
    node->SetImageIndex(objectsAsImages && !showId ? int(entry.Id) : imageIndex);
    if (showId)
      node->SetTexts(1, QString::number(entry.Id));
  }
  tree->EndUpdate();
  if (TTreeListNode *first = tree->Items(0))
    tree->SetFocusedNode(first);
  bool result = false;
  if (dialog->exec() == mrOk) {
    if (TTreeListNode *node = tree->FocusedNode()) {
      value = node->Text();
      id = node->Data().toLongLong();
      result = true;
    }
  }
  dialog->Free();
  return result;
}
