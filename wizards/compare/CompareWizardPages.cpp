#include "wizards/compare/CompareWizardPages.h"

#include "appcore/BaseServer.h"
#include "frames/MySelectObjectsFm.h"
#include "platform/ui/PageControl.h"
#include "shell/WizardF.h"
#include "metadata/MySQLMetaHostObjects.h"
#include "metadata/MySQLMetaObjects.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QLabel>
#include <QRadioButton>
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
  for (const TObjectKind &k : {kServers, kLogFileGroups, kTablespaces, kSequences})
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
  // a part of a table is listed with its table ("t1 on orders"); the
  // extraction looks it up by its own name
  TBaseServer *server = GetServerKind();
  if (server && server->IsSubObject(image))
    for (QString &name : names)
      name = server->GetObjNameFromDisplayName(frame->Database(), image, name, false);
  return names;
}

TDataPage BuildDataPage(QWidget *page, const QString &verb, const QString &frameName,
                        const std::function<void()> &changed) {
  TDataPage p;
  auto *layout = new QVBoxLayout(page);
  p.All = new QRadioButton(verb + QStringLiteral(" data of all tables"), page);
  p.All->setObjectName(QStringLiteral("rbAllData"));
  p.Same =
      new QRadioButton(verb + QStringLiteral(" data of tables selected on  previous step"), page);
  p.Same->setObjectName(QStringLiteral("rbDataSame"));
  p.Selected = new QRadioButton(verb + QStringLiteral(" data of the selected tables"), page);
  p.Selected->setObjectName(QStringLiteral("rbSelData"));
  p.Selected->setChecked(true);
  p.Frame = new TMySelectObjectsFrame(page);
  p.Frame->setObjectName(frameName);
  p.Frame->OnObjectsListChanged = [changed](TBaseSelectObjectsFrame *) {
    if (changed)
      changed();
  };
  TMySelectObjectsFrame *frame = p.Frame;
  QRadioButton *selected = p.Selected;
  for (QRadioButton *rb : {p.All, p.Same, p.Selected}) {
    layout->addWidget(rb);
    QObject::connect(rb, &QRadioButton::toggled, page, [frame, selected, changed] {
      frame->setEnabled(selected->isChecked());
      if (changed)
        changed();
    });
  }
  layout->addWidget(p.Frame, 1);
  return p;
}

void HookPageEvents(TfmWizard *wizard, const std::function<void(TTabSheet *, bool &)> &changing,
                    const std::function<void()> &change) {
  TPageControl *pages = wizard->pcWizard();
  const auto baseChanging = pages->OnChanging;
  pages->OnChanging = [baseChanging, changing](TTabSheet *page, bool &allow) {
    if (baseChanging)
      baseChanging(page, allow);
    if (allow && changing)
      changing(page, allow);
  };
  const auto baseChange = pages->OnChange;
  pages->OnChange = [baseChange, change] {
    if (baseChange)
      baseChange();
    if (change)
      change();
  };
}

void PlaceFinishPage(TfmWizard *wizard, QWidget *progress, const QList<QWidget *> &below) {
  progress->setObjectName(QStringLiteral("ProgressFrame"));
  if (auto *finish = qobject_cast<QVBoxLayout *>(wizard->tsFinish()->layout())) {
    finish->setContentsMargins(4, 4, 4, 4);
    for (int i = finish->count() - 1; i >= 0; --i)
      if (finish->itemAt(i)->spacerItem())
        delete finish->takeAt(i);
    finish->insertWidget(0, progress, 1);
    for (int i = 0; i < below.size(); ++i)
      finish->insertWidget(1 + i, below[i]);
  }
  // Tab goes from the log down to the boxes below it, though they were made
  // before it.
  QWidget *last = nullptr;
  for (QWidget *w = progress->nextInFocusChain(); progress->isAncestorOf(w);
       w = w->nextInFocusChain())
    if ((w->focusPolicy() & Qt::TabFocus) && !w->focusProxy())
      last = w;
  for (QWidget *box : below) {
    if (last)
      QWidget::setTabOrder(last, box);
    last = box;
  }
  wizard->laReady()->hide();
}

QList<QCheckBox *> AddOptionBoxes(const QList<TOptionBox> &boxes, QWidget *other,
                                  QLayout *otherLayout, QWidget *data, QLayout *dataLayout) {
  QList<QCheckBox *> made;
  for (const TOptionBox &o : boxes) {
    auto *box = new QCheckBox(QString::fromUtf8(o.Caption), o.Data ? data : other);
    box->setObjectName(QLatin1String(o.Name));
    box->setChecked(o.Default);
    (o.Data ? dataLayout : otherLayout)->addWidget(box);
    made << box;
  }
  return made;
}

QCheckBox *BoxByName(const QList<QCheckBox *> &boxes, const QString &name) {
  for (QCheckBox *box : boxes)
    if (box->objectName() == name)
      return box;
  return nullptr;
}
