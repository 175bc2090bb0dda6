/*
 * Moves one account's server-wide privileges between its record and a set of check boxes and
 * number fields. SetUserInfo picks the account, builds the boxes again when the account collection
 * differs from the last one, and loads the values. An edit by the user ends in ChangeNotice, which
 * marks the frame changed and calls the owner's callback, and SaveToUserInfo puts the controls
 * back into the account. FCheckBoxUpdating tells the handlers that code is setting the controls,
 * so that a load is not taken for an edit.
 */
#include "admin/GlobalPrivilegesFrame.h"

#include "admin/UserDialogRules.h"
#include "appcore/MyServer.h"
#include "metadata/MySQLMetaDatabase.h"
#include "shell/ShellHooks.h"

#include <QCheckBox>
#include <QFormLayout>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QDoubleSpinBox>
#include <QVBoxLayout>

#include <cmath>
#include <limits>

namespace {

// Boxes per column before the next column starts.
constexpr int BoxesPerColumn = 10;

// The servers keep the limits as unsigned 32-bit numbers, beyond the range
// of a QSpinBox; a double holds each of them exactly.
constexpr qint64 MaxLimit = std::numeric_limits<quint32>::max();

QDoubleSpinBox *LimitEdit(QWidget *parent, const char *name) {
  auto *edit = new QDoubleSpinBox(parent);
  edit->setObjectName(QLatin1String(name));
  edit->setDecimals(0);
  edit->setRange(0, double(MaxLimit));
  edit->setValue(1);
  edit->setMinimumWidth(110);
  edit->setMaximumWidth(140);
  return edit;
}

// The spin box holds a double. Rounding to the nearest whole number, not truncating, keeps a value
// such as 4294967295 exact on its way back.
qint64 Limit(const QDoubleSpinBox *edit) {
  return qint64(std::llround(edit->value()));
}

// Restores a flag on every way out.
class TFlagGuard {
public:
  // Keeps the value found, not a plain false, so that a guard inside another one leaves the flag
  // set until the outer one ends.
  explicit TFlagGuard(bool &flag) : FFlag(flag), FSaved(flag) { flag = true; }
  ~TFlagGuard() { FFlag = FSaved; }

private:
  bool &FFlag;
  bool FSaved;
};

} // namespace

TGlobalPrivilegesFm::TGlobalPrivilegesFm(QWidget *parent) : TLocalizedFrame(parent) {
  setObjectName(QStringLiteral("GlobalPrivilegesFm"));
  auto *layout = new QVBoxLayout(this);
  layout->setContentsMargins(4, 4, 4, 4);
  auto *top = new QHBoxLayout;
  FchAllPriv = new QCheckBox(QStringLiteral("All privileges"), this);
  FchAllPriv->setObjectName(QStringLiteral("chAllPriv"));
  FchAllPriv->setTristate(true);
  FchGrantPriv = new QCheckBox(QStringLiteral("With grant option"), this);
  FchGrantPriv->setObjectName(QStringLiteral("chGrantPriv"));
  top->addWidget(FchAllPriv);
  top->addWidget(FchGrantPriv);
  top->addStretch(1);
  layout->addLayout(top);
  FpaPrivs = new QWidget(this);
  FpaPrivs->setObjectName(QStringLiteral("paPrivs"));
  // The grid installs itself on the panel. RebuildCheckBoxes casts the panel's layout back to a
  // QGridLayout, so no other kind may be put here.
  new QGridLayout(FpaPrivs);
  FpaPrivs->layout()->setContentsMargins(0, 0, 0, 0);
  layout->addWidget(FpaPrivs);
  // The limits in two pairs of columns, each edit as wide as its numbers.
  auto *limits = new QGridLayout;
  FedMaxQueries = LimitEdit(this, "edMaxQueries");
  FedMaxUpdates = LimitEdit(this, "edMaxUpdates");
  FedMaxConnections = LimitEdit(this, "edMaxConnections");
  FedMaxUserConnections = LimitEdit(this, "edMaxUserConnections");
  FlaMaxUserConnections = new QLabel(QStringLiteral("Max. users connection"), this);
  const QList<QPair<QLabel *, QDoubleSpinBox *>> pairs = {
      {new QLabel(QStringLiteral("Max. queries per hour"), this), FedMaxQueries},
      {new QLabel(QStringLiteral("Max. updates per hour"), this), FedMaxUpdates},
      {new QLabel(QStringLiteral("Max. connections per hour"), this), FedMaxConnections},
      {FlaMaxUserConnections, FedMaxUserConnections}};
  // Two pairs to a row: the fourth (i = 3) goes to row 1, its label in column 2 and its edit in
  // column 3. Column 4 stays empty and takes the spare width.
  for (int i = 0; i < pairs.size(); ++i) {
    pairs[i].first->setBuddy(pairs[i].second);
    limits->addWidget(pairs[i].first, i / 2, (i % 2) * 2);
    limits->addWidget(pairs[i].second, i / 2, (i % 2) * 2 + 1);
  }
  limits->setColumnStretch(4, 1);
  layout->addLayout(limits);

  // By the state, not the click: a screen reader's Toggle changes the state
  // without a click, and it has to reach the account all the same.
  connect(FchAllPriv, &QCheckBox::stateChanged, this, [this] { AllPrivChanged(); });
  connect(FchGrantPriv, &QCheckBox::toggled, this, [this] {
    if (!FCheckBoxUpdating)
      ChangeNotice();
  });
  for (QDoubleSpinBox *edit :
       {FedMaxQueries, FedMaxUpdates, FedMaxConnections, FedMaxUserConnections})
    connect(edit, &QDoubleSpinBox::editingFinished, this, [this, edit] {
      // The signal also comes when the field merely loses the focus. Comparing with the value last
      // loaded or reported lets only a real change through, and storing the new one keeps it from
      // being reported twice.
      if (!FCheckBoxUpdating && edit->property("loadedValue").toLongLong() != Limit(edit)) {
        edit->setProperty("loadedValue", Limit(edit));
        ChangeNotice();
      }
    });
  SetUserInfo(nullptr);
}

