/*
 * Implements the scrollable area in which tables and procedures appear as boxes joined by link
 * lines, and the base class those boxes and links share. Mouse and key events are hit-tested,
 * forwarded to the object found, and turned into moves, resizes, alias edits, searches or new
 * links. FTables is both the owner of the boxes and their stacking order, front box first;
 * FSelectionObj is the selected object and FCurrentObj with FHit the object and part under the
 * mouse. Links between the same two boxes share one join, and adding or removing a link also
 * updates the parser's join definitions. Boxes are closed through posted events handled in
 * customEvent, where the builder may refuse.
 */
#include "querybuilder/components/QBFloatPanel.h"

#include "querybuilder/components/QBDialogs.h"
#include "querybuilder/components/QBFullQueryBuilder.h"
#include "querybuilder/components/QBLink.h"
#include "querybuilder/components/QBProc.h"
#include "querybuilder/components/QBTable.h"
#include "querybuilder/components/QBWindow.h"

#include "platform/rtl/SysUtils.h"

#include <QApplication>
#include <QCoreApplication>
#include <QKeyEvent>
#include <QMimeData>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>
#include <QToolTip>
#include <QWheelEvent>

using namespace Graphics;

// --- TQBFloatObject -----------------------------------------------------------

TQBFloatObject::TQBFloatObject(TQBWorkArea *AParent) : FParent(AParent) {}

// Selecting a box also raises it to the front of the stacking order; deselecting, or selecting a
// link, changes no order.
void TQBFloatObject::SetSelection(bool Value) {
  FSelection = Value;
  if (Value)
    if (auto *table = dynamic_cast<TQBTable *>(this))
      FParent->TableToFront(table);
}

namespace {

// Reduces a set of held buttons to one: middle wins over right, and left is the answer for
// everything else, even for an empty set. Left and right together give right.
Qt::MouseButton ButtonOf(Qt::MouseButtons Keys) {
  if (Keys & Qt::MiddleButton)
    return Qt::MiddleButton;
  if (Keys & Qt::RightButton)
    return Qt::RightButton;
  return Qt::LeftButton;
}

} // namespace

void TQBFloatObject::MouseDown(TQBMouseMsg &Msg, TTableHitTest) {
  if (OnMouseDown)
    OnMouseDown(ButtonOf(Msg.Keys), Msg.Shift, Msg.X, Msg.Y);
  Msg.Result = 1;
}

void TQBFloatObject::MouseMove(TQBMouseMsg &Msg, TTableHitTest) {
  if (OnMouseMove)
    OnMouseMove(ButtonOf(Msg.Keys), Msg.Shift, Msg.X, Msg.Y);
  Msg.Result = 1;
}

void TQBFloatObject::MouseUp(TQBMouseMsg &Msg, TTableHitTest) {
  if (OnMouseUp)
    OnMouseUp(ButtonOf(Msg.Keys), Msg.Shift, Msg.X, Msg.Y);
  Msg.Result = 1;
  FParent->Repaint();
}

void TQBFloatObject::KeyDown(int &Key, Qt::KeyboardModifiers Shift) {
  if (OnKeyDown)
    OnKeyDown(Key, Shift);
}

void TQBFloatObject::KeyUp(int &Key, Qt::KeyboardModifiers Shift) {
  if (OnKeyUp)
    OnKeyUp(Key, Shift);
}

void TQBFloatObject::LeaveHit(TQBMouseMsg &, TTableHitTest) {}

// --- arrangements and the search box -----------------------------------------

TQBObjectArrangement *TQBObjectArrangements::Add() {
  // Each arrangement is a separate heap object owned by the list, so the returned pointer stays
  // valid while more are added.
  FItems.push_back(std::make_unique<TQBObjectArrangement>());
  return FItems.back().get();
}

// Compares aliases exactly, including case, and gives -1 when none matches; AddBox then uses its
// default placement.
int TQBObjectArrangements::IndexOf(const QString &Alias) const {
  for (int i = 0; i < Count(); ++i)
    if (FItems[i]->Alias == Alias)
      return i;
  return -1;
}

TQBEdit::TQBEdit(QWidget *parent) : QLineEdit(parent) {
  setFrame(true);
}

void TQBEdit::keyReleaseEvent(QKeyEvent *event) {
  QLineEdit::keyReleaseEvent(event);
  if (OnKeyUp)
    OnKeyUp(event->key());
}

// The work area uses OnExit to hide the search box as soon as the focus goes elsewhere.
void TQBEdit::focusOutEvent(QFocusEvent *event) {
  QLineEdit::focusOutEvent(event);
  if (OnExit)
    OnExit();
}

// --- TQBWorkArea ---------------------------------------------------------------

namespace {

// Rectangles as the boxes keep them: right and bottom exclusive.
struct TBox {
  // QRect::right() is one less than left plus width, so the edges are computed here. Boxes that
  // merely touch do not intersect: one spanning 0 to 100 and one starting at 100 fail the test 100
  // < 100.
  int L, T, R, B;
  static TBox Of(const QRect &r) {
    return {r.left(), r.top(), r.left() + r.width(), r.top() + r.height()};
  }
  bool Intersects(const TBox &o) const { return L < o.R && o.L < R && T < o.B && o.T < B; }
};

// The in-place alias editor. It decides only when editing ends: Enter or a loss of focus reports
// True, Escape reports False, and the owner does the rest in OnDone.
class TNameEdit : public QLineEdit {
public:
  using QLineEdit::QLineEdit;
  std::function<void(bool Apply)> OnDone;

protected:
  void keyPressEvent(QKeyEvent *event) override {
    if (event->key() == Qt::Key_Escape) {
      if (OnDone)
        OnDone(false);
      return;
    }
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
      if (OnDone)
        OnDone(true);
      return;
    }
    QLineEdit::keyPressEvent(event);
  }
  void focusOutEvent(QFocusEvent *event) override {
    QLineEdit::focusOutEvent(event);
    // Once the editor is hidden a focus loss does nothing, so closing it with Escape does not
    // apply the text after all.
    if (isVisible() && OnDone)
      OnDone(true);
  }
};

} // namespace

