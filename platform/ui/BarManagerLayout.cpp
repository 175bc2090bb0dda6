// The bar layout on its way to and from storage: our own stream format, and
// the two formats of earlier versions that are still read when migrating.

#include "platform/ui/BarManager.h"

#include "platform/registry/Registry.h"
#include "platform/rtl/IniFiles.h"

#include <QDataStream>
#include <QRect>
#include <QIODevice>

namespace {
// The stream opens with these two values, and LoadFromStream refuses data in which either differs.
// The fields after them carry no names or tags, so a change in what is written, or in its order,
// needs a new version number.
constexpr quint32 kLayoutMagic = 0x54424C59; // "TBLY"
constexpr quint16 kLayoutVersion = 1;
// Far above any real layout; a larger count means a damaged stream.
constexpr qint32 kMaxCount = 100000;
const QString kLayoutValue = QStringLiteral("Layout");

// Brings a key to one form: no trailing backslash and one in front if there was none.
// "Software\App\" becomes "\Software\App", and LoadFromOldRegistry can append "\Bar0" to that
// without doubling the separator.
QString AbsoluteKey(const QString &key) {
  QString result = key;
  while (result.endsWith(QLatin1Char('\\')))
    result.chop(1);
  // Tested after the trimming, so an empty key or one made only of backslashes ends up as a single
  // backslash.
  if (!result.startsWith(QLatin1Char('\\')))
    result.prepend(QLatin1Char('\\'));
  return result;
}

// Goes over the links twice because the count stands before the records in the stream. Both loops
// must skip by the same test: three links, one of them to an unnamed item, give a count of 2 and
// two records. A differing count would shift everything read after it.
void WriteLinks(QDataStream &out, const TBarItemLinks *links) {
  qint32 count = 0;
  for (int i = 0; i < links->Count(); ++i)
    if (!links->Items(i)->Item()->Name().isEmpty())
      ++count;
  out << count;
  for (int i = 0; i < links->Count(); ++i) {
    const TBarItemLink *link = links->Items(i);
    if (link->Item()->Name().isEmpty())
      continue; // an unnamed item cannot be found again
    // Order and widths have to match the reads in ReadLinks. The casts fix the size in the stream,
    // whatever integer types the link itself uses.
    out << link->Item()->Name() << link->BeginGroup() << link->Visible() << link->UserCaption()
        << qint32(link->UserWidth()) << quint8(link->UserDefine())
        << qint32(link->UserPaintStyle());
  }
}

// On false, the list may already hold the records read before the failure, so callers must give up
// the whole layout, as LoadFromStream does.
bool ReadLinks(QDataStream &in, QList<TBarLayoutLinkData> &links) {
  qint32 count = -1;
  in >> count;
  // Checked before the loop, so that a damaged count cannot drive it; 0 is valid and gives an
  // empty list.
  if (in.status() != QDataStream::Ok || count < 0 || count > kMaxCount)
    return false;
  for (qint32 i = 0; i < count; ++i) {
    TBarLayoutLinkData link;
    qint32 width = 0, paintStyle = 0;
    quint8 define = 0;
    in >> link.ItemName >> link.BeginGroup >> link.Visible >> link.UserCaption >> width >> define >>
        paintStyle;
    // Tested for each record, so a stream that is cut short stops at the first incomplete link
    // instead of adding empty ones up to the count.
    if (in.status() != QDataStream::Ok)
      return false;
    link.UserWidth = width;
    link.UserDefine = define;
    link.UserPaintStyle = paintStyle;
    links.append(link);
  }
  return true;
}

// The floating place of an earlier bar, when all four values are there.
std::optional<QRect> FloatRectOf(const std::function<std::optional<int>(const QString &)> &value) {
  const std::optional<int> left = value(QStringLiteral("FloatLeft"));
  const std::optional<int> top = value(QStringLiteral("FloatTop"));
  const std::optional<int> width = value(QStringLiteral("FloatClientWidth"));
  const std::optional<int> height = value(QStringLiteral("FloatClientHeight"));
  // Tests whether the values are present, not whether they are nonzero: a left of 0 counts. If one
  // of the four is missing the others are dropped too, and ApplyLayout then leaves the bar's
  // floating place as it is.
  if (left && top && width && height)
    return QRect(*left, *top, *width, *height);
  return std::nullopt;
}

// A value of the open key, or nothing when it is missing or of another type.
template <class T, class Read>
std::optional<T> OptionalValue(TRegistry &reg, const QString &name, Read read) {
  try {
    if (reg.ValueExists(name))
      return read(name);
  } catch (const ERegistryException &) {
  }
  // Reached for a missing value and for a read that threw, so one bad value costs only itself and
  // the rest of the key is still used.
  return std::nullopt;
}

// Turns the name of a dock control back into its side, ignoring case. dsNone is not tried, so an
// unknown name gives nothing and the caller keeps the style it already has.
std::optional<int> DockStyleOf(const QString &dockName) {
  for (TBarDockingStyle style : {dsLeft, dsTop, dsRight, dsBottom})
    if (dockName.compare(TBarManager::DockControlName(style), Qt::CaseInsensitive) == 0)
      return style;
  return std::nullopt;
}
} // namespace

