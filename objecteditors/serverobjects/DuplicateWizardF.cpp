/*
 * Leads the user from a source database to an object in it, a target with a new name, and an
 * editable script that creates the copy. Each Next passes through LeavePage, which turns the
 * controls of the page being left into state (FSourceDatabase, then FObjName and FObjectType, then
 * FScript) and can refuse the step. A later page relies on the state set by the earlier ones, so
 * the Apply methods must run in page order; Prepare does the same by hand when the caller already
 * names the object. FObjectFilling silences the combo box handlers while code fills or presets the
 * lists.
 */
#include "objecteditors/serverobjects/DuplicateWizardF.h"

#include "appcore/BaseServer.h"
#include "appcore/ObjectTypeImages.h"
#include "foundation/core/SecretMask.h"
#include "foundation/forms/krDialogs.h"
#include "foundation/localization/MessageStrings.h"
#include "frames/BaseDBDependF.h"
#include "frames/CommonFunx.h"
#include "frames/EditFm.h"
#include "metadata/BaseMeta.h"
#include "objecteditors/serverobjects/DuplicateRules.h"
#include "platform/ui/ImageList.h"
#include "platform/ui/PageControl.h"
#include "platform/ui/WizardInfoPanel.h"
#include "shell/AdvancedImageComboBox.h"

#include <QAction>
#include <QCheckBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QVBoxLayout>

// One set of hooks shared by all wizards, built on the first call. RefreshAfterDuplicate tests
// each hook before calling it, so a hook left unset just skips its step.
TDuplicateWizardLinks &DuplicateWizardLinks() {
  static TDuplicateWizardLinks links;
  return links;
}

namespace {

// The items hold their database as a plain QObject pointer, as InitWizard stores it. The result is
// null when nothing is chosen, and callers take that as "no database".
TManagerDatabase *DatabaseOf(TAdvancedImageComboBox *box) {
  return box->currentIndex() < 0 ? nullptr
                                 : qobject_cast<TManagerDatabase *>(
                                       box->ItemValue(box->currentIndex()).value<QObject *>());
}

// A value that is not in the list leaves the current choice as it was.
void SelectValue(TAdvancedImageComboBox *box, QObject *value) {
  for (int i = 0; i < box->count(); ++i)
    if (box->ItemValue(i).value<QObject *>() == value) {
      box->setCurrentIndex(i);
      return;
    }
}

} // namespace