// Creates the helper controls once, as children of the viewport, and wires them to whatever box is
// selected or searched at the time. The parent has to be a query builder, since the parser, the
// palette and the permission to add or remove objects all come from it.
TQBWorkArea::TQBWorkArea(QWidget *AOwner)
    : QAbstractScrollArea(AOwner), FBuilder(qobject_cast<TCustomQueryBuilder *>(AOwner)) {
  if (!FBuilder)
    throw Exception(QStringLiteral("Given parent is not valid for work area!"));
  setObjectName(QStringLiteral("WorkArea"));
  setFocusPolicy(Qt::StrongFocus);
  // Without tracking, Qt sends moves only while a button is held, and neither the resize cursors
  // nor the hints would work.
  viewport()->setMouseTracking(true);
  setAcceptDrops(true);
  viewport()->setAcceptDrops(true);
  FFont = font();
  FpmObject = new TQBPopupMenu(this);
  FpmObject->setObjectName(QStringLiteral("pmObject"));
  // One scroll bar serves all boxes: its value sets the first visible row of the selected box. It
  // takes no focus, so keys keep going to the work area.
  FScrollBar = new QScrollBar(Qt::Vertical, viewport());
  FScrollBar->hide();
  FScrollBar->setFocusPolicy(Qt::NoFocus);
  connect(FScrollBar, &QScrollBar::valueChanged, this, [this](int value) {
    if (auto *box = dynamic_cast<TQBTable *>(FSelectionObj)) {
      box->SetFirstItem(value);
      Repaint();
    }
  });
  auto *name = new TNameEdit(viewport());
  name->setFrame(false);
  name->hide();
  name->OnDone = [this, name](bool apply) {
    // Applying hides the editor, which can itself cause another focus loss; this test makes the
    // second call do nothing.
    if (!name->isVisible())
      return;
    if (!apply) {
      name->hide();
      setFocus();
      return;
    }
    // A refused alias (one that another box has) reaches the user as an
    // error message; the box keeps its alias.
    try {
      ApplyNameEditor();
    } catch (const Exception &e) {
      name->hide();
      // The exception ends here because this runs inside Qt event handlers, which exceptions must
      // not leave.
      MessageDlg(e.Message(), mtError, MsgDlgButton(mbOK));
    }
    setFocus();
  };
  FEditName = name;
  FFindField = new TQBEdit(viewport());
  FFindField->setObjectName(QStringLiteral("FindField"));
  FFindField->setFixedHeight(qMax(15, fontMetrics().height() + 4));
  FFindField->hide();
  // Runs for typed text and for the setText in StartFindField alike. Emptying the text ends the
  // search; otherwise the field grows with its text and the box looks for the matching row.
  connect(FFindField, &QLineEdit::textChanged, this, [this](const QString &text) {
    if (text.isEmpty()) {
      FFindField->hide();
      return;
    }
    FFindField->resize(FFindField->fontMetrics().horizontalAdvance(text) + 20,
                       FFindField->height());
    if (FFindTable)
      FFindTable->FindItem(text);
  });
  // Keys that confirm, cancel or navigate close the search and give the focus back to the work
  // area.
  FFindField->OnKeyUp = [this](int key) {
    if (key == Qt::Key_Return || key == Qt::Key_Enter || key == Qt::Key_Escape ||
        key == Qt::Key_Down || key == Qt::Key_Up || key == Qt::Key_PageUp ||
        key == Qt::Key_PageDown) {
      FFindField->hide();
      setFocus();
    }
  };
  FFindField->OnExit = [this] { FFindField->hide(); };
  // Each hover move over an object restarts this timer, so a hint comes only after the mouse has
  // rested for half a second; the second timer removes it two seconds later.
  FHintTimer.setSingleShot(true);
  FHintTimer.setInterval(500);
  connect(&FHintTimer, &QTimer::timeout, this, [this] { ShowHint(); });
  FHintHideTimer.setSingleShot(true);
  FHintHideTimer.setInterval(2000);
  connect(&FHintHideTimer, &QTimer::timeout, this, [] { QToolTip::hideText(); });
  // This one repeats: while a field is dragged near the edge of a box's rows, the rows move by one
  // every 200 ms.
  FDragScrollTimer.setInterval(200);
  connect(&FDragScrollTimer, &QTimer::timeout, this,
          [this] { FieldDragTimer(FDragScrollDirection); });
  horizontalScrollBar()->setSingleStep(20);
  verticalScrollBar()->setSingleStep(20);
  // The boxes keep their positions when the area scrolls, but the row scroll bar is a real child
  // widget of the viewport and has to be placed again.
  connect(horizontalScrollBar(), &QScrollBar::valueChanged, this, [this] {
    UpdateScrollBar();
    Repaint();
  });
  connect(verticalScrollBar(), &QScrollBar::valueChanged, this, [this] {
    UpdateScrollBar();
    Repaint();
  });
  UpdateScrollRanges();
  // Has to come after the alias editor exists, because its palette is set there.
  ColorsChanged();
}

void TQBWorkArea::UpdateScrollBar() {
  if (auto *box = dynamic_cast<TQBTable *>(FSelectionObj))
    box->UpdateScrollBar();
}

// Takes the links down before the boxes, as RemoveLink reads the aliases of both boxes and the
// captions of both fields to find the join definition.
TQBWorkArea::~TQBWorkArea() {
  FCurrentObj = nullptr;
  FSelectionObj = nullptr;
  // Without repainting: the join definitions go with their links.
  while (!FLinks.isEmpty())
    RemoveLink(FLinks.last(), false);
  qDeleteAll(FTables);
  FTables.clear();
  qDeleteAll(FJoins);
}

TQBSelectParser *TQBWorkArea::Parser() const {
  return FBuilder ? FBuilder->Parser() : nullptr;
}

bool TQBWorkArea::DragFieldName() const {
  return FBuilder && FBuilder->HasOption(qboDragFieldName);
}

// Derives the box metrics from the text height: a font 16 pixels high gives rows of 16 and
// captions of 20.
void TQBWorkArea::SetBoxFont(const QFont &Value) {
  if (Value == FFont)
    return;
  FFont = Value;
  const int f = QFontMetrics(FFont).height();
  for (TQBTable *t : FTables) {
    t->SetCaptionHeight(f + 4);
    t->SetItemHeight(f);
  }
  Repaint();
}

int TQBWorkArea::ScrollX() const {
  return horizontalScrollBar()->value();
}

int TQBWorkArea::ScrollY() const {
  return verticalScrollBar()->value();
}

// The scroll bars clamp the values to their ranges, so callers may pass positions that are
// negative or too large.
void TQBWorkArea::SetScrollPos(int X, int Y) {
  horizontalScrollBar()->setValue(X);
  verticalScrollBar()->setValue(Y);
}

// The greatest scroll position shows the far end of the area at the viewport's edge: with a
// viewport 800 wide it is MaxExtent - 800. A viewport larger than the area gives 0 rather than a
// negative limit.
void TQBWorkArea::UpdateScrollRanges() {
  horizontalScrollBar()->setRange(0, qMax(0, MaxExtent - viewport()->width()));
  verticalScrollBar()->setRange(0, qMax(0, MaxExtent - viewport()->height()));
  horizontalScrollBar()->setPageStep(viewport()->width());
  verticalScrollBar()->setPageStep(viewport()->height());
}

void TQBWorkArea::resizeEvent(QResizeEvent *event) {
  QAbstractScrollArea::resizeEvent(event);
  UpdateScrollRanges();
}

// Palette entries may be system colours such as clBtnFace, so they are resolved to RGB before the
// channels are split.
QColor TQBWorkArea::PaletteColor(TColor Color) const {
  const TColor rgb = ColorToRGB(Color);
  return QColor(GetRValue(rgb), GetGValue(rgb), GetBValue(rgb));
}

// Reads the colours again from the builder's palette; without a palette the pen falls back to
// black and the alias editor keeps its colours.
void TQBWorkArea::ColorsChanged() {
  if (FBuilder && FBuilder->Palette()) {
    FPenColor = PaletteColor(FBuilder->Palette()->DefaultPen());
    QPalette p = FEditName->palette();
    p.setColor(QPalette::Base, PaletteColor(FBuilder->Palette()->ActiveCaption()));
    FEditName->setPalette(p);
  } else {
    FPenColor = Qt::black;
  }
  Repaint();
}

// --- aliases and adding boxes --------------------------------------------------

bool TQBWorkArea::SameAlias(const QString &A, const QString &B) const {
  // The parser's own rule for equal table names decides when there is a parser; without one the
  // comparison is exact.
  if (TQBSelectParser *parser = Parser())
    return parser->TableDefs()->SameTableName(A, B);
  return A == B;
}

