/*
 * Builds the destination and fields pages on top of the base export wizard and keeps their
 * controls, the export engine and the source dataset in step. The caller sets the table, query or
 * prepared source first, then calls PrepareSource, which copies or opens the source, fills the
 * field lists and proposes a file name. User edits go straight to the engine, and changes made by
 * code reach the controls under the FFilling flag so that they do not echo back. Before an
 * existing file is replaced, the user is asked on Next or at the start of the run.
 */
#include "wizards/export/DataExportF.h"

#include "wizards/export/ExportXLSPage.h"

#include "foundation/forms/krDialogs.h"
#include "foundation/localization/MessageStrings.h"
#include "frames/CommonFunx.h"
#include "frames/controls/krDualList.h"
#include "metadata/BaseMeta.h"
#include "platform/db/DB.h"
#include "platform/ui/PageControl.h"
#include "platform/ui/TreeList.h"
#include "wizards/export/DataExportFunx.h"
#include "wizards/export/ExportEngine.h"
#include "wizards/export/ExportWizardRules.h"
#include "wizards/export/ExportXLSPage.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QCloseEvent>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QRadioButton>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>

namespace {

// The position in this table is the format index: it becomes the radio button's id and is passed
// to SetFormatIndex. A new entry must keep that order, and the count 18 is repeated in
// BuildDataPages, SetFormatIndex and FillControlsFromEngine.
const char *const kDestFormats[18] = {"MS Excel",
                                      "MS Word",
                                      "MS Access",
                                      "ODF Spreadsheets",
                                      "ODF Text",
                                      "DBF",
                                      "Text file",
                                      "CSV file",
                                      "RTF",
                                      "HTML",
                                      "PDF",
                                      "XML",
                                      "MS Excel 97-2003",
                                      "MS Word 97-2003",
                                      "MS Access 97-2003",
                                      "DIF file",
                                      "SYLK file",
                                      "LaTeX"};

} // namespace

TfmDataExport::TfmDataExport(QObject *owner) : TfmCustomExport(qobject_cast<QWidget *>(owner)) {
  // The pages must exist before the format is applied at the end, because that step writes into
  // the file name box and the radio buttons.
  setObjectName(QStringLiteral("fmDataExport"));
  BuildDataPages();
  // Next on the first page asks before an existing file is overwritten.
  disconnect(aNext(), &QAction::triggered, this, nullptr);
  // The base's own connection from Next to this window is dropped just before; left in place, it
  // would handle the same click a second time.
  connect(aNext(), &QAction::triggered, this, [this] { aNextExecute(); });
  // Virtual calls made while the base constructor runs do not reach this class, so the current
  // format is applied again now that the extension and the radio button can follow it.
  SetFormatIndex(FormatIndex());
}

// The engine belongs to the base class and outlives this class's members, so it must let go of the
// dataset before the dataset is destroyed.
TfmDataExport::~TfmDataExport() {
  FreeSource();
}

