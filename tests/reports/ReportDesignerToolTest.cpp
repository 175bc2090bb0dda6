// The report designer tool: new, open, save and save as through its
// dialogs, the question about changes when it closes, the modified mark.

#include "reports/BaseReportDesignerToolF.h"

#include "appcore/MyAppSettings.h"
#include "appcore/MyClassFactory.h"
#include "foundation/forms/krDialogs.h"
#include "platform/report/Report.h"
#include "platform/ui/report/ReportDesigner.h"
#include "tests/support/Screenshots.h"

#include <QAction>
#include <QApplication>
#include <QFile>
#include <QDir>
#include <QTemporaryDir>
#include <QTimer>

#include <gtest/gtest.h>

#include <deque>

namespace {

std::string S(const QString &s) {
  return s.toStdString();
}

// Puts settings, a class factory and scripted dialogs in place of the application's own. OpenFile
// and SaveFile are the paths the file dialogs return, empty for Cancel; Answers holds the replies
// to message boxes. Asked and Shown record the file dialogs and the messages in order.
class ReportDesignerToolTest : public ::testing::Test {
protected:
  void SetUp() override {
    ASSERT_TRUE(Dir.isValid());
    Settings = std::make_unique<TMyAppSettings>();
    Settings->SetReportDir(Dir.path());
    // Only a raw pointer is passed on, here and for the factory, while the fixture keeps
    // ownership. TearDown() therefore resets both before the members are destroyed.
    SetAppSettings(Settings.get());
    Factory = std::make_unique<TMyClassFactory>();
    Factory->ReportToolForm.Register<TdmMyReportTool>();
    SetClassFactory(Factory.get());
    // ReportToolDialogs() returns a reference to shared functions, so the originals are kept here
    // and put back in TearDown(). The replacements capture this and must not outlive the fixture.
    Saved = ReportToolDialogs();
    ReportToolDialogs().Open = [this](QWidget *, const QString &folder) {
      Asked << QStringLiteral("open ") + folder;
      return OpenFile;
    };
    ReportToolDialogs().Save = [this](QWidget *, const QString &, const QString &) {
      Asked << QStringLiteral("save");
      return SaveFile;
    };
    // Other dialogs are answered too, but only message boxes are recorded in Shown. With no answer
    // queued the reply is mrOk.
    SetDialogRunHook([this](QDialog *dialog) {
      if (auto *box = qobject_cast<TMessageForm *>(dialog))
        Shown << box->Model().Message;
      const int answer = Answers.empty() ? mrOk : Answers.front();
      if (!Answers.empty())
        Answers.pop_front();
      // The call is queued, so the dialog is closed when its events are next processed and not
      // from inside the hook.
      QMetaObject::invokeMethod(
          dialog, [dialog, answer] { dialog->done(answer); }, Qt::QueuedConnection);
    });
  }
  // The hook goes first because it captures this. The windows are closed without the question
  // about changes, since no scripted answer is left for it.
  void TearDown() override {
    SetDialogRunHook({});
    for (QWidget *w : QApplication::allWidgets())
      if (auto *tool = qobject_cast<TdmBaseReportTool *>(w)) {
        tool->SetCloseWithoutQuestions(true);
        tool->close();
      }
    // Windows that asked to be deleted later are destroyed now, while the settings and the factory
    // are still set.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    ReportToolDialogs() = Saved;
    SetClassFactory(nullptr);
    SetAppSettings(nullptr);
  }
  // Finds the window by type among all widgets, since the function that shows it is called without
  // taking a result. Null when no tool is open.
  TdmBaseReportTool *Tool() {
    for (QWidget *w : QApplication::allWidgets())
      if (auto *tool = qobject_cast<TdmBaseReportTool *>(w))
        return tool;
    return nullptr;
  }
  // Adds a report title band, which is named ReportTitle1, then ReportTitle2 for a second one. A
  // failed ASSERT here leaves only this function, not the test that called it.
  void Modify(TdmBaseReportTool *tool) {
    tool->frxDesigner()->AddBand(bkReportTitle);
    ASSERT_TRUE(tool->frxDesigner()->Modified());
  }

  QTemporaryDir Dir;
  std::unique_ptr<TMyAppSettings> Settings;
  std::unique_ptr<TMyClassFactory> Factory;
  TReportToolDialogs Saved;
  QString OpenFile, SaveFile;
  QStringList Asked, Shown;
  std::deque<int> Answers;
};

} // namespace

