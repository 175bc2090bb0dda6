/*
 * Builds a step-by-step dialog: a picture at the left, an info panel above a page control without
 * tabs, and a row of buttons below. The constructor makes the Begin and Finish pages, and AddPage
 * puts further ones between them. FormCreate loads the picture, activates the Begin page and then
 * calls InitWizard; FormShow settles the tab order and the focus. A page change reaches
 * pcWizardChange through the page control's OnChange, which brings the help context, the Next
 * button, the info panel and the Back action into line with the active page. Back, Next and Run
 * work through actions, so their state is set on the action and not on the button.
 */
#include "shell/WizardF.h"

#include "shell/RadioGroupFocus.h"

#include "foundation/forms/krDialogs.h"
#include "platform/ui/ActionButton.h"
#include "platform/ui/ImageList.h"
#include "platform/ui/PageControl.h"
#include "platform/ui/SkinController.h"
#include "platform/ui/TabOrder.h"
#include "platform/ui/WizardInfoPanel.h"
#include "shell/ActionList.h"
#include "shell/ShellHooks.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

// The widgets made in the initializer list have no parent yet. They get one, and with it an owner,
// when the layouts are joined at the end of the body, so a widget added here must also go into a
// layout.
TfmWizard::TfmWizard(QWidget *owner)
    : TfmDialog(owner), FpcWizard(new TPageControl), FwipWizard(new TWizardInfoPanel),
      FpaWizardImage(new QWidget), FimWizard(new QLabel), FlaWelcome(new QLabel),
      FlaWill(new QLabel), FlaReady(new QLabel), FbuBack(new TActionButton),
      FbuNext(new TActionButton), FbuFinish(new TActionButton),
      FbuCancel(new QPushButton(QStringLiteral("Cancel"))),
      FbuHelp(new QPushButton(QStringLiteral("&Help"))) {
  setObjectName(QStringLiteral("fmWizard"));
  setWindowTitle(QStringLiteral("[Wizard Caption]"));
  auto *actions = new TActionList(this, QStringLiteral("alWizard"));
  FaBack = actions->AddAction(QStringLiteral("aBack"), QStringLiteral("< &Back"));
  FaNext = actions->AddAction(QStringLiteral("aNext"), QStringLiteral("&Next >"));
  FaReady = actions->AddAction(QStringLiteral("aReady"), QStringLiteral("&Run"));
  FaBack->setEnabled(false);
  connect(FaBack, &QAction::triggered, this, [this] { aBackExecute(); });
  connect(FaNext, &QAction::triggered, this, [this] { aNextExecute(); });
  connect(FaReady, &QAction::triggered, this, [this] { aReadyExecute(); });

  FpcWizard->setObjectName(QStringLiteral("pcWizard"));
  FpcWizard->SetShowTabs(false);
  FtsBegin = FpcWizard->AddPage(QStringLiteral("Begin"), QStringLiteral("tsBegin"));
  FtsFinish = FpcWizard->AddPage(QStringLiteral("Finish"), QStringLiteral("tsFinish"));
  FlaWelcome->setObjectName(QStringLiteral("laWelcome"));
  FlaWelcome->setText(QStringLiteral("Welcome to the %s!\nThis wizard allows you to %s."));
  FlaWill->setObjectName(QStringLiteral("laWill"));
  FlaWill->setText(QStringLiteral("The wizard will %s."));
  for (QLabel *label : {FlaWelcome, FlaWill, FlaReady})
    label->setWordWrap(true);
  auto *beginLayout = new QVBoxLayout(FtsBegin);
  beginLayout->setContentsMargins(16, 16, 16, 16);
  beginLayout->setSpacing(16);
  beginLayout->addWidget(FlaWelcome);
  beginLayout->addWidget(FlaWill);
  beginLayout->addStretch(1);
  FlaReady->setObjectName(QStringLiteral("laReady"));
  FlaReady->setText(QStringLiteral("Click \"Run\" to %s."));
  auto *finishLayout = new QVBoxLayout(FtsFinish);
  finishLayout->setContentsMargins(16, 16, 16, 16);
  finishLayout->addStretch(1);
  finishLayout->addWidget(FlaReady);

  FpaWizardImage->setObjectName(QStringLiteral("paWizardImage"));
  FpaWizardImage->setFixedWidth(160);
  // Without the filled background the palette colour that FormCreate takes from the picture would
  // not be painted.
  FpaWizardImage->setAutoFillBackground(true);
  FimWizard->setObjectName(QStringLiteral("imWizard"));
  FimWizard->setScaledContents(true);
  auto *imageLayout = new QVBoxLayout(FpaWizardImage);
  imageLayout->setContentsMargins(0, 0, 0, 0);
  imageLayout->addWidget(FimWizard);

  FwipWizard->setObjectName(QStringLiteral("wipWizard"));
  FwipWizard->SetCaption(QStringLiteral("[Wizard Caption]"));
  FwipWizard->SetColorStart(QColor(192, 192, 192));
  FwipWizard->SetColorEnd(Qt::white);

  auto *paWizardArea = new QWidget;
  paWizardArea->setObjectName(QStringLiteral("paWizardArea"));
  auto *areaLayout = new QVBoxLayout(paWizardArea);
  areaLayout->setContentsMargins(0, 0, 0, 0);
  areaLayout->setSpacing(0);
  areaLayout->addWidget(FwipWizard);
  areaLayout->addWidget(FpcWizard, 1);

  FbuBack->setObjectName(QStringLiteral("buBack"));
  FbuNext->setObjectName(QStringLiteral("buNext"));
  FbuFinish->setObjectName(QStringLiteral("buFinish"));
  FbuCancel->setObjectName(QStringLiteral("buCancel"));
  FbuHelp->setObjectName(QStringLiteral("buHelp"));
  FbuBack->SetAction(FaBack);
  FbuNext->SetAction(FaNext);
  FbuFinish->SetAction(FaReady);
  for (QPushButton *b : {static_cast<QPushButton *>(FbuBack), static_cast<QPushButton *>(FbuNext),
                         static_cast<QPushButton *>(FbuFinish), FbuCancel, FbuHelp}) {
    // Push buttons in a dialog are auto-default unless told otherwise, and plain Enter in an input
    // could then press one of them. FormKeyDown offers Ctrl+Enter for that instead.
    b->setAutoDefault(false);
    b->setMinimumWidth(75);
  }
  connect(FbuCancel, &QPushButton::clicked, this, [this] { done(mrCancel); });
  connect(FbuHelp, &QPushButton::clicked, this, &TfmWizard::buHelpClick);

  auto *paButtons = new QWidget;
  paButtons->setObjectName(QStringLiteral("paButtons"));
  auto *buttons = new QHBoxLayout(paButtons);
  buttons->setContentsMargins(8, 8, 8, 8);
  buttons->addStretch(1);
  buttons->addWidget(FbuBack);
  buttons->addWidget(FbuNext);
  buttons->addWidget(FbuFinish);
  buttons->addSpacing(12);
  buttons->addWidget(FbuCancel);
  buttons->addWidget(FbuHelp);

  auto *line = new QFrame;
  line->setFrameShape(QFrame::HLine);
  line->setFrameShadow(QFrame::Sunken);
  auto *body = new QHBoxLayout;
  body->setContentsMargins(0, 0, 0, 0);
  body->setSpacing(0);
  body->addWidget(FpaWizardImage);
  body->addWidget(paWizardArea, 1);
  auto *layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(0);
  layout->addLayout(body, 1);
  layout->addWidget(line);
  layout->addWidget(paButtons);

  // Attached after the pages, actions and buttons exist, because pcWizardChange uses all of them;
  // adding the two pages above therefore does not run it.
  FpcWizard->OnChange = [this] { pcWizardChange(); };
  resize(592, 401);
  setMinimumSize(592, 401);
}

