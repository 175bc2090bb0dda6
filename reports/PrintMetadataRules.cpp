/*
 * Keeps the list of objects picked for printing and answers questions about it and about
 * selections from it. The list owns its objects, while callers work with plain pointers to them,
 * which stay good until the object is unpicked or dropped. The static methods hold no state: they
 * turn a type code into allowed or default parts and a selection into box states, and they write a
 * clicked option back into the selected objects.
 */
#include "reports/PrintMetadataRules.h"

#include "metadata/BaseMeta.h"

#include <algorithm>

using namespace BaseFRModule;

namespace {

constexpr TPrintOptions FourOptions = PrintOptionBit(poFields) | PrintOptionBit(poIndices) |
                                      PrintOptionBit(poDescription) | PrintOptionBit(poDDL);

} // namespace

// Starts from the type code alone. A code without a case of its own, such as 343, can print just
// its DDL.
TPrintOptions TPrintMetadataRules::MyAllowedPrintOptions(int objectType) {
  switch (objectType) {
  case 2: // tables
    return FourOptions;
  case 26: // procedures
  case 27: // functions
    return PrintOptionBit(poFields) | PrintOptionBit(poDescription) | PrintOptionBit(poDDL);
  case 28:  // views
  case 3:   // user-defined functions
  case 137: // events
    return PrintOptionBit(poDescription) | PrintOptionBit(poDDL);
  default:
    return PrintOptionBit(poDDL);
  }
}

TPrintOptions TPrintMetadataRules::MyDefaultPrintOptions(int objectType) {
  return objectType == 343 ? PrintOptionBit(poDDL) : FourOptions;
}

// Divides the picked objects into two groups: PickedOfShownType shows them apart, and
// DropDatabaseObjects keeps those for which this is true.
bool TPrintMetadataRules::IsServerObjectType(int objectType) {
  switch (objectType) {
  case 343:
  case 344:
  case 363:
  case 364:
  case 65:
  case 79:
    return true;
  default:
    return false;
  }
}

QString TPrintMetadataRules::NavBarCaption(const QString &text, bool english) {
  if (!english || text.isEmpty())
    return text;
  const QString lower = text.toLower();
  QString out = text.left(1);
  int i = 1;
  // Walks the text against its lower-cased copy. In "Federated Servers" the lone S is a run of one
  // and becomes small; in "UDFs" the U is copied up front, and the run "DF" has length two and
  // stays.
  while (i < text.size()) {
    if (text[i] == lower[i]) {
      out += text[i];
      ++i;
      continue;
    }
    // a run of characters that lower-casing changes
    int end = i;
    while (end < text.size() && text[end] != lower[end])
      ++end;
    out += end - i >= 2 ? text.mid(i, end - i) : lower.mid(i, end - i);
    i = end;
  }
  return out;
}

// The two-character break is replaced before the single ones, so a carriage return with a line
// feed gives one blank, not two.
QString TPrintMetadataRules::DescriptionText(const QString &comment) {
  QString text = comment;
  // One line per object: a comment written on this system breaks its lines
  // with a bare line feed, one from elsewhere may use a bare carriage return.
  text.replace(QLatin1String("\r\n"), QLatin1String(" "));
  text.replace(QLatin1Char('\n'), QLatin1Char(' '));
  text.replace(QLatin1Char('\r'), QLatin1Char(' '));
  return text;
}

// Name and type must both match, the name with its letter case, so a table and a view of the same
// name count as different objects.
bool TPrintMetadataRules::IsPicked(const QString &name, int objectType) const {
  return std::any_of(FObjects.begin(), FObjects.end(), [&](const auto &o) {
    return o->ObjectType == objectType && o->ObjectName == name;
  });
}

// Adds without looking for a duplicate; IsPicked answers that. The list keeps ownership, and the
// returned pointer survives later growth of the vector because just the unique_ptr moves, not the
// object.
TPrintObject *TPrintMetadataRules::Pick(const QString &name, int objectType,
                                        const QString &description) {
  auto object = std::make_unique<TPrintObject>();
  object->ObjectName = name;
  object->ObjectType = objectType;
  object->Description = description;
  object->PrintOptions = MyDefaultPrintOptions(objectType);
  FObjects.push_back(std::move(object));
  return FObjects.back().get();
}

