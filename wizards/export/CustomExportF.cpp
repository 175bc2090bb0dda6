/*
 * Builds the export wizard's pages over the shared threaded wizard and runs the export on a thread
 * of its own. The wizard's engine holds the choices: control handlers write into it, and
 * FillControlsFromEngine copies it back into the controls under a lock flag that keeps those
 * handlers quiet. A change of format goes through SetFormatIndex, which decides the pages shown.
 * At the start of a run CreateWizardThread makes a thread whose own engine is assigned from the
 * wizard's. That thread opens the source or takes prepared rows, and reports to the progress frame
 * by numbered messages.
 */
#include "wizards/export/CustomExportF.h"

#include "appcore/BaseAppSettings.h"
#include "appcore/BaseServer.h"
#include "appcore/GridOptions.h"
#include "exportlib/core/Outfeed4.h"
#include "foundation/localization/MessageStrings.h"
#include "frames/CommonFunx.h"
#include "frames/controls/ProgressBalancer.h"
#include "metadata/BaseMeta.h"
#include "platform/db/DB.h"
#include "platform/ui/PageControl.h"
#include "platform/ui/WizardInfoPanel.h"
#include "shell/WindowMessages.h"
#include "wizards/export/ExportEngine.h"
#include "wizards/export/ExportHTMLOptionsPage.h"
#include "wizards/export/ExportODFStylePages.h"
#include "wizards/export/ExportOfficeStylePage.h"
#include "wizards/export/ExportOptionsPages.h"
#include "wizards/export/ExportPDFOptionsPage.h"
#include "wizards/export/ExportRTFStylePage.h"
#include "wizards/export/ExportProgressFm.h"
#include "wizards/export/ExportWizardRules.h"
#include "wizards/export/ExportXLSPage.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QFileDialog>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QRadioButton>
#include <QSpinBox>
#include <QStackedWidget>
#include <QVBoxLayout>

namespace {

// One row of the formats page: Name becomes the edit's object name, Caption the text of its label.
struct TFormatField {
  const char *Name;
  const char *Caption;
};
// The position in this table is the index used by FFormatEdits, FormatValue, SetFormatValue and
// kFormatProperties, so a row added or moved here has to change in all of them. Rows 0 and 1 get
// the "exact value" placeholder, and rows 6 and 7 are the ones ExportTypeChanged enables or
// disables. The doubled ampersand shows as one, since a label with a buddy reads a single one as a
// shortcut mark.
const TFormatField kFormats[9] = {{"edIntegerFormat", "Integer"},
                                  {"edFloatFormat", "Float"},
                                  {"edDateFormat", "Date"},
                                  {"edTimeFormat", "Time"},
                                  {"edDateTimeFormat", "Date && time"},
                                  {"edCurrencyFormat", "Currency"},
                                  {"edBooleanTrue", "Boolean True"},
                                  {"edBooleanFalse", "Boolean False"},
                                  {"edNullString", "Null string"}};
// The order matches the switch in SeparatorEdited: 0 decimal, 1 thousand, 2 date, 3 time.
const TFormatField kSeparators[4] = {{"edDecimalSeparator", "Decimal separator"},
                                     {"edThousandSeparator", "Thousand separator"},
                                     {"edDateSeparator", "Date separator"},
                                     {"edTimeSeparator", "Time separator"}};

// Reads the format of row i of kFormats. Row 8, the null string, is the default branch, so an
// index outside 0 to 8 also ends there.
QString FormatValue(const TExportFormats *f, int i) {
  switch (i) {
  case 0:
    return f->IntegerFormat();
  case 1:
    return f->FloatFormat();
  case 2:
    return f->DateFormat();
  case 3:
    return f->TimeFormat();
  case 4:
    return f->DateTimeFormat();
  case 5:
    return f->CurrencyFormat();
  case 6:
    return f->BooleanTrue();
  case 7:
    return f->BooleanFalse();
  default:
    return f->NullString();
  }
}

// The counterpart of FormatValue with the same numbering; an index outside 0 to 7 sets the null
// string.
void SetFormatValue(TExportFormats *f, int i, const QString &v) {
  switch (i) {
  case 0:
    f->SetIntegerFormat(v);
    break;
  case 1:
    f->SetFloatFormat(v);
    break;
  case 2:
    f->SetDateFormat(v);
    break;
  case 3:
    f->SetTimeFormat(v);
    break;
  case 4:
    f->SetDateTimeFormat(v);
    break;
  case 5:
    f->SetCurrencyFormat(v);
    break;
  case 6:
    f->SetBooleanTrue(v);
    break;
  case 7:
    f->SetBooleanFalse(v);
    break;
  default:
    f->SetNullString(v);
    break;
  }
}

// The formats of the Data Export page of the environment options, whose
// properties are named as the engine's.
constexpr const char *kFormatProperties[9] = {"IntegerFormat", "FloatFormat",    "DateFormat",
                                              "TimeFormat",    "DateTimeFormat", "CurrencyFormat",
                                              "BooleanTrue",   "BooleanFalse",   "NullString"};

// Null when there are no application settings, so callers test the result before they use it.
TBaseDataExportOptions *ExportSettings() {
  TBaseAppSettings *settings = GetAppSettings();
  return settings ? settings->DataExport() : nullptr;
}

} // namespace