// Inserts at the index of the Finish page, so Finish stays last and added pages keep the order of
// the calls: with Begin 0 and Finish 1, the first new page becomes 1 and the second 2. With an
// empty name the page keeps the object name it was made with.
TTabSheet *TfmWizard::AddPage(const QString &caption, const QString &name) {
  auto *page = new TTabSheet(caption);
  if (!name.isEmpty())
    page->setObjectName(name);
  FpcWizard->InsertPage(FpcWizard->IndexOfPage(FtsFinish), page);
  return page;
}

void TfmWizard::FormCreate() {
  FpcWizard->SetShowTabs(false);
  // The panel takes the picture's bottom right colour, so that a stretched
  // or clipped picture blends into it. The dark skin's picture runs into
  // the dark skin's ground, not into white.
  const QPixmap logo =
      LoadResourcePixmap(TSkinController::Instance()->IsDark() ? QStringLiteral("WIZARD_LOGO_DARK")
                                                               : QStringLiteral("WIZARD_LOGO"));
  FimWizard->setPixmap(logo);
  // A null picture has no pixels to read: width and height are 0, and the corner would be at -1,
  // -1. The panel then keeps its palette.
  if (!logo.isNull()) {
    QPalette palette = FpaWizardImage->palette();
    palette.setColor(QPalette::Window,
                     logo.toImage().pixelColor(logo.width() - 1, logo.height() - 1));
    FpaWizardImage->setPalette(palette);
  }
  FpcWizard->SetActivePage(FtsBegin);
  // Called directly, so that the buttons and the info panel are right even if Begin was the active
  // page already and no change was reported.
  pcWizardChange();
  // In this mode the Next button takes over the Run action on the Finish page (see
  // pcWizardChange), so a separate button would be a duplicate.
  if (FinishOnNextButton())
    FbuFinish->hide();
  InitWizard();
  TfmDialog::FormCreate();
  // Repeated because InitWizard and the inherited FormCreate have run since pcWizardChange took
  // the page's help context.
  UpdateHelpContext();
}