// Builds the pages and wires their controls, but fills no list: InitWizard does that. The source
// box has no handler here, since its choice is taken up only when the first page is left.
TfmDuplicateWizard::TfmDuplicateWizard(QWidget *owner) : TfmWizard(owner) {
  setWindowTitle(QStringLiteral("Duplicate Object Wizard"));
  wipWizard()->SetCaption(QStringLiteral("Duplicate Object Wizard"));
  AssignHelpContext(5200);
  SetPageInfoItem(0, QStringLiteral("Select the source database"));
  SetPageInfoItem(1, QStringLiteral("Select the object to duplicate"));
  SetPageInfoItem(2, QStringLiteral("Select the target database and the new object name"));
  SetPageInfoItem(
      3, QStringLiteral("Modify the new object definition and click the \"Run\" button to create "
                        "the object"));
  laWelcome()->setText(QStringLiteral("Welcome to the Duplicate Object Wizard!"));
  laWill()->setText(
      QStringLiteral("This wizard allows you to create a new object with the properties of an "
                     "existing one."));
  laReady()->setText(QStringLiteral("Click the \"Run\" button to create the object."));

  // First page: the source database.
  FBeginPage = new QWidget(tsBegin());
  auto *beginLayout = new QFormLayout(FBeginPage);
  FlaSourceDB = new QLabel(QStringLiteral("&Source database"), FBeginPage);
  FcbSourceDB = new TAdvancedImageComboBox(FBeginPage);
  FcbSourceDB->setObjectName(QStringLiteral("cbSourceDB"));
  FcbSourceDB->SetImageList(SharedMenuImages());
  FlaSourceDB->setBuddy(FcbSourceDB);
  beginLayout->addRow(FlaSourceDB, FcbSourceDB);
  // The page goes in before the last item of the base page's layout; an index of -1, for an empty
  // layout, appends it.
  if (auto *layout = qobject_cast<QBoxLayout *>(tsBegin()->layout()))
    layout->insertWidget(layout->count() - 1, FBeginPage);
  else
    (new QVBoxLayout(tsBegin()))->addWidget(FBeginPage);

  // The objects of a kind.
  FtsSourceObjects = AddPage(QStringLiteral("Objects"), QStringLiteral("tsSourceObjects"));
  auto *objects = new QVBoxLayout(FtsSourceObjects);
  FcbObjects = new TAdvancedImageComboBox(FtsSourceObjects);
  FcbObjects->setObjectName(QStringLiteral("cbObjects"));
  FcbObjects->SetImageList(SharedMenuImages());
  FtpObjType = new QLabel(FtsSourceObjects);
  FtpObjType->setObjectName(QStringLiteral("tpObjType"));
  FlvDupl = new QListWidget(FtsSourceObjects);
  FlvDupl->setObjectName(QStringLiteral("lvDupl"));
  FlvDupl->setViewMode(QListView::ListMode);
  objects->addWidget(FcbObjects);
  objects->addWidget(FtpObjType);
  objects->addWidget(FlvDupl, 1);
  connect(FcbObjects, &QComboBox::currentIndexChanged, this, [this] { KindChanged(); });
  // A double click takes the same checked path as the Next button.
  connect(FlvDupl, &QListWidget::itemDoubleClicked, this, [this] { NextPage(); });
  connect(FlvDupl, &QListWidget::currentRowChanged, this, [this] { UpdateButtons(); });

  // The target and the new name.
  FtsNewObjectParam = AddPage(QStringLiteral("New object"), QStringLiteral("tsNewObjectParam"));
  auto *params = new QVBoxLayout(FtsNewObjectParam);
  FpaDbName = new QWidget(FtsNewObjectParam);
  FpaDbName->setObjectName(QStringLiteral("paDbName"));
  auto *dbForm = new QFormLayout(FpaDbName);
  FlaTargetDB = new QLabel(QStringLiteral("&Target database"), FpaDbName);
  FcbTargetDB = new TAdvancedImageComboBox(FpaDbName);
  FcbTargetDB->setObjectName(QStringLiteral("cbTargetDB"));
  FcbTargetDB->SetImageList(SharedMenuImages());
  FlaTargetDB->setBuddy(FcbTargetDB);
  dbForm->addRow(FlaTargetDB, FcbTargetDB);
  auto *paName = new QWidget(FtsNewObjectParam);
  paName->setObjectName(QStringLiteral("paName"));
  auto *nameForm = new QFormLayout(paName);
  FedName = new QLineEdit(paName);
  FedName->setObjectName(QStringLiteral("edName"));
  auto *laName = new QLabel(QStringLiteral("&New object name"), paName);
  laName->setBuddy(FedName);
  nameForm->addRow(laName, FedName);
  auto *group = new QGroupBox(QStringLiteral(" Table options "), FtsNewObjectParam);
  FpaTableOptions = group;
  FpaTableOptions->setObjectName(QStringLiteral("paTableOptions"));
  auto *tableOptions = new QVBoxLayout(group);
  FchCopyData = new QCheckBox(QStringLiteral("Copy &data"), group);
  FchCopyData->setObjectName(QStringLiteral("chCopyData"));
  FchCopyData->setChecked(true);
  tableOptions->addWidget(FchCopyData);
  params->addWidget(FpaDbName);
  params->addWidget(paName);
  params->addWidget(FpaTableOptions);
  params->addStretch(1);
  // Prepare and InitWizard change this box with FObjectFilling set; without the test they would
  // suggest a name before an object is known to be chosen.
  connect(FcbTargetDB, &QComboBox::currentIndexChanged, this, [this] {
    if (!FObjectFilling)
      TargetChanged();
  });
  // textEdited comes only from typing, not from setText, so a name set by SuggestNewName does not
  // pass here. Code that sets the name must mark the script itself, as TargetChanged does.
  connect(FedName, &QLineEdit::textEdited, this, [this] {
    SetScriptChanged();
    UpdateButtons();
  });
  connect(FchCopyData, &QCheckBox::toggled, this, [this] { SetScriptChanged(); });

  // The statement.
  auto *finish = qobject_cast<QBoxLayout *>(tsFinish()->layout());
  if (!finish)
    finish = new QVBoxLayout(tsFinish());
  // The statement takes the room the base page leaves above its text.
  for (int i = finish->count() - 1; i >= 0; --i)
    if (finish->itemAt(i)->spacerItem())
      delete finish->takeAt(i);
  auto *title = new QLabel(QStringLiteral("New object definition"), tsFinish());
  FEditFrame = CreateFrame<TEditFrame>(tsFinish());
  FEditFrame->setObjectName(QStringLiteral("EditFrame"));
  FcbCloseWizard = new QCheckBox(QStringLiteral("Close the Wizard after duplicating"), tsFinish());
  FcbCloseWizard->setObjectName(QStringLiteral("cbCloseWizard"));
  FcbCloseWizard->setChecked(true);
  FcbOpenObject = new QCheckBox(QStringLiteral("Open object when finished"), tsFinish());
  FcbOpenObject->setObjectName(QStringLiteral("cbOpenObject"));
  FcbOpenObject->setChecked(true);
  finish->addWidget(title);
  finish->addWidget(FEditFrame, 1);
  finish->addWidget(FcbCloseWizard);
  finish->addWidget(FcbOpenObject);

  // Drops whatever ties Next to this window already, so that one click runs NextPage alone and
  // LeavePage's answer decides about the step.
  disconnect(aNext(), &QAction::triggered, this, nullptr);
  connect(aNext(), &QAction::triggered, this, &TfmDuplicateWizard::NextPage);
  resize(640, 480);
}

