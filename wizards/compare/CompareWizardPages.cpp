#include "wizards/compare/CompareWizardPages.h"

#include "appcore/BaseServer.h"
#include "frames/MySelectObjectsFm.h"
#include "metadata/MySQLMetaHostObjects.h"
#include "metadata/MySQLMetaObjects.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QVBoxLayout>

const QList<TObjectKind> &DatabaseObjectKinds() {
  static const QList<TObjectKind> kinds = {kTables, kViews,  kProcedures, kFunctions,
                                           kUDFs,   kEvents, kTriggers};
  return kinds;
}

QString KindCaption(const TObjectKind &kind) {
  TBaseServer *server = GetServerKind();
  const QString caption = server ? server->GetObjectNames(kind.Image) : QString();
  return caption.isEmpty() ? QString::fromUtf8(kind.Caption) : caption;
}

TObjectKind KindOf(const QObject *object) {
  if (qobject_cast<const TMyView *>(object))
    return kViews;
  if (qobject_cast<const TMyProcedure *>(object))
    return kProcedures;
  if (qobject_cast<const TMyFunction *>(object))
    return kFunctions;
  if (qobject_cast<const TMyUDF *>(object))
    return kUDFs;
  if (qobject_cast<const TMyEvent *>(object))
    return kEvents;
  if (qobject_cast<const TMyTrigger *>(object))
    return kTriggers;
  if (qobject_cast<const TMyFederatedServer *>(object))
    return kServers;
  if (qobject_cast<const TMyLogFileGroup *>(object))
    return kLogFileGroups;
  if (qobject_cast<const TMyTablespace *>(object))
    return kTablespaces;
  return kTables;
}

QStringList AllKindCaptions() {
  QStringList captions;
  for (const TObjectKind &k : DatabaseObjectKinds())
    captions << KindCaption(k);
  for (const TObjectKind &k : {kServers, kLogFileGroups, kTablespaces})
    captions << KindCaption(k);
  return captions;
}

void FillObjectKinds(QComboBox *kinds) {
  const QSignalBlocker block(kinds);
  kinds->clear();
  for (const TObjectKind &k : DatabaseObjectKinds())
    kinds->addItem(KindCaption(k), k.Image);
}

TObjectsPage BuildObjectsPage(QWidget *page, const QString &allCaption, const QString &allName,
                              const QString &kindsCaption, const QString &kindsName,
                              const QString &frameName, const std::function<void()> &changed) {
  TObjectsPage p;
  auto *layout = new QVBoxLayout(page);
  p.All = new QCheckBox(allCaption, page);
  p.All->setObjectName(allName);
  layout->addWidget(p.All);
  p.Panel = new QWidget(page);
  auto *inner = new QVBoxLayout(p.Panel);
  inner->setContentsMargins(0, 0, 0, 0);
  auto *kindRow = new QFormLayout;
  p.Kinds = new QComboBox(p.Panel);
  p.Kinds->setObjectName(kindsName);
  kindRow->addRow(kindsCaption, p.Kinds);
  inner->addLayout(kindRow);
  p.Frame = new TMySelectObjectsFrame(p.Panel);
  p.Frame->setObjectName(frameName);
  inner->addWidget(p.Frame, 1);
  layout->addWidget(p.Panel, 1);
  QWidget *panel = p.Panel;
  QObject::connect(p.All, &QCheckBox::toggled, page, [panel, changed](bool on) {
    panel->setEnabled(!on);
    if (changed)
      changed();
  });
  QComboBox *kinds = p.Kinds;
  TMySelectObjectsFrame *frame = p.Frame;
  QObject::connect(kinds, &QComboBox::currentIndexChanged, page, [kinds, frame] {
    if (kinds->currentIndex() >= 0)
      frame->SetObjectsType(kinds->currentData().toInt());
  });
  frame->OnObjectsListChanged = [changed](TBaseSelectObjectsFrame *) {
    if (changed)
      changed();
  };
  return p;
}

QStringList ChosenObjects(TMySelectObjectsFrame *frame, int image) {
  QStringList names;
  frame->GetObjects(image, &names, false);
  return names;
}
