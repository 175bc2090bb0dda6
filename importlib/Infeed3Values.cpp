// The values of an import run: the import row, the formats and the
// per-column value rules.

#include "importlib/Infeed3.h"

#include "importlib/InfeedLocale.h"

// ------------------------------------------------------------ TInfeedRow

TInfeedRow::TInfeedRow(TInfeed3 *Owner) : FOwner(Owner) {}

TInfeedRow::~TInfeedRow() = default;

TInfeedCol *TInfeedRow::Add(const QString &AName) {
  auto col = std::make_unique<TInfeedCol>();
  col->FName = AName.trimmed();
  col->FKey = AName;
  FColumns.Add(AName, col.get());
  FItems.push_back(std::move(col));
  return FItems.back().get();
}

TInfeedCol *TInfeedRow::Get(int Index) const {
  if (Index < 0 || Index >= Count())
    throw EListError(QStringLiteral("List index out of bounds (%1)").arg(Index));
  return FItems[static_cast<size_t>(Index)].get();
}

void TInfeedRow::Put(int Index, std::unique_ptr<TInfeedCol> Col) {
  TInfeedCol *old = Get(Index);
  // Keep the column table pointing at live columns.
  void *p = nullptr;
  if (FColumns.TryGetValue(old->FKey, p) && p == old)
    FColumns.Remove(old->FKey);
  if (Col && !FColumns.Contains(Col->FKey))
    FColumns.Add(Col->FKey, Col.get());
  FItems[static_cast<size_t>(Index)] = std::move(Col);
}

int TInfeedRow::IndexOf(const TInfeedCol *Col) const {
  for (size_t i = 0; i < FItems.size(); ++i)
    if (FItems[i].get() == Col)
      return static_cast<int>(i);
  return -1;
}

TInfeedCol *TInfeedRow::ColByName(const QString &Name) const {
  void *p = nullptr;
  return FColumns.TryGetValue(Name, p) ? static_cast<TInfeedCol *>(p) : nullptr;
}

void TInfeedRow::SetValue(const QString &AName, const QString &AValue, bool AIsBinary) {
  std::intptr_t index = -1;
  if (!FMapNameIdxHash.TryGetValue(AName, index))
    return;
  SetValueAt(int(index), AValue, AIsBinary);
}

void TInfeedRow::SetValueAt(int Index, const QString &AValue, bool AIsBinary) {
  if (Index < 0 || Index >= Count())
    return;
  TInfeedCol *col = FItems[static_cast<size_t>(Index)].get();
  if (AIsBinary && FOwner && FOwner->DecodeBase64Blobs()) {
    // One character per decoded byte, so that every byte reaches the field.
    col->FValue = QString::fromLatin1(QByteArray::fromBase64(AValue.toLatin1()));
    col->FHasExactBytes = true;
  } else {
    col->FValue = AValue;
    col->FHasExactBytes = false;
  }
  if (AIsBinary)
    col->FIsBinary = true;
}

void TInfeedRow::ClearValues() {
  for (auto &col : FItems) {
    col->FValue.clear();
    col->FHasExactBytes = false;
  }
}

void TInfeedRow::Delete(int Index) {
  TInfeedCol *col = Get(Index);
  void *p = nullptr;
  if (FColumns.TryGetValue(col->FKey, p) && p == col)
    FColumns.Remove(col->FKey);
  FItems.erase(FItems.begin() + Index);
}

void TInfeedRow::Clear() {
  FMapNameIdxHash.Clear();
  FColumns.Clear();
  FItems.clear();
}

// -------------------------------------------------------- TInfeedFormats

TInfeedFormats::TInfeedFormats()
    : FSettings(TInfeedFormatSettings::SystemDefault()), FBooleanTrue{LoadInfeedString(
                                                             InfeedMsg::BooleanTrue)},
      FBooleanFalse{LoadInfeedString(InfeedMsg::BooleanFalse)}, FNullValues{LoadInfeedString(
                                                                    InfeedMsg::NullValue)} {}

void TInfeedFormats::Assign(const TInfeedFormats &Source) {
  FSettings = Source.FSettings;
  FBooleanTrue = Source.FBooleanTrue;
  FBooleanFalse = Source.FBooleanFalse;
  FNullValues = Source.FNullValues;
}

// ---------------------------------------------------- TInfeedReplacement

QString TInfeedReplacement::DisplayName() const {
  return WideFormatText(QStringLiteral("%s - %s"), {FTextToFind, FReplaceWith});
}

void TInfeedReplacement::Assign(const TInfeedReplacement &Source) {
  FTextToFind = Source.FTextToFind;
  FReplaceWith = Source.FReplaceWith;
  FIgnoreCase = Source.FIgnoreCase;
}

TInfeedReplacement *TInfeedReplacements::Add() {
  FItems.push_back(std::make_unique<TInfeedReplacement>());
  return FItems.back().get();
}

