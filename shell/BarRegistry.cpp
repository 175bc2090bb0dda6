/*
 * Keeps a bar manager's layout in the registry and brings it up to date when the program's own
 * design has changed. The constructor must run before anything is loaded, because Reset, Save and
 * Merge all rely on the design it captures. Execute migrates a layout from the earlier key, loads
 * it as stored, or merges it when the program file's age differs. The one bar manager serves as
 * work space for designs and user layout in turn, so the order of its loads matters. Save, Reset
 * and Migrate swallow their errors.
 */
#include "shell/BarRegistry.h"

#include "platform/registry/Registry.h"
#include "platform/rtl/Classes.h"
#include "platform/ui/BarManager.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QFileInfo>

namespace {
const QString kBarAge = QStringLiteral("BarAge");
const QString kStandardBar = QStringLiteral("StandardBar");

// Gives a key one leading backslash and no trailing one: "Software\App\" becomes "\Software\App".
// An empty key stays empty, which Execute takes as having no earlier key.
QString NormalizedKey(const QString &key) {
  QString result = key;
  while (result.endsWith(QLatin1Char('\\')))
    result.chop(1);
  if (!result.isEmpty() && !result.startsWith(QLatin1Char('\\')))
    result.prepend(QLatin1Char('\\'));
  return result;
}

// Ends the bar manager's update lock on every way out.
struct TUpdateLock {
  TBarManager *Manager;
  explicit TUpdateLock(TBarManager *manager) : Manager(manager) { Manager->BeginUpdate(); }
  ~TUpdateLock() { Manager->EndUpdate(); }
};

// Searches from the end, so the last link counts when an item is linked more than once.
int LastIndexOf(const TBarItemLinks *links, const TBarItem *item) {
  for (int j = links->Count() - 1; j >= 0; --j)
    if (links->Items(j)->Item() == item)
      return j;
  return -1;
}
} // namespace

TBarRegistry::TBarRegistry(TBarManager *barManager, const QString &prevKey, const QString &key)
    : FBarManager(barManager), FKey(NormalizedKey(key)), FPrevKey(NormalizedKey(prevKey)) {
  FBarManager->SetRegistryPath(FKey);
  FSettingsFromDFM = FBarManager->SaveToStream();
}

// The bar manager is not owned and has to outlive this object.
TBarRegistry::~TBarRegistry() = default;

QString TBarRegistry::ExecutableFileName() const {
  return FExecutable.isEmpty() ? QCoreApplication::applicationFilePath() : FExecutable;
}

quint32 TBarRegistry::FileDosDateTime(const QString &fileName) {
  const QFileInfo info(fileName);
  if (fileName.isEmpty() || !info.exists())
    return 0;
  const QDateTime time = info.lastModified();
  const QDate d = time.date();
  const QTime t = time.time();
  // The year has 7 bits counted from 1980, so 1980 + 127 = 2107 is the last one that fits.
  if (!time.isValid() || d.year() < 1980 || d.year() > 2107)
    return 0;
  // For 15 March 2024, 13:45:30, the date is 44 << 9 | 3 << 5 | 15 = 22639 and the time 13 << 11 |
  // 45 << 5 | 15 = 28079, together 0x586F6DAF.
  const quint32 date =
      (quint32(d.year() - 1980) << 9) | (quint32(d.month()) << 5) | quint32(d.day());
  // Seconds are halved to fit 5 bits, so 30 and 31 seconds give the same value.
  const quint32 clock =
      (quint32(t.hour()) << 11) | (quint32(t.minute()) << 5) | quint32(t.second() / 2);
  return (date << 16) | clock;
}

void TBarRegistry::WriteLayoutValues(TRegistry &reg) {
  // From the year 2044 on the top bit is set and the stored integer is negative; Execute casts it
  // back to unsigned before comparing.
  reg.WriteInteger(kBarAge, int(FileDosDateTime(ExecutableFileName())));
  reg.WriteBinaryData(kStandardBar, FSettingsFromDFM);
}

void TBarRegistry::Save() {
  try {
    FBarManager->SaveToRegistry(FKey);
    TRegistry reg;
    if (!reg.OpenKey(FKey, true))
      throw ERegistryException(QStringLiteral("Failed to create key %1").arg(FKey));
    WriteLayoutValues(reg);
  } catch (...) {
    // With the key gone, the next Execute turns to the earlier key or reports that nothing is
    // stored. The inner try keeps a failing removal from reaching the caller.
    try {
      TRegistry reg;
      reg.DeleteKey(FKey);
    } catch (...) {
    }
  }
}

void TBarRegistry::Reset(bool hide) {
  try {
    // Declared inside the try, so the update also ends when a load throws.
    TUpdateLock lock(FBarManager);
    FBarManager->ClearAllLinks();
    FBarManager->LoadFromStream(FSettingsFromDFM);
    if (hide)
      for (int i = 0; i < FBarManager->BarCount(); ++i)
        FBarManager->Bars(i)->SetVisible(false);
  } catch (...) {
  }
}

