/*
 * Drives a small wizard built on TfmWizard through its page changes, buttons, keyboard shortcuts,
 * header comments and picture panel. TfmTestWizard puts three step pages between the begin and the
 * finish page, so page indexes run from 0 (begin) over 1 to 3 (steps) to 4 (finish). Its counters
 * record set-up and runs, which the tests compare along with the active page and the button
 * states. Each test creates its wizard with CreateForm and ends it with Free. The skin controller
 * is shared, so the test that switches skins sets it to Light at its end.
 */
#include "ShellTestSupport.h"

#include "platform/ui/ActionButton.h"
#include "platform/ui/PageControl.h"
#include "platform/ui/SkinController.h"
#include "platform/ui/WizardInfoPanel.h"
#include "shell/WizardF.h"

#include <QAction>
#include <QLabel>
#include <QLineEdit>
#include <QTest>
#include <QVBoxLayout>

namespace {

class TfmTestWizard : public TfmWizard {
  Q_OBJECT
public:
  // The loop number gives a page its title, name, help topic and edit: for i = 3 these are "Step
  // 3", "tsStep3", 103 and "edStep3". The list counts from 0, so that page is steps.at(2).
  explicit TfmTestWizard(bool finishOnNext = true) : FFinishOnNext(finishOnNext) {
    for (int i = 1; i <= 3; ++i) {
      TTabSheet *page =
          AddPage(QStringLiteral("Step %1").arg(i), QStringLiteral("tsStep%1").arg(i));
      page->SetHelpContext(100 + i);
      auto *layout = new QVBoxLayout(page);
      auto *edit = new QLineEdit(page);
      edit->setObjectName(QStringLiteral("edStep%1").arg(i));
      layout->addWidget(edit);
      steps.append(page);
    }
  }
  // True lets the next button take over the run on the finish page; false keeps its "Next" caption
  // there and shows buFinish as well.
  bool FinishOnNextButton() const override { return FFinishOnNext; }
  // The comments go by page index: "welcome" is 0, the steps are 1 to 3, "ready" is 4.
  void InitWizard() override {
    ++inits;
    wipWizard()->SetComments({QStringLiteral("welcome"), QStringLiteral("one"),
                              QStringLiteral("two"), QStringLiteral("three"),
                              QStringLiteral("ready")});
  }
  void aReadyExecute() override { ++runs; }

  QList<TTabSheet *> steps;
  int runs = 0;
  int inits = 0;

private:
  bool FFinishOnNext;
};

} // namespace

TEST_F(ShellTest, HiddenMiddlePagesAreSteppedOverBothWays) {
  auto *wizard = CreateForm<TfmTestWizard>();
  EXPECT_EQ(wizard->inits, 1);
  EXPECT_EQ(wizard->pcWizard()->ActivePage(), wizard->tsBegin());
  for (TTabSheet *page : wizard->steps)
    page->SetTabVisible(false);
  // With all three steps hidden, the move goes from index 0 straight to 4.
  wizard->GoNext();
  EXPECT_EQ(wizard->pcWizard()->ActivePage(), wizard->tsFinish());
  wizard->GoNext(); // the last page stays
  EXPECT_EQ(wizard->pcWizard()->ActivePage(), wizard->tsFinish());
  wizard->GoBack();
  EXPECT_EQ(wizard->pcWizard()->ActivePage(), wizard->tsBegin());
  EXPECT_EQ(wizard->GetPriorPageIndex(), -1);
  wizard->Free();
}

TEST_F(ShellTest, NextBecomesRunOnTheFinishPageAndBackIsOffOnTheFirst) {
  auto *wizard = CreateForm<TfmTestWizard>();
  // The form is not shown here, so isVisible would be false in either case; isHidden tells the
  // button's own state.
  EXPECT_TRUE(wizard->buFinish()->isHidden());
  wizard->UpdateActions();
  EXPECT_FALSE(wizard->aBack()->isEnabled());
  EXPECT_FALSE(wizard->buBack()->isEnabled());
  EXPECT_EQ(wizard->buNext()->text(), QStringLiteral("&Next >"));
  wizard->pcWizard()->SetActivePage(wizard->tsFinish());
  // UpdateActions has not run since the page change, so caption and action must follow the page
  // itself.
  EXPECT_EQ(wizard->buNext()->text(), QStringLiteral("&Run"));
  EXPECT_EQ(wizard->buNext()->Action(), wizard->aReady());
  wizard->UpdateActions();
  EXPECT_TRUE(wizard->aBack()->isEnabled());
  wizard->GoBack();
  EXPECT_EQ(wizard->pcWizard()->ActivePage(), wizard->steps.at(2));
  EXPECT_EQ(wizard->buNext()->text(), QStringLiteral("&Next >"));
  EXPECT_EQ(wizard->HelpContext(), 103); // the page's help topic
  wizard->Free();

  auto *separate = CreateForm<TfmTestWizard>(false);
  separate->pcWizard()->SetActivePage(separate->tsFinish());
  EXPECT_FALSE(separate->buFinish()->isHidden());
  EXPECT_EQ(separate->buNext()->text(), QStringLiteral("&Next >"));
  separate->Free();
}

