#include "wizards/import/CustomImportF.h"

#include "appcore/BaseAppSettings.h"
#include "dataview/DataSetImportDestination.h"
#include "foundation/forms/krDialogs.h"
#include "foundation/localization/MessageStrings.h"
#include "frames/CommonFunx.h"
#include "frames/controls/krDualList.h"
#include "metadata/BaseMeta.h"
#include "platform/db/DB.h"
#include "platform/rtl/SaveFiles.h"
#include "platform/ui/PageControl.h"
#include "platform/ui/TreeList.h"
#include "platform/ui/WizardInfoPanel.h"
#include "shell/TripleListFm.h"
#include "importlib/files/Infeed3DBF.h"
#include "shell/WindowMessages.h"
#include "wizards/import/ImportEngine.h"
#include "wizards/import/ImportProgressFm.h"
#include "wizards/import/ImportReplacementF.h"
#include "wizards/import/Infeed3LoadingF.h"
#include "wizards/import/ImportXLSMapPage.h"
#include "wizards/import/TXTViewerControl.h"

#include <QAction>
#include <QButtonGroup>
#include <QCheckBox>
#include <QEventLoop>
#include <QPointer>
#include <QThread>
#include <QComboBox>
#include <QFileDialog>
#include <QFileInfo>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QFile>
#include <QFontDatabase>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpression>
#include <QSaveFile>
#include <QSpinBox>
#include <QSplitter>
#include <QStandardItemModel>
#include <QTabBar>
#include <QTableView>
#include <QTreeView>
#include <QVBoxLayout>

#include <memory>
#include <mutex>
#include <utility>

namespace {

// A reader's error as the message box shows it: the parser writes its lines
// apart with bare carriage returns, which the box would run together on
// one line, cut at its edge.
void ShowReadError(std::exception_ptr Error) {
  QString text = ExceptionMessage(Error);
  text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
  text.replace(QLatin1Char('\r'), QLatin1Char('\n'));
  ShowErrorMessage(text);
}

QPushButton *Button(const QString &caption, const char *name, QWidget *parent) {
  auto *b = new QPushButton(caption, parent);
  b->setObjectName(QLatin1String(name));
  return b;
}

const char *const kPageNames[ImportPageCount] = {
    "tsBegin",       "tsMDBSource",      "tsXLSOptions", "tsMDBOptions",  "tsDBFOptions",
    "tsXMLOptions",  "tsTXTOptions",     "tsCSVOptions", "tsHTMLOptions", "tsXMLDocOptions",
    "tsXlsxOptions", "tsDocxOptions",    "tsODSOptions", "tsODTOptions",  "tsFormats",
    "tsDataFormats", "tsImportAdvanced", "tsOptions",    "tsFinish"};

QString PageComment(int page) {
  switch (page) {
  case ipBegin:
    return ImportMessage("sImpPage0", "Specify import format and source file name");
  case ipMDBSource:
    return ImportMessage("sImpPage1", "Select MS Access table or create SQL query for import");
  case ipDBFOptions:
    return ImportMessage("sImpPage4",
                         "Set the relationship between source and target table fields");
  case ipFormats:
    return ImportMessage("sImpPage14", "Adjust common data formats for import");
  case ipDataFormats:
    return ImportMessage("sImpPage15", "Set format for import fields");
  case ipImportAdvanced:
    return ImportMessage(
        "sImpPage16", "Select key columns for processing records (except the \"Insert all\" mode)");
  case ipOptions:
    return ImportMessage("sImpPage17", "Customize common import options ");
  case ipFinish:
    return ImportMessage("sImpPage18", "Click the \"Run\" button to start Import process");
  default:
    return ImportMessage("sImpPageMap",
                         "Set the correspondence between source and target table fields");
  }
}

// The mode type radio items: "Single commands", "Universal mode", "Batch insert".
const TImportModeType kModeTypeItems[3] = {imtSingleCommands, imtUniversal, imtBatchInsert};

} // namespace

// --- TImportPreviewModel -------------------------------------------------------

void TImportPreviewModel::SetRows(std::vector<QStringList> rows, int first,
                                  const QStringList &heads) {
  beginResetModel();
  FRows = std::move(rows);
  FFirst = std::min<int>(first, int(FRows.size()));
  FHeads = heads;
  FColumns = int(heads.size());
  for (const QStringList &row : FRows)
    FColumns = std::max(FColumns, int(row.size()));
  endResetModel();
}

int TImportPreviewModel::rowCount(const QModelIndex &parent) const {
  return parent.isValid() ? 0 : int(FRows.size()) - FFirst;
}

int TImportPreviewModel::columnCount(const QModelIndex &parent) const {
  return parent.isValid() ? 0 : FColumns;
}

QVariant TImportPreviewModel::data(const QModelIndex &index, int role) const {
  if (!index.isValid() || (role != Qt::DisplayRole && role != Qt::ToolTipRole))
    return QVariant();
  return FRows[size_t(index.row() + FFirst)].value(index.column());
}

QVariant TImportPreviewModel::headerData(int section, Qt::Orientation orientation,
                                         int role) const {
  if (role != Qt::DisplayRole)
    return QVariant();
  if (orientation == Qt::Horizontal)
    return FHeads.value(section, QString::number(section + 1));
  return section + 1;
}

// --- TImportMapPage -----------------------------------------------------------

