/*
 * Records the built-in texts of a component tree, replaces them with those of the active language
 * and puts them back when no language is active. A text is identified by a key made of component
 * names and a property path, such as "Frame1.Button1.Caption". Collect builds these keys for
 * recording and saving, and ResolveKey turns them back into an object and a property. Recording
 * has to happen before the first translation is applied, because LocalizeAs goes through the
 * recorded lines only. Reading and writing the properties themselves is left to an exchangeable
 * accessor.
 */
#include "foundation/localization/QFormLocalizer.h"

#include "foundation/localization/QLocalizeUtils.h"
#include "platform/rtl/Classes.h"

#include <QMetaProperty>
#include <QMutex>
#include <QVariant>

namespace {
const char *const kFrameProperty = "tessalyLocalizerFrame";

// Created on first use, so static objects elsewhere can ask for it during start-up. The accessor
// below must only be touched with this mutex held.
QMutex &accessorMutex() {
  static QMutex mutex;
  return mutex;
}
std::shared_ptr<TQPropertyAccessor> &defaultAccessor() {
  static std::shared_ptr<TQPropertyAccessor> accessor = std::make_shared<TQPropertyAccessor>();
  return accessor;
}

bool IsComponentName(const QString &name) {
  // Qt gives some of its internal child objects names that start with "qt_"; they carry no texts
  // of the form.
  return !name.isEmpty() && !name.startsWith(QLatin1String("qt_"));
}

// Finds declared properties only, with exact case; dynamic properties are not seen. An unknown
// name gives an invalid QMetaProperty, which callers must test for.
QMetaProperty FindProperty(QObject *obj, const QString &name) {
  const QMetaObject *meta = obj->metaObject();
  const int index = meta->indexOfProperty(name.toLatin1().constData());
  return index < 0 ? QMetaProperty() : meta->property(index);
}

QObject *ObjectOf(const QVariant &v) {
  return v.metaType().flags().testFlag(QMetaType::PointerToQObject) ? v.value<QObject *>()
                                                                    : nullptr;
}

// Splits at the first dot: "Columns.Title.Caption" gives "Columns" with the rest "Title.Caption",
// and "Caption" gives itself with an empty rest.
QString Head(const QString &path, QString &rest) {
  const qsizetype dot = path.indexOf(QLatin1Char('.'));
  rest = dot < 0 ? QString() : path.mid(dot + 1);
  return dot < 0 ? path : path.left(dot);
}

bool ContainsCI(const QStringList &list, const QString &s) {
  return list.contains(s, Qt::CaseInsensitive);
}
} // namespace

// --- TQPropertyAccessor ----------------------------------------------------

TQPropertyAccessor::~TQPropertyAccessor() = default;

// A frame has names of its own, so the same component name may occur inside it and outside. An
// object with its own form localizer counts as one even when MarkAsFrame was called with false.
bool TQPropertyAccessor::IsFrame(QObject *obj) {
  if (!obj)
    return false;
  if (obj->property(kFrameProperty).toBool())
    return true;
  return obj->findChild<TQFormLocalizer *>(QString(), Qt::FindDirectChildrenOnly) != nullptr;
}

bool TQPropertyAccessor::IsHidden(QObject *) {
  return false;
}

// Goes depth first through the children, parents before their children. Unnamed objects are not
// listed but are still searched, so a button on an unnamed panel is found.
QList<QObject *> TQPropertyAccessor::HeldComponents(QObject *owner) {
  QList<QObject *> result;
  std::function<void(QObject *)> walk = [&](QObject *parent) {
    for (QObject *child : parent->children()) {
      if (qobject_cast<TQCustomLocalizer *>(child))
        continue;
      if (IsComponentName(child->objectName()))
        result.append(child);
      // A frame is listed itself, but its contents are left out; Walk fetches them with a separate
      // call.
      if (!IsFrame(child))
        walk(child);
    }
  };
  if (owner)
    walk(owner);
  return result;
}