TInfeedReplacement *TInfeedReplacements::Items(int Index) const {
  if (Index < 0 || Index >= Count())
    throw EListError(QStringLiteral("List index out of bounds (%1)").arg(Index));
  return FItems[static_cast<size_t>(Index)].get();
}

void TInfeedReplacements::Delete(int Index) {
  Items(Index);
  FItems.erase(FItems.begin() + Index);
}

bool TInfeedReplacements::ItemExists(const QString &TextToFind, const QString &ReplaceWith,
                                     bool IgnoreCase) const {
  for (const auto &item : FItems)
    if (item->TextToFind() == TextToFind && item->ReplaceWith() == ReplaceWith &&
        item->IgnoreCase() == IgnoreCase)
      return true;
  return false;
}

void TInfeedReplacements::Assign(const TInfeedReplacements &Source) {
  if (&Source == this)
    return;
  FItems.clear();
  for (const auto &item : Source.FItems)
    Add()->Assign(*item);
}

// ---------------------------------------------------- TInfeedFieldFormat

QString TInfeedFieldFormat::ScriptText() const {
  return FScript.isEmpty() ? QString()
                           : FScript.join(QStringLiteral("\r\n")) + QStringLiteral("\r\n");
}

void TInfeedFieldFormat::Assign(const TInfeedFieldFormat &Source) {
  if (&Source == this)
    return;
  FFieldName = Source.FFieldName;
  FGeneratorValue = Source.FGeneratorValue;
  FGeneratorStep = Source.FGeneratorStep;
  FConstantValue = Source.FConstantValue;
  FNullValue = Source.FNullValue;
  FDefaultValue = Source.FDefaultValue;
  FLeftQuote = Source.FLeftQuote;
  FRightQuote = Source.FRightQuote;
  FQuoteAction = Source.FQuoteAction;
  FCharCase = Source.FCharCase;
  FCharSet = Source.FCharSet;
  FReplacements.Assign(Source.FReplacements);
  FFunctions = Source.FFunctions;
  FScript = Source.FScript;
}

bool TInfeedFieldFormat::IsDefaultValues() const {
  return FGeneratorValue == 0 && FGeneratorStep == 0 && FConstantValue.isEmpty() &&
         FNullValue.isEmpty() && FDefaultValue.isEmpty() && FLeftQuote.isEmpty() &&
         FRightQuote.isEmpty() && FQuoteAction == qaNone && FCharCase == iccNone &&
         FCharSet == icsNone && FReplacements.Count() == 0 && FFunctions == ifNone &&
         ScriptText().isEmpty();
}

TInfeedFieldFormat *TInfeedFieldFormats::Add() {
  FItems.push_back(std::make_unique<TInfeedFieldFormat>());
  return FItems.back().get();
}

TInfeedFieldFormat *TInfeedFieldFormats::Items(int Index) const {
  if (Index < 0 || Index >= Count())
    throw EListError(QStringLiteral("List index out of bounds (%1)").arg(Index));
  return FItems[static_cast<size_t>(Index)].get();
}

void TInfeedFieldFormats::Delete(int Index) {
  Items(Index);
  FItems.erase(FItems.begin() + Index);
}

int TInfeedFieldFormats::IndexByName(const QString &FieldName) const {
  for (size_t i = 0; i < FItems.size(); ++i)
    if (FItems[i]->FieldName().compare(FieldName, Qt::CaseInsensitive) == 0)
      return static_cast<int>(i);
  return -1;
}

void TInfeedFieldFormats::Assign(const TInfeedFieldFormats &Source) {
  if (&Source == this)
    return;
  FItems.clear();
  for (const auto &item : Source.FItems)
    Add()->Assign(*item);
}

// ----------------------------------------------------- TInfeedGenerators

TInfeedGenerator *TInfeedGenerators::Add(const QString &Name, qint64 Step, qint64 Value) {
  auto gen = std::make_unique<TInfeedGenerator>();
  gen->Name = Name.trimmed();
  gen->Step = Step;
  gen->Value = Value;
  FItems.push_back(std::move(gen));
  return FItems.back().get();
}

void TInfeedGenerators::Delete(int Index) {
  FItems.erase(FItems.begin() + Index);
}

TInfeedGenerator *TInfeedGenerators::GenByName(const QString &Name) const {
  const QString name = Name.trimmed();
  for (const auto &gen : FItems)
    if (gen->Name.compare(name, Qt::CaseInsensitive) == 0)
      return gen.get();
  return nullptr;
}

qint64 TInfeedGenerators::GetNewValue(const QString &Name) {
  TInfeedGenerator *gen = GenByName(Name);
  if (!gen)
    return 0;
  if (gen->FirstRequest)
    gen->FirstRequest = false;
  else
    gen->Value += gen->Step;
  return gen->Value;
}
