#include "reports/BaseReportToolF.h"

#include "appcore/BaseServer.h"
#include "platform/report/Report.h"

#include <QHBoxLayout>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPointer>
#include <QVBoxLayout>

namespace {
QWidget *OwnerWidget(QObject *owner) {
  return qobject_cast<QWidget *>(owner);
}
} // namespace

TfmBaseReportTool::TfmBaseReportTool(QObject *owner)
    : TfmBaseDBDependTool(OwnerWidget(owner)), FpaModalPanel(new QWidget),
      FpaDesignerPanel(new QWidget) {
  aCompile()->setVisible(false);
  // The function that made the window frees it after its modal run.
  setAttribute(Qt::WA_DeleteOnClose, false);
  FpaModalPanel->setObjectName(QStringLiteral("paModalPanel"));
  FpaDesignerPanel->setObjectName(QStringLiteral("paDesignerPanel"));
  auto *layout = new QVBoxLayout(WorkArea());
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(0);
  layout->addWidget(FpaDesignerPanel, 1);
  layout->addWidget(FpaModalPanel);
  auto *designer = new QVBoxLayout(FpaDesignerPanel);
  designer->setContentsMargins(0, 0, 0, 0);
  auto *buttons = new QHBoxLayout(FpaModalPanel);
  buttons->setContentsMargins(8, 6, 8, 6);
  buttons->addStretch(1);
  FpaModalPanel->hide();
  FpaDesignerPanel->hide();
  resize(900, 650);
}

void TfmBaseReportTool::FormCreate() {
  FCloseByReport = false;
  FpaModalPanel->show();
  FpaDesignerPanel->show();
  AssignHelpContext(HelpTopic());
  TfmBaseDBDependTool::FormCreate();
  // In the MDI style a child window is made inside a sub-window of the work
  // area. A modal window is a dialog of its own: left there, the empty
  // sub-window stood over the windows below it while the dialog ran.
  if (QMdiSubWindow *sub = SubWindow()) {
    QMdiArea *area = sub->mdiArea();
    QWidget *main = area ? area->window() : nullptr;
    // The window that was in front before this one was made: taking the
    // sub-window away makes the work area activate the next one in its
    // order, so the window that opened the dialog (the Report Designer, an
    // object editor) went behind the first window made.
    QPointer<QMdiSubWindow> previous;
    if (area) {
      QList<QMdiSubWindow *> history = area->subWindowList(QMdiArea::ActivationHistoryOrder);
      history.removeAll(sub);
      if (!history.isEmpty())
        previous = history.last();
    }
    const Qt::WindowFlags flags = windowFlags();
    sub->setWidget(nullptr);
    setParent(main, flags);
    delete sub;
    if (area && previous && area->activeSubWindow() != previous)
      area->setActiveSubWindow(previous);
  }
}

void TfmBaseReportTool::FormActivate() {
  if (IsFormProcess(mfpClosure))
    return;
  TfmBaseDBDependTool::FormActivate();
}

void TfmBaseReportTool::SetfrxReport(TReport *report) {
  FfrxReport = report;
  if (report) {
    TBaseServer *server = GetServerKind();
    const QString key = server ? server->GetToolFormsKey() : QString();
    if (!key.isEmpty())
      report->SetIniFile(key + QLatin1Char('\\') + server->GetObjString(ObjectType()) +
                         QStringLiteral("\\Fast Reports"));
  }
  FormatCaption();
}

QString TfmBaseReportTool::CaptionFileName() const {
  const QString file = FfrxReport ? FfrxReport->FileName() : QString();
  return file.startsWith(QLatin1Char(':')) ? QString() : file;
}