TEST_F(ReportDesignerToolTest, TheActionTwiceShowsOneWindowWithAnEmptyReport) {
  ShowReportDesignerTool();
  ShowReportDesignerTool();
  int tools = 0;
  // Counts by type over all widgets, so a hidden second window would be noticed as well.
  for (QWidget *w : QApplication::allWidgets())
    tools += qobject_cast<TdmBaseReportTool *>(w) != nullptr;
  EXPECT_EQ(tools, 1);
  TdmBaseReportTool *tool = Tool();
  ASSERT_NE(tool, nullptr);
  EXPECT_EQ(tool->ObjectType(), 173);
  EXPECT_EQ(S(tool->windowTitle()), "Report Designer");
  EXPECT_EQ(tool->frxDesigner()->Restrictions(), 0);
  // The modified state is polled by this timer, in milliseconds; a test that cannot wait calls
  // CheckModification() itself.
  EXPECT_EQ(tool->tmCheckModification()->interval(), 200);
  EXPECT_FALSE(tool->GetIsModified());
  tool->resize(900, 600);
  EXPECT_TRUE(tessaly::test::SaveScreenshots(tool, "report-designer-tool"));
}

TEST_F(ReportDesignerToolTest, ANewReportAsksForAFileOnSaveThenSavesWithoutAsking) {
  ShowReportDesignerTool();
  TdmBaseReportTool *tool = Tool();
  ASSERT_NE(tool, nullptr);
  Modify(tool);
  // Cancel in the dialog: nothing written, still modified
  SaveFile.clear();
  // SaveReport(false) asks for a path only while the report has no file.
  tool->frxDesigner()->SaveReport(false);
  QCoreApplication::processEvents();
  EXPECT_TRUE(QDir(Dir.path()).entryList({"*.fr3"}).isEmpty());
  EXPECT_EQ(S(Asked.join(',')), "save");
  EXPECT_TRUE(tool->frxDesigner()->Modified());
  SaveFile = Dir.filePath("new.fr3");
  tool->frxDesigner()->SaveReport(false);
  EXPECT_EQ(S(Asked.join(',')), "save,save");
  EXPECT_TRUE(QFile::exists(SaveFile));
  EXPECT_EQ(S(tool->windowTitle()), S("Report Designer - [" + SaveFile + "]"));
  EXPECT_TRUE(tool->Saved());
  // again: written to the same file without a dialog
  Modify(tool);
  // With the file gone, its presence after the save proves that it was written again and not just
  // left over.
  QFile::remove(SaveFile);
  tool->frxDesigner()->SaveReport(false);
  EXPECT_EQ(S(Asked.join(',')), "save,save");
  EXPECT_TRUE(QFile::exists(SaveFile));
  EXPECT_FALSE(tool->frxDesigner()->Modified());
  EXPECT_EQ(S(Settings->ReportDir()), S(Dir.path()));
}

TEST_F(ReportDesignerToolTest, OpenLoadsAFileAndABrokenOneSaysWhyAndKeepsTheReport) {
  TReport report;
  auto *band = new TReportBand(bkReportSummary, report.AddPage());
  band->SetName(QStringLiteral("Summary"));
  // A subfolder, so that the change of the remembered report folder can be seen: the dialog opens
  // in the old folder and the settings hold "sub" afterwards.
  OpenFile = Dir.filePath("sub/kept.fr3");
  QDir().mkpath(Dir.filePath("sub"));
  report.SaveToFile(OpenFile);
  ShowReportDesignerTool();
  TdmBaseReportTool *tool = Tool();
  ASSERT_NE(tool, nullptr);
  EXPECT_TRUE(tool->OpenReport());
  EXPECT_EQ(S(Asked.value(0)), S("open " + Dir.path()));
  EXPECT_NE(tool->frxRep()->FindObject(QStringLiteral("Summary")), nullptr);
  EXPECT_TRUE(tool->Loaded());
  EXPECT_EQ(S(Settings->ReportDir()), S(Dir.filePath("sub")));
  EXPECT_EQ(S(tool->windowTitle()), S("Report Designer - [" + OpenFile + "]"));

  QFile broken(Dir.filePath("broken.fr3"));
  ASSERT_TRUE(broken.open(QIODevice::WriteOnly));
  // Well-formed XML that can be read from disk but is still refused as a report.
  broken.write("<TfrxReport/>");
  broken.close();
  OpenFile = broken.fileName();
  EXPECT_FALSE(tool->OpenReport());
  ASSERT_EQ(Shown.size(), 1);
  EXPECT_EQ(S(Shown[0]), S("Unable to load report from file '" + OpenFile + "'."));
  // A failed load leaves the open report and its name in place, so a later save would still go to
  // kept.fr3.
  EXPECT_NE(tool->frxRep()->FindObject(QStringLiteral("Summary")), nullptr);
  EXPECT_EQ(S(tool->ReportName()), S(Dir.filePath("sub/kept.fr3")));
}

