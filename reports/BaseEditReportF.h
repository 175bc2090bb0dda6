#pragma once

// The modal report designer window: the engine's designer on a report the
// caller owns, with OK and Cancel. The report is kept as it was when the
// window opened and put back unless the user confirms the changes.
//
// Use EditReportModal(database, report): true when the user confirmed (the
// report holds the changes), false when there was no report or the changes
// were discarded (the report is as before).

#include "reports/BaseReportToolF.h"

#include <QByteArray>
#include <QStringList>

class QAction;
class QPushButton;
class TOkCancelFrame;
class TReportDataComponent;
class TReportDesigner;

class TfmBaseEditReport : public TfmBaseReportTool {
  Q_OBJECT
public:
  explicit TfmBaseEditReport(QObject *owner = nullptr);
  ~TfmBaseEditReport() override;

  TOkCancelFrame *OkCancelFrame() const { return FOkCancelFrame; }
  QPushButton *buDesignerHelp() const { return FbuDesignerHelp; }
  QAction *aQueryEdit() const { return FaQueryEdit; }
  // The engine's designer (made when the window shows).
  TReportDesigner *frxDesigner() const { return FfrxDesigner; }
  // The Edit Query entry of the designer's Edit menu.
  QAction *FRMenuQueryEdit() const { return FFRMenuQueryEdit; }
  // The modal result the window will end with.
  int ModRes() const { return FModRes; }
  // The report as it was saved when the window opened.
  const QByteArray &BackupStream() const { return FBackupStream; }

  int ObjectType() const override { return 173; }
  int HelpTopic() const override { return -1; }
  void FormatCaption() override;
  void ShowSQLHelp() override {}

  // Saves the report, shows the window modally and puts the report back
  // unless the result is OK; true exactly for OK.
  bool EditReport();

  // The query of the master data of a report made by the Create Report
  // wizard (Tag 5 on the data page), worked through the server kind.
  virtual void SetQueryText(TReportDataComponent *query, const QString &text) = 0;
  // The lines of the query's SQL; empty for no component.
  virtual QStringList GetQuerySQL(TReportDataComponent *query) = 0;
  // Lets the user edit the text (true when confirmed).
  virtual bool EditQueryText(TManagerDatabase *database, QString &text) = 0;
  virtual void UpdateQueryFields(TReportDataComponent *query) = 0;

  void aQueryEditExecute();
  void OkCancelFramebuHelpClick();
  // The closing asked for by the window's buttons or keys: the designer is
  // closed (it may ask about changes) and the window ends with its result.
  void done(int result) override;

protected:
  void FormCreate() override;
  void FormShow() override;
  void FormDestroy() override;
  bool CloseQuery() override;
  void frxDesignerShow();
  void frxDesignerCloseQuery(bool &canClose);
  void frxDesignerClose();

private:
  QByteArray FBackupStream;
  int FModRes;
  TOkCancelFrame *FOkCancelFrame;
  QPushButton *FbuDesignerHelp;
  QAction *FaQueryEdit;
  TReportDesigner *FfrxDesigner = nullptr;
  QAction *FFRMenuQueryEdit = nullptr;
  bool FEnding = false;
};

// The designer window of the class factory on the report; see above.
bool EditReportModal(TManagerDatabase *database, TReport *report);
