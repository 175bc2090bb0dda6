/*
 * Checks the option pages of the data export wizard at three depths: pure rule functions, the
 * pages inside a wizard without a database, and exports that write files from a MySQL table. The
 * first fixture installs process-wide objects (settings, shell settings, class factory), which its
 * teardown takes back in a fixed order. Tests drive real widgets found by object name, then read
 * the exporter options behind the engine to see that the edit arrived. Pages expose callbacks such
 * as OnChooseColor, OnChooseFile and OnConfirm, and the tests put lambdas there so that no modal
 * dialog blocks the run. The live fixture adds a scratch table, runs the wizard's worker thread to
 * its end and hands back the written bytes, which are compared directly, replayed on the server or
 * converted by LibreOffice.
 */
#include "wizards/export/ExportOptionsPages.h"

#include "appcore/MyAppSettings.h"
#include "appcore/MyClassFactory.h"
#include "appcore/MyServer.h"
#include "exportlib/formats/Outfeed4ASCII.h"
#include "exportlib/formats/Outfeed4HTML.h"
#include "exportlib/formats/Outfeed4Docx.h"
#include "exportlib/core/Outfeed4IniFiles.h"
#include "exportlib/xls/Outfeed4XLS.h"
#include "foundation/forms/krDialogs.h"
#include "exportlib/formats/Outfeed4ODS.h"
#include "exportlib/formats/Outfeed4ODT.h"
#include "exportlib/formats/Outfeed4PDF.h"
#include "exportlib/formats/Outfeed4RTF.h"
#include "exportlib/formats/Outfeed4Xlsx.h"
#include "tests/exportlib/LibreOfficeReader.h"
#include "exportlib/formats/Outfeed4XML.h"
#include "metadata/MySQLMetaDatabase.h"
#include "platform/rtl/IniFiles.h"
#include "platform/ui/PageControl.h"
#include "shell/AppHelp.h"
#include "shell/AppShellSettings.h"
#include "shell/ShellHooks.h"
#include "tests/support/SettingsTestSupport.h"
#include "tests/support/TestServer.h"
#include "tests/support/WindowShots.h"
#include "tests/wizards/export/ScriptReplay.h"
#include "wizards/export/DataExportFunx.h"
#include "wizards/export/ExportEngine.h"
#include "wizards/export/ExportHTMLOptionsPage.h"
#include "wizards/export/ExportOptionsPageRules.h"
#include "wizards/export/ExportPDFOptionsPage.h"
#include "wizards/export/ExportRTFStylePage.h"
#include "wizards/export/ExportCheckColorFm.h"
#include "wizards/export/ExportFontStyleFm.h"
#include "wizards/export/ExportODFStylePages.h"
#include "wizards/export/ExportOfficeStylePage.h"
#include "wizards/export/ExportProgressFm.h"
#include "wizards/export/MyDataExportF.h"
#include "tests/support/WaitUntil.h"

#include <QAbstractButton>
#include <QApplication>
#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QElapsedTimer>
#include <QFile>
#include <QFileDialog>
#include <QMap>
#include <QGroupBox>
#include <QLineEdit>
#include <QStyleOptionFrame>
#include <QPointer>
#include <QProcess>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpression>
#include <QSpinBox>
#include <QStackedWidget>
#include <QTemporaryDir>
#include <QStringListModel>
#include <QTabWidget>
#include <QToolButton>
#include <QFontComboBox>
#include <QTest>
#include <QXmlStreamReader>
#include <QThread>
#include <QDir>
#include <QEnterEvent>
#include <QLabel>
#include <QListView>
#include <QLocale>

#include <gtest/gtest.h>

#include <functional>

// Lets googletest print a QString as quoted text in failure messages. googletest finds PrintTo by
// argument-dependent lookup, so the function has to stand in QString's own namespace, the global
// one. Moved into the anonymous namespace below, it would no longer be found for comparisons made
// inside googletest.
inline void PrintTo(const QString &s, std::ostream *os) {
  *os << '"' << s.toStdString() << '"';
}

