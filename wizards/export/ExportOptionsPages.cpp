/*
 * Builds the wizard's option pages for the text, XML, DBF, SQL and Access formats and keeps their
 * controls in step with the engine's settings. FillFromEngine copies engine values into the
 * controls under the FFilling flag; the handlers connected in the constructors carry later changes
 * the other way, straight into the engine. Setting a control emits the same signal as a user's
 * edit, so a handler tests Filling() before it writes. Where one control enables another, the
 * enabling is renewed both in the handlers and at the end of a fill.
 */
#include "wizards/export/ExportOptionsPages.h"

#include "exportlib/formats/Outfeed4DBF.h"
#include "exportlib/formats/Outfeed4XML.h"
#include "wizards/export/ExportEngine.h"
#include "wizards/export/ExportOptionsPageRules.h"

#include <QCheckBox>
#include <QColorDialog>
#include <QComboBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QSpinBox>
#include <QVBoxLayout>

namespace {

// Hands the same pointer back with its own type, so that a widget can be created, named and
// assigned in one expression.
template <class T> T *Named(T *widget, const char *name) {
  widget->setObjectName(QLatin1String(name));
  return widget;
}

QGroupBox *Group(QWidget *parent, const char *name, const QString &title) {
  auto *box = Named(new QGroupBox(title, parent), name);
  return box;
}

// A label bound to its control, added as a row of the form.
QLabel *AddRow(QFormLayout *form, const char *labelName, const QString &caption, QWidget *field) {
  // The label goes to the parent of the field, so the field must already have its group box as
  // parent when it is passed in. The buddy link sends the focus to the field when the caption has
  // a shortcut letter.
  auto *label = Named(new QLabel(caption, field->parentWidget()), labelName);
  label->setBuddy(field);
  form->addRow(label, field);
  return label;
}

// The text a stored separator character shows as: the character itself.
QString CharText(QChar c) {
  // The null character becomes an empty field, not a one-character string holding code 0. A tab
  // shows as the raw character rather than the word TAB; being a one-character text, it still
  // reads back as the tab.
  return c.isNull() ? QString() : QString(c);
}

} // namespace

// --- TExportOptionsPage -----------------------------------------------------

TExportOptionsPage::TExportOptionsPage(TExportEngine *engine, QWidget *parent)
    : QWidget(parent), FEngine(engine) {}

QColor TExportOptionsPage::ToQColor(TColor color) {
  const TColor rgb = ColorToRGB(color);
  // Red is the low byte, green the second, blue the third: an rgb of 0x0000FF is pure red and
  // 0xFF0000 pure blue.
  return QColor(rgb & 0xFF, (rgb >> 8) & 0xFF, (rgb >> 16) & 0xFF);
}

TColor TExportOptionsPage::FromQColor(const QColor &color) {
  // The reverse packing: red 255, green 128 and blue 0 give 255 + 128 * 256 = 33023, or 0x80FF.
  // The alpha of the colour is dropped.
  return TColor(color.red() | (color.green() << 8) | (color.blue() << 16));
}

// Works on the caller's colour in place. After false the caller must not use that colour: its
// alpha has already been changed, and the hook may have altered the rest before it reported a
// cancel.
bool TExportOptionsPage::ChooseColor(QColor &color) {
  color.setAlpha(255);
  if (OnChooseColor) {
    if (!OnChooseColor(color))
      return false;
  } else {
    // The dialog reports a cancel as an invalid colour, so its answer is tested before it replaces
    // the caller's.
    const QColor picked = QColorDialog::getColor(color, this);
    if (!picked.isValid())
      return false;
    color = picked;
  }
  // Set a second time because the hook or the dialog may hand back a colour with another alpha.
  color.setAlpha(255);
  return true;
}

// Signals of the controls run their handlers inside DoFillFromEngine, so the flag has to span the
// whole call; otherwise the values just read would be written back one by one during the fill. It
// is a plain flag, not a counter: a nested call would clear it too early for the outer one.
void TExportOptionsPage::FillFromEngine() {
  FFilling = true;
  DoFillFromEngine();
  FFilling = false;
}

// --- TExportASCIIPage -------------------------------------------------------