void TfmWizard::FormShow() {
  TfmDialog::FormShow();
  // Must come before FocusFirstInput, which searches along the focus chain that is ordered here.
  OrderTabStops();
  FocusFirstInput();
  UpdateHelpContext();
}

void TfmWizard::RefreshStyle() {
  TfmDialog::RefreshStyle();
  ScaleWizardImage();
}

void TfmWizard::UpdateHelpContext() {
  if (TTabSheet *page = FpcWizard->ActivePage())
    AssignHelpContext(page->HelpContext());
}

// Tab goes down the page, then along the buttons from left to right: the
// buttons are made before the pages of the wizard built on this one, and a
// wizard's Templates button at the left after the others.
void TfmWizard::OrderTabStops() {
  QWidget *lastOfPages = nullptr;
  // The focus chain is a ring, so the walk ends on coming back to the dialog. The last hit is the
  // page control's final descendant in the chain; it stays null if there is none.
  for (QWidget *w = nextInFocusChain(); w && w != this; w = w->nextInFocusChain())
    if (FpcWizard->isAncestorOf(w))
      lastOfPages = w;
  ChainTabOrder(lastOfPages,
                TabStopsInLayoutOrder(findChild<QWidget *>(QStringLiteral("paButtons"))));
}

// The caret goes to the first control of the page that takes Tab, unless
// the wizard put it in the page already.
void TfmWizard::FocusFirstInput() {
  TTabSheet *page = FpcWizard->ActivePage();
  if (!page)
    return;
  // focusWidget also reports a child that was given the focus before the window became active, so
  // a choice made while the wizard was being set up is kept.
  if (QWidget *focus = focusWidget(); focus && page->isAncestorOf(focus) && focus->isVisible())
    return;
  // Visibility is tested relative to the page, so the result does not depend on the window being
  // on the screen yet. A widget with a focus proxy is passed over, as is an unchecked member of a
  // group, so that the focus does not land on an option that is not chosen.
  for (QWidget *w = nextInFocusChain(); w && w != this; w = w->nextInFocusChain())
    if (page->isAncestorOf(w) && w->isVisibleTo(page) && w->isEnabled() &&
        (w->focusPolicy() & Qt::TabFocus) && !w->focusProxy() && !IsUncheckedOfAGroup(w)) {
      w->setFocus(Qt::TabFocusReason);
      return;
    }
}