namespace {

using tessaly::test::WaitUntil;

// Looks a widget up by type and object name through the whole child tree, hidden pages included,
// so a test can set a control whose page isn't shown. A missing name is recorded with EXPECT only
// and the null pointer is still returned; a caller that dereferences it at once then crashes, with
// the name already in the log.
template <class T> T *Control(QWidget *w, const char *name) {
  T *control = w->findChild<T *>(QLatin1String(name));
  EXPECT_TRUE(control) << name;
  return control;
}

// --- rules --------------------------------------------------------------------

TEST(ExportOptionsRules, TypedTextsBecomeTheCharactersTheExporterStores) {
  struct Case {
    const char *Text;
    int Delimiter;
    int Quote;
  };
  // Each row gives the typed text, then the delimiter and the quote character made from it, with 0
  // for no character. Names such as tab and space are understood for the delimiter alone, in
  // either letter case. A code works for both: #59 is character 59, the semicolon, and #9 gives 9
  // twice. Two characters (;;) or a code without a number (#x) give 0.
  const Case cases[] = {{"tab", 9, 0},     {"TAB", 9, 0}, {"Space", 32, 0}, {"#59", ';', ';'},
                        {";;", 0, 0},      {"", 0, 0},    {",", ',', ','},  {"#x", 0, 0},
                        {"'", '\'', '\''}, {"#9", 9, 9}};
  for (const Case &c : cases) {
    SCOPED_TRACE(c.Text);
    // The result is compared as a number, so a control character like 9 shows up readably in a
    // failure and an absent character is simply 0.
    EXPECT_EQ(CSVDelimiterFromText(QLatin1String(c.Text)).unicode(), c.Delimiter);
    EXPECT_EQ(CSVQuoteFromText(QLatin1String(c.Text)).unicode(), c.Quote);
  }
  // The second argument is the terminator in force. Empty text hands it back, here $, so clearing
  // the field can't leave statements without an end; longer text counts by its first character, so
  // /x gives /.
  EXPECT_EQ(StatementTermFromText(QString(), QLatin1Char('$')), QLatin1Char('$'));
  EXPECT_EQ(StatementTermFromText(QStringLiteral("/x"), QLatin1Char(';')), QLatin1Char('/'));
  // The quote box is of use as soon as one of the two quoting flags is set; with both off there is
  // nothing to quote by choice.
  EXPECT_FALSE(CSVQuoteEnabled(false, false));
  EXPECT_TRUE(CSVQuoteEnabled(false, true));
  // The argument is the index in the document type list: the first entry takes no schema, the
  // second does.
  EXPECT_FALSE(XMLSchemaEnabled(0));
  EXPECT_TRUE(XMLSchemaEnabled(1));
}

TEST(ExportOptionsRules, MultiFileControlsFollowTheirBoxes) {
  struct Case {
    bool Multi, Index, Top, Bottom;
    bool Max, Prefix, IndexLink, PageLinks;
  };
  // The first four columns are the boxes as set, the last four the controls expected to be
  // enabled. Row one has the other boxes on but multi-file off, and everything stays off. Row
  // three has an index but no navigation bar, so the prefix is usable while the index link, which
  // needs a bar to stand in, is not. Row five has a bar without an index, which leaves just the
  // page links.
  const Case cases[] = {
      {false, true, true, true, false, false, false, false},
      {true, false, false, false, true, false, false, false},
      {true, true, false, false, true, true, false, false},
      {true, true, false, true, true, true, true, true},
      {true, false, true, false, true, false, false, true},
  };
  for (const Case &c : cases) {
    const THTMLMultiFileState s = HTMLMultiFileStateFor(c.Multi, c.Index, c.Top, c.Bottom);
    EXPECT_EQ(s.MaxRecords, c.Max);
    // The index box and the navigation boxes depend on the multi-file box alone, so they are
    // compared with the input itself and need no column in the table.
    EXPECT_EQ(s.GenerateIndex, c.Multi);
    EXPECT_EQ(s.Navigation, c.Multi);
    EXPECT_EQ(s.Prefix, c.Prefix);
    EXPECT_EQ(s.IndexLink, c.IndexLink);
    EXPECT_EQ(s.PageLinks, c.PageLinks);
  }
}

TEST(ExportOptionsRules, PDFSampleLookAndNumberPlaces) {
  struct Case {
    const char *Name;
    const char *Family;
    bool Bold, Italic;
  };
  // The names are those of the standard PDF fonts, which the sample on the page imitates with a
  // screen family. Style words are split off the name: Courier Bold Oblique becomes Courier New,
  // bold and italic, with Oblique and Italic counting alike. Zapf Dingbats has no counterpart here
  // and is shown in Arial.
  const Case cases[] = {{"Courier Bold Oblique", "Courier New", true, true},
                        {"Helvetica", "Arial", false, false},
                        {"Times Italic", "Times New Roman", false, true},
                        {"Symbol", "Symbol", false, false},
                        {"Zapf Dingbats", "Arial", false, false},
                        {"Helvetica Bold", "Arial", true, false}};
  for (const Case &c : cases) {
    const TPDFFontSampleLook look = PDFFontSampleLook(QLatin1String(c.Name));
    EXPECT_EQ(look.Family, QLatin1String(c.Family)) << c.Name;
    EXPECT_EQ(look.Bold, c.Bold) << c.Name;
    EXPECT_EQ(look.Italic, c.Italic) << c.Name;
  }
  // The argument is the index of the unit list. The first unit is shown with two decimals, the
  // other two as whole numbers.
  EXPECT_EQ(PDFUnitDecimals(0), 2);
  EXPECT_EQ(PDFUnitDecimals(1), 0);
  EXPECT_EQ(PDFUnitDecimals(2), 0);
}

// --- the pages in the wizard ----------------------------------------------------

class ExportPagesEnv : public ::testing::Test {
protected:
  // Builds what a wizard expects to find globally. The registry scope comes first, so the settings
  // objects made after it are created inside that scope. A class factory is made only when none is
  // installed yet, and the wizard class is registered in whichever one is then current.
  // SetAppSettings gets a plain pointer, so the object stays owned by the fixture.
  void SetUp() override {
    EnsureTestAppConsts();
    Registry = std::make_unique<TRegistryFileScope>();
    Server = std::make_unique<TMyServer>();
    if (!ClassFactory()) {
      Factory = std::make_unique<TMyClassFactory>();
      SetClassFactory(Factory.get());
    }
    MyClassFactory()->DataExportWizard.Register<TfmMyDataExport>();
    Settings = std::make_unique<TMyAppSettings>();
    SetAppSettings(Settings.get());
    SetShellSettings(std::make_unique<TAppShellSettings>());
  }
  // Removes leftovers in the opposite direction of SetUp: wizards first, since they use the
  // factory and the settings, then the registration, then the global pointers. The owned objects
  // themselves live until the fixture's members are destroyed after this returns.
  void TearDown() override {
    // The wizards are collected before the first one is deleted, and held by QPointer, because
    // deleting one may destroy another that belongs to it. Such a pointer turns null by itself and
    // is skipped below instead of being deleted twice.
    QList<QPointer<TfmCustomExport>> wizards;
    for (QWidget *w : QApplication::topLevelWidgets())
      if (auto *wizard = qobject_cast<TfmCustomExport *>(w))
        wizards << wizard;
    for (const QPointer<TfmCustomExport> &wizard : wizards)
      if (wizard) {
        // Waiting comes before the delete, so that a running export thread isn't left working on a
        // destroyed wizard.
        wizard->WaitThread();
        delete wizard.data();
      }
    // Goes through MyClassFactory(), so it has to run while the factory is still installed; the
    // two calls below take the globals away.
    MyClassFactory()->DataExportWizard.Unregister();
    SetAppSettings(nullptr);
    // A non-null Factory means SetUp installed it. A factory that was there before the test stays
    // installed.
    if (Factory)
      SetClassFactory(nullptr);
  }
  // Members are destroyed in reverse order of declaration, so the settings go first and the
  // registry scope last. Reordering these lines would let the scope end while objects created
  // under it still live.
  std::unique_ptr<TRegistryFileScope> Registry;
  std::unique_ptr<TMyServer> Server;
  // Stays null when a class factory was already installed at SetUp; TearDown reads that as a sign
  // to leave the global alone.
  std::unique_ptr<TMyClassFactory> Factory;
  std::unique_ptr<TMyAppSettings> Settings;
};

// Walks the options step without showing the wizard: which page a format brings, then how the
// boxes of the CSV, XML and SQL pages act on each other and on the engine's options.
TEST_F(ExportPagesEnv, EachTypeShowsItsPageAndTheBoxesEnableEachOther) {
  auto w = std::make_unique<TfmMyDataExport>();
  TExportEngine *e = w->ExportEngine();
  struct PageCase {
    TAllowedExport Type;
    const char *Page; // empty: no options step
  };
  // Several formats share one page: TXT and CSV use tsASCII, MDB and ACCDB use tsMDB, RTF and DOC
  // use tsRTF. DIF has no options, which the empty name stands for.
  const PageCase pages[] = {{aeTXT, "tsASCII"}, {aeCSV, "tsASCII"}, {aeXML, "tsXML"},
                            {aeSQL, "tsSQL"},   {aeMDB, "tsMDB"},   {aeACCDB, "tsMDB"},
                            {aeODS, "tsODS"},   {aeODT, "tsODT"},   {aeRTF, "tsRTF"},
                            {aeDOC, "tsRTF"},   {aeDBF, "tsDBF"},   {aeDIF, ""}};
  for (const PageCase &c : pages) {
    SCOPED_TRACE(int(c.Type));
    w->SetFormatIndex(c.Type);
    // Tests the first character, which is the terminating zero for an empty name. For DIF the
    // step's tab must be hidden, and the current page is then not looked at.
    const bool shown = *c.Page != 0;
    EXPECT_EQ(w->tsExportTypeOptions()->TabVisible(), shown);
    if (shown) {
      EXPECT_EQ(w->pcExportTypeOptions()->currentWidget()->objectName(), QLatin1String(c.Page));
    }
  }

  // TXT and CSV share the page, each with its own group.
  auto *ascii = static_cast<TExportASCIIPage *>(w->OptionsPage(QStringLiteral("tsASCII")));
  // The groups are asked with isVisibleTo, relative to the page, because the wizard is never shown
  // here and plain isVisible would be false for both groups.
  w->SetFormatIndex(aeCSV);
  EXPECT_TRUE(ascii->gbCSVOptions()->isVisibleTo(ascii));
  EXPECT_FALSE(ascii->gbTXTOptions()->isVisibleTo(ascii));
  w->SetFormatIndex(aeTXT);
  EXPECT_FALSE(ascii->gbCSVOptions()->isVisibleTo(ascii));
  EXPECT_TRUE(ascii->gbTXTOptions()->isVisibleTo(ascii));

  auto *comma = Control<QComboBox>(w.get(), "cbCSVComma");
  auto *quote = Control<QComboBox>(w.get(), "cbCSVQuote");
  struct TextCase {
    const char *Typed;
    int Stored;
  };
  // The edit text is changed without leaving the field, and the option is read straight
  // afterwards, so the page has to store while the text changes. An unusable text like ;; stores
  // the null character instead of keeping the previous one.
  for (const TextCase &c : {TextCase{"tab", 9}, {"#59", ';'}, {";;", 0}, {"SPACE", 32}}) {
    comma->setEditText(QLatin1String(c.Typed));
    EXPECT_EQ(e->ASCIIOptions()->CSVComma().unicode(), c.Stored) << c.Typed;
  }
  quote->setEditText(QStringLiteral("'"));
  EXPECT_EQ(e->ASCIIOptions()->CSVQuote(), QLatin1Char('\''));
  auto *strings = Control<QCheckBox>(w.get(), "chCSVQuoteStrings");
  auto *captions = Control<QCheckBox>(w.get(), "chCSVQuoteCaptions");
  // Both quoting boxes are switched off to reach the single state in which the quote list is
  // disabled. Turning the caption box on alone is enough to enable it again.
  strings->setChecked(false);
  captions->setChecked(false);
  EXPECT_FALSE(quote->isEnabled());
  EXPECT_FALSE(e->ASCIIOptions()->CSVQuoteStrings());
  captions->setChecked(true);
  EXPECT_TRUE(quote->isEnabled());
  EXPECT_TRUE(e->ASCIIOptions()->CSVQuoteCaptions());

  // XML: only the Access type takes a schema; going back keeps the flag.
  auto *type = Control<QComboBox>(w.get(), "cbXMLType");
  auto *schema = Control<QCheckBox>(w.get(), "chXMLExportXSDSchema");
  EXPECT_FALSE(schema->isEnabled());
  type->setCurrentIndex(1);
  EXPECT_TRUE(schema->isEnabled());
  EXPECT_EQ(e->XMLExport()->Options()->DocumentType(), xtAccess);
  // The flag is set while the Access type is chosen and must survive the return to the first type:
  // the box is greyed out, yet the stored option stays true, so going to Access again finds the
  // earlier choice.
  schema->setChecked(true);
  type->setCurrentIndex(0);
  EXPECT_FALSE(schema->isEnabled());
  EXPECT_TRUE(e->XMLExport()->Options()->ExportXSDSchema());

  // SQL: the wizard's table name; an empty terminator keeps the old one.
  EXPECT_EQ(Control<QLineEdit>(w.get(), "edSQLTableName")->text(), QStringLiteral("EXPORT_TABLE"));
  auto *term = Control<QLineEdit>(w.get(), "edSQLStatementTerm");
  term->setText(QStringLiteral("$"));
  EXPECT_EQ(e->SQLOptions()->StatementTerm(), QLatin1Char('$'));
  // Clearing the field leaves the $ typed a moment ago in the options, the same rule
  // StatementTermFromText is tested for above.
  term->clear();
  EXPECT_EQ(e->SQLOptions()->StatementTerm(), QLatin1Char('$'));
}

// Presses the Help button on each wizard step and on the options page of each format listed, and
// checks the topic number that reaches the shell hook as well as that the number leads to a valid
// address.
TEST_F(ExportPagesEnv, HelpShowsTheTopicOfEachStepAndOfTheFormatsOptions) {
  TfmMyDataExport w;
  w.show();
  QList<int> shown;
  // The hook is global and the replacement captures the local list by reference, so the old one is
  // kept here and put back at the end of the test; otherwise a later Help click would write into a
  // list that no longer exists.
  const auto previous = ShellHooks().ShowHelp;
  ShellHooks().ShowHelp = [&shown](int topic) { shown << topic; };
  // Activates a page, clicks Help and returns the topic. The list is cleared after the page
  // change, so only topics shown by the click count. With nothing shown, value(0) yields 0 instead
  // of reading past the end, and the test goes on to report a wrong topic.
  auto help = [&](TTabSheet *page) {
    w.pcWizard()->SetActivePage(page);
    shown.clear();
    w.buHelp()->click();
    EXPECT_EQ(shown.size(), 1);
    const int topic = shown.value(0);
    EXPECT_TRUE(HelpTopicAddress(topic).isValid()) << "no help page for " << topic;
    return topic;
  };
  // The format matters for the last entry of the table: the options step has no topic of its own
  // but takes the one of the chosen format, 8157 for CSV.
  w.SetFormatIndex(aeCSV);
  const std::pair<TTabSheet *, int> steps[] = {{w.tsBegin(), 8110},
                                               {w.tsFields(), 8120},
                                               {w.tsFormats(), 8130},
                                               {w.tsHeaderFooter(), 8140},
                                               {w.tsOptions(), 8170},
                                               {w.tsFinish(), 8180},
                                               {w.tsExportTypeOptions(), 8157}};
  for (const auto &[page, topic] : steps)
    EXPECT_EQ(help(page), topic) << page->objectName().toStdString();
  const std::pair<TAllowedExport, int> formats[] = {
      {aeXlsx, 8160}, {aeDocx, 8159}, {aeODS, 8159}, {aeODT, 8160}, {aeDBF, 8150},
      {aeTXT, 8156},  {aeCSV, 8157},  {aeRTF, 8153}, {aeDOC, 8153}, {aeHTML, 8154},
      {aePDF, 8155},  {aeXML, 8158},  {aeXLS, 8151}, {aeMDB, 8152}, {aeACCDB, 8152}};
  // The format is changed while the options step is still in use, so the topic has to be worked
  // out at the click and not when the step was entered. Some formats share a topic, such as RTF
  // with DOC and MDB with ACCDB.
  for (const auto &[type, topic] : formats) {
    w.SetFormatIndex(type);
    EXPECT_EQ(help(w.tsExportTypeOptions()), topic) << int(type);
  }
  ShellHooks().ShowHelp = previous;
}

// Sets values on the CSV, SQL, HTML and PDF pages, saves a template for each, and loads them into
// fresh wizards. Both the engine's options and the controls are checked, since a load that filled
// only one side would leave the page showing something other than what is exported.
TEST_F(ExportPagesEnv, PageValuesTravelThroughATemplate) {
  QTemporaryDir dir;
  const QString csvFile = dir.filePath(QStringLiteral("csv.exp"));
  const QString sqlFile = dir.filePath(QStringLiteral("sql.exp"));
  {
    // The wizard lives in its own block and is gone before a template is loaded, so the values
    // found later can only have come through the file.
    TfmMyDataExport w;
    w.SetFormatIndex(aeCSV);
    Control<QComboBox>(&w, "cbCSVComma")->setEditText(QStringLiteral("TAB"));
    Control<QComboBox>(&w, "cbCSVQuote")->setEditText(QStringLiteral("'"));
    Control<QCheckBox>(&w, "chCSVQuoteStrings")->setChecked(false);
    static_cast<TfmWizardWithTemplate &>(w).SaveTemplate(csvFile);
    // The same wizard goes on with another format; the CSV choices made above are already saved in
    // their own file.
    w.SetFormatIndex(aeSQL);
    Control<QLineEdit>(&w, "edSQLTableName")->setText(QStringLiteral("dest"));
    Control<QCheckBox>(&w, "chSQLCreateTable")->setChecked(true);
    Control<QSpinBox>(&w, "edSQLCommitRecCount")->setValue(50);
    Control<QLineEdit>(&w, "edSQLStatementTerm")->setText(QStringLiteral("$"));
    static_cast<TfmWizardWithTemplate &>(w).SaveTemplate(sqlFile);
  }
  const QString htmlFile = dir.filePath(QStringLiteral("html.exp"));
  const QString pdfFile = dir.filePath(QStringLiteral("pdf.exp"));
  double landscapeWidth = 0, marginTop = 0;
  {
    TfmMyDataExport w;
    w.SetFormatIndex(aeHTML);
    auto *html = static_cast<TExportHTMLPage *>(w.OptionsPage(QStringLiteral("tsHTML")));
    // Stands in for the colour dialog: the colour is changed through the reference, and returning
    // true means the user accepted it.
    html->OnChooseColor = [](QColor &color) {
      color = QColor(0x11, 0x22, 0x33);
      return true;
    };
    html->ClickArea(TExportHTMLPage::arOddRowBg);
    Control<QLineEdit>(&w, "edHTMLNextLinkTitle")->setText(QStringLiteral("Onwards"));
    Control<QCheckBox>(&w, "chHTMLNavigationOnTop")->setChecked(false);
    Control<QSpinBox>(&w, "edHTMLCellPadding")->setValue(9);
    Control<QCheckBox>(&w, "chHTMLBoolAsCheckBox")->setChecked(true);
    static_cast<TfmWizardWithTemplate &>(w).SaveTemplate(htmlFile);
    w.SetFormatIndex(aePDF);
    Control<QComboBox>(&w, "cbPDFPageUnits")->setCurrentIndex(1);
    Control<QComboBox>(&w, "cbPDFPageOrientation")->setCurrentIndex(1);
    auto *top = Control<QLineEdit>(&w, "edPDFPageMarginTop");
    // Setting the text from code doesn't emit editingFinished, which the margin field waits for
    // before it stores, so the signal is sent by hand. Without it the margin would keep its old
    // value.
    top->setText(QStringLiteral("33"));
    Q_EMIT top->editingFinished();
    auto *list = Control<QListView>(&w, "tlPDFFonts");
    // Row 2 of the font list is the data font, as the check of DataFont after loading shows. The
    // name and size set next go to the row that is current, so the row has to be chosen first.
    list->setCurrentIndex(list->model()->index(2, 0));
    // The enum value is used as a list index, which holds as long as the font list is filled in
    // the order of the enum.
    Control<QComboBox>(&w, "cbPDFFontName")->setCurrentIndex(int(poTimesBold));
    Control<QSpinBox>(&w, "edPDFFontSize")->setValue(13);
    // Width and margin are read back from the options after the units, the orientation and the
    // text were set, so the expected values are those really in force when the template is saved.
    TOutfeedPDFPageOptions &p = w.ExportEngine()->PDFExport()->Options().PageOptions;
    landscapeWidth = p.Width();
    marginTop = p.MarginTop();
    static_cast<TfmWizardWithTemplate &>(w).SaveTemplate(pdfFile);
  }
  {
    TfmMyDataExport w;
    ASSERT_TRUE(w.LoadTemplateFile(htmlFile));
    TOutfeed4HTML *h = w.ExportEngine()->HTMLExport();
    // A TColor keeps red in the low byte: QColor(0x11, 0x22, 0x33) becomes 0x332211.
    EXPECT_EQ(h->TableOptions()->OddRowBgColor, TColor(0x332211));
    // Changing a single colour makes the look a custom one, and the template has to remember that
    // too. Had it come back as a named look, that look's colours could replace the edited one.
    EXPECT_EQ(h->HTMLTemplate(), htCustom);
    EXPECT_EQ(Control<QLineEdit>(&w, "edHTMLNextLinkTitle")->text(), QStringLiteral("Onwards"));
    EXPECT_FALSE(Control<QCheckBox>(&w, "chHTMLNavigationOnTop")->isChecked());
    EXPECT_EQ(Control<QSpinBox>(&w, "edHTMLCellPadding")->value(), 9);
    EXPECT_TRUE(h->BoolAsCheckBox());
    EXPECT_EQ(Control<QFrame>(&w, "paHTMLOddRowBgColor_2")->palette().color(QPalette::Window),
              QColor(0x11, 0x22, 0x33));
    // Loaded over the HTML template in the same wizard, so switching the format by a template is
    // covered as well.
    ASSERT_TRUE(w.LoadTemplateFile(pdfFile));
    TPDFOptions &o = w.ExportEngine()->PDFExport()->Options();
    EXPECT_EQ(int(o.PageOptions.Units()), 1);
    EXPECT_EQ(o.PageOptions.Orientation(), poLandscape);
    // The comparison allows half a unit, here half a millimetre, for rounding on the way through
    // the file.
    EXPECT_NEAR(o.PageOptions.Width(), landscapeWidth, 0.5);
    EXPECT_NEAR(o.PageOptions.MarginTop(), marginTop, 0.5);
    EXPECT_EQ(o.DataFont.BaseFont, poTimesBold);
    EXPECT_EQ(o.DataFont.FontSize, 13);
    EXPECT_EQ(Control<QComboBox>(&w, "cbPDFPageOrientation")->currentIndex(), 1);
    // The expected text is made from the margin noted before saving, formatted for unit index 1,
    // so the field must show the loaded value in the loaded unit.
    EXPECT_EQ(Control<QLineEdit>(&w, "edPDFPageMarginTop")->text(), PDFNumberText(marginTop, 1));
  }
  TfmMyDataExport w;
  ASSERT_TRUE(w.LoadTemplateFile(csvFile));
  EXPECT_EQ(w.ExportEngine()->ExportType(), aeCSV);
  EXPECT_EQ(w.pcExportTypeOptions()->currentWidget()->objectName(), QStringLiteral("tsASCII"));
  // The word TAB was typed, but the template keeps the character, so after loading the list shows
  // the tab itself and not its name.
  EXPECT_EQ(Control<QComboBox>(&w, "cbCSVComma")->currentText(), QStringLiteral("\t"));
  EXPECT_EQ(Control<QComboBox>(&w, "cbCSVQuote")->currentText(), QStringLiteral("'"));
  EXPECT_FALSE(Control<QCheckBox>(&w, "chCSVQuoteStrings")->isChecked());
  EXPECT_EQ(w.ExportEngine()->ASCIIExport()->CSVComma(), QChar(9));
  ASSERT_TRUE(w.LoadTemplateFile(sqlFile));
  EXPECT_EQ(w.pcExportTypeOptions()->currentWidget()->objectName(), QStringLiteral("tsSQL"));
  EXPECT_EQ(Control<QLineEdit>(&w, "edSQLTableName")->text(), QStringLiteral("dest"));
  EXPECT_TRUE(Control<QCheckBox>(&w, "chSQLCreateTable")->isChecked());
  EXPECT_EQ(Control<QSpinBox>(&w, "edSQLCommitRecCount")->value(), 50);
  EXPECT_EQ(Control<QLineEdit>(&w, "edSQLStatementTerm")->text(), QStringLiteral("$"));
}

// The choices of a list are kept in a template by their names; a template
// written with their numbers, as earlier versions did, loads to the same
// settings through the wizard's Load Template.
TEST_F(ExportPagesEnv, TemplatesNameTheirChoicesAndOlderNumberedOnesStillLoad) {
  // One option with its place in the template, its two spellings and a way to read it back.
  // Expected and the result of Value are plain ints, so options of different enum types fit into
  // one table.
  struct Choice {
    const char *Section, *Key, *Number, *Name;
    int Expected;
    std::function<int(TExportEngine *)> Value;
  };
  // Returns the options by reference; the lambdas below copy this small helper, which captures
  // nothing itself.
  auto pdf = [](TExportEngine *e) -> TPDFOptions & { return e->PDFExport()->Options(); };
  // Number and Name are two spellings of the same value, and Expected is that value: PageFormat 4
  // and pfA5 must both end as pfA5. No entry uses 0, so a key that was ignored is less likely to
  // pass as a default.
  const Choice choices[] = {
      {"ExportOptions\\Options", "ExportMode", "1", "exmNumber", exmNumber,
       [](TExportEngine *e) { return int(e->Options()->ExportMode()); }},
      {"ExportOptions\\HTMLOptions", "HTMLTemplate", "7", "htOlive", htOlive,
       [](TExportEngine *e) { return int(e->HTMLExport()->HTMLTemplate()); }},
      {"ExportOptions\\HTMLOptions", "UsingCSS", "1", "usExternal", usExternal,
       [](TExportEngine *e) { return int(e->HTMLExport()->UsingCSS()); }},
      {"ExportOptions\\PDFOptions", "PageUnits", "1", "unMillimeter", Outfeed4Common::unMillimeter,
       [pdf](TExportEngine *e) { return int(pdf(e).PageOptions.Units()); }},
      {"ExportOptions\\PDFOptions", "PageFormat", "4", "pfA5", Outfeed4Common::pfA5,
       [pdf](TExportEngine *e) { return int(pdf(e).PageOptions.Format()); }},
      {"ExportOptions\\PDFOptions", "PageOrientation", "1", "poLandscape", poLandscape,
       [pdf](TExportEngine *e) { return int(pdf(e).PageOptions.Orientation()); }},
      {"ExportOptions\\PDFOptions", "DataBaseFont", "9", "poTimesBold", poTimesBold,
       [pdf](TExportEngine *e) { return int(pdf(e).DataFont.BaseFont); }},
      {"ExportOptions\\PDFOptions", "FooterFontEncoding", "2", "poMacRomanEncoding",
       poMacRomanEncoding, [pdf](TExportEngine *e) { return int(pdf(e).FooterFont.FontEncoding); }},
      {"ExportOptions", "XLSStripType", "2", "xstRow", Outfeed4Xls::xstRow,
       [](TExportEngine *e) { return int(e->XLSStripType()); }},
  };
  QTemporaryDir dir;
  // Prepares the answer to the next file dialog. The hook selects the file and queues the accept,
  // so that it runs once the dialog's event loop is going. The call names QDialog::accept on
  // purpose: it goes past QFileDialog's own override, which would first check the selected name
  // and could ask about overwriting.
  auto choose = [](const QString &name) {
    SetDialogRunHook([name](QDialog *dialog) {
      if (auto *files = qobject_cast<QFileDialog *>(dialog))
        files->selectFile(name);
      QMetaObject::invokeMethod(
          dialog, [dialog] { dialog->QDialog::accept(); }, Qt::QueuedConnection);
    });
  };
  for (const bool byName : {false, true}) {
    SCOPED_TRACE(byName ? "names" : "numbers");
    // Options are grouped by section before the text is written, because several of them share one
    // and each section header should appear once. XLSStripType joins ExportType in the
    // ExportOptions section.
    QMap<QString, QStringList> sections;
    // The format is given by name in both rounds; what varies between the rounds is the spelling
    // of the options in the table.
    sections[QStringLiteral("ExportOptions")] << QStringLiteral("ExportType=aeHTML");
    for (const Choice &c : choices)
      sections[QLatin1String(c.Section)] << QStringLiteral("%1=%2").arg(
          QLatin1String(c.Key), QLatin1String(byName ? c.Name : c.Number));
    QByteArray text;
    for (auto it = sections.cbegin(); it != sections.cend(); ++it)
      text += ('[' + it.key() + "]\r\n" + it.value().join(QStringLiteral("\r\n")) + "\r\n\r\n")
                  .toUtf8();
    const QString file =
        dir.filePath(byName ? QStringLiteral("names.exp") : QStringLiteral("numbers.exp"));
    {
      // The inner block closes the file, which flushes it to disk, before the wizard opens it.
      QFile f(file);
      ASSERT_TRUE(f.open(QIODevice::WriteOnly));
      f.write(text);
    }
    TfmMyDataExport w;
    choose(file);
    w.aLoadTemplate()->trigger();
    // The hook is global, so it is removed as soon as the action returns; a later dialog would
    // otherwise be answered with this file name.
    SetDialogRunHook(nullptr);
    TExportEngine *e = w.ExportEngine();
    EXPECT_EQ(e->ExportType(), aeHTML);
    for (const Choice &c : choices)
      EXPECT_EQ(c.Value(e), c.Expected) << c.Key;
    // The loaded values must reach the controls as well: the radio buttons for exmNumber and
    // usExternal, and the template list, whose index equals the enum value.
    EXPECT_TRUE(Control<QRadioButton>(&w, "raExportOnly")->isChecked());
    EXPECT_TRUE(Control<QRadioButton>(&w, "raExternal")->isChecked());
    EXPECT_EQ(Control<QComboBox>(&w, "cbTemplate")->currentIndex(), int(htOlive));
  }
  // Saved from the wizard, the choices are written by their names: the PDF
  // options with a PDF export, the others with the HTML one.
  TfmMyDataExport w;
  // Starts from the file with numbers, so the names found in the saved files prove that saving
  // translates the values and doesn't copy the text that was loaded.
  choose(dir.filePath(QStringLiteral("numbers.exp")));
  w.aLoadTemplate()->trigger();
  // A saved template holds the page options of the format being exported, so two saves are needed
  // to see the whole table.
  for (const TAllowedExport type : {aeHTML, aePDF}) {
    w.SetFormatIndex(type);
    const QString saved = dir.filePath(QStringLiteral("saved%1.exp").arg(int(type)));
    choose(saved);
    w.aSaveTemplate()->trigger();
    SetDialogRunHook(nullptr);
    TMemIniFile ini(saved);
    for (const Choice &c : choices) {
      // True for the PDF options. Comparing it with the format keeps the PDF rows for the PDF file
      // and the remaining rows for the HTML file; rows that don't belong to the file are skipped.
      const bool pdfOption = QLatin1String(c.Section).endsWith(QLatin1String("PDFOptions"));
      if (pdfOption == (type == aePDF)) {
        // The default is an empty string, so a key missing from the file fails the comparison
        // instead of passing unseen.
        EXPECT_EQ(ini.ReadString(QLatin1String(c.Section), QLatin1String(c.Key), QString()),
                  QLatin1String(c.Name))
            << c.Key;
      }
    }
  }
}

TEST_F(ExportPagesEnv, EveryOptionsPageShowsItsTextsUncut) {
  TfmMyDataExport w;
  // Whether a text fits depends on real geometry, so the wizard gets its default size and is shown
  // before anything is measured.
  w.resize(w.GetDefaultWidth(), w.GetDefaultHeight());
  w.show();
  w.pcWizard()->SetActivePage(w.tsExportTypeOptions());
  for (TAllowedExport type : {aeTXT, aeCSV, aeXML, aeSQL, aeMDB}) {
    w.SetFormatIndex(type);
    w.pcWizard()->SetActivePage(w.tsExportTypeOptions());
    // Lets pending layout and show events run; measured earlier, the widgets could still have the
    // sizes of the previous page.
    QCoreApplication::processEvents();
    SCOPED_TRACE(int(type));
    // Compared with an empty list rather than tested for emptiness, so that a failure prints the
    // texts that were cut.
    EXPECT_EQ(ClippedTexts(&w), QStringList());
    Shoot(&w, QStringLiteral("export-options-%1").arg(int(type)));
  }
}

// Clicks areas of the HTML preview and follows the colour into the options and back. The wizard is
// shown and laid out because the clicks are sent to real positions inside the widgets.
TEST_F(ExportPagesEnv, TheHTMLPreviewEditsTheColourOfTheClickedArea) {
  TfmMyDataExport w;
  w.resize(w.GetDefaultWidth(), w.GetDefaultHeight());
  w.show();
  w.SetFormatIndex(aeHTML);
  auto *page = static_cast<TExportHTMLPage *>(w.OptionsPage(QStringLiteral("tsHTML")));
  ASSERT_EQ(w.pcExportTypeOptions()->currentWidget(), page);
  EXPECT_EQ(page->pcHTMLOptions()->currentIndex(), 0);
  w.pcWizard()->SetActivePage(w.tsExportTypeOptions());
  QCoreApplication::processEvents();
  TOutfeed4HTML *html = w.ExportEngine()->HTMLExport();
  auto *templ = Control<QComboBox>(&w, "cbTemplate");
  templ->setCurrentIndex(2); // Classic
  // The colours of the named look are noted before an area is edited; the end of the test compares
  // against them after the look is chosen again.
  const TColor classicFont = html->TableOptions()->TableFontColor;
  const TColor classicBackground = html->HTMLOptions()->BackgroundColor;

  // Each area opens the dialog on its own colour and stores the choice.
  struct Case {
    // Widget is the object name to click, Area is the same place as the page knows it, and Stored
    // reads the option the colour must land in.
    const char *Widget;
    TExportHTMLPage::TArea Area;
    std::function<TColor()> Stored;
  };
  // Several widgets can stand for one area, with a number after the name. The cases click copies
  // with different numbers, so the link from widget to area is tested beyond the first copy.
  const Case cases[] = {{"laHTMLTableFontColor_5", TExportHTMLPage::arTableFont,
                         [&] { return html->TableOptions()->TableFontColor; }}, // " Marcella"
                        {"paHTMLOddRowBgColor_4", TExportHTMLPage::arOddRowBg,
                         [&] { return html->TableOptions()->OddRowBgColor; }},
                        {"paHTMLTableBgColor_1", TExportHTMLPage::arTableBg,
                         [&] { return html->TableOptions()->TableBgColor; }},
                        {"laHTMLHeadersRowFontColor_2", TExportHTMLPage::arHeaderFont,
                         [&] { return html->TableOptions()->HeadersRowFontColor; }},
                        {"laHTMLVLinkColor", TExportHTMLPage::arVLink,
                         [&] { return html->HTMLOptions()->VLinkColor; }},
                        {"paHTMLBackgroundColor", TExportHTMLPage::arBackground,
                         [&] { return html->HTMLOptions()->BackgroundColor; }}};
  for (const Case &c : cases) {
    SCOPED_TRACE(c.Widget);
    auto *area = Control<QWidget>(&w, c.Widget);
    QColor offered;
    // Notes the colour the dialog would open with, then answers with a fixed one. The lambda
    // refers to a variable of this loop round and is replaced in the next round before the next
    // click.
    page->OnChooseColor = [&](QColor &color) {
      offered = color;
      color = QColor(0x12, 0x34, 0x56);
      return true;
    };
    // Read before the click, since afterwards the area already has the new colour and the
    // comparison with the offered one would mean nothing.
    const QColor before = page->AreaColor(c.Area);
    QTest::mouseClick(area, Qt::LeftButton, {}, QPoint(1, 1));
    EXPECT_EQ(offered, before);
    EXPECT_EQ(c.Stored(), TColor(0x563412)); // red in the low byte
    EXPECT_EQ(templ->currentIndex(), 0);     // "Custom"
    EXPECT_EQ(html->HTMLTemplate(), htCustom);
  }
  // A label shows its colour; a cancelled dialog changes nothing.
  EXPECT_EQ(Control<QLabel>(&w, "laHTMLTableFontColor_12")->palette().color(QPalette::WindowText),
            QColor(0x12, 0x34, 0x56));
  // Changes the colour through the reference but returns false, as a cancelled dialog would. The
  // page has to go by the return value and ignore the changed colour. This also replaces the last
  // lambda of the loop above, whose captured variable is gone by now.
  page->OnChooseColor = [](QColor &color) {
    color = Qt::red;
    return false;
  };
  page->ClickArea(TExportHTMLPage::arTableFont);
  EXPECT_EQ(html->TableOptions()->TableFontColor, TColor(0x563412));
  // Choosing the template again brings its colours back.
  templ->setCurrentIndex(2);
  EXPECT_EQ(html->TableOptions()->TableFontColor, classicFont);
  EXPECT_EQ(html->HTMLOptions()->BackgroundColor, classicBackground);

  // Hovering a header cell raises all three.
  auto *header = Control<QFrame>(&w, "paHTMLHeadersRowBgColor_1");
  // The enter and leave events are built and sent directly, so the test doesn't depend on where
  // the mouse pointer really is. The event goes to the first cell, and the loop below expects
  // cells 1 to 3 to react together.
  QEnterEvent enter(QPointF(1, 1), QPointF(1, 1), QPointF(1, 1));
  QCoreApplication::sendEvent(header, &enter);
  for (int i = 1; i <= 3; ++i)
    EXPECT_EQ(
        w.findChild<QFrame *>(QStringLiteral("paHTMLHeadersRowBgColor_%1").arg(i))->frameShadow(),
        QFrame::Raised);
  QEvent leave(QEvent::Leave);
  QCoreApplication::sendEvent(header, &leave);
  EXPECT_EQ(Control<QFrame>(&w, "paHTMLHeadersRowBgColor_3")->frameShadow(), QFrame::Sunken);
  EXPECT_EQ(ClippedTexts(&w), QStringList());
  for (int i = 0; i < page->pcHTMLOptions()->count(); ++i) {
    page->pcHTMLOptions()->setCurrentIndex(i);
    QCoreApplication::processEvents();
    EXPECT_EQ(ClippedTexts(&w), QStringList()) << i;
    Shoot(&w, QStringLiteral("export-options-html-%1").arg(i));
  }
}

// Saves the preview's colours to a template file and loads them again, checks that a foreign file
// is refused, and then goes through the enabling rules of the multi-file and CSS controls.
TEST_F(ExportPagesEnv, HTMLTemplateFilesAndTheMultiFileRules) {
  TfmMyDataExport w;
  w.SetFormatIndex(aeHTML);
  auto *page = static_cast<TExportHTMLPage *>(w.OptionsPage(QStringLiteral("tsHTML")));
  TOutfeed4HTML *html = w.ExportEngine()->HTMLExport();
  QTemporaryDir dir;
  QString proposed;
  const QString file = dir.filePath(QStringLiteral("mine.htf"));
  // The name parameter works both ways: it arrives as the page's proposal, which is noted, and
  // leaves as the chosen file. Later checks of the proposal rely on this order of the two
  // assignments.
  page->OnChooseFile = [&](const QString &, const QString &, bool, QString &name) {
    proposed = name;
    name = file;
    return true;
  };
  page->OnChooseColor = [](QColor &color) {
    color = QColor(1, 2, 3);
    return true;
  };
  page->ClickArea(TExportHTMLPage::arHeaderBg);
  page->SaveHTMLTemplate();
  EXPECT_EQ(proposed, QStringLiteral("custom.htf"));
  QFile saved(file);
  ASSERT_TRUE(saved.open(QIODevice::ReadOnly));
  const QString text = QString::fromUtf8(saved.readAll());
  EXPECT_TRUE(text.contains(QStringLiteral("[HTML options]")));
  // Colours are written as decimal numbers. QColor(1, 2, 3) is 0x030201 with red in the low byte,
  // so the line reads Header-bgcolor=197121.
  EXPECT_TRUE(text.contains(QStringLiteral("Header-bgcolor=%1").arg(0x030201)))
      << text.toStdString();
  // Another template, then the file: its colours come back, as "Custom".
  Control<QComboBox>(&w, "cbTemplate")->setCurrentIndex(4);
  // Makes sure the other look really has a different header colour; otherwise the load below could
  // do nothing and still pass.
  EXPECT_NE(html->TableOptions()->HeadersRowBgColor, TColor(0x030201));
  page->LoadHTMLTemplate();
  // The second dialog is offered the file used last, where the first one was offered custom.htf.
  EXPECT_EQ(proposed, file);
  EXPECT_EQ(html->TableOptions()->HeadersRowBgColor, TColor(0x030201));
  EXPECT_EQ(Control<QComboBox>(&w, "cbTemplate")->currentIndex(), 0);
  // A file of another kind is refused and keeps the colours.
  QFile other(dir.filePath(QStringLiteral("other.htf")));
  ASSERT_TRUE(other.open(QIODevice::WriteOnly));
  // The key is a valid one, but the section isn't the one a template must have. The loader has to
  // go by the section and throw before it touches a colour, which the check after the throw
  // confirms.
  other.write("[Something]\nHeader-bgcolor=0\n");
  other.close();
  EXPECT_THROW(html->LoadTemplateFromFile(other.fileName()), Exception);
  EXPECT_EQ(html->TableOptions()->HeadersRowBgColor, TColor(0x030201));

  auto *multi = Control<QCheckBox>(&w, "chHTMLUseMultifile");
  auto *index = Control<QCheckBox>(&w, "chHTMLGenerateIndex");
  auto *top = Control<QCheckBox>(&w, "chHTMLNavigationOnTop");
  auto *bottom = Control<QCheckBox>(&w, "chHTMLNavigationOnBottom");
  const char *others[] = {"edHTMLMaxRecords",      "chHTMLGenerateIndex",
                          "chHTMLNavigationOnTop", "edHTMLIndexLinkTemplate",
                          "edHTMLIndexLinkTitle",  "edHTMLFirstLinkTitle",
                          "edHTMLLastLinkTitle"};
  // The index and top boxes are set while multi-file is off, so the loop shows that their being
  // checked doesn't enable anything on its own.
  multi->setChecked(false);
  index->setChecked(true);
  top->setChecked(true);
  for (const char *name : others)
    EXPECT_FALSE(Control<QWidget>(&w, name)->isEnabled()) << name;
  multi->setChecked(true);
  EXPECT_TRUE(w.ExportEngine()->HTMLOptions()->UseMultiFile());
  // Without a navigation bar there is no place for links, so the link titles are disabled. The
  // file name template of the index stays enabled, because the index box is still on and an index
  // is still written.
  top->setChecked(false);
  bottom->setChecked(false);
  for (const char *name : {"edHTMLIndexLinkTitle", "edHTMLFirstLinkTitle", "edHTMLPriorLinkTitle",
                           "edHTMLNextLinkTitle", "edHTMLLastLinkTitle"})
    EXPECT_FALSE(Control<QWidget>(&w, name)->isEnabled()) << name;
  EXPECT_TRUE(Control<QWidget>(&w, "edHTMLIndexLinkTemplate")->isEnabled());
  // One bar is enough to bring the link titles back; the top bar stays off, which the exporter's
  // own option confirms.
  bottom->setChecked(true);
  EXPECT_TRUE(Control<QWidget>(&w, "edHTMLIndexLinkTitle")->isEnabled());
  EXPECT_FALSE(html->Navigation()->OnTop);
  // The check-box switch reaches the exporter.
  Control<QCheckBox>(&w, "chHTMLBoolAsCheckBox")->setChecked(true);
  EXPECT_TRUE(html->BoolAsCheckBox());
  // CSS file controls follow "External".
  EXPECT_FALSE(Control<QWidget>(&w, "edHTMLCSSFileName")->isEnabled());
  // Choosing the external style sheet both enables the file name and sets the exporter's option,
  // which are checked separately.
  Control<QRadioButton>(&w, "raExternal")->setChecked(true);
  EXPECT_TRUE(Control<QWidget>(&w, "edHTMLCSSFileName")->isEnabled());
  EXPECT_EQ(html->UsingCSS(), usExternal);
}

// The page sizes and margins show whole in every unit, on every page
// format and turned, at the wizard's own size.
TEST_F(ExportPagesEnv, ThePDFPageSizesAndMarginsShowWhole) {
  TfmMyDataExport w;
  w.resize(w.GetDefaultWidth(), w.GetDefaultHeight());
  w.show();
  w.SetFormatIndex(aePDF);
  w.pcWizard()->SetActivePage(w.tsExportTypeOptions());
  QCoreApplication::processEvents();
  auto *format = Control<QComboBox>(&w, "cbPDFPageFormat");
  // Collects the fields that are too narrow instead of failing at the first, so one run lists the
  // whole set with page format and unit.
  QStringList cut;
  // Goes through two orientations, three units and the page formats except the last entry. That
  // one has no fixed size to set, so choosing it would measure the sizes of the format before it
  // again.
  for (int orientation = 0; orientation < 2; ++orientation)
    for (int units = 0; units < 3; ++units)
      for (int f = 0; f + 1 < format->count(); ++f) { // the last is "User"
        Control<QComboBox>(&w, "cbPDFPageOrientation")->setCurrentIndex(orientation);
        Control<QComboBox>(&w, "cbPDFPageUnits")->setCurrentIndex(units);
        format->setCurrentIndex(f);
        QCoreApplication::processEvents();
        for (const char *name : {"edPDFPageWidth", "edPDFPageHeight", "edPDFPageMarginLeft",
                                 "edPDFPageMarginRight", "edPDFPageMarginTop",
                                 "edPDFPageMarginBottom"}) {
          auto *edit = Control<QLineEdit>(&w, name);
          QStyleOptionFrame frame;
          frame.initFrom(edit);
          // The width available for text is asked from the style, since frame and padding differ
          // between styles, and the edit's own text margins are taken off.
          const QRect room = edit->style()->subElementRect(QStyle::SE_LineEditContents, &frame, edit)
                                 .marginsRemoved(edit->textMargins());
          // The line edit keeps two pixels on each side of its text.
          if (edit->fontMetrics().horizontalAdvance(edit->text()) > room.width() - 4)
            cut << QStringLiteral("%1 %2 (%3, %4)")
                       .arg(QLatin1String(name), edit->text(), format->currentText())
                       .arg(units);
        }
      }
  EXPECT_EQ(cut, QStringList());
}

// Follows the page geometry through units, a size typed by hand and a change of orientation, then
// edits the fonts and checks that the change stays with the entry chosen.
TEST_F(ExportPagesEnv, ThePDFPageShowsTheGeometryInItsUnitsAndEditsTheFonts) {
  TfmMyDataExport w;
  w.resize(w.GetDefaultWidth(), w.GetDefaultHeight());
  w.show();
  w.SetFormatIndex(aePDF);
  auto *page = static_cast<TExportPDFPage *>(w.OptionsPage(QStringLiteral("tsPDF")));
  ASSERT_EQ(w.pcExportTypeOptions()->currentWidget(), page);
  w.pcWizard()->SetActivePage(w.tsExportTypeOptions());
  QCoreApplication::processEvents();
  TOutfeedPDFPageOptions &p = w.ExportEngine()->PDFExport()->Options().PageOptions;
  auto *units = Control<QComboBox>(&w, "cbPDFPageUnits");
  auto *format = Control<QComboBox>(&w, "cbPDFPageFormat");
  auto *width = Control<QLineEdit>(&w, "edPDFPageWidth");
  auto *height = Control<QLineEdit>(&w, "edPDFPageHeight");
  EXPECT_EQ(format->currentText(), QStringLiteral("A4"));
  // The fields use the decimal sign of the current locale, so the test looks for that sign instead
  // of a fixed point.
  const QString point = QLocale().decimalPoint();
  struct UnitCase {
    int Units;
    int Decimals;
  };
  // Unit 1 comes first and 0 last, so the number of decimals has to rise again after it fell.
  for (const UnitCase &c : {UnitCase{1, 0}, {2, 0}, {0, 2}}) {
    units->setCurrentIndex(c.Units);
    EXPECT_EQ(int(p.Units()), c.Units);
    const QString text = width->text();
    const int at = text.indexOf(point);
    // Counts the characters after the decimal sign. In a text of 6 characters with the sign at
    // position 3, 6 - 3 - 1 gives 2; without a sign the count is 0.
    EXPECT_EQ(at < 0 ? 0 : text.size() - at - 1, c.Decimals) << text.toStdString();
    EXPECT_EQ(QLocale().toDouble(text), QLocale().toDouble(PDFNumberText(p.Width(), c.Units)));
  }
  units->setCurrentIndex(1); // millimetres
  const QString a4Width = width->text(), a4Height = height->text();
  // A width that belongs to no named format turns the format to User while keeping the typed
  // value. Choosing A4 again must bring back exactly the text noted before.
  width->setText(QStringLiteral("300"));
  Q_EMIT width->editingFinished();
  EXPECT_EQ(format->currentText(), QStringLiteral("User"));
  EXPECT_NEAR(p.Width(), 300, 0.5);
  format->setCurrentIndex(3); // A4
  EXPECT_EQ(width->text(), a4Width);

  // Landscape swaps the sizes and turns the margins.
  const double left = p.MarginLeft(), right = p.MarginRight(), top = p.MarginTop(),
               bottom = p.MarginBottom();
  Control<QComboBox>(&w, "cbPDFPageOrientation")->setCurrentIndex(1);
  EXPECT_EQ(width->text(), a4Height);
  EXPECT_EQ(height->text(), a4Width);
  // The margins move as if the sheet were turned: bottom goes to left, top to right, left to top
  // and right to bottom. They are only passed on, not recalculated, so they are compared without a
  // tolerance of half a unit.
  EXPECT_DOUBLE_EQ(p.MarginLeft(), bottom);
  EXPECT_DOUBLE_EQ(p.MarginRight(), top);
  EXPECT_DOUBLE_EQ(p.MarginTop(), left);
  EXPECT_DOUBLE_EQ(p.MarginBottom(), right);
  EXPECT_EQ(Control<QLineEdit>(&w, "edPDFPageMarginTop")->text(), PDFNumberText(left, 1));
  // A right margin is stored without re-showing the fields.
  auto *rightEdit = Control<QLineEdit>(&w, "edPDFPageMarginRight");
  // Again the text is set from code and the signal sent by hand, because the field stores at the
  // end of editing.
  rightEdit->setText(QStringLiteral("25"));
  Q_EMIT rightEdit->editingFinished();
  EXPECT_NEAR(p.MarginRight(), 25, 0.5);

  // The fonts: the entry chosen is the one edited; the sample takes its look.
  auto *list = Control<QListView>(&w, "tlPDFFonts");
  list->setCurrentIndex(list->model()->index(2, 0));
  EXPECT_EQ(page->FontIndex(), 2);
  Control<QComboBox>(&w, "cbPDFFontName")->setCurrentText(QStringLiteral("Courier Bold Oblique"));
  Control<QSpinBox>(&w, "edPDFFontSize")->setValue(14);
  TPDFOptions &o = w.ExportEngine()->PDFExport()->Options();
  EXPECT_EQ(o.DataFont.BaseFont, poCourierBoldOblique);
  EXPECT_EQ(o.DataFont.FontSize, 14);
  // The header font is the neighbour most easily changed by mistake, so the test makes sure the
  // edit of row 2 didn't reach it.
  EXPECT_NE(o.HeaderFont.BaseFont, poCourierBoldOblique);
  // The sample must have translated the PDF name: Courier Bold Oblique shows as Courier New, bold
  // and italic.
  const QFont sample = page->paPDFFontColor()->font();
  EXPECT_TRUE(sample.bold());
  EXPECT_TRUE(sample.italic());
  EXPECT_EQ(sample.family(), QStringLiteral("Courier New"));
  page->OnChooseColor = [](QColor &color) {
    color = QColor(0x10, 0x20, 0x30);
    return true;
  };
  page->ChooseFontColor();
  // Chosen as 0x10, 0x20, 0x30 for red, green and blue, and stored as 0x302010 with red lowest.
  EXPECT_EQ(o.DataFont.FontColor, TColor(0x302010));
  // Going back to the first row has to refill the controls from the header font; if they kept the
  // data font's name, the next edit would start from the wrong one.
  list->setCurrentIndex(list->model()->index(0, 0));
  EXPECT_EQ(Control<QComboBox>(&w, "cbPDFFontName")->currentIndex(), int(o.HeaderFont.BaseFont));
  EXPECT_EQ(ClippedTexts(&w), QStringList());
  // The font and encoding lists show their longest names whole.
  for (const char *name : {"cbPDFFontName", "cbPDFFontEncoding"}) {
    auto *combo = Control<QComboBox>(&w, name);
    int longest = 0;
    for (int i = 0; i < combo->count(); ++i)
      longest = std::max(longest, combo->fontMetrics().horizontalAdvance(combo->itemText(i)));
    // The 30 pixels are left for what the closed list draws beside its text, so the longest entry
    // has to fit into the rest of the width.
    EXPECT_GE(combo->width() - 30, longest) << name;
  }
  Shoot(&w, QStringLiteral("export-options-pdf"));
}

// On every style page Tab goes down the page and along each row, never back
// up: the format's own boxes below the base styles and below the font are
// reached where they stand.
TEST_F(ExportPagesEnv, TabGoesDownEveryStylePage) {
  const std::pair<int, const char *> formats[] = {
      {aeXlsx, "tsXlsx"}, {aeDocx, "tsDocx"}, {aeODS, "tsODS"}, {aeODT, "tsODT"}, {aeRTF, "tsRTF"}};
  for (const auto &[format, name] : formats) {
    SCOPED_TRACE(name);
    TfmMyDataExport w;
    w.resize(w.GetDefaultWidth(), w.GetDefaultHeight());
    w.show();
    w.SetFormatIndex(format);
    w.pcWizard()->SetActivePage(w.tsExportTypeOptions());
    QCoreApplication::processEvents();
    QWidget *page = w.OptionsPage(QLatin1String(name));
    ASSERT_NE(page, nullptr);
    // Names of the widgets Tab stops at, in order; joined, they show the path up to the first step
    // backwards.
    QStringList stops;
    int lastTop = -1;
    QString back;
    // The focus chain is a ring through the whole window. The walk starts behind the page and ends
    // when it comes round to it again, so widgets outside the page turn up in it and have to be
    // filtered out.
    for (QWidget *c = page->nextInFocusChain(); c != page; c = c->nextInFocusChain()) {
      // Leaves out what Tab wouldn't stop at within this page: foreign, hidden or disabled
      // widgets, those without the Tab focus policy, and those that pass their focus on to a
      // proxy.
      if (!page->isAncestorOf(c) || !c->isVisible() || !c->isEnabled() ||
          !(c->focusPolicy() & Qt::TabFocus) || c->focusProxy())
        continue;
      // Positions are taken relative to the page, since widgets in nested groups have coordinates
      // of their own that can't be compared.
      const int top = c->mapTo(page, QPoint()).y();
      stops << c->objectName();
      // Widgets in one row may start at slightly different heights, so up to 8 pixels upwards
      // still count as the same row: after a top of 100, 92 passes and 91 doesn't. Just the first
      // step back is noted, as later ones often follow from it.
      if (top < lastTop - 8 && back.isEmpty())
        back = stops.join(' ');
      lastTop = top;
    }
    // Guards against an empty pass: if the filter let nothing through, no step back could be found
    // either.
    EXPECT_GT(stops.size(), 5);
    EXPECT_EQ(back.toStdString(), "");
  }
}

// Edits base and strip styles on the Xlsx page, then saves and loads the strip list. The page has
// one frame of font controls for whichever style is selected, so each step checks that the edit
// went to the right style.
TEST_F(ExportPagesEnv, TheXlsxPageEditsTheStylesInPlaceAndKeepsThemInStyleFiles) {
  TfmMyDataExport w;
  w.resize(w.GetDefaultWidth(), w.GetDefaultHeight());
  w.show();
  w.SetFormatIndex(aeXlsx);
  auto *page = static_cast<TExportXlsxPage *>(w.OptionsPage(QStringLiteral("tsXlsx")));
  ASSERT_EQ(w.pcExportTypeOptions()->currentWidget(), page);
  w.pcWizard()->SetActivePage(w.tsExportTypeOptions());
  QCoreApplication::processEvents();
  // A reference to the live options, so the checks below see each edit without fetching them
  // again.
  TOutfeed4XlsxOptions &o = w.ExportEngine()->XlsxExport()->XlsxOptions();
  TExportFontStyleFrame *frame = page->FontStyleFrame();

  // Base styles: the caption row bold, a size that is no number is 11.
  auto *base = Control<QListView>(&w, "tlXlsxBaseStyles");
  // Row 1 of the base list is the caption row, row 2 would be the data style. The selection
  // decides where the frame's controls write.
  base->setCurrentIndex(base->model()->index(1, 0));
  EXPECT_FALSE(page->StripSelected());
  EXPECT_EQ(page->StyleIndex(), 1);
  frame->buBold()->click();
  EXPECT_TRUE(o.CaptionRowStyle.Font.Bold());
  // The same button serves the styles in turn, so the data style is checked to have stayed as it
  // was.
  EXPECT_FALSE(o.DataStyle.Font.Bold());
  frame->cbSize()->setEditText(QStringLiteral("abc"));
  EXPECT_EQ(o.CaptionRowStyle.Font.Size, 11);
  frame->cbSize()->setEditText(QStringLiteral("14"));
  EXPECT_EQ(o.CaptionRowStyle.Font.Size, 14);
  frame->buAlign(2)->click(); // right
  EXPECT_EQ(o.CaptionRowStyle.Alignment, caRight);
  Control<QToolButton>(&w, "bXlsxWrapText")->click();
  EXPECT_TRUE(o.CaptionRowStyle.WrapText);
  Control<QLineEdit>(&w, "edXlsxSheetName")->setText(QStringLiteral("Rows"));
  EXPECT_EQ(w.ExportEngine()->XlsxExport()->SheetName(), QStringLiteral("Rows"));
  // Reset Item brings the default look back, without a question.
  page->ResetItem();
  EXPECT_FALSE(o.CaptionRowStyle.Font.Bold());
  EXPECT_FALSE(frame->buBold()->isChecked());

  // Strip styles: numbered by position; moves and deletes act on the one shown.
  for (int size : {12, 13, 15}) {
    // Adding a style also selects it, so the size set next goes to the new one. The three
    // different sizes then serve as marks to follow the styles through moves and deletes.
    Control<QToolButton>(&w, "tbtAddXlsxStyle")->click();
    frame->cbSize()->setEditText(QString::number(size));
  }
  EXPECT_EQ(page->StripModel()->stringList(),
            (QStringList{QStringLiteral("STYLE_1"), QStringLiteral("STYLE_2"),
                         QStringLiteral("STYLE_3")}));
  // Reads the font sizes in list order, which shows position and identity of the styles in one
  // comparison.
  auto sizes = [&] {
    QList<int> out;
    for (int i = 0; i < o.StripStylesList.Count(); ++i)
      out << o.StripStylesList.GetItem(i).Options.Font.Size;
    return out;
  };
  EXPECT_EQ(sizes(), (QList<int>{12, 13, 15}));
  Control<QToolButton>(&w, "tbtMoveXlsxStyleUp")->click(); // the third goes second
  EXPECT_EQ(sizes(), (QList<int>{12, 15, 13}));
  Control<QToolButton>(&w, "tbtDelXlsxStyle")->click(); // takes the one shown
  EXPECT_EQ(sizes(), (QList<int>{12, 13}));
  EXPECT_TRUE(page->StripSelected());
  // After the style at index 1 is deleted, the selection stays at 1 and now means the style of
  // size 13 that moved up. The strip list must remain the one being edited.
  EXPECT_EQ(page->StyleIndex(), 1);
  // The radio buttons have no names, so they are taken by position in the group; the third one
  // chooses strips by row.
  w.findChild<QGroupBox *>(QStringLiteral("rgXlsxStripType"))
      ->findChildren<QRadioButton *>()
      .at(2)
      ->click();
  EXPECT_EQ(o.StripStyleType, ssRow);

  // Style files: one section per style, numbered from 1; a file without
  // them is refused and keeps the styles.
  QTemporaryDir dir;
  const QString file = dir.filePath(QStringLiteral("strips.est"));
  QStringList errors;
  // Errors are collected instead of shown, which keeps a message box from stopping the test and
  // lets it count them later.
  page->OnError = [&](const QString &text) { errors << text; };
  page->OnChooseFile = [&](bool, QString &name) {
    name = file;
    return true;
  };
  page->SaveStyles();
  QFile saved(file);
  ASSERT_TRUE(saved.open(QIODevice::ReadOnly));
  const QString text = QString::fromUtf8(saved.readAll());
  EXPECT_TRUE(text.contains(QStringLiteral("[XLSX_STRIP_STYLE_1]")));
  EXPECT_TRUE(text.contains(QStringLiteral("[XLSX_STRIP_STYLE_2]")));
  EXPECT_FALSE(text.contains(QStringLiteral("[XLSX_STRIP_STYLE_3]")));
  // A third style is added after saving, so that loading has something to remove. Getting two back
  // proves the list is replaced and not extended.
  Control<QToolButton>(&w, "tbtAddXlsxStyle")->click();
  EXPECT_EQ(o.StripStylesList.Count(), 3);
  page->LoadStyles();
  EXPECT_EQ(sizes(), (QList<int>{12, 13}));
  EXPECT_EQ(page->StripModel()->rowCount(), 2);
  QFile other(dir.filePath(QStringLiteral("other.est")));
  ASSERT_TRUE(other.open(QIODevice::WriteOnly));
  // The section name belongs to another format. A page that took sections of this kind would end
  // up with a style of size 20.
  other.write("[RTF_STYLE_0]\nFontSize=20\n");
  other.close();
  page->OnChooseFile = [&](bool, QString &name) {
    name = other.fileName();
    return true;
  };
  page->LoadStyles();
  // One error in total for two loads, so the good file raised none.
  EXPECT_EQ(errors.size(), 1);
  EXPECT_EQ(sizes(), (QList<int>{12, 13}));
  // Reset All asks nothing on the office pages.
  page->ResetAll();
  // The strip list is the one shown, so both of its styles go back to size 11, the default also
  // used for text that is no number.
  EXPECT_EQ(sizes(), (QList<int>{11, 11}));
  for (int tab = 0; tab < 2; ++tab) {
    Control<QTabWidget>(&w, "pcXlsxStyles")->setCurrentIndex(tab);
    QCoreApplication::processEvents();
    EXPECT_EQ(ClippedTexts(&w), QStringList()) << tab;
    Shoot(&w, QStringLiteral("export-options-xlsx-%1").arg(tab));
  }
}

// Covers what is particular to the Docx page: no vertical alignment, page orientation, and a
// highlight colour with its own box that has to survive the style file.
TEST_F(ExportPagesEnv, TheDocxPageKeepsTheHighlightThroughItsStyleFile) {
  TfmMyDataExport w;
  w.resize(w.GetDefaultWidth(), w.GetDefaultHeight());
  w.show();
  w.SetFormatIndex(aeDocx);
  w.pcWizard()->SetActivePage(w.tsExportTypeOptions());
  auto *page = static_cast<TExportDocxPage *>(w.OptionsPage(QStringLiteral("tsDocx")));
  ASSERT_EQ(w.pcExportTypeOptions()->currentWidget(), page);
  TOutfeed4DocxOptions &o = w.ExportEngine()->DocxExport()->DocxOptions();
  TExportFontStyleFrame *frame = page->FontStyleFrame();
  // Word paragraphs have no vertical alignment here, so the shared frame hides these buttons. It
  // is asked relative to the frame, which makes the answer independent of the step shown.
  EXPECT_FALSE(frame->buAlignVert(0)->isVisibleTo(frame));
  page->SelectStyle(false, 2); // data
  frame->buStrikeout()->click();
  EXPECT_TRUE(o.DataStyle.Font.StrikeOut());
  frame->cbSize()->setEditText(QStringLiteral("abc"));
  EXPECT_EQ(o.DataStyle.Font.Size, 11);
  w.findChild<QGroupBox *>(QStringLiteral("rgDocxPageOrientation"))
      ->findChildren<QRadioButton *>()
      .at(1)
      ->click();
  EXPECT_EQ(o.PageOrientation, poLandscape);

  Control<QToolButton>(&w, "tbtAddDocxStyle")->click();
  auto *allow = Control<QCheckBox>(&w, "chDocxAllowHighlight");
  auto *color = Control<QComboBox>(&w, "cbDocxHighlight");
  // The colour list waits for the box: a new style doesn't allow a highlight, so there is no
  // colour to choose yet.
  EXPECT_FALSE(color->isEnabled());
  allow->setChecked(true);
  color->setCurrentIndex(6); // hcRed
  // Has to be an ASSERT, because the lines below read element 0 and an empty list would make that
  // undefined.
  ASSERT_EQ(o.StripStylesList.size(), 1u);
  EXPECT_TRUE(o.StripStylesList[0].Options.UseHighlight);
  EXPECT_EQ(o.StripStylesList[0].Options.HighlightColor, hcRed);

  QTemporaryDir dir;
  const QString file = dir.filePath(QStringLiteral("strips.wst"));
  page->OnChooseFile = [&](bool, QString &name) {
    name = file;
    return true;
  };
  page->SaveStyles();
  QFile saved(file);
  ASSERT_TRUE(saved.open(QIODevice::ReadOnly));
  EXPECT_TRUE(QString::fromUtf8(saved.readAll()).contains(QStringLiteral("[DOCX_STRIP_STYLE_1]")));
  // The style is deleted before loading, so the highlight found afterwards comes from the file and
  // not from memory.
  Control<QToolButton>(&w, "tbtDelDocxStyle")->click();
  EXPECT_TRUE(o.StripStylesList.empty());
  page->LoadStyles();
  ASSERT_EQ(o.StripStylesList.size(), 1u);
  EXPECT_TRUE(o.StripStylesList[0].Options.UseHighlight);
  EXPECT_EQ(o.StripStylesList[0].Options.HighlightColor, hcRed);
  // The loaded style is also the one shown, so the box and the list must follow it.
  EXPECT_TRUE(allow->isChecked());
  EXPECT_EQ(color->currentIndex(), 6);
  for (int tab = 0; tab < 2; ++tab) {
    Control<QTabWidget>(&w, "pcDocxStyles")->setCurrentIndex(tab);
    QCoreApplication::processEvents();
    EXPECT_EQ(ClippedTexts(&w), QStringList()) << tab;
    Shoot(&w, QStringLiteral("export-options-docx-%1").arg(tab));
  }
}

// Follows the ODS page, where a border can be set for the base styles while strip styles take the
// one of the data style. Switching tabs must hide the border controls without losing what they
// held.
TEST_F(ExportPagesEnv, TheODSPageKeepsTheBorderToTheBaseStyles) {
  TfmMyDataExport w;
  w.resize(w.GetDefaultWidth(), w.GetDefaultHeight());
  w.show();
  w.SetFormatIndex(aeODS);
  w.pcWizard()->SetActivePage(w.tsExportTypeOptions());
  QCoreApplication::processEvents();
  auto *page = static_cast<TExportODSPage *>(w.OptionsPage(QStringLiteral("tsODS")));
  ASSERT_TRUE(page);
  ASSERT_EQ(w.pcExportTypeOptions()->currentWidget(), page);
  // Registers a failure if the page asks for confirmation. It still answers yes, so the test would
  // go on past the question and report the rest.
  page->OnConfirm = [](const QString &) {
    ADD_FAILURE() << "the ODS page asks nothing";
    return true;
  };
  TOutfeedODSOptions &o = w.ExportEngine()->ODSExport()->ODSOptions();
  TExportFontStyleFrame *frame = page->FontStyleFrame();
  EXPECT_TRUE(frame->buStrikeout()->isVisibleTo(frame));
  EXPECT_TRUE(frame->buAlignVert(1)->isVisibleTo(frame));

  // Base styles: the data style's size, alignments and border.
  page->SelectStyle(false, 2);
  frame->cbSize()->setEditText(QStringLiteral("abc"));
  // Text that is no number stores 10 on this page, where the Xlsx and Docx pages store 11.
  EXPECT_EQ(o.DataStyle.Font.Size, 10);
  frame->cbSize()->setEditText(QStringLiteral("13"));
  EXPECT_EQ(o.DataStyle.Font.Size, 13);
  frame->buAlignVert(0)->click();
  EXPECT_EQ(o.DataStyle.VerticalAligment, taODFTop);
  frame->buAlign(1)->click(); // centre
  EXPECT_EQ(o.DataStyle.Alignment, taODFCenter);
  TExportCheckColorFrame *border = page->BorderFrame();
  auto *width = Control<QLineEdit>(&w, "edODSBorderWidth");
  EXPECT_TRUE(border->isVisibleTo(page));
  EXPECT_FALSE(border->buColor()->isEnabled());
  // The box turns the border from none to solid and enables the colour button, which before that
  // had nothing to colour.
  border->chCheck()->click();
  EXPECT_EQ(o.DataStyle.Border.BorderStyle, bsODFSolid);
  EXPECT_TRUE(border->buColor()->isEnabled());
  page->OnChooseColor = [](QColor &color) {
    color = QColor(0, 0, 255);
    return true;
  };
  border->buColor()->click();
  // Pure blue is 0xFF0000 here, since blue is kept in the high byte.
  EXPECT_EQ(o.DataStyle.Border.BorderColor, TColor(0xFF0000));
  width->selectAll();
  // Keys are sent one by one because a validator acts on typed input; setText would put the letter
  // in. Selecting the text first makes the 3 replace the old width instead of joining it.
  QTest::keyClicks(width, QStringLiteral("3x"));
  EXPECT_EQ(width->text(), QStringLiteral("3")); // the letter cannot be typed
  EXPECT_EQ(o.DataStyle.Border.BorderWidth(), 3);
  width->selectAll();
  QTest::keyClick(width, Qt::Key_Backspace);
  // An empty width field falls back to 10 and doesn't keep the 3 typed before.
  EXPECT_EQ(o.DataStyle.Border.BorderWidth(), 10);
  // The header is a base style too and shares the border controls, so it is checked that it was
  // left alone.
  EXPECT_EQ(o.HeaderStyle.Border.BorderStyle, bsODFNone);
  Control<QLineEdit>(&w, "edODSSheetName")->setText(QStringLiteral("Rows"));
  EXPECT_EQ(w.ExportEngine()->ODSExport()->SheetName(), QStringLiteral("Rows"));

  // The strip tab hides the border; an edit there keeps the data style's.
  auto *tabs = Control<QTabWidget>(&w, "pcODSStyles");
  tabs->setCurrentIndex(1);
  EXPECT_FALSE(border->isVisibleTo(page));
  EXPECT_FALSE(width->isVisibleTo(page));
  EXPECT_FALSE(frame->isEnabled()); // no strip style yet
  // The second style added is the selected one, so the edits below are expected at index 1.
  Control<QToolButton>(&w, "tbtAddODSStyle")->click();
  Control<QToolButton>(&w, "tbtAddODSStyle")->click();
  ASSERT_EQ(o.StripStylesList.size(), 2u);
  EXPECT_TRUE(frame->isEnabled());
  frame->buBold()->click();
  frame->cbSize()->setEditText(QStringLiteral("abc"));
  EXPECT_TRUE(o.StripStylesList[1].Font.Bold());
  EXPECT_EQ(o.StripStylesList[1].Font.Size, 10);
  // The strip style still has an untouched default border and the flag to use the data style's.
  // Were the hidden controls written to the strip style on an edit, the solid blue border would
  // show up here.
  EXPECT_TRUE(o.StripStylesList[1].Border == TODFBorder());
  EXPECT_TRUE(o.StripStylesList[1].UseDataStyleBorder);
  EXPECT_EQ(page->StripModel()->stringList(),
            (QStringList{QStringLiteral("STYLE_1"), QStringLiteral("STYLE_2")}));

  // The style file: sections from 1; a file of another format is refused.
  QTemporaryDir dir;
  const QString file = dir.filePath(QStringLiteral("strips.sst"));
  QStringList errors;
  page->OnError = [&](const QString &text) { errors << text; };
  // The callback reads this variable when it is called, so giving it another name later redirects
  // the next load without a new lambda.
  QString chosen = file;
  page->OnChooseFile = [&](bool, QString &name) {
    name = chosen;
    return true;
  };
  page->SaveStyles();
  QFile saved(file);
  ASSERT_TRUE(saved.open(QIODevice::ReadOnly));
  const QString text = QString::fromUtf8(saved.readAll());
  EXPECT_TRUE(text.contains(QStringLiteral("[ODS_STYLE_1]")));
  EXPECT_TRUE(text.contains(QStringLiteral("[ODS_STYLE_2]")));
  // Deletes the bold style, which is the selected second one. The remaining style isn't bold, so
  // the bold style seen after loading must come from the file.
  Control<QToolButton>(&w, "tbtDelODSStyle")->click();
  ASSERT_EQ(o.StripStylesList.size(), 1u);
  EXPECT_FALSE(o.StripStylesList[0].Font.Bold());
  page->LoadStyles();
  ASSERT_EQ(o.StripStylesList.size(), 2u);
  EXPECT_TRUE(o.StripStylesList[1].Font.Bold());
  chosen = dir.filePath(QStringLiteral("other.sst"));
  QFile other(chosen);
  ASSERT_TRUE(other.open(QIODevice::WriteOnly));
  other.write("[ODT_STYLE_1]\nFontSize=20\n");
  other.close();
  page->LoadStyles();
  EXPECT_EQ(errors.size(), 1);
  EXPECT_EQ(o.StripStylesList.size(), 2u);

  // Reset All: the list shown, without a question.
  page->ResetAll();
  EXPECT_FALSE(o.StripStylesList[1].Font.Bold());
  // Resetting acts on the list of the visible tab. The size 13 set on the base tab is the mark
  // that shows the other list was spared.
  EXPECT_EQ(o.DataStyle.Font.Size, 13); // the base list was not shown
  tabs->setCurrentIndex(0);
  EXPECT_TRUE(border->isVisibleTo(page));
  EXPECT_TRUE(border->Checked()); // the data style's, shown again
  for (int tab = 0; tab < 2; ++tab) {
    tabs->setCurrentIndex(tab);
    QCoreApplication::processEvents();
    EXPECT_EQ(ClippedTexts(&w), QStringList()) << tab;
    Shoot(&w, QStringLiteral("export-options-ods-%1").arg(tab));
  }
}

// Goes through the three tabs of the ODT page: base styles, strip styles and the table's border.
// Here just the cells of the data have a vertical alignment; the header line and caption row
// don't, though the buttons are in the same frame.
TEST_F(ExportPagesEnv, TheODTPageAlignsOnlyCellsAndKeepsTheTableBorder) {
  TfmMyDataExport w;
  w.resize(w.GetDefaultWidth(), w.GetDefaultHeight());
  w.show();
  w.SetFormatIndex(aeODT);
  w.pcWizard()->SetActivePage(w.tsExportTypeOptions());
  QCoreApplication::processEvents();
  auto *page = static_cast<TExportODTPage *>(w.OptionsPage(QStringLiteral("tsODT")));
  ASSERT_TRUE(page);
  ASSERT_EQ(w.pcExportTypeOptions()->currentWidget(), page);
  TOutfeedODTOptions &o = w.ExportEngine()->ODTExport()->ODTOptions();
  TExportFontStyleFrame *frame = page->FontStyleFrame();
  QTemporaryDir dir;

  // The vertical centre on the header line changes nothing; on the data
  // style it stores the middle.
  auto sectionOf = [&](const TODSParagraphStyle &style) {
    const QString file = dir.filePath(QStringLiteral("probe.ini"));
    QFile::remove(file);
    {
      TQIniFile ini(file);
      style.SaveToIniFile(ini, QStringLiteral("S"));
      ini.UpdateFile();
    }
    QFile f(file);
    EXPECT_TRUE(f.open(QIODevice::ReadOnly));
    return f.readAll();
  };
  page->SelectStyle(false, 0);
  // Both sections are taken before the click, as the comparison needs the untouched state. The
  // caption row is included to catch a click that lands in the neighbouring style.
  const QByteArray header = sectionOf(o.HeaderStyle);
  const QByteArray caption = sectionOf(o.CaptionRowStyle);
  frame->buAlignVert(1)->click();
  EXPECT_EQ(sectionOf(o.HeaderStyle), header);
  EXPECT_EQ(sectionOf(o.CaptionRowStyle), caption);
  // The data style still has its default, bottom. The next lines select it and repeat the same
  // click, which then does take effect.
  EXPECT_EQ(o.DataStyle.VerticalAligment, taODFBottom);
  page->SelectStyle(false, 2);
  frame->buAlignVert(1)->click();
  EXPECT_EQ(o.DataStyle.VerticalAligment, taODFMiddle);
  EXPECT_EQ(sectionOf(o.CaptionRowStyle), caption);
  frame->cbSize()->setEditText(QStringLiteral("abc"));
  EXPECT_EQ(o.DataStyle.Font.Size, 10);

  // The highlight of the data style.
  TExportCheckColorFrame *highlight = page->HighlightFrame();
  page->OnChooseColor = [](QColor &color) {
    color = QColor(255, 255, 0);
    return true;
  };
  EXPECT_FALSE(highlight->buColor()->isEnabled());
  // The box has to be checked first; the colour button is disabled until then and a click on it
  // would do nothing.
  highlight->chCheck()->click();
  highlight->buColor()->click();
  EXPECT_TRUE(o.DataStyle.AllowHighlight);
  // Yellow, red and green full, gives 0x00FFFF with red in the low byte.
  EXPECT_EQ(o.DataStyle.HighlightColor, TColor(0x00FFFF));
  Control<QLineEdit>(&w, "edODTTableName")->setText(QStringLiteral("Rows"));
  EXPECT_EQ(w.ExportEngine()->ODTExport()->TableName(), QStringLiteral("Rows"));

  // The table's border: its width is enabled with the box; text that is
  // no number stores 1. The tab edits no style.
  auto *tabs = Control<QTabWidget>(&w, "pcODTStyles");
  ASSERT_EQ(tabs->count(), 3);
  tabs->setCurrentIndex(2);
  // The border tab belongs to the table as a whole. With no style selected, the font frame and the
  // reset button have nothing to act on and are disabled.
  EXPECT_FALSE(frame->isEnabled());
  EXPECT_FALSE(Control<QPushButton>(&w, "bODTResetAll")->isEnabled());
  TExportCheckColorFrame *border = page->TableBorderFrame();
  auto *width = Control<QLineEdit>(&w, "edODTBorderWidth");
  EXPECT_TRUE(border->Checked());
  EXPECT_TRUE(width->isEnabled());
  width->selectAll();
  QTest::keyClicks(width, QStringLiteral("4"));
  EXPECT_EQ(o.Border.BorderWidth(), 4);
  width->selectAll();
  // Unlike the width on the ODS page, this field takes letters, and the text abc stores 1 in place
  // of the 4 before it.
  QTest::keyClicks(width, QStringLiteral("abc"));
  EXPECT_EQ(o.Border.BorderWidth(), 1);
  border->chCheck()->click();
  EXPECT_EQ(o.Border.BorderStyle, bsODFNone);
  EXPECT_FALSE(width->isEnabled());
  EXPECT_FALSE(Control<QLabel>(&w, "laODTBorderWidth")->isEnabled());
  EXPECT_TRUE(ClippedTexts(&w).isEmpty()) << ClippedTexts(&w).join(QLatin1Char(',')).toStdString();
  Shoot(&w, QStringLiteral("export-options-odt-2"));
  // Checking the box again restores a solid border, so switching it off and on leaves the table
  // with a visible grid.
  border->chCheck()->click();
  EXPECT_EQ(o.Border.BorderStyle, bsODFSolid);

  // Strip styles: Move up of the second of three swaps the first two.
  tabs->setCurrentIndex(1);
  // As on the Xlsx page, an added style is selected at once and the different sizes mark the
  // styles for the move below.
  for (int size : {12, 13, 15}) {
    Control<QToolButton>(&w, "tbtAddODTStyle")->click();
    frame->cbSize()->setEditText(QString::number(size));
  }
  auto sizes = [&] {
    QList<int> out;
    for (const TODTCellParagraphStyle &s : o.StripStylesList)
      out << s.Font.Size;
    return out;
  };
  ASSERT_EQ(sizes(), (QList<int>{12, 13, 15}));
  // After the loop the third style is selected, so the second is chosen explicitly. Moving it up
  // gives 13, 12, 15, and the selection follows it to index 0, while the names stay numbered by
  // position.
  page->SelectStyle(true, 1);
  Control<QToolButton>(&w, "tbtMoveODTStyleUp")->click();
  EXPECT_EQ(sizes(), (QList<int>{13, 12, 15}));
  EXPECT_EQ(page->StyleIndex(), 0);
  EXPECT_EQ(page->StripModel()->stringList(),
            (QStringList{QStringLiteral("STYLE_1"), QStringLiteral("STYLE_2"),
                         QStringLiteral("STYLE_3")}));
  // The frame now edits the moved style, so the highlight must end up at index 0. It also serves
  // as the mark looked for after loading.
  highlight->chCheck()->click();
  EXPECT_TRUE(o.StripStylesList[0].AllowHighlight);

  // .tst files keep the highlight; loading replaces every strip style.
  const QString file = dir.filePath(QStringLiteral("strips.tst"));
  page->OnChooseFile = [&](bool, QString &name) {
    name = file;
    return true;
  };
  page->SaveStyles();
  QFile saved(file);
  ASSERT_TRUE(saved.open(QIODevice::ReadOnly));
  const QString text = QString::fromUtf8(saved.readAll());
  // Sections are numbered from 1 for this format, so three styles give numbers 1 to 3 and no
  // section 0.
  EXPECT_TRUE(text.contains(QStringLiteral("[ODT_STYLE_3]")));
  EXPECT_FALSE(text.contains(QStringLiteral("[ODT_STYLE_0]")));
  // A fourth style is added after saving; the load has to take it away again.
  Control<QToolButton>(&w, "tbtAddODTStyle")->click();
  ASSERT_EQ(o.StripStylesList.size(), 4u);
  page->LoadStyles();
  EXPECT_EQ(sizes(), (QList<int>{13, 12, 15}));
  EXPECT_TRUE(o.StripStylesList[0].AllowHighlight);
  EXPECT_TRUE(highlight->Checked());
  // The border tab was already checked and photographed above with its box off, so two tabs
  // remain.
  for (int tab = 0; tab < 2; ++tab) {
    tabs->setCurrentIndex(tab);
    QCoreApplication::processEvents();
    EXPECT_EQ(ClippedTexts(&w), QStringList()) << tab;
    Shoot(&w, QStringLiteral("export-options-odt-%1").arg(tab));
  }
}

// Works on the RTF page, reached here through the DOC format, which shares it. Its style files
// count from 0, and it asks before resetting a whole list.
TEST_F(ExportPagesEnv, TheRTFPageCountsItsStyleFilesFromZeroAndAsksBeforeResetAll) {
  TfmMyDataExport w;
  w.resize(w.GetDefaultWidth(), w.GetDefaultHeight());
  w.show();
  w.SetFormatIndex(aeDOC);
  w.pcWizard()->SetActivePage(w.tsExportTypeOptions());
  QCoreApplication::processEvents();
  auto *page = static_cast<TExportRTFPage *>(w.OptionsPage(QStringLiteral("tsRTF")));
  ASSERT_TRUE(page);
  ASSERT_EQ(w.pcExportTypeOptions()->currentWidget(), page);
  TRTFOptions &o = w.ExportEngine()->RTFExport()->Options();
  TExportFontStyleFrame *frame = page->FontStyleFrame();
  EXPECT_FALSE(frame->buAlignVert(0)->isVisibleTo(frame));
  EXPECT_TRUE(frame->buStrikeout()->isVisibleTo(frame));

  // The data style: size, alignment, highlight; the page orientation.
  page->SelectStyle(false, 2);
  frame->cbSize()->setEditText(QStringLiteral("abc"));
  EXPECT_EQ(o.DataStyle.FontSize, 10);
  frame->cbSize()->setEditText(QStringLiteral("12"));
  EXPECT_EQ(o.DataStyle.FontSize, 12);
  struct AlignCase {
    int Button;
    TrtfTextAlignment Stored;
  };
  // Button 0 comes last, after other alignments were stored, so storing left is a visible change
  // and not just the starting state.
  for (const AlignCase &c : {AlignCase{1, talCenter}, {2, talRight}, {3, talFill}, {0, talLeft}}) {
    frame->buAlign(c.Button)->click();
    EXPECT_EQ(o.DataStyle.Alignment, c.Stored) << c.Button;
  }
  frame->buStrikeout()->click();
  EXPECT_TRUE(o.DataStyle.FontStyle.testFlag(Graphics::fsStrikeOut));
  page->OnChooseColor = [](QColor &color) {
    color = QColor(0, 255, 0);
    return true;
  };
  TExportCheckColorFrame *highlight = page->HighlightFrame();
  EXPECT_TRUE(highlight->Checked()); // a new style allows it
  highlight->buColor()->click();
  EXPECT_EQ(o.DataStyle.HighlightColor, TColor(0x00FF00));
  // The click takes the permission away again; the box was on from the start, unlike on the Docx
  // and ODT pages.
  highlight->chCheck()->click();
  EXPECT_FALSE(o.DataStyle.AllowHighlight);
  w.findChild<QGroupBox *>(QStringLiteral("rgRTFPageOrientation"))
      ->findChildren<QRadioButton *>()
      .at(1)
      ->click();
  EXPECT_EQ(o.PageOrientation, poLandscape);

  // Reset Item gives the caption style its bold and centre back.
  page->SelectStyle(false, 1);
  // The caption style starts out bold, so this click switches bold off and gives the reset
  // something to undo.
  frame->buBold()->click();
  EXPECT_FALSE(o.CaptionStyle.FontStyle.testFlag(Graphics::fsBold));
  page->ResetItem();
  EXPECT_TRUE(o.CaptionStyle.FontStyle.testFlag(Graphics::fsBold));
  EXPECT_EQ(o.CaptionStyle.Alignment, talCenter);
  EXPECT_TRUE(frame->buBold()->isChecked());

  // An empty strip list leaves nothing to edit.
  auto *tabs = Control<QTabWidget>(&w, "pcRTFStyles");
  tabs->setCurrentIndex(1);
  // With the strip tab shown and no style in it, the font frame, the highlight and both reset
  // buttons are disabled; otherwise an edit would have no style to go to.
  EXPECT_FALSE(frame->isEnabled());
  EXPECT_FALSE(highlight->isEnabled());
  EXPECT_FALSE(Control<QPushButton>(&w, "bRTFResetAll")->isEnabled());
  EXPECT_FALSE(Control<QPushButton>(&w, "bRTFResetItem")->isEnabled());
  for (int size : {14, 16}) {
    Control<QToolButton>(&w, "tbtAddRTFStyle")->click();
    frame->cbSize()->setEditText(QString::number(size));
  }
  EXPECT_TRUE(frame->isEnabled());
  // Added styles are named from 1, while the sections in the saved file start at 0. The names
  // therefore change after a load, as the check further down expects.
  EXPECT_EQ(page->StripModel()->stringList(),
            (QStringList{QStringLiteral("STYLE_1"), QStringLiteral("STYLE_2")}));

  // .rst files: sections from 0, loaded styles named after them; a file
  // without them is refused and keeps the styles.
  QTemporaryDir dir;
  const QString file = dir.filePath(QStringLiteral("strips.rst"));
  QString chosen = file;
  QStringList errors;
  page->OnError = [&](const QString &text) { errors << text; };
  page->OnChooseFile = [&](bool, QString &name) {
    name = chosen;
    return true;
  };
  page->SaveStyles();
  QFile saved(file);
  ASSERT_TRUE(saved.open(QIODevice::ReadOnly));
  const QString text = QString::fromUtf8(saved.readAll());
  EXPECT_TRUE(text.contains(QStringLiteral("[RTF_STYLE_0]")));
  EXPECT_TRUE(text.contains(QStringLiteral("[RTF_STYLE_1]")));
  EXPECT_FALSE(text.contains(QStringLiteral("[RTF_STYLE_2]")));
  // A third style that isn't in the file; after loading, the count must be back to two.
  Control<QToolButton>(&w, "tbtAddRTFStyle")->click();
  ASSERT_EQ(o.StripStyles.size(), 3u);
  page->LoadStyles();
  ASSERT_EQ(o.StripStyles.size(), 2u);
  EXPECT_EQ(o.StripStyles[0].FontSize, 14);
  EXPECT_EQ(o.StripStyles[1].FontSize, 16);
  EXPECT_EQ(page->StripModel()->stringList(),
            (QStringList{QStringLiteral("STYLE_0"), QStringLiteral("STYLE_1")}));
  chosen = dir.filePath(QStringLiteral("other.rst"));
  QFile other(chosen);
  ASSERT_TRUE(other.open(QIODevice::WriteOnly));
  // A section of the ODS format, numbered from 1. The page has to refuse it and report one error,
  // leaving both styles in place.
  other.write("[ODS_STYLE_1]\nFontSize=20\n");
  other.close();
  page->LoadStyles();
  EXPECT_EQ(errors.size(), 1);
  EXPECT_EQ(o.StripStyles.size(), 2u);
  // Move down renumbers by position.
  page->SelectStyle(true, 0);
  // Moving a style rebuilds the names by position from 1, which replaces the names from 0 that the
  // load brought. The selection follows the moved style to index 1.
  Control<QToolButton>(&w, "tbtMoveRTFStyleDown")->click();
  EXPECT_EQ(o.StripStyles[0].FontSize, 16);
  EXPECT_EQ(o.StripStyles[1].FontSize, 14);
  EXPECT_EQ(page->StyleIndex(), 1);
  EXPECT_EQ(page->StripModel()->stringList(),
            (QStringList{QStringLiteral("STYLE_1"), QStringLiteral("STYLE_2")}));

  // Reset All asks; No changes nothing.
  QStringList questions;
  // Captured by reference, so the same callback says No at first and Yes after the variable is
  // changed.
  bool answer = false;
  page->OnConfirm = [&](const QString &question) {
    questions << question;
    return answer;
  };
  page->ResetAll();
  ASSERT_EQ(questions.size(), 1);
  EXPECT_EQ(questions[0],
            QStringLiteral("This will reset all formats in the selected list. Continue?"));
  EXPECT_EQ(o.StripStyles[0].FontSize, 16);
  answer = true;
  page->ResetAll();
  // Both strip styles are back to the default size of 10, while the 12 set on the base tab stays.
  EXPECT_EQ(o.StripStyles[0].FontSize, 10);
  EXPECT_EQ(o.StripStyles[1].FontSize, 10);
  EXPECT_EQ(o.DataStyle.FontSize, 12); // the base list was not shown
  for (int tab = 0; tab < 2; ++tab) {
    tabs->setCurrentIndex(tab);
    QCoreApplication::processEvents();
    EXPECT_EQ(ClippedTexts(&w), QStringList()) << tab;
    Shoot(&w, QStringLiteral("export-options-rtf-%1").arg(tab));
  }
}

// --- real exports -----------------------------------------------------------------

using export_test::ClientRows;
using export_test::ReplayScript;

// Adds a database to the fixture: a scratch schema with a small table, a connected database
// object, and a directory for the files. Tests call Export with a format and a function that sets
// the controls, and work on the bytes it returns or on the file left in the directory.
class ExportPagesLive : public ExportPagesEnv {
protected:
  // The base fixture comes first, as the wizard needs its globals. Without a server this returns
  // early and leaves Scratch and Db null, so each live test starts with TESSALY_REQUIRE_MYSQL
  // before it uses them. A failed ASSERT here keeps the test body from running.
  void SetUp() override {
    ExportPagesEnv::SetUp();
    if (!tessaly::test::FindSandboxServer(Sandbox, WhyNot))
      return;
    Scratch = std::make_unique<tessaly::test::ScratchDatabase>(Sandbox);
    ASSERT_EQ(Scratch->Exec(QStringLiteral(
                  "CREATE TABLE t (id INT PRIMARY KEY, name VARCHAR(20)) CHARACTER SET utf8mb4")),
              QString());
    // The three rows are chosen for trouble: a text with a semicolon, which may be the delimiter,
    // one with a single quote, which may be the quote character, and one outside Latin-1 that
    // shows a wrong encoding. The doubled quote is SQL's way to write one.
    ASSERT_EQ(Scratch->Exec(QStringLiteral("INSERT INTO t VALUES (1, 'a;b'), (2, 'O''Neil'), "
                                           "(3, 'Ωμέγα')")),
              QString());
    Db = std::make_unique<TMyDatabase>();
    Db->SetName(Scratch->Name());
    Db->SetAlias(Scratch->Name());
    Db->SetHost(Sandbox.Host);
    Db->SetPort(QString::number(Sandbox.Port));
    Db->SetLogin(Sandbox.User);
    Db->SetPassword(Sandbox.Password);
    // Keeps the connection from opening a login dialog, which nobody would answer in a test run.
    Db->SetLoginPrompt(false);
    ASSERT_TRUE(Db->Connect());
    Db->setProperty("ExportDir", Dir.path());
  }
  // The base teardown waits for the wizards and deletes them, and they use this connection, so the
  // disconnect has to come after it. Db is null if SetUp ended early.
  void TearDown() override {
    ExportPagesEnv::TearDown();
    if (Db)
      Db->Disconnect();
  }

