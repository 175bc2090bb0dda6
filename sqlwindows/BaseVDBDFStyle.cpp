// The designer window's "Object Customization" bar: the font name and size,
// Bold, Italic and Underline, and the font, pen and brush colours of the
// selected objects, each change one undo step; the drawing tools and the
// alignment palette in the column beside the diagram.

#include "sqlwindows/BaseVDBDF.h"

#include "designer/model/vDBDModel.h"
#include "designer/window/vDBDDesignWindow.h"
#include "foundation/forms/krDialogs.h"
#include "foundation/localization/MessageStrings.h"
#include "shell/ActionList.h"
#include "sqlwindows/VDBDRules.h"

#include <QAccessibleWidget>
#include <QColorDialog>
#include <QComboBox>
#include <QFontComboBox>
#include <QGuiApplication>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QIcon>
#include <QIntValidator>
#include <QLineEdit>
#include <QMenu>
#include <QPainter>
#include <QScreen>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>

namespace {

// The accessible side of a command's button that keeps its pressed state
// (a drawing tool, Bold): its Toggle is a click, so that assistive
// technology runs the command as the mouse does; Qt's own Toggle only
// turned the button, leaving the command unrun and two tools down.
class TCommandButtonAccessible : public QAccessibleWidget {
public:
  // The role is a check box, so that the pressed state is announced along with the name.
  explicit TCommandButtonAccessible(QToolButton *button)
      : QAccessibleWidget(button, QAccessible::CheckBox) {}
  // The state is read from the button at every request, so it also follows changes made through
  // the action.
  QAccessible::State state() const override {
    QAccessible::State s = QAccessibleWidget::state();
    s.checkable = true;
    s.checked = Button()->isChecked();
    return s;
  }
  // An explicit accessible name wins. Without one the caption serves, stripped of its mnemonic
  // marks, so "&Bold" is read as "Bold".
  QString text(QAccessible::Text t) const override {
    if (t == QAccessible::Name && Button()->accessibleName().isEmpty())
      return QString(Button()->text()).remove(QLatin1Char('&'));
    return QAccessibleWidget::text(t);
  }
  // Toggle is the only action offered, and a disabled button offers none. doAction tests the
  // enabled state again, because the button may have changed since the names were read.
  QStringList actionNames() const override {
    return Button()->isEnabled() ? QStringList{toggleAction()} : QStringList();
  }
  void doAction(const QString &name) override {
    if (name == toggleAction() && Button()->isEnabled())
      Button()->click();
  }

private:
  // The constructor accepts nothing but a QToolButton, so the static cast holds.
  QToolButton *Button() const { return static_cast<QToolButton *>(widget()); }
};

// The key that ToggleClicks sets and the factory looks for; both must use the same one.
const char *const ToggleClicksProperty = "accessibleToggleClicks";

// Qt may ask this factory about any object, so it answers only for tool buttons that carry the
// mark. Null leaves the object to Qt's other factories.
QAccessibleInterface *CommandButtonAccessible(const QString &, QObject *object) {
  auto *button = qobject_cast<QToolButton *>(object);
  return button && button->property(ToggleClicksProperty).toBool()
             ? new TCommandButtonAccessible(button)
             : nullptr;
}

// Marks a button whose accessible Toggle is a click (before anything asks
// for its accessible side).
void ToggleClicks(QToolButton *button) {
  // The static initialiser runs once, so the factory is installed a single time however many
  // buttons are marked.
  static const bool installed = [] {
    QAccessible::installFactory(CommandButtonAccessible);
    return true;
  }();
  Q_UNUSED(installed);
  button->setProperty(ToggleClicksProperty, true);
}

// The colour dialog opens where it is moved, but whole on its screen: below
// a button near the screen's edge its OK and Cancel would be out of reach.
// It builds its controls when it is shown, so its size is known only then.
class TColorDialogOnScreen : public QColorDialog {
public:
  using QColorDialog::QColorDialog;

protected:
  // The base class goes first, because the frame measured below has its real size only after that.
  void showEvent(QShowEvent *event) override {
    QColorDialog::showEvent(event);
    QRect place = frameGeometry();
    // A corner that lies on no screen gives null here; then the parent's screen is used, or the
    // dialog's own.
    const QScreen *screen = QGuiApplication::screenAt(place.topLeft());
    if (!screen)
      screen = parentWidget() ? parentWidget()->screen() : this->screen();
    if (!screen)
      return;
    const QRect room = screen->availableGeometry();
    // Right and bottom are limited first, left and top last, so a dialog larger than the screen
    // still shows its top left corner. On a screen from 0 to 1919, a dialog 600 wide at 1700 ends
    // at 2299; its right edge moves to 1919 and its left edge to 1320.
    place.moveRight(std::min(place.right(), room.right()));
    place.moveBottom(std::min(place.bottom(), room.bottom()));
    place.moveLeft(std::max(place.left(), room.left()));
    place.moveTop(std::max(place.top(), room.top()));
    if (place.topLeft() != frameGeometry().topLeft())
      move(place.topLeft());
  }
};

// Red goes into the lowest byte and blue into the third, the reverse of the usual RGB order; alpha
// is dropped. Red 255, green 128, blue 0 gives 0x0080FF.
TColor ToTColor(const QColor &c) {
  return TColor(c.red() | (c.green() << 8) | (c.blue() << 16));
}

// Columns and parameters have no pen of their own.
bool IsItem(const TvDBDFloatObject *o) {
  return o->ParentObj() != nullptr;
}

// The picture of an alignment command: the edge or centre line the boxes
// are aligned to over two boxes, or three evenly spaced boxes.
QIcon AlignIcon(TVDBDAlignCommand command, const QPalette &palette) {
  // Drawn on a 16 by 16 grid in the palette's own colours, which is why the icons must be made
  // anew when the palette changes.
  QPixmap pixmap(16, 16);
  pixmap.fill(Qt::transparent);
  QPainter p(&pixmap);
  const QColor box = palette.color(QPalette::Highlight);
  // The bars are filled at once, while the line is only recorded and drawn after the switch, on
  // top of them.
  auto bar = [&](int x, int y, int w, int h) { p.fillRect(x, y, w, h, box); };
  QLine line;
  switch (command) {
  case acAlignLeft:
    bar(3, 3, 11, 4), bar(3, 9, 6, 4), line = QLine(1, 1, 1, 14);
    break;
  case acAlignRight:
    bar(2, 3, 11, 4), bar(7, 9, 6, 4), line = QLine(14, 1, 14, 14);
    break;
  case acAlignTop:
    bar(3, 3, 4, 11), bar(9, 3, 4, 6), line = QLine(1, 1, 14, 1);
    break;
  case acAlignBottom:
    // The bars share the edge that the line stands for: 2 + 11 and 7 + 6 both end at 13, just
    // above the line at 14.
    bar(3, 2, 4, 11), bar(9, 7, 4, 6), line = QLine(1, 14, 14, 14);
    break;
  case acAlignHorzCenter:
    bar(2, 3, 12, 4), bar(4, 9, 8, 4), line = QLine(7, 0, 7, 15);
    break;
  case acAlignVertCenter:
    bar(3, 2, 4, 12), bar(9, 4, 4, 8), line = QLine(0, 7, 15, 7);
    break;
  case acSpaceEquallyHorz:
    bar(1, 3, 3, 10), bar(6, 3, 3, 10), bar(11, 3, 3, 10), line = QLine(0, 14, 15, 14);
    break;
  case acSpaceEquallyVert:
    bar(3, 1, 10, 3), bar(3, 6, 10, 3), bar(3, 11, 10, 3), line = QLine(14, 0, 14, 15);
    break;
  }
  p.setPen(palette.color(QPalette::WindowText));
  p.drawLine(line);
  return QIcon(pixmap);
}

// Returns a copy of the list, so a loop over it is not disturbed when the page's selection
// changes. A null page gives an empty list.
QList<TvDBDFloatObject *> SelectionOf(TvDBDCustomModelPage *page) {
  QList<TvDBDFloatObject *> list;
  for (int i = 0; page && i < page->SelectionCount(); ++i)
    list << page->GetSelection(i);
  return list;
}

} // namespace

