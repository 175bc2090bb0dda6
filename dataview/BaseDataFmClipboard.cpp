// The data frame's clipboard: a cell, the selected or all records of the
// focused view as tab-separated text with a header of field names, and such
// text pasted back into a cell or as new records.

#include "dataview/BaseDataFm.h"

#include "dataview/AssociateColumnsF.h"
#include "dataview/ClipExportBuff.h"

#include "dataaccess/dataset/ZQuery.h"

#include "foundation/forms/krDialogs.h"
#include "foundation/localization/MessageStrings.h"
#include "frames/CommonFunx.h"
#include "platform/ui/DataGrid.h"

#include <QApplication>
#include <QClipboard>
#include <QMimeData>
#include <QGuiApplication>
#include <QLocale>
#include <QScopeGuard>

bool TBaseDataFrame::IsCopyableField(const TField *Field) {
  switch (Field->DataType()) {
  case ftUnknown:
  case ftBytes:
  case ftBlob:
  case ftGraphic:
  case ftParadoxOle:
  case ftDBaseOle:
  case ftCursor:
  case ftADT:
  case ftArray:
  case ftReference:
  case ftDataSet:
  case ftOraBlob:
  case ftInterface:
  case ftIDispatch:
    return false;
  default:
    return true;
  }
}

QString TBaseDataFrame::GetFieldDisplayText(TField *Field) {
  if (!Field || Field->IsNull())
    return QString();
  const QVariant value = Field->AsVariant();
  const QString sqlText = GridRules::SqlDateTimeVariantText(value);
  if (!sqlText.isEmpty())
    return sqlText;
  if (Field->DataType() == ftDate || Field->DataType() == ftDateTime ||
      Field->DataType() == ftTimeStamp)
    return QLocale().toString(Field->AsDateTime(), QLocale::ShortFormat);
  QString text = Field->AsString();
  while (!text.isEmpty() && text.back() == QLatin1Char(' '))
    text.chop(1);
  return text;
}

QString TBaseDataFrame::CopiedFieldText(TField *Field) {
  QString text = GetFieldDisplayText(Field);
  if (FOnFieldText && Field && !Field->IsNull())
    FOnFieldText(Field, text);
  return text;
}

QList<TField *> TBaseDataFrame::CopiedFields(TDataSet *DataSet) {
  QList<TField *> fields;
  const int count = DataSet->FieldCount();
  for (int i = 0; i < count; ++i) {
    TField *f = DataSet->Fields()->Fields(i);
    if (IsCopyableField(f) && AcceptField(f, i, count))
      fields << f;
  }
  return fields;
}

void TBaseDataFrame::aCopyExecute() {
  TField *field = FocusedField();
  TDataSet *ds = field ? field->DataSet() : nullptr;
  if (!ds || !ds->Active() || ds->IsEmpty())
    return;
  if (TDataGridTableView *view = GetFocusedTableView();
      view && view->FocusedRecordIndex() >= 0 && ds->State() != dsEdit && ds->State() != dsInsert)
    ds->SetRecNo(view->FocusedRecordIndex() + 1);
  if (IsEditAsBlob(field) && !IsCopyableField(field)) {
    CopyBlobToClipboard(field);
    return;
  }
  QGuiApplication::clipboard()->setText(CopiedFieldText(field));
}

void TBaseDataFrame::aPasteExecute() {
  TField *field = FocusedField();
  TDataGridTableView *view = GetFocusedTableView();
  TDataSet *ds = field ? field->DataSet() : nullptr;
  if (!ds || !ds->Active() || !view || view->FocusedRecordIndex() < 0)
    return;
  const QMimeData *mime = QGuiApplication::clipboard()->mimeData();
  const bool blob = IsEditAsBlob(field) && mime && mime->hasFormat(BlobDataMimeType());
  const QString text = QGuiApplication::clipboard()->text();
  if (ds->State() != dsEdit && ds->State() != dsInsert) {
    ds->SetRecNo(view->FocusedRecordIndex() + 1);
    ds->Edit();
  }
  // The record stays in edit state for the user to post or cancel.
  if (blob)
    PasteBlobFromClipboard(field);
  else
    field->SetAsString(text);
}

