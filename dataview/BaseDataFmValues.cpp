// The data frame's value actions (set to NULL, empty, now, a new GUID) over
// the selected records, the Blob View page with the BLOB frame and its
// bars, loading and saving a value file, and BLOB values on the clipboard.

#include "dataview/BaseDataFm.h"
#include "dataview/DataPrnPrvw.h"

#include "dataview/BlobFm.h"

#include "appcore/BaseServer.h"
#include "dataaccess/dataset/ZQuery.h"
#include "foundation/localization/MessageStrings.h"
#include "platform/rtl/SaveFiles.h"
#include "platform/ui/BarManager.h"
#include "platform/ui/DataGrid.h"
#include "platform/ui/PageControl.h"

#include <QClipboard>
#include <QDateTime>
#include <QScopeGuard>
#include <QFile>
#include <QFileDialog>
#include <QGuiApplication>
#include <QMimeData>
#include <QUuid>
#include <QVBoxLayout>

namespace {

bool IsEditing(const TDataSet *ds) {
  return ds && (ds->State() == dsEdit || ds->State() == dsInsert);
}

enum { pgGrid = 0, pgForm = 1, pgPrint = 2, pgBlob = 3 };

// Reads BLOB values whole even while the dataset skips them (during a
// resync), so that a copy never carries a stand-in.
class TReadBlobsWhole {
public:
  explicit TReadBlobsWhole(TDataSet *ds) : FDs(dynamic_cast<TZDataset *>(ds)) {
    if (FDs) {
      FSaved = FDs->SkipBlobs;
      FDs->SkipBlobs = false;
    }
  }
  ~TReadBlobsWhole() {
    if (FDs)
      FDs->SkipBlobs = FSaved;
  }

private:
  TZDataset *FDs;
  bool FSaved = false;
};

} // namespace

// ---------------------------------------------------------------------------
// Value actions

void TBaseDataFrame::ForEachSelectedRecord(const std::function<void(TField *Field)> &Step) {
  TDataGridTableView *view = GetFocusedTableView();
  TField *field = FocusedField();
  TDataSet *ds = field ? field->DataSet() : nullptr;
  if (!view || !ds || !ds->Active())
    return;
  auto run = [&] {
    try {
      Step(field);
    } catch (const EAbort &) {
      // Refused, and shown already by the data set's error handler.
      if (IsEditing(ds))
        ds->Cancel();
    } catch (...) {
      if (IsEditing(ds))
        ds->Cancel();
      ShowException(std::current_exception());
    }
  };
  // A record being edited or inserted is the one the step is for.
  if (IsEditing(ds)) {
    run();
    return;
  }
  for (int row : view->SelectedRecordIndexes()) {
    try {
      ds->SetRecNo(row + 1);
    } catch (...) {
      ShowException(std::current_exception());
      continue;
    }
    run();
  }
}

bool TBaseDataFrame::CanSetNull(TField *Field) {
  if (!Field || Field->Required())
    return false;
  // The value of the focused record, which need not be the dataset's
  // current one.
  TDataGridTableView *view = GetFocusedTableView();
  if (!view || view->ItemField(view->FocusedItem()) != Field || view->FocusedRecordIndex() < 0)
    return !Field->IsNull();
  const QVariant value = view->FocusedValue(view->FocusedItem());
  return value.isValid() && !value.isNull();
}

bool TBaseDataFrame::CanSetEmptyString(TField *Field) {
  if (!Field)
    return false;
  switch (Field->DataType()) {
  case ftString:
  case ftFixedChar:
  case ftWideString:
  case ftFixedWideChar:
  case ftMemo:
  case ftWideMemo:
    return true;
  default:
    return false;
  }
}

bool TBaseDataFrame::CanSetNow(TField *Field) {
  return Field && (Field->DataType() == ftDate || Field->DataType() == ftTime ||
                   Field->DataType() == ftDateTime || Field->DataType() == ftTimeStamp);
}

bool TBaseDataFrame::IsGuidField(TField *Field) {
  return Field && Field->DataType() == ftGuid;
}

