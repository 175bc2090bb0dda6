// The spreadsheet (97-2003) options page and its extensions tab: the rules
// alone, the page in the wizard under the offscreen platform, and exports
// made after editing on the page, read back by LibreOffice.

#include "wizards/export/ExportXLSPage.h"

#include "appcore/MyAppSettings.h"
#include "appcore/MyClassFactory.h"
#include "appcore/MyServer.h"
#include "exportlib/core/Outfeed4IniFiles.h"
#include "exportlib/xls/Outfeed4XLS.h"
#include "metadata/MySQLMetaDatabase.h"
#include "platform/ui/PageControl.h"
#include "shell/AppShellSettings.h"
#include "tests/exportlib/LibreOfficeReader.h"
#include "tests/exportlib/PackageParts.h"
#include "tests/support/SettingsTestSupport.h"
#include "tests/support/TestServer.h"
#include "tests/support/WindowShots.h"
#include "wizards/export/DataExportFunx.h"
#include "wizards/export/ExportEngine.h"
#include "wizards/export/ExportFontStyleFm.h"
#include "wizards/export/ExportProgressFm.h"
#include "wizards/export/ExportXLSExtensionsTab.h"
#include "wizards/export/ExportXLSPageRules.h"
#include "wizards/export/MyDataExportF.h"
#include "tests/support/WaitUntil.h"

#include <QAbstractButton>
#include <QApplication>
#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QElapsedTimer>
#include <QGroupBox>
#include <QHash>
#include <QXmlStreamReader>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QStackedWidget>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>
#include <QToolButton>
#include <QTreeWidget>

#include <gtest/gtest.h>

using namespace Outfeed4Xls;

// gtest finds this by argument-dependent lookup, so it has to stand in QString's own namespace,
// the global one, and not in the anonymous namespace below. A failed comparison then shows the
// text in quotes.
inline void PrintTo(const QString &s, std::ostream *os) {
  *os << '"' << s.toStdString() << '"';
}

