/*
 * Converts between three forms of a text style: the font style objects with their "#RRGGBB" texts,
 * the platform's colour values and the analyzer's TSyntaxFormat. Assign pulls from a format, while
 * AssignTo pushes into another font style, a completion style or a format. The style type fixed at
 * construction decides which parts take part in the exchange with a format. Effects have no field
 * of their own in a format, so they are written as border lines and recognised again from the
 * border types.
 */
#include "editorcore/EditorFontStyles.h"

#include "editorcore/EditorCodeCompletionStyles.h"

// Color is written only on success, so a caller may preset it with a fallback, as ColorOf does.
bool TryEditorColorTextToColor(const QString &Text, TColor &Color) {
  if (Text.size() != 7 || Text[0] != QLatin1Char('#'))
    return false;
  for (int i = 1; i < 7; ++i) { // toUInt alone would also take a sign or blanks
    const char16_t c = Text[i].unicode();
    if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F')))
      return false;
  }
  // For "#102030" rgb is 0x102030 and the arguments are 0x10, 0x1020 and 0x102030; the call counts
  // on RGB keeping the low byte of each, which gives 0x10, 0x20 and 0x30.
  const uint rgb = Text.mid(1).toUInt(nullptr, 16);
  Color = RGB(int(rgb >> 16), int(rgb >> 8), int(rgb));
  return true;
}

QString ColorToEditorColorText(TColor Color) {
  if (Color == Graphics::clNone)
    return QStringLiteral("#000000");
  const TColor rgb = ColorToRGB(Color);
  // Each channel is padded to two digits, so 255, 8, 0 becomes "#FF0800"; without the padding the
  // text would be shorter than the seven characters TryEditorColorTextToColor demands.
  return QStringLiteral("#%1%2%3")
      .arg(GetRValue(rgb), 2, 16, QLatin1Char('0'))
      .arg(GetGValue(rgb), 2, 16, QLatin1Char('0'))
      .arg(GetBValue(rgb), 2, 16, QLatin1Char('0'))
      .toUpper();
}

namespace {

// The result of the parse can be ignored because c keeps its preset black when Text is no colour.
TColor ColorOf(const QString &Text) {
  TColor c = Graphics::clBlack;
  TryEditorColorTextToColor(Text, c);
  return c;
}

} // namespace

TCustomEditorFontStyle::TCustomEditorFontStyle(TEditorFontStyleType AStyleType, QObject *parent)
    : TPersistent(parent), FStyleType(AStyleType) {}

void TCustomEditorFontStyle::SetColorText(QString &Field, const QString &Value) {
  // c is needed only for the check; the field keeps the text itself, in upper case like the output
  // of ColorToEditorColorText, so "#ff8000" is stored as "#FF8000".
  TColor c;
  if (TryEditorColorTextToColor(Value, c))
    Field = Value.toUpper();
}

TColor TCustomEditorFontStyle::ForegroundColorValue() const {
  return ColorOf(FForegroundColor);
}

TColor TCustomEditorFontStyle::BackgroundColorValue() const {
  return ColorOf(FBackgroundColor);
}

TColor TCustomEditorFontStyle::EffectsColorValue() const {
  return ColorOf(FEffectsColor);
}

// If Color is no valid colour text the underline is still switched on, in the effects colour the
// style already had.
void TCustomEditorFontStyle::SetUnderline(const QString &Color) {
  FUseEffects = true;
  FEffects = efetUnderline;
  SetEffectsColor(Color);
}

bool TCustomEditorFontStyle::IsForegroundType() const {
  return FStyleType == efstFgColor || FStyleType == efstFgBgColor || FStyleType == efstAny;
}

bool TCustomEditorFontStyle::IsBackgroundType() const {
  return FStyleType == efstBgColor || FStyleType == efstFgBgColor || FStyleType == efstAny;
}