void TfmDataExport::BuildDataPages() {
  laWelcome()->setText(
      ExportMessage("sExportWelcome", "Welcome to the Export Data Wizard!") + QLatin1Char('\n') +
      ExportMessage("sExportWelcome2",
                    "This wizard allows you to export table data to most popular data "
                    "formats, such as MS Excel, MS Access, HTML, XML, PDF and much more."));
  // The label is hidden but stays in the layout, where it still marks the place for the new
  // controls further down.
  laWill()->hide();
  auto *begin = qobject_cast<QBoxLayout *>(tsBegin()->layout());
  FgbDestFormat = new QGroupBox(ExportMessage("sDestFormat", " Destination format "), tsBegin());
  FgbDestFormat->setObjectName(QStringLiteral("rgDestFormat"));
  FrgDestFormat = new QButtonGroup(this);
  auto *grid = new QGridLayout(FgbDestFormat);
  for (int i = 0; i < 18; ++i) {
    auto *item = new QRadioButton(QString::fromLatin1(kDestFormats[i]), FgbDestFormat);
    item->setObjectName(QStringLiteral("rgDestFormat_%1").arg(i));
    QString reason;
    // A format that cannot be used stays visible but disabled, with the reason as its tool tip, so
    // the remaining ids keep matching their format indexes.
    if (!ExportTypeAvailable(i, &reason)) {
      item->setEnabled(false);
      item->setToolTip(reason);
    }
    FrgDestFormat->addButton(item, i);
    // Fills the grid column by column, six rows each: item 7, "CSV file", lands in row 1, column
    // 1.
    grid->addWidget(item, i % 6, i / 6);
  }
  // The signal also comes for the button being switched off, so only the one switched on counts.
  // FFilling stops a button ticked by code from setting the format again.
  connect(FrgDestFormat, &QButtonGroup::idToggled, this, [this](int id, bool on) {
    if (on && !FFilling)
      SetFormatIndex(id);
  });
  auto *fileRow = new QHBoxLayout;
  auto *fileLabel = new QLabel(ExportMessage("sDestFileName", "&Destination file name"), tsBegin());
  FedFileName = new QLineEdit(tsBegin());
  FedFileName->setObjectName(QStringLiteral("edFileName"));
  fileLabel->setBuddy(FedFileName);
  auto *browse = new QToolButton(tsBegin());
  browse->setObjectName(QStringLiteral("buBrowse"));
  browse->setText(QStringLiteral("..."));
  fileRow->addWidget(FedFileName, 1);
  fileRow->addWidget(browse);
  // Typed text reaches the engine trimmed. The buttons are refreshed even while code fills the
  // box, because an empty name blocks Next.
  connect(FedFileName, &QLineEdit::textChanged, this, [this](const QString &text) {
    if (!FFilling)
      ExportEngine()->SetFileName(text.trimmed());
    UpdateButtons();
  });
  connect(browse, &QToolButton::clicked, this, [this] {
    // Only the part before the first bar is used, followed by a catch-all entry: "Text
    // (*.txt)|*.txt" would give "Text (*.txt);;*". The dialog does not ask about overwriting,
    // since the wizard puts that question itself.
    const QString filter = ExportEngine()->ExportTypeFilter();
    const QString name =
        QFileDialog::getSaveFileName(this, QString(), FedFileName->text(),
                                     filter.section(QLatin1Char('|'), 0, 0) + QStringLiteral(";;*"),
                                     nullptr, QFileDialog::DontConfirmOverwrite);
    if (!name.isEmpty())
      FedFileName->setText(name);
  });
  if (begin) {
    // Inserts directly below the hidden label. If the label is not in this layout, indexOf gives
    // -1 and the controls go to the top, at position 0.
    const int at = begin->indexOf(laWill()) + 1;
    begin->insertWidget(at, FgbDestFormat);
    begin->insertWidget(at + 1, fileLabel);
    begin->insertLayout(at + 2, fileRow);
  }

  // The fields page, second.
  FtsFields = new TTabSheet(ExportMessage("sFields", "Fields"));
  FtsFields->setObjectName(QStringLiteral("tsFields"));
  FtsFields->SetHelpContext(8120);
  // Inserting here moves the later pages up by one, so the page hints below are set afterwards, by
  // each page's current index.
  pcWizard()->InsertPage(1, FtsFields);
  auto *fields = new QVBoxLayout(FtsFields);
  auto *fieldsTitle =
      new QLabel(ExportMessage("sFieldsForExporting", "&Fields for exporting"), FtsFields);
  fields->addWidget(fieldsTitle);
  FdlFields = new TExtraDualList(FtsFields);
  fieldsTitle->setBuddy(FdlFields);
  FdlFields->setObjectName(QStringLiteral("dlFields"));
  FdlFields->SetLeftCaption(ExportMessage("sAvailableFields", "Available fields"));
  FdlFields->SetRightCaption(ExportMessage("sSelectedFields", "Selected fields"));
  FdlFields->SetButtonCaptions({ExportMessage("sAddAll", "Add all"),
                                ExportMessage("sAddSelected", "Add selected"),
                                ExportMessage("sRemoveSelected", "Remove selected"),
                                ExportMessage("sRemoveAll", "Remove all")});
  fields->addWidget(FdlFields, 1);
  FcbAllowCaptions = new QCheckBox(ExportMessage("sAllowCaptions", "Allow captions"), FtsFields);
  FcbAllowCaptions->setObjectName(QStringLiteral("cbAllowCaptions"));
  FcbAllowCaptions->setChecked(true);
  fields->addWidget(FcbAllowCaptions);
  connect(FcbAllowCaptions, &QCheckBox::toggled, this, [this](bool on) {
    if (!FIsPropertiesChangeLocked)
      ExportEngine()->Options()->SetAllowCaptions(on);
  });
  // The right list holds display labels while the engine wants field names, so each label is
  // looked up in the dataset and skipped when no field matches. The whole selection is rebuilt on
  // every change, which is why removal can share the handler.
  FdlFields->OnItemAdded = [this](QObject *) {
    if (FFilling)
      return;
    QStringList list;
    FdlFields->FillRightList(list);
    // The field names in the order the fields were selected.
    QStringList names;
    TDataSet *ds = ExportEngine()->DataSet();
    for (const QString &label : list)
      if (TField *f = ds ? FindFieldByDisplayLabel(ds, label) : nullptr)
        names << f->FieldName();
    ExportEngine()->SetExportedFields(names);
    FillXLSFormatLists();
    UpdateButtons();
  };
  FdlFields->OnItemRemoved = FdlFields->OnItemAdded;

  // The query into the header or footer.
  auto *row = new QHBoxLayout(HeaderFooterButtonsRow());
  row->setContentsMargins(0, 0, 0, 0);
  for (bool header : {true, false}) {
    auto *button = new QToolButton(HeaderFooterButtonsRow());
    button->setObjectName(header ? QStringLiteral("buAddToHeader")
                                 : QStringLiteral("buAddToFooter"));
    button->setText(header ? ExportMessage("sAddToHeader", "Add to Header")
                           : ExportMessage("sAddToFooter", "Add to Footer"));
    button->setPopupMode(QToolButton::InstantPopup);
    auto *menu = new QMenu(button);
    QPlainTextEdit *memo = header ? mmHeader() : mmFooter();
    // The menu action reads the query when it is clicked, so SetSQL may be called long after the
    // menus are built.
    menu->addAction(ExportMessage("sQueryText", "Query Text"), this,
                    [this, memo] { AddQueryToMemo(memo, false); });
    menu->addAction(ExportMessage("sQueryTemplate", "Query Template"), this,
                    [this, memo] { AddQueryToMemo(memo, true); });
    button->setMenu(menu);
    row->addWidget(button);
    (header ? FbuAddToHeader : FbuAddToFooter) = button;
  }
  row->addStretch(1);
  // Both buttons stay hidden until SetIsDataFromQuery(true) shows them.
  FbuAddToHeader->hide();
  FbuAddToFooter->hide();

  const QString comments[] = {
      ExportMessage("sSpecifyDestination",
                    "Specify destination file name and format for exporting your data"),
      ExportMessage("sSelectFields",
                    "Select fields for exporting. If none of fields are selected, all of "
                    "them except BLOBs will be exported")};
  SetPageInfoItem(tsBegin()->PageIndex(), comments[0]);
  SetPageInfoItem(FtsFields->PageIndex(), comments[1]);
  const std::pair<TTabSheet *, const char *> others[] = {
      {tsFormats(), "Adjust formats for exported data if necessary"},
      {tsHeaderFooter(), "Define headers and footers for the result files"},
      {tsExportTypeOptions(), "Customize export options"},
      {tsOptions(), "Specify common export options"},
      {tsFinish(), "Click \"Run\" to start export process"}};
  for (const auto &[page, text] : others)
    SetPageInfoItem(page->PageIndex(), QString::fromUtf8(text));
}