// --- TfmCustomExport --------------------------------------------------------

TfmCustomExport::TfmCustomExport(QWidget *owner)
    : TfmThreadedWizard(owner), FExportEngine(std::make_unique<TExportEngine>()) {
  setObjectName(QStringLiteral("fmCustomExport"));
  // The pages come first: SetFormatIndex and FillControlsFromEngine below both reach into widgets
  // that are created here.
  BuildPages();
  pcWizard()->SetActivePage(tsBegin());
  // Applies the page visibility of type 0 even if the engine already has that type, because
  // SetFormatIndex does not compare the old value with the new one.
  SetFormatIndex(0);
  for (QFileDialog *dialog : {dlgLoadTemplate(), dlgSaveTemplate()}) {
    // The message has the form "text|pattern", while Qt reads the pattern from the parentheses of
    // the text. Only the part before the bar is kept: "Export Templates (*.exp)|*.exp" becomes
    // "Export Templates (*.exp)".
    dialog->setNameFilter(ExportMessage("sTemplateFilter", "Export Templates (*.exp)|*.exp")
                              .section(QLatin1Char('|'), 0, 0));
    dialog->setDefaultSuffix(QStringLiteral("exp"));
  }
  // Set before the controls are filled, so that the option pages read the engine with this name
  // already in it.
  FExportEngine->SQLOptions()->SetTableName(QStringLiteral("EXPORT_TABLE"));
  // False marks a new export: the formats from the user's settings are laid over the engine's
  // before they are shown.
  FillControlsFromEngine(false);
}

// Defined here, where TExportEngine is a complete type, as the smart pointer needs in order to
// delete it.
TfmCustomExport::~TfmCustomExport() = default;

