#pragma once

#include "platform/rtl/Classes.h"
#include "platform/rtl/Graphics.h"

#include <QObject>

#include <array>
#include <functional>

// The query builder's colours and looks. Every builder owns one palette and
// one style; the work area, the table boxes, the links and the criteria
// panels paint with them. A changed value repaints the part of the owning
// builder that uses it (through IQBStyleOwner, which the builder implements)
// and fires a change event. The builder's tool options and the themes' colour
// sets keep copies.
namespace QBStyleTypes {
Q_NAMESPACE
enum TQBButtonStyle { qbsUltraFlat, qbs3DLook, qbsFlat };
Q_ENUM_NS(TQBButtonStyle)
enum TQBBorderKind { qbkBump, qbkEtched, qbkRaised, qbkSunken };
Q_ENUM_NS(TQBBorderKind)
enum TQBTableStyle { qtsStandard, qtsXPStyle };
Q_ENUM_NS(TQBTableStyle)
// How the built script writes keywords and function names.
enum TQBFormatMode { qfmAsIs, qfmUpperCase, qfmLowerCase, qfmFirstUpper };
Q_ENUM_NS(TQBFormatMode)
} // namespace QBStyleTypes

using namespace QBStyleTypes;

using TChangePaletteEvent = std::function<void()>;
using TChangeStyleEvent = std::function<void()>;

// What a palette or style asks of the builder that owns it. A single-query
// builder repaints its parts while it is neither being loaded nor placed in
// a designer; a full builder applies the old look when it is not loading.
class IQBStyleOwner {
public:
  virtual ~IQBStyleOwner() = default;
  // A single-query builder that may repaint now.
  virtual bool CanRepaintParts() const { return false; }
  // The criteria panel and then the grouping-criteria panel, where they exist.
  virtual void InvalidateCriteriaPanels() {}
  virtual void InvalidateWorkArea() {}
  // A full builder that is not being loaded applies (or drops) the old look.
  virtual void ApplyOldStyleLook(bool OldStyleLook) {}
};

// The palette's colours, in the order of its fields.
enum TQBPaletteColor {
  qpcActiveCondition,
  qpcProcClient,
  qpcTableClient,
  qpcConditionItemText,
  qpcConditionText,
  qpcConditionErrorText,
  qpcItemText,
  qpcSelectedItemText,
  qpcInactiveCaption,
  qpcActiveCaption,
  qpcWorkSpace,
  qpcInactiveCaptionText,
  qpcActiveCaptionText,
  qpcSubQuery,
  qpcField,
  qpcOperation,
  qpcAggragate,
  qpcPredicate,
  qpcGroup,
  qpcDefaultBackground,
  qpcDefaultPen,
  qpcHighlight,
  qpcCount
};

class TQBPalette : public TPersistent {
  Q_OBJECT
  Q_PROPERTY(int ActiveCondition READ ActiveCondition WRITE SetActiveCondition)
  Q_PROPERTY(int ConditionText READ ConditionText WRITE SetConditionText)
  Q_PROPERTY(int ConditionItemText READ ConditionItemText WRITE SetConditionItemText)
  Q_PROPERTY(int ProcClient READ ProcClient WRITE SetProcClient)
  Q_PROPERTY(int TableClient READ TableClient WRITE SetTableClient)
  Q_PROPERTY(int ItemText READ ItemText WRITE SetItemText)
  Q_PROPERTY(int SelectedItemText READ SelectedItemText WRITE SetSelectedItemText)
  Q_PROPERTY(int ActiveCaption READ ActiveCaption WRITE SetActiveCaption)
  Q_PROPERTY(int InactiveCaption READ InactiveCaption WRITE SetInactiveCaption)
  Q_PROPERTY(int ActiveCaptionText READ ActiveCaptionText WRITE SetActiveCaptionText)
  Q_PROPERTY(int SubQuery READ SubQuery WRITE SetSubQuery)
  Q_PROPERTY(int InactiveCaptionText READ InactiveCaptionText WRITE SetInactiveCaptionText)
  Q_PROPERTY(int WorkSpace READ WorkSpace WRITE SetWorkSpace)
  Q_PROPERTY(int Field READ Field WRITE SetField)
  Q_PROPERTY(int Operation READ Operation WRITE SetOperation)
  Q_PROPERTY(int Aggragate READ Aggragate WRITE SetAggragate)
  Q_PROPERTY(int Predicate READ Predicate WRITE SetPredicate)
  Q_PROPERTY(int Group READ Group WRITE SetGroup)
public:
  explicit TQBPalette(IQBStyleOwner *AOwner = nullptr, QObject *parent = nullptr);

