#pragma once

#include "importlib/office/Infeed3ODS.h"

// The tables of OpenDocument text documents. A table nested in a cell is a
// table of its own; a sub-table (a complex table) is laid out inside the
// table that holds it. A spanned cell's text goes to its first cell.
class TODTWorkbook : public TODSWorkbook {
protected:
  QString NoTablesMessage() const override { return QStringLiteral("No tables were found"); }
};

class TODTFile : public TBaseDocumentFile {
public:
  TODTWorkbook &Workbook() { return FWorkbook; }
  const TODTWorkbook &Workbook() const { return FWorkbook; }

protected:
  void LoadFromPackage(TZipReader &Package) override { FWorkbook.Load(Package); }
  QStringList StreamedParts() const override { return {TODSWorkbook::ContentPart()}; }

private:
  TODTWorkbook FWorkbook;
};

class TInfeed3ODT : public TInfeed3OdfTables {
public:
  explicit TInfeed3ODT(QObject *Owner = nullptr);
  ~TInfeed3ODT() override;

  // One more row, the table's header, is skipped.
  bool UseHeader() const { return FUseHeader; }
  void SetUseHeader(bool Value) { FUseHeader = Value; }
  // Tables that hold sub-tables may be imported.
  bool UseComplexTables() const { return FUseComplexTables; }
  void SetUseComplexTables(bool Value) { FUseComplexTables = Value; }

protected:
  std::unique_ptr<TBaseDocumentFile> CreateDocument(TODSWorkbook *&Book) override;
  int SkippedRows() const override { return SkipFirstRows() + (FUseHeader ? 1 : 0); }
  void BeginRead() override;
  void ReadReaderSettings(TCustomIniFile &Ini) override;
  void WriteReaderSettings(TCustomIniFile &Ini) override;

private:
  bool FUseHeader = false;
  bool FUseComplexTables = true;
};
