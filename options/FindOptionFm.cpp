/*
 * Indexes the texts shown on options dialogs, searches them as the user types and opens the dialog
 * that holds the picked hit. PrepareFinder has CollectFormOptions walk a dialog's widget tree into
 * TOptionFinder records. Typing starts FTimer, whose timeout turns matching texts into rows of the
 * result tree. MakeCurrent copies the current row into the frame's fields, and Search packs these
 * into FFoundOption for the target dialog. The index of the separate dialogs is static and shared
 * by the frames, so PrepareFinder has to run on a frame before its searches can find anything.
 */
#include "options/FindOptionFm.h"

#include "foundation/localization/MessageStrings.h"
#include "options/MyEditorOptionsF.h"
#include "options/MyOptionsF.h"
#include "options/ObjectTemplatesF.h"
#include "appcore/BaseServer.h"
#include "appcore/MyClassFactory.h"
#include "registration/BaseRegDBOptionsF.h"
#include "metadata/BaseMeta.h"
#include "shell/SelDictValueF.h"
#include "platform/ui/PageControl.h"
#include "shell/OkCancelFr.h"

#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPainter>
#include <QPushButton>
#include <QRadioButton>
#include <QStyledItemDelegate>
#include <QTimer>
#include <QToolButton>
#include <QTreeWidget>
#include <QVBoxLayout>

#include <functional>

namespace {

// CollectOptions uses the kind twice: to choose which texts FillComponentValues reads, and to
// decide whether to look inside the control. ckUnknown covers plain containers as well as edits
// and other controls without a caption of their own.
enum TControlKind {
  ckUnknown,
  ckRadioButton,
  ckRadioGroup,
  ckCheckBox,
  ckButton,
  ckLabel,
  ckCheckGroup,
  ckTreeList,
  ckList
};

// Item data roles kept in column 0 of a result row. FillAvailables writes them and MakeCurrent
// reads them back, so a role added here needs a line in both.
enum TColumnData {
  cdPageIndex = Qt::UserRole,
  cdFocusedControlName,
  cdControlName,
  cdFrameName,
  cdNestedIndex,
  cdNestedPage,
  cdGroupIndex,
  cdOptionKind
};

// A radio or check group is a group box named "rg..." or "chg..." whose
// own buttons are its items.
bool IsButtonGroup(const QObject *object, const char *prefix) {
  // The cast gives null for a null object or another class, so both simply answer false. The
  // prefix is compared with case: "rgMode" fits "rg", "RgMode" does not.
  auto *group = qobject_cast<const QGroupBox *>(object);
  return group && group->objectName().startsWith(QLatin1String(prefix));
}

// The option dialogs' control classes and the kinds the finder reads them
// as; the first that fits decides.
struct TControlClass {
  TControlKind Kind;
  std::function<bool(const QObject *)> Fits;
};

// Built on the first call and kept for the process. A group box with neither prefix fits no entry
// and so becomes ckUnknown, which makes CollectOptions descend into it as a plain container.
// Subclasses of the listed Qt classes fit too, because qobject_cast accepts them.
const QList<TControlClass> &ControlClasses() {
  static const QList<TControlClass> classes = {
      {ckLabel, [](const QObject *o) { return qobject_cast<const QLabel *>(o) != nullptr; }},
      {ckRadioButton,
       [](const QObject *o) { return qobject_cast<const QRadioButton *>(o) != nullptr; }},
      {ckCheckGroup, [](const QObject *o) { return IsButtonGroup(o, "chg"); }},
      {ckRadioGroup, [](const QObject *o) { return IsButtonGroup(o, "rg"); }},
      {ckCheckBox, [](const QObject *o) { return qobject_cast<const QCheckBox *>(o) != nullptr; }},
      {ckButton,
       [](const QObject *o) {
         return qobject_cast<const QPushButton *>(o) || qobject_cast<const QToolButton *>(o);
       }},
      {ckTreeList,
       [](const QObject *o) { return qobject_cast<const QTreeWidget *>(o) != nullptr; }},
      {ckList, [](const QObject *o) { return qobject_cast<const QListWidget *>(o) != nullptr; }},
  };
  return classes;
}

TControlKind ControlKind(const QObject *object) {
  for (const TControlClass &c : ControlClasses())
    if (c.Fits(object))
      return c.Kind;
  return ckUnknown;
}

// The items of a radio or check group, in order.
QList<QAbstractButton *> GroupItems(const QWidget *group, TControlKind kind) {
  // Direct children of the fitting class are taken, so a push button inside a radio group is no
  // item. The position in this list is the item number stored in ControlValues and later handed on
  // as GroupIndex; changing the filter or the order would shift those numbers.
  QList<QAbstractButton *> items;
  for (QAbstractButton *b :
       group->findChildren<QAbstractButton *>(QString(), Qt::FindDirectChildrenOnly))
    if (kind == ckRadioGroup ? qobject_cast<QRadioButton *>(b) != nullptr
                             : qobject_cast<QCheckBox *>(b) != nullptr)
      items << b;
  return items;
}

// Looks at the immediate parent alone and needs the matching button class. A check box placed in
// an "rg" group is therefore not an item, and CollectOptions lists it as a control of its own.
bool IsGroupItem(const QWidget *control) {
  const QWidget *parent = control->parentWidget();
  if (!parent)
    return false;
  const TControlKind kind = ControlKind(parent);
  return (kind == ckRadioGroup && qobject_cast<const QRadioButton *>(control)) ||
         (kind == ckCheckGroup && qobject_cast<const QCheckBox *>(control));
}

// isVisible() would be false for everything in a dialog that was never shown, and the indexed
// dialogs are not shown. These two attributes together tell a widget that was itself hidden by a
// call from one that merely has not appeared yet.
bool ExplicitlyHidden(const QWidget *widget) {
  return widget->testAttribute(Qt::WA_WState_ExplicitShowHide) &&
         widget->testAttribute(Qt::WA_WState_Hidden);
}

// Draws a found text with the part that matches the search in the highlight
// colours; a text without the match is drawn as usual.
class TFoundTextDelegate : public QStyledItemDelegate {
public:
  // The edit is read again at each paint, so the mark follows the text typed so far even before
  // the timer has refilled the rows. The edit must outlive the delegate's painting.
  TFoundTextDelegate(QLineEdit *search, QObject *parent)
      : QStyledItemDelegate(parent), FSearch(search) {}

