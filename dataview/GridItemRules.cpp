/*
 * Decides how a grid item shows and edits a field: display format and width, editor kind, number
 * text, column width bounds, theme colours and ENUM or SET members. The functions take what they
 * need as arguments and can be called in any order; the one thing kept between calls is the system
 * format settings in FormatNumber. Display rules go mainly by the field's class, editor rules by
 * its data type, so a new field type may need a case in both.
 */
#include "dataview/GridItemRules.h"

#include "appcore/GridOptions.h"
#include "exportlib/core/Outfeed4FormatSettings.h"

#include <algorithm>

namespace GridItemRules {

namespace {

int LengthAtLeast(const QString &Format, int Minimum) {
  return std::max(int(Format.size()), Minimum);
}

// The casts also accept descendants of the two classes, and a null field gives false.
bool IsIntegerClass(const TField *Field) {
  return dynamic_cast<const TIntegerField *>(Field) || dynamic_cast<const TLargeintField *>(Field);
}

} // namespace

bool IsMemoType(TFieldType Type) {
  return Type == ftMemo || Type == ftOraClob || Type == ftWideMemo;
}

// The first matching class decides, so the order of the tests matters. A null field, a class not
// tested here, or a memo while text fields are hidden comes back with both flags false.
TFieldDisplay BaseFieldDisplay(const TField *Field, const TBaseGridOptions &Options,
                               int StrFldsWidth) {
  TFieldDisplay d;
  if (!Field)
    return d;
  // Floats have the platform's 15 digits of precision; one the server writes
  // with a fixed count of decimals shows them all, as DECIMAL does.
  if (auto *floating = dynamic_cast<const TFloatField *>(Field)) {
    // Clamped before the cast to quint8, where -1 would turn into 255.
    const int scale = std::clamp(floating->Decimals(), 0, 30);
    d.HasFormat = true;
    d.Format = Options.FloatFormat().isEmpty()
                   ? TBaseGridOptions::GetLocaleFloatFormat(quint8(scale))
                   : Options.FloatFormat();
    d.HasWidth = true;
    d.Width = LengthAtLeast(d.Format, 15);
  } else if (auto *bcd = dynamic_cast<const TFMTBCDField *>(Field)) {
    d.HasFormat = true;
    d.Format = Options.FloatFormat().isEmpty()
                   ? TBaseGridOptions::GetLocaleFloatFormat(quint8(std::clamp(bcd->Size(), 0, 70)))
                   : Options.FloatFormat();
    d.HasWidth = true;
    // The precision is the least width: precision 20 with a format of 9 characters gives 20.
    d.Width = LengthAtLeast(d.Format, bcd->Precision());
  } else if (IsIntegerClass(Field)) {
    d.HasFormat = true;
    d.Format = Options.IntFormat().isEmpty() ? TBaseGridOptions::GetLocaleIntFormat()
                                             : Options.IntFormat();
    d.HasWidth = true;
    d.Width = LengthAtLeast(d.Format, 10);
  } else if (dynamic_cast<const TDateTimeField *>(Field)) {
    // By type: the MySQL date fields keep the server's text in a class of
    // their own.
    const TFieldType type = Field->DataType();
    d.HasFormat = true;
    d.Format = type == ftDate   ? Options.DateFormat()
               : type == ftTime ? Options.TimeFormat()
                                : Options.DateTimeFormat();
    d.HasWidth = true;
    // Types that fall through to the date-time format without being ftDateTime get the lower
    // minimum of 15.
    d.Width = LengthAtLeast(d.Format, type == ftDateTime ? 25 : 15);
  } else if (dynamic_cast<const TStringField *>(Field)) {
    // With StrFldsWidth 30, a field of size 50 gets 30 and one of size 20 keeps its display width.
    // With 0, meaning no set width, sizes above 100 get 100. Fields shorter than 5 are widened to
    // at least 5.
    int width = Field->DisplayWidth();
    if (StrFldsWidth != 0 && Field->Size() >= StrFldsWidth)
      width = StrFldsWidth;
    else if (StrFldsWidth == 0 && Field->Size() > 100)
      width = 100;
    if (Field->Size() < 5)
      width = std::max(width, 5);
    d.HasWidth = true;
    d.Width = width;
  } else if (dynamic_cast<const TMemoField *>(Field) && Options.ShowTextFields()) {
    d.HasWidth = true;
    d.Width = StrFldsWidth != 0 ? StrFldsWidth : 50;
  }
  return d;
}

TDataGridEditorKind BaseEditorKind(const TField *Field, bool ShowTextFields) {
  if (!Field)
    return ekText;
  switch (Field->DataType()) {
  case ftBoolean:
    return ekCheckBox;
  case ftCurrency:
    return ekCurrency;
  case ftDate:
  case ftDateTime:
    return ekDate;
  case ftTime:
    return ekTime;
  case ftMemo:
  case ftOraClob:
  case ftWideMemo:
    return ShowTextFields ? ekMemo : ekBlob;
  case ftBytes:
  case ftVarBytes:
  case ftBlob:
  case ftGraphic:
  case ftFmtMemo:
  case ftTypedBinary:
  case ftOraBlob:
    return ekBlob;
  // Precision 15 still gets the spin editor; 16, or a field of another class (counted as 0), gets
  // the text editor.
  case ftFMTBcd: {
    auto *bcd = dynamic_cast<const TFMTBCDField *>(Field);
    const int precision = bcd ? bcd->Precision() : 0;
    return precision >= 1 && precision <= 15 ? ekSpin : ekText;
  }
  case ftSmallint:
  case ftInteger:
  case ftWord:
  case ftFloat:
  case ftBCD:
  case ftAutoInc:
  case ftLargeint:
    return ekSpin;
  default:
    return ekText;
  }
}

QString FormatNumber(const TField *Field, const QString &Format, const QVariant &Value,
                     bool LocaleFormat) {
  // A null value goes to the field for its text as well; without a field the variant's own text is
  // all there is.
  if (!Field || Format.isEmpty() || !Value.isValid() || Value.isNull())
    return Field ? Field->TextOf(Value) : Value.toString();
  // Read once, on the first call that gets here, so a later change of the system's settings does
  // not show until the program restarts.
  static const TOutfeedFormatSettings fs = TOutfeedFormatSettings::System();
  // Integers and decimals are passed on as text and not through a double, which would lose digits
  // beyond about 15.
  if (IsIntegerClass(Field))
    return OutfeedFormatInteger(Format, Field->TextOf(Value), fs);
  if (dynamic_cast<const TFMTBCDField *>(Field) || dynamic_cast<const TBCDField *>(Field))
    return OutfeedFormatDecimal(Format, Value.toString(), fs);
  bool ok = false;
  const double v = Value.toDouble(&ok);
  if (!ok)
    return Field->TextOf(Value);
  // A format the user set keeps its zero. With the locale's format, a text without a digit from 1
  // to 9 counts as showing zero.
  QString text = OutfeedFormatFloat(Format, v, fs);
  // 1e-10 under six decimals: a zero would be a wrong value, not a rounded one.
  if (LocaleFormat && v != 0 &&
      std::none_of(text.cbegin(), text.cend(), [](QChar c) { return c >= u'1' && c <= u'9'; }))
    text = Field->TextOf(Value);
  return text;
}

int BestFitMaxWidth(bool BlobEditor, int GridWidth, int ScrollBarWidth, int ZeroTextWidth) {
  if (BlobEditor)
    return 40;
  // A grid of 800 with a scroll bar of 17 gives 769; a "0000" width of 28 gives 700, and the
  // smaller, 700, is returned.
  const int m = std::max(100, GridWidth - ScrollBarWidth - 14);
  return std::min(m, 25 * ZeroTextWidth);
}

int BestFitMinWidth(int NameWidth, int NullTextWidth) {
  return std::max(NameWidth + 40, NullTextWidth);
}

QColor ThemeColor(const QString &Text, const QColor &Default) {
  const QString t = Text.trimmed();
  // The size is tested first, so an empty text never reaches t[0]. Short forms such as "#FFF" fall
  // back to Default.
  if (t.size() != 7 || t[0] != QLatin1Char('#'))
    return Default;
  bool ok = false;
  const uint rgb = t.mid(1).toUInt(&ok, 16);
  return ok ? QColor::fromRgb(QRgb(0xFF000000u | rgb)) : Default;
}

// Walks the text once with i as the only position; each pass of the outer loop takes one member or
// stops at the closing parenthesis.
QStringList EnumSetValues(const QString &TypeText) {
  const QString text = TypeText.trimmed();
  const int open = text.indexOf(QLatin1Char('('));
  // Without a parenthesis, open is -1 and left() returns the whole text; the test of open below
  // then rejects it.
  const QString kind = text.left(open).trimmed().toLower();
  if (open < 0 || (kind != QLatin1String("enum") && kind != QLatin1String("set")))
    return {};
  QStringList values;
  int i = open + 1;
  const int n = int(text.size());
  while (i < n) {
    // Commas are skipped in a run, so a gap between them makes no member, while a quoted empty
    // literal still does.
    while (i < n && (text[i].isSpace() || text[i] == QLatin1Char(',')))
      ++i;
    if (i >= n || text[i] == QLatin1Char(')'))
      break;
    const QChar quote = text[i];
    if (quote != QLatin1Char('\'') && quote != QLatin1Char('"')) {
      // Not a literal: the piece up to the next comma as it stands.
      int end = i;
      // The piece has at least one character, because commas and the closing parenthesis were
      // ruled out above, so the outer loop always moves on.
      while (end < n && text[end] != QLatin1Char(',') && text[end] != QLatin1Char(')'))
        ++end;
      values << text.mid(i, end - i).trimmed();
      i = end;
      continue;
    }
    QString value;
    ++i;
    while (i < n) {
      const QChar c = text[i];
      if (c == QLatin1Char('\\') && i + 1 < n) {
        // The server writes a member's backslash and control characters
        // escaped.
        const QChar e = text[i + 1];
        // Any other escaped character stands for itself, so an escaped quote joins the member
        // without ending it.
        value += e == u'n'   ? QChar(u'\n')
                 : e == u't' ? QChar(u'\t')
                 : e == u'r' ? QChar(u'\r')
                 : e == u'0' ? QChar(u'\0')
                 : e == u'Z' ? QChar(0x1A)
                             : e;
        i += 2;
        continue;
      }
      if (c == quote) {
        // A doubled quote is one quote of the member: 'it''s' reads as it's. A single one ends the
        // literal.
        if (i + 1 < n && text[i + 1] == quote) {
          value += quote;
          i += 2;
          continue;
        }
        ++i;
        break;
      }
      value += c;
      ++i;
    }
    // A literal that is never closed runs to the end of the text and is still added.
    values << value;
  }
  return values;
}

} // namespace GridItemRules
