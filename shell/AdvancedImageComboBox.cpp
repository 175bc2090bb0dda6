/*
 * Keeps the image index and the value of each entry in data roles of the combo box itself, so
 * icons can be built again from the stored indexes whenever another image list is attached.
 * AddItem writes text, roles and icon in one go; Item reads the same three parts back. The free
 * functions accept a null combo box and look entries up by their text.
 */
#include "shell/AdvancedImageComboBox.h"

#include "platform/ui/ImageList.h"

#include <QStyledItemDelegate>

#include <algorithm>

namespace {
// Both roles lie above Qt::UserRole, which QComboBox itself uses as the default role of itemData.
constexpr int kImageRole = Qt::UserRole + 1;
constexpr int kValueRole = Qt::UserRole + 2;

// Entries 2 pixels higher than the images (or the text).
class TImageComboDelegate : public QStyledItemDelegate {
public:
  using QStyledItemDelegate::QStyledItemDelegate;
  QSize sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const override {
    QSize size = QStyledItemDelegate::sizeHint(option, index);
    // With a base height of 15 and images 16 high, the entry becomes 18.
    size.setHeight(std::max(size.height(), option.decorationSize.height()) + 2);
    return size;
  }
};
} // namespace

TAdvancedImageComboBox::TAdvancedImageComboBox(QWidget *parent) : QComboBox(parent) {
  setItemDelegate(new TImageComboDelegate(this));
}

void TAdvancedImageComboBox::SetImageList(TImageList *images) {
  FImageList = images;
  // Without a list the icon size stays as it was; the refresh below only empties the icons.
  if (images)
    setIconSize(images->ImageSize());
  RefreshIcons();
}

void TAdvancedImageComboBox::RefreshIcons() {
  for (int i = 0; i < count(); ++i) {
    const int image = ItemImageIndex(i);
    // The empty icon matters: it replaces one left from an earlier list.
    setItemIcon(i, FImageList && image >= 0 ? FImageList->Icon(image) : QIcon());
  }
}

int TAdvancedImageComboBox::AddItem(const TImageComboItem &item) {
  addItem(item.Description);
  const int index = count() - 1;
  setItemData(index, item.ImageIndex, kImageRole);
  setItemData(index, item.Value, kValueRole);
  if (FImageList && item.ImageIndex >= 0)
    setItemIcon(index, FImageList->Icon(item.ImageIndex));
  return index;
}

TImageComboItem TAdvancedImageComboBox::Item(int index) const {
  return {itemText(index), ItemImageIndex(index), ItemValue(index)};
}

int TAdvancedImageComboBox::ItemImageIndex(int index) const {
  const QVariant v = itemData(index, kImageRole);
  // An entry without the role reads as -1, not 0, because 0 is a usable image index.
  return v.isValid() ? v.toInt() : -1;
}

QVariant TAdvancedImageComboBox::ItemValue(int index) const {
  return itemData(index, kValueRole);
}

int AddImageComboItem(TAdvancedImageComboBox *combo, const QString &description, int imageIndex,
                      const QVariant &value) {
  return combo ? combo->AddItem({description, imageIndex, value}) : -1;
}

int IndexOfImageComboItem(const TAdvancedImageComboBox *combo, const QString &description) {
  if (!combo)
    return -1;
  for (int i = 0; i < combo->count(); ++i)
    if (combo->itemText(i) == description)
      return i;
  return -1;
}

std::optional<TImageComboItem> FindImageComboItem(const TAdvancedImageComboBox *combo,
                                                  const QString &description) {
  const int index = IndexOfImageComboItem(combo, description);
  if (index < 0)
    return std::nullopt;
  return combo->Item(index);
}
