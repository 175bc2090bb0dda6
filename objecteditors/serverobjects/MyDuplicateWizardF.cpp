#include "objecteditors/serverobjects/MyDuplicateWizardF.h"

#include "appcore/BaseClassFactory.h"
#include "appcore/ObjectTypeImages.h"
#include "appcore/ServObjServer.h"
#include "foundation/forms/krDialogs.h"
#include "foundation/localization/MessageStrings.h"
#include "frames/CommonFunx.h"
#include "frames/EditFm.h"
#include "metadata/MySQLMetaDatabase.h"
#include "metadata/MySQLMetaHostObjects.h"
#include "metadata/MySQLMetaObjects.h"
#include "metadata/MySQLMetaPartitions.h"
#include "objecteditors/serverobjects/DuplicateRules.h"
#include "platform/ui/PageControl.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QCoreApplication>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QTreeWidget>
#include <QVBoxLayout>

#include <memory>

namespace {

constexpr int kOrgNameColumn = 2;

TMetaObject *SourceObject(TManagerDatabase *database, THost *host, int objectType,
                          const QString &name) {
  TBaseServer *server = GetServerKind();
  if (!server)
    return nullptr;
  if (!host && objectType == 39) {
    auto *db = qobject_cast<TMyDatabase *>(database);
    if (!db)
      return nullptr;
    db->TriggerList()->RefreshNamesIfNeed();
    return db->TriggerList()->Find(name);
  }
  TRefreshableMetaCollection *coll = host ? server->GetHostItemsByQDOType(objectType, host)
                                          : server->GetItemsByQDOType(objectType, database);
  if (!coll)
    return nullptr;
  coll->RefreshNamesIfNeed();
  const int index = coll->IndexOf(name);
  return index >= 0 ? qobject_cast<TMetaObject *>(coll->Items(index)) : nullptr;
}

} // namespace

TfmMyDuplicateWizard::TfmMyDuplicateWizard(QObject *owner)
    : TfmServObjDuplicateWizard(qobject_cast<QWidget *>(owner)) {
  auto *options = qobject_cast<QVBoxLayout *>(paTableOptions()->layout());
  FchCopyAutoInc = new QCheckBox(QStringLiteral("Copy autoincrement fields"), paTableOptions());
  FchCopyAutoInc->setObjectName(QStringLiteral("chCopyAutoInc"));
  FchCopyAutoInc->setChecked(true);
  FchCopyAutoInc->setEnabled(false);
  FcbRenameSubobjects = new QCheckBox(QStringLiteral("Rename subobjects"), paTableOptions());
  FcbRenameSubobjects->setObjectName(QStringLiteral("cbRenameSubobjects"));
  FcbRenameSubobjects->setChecked(true);
  options->addWidget(FchCopyAutoInc);
  options->addWidget(FcbRenameSubobjects);
  connect(chCopyData(), &QCheckBox::toggled, this,
          [this](bool on) { FchCopyAutoInc->setEnabled(on && FHasAutoInc); });
  connect(FchCopyAutoInc, &QCheckBox::toggled, this, [this] { SetScriptChanged(); });
  connect(FcbRenameSubobjects, &QCheckBox::toggled, this, [this] { FNeedRenameSubj = true; });
  connect(edName(), &QLineEdit::textEdited, this, [this] { FNeedRenameSubj = true; });

  FtsObjectDetails = AddPage(QStringLiteral("Details"), QStringLiteral("tsObjectDetails"));
  auto *layout = new QVBoxLayout(FtsObjectDetails);
  FtlDetails = new QTreeWidget(FtsObjectDetails);
  FtlDetails->setObjectName(QStringLiteral("tlDetails"));
  FtlDetails->setHeaderLabels({QString(), QStringLiteral("Name"), QString()});
  FtlDetails->setColumnHidden(kOrgNameColumn, true);
  FtlDetails->header()->setStretchLastSection(false);
  FtlDetails->header()->setSectionResizeMode(1, QHeaderView::Stretch);
  layout->addWidget(FtlDetails);
  connect(FtlDetails, &QTreeWidget::itemChanged, this, [this](QTreeWidgetItem *item, int column) {
    if (column == 0)
      DetailChanged(item);
    else if (!FLockChanges)
      SetScriptChanged();
  });
  FtsObjectDetails->SetTabVisible(false);

  FlaRunState = new QLabel(tsFinish());
  FlaRunState->setObjectName(QStringLiteral("laRunState"));
  if (auto *finish = qobject_cast<QBoxLayout *>(tsFinish()->layout()))
    finish->addWidget(FlaRunState);
}

