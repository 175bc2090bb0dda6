/*
 * Keeps the script explorer's nodes as standard items that carry an image number and a statement
 * index in roles of their own. Icons are looked up when a view asks for them. FindChild searches
 * by halves, so callers must insert each new node at the position it returns.
 */
#include "sqlwindows/ScriptTreeModel.h"

#include "platform/ui/ImageList.h"

TScriptTreeModel::TScriptTreeModel(QObject *parent) : QStandardItemModel(parent) {}

QVariant TScriptTreeModel::data(const QModelIndex &index, int role) const {
  if (role == Qt::DecorationRole) {
    const QVariant image = QStandardItemModel::data(index, ImageRole);
    // A number the shared list lacks gives no icon instead of a failed lookup.
    if (image.isValid() && SharedMenuImages()->HasImage(image.toInt()))
      return SharedMenuImages()->Icon(image.toInt());
    return QVariant();
  }
  return QStandardItemModel::data(index, role);
}

QStandardItem *TScriptTreeModel::NewNode(const QString &caption, int image, int statementIndex) {
  auto *node = new QStandardItem(caption);
  node->setEditable(false);
  node->setData(image, ImageRole);
  node->setData(statementIndex, StatementIndexRole);
  return node;
}

int TScriptTreeModel::Image(const QStandardItem *node) {
  return node ? node->data(ImageRole).toInt() : -1;
}

int TScriptTreeModel::StatementIndex(const QStandardItem *node) {
  if (!node)
    return -1;
  // An unset role would convert to 0, which is a real statement index, hence the validity test.
  const QVariant v = node->data(StatementIndexRole);
  return v.isValid() ? v.toInt() : -1;
}

static int CompareNames(const QString &a, const QString &b) {
  const int ci = QString::compare(a, b, Qt::CaseInsensitive);
  // The second comparison keeps "Orders" and "orders" apart as two nodes while they still sort
  // side by side.
  return ci != 0 ? ci : QString::compare(a, b, Qt::CaseSensitive);
}

QStandardItem *TScriptTreeModel::FindChild(QStandardItem *parent, const QString &name,
                                           int &insertAt, int count) {
  // The searched children must already be in CompareNames order. An empty range skips the loop and
  // gives insertAt 0.
  int lo = 0, hi = (count < 0 ? parent->rowCount() : qMin(count, parent->rowCount())) - 1;
  while (lo <= hi) {
    const int mid = (lo + hi) / 2;
    QStandardItem *child = parent->child(mid);
    const int c = CompareNames(child->text(), name);
    if (c == 0) {
      insertAt = mid;
      return child;
    }
    if (c < 0)
      lo = mid + 1;
    else
      hi = mid - 1;
  }
  // lo ends at the first child that sorts after name: with "a" and "c", a search for "b" gives 1.
  insertAt = lo;
  return nullptr;
}