  // Every colour to its default, without repaint or event.
  void Init();
  void Assign(TPersistent *Source) override;

  IQBStyleOwner *Owner() const { return FOwner; }
  TChangePaletteEvent OnChangePalette;

  TColor Colors(TQBPaletteColor Index) const { return FColors[Index]; }
  // The setter of that colour: an equal value changes nothing.
  void SetColors(TQBPaletteColor Index, TColor Value);
  static TColor DefaultColor(TQBPaletteColor Index);

  TColor ActiveCondition() const { return FColors[qpcActiveCondition]; }
  void SetActiveCondition(TColor V) { SetColors(qpcActiveCondition, V); }
  TColor ConditionText() const { return FColors[qpcConditionText]; }
  void SetConditionText(TColor V) { SetColors(qpcConditionText, V); }
  TColor ConditionItemText() const { return FColors[qpcConditionItemText]; }
  void SetConditionItemText(TColor V) { SetColors(qpcConditionItemText, V); }
  TColor ConditionErrorText() const { return FColors[qpcConditionErrorText]; }
  void SetConditionErrorText(TColor V) { SetColors(qpcConditionErrorText, V); }
  TColor ProcClient() const { return FColors[qpcProcClient]; }
  void SetProcClient(TColor V) { SetColors(qpcProcClient, V); }
  TColor TableClient() const { return FColors[qpcTableClient]; }
  void SetTableClient(TColor V) { SetColors(qpcTableClient, V); }
  TColor ItemText() const { return FColors[qpcItemText]; }
  void SetItemText(TColor V) { SetColors(qpcItemText, V); }
  TColor SelectedItemText() const { return FColors[qpcSelectedItemText]; }
  void SetSelectedItemText(TColor V) { SetColors(qpcSelectedItemText, V); }
  TColor ActiveCaption() const { return FColors[qpcActiveCaption]; }
  void SetActiveCaption(TColor V) { SetColors(qpcActiveCaption, V); }
  TColor InactiveCaption() const { return FColors[qpcInactiveCaption]; }
  void SetInactiveCaption(TColor V) { SetColors(qpcInactiveCaption, V); }
  TColor ActiveCaptionText() const { return FColors[qpcActiveCaptionText]; }
  void SetActiveCaptionText(TColor V) { SetColors(qpcActiveCaptionText, V); }
  TColor SubQuery() const { return FColors[qpcSubQuery]; }
  void SetSubQuery(TColor V) { SetColors(qpcSubQuery, V); }
  TColor InactiveCaptionText() const { return FColors[qpcInactiveCaptionText]; }
  void SetInactiveCaptionText(TColor V) { SetColors(qpcInactiveCaptionText, V); }
  TColor WorkSpace() const { return FColors[qpcWorkSpace]; }
  void SetWorkSpace(TColor V) { SetColors(qpcWorkSpace, V); }
  TColor Field() const { return FColors[qpcField]; }
  void SetField(TColor V) { SetColors(qpcField, V); }
  TColor Operation() const { return FColors[qpcOperation]; }
  void SetOperation(TColor V) { SetColors(qpcOperation, V); }
  TColor Aggragate() const { return FColors[qpcAggragate]; }
  void SetAggragate(TColor V) { SetColors(qpcAggragate, V); }
  TColor Predicate() const { return FColors[qpcPredicate]; }
  void SetPredicate(TColor V) { SetColors(qpcPredicate, V); }
  TColor Group() const { return FColors[qpcGroup]; }
  void SetGroup(TColor V) { SetColors(qpcGroup, V); }
  TColor DefaultBackground() const { return FColors[qpcDefaultBackground]; }
  void SetDefaultBackground(TColor V) { SetColors(qpcDefaultBackground, V); }
  TColor DefaultPen() const { return FColors[qpcDefaultPen]; }
  void SetDefaultPen(TColor V) { SetColors(qpcDefaultPen, V); }
  TColor Highlight() const { return FColors[qpcHighlight]; }
  void SetHighlight(TColor V) { SetColors(qpcHighlight, V); }

private:
  IQBStyleOwner *FOwner;
  std::array<TColor, qpcCount> FColors{};
};