TEST_F(ShellTest, CtrlEnterRunsOnTheFinishPageAndCtrlBackspaceGoesBack) {
  auto *wizard = CreateForm<TfmTestWizard>();
  wizard->show();
  // This edit is on the second step, which is never the active page here, so the shortcuts cannot
  // depend on the page that holds the edit.
  auto *edit = wizard->findChild<QLineEdit *>(QStringLiteral("edStep2"));
  QTest::keyClick(edit, Qt::Key_Backspace, Qt::ControlModifier); // on the first page: nothing
  EXPECT_EQ(wizard->pcWizard()->ActivePageIndex(), 0);
  QTest::keyClick(edit, Qt::Key_Return, Qt::ControlModifier);
  EXPECT_EQ(wizard->pcWizard()->ActivePage(), wizard->steps.at(0));
  wizard->pcWizard()->SetActivePage(wizard->tsFinish());
  wizard->UpdateActions();
  QTest::keyClick(edit, Qt::Key_Enter, Qt::ControlModifier);
  EXPECT_EQ(wizard->runs, 1);
  QTest::keyClick(edit, Qt::Key_Backspace, Qt::ControlModifier);
  EXPECT_EQ(wizard->pcWizard()->ActivePage(), wizard->steps.at(2));
  EXPECT_EQ(edit->text(), QString()); // the keys went to the wizard, not the edit
  wizard->Free();
}

TEST_F(ShellTest, TheHeaderShowsTheCommentOfTheActivePagesIndex) {
  auto *wizard = CreateForm<TfmTestWizard>();
  wizard->steps.at(0)->SetTabVisible(false);
  wizard->GoNext();
  EXPECT_EQ(wizard->pcWizard()->ActivePage(), wizard->steps.at(1));
  // A hidden page keeps its index: steps.at(1) is still page 2, so the header shows "two" and not
  // "one".
  EXPECT_EQ(wizard->wipWizard()->CurrentComment(), QStringLiteral("two"));
  wizard->SetPageInfoItem(7, QStringLiteral("later"));
  // The list had five entries, 0 to 4. Setting index 7 extends it to eight and leaves 5 and 6
  // empty.
  EXPECT_EQ(wizard->wipWizard()->Comments().size(), 8);
  EXPECT_EQ(wizard->wipWizard()->Comments().at(6), QString());
  wizard->SetPageInfoItem(2, QStringLiteral("changed"));
  EXPECT_EQ(wizard->wipWizard()->CurrentComment(), QStringLiteral("changed"));
  // The picture panel takes the picture's bottom right colour.
  EXPECT_EQ(wizard->paWizardImage()->palette().color(QPalette::Window), QColor(Qt::white));
  wizard->Free();
}

// The picture at the wizard's left and its panel lie on the skin's ground:
// in the dark skin they run into the dark window colour, not into white.
TEST_F(ShellTest, TheWizardsPictureRunsIntoTheSkinsGround) {
  const struct {
    const char *Skin;
    bool Dark;
  } cases[] = {{"Dark", true}, {"Light", false}};
  for (const auto &c : cases) {
    SCOPED_TRACE(c.Skin);
    TSkinController::Instance()->SetSkinName(QLatin1String(c.Skin));
    auto *wizard = CreateForm<TfmTestWizard>();
    wizard->resize(592, 401);
    wizard->show();
    QCoreApplication::processEvents();
    const QImage picture = wizard->paWizardImage()->grab().toImage();
    // The picture's foot and the panel under it.
    const QColor foot = picture.pixelColor(picture.width() / 2, picture.height() - 3);
    const QColor panel = wizard->paWizardImage()->palette().color(QPalette::Window);
    // Lightness runs from 0 to 255, so 128 splits dark from light without tying the test to an
    // exact skin colour.
    EXPECT_EQ(foot.lightness() < 128, c.Dark) << foot.name().toStdString();
    EXPECT_EQ(panel.lightness() < 128, c.Dark) << panel.name().toStdString();
    wizard->Free();
  }
  // The controller outlives the test, so later tests would otherwise depend on the last case of
  // the loop.
  TSkinController::Instance()->SetSkinName(QStringLiteral("Light"));
}

#include "WizardTest.moc"
