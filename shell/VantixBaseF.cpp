/*
 * Gives the program's windows a shared life cycle, localization, key handling and action updates.
 * The constructor registers the window in LiveForms and sets up its localizer; the work that needs
 * the derived class waits for AfterConstruction, and FConstructed keeps keys and updates away
 * until then. An application-wide event filter offers each key press to the window around the
 * widget, then to the windows outside it, while a timer runs the update handlers. Free and
 * deleteLater both pass through RunDestroyHandlers, so FormDestroy runs once while the derived
 * object is still whole.
 */
#include "shell/VantixBaseF.h"

#include "foundation/forms/QWidgetLocalizer.h"
#include "foundation/localization/MessageStrings.h"
#include "foundation/localization/QCustomLanguageSource.h"
#include "platform/ui/MdiArea.h"
#include "platform/ui/UiStrings.h"
#include "shell/ActionList.h"
#include "shell/RadioGroupFocus.h"
#include "shell/ShellHooks.h"

#include <QApplication>
#include <QKeyEvent>
#include <QMdiSubWindow>
#include <QPointer>
#include <QShortcutEvent>
#include <QTimer>

namespace {

// The windows alive now, for the key preview and the action updates.
QList<TVantixBaseForm *> &LiveForms() {
  static QList<TVantixBaseForm *> forms;
  return forms;
}

// The nearest widget that holds an action (its frame, window or list's
// owner).
QWidget *ActionOwner(const QAction *Action) {
  // An action's parent may be a plain object such as an action list, so the walk goes up until it
  // meets a widget.
  for (QObject *o = Action->parent(); o; o = o->parent())
    if (o->isWidgetType())
      return static_cast<QWidget *>(o);
  return nullptr;
}

// A key that two commands of the window hold (a key the user gave an
// editor command that the window has as well) ran neither. The command
// of the innermost frame or window around the focus runs it, the outer
// one elsewhere; commands held at the same depth still run none.
bool RunInnermostOfAmbiguousKey(const QShortcutEvent *Event) {
  QWidget *focus = QApplication::focusWidget();
  if (!focus)
    return false;
  QAction *innermost = nullptr;
  int deepest = -1;
  bool tie = false;
  for (QAction *a : focus->window()->findChildren<QAction *>()) {
    if (!a->isEnabled() || !a->shortcuts().contains(Event->key()))
      continue;
    // An owner qualifies if it is the focused widget or encloses it, so commands of a neighbouring
    // frame do not compete.
    QWidget *owner = ActionOwner(a);
    if (!owner || (owner != focus && !owner->isAncestorOf(focus)) || !owner->isVisible())
      continue;
    // Depth counts the parents up to the root. A command on the window has depth 1 and one on a
    // frame directly inside it 2, so the frame's command wins.
    int depth = 0;
    for (QWidget *w = owner; w; w = w->parentWidget())
      ++depth;
    if (depth > deepest) {
      innermost = a;
      deepest = depth;
      // A tie found further out no longer matters once a deeper command turns up.
      tie = false;
    } else if (depth == deepest && a != innermost) {
      tie = true;
    }
  }
  if (!innermost || tie)
    return false;
  innermost->trigger();
  return true;
}

// Gives the innermost window of a widget the first look at each key.
class TKeyPreviewFilter : public QObject {
public:
  // Sees the events of all objects in the main thread, hence the type checks before the casts.
  // Returning true ends the delivery of the event, while false lets it go on as usual.
  bool eventFilter(QObject *watched, QEvent *event) override {
    if (event->type() == QEvent::Shortcut && static_cast<QShortcutEvent *>(event)->isAmbiguous())
      return RunInnermostOfAmbiguousKey(static_cast<QShortcutEvent *>(event));
    if (event->type() != QEvent::KeyPress || !watched->isWidgetType())
      return false;
    auto *key = static_cast<QKeyEvent *>(event);
    TVantixBaseForm *form = TVantixBaseForm::FormOf(static_cast<QWidget *>(watched));
    if (!form)
      return false;
    if (form->PreviewKeyPress(key))
      return true;
    // A key no command inside took: the innermost window around the focus
    // that holds it runs it, up to the top-level window.
    for (TVantixBaseForm *f = form; f;
         f = f->isWindow() ? nullptr : TVantixBaseForm::FormOf(f->parentWidget()))
      if (QAction *action = f->Constructed() ? f->PreviewKeyAction(key) : nullptr) {
        // The action may close the window, so nothing of it is touched after this call.
        action->trigger();
        return true;
      }
    return false;
  }
};

// Runs the action update handlers of the visible windows, as the idle
// updates of actions did.
class TActionUpdater : public QObject {
public:
  TActionUpdater() {
    FTimer.setInterval(150);
    connect(&FTimer, &QTimer::timeout, this, [] {
      // Handlers may open or close windows, so the loop runs over a copy. Each pointer is looked
      // up in the live list before it is used, since an earlier handler may have deleted that
      // window.
      const QList<TVantixBaseForm *> forms = LiveForms();
      for (TVantixBaseForm *form : forms)
        if (LiveForms().contains(form) && form->isVisible() && form->Constructed())
          form->UpdateActions();
    });
    FTimer.start();
  }

private:
  QTimer FTimer;
};

// Called by each window's constructor but does its work once. Without an application object it
// returns before setting the flag, so a later call can still install the helpers.
void InstallProcessHelpers() {
  static bool installed = false;
  if (installed || !QCoreApplication::instance())
    return;
  installed = true;
  InstallWidgetPropertyAccessor();
  SetUiTextHook(&LocalizeMessage);
  qApp->installEventFilter(new TKeyPreviewFilter);
  InstallRadioGroupTabFocus();
  new TActionUpdater;
}

} // namespace