void TBaseDataFrame::aCopyAllExecute() {
  if (!IsAsyncExec() && !LoadAllRecordsIfAsked())
    return;
  CopyRecords(false);
}

void TBaseDataFrame::aCopySelectedExecute() {
  CopyRecords(true);
}

void TBaseDataFrame::CopyRecords(bool SelectedOnly) {
  // The copy walks the data set, which posted a row in edit on its way (a
  // refusal was shown twice) and, with the cell's editor still open,
  // dropped what it held. The row is posted first; a refused post copies
  // nothing and keeps the row as typed.
  if (!PostEditsBeforeReading())
    return;
  FinishFetchInSteps();
  TDataSet *q = Query();
  TDataGridTableView *view = GetFocusedTableView();
  TDataSet *ds = view ? view->DataSet() : nullptr;
  if (!q || !q->Active() || !ds || !ds->Active())
    return;
  TWaitCursor cursor;
  const TBookmark mark = ds->Bookmark();
  // The grid is read again at the end, which clears its selection: the
  // rows selected stay selected, for the next command on them.
  const QList<int> selected = view->selectionModel()->selectedRows().isEmpty()
                                  ? QList<int>()
                                  : view->SelectedRecordIndexes();
  FdgData->BeginUpdate();
  // The selected rows are known by the grid's own row list, so the data set
  // need not tell the grid of every record it goes to: that reset the grid
  // once per copied row, over all its rows each time.
  ds->DisableControls();
  const auto end = qScopeGuard([&] {
    SetStatusText(4, QString());
    try {
      if (!mark.isEmpty())
        ds->GotoBookmark(mark);
    } catch (...) {
    }
    ds->EnableControls();
    FdgData->EndUpdate();
    if (!selected.isEmpty())
      view->SelectRecords(selected);
  });
  const QList<TField *> fields = CopiedFields(ds);
  TClipExportBuff buffer;
  for (int i = 0; i < fields.size(); ++i) {
    if (i > 0)
      buffer.AddSeparator();
    buffer.AddString(ClipText::QuoteValue(fields[i]->FieldName()));
  }
  const auto addRecord = [&] {
    buffer.AddLineEnd();
    for (int i = 0; i < fields.size(); ++i) {
      if (i > 0)
        buffer.AddSeparator();
      ClipText::AddValue(buffer, CopiedFieldText(fields[i]), fields[i]->IsNull());
    }
  };
  if (SelectedOnly) {
    QList<int> rows = view->SelectedRecordIndexes();
    for (int row : rows) {
      view->MoveDataSetToRow(row);
      addRecord();
    }
  } else {
    int count = 0;
    for (ds->First(); !ds->Eof(); ds->Next()) {
      if (buffer.GetLength() > ClipText::MaxCopyLength) {
        ShowMessageText(
            Format(GetMessageString(QStringLiteral("sMaxCopyDataLength"),
                                    QStringLiteral("Maximum amount of copying data is %d MB.")),
                   {10}));
        break;
      }
      addRecord();
      if (++count % 100 == 0)
        SetStatusText(4, QString::number(count));
    }
  }
  QGuiApplication::clipboard()->setText(buffer.GetStr());
}

bool TBaseDataFrame::AssociateClipboardColumns(const QStringList &ClipColumns,
                                               const QStringList &GridColumns,
                                               QList<int> &Associations, bool &FirstRowIsHeader) {
  return ExecuteAssociateColumns(ClipColumns, GridColumns, Associations, FirstRowIsHeader);
}

void TBaseDataFrame::aPasteRecsExecute() {
  PasteRecords();
}