namespace {

using tessaly::test::WaitUntil;

// Searches the whole widget tree below w by object name, so a page finds controls nested in its
// tabs. A wrong name or a wrong type gives null. The EXPECT only records that failure, since
// ASSERT can't be used in a function returning a value, and callers that use the result at once
// would crash right after it.
template <class T> T *Control(QWidget *w, const char *name) {
  T *control = w->findChild<T *>(QLatin1String(name));
  EXPECT_TRUE(control) << name;
  return control;
}

// Takes the direct children only, in tree order, so a comparison checks the order and the number
// of nodes along with their texts.
QStringList Captions(const QTreeWidgetItem *group) {
  QStringList out;
  for (int i = 0; i < group->childCount(); ++i)
    out << group->child(i)->text(0);
  return out;
}

QStringList TopCaptions(const QTreeWidget *list) {
  QStringList out;
  for (int i = 0; i < list->topLevelItemCount(); ++i)
    out << list->topLevelItem(i)->text(0);
  return out;
}

// --- rules --------------------------------------------------------------------

TEST(ExportXLSPageRules, TogglesPatternsAndFreeNumbers) {
  // Down is the button's state after the click, Style the border style before it.
  struct Toggle {
    bool Down;
    int Style, Expected;
  };
  // Only a pressed button on a border without a line draws one: (true, 0) gives 1. A border that
  // already has a line loses it even when the button is down, so (true, 5) gives 0, and a released
  // button gives 0 whatever the style was.
  for (const Toggle &c : {Toggle{true, 0, 1}, {true, 5, 0}, {false, 1, 0}, {false, 0, 0}})
    EXPECT_EQ(XLSBorderStyleAfterToggle(c.Down, c.Style), c.Expected) << c.Down << c.Style;
  // A colour picked on an unpatterned cell turns the fill solid, or it would not show. White is
  // the exception and leaves ptNone, and a pattern already chosen, such as ptChess, survives the
  // new colour.
  EXPECT_EQ(XLSPatternAfterBackground(clrRed, ptNone), ptSolid);
  EXPECT_EQ(XLSPatternAfterBackground(clrWhite, ptNone), ptNone);
  EXPECT_EQ(XLSPatternAfterBackground(clrRed, ptChess), ptChess);
  // The opposite direction: removing the pattern takes the background back to white, so that
  // ptNone and white go together. Any other pattern keeps the colour.
  EXPECT_EQ(XLSBackgroundAfterPattern(ptNone, clrRed), clrWhite);
  EXPECT_EQ(XLSBackgroundAfterPattern(ptSolid, clrRed), clrRed);
  auto pattern = [](int n) { return QStringLiteral("Note_%1").arg(n); };
  EXPECT_EQ(NextFreeItemNumber({}, pattern), 1);
  // The order of the names doesn't matter: 1 and 2 are both taken, so 3 is next.
  EXPECT_EQ(NextFreeItemNumber({"Note_2", "Note_1"}, pattern), 3);
  // Names are compared with their letter case, so "note_1" doesn't occupy the number 1.
  EXPECT_EQ(NextFreeItemNumber({"Note_2", "note_1"}, pattern), 1);
  // Blanks around the number are accepted, but a text that isn't a number as a whole gives 0, not
  // its leading digits: "1x" is 0, not 1.
  EXPECT_EQ(XLSNumberFromText(QStringLiteral(" 12 ")), 12);
  EXPECT_EQ(XLSNumberFromText(QStringLiteral("1x")), 0);
}

TEST(ExportXLSPageRules, TheOpenButtonTakesOnlyAddressesAndPlainFiles) {
  QTemporaryDir dir;
  const QString plain = dir.filePath(QStringLiteral("notes.txt"));
  const QString script = dir.filePath(QStringLiteral("run.sh"));
  const QString desktop = dir.filePath(QStringLiteral("app.desktop"));
  // All three files get the same content, so the expected differences can come only from their
  // names and permissions.
  for (const QString &name : {plain, script, desktop}) {
    QFile f(name);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("#!/bin/sh\necho x\n");
  }
  // Only the script gets the execute bit. app.desktop is expected to be refused without it, so
  // that bit can't be the only ground for refusing a file.
  QFile::setPermissions(script, QFile::permissions(script) | QFileDevice::ExeOwner);
  struct Case {
    QString Target;
    bool Opens;
  };
  const Case cases[] = {{QStringLiteral("https://example.org/a?b=1"), true},
                        {QStringLiteral("http://example.org"), true},
                        {QStringLiteral("mailto:someone@example.org"), true},
                        {QStringLiteral("javascript:alert(1)"), false},
                        {QStringLiteral("ftp://example.org/x"), false},
                        {QStringLiteral("https://"), false},
                        {plain, true},
                        {QUrl::fromLocalFile(plain).toString(), true},
                        {script, false},
                        {desktop, false},
                        {dir.filePath(QStringLiteral("missing.txt")), false},
                        {dir.path(), false},
                        {QStringLiteral("notes.txt"), false},
                        {QString(), false}};
  for (const Case &c : cases) {
    // Declared anew for each case, so that a valid address from an earlier case can't satisfy the
    // check below. What the function leaves in it after a refusal is not tested.
    QUrl url;
    EXPECT_EQ(XLSHyperlinkTargetToOpen(c.Target, url), c.Opens) << c.Target.toStdString();
    if (c.Opens) {
      EXPECT_TRUE(url.isValid());
    }
  }
}

TEST(ExportXLSPageRules, StyleFilesCountFromZeroAndAFileWithoutThemChangesNothing) {
  QTemporaryDir dir;
  const QString file = dir.filePath(QStringLiteral("s.xst"));
  TxlsFormats styles;
  // The sizes 11, 12 and 13 mark the styles, so that after loading it can be told which one stands
  // where.
  for (int size : {11, 12, 13})
    styles.Add()->Font()->SetSize(size);
  SaveXLSStyleFile(file, &styles);
  {
    // The inner block ends the reader's life before the same file is loaded below.
    TQIniFile ini(file);
    QStringList sections;
    for (const QString &s : ini.ReadSections())
      if (s.startsWith(QLatin1String("XLS_STYLE_")))
        sections << s;
    EXPECT_EQ(sections, (QStringList{"XLS_STYLE_0", "XLS_STYLE_1", "XLS_STYLE_2"}));
  }
  TxlsFormats loaded;
  QStringList suffixes;
  ASSERT_TRUE(LoadXLSStyleFile(file, &loaded, suffixes));
  // A suffix is what follows the prefix in the section name: XLS_STYLE_2 gives "2". The list runs
  // parallel to the loaded styles.
  EXPECT_EQ(suffixes, (QStringList{"0", "1", "2"}));
  ASSERT_EQ(loaded.Count(), 3);
  EXPECT_EQ(loaded.Item(2)->Font()->Size(), 13);

  // The prefix is matched in any letter case.
  const QString lower = dir.filePath(QStringLiteral("lower.xst"));
  {
    std::unique_ptr<TQIniFile> ini = TQIniFile::CreateWritingVersion(lower, 1);
    // The suffix needn't be a number either: this section has to come back as "extra". The section
    // OTHER beside it must not be taken for a style.
    styles.Item(0)->SaveToIniFile(ini.get(), QStringLiteral("xls_style_extra"));
    ini->WriteString(QStringLiteral("OTHER"), QStringLiteral("Key"), QStringLiteral("1"));
    // Writes the file to disk, from where LoadXLSStyleFile reads it by name.
    ini->UpdateFile();
  }
  ASSERT_TRUE(LoadXLSStyleFile(lower, &loaded, suffixes));
  EXPECT_EQ(suffixes, QStringList{"extra"});
  // The list held three styles from the load before. One is left, so a successful load replaces
  // the styles and doesn't append to them.
  EXPECT_EQ(loaded.Count(), 1);

  // Nothing of the format: the styles stay.
  const QString none = dir.filePath(QStringLiteral("none.xst"));
  {
    QFile f(none);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    // The section name begins with XLS and contains STYLE but lacks the exact prefix XLS_STYLE_,
    // so a looser match would wrongly take it.
    f.write("[XLSX_STRIP_STYLE_1]\nFontSize=9\n");
  }
  EXPECT_FALSE(LoadXLSStyleFile(none, &loaded, suffixes));
  EXPECT_EQ(loaded.Count(), 1);
}

// --- the page in the wizard --------------------------------------------------------

class XLSPageEnv : public ::testing::Test {
protected:
  // The scratch registry comes first so that the settings objects made later work on it. The
  // factory has to be installed before the wizard class is registered in it.
  void SetUp() override {
    EnsureTestAppConsts();
    Registry = std::make_unique<TRegistryFileScope>();
    Server = std::make_unique<TMyServer>();
    // A factory that is already installed is used as it is. Factory then stays null, and that is
    // how TearDown knows not to uninstall one this fixture didn't make.
    if (!ClassFactory()) {
      Factory = std::make_unique<TMyClassFactory>();
      SetClassFactory(Factory.get());
    }
    MyClassFactory()->DataExportWizard.Register<TfmMyDataExport>();
    Settings = std::make_unique<TMyAppSettings>();
    // The application gets a plain pointer while the fixture keeps the ownership, so TearDown must
    // clear it before Settings is destroyed.
    SetAppSettings(Settings.get());
    SetShellSettings(std::make_unique<TAppShellSettings>());
  }
  void TearDown() override {
    // The wizards are collected before any is deleted, because deleting one changes the set of
    // top-level widgets. QPointer turns null if a wizard disappears along with another one.
    // Wizards that a test holds as locals are already gone here, since the test body has ended.
    QList<QPointer<TfmCustomExport>> wizards;
    for (QWidget *w : QApplication::topLevelWidgets())
      if (auto *wizard = qobject_cast<TfmCustomExport *>(w))
        wizards << wizard;
    for (const QPointer<TfmCustomExport> &wizard : wizards)
      if (wizard) {
        // A wizard must not be deleted while its export thread may still be using it.
        wizard->WaitThread();
        delete wizard.data();
      }
    MyClassFactory()->DataExportWizard.Unregister();
    SetAppSettings(nullptr);
    if (Factory)
      SetClassFactory(nullptr);
  }
  // The cast is not checked: it relies on the page registered as "tsXLS" being a TExportXLSPage.
  static TExportXLSPage *Page(TfmCustomExport *w) {
    return static_cast<TExportXLSPage *>(w->OptionsPage(QStringLiteral("tsXLS")));
  }
  // Members are destroyed from the last to the first, so the settings go while the scratch
  // registry still exists. Keep Registry on top.
  std::unique_ptr<TRegistryFileScope> Registry;
  std::unique_ptr<TMyServer> Server;
  std::unique_ptr<TMyClassFactory> Factory;
  std::unique_ptr<TMyAppSettings> Settings;
};

TEST_F(XLSPageEnv, TheSpreadsheetTypeShowsItsPageWithTheTextsUncut) {
  TfmMyDataExport w;
  // Whether a text is cut depends on the window's size, so the check is made at the size the
  // wizard has by default.
  w.resize(w.GetDefaultWidth(), w.GetDefaultHeight());
  w.SetFormatIndex(aeXLS);
  EXPECT_TRUE(w.tsExportTypeOptions()->TabVisible());
  EXPECT_EQ(w.pcExportTypeOptions()->currentWidget()->objectName(), QStringLiteral("tsXLS"));
  TExportXLSPage *page = Page(&w);
  page->SetFields({{"id", "id", 10}, {"name", "name", 20}});
  w.show();
  w.pcWizard()->SetActivePage(w.tsExportTypeOptions());
  for (int tab = 0; tab < 3; ++tab) {
    page->pcXLS()->setCurrentIndex(tab);
    // Lets the layout of the newly shown tab settle, as ClippedTexts and the screenshot depend on
    // the final geometry.
    QCoreApplication::processEvents();
    SCOPED_TRACE(tab);
    EXPECT_EQ(ClippedTexts(&w), QStringList());
    Shoot(&w, QStringLiteral("export-xls-%1").arg(tab));
  }
  // The cell editor of the extensions tab holds the shared format tabs.
  page->pcXLS()->setCurrentIndex(1);
  QTreeWidget *tree = page->ExtensionsTab()->tlXLSExtensions();
  // AddExtension goes by the current node, so the group is selected first to say which kind to
  // add.
  tree->setCurrentItem(page->ExtensionsTab()->GroupNode(TExportXLSExtensionsTab::kCell));
  page->ExtensionsTab()->AddExtension();
  QCoreApplication::processEvents();
  // The editor's own tab plus the three shared ones: Font, Borders and Fill. These are moved
  // between the places that use them and not duplicated, which is why the count falls to 1 once
  // the first tab is in front again.
  EXPECT_EQ(page->ExtensionsTab()->pcXLSCells()->count(), 4);
  EXPECT_EQ(ClippedTexts(&w), QStringList());
  Shoot(&w, QStringLiteral("export-xls-cells"));
  for (auto kind : {TExportXLSExtensionsTab::kNote, TExportXLSExtensionsTab::kChart}) {
    tree->setCurrentItem(page->ExtensionsTab()->GroupNode(kind));
    page->ExtensionsTab()->AddExtension();
    QCoreApplication::processEvents();
    EXPECT_EQ(ClippedTexts(&w), QStringList()) << int(kind);
    Shoot(&w, QStringLiteral("export-xls-extension-%1").arg(int(kind)));
  }
  page->pcXLS()->setCurrentIndex(0);
  EXPECT_EQ(page->ExtensionsTab()->pcXLSCells()->count(), 1);
  // Font, Borders and Fill are back in front (the Options list shows no
  // Aggregate tab).
  EXPECT_EQ(page->pcXLSDataFormat()->count(), 3);
  EXPECT_EQ(page->pcXLSDataFormat()->widget(0)->objectName(), QStringLiteral("tsXLSFont"));
}

TEST_F(XLSPageEnv, StripStylesAreNumberedByPositionAndTheirFilesByTheirSections) {
  TfmMyDataExport w;
  w.SetFormatIndex(aeXLS);
  TExportXLSPage *page = Page(&w);
  TOutfeed4XLS *x = w.ExportEngine()->XLSExport();
  page->pcXLSFormats()->setCurrentIndex(2);
  QTreeWidget *list = page->lstXLSStyles();
  // Each click makes the new style the current one, so the size typed next goes into that style:
  // 11, 12, 13.
  for (int i = 0; i < 3; ++i) {
    Control<QToolButton>(page, "tbtAddXLSStyle")->click();
    page->FontStyleFrame()->cbSize()->setEditText(QString::number(11 + i));
  }
  ASSERT_EQ(x->StripStyles->Count(), 3);
  EXPECT_EQ(x->StripStyles->Item(2)->Font()->Size(), 13);
  EXPECT_EQ(TopCaptions(list), (QStringList{"STYLE_1", "STYLE_2", "STYLE_3"}));

  QTemporaryDir dir;
  const QString file = dir.filePath(QStringLiteral("three.xst"));
  QStringList errors;
  page->OnError = [&](const QString &text) { errors << text; };
  // Stands in for the file dialog. Returning true means that a file was chosen, and since saving
  // and loading get the same name, Load reads back what Save wrote.
  page->OnChooseFile = [&](bool, bool, QString &name) {
    name = file;
    return true;
  };
  Control<QToolButton>(page, "tbtSaveXLSStyle")->click();
  Control<QToolButton>(page, "tbtLoadXLSStyle")->click();
  // After a load the captions carry the section suffixes, which count from 0, and not the
  // positions, which count from 1.
  EXPECT_EQ(TopCaptions(list), (QStringList{"STYLE_0", "STYLE_1", "STYLE_2"}));
  Control<QToolButton>(page, "tbtAddXLSStyle")->click();
  // A new style is named by its position, the fourth, although the loaded ones end with STYLE_2
  // and STYLE_3 is free.
  EXPECT_EQ(list->topLevelItem(3)->text(0), QStringLiteral("STYLE_4"));
  list->setCurrentItem(list->topLevelItem(0));
  Control<QToolButton>(page, "tbtDelXLSStyle")->click();
  // Deleting renumbers the remaining nodes by position, so the captions from the file are gone: 0,
  // 1, 2, 4 without the first becomes 1, 2, 3.
  EXPECT_EQ(TopCaptions(list), (QStringList{"STYLE_1", "STYLE_2", "STYLE_3"}));
  EXPECT_EQ(list->currentItem(), list->topLevelItem(0));
  // Size 11 was the deleted one, so the style of size 12 has moved to the front.
  EXPECT_EQ(x->StripStyles->Item(0)->Font()->Size(), 12);

  // Move up of the third changes the export order; Remove then takes
  // exactly the style shown at its place.
  list->setCurrentItem(list->topLevelItem(2));
  // Kept as a pointer to show that Move up moves the style object itself, and that the editor
  // stays on it, instead of exchanging contents between places.
  TxlsFormat *third = x->StripStyles->Item(2);
  Control<QToolButton>(page, "tbtUpXLSStyle")->click();
  EXPECT_EQ(x->StripStyles->Item(1), third);
  EXPECT_EQ(list->currentItem(), list->topLevelItem(1));
  EXPECT_EQ(page->CurrentFormat(), third);
  EXPECT_EQ(TopCaptions(list), (QStringList{"STYLE_1", "STYLE_2", "STYLE_3"}));
  // Read before the deletion, because the pointer must not be used once its style has been
  // removed. The two remaining styles have the sizes 12 and 13.
  const int thirdSize = third->Font()->Size();
  Control<QToolButton>(page, "tbtDelXLSStyle")->click();
  ASSERT_EQ(x->StripStyles->Count(), 2);
  for (int i = 0; i < 2; ++i)
    EXPECT_NE(x->StripStyles->Item(i)->Font()->Size(), thirdSize);
  // Two styles are left and the current one is the last, so there is nowhere further down to go.
  EXPECT_FALSE(Control<QToolButton>(page, "tbtDownXLSStyle")->isEnabled());
  EXPECT_TRUE(errors.isEmpty());

  // A file without the format's sections is refused and the styles stay.
  const QString other = dir.filePath(QStringLiteral("other.xst"));
  {
    QFile f(other);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    // A section of another export format, similar in shape to the expected one.
    f.write("[RTF_STYLE_0]\nFontSize=9\n");
  }
  page->OnChooseFile = [&](bool, bool, QString &name) {
    name = other;
    return true;
  };
  Control<QToolButton>(page, "tbtLoadXLSStyle")->click();
  EXPECT_EQ(errors.size(), 1);
  EXPECT_EQ(x->StripStyles->Count(), 2);
  EXPECT_EQ(list->topLevelItemCount(), 2);

  // The strip choice.
  w.findChild<QGroupBox *>(QStringLiteral("rgXLSStripStyle"))
      ->findChildren<QRadioButton *>()
      .at(2)
      ->click();
  // The third radio button stands for xstRow. The test relies on findChildren returning the
  // buttons in the order in which the group holds them.
  EXPECT_EQ(x->StripType, xstRow);
}

TEST_F(XLSPageEnv, TheFormatEditorCouplesFillAndBordersAndWritesBackOnlyOnRun) {
  TfmMyDataExport w;
  w.SetFormatIndex(aeXLS);
  TExportXLSPage *page = Page(&w);
  TOutfeed4XLS *x = w.ExportEngine()->XLSExport();
  page->SetFields({{"id", "id", 10}, {"caption", "Caption", 20}});
  // The callback below captures this by reference, so assigning to it later changes the colour the
  // next click picks.
  int pick = clrRed;
  page->OnPickXlsColor = [&](int) { return pick; };

  // Options: the captions node.
  page->pcXLSFormats()->setCurrentIndex(1);
  EXPECT_EQ(page->pcXLSDataFormat()->count(), 3); // no Aggregate tab here
  page->lstXLSOptions()->setCurrentItem(page->lstXLSOptions()->topLevelItem(1));
  TxlsFormat *copy = page->CurrentFormat();
  ASSERT_TRUE(copy);
  // The editor works on a copy, not on the exporter's own format. The rest of the test depends on
  // this difference.
  ASSERT_NE(copy, x->Options->CaptionsFormat());
  auto *pattern = Control<QComboBox>(page, "cbPattern");
  EXPECT_EQ(pattern->currentIndex(), int(ptNone));
  // The pattern was ptNone and red isn't white, so the fill rule switches it to solid. The combo
  // box has to follow the format.
  Control<QToolButton>(page, "buXLSFillBackground")->click();
  EXPECT_EQ(pattern->currentIndex(), int(ptSolid));
  EXPECT_EQ(copy->Fill().Background, clrRed);
  EXPECT_EQ(copy->Fill().Pattern, ptSolid);
  pattern->setCurrentIndex(int(ptNone));
  EXPECT_EQ(copy->Fill().Background, clrWhite);
  // The swatch keeps its palette index in a dynamic property, which makes its colour readable
  // without looking at pixels.
  EXPECT_EQ(Control<QLabel>(page, "shXLSFillBackground")->property("paletteIndex").toInt(),
            int(clrWhite));

  auto *top = Control<QToolButton>(page, "buXLSBorderTop");
  top->click();
  EXPECT_EQ(copy->Borders().Top.Style, bstThin);
  EXPECT_EQ(Control<QComboBox>(page, "cbBorderTop")->currentIndex(), int(bstThin));
  // The border now has a line, so the second click clears it. The button must come up too, or its
  // state would contradict the format.
  top->click();
  EXPECT_EQ(copy->Borders().Top.Style, bstNone);
  EXPECT_FALSE(top->isChecked());
  pick = clrGreen;
  Control<QToolButton>(page, "buXLSBorderLeftColor")->click();
  EXPECT_EQ(copy->Borders().Left.Color, clrGreen);

  // The exporter keeps its formats until the run takes the copies.
  page->FontStyleFrame()->buItalic()->click();
  EXPECT_TRUE(copy->Font()->Style() & XlsStyleBit(xfsItalic));
  EXPECT_FALSE(x->Options->CaptionsFormat()->Font()->Style() & XlsStyleBit(xfsItalic));
  // Called by hand in place of a run: only here do the edited copies reach the exporter's formats.
  page->StoreOptionFormats();
  EXPECT_TRUE(x->Options->CaptionsFormat()->Font()->Style() & XlsStyleBit(xfsItalic));

  // Reset of a Fields node captioned "Caption" (any case) also sets bold;
  // the Aggregate tab is back and its choice stored.
  page->pcXLSFormats()->setCurrentIndex(0);
  // The three tabs from before plus Aggregate, which only makes sense for fields.
  EXPECT_EQ(page->pcXLSDataFormat()->count(), 4);
  QTreeWidget *fields = page->lstXLSFields();
  fields->setCurrentItem(fields->topLevelItem(1));
  page->FontStyleFrame()->buUnderline(1)->click();
  // The nodes of the Fields list carry the derived field format, which adds the aggregate and the
  // field name. The cast also proves that the editor has switched away from the captions format.
  auto *field = dynamic_cast<TxlsFieldFormat *>(page->CurrentFormat());
  ASSERT_TRUE(field);
  EXPECT_EQ(field->Font()->Underline(), fulDouble);
  w.findChild<QGroupBox *>(QStringLiteral("rgXLSFunction"))
      ->findChildren<QRadioButton *>()
      .at(1)
      ->click();
  EXPECT_EQ(field->Aggregate(), aggSum);
  // Reset has to clear both the underline and the aggregate chosen above, then apply the bold of
  // the special case. The field name is not formatting and must survive, since the format is later
  // looked up by it.
  Control<QPushButton>(page, "sbuXLSResetItem")->click();
  EXPECT_EQ(field->Font()->Underline(), fulNone);
  EXPECT_EQ(field->Aggregate(), aggNone);
  EXPECT_TRUE(field->Font()->Style() & XlsStyleBit(xfsBold));
  EXPECT_EQ(field->FieldName(), QStringLiteral("caption"));
  page->StoreOptionFormats();
  EXPECT_TRUE(x->FieldFormats->Item(x->FieldFormats->IndexByName(QStringLiteral("caption")))
                  ->Font()
                  ->Style() &
              XlsStyleBit(xfsBold));

  // Reset All asks; Cancel changes nothing.
  fields->setCurrentItem(fields->topLevelItem(0));
  // A visible change on the other field, so that there is something Reset All could destroy while
  // the answer is still Cancel.
  page->FontStyleFrame()->buItalic()->click();
  bool asked = false;
  page->OnConfirm = [&](const QString &) {
    asked = true;
    return false;
  };
  Control<QPushButton>(page, "sbuXLSResetAll")->click();
  EXPECT_TRUE(asked);
  EXPECT_TRUE(page->CurrentFormat()->Font()->Style() & XlsStyleBit(xfsItalic));
  page->OnConfirm = [](const QString &) { return true; };
  Control<QPushButton>(page, "sbuXLSResetAll")->click();
  EXPECT_FALSE(page->CurrentFormat()->Font()->Style() & XlsStyleBit(xfsItalic));
}

TEST_F(XLSPageEnv, TheHyperlinkPartFormatsEveryHyperlinkAndClosingKeepsTheExporter) {
  auto w = std::make_unique<TfmMyDataExport>();
  w->SetFormatIndex(aeXLS);
  TExportXLSPage *page = Page(w.get());
  TOutfeed4XLS *x = w->ExportEngine()->XLSExport();
  TExportXLSExtensionsTab *ext = page->ExtensionsTab();
  QTreeWidget *tree = ext->tlXLSExtensions();
  page->pcXLS()->setCurrentIndex(1);
  tree->setCurrentItem(ext->GroupNode(TExportXLSExtensionsTab::kHyperlink));
  ext->AddExtension();
  tree->setCurrentItem(ext->GroupNode(TExportXLSExtensionsTab::kHyperlink));
  ext->AddExtension();
  ASSERT_EQ(x->Hyperlinks->Count(), 2);
  page->pcXLS()->setCurrentIndex(0);
  page->pcXLSFormats()->setCurrentIndex(1);
  page->lstXLSOptions()->setCurrentItem(page->lstXLSOptions()->topLevelItem(4));
  page->FontStyleFrame()->buStrikeout()->click();
  // Unlike the other option formats, this edit reaches the existing hyperlinks at once, without
  // StoreOptionFormats. The exporter's own HyperlinkFormat still waits for the run, as the check
  // after the loop shows.
  for (int i = 0; i < 2; ++i)
    EXPECT_TRUE(x->Hyperlinks->Item(i)->Format()->Font()->Style() & XlsStyleBit(xfsStrikeOut));
  EXPECT_FALSE(x->Options->HyperlinkFormat()->Font()->Style() & XlsStyleBit(xfsStrikeOut));
  // Reset of the HYPERLINK node: blue, underlined, on every hyperlink.
  Control<QPushButton>(page, "sbuXLSResetItem")->click();
  for (int i = 0; i < 2; ++i) {
    EXPECT_EQ(x->Hyperlinks->Item(i)->Format()->Font()->Color(), clrBlue);
    EXPECT_EQ(x->Hyperlinks->Item(i)->Format()->Font()->Underline(), fulSingle);
  }
  // Closing without a run leaves the option formats as they were.
  page->lstXLSOptions()->setCurrentItem(page->lstXLSOptions()->topLevelItem(0));
  page->FontStyleFrame()->buBold()->click();
  // The snapshot is taken after the click on Bold and before closing, so comparing with it shows
  // only that closing stores nothing. That the click itself didn't write through needs the
  // separate check on the bold bit below.
  TxlsFormat before;
  before.Assign(x->Options->HeaderFormat());
  w->close();
  // The exporter belongs to the wizard's engine. It can still be read here because w keeps the
  // closed wizard alive.
  EXPECT_TRUE(x->Options->HeaderFormat()->IsEqual(&before));
  EXPECT_FALSE(x->Options->HeaderFormat()->Font()->Style() & XlsStyleBit(xfsBold));
}

TEST_F(XLSPageEnv, ExtensionsAreNumberedFocusedAndEditedInPlace) {
  TfmMyDataExport w;
  w.SetFormatIndex(aeXLS);
  TOutfeed4XLS *x = w.ExportEngine()->XLSExport();
  // These are added to the exporter directly, past the page, so the tree knows nothing of them
  // until FillFromEngine is called.
  for (int i = 0; i < 3; ++i)
    x->MergedCells->Add()->FirstCol = quint16(i + 1);
  TExportXLSPage *page = Page(&w);
  page->FillFromEngine();
  TExportXLSExtensionsTab *ext = page->ExtensionsTab();
  QTreeWidget *tree = ext->tlXLSExtensions();
  using K = TExportXLSExtensionsTab;
  EXPECT_EQ(Captions(ext->GroupNode(K::kMergedCells)),
            (QStringList{"Merged Cells 1", "Merged Cells 2", "Merged Cells 3"}));
  EXPECT_EQ(tree->currentItem(), nullptr);

  // Hyperlinks 1 and 2; deleting 1 and adding again reuses 1. From the group
  // the new node takes the focus; from a hyperlink the focus stays.
  QTreeWidgetItem *links = ext->GroupNode(K::kHyperlink);
  tree->setCurrentItem(links);
  // A group is only a heading and can't be deleted.
  EXPECT_FALSE(ext->tbtDelXLSExtension()->isEnabled());
  ext->AddExtension();
  EXPECT_EQ(tree->currentItem(), links->child(0));
  ext->AddExtension();
  // The second hyperlink was added while the first one was current, so the focus stays and
  // DeleteExtension below removes Hyperlink_1.
  EXPECT_EQ(tree->currentItem(), links->child(0));
  EXPECT_EQ(Captions(links), (QStringList{"Hyperlink_1", "Hyperlink_2"}));
  EXPECT_EQ(x->Hyperlinks->Item(1)->Title, QStringLiteral("Hyperlink_2"));
  EXPECT_TRUE(ext->tbtDelXLSExtension()->isEnabled());
  EXPECT_EQ(ext->tbtDelXLSExtension()->toolTip(), QStringLiteral("Delete hyperlink"));
  ext->DeleteExtension();
  EXPECT_EQ(x->Hyperlinks->Count(), 1);
  EXPECT_EQ(tree->currentItem(), links->child(0));
  tree->setCurrentItem(links);
  ext->AddExtension();
  // The free number 1 is used again, but the new item is appended, so the numbers no longer follow
  // the order. Item(1) of the exporter is therefore the one titled Hyperlink_1.
  EXPECT_EQ(Captions(links), (QStringList{"Hyperlink_2", "Hyperlink_1"}));
  // A title edit renames the node at once.
  Control<QLineEdit>(page, "edXLSHyperlinkTitle")->setText(QStringLiteral("Home page"));
  EXPECT_EQ(links->child(1)->text(0), QStringLiteral("Home page"));
  EXPECT_EQ(x->Hyperlinks->Item(1)->Title, QStringLiteral("Home page"));

  // Three charts; deleting the last focuses the new last. The only series
  // of a chart deleted focuses its Series folder.
  QTreeWidgetItem *charts = ext->GroupNode(K::kChart);
  for (int i = 0; i < 3; ++i) {
    tree->setCurrentItem(charts);
    ext->AddExtension();
  }
  EXPECT_EQ(Captions(charts), (QStringList{"Chart_1", "Chart_2", "Chart_3"}));
  tree->setCurrentItem(charts->child(2));
  ext->DeleteExtension();
  EXPECT_EQ(tree->currentItem(), charts->child(1));
  // The first child of a chart node is its Series folder. Adding from the folder adds a series to
  // that chart and not another chart.
  QTreeWidgetItem *folder = charts->child(1)->child(0);
  EXPECT_EQ(folder->text(0), QStringLiteral("Series"));
  tree->setCurrentItem(folder);
  EXPECT_FALSE(ext->tbtDelXLSExtension()->isEnabled());
  ext->AddExtension();
  ASSERT_EQ(folder->childCount(), 1);
  EXPECT_EQ(folder->child(0)->text(0), QStringLiteral("Series_1"));
  EXPECT_EQ(x->Charts->Item(1)->Series()->Count(), 1);
  // The new series had taken the focus, so this removes it. With no sibling left, the focus falls
  // back to the folder.
  ext->DeleteExtension();
  EXPECT_EQ(tree->currentItem(), folder);
  EXPECT_EQ(x->Charts->Item(1)->Series()->Count(), 0);

  // "Custom" position enables X1..Y2 and disables the automatic fields;
  // both keep their values.
  tree->setCurrentItem(charts->child(0));
  EXPECT_EQ(ext->pcXLSExtensions()->currentWidget()->objectName(), QStringLiteral("tshXLSCharts"));
  // Set while the automatic fields are still enabled, so the last check can show that switching to
  // the custom position keeps the value 3.
  Control<QSpinBox>(page, "edXLSChartLeft")->setValue(3);
  Control<QRadioButton>(page, "rbXLSChartCustomPosition")->setChecked(true);
  for (const char *name : {"edXLSChartPositionX1", "edXLSChartPositionY1", "edXLSChartPositionX2",
                           "edXLSChartPositionY2"})
    EXPECT_TRUE(Control<QSpinBox>(page, name)->isEnabled()) << name;
  EXPECT_FALSE(Control<QSpinBox>(page, "edXLSChartLeft")->isEnabled());
  EXPECT_EQ(x->Charts->Item(0)->Position()->PositionType, cptCustom);
  EXPECT_EQ(x->Charts->Item(0)->Position()->AutoPosition()->Left, 3);

  // A cell: "12" on a String cell is the text "12"; Numeric enables only
  // the numeric format.
  QTreeWidgetItem *cells = ext->GroupNode(K::kCell);
  tree->setCurrentItem(cells);
  ext->AddExtension();
  // The type is chosen before the value is typed, so "12" is taken as text and lands in
  // StringValue.
  Control<QComboBox>(page, "cbXLSCellType")->setCurrentIndex(int(ctString));
  Control<QLineEdit>(page, "edXLSCellValue")->setText(QStringLiteral("12"));
  TxlsCell *cell = x->Cells->Item(0);
  EXPECT_EQ(cell->CellType, ctString);
  EXPECT_EQ(cell->StringValue, QStringLiteral("12"));
  Control<QComboBox>(page, "cbXLSCellType")->setCurrentIndex(int(ctNumeric));
  EXPECT_TRUE(Control<QLineEdit>(page, "edXLSCellNumericFormat")->isEnabled());
  EXPECT_FALSE(Control<QLineEdit>(page, "edXLSCellDateTimeFormat")->isEnabled());
  Control<QSpinBox>(page, "edXLSCellCol")->setValue(2);
  Control<QSpinBox>(page, "edXLSCellRow")->setValue(5);
  // The caption is made from the position, so the node is renamed whenever the column or the row
  // changes.
  EXPECT_EQ(cells->child(0)->text(0), QStringLiteral("Cell(Col: 2 Row: 5)"));
  // The shared editor formats the cell.
  page->pcXLS()->setCurrentIndex(1);
  // Here the editor holds the cell's own format and not a copy as for the options, so the border
  // below takes effect without StoreOptionFormats.
  ASSERT_EQ(page->CurrentFormat(), cell->Format());
  Control<QToolButton>(page, "buXLSBorderBottom")->click();
  EXPECT_EQ(cell->Format()->Borders().Bottom.Style, bstThin);

  // A note's place stays on the sheet: no row beyond 65535, no column
  // beyond 255, nothing stored modulo 65536.
  QTreeWidgetItem *notes = ext->GroupNode(K::kNote);
  tree->setCurrentItem(notes);
  ext->AddExtension();
  EXPECT_EQ(Captions(notes), QStringList{"Note_1"});
  auto *row = Control<QSpinBox>(page, "edXLSNoteRow");
  auto *col = Control<QSpinBox>(page, "edXLSNoteCol");
  // The spin box limits the value to its maximum. Cut to 16 bits instead, 70000 would be stored as
  // 4464.
  row->setValue(70000);
  col->setValue(300);
  EXPECT_EQ(x->Notes->Item(0)->Row, 65535);
  EXPECT_EQ(x->Notes->Item(0)->Col, 255);
  // With the old text selected, the keys replace it. Typing takes another way than setValue,
  // through the validation of each key, so it is tested separately.
  row->selectAll();
  QTest::keyClicks(row, QStringLiteral("65536"));
  row->interpretText();
  // The exact result of typing a number that is too large is left open. What counts is that it
  // stays on the sheet and that the exporter holds what the box shows; modulo 65536 it would be 0.
  EXPECT_LE(row->value(), 65535);
  EXPECT_EQ(x->Notes->Item(0)->Row, row->value());
  Control<QPlainTextEdit>(page, "mmXLSNoteLines")->setPlainText(QStringLiteral("one\ntwo"));
  EXPECT_EQ(x->Notes->Item(0)->Lines, (QStringList{"one", "two"}));
  // The direction of a gradient can be chosen only while the fill is a gradient.
  EXPECT_FALSE(Control<QRadioButton>(page, "rbXLSNoteGradientVertical")->isEnabled());
  Control<QRadioButton>(page, "rbXLSNoteFillGradient")->setChecked(true);
  EXPECT_TRUE(Control<QRadioButton>(page, "rbXLSNoteGradientVertical")->isEnabled());
  EXPECT_EQ(x->Notes->Item(0)->Format()->FillType, nftGradient);
}

TEST_F(XLSPageEnv, TheOpenButtonOpensOnlySafeTargets) {
  TfmMyDataExport w;
  w.SetFormatIndex(aeXLS);
  TExportXLSPage *page = Page(&w);
  TExportXLSExtensionsTab *ext = page->ExtensionsTab();
  ext->tlXLSExtensions()->setCurrentItem(ext->GroupNode(TExportXLSExtensionsTab::kHyperlink));
  ext->AddExtension();
  QList<QUrl> opened;
  QStringList errors;
  // Takes the place of the real opening, so no browser or program is started and the addresses can
  // be counted.
  page->OnOpenUrl = [&](const QUrl &url) { opened << url; };
  page->OnError = [&](const QString &text) { errors << text; };
  QTemporaryDir dir;
  const QString entry = dir.filePath(QStringLiteral("start.desktop"));
  {
    QFile f(entry);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("[Desktop Entry]\nExec=/bin/false\n");
  }
  auto *target = Control<QLineEdit>(page, "edXLSHyperlinkTarget");
  auto *open = Control<QToolButton>(page, "buXLSHyperlinkTarget");
  target->setText(entry);
  open->click();
  // An absolute path to an existing program: it is refused like the desktop entry, and each
  // refusal reports one error.
  target->setText(QStringLiteral("/bin/sh"));
  open->click();
  EXPECT_TRUE(opened.isEmpty());
  EXPECT_EQ(errors.size(), 2);
  target->setText(QStringLiteral("https://example.org/page"));
  open->click();
  ASSERT_EQ(opened.size(), 1);
  EXPECT_EQ(opened[0].toString(), QStringLiteral("https://example.org/page"));
  EXPECT_EQ(w.ExportEngine()->XLSExport()->Hyperlinks->Item(0)->Target,
            QStringLiteral("https://example.org/page"));
}

// --- exports read back by LibreOffice ---------------------------------------------------

class XLSPageLive : public XLSPageEnv {
protected:
  // Without a server, SetUp returns early and leaves Scratch and Db null. The test body must
  // therefore check for the server before it uses them.
  void SetUp() override {
    XLSPageEnv::SetUp();
    if (!tessaly::test::FindSandboxServer(Sandbox, WhyNot))
      return;
    Scratch = std::make_unique<tessaly::test::ScratchDatabase>(Sandbox);
    // Exec returns the error text, so an empty string means success.
    ASSERT_EQ(Scratch->Exec(QStringLiteral(
                  "CREATE TABLE t (id INT PRIMARY KEY, name VARCHAR(20)) CHARACTER SET utf8mb4")),
              QString());
    ASSERT_EQ(Scratch->Exec(QStringLiteral(
                  "INSERT INTO t VALUES (1, 'first'), (2, 'second'), (3, 'third')")),
              QString());
    Db = std::make_unique<TMyDatabase>();
    Db->SetName(Scratch->Name());
    Db->SetAlias(Scratch->Name());
    Db->SetHost(Sandbox.Host);
    Db->SetPort(QString::number(Sandbox.Port));
    Db->SetLogin(Sandbox.User);
    Db->SetPassword(Sandbox.Password);
    Db->SetLoginPrompt(false);
    ASSERT_TRUE(Db->Connect());
    Db->setProperty("ExportDir", Dir.path());
  }
  // The wizards are closed first, since they may still use the connection that is dropped
  // afterwards. Db is null if no server was found.
  void TearDown() override {
    XLSPageEnv::TearDown();
    if (Db)
      Db->Disconnect();
  }
  tessaly::test::MySqlServer Sandbox;
  QString WhyNot;
  // Declared before Db so that it is destroyed after it: the connection object is gone before the
  // scratch database.
  std::unique_ptr<tessaly::test::ScratchDatabase> Scratch;
  std::unique_ptr<TMyDatabase> Db;
  QTemporaryDir Dir;
};

// A cell style property LibreOffice gives each non-empty cell, by text.
QHash<QString, QString> CellStyles(const QString &flat, const char *attribute) {
  // One pass is enough because content.xml holds the automatic styles ahead of the cells that name
  // them. styleValue maps a style name to the attribute, byText a cell's text to that value.
  QHash<QString, QString> styleValue, byText;
  QXmlStreamReader xml(flat);
  QString style, cellStyle, text;
  bool inCell = false, inNote = false;
  while (!xml.atEnd()) {
    xml.readNext();
    // A view into the reader's own data, valid only until the next readNext().
    const QStringView name = xml.qualifiedName();
    if (xml.isStartElement()) {
      const QXmlStreamAttributes a = xml.attributes();
      // The wanted attribute sits on a properties element inside style:style, so the name is
      // remembered until the style's end tag. Values are lowercased so that colours can be
      // compared as plain text.
      if (name == QLatin1String("style:style"))
        style = a.value(QLatin1String("style:name")).toString();
      else if (!style.isEmpty() && a.hasAttribute(QLatin1String(attribute)))
        styleValue[style] = a.value(QLatin1String(attribute)).toString().toLower();
      if (name == QLatin1String("table:table-cell")) {
        inCell = true;
        cellStyle = a.value(QLatin1String("table:style-name")).toString();
        text.clear();
      } else if (name == QLatin1String("office:annotation")) {
        inNote = true; // the note's text is not the cell's
      }
    } else if (xml.isCharacters() && inCell && !inNote) {
      // Added piece by piece, as the text of one cell can arrive in several parts.
      text += xml.text();
    } else if (xml.isEndElement()) {
      if (name == QLatin1String("style:style"))
        style.clear();
      if (name == QLatin1String("office:annotation"))
        inNote = false;
      if (name == QLatin1String("table:table-cell")) {
        // Empty cells are left out. If two cells have the same text, the later one wins, so the
        // tests look up texts that are unique on the sheet. A style without the attribute gives an
        // empty string.
        if (!text.trimmed().isEmpty())
          byText.insert(text.trimmed(), styleValue.value(cellStyle));
        inCell = false;
      }
    }
  }
  return byText;
}

TEST_F(XLSPageLive, WhatThePageEditsIsFoundByLibreOffice) {
  TESSALY_REQUIRE_MYSQL(server);
  // A QPointer, because the wizard is freed in the middle of the test and must not leave a
  // dangling pointer behind.
  QPointer<TfmDataExport> wizard =
      ShowDataExportWizard(Db.get(), QStringLiteral("t"), QString(), QStringLiteral("t"));
  ASSERT_TRUE(wizard);
  // The button ids of the group are the format numbers, so aeXLS finds its button directly.
  ASSERT_TRUE(wizard->rgDestFormat()->button(aeXLS));
  wizard->rgDestFormat()->button(aeXLS)->setChecked(true);
  const QString file = Dir.filePath(QStringLiteral("t.xls"));
  wizard->edFileName()->setText(file);
  wizard->OnAskOverwrite = [](const QString &, bool, bool &) { return 101; };
  TExportXLSPage *page = Page(wizard);
  ASSERT_EQ(TopCaptions(page->lstXLSFields()), (QStringList{"id", "name"}));
  int pick = clrYellow;
  page->OnPickXlsColor = [&](int) { return pick; };

  // Captions with a medium bottom border.
  page->pcXLSFormats()->setCurrentIndex(1);
  page->lstXLSOptions()->setCurrentItem(page->lstXLSOptions()->topLevelItem(1));
  Control<QComboBox>(page, "cbBorderBottom")->setCurrentIndex(int(bstMedium));
  // Two row strips, yellow and aqua, then moved: aqua comes first.
  page->pcXLSFormats()->setCurrentIndex(2);
  // The colour is set before the clicks, because the callback reads it at the moment of the click.
  // Each added style becomes the current one and takes the fill.
  for (int colour : {int(clrYellow), int(clrAqua)}) {
    pick = colour;
    Control<QToolButton>(page, "tbtAddXLSStyle")->click();
    Control<QToolButton>(page, "buXLSFillBackground")->click();
  }
  // Aqua was added last and is still current, so one step up changes yellow, aqua into aqua,
  // yellow.
  Control<QToolButton>(page, "tbtUpXLSStyle")->click();
  wizard->findChild<QGroupBox *>(QStringLiteral("rgXLSStripStyle"))
      ->findChildren<QRadioButton *>()
      .at(2)
      ->click();

  // A hyperlink, a note and a merged range.
  page->pcXLS()->setCurrentIndex(1);
  TExportXLSExtensionsTab *ext = page->ExtensionsTab();
  QTreeWidget *tree = ext->tlXLSExtensions();
  tree->setCurrentItem(ext->GroupNode(TExportXLSExtensionsTab::kHyperlink));
  ext->AddExtension();
  Control<QSpinBox>(page, "edXLSHyperlinkCol")->setValue(4);
  Control<QSpinBox>(page, "edXLSHyperlinkRow")->setValue(2);
  Control<QLineEdit>(page, "edXLSHyperlinkTitle")->setText(QStringLiteral("site"));
  Control<QLineEdit>(page, "edXLSHyperlinkTarget")->setText(QStringLiteral("https://example.org/"));
  tree->setCurrentItem(ext->GroupNode(TExportXLSExtensionsTab::kNote));
  ext->AddExtension();
  Control<QSpinBox>(page, "edXLSNoteCol")->setValue(2);
  Control<QSpinBox>(page, "edXLSNoteRow")->setValue(3);
  Control<QPlainTextEdit>(page, "mmXLSNoteLines")->setPlainText(QStringLiteral("a remark"));
  tree->setCurrentItem(ext->GroupNode(TExportXLSExtensionsTab::kMergedCells));
  ext->AddExtension();
  // Columns 5 to 7 in row 6 make a range of 7 - 5 + 1 = 3 columns, the number expected in the
  // saved workbook at the end.
  for (auto [name, value] : {std::pair{"edXLSMergedCellsFirstCol", 5},
                             {"edXLSMergedCellsFirstRow", 6},
                             {"edXLSMergedCellsLastCol", 7},
                             {"edXLSMergedCellsLastRow", 6}})
    Control<QSpinBox>(page, name)->setValue(value);

  // The wizard has to stay open after the run, because its progress is read below.
  wizard->cbCloseWizard()->setChecked(false);
  wizard->aReady()->trigger();
  // The run works in a thread of its own. Waiting processes the events, without which the window
  // could not take note of the end.
  ASSERT_TRUE(WaitUntil([&] { return wizard->ThreadTerminatedFlag(); }));
  QCoreApplication::processEvents();
  // A reference into the wizard's progress frame, so it must not be used after Free().
  const TExportProgress &progress = wizard->ProgressFrame()->Progress();
  ASSERT_FALSE(progress.WithErrors()) << progress.Log().back().Text.toStdString();
  wizard->Free();
  QCoreApplication::processEvents();

  // The workbook as LibreOffice saves it (its flat format leaves out the
  // cell notes).
  QString error;
  const QByteArray ods =
      ConvertWithLibreOffice(file, QStringLiteral("ods"), QStringLiteral("ods"), error);
  ASSERT_FALSE(ods.isNull()) << error.toStdString();
  QFile back(Dir.filePath(QStringLiteral("back.ods")));
  ASSERT_TRUE(back.open(QIODevice::WriteOnly) && back.write(ods) == ods.size());
  // The file is read again by name below, so everything written must be on disk by then.
  back.close();
  const QString flat =
      QString::fromUtf8(ReadPackageParts(back.fileName()).value(QStringLiteral("content.xml")));
  ASSERT_FALSE(flat.isEmpty());
  const QHash<QString, QString> background = CellStyles(flat, "fo:background-color");
  // Row strips in the moved order: aqua, yellow, aqua.
  const QString aqua = QStringLiteral("#33cccc"), yellow = QStringLiteral("#ffff00");
  // Two strip styles over three rows: the first takes aqua, the second yellow, and the third
  // starts over with aqua. Without the move the colours would be the other way round.
  EXPECT_EQ(background.value(QStringLiteral("first")), aqua);
  EXPECT_EQ(background.value(QStringLiteral("second")), yellow);
  EXPECT_EQ(background.value(QStringLiteral("third")), aqua);
  const QHash<QString, QString> bottom = CellStyles(flat, "fo:border-bottom");
  // "name" is a column caption and "first" a data cell. Checking both shows that the border went
  // to the captions row only.
  EXPECT_TRUE(bottom.value(QStringLiteral("name")).contains(QLatin1String("solid")))
      << bottom.value(QStringLiteral("name")).toStdString();
  EXPECT_TRUE(bottom.value(QStringLiteral("first")).isEmpty() ||
              bottom.value(QStringLiteral("first")) == QLatin1String("none"));
  EXPECT_TRUE(flat.contains(QStringLiteral("xlink:href=\"https://example.org/\"")));
  EXPECT_TRUE(flat.contains(QStringLiteral("a remark")));
  EXPECT_TRUE(flat.contains(QStringLiteral("office:annotation")));
  EXPECT_TRUE(flat.contains(QStringLiteral("table:number-columns-spanned=\"3\"")));
}

} // namespace
