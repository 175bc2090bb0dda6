#pragma once

#include "editor/SQLUniMemo.h"
#include "metadata/BaseMeta.h"
#include "platform/report/Report.h"

#include <QObject>
#include <QPointer>
#include <QString>
#include <QVariant>

// The editor's text with its highlighting as Qt rich text: one span per
// run of a style, with the style's font and colours.
QString HighlightedRichText(TSQLUniMemo *Memo);

// Gives every memo placed directly on a page of the report the charset.
void SetReportMemoCharset(TReport *Report, int Charset);

// The reports that print an SQL editor's text: highlighted (rich text) or
// plain, each for A4 and Letter paper, with the caption, the database, the
// date and the page numbers.
class TdmFRCommon : public QObject {
  Q_OBJECT
public:
  explicit TdmFRCommon(QObject *parent = nullptr);
  ~TdmFRCommon() override;

  TReport *frxEditorA4() const { return FfrxEditorA4; }
  TReport *frxEditorLetter() const { return FfrxEditorLetter; }
  TReport *frxMemoA4() const { return FfrxMemoA4; }
  TReport *frxMemoLetter() const { return FfrxMemoLetter; }
  // The highlighted report for the paper-size option (1 Letter, else A4).
  TReport *EditorReport(int PaperSize) const;

  TSQLUniMemo *Lines() const { return FLines; }
  void SetLines(TSQLUniMemo *Value);
  TManagerDatabase *Database() const { return FDatabase; }
  void SetDatabase(TManagerDatabase *Value);
  // The next page number of the run.
  int PageNumber() const { return FPageNumber; }
  TReportRichView *RichLoaded() const { return FRichLoaded; }
  // How often the rich view was filled (once per run).
  int RichLoads() const { return FRichLoads; }

  // The caption over the text. It is a value, not an expression: a caption
  // holding a quote prints as typed.
  void SetSQLContentCaption(const QString &Value);

  void frxEditorA4BeforePrint(TReportComponent *Sender);
  void frxEditorA4GetValue(const QString &VarName, QVariant &Value);
  void frxMemoA4BeforePrint(TReportComponent *Sender);

private:
  TReport *LoadTemplate(const QString &Name, bool Highlighted);

  TReport *FfrxEditorA4, *FfrxEditorLetter, *FfrxMemoA4, *FfrxMemoLetter;
  QPointer<TSQLUniMemo> FLines;
  QPointer<TManagerDatabase> FDatabase;
  int FPageNumber = 1;
  QPointer<TReport> FRunning; // the report being prepared
  QPointer<TReportRichView> FRichLoaded;
  int FRichLoads = 0;
};

// Printing or previewing an editor's text as a frame's Print and Preview
// commands do: the caption (the frame's own, else "Content of SQL editor"),
// the database, the report for the paper-size option (1 Letter, else A4).
// Preview shows nothing for a blank text. False with Error when preparing
// or printing failed.
bool PrintSQLText(TSQLUniMemo *Memo, const QString &Caption, TManagerDatabase *Database,
                  bool Preview, QString &Error, int PaperSize);