void TWindowLocalizer::Localize() {
  if (!Source())
    TQFormLocalizer::Localize();
}

QStringList WindowLocalizerPropNames() {
  return {QStringLiteral("Caption"),
          QStringLiteral("Hint"),
          QStringLiteral("Text"),
          QStringLiteral("Lines"),
          QStringLiteral("Items"),
          QStringLiteral("Strings"),
          QStringLiteral("Title"),
          QStringLiteral("LeftCaption"),
          QStringLiteral("RightCaption"),
          QStringLiteral("ButtonCaptions"),
          QStringLiteral("Filter"),
          QStringLiteral("Tabs"),
          QStringLiteral("Properties.Caption"),
          QStringLiteral("Properties.Items.Strings"),
          QStringLiteral("Properties.Items.Caption"),
          QStringLiteral("Caption.Text"),
          QStringLiteral("Bands.Caption.Text"),
          QStringLiteral("Comments"),
          QStringLiteral("Description")};
}

QStringList LocalizerDependencies() {
  return {QStringLiteral("Caption=Action.Caption"), QStringLiteral("Hint=Action.Hint")};
}

TVantixBaseForm::TVantixBaseForm(QWidget *owner)
    : QDialog(owner), FFromCreateForm(TConstructionScope<TVantixBaseForm>::Active()) {
  // Virtual calls made in this constructor would not reach the derived class, so FormCreate is
  // left to AfterConstruction. FFromCreateForm remembers whether a construction scope was active;
  // if not, the first show makes that call.
  InstallProcessHelpers();
  LiveForms().append(this);
  FLocalizer = new TWindowLocalizer(this);
  FLocalizer->setObjectName(QStringLiteral("Localizer"));
  FLocalizer->SetPropNames(WindowLocalizerPropNames());
  FLocalizer->SetDependencies(LocalizerDependencies());
  FLocalizer->OnLanguageChanging = [this](QObject *, int index, bool &allow) {
    LocalizerLanguageChanging(index, allow);
  };
  FLocalizer->OnLanguageChanged = [this](QObject *) { LocalizerLanguageChanged(); };

  FBaseActions = new TActionList(this, QStringLiteral("BaseActions"));
  FaLocalize = FBaseActions->AddAction(QStringLiteral("aLocalize"), QStringLiteral("Localize"),
                                       QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_L));
  FaReloadLocalization = FBaseActions->AddAction(QStringLiteral("aReloadLocalization"),
                                                 QStringLiteral("Reload Localization"),
                                                 QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_F12));
  connect(FaReloadLocalization, &QAction::triggered, this,
          &TVantixBaseForm::aReloadLocalizationExecute);
  // Every window has these two: the one the focus is in runs them.
  KeyByPreview(FaLocalize);
  KeyByPreview(FaReloadLocalization);
}

