// The Export as PHP Page wizard as a user works it on the sandbox: the
// proposed page names, the security page's rules, templates in the current
// and the older form, and a run that writes a page PHP accepts.

#include "wizards/export/MyExportPHPPageWizardF.h"
#include "wizards/export/VPanel.h"

#include "editor/SQLUniMemo.h"
#include "frames/controls/krDualList.h"
#include "platform/ui/TreeList.h"
#include "sqlwindows/ProgressFm.h"
#include "tests/compare/ScriptDumpFixture.h"
#include "platform/ui/SkinController.h"
#include "tests/support/ColourContrast.h"
#include "tests/support/FileSizeLimit.h"
#include "tests/support/Screenshots.h"
#include "tests/support/WindowShots.h"
#include "tests/wizards/compare/CompareWizardTestSupport.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QFileDialog>
#include <QGroupBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QProcess>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTest>

using namespace tessaly::test;

namespace {

TEST(ExportPHPPageRules, TheSecurityChoiceDecidesWhatNextNeeds) {
  struct Case {
    TSecurityType Type;
    const char *DbLogin, *PhpLogin, *Password, *Confirmation;
    bool Complete;
  };
  const Case cases[] = {
      {stNoSecurity, "root", "", "", "", true},   {stNoSecurity, " ", "", "", "", false},
      {stMySqlAuth, "", "", "", "", true},        {stPhpAuth, "root", "web", "a", "a", true},
      {stPhpAuth, "root", "web", "a", "b", false}, {stPhpAuth, "", "web", "a", "a", false},
      {stPhpAuth, "root", "", "a", "a", false},
  };
  for (const Case &c : cases)
    EXPECT_EQ(PHPSecurityComplete(c.Type, c.DbLogin, c.PhpLogin, c.Password, c.Confirmation),
              c.Complete)
        << int(c.Type) << " " << c.DbLogin << "/" << c.PhpLogin << "/" << c.Confirmation;
}

class ExportPHPPageWizardTest : public CompareWizardTest {
protected:
  void SetUp() override {
    CompareWizardTest::SetUp();
    if (HasFatalFailure())
      return;
    Scratch = std::make_unique<ScratchDatabase>(Sandbox);
    ASSERT_EQ(Scratch->Exec("CREATE TABLE t (id INT PRIMARY KEY, name VARCHAR(20))"), QString());
    ASSERT_EQ(Scratch->Exec("INSERT INTO t VALUES (1, 'one')"), QString());
    Db = Connected("web", Scratch->Name());
    Db->setProperty("ExportLastDir", Dir.path());
  }
  void TearDown() override {
    CompareWizardTest::TearDown();
    Scratch.reset();
  }
  std::unique_ptr<ScratchDatabase> Scratch;
  TMyDatabase *Db = nullptr;
  QTemporaryDir Dir;
};

TEST_F(ExportPHPPageWizardTest, PagesAreNamedAfterTheTableOrTheQuery) {
  TfmMyExportPHPPageWizard *w = ShowExportPHPPageWizard("SELECT * FROM `t`;", "t", Db);
  ASSERT_NE(w, nullptr);
  EXPECT_EQ(w->edFileName()->text(), Dir.filePath("t.php"));
  EXPECT_EQ(w->SQL(), "SELECT * FROM `t`");
  EXPECT_EQ(w->IncludedFields(), QStringList({"id", "name"}));
  EXPECT_EQ(w->edDBLogin()->text(), Sandbox.User);
  EXPECT_EQ(w->windowTitle(), "Export as PHP Page Wizard");
  EXPECT_TRUE(SaveScreenshots(w, "export-php-1-begin"));
  w->Free();
  w = ShowExportPHPPageWizard("SELECT name FROM t LIMIT 1", "", Db);
  ASSERT_NE(w, nullptr);
  EXPECT_EQ(w->edFileName()->text(), Dir.filePath("query_result.php"));
  EXPECT_EQ(w->IncludedFields(), QStringList{"name"});
  w->Free();
  auto *bare = CreateForm<TfmMyExportPHPPageWizard>(nullptr);
  bare->SetManagerDatabase(Db);
  EXPECT_EQ(bare->edFileName()->text(), Dir.filePath("Query_0.php"));
  bare->Free();
}

TEST_F(ExportPHPPageWizardTest, SecurityChoicesEnableTheirGroupsAndGuardNext) {
  TfmMyExportPHPPageWizard *w = ShowExportPHPPageWizard("SELECT * FROM t", "t", Db);
  ASSERT_NE(w, nullptr);
  Next(w);
  Next(w);
  ASSERT_EQ(w->pcWizard()->ActivePage(), w->tsOptions());
  // the page's own group disabled: the confirmation looks as disabled as
  // the edits beside it
  EXPECT_FALSE(w->gbPhpAuth()->isEnabled());
  EXPECT_EQ(w->edPhpConfirmPassword()->palette().color(QPalette::Disabled, QPalette::Base),
            w->edPhpPassword()->palette().color(QPalette::Disabled, QPalette::Base));
  w->edDBLogin()->clear();
  w->UpdateButtons();
  EXPECT_FALSE(w->CanGoNext());
  w->SetSecurityType(stMySqlAuth);
  w->UpdateButtons();
  EXPECT_FALSE(w->gbDatabase()->isEnabled());
  EXPECT_FALSE(w->gbPhpAuth()->isEnabled());
  EXPECT_TRUE(w->CanGoNext());
  w->SetSecurityType(stPhpAuth);
  w->edDBLogin()->setText("root");
  w->edPhpLogin()->setText("web");
  w->edPhpPassword()->setText("pass");
  w->edPhpConfirmPassword()->setText("pas");
  w->UpdateButtons();
  EXPECT_TRUE(w->gbPhpAuth()->isEnabled());
  EXPECT_FALSE(w->CanGoNext());
  EXPECT_TRUE(w->edPhpConfirmPassword()->property("differs").toBool());
  EXPECT_EQ(w->edPhpConfirmPassword()->palette().color(QPalette::Base), QColor(Qt::red));
  w->findChild<QTabWidget *>("pcOptions")->setCurrentIndex(1);
  EXPECT_TRUE(SaveScreenshots(w, "export-php-3-security"));
  // The dots typed read on the red in either skin.
  for (const char *skin : {"Dark", "Light"}) {
    SCOPED_TRACE(skin);
    TSkinController::Instance()->SetSkinName(QLatin1String(skin));
    QCoreApplication::processEvents();
    w->edPhpConfirmPassword()->setText("pa");
    w->edPhpConfirmPassword()->setText("pas");
    w->UpdateButtons();
    QCoreApplication::processEvents();
    QLineEdit *edit = w->edPhpConfirmPassword();
    const QRect text = edit->contentsRect().adjusted(4, 3, 0, -3);
    // The first two dots, short of the caret after the third.
    const QRect dots(
        text.topLeft(),
        QSize(edit->fontMetrics().horizontalAdvance(QString(2, QChar(0x25CF))), text.height()));
    EXPECT_GE(tessaly::test::InkContrast(edit->grab().toImage(), dots), 4.5);
    Shoot(w, "export-php-password-differs");
  }
  TSkinController::Instance()->SetSkinName(QStringLiteral("Light"));
  w->edPhpConfirmPassword()->setText("pass");
  w->UpdateButtons();
  EXPECT_TRUE(w->CanGoNext());
  EXPECT_FALSE(w->edPhpConfirmPassword()->property("differs").toBool());
}

// The PHP options stand together at the top of their tab, the free room
// below them, in the wizard's size and in a taller one.
TEST_F(ExportPHPPageWizardTest, ThePhpOptionsStandTogetherAtTheTopOfTheirTab) {
  TfmMyExportPHPPageWizard *w = ShowExportPHPPageWizard("SELECT * FROM t", "t", Db);
  ASSERT_NE(w, nullptr);
  Next(w);
  Next(w);
  ASSERT_EQ(w->pcWizard()->ActivePage(), w->tsOptions());
  auto *tabs = w->findChild<QTabWidget *>("pcOptions");
  ASSERT_TRUE(tabs);
  tabs->setCurrentIndex(0);
  QGroupBox *nav = nullptr;
  for (QGroupBox *g : tabs->widget(0)->findChildren<QGroupBox *>())
    if (g->title().trimmed() == QLatin1String("Show page navigation"))
      nav = g;
  ASSERT_TRUE(nav);
  for (const int height : {0, 300}) {
    SCOPED_TRACE(height);
    w->resize(w->width(), w->height() + height);
    EXPECT_TRUE(SaveScreenshots(w, "export-php-2-options"));
    const int below = w->sePageRange()->mapTo(tabs, QPoint(0, w->sePageRange()->height())).y();
    const int top = nav->mapTo(tabs, QPoint(0, 0)).y();
    EXPECT_LE(top - below, 16) << below << " " << top;
  }
}

TEST_F(ExportPHPPageWizardTest, ThePreviewsPartsEditTheirColoursAndRaiseTheirKindOnHover) {
  TfmMyExportPHPPageWizard *w = ShowExportPHPPageWizard("SELECT * FROM t", "t", Db);
  ASSERT_NE(w, nullptr);
  Next(w);
  Next(w);
  ASSERT_EQ(w->pcWizard()->ActivePage(), w->tsOptions());
  auto *options = w->findChild<QTabWidget *>("pcOptions");
  options->setCurrentIndex(2);
  w->resize(720, 520);
  Process();
  w->cbTemplate()->setCurrentIndex(csstOlive);
  EXPECT_TRUE(SaveScreenshots(w, "export-php-3-preview-olive"));
  QColor offered;
  QColor answer(0x12, 0x34, 0x56);
  w->OnChooseColor = [&](QColor &color) {
    offered = color;
    color = answer;
    return true;
  };
  struct Part {
    const char *Name;
    quint32 TCSSOptions::*Field;
  };
  const Part parts[] = {{"paHTMLBackgroundColor", &TCSSOptions::BackgroundColor},
                        {"laHTMLTextFontColor", &TCSSOptions::TextFontColor},
                        {"laHTMLLinkColor", &TCSSOptions::LinkColor},
                        {"laHTMLVLinkColor", &TCSSOptions::VLinkColor},
                        {"laHTMLALinkColor", &TCSSOptions::ALinkColor},
                        {"paHTMLCaptionsRowBgColor_2", &TCSSOptions::CaptionsRowBgColor},
                        {"laHTMLCaptionsRowFontColor_3", &TCSSOptions::CaptionsRowFontColor},
                        {"paHTMLTableBgColor_4", &TCSSOptions::TableBgColor},
                        {"paHTMLOddRowBgColor_6", &TCSSOptions::OddRowBgColor},
                        {"laHTMLTableFontColor_12", &TCSSOptions::TableFontColor}};
  int n = 0;
  for (const Part &part : parts) {
    SCOPED_TRACE(part.Name);
    auto *widget = w->findChild<QWidget *>(QLatin1String(part.Name));
    ASSERT_NE(widget, nullptr);
    TCSSOptions before = w->CSS();
    answer = QColor(0x10 + n, 0x20 + 2 * n, 0x30 + 3 * n);
    ++n;
    // a click where the label or panel is, as the mouse gives it
    QTest::mouseClick(widget, Qt::LeftButton, {}, QPoint(3, 3));
    const quint32 value = w->CSS().*part.Field;
    EXPECT_EQ(offered,
              QColor(int((before.*part.Field) & 0xff), int(((before.*part.Field) >> 8) & 0xff),
                     int(((before.*part.Field) >> 16) & 0xff)));
    EXPECT_EQ(value, quint32(answer.red()) | (quint32(answer.green()) << 8) |
                         (quint32(answer.blue()) << 16));
    EXPECT_EQ(w->cbTemplate()->currentText(), "Custom");
  }
  // every panel and label of a kind shows its colour
  const QColor rows = w->AreaColor(TfmMyExportPHPPageWizard::paTableBg);
  for (int i = 1; i <= 6; ++i)
    EXPECT_EQ(w->findChild<QWidget *>(QStringLiteral("paHTMLTableBgColor_%1").arg(i))
                  ->palette()
                  .color(QPalette::Window),
              rows);
  for (int i = 1; i <= 12; ++i)
    EXPECT_EQ(w->findChild<QWidget *>(QStringLiteral("laHTMLTableFontColor_%1").arg(i))
                  ->palette()
                  .color(QPalette::WindowText),
              w->AreaColor(TfmMyExportPHPPageWizard::paTableFont));
  // a cancelled dialog changes nothing
  w->OnChooseColor = [](QColor &) { return false; };
  const quint32 kept = w->CSS().BackgroundColor;
  QTest::mouseClick(static_cast<QWidget *>(w->paHTMLBackgroundColor()), Qt::LeftButton, {},
                    QPoint(2, 2));
  EXPECT_EQ(w->CSS().BackgroundColor, kept);

  // the mouse over a caption raises the three captions, over a row panel
  // the six panels of its kind, and leaving lowers them
  auto shadows = [&](const QString &prefix, int count) {
    QString s;
    for (int i = 1; i <= count; ++i)
      s += w->findChild<QFrame *>(prefix + QString::number(i))->frameShadow() == QFrame::Raised
               ? 'R'
               : 's';
    return s.toStdString();
  };
  auto *caption = w->findChild<QWidget *>("paHTMLCaptionsRowBgColor_1");
  QEnterEvent enter(QPointF(2, 2), QPointF(2, 2), QPointF(2, 2));
  QCoreApplication::sendEvent(caption, &enter);
  EXPECT_EQ(shadows("paHTMLCaptionsRowBgColor_", 3), "RRR");
  EXPECT_EQ(shadows("paHTMLOddRowBgColor_", 6), "ssssss");
  QEvent leave(QEvent::Leave);
  QCoreApplication::sendEvent(caption, &leave);
  EXPECT_EQ(shadows("paHTMLCaptionsRowBgColor_", 3), "sss");
  auto *odd = w->findChild<QWidget *>("paHTMLOddRowBgColor_2");
  QCoreApplication::sendEvent(odd, &enter);
  EXPECT_EQ(shadows("paHTMLOddRowBgColor_", 6), "RRRRRR");
  EXPECT_EQ(shadows("paHTMLTableBgColor_", 6), "ssssss");
  EXPECT_TRUE(SaveScreenshots(w, "export-php-3-preview"));
  QCoreApplication::sendEvent(odd, &leave);

  // the page is written with the colours chosen
  w->edDbPass()->setText(Sandbox.Password);
  Next(w);
  ASSERT_EQ(w->pcWizard()->ActivePage(), w->tsHeaderFooter());
  Process();
  // the header above the middle of the page, the footer's title below it
  const int middle = w->tsHeaderFooter()->height() / 2;
  EXPECT_LE(w->memHeader()->geometry().bottom(), middle + 8);
  EXPECT_GE(w->memFooter()->geometry().top(), middle);
  EXPECT_GE(w->memHeader()->height(), w->memFooter()->height() - 8);
  EXPECT_TRUE(SaveScreenshots(w, "export-php-4-header-footer"));
  Next(w);
  RunAndWait(w);
  EXPECT_FALSE(w->FinishedWithErrors()) << w->ProgressFrame()->LogText().toStdString();
  QFile page(Dir.filePath("t.php"));
  ASSERT_TRUE(page.open(QIODevice::ReadOnly));
  const QByteArray text = page.readAll().toLower();
  for (const QColor &c : {w->AreaColor(TfmMyExportPHPPageWizard::paTableBg),
                          w->AreaColor(TfmMyExportPHPPageWizard::paOddRowBg),
                          w->AreaColor(TfmMyExportPHPPageWizard::paCaptionsRowBg)})
    EXPECT_TRUE(text.contains(c.name().toLatin1())) << c.name().toStdString();
}

TEST_F(ExportPHPPageWizardTest, TemplatesLoadColoursAsCustomAndOldSecurityTypes) {
  TfmMyExportPHPPageWizard *w = ShowExportPHPPageWizard("SELECT * FROM t", "t", Db);
  ASSERT_NE(w, nullptr);
  w->cbTemplate()->setCurrentIndex(csstOlive);
  w->seRecPerPage()->setValue(25);
  w->SetSecurityType(stPhpAuth);
  w->edPhpLogin()->setText("web");
  w->edPhpPassword()->setText("secret");
  const QString file = Dir.filePath("page.mt");
  w->SaveTemplate(file);
  QFile raw(file);
  ASSERT_TRUE(raw.open(QIODevice::ReadOnly));
  EXPECT_FALSE(raw.readAll().contains("PhpPass")); // passwords only when asked for
  w->chSavePasswords()->setChecked(true);
  w->SaveTemplate(file);
  TCSSOptions olive;
  olive.SetTemplate(csstOlive);
  w->Free();

  w = ShowExportPHPPageWizard("SELECT * FROM t", "t", Db);
  w->LoadTemplate(file);
  EXPECT_EQ(w->cbTemplate()->currentText(), "Custom");
  EXPECT_EQ(w->CSS().CaptionsRowBgColor, olive.CaptionsRowBgColor);
  EXPECT_EQ(w->CSS().TextFontColor, olive.TextFontColor);
  EXPECT_EQ(w->seRecPerPage()->value(), 25);
  EXPECT_EQ(w->SecurityType(), stPhpAuth);
  EXPECT_EQ(w->edPhpPassword()->text(), "secret");
  EXPECT_EQ(w->edPhpConfirmPassword()->text(), "secret");

  const QString old = Dir.filePath("old.mt");
  ASSERT_TRUE(WriteTestFile(old, "[PHPOptions]\r\nSecurityType=2\r\n[CSSOptions]\r\nLogin=web\r\n"
                                 "Password=pw\r\n[Options]\r\nHeader_Count=1\r\nHeader_0=<b>H</b>\r\n"
                                 "Footer_Count=0\r\n"));
  w->LoadTemplate(old);
  EXPECT_EQ(w->SecurityType(), stMySqlAuth);
  EXPECT_EQ(w->edPhpLogin()->text(), "web");
  EXPECT_EQ(w->memHeader()->toPlainText(), "<b>H</b>");
}

// A template's counts read only the items there: Count=2000000000 loads at
// once. A count larger than the items, or no number, is told once with the
// file and its sections, and the items there are loaded; a template the
// wizard saved itself loads without a word.
TEST_F(ExportPHPPageWizardTest, TemplateCountsReadTheItemsThereAndADamagedOneIsTold) {
  TfmMyExportPHPPageWizard *w = ShowExportPHPPageWizard("SELECT * FROM t", "t", Db);
  ASSERT_NE(w, nullptr);
  Process();
  const QString damaged = Dir.filePath("damaged.mt");
  ASSERT_TRUE(WriteTestFile(damaged, "[General]\r\nTemplateVersion=1\r\n[Fields]\r\n"
                                     "Count=2000000000\r\nField0=name\r\n[Options]\r\n"
                                     "Header_Count=2\r\nHeader_0=<b>H</b>\r\nFooter_Count=x\r\n"));
  const QStringList shown = LoadTemplateAsUser(w, damaged);
  QStringList fields;
  w->dlFields()->FillRightList(fields);
  EXPECT_EQ(fields, QStringList{"name"});
  EXPECT_EQ(w->memHeader()->toPlainText(), "<b>H</b>");
  EXPECT_EQ(w->memFooter()->toPlainText(), "");
  ASSERT_EQ(shown.size(), 1) << shown.join('\n').toStdString();
  EXPECT_EQ(shown[0], "The template file '" + damaged +
                          "' is damaged: the count of [Fields], [Options] is no number, below zero or larger "
                          "than the items there. The items there were loaded.");

  w->memFooter()->setPlainText("one\n\nthree");
  const QString saved = Dir.filePath("saved.mt");
  w->SaveTemplate(saved);
  w->memFooter()->clear();
  EXPECT_TRUE(LoadTemplateAsUser(w, saved).isEmpty());
  EXPECT_EQ(w->memFooter()->toPlainText(), "one\n\nthree");
  fields.clear();
  w->dlFields()->FillRightList(fields);
  EXPECT_EQ(fields, QStringList{"name"});
}

TEST_F(ExportPHPPageWizardTest, ARunWritesAPagePhpAccepts) {
  TfmMyExportPHPPageWizard *w = ShowExportPHPPageWizard("SELECT * FROM t", "t", Db);
  ASSERT_NE(w, nullptr);
  w->edDbPass()->setText(Sandbox.Password);
  Next(w);
  Next(w);
  Next(w);
  Next(w);
  ASSERT_EQ(w->pcWizard()->ActivePage(), w->tsFinish());
  RunAndWait(w);
  EXPECT_TRUE(SaveScreenshots(w, "export-php-5-finish"));
  EXPECT_FALSE(w->FinishedWithErrors()) << w->ProgressFrame()->LogText().toStdString();
  // the configuration file beside the page is a warning, not an error
  const QString log = w->ProgressFrame()->LogText();
  EXPECT_TRUE(log.contains("Warning: the configuration file")) << log.toStdString();
  EXPECT_FALSE(log.contains("Error:")) << log.toStdString();
  EXPECT_EQ(w->ProgressFrame()->ErrorCount(), 0);
  EXPECT_TRUE(w->ProgressFrame()->ErrorLines().isEmpty());
  EXPECT_EQ(w->ProgressFrame()->Status().toStdString(), "Process completed successfully!");
  // the warning is longer than the log is wide: it goes on in the rows
  // below instead of being cut at the log's right edge
  TSQLUniMemo *memo = w->ProgressFrame()->smmLog();
  int warning = -1;
  for (int line = 0; line < memo->lines(); ++line)
    if (memo->text(line).contains("Warning: the configuration file"))
      warning = line;
  ASSERT_GE(warning, 0);
  EXPECT_GT(memo->SendScintilla(QsciScintillaBase::SCI_WRAPCOUNT, warning), 1);
  for (const char *name : {"t.php", "t.config.php"}) {
    QProcess lint;
    lint.start("php", {"-l", Dir.filePath(name)});
    ASSERT_TRUE(lint.waitForFinished(30000));
    EXPECT_EQ(lint.exitCode(), 0) << name << lint.readAll().constData();
  }
  EXPECT_TRUE(QFile::exists(Dir.filePath("vantix_php_images/phpedit.jpg")));
}

// The icons are the last files a run writes: a disk that takes the page and
// its configuration but not the icons ends the run with Failed. Their bytes
// stayed in the files' buffers unchecked, and the run said it completed
// successfully beside cut icons. (The page goes to the system's null
// device here, so that the limit meets the icons first.)
TEST_F(ExportPHPPageWizardTest, IconsTheDiskDoesNotTakeEndTheRunWithFailed) {
  ASSERT_TRUE(QFile::link(QStringLiteral("/dev/null"), Dir.filePath("t.php")));
  TfmMyExportPHPPageWizard *w = ShowExportPHPPageWizard("SELECT * FROM t", "t", Db);
  ASSERT_NE(w, nullptr);
  ASSERT_EQ(w->edFileName()->text(), Dir.filePath("t.php"));
  w->OnAskOverwrite = [](const QString &, bool, bool &) { return 101; }; // Overwrite
  w->edDbPass()->setText(Sandbox.Password);
  Next(w);
  Next(w);
  Next(w);
  Next(w);
  ASSERT_EQ(w->pcWizard()->ActivePage(), w->tsFinish());
  {
    TFileSizeLimit full(700); // more than the configuration, less than an icon
    RunAndWait(w);
  }
  const QString log = w->ProgressFrame()->LogText();
  EXPECT_LT(QFileInfo(Dir.filePath("t.config.php")).size(), 700);
  EXPECT_TRUE(w->FinishedWithErrors()) << log.toStdString();
  EXPECT_TRUE(log.contains("vantix_php_images")) << log.toStdString();
  EXPECT_NE(w->ProgressFrame()->Status().toStdString(), "Process completed successfully!");
}

// A ".ctf" file is a file of its own, passed on as colour schemes are: its
// font name goes into the page's style sheet. Loaded through the Preview
// tab's "Load template..." and run, the page PHP serves keeps the name
// inside its rule: no code of the name runs and the style sheet ends once.
TEST_F(ExportPHPPageWizardTest, AFontNameOfACssTemplateStaysInsideThePagesStyleSheet) {
  const QString ctf = Dir.filePath("scheme.ctf");
  ASSERT_TRUE(WriteTestFile(ctf, "[CSSOptions]\r\nFont-family=Verdana; } </style><?php echo "
                                 "'RAN' . (6 * 7); ?><style> x {\r\nLinkColor=255\r\n"));
  TfmMyExportPHPPageWizard *w = ShowExportPHPPageWizard("SELECT * FROM t", "t", Db);
  ASSERT_NE(w, nullptr);
  w->edDbPass()->setText(Sandbox.Password);
  Next(w);
  Next(w);
  ASSERT_EQ(w->pcWizard()->ActivePage(), w->tsOptions());
  auto *options = w->findChild<QTabWidget *>("pcOptions");
  ASSERT_NE(options, nullptr);
  options->setCurrentIndex(2);
  auto *load = w->findChild<QPushButton *>("buLoadHTMLTemplate");
  ASSERT_NE(load, nullptr);
  ASSERT_TRUE(load->isVisible());
  Dialogs.Special = [ctf](QDialog *dialog) { return ChooseFileIn(dialog, ctf); };
  Dialogs.Install();
  QTest::mouseClick(load, Qt::LeftButton);
  Process();
  Dialogs.Special = {};
  ASSERT_EQ(w->cbTemplate()->currentText(), "Custom");
  ASSERT_EQ(CSSColor(w->CSS().LinkColor), "#ff0000");
  Next(w);
  Next(w);
  ASSERT_EQ(w->pcWizard()->ActivePage(), w->tsFinish());
  RunAndWait(w);
  ASSERT_FALSE(w->FinishedWithErrors()) << w->ProgressFrame()->LogText().toStdString();
  // the page as PHP runs it
  QProcess php;
  php.setWorkingDirectory(Dir.path());
  php.start("php", {"-d", "display_errors=1", Dir.filePath("t.php")});
  ASSERT_TRUE(php.waitForFinished(30000));
  const QString page = QString::fromUtf8(php.readAllStandardOutput());
  ASSERT_TRUE(page.contains("<td class=\"TrOdd\">one</td>") ||
              page.contains("<td class=\"TrRows\">one</td>"))
      << page.toStdString();
  EXPECT_FALSE(page.contains("RAN42")) << page.toStdString();
  EXPECT_EQ(page.count("</style>"), 1) << page.toStdString();
  EXPECT_EQ(page.count("<style"), 1) << page.toStdString();
  EXPECT_TRUE(page.contains("font-family: Verdana ")) << page.toStdString();
}

// "Save template..." on the Preview tab over a colour scheme saved before,
// onto a disk that does not take the new one, says so and keeps the old
// file; the next save writes the scheme shown. The old file was deleted
// before the new one was written, so a failed write lost it.
TEST_F(ExportPHPPageWizardTest, ACssTemplateSaveTheDiskDoesNotTakeKeepsTheOldFile) {
  QTemporaryDir folder;
  ASSERT_TRUE(folder.isValid());
  const QString ctf = folder.filePath("scheme.ctf");
  const QByteArray old = "[CSSOptions]\r\nFont-family=Verdana\r\nLinkColor=255\r\n";
  ASSERT_TRUE(WriteTestFile(ctf, old));
  TfmMyExportPHPPageWizard *w = ShowExportPHPPageWizard("SELECT * FROM t", "t", Db);
  ASSERT_NE(w, nullptr);
  Next(w);
  Next(w);
  ASSERT_EQ(w->pcWizard()->ActivePage(), w->tsOptions());
  auto *options = w->findChild<QTabWidget *>("pcOptions");
  ASSERT_NE(options, nullptr);
  options->setCurrentIndex(2);
  w->cbTemplate()->setCurrentText("Murky");
  ASSERT_EQ(w->cbTemplate()->currentText(), "Murky");
  auto *save = w->findChild<QPushButton *>("buSaveHTMLTemplate");
  ASSERT_NE(save, nullptr);
  ASSERT_TRUE(save->isVisible());
  // The file is there: the user agrees to replace it.
  Dialogs.Special = [ctf](QDialog *dialog) {
    if (auto *files = qobject_cast<QFileDialog *>(dialog))
      files->setOption(QFileDialog::DontConfirmOverwrite);
    return ChooseFileIn(dialog, ctf);
  };
  Dialogs.Install();
  {
    TFileSizeLimit full(old.size());
    QTest::mouseClick(save, Qt::LeftButton);
    Process();
  }
  ASSERT_EQ(Dialogs.Shown.size(), 1);
  EXPECT_TRUE(Dialogs.Shown[0].contains(ctf)) << Dialogs.Shown[0].toStdString();
  QFile kept(ctf);
  ASSERT_TRUE(kept.open(QIODevice::ReadOnly));
  EXPECT_EQ(kept.readAll(), old);
  kept.close();
  EXPECT_EQ(QDir(folder.path()).entryList(QDir::Files | QDir::Hidden), QStringList{"scheme.ctf"});
  // With room on the disk the scheme shown replaces it.
  Dialogs.Shown.clear();
  QTest::mouseClick(save, Qt::LeftButton);
  Process();
  Dialogs.Special = {};
  EXPECT_EQ(Dialogs.Shown, QStringList());
  TCSSOptions saved;
  saved.LoadCSSTemplateFromFile(ctf);
  EXPECT_EQ(saved.TextFontName, w->CSS().TextFontName);
  EXPECT_EQ(CSSColor(saved.LinkColor), CSSColor(w->CSS().LinkColor));
  EXPECT_EQ(CSSColor(saved.BackgroundColor), "#317676");
}

} // namespace