// Returns the wanted alias, or the table name if none is given, unchanged as long as no box uses
// it. Only a clash leads to a number, which is added to the bare name: a second dbo.Orders becomes
// Orders1, a third Orders2.
QString TQBWorkArea::MakeUniqueAlias(const QString &AName, const QString &AAlias,
                                     bool IsProc) const {
  QString candidate = AAlias.trimmed();
  if (candidate.isEmpty())
    candidate = AName;
  QString base = candidate;
  // Keeps the part after the last dot and drops trailing dots first: "a.b." becomes "a.b" and then
  // "b".
  while (base.contains(QLatin1Char('.'))) {
    if (base.endsWith(QLatin1Char('.')))
      base.chop(1);
    else
      base.remove(0, base.indexOf(QLatin1Char('.')) + 1);
  }
  if (TQBSelectParser *parser = Parser())
    if (TQBSQLScanner *scanner = parser->Scanner()) {
      QString plain;
      // The quotes must go, or the number would land behind the closing quote instead of in the
      // name.
      for (QChar c : base)
        if (!scanner->IsIdentQuote(c))
          plain += c;
      base = plain;
    }
  base = base.trimmed();
  // With nothing left of the name, a stock base keeps a numbered alias from being a bare number.
  if (base.isEmpty()) {
    base = IsProc ? QStringLiteral("PROC_") : QStringLiteral("TABLE_");
    if (Parser() && Parser()->IsLowerCaseAliases())
      base = base.toLower();
    base += QLatin1Char('1');
  }
  int counter = 0;
  // Every new candidate is compared with all boxes from the start, since the number just added may
  // itself be taken. The rising counter ends the loop.
  for (bool found = true; found;) {
    found = false;
    for (TQBTable *t : FTables)
      if (SameAlias(t->Alias(), candidate)) {
        candidate = base + QString::number(++counter);
        found = true;
        break;
      }
  }
  return candidate;
}

// Takes ownership of Box and deletes it if the builder refuses, in which case the result is null.
// The place comes from the caller, from a saved arrangement or from the default, and is moved
// clear of other boxes unless the caller gave it. An accepted box becomes the front one and the
// selection.
template <class T>
T *TQBWorkArea::AddBox(T *Box, const QString &Alias, bool AtPoint, QPoint ATopLeft, bool IsTable) {
  std::unique_ptr<T> box(Box);
  // Set before the builder is asked, so that it sees the box under its final alias.
  if (Alias != box->TableName())
    box->SetAlias(Alias);
  if (FBuilder && !FBuilder->DoAddRemoveTable(box.get(), qbaAdd))
    return nullptr;
  // At least as wide as its caption.
  const int captionWidth = box->CaptionRect(false).width() + box->CaptionHeight() +
                           TQBTable::CaptBtnsWidth + 3 * TQBTable::BorderWidth;
  if (box->Width() < captionWidth)
    box->SetWidth(captionWidth);
  int left = box->Left(), top = box->Top(), width = box->Width(), height = box->FullHeight();
  bool expanded = true;
  // ClearContents saved these by alias, so a box that is created again after a clear gets back its
  // place, size and expanded state.
  const int saved = FObjSavedArrangements.IndexOf(box->Alias());
  if (saved >= 0) {
    const TQBObjectArrangement *a = FObjSavedArrangements.Items(saved);
    left = a->Left;
    top = a->Top;
    width = a->Width;
    height = a->Height;
    expanded = a->Expanded;
  } else {
    left += 50;
    top += 20;
  }
  if (AtPoint) {
    left = ATopLeft.x();
    top = ATopLeft.y();
  } else {
    // Each collision puts the box 10 pixels right of the one it hit and starts the check over, as
    // the new place may hit another: a box spanning 50 to 200 sends it to 210. A table that would
    // pass the viewport's right edge goes back to 50 and down by its height plus 10; a procedure
    // keeps going right. Restored places are checked too.
    for (bool moved = true; moved;) {
      moved = false;
      const TBox r{left, top, left + width, top + height};
      for (TQBTable *t : FTables)
        if (TBox::Of(QRect(t->Left(), t->Top(), t->Width(), t->Height())).Intersects(r)) {
          left = t->Left() + t->Width() + 10;
          if (IsTable && left + width >= viewport()->width()) {
            left = 50;
            top = top + height + 10;
          }
          moved = true;
          break;
        }
    }
  }
  left = qMax(0, left);
  top = qMax(0, top);
  // The old selection ends before the new box is placed, so two objects are never selected at
  // once.
  if (FSelectionObj)
    FSelectionObj->SetSelection(false);
  FSelectionObj = nullptr;
  box->SetTopLeft(QPoint(left, top));
  if (width != box->Width())
    box->SetWidth(width);
  // The full height is set before the expanded state, so a box restored as collapsed still has its
  // full height to open to.
  if (height != box->FullHeight())
    box->SetHeight(height);
  box->SetExpand(expanded);
  // From here FTables owns the box; index 0 makes it the front one.
  T *result = box.release();
  FTables.prepend(result);
  // The handler runs while nothing is selected; the new box becomes the selection only afterwards.
  if (OnAddTable)
    OnAddTable(this, result);
  FSelectionObj = result;
  result->SetSelection(true);
  Repaint();
  return result;
}

TQBTable *TQBWorkArea::AddPanel(const QString &AName, const QString &AAlias, TDataSet *ADataSet) {
  const QString alias = MakeUniqueAlias(AName, AAlias, false);
  return AddBox(new TQBTable(this, ADataSet, AName), alias, false, QPoint(), true);
}

TQBTable *TQBWorkArea::AddPanelAt(const QString &AName, const QString &AAlias, TDataSet *ADataSet,
                                  QPoint ATopLeft) {
  const QString alias = MakeUniqueAlias(AName, AAlias, false);
  return AddBox(new TQBTable(this, ADataSet, AName), alias, true, ATopLeft, true);
}

// Differs from AddPanel in the stock alias for an empty name and in the placement, which does not
// wrap at the right edge.
TQBStoredProc *TQBWorkArea::AddProc(const QString &AName, const QString &AAlias, TDataSet *ADataSet,
                                    TParams *AParams) {
  const QString alias = MakeUniqueAlias(AName, AAlias, true);
  return AddBox(new TQBStoredProc(this, ADataSet, AName, AParams), alias, false, QPoint(), false);
}

TQBStoredProc *TQBWorkArea::AddProcAt(const QString &AName, const QString &AAlias,
                                      TDataSet *ADataSet, TParams *AParams, QPoint ATopLeft) {
  const QString alias = MakeUniqueAlias(AName, AAlias, true);
  return AddBox(new TQBStoredProc(this, ADataSet, AName, AParams), alias, true, ATopLeft, false);
}

// --- links -----------------------------------------------------------------------

TQBJoin *TQBWorkArea::FindJoin(TQBTable *Table1, TQBTable *Table2, bool &Reverse) const {
  // Finds the join of two boxes whichever way round it was made. Reverse then tells that Table1 is
  // the join's second box, and callers have to swap their fields to match.
  bool inJoin1 = false, inJoin2 = false;
  for (TQBJoin *j : FJoins) {
    if (j->GetTable(0) == Table1 && j->GetTable(1) == Table2) {
      Reverse = false;
      return j;
    }
    if (j->GetTable(0) == Table2 && j->GetTable(1) == Table1) {
      Reverse = true;
      return j;
    }
    inJoin1 = inJoin1 || j->GetTable(0) == Table1 || j->GetTable(1) == Table1;
    inJoin2 = inJoin2 || j->GetTable(0) == Table2 || j->GetTable(1) == Table2;
  }
  // With no join found, Reverse proposes the direction for a new one, so that a box already joined
  // comes first. If A and B are joined and a link is drawn from C to B, C is in no join and B is,
  // so the new join runs from B to C.
  Reverse = !inJoin1 && inJoin2;
  return nullptr;
}

TQBLink *TQBWorkArea::FindLink(TQBTable *Table1, TQBTable *Table2, TQBListItem *Item1,
                               TQBListItem *Item2) const {
  bool reverse = false;
  TQBJoin *join = FindJoin(Table1, Table2, reverse);
  if (!join)
    return nullptr;
  // Links store their fields in the order of the join's boxes, so the items are swapped to match
  // before the comparison.
  if (reverse)
    std::swap(Item1, Item2);
  for (TQBLink *l : FLinks)
    if (l->Join() == join && l->Field1() == Item1 && l->Field2() == Item2)
      return l;
  return nullptr;
}

