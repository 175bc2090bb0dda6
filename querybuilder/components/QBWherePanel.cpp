/*
 * Shows a parser's condition list as a tree of text rows and lets the user edit it by mouse, keys,
 * menus, an inline editor and dropped fields. Loading goes from the model to the rows through
 * RefreshRows and BuildRows; edits go the other way, the row setters and EnterText changing a row
 * and its linked criterion together. The tree operations take their target from FOldElement, so
 * whoever calls them must set it first. Controls hold unscrolled positions computed by LayoutFrom,
 * while painting and hit testing apply the scroll offsets. The WHERE and HAVING subclasses at the
 * end supply the criterion list and the kind of function words offered.
 */
#include "querybuilder/components/QBWherePanel.h"

#include "querybuilder/components/QBClasses_DEVEXP.h"
#include "querybuilder/components/QBDialogs.h"
#include "querybuilder/components/QBFullQueryBuilder.h"
#include "querybuilder/components/QBTable.h"
#include "querybuilder/components/QBWindow.h"

#include "querybuilder/core/QBParser.h"
#include "querybuilder/core/QBScanner.h"

#include "platform/rtl/SysUtils.h"

#include <QApplication>
#include <QDragEnterEvent>
#include <QHeaderView>
#include <QKeyEvent>
#include <QMimeData>
#include <QPainter>
#include <QScrollBar>
#include <QTextBlock>
#include <QToolTip>

#include <algorithm>
#include <cmath>

namespace {

bool Blank(const QString &S) {
  return S.trimmed().isEmpty();
}

// Refusals of the tree operations reach the user as a message; the tree and
// the model stay as they were.
template <class F> void Guard(F &&Action) {
  try {
    Action();
  } catch (const Exception &e) {
    MessageDlg(e.Message(), mtError, MsgDlgButton(mbOK));
  }
}

// The grouping menu lists the filters in this order; each entry passes on its caption together
// with the enumerator as a number.
const TQBCriterionFilter GroupFilters[] = {cfAll, cfAny, cfNone, cfNotAll, cfNot};

} // namespace

// Nine spaces stand for "no value", so that an empty piece still has a width to click on. Tests
// for an empty value therefore go through Blank, which trims, and not through isEmpty.
const QString TQBControl::Placeholder = QString(9, QLatin1Char(' '));

// Prepares a text for display on one line: line breaks become spaces and an empty text becomes the
// placeholder. A text of 50 characters stays whole, one of 51 is cut to 49 plus an ellipsis. The
// full value stays in the row's own fields.
void TQBControl::SetText(const QString &Value) {
  QString text = Value;
  text.replace(QLatin1Char('\r'), QLatin1Char(' ')).replace(QLatin1Char('\n'), QLatin1Char(' '));
  if (text.isEmpty())
    text = Placeholder;
  else if (text.size() > 50)
    text = text.left(49) + QChar(0x2026);
  FText = text;
}

// --- rows --------------------------------------------------------------------------------

TQBCriterionRows::~TQBCriterionRows() = default;

// The slot is made before the row, so Count already includes it while the row's constructor runs,
// but IndexOf cannot find the row until the pointer is stored. The callers lay the row out again
// afterwards, which gives it its final number.
TQBCriterionRow *TQBCriterionRows::Add() {
  FItems.push_back(nullptr);
  FItems.back() = std::make_unique<TQBCriterionRow>(this);
  return FItems.back().get();
}

// Destroys the row with its controls and all rows below it, so the panel must have let go of its
// pointers to them. Index must lie within the list.
void TQBCriterionRows::Delete(int Index) {
  FItems.erase(FItems.begin() + Index);
}

void TQBCriterionRows::Clear() {
  FItems.clear();
}

// Gives -1 for a row that is not in this list; the search does not go into child rows.
int TQBCriterionRows::IndexOf(const TQBCriterionRow *Row) const {
  for (int i = 0; i < Count(); ++i)
    if (FItems[i].get() == Row)
      return i;
  return -1;
}

// The order matters: Reset chooses the operator, the fixed controls come next, and Synchronize
// then adds as many argument controls as that operator takes. The row starts one margin step to
// the right of its parent row, or one step from the edge if it has none.
TQBCriterionRow::TQBCriterionRow(TQBCriterionRows *Collection) : FCollection(Collection) {
  FRows = std::make_unique<TQBCriterionRows>(Collection->Parent(), this);
  Reset();
  // These five controls exist in every row, shown or not; argument controls follow them, so
  // argument k is found at ceFirstArgument + k.
  for (int i = 0; i < 5; ++i)
    FQBControls.push_back(std::make_unique<TQBControl>(this, i));
  Synchronize();
  TQBCriterionRow *parent = Collection->ParentRow();
  const int step = Panel() ? Panel()->MarginStep() : 15;
  LayoutFrom(parent ? parent->LeftBound() + step : step);
}

TQBCriterionRow::~TQBCriterionRow() = default;

// Puts back the display values and leaves the linked criterion alone.
void TQBCriterionRow::Reset() {
  FGroupOperator.clear();
  FAggregateFunc1 = TQBControl::Placeholder;
  FField = TQBControl::Placeholder;
  FAggregateFunc2 = TQBControl::Placeholder;
  FOperator = Panel() ? Panel()->FirstOperator() : nullptr;
}

// Keeps the lists of values and controls in step with the operator: count values and 5 + count
// controls. Going from an operator with two values to one with a single value drops the second
// value and leaves 6 of 7 controls; without an operator there are no values and 5 controls. New
// values start as the placeholder.
void TQBCriterionRow::Synchronize() {
  const int count = FOperator ? FOperator->Count() : 0;
  while (FArguments.size() > count)
    FArguments.removeLast();
  while (FArguments.size() < count)
    FArguments << TQBControl::Placeholder;
  while (ControlCount() > 5 + count)
    FQBControls.pop_back();
  while (ControlCount() < 5 + count)
    FQBControls.push_back(std::make_unique<TQBControl>(this, ControlCount()));
}

bool TQBCriterionRow::HasSubQuery() const {
  return FCriterion && FCriterion->RightSide()->IsQuery();
}

// A condition of this kind is painted in the error colour and gets a tooltip saying that it is
// left out of the query.
bool TQBCriterionRow::Unfinished() const {
  return !IsGroup() && FCriterion && FCriterion->LacksOperand();
}

// Builds the number by recursion up to the root, whose own text is a space and is not part of it:
// the third row inside the second top row gets "2." and "3.", so "2.3.".
QString TQBCriterionRow::FullIndex() const {
  TQBCriterionRow *parent = ParentRow();
  if (!parent)
    return QStringLiteral(" ");
  const QString own = QString::number(Index() + 1) + QLatin1Char('.');
  return parent->IsRoot() ? own : parent->FullIndex() + own;
}

// Looks from the right for a control with a width, leaving out the number button; when all are
// hidden it falls back to the control after that button.
TQBControl *TQBCriterionRow::LastVisibleControl() const {
  for (int i = ControlCount() - 1; i > 0; --i)
    if (FQBControls[i]->Width() > 0)
      return FQBControls[i].get();
  return FQBControls.size() > 1 ? FQBControls[1].get() : FQBControls[0].get();
}

void TQBCriterionRow::SetGroupOperator(const QString &Value) {
  FGroupOperator = Value;
  SetExpanded(true);
  Layout();
}

// A row without child rows cannot be expanded, whatever is asked for. Code that fills a group
// therefore has to set the flag again once the children exist.
void TQBCriterionRow::SetExpanded(bool Value) {
  FExpanded = FRows->Count() > 0 ? Value : false;
  Synchronize();
  Layout();
}

// Links the row to its criterion and writes just the operator into it. The other setters write
// through to the criterion from now on, so a row that is being filled from the model is linked
// last.
void TQBCriterionRow::SetCriterion(TQBCriterion *Value) {
  if (Value == FCriterion)
    return;
  FCriterion = Value;
  // A row without an operator the list knows keeps the criterion's text.
  if (FCriterion && FOperator)
    FCriterion->SetOperator(FOperator->Caption());
}

// Writes the field into the left side. With a function such as SUM set, the left side is that call
// and the field "o.Total" becomes its single argument; without one, the left side itself takes the
// name.
void TQBCriterionRow::SetField(const QString &Value) {
  if (Value == FField)
    return;
  if (FCriterion) {
    TQBFunctionDef *left = FCriterion->LeftSide();
    TQBFunctionDef *target = left;
    if (!Blank(FAggregateFunc1)) {
      left->Arguments()->Clear();
      target = left->Arguments()->Add();
    } else {
      left->Arguments()->Clear();
    }
    target->SetName(Value.trimmed());
    target->SetKind(fkExpression);
  }
  FField = Value;
}

// The controls have to be matched to the new operator before Layout walks over them. The values on
// the criterion's right side are left as they are here; ChooseOperator brings them into line.
void TQBCriterionRow::SetOperator(TQBOperator *Value) {
  if (Value == FOperator)
    return;
  FOperator = Value;
  if (FCriterion)
    FCriterion->SetOperator(Value ? Value->Caption() : QString());
  Synchronize();
  Layout();
}

namespace {

// An aggregate (or qualifier) applied to an operand, or taken away from it.
void ApplyWrapper(TQBFunctionDef *Target, const QString &Old, const QString &Value) {
  const bool oldBlank = Blank(Old), newBlank = Blank(Value);
  // A function is put around a plain operand: "a.x" with SUM becomes SUM(a.x). The operand is
  // copied first, because clearing the target and then assigning it to its own argument would lose
  // it.
  if (!newBlank && oldBlank) {
    TQBFunctionDef copy;
    copy.SetParser(Target->Parser());
    copy.Assign(Target);
    Target->Arguments()->Clear();
    Target->Arguments()->Add()->Assign(&copy);
    Target->SetName(Value.trimmed());
    Target->SetKind(fkFunction);
  } else if (!newBlank || oldBlank) {
    // One function replaces another, MAX(a.x) for SUM(a.x), so the name changes and the arguments
    // stay. Two blank names would also come here, but both callers return before that.
    Target->SetName(Value.trimmed());
    Target->SetKind(fkFunction);
  } else if (Target->Arguments()->Count() == 1) {
    // The function is taken away and its operand moves up: SUM(a.x) becomes "a.x" again. The copy
    // is needed because the argument belongs to the very object that is being overwritten.
    TQBFunctionDef copy;
    copy.SetParser(Target->Parser());
    copy.Assign(Target->Arguments()->Items(0));
    Target->Assign(&copy);
  } else {
    // With no argument, or with several, there is no single operand to move up, so the name is
    // emptied and the kind becomes unknown.
    Target->SetName(QString());
    Target->SetKind(fkUnknown);
  }
}

} // namespace

// An empty string and the placeholder count as the same value, so changing between them touches
// nothing. FAggregateFunc1 is updated last because ApplyWrapper needs the old word to know whether
// the left side is already a call.
void TQBCriterionRow::SetAggregateFunc1(const QString &Value) {
  if (Value == FAggregateFunc1 || (Blank(Value) && Blank(FAggregateFunc1)))
    return;
  if (FCriterion)
    ApplyWrapper(FCriterion->LeftSide(), FAggregateFunc1, Value);
  FAggregateFunc1 = Value;
}

void TQBCriterionRow::SetAggregateFunc2(const QString &Value) {
  if (Value == FAggregateFunc2 || (Blank(Value) && Blank(FAggregateFunc2)))
    return;
  if (FCriterion) {
    TQBFunctionDefs *right = FCriterion->RightSide();
    // ApplyWrapper works on an operand, so an empty right side is given one first.
    if (right->Count() == 0)
      right->Add();
    ApplyWrapper(right->Items(0), FAggregateFunc2, Value);
    // The word is also kept as the name of the whole right side, which is where BuildConditionRow
    // looks for it when the right side is a query.
    right->SetName(Value.trimmed());
  }
  FAggregateFunc2 = Value;
}

