#include "foundation/storage/PropsStorage.h"

#include <QHash>

#include <algorithm>

// ---------------------------------------------------------------------------
// TPropInfoList

TPropInfoList::TPropInfoList(QObject *AObject, TTypeKinds Filter)
    : FList(GetPropInfos(AObject, Filter, true)) {}

TPropInfoList::~TPropInfoList() = default;

PPropInfo TPropInfoList::Find(const QString &AName) const {
  for (const TPropInfo &p : FList)
    if (p.Name().compare(AName, Qt::CaseInsensitive) == 0)
      return &p;
  return nullptr;
}

bool TPropInfoList::Contains(PPropInfo P) const {
  return P && std::any_of(FList.begin(), FList.end(), [P](const TPropInfo &q) { return q == *P; });
}

void TPropInfoList::Delete(int Index) {
  FList.removeAt(Index);
}

void TPropInfoList::Intersect(const TPropInfoList &List) {
  for (int i = Count() - 1; i >= 0; --i)
    if (!List.Contains(Get(i)))
      Delete(i);
}

// ---------------------------------------------------------------------------
// Global component lookup

namespace {
TFindGlobalComponentFunc &GlobalHook() {
  static TFindGlobalComponentFunc hook;
  return hook;
}

const QString kDelims = QStringLiteral(" ,[]");

bool IsStringKind(TTypeKind k) {
  return k == tkString || k == tkLString || k == tkWString || k == tkUString;
}

bool IsComponentType(const QMetaType &t) {
  for (const QMetaObject *mo = t.metaObject(); mo; mo = mo->superClass())
    if (mo == &TComponent::staticMetaObject || qstrcmp(mo->className(), "QWidget") == 0)
      return true;
  return false;
}

// The owner of a component: its parent; for a widget the top of its parents
// (the window it sits on).
QObject *ComponentOwner(const QObject *c) {
  if (!c->isWidgetType())
    return c->parent();
  QObject *top = c->parent();
  while (top && top->parent() && top->parent()->isWidgetType())
    top = top->parent();
  return top;
}

QString OwnerName(const QObject *owner) {
  if (!owner->objectName().isEmpty())
    return owner->objectName();
  QString cls = QString::fromLatin1(owner->metaObject()->className());
  if (cls.startsWith(QLatin1Char('T')) || cls.startsWith(QLatin1Char('t')))
    cls.remove(0, 1);
  return cls;
}

} // namespace

void SetFindGlobalComponentHook(TFindGlobalComponentFunc Hook) {
  GlobalHook() = std::move(Hook);
}

QObject *FindGlobalComponent(const QString &Name) {
  return GlobalHook() ? GlobalHook()(Name) : nullptr;
}

bool IsComponentObject(const QObject *Obj) {
  return Obj && (qobject_cast<const TComponent *>(Obj) || Obj->isWidgetType());
}

// ---------------------------------------------------------------------------
// TPropsStorage

TPropsStorage::TPropsStorage() = default;

TPropsStorage::~TPropsStorage() = default;

QString TPropsStorage::DoReadString(const QString &ASection, const QString &Item,
                                    const QString &Default) {
  return OnReadString ? OnReadString(ASection, Item, Default) : QString();
}

void TPropsStorage::DoWriteString(const QString &ASection, const QString &Item,
                                  const QString &Value) {
  if (OnWriteString)
    OnWriteString(ASection, Item, Value);
}

void TPropsStorage::DoEraseSection(const QString &ASection) {
  if (OnEraseSection)
    OnEraseSection(ASection);
}

QString TPropsStorage::ItemNameOf(const QString &APropName) const {
  return FPrefix + APropName;
}

TPropsStorage *TPropsStorage::CreateNestedStorage() {
  return new TPropsStorage();
}