int TQBWorkArea::FindLinkByID(const QString &ID) const {
  for (int i = 0; i < FLinks.size(); ++i)
    if (FLinks[i]->LinkID() == ID)
      return i;
  return -1;
}

// Makes the link, and a join if the boxes have none yet, then asks the builder and only after that
// changes the model. The result is null if a box is missing from FTables or the builder refuses.
TQBLink *TQBWorkArea::AddLink(TQBTable *Table1, TQBTable *Table2, TQBListItem *Item1,
                              TQBListItem *Item2) {
  if (!Table1 || !Table2 || !FTables.contains(Table1) || !FTables.contains(Table2))
    return nullptr;
  bool reverse = false;
  TQBJoin *join = FindJoin(Table1, Table2, reverse);
  const bool newJoin = !join;
  if (newJoin) {
    join = reverse ? new TQBJoin(Table2, Table1) : new TQBJoin(Table1, Table2);
    FJoins << join;
  }
  auto *link =
      reverse ? new TQBLink(this, join, Item2, Item1) : new TQBLink(this, join, Item1, Item2);
  // A refusal undoes everything; the join goes only if it was made in this call, since an older
  // one still serves other links.
  if (FBuilder && !FBuilder->DoAddRemoveLink(link, qbaAdd)) {
    delete link;
    if (newJoin) {
      FJoins.removeOne(join);
      delete join;
    }
    return nullptr;
  }
  FLinks << link;
  if (TQBSelectParser *parser = Parser()) {
    // The definition is written in the join's order, not in the order of the arguments, because
    // RemoveLink looks it up by the join's first and second box.
    TQBTable *left = reverse ? Table2 : Table1;
    TQBTable *right = reverse ? Table1 : Table2;
    TQBListItem *leftItem = reverse ? Item2 : Item1;
    TQBListItem *rightItem = reverse ? Item1 : Item2;
    // A definition that is already there stays as it is, so drawing a join the model already holds
    // does not double it.
    if (!parser->JoinDefs()->Find(left->Alias(), leftItem->Caption(), rightItem->Caption(),
                                  right->Alias())) {
      TQBJoinDef *def = parser->JoinDefs()->Add();
      def->SetTableLeft(left->Alias());
      def->SetFieldLeftName(leftItem->Caption());
      def->SetTableRight(right->Alias());
      def->SetFieldRightName(rightItem->Caption());
      def->SetKind(join->Kind());
      // Comes last, when both sides, both fields and the kind are set.
      def->BindJoin();
    }
  }
  if (OnAddLink)
    OnAddLink(this, link);
  Repaint();
  return link;
}

// Removes the link, its join definition and, with its last link, the join. It does not ask the
// builder; customEvent does that before calling. The parameter hides the method of the same name,
// hence this->Repaint() below.
void TQBWorkArea::RemoveLink(TQBLink *Link, bool Repaint) {
  if (!FLinks.contains(Link))
    return;
  if (FCurrentObj == Link)
    FCurrentObj = nullptr;
  Link->SetSelection(false);
  if (FSelectionObj == Link)
    FSelectionObj = nullptr;
  TQBJoin *join = Link->Join();
  // The definition is found by the aliases and field captions that the link still gives, so this
  // has to precede the delete.
  if (TQBSelectParser *parser = Parser()) {
    TQBTable *t1 = join->GetTable(0), *t2 = join->GetTable(1);
    if (t1 && t2)
      if (TQBJoinDef *def = parser->JoinDefs()->Find(t1->Alias(), Link->Field1()->Caption(),
                                                     Link->Field2()->Caption(), t2->Alias())) {
        parser->JoinDefs()->DeleteCorrespondedJoinsWithConst(def);
        // The call above may have removed others; look it up again.
        if (TQBJoinDef *again = parser->JoinDefs()->Find(t1->Alias(), Link->Field1()->Caption(),
                                                         Link->Field2()->Caption(), t2->Alias()))
          parser->JoinDefs()->Delete(again->Index());
      }
  }
  FLinks.removeOne(Link);
  // The handler gets a link that has left FLinks but still exists, so it can read the fields and
  // the join.
  if (OnRemoveLink)
    OnRemoveLink(this, Link);
  // Kept aside because the link is gone when their selection is cleared below.
  TQBListItem *f1 = Link->Field1(), *f2 = Link->Field2();
  delete Link;
  // Two links on the same pair of boxes share one join; removing the first must leave it for the
  // second.
  bool used = false;
  for (TQBLink *l : FLinks)
    used = used || l->Join() == join;
  if (!used) {
    FJoins.removeOne(join);
    delete join;
  }
  if (Repaint) {
    if (f1)
      f1->SetSelected(false);
    if (f2)
      f2->SetSelected(false);
    this->Repaint();
  }
}

// --- box operations --------------------------------------------------------------

TQBTable *TQBWorkArea::GetTable(const QString &TableName) const {
  // An empty name stands for the only box; with none or several boxes the answer is null rather
  // than a guess.
  if (TableName.trimmed().isEmpty())
    return FTables.size() == 1 ? FTables.first() : nullptr;
  for (TQBTable *t : FTables)
    if (t->Alias() == TableName)
      return t;
  return nullptr;
}

// Index 0 is the front: hit tests run from there, and painting ends there. A box that is absent or
// already in front changes nothing.
void TQBWorkArea::TableToFront(TQBTable *Table) {
  const int i = int(FTables.indexOf(Table));
  if (i > 0)
    FTables.move(i, 0);
}

// Scrolls no further than needed to bring the box into view. With a viewport 400 wide at position
// 0 and a margin of 16, a box at 500 with width 200 needs 716 - 400 = 316. For a box wider than
// the viewport qMin picks its left edge, so the start stays visible.
void TQBWorkArea::ShowPanel(TQBTable *APanel) {
  if (!APanel)
    return;
  const int margin = verticalScrollBar()->width();
  int x = ScrollX(), y = ScrollY();
  const int w = viewport()->width(), h = viewport()->height();
  if (APanel->Left() < x)
    x = APanel->Left();
  else if (APanel->Left() + APanel->Width() + margin > x + w)
    x = qMin(APanel->Left(), APanel->Left() + APanel->Width() + margin - w);
  if (APanel->Top() < y)
    y = APanel->Top();
  else if (APanel->Top() + APanel->Height() + margin > y + h)
    y = qMin(APanel->Top(), APanel->Top() + APanel->Height() + margin - h);
  SetScrollPos(x, y);
}

// Empties the area but remembers how the boxes were arranged, for AddBox to restore. Links are
// deleted directly instead of through RemoveLink, so this method neither drops join definitions
// from the parser nor calls OnRemoveLink.
void TQBWorkArea::ClearContents() {
  FCurrentObj = nullptr;
  FSelectionObj = nullptr;
  FScrollBar->hide();
  FEditName->hide();
  while (!FLinks.isEmpty()) {
    TQBLink *l = FLinks.takeLast();
    delete l;
  }
  qDeleteAll(FJoins);
  FJoins.clear();
  // Only the boxes present at the latest clear are remembered.
  FObjSavedArrangements.Clear();
  while (!FTables.isEmpty()) {
    TQBTable *t = FTables.takeFirst();
    TQBObjectArrangement *a = FObjSavedArrangements.Add();
    a->Alias = t->Alias();
    a->Left = t->Left();
    a->Top = t->Top();
    a->Width = t->Width();
    // Height() would lose the open size of a collapsed box.
    a->Height = t->FullHeight();
    a->Expanded = t->Expand();
    delete t;
  }
  Repaint();
}

