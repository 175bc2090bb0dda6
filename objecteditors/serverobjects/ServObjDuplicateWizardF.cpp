/*
 * Adds host-level objects to the wizard that duplicates database objects. Two radio buttons choose
 * the mode, and the overrides for the source, names, target and refresh test IsServerObject()
 * first and leave database objects to the base class. In server mode the chosen source host fills
 * the lists of kinds and names, while the target host supplies the collection that new names are
 * checked against. InitWizard must have filled both server lists before a host can be selected in
 * them, and choosing another host marks the script as changed.
 */
#include "objecteditors/serverobjects/ServObjDuplicateWizardF.h"

#include "appcore/ObjectTypeImages.h"
#include "appcore/ServObjServer.h"
#include "frames/CommonFunx.h"
#include "metadata/ServObjMeta.h"
#include "objecteditors/serverobjects/DuplicateRules.h"
#include "platform/ui/ImageList.h"
#include "platform/ui/PageControl.h"
#include "shell/AdvancedImageComboBox.h"

#include <QFormLayout>
#include <QLabel>
#include <QListWidget>
#include <QRadioButton>

namespace {

// Looks the host up by pointer among the item values. A host that is not in the list, such as an
// inactive one that InitWizard left out, keeps the current selection as it is.
void SelectHost(TAdvancedImageComboBox *box, THost *host) {
  for (int i = 0; i < box->count(); ++i)
    if (box->ItemValue(i).value<QObject *>() == host) {
      box->setCurrentIndex(i);
      return;
    }
}

} // namespace

TfmServObjDuplicateWizard::TfmServObjDuplicateWizard(QWidget *owner) : TfmDuplicateWizard(owner) {
  SetPageInfoItem(0, QStringLiteral("Select the source database or server"));
  laWill()->setText(QStringLiteral("This wizard allows you to create a new database or server "
                                   "object with the properties of an existing one."));
  auto *form = qobject_cast<QFormLayout *>(BeginPage()->layout());
  FrbDBObject = new QRadioButton(QStringLiteral("Duplicate &database object"), BeginPage());
  FrbDBObject->setObjectName(QStringLiteral("rbDBObject"));
  FrbDBObject->setChecked(true);
  FrbServerObject = new QRadioButton(QStringLiteral("Duplicate se&rver object"), BeginPage());
  FrbServerObject->setObjectName(QStringLiteral("rbServerObject"));
  FcbSourceServer = new TAdvancedImageComboBox(BeginPage());
  FcbSourceServer->setObjectName(QStringLiteral("cbSourceServer"));
  FcbSourceServer->SetImageList(SharedMenuImages());
  FcbSourceServer->setEnabled(false);
  // Row 0 puts this button above the rows the base class has already made; the server button and
  // its list are appended below them.
  form->insertRow(0, FrbDBObject);
  form->addRow(FrbServerObject);
  form->addRow(new QLabel(QStringLiteral("Source server"), BeginPage()), FcbSourceServer);
  auto *targetForm = qobject_cast<QFormLayout *>(paDbName()->layout());
  FlaTargetServer = new QLabel(QStringLiteral("&Target server"), paDbName());
  FcbTargetServer = new TAdvancedImageComboBox(paDbName());
  FcbTargetServer->setObjectName(QStringLiteral("cbTargetServer"));
  FcbTargetServer->SetImageList(SharedMenuImages());
  FlaTargetServer->setBuddy(FcbTargetServer);
  targetForm->addRow(FlaTargetServer, FcbTargetServer);
  // One connection is enough: radio buttons with the same parent exclude each other, so clicking
  // either one toggles this one.
  connect(FrbServerObject, &QRadioButton::toggled, this, [this] { KindButtonsChanged(); });
  connect(FcbTargetServer, &QComboBox::currentIndexChanged, this, [this] {
    THost *host = GetSelectedComboHost(FcbTargetServer);
    // Ignored in database mode, so filling the list or preselecting a host while the database
    // button is checked leaves FTargetHost unset. ApplyObjectChoice reads the combo box later for
    // that case.
    if (host != FTargetHost && IsServerObject()) {
      FTargetHost = host;
      SetScriptChanged();
      SuggestNewName(true);
    }
  });
}

