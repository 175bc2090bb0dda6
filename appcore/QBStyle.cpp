/*
 * Holds the query builder's colours and drawing options and tells the owning builder when they
 * change. Most setters return early on an equal value, store a new one, ask the owner to repaint
 * if it allows that, and then fire the change event. The Assign methods of the palette and the
 * styles go through these setters, so copying notifies just as single edits do. Without an owner
 * the values and events still work, and only the repainting falls away.
 */
#include "appcore/QBStyle.h"

using namespace Graphics;

namespace {

// What has to be redrawn after a colour changes; rpCriteria stands for the criteria panels.
enum TRepaint { rpNothing, rpCriteria, rpWorkArea };

// One row for each TQBPaletteColor, found by position, so the rows must stay in the order of that
// enumeration.
struct TPaletteColorInfo {
  TColor Default;
  TRepaint Repaint;
};

// By TQBPaletteColor.
constexpr TPaletteColorInfo PaletteColors[qpcCount] = {
    {clBtnFace, rpCriteria},             // ActiveCondition
    {clInfoBk, rpWorkArea},              // ProcClient
    {clWhite, rpWorkArea},               // TableClient
    {clNavy, rpCriteria},                // ConditionItemText
    {clBlack, rpCriteria},               // ConditionText
    {clRed, rpNothing},                  // ConditionErrorText
    {clBlack, rpWorkArea},               // ItemText
    {clWhite, rpWorkArea},               // SelectedItemText
    {clBtnFace, rpWorkArea},             // InactiveCaption
    {clSilver, rpWorkArea},              // ActiveCaption
    {clBtnFace, rpWorkArea},             // WorkSpace
    {clInactiveCaptionText, rpWorkArea}, // InactiveCaptionText
    {clCaptionText, rpWorkArea},         // ActiveCaptionText
    {clNavy, rpWorkArea},                // SubQuery
    {clBlue, rpWorkArea},                // Field
    {clRed, rpWorkArea},                 // Operation
    {clBlack, rpWorkArea},               // Aggragate
    {clBlack, rpWorkArea},               // Predicate
    {clGreen, rpWorkArea},               // Group
    {clBtnFace, rpCriteria},             // DefaultBackground
    {clBlack, rpCriteria},               // DefaultPen
    {clHighlight, rpCriteria},           // Highlight
};

// The order in which Assign copies a palette.
constexpr TQBPaletteColor AssignOrder[qpcCount] = {qpcActiveCondition,    qpcConditionText,
                                                   qpcConditionErrorText, qpcConditionItemText,
                                                   qpcTableClient,        qpcItemText,
                                                   qpcSelectedItemText,   qpcProcClient,
                                                   qpcActiveCaption,      qpcActiveCaptionText,
                                                   qpcInactiveCaption,    qpcInactiveCaptionText,
                                                   qpcWorkSpace,          qpcField,
                                                   qpcAggragate,          qpcPredicate,
                                                   qpcOperation,          qpcGroup,
                                                   qpcSubQuery,           qpcDefaultBackground,
                                                   qpcDefaultPen,         qpcHighlight};

// Covers a missing owner too, so callers may use FOwner without a further null check once this is
// true.
bool CanRepaint(const IQBStyleOwner *Owner) {
  return Owner && Owner->CanRepaintParts();
}

} // namespace

// --- palette ------------------------------------------------------------------------------

TQBPalette::TQBPalette(IQBStyleOwner *AOwner, QObject *parent)
    : TPersistent(parent), FOwner(AOwner) {
  // Fills the colours directly, so construction never calls back into an owner that may itself
  // still be under construction.
  Init();
}

TColor TQBPalette::DefaultColor(TQBPaletteColor Index) {
  return PaletteColors[Index].Default;
}

void TQBPalette::Init() {
  for (int i = 0; i < qpcCount; ++i)
    FColors[size_t(i)] = PaletteColors[i].Default;
}

// Index selects both the stored colour and its table row without a range check, so it must be
// below qpcCount.
void TQBPalette::SetColors(TQBPaletteColor Index, TColor Value) {
  if (FColors[Index] == Value)
    return;
  FColors[Index] = Value;
  const TRepaint repaint = PaletteColors[Index].Repaint;
  // This leaves before the change event as well as before the repaint.
  if (repaint == rpNothing)
    return; // the error text colour is read when a condition is drawn
  if (CanRepaint(FOwner)) {
    if (repaint == rpCriteria)
      FOwner->InvalidateCriteriaPanels();
    else
      FOwner->InvalidateWorkArea();
  }
  if (OnChangePalette)
    OnChangePalette();
}