void TBaseDataFrame::PasteRecords() {
  // A row in edit would be posted by the first record appended, and a
  // refusal taken for that record's error: the record was dropped and the
  // row's edit cancelled. The row is posted first; a refused post pastes
  // nothing and keeps the row as typed.
  if (!PostEditsBeforeReading())
    return;
  TDataGridTableView *view = GetFocusedTableView();
  TDataSet *ds = view ? view->DataSet() : nullptr;
  if (!ds || !ds->Active())
    return;
  if (IsReadOnlyDataSet(ds)) {
    QApplication::beep();
    return;
  }
  const QString text = QGuiApplication::clipboard()->text();
  if (text.isEmpty())
    return;
  ClipText::TReader reader(text);
  QStringList names;
  if (!reader.ReadHeader(names)) {
    ShowMessageText(
        GetMessageString(QStringLiteral("sBadRecFormat"), QStringLiteral("Wrong record format")));
    return;
  }
  // A column the server computes (a generated one) takes no value: it is
  // offered to no clipboard column, so that rows copied from the grid paste
  // back (each was refused for it).
  QList<TField *> fields = CopiedFields(ds);
  fields.removeIf([](const TField *f) { return f->ReadOnly(); });
  QStringList gridNames;
  for (TField *f : fields)
    gridNames << f->FieldName();
  bool missingField = false, extraName = false;
  for (const QString &g : gridNames)
    missingField = missingField || !names.contains(g);
  for (const QString &n : names)
    extraName = extraName || !gridNames.contains(n);
  QList<int> associations;
  for (const QString &n : names)
    associations << (missingField && extraName ? -1 : int(gridNames.indexOf(n)));
  bool header = true;
  if (!AssociateClipboardColumns(names, gridNames, associations, header))
    return;
  TWaitCursor cursor;
  ds->DisableControls();
  view->clearSelection();
  QStringList errors;
  // A dataset that writes each post at once gets the rows in blocks of
  // multi-row INSERTs; a row it refuses is reported as at its own post.
  TZDataset *batch = dynamic_cast<TZDataset *>(ds);
  if (batch && (batch->CachedUpdates() || batch->InPostBatch()))
    batch = nullptr;
  if (batch)
    batch->BeginPostBatch([&errors](int, const QString &Message) { errors << Message; });
  FPastingRecords = true;
  const auto end = qScopeGuard([&] {
    if (batch && batch->InPostBatch()) {
      try {
        batch->EndPostBatch();
      } catch (...) {
      }
    }
    FPastingRecords = false;
    ds->EnableControls();
    SetStatusText(4, QString());
    // The view was locked, not rebuilt: its columns keep their widths.
    view->ReloadRecords();
    UpdateRecordsStatus();
    PageCountsChanged();
  });
  if (!header)
    reader.Restart();
  const QString errorInData =
      GetMessageString(QStringLiteral("sErrorInData"), QStringLiteral("Error in data"));
  int lines = 0;
  while (!reader.AtEnd()) {
    QString error;
    bool ended = false;
    try {
      ds->Append();
      for (int c = 0; c < names.size() && error.isEmpty(); ++c) {
        QString value;
        const ClipText::TReader::TResult result = reader.ReadField(value, ended);
        if (result == ClipText::TReader::rError || (ended && c < names.size() - 1)) {
          error = errorInData;
          break;
        }
        const int target = associations.value(c, -1);
        if (target >= 0 && target < fields.size() && result == ClipText::TReader::rValue)
          fields[target]->SetAsString(value);
      }
      if (!ended)
        reader.SkipLine();
      // The record the text ends in (no line end after it) stays inserting.
      const bool last = reader.AtEnd() && !reader.EndsWithLineEnd();
      if (error.isEmpty() && !last)
        ds->Post();
    } catch (const Exception &e) {
      error = e.Message();
      if (!ended)
        reader.SkipLine();
    }
    if (!error.isEmpty()) {
      errors << error;
      try {
        ds->Cancel();
      } catch (...) {
      }
    }
    if (++lines % 100 == 0)
      SetStatusText(4, QString::number(lines));
    if (batch && batch->PostBatchCount() >= 10000) {
      try {
        batch->FlushPostBatch();
      } catch (const Exception &e) {
        errors << e.Message();
      }
    }
  }
  if (batch) {
    try {
      batch->EndPostBatch();
    } catch (const Exception &e) {
      errors << e.Message();
    }
  }
  if (!errors.isEmpty()) {
    QString message =
        Format(GetMessageString(QStringLiteral("sErrorsOnPasteRecs"),
                                QStringLiteral("There were errors (%d) on pasting records.")),
               {int(errors.size())});
    for (int i = 0; i < errors.size() && i < 10; ++i)
      message += QStringLiteral("\r\n") + errors[i];
    if (errors.size() > 10)
      message += QStringLiteral("\r\n...");
    MessageDlgEx(message, mtError, mbOKButton, 0);
  }
  RecordsPasted(associations);
}
