#pragma once

// The statement tree of the script window ("Explorer"): roots per object
// kind, object nodes by name below them, and one node per statement that
// carries the statement's index in the window's statement list.

#include <QStandardItemModel>

class TScriptTreeModel : public QStandardItemModel {
  Q_OBJECT
public:
  enum Roles { ImageRole = Qt::UserRole + 1, StatementIndexRole };
  // Images of statements that stand right below their root.
  static bool IsFlatImage(int image) {
    return image == 9 || image == 18 || image == 19 || image == 217;
  }

  explicit TScriptTreeModel(QObject *parent = nullptr);

  // The decoration of a node is the shared image of its ImageRole.
  QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;

  static QStandardItem *NewNode(const QString &caption, int image, int statementIndex = -1);
  static int Image(const QStandardItem *node);
  // -1 for roots and object nodes.
  static int StatementIndex(const QStandardItem *node);

  // The child of parent captioned name, or where it would be inserted:
  // children compare without case first and, when equal so, with case. Only
  // the first `count` children are looked at (all for a negative count).
  static QStandardItem *FindChild(QStandardItem *parent, const QString &name, int &insertAt,
                                  int count = -1);
};