TfmMyDuplicateWizard::~TfmMyDuplicateWizard() {
  if (FRunner) {
    FRunner->Cancel();
    FRunner->wait();
  }
}

bool TfmMyDuplicateWizard::Running() const {
  return FRunning;
}

QString TfmMyDuplicateWizard::GetNameSuffix() const {
  return IsServerObject() ? TfmServObjDuplicateWizard::GetNameSuffix() : QStringLiteral("_new");
}

bool TfmMyDuplicateWizard::ApplyObjectChoice() {
  if (!TfmServObjDuplicateWizard::ApplyObjectChoice())
    return false;
  FHasAutoInc = false;
  if (!IsServerObject() && FObjectType == 1)
    if (auto *table =
            qobject_cast<TMyTable *>(SourceObject(FSourceDatabase, nullptr, 1, FObjName))) {
      table->RefreshIfNeed();
      for (int i = 0; i < table->Fields()->Count(); ++i)
        FHasAutoInc |= bool(table->Fields()->GetItems(i)->Flags() & myffAutoIncrement);
    }
  FchCopyAutoInc->setEnabled(FHasAutoInc && chCopyData()->isChecked());
  // Triggers may be copied to another database.
  if (FObjectType == 39)
    paDbName()->setEnabled(true);
  FtsObjectDetails->SetTabVisible(false);
  FNeedRenameSubj = true;
  return true;
}

void TfmMyDuplicateWizard::RebuildDetails() {
  FLockChanges = true;
  FtlDetails->clear();
  auto *table = IsServerObject() || FObjectType != 1
                    ? nullptr
                    : qobject_cast<TMyTable *>(SourceObject(FSourceDatabase, nullptr, 1, FObjName));
  const QList<TDuplicateSubObject> subs =
      table ? TableDuplicateSubObjects(table, NewObjName(), FcbRenameSubobjects->isChecked())
            : QList<TDuplicateSubObject>();
  const struct {
    int Image, GroupImage;
    QString Caption;
  } groups[] = {{5, 44, QStringLiteral("Indexes")},
                {7, 45, QStringLiteral("Foreign Keys")},
                {60, 74, QStringLiteral("Triggers")}};
  for (const auto &g : groups) {
    QTreeWidgetItem *group = nullptr;
    for (const TDuplicateSubObject &sub : subs) {
      if (sub.Image != g.Image)
        continue;
      if (!group) {
        group = new QTreeWidgetItem(FtlDetails);
        group->setText(1, g.Caption);
        QFont bold = group->font(1);
        bold.setBold(true);
        group->setFont(1, bold);
        group->setCheckState(0, Qt::Checked);
        group->setData(0, Qt::UserRole, g.Image);
      }
      auto *item = new QTreeWidgetItem(group);
      item->setText(1, sub.NewName);
      item->setText(kOrgNameColumn, sub.OrgName);
      item->setCheckState(0, Qt::Checked);
      item->setData(0, Qt::UserRole, sub.Image);
      if (sub.OrgName.compare(QLatin1String("PRIMARY"), Qt::CaseInsensitive) != 0)
        item->setFlags(item->flags() | Qt::ItemIsEditable);
    }
  }
  FtlDetails->expandAll();
  FtsObjectDetails->SetTabVisible(FtlDetails->topLevelItemCount() > 0);
  FNeedRenameSubj = false;
  FLockChanges = false;
  SetScriptChanged();
}