// When a name occurs twice, the first one in walking order wins.
QObject *TQPropertyAccessor::FindHeld(QObject *owner, const QString &name) {
  for (QObject *c : HeldComponents(owner))
    if (c->objectName().compare(name, Qt::CaseInsensitive) == 0)
      return c;
  return nullptr;
}

QObject *TQPropertyAccessor::ObjectProperty(QObject *obj, const QString &name) {
  const QMetaProperty p = FindProperty(obj, name);
  return p.isValid() ? ObjectOf(p.read(obj)) : nullptr;
}

// The result tells whether the first property of the path exists and is stored, not whether there
// is a text: an unsupported type also returns true, with the value empty.
bool TQPropertyAccessor::ReadText(QObject *obj, const QString &path, QString &value) {
  value.clear();
  QString rest;
  const QString head = Head(path, rest);
  const QMetaProperty p = FindProperty(obj, head);
  if (!p.isValid() || !p.isStored())
    return false;
  const QVariant v = p.read(obj);
  if (v.metaType().id() == QMetaType::QString) {
    // A plain string has no parts, so a path that goes on after it yields no text.
    if (rest.isEmpty())
      value = v.toString();
    return true;
  }
  if (v.metaType().id() == QMetaType::QStringList) {
    value = StringsToCommaText(v.toStringList());
    return true;
  }
  if (QObject *sub = ObjectOf(v)) {
    if (auto *strings = qobject_cast<TStrings *>(sub)) {
      value = strings->CommaText();
      return true;
    }
    if (auto *collection = qobject_cast<TCollection *>(sub)) {
      // The values of the items' property named by the rest of the path.
      QStringList items;
      for (TCollectionItem *item : *collection) {
        const QMetaProperty ip = FindProperty(item, rest);
        if (ip.isValid() && ip.read(item).metaType().id() == QMetaType::QString)
          items.append(ip.read(item).toString());
      }
      // Three items titled A, B and C with the path "Columns.Title" give one comma text with the
      // three entries. Items without such a string property add no entry.
      value = StringsToCommaText(items);
      return true;
    }
    return rest.isEmpty() ? true : ReadText(sub, rest, value);
  }
  return true;
}

// Reads the property first, because its current type decides how the text is split up and written.
// An unknown property is ignored.
void TQPropertyAccessor::WriteText(QObject *obj, const QString &path, const QString &value,
                                   bool saveEmpty) {
  QString rest;
  const QString head = Head(path, rest);
  const QMetaProperty p = FindProperty(obj, head);
  if (!p.isValid())
    return;
  const QVariant v = p.read(obj);
  if (QObject *sub = ObjectOf(v)) {
    if (auto *strings = qobject_cast<TStrings *>(sub)) {
      strings->SetCommaText(NormalizeCommaList(value));
    } else if (auto *collection = qobject_cast<TCollection *>(sub)) {
      const QStringList entries = CommaTextToStrings(NormalizeCommaList(value));
      QString further;
      const QString itemProp = Head(rest, further);
      // Entries belong to items by position. With three items and two entries the third item keeps
      // its text, and surplus entries are ignored.
      for (int i = 0; i < collection->Count() && i < entries.size(); ++i) {
        TCollectionItem *item = collection->Items(i);
        const QMetaProperty ip = FindProperty(item, itemProp);
        if (!ip.isValid())
          continue;
        const QVariant iv = ip.read(item);
        if (QObject *inner = ObjectOf(iv); inner && !further.isEmpty()) {
          WriteText(inner, further, entries.at(i), saveEmpty);
        } else if (iv.metaType().id() == QMetaType::QString) {
          // An empty text is left empty unless saveEmpty is set, matching Collect, which skips
          // blank texts under the same option.
          if (iv.toString().isEmpty() && !saveEmpty)
            continue;
          ip.write(item, entries.at(i));
        }
      }
    } else if (!rest.isEmpty())
      WriteText(sub, rest, value, saveEmpty);
    return;
  }
  if (v.metaType().id() == QMetaType::QStringList) {
    p.write(obj, CommaTextToStrings(NormalizeCommaList(value)));
    return;
  }
  if (v.metaType().id() == QMetaType::QString && rest.isEmpty()) {
    if (v.toString().isEmpty() && !saveEmpty)
      return;
    p.write(obj, value);
  }
}

