#pragma once

#include "platform/report/Report.h"

#include <QList>
#include <QPointer>
#include <QSet>
#include <QString>
#include <QStringList>

#include <functional>

// One entry of the band catalogue of the Create Report wizard: its caption,
// its place in a report from top to bottom (order code) and its identity
// (band code, the engine's band kind; also the band's and its query's Tag).
struct TReportBandEntry {
  QString Caption;
  int Order = 0;
  int Code = 0;
  bool AvailableFromStart = false;
};

// The eleven bands in catalogue order.
const QList<TReportBandEntry> &ReportBandCatalogue();
const TReportBandEntry *FindReportBandEntry(int code);
// The codes that may be added while the report holds the bands `inReport`.
QSet<int> AvailableReportBandCodes(const QSet<int> &inReport);
// The bands that go with a band when it is removed.
QList<int> DependentReportBands(int code);

// The page options of the wizard's last page as its fields hold them.
struct TReportPageOptions {
  int PaperIndex = -1; // in ReportPaperSizes(); -1 for none
  QString PaperWidth, PaperHeight;
  bool Landscape = false;
  QString LeftMargin, TopMargin, RightMargin, BottomMargin;
  bool Stretch = true;
  bool PrintOnPreviousPage = false;
  bool TwoPass = false;
  bool PageNumbering = false;
  QString ColumnCount, ColumnGap;
};

struct TReportPaperSize {
  QString Caption;
  int Code = 0;
};
// The 26 entries of the paper combo, "Custom" (256) last.
const QList<TReportPaperSize> &ReportPaperSizes();
int ReportPaperIndex(int code);

// The styles of the style page, by the Tag of their action.
enum TReportTableStyle {
  rsSimple = 0,
  rsVertical = 1,
  rsHorizontal = 2,
  rsGrid = 3,
  rsVerticalStrip = 4,
  rsHorizontalStrip = 5
};

// The text of a data memo for a field: "[" query "." '"' field '"' "]", a
// double quote inside the field name doubled as the engine reads it.
QString ReportFieldMemoText(const QString &queryName, const QString &fieldName);

// Builds a report from bands as the Create Report wizard does: the two band
// lists (available and in the report) with their rules, the bands, data
// page, queries and memos they make in the report, the six table styles and
// the page options. It works on the report it is given and asks the window
// for questions and query texts through callbacks and virtual operations;
// the server kind supplies the database and query components.
class TReportBandBuilder {
public:
  struct TAvailableBand {
    QString Caption;
    int Order = 0;
    int Code = 0;
    bool Available = false;
  };
  enum TQueryState { qsNone, qsQuery, qsCleared };
  struct TReportBandNode {
    QString Caption; // blanks as "_"
    int Order = 0;
    int Code = 0;
    TQueryState State = qsNone;
  };

  explicit TReportBandBuilder(TReport *report);
  virtual ~TReportBandBuilder();

  TReport *Report() const { return FReport; }
  void SetReport(TReport *report) { FReport = report; }

  // The lists: available bands in band-code order, report bands in order-code order.
  const QList<TAvailableBand> &Available() const { return FAvailable; }
  const QList<TReportBandNode> &ReportBands() const { return FReportBands; }
  bool HasReportBand(int code) const;
  int IndexOfAvailable(int code) const;
  int IndexOfReportBand(int code) const;

  void FillAvailableBands();
  // Add (the selected codes) or Add all; answers the code to select in the
  // available list afterwards (-1 for none).
  int MoveBandsToReport(const QList<int> &selected, bool all);
  // Remove or Remove all, dependants along; false when the user declined.
  bool MoveBandsToAvailable(const QList<int> &selected, bool all);
  void UpdateBandAvailability();
  void UpdateReportBand(int code, bool add);
  TReportPage *CurPage() const;
  TReportBand *FindBand(int code) const;
  TReportDataComponent *FindQuery(int code) const;
  TReportCustomDatabase *FindDatabaseComponent() const;
  bool HasQuery(int code) const;

  // Memos: a negative width is an automatic one.
  TReportMemoView *AddBandMemo(const QString &text, double left, TReportBand *band, double width);
  static void ClearBandMemos(TReportBand *band);

  // Whether Edit band may run for the band (the list focus aside).
  bool CanEditBand(int code) const;
  // Edit band: the query through EditQueryText, then memos of its fields.
  // False when nothing changed (cancelled, declined, or no fields).
  bool EditBand(int code);

  // Styles act on the lowest data band of the report.
  void ApplyReportStyle(int style);
  int Style() const { return FStyle; }

  // The page options of the first report page (a fresh page when asked or
  // when the report has none).
  TReportPageOptions InitPageOptions(bool freshPage);
  // Applies them to the first report page; false without one. A column
  // count that is not a number raises EConvertError.
  bool ApplyPageOptions(const TReportPageOptions &options);

  bool Modified() const { return FModified; }
  void SetModified(bool value) { FModified = value; }

  // Questions (true for Yes) and notes to the user.
  std::function<bool(const QString &text)> OnConfirm;
  std::function<void(const QString &text)> OnMessage;

protected:
  // The server kind's components and the query builder.
  virtual TReportCustomDatabase *CreateDatabaseComponent(TReportDataPage *page) = 0;
  virtual TReportCustomQuery *CreateQueryComponent(TReportDataPage *page) = 0;
  virtual bool EditQueryText(QString &text) = 0;
  // Reads the field list of the query (its field definitions).
  virtual void UpdateQueryFields(TReportDataComponent *query) = 0;
  virtual QStringList QueryFieldNames(TReportDataComponent *query) = 0;
  // The grouping condition of the group header, offered with the fields of
  // the master query; false when the user cancelled.
  virtual bool EditGroupCondition(const QString &queryName, const QStringList &fields,
                                  QString &condition) = 0;

private:
  bool Confirm(const QString &text) const { return !OnConfirm || OnConfirm(text); }
  void Message(const QString &text) const;
  void LayOutFields(TReportBand *band, TReportBand *header, const QString &queryName,
                    const QStringList &fields, double start, double width);
  void SetState(int code, TQueryState state);
  bool EditGroupHeader(TReportBand *band);
  // Whether every reference of the condition names a field of a query of
  // the report (or the engine's own values); the condition needs one.
  bool GroupConditionHolds(const QString &condition);
  void AddPageNumbers();

  QPointer<TReport> FReport;
  QList<TAvailableBand> FAvailable;
  QList<TReportBandNode> FReportBands;
  int FStyle = rsSimple;
  bool FModified = false;
};
