/*
 * Renders rows as text lines in one of two layouts that share a path: the column methods shape one
 * caption or value, the row methods take the joined row from the base class, and the write methods
 * send it to the writer. In the separated layout a column brings its own trailing separator and
 * the row method drops the last one; in the fixed layout a column is padded to its width instead.
 */
#include "exportlib/formats/Outfeed4Clipboard.h"

#include "exportlib/core/Outfeed4Common.h"

using namespace Outfeed4Common;

TOutfeed4Clipboard::TOutfeed4Clipboard(QObject *AOwner)
    : TOutfeed4Memory(AOwner), FSeparator(GetListSeparator()) {
  SetCharsetType(ectUTF16);
}

void TOutfeed4Clipboard::SetExportType(TQClipboardExportType value) {
  FExportType = value;
  SetAutoCalcColWidth(value == etFixed);
}

QString TOutfeed4Clipboard::Field(const QString &text) const {
  for (QChar c : text)
    if (c == FSeparator || c == u'"' || c == u'\r' || c == u'\n')
      return WideQuote(text, u'"');
  return text;
}

void TOutfeed4Clipboard::BeginExport() {
  TOutfeed4Memory::BeginExport();
  // Set here as well, so that a run on the default type, with SetExportType not called, gets the
  // matching flag.
  SetAutoCalcColWidth(FExportType == etFixed);
  if (!Header().isEmpty()) {
    // every header line with its line end, then one more line end
    GetWriter()->WriteLn(Header().join(QStringLiteral("\r\n")) + QStringLiteral("\r\n"));
  }
}

void TOutfeed4Clipboard::EndExport() {
  if (!Footer().isEmpty())
    GetWriter()->WriteLn(Footer().join(QStringLiteral("\r\n")) + QStringLiteral("\r\n"));
  TOutfeed4Memory::EndExport();
}

QString TOutfeed4Clipboard::GetColCaption(int index) {
  const QString caption = TOutfeed4Memory::GetColCaption(index);
  if (FExportType == etFixed)
    return TOutfeedWriter::PadL(caption, u' ', Columns()->Items(index)->Width());
  return Field(caption) + FSeparator;
}

QString TOutfeed4Clipboard::GetColData(const QString &value, TOutfeedColumn *column) {
  const QString text = TOutfeed4Memory::GetColData(value, column);
  if (FExportType == etFixed)
    return TOutfeedWriter::PadL(text, u' ', column ? column->Width() : 0);
  return Field(text) + FSeparator;
}

QString TOutfeed4Clipboard::GetCaptionRow() {
  QString row = TOutfeed4Memory::GetCaptionRow();
  // The last column leaves its separator at the end: "a;b;" becomes "a;b". In the fixed layout the
  // last character belongs to the column itself and stays.
  if (FExportType == etSeparated && !row.isEmpty())
    row.chop(1);
  return row;
}

QString TOutfeed4Clipboard::GetDataRow() {
  QString row = TOutfeed4Memory::GetDataRow();
  if (FExportType == etSeparated && !row.isEmpty())
    row.chop(1);
  return row;
}

void TOutfeed4Clipboard::WriteCaptionRow() {
  GetWriter()->WriteLn(GetCaptionRow());
}

void TOutfeed4Clipboard::WriteDataRow() {
  GetWriter()->WriteLn(GetDataRow());
}
