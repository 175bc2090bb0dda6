/*
 * Moves the designer's look between its attribute objects, which hold real colours and fonts, and
 * styles that hold colours as text. Reading happens in the Assign methods and writing in the
 * AssignTo methods; the options object applies both to every element kind, pairing its styles with
 * the model's attributes through ElementKind. The constructor and SetDarkStyles fill in the
 * built-in light and dark values, and both finish with SetBoldKinds.
 */
#include "appcore/AppearanceVDBDOptions.h"

#include "appcore/vDBDModelOptions.h"

void TAppearanceVDBDElementStyle::Assign(TPersistent *Source) {
  auto *attr = qobject_cast<TvDBDObjectAttr *>(Source);
  // Only an attribute is read here; copying one style to another is written in AssignTo.
  if (!attr) {
    TPersistent::Assign(Source);
    return;
  }
  const TFont *font = attr->Font();
  FBackgroundColor = ThemeColorText(attr->BackgroundColor());
  FPenColor = ThemeColorText(attr->PenColor());
  FFontColor = ThemeColorText(font->Color());
  FFont = font->Name();
  FFontSize = font->Size();
  FIsBold = font->Style().testFlag(fsBold);
  FIsItalic = font->Style().testFlag(fsItalic);
  FIsUnderline = font->Style().testFlag(fsUnderline);
}

void TAppearanceVDBDElementStyle::AssignTo(TPersistent *Dest) {
  if (auto *attr = qobject_cast<TvDBDObjectAttr *>(Dest)) {
    // One change, reported by whoever applies the styles afterwards.
    std::function<void()> handler = std::move(attr->OnFontChange);
    // A moved-from std::function may still hold something, so it is emptied explicitly before the
    // setters run.
    attr->OnFontChange = nullptr;
    // Puts the handler back on every way out of this block, including an exception from a setter.
    struct Restore {
      TvDBDObjectAttr *Attr;
      std::function<void()> &Handler;
      ~Restore() { Attr->OnFontChange = std::move(Handler); }
    } restore{attr, handler};
    attr->SetBackgroundColor(ThemeColorTextToColor(FBackgroundColor));
    attr->SetPenColor(ThemeColorTextToColor(FPenColor));
    TFont *font = attr->MutableFont();
    font->SetName(FFont);
    font->SetSize(FFontSize);
    font->SetColor(ThemeColorTextToColor(FFontColor));
    // Starts from the font's present style, so flags other than these three survive.
    TFontStyles styles = font->Style();
    styles.setFlag(fsBold, FIsBold);
    styles.setFlag(fsItalic, FIsItalic);
    styles.setFlag(fsUnderline, FIsUnderline);
    font->SetStyle(styles);
    return;
  }
  auto *other = qobject_cast<TAppearanceVDBDElementStyle *>(Dest);
  if (!other) {
    TPersistent::AssignTo(Dest);
    return;
  }
  other->FBackgroundColor = FBackgroundColor;
  other->FFont = FFont;
  other->FFontColor = FFontColor;
  other->FFontSize = FFontSize;
  other->FIsBold = FIsBold;
  other->FIsItalic = FIsItalic;
  other->FIsUnderline = FIsUnderline;
  other->FPenColor = FPenColor;
}

TAppearanceVDBDOptions::TAppearanceVDBDOptions(QObject *parent) : TPersistent(parent) {
  // The array starts with indeterminate pointers, so this loop must run before any style is
  // touched.
  for (auto &style : FStyles)
    style = new TAppearanceVDBDElementStyle(this);
  FStyles[vdeComment]->SetBackgroundColor(QStringLiteral("#FFFFC0"));
  FStyles[vdeSelected]->SetBackgroundColor(QStringLiteral("#FFFFC0"));
  SetBoldKinds();
}

// Only switches bold on and never clears it, so callers must start from styles that are not bold.
void TAppearanceVDBDOptions::SetBoldKinds() {
  for (TAppearanceVDBDElement kind :
       {vdeColumnUnique, vdeKeyPrimary, vdeSQLFunction, vdeSQLProcedure, vdeTable, vdeView})
    FStyles[kind]->SetIsBold(true);
}

// Column serves as the template: it is set completely, then copied over the other styles, which
// wipes out earlier changes. The special backgrounds and the bold kinds must follow the copy, or
// it would overwrite them.
void TAppearanceVDBDOptions::SetDarkStyles() {
  TAppearanceVDBDElementStyle *column = FStyles[vdeColumn];
  column->SetBackgroundColor(QStringLiteral("#252526"));
  column->SetFont(QStringLiteral("Verdana"));
  column->SetFontColor(QStringLiteral("#F0F0F0"));
  column->SetFontSize(10);
  column->SetIsBold(false);
  column->SetIsItalic(false);
  column->SetIsUnderline(false);
  column->SetPenColor(QStringLiteral("#F0F0F0"));
  for (TAppearanceVDBDElementStyle *style : FStyles)
    if (style != column)
      style->Assign(column);
  FStyles[vdeComment]->SetBackgroundColor(QStringLiteral("#FFFFC0"));
  FStyles[vdeSelected]->SetBackgroundColor(QStringLiteral("#007ACC"));
  FStyles[vdeWorkspace]->SetBackgroundColor(QStringLiteral("#2D2D30"));
  SetBoldKinds();
}

int TAppearanceVDBDOptions::ElementKind(TAppearanceVDBDElement Index) {
  // Matched to the enum by position, so both lists must change together: vdeKeyPrimary is 6, and
  // entry 6 is vdbdPrimaryKey. An index outside the enum gives -1.
  static const TvDBDObjectType kinds[vdeCount] = {
      vdbdField,      vdbdAutoIncrement, vdbdNotNullField, vdbdUniqueField, vdbdComment,
      vdbdForeignKey, vdbdPrimaryKey,    vdbdRelation,     vdbdSelected,    vdbdFunction,
      vdbdProcedure,  vdbdTable,         vdbdView,         vdbdPage};
  return Index >= 0 && Index < vdeCount ? int(kinds[Index]) : -1;
}

void TAppearanceVDBDOptions::Assign(TPersistent *Source) {
  auto *model = qobject_cast<TvDBDCustomModelOptions *>(Source);
  if (!model) {
    TPersistent::Assign(Source);
    return;
  }
  // Staying below vdeCount keeps ElementKind's -1 from being used as an object type.
  for (int i = 0; i < vdeCount; ++i)
    FStyles[size_t(i)]->Assign(
        model->Attributes(TvDBDObjectType(ElementKind(TAppearanceVDBDElement(i)))));
}

void TAppearanceVDBDOptions::AssignTo(TPersistent *Dest) {
  if (auto *model = qobject_cast<TvDBDCustomModelOptions *>(Dest)) {
    for (int i = 0; i < vdeCount; ++i)
      model->Attributes(TvDBDObjectType(ElementKind(TAppearanceVDBDElement(i))))
          ->Assign(FStyles[size_t(i)]);
    return;
  }
  auto *other = qobject_cast<TAppearanceVDBDOptions *>(Dest);
  if (!other)
    return; // other destinations are left unchanged
  for (int i = 0; i < vdeCount; ++i)
    other->FStyles[size_t(i)]->Assign(FStyles[size_t(i)]);
}
