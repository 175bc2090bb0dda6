#pragma once

#include "wizards/export/ExportOptionsPages.h"

#include <QColor>

#include <functional>
#include <vector>

class QAbstractButton;
class QFontComboBox;
class QPlainTextEdit;
class QRadioButton;
class QTabWidget;
class QToolButton;
class TVPanel;

// "tsHTML": the HTML exporter's colours in a clickable preview, its colour
// templates and .htf files, the style sheet, the multi-file split with its
// navigation, and the body and table attributes.
class TExportHTMLPage : public TExportOptionsPage {
  Q_OBJECT
public:
  // The areas of the preview, each editing one colour of the exporter.
  enum TArea {
    arBackground,
    arTextFont,
    arLink,
    arVLink,
    arALink,
    arHeaderBg,
    arHeaderFont,
    arTableBg,
    arOddRowBg,
    arTableFont
  };

  TExportHTMLPage(TExportEngine *engine, QWidget *parent);

  // Asks for a file: Save is true for the template save dialog; false when
  // cancelled. Unset: the file dialogs.
  std::function<bool(const QString &title, const QString &filter, bool save, QString &name)>
      OnChooseFile;

  // The colour an area shows, from the exporter.
  QColor AreaColor(TArea area) const;
  // What a click on the area does: asks for its colour and stores it.
  void ClickArea(TArea area);
  // The file the template save dialog proposes.
  QString ProposedTemplateFileName() const;
  void SaveHTMLTemplate();
  void LoadHTMLTemplate();
  QTabWidget *pcHTMLOptions() const { return FpcHTMLOptions; }

  void TypeChanged(int exportType) override;

protected:
  void DoFillFromEngine() override;
  bool eventFilter(QObject *watched, QEvent *event) override;

private:
  void BuildPreview(QWidget *tab);
  void BuildBasic(QWidget *tab);
  void BuildMultiFile(QWidget *tab);
  void BuildAdvanced(QWidget *tab);
  void ShowHTMLColors();
  void HTMLColorsChanged();
  void UpdateHTMLMultiFileControls();
  void UpdateCSSControls();
  void SetAreaColor(TArea area, const QColor &color);
  bool ChooseFile(const QString &title, const QString &filter, bool save, QString &name);

  QTabWidget *FpcHTMLOptions;
  QComboBox *FcbTemplate;
  TVPanel *FpaHTMLBackgroundColor;
  QLabel *FlaHTMLTextFontColor, *FlaHTMLLinkColor, *FlaHTMLVLinkColor, *FlaHTMLALinkColor;
  std::vector<TVPanel *> FHeaderPanels, FTablePanels, FOddPanels;
  std::vector<QLabel *> FHeaderLabels, FDataLabels;
  QString FLastTemplateFile;

  QLineEdit *FedHTMLTitle;
  QRadioButton *FraInternal, *FraExternal;
  QLabel *FlaHTMLCSSFileName;
  QLineEdit *FedHTMLCSSFileName;
  QToolButton *FbuHTMLCSSFileName;
  QCheckBox *FchHTMLOverwriteCSSFile;
  QCheckBox *FchHTMLBoolAsCheckBox;

  QCheckBox *FchHTMLUseMultifile, *FchHTMLGenerateIndex;
  QLabel *FlaHTMLMaxRecords, *FlaPrefix;
  QSpinBox *FedHTMLMaxRecords;
  QLineEdit *FedHTMLIndexLinkTemplate;
  QCheckBox *FchHTMLNavigationOnTop, *FchHTMLNavigationOnBottom;
  QLabel *FlaLinkTitles[5];
  QLineEdit *FedLinkTitles[5];

  QLineEdit *FedHTMLBackgroundFileName;
  QPlainTextEdit *FedHTMLOptionsAdvancedAttributes;
  QFontComboBox *FcbHTMLTextFontName;
  QSpinBox *FedHTMLCellPadding, *FedHTMLCellSpacing, *FedHTMLBorder;
  QLineEdit *FedHTMLTableBackgroundFileName;
  QPlainTextEdit *FedHTMLTableAdvancedAttributes;
};