bool TfmServObjDuplicateWizard::IsServerObject() const {
  return FrbServerObject->isChecked();
}

void TfmServObjDuplicateWizard::InitWizard() {
  TfmDuplicateWizard::InitWizard();
  for (TAdvancedImageComboBox *box : {FcbSourceServer, FcbTargetServer}) {
    box->clear();
    TServObjHostList &hosts = HostList();
    for (int i = 0; i < hosts.Count(); ++i)
      if (hosts.Items(i)->Active())
        AddImageComboItem(box, GetHostDisplayName(hosts.Items(i)), 11,
                          QVariant::fromValue<QObject *>(hosts.Items(i)));
  }
  // A mode with nothing to choose from is disabled. Without a source database the wizard moves to
  // server mode.
  FrbDBObject->setEnabled(cbSourceDB()->count() > 0);
  FrbServerObject->setEnabled(FcbSourceServer->count() > 0);
  if (!FrbDBObject->isEnabled())
    FrbServerObject->setChecked(true);
  // Called directly because toggled fires only when the check state changes; otherwise the source
  // lists would not be enabled to match the mode on opening.
  KindButtonsChanged();
}

void TfmServObjDuplicateWizard::KindButtonsChanged() {
  const bool server = IsServerObject();
  cbSourceDB()->setEnabled(!server);
  laSourceDB()->setEnabled(!server);
  FcbSourceServer->setEnabled(server);
  UpdateButtons();
}

// The base class decides first, then the result for Next is replaced on the first page in server
// mode, where an index of -1 means that no server is selected.
void TfmServObjDuplicateWizard::UpdateButtons() {
  TfmDuplicateWizard::UpdateButtons();
  if (pcWizard()->ActivePage() == tsBegin() && IsServerObject())
    aNext()->setEnabled(FcbSourceServer->currentIndex() >= 0);
}

void TfmServObjDuplicateWizard::DuplicateServObject(TManagerDatabase *db, THost *host,
                                                    int objectType, THost *toHost,
                                                    const QString &name, bool modal) {
  // The window is made first (its creation fills the lists), then chosen in.
  AfterConstruction();
  // Without a separate target, the copy is aimed at the source host itself.
  if (host) {
    SelectHost(FcbSourceServer, host);
    SelectHost(FcbTargetServer, toHost ? toHost : host);
  } else {
    FcbSourceServer->setCurrentIndex(FcbSourceServer->count() > 0 ? 0 : -1);
    FcbTargetServer->setCurrentIndex(FcbTargetServer->count() > 0 ? 0 : -1);
  }
  // IsHostObject expects an image index, not an object type, hence the conversion. The button is
  // checked after the hosts have been selected.
  TBaseServer *server = GetServerKind();
  if (FcbSourceServer->count() > 0 && server &&
      server->IsHostObject(GetObjectTypeImageIndex(objectType)))
    rbServerObject()->setChecked(true);
  if (modal)
    Duplicate(db, objectType, nullptr, name);
  else
    Prepare(db, objectType, nullptr, name);
}

// On success just one source is set, since each mode clears the other's pointer. That also forces
// a refill: after host A, then a database, then host A again, FSourceHost is null at the last
// step, so A counts as new and its kinds are listed again. Without a host the result is false.
bool TfmServObjDuplicateWizard::ApplySourceChoice() {
  if (!IsServerObject()) {
    const bool ok = TfmDuplicateWizard::ApplySourceChoice();
    if (ok)
      FSourceHost = nullptr;
    return ok;
  }
  THost *host = GetSelectedComboHost(FcbSourceServer);
  if (host != FSourceHost) {
    FSourceHost = host;
    SetScriptChanged();
    TBaseServer *server = GetServerKind();
    QList<int> images;
    // Offers the kinds that the server both lists for this host and can duplicate. With no server
    // or host the list is emptied of kinds.
    if (server && host)
      for (int image : server->GetServerObjectTypes(host))
        if (server->CanDuplicateObject(image))
          images << image;
    FillKinds(images);
  }
  if (FSourceHost)
    FSourceDatabase = nullptr;
  return FSourceHost != nullptr;
}

