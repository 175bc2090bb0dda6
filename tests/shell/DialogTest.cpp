/*
 * Checks the dialog that shows its pages through a category tree, the mark that points at a found
 * option, and the button frames. A small subclass supplies pages from a list of tags, and a helper
 * writes the resulting tree as text so that whole shapes can be compared. Modal runs are driven
 * from inside: an action is queued first, then exec() or Execute() starts the loop that runs it.
 * Without the queued action that call would block the test.
 */
#include "ShellTestSupport.h"

#include "foundation/forms/krDialogs.h"
#include "platform/ui/PageControl.h"
#include "platform/ui/TreeList.h"
#include "shell/BaseFm.h"
#include "shell/CloseBtnF.h"
#include "shell/DialogTreeF.h"
#include "shell/OkCancelFr.h"

#include <QApplication>
#include <QCheckBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <QVBoxLayout>

namespace {

// A tree dialog with one page per tag ("p0", "p1", ...).
class TfmTestTree : public TfmDialogTree {
  Q_OBJECT
public:
  // Page i gets the text p<i> and a line edit named ed<i>, so tests can reach both by number.
  // Tests that use new can still hide pages or add controls before they call AfterConstruction.
  explicit TfmTestTree(const QList<int> &tags, bool findOption = false) : FFindOption(findOption) {
    for (int i = 0; i < tags.size(); ++i) {
      TTabSheet *page =
          AddPage(QStringLiteral("p%1").arg(i), tags.at(i), 2, QStringLiteral("ts%1").arg(i));
      pages.append(page);
      auto *layout = new QVBoxLayout(page);
      auto *edit = new QLineEdit(page);
      edit->setObjectName(QStringLiteral("ed%1").arg(i));
      layout->addWidget(edit);
    }
  }
  bool ShowOptionsEx(const TFoundOption &, const QString &) override { return true; }
  bool EnableFindOption() const override { return FFindOption; }
  QList<TTabSheet *> pages;

private:
  bool FFindOption;
};

// The tree as text: "caption[children] sibling".
QString Shape(TTreeListNode *first) {
  QStringList parts;
  // A null first node gives an empty string. Children are written by recursion before the next
  // sibling.
  for (TTreeListNode *n = first; n; n = n->GetNextSibling()) {
    QString part = n->Text();
    if (n->Count())
      part += QLatin1Char('[') + Shape(n->GetFirstChild()) + QLatin1Char(']');
    parts << part;
  }
  return parts.join(QLatin1Char(' '));
}

// Runs something on the dialog once its modal loop runs, then closes it.
void WhenModal(const std::function<void(QDialog *)> &act) {
  // The zero timer waits for the next event loop, which is the one exec() starts after this call
  // returns. act is captured by copy because the caller's temporary is gone by then. act has to
  // end the dialog itself, and with no modal dialog up it is dropped.
  QTimer::singleShot(0, [act] {
    auto *dialog = qobject_cast<QDialog *>(QApplication::activeModalWidget());
    if (dialog)
      act(dialog);
  });
}

} // namespace

TEST_F(ShellTest, PageTagsShapeTheCategoryTree) {
  // In ascending order, the last digit of a tag places the node that follows: 0 beside it, 1 below
  // it, 2 one level up, 3 two levels up, 4 three. For 1, 11, 23, 30 that gives p0, p1 below it, p2
  // below p1, and p3 back at the top.
  struct Case {
    QList<int> tags;
    QList<int> hidden;
    const char *shape;
  } cases[] = {
      {{1, 10, 12, 20}, {}, "p0[p1 p2] p3"},
      {{1, 11, 23, 30}, {}, "p0[p1[p2]] p3"},
      {{20, 1, 10}, {}, "p1[p2 p0]"}, // ascending by tag, not by page
      {{5, 5, 0}, {}, "p2 p0 p1"},    // equal tags keep page order
      {{1, 10, 12, 20}, {1}, "p0[p2] p3"},
      {{1, 11, 111, 1004}, {}, "p0[p1[p2[p3]]]"},
      {{1, 11, 111, 1004, 2000}, {}, "p0[p1[p2[p3]]] p4"}, // 4: up three levels
  };
  for (const Case &c : cases) {
    auto *dialog = new TfmTestTree(c.tags);
    for (int hidden : c.hidden)
      dialog->pages.at(hidden)->SetTabVisible(false);
    // Pages have to be hidden before this call for the tree compared below to leave them out.
    dialog->AfterConstruction();
    EXPECT_EQ(Shape(dialog->Categories()->Items(0)), QString::fromLatin1(c.shape));
    EXPECT_EQ(dialog->Categories()->FocusedNode(), dialog->Categories()->Items(0));
    dialog->Free();
  }
}