TGlobalPrivilegesFm::~TGlobalPrivilegesFm() = default;

// The privileges that have a box, in box order. Loading and saving both pass this list, so the two
// work on the same set of privileges.
QList<TMyPrivilege> TGlobalPrivilegesFm::Boxes() const {
  QList<TMyPrivilege> boxes;
  for (QCheckBox *box : FCheckList)
    boxes << TMyPrivilege(box->property("privilege").toInt());
  return boxes;
}

QCheckBox *TGlobalPrivilegesFm::PrivilegeBox(TMyPrivilege privilege) const {
  for (QCheckBox *box : FCheckList)
    if (box->property("privilege").toInt() == privilege)
      return box;
  return nullptr;
}

void TGlobalPrivilegesFm::SetUserInfo(TMyUser *user) {
  FUserInfo = user;
  for (QWidget *w : findChildren<QWidget *>())
    w->setEnabled(user != nullptr);
  if (!user)
    return;
  TMyHost *host = user->MyHost();
  const TMyUsers *collection = host ? host->Users() : nullptr;
  // Another collection may know other privileges, so its boxes are made anew; accounts of the same
  // collection reuse them. This comes before the load, which fills the boxes that exist.
  if (collection != FUserCollection || FCheckList.isEmpty()) {
    FUserCollection = collection;
    RebuildCheckBoxes();
  }
  // Features set by the owner win over those of the account's host. With neither, the pointer is
  // null and the tests below fall back to no per-user limit and no MariaDB.
  const TMySqlSupportedFeaturesPtr features = FSupportedFeatures ? FSupportedFeatures
                                              : host             ? host->SupportedFeatures()
                                                                 : nullptr;
  const bool perUser = features && features->IsMaxUserConnectionsUserSupported();
  FedMaxUserConnections->setVisible(perUser);
  FlaMaxUserConnections->setVisible(perUser);
  // MariaDB takes -1 for the connections at once: the account may not log
  // in at all. Shown as it is, a change elsewhere in the frame keeps it.
  const bool mariaDb = features && features->ServerType() == TMyServerType::mystMariaDB;
  // The minimum is set before the load, which clamps to it: with a minimum of 0, a stored -1 would
  // be shown as 0 and written back as 0 by the next save.
  FedMaxUserConnections->setMinimum(mariaDb ? -1 : 0);
  LoadFromUserInfo(false);
}

void TGlobalPrivilegesFm::RebuildCheckBoxes() {
  while (!FCheckList.isEmpty())
    delete FCheckList.takeLast();
  auto *grid = static_cast<QGridLayout *>(FpaPrivs->layout());
  const QList<TMyPrivilege> known =
      FUserCollection ? FUserCollection->KnownPrivileges() : QList<TMyPrivilege>();
  int index = 0;
  for (TMyPrivilege privilege : GlobalPrivilegeBoxes(known)) {
    auto *box = new QCheckBox(GetMySQLPrivilegeName(privilege), FpaPrivs);
    box->setObjectName(QStringLiteral("ch") + GetPrivilegeAsString(privilege).remove(u' '));
    box->setProperty("privilege", int(privilege));
    box->setCursor(Qt::PointingHandCursor);
    box->setMinimumWidth(130);
    connect(box, &QCheckBox::toggled, this, [this] { BoxChanged(); });
    // Fills column by column: box 13 goes to row 3 of column 1.
    grid->addWidget(box, index % BoxesPerColumn, index / BoxesPerColumn);
    FCheckList << box;
    ++index;
  }
  // Made after the limits, the boxes still come between the two boxes above
  // them and the limits below them in the Tab order, column by column.
  QWidget *previous = FchGrantPriv;
  for (QCheckBox *box : std::as_const(FCheckList)) {
    setTabOrder(previous, box);
    previous = box;
  }
  if (ShellHooks().GlobalUpdateComponents)
    ShellHooks().GlobalUpdateComponents(FpaPrivs);
}