void TQPropertyAccessor::ApplyFonts(QObject *obj, quint8 charSet, TQBiDiMode biDiMode) {
  // Objects that publish these settings as properties take them.
  const QMetaProperty charSetProp = FindProperty(obj, QStringLiteral("FontCharSet"));
  if (charSetProp.isValid() && charSetProp.isWritable()) {
    charSetProp.write(obj, static_cast<int>(charSet));
    const QMetaProperty parentFont = FindProperty(obj, QStringLiteral("ParentFont"));
    if (parentFont.isValid() && parentFont.isWritable())
      parentFont.write(obj, false);
  }
  const QMetaProperty biDi = FindProperty(obj, QStringLiteral("BiDiMode"));
  if (biDi.isValid() && biDi.isWritable()) {
    biDi.write(obj, static_cast<int>(biDiMode));
    const QMetaProperty parentBiDi = FindProperty(obj, QStringLiteral("ParentBiDiMode"));
    if (parentBiDi.isValid() && parentBiDi.isWritable())
      parentBiDi.write(obj, false);
  }
}

void MarkAsFrame(QObject *obj, bool frame) {
  if (obj)
    obj->setProperty(kFrameProperty, frame);
}

std::shared_ptr<TQPropertyAccessor> GetDefaultPropertyAccessor() {
  QMutexLocker locker(&accessorMutex());
  return defaultAccessor();
}

void SetDefaultPropertyAccessor(std::shared_ptr<TQPropertyAccessor> accessor) {
  QMutexLocker locker(&accessorMutex());
  // Null brings back a plain accessor. Localizers that already exist share ownership of the
  // earlier one and go on using it.
  defaultAccessor() = accessor ? std::move(accessor) : std::make_shared<TQPropertyAccessor>();
}

// --- TQFormLocalizer -------------------------------------------------------

QObject *TQFormLocalizer::CheckOwner(QObject *owner) {
  // Runs before the base constructor, so a missing owner or a second form localizer is refused
  // before the new object becomes a child.
  if (!owner)
    throw EQLocalError(SQLOwnerNotSpecified);
  if (owner->findChild<TQFormLocalizer *>(QString(), Qt::FindDirectChildrenOnly))
    throw EQLocalError(
        Format(SQLAlreadyContains, {owner->objectName(), QStringLiteral("TQFormLocalizer")}));
  return owner;
}

TQFormLocalizer::TQFormLocalizer(QObject *owner)
    : TQCustomLocalizer(CheckOwner(owner)), FPropNames{QStringLiteral("Caption"),
                                                       QStringLiteral("Hint")},
      FAccessor(GetDefaultPropertyAccessor()) {}

TQFormLocalizer::~TQFormLocalizer() {
  // Set before the members are destroyed, so that a late LocalizeAs returns at once.
  SetDestroying();
}

void TQFormLocalizer::SetAccessor(std::shared_ptr<TQPropertyAccessor> accessor) {
  // Never leaves the pointer null, as the other methods use it unchecked.
  FAccessor = accessor ? std::move(accessor) : GetDefaultPropertyAccessor();
}

bool TQFormLocalizer::IsExcludedPath(const QString &path) const {
  // Compares whole paths without regard to case: excluding "Button1" does not exclude
  // "Frame1.Button1".
  return ContainsCI(FExcluded, path);
}

// Skips ordinary containers up to the next frame or the root. Null means that the component is not
// below the owner.
QObject *TQFormLocalizer::OwnerOf(QObject *component) {
  QObject *root = Owner();
  for (QObject *p = component->parent(); p; p = p->parent()) {
    if (p == root || FAccessor->IsFrame(p))
      return p;
  }
  return nullptr;
}

// For Button1 on Panel1 inside Frame1 the path is "Frame1.Button1", since Panel1 is no frame. One
// unnamed link makes the whole path empty, because the key could not be found again.
QString TQFormLocalizer::ComponentPath(QObject *component) {
  QObject *root = Owner();
  if (component == root)
    return root->objectName();
  QStringList names;
  QObject *c = component;
  while (c && c != root) {
    if (c->objectName().isEmpty())
      return QString();
    names.prepend(c->objectName());
    c = OwnerOf(c);
  }
  if (!c)
    return QString(); // not held by the owner
  return names.join(QLatin1Char('.'));
}