// Compares addresses, not names. A pointer that is not in the list removes nothing; one that is
// must not be used afterwards.
void TPrintMetadataRules::Unpick(TPrintObject *object) {
  FObjects.erase(std::remove_if(FObjects.begin(), FObjects.end(),
                                [object](const auto &o) { return o.get() == object; }),
                 FObjects.end());
}

QList<TPrintObject *> TPrintMetadataRules::PickedOfShownType(int shownType) const {
  QList<TPrintObject *> out;
  for (const auto &o : FObjects) {
    const bool server = IsServerObjectType(o->ObjectType);
    if ((shownType == AllDatabaseObjects && !server) || (shownType == AllServerObjects && server) ||
        o->ObjectType == shownType)
      out << o.get();
  }
  return out;
}

void TPrintMetadataRules::DropDatabaseObjects() {
  FObjects.erase(std::remove_if(FObjects.begin(), FObjects.end(),
                                [](const auto &o) { return !IsServerObjectType(o->ObjectType); }),
                 FObjects.end());
}

void TPrintMetadataRules::DropAll() {
  FObjects.clear();
}

// Sorts a list of pointers and leaves the picking order itself alone. The comparison ignores case,
// and the stable sort keeps names that differ just in case in the order they were picked.
QList<TPrintObject *> TPrintMetadataRules::SortedByName() const {
  QList<TPrintObject *> out;
  for (const auto &o : FObjects)
    out << o.get();
  std::stable_sort(out.begin(), out.end(), [](TPrintObject *a, TPrintObject *b) {
    return a->ObjectName.compare(b->ObjectName, Qt::CaseInsensitive) < 0;
  });
  return out;
}

// Zero is tested first, so an empty selection, 0 of 0, comes out unchecked and not checked.
Qt::CheckState TPrintMetadataRules::CheckStateFromCount(int count, int selected) {
  if (count <= 0)
    return Qt::Unchecked;
  return count == selected ? Qt::Checked : Qt::PartiallyChecked;
}

int TPrintMetadataRules::CountWithOption(const QList<TPrintObject *> &selected, TPrintOption o) {
  return int(std::count_if(selected.begin(), selected.end(), [o](TPrintObject *p) {
    return HasPrintOption(p->PrintOptions, o);
  }));
}

// Types appear in the order of their first object. DescriptionEnabled depends on this, as it looks
// at the first type alone.
QList<int> TPrintMetadataRules::DistinctTypes(const QList<TPrintObject *> &selected) {
  QList<int> types;
  for (TPrintObject *p : selected)
    if (!types.contains(p->ObjectType))
      types << p->ObjectType;
  return types;
}

bool TPrintMetadataRules::FieldsEnabled(const QList<int> &types) {
  return std::any_of(types.begin(), types.end(),
                     [](int t) { return t == 2 || t == 26 || t == 27 || t == 28; });
}

bool TPrintMetadataRules::IndicesEnabled(const QList<int> &types) {
  return types.contains(2);
}

bool TPrintMetadataRules::DescriptionEnabled(const QList<int> &types) {
  return types.isEmpty() || !IsServerObjectType(types.first());
}

void TPrintMetadataRules::SetOptionOfSelected(const QList<TPrintObject *> &selected,
                                              TPrintOption option, bool checked) {
  for (TPrintObject *p : selected) {
    if (checked) {
      // Ticking the fields box over a table and a type 343 object adds the option to the table and
      // leaves the other as it was, since its type may not print fields.
      if (HasPrintOption(MyAllowedPrintOptions(p->ObjectType), option))
        p->PrintOptions |= PrintOptionBit(option);
    } else {
      p->PrintOptions &= TPrintOptions(~PrintOptionBit(option));
    }
  }
}