  void paint(QPainter *painter, const QStyleOptionViewItem &option,
             const QModelIndex &index) const override {
    const QString search = FSearch->text().trimmed();
    const QString text = index.data().toString();
    // The search is trimmed as in TimerTimer, so both look for the same text. The empty case is
    // handled apart because indexOf finds an empty string at 0, which would send every cell
    // through the hand-drawn path.
    const int at = search.isEmpty() ? -1 : text.indexOf(search, 0, Qt::CaseInsensitive);
    if (at < 0) {
      QStyledItemDelegate::paint(painter, option, index);
      return;
    }
    QStyleOptionViewItem cell(option);
    initStyleOption(&cell, index);
    // With its text emptied, the style draws just the cell's background, selection and focus. The
    // text follows below in three pieces; leaving it in would draw it twice.
    cell.text.clear();
    const QWidget *widget = option.widget;
    QStyle *style = widget ? widget->style() : QApplication::style();
    style->drawControl(QStyle::CE_ItemViewItem, &cell, painter, widget);
    const bool selected = option.state & QStyle::State_Selected;
    const QPalette::ColorGroup group =
        option.state & QStyle::State_Active ? QPalette::Active : QPalette::Inactive;
    const QColor plain =
        option.palette.color(group, selected ? QPalette::HighlightedText : QPalette::Text);
    painter->save();
    // a text wider than its column stays inside its cell, mark and all
    painter->setClipRect(option.rect, Qt::IntersectClip);
    painter->setFont(cell.font);
    const QFontMetrics metrics(cell.font);
    QRect rest = option.rect.adjusted(2, 0, 0, 0);
    // Draws one piece and moves the left edge of rest past it, so the pieces must be drawn from
    // left to right. For "Show table" and the search "tab", at is 5: "Show " is drawn plain, "tab"
    // marked and "le" plain.
    const auto piece = [&](const QString &part, const QColor &color) {
      painter->setPen(color);
      painter->drawText(rest, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, part);
      rest.setLeft(rest.left() + metrics.horizontalAdvance(part));
    };
    piece(text.left(at), plain);
    // Taken from the cell's text and not from the search, so the letters keep their own case:
    // searching "TAB" still shows "tab".
    const QString match = text.mid(at, search.size());
    // The mark is filled before its text is drawn. Afterwards it would cover the letters, and rest
    // would already have moved past them.
    painter->fillRect(QRect(rest.left(), option.rect.top(), metrics.horizontalAdvance(match),
                            option.rect.height()),
                      option.palette.color(QPalette::Active, QPalette::Highlight));
    piece(match, option.palette.color(QPalette::Active, QPalette::HighlightedText));
    piece(text.mid(at + search.size()), plain);
    painter->restore();
  }

private:
  QLineEdit *FSearch;
};

bool IsFrame(const QWidget *widget) {
  return qobject_cast<const TBaseFrame *>(widget) != nullptr;
}

// A control is found when neither it nor anything up to the dialog is
// hidden, and no page on the way has its tab hidden.
bool IsVisibility(const QWidget *control, const QWidget *form) {
  // The control's own state is checked first, then its ancestors. The walk stops before the form,
  // so a dialog that is itself hidden while being indexed does not hide its controls.
  if (ExplicitlyHidden(control))
    return false;
  for (const QWidget *w = control->parentWidget(); w && w != form; w = w->parentWidget()) {
    // For a tab sheet the tab's state counts instead of the widget's: a page that is merely not in
    // front still has findable controls.
    if (auto *page = qobject_cast<const TTabSheet *>(w)) {
      if (!page->TabVisible())
        return false;
      continue; // the page control hides the pages not shown
    }
    if (ExplicitlyHidden(w))
      return false;
  }
  return true;
}

// PageIndex -1 means the control has no place the finder can open, and CollectOptions drops it.
// NestedIndex and NestedName stay -1 and empty for a control that sits directly on a main page.
struct TPagePlace {
  int PageIndex = -1;
  int NestedIndex = -1;
  QString NestedName;
  QString Caption;
};

// The page of a control (the dialog's own page control is "pcPages") and
// the caption path from the innermost page out.
TPagePlace GetPageIndex(const QWidget *control, const QWidget *form) {
  // Walks outward from the control. Take a control on page 2, "Fonts", of a nested page control
  // that lies on page 1, "Display", of "pcPages": the result is PageIndex 1, NestedIndex 2 and the
  // caption "Fonts, Display".
  TPagePlace place;
  auto append = [&place](const QString &caption) {
    if (caption.trimmed().isEmpty())
      return;
    place.Caption += place.Caption.isEmpty() ? caption : QStringLiteral(", ") + caption;
  };
  for (const QWidget *w = control->parentWidget(); w && w != form; w = w->parentWidget()) {
    auto *page = qobject_cast<const TTabSheet *>(w);
    if (!page || !page->PageControl())
      continue;
    const QString pages = page->PageControl()->objectName();
    append(page->Caption());
    // The main page control ends the walk. Pages outside it, should there be any, add neither a
    // caption nor an index.
    if (pages == QLatin1String("pcPages") || pages == QLatin1String("pcOptions")) {
      place.PageIndex = page->PageIndex();
      return place;
    }
    // Each nested level overwrites the one before, so with several levels the one nearest the main
    // page control is kept, while Caption still gathers them all.
    place.NestedIndex = page->PageIndex();
    place.NestedName = pages;
  }
  // Off the pages only a labelled control or a button of the window's own
  // (not the OK/Cancel row) counts.
  const auto *label = qobject_cast<const QLabel *>(control);
  // Reached when no main page control was met. Page 0 stands for "no page to turn" here, since -1
  // would drop the control. Check boxes and radio buttons outside the pages keep -1 and are left
  // out.
  if (label && label->buddy())
    place.PageIndex = 0;
  else if (ControlKind(control) == ckButton) {
    // This walk goes on to the top of the parent chain and does not stop at the form; one
    // OK/Cancel frame anywhere above the button is enough to rule it out.
    bool inOkCancel = false;
    for (const QWidget *w = control->parentWidget(); w; w = w->parentWidget())
      inOkCancel = inOkCancel || qobject_cast<const TOkCancelFrame *>(w);
    place.PageIndex = inOkCancel ? -1 : 0;
  }
  return place;
}

// A label that names no control counts only in the two colour palettes,
// whose labels name colour swatches.
bool InColorPalette(const QWidget *control) {
  // The nearest group box decides alone: a label in a further group box inside one of the palettes
  // does not count.
  for (const QWidget *w = control->parentWidget(); w; w = w->parentWidget())
    if (auto *group = qobject_cast<const QGroupBox *>(w))
      return group->objectName() == QLatin1String("gbQBColors") ||
             group->objectName() == QLatin1String("gbVDDColors");
  return false;
}

// Takes the title of the nearest group box, or an empty text when there is none. For a radio or
// check group FillComponentValues later replaces it with the group's own title.
QString GroupBoxCaption(const QWidget *control) {
  for (const QWidget *w = control->parentWidget(); w; w = w->parentWidget())
    if (auto *group = qobject_cast<const QGroupBox *>(w))
      return SmartCaption(group->title()).trimmed();
  return QString();
}

// The static casts rely on kind being what ControlKind returned for this very control. A kind that
// adds no text leaves ControlValues empty, and CollectOptions then drops the finder.
void FillComponentValues(TOptionFinder &finder, const QWidget *control, TControlKind kind) {
  switch (kind) {
  case ckRadioButton:
  case ckCheckBox:
  case ckButton:
    finder.ControlValues.append(
        {SmartCaption(static_cast<const QAbstractButton *>(control)->text()), -1});
    break;
  case ckLabel: {
    auto *label = static_cast<const QLabel *>(control);
    finder.ControlValues.append({SmartCaption(label->text()), -1});
    // The buddy's name is kept besides the label's own. MakeCurrent prefers it, so a hit on a
    // label leads to the field it describes.
    if (label->buddy())
      finder.FocusControl = label->buddy()->objectName();
    break;
  }
  case ckRadioGroup:
  case ckCheckGroup: {
    auto *group = static_cast<const QGroupBox *>(control);
    finder.GroupCaption = SmartCaption(group->title()).trimmed();
    const QList<QAbstractButton *> items = GroupItems(group, kind);
    for (int i = 0; i < items.size(); ++i)
      finder.ControlValues.append({SmartCaption(items[i]->text()), i});
    break;
  }
  case ckTreeList: {
    auto *tree = static_cast<const QTreeWidget *>(control);
    // The column headings are indexed, not the rows. Columns with a blank heading are passed over,
    // as a search could not name them.
    for (int c = 0; c < tree->columnCount(); ++c)
      if (!tree->headerItem()->text(c).trimmed().isEmpty())
        finder.ControlValues.append({SmartCaption(tree->headerItem()->text(c)), -1});
    break;
  }
  case ckList: {
    auto *list = static_cast<const QListWidget *>(control);
    // The number stored is the row in the list, also when blank rows are skipped: rows "A", "" and
    // "C" give the items 0 and 2.
    for (int i = 0; i < list->count(); ++i)
      if (!list->item(i)->text().trimmed().isEmpty())
        finder.ControlValues.append({list->item(i)->text(), i});
    break;
  }
  case ckUnknown:
    break;
  }
}

// Recursive walk over direct children, so a control is met once and the name of the enclosing
// frame can be handed down. The form goes along unchanged as the border for the visibility and
// page walks.
void CollectOptions(QWidget *root, QWidget *form, const QString &frameName, TOptionKind kind,
                    bool labelsAdmitted, TOptionFinders &finders) {
  for (QWidget *child : root->findChildren<QWidget *>(QString(), Qt::FindDirectChildrenOnly)) {
    // The finder may sit on a page of the dialog being read; its own label and result columns must
    // not turn up as options.
    if (qobject_cast<TFindOptionFrame *>(child))
      continue;
    // A frame's contents are collected under the frame's name, which is needed to find the control
    // again, and without palette labels. The OK/Cancel frame is not given a name of its own and is
    // walked like a plain container, so outside other frames its buttons are skipped.
    if (IsFrame(child) && !qobject_cast<TOkCancelFrame *>(child)) {
      CollectOptions(child, form, child->objectName(), kind, false, finders);
      continue;
    }
    // A group's items are found through the group.
    if (IsGroupItem(child))
      continue;
    const TControlKind controlKind = ControlKind(child);
    const bool inFrame = !frameName.isEmpty();
    const auto *label = qobject_cast<const QLabel *>(child);
    // Left out are controls without searchable text, buttons outside frames, labels without a
    // buddy unless they belong to an admitted palette, nameless controls outside frames, and
    // hidden ones. Edits and combo boxes are of kind ckUnknown and are found through the label
    // whose buddy they are.
    bool skip =
        controlKind == ckUnknown || (controlKind == ckButton && !inFrame) ||
        (label && !label->buddy() && (inFrame || !labelsAdmitted || !InColorPalette(child))) ||
        (child->objectName().isEmpty() && !inFrame) || !IsVisibility(child, form);
    if (!skip) {
      const TPagePlace place = GetPageIndex(child, form);
      if (place.PageIndex >= 0) {
        TOptionFinder finder;
        finder.ControlName = child->objectName();
        finder.PageIndex = place.PageIndex;
        finder.FrameName = frameName;
        finder.NestedPageIndex = place.NestedIndex;
        finder.NestedPageName = place.NestedName;
        finder.OptionKind = kind;
        finder.Category = SmartCaption(place.Caption);
        finder.GroupCaption = GroupBoxCaption(child);
        FillComponentValues(finder, child, controlKind);
        if (!finder.ControlValues.isEmpty())
          finders.append(finder);
      }
    }
    // Containers are entered even when they were skipped above, as their children are judged
    // separately; under a hidden container IsVisibility turns them down. Trees, lists, labels and
    // buttons are not entered, which keeps their inner helper widgets out of the index.
    if (controlKind == ckUnknown || controlKind == ckRadioGroup || controlKind == ckCheckGroup)
      CollectOptions(child, form, frameName, kind, labelsAdmitted, finders);
  }
}

} // namespace