TImportMapPage::TImportMapPage(TImportType type, QWidget *parent) : QWidget(parent), FType(type) {
  setObjectName(QStringLiteral("frMap_") + QLatin1String(ImportTypeName(type)));
  FMap.SetKind(ImportMapKind(type));
  auto *layout = new QHBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  auto *split = new QSplitter(Qt::Horizontal, this);
  split->setChildrenCollapsible(false);
  layout->addWidget(split);

  auto *left = new QWidget(split);
  auto *l = new QVBoxLayout(left);
  l->setContentsMargins(0, 0, 0, 0);
  FtlFields = new QTreeView(left);
  FtlFields->setObjectName(QStringLiteral("tlFields"));
  // The lists fill their half of the page with no label: their names say
  // what they hold.
  FtlFields->setAccessibleName(ImportMessage("sFields", "Fields"));
  const bool fixedWidth = ImportMapKind(type) == mkPosSize;
  FFieldModel = new QStandardItemModel(0, fixedWidth ? 3 : 2, this);
  if (fixedWidth)
    FFieldModel->setHorizontalHeaderLabels(
        {ImportMessage("sFields", "Fields"), QStringLiteral("P"), QStringLiteral("S")});
  else
    FFieldModel->setHorizontalHeaderLabels(
        {ImportMessage("sFields", "Fields"), ImportMessage("sSource", "Source")});
  FtlFields->setModel(FFieldModel);
  FtlFields->setRootIsDecorated(false);
  FtlFields->setEditTriggers(QAbstractItemView::NoEditTriggers);
  FtlFields->setSelectionBehavior(QAbstractItemView::SelectRows);
  l->addWidget(FtlFields, 1);
  auto *editors = new QFormLayout;
  const TImportMapKind kind = FMap.Kind();
  // The office pages name their editors "Col" and "Skip".
  const bool office = kind == mkLetters || type == itDocx;
  const QString colCaption = kind == mkPosSize ? ImportMessage("sPosSize", "Position;size")
                             : kind == mkName  ? ImportMessage("sSourceField", "Source field")
                             : office          ? ImportMessage("sOfficeCol", "Col")
                                               : ImportMessage("sColumn", "Column");
  FedCol = new QLineEdit(left);
  FedCol->setObjectName(QStringLiteral("edCol"));
  FcbSource = new QComboBox(left);
  FcbSource->setObjectName(QStringLiteral("cbSource"));
  // The XLS page edits its ranges in lists of its own.
  const bool ranges = kind == mkRanges;
  if (!ranges)
    editors->addRow(colCaption, kind == mkName ? static_cast<QWidget *>(FcbSource) : FedCol);
  FcbSource->setVisible(kind == mkName);
  FedCol->setVisible(kind != mkName && !ranges);
  FedSkip = new QSpinBox(left);
  FedSkip->setObjectName(QStringLiteral("edSkip"));
  FedSkip->setRange(0, 2147483647);
  if ((kind != mkName && !ranges) || type == itDBF)
    editors->addRow(fixedWidth ? ImportMessage("sSkipLines", "Skip Lines")
                    : office   ? ImportMessage("sOfficeSkip", "Skip")
                               : ImportMessage("sSkipRows", "Skip Row(s)"),
                    FedSkip);
  FedSkip->setVisible(kind != mkName && !ranges);
  if (type == itTXT || type == itCSV) {
    FcbCharset = new QComboBox(left);
    FcbCharset->setObjectName(type == itTXT ? QStringLiteral("cbTxtCharset")
                                            : QStringLiteral("cbCsvCharset"));
    for (const TImportCharsetItem &item : ImportCharsetItems())
      FcbCharset->addItem(item.Name, int(item.Charset));
    editors->addRow(ImportMessage("sCharset", "Charset"), FcbCharset);
    connect(FcbCharset, &QComboBox::currentIndexChanged, this, [this](int i) {
      if (!FUpdating && i >= 0 && OnCharsetChanged)
        OnCharsetChanged(TZfdCharsetType(FcbCharset->itemData(i).toInt()));
    });
  }
  l->addLayout(editors);
  auto *buttons = new QHBoxLayout;
  QPushButton *fill = fixedWidth ? Button(ImportMessage("sFill", "&Fill"), "buTXTAutoFill", left)
                                 : Button(ImportMessage("sAutoFill", "Auto &Fill"), "btnAutoFill", left);
  QPushButton *clear = Button(ImportMessage("sClear", "&Clear"), "btnClear", left);
  QPushButton *clearAll = fixedWidth
                              ? Button(ImportMessage("sClearAllTXT", "&Clear all"), "buTXTClear", left)
                              : Button(ImportMessage("sClearAll", "Clear All"), "btnClearAll", left);
  for (QPushButton *b : {fill, clear, clearAll})
    buttons->addWidget(b);
  // The fixed-width page clears all or nothing: a field is cleared by
  // removing its markers.
  clear->setVisible(!fixedWidth);
  if (!ranges)
    l->addLayout(buttons);
  else {
    for (QPushButton *b : {fill, clear, clearAll})
      b->hide();
    delete buttons;
  }
  if (fixedWidth) {
    auto *help = new QLabel(
        ImportMessage("sTXTMapHelp",
                      "Select the target field in the list, and then double-click in the text "
                      "viewer area to add separators, delimiting the source column bounds. Click "
                      "between the separators to assign the correspondence. Proceed to the next "
                      "field when done. "),
        left);
    help->setObjectName(QStringLiteral("laTXTHelp"));
    help->setWordWrap(true);
    l->addWidget(help);
  }

  auto *right = new QWidget(split);
  auto *r = new QVBoxLayout(right);
  r->setContentsMargins(0, 0, 0, 0);
  if (type == itXMLDoc) {
    // The nodes that become rows and where their values are.
    auto *row = new QHBoxLayout;
    FedXMLDocXPath = new QLineEdit(QStringLiteral("/"), right);
    FedXMLDocXPath->setObjectName(QStringLiteral("edXMLDocXPath"));
    FcbXMLDocDataLocation = new QComboBox(right);
    FcbXMLDocDataLocation->setObjectName(QStringLiteral("cbXMLDocDataLocation"));
    FcbXMLDocDataLocation->addItems({ImportMessage("sAttributes", "Attributes"),
                                     ImportMessage("sSubNodesText", "Sub Nodes Text")});
    FbtnXMLDocFillGrid = Button(ImportMessage("sFillGrid", "Fill Grid"), "btnXMLDocFillGrid", right);
    row->addWidget(new QLabel(ImportMessage("sXPath", "XPath"), right));
    row->addWidget(FedXMLDocXPath, 1);
    row->addWidget(new QLabel(ImportMessage("sData", "Data"), right));
    row->addWidget(FcbXMLDocDataLocation);
    row->addWidget(FbtnXMLDocFillGrid);
    r->addLayout(row);
    connect(FbtnXMLDocFillGrid, &QPushButton::clicked, this, [this] {
      if (OnFillGrid)
        OnFillGrid(FedXMLDocXPath->text(), FcbXMLDocDataLocation->currentIndex());
    });
  }
  FtbSheets = new QTabBar(right);
  FtbSheets->setObjectName(QStringLiteral("tbSheets"));
  FtbSheets->setExpanding(false);
  r->addWidget(FtbSheets);
  FgrPreview = new QTableView(right);
  FgrPreview->setObjectName(QStringLiteral("grPreview"));
  FgrPreview->setAccessibleName(QStringLiteral("Preview"));
  FPreviewModel = new TImportPreviewModel(this);
  FgrPreview->setModel(FPreviewModel);
  FgrPreview->setEditTriggers(QAbstractItemView::NoEditTriggers);
  FgrPreview->setSelectionBehavior(QAbstractItemView::SelectColumns);
  FgrPreview->verticalHeader()->setDefaultSectionSize(18);
  r->addWidget(FgrPreview, 1);
  if (fixedWidth) {
    FvwTXT = new TTXTViewerControl(right);
    FvwTXT->setObjectName(QStringLiteral("vwTXT"));
    r->addWidget(FvwTXT, 1);
    TInfeed3TXTViewer &viewer = FvwTXT->Viewer();
    FvwTXT->OnChangeSelection = [this] { TXTSelectionChanged(); };
    viewer.OnDeleteArrow = [this](int at) {
      FixedWidthMarkerRemoved(FMap, at);
      Refresh();
    };
    viewer.OnIntersectArrows = viewer.OnDeleteArrow;
    viewer.OnMoveArrow = [this](int from, int to) {
      FixedWidthMarkerMoved(FMap, from, to);
      Refresh();
    };
  }
  FgrPreview->setVisible(!fixedWidth);
  split->setStretchFactor(0, 2);
  split->setStretchFactor(1, 3);
  if (kind == mkName) {
    // Named fields pair in three lists: destinations, sources, pairs.
    FfrLists = new TfrTripleList(this);
    FfrLists->setObjectName(type == itDBF   ? QStringLiteral("frDBFLists")
                            : type == itXML ? QStringLiteral("frXMLLists")
                                            : QStringLiteral("frMDBLists"));
    split->hide();
    layout->addWidget(FfrLists);
    FfrLists->OnChanged = [this] {
      ListsToMap();
      Refresh();
    };
  }

  connect(FtlFields->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
          [this] { ShowFocused(); });
  connect(FedCol, &QLineEdit::textEdited, this, [this](const QString &t) {
    FTyped = true;
    SetFocusedSource(t);
  });
  // A position and size typed in full stand in the viewer as its markers,
  // as the column they name.
  connect(FedCol, &QLineEdit::editingFinished, this, [this] {
    if (!FvwTXT || !FTyped)
      return;
    FTyped = false;
    int pos = -1, size = -1;
    ParsePosSize(FMap.Source(FocusedField()), pos, size);
    if (pos < 0 || size <= 0)
      return;
    FvwTXT->Viewer().AddArrow(pos);
    FvwTXT->Viewer().AddArrow(pos + size);
    ShowFocused();
  });
  connect(FcbSource, &QComboBox::textActivated, this,
          [this](const QString &t) { SetFocusedSource(t); });
  connect(FedSkip, &QSpinBox::valueChanged, this, [this](int v) {
    if (!FUpdating && OnSkipChanged)
      OnSkipChanged(v);
  });
  connect(fill, &QPushButton::clicked, this, [this] { AutoFill(); });
  connect(clear, &QPushButton::clicked, this, [this] {
    FMap.Clear(FocusedField());
    Refresh();
  });
  connect(clearAll, &QPushButton::clicked, this, [this] {
    FMap.ClearAll();
    Refresh();
  });
  connect(FtbSheets, &QTabBar::currentChanged, this, [this] {
    ShowSheet();
    if (!FUpdating && OnSheetChanged && CurrentSheet() >= 0)
      OnSheetChanged(FPreview.Sheets[size_t(CurrentSheet())].Name);
  });
  connect(FgrPreview->horizontalHeader(), &QHeaderView::sectionClicked, this,
          [this](int c) { PreviewColumnClicked(c); });
  connect(FgrPreview, &QTableView::clicked, this,
          [this](const QModelIndex &i) { PreviewColumnClicked(i.column()); });
}

void TImportMapPage::SetFields(const QStringList &fields) {
  FMap.SetFields(fields);
  if (FfrLists)
    FfrLists->FillDestination(fields, 145);
  Refresh();
  FocusField(0);
}

void TImportMapPage::SetPreview(const TImportPreview &preview) {
  FPreview = preview;
  FUpdating = true;
  while (FtbSheets->count() > 0)
    FtbSheets->removeTab(0);
  for (const TImportPreview::TSheet &s : FPreview.Sheets)
    FtbSheets->addTab(s.Name);
  FtbSheets->setVisible(FPreview.Sheets.size() > 1 ||
                        (!FPreview.Sheets.empty() && !FPreview.Sheets[0].Name.isEmpty()));
  // Tabs added while the bar is hidden leave its size as it was (none) in
  // the layout.
  FtbSheets->updateGeometry();
  FUpdating = false;
  FcbSource->clear();
  FcbSource->addItem(QString());
  FcbSource->addItems(FPreview.SourceFields);
  if (FvwTXT)
    FvwTXT->SetLines(FPreview.Lines);
  if (FfrLists) {
    FfrLists->FillSource(FPreview.SourceFields, 145);
    ListsToMap();
  }
  ShowSheet();
}

int TImportMapPage::CurrentSheet() const {
  return FPreview.Sheets.empty() ? -1 : std::max(0, FtbSheets->currentIndex());
}

void TImportMapPage::SelectSheet(const QString &name) {
  for (int i = 0; i < int(FPreview.Sheets.size()); ++i)
    if (FPreview.Sheets[size_t(i)].Name.compare(name, Qt::CaseInsensitive) == 0) {
      FtbSheets->setCurrentIndex(i);
      return;
    }
}

void TImportMapPage::SetSkip(int value) {
  FUpdating = true;
  FedSkip->setValue(value);
  FUpdating = false;
}

void TImportMapPage::SetCharset(TZfdCharsetType charset) {
  if (!FcbCharset)
    return;
  FUpdating = true;
  FcbCharset->setCurrentIndex(ImportCharsetItemIndex(charset));
  FUpdating = false;
}

void TImportMapPage::ShowSheet() {
  if (FMap.Kind() == mkName) {
    std::vector<QStringList> rows;
    for (const QString &name : FPreview.SourceFields)
      rows.push_back({name});
    FPreviewModel->SetRows(std::move(rows), 0, {ImportMessage("sSourceFields", "Source fields")});
    return;
  }
  const int sheet = CurrentSheet();
  if (sheet < 0) {
    FPreviewModel->SetRows({}, 0, {});
    return;
  }
  const TImportPreview::TSheet &s = FPreview.Sheets[size_t(sheet)];
  const int columns = s.ColumnCount();
  // The CSV and spreadsheet previews carry their heading row: the grid's
  // own header shows it.
  const bool headed = FType == itCSV || FMap.Kind() == mkLetters || FMap.Kind() == mkRanges;
  QStringList heads;
  for (int c = 1; c <= columns; ++c)
    heads << (headed && !s.Rows.empty() ? s.Rows[0].value(c - 1) : QString::number(c));
  FPreviewModel->SetRows(s.Rows, headed ? 1 : 0, heads);
}

int TImportMapPage::FocusedField() const {
  const QModelIndex i = FtlFields->currentIndex();
  return i.isValid() ? i.row() : -1;
}

void TImportMapPage::FocusField(int index) {
  if (index >= 0 && index < FFieldModel->rowCount())
    FtlFields->setCurrentIndex(FFieldModel->index(index, 0));
}

void TImportMapPage::ShowFocused() {
  const QString s = FMap.Source(FocusedField());
  FedCol->setText(FMap.Kind() == mkNumber && s.isEmpty() ? QStringLiteral("0") : s);
  FcbSource->setCurrentIndex(std::max(0, FcbSource->findText(s)));
  if (FvwTXT) {
    // The viewer selects the focused field's column (nothing without one).
    int pos = -1, size = -1;
    ParsePosSize(s, pos, size);
    const bool updating = FUpdating;
    FUpdating = true;
    FvwTXT->Viewer().SetSelection(pos, size);
    FUpdating = updating;
    FvwTXT->viewport()->update();
  }
}

