#pragma once

#include <QFont>
#include <QList>
#include <QPageLayout>
#include <QSizeF>
#include <QString>
#include <QStringList>

#include <functional>

class QPainter;
class QPagedPaintDevice;

// One printed column: its header text, its width on screen (pixels at 96
// dpi) and how its values are aligned.
struct TDataPrintColumn {
  QString Caption;
  int Width = 64;
  Qt::Alignment Alignment = Qt::AlignLeft;
};

// A detail level's part under one master row: the level's columns as shown
// and the texts of its rows that belong to that row.
struct TDataPrintDetail {
  QList<TDataPrintColumn> Columns;
  std::vector<QStringList> Rows;
};

// A group row of the grid as it is printed: its text ("country : Chile")
// and its grouping level (0 for the outermost).
struct TDataPrintGroup {
  QString Text;
  int Level = 0;
};

// The report link's settings that the preview changes and keeps.
struct TDataPrintSettings {
  QPageLayout Layout{QPageSize(QPageSize::A4), QPageLayout::Portrait, QMarginsF(12, 12, 12, 12),
                     QPageLayout::Millimeter};
  QString Title;
  bool PageHeaders = true;
  bool PageFooters = true;
  bool ShrinkToPageWidth = false;
  // 0 numerals, 1 letters, 2 capital letters, 3 roman, 4 capital roman.
  int PageNumberFormat = 0;
};

// A page number in one of the page-number formats.
QString FormatPageNumber(int Number, int Format);

// The grid report: the columns and row texts of a grid view cut into
// printer pages. Rows run down the pages; columns wider together than the
// page continue on the pages beside (a band of columns per page), unless
// the report shrinks to the page width. Layout is in points; painting maps
// a page onto any rectangle, so the preview and the printer draw the same.
class TDataPrintReport {
public:
  TDataPrintReport();

  const TDataPrintSettings &Settings() const { return FSettings; }
  // New settings lay the pages out again (the rows are kept).
  void SetSettings(const TDataPrintSettings &Value);

  void Clear();
  // Reads the rows through Cell; Progress (percent done) is asked every few
  // rows and stops the build when it answers false. The pages then hold the
  // rows read so far. False when stopped. Details, when given, are asked
  // for each row: their parts follow the row, indented, each with a header
  // line of its columns, on the pages of the first band of columns.
  // GroupOf, when given, tells the group rows of a grouped grid: each is
  // printed as one line of its text across the columns. Footer, when given,
  // is the line of the view's footer (its summaries by column), printed
  // after the rows unless the build was stopped.
  bool Build(const QList<TDataPrintColumn> &Columns, int RowCount,
             const std::function<QString(int Row, int Column)> &Cell,
             const std::function<bool(int Percent)> &Progress,
             const std::function<QList<TDataPrintDetail>(int Row)> &Details = nullptr,
             const std::function<bool(int Row, TDataPrintGroup &Group)> &GroupOf = nullptr,
             const QStringList &Footer = QStringList());
  bool Built() const { return FBuilt; }
  bool Aborted() const { return FAborted; }
  // The printed lines: the rows and, with details, their header lines and
  // rows.
  int RowCount() const { return static_cast<int>(FRows.size()); }
  // The lines that are data rows of the grid (not of details, not groups).
  int MasterRowCount() const { return FMasterRows; }
  // A line's texts, and the detail part it belongs to (-1 for a row of the
  // grid) and whether it is a part's header line (of the grid: its footer).
  QStringList LineTexts(int Line) const { return FRows.at(size_t(Line)).Values; }
  int LineDetail(int Line) const { return FRows.at(size_t(Line)).Detail; }
  bool LineIsHeader(int Line) const { return FRows.at(size_t(Line)).Header; }
  // A group row's level; -1 for any other line.
  int LineGroupLevel(int Line) const { return FRows.at(size_t(Line)).GroupLevel; }
  const QList<TDataPrintColumn> &Columns() const { return FColumns; }

  int PageCount() const { return FRowChunks * static_cast<int>(FBands.size()); }
  // Pages across (column bands) and down (row chunks): "Widen to Source
  // Width" shows this many at once.
  int PageColumnCount() const { return static_cast<int>(FBands.size()); }
  int PageRowCount() const { return FRowChunks; }
  // The paper in points.
  QSizeF PageSize() const;

  // Paints the page (0-based) scaled into Target, in the painter's units.
  void PaintPage(QPainter &Painter, int Page, const QRectF &Target) const;
  // Prints every page, or From to To (1-based, 0 for all); BeforePage is
  // called before each page and stops the job when it answers false.
  // False when stopped or the device refused to start.
  bool Print(QPagedPaintDevice &Device, int From, int To,
             const std::function<bool(int Page)> &BeforePage) const;

  // How many rows a page holds (the first page less its title).
  int RowsPerPage(bool FirstPage) const;

private:
  void Layout();
  double RowHeight() const;
  double HeaderHeight() const;
  double TitleHeight() const;
  double ContentScale() const;
  QSizeF ContentSize() const;
  QString PageNumberText(int Page) const;

  struct TLine {
    QStringList Values;
    int Detail = -1; // index into FDetailColumns
    bool Header = false;
    int GroupLevel = -1;
  };

  TDataPrintSettings FSettings;
  QList<TDataPrintColumn> FColumns;
  std::vector<TLine> FRows;
  std::vector<QList<TDataPrintColumn>> FDetailColumns;
  int FMasterRows = 0;
  QFont FFont, FBoldFont, FTitleFont;
  // Each band: the first and one past the last column.
  QList<QPair<int, int>> FBands;
  int FRowChunks = 1;
  bool FBuilt = false;
  bool FAborted = false;
};