QString SmartCaption(const QString &caption) {
  // With the mark left in, a search for "find" would miss "F&ind". "&Save" becomes "Save" and
  // "Save && Close" becomes "Save & Close".
  const int amp = caption.indexOf(QLatin1Char('&'));
  return amp < 0 ? caption : caption.left(amp) + caption.mid(amp + 1);
}

TOptionFinders CollectFormOptions(QWidget *form, TOptionKind kind, bool labelsAdmitted) {
  TOptionFinders finders;
  // The form is both the start of the walk and its border. The empty frame name tells
  // CollectOptions that it is not inside a frame yet.
  CollectOptions(form, form, QString(), kind, labelsAdmitted, finders);
  return finders;
}

QString OptionKindText(TOptionKind kind, const QWidget *owner) {
  switch (kind) {
  case okEnvironment:
    return GetMessageString(QStringLiteral("sEnvironmentOption"),
                            QStringLiteral("Environment option"));
  case okEditor:
    return GetMessageString(QStringLiteral("sEditorOption"), QStringLiteral("Editor option"));
  case okHost:
    return GetMessageString(QStringLiteral("sHostRegOption"),
                            QStringLiteral("Register host option"));
  case okDB:
    return GetMessageString(QStringLiteral("sDBRegOption"),
                            QStringLiteral("Register database option"));
  case okHostProps:
    return GetMessageString(QStringLiteral("sServerOption"), QStringLiteral("Server option"));
  case okDBProps:
    return GetMessageString(QStringLiteral("sDBPropsOption"),
                            QStringLiteral("Database properties option"));
  case okObjectTemplates:
    return GetMessageString(QStringLiteral("sObjectTemplates"), QStringLiteral("Object templates"));
  // A custom option belongs to the dialog that holds the finder, so its window title serves as the
  // kind. Without an owner the text is empty.
  case okCustom:
    break;
  }
  return owner ? owner->window()->windowTitle() : QString();
}