// Appends on a new line, or without a leading line break when the memo is empty. The template
// variant inserts the placeholder itself instead of the current query.
void TfmDataExport::AddQueryToMemo(QPlainTextEdit *memo, bool asTemplate) {
  QString text = memo->toPlainText();
  const QString add = asTemplate ? QStringLiteral("{query_text}") : FSql;
  if (!text.isEmpty())
    text += QLatin1Char('\n');
  memo->setPlainText(text + add);
}

// The base switches the engine first, so the extension read afterwards is already the new format's
// and replaces the one in the file name box.
void TfmDataExport::SetFormatIndex(int value) {
  TfmCustomExport::SetFormatIndex(value);
  if (!FedFileName)
    return;
  const QString ext = ExportEngine()->ExportTypeExt();
  SetEngineFileName(ApplyFileExtension(FedFileName->text(), ext));
  // Only ids 0 to 17 have a radio button; a higher index leaves the ticked one alone.
  if (FrgDestFormat->checkedId() != FormatIndex() && FormatIndex() < 18) {
    FFilling = true;
    FrgDestFormat->button(FormatIndex())->setChecked(true);
    FFilling = false;
  }
}

// The text handler skips the engine while FFilling is set, so the engine is updated here directly.
// FFilling is a plain flag, not a counter: calling this inside another fill would clear it too
// early.
void TfmDataExport::SetEngineFileName(const QString &name) {
  FFilling = true;
  FedFileName->setText(name);
  FFilling = false;
  ExportEngine()->SetFileName(name.trimmed());
}

