/*
 * Computes the designer window's texts, names, box positions and object-kind codes as free
 * functions that keep no results between calls. The message functions look texts up by key, and
 * NextDiagramName looks at the disk. Alignment and placement work on plain points and rectangles
 * and return new positions; no function here moves a box itself. The three image functions have to
 * agree on the same four codes, since kinds are translated in both directions.
 */
#include "sqlwindows/VDBDRules.h"

#include "foundation/localization/MessageStrings.h"

#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>

#include <algorithm>
#include <cmath>

QString BuildVDBDCaption(bool isShort, bool withDatabase, bool fileNameOnly, const QString &alias,
                         const QString &fileName) {
  const QString title =
      isShort ? GetMessageString(QStringLiteral("sVisualDDShort"), QStringLiteral("VDBD"))
              : GetMessageString(QStringLiteral("sVisualDD"),
                                 QStringLiteral("Visual Database Designer"));
  QString file = fileName.isEmpty()
                     ? GetMessageString(QStringLiteral("sUntitled"), QStringLiteral("Untitled"))
                     : fileName;
  if (fileNameOnly && !fileName.isEmpty())
    file = QFileInfo(fileName).fileName();
  // Both values go into one arg call, which fills the places in a single pass, so an alias that
  // contains %2 is not filled a second time.
  if (withDatabase && !alias.isEmpty())
    return title + QStringLiteral(" [%1] [%2]").arg(alias, file);
  return title + QStringLiteral(" [%1]").arg(file);
}

QString NextDiagramName(const QString &folder, const QString &extension) {
  const QDir dir(folder);
  // Gaps are used again: with Diagram1 and Diagram3 in the folder the result is Diagram2. No file
  // is created, so the same name comes back until one is written under it.
  for (int n = 1;; ++n) {
    const QString name = QStringLiteral("Diagram%1").arg(n);
    if (!QFileInfo::exists(dir.filePath(name + QLatin1Char('.') + extension)))
      return name;
  }
}

QString PictureExtension(int type) {
  switch (type) {
  case PictureTypeJpeg:
    return QStringLiteral(".jpg");
  case PictureTypePng:
    return QStringLiteral(".png");
  case PictureTypeSvg:
    return QStringLiteral(".svg");
  default:
    return QStringLiteral(".bmp");
  }
}

QString NameWithPictureExtension(const QString &name, int type) {
  const QString suffix = QFileInfo(name).suffix();
  // The extra 1 takes away the dot: a.b.png has the suffix png, the base becomes a.b and a JPEG is
  // named a.b.jpg.
  const QString base = suffix.isEmpty() ? name : name.left(name.size() - suffix.size() - 1);
  return base + PictureExtension(type);
}

QString NewPageName(const QStringList &names) {
  const QString base = QStringLiteral("New page");
  for (int n = 1;; ++n) {
    const QString name = base + QStringLiteral(" - %1").arg(n);
    if (!names.contains(name))
      return name;
  }
}

QString ZoomText(int zoom) {
  return QString::number(zoom) + QLatin1Char('%');
}

QStringList ZoomComboItems() {
  QStringList items;
  for (int z : {10, 25, 50, 75, 100, 200, 500, 750, 1000})
    items << ZoomText(z);
  items << GetMessageString(QStringLiteral("sFitModel"), QStringLiteral("Fit model"));
  return items;
}

bool ParseZoomText(const QString &text, int &zoom) {
  const qsizetype percent = text.indexOf(QLatin1Char('%'));
  const QString number = (percent >= 0 ? text.left(percent) : text).trimmed();
  // At most six digits keep toInt within the range of int. The Fit model entry, a sign or a
  // decimal fraction fails here, and zoom is then left unchanged.
  static const QRegularExpression digits(QStringLiteral("^\\d{1,6}$"));
  if (!digits.match(number).hasMatch())
    return false;
  const int value = number.toInt();
  if (value <= 0)
    return false;
  zoom = value;
  return true;
}

