/*
 * Gives dialogs stored settings and a way to point the user at one option. Settings are restored
 * in FormCreate and saved in FormDestroy, under a key and section that derived dialogs can choose.
 * To point at an option, PrepareSplash starts a timer, whose tick passes FFocusedControl to
 * ShowFoundControl; this focuses the control, works out where the mark belongs and has
 * PlayFoundMark open a small animated window over it. That window runs on its own timer and
 * deletes itself at the end.
 */
#include "shell/DialogF.h"

#include "foundation/forms/FormPlacement.h"
#include "foundation/forms/krDialogs.h"
#include "foundation/localization/MessageStrings.h"
#include "platform/ui/ImageList.h"
#include "platform/ui/PageControl.h"
#include "shell/ShellHooks.h"

#include <QAbstractItemView>
#include <QCheckBox>
#include <QGroupBox>
#include <QLabel>
#include <QListWidget>
#include <QPainter>
#include <QPushButton>
#include <QRadioButton>
#include <QToolButton>

// Gives the mark's top left corner relative to the control; negative values place it partly
// outside. For a 100 by 20 control and a 34 by 34 image, fmkCentered gives (50 - 17, 10 - 17) =
// (33, -7), while fmkLeftEdge gives x = 8 - 17 = -9. Only fmkAtItem uses the item's position.
QPoint FoundMarkOffset(TFoundMarkKind kind, QSize control, QSize image, QPoint item) {
  const int w = image.width();
  const int h = image.height();
  switch (kind) {
  case fmkLeftOf:
    return QPoint(-w, control.height() / 2 - h / 2);
  case fmkCentered:
    return QPoint(control.width() / 2 - w / 2, control.height() / 2 - h / 2);
  case fmkLeftEdge:
    return QPoint(8 - w / 2, control.height() / 2 - h / 2);
  case fmkAtItem:
    return QPoint(item.x() - w / 2 + 5, item.y() - h / 2 + 10);
  }
  return QPoint();
}

// The mark is a top-level window without a parent, so it can reach beyond the dialog's edge. The
// attributes keep it from taking clicks or activation away from the dialog, and closing it deletes
// it.
TFoundMarkAnimation::TFoundMarkAnimation(const QList<QPixmap> &frames, const QPoint &globalPos)
    : QWidget(nullptr, Qt::ToolTip | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint),
      FFrames(frames) {
  setAttribute(Qt::WA_TranslucentBackground);
  setAttribute(Qt::WA_TransparentForMouseEvents);
  setAttribute(Qt::WA_ShowWithoutActivating);
  setAttribute(Qt::WA_DeleteOnClose);
  setFocusPolicy(Qt::NoFocus);
  QSize size(34, 34);
  if (!frames.isEmpty() && !frames.first().isNull())
    size = frames.first().size();
  setFixedSize(size);
  move(globalPos);
  FTimer.setInterval(100);
  connect(&FTimer, &QTimer::timeout, this, [this] { Step(); });
}

// Indexes into the frames, swinging from 0 to 3 and back. Twelve entries at 100 ms each make the
// mark last about 1.2 seconds.
const QList<int> &TFoundMarkAnimation::FrameOrder() {
  static const QList<int> order = {0, 1, 2, 3, 2, 1, 0, 1, 2, 3, 2, 1};
  return order;
}

int TFoundMarkAnimation::CurrentFrame() const {
  return FStep >= 0 && FStep < FrameOrder().size() ? FrameOrder().at(FStep) : -1;
}

void TFoundMarkAnimation::Start() {
  FStep = 0;
  show();
  update();
  FTimer.start();
}

// Moves on by one entry and answers whether the animation goes on. At the last entry (FStep 11 of
// 12) it ends instead.
bool TFoundMarkAnimation::Step() {
  if (FStep + 1 >= FrameOrder().size()) {
    FTimer.stop();
    // One past the last entry makes CurrentFrame answer -1, so a late paint draws nothing.
    FStep = static_cast<int>(FrameOrder().size());
    hide(); // the screen shows what was under the mark
    Q_EMIT Finished();
    close();
    return false;
  }
  ++FStep;
  update();
  return true;
}