void TImportMapPage::TXTSelectionChanged() {
  const int i = FocusedField();
  if (FUpdating || !FvwTXT || i < 0)
    return;
  int pos = -1, size = -1;
  FvwTXT->Viewer().GetSelection(pos, size);
  FMap.SetSource(i, pos < 0 || size < 0 ? QString()
                                        : QString::number(pos) + QLatin1Char(';') +
                                              QString::number(size));
  Refresh();
}

void TImportMapPage::SyncViewsWithMap() {
  if (FvwTXT) {
    for (const int at : FixedWidthMarkers(FMap))
      FvwTXT->Viewer().AddArrow(at);
    FvwTXT->viewport()->update();
  }
  if (FfrLists) {
    for (int i = 0; i < FMap.Count(); ++i)
      if (FMap.Assigned(i))
        FfrLists->Pair(FMap.Fields()[i], FMap.Source(i));
    // A source the file no longer has is no pair.
    ListsToMap();
  }
}

void TImportMapPage::ListsToMap() {
  if (!FfrLists)
    return;
  FMap.ClearAll();
  for (const TTripleRow &pair : FfrLists->State().Map())
    for (int i = 0; i < FMap.Count(); ++i)
      if (FMap.Fields()[i].compare(pair.Name, Qt::CaseInsensitive) == 0) {
        FMap.SetSource(i, pair.Source);
        break;
      }
}

void TImportMapPage::SetFocusedSource(const QString &source) {
  const int i = FocusedField();
  if (i < 0)
    return;
  FMap.SetSource(i, source);
  Refresh();
}

void TImportMapPage::PreviewColumnClicked(int column) {
  if (FMap.Kind() == mkRanges)
    return; // the XLS page picks its cells itself
  if (FMap.Kind() == mkName) {
    SetFocusedSource(
        FPreview.SourceFields.value(column < 0 ? -1 : FgrPreview->currentIndex().row()));
    return;
  }
  SetFocusedSource(FMap.Kind() == mkLetters ? ColumnLetters(column + 1)
                                            : QString::number(column + 1));
  FedCol->setText(FMap.Source(FocusedField()));
}

void TImportMapPage::AutoFill() {
  if (FfrLists) {
    FfrLists->aAutoFill()->trigger();
    return;
  }
  if (FvwTXT) {
    for (const int at : FixedWidthFill(FMap, FvwTXT->Viewer().Lines()))
      FvwTXT->Viewer().AddArrow(at);
    Refresh();
    return;
  }
  const int sheet = CurrentSheet();
  const int columns = sheet >= 0 ? FPreview.Sheets[size_t(sheet)].ColumnCount() : 0;
  // The XML document's first two columns are the node's name and text.
  FMap.AutoFill(columns, FType == itXMLDoc ? 2 : 0, FPreview.SourceFields);
  Refresh();
}

void TImportMapPage::Refresh() {
  const int focused = FocusedField();
  FUpdating = true;
  FFieldModel->setRowCount(FMap.Count());
  for (int i = 0; i < FMap.Count(); ++i) {
    auto *name = new QStandardItem(FMap.Fields()[i]);
    QFont f = name->font();
    f.setBold(FMap.Assigned(i));
    name->setFont(f);
    FFieldModel->setItem(i, 0, name);
    if (FvwTXT) {
      // Position and size in their own columns, both empty without a source.
      const QString s = FMap.Source(i);
      const bool has = s.contains(QLatin1Char(';'));
      FFieldModel->setItem(i, 1, new QStandardItem(has ? s.section(QLatin1Char(';'), 0, 0) : QString()));
      FFieldModel->setItem(i, 2, new QStandardItem(has ? s.section(QLatin1Char(';'), 1, 1) : QString()));
    } else {
      FFieldModel->setItem(i, 1, new QStandardItem(FMap.Source(i)));
    }
  }
  FUpdating = false;
  FocusField(focused < 0 ? 0 : focused);
  ShowFocused();
  MapShown();
  if (OnChanged)
    OnChanged();
}

// --- TfmCustomImport ----------------------------------------------------------

TfmCustomImport::TfmCustomImport(QWidget *owner)
    : TfmThreadedWizard(owner), FImportEngine(std::make_unique<TImportEngine>()) {
  setObjectName(QStringLiteral("fmCustomImport"));
  BuildPages();
  disconnect(aNext(), &QAction::triggered, this, nullptr);
  connect(aNext(), &QAction::triggered, this, [this] {
    try {
      aNextExecute();
    } catch (...) {
      ShowReadError(std::current_exception());
    }
  });
  for (QFileDialog *dialog : {dlgLoadTemplate(), dlgSaveTemplate()}) {
    dialog->setNameFilter(QStringLiteral("Import Template Files (*.imt)"));
    dialog->setDefaultSuffix(QStringLiteral("imt"));
  }
  pcWizard()->SetActivePage(tsBegin());
  setMinimumWidth(626);
}

TfmCustomImport::~TfmCustomImport() = default;

std::unique_ptr<TImportEngine> TfmCustomImport::CreateImportEngine() const {
  return std::make_unique<TImportEngine>();
}

void TfmCustomImport::BuildPages() {
  FPages[ipBegin] = tsBegin();
  for (int p = ipMDBSource; p <= ipOptions; ++p) {
    FPages[p] = AddPage(PageComment(p), QLatin1String(kPageNames[p]));
    FPages[p]->setObjectName(QLatin1String(kPageNames[p]));
  }
  FPages[ipFinish] = tsFinish();
  // Help topics, in the order of the pages; the column mappings of the four
  // office formats share one.
  static const int kHelpTopics[ImportPageCount] = {8210, 8220, 8231, 8232, 8233, 8234, 8235,
                                                   8236, 8237, 8238, 8239, 8239, 8239, 8239,
                                                   8240, 8250, 8260, 8280, 8290};
  AssignHelpContext(8200);
  for (int p = 0; p < ImportPageCount; ++p)
    FPages[p]->SetHelpContext(kHelpTopics[p]);
  for (int t = 0; t < ImportTypeCount; ++t) {
    const auto type = TImportType(t);
    const TImportPage page = ImportMappingPage(type);
    TTabSheet *sheet = FPages[page];
    if (!ImportTypeAvailable(type)) {
      if (!sheet->layout()) {
        auto *note = new QLabel(PageComment(page), sheet);
        (new QVBoxLayout(sheet))->addWidget(note);
      }
      continue;
    }
    // Both Access kinds map on one page.
    if (type == itMDB && FMapPages[itACCDB]) {
      FMapPages[t] = FMapPages[itACCDB];
      continue;
    }
    TImportMapPage *map =
        type == itXLS ? new TImportXLSMapPage(sheet) : new TImportMapPage(type, sheet);
    FMapPages[t] = map;
    auto *sheetLayout = new QVBoxLayout(sheet);
    sheetLayout->addWidget(map);
    if (type == itDBF) {
      auto *row = new QHBoxLayout;
      FchDBFSkipDeleted =
          new QCheckBox(ImportMessage("sSkipDeletedRecords", "Skip deleted records"), sheet);
      FchDBFSkipDeleted->setObjectName(QStringLiteral("chDBFSkipDeleted"));
      auto *label = new QLabel(ImportMessage("sCharSet", "Char set"), sheet);
      label->setObjectName(QStringLiteral("laDBFCharSet"));
      FcbDBFCharSet = new QComboBox(sheet);
      FcbDBFCharSet->setObjectName(QStringLiteral("cbDBFCharSet"));
      // Every code page the reader decodes, in the order of its values.
      FcbDBFCharSet->addItem(ImportMessage("sNone", "None"));
      for (int cs = 1; cs < DBFCharSetCount; ++cs) {
        const char *name = TDBFTextDecoder::ConverterName(TDBFCharSet(cs));
        FcbDBFCharSet->addItem(name                ? QString::fromLatin1(name)
                               : cs == dcsUtf8    ? QStringLiteral("UTF-8")
                               : cs == dcsKeybcs2 ? QStringLiteral("KEYBCS2")
                                                  : QString::number(cs));
      }
      label->setBuddy(FcbDBFCharSet);
      row->addWidget(FchDBFSkipDeleted);
      row->addStretch(1);
      row->addWidget(label);
      row->addWidget(FcbDBFCharSet);
      sheetLayout->addLayout(row);
      connect(FchDBFSkipDeleted, &QCheckBox::toggled, this, [this](bool on) {
        if (!FIsApplying)
          FImportEngine->DBFSkipDeleted = on;
      });
      connect(FcbDBFCharSet, &QComboBox::currentIndexChanged, this, [this](int i) {
        if (!FIsApplying && i >= 0)
          FImportEngine->DBFCharset = TDBFCharSet(i);
      });
    }
    map->OnChanged = [this] { UpdateButtons(); };
    map->OnSkipChanged = [this, type](int v) {
      TImportEngine *e = FImportEngine.get();
      switch (type) {
      case itTXT:
      case itCSV:
        e->SetCSVSkipLines(v);
        break;
      case itHTML:
        e->HTMLSkipLines = v;
        break;
      case itXMLDoc:
        e->XMLDocSkipLines = v;
        break;
      case itXlsx:
        e->XlsxSkipLines = v;
        break;
      case itDocx:
        e->DocxSkipLines = v;
        break;
      case itODS:
        e->ODSSkipLines = v;
        break;
      case itODT:
        e->ODTSkipLines = v;
        break;
      case itXLS:
        e->XLSSkipRows = v;
        break;
      default:
        break;
      }
    };
    if (type == itXMLDoc)
      map->OnFillGrid = [this, map](const QString &xpath, int location) {
        FImportEngine->XMLDocXPath = xpath;
        FImportEngine->XMLDocDataLocation = TXMLDataLocation(location);
        try {
          TImportPreview preview;
          if (ReadPreview(preview)) {
            map->SetPreview(preview);
            map->Refresh();
          }
        } catch (...) {
          ShowReadError(std::current_exception());
        }
      };
    if (auto *xls = qobject_cast<TImportXLSMapPage *>(map))
      xls->OnSkipColsChanged = [this](int v) { FImportEngine->XLSSkipCols = v; };
    // A text read in another character set is shown again; the map stays.
    map->OnCharsetChanged = [this, map](TZfdCharsetType charset) {
      FChosenTextEncoding.reset(); // the user's choice
      FImportEngine->TextEncoding = charset;
      for (const TImportType text : {itTXT, itCSV})
        if (TImportMapPage *other = MapPage(text); other && other != map)
          other->SetCharset(charset);
      if (FNeedLoadFile)
        return;
      try {
        TImportPreview preview;
        if (ReadPreview(preview)) {
          FollowTextForm(preview);
          map->SetPreview(preview);
          map->Refresh();
        }
      } catch (...) {
        ShowReadError(std::current_exception());
      }
    };
    map->OnSheetChanged = [this, type, map](const QString &name) {
      TImportEngine *e = FImportEngine.get();
      if (type == itXlsx)
        e->XlsxSheetName = name;
      else if (type == itODS)
        e->ODSSheetName = name;
      else if (type == itODT)
        e->ODTSheetName = name;
      else if (type == itDocx)
        e->DocxTableNumber = map->CurrentSheet() + 1;
      else if (type == itHTML)
        e->HTMLTableNumber = map->CurrentSheet() + 1;
    };
  }
  BuildMDBSourcePage();
  BuildFormatsPage();
  BuildFieldFormatsPage();
  BuildAdvancedPage();
  BuildOptionsPage();

  FProgressFrame = new TImportProgressFrame(tsFinish());
  laReady()->hide();
  if (auto *finish = qobject_cast<QBoxLayout *>(tsFinish()->layout())) {
    for (int i = finish->count() - 1; i >= 0; --i)
      if (finish->itemAt(i)->spacerItem())
        delete finish->takeAt(i);
    finish->insertWidget(0, FProgressFrame, 1);
  } else {
    (new QVBoxLayout(tsFinish()))->addWidget(FProgressFrame);
  }
  wipWizard()->SetCaption(ImportMessage("sImportDataWizard", "Import Data Wizard"));
  for (int p = 0; p < ImportPageCount; ++p)
    SetPageInfoItem(FPages[p]->PageIndex(), PageComment(p));
  pcWizard()->OnChange = [this] {
    pcWizardChange();
    PageChanged();
  };
}