QList<QPoint> AlignBoxes(TVDBDAlignCommand command, const QList<TVDBDAlignBox> &boxes, int anchor) {
  QList<QPoint> points;
  for (const TVDBDAlignBox &b : boxes)
    points << b.Base;
  const bool spacing = command == acSpaceEquallyHorz || command == acSpaceEquallyVert;
  if (boxes.size() < (spacing ? 3 : 2))
    return points;
  if (spacing) {
    const bool horz = command == acSpaceEquallyHorz;
    auto pos = [horz](const TVDBDAlignBox &b) { return horz ? b.Base.x() : b.Base.y(); };
    // Horizontally the frames are measured; vertically the heights.
    auto extent = [horz](const TVDBDAlignBox &b) { return horz ? b.FrameWidth : b.Height; };
    QList<int> order;
    for (int i = 0; i < boxes.size(); ++i)
      order << i;
    std::stable_sort(order.begin(), order.end(),
                     [&](int a, int b) { return pos(boxes[a]) < pos(boxes[b]); });
    const TVDBDAlignBox &first = boxes[order.first()], &last = boxes[order.last()];
    double sum = 0;
    for (const TVDBDAlignBox &b : boxes)
      sum += extent(b);
    // Frames at 0, 150 and 300 with widths 100, 50 and 100 give (300 + 100 - 0 - 250) / 2 = 75,
    // which puts the middle one at 175. The gap turns negative when the boxes need more room than
    // the span offers.
    const double gap = (pos(last) + extent(last) - pos(first) - sum) / double(boxes.size() - 1);
    double p = pos(first) + extent(first);
    for (int k = 1; k < order.size() - 1; ++k) {
      const TVDBDAlignBox &b = boxes[order[k]];
      // p adds up extents alone and the gaps come in as k * gap, so each position is rounded once
      // and rounding errors do not pile up along the row.
      const int v = int(std::nearbyint(p + k * gap));
      QPoint &pt = points[order[k]];
      (horz ? pt.rx() : pt.ry()) = v;
      p += extent(b);
    }
    return points;
  }
  // An anchor outside the list falls back to the nearest valid index, so -1 means the first box.
  anchor = std::clamp(anchor, 0, int(boxes.size()) - 1);
  const TVDBDAlignBox &a = boxes[anchor];
  for (int i = 0; i < boxes.size(); ++i) {
    if (i == anchor)
      continue;
    const TVDBDAlignBox &o = boxes[i];
    QPoint &pt = points[i];
    switch (command) {
    case acAlignLeft:
      pt.rx() = a.Base.x();
      break;
    case acAlignRight:
      pt.rx() = a.Base.x() + a.Width - o.Width;
      break;
    case acAlignTop:
      pt.ry() = a.Base.y();
      break;
    case acAlignBottom:
      pt.ry() = a.Base.y() + a.Height - o.Height;
      break;
    case acAlignHorzCenter:
      pt.rx() = a.Base.x() + a.FrameWidth / 2 - o.FrameWidth / 2;
      break;
    case acAlignVertCenter:
      pt.ry() = a.Base.y() + a.Height / 2 - o.Height / 2;
      break;
    default:
      break;
    }
  }
  return points;
}

int ReverseProgressStep(int total) {
  // Integer division gives 0 below 100 objects, which the lower limit lifts to 1: 50 gives 1, 250
  // gives 2, 5000 gives 10.
  return std::clamp(total / 100, 1, 10);
}

QString ObjectsAddedText(int count) {
  return GetMessageStringFmt(QStringLiteral("sObjsAddedFmt"), QStringLiteral("%d object(s) added"),
                             {count});
}

QString ObjectNotFoundText(const QString &name, const QString &database) {
  return GetMessageStringFmt(QStringLiteral("sObjectNotFoundInDatabase"),
                             QStringLiteral("Object '%s' not found in database '%s'"),
                             {name, database});
}

