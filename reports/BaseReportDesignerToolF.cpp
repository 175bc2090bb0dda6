/*
 * Runs the report engine's designer inside a child window and lets it edit one TReport kept in
 * template files. The designer's commands come in as callbacks set in the constructor, which ask
 * about unsaved changes where needed and go on to NewReport, OpenReport or SaveReport.
 * FReportName, FSaved and FLoaded decide whether a save writes straight to the known file or asks
 * for one. The modified mark lives in the designer, and a timer polls it to keep the window's
 * state up to date. ShowReportDesignerTool reuses an open window before it makes a new one.
 */
#include "reports/BaseReportDesignerToolF.h"

#include "appcore/BaseAppSettings.h"
#include "appcore/BaseClassFactory.h"
#include "foundation/forms/krDialogs.h"
#include "foundation/localization/MessageStrings.h"
#include "platform/report/Report.h"
#include "platform/ui/report/ReportDesigner.h"
#include "reports/BaseReportViewerF.h"
#include "reports/frx_ZMyComponents.h"

#include <QApplication>
#include <QFileDialog>
#include <QFileInfo>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenuBar>
#include <QTimer>
#include <QVBoxLayout>

namespace {

QString ReportFilesFilter() {
  return GetMessageString(QStringLiteral("sReportFiles"), QStringLiteral("Report Files")) +
         QStringLiteral(" (*.fr3)");
}

QString SettingsReportDir() {
  TBaseAppSettings *settings = GetAppSettings();
  return settings ? settings->ReportDir() : QString();
}

void SetSettingsReportDir(const QString &file) {
  // Only the folder is kept: for "/data/sales.fr3" that is "/data".
  if (TBaseAppSettings *settings = GetAppSettings())
    settings->SetReportDir(QFileInfo(file).absolutePath());
}

} // namespace

TReportToolDialogs &ReportToolDialogs() {
  // One static set for the whole program, handed out by reference, so replacing a member changes
  // the dialog for later calls too.
  static TReportToolDialogs dialogs{
      [](QWidget *owner, const QString &folder) {
        return QFileDialog::getOpenFileName(owner, QString(), folder, ReportFilesFilter());
      },
      [](QWidget *owner, const QString &folder, const QString &file) {
        // A known file goes in the folder's place, so the dialog starts beside it with its name
        // filled in.
        QFileDialog dialog(
            owner,
            GetMessageString(QStringLiteral("sSaveReportAs"), QStringLiteral("Save Report As")),
            file.isEmpty() ? folder : file, ReportFilesFilter());
        dialog.setAcceptMode(QFileDialog::AcceptSave);
        // A name typed without an extension gets one: "sales" becomes "sales.fr3".
        dialog.setDefaultSuffix(QStringLiteral("fr3"));
        // QFileDialog asks before replacing a file
        return dialog.exec() == QDialog::Accepted && !dialog.selectedFiles().isEmpty()
                   ? dialog.selectedFiles().first()
                   : QString();
      }};
  return dialogs;
}