void TfmCustomImport::BuildMDBSourcePage() {
  TTabSheet *page = FPages[ipMDBSource];
  auto *layout = new QVBoxLayout(page);
  FraMDBTable = new QRadioButton(
      ImportMessage("sMDBTable", "I would like to import data from a table"), page);
  FraMDBTable->setObjectName(QStringLiteral("raMDBTable"));
  FraMDBSQL = new QRadioButton(
      ImportMessage("sMDBSQL", "I would like to import data from a SQL query"), page);
  FraMDBSQL->setObjectName(QStringLiteral("raMDBSQL"));
  FtlMDBTables = new QListWidget(page);
  FtlMDBTables->setObjectName(QStringLiteral("tlMDBTables"));
  FfrmMDBSQL = new QPlainTextEdit(page);
  FfrmMDBSQL->setObjectName(QStringLiteral("frmMDBSQL"));
  FfrmMDBSQL->setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
  FbLoadMDBQuery = Button(ImportMessage("sLoadFromFile", "Load From File..."), "bLoadMDBQuery", page);
  FbSaveMDBQuery = Button(ImportMessage("sSaveToFile", "Save To File..."), "bSaveMDBQuery", page);
  layout->addWidget(FraMDBTable);
  layout->addWidget(FtlMDBTables, 1);
  layout->addWidget(FraMDBSQL);
  layout->addWidget(FfrmMDBSQL, 1);
  auto *files = new QHBoxLayout;
  files->addStretch(1);
  files->addWidget(FbLoadMDBQuery);
  files->addWidget(FbSaveMDBQuery);
  layout->addLayout(files);
  FraMDBTable->setChecked(true);

  auto kind = [this] {
    if (!FIsApplying)
      FImportEngine->AccessSourceType = FraMDBSQL->isChecked() ? isSQL : isTable;
    UpdateAccessSourceControls();
    UpdateButtons();
  };
  connect(FraMDBTable, &QRadioButton::toggled, this, kind);
  connect(FtlMDBTables, &QListWidget::currentTextChanged, this, [this](const QString &name) {
    if (!FIsApplying && !name.isEmpty())
      FImportEngine->AccessTableName = name;
    UpdateButtons();
  });
  connect(FfrmMDBSQL, &QPlainTextEdit::textChanged, this, [this] {
    if (!FIsApplying)
      FImportEngine->AccessSQL = FfrmMDBSQL->toPlainText().split(QLatin1Char('\n'));
    UpdateButtons();
  });
  connect(FbLoadMDBQuery, &QPushButton::clicked, this, [this] {
    const QString name = QFileDialog::getOpenFileName(
        this, QString(), QString(), QStringLiteral("SQL files (*.sql);;All files (*)"));
    if (name.isEmpty())
      return;
    QFile f(name);
    if (!f.open(QIODevice::ReadOnly)) {
      ShowErrorMessage(f.errorString());
      return;
    }
    FfrmMDBSQL->setPlainText(QString::fromUtf8(f.readAll()));
  });
  connect(FbSaveMDBQuery, &QPushButton::clicked, this, [this] {
    QFileDialog dialog(this, QString(), QString(),
                       QStringLiteral("SQL files (*.sql);;All files (*)"));
    dialog.setObjectName(QStringLiteral("dlgSaveMDBQuery"));
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    if (RunModalDialog(&dialog) != QDialog::Accepted || dialog.selectedFiles().isEmpty())
      return;
    // Written aside and put in place only whole: a disk that takes part of
    // the query leaves the old file as it was.
    QSaveFile f(dialog.selectedFiles().constFirst());
    if (!f.open(QIODevice::WriteOnly) || !WriteWholeBytes(f, FfrmMDBSQL->toPlainText().toUtf8()) ||
        !CommitSaveFile(f))
      ShowErrorMessage(f.errorString());
  });
  UpdateAccessSourceControls();
}

void TfmCustomImport::UpdateAccessSourceControls() {
  const bool sql = FraMDBSQL->isChecked();
  FtlMDBTables->setEnabled(!sql);
  FfrmMDBSQL->setEnabled(sql);
  FbLoadMDBQuery->setEnabled(sql);
  FbSaveMDBQuery->setEnabled(sql);
}

void TfmCustomImport::FillMDBTables(const TImportPreview &preview) {
  FIsApplying = true;
  FtlMDBTables->clear();
  FtlMDBTables->addItems(preview.Tables);
  const QList<QListWidgetItem *> found = FtlMDBTables->findItems(preview.Table, Qt::MatchFixedString);
  if (!found.isEmpty())
    FtlMDBTables->setCurrentItem(found.front());
  FIsApplying = false;
  if (!preview.Table.isEmpty())
    FImportEngine->AccessTableName = preview.Table;
}

bool TfmCustomImport::LoadAccessFields() {
  TImportMapPage *map = CurrentMapPage();
  if (!map)
    return true;
  TImportPreview preview;
  if (!ReadPreview(preview))
    return false;
  // The pairs of fields the new source still has stay.
  const QStringList kept = map->Map().CollectMapLines();
  map->SetPreview(preview);
  map->Map().MapToControls(kept);
  map->SyncViewsWithMap();
  map->Refresh();
  return true;
}

void TfmCustomImport::BuildFormatsPage() {
  TTabSheet *page = FPages[ipFormats];
  auto *layout = new QGridLayout(page);
  auto *separators = new QGroupBox(ImportMessage("sSeparators", " Separators "), page);
  auto *formats = new QGroupBox(ImportMessage("sDateTimeFormats", " Date && Time formats "), page);
  auto *sepForm = new QFormLayout(separators);
  auto *fmtForm = new QFormLayout(formats);
  const char *const names[8][2] = {
      {"edDecimalSeparator", "Decimal"},   {"edThousandSeparator", "Thousand"},
      {"edDateSeparator", "Date"},         {"edTimeSeparator", "Time"},
      {"edShortDateFormat", "Short date"}, {"edLongDateFormat", "Long date"},
      {"edShortTimeFormat", "Short time"}, {"edLongTimeFormat", "Long time"}};
  for (int i = 0; i < 8; ++i) {
    FFormatEdits[i] = new QLineEdit(page);
    FFormatEdits[i]->setObjectName(QLatin1String(names[i][0]));
    (i < 4 ? sepForm : fmtForm)->addRow(QString::fromLatin1(names[i][1]), FFormatEdits[i]);
    if (i < 4) {
      FFormatEdits[i]->setMaximumWidth(60);
      // A separator is read when the edit is left or Enter is pressed.
      connect(FFormatEdits[i], &QLineEdit::editingFinished, this, [this, i] {
        TInfeedFormatSettings &s = FImportEngine->Formats().Settings;
        QChar *target[4] = {&s.DecimalSeparator, &s.ThousandSeparator, &s.DateSeparator,
                            &s.TimeSeparator};
        *target[i] =
            QChar(char16_t(TextToCharCodeDef(FFormatEdits[i]->text(), target[i]->unicode())));
      });
    } else {
      connect(FFormatEdits[i], &QLineEdit::textChanged, this, [this, i](const QString &t) {
        if (FIsApplying)
          return;
        TInfeedFormatSettings &s = FImportEngine->Formats().Settings;
        QString *target[4] = {&s.ShortDateFormat, &s.LongDateFormat, &s.ShortTimeFormat,
                              &s.LongTimeFormat};
        *target[i - 4] = t;
      });
    }
  }
  layout->addWidget(separators, 0, 0);
  layout->addWidget(formats, 0, 1, 1, 2);
  const char *const memos[3][2] = {{"memBooleanTrue", "Boolean True"},
                                   {"memBooleanFalse", "Boolean False"},
                                   {"memNullValues", "Null Values"}};
  for (int i = 0; i < 3; ++i) {
    auto *box = new QGroupBox(QString::fromLatin1(memos[i][1]), page);
    FFormatMemos[i] = new QPlainTextEdit(box);
    FFormatMemos[i]->setObjectName(QLatin1String(memos[i][0]));
    (new QVBoxLayout(box))->addWidget(FFormatMemos[i]);
    layout->addWidget(box, 1, i);
    connect(FFormatMemos[i], &QPlainTextEdit::textChanged, this, [this, i] {
      if (FIsApplying)
        return;
      QString *target[3] = {&FImportEngine->Formats().BooleanTrue,
                            &FImportEngine->Formats().BooleanFalse,
                            &FImportEngine->Formats().NullValues};
      *target[i] = FFormatMemos[i]->toPlainText();
    });
  }
  layout->setRowStretch(1, 1);
}