void TFoundMarkAnimation::paintEvent(QPaintEvent *) {
  const int frame = CurrentFrame();
  if (frame < 0 || frame >= FFrames.size())
    return;
  QPainter p(this);
  // Source mode writes the transparent pixels themselves; blending them over the window would
  // leave its old contents in place. The frame is then blended normally.
  p.setCompositionMode(QPainter::CompositionMode_Source);
  p.fillRect(rect(), Qt::transparent);
  p.setCompositionMode(QPainter::CompositionMode_SourceOver);
  p.drawPixmap(0, 0, FFrames.at(frame));
}

TfmDialog::TfmDialog(QWidget *owner)
    : TBaseForm(owner), FFormStorage(new TFormStorage(this)), FSplashTimer(new QTimer(this)) {
  FFormStorage->setObjectName(QStringLiteral("FormStorage"));
  FFormStorage->SetActive(false); // loaded and saved with the dialog's settings
  FFormStorage->SetUseRegistry(true);
  FFormStorage->SetVersion(2);
  FFormStorage->StoredValues()->AddValue(QStringLiteral("WinState"));
  FSplashTimer->setObjectName(QStringLiteral("SplashTimer"));
  FSplashTimer->setInterval(700);
  connect(FSplashTimer, &QTimer::timeout, this, &TfmDialog::SplashTimerTimer);
}

void TfmDialog::reject() {
  done(mrCancel);
}

QString TfmDialog::GetSettingsKey() const {
  return ShellToolFormsKey();
}

// An empty section, the default, means that the dialog's placement is neither restored nor saved;
// a derived dialog returns a name to have it kept.
QString TfmDialog::GetSettingsSection(int) const {
  return QString();
}

// Loads the four pictures FIND1 to FIND4, in the order that FrameOrder's indexes 0 to 3 expect.
void TfmDialog::FormCreate() {
  TBaseForm::FormCreate();
  LoadSettings();
  FFocusedGroupIndex = -1;
  FFindImages.clear();
  for (int i = 1; i <= 4; ++i)
    FFindImages.append(LoadResourcePixmap(QStringLiteral("FIND%1").arg(i), QSize(34, 34)));
}

void TfmDialog::FormDestroy() {
  TBaseForm::FormDestroy();
  SaveSettings();
  FFindImages.clear();
}

void TfmDialog::DoLoadSettings() {
  TBaseForm::DoLoadSettings();
  const QString section = GetSettingsSection(0);
  // The storage must know its key and section before it restores anything. Both are set again
  // before saving, since the getters are virtual and may answer differently by then.
  FFormStorage->SetIniFileName(GetSettingsKey());
  FFormStorage->SetIniSection(section);
  if (!section.isEmpty())
    FFormStorage->RestoreFormPlacement();
  else
    FFormStorage->RestoreWOPlacement();
}

void TfmDialog::DoSaveSettings() {
  TBaseForm::DoSaveSettings();
  const QString section = GetSettingsSection(0);
  FFormStorage->SetIniFileName(GetSettingsKey());
  FFormStorage->SetIniSection(section);
  if (!section.isEmpty())
    FFormStorage->SaveFormPlacement();
  else
    FFormStorage->SaveWOPlacement();
}

// A call while the timer runs doesn't restart the 700 ms. The control is read when the timer
// fires, so FFocusedControl may still change until then.
void TfmDialog::PrepareSplash() {
  if (!FSplashTimer->isActive())
    FSplashTimer->start();
}

void TfmDialog::SplashTimerTimer() {
  // The timer repeats by default; stopping it first gives one mark per PrepareSplash, also while
  // the message in ShowFoundControl is open.
  FSplashTimer->stop();
  ShowFoundControl(FFocusedControl);
}