void TBaseDataFrame::SetFieldToEmptyString(TField *Field) {
  // A BLOB gets a value of length zero: empty, not NULL.
  if (dynamic_cast<TBlobField *>(Field) && !dynamic_cast<TMemoField *>(Field))
    Field->SetAsBytes(QByteArray(""));
  else
    Field->SetAsString(QStringLiteral(""));
}

void TBaseDataFrame::SetFieldToNow(TField *Field) {
  const QDateTime now = QDateTime::currentDateTime();
  if (Field->DataType() == ftTime)
    Field->SetAsDateTime(QDateTime(QDate(1899, 12, 30), now.time()));
  else
    Field->SetAsDateTime(now);
}

namespace {

// Edits the record unless it is being edited, runs the change and posts
// what it opened.
void EditAndPost(TDataSet *ds, const std::function<void()> &change) {
  const bool editing = IsEditing(ds);
  if (!editing)
    ds->Edit();
  change();
  if (!editing)
    ds->Post();
}

} // namespace

void TBaseDataFrame::aSetToNullExecute() {
  ForEachSelectedRecord([](TField *f) { EditAndPost(f->DataSet(), [f] { f->Clear(); }); });
}

void TBaseDataFrame::aSetToEmptyStringExecute() {
  ForEachSelectedRecord(
      [this](TField *f) { EditAndPost(f->DataSet(), [this, f] { SetFieldToEmptyString(f); }); });
}

void TBaseDataFrame::aSetToNowExecute() {
  ForEachSelectedRecord(
      [this](TField *f) { EditAndPost(f->DataSet(), [this, f] { SetFieldToNow(f); }); });
}

void TBaseDataFrame::aSetToGUIDExecute() {
  ForEachSelectedRecord([](TField *f) {
    TDataSet *ds = f->DataSet();
    if (!IsEditing(ds))
      ds->Edit();
    f->SetAsString(QUuid::createUuid().toString(QUuid::WithBraces).toUpper());
    // Posted in every case, an inserted record too.
    ds->Post();
  });
}

// ---------------------------------------------------------------------------
// BLOBs

bool TBaseDataFrame::IsEditAsBlob(TField *Field) const {
  if (!Field)
    return false;
  if (TBaseServer *server = GetServerKind())
    return server->IsBlobForEditor(Field);
  return dynamic_cast<TBlobField *>(Field) || dynamic_cast<TBinaryField *>(Field);
}

bool TBaseDataFrame::DataSetHasBlobs(TDataSet *DataSet) const {
  if (!DataSet)
    return false;
  for (int i = 0; i < DataSet->Fields()->Count(); ++i)
    if (IsEditAsBlob(DataSet->Fields()->Fields(i)))
      return true;
  return false;
}

TBlobFrame *TBaseDataFrame::CreateBlobFrame() {
  return new TBlobFrame();
}

TBarManager *TBaseDataFrame::BlobBarManager() {
  // The bars sit with the frame's other bars, not in the host window's
  // docks: a manager of the frame's own keeps them in the row below the
  // Data and Limit bars.
  if (!FBlobBarManager) {
    FBlobBarManager = new TBarManager(this);
    QWidget *dock = FBlobBarManager->DockControl(dsTop);
    dock->setObjectName(QStringLiteral("dcBlob"));
    if (auto *frameLayout = qobject_cast<QBoxLayout *>(layout())) {
      const int row = FDataBar ? frameLayout->indexOf(FDataBar->parentWidget()) : -1;
      frameLayout->insertWidget(row + 1, dock);
    }
  }
  return FBlobBarManager;
}