void TfmCustomImport::BuildFieldFormatsPage() {
  TTabSheet *page = FPages[ipDataFormats];
  auto *layout = new QHBoxLayout(page);
  FtlFieldFormats = new QTreeView(page);
  FtlFieldFormats->setObjectName(QStringLiteral("tlFieldFormats"));
  FtlFieldFormats->setAccessibleName(ImportMessage("sFields", "Fields"));
  FFieldFormatModel = new QStandardItemModel(0, 1, this);
  FFieldFormatModel->setHorizontalHeaderLabels({ImportMessage("sFieldName", "Field Name")});
  FtlFieldFormats->setModel(FFieldFormatModel);
  FtlFieldFormats->setRootIsDecorated(false);
  FtlFieldFormats->setEditTriggers(QAbstractItemView::NoEditTriggers);
  layout->addWidget(FtlFieldFormats, 1);
  auto *group = new QGroupBox(ImportMessage("sFormats", " Formats "), page);
  auto *form = new QFormLayout(group);
  const char *const controls[10][2] = {
      {"edGeneratorValue", "Generator value"}, {"edGeneratorStep", "Generator step"},
      {"edConstantValue", "Constant value"},   {"edNullValue", "Null value"},
      {"edDefaultValue", "Default value"},     {"edLeftQuotation", "Left quotation"},
      {"edRightQuotation", "Right quotation"}, {"cbQuotationAction", "Quotation action"},
      {"cbCharCase", "Character case"},        {"cbCharSet", "Character set"}};
  const QStringList lists[3] = {{"As Is", "Add", "Remove"},
                                {"As Is", "Upper", "Lower", "UpperFirst", "UpperFirstWord"},
                                {"As Is", "ANSI", "OEM"}};
  for (int i = 0; i < 10; ++i) {
    QWidget *w;
    if (i >= 7) {
      auto *combo = new QComboBox(group);
      combo->addItems(lists[i - 7]);
      connect(combo, &QComboBox::currentIndexChanged, this, [this] { FieldFormatEdited(); });
      w = combo;
    } else {
      auto *edit = new QLineEdit(group);
      connect(edit, &QLineEdit::textChanged, this, [this] { FieldFormatEdited(); });
      w = edit;
    }
    w->setObjectName(QLatin1String(controls[i][0]));
    FFieldFormatControls[i] = w;
    form->addRow(QString::fromLatin1(controls[i][1]), w);
  }
  auto *column = new QVBoxLayout;
  column->addWidget(group);
  auto *replacements = new QGroupBox(ImportMessage("sReplacements", "Replacements"), page);
  auto *rl = new QVBoxLayout(replacements);
  FtlReplacements = new QTreeView(replacements);
  FtlReplacements->setObjectName(QStringLiteral("tlReplacements"));
  FtlReplacements->setAccessibleName(QString(replacements->title()).trimmed());
  FReplacementModel = new QStandardItemModel(0, 3, this);
  FReplacementModel->setHorizontalHeaderLabels({ImportMessage("sTextToFind", "Text to find"),
                                                ImportMessage("sReplaceWith", "Replace with"),
                                                ImportMessage("sIgnoreCase", "Ignore case")});
  FtlReplacements->setModel(FReplacementModel);
  FtlReplacements->setRootIsDecorated(false);
  FtlReplacements->setEditTriggers(QAbstractItemView::NoEditTriggers);
  FtlReplacements->setSelectionBehavior(QAbstractItemView::SelectRows);
  rl->addWidget(FtlReplacements, 1);
  auto *buttons = new QHBoxLayout;
  const char *const actions[3][3] = {{"aAddReplacement", "Add", "Add Replacement"},
                                     {"aEditReplacement", "Edit", "Edit Replacement"},
                                     {"aDelReplacement", "Delete", "Delete Replacement"}};
  QAction **targets[3] = {&FaAddReplacement, &FaEditReplacement, &FaDelReplacement};
  for (int i = 0; i < 3; ++i) {
    auto *a = new QAction(ImportMessage(actions[i][0], actions[i][1]), this);
    a->setObjectName(QLatin1String(actions[i][0]));
    a->setToolTip(ImportMessage(actions[i][0] + 1, actions[i][2]));
    *targets[i] = a;
    auto *b = new QPushButton(a->text(), replacements);
    b->setObjectName(QStringLiteral("bu") + QLatin1String(actions[i][0] + 1));
    b->setToolTip(a->toolTip());
    connect(b, &QPushButton::clicked, a, &QAction::trigger);
    connect(a, &QAction::changed, b, [a, b] { b->setEnabled(a->isEnabled()); });
    buttons->addWidget(b);
  }
  buttons->addStretch(1);
  rl->addLayout(buttons);
  column->addWidget(replacements, 1);
  layout->addLayout(column, 1);
  connect(FaAddReplacement, &QAction::triggered, this, [this] { AddReplacement(); });
  connect(FaEditReplacement, &QAction::triggered, this, [this] { EditReplacement(); });
  connect(FaDelReplacement, &QAction::triggered, this, [this] { DeleteReplacement(); });
  connect(FtlReplacements->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
          [this] { UpdateReplacementActions(); });
  connect(FtlReplacements, &QTreeView::doubleClicked, this, [this] {
    if (FaEditReplacement->isEnabled())
      FaEditReplacement->trigger();
  });
  UpdateReplacementActions();
  connect(FtlFieldFormats->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
          [this] { ShowFieldFormat(); });
}

void TfmCustomImport::BuildAdvancedPage() {
  TTabSheet *page = FPages[ipImportAdvanced];
  auto *layout = new QVBoxLayout(page);
  auto *modes = new QGroupBox(ImportMessage("sImportModeGroup", " Import mode "), page);
  modes->setObjectName(QStringLiteral("rgImportMode"));
  auto *modeGrid = new QGridLayout(modes);
  FrgImportMode = new QButtonGroup(this);
  const char *const modeItems[6] = {"Insert all",       "Insert new", "Update",
                                    "Update or insert", "Delete",     "Delete or insert"};
  for (int i = 0; i < 6; ++i) {
    auto *r = new QRadioButton(QString::fromLatin1(modeItems[i]), modes);
    r->setObjectName(QStringLiteral("rgImportMode_%1").arg(i));
    FrgImportMode->addButton(r, i);
    modeGrid->addWidget(r, i / 3, i % 3);
  }
  connect(FrgImportMode, &QButtonGroup::idToggled, this, [this](int id, bool on) {
    if (on && !FIsApplying)
      FImportEngine->Options().ImportMode = TInfeedMode(id);
  });
  layout->addWidget(modes);
  auto *types = new QGroupBox(ImportMessage("sImportTypeGroup", " Import type "), page);
  types->setObjectName(QStringLiteral("rgImportModeType"));
  auto *typeGrid = new QGridLayout(types);
  FrgImportModeType = new QButtonGroup(this);
  const char *const typeItems[3] = {"Single commands", "Universal mode", "Batch insert"};
  for (int i = 0; i < 3; ++i) {
    auto *r = new QRadioButton(QString::fromLatin1(typeItems[i]), types);
    r->setObjectName(QStringLiteral("rgImportModeType_%1").arg(i));
    FrgImportModeType->addButton(r, i);
    typeGrid->addWidget(r, 0, i);
  }
  connect(FrgImportModeType, &QButtonGroup::idToggled, this, [this](int id, bool on) {
    if (on && !FIsApplying)
      FImportEngine->SetImportModeType(kModeTypeItems[id]);
  });
  layout->addWidget(types);
  layout->addWidget(new QLabel(ImportMessage("sKeyColumns", "Key columns"), page));
  FdlKeyColumns = new TExtraDualList(page);
  FdlKeyColumns->setObjectName(QStringLiteral("dlKeyColumns"));
  FdlKeyColumns->SetLeftCaption(ImportMessage("sAvailableColumns", "Available columns"));
  FdlKeyColumns->SetRightCaption(ImportMessage("sSelectedColumns", "Selected columns"));
  FdlKeyColumns->SetButtonCaptions({ImportMessage("sAddAll", "Add all"),
                                    ImportMessage("sAddSelected", "Add selected"),
                                    ImportMessage("sRemoveSelected", "Remove selected"),
                                    ImportMessage("sRemoveAll", "Remove all")});
  FdlKeyColumns->OnItemAdded = [this](QObject *) {
    if (FIsApplying)
      return;
    QStringList keys;
    FdlKeyColumns->FillRightList(keys);
    FImportEngine->Options().SetKeyColumns(keys);
  };
  FdlKeyColumns->OnItemRemoved = FdlKeyColumns->OnItemAdded;
  layout->addWidget(FdlKeyColumns, 1);
}