// The common path of the font and colour setters: it applies the change to each selected object
// inside one undo operation, then refreshes the diagram, the commands and the style bar. With an
// empty selection nothing happens, and no empty undo step is opened.
template <class F> void TfmBaseVDBD::WithGroupUndo(F change) {
  TvDBDCustomModelPage *page = FModel->CurrentPage();
  const QList<TvDBDFloatObject *> selection = SelectionOf(page);
  if (selection.isEmpty())
    return;
  FMain->WindowInvalidate();
  FNavigator->WindowInvalidate();
  // While undo is blocked the change is still made, only without a record. The answer is kept in a
  // variable so that opening and closing the group always match.
  const bool group = !FModel->UndoBlocked();
  if (group)
    FModel->SetSingleOperation(true);
  try {
    for (TvDBDFloatObject *o : selection) {
      // Recorded before the change, so that the undo item can hold the object's earlier state.
      if (group)
        FModel->AddUndoItem(o, false);
      change(o);
    }
  } catch (...) {
    // The group must be closed on this path as well, or later, unrelated changes would join the
    // same undo step.
    if (group)
      FModel->SetSingleOperation(false);
    throw;
  }
  if (group)
    FModel->SetSingleOperation(false);
  FMain->WindowInvalidate();
  FNavigator->WindowInvalidate();
  UpdateCommands();
  // Reads the values back from the objects, so the bar shows what they really hold and not what
  // was asked for.
  UpdateStyleControls();
}

