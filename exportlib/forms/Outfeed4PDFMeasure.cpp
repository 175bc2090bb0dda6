#include "exportlib/forms/Outfeed4PDFMeasure.h"

#include "exportlib/formats/Outfeed4PDF.h"

#include <QFont>
#include <QFontMetricsF>

void InstallPdfSystemFontMeasure() {
  TPDFFont::SetSystemFontMeasure([](const TPDFUserFont &font, char16_t c) {
    // A pixel size equal to the point size gives widths in points, the
    // unit of the page.
    QFont f(font.Name);
    f.setPixelSize(qMax(1, font.Size));
    f.setBold(font.Bold);
    f.setItalic(font.Italic);
    return qRound(QFontMetricsF(f).horizontalAdvance(QChar(c)));
  });
}
