/*
 * Keeps a window's choice of host in two controls at once: a combo on the toolbar and a box in the
 * navigation bar. The box holds the master list, fixed entries first and then the registered
 * hosts, and the toolbar combo gets a copy of its texts in the same order, so one index fits both.
 * A pick in either control ends in ServersChanged, which runs ChangeHostFromCombo once
 * CanChangeHost has agreed. Code that moves the controls itself sets FChangeHostLocked or blocks
 * the box's signals, so that no host change starts.
 */
#include "frames/BaseHostDependF.h"

#include "appcore/BaseServer.h"
#include "frames/CommonFunx.h"
#include "metadata/ServObjMeta.h"
#include "platform/rtl/Classes.h"
#include "platform/ui/BarManager.h"
#include "platform/ui/ImageList.h"
#include "platform/ui/NavBar.h"
#include "shell/ActionList.h"
#include "shell/AdvancedImageComboBox.h"

#include <QAction>
#include <QSignalBlocker>
#include <QVBoxLayout>

#include <algorithm>

namespace {

struct THostCaption {
  QString Caption;
  int Image = 11;
};

// The distinct host captions of the registered databases, alphabetical.
QList<THostCaption> RegisteredHostCaptions() {
  TStringList names;
  FillHostNameList(&names, false, false);
  QList<THostCaption> result;
  for (int i = 0; i < names.Count(); ++i)
    result.append({names.Strings(i), ObjectTagToInt(names.Objects(i))});
  // Ignoring case puts "alpha" before "Beta"; a plain comparison would put capitals first.
  std::sort(result.begin(), result.end(), [](const THostCaption &a, const THostCaption &b) {
    return a.Caption.compare(b.Caption, Qt::CaseInsensitive) < 0;
  });
  return result;
}

} // namespace

TfmBaseHostDepend::TfmBaseHostDepend(QWidget *owner) : TfmBaseChildWithNavBar(owner) {
  TBarManager *manager = CreateBarManager();
  // The toolbar docks at the top or the bottom, or floats.
  manager->OnDocking = [](TBar *, TBarDockingStyle style, bool &allow) {
    allow = style == dsTop || style == dsBottom || style == dsNone;
  };
  FToolBar = manager->AddBar(QStringLiteral("bmToolBar"), QStringLiteral("Tools"), dsTop);
  FToolBar->SetOldName(QStringLiteral("ToolBar"));
  FbcbHosts = manager->CreateCombo(QStringLiteral("bcbHosts"));
  FbcbHosts->SetCaption(QStringLiteral("Host"));
  FbcbHosts->SetHint(QStringLiteral("Host"));
  FbcbHosts->SetWidth(160);
  FbcbHosts->OnChange = [this](TBarControlItem *) { BarHostsChanged(); };
  FToolBar->ItemLinks()->Add(FbcbHosts);
  TBarButton *defaultSize = manager->CreateActionButton(aDefaultSize());
  defaultSize->setObjectName(QStringLiteral("bbDefaultSize"));
  FToolBar->ItemLinks()->Add(defaultSize);

  FaRefresh = ObjectActions()->AddAction(QStringLiteral("aRefresh"), QStringLiteral("Refresh"),
                                         QKeySequence(), QStringLiteral("Refresh"));
  connect(FaRefresh, &QAction::triggered, this, &TfmBaseHostDepend::aRefreshExecute);

  // The inherited first group holds the servers box; its items move to General.
  TNavBarGroup *servers = ngDatabase();
  servers->SetCaption(QStringLiteral("Servers"));
  ClearNavBarGroup(servers, false);
  FngDatabaseControl = new QWidget;
  FngDatabaseControl->setObjectName(QStringLiteral("ngDatabaseControl"));
  FngDatabaseControlLayout = new QVBoxLayout(FngDatabaseControl);
  FngDatabaseControlLayout->setContentsMargins(4, 4, 4, 4);
  FngDatabaseControlLayout->setSpacing(4);
  FcbServers = new TAdvancedImageComboBox(FngDatabaseControl);
  FcbServers->setObjectName(QStringLiteral("cbServers"));
  // The group's caption stands for the box.
  FcbServers->setAccessibleName(QStringLiteral("Servers"));
  FcbServers->SetImageList(SharedMenuImages());
  FcbServers->setMaxVisibleItems(14);
  FngDatabaseControlLayout->addWidget(FcbServers);
  servers->SetControl(FngDatabaseControl);
  // Measured after the box has joined the layout, so the size hint already includes it.
  servers->SetClientHeight(FngDatabaseControl->sizeHint().height());
  connect(FcbServers, &QComboBox::currentIndexChanged, this, [this] { ServersChanged(); });

  FngGeneral = NavBar()->AddGroup(QStringLiteral("General"), QStringLiteral("ngGeneral"));
  TNavBarItem *refresh =
      NavBar()->CreateItem(QStringLiteral("Refresh"), QStringLiteral("nbiRefresh"));
  refresh->SetAction(FaRefresh);
  FngGeneral->CreateLink(refresh);
  FngGeneral->CreateLink(nbiDefaultSize2());
}