// Writes the header, the options, the bars with their links, then the named sub-items with theirs.
// LoadFromStream reads in exactly this order, so the two must be changed together.
QByteArray TBarManager::SaveToStream() const {
  QByteArray data;
  QDataStream out(&data, QIODevice::WriteOnly);
  // Pins the encoding of types such as QString and QRect, so the bytes do not depend on the Qt
  // version in use. The reader sets the same value.
  out.setVersion(QDataStream::Qt_6_4);
  out << kLayoutMagic << kLayoutVersion;
  out << FLargeIcons << FShowHint << FShowShortCutInHint << qint32(FMenuAnimations)
      << FMenusShowRecentItemsFirst << FShowFullMenusAfterDelay;
  out << qint32(FBars.size());
  for (const TBar *bar : FBars) {
    out << bar->Name() << bar->Caption() << qint32(bar->DockingStyle()) << qint32(bar->Row())
        << qint32(bar->DockedLeft()) << qint32(bar->DockedTop()) << bar->OneOnRow()
        << bar->Visible() << bar->FloatRect();
    WriteLinks(out, bar->ItemLinks());
  }
  // Collected first because the number of sub-items has to be written ahead of them. Unnamed ones
  // are left out, since loading finds a sub-item by its name.
  QList<const TBarSubItem *> subItems;
  for (const TBarItem *item : FItems)
    if (auto *sub = qobject_cast<const TBarSubItem *>(item); sub && !sub->Name().isEmpty())
      subItems.append(sub);
  out << qint32(subItems.size());
  for (const TBarSubItem *sub : subItems) {
    out << sub->Name();
    WriteLinks(out, sub->ItemLinks());
  }
  return data;
}

// Parses everything into a TBarLayoutData and applies it only at the very end. Any false return
// therefore leaves the manager's bars and options untouched.
bool TBarManager::LoadFromStream(const QByteArray &data) {
  QDataStream in(data);
  in.setVersion(QDataStream::Qt_6_4);
  quint32 magic = 0;
  quint16 version = 0;
  in >> magic >> version;
  if (in.status() != QDataStream::Ok || magic != kLayoutMagic || version != kLayoutVersion)
    return false;
  TBarLayoutData layout;
  bool largeIcons, showHint, showShortCut, recentFirst, fullAfterDelay;
  qint32 animations, barCount;
  in >> largeIcons >> showHint >> showShortCut >> animations >> recentFirst >> fullAfterDelay >>
      barCount;
  if (in.status() != QDataStream::Ok || barCount < 0 || barCount > kMaxCount)
    return false;
  // This format always holds all the options, so each optional is filled and ApplyLayout
  // overwrites every one of them.
  layout.LargeIcons = largeIcons;
  layout.ShowHint = showHint;
  layout.ShowShortCutInHint = showShortCut;
  layout.MenuAnimations = animations;
  layout.MenusShowRecentItemsFirst = recentFirst;
  layout.ShowFullMenusAfterDelay = fullAfterDelay;
  for (qint32 i = 0; i < barCount; ++i) {
    TBarLayoutBarData bar;
    // Read to move past it in the stream. Bars of this format are matched by name, so the caption
    // is not passed on.
    QString caption;
    qint32 style, row, left, top;
    bool oneOnRow, visible;
    QRect floatRect;
    in >> bar.Name >> caption >> style >> row >> left >> top >> oneOnRow >> visible >> floatRect;
    // Relies on dsNone and dsBottom being the lowest and highest docking styles. A value outside
    // them rejects the whole stream, not just this bar.
    if (in.status() != QDataStream::Ok || style < dsNone || style > dsBottom)
      return false;
    bar.DockingStyle = style;
    bar.Row = row;
    bar.DockedLeft = left;
    bar.DockedTop = top;
    bar.OneOnRow = oneOnRow;
    bar.Visible = visible;
    bar.FloatRect = floatRect;
    // Makes ApplyLayout replace the bar's links even when the stored list is empty; otherwise a
    // bar the user had emptied would keep its present links.
    bar.HasLinks = true;
    if (!ReadLinks(in, bar.Links))
      return false;
    layout.Bars.append(bar);
  }
  qint32 subCount = -1;
  in >> subCount;
  if (in.status() != QDataStream::Ok || subCount < 0 || subCount > kMaxCount)
    return false;
  for (qint32 i = 0; i < subCount; ++i) {
    QString name;
    in >> name;
    QList<TBarLayoutLinkData> links;
    // The status is tested first, so no links are read after a name that failed.
    if (in.status() != QDataStream::Ok || !ReadLinks(in, links))
      return false;
    layout.SubItems.append({name, links});
  }
  ApplyLayout(layout);
  return true;
}

