/*
 * Gives the spreadsheet exporter its picture conversion and text measures through QImage and
 * QFontMetricsF. Both metric methods build their font in ScreenFont, so widths and line heights
 * come from the same face, and both picture methods end in Encode, where an empty array stands for
 * failure.
 */
#include "exportlib/forms/XlsGuiServices.h"

#include <QBuffer>
#include <QFont>
#include <QFontMetricsF>
#include <QImage>

namespace Outfeed4Xls {

namespace {

QByteArray Encode(const QImage &image, const char *format) {
  QByteArray out;
  QBuffer buffer(&out);
  buffer.open(QIODevice::WriteOnly);
  return !image.isNull() && image.save(&buffer, format) ? out : QByteArray();
}

QFont ScreenFont(const TxlsFont &f) {
  QFont font;
  SetDefaultFont(font);
  font.setFamily(f.Name());
  // A size of zero or less falls back to 10 points, since Qt rejects such point sizes.
  font.setPointSize(f.Size() > 0 ? f.Size() : 10);
  font.setBold(f.Style() & XlsStyleBit(xfsBold));
  font.setItalic(f.Style() & XlsStyleBit(xfsItalic));
  font.setStrikeOut(f.Style() & XlsStyleBit(xfsStrikeOut));
  return font;
}

} // namespace

void SetDefaultFont(QFont &font) {
  font = QFont(QStringLiteral("arial"), 10);
  font.setBold(false);
  font.setItalic(false);
  font.setUnderline(false);
  font.setStrikeOut(false);
}

QByteArray TXlsImageDecoder::ToPng(const QByteArray &file) const {
  return Encode(QImage::fromData(file), "PNG");
}

QByteArray TXlsImageDecoder::ToBitmap24(const QByteArray &file) const {
  // Transparent parts are drawn over white, as a sheet shows them.
  QImage image = QImage::fromData(file);
  if (image.isNull())
    return QByteArray();
  QImage flat(image.size(), QImage::Format_RGB32);
  flat.fill(Qt::white);
  for (int y = 0; y < image.height(); ++y)
    for (int x = 0; x < image.width(); ++x) {
      const QColor c = image.pixelColor(x, y);
      const double a = c.alphaF();
      // Each channel is c * a + (1 - a): black at alpha 0.25 becomes 0.75, a light grey, and a
      // fully transparent pixel becomes white whatever its colour.
      flat.setPixelColor(x, y,
                         QColor::fromRgbF(c.redF() * a + (1 - a), c.greenF() * a + (1 - a),
                                          c.blueF() * a + (1 - a)));
    }
  return Encode(flat, "BMP");
}

double TXlsFontMetrics::TextWidth(const TxlsFont &font, const QString &text) const {
  return QFontMetricsF(ScreenFont(font)).horizontalAdvance(text);
}

int TXlsFontMetrics::LineHeightTwips(const TxlsFont &font) const {
  const QFontMetricsF m(ScreenFont(font));
  // At 96 dots per inch a pixel is 1440 / 96 = 15 twips. A height of 17.25 with no leading gives
  // 258.75, cut to 258.
  return int((m.height() + m.leading()) * 1440 / 96);
}

void InstallXlsGuiServices() {
  SetXlsPictureDecoder(std::make_shared<TXlsImageDecoder>());
  SetXlsTextMetrics(std::make_shared<TXlsFontMetrics>());
}

} // namespace Outfeed4Xls
