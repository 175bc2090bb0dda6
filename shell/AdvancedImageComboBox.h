#pragma once

#include "platform/ui/ImageList.h"

#include <QComboBox>
#include <QPointer>
#include <QVariant>

#include <optional>

// One entry of an image combo box.
struct TImageComboItem {
  QString Description;
  int ImageIndex = -1;
  QVariant Value;
};

// A combo box whose entries carry an image of an image list, a value and
// their text; the images sit in a box as wide as the list's images, the
// text 4 pixels after it.
class TAdvancedImageComboBox : public QComboBox {
  Q_OBJECT
public:
  explicit TAdvancedImageComboBox(QWidget *parent = nullptr);

  TImageList *ImageList() const { return FImageList; }
  void SetImageList(TImageList *images);

  int AddItem(const TImageComboItem &item);
  TImageComboItem Item(int index) const;
  int ItemImageIndex(int index) const;
  QVariant ItemValue(int index) const;

private:
  void RefreshIcons();
  QPointer<TImageList> FImageList;
};

// The image combo helpers.
int AddImageComboItem(TAdvancedImageComboBox *combo, const QString &description, int imageIndex,
                      const QVariant &value);
// The first entry whose description equals the text exactly.
std::optional<TImageComboItem> FindImageComboItem(const TAdvancedImageComboBox *combo,
                                                  const QString &description);
int IndexOfImageComboItem(const TAdvancedImageComboBox *combo, const QString &description);