TFindOptionFrame::TFindOptionFrame(QWidget *owner, bool findAllOptions)
    : FOwner(owner), FFindAllOptions(findAllOptions), FedOption(new QLineEdit),
      FtlAvailableOptions(new QTreeWidget), FbuShow(new QPushButton(QStringLiteral("Show Option"))),
      FpaBottom(new QWidget), FTimer(new QTimer(this)) {
  setObjectName(QStringLiteral("FindOptionFrame"));
  FedOption->setObjectName(QStringLiteral("edOption"));
  FtlAvailableOptions->setObjectName(QStringLiteral("tlAvailableOptions"));
  FtlAvailableOptions->setHeaderLabels({QStringLiteral("Available Options"),
                                        QStringLiteral("Option Kind"), QStringLiteral("Category"),
                                        QStringLiteral("Group")});
  FtlAvailableOptions->setRootIsDecorated(false);
  FtlAvailableOptions->setUniformRowHeights(true);
  // Column 0 shows the text that was matched, so just this column gets the marking delegate. The
  // tree is its parent, because setItemDelegateForColumn does not take ownership.
  FtlAvailableOptions->setItemDelegateForColumn(
      0, new TFoundTextDelegate(FedOption, FtlAvailableOptions));
  FbuShow->setObjectName(QStringLiteral("buShow"));
  // The enabled state doubles as the sign that a hit is at hand, which CanShowOption reports.
  // MakeCurrent switches it on, and a search without hits switches it off.
  FbuShow->setEnabled(false);
  FbuShow->setDefault(true);
  FpaBottom->setObjectName(QStringLiteral("paBottom"));
  FTimer->setSingleShot(true);
  FTimer->setInterval(1000);

  auto *top = new QHBoxLayout;
  auto *laOption = new QLabel(QStringLiteral("Option"));
  laOption->setBuddy(FedOption);
  top->addWidget(laOption);
  top->addWidget(FedOption, 1);
  auto *bottom = new QHBoxLayout(FpaBottom);
  bottom->setContentsMargins(0, 0, 0, 0);
  bottom->addStretch(1);
  bottom->addWidget(FbuShow);
  auto *layout = new QVBoxLayout(this);
  layout->addLayout(top);
  layout->addWidget(FtlAvailableOptions, 1);
  layout->addWidget(FpaBottom);

  // One search a second after the first key of a burst of typing.
  connect(FedOption, &QLineEdit::textChanged, this, [this] {
    // Starting a running timer would begin its second anew and put the search off while typing
    // goes on. With this check, keys at 0, 300 and 900 ms give one search at 1000 ms, for the text
    // as it is then.
    if (!FTimer->isActive())
      FTimer->start();
  });
  connect(FTimer, &QTimer::timeout, this, [this] { TimerTimer(); });
  connect(FbuShow, &QPushButton::clicked, this, [this] { Search(); });
  connect(FtlAvailableOptions, &QTreeWidget::currentItemChanged, this,
          [this](QTreeWidgetItem *item) { MakeCurrent(item); });
  connect(FtlAvailableOptions, &QTreeWidget::itemDoubleClicked, this, [this] { Search(); });
  // The filter lets the arrow keys, Return and Escape work across the edit and the list as if they
  // were one control.
  FedOption->installEventFilter(this);
  FtlAvailableOptions->installEventFilter(this);
}

