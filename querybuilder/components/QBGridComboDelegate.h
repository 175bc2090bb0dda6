#pragma once

// The cell editors of the builder's grids: a column for which the grid
// names a list gets a combo box with it (editable where the grid allows a
// text of its own, else a choice), every other column the plain editor.
// The chosen or typed text is stored trimmed.

#include <QStringList>
#include <QStyledItemDelegate>

#include <functional>

class TQBGridComboDelegate : public QStyledItemDelegate {
  Q_OBJECT
public:
  // False for a column without a list.
  using TListOf = std::function<bool(int Column, QStringList &Items, bool &Editable)>;
  TQBGridComboDelegate(QObject *Parent, TListOf ListOf);

  QWidget *createEditor(QWidget *parent, const QStyleOptionViewItem &option,
                        const QModelIndex &index) const override;
  void setEditorData(QWidget *editor, const QModelIndex &index) const override;
  void setModelData(QWidget *editor, QAbstractItemModel *model,
                    const QModelIndex &index) const override;

private:
  TListOf FListOf;
};
