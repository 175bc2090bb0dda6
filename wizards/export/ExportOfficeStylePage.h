#pragma once

#include "exportlib/package/OfficeFont.h"
#include "wizards/export/ExportOptionsPages.h"

#include <functional>

class QButtonGroup;
class QListView;
class QPushButton;
class QStringListModel;
class QTabWidget;
class QToolButton;
class TExportFontStyleFrame;

// What the style editor of an office page shows and writes back, whatever
// the format's style class.
struct TOfficeStyleValues {
  TOfficeFont Font;
  int Align = 0; // the frame's order: left, centre, right, justify
  int AlignVert = 2;
  bool UseBackground = false;
  TColor BackgroundColor = 0xFFFFFF;
  bool WrapText = false;
  bool UseBorder = false;
  int BorderStyle = 0;
  bool UseHighlight = false;
  int HighlightColor = 0; // a highlight colour of the list (DOCX)
  TColor HighlightRGB = 0xFFFFFF; // a free highlight colour (ODT, RTF)
  TColor BorderColor = 0;
  int BorderWidth = 1;
};

// The design the office and RTF pages share: the four base styles (header,
// captions, data, footer) and a list of strip styles with their direction,
// edited in place through one font style frame with a sample, Reset Item and
// Reset All (of the list shown), and a strip style file. The formats tell
// their styles and file through the hooks below.
class TExportOfficeStylePage : public TExportOptionsPage {
  Q_OBJECT
public:
  // Asks for a style file: Save is true for the save dialog; false when
  // cancelled. Unset: the file dialogs.
  std::function<bool(bool save, QString &name)> OnChooseFile;
  // Tells what went wrong with a file. Unset: a message box.
  std::function<void(const QString &text)> OnError;
  // Asks a yes/no question (Reset All on the RTF page). Unset: a message box.
  std::function<bool(const QString &question)> OnConfirm;

  // The style the editor shows: a base style (0 header, 1 captions, 2 data,
  // 3 footer) or, with strip true, the strip style at that position.
  void SelectStyle(bool strip, int index);
  bool StripSelected() const { return FStrip; }
  int StyleIndex() const { return FIndex; }
  TExportFontStyleFrame *FontStyleFrame() const { return FFontStyle; }
  QStringListModel *StripModel() const { return FStripModel; }
  QTabWidget *StylesTabs() const { return FpcStyles; }
  // What the sample box shows for the style in the editor (the box is
  // empty without one).
  bool SampleFor(QSize box, QSize text, TStyleSample &sample) const;

  void AddStripStyle();
  void DeleteStripStyle();
  void MoveStripStyle(int delta);
  void ResetItem();
  void ResetAll();
  void SaveStyles();
  void LoadStyles();
  void TypeChanged(int exportType) override;

protected:
  // Prefix: "Xlsx" or "Docx", in every control name; Format: the upper-case
  // name in the base style captions' message keys ("XLSX").
  TExportOfficeStylePage(TExportEngine *engine, QWidget *parent, const char *prefix,
                         const char *format);
  void DoFillFromEngine() override;
  // Builds the controls; the subclass adds its own to BaseExtra and
  // EditorExtra first (called from its constructor).
  void Build();
  QString Name(const char *stem) const;

  virtual int StripCount() const = 0;
  virtual void AddStrip() = 0;
  virtual void RemoveStrip(int index) = 0;
  virtual void SwapStrips(int a, int b) = 0;
  virtual bool HasStyle(bool strip, int index) const;
  virtual TOfficeStyleValues ReadStyle(bool strip, int index) const = 0;
  virtual void WriteStyle(bool strip, int index, const TOfficeStyleValues &values) = 0;
  virtual void ResetStyle(bool strip, int index) = 0;
  virtual int StripType() const = 0;
  virtual void SetStripType(int type) = 0;
  virtual QString StyleFileFilter() const = 0;
  // Raises when the file cannot be written.
  virtual void SaveStripFile(const QString &fileName) const = 0;
  // False when the file holds no strip style of the format.
  virtual bool LoadStripFile(const QString &fileName) = 0;
  virtual void FillExtraControls() {}
  // The message key of a base style's caption; node is "Header",
  // "Caption", "Data" or "Footer".
  virtual QString BaseStyleMessageId(const QString &node) const;
  // The size a font size text that is no number stores.
  virtual int DefaultFontSize() const { return 11; }
  // The caption of a strip node.
  virtual QString StripCaption(int index) const;
  // Another tab of the style tabs came up (0 base, 1 strip styles, more:
  // the format's own tabs, which show no style).
  virtual void StylesTabChanged(int tab) { (void)tab; }
  // Reset All goes on; the office pages ask nothing.
  virtual bool ConfirmResetAll() { return true; }
  bool Confirm(const QString &question);
  virtual TStyleSample Sample(bool strip, int index, QSize box, QSize text) const = 0;
  // The format's own editor controls.
  virtual void ShowExtra(const TOfficeStyleValues &values) { (void)values; }
  virtual void StoreExtra(TOfficeStyleValues &values) const { (void)values; }
  void StoreStyle();

  QWidget *FBaseExtra = nullptr;   // under the base style list
  QWidget *FEditorExtra = nullptr; // beside the reset buttons
  bool FShowing = false;

private:
  void FillStripList(int focus);
  void ShowStyle();

  QString FPrefix;
  QString FFormat;
  bool FStrip = false;
  int FIndex = 0;
  QTabWidget *FpcStyles;
  QListView *FtlBaseStyles;
  QListView *FtlStripStyles;
  QStringListModel *FStripModel;
  QButtonGroup *FrgStripType;
  TExportFontStyleFrame *FFontStyle;
  QWidget *FpbSample;
  QPushButton *FbResetItem;
  QPushButton *FbResetAll;
};

// "tsXlsx": wrap text and the cell border on the editor, the sheet name.
class TExportXlsxPage : public TExportOfficeStylePage {
  Q_OBJECT
public:
  TExportXlsxPage(TExportEngine *engine, QWidget *parent);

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
  TStyleSample Sample(bool strip, int index, QSize box, QSize text) const override;

private:
  QLineEdit *FedSheetName;
  QToolButton *FbWrapText;
  QCheckBox *FchBorder;
  QComboBox *FcbBorderStyle;
};

// "tsDocx": the highlight on the editor, the page orientation.
class TExportDocxPage : public TExportOfficeStylePage {
  Q_OBJECT
public:
  TExportDocxPage(TExportEngine *engine, QWidget *parent);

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
  TStyleSample Sample(bool strip, int index, QSize box, QSize text) const override;

private:
  QButtonGroup *FrgPageOrientation;
  QCheckBox *FchAllowHighlight;
  QComboBox *FcbHighlight;
};
