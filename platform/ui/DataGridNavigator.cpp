#include "platform/ui/DataGridNavigator.h"

#include "platform/rtl/SysUtils.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QMetaObject>
#include <QToolButton>

#include <algorithm>

class TDataGridNavigator::TLink : public TDataLink {
public:
  explicit TLink(TDataGridNavigator *owner) : FOwner(owner) {}

protected:
  void ActiveChanged() override { FOwner->UpdateButtons(); }
  void EditingChanged() override { FOwner->UpdateButtons(); }
  void DataSetChanged() override { FOwner->UpdateButtons(); }
  void RecordChanged(TField *) override { FOwner->UpdateButtons(); }

private:
  TDataGridNavigator *FOwner;
};

namespace {

// Signs that need no pictures, each one the common fonts hold (DejaVu
// Sans among them), so that no button shows an empty box.
const char16_t *const Glyphs[nbButtonCount] = {
    u"\u21E4", u"\u00AB", u"\u25C0", u"\u25B6", u"\u00BB", u"\u21E5", u"+",      u"\u2295",
    u"\u2212", u"\u270E", u"\u2714", u"\u2716", u"\u21BB", u"\u2691", u"\u2690", u"\u25BD"};

// What each button does, as a screen reader reads it: the signs say
// nothing read aloud.
const char *const Names[nbButtonCount] = {"First",     "Prior Page",    "Prior",          "Next",
                                          "Next Page", "Last",          "Insert",         "Append",
                                          "Delete",    "Edit",          "Post",           "Cancel",
                                          "Refresh",   "Save Bookmark", "Go to Bookmark", "Filter"};

} // namespace

TDataGridNavigator::TDataGridNavigator(QWidget *parent)
    : QWidget(parent), FLink(std::make_unique<TLink>(this)) {
  auto *layout = new QHBoxLayout(this);
  layout->setContentsMargins(2, 1, 2, 1);
  layout->setSpacing(1);
  for (int i = 0; i < nbButtonCount; ++i) {
    auto *b = new QToolButton(this);
    b->setText(QString::fromUtf16(Glyphs[i]));
    b->setAccessibleName(QString::fromLatin1(Names[i]));
    b->setAutoRaise(true);
    b->setFocusPolicy(Qt::NoFocus);
    // Square buttons: sixteen of them stand on a bar beside other items.
    b->setFixedWidth(
        std::max(b->sizeHint().height(), b->fontMetrics().horizontalAdvance(b->text()) + 8));
    connect(b, &QToolButton::clicked, this, [this, i] { Click(i); });
    layout->addWidget(b);
    FButtons[i] = b;
  }
  setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
  // A press on a button that takes no focus gives the focus to the nearest
  // widget above it that takes it on a click (a workspace window's frame):
  // an open cell editor would end at the press, its row go into edit and
  // the button change state before the release. With the focused widget as
  // its proxy the navigator counts as focused, and the focus stays put.
  connect(qApp, &QApplication::focusChanged, this,
          [this](QWidget *, QWidget *now) { FollowFocus(now); });
  FollowFocus(QApplication::focusWidget());
  UpdateButtons();
}

void TDataGridNavigator::FollowFocus(QWidget *now) {
  if (!now || now == this || isAncestorOf(now))
    return;
  // Only a focus inside what a click would give the focus to is kept: a
  // click still brings another workspace window forward.
  QWidget *scope = parentWidget();
  while (scope && !scope->isWindow() && !(scope->focusPolicy() & Qt::ClickFocus))
    scope = scope->parentWidget();
  if (scope && (now == scope || scope->isAncestorOf(now)) && focusProxy() != now)
    setFocusProxy(now);
}

TDataGridNavigator::~TDataGridNavigator() {
  OnButtonClick = nullptr;
  OnRecordPlace = nullptr;
  OnEditPending = nullptr;
  OnError = nullptr;
  FLink->SetDataSource(nullptr);
}

TDataSource *TDataGridNavigator::DataSource() const {
  return FLink->DataSource();
}

void TDataGridNavigator::SetDataSource(TDataSource *source) {
  FLink->SetDataSource(source);
  UpdateButtons();
}

QToolButton *TDataGridNavigator::Button(int index) const {
  return index >= 0 && index < nbButtonCount ? FButtons[index] : nullptr;
}

void TDataGridNavigator::SetHint(int index, const QString &hint) {
  if (index < 0 || index >= nbButtonCount)
    return;
  FHints[index] = hint;
  ShowHint(index);
}