// The owner's properties stand alone, as "Caption"; those of others follow their path. An empty
// key means that the text cannot be addressed, and Collect skips it.
QString TQFormLocalizer::PropertyKey(QObject *obj, const QString &propPath) {
  if (propPath.trimmed().isEmpty())
    return QString();
  if (obj == Owner())
    return propPath;
  const QString path = ComponentPath(obj);
  return path.isEmpty() ? QString() : path + QLatin1Char('.') + propPath;
}

void TQFormLocalizer::Walk(QObject *owner, const std::function<bool(QObject *)> &visit,
                           bool skipExcluded) {
  // True only for the outermost call, so a frame is visited once, as a component of its parent. A
  // false answer for the owner ends the walk; for other components it is not looked at.
  if (owner == Owner()) {
    if (!FAccessor->IsHidden(owner) && !(skipExcluded && IsExcludedPath(owner->objectName())))
      if (!visit(owner))
        return;
  }
  for (QObject *c : FAccessor->HeldComponents(owner)) {
    const bool excluded = skipExcluded && IsExcludedPath(ComponentPath(c));
    if (!excluded && !FAccessor->IsHidden(c))
      visit(c);
    // Excluding or hiding a frame skips the frame itself, but its contents are still visited and
    // tested by their own paths.
    if ((FSaveOptions & soIncludeFrames) && FAccessor->IsFrame(c))
      Walk(c, visit, skipExcluded);
  }
}

// Reads one text and records or saves it under one key. With the dependency
// "Caption=Action.Caption" and equal texts, the key is that of the action, so controls sharing an
// action share one entry. When the texts differ, the control keeps its own key. Returns false only
// when the saving handler refuses.
bool TQFormLocalizer::Collect(QObject *component, const QString &name, TCollectMode mode,
                              const QString &section) {
  QString v0;
  FAccessor->ReadText(component, name, v0);
  QObject *target = component;
  QString targetName = name;
  bool redirected = false;

  // Follow the dependency chain (a name met twice cancels the redirection).
  if (IndexOfName(FDependencies, name) >= 0) {
    QStringList seen{name};
    QString end = name;
    bool loop = false;
    for (;;) {
      const int i = IndexOfName(FDependencies, end);
      if (i < 0)
        break;
      end = ValueOfLine(FDependencies.at(i));
      // "Caption=Hint" together with "Hint=Caption" would go round forever; meeting a name again
      // ends the search without redirection.
      if (ContainsCI(seen, end)) {
        loop = true;
        break;
      }
      seen.append(end);
    }
    if (!loop && end.compare(name, Qt::CaseInsensitive) != 0) {
      QStringList parts = end.split(QLatin1Char('.'));
      const QString last = parts.takeLast();
      QObject *o = component;
      for (const QString &part : parts) {
        // Each part but the last has to name an object property that is set. A control without an
        // action therefore falls back to its own text.
        o = o ? FAccessor->ObjectProperty(o, part) : nullptr;
        if (!o)
          break;
      }
      if (o && !parts.isEmpty()) {
        target = o;
        targetName = last;
        redirected = true;
      }
    }
  }
  QString v1 = v0;
  if (redirected)
    FAccessor->ReadText(target, targetName, v1);

  QObject *chosen = target;
  QString chosenName = targetName;
  QString text = v1;
  // The second condition covers two equally empty texts, where the option decides for the
  // control's own key.
  if (v1 != v0 || (redirected && v1.isEmpty() && (FSaveOptions & soIgnoreDependencyIfEmpty))) {
    chosen = component;
    chosenName = name;
    text = v0;
  }
  if (text.trimmed().isEmpty() && !(FSaveOptions & soSaveEmpty))
    return true;
  const QString key = PropertyKey(chosen, chosenName);
  if (key.isEmpty())
    return true;
  if (mode == cmRecord) {
    // Setting by name keeps one line per key when several controls lead to it. The value is
    // encoded here and decoded in Restore and LocalizeAs.
    SetValueOfName(FOriginals, key, EncodeLanguageValue(text));
    return true;
  }
  // Set again for each text, because a handler may have switched the section during the previous
  // one.
  Source()->SetFormSection(section);
  bool allow = true;
  DoPropertySaving(component, name, text, allow);
  if (!allow)
    return false;
  // Saved under the key chosen above, while the handlers are given the component and name the walk
  // started from.
  Source()->SaveString(key, text);
  DoPropertySaved(component, name, text);
  return true;
}

