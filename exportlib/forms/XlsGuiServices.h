#pragma once

#include "exportlib/xls/Outfeed4XLS.h"

class QFont;

// The spreadsheet exporter's picture decoding and text measures on the
// program's image codecs and fonts. InstallXlsGuiServices puts both in
// place for every later export; the program calls it once at start.
namespace Outfeed4Xls {

class TXlsImageDecoder : public IXlsPictureDecoder {
public:
  QByteArray ToPng(const QByteArray &file) const override;
  QByteArray ToBitmap24(const QByteArray &file) const override;
};

// The workbook's default font as a screen font: "arial", 10 points, no
// style (a cell text is black unless its format says otherwise).
void SetDefaultFont(QFont &font);

// Widths and line heights of the screen's fonts (needs a GUI application).
class TXlsFontMetrics : public IXlsTextMetrics {
public:
  double TextWidth(const TxlsFont &font, const QString &text) const override;
  int LineHeightTwips(const TxlsFont &font) const override;
};

void InstallXlsGuiServices();

} // namespace Outfeed4Xls
