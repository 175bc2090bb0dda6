#pragma once

#include "exportlib/xls/Outfeed4XLS.h"

// The spreadsheet exporter's picture decoding and text measures on the
// program's image codecs and fonts. InstallXlsGuiServices puts both in
// place for every later export; the program calls it once at start.
namespace Outfeed4Xls {

class TXlsImageDecoder : public IXlsPictureDecoder {
public:
  QByteArray ToPng(const QByteArray &file) const override;
  QByteArray ToBitmap24(const QByteArray &file) const override;
};

// Widths and line heights of the screen's fonts (needs a GUI application).
class TXlsFontMetrics : public IXlsTextMetrics {
public:
  double TextWidth(const TxlsFont &font, const QString &text) const override;
  int LineHeightTwips(const TxlsFont &font) const override;
};

void InstallXlsGuiServices();

} // namespace Outfeed4Xls