  // Opens the wizard on table t, lets the case set its controls, runs the
  // export and answers the written bytes.
  QByteArray Export(TAllowedExport type, const std::function<void(TfmDataExport *)> &set) {
    // Held by QPointer because the wizard can delete itself; a null pointer then shows it is gone.
    QPointer<TfmDataExport> wizard =
        ShowDataExportWizard(Db.get(), QStringLiteral("t"), QString(), QStringLiteral("t"));
    EXPECT_TRUE(wizard);
    // EXPECT followed by a return takes the place of ASSERT, which can't be used in a function
    // that returns a value.
    if (!wizard)
      return {};
    // SQL is no destination of this wizard's list: templates bring it.
    if (QAbstractButton *item = wizard->rgDestFormat()->button(type))
      item->setChecked(true);
    else
      wizard->SetFormatIndex(type);
    // The name is built from the extension the engine gives for the format, so tests that need the
    // path afterwards know it as t.xlsx, t.ods and so on.
    const QString file =
        Dir.filePath(QStringLiteral("t.") + wizard->ExportEngine()->ExportTypeExt());
    wizard->edFileName()->setText(file);
    // Answers the question about an existing file without a dialog. Tests that export the same
    // format twice write to the same name the second time.
    wizard->OnAskOverwrite = [](const QString &, bool, bool &) { return 101; };
    TExportFormats *f = wizard->ExportEngine()->Formats();
    // Integers are written as plain digits, independent of grouping in the user's locale. This is
    // set before the test's own function runs, so a test could still choose another format.
    f->SetIntegerFormat(QStringLiteral("0"));
    set(wizard);
    // Keeps the wizard open when the export is done, since its progress is read below.
    wizard->cbCloseWizard()->setChecked(false);
    wizard->aReady()->trigger();
    // The export runs in a thread of its own, so the test waits for the flag, then handles the
    // events the thread has left in the queue before looking at the result.
    EXPECT_TRUE(WaitUntil([&] { return wizard->ThreadTerminatedFlag(); }));
    QCoreApplication::processEvents();
    const TExportProgress &progress = wizard->ProgressFrame()->Progress();
    // The message is built only if the check fails, so the last log entry is read just when errors
    // were reported.
    EXPECT_FALSE(progress.WithErrors()) << progress.Log().back().Text.toStdString();
    // The progress above is a reference into the wizard and must not be used past this line.
    wizard->Free();
    QCoreApplication::processEvents();
    QFile out(file);
    EXPECT_TRUE(out.open(QIODevice::ReadOnly)) << file.toStdString();
    return out.readAll();
  }

