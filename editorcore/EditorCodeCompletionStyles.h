#pragma once

#include "editorcore/EditorFontStyles.h"

#include "platform/rtl/Classes.h"

#include <QHash>
#include <QObject>
#include <QString>

// The styles of the completion list in a colour scheme: one per kind of
// entry (object kinds, SQL keywords 200, SQL functions 202, fields 203),
// identified by the kind's image index. A style says how the entries are
// drawn, whether the kind is offered at all and in which letter case its
// text is inserted.
namespace EditorCodeCompletionTypes {
Q_NAMESPACE
enum TEditorCodeCompletionCharCase { ccNormalCase, ccUpperCase, ccLowerCase };
Q_ENUM_NS(TEditorCodeCompletionCharCase)
} // namespace EditorCodeCompletionTypes

using namespace EditorCodeCompletionTypes;

class TEditorCodeCompletionStyle : public TCollectionItem {
  Q_OBJECT
  Q_PROPERTY(QString Name READ Name WRITE SetName)
  Q_PROPERTY(int ImageIndex READ ImageIndex WRITE SetImageIndex)
  Q_PROPERTY(bool Enabled READ Enabled WRITE SetEnabled)
  Q_PROPERTY(EditorCodeCompletionTypes::TEditorCodeCompletionCharCase CharCase READ CharCase WRITE
                 SetCharCase)
  Q_PROPERTY(bool IsBold READ IsBold WRITE SetIsBold)
  Q_PROPERTY(bool IsItalic READ IsItalic WRITE SetIsItalic)
  Q_PROPERTY(bool UseForegroundColor READ UseForegroundColor WRITE SetUseForegroundColor)
  Q_PROPERTY(QString ForegroundColor READ ForegroundColor WRITE SetForegroundColor)
  Q_PROPERTY(bool UseBackgroundColor READ UseBackgroundColor WRITE SetUseBackgroundColor)
  Q_PROPERTY(QString BackgroundColor READ BackgroundColor WRITE SetBackgroundColor)
  Q_PROPERTY(bool UseEffects READ UseEffects WRITE SetUseEffects)
  Q_PROPERTY(QString EffectsColor READ EffectsColor WRITE SetEffectsColor)
  Q_PROPERTY(EditorFontStyleTypes::TEditorFontEffectsType Effects READ Effects WRITE SetEffects)
public:
  explicit TEditorCodeCompletionStyle(TCollection *Collection = nullptr);

  // From an analyzer style (the older colour attributes): into the font
  // style; any other source is asked to assign itself.
  void Assign(TPersistent *Source) override;

  TEditorFontStyle *Style() const { return FStyle; }

  QString Name() const { return FName; }
  void SetName(const QString &Value) { FName = Value; }
  int ImageIndex() const { return FImageIndex; }
  void SetImageIndex(int Value);
  bool Enabled() const { return FEnabled; }
  void SetEnabled(bool Value) { FEnabled = Value; }
  TEditorCodeCompletionCharCase CharCase() const { return FCharCase; }
  void SetCharCase(TEditorCodeCompletionCharCase Value) { FCharCase = Value; }
  bool IsBold() const { return FStyle->IsBold(); }
  void SetIsBold(bool Value) { FStyle->SetIsBold(Value); }
  bool IsItalic() const { return FStyle->IsItalic(); }
  void SetIsItalic(bool Value) { FStyle->SetIsItalic(Value); }
  bool UseForegroundColor() const { return FStyle->UseForegroundColor(); }
  void SetUseForegroundColor(bool Value) { FStyle->SetUseForegroundColor(Value); }
  QString ForegroundColor() const { return FStyle->ForegroundColor(); }
  void SetForegroundColor(const QString &Value) { FStyle->SetForegroundColor(Value); }
  bool UseBackgroundColor() const { return FStyle->UseBackgroundColor(); }
  void SetUseBackgroundColor(bool Value) { FStyle->SetUseBackgroundColor(Value); }
  QString BackgroundColor() const { return FStyle->BackgroundColor(); }
  void SetBackgroundColor(const QString &Value) { FStyle->SetBackgroundColor(Value); }
  bool UseEffects() const { return FStyle->UseEffects(); }
  void SetUseEffects(bool Value) { FStyle->SetUseEffects(Value); }
  QString EffectsColor() const { return FStyle->EffectsColor(); }
  void SetEffectsColor(const QString &Value) { FStyle->SetEffectsColor(Value); }
  TEditorFontEffectsType Effects() const { return FStyle->Effects(); }
  void SetEffects(TEditorFontEffectsType Value) { FStyle->SetEffects(Value); }

protected:
  // To another completion style (everything), to a font style (the font
  // style) or to an analyzer style (display name, enabled flag, then the
  // font style).
  void AssignTo(TPersistent *Dest) override;
  QString GetDisplayName() const override { return FName; }

private:
  QString FName;
  int FImageIndex = 0;
  bool FEnabled = true;
  TEditorCodeCompletionCharCase FCharCase = ccNormalCase;
  TEditorFontStyle *FStyle;
};

class TEditorCodeCompletionStyles : public TCollection {
  Q_OBJECT
public:
  explicit TEditorCodeCompletionStyles(QObject *parent = nullptr);

  TEditorCodeCompletionStyle *Add() {
    return static_cast<TEditorCodeCompletionStyle *>(TCollection::Add());
  }
  TEditorCodeCompletionStyle *GetItems(int Index) const {
    return static_cast<TEditorCodeCompletionStyle *>(Items(Index));
  }
  // The style of an image index; nullptr when none has it. Of two styles
  // with one index (only a hand-edited store has them) the first wins.
  TEditorCodeCompletionStyle *FindByImageIndex(int ImageIndex);
  // Appends a copy of every style of Source whose image index this
  // collection lacks, in Source's order.
  void AddByImageIndex(TEditorCodeCompletionStyles *Source);
  // The lookup map is rebuilt at the next FindByImageIndex.
  void InvalidateImageIndexMap() { FIsImageIndexMapUpdated = false; }

protected:
  void Notify(TCollectionItem *Item, TCollectionNotification Action) override;

private:
  QHash<int, TEditorCodeCompletionStyle *> FImageIndexMap;
  bool FIsImageIndexMapUpdated = false;
};
