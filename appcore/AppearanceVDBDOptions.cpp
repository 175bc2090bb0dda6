#include "appcore/AppearanceVDBDOptions.h"

void TAppearanceVDBDElementStyle::AssignTo(TPersistent *Dest) {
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
  for (auto &style : FStyles)
    style = new TAppearanceVDBDElementStyle(this);
  FStyles[vdeComment]->SetBackgroundColor(QStringLiteral("#FFFFC0"));
  FStyles[vdeSelected]->SetBackgroundColor(QStringLiteral("#FFFFC0"));
  SetBoldKinds();
}

void TAppearanceVDBDOptions::SetBoldKinds() {
  for (TAppearanceVDBDElement kind :
       {vdeColumnUnique, vdeKeyPrimary, vdeSQLFunction, vdeSQLProcedure, vdeTable, vdeView})
    FStyles[kind]->SetIsBold(true);
}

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

void TAppearanceVDBDOptions::AssignTo(TPersistent *Dest) {
  auto *other = qobject_cast<TAppearanceVDBDOptions *>(Dest);
  if (!other)
    return; // other destinations are left unchanged
  for (int i = 0; i < vdeCount; ++i)
    other->FStyles[size_t(i)]->Assign(FStyles[size_t(i)]);
}