TVantixBaseForm::~TVantixBaseForm() {
  // From here on the key filter and the updater pass this window over. The localizer callbacks
  // capture this window and are cut for the same reason. FormDestroy is not called here, as the
  // derived part is already gone.
  LiveForms().removeOne(this);
  FLocalizer->OnLanguageChanging = nullptr;
  FLocalizer->OnLanguageChanged = nullptr;
}

// Starts with the widget itself and goes outward. A window no longer in LiveForms is skipped and
// the search continues with its parents.
TVantixBaseForm *TVantixBaseForm::FormOf(QWidget *widget) {
  for (QWidget *w = widget; w; w = w->parentWidget())
    if (auto *form = qobject_cast<TVantixBaseForm *>(w); form && LiveForms().contains(form))
      return form;
  return nullptr;
}

void TVantixBaseForm::AfterConstruction() {
  if (FConstructed)
    return;
  // Set before the handlers run, so a FormCreate that shows the window does not start them a
  // second time.
  FConstructed = true;
  DoAfterConstruction();
}

void TVantixBaseForm::DoAfterConstruction() {
  // Reading the form's resource bound the localizer to the language source,
  // which localized the window when a language was active.
  FLocalizer->SetSource(ShellLanguageSource());
  // Runs after the language source is set, so code in FormCreate works with the localizer already
  // bound.
  FormCreate();
}

void TVantixBaseForm::FormCreate() {
  SetHelpContext();
}

void TVantixBaseForm::SetHelpContext() {
  FHelpContext = 0;
}

void TVantixBaseForm::RunDestroyHandlers() {
  if (FDestroyHandled)
    return;
  FDestroyHandled = true;
  // A window that never got through AfterConstruction had no FormCreate, so it gets no FormDestroy
  // either.
  if (FConstructed)
    FormDestroy();
}

void TVantixBaseForm::Free() {
  RunDestroyHandlers();
  delete this;
}

bool TVantixBaseForm::event(QEvent *event) {
  // deleteLater arrives as this event, and QDialog::event below deletes the object. This is the
  // last moment at which FormDestroy can still reach the derived class.
  if (event->type() == QEvent::DeferredDelete)
    RunDestroyHandlers();
  return QDialog::event(event);
}

void TVantixBaseForm::showEvent(QShowEvent *event) {
  if (!FFromCreateForm)
    AfterConstruction();
  QDialog::showEvent(event);
  // Spontaneous show events come from the window system, for example when a minimized window is
  // restored. FormShow is kept for shows made by the program.
  if (!event->spontaneous())
    FormShow();
}

// Each kind is one bit of an 8-bit set: kind 3 sets 1 << 3 = 8. Kinds outside 0 to 7 are ignored,
// and IsFormProcess answers false for them.
void TVantixBaseForm::AddFormProcess(int kind) {
  if (kind >= 0 && kind <= 7)
    FFormProcess |= quint8(1u << kind);
}

void TVantixBaseForm::RemoveFormProcess(int kind) {
  if (kind >= 0 && kind <= 7)
    FFormProcess &= quint8(~(1u << kind));
}

bool TVantixBaseForm::IsFormProcess(int kind) const {
  return kind >= 0 && kind <= 7 && (FFormProcess & (1u << kind));
}

QString TVantixBaseForm::GetLocalizationName() const {
  // Drops the first letter of the runtime class name, so TVantixBaseForm gives "VantixBaseForm". A
  // derived class without Q_OBJECT would report the name of its base.
  return QString::fromLatin1(metaObject()->className()).mid(1);
}

void TVantixBaseForm::ApplyLocalization() {
  FLocalizing = true;
  try {
    FLocalizer->LocalizeAs(GetLocalizationName());
  } catch (...) {
    FLocalizing = false;
    throw;
  }
  FLocalizing = false;
}

