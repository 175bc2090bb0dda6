#pragma once

#include "wizards/export/ExportOptionsPages.h"

#include <QColor>

#include <functional>

class QDoubleSpinBox;
class QListView;
class QPushButton;
class QStringListModel;
class TPDFFont;

// "tsPDF": the PDF exporter's four fonts (among the fourteen base fonts),
// the page size, units, orientation and margins through its page options,
// and the grid spacing. Sizes and margins are kept in the field until the
// field is left; only numbers can be typed.
class TExportPDFPage : public TExportOptionsPage {
  Q_OBJECT
public:
  TExportPDFPage(TExportEngine *engine, QWidget *parent);

  // The font entry the controls show: 0 header, 1 caption, 2 data, 3 footer.
  int FontIndex() const { return FFontIndex; }
  void SetFontIndex(int index);
  QLabel *paPDFFontColor() const { return FpaPDFFontColor; }
  void ChooseFontColor();

protected:
  void DoFillFromEngine() override;

private:
  TPDFFont *CurrentFont() const;
  void ShowPDFFont();
  void UpdatePDFFontSample();
  void ShowPDFPageOptions();
  void StoreSize(QLineEdit *edit);

  int FFontIndex = 0;
  bool FShowing = false;
  QListView *FtlPDFFonts;
  QStringListModel *FFontEntries;
  QComboBox *FcbPDFFontName, *FcbPDFFontEncoding;
  QSpinBox *FedPDFFontSize;
  QPushButton *FbuPDFFontColor;
  QLabel *FpaPDFFontColor;
  QComboBox *FcbPDFPageFormat, *FcbPDFPageUnits, *FcbPDFPageOrientation;
  QLineEdit *FedPDFPageWidth, *FedPDFPageHeight;
  QLineEdit *FedPDFPageMarginLeft, *FedPDFPageMarginRight, *FedPDFPageMarginTop,
      *FedPDFPageMarginBottom;
  QDoubleSpinBox *FedPDFColSpacing, *FedPDFRowSpacing;
  QSpinBox *FedPDFGridLineWidth;
};
