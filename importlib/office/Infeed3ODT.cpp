/*
 * Adapts the shared OpenDocument table import to ODT: it supplies the document to read, refuses
 * tables with sub-tables unless they are allowed, and keeps its options in an INI section of their
 * own.
 */
#include "importlib/office/Infeed3ODT.h"

#include "platform/office/Zip.h"
#include "platform/rtl/IniFiles.h"

namespace {
const QString SOdtOptions = QStringLiteral("ODT_OPTIONS");
}

TInfeed3ODT::TInfeed3ODT(QObject *Owner) : TInfeed3OdfTables(Owner) {}

TInfeed3ODT::~TInfeed3ODT() = default;

std::unique_ptr<TBaseDocumentFile> TInfeed3ODT::CreateDocument(TODSWorkbook *&Book) {
  auto file = std::make_unique<TODTFile>();
  // Book points into the returned file, so it is valid only while the caller keeps that file.
  Book = &file->Workbook();
  return file;
}

void TInfeed3ODT::BeginRead() {
  // The flag comes from the first pass in BeforeImportRun, so the refusal precedes the first
  // record; with no table found, FSheet is null and the run simply has no records.
  if (FSheet && FSheet->IsComplexTable() && !FUseComplexTables)
    throw EInfeedError(QStringLiteral("Trying to convert complex tables"));
  TInfeed3OdfTables::BeginRead();
}

void TInfeed3ODT::ReadReaderSettings(TCustomIniFile &Ini) {
  TInfeed3::ReadReaderSettings(Ini);
  // Each current value is passed as the default, so a missing key leaves the setting unchanged.
  SetSkipFirstRows(Ini.ReadInteger(SOdtOptions, QStringLiteral("SkipRows"), SkipFirstRows()));
  SetSheetName(Ini.ReadString(SOdtOptions, QStringLiteral("SheetName"), SheetName()));
  FUseHeader = Ini.ReadBool(SOdtOptions, QStringLiteral("UseHeader"), FUseHeader);
  FUseComplexTables = Ini.ReadBool(SOdtOptions, QStringLiteral("ComplexTable"), FUseComplexTables);
}

void TInfeed3ODT::WriteReaderSettings(TCustomIniFile &Ini) {
  TInfeed3::WriteReaderSettings(Ini);
  Ini.WriteInteger(SOdtOptions, QStringLiteral("SkipRows"), SkipFirstRows());
  Ini.WriteString(SOdtOptions, QStringLiteral("SheetName"), SheetName());
  Ini.WriteBool(SOdtOptions, QStringLiteral("UseHeader"), FUseHeader);
  Ini.WriteBool(SOdtOptions, QStringLiteral("ComplexTable"), FUseComplexTables);
}