void TCustomEditorFontStyle::Assign(TPersistent *Source) {
  if (auto *format = qobject_cast<TSyntaxFormat *>(Source)) {
    AssignFromFormat(*format);
    return;
  }
  TPersistent::Assign(Source);
}

void TCustomEditorFontStyle::AssignFromFormat(const TSyntaxFormat &Format) {
  if (FStyleType == efstAny) {
    const TFontStyles style = Format.Font()->Style();
    FIsBold = style.testFlag(fsBold);
    FIsItalic = style.testFlag(fsItalic);
    // The bottom border alone decides whether there is an effect: a format with lines only at the
    // left or top yields none.
    FUseEffects = Format.BorderTypeBottom() != blNone;
    if (FUseEffects) {
      FEffectsColor = ColorToEditorColorText(Format.BorderColorBottom());
      // The box is tested before the line kinds, so a format with all four sides counts as
      // bordered even when its bottom line is dotted or wavy.
      if (Format.BorderTypeLeft() != blNone && Format.BorderTypeTop() != blNone &&
          Format.BorderTypeRight() != blNone)
        FEffects = efetBordered;
      else if (Format.BorderTypeBottom() == blDot)
        FEffects = efetDottedLine;
      else if (Format.BorderTypeBottom() == blSolid2)
        FEffects = efetBoldUnderline;
      else if (Format.BorderTypeBottom() == blWavyLine)
        FEffects = efetUnderwaved;
      else
        FEffects = efetUnderline;
    } else {
      // FEffects keeps its last kind here; only the flag and the colour are reset.
      FEffectsColor = QStringLiteral("#000000");
    }
  }
  if (IsForegroundType()) {
    const TColor c = Format.Font()->Color();
    // clNone stands for an unused colour; the text then becomes "#000000" and only the flag tells
    // it from real black.
    FUseForegroundColor = c != Graphics::clNone;
    FForegroundColor = ColorToEditorColorText(c);
  }
  if (IsBackgroundType()) {
    const TColor c = Format.BgColor();
    FUseBackgroundColor = c != Graphics::clNone;
    FBackgroundColor = ColorToEditorColorText(c);
  }
}

void TCustomEditorFontStyle::AssignTo(TPersistent *Dest) {
  if (auto *other = qobject_cast<TCustomEditorFontStyle *>(Dest)) {
    // FStyleType is left out on purpose of the copy's rule: the target keeps its own type, and
    // parts that type does not use are copied all the same.
    other->FIsBold = FIsBold;
    other->FIsItalic = FIsItalic;
    other->FUseForegroundColor = FUseForegroundColor;
    other->FForegroundColor = FForegroundColor;
    other->FUseBackgroundColor = FUseBackgroundColor;
    other->FBackgroundColor = FBackgroundColor;
    other->FUseEffects = FUseEffects;
    other->FEffectsColor = FEffectsColor;
    other->FEffects = FEffects;
    return;
  }
  if (auto *completion = qobject_cast<TEditorCodeCompletionStyle *>(Dest)) {
    // Comes back to this method with the inner font style as Dest and ends in the branch above;
    // the completion style's name, image index and letter case stay as they are.
    completion->Style()->Assign(this);
    return;
  }
  if (auto *format = qobject_cast<TSyntaxFormat *>(Dest))
    AssignToFormat(*format);
}

