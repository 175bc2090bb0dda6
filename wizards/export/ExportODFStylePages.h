/*
 * Declares the two OpenDocument pages as sets of overrides for the shared style page. That page
 * drives everything: it decides which style is current and calls these methods with a strip flag
 * and an index, base indexes being 0 to 3 and strip indexes below StripCount. The pages hold no
 * copies of styles, just their extra controls and, for ODS, whether the border is on show.
 */
#pragma once

#include "wizards/export/ExportOfficeStylePage.h"

class QLabel;
class TExportCheckColorFrame;

// "tsODS": the cell border of the base styles (hidden on the strip styles,
// which take the data style's), the sheet name.
class TExportODSPage : public TExportOfficeStylePage {
  Q_OBJECT
public:
  // Creates the extra controls, then calls the base page's Build once.
  TExportODSPage(TExportEngine *engine, QWidget *parent);
  TExportCheckColorFrame *BorderFrame() const { return FfrmBorderColor; }

protected:
  int StripCount() const override;
  void AddStrip() override;
  void RemoveStrip(int index) override;
  void SwapStrips(int a, int b) override;
  TOfficeStyleValues ReadStyle(bool strip, int index) const override;
  void WriteStyle(bool strip, int index, const TOfficeStyleValues &values) override;
  void ResetStyle(bool strip, int index) override;
  int StripType() const override;
  void SetStripType(int type) override;
  QString StyleFileFilter() const override;
  void SaveStripFile(const QString &fileName) const override;
  bool LoadStripFile(const QString &fileName) override;
  void FillExtraControls() override;
  void ShowExtra(const TOfficeStyleValues &values) override;
  void StoreExtra(TOfficeStyleValues &values) const override;
  // StoreStyle hands this to StyleFontSizeFromText together with the typed size.
  int DefaultFontSize() const override { return 10; }
  void StylesTabChanged(int tab) override;
  TStyleSample Sample(bool strip, int index, QSize box, QSize text) const override;

private:
  // Starts true to match the first tab, the base styles; StylesTabChanged keeps it in step. While
  // false, border values are neither shown nor stored.
  bool FBorderShown = true;
  QLineEdit *FedSheetName;
  TExportCheckColorFrame *FfrmBorderColor;
  QLabel *FlaBorderWidth;
  QLineEdit *FedBorderWidth;
};

// "tsODT": the highlight on the editor, the table name, and a "Border" tab
// with the grid of the whole table.
class TExportODTPage : public TExportOfficeStylePage {
  Q_OBJECT
public:
  TExportODTPage(TExportEngine *engine, QWidget *parent);
  TExportCheckColorFrame *HighlightFrame() const { return FfrmHighlightColor; }
  TExportCheckColorFrame *TableBorderFrame() const { return FfrmBorderColor; }

protected:
  int StripCount() const override;
  void AddStrip() override;
  void RemoveStrip(int index) override;
  void SwapStrips(int a, int b) override;
  TOfficeStyleValues ReadStyle(bool strip, int index) const override;
  void WriteStyle(bool strip, int index, const TOfficeStyleValues &values) override;
  void ResetStyle(bool strip, int index) override;
  int StripType() const override;
  void SetStripType(int type) override;
  QString StyleFileFilter() const override;
  void SaveStripFile(const QString &fileName) const override;
  bool LoadStripFile(const QString &fileName) override;
  void FillExtraControls() override;
  void ShowExtra(const TOfficeStyleValues &values) override;
  void StoreExtra(TOfficeStyleValues &values) const override;
  int DefaultFontSize() const override { return 10; }
  TStyleSample Sample(bool strip, int index, QSize box, QSize text) const override;

private:
  // Stores the Border tab directly in the ODT options, outside ReadStyle and WriteStyle, and does
  // nothing while the page fills.
  void StoreTableBorder();
  void UpdateTableBorderControls();

  QLineEdit *FedTableName;
  TExportCheckColorFrame *FfrmHighlightColor;
  TExportCheckColorFrame *FfrmBorderColor;
  QLabel *FlaBorderWidth;
  QLineEdit *FedBorderWidth;
};