// Open of a file that cannot be read says why: the system's reason with the
// file's name, not that the file is no report template. The report and its
// file stay as they were.
TEST_F(ReportDesignerToolTest, OpenOfAFileThatCannotBeReadSaysSoAndKeepsTheReport) {
  TReport report;
  auto *band = new TReportBand(bkReportSummary, report.AddPage());
  band->SetName(QStringLiteral("Summary"));
  const QString kept = Dir.filePath("kept.fr3");
  report.SaveToFile(kept);
  // A folder with a report's extension: the path exists, but there is no file to read.
  QDir().mkpath(Dir.filePath("folder.fr3"));
  const struct {
    const char *Name;
    QString File;
    QString Reason;
  } cases[] = {
      // the process's own memory file: its first read fails (input/output error)
      {"a read that fails", QStringLiteral("/proc/self/mem"),
       QStringLiteral("Cannot read file \"/proc/self/mem\".")},
      {"a folder", Dir.filePath("folder.fr3"),
       QStringLiteral("Cannot read the report file %1: ").arg(Dir.filePath("folder.fr3"))},
  };
  ShowReportDesignerTool();
  TdmBaseReportTool *tool = Tool();
  ASSERT_NE(tool, nullptr);
  QStringList details;
  // Replaces the fixture's hook because the reason is in the box's details, which Shown does not
  // record. It captures a local list, so no dialog may run once the test body ends; TearDown()
  // drops the hook before it closes the windows.
  SetDialogRunHook([&details](QDialog *dialog) {
    if (auto *box = qobject_cast<TMessageForm *>(dialog))
      details << box->Model().Message + QLatin1Char('|') + box->Model().Details;
    QMetaObject::invokeMethod(
        dialog, [dialog] { dialog->done(mrOk); }, Qt::QueuedConnection);
  });
  // A good report is opened first, so that each failure has something to leave untouched.
  OpenFile = kept;
  tool->frxDesigner()->aOpen()->trigger();
  ASSERT_EQ(S(tool->ReportName()), S(kept));
  for (const auto &c : cases) {
    SCOPED_TRACE(c.Name);
    // Cleared per case, so the count below means one message box for this file.
    details.clear();
    OpenFile = c.File;
    tool->frxDesigner()->aOpen()->trigger();
    ASSERT_EQ(details.size(), 1);
    // The bar after the full stop pins the end of the message, so the reason has to be in the
    // details and not in the message.
    EXPECT_TRUE(details[0].startsWith("Unable to load report from file '" + c.File + "'.|"))
        << S(details[0]);
    EXPECT_TRUE(details[0].contains(c.Reason)) << S(details[0]);
    EXPECT_FALSE(details[0].contains("not a report template")) << S(details[0]);
    EXPECT_NE(tool->frxRep()->FindObject(QStringLiteral("Summary")), nullptr);
    EXPECT_EQ(S(tool->ReportName()), S(kept));
    EXPECT_EQ(S(tool->windowTitle()), S("Report Designer - [" + kept + "]"));
  }
}