// Copies what the source row shows, but not its criterion or its child rows, and places the copy
// one step further right, as a child of the source. If this row were already linked, the setters
// would write into its criterion, so MakeCompositeCondition links it afterwards.
void TQBCriterionRow::Assign(const TQBCriterionRow *Source) {
  SetGroupOperator(Source->FGroupOperator);
  SetAggregateFunc1(Source->FAggregateFunc1);
  SetField(Source->FField);
  SetAggregateFunc2(Source->FAggregateFunc2);
  SetOperator(Source->FOperator);
  Synchronize();
  // The values are copied after the operator is set, since Synchronize has by then given the list
  // its length and would have trimmed or padded an earlier copy.
  FArguments = Source->FArguments;
  FCorrect = Source->FCorrect;
  FHint = Source->FHint;
  FExpanded = FRows->Count() > 0 && Source->FExpanded;
  Synchronize();
  LayoutFrom(Source->LeftBound() + (Panel() ? Panel()->MarginStep() : 15));
}

void TQBCriterionRow::Layout() {
  LayoutFrom(FLeftBound);
}

// Places the controls from left to right in unscrolled coordinates. A hidden control gets width 0,
// and painting, hit testing and key movement all take that as "not there". With a left bound of
// 15, a row height of 20 and a number text 12 wide, the button is 32 wide and the next control
// starts at 15 + 32 + 5 = 52.
void TQBCriterionRow::LayoutFrom(int LeftBound) {
  FLeftBound = LeftBound;
  TQBCriterionPanel *panel = Panel();
  auto width = [panel](const QString &S) { return panel ? panel->TextWidth(S, true) : 0; };
  int x = LeftBound;
  TQBControl *number = FQBControls[ceNumber].get();
  number->SetText(FullIndex());
  number->SetLeft(x);
  // The root's own number text is just a space; PaintRow draws three dots on its button, so that
  // is what gets measured.
  const int buttonText = IsRoot() ? width(QStringLiteral("...")) : width(number->Text());
  number->SetWidth((panel ? panel->RowHeight() : 20) + buttonText);
  x += number->Width() + 5;
  if (IsGroup()) {
    TQBControl *logic = FQBControls[ceAggregate1].get();
    // A collapsed group keeps a space here, wide enough to be clicked; PaintRow draws dots in
    // place of the group operator.
    logic->SetText(FExpanded || IsRoot() ? FGroupOperator : QStringLiteral(" "));
    logic->SetLeft(x);
    logic->SetWidth(width(logic->Text()));
    // The remaining controls of a group are lined up behind its operator with no width, so no
    // position from an earlier layout is left in them.
    for (int i = ceField; i < ControlCount(); ++i) {
      FQBControls[i]->SetLeft(x + logic->Width());
      FQBControls[i]->SetWidth(0);
    }
    return;
  }
  const bool where = panel && !panel->UseAggregates();
  TQBControl *agg1 = FQBControls[ceAggregate1].get();
  agg1->SetText(FAggregateFunc1);
  agg1->SetLeft(x);
  // The function in front of the field belongs to HAVING rows, and there too it is shown only if
  // the parser knows any aggregates.
  if (where || !panel || panel->Aggregates().isEmpty()) {
    agg1->SetWidth(0);
  } else {
    agg1->SetWidth(width(agg1->Text()));
    x += agg1->Width() + 10;
  }
  TQBControl *field = FQBControls[ceField].get();
  field->SetText(FField);
  field->SetLeft(x);
  // A condition written whole as one value ("a REGEXP 'x'", "a NOT
  // REGEXP 'x'") has no operator of the list: its text is shown alone.
  const bool whole =
      !FOperator && FCriterion && !Blank(FField) && FField != TQBControl::Placeholder;
  field->SetWidth(FOperator || whole ? width(field->Text()) : 0);
  if (FOperator || whole)
    x += field->Width() + 5;
  TQBControl *op = FQBControls[ceOperator].get();
  op->SetText(FOperator ? FOperator->Caption() : QStringLiteral(" "));
  op->SetLeft(x);
  op->SetWidth(FOperator ? width(op->Text()) : 0);
  if (FOperator)
    x += op->Width() + 10;
  TQBControl *agg2 = FQBControls[ceAggregate2].get();
  agg2->SetText(FAggregateFunc2);
  agg2->SetLeft(x);
  // In a HAVING row the second function goes with operators that take exactly one value. In a
  // WHERE row it stands before a sub-query, provided the scanner knows qualifiers or predicates.
  bool hidden;
  if (!where)
    hidden = !panel || panel->Aggregates().isEmpty() || !FOperator || FOperator->Count() != 1;
  else
    hidden = (panel->Qualifiers().isEmpty() && panel->Predicates().isEmpty()) || !HasSubQuery();
  if (hidden) {
    agg2->SetWidth(0);
  } else {
    agg2->SetWidth(width(agg2->Text()));
    x += agg2->Width() + 10;
  }
  // The gap between two values leaves room for the operator's joining word, which PaintRow centres
  // there. A first value 40 wide with a word 24 wide puts the second one 40 + 24 + 10 = 74 to the
  // right of the first.
  const int relate = FOperator && panel ? panel->TextWidth(FOperator->Relate(), false) : 0;
  for (int i = ceFirstArgument; i < ControlCount(); ++i) {
    TQBControl *arg = FQBControls[i].get();
    arg->SetText(FArguments.value(i - ceFirstArgument));
    arg->SetLeft(x);
    arg->SetWidth(width(arg->Text()));
    x += arg->Width() + relate + 10;
  }
}

// Follows the last child down as long as the rows are expanded; a collapsed or childless row is
// its own answer.
TQBCriterionRow *TQBCriterionRow::LastVisibleDescendant() const {
  const TQBCriterionRow *row = this;
  while (row->FExpanded && row->FRows->Count() > 0)
    row = row->FRows->Items(row->FRows->Count() - 1);
  return const_cast<TQBCriterionRow *>(row);
}

// The row displayed directly above: the deepest visible row of the previous sibling, or the parent
// for a first child. For the root the result is null.
TQBCriterionRow *TQBCriterionRow::GetPreviousRow() const {
  const int index = Index();
  if (index > 0)
    return FCollection->Items(index - 1)->LastVisibleDescendant();
  return ParentRow();
}

// The row displayed directly below, which makes this a depth-first walk over expanded rows. In the
// order 1., 1.1., 1.2., 2. the step from 1.2. climbs to 1. and finds its sibling 2.; after the
// last row the result is null.
TQBCriterionRow *TQBCriterionRow::GetNextRow() const {
  if (FExpanded && FRows->Count() > 0)
    return FRows->Items(0);
  const TQBCriterionRow *row = this;
  while (row) {
    const int index = row->Index();
    if (index + 1 < row->FCollection->Count())
      return row->FCollection->Items(index + 1);
    row = row->ParentRow();
  }
  return nullptr;
}

// --- value editor and field list ---------------------------------------------------------

TQBMemo::TQBMemo(QWidget *AParent) : QPlainTextEdit(AParent) {
  setLineWrapMode(QPlainTextEdit::NoWrap);
  setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  document()->setDocumentMargin(1);
  SetEditBorderStyle(ebsNone);
}

void TQBMemo::SetEditBorderStyle(TQBEditBorderStyle V) {
  FBorderStyle = V;
  // The window itself always keeps a thin border.
  setFrameStyle(QFrame::Box | QFrame::Plain);
  setLineWidth(1);
}

// The panel's handler comes first; when it returns true the key is used up and the editor does not
// see it.
void TQBMemo::keyPressEvent(QKeyEvent *event) {
  if (OnKey && OnKey(event))
    return;
  QPlainTextEdit::keyPressEvent(event);
}

void TQBMemo::focusOutEvent(QFocusEvent *event) {
  QPlainTextEdit::focusOutEvent(event);
  // Hiding a focused editor takes its focus away as well. The visibility test keeps that from
  // being treated as the user leaving it.
  if (OnExit && isVisible())
    OnExit();
}

TQBTreeViewEx::TQBTreeViewEx(QWidget *AParent) : QTreeWidget(AParent) {
  hide();
  setHeaderHidden(true);
  setColumnCount(1);
  setEditTriggers(QAbstractItemView::NoEditTriggers);
  setFrameStyle(QFrame::Box | QFrame::Plain);
  setWindowFlag(Qt::SubWindow);
}

// The column stays 10 pixels narrower than the list; at a width of 10 or less it is left
// unchanged.
void TQBTreeViewEx::SetWidthEx(int Value) {
  resize(Value, height());
  if (Value > 10)
    setColumnWidth(0, Value - 10);
}

void TQBTreeViewEx::keyPressEvent(QKeyEvent *event) {
  if (OnKey && OnKey(event))
    return;
  QTreeWidget::keyPressEvent(event);
}

void TQBTreeViewEx::focusOutEvent(QFocusEvent *event) {
  QTreeWidget::focusOutEvent(event);
  // As in the value editor, a list that loses the focus because it was hidden does not report an
  // exit, so Escape can close it without choosing a field.
  if (OnExit && isVisible())
    OnExit();
}

void TQBTreeViewEx::mouseReleaseEvent(QMouseEvent *event) {
  QTreeWidget::mouseReleaseEvent(event);
  if (OnMouseUp)
    OnMouseUp();
}

// --- the panel -------------------------------------------------------------------------

namespace {
// A drag has to offer this format to be let in. The field itself is not read from the drag data
// but from the box selected in the work area.
constexpr const char *FieldMimeType = "application/x-tessaly-qb-field";
}

// Builds the widgets and menus but no rows. Activate is left to the subclasses, because it fills
// the function menu according to FUseAggregates, which they set first.
TQBCriterionPanel::TQBCriterionPanel(QWidget *AOwner, TQBSelectParser *AParser,
                                     const QString &Name)
    : QAbstractScrollArea(AOwner), FParser(AParser) {
  if (!AOwner)
    throw Exception(QStringLiteral("Invalid parent for conditions panel"));
  setObjectName(Name);
  setFocusPolicy(Qt::StrongFocus);
  setAcceptDrops(true);
  // Without tracking, move events would arrive only while a button is held, and the highlight of
  // the number buttons depends on plain movement.
  setMouseTracking(true);
  viewport()->setMouseTracking(true);
  setFrameStyle(QFrame::Box | QFrame::Plain);
  setLineWidth(1);
  FFont = QFont(QStringLiteral("Arial"), 9);
  setFont(FFont);
  // The top list has no parent row and holds a single row, the root that Activate adds; the
  // conditions hang below that one.
  FRows = std::make_unique<TQBCriterionRows>(this, nullptr);
  auto menu = [this](const char *name) {
    auto *m = new TQBPopupMenu(this);
    m->setObjectName(QLatin1String(name));
    return m;
  };
  FpmCondition = menu("pmCondition");
  FpmGrouping = menu("pmGrouping");
  FpmAggregates = menu("pmAggregates");
  FpmOperators = menu("pmOperators");
  FpmEdit = menu("pmEdit");
  FpmQuery = menu("pmQuery");
  FEditFields = new TQBMemo(viewport());
  FEditFields->setObjectName(QStringLiteral("EditFields"));
  FEditFields->hide();
  FEditFields->setToolTip(QStringLiteral("Press Shift+Enter to insert field"));
  FEditFields->setContextMenuPolicy(Qt::CustomContextMenu);
  connect(FEditFields, &QWidget::customContextMenuRequested, this, [this](const QPoint &p) {
    // The menu is filled anew at each request, since "Insert query" depends on the row being
    // edited: it needs a WHERE panel inside a full builder and a row that has no sub-query yet.
    FpmEdit->Clear();
    FpmEdit->Add(QStringLiteral("Insert field"), 0, false, [this] { ShowFieldList(); });
    TQBCriterionRow *row = FEditElement ? FEditElement->OwnerRow() : nullptr;
    if (!FUseAggregates && FullBuilder() && row && !row->HasSubQuery())
      FpmEdit->Add(QStringLiteral("Insert query"), 1, false, [this] {
        // InsertQuery takes its row from FOldElement. The editor is hidden without being applied,
        // so the typed text is dropped and the query takes the place of the value.
        FOldElement = FEditElement;
        FEditFields->hide();
        Guard([this] { InsertQuery(); });
      });
    FLastMenu = FpmEdit;
    if (ShowMenus())
      FpmEdit->Popup(FEditFields->mapToGlobal(p).x(), FEditFields->mapToGlobal(p).y());
  });
  connect(FEditFields, &QPlainTextEdit::textChanged, this, [this] { SizeValueEditor(); });
  // Escape cancels, Shift+Enter opens the field list, Ctrl or Alt with Enter starts a new line,
  // and Enter alone applies the text. The plain case is tested last, because the same key with a
  // modifier would match it too.
  FEditFields->OnKey = [this](QKeyEvent *e) {
    const bool enter = e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter;
    if (e->key() == Qt::Key_Escape) {
      CancelValueEditor();
      return true;
    }
    if (enter && (e->modifiers() & Qt::ShiftModifier)) {
      ShowFieldList();
      return true;
    }
    if (enter && (e->modifiers() & (Qt::ControlModifier | Qt::AltModifier))) {
      FEditFields->textCursor().insertText(QStringLiteral("\n"));
      return true;
    }
    if (enter) {
      ApplyValueEditor();
      return true;
    }
    return false;
  };
  // Leaving the editor applies its text, except when the focus goes to the field list or comes
  // back from it while PickField runs; the edit is still under way then.
  FEditFields->OnExit = [this] {
    if (!IsFieldListVisible() && !FPicking)
      ApplyValueEditor();
  };
}

