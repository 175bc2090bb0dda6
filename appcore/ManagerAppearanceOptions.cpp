/*
 * Builds the program's themes and fills their colour sets, either with the fixed Dark colours or
 * from older colour groups. TManagerAppearanceOptions creates the theme collection, the collection
 * creates the themes, and each theme owns one set for grids, one for the designer and one for the
 * query builder. Copying goes through AssignTo, where the source checks the class of the
 * destination and writes into it.
 */
#include "appcore/ManagerAppearanceOptions.h"

void TBaseGridOptionsPreThemes::AssignTo(TPersistent *Dest) {
  auto *grid = qobject_cast<TAppearanceGridOptions *>(Dest);
  if (!grid)
    return;
  // The names differ between the two sides: the null colour becomes the font colour of null
  // values, and the row colour becomes the highlight.
  grid->SetColor(ThemeColorText(FGridColor));
  grid->SetNullValuesFontColor(ThemeColorText(FNullColor));
  grid->SetHighlightColor(ThemeColorText(FRowColor));
  grid->SetStripedColor(ThemeColorText(FStripyColor));
}

void TBaseVDDOptionsPreThemes::AssignTo(TPersistent *Dest) {
  // No older designer looks are read yet; every destination stays as it is.
}

void TBaseQBOptionsPreThemes::AssignTo(TPersistent *Dest) {
  if (auto *builder = qobject_cast<TAppearanceQBOptions *>(Dest)) {
    builder->Assign(FPalette);
    return;
  }
  TPersistent::AssignTo(Dest);
}

TManagerAppearanceTheme::TManagerAppearanceTheme(const QString &AName, QObject *parent)
    : TAppearanceTheme(AName, parent), FDataGrid(new TAppearanceGridOptions(this)),
      FVisualDBDesigner(new TAppearanceVDBDOptions(this)),
      FQueryBuilder(new TAppearanceQBOptions(this)) {}

void TManagerAppearanceTheme::AssignTo(TPersistent *Dest) {
  TAppearanceTheme::AssignTo(Dest);
  if (auto *other = qobject_cast<TManagerAppearanceTheme *>(Dest)) {
    // The contents are copied into the destination's own sets; sharing the pointers would leave it
    // with objects that are destroyed together with this theme.
    other->FDataGrid->Assign(FDataGrid);
    other->FVisualDBDesigner->Assign(FVisualDBDesigner);
    other->FQueryBuilder->Assign(FQueryBuilder);
  }
}

TAppearanceTheme *TManagerAppearanceThemes::CreateTheme() {
  return new TManagerAppearanceTheme(QString(), this);
}

void TManagerAppearanceThemes::ThemesCreated() {
  // The cast gives null when there is no Dark theme of this class, and then no colours are set.
  auto *dark = qobject_cast<TManagerAppearanceTheme *>(Dark());
  if (!dark)
    return;
  TAppearanceGridOptions *grid = dark->DataGrid();
  grid->SetColor(QStringLiteral("#2D2D30"));
  grid->SetHighlightColor(QStringLiteral("#007ACC"));
  grid->SetInactiveColor(QStringLiteral("#616164"));
  grid->SetNullValuesFontColor(QStringLiteral("#F0F0F0"));
  grid->SetStripedColor(QStringLiteral("#331F32"));

  static const std::pair<TQBPaletteColor, const char *> builderColors[] = {
      {qpcActiveCaption, "#404040"},
      {qpcActiveCaptionText, "#FFFFFF"},
      {qpcActiveCondition, "#404040"},
      {qpcAggragate, "#F0F0F0"},
      {qpcConditionItemText, "#00FF00"},
      {qpcConditionText, "#F0F0F0"},
      {qpcField, "#3399C0"},
      {qpcGroup, "#008000"},
      {qpcInactiveCaption, "#000000"},
      {qpcInactiveCaptionText, "#F0F0F0"},
      {qpcItemText, "#F0F0F0"},
      {qpcOperation, "#FF0000"},
      {qpcPredicate, "#F0F0F0"},
      {qpcProcClient, "#404030"},
      {qpcSelectedItemText, "#000000"},
      {qpcSubQuery, "#00FF00"},
      {qpcTableClient, "#000000"},
      {qpcWorkSpace, "#2D2D30"},
      {qpcDefaultBackground, "#2D2D30"},
      {qpcDefaultPen, "#F0F0F0"},
      {qpcHighlight, "#007ACC"}};
  // Palette colours missing from the table keep the value they had, so a new TQBPaletteColor needs
  // a row above if Dark is to change it.
  for (const auto &[color, text] : builderColors)
    dark->QueryBuilder()->SetColors(color, QLatin1String(text));

  dark->VisualDBDesigner()->SetDarkStyles();
}

TAppearanceThemes *TManagerAppearanceOptions::CreateThemes() {
  return new TManagerAppearanceThemes(this);
}
