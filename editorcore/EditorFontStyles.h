#pragma once

#include "editorcore/SyntaxFormat.h"

#include "platform/rtl/Classes.h"
#include "platform/rtl/Graphics.h"

#include <QObject>
#include <QString>

// How one element of the SQL editor is drawn in a colour scheme: bold and
// italic, a text colour and a background, each with a flag saying whether it
// is used, and a line drawn with the text. Colours are texts "#RRGGBB" (red
// first), so that stored settings can be read and edited by hand.
namespace EditorFontStyleTypes {
Q_NAMESPACE

// Which parts of a style are meaningful.
enum TEditorFontStyleType { efstNone, efstFgColor, efstBgColor, efstFgBgColor, efstAny };
Q_ENUM_NS(TEditorFontStyleType)

enum TEditorFontEffectsType {
  efetUnderline,
  efetBoldUnderline,
  efetUnderwaved,
  efetBordered,
  efetDottedLine
};
Q_ENUM_NS(TEditorFontEffectsType)

} // namespace EditorFontStyleTypes

using namespace EditorFontStyleTypes;

// "#RRGGBB" (six hexadecimal digits, either case) to the platform colour;
// false for any other text.
bool TryEditorColorTextToColor(const QString &Text, TColor &Color);
// A system colour is resolved first; "no colour" gives "#000000" (its Use
// flag says that it is off). The digits are upper case.
QString ColorToEditorColorText(TColor Color);

class TCustomEditorFontStyle : public TPersistent {
  Q_OBJECT
public:
  explicit TCustomEditorFontStyle(TEditorFontStyleType AStyleType = efstNone,
                                  QObject *parent = nullptr);

  // From an analyzer style (TSyntaxFormat, the older colour attributes
  // included), taking the parts that StyleType marks as meaningful; any
  // other source is asked to assign itself.
  void Assign(TPersistent *Source) override;

  TEditorFontStyleType StyleType() const { return FStyleType; }
  bool IsBold() const { return FIsBold; }
  void SetIsBold(bool Value) { FIsBold = Value; }
  bool IsItalic() const { return FIsItalic; }
  void SetIsItalic(bool Value) { FIsItalic = Value; }
  bool UseForegroundColor() const { return FUseForegroundColor; }
  void SetUseForegroundColor(bool Value) { FUseForegroundColor = Value; }
  QString ForegroundColor() const { return FForegroundColor; }
  // A text that is no colour is ignored: the style keeps the colour it has
  // (its built-in one after a load).
  void SetForegroundColor(const QString &Value) { SetColorText(FForegroundColor, Value); }
  bool UseBackgroundColor() const { return FUseBackgroundColor; }
  void SetUseBackgroundColor(bool Value) { FUseBackgroundColor = Value; }
  QString BackgroundColor() const { return FBackgroundColor; }
  void SetBackgroundColor(const QString &Value) { SetColorText(FBackgroundColor, Value); }
  bool UseEffects() const { return FUseEffects; }
  void SetUseEffects(bool Value) { FUseEffects = Value; }
  QString EffectsColor() const { return FEffectsColor; }
  void SetEffectsColor(const QString &Value) { SetColorText(FEffectsColor, Value); }
  TEditorFontEffectsType Effects() const { return FEffects; }
  void SetEffects(TEditorFontEffectsType Value) { FEffects = Value; }

  // The platform colours of the three colour texts.
  TColor ForegroundColorValue() const;
  TColor BackgroundColorValue() const;
  TColor EffectsColorValue() const;
  // Switches the effects on as an underline in that colour.
  void SetUnderline(const QString &Color);

  bool IsForegroundType() const;
  bool IsBackgroundType() const;

protected:
  // To another font style (every part except StyleType), to a completion
  // style (its own font style) or to an analyzer style.
  void AssignTo(TPersistent *Dest) override;

private:
  static void SetColorText(QString &Field, const QString &Value);
  void AssignFromFormat(const TSyntaxFormat &Format);
  void AssignToFormat(TSyntaxFormat &Format) const;

  bool FIsBold = false;
  bool FIsItalic = false;
  bool FUseForegroundColor = false;
  QString FForegroundColor = QStringLiteral("#000000");
  bool FUseBackgroundColor = false;
  QString FBackgroundColor = QStringLiteral("#000000");
  bool FUseEffects = false;
  QString FEffectsColor = QStringLiteral("#000000");
  TEditorFontEffectsType FEffects = efetBordered;
  TEditorFontStyleType FStyleType;
};

// A text colour only.
class TEditorFgFontStyle : public TCustomEditorFontStyle {
  Q_OBJECT
  Q_PROPERTY(bool UseForegroundColor READ UseForegroundColor WRITE SetUseForegroundColor)
  Q_PROPERTY(QString ForegroundColor READ ForegroundColor WRITE SetForegroundColor)
public:
  explicit TEditorFgFontStyle(QObject *parent = nullptr);
};

// A background only.
class TEditorBgFontStyle : public TCustomEditorFontStyle {
  Q_OBJECT
  Q_PROPERTY(bool UseBackgroundColor READ UseBackgroundColor WRITE SetUseBackgroundColor)
  Q_PROPERTY(QString BackgroundColor READ BackgroundColor WRITE SetBackgroundColor)
public:
  explicit TEditorBgFontStyle(QObject *parent = nullptr);
};

class TEditorFgBgFontStyle : public TCustomEditorFontStyle {
  Q_OBJECT
  Q_PROPERTY(bool UseForegroundColor READ UseForegroundColor WRITE SetUseForegroundColor)
  Q_PROPERTY(QString ForegroundColor READ ForegroundColor WRITE SetForegroundColor)
  Q_PROPERTY(bool UseBackgroundColor READ UseBackgroundColor WRITE SetUseBackgroundColor)
  Q_PROPERTY(QString BackgroundColor READ BackgroundColor WRITE SetBackgroundColor)
public:
  explicit TEditorFgBgFontStyle(QObject *parent = nullptr);
};

// Every part: font attributes, both colours and the line drawn with the text.
class TEditorFontStyle : public TCustomEditorFontStyle {
  Q_OBJECT
  Q_PROPERTY(bool IsBold READ IsBold WRITE SetIsBold)
  Q_PROPERTY(bool IsItalic READ IsItalic WRITE SetIsItalic)
  Q_PROPERTY(bool UseForegroundColor READ UseForegroundColor WRITE SetUseForegroundColor)
  Q_PROPERTY(QString ForegroundColor READ ForegroundColor WRITE SetForegroundColor)
  Q_PROPERTY(bool UseBackgroundColor READ UseBackgroundColor WRITE SetUseBackgroundColor)
  Q_PROPERTY(QString BackgroundColor READ BackgroundColor WRITE SetBackgroundColor)
  Q_PROPERTY(bool UseEffects READ UseEffects WRITE SetUseEffects)
  Q_PROPERTY(QString EffectsColor READ EffectsColor WRITE SetEffectsColor)
  Q_PROPERTY(EditorFontStyleTypes::TEditorFontEffectsType Effects READ Effects WRITE SetEffects)
public:
  explicit TEditorFontStyle(QObject *parent = nullptr);
};