// The exit handlers are cut off first, as losing the focus during destruction would call back into
// the panel. The field list is a child of the builder or the window, not of the panel, so it is
// deleted here.
TQBCriterionPanel::~TQBCriterionPanel() {
  FEditFields->OnExit = nullptr;
  if (FListTables) {
    FListTables->OnExit = nullptr;
    delete FListTables;
  }
}

// One switch shared by every panel, handed out by reference so that a caller can turn the popups
// off. The menus are still filled and noted in FLastMenu.
bool &TQBCriterionPanel::ShowMenus() {
  static bool show = true;
  return show;
}

// The tree is reset to an empty root, and the menus are filled from the new parser. The conditions
// appear once RefreshRows is called.
void TQBCriterionPanel::SetParser(TQBSelectParser *V) {
  FParser = V;
  Activate();
}

void TQBCriterionPanel::SetRowHeight(int V) {
  FRowHeight = V;
  viewport()->update();
}

// Finds the builder by walking up the parent objects; the result is null when the panel sits
// elsewhere, and the callers test for that.
TCustomQueryBuilder *TQBCriterionPanel::Builder() const {
  for (QObject *o = parent(); o; o = o->parent())
    if (auto *b = qobject_cast<TCustomQueryBuilder *>(o))
      return b;
  return nullptr;
}

TFullQueryBuilder *TQBCriterionPanel::FullBuilder() const {
  TCustomQueryBuilder *b = Builder();
  return b ? dynamic_cast<TFullQueryBuilder *>(b->GetOwnFullQueryBuilder()) : nullptr;
}

QStringList TQBCriterionPanel::Aggregates() const {
  return FParser ? FParser->Aggregates() : QStringList();
}

QStringList TQBCriterionPanel::Qualifiers() const {
  return FParser && FParser->Scanner() ? FParser->Scanner()->Qualifiers() : QStringList();
}

QStringList TQBCriterionPanel::Predicates() const {
  return FParser && FParser->Scanner() ? FParser->Scanner()->Predicates() : QStringList();
}

bool TQBCriterionPanel::IsPredicate(const QString &S) const {
  return FParser && FParser->Scanner() && !Blank(S) && FParser->Scanner()->IsPredicate(S.trimmed());
}

bool TQBCriterionPanel::IsQualifierOrPredicate(const QString &S) const {
  return FParser && FParser->Scanner() && !Blank(S) &&
         (FParser->Scanner()->IsQualifier(S.trimmed()) ||
          FParser->Scanner()->IsPredicate(S.trimmed()));
}

// Null for an index outside the operator list and when there is no parser.
TQBOperator *TQBCriterionPanel::OperatorAt(int Index) const {
  if (!FParser || Index < 0 || Index >= FParser->Operators()->Count())
    return nullptr;
  return FParser->Operators()->Items(Index);
}

int TQBCriterionPanel::OperatorCount() const {
  return FParser ? FParser->Operators()->Count() : 0;
}

QStringList TQBCriterionPanel::OperatorCaptions() const {
  QStringList captions;
  for (int i = 0; i < OperatorCount(); ++i)
    captions << OperatorAt(i)->Caption();
  return captions;
}

QFont TQBCriterionPanel::BoldFont() const {
  QFont f = font();
  f.setBold(true);
  f.setUnderline(true);
  return f;
}

int TQBCriterionPanel::TextWidth(const QString &S, bool Bold) const {
  return QFontMetrics(Bold ? BoldFont() : font()).horizontalAdvance(S);
}

// Gives "alias.caption" for the fields of the tables in the builder, leaving out items whose scope
// type is neither output nor unknown.
QStringList TQBCriterionPanel::Fields() const {
  QStringList fields;
  if (TCustomQueryBuilder *b = Builder())
    for (int t = 0; t < b->Tables()->Count(); ++t) {
      TQBTable *box = b->Tables()->Table(t);
      for (TQBListItem *item : box->Fields())
        if (item->ScopeType() == ptOutput || item->ScopeType() == ptUnknown)
          fields << box->Alias() + QLatin1Char('.') + item->Caption();
    }
  return fields;
}

// --- structure -----------------------------------------------------------------------------

void TQBCriterionPanel::Activate() {
  // These pointers refer to controls owned by the rows, so they are dropped before the rows are
  // destroyed.
  FOldElement = FHotElement = FDragElement = FEditElement = nullptr;
  FEditFields->hide();
  FRows->Clear();
  // The root is a group without a criterion of its own; its operator stands for the filter of the
  // whole list. It stays until the next Activate, which is why other code can fall back to it.
  FFirstRow = FRows->Add();
  FFirstRow->SetGroupOperator(QStringLiteral("All"));
  FFirstRow->Layout();
  FActiveElement = FFirstRow->Control(TQBCriterionRow::ceAggregate1);
  FpmGrouping->Clear();
  for (TQBCriterionFilter f : GroupFilters) {
    const QString caption = FilterCaption(f);
    // The entry runs long after the loop has ended, so it holds the caption and the filter by
    // value. The inner action may refer to them, since Guard runs it at once.
    FpmGrouping->Add(caption, int(f), false, [this, caption, f] {
      Guard([&] { ChooseGroupOperator(caption, int(f)); });
    });
  }
  FpmAggregates->Clear();
  auto addWord = [this](const QString &word) {
    FpmAggregates->Add(word, 0, false, [this, word] { Guard([&] { ChooseAggregate(word); }); });
  };
  if (FUseAggregates) {
    for (const QString &a : Aggregates())
      addWord(a);
  } else {
    const QStringList q = Qualifiers(), p = Predicates();
    for (const QString &w : q)
      addWord(w);
    // The dividing entry is added only if there are words on both sides of it.
    if (!q.isEmpty() && !p.isEmpty())
      FpmAggregates->Add(QStringLiteral("-"), 0, false, nullptr);
    for (const QString &w : p)
      addWord(w);
  }
  UpdateScrollRanges();
  viewport()->update();
}

// Empties the displayed tree and leaves the parser's criteria as they are.
void TQBCriterionPanel::Clear() {
  if (!FFirstRow)
    Activate();
  FFirstRow->Rows()->Clear();
  FFirstRow->SetGroupOperator(QStringLiteral("All"));
  FActiveElement = FFirstRow->Control(TQBCriterionRow::ceAggregate1);
  FOldElement = FHotElement = FDragElement = FEditElement = nullptr;
  FEditFields->hide();
  if (FListTables)
    FListTables->hide();
  UpdateScrollRanges();
  viewport()->update();
}

// Mirrors a criterion list, with its nested lists, as rows in the same order. Each row is filled
// first and linked last, because the setters of a linked row would write the values back into the
// model while it is being read.
void TQBCriterionPanel::BuildRows(TQBCriterionRows *Rows, TQBCriterions *Items) {
  for (int i = 0; i < Items->Count(); ++i) {
    TQBCriterion *c = Items->Items(i);
    TQBCriterionRow *row = Rows->Add();
    if (c->SubItems()->Count() > 0) {
      row->SetGroupOperator(FilterCaption(c->SubItems()->Filter()));
      BuildRows(row->Rows(), c->SubItems());
      row->SetCriterion(c);
      // The group has its child rows only now, so an expanded flag set any earlier would not have
      // lasted.
      row->SetExpanded(true);
      continue;
    }
    BuildConditionRow(row, c);
    row->SetCriterion(c);
    row->SetExpanded(true);
  }
}

// Turns one criterion into the texts of a row. The values are taken after the operator is set, and
// their number may differ from what it takes until BuildRows calls SetExpanded, whose Synchronize
// trims or pads the list.
void TQBCriterionPanel::BuildConditionRow(TQBCriterionRow *Row, TQBCriterion *C) {
  Row->SetField(C->LeftSide()->Script());
  // A condition whose operator is not in the list gives null here; such a row shows its field text
  // alone.
  TQBOperator *op = FParser->Operators()->FindByCaption(C->Operator());
  Row->SetOperator(op);
  QStringList &args = Row->Arguments();
  args.clear();
  TQBFunctionDefs *right = C->RightSide();
  if (right->IsQuery()) {
    // A sub-query is one value. If a qualifier or predicate stands before it, that word gets its
    // own control and the value holds the query text alone.
    if (!IsQualifierOrPredicate(right->Name())) {
      args << right->Script();
    } else {
      Row->SetAggregateFunc2(right->Name());
      args << right->QueryScript();
    }
  } else if (op && op->CommaList()) {
    // An operator with a comma list keeps all its items in one value, edited as a single text.
    TQBFunctionDef *first = right->Count() > 0 ? right->Items(0) : nullptr;
    if (first && IsQualifierOrPredicate(first->Name())) {
      // A qualified call inside the list: its arguments as one text.
      Row->SetAggregateFunc2(first->Name());
      QStringList parts;
      for (int a = 0; a < first->Arguments()->Count(); ++a)
        parts << first->Arguments()->Items(a)->Script();
      args << parts.join(QLatin1Char(','));
    } else if (right->Count() > 0) {
      args << right->Script();
    }
  } else {
    if (right->Count() > 0 && IsQualifierOrPredicate(right->Items(0)->Name()))
      Row->SetAggregateFunc2(right->Items(0)->Name());
    for (int i = 0; i < right->Count(); ++i) {
      TQBFunctionDef *item = right->Items(i);
      // A qualified call is split up: its word is already in its own control, so its arguments are
      // listed here as the values.
      if (IsQualifierOrPredicate(item->Name()) && item->Arguments()->Count() > 0) {
        for (int a = 0; a < item->Arguments()->Count(); ++a)
          args << item->Arguments()->Items(a)->Script();
      } else {
        args << item->Script();
      }
    }
  }
}

// Reads the tree anew from the parser's criteria. The root row is kept and only what hangs below
// it is replaced.
void TQBCriterionPanel::RefreshRows() {
  if (!FFirstRow)
    Activate();
  FFirstRow->Rows()->Clear();
  // The controls these pointed at went with the rows just cleared. The root's control still
  // exists, so the active element can go there.
  FOldElement = FHotElement = FDragElement = FEditElement = nullptr;
  FActiveElement = FFirstRow->Control(TQBCriterionRow::ceAggregate1);
  if (TQBCriterions *items = FParser ? Criterions() : nullptr) {
    FFirstRow->SetGroupOperator(FilterCaption(items->Filter()));
    BuildRows(FFirstRow->Rows(), items);
    FFirstRow->SetExpanded(true);
  }
  UpdateScrollRanges();
  viewport()->update();
}

