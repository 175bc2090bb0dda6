/*
 * Matches nodes of one tree with their counterparts in another, copies subtrees between trees, and
 * stores tabs as node paths in the registry. The finders split a node into its ancestors from the
 * top down and look for each step by caption and image kind, giving up at the first step without a
 * counterpart. Steps that are object folders are matched by kind alone, so an empty text means any
 * caption throughout. SaveTabs and LoadTabs share one key layout and must be changed together.
 */
#include "explorer/ExplorerTabs.h"

#include "appcore/BaseServer.h"
#include "appcore/ObjectTypeImages.h"
#include "foundation/core/ObjectKindImages.h"
#include "platform/registry/Registry.h"
#include "platform/ui/TreeList.h"
#include "explorer/ExplorerNode.h"

#include <QUrl>

// Several images fold into one, so a node's own image cannot be recovered from a path entry.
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
  for (TTreeListNode *n = node; n; n = n->Parent()) {
    TPathEntry entry{n->Text(), n->ImageIndex()};
    // The cleared text is what FindChildForPath takes as any caption. Without a server no folder
    // is recognized and every caption is kept.
    if (foldersAsEmpty && server && server->IsObjFolder(n->ImageIndex())) {
      entry.Text.clear();
      if (server->IsSubObjFolder(n->ImageIndex()))
        entry.Image = FolderIconToItemIcon(n->ImageIndex());
    }
    // Folding comes last, so it also applies to an item image that has just replaced a folder
    // image.
    entry.Image = PathImage(entry.Image);
    path.prepend(entry);
  }
  return path;
}

TTreeListNode *TExplorerTabs::GetAncestorAtLevel(TTreeListNode *node, int level) {
  // A level deeper than the node has no answer; the node's own level answers the node itself. From
  // level 3, asking for level 1 climbs two parents.
  if (!node || level < 0 || node->Level() < level)
    return nullptr;
  while (node && node->Level() > level)
    node = node->Parent();
  return node;
}

bool TExplorerTabs::IsSameBaseKind(int image1, int image2) {
  if (GetBaseImageIndex(image1) == GetBaseImageIndex(image2))
    return true;
  // Equal object types are enough only for types 0 and 6; for the others the base images must
  // agree.
  const int type1 = ImageIndexToObjectType(image1);
  return (type1 == 0 || type1 == 6) && type1 == ImageIndexToObjectType(image2);
}

bool TExplorerTabs::IsNodeOfSameKind(int image1, int image2, TBaseServer *server) {
  if (IsSameBaseKind(image1, image2))
    return true;
  if (!server)
    return false;
  // A sub-object folder also matches the image of its items, because BuildNodePath can store the
  // item image in the folder's place. Either argument may be the folder, hence both directions.
  return (server->IsSubObjFolder(image1) && ItemIconToFolderIcon(image2) == image1) ||
         (server->IsSubObjFolder(image2) && ItemIconToFolderIcon(image1) == image2);
}

TTreeListNode *TExplorerTabs::FindChildForPath(TTreeListNode *parent, const QString &text,
                                               int image, TBaseServer *server) {
  if (!parent)
    return nullptr;
  // For a folder image, a child with exactly that image is accepted whatever its caption. Both
  // tests run on each child in turn, so the first child passing either one wins.
  const bool folderImage = image == 225 || image == 226 || (server && server->IsFolder(image));
  for (int i = 0; i < parent->Count(); ++i) {
    TTreeListNode *child = parent->Items(i);
    if ((text.isEmpty() || child->Text() == text) &&
        IsNodeOfSameKind(child->ImageIndex(), image, server))
      return child;
    if (folderImage && child->ImageIndex() == image)
      return child;
  }
  return nullptr;
}

namespace {

// The text a path step looks for: none for an object folder (any caption).
QString StepText(TTreeListNode *node, TBaseServer *server) {
  return server && server->IsObjFolder(node->ImageIndex()) ? QString() : node->Text();
}

} // namespace