  // Splits an exported text into lines for comparison. A byte order mark is dropped, CRLF is tried
  // first and a lone LF only if that found no break, and empty lines at the end are removed: a,
  // CRLF, b, CRLF gives a, b and an empty piece, which becomes a, b. Empty lines in the middle are
  // kept.
  static QStringList Lines(const QByteArray &bytes) {
    QString text = QString::fromUtf8(bytes);
    if (text.startsWith(QChar(0xFEFF)))
      text.remove(0, 1);
    QStringList lines = text.split(QStringLiteral("\r\n"));
    if (lines.size() == 1)
      lines = text.split(QLatin1Char('\n'));
    while (!lines.isEmpty() && lines.back().isEmpty())
      lines.removeLast();
    return lines;
  }

  // Filled by SetUp when a server is found; the tests pass it on to run scripts and queries beside
  // the wizard's connection.
  tessaly::test::MySqlServer Sandbox;
  QString WhyNot;
  // Declared before Db, so it is destroyed after it and the database object is gone before the
  // scratch schema is released.
  std::unique_ptr<tessaly::test::ScratchDatabase> Scratch;
  std::unique_ptr<TMyDatabase> Db;
  // Removed with its files when the fixture ends, so each test starts with an empty directory.
  QTemporaryDir Dir;
};

// Runs CSV and TXT exports with different settings and compares whole files, line by line, so that
// a setting which reached the options but not the writer is noticed.
TEST_F(ExportPagesLive, TheTextPagesChoicesShapeTheWrittenFile) {
  TESSALY_REQUIRE_MYSQL(server);
  struct Case {
    const char *Name;
    TAllowedExport Type;
    std::function<void(TfmDataExport *)> Set;
    QStringList Expected;
  };
  // Texts in this file are UTF-8, hence fromUtf8 for what is typed into the list.
  auto combo = [](TfmDataExport *w, const char *name, const char *text) {
    Control<QComboBox>(w, name)->setEditText(QString::fromUtf8(text));
  };
  auto check = [](TfmDataExport *w, const char *name, bool on) {
    Control<QCheckBox>(w, name)->setChecked(on);
  };
  const Case cases[] = {
      {"tab and single quotes",
       aeCSV,
       [&](TfmDataExport *w) {
         // The tab is given by name and the quote as a character. In the result, numbers stay
         // unquoted, the captions are quoted like strings, and the quote inside O'Neil is doubled
         // because it is now the quote character.
         combo(w, "cbCSVComma", "TAB");
         combo(w, "cbCSVQuote", "'");
       },
       {"'id'\t'name'", "1\t'a;b'", "2\t'O''Neil'", "3\t'Ωμέγα'"}},
      {"semicolon by code, nothing quoted but what must be",
       aeCSV,
       [&](TfmDataExport *w) {
         // The semicolon comes in by its code, 59. With both quoting boxes off, a;b is still
         // quoted, since it contains the delimiter and would otherwise read as two fields; O'Neil
         // needs no quotes because the quote character is the double one.
         combo(w, "cbCSVComma", "#59");
         check(w, "chCSVQuoteStrings", false);
         check(w, "chCSVQuoteCaptions", false);
       },
       {"id;name", "1;\"a;b\"", "2;O'Neil", "3;Ωμέγα"}},
      {"comma without the caption row",
       aeCSV,
       [&](TfmDataExport *w) {
         // The quoting boxes are left as they are, so strings come out quoted; with captions off
         // the first line is already a record.
         combo(w, "cbCSVComma", ",");
         w->cbAllowCaptions()->setChecked(false);
       },
       {"1,\"a;b\"", "2,\"O'Neil\"", "3,\"Ωμέγα\""}},
      {"text columns four blanks apart",
       aeTXT,
       [&](TfmDataExport *w) {
         // Column width is taken from the content: id needs 2 characters and its numbers are set
         // to the right, then 4 blanks follow, which gives a 1 after one blank and the name in
         // column 7.
         check(w, "chTXTAutoCalcColWidth", true);
         Control<QSpinBox>(w, "edTXTSpacing")->setValue(4);
       },
       {"id    name", " 1    a;b", " 2    O'Neil", " 3    Ωμέγα"}},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.Name);
    const QStringList lines = Lines(Export(c.Type, c.Set));
    QStringList trimmed;
    // Text columns are padded to their width, so trailing blanks are cut before comparing. CSV
    // lines are compared untouched, because a blank at the end would be part of the data there.
    for (const QString &line : lines)
      trimmed << (c.Type == aeTXT ? QString(line).remove(QRegularExpression(QStringLiteral(" +$")))
                                  : line);
    EXPECT_EQ(trimmed, c.Expected);
  }
}