QString DiagramChangedText() {
  return GetMessageString(QStringLiteral("sDiagramChanged"),
                          QStringLiteral("The diagram has been changed.")) +
         QLatin1Char(' ') +
         GetMessageString(QStringLiteral("sSaveChanges"), QStringLiteral("Save changes?"));
}

TvDBDObjectType DiagramKindOfImage(int image) {
  switch (image) {
  case 2:
    return vdbdTable;
  case 28:
    return vdbdView;
  case 26:
    return vdbdProcedure;
  case 27:
    return vdbdFunction;
  default:
    return vdbdPage;
  }
}

int ObjectTypeOfImage(int image) {
  switch (image) {
  case 2:
    return 1;
  case 28:
    return 30;
  case 26:
    return 8;
  case 27:
    return 9;
  default:
    return -1;
  }
}

int ImageOfDiagramKind(TvDBDObjectType kind) {
  switch (kind) {
  case vdbdTable:
    return 2;
  case vdbdView:
    return 28;
  case vdbdProcedure:
    return 26;
  case vdbdFunction:
    return 27;
  default:
    return -1;
  }
}

QList<int> ReverseEngineeringKinds(const QList<int> &supported, const QList<int> &chosen) {
  QList<int> kinds;
  // Walking the supported list sets the order, and a kind listed twice is taken once: {2, 28, 26}
  // with chosen {26, 2} gives {2, 26}.
  for (int kind : supported)
    if (chosen.contains(kind) && !kinds.contains(kind))
      kinds << kind;
  return kinds;
}

QPoint PlacementPoint(const QRect &viewL, int gridX, int gridY,
                      const std::function<QPoint(QPoint)> &snap, const QList<QRect> &boxes) {
  // A grid step of 0 could keep the point in place, and the loops below might not end.
  gridX = std::max(1, gridX);
  gridY = std::max(1, gridY);
  const QPoint first = snap(QPoint(viewL.left() + gridX, viewL.top() + gridY));
  if (boxes.isEmpty())
    return first;
  QPoint p = first;
  while (p.y() < viewL.bottom()) {
    while (p.x() < viewL.right()) {
      const QRect candidate(p, QSize(100, 50));
      const QRect *hit = nullptr;
      for (const QRect &box : boxes)
        if (box.intersects(candidate)) {
          hit = &box;
          break;
        }
      if (!hit)
        return p;
      // Past the box in the way, or one step on when already past it.
      const int past = hit->right() + 1 + gridX;
      if (p.x() < past) {
        // Snapping may round back to the old position or before it; the grid step added in that
        // case makes sure that the search moves on.
        const int before = p.x();
        p = snap(QPoint(past, p.y()));
        if (p.x() <= before)
          p.rx() = before + gridX;
      } else {
        p.rx() += gridX;
      }
    }
    // The next row starts one grid step lower, whatever the heights of the boxes met, with the
    // same guard against snapping back.
    const int y = p.y();
    p = snap(QPoint(viewL.left() + gridX, y + gridY));
    if (p.y() <= y)
      p.ry() = y + gridY;
  }
  return first;
}

int NextDropX(int right, const std::function<int(int)> &alignX) {
  for (int step = 10;; step += 10) {
    // alignX may round down, so the step grows until the aligned point is far enough: with right
    // 205 and rounding down to multiples of 20, 215 becomes 200 and is refused, then 225 becomes
    // 220 and is taken. alignX has to grow with its argument, or the loop does not end.
    const int x = alignX(right + step);
    if (x >= right + 10)
      return x;
  }
}

QString RenamePageCaption() {
  return GetMessageString(QStringLiteral("sRenamePage"), QStringLiteral("Rename Page"));
}

QString RenamePagePrompt() {
  return GetMessageString(QStringLiteral("sEnterNewPageName"),
                          QStringLiteral("Enter new page name"));
}

QString CannotFindObjectText(const QString &name) {
  return GetMessageStringFmt(QStringLiteral("sCannotFindObjFmt"),
                             QStringLiteral("Cannot find object '%s' in the diagram"), {name});
}