// Creates the controls and connects them to the engine; called once, from the constructor.
// Handlers on signals that also fire when code sets a value test FIsPropertiesChangeLocked first.
void TfmCustomExport::BuildPages() {
  // Data formats.
  FtsFormats =
      AddPage(ExportMessage("sDataFormats", " Data formats "), QStringLiteral("tsFormats"));
  auto *formats = new QGridLayout(FtsFormats);
  for (int i = 0; i < 9; ++i) {
    FFormatLabels[i] = new QLabel(QString::fromUtf8(kFormats[i].Caption), FtsFormats);
    FFormatEdits[i] = new QLineEdit(FtsFormats);
    FFormatEdits[i]->setObjectName(QLatin1String(kFormats[i].Name));
    if (i < 2)
      FFormatEdits[i]->setPlaceholderText(
          ExportMessage("sExactValue", "the exact value (no format)"));
    FFormatLabels[i]->setBuddy(FFormatEdits[i]);
    formats->addWidget(FFormatLabels[i], i, 0);
    formats->addWidget(FFormatEdits[i], i, 1);
    // textEdited fires for the user's typing but not for setText, so filling the edits does not
    // come back through FormatEdited.
    connect(FFormatEdits[i], &QLineEdit::textEdited, this, [this, i] { FormatEdited(i); });
  }
  for (int i = 0; i < 4; ++i) {
    auto *label = new QLabel(QString::fromUtf8(kSeparators[i].Caption), FtsFormats);
    FSeparatorEdits[i] = new QLineEdit(FtsFormats);
    FSeparatorEdits[i]->setObjectName(QLatin1String(kSeparators[i].Name));
    // The edit takes up to four characters although the engine stores a single QChar;
    // SeparatorFromText makes the one from the other.
    FSeparatorEdits[i]->setMaxLength(4);
    FSeparatorEdits[i]->setMaximumWidth(60);
    label->setBuddy(FSeparatorEdits[i]);
    formats->addWidget(label, i, 2);
    formats->addWidget(FSeparatorEdits[i], i, 3);
    connect(FSeparatorEdits[i], &QLineEdit::textEdited, this, [this, i] { SeparatorEdited(i); });
  }
  formats->setColumnStretch(1, 1);
  // Formats fill grid rows 0 to 8; the empty row 9 takes the spare height and keeps them together
  // at the top.
  formats->setRowStretch(9, 1);

  // Header and footer.
  FtsHeaderFooter = AddPage(ExportMessage("sHeaderFooter", "Header and footer"),
                            QStringLiteral("tsHeaderFooter"));
  auto *hf = new QVBoxLayout(FtsHeaderFooter);
  FmmHeader = new QPlainTextEdit(FtsHeaderFooter);
  FmmHeader->setObjectName(QStringLiteral("mmHeader"));
  FmmFooter = new QPlainTextEdit(FtsHeaderFooter);
  FmmFooter->setObjectName(QStringLiteral("mmFooter"));
  FHeaderFooterButtons = new QWidget(FtsHeaderFooter);
  auto *headerLabel = new QLabel(ExportMessage("sHeader", "Header"), FtsHeaderFooter);
  headerLabel->setBuddy(FmmHeader);
  auto *footerLabel = new QLabel(ExportMessage("sFooter", "Footer"), FtsHeaderFooter);
  footerLabel->setBuddy(FmmFooter);
  hf->addWidget(headerLabel);
  hf->addWidget(FmmHeader, 1);
  hf->addWidget(footerLabel);
  hf->addWidget(FmmFooter, 1);
  hf->addWidget(FHeaderFooterButtons);
  // textChanged also fires on setPlainText, hence the lock test. The text is cut at line feeds:
  // "a", a line feed and "b" give two header lines, and an empty editor gives a list with one
  // empty line.
  connect(FmmHeader, &QPlainTextEdit::textChanged, this, [this] {
    if (!FIsPropertiesChangeLocked)
      FExportEngine->SetHeader(FmmHeader->toPlainText().split(QLatin1Char('\n')));
  });
  connect(FmmFooter, &QPlainTextEdit::textChanged, this, [this] {
    if (!FIsPropertiesChangeLocked)
      FExportEngine->SetFooter(FmmFooter->toPlainText().split(QLatin1Char('\n')));
  });

  // The format's own options: one page per format kind.
  FtsExportTypeOptions = AddPage(ExportMessage("sExportTypeOptionsPage", "Export options"),
                                 QStringLiteral("tsExportTypeOptions"));
  auto *typeOptions = new QVBoxLayout(FtsExportTypeOptions);
  FlaOptionsMissing = new QLabel(FtsExportTypeOptions);
  FlaOptionsMissing->setObjectName(QStringLiteral("laOptionsMissing"));
  FlaOptionsMissing->setWordWrap(true);
  FlaOptionsMissing->hide();
  typeOptions->addWidget(FlaOptionsMissing);
  FpcExportTypeOptions = new QStackedWidget(FtsExportTypeOptions);
  FpcExportTypeOptions->setObjectName(QStringLiteral("pcExportTypeOptions"));
  typeOptions->addWidget(FpcExportTypeOptions, 1);
  TExportEngine *engine = FExportEngine.get();
  // The pages are found later by object name, not by position, so their order in this list is
  // free. They keep a plain pointer to the wizard's engine. The engine, a member, is destroyed
  // before the child widgets are, so a page's destructor must not use it.
  for (TExportOptionsPage *page : std::initializer_list<TExportOptionsPage *>{
           new TExportMDBPage(engine, FpcExportTypeOptions),
           new TExportASCIIPage(engine, FpcExportTypeOptions),
           new TExportXMLPage(engine, FpcExportTypeOptions),
           new TExportSQLPage(engine, FpcExportTypeOptions),
           new TExportDBFPage(engine, FpcExportTypeOptions),
           new TExportHTMLPage(engine, FpcExportTypeOptions),
           new TExportPDFPage(engine, FpcExportTypeOptions),
           new TExportXlsxPage(engine, FpcExportTypeOptions),
           new TExportDocxPage(engine, FpcExportTypeOptions),
           new TExportODSPage(engine, FpcExportTypeOptions),
           new TExportODTPage(engine, FpcExportTypeOptions),
           new TExportRTFPage(engine, FpcExportTypeOptions),
           new TExportXLSPage(engine, FpcExportTypeOptions)})
    FpcExportTypeOptions->addWidget(page);

  // General options.
  FtsOptions = AddPage(ExportMessage("sOptions", "Options"), QStringLiteral("tsOptions"));
  auto *options = new QVBoxLayout(FtsOptions);
  FcbShowFile = new QCheckBox(ExportMessage("sShowFile", "Open files after export"), FtsOptions);
  FcbShowFile->setObjectName(QStringLiteral("cbShowFile"));
  FcbPrintFile = new QCheckBox(ExportMessage("sPrintFile", "Print files after export"), FtsOptions);
  FcbPrintFile->setObjectName(QStringLiteral("cbPrintFile"));
  FcbExportEmpty = new QCheckBox(ExportMessage("sExportEmpty", "Export empty tables"), FtsOptions);
  FcbExportEmpty->setObjectName(QStringLiteral("cbExportEmpty"));
  for (QCheckBox *box : {FcbShowFile, FcbPrintFile, FcbExportEmpty})
    options->addWidget(box);
  auto *counts = new QGridLayout;
  FseSkipCount = new QSpinBox(FtsOptions);
  FseSkipCount->setObjectName(QStringLiteral("seSkipCount"));
  FseExportCount = new QSpinBox(FtsOptions);
  FseExportCount->setObjectName(QStringLiteral("seExportCount"));
  // A spin box stops at 99 by default, which would cut larger counts; the range is widened to the
  // largest 32-bit int.
  for (QSpinBox *spin : {FseSkipCount, FseExportCount})
    spin->setRange(0, 2147483647);
  FraExportAll =
      new QRadioButton(ExportMessage("sExportAllRecords", "Export all records"), FtsOptions);
  FraExportAll->setObjectName(QStringLiteral("raExportAll"));
  FraExportOnly = new QRadioButton(ExportMessage("sExportOnly", "Export only"), FtsOptions);
  FraExportOnly->setObjectName(QStringLiteral("raExportOnly"));
  FlaExportCount = new QLabel(ExportMessage("sRecords", "record(s)"), FtsOptions);
  auto *skipLabel = new QLabel(ExportMessage("sSkip", "Skip"), FtsOptions);
  skipLabel->setBuddy(FseSkipCount);
  // The count of "Export only ... record(s)" is named by its choice.
  FseExportCount->setAccessibleName(QString(FraExportOnly->text()).remove(QLatin1Char('&')));
  counts->addWidget(skipLabel, 0, 0);
  counts->addWidget(FseSkipCount, 0, 1);
  counts->addWidget(new QLabel(ExportMessage("sRecords", "record(s)"), FtsOptions), 0, 2);
  counts->addWidget(FraExportAll, 1, 0, 1, 3);
  counts->addWidget(FraExportOnly, 2, 0);
  counts->addWidget(FseExportCount, 2, 1);
  counts->addWidget(FlaExportCount, 2, 2);
  counts->setColumnStretch(3, 1);
  options->addLayout(counts);
  options->addStretch(1);
  // toggled fires for setChecked as well as for a click. Without the lock test, here and in the
  // handlers below, filling the controls would write back into the engine.
  connect(FcbShowFile, &QCheckBox::toggled, this, [this](bool on) {
    if (!FIsPropertiesChangeLocked)
      FExportEngine->Options()->SetShowFile(on);
  });
  connect(FcbPrintFile, &QCheckBox::toggled, this, [this](bool on) {
    if (!FIsPropertiesChangeLocked)
      FExportEngine->Options()->SetPrintFile(on);
  });
  connect(FcbExportEmpty, &QCheckBox::toggled, this, [this](bool on) {
    if (!FIsPropertiesChangeLocked)
      FExportEngine->Options()->SetExportEmpty(on);
  });
  connect(FseSkipCount, &QSpinBox::valueChanged, this, [this](int v) {
    if (!FIsPropertiesChangeLocked)
      FExportEngine->Options()->SetSkipRecCount(v);
  });
  connect(FseExportCount, &QSpinBox::valueChanged, this, [this](int v) {
    if (!FIsPropertiesChangeLocked)
      FExportEngine->Options()->SetExportRecCount(v);
  });
  for (QRadioButton *r : {FraExportAll, FraExportOnly})
    connect(r, &QRadioButton::toggled, this, [this](bool on) {
      // Choosing one radio button switches the other off, so both emit toggled. Acting on the one
      // turned on handles each change once.
      if (on)
        raExportAllClick();
    });

  // The finish page: the progress of the run.
  FProgressFrame = new TExportProgressFrame(tsFinish());
  laReady()->hide();
  // Runs from the last item to the first, so that taking one out does not shift the indexes still
  // to be visited. takeAt hands the item over to the caller, which is why it is deleted here.
  if (auto *finish = qobject_cast<QBoxLayout *>(tsFinish()->layout())) {
    // The progress takes the page's room.
    for (int i = finish->count() - 1; i >= 0; --i)
      if (finish->itemAt(i)->spacerItem())
        delete finish->takeAt(i);
    finish->insertWidget(0, FProgressFrame, 1);
  } else {
    (new QVBoxLayout(tsFinish()))->addWidget(FProgressFrame);
  }
  wipWizard()->SetCaption(ExportMessage("sDataWizardExportData", "Data Wizard - Export Data"));

  const QString comments[] = {
      ExportMessage("sAdjustFormats", "Adjust formats for exported data if necessary"),
      ExportMessage("sDefineHeaderFooter", "Define headers and footers for the result files"),
      ExportMessage("sCustomizeOptions", "Customize export options"),
      ExportMessage("sCommonOptions", "Specify common export options")};
  // Paired by position with the comments above: page i gets text i, so both arrays must keep the
  // same order.
  const TTabSheet *pages[] = {FtsFormats, FtsHeaderFooter, FtsExportTypeOptions, FtsOptions};
  for (int i = 0; i < 4; ++i)
    SetPageInfoItem(pages[i]->PageIndex(), comments[i]);
  SetPageInfoItem(tsFinish()->PageIndex(),
                  ExportMessage("sClickRun", "Click \"Run\" to start export process"));

  // Help topics: the options step takes the one of the format it shows.
  AssignHelpContext(8100);
  // The steps below get topics of their own after the wizard-wide 8100. The export options step is
  // left out because ExportTypeChanged sets its topic with each format.
  tsBegin()->SetHelpContext(8110);
  FtsFormats->SetHelpContext(8130);
  FtsHeaderFooter->SetHelpContext(8140);
  FtsOptions->SetHelpContext(8170);
  tsFinish()->SetHelpContext(8180);
}

