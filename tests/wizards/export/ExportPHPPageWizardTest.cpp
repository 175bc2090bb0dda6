// The Export as PHP Page wizard as a user works it on the sandbox: the
// proposed page names, the security page's rules, templates in the current
// and the older form, and a run that writes a page PHP accepts.

#include "wizards/export/MyExportPHPPageWizardF.h"

#include "frames/controls/krDualList.h"
#include "platform/ui/TreeList.h"
#include "sqlwindows/ProgressFm.h"
#include "tests/compare/ScriptDumpFixture.h"
#include "tests/support/Screenshots.h"
#include "tests/wizards/compare/CompareWizardTestSupport.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QSpinBox>
#include <QProcess>
#include <QTabWidget>
#include <QTemporaryDir>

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
  w->edPhpConfirmPassword()->setText("pass");
  w->UpdateButtons();
  EXPECT_TRUE(w->CanGoNext());
  EXPECT_FALSE(w->edPhpConfirmPassword()->property("differs").toBool());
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
  EXPECT_TRUE(w->ProgressFrame()->LogText().contains("configuration file"));
  for (const char *name : {"t.php", "t.config.php"}) {
    QProcess lint;
    lint.start("php", {"-l", Dir.filePath(name)});
    ASSERT_TRUE(lint.waitForFinished(30000));
    EXPECT_EQ(lint.exitCode(), 0) << name << lint.readAll().constData();
  }
  EXPECT_TRUE(QFile::exists(Dir.filePath("vantix_php_images/phpedit.jpg")));
}

} // namespace