namespace {
// Visits a row before its children and goes into collapsed groups too, unlike VisibleRows. The
// callers pass the root's child list, so the root itself is not visited, and F must not add or
// remove rows.
void ForEachRow(TQBCriterionRows *Rows, const std::function<void(TQBCriterionRow *)> &F) {
  for (int i = 0; i < Rows->Count(); ++i) {
    F(Rows->Items(i));
    ForEachRow(Rows->Items(i)->Rows(), F);
  }
}
} // namespace

void TQBCriterionPanel::ChangeAlias(const QString &NewName, const QString &OldName) {
  if (NewName == OldName || !FFirstRow)
    return;
  const QString from = OldName + QLatin1Char('.'), to = NewName + QLatin1Char('.');
  ForEachRow(FFirstRow->Rows(), [&](TQBCriterionRow *row) {
    if (row->IsGroup())
      return;
    bool changed = false;
    QString field = row->Field();
    if (field.contains(from)) {
      row->SetField(field.replace(from, to));
      changed = true;
    }
    for (QString &arg : row->Arguments())
      if (arg.contains(from)) {
        arg.replace(from, to);
        changed = true;
      }
    if (changed)
      row->Layout();
  });
  viewport()->update();
}

// First half of an exchange of the operator list: rows hold plain pointers to its operators, so
// these are let go while the name is parked in the text of the operator control. ReloadOperators
// finishes the job.
void TQBCriterionPanel::PrepareToReloadOperators() {
  if (!FFirstRow)
    return;
  ForEachRow(FFirstRow->Rows(), [](TQBCriterionRow *row) {
    if (row->IsGroup())
      return;
    const QString name = row->Operator() ? row->Operator()->Name() : QString();
    row->SetOperator(nullptr);
    // This has to follow SetOperator, whose layout has just overwritten the text. For the same
    // reason no row may be laid out between the two halves of the exchange.
    row->Control(TQBCriterionRow::ceOperator)->SetText(name);
  });
}

void TQBCriterionPanel::ReloadOperators() {
  if (!FFirstRow)
    return;
  ForEachRow(FFirstRow->Rows(), [this](TQBCriterionRow *row) {
    if (row->IsGroup())
      return;
    // The name is read before SetOperator replaces the control's text. The first operator is set
    // as a fallback and stays if the new list has none of that name.
    const QString name = row->Control(TQBCriterionRow::ceOperator)->Text().trimmed();
    row->SetOperator(FirstOperator());
    if (FParser)
      if (TQBOperator *op = FParser->Operators()->FindByName(name))
        row->SetOperator(op);
    row->Layout();
  });
  viewport()->update();
}

// The position in this list is also the vertical position: row i starts at i * FRowHeight before
// scrolling. RowAt, RowTop and the painting rely on this.
QList<TQBCriterionRow *> TQBCriterionPanel::VisibleRows() const {
  QList<TQBCriterionRow *> rows;
  for (TQBCriterionRow *r = FFirstRow; r; r = r->GetNextRow())
    rows << r;
  return rows;
}

// Has to run after each change to the rows, their widths or the size of the view.
void TQBCriterionPanel::UpdateScrollRanges() {
  const QList<TQBCriterionRow *> rows = VisibleRows();
  int right = 0;
  for (TQBCriterionRow *r : rows) {
    TQBControl *last = r->Control(r->ControlCount() - 1);
    right = std::max(right, last->Left() + last->Width());
    right = std::max(right, r->LastVisibleControl()->Left() + r->LastVisibleControl()->Width());
  }
  const int height = int(rows.size()) * FRowHeight;
  // Twelve rows of 20 need 240 pixels; in a view 100 high the bar runs from 0 to 140. Content that
  // fits gives an empty range.
  verticalScrollBar()->setRange(0, std::max(0, height - viewport()->height()));
  verticalScrollBar()->setPageStep(viewport()->height());
  verticalScrollBar()->setSingleStep(FRowHeight);
  horizontalScrollBar()->setRange(0, std::max(0, right + 20 - viewport()->width()));
  horizontalScrollBar()->setPageStep(viewport()->width());
}

void TQBCriterionPanel::SetActiveElement(TQBControl *V) {
  FActiveElement = V;
  viewport()->update();
}

// Y is a position in the view. With rows 20 high, a scroll of 30 and Y at 15 the result is 45 / 20
// = 2, the third visible row.
TQBCriterionRow *TQBCriterionPanel::RowAt(int Y) const {
  const int index = (Y + verticalScrollBar()->value()) / FRowHeight;
  const QList<TQBCriterionRow *> rows = VisibleRows();
  // Integer division rounds towards zero, so a point just above the first row would also give
  // index 0. The test on Y itself rules that out.
  return Y >= -verticalScrollBar()->value() && index >= 0 && index < rows.size() ? rows[index]
                                                                                  : nullptr;
}

// The top in view coordinates, negative for a row scrolled off above; -1 is also returned for a
// row hidden in a collapsed group.
int TQBCriterionPanel::RowTop(const TQBCriterionRow *Row) const {
  const QList<TQBCriterionRow *> rows = VisibleRows();
  const int index = int(rows.indexOf(const_cast<TQBCriterionRow *>(Row)));
  return index < 0 ? -1 : index * FRowHeight - verticalScrollBar()->value();
}

// The left edge belongs to the control and the right edge does not. Hidden controls and the gaps
// between controls give null, which callers treat as free space.
TQBControl *TQBCriterionPanel::ElementAt(QPoint P) const {
  TQBCriterionRow *row = RowAt(P.y());
  if (!row)
    return nullptr;
  const int x = P.x() + horizontalScrollBar()->value();
  for (int i = 0; i < row->ControlCount(); ++i) {
    TQBControl *c = row->Control(i);
    if (c->Width() > 0 && x >= c->Left() && x < c->Left() + c->Width())
      return c;
  }
  return nullptr;
}

QRect TQBCriterionPanel::ElementRect(const TQBControl *Element) const {
  if (!Element)
    return QRect();
  const int top = RowTop(Element->OwnerRow());
  return QRect(Element->Left() - horizontalScrollBar()->value(), top, Element->Width(),
               FRowHeight);
}

// --- tree operations -----------------------------------------------------------------------

TQBControl *TQBCriterionPanel::Require() const {
  // The tree operations below begin with this call, so with nothing chosen they stop before
  // changing anything, and Guard shows the message.
  if (!FOldElement)
    throw Exception(QStringLiteral("There is no active button"));
  return FOldElement;
}

void TQBCriterionPanel::Changed() {
  if (OnChange)
    OnChange();
}

void TQBCriterionPanel::AddCondition() {
  TQBCriterionRow *row = Require()->OwnerRow();
  TQBCriterionRow *added;
  TQBCriterion *criterion = nullptr;
  // A group gets the new condition as its last child, a plain condition gets it at the end of its
  // own list. Row and criterion are appended to matching lists, which keeps both in the same
  // order. The root has no criterion, so its children go into the panel's main list.
  if (row->IsGroup()) {
    if (row->Criterion())
      criterion = row->Criterion()->SubItems()->Add();
    else if (FParser)
      criterion = Criterions()->Add();
    added = row->Rows()->Add();
    row->SetExpanded(true);
  } else {
    if (row->Criterion())
      if (auto *list = dynamic_cast<TQBCriterions *>(row->Criterion()->Collection()))
        criterion = list->Add();
    added = row->Collection()->Add();
  }
  // Linking writes the row's starting operator into the new criterion, so the model agrees with
  // what the row shows.
  added->SetCriterion(criterion);
  added->Layout();
  UpdateScrollRanges();
  viewport()->update();
  Changed();
}

// Wraps a condition in a group: row "1." turns into an "All" group, and the condition moves to
// "1.1.". The model is rearranged first, the copy being made before the original is emptied; the
// rows follow.
void TQBCriterionPanel::MakeCompositeCondition() {
  TQBCriterionRow *row = Require()->OwnerRow();
  if (row->IsGroup())
    throw Exception(QStringLiteral("Selected condition is already composed"));
  TQBCriterion *sub = nullptr;
  if (TQBCriterion *c = row->Criterion()) {
    sub = c->SubItems()->Add();
    sub->LeftSide()->Assign(c->LeftSide());
    sub->RightSide()->Assign(c->RightSide());
    sub->SetOperator(c->Operator());
    // The condition itself now lives in its first part.
    c->LeftSide()->Clear();
    c->RightSide()->Clear();
    c->RightSide()->SetIsQuery(false);
    c->RightSide()->SetDataParser(nullptr);
    c->RightSide()->SetName(QString());
    c->SetOperator(QString());
    c->SubItems()->SetFilter(cfAll);
  } else if (FParser) {
    sub = Criterions()->Add();
  }
  TQBCriterionRow *added = row->Rows()->Add();
  added->Assign(row);
  // The child is linked after Assign, so copying the texts did not write them into the criterion a
  // second time.
  added->SetCriterion(sub);
  // The row's own criterion is a group now: its setters write nothing more.
  TQBCriterion *own = row->Criterion();
  row->SetCriterion(nullptr);
  row->SetOperator(nullptr);
  row->SetGroupOperator(QStringLiteral("All"));
  row->SetAggregateFunc2(QString());
  // The operator is null by now, so linking the row again writes nothing into the group's
  // criterion.
  row->SetCriterion(own);
  added->LayoutFrom(row->LeftBound() + FMarginStep);
  UpdateScrollRanges();
  viewport()->update();
  Changed();
}

void TQBCriterionPanel::DeleteCondition() {
  TQBCriterionRow *row = Require()->OwnerRow();
  if (row->IsRoot())
    throw Exception(QStringLiteral("Can't delete first row"));
  if (!QBConfirmation(QStringLiteral("Are you sure you want to delete current condition(s)?")))
    return;
  // The name of the sub-query's page is reached through the criterion, so it has to be read before
  // that is deleted.
  QString subQuery;
  if (row->HasSubQuery())
    if (TQBSelectParser *p = row->Criterion()->RightSide()->DataParser())
      if (p->Parent())
        subQuery = p->Parent()->PageName();
  // If the active element lies in the deleted row or anywhere below it, it moves to the root.
  // Climbing the parents covers the whole branch.
  if (FActiveElement) {
    for (TQBCriterionRow *r = FActiveElement->OwnerRow(); r; r = r->ParentRow())
      if (r == row) {
        FActiveElement = FFirstRow->Control(TQBCriterionRow::ceAggregate1);
        break;
      }
  }
  delete row->Criterion();
  // Destroys the row and its children, so nothing after this line may use row.
  row->Collection()->Delete(row->Index());
  // The grouping the last HAVING condition made goes with it; one typed or
  // given stays, and the rows are still grouped by it.
  if (FUseAggregates && FParser && FParser->HavingItems()->Count() == 0 &&
      FParser->GroupByItems()->Made())
    FParser->GroupByItems()->Clear();
  // The numbers of the rows after it change.
  ForEachRow(FFirstRow->Rows(), [](TQBCriterionRow *r) { r->Layout(); });
  UpdateScrollRanges();
  FOldElement = FHotElement = FDragElement = nullptr;
  viewport()->update();
  // The page goes last, when no criterion refers to its parser any more. The panel's own builder
  // is then made the active one again.
  if (!subQuery.isEmpty())
    if (TFullQueryBuilder *full = FullBuilder()) {
      full->DeleteQueryBuilder(subQuery);
      if (TCustomQueryBuilder *b = Builder())
        full->SetActiveQueryBuilder(b->Name());
    }
  Changed();
}

