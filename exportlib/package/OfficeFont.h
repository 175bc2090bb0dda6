#pragma once

#include "platform/rtl/Graphics.h"

#include <QString>

class TQIniFile;

// A font as the package formats' styles hold it: a plain value, compared
// and copied field by field.
struct TOfficeFont {
  QString Name;
  int Size = 10;
  TFontStyles Style;
  TColor Color = Graphics::clBlack;
  int Charset = 1;

  bool operator==(const TOfficeFont &other) const {
    return Name == other.Name && Size == other.Size && Style == other.Style &&
           Color == other.Color && Charset == other.Charset;
  }
  bool operator!=(const TOfficeFont &other) const { return !(*this == other); }
  bool Bold() const { return Style.testFlag(Graphics::fsBold); }
  bool Italic() const { return Style.testFlag(Graphics::fsItalic); }
  bool Underline() const { return Style.testFlag(Graphics::fsUnderline); }
  bool StrikeOut() const { return Style.testFlag(Graphics::fsStrikeOut); }
};

// The font under the section of a settings file: "FontName", "FontSize",
// "FontColor", "FontBold", "FontItalic", "FontUnderline" and, with
// strikeOut, "FontStrikeOut".
void WriteOfficeFont(TQIniFile &ini, const QString &section, const TOfficeFont &font,
                     bool strikeOut);
// The same keys read back: name, size and colour default to those of the
// defaults, the style flags to off. The character set stays.
void ReadOfficeFont(TQIniFile &ini, const QString &section, TOfficeFont &font,
                    const TOfficeFont &defaults, bool strikeOut);

// An estimate of a text's width in pixels at 96 dots per inch: there is no
// screen to measure on in the export library, so an average character of
// half the font's height (a little more in bold) stands in.
inline int EstimateTextWidth(const TOfficeFont &font, const QString &text) {
  const double em = font.Size * 96.0 / 72.0;
  return int(text.size() * em * (font.Bold() ? 0.55 : 0.5) + 0.5);
}

#include <QPoint>
#include <QRect>
#include <QSize>

// What a style page of the export wizard paints for a style: the box filled
// with one colour, the sample text "Aa Zz" in the style's font at a place
// that follows the style's alignment, and for text-document styles an
// optional highlight behind the text. The window measures the text in the
// font and paints; the placement rules live here.
struct TStyleSample {
  TColor Fill = Graphics::clWhite;
  TOfficeFont Font;
  QPoint TextAt;
  bool Highlight = false;
  QRect HighlightRect;
  TColor HighlightColor = Graphics::clWhite;

  static QString Text() { return QStringLiteral("Aa Zz"); }
};
