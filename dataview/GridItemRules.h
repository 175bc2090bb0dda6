#pragma once

// The rules of the data frame's grid items that need no widget: the display
// format and width a field gets, the editor kind of a field type, the texts
// of numbers under a display format, the bounds of fitted column widths, the
// theme's colour texts, and the members of an ENUM or SET column type.

#include "platform/db/DB.h"
#include "platform/ui/DataGridDelegate.h"

#include <QColor>
#include <QString>
#include <QStringList>

class TBaseGridOptions;

namespace GridItemRules {

// What SetFieldDisplayFormat gives a field: a display format (when
// HasFormat) and a display width in characters (when HasWidth).
struct TFieldDisplay {
  bool HasFormat = false;
  QString Format;
  bool HasWidth = false;
  int Width = 0;
};

// The base rules by field class; StrFldsWidth is the database's or the
// options' width of strings.
TFieldDisplay BaseFieldDisplay(const TField *Field, const TBaseGridOptions &Options,
                               int StrFldsWidth);

// The editor of a field (none: a text editor).
TDataGridEditorKind BaseEditorKind(const TField *Field, bool ShowTextFields);
// Memo, CLOB and wide memo: the BLOB editor shows them as a memo.
bool IsMemoType(TFieldType Type);

// A number's text under a display format (",0", "#,##0.00"); integers and
// exact decimals digit for digit. Empty format or a value that is no
// number: the field's own text. LocaleFormat: the format is the locale's
// (the user set none), whose decimals cannot show every floating value: one
// that is not zero but would show as zero shows the field's own text.
QString FormatNumber(const TField *Field, const QString &Format, const QVariant &Value,
                     bool LocaleFormat = false);

// Bounds of fitted widths: a BLOB-editor column at most 40 pixels, any other
// the smaller of M (the grid's width less its scroll bar less 14, at least
// 100) and 25 times the width of "0000"; at least the name's width + 40 and
// the NULL text's width.
int BestFitMaxWidth(bool BlobEditor, int GridWidth, int ScrollBarWidth, int ZeroTextWidth);
int BestFitMinWidth(int NameWidth, int NullTextWidth);

// A theme colour "#RRGGBB"; Default for any other text.
QColor ThemeColor(const QString &Text, const QColor &Default);

// The members of an ENUM or SET column type ("enum('a','b,c','it''s')"):
// each member is an SQL string literal, so commas and quotes inside a
// member stay in it. Any other type text gives none.
QStringList EnumSetValues(const QString &TypeText);

} // namespace GridItemRules