TExportASCIIPage::TExportASCIIPage(TExportEngine *engine, QWidget *parent)
    : TExportOptionsPage(engine, parent) {
  setObjectName(QStringLiteral("tsASCII"));
  auto *page = new QVBoxLayout(this);

  FgbTXTOptions = Group(this, "gbTXTOptions", ExportMessage("sTXTOptions", " TXT options "));
  auto *txt = new QFormLayout(FgbTXTOptions);
  FchTXTAutoCalcColWidth =
      Named(new QCheckBox(ExportMessage("sCalculateColumnWidth", "Calculate column width"),
                          FgbTXTOptions),
            "chTXTAutoCalcColWidth");
  txt->addRow(FchTXTAutoCalcColWidth);
  FedTXTSpacing = Named(new QSpinBox(FgbTXTOptions), "edTXTSpacing");
  // The box holds its value within this range, so an edit made here can send only 0 to 127 to the
  // engine.
  FedTXTSpacing->setRange(0, 127);
  AddRow(txt, "laTXTSpacing", ExportMessage("sSpacing", "Spacing"), FedTXTSpacing);

  FgbCSVOptions = Group(this, "gbCSVOptions", ExportMessage("sCSVOptions", " CSV options "));
  auto *csv = new QFormLayout(FgbCSVOptions);
  FchCSVQuoteStrings =
      Named(new QCheckBox(ExportMessage("sQuoteStrings", "Quote strings"), FgbCSVOptions),
            "chCSVQuoteStrings");
  FchCSVQuoteCaptions =
      Named(new QCheckBox(ExportMessage("sQuoteCaptions", "Quote captions"), FgbCSVOptions),
            "chCSVQuoteCaptions");
  csv->addRow(FchCSVQuoteStrings);
  csv->addRow(FchCSVQuoteCaptions);
  FcbCSVComma = Named(new QComboBox(FgbCSVOptions), "cbCSVComma");
  // Editable, so that a character outside the list can be typed; NoInsert keeps the Enter key from
  // adding such a text to the list.
  FcbCSVComma->setEditable(true);
  FcbCSVComma->setInsertPolicy(QComboBox::NoInsert);
  FcbCSVComma->addItems(
      {QStringLiteral(","), QStringLiteral(";"), QStringLiteral("TAB"), QStringLiteral("SPACE")});
  AddRow(csv, "laCSVComma", ExportMessage("sDelimiter", "Delimiter"), FcbCSVComma);
  FcbCSVQuote = Named(new QComboBox(FgbCSVOptions), "cbCSVQuote");
  FcbCSVQuote->setEditable(true);
  FcbCSVQuote->setInsertPolicy(QComboBox::NoInsert);
  FcbCSVQuote->addItems({QStringLiteral("'"), QStringLiteral("\"")});
  FlaCSVQuote = AddRow(csv, "laCSVQuote", ExportMessage("sQuote", "Quote"), FcbCSVQuote);
  for (QComboBox *box : {FcbCSVComma, FcbCSVQuote})
    box->setMaximumWidth(120);

  page->addWidget(FgbTXTOptions);
  page->addWidget(FgbCSVOptions);
  page->addStretch(1);

  // The connections come after the items and ranges are set, so that building the controls runs no
  // handler and writes nothing into the engine.
  connect(FchTXTAutoCalcColWidth, &QCheckBox::toggled, this, [this](bool on) {
    if (!Filling())
      Engine()->ASCIIOptions()->SetTXTAutoCalcColWidth(on);
  });
  connect(FedTXTSpacing, &QSpinBox::valueChanged, this, [this](int v) {
    if (!Filling())
      Engine()->ASCIIOptions()->SetTXTSpacing(v);
  });
  connect(FchCSVQuoteStrings, &QCheckBox::toggled, this, [this](bool on) {
    if (!Filling())
      Engine()->ASCIIOptions()->SetCSVQuoteStrings(on);
    // Outside the Filling() test on purpose of the rule it serves: whether the quote box is
    // enabled depends on the two check boxes, whoever changed them.
    UpdateQuoteControls();
  });
  connect(FchCSVQuoteCaptions, &QCheckBox::toggled, this, [this](bool on) {
    if (!Filling())
      Engine()->ASCIIOptions()->SetCSVQuoteCaptions(on);
    UpdateQuoteControls();
  });
  // The signal comes with each edit, so the engine follows the typing: on the way to "TAB" it
  // first gets the letter T, and the tab character only when the word is complete.
  connect(FcbCSVComma, &QComboBox::currentTextChanged, this, [this](const QString &text) {
    if (!Filling())
      Engine()->ASCIIOptions()->SetCSVComma(CSVDelimiterFromText(text));
  });
  connect(FcbCSVQuote, &QComboBox::currentTextChanged, this, [this](const QString &text) {
    if (!Filling())
      Engine()->ASCIIOptions()->SetCSVQuote(CSVQuoteFromText(text));
  });
  // Hides the CSV group at once, so that the two groups do not show together before the first
  // change of type.
  TypeChanged(aeTXT);
}

