#pragma once

#include "wizards/export/ExportOptionsPages.h"

#include <functional>

class QButtonGroup;
class QListView;
class QStringListModel;
class QTabWidget;
class QToolButton;
class TExportFontStyleFrame;
class TXlsxCellStyle;

// "tsXlsx": the XLSX exporter's four base styles and its strip styles with
// their direction, edited in place through one font style frame, the sheet
// name, and the ".est" strip style files.
class TExportXlsxPage : public TExportOptionsPage {
  Q_OBJECT
public:
  TExportXlsxPage(TExportEngine *engine, QWidget *parent);

  // Asks for a style file: Save is true for the save dialog; false when
  // cancelled. Unset: the file dialogs.
  std::function<bool(bool save, QString &name)> OnChooseFile;
  // Tells what went wrong with a file. Unset: a message box.
  std::function<void(const QString &text)> OnError;

  // The style the editor shows: a base style (0 header, 1 captions, 2 data,
  // 3 footer) or, with strip true, the strip style at that position.
  void SelectStyle(bool strip, int index);
  TXlsxCellStyle *CurrentStyle() const;
  TExportFontStyleFrame *frmXlsxFontStyle() const { return FfrmXlsxFontStyle; }
  QStringListModel *StripModel() const { return FStripModel; }

  void AddStripStyle();
  void DeleteStripStyle();
  void MoveStripStyle(int delta);
  void ResetItem();
  void ResetAll();
  void SaveStyles();
  void LoadStyles();
  void TypeChanged(int exportType) override;

protected:
  void DoFillFromEngine() override;

private:
  void FillStripList(int focus);
  void ShowStyle();
  void StoreStyle();

  bool FStrip = false;
  int FIndex = 0;
  bool FShowing = false;
  QTabWidget *FpcXlsxStyles;
  QListView *FtlXlsxBaseStyles;
  QListView *FtlXlsxStripStyles;
  QStringListModel *FStripModel;
  QLineEdit *FedXlsxSheetName;
  QButtonGroup *FrgXlsxStripType;
  TExportFontStyleFrame *FfrmXlsxFontStyle;
  QToolButton *FbXlsxWrapText;
  QCheckBox *FchXlsxBorder;
  QComboBox *FcbXlsxBorderStyle;
};