// How the table boxes of the work area are drawn.
class TQBObjectStyle : public TPersistent {
  Q_OBJECT
  Q_PROPERTY(QBStyleTypes::TQBBorderKind BorderKind READ BorderKind WRITE SetBorderKind)
  Q_PROPERTY(bool Flat READ Flat WRITE SetFlat)
  Q_PROPERTY(bool FlatButtons READ FlatButtons WRITE SetFlatButtons)
public:
  explicit TQBObjectStyle(IQBStyleOwner *AOwner = nullptr, QObject *parent = nullptr)
      : TPersistent(parent), FOwner(AOwner) {}
  void Assign(TPersistent *Source) override;

  TChangeStyleEvent OnChangeObjectStyle;

  TQBBorderKind BorderKind() const { return FBorderKind; }
  void SetBorderKind(TQBBorderKind Value);
  bool Flat() const { return FFlat; }
  void SetFlat(bool Value);
  bool FlatButtons() const { return FFlatButtons; }
  void SetFlatButtons(bool Value);

private:
  void Changed();

  bool FFlat = true;
  bool FFlatButtons = true;
  TQBBorderKind FBorderKind = qbkRaised;
  IQBStyleOwner *FOwner;
};

class TQBStyle : public TPersistent {
  Q_OBJECT
  Q_PROPERTY(QBStyleTypes::TQBButtonStyle ButtonStyle READ ButtonStyle WRITE SetButtonStyle)
  Q_PROPERTY(TQBObjectStyle *ObjectStyle READ ObjectStyle WRITE SetObjectStyle)
  Q_PROPERTY(QBStyleTypes::TQBTableStyle TableStyle READ TableStyle WRITE SetTableStyle)
  Q_PROPERTY(bool OldStyleLook READ OldStyleLook WRITE SetOldStyleLook)
public:
  explicit TQBStyle(IQBStyleOwner *AOwner = nullptr, QObject *parent = nullptr);
  // The tool options' copy, owned by its group and without a builder.
  explicit TQBStyle(QObject *parent) : TQBStyle(nullptr, parent) {}
  void Assign(TPersistent *Source) override;

  IQBStyleOwner *Owner() const { return FOwner; }
  TChangeStyleEvent OnChangeStyle;

  TQBButtonStyle ButtonStyle() const { return FButtonStyle; }
  void SetButtonStyle(TQBButtonStyle Value);
  TQBObjectStyle *ObjectStyle() const { return FObjectStyle; }
  // Another object's values go into the owned one; the event fires even for
  // the owned object itself.
  void SetObjectStyle(TQBObjectStyle *Value);
  QBStyleTypes::TQBTableStyle TableStyle() const { return FTableStyle; }
  void SetTableStyle(QBStyleTypes::TQBTableStyle Value);
  bool OldStyleLook() const { return FOldStyleLook; }
  void SetOldStyleLook(bool Value);

private:
  void Changed();

  IQBStyleOwner *FOwner;
  TQBButtonStyle FButtonStyle = qbsUltraFlat;
  TQBObjectStyle *FObjectStyle;
  QBStyleTypes::TQBTableStyle FTableStyle = QBStyleTypes::qtsXPStyle;
  bool FOldStyleLook = false;
};

// The tool options' copy of the format of the generated SQL. The query
// builder's own format is the parser's (querybuilder/core/QBParser.h), which
// has the same name outside this namespace.
namespace QBStyleTypes {
class TQBScriptFormat : public TPersistent {
  Q_OBJECT
  Q_PROPERTY(QBStyleTypes::TQBFormatMode KeywordsFormat READ KeywordsFormat WRITE SetKeywordsFormat)
  Q_PROPERTY(
      QBStyleTypes::TQBFormatMode FunctionsFormat READ FunctionsFormat WRITE SetFunctionsFormat)
public:
  explicit TQBScriptFormat(QObject *parent = nullptr) : TPersistent(parent) {}
  void Init() {
    FKeywordsFormat = qfmAsIs;
    FFunctionsFormat = qfmAsIs;
  }
  void Assign(TPersistent *Source) override;

  TQBFormatMode KeywordsFormat() const { return FKeywordsFormat; }
  void SetKeywordsFormat(TQBFormatMode Value) { FKeywordsFormat = Value; }
  TQBFormatMode FunctionsFormat() const { return FFunctionsFormat; }
  void SetFunctionsFormat(TQBFormatMode Value) { FFunctionsFormat = Value; }

private:
  TQBFormatMode FKeywordsFormat = qfmAsIs;
  TQBFormatMode FFunctionsFormat = qfmAsIs;
};
} // namespace QBStyleTypes
