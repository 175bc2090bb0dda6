/*
 * Lays out a child window's client area as a row of side bar, splitter and work area, and keeps
 * the side bar's width and visibility in the registry under a key for the object type. The
 * splitter holds the width while the bar is open and FNavBarWidthBeforeClose holds it while
 * closed, so readers go through NavBarWidth. Splitter callbacks save each change unless the window
 * is still loading. The group helpers walk a group's links to clear them, match them to their
 * actions, or work out heights.
 */
#include "shell/BaseChildWithNavBarF.h"

#include "platform/registry/Registry.h"
#include "platform/ui/NavBar.h"
#include "platform/ui/Splitter.h"
#include "shell/ActionList.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>
#include <climits>

namespace {

// A window made narrow (tiled beside others) shows its side bar at no more
// than half its width, so that the work area is not laid over the side bar;
// the side bar's own width is kept for when the window is wide again.
class TNavBarRoom : public QObject {
public:
  // The watched area is also the parent, so the filter lives exactly as long as the widget it
  // watches; the splitter is only borrowed.
  TNavBarRoom(QWidget *area, TSplitter *splitter) : QObject(area), FSplitter(splitter) {
    area->installEventFilter(this);
  }

protected:
  bool eventFilter(QObject *watched, QEvent *event) override {
    // With an area 405 wide and a splitter hint of 5, the limit is (405 - 5) / 2 = 200. An area
    // narrower than the splitter would give a negative limit, hence the floor of 0.
    if (event->type() == QEvent::Resize)
      FSplitter->SetSizeLimit(std::max(
          0, (static_cast<QWidget *>(watched)->width() - FSplitter->sizeHint().width()) / 2));
    // The resize must still reach the area itself, or its layout would not follow.
    return false;
  }

private:
  TSplitter *FSplitter;
};

} // namespace

// The three widgets start without a parent; adding them to the row below hands them to the client
// area, which then owns them.
TfmBaseChildWithNavBar::TfmBaseChildWithNavBar(QWidget *owner)
    : TfmBaseChild(owner), FNavBar(new TNavBar), FSplitter(new TSplitter), FWorkArea(new QWidget) {
  FNavBar->setObjectName(QStringLiteral("nbNavBar"));
  FNavBar->SetSmallImages(SharedMenuImages());
  FNavBar->SetLargeImages(SharedLargeImages());
  FSplitter->setObjectName(QStringLiteral("spNavBarSplitter"));
  FWorkArea->setObjectName(QStringLiteral("paWorkArea"));
  // The outer column exists for SetStatusBar: the row takes all the stretch, so a bar appended
  // later gets only its own height beneath it.
  auto *column = new QVBoxLayout(ClientArea());
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(0);
  auto *layout = new QHBoxLayout;
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(0);
  column->addLayout(layout, 1);
  layout->addWidget(FNavBar);
  layout->addWidget(FSplitter);
  layout->addWidget(FWorkArea, 1);
  FSplitter->SetControl(FNavBar, TSplitter::saLeft);
  FSplitter->SetControlSize(kDesignNavBarWidth);
  new TNavBarRoom(ClientArea(), FSplitter);

  FaShowOptions =
      ObjectActions()->AddAction(QStringLiteral("aShowOptions"), QStringLiteral("Options"),
                                 QKeySequence(), QStringLiteral("Show Options"));
  connect(FaShowOptions, &QAction::triggered, this, &TfmBaseChildWithNavBar::aShowOptionsExecute);

  FngDatabase = FNavBar->AddGroup(QStringLiteral("General"), QStringLiteral("ngDatabase"));
  FnbiDefaultSize2 = FNavBar->CreateItem(QStringLiteral("Restore default size"),
                                         QStringLiteral("nbiDefaultSize2"));
  // Going through the action means a click does nothing while the action is disabled.
  FnbiDefaultSize2->OnClick = [this](TNavBarItem *) { aDefaultSize()->trigger(); };
  FnbiShowOptions = FNavBar->CreateItem(QString(), QStringLiteral("nbiShowOptions"));
  FnbiShowOptions->SetAction(FaShowOptions);
  FngDatabase->CreateLink(FnbiDefaultSize2);
  FngDatabase->CreateLink(FnbiShowOptions);

  // The width has to be taken before closing, because NavBarWidth returns this field once the
  // splitter is closed, and the save in OnAfterClose relies on it.
  FSplitter->OnBeforeClose = [this](bool &) { FNavBarWidthBeforeClose = FSplitter->ControlSize(); };
  // Without the loading check, applying stored settings could write half-restored values back to
  // the registry.
  auto changed = [this] {
    if (!IsLoading())
      SaveNavBarSize();
  };
  FSplitter->OnMoved = changed;
  FSplitter->OnAfterOpen = changed;
  FSplitter->OnAfterClose = changed;
}