namespace {
// The text page serves several types, so its topic depends on the type as well: "tsASCII" gives
// 8157 for aeCSV and 8156 otherwise. Other pages are looked up by name, and a name that is not in
// the table falls back to 8100, the topic of the whole wizard.
int ExportOptionsHelpTopic(const QString &subPage, int exportType) {
  static const std::pair<const char *, int> topics[] = {
      {"tsXLS", 8151},  {"tsMDB", 8152}, {"tsRTF", 8153},  {"tsHTML", 8154},
      {"tsPDF", 8155},  {"tsXML", 8158}, {"tsDocx", 8159}, {"tsODS", 8159},
      {"tsXlsx", 8160}, {"tsODT", 8160}, {"tsDBF", 8150}};
  if (subPage == QLatin1String("tsASCII"))
    return exportType == aeCSV ? 8157 : 8156;
  for (const auto &[page, topic] : topics)
    if (subPage == QLatin1String(page))
      return topic;
  return 8100;
}
} // namespace

// Finds an option page by its object name; null for an empty or unknown name, which
// ExportTypeChanged takes as "no options step". The empty name is stopped early because findChild
// given a null name matches any page.
TExportOptionsPage *TfmCustomExport::OptionsPage(const QString &name) const {
  if (name.isEmpty())
    return nullptr;
  // Looks only at the stack's direct children, so a control nested inside a page cannot be taken
  // for the page.
  return FpcExportTypeOptions->findChild<TExportOptionsPage *>(name, Qt::FindDirectChildrenOnly);
}