// Exports the table as a script under another name, runs that script on the server and compares
// the rows of the copy with those of the original.
TEST_F(ExportPagesLive, TheSQLPagesScriptRecreatesTheRows) {
  TESSALY_REQUIRE_MYSQL(server);
  const QByteArray script = Export(aeSQL, [](TfmDataExport *w) {
    Control<QLineEdit>(w, "edSQLTableName")->setText(QStringLiteral("copy_of_t"));
    Control<QCheckBox>(w, "chSQLCreateTable")->setChecked(true);
    Control<QCheckBox>(w, "chSQLCommitAfterScript")->setChecked(true);
    Control<QLineEdit>(w, "edSQLCommitStatement")->setText(QStringLiteral("COMMIT"));
  });
  const QString text = QString::fromUtf8(script);
  // Names are written in double quotes, which MySQL reads as names only in ANSI_QUOTES mode. That
  // mode is therefore passed to the replay below; without it the quoted name would be taken for a
  // string and the script would fail.
  EXPECT_TRUE(text.contains(QStringLiteral("CREATE TABLE \"copy_of_t\""))) << text.toStdString();
  EXPECT_EQ(text.count(QStringLiteral("INSERT INTO \"copy_of_t\"")), 3);
  EXPECT_TRUE(text.trimmed().endsWith(QStringLiteral("COMMIT;"))) << text.toStdString();
  // An empty result means that the script ran without an error, so a failure prints the server's
  // message.
  ASSERT_EQ(ReplayScript(Sandbox, Scratch->Name(), script, QStringLiteral("ANSI_QUOTES")),
            QString());
  EXPECT_EQ(
      ClientRows(Sandbox, Scratch->Name(),
                 QStringLiteral("SELECT id, name FROM copy_of_t ORDER BY id")),
      ClientRows(Sandbox, Scratch->Name(), QStringLiteral("SELECT id, name FROM t ORDER BY id")));
  // Another terminator ends every statement.
  const QString dollar = QString::fromUtf8(Export(aeSQL, [](TfmDataExport *w) {
    Control<QLineEdit>(w, "edSQLStatementTerm")->setText(QStringLiteral("$"));
  }));
  // An INSERT ends with a closing bracket, so the bracket followed by the new terminator is
  // counted, once for each of the three rows.
  EXPECT_EQ(dollar.count(QStringLiteral(")$")), 3) << dollar.toStdString();
}