namespace {

int GOptionIndexBuilds = 0;

// The aliases of the registered databases, each once, blank ones left out;
// only the connected ones when asked.
QStringList RegisteredAliases(bool connectedOnly = false) {
  // Without a server kind or a repository the list is empty, which callers read as no database
  // registered. Aliases differing only in case count as different.
  QStringList aliases;
  TBaseServer *server = GetServerKind();
  TMetaRepository *repository = server ? server->Repository() : nullptr;
  if (!repository)
    return aliases;
  TManagerDatabases *databases = repository->Databases();
  for (int i = 0; i < databases->GetCount(); ++i) {
    const QString alias = databases->GetItems(i)->Alias();
    if (connectedOnly && !databases->GetItems(i)->Active())
      continue;
    if (!alias.trimmed().isEmpty() && !aliases.contains(alias))
      aliases << alias;
  }
  return aliases;
}

// The databases the properties dialog may open: the connected ones when the
// server kind needs a connection for them.
QStringList DBPropsAliases() {
  TBaseServer *server = GetServerKind();
  return RegisteredAliases(server && server->DbPropsConnectNeeded());
}

// One database taken at once; of several the user picks one (empty when
// nothing was picked).
QString ChooseAlias(const QStringList &aliases) {
  // An empty list gives an empty alias without asking; Search takes that as nothing to open.
  QString alias = aliases.size() == 1 ? aliases.first() : QString();
  if (aliases.size() > 1) {
    // Each entry gets the same 0 beside its name, so the choice has to come back as the name in
    // alias and not through id.
    QList<TDictionaryEntry> entries;
    for (const QString &name : aliases)
      entries.append({name, 0});
    qint64 id = 0;
    bool allBlank = false;
    if (!SelectDictionaryValue(
            entries,
            GetMessageString(QStringLiteral("sSelectDB"), QStringLiteral("Select database")),
            QString(), id, allBlank, -1, false, QString(), false, alias))
      alias.clear();
  }
  return alias;
}

} // namespace