// Changes just the display, so the owner is not told of a change. The root is refused because
// collapsing it would hide the whole tree.
void TQBCriterionPanel::CollapseExpandCondition() {
  TQBCriterionRow *row = Require()->OwnerRow();
  if (!row->IsGroup())
    throw Exception(QStringLiteral("Can't expand/collapse simple condition"));
  if (row->IsRoot())
    throw Exception(QStringLiteral("Can't collapse first condition"));
  row->SetExpanded(!row->Expanded());
  UpdateScrollRanges();
  viewport()->update();
}

void TQBCriterionPanel::ChooseGroupOperator(const QString &Caption, int Filter) {
  TQBControl *e = Require();
  if (e->Index() != TQBCriterionRow::ceAggregate1)
    throw Exception(QStringLiteral("There is no active button"));
  TQBCriterionRow *row = e->OwnerRow();
  row->SetGroupOperator(Caption);
  // A nested group keeps its filter in the criterion's own sub-list, the root in the panel's main
  // list.
  if (row->Criterion())
    row->Criterion()->SubItems()->SetFilter(TQBCriterionFilter(Filter));
  else if (FParser)
    Criterions()->SetFilter(TQBCriterionFilter(Filter));
  UpdateScrollRanges();
  viewport()->update();
  Changed();
}

void TQBCriterionPanel::ChooseAggregate(const QString &Word) {
  TQBControl *e = Require();
  TQBCriterionRow *row = e->OwnerRow();
  if (e->Index() == TQBCriterionRow::ceAggregate1)
    row->SetAggregateFunc1(Word);
  else
    row->SetAggregateFunc2(Word);
  // A predicate stands before the query without a left operand, so the field and the operator are
  // removed. Any other word needs an operator again, and a row that lost its own gets the first
  // one.
  if (IsPredicate(Word)) {
    row->SetField(QString());
    row->SetOperator(nullptr);
  } else if (!row->Operator()) {
    row->SetOperator(FirstOperator());
  }
  row->Layout();
  UpdateScrollRanges();
  viewport()->update();
  Changed();
}

void TQBCriterionPanel::ChooseOperator(int Index) {
  TQBControl *e = Require();
  if (e->Index() != TQBCriterionRow::ceOperator)
    throw Exception(QStringLiteral("There is no active button"));
  TQBCriterionRow *row = e->OwnerRow();
  TQBOperator *op = OperatorAt(Index);
  const bool changed = op != row->Operator();
  row->SetOperator(op);
  // The row keeps as many values as the new operator takes; the values the
  // statement is written with follow it, so that none left off the row
  // (the second one of a BETWEEN turned into "=", a value hidden while the
  // operator was IS NULL) comes back in the text unseen.
  TQBCriterion *c = row->Criterion();
  if (changed && c && !row->HasSubQuery()) {
    TQBFunctionDefs *right = c->RightSide();
    // Without a function the right side is rebuilt from the values still in the row. With one,
    // only the surplus items at the end go, since a rebuild would lose the call in the first item.
    if (Blank(row->AggregateFunc2())) {
      right->Clear();
      for (int k = 0; k < row->Arguments().size(); ++k) {
        // A blank value is skipped but keeps its place: with a blank first value and "5" as the
        // second, two items are made and the second gets the "5".
        if (Blank(row->Arguments()[k]))
          continue;
        while (right->Count() < k + 1)
          right->Add();
        right->Items(k)->SetName(row->Arguments()[k].trimmed());
        right->Items(k)->SetKind(fkExpression);
      }
    } else {
      while (right->Count() > row->Arguments().size())
        right->Delete(right->Count() - 1);
    }
  }
  UpdateScrollRanges();
  viewport()->update();
  Changed();
}

// Common end point of the inline editor, the grid-like editing and dropped fields. It stores the
// trimmed text in the row and in its criterion, a blank one as the placeholder, and ignores
// elements other than the field and the values.
void TQBCriterionPanel::EnterText(TQBControl *Element, const QString &Text) {
  if (!Element)
    return;
  TQBCriterionRow *row = Element->OwnerRow();
  QString text = Text.trimmed();
  if (text.isEmpty())
    text = TQBControl::Placeholder;
  if (Element->Index() == TQBCriterionRow::ceField) {
    row->SetField(text);
  } else if (Element->Index() >= TQBCriterionRow::ceFirstArgument) {
    const int k = Element->Index() - TQBCriterionRow::ceFirstArgument;
    while (row->Arguments().size() <= k)
      row->Arguments() << TQBControl::Placeholder;
    row->Arguments()[k] = text;
    if (TQBCriterion *c = row->Criterion()) {
      TQBFunctionDefs *right = c->RightSide();
      // The values of a comma list are one text, so the separate items there before are replaced
      // by it as a whole.
      if (row->Operator() && row->Operator()->CommaList())
        right->Clear();
      while (right->Count() < k + 1)
        right->Add();
      TQBFunctionDef *target = right->Items(k);
      // With a function before the first value, the text goes inside the call: "a.x" under SUM
      // becomes the argument of SUM, whose name is kept. In the other cases the item takes the
      // text itself.
      if (Blank(row->AggregateFunc2())) {
        target->Clear();
      } else if (k == 0) {
        target->Arguments()->Clear();
        target = target->Arguments()->Add();
      }
      target->SetName(text.trimmed());
      target->SetKind(fkExpression);
    }
  } else {
    return;
  }
  row->Layout();
  // New text removes an earlier error mark from the row.
  row->SetCorrect(true);
  UpdateScrollRanges();
  viewport()->update();
  Changed();
}

void TQBCriterionPanel::InsertQuery() {
  TQBCriterionRow *row = Require()->OwnerRow();
  TFullQueryBuilder *full = FullBuilder();
  // Sub-queries are for single WHERE conditions inside a full builder; in other cases nothing
  // happens and no message appears.
  if (FUseAggregates || !full || !row->Criterion() || row->IsGroup())
    return;
  // The page is created before the criterion is touched, so the condition keeps its value when no
  // page can be had.
  TCustomQueryBuilder *page = full->AddQueryBuilder(false);
  if (!page || !page->Parser())
    return;
  TQBFunctionDefs *right = row->Criterion()->RightSide();
  // The right side now refers to the parser of the new page, and HasSubQuery becomes true.
  // DeleteQuery and DeleteCondition remove that page together with the reference.
  right->Clear();
  right->SetIsQuery(true);
  right->SetDataParser(page->Parser());
  row->Layout();
  UpdateScrollRanges();
  viewport()->update();
  Changed();
}

void TQBCriterionPanel::DeleteQuery() {
  TQBCriterionRow *row = Require()->OwnerRow();
  if (!row->HasSubQuery())
    return;
  if (!QBConfirmation(QStringLiteral("Are you sure you want to delete query?")))
    return;
  TQBFunctionDefs *right = row->Criterion()->RightSide();
  QString name;
  // The page name can be read only while the right side still refers to the parser.
  if (right->DataParser() && right->DataParser()->Parent())
    name = right->DataParser()->Parent()->PageName();
  // This comes before the right side is cleared: done afterwards, it would add an empty item to it
  // again.
  row->SetAggregateFunc2(QString());
  right->Clear();
  right->SetIsQuery(false);
  right->SetDataParser(nullptr);
  right->SetName(QString());
  for (QString &arg : row->Arguments())
    arg = TQBControl::Placeholder;
  row->Layout();
  viewport()->update();
  // The page is removed only after the criterion has stopped using its parser.
  if (TFullQueryBuilder *full = FullBuilder(); full && !name.isEmpty()) {
    full->DeleteQueryBuilder(name);
    if (TCustomQueryBuilder *b = Builder())
      full->SetActiveQueryBuilder(b->Name());
  }
  Changed();
}

// Switches to the page holding the sub-query; does nothing unless the chosen element is the first
// value of a row that has one.
void TQBCriterionPanel::ShowQuery() {
  TQBControl *e = Require();
  TQBCriterionRow *row = e->OwnerRow();
  if (e->Index() != TQBCriterionRow::ceFirstArgument || !row->HasSubQuery())
    return;
  TQBSelectParser *p = row->Criterion()->RightSide()->DataParser();
  if (TFullQueryBuilder *full = FullBuilder(); full && p && p->Parent())
    full->SetActiveQueryBuilder(p->Parent()->PageName());
}

// --- grid-like editing -----------------------------------------------------------------------

void TQBCriterionPanel::EditCell(int Row, int Column, const QString &Value) {
  // Addresses the top-level conditions like a grid: Row counts the rows directly below the root,
  // and the columns are 0 for the field, 1 for the operator caption and 2 for the values. Groups
  // are left alone.
  if (!FFirstRow)
    Activate();
  TQBCriterionRows *rows = FFirstRow->Rows();
  if (Row < 0 || Row > rows->Count())
    return;
  if (Row == rows->Count()) {
    // A Row equal to the count asks for a new condition. AddCondition appends it below the root,
    // so it ends up at exactly that index.
    FOldElement = FFirstRow->Control(TQBCriterionRow::ceNumber);
    AddCondition();
  }
  TQBCriterionRow *row = rows->Items(Row);
  if (row->IsGroup())
    return;
  if (Column == 0) {
    EnterText(row->Control(TQBCriterionRow::ceField), Value);
  } else if (Column == 1) {
    FOldElement = row->Control(TQBCriterionRow::ceOperator);
    // A caption that is not in the operator list leaves the operator as it was.
    const int index = int(OperatorCaptions().indexOf(Value));
    if (index >= 0)
      ChooseOperator(index);
  } else if (Column == 2 && row->Operator()) {
    TQBOperator *op = row->Operator();
    QStringList values;
    if (op->CommaList() || op->Count() != 2) {
      values << Value;
    } else {
      // Splits the value at the joining word with a space on each side. In "1 AND 5" it is found
      // at 1, so the first part is "1" and the second starts at 1 + 3 + 2 = 6, the "5". Without
      // the word the text is the first value alone.
      const int at = Value.indexOf(QLatin1Char(' ') + op->Relate() + QLatin1Char(' '), 0,
                                   Qt::CaseInsensitive);
      values = at < 0 ? QStringList{Value}
                      : QStringList{Value.left(at), Value.mid(at + op->Relate().size() + 2)};
    }
    for (int i = 0; i < values.size() && i < op->Count(); ++i)
      EnterText(row->Control(TQBCriterionRow::ceFirstArgument + i), values[i]);
  }
  FOldElement = nullptr;
}

// --- painting --------------------------------------------------------------------------------

QColor TQBCriterionPanel::Color(int PaletteIndex) const {
  // Outside a builder, or without a palette, the widget's own text colour stands in for every
  // index.
  TCustomQueryBuilder *b = Builder();
  if (!b || !b->Palette())
    return palette().color(QPalette::Text);
  return b->WorkArea()->PaletteColor(b->Palette()->Colors(TQBPaletteColor(PaletteIndex)));
}

void TQBCriterionPanel::paintEvent(QPaintEvent *) {
  QPainter p(viewport());
  const QColor background = parentWidget() ? parentWidget()->palette().color(QPalette::Window)
                                           : palette().color(QPalette::Window);
  p.fillRect(viewport()->rect(), background);
  int top = -verticalScrollBar()->value();
  for (TQBCriterionRow *row : VisibleRows()) {
    // Rows outside the view are skipped, but the position still advances for them.
    if (top + FRowHeight >= 0 && top < viewport()->height())
      PaintRow(p, row, top);
    top += FRowHeight;
  }
}