void TfmBaseChildWithNavBar::SetStatusBar(QWidget *bar) {
  if (auto *column = qobject_cast<QVBoxLayout *>(ClientArea()->layout()); column && bar)
    column->addWidget(bar);
}

bool TfmBaseChildWithNavBar::NavBarVisible() const {
  return FSplitter->IsOpened();
}

int TfmBaseChildWithNavBar::NavBarWidth() const {
  return FSplitter->IsOpened() ? FSplitter->ControlSize() : FNavBarWidthBeforeClose;
}

QString TfmBaseChildWithNavBar::GetNavBarKey() const {
  return ShellNavBarKey(ObjectType());
}

QString TfmBaseChildWithNavBar::GetBarsKey() const {
  const QString section = ShellObjectTypeSection(ObjectType());
  // An object type without a section gets no key at all, not the common key with a trailing
  // backslash.
  if (section.isEmpty())
    return QString();
  return ShellCommonBarsKey() + QLatin1Char('\\') + section;
}

bool TfmBaseChildWithNavBar::ShowNavBar() const {
  return ShellSettings()->BarType() != krbtTool;
}

void TfmBaseChildWithNavBar::RefreshOptions() {
  TfmBaseChild::RefreshOptions();
  const bool show = ShowNavBar();
  // A closed bar stays hidden when the options allow it, while the splitter remains on show.
  FNavBar->setVisible(show && FSplitter->IsOpened());
  FSplitter->setVisible(show);
}

void TfmBaseChildWithNavBar::DoLoadSettings() {
  TfmBaseChild::DoLoadSettings();
  const QString key = GetNavBarKey();
  if (key.isEmpty())
    return;
  TRegistry reg(KEY_READ);
  if (!reg.OpenKeyReadOnly(QLatin1Char('\\') + key + QStringLiteral("\\NavBarSize")))
    return;
  try {
    // Visibility comes before width, since the open state decides where the width goes. With
    // Visible false and Width 180, the bar closes, 180 goes to FNavBarWidthBeforeClose and becomes
    // the position for the next opening. If reading Width throws, the visibility already applied
    // stays.
    if (reg.ValueExists(QStringLiteral("Visible"))) {
      if (reg.ReadBool(QStringLiteral("Visible")))
        FSplitter->OpenSplitter();
      else
        FSplitter->CloseSplitter();
    }
    const int width = reg.ReadInteger(QStringLiteral("Width"));
    if (FSplitter->IsOpened())
      FSplitter->SetControlSize(width);
    else
      FNavBarWidthBeforeClose = width;
    FSplitter->SetPositionAfterOpen(width);
    // A stored width equal to the design width counts as not chosen by the user, so an earlier fit
    // is repeated here; otherwise loading would undo it.
    if (FFitNavBarToLinks && width == kDesignNavBarWidth)
      FitNavBarToLinks();
  } catch (const Exception &) {
    // A value that is missing or of another type leaves the bar as it is.
  }
}

void TfmBaseChildWithNavBar::DoSaveSettings() {
  TfmBaseChild::DoSaveSettings();
  SaveNavBarSize();
}

// Only ever widens the bar: links needing 210 turn a width of 180 into 210, while links needing
// 150 change nothing. The flag is set before that test, so a later DoLoadSettings repeats the fit
// either way.
void TfmBaseChildWithNavBar::FitNavBarToLinks() {
  FFitNavBarToLinks = true;
  const int width = FNavBar->WidthToShowLinks();
  if (width <= NavBarWidth())
    return;
  if (FSplitter->IsOpened())
    FSplitter->SetControlSize(width);
  FNavBarWidthBeforeClose = width;
  FSplitter->SetPositionAfterOpen(width);
}

// For a closed bar this stores the width it had before closing. Registry exceptions are swallowed,
// so a failed write costs only the stored size and does not disturb the splitter callbacks.
void TfmBaseChildWithNavBar::SaveNavBarSize() {
  const QString key = GetNavBarKey();
  if (key.isEmpty())
    return;
  try {
    TRegistry reg;
    if (!reg.OpenKey(QLatin1Char('\\') + key + QStringLiteral("\\NavBarSize"), true))
      return;
    reg.WriteInteger(QStringLiteral("Width"), NavBarWidth());
    reg.WriteBool(QStringLiteral("Visible"), NavBarVisible());
  } catch (const Exception &) {
  }
}

void TfmBaseChildWithNavBar::FormCreate() {
  TfmBaseChild::FormCreate();
  for (int i = 0; i < FNavBar->ItemCount(); ++i) {
    TNavBarItem *item = FNavBar->Items(i);
    // A negative index means no small image was set; the large image's index is then used in the
    // small list. Items created after this point are not covered.
    if (item->SmallImageIndex() < 0)
      item->SetSmallImageIndex(item->LargeImageIndex());
  }
}

void TfmBaseChildWithNavBar::FormShow() {
  TfmBaseChild::FormShow();
  ArrangeNavBarGroups();
}

