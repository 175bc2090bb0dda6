/*
 * Walks the published properties of an object and moves each value between the object and INI
 * text. Load and Save open the file and hand over to ReadFromIniObject and WriteToIniObject, which
 * also accept an INI object held by the caller. ReadObject and WriteObject go through the
 * properties, ReadProperty and WriteProperty convert one value by its kind, and ReadNested and
 * WriteNested recurse into child objects and collection items. The recursion shares FSuffix, the
 * path below FSection, so code that extends it must put it back before it returns or throws.
 */
#include "foundation/storage/IniStorage.h"

#include "foundation/storage/MovableCollection.h"

QString IniFloatToStr(double Value) {
  return FloatToStrF(Value, ffGeneral, 15, 0, TFormatSettings::Invariant());
}

// The fixed form is tried first, so text with a point reads alike in every locale; "1,5" fails
// there and is read by the second call where FormatSettings has a decimal comma.
bool IniTryStrToFloat(const QString &S, double &Value) {
  return TryStrToFloat(S, Value, TFormatSettings::Invariant()) ||
         TryStrToFloat(S, Value, FormatSettings);
}

namespace {

// The INI reader trims values and strips one pair of enclosing quotes; a
// value that would lose characters that way is enclosed in double quotes.
QString IniSafeValue(const QString &v) {
  if (v.isEmpty())
    return v;
  const QChar first = v.at(0), last = v.at(v.size() - 1);
  // A value of "a" with its quotes is written as ""a"", and stripping one pair gives "a" back. A
  // lone quote character also counts as quoted, being both first and last.
  const bool quoted = (first == QLatin1Char('"') || first == QLatin1Char('\'')) && last == first;
  if (quoted || first <= QLatin1Char(' ') || last <= QLatin1Char(' '))
    return QLatin1Char('"') + v + QLatin1Char('"');
  return v;
}

// Accepts "Item" in any letter case followed by at least one digit and nothing else: "item12"
// passes, "Item" and "Items1" do not. This keeps the collection's own properties, stored in the
// same section, from being taken for items.
bool IsItemIdent(const QString &ident) {
  if (ident.size() < 5 || ident.left(4).compare(QLatin1String("Item"), Qt::CaseInsensitive) != 0)
    return false;
  for (int i = 4; i < ident.size(); ++i)
    if (!ident.at(i).isDigit())
      return false;
  return true;
}

} // namespace

TIniStorage::TIniStorage() : FLockList(std::make_unique<TStringList>()) {}

TIniStorage::~TIniStorage() = default;

// With FSection "Main", the first item of a collection property Grid gives "Main\Grid\Item0"; for
// the source itself FSuffix is empty.
QString TIniStorage::CurrentSection() const {
  return FSection + FSuffix;
}

bool TIniStorage::Locked(const QString &Name) const {
  return FLockList->IndexOf(Name) >= 0;
}

void TIniStorage::Load() {
  if (!FSource)
    return;
  TMemIniFile ini(FFileName);
  ReadFromIniObject(&ini);
}

void TIniStorage::Save() {
  if (!FSource)
    return;
  // The constructor loads the existing file, so sections this object does not write are still
  // there when UpdateFile rewrites it.
  TMemIniFile ini(FFileName, TEncoding::UTF8());
  ini.SetEncoding(TEncoding::UTF8());
  WriteToIniObject(&ini);
}

void TIniStorage::ReadFromIniObject(TCustomIniFile *IniObj) {
  if (!FSource || !IniObj)
    return;
  // Only a file that holds the section (or one below it) is loaded; a name
  // that merely contains the section name is another section.
  TStringList sections;
  IniObj->ReadSections(&sections);
  const QString nested = FSection + QLatin1Char('\\');
  bool present = false;
  for (int i = 0; i < sections.Count() && !present; ++i) {
    const QString s = sections.Get(i);
    present =
        s.compare(FSection, Qt::CaseInsensitive) == 0 || s.startsWith(nested, Qt::CaseInsensitive);
  }
  if (!present)
    return;
  FSuffix.clear();
  try {
    ReadObject(IniObj, FSource);
  } catch (...) {
    FSuffix.clear();
    throw;
  }
  FSuffix.clear();
}

void TIniStorage::WriteToIniObject(TCustomIniFile *IniObj) {
  if (!FSource || !IniObj)
    return;
  FSuffix.clear();
  try {
    WriteObject(IniObj, FSource);
  } catch (...) {
    FSuffix.clear();
    throw;
  }
  FSuffix.clear();
  // Reached only after the whole object was written; an exception leaves through the catch block
  // without this flush.
  IniObj->UpdateFile();
}