// The first selected object decides for all: if it is bold and the second is not, both end up not
// bold. Each object keeps its other style flags.
void TfmBaseVDBD::ToggleFontStyle(int style) {
  const QList<TvDBDFloatObject *> selection = SelectionOf(FModel->CurrentPage());
  if (selection.isEmpty())
    return;
  const auto flag = TFontStyle(style);
  const bool remove = selection.first()->FontStyle().testFlag(flag);
  WithGroupUndo([flag, remove](TvDBDFloatObject *o) {
    TFontStyles styles = o->FontStyle();
    styles.setFlag(flag, !remove);
    o->SetFontStyle(styles);
  });
}

// A blank name is what the box shows when the selected fonts differ, so it means no choice and
// must not be applied.
void TfmBaseVDBD::SetSelectionFontName(const QString &name) {
  if (name.trimmed().isEmpty())
    return;
  WithGroupUndo([name](TvDBDFloatObject *o) { o->SetFontName(name); });
}

// False means the text is no usable size: empty, not a whole number, or not above zero. " 12 "
// counts as 12. True says only that the text was good, even when nothing is selected.
bool TfmBaseVDBD::SetSelectionFontSize(const QString &text) {
  bool ok = false;
  const int size = text.trimmed().toInt(&ok);
  if (text.trimmed().isEmpty() || !ok || size <= 0)
    return false;
  WithGroupUndo([size](TvDBDFloatObject *o) { o->SetFontSize(size); });
  return true;
}

// An invalid colour changes nothing. In a mixed selection the pen colour passes over columns and
// parameters, while the font and brush colours go to every selected object.
void TfmBaseVDBD::SetSelectionColor(TColorTarget target, const QColor &color) {
  if (!color.isValid())
    return;
  const TColor value = ToTColor(color);
  WithGroupUndo([target, value](TvDBDFloatObject *o) {
    switch (target) {
    case ctFontColor:
      o->SetFontColor(value);
      break;
    case ctPenColor:
      if (!IsItem(o))
        o->SetPenColor(value);
      break;
    case ctBrushColor:
      o->SetBrushColor(value);
      break;
    }
  });
}