void TfmWizard::pcWizardChange() {
  UpdateHelpContext();
  // Rebinds the button on each change, in both directions: going back from Finish gives it the
  // Next action again.
  if (FinishOnNextButton())
    FbuNext->SetAction(FpcWizard->ActivePage() == FtsFinish ? FaReady : FaNext);
  FwipWizard->SetPageIndex(FpcWizard->ActivePageIndex());
  UpdateButtons();
}

// Skips pages whose tab is not visible: with four pages and page 2 hidden, page 1 leads to 3. The
// last index is the fallback, returned without a look at its visibility, and also when the last
// page is already active.
int TfmWizard::GetNextPageIndex() const {
  int index = FpcWizard->ActivePageIndex();
  const int last = FpcWizard->PageCount() - 1;
  while (index < last) {
    ++index;
    if (FpcWizard->Pages(index)->TabVisible())
      return index;
  }
  return last;
}

// Gives -1 when no earlier page is visible, unlike GetNextPageIndex, which falls back to a real
// page. GoBack takes -1 as a reason to stay where it is.
int TfmWizard::GetPriorPageIndex() const {
  int index = FpcWizard->ActivePageIndex();
  while (index > 0) {
    --index;
    if (FpcWizard->Pages(index)->TabVisible())
      return index;
  }
  return -1;
}

void TfmWizard::GoNext() {
  const int index = GetNextPageIndex();
  if (index < FpcWizard->PageCount())
    FpcWizard->SetActivePageIndex(index);
}

void TfmWizard::GoBack() {
  const int index = GetPriorPageIndex();
  if (index >= 0)
    FpcWizard->SetActivePageIndex(index);
}

bool TfmWizard::CanGoBack() const {
  return FpcWizard->ActivePageIndex() > 0;
}

void TfmWizard::UpdateButtons() {
  FaBack->setEnabled(CanGoBack());
}

// Works out the Back state again with the inherited action update, so it also follows a change of
// the active index that came without a page change, such as pages being inserted.
void TfmWizard::BaseActionsUpdate() {
  TfmDialog::BaseActionsUpdate();
  UpdateButtons();
}

void TfmWizard::SetPageInfoItem(int index, const QString &text) {
  if (index < 0)
    return;
  // Works on a copy of the list, which has to be handed back through SetComments. The list is
  // padded with empty texts up to the index: with two entries and index 4, three are appended and
  // the last of them is replaced.
  QStringList comments = FwipWizard->Comments();
  while (comments.size() <= index)
    comments.append(QString());
  comments[index] = text;
  FwipWizard->SetComments(comments);
}

// The inherited handler goes first, and a key it takes is not looked at here. True means the key
// is used up.
bool TfmWizard::FormKeyDown(QKeyEvent *event) {
  if (TfmDialog::FormKeyDown(event))
    return true;
  // Masking drops the keypad flag, so Ctrl+Enter on the numeric keypad counts as well, while
  // Ctrl+Shift+Enter does not match.
  const Qt::KeyboardModifiers mods =
      event->modifiers() & (Qt::ControlModifier | Qt::ShiftModifier | Qt::AltModifier);
  if (mods != Qt::ControlModifier)
    return false;
  // The buttons as they are bound now (Run on the finish page).
  if (event->key() == Qt::Key_Backspace) {
    // A click on a disabled button does nothing, so on the first page the key is used up without
    // effect.
    FbuBack->click();
    return true;
  }
  if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
    FbuNext->click();
    return true;
  }
  return false;
}

// A help context of 0 stands for no topic, and the hook may be unset; in either case the button
// does nothing.
void TfmWizard::buHelpClick() {
  if (HelpContext() != 0 && ShellHooks().ShowHelp)
    ShellHooks().ShowHelp(HelpContext());
}
