#pragma once

#include "wizards/export/ExportOptionsPages.h"

#include <QStringList>

#include <functional>
#include <memory>
#include <vector>

class QButtonGroup;
class QLabel;
class QPushButton;
class QTabWidget;
class QToolButton;
class QTreeWidget;
class QTreeWidgetItem;
class TExportFontStyleFrame;
class TExportXLSExtensionsTab;
namespace Outfeed4Xls {
class TOutfeed4XLS;
class TxlsFormat;
class TxlsFieldFormat;
} // namespace Outfeed4Xls

// An exported field as the Fields list and the chart column boxes show it.
struct TXLSFieldEntry {
  QString Name;
  QString Label;
  int Width = 0;
};

// "tsXLS": the spreadsheet (97-2003) page. "Data format" edits the cell
// formats of the exported fields, of the five fixed parts (header,
// captions, aggregate, footer, hyperlinks) and the strip styles through one
// editor (font, borders, fill, aggregate) with a sample; "Extensions" holds
// hyperlinks, notes, charts, cells and merged cells, its cells edited by the
// same editor; "Advanced" the page header, footer, sheet title, background
// and the column widths. Field and part formats are working copies until
// StoreOptionFormats (the run); strip styles and extensions are the
// exporter's own.
class TExportXLSPage : public TExportOptionsPage {
  Q_OBJECT
public:
  TExportXLSPage(TExportEngine *engine, QWidget *parent);
  ~TExportXLSPage() override;

  // Asks for a style or picture file (save: the save dialog; picture: the
  // background); false when cancelled. Unset: the file dialogs.
  std::function<bool(bool save, bool picture, QString &name)> OnChooseFile;
  // Tells what went wrong. Unset: a message box.
  std::function<void(const QString &text)> OnError;
  // Asks before Reset All. Unset: a message box.
  std::function<bool(const QString &question)> OnConfirm;
  // A spreadsheet palette colour from a start index. Unset: the picker.
  std::function<int(int start)> OnPickXlsColor;
  // Opens a hyperlink target that passed the checks. Unset: the desktop.
  std::function<void(const QUrl &url)> OnOpenUrl;

  Outfeed4Xls::TOutfeed4XLS *Exporter() const;
  // The exported fields (the data-export wizard sets them): each gets the
  // exporter's field format of its name, added when missing.
  void SetFields(const std::vector<TXLSFieldEntry> &fields);
  const std::vector<TXLSFieldEntry> &Fields() const { return FFields; }
  // Field and part working copies into the exporter (before a run).
  void StoreOptionFormats();
  // The format the editor works on; none without one.
  Outfeed4Xls::TxlsFormat *CurrentFormat() const;
  // The list of the visible list tab.
  QTreeWidget *CurrentList() const;
  void TypeChanged(int exportType) override;

  QTabWidget *pcXLS() const { return FpcXLS; }
  QTabWidget *pcXLSFormats() const { return FpcXLSFormats; }
  QTabWidget *pcXLSDataFormat() const { return FpcXLSDataFormat; }
  QTreeWidget *lstXLSFields() const { return FLists[0]; }
  QTreeWidget *lstXLSOptions() const { return FLists[1]; }
  QTreeWidget *lstXLSStyles() const { return FLists[2]; }
  TExportFontStyleFrame *FontStyleFrame() const { return FFontStyle; }
  TExportXLSExtensionsTab *ExtensionsTab() const { return FExtensions; }
  QWidget *SampleBox() const { return FpbXLSCell; }

  // The styles list's operations (the tool buttons call them).
  void AddStyle();
  void RemoveStyle();
  void MoveStyle(int delta);
  void LoadStyles(const QString &fileName);
  void SaveStyles(const QString &fileName);
  void ResetItem();
  void ResetAll();

  // For the extensions tab.
  int PickXlsColor(int start);
  void ShowFormat();
  void ApplyHyperlinkFormatToHyperlinks();
  void ShowError(const QString &text);
  // The wizard's options step shows this page.
  bool PageShown() const;

protected:
  void DoFillFromEngine() override;

private:
  friend class TExportXLSExtensionsTab;
  void BuildDataFormat(QWidget *tab);
  void BuildAdvanced(QWidget *tab);
  void FillFormatLists();
  void SetFieldList(const std::vector<TXLSFieldEntry> &fields, bool keepEdits);
  void FillStyleList();
  void RenumberStyles();
  void UpdateStyleButtons();
  void ListNodeChanged();
  void PropertiesChange();
  void ApplyFormat(Outfeed4Xls::TxlsFormat *format);
  void BorderToggleClick(int side);
  void BorderColorClick(int side);
  void FillColorClick(bool background);
  void PatternChange();
  void FormatsTabChange();
  void XLSTabChange(int tab);
  void RepaintFormatCombos();
  void RepaintSample();
  void ResetNode(QTreeWidgetItem *node);
  void SetSwatch(QLabel *swatch, int paletteIndex);
  bool Confirm(const QString &question);
  bool ChooseFile(bool save, bool picture, QString &name);

  TExportXLSExtensionsTab *FExtensions = nullptr;
  std::vector<TXLSFieldEntry> FFields;
  std::vector<std::unique_ptr<Outfeed4Xls::TxlsFieldFormat>> FFieldCopies;
  std::unique_ptr<Outfeed4Xls::TxlsFieldFormat> FOptionCopies[5];
  bool FPainting = false;
  bool FLocked = false;
  int FDataFormatPageIndex = 0;
  int FCellsPageIndex = 0;
  int FLastXLSTab = 0;

  QTabWidget *FpcXLS;
  QTabWidget *FpcXLSFormats;
  QTabWidget *FpcXLSDataFormat;
  QTreeWidget *FLists[3];
  QToolButton *FStyleTools[6];
  QButtonGroup *FrgXLSStripStyle;
  TExportFontStyleFrame *FFontStyle;
  QWidget *FtsFont;
  QWidget *FtsBorders;
  QWidget *FtsFill;
  QWidget *FtsAggregate;
  QToolButton *FbuBorder[4];
  QComboBox *FcbBorder[4];
  QLabel *FshBorderColor[4];
  QToolButton *FbuBorderColor[4];
  int FBorderColor[4] = {0, 0, 0, 0};
  QLabel *FshFillBackground;
  QLabel *FshFillForeground;
  QToolButton *FbuFillBackground;
  QToolButton *FbuFillForeground;
  int FFillBackground = 39;
  int FFillForeground = 0;
  QComboBox *FcbPattern;
  QButtonGroup *FrgXLSFunction;
  QWidget *FpaXLSSample;
  QWidget *FpbXLSCell;
  QPushButton *FsbuXLSResetAll;
  QPushButton *FsbuXLSResetItem;
  QLineEdit *FedXLSPageHeader;
  QLineEdit *FedXLSPageFooter;
  QLineEdit *FedXLSSheetTitle;
  QLineEdit *FedXLSPageBackground;
  QCheckBox *FchXLSAutoCalcColWidth;
};
