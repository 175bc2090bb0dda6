/*
 * Turns a tree node into a path of captions and images, and keeps the explorer's tabs in the
 * registry. SaveTabs flattens each path into two parallel strings, and LoadTabs splits them again
 * and pairs them by position. Both must therefore agree on the separators, the value names and the
 * Tab numbering. A stored tab that does not parse is skipped, and the rest are still loaded.
 */
#include "shell/explorer/ExplorerTabs.h"

#include "appcore/BaseServer.h"
#include "foundation/core/ObjectKindImages.h"
#include "platform/registry/Registry.h"
#include "platform/ui/TreeList.h"

int TExplorerTabs::PathImage(int image) {
  if (image == 1 || image == 330)
    return 0;
  if (image == 121 || image == 185 || image == 329)
    return 11;
  return image;
}

QList<TPathEntry> TExplorerTabs::BuildNodePath(TTreeListNode *node, bool foldersAsEmpty,
                                               TBaseServer *server) {
  QList<TPathEntry> path;
  // The walk climbs from the node to its top-level ancestor, so each entry is put in front to give
  // the path from the top down.
  for (TTreeListNode *n = node; n; n = n->Parent()) {
    TPathEntry entry{n->Text(), n->ImageIndex()};
    if (foldersAsEmpty && server && server->IsObjFolder(n->ImageIndex())) {
      entry.Text.clear();
      if (server->IsSubObjFolder(n->ImageIndex()))
        entry.Image = FolderIconToItemIcon(n->ImageIndex());
    }
    // The folding comes last, so the folder tests above still see the node's own image index.
    entry.Image = PathImage(entry.Image);
    path.prepend(entry);
  }
  return path;
}

void TExplorerTabs::SaveTabs(const QString &key, const QList<TStoredTab> &tabs,
                             int maxVisibleGroups) {
  TRegistry reg;
  TRegistryTransaction transaction(reg);
  // The old key goes first, since a shorter list would otherwise leave surplus sub-keys: saving
  // three tabs over five would keep Tab3 and Tab4.
  reg.DeleteKey(key);
  reg.OpenKey(key, true);
  reg.WriteInteger(QStringLiteral("NavigationPaneMaxVisibleGroups"), maxVisibleGroups);
  for (int i = 0; i < tabs.size(); ++i) {
    const TStoredTab &tab = tabs[i];
    QStringList lines, images;
    for (const TPathEntry &entry : tab.Path) {
      lines << entry.Text;
      images << QString::number(entry.Image);
    }
    reg.OpenKey(QStringLiteral("%1\\Tab%2").arg(key).arg(i), true);
    // Captions are separated by line feeds and images by commas. A caption must not hold a line
    // feed itself, because LoadTabs would then count more texts than images and drop the tab.
    reg.WriteString(QStringLiteral("PathStr"), lines.join(QLatin1Char('\n')));
    reg.WriteString(QStringLiteral("PathImgIdx"), images.join(QLatin1Char(',')));
    reg.WriteString(QStringLiteral("Name"), tab.Name);
    reg.WriteBool(QStringLiteral("Hidden"), tab.Hidden);
  }
  transaction.Commit();
}

QList<TStoredTab> TExplorerTabs::LoadTabs(const QString &key, int &maxVisibleGroups) {
  // Set before the key is opened, so that the early return for an absent key also reports -1.
  maxVisibleGroups = -1;
  QList<TStoredTab> tabs;
  TRegistry reg(KEY_READ);
  if (!reg.OpenKeyReadOnly(key))
    return tabs;
  if (reg.ValueExists(QStringLiteral("NavigationPaneMaxVisibleGroups")))
    maxVisibleGroups = reg.ReadInteger(QStringLiteral("NavigationPaneMaxVisibleGroups"));
  // Sub-keys come in name order ("Tab10" before "Tab2"): sorted by number.
  QList<QPair<int, QString>> numbered;
  for (const QString &name : reg.KeyNames()) {
    bool ok = false;
    // "Tab12" gives 12. "TabX" fails the conversion and other names never reach it, so ok stays
    // false and the sub-key is ignored.
    const int n =
        name.startsWith(QLatin1String("Tab"), Qt::CaseInsensitive) ? name.mid(3).toInt(&ok) : 0;
    if (ok)
      numbered.append({n, name});
  }
  std::sort(numbered.begin(), numbered.end());
  for (const auto &[n, name] : numbered) {
    try {
      TRegistry sub(KEY_READ);
      if (!sub.OpenKeyReadOnly(key + QLatin1Char('\\') + name))
        continue;
      const QString lines = sub.ReadString(QStringLiteral("PathStr"));
      // An empty path is stored as an empty string, so a tab without a path is not restored.
      if (lines.isEmpty())
        continue;
      const QStringList texts = lines.split(QLatin1Char('\n'));
      const QStringList images =
          sub.ReadString(QStringLiteral("PathImgIdx")).split(QLatin1Char(','));
      if (images.size() != texts.size())
        continue;
      TStoredTab tab;
      bool fits = true;
      // toInt reports through fits, which ends the loop at the first image that is not a number;
      // the half-filled tab is then dropped below.
      for (int i = 0; i < texts.size() && fits; ++i)
        tab.Path.append({texts[i], images[i].trimmed().toInt(&fits)});
      if (!fits)
        continue;
      tab.Name = sub.ReadString(QStringLiteral("Name"));
      tab.Hidden =
          sub.ValueExists(QStringLiteral("Hidden")) && sub.ReadBool(QStringLiteral("Hidden"));
      tabs.append(tab);
    } catch (const std::exception &) {
      // one tab that cannot be read does not stop the others
    }
  }
  return tabs;
}