QColor TfmBaseVDBD::SwatchColor(TColorTarget target) const {
  return FSwatchColors[target];
}

// Remembers the colour and repaints the swatch button if there is one. The colour is stored even
// before the button exists, and an invalid colour leaves the old one in place.
void TfmBaseVDBD::SetSwatchColor(TColorTarget target, const QColor &color) {
  if (!color.isValid())
    return;
  FSwatchColors[target] = color;
  if (QToolButton *swatch = FColorSwatches[target]) {
    QPixmap pixmap(swatch->iconSize());
    pixmap.fill(color);
    {
      // The inner block ends the painter before the pixmap is handed to the icon; a pixmap should
      // not be copied while it is being painted on.
      QPainter painter(&pixmap);
      painter.setPen(palette().color(QPalette::WindowText));
      // With a one pixel pen drawRect reaches one pixel past the given width and height, so a 16
      // pixel swatch needs a rectangle of 15 to keep its right and bottom edges visible.
      painter.drawRect(pixmap.rect().adjusted(0, 0, -1, -1));
    }
    swatch->setIcon(QIcon(pixmap));
  }
}

void TfmBaseVDBD::ApplySwatchColor(TColorTarget target) {
  SetSelectionColor(target, FSwatchColors[target]);
}

// The button's x is relative to the colour panel, so the point is mapped from the panel and not
// from the button. Before the bar is built the result is a null point.
QPoint TfmBaseVDBD::ColorDialogPosition(TColorTarget target) const {
  // Just below the colour panel, at the button's left edge.
  const QWidget *button = FColorButtons[target];
  if (!button || !FColorPanel)
    return QPoint();
  return FColorPanel->mapToGlobal(QPoint(button->x(), FColorPanel->height()));
}

// Leaves before any dialog opens when nothing is selected. OnChooseColor, when set, takes the
// dialog's place and gets the current swatch colour as its start.
void TfmBaseVDBD::ChooseColor(TColorTarget target) {
  if (SelectionOf(FModel->CurrentPage()).isEmpty())
    return;
  // Stays invalid when the dialog is cancelled, and an invalid answer from OnChooseColor is
  // treated in the same way.
  QColor chosen;
  if (OnChooseColor) {
    chosen = OnChooseColor(FSwatchColors[target]);
  } else {
    TColorDialogOnScreen dialog(FSwatchColors[target], this);
    dialog.setWindowTitle(FColorButtons[target] ? FColorButtons[target]->toolTip() : QString());
    dialog.move(ColorDialogPosition(target));
    if (dialog.exec() == QDialog::Accepted)
      chosen = dialog.selectedColor();
  }
  if (!chosen.isValid())
    return;
  // The swatch has to be set first, because ApplySwatchColor takes the colour from there.
  SetSwatchColor(target, chosen);
  ApplySwatchColor(target);
}

// True only when the style was reset. Another kind of page, an empty selection or a refused
// question gives false and leaves the objects alone. A single object is reset without asking.
bool TfmBaseVDBD::ResetSelectionStyle() {
  auto *page = qobject_cast<TvDBDModelPage *>(FModel->CurrentPage());
  if (!page || page->SelectionCount() == 0)
    return false;
  if (page->SelectionCount() > 1) {
    const QString question =
        GetMessageStringFmt(QStringLiteral("sConfirmResetSelObjStyle"),
                            QStringLiteral("Style of %d selected objects will be reset. Continue?"),
                            {page->SelectionCount()});
    // The two ways of asking answer differently: OnQuestion agrees with 0, the message box with
    // mrOk.
    const bool ok = OnQuestion ? OnQuestion(question) == 0
                               : MessageDlgEx(question, mtConfirmation, mbOKCancel, 0) == mrOk;
    if (!ok)
      return false;
  }
  page->ApplyStyleOptions(true, true);
  FMain->WindowInvalidate();
  FNavigator->WindowInvalidate();
  UpdateStyleControls();
  return true;
}

