/*
 * Paints small grant pictures, names the grant states, passes on account changes and runs the
 * label for refused account lists. The two icon functions work alike: they look in the
 * application-wide QPixmapCache under a fixed key, and on a miss they paint a 16 by 16 pixmap and
 * store it. GrantStateIcon and GrantStateCaption switch on the same state numbers, so a new state
 * needs a case in both. The label is created hidden and from then on belongs to
 * ShowAccountsRefused, which alone decides whether it is seen.
 */
#include "admin/AdminCommon.h"

#include "explorer/BaseDBExplorerF.h"
#include "foundation/localization/MessageStrings.h"
#include "shell/WinManager.h"

#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QPixmap>
#include <QPixmapCache>

QIcon GrantStateIcon(int state) {
  // The grids ask for a cell's picture at every repaint: draw each state once.
  const QString key = QStringLiteral("tessaly-grant-state-%1").arg(state);
  QPixmap pixmap;
  // The cache may drop an entry at any time to make room, so a miss is normal and simply leads to
  // painting again.
  if (QPixmapCache::find(key, &pixmap))
    return QIcon(pixmap);
  pixmap = QPixmap(16, 16);
  // A new pixmap starts with undefined contents, so it has to be cleared before anything is
  // painted on it.
  pixmap.fill(Qt::transparent);
  QPainter p(&pixmap);
  p.setRenderHint(QPainter::Antialiasing);
  p.setPen(QPen(QColor(0x80, 0x80, 0x80), 1));
  p.setBrush(Qt::white);
  p.drawRoundedRect(QRectF(1.5, 1.5, 13, 13), 2, 2);
  auto tick = [&p](const QColor &color, qreal dx) {
    QPainterPath path;
    path.moveTo(3.5 + dx, 8);
    path.lineTo(6.5 + dx, 11);
    path.lineTo(12.5 + dx, 4.5);
    p.setPen(QPen(color, 2, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.setBrush(Qt::NoBrush);
    p.drawPath(path);
  };
  // State 0 and unknown numbers add nothing and leave the empty box.
  switch (state) {
  case 1:
    tick(QColor(0x1a, 0x8f, 0x2e), 0);
    break;
  case 2:
    tick(QColor(0x1a, 0x5f, 0xbf), 0);
    // The dot is painted last and covers the lower right corner of the box, in the same orange as
    // GrantOptionIcon.
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(0xd0, 0x80, 0x00));
    p.drawEllipse(QRectF(9.5, 9.5, 5, 5));
    break;
  case 3:
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(0x1a, 0x8f, 0x2e));
    // The squares start at x = 4, 7 and 10 and are 2 wide, which leaves a gap of 1 between them.
    for (int i = 0; i < 3; ++i)
      p.drawRect(QRectF(4 + i * 3, 7, 2, 2));
    break;
  default:
    break;
  }
  // The painter has to let go of the pixmap before the cache and the icon share it.
  p.end();
  QPixmapCache::insert(key, pixmap);
  return QIcon(pixmap);
}

QIcon GrantOptionIcon() {
  // The dot that marks the grant option in "Granted with grant option".
  const QString key = QStringLiteral("tessaly-grant-option");
  QPixmap pixmap;
  if (QPixmapCache::find(key, &pixmap))
    return QIcon(pixmap);
  pixmap = QPixmap(16, 16);
  pixmap.fill(Qt::transparent);
  QPainter p(&pixmap);
  p.setRenderHint(QPainter::Antialiasing);
  p.setPen(Qt::NoPen);
  p.setBrush(QColor(0xd0, 0x80, 0x00));
  p.drawEllipse(QRectF(4.5, 4.5, 7, 7));
  p.end();
  QPixmapCache::insert(key, pixmap);
  return QIcon(pixmap);
}

QString GrantOptionCaption() {
  return QStringLiteral("With grant option");
}

QString GrantStateCaption(int state) {
  switch (state) {
  case 1:
    return QStringLiteral("Granted");
  case 2:
    return QStringLiteral("Granted with grant option");
  case 3:
    return QStringLiteral("Has grants for columns");
  default:
    return QStringLiteral("Revoked (not set)");
  }
}

void NotifyHostUsersChanged(const QString &hostCaption, QWidget *cause) {
  // The window manager is told only when there is no explorer; with neither, nothing happens. Mind
  // that the two calls take the numbers in opposite order.
  if (TfmBaseDBExplorer *explorer = DBExplorer())
    explorer->CascadeRefresh(hostCaption, 6, 5, QString(), cause);
  else if (TWindowsManager *manager = WindowsManager())
    manager->PostNeedRefresh(hostCaption, QString(), QString(), nullptr, cause, 5, 6);
}

QLabel *CreateAccountsRefusedLabel(QWidget *parent) {
  auto *label = new QLabel(parent);
  label->setObjectName(QStringLiteral("laAccountsRefused"));
  label->setWordWrap(true);
  // The server's answer is shown as it came; plain text keeps any angle brackets in it from being
  // read as markup.
  label->setTextFormat(Qt::PlainText);
  label->setContentsMargins(6, 4, 6, 4);
  label->hide();
  return label;
}

void ShowAccountsRefused(QLabel *label, const QString &refused) {
  // The text is cleared along with hiding, so an old refusal does not linger in the label.
  if (refused.isEmpty()) {
    label->hide();
    label->clear();
    return;
  }
  label->setText(
      GetMessageString(QStringLiteral("sAccountsRefused"),
                       QStringLiteral("Only the account you are logged in with is "
                                      "listed: the server does not let it see the others.")) +
      QLatin1Char('\n') + refused);
  label->show();
}