QString TfmDuplicateWizard::NewObjName() const {
  return FedName->text().trimmed();
}

bool TfmDuplicateWizard::OpenObject() const {
  return FcbOpenObject->isChecked();
}

// Offers only the databases that are active at this moment, and the same ones on both sides.
void TfmDuplicateWizard::InitWizard() {
  TfmWizard::InitWizard();
  // Clearing and filling a combo box moves its current index, which would otherwise run
  // TargetChanged for half-filled lists.
  FObjectFilling = true;
  for (TAdvancedImageComboBox *box : {FcbSourceDB, FcbTargetDB}) {
    box->clear();
    for (TManagerDatabase *db : TfmBaseDBDepend::RegisteredDatabases())
      if (db->Active())
        AddImageComboItem(box, db->Alias(), 0, QVariant::fromValue<QObject *>(db));
  }
  FObjectFilling = false;
}

// Presets the wizard from the caller's choices. Without a database the first listed one is the
// source; without toDB the target is the source database. With a name, the wizard goes on to the
// new-name page if the object is found.
void TfmDuplicateWizard::Prepare(TManagerDatabase *database, int objectType, TManagerDatabase *toDB,
                                 const QString &name) {
  // The window is made first (its creation fills the lists), then chosen in.
  AfterConstruction();
  if (database) {
    SelectValue(FcbSourceDB, database);
  } else if (FcbSourceDB->count() > 0) {
    FcbSourceDB->setCurrentIndex(0);
  }
  // The target is only shown here. FTargetDatabase gets it later, when ApplyObjectChoice calls
  // TargetChanged for the chosen object.
  FObjectFilling = true;
  if (toDB || database)
    SelectValue(FcbTargetDB, toDB ? toDB : database);
  else if (FcbTargetDB->count() > 0)
    FcbTargetDB->setCurrentIndex(0);
  FObjectFilling = false;
  if (!name.isEmpty() && ApplySourceChoice())
    SelectSourceObject(objectType, name);
  UpdateButtons();
}

