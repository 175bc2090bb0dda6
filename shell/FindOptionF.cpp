/*
 * Hosts the option search frame in a child window of which one copy is recorded and reused. The
 * constructor builds the action, navigation item and toolbar, then asks a shell hook for the frame
 * and records the window. Button and navigation item both end in the one action, which calls
 * Search on the frame. ShowFindOptionWindow is the way in: it activates the recorded window or
 * creates one.
 */
#include "shell/FindOptionF.h"

#include "foundation/localization/MessageStrings.h"
#include "platform/ui/BarManager.h"
#include "platform/ui/MdiArea.h"
#include "platform/ui/NavBar.h"
#include "shell/ActionList.h"

#include <QLineEdit>
#include <QMdiSubWindow>
#include <QVBoxLayout>

namespace {
QPointer<TfmFindOption> &TheFindOptionWindow() {
  static QPointer<TfmFindOption> window;
  return window;
}
} // namespace

TfmFindOption::TfmFindOption(QWidget *owner)
    : TfmBaseChildWithNavBar(owner), FpaFindOption(new QWidget) {
  setObjectName(QStringLiteral("fmFindOption"));
  const QString caption =
      GetMessageString(QStringLiteral("sFindOption"), QStringLiteral("Find Option"));
  setWindowTitle(caption);
  FaFind = ObjectActions()->AddAction(QStringLiteral("aFind"), QStringLiteral("Show Option"));
  FaFind->setIcon(SharedMenuImages()->Icon(553));
  connect(FaFind, &QAction::triggered, this, [this] {
    if (IFindOptionFrame *frame = Frame())
      frame->Search();
  });
  FnbiFind = NavBar()->CreateItem(QStringLiteral("Show option"), QStringLiteral("nbiFind"));
  FnbiFind->SetSmallImageIndex(553);
  // Goes through the action, since trigger does nothing while the action is disabled.
  FnbiFind->OnClick = [this](TNavBarItem *) { FaFind->trigger(); };
  ngDatabase()->CreateLink(FnbiFind);

  TBarManager *bm = CreateBarManager();
  FToolBar = bm->AddBar(QStringLiteral("bmBar1"), QStringLiteral("Tool Bar"));
  TBarButton *defaultSize = bm->CreateActionButton(aDefaultSize());
  defaultSize->setObjectName(QStringLiteral("bbDefaultSize"));
  TBarButton *find = bm->CreateActionButton(FaFind);
  find->setObjectName(QStringLiteral("bbFind"));
  FToolBar->ItemLinks()->Add(defaultSize);
  FToolBar->ItemLinks()->Add(find, true);

  FpaFindOption->setObjectName(QStringLiteral("paFindOption"));
  auto *layout = new QVBoxLayout(WorkArea());
  layout->setContentsMargins(0, 0, 0, 0);
  layout->addWidget(FpaFindOption);
  auto *frameLayout = new QVBoxLayout(FpaFindOption);
  frameLayout->setContentsMargins(0, 0, 0, 0);
  // The hook may be unset or return null; the window then opens with an empty panel, Frame() gives
  // null and the find action stays disabled.
  if (ShellHooks().CreateFindOptionFrame) {
    FFrame = ShellHooks().CreateFindOptionFrame(this, FpaFindOption, true);
    if (FFrame)
      frameLayout->addWidget(FFrame);
  }
  resize(560, 380);
  TheFindOptionWindow() = this;
}

TfmFindOption::~TfmFindOption() {
  // Clears the record only if it still points here, so destroying an older window cannot drop a
  // newer one.
  if (TheFindOptionWindow() == this)
    TheFindOptionWindow() = nullptr;
}

void TfmFindOption::SetHelpContext() {
  TfmBaseChildWithNavBar::SetHelpContext();
  AssignHelpContext(11400);
}

// The frame is held as a plain QWidget, so the interface is found by a cast. The result is null
// when the frame was not made, was destroyed or lacks the interface; callers must check it.
IFindOptionFrame *TfmFindOption::Frame() const {
  return dynamic_cast<IFindOptionFrame *>(FFrame.data());
}

TfmFindOption *TfmFindOption::Instance() {
  return TheFindOptionWindow();
}

void TfmFindOption::ObjectActionsUpdate() {
  IFindOptionFrame *frame = Frame();
  FaFind->setEnabled(frame && frame->CanShowOption());
  FnbiFind->SetVisible(FaFind->isEnabled());
  TfmBaseChildWithNavBar::ObjectActionsUpdate();
}

TfmFindOption *ShowFindOptionWindow() {
  if (TfmFindOption *window = TfmFindOption::Instance()) {
    if (window->WindowState() == wsMinimized)
      window->SetWindowState(wsNormal);
    if (QMdiSubWindow *sub = window->SubWindow()) {
      if (sub->mdiArea())
        sub->mdiArea()->setActiveSubWindow(sub);
    } else {
      window->raise();
      window->activateWindow();
    }
    return window;
  }
  auto *window = CreateForm<TfmFindOption>(nullptr);
  window->SetObjectName(window->windowTitle());
  if (QMdiSubWindow *sub = window->SubWindow())
    sub->show();
  window->show();
  // Comes after show, because isVisible is false for the edit until its window is shown.
  if (IFindOptionFrame *frame = window->Frame())
    if (QLineEdit *edit = frame->SearchEdit(); edit && edit->isVisible() && edit->isEnabled())
      edit->setFocus();
  return window;
}