QString TPropsStorage::PropertyText(PPropInfo P) {
  QObject *obj = FObject;
  switch (P->Kind()) {
  case tkInteger:
    return IntToStr(GetOrdProp(obj, *P));
  case tkInt64:
    return IntToStr(GetInt64Prop(obj, *P));
  case tkChar:
  case tkWChar: {
    const qint64 code = GetOrdProp(obj, *P);
    return code ? QString(QChar(char16_t(code))) : QString();
  }
  case tkEnumeration:
    return GetEnumName(*P, GetOrdProp(obj, *P));
  case tkFloat: {
    // A fixed point so that the text reads back in every locale.
    const int digits = P->FloatType() == TFloatType::ftSingle ? 7 : 15;
    return FloatToStrF(GetFloatProp(obj, *P), ffGeneral, digits, 0, TFormatSettings::Invariant());
  }
  case tkSet: {
    const qint64 mask = GetOrdProp(obj, *P);
    QStringList names;
    for (const TSetMember &m : SetMembers(*P))
      if (m.Ordinal <= 31 && (mask & (qint64(1) << m.Ordinal)))
        names << m.Name;
    return QLatin1Char('[') + names.join(QLatin1Char(',')) + QLatin1Char(']');
  }
  case tkString:
  case tkLString:
  case tkWString:
  case tkUString:
    return GetStrProp(obj, *P);
  case tkVariant:
    return GetVariantProp(obj, *P).toString();
  default:
    return QString();
  }
}

void TPropsStorage::StoreObjectProperties(QObject *Obj, const QString &APrefix) {
  std::unique_ptr<TPropsStorage> nested(CreateNestedStorage());
  nested->SetSection(FSection);
  nested->SetPrefix(APrefix);
  nested->SetAObject(Obj);
  nested->OnWriteString = OnWriteString;
  nested->OnEraseSection = OnEraseSection;
  nested->FOwner = FOwner;
  TPropInfoList list(Obj, PropsStorageKinds);
  for (int i = 0; i < list.Count(); ++i)
    nested->StoreAnyProperty(list.Get(i));
}

void TPropsStorage::LoadObjectProperties(QObject *Obj, const QString &APrefix) {
  std::unique_ptr<TPropsStorage> nested(CreateNestedStorage());
  nested->SetSection(FSection);
  nested->SetPrefix(APrefix);
  nested->SetAObject(Obj);
  nested->OnReadString = OnReadString;
  nested->FOwner = FOwner;
  TPropInfoList list(Obj, PropsStorageKinds);
  for (int i = 0; i < list.Count(); ++i)
    nested->LoadAnyProperty(list.Get(i));
}

QString TPropsStorage::StoreClassProperty(PPropInfo P) {
  QObject *obj = GetObjectProp(FObject, *P);
  if (!obj)
    return QStringLiteral("(null)");
  if (IsComponentObject(obj)) {
    QObject *owner = ComponentOwner(obj);
    if (owner && owner != FOwner)
      return OwnerName(owner) + QLatin1Char('.') + obj->objectName();
    return obj->objectName();
  }
  const QString name = P->Name();
  if (auto *strings = qobject_cast<TStrings *>(obj)) {
    const QString sect = Format(QStringLiteral("%s.%s"), {FSection, ItemNameOf(name)});
    DoEraseSection(sect);
    if (strings->Count() > 0) {
      DoWriteString(sect, QStringLiteral("Count"), IntToStr(strings->Count()));
      for (int i = 0; i < strings->Count(); ++i)
        DoWriteString(sect, Format(QStringLiteral("Item%d"), {i}), strings->Get(i));
    }
  } else if (auto *coll = qobject_cast<TCollection *>(obj)) {
    const QString prefixName = FPrefix + name;
    const QString sect = Format(QStringLiteral("%s.%s"), {FSection, prefixName});
    DoEraseSection(sect);
    DoWriteString(FSection, Format(QStringLiteral("%s.%s"), {prefixName, QStringLiteral("Count")}),
                  IntToStr(coll->Count()));
    for (int i = 0; i < coll->Count(); ++i) {
      std::unique_ptr<TPropsStorage> nested(CreateNestedStorage());
      nested->SetSection(sect);
      nested->SetPrefix(Format(QStringLiteral("Item%d"), {i}) + QLatin1Char('_'));
      nested->OnWriteString = OnWriteString;
      nested->OnEraseSection = OnEraseSection;
      nested->FOwner = FOwner;
      nested->StoreObjectProperties(coll->Items(i), nested->Prefix());
    }
  }
  StoreObjectProperties(obj, FPrefix + name);
  return QString();
}