void TfmDuplicateWizard::Duplicate(TManagerDatabase *database, int objectType,
                                   TManagerDatabase *toDB, const QString &name) {
  Prepare(database, objectType, toDB, name);
  RunModalDialog(this);
}

// --- pages ------------------------------------------------------------------------

void TfmDuplicateWizard::NextPage() {
  // An exception while a page is applied, such as one from building the script, is reported and
  // the wizard stays on that page.
  try {
    if (!LeavePage(pcWizard()->ActivePage()))
      return;
  } catch (...) {
    HandleObjectException(std::current_exception());
    return;
  }
  GoNext();
  UpdateButtons();
}

// False keeps the wizard on the page. A page with nothing to apply may be left freely.
bool TfmDuplicateWizard::LeavePage(TTabSheet *page) {
  if (page == tsBegin())
    return ApplySourceChoice();
  if (page == FtsSourceObjects)
    return ApplyObjectChoice();
  if (page == FtsNewObjectParam)
    return LeaveParamsPage();
  return true;
}

bool TfmDuplicateWizard::LeaveParamsPage() {
  if (!CheckNewObjectParams())
    return false;
  // The script is rebuilt only if something it depends on has changed, so the user's edits survive
  // going back and forth. The flag falls after the build: if that raises, the next try builds
  // again.
  if (FChangeSQL) {
    ShowScript(BuildDuplicateScript());
    FChangeSQL = false;
  }
  return true;
}

// The editor gets the masked text while FScript keeps the full one. The two must be set together,
// because ScriptToRun fills the masks from FScript.
void TfmDuplicateWizard::ShowScript(const QString &script) {
  FScript = script;
  FEditFrame->SetText(MaskSecrets(script));
}

// Takes the text as the user edited it, with the masked values put back.
QString TfmDuplicateWizard::ScriptToRun() const {
  return RestoreMaskedSecrets(FEditFrame->Text(), FScript);
}

// The base sets the buttons first; these tests then decide on Next for the three pages that need a
// choice or a name.
void TfmDuplicateWizard::UpdateButtons() {
  TfmWizard::UpdateButtons();
  TTabSheet *page = pcWizard()->ActivePage();
  if (page == tsBegin())
    aNext()->setEnabled(FcbSourceDB->currentIndex() >= 0);
  else if (page == FtsSourceObjects)
    aNext()->setEnabled(FlvDupl->currentItem() != nullptr);
  else if (page == FtsNewObjectParam)
    aNext()->setEnabled(!NewObjName().isEmpty());
}

void TfmDuplicateWizard::SetSource(TManagerDatabase *db) {
  FSourceDatabase = db;
  FEditFrame->SetDatabase(db);
  // ApplyObjectChoice compares only name and type, so an object of the same name in another
  // database is no change to it. Marking the script here makes sure it is built anew for the new
  // source.
  SetScriptChanged();
  TBaseServer *server = GetServerKind();
  QList<int> images;
  if (server && db) {
    QList<int> all;
    server->FillDBObjectTypes(db, all, false, false);
    for (int image : all)
      if (server->CanDuplicateObject(image))
        images << image;
  }
  FillKinds(images);
}