// Derives the state of "All privileges" from the number of checked boxes. The guard keeps
// AllPrivChanged from taking this for the user's choice and setting every box.
void TGlobalPrivilegesFm::UpdateAllPriv() {
  TFlagGuard guard(FCheckBoxUpdating);
  int checked = 0;
  for (QCheckBox *box : FCheckList)
    checked += box->isChecked() ? 1 : 0;
  FchAllPriv->setCheckState(AllPrivilegesState(checked, int(FCheckList.size())));
}

void TGlobalPrivilegesFm::BoxChanged() {
  if (FCheckBoxUpdating)
    return;
  // Cleared before the notice, since the callback may save at once and SaveToUserInfo reads this
  // flag. The callback may also load the boxes again, so the count for "All privileges" is taken
  // after it.
  FAllChosen = false;
  ChangeNotice();
  UpdateAllPriv();
}

// The box has three states, and a click on an unchecked one makes it partly checked first; that
// counts as on and is turned into checked here. From checked, the click leads to unchecked and
// clears every box. The guard covers the whole change, so it gives one notice at the end and not
// one for each box.
void TGlobalPrivilegesFm::AllPrivChanged() {
  if (FCheckBoxUpdating)
    return;
  {
    TFlagGuard guard(FCheckBoxUpdating);
    // A click on a partly checked box checks everything.
    const bool on = FchAllPriv->checkState() != Qt::Unchecked;
    FchAllPriv->setCheckState(on ? Qt::Checked : Qt::Unchecked);
    for (QCheckBox *box : FCheckList)
      box->setChecked(on);
    FAllChosen = on;
  }
  ChangeNotice();
}

// Marks the frame as changed even without a callback, for an owner that asks PrivChanged later.
void TGlobalPrivilegesFm::ChangeNotice() {
  FPrivChanged = true;
  if (OnUserInfoChange && !FLoadingUserInfo)
    OnUserInfoChange();
}

void TGlobalPrivilegesFm::LoadFromUserInfo(bool needRefresh) {
  TFlagGuard loading(FLoadingUserInfo);
  if (!FUserInfo)
    return;
  if (needRefresh)
    FUserInfo->Refresh();
  // Read after the optional refresh, and only for the privileges that have a box.
  const TGlobalPrivileges values = ReadGlobalPrivileges(FUserInfo, Boxes());
  if (FUserInfo->Grants().FindGlobalGrant()) {
    TFlagGuard guard(FCheckBoxUpdating);
    for (QCheckBox *box : FCheckList)
      box->setChecked(values.Checked.contains(TMyPrivilege(box->property("privilege").toInt())));
    const QList<QPair<QDoubleSpinBox *, qint64>> limits = {
        {FedMaxQueries, values.MaxQueries},
        {FedMaxUpdates, values.MaxUpdates},
        {FedMaxConnections, values.MaxConnections},
        {FedMaxUserConnections, values.MaxUserConnections}};
    for (const auto &[edit, value] : limits) {
      edit->setValue(double(qBound<qint64>(qint64(edit->minimum()), value, MaxLimit)));
      // The value as the field now holds it, after clamping, becomes the base for the next
      // comparison, so leaving the field untouched gives no notice.
      edit->setProperty("loadedValue", Limit(edit));
    }
    FchGrantPriv->setChecked(values.WithGrantOption);
  }
  UpdateAllPriv();
  // What is shown now comes from the account, so earlier edits no longer count, nor does an
  // earlier choice of "All privileges".
  FPrivChanged = false;
  FAllChosen = false;
}

void TGlobalPrivilegesFm::SaveToUserInfo() {
  if (!FUserInfo)
    return;
  TGlobalPrivileges values;
  for (QCheckBox *box : FCheckList)
    if (box->isChecked())
      values.Checked << TMyPrivilege(box->property("privilege").toInt());
  // True only when the user checked "All privileges" itself and neither a box change nor a load
  // followed. Boxes checked one by one are passed on as a list, even if all of them are on.
  values.AllPrivileges = FAllChosen;
  values.WithGrantOption = FchGrantPriv->isChecked();
  values.MaxQueries = Limit(FedMaxQueries);
  values.MaxUpdates = Limit(FedMaxUpdates);
  values.MaxConnections = Limit(FedMaxConnections);
  values.MaxUserConnections = Limit(FedMaxUserConnections);
  WriteGlobalPrivileges(FUserInfo, Boxes(), values);
}