void TQBCriterionPanel::PaintRow(QPainter &P, TQBCriterionRow *Row, int Top) {
  // Turns the unscrolled control positions into view positions.
  const int dx = -horizontalScrollBar()->value();
  TCustomQueryBuilder *b = Builder();
  if (FActiveElement && FActiveElement->OwnerRow() == Row && b && b->HasOption(qboRowSelect))
    P.fillRect(QRect(0, Top, viewport()->width(), FRowHeight), Color(qpcActiveCondition));
  // The numbering button.
  TQBControl *number = Row->Control(TQBCriterionRow::ceNumber);
  const QRect button(number->Left() + dx, Top + 2, number->Width(), FRowHeight - 4);
  // The button looks pressed only while the mouse is over it, even if the mouse button is still
  // down.
  const bool hot = number == FHotElement, pressed = hot && FPressed;
  const QColor face = Color(qpcDefaultBackground), pen = Color(qpcDefaultPen);
  const TQBButtonStyle style = b && b->Style() ? b->Style()->ButtonStyle() : qbsUltraFlat;
  const QPalette &system = palette();
  // One pixel line around R, its top and left in one colour, its bottom and
  // right in another.
  auto frame = [&P](const QRect &R, const QColor &TopLeft, const QColor &BottomRight) {
    P.setPen(TopLeft);
    P.drawLine(R.left(), R.top(), R.right() - 1, R.top());
    P.drawLine(R.left(), R.top(), R.left(), R.bottom() - 1);
    P.setPen(BottomRight);
    P.drawLine(R.left(), R.bottom(), R.right(), R.bottom());
    P.drawLine(R.right(), R.top(), R.right(), R.bottom());
  };
  if (style == qbsUltraFlat) {
    // A frame only; under the mouse and held down the frame takes the
    // highlight colour and the face a tint of it, unless the pen is black
    // or white.
    QColor back = face;
    if (hot) {
      const QColor high = system.color(QPalette::Highlight);
      const double wp = pressed ? 0.14 : -0.02, wb = pressed ? 0.44 : 0.30,
                   wh = pressed ? 0.40 : 0.72;
      // Blends one colour channel. With pen 100, face 200 and highlight 50 the hover weights give
      // -2 + 60 + 36 = 94. The sum can leave the channel's range: pen 0 with face and highlight at
      // 255 gives 260, so it is limited to 255.
      auto mix = [&](int cp, int cb, int ch) {
        return std::clamp(int(std::lround(wp * cp + wb * cb + wh * ch)), 0, 255);
      };
      const bool plainPen =
          pen.rgb() == QColor(Qt::black).rgb() || pen.rgb() == QColor(Qt::white).rgb();
      if (!plainPen)
        back = QColor(mix(pen.red(), face.red(), high.red()),
                      mix(pen.green(), face.green(), high.green()),
                      mix(pen.blue(), face.blue(), high.blue()));
    }
    P.fillRect(button, back);
    P.setPen(system.color(hot ? QPalette::Highlight : QPalette::ButtonText));
    // With a one-pixel pen drawRect covers one pixel more than the rectangle in each direction, so
    // the rectangle is made smaller to stay on the button.
    P.drawRect(button.adjusted(0, 0, -1, -1));
  } else if (style == qbsFlat) {
    // One pixel raised, sunken while held down.
    P.fillRect(button, face);
    const QColor light = system.color(QPalette::Light), dark = system.color(QPalette::Dark);
    frame(button, pressed ? dark : light, pressed ? light : dark);
  } else {
    // A two-pixel raised bevel; held down, a black frame around a shadow
    // line.
    P.fillRect(button, face);
    const QRect inner = button.adjusted(1, 1, -1, -1);
    if (pressed) {
      frame(button, Qt::black, Qt::black);
      frame(inner, system.color(QPalette::Dark), system.color(QPalette::Dark));
    } else {
      frame(button, system.color(QPalette::Midlight), system.color(QPalette::Shadow));
      frame(inner, system.color(QPalette::Light), system.color(QPalette::Dark));
    }
  }
  P.setFont(font());
  P.setPen(pen);
  P.drawText(button, Qt::AlignCenter, Row->IsRoot() ? QStringLiteral("...") : number->Text());

  const QFont bold = BoldFont();
  QFont boldPlain = bold;
  boldPlain.setUnderline(false);
  auto textAt = [&](const TQBControl *c, const QFont &f, const QColor &color) {
    P.setFont(f);
    P.setPen(color);
    // The rectangle is 200 wider than the control, so a text that comes out wider than measured is
    // not cut off.
    P.drawText(QRect(c->Left() + dx, Top, std::max(c->Width(), 1) + 200, FRowHeight),
               Qt::AlignLeft | Qt::AlignVCenter, c->Text().isEmpty() ? QStringLiteral(" ")
                                                                     : c->Text());
  };
  if (Row->IsGroup()) {
    TQBControl *logic = Row->Control(TQBCriterionRow::ceAggregate1);
    if (Row->Expanded() || Row->IsRoot()) {
      textAt(logic, bold, Color(qpcConditionItemText));
      P.setFont(font());
      P.setPen(Color(qpcConditionText));
      P.drawText(QRect(logic->Left() + logic->Width() + dx, Top, 1000, FRowHeight),
                 Qt::AlignLeft | Qt::AlignVCenter, QStringLiteral(" of the following are met"));
    } else {
      P.setFont(boldPlain);
      P.setPen(Color(qpcConditionItemText));
      P.drawText(QRect(logic->Left() + dx, Top, 1000, FRowHeight),
                 Qt::AlignLeft | Qt::AlignVCenter, QStringLiteral(" ... "));
    }
    return;
  }
  // Either reason puts the whole condition in the error colour, including the joining words and
  // the prefix and postfix.
  const bool error = !Row->Correct() || Row->Unfinished();
  auto colour = [&](int index) {
    if (error)
      return Color(qpcConditionErrorText);
    return Color(index);
  };
  const int aggregateColour = FUseAggregates ? qpcGroup : qpcAggragate;
  for (int i = 1; i < Row->ControlCount(); ++i) {
    TQBControl *c = Row->Control(i);
    if (c->Width() <= 0)
      continue;
    int index = qpcField;
    if (i == TQBCriterionRow::ceAggregate1)
      index = aggregateColour;
    else if (i == TQBCriterionRow::ceAggregate2)
      index = FUseAggregates ? qpcGroup : qpcPredicate;
    else if (i == TQBCriterionRow::ceOperator)
      index = qpcOperation;
    else if (i == TQBCriterionRow::ceFirstArgument && Row->HasSubQuery())
      index = qpcSubQuery;
    textAt(c, i == TQBCriterionRow::ceOperator ? boldPlain : bold, colour(index));
  }
  TQBOperator *op = Row->Operator();
  if (!op || Row->ControlCount() <= TQBCriterionRow::ceFirstArgument)
    return;
  P.setFont(font());
  P.setPen(error ? Color(qpcConditionErrorText) : Color(qpcConditionText));
  const QFontMetrics fm(font());
  TQBControl *first = Row->Control(TQBCriterionRow::ceFirstArgument);
  TQBControl *last = Row->Control(Row->ControlCount() - 1);
  // The prefix ends just left of the first value and the postfix starts just right of the last.
  // QPoint gives a baseline: with a row 20 high, ascent 12 and descent 3 it lies (20 + 12 - 3) / 2
  // = 14 below the top, which centres the text.
  if (!op->Prefix().isEmpty())
    P.drawText(QPoint(first->Left() + dx - fm.horizontalAdvance(op->Prefix()) - 1,
                      Top + (FRowHeight + fm.ascent() - fm.descent()) / 2),
               op->Prefix());
  if (!op->Postfix().isEmpty())
    P.drawText(QPoint(last->Left() + last->Width() + dx + 1,
                      Top + (FRowHeight + fm.ascent() - fm.descent()) / 2),
               op->Postfix());
  // The joining word is centred in the gap that LayoutFrom left between two neighbouring values.
  for (int i = TQBCriterionRow::ceFirstArgument; i + 1 < Row->ControlCount(); ++i) {
    TQBControl *a = Row->Control(i), *n = Row->Control(i + 1);
    P.drawText(QRect(a->Left() + a->Width() + dx, Top, n->Left() - a->Left() - a->Width(),
                     FRowHeight),
               Qt::AlignCenter, op->Relate());
  }
  // A sunken frame marks the element over which a dragged field is held.
  if (FDragElement && FDragElement->OwnerRow() == Row) {
    const QRect r = ElementRect(FDragElement).adjusted(-1, 1, 1, -1);
    P.setPen(Qt::gray);
    P.drawLine(r.topLeft(), r.topRight());
    P.drawLine(r.topLeft(), r.bottomLeft());
    P.setPen(Qt::white);
    P.drawLine(r.bottomLeft(), r.bottomRight());
    P.drawLine(r.topRight(), r.bottomRight());
  }
}

// --- menus, editors --------------------------------------------------------------------------

void TQBCriterionPanel::PopupBelow(TQBPopupMenu *Menu, const TQBControl *Element) {
  // The menu is noted even if popups are switched off, so that its entries can still be reached.
  FLastMenu = Menu;
  if (!ShowMenus())
    return;
  const QRect r = ElementRect(Element);
  const QPoint at = viewport()->mapToGlobal(QPoint(r.left(), r.top() + FRowHeight));
  Menu->Popup(at.x(), at.y());
}

// The choice depends on the row: the root can only be added to, a plain condition can be wrapped
// in a group, and a group below the root can be collapsed or expanded. That state changes, so the
// menu is filled before each use.
void TQBCriterionPanel::FillConditionMenu(TQBCriterionRow *Row) {
  FpmCondition->Clear();
  FpmCondition->Add(QStringLiteral("Add condition"), 0, false,
                    [this] { Guard([this] { AddCondition(); }); });
  if (!Row->IsGroup())
    FpmCondition->Add(QStringLiteral("Make composite condition"), 1, false,
                      [this] { Guard([this] { MakeCompositeCondition(); }); });
  if (!Row->IsRoot()) {
    FpmCondition->Add(QStringLiteral("Delete condition"), 2, false,
                      [this] { Guard([this] { DeleteCondition(); }); });
    if (Row->IsGroup()) {
      FpmCondition->Add(QStringLiteral("-"), 0, false, nullptr);
      FpmCondition->Add(Row->Expanded() ? QStringLiteral("Collapse condition")
                                        : QStringLiteral("Expand condition"),
                        3, false, [this] { Guard([this] { CollapseExpandCondition(); }); });
    }
  }
}

// Decides what a click or Enter does to an element: the number button opens the row menu,
// functions and operators open their lists, and fields and values get the inline editor. The
// element also becomes FOldElement, the target of whichever menu entry is chosen.
void TQBCriterionPanel::OpenEditor(TQBControl *Element) {
  if (!Element)
    return;
  FOldElement = Element;
  TQBCriterionRow *row = Element->OwnerRow();
  const int index = Element->Index();
  if (index == TQBCriterionRow::ceNumber) {
    FillConditionMenu(row);
    PopupBelow(FpmCondition, Element);
    return;
  }
  // A condition with a predicate has no field or operator to edit; its second function and its
  // value still can be.
  if (index != TQBCriterionRow::ceAggregate2 && index < TQBCriterionRow::ceFirstArgument &&
      IsPredicate(row->AggregateFunc2()))
    return;
  if (row->IsGroup()) {
    if (row->Expanded() || row->IsRoot()) {
      PopupBelow(FpmGrouping, Element);
    } else {
      // The dots of a collapsed group open the group; its operator can be chosen once it is
      // expanded.
      row->SetExpanded(true);
      UpdateScrollRanges();
      viewport()->update();
    }
    return;
  }
  if (index == TQBCriterionRow::ceAggregate1 || index == TQBCriterionRow::ceAggregate2) {
    // In a WHERE row a qualifier or predicate makes sense only before a sub-query, so without one
    // no menu opens.
    if (FUseAggregates || row->HasSubQuery())
      PopupBelow(FpmAggregates, Element);
    return;
  }
  if (index == TQBCriterionRow::ceOperator) {
    FpmOperators->Clear();
    for (int i = 0; i < OperatorCount(); ++i)
      FpmOperators->Add(OperatorAt(i)->Caption(), i, false,
                        [this, i] { Guard([&] { ChooseOperator(i); }); });
    PopupBelow(FpmOperators, Element);
    return;
  }
  // The field or an argument: the value editor over it.
  FEditElement = Element;
  const QRect r = ElementRect(Element);
  const QString text = index == TQBCriterionRow::ceField
                           ? row->Field()
                           : row->Arguments().value(index - TQBCriterionRow::ceFirstArgument);
  FEditFields->setGeometry(r.left() - 1, r.top() + 2, Element->Width() + 2, FRowHeight - 4);
  FEditFields->setFont(font());
  // Setting the text can trigger SizeValueEditor through textChanged, which is why FEditElement is
  // assigned before this. The direct call after it covers a text that did not change.
  FEditFields->SetQBText(text.trimmed());
  SizeValueEditor();
  FEditFields->show();
  FEditFields->raise();
  FEditFields->setFocus();
  FEditFields->selectAll();
  // For a sub-query the editor merely shows the text and the query's page is opened instead; the
  // flag keeps ApplyValueEditor from writing that text back as a value.
  FEditorShowsSubQuery = index == TQBCriterionRow::ceFirstArgument && row->HasSubQuery();
  if (FEditorShowsSubQuery) {
    ShowQuery();
    return;
  }
  const QString op = row->Criterion() ? row->Criterion()->Operator()
                                      : (row->Operator() ? row->Operator()->Caption() : QString());
  // The values of an IN list are usually typed, so the field list does not open by itself there;
  // Shift+Enter still brings it up.
  if (op != QLatin1String("IN") && op != QLatin1String("NOT IN"))
    ShowFieldList();
}