// Only aeCSV brings up the CSV group; any other type, whatever its number, shows the TXT group.
void TExportASCIIPage::TypeChanged(int exportType) {
  const bool csv = exportType == aeCSV;
  FgbTXTOptions->setVisible(!csv);
  FgbCSVOptions->setVisible(csv);
}

// Reads both boxes afresh instead of taking the new state as an argument, so it gives the same
// result from either handler and from the fill. With one of two boxes cleared and the other still
// checked, the quote box stays enabled.
void TExportASCIIPage::UpdateQuoteControls() {
  const bool on =
      CSVQuoteEnabled(FchCSVQuoteStrings->isChecked(), FchCSVQuoteCaptions->isChecked());
  FlaCSVQuote->setEnabled(on);
  FcbCSVQuote->setEnabled(on);
}

void TExportASCIIPage::DoFillFromEngine() {
  TASCIIOptions *o = Engine()->ASCIIOptions();
  FchTXTAutoCalcColWidth->setChecked(o->TXTAutoCalcColWidth());
  FedTXTSpacing->setValue(o->TXTSpacing());
  FchCSVQuoteStrings->setChecked(o->CSVQuoteStrings());
  FchCSVQuoteCaptions->setChecked(o->CSVQuoteCaptions());
  // setEditText changes the edit line and not the list, so a stored character that is not among
  // the items can be shown too.
  FcbCSVComma->setEditText(CharText(o->CSVComma()));
  FcbCSVQuote->setEditText(CharText(o->CSVQuote()));
  // Needed besides the handlers, since toggled is emitted only on a change: if both boxes are
  // already clear and the engine's values are false, no handler runs, and the quote box would keep
  // the enabled state it was built with.
  UpdateQuoteControls();
}

// --- TExportXMLPage ---------------------------------------------------------

TExportXMLPage::TExportXMLPage(TExportEngine *engine, QWidget *parent)
    : TExportOptionsPage(engine, parent) {
  setObjectName(QStringLiteral("tsXML"));
  auto *page = new QVBoxLayout(this);
  QGroupBox *group = Group(this, "gbXMLOptions", ExportMessage("sXMLOptions", " XML options "));
  auto *form = new QFormLayout(group);
  FedXMLEncoding = Named(new QComboBox(group), "edXMLEncoding");
  FedXMLEncoding->setEditable(true);
  FedXMLEncoding->setInsertPolicy(QComboBox::NoInsert);
  QStringList encodings{QStringLiteral("utf-8"), QStringLiteral("utf-16"), QStringLiteral("utf-32"),
                        QStringLiteral("iso-8859-1"), QStringLiteral("iso-8859-2")};
  // Adds nine names, windows-1250 to windows-1258, after the five above.
  for (int cp = 1250; cp <= 1258; ++cp)
    encodings << QStringLiteral("windows-%1").arg(cp);
  FedXMLEncoding->addItems(encodings);
  AddRow(form, "laXMLEncoding", ExportMessage("sEncoding", "Encoding"), FedXMLEncoding);
  FcbXMLType = Named(new QComboBox(group), "cbXMLType");
  // The position in this list is cast to TOutfeedXMLType and back, so the order must follow that
  // type, and the first entry must stay the one for which XMLSchemaEnabled answers false.
  FcbXMLType->addItems({QStringLiteral("Datapacket 2.0"), QStringLiteral("Access")});
  AddRow(form, "laXMLType", ExportMessage("sXMLType", "XML type"), FcbXMLType);
  FchXMLStandalone =
      Named(new QCheckBox(ExportMessage("sStandalone", "Standalone"), group), "chXMLStandalone");
  FchXMLExportXSDSchema =
      Named(new QCheckBox(ExportMessage("sExportXSDSchema", "Export XSD Schema"), group),
            "chXMLExportXSDSchema");
  // The first type is current as soon as the items are added, and the handler that sets this state
  // is connected only further down, so the starting state is set by hand.
  FchXMLExportXSDSchema->setEnabled(false);
  form->addRow(FchXMLStandalone);
  form->addRow(FchXMLExportXSDSchema);
  page->addWidget(group);
  page->addStretch(1);

  connect(FedXMLEncoding, &QComboBox::currentTextChanged, this, [this](const QString &text) {
    if (!Filling())
      Engine()->XMLExport()->Options()->SetEncoding(text);
  });
  connect(FcbXMLType, &QComboBox::currentIndexChanged, this, [this](int index) {
    // An index of -1 means that no entry is selected; it must not be cast to a document type.
    if (!Filling() && index >= 0)
      Engine()->XMLExport()->Options()->SetDocumentType(TOutfeedXMLType(index));
    // Changes the enabling alone: a checked box keeps its check while it is disabled. For index -1
    // the box is disabled as well.
    FchXMLExportXSDSchema->setEnabled(XMLSchemaEnabled(index));
  });
  connect(FchXMLStandalone, &QCheckBox::toggled, this, [this](bool on) {
    if (!Filling())
      Engine()->XMLExport()->Options()->SetStandAlone(on);
  });
  connect(FchXMLExportXSDSchema, &QCheckBox::toggled, this, [this](bool on) {
    if (!Filling())
      Engine()->XMLExport()->Options()->SetExportXSDSchema(on);
  });
}