void TfmDataExport::ExportTypeChanged() {
  TfmCustomExport::ExportTypeChanged();
  if (FcbAllowCaptions)
    FcbAllowCaptions->setVisible(ExportPagesFor(FormatIndex()).AllowCaptions);
}

// The base part runs before the flag is set. The name, format and captions then come from the
// engine, and the handlers for name and format stay quiet meanwhile.
void TfmDataExport::FillControlsFromEngine(bool FromEngine) {
  TfmCustomExport::FillControlsFromEngine(FromEngine);
  if (!FedFileName)
    return;
  FFilling = true;
  FedFileName->setText(ExportEngine()->FileName());
  const int item = FormatIndex() < 18 ? FormatIndex() : 0;
  FrgDestFormat->button(item)->setChecked(true);
  FcbAllowCaptions->setChecked(ExportEngine()->Options()->AllowCaptions());
  FFilling = false;
}

// The base loads the template into the engine; the lists are then rebuilt from the engine's field
// names, so that the template's choice and order show up on the page.
void TfmDataExport::LoadTemplate(const QString &fileName) {
  TfmCustomExport::LoadTemplate(fileName);
  FillFieldList(false);
}

// Needs the dataset to be open: names are matched against its fields, and without one the refill
// leaves the engine with an empty selection. Call it after PrepareSource, which selects every
// visible field and would replace an earlier choice.
void TfmDataExport::SetExportedFieldList(const QStringList &list) {
  ExportEngine()->SetExportedFields(list);
  FillFieldList(false);
}

void TfmDataExport::SetSQL(const QString &text) {
  FSql = text;
  ExportEngine()->SetSQL(text);
}

// Shows the buttons that add the query to the header or footer and switches the engine's template
// check along with them.
void TfmDataExport::SetIsDataFromQuery(bool value) {
  FIsDataFromQuery = value;
  ExportEngine()->SetCheckHeaderFooterTemplate(value);
  FbuAddToHeader->setVisible(value);
  FbuAddToFooter->setVisible(value);
}

// The leading colons reach the free function of the same name, which this method hides.
// PrepareSource calls the method, so a derived wizard can override how the default name is made.
QString TfmDataExport::TableNameToFileName(const QString &name) const {
  return ::TableNameToFileName(name, false);
}

// A prepared source is tried first. If it cannot be copied, the database is used, provided a query
// or table name is set; otherwise the result is false. A prepared source destroyed in the meantime
// reads as null and also leads to the database.
bool TfmDataExport::PrepareSource() {
  SetFromPreparedData(false);
  bool prepared = false;
  if (FPreparedDataSource) {
    std::unique_ptr<TdxMemDataEx> copy =
        CopyToMemoryDataSet(FPreparedDataSource, !FSql.isEmpty() || !FTableName.isEmpty(),
                            FIncludeSubTrees, cdPlatformFields);
    if (copy) {
      // The previous dataset is detached and freed only once the new copy exists.
      FreeSource();
      FSourceDataSet = std::move(copy);
      ExportEngine()->SetDataSet(FSourceDataSet.get());
      SetFromPreparedData(true);
      FillFieldList(true);
      prepared = true;
    } else if (FSql.isEmpty() && FTableName.isEmpty()) {
      return false;
    }
  }
  try {
    if (!prepared && !OpenSourceDataSet())
      return false;
  } catch (...) {
    // Opening may fail with the dataset already attached to the engine, so it is detached and
    // freed before the exception goes on to the caller.
    FreeSource();
    throw;
  }
  MakeUniqueDisplayLabels(ExportEngine()->DataSet());
  QString folder;
  if (TManagerDatabase *db = ManagerDatabase()) {
    // The database's fixed export folder wins over the one used last; with neither, the current
    // directory is taken. The last one is stored by aReadyExecute.
    folder = db->property("ExportDir").toString();
    if (folder.isEmpty())
      folder = db->property("ExportLastDir").toString();
  }
  if (folder.isEmpty())
    folder = QDir::currentPath();
  QString base;
  if (!FTableName.isEmpty())
    base = TableNameToFileName(FTableName);
  else if (!FFileName.isEmpty())
    base = TableNameToFileName(FFileName);
  else
    base = QStringLiteral("export");
  SetEngineFileName(DefaultExportFileName(folder, base, ExportEngine()->ExportTypeExt()));
  return true;
}