int TFindOptionFrame::OptionIndexBuilds() {
  return GOptionIndexBuilds;
}

// Reads the button instead of a flag of its own, so code that enables or disables the button also
// changes this answer.
bool TFindOptionFrame::CanShowOption() const {
  return FbuShow->isEnabled();
}

void TFindOptionFrame::PrepareFinder() {
  QApplication::setOverrideCursor(Qt::WaitCursor);
  // The guard puts the cursor back on the early return below too, and when making a dialog throws.
  const auto restore = qScopeGuard([] { QApplication::restoreOverrideCursor(); });
  if (!FFindAllOptions) {
    // The owning dialog is read once per frame. If it gave no options, the next call reads it
    // again.
    if (FCustomOptions.isEmpty())
      FCustomOptions = CollectFormOptions(FOwner, okCustom, false);
    return;
  }
  // The dialogs are made hidden, read and released once per process: they
  // take long to make, and their options stay as they are. The database
  // registration dialog is read once a database is registered.
  static struct {
    bool Built = false;
    TOptionFinders Env, Editor, Templates, DB, DBProps;
  } index;
  if (!index.Built) {
    // Counts the reading of the three dialogs below; the two database dialogs further down are
    // read apart and do not raise it.
    ++GOptionIndexBuilds;
    {
      std::unique_ptr<TfmBaseOptions> dialog = CreateEnvironmentOptionsDialog(nullptr);
      dialog->AfterConstruction();
      // The dialog is filled before it is read, since lists and captions set while loading would
      // otherwise be missing from the index. It is destroyed at the end of the block.
      dialog->LoadOptions();
      index.Env = CollectFormOptions(dialog.get(), okEnvironment, true);
    }
    {
      std::unique_ptr<TfmBaseEditorOptions> dialog = CreateEditorOptionsDialog(nullptr);
      dialog->AfterConstruction();
      dialog->SetControls();
      index.Editor = CollectFormOptions(dialog.get(), okEditor, false);
    }
    {
      std::unique_ptr<TfmBaseObjectTemplates> dialog = CreateObjectTemplatesDialog(nullptr);
      dialog->AfterConstruction();
      dialog->LoadTemplates();
      index.Templates = CollectFormOptions(dialog.get(), okObjectTemplates, false);
    }
    // Set after the third dialog: if one of them throws, the next call reads all three again and
    // does not work with half an index.
    index.Built = true;
  }
  // Not tied to Built. While this part is empty it is tried on each call, so a database registered
  // after the first Find Option window gets its options in on a later call.
  if (index.DB.isEmpty() && !RegisteredAliases().isEmpty())
    if (TMyClassFactory *factory = MyClassFactory()) {
      std::unique_ptr<TfmDialogTree> dialog(factory->CreateRegDBOptionsForm(nullptr));
      if (dialog) {
        dialog->AfterConstruction();
        index.DB = CollectFormOptions(dialog.get(), okDB, false);
      }
    }
  // The frame keeps its own lists, filled from the shared index while they are empty. QList shares
  // its data between copies, so this costs little.
  if (FEnvOptions.isEmpty())
    FEnvOptions = index.Env;
  if (FEditorOptions.isEmpty())
    FEditorOptions = index.Editor;
  if (FObjectTemplatesOptions.isEmpty())
    FObjectTemplatesOptions = index.Templates;
  // The database properties dialog is read when the server kind has one
  // and a database it may open is registered.
  TBaseServer *server = GetServerKind();
  TMyClassFactory *myFactory = MyClassFactory();
  // The cheap tests come first and null pointers are caught on the way; DBPropsAliases walks the
  // registered databases and is asked last.
  if (index.DBProps.isEmpty() && server && server->IsDBPropsOptionsNeeded() && myFactory &&
      myFactory->DBPropsOptionsForm.Registered() && !DBPropsAliases().isEmpty())
    if (TBaseClassFactory *factory = myFactory) {
      std::unique_ptr<TfmDialogTree> dialog(factory->CreateDBPropsOptionsForm(nullptr));
      if (dialog) {
        dialog->AfterConstruction();
        index.DBProps = CollectFormOptions(dialog.get(), okDBProps, false);
      }
    }
  if (FDBOptions.isEmpty())
    FDBOptions = index.DB;
  if (FDBPropsOptions.isEmpty())
    FDBPropsOptions = index.DBProps;
  // The window has its own Show Option command.
  FpaBottom->hide();
}

