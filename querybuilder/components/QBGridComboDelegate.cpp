/*
 * The combo is chosen once, in createEditor. The other two overrides recognise it by its widget
 * type and leave other editors to the base class, so no per-cell state is kept.
 */
#include "querybuilder/components/QBGridComboDelegate.h"

#include <QComboBox>

#include <algorithm>

TQBGridComboDelegate::TQBGridComboDelegate(QObject *Parent, TListOf ListOf)
    : QStyledItemDelegate(Parent), FListOf(std::move(ListOf)) {}

QWidget *TQBGridComboDelegate::createEditor(QWidget *parent, const QStyleOptionViewItem &option,
                                            const QModelIndex &index) const {
  QStringList items;
  bool editable = false;
  // An unset function counts as no list; it is tested first because calling an empty std::function
  // throws.
  if (!FListOf || !FListOf(index.column(), items, editable))
    return QStyledItemDelegate::createEditor(parent, option, index);
  auto *box = new QComboBox(parent);
  box->setEditable(editable);
  box->addItems(items);
  return box;
}

void TQBGridComboDelegate::setEditorData(QWidget *editor, const QModelIndex &index) const {
  if (auto *box = qobject_cast<QComboBox *>(editor)) {
    const QString text = index.data().toString();
    // In a fixed list findText gives -1 for a text that is not an entry, matched by letter case;
    // max turns this into 0, so the first entry shows.
    if (box->isEditable())
      box->setCurrentText(text);
    else
      box->setCurrentIndex(std::max(0, box->findText(text)));
    return;
  }
  QStyledItemDelegate::setEditorData(editor, index);
}

void TQBGridComboDelegate::setModelData(QWidget *editor, QAbstractItemModel *model,
                                        const QModelIndex &index) const {
  if (auto *box = qobject_cast<QComboBox *>(editor)) {
    model->setData(index, box->currentText().trimmed());
    return;
  }
  QStyledItemDelegate::setModelData(editor, model, index);
}
