/*
 * Stores icons by index, fills the list from numbered files and provides two shared lists with the
 * same pictures in different sizes. Reading goes through HasImage, so a gap or an index out of
 * range gives an empty result. Changes to the list emit Changed, by which users of a list can
 * refresh.
 */
#include "platform/ui/ImageList.h"

#include <QDir>
#include <QFileInfo>
#include <QImageReader>
#include <QPainter>

TImageList::TImageList(QSize imageSize, QObject *parent) : QObject(parent), FImageSize(imageSize) {}

bool TImageList::HasImage(int index) const {
  // A gap is stored as a null icon, so being within the length is not enough.
  return index >= 0 && index < FIcons.size() && !FIcons.at(index).isNull();
}

QIcon TImageList::Icon(int index) const {
  return HasImage(index) ? FIcons.at(index) : QIcon();
}

QPixmap TImageList::Pixmap(int index, QSize size) const {
  if (!HasImage(index))
    return QPixmap();
  // The default size argument is invalid and stands for the list's own size.
  return FIcons.at(index).pixmap(size.isValid() ? size : FImageSize);
}

void TImageList::Draw(QPainter *painter, int x, int y, int index, bool enabled) const {
  if (!HasImage(index))
    return;
  FIcons.at(index).paint(painter, QRect(QPoint(x, y), FImageSize), Qt::AlignCenter,
                         enabled ? QIcon::Normal : QIcon::Disabled);
}

int TImageList::Add(const QIcon &icon) {
  FIcons.append(icon);
  Q_EMIT Changed();
  // The new index follows the highest slot; gaps are not filled.
  return static_cast<int>(FIcons.size()) - 1;
}

void TImageList::SetIcon(int index, const QIcon &icon) {
  if (index < 0)
    return;
  if (index >= FIcons.size())
    FIcons.resize(index + 1);
  FIcons[index] = icon;
  Q_EMIT Changed();
}

void TImageList::Clear() {
  FIcons.clear();
  Q_EMIT Changed();
}

int TImageList::LoadFolder(const QString &path) {
  int loaded = 0;
  const QFileInfoList files = QDir(path).entryInfoList(QDir::Files, QDir::Name);
  for (const QFileInfo &file : files) {
    const QString name = file.completeBaseName();
    qsizetype digits = 0;
    while (digits < name.size() && name.at(digits).isDigit())
      ++digits;
    bool ok = false;
    // "12-table.svg" gives index 12. A name without leading digits, or with a number too large for
    // int, fails to convert and is skipped.
    const int index = name.left(digits).toInt(&ok);
    if (!ok)
      continue;
    if (index >= FIcons.size())
      FIcons.resize(index + 1);
    // Files come in name order, so of two with the same index the later one stays, though both are
    // counted.
    FIcons[index] = QIcon(file.filePath());
    ++loaded;
  }
  // One signal for the whole folder instead of one for each file.
  if (loaded)
    Q_EMIT Changed();
  return loaded;
}

namespace {
TImageList *MakeShared(QSize size) {
  auto *list = new TImageList(size);
  list->LoadFolder(QStringLiteral(":/images/shared"));
  return list;
}
} // namespace

TImageList *SharedMenuImages() {
  // Built on the first call and shared from then on, without a parent; callers must not delete it.
  static TImageList *list = MakeShared(QSize(16, 16));
  return list;
}

TImageList *SharedLargeImages() {
  static TImageList *list = MakeShared(QSize(24, 24));
  return list;
}

QPixmap LoadResourcePixmap(const QString &name, QSize size) {
  for (const char *ext : {".png", ".svg"}) {
    const QString path = QStringLiteral(":/images/res/") + name + QLatin1String(ext);
    if (!QFileInfo::exists(path))
      continue;
    QImageReader reader(path);
    // Has to be set before read, so that an SVG is rendered at this size and not scaled
    // afterwards.
    if (size.isValid())
      reader.setScaledSize(size);
    const QImage image = reader.read();
    // A PNG that exists but cannot be read still leaves the SVG a chance.
    if (!image.isNull())
      return QPixmap::fromImage(image);
  }
  return QPixmap();
}