void TDataGridNavigator::ShowHint(int index) {
  QString tip = FShowHints ? FHints[index] : QString();
  if (!FUnavailable[index].isEmpty())
    tip = tip.isEmpty() ? FUnavailable[index] : tip + QLatin1Char('\n') + FUnavailable[index];
  FButtons[index]->setToolTip(tip);
  // The hint is read with the name also while the tool tips are off.
  QString description = FHints[index];
  if (!FUnavailable[index].isEmpty())
    description = description.isEmpty() ? FUnavailable[index]
                                        : description + QLatin1Char('\n') + FUnavailable[index];
  FButtons[index]->setAccessibleDescription(description);
}

void TDataGridNavigator::SetButtonUnavailable(int index, const QString &reason) {
  if (index < 0 || index >= nbButtonCount)
    return;
  FUnavailable[index] = reason;
  ShowHint(index);
  UpdateButtons();
}

void TDataGridNavigator::SetShowHints(bool value) {
  FShowHints = value;
  for (int i = 0; i < nbButtonCount; ++i)
    ShowHint(i);
}

void TDataGridNavigator::SetButtonVisible(int index, bool visible) {
  if (QToolButton *b = Button(index))
    b->setVisible(visible);
}

void TDataGridNavigator::UpdateButtons() {
  TDataSet *ds = FLink->DataSet();
  if (ds && ds->ControlsDisabled()) {
    // Row after row changes state while the controls are off (a paste, an
    // import): the buttons follow once, when they are on again (their data
    // change) or at the latest when the events are next processed.
    if (!FUpdatePending) {
      FUpdatePending = true;
      QMetaObject::invokeMethod(
          this,
          [this] {
            FUpdatePending = false;
            UpdateButtons();
          },
          Qt::QueuedConnection);
    }
    return;
  }
  FUpdatePending = false;
  const bool active = ds && ds->Active();
  const bool canModify = active && ds->CanModify();
  const bool editing = active && (ds->State() == dsEdit || ds->State() == dsInsert ||
                                  (canModify && OnEditPending && OnEditPending()));
  bool bof = true, eof = true;
  if (active && !(OnRecordPlace && OnRecordPlace(bof, eof))) {
    bof = ds->IsFirstRecord();
    eof = ds->IsLastRecord();
  }
  const bool empty = !active || ds->IsEmpty();
  const bool enabled[nbButtonCount] = {active && !bof,
                                       active && !bof,
                                       active && !bof,
                                       active && !eof,
                                       active && !eof,
                                       active && !eof,
                                       canModify,
                                       canModify,
                                       canModify && !empty,
                                       canModify && !editing && !empty,
                                       editing,
                                       editing,
                                       active && !editing,
                                       active && !empty,
                                       active && !FBookmark.isEmpty(),
                                       active};
  for (int i = 0; i < nbButtonCount; ++i)
    FButtons[i]->setEnabled(enabled[i] && FUnavailable[i].isEmpty());
}

void TDataGridNavigator::Click(int index) {
  if (index < 0 || index >= nbButtonCount || !FButtons[index]->isEnabled())
    return;
  if (OnButtonClick && OnButtonClick(index))
    return;
  TDataSet *ds = FLink->DataSet();
  if (!ds)
    return;
  try {
    Run(ds, index);
    if (OnButtonDone)
      OnButtonDone(index);
  } catch (const EAbort &) {
    // A silent abort: whoever refused the step has said why already (a post
    // the server refused is shown by the data set's error handler).
  } catch (...) {
    if (OnError)
      OnError(std::current_exception());
  }
  UpdateButtons();
}

void TDataGridNavigator::Run(TDataSet *ds, int index) {
  switch (index) {
  case nbFirst:
    ds->First();
    break;
  case nbPriorPage:
    ds->MoveBy(-FPageSize);
    break;
  case nbPrior:
    ds->Prior();
    break;
  case nbNext:
    ds->Next();
    break;
  case nbNextPage:
    ds->MoveBy(FPageSize);
    break;
  case nbLast:
    ds->Last();
    break;
  case nbInsert:
    ds->Insert();
    break;
  case nbAppend:
    ds->Append();
    break;
  case nbDelete:
    ds->Delete();
    break;
  case nbEdit:
    ds->Edit();
    break;
  case nbPost:
    ds->Post();
    break;
  case nbCancel:
    ds->Cancel();
    break;
  case nbRefresh:
    ds->Refresh();
    break;
  case nbSaveBookmark:
    FBookmark = ds->GetBookmark();
    break;
  case nbGotoBookmark:
    ds->GotoBookmark(FBookmark);
    break;
  default:
    break;
  }
}