void TQBPalette::Assign(TPersistent *Source) {
  auto *other = qobject_cast<TQBPalette *>(Source);
  // A null source or one of another class ends up here, and the base class decides what happens.
  if (!other) {
    TPersistent::Assign(Source);
    return;
  }
  // Every colour that differs repaints and fires on its own: three different colours give up to
  // three events, an equal palette none. A colour left out of AssignOrder would keep its old
  // value.
  for (TQBPaletteColor index : AssignOrder)
    SetColors(index, other->FColors[index]);
}

// --- object style -------------------------------------------------------------------------

void TQBObjectStyle::Changed() {
  if (CanRepaint(FOwner))
    FOwner->InvalidateWorkArea();
  if (OnChangeObjectStyle)
    OnChangeObjectStyle();
}

void TQBObjectStyle::SetBorderKind(TQBBorderKind Value) {
  if (FBorderKind == Value)
    return;
  FBorderKind = Value;
  Changed();
}

void TQBObjectStyle::SetFlat(bool Value) {
  if (FFlat == Value)
    return;
  FFlat = Value;
  Changed();
}

void TQBObjectStyle::SetFlatButtons(bool Value) {
  if (FFlatButtons == Value)
    return;
  FFlatButtons = Value;
  Changed();
}

void TQBObjectStyle::Assign(TPersistent *Source) {
  auto *other = qobject_cast<TQBObjectStyle *>(Source);
  if (!other) {
    TPersistent::Assign(Source);
    return;
  }
  // Each setter compares first, so only the values that differ cause a repaint and an event.
  SetBorderKind(other->FBorderKind);
  SetFlat(other->FFlat);
  SetFlatButtons(other->FFlatButtons);
}

// --- style --------------------------------------------------------------------------------

TQBStyle::TQBStyle(IQBStyleOwner *AOwner, QObject *parent)
    : TPersistent(parent), FOwner(AOwner), FObjectStyle(new TQBObjectStyle(AOwner, this)) {}

// Only fires the event; the setters ask for their repaint beforehand, because the part to redraw
// depends on the value.
void TQBStyle::Changed() {
  if (OnChangeStyle)
    OnChangeStyle();
}

void TQBStyle::SetButtonStyle(TQBButtonStyle Value) {
  if (FButtonStyle == Value)
    return;
  FButtonStyle = Value;
  if (CanRepaint(FOwner))
    FOwner->InvalidateCriteriaPanels();
  Changed();
}

// Copies values and never takes over the pointer: the object created in the constructor stays in
// place as a child of this style, and the caller keeps its own. With null nothing is copied, but
// the event still fires.
void TQBStyle::SetObjectStyle(TQBObjectStyle *Value) {
  if (Value && Value != FObjectStyle) {
    FObjectStyle->Assign(Value);
    // Asked for even when the Assign above found nothing different.
    if (CanRepaint(FOwner))
      FOwner->InvalidateWorkArea();
  }
  Changed();
}

void TQBStyle::SetTableStyle(TQBTableStyle Value) {
  if (FTableStyle == Value)
    return;
  FTableStyle = Value;
  if (CanRepaint(FOwner))
    FOwner->InvalidateWorkArea();
  Changed();
}

void TQBStyle::SetOldStyleLook(bool Value) {
  if (FOldStyleLook == Value)
    return;
  FOldStyleLook = Value;
  // The owner is told without asking CanRepaint, since applying the old look is its own decision.
  // OnChangeStyle does not fire here.
  if (FOwner)
    FOwner->ApplyOldStyleLook(Value);
}

void TQBStyle::Assign(TPersistent *Source) {
  auto *other = qobject_cast<TQBStyle *>(Source);
  if (!other) {
    TPersistent::Assign(Source);
    return;
  }
  SetButtonStyle(other->FButtonStyle);
  // SetObjectStyle has no equality test, so assigning even an identical style fires OnChangeStyle
  // once.
  SetObjectStyle(other->FObjectStyle);
  SetTableStyle(other->FTableStyle);
  // Comes last, so the owner applies the old look with the other values already copied.
  SetOldStyleLook(other->FOldStyleLook);
}

void QBStyleTypes::TQBScriptFormat::Assign(TPersistent *Source) {
  if (auto *source = qobject_cast<QBStyleTypes::TQBScriptFormat *>(Source)) {
    // There is no owner or event to notify, so the fields are written directly.
    FKeywordsFormat = source->FKeywordsFormat;
    FFunctionsFormat = source->FFunctionsFormat;
    return;
  }
  TPersistent::Assign(Source);
}
