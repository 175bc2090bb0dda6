// New Report from the explorer's Reports folder: the Create Report wizard
// as the explorer starts it, and what the tree shows afterwards.

#include "reports/MyCreateReportF.h"
#include "reports/UserReportWindows.h"

#include "metadata/MySQLMetaServer.h"
#include "platform/report/Report.h"
#include "platform/ui/Splitter.h"
#include "tests/explorer/ExplorerTestSupport.h"
#include "tests/support/WaitUntil.h"

#include <QAction>
#include <QRadioButton>
#include <QCheckBox>
#include <QTemporaryDir>

namespace {

class CreateReportFromExplorerTest : public ExplorerSandboxTest,
                                     public ::testing::WithParamInterface<bool> {
protected:
  void SetUp() override {
    ExplorerSandboxTest::SetUp();
    if (HasFatalFailure())
      return;
    RegisterUserReportWindows();
    ASSERT_TRUE(Dir.isValid());
    TReport report;
    auto *title = new TReportBand(bkReportTitle, report.AddPage());
    title->CreateUniqueName();
    Template = Dir.filePath("import.fr3");
    report.SaveToFile(Template);
    CreateReportImportFileHook() = [this](QWidget *, const QString &) { return Template; };
  }
  void TearDown() override {
    CreateReportImportFileHook() = [](QWidget *, const QString &) { return QString(); };
    ExplorerSandboxTest::TearDown();
  }
  // The wizard imports the template and ends with Run or Cancel; every
  // question is answered Yes.
  void AnswerTheWizard(bool run) {
    SetDialogRunHook([this, run](QDialog *dialog) {
      if (auto *wizard = qobject_cast<TfmMyCreateReport *>(dialog)) {
        QMetaObject::invokeMethod(
            wizard,
            [wizard, run] {
              wizard->chOpenReport()->setChecked(false);
              wizard->rbImport()->setChecked(true);
              wizard->aNext()->trigger();
              if (run)
                wizard->aReady()->trigger();
              else
                wizard->reject();
            },
            Qt::QueuedConnection);
        return;
      }
      auto *form = qobject_cast<TMessageForm *>(dialog);
      Asked << (form ? form->Model().Message : dialog->windowTitle());
      QMetaObject::invokeMethod(
          dialog, [dialog] { dialog->done(mrYes); }, Qt::QueuedConnection);
    });
  }
  void NewReportFromTheReportsFolder() {
    TTreeListNode *reports = Folder(Shop(), 31);
    ASSERT_NE(reports, nullptr);
    Tree()->SetFocusedNode(reports);
    Explorer()->Action(QStringLiteral("aNewObject"))->trigger();
    Process();
  }

  QTemporaryDir Dir;
  QString Template;
  QStringList Asked;
};

} // namespace

// The report table the wizard makes shows in the Tables folder at once,
// whether the wizard then ends with Run or with Cancel.
TEST_P(CreateReportFromExplorerTest, TheReportTableTheWizardMakesShowsWithTheTables) {
  const bool run = GetParam();
  ShowAndConnect(Shop());
  ASSERT_EQ(Object(Shop(), 1, "brnreports"), nullptr);
  AnswerTheWizard(run);
  NewReportFromTheReportsFolder();
  ASSERT_EQ(Asked.value(0).section('\n', 1), QStringLiteral("Would you like to create one?"));
  EXPECT_EQ(
      ClientQuery(Server, QStringLiteral("SHOW TABLES LIKE 'brnreports'"), Schema->Main.Name()),
      QStringList{"brnreports"});
  EXPECT_NE(Object(Shop(), 1, "brnreports"), nullptr);
  EXPECT_EQ(Shop()->Reports()->FindByName(QStringLiteral("New_Report1"), 31) != nullptr, run);
}

// A report table of an older version, without the UTF8 default, is
// converted as the wizard starts; the tables are read again afterwards, so
// that a table made meanwhile by another program shows too.
TEST_P(CreateReportFromExplorerTest, AnOldReportTableConvertedByTheWizardReadsTheTablesAgain) {
  const bool run = GetParam();
  const QString latin1 = MyCreateReportTableSql().replace(QStringLiteral("CHARACTER SET utf8mb4"),
                                                          QStringLiteral("CHARACTER SET latin1"));
  ASSERT_TRUE(latin1.contains(QLatin1String("latin1")));
  ASSERT_EQ(Schema->Main.Exec(latin1).toStdString(), "");
  ShowAndConnect(Shop());
  ASSERT_NE(Object(Shop(), 1, "brnreports"), nullptr);
  ASSERT_EQ(Schema->Main.Exec(QStringLiteral("CREATE TABLE made_meanwhile (id INT)")).toStdString(),
            "");
  ASSERT_EQ(Object(Shop(), 1, "made_meanwhile"), nullptr);
  AnswerTheWizard(run);
  NewReportFromTheReportsFolder();
  EXPECT_EQ(Asked.join('|').toStdString(), "");
  const QString create =
      ClientQuery(Server, QStringLiteral("SHOW CREATE TABLE brnreports"), Schema->Main.Name())
          .join(' ');
  EXPECT_TRUE(create.toUpper().contains(QLatin1String("DEFAULT CHARSET=UTF8")))
      << create.toStdString();
  EXPECT_NE(Object(Shop(), 1, "made_meanwhile"), nullptr);
  EXPECT_EQ(Shop()->Reports()->FindByName(QStringLiteral("New_Report1"), 31) != nullptr, run);
}

// The Reports folder focused with its list shown below the tree: after the
// wizard the list holds the reports there are, the new one too.
TEST_P(CreateReportFromExplorerTest, TheReportsListBelowTheTreeShowsTheNewReport) {
  const bool run = GetParam();
  ShowAndConnect(Shop());
  if (!Explorer()->spBottom()->IsOpened())
    Explorer()->aToggleSQLAExecute();
  ASSERT_TRUE(Explorer()->spBottom()->IsOpened());
  Tree()->SetFocusedNode(Folder(Shop(), 31));
  // the list follows the focus once the explorer's change timer has run
  ASSERT_TRUE(tessaly::test::WaitUntil([this] { return !Explorer()->ChangeTimer()->isActive(); }));
  Process();
  EXPECT_EQ(Texts(Explorer()->tlAssistant()), QStringList());
  AnswerTheWizard(run);
  NewReportFromTheReportsFolder();
  EXPECT_EQ(Tree()->FocusedNode(), Folder(Shop(), 31));
  EXPECT_EQ(Texts(Explorer()->tlAssistant()), run ? QStringList{"New_Report1"} : QStringList());
}

INSTANTIATE_TEST_SUITE_P(RunOrCancel, CreateReportFromExplorerTest, ::testing::Bool(),
                         [](const ::testing::TestParamInfo<bool> &info) {
                           return info.param ? "Run" : "Cancel";
                         });
