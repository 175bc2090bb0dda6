/*
 * Builds a button menu of registered databases and reports the picked one through
 * OnLoadConnectInfo. Load fills either the menu itself or one sub-menu per host, both by way of
 * AddDatabaseItems. The callback is looked up at the click, so it can be assigned after Load.
 */
#include "registration/LoadConnectInfoFm.h"

#include "appcore/BaseServer.h"
#include "platform/ui/ImageList.h"

#include <QHBoxLayout>
#include <QMenu>
#include <QPointer>
#include <QPushButton>

TLoadConnectInfoFrame::TLoadConnectInfoFrame(QWidget *parent)
    : TLocalizedFrame(parent), FbuLoadInfo(new QPushButton(this)), FMenu(new QMenu(this)) {
  setObjectName(QStringLiteral("fmLoadConnectInfo"));
  FbuLoadInfo->setObjectName(QStringLiteral("buLoadInfo"));
  FbuLoadInfo->setText(QStringLiteral("Load Connection Info"));
  FbuLoadInfo->setAutoDefault(false);
  FbuLoadInfo->setMenu(FMenu);
  FMenu->setObjectName(QStringLiteral("pmLoadInfo"));
  auto *layout = new QHBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->addWidget(FbuLoadInfo);
}

void TLoadConnectInfoFrame::AddDatabaseItems(QMenu *menu, const QString &hostCaption) {
  TStringList databases;
  FillDatabaseListForHost(&databases, hostCaption, false, 0, false);
  for (int i = 0; i < databases.Count(); ++i) {
    auto *db = qobject_cast<TManagerDatabase *>(databases.Objects(i));
    if (!db)
      continue;
    QAction *item =
        menu->addAction(SharedMenuImages()->Icon(db->Active() ? 0 : 1), databases.Strings(i));
    // The menu can outlive a database: the QPointer turns null when the object is destroyed, and
    // the click then does nothing.
    connect(item, &QAction::triggered, this, [this, db = QPointer<TManagerDatabase>(db)] {
      if (db && OnLoadConnectInfo)
        OnLoadConnectInfo(this, db);
    });
  }
}

void TLoadConnectInfoFrame::Load(const QString &fullHostName) {
  if (FLoaded)
    return;
  // From here on a further call returns at once, even with another host name.
  FLoaded = true;
  if (!fullHostName.isEmpty()) {
    AddDatabaseItems(FMenu, fullHostName);
  } else {
    TStringList hosts;
    FillHostNameList(&hosts, false, false);
    for (int i = 0; i < hosts.Count(); ++i) {
      QMenu *sub = FMenu->addMenu(SharedMenuImages()->Icon(ObjectTagToInt(hosts.Objects(i))),
                                  hosts.Strings(i));
      AddDatabaseItems(sub, hosts.Strings(i));
    }
  }
  // A host's sub-menu counts as an entry even when it lists no databases, so the button stays
  // enabled then.
  FbuLoadInfo->setEnabled(!FMenu->isEmpty());
}