void TExportXMLPage::DoFillFromEngine() {
  TXMLOptions *o = Engine()->XMLExport()->Options();
  FedXMLEncoding->setEditText(o->Encoding());
  FchXMLStandalone->setChecked(o->StandAlone());
  // The type and the schema flag show what the export will use, also after
  // a template was read.
  FcbXMLType->setCurrentIndex(int(o->DocumentType()));
  FchXMLExportXSDSchema->setChecked(o->ExportXSDSchema());
  // Repeated here because currentIndexChanged is not emitted when the type was already the current
  // one.
  FchXMLExportXSDSchema->setEnabled(XMLSchemaEnabled(FcbXMLType->currentIndex()));
}

// --- TExportDBFPage ---------------------------------------------------------

TExportDBFPage::TExportDBFPage(TExportEngine *engine, QWidget *parent)
    : TExportOptionsPage(engine, parent) {
  setObjectName(QStringLiteral("tsDBF"));
  auto *page = new QVBoxLayout(this);
  QGroupBox *group = Group(this, "gbDBFOptions", ExportMessage("sDBFOptions", " DBF options "));
  auto *form = new QFormLayout(group);
  // Each entry carries its code page as item data, and both the handler and the fill go by that
  // data. Entries can therefore change places, except that the automatic one must stay first: the
  // fill falls back to index 0.
  FcbDBFCodePage = Named(new QComboBox(group), "cbDBFCodePage");
  FcbDBFCodePage->addItem(
      ExportMessage("sDBFCodePageAuto", "Automatic: the first code page that holds the data"), 0);
  FcbDBFCodePage->addItem(ExportMessage("sDBFCodePageUtf8", "UTF-8 (the header names no code page)"),
                          TExportEngine::DBFUtf8);
  for (const TDBFCodePage &p : DBFCodePages())
    FcbDBFCodePage->addItem(QString::fromLatin1(p.Name), p.CodePage);
  FcbDBFCodePage->setToolTip(
      ExportMessage("sDBFCodePageHint", "A value the code page cannot hold stops the export with "
                                        "its column and record."));
  AddRow(form, "laDBFCodePage", ExportMessage("sCodePage", "Code page"), FcbDBFCodePage);
  // a date field holds the day alone
  FchDBFTimeAsText =
      Named(new QCheckBox(ExportMessage("sDBFTimeAsText", "Date-times as texts, with their times"),
                          group),
            "chDBFTimeAsText");
  FchDBFTimeAsText->setToolTip(ExportMessage(
      "sDBFTimeAsTextHint", "Unchecked, a date-time goes into a date field, which keeps its day "
                            "only. Times always go as texts."));
  form->addRow(FchDBFTimeAsText);
  page->addWidget(group);
  page->addStretch(1);
  connect(FcbDBFCodePage, &QComboBox::currentIndexChanged, this, [this](int index) {
    // The item data is stored, not the position: choosing the first entry stores 0, the second
    // DBFUtf8, and a later one the CodePage of its table row.
    if (!Filling() && index >= 0)
      Engine()->SetDBFCodePage(FcbDBFCodePage->itemData(index).toInt());
  });
  connect(FchDBFTimeAsText, &QCheckBox::toggled, this, [this](bool on) {
    if (!Filling())
      Engine()->SetDBFTimeAsText(on);
  });
}