void TfmCustomImport::BuildOptionsPage() {
  TTabSheet *page = FPages[ipOptions];
  auto *layout = new QVBoxLayout(page);
  auto *commit = new QGroupBox(ImportMessage("sCommitGroup", " Commit "), page);
  auto *c = new QGridLayout(commit);
  const char *const commits[3][2] = {{"rbCommitWhenDone", "Commit when done"},
                                     {"rbCommitBlocks", "Commit after each block"},
                                     {"rbDisableCommit", "Commit changes manually"}};
  auto *commitGroup = new QButtonGroup(this);
  for (int i = 0; i < 3; ++i) {
    FrbCommit[i] = new QRadioButton(QString::fromLatin1(commits[i][1]), commit);
    FrbCommit[i]->setObjectName(QLatin1String(commits[i][0]));
    commitGroup->addButton(FrbCommit[i], i);
    c->addWidget(FrbCommit[i], i, 0);
  }
  c->addWidget(new QLabel(ImportMessage("sBlockSize", "Block size"), commit), 1, 1);
  FedCommitRecCount = new QSpinBox(commit);
  FedCommitRecCount->setObjectName(QStringLiteral("edCommitRecCount"));
  FedCommitRecCount->setRange(1, 2147483647);
  c->addWidget(FedCommitRecCount, 1, 2);
  c->setColumnStretch(3, 1);
  connect(commitGroup, &QButtonGroup::idToggled, this, [this](int id, bool on) {
    if (on && !FIsApplying)
      FImportEngine->Options().CommitType = TCommitType(id);
  });
  connect(FedCommitRecCount, &QSpinBox::valueChanged, this, [this](int v) {
    if (!FIsApplying)
      FImportEngine->Options().CommitRecCount = v;
  });
  layout->addWidget(commit);
  auto *count = new QGroupBox(ImportMessage("sRecordCount", " Record count "), page);
  auto *rc = new QGridLayout(count);
  FrbImportAll = new QRadioButton(ImportMessage("sImportAll", "Import all records"), count);
  FrbImportAll->setObjectName(QStringLiteral("rbImportAll"));
  FrbImportOnly = new QRadioButton(ImportMessage("sImportOnly", "Import only"), count);
  FrbImportOnly->setObjectName(QStringLiteral("rbImportOnly"));
  FedImportRecCount = new QSpinBox(count);
  FedImportRecCount->setObjectName(QStringLiteral("edImportRecCount"));
  FedImportRecCount->setRange(1, 2147483647);
  FlaImportRecCount = new QLabel(ImportMessage("sRecords", "record(s)"), count);
  rc->addWidget(FrbImportAll, 0, 0, 1, 3);
  rc->addWidget(FrbImportOnly, 1, 0);
  rc->addWidget(FedImportRecCount, 1, 1);
  rc->addWidget(FlaImportRecCount, 1, 2);
  rc->setColumnStretch(3, 1);
  auto allClick = [this] {
    const bool only = FrbImportOnly->isChecked();
    FedImportRecCount->setEnabled(only);
    FlaImportRecCount->setEnabled(only);
    if (!FIsApplying)
      FImportEngine->Options().ImportAllRecords = !only;
  };
  connect(FrbImportAll, &QRadioButton::toggled, this, allClick);
  connect(FedImportRecCount, &QSpinBox::valueChanged, this, [this](int v) {
    if (!FIsApplying)
      FImportEngine->Options().ImportRecCount = v;
  });
  layout->addWidget(count);
  layout->addStretch(1);
}

TImportMapPage *TfmCustomImport::MapPage(TImportType type) const {
  return type >= 0 && type < ImportTypeCount ? FMapPages[type] : nullptr;
}

TImportMapPage *TfmCustomImport::CurrentMapPage() const {
  return MapPage(FImportEngine->ImportType());
}

void TfmCustomImport::EngineToControls() {
  FIsApplying = true;
  TImportEngine *e = FImportEngine.get();
  const TInfeedFormatSettings &s = e->Formats().Settings;
  const QChar seps[4] = {s.DecimalSeparator, s.ThousandSeparator, s.DateSeparator, s.TimeSeparator};
  for (int i = 0; i < 4; ++i)
    FFormatEdits[i]->setText(CharToBoxText(seps[i]));
  const QString fmts[4] = {s.ShortDateFormat, s.LongDateFormat, s.ShortTimeFormat,
                           s.LongTimeFormat};
  for (int i = 0; i < 4; ++i)
    FFormatEdits[4 + i]->setText(fmts[i]);
  FFormatMemos[0]->setPlainText(e->Formats().BooleanTrue);
  FFormatMemos[1]->setPlainText(e->Formats().BooleanFalse);
  FFormatMemos[2]->setPlainText(e->Formats().NullValues);
  FFieldFormatModel->setRowCount(0);
  for (int i = 0; i < e->FieldFormats().Count(); ++i)
    FFieldFormatModel->appendRow(new QStandardItem(e->FieldFormats().Items(i)->FieldName()));
  for (int i = 0; i < 3; ++i)
    if (kModeTypeItems[i] == e->ImportModeType())
      FrgImportModeType->button(i)->setChecked(true);
  FrgImportMode->button(int(e->Options().ImportMode))->setChecked(true);
  FedCommitRecCount->setValue(e->Options().CommitRecCount);
  (e->Options().ImportAllRecords ? FrbImportAll : FrbImportOnly)->setChecked(true);
  FedImportRecCount->setValue(e->Options().ImportRecCount);
  // A count the boxes cannot show (a template's 0) becomes the one they
  // show: the run and a template saved again go by what the page says.
  e->Options().CommitRecCount = FedCommitRecCount->value();
  e->Options().ImportRecCount = FedImportRecCount->value();
  FrbCommit[e->Options().CommitType]->setChecked(true);
  FedImportRecCount->setEnabled(!e->Options().ImportAllRecords);
  FlaImportRecCount->setEnabled(!e->Options().ImportAllRecords);
  if (TImportMapPage *map = CurrentMapPage()) {
    const int skips[ImportTypeCount] = {e->XlsxSkipLines,
                                        e->DocxSkipLines,
                                        0,
                                        e->ODSSkipLines,
                                        e->ODTSkipLines,
                                        e->TXTSkipLines(),
                                        e->CSVSkipLines(),
                                        e->HTMLSkipLines,
                                        e->XMLDocSkipLines,
                                        0,
                                        e->XLSSkipRows,
                                        0,
                                        0};
    map->SetSkip(skips[e->ImportType()]);
  }
  for (const TImportType text : {itTXT, itCSV})
    if (TImportMapPage *map = MapPage(text))
      map->SetCharset(e->TextEncoding);
  (e->AccessSourceType == isSQL ? FraMDBSQL : FraMDBTable)->setChecked(true);
  FfrmMDBSQL->setPlainText(e->AccessSQL.join(QLatin1Char('\n')));
  UpdateAccessSourceControls();
  if (auto *xls = qobject_cast<TImportXLSMapPage *>(MapPage(itXLS))) {
    xls->SetSkip(e->XLSSkipRows);
    xls->SetSkipCols(e->XLSSkipCols);
  }
  if (FchDBFSkipDeleted) {
    FchDBFSkipDeleted->setChecked(e->DBFSkipDeleted);
    FcbDBFCharSet->setCurrentIndex(int(e->DBFCharset));
  }
  if (TImportMapPage *xml = MapPage(itXMLDoc); xml && xml->edXMLDocXPath()) {
    xml->edXMLDocXPath()->setText(e->XMLDocXPath);
    xml->cbXMLDocDataLocation()->setCurrentIndex(int(e->XMLDocDataLocation));
  }
  FIsApplying = false;
  if (FFieldFormatModel->rowCount() > 0)
    FtlFieldFormats->setCurrentIndex(FFieldFormatModel->index(0, 0));
  else
    FillReplacementList(nullptr);
  FillKeyColumns();
}

void TfmCustomImport::ShowFieldFormat() {
  const int i = FtlFieldFormats->currentIndex().row();
  if (i < 0 || i >= FImportEngine->FieldFormats().Count()) {
    FillReplacementList(nullptr);
    return;
  }
  const TInfeedFieldFormat *f = FImportEngine->FieldFormats().Items(i);
  FIsApplying = true;
  const QString texts[7] = {QString::number(f->GeneratorValue()),
                            QString::number(f->GeneratorStep()),
                            f->ConstantValue(),
                            f->NullValue(),
                            f->DefaultValue(),
                            f->LeftQuote(),
                            f->RightQuote()};
  for (int k = 0; k < 7; ++k)
    static_cast<QLineEdit *>(FFieldFormatControls[k])->setText(texts[k]);
  static_cast<QComboBox *>(FFieldFormatControls[7])->setCurrentIndex(f->QuoteAction());
  static_cast<QComboBox *>(FFieldFormatControls[8])->setCurrentIndex(f->CharCase());
  static_cast<QComboBox *>(FFieldFormatControls[9])->setCurrentIndex(f->CharSet());
  FIsApplying = false;
  UpdateFieldFormatControls();
  FillReplacementList(f);
}

TInfeedFieldFormat *TfmCustomImport::FocusedFieldFormat() const {
  const QModelIndex i = FtlFieldFormats->currentIndex();
  if (!i.isValid() || i.row() >= FImportEngine->FieldFormats().Count())
    return nullptr;
  return FImportEngine->FieldFormats().Items(i.row());
}

void TfmCustomImport::FillReplacementList(const TInfeedFieldFormat *format) {
  FReplacementModel->setRowCount(0);
  if (format)
    for (int i = 0; i < format->Replacements().Count(); ++i) {
      const TInfeedReplacement *r = format->Replacements().Items(i);
      auto *ignore = new QStandardItem;
      ignore->setCheckable(true);
      ignore->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable);
      ignore->setCheckState(r->IgnoreCase() ? Qt::Checked : Qt::Unchecked);
      FReplacementModel->appendRow(
          {new QStandardItem(r->TextToFind()), new QStandardItem(r->ReplaceWith()), ignore});
    }
  if (FReplacementModel->rowCount() > 0)
    FtlReplacements->setCurrentIndex(FReplacementModel->index(0, 0));
  UpdateReplacementActions();
}

void TfmCustomImport::UpdateReplacementActions() {
  const bool format = FocusedFieldFormat() != nullptr;
  const bool replacement = format && FtlReplacements->currentIndex().isValid();
  FaAddReplacement->setEnabled(format);
  FaEditReplacement->setEnabled(replacement);
  FaDelReplacement->setEnabled(replacement);
}

void TfmCustomImport::AddReplacement() {
  TInfeedFieldFormat *f = FocusedFieldFormat();
  if (!f)
    return;
  QString find, with;
  bool ignore = false;
  if (!EditImportReplacement(find, with, ignore, this))
    return;
  TInfeedReplacement *r = f->Replacements().Add();
  r->SetTextToFind(find);
  r->SetReplaceWith(with);
  r->SetIgnoreCase(ignore);
  FillReplacementList(f);
  FtlReplacements->setCurrentIndex(FReplacementModel->index(FReplacementModel->rowCount() - 1, 0));
  UpdateReplacementActions();
}

