#pragma once

#include "appcore/AppearanceOptions.h"

#include <QObject>
#include <QString>

#include <array>

// The look of one kind of diagram element in the database designer.
class TAppearanceVDBDElementStyle : public TPersistent {
  Q_OBJECT
  Q_PROPERTY(QString BackgroundColor READ BackgroundColor WRITE SetBackgroundColor)
  Q_PROPERTY(QString Font READ Font WRITE SetFont)
  Q_PROPERTY(QString FontColor READ FontColor WRITE SetFontColor)
  Q_PROPERTY(int FontSize READ FontSize WRITE SetFontSize)
  Q_PROPERTY(bool IsBold READ IsBold WRITE SetIsBold)
  Q_PROPERTY(bool IsItalic READ IsItalic WRITE SetIsItalic)
  Q_PROPERTY(bool IsUnderline READ IsUnderline WRITE SetIsUnderline)
  Q_PROPERTY(QString PenColor READ PenColor WRITE SetPenColor)
public:
  explicit TAppearanceVDBDElementStyle(QObject *parent = nullptr) : TPersistent(parent) {}

  QString BackgroundColor() const { return FBackgroundColor; }
  void SetBackgroundColor(const QString &Value) { SetThemeColorText(FBackgroundColor, Value); }
  // The font's name.
  QString Font() const { return FFont; }
  void SetFont(const QString &Value) { FFont = Value; }
  QString FontColor() const { return FFontColor; }
  void SetFontColor(const QString &Value) { SetThemeColorText(FFontColor, Value); }
  // In points.
  int FontSize() const { return FFontSize; }
  void SetFontSize(int Value) { FFontSize = Value; }
  bool IsBold() const { return FIsBold; }
  void SetIsBold(bool Value) { FIsBold = Value; }
  bool IsItalic() const { return FIsItalic; }
  void SetIsItalic(bool Value) { FIsItalic = Value; }
  bool IsUnderline() const { return FIsUnderline; }
  void SetIsUnderline(bool Value) { FIsUnderline = Value; }
  QString PenColor() const { return FPenColor; }
  void SetPenColor(const QString &Value) { SetThemeColorText(FPenColor, Value); }

  // From a designer element attribute (TvDBDObjectAttr): its colours as
  // "#RRGGBB", its font's name, size and style.
  void Assign(TPersistent *Source) override;

protected:
  // To another style, or into a designer element attribute (its change
  // event kept quiet meanwhile).
  void AssignTo(TPersistent *Dest) override;

private:
  QString FBackgroundColor = QStringLiteral("#FFFFFF");
  QString FFont = QStringLiteral("Verdana");
  QString FFontColor = QStringLiteral("#000000");
  int FFontSize = 10;
  bool FIsBold = false;
  bool FIsItalic = false;
  bool FIsUnderline = false;
  QString FPenColor = QStringLiteral("#000000");
};

// The designer's element kinds that the colour set has a style for.
enum TAppearanceVDBDElement {
  vdeColumn,
  vdeColumnAutoIncrement,
  vdeColumnNotNull,
  vdeColumnUnique,
  vdeComment,
  vdeKeyForeign,
  vdeKeyPrimary,
  vdeRelation,
  vdeSelected,
  vdeSQLFunction,
  vdeSQLProcedure,
  vdeTable,
  vdeView,
  vdeWorkspace,
  vdeCount
};

// The designer colours of a theme: one element style per element kind, each
// bound to one element kind of the designer's model options.
class TAppearanceVDBDOptions : public TPersistent {
  Q_OBJECT
  Q_PROPERTY(TAppearanceVDBDElementStyle *Column READ Column)
  Q_PROPERTY(TAppearanceVDBDElementStyle *ColumnAutoIncrement READ ColumnAutoIncrement)
  Q_PROPERTY(TAppearanceVDBDElementStyle *ColumnNotNull READ ColumnNotNull)
  Q_PROPERTY(TAppearanceVDBDElementStyle *ColumnUnique READ ColumnUnique)
  Q_PROPERTY(TAppearanceVDBDElementStyle *Comment READ Comment)
  Q_PROPERTY(TAppearanceVDBDElementStyle *KeyForeign READ KeyForeign)
  Q_PROPERTY(TAppearanceVDBDElementStyle *KeyPrimary READ KeyPrimary)
  Q_PROPERTY(TAppearanceVDBDElementStyle *Relation READ Relation)
  Q_PROPERTY(TAppearanceVDBDElementStyle *Selected READ Selected)
  Q_PROPERTY(TAppearanceVDBDElementStyle *SQLFunction READ SQLFunction)
  Q_PROPERTY(TAppearanceVDBDElementStyle *SQLProcedure READ SQLProcedure)
  Q_PROPERTY(TAppearanceVDBDElementStyle *Table READ Table)
  Q_PROPERTY(TAppearanceVDBDElementStyle *View READ View)
  Q_PROPERTY(TAppearanceVDBDElementStyle *Workspace READ Workspace)
public:
  // Element defaults; comments and the selection on a light yellow; unique
  // columns, primary keys, routines, tables and views bold.
  explicit TAppearanceVDBDOptions(QObject *parent = nullptr);

  TAppearanceVDBDElementStyle *Styles(TAppearanceVDBDElement Index) const { return FStyles[Index]; }
  TAppearanceVDBDElementStyle *Column() const { return FStyles[vdeColumn]; }
  TAppearanceVDBDElementStyle *ColumnAutoIncrement() const {
    return FStyles[vdeColumnAutoIncrement];
  }
  TAppearanceVDBDElementStyle *ColumnNotNull() const { return FStyles[vdeColumnNotNull]; }
  TAppearanceVDBDElementStyle *ColumnUnique() const { return FStyles[vdeColumnUnique]; }
  TAppearanceVDBDElementStyle *Comment() const { return FStyles[vdeComment]; }
  TAppearanceVDBDElementStyle *KeyForeign() const { return FStyles[vdeKeyForeign]; }
  TAppearanceVDBDElementStyle *KeyPrimary() const { return FStyles[vdeKeyPrimary]; }
  TAppearanceVDBDElementStyle *Relation() const { return FStyles[vdeRelation]; }
  TAppearanceVDBDElementStyle *Selected() const { return FStyles[vdeSelected]; }
  TAppearanceVDBDElementStyle *SQLFunction() const { return FStyles[vdeSQLFunction]; }
  TAppearanceVDBDElementStyle *SQLProcedure() const { return FStyles[vdeSQLProcedure]; }
  TAppearanceVDBDElementStyle *Table() const { return FStyles[vdeTable]; }
  TAppearanceVDBDElementStyle *View() const { return FStyles[vdeView]; }
  TAppearanceVDBDElementStyle *Workspace() const { return FStyles[vdeWorkspace]; }

  // The Dark theme's styles: all in "Verdana" 10 on dark grey with light
  // text and pens, comments light yellow, the selection blue.
  void SetDarkStyles();
  // The designer's element kind (TvDBDObjectType) of a style.
  static int ElementKind(TAppearanceVDBDElement Index);

  // From the designer's model options (TvDBDCustomModelOptions): each style
  // takes the attribute of its element kind.
  void Assign(TPersistent *Source) override;

protected:
  // To another colour set, or into model options: each element attribute
  // takes its style.
  void AssignTo(TPersistent *Dest) override;

private:
  void SetBoldKinds();
  std::array<TAppearanceVDBDElementStyle *, vdeCount> FStyles;
};