TEST_F(ShellTest, FocusingANodeShowsItsPageAndCaption) {
  auto *dialog = CreateForm<TfmTestTree>(QList<int>{1, 12, 20});
  dialog->pages.at(2)->SetHelpContext(4242);
  dialog->pages.at(2)->SetCaption(QStringLiteral("&Fonts && Colors"));
  dialog->BuildCategoryTree();
  // Tags 1, 12, 20 give two top-level nodes with page 1 below the first, so the second one belongs
  // to page 2.
  TTreeListNode *last = dialog->Categories()->Items(1);
  ASSERT_NE(last, nullptr);
  dialog->Categories()->SetFocusedNode(last);

  EXPECT_EQ(dialog->Pages()->ActivePage(), dialog->pages.at(2));
  EXPECT_EQ(dialog->CaptionLabel()->text(), QStringLiteral(" Fonts & Colors"));
  EXPECT_EQ(dialog->HelpContext(), 4242);
  EXPECT_EQ(dialog->GetPageCaption(99), QString());
  dialog->Free();
}

TEST_F(ShellTest, ExecuteOpensAtAPageOrAtTheTopNode) {
  auto *dialog = CreateForm<TfmTestTree>(QList<int>{1, 10, 20});
  TTreeListNode *focused = nullptr;
  WhenModal([&](QDialog *d) {
    focused = dialog->Categories()->FocusedNode();
    d->done(mrOk);
  });
  // The argument is a page index, not a tag: 2 opens the page whose tag is 20.
  EXPECT_TRUE(dialog->Execute(2));
  EXPECT_EQ(focused->Text(), QStringLiteral("p2"));
  WhenModal([&](QDialog *d) {
    focused = dialog->Categories()->FocusedNode();
    d->reject();
  });
  EXPECT_FALSE(dialog->Execute(17));
  EXPECT_EQ(focused, dialog->Categories()->Items(0));
  EXPECT_EQ(dialog->result(), mrCancel);
  dialog->Free();
}

TEST_F(ShellTest, EnterSearchesOnTheFindOptionPageInsteadOfClosing) {
  int frames = 0;
  ShellHooks().CreateFindOptionFrame = [&](QWidget *, QWidget *parent, bool findAll) {
    EXPECT_FALSE(findAll);
    ++frames;
    auto *frame = new QLineEdit(parent);
    frame->setObjectName(QStringLiteral("edOption"));
    return frame;
  };
  auto *dialog = CreateForm<TfmTestTree>(QList<int>{10, 20}, true);
  ASSERT_EQ(dialog->Pages()->Pages(dialog->Pages()->PageCount() - 1), dialog->tsFindOption());
  EXPECT_EQ(Shape(dialog->Categories()->Items(0)), QStringLiteral("p0 p1 Find Option"));
  bool stayedOpen = false;
  WhenModal([&](QDialog *d) {
    dialog->SelectPage(dialog->tsFindOption());
    QTest::keyClick(dialog->FindOptionFrame(), Qt::Key_Return);
    // Read right after the key: exec() starts with result 0, so another result or a hidden dialog
    // would mean that Enter had closed it.
    stayedOpen = d->isVisible() && d->result() == 0;
    // The same key on an ordinary page ends the modal loop; otherwise Execute would not return.
    dialog->SelectPage(dialog->pages.at(0));
    QTest::keyClick(dialog->findChild<QLineEdit *>(QStringLiteral("ed0")), Qt::Key_Return);
  });
  EXPECT_TRUE(dialog->Execute()); // Enter on another page is OK again
  EXPECT_TRUE(stayedOpen);
  EXPECT_EQ(frames, 1);
  dialog->Free();
}