// Everything is selected first and then narrowed: whole-object selection is switched off and each
// box's column selection is cleared.
void TfmBaseVDBD::SelectAllHeaders() {
  TvDBDCustomModelPage *page = FModel->CurrentPage();
  if (!page)
    return;
  page->SelectAll();
  page->SetSelectWholeObject(false);
  for (TvDBDBaseTable *box : FModel->Boxes(page))
    box->ClearColumnSelection();
  FMain->WindowInvalidate();
  FNavigator->WindowInvalidate();
  UpdateCommands();
}

// Brings the bar in line with the selection. It does nothing until BuildStyleBar has made the font
// box. With nothing selected the controls are disabled but keep the values they showed last.
void TfmBaseVDBD::UpdateStyleControls() {
  if (!FcbFontName)
    return;
  TvDBDCustomModelPage *page = FModel->CurrentPage();
  const QList<TvDBDFloatObject *> selection = SelectionOf(page);
  // The earlier state is put back at the end instead of false, so a caller that had already
  // blocked undo keeps it blocked.
  const bool blocked = FModel->UndoBlocked();
  FModel->SetUndoBlocked(true);
  // Filling the controls can set off the handlers in BuildStyleBar; with this flag up they do not
  // write the shown values back to the objects.
  FUpdatingStyle = true;
  for (QWidget *control : std::as_const(FStyleControls))
    control->setEnabled(!selection.isEmpty());
  // One selected object with a pen of its own is enough to enable the pen colour. This has to
  // follow the loop above, which enables the pen controls with all the others.
  bool pen = false;
  for (TvDBDFloatObject *o : selection)
    pen = pen || !IsItem(o);
  FColorButtons[ctPenColor]->setEnabled(pen);
  FColorSwatches[ctPenColor]->setEnabled(pen);
  if (!selection.isEmpty()) {
    // The values all selected objects share; empty where they differ.
    QString name = selection.first()->FontName();
    int size = selection.first()->FontSize();
    // Sizes 8, 8 and 10 turn size into 0, which is shown as an empty box. Once it is 0 it stays
    // so, because each further real size differs from it too.
    for (TvDBDFloatObject *o : selection) {
      if (o->FontName() != name)
        name.clear();
      if (o->FontSize() != size)
        size = 0;
    }
    FcbFontName->setEditText(name);
    FcbFontSize->setEditText(size > 0 ? QString::number(size) : QString());
    // The buttons follow the first object even in a mixed selection. ToggleFontStyle decides by
    // the same object, so a pressed button means that the next click removes the style.
    const TFontStyles styles = selection.first()->FontStyle();
    Action(QStringLiteral("aBold"))->setChecked(styles.testFlag(fsBold));
    Action(QStringLiteral("aItalic"))->setChecked(styles.testFlag(fsItalic));
    Action(QStringLiteral("aUnderline"))->setChecked(styles.testFlag(fsUnderline));
  }
  // The actions are disabled themselves, not just their buttons, so the shortcuts stop working as
  // well.
  for (const char *name : {"aBold", "aItalic", "aUnderline"})
    Action(QString::fromLatin1(name))->setEnabled(!selection.isEmpty());
  FUpdatingStyle = false;
  FModel->SetUndoBlocked(blocked);
}

