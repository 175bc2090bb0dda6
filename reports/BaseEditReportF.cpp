/*
 * Runs a report designer in a modal window and leaves the caller's report either edited or as it
 * came in. EditReportModal makes the window and calls EditReport, which takes an XML copy, runs
 * the modal loop and loads the copy back for a result other than OK. Closing passes through
 * done(), which lets the designer's close hooks settle FModRes before the base class ends the
 * window. The query command edits the same report through virtual methods that derived windows
 * supply.
 */
#include "reports/BaseEditReportF.h"

#include "appcore/BaseClassFactory.h"
#include "foundation/forms/krDialogs.h"
#include "foundation/localization/MessageStrings.h"
#include "frames/CommonFunx.h"
#include "metadata/BaseMeta.h"
#include "platform/report/Report.h"
#include "platform/ui/report/ReportDesigner.h"
#include "shell/ActionList.h"
#include "shell/AppHelp.h"
#include "shell/OkCancelFr.h"

#include <QAction>
#include <QApplication>
#include <QBoxLayout>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>

TfmBaseEditReport::TfmBaseEditReport(QObject *owner)
    : TfmBaseReportTool(owner), FModRes(mrCancel), FOkCancelFrame(new TOkCancelFrame),
      FbuDesignerHelp(new QPushButton(QStringLiteral("Designer Help"))) {
  setObjectName(QStringLiteral("fmBaseEditReport"));
  setWindowTitle(QStringLiteral("Report Designer"));
  FOkCancelFrame->setObjectName(QStringLiteral("OkCancelFrame"));
  // With default or auto-default on, Enter pressed in the window could click OK and confirm the
  // changes.
  FOkCancelFrame->buOK()->setDefault(false);
  FOkCancelFrame->buOK()->setAutoDefault(false);
  FbuDesignerHelp->setObjectName(QStringLiteral("buDesignerHelp"));
  FbuDesignerHelp->hide();
  // The cast is unchecked, so the modal panel must have a box layout. Adding the widgets to it
  // also gives the so far parentless button and frame their owner.
  auto *buttons = static_cast<QBoxLayout *>(paModalPanel()->layout());
  buttons->insertWidget(0, FbuDesignerHelp);
  buttons->addWidget(FOkCancelFrame);
  // The buttons' own closing is replaced by the window's (see done()).
  connect(FOkCancelFrame->buOK(), &QPushButton::clicked, this, [this] { done(mrOk); });
  connect(FOkCancelFrame->buCancel(), &QPushButton::clicked, this, [this] { done(mrCancel); });
  // Drops all receivers of the help click, so that only the handler connected next answers it.
  disconnect(FOkCancelFrame->buHelp(), &QPushButton::clicked, nullptr, nullptr);
  connect(FOkCancelFrame->buHelp(), &QPushButton::clicked, this,
          &TfmBaseEditReport::OkCancelFramebuHelpClick);
  connect(FbuDesignerHelp, &QPushButton::clicked, this,
          &TfmBaseEditReport::OkCancelFramebuHelpClick);

  FaQueryEdit = ObjectActions()->AddAction(QStringLiteral("aQueryEdit"),
                                           QStringLiteral("Edit Query"), QKeySequence());
  FaQueryEdit->setToolTip(QStringLiteral("Edit Query"));
  connect(FaQueryEdit, &QAction::triggered, this, &TfmBaseEditReport::aQueryEditExecute);
}

TfmBaseEditReport::~TfmBaseEditReport() = default;

void TfmBaseEditReport::FormCreate() {
  FBackupStream.clear();
  FModRes = mrCancel;
  TfmBaseReportTool::FormCreate();
}

void TfmBaseEditReport::FormShow() {
  TfmBaseReportTool::FormShow();
  // A second show keeps the designer that is there; a new one would add another set of hooks and
  // another Edit Query entry.
  if (FfrxDesigner)
    return;
  FfrxDesigner = new TReportDesigner(paDesignerPanel());
  FfrxDesigner->setObjectName(QStringLiteral("frxDesigner"));
  FfrxDesigner->SetRestrictions(drDontCreateReport | drDontLoadReport | drDontSaveReport |
                                drDontPreviewReport);
  FfrxDesigner->OnCloseQuery = [this](bool &canClose) { frxDesignerCloseQuery(canClose); };
  FfrxDesigner->OnClose = [this] { frxDesignerClose(); };
  paDesignerPanel()->layout()->addWidget(FfrxDesigner);
  FfrxDesigner->show();
  FfrxDesigner->SetReport(FfrxReport);
  frxDesignerShow();
}

void TfmBaseEditReport::frxDesignerShow() {
  FfrxDesigner->FileMenu()->menuAction()->setVisible(false);
  QMenu *edit = FfrxDesigner->EditMenu();
  const QList<QAction *> items = edit->actions();
  FFRMenuQueryEdit = new QAction(FaQueryEdit->text(), edit);
  FFRMenuQueryEdit->setObjectName(QStringLiteral("FRMenuQueryEdit"));
  connect(FFRMenuQueryEdit, &QAction::triggered, FaQueryEdit, &QAction::trigger);
  // Position 12 puts the entry before the thirteenth action; with 12 actions or fewer, the null
  // pointer makes insertAction append it.
  edit->insertAction(items.size() > 12 ? items.at(12) : nullptr, FFRMenuQueryEdit);
}

