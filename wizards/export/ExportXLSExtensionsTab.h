#pragma once

#include <QWidget>

#include <vector>

class QButtonGroup;
class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QRadioButton;
class QSlider;
class QSpinBox;
class QStackedWidget;
class QTabWidget;
class QToolButton;
class QTreeWidget;
class QTreeWidgetItem;
class TExportFontStyleFrame;
class TExportXLSPage;
struct TXLSFieldEntry;
namespace Outfeed4Xls {
class TOutfeed4XLS;
class TxlsCustomItem;
class TxlsFormat;
} // namespace Outfeed4Xls

// The spreadsheet page's "Extensions" tab: a tree of the exporter's
// hyperlinks, notes, charts (with their series), extra cells and merged
// ranges, and the editor page of the focused node's kind. The nodes point at
// the exporter's items, so every edit acts at once. Cells are formatted with
// the page's shared editor tabs, which sit in this tab's cell tabs while it
// is shown.
class TExportXLSExtensionsTab : public QWidget {
  Q_OBJECT
public:
  enum TKind { kHyperlink, kNote, kChart, kSeries, kCell, kMergedCells };

  TExportXLSExtensionsTab(TExportXLSPage *page, QWidget *parent);
  ~TExportXLSExtensionsTab() override;

  void FillTree();
  // The exported fields the chart column boxes offer.
  void SetColumns(const std::vector<TXLSFieldEntry> &fields);
  // The focused cell's format; none for other nodes.
  Outfeed4Xls::TxlsFormat *CurrentCellFormat() const;
  void ShowFocusedNode();
  void FocusTree();
  void TakeSample(QWidget *sample);

  void AddExtension();
  void DeleteExtension();
  void OpenHyperlinkTarget();

  // The group node of a kind (the Series folder of a chart is no group).
  QTreeWidgetItem *GroupNode(TKind kind) const;
  static TKind NodeKind(const QTreeWidgetItem *node);
  static Outfeed4Xls::TxlsCustomItem *NodeItem(const QTreeWidgetItem *node);

  QTreeWidget *tlXLSExtensions() const { return FTree; }
  QToolButton *tbtAddXLSExtension() const { return FbtAdd; }
  QToolButton *tbtDelXLSExtension() const { return FbtDel; }
  QStackedWidget *pcXLSExtensions() const { return FPages; }
  QTabWidget *pcXLSCells() const { return FpcXLSCells; }

private:
  Outfeed4Xls::TOutfeed4XLS *Exporter() const;
  void BuildHyperlinks();
  void BuildNotes();
  void BuildCharts();
  void BuildSeries();
  void BuildCells();
  void BuildMergedCells();
  QTreeWidgetItem *AddGroup(TKind kind, const QString &caption, int at = -1);
  QTreeWidgetItem *AddNode(QTreeWidgetItem *parent, TKind kind, Outfeed4Xls::TxlsCustomItem *item,
                           const QString &caption);
  QTreeWidgetItem *AddSeriesFolder(QTreeWidgetItem *chartNode);
  QString NextCaption(QTreeWidgetItem *group, const QString &format) const;
  void NodeChanged();
  void ShowNode(QTreeWidgetItem *node);
  void SetPageEnabled(QWidget *page, bool on);
  QTreeWidgetItem *Current() const;
  template <class T> T *CurrentItem() const;

  void ShowHyperlink(QTreeWidgetItem *node);
  void ApplyHyperlink();
  void ShowNote(QTreeWidgetItem *node);
  void ApplyNote();
  void ShowChart(QTreeWidgetItem *node);
  void ApplyChart();
  void ShowSeries(QTreeWidgetItem *node);
  void ApplySeries();
  void ShowCell(QTreeWidgetItem *node);
  void ApplyCell();
  void ShowMergedCells(QTreeWidgetItem *node);
  void ApplyMergedCells();
  void UpdateNoteGradientControls();
  void UpdateChartControls();
  void UpdateSeriesRangeControls();
  void UpdateCellFormatControls();
  void NoteColorClick(bool background);
  void SeriesColorClick();

  TExportXLSPage *FPage;
  bool FLocked = false;
  QTreeWidget *FTree;
  QToolButton *FbtAdd;
  QToolButton *FbtDel;
  QStackedWidget *FPages;
  QWidget *FtshEmpty;
  QWidget *FtshHyperlinks;
  QWidget *FtshNotes;
  QWidget *FtshCharts;
  QWidget *FtshSeries;
  QWidget *FtshCells;
  QWidget *FtshMergedCells;
  // hyperlinks
  QSpinBox *FedHyperlinkRow, *FedHyperlinkCol;
  QButtonGroup *FrgHyperlinkStyle;
  QLineEdit *FedHyperlinkTitle, *FedHyperlinkTarget;
  QToolButton *FbuHyperlinkOpen;
  // notes
  QSpinBox *FedNoteRow, *FedNoteCol;
  QPlainTextEdit *FmmNoteLines;
  QButtonGroup *FrgNoteOrientation;
  TExportFontStyleFrame *FNoteFont;
  QRadioButton *FrbNoteFillSolid, *FrbNoteFillGradient;
  QButtonGroup *FrgNoteGradient;
  QLabel *FshNoteBackground, *FshNoteForeground;
  QToolButton *FbuNoteBackground, *FbuNoteForeground;
  QColor FNoteBackground, FNoteForeground;
  QSlider *FtrNoteTransparency;
  QLabel *FlaNoteTransparency;
  // charts
  QLineEdit *FedChartTitle;
  QComboBox *FcbChartStyle;
  QButtonGroup *FrgChartLegendPosition;
  QCheckBox *FchChartShowLegend, *FchChartAutoColor;
  QRadioButton *FrbChartAutoPosition, *FrbChartCustomPosition;
  QButtonGroup *FrgChartPlacement;
  QSpinBox *FedChartAuto[4]; // left, top, height, width
  QSpinBox *FedChartCustom[4]; // X1, Y1, X2, Y2
  QRadioButton *FrbChartCategoryColumn, *FrbChartCategoryCustom;
  QComboBox *FcbChartCategoryColumn;
  QSpinBox *FedChartCategory[4]; // col 1, row 1, col 2, row 2
  // series
  QLineEdit *FedSeriesTitle;
  QRadioButton *FrbSeriesColumn, *FrbSeriesCustom;
  QComboBox *FcbSeriesColumn;
  QSpinBox *FedSeriesRange[4];
  QLabel *FshSeriesColor;
  QToolButton *FbuSeriesColor;
  int FSeriesColor = 0;
  // cells
  QTabWidget *FpcXLSCells;
  QWidget *FtsCellBase;
  QSpinBox *FedCellCol, *FedCellRow;
  QComboBox *FcbCellType;
  QLineEdit *FedCellValue, *FedCellDateTimeFormat, *FedCellNumericFormat;
  QWidget *FpaCellSample;
  // merged cells
  QSpinBox *FedMerged[4]; // first col, first row, last col, last row
};