// Fits the editor to its text and moves the controls behind it aside while typing. A longest line
// of 60 gives a width of 76; if the element was 50 wide, the rest moves right by 26. This is
// temporary, as the next layout of the row computes the positions anew.
void TQBCriterionPanel::SizeValueEditor() {
  if (!FEditElement)
    return;
  const QFontMetrics fm(FEditFields->font());
  const QString text = FEditFields->toPlainText();
  const QStringList lines = text.split(QLatin1Char('\n'));
  int width = 0;
  for (const QString &l : lines)
    width = std::max(width, fm.horizontalAdvance(l));
  int count = std::max(1, int(lines.size()));
  const int height = 4 + count * fm.height() + 6;
  width += 6 + 10;
  if (FEditFields->width() != width) {
    // Measured from the element's present width, which is updated each time, so the shifts of
    // several keystrokes add up correctly.
    const int delta = width - FEditElement->Width();
    FEditElement->SetWidth(width);
    TQBCriterionRow *row = FEditElement->OwnerRow();
    for (int i = FEditElement->Index() + 1; i < row->ControlCount(); ++i)
      row->Control(i)->SetLeft(row->Control(i)->Left() + delta);
    viewport()->update();
  }
  FEditFields->resize(width, std::max(height, FRowHeight - 4));
}

void TQBCriterionPanel::ApplyValueEditor() {
  if (!FEditFields->isVisible() || !FEditElement)
    return;
  // The element is kept in a local and the state is cleared before the text is stored. Hiding the
  // editor moves the focus and EnterText calls OnChange; if either leads back here, the test at
  // the top ends the second call.
  TQBControl *element = FEditElement;
  FEditElement = nullptr;
  FEditFields->hide();
  if (FListTables)
    FListTables->hide();
  if (!FEditorShowsSubQuery)
    EnterText(element, FEditFields->toPlainText());
  FEditorShowsSubQuery = false;
  UpdateScrollRanges();
  viewport()->update();
  setFocus();
}

void TQBCriterionPanel::CancelValueEditor() {
  TQBControl *element = FEditElement;
  FEditElement = nullptr;
  FEditFields->hide();
  if (FListTables)
    FListTables->hide();
  // A new layout takes back the widening done by SizeValueEditor; the row's stored value was not
  // touched.
  if (element)
    element->OwnerRow()->Layout();
  viewport()->update();
  setFocus();
}

bool TQBCriterionPanel::IsFieldListVisible() const {
  return FListTables && FListTables->isVisible();
}

// When the list is open it is closed and the caller's change is refused. Otherwise AllowChange
// keeps the value it came with.
void TQBCriterionPanel::HideFieldList(bool &AllowChange) {
  if (IsFieldListVisible()) {
    FListTables->hide();
    AllowChange = false;
  }
}

void TQBCriterionPanel::ShowFieldList() {
  // The list belongs to the builder, or to the window if there is none, so it may reach beyond the
  // panel. Its position is therefore converted to that widget's coordinates at the end.
  QWidget *host = Builder() ? static_cast<QWidget *>(Builder()) : window();
  if (!FListTables) {
    FListTables = new TQBTreeViewEx(host);
    FListTables->setObjectName(QStringLiteral("ListTables"));
    FListTables->OnKey = [this](QKeyEvent *e) {
      if (e->key() == Qt::Key_Escape) {
        // Hiding comes before the change of focus, so the list reports no exit and Escape does not
        // insert the current field.
        FListTables->hide();
        FEditFields->setFocus();
        return true;
      }
      if (e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter) {
        PickField();
        return true;
      }
      return false;
    };
    // Leaving the list by moving the focus elsewhere counts as choosing the current item.
    FListTables->OnExit = [this] { PickField(); };
    FListTables->OnMouseUp = [this] {
      QTreeWidgetItem *item = FListTables->currentItem();
      // Table nodes have no parent item; a click on one leaves the list open.
      if (item && item->parent())
        PickField();
    };
  }
  FListTables->clear();
  int widest = 0;
  const QFontMetrics fm(FListTables->font());
  if (TCustomQueryBuilder *b = Builder())
    for (int t = 0; t < b->Tables()->Count(); ++t) {
      TQBTable *box = b->Tables()->Table(t);
      auto *node = new QTreeWidgetItem(FListTables, QStringList{box->Alias()});
      node->setData(0, Qt::UserRole, box->Alias());
      widest = std::max(widest, fm.horizontalAdvance(box->Alias()));
      for (TQBListItem *item : box->Fields())
        if (item->ScopeType() == ptOutput || item->ScopeType() == ptUnknown) {
          auto *child = new QTreeWidgetItem(node, QStringList{item->Caption()});
          child->setData(0, Qt::UserRole, item->Caption());
          widest = std::max(widest, fm.horizontalAdvance(item->Caption()));
        }
      node->setExpanded(true);
    }
  // At least 150 wide; a longest text of 80 gives 185.
  const int width = std::max(150, widest + 105);
  FListTables->SetWidthEx(width);
  FListTables->resize(width, 160);
  QRect editor = FEditFields->isVisible() ? FEditFields->geometry() : QRect(0, 0, 0, FRowHeight);
  // The list opens below the editor at its left edge and moves where room is short. In a view 400
  // wide, a list 185 wide starting at 300 would end at 485, so it starts at 115 instead. If it
  // does not fit below, it goes above the editor.
  int left = editor.left();
  if (left + width > viewport()->width())
    left = std::max(0, left - width);
  int top = editor.bottom() + 1;
  if (top + FListTables->height() > viewport()->height())
    top = editor.top() - FListTables->height();
  const QPoint at = viewport()->mapTo(host, QPoint(left, top));
  FListTables->move(at);
  // The list must be visible before it takes the focus: the editor's exit handler checks for that
  // and would otherwise apply the text and end the edit.
  FListTables->show();
  FListTables->raise();
  FListTables->setFocus();
}

void TQBCriterionPanel::PickField() {
  if (!FListTables || !FListTables->isVisible() || FPicking)
    return;
  // Hiding the list and moving the focus below set off the exit handlers; the flag keeps them from
  // picking a second time or closing the editor.
  FPicking = true;
  QTreeWidgetItem *item = FListTables->currentItem();
  if (item && item->parent()) {
    const QString alias = item->parent()->data(0, Qt::UserRole).toString();
    const QString caption = item->data(0, Qt::UserRole).toString();
    TQBSQLScanner *s = FParser ? FParser->Scanner() : nullptr;
    const QString name = (s ? s->ProcessName(alias) : alias) + QLatin1Char('.') +
                         (s ? s->ProcessName(caption) : caption);
    QTextCursor cursor = FEditFields->textCursor();
    // Inserted at the cursor, replacing any selection. The editor opens with its whole text
    // selected, so a first pick replaces the old value and later ones add to it.
    cursor.insertText(name);
    FEditFields->setTextCursor(cursor);
  }
  FListTables->hide();
  FEditFields->show();
  FEditFields->setEnabled(true);
  FEditFields->setFocus();
  FPicking = false;
}

// --- mouse and keys ------------------------------------------------------------------------

void TQBCriterionPanel::mousePressEvent(QMouseEvent *event) {
  // A pending edit is applied before the click is resolved, because storing it lays the row out
  // again and may move the element under the mouse.
  if (FEditFields->isVisible())
    ApplyValueEditor();
  if (FListTables)
    FListTables->hide();
  TQBControl *e = ElementAt(event->position().toPoint());
  setFocus();
  if (event->button() == Qt::LeftButton) {
    // Remembers the element that was pressed; the release opens it only if it happens over the
    // same one.
    FOldElement = e;
    FPressed = true;
    FHotElement = e;
    if (e && e->Index() != TQBCriterionRow::ceNumber)
      FActiveElement = e;
    viewport()->update();
  } else if (event->button() == Qt::RightButton) {
    // A right click on free space keeps the element chosen before; if there is none, no menu is
    // built.
    if (e)
      FOldElement = e;
    if (!FOldElement)
      return;
    FpmQuery->Clear();
    FActiveElement = FOldElement;
    TQBCriterionRow *row = FOldElement->OwnerRow();
    if (!FUseAggregates && row->Criterion() && !row->IsGroup()) {
      if (row->HasSubQuery()) {
        FpmQuery->Add(QStringLiteral("Delete query"), 0, false,
                      [this] { Guard([this] { DeleteQuery(); }); });
        FpmQuery->Add(QStringLiteral("Show query"), 1, false,
                      [this] { Guard([this] { ShowQuery(); }); });
      } else if (FullBuilder()) {
        FpmQuery->Add(QStringLiteral("Insert query"), 0, false,
                      [this] { Guard([this] { InsertQuery(); }); });
      }
    }
    viewport()->update();
    FLastMenu = FpmQuery;
    if (ShowMenus() && FpmQuery->GetItemCount() > 0) {
      const QPoint at = viewport()->mapToGlobal(event->position().toPoint());
      FpmQuery->Popup(at.x(), at.y());
    }
  }
}

// While the editor is open the highlight stays frozen. Otherwise any element gives the hand
// cursor, but only number buttons are highlighted, and the view is redrawn only when that button
// changes.
void TQBCriterionPanel::mouseMoveEvent(QMouseEvent *event) {
  if (FEditFields->isVisible())
    return;
  TQBControl *e = ElementAt(event->position().toPoint());
  viewport()->setCursor(e ? Qt::PointingHandCursor : Qt::ArrowCursor);
  TQBControl *hot = e && e->Index() == TQBCriterionRow::ceNumber ? e : nullptr;
  if (hot != FHotElement) {
    FHotElement = hot;
    viewport()->update();
  }
}

// Tooltip events of the scrolled area arrive here with a position in view coordinates, as RowAt
// expects. The row under the mouse decides whether there is a hint.
bool TQBCriterionPanel::viewportEvent(QEvent *event) {
  if (event->type() == QEvent::ToolTip) {
    auto *help = static_cast<QHelpEvent *>(event);
    TQBCriterionRow *row = RowAt(help->pos().y());
    if (row && row->Unfinished())
      QToolTip::showText(help->globalPos(), UnfinishedConditionHint(), viewport());
    else
      QToolTip::hideText();
    return true;
  }
  return QAbstractScrollArea::viewportEvent(event);
}

QString TQBCriterionPanel::UnfinishedConditionHint() {
  return QStringLiteral("The condition has no value yet and is left out of the query");
}