int TfmCustomExport::FormatIndex() const {
  return FExportEngine->ExportType();
}

// Ignores a value that is no export type and keeps the current format. A valid value refreshes the
// pages even when it equals the current one; LoadTemplate depends on that.
void TfmCustomExport::SetFormatIndex(int value) {
  if (!IsValidExportType(value))
    return;
  FExportEngine->SetExportType(TAllowedExport(value));
  ExportTypeChanged();
}

// Brings tabs, captions, help topics and the boolean edits in line with the engine's current type.
// ExportPagesFor supplies the rules; this method only applies them, so it may be called again at
// any time after BuildPages.
void TfmCustomExport::ExportTypeChanged() {
  const TExportPagesState s = ExportPagesFor(FormatIndex());
  // A format whose page is not part of the program yet runs with its
  // defaults and shows no options step.
  TExportOptionsPage *page = s.OptionsPage ? OptionsPage(s.SubPage) : nullptr;
  FtsExportTypeOptions->SetTabVisible(page != nullptr);
  FtsFormats->SetTabVisible(s.FormatsPage);
  FtsHeaderFooter->SetTabVisible(s.HeaderFooterPage);
  if (page) {
    FpcExportTypeOptions->setCurrentWidget(page);
    // One page can serve more than one type, so it is told which type it now stands for.
    page->TypeChanged(FormatIndex());
    SetPageInfoItem(FtsExportTypeOptions->PageIndex(),
                    GetMessageStringFmt(QStringLiteral("sExportTypeOptions"),
                                        QStringLiteral("Customize %s export options."),
                                        {s.DisplayName}));
    FtsExportTypeOptions->SetHelpContext(ExportOptionsHelpTopic(s.SubPage, FormatIndex()));
    UpdateHelpContext();
  }
  // Rows 6 and 7 of kFormats are the texts for true and false, which matter only to formats that
  // write booleans through them.
  for (int i : {6, 7}) {
    FFormatEdits[i]->setEnabled(s.BooleanFormats);
    FFormatLabels[i]->setEnabled(s.BooleanFormats);
  }
  // Comes last, because the steps that can be reached depend on the tabs shown or hidden above.
  UpdateButtons();
}

