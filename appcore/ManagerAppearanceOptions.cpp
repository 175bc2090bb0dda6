#include "appcore/ManagerAppearanceOptions.h"

void TAppearanceGridOptions::Assign(TPersistent *Source) {
  if (qobject_cast<TAppearanceGridOptions *>(Source) ||
      qobject_cast<TBaseGridOptionsPreThemes *>(Source))
    return; // no colours to copy yet
  TPersistent::Assign(Source);
}

void TAppearanceVDBDOptions::Assign(TPersistent *Source) {
  if (qobject_cast<TAppearanceVDBDOptions *>(Source) ||
      qobject_cast<TBaseVDDOptionsPreThemes *>(Source))
    return;
  TPersistent::Assign(Source);
}

void TAppearanceQBOptions::Assign(TPersistent *Source) {
  if (qobject_cast<TAppearanceQBOptions *>(Source) ||
      qobject_cast<TBaseQBOptionsPreThemes *>(Source))
    return;
  TPersistent::Assign(Source);
}

TManagerAppearanceTheme::TManagerAppearanceTheme(const QString &AName, QObject *parent)
    : TAppearanceTheme(AName, parent), FDataGrid(new TAppearanceGridOptions(this)),
      FVisualDBDesigner(new TAppearanceVDBDOptions(this)),
      FQueryBuilder(new TAppearanceQBOptions(this)) {}

void TManagerAppearanceTheme::AssignTo(TPersistent *Dest) {
  TAppearanceTheme::AssignTo(Dest);
  if (auto *other = qobject_cast<TManagerAppearanceTheme *>(Dest)) {
    other->FDataGrid->Assign(FDataGrid);
    other->FVisualDBDesigner->Assign(FVisualDBDesigner);
    other->FQueryBuilder->Assign(FQueryBuilder);
  }
}

TAppearanceTheme *TManagerAppearanceThemes::CreateTheme(const QString &Name) {
  return new TManagerAppearanceTheme(Name, this);
}

TAppearanceThemes *TManagerAppearanceOptions::CreateThemes() {
  return new TManagerAppearanceThemes(this);
}