// Checks the written HTML for the title and a colour picked in the preview, then splits the same
// three rows over several files.
TEST_F(ExportPagesLive, TheHTMLPagesTitleColoursAndSplitReachTheFiles) {
  TESSALY_REQUIRE_MYSQL(server);
  const QString text = QString::fromUtf8(Export(aeHTML, [](TfmDataExport *w) {
    Control<QLineEdit>(w, "edHTMLTitle")->setText(QStringLiteral("Rows of t"));
    auto *page = static_cast<TExportHTMLPage *>(w->OptionsPage(QStringLiteral("tsHTML")));
    page->OnChooseColor = [](QColor &color) {
      color = QColor(0xAB, 0xCD, 0xEF);
      return true;
    };
    page->ClickArea(TExportHTMLPage::arTableFont);
  }));
  // Blanks in the title are written as the entity for a no-break space, so the plain title
  // wouldn't be found.
  EXPECT_TRUE(
      text.contains(QStringLiteral("<title>Rows&#160;of&#160;t</title>"), Qt::CaseInsensitive))
      << text.left(400).toStdString();
  // HTML writes colours as red, green, blue, so the chosen colour appears as abcdef although the
  // stored number has the bytes the other way round.
  EXPECT_TRUE(text.contains(QStringLiteral("abcdef"), Qt::CaseInsensitive)) << text.toStdString();
  EXPECT_TRUE(text.contains(QStringLiteral("O'Neil")));

  // Two records a file: two pages with navigation, and the index.
  Export(aeHTML, [](TfmDataExport *w) {
    Control<QCheckBox>(w, "chHTMLUseMultifile")->setChecked(true);
    // Three records with two to a file give files of 2 and 1 records; with the index that makes
    // three files.
    Control<QSpinBox>(w, "edHTMLMaxRecords")->setValue(2);
    Control<QCheckBox>(w, "chHTMLGenerateIndex")->setChecked(true);
    Control<QLineEdit>(w, "edHTMLNextLinkTitle")->setText(QStringLiteral("Onwards"));
  });
  const QStringList pages =
      QDir(Dir.path()).entryList({QStringLiteral("t*.html")}, QDir::Files, QDir::Name);
  EXPECT_EQ(pages.size(), 3) << pages.join(QLatin1Char(' ')).toStdString();
  // The link title is looked for as the text of an element. Both record pages have to contain it
  // and the index doesn't, hence two out of three files.
  QStringList withNext;
  for (const QString &name : pages) {
    QFile f(Dir.filePath(name));
    if (f.open(QIODevice::ReadOnly) &&
        QString::fromUtf8(f.readAll()).contains(QStringLiteral(">Onwards<")))
      withNext << name;
  }
  EXPECT_EQ(withNext.size(), 2) << withNext.join(QLatin1Char(' ')).toStdString();
}