void TFindOptionFrame::TimerTimer() {
  // This method can also be called directly while the timer runs; without the stop the same search
  // would run a second time.
  FTimer->stop();
  FtlAvailableOptions->clear();
  const QString text = FedOption->text().trimmed();
  if (FFindAllOptions) {
    // The order of these calls is the order of the rows, and the first row becomes the current
    // hit. Environment options therefore come before editor options with the same text.
    FillAvailables(FEnvOptions, text);
    FillAvailables(FEditorOptions, text);
    FillAvailables(FDBOptions, text);
    FillAvailables(FDBPropsOptions, text);
    FillAvailables(FObjectTemplatesOptions, text);
  } else {
    FillAvailables(FCustomOptions, text);
  }
  if (FtlAvailableOptions->topLevelItemCount() == 0) {
    FbuShow->setEnabled(false);
    // The fields still describe the hit of the search before. Clearing the name is enough to make
    // Search do nothing.
    FCurrentControlName.clear();
    return;
  }
  FtlAvailableOptions->setCurrentItem(FtlAvailableOptions->topLevelItem(0));
  // MakeCurrent only copies row data, so running it again after the selection signal does no harm,
  // and the fields are set even if no signal came.
  MakeCurrent(FtlAvailableOptions->topLevelItem(0));
}

void TFindOptionFrame::FillAvailables(const TOptionFinders &finders, const QString &text) {
  // Every text contains the empty string, so without this test a cleared edit would list the whole
  // index.
  if (text.isEmpty())
    return;
  for (const TOptionFinder &finder : finders)
    for (const auto &[value, item] : finder.ControlValues) {
      if (!value.contains(text, Qt::CaseInsensitive))
        continue;
      auto *row = new QTreeWidgetItem(
          {value, OptionKindText(finder.OptionKind, FOwner), finder.Category, finder.GroupCaption});
      row->setData(0, cdPageIndex, finder.PageIndex);
      row->setData(0, cdFocusedControlName, finder.FocusControl);
      row->setData(0, cdControlName, finder.ControlName);
      row->setData(0, cdFrameName, finder.FrameName);
      row->setData(0, cdNestedIndex, finder.NestedPageIndex);
      row->setData(0, cdNestedPage, finder.NestedPageName);
      row->setData(0, cdGroupIndex, item);
      row->setData(0, cdOptionKind, int(finder.OptionKind));
      FtlAvailableOptions->addTopLevelItem(row);
    }
}

void TFindOptionFrame::MakeCurrent(QTreeWidgetItem *item) {
  // Clearing the tree can report a null current item. The fields then keep the last hit until
  // TimerTimer sets or clears them.
  if (!item)
    return;
  const QString focus = item->data(0, cdFocusedControlName).toString().trimmed();
  // A label's buddy goes before the label itself, so the dialog is pointed at the control that can
  // be edited.
  FCurrentControlName = focus.isEmpty() ? item->data(0, cdControlName).toString().trimmed() : focus;
  FCurrentPageIndex = item->data(0, cdPageIndex).toInt();
  FFrameName = item->data(0, cdFrameName).toString().trimmed();
  FNestedIndex = item->data(0, cdNestedIndex).toInt();
  FNestedPage = item->data(0, cdNestedPage).toString().trimmed();
  FGroupIndex = item->data(0, cdGroupIndex).toInt();
  FOptionKind = TOptionKind(item->data(0, cdOptionKind).toInt());
  FbuShow->setEnabled(true);
}

void TFindOptionFrame::SetFoundOption() {
  // Starting from a fresh value keeps members that are not set here from carrying over from an
  // earlier hit.
  FFoundOption = TFoundOption();
  FFoundOption.ControlName = FCurrentControlName;
  FFoundOption.PageIndex = FCurrentPageIndex;
  FFoundOption.FrameName = FFrameName;
  FFoundOption.NestedPageIndex = FNestedIndex;
  FFoundOption.NestedPageName = FNestedPage;
  FFoundOption.GroupIndex = FGroupIndex;
}