// Has to run before BuildAlignmentPalette, which fills the empty grid created here. The bar is
// returned without a parent, so the caller must put it into a layout or own it.
QWidget *TfmBaseVDBD::BuildToolsBar() {
  // The "New object" tools stand in a column at the left of the diagram, so
  // that the style row above it keeps room for its controls.
  auto *bar = new QWidget;
  bar->setObjectName(QStringLiteral("tbNewObject"));
  auto *layout = new QVBoxLayout(bar);
  layout->setContentsMargins(2, 2, 2, 2);
  layout->setSpacing(2);
  struct Tool {
    const char *Name, *Caption, *Short;
    TDrawingTool Tool;
  };
  for (const Tool &t :
       {Tool{"aSelectTool", "Select", "Select", dtSelect},
        Tool{"aCreateTable", "Create Table", "Table", dtTable},
        Tool{"aCreateRelation", "Create Relation", "Relation", dtRelation},
        Tool{"aCreateVirtualRelation", "Create Virtual Relation", "Virtual", dtVirtualRelation},
        Tool{"aCreateComment", "Create Comment", "Comment", dtComment},
        Tool{"aCreateView", "Create View", "View", dtView},
        Tool{"aCreateProcedure", "Create Procedure", "Procedure", dtProcedure},
        Tool{"aCreateFunction", "Create Function", "Function", dtFunction}}) {
    QAction *a = ObjectActions()->AddAction(
        QString::fromLatin1(t.Name),
        GetMessageString(QString::fromLatin1(t.Name), QString::fromLatin1(t.Caption)),
        QKeySequence());
    // The tools show which one is active, and the designer starts with Select pressed.
    a->setCheckable(true);
    a->setChecked(t.Tool == dtSelect);
    // The bar's short caption; menus show the whole one.
    a->setIconText(QString::fromLatin1(t.Short));
    // The table lives only as long as the loop, so the handler captures a copy of the value and
    // not a reference to the entry.
    const TDrawingTool tool = t.Tool;
    connect(a, &QAction::triggered, this, [this, tool] { SelectDrawingTool(tool); });
    auto *button = new QToolButton;
    // Skips the leading "a" of the action's name: "aCreateTable" becomes "bbCreateTable".
    button->setObjectName(QStringLiteral("bb") + QLatin1String(t.Name + 1));
    ToggleClicks(button);
    button->setDefaultAction(a);
    button->setToolButtonStyle(Qt::ToolButtonTextOnly);
    // Set after setDefaultAction, which puts the action's text on the button and would replace an
    // earlier one.
    button->setText(QString::fromLatin1(t.Short));
    button->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    // The action's tip: the command, or why it cannot run.
    layout->addWidget(button);
  }
  // The alignment palette below them; its buttons come with the commands.
  FAlignPalette = new QWidget;
  FAlignPalette->setObjectName(QStringLiteral("tbAlignmentPalette"));
  auto *grid = new QGridLayout(FAlignPalette);
  grid->setContentsMargins(0, 8, 0, 0);
  grid->setSpacing(2);
  layout->addWidget(FAlignPalette);
  layout->addStretch();
  return bar;
}

namespace {
// Building the buttons and painting their icons both walk this table, and its order is also the
// order in the grid.
const QPair<const char *, TVDBDAlignCommand> AlignCommands[] = {
    {"aAlignLeft", acAlignLeft},
    {"aAlignRight", acAlignRight},
    {"aAlignTop", acAlignTop},
    {"aAlignBottom", acAlignBottom},
    {"aAlignHorzCenter", acAlignHorzCenter},
    {"aAlignVertCenter", acAlignVertCenter},
    {"aSpaceEquallyHorz", acSpaceEquallyHorz},
    {"aSpaceEquallyVert", acSpaceEquallyVert}};
} // namespace

// Needs the palette widget from BuildToolsBar, and the alignment actions must already be
// registered under these names.
void TfmBaseVDBD::BuildAlignmentPalette() {
  auto *grid = qobject_cast<QGridLayout *>(FAlignPalette->layout());
  // Row and column come from the running index: aAlignBottom is the fourth entry, so at is 3 and
  // it lands in row 1, column 1.
  int at = 0;
  for (const auto &[name, command] : AlignCommands) {
    auto *button = new QToolButton;
    button->setObjectName(QStringLiteral("bb") + QLatin1String(name + 1));
    button->setDefaultAction(Action(QString::fromLatin1(name)));
    button->setAutoRaise(true);
    button->setToolButtonStyle(Qt::ToolButtonIconOnly);
    // Two to a row: left and right, tops and bottoms, the centres, spacing.
    grid->addWidget(button, at / 2, at % 2);
    ++at;
  }
  PaintAlignmentIcons();
  // Drawn again in the colours of another theme.
  FAlignPalette->installEventFilter(this);
}

