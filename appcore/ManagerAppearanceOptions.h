#pragma once

#include "appcore/AppearanceGridOptions.h"
#include "appcore/AppearanceOptions.h"
#include "appcore/AppearanceQBOptions.h"
#include "appcore/AppearanceVDBDOptions.h"
#include "appcore/QBStyle.h"

#include <QObject>

// The program's themes: each carries the colour sets of the data grids, the
// database designer and the query builder, stored per theme below
// "\Preferences\Environment\Appearance\Themes\<name>".

// Older settings' colour groups, read once when settings without themes are
// upgraded; they copy their values into the Light theme's colour sets and
// are never written back.
class TBaseGridOptionsPreThemes : public TPersistent {
  Q_OBJECT
  Q_PROPERTY(int GridColor READ GridColor WRITE SetGridColor)
  Q_PROPERTY(int NullColor READ NullColor WRITE SetNullColor)
  Q_PROPERTY(int RowColor READ RowColor WRITE SetRowColor)
  Q_PROPERTY(int StripyColor READ StripyColor WRITE SetStripyColor)
public:
  explicit TBaseGridOptionsPreThemes(QObject *parent = nullptr) : TPersistent(parent) {}

  TColor GridColor() const { return FGridColor; }
  void SetGridColor(TColor Value) { FGridColor = Value; }
  TColor NullColor() const { return FNullColor; }
  void SetNullColor(TColor Value) { FNullColor = Value; }
  TColor RowColor() const { return FRowColor; }
  void SetRowColor(TColor Value) { FRowColor = Value; }
  TColor StripyColor() const { return FStripyColor; }
  void SetStripyColor(TColor Value) { FStripyColor = Value; }

protected:
  // Into a grid colour set, system colours resolved as they are now; the
  // inactive selection colour is not touched.
  void AssignTo(TPersistent *Dest) override;

private:
  TColor FGridColor = Graphics::clWindow;
  TColor FNullColor = Graphics::clWindowText;
  TColor FRowColor = Graphics::clHighlight;
  TColor FStripyColor = Graphics::clInfoBk;
};

// The designer's older element looks. They are the designer's element
// attributes, which come with the designer; until then nothing is read.
class TBaseVDDOptionsPreThemes : public TPersistent {
  Q_OBJECT
public:
  using TPersistent::TPersistent;

protected:
  void AssignTo(TPersistent *Dest) override;
};

class TBaseQBOptionsPreThemes : public TPersistent {
  Q_OBJECT
  Q_PROPERTY(TQBPalette *Palette READ Palette WRITE SetPalette)
public:
  explicit TBaseQBOptionsPreThemes(QObject *parent = nullptr)
      : TPersistent(parent), FPalette(new TQBPalette(nullptr, this)) {}

  TQBPalette *Palette() const { return FPalette; }
  void SetPalette(TQBPalette *Value) {
    if (Value != FPalette)
      FPalette->Assign(Value);
  }

protected:
  void AssignTo(TPersistent *Dest) override;

private:
  TQBPalette *FPalette;
};

class TManagerAppearanceTheme : public TAppearanceTheme {
  Q_OBJECT
  Q_PROPERTY(TAppearanceGridOptions *DataGrid READ DataGrid)
  Q_PROPERTY(TAppearanceVDBDOptions *VisualDBDesigner READ VisualDBDesigner)
  Q_PROPERTY(TAppearanceQBOptions *QueryBuilder READ QueryBuilder)
public:
  explicit TManagerAppearanceTheme(const QString &AName = QString(), QObject *parent = nullptr);

  TAppearanceGridOptions *DataGrid() const { return FDataGrid; }
  TAppearanceVDBDOptions *VisualDBDesigner() const { return FVisualDBDesigner; }
  TAppearanceQBOptions *QueryBuilder() const { return FQueryBuilder; }

protected:
  void AssignTo(TPersistent *Dest) override;

private:
  TAppearanceGridOptions *FDataGrid;
  TAppearanceVDBDOptions *FVisualDBDesigner;
  TAppearanceQBOptions *FQueryBuilder;
};

class TManagerAppearanceThemes : public TAppearanceThemes {
  Q_OBJECT
public:
  using TAppearanceThemes::TAppearanceThemes;

protected:
  TAppearanceTheme *CreateTheme() override;
  // The Dark theme's colour sets.
  void ThemesCreated() override;
};

class TManagerAppearanceOptions : public TAppearanceOptions {
  Q_OBJECT
public:
  using TAppearanceOptions::TAppearanceOptions;

protected:
  TAppearanceThemes *CreateThemes() override;
};