void TfmBaseChildWithNavBar::ArrangeNavBarGroups() {
  for (int i = 0; i < FNavBar->GroupCount(); ++i) {
    TNavBarGroup *group = FNavBar->Groups(i);
    QWidget *control = group->Control();
    // A control with a layout sizes itself; one with placed children is as
    // high as its lowest child plus the top margin of the highest.
    if (!control || control->layout())
      continue;
    int bottom = -1, top = INT_MAX;
    for (QWidget *child : control->findChildren<QWidget *>(QString(), Qt::FindDirectChildrenOnly)) {
      // QRect::bottom() is the last row inside the rectangle, hence the + 1. A single child at top
      // 8 with height 100 gives bottom 108, and the group becomes 108 + 8 = 116 high. Hidden
      // children count too.
      bottom = std::max(bottom, child->geometry().bottom() + 1);
      top = std::min(top, child->geometry().top());
    }
    // Still -1 when the control has no child widgets; the group then keeps its height.
    if (bottom >= 0)
      group->SetClientHeight(bottom + top);
  }
}

void TfmBaseChildWithNavBar::ObjectActionsUpdate() {
  // Only a maximized MDI child loses the command; a window of its own keeps it even when
  // maximized.
  const bool enabled = !(IsMdiChild() && WindowState() == wsMaximized);
  aDefaultSize()->setEnabled(enabled);
  FnbiDefaultSize2->SetEnabled(enabled);
  FnbiDefaultSize2->SetVisible(enabled);
  TfmBaseChild::ObjectActionsUpdate();
}

void TfmBaseChildWithNavBar::aShowOptionsExecute() {
  ShellShowToolOptions(ObjectType());
}

void TfmBaseChildWithNavBar::ClearNavBarGroup(TNavBarGroup *group, bool freeItems) {
  if (!group)
    return;
  // Runs backwards so that removing a link does not shift those still to be visited. The item is
  // fetched first, as it is reached through the link; with freeItems false it stays in the bar for
  // reuse.
  for (int i = group->LinkCount() - 1; i >= 0; --i) {
    TNavBarItem *item = group->Links(i)->Item();
    group->RemoveLink(i);
    if (freeItems)
      FNavBar->RemoveItem(item);
  }
}

// Returns the number of visible items and hides the group when there are none. An item without an
// action keeps its own visibility and still counts: one disabled action, one enabled and visible
// action, and one visible plain item give 2.
int TfmBaseChildWithNavBar::UpdateNavBarGroupLinks(TNavBarGroup *group, bool refreshCaptions) {
  if (!group)
    return 0;
  int shown = 0;
  for (int i = group->LinkCount() - 1; i >= 0; --i) {
    TNavBarItem *item = group->Links(i)->Item();
    if (QAction *action = item->Action()) {
      item->SetVisible(action->isVisible() && action->isEnabled());
      if (refreshCaptions) {
        const QString caption = ShellHooks().MakeCaptionFromName
                                    ? ShellHooks().MakeCaptionFromName(action->text())
                                    : action->text();
        if (item->Caption() != caption)
          item->SetCaption(caption);
      }
    }
    if (item->Visible())
      ++shown;
  }
  group->SetVisible(shown > 0);
  return shown;
}

// Applies the same caption rule as UpdateNavBarGroupLinks but leaves the visibility of items and
// group alone.
void TfmBaseChildWithNavBar::RefreshNavBarGroupCaptions(TNavBarGroup *group) {
  if (!group)
    return;
  for (int i = group->LinkCount() - 1; i >= 0; --i) {
    TNavBarItem *item = group->Links(i)->Item();
    if (QAction *action = item->Action()) {
      const QString caption = ShellHooks().MakeCaptionFromName
                                  ? ShellHooks().MakeCaptionFromName(action->text())
                                  : action->text();
      if (item->Caption() != caption)
        item->SetCaption(caption);
    }
  }
}

// Gives the height left for one group's content when the others keep theirs. With a bar 600 high,
// a caption of 24, two other groups of 120 and 80, a top margin of 8 and spacing of 10, 600 - 24 -
// 200 = 376, less 16 + 20 + 4, leaves 336. A minHeight of 400 would raise that to 400; with a
// minHeight of 0 the result can be negative in a crowded bar.
int TfmBaseChildWithNavBar::NavBarStretchGroupHeight(TNavBarGroup *group, int minHeight) const {
  const int count = FNavBar->GroupCount();
  if (count == 0)
    return 0;
  int height = FNavBar->height();
  for (int i = 0; i < count; ++i) {
    TNavBarGroup *g = FNavBar->Groups(i);
    height -= g == group ? FNavBar->GroupCaptionHeight() : FNavBar->GroupHeight(g);
  }
  height -= 2 * FNavBar->TopMargin() + FNavBar->GroupSpacing() * (count - 1) + 4;
  if (minHeight > 0 && height < minHeight)
    height = minHeight;
  return height;
}