// Does not repaint; that is left to the caller, as in mouseReleaseEvent.
void TQBWorkArea::ClearSelection() {
  for (TQBTable *t : FTables)
    if (t->Selection())
      t->SetSelection(false);
  for (TQBLink *l : FLinks)
    if (l->Selection())
      l->SetSelection(false);
  FSelectionObj = nullptr;
  FScrollBar->hide();
}

void TQBWorkArea::CheckSubQueryTable(const QString &AName, TDataSet *ADataSet, bool IsAdd) {
  // The pages of derived tables are the full builder's: a box of one that
  // goes takes its page along.
  TQBSelectParser *parser = Parser();
  if (auto *full = dynamic_cast<TFullQueryBuilder *>(parser ? parser->FullBuilder() : nullptr))
    full->CheckSubQueryTable(AName, ADataSet, IsAdd, false);
}

// Copies the value entered for a procedure's parameter into the parser's field definition. A null
// item is stored as an invalid QVariant, and a table or field the parser does not know is passed
// over.
void TQBWorkArea::DoEnterParameter(TQBStoredProc *SProcedure, TQBListItem *Item) {
  if (!SProcedure || !Item)
    return;
  if (TQBSelectParser *parser = Parser())
    if (TQBTableDef *def = parser->TableDefs()->FindByName(SProcedure->TableName()))
      if (TQBFieldDef *field = def->FieldDefs()->FindByName(Item->Caption()))
        field->SetValue(Item->IsNull() ? QVariant() : Item->VarValue());
}

void TQBWorkArea::HandleCheckItem(TQBTable *Sender, TQBListItem *Item) {
  if (Sender && OnCheckingItem)
    OnCheckingItem(this, Item);
}

void TQBWorkArea::SelectLink(TQBListItem *Item1, TQBListItem *Item2, bool State) {
  if (OnSelectLink && Item1 && Item2)
    OnSelectLink(this, Item1->Table(), Item2->Table(), Item1, Item2, State);
}

// paintEvent draws nothing while FUpdating is set, so the changes made meanwhile need this repaint
// to appear.
void TQBWorkArea::EndUpdate() {
  FUpdating = false;
  Repaint();
}

// Applies a pending edit. A duplicate alias throws to the caller here, while the editor's own
// OnDone turns it into a message.
void TQBWorkArea::CloseNameEditor() {
  if (FEditName->isVisible())
    ApplyNameEditor();
}

// ApplyNameEditor renames the selected object, so the box has to become the selection before the
// editor opens.
void TQBWorkArea::EditTableAlias(TQBTable *Table) {
  if (!Table)
    return;
  if (FSelectionObj != Table) {
    if (FSelectionObj)
      FSelectionObj->SetSelection(false);
    Table->SetSelection(true);
    FSelectionObj = Table;
  }
  // Box rectangles are in work area coordinates and the editor is a child of the viewport, so the
  // scroll position is subtracted.
  QRect r = Table->CaptionTextRect().translated(-ScrollX(), -ScrollY() + 1);
  FEditName->setGeometry(r);
  FEditName->setText(Table->Alias());
  FEditName->selectAll();
  FEditName->show();
  FEditName->setFocus();
}

// Checks the new alias against all other boxes before changing anything, so the exception leaves
// the box with its old alias.
void TQBWorkArea::ApplyNameEditor() {
  FEditName->hide();
  auto *box = dynamic_cast<TQBTable *>(FSelectionObj);
  if (!box)
    return;
  QString text = FEditName->text();
  for (TQBTable *t : FTables)
    if (t != box && SameAlias(t->Alias(), text))
      throw Exception(QStringLiteral("Table with alias") + QLatin1Char(' ') + text +
                      QLatin1Char(' ') + QStringLiteral("already exists"));
  // The table's own name is passed on as an empty alias. This comes before the dots are removed,
  // as a name like dbo.Orders would no longer match afterwards.
  if (text == box->TableName())
    text.clear();
  text.remove(QLatin1Char('.'));
  const QString old = box->Alias();
  box->SetAlias(text);
  // Reported only for a real change, with the old alias, by which a handler can find what still
  // refers to the box.
  if (OnChangeAlias && old != box->Alias())
    OnChangeAlias(box, old);
  Repaint();
}

void TQBWorkArea::StartFindField(TQBTable *Table, const QString &Text) {
  if (FSelectionObj != Table) {
    if (FSelectionObj)
      FSelectionObj->SetSelection(false);
    Table->SetSelection(true);
    FSelectionObj = Table;
  }
  // Must be set before setText below, whose textChanged handler searches in this box.
  FFindTable = Table;
  // The field appears just under the box, converted to viewport coordinates.
  FFindField->move(Table->Left() - ScrollX(), Table->Top() + Table->Height() + 1 - ScrollY());
  FFindField->setText(Text);
  FFindField->setCursorPosition(int(Text.size()));
  FFindField->show();
  FFindField->setFocus();
}

// Decides whether two fields may be linked. With the check switched off all types fit; otherwise
// they must be equal, both text or both numeric. ftInteger fits ftFloat, ftString does not fit
// ftInteger, and a type in neither group, such as ftDate, fits only itself.
bool TQBWorkArea::FieldTypesFit(TFieldType A, TFieldType B) const {
  if (!FCheckLinkFieldsType || A == B)
    return true;
  auto text = [](TFieldType t) {
    return t == ftString || t == ftMemo || t == ftFmtMemo || t == ftFixedChar ||
           t == ftWideString || t == ftWideMemo;
  };
  auto number = [](TFieldType t) {
    return t == ftSmallint || t == ftInteger || t == ftWord || t == ftFloat || t == ftCurrency ||
           t == ftAutoInc || t == ftLargeint;
  };
  return (text(A) && text(B)) || (number(A) && number(B));
}

TQBTable *TQBWorkArea::TableAt(QPoint P) const {
  for (TQBTable *t : FTables)
    if (t->HitTest(P) != htTOutSide)
      return t;
  return nullptr;
}

// Boxes are tested before links because they are painted over them, and from the front so that the
// visible box wins. Hit gets the part of the object that was found, or htTOutSide with a null
// result.
TQBFloatObject *TQBWorkArea::ObjectAt(QPoint P, TTableHitTest &Hit) const {
  for (TQBTable *t : FTables)
    if ((Hit = t->HitTest(P)) != htTOutSide)
      return t;
  for (TQBLink *l : FLinks)
    if ((Hit = l->HitTest(P)) != htTOutSide)
      return l;
  Hit = htTOutSide;
  return nullptr;
}

// Works out anew, for each mouse position of a field drag, the box under the mouse, the row to
// highlight, the row a link could go to and the direction to scroll. The selected box with its
// current row is the source.
void TQBWorkArea::DragFieldOver(QPoint P) {
  auto *source = dynamic_cast<TQBTable *>(FSelectionObj);
  TQBListItem *hilite = nullptr;
  FTargetDrag = nullptr;
  FTargetObj = nullptr;
  FDragScrollDirection = 0;
  if (source && source->CurrentItem()) {
    for (TQBTable *t : FTables)
      if (t->HitTest(P) == htTClient) {
        // The source box is no target, and the search still ends on it, so a box hidden beneath it
        // is not picked either.
        if (t != source)
          FTargetObj = t;
        break;
      }
    if (FTargetObj) {
      // P is in viewport coordinates and the box in work area ones.
      const int y = P.y() + ScrollY();
      if (y < FTargetObj->Top() + FTargetObj->CaptionHeight() + 25 - FTargetObj->CaptionHeight())
        FDragScrollDirection = -1;
      else if (y > FTargetObj->Top() + FTargetObj->Height() - 5)
        FDragScrollDirection = 1;
      FDragPoint = P;
      // Started only when idle: a restart on every mouse move would keep putting off the next
      // tick.
      if (FDragScrollDirection && !FDragScrollTimer.isActive())
        FDragScrollTimer.start();
      TQBListItem *item = FTargetObj->GetItemAt(P.x(), P.y());
      // The row under the mouse is highlighted even if the tests below rule it out as a target.
      hilite = item;
      TQBListItem *from = source->CurrentItem();
      // A target has to be an output field of a fitting type that is not yet linked with the
      // dragged one.
      if (item && item->ScopeType() == ptOutput &&
          FieldTypesFit(from->DataType(), item->DataType()) &&
          !FindLink(source, FTargetObj, from, item))
        FTargetDrag = item;
    }
  }
  if (hilite != FHiliteItem) {
    FHiliteItem = hilite;
    Repaint();
  }
}

