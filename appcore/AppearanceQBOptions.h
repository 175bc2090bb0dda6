#pragma once

#include "appcore/AppearanceOptions.h"
#include "appcore/QBStyle.h"

#include <QObject>
#include <QString>

#include <array>

// The query builder palette of a theme: one "#RRGGBB" text per palette
// colour of the same name (all but the error text colour). The builder frame
// assigns the active theme's set to its palette; the palette can be read
// back into the set.
class TAppearanceQBOptions : public TPersistent {
  Q_OBJECT
  Q_PROPERTY(QString ActiveCaption READ ActiveCaption WRITE SetActiveCaption)
  Q_PROPERTY(QString ActiveCaptionText READ ActiveCaptionText WRITE SetActiveCaptionText)
  Q_PROPERTY(QString ActiveCondition READ ActiveCondition WRITE SetActiveCondition)
  Q_PROPERTY(QString Aggragate READ Aggragate WRITE SetAggragate)
  Q_PROPERTY(QString ConditionItemText READ ConditionItemText WRITE SetConditionItemText)
  Q_PROPERTY(QString ConditionText READ ConditionText WRITE SetConditionText)
  Q_PROPERTY(QString Field READ Field WRITE SetField)
  Q_PROPERTY(QString Group READ Group WRITE SetGroup)
  Q_PROPERTY(QString InactiveCaption READ InactiveCaption WRITE SetInactiveCaption)
  Q_PROPERTY(QString InactiveCaptionText READ InactiveCaptionText WRITE SetInactiveCaptionText)
  Q_PROPERTY(QString ItemText READ ItemText WRITE SetItemText)
  Q_PROPERTY(QString Operation READ Operation WRITE SetOperation)
  Q_PROPERTY(QString Predicate READ Predicate WRITE SetPredicate)
  Q_PROPERTY(QString ProcClient READ ProcClient WRITE SetProcClient)
  Q_PROPERTY(QString SelectedItemText READ SelectedItemText WRITE SetSelectedItemText)
  Q_PROPERTY(QString SubQuery READ SubQuery WRITE SetSubQuery)
  Q_PROPERTY(QString TableClient READ TableClient WRITE SetTableClient)
  Q_PROPERTY(QString WorkSpace READ WorkSpace WRITE SetWorkSpace)
  Q_PROPERTY(QString DefaultBackground READ DefaultBackground WRITE SetDefaultBackground)
  Q_PROPERTY(QString DefaultPen READ DefaultPen WRITE SetDefaultPen)
  Q_PROPERTY(QString Highlight READ Highlight WRITE SetHighlight)
public:
  // The 21 colours of the set, in the order the set writes them to a palette.
  static constexpr int ColorCount = 21;
  static const std::array<TQBPaletteColor, ColorCount> &PaletteColors();

  explicit TAppearanceQBOptions(QObject *parent = nullptr);

  // From a palette: each colour as its text, system colours resolved.
  void Assign(TPersistent *Source) override;

  QString Colors(TQBPaletteColor Index) const { return FColors[Index]; }
  void SetColors(TQBPaletteColor Index, const QString &Value) {
    SetThemeColorText(FColors[Index], Value);
  }

#define TESSALY_QB_COLOR(Name)                                                                     \
  QString Name() const {                                                                           \
    return FColors[qpc##Name];                                                                     \
  }                                                                                                \
  void Set##Name(const QString &Value) {                                                           \
    SetColors(qpc##Name, Value);                                                                   \
  }
  TESSALY_QB_COLOR(ActiveCaption)
  TESSALY_QB_COLOR(ActiveCaptionText)
  TESSALY_QB_COLOR(ActiveCondition)
  TESSALY_QB_COLOR(Aggragate)
  TESSALY_QB_COLOR(ConditionItemText)
  TESSALY_QB_COLOR(ConditionText)
  TESSALY_QB_COLOR(Field)
  TESSALY_QB_COLOR(Group)
  TESSALY_QB_COLOR(InactiveCaption)
  TESSALY_QB_COLOR(InactiveCaptionText)
  TESSALY_QB_COLOR(ItemText)
  TESSALY_QB_COLOR(Operation)
  TESSALY_QB_COLOR(Predicate)
  TESSALY_QB_COLOR(ProcClient)
  TESSALY_QB_COLOR(SelectedItemText)
  TESSALY_QB_COLOR(SubQuery)
  TESSALY_QB_COLOR(TableClient)
  TESSALY_QB_COLOR(WorkSpace)
  TESSALY_QB_COLOR(DefaultBackground)
  TESSALY_QB_COLOR(DefaultPen)
  TESSALY_QB_COLOR(Highlight)
#undef TESSALY_QB_COLOR

protected:
  // To another set (the texts) or to a palette (through its setters, in
  // the order of PaletteColors).
  void AssignTo(TPersistent *Dest) override;

private:
  std::array<QString, qpcCount> FColors;
};