void TBarManager::SaveToRegistry(const QString &key) const {
  TRegistry reg;
  // The second argument lets the key be created when it does not exist yet. Failure is thrown
  // here, whereas LoadFromRegistry reports its own failures by returning false.
  if (!reg.OpenKey(AbsoluteKey(key), true))
    throw ERegistryException(QStringLiteral("Failed to create key %1").arg(key));
  reg.WriteBinaryData(kLayoutValue, SaveToStream());
}

bool TBarManager::LoadFromRegistry(const QString &key) {
  TRegistry reg(KEY_READ);
  // The order matters: ValueExists asks about the key that the first call has just opened.
  if (!reg.OpenKeyReadOnly(AbsoluteKey(key)) || !reg.ValueExists(kLayoutValue))
    return false;
  QByteArray data;
  try {
    data = reg.ReadBinaryData(kLayoutValue);
  } catch (const ERegistryException &) {
    return false;
  }
  return LoadFromStream(data);
}

// Replaces the links instead of merging them: the old ones are cleared and the new ones added in
// stored order. With stored names A, X, B and no item X, the result is A, B.
void TBarManager::ApplyLinks(TBarItemLinks *links, const QList<TBarLayoutLinkData> &data) {
  links->BeginUpdate();
  links->Clear();
  for (const TBarLayoutLinkData &d : data) {
    TBarItem *item = ItemByName(d.ItemName);
    if (!item)
      continue; // an item this build no longer has
    TBarItemLink *link = links->Add(item, d.BeginGroup);
    link->SetVisible(d.Visible);
    link->SetUserCaption(d.UserCaption);
    link->SetUserWidth(d.UserWidth);
    link->SetUserDefine(d.UserDefine);
    link->SetUserPaintStyle(d.UserPaintStyle);
  }
  links->EndUpdate();
}