bool TfmDataExport::OpenSourceDataSet() {
  TManagerDatabase *db = ManagerDatabase();
  if (!db)
    return false;
  // With an external cursor the query text is used as it stands. Otherwise recordset 0 asks for
  // the structure only, while recordset 1 or higher needs the full statement.
  QString sql;
  if (FHasExternalCursor)
    sql = FSql;
  else
    GetSourceSQL(RecordsetNumber() < 1, sql);
  FreeSource();
  FSourceDataSet.reset(CreateSourceDataSet(db, sql, ExportEngine()));
  if (!FSourceDataSet)
    return false;
  // The engine gets the dataset before it is opened, and FSourceDataSet keeps the ownership.
  ExportEngine()->SetDataSet(FSourceDataSet.get());
  try {
    OpenDataSet(FSourceDataSet.get(), RecordsetNumber());
  } catch (...) {
    // A second attempt makes sense only after the structure-only form. An external cursor or a
    // numbered recordset already ran its full text, so the error is passed on.
    if (FHasExternalCursor || RecordsetNumber() > 0)
      throw;
    // The server refused the structure-only form: once more in full.
    GetSourceSQL(false, sql);
    FreeSource();
    FSourceDataSet.reset(CreateSourceDataSet(db, sql, ExportEngine()));
    ExportEngine()->SetDataSet(FSourceDataSet.get());
    OpenDataSet(FSourceDataSet.get(), RecordsetNumber());
  }
  FillFieldList(true);
  return true;
}

// The engine only borrows the dataset, so its pointer is cleared first; the other order would
// leave it pointing at freed memory.
void TfmDataExport::FreeSource() {
  if (ExportEngine())
    ExportEngine()->SetDataSet(nullptr);
  FSourceDataSet.reset();
}

// Splits the dataset's visible fields between the two lists and writes the resulting selection
// back to the engine. SelectAll puts every visible field on the right; otherwise the engine's
// current names decide, ignoring case.
void TfmDataExport::FillFieldList(bool SelectAll) {
  FFilling = true;
  FdlFields->BeginUpdate();
  FdlFields->Clear();
  QStringList selected;
  if (TDataSet *ds = ExportEngine()->DataSet()) {
    const QStringList exported = ExportEngine()->ExportedFields();
    std::vector<int> chosen;
    for (int i = 0; i < ds->FieldCount(); ++i) {
      TField *f = ds->Fields()->Fields(i);
      // Hidden fields appear in neither list, and so also drop out of the selection written back
      // below.
      if (!f->Visible())
        continue;
      if (SelectAll || exported.contains(f->FieldName(), Qt::CaseInsensitive))
        chosen.push_back(i);
      else
        FdlFields->AddItemToLeft(f->DisplayLabel(), 145, i);
    }
    // The chosen fields keep the order they were chosen in (a template's
    // order comes back as it was saved).
    if (!SelectAll)
      std::stable_sort(chosen.begin(), chosen.end(), [&](int a, int b) {
        // Ranks a field by its place in the saved names. With fields ID, NAME and saved names
        // NAME, ID, the positions 0 and 1 rank 1 and 0, so NAME comes first.
        const auto at = [&](int i) {
          const QString name = ds->Fields()->Fields(i)->FieldName();
          for (qsizetype k = 0; k < exported.size(); ++k)
            if (exported[k].compare(name, Qt::CaseInsensitive) == 0)
              return k;
          return exported.size();
        };
        return at(a) < at(b);
      });
    for (const int i : chosen) {
      TField *f = ds->Fields()->Fields(i);
      FdlFields->AddItemToRight(f->DisplayLabel(), 145, i);
      selected << f->FieldName();
    }
  }
  FdlFields->EndUpdate();
  FFilling = false;
  // The item handlers were silent during the fill, so the engine is told here. This must come
  // before the spreadsheet lists are filled, because they read the selection from the engine.
  ExportEngine()->SetExportedFields(selected);
  FillXLSFormatLists();
  UpdateButtons();
}