TTreeListNode *TExplorerTabs::FindNodeAtSamePosition(TTreeListNode *start, TTreeListNode *node,
                                                     bool skipTopLevel, TBaseServer *server) {
  if (!node)
    return nullptr;
  const int level = node->Level();
  // With skipTopLevel, start already stands for the node's top-level ancestor: for a node at level
  // 2, only steps 1 and 2 are looked up below it. A top-level node then answers start itself.
  const int first = skipTopLevel ? 1 : 0;
  for (int i = first; i <= level && start; ++i) {
    TTreeListNode *step = GetAncestorAtLevel(node, i);
    start = FindChildForPath(start, StepText(step, server), step->ImageIndex(), server);
  }
  return start;
}

TTreeListNode *TExplorerTabs::FindTabCopyBelow(TTreeListNode *rootNode, TTreeListNode *node,
                                               TTreeList *tabTree, TBaseServer *server) {
  if (!rootNode || !node || !tabTree || node == rootNode || !node->HasAsParent(rootNode))
    return nullptr;
  // The tab tree's top nodes correspond to the children of rootNode, so the path begins one level
  // below it. With rootNode at level 1 and the node at level 4, level 2 is sought among the top
  // nodes and levels 3 and 4 beneath the one found.
  TTreeListNode *first = GetAncestorAtLevel(node, rootNode->Level() + 1);
  const QString text = StepText(first, server);
  TTreeListNode *current = nullptr;
  // Only the first fitting top node is followed; if the path breaks off below it, later ones are
  // not tried.
  for (int i = 0; i < tabTree->Count() && !current; ++i) {
    TTreeListNode *top = tabTree->Items(i);
    if (IsSameBaseKind(top->ImageIndex(), first->ImageIndex()) &&
        (text.isEmpty() || top->Text() == text))
      current = top;
  }
  for (int level = first->Level() + 1; current && level <= node->Level(); ++level) {
    TTreeListNode *step = GetAncestorAtLevel(node, level);
    current = FindChildForPath(current, StepText(step, server), step->ImageIndex(), server);
  }
  return current;
}

// With a null toNode, the children of fromNode are added at the top level of toList, behind
// whatever is already there; otherwise toNode becomes a copy of fromNode and toList is just passed
// along.
void TExplorerTabs::CopyNode(TTreeList *toList, TTreeListNode *toNode, TTreeListNode *fromNode) {
  if (!fromNode)
    return;
  bool wasExpanded = false;
  if (toNode) {
    // Read before the children go, so that a refreshed node can be opened again at the end.
    // Expansion states further down are lost with the deleted children.
    wasExpanded = toNode->Expanded();
    toNode->DeleteChildren();
    toNode->SetText(fromNode->Text());
    toNode->SetImageIndex(fromNode->ImageIndex());
    toNode->SetSelectedIndex(fromNode->SelectedIndex());
    const TExplorerObject *object = NodeObject(fromNode);
    // The copy gets its own clone, so the two nodes do not share one explorer object.
    SetNodeObject(toNode, object ? TExplorerObject::MakeClone(object) : nullptr);
    toNode->SetHasChildren(fromNode->HasChildren());
  }
  for (int i = 0; i < fromNode->Count(); ++i) {
    TTreeListNode *child = toNode ? toNode->AddChild() : toList->Add();
    CopyNode(toList, child, fromNode->Items(i));
  }
  if (toNode && wasExpanded && toNode->Count())
    toNode->SetExpanded(true);
}

void TExplorerTabs::SplitNameAndBracketPart(const QString &entry, QString &name, QString &alias) {
  // The last "[" counts, and only when the entry ends with "]". "HR [prod]" gives name "HR" and
  // alias "prod"; "a[1] [b]" gives "a[1]" and "b". One space before the bracket is dropped.
  const int open = entry.lastIndexOf(QLatin1Char('['));
  if (!entry.endsWith(QLatin1Char(']')) || open < 0) {
    name = entry;
    alias.clear();
    return;
  }
  alias = entry.mid(open + 1, entry.size() - open - 2);
  name = entry.left(open);
  if (name.endsWith(QLatin1Char(' ')))
    name.chop(1);
}