void TfmDuplicateWizard::FillKinds(const QList<int> &images) {
  FObjectFilling = true;
  FcbObjects->clear();
  for (int image : images)
    AddImageComboItem(FcbObjects, GetObjectTypeNames(ImageIndexToObjectType(image)), image, image);
  // Shows up to 20 kinds without scrolling, and at least one row: 0 kinds give 1, 20 give 20, 25
  // give 21.
  FcbObjects->setMaxVisibleItems(FcbObjects->count() > 20 ? 21 : std::max(1, FcbObjects->count()));
  FObjectFilling = false;
  FcbObjects->setCurrentIndex(FcbObjects->count() > 0 ? 0 : -1);
  // The first item added to an empty combo box becomes current by itself, so setting index 0 above
  // may emit no signal. The direct call fills the object list in that case too.
  KindChanged();
}

// An unchanged database is not set again, so going back and on keeps the chosen kind and object.
// False means no database is chosen.
bool TfmDuplicateWizard::ApplySourceChoice() {
  TManagerDatabase *db = DatabaseOf(FcbSourceDB);
  if (db != FSourceDatabase)
    SetSource(db);
  return FSourceDatabase != nullptr;
}

// Refills the object list for the current kind. FSelectedObjectsType must be set before
// FillSourceObjects, which reads it to find the collection.
void TfmDuplicateWizard::KindChanged() {
  if (FObjectFilling || FcbObjects->currentIndex() < 0)
    return;
  TWaitCursor wait;
  FlvDupl->clear();
  FSelectedObjectsType =
      ImageIndexToObjectType(FcbObjects->ItemValue(FcbObjects->currentIndex()).toInt());
  FillSourceObjects();
  FtpObjType->setText(QLatin1Char(' ') + GetObjectTypeNames(FSelectedObjectsType));
  if (FlvDupl->count() > 0)
    FlvDupl->setCurrentRow(0);
  UpdateButtons();
}

// The list widget owns the item from its construction on. The image stored with it is what
// ApplyObjectChoice turns back into the object type.
void TfmDuplicateWizard::AddListItem(const QString &name, int image) {
  auto *item = new QListWidgetItem(name, FlvDupl);
  if (TImageList *images = SharedMenuImages())
    item->setIcon(images->Icon(image));
  item->setData(Qt::UserRole, image);
}

// Lists the names that pass both the server kind's and the wizard's filter; without a server kind,
// source or collection the list stays empty. Unless SortObjects asks for sorting, the collection's
// own order is kept.
void TfmDuplicateWizard::FillSourceObjects() {
  TBaseServer *server = GetServerKind();
  TRefreshableMetaCollection *coll =
      server && FSourceDatabase ? server->GetItemsByQDOType(FSelectedObjectsType, FSourceDatabase)
                                : nullptr;
  if (!coll)
    return;
  coll->RefreshNamesIfNeed();
  QStringList names;
  for (int i = 0; i < coll->Count(); ++i) {
    auto *item = qobject_cast<TMetaNamedItem *>(coll->Items(i));
    if (item && server->IsObjVisible(item) && IsItemListed(item->Name()))
      names << item->Name();
  }
  if (SortObjects())
    names.sort(Qt::CaseInsensitive);
  for (const QString &name : names)
    AddListItem(name, GetObjectTypeImageIndex(FSelectedObjectsType));
}

void TfmDuplicateWizard::SelectSourceObject(int objectType, const QString &name) {
  const int image = GetObjectTypeImageIndex(objectType);
  for (int i = 0; i < FcbObjects->count(); ++i)
    if (FcbObjects->ItemValue(i).toInt() == image) {
      FcbObjects->setCurrentIndex(i);
      break;
    }
  // Called directly because setting the kind that is already current emits no signal.
  KindChanged();
  const QList<QListWidgetItem *> found = FlvDupl->findItems(name, Qt::MatchExactly);
  if (found.isEmpty())
    return;
  FlvDupl->setCurrentItem(found.first());
  // Pages are switched here without NextPage, so ApplyObjectChoice has to be called by hand before
  // the name page is shown.
  pcWizard()->SetActivePage(FtsSourceObjects);
  if (ApplyObjectChoice())
    pcWizard()->SetActivePage(FtsNewObjectParam);
}