void TBaseDataFrame::CreateBlobView() {
  if (FBlobView)
    return;
  TTabSheet *page = FPages->Pages(pgBlob);
  FBlobView = CreateBlobFrame();
  FBlobView->setObjectName(QStringLiteral("frmBlobView"));
  FBlobView->OnFieldText = [this](const TField *field, QString &text) {
    if (FOnFieldText)
      FOnFieldText(field, text);
  };
  TBarManager *manager = BlobBarManager();
  FBlobView->SetBarManager(manager);
  FBlobView->setParent(page);
  auto *layout = qobject_cast<QVBoxLayout *>(page->layout());
  if (!layout) {
    layout = new QVBoxLayout(page);
    layout->setContentsMargins(0, 0, 0, 0);
  }
  layout->addWidget(FBlobView);
  // The three bars side by side in the row below the Data bar; the BLOB
  // frame shows the text and rich-text bars on their pages.
  auto addBar = [&](const char *name, const char *id, const char *caption, int left) {
    const QString text = GetMessageString(QLatin1String(id), QLatin1String(caption));
    TBar *bar = manager->AddBar(QLatin1String(name), text, dsTop, 1);
    bar->SetDockedLeft(left);
    bar->SetAllowClose(false);
    int category = manager->IndexOfCategory(text);
    if (category < 0)
      category = manager->AddCategory(text);
    return std::pair{bar, category};
  };
  manager->BeginUpdate();
  {
    const auto endUpdate = qScopeGuard([manager] { manager->EndUpdate(); });
    const auto [blob, blobCategory] = addBar("BlobBar", "sBlobDataBar", "Blob View", 0);
    const auto [text, textCategory] = addBar("BlobTextBar", "sTextEditBar", "Text Edit", 1);
    const auto [rich, richCategory] = addBar("BlobRichBar", "sRichEditBar", "Rich Edit", 2);
    FBlobBar = blob;
    FBlobTextBar = text;
    FBlobRichBar = rich;
    FBlobView->CreateBlobBarItems(FBlobBar->ItemLinks(), blobCategory);
    FBlobView->CreateBlobTextBarItems(FBlobTextBar->ItemLinks(), textCategory);
    FBlobView->CreateBlobRichBarItems(FBlobRichBar->ItemLinks(), richCategory);
    FBlobBar->SetVisible(FPages->ActivePageIndex() == pgBlob);
  }
  FBlobView->show();
}

void TBaseDataFrame::DestroyBlobView() {
  if (!FBlobView)
    return;
  FBlobView->CloseBlob();
  if (TBarManager *manager = FBlobBarManager) {
    if (FBlobBar) {
      FBlobView->FreeBlobBarItems(FBlobBar->ItemLinks());
      manager->DeleteBar(FBlobBar);
    }
    if (FBlobTextBar) {
      FBlobView->FreeBlobTextBarItems(FBlobTextBar->ItemLinks());
      manager->DeleteBar(FBlobTextBar);
    }
    if (FBlobRichBar) {
      FBlobView->FreeBlobRichBarItems(FBlobRichBar->ItemLinks());
      manager->DeleteBar(FBlobRichBar);
    }
  }
  FBlobBar = FBlobTextBar = FBlobRichBar = nullptr;
  delete FBlobView;
  FBlobView = nullptr;
}

void TBaseDataFrame::EnableBlobTab(bool AEnable) {
  TTabSheet *page = FPages->Pages(pgBlob);
  if (!AEnable) {
    if (FPages->ActivePageIndex() == pgBlob)
      FPages->SetActivePageIndex(pgGrid);
    DestroyBlobView();
    page->SetTabVisible(false);
  } else {
    page->SetTabVisible(true);
  }
  FPages->SetShowTabs(FPages->Pages(pgForm)->TabVisible() || page->TabVisible());
}

void TBaseDataFrame::EditBlob(const QString &FieldName) {
  FBlobFieldNameToOpen = FieldName;
  PostFrameCommand(1, 1);
}

void TBaseDataFrame::RunBlobCommand(qintptr Argument) {
  FBlobFieldToOpen = Argument == 1 ? FBlobFieldNameToOpen : QString();
  TTabSheet *page = FPages->Pages(pgBlob);
  page->SetTabVisible(true);
  FPages->SetShowTabs(true);
  FPages->SetActivePageIndex(pgBlob);
  FBlobFieldToOpen.clear();
}

void TBaseDataFrame::DSUpdateData() {
  // A post carries what was typed on the Blob View page since its last save.
  if (FUpdateDataCount > 0)
    return;
  ++FUpdateDataCount;
  const auto done = qScopeGuard([this] { --FUpdateDataCount; });
  UpdateModifiedText();
  if (FBlobView && FPages->ActivePageIndex() == pgBlob && FBlobView->Modified() &&
      !FBlobView->ChangingData())
    FBlobView->SaveChanges();
}

