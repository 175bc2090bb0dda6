/*
 * Holds the steps that the pages of table parts share: filling the grid, dropping the chosen
 * parts, spreading the news of a change and exporting the rows as CSV. A drop runs from the names
 * in the grid through the server call to NotifyTablePartChanged for the explorer and
 * SubitemChanged for the page itself. The functions keep no state of their own apart from the
 * replaceable file query and a fallback feature set; they work on the frame passed in.
 */
#include "objecteditors/TablePartRoutines.h"

#include "appcore/MyServer.h"
#include "appcore/ObjectTypeImages.h"
#include "foundation/forms/krDialogs.h"
#include "foundation/localization/VantixCommonFunx.h"
#include "frames/CommonFunx.h"
#include "metadata/MySQLMetaDatabase.h"
#include "objecteditors/DBDependObjF.h"
#include "objecteditors/SubitemListFm.h"
#include "platform/rtl/SaveFiles.h"
#include "platform/ui/TreeList.h"

#include <QFileDialog>
#include <QSaveFile>

const IMySqlSupportedFeatures &TablePartFeatures(const TMyDatabase *database) {
  // version 0 of the plain server kind knows none of the features asked here
  static const TMySqlSupportedFeaturesPtr none =
      CreateMySqlSupportedFeatures(TMyServerType::mystMySQL, 0);
  const TMySqlSupportedFeaturesPtr features =
      database ? database->SupportedFeatures() : TMySqlSupportedFeaturesPtr();
  // A reference is returned, so the feature object must be held elsewhere: the fallback is static,
  // the other is reached through the database.
  return features ? *features : *none;
}

TMyTable *SubitemTable(const TfrmSubitemList *frame, bool refresh) {
  // The cast also turns an owner that is not a TMyTable into null, so callers have one case to
  // test.
  auto *table = qobject_cast<TMyTable *>(frame->FindOwnerObject());
  if (table && refresh) {
    try {
      table->Refresh();
    } catch (const std::exception &) {
      // the model marks the table broken
    }
  }
  return table;
}

void FillSubitemRows(TfrmSubitemList *frame, int count,
                     const std::function<QStringList(int index)> &rowTexts) {
  // Read before Clear(), which removes the focused row. If row 6 had the focus and only 3 rows
  // come back, SetItemIndex gets min(6, 2) = 2; with no rows it gets -1 and ignores it.
  const int position = frame->ItemIndex();
  TWaitCursor wait;
  TTreeList *list = frame->tlItems();
  const int image = GetObjectTypeImageIndex(frame->GetSubitemType());
  list->BeginUpdate();
  list->Clear();
  for (int i = 0; i < count; ++i) {
    TTreeListNode *node = list->Add();
    // A row may supply fewer texts than there are columns; the remaining cells are not set.
    const QStringList texts = rowTexts(i);
    for (int column = 0; column < texts.size(); ++column)
      node->SetTexts(column, texts[column]);
    node->SetImageIndex(image);
  }
  list->EndUpdate();
  // column lists and rules are read whole; the last column takes the rest
  for (int column = 0; column + 1 < list->ColumnCount(); ++column)
    list->resizeColumnToContents(column);
  if (position >= 0)
    frame->SetItemIndex(std::min(position, frame->ItemCount() - 1));
}

bool SubitemChanged(TfrmSubitemList *frame, bool changed) {
  if (!changed)
    return false;
  // No reload is asked for (refresh is false). The rows are rebuilt before OnChange runs, so a
  // handler already sees the new list.
  frame->RefreshItems(frame->TableName(), frame->Database(), false);
  if (frame->OnChange)
    frame->OnChange(frame);
  return true;
}

bool DropSubitems(TfrmSubitemList *frame, const std::function<void()> &afterDrop) {
  // The names are collected before anything is dropped, as the refresh at the end rebuilds the
  // rows they come from. An empty list or a refused drop ends here, with no notice sent.
  const QStringList names = SubitemDropNames(frame);
  if (names.isEmpty() ||
      !DropTableSubObjects(frame->Database(), frame->TableName(), frame->GetSubitemType(), names))
    return false;
  if (afterDrop)
    afterDrop();
  // The part name is left empty because one drop can cover several parts; the type alone tells
  // what changed.
  NotifyTablePartChanged(frame->TableName(), QString(), frame->GetSubitemType(), frame,
                         frame->Database());
  return SubitemChanged(frame, true);
}