bool TfmDuplicateWizard::ApplyObjectChoice() {
  QListWidgetItem *item = FlvDupl->currentItem();
  if (!item)
    return false;
  const int type = ImageIndexToObjectType(item->data(Qt::UserRole).toInt());
  // Choosing the same object again changes nothing, so a name the user typed is kept.
  if (item->text() != FFullObjName || type != FObjectType) {
    // Name and type come before TargetChanged: the name suggestion reads FObjName, and the search
    // for taken names reads FObjectType.
    FFullObjName = item->text();
    FObjName = item->text();
    FObjectType = type;
    SetScriptChanged();
    TargetChanged();
    SuggestNewName(true);
  }
  FpaTableOptions->setVisible(FObjectType == 1);
  return true;
}

// A new target always brings a new suggestion, replacing a typed name, since which names are taken
// depends on the target.
void TfmDuplicateWizard::TargetChanged() {
  FTargetDatabase = DatabaseOf(FcbTargetDB);
  SetScriptChanged();
  SuggestNewName(true);
}

QString TfmDuplicateWizard::GetNameSuffix() const {
  return TDuplicateRules::NameSuffix(FObjName);
}

TRefreshableMetaCollection *TfmDuplicateWizard::TargetCollection() {
  TBaseServer *server = GetServerKind();
  return server && FTargetDatabase ? server->GetItemsByQDOType(FObjectType, FTargetDatabase)
                                   : nullptr;
}

// Without a target collection no name counts as taken.
bool TfmDuplicateWizard::ObjectExists(const QString &name) {
  TRefreshableMetaCollection *coll = TargetCollection();
  if (!coll)
    return false;
  coll->RefreshNamesIfNeed();
  return coll->IndexOf(name) >= 0;
}

// A 64-character name with "_new" is cut to 60 characters so that the result has 64. If numbering
// a taken name makes it longer, FittedUniqueName shortens the name further and asks again.
QString TfmDuplicateWizard::MakeUniqueName(const QString &name, const QString &suffix) {
  TRefreshableMetaCollection *coll = TargetCollection();
  if (coll)
    coll->RefreshNamesIfNeed();
  return TDuplicateRules::FittedUniqueName(name, suffix, [coll](const QString &candidate) {
    return coll ? GenerateIterativeObjectName(coll, candidate, -2) : candidate;
  });
}

void TfmDuplicateWizard::SuggestNewName(bool reset) {
  if (FObjName.isEmpty())
    return;
  if (reset) {
    // "orders" copied within its database becomes "orders_new", and "ORDERS" becomes "ORDERS_NEW".
    // In another database that has no "orders" the name stays as it is; if it has one, the name is
    // made unique without a suffix.
    const QString suffix = SameSourceAndTarget() ? GetNameSuffix() : QString();
    FedName->setText(ObjectExists(FObjName) ? MakeUniqueName(FObjName, suffix) : FObjName);
  } else if (ObjectExists(NewObjName())) {
    FedName->setText(MakeUniqueName(NewObjName(), QString()));
  }
}

// A taken name is refused with a message and left in the box for the user to change.
bool TfmDuplicateWizard::CheckNewObjectParams() {
  if (!ObjectExists(NewObjName()))
    return true;
  ShowInfoMessage(GetMessageStringFmt(QStringLiteral("sObjAlreadyExists"),
                                      QStringLiteral("Object '%s' already exists!"),
                                      {NewObjName()}));
  return false;
}

void TfmDuplicateWizard::RefreshAfterDuplicate() {
  const TDuplicateWizardLinks &links = DuplicateWizardLinks();
  // The refresh comes before the opening, so the target's objects are brought up to date before
  // the new one is looked for by name.
  if (links.RefreshObjects && FTargetDatabase)
    links.RefreshObjects(FTargetDatabase, FObjectType);
  if (OpenObject() && links.OpenObject && FTargetDatabase)
    links.OpenObject(FTargetDatabase, FObjectType, NewObjName());
}