// The counterpart of AssignFromFormat. A style of type efstNone leaves the format untouched, and
// the colour-only types change just the format type and their colours.
void TCustomEditorFontStyle::AssignToFormat(TSyntaxFormat &Format) const {
  switch (FStyleType) {
  case efstFgColor:
  case efstFgBgColor:
    Format.SetFormatType(ftColor);
    break;
  case efstBgColor:
    Format.SetFormatType(ftBackGround);
    break;
  case efstAny: {
    Format.SetFormatType(ftFontAttr);
    TFontStyles style = Format.Font()->Style();
    // Underline and strike-out are cleared in both the font and the format flags, because a line
    // under the text is expressed by the bottom border instead.
    style.setFlag(fsUnderline, false);
    style.setFlag(fsStrikeOut, false);
    style.setFlag(fsBold, FIsBold);
    style.setFlag(fsItalic, FIsItalic);
    Format.Font()->SetStyle(style);
    TFormatFlags flags = Format.FormatFlags();
    flags.setFlag(ffUnderline, false);
    flags.setFlag(ffStrikeOut, false);
    flags.setFlag(ffBold, FIsBold);
    flags.setFlag(ffItalic, FIsItalic);
    Format.SetFormatFlags(flags);
    if (FUseEffects) {
      const TColor effects = EffectsColorValue();
      // The three other sides are cleared first, so that a box left from an earlier assignment
      // does not survive a change to a plain underline; efetBordered sets them again below.
      Format.SetBorderTypeLeft(blNone);
      Format.SetBorderTypeTop(blNone);
      Format.SetBorderTypeRight(blNone);
      Format.SetBorderColorLeft(Graphics::clNone);
      Format.SetBorderColorTop(Graphics::clNone);
      Format.SetBorderColorRight(Graphics::clNone);
      switch (FEffects) {
      case efetUnderline:
        Format.SetBorderTypeBottom(blSolid);
        break;
      case efetBoldUnderline:
        Format.SetBorderTypeBottom(blSolid2);
        break;
      case efetUnderwaved:
        Format.SetBorderTypeBottom(blWavyLine);
        break;
      case efetBordered:
        Format.SetBorderTypeLeft(blSolid);
        Format.SetBorderTypeTop(blSolid);
        Format.SetBorderTypeRight(blSolid);
        Format.SetBorderColorLeft(effects);
        Format.SetBorderColorTop(effects);
        Format.SetBorderColorRight(effects);
        Format.SetBorderTypeBottom(blSolid);
        Format.SetMultiLineBorder(true);
        break;
      case efetDottedLine:
        Format.SetBorderTypeBottom(blDot);
        break;
      }
      Format.SetBorderColorBottom(effects);
    } else {
      Format.SetBorderTypeLeft(blNone);
      Format.SetBorderTypeTop(blNone);
      Format.SetBorderTypeRight(blNone);
      Format.SetBorderTypeBottom(blNone);
      Format.SetBorderColorLeft(Graphics::clNone);
      Format.SetBorderColorTop(Graphics::clNone);
      Format.SetBorderColorRight(Graphics::clNone);
      Format.SetBorderColorBottom(Graphics::clNone);
      Format.SetMultiLineBorder(false);
    }
    break;
  }
  case efstNone:
    break;
  }
  // A switched-off colour goes out as clNone, so its text does not survive a trip through a
  // format: "#FF0000" with the flag off comes back from AssignFromFormat as "#000000", still off.
  if (IsForegroundType())
    Format.Font()->SetColor(FUseForegroundColor ? ForegroundColorValue() : Graphics::clNone);
  if (IsBackgroundType())
    Format.SetBgColor(FUseBackgroundColor ? BackgroundColorValue() : Graphics::clNone);
}

TEditorFgFontStyle::TEditorFgFontStyle(QObject *parent)
    : TCustomEditorFontStyle(efstFgColor, parent) {
  SetUseForegroundColor(true);
}

TEditorBgFontStyle::TEditorBgFontStyle(QObject *parent)
    : TCustomEditorFontStyle(efstBgColor, parent) {
  SetUseBackgroundColor(true);
}

TEditorFgBgFontStyle::TEditorFgBgFontStyle(QObject *parent)
    : TCustomEditorFontStyle(efstFgBgColor, parent) {
  SetUseForegroundColor(true);
  SetUseBackgroundColor(true);
}

// Background and effects start switched off, so a new style means black text without a line.
TEditorFontStyle::TEditorFontStyle(QObject *parent) : TCustomEditorFontStyle(efstAny, parent) {
  SetUseForegroundColor(true);
}