// Loads the controls from the engine. With FromEngine false, formats the user changed in the
// settings are first copied into the engine; with true, as after loading a template, the engine's
// formats stay as they are.
void TfmCustomExport::FillControlsFromEngine(bool FromEngine) {
  // Setting the check boxes, counts and memos below fires their change signals. The lock keeps
  // those handlers from writing to the engine while it is still being read.
  FIsPropertiesChangeLocked = true;
  TExportOptions *o = FExportEngine->Options();
  FcbShowFile->setChecked(o->ShowFile());
  FcbPrintFile->setChecked(o->PrintFile());
  FcbExportEmpty->setChecked(o->ExportEmpty());
  FseSkipCount->setValue(o->SkipRecCount());
  FseExportCount->setValue(o->ExportRecCount());
  (o->ExportMode() == exmNumber ? FraExportOnly : FraExportAll)->setChecked(true);
  // A new export starts from the formats the user set on the Data Export
  // page; one left at its default there keeps the engine's own (numbers then
  // go exactly).
  if (TBaseDataExportOptions *settings = ExportSettings(); settings && !FromEngine) {
    // A freshly built options object supplies the defaults. Both sides are read through the
    // property names in kFormatProperties and compared as text, so a misspelt name would give two
    // empty strings and the user's format would be skipped silently.
    const TBaseDataExportOptions defaults;
    for (int i = 0; i < 9; ++i) {
      const QString set = settings->property(kFormatProperties[i]).toString();
      if (set != defaults.property(kFormatProperties[i]).toString())
        SetFormatValue(FExportEngine->Formats(), i, set);
    }
  }
  for (int i = 0; i < 9; ++i)
    FFormatEdits[i]->setText(FormatValue(FExportEngine->Formats(), i));
  FmmHeader->setPlainText(FExportEngine->Header().join(QLatin1Char('\n')));
  FmmFooter->setPlainText(FExportEngine->Footer().join(QLatin1Char('\n')));
  for (int i = 0; i < FpcExportTypeOptions->count(); ++i)
    if (auto *page = qobject_cast<TExportOptionsPage *>(FpcExportTypeOptions->widget(i)))
      page->FillFromEngine();
  // Released before the call below, which then also stores the export mode. The call is needed
  // even so: a radio button that was already checked emits no signal, and the count's enabled
  // state would stay stale.
  FIsPropertiesChangeLocked = false;
  raExportAllClick();
}

// The record count can be edited only with "Export only" chosen. The enabled state follows the
// radio buttons even under the lock; the engine's mode is written only outside it.
void TfmCustomExport::raExportAllClick() {
  const bool only = FraExportOnly->isChecked();
  FseExportCount->setEnabled(only);
  FlaExportCount->setEnabled(only);
  if (!FIsPropertiesChangeLocked)
    FExportEngine->Options()->SetExportMode(only ? exmNumber : exmAll);
}

// Puts the edited text into the engine at once. With AutoSaveFormat on, it goes into the user's
// settings too, where FillControlsFromEngine(false) picks it up for the next wizard.
void TfmCustomExport::FormatEdited(int index) {
  if (FIsPropertiesChangeLocked)
    return;
  SetFormatValue(FExportEngine->Formats(), index, FFormatEdits[index]->text());
  // The next export's default, when the options say so.
  if (TBaseDataExportOptions *settings = ExportSettings(); settings && settings->AutoSaveFormat())
    settings->setProperty(kFormatProperties[index], FFormatEdits[index]->text());
}

// Stores the separator in the engine only; unlike FormatEdited, it does not touch the user's
// settings.
void TfmCustomExport::SeparatorEdited(int index) {
  if (FIsPropertiesChangeLocked)
    return;
  const QChar c = SeparatorFromText(FSeparatorEdits[index]->text());
  TExportFormats *f = FExportEngine->Formats();
  switch (index) {
  case 0:
    f->SetDecimalSeparator(c);
    break;
  case 1:
    f->SetThousandSeparator(c);
    break;
  case 2:
    f->SetDateSeparator(c);
    break;
  default:
    f->SetTimeSeparator(c);
    break;
  }
}

// With a database whose alias is "Sales" the caption reads "Export Data Wizard - [Sales]"; without
// a database the bracketed part is left out.
void TfmCustomExport::GetWizardCaption(QString &caption) const {
  caption = ExportMessage("sExportDataWizard", "Export Data Wizard");
  if (ManagerDatabase())
    caption += QStringLiteral(" - [") + ManagerDatabase()->Alias() + QLatin1Char(']');
}