void TQFormLocalizer::Record(const QStringList &names) {
  Walk(
      Owner(),
      [&](QObject *c) {
        for (const QString &name : names)
          Collect(c, name, cmRecord, QString());
        return true;
      },
      true);
}

// Consumes component names from the left for as long as they are found. "Frame1.Button1.Caption"
// ends at Button1 with "Caption"; "Grid1.Columns.Title" stops at Grid1, which is no frame, with
// "Columns.Title".
QObject *TQFormLocalizer::ResolveKey(const QString &key, QString &propPath) {
  QObject *current = Owner();
  QString rest = key;
  QStringList walked;
  while (rest.contains(QLatin1Char('.'))) {
    const QString part = rest.left(rest.indexOf(QLatin1Char('.')));
    QObject *next = (current == Owner() || FAccessor->IsFrame(current))
                        ? FAccessor->FindHeld(current, part)
                        : nullptr;
    if (!next)
      break;
    current = next;
    walked.append(part);
    rest = rest.mid(part.size() + 1);
  }
  // A remainder with a dot is either a listed property path or names a component that no longer
  // exists. Only the list tells them apart.
  if (rest.contains(QLatin1Char('.')) && !ContainsCI(FPropNames, rest))
    return nullptr;
  if (walked.isEmpty() ? IsExcludedPath(rest) : IsExcludedPath(walked.join(QLatin1Char('.'))))
    return nullptr;
  if (FAccessor->IsHidden(current))
    return nullptr;
  propPath = rest;
  return current;
}

void TQFormLocalizer::Apply(QObject *obj, const QString &propPath, const QString &value) {
  // Lines can outlive the list they were recorded with, so the name is checked again before
  // anything is written.
  if (!ContainsCI(FPropNames, propPath))
    return;
  QString v = value;
  bool allow = true;
  DoPropertyLocalizing(obj, propPath, v, allow);
  if (!allow)
    return;
  try {
    FAccessor->WriteText(obj, propPath, v, FSaveOptions & soSaveEmpty);
  } catch (const Exception &) {
    // A property that refuses its text keeps the old one.
  }
  DoPropertyLocalized(obj, propPath, v);
}

// Puts back the recorded texts and drops each line it has dealt with. Lines whose component is not
// found now, or whose property is not selected, stay for a later call. A null list selects all
// properties.
void TQFormLocalizer::Restore(const QStringList *onlyNames) {
  QStringList kept;
  for (const QString &line : FOriginals) {
    QString propPath;
    QObject *obj = ResolveKey(NameOfLine(line), propPath);
    const bool selected = !onlyNames || ContainsCI(*onlyNames, propPath);
    if (obj && selected && ContainsCI(FPropNames, propPath)) {
      Apply(obj, propPath, DecodeLanguageValue(ValueOfLine(line)));
      continue;
    }
    kept.append(line);
  }
  FOriginals = kept;
}

// Excluded components take part: the exclusion covers texts, not character set and reading order.
void TQFormLocalizer::ApplyFonts(quint8 charSet, TQBiDiMode biDiMode) {
  Walk(
      Owner(),
      [&](QObject *c) {
        FAccessor->ApplyFonts(c, charSet, biDiMode);
        return true;
      },
      false);
}