// Ends a field drag at P and tells whether a link was made. The target is worked out again for the
// final point, then copied so that the drag state can be reset before AddLink calls out to the
// builder and the event handlers.
bool TQBWorkArea::DropField(QPoint P) {
  DragFieldOver(P);
  auto *source = dynamic_cast<TQBTable *>(FSelectionObj);
  TQBListItem *target = FTargetDrag;
  TQBTable *targetBox = FTargetObj;
  FTargetDrag = nullptr;
  FTargetObj = nullptr;
  FHiliteItem = nullptr;
  FDragScrollTimer.stop();
  FFieldDragging = false;
  viewport()->unsetCursor();
  bool made = false;
  if (source && source->CurrentItem() && target)
    made = AddLink(source, targetBox, source->CurrentItem(), target) != nullptr;
  Repaint();
  return made;
}

// Moves the target's rows by one per tick and stops its own timer once the drag is over, no box is
// under the mouse or the mouse has left the scrolling edge.
void TQBWorkArea::FieldDragTimer(int Direction) {
  if (!FTargetObj || !Direction || !FFieldDragging) {
    FDragScrollTimer.stop();
    return;
  }
  FTargetObj->SetFirstItem(FTargetObj->FirstItem() + Direction);
  Repaint();
}

// Keeps the whole box inside the area: a negative position becomes 0, and the greatest one is
// MaxExtent less the box's size. Only a selected box moves; a link is ignored.
void TQBWorkArea::MoveSelectedTo(int Left, int Top) {
  if (auto *box = dynamic_cast<TQBTable *>(FSelectionObj)) {
    Left = qBound(0, Left, MaxExtent - box->Width());
    Top = qBound(0, Top, MaxExtent - box->Height());
    box->SetTopLeft(QPoint(Left, Top));
  }
}

// Only posts a request. customEvent does the work after the current handler has returned, so a box
// is not deleted while its own mouse or key code is still running.
void TQBWorkArea::CloseTable(TQBTable *Table) {
  QCoreApplication::postEvent(this, new TQBObjectEvent(QBM_TABLECLOSE, Table));
}

void TQBWorkArea::UnlinkTable(TQBTable *Table) {
  QCoreApplication::postEvent(this, new TQBObjectEvent(QBM_TABLEUNLINK, Table));
}

// Carries out the requests posted by CloseTable and UnlinkTable, and link removals. Unlinking
// keeps the box and removes its links without asking the builder; closing a box or removing a
// single link asks first.
void TQBWorkArea::customEvent(QEvent *event) {
  auto *e = static_cast<TQBObjectEvent *>(event);
  if (TQBObjectEvent::Is(event, QBM_TABLECLOSE)) {
    auto *box = dynamic_cast<TQBTable *>(e->Object());
    if (!box || !FTables.contains(box))
      return;
    // The builder is asked first, so that a refused close leaves the box
    // and the model as they were.
    if (FBuilder && !FBuilder->DoAddRemoveTable(box, qbaRemove))
      return;
    box->DoClose();
    // Runs backwards because RemoveLink shortens the list; the bound is tested again in case a
    // handler removed further links meanwhile.
    for (int i = int(FLinks.size()) - 1; i >= 0; --i)
      if (i < FLinks.size() &&
          (FLinks[i]->Join()->GetTable(0) == box || FLinks[i]->Join()->GetTable(1) == box))
        RemoveLink(FLinks[i], true);
    if (box->Selection())
      FScrollBar->hide();
    FTables.removeOne(box);
    // These pointers would otherwise refer to a deleted box at the next mouse or key event.
    if (FCurrentObj == box)
      FCurrentObj = nullptr;
    if (FSelectionObj == box)
      FSelectionObj = nullptr;
    if (FFindTable == box)
      FFindTable = nullptr;
    delete box;
    Repaint();
  } else if (TQBObjectEvent::Is(event, QBM_TABLEUNLINK)) {
    auto *box = dynamic_cast<TQBTable *>(e->Object());
    if (!box || !FTables.contains(box))
      return;
    for (int i = int(FLinks.size()) - 1; i >= 0; --i)
      if (i < FLinks.size() &&
          (FLinks[i]->Join()->GetTable(0) == box || FLinks[i]->Join()->GetTable(1) == box))
        RemoveLink(FLinks[i], true);
  } else if (TQBObjectEvent::Is(event, QBM_LINKREMOVE)) {
    auto *link = dynamic_cast<TQBLink *>(e->Object());
    if (!link || !FLinks.contains(link))
      return;
    // Asked before RemoveLink changes anything, so a refusal leaves the link and the model whole.
    if (FBuilder && !FBuilder->DoAddRemoveLink(link, qbaRemove))
      return;
    RemoveLink(link, true);
  } else {
    QAbstractScrollArea::customEvent(event);
  }
}

// --- painting ---------------------------------------------------------------------

void TQBWorkArea::PaintTo(QPainter &P, bool Background) {
  // The background covers the full extent, for painting the whole area; paintEvent fills just the
  // viewport itself and passes False.
  if (Background) {
    const TColor space =
        FBuilder && FBuilder->Palette() ? FBuilder->Palette()->WorkSpace() : clBtnFace;
    P.fillRect(QRect(0, 0, MaxExtent, MaxExtent), PaletteColor(space));
  }
  // Links come first so that the boxes cover their ends, and only their lines are smoothed.
  P.setRenderHint(QPainter::Antialiasing, true);
  for (TQBLink *l : FLinks)
    l->Paint(P);
  P.setRenderHint(QPainter::Antialiasing, false);
  // From the back to the front, so that the box at index 0 ends up on top, matching the order of
  // the hit tests.
  for (int i = int(FTables.size()) - 1; i >= 0; --i)
    FTables[i]->Paint(P);
}

void TQBWorkArea::paintEvent(QPaintEvent *) {
  if (FUpdating)
    return;
  QPainter p(viewport());
  const TColor space =
      FBuilder && FBuilder->Palette() ? FBuilder->Palette()->WorkSpace() : clBtnFace;
  p.fillRect(viewport()->rect(), PaletteColor(space));
  // Objects paint themselves in work area coordinates; the shift brings the scrolled part into the
  // viewport.
  p.translate(-ScrollX(), -ScrollY());
  PaintTo(p, false);
  // Drawn last and half transparent, so the text of the row under a dragged field stays readable.
  if (FHiliteItem) {
    const QRect r = FHiliteItem->BoundsRect();
    QColor teal(0x00, 0x80, 0x80, 90);
    p.fillRect(r, teal);
  }
}

bool TQBWorkArea::viewportEvent(QEvent *event) {
  return QAbstractScrollArea::viewportEvent(event);
}

// --- mouse and keys --------------------------------------------------------------