void TfmCustomImport::EditReplacement() {
  TInfeedFieldFormat *f = FocusedFieldFormat();
  const int row = FtlReplacements->currentIndex().row();
  if (!f || row < 0 || row >= f->Replacements().Count())
    return;
  TInfeedReplacement *r = f->Replacements().Items(row);
  QString find = r->TextToFind(), with = r->ReplaceWith();
  bool ignore = r->IgnoreCase();
  if (!EditImportReplacement(find, with, ignore, this))
    return;
  r->SetTextToFind(find);
  r->SetReplaceWith(with);
  r->SetIgnoreCase(ignore);
  FReplacementModel->item(row, 0)->setText(find);
  FReplacementModel->item(row, 1)->setText(with);
  FReplacementModel->item(row, 2)->setCheckState(ignore ? Qt::Checked : Qt::Unchecked);
}

void TfmCustomImport::DeleteReplacement() {
  TInfeedFieldFormat *f = FocusedFieldFormat();
  const int row = FtlReplacements->currentIndex().row();
  if (!f || row < 0 || row >= f->Replacements().Count())
    return;
  f->Replacements().Delete(row);
  FReplacementModel->removeRow(row);
  UpdateReplacementActions();
}

void TfmCustomImport::FieldFormatEdited() {
  if (FIsApplying)
    return;
  const int i = FtlFieldFormats->currentIndex().row();
  if (i < 0 || i >= FImportEngine->FieldFormats().Count())
    return;
  TInfeedFieldFormat *f = FImportEngine->FieldFormats().Items(i);
  auto text = [this](int k) { return static_cast<QLineEdit *>(FFieldFormatControls[k])->text(); };
  auto index = [this](int k) {
    return std::max(0, static_cast<QComboBox *>(FFieldFormatControls[k])->currentIndex());
  };
  f->SetGeneratorValue(text(0).toLongLong());
  f->SetGeneratorStep(text(1).toInt());
  f->SetConstantValue(text(2));
  f->SetNullValue(text(3));
  f->SetDefaultValue(text(4));
  f->SetLeftQuote(text(5));
  f->SetRightQuote(text(6));
  f->SetQuoteAction(TQuoteAction(index(7)));
  f->SetCharCase(TInfeedCharCase(index(8)));
  f->SetCharSet(TInfeedCharSet(index(9)));
  UpdateFieldFormatControls();
}

void TfmCustomImport::UpdateFieldFormatControls() {
  auto text = [this](int k) { return static_cast<QLineEdit *>(FFieldFormatControls[k])->text(); };
  auto index = [this](int k) {
    return static_cast<QComboBox *>(FFieldFormatControls[k])->currentIndex();
  };
  const TFieldFormatEnabling e = FieldFormatEnabling(text(2), text(3), text(4), text(5), text(6),
                                                     index(7), index(8), index(9), text(1));
  const bool on[10] = {e.Generator, e.Generator, e.Constant, e.NullDefault, e.NullDefault,
                       e.Quotes,    e.Quotes,    e.Quotes,   e.CaseCharset, e.CaseCharset};
  for (int k = 0; k < 10; ++k)
    FFieldFormatControls[k]->setEnabled(on[k]);
}

void TfmCustomImport::FillKeyColumns() {
  TImportMapPage *map = CurrentMapPage();
  const QStringList lines = map ? map->Map().CollectMapLines() : QStringList();
  // Only mapped fields can be keys; a key whose field is no longer mapped
  // is dropped, so that rows are never matched on fewer columns.
  QStringList kept;
  FIsApplying = true;
  FdlKeyColumns->BeginUpdate();
  FdlKeyColumns->Clear();
  const QStringList &fields = FImportEngine->FieldList();
  for (const QString &line : lines) {
    const QString name = TInfeed3::MapLineName(line, fields);
    const int index = fields.indexOf(
        QRegularExpression(QStringLiteral("^%1$").arg(QRegularExpression::escape(name)),
                           QRegularExpression::CaseInsensitiveOption));
    if (index < 0)
      continue;
    if (FImportEngine->Options().HasKeyColumn(name)) {
      FdlKeyColumns->AddItemToRight(fields[index], 145, index);
      kept << fields[index];
    } else {
      FdlKeyColumns->AddItemToLeft(fields[index], 145, index);
    }
  }
  FdlKeyColumns->EndUpdate();
  FIsApplying = false;
  if (!lines.isEmpty())
    FImportEngine->Options().SetKeyColumns(kept);
}

void TfmCustomImport::ControlsToMap(TImportEngine *Engine) const {
  Engine->Map().clear();
  if (TImportMapPage *map = MapPage(Engine->ImportType()))
    Engine->Map() = map->Map().CollectMapLines();
}

bool TfmCustomImport::ReadPreview(TImportPreview &preview) {
  struct TReading {
    TImportPreview Preview;
    std::exception_ptr Error;
  };
  // The worker reads with a copy of the engine, so that nothing it uses
  // changes or goes while it reads, even after a Cancel.
  auto reading = std::make_shared<TReading>();
  auto engine = std::make_shared<TImportEngine>();
  engine->Assign(*FImportEngine);
  const std::function<TImportPreview(const TImportEngine &)> reader =
      PreviewReader ? PreviewReader : LoadImportPreview;
  QThread *worker = QThread::create([reading, engine, reader] {
    try {
      reading->Preview = reader(*engine);
    } catch (...) {
      reading->Error = std::current_exception();
    }
  });
  worker->setObjectName(QStringLiteral("ImportPreviewReader"));
  QEventLoop loop;
  bool cancelled = false;
  connect(worker, &QThread::finished, &loop, &QEventLoop::quit);
  connect(worker, &QThread::finished, worker, &QObject::deleteLater);
  std::unique_ptr<TfmInfeed3Loading> window(ShowImportLoadingWindow(this, engine->FileName()));
  window->OnCancel = [&cancelled, &loop] {
    cancelled = true;
    loop.quit();
  };
  worker->start();
  if (OnLoadingShown)
    OnLoadingShown(window.get());
  if (!cancelled)
    loop.exec();
  window.reset();
  if (cancelled)
    return false; // the worker ends on its own; its result is dropped
  if (reading->Error)
    std::rethrow_exception(reading->Error);
  preview = std::move(reading->Preview);
  return true;
}

void TfmCustomImport::SetTextEncoding(TZfdCharsetType charset) {
  FImportEngine->TextEncoding = charset;
  for (const TImportType text : {itTXT, itCSV})
    if (TImportMapPage *map = MapPage(text))
      map->SetCharset(charset);
}

void TfmCustomImport::FollowTextForm(const TImportPreview &preview) {
  if (preview.TextForm == TZfdCharsetType::ctWinDefined ||
      preview.TextForm == FImportEngine->TextEncoding)
    return;
  if (!FChosenTextEncoding)
    FChosenTextEncoding = FImportEngine->TextEncoding;
  SetTextEncoding(preview.TextForm);
}

void TfmCustomImport::ShowChosenCharset() {
  if (FChosenTextEncoding)
    SetTextEncoding(*FChosenTextEncoding);
  FChosenTextEncoding.reset();
}

bool TfmCustomImport::LoadSourceFile() {
  TImportEngine *e = FImportEngine.get();
  TImportMapPage *map = CurrentMapPage();
  if (!map)
    throw Exception(ImportMessage("sWrongImportFileFormat", "Wrong file format"));
  if (e->ImportType() == itXMLDoc && map->edXMLDocXPath()) {
    e->XMLDocXPath = map->edXMLDocXPath()->text();
    e->XMLDocDataLocation = TXMLDataLocation(map->cbXMLDocDataLocation()->currentIndex());
  }
  ShowChosenCharset();
  TImportPreview preview;
  if (!ReadPreview(preview))
    return false;
  FollowTextForm(preview);
  const QStringList kept = e->Map();
  if (e->ImportType() == itACCDB || e->ImportType() == itMDB)
    FillMDBTables(preview);
  map->SetPreview(preview);
  map->SetFields(e->FieldList());
  // A template's map (or the one left by the last visit) comes back.
  map->Map().MapToControls(kept);
  map->SyncViewsWithMap();
  // The sheet or table of the engine (a template's) is shown again; the
  // HTML and DOCX tabs are the tables' numbers.
  const int table = e->ImportType() == itHTML   ? e->HTMLTableNumber
                    : e->ImportType() == itDocx ? e->DocxTableNumber
                                                : 0;
  const QString sheet = e->ImportType() == itXlsx  ? e->XlsxSheetName
                        : e->ImportType() == itODS ? e->ODSSheetName
                        : e->ImportType() == itODT ? e->ODTSheetName
                        : table > 0 && table <= int(preview.Sheets.size())
                            ? preview.Sheets[size_t(table - 1)].Name
                            : QString();
  if (!sheet.isEmpty())
    map->SelectSheet(sheet);
  // The run reads the sheet the page shows: a template's sheet that the
  // file lacks gives way to the first one.
  if (map->CurrentSheet() >= 0 && map->OnSheetChanged)
    map->OnSheetChanged(preview.Sheets[size_t(map->CurrentSheet())].Name);
  map->Refresh();
  e->Map().clear();
  FNeedLoadFile = false;
  return true;
}

void TfmCustomImport::Warn(const QString &text) {
  if (OnWarning)
    OnWarning(text);
  else
    ShowWarningMessage(text);
}

void TfmCustomImport::aNextExecute() {
  const int current = pcWizard()->ActivePageIndex();
  if (FPages[ipImportAdvanced]->PageIndex() == current &&
      FImportEngine->Options().ImportMode != TInfeedMode::InsertAll &&
      FImportEngine->Options().KeyColumns().isEmpty()) {
    Warn(ImportMessage("sDefineKeys", "Please, don't forget to define key columns"));
    return;
  }
  if (FPages[ipFormats]->PageIndex() == current) {
    try {
      FImportEngine->CheckSeparators();
    } catch (const EInfeedError &e) {
      Warn(e.Message());
      FFormatEdits[1]->setFocus();
      return;
    }
  }
  if (current == tsBegin()->PageIndex() && FNeedLoadFile && !LoadSourceFile())
    return;
  if (current == FPages[ipMDBSource]->PageIndex() && !LoadAccessFields())
    return;
  GoNext();
}

void TfmCustomImport::PageChanged() {
  if (pcWizard()->ActivePage() == FPages[ipImportAdvanced])
    FillKeyColumns();
}