TEST_F(ShellTest, AFoundOptionInsideAFrameIsReachedThroughTheFramesOwnComponents) {
  auto *dialog = new TfmTestTree(QList<int>{1, 2});
  auto *frame = new TBaseFrame(dialog->pages.at(1));
  frame->setObjectName(QStringLiteral("frmInner"));
  auto *nested = new TPageControl(frame);
  nested->setObjectName(QStringLiteral("pcNested"));
  nested->AddPage(QStringLiteral("a"));
  TTabSheet *second = nested->AddPage(QStringLiteral("b"));
  auto *inner = new QCheckBox(QStringLiteral("Inner option"), second);
  inner->setObjectName(QStringLiteral("cbInner"));
  // A control of the same name outside the frame is another one.
  auto *decoy = new QCheckBox(QStringLiteral("Other"), frame);
  decoy->setObjectName(QStringLiteral("cbDecoy"));
  dialog->AfterConstruction();
  TFoundOption option;
  option.ControlName = QStringLiteral("cbInner");
  option.PageIndex = 1;
  option.FrameName = QStringLiteral("frmInner");
  option.NestedPageName = QStringLiteral("pcNested");
  option.NestedPageIndex = 1;
  option.GroupIndex = 3;
  // The option names a path from the outside in: page 1, frame frmInner, page 1 of pcNested, then
  // cbInner. Both page controls are switched, so the control ends up in view.
  dialog->FindCustomControl(option);
  EXPECT_EQ(dialog->FocusedControl(), inner);
  EXPECT_EQ(dialog->FocusedGroupIndex(), 3);
  EXPECT_EQ(nested->ActivePageIndex(), 1);
  EXPECT_EQ(dialog->Pages()->ActivePage(), dialog->pages.at(1));
  option.ControlName = QStringLiteral("cbMissing");
  dialog->FindCustomControl(option); // missing names are skipped
  // A failed search clears the earlier result, so the control found before is not kept.
  EXPECT_EQ(dialog->FocusedControl(), nullptr);
  dialog->Free();
}

TEST_F(ShellTest, AHiddenFoundOptionIsReportedInsteadOfPointedAt) {
  auto *dialog = CreateForm<TfmTestTree>(QList<int>{1, 2});
  dialog->show();
  QString message;
  // The hook gets the message box, keeps its text and queues the OK that ends it; without that the
  // splash call below would block.
  SetDialogRunHook([&](QDialog *box) {
    if (auto *form = qobject_cast<TMessageForm *>(box))
      message = form->MessageLabel()->text();
    QTimer::singleShot(0, box, [box] { box->done(mrOk); });
  });
  QWidget *option = dialog->findChild<QLineEdit *>(QStringLiteral("ed1"));
  dialog->pages.at(1)->SetTabVisible(false); // the option's page does not apply
  dialog->SetFocusedControl(option);
  dialog->PrepareSplash();
  dialog->SplashTimerTimer();
  SetDialogRunHook(nullptr);
  EXPECT_EQ(message,
            QStringLiteral("The option is not supported on this server/database version."));
  EXPECT_FALSE(dialog->SplashTimer()->isActive());
  EXPECT_EQ(dialog->FoundMark(), nullptr);
  dialog->Free();
}

