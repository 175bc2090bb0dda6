#include "editor/SQLUniSynLexer.h"

#include "editor/SQLUniMemo.h"

#include <QFontDatabase>

QColor SyntColorToQColor(qint32 Color, const QPalette &Palette) {
  if (Color == TSyntStyle::clNone)
    return QColor();
  if (Color < 0) {
    switch (quint32(Color) & 0xFF) {
    case 5: // window
      return Palette.color(QPalette::Base);
    case 8: // window text
      return Palette.color(QPalette::Text);
    case 13: // highlight
      return Palette.color(QPalette::Highlight);
    case 14: // highlight text
      return Palette.color(QPalette::HighlightedText);
    case 15: // button face
      return Palette.color(QPalette::Button);
    case 17: // grey text
      return Palette.color(QPalette::Disabled, QPalette::Text);
    case 23: // info text
      return Palette.color(QPalette::ToolTipText);
    case 24: // info background
      return Palette.color(QPalette::ToolTipBase);
    case 26: // hot light
      return Palette.color(QPalette::Link);
    default:
      return Palette.color(QPalette::Text);
    }
  }
  return QColor(Color & 0xFF, (Color >> 8) & 0xFF, (Color >> 16) & 0xFF);
}

TSQLUniSynLexer::TSQLUniSynLexer(TSQLUniMemo *Memo) : QsciLexerCustom(Memo), FMemo(Memo) {}

const TSyntStyle *TSQLUniSynLexer::Format(int Style) const {
  return Style >= 0 && Style < int(FFormats.size()) ? &FFormats[size_t(Style)] : nullptr;
}

int TSQLUniSynLexer::StyleIndex(const QString &Name) const {
  for (size_t i = 0; i < FFormats.size(); ++i)
    if (FFormats[i].DisplayName == Name)
      return int(i);
  return -1;
}

QColor TSQLUniSynLexer::ResolvedColor(qint32 Color, const QColor &Fallback, bool Background) const {
  QColor c = SyntColorToQColor(Color, FPalette);
  if (!c.isValid())
    return Fallback;
  // A fixed colour made for a light window keeps its hue on a dark one but
  // turns its lightness round, until a dark scheme gives colours of its own.
  const bool darkWindow = FPalette.color(QPalette::Base).lightnessF() < 0.5;
  if (darkWindow && Color >= 0) {
    float h, sat, l, a;
    c.getHslF(&h, &sat, &l, &a);
    if (Background ? l > 0.5f : l < 0.55f)
      c = QColor::fromHslF(h, sat, Background ? 1.0f - l : 1.0f - l * 0.5f, a);
  }
  return c;
}

void TSQLUniSynLexer::SetFormats(const std::vector<TSyntStyle> &Formats, const QPalette &Palette) {
  FFormats = Formats;
  FPalette = Palette;
  FDefault = std::max(StyleIndex(QStringLiteral("Default")), 0);
}

QString TSQLUniSynLexer::description(int Style) const {
  // Scintilla's own styles (32 to 39) are not the definition's.
  if (Style >= 32 && Style <= 39)
    return QString();
  const TSyntStyle *f = Format(Style);
  return f ? f->DisplayName : QString();
}

QColor TSQLUniSynLexer::defaultColor(int Style) const {
  const TSyntStyle *def = Format(FDefault);
  const QColor text =
      ResolvedColor(def ? def->FontColor : TSyntStyle::clNone, FPalette.color(QPalette::Text));
  const TSyntStyle *f = Format(Style);
  if (!f || !f->Enabled || f->FormatType == TSyntStyle::ftBackGround)
    return text;
  return ResolvedColor(f->FontColor, text);
}

QColor TSQLUniSynLexer::defaultPaper(int Style) const {
  const TSyntStyle *def = Format(FDefault);
  const QColor base =
      ResolvedColor(def ? def->BgColor : TSyntStyle::clNone, FPalette.color(QPalette::Base));
  const TSyntStyle *f = Format(Style);
  if (!f || !f->Enabled)
    return base;
  return ResolvedColor(f->BgColor, base, true);
}

QFont TSQLUniSynLexer::defaultFont(int Style) const {
  const TSyntStyle *def = Format(FDefault);
  QFont font = QFontDatabase::systemFont(QFontDatabase::FixedFont);
  if (def && !def->FontName.isEmpty()) {
    font.setFamilies({def->FontName, font.family()});
    font.setStyleHint(QFont::TypeWriter);
  }
  // QScintilla sizes its styles in points; heights are pixels at 96 dpi.
  if (def && def->FontHeight != 0)
    font.setPointSizeF(std::abs(def->FontHeight) * 72.0 / 96.0);
  const TSyntStyle *f = Format(Style);
  if (!f || !f->Enabled)
    return font;
  if (f->FormatType == TSyntStyle::ftCustomFont && !f->FontName.isEmpty() && f != def)
    font.setFamilies({f->FontName, font.family()});
  if (f->FormatType == TSyntStyle::ftCustomFont || f->FormatType == TSyntStyle::ftFontAttr) {
    font.setBold(f->FontStyle & TSyntStyle::fsBold);
    font.setItalic(f->FontStyle & TSyntStyle::fsItalic);
    font.setUnderline(f->FontStyle & TSyntStyle::fsUnderline);
    font.setStrikeOut(f->FontStyle & TSyntStyle::fsStrikeOut);
  }
  return font;
}

bool TSQLUniSynLexer::defaultEolFill(int Style) const {
  return false;
}

void TSQLUniSynLexer::styleText(int Start, int End) {
  // Styles come from the analysis, which the editor applies when it is done.
  FMemo->RequestAnalysis();
}