// Lowers the minimum size but does not raise it. A minimum of 800 x 600 called with 640 and 700
// becomes 640 x 600.
void TVantixBaseForm::LowerMinConstraints(int width, int height) {
  QSize min = minimumSize();
  if (min.height() > height)
    min.setHeight(height);
  if (min.width() > width)
    min.setWidth(width);
  if (min != minimumSize())
    setMinimumSize(min);
}

void TVantixBaseForm::LocalizerLanguageChanging(int, bool &allow) {
  // False except while LocalizerLanguageChanged has its own LocalizeAs call under way.
  allow = FLangAllowChange;
}

void TVantixBaseForm::LocalizerLanguageChanged() {
  // The flag also stops recursion: a nested call during LocalizeAs finds it set and goes straight
  // to the caption. It is reset on an exception too, or later changes would be let through.
  if (!FLangAllowChange) {
    FLangAllowChange = true;
    try {
      FLocalizer->LocalizeAs(GetLocalizationName());
    } catch (...) {
      FLangAllowChange = false;
      throw;
    }
    FLangAllowChange = false;
  }
  // Comes last, because localizing may have replaced the caption.
  FormatCaption();
}

void TVantixBaseForm::aReloadLocalizationExecute() {
  FLocalizing = true;
  try {
    ReloadLocalization();
  } catch (...) {
    FLocalizing = false;
    throw;
  }
  FLocalizing = false;
}

// Closes from the event loop, so a key or button handler of this window can finish first. If the
// window is gone by then, nothing happens.
void TVantixBaseForm::PostClose() {
  QPointer<TVantixBaseForm> self(this);
  QMetaObject::invokeMethod(
      this,
      [self] {
        if (self)
          self->CloseForm();
      },
      Qt::QueuedConnection);
}

void TVantixBaseForm::CloseForm() {
  // In an MDI area the surrounding subwindow is closed, not just the form inside it.
  if (QMdiSubWindow *sub = MdiSubWindowOf(this))
    sub->close();
  else
    close();
}

void TVantixBaseForm::UpdateActions() {
  if (FConstructed)
    DoUpdateActions();
}

void TVantixBaseForm::DoUpdateActions() {
  BaseActionsUpdate();
}

bool TVantixBaseForm::PreviewKeyPress(QKeyEvent *event) {
  return FConstructed && FormKeyDown(event);
}

void TVantixBaseForm::KeyByPreview(QAction *action, bool narrow) {
  if (!action)
    return;
  // With the narrow context Qt fires the shortcut itself only when the action's own widget has the
  // focus. Elsewhere the key arrives as a key press and the preview filter finds the action.
  if (narrow)
    action->setShortcutContext(Qt::WidgetShortcut);
  if (!FKeyByPreview.contains(action))
    FKeyByPreview.append(action);
}

QAction *TVantixBaseForm::PreviewKeyAction(const QKeyEvent *event) const {
  // The keypad flag is removed so that a keypad key matches a shortcut defined without it.
  // Disabled and hidden actions do not match, which lets an outer window take the key. Among
  // several matches the first one registered wins.
  const QKeySequence key(
      QKeyCombination(event->modifiers() & ~Qt::KeypadModifier, Qt::Key(event->key())));
  for (const QPointer<QAction> &action : FKeyByPreview)
    if (action && action->isEnabled() && action->isVisible() && action->shortcuts().contains(key))
      return action;
  return nullptr;
}

bool TVantixBaseForm::FormKeyDown(QKeyEvent *event) {
  const Qt::KeyboardModifiers mods = event->modifiers() & (Qt::ControlModifier | Qt::ShiftModifier |
                                                           Qt::AltModifier | Qt::MetaModifier);
  // The modifiers must be exactly Ctrl, so Ctrl+Shift+W passes through. The main window is
  // excluded, and the posted close lets the key event end before the window goes.
  if (event->key() == Qt::Key_W && mods == Qt::ControlModifier && this != ShellMainWindow() &&
      CanCloseByShortCut()) {
    PostClose();
    return true;
  }
  return false;
}