void TPropsStorage::LoadClassProperty(const QString &S, PPropInfo P) {
  if (S.compare(QLatin1String("(null)"), Qt::CaseInsensitive) == 0) {
    SetObjectProp(FObject, *P, nullptr);
    return;
  }
  QObject *obj = GetObjectProp(FObject, *P);
  if (IsComponentType(P->PropType()) || IsComponentObject(obj)) {
    if (S.isEmpty())
      return;
    const int dot = S.indexOf(QLatin1Char('.'));
    QObject *owner = dot >= 0 ? FindGlobalComponent(S.left(dot)) : FOwner;
    if (!owner)
      return;
    SetObjectProp(FObject, *P, FindOwnedComponent(owner, dot >= 0 ? S.mid(dot + 1) : S));
    return;
  }
  if (!obj)
    return;
  const QString name = P->Name();
  if (auto *strings = qobject_cast<TStrings *>(obj)) {
    const QString sect = Format(QStringLiteral("%s.%s"), {FSection, ItemNameOf(name)});
    const int count =
        StrToIntDef(Trim(DoReadString(sect, QStringLiteral("Count"), QStringLiteral("0"))), 0);
    if (count > 0) {
      strings->BeginUpdate();
      try {
        strings->Clear();
        for (int i = 0; i < count; ++i)
          strings->Add(DoReadString(sect, Format(QStringLiteral("Item%d"), {i}), QString()));
      } catch (...) {
        strings->EndUpdate();
        throw;
      }
      strings->EndUpdate();
    }
  } else if (auto *coll = qobject_cast<TCollection *>(obj)) {
    const QString prefixName = FPrefix + name;
    const QString sect = Format(QStringLiteral("%s.%s"), {FSection, prefixName});
    const int current = coll->Count();
    const int count = StrToIntDef(
        Trim(DoReadString(FSection,
                          Format(QStringLiteral("%s.%s"), {prefixName, QStringLiteral("Count")}),
                          IntToStr(current))),
        current);
    coll->BeginUpdate();
    try {
      if (count != current) {
        coll->Clear();
        for (int i = 0; i < count; ++i)
          coll->Add();
      }
      for (int i = 0; i < coll->Count(); ++i) {
        std::unique_ptr<TPropsStorage> nested(CreateNestedStorage());
        nested->SetSection(sect);
        nested->SetPrefix(Format(QStringLiteral("Item%d"), {i}) + QLatin1Char('_'));
        nested->OnReadString = OnReadString;
        nested->FOwner = FOwner;
        nested->LoadObjectProperties(coll->Items(i), nested->Prefix());
      }
    } catch (...) {
      coll->EndUpdate();
      throw;
    }
    coll->EndUpdate();
  }
  LoadObjectProperties(obj, FPrefix + name);
}

void TPropsStorage::StoreAnyProperty(PPropInfo PropInfo) {
  if (!PropInfo || !FObject)
    return;
  const TTypeKind kind = PropInfo->Kind();
  if (kind == tkMethod || kind == tkUnknown)
    return;
  QString s = kind == tkClass ? StoreClassProperty(PropInfo) : PropertyText(PropInfo);
  s = Trim(s);
  if (!s.isEmpty() || IsStringKind(kind) || kind == tkChar || kind == tkWChar)
    DoWriteString(FSection, ItemNameOf(PropInfo->Name()), s);
}

void TPropsStorage::LoadAnyProperty(PPropInfo PropInfo) {
  if (!PropInfo || !FObject)
    return;
  const TTypeKind kind = PropInfo->Kind();
  QObject *obj = FObject;
  try {
    if (kind == tkMethod || kind == tkUnknown)
      return;
    const QString current = kind == tkClass ? QString() : Trim(PropertyText(PropInfo));
    if (kind == tkVariant && current.isEmpty()) {
      SetVariantProp(obj, *PropInfo, QVariant(QString()));
      return;
    }
    const bool readIt = !current.isEmpty() || IsStringKind(kind) || kind == tkChar ||
                        kind == tkWChar || kind == tkClass;
    if (!readIt)
      return;
    const QString s = Trim(DoReadString(FSection, ItemNameOf(PropInfo->Name()), current));
    switch (kind) {
    case tkInteger:
      SetOrdProp(obj, *PropInfo, StrToIntDef(s, 0));
      break;
    case tkInt64:
      SetInt64Prop(obj, *PropInfo, StrToInt64Def(s, 0));
      break;
    case tkChar:
    case tkWChar:
      if (!s.isEmpty())
        SetOrdProp(obj, *PropInfo, s.at(0).unicode());
      break;
    case tkEnumeration: {
      qint64 v;
      if (GetEnumValue(*PropInfo, s, v))
        SetOrdProp(obj, *PropInfo, v);
      break;
    }
    case tkFloat: {
      QString t = s;
      t.replace(QLatin1Char('.'), FormatSettings.DecimalSeparator);
      double v;
      if (TryStrToFloat(t, v, FormatSettings))
        SetFloatProp(obj, *PropInfo, v);
      break;
    }
    case tkSet: {
      qint64 mask = 0;
      const QList<TSetMember> members = SetMembers(*PropInfo);
      for (int i = 1; i <= CountWords(s, kDelims); ++i) {
        const QString word = GetNthWord(i, s, kDelims);
        for (const TSetMember &m : members)
          if (m.Ordinal <= 31 && m.Name.compare(word, Qt::CaseInsensitive) == 0)
            mask |= qint64(1) << m.Ordinal;
      }
      SetOrdProp(obj, *PropInfo, mask);
      break;
    }
    case tkString:
    case tkLString:
    case tkWString:
    case tkUString:
      SetStrProp(obj, *PropInfo, s);
      break;
    case tkVariant:
      SetVariantProp(obj, *PropInfo, QVariant(s));
      break;
    case tkClass:
      LoadClassProperty(s, PropInfo);
      break;
    default:
      break;
    }
  } catch (const std::exception &) {
    // the property keeps its value; the others still load
  }
}