// Does nothing when the format has no spreadsheet page or no dataset is attached; the page then
// keeps the fields it had.
void TfmDataExport::FillXLSFormatLists() {
  auto *page = qobject_cast<TExportXLSPage *>(OptionsPage(QStringLiteral("tsXLS")));
  TDataSet *ds = ExportEngine()->DataSet();
  if (!page || !ds)
    return;
  // Without a choice every visible field but BLOBs, else the chosen ones in
  // the order they were chosen.
  std::vector<TXLSFieldEntry> fields;
  const QStringList exported = ExportEngine()->ExportedFields();
  auto add = [&](TField *f) {
    fields.push_back({f->FieldName(), f->DisplayLabel(), f->DisplayWidth()});
  };
  if (exported.isEmpty()) {
    for (int i = 0; i < ds->FieldCount(); ++i) {
      TField *f = ds->Fields()->Fields(i);
      if (f->Visible() && !dynamic_cast<TBlobField *>(f))
        add(f);
    }
  } else {
    // The outer loop runs over the chosen names to keep their order. The inner one stops at the
    // first match, so a name gives at most one entry, and a name without a visible field gives
    // none.
    for (const QString &name : exported)
      for (int i = 0; i < ds->FieldCount(); ++i) {
        TField *f = ds->Fields()->Fields(i);
        if (f->Visible() && f->FieldName().compare(name, Qt::CaseInsensitive) == 0) {
          add(f);
          break;
        }
      }
  }
  page->SetFields(fields);
}

// A file name of blanks alone counts as empty and blocks the first page. The finish page has no
// next page, so Next is off there whatever the base says.
bool TfmDataExport::CanGoNext() const {
  if (pcWizard()->ActivePage() == tsBegin() && FedFileName->text().trimmed().isEmpty())
    return false;
  if (pcWizard()->ActivePage() == FtsFields)
    return FdlFields->RightListView()->Count() > 0 && TfmCustomExport::CanGoNext();
  if (pcWizard()->ActivePage() == tsFinish())
    return false;
  return TfmCustomExport::CanGoNext();
}

// The callers compare the answer with 101 and 102, which stand for the first and second caption,
// so the order of the captions matters. The timestamp flag goes in as the check box's initial
// state and comes back as the user left it.
int TfmDataExport::AskOverwrite(const QString &file, bool withTimestamp, bool &timestamp) {
  if (OnAskOverwrite)
    return OnAskOverwrite(file, withTimestamp, timestamp);
  const QString text = GetMessageStringFmt(QStringLiteral("sFileExists"),
                                           QStringLiteral("The file '%s' already exists."), {file});
  const QStringList buttons = {ExportMessage("sOverWrite", "Overwrite"),
                               ExportMessage("sMakeUnique", "Make Unique"),
                               ExportMessage("sCancel", "Cancel")};
  if (withTimestamp)
    return MessageDlgCustomButtonsCheck(
        text, mtWarning, buttons, timestamp,
        ExportMessage("sAddTimeStamp", "Add timestamp to filename"));
  return MessageDlgCustomButtons(text, mtWarning, buttons);
}

void TfmDataExport::aNextExecute() {
  if (pcWizard()->ActivePage() == tsBegin()) {
    const QString file = FedFileName->text().trimmed();
    if (!file.isEmpty() && QFileInfo::exists(file)) {
      bool timestamp = true;
      const int answer = AskOverwrite(file, true, timestamp);
      if (answer == 102) {
        // Stays on the page so that the user sees the new name; the next click checks that name
        // again.
        SetEngineFileName(MakeUniqueFileName(file, timestamp));
        return;
      }
      if (answer != 101)
        return;
      // Carries the consent over to aReadyExecute, which then does not repeat the question.
      FOverwriteFile = true;
    }
  }
  GoNext();
}

// Checks again, because the file may have appeared or the name may have changed since the first
// page. Here Make Unique goes straight on to the run, without offering a timestamp, and Cancel
// stops before anything starts.
void TfmDataExport::aReadyExecute() {
  const QString file = FedFileName->text().trimmed();
  if (!FOverwriteFile && !file.isEmpty() && QFileInfo::exists(file)) {
    bool timestamp = false;
    const int answer = AskOverwrite(file, false, timestamp);
    if (answer == 102)
      SetEngineFileName(MakeUniqueFileName(file, false));
    else if (answer != 101)
      return;
  }
  // The consent holds for one run; a further run asks again.
  FOverwriteFile = false;
  TfmCustomExport::aReadyExecute();
  // Remembers the folder on the database object, where PrepareSource finds it for the next default
  // file name.
  if (TManagerDatabase *db = ManagerDatabase())
    db->setProperty("ExportLastDir", QFileInfo(ExportEngine()->FileName()).absolutePath());
}

// The source is kept when the close is refused, since the window stays in use, and while a run is
// still going; in that case the destructor frees it.
void TfmDataExport::closeEvent(QCloseEvent *event) {
  TfmCustomExport::closeEvent(event);
  if (event->isAccepted() && !IsProcessRunning())
    FreeSource();
}
