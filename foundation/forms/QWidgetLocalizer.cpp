/*
 * Maps the property names of language files to the texts of Qt widgets and actions. Reading and
 * writing both skip hidden edits, then try the single-text properties, then the lists, and hand
 * whatever is left to the base accessor. Lists travel as one comma text. Once installed as the
 * default accessor, the class does its work through the virtual methods of its base.
 */
#include "foundation/forms/QWidgetLocalizer.h"

#include "foundation/localization/QLocalizeUtils.h"

#include <QAbstractButton>
#include <QAction>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QPlainTextEdit>
#include <QTabBar>
#include <QTabWidget>
#include <QToolButton>

namespace {
// Property names match without regard to case.
bool Is(const QString &path, const char *name) {
  return path.compare(QLatin1String(name), Qt::CaseInsensitive) == 0;
}

// Item texts of the list widgets, or false for another object.
bool ReadItems(QObject *obj, QStringList &items) {
  if (auto *combo = qobject_cast<QComboBox *>(obj)) {
    for (int i = 0; i < combo->count(); ++i)
      items << combo->itemText(i);
    return true;
  }
  if (auto *list = qobject_cast<QListWidget *>(obj)) {
    for (int i = 0; i < list->count(); ++i)
      items << list->item(i)->text();
    return true;
  }
  return false;
}

// Sets the texts of the items there are; never adds or removes items, so the
// data behind them stays.
bool WriteItems(QObject *obj, const QStringList &items) {
  if (auto *combo = qobject_cast<QComboBox *>(obj)) {
    // The shorter of the two lists sets the limit: three texts for five entries change the first
    // three and leave the last two.
    for (int i = 0; i < combo->count() && i < items.size(); ++i)
      combo->setItemText(i, items.at(i));
    return true;
  }
  if (auto *list = qobject_cast<QListWidget *>(obj)) {
    for (int i = 0; i < list->count() && i < items.size(); ++i)
      list->item(i)->setText(items.at(i));
    return true;
  }
  return false;
}

// Accepts a tab widget or a bare tab bar; anything else gives nullptr, which sends the caller on
// to the base accessor.
QTabBar *TabBarOf(QObject *obj) {
  if (auto *tabs = qobject_cast<QTabWidget *>(obj))
    return tabs->tabBar();
  return qobject_cast<QTabBar *>(obj);
}

// The text property behind "Caption", "Hint" and "Text" of a widget or
// action: a getter and setter pair, or none.
struct TextProperty {
  // Both are set or both are empty, so testing one is enough. They capture the plain object
  // pointer and must not outlive the object.
  std::function<QString()> get;
  std::function<void(const QString &)> set;
};

// The casts run from special to general, and the first that fits wins: a tool button with a
// default action comes before the other buttons, and the plain widget comes last because menus,
// buttons, labels and group boxes are widgets too. An unknown name or unsuitable object gives an
// empty pair.
TextProperty TextOf(QObject *obj, const QString &path) {
  if (Is(path, "Caption")) {
    if (auto *a = qobject_cast<QAction *>(obj))
      return {[a] { return a->text(); }, [a](const QString &v) { a->setText(v); }};
    // A tool button showing its action shows the action's caption.
    if (auto *t = qobject_cast<QToolButton *>(obj); t && t->defaultAction())
      return {[t] {
                QAction *a = t->defaultAction();
                // Qt copies the action's icon text to the button, and that text lacks the mnemonic
                // and the dots. For an action "&Open..." the button shows "Open", and the getter
                // returns "&Open...". A button whose text was set separately returns its own.
                return t->text() == a->iconText() ? a->text() : t->text();
              },
              [t](const QString &v) { t->setText(v); }};
    if (auto *m = qobject_cast<QMenu *>(obj))
      return {[m] { return m->title(); }, [m](const QString &v) { m->setTitle(v); }};
    if (auto *b = qobject_cast<QAbstractButton *>(obj))
      return {[b] { return b->text(); }, [b](const QString &v) { b->setText(v); }};
    if (auto *l = qobject_cast<QLabel *>(obj))
      return {[l] { return l->text(); }, [l](const QString &v) { l->setText(v); }};
    if (auto *g = qobject_cast<QGroupBox *>(obj))
      return {[g] { return g->title(); }, [g](const QString &v) { g->setTitle(v); }};
    // Windows, dock windows and forms shown inside other windows: the title
    // (unless the widget publishes a caption of its own).
    if (auto *w = qobject_cast<QWidget *>(obj);
        w && w->metaObject()->indexOfProperty("Caption") < 0)
      return {[w] { return w->windowTitle(); }, [w](const QString &v) { w->setWindowTitle(v); }};
  } else if (Is(path, "Hint")) {
    // An action's hint is its status text; its tool tip follows its caption.
    if (auto *a = qobject_cast<QAction *>(obj))
      return {[a] { return a->statusTip(); }, [a](const QString &v) { a->setStatusTip(v); }};
    if (auto *w = qobject_cast<QWidget *>(obj))
      return {[w] { return w->toolTip(); }, [w](const QString &v) { w->setToolTip(v); }};
  } else if (Is(path, "Text")) {
    if (auto *e = qobject_cast<QLineEdit *>(obj))
      return {[e] { return e->text(); }, [e](const QString &v) { e->setText(v); }};
  }
  return {};
}
} // namespace

