#pragma once

#include "appcore/AppearanceOptions.h"

#include <QObject>

// The program's themes: each carries the colour sets of the data grids, the
// database designer and the query builder, stored per theme. The colour sets
// and the groups that older settings kept them in belong to the appearance
// layer; here they are the stored places that layer fills, without colours
// of their own yet.

// Older settings' colour groups, read once when settings without themes are
// upgraded.
class TBaseGridOptionsPreThemes : public TPersistent {
  Q_OBJECT
public:
  using TPersistent::TPersistent;
};

class TBaseVDDOptionsPreThemes : public TPersistent {
  Q_OBJECT
public:
  using TPersistent::TPersistent;
};

class TBaseQBOptionsPreThemes : public TPersistent {
  Q_OBJECT
public:
  using TPersistent::TPersistent;
};

// A colour set of a theme; it takes the older group of its tool.
class TAppearanceGridOptions : public TPersistent {
  Q_OBJECT
public:
  using TPersistent::TPersistent;
  void Assign(TPersistent *Source) override;
};

class TAppearanceVDBDOptions : public TPersistent {
  Q_OBJECT
public:
  using TPersistent::TPersistent;
  void Assign(TPersistent *Source) override;
};

class TAppearanceQBOptions : public TPersistent {
  Q_OBJECT
public:
  using TPersistent::TPersistent;
  void Assign(TPersistent *Source) override;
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
  TAppearanceTheme *CreateTheme(const QString &Name) override;
};

class TManagerAppearanceOptions : public TAppearanceOptions {
  Q_OBJECT
public:
  using TAppearanceOptions::TAppearanceOptions;

protected:
  TAppearanceThemes *CreateThemes() override;
};