TEST_F(ReportDesignerToolTest, CancelToTheQuestionKeepsTheWindowAndNoClosesIt) {
  ShowReportDesignerTool();
  TdmBaseReportTool *tool = Tool();
  ASSERT_NE(tool, nullptr);
  Modify(tool);
  // Called directly instead of waiting for the timer, so GetIsModified() is up to date at once.
  tool->CheckModification();
  EXPECT_TRUE(tool->GetIsModified());
  Answers = {mrCancel};
  // CloseQuery() only decides whether the window may close and leaves it open, which lets one test
  // try Cancel, Yes and No in turn.
  EXPECT_FALSE(tool->CloseQuery());
  ASSERT_EQ(Shown.size(), 1);
  EXPECT_EQ(S(Shown[0]), "The report has been modified. Do you wish to save changes?");
  EXPECT_TRUE(tool->frxDesigner()->Modified());
  EXPECT_NE(tool->frxRep()->FindObject(QStringLiteral("ReportTitle1")), nullptr);
  // Yes on a report never saved: Save As, cancelled there keeps it open too
  Answers = {mrYes};
  SaveFile.clear();
  EXPECT_FALSE(tool->CloseQuery());
  EXPECT_EQ(S(Asked.join(',')), "save");
  Answers = {mrNo};
  EXPECT_TRUE(tool->CloseQuery());
}

TEST_F(ReportDesignerToolTest, NewFromTheFileMenuAsksAboutChangesAndNeverSavesOverTheOldFile) {
  TReport report;
  auto *band = new TReportBand(bkReportSummary, report.AddPage());
  band->SetName(QStringLiteral("Summary"));
  OpenFile = Dir.filePath("kept.fr3");
  report.SaveToFile(OpenFile);
  QFile file(OpenFile);
  ASSERT_TRUE(file.open(QIODevice::ReadOnly));
  // The bytes before any change, compared at the end to show that the old file was not written to.
  const QByteArray before = file.readAll();
  file.close();
  ShowReportDesignerTool();
  TdmBaseReportTool *tool = Tool();
  ASSERT_NE(tool, nullptr);
  TReportDesigner *designer = tool->frxDesigner();
  designer->aOpen()->trigger();
  ASSERT_EQ(S(tool->ReportName()), S(OpenFile));
  Modify(tool);

  // Cancel keeps the changed report and its file; so does Cancel before Open
  Answers = {mrCancel};
  designer->aNew()->trigger();
  Answers = {mrCancel};
  designer->aOpen()->trigger();
  EXPECT_EQ(S(Shown.join('|')), "The report has been modified. Do you wish to save changes?|"
                                "The report has been modified. Do you wish to save changes?");
  // Only the first open is recorded: the question comes before the file dialog, so Cancel means
  // that dialog is not shown a second time.
  EXPECT_EQ(S(Asked.join(',')), S("open " + Dir.path()));
  EXPECT_NE(tool->frxRep()->FindObject(QStringLiteral("ReportTitle1")), nullptr);
  EXPECT_EQ(S(tool->ReportName()), S(OpenFile));
  EXPECT_TRUE(designer->Modified());

  // No: an empty report without a file
  Answers = {mrNo};
  designer->aNew()->trigger();
  EXPECT_EQ(tool->frxRep()->FindObject(QStringLiteral("ReportTitle1")), nullptr);
  EXPECT_EQ(tool->frxRep()->FindObject(QStringLiteral("Summary")), nullptr);
  // The title without a path shows that the new report has dropped the old file name, so a save
  // cannot reach that file.
  EXPECT_EQ(S(tool->windowTitle()), "Report Designer");
  EXPECT_FALSE(tool->Saved());
  EXPECT_FALSE(tool->Loaded());

  // its first save asks for a file; the one opened before is as it was
  Modify(tool);
  SaveFile = Dir.filePath("other.fr3");
  designer->aSave()->trigger();
  // The new report asks for a path although the one before it had a file.
  EXPECT_EQ(S(Asked.join(',')), S("open " + Dir.path() + ",save"));
  EXPECT_TRUE(QFile::exists(SaveFile));
  ASSERT_TRUE(file.open(QIODevice::ReadOnly));
  EXPECT_EQ(file.readAll(), before);
  file.close();
  EXPECT_EQ(S(tool->windowTitle()), S("Report Designer - [" + SaveFile + "]"));

  // Yes saves the changes first, then the new report starts
  Modify(tool);
  Answers = {mrYes};
  designer->aNew()->trigger();
  // Read back from disk, because the tool's own report is empty by now. ReportTitle2 is the band
  // added after the save to other.fr3, so finding it shows that Yes wrote the latest change before
  // the report was replaced.
  TReport reread;
  reread.LoadFromFile(SaveFile);
  EXPECT_NE(reread.FindObject(QStringLiteral("ReportTitle2")), nullptr);
  EXPECT_FALSE(designer->Modified());
  EXPECT_EQ(S(tool->windowTitle()), "Report Designer");
}