// Converts the earlier version's design to the current stream format and copies its layout to the
// new key. Returns the converted design, or an empty array when there was none or an error
// occurred; Execute then loads without merging.
QByteArray TBarRegistry::Migrate() {
  QByteArray converted;
  try {
    QString text;
    TRegistry reg(KEY_READ);
    if (reg.OpenKeyReadOnly(FPrevKey) && reg.ValueExists(kStandardBar)) {
      // The earlier design may be stored as binary data or as a string; both end up as text.
      if (reg.GetDataType(kStandardBar) == rdBinary)
        text = DecodeTextWithBOM(reg.ReadBinaryData(kStandardBar));
      else
        text = reg.ReadString(kStandardBar);
    }
    if (!text.trimmed().isEmpty() && FBarManager->LoadFromIniText(text))
      converted = FBarManager->SaveToStream();
    // The design has to be streamed out before this, since the old layout is loaded into the same
    // bar manager.
    FBarManager->LoadFromOldRegistry(FPrevKey);
    FBarManager->SaveToRegistry(FKey);
    TRegistry out;
    if (out.OpenKey(FKey, true))
      out.WriteBinaryData(kStandardBar, converted);
  } catch (...) {
    converted.clear(); // go on as if there was no earlier design
  }
  // The current design again, for the merge.
  FBarManager->LoadFromStream(FSettingsFromDFM);
  return converted;
}

bool TBarRegistry::Execute() {
  TUpdateLock lock(FBarManager);
  QByteArray standard;
  {
    TRegistry reg(KEY_READ);
    if (!reg.OpenKeyReadOnly(FKey)) {
      if (FPrevKey.isEmpty() || !reg.KeyExists(FPrevKey))
        return false;
      standard = Migrate();
    } else {
      try {
        if (reg.ValueExists(kStandardBar))
          standard = reg.ReadBinaryData(kStandardBar);
      } catch (...) {
        // Without a readable design there is nothing to compare with, so the stored layout is
        // loaded unmerged.
        standard.clear();
      }
    }
  }
  bool sameBuild = false;
  if (!standard.isEmpty()) {
    try {
      TRegistry reg(KEY_READ);
      // Migrate writes no age, so a layout just carried over counts as another build and is
      // merged.
      sameBuild = reg.OpenKeyReadOnly(FKey) && reg.ValueExists(kBarAge) &&
                  quint32(reg.ReadInteger(kBarAge)) == FileDosDateTime(ExecutableFileName());
    } catch (...) {
      sameBuild = false; // an unreadable age counts as another build
    }
  }
  if (!standard.isEmpty() && !sameBuild)
    Merge(standard);
  else
    FBarManager->LoadFromRegistry(FKey);
  return true;
}

// Records the links depth first, so a menu's own links stand between it and its next sibling. File
// (Open, Save) and Edit become entries 0, 1, 2 and 3; File has NextSibling 3 and Edit has
// PrevSibling 0.
void TBarRegistry::CollectLinks(TBarItemLinks *links, TBarSubItem *owner, int barIndex, bool isAdd,
                                QList<TBarSubItem *> &path) {
  int previous = -1;
  for (int i = 0; i < links->Count(); ++i) {
    TBarItemLink *link = links->Items(i);
    TBarItemRec rec;
    rec.BarIndex = barIndex;
    rec.OwnerItem = owner;
    rec.BarItem = link->Item();
    rec.BeginGroup = link->BeginGroup() || i == 0;
    rec.EndGroup = i == links->Count() - 1 || links->Items(i + 1)->BeginGroup();
    rec.IsAdd = isAdd;
    rec.PrevSibling = previous;
    const int index = static_cast<int>(FBarItems.size());
    if (previous >= 0)
      FBarItems[previous].NextSibling = index;
    FBarItems.append(rec);
    FDesignLinks.insert({barIndex, link->Item()});
    previous = index;
    auto *sub = qobject_cast<TBarSubItem *>(link->Item());
    // The path holds the menus currently being walked, so a menu that contains itself does not
    // recurse forever. One linked in two places is still walked at both.
    if (sub && !path.contains(sub)) {
      path.append(sub);
      CollectLinks(sub->ItemLinks(), sub, barIndex, isAdd, path);
      path.removeLast();
    }
  }
}

void TBarRegistry::MatchEarlierLinks(TBarItemLinks *links, TBarSubItem *owner, int barIndex,
                                     QList<TBarSubItem *> &path) {
  for (int i = 0; i < links->Count(); ++i) {
    TBarItemLink *link = links->Items(i);
    // A link of both designs marks its entry done; a command still in the
    // current design of that bar is never removed.
    int unmarked = -1;
    // Entries already marked have bar index -1 and no longer match, so a command linked twice uses
    // up two entries. Only bar and item are compared: a command moved to another menu of the same
    // bar counts as present.
    for (int e = 0; e < FBarItems.size() && unmarked < 0; ++e) {
      const TBarItemRec &rec = FBarItems.at(e);
      if (rec.IsAdd && rec.BarIndex == barIndex && rec.BarItem == link->Item())
        unmarked = e;
    }
    if (unmarked >= 0) {
      FBarItems[unmarked].BarIndex = -1;
    } else if (!FDesignLinks.contains({barIndex, link->Item()})) {
      // Left only in the earlier design: the entry will remove the command from the user's layout.
      TBarItemRec rec;
      rec.BarIndex = barIndex;
      rec.OwnerItem = owner;
      rec.BarItem = link->Item();
      rec.IsAdd = false;
      FBarItems.append(rec);
    }
    auto *sub = qobject_cast<TBarSubItem *>(link->Item());
    if (sub && !path.contains(sub)) {
      path.append(sub);
      MatchEarlierLinks(sub->ItemLinks(), sub, barIndex, path);
      path.removeLast();
    }
  }
}