void TPropsStorage::StoreProperties(TStrings *PropList) {
  TPropInfoList props(FObject, PropsStorageKinds);
  for (int i = 0; i < PropList->Count(); ++i)
    StoreAnyProperty(props.Find(PropList->Get(i)));
}

void TPropsStorage::LoadProperties(TStrings *PropList) {
  TPropInfoList props(FObject, PropsStorageKinds);
  for (int i = 0; i < PropList->Count(); ++i)
    LoadAnyProperty(props.Find(PropList->Get(i)));
}

bool TPropsStorage::CheckStoredList(TStrings *AStoredList) {
  for (int i = AStoredList->Count() - 1; i >= 0; --i) {
    const QString entry = AStoredList->Get(i);
    const int dot = entry.indexOf(QLatin1Char('.'));
    const QString comp = dot >= 0 ? Trim(entry.left(dot)) : QString();
    const QString prop = dot >= 0 ? Trim(entry.mid(dot + 1)) : QString();
    QObject *attached = AStoredList->Objects(i);
    if (comp.isEmpty() || prop.isEmpty() || !attached) {
      AStoredList->Delete(i);
      continue;
    }
    const QString fixed = attached->objectName() + QLatin1Char('.') + prop;
    if (fixed != entry) {
      AStoredList->Delete(i);
      AStoredList->InsertObject(i, fixed, attached);
    }
  }
  return true;
}

void TPropsStorage::RunStoredList(QObject *AOwner, TStrings *AStoredList, bool Store) {
  if (!AStoredList)
    return;
  CheckStoredList(AStoredList);
  QHash<QObject *, std::shared_ptr<TPropInfoList>> lists;
  FOwner = AOwner;
  const QPointer<QObject> savedObject = FObject;
  const QString savedPrefix = FPrefix;
  auto restore = [&] {
    FOwner = nullptr;
    FObject = savedObject;
    FPrefix = savedPrefix;
  };
  try {
    for (int i = 0; i < AStoredList->Count(); ++i) {
      QObject *comp = AStoredList->Objects(i);
      if (!comp)
        continue;
      auto &list = lists[comp];
      if (!list)
        list = std::make_shared<TPropInfoList>(comp, PropsStorageKinds);
      const QString entry = AStoredList->Get(i);
      const QString prop = Trim(entry.mid(entry.indexOf(QLatin1Char('.')) + 1));
      FObject = comp;
      FPrefix = comp->objectName() + QLatin1Char('_');
      PPropInfo p = list->Find(prop);
      if (!p)
        continue;
      if (Store)
        StoreAnyProperty(p);
      else
        LoadAnyProperty(p);
    }
  } catch (...) {
    restore();
    throw;
  }
  restore();
}

void TPropsStorage::StoreObjectsProps(QObject *AOwner, TStrings *AStoredList) {
  RunStoredList(AOwner, AStoredList, true);
}

void TPropsStorage::LoadObjectsProps(QObject *AOwner, TStrings *AStoredList) {
  RunStoredList(AOwner, AStoredList, false);
}