void TExportDBFPage::DoFillFromEngine() {
  // findData answers -1 for a code page the list does not hold, and max turns that into 0, the
  // automatic entry. This affects the display only, since the handler writes nothing during a
  // fill.
  FcbDBFCodePage->setCurrentIndex(std::max(0, FcbDBFCodePage->findData(Engine()->DBFCodePage())));
  FchDBFTimeAsText->setChecked(Engine()->DBFTimeAsText());
}

// --- TExportSQLPage ---------------------------------------------------------

TExportSQLPage::TExportSQLPage(TExportEngine *engine, QWidget *parent)
    : TExportOptionsPage(engine, parent) {
  setObjectName(QStringLiteral("tsSQL"));
  auto *page = new QVBoxLayout(this);
  QGroupBox *table =
      Group(this, "gbSQLTableOptions", ExportMessage("sTableOptions", " Table options "));
  auto *tableForm = new QFormLayout(table);
  FedSQLTableName = Named(new QLineEdit(table), "edSQLTableName");
  AddRow(tableForm, "laSQLTableName", ExportMessage("sTableName", "Table name"), FedSQLTableName);
  FchSQLCreateTable = Named(
      new QCheckBox(ExportMessage("sAddCreateTable", "Add \"Create Table\" statement"), table),
      "chSQLCreateTable");
  tableForm->addRow(FchSQLCreateTable);

  QGroupBox *commit =
      Group(this, "gbSQLCommit", ExportMessage("sCommitOptions", " Commit options "));
  auto *commitForm = new QFormLayout(commit);
  FedSQLCommitRecCount = Named(new QSpinBox(commit), "edSQLCommitRecCount");
  // The upper bound is the largest 32-bit int, so the box adds no practical limit of its own; 0
  // can be entered as well.
  FedSQLCommitRecCount->setRange(0, 2147483647);
  // The number and the word behind it share one form field, so they need a widget of their own to
  // hold the inner row.
  auto *after = new QWidget(commit);
  auto *afterRow = new QHBoxLayout(after);
  // Without this the inner layout's own margins would push the number out of line with the fields
  // of the other rows.
  afterRow->setContentsMargins(0, 0, 0, 0);
  afterRow->addWidget(FedSQLCommitRecCount);
  afterRow->addWidget(
      Named(new QLabel(ExportMessage("sRecords", "record(s)"), after), "laSQLCommitRecCount2"));
  afterRow->addStretch(1);
  // Built by hand instead of through AddRow, which would make the row widget the buddy; the focus
  // belongs to the spin box inside it.
  auto *afterLabel = Named(new QLabel(ExportMessage("sCommitAfter", "Commit after"), commit),
                           "laSQLCommitRecCount");
  afterLabel->setBuddy(FedSQLCommitRecCount);
  commitForm->addRow(afterLabel, after);
  FchSQLCommitAfterScript =
      Named(new QCheckBox(ExportMessage("sCommitAfterScript", "Commit after script"), commit),
            "chSQLCommitAfterScript");
  commitForm->addRow(FchSQLCommitAfterScript);
  FedSQLCommitStatement = Named(new QLineEdit(commit), "edSQLCommitStatement");
  AddRow(commitForm, "laSQLCommitStatement", ExportMessage("sCommitStatement", "Commit statement"),
         FedSQLCommitStatement);
  FedSQLStatementTerm = Named(new QLineEdit(commit), "edSQLStatementTerm");
  FedSQLStatementTerm->setMaximumWidth(60);
  AddRow(commitForm, "laSQLStatementTerm", ExportMessage("sStatementTerm", "Statement term"),
         FedSQLStatementTerm);

  page->addWidget(table);
  page->addWidget(commit);
  page->addStretch(1);

  connect(FedSQLTableName, &QLineEdit::textChanged, this, [this](const QString &text) {
    if (!Filling())
      Engine()->SQLOptions()->SetTableName(text);
  });
  connect(FchSQLCreateTable, &QCheckBox::toggled, this, [this](bool on) {
    if (!Filling())
      Engine()->SQLOptions()->SetCreateTable(on);
  });
  connect(FedSQLCommitRecCount, &QSpinBox::valueChanged, this, [this](int v) {
    if (!Filling())
      Engine()->SQLOptions()->SetCommitRecCount(v);
  });
  connect(FchSQLCommitAfterScript, &QCheckBox::toggled, this, [this](bool on) {
    if (!Filling())
      Engine()->SQLOptions()->SetCommitAfterScript(on);
  });
  connect(FedSQLCommitStatement, &QLineEdit::textChanged, this, [this](const QString &text) {
    if (!Filling())
      Engine()->SQLOptions()->SetCommitStatement(text);
  });
  connect(FedSQLStatementTerm, &QLineEdit::textChanged, this, [this](const QString &text) {
    if (!Filling()) {
      TSQLOptions *o = Engine()->SQLOptions();
      // One character is kept, so "GO" stores G. For an emptied field the stored terminator is
      // passed in and comes back unchanged, which lets the user delete the old character and type
      // a new one without a moment in which none is set.
      o->SetStatementTerm(StatementTermFromText(text, o->StatementTerm()));
    }
  });
}