// Works in fixed steps: record the current design, load the earlier one and mark what both share,
// then load the user's layout and apply the rest. With New, Open, Print now and New, Open, Export
// before, Print is added and Export removed. The entries hold item pointers, which must stay valid
// through both loads.
void TBarRegistry::Merge(const QByteArray &standard) {
  FBars.clear();
  FBarItems.clear();
  FDesignLinks.clear();
  QList<TBarSubItem *> path;
  // Bars are matched by old name, since their positions may differ between the designs and the
  // user's layout.
  for (int i = 0; i < FBarManager->BarCount(); ++i)
    FBars.append(FBarManager->Bars(i)->OldName());
  for (int i = 0; i < FBarManager->BarCount(); ++i)
    CollectLinks(FBarManager->Bars(i)->ItemLinks(), nullptr, i, true, path);
  // The design the user's layout was made from.
  if (!FBarManager->LoadFromStream(standard)) {
    FBarManager->LoadFromRegistry(FKey);
    return;
  }
  for (int i = 0; i < FBarManager->BarCount(); ++i) {
    TBar *bar = FBarManager->Bars(i);
    const int index = static_cast<int>(FBars.indexOf(bar->OldName()));
    if (index >= 0)
      MatchEarlierLinks(bar->ItemLinks(), nullptr, index, path);
  }
  FBarManager->LoadFromRegistry(FKey);
  // Additions come before removals and in design order, so a link just added can serve as the
  // predecessor of the next one.
  for (int i = 0; i < FBarItems.size(); ++i)
    ApplyEntry(i);
}

void TBarRegistry::ApplyEntry(int index) {
  const TBarItemRec rec = FBarItems.at(index);
  if (rec.BarIndex < 0)
    return;
  TBar *bar = FBarManager->BarByOldName(FBars.value(rec.BarIndex));
  if (!bar)
    return;
  TBarItemLinks *links = rec.OwnerItem ? rec.OwnerItem->ItemLinks() : bar->ItemLinks();
  TBarItem *item = rec.BarItem;
  if (!rec.IsAdd) {
    // Backwards, because a deletion shifts the links after it.
    for (int j = links->Count() - 1; j >= 0; --j)
      if (links->Items(j)->Item() == item)
        links->Delete(j);
    return;
  }
  if (links->HasItem(item))
    return;
  // 1. Right after the nearest predecessor of its group that the list has.
  for (int e = index; !FBarItems.at(e).BeginGroup && FBarItems.at(e).PrevSibling >= 0;
       e = FBarItems.at(e).PrevSibling) {
    // With the design A, B, C in one group and only A in the user's list, C looks for B, then for
    // A, and lands right after A.
    const int k = LastIndexOf(links, FBarItems.at(FBarItems.at(e).PrevSibling).BarItem);
    if (k >= 0) {
      links->Insert(k + 1, item);
      return;
    }
  }
  // 2. Right before the nearest successor of its group, taking over its group start.
  for (int e = index; !FBarItems.at(e).EndGroup && FBarItems.at(e).NextSibling >= 0;
       e = FBarItems.at(e).NextSibling) {
    const int k = LastIndexOf(links, FBarItems.at(FBarItems.at(e).NextSibling).BarItem);
    if (k >= 0) {
      TBarItemLink *successor = links->Items(k);
      // If B starts the group in the user's list and A goes before it, A becomes the start and B
      // loses the mark; otherwise A would stand in a group alone.
      const bool begin = successor->BeginGroup();
      links->Insert(k, item, begin);
      successor->SetBeginGroup(false);
      return;
    }
  }
  // 3. A group of its own after the group of the nearest earlier item the list has.
  if (rec.BeginGroup && rec.EndGroup) {
    // Unlike the first step, this walk crosses group borders back to the start of the list.
    int k = -1;
    for (int e = rec.PrevSibling; e >= 0 && k < 0; e = FBarItems.at(e).PrevSibling)
      k = LastIndexOf(links, FBarItems.at(e).BarItem);
    int position = 1;
    if (k >= 0) {
      // Moves on to the last link of that group, so the new group does not split it.
      while (k + 1 < links->Count() && !links->Items(k + 1)->BeginGroup())
        ++k;
      position = k + 1;
    }
    // Without any earlier item the place is 1, after the first link; in an empty list the limit
    // makes it 0.
    links->Insert(std::min(position, links->Count()), item, true);
    return;
  }
  // 4. At the end, as a group.
  links->Add(item, true);
}