void TfmMyDuplicateWizard::DetailChanged(QTreeWidgetItem *item) {
  if (FLockChanges || !item)
    return;
  FLockChanges = true;
  if (!item->parent()) {
    for (int i = 0; i < item->childCount(); ++i)
      item->child(i)->setCheckState(0, item->checkState(0));
  } else {
    QTreeWidgetItem *group = item->parent();
    bool all = true;
    for (int i = 0; i < group->childCount(); ++i)
      all &= group->child(i)->checkState(0) == Qt::Checked;
    group->setCheckState(0, all ? Qt::Checked : Qt::Unchecked);
  }
  FLockChanges = false;
  SetScriptChanged();
}

bool TfmMyDuplicateWizard::LeaveParamsPage() {
  if (!CheckNewObjectParams())
    return false;
  if (FNeedRenameSubj || FDetailsName != NewObjName()) {
    RebuildDetails();
    FDetailsName = NewObjName();
  }
  // With a details page the script is written when that page is left.
  if (FtsObjectDetails->TabVisible())
    return true;
  return TfmServObjDuplicateWizard::LeaveParamsPage();
}

bool TfmMyDuplicateWizard::LeavePage(TTabSheet *page) {
  if (page == FtsObjectDetails) {
    if (ScriptChanged()) {
      ShowScript(BuildDuplicateScript());
      ScriptShown();
    }
    return true;
  }
  return TfmServObjDuplicateWizard::LeavePage(page);
}

QString TfmMyDuplicateWizard::BuildDuplicateScript() {
  TWaitCursor wait(true);
  if (IsServerObject())
    return BuildObjectDuplicateScript(SourceObject(nullptr, SourceHost(), FObjectType, FObjName),
                                      NewObjName());
  TMetaObject *object = SourceObject(FSourceDatabase, nullptr, FObjectType, FObjName);
  auto *table = qobject_cast<TMyTable *>(object);
  if (!table)
    return BuildObjectDuplicateScript(object, NewObjName());
  TTableDuplicateOptions options;
  options.NewName = NewObjName();
  options.Source = qobject_cast<TMyDatabase *>(FSourceDatabase);
  options.Target = qobject_cast<TMyDatabase *>(FTargetDatabase);
  options.CopyData = chCopyData()->isChecked();
  options.CopyAutoInc = FchCopyAutoInc->isChecked();
  for (int g = 0; g < FtlDetails->topLevelItemCount(); ++g) {
    QTreeWidgetItem *group = FtlDetails->topLevelItem(g);
    for (int i = 0; i < group->childCount(); ++i) {
      QTreeWidgetItem *item = group->child(i);
      options.SubObjects.append({item->data(0, Qt::UserRole).toInt(), item->text(kOrgNameColumn),
                                 item->text(1), item->checkState(0) == Qt::Checked});
    }
  }
  return BuildTableDuplicateScript(table, options);
}

// --- running ------------------------------------------------------------------------

