#include "shell/NonModalWizardF.h"

#include "foundation/forms/krDialogs.h"
#include "foundation/localization/MessageStrings.h"
#include "platform/ui/ActionButton.h"
#include "platform/ui/ImageList.h"
#include "platform/ui/PageControl.h"
#include "shell/ActionList.h"
#include "shell/ShellHooks.h"
#include "shell/WinManager.h"

#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QLayout>
#include <QPushButton>

QRect NonModalWizardPlacement(const QRect &area, const QSize &size) {
  const int left =
      size.width() > area.width() ? area.left() : area.left() + (area.width() - size.width()) / 2;
  const int top =
      size.height() > area.height() ? area.top() : area.top() + (area.height() - size.height()) / 2;
  return QRect(QPoint(left, top), size);
}

TfmNonModalWizard::TfmNonModalWizard(QWidget *owner)
    : TfmWizardWithTemplate(owner), FcbCloseWizard(new QCheckBox) {
  setObjectName(QStringLiteral("fmNonModalWizard"));
  setWindowFlags(Qt::Window | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                 Qt::WindowMinimizeButtonHint | Qt::WindowCloseButtonHint);
  setModal(false);
  setAttribute(Qt::WA_DeleteOnClose); // a closed wizard frees itself

  auto *actions = new TActionList(this, QStringLiteral("alNonModal"));
  FaStop = actions->AddAction(QStringLiteral("aStop"), QStringLiteral("Stop"));
  connect(FaStop, &QAction::triggered, this, [this] { aStopExecute(); });

  FcbCloseWizard->setObjectName(QStringLiteral("cbCloseWizard"));
  FcbCloseWizard->setText(QStringLiteral("Close the Wizard after successful completion"));
  FcbCloseWizard->hide();
  if (QLayout *finish = tsFinish()->layout())
    finish->addWidget(FcbCloseWizard);
  tsFinish()->installEventFilter(this);

  // Cancel closes the window, through its close question.
  disconnect(buCancel(), &QPushButton::clicked, this, nullptr);
  connect(buCancel(), &QPushButton::clicked, this, [this] { close(); });

  const std::function<void()> baseChange = pcWizard()->OnChange;
  pcWizard()->OnChange = [this, baseChange] {
    if (baseChange)
      baseChange();
    FAskForNewExecuting = false;
  };
}

// The Close box is made before the log and the boxes the wizards built on
// this one put above it: Tab reaches it last on the page, where it stands.
bool TfmNonModalWizard::eventFilter(QObject *watched, QEvent *event) {
  if (watched == tsFinish() && event->type() == QEvent::Show) {
    QWidget *last = nullptr;
    for (QWidget *w = nextInFocusChain(); w != this; w = w->nextInFocusChain())
      if (w != FcbCloseWizard && tsFinish()->isAncestorOf(w) && (w->focusPolicy() & Qt::TabFocus) &&
          !w->focusProxy())
        last = w;
    if (last)
      QWidget::setTabOrder(last, FcbCloseWizard);
  }
  return TfmWizardWithTemplate::eventFilter(watched, event);
}

void TfmNonModalWizard::FormCreate() {
  if (IconIndex() >= 0) {
    setWindowIcon(SharedMenuImages()->Icon(IconIndex()));
    if (ShellHooks().ReloadWindowsCaptions)
      ShellHooks().ReloadWindowsCaptions();
  }
  TfmWizardWithTemplate::FormCreate();
  FormatCaption();
  FManageNextButton = true;
  // Next shows what the first page allows from the start, not only from the
  // first idle update of the actions on.
  UpdateButtons();
}

void TfmNonModalWizard::SetManagerDatabaseValue(TManagerDatabase *database) {
  FManagerDatabase = database;
  FormatCaption();
}

QString TfmNonModalWizard::GetWindowBarButtonCaption() const {
  QString caption;
  GetWizardCaption(caption);
  return caption;
}

void TfmNonModalWizard::FormatCaption() {
  setWindowTitle(GetWindowBarButtonCaption());
  if (ShellHooks().ReloadWindowsCaptions)
    ShellHooks().ReloadWindowsCaptions();
}

void TfmNonModalWizard::aReadyExecute() {
  if (!FinishOnNextButton() && pcWizard()->ActivePage() != tsFinish())
    pcWizard()->SetActivePage(tsFinish());
  if (FAskForNewExecuting &&
      !ConfirmYesNo(GetMessageString(QStringLiteral("sAskForNewWizardExecuting"),
                                     QStringLiteral("Do you wish to start the process again?"))))
    return;
  if (CanStartProcess()) {
    StartProcess();
    FAskForNewExecuting = true;
  }
}

bool TfmNonModalWizard::CanGoBack() const {
  return !IsProcessRunning() && TfmWizardWithTemplate::CanGoBack();
}

void TfmNonModalWizard::UpdateButtons() {
  TfmWizardWithTemplate::UpdateButtons();
  const bool running = IsProcessRunning();
  buCancel()->setEnabled(!running);
  bTemplates()->setEnabled(!running);
  FaStop->setEnabled(CanStop());
  aReady()->setEnabled(CanRun());
  if (FManageNextButton)
    aNext()->setEnabled(CanGoNext());
  if (ShellHooks().ReloadWindowsCaptions)
    ShellHooks().ReloadWindowsCaptions();
}

void TfmNonModalWizard::ScaleWizardImage() {
  // Qt scales by the screen density itself: the sizes are logical pixels.
  // A wizard whose longest page needs more room than its default size gets
  // that room, so that no page draws its boxes lower than they need.
  const QSize size = QSize(GetDefaultWidth(), GetDefaultHeight()).expandedTo(minimumSizeHint());
  QRect area;
  if (ShellHooks().WorkingArea)
    area = ShellHooks().WorkingArea();
  if (!area.isValid()) {
    resize(size);
    return;
  }
  setGeometry(NonModalWizardPlacement(area, size));
}

void TfmNonModalWizard::StillClose() {
  FCloseWithoutQuestions = true;
  PostClose();
}

bool TfmNonModalWizard::CloseQuery() {
  return TfmWizardWithTemplate::CloseQuery() && CanCloseWizard();
}

void TfmNonModalWizard::reject() {
  // Escape closes the window like Cancel; inside the close itself the
  // dialog's own reject hides it.
  if (IsFormProcess(mfpClosure))
    TfmWizardWithTemplate::reject();
  else
    close();
}

void TfmNonModalWizard::closeEvent(QCloseEvent *event) {
  // While a modal dialog runs (the wizard's own Open or Save As of a
  // template, a question) the wizard takes no close: a click cannot reach
  // Cancel then, and a press through the accessibility interface would free
  // the wizard under the running dialog.
  if (QWidget *modal = QApplication::activeModalWidget(); modal && modal != this) {
    event->ignore();
    return;
  }
  AddFormProcess(mfpClosure);
  TfmWizardWithTemplate::closeEvent(event);
  if (!event->isAccepted())
    RemoveFormProcess(mfpClosure);
}

void TfmNonModalWizard::changeEvent(QEvent *event) {
  TfmWizardWithTemplate::changeEvent(event);
  HideWhenMinimized(this, event);
}