void TIniStorage::WriteNested(TCustomIniFile *Ini, QObject *Obj, const QString &Name) {
  const QString keep = FSuffix;
  FSuffix += QLatin1Char('\\') + Name;
  try {
    // Idents of items deleted since the last save must go, because ReadObject creates an item for
    // every ItemN ident it finds.
    if (qobject_cast<TCollection *>(Obj))
      Ini->EraseSection(CurrentSection());
    WriteObject(Ini, Obj);
  } catch (...) {
    FSuffix = keep;
    throw;
  }
  FSuffix = keep;
}

void TIniStorage::ReadNested(TCustomIniFile *Ini, QObject *Obj, const QString &Name) {
  const QString keep = FSuffix;
  FSuffix += QLatin1Char('\\') + Name;
  try {
    ReadObject(Ini, Obj);
  } catch (...) {
    FSuffix = keep;
    throw;
  }
  FSuffix = keep;
}

void TIniStorage::WriteObject(TCustomIniFile *Ini, QObject *Obj) {
  for (const TPropInfo &p : GetPropInfos(Obj)) {
    if (!FTypeKinds.Contains(p.Kind()))
      continue;
    bool accept = true;
    if (OnSaveProperty)
      OnSaveProperty(Obj, p.Name(), accept);
    // Names are compared without their path, so a locked name is skipped at every nesting depth.
    if (!accept || Locked(p.Name()))
      continue;
    WriteProperty(Ini, Obj, p);
  }
  if (auto *coll = qobject_cast<TCollection *>(Obj)) {
    const QString sect = CurrentSection();
    for (int i = 0; i < coll->Count(); ++i) {
      const QString ident = QStringLiteral("Item%1").arg(i);
      // The value repeats the item's section path for people reading the file; ReadObject uses
      // only the ident.
      Ini->WriteString(sect, ident, sect + QLatin1Char('\\') + ident);
      WriteNested(Ini, coll->Items(i), ident);
    }
  }
}

void TIniStorage::WriteProperty(TCustomIniFile *Ini, QObject *Obj, const TPropInfo &P) {
  const QString sect = CurrentSection();
  const QString name = P.Name();
  switch (P.Kind()) {
  case tkInteger:
  case tkChar:
  case tkWChar:
    Ini->WriteString(sect, name, IntToStr(GetOrdProp(Obj, P)));
    break;
  case tkEnumeration:
    if (P.IsBoolean() && FBoolAsInt)
      Ini->WriteString(sect, name, GetOrdProp(Obj, P) ? QStringLiteral("1") : QStringLiteral("0"));
    else
      Ini->WriteString(sect, name, GetEnumName(P, GetOrdProp(Obj, P)));
    break;
  case tkFloat:
    Ini->WriteString(sect, name, IniFloatToStr(GetFloatProp(Obj, P)));
    break;
  case tkString:
  case tkLString:
  case tkWString:
  case tkUString: {
    QString text = GetStrProp(Obj, P);
    if (OnSaveString)
      OnSaveString(Obj, name, text);
    if (!text.isEmpty() || FSaveEmpty)
      Ini->WriteString(sect, name, IniSafeValue(text));
    break;
  }
  case tkSet: {
    const qint64 mask = GetOrdProp(Obj, P) & 0xFFFFFFFFll;
    if (mask != 0 || FSaveEmpty)
      Ini->WriteString(sect, name, IntToStr(mask));
    break;
  }
  case tkMethod: {
    const TMethod m = GetMethodProp(Obj, P);
    // A handler is stored as its method name, and only when its object publishes that method,
    // since reading has to find it again by name.
    const QString text = m.IsAssigned() && HasPublishedMethod(m.Data, m.Code) ? m.Code : QString();
    if (!text.isEmpty() || FSaveEmpty)
      Ini->WriteString(sect, name, text);
    break;
  }
  case tkVariant:
    Ini->WriteString(sect, name, IniSafeValue(GetVariantProp(Obj, P).toString()));
    break;
  case tkClass: {
    QObject *child = GetObjectProp(Obj, P);
    if (!child)
      break;
    if (auto *strings = qobject_cast<TStrings *>(child)) {
      // The comma text of the lines "a b" and "c d" is "a b","c d", which begins and ends with a
      // quote; without IniSafeValue the reader would strip those two and break the list.
      if (strings->Count() > 0 || FSaveEmpty)
        Ini->WriteString(sect, name, IniSafeValue(strings->CommaText()));
      break;
    }
    WriteNested(Ini, child, name);
    break;
  }
  default:
    break;
  }
}