void TQFormLocalizer::LocalizeAs(const QString &section) {
  if (IsDestroying() || !Owner())
    return;
  TQCustomLanguageSource *source = Source();
  if (source && source->ActiveLanguage() >= 0) {
    ApplyFonts(source->ActiveSettings()->FontCharSet(), source->ActiveSettings()->BiDiMode());
    // Has to come before LoadStrings, which reads the current section.
    source->SetFormSection(section);
    QStringList entries;
    source->LoadStrings(&entries);
    QHash<QString, QString> translations;
    // Keys are lower-cased here and in the lookup, so case differences do not matter. For a
    // duplicate key the last line wins.
    for (const QString &line : entries)
      translations.insert(NameOfLine(line).toLower(), ValueOfLine(line));
    // A handler called through Apply can change FOriginals, for instance by SetPropNames, so the
    // loop runs over a copy.
    const QStringList originals = FOriginals;
    for (const QString &line : originals) {
      const QString key = NameOfLine(line);
      const qsizetype dot = key.indexOf(QLatin1Char('.'));
      // Tests only the first part of the key, so excluding "Frame1" also leaves out
      // "Frame1.Button1.Caption".
      if (IsExcludedPath(dot < 0 ? key : key.left(dot)))
        continue;
      const auto it = translations.constFind(key.toLower());
      try {
        // A key without a translation gets its built-in text back; otherwise the text of the
        // previous language would stay on display.
        const QString value =
            it != translations.constEnd() ? *it : DecodeLanguageValue(ValueOfLine(line));
        QString propPath;
        if (QObject *obj = ResolveKey(key, propPath))
          Apply(obj, propPath, value);
      } catch (const EQLocalError &e) {
        // Puts the key in front of the message and keeps the exception type. The general Exception
        // has to be caught last, as it would take the derived types too.
        throw EQLocalError(key + QStringLiteral(":\r\n") + e.Message());
      } catch (const EConvertError &e) {
        throw EConvertError(key + QStringLiteral(":\r\n") + e.Message());
      } catch (const Exception &e) {
        throw Exception(key + QStringLiteral(":\r\n") + e.Message());
      }
    }
  } else {
    ApplyFonts(DEFAULT_CHARSET, bdLeftToRight);
    Restore(nullptr);
  }
}

void TQFormLocalizer::Localize() {
  if (!Owner())
    return;
  QString section = Owner()->objectName();
  // The handler gets the section by reference and can send the form to another one.
  if (OnBeforeLocalize)
    OnBeforeLocalize(this, section);
  LocalizeAs(section);
}

void TQFormLocalizer::Save() {
  // The base call may clear the source, so it has to come before the new strings are written.
  TQCustomLocalizer::Save();
  if (Owner())
    SaveAs(Owner()->objectName());
}

void TQFormLocalizer::SaveAs(const QString &section) {
  TQCustomLanguageSource *source = Source();
  if (!source || source->ActiveLanguage() < 0)
    return;
  const QString target = section.isEmpty() ? Owner()->objectName() : section;
  Walk(
      Owner(),
      [&](QObject *c) {
        for (const QString &name : FPropNames)
          if (!Collect(c, name, cmSave, target))
            break;
        return true;
      },
      true);
}

void TQFormLocalizer::DoLanguageChanging(int index, bool &allow) {
  TQCustomLocalizer::DoLanguageChanging(index, allow);
  // Only on the way from the built-in texts to a language does the form still show its originals.
  // On a switch from 0 to 1 a recording would take translated texts for originals. Clearing first
  // removes lines that an earlier Restore had kept.
  if ((!Source() || Source()->ActiveLanguage() < 0) && index >= 0) {
    FOriginals.clear();
    Record(FPropNames);
  }
}

void TQFormLocalizer::DoLanguageChanged() {
  // Needed when the source is taken away or replaced by one without an active language, since
  // SetSource then leads to no Localize call.
  if (!Source() || Source()->ActiveLanguage() < 0)
    Restore(nullptr);
  TQCustomLocalizer::DoLanguageChanged();
}