namespace {
// The check boxes or radio buttons of a group box, in order.
template <class T> QList<T *> GroupButtons(QWidget *group) {
  // Only direct children count, so buttons of a nested group don't shift the item index.
  return group->findChildren<T *>(QString(), Qt::FindDirectChildrenOnly);
}
} // namespace

void TfmDialog::ShowFoundControl(QWidget *control) {
  if (!control)
    return;
  // On a page whose tab is hidden the option is hidden as well.
  for (QWidget *w = control->parentWidget(); w && w != this; w = w->parentWidget())
    if (auto *page = qobject_cast<TTabSheet *>(w); page && !page->TabVisible())
      control->hide();
  // isHidden is true for a control hidden itself, not for one that is merely on a page not in
  // front, so an option on another page isn't reported as unsupported.
  if (control->isHidden()) {
    FSplashTimer->stop();
    ShowInfoMessage(GetMessageString(QStringLiteral("sOptionNotSupported"),
                                     QStringLiteral("The option is not supported on this "
                                                    "server/database version.")));
    return;
  }
  TFoundMarkKind kind = fmkLeftEdge;
  int top = 0, left = 0;
  // A label gets the mark to its left and no focus.
  if (qobject_cast<QLabel *>(control)) {
    kind = fmkLeftOf;
  } else {
    if (qobject_cast<QPushButton *>(control) || qobject_cast<QToolButton *>(control) ||
        qobject_cast<QGroupBox *>(control) || qobject_cast<QAbstractItemView *>(control))
      kind = fmkCentered;
    // A frame that hands its focus to a control of its own is focused
    // through it.
    QWidget *target = control;
    while (target->focusProxy())
      target = target->focusProxy();
    // A disabled control, a radio button or one that accepts no focus is still marked, but the
    // focus stays where it was.
    if (!qobject_cast<QRadioButton *>(control) && target->focusPolicy() != Qt::NoFocus &&
        control->isEnabled())
      control->setFocus();
    // A negative index means that the control as a whole was found; otherwise it is the zero-based
    // item within a group box or list.
    if (FFocusedGroupIndex >= 0) {
      if (qobject_cast<QGroupBox *>(control)) {
        QList<QAbstractButton *> items;
        for (QCheckBox *b : GroupButtons<QCheckBox>(control))
          items.append(b);
        // Radio buttons are looked at only when the group has no check boxes, so in a mixed group
        // the index counts check boxes alone.
        if (items.isEmpty())
          for (QRadioButton *b : GroupButtons<QRadioButton>(control))
            items.append(b);
        // An index beyond the last item leaves the mark centred on the whole group box.
        if (FFocusedGroupIndex < items.size()) {
          QAbstractButton *item = items.at(FFocusedGroupIndex);
          item->setFocus();
          kind = fmkAtItem;
          left = item->x();
          top = item->y();
        }
      } else if (auto *list = qobject_cast<QListWidget *>(control)) {
        if (FFocusedGroupIndex < list->count())
          list->setCurrentRow(FFocusedGroupIndex);
        kind = fmkCentered;
      }
    }
  }
  PlayFoundMark(control, kind, top, left);
}

void TfmDialog::PlayFoundMark(QWidget *control, TFoundMarkKind kind, int top, int left) {
  if (!control || FFindImages.isEmpty())
    return;
  // The fallback size equals the one TFoundMarkAnimation takes for a null first frame, so offset
  // and window agree.
  const QSize image = FFindImages.first().isNull() ? QSize(34, 34) : FFindImages.first().size();
  const QPoint offset = FoundMarkOffset(kind, control->size(), image, QPoint(left, top));
  // An earlier mark still playing is closed first, so this dialog shows one at a time.
  if (FFoundMark)
    FFoundMark->close();
  FFoundMark = new TFoundMarkAnimation(FFindImages, control->mapToGlobal(offset));
  FFoundMark->Start();
}
