#include "objecteditors/IndicesFm.h"

#include "appcore/MyServer.h"
#include "foundation/localization/MessageStrings.h"
#include "frames/CommonFunx.h"
#include "metadata/MySQLMetaDatabase.h"
#include "objecteditors/AddIndexF.h"
#include "objecteditors/TablePartRoutines.h"
#include "platform/ui/TreeList.h"

#include <QAction>

TIndicesFrame::TIndicesFrame(QWidget *parent) : TfrmSubitemList(parent) {
  setObjectName(QStringLiteral("IndicesFrame"));
  FtlItemsName = tlItems()->CreateColumn(QStringLiteral("Index Name"));
  tlItems()->CreateColumn(QStringLiteral("On Fields(s)"));
  tlItems()->CreateColumn(QStringLiteral("Index Type"));
  tlItems()->CreateColumn(QStringLiteral("Index Using"));
  aNewItem()->setText(QStringLiteral("&New Index..."));
  aNewItem()->setToolTip(QStringLiteral("New Index"));
  aEditItem()->setText(QStringLiteral("&Edit Index..."));
  aEditItem()->setToolTip(QStringLiteral("Edit Index"));
  aDropItem()->setText(QStringLiteral("&Drop Index"));
  aDropItem()->setToolTip(QStringLiteral("Drop Index"));
}

void TIndicesFrame::FillItems(bool refresh) {
  FIndices = nullptr;
  auto *table = qobject_cast<TMyTable *>(FindOwnerObject());
  if (table) {
    FIndices = table->Indices();
    if (refresh) {
      try {
        table->Refresh();
      } catch (const std::exception &) {
        // the model marks the table broken; the base frame says so
      }
    }
  }
  const int position = ItemIndex();
  TWaitCursor wait;
  tlItems()->BeginUpdate();
  tlItems()->Clear();
  if (FIndices)
    for (int i = 0; i < FIndices->Count(); ++i) {
      TMyIndex *index = FIndices->GetItems(i);
      TTreeListNode *node = tlItems()->Add();
      node->SetTexts(0, index->Name());
      node->SetTexts(1, index->GetPartsCommaText());
      node->SetTexts(2, index->IndexType() == mitNone
                            ? QString()
                            : TMyIndex::GetIndexTypeAsString(index->IndexType()));
      node->SetTexts(3, index->IndexUsing() == miuDefault
                            ? QString()
                            : TMyIndex::GetIndexUsingAsString(index->IndexUsing()));
      node->SetImageIndex(GetObjectTypeImageIndex(GetSubitemType()));
    }
  tlItems()->EndUpdate();
  if (position >= 0)
    SetItemIndex(std::min(position, ItemCount() - 1));
}

bool TIndicesFrame::DoAdd() {
  return ShowAddIndexDialog(TableName(), QString(), Database());
}

bool TIndicesFrame::DoEdit() {
  return ShowEditIndexDialog(TableName(), ItemName(), Database());
}

bool TIndicesFrame::DoDrop() {
  const QStringList names = SubitemDropNames(this);
  if (names.isEmpty() || !DropTableSubObjects(Database(), TableName(), GetSubitemType(), names))
    return false;
  NotifyTablePartChanged(TableName(), QString(), GetSubitemType(), this, Database());
  RefreshItems(TableName(), Database(), false);
  if (OnChange)
    OnChange(this);
  return true;
}

void TIndicesFrame::UpdateItemActions() {
  TfrmSubitemList::UpdateItemActions();
  aNewItem()->setText(
      GetMessageString(QStringLiteral("sNewIndex"), QStringLiteral("New Index...")));
  aEditItem()->setText(GetMessageStringFmt(QStringLiteral("sEditIndex"),
                                           QStringLiteral("Edit Index %s..."), {ItemName()}));
  aDropItem()->setText(
      SubitemDropCaption(this,
                         GetMessageStringFmt(QStringLiteral("sDropIndex"),
                                             QStringLiteral("Drop Index %s"), {ItemName()}),
                         GetMessageString(QStringLiteral("sDropSelectedIndices"),
                                          QStringLiteral("Drop Selected Index(es)"))));
}