bool TBaseDataFrame::PagesPageChanging(int NewPage) {
  // Leaving the form: a date or a time still in its editor goes into the
  // record first.
  if (FPages->ActivePageIndex() == pgForm && NewPage != pgForm && !EndFormEdit())
    return false;
  if (FPages->ActivePageIndex() == pgBlob && NewPage != pgBlob && FBlobView &&
      FBlobView->Modified())
    FBlobView->SaveChanges();
  if (NewPage == pgBlob && !DataSetHasBlobs(FocusedDataset())) {
    // Shown only: the page control's event is no place to raise.
    if (ShowExceptions())
      ShowMessageText(GetMessageString(QStringLiteral("sLevelHasNoBlobs"),
                                       QStringLiteral("The current level has no BLOB fields")));
    return false;
  }
  return true;
}

void TBaseDataFrame::PagesChange() {
  const int page = FPages->ActivePageIndex();
  if (page != pgBlob && FBlobView)
    FBlobView->CloseBlob();
  if (page == pgForm || page == pgBlob) {
    // The form and the BLOB view show the record focused in the grid; a
    // record being edited stays where it is.
    TDataGridTableView *view = FocusedView();
    TDataSet *ds = view ? view->DataSet() : nullptr;
    const int row = view ? view->FocusedRecordIndex() : -1;
    if (ds && ds->Active() && !IsEditing(ds) && row >= 0 && ds->RecNo() != row + 1)
      ds->SetRecNo(row + 1);
  }
  if (page == pgForm)
    BuildFormView(FocusedDataset());
  else if (FormPanel())
    ClearFormView();
  if (page == pgPrint) {
    FLimitWasVisible = FLimitBarVisible;
    PrintDataView();
  }
  if (page == pgBlob && FPages->Pages(pgBlob)->TabVisible()) {
    CreateBlobView();
    FBlobView->OpenBlob(SourceOfDataSet(FocusedDataset()), FBlobFieldToOpen,
                        IsReadOnlyDataSet(Query()));
  }
  // The print page has its own bar in place of the Data and Limit bars.
  if (FDataBar)
    FDataBar->setVisible(page != pgPrint);
  if (FLimitBar)
    FLimitBar->setVisible(page != pgPrint && FLimitBarVisible);
  if (FPrintBar)
    FPrintBar->setVisible(page == pgPrint);
  ApplyNavigatorOptions();
  if (FBlobBar)
    FBlobBar->SetVisible(page == pgBlob);
  if (FPrnPreview)
    FPrnPreview->SetMarginsVisible(page == pgPrint);
  Q_EMIT ActivePageChanged();
}

void TBaseDataFrame::RefreshBlobView() {
  if (FBlobView && FPages->ActivePageIndex() == pgBlob && !FBlobView->ChangingData())
    FBlobView->LoadData();
}

void TBaseDataFrame::aEditBlobExecute() {
  if (FPages->ActivePageIndex() == pgGrid) {
    TField *field = FocusedField();
    if (IsEditAsBlob(field)) {
      if (TDataGridTableView *view = GetFocusedTableView();
          view && view->FocusedRecordIndex() >= 0 && !IsEditing(field->DataSet()))
        field->DataSet()->SetRecNo(view->FocusedRecordIndex() + 1);
      EditBlob(field->FieldName());
    }
  }
}

void TBaseDataFrame::GridDblClick(TDataGridTableView *View) {
  TField *field = FocusedField();
  if (View && View->FocusedRecordIndex() >= 0 && IsEditAsBlob(field))
    if (QAction *a = FrameAction(QStringLiteral("aEditBlob")); a && a->isEnabled())
      a->trigger();
}

void TBaseDataFrame::GridEditButtonClick(TDataGridTableView *View, int Item) {
  Q_UNUSED(View);
  Q_UNUSED(Item);
  UpdateActions();
  if (QAction *a = FrameAction(QStringLiteral("aEditBlob")); a && a->isEnabled() && a->isVisible())
    a->trigger();
}