namespace {

TQBMouseMsg MsgOf(QMouseEvent *e) {
  TQBMouseMsg m;
  // On release Qt no longer lists the button in buttons(), so it is added for ButtonOf to find.
  m.Keys = e->buttons() | e->button();
  m.Shift = e->modifiers();
  m.X = int(e->position().x());
  m.Y = int(e->position().y());
  return m;
}

} // namespace

void TQBWorkArea::UpdateCursor(TTableHitTest Hit) {
  switch (Hit) {
  case htTLeft:
  case htTRight:
    viewport()->setCursor(Qt::SizeHorCursor);
    break;
  case htTTop:
  case htTBottom:
    viewport()->setCursor(Qt::SizeVerCursor);
    break;
  case htTLeftTop:
  case htTRightBottom:
    viewport()->setCursor(Qt::SizeFDiagCursor);
    break;
  case htTLeftBottom:
  case htTRightTop:
    viewport()->setCursor(Qt::SizeBDiagCursor);
    break;
  case htTEndLine:
    viewport()->setCursor(Qt::UpArrowCursor);
    break;
  case htTPoint:
    viewport()->setCursor(Qt::SizeAllCursor);
    break;
  default:
    viewport()->unsetCursor();
  }
}

// Runs when the hint timer ends. The hint is shown only if the mouse is still exactly where the
// last move over the object left it, since the timer also runs on after the mouse has gone.
void TQBWorkArea::ShowHint() {
  if (!FCurrentObj)
    return;
  const QPoint here = viewport()->mapFromGlobal(QCursor::pos());
  if (here != FDragPoint)
    return;
  const QString hint = FCurrentObj->Hint();
  if (hint.isEmpty())
    return;
  QToolTip::showText(viewport()->mapToGlobal(FDragPoint + QPoint(5, 20)), hint, viewport());
  FHintHideTimer.start();
}

// Fixes the object and the part for the drag that may follow: later moves with the left button
// held use FCurrentObj and FHit without a new hit test. Other buttons select nothing here.
void TQBWorkArea::mousePressEvent(QMouseEvent *event) {
  QToolTip::hideText();
  FHintTimer.stop();
  setFocus();
  TQBMouseMsg msg = MsgOf(event);
  TTableHitTest hit = htTOutSide;
  TQBFloatObject *obj = ObjectAt(QPoint(msg.X, msg.Y), hit);
  FCurrentObj = obj;
  FHit = hit;
  if (event->button() == Qt::LeftButton) {
    FPressed = true;
    if (FCurrentObj != FSelectionObj) {
      if (FSelectionObj)
        FSelectionObj->SetSelection(false);
      // A click on empty space stores null here and so clears the selection.
      FSelectionObj = FCurrentObj;
      if (FSelectionObj)
        FSelectionObj->SetSelection(true);
      Repaint();
    }
    if (FCurrentObj) {
      FCurrentObj->MouseDown(msg, hit);
      // Relies on the enumerators from htTLeft to htTCaption being the edges, corners and caption,
      // the parts that mouseMoveEvent drags.
      if (hit >= htTLeft && hit <= htTCaption) {
        if (auto *box = dynamic_cast<TQBTable *>(FCurrentObj)) {
          // The offset of the mouse inside the box, which keeps the grabbed point under the mouse.
          // A box at 100 pressed at 130 gives 30; moving the mouse to 180 then puts its left edge
          // at 150.
          FmovingX = msg.X + ScrollX() - box->Left();
          FmovingY = msg.Y + ScrollY() - box->Top();
        } else {
          FmovingX = msg.X;
          FmovingY = msg.Y;
        }
      }
    }
  }
}

// Without the left button this is hovering: cursor, hint and leave notices. With it the move goes
// on with a field drag, moves or resizes a box, or is handed to the object that was pressed.
void TQBWorkArea::mouseMoveEvent(QMouseEvent *event) {
  TQBMouseMsg msg = MsgOf(event);
  if (!(event->buttons() & Qt::LeftButton)) {
    // A move to the same point is ignored, as it would hide a hint that has just appeared.
    if (msg.X == FOldX && msg.Y == FOldY)
      return;
    FOldX = msg.X;
    FOldY = msg.Y;
    QToolTip::hideText();
    TTableHitTest hit = htTOutSide;
    TQBFloatObject *obj = ObjectAt(QPoint(msg.X, msg.Y), hit);
    UpdateCursor(hit);
    if (obj) {
      // The old object hears that the mouse left, with the part it was on, before the new one is
      // stored. Going to another part of the same object counts as leaving as well.
      if ((obj != FCurrentObj || hit != FHit) && FCurrentObj)
        FCurrentObj->LeaveHit(msg, FHit);
      FCurrentObj = obj;
      FHit = hit;
      FDragPoint = QPoint(msg.X, msg.Y);
      obj->MouseMove(msg, hit);
      FHintTimer.start();
    } else if (FCurrentObj) {
      FCurrentObj->LeaveHit(msg, FHit);
      FCurrentObj = nullptr;
      FHit = htTOutSide;
    }
    return;
  }
  FEditName->hide();
  if (FFieldDragging) {
    DragFieldOver(QPoint(msg.X, msg.Y));
    return;
  }
  auto *box = dynamic_cast<TQBTable *>(FCurrentObj);
  if (FPressed && box && FHit >= htTLeft && FHit <= htTCaption) {
    // The mouse position relative to the box, with scrolling included; it doubles as the new width
    // or height when the right or bottom edge is dragged.
    const int x = msg.X + ScrollX() - box->Left();
    const int y = msg.Y + ScrollY() - box->Top();
    const int right = box->Left() + box->Width();
    const int bottom = box->Top() + box->Height();
    auto moveLeftEdge = [&] {
      // The limit stops the edge at 0: for a box at 5 pulled 20 pixels to the left, dx is the
      // larger of -20 and -5, so it moves by 5.
      const int dx = qMax(x - FmovingX, -box->Left());
      box->MoveLeft(dx);
    };
    auto moveTopEdge = [&] {
      const int dy = qMax(y - FmovingY, -box->Top());
      box->MoveUpper(dy);
    };
    // The width is cut so that the right edge stays inside MaxExtent, and the height likewise
    // below.
    auto rightEdge = [&] { box->SetWidth(qMin(x, MaxExtent - box->Left())); };
    auto bottomEdge = [&] { box->SetHeight(qMin(y, MaxExtent - box->Top())); };
    switch (FHit) {
    case htTCaption: {
      const int left = qBound(0, box->Left() + x - FmovingX, MaxExtent - box->Width());
      const int top = qBound(0, box->Top() + y - FmovingY, MaxExtent - box->Height());
      box->SetTopLeft(QPoint(left, top));
      // A box dragged past the viewport's edge scrolls the area by 10 pixels with each further
      // move in that direction.
      if (msg.X > viewport()->width() && ScrollX() + msg.X < MaxExtent)
        SetScrollPos(ScrollX() + 10, ScrollY());
      else if (msg.X < 0 && ScrollX() > 0)
        SetScrollPos(ScrollX() - 10, ScrollY());
      if (msg.Y > viewport()->height() && ScrollY() + msg.Y < MaxExtent)
        SetScrollPos(ScrollX(), ScrollY() + 10);
      else if (msg.Y < 0 && ScrollY() > 0)
        SetScrollPos(ScrollX(), ScrollY() - 10);
      break;
    }
    case htTLeft:
      moveLeftEdge();
      break;
    case htTTop:
      moveTopEdge();
      break;
    case htTRight:
      rightEdge();
      break;
    case htTBottom:
      bottomEdge();
      break;
    case htTLeftTop:
      moveLeftEdge();
      moveTopEdge();
      break;
    case htTLeftBottom:
      moveLeftEdge();
      bottomEdge();
      break;
    case htTRightTop:
      rightEdge();
      moveTopEdge();
      break;
    case htTRightBottom:
      rightEdge();
      bottomEdge();
      break;
    default:
      break;
    }
    (void)right;
    (void)bottom;
    Repaint();
    return;
  }
  if (FCurrentObj) {
    FCurrentObj->MouseMove(msg, FHit);
    // A field row dragged right of its check box starts a link drag.
    if (box && FHit == htTClient && box->CurrentItem() &&
        box->CurrentItem()->ScopeType() == ptOutput &&
        msg.X + ScrollX() >
            box->Left() + TQBTable::BorderWidth + TQBTable::BevelWidth + box->ItemHeight()) {
      // From now on moves go to DragFieldOver, and the release ends in DropField.
      FFieldDragging = true;
      viewport()->setCursor(Qt::DragLinkCursor);
    }
  }
}