TfmBaseHostDepend::~TfmBaseHostDepend() = default;

// On a still empty box the fill finds no earlier selection, so both controls start at index -1 and
// ChangeHostFromCombo does not run.
void TfmBaseHostDepend::FormCreate() {
  TfmBaseChildWithNavBar::FormCreate();
  FillHostsCombo();
}

void TfmBaseHostDepend::SetHost(THost *host) {
  FHost = host;
}

// Keeps the registered picture whatever the caption. Both the full fill and DBListChanged take
// their pictures through here.
int TfmBaseHostDepend::HostCaptionImage(const QString &, int registeredImage) const {
  return registeredImage;
}

// Rebuilds the list and selects the former host again by caption, since its index may have moved.
// This is no host change, even when the caption is gone.
void TfmBaseHostDepend::FillHostsCombo() {
  const QString selected = SelectedHostCaption();
  {
    const QSignalBlocker blocker(FcbServers);
    FcbServers->clear();
    for (const auto &fixed : FixedHostItems())
      AddImageComboItem(FcbServers, fixed.first, fixed.second, FcbServers->count());
    for (const THostCaption &c : RegisteredHostCaptions())
      AddImageComboItem(FcbServers, c.Caption, HostCaptionImage(c.Caption, c.Image),
                        FcbServers->count());
    // Qt makes the first item added to an empty box current; this undoes it before SyncBarHosts
    // copies the index.
    FcbServers->setCurrentIndex(-1);
  }
  SyncBarHosts();
  SelectHostCaption(selected);
}

void TfmBaseHostDepend::SyncBarHosts() {
  QStringList texts;
  for (int i = 0; i < FcbServers->count(); ++i)
    texts << FcbServers->itemText(i);
  // The earlier value is put back instead of false, so a call made under a lock doesn't release it
  // too early.
  const bool locked = FChangeHostLocked;
  FChangeHostLocked = true;
  FbcbHosts->SetItems(texts);
  FbcbHosts->SetItemIndex(FcbServers->currentIndex());
  FChangeHostLocked = locked;
}

QString TfmBaseHostDepend::SelectedHostCaption() const {
  return FcbServers->currentIndex() >= 0 ? FcbServers->currentText() : QString();
}

// Moves both controls without changing the host. An empty caption, as SelectedHostCaption returns
// for no selection, gives index -1.
void TfmBaseHostDepend::SelectHostCaption(const QString &caption) {
  // The blocker silences the box, while the flag stops BarHostsChanged if the toolbar combo
  // reports its move.
  const QSignalBlocker blocker(FcbServers);
  const bool locked = FChangeHostLocked;
  FChangeHostLocked = true;
  const int index = caption.isEmpty() ? -1 : IndexOfImageComboItem(FcbServers, caption);
  FcbServers->setCurrentIndex(index);
  FbcbHosts->SetItemIndex(index);
  FChangeHostLocked = locked;
}

