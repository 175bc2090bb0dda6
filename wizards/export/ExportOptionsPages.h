#pragma once

#include "platform/rtl/Graphics.h"

#include <QColor>
#include <QWidget>

#include <functional>

class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QSpinBox;
class TExportEngine;

// One format's page on the export wizard's options step: it shows the
// engine's settings of that format and writes every change into the engine
// (or the exporter the engine owns) at once. The decisions live in
// ExportOptionsPageRules; a page only wires controls to them.
class TExportOptionsPage : public QWidget {
  Q_OBJECT
public:
  TExportOptionsPage(TExportEngine *engine, QWidget *parent);

  // Shows the engine's current values; the change handlers stay quiet
  // meanwhile.
  void FillFromEngine();
  // The export type became one this page serves.
  virtual void TypeChanged(int exportType) { (void)exportType; }

  // Asks for a colour, starting from the current one; false when cancelled.
  // Unset: the colour dialog.
  std::function<bool(QColor &color)> OnChooseColor;
  // The exporters keep colours with red in the low byte.
  static QColor ToQColor(TColor color);
  static TColor FromQColor(const QColor &color);

protected:
  virtual void DoFillFromEngine() = 0;
  TExportEngine *Engine() const { return FEngine; }
  // True while the controls are filled from the engine.
  bool Filling() const { return FFilling; }
  // Through OnChooseColor or the colour dialog, at full opacity.
  bool ChooseColor(QColor &color);

private:
  TExportEngine *FEngine;
  bool FFilling = false;
};

// "tsASCII": the TXT group or, for CSV, the CSV group in its place.
class TExportASCIIPage : public TExportOptionsPage {
  Q_OBJECT
public:
  TExportASCIIPage(TExportEngine *engine, QWidget *parent);
  void TypeChanged(int exportType) override;

  QGroupBox *gbTXTOptions() const { return FgbTXTOptions; }
  QGroupBox *gbCSVOptions() const { return FgbCSVOptions; }

protected:
  void DoFillFromEngine() override;

private:
  void UpdateQuoteControls();

  QGroupBox *FgbTXTOptions;
  QCheckBox *FchTXTAutoCalcColWidth;
  QSpinBox *FedTXTSpacing;
  QGroupBox *FgbCSVOptions;
  QCheckBox *FchCSVQuoteStrings;
  QCheckBox *FchCSVQuoteCaptions;
  QComboBox *FcbCSVComma;
  QLabel *FlaCSVQuote;
  QComboBox *FcbCSVQuote;
};

// "tsXML": encoding, document type, standalone declaration, XSD schema.
class TExportXMLPage : public TExportOptionsPage {
  Q_OBJECT
public:
  TExportXMLPage(TExportEngine *engine, QWidget *parent);

protected:
  void DoFillFromEngine() override;

private:
  QComboBox *FedXMLEncoding;
  QComboBox *FcbXMLType;
  QCheckBox *FchXMLStandalone;
  QCheckBox *FchXMLExportXSDSchema;
};

// "tsSQL": the table the statements name and the commits of the script.
class TExportSQLPage : public TExportOptionsPage {
  Q_OBJECT
public:
  TExportSQLPage(TExportEngine *engine, QWidget *parent);

protected:
  void DoFillFromEngine() override;

private:
  QLineEdit *FedSQLTableName;
  QCheckBox *FchSQLCreateTable;
  QSpinBox *FedSQLCommitRecCount;
  QCheckBox *FchSQLCommitAfterScript;
  QLineEdit *FedSQLCommitStatement;
  QLineEdit *FedSQLStatementTerm;
};

// "tsDBF": the code page of the table's text.
class TExportDBFPage : public TExportOptionsPage {
  Q_OBJECT
public:
  TExportDBFPage(TExportEngine *engine, QWidget *parent);
  QComboBox *cbDBFCodePage() const { return FcbDBFCodePage; }
  QCheckBox *chDBFTimeAsText() const { return FchDBFTimeAsText; }

protected:
  void DoFillFromEngine() override;

private:
  QComboBox *FcbDBFCodePage;
  QCheckBox *FchDBFTimeAsText;
};

// "tsMDB": the Access table (reached from templates only: nothing on this
// system writes Access files, so the destinations are disabled).
class TExportMDBPage : public TExportOptionsPage {
  Q_OBJECT
public:
  TExportMDBPage(TExportEngine *engine, QWidget *parent);

protected:
  void DoFillFromEngine() override;

private:
  QLineEdit *FedMDBTableName;
  QCheckBox *FchMDBAutoCreateTable;
};