void TExportSQLPage::DoFillFromEngine() {
  TSQLOptions *o = Engine()->SQLOptions();
  FedSQLTableName->setText(o->TableName());
  FchSQLCreateTable->setChecked(o->CreateTable());
  FedSQLCommitRecCount->setValue(o->CommitRecCount());
  FchSQLCommitAfterScript->setChecked(o->CommitAfterScript());
  FedSQLCommitStatement->setText(o->CommitStatement());
  // A null terminator shows as an empty field. Since the handler is quiet during the fill, the
  // terminator itself is not touched.
  FedSQLStatementTerm->setText(CharText(o->StatementTerm()));
}

// --- TExportMDBPage ---------------------------------------------------------

TExportMDBPage::TExportMDBPage(TExportEngine *engine, QWidget *parent)
    : TExportOptionsPage(engine, parent) {
  setObjectName(QStringLiteral("tsMDB"));
  auto *page = new QVBoxLayout(this);
  QGroupBox *group =
      Group(this, "gbMDBTableOptions", ExportMessage("sTableOptions", " Table options "));
  auto *form = new QFormLayout(group);
  FedMDBTableName = Named(new QLineEdit(group), "edMDBTableName");
  AddRow(form, "laMDBTableName", ExportMessage("sTableName", "Table name"), FedMDBTableName);
  FchMDBAutoCreateTable =
      Named(new QCheckBox(ExportMessage("sCreateNewTable", "Create new table if it does not exist"),
                          group),
            "chMDBAutoCreateTable");
  form->addRow(FchMDBAutoCreateTable);
  page->addWidget(group);
  page->addStretch(1);
  // Each keystroke reaches the options, so the name is up to date without a separate step when the
  // user leaves the page.
  connect(FedMDBTableName, &QLineEdit::textChanged, this, [this](const QString &text) {
    if (!Filling() && Engine())
      Engine()->MDBOptions()->SetTableName(text);
  });
  connect(FchMDBAutoCreateTable, &QCheckBox::toggled, this, [this](bool on) {
    if (!Filling() && Engine())
      Engine()->MDBOptions()->SetAutoCreateTable(on);
  });
}

void TExportMDBPage::DoFillFromEngine() {
  // Neither control enables the other, so the order of the two is free and nothing has to be
  // renewed afterwards, unlike on the ASCII and XML pages.
  FedMDBTableName->setText(Engine()->MDBOptions()->TableName());
  FchMDBAutoCreateTable->setChecked(Engine()->MDBOptions()->AutoCreateTable());
}