// The key comes from the server kind, so template lists can differ between kinds; it is empty when
// there is none.
void TfmCustomExport::GetTemplateListKey(QString &key) const {
  key = GetServerKind() ? GetServerKind()->GetExportDataKey() : QString();
}

// The order matters: the engine is loaded first, then the controls are filled from it, with true
// so that the user's default formats do not replace those of the template. The last call sets the
// type the engine already has, to make the pages follow it.
void TfmCustomExport::LoadTemplate(const QString &fileName) {
  FExportEngine->LoadTemplateFile(fileName);
  FillControlsFromEngine(true);
  SetFormatIndex(FormatIndex());
}

// The base class has its turn first, then the engine writes to the same file name. The engine
// reports failure by returning false, which becomes an exception here so that the caller cannot
// miss it.
void TfmCustomExport::SaveTemplate(const QString &fileName) {
  TfmThreadedWizard::SaveTemplate(fileName);
  if (!FExportEngine->SaveTemplateFile(fileName))
    throw Exception(GetMessageStringFmt(QStringLiteral("sCannotWriteFile"),
                                        QStringLiteral("Cannot write the file %s"), {fileName}));
}

// Lets the server kind open the dataset, since it can pick the recordset by number; without a
// server kind the number is ignored. The export thread calls this through OpenExportDataSet, so it
// must not touch widgets.
void TfmCustomExport::OpenDataSet(TDataSet *DataSet, int RecordsetNumber) {
  if (TBaseServer *server = GetServerKind())
    server->OpenDataSet(DataSet, RecordsetNumber);
  else
    DataSet->Open();
}

TWizardThread *TfmCustomExport::CreateWizardThread() {
  // The spreadsheet page edits copies of its field and part formats: the
  // run takes them now.
  if (auto *xls = qobject_cast<TExportXLSPage *>(OptionsPage(QStringLiteral("tsXLS"))))
    xls->StoreOptionFormats();
  // Each run starts with an empty log and counts: a run that fails before
  // its first record does not end with the counts of the one before.
  if (FProgressFrame)
    FProgressFrame->ResetProgress();
  // Created last: its constructor assigns the wizard's engine to its own, so formats stored after
  // this point would not reach the run.
  return new TExportDataThread(this, FProgressFrame);
}

// --- TExportDataThread ------------------------------------------------------

TExportDataThread::TExportDataThread(TfmCustomExport *Wizard, QObject *ProgressWindow)
    : TWizardThread(Wizard, ProgressWindow), FWizardForm(Wizard),
      FExportEngine(std::make_unique<TExportEngine>()),
      FProgressBalancer(std::make_unique<TProgressBalancer>()) {
  // The run has an engine of its own, so the wizard and the thread do not share one while records
  // are written.
  FExportEngine->Assign(Wizard->ExportEngine());
  // Qt lets an object be moved only from the thread it currently belongs to, so this happens here
  // in the constructor and not in Execute.
  FExportEngine->moveToThread(this);
  BindEvents();
  FFromPreparedData = Wizard->FromPreparedData();
  FRecordsetNumber = Wizard->RecordsetNumber();
  if (FFromPreparedData) {
    // Prepared rows are borrowed from the wizard's engine and not owned. They have to stay alive,
    // and unused by others, until the run ends.
    FDataset = Wizard->ExportEngine()->DataSet();
  } else {
    // A session of the run's own: a copy of the wizard's registration.
    SetManagerDatabase(Wizard->ManagerDatabase());
    // The SQL text is fetched while the thread is being constructed, so Execute need not ask the
    // wizard's controls for it.
    Wizard->GetSourceSQL(false, FSQL);
  }
}

// Destroying a QThread that still runs is a fatal error, and Execute uses this object's members. A
// running export is therefore asked to stop and waited for.
TExportDataThread::~TExportDataThread() {
  if (isRunning()) {
    Terminate();
    WaitFor();
  }
}

// Execute runs outside the main thread, where widgets must not be touched, so progress goes out as
// window messages. The code tells the kind: 3 is a skipped record, 4 a number of exported ones, 10
// a failure with its text, 8 the end of the run.
void TExportDataThread::Progress(int code, qintptr value, const QString &text) {
  PostWindowMessage(ProgressHWND(), wmExportProgress, code, value, text);
}