// Ends a left-button drag or click, and opens the context menu for the right button. The menu acts
// on the object under the mouse, so that object becomes the selection first.
void TQBWorkArea::mouseReleaseEvent(QMouseEvent *event) {
  TQBMouseMsg msg = MsgOf(event);
  if (event->button() == Qt::LeftButton) {
    FPressed = false;
    if (FFieldDragging) {
      if (!viewport()->rect().contains(QPoint(msg.X, msg.Y)) && OnFieldDropOutside) {
        // Out of the work area: no link, the field goes where it was let go.
        DropField(QPoint(-1, -1));
        // The receiver is another control, so it gets screen coordinates.
        OnFieldDropOutside(event->globalPosition().toPoint());
        return;
      }
      DropField(QPoint(msg.X, msg.Y));
      return;
    }
    if (FCurrentObj)
      FCurrentObj->MouseUp(msg, FHit);
    return;
  }
  if (event->button() == Qt::RightButton) {
    TTableHitTest hit = htTOutSide;
    TQBFloatObject *obj = ObjectAt(QPoint(msg.X, msg.Y), hit);
    if (obj) {
      // The menu is shared by all objects and filled anew by the one that was clicked; if it adds
      // nothing, no menu opens.
      FpmObject->Clear();
      ClearSelection();
      obj->SetSelection(true);
      FSelectionObj = obj;
      obj->PopupMenu(FpmObject, msg.X, msg.Y, hit);
      Repaint();
      if (FpmObject->GetItemCount() > 0)
        FpmObject->Popup(viewport()->mapToGlobal(QPoint(msg.X, msg.Y)).x(),
                         viewport()->mapToGlobal(QPoint(msg.X, msg.Y)).y());
    } else if (FAltPopupMenu) {
      FAltPopupMenu->popup(viewport()->mapToGlobal(QPoint(msg.X, msg.Y)));
    }
  }
}

// Acts only on the object already selected by the first click of the pair. A link goes to
// OnEditLink and is repainted if that returns True; a box handles the click itself.
void TQBWorkArea::mouseDoubleClickEvent(QMouseEvent *event) {
  TQBMouseMsg msg = MsgOf(event);
  if (event->button() != Qt::LeftButton)
    return;
  TTableHitTest hit = htTOutSide;
  TQBFloatObject *obj = ObjectAt(QPoint(msg.X, msg.Y), hit);
  if (obj && obj == FSelectionObj) {
    if (auto *link = dynamic_cast<TQBLink *>(obj)) {
      if (OnEditLink && OnEditLink(link))
        Repaint();
    } else if (auto *box = dynamic_cast<TQBTable *>(obj)) {
      box->DblClick(msg, hit);
    }
  }
}

void TQBWorkArea::wheelEvent(QWheelEvent *event) {
  const int lines = QApplication::wheelScrollLines();
  const int notches = event->angleDelta().y() / 120;
  if (event->modifiers() == Qt::NoModifier)
    SetScrollPos(ScrollX(), ScrollY() - notches * lines * 20);
  else if (event->modifiers() == Qt::ShiftModifier)
    SetScrollPos(ScrollX() - notches * lines * 20, ScrollY());
  else
    return;
  event->accept();
}

void TQBWorkArea::TabToNext(bool Backwards) {
  if (FTables.isEmpty())
    return;
  // The box at the back is selected and comes to the front, so repeated
  // Tab walks through every box.
  TQBTable *next = nullptr;
  if (!Backwards) {
    // With boxes A, B, C from front to back, Tab selects C, which makes the order C, A, B; the
    // next Tab selects B.
    next = FTables.last();
  } else {
    const int i = int(FTables.indexOf(dynamic_cast<TQBTable *>(FSelectionObj)));
    next = i < 0 ? FTables.first() : i + 1 < FTables.size() ? FTables[i + 1] : FTables.last();
  }
  if (FSelectionObj)
    FSelectionObj->SetSelection(false);
  next->SetSelection(true);
  FSelectionObj = next;
  ShowPanel(next);
  Repaint();
}

// Tab and Delete belong to the work area; any other key goes to the selected object, and to the
// base class only when nothing is selected.
void TQBWorkArea::keyPressEvent(QKeyEvent *event) {
  QToolTip::hideText();
  int key = event->key();
  if (key == Qt::Key_Tab || key == Qt::Key_Backtab) {
    // Shift+Tab may arrive as Key_Backtab or as Tab with the modifier, and both mean backwards.
    TabToNext(key == Qt::Key_Backtab || (event->modifiers() & Qt::ShiftModifier));
    return;
  }
  if (key == Qt::Key_Delete) {
    TQBFloatObject *obj = FSelectionObj;
    // Cleared first, so that no key reaches an object that is about to go. For a box, the closing
    // itself follows later through customEvent.
    FSelectionObj = nullptr;
    if (auto *box = dynamic_cast<TQBTable *>(obj)) {
      box->SetSelection(false);
      CloseTable(box);
    } else if (auto *link = dynamic_cast<TQBLink *>(obj)) {
      link->Remove();
    }
    return;
  }
  if (FSelectionObj) {
    FSelectionObj->KeyDown(key, event->modifiers());
    Repaint();
    return;
  }
  QAbstractScrollArea::keyPressEvent(event);
}

void TQBWorkArea::keyReleaseEvent(QKeyEvent *event) {
  int key = event->key();
  if (FSelectionObj)
    FSelectionObj->KeyUp(key, event->modifiers());
}

// --- drops from other controls ----------------------------------------------------

void TQBWorkArea::dragEnterEvent(QDragEnterEvent *event) {
  // A drag is refused unless a handler accepts it; drags that start in the work area itself are
  // not offered to the handler.
  bool accept = false;
  if (OnDragOver && event->source() != this)
    OnDragOver(event->source(), event->position().toPoint(), accept);
  if (accept)
    event->acceptProposedAction();
  else
    event->ignore();
}

void TQBWorkArea::dragMoveEvent(QDragMoveEvent *event) {
  // Asked again for every move, since the answer may depend on the position.
  bool accept = false;
  if (OnDragOver && event->source() != this)
    OnDragOver(event->source(), event->position().toPoint(), accept);
  if (accept)
    event->acceptProposedAction();
  else
    event->ignore();
}

void TQBWorkArea::dropEvent(QDropEvent *event) {
  bool accept = true;
  if (OnDragDrop && event->source() != this) {
    // The drop point is given in work area coordinates, as AddPanelAt expects, while OnDragOver
    // gets viewport ones. A drop at x 30 with the area scrolled by 100 is reported as 130.
    OnDragDrop(event->source(), event->position().toPoint() + QPoint(ScrollX(), ScrollY()), accept);
    event->acceptProposedAction();
  }
}
