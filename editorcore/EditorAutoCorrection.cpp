/*
 * Holds the auto-correction dictionary as nested collections, substitutions that each own their
 * misprints, together with the spelling options. Initialising resets the options and, on a first
 * run, imports the built-in dictionary into the registry and reads the substitution names back
 * from there. Assigning copies contents into the existing objects, so the owned collections are
 * never swapped for another's. The replace list is derived from the collections on request.
 */
#include "editorcore/EditorAutoCorrection.h"

#include "foundation/localization/BaseVantixAppConsts.h"
#include "foundation/localization/VantixCommonFunx.h"
#include "platform/registry/Registry.h"
#include "platform/rtl/Streams.h"

#include <QFile>

QString EditorSettingsAppKeyPath() {
  TBaseVantixAppConsts *consts = GetAppConsts();
  if (!consts || !consts->Manager())
    return QString();
  return consts->Manager()->GetAppKeyPath();
}

QString EditorAutoCorrectionKeyPath() {
  const QString app = EditorSettingsAppKeyPath();
  // Stays empty without an application path, so callers can test for it instead of opening a key
  // relative to nothing.
  return app.isEmpty() ? QString() : app + QStringLiteral("\\Preferences\\Editor2\\AutoCorrection");
}

// ---------------------------------------------------------------------------

void TMisprint::Assign(TPersistent *Source) {
  if (auto *other = qobject_cast<TMisprint *>(Source)) {
    FName = other->FName;
    FIgnore = other->FIgnore;
    return;
  }
  TCollectionItem::Assign(Source);
}

// The item class given here is what makes the static casts in Add, Insert and GetItems valid.
TMisprints::TMisprints(QObject *parent) : TCollection(CollectionItemClassOf<TMisprint>(), parent) {}

void TMisprints::SetItems(int Index, TMisprint *Value) {
  // Copies Value's contents into the item already at Index; the collection does not take over
  // Value itself.
  TMisprint *item = GetItems(Index);
  if (item != Value)
    item->Assign(Value);
}

int TMisprints::IndexOf(const QString &Name) const {
  for (int i = 0; i < Count(); ++i)
    if (GetItems(i)->Name() == Name)
      return i;
  return -1;
}

// The misprints are a QObject child of the substitution and are destroyed with it.
TSubstitution::TSubstitution(TCollection *Collection)
    : TCollectionItem(Collection), FMisprints(new TMisprints(this)) {}

void TSubstitution::Assign(TPersistent *Source) {
  if (auto *other = qobject_cast<TSubstitution *>(Source)) {
    FName = other->FName;
    // Copied through the collection's own Assign, so the two substitutions do not share one
    // misprint collection.
    FMisprints->Assign(other->FMisprints);
    return;
  }
  TCollectionItem::Assign(Source);
}

TSubstitutions::TSubstitutions(QObject *parent)
    : TCollection(CollectionItemClassOf<TSubstitution>(), parent) {}

void TSubstitutions::SetItems(int Index, TSubstitution *Value) {
  TSubstitution *item = GetItems(Index);
  if (item != Value)
    item->Assign(Value);
}

int TSubstitutions::IndexOf(const QString &Name) const {
  const QString name = Name.toLower();
  for (int i = 0; i < Count(); ++i)
    if (GetItems(i)->Name().toLower() == name)
      return i;
  return -1;
}

void TSubstitutions::Init() {
  const QString app = EditorSettingsAppKeyPath();
  const QString key = EditorAutoCorrectionKeyPath();
  if (app.isEmpty())
    return;
  try {
    TRegistry reg;
    reg.SetRootKey(HKEY_CURRENT_USER);
    // Needs the application key to exist and the auto-correction key to be absent, so a stored
    // dictionary is not overwritten. Returning here also skips Load, and the collection stays as
    // it was.
    if (!reg.KeyExists(app) || reg.KeyExists(key))
      return;
    QFile resource(QStringLiteral(":/SUBSTITUTIONS"));
    if (!resource.open(QIODevice::ReadOnly))
      return;
    const QByteArray text = resource.readAll();
    if (text.isEmpty())
      return;
    {
      // one transaction for the few hundred keys; what a broken text wrote
      // before its fault is kept
      TRegistryTransaction transaction(reg);
      reg.DeleteKey(key);
      TBytesStream stream(text);
      // The import's exception is caught inside the transaction so that Commit still runs and
      // keeps the entries written before the fault.
      try {
        ImportRegistryText(stream, &reg);
      } catch (const Exception &) {
      }
      transaction.Commit();
    }
    // Runs after the transaction's block has ended, and reads back what was really stored.
    Load();
  } catch (const Exception &) {
    // a store that cannot be written keeps the dictionary it has
  }
}