TdmBaseReportTool::TdmBaseReportTool(QObject *owner)
    : TfmBaseChild(qobject_cast<QWidget *>(owner)), FfrxRep(std::make_unique<TReport>()) {
  setObjectName(QStringLiteral("dmReportTool"));
  FpaDesignerPanel = new QWidget(ClientArea());
  FpaDesignerPanel->setObjectName(QStringLiteral("paDesignerPanel"));
  auto *panel = new QVBoxLayout(FpaDesignerPanel);
  panel->setContentsMargins(0, 0, 0, 0);
  FfrxDesigner = new TReportDesigner(FpaDesignerPanel);
  FfrxDesigner->setObjectName(QStringLiteral("frxDesigner"));
  panel->addWidget(FfrxDesigner->MainMenu());
  panel->addWidget(FfrxDesigner, 1);
  auto *layout = new QVBoxLayout(ClientArea());
  layout->setContentsMargins(0, 0, 0, 0);
  layout->addWidget(FpaDesignerPanel);

  // A modified report is offered for saving before another one takes its
  // place, as when the window closes.
  FfrxDesigner->OnNewReport = [this](bool &done) {
    done = true;
    bool go = true;
    DesignerCloseQuery(go);
    if (go)
      NewReport();
  };
  // OpenReport leaves FSaved alone; it is set here after a load, so the next Save writes to the
  // opened file without asking.
  FfrxDesigner->OnLoadReport = [this](bool &done) {
    done = true;
    bool go = true;
    DesignerCloseQuery(go);
    if (go)
      FSaved = OpenReport();
  };
  FfrxDesigner->OnSaveReport = [this](bool saveAs, bool &done) {
    done = true;
    // The zero timer runs once control is back in the event loop, so the mark is set after the
    // designer has cleared it.
    if (!SaveReport(saveAs))
      // the designer clears its mark after the command: a cancelled save keeps it
      QTimer::singleShot(0, this, [this] { FfrxDesigner->SetModified(true); });
  };
  FfrxDesigner->OnPreview = [this] { ShowReportModal(FfrxRep.get(), false); };
  FfrxDesigner->OnCloseQuery = [this](bool &canClose) { DesignerCloseQuery(canClose); };
  // Marks the close as the designer's own, so that CloseQuery leaves out its question;
  // OnCloseQuery above is where the designer asks it.
  FfrxDesigner->OnClose = [this] {
    FCloseByDesigner = true;
    close();
  };

  FtmCheckModification = new QTimer(this);
  FtmCheckModification->setObjectName(QStringLiteral("tmCheckModification"));
  FtmCheckModification->setInterval(200);
  connect(FtmCheckModification, &QTimer::timeout, this, &TdmBaseReportTool::CheckModification);
  FtmCheckModification->start();
  FReportName.clear();
  FSaved = FLoaded = FCloseByDesigner = false;
  FCanClose = true;
  FormatCaption();
}

TdmBaseReportTool::~TdmBaseReportTool() {
  // The designer is a child widget and is deleted by the base destructor, after FfrxRep is already
  // gone, so it must let go of the report first.
  FfrxDesigner->SetReport(nullptr);
}

bool TdmBaseReportTool::GetIsModified() const {
  return FfrxDesigner->Modified();
}

void TdmBaseReportTool::FormatCaption() {
  QString caption =
      GetMessageString(QStringLiteral("sDesignReportCaption"), QStringLiteral("Report Designer"));
  if (!FReportName.isEmpty())
    caption += QStringLiteral(" - [%1]").arg(FReportName);
  setWindowTitle(caption);
  TfmBaseChild::FormatCaption();
}

// Drops the current report without a question, so a caller that may have changes asks through
// DesignerCloseQuery first.
void TdmBaseReportTool::NewReport() {
  FfrxRep->Clear();
  FfrxRep->AddPage();
  // the new report has no file yet: its first save asks for one
  FReportName.clear();
  FSaved = FLoaded = false;
  FormatCaption();
  // Only the four bits named here are cleared; other restrictions stay as they were.
  FfrxDesigner->SetRestrictions(
      FfrxDesigner->Restrictions() &
      ~(drDontCreateReport | drDontLoadReport | drDontSaveReport | drDontPreviewReport));
  FfrxDesigner->SetReport(FfrxRep.get());
  FfrxDesigner->SetModified(false);
  if (QMdiSubWindow *sub = SubWindow())
    sub->show();
  show();
}