// All the readers end here. An empty optional means the source did not have the value, and the
// current setting stays; bars and sub-items not mentioned in the data are not touched either.
void TBarManager::ApplyLayout(const TBarLayoutData &data) {
  BeginUpdate();
  if (data.LargeIcons)
    SetLargeIcons(*data.LargeIcons);
  if (data.ShowHint)
    FShowHint = *data.ShowHint;
  if (data.ShowShortCutInHint)
    FShowShortCutInHint = *data.ShowShortCutInHint;
  if (data.MenuAnimations)
    FMenuAnimations = *data.MenuAnimations;
  if (data.MenusShowRecentItemsFirst)
    FMenusShowRecentItemsFirst = *data.MenusShowRecentItemsFirst;
  if (data.ShowFullMenusAfterDelay)
    FShowFullMenusAfterDelay = *data.ShowFullMenusAfterDelay;
  for (const TBarLayoutBarData &d : data.Bars) {
    TBar *bar = nullptr;
    // The earlier formats identify a bar by caption, our own by name, with BarByOldName as a
    // second try.
    if (data.MatchBarsByCaption) {
      bar = BarByCaption(d.Caption);
      // With a single bar in the manager there is nothing to confuse it with, so it takes the
      // stored data even if its caption has changed.
      if (!bar && FBars.size() == 1)
        bar = FBars.first();
    } else {
      bar = BarByName(d.Name);
      if (!bar)
        bar = BarByOldName(d.Name);
    }
    if (!bar)
      continue;
    if (d.NewCaption)
      bar->SetCaption(*d.NewCaption);
    // A dock control name that is recognised wins over the number: a stored dsLeft together with
    // the name of the top dock gives dsTop. An unrecognised name leaves the number in force.
    std::optional<int> style = d.DockingStyle;
    if (d.DockControlName)
      if (const std::optional<int> named = DockStyleOf(*d.DockControlName))
        style = named;
    // The range is tested here because the earlier formats pass their numbers on unchecked, and it
    // must come before the cast and the bit lookup. A side the bar may not dock to is ignored, and
    // the bar keeps its present style.
    if (style && *style >= dsNone && *style <= dsBottom &&
        !(bar->NotDocking() & DockingStyleBit(TBarDockingStyle(*style))))
      bar->FDockingStyle = TBarDockingStyle(*style);
    // Row and offsets go straight into the fields; RearrangeDocks runs once below, when all bars
    // have their new places.
    if (d.Row)
      bar->FRow = *d.Row;
    if (d.DockedLeft)
      bar->FDockedLeft = *d.DockedLeft;
    if (d.DockedTop)
      bar->FDockedTop = *d.DockedTop;
    if (d.OneOnRow)
      bar->FOneOnRow = *d.OneOnRow;
    if (d.FloatRect)
      bar->FFloatRect = *d.FloatRect;
    if (d.Visible)
      bar->SetVisible(*d.Visible);
    if (d.HasLinks)
      ApplyLinks(bar->ItemLinks(), d.Links);
  }
  for (const auto &[name, links] : data.SubItems)
    if (auto *sub = qobject_cast<TBarSubItem *>(ItemByName(name)))
      ApplyLinks(sub->ItemLinks(), links);
  RearrangeDocks();
  EndUpdate();
}

// --- earlier formats ------------------------------------------------------------------