void TfmServObjDuplicateWizard::FillSourceObjects() {
  if (!IsServerObject()) {
    TfmDuplicateWizard::FillSourceObjects();
    return;
  }
  TBaseServer *server = GetServerKind();
  TRefreshableMetaCollection *coll =
      server && FSourceHost ? server->GetHostItemsByQDOType(FSelectedObjectsType, FSourceHost)
                            : nullptr;
  // Without a server, host or collection for the kind, no names are added.
  if (!coll)
    return;
  coll->RefreshNamesIfNeed();
  for (int i = 0; i < coll->Count(); ++i)
    if (auto *item = qobject_cast<TMetaNamedItem *>(coll->Items(i)))
      AddListItem(item->Name(), GetObjectTypeImageIndex(FSelectedObjectsType));
}

bool TfmServObjDuplicateWizard::ApplyObjectChoice() {
  // Needed when the host was preselected while the database button was still checked, as
  // DuplicateServObject does: the combo box handler skipped it then. Until this is set,
  // TargetCollection() returns null and there is nothing to compare new names with.
  if (IsServerObject() && !FTargetHost)
    FTargetHost = GetSelectedComboHost(FcbTargetServer);
  if (!TfmDuplicateWizard::ApplyObjectChoice())
    return false;
  const bool server = IsServerObject();
  // Swaps the target controls only once the base class has accepted the object, so a refused
  // choice leaves the page as it was.
  cbTargetDB()->setVisible(!server);
  laTargetDB()->setVisible(!server);
  FcbTargetServer->setVisible(server);
  FlaTargetServer->setVisible(server);
  SetPageInfoItem(2, server ? QStringLiteral("Select the target server and the new object name")
                            : QStringLiteral("Select the target database and the new object name"));
  return true;
}

TRefreshableMetaCollection *TfmServObjDuplicateWizard::TargetCollection() {
  if (!IsServerObject())
    return TfmDuplicateWizard::TargetCollection();
  TBaseServer *server = GetServerKind();
  return server && FTargetHost ? server->GetHostItemsByQDOType(FObjectType, FTargetHost) : nullptr;
}

QString TfmServObjDuplicateWizard::MakeUniqueName(const QString &name, const QString &suffix) {
  if (!IsServerObject())
    return TfmDuplicateWizard::MakeUniqueName(name, suffix);
  TRefreshableMetaCollection *coll = TargetCollection();
  // The rule proposes candidates and the lambda checks each against the target host's objects. The
  // collection is looked up once and may be null when no target host is known.
  return TDuplicateRules::FittedUniqueName(name, suffix, [coll](const QString &candidate) {
    return MakeUniqueServerObjectName(coll, candidate, -2);
  });
}

bool TfmServObjDuplicateWizard::SameSourceAndTarget() const {
  return IsServerObject() ? FSourceHost == FTargetHost : TfmDuplicateWizard::SameSourceAndTarget();
}

QString TfmServObjDuplicateWizard::GetNameSuffix() const {
  return TDuplicateRules::NameSuffix(FObjName);
}

void TfmServObjDuplicateWizard::RefreshAfterDuplicate() {
  if (!IsServerObject()) {
    TfmDuplicateWizard::RefreshAfterDuplicate();
    return;
  }
  // The links are callbacks that may be unset, so each is tested before use. The host's objects
  // are refreshed before the copy is opened by its new name.
  const TDuplicateWizardLinks &links = DuplicateWizardLinks();
  if (links.RefreshHostObjects && FTargetHost)
    links.RefreshHostObjects(FTargetHost, FObjectType);
  if (OpenObject() && links.OpenHostObject && FTargetHost)
    links.OpenHostObject(FTargetHost, FObjectType, NewObjName());
}