namespace {

QString AskFile(const std::function<QString(bool)> &hook, bool save) {
  if (hook)
    return hook(save);
  const QString title =
      save ? QStringLiteral("Save BLOB field data") : QStringLiteral("Load BLOB field data");
  const QString filter = QStringLiteral("Any file (*)");
  return save ? QFileDialog::getSaveFileName(nullptr, title, QString(), filter)
              : QFileDialog::getOpenFileName(nullptr, title, QString(), filter);
}

// The record the focused view shows becomes the dataset's current one.
void GoToFocusedRecord(TDataGridTableView *view, TDataSet *ds) {
  if (view && ds && !IsEditing(ds) && view->FocusedRecordIndex() >= 0)
    ds->SetRecNo(view->FocusedRecordIndex() + 1);
}

} // namespace

void TBaseDataFrame::aLoadBlobExecute() {
  TField *field = FocusedField();
  if (!dynamic_cast<TBlobField *>(field) && !dynamic_cast<TBinaryField *>(field))
    return;
  const QString name = AskFile(AskBlobFileName, false);
  if (name.isEmpty())
    return;
  QFile file(name);
  if (!file.open(QIODevice::ReadOnly))
    throw EInOutError(QStringLiteral("Cannot open file \"%1\". %2").arg(name, file.errorString()));
  const QByteArray bytes = file.readAll();
  TDataSet *ds = field->DataSet();
  GoToFocusedRecord(GetFocusedTableView(), ds);
  const bool editing = IsEditing(ds);
  if (!editing)
    ds->Edit();
  try {
    field->SetAsBytes(bytes.isNull() ? QByteArray("") : bytes);
    ds->Post();
  } catch (...) {
    if (!editing && IsEditing(ds))
      ds->Cancel();
    throw;
  }
}

void TBaseDataFrame::aSaveBlobExecute() {
  TField *field = FocusedField();
  if (!field)
    return;
  const QString name = AskFile(AskBlobFileName, true);
  if (name.isEmpty())
    return;
  GoToFocusedRecord(GetFocusedTableView(), field->DataSet());
  QByteArray bytes;
  {
    TReadBlobsWhole whole(field->DataSet());
    // A text leaves as the owner gives it (a secret the grid hides is
    // hidden in the file too).
    auto shown = [this, field] {
      QString text = field->AsString();
      if (FOnFieldText && !field->IsNull())
        FOnFieldText(field, text);
      return text;
    };
    if ((dynamic_cast<TBlobField *>(field) && !dynamic_cast<TMemoField *>(field)) ||
        dynamic_cast<TBinaryField *>(field))
      bytes = field->AsBytes();
    else if (field->DataType() == ftWideString || field->DataType() == ftWideMemo) {
      // UTF-16 code units without a byte-order mark.
      const QString text = shown();
      bytes = QByteArray(reinterpret_cast<const char *>(text.utf16()), text.size() * 2);
    } else
      bytes = shown().toUtf8();
  }
  QFile file(name);
  if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write(bytes) != bytes.size() ||
      !FlushWholeFile(file))
    throw EInOutError(QStringLiteral("Cannot write file \"%1\". %2").arg(name, file.errorString()));
}

void TBaseDataFrame::CopyBlobToClipboard(TField *Field) {
  if (!IsEditAsBlob(Field))
    return;
  QByteArray bytes;
  {
    TReadBlobsWhole whole(Field->DataSet());
    bytes = Field->AsBytes();
  }
  auto *mime = new QMimeData();
  mime->setData(BlobDataMimeType(), bytes);
  QGuiApplication::clipboard()->clear();
  QGuiApplication::clipboard()->setMimeData(mime);
}

void TBaseDataFrame::PasteBlobFromClipboard(TField *Field) {
  const QMimeData *mime = QGuiApplication::clipboard()->mimeData();
  if (!IsEditAsBlob(Field) || !mime || !mime->hasFormat(BlobDataMimeType()))
    return;
  const QByteArray bytes = mime->data(BlobDataMimeType());
  Field->SetAsBytes(bytes.isNull() ? QByteArray("") : bytes);
}