bool TfmCustomImport::CanGoNext() const {
  if (!TfmThreadedWizard::CanGoNext())
    return false;
  TTabSheet *page = pcWizard()->ActivePage();
  if (page == tsFinish())
    return false;
  if (page == FPages[ipMDBSource])
    return FraMDBSQL->isChecked() ? !FfrmMDBSQL->toPlainText().trimmed().isEmpty()
                                  : FtlMDBTables->currentItem() != nullptr;
  if (page == FPages[ImportMappingPage(FImportEngine->ImportType())] && page != tsBegin()) {
    TImportMapPage *map = CurrentMapPage();
    return map && map->Map().HasMapping();
  }
  return true;
}

void TfmCustomImport::BaseActionsUpdate() {
  TfmThreadedWizard::BaseActionsUpdate();
  aLoadTemplate()->setEnabled(pcWizard()->ActivePage() == tsBegin());
  aSaveTemplate()->setEnabled(pcWizard()->ActivePage() == tsFinish());
}

void TfmCustomImport::GetWizardCaption(QString &caption) const {
  caption = ImportMessage("sImportDataWizard", "Import Data Wizard");
  if (ManagerDatabase())
    caption += QStringLiteral(" - [") + ManagerDatabase()->Alias() + QLatin1Char(']');
}

void TfmCustomImport::LoadTemplate(const QString &fileName) {
  // A template that cannot be read says why and leaves the wizard as it was.
  FImportEngine->LoadTemplateFile(fileName);
  FImportEngine->SetFieldList(FImportEngine->FieldList());
  FNeedLoadFile = true;
  EngineToControls();
}

void TfmCustomImport::SaveTemplate(const QString &fileName) {
  TfmThreadedWizard::SaveTemplate(fileName);
  TImportEngine copy;
  copy.Assign(*FImportEngine);
  ControlsToMap(&copy);
  if (!copy.SaveTemplateFile(fileName))
    throw Exception(GetMessageStringFmt(QStringLiteral("sCannotWriteFile"),
                                        QStringLiteral("Cannot write the file %s"), {fileName}));
}

bool TfmCustomImport::AskCommitTransaction() {
  if (OnAskCommit)
    return OnAskCommit();
  return MessageDlgEx(ImportMessage("sCommitTransaction", "Commit transaction?"), mtConfirmation,
                      mbYesNo, 0) == mrYes;
}

TWizardThread *TfmCustomImport::CreateWizardThread() {
  const TInfeedFormatSettings &s = FImportEngine->Formats().Settings;
  FProgressFrame->Reset();
  FProgressFrame->Progress().SetLogDateFormat(s.ShortDateFormat + QLatin1Char(' ') +
                                              s.ShortTimeFormat);
  return new TImportDataThread(this, FProgressFrame);
}

void TfmCustomImport::ProcessFinished() {
  const TImportProgress &p = FProgressFrame->Progress();
  if (p.ErrorsValue() + p.ErrorsValueAdv() > 0)
    SetFinishedWithErrors(true);
  if (TManagerDatabase *db = ManagerDatabase()) {
    const QString folder = QFileInfo(FImportEngine->FileName()).absolutePath() + QLatin1Char('/');
    db->setProperty("ImportLastDir", folder);
    // The program's import folder follows the imports made away from the
    // database's own folder.
    if (db->property("ImportDir").toString() != folder)
      if (TBaseAppSettings *settings = GetAppSettings())
        settings->SetImportDir(folder);
  }
  TfmThreadedWizard::ProcessFinished();
}

// --- TImportDataThread --------------------------------------------------------

TImportDataThread::TImportDataThread(TfmCustomImport *Wizard, QObject *ProgressWindow)
    : TWizardThread(Wizard, ProgressWindow), FWizardForm(Wizard),
      FImportEngine(Wizard->CreateImportEngine()) {
  FImportEngine->Assign(*Wizard->ImportEngine());
  // The map as the page shows it at the moment of the run.
  Wizard->ControlsToMap(FImportEngine.get());
  FImportEngine->SetFieldList(Wizard->ImportEngine()->FieldList());
  FImportEngine->moveToThread(this);
  FSQL = Wizard->DataSQL();
  BindEvents();
  SetManagerDatabase(Wizard->ManagerDatabase());
}

TImportDataThread::~TImportDataThread() {
  if (isRunning()) {
    Terminate();
    WaitFor();
  }
}

void TImportDataThread::Progress(int code, qint64 value, const QString &text) {
  PostWindowMessage(ProgressHWND(), wmImportProgress, code, value, text);
}

void TImportDataThread::FlushCounts(bool force) {
  if (!force && FSince.isValid() && FSince.elapsed() < 100)
    return;
  FSince.start();
  if (FPending[0] > 0)
    Progress(8, FPending[0]);
  // The count goes in the low 32 bits, a negative one (rows taken back) in
  // its two's complement.
  for (int action = 1; action <= 3; ++action)
    if (FPending[action] != 0)
      Progress(3, (qint64(action) << 32) | quint32(FPending[action]));
  for (qint64 &n : FPending)
    n = 0;
}

void TImportDataThread::ReportSourceRead(TInfeed3 *Import) {
  if (!Import || Import->TotalRecCount() > 0)
    return;
  const int percent = Import->SourceReadPercent();
  if (percent < 0 || percent == FSourceReadPercent)
    return;
  FSourceReadPercent = percent;
  Progress(10, percent);
}

void TImportDataThread::CheckStop(TInfeed3 *Import) {
  // While the stop question is open the run waits here, and its counters
  // show how far it got.
  if (InternalPause()) {
    FlushCounts(true);
    PauseIfNeed();
  }
  if (Terminated() && Import)
    Import->Cancel();
}

void TImportDataThread::Commit() {
  FlushCounts(true);
  FWizardForm->RunCommit(ManagerDatabase());
  Progress(4);
}

void TImportDataThread::Rollback(TManagerDatabase *Database) {
  FlushCounts(true);
  FWizardForm->RunRollback(Database);
  Progress(9);
}

void TImportDataThread::BindEvents() {
  TImportEngine *e = FImportEngine.get();
  e->OnBeforeImport = [this](TImportEngine *, TInfeed3 *import) {
    FStarted = true;
    FSourceReadPercent = -1;
    Progress(1, itsStart);
    Progress(6, import->TotalRecCount());
  };
  e->OnAfterImport = [this](TImportEngine *, TInfeed3 *import) {
    FlushCounts(true);
    // A run that ends with an error finishes after its failure is shown,
    // one that ends well once its changes are committed or rolled back.
    if (import->Failing() || !import->Canceled()) {
      FFinishHeld = !import->Canceled();
      return;
    }
    Progress(5);
  };
  e->OnImportRecord = [this](TInfeed3 *import, const TImportRecord &r) {
    if (r.Action >= 1 && r.Action <= 3)
      FPending[r.Action] += r.Count;
    FlushCounts(false);
    CheckStop(import);
  };
  e->OnBeforePost = [this](TInfeed3 *import, TInfeedRow *, bool &) {
    ++FPending[0];
    ReportSourceRead(import);
    FlushCounts(false);
    CheckStop(import);
  };
  e->OnImportError = [this](TInfeed3 *import) {
    FlushCounts(true);
    Progress(2, 0, import->LastError());
    CheckStop(import);
  };
  e->OnImportErrorAdv = [this](TInfeed3 *import) {
    FlushCounts(true);
    Progress(7, 0, import->LastError());
  };
  e->OnImportCancel = [this](TInfeed3 *, bool &cont) {
    cont = !Terminated();
    if (!cont) {
      FlushCounts(true);
      Progress(1, istCancel);
    }
  };
  e->OnNeedCommit = [this, e](TInfeed3 *) {
    if (e->ImportModeType() == imtBatchInsert && e->Options().CommitType != ctCommitEachBlock)
      return;
    Commit();
  };
}

void TImportDataThread::Execute() {
  TManagerDatabase *database = ManagerDatabase();
  std::unique_ptr<TDataSet> query;
  std::unique_ptr<TDataSetImportDestination> destination;
  bool cancelled = false;
  bool ended = false; // the end of the rows is reported
  try {
    if (!database)
      throw Exception(ImportMessage("sNoImportDatabase", "There is no database to import into."));
    database->SetLoginPrompt(false);
    if (!database->Active())
      database->Connect();
    query.reset(FWizardForm->CreateQuery(database, FSQL));
    if (!query)
      throw Exception(ImportMessage("sNoImportDestination", "The destination table is not open."));
    query->Open();
    destination = std::make_unique<TDataSetImportDestination>(query.get());
    FImportEngine->SetDataSet(destination.get());
    FWizardForm->PrepareRunEngine(FImportEngine.get(), database);
    FImportEngine->DoImport();
    cancelled = Terminated();
    FlushCounts(true);
    if (cancelled) {
      // A stopped run keeps exactly the blocks it committed; a stop that
      // came after the last row still ends the run as stopped.
      const bool lastRowDone = std::exchange(FFinishHeld, false);
      if (lastRowDone)
        Progress(1, istCancel);
      Rollback(database);
      if (lastRowDone)
        Progress(5);
    } else {
      // The rows are done: the clock stops before the commit question.
      Progress(5);
      ended = true;
      bool keep = true;
      if (FImportEngine->Options().CommitType == ctCommitManually)
        QMetaObject::invokeMethod(
            FWizardForm, [this, &keep] { keep = FWizardForm->AskCommitTransaction(); },
            Qt::BlockingQueuedConnection);
      if (keep)
        Commit();
      else
        Rollback(database);
      FFinishHeld = false;
      // A run of which nothing is kept ends as one the user interrupted,
      // after the line that says what was rolled back.
      Progress(1, keep ? istFinish : istCancel);
    }
  } catch (...) {
    FlushCounts(true);
    FWizardForm->SetFinishedWithErrors(true);
    Progress(2, 0,
             GetMessageStringFmt(QStringLiteral("sFailedEx"), QStringLiteral("Failed: %s"),
                                 {ExceptionMessage(std::current_exception())}));
    try {
      if (database && database->Active())
        Rollback(database);
    } catch (...) {
      // A session that is gone took its changes since the last commit with
      // it: the counters show what the table holds.
      Progress(9);
    }
    if (!FStarted || FFinishHeld)
      Progress(1, istFinish);
    if (!ended)
      Progress(5);
  }
  FImportEngine->SetDataSet(nullptr);
  destination.reset();
  query.reset();
  if (database && database->Active())
    database->Disconnect();
}