void TExplorerTabs::SaveTabs(const QString &key, const QList<TStoredTab> &tabs,
                             int maxVisibleGroups) {
  TRegistry reg;
  TRegistryTransaction transaction(reg);
  // Starting from an empty key keeps old tabs from returning: after saving five tabs and then
  // three, Tab3 and Tab4 would otherwise still be loaded.
  reg.DeleteKey(key);
  reg.OpenKey(key, true);
  reg.WriteInteger(QStringLiteral("NavigationPaneMaxVisibleGroups"), maxVisibleGroups);
  for (int i = 0; i < tabs.size(); ++i) {
    const TStoredTab &tab = tabs[i];
    QStringList lines, encoded, images;
    bool lineBreaks = false;
    for (const TPathEntry &entry : tab.Path) {
      lines << entry.Text;
      encoded << QString::fromLatin1(QUrl::toPercentEncoding(entry.Text));
      images << QString::number(entry.Image);
      // PathStr separates captions by line feeds, so a caption containing one would be read as
      // two. Percent-encoding turns it into %0A: "a\nb" and "c" make three plain lines but two
      // encoded ones, matching the two images.
      lineBreaks = lineBreaks || entry.Text.contains(QLatin1Char('\n')) ||
                   entry.Text.contains(QLatin1Char('\r'));
    }
    reg.OpenKey(QStringLiteral("%1\\Tab%2").arg(key).arg(i), true);
    // Written even when the encoded form follows, since LoadTabs skips a tab whose PathStr is
    // empty.
    reg.WriteString(QStringLiteral("PathStr"), lines.join(QLatin1Char('\n')));
    if (lineBreaks)
      reg.WriteString(QStringLiteral("PathStrEncoded"), encoded.join(QLatin1Char('\n')));
    reg.WriteString(QStringLiteral("PathImgIdx"), images.join(QLatin1Char(',')));
    reg.WriteString(QStringLiteral("Name"), tab.Name);
    reg.WriteBool(QStringLiteral("Hidden"), tab.Hidden);
  }
  transaction.Commit();
}

QList<TStoredTab> TExplorerTabs::LoadTabs(const QString &key, int &maxVisibleGroups) {
  // -1 tells the caller that no number was stored.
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
    const int n =
        name.startsWith(QLatin1String("Tab"), Qt::CaseInsensitive) ? name.mid(3).toInt(&ok) : 0;
    // Names without a whole number after "Tab" are passed over.
    if (ok)
      numbered.append({n, name});
  }
  std::sort(numbered.begin(), numbered.end());
  for (const auto &[n, name] : numbered) {
    // The try block surrounds a single tab, and the tab is appended only as its last step, so a
    // failure leaves no half-read entry in the list.
    try {
      TRegistry sub(KEY_READ);
      if (!sub.OpenKeyReadOnly(key + QLatin1Char('\\') + name))
        continue;
      const QString lines = sub.ReadString(QStringLiteral("PathStr"));
      if (lines.isEmpty())
        continue;
      QStringList texts;
      // The encoded captions take precedence when present, as they alone keep line breaks inside a
      // caption.
      if (sub.ValueExists(QStringLiteral("PathStrEncoded")))
        for (const QString &line :
             sub.ReadString(QStringLiteral("PathStrEncoded")).split(QLatin1Char('\n')))
          texts << QUrl::fromPercentEncoding(line.toLatin1());
      else
        texts = lines.split(QLatin1Char('\n'));
      const QStringList images =
          sub.ReadString(QStringLiteral("PathImgIdx")).split(QLatin1Char(','));
      // Captions and images belong together by position; with unequal counts the pairing is
      // unknown and the tab is dropped.
      if (images.size() != texts.size())
        continue;
      TStoredTab tab;
      bool fits = true;
      // toInt overwrites fits on each turn, so the loop must stop at the first bad number or a
      // later good one would hide it.
      for (int i = 0; i < texts.size() && fits; ++i)
        tab.Path.append({texts[i], images[i].trimmed().toInt(&fits)});
      if (!fits)
        continue;
      tab.Name = sub.ReadString(QStringLiteral("Name"));
      // A tab stored without a Hidden value is loaded as not hidden.
      tab.Hidden =
          sub.ValueExists(QStringLiteral("Hidden")) && sub.ReadBool(QStringLiteral("Hidden"));
      tabs.append(tab);
    } catch (const std::exception &) {
      // one tab that cannot be read does not stop the others
    }
  }
  return tabs;
}