void TQBCriterionPanel::mouseReleaseEvent(QMouseEvent *event) {
  FPressed = false;
  if (FEditFields->isVisible() || event->button() != Qt::LeftButton)
    return;
  TQBControl *e = ElementAt(event->position().toPoint());
  // Pressed on one element and released over another: nothing opens, and the element under the
  // mouse becomes the chosen one.
  if (e != FOldElement) {
    FOldElement = e;
    viewport()->update();
    return;
  }
  if (!e)
    return;
  viewport()->update();
  OpenEditor(e);
  viewport()->setCursor(Qt::ArrowCursor);
}

void TQBCriterionPanel::MoveKey(int Key, Qt::KeyboardModifiers) {
  TQBControl *e = FActiveElement;
  TQBControl *next = nullptr;
  // Hidden elements, and the hidden parts of group rows, are passed over:
  // the same key is handled again from there (Up and Down go on as Right).
  for (int guard = 0; guard < 100000; ++guard) {
    TQBCriterionRow *row = e->OwnerRow();
    const int i = e->Index();
    next = nullptr;
    if (Key == Qt::Key_Left) {
      // Index 0 is the number button, which the arrow keys pass by; from index 1 the step goes to
      // the end of the row above.
      if (i > 1) {
        next = row->Control(i - 1);
      } else if (TQBCriterionRow *prev = row->GetPreviousRow()) {
        next = prev->Control(prev->ControlCount() - 1);
      }
    } else if (Key == Qt::Key_Right) {
      if (i + 1 < row->ControlCount())
        next = row->Control(i + 1);
      else if (TQBCriterionRow *after = row->GetNextRow())
        next = after->Control(TQBCriterionRow::ceAggregate1);
    } else {
      TQBCriterionRow *other = Key == Qt::Key_Up ? row->GetPreviousRow() : row->GetNextRow();
      if (other) {
        // Up and Down try to keep the column, limited to the controls the other row has; a group
        // is entered at its operator.
        const int index =
            other->IsGroup() ? 1 : std::max(1, std::min(i, other->ControlCount() - 1));
        next = other->Control(index);
      }
      Key = Qt::Key_Right;
    }
    // With no further element in this direction the active element stays where it was.
    if (!next)
      return;
    const bool usable = next->Width() > 0 &&
                        (!next->OwnerRow()->IsGroup() || next->Index() == 1);
    if (usable)
      break;
    e = next;
  }
  if (!next)
    return;
  FActiveElement = next;
  FOldElement = next;
  // Scrolls just far enough to bring the element into view: a bottom edge at 130 in a view 100
  // high moves the content by 30.
  const QRect r = ElementRect(next);
  if (r.top() < 0)
    verticalScrollBar()->setValue(verticalScrollBar()->value() + r.top());
  else if (r.bottom() > viewport()->height())
    verticalScrollBar()->setValue(verticalScrollBar()->value() + r.bottom() -
                                  viewport()->height());
  if (r.left() < 0)
    horizontalScrollBar()->setValue(horizontalScrollBar()->value() + r.left());
  else if (r.right() > viewport()->width())
    horizontalScrollBar()->setValue(horizontalScrollBar()->value() + r.right() -
                                    viewport()->width());
  viewport()->update();
}

void TQBCriterionPanel::keyPressEvent(QKeyEvent *event) {
  if (!FActiveElement) {
    QAbstractScrollArea::keyPressEvent(event);
    return;
  }
  TQBCriterionRow *row = FActiveElement->OwnerRow();
  const bool ctrl = event->modifiers() & Qt::ControlModifier;
  switch (event->key()) {
  case Qt::Key_Left:
  case Qt::Key_Right:
    if (ctrl && row->IsGroup()) {
      // The tree operations act on FOldElement, which the mouse normally sets, so the keyboard's
      // element is handed over first. The same is done for Insert and Delete.
      FOldElement = FActiveElement;
      Guard([this] { CollapseExpandCondition(); });
    } else {
      MoveKey(event->key(), event->modifiers());
    }
    break;
  case Qt::Key_Up:
  case Qt::Key_Down:
    MoveKey(event->key(), event->modifiers());
    break;
  case Qt::Key_Return:
  case Qt::Key_Enter:
    OpenEditor(FActiveElement);
    break;
  case Qt::Key_Insert:
    FOldElement = FActiveElement;
    if (ctrl && !row->IsGroup())
      Guard([this] { MakeCompositeCondition(); });
    else
      Guard([this] { AddCondition(); });
    break;
  case Qt::Key_Delete:
    // Only Ctrl+Delete removes a condition; the key alone has no effect.
    if (!ctrl)
      return;
    FOldElement = FActiveElement;
    Guard([this] { DeleteCondition(); });
    break;
  default:
    QAbstractScrollArea::keyPressEvent(event);
    return;
  }
  event->accept();
}

void TQBCriterionPanel::resizeEvent(QResizeEvent *event) {
  QAbstractScrollArea::resizeEvent(event);
  // The ranges depend on the size of the view as well as on the rows.
  UpdateScrollRanges();
}

void TQBCriterionPanel::focusInEvent(QFocusEvent *event) {
  QAbstractScrollArea::focusInEvent(event);
  update();
}

void TQBCriterionPanel::focusOutEvent(QFocusEvent *event) {
  QAbstractScrollArea::focusOutEvent(event);
  update();
}

// --- fields dropped from the work area -----------------------------------------------------

namespace {
// The dragged field is the current item of the table box selected in the work area; null if
// something else, or nothing, is selected.
TQBListItem *DraggedField(TCustomQueryBuilder *B) {
  if (!B)
    return nullptr;
  auto *box = dynamic_cast<TQBTable *>(B->WorkArea()->SelectionObject());
  return box ? box->CurrentItem() : nullptr;
}
} // namespace

// Tells whether a field may be dropped at P and marks the element there as a side effect. Free
// space, number buttons, fields and values accept one; functions and operators do not. Over free
// space the mark becomes null.
bool TQBCriterionPanel::DragOverAt(QPoint P) {
  if (!DraggedField(Builder()))
    return false;
  TQBControl *e = ElementAt(P);
  const bool accept = !e || e->Index() == TQBCriterionRow::ceNumber ||
                      e->Index() == TQBCriterionRow::ceField ||
                      e->Index() >= TQBCriterionRow::ceFirstArgument;
  if (accept && e != FDragElement) {
    FDragElement = e;
    viewport()->update();
  }
  return accept;
}

bool TQBCriterionPanel::DropFieldAt(QPoint P) {
  TQBListItem *item = DraggedField(Builder());
  if (!item || !DragOverAt(P))
    return false;
  DropField(P, item->Table()->Alias(), item->Caption());
  return true;
}

// Where the field lands decides its use: on free space it starts a new condition below the root,
// on a number button a new one in or beside that row, and on a field or value it replaces the
// text.
void TQBCriterionPanel::DropField(QPoint P, const QString &BoxAlias, const QString &Caption) {
  if (!FFirstRow)
    Activate();
  TQBControl *e = ElementAt(P);
  TQBControl *target = e;
  if (!e) {
    FOldElement = FFirstRow->Control(TQBCriterionRow::ceNumber);
    AddCondition();
    TQBCriterionRows *rows = FFirstRow->Rows();
    target = rows->Items(rows->Count() - 1)->Control(TQBCriterionRow::ceField);
  } else if (e->Index() == TQBCriterionRow::ceNumber) {
    FOldElement = e;
    AddCondition();
    TQBCriterionRow *row = e->OwnerRow();
    // The same choice of list as in AddCondition, which appends, so the last row is the new one.
    // The pointer e is still good because adding a row does not move the existing row objects.
    TQBCriterionRows *rows = row->IsGroup() ? row->Rows() : row->Collection();
    target = rows->Items(rows->Count() - 1)->Control(TQBCriterionRow::ceField);
  }
  TQBSQLScanner *s = FParser ? FParser->Scanner() : nullptr;
  const QString text = s ? s->ProcessName(BoxAlias) + QLatin1Char('.') + s->ProcessName(Caption)
                         : BoxAlias + QLatin1Char('.') + Caption;
  EnterText(target, text);
  FDragElement = nullptr;
  UpdateScrollRanges();
  viewport()->update();
  setFocus();
  FOldElement = FHotElement = nullptr;
}

void TQBCriterionPanel::dragEnterEvent(QDragEnterEvent *event) {
  if (event->mimeData()->hasFormat(QLatin1String(FieldMimeType)) &&
      DragOverAt(event->position().toPoint()))
    event->acceptProposedAction();
  else
    event->ignore();
}

void TQBCriterionPanel::dragMoveEvent(QDragMoveEvent *event) {
  if (event->mimeData()->hasFormat(QLatin1String(FieldMimeType)) &&
      DragOverAt(event->position().toPoint()))
    event->acceptProposedAction();
  else
    event->ignore();
}

void TQBCriterionPanel::dropEvent(QDropEvent *event) {
  if (DropFieldAt(event->position().toPoint()))
    event->acceptProposedAction();
}

// --- the two panels --------------------------------------------------------------------------

TQBWherePanel::TQBWherePanel(QWidget *AOwner, TQBSelectParser *AParser)
    : TQBCriterionPanel(AOwner, AParser, QStringLiteral("WherePanel")) {
  // Must come before Activate, which offers qualifiers and predicates or aggregates depending on
  // it.
  FUseAggregates = false;
  Activate();
}

// Needs a parser; the base class checks for one before it asks for the list.
TQBCriterions *TQBWherePanel::Criterions() const {
  return Parser()->WhereItems();
}

TQBHavingPanel::TQBHavingPanel(QWidget *AOwner, TQBSelectParser *AParser)
    : TQBCriterionPanel(AOwner, AParser, QStringLiteral("HavingPanel")) {
  FUseAggregates = true;
  Activate();
}

TQBCriterions *TQBHavingPanel::Criterions() const {
  return Parser()->HavingItems();
}

// Replaces the base version when BuildRows fills a HAVING row: function words are looked up among
// the parser's aggregates. SUM(o.Total) > 100 gives the function SUM, the field "o.Total" and the
// value "100".
void TQBHavingPanel::BuildConditionRow(TQBCriterionRow *Row, TQBCriterion *C) {
  TQBSelectParser *p = Parser();
  auto isAggregate = [p](const QString &S) {
    if (Blank(S))
      return false;
    for (const QString &a : p->Aggregates())
      if (a.compare(S.trimmed(), Qt::CaseInsensitive) == 0)
        return true;
    return false;
  };
  TQBFunctionDef *left = C->LeftSide();
  if (isAggregate(left->Name())) {
    Row->SetAggregateFunc1(left->Name());
    if (left->Arguments()->Count() > 0)
      Row->SetField(left->Arguments()->Items(0)->Script());
  } else {
    // Without a known aggregate the whole left side is shown as the field, including a call to
    // some other function.
    Row->SetField(left->Script());
  }
  // The criterion's operator is looked up as a name first and as a caption second; if neither
  // matches, the row has no operator.
  TQBOperator *op = p->Operators()->FindByName(C->Operator());
  if (!op)
    op = p->Operators()->FindByCaption(C->Operator());
  Row->SetOperator(op);
  QStringList &args = Row->Arguments();
  args.clear();
  TQBFunctionDefs *right = C->RightSide();
  if (right->IsQuery()) {
    // A query counts as one value, and an aggregate before it goes into the second function
    // control.
    if (isAggregate(right->Name())) {
      Row->SetAggregateFunc2(right->Name());
      args << right->QueryScript();
    } else {
      args << right->Script();
    }
    return;
  }
  const QString name = right->Count() > 0 ? right->Items(0)->Name() : right->Name();
  if (isAggregate(name))
    Row->SetAggregateFunc2(name);
  for (int i = 0; i < right->Count(); ++i) {
    TQBFunctionDef *item = right->Items(i);
    // The aggregate already has its own control, so its arguments are listed in place of the whole
    // call; other items are shown as written.
    if (isAggregate(item->Name()) && item->Arguments()->Count() > 0) {
      for (int a = 0; a < item->Arguments()->Count(); ++a)
        args << item->Arguments()->Items(a)->Script();
    } else {
      args << item->Script();
    }
  }
}