// Every echo mode but the normal one counts as hidden, also the one that shows text only while it
// is being edited. Other objects are left to the base class.
bool TQWidgetPropertyAccessor::IsHidden(QObject *obj) {
  if (auto *edit = qobject_cast<QLineEdit *>(obj))
    return edit->echoMode() != QLineEdit::Normal;
  return TQPropertyAccessor::IsHidden(obj);
}

// A tool button without a default action gives nullptr here, and the base class is not asked.
QObject *TQWidgetPropertyAccessor::ObjectProperty(QObject *obj, const QString &name) {
  if (Is(name, "Action"))
    if (auto *button = qobject_cast<QToolButton *>(obj))
      return button->defaultAction();
  return TQPropertyAccessor::ObjectProperty(obj, name);
}

// The value is cleared first, so a hidden object leaves it empty. A true result means the property
// exists, even if its text is empty.
bool TQWidgetPropertyAccessor::ReadText(QObject *obj, const QString &path, QString &value) {
  value.clear();
  if (IsHidden(obj))
    return false;
  const TextProperty text = TextOf(obj, path);
  if (text.get) {
    value = text.get();
    return true;
  }
  QStringList items;
  // ReadItems adds nothing when it fails, so the same list can be filled by the tabs further down.
  if (Is(path, "Items") && ReadItems(obj, items)) {
    value = StringsToCommaText(items);
    return true;
  }
  if (Is(path, "Lines"))
    if (auto *memo = qobject_cast<QPlainTextEdit *>(obj)) {
      const QString plain = memo->toPlainText();
      // Splitting an empty text would give a list of one empty line, so an empty memo skips it and
      // keeps the value empty.
      if (!plain.isEmpty())
        value = StringsToCommaText(plain.split(QLatin1Char('\n')));
      return true;
    }
  if (Is(path, "Tabs"))
    if (QTabBar *bar = TabBarOf(obj)) {
      for (int i = 0; i < bar->count(); ++i)
        items << bar->tabText(i);
      value = StringsToCommaText(items);
      return true;
    }
  return TQPropertyAccessor::ReadText(obj, path, value);
}

void TQWidgetPropertyAccessor::WriteText(QObject *obj, const QString &path, const QString &value,
                                         bool saveEmpty) {
  if (IsHidden(obj))
    return;
  const TextProperty text = TextOf(obj, path);
  if (text.set) {
    // A text that is empty now stays empty unless the caller asks for such texts to be filled.
    // Lists handled below do not look at saveEmpty.
    if (text.get().isEmpty() && !saveEmpty)
      return;
    text.set(value);
    return;
  }
  const QStringList items = CommaTextToStrings(NormalizeCommaList(value));
  if (Is(path, "Items") && WriteItems(obj, items))
    return;
  if (Is(path, "Lines"))
    if (auto *memo = qobject_cast<QPlainTextEdit *>(obj)) {
      // A memo has its whole text replaced, so its line count may change, unlike that of items and
      // tabs.
      memo->setPlainText(items.join(QLatin1Char('\n')));
      return;
    }
  if (Is(path, "Tabs"))
    if (QTabBar *bar = TabBarOf(obj)) {
      for (int i = 0; i < bar->count() && i < items.size(); ++i)
        bar->setTabText(i, items.at(i));
      return;
    }
  TQPropertyAccessor::WriteText(obj, path, value, saveEmpty);
}

void TQWidgetPropertyAccessor::ApplyFonts(QObject *obj, quint8 charSet, TQBiDiMode biDiMode) {
  // Qt fonts cover every script, so only the reading order applies here.
  if (auto *w = qobject_cast<QWidget *>(obj))
    w->setLayoutDirection(biDiMode == bdLeftToRight ? Qt::LeftToRight : Qt::RightToLeft);
  // The character set is not used for widgets here, only passed on. A direction set on a widget
  // also reaches those children that have none of their own.
  TQPropertyAccessor::ApplyFonts(obj, charSet, biDiMode);
}

void InstallWidgetPropertyAccessor() {
  // One shared instance serves the localizers; the class adds no fields of its own.
  SetDefaultPropertyAccessor(std::make_shared<TQWidgetPropertyAccessor>());
}
