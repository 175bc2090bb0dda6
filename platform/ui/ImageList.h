#pragma once

#include <QIcon>
#include <QObject>
#include <QPixmap>
#include <QSize>
#include <QString>
#include <QVector>

// A list of images addressed by index, as the menus, toolbars, trees and
// navigation bars of a window share them. Indexes may have gaps: an index
// without an image gives a null icon, never an error, so a window that names
// an image the list lacks still opens.
class TImageList : public QObject {
  Q_OBJECT
public:
  explicit TImageList(QSize imageSize = QSize(16, 16), QObject *parent = nullptr);

  QSize ImageSize() const { return FImageSize; }
  int Width() const { return FImageSize.width(); }
  int Height() const { return FImageSize.height(); }
  // One past the highest index that holds an image.
  int Count() const { return static_cast<int>(FIcons.size()); }
  bool HasImage(int index) const;

  QIcon Icon(int index) const;
  // The image at the list's size (or the given one); null without an image.
  QPixmap Pixmap(int index, QSize size = QSize()) const;
  void Draw(class QPainter *painter, int x, int y, int index, bool enabled = true) const;

  int Add(const QIcon &icon);
  void SetIcon(int index, const QIcon &icon);
  void Clear();
  // Adds every image file of a folder (a resource folder too) whose name
  // starts with its index: "2-table.svg" becomes image 2. Returns the count.
  int LoadFolder(const QString &path);

Q_SIGNALS:
  void Changed();

private:
  QSize FImageSize;
  QVector<QIcon> FIcons;
};

// The program's shared image lists: the small images of menus, toolbars
// and trees (16 x 16) and the large ones of navigation bars (24 x 24), both
// built from the same pictures. Created on first use.
TImageList *SharedMenuImages();
TImageList *SharedLargeImages();

// A named picture of the program (the bitmap resources of the original
// program: "ANIMATION", "WIZARD_LOGO", "FIND1" ...), read from the program's
// resources; a null pixmap when there is none. SVG pictures are rendered at
// their own size unless a size is given.
QPixmap LoadResourcePixmap(const QString &name, QSize size = QSize());