// Exports the same table upright and turned, and compares the page size written in the two PDF
// files with each other instead of with fixed numbers.
TEST_F(ExportPagesLive, ThePDFPagesLandscapePageReachesTheFile) {
  TESSALY_REQUIRE_MYSQL(server);
  // Reads width and height from the first page box that starts at 0 0. The bytes are taken as
  // Latin-1, which maps each byte to one character, so the binary parts of the file do no harm. No
  // match gives 0 and 0, which then fails the check that a portrait page is higher than wide.
  auto mediaBox = [](const QByteArray &pdf) {
    const QRegularExpression box(QStringLiteral("/MediaBox\\s*\\[\\s*0\\s+0\\s+(\\d+)\\s+(\\d+)"));
    const QRegularExpressionMatch m = box.match(QString::fromLatin1(pdf));
    return m.hasMatch() ? std::pair(m.captured(1).toInt(), m.captured(2).toInt()) : std::pair(0, 0);
  };
  const auto portrait = mediaBox(Export(aePDF, [](TfmDataExport *) {}));
  const auto landscape = mediaBox(Export(aePDF, [](TfmDataExport *w) {
    Control<QComboBox>(w, "cbPDFPageOrientation")->setCurrentIndex(1);
  }));
  EXPECT_GT(portrait.second, portrait.first);
  EXPECT_EQ(landscape.first, portrait.second);
  EXPECT_EQ(landscape.second, portrait.first);
}

// Sets a sheet name and a caption style, and has LibreOffice open the result, so the file is
// judged by another reader than the code that wrote it.
TEST_F(ExportPagesLive, TheXlsxPagesStylesAndSheetNameAreFoundByLibreOffice) {
  TESSALY_REQUIRE_MYSQL(server);
  QString file;
  Export(aeXlsx, [&](TfmDataExport *w) {
    // The path is put together again here, under the name Export gives the file, because Export
    // returns just the bytes and the converter needs a file.
    file = Dir.filePath(QStringLiteral("t.xlsx"));
    auto *page = static_cast<TExportXlsxPage *>(w->OptionsPage(QStringLiteral("tsXlsx")));
    Control<QLineEdit>(w, "edXlsxSheetName")->setText(QStringLiteral("Rows_of_t"));
    page->SelectStyle(false, 1); // captions
    page->FontStyleFrame()->buBold()->click();
    page->FontStyleFrame()->buItalic()->click();
  });
  QString error;
  const QString flat = QString::fromUtf8(
      ConvertWithLibreOffice(file, QStringLiteral("fods"), QStringLiteral("fods"), error));
  // An empty conversion means that LibreOffice couldn't be run or couldn't read the file; the
  // error text says which, and the checks below would be pointless.
  ASSERT_FALSE(flat.isEmpty()) << error.toStdString();
  EXPECT_TRUE(flat.contains(QStringLiteral("table:name=\"Rows_of_t\"")))
      << flat.left(300).toStdString();
  EXPECT_TRUE(flat.contains(QStringLiteral("fo:font-style=\"italic\"")));
  EXPECT_TRUE(flat.contains(QStringLiteral("fo:font-weight=\"bold\"")));
  std::vector<QStringList> grid;
  ASSERT_TRUE(ReadWithLibreOffice(file, QString(), grid, error)) << error.toStdString();
  // One caption row and three records. The rows below are read by index, so this has to be an
  // ASSERT; grid[2] is the second record, after the captions and the first one.
  ASSERT_EQ(grid.size(), 4u);
  EXPECT_EQ(grid[0].value(1), QStringLiteral("name"));
  EXPECT_EQ(grid[2].value(1), QStringLiteral("O'Neil"));
}