void TfmMyDuplicateWizard::aReadyExecute() {
  if (Running())
    return;
  const QString script = ScriptToRun();
  delete FRunner;
  if (IsServerObject()) {
    FRunner = new TDuplicateRunner(script, nullptr, qobject_cast<TMyHost *>(TargetHost()), this);
  } else {
    FRunner =
        new TDuplicateRunner(script, qobject_cast<TMyDatabase *>(FTargetDatabase), nullptr, this);
    auto *source = qobject_cast<TMyDatabase *>(FSourceDatabase);
    auto *table = qobject_cast<TMyTable *>(SourceObject(FSourceDatabase, nullptr, 1, FObjName));
    if (source && table && script.contains(TDuplicateRules::InsertMarker())) {
      QStringList fields;
      for (int i = 0; i < table->Fields()->Count(); ++i) {
        TMyField *field = table->Fields()->GetItems(i);
        if ((field->Flags() & myffAutoIncrement) && !FchCopyAutoInc->isChecked())
          continue;
        if (!field->GeneratedExpression().isEmpty() || field->RowPeriod() != mrpNone)
          continue; // generated columns take no values, nor a version's times
        fields << field->Name();
      }
      FRunner->SetDataSource(source, FObjName, NewObjName(), fields);
    }
  }
  connect(
      FRunner, &TDuplicateRunner::Progress, this,
      [this](const QString &text) { FlaRunState->setText(text); }, Qt::QueuedConnection);
  connect(FRunner, &QThread::finished, this, &TfmMyDuplicateWizard::RunFinished,
          Qt::QueuedConnection);
  aBack()->setEnabled(false);
  aReady()->setEnabled(false);
  FRunning = true;
  FRunner->start();
}

void TfmMyDuplicateWizard::RunFinished() {
  FRunning = false;
  aBack()->setEnabled(true);
  aReady()->setEnabled(true);
  FlaRunState->clear();
  if (!FRunner || FRunner->Failed()) {
    SetDuplicateSuccessfully(false);
    ShowErrorBox(FRunner ? FRunner->Error() : QString());
    return;
  }
  SetDuplicateSuccessfully(true);
  QCoreApplication::processEvents();
  try {
    RefreshAfterDuplicate();
  } catch (...) {
    HandleObjectException(std::current_exception());
  }
  if (cbCloseWizard()->isChecked())
    done(mrOk);
  else
    ShowInfoMessage(GetMessageString(QStringLiteral("sSuccessDuplicating"),
                                     QStringLiteral("New object has been successfully created ")));
}

void TfmMyDuplicateWizard::reject() {
  // Cancel while the copy runs stops it; the window closes when it ended.
  if (Running()) {
    FRunner->Cancel();
    return;
  }
  TfmServObjDuplicateWizard::reject();
}

void TfmMyDuplicateWizard::closeEvent(QCloseEvent *event) {
  if (Running()) {
    FRunner->Cancel();
    event->ignore();
    return;
  }
  TfmServObjDuplicateWizard::closeEvent(event);
}

// ---------------------------------------------------------------------------

namespace {

bool RunWizard(const std::function<void(TfmServObjDuplicateWizard *)> &start) {
  TBaseClassFactory *factory = ClassFactory();
  if (!factory)
    return false;
  std::unique_ptr<TfmServObjDuplicateWizard> wizard(factory->CreateServObjDuplicateWizard(nullptr));
  if (!wizard)
    return false;
  start(wizard.get());
  return wizard->DuplicateSuccessfully();
}

} // namespace

bool DuplicateObject(TManagerDatabase *database, int objectType, const QString &name) {
  return RunWizard([&](TfmServObjDuplicateWizard *w) {
    w->DuplicateServObject(database, nullptr, objectType, nullptr, name);
  });
}

bool DuplicateObjectTo(TManagerDatabase *database, TManagerDatabase *toDB, int objectType,
                       const QString &name) {
  return RunWizard(
      [&](TfmServObjDuplicateWizard *w) { w->Duplicate(database, objectType, toDB, name); });
}

bool DuplicateTableOf(TManagerDatabase *database) {
  return DuplicateObject(database, 1, QString());
}

bool DuplicateServObject(TManagerDatabase *database, THost *host, int objectType, THost *toHost,
                         const QString &name) {
  return RunWizard([&](TfmServObjDuplicateWizard *w) {
    w->DuplicateServObject(database, host, objectType, toHost, name);
  });
}

bool DuplicateFromMainWindow(TManagerDatabase *database, THost *host) {
  return DuplicateServObject(database, host, database && database->Active() ? 1 : 63, nullptr,
                             QString());
}