// Connects the engine's callbacks to progress messages and to pause and stop. They are called
// while DoExport runs, thus on the export thread.
void TExportDataThread::BindEvents() {
  FExportEngine->OnBeginExport = [this](TOutfeed4 *) {
    FProgressBalancer->Init();
    Progress(1);
  };
  FExportEngine->OnSkippedRecord = [this](TOutfeed4 *sender, int) {
    Progress(3);
    AfterRecord(sender);
  };
  FExportEngine->OnExportedRecord = [this](TOutfeed4 *sender, int recNo) {
    // Exported records are reported in batches, as a message for each would flood the main thread.
    // Code 4 carries the records since the last report, and flushing restarts that count, so the
    // receiver has to add the values up.
    if (FProgressBalancer->IsNeedNotify(recNo + 1)) {
      Progress(4, FProgressBalancer->GetPendingCount());
      FProgressBalancer->FlushPending();
    }
    AfterRecord(sender);
  };
  // Tells the engine whether it may go on: yes, unless the thread was asked to terminate.
  FExportEngine->OnStopExport = [this](TOutfeed4 *, bool &canContinue) {
    Progress(7);
    canContinue = !Terminated();
  };
  FExportEngine->OnEndExport = [this](TOutfeed4 *) {
    // Sends the last, incomplete batch before the end message. If reports went out after 100 and
    // 200 of 250 records, the remaining 50 are sent here; without this the total would end short.
    if (FProgressBalancer->GetPendingCount() > 0) {
      Progress(4, FProgressBalancer->GetPendingCount());
      FProgressBalancer->FlushPending();
    }
    Progress(11);
  };
}

// Called after each record, exported or skipped. The pause comes before the test, so a stop
// requested during a pause takes effect before the next record.
void TExportDataThread::AfterRecord(TOutfeed4 *Sender) {
  PauseIfNeed();
  if (Terminated())
    Sender->Abort();
}

void TExportDataThread::OpenExportDataSet(TDataSet *DataSet, int RecordsetNumber) {
  FWizardForm->OpenDataSet(DataSet, RecordsetNumber);
}

// Opens the source unless rows were prepared, exports, then cleans up on one path for success and
// failure alike. An exception is caught inside and turned into message 10, so the steps after the
// catch block still run.
void TExportDataThread::Execute() {
  TManagerDatabase *database = ManagerDatabase();
  std::unique_ptr<TDataSet> owned;
  bool locked = false;
  try {
    if (!FFromPreparedData) {
      if (!database)
        throw Exception(
            ExportMessage("sNoDatabaseToExport", "There is no database to export from."));
      // A login dialog cannot be shown from this thread, so prompting is switched off before
      // connecting.
      database->SetLoginPrompt(false);
      if (!database->Active())
        database->Connect();
      database->LockDatabase();
      // Set only once the lock is held: if LockDatabase throws, the cleanup does not unlock what
      // was never locked.
      locked = true;
      // The pointer in owned deletes the dataset, while FDataset merely refers to it. For prepared
      // rows owned stays empty, so the reset at the end leaves the wizard's dataset alone.
      owned.reset(FWizardForm->CreateSourceDataSet(database, FSQL, FExportEngine.get()));
      FDataset = owned.get();
      if (!FDataset)
        throw Exception(ExportMessage("sNoExportDataSet", "The data to export cannot be read."));
      OpenExportDataSet(FDataset, FRecordsetNumber);
    }
    FExportEngine->SetDataSet(FDataset);
    FExportEngine->DoExport();
    // This and the checks below report what the finished export cut or left out, each under its
    // own code and only when the count is above zero. An export that throws skips them.
    if (const int cut = FExportEngine->CutTexts(); cut > 0)
      Progress(12, cut);
    if (const int rows = FExportEngine->UnshownSheetRows(); rows > 0)
      Progress(13, rows);
    if (const int dates = FExportEngine->DatesLeftOut(); dates > 0)
      Progress(14, dates);
    if (const int missed = FExportEngine->PdfMissedCharacters(); missed > 0)
      Progress(15, missed);
    if (const int cut = FExportEngine->DBFCutTexts(); cut > 0)
      Progress(16, cut);
  } catch (...) {
    FWizardForm->SetFinishedWithErrors(true);
    Progress(10, 0,
             GetMessageStringFmt(QStringLiteral("sFailedEx"), QStringLiteral("Failed: %s"),
                                 {ExceptionMessage(std::current_exception())}));
  }
  // The engine lets go of the dataset before it is deleted, so it keeps no dangling pointer; the
  // dataset in turn goes before the connection it reads from is closed.
  FExportEngine->SetDataSet(nullptr);
  owned.reset();
  FDataset = nullptr;
  // Sent after success and failure alike, so a receiver cannot take it as a sign of success.
  Progress(8);
  if (locked)
    database->UnlockDatabase();
  // The null test covers runs on prepared rows, for which the constructor sets no database. A
  // session that is open is closed here, after the unlock.
  if (database && database->Active())
    database->Disconnect();
}