bool TBarManager::LoadFromIniText(const QString &text) {
  // Blank text counts as nothing stored. Any other text ends in true, even if it has none of our
  // sections, because missing values merely leave the layout empty.
  if (text.trimmed().isEmpty())
    return false;
  TMemIniFile ini{QString()};
  TStringList lines;
  lines.SetText(text);
  ini.SetStrings(&lines);
  // Sections are named after form and manager: "MainForm.BarMgr.Main" for a manager BarMgr on
  // MainForm. Without a form the prefix starts with the dot.
  const QString prefix = (FForm ? FForm->objectName() : QString()) + QLatin1Char('.') +
                         objectName() + QLatin1Char('.');
  TBarLayoutData layout;
  layout.MatchBarsByCaption = true;
  const QString main = prefix + QStringLiteral("Main");
  // Asks for existence first, so that a missing value stays distinct from a stored false; the
  // default handed to ReadBool cannot show that difference.
  auto optBool = [&ini](const QString &section, const QString &ident) -> std::optional<bool> {
    if (!ini.ValueExists(section, ident))
      return std::nullopt;
    return ini.ReadBool(section, ident, false);
  };
  auto optInt = [&ini](const QString &section, const QString &ident) -> std::optional<int> {
    if (!ini.ValueExists(section, ident))
      return std::nullopt;
    return ini.ReadInteger(section, ident, 0);
  };
  layout.LargeIcons = optBool(main, QStringLiteral("LargeIcons"));
  layout.ShowHint = optBool(main, QStringLiteral("ShowHint"));
  layout.ShowShortCutInHint = optBool(main, QStringLiteral("ShowShortCutInHint"));
  layout.MenuAnimations = optInt(main, QStringLiteral("MenuAnimations"));
  // The count is an upper limit for the numbering, not a promise: a link section without an item
  // name is skipped, and the later ones are still read.
  auto readLinks = [&](const QString &section, int count) {
    QList<TBarLayoutLinkData> links;
    for (int m = 0; m < count; ++m) {
      const QString s = section + QStringLiteral(".ItemLink") + QString::number(m);
      TBarLayoutLinkData link;
      link.ItemName = ini.ReadString(s, QStringLiteral("ItemName"), QString());
      if (link.ItemName.isEmpty())
        continue;
      link.BeginGroup = ini.ReadBool(s, QStringLiteral("BeginGroup"), false);
      link.UserDefine = quint8(ini.ReadInteger(s, QStringLiteral("UserDefine"), 0));
      link.UserPaintStyle = ini.ReadInteger(s, QStringLiteral("UserPaintStyle"), 0);
      link.UserWidth = ini.ReadInteger(s, QStringLiteral("UserWidth"), 100);
      link.Visible = ini.ReadBool(s, QStringLiteral("Visible"), true);
      link.UserCaption = ini.ReadString(s, QStringLiteral("UserCaption"), QString());
      links.append(link);
    }
    return links;
  };
  // A missing count gives -1 and so no bars, but the sub-items below are still read.
  const int barCount = ini.ReadInteger(main, QStringLiteral("BarCount"), -1);
  for (int n = 0; n < barCount; ++n) {
    const QString s = prefix + QStringLiteral("Bar") + QString::number(n);
    // Row also serves as the test for whether the bar's section is there. A missing one yields
    // -1000 and is skipped, while negative rows down to -999 are kept.
    const int row = ini.ReadInteger(s, QStringLiteral("Row"), -1000);
    if (row < -999)
      continue;
    TBarLayoutBarData bar;
    bar.Caption = ini.ReadString(s, QStringLiteral("Caption"), QString());
    bar.Row = row;
    bar.Visible = ini.ReadBool(s, QStringLiteral("Visible"), false);
    bar.DockingStyle = optInt(s, QStringLiteral("DockingStyle"));
    if (ini.ValueExists(s, QStringLiteral("DockControl")))
      bar.DockControlName = ini.ReadString(s, QStringLiteral("DockControl"), QString());
    bar.DockedLeft = optInt(s, QStringLiteral("DockedLeft"));
    bar.DockedTop = optInt(s, QStringLiteral("DockedTop"));
    bar.OneOnRow = optBool(s, QStringLiteral("OneOnRow"));
    bar.FloatRect = FloatRectOf([&](const QString &ident) { return optInt(s, ident); });
    bar.HasLinks = true;
    bar.Links = readLinks(s, ini.ReadInteger(s, QStringLiteral("ItemLinkCount"), 0));
    layout.Bars.append(bar);
  }
  TStringList sections;
  ini.ReadSections(&sections);
  // Sub-items have no stored count, so they are found by going through all section names.
  const QString subPrefix = prefix + QStringLiteral("SubItem_");
  for (int i = 0; i < sections.Count(); ++i) {
    const QString s = sections.Strings(i);
    // Link sections of a sub-item share its prefix: "MainForm.BarMgr.SubItem_File.ItemLink0" must
    // not be taken for a sub-item of its own.
    if (!s.startsWith(subPrefix, Qt::CaseInsensitive) ||
        s.contains(QStringLiteral(".ItemLink"), Qt::CaseInsensitive))
      continue;
    // A stored 0 is kept and empties the sub-item on applying; only a missing or negative count
    // skips the section, leaving its links alone.
    const int count = ini.ReadInteger(s, QStringLiteral("ItemLinkCount"), -1);
    if (count < 0)
      continue;
    layout.SubItems.append({s.mid(subPrefix.size()), readLinks(s, count)});
  }
  ApplyLayout(layout);
  return true;
}

