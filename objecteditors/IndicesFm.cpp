/*
 * Shows a table's indexes as rows in the shared sub-item list and turns the list's actions into
 * index dialogs, drops and an export. The work that sub-item pages share is left to the helper
 * functions, so the methods here supply index-specific text, columns and dialogs. FillItems looks
 * up the table and keeps its index collection in FIndices, from which the rows are built. DoAdd
 * and DoEdit hand the dialog's outcome to SubitemChanged.
 */
#include "objecteditors/IndicesFm.h"

#include "foundation/localization/MessageStrings.h"
#include "metadata/MySQLMetaDatabase.h"
#include "objecteditors/AddIndexF.h"
#include "objecteditors/TablePartRoutines.h"
#include "platform/ui/TreeList.h"

#include <QAction>

TIndicesFrame::TIndicesFrame(QWidget *parent) : TfrmSubitemList(parent) {
  setObjectName(QStringLiteral("IndicesFrame"));
  CreateNameColumn(QStringLiteral("Index Name"));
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

// FIndices is set before the rows are built because the row callback reads it. With no table it
// becomes null and the row count is 0. Each row's texts must keep the order of the constructor's
// columns: name, fields, type, using. An index of type mitNone or with miuDefault gets an empty
// cell there instead of a word.
void TIndicesFrame::FillItems(bool refresh) {
  TMyTable *table = SubitemTable(this, refresh);
  FIndices = table ? table->Indices() : nullptr;
  FillSubitemRows(this, FIndices ? FIndices->Count() : 0, [this](int i) {
    TMyIndex *index = FIndices->GetItems(i);
    return QStringList{
        index->Name(), index->GetPartsCommaText(),
        index->IndexType() == mitNone ? QString()
                                      : TMyIndex::GetIndexTypeAsString(index->IndexType()),
        index->IndexUsing() == miuDefault ? QString()
                                          : TMyIndex::GetIndexUsingAsString(index->IndexUsing())};
  });
}

bool TIndicesFrame::DoAdd() {
  return SubitemChanged(this, ShowAddIndexDialog(TableName(), QString(), Database()));
}

bool TIndicesFrame::DoEdit() {
  return SubitemChanged(this, ShowEditIndexDialog(TableName(), ItemName(), Database()));
}

bool TIndicesFrame::DoDrop() {
  return DropSubitems(this);
}

// Replaces the constructor's captions with localized ones, the second argument being the English
// text. They name the current item, so they have to be rebuilt as it changes.
void TIndicesFrame::UpdateItemActions() {
  TfrmSubitemList::UpdateItemActions();
  aNewItem()->setText(
      GetMessageString(QStringLiteral("sNewIndex"), QStringLiteral("New Index...")));
  aEditItem()->setText(GetMessageStringFmt(QStringLiteral("sEditIndex"),
                                           QStringLiteral("Edit Index %s..."), {ItemName()}));
  // Both captions are prepared here, one naming the item and one for several indexes;
  // SubitemDropCaption returns the one to show.
  aDropItem()->setText(
      SubitemDropCaption(this,
                         GetMessageStringFmt(QStringLiteral("sDropIndex"),
                                             QStringLiteral("Drop Index %s"), {ItemName()}),
                         GetMessageString(QStringLiteral("sDropSelectedIndices"),
                                          QStringLiteral("Drop Selected Index(es)"))));
}

// The title goes on with its %s still in place, as GetMessageString is given no value for it.
void TIndicesFrame::ExportMetadata() {
  ExportSubitemList(this,
                    GetMessageString(QStringLiteral("sExportIndicesFrom"),
                                     QStringLiteral("Export indices from [%s]")),
                    QStringLiteral("_indices"));
}