// The icons are set on the actions, so the buttons take them over without being touched here.
void TfmBaseVDBD::PaintAlignmentIcons() {
  for (const auto &[name, command] : AlignCommands)
    Action(QString::fromLatin1(name))->setIcon(AlignIcon(command, FAlignPalette->palette()));
}

// Creates the controls that UpdateStyleControls later fills and enables. As with the tools bar,
// the caller takes over the returned widget.
QWidget *TfmBaseVDBD::BuildStyleBar() {
  auto *bar = new QWidget;
  bar->setObjectName(QStringLiteral("tbObjectCustomization"));
  auto *layout = new QHBoxLayout(bar);
  layout->setContentsMargins(4, 2, 4, 2);
  layout->setSpacing(4);
  auto *fontName = new QFontComboBox;
  fontName->setObjectName(QStringLiteral("cbFontName"));
  fontName->setAccessibleName(QStringLiteral("Font"));
  fontName->setEditable(true);
  fontName->setInsertPolicy(QComboBox::NoInsert);
  fontName->setMinimumContentsLength(14);
  // From here on UpdateStyleControls no longer returns early, so it must not run before the style
  // actions and colour buttons below exist.
  FcbFontName = fontName;
  // textActivated comes from a choice by the user, not from setEditText, so showing another
  // selection's font does not apply it.
  connect(fontName, &QComboBox::textActivated, this, [this](const QString &text) {
    if (!FUpdatingStyle)
      SetSelectionFontName(text);
  });
  FcbFontSize = new QComboBox;
  FcbFontSize->setObjectName(QStringLiteral("cbFontSize"));
  FcbFontSize->setAccessibleName(QStringLiteral("Font size"));
  FcbFontSize->setEditable(true);
  FcbFontSize->setInsertPolicy(QComboBox::NoInsert);
  // These are only suggestions; any other size the validator admits can be typed.
  for (int size : {8, 9, 10, 11, 12, 14, 16, 18, 20, 22, 24, 26, 28, 36, 48, 72})
    FcbFontSize->addItem(QString::number(size));
  // Only digits can be typed.
  FcbFontSize->lineEdit()->setValidator(new QIntValidator(1, 999, FcbFontSize));
  FcbFontSize->setMinimumContentsLength(3);
  connect(FcbFontSize, &QComboBox::textActivated, this, [this](const QString &text) {
    if (!FUpdatingStyle)
      SetSelectionFontSize(text);
  });
  // Applies a typed size on Enter or when the focus leaves. Disabling the box while it has the
  // focus can also end the editing, and the two tests keep that from changing the objects.
  connect(FcbFontSize->lineEdit(), &QLineEdit::editingFinished, this, [this] {
    if (!FUpdatingStyle && FcbFontSize->isEnabled())
      SetSelectionFontSize(FcbFontSize->currentText());
  });
  layout->addWidget(FcbFontName);
  layout->addWidget(FcbFontSize);
  // What is in this list is enabled and disabled with the selection. The three style actions are
  // not in it and are handled by name.
  FStyleControls << FcbFontName << FcbFontSize;
  struct Style {
    const char *Name, *Caption, *Text;
    int Flag;
    QKeySequence Key;
  };
  for (const Style &st :
       {Style{"aBold", "Bold", "B", int(fsBold), QKeySequence::Bold},
        Style{"aItalic", "Italic", "I", int(fsItalic), QKeySequence::Italic},
        Style{"aUnderline", "Underline", "U", int(fsUnderline), QKeySequence::Underline}}) {
    QAction *a = ObjectActions()->AddAction(
        QString::fromLatin1(st.Name),
        GetMessageString(QString::fromLatin1(st.Name), QString::fromLatin1(st.Caption)), st.Key);
    a->setCheckable(true);
    // The button shows the letter; the action keeps the whole name.
    a->setIconText(QString::fromLatin1(st.Text));
    // The shortcut is meant for the whole window, so the action is added to the window itself and
    // does not depend on the button alone.
    a->setShortcutContext(Qt::WindowShortcut);
    addAction(a);
    const int flag = st.Flag;
    // triggered is used and not toggled, because setChecked in UpdateStyleControls would raise
    // toggled again. Qt flips the check mark before this runs; WithGroupUndo then sets it from the
    // objects.
    connect(a, &QAction::triggered, this, [this, flag] {
      if (!FUpdatingStyle)
        ToggleFontStyle(flag);
    });
    auto *button = new QToolButton;
    button->setObjectName(QStringLiteral("bb") + QLatin1String(st.Name + 1));
    ToggleClicks(button);
    button->setDefaultAction(a);
    button->setText(QString::fromLatin1(st.Text));
    // Each letter is drawn in the style it stands for, as only one of the three comparisons is
    // true for a given flag.
    QFont f = button->font();
    f.setBold(flag == int(fsBold));
    f.setItalic(flag == int(fsItalic));
    f.setUnderline(flag == int(fsUnderline));
    button->setFont(f);
    layout->addWidget(button);
  }
  // The colour panel: per colour a button that applies its swatch's colour
  // (so does a click on the swatch) and whose drop-down opens the colour
  // dialog below the panel.
  FColorPanel = new QWidget;
  FColorPanel->setObjectName(QStringLiteral("pnColors"));
  auto *colours = new QHBoxLayout(FColorPanel);
  colours->setContentsMargins(0, 0, 0, 0);
  colours->setSpacing(2);
  struct Colour {
    const char *Name, *Caption, *Short;
    TColorTarget Target;
  };
  for (const Colour &c : {Colour{"bbFontColor", "Font Color", "Font", ctFontColor},
                          Colour{"bbPenColor", "Pen Color", "Pen", ctPenColor},
                          Colour{"bbBrushColor", "Brush Color", "Brush", ctBrushColor}}) {
    const TColorTarget target = c.Target;
    const QString caption =
        GetMessageString(QString::fromLatin1(c.Name), QString::fromLatin1(c.Caption));
    auto *button = new QToolButton;
    button->setObjectName(QString::fromLatin1(c.Name));
    button->setText(QString::fromLatin1(c.Short));
    button->setToolTip(caption);
    button->setToolButtonStyle(Qt::ToolButtonTextOnly);
    // Splits the button: the main part raises clicked and applies the colour, the arrow opens the
    // menu that leads to the dialog.
    button->setPopupMode(QToolButton::MenuButtonPopup);
    // The button is the menu's parent because setMenu does not take ownership.
    auto *drop = new QMenu(button);
    drop->addAction(caption + QStringLiteral("..."), this, [this, target] { ChooseColor(target); });
    button->setMenu(drop);
    connect(button, &QToolButton::clicked, this, [this, target] { ApplySwatchColor(target); });
    auto *swatch = new QToolButton;
    swatch->setObjectName(QString::fromLatin1(c.Name) + QStringLiteral("Swatch"));
    swatch->setAutoRaise(true);
    swatch->setIconSize(QSize(16, 16));
    swatch->setToolTip(caption);
    swatch->setAccessibleName(caption);
    connect(swatch, &QToolButton::clicked, this, [this, target] { ApplySwatchColor(target); });
    colours->addWidget(button);
    colours->addWidget(swatch);
    colours->addSpacing(4);
    // Both arrays must be filled before SetSwatchColor, which finds the button to paint through
    // FColorSwatches. The call sets the colour already stored, merely to give the new button its
    // picture.
    FColorButtons[target] = button;
    FColorSwatches[target] = swatch;
    SetSwatchColor(target, FSwatchColors[target]);
    FStyleControls << button << swatch;
  }
  layout->addWidget(FColorPanel);
  layout->addStretch();
  return bar;
}