void TFindOptionFrame::Search() {
  if (FCurrentControlName.isEmpty())
    return;
  // A search still pending from typing could otherwise replace the hit that is about to be opened.
  FTimer->stop();
  SetFoundOption();
  if (!FFindAllOptions) {
    // The dialog is already open, so it is just pointed at the control. An owner of another class
    // gets no reaction.
    if (auto *dialog = qobject_cast<TfmDialogTree *>(FOwner)) {
      dialog->FindCustomControl(FFoundOption);
      dialog->PrepareSplash();
    }
    return;
  }
  switch (FOptionKind) {
  case okEnvironment:
    // The dialog lives in a temporary that is destroyed at the end of this statement, so
    // ShowOptionsEx must be finished with it when it returns. The editor and template cases work
    // the same way.
    CreateEnvironmentOptionsDialog(nullptr)->ShowOptionsEx(FFoundOption, QString());
    break;
  case okEditor:
    CreateEditorOptionsDialog(nullptr)->ShowOptionsEx(FFoundOption, QString());
    break;
  case okObjectTemplates:
    CreateObjectTemplatesDialog(nullptr)->ShowOptionsEx(FFoundOption, QString());
    break;
  case okDB: {
    const QString alias = ChooseAlias(RegisteredAliases());
    // The hook is empty until something binds it, and calling an empty std::function throws, hence
    // the test.
    if (!alias.isEmpty() && FindOptionRegisterDBInfo())
      FindOptionRegisterDBInfo()(alias, FFoundOption);
    // The Find Option window takes the focus again.
    if (QWidget *window = FOwner ? FOwner->window() : nullptr) {
      window->raise();
      window->activateWindow();
    }
    break;
  }
  case okDBProps: {
    // The aliases are gathered anew and not taken from the time of indexing, as databases may have
    // been connected or closed since then.
    const QString alias = ChooseAlias(DBPropsAliases());
    if (!alias.isEmpty())
      if (TBaseClassFactory *factory = MyClassFactory()) {
        std::unique_ptr<TfmDialogTree> dialog(factory->CreateDBPropsOptionsForm(nullptr));
        if (dialog)
          dialog->ShowOptionsEx(FFoundOption, alias);
      }
    break;
  }
  default:
    break;
  }
}

bool TFindOptionFrame::eventFilter(QObject *watched, QEvent *event) {
  if (event->type() != QEvent::KeyPress)
    return TLocalizedFrame::eventFilter(watched, event);
  const int key = static_cast<QKeyEvent *>(event)->key();
  // Escape closes the owner only when that is the Find Option window. On the page of a dialog the
  // key goes on to the default handling.
  const bool findWindow = qobject_cast<TfmFindOption *>(FOwner) != nullptr;
  if (watched == FedOption) {
    // Down and Return move into the list when it has rows; a second Return there opens the hit.
    // With an empty list the edit handles the key itself.
    if ((key == Qt::Key_Down || key == Qt::Key_Return || key == Qt::Key_Enter) &&
        FtlAvailableOptions->topLevelItemCount() > 0) {
      FtlAvailableOptions->setFocus();
      return true;
    }
    if (key == Qt::Key_Escape && findWindow) {
      FOwner->close();
      return true;
    }
  } else if (watched == FtlAvailableOptions) {
    if (key == Qt::Key_Return || key == Qt::Key_Enter) {
      Search();
      return true;
    }
    if (key == Qt::Key_Escape && findWindow) {
      FOwner->close();
      return true;
    }
    // Up on the first row goes back to the edit. With no rows both sides are null and compare
    // equal, so Up leaves an empty list as well.
    if (key == Qt::Key_Up &&
        FtlAvailableOptions->currentItem() == FtlAvailableOptions->topLevelItem(0)) {
      FedOption->setFocus();
      return true;
    }
  }
  return TLocalizedFrame::eventFilter(watched, event);
}

void TFindOptionFrame::resizeEvent(QResizeEvent *event) {
  TLocalizedFrame::resizeEvent(event);
  // The found texts get a third of the width, the kind, category and group
  // a third each of the rest.
  const int w = FtlAvailableOptions->width() - 10;
  const int first = qRound(w / 3.0);
  const int other = qRound((w - first) / 3.0);
  FtlAvailableOptions->setColumnWidth(0, first);
  for (int c = 1; c < 4; ++c)
    FtlAvailableOptions->setColumnWidth(c, other);
}

std::function<bool(const QString &Alias, const TFoundOption &Option)> &FindOptionRegisterDBInfo() {
  // Returned by reference so that one place can assign the hook and Search can call it.
  static std::function<bool(const QString &, const TFoundOption &)> hook;
  return hook;
}

QWidget *CreateFindOptionFrame(QWidget *form, QWidget *parent, bool findAllOptions) {
  auto *frame = CreateFrame<TFindOptionFrame>(form, findAllOptions);
  frame->setParent(parent);
  // The frame is made for the form but placed under parent, which owns it from then on. Reading
  // comes last and may take a while the first time in a process.
  frame->PrepareFinder();
  return frame;
}