// The same idea for a text document: page orientation and an italic data style must be found after
// conversion to flat OpenDocument.
TEST_F(ExportPagesLive, TheDocxPagesStyleAndOrientationAreFoundByLibreOffice) {
  TESSALY_REQUIRE_MYSQL(server);
  QString file;
  Export(aeDocx, [&](TfmDataExport *w) {
    file = Dir.filePath(QStringLiteral("t.docx"));
    auto *page = static_cast<TExportDocxPage *>(w->OptionsPage(QStringLiteral("tsDocx")));
    w->findChild<QGroupBox *>(QStringLiteral("rgDocxPageOrientation"))
        ->findChildren<QRadioButton *>()
        .at(1)
        ->click();
    page->SelectStyle(false, 2); // data
    page->FontStyleFrame()->buItalic()->click();
  });
  QString error;
  const QString flat = QString::fromUtf8(
      ConvertWithLibreOffice(file, QStringLiteral("fodt"), QStringLiteral("fodt"), error));
  ASSERT_FALSE(flat.isEmpty()) << error.toStdString();
  EXPECT_TRUE(flat.contains(QStringLiteral("style:print-orientation=\"landscape\"")))
      << flat.left(300).toStdString();
  EXPECT_TRUE(flat.contains(QStringLiteral("fo:font-style=\"italic\"")));
  // XML allows an apostrophe in text both as an entity and as itself, so either spelling is
  // accepted.
  EXPECT_TRUE(flat.contains(QStringLiteral("O&apos;Neil")) ||
              flat.contains(QStringLiteral("O'Neil")));
}

// The cells of a flat OpenDocument file as text and the background colour
// of their style ("" without one), in document order. A cell without a
// style of its own takes its column's default (spreadsheets), else that of
// its paragraph (text tables, whose strips are paragraph styles).
std::vector<std::pair<QString, QString>> CellBackgrounds(const QString &flat) {
  // Colour by style name, filled while the styles go by. It works in a single pass because an
  // OpenDocument file has its styles before its content, so a colour is known by the time a cell
  // asks for it.
  QHash<QString, QString> background;
  std::vector<std::pair<QString, QString>> cells;
  QXmlStreamReader xml(flat);
  // The first is the name of the style element that is open at the moment, empty outside of one;
  // the other two belong to the cell being read.
  QString style, cellStyle, cellText;
  QStringList columnDefaults;
  int column = 0;
  bool inCell = false;
  // Reads a repeat count; a missing or unreadable attribute converts to 0 and counts as 1, as a
  // cell or column without it stands for itself.
  auto repeated = [](const QXmlStreamAttributes &a, const char *name) {
    const int n = a.value(QLatin1String(name)).toInt();
    return n > 0 ? n : 1;
  };
  while (!xml.atEnd()) {
    xml.readNext();
    const QStringView name = xml.qualifiedName();
    if (xml.isStartElement()) {
      const QXmlStreamAttributes a = xml.attributes();
      // The colour isn't on the style element but on a properties element inside it, so the name
      // is kept while the style is open and a colour found there is filed under it.
      if (name == QLatin1String("style:style"))
        style = a.value(QLatin1String("style:name")).toString();
      else if (!style.isEmpty() && a.hasAttribute(QLatin1String("fo:background-color")))
        background[style] = a.value(QLatin1String("fo:background-color")).toString().toLower();
      if (name == QLatin1String("table:table")) {
        columnDefaults.clear();
      } else if (name == QLatin1String("table:table-column")) {
        // A column entry can stand for many columns, so its default style is entered once per
        // column: a repeat of 2 with style A, then one with B, gives A, A, B. The list stops at
        // 1024 entries, because a spreadsheet may repeat its last column over the full width of
        // the sheet.
        const QString d = a.value(QLatin1String("table:default-cell-style-name")).toString();
        for (int i = repeated(a, "table:number-columns-repeated"); i > 0 && columnDefaults.size() < 1024; --i)
          columnDefaults << d;
      } else if (name == QLatin1String("table:table-row")) {
        column = 0;
      } else if (name == QLatin1String("table:table-cell")) {
        inCell = true;
        cellStyle = a.value(QLatin1String("table:style-name")).toString();
        if (cellStyle.isEmpty())
          cellStyle = columnDefaults.value(column);
        // Moved on after the default style was looked up, by the number of cells this element
        // stands for, so that the next cell finds its own column. Past the end of the list value()
        // gives an empty name.
        column += repeated(a, "table:number-columns-repeated");
        cellText.clear();
      } else if (inCell && name == QLatin1String("text:p") &&
                 background.value(cellStyle).isEmpty()) {
        // Reached when the cell's style has no colour: the paragraph's style then takes its place.
        // Once a paragraph with a colour was found, later ones in the cell don't replace it.
        cellStyle = a.value(QLatin1String("text:style-name")).toString();
      }
    } else if (xml.isCharacters() && inCell) {
      // Text may arrive in several pieces, for instance around an entity, so it is added up until
      // the cell ends.
      cellText += xml.text();
    } else if (xml.isEndElement()) {
      if (name == QLatin1String("style:style"))
        style.clear();
      if (name == QLatin1String("table:table-cell")) {
        inCell = false;
        // Empty cells are left out, which also drops the filler cells of a spreadsheet. The list
        // therefore holds no positions, and cells are found by their text.
        if (!cellText.trimmed().isEmpty())
          cells.emplace_back(cellText.trimmed(), background.value(cellStyle));
      }
    }
  }
  return cells;
}

// Gives the colour of the first cell with this text. A missing cell has an answer of its own, so
// it can't be mistaken for a cell without a background, which gives an empty string.
QString BackgroundOf(const std::vector<std::pair<QString, QString>> &cells, const QString &text) {
  for (const auto &[t, bg] : cells)
    if (t == text)
      return bg;
  return QStringLiteral("(no cell)");
}

// Gives an ODS export two strip styles with different backgrounds, lays them over the rows, and
// reads the colour of each record's cell after conversion.
TEST_F(ExportPagesLive, TheODSPagesStripStylesAreFoundByLibreOffice) {
  TESSALY_REQUIRE_MYSQL(server);
  QString file;
  Export(aeODS, [&](TfmDataExport *w) {
    file = Dir.filePath(QStringLiteral("t.ods"));
    auto *page = static_cast<TExportODSPage *>(w->OptionsPage(QStringLiteral("tsODS")));
    Control<QLineEdit>(w, "edODSSheetName")->setText(QStringLiteral("Rows_of_t"));
    // The strip tab has to be in front before the styles are added and coloured, since the shared
    // font frame edits the list that is shown.
    Control<QTabWidget>(w, "pcODSStyles")->setCurrentIndex(1);
    int next = 0;
    const QColor colours[2] = {QColor(0xFF, 0xCC, 0x00), QColor(0x33, 0x99, 0xFF)};
    // One callback serves both styles: it looks at the loop variable at the moment of the click
    // and so hands out the first colour, then the second.
    page->OnChooseColor = [&](QColor &color) {
      color = colours[next];
      return true;
    };
    for (next = 0; next < 2; ++next) {
      Control<QToolButton>(w, "tbtAddODSStyle")->click();
      // The background has to be allowed for the style before its colour is chosen; on a new style
      // it is off.
      page->FontStyleFrame()->chBackground()->setChecked(true);
      page->FontStyleFrame()->buBackgroundColor()->click();
    }
    w->findChild<QGroupBox *>(QStringLiteral("rgODSStripType"))
        ->findChildren<QRadioButton *>()
        .at(2)
        ->click();
  });
  QString error;
  const QString flat = QString::fromUtf8(
      ConvertWithLibreOffice(file, QStringLiteral("fods"), QStringLiteral("fods"), error));
  ASSERT_FALSE(flat.isEmpty()) << error.toStdString();
  EXPECT_TRUE(flat.contains(QStringLiteral("table:name=\"Rows_of_t\"")));
  const auto cells = CellBackgrounds(flat);
  // Row strips: the first and third record in the first style, the second
  // in the other.
  EXPECT_EQ(BackgroundOf(cells, QStringLiteral("a;b")), QStringLiteral("#ffcc00"));
  EXPECT_EQ(BackgroundOf(cells, QStringLiteral("O'Neil")), QStringLiteral("#3399ff"));
  EXPECT_EQ(BackgroundOf(cells, QStringLiteral("Ωμέγα")), QStringLiteral("#ffcc00"));
}

// Combines a table border of its own colour and width with strips laid over the columns. The
// strips are looked for by way of LibreOffice, the border in the file as it was written.
TEST_F(ExportPagesLive, TheODTPagesStripStylesAndBorderAreFoundByLibreOffice) {
  TESSALY_REQUIRE_MYSQL(server);
  QString file;
  Export(aeODT, [&](TfmDataExport *w) {
    file = Dir.filePath(QStringLiteral("t.odt"));
    auto *page = static_cast<TExportODTPage *>(w->OptionsPage(QStringLiteral("tsODT")));
    auto *tabs = Control<QTabWidget>(w, "pcODTStyles");
    tabs->setCurrentIndex(2);
    auto *width = Control<QLineEdit>(w, "edODTBorderWidth");
    // The old width is selected so that the typed digit replaces it; typed behind it, the digit
    // would make another number.
    width->selectAll();
    QTest::keyClicks(width, QStringLiteral("3"));
    page->OnChooseColor = [](QColor &color) {
      color = QColor(0xCC, 0x00, 0x00);
      return true;
    };
    page->TableBorderFrame()->buColor()->click();
    tabs->setCurrentIndex(1);
    const QColor colours[2] = {QColor(0xFF, 0xCC, 0x00), QColor(0x33, 0x99, 0xFF)};
    for (const QColor &c : colours) {
      Control<QToolButton>(w, "tbtAddODTStyle")->click();
      // Takes the place of the callback that gave the border its red, and captures the colour by
      // value, so each round has its own.
      page->OnChooseColor = [c](QColor &color) {
        color = c;
        return true;
      };
      page->FontStyleFrame()->chBackground()->setChecked(true);
      page->FontStyleFrame()->buBackgroundColor()->click();
    }
    // Column strips: the first column in the first style.
    w->findChild<QGroupBox *>(QStringLiteral("rgODTStripType"))
        ->findChildren<QRadioButton *>()
        .at(1)
        ->click();
  });
  QString error;
  const QString flat = QString::fromUtf8(
      ConvertWithLibreOffice(file, QStringLiteral("fodt"), QStringLiteral("fodt"), error));
  ASSERT_FALSE(flat.isEmpty()) << error.toStdString();
  const auto cells = CellBackgrounds(flat);
  // Both texts belong to the second record but to different columns, so their colours differ only
  // if the strips really run by column; with row strips they would be equal.
  EXPECT_EQ(BackgroundOf(cells, QStringLiteral("2")), QStringLiteral("#ffcc00"));
  EXPECT_EQ(BackgroundOf(cells, QStringLiteral("O'Neil")), QStringLiteral("#3399ff"));
  // The grid of the table is written into the cell styles of the content.
  QProcess unzip;
  // Prints content.xml out of the package to standard output, which shows the document as the
  // exporter wrote it and not as LibreOffice saved it again.
  unzip.start(QStringLiteral("unzip"), {QStringLiteral("-p"), file, QStringLiteral("content.xml")});
  ASSERT_TRUE(unzip.waitForFinished(30000));
  const QString styles = QString::fromUtf8(unzip.readAllStandardOutput());
  // The typed width of 3 arrives as 0.052cm, and the colour in capital letters as red, green,
  // blue.
  EXPECT_TRUE(styles.contains(QStringLiteral("fo:border-top=\"0.052cm solid #CC0000\"")))
      << styles.left(400).toStdString();
}

// Checks the page orientation and that the order of the strip styles after a move is the order in
// which the records get them.
TEST_F(ExportPagesLive, TheRTFPagesStripOrderAndLandscapeAreFoundByLibreOffice) {
  TESSALY_REQUIRE_MYSQL(server);
  QString file;
  Export(aeRTF, [&](TfmDataExport *w) {
    file = Dir.filePath(QStringLiteral("t.rtf"));
    auto *page = static_cast<TExportRTFPage *>(w->OptionsPage(QStringLiteral("tsRTF")));
    w->findChild<QGroupBox *>(QStringLiteral("rgRTFPageOrientation"))
        ->findChildren<QRadioButton *>()
        .at(1)
        ->click();
    Control<QTabWidget>(w, "pcRTFStyles")->setCurrentIndex(1);
    const QColor colours[2] = {QColor(0xFF, 0xCC, 0x00), QColor(0x33, 0x99, 0xFF)};
    for (const QColor &c : colours) {
      Control<QToolButton>(w, "tbtAddRTFStyle")->click();
      // On this page the colour button is clicked without a background box being checked first,
      // unlike on the ODS and ODT pages.
      page->OnChooseColor = [c](QColor &color) {
        color = c;
        return true;
      };
      page->FontStyleFrame()->buBackgroundColor()->click();
    }
    // The first goes second: the records alternate in the new order.
    page->SelectStyle(true, 0);
    Control<QToolButton>(w, "tbtMoveRTFStyleDown")->click();
    w->findChild<QGroupBox *>(QStringLiteral("rgRTFStripType"))
        ->findChildren<QRadioButton *>()
        .at(2)
        ->click();
  });
  QString error;
  const QString flat = QString::fromUtf8(
      ConvertWithLibreOffice(file, QStringLiteral("fodt"), QStringLiteral("fodt"), error));
  ASSERT_FALSE(flat.isEmpty()) << error.toStdString();
  EXPECT_TRUE(flat.contains(QStringLiteral("style:print-orientation=\"landscape\"")));
  const auto cells = CellBackgrounds(flat);
  // With the new order, records 1 and 3 are blue and record 2 is yellow; in the order of adding it
  // would be the reverse.
  EXPECT_EQ(BackgroundOf(cells, QStringLiteral("a;b")), QStringLiteral("#3399ff"));
  EXPECT_EQ(BackgroundOf(cells, QStringLiteral("O'Neil")), QStringLiteral("#ffcc00"));
  EXPECT_EQ(BackgroundOf(cells, QStringLiteral("Ωμέγα")), QStringLiteral("#3399ff"));
}

// Exports the rows as XML in two encodings and checks the bytes, the declaration and the Greek
// text in both.
TEST_F(ExportPagesLive, TheXMLPagesEncodingAndDeclarationReachTheFile) {
  TESSALY_REQUIRE_MYSQL(server);
  const QByteArray utf16 = Export(aeXML, [](TfmDataExport *w) {
    Control<QComboBox>(w, "edXMLEncoding")->setEditText(QStringLiteral("utf-16"));
    Control<QCheckBox>(w, "chXMLStandalone")->setChecked(false);
  });
  // Little-endian UTF-16 from the first byte on (XML readers know it by
  // its "<" and zero).
  ASSERT_GE(utf16.size(), 2);
  // The first character is the opening bracket, and in little-endian order its low byte comes
  // first with a zero after it. A byte order mark in front would fail here.
  EXPECT_EQ(utf16[0], '<');
  EXPECT_EQ(utf16[1], '\0');
  // Two bytes make one UTF-16 unit, so the length is half the number of bytes.
  const QString text =
      QString::fromUtf16(reinterpret_cast<const char16_t *>(utf16.constData()), utf16.size() / 2);
  EXPECT_TRUE(text.contains(QStringLiteral("encoding=\"utf-16\""))) << text.left(200).toStdString();
  EXPECT_FALSE(text.contains(QStringLiteral("standalone=\"yes\"")));
  EXPECT_TRUE(text.contains(QStringLiteral("Ωμέγα")));
  // The second run turns both choices round, so the declaration's standalone part is seen missing
  // and present.
  const QString utf8 = QString::fromUtf8(Export(aeXML, [](TfmDataExport *w) {
    Control<QComboBox>(w, "edXMLEncoding")->setEditText(QStringLiteral("utf-8"));
    Control<QCheckBox>(w, "chXMLStandalone")->setChecked(true);
  }));
  EXPECT_TRUE(utf8.contains(QStringLiteral("standalone=\"yes\""))) << utf8.left(200).toStdString();
  EXPECT_TRUE(utf8.contains(QStringLiteral("Ωμέγα")));
}

} // namespace