bool TBarManager::LoadFromOldRegistry(const QString &key) {
  const QString base = AbsoluteKey(key);
  // One registry object is moved from key to key, and the helpers below read whichever key is open
  // at that moment. Values of a key must be read before the next one is opened.
  TRegistry reg(KEY_READ);
  if (!reg.OpenKeyReadOnly(base))
    return false;
  TBarLayoutData layout;
  layout.MatchBarsByCaption = true;
  auto optBool = [&reg](const QString &name) {
    return OptionalValue<bool>(reg, name, [&reg](const QString &n) { return reg.ReadBool(n); });
  };
  auto optInt = [&reg](const QString &name) {
    return OptionalValue<int>(reg, name, [&reg](const QString &n) { return reg.ReadInteger(n); });
  };
  auto optString = [&reg](const QString &name) {
    return OptionalValue<QString>(reg, name,
                                  [&reg](const QString &n) { return reg.ReadString(n); });
  };
  layout.LargeIcons = optBool(QStringLiteral("LargeIcons"));
  layout.MenuAnimations = optInt(QStringLiteral("MenuAnimations"));
  layout.ShowHint = optBool(QStringLiteral("ShowHint"));
  layout.ShowShortCutInHint = optBool(QStringLiteral("ShowShortCutInHint"));
  // Read while the base key is still open; the loops below move away from it.
  const int barCount = optInt(QStringLiteral("BarCount")).value_or(0);

  auto readLinks = [&](const QString &listKey, bool withVisible) {
    QList<TBarLayoutLinkData> links;
    if (!reg.OpenKeyReadOnly(listKey))
      return links;
    // Taken before the loop, whose first step leaves the list key. That is also why each link key
    // is opened by its full path.
    const int count = optInt(QStringLiteral("ItemLinkCount")).value_or(0);
    for (int m = 0; m < count; ++m) {
      if (!reg.OpenKeyReadOnly(listKey + QStringLiteral("\\ItemLink") + QString::number(m)))
        continue;
      TBarLayoutLinkData link;
      link.ItemName = optString(QStringLiteral("ItemName")).value_or(QString());
      if (link.ItemName.isEmpty())
        continue;
      link.BeginGroup = optBool(QStringLiteral("BeginGroup")).value_or(false);
      try {
        if (reg.ValueExists(QStringLiteral("UserDefine"))) {
          // Stored as binary data here, not as a number; the first byte is the value and empty
          // data means 0. If the read throws, the field keeps its initial value and the link is
          // still used.
          const QByteArray define = reg.ReadBinaryData(QStringLiteral("UserDefine"));
          link.UserDefine = define.isEmpty() ? 0 : quint8(define.at(0));
        }
      } catch (const ERegistryException &) {
      }
      link.UserCaption = optString(QStringLiteral("UserCaption")).value_or(QString());
      link.UserPaintStyle = optInt(QStringLiteral("UserPaintStyle")).value_or(0);
      link.UserWidth = optInt(QStringLiteral("UserWidth")).value_or(100);
      // Asked for bars only; links of sub-items keep the initial Visible of TBarLayoutLinkData.
      if (withVisible)
        link.Visible = optBool(QStringLiteral("Visible")).value_or(true);
      links.append(link);
    }
    return links;
  };

  for (int n = 0; n < barCount; ++n) {
    const QString barKey = base + QStringLiteral("\\Bar") + QString::number(n);
    if (!reg.OpenKeyReadOnly(barKey))
      continue;
    TBarLayoutBarData bar;
    try {
      bar.Caption = optString(QStringLiteral("Caption")).value_or(QString());
      bar.DockControlName = optString(QStringLiteral("DockControl"));
      bar.DockingStyle = optInt(QStringLiteral("DockingStyle"));
      bar.DockedLeft = optInt(QStringLiteral("DockedLeft"));
      bar.DockedTop = optInt(QStringLiteral("DockedTop"));
      bar.OneOnRow = optBool(QStringLiteral("OneOnRow"));
      bar.Row = optInt(QStringLiteral("Row"));
      bar.FloatRect = FloatRectOf(optInt);
      bar.Visible = optBool(QStringLiteral("Visible"));
      bar.HasLinks = true;
      // Has to come last, because readLinks opens other keys and the reads above need the bar's
      // own key.
      bar.Links = readLinks(barKey, true);
    } catch (const Exception &) {
      // A bar that cannot be read shows as designed, visible.
      bar = TBarLayoutBarData();
      bar.Caption = optString(QStringLiteral("Caption")).value_or(QString());
      bar.Visible = true;
    }
    layout.Bars.append(bar);
  }
  // Goes by the manager's own named sub-items instead of searching the registry. One without a
  // stored key is not added, so its links stay as they are.
  for (const TBarItem *item : FItems) {
    auto *sub = qobject_cast<const TBarSubItem *>(item);
    if (!sub || sub->Name().isEmpty())
      continue;
    const QString subKey = base + QStringLiteral("\\SubItem_") + sub->Name();
    if (reg.OpenKeyReadOnly(subKey))
      layout.SubItems.append({sub->Name(), readLinks(subKey, false)});
  }
  ApplyLayout(layout);
  return true;
}
