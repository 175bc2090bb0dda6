#pragma once

// The colour templates of the generated PHP page. Colours are kept as the
// stored numbers of the program's colour values: red in the low byte, blue
// in the third.

#include <QString>
#include <QStringList>

enum TCSSTemplate {
  csstCustom,
  csstBW,
  csstClassic,
  csstColorFul,
  csstGray,
  csstMS_Money,
  csstMurky,
  csstOlive,
  csstPlain,
  csstSimple
};
constexpr int CSSTemplateCount = 10;

// "Custom", "Black&White", "Classic", "ColorFul", "Gray", "MS_Money",
// "Murky", "Olive", "Plain", "Simple".
QStringList CSSTemplateCaptions();

struct RPHPTemplate {
  quint32 RBackgroundColor = 0;
  quint32 RLinkColor = 0;
  quint32 RVLinkColor = 0;
  quint32 RALinkColor = 0;
  quint32 RDefaultTextColor = 0;
  QString RTextFontName;
  int RTextFontSize = 12;
  quint32 RCaptionsRowBgColor = 0;
  quint32 RCaptionsRowFontColor = 0;
  quint32 RTableBgColor = 0;
  quint32 RTableFontColor = 0;
  quint32 ROddRowBgColor = 0;
};

// The template's record (csstCustom has none: a record of zeros).
RPHPTemplate PHPTemplate(TCSSTemplate value);

// A colour value from its red, green and blue parts, and as the page writes
// it: "#%.6x" of red-green-blue (red in the high byte), lower case.
constexpr quint32 ColorValue(int red, int green, int blue) {
  return quint32(red & 0xff) | (quint32(green & 0xff) << 8) | (quint32(blue & 0xff) << 16);
}
QString CSSColor(quint32 value);