void TIniStorage::ReadObject(TCustomIniFile *Ini, QObject *Obj) {
  auto *coll = qobject_cast<TCollection *>(Obj);
  for (const TPropInfo &p : GetPropInfos(Obj)) {
    if (!FTypeKinds.Contains(p.Kind()))
      continue;
    bool accept = true;
    if (OnLoadProperty)
      OnLoadProperty(Obj, p.Name(), accept);
    if (!accept || Locked(p.Name()))
      continue;
    ReadProperty(Ini, Obj, p);
  }
  if (coll) {
    const QString sect = CurrentSection();
    coll->BeginUpdate();
    try {
      // The stored items replace the present ones, so a collection whose section is missing ends
      // up empty.
      coll->Clear();
      TStringList idents;
      Ini->ReadSection(sect, &idents);
      auto *movable = qobject_cast<TMovableCollection *>(coll);
      for (int i = 0; i < idents.Count(); ++i) {
        const QString ident = idents.Get(i);
        if (!IsItemIdent(ident))
          continue;
        // Inserting at Count appends, so the items follow the order of the idents in the section;
        // the number in the ident is not used.
        TCollectionItem *item = movable ? movable->Insert(movable->Count()) : coll->Add();
        ReadNested(Ini, item, ident);
      }
    } catch (...) {
      coll->EndUpdate();
      throw;
    }
    coll->EndUpdate();
  }
}

void TIniStorage::ReadProperty(TCustomIniFile *Ini, QObject *Obj, const TPropInfo &P) {
  const QString sect = CurrentSection();
  const QString name = P.Name();
  const TTypeKind kind = P.Kind();
  // Must come before the ValueExists test: a nested object has a section of its own and no ident
  // in this one.
  if (kind == tkClass) {
    QObject *child = GetObjectProp(Obj, P);
    if (!child)
      return;
    if (auto *strings = qobject_cast<TStrings *>(child)) {
      // a missing ident empties the list
      strings->SetCommaText(Ini->ReadString(sect, name, QString()));
      return;
    }
    ReadNested(Ini, child, name);
    return;
  }
  // An absent ident leaves the property as it is, whereas unreadable text for a number below sets
  // it to zero.
  if (!Ini->ValueExists(sect, name))
    return;
  const QString text = Ini->ReadString(sect, name, QString());
  switch (kind) {
  case tkInteger:
  case tkChar:
  case tkWChar:
    SetOrdProp(Obj, P, StrToIntDef(text, 0));
    break;
  case tkEnumeration: {
    if (P.IsBoolean() && FBoolAsInt) {
      int v;
      // Any non-zero number means true. Text that is no number leaves the property alone, so a
      // file should be read with the FBoolAsInt setting it was written with.
      if (TryStrToInt(text, v))
        SetOrdProp(Obj, P, v != 0);
      break;
    }
    qint64 v;
    int number;
    // The name is tried first; a number is taken only if valueToKey finds a member with that
    // value, so stray numbers never reach the property.
    if (GetEnumValue(P, text, v))
      SetOrdProp(Obj, P, v);
    else if (FReadEnumNumbers && !P.IsBoolean() && TryStrToInt(text, number) &&
             P.EnumType().valueToKey(number))
      SetOrdProp(Obj, P, number);
    break;
  }
  case tkFloat: {
    double v;
    SetFloatProp(Obj, P, IniTryStrToFloat(text, v) ? v : 0.0);
    break;
  }
  case tkString:
  case tkLString:
  case tkWString:
  case tkUString: {
    QString value = text;
    if (OnLoadString)
      OnLoadString(Obj, name, value);
    SetStrProp(Obj, P, value);
    break;
  }
  case tkSet:
    SetOrdProp(Obj, P, StrToIntDef(text, 0) & 0xFFFFFFFFll);
    break;
  case tkMethod: {
    // The file holds no object, only a method name, so the name is looked up in the object of the
    // handler now assigned. Without one the stored name is ignored; a name that object does not
    // publish clears the handler.
    const TMethod current = GetMethodProp(Obj, P);
    if (text.isEmpty())
      SetMethodProp(Obj, P, TMethod());
    else if (current.Data)
      SetMethodProp(
          Obj, P, HasPublishedMethod(current.Data, text) ? TMethod{current.Data, text} : TMethod());
    break;
  }
  case tkVariant:
    // The variant comes back as a string, whatever type it held when written.
    SetVariantProp(Obj, P, QVariant(text));
    break;
  default:
    break;
  }
}