QStringList SubitemDropNames(const TfrmSubitemList *frame) {
  QStringList names;
  TTreeList *list = frame->tlItems();
  const int column = frame->NameCol() ? frame->NameCol()->Index() : 0;
  for (TTreeListNode *node : list->SelectedNodes())
    names << node->Texts(column);
  if (names.isEmpty() && list->FocusedNode())
    names << list->FocusedNode()->Texts(column);
  return names;
}

QString SubitemDropCaption(const TfrmSubitemList *frame, const QString &singleText,
                           const QString &pluralText) {
  TTreeList *list = frame->tlItems();
  TTreeListNode *focused = list->FocusedNode();
  const QList<TTreeListNode *> selected = list->SelectedNodes();
  // With row A focused and only B selected, the drop would work on B, so the single text, which
  // names the focused row, would mislead; the plural text is used.
  if (focused && (selected.isEmpty() || (selected.size() == 1 && selected.first() == focused)))
    return singleText;
  return pluralText;
}

void NotifyTablePartChanged(const QString &table, const QString &partName, int partType,
                            QWidget *cause, TManagerDatabase *database) {
  // Each link is an optional callback, tested on its own, so one can be set without the other.
  const TfmDBDependObj::TExplorerLinks &links = TfmDBDependObj::ExplorerLinks();
  if (links.CascadeRefreshSubObject)
    links.CascadeRefreshSubObject(table, partName, partType, cause, database);
  if (links.RefreshSubObjects)
    links.RefreshSubObjects(table, database);
}

namespace {

// Text without a special character is returned unchanged. For example a,b becomes "a,b" and 5"
// becomes "5""", the inner quote doubled before the outer pair is added.
QString CsvField(const QString &text) {
  if (!text.contains(QLatin1Char(',')) && !text.contains(QLatin1Char('"')) &&
      !text.contains(QLatin1Char('\n')) && !text.contains(QLatin1Char('\r')))
    return text;
  QString quoted = text;
  quoted.replace(QLatin1Char('"'), QStringLiteral("\"\""));
  return QLatin1Char('"') + quoted + QLatin1Char('"');
}

// Walks the tree depth first. Nesting leaves no trace in the output: a sub-row has the same fields
// as its parent.
void AddCsvRows(QString &out, TTreeListNode *parent, const QList<int> &columns) {
  for (int i = 0; i < parent->Count(); ++i) {
    TTreeListNode *node = parent->Items(i);
    QStringList fields;
    for (int column : columns)
      fields << CsvField(node->Texts(column));
    out += fields.join(QLatin1Char(',')) + QStringLiteral("\r\n");
    AddCsvRows(out, node, columns);
  }
}

} // namespace

QString SubitemListAsCsv(const TfrmSubitemList *frame) {
  TTreeList *list = frame->tlItems();
  // The indexes of the visible columns are gathered once and used for captions and rows alike,
  // which keeps both in the same order.
  QList<int> columns;
  QStringList captions;
  for (int i = 0; i < list->ColumnCount(); ++i)
    if (list->Columns(i)->Visible()) {
      columns << i;
      captions << CsvField(list->Columns(i)->Caption());
    }
  QString out = captions.join(QLatin1Char(',')) + QStringLiteral("\r\n");
  AddCsvRows(out, list->Root(), columns);
  return out;
}

TExportFileQuery &ExportFileQuery() {
  static TExportFileQuery query;
  return query;
}

bool ExportSubitemList(const TfrmSubitemList *frame, const QString &captionFormat,
                       const QString &fileSuffix) {
  // A table named orders with the suffix _idx is proposed as orders_idx.csv.
  const QString caption = QString(captionFormat).replace(QStringLiteral("%s"), frame->TableName());
  const QString proposed = frame->TableName() + fileSuffix + QStringLiteral(".csv");
  const QString file =
      ExportFileQuery()
          ? ExportFileQuery()(caption, proposed)
          : QFileDialog::getSaveFileName(
                frame->window(), caption, proposed,
                MakeFileDialogFilter(QStringLiteral("CSV file"), QStringLiteral("csv")));
  if (file.isEmpty())
    return false;
  // QSaveFile writes to a temporary file and replaces the target on commit, so a failed write
  // leaves an existing file as it was. The conditions run in order: the text is built only after
  // the file could be opened.
  QSaveFile out(file);
  if (!out.open(QIODevice::WriteOnly) || !WriteWholeBytes(out, SubitemListAsCsv(frame).toUtf8()) ||
      !CommitSaveFile(out)) {
    ShowErrorMessage(QStringLiteral("Can't write file %1").arg(file), out.errorString());
    return false;
  }
  return true;
}