void TQFormLocalizer::SetPropNames(const QStringList &value) {
  if (Source() && Source()->ActiveLanguage() >= 0) {
    QStringList removed, added;
    for (const QString &n : FPropNames)
      if (!ContainsCI(value, n))
        removed.append(n);
    for (const QString &n : value)
      if (!ContainsCI(FPropNames, n))
        added.append(n);
    // Must precede the assignment below: Restore and Apply accept only names in FPropNames, and
    // the removed ones are still in it here. Added names are recorded now and translated by the
    // next Localize.
    Restore(&removed);
    Record(added);
  }
  FPropNames = value;
}

void TQFormLocalizer::SetDependencies(const QStringList &value) {
  // Dependencies are used when texts are recorded or saved; the keys already in FOriginals stay as
  // they are.
  FDependencies = value;
  Localize();
}

void TQFormLocalizer::SetExcluded(const QStringList &value) {
  FExcluded = value;
  Localize();
}

// Rewrites the section named after the given owner in every language, dropping lines of excluded
// components and of names no longer held. The language is really switched each time, with the
// usual effects on localizers and handlers.
void TQFormLocalizer::DeleteExcluded(QObject *owner) {
  TQCustomLanguageSource *source = Source();
  if (!source || !owner)
    return;
  const int remembered = source->ActiveLanguage();
  QStringList held;
  for (QObject *c : FAccessor->HeldComponents(Owner()))
    held.append(c->objectName());
  try {
    for (int i = 0; i < source->LanguageCount(); ++i) {
      source->SetActiveLanguage(i);
      source->SetFormSection(owner->objectName());
      QStringList entries;
      source->LoadStrings(&entries);
      source->Clear();
      QStringList kept;
      for (const QString &line : entries) {
        const QString key = NameOfLine(line);
        const qsizetype dot = key.indexOf(QLatin1Char('.'));
        // A key without a dot belongs to the form itself, so it is tested under the owner's name.
        // "Frame1.Button1.Caption" is tested as "Frame1".
        const QString name = dot < 0 ? Owner()->objectName() : key.left(dot);
        if (IsExcludedPath(name))
          continue;
        if (!ContainsCI(held, name) &&
            name.compare(Owner()->objectName(), Qt::CaseInsensitive) != 0)
          continue;
        kept.append(line);
      }
      source->SaveStrings(&kept);
    }
  } catch (...) {
    // Clear and SaveStrings throw for a read-only source, so the former language is put back
    // before the error goes on.
    source->SetActiveLanguage(remembered);
    throw;
  }
  source->SetActiveLanguage(remembered);
}

// The handlers called before localizing and saving may change the text or refuse it; the ones
// called afterwards are only told.
void TQFormLocalizer::DoPropertyLocalizing(QObject *obj, const QString &propName, QString &newValue,
                                           bool &allow) {
  if (OnPropertyLocalizing)
    OnPropertyLocalizing(this, obj, propName, newValue, allow);
}

void TQFormLocalizer::DoPropertyLocalized(QObject *obj, const QString &propName,
                                          const QString &value) {
  if (OnPropertyLocalized)
    OnPropertyLocalized(this, obj, propName, value);
}

void TQFormLocalizer::DoPropertySaving(QObject *obj, const QString &propName, QString &newValue,
                                       bool &allow) {
  if (OnPropertySaving)
    OnPropertySaving(this, obj, propName, newValue, allow);
}

void TQFormLocalizer::DoPropertySaved(QObject *obj, const QString &propName, const QString &value) {
  if (OnPropertySaved)
    OnPropertySaved(this, obj, propName, value);
}

void TQFormLocalizer::Assign(const TQFormLocalizer &other) {
  SetClearBeforeSave(other.ClearBeforeSave());
  // Goes through the setter, which with an active language restores and records texts using the
  // present FOriginals; the next line then replaces that list. The rest is copied directly without
  // localizing, and source and accessor stay as they are.
  SetPropNames(other.FPropNames);
  FOriginals = other.FOriginals;
  FDependencies = other.FDependencies;
  FExcluded = other.FExcluded;
  FSaveOptions = other.FSaveOptions;
  OnPropertyLocalizing = other.OnPropertyLocalizing;
  OnPropertyLocalized = other.OnPropertyLocalized;
  OnPropertySaving = other.OnPropertySaving;
  OnPropertySaved = other.OnPropertySaved;
}
