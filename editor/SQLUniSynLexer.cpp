#include "editor/SQLUniSynLexer.h"

#include "editor/SQLUniMemo.h"

#include <QFontDatabase>

QColor SyntColorToQColor(TColor Color, const QPalette &Palette) {
  if (Color == Graphics::clNone || Color == Graphics::clDefault)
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

TSQLUniSynLexer::TSQLUniSynLexer(TSQLUniMemo *Memo)
    : QsciLexerCustom(Memo), FMemo(Memo), FFormats(new TStylesCollection(this)) {}

const TSyntaxFormat *TSQLUniSynLexer::Format(int Style) const {
  return Style >= 0 && Style < FFormats->Count() ? FFormats->GetItem(Style) : nullptr;
}

int TSQLUniSynLexer::StyleIndex(const QString &Name) const {
  const TSyntaxFormat *format = FFormats->StyleByName(Name);
  return format ? format->Index() : -1;
}

bool TSQLUniSynLexer::HasTextColor(int Style) const {
  const TSyntaxFormat *f = Format(Style);
  return f && f->Enabled() && f->FormatType() != ftBackGround &&
         SyntColorToQColor(f->Font()->Color(), FPalette).isValid();
}

QColor TSQLUniSynLexer::ResolvedColor(TColor Color, const QColor &Fallback, bool Background) const {
  QColor c = SyntColorToQColor(Color, FPalette);
  if (!c.isValid())
    return Fallback;
  // A fixed colour made for a page of the other kind (a light scheme on a
  // dark page, a dark scheme in a small box on the theme's light page) keeps
  // its hue but turns its lightness round; a scheme on a page of its own kind
  // keeps its colours.
  if (FTurnLightness && Color >= 0) {
    float h, sat, l, a;
    c.getHslF(&h, &sat, &l, &a);
    if (FDarkPaper) {
      if (Background ? l > 0.5f : l < 0.55f)
        c = QColor::fromHslF(h, sat, Background ? 1.0f - l : 1.0f - l * 0.5f, a);
    } else if (Background ? l < 0.5f : l > 0.45f) {
      c = QColor::fromHslF(h, sat, Background ? 1.0f - l : (1.0f - l) * 0.5f, a);
    }
  }
  return c;
}

void TSQLUniSynLexer::SetFormats(const TStylesCollection *Formats, const QPalette &Palette) {
  FFormats->Clear();
  if (Formats)
    FFormats->Assign(const_cast<TStylesCollection *>(Formats));
  FPalette = Palette;
  FDefault = std::max(StyleIndex(QStringLiteral("Default")), 0);
  SetPageColors(FText.isValid() ? FText : Palette.color(QPalette::Text),
                FPaper.isValid() ? FPaper : Palette.color(QPalette::Base));
}

void TSQLUniSynLexer::SetPageColors(const QColor &Text, const QColor &Paper) {
  FText = Text;
  FPaper = Paper;
  // The formats are made for a dark page when their default text is a light
  // colour of their own.
  const TSyntaxFormat *def = Format(FDefault);
  const TColor defaultText = def && def->Enabled() ? def->Font()->Color() : Graphics::clNone;
  const QColor text = SyntColorToQColor(defaultText, FPalette);
  const bool madeForDark = defaultText >= 0 && text.isValid() && text.lightnessF() >= 0.5;
  FDarkPaper = Paper.lightnessF() < 0.5;
  FTurnLightness = FDarkPaper != madeForDark;
}

QString TSQLUniSynLexer::description(int Style) const {
  // Scintilla's own styles (32 to 39) are not the definition's.
  if (Style >= 32 && Style <= 39)
    return QString();
  const TSyntaxFormat *f = Format(Style);
  return f ? f->DisplayName() : QString();
}

QColor TSQLUniSynLexer::defaultColor(int Style) const {
  const TSyntaxFormat *def = Format(FDefault);
  const QColor text = ResolvedColor(def ? def->Font()->Color() : Graphics::clNone, FText);
  const TSyntaxFormat *f = Format(Style);
  if (!f || !f->Enabled() || f->FormatType() == ftBackGround)
    return text;
  return ResolvedColor(f->Font()->Color(), text);
}

QColor TSQLUniSynLexer::defaultPaper(int Style) const {
  const TSyntaxFormat *def = Format(FDefault);
  const QColor base = ResolvedColor(def ? def->BgColor() : Graphics::clNone, FPaper, true);
  const TSyntaxFormat *f = Format(Style);
  if (!f || !f->Enabled())
    return base;
  return ResolvedColor(f->BgColor(), base, true);
}

QFont TSQLUniSynLexer::defaultFont(int Style) const {
  const TSyntaxFormat *def = Format(FDefault);
  // A font given to the editor (the editor settings' font and size) is the
  // base of every style; else the scheme's default font.
  const bool editorFont = FMemo && FMemo->testAttribute(Qt::WA_SetFont);
  QFont font = editorFont ? FMemo->font() : QFontDatabase::systemFont(QFontDatabase::FixedFont);
  if (editorFont) {
    font.setBold(false);
    font.setItalic(false);
    font.setUnderline(false);
    font.setStrikeOut(false);
  } else if (def && def->FormatType() == ftCustomFont) {
    font.setFamilies({def->Font()->Name(), font.family()});
    font.setStyleHint(QFont::TypeWriter);
    // QScintilla sizes its styles in points.
    if (def->Font()->Size() > 0)
      font.setPointSize(def->Font()->Size());
  }
  const TSyntaxFormat *f = Format(Style);
  if (!f || !f->Enabled() || f->FormatType() == ftColor || f->FormatType() == ftBackGround)
    return font;
  if (f->FormatType() == ftCustomFont && f != def)
    font.setFamilies({f->Font()->Name(), font.family()});
  // Attributes: the font's style and the format's flags say the same.
  const int attributes = int(f->Font()->Style()) | int(f->FormatFlags());
  font.setBold(attributes & fsBold);
  font.setItalic(attributes & fsItalic);
  font.setUnderline((attributes & fsUnderline) || f->BorderTypeBottom() == blSolid);
  font.setStrikeOut(attributes & fsStrikeOut);
  return font;
}

bool TSQLUniSynLexer::defaultEolFill(int Style) const {
  return false;
}

void TSQLUniSynLexer::styleText(int Start, int End) {
  // Styles come from the analysis, which the editor applies when it is done.
  FMemo->RequestAnalysis();
}