void TSubstitutions::Load() {
  // Cleared before the path is checked, so without an application path the collection ends up
  // empty.
  Clear();
  const QString key = EditorAutoCorrectionKeyPath();
  if (key.isEmpty())
    return;
  TRegistry reg(KEY_READ);
  reg.SetRootKey(HKEY_CURRENT_USER);
  // Items are numbered from 0 without gaps, and the first missing number ends the reading: with
  // Item0, Item1 and Item3 stored, Item3 is not read.
  for (int n = 0;; ++n) {
    if (!reg.OpenKeyReadOnly(key + QStringLiteral("\\Substitutions\\Item%1").arg(n)))
      break;
    Add()->SetName(reg.ReadString(QStringLiteral("Name")));
  }
}

// ---------------------------------------------------------------------------

TEditorAutoCorrection::TEditorAutoCorrection(QObject *parent)
    : TPersistent(parent), FSubstitutions(new TSubstitutions(this)) {}

void TEditorAutoCorrection::Init() {
  // The same values as the member initialisers, so a used object returns to its defaults before
  // the dictionary is set up.
  FMaintainCase = true;
  FCaseConsistancy = false;
  FMode = scmdHighlight;
  FIgnoreCase = true;
  FSeparator = QStringLiteral("=");
  FSubstitutions->Init();
}

void TEditorAutoCorrection::Assign(TPersistent *Source) {
  auto *other = qobject_cast<TEditorAutoCorrection *>(Source);
  // A source of another type, or null, is ignored without passing it on to the base class.
  if (!other)
    return;
  FMaintainCase = other->FMaintainCase;
  FCaseConsistancy = other->FCaseConsistancy;
  FIgnoreCase = other->FIgnoreCase;
  FMode = other->FMode;
  FSeparator = other->FSeparator;
  FSubstitutions->Assign(other->FSubstitutions);
}

void TEditorAutoCorrection::FillList(TStrings *List) const {
  if (!List)
    return;
  List->BeginUpdate();
  try {
    List->Clear();
    for (int i = 0; i < FSubstitutions->Count(); ++i) {
      const TSubstitution *s = FSubstitutions->GetItems(i);
      const TMisprints *misprints = s->Misprints();
      // Tests all misprints, ignored ones included: a substitution whose misprints are all ignored
      // adds no line, not even its bare word.
      if (misprints->Count() == 0) {
        List->Add(s->Name());
        continue;
      }
      for (int j = 0; j < misprints->Count(); ++j) {
        const TMisprint *m = misprints->GetItems(j);
        if (!m->Ignore())
          List->Add(QStringLiteral("%1 %2 %3").arg(m->Name(), FSeparator, s->Name()));
      }
    }
    if (auto *sortable = qobject_cast<TStringList *>(List))
      sortable->Sort();
  } catch (...) {
    // EndUpdate has to match BeginUpdate on the failing path too, or the list would stay in its
    // updating state.
    List->EndUpdate();
    throw;
  }
  List->EndUpdate();
}

TSubstitution *TEditorAutoCorrection::GetSubstitution(int I) const {
  return I >= 0 && I < FSubstitutions->Count() ? FSubstitutions->GetItems(I) : nullptr;
}

void TEditorAutoCorrection::SetSubstitution(int I, TSubstitution *Value) {
  // Copies Value into the existing substitution; pointers obtained from GetSubstitution remain
  // valid.
  if (I >= 0 && I < FSubstitutions->Count())
    FSubstitutions->SetItems(I, Value);
}