TEST_F(ShellTest, TheFoundMarkPlaysTwelveFramesAtTheControlAndLeavesNothingBehind) {
  auto *dialog = CreateForm<TfmTestTree>(QList<int>{1});
  dialog->show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(dialog));
  auto *group = new QGroupBox(QStringLiteral("Options"), dialog->pages.at(0));
  group->setGeometry(10, 40, 200, 120);
  auto *item0 = new QCheckBox(QStringLiteral("first"), group);
  auto *item1 = new QCheckBox(QStringLiteral("second"), group);
  item0->move(10, 20);
  item1->move(10, 60);
  group->show();
  dialog->SetFocusedControl(group);
  dialog->SetFocusedGroupIndex(1);
  dialog->ShowFoundControl(group);
  TFoundMarkAnimation *mark = dialog->FoundMark();
  ASSERT_NE(mark, nullptr);
  // Item 1 stands at (10, 60). Half of the 34-pixel image is taken off and (5, 10) added, which
  // gives (-2, 53) inside the group.
  EXPECT_EQ(mark->pos(), group->mapToGlobal(QPoint(10 - 17 + 5, 60 - 17 + 10)));
  QList<int> frames{mark->CurrentFrame()};
  bool finished = false;
  QObject::connect(mark, &TFoundMarkAnimation::Finished, [&] { finished = true; });
  // The first frame was noted before the loop, so eleven successful steps make twelve frames; the
  // next step returns false. No event loop runs here, so the mark's timer cannot step in between.
  while (mark->Step())
    frames << mark->CurrentFrame();
  EXPECT_EQ(frames, (QList<int>{0, 1, 2, 3, 2, 1, 0, 1, 2, 3, 2, 1}));
  EXPECT_TRUE(finished);
  EXPECT_FALSE(mark->isVisible());
  // The timer plays it by itself, 100 ms a frame.
  dialog->ShowFoundControl(item0);
  // The pointer turns null once the mark is deleted. Twelve frames at 100 ms take about 1.2 s,
  // well within the 5 s limit.
  QPointer<TFoundMarkAnimation> timed = dialog->FoundMark();
  ASSERT_TRUE(timed);
  EXPECT_TRUE(timed->Running());
  EXPECT_TRUE(QTest::qWaitFor([&] { return timed.isNull(); }, 5000));
  dialog->Free();
}

TEST(FoundMark, OffsetsPlaceTheMarkByKind) {
  // The vertical offset centres the image: (40 - 34) / 2 = 3. Left of the control is one image
  // width, -34, and centred is (200 - 34) / 2 = 83.
  const QSize control(200, 40), image(34, 34);
  EXPECT_EQ(FoundMarkOffset(fmkLeftOf, control, image), QPoint(-34, 3));
  EXPECT_EQ(FoundMarkOffset(fmkCentered, control, image), QPoint(83, 3));
  EXPECT_EQ(FoundMarkOffset(fmkLeftEdge, control, image), QPoint(-9, 3));
  EXPECT_EQ(FoundMarkOffset(fmkAtItem, control, image, QPoint(10, 60)), QPoint(-2, 53));
}

TEST_F(ShellTest, HideHelpMovesOkAndCancelIntoTheTwoRightPlaces) {
  auto *frame = CreateFrame<TOkCancelFrame>();
  // The owner placed the buttons itself.
  frame->buOK()->move(5, 1);
  frame->buCancel()->move(90, 1);
  frame->buHelp()->move(180, 1);
  // OK goes from 5 to 90, where Cancel was, and Cancel from 90 to 180, where Help was. The places
  // come from the buttons' current positions, not from fixed numbers.
  frame->HideHelp();
  EXPECT_EQ(frame->buOK()->pos(), QPoint(90, 1));
  EXPECT_EQ(frame->buCancel()->pos(), QPoint(180, 1));
  EXPECT_TRUE(frame->buHelp()->isHidden());
  EXPECT_TRUE(frame->buOK()->isDefault());
  delete frame;
}

TEST_F(ShellTest, ButtonFramesCloseTheirDialogAndOpenItsHelp) {
  int shown = 0;
  ShellHooks().ShowHelp = [&](int context) { shown = context; };
  auto *dialog = CreateForm<TfmDialog>();
  auto *buttons = CreateFrame<TOkCancelFrame>(dialog);
  auto *close = new TCloseBtnFrame(dialog);
  WhenModal([&](QDialog *) { buttons->buCancel()->click(); });
  EXPECT_EQ(dialog->exec(), mrCancel);
  WhenModal([&](QDialog *) { close->buOK()->click(); });
  EXPECT_EQ(dialog->exec(), mrOk);
  // The Help button uses the number of the dialog it sits in, so the context is set on the dialog
  // and arrives at the hook.
  dialog->AssignHelpContext(6180);
  buttons->buHelp()->click();
  EXPECT_EQ(shown, 6180);
  dialog->Free();
}

#include "DialogTest.moc"