bool TdmBaseReportTool::OpenReport() {
  const QString file = ReportToolDialogs().Open(this, SettingsReportDir());
  if (file.isEmpty())
    return false;
  // Remembered before the load, so a file that fails to load still sets the folder for next time.
  SetSettingsReportDir(file);
  try {
    FfrxRep->LoadFromFile(file);
  } catch (const Exception &e) {
    // the report stays as it was
    ShowErrorMessage(GetMessageStringFmt(QStringLiteral("sErrLoadReport"),
                                         QStringLiteral("Unable to load report from file '%s'."),
                                         {file}),
                     e.Message());
    return false;
  }
  FReportName = file;
  FLoaded = true;
  FfrxDesigner->SetReport(FfrxRep.get());
  FfrxDesigner->SetModified(false);
  FormatCaption();
  return true;
}

// Touches neither the name nor the flags; the modified mark goes only after the write succeeded.
bool TdmBaseReportTool::SaveTo(const QString &file) {
  try {
    FfrxRep->SaveToFile(file);
  } catch (const Exception &e) {
    ShowErrorMessage(e.Message());
    return false;
  }
  FfrxDesigner->SetModified(false);
  return true;
}

bool TdmBaseReportTool::SaveReportAs() {
  const QString file = ReportToolDialogs().Save(this, SettingsReportDir(), FReportName);
  if (file.isEmpty() || !SaveTo(file))
    return false;
  // Changed only after the write succeeded, so a failed Save As leaves the window on its former
  // file.
  FReportName = file;
  FSaved = true;
  SetSettingsReportDir(file);
  FLoaded = true;
  FormatCaption();
  return true;
}

bool TdmBaseReportTool::SaveReport(bool saveAs) {
  if (!FSaved || saveAs || FReportName.isEmpty())
    return SaveReportAs();
  return SaveTo(FReportName);
}

void TdmBaseReportTool::DesignerCloseQuery(bool &canClose) {
  canClose = true;
  if (!FfrxDesigner->Modified())
    return;
  switch (ConfirmYesNoCancel(GetMessageString(
      QStringLiteral("sSaveReport"),
      QStringLiteral("The report has been modified. Do you wish to save changes?")))) {
  case mrYes:
    // FLoaded means that FReportName names a file, from an open or an earlier save. A cancelled or
    // failed save stops the close, or the New or Open that asked.
    canClose = FLoaded ? SaveTo(FReportName) : SaveReportAs();
    break;
  case mrNo:
    break;
  default:
    canClose = false;
    break;
  }
}

bool TdmBaseReportTool::CloseQuery() {
  if (FCloseByDesigner || CloseWithoutQuestions())
    return TfmBaseChild::CloseQuery();
  bool canClose = true;
  DesignerCloseQuery(canClose);
  FCanClose = canClose;
  // The base is asked only when the user has not cancelled.
  return FCanClose && TfmBaseChild::CloseQuery();
}

// UpdateModifiedState runs only when the mark differs from the last tick, not every 200 ms.
void TdmBaseReportTool::CheckModification() {
  const bool modified = FfrxDesigner->Modified();
  if (modified == FOldModified)
    return;
  FOldModified = modified;
  UpdateModifiedState();
}

TdmMyReportTool::TdmMyReportTool(QObject *owner) : TdmBaseReportTool(owner) {
  new TfrxZMyComponents(this);
  // No bits set at all, while NewReport clears only four of them.
  frxDesigner()->SetRestrictions(0);
}

void ShowReportDesignerTool() {
  for (QWidget *w : QApplication::allWidgets())
    if (auto *tool = qobject_cast<TdmBaseReportTool *>(w)) {
      if (QMdiSubWindow *sub = tool->SubWindow()) {
        if (sub->isMinimized())
          sub->showNormal();
        if (sub->mdiArea())
          sub->mdiArea()->setActiveSubWindow(sub);
      } else if (tool->isMinimized()) {
        tool->showNormal();
      }
      tool->raise();
      tool->activateWindow();
      return;
    }
  TBaseClassFactory *factory = ClassFactory();
  TdmBaseReportTool *tool = factory ? factory->CreateReportToolForm(qApp) : nullptr;
  if (tool)
    tool->NewReport();
}