void TfmBaseHostDepend::SetHostCaptionImage(const QString &caption, int image) {
  const int index = IndexOfImageComboItem(FcbServers, caption);
  if (index < 0 || FcbServers->ItemImageIndex(index) == image)
    return;
  // The picture is the item's image role (as the box's own items keep it).
  FcbServers->setItemData(index, image, Qt::UserRole + 1);
  if (TImageList *images = FcbServers->ImageList())
    FcbServers->setItemIcon(index, images->Icon(image));
}

// Passes a toolbar pick on to the box. With the box at 1 and a pick of 3, CanChangeHost is asked,
// the box moves to 3, and its signal runs ServersChanged, which finds both at 3 and doesn't ask
// again.
void TfmBaseHostDepend::BarHostsChanged() {
  if (FChangeHostLocked)
    return;
  const int index = FbcbHosts->ItemIndex();
  if (index < 0 || index == FcbServers->currentIndex())
    return;
  if (!CanChangeHost()) {
    // The box hasn't moved yet, so its caption brings the toolbar combo back.
    SelectHostCaption(SelectedHostCaption());
    return;
  }
  FcbServers->setCurrentIndex(index);
}

void TfmBaseHostDepend::ServersChanged() {
  if (FChangeHostLocked)
    return;
  // Differing indexes mean the pick was made in the box itself, so the question is still open.
  if (FbcbHosts->ItemIndex() != FcbServers->currentIndex() && !CanChangeHost()) {
    // Here the box has already moved; the toolbar combo still shows the old host.
    SelectHostCaption(FbcbHosts->Text());
    return;
  }
  // Should this raise OnChange, BarHostsChanged finds equal indexes and returns.
  FbcbHosts->SetItemIndex(FcbServers->currentIndex());
  ChangeHostFromCombo();
}

void TfmBaseHostDepend::aRefreshExecute() {
  if (!CanRefresh())
    return;
  // Set only while DoRefresh runs, and cleared on failure too before the exception travels on.
  FRefreshing = true;
  try {
    TWaitCursor wait(true);
    DoRefresh();
  } catch (...) {
    FRefreshing = false;
    throw;
  }
  FRefreshing = false;
}

void TfmBaseHostDepend::DBListChanged() {
  TfmBaseChildWithNavBar::DBListChanged();
  const QList<THostCaption> captions = RegisteredHostCaptions();
  const int fixed = GetFixedHostItemCount();
  // Removing or inserting rows above the current one shifts its index, which would otherwise run
  // ServersChanged for an unchanged host.
  const QSignalBlocker blocker(FcbServers);
  // Hosts no registration names any more go, except the one shown.
  for (int i = FcbServers->count() - 1; i >= fixed; --i) {
    // Counting down keeps the indexes still to be visited valid after a removal.
    const QString text = FcbServers->itemText(i);
    const bool registered = std::any_of(captions.cbegin(), captions.cend(),
                                        [&](const THostCaption &c) { return c.Caption == text; });
    if (!registered && i != FcbServers->currentIndex())
      FcbServers->removeItem(i);
  }
  // New hosts go to their sorted place after the fixed entries.
  for (const THostCaption &c : captions) {
    // Case counts here: "Alpha" and "alpha" are two entries.
    if (FcbServers->findText(c.Caption, Qt::MatchExactly | Qt::MatchCaseSensitive) >= 0)
      continue;
    int position = FcbServers->count();
    // With one fixed entry and the hosts "alpha" and "delta" at 1 and 2, a new "beta" stops at
    // "delta" and goes in at 2. If no text is greater, it goes to the end.
    for (int i = fixed; i < FcbServers->count(); ++i)
      if (FcbServers->itemText(i).compare(c.Caption) > 0) {
        position = i;
        break;
      }
    const int image = HostCaptionImage(c.Caption, c.Image == 0 ? 11 : c.Image);
    FcbServers->insertItem(position, c.Caption);
    FcbServers->setItemData(position, image, Qt::UserRole + 1);
    if (TImageList *images = FcbServers->ImageList())
      FcbServers->setItemIcon(position, images->Icon(image));
  }
  // Copies the new rows and the shifted index, as the two controls must agree row by row.
  SyncBarHosts();
}