void TfmBaseEditReport::FormatCaption() {
  QString caption = GetMessageString(QStringLiteral("sEditReportCaption"),
                                     QStringLiteral("Report Editor"));
  if (const QString file = CaptionFileName(); !file.isEmpty())
    caption += QStringLiteral(" - [%1]").arg(file);
  if (ManagerDatabase() && !ManagerDatabase()->Alias().isEmpty())
    caption += QStringLiteral(" - [%1]").arg(ManagerDatabase()->Alias());
  setWindowTitle(caption);
  TfmBaseReportTool::FormatCaption();
}

bool TfmBaseEditReport::EditReport() {
  FBackupStream.clear();
  if (FfrxReport)
    FBackupStream = FfrxReport->SaveToXml();
  const int result = RunModalDialog(this);
  // A result of mrNo restores the report just as mrCancel does. An empty copy is not loaded, as it
  // holds no report to go back to.
  if (result != mrOk && FfrxReport && !FBackupStream.isEmpty())
    FfrxReport->LoadFromXml(FBackupStream);
  return result == mrOk;
}

void TfmBaseEditReport::done(int result) {
  // These cases go straight to the base class: a nested call while the window is ending, a
  // designer that has already closed and left its answer in FModRes, and a window whose designer
  // was never made.
  if (FEnding || FCloseByReport || !FfrxDesigner) {
    TfmBaseReportTool::done(FCloseByReport ? FModRes : result);
    return;
  }
  // Set before the designer is asked: with mrOk the hook returns at once, without a question.
  // Cancel on an unchanged report becomes mrNo in the hook; on a changed one the user's answer
  // decides, so that Yes ends the window as OK.
  FModRes = result == mrOk ? mrOk : mrCancel;
  // The designer closes as its own Close command does: it may ask about
  // the changes and stay open.
  if (!FfrxDesigner->CloseQuery())
    return;
  frxDesignerClose();
  if (FModRes == mrCancel)
    return;
  FEnding = true;
  TfmBaseReportTool::done(FModRes);
  FEnding = false;
}

bool TfmBaseEditReport::CloseQuery() {
  // The window's own closing runs through done(): its close box answers
  // as Cancel does.
  return TfmBaseReportTool::CloseQuery();
}

void TfmBaseEditReport::frxDesignerCloseQuery(bool &canClose) {
  if (FModRes == mrOk)
    return;
  if (!FfrxDesigner || !FfrxDesigner->Modified()) {
    // Nothing to save, so no question is asked. It has to be mrNo and not mrCancel, because done()
    // does not end the window on mrCancel.
    FModRes = mrNo;
    return;
  }
  switch (MessageDlgEx(GetMessageString(QStringLiteral("sSaveReport"),
                                        QStringLiteral("The report has been modified. Do you "
                                                       "wish to save changes?")),
                       mtConfirmation, mbYesNoCancel, 0)) {
  case mrYes:
    FModRes = mrOk;
    break;
  case mrNo:
    FModRes = mrNo;
    break;
  default:
    canClose = false;
    break;
  }
}

void TfmBaseEditReport::frxDesignerClose() {
  FCloseByReport = true;
  setResult(FModRes);
}

void TfmBaseEditReport::FormDestroy() {
  FBackupStream.clear();
  TfmBaseReportTool::FormDestroy();
}

void TfmBaseEditReport::aQueryEditExecute() {
  TReportDataPage *page = FfrxReport ? FfrxReport->DataPage(false) : nullptr;
  if (!page)
    return;
  TReportDataComponent *query = nullptr;
  for (TReportDataComponent *c : page->Components())
    if (c->Tag() == 5) {
      query = c;
      break;
    }
  if (!query)
    return;
  const QStringList lines = GetQuerySQL(query);
  if (lines.isEmpty())
    return;
  QString text = lines.join(QLatin1Char('\n'));
  // EditQueryText changes the text in place; if the user does not confirm, the query stays as it
  // was.
  if (!EditQueryText(ManagerDatabase(), text))
    return;
  SetQueryText(query, text);
  UpdateQueryFields(query);
  // The designer shows the new text, so that what is typed there next goes
  // on from it rather than putting the old query back.
  if (FfrxDesigner)
    FfrxDesigner->Changed();
}

void TfmBaseEditReport::OkCancelFramebuHelpClick() {
  ShowHelpTopic(9178);
}

bool EditReportModal(TManagerDatabase *database, TReport *report) {
  if (!report)
    return false;
  TfmBaseEditReport *window = NewFactoryWindow(&TBaseClassFactory::CreateEditReportForm);
  if (!window)
    return false;
  // The window may be destroyed while its modal loop runs; the guard then turns null and Free is
  // not called on a dead pointer. The normal path and the exception path each free the window
  // once.
  const QPointer<TVantixBaseForm> guard(window);
  bool result = false;
  try {
    if (database)
      window->SetManagerDatabase(database);
    window->SetfrxReport(report);
    result = window->EditReport();
  } catch (...) {
    if (guard)
      window->Free();
    throw;
  }
  if (guard)
    window->Free();
  return result;
}
