/*
 * Shows a dataset as a grid of rows or cards on top of Qt's table view. Records pass through three
 * models in a row: the dataset's table model, a proxy that filters and sorts, and a group model
 * that adds group rows, so a view index has to be mapped back through them before it names a
 * record. Moving the focus moves the dataset and posts or refuses the record being left, while
 * flags such as FRestoringCurrent, FResetDepth and FInGeometries keep the view's own changes from
 * counting as the user's. Levels nest views as master and detail: when a master's focused record
 * changes or its rows are reset, the grid hands the new key values to the child views. The owner
 * is told of events through callbacks, which the destructors clear before teardown starts.
 */
#include "platform/ui/DataGrid.h"

#include "platform/db/DB.h"
#include "platform/db/DataSetTableModel.h"
#include "platform/ui/DataGridNavigator.h"
#include "platform/ui/UiStrings.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QCheckBox>
#include <QComboBox>
#include <QContextMenuEvent>
#include <QElapsedTimer>
#include <QKeyEvent>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QScrollBar>
#include <QSignalBlocker>
#include <QSplitter>
#include <QStackedWidget>
#include <QStyleOptionHeader>
#include <QStyledItemDelegate>
#include <QTabBar>
#include <QTextDocument>
#include <QToolButton>
#include <QToolTip>
#include <QVBoxLayout>

#include <algorithm>
#include <climits>
#include <utility>

namespace {

// A header that draws the focused item's caption in bold, groups by a
// column whose caption is dropped on the view's group-by box, and shows the
// filter button of a filterable column while the mouse is over it or while
// the column is filtered.
class TDataGridHeader : public QHeaderView {
public:
  // Mouse tracking delivers move events with no button held; the hovered section, and with it the
  // filter button of a column that is not filtered, depends on them.
  explicit TDataGridHeader(TDataGridTableView *view)
      : QHeaderView(Qt::Horizontal, view), FView(view) {
    setMouseTracking(true);
  }

protected:
  // Notes where and on which section a left press began, so that the release can tell a drop on
  // the group-by box from a click or a column move. A press on the filter button is not passed to
  // the base class, which would otherwise start a sort or a drag from it.
  void mousePressEvent(QMouseEvent *event) override {
    FPressPos = event->position().toPoint();
    // The release of a press on the button went to its drop-down.
    FButtonPressed = false;
    const int section = logicalIndexAt(FPressPos);
    if (event->button() == Qt::LeftButton && section >= 0 &&
        FView->FilterButtonRect(section).contains(FPressPos)) {
      // The button opens its drop-down; the caption neither sorts nor moves.
      FButtonPressed = true;
      FPressSection = -1;
      event->accept();
      FView->ClickFilterButton(section);
      return;
    }
    FPressSection = event->button() == Qt::LeftButton ? section : -1;
    QHeaderView::mousePressEvent(event);
  }
  // The second press of a quick pair arrives here and not in mousePressEvent, so on the filter
  // button it is taken and dropped: the drop-down is not asked for twice and the header does
  // nothing with it.
  void mouseDoubleClickEvent(QMouseEvent *event) override {
    const int section = logicalIndexAt(event->position().toPoint());
    if (section >= 0 && FView->FilterButtonRect(section).contains(event->position().toPoint())) {
      event->accept();
      return;
    }
    QHeaderView::mouseDoubleClickEvent(event);
  }
  // Repaints when the hovered section changes, since paintSection shows the button of an
  // unfiltered column under the mouse only. While a press on the button is held, moves stay away
  // from the base class, which never saw that press.
  void mouseMoveEvent(QMouseEvent *event) override {
    const int section = logicalIndexAt(event->position().toPoint());
    if (section != FHoverSection) {
      FHoverSection = section;
      viewport()->update();
    }
    if (FButtonPressed) {
      event->accept();
      return;
    }
    QHeaderView::mouseMoveEvent(event);
  }
  bool viewportEvent(QEvent *event) override {
    if (event->type() == QEvent::ToolTip) {
      // The filter button names the key that opens its drop-down from a
      // cell of the column.
      const QPoint at = static_cast<QHelpEvent *>(event)->pos();
      const int section = logicalIndexAt(at);
      if (section >= 0 && FView->FilterButtonRect(section).contains(at)) {
        // The rectangle passed last limits the tip to the button: Qt hides the tip once the mouse
        // leaves it.
        QToolTip::showText(static_cast<QHelpEvent *>(event)->globalPos(),
                           TDataGridTableView::FilterButtonHint(), viewport(),
                           FView->FilterButtonRect(section));
        return true;
      }
    }
    return QHeaderView::viewportEvent(event);
  }
  void leaveEvent(QEvent *event) override {
    FHoverSection = -1;
    viewport()->update();
    QHeaderView::leaveEvent(event);
  }
  // Ends one of three gestures: a press on the filter button is just forgotten, a drop on the
  // group-by box groups by the pressed section, and any other release goes to the base class,
  // which finishes the click, move or resize it has been following.
  void mouseReleaseEvent(QMouseEvent *event) override {
    if (FButtonPressed) {
      FButtonPressed = false;
      event->accept();
      return;
    }
    // GroupByBoxWidget gives null while the box is hidden, which turns dropping off. The release
    // point is in this viewport's coordinates, so it goes through global ones to be tested against
    // the box, a different widget.
    QWidget *box = FView->GroupByBoxWidget();
    const QPoint at =
        box ? box->mapFromGlobal(viewport()->mapToGlobal(event->position().toPoint())) : QPoint();
    if (!box || FPressSection < 0 || !box->rect().contains(at)) {
      FPressSection = -1;
      QHeaderView::mouseReleaseEvent(event);
      return;
    }
    // The section goes back where it was (no move, no click), and the
    // view groups by it.
    const int section = FPressSection;
    FPressSection = -1;
    // The base class has followed the drag since the press, so it is led out of it by two made-up
    // events: a move back to the press point, then a release 10000 pixels above the header, where
    // no section lies.
    QMouseEvent back(QEvent::MouseMove, FPressPos, mapToGlobal(FPressPos), Qt::NoButton,
                     Qt::LeftButton, event->modifiers());
    QHeaderView::mouseMoveEvent(&back);
    const QPoint outside(FPressPos.x(), -10000);
    QMouseEvent release(QEvent::MouseButtonRelease, outside, mapToGlobal(outside), Qt::LeftButton,
                        Qt::NoButton, event->modifiers());
    QHeaderView::mouseReleaseEvent(&release);
    // Grouping comes last, once the base class has left its drag: it can post the record in edit,
    // sort the rows and reset the model, none of which should happen under a half-finished column
    // move.
    FView->GroupByItem(section);
  }

  // Draws the section in one pass when it has no button to show. Otherwise the bevel is drawn over
  // the full width first and the base class then paints caption and sort sign into a narrower
  // rectangle. A section 120 wide at x 100 with a 16 pixel button has the button at 202, which
  // leaves 202 - 100 - 1 = 101 pixels for the caption.
  void paintSection(QPainter *painter, const QRect &rect, int logicalIndex) const override {
    if (logicalIndex == FView->HeaderFocusedItem()) {
      QFont font = painter->font();
      font.setBold(true);
      painter->setFont(font);
    }
    const QRect button = FView->FilterButtonRect(logicalIndex);
    const bool filtered = FView->IsItemFiltered(logicalIndex);
    if (button.isEmpty() || (logicalIndex != FHoverSection && !filtered)) {
      QHeaderView::paintSection(painter, rect, logicalIndex);
      return;
    }
    // The caption and its sort sign keep to the left of the button.
    const QRect caption(rect.left(), rect.top(), button.left() - rect.left() - 1, rect.height());
    // FilterButtonRect counts from the section's place in the viewport. When the header paints a
    // section elsewhere, as into the picture it drags along with the mouse, the shift moves the
    // button by the same distance.
    const int shift = rect.left() - sectionViewportPosition(logicalIndex);
    const QRect place = button.translated(shift, 0);
    QStyleOptionHeader bevel;
    initStyleOption(&bevel);
    bevel.rect = rect;
    bevel.section = logicalIndex;
    // Each stage is wrapped in save and restore, because the style and the base class may leave
    // pen, font or clipping changed for the next one.
    painter->save();
    style()->drawControl(QStyle::CE_HeaderSection, &bevel, painter, this);
    painter->restore();
    painter->save();
    QHeaderView::paintSection(painter, caption, logicalIndex);
    painter->restore();
    painter->save();
    const QPalette &pal = palette();
    if (filtered)
      painter->fillRect(place, pal.color(QPalette::Highlight));
    painter->setPen(pal.color(QPalette::Mid));
    painter->drawRect(place.adjusted(0, 0, -1, -1));
    QStyleOption arrow;
    arrow.initFrom(this);
    arrow.rect = place.adjusted(3, 3, -3, -3);
    if (filtered)
      arrow.palette.setColor(QPalette::ButtonText, pal.color(QPalette::HighlightedText));
    style()->drawPrimitive(QStyle::PE_IndicatorArrowDown, &arrow, painter, this);
    painter->restore();
  }

private:
  TDataGridTableView *FView;
  QPoint FPressPos;
  // Logical section of a left press on a caption, or -1 when there is none, when the press hit the
  // filter button, or once the release has been dealt with. A value of 0 or more is what allows a
  // drop to group.
  int FPressSection = -1;
  int FHoverSection = -1;
  bool FButtonPressed = false;
};

// Returned by reference from ItemProperties for an item out of range, so callers can read the
// properties of any item number, -1 included, without a check of their own.
const TDataGridItemProperties NoItemProperties;

} // namespace

// The footer row under a table view: the footer summary of each column,
// aligned with the header's sections.
class TDataGridFooter : public QWidget {
public:
  // The footer is a child of the view, not of its viewport, so it does not scroll with the rows;
  // updateGeometries places it in the margin kept free under them.
  explicit TDataGridFooter(TDataGridTableView *view) : QWidget(view), FView(view) {
    setAutoFillBackground(true);
    setBackgroundRole(QPalette::Button);
  }
  // Computes the texts once and keeps them, because FooterText walks all rows of the proxy. Call
  // it when rows, values or summaries change; after a column is resized, moved or scrolled, a
  // plain update() is enough, since the places are worked out while painting.
  void Refresh() {
    FTexts.clear();
    for (int item = 0; item < FView->ItemCount(); ++item)
      FTexts << FView->FooterText(item);
    update();
  }

protected:
  void paintEvent(QPaintEvent *) override {
    QPainter painter(this);
    QHeaderView *h = FView->horizontalHeader();
    // Section positions count from the left edge of the header, which starts to the right of the
    // row numbers, so their width is added when they show.
    const int offset = FView->verticalHeader()->isVisible() ? FView->verticalHeader()->width() : 0;
    painter.setPen(palette().color(QPalette::Mid));
    painter.drawLine(0, 0, width(), 0);
    painter.setPen(palette().color(QPalette::ButtonText));
    for (int item = 0; item < FTexts.size(); ++item) {
      if (h->isSectionHidden(item) || FTexts[item].isEmpty())
        continue;
      // With row numbers 30 wide, a column at 50 that is 100 wide gives a text rectangle from x 81
      // with width 94. The right-aligned text so ends 5 pixels before the column does.
      const QRect r(offset + h->sectionViewportPosition(item) + 1, 1, h->sectionSize(item) - 6,
                    height() - 2);
      painter.drawText(r, Qt::AlignVCenter | Qt::AlignRight,
                       fontMetrics().elidedText(FTexts[item], Qt::ElideRight, r.width()));
    }
  }

private:
  TDataGridTableView *FView;
  QStringList FTexts;
};

// The box above the header: its prompt, or the grouped columns in order
// (a click on one ungroups it).
class TDataGridGroupByBox : public QWidget {
public:
  explicit TDataGridGroupByBox(TDataGridTableView *view) : QWidget(view), FView(view) {
    setObjectName(QStringLiteral("GroupByBox"));
    setAutoFillBackground(true);
    setBackgroundRole(QPalette::Window);
  }
  // The place of a grouped item's caption.
  QRect ItemRect(int item) const {
    const QList<int> items = FView->GroupItems();
    // Places are found by adding up the widths of the items before. Captions 40 and 60 pixels wide
    // give boxes of 56 at x 6 and 76 at x 68 (6 + 56 + 6). An item that is not grouped gets an
    // empty rectangle, which contains no point.
    int x = 6;
    for (int i : items) {
      const int w = fontMetrics().horizontalAdvance(Caption(i)) + 16;
      if (i == item)
        return QRect(x, 4, w, height() - 8);
      x += w + 6;
    }
    return QRect();
  }

protected:
  // Measuring and painting both use this text with its closing sign, so a box is as wide as what
  // is drawn in it.
  QString Caption(int item) const { return FView->ItemCaption(item) + QStringLiteral(" \u00D7"); }
  void paintEvent(QPaintEvent *) override {
    QPainter painter(this);
    painter.setPen(palette().color(QPalette::Mid));
    painter.drawLine(0, height() - 1, width(), height() - 1);
    const QList<int> items = FView->GroupItems();
    if (items.isEmpty()) {
      painter.setPen(palette().color(QPalette::Disabled, QPalette::Text));
      painter.drawText(rect().adjusted(8, 0, -8, 0), Qt::AlignVCenter | Qt::AlignLeft,
                       FView->ViewOptions().GroupByBoxText);
      return;
    }
    for (int item : items) {
      const QRect r = ItemRect(item);
      painter.setPen(palette().color(QPalette::Mid));
      painter.setBrush(palette().button());
      painter.drawRect(r.adjusted(0, 0, -1, -1));
      painter.setPen(palette().color(QPalette::ButtonText));
      painter.drawText(r, Qt::AlignCenter, Caption(item));
    }
  }
  // Tests the click against the same rectangles that painting uses. The loop has to end at the
  // first hit, since UngroupItem changes the list from which the rectangles are worked out.
  void mousePressEvent(QMouseEvent *event) override {
    for (int item : FView->GroupItems())
      if (ItemRect(item).contains(event->position().toPoint())) {
        FView->UngroupItem(item);
        return;
      }
  }

private:
  TDataGridTableView *FView;
};

// The box under the rows that shows the view's filter: a button that
// removes it, a check box that turns it off and on, its text, and the
// button that opens the owner's editor of the whole filter.
class TDataGridFilterBox : public QWidget {
public:
  explicit TDataGridFilterBox(TDataGridTableView *view)
      : QWidget(view), FClose(new QToolButton(this)), FActive(new QCheckBox(this)),
        FText(new QLabel(this)), FCustomize(new QPushButton(this)) {
    setObjectName(QStringLiteral("FilterBox"));
    setAutoFillBackground(true);
    setBackgroundRole(QPalette::Window);
    FClose->setObjectName(QStringLiteral("buFilterClose"));
    FClose->setText(QStringLiteral("\u00D7"));
    FClose->setAutoRaise(true);
    FClose->setToolTip(UiText(QStringLiteral("sFilterBoxClear"), QStringLiteral("Clear Filter")));
    FClose->setAccessibleName(FClose->toolTip());
    FActive->setObjectName(QStringLiteral("cbFilterActive"));
    FActive->setToolTip(
        UiText(QStringLiteral("sFilterBoxActive"), QStringLiteral("Filter on or off")));
    FActive->setAccessibleName(FActive->toolTip());
    FText->setObjectName(QStringLiteral("laFilterText"));
    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(4, 1, 4, 1);
    layout->setSpacing(4);
    layout->addWidget(FClose);
    layout->addWidget(FActive);
    layout->addWidget(FText, 1);
    FCustomize->setObjectName(QStringLiteral("buFilterCustomize"));
    FCustomize->setText(UiText(QStringLiteral("sFB_CustomizeBtn"), QStringLiteral("Customize...")));
    FCustomize->setFlat(true);
    layout->addWidget(FCustomize);
    // The view is the receiver of these connections, and OnFilterCustomize is looked up at the
    // click, so the owner may set it after the box was built.
    connect(FCustomize, &QPushButton::clicked, view, [view] {
      if (view->OnFilterCustomize)
        view->OnFilterCustomize(view);
    });
    connect(FClose, &QToolButton::clicked, view, [view] { view->FilterBoxChanged(false, true); });
    // Unlike toggled, clicked is not emitted by setChecked, so this stands for an act of the user;
    // both buttons end in FilterBoxChanged, one to remove the filter and one to switch it on or
    // off.
    connect(FActive, &QCheckBox::clicked, view,
            [view](bool on) { view->FilterBoxChanged(on, false); });
  }
  // Keeps the full text apart from the label's, which is cut to the width at hand: after a resize
  // the label is cut anew from the whole text and can grow again. An inactive filter shows its
  // text greyed, and the tip has it in full.
  void Show(const QString &text, bool active, bool customize) {
    FFullText = text;
    FCustomize->setVisible(customize);
    const QSignalBlocker block(FActive);
    FActive->setChecked(active);
    FText->setToolTip(text);
    FText->setEnabled(active);
    Elide();
  }
  QCheckBox *Active() const { return FActive; }

protected:
  void resizeEvent(QResizeEvent *event) override {
    QWidget::resizeEvent(event);
    Elide();
  }
  void paintEvent(QPaintEvent *) override {
    QPainter painter(this);
    painter.setPen(palette().color(QPalette::Mid));
    painter.drawLine(0, 0, width(), 0);
  }

private:
  void Elide() {
    // Setting the text of a label does not change FFullText, so this can run at any time; the qMax
    // guards the width handed to elidedText from going below 0.
    FText->setText(
        FText->fontMetrics().elidedText(FFullText, Qt::ElideRight, qMax(0, FText->width())));
  }
  QToolButton *FClose;
  QCheckBox *FActive;
  QLabel *FText;
  QPushButton *FCustomize;
  QString FFullText;
};

// The row under the header that adds a record: a click inserts one at the
// top of the view, where the row is.
class TDataGridNewItemRow : public QWidget {
public:
  explicit TDataGridNewItemRow(TDataGridTableView *view) : QWidget(view), FView(view) {
    setObjectName(QStringLiteral("NewItemRow"));
    setAutoFillBackground(true);
    setBackgroundRole(QPalette::Base);
    setCursor(Qt::PointingHandCursor);
  }

protected:
  void paintEvent(QPaintEvent *) override {
    QPainter painter(this);
    painter.setPen(palette().color(QPalette::Mid));
    painter.drawLine(0, height() - 1, width(), height() - 1);
    QFont font = painter.font();
    font.setItalic(true);
    painter.setFont(font);
    painter.setPen(palette().color(QPalette::Disabled, QPalette::Text));
    const int offset = FView->verticalHeader()->isVisible() ? FView->verticalHeader()->width() : 0;
    painter.drawText(rect().adjusted(offset + 6, 0, -6, 0), Qt::AlignVCenter | Qt::AlignLeft,
                     FView->ViewOptions().NewItemRowText);
  }
  void mousePressEvent(QMouseEvent *event) override {
    if (event->button() != Qt::LeftButton)
      return;
    FView->setFocus();
    // A record that is not appended starts at the focused one, so the first row is focused to
    // bring the new record to the top. When the record being inserted already has the focus it is
    // left alone, since moving off its row would post it.
    if (FView->model()->rowCount() > 0 && !FView->IsInsertRowFocused())
      FView->setCurrentIndex(FView->model()->index(0, qMax(0, FView->currentIndex().column())));
    FView->InsertRecord();
  }

private:
  TDataGridTableView *FView;
};

// ---------------------------------------------------------------------------
// View

TDataGridTableView::TDataGridTableView(QWidget *parent, TDataGridViewKind kind)
    : QTableView(parent), FKind(kind), FDataSource(new TDataSource(this)),
      FModel(new TDataSetTableModel(this)), FProxy(new TDataGridProxyModel(this)),
      FGroupModel(new TDataGridGroupModel(this)), FFooter(new TDataGridFooter(this)),
      FNewItemRow(new TDataGridNewItemRow(this)), FGroupByBox(new TDataGridGroupByBox(this)),
      FNavigator(new TDataGridNavigator(this)), FFilterBox(new TDataGridFilterBox(this)),
      FDelegate(new TDataGridDelegate(this)) {
  setHorizontalHeader(new TDataGridHeader(this));
  // From here the models are chained: dataset source, FModel with the records, FProxy for filter
  // and sort, FGroupModel for group rows. The view shows the last, so its row numbers are neither
  // those of the proxy nor those of the records.
  FModel->SetDataSource(FDataSource);
  FProxy->setSourceModel(FModel);
  FGroupModel->setSourceModel(FProxy);
  FGroupModel->SetSummaryHooks(&SummaryHooks);
  FGroupModel->SetTextHook(&ItemTextHook);
  FProxy->SetTextHook(&ItemTextHook);
  // A null value gets its text from ValueText with record -1, as it stands for a whole group and
  // no single record; a text the owner's draw callback gives to nulls so shows in the group's
  // caption too.
  FGroupModel->SetNullTextHook([this](int column) { return ValueText(column, -1, QVariant()); });
  setModel(FGroupModel);
  setItemDelegate(FDelegate);
  setWordWrap(false);
  setTabKeyNavigation(false);
  verticalHeader()->setDefaultSectionSize(fontMetrics().height() + 6);
  // The font the widths were made for; changeEvent compares against it to scale the columns when
  // the font changes.
  FShownFont = font();
  verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
  // This precision limits how many rows Qt measures when it fits a column to its contents, which
  // FitColumnsToContents counts on for a shown view.
  verticalHeader()->setResizeContentsPrecision(kMeasuredRows);
  horizontalHeader()->setHighlightSections(false);
  horizontalHeader()->setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
  horizontalHeader()->setSectionsMovable(true);
  // A click on a caption sorts by its column.
  horizontalHeader()->setSectionsClickable(true);
  horizontalHeader()->setSortIndicatorShown(true);
  // Section -1 leaves the header without a sort sign until an order is set.
  horizontalHeader()->setSortIndicator(-1, Qt::AscendingOrder);
  FFooter->hide();
  FFilterBox->hide();
  FNewItemRow->hide();
  FGroupByBox->hide();
  FNavigator->setObjectName(QStringLiteral("ViewNavigator"));
  FNavigator->SetDataSource(FDataSource);
  FNavigator->hide();
  // Ctrl adds the clicked column to the present order or turns its direction there; a plain click
  // makes it the sole sort column.
  connect(horizontalHeader(), &QHeaderView::sectionClicked, this, [this](int section) {
    ClickSortItem(section, QApplication::keyboardModifiers() & Qt::ControlModifier);
  });
  connect(horizontalHeader(), &QHeaderView::sectionResized, this, [this] { FFooter->update(); });
  connect(horizontalHeader(), &QHeaderView::sectionMoved, this, [this] { FFooter->update(); });
  // Has to come after setModel, which gives the view a new selection model; a connection made
  // earlier would be to the old one.
  connect(selectionModel(), &QItemSelectionModel::currentChanged, this,
          &TDataGridTableView::CurrentChanged);
  // The model resets whenever the rows change; the summaries follow.
  // A reset keeps the focused record and item where they still exist.
  connect(FGroupModel, &QAbstractItemModel::modelAboutToBeReset, this, [this] {
    // Resets can nest, so they are counted and the outermost one alone notes the focus: by the
    // time an inner one starts, the current index may already be gone.
    if (FResetDepth++ == 0) {
      FSavedRecord = FocusedRecordIndex();
      FSavedItem = currentIndex().column();
      // The rows below are read again before this model follows them: a
      // record row beyond the new ones (a page read again through a
      // filter) keeps the focus on the last row, as fewer rows do, and the
      // focused item with it, or the find box had no column to work on.
      const QModelIndex current = currentIndex();
      // INT_MAX stands for the last row there will be: if the table comes back with 40 rows, the
      // qMin in the reset handler turns it into 39. Without it the record would count as none and
      // nothing would be focused.
      if (FSavedRecord < 0 && current.isValid() &&
          FGroupModel->RowKind(current.row()) == TDataGridGroupModel::rkData)
        FSavedRecord = INT_MAX;
    }
  });
  connect(FGroupModel, &QAbstractItemModel::modelReset, this, [this] {
    if (--FResetDepth > 0)
      return;
    // The hidden sections are set again from FItemHidden after the reset and before the focus
    // returns, so the view agrees with its own list whatever the header kept.
    ApplyItemVisibility();
    UpdateSummaries();
    // The detail levels show the rows of the record focused now: a record
    // being inserted has none yet, a posted one those of its own key.
    const auto detailsFollow = [this] {
      if (FLevel && FLevel->ChildCount() > 0 && FLevel->Grid())
        FLevel->Grid()->MasterRecordChanged(this);
    };
    if (FModel->InsertRow() >= 0) {
      // The record being inserted has the focus.
      FocusInsertRow();
      detailsFollow();
      return;
    }
    // Fewer rows than before bring the focus to the last one. In an empty table this gives -1, as
    // does a reset with nothing focused, and no row is then focused.
    FSavedRecord = qMin(FSavedRecord, FModel->rowCount() - 1);
    if (FSavedRecord >= 0 && FSavedRecord < FModel->rowCount()) {
      // While the flag is set, CurrentChanged neither posts a record, moves the dataset nor
      // reports a new focused record: coming back to the same record is no move of the user's. It
      // must be cleared again before detailsFollow and the owner's handlers run.
      FRestoringCurrent = true;
      const QModelIndex index = ViewIndexOfRecord(FSavedRecord, qMax(0, FSavedItem));
      if (index.isValid())
        setCurrentIndex(index);
      FRestoringCurrent = false;
    }
    detailsFollow();
  });
  // Whoever steps through the rows shown learns when they changed (after
  // the focus came back to its record).
  const auto placeChanged = [this] {
    if (FResetDepth == 0 && OnRecordPlaceChanged)
      OnRecordPlaceChanged(this);
  };
  // Qt calls slots in the order they were connected, so on a reset this runs after the handler
  // above: the depth is back to 0 and the focus is on its record when the owner is told.
  connect(FGroupModel, &QAbstractItemModel::modelReset, this, placeChanged);
  connect(FGroupModel, &QAbstractItemModel::layoutChanged, this, placeChanged);
  connect(FGroupModel, &QAbstractItemModel::rowsInserted, this, placeChanged);
  connect(FGroupModel, &QAbstractItemModel::rowsRemoved, this, placeChanged);
  // Rows added without a reset (read as the view scrolls, or a new record):
  // the summaries follow, and a record being inserted takes the focus.
  connect(FGroupModel, &QAbstractItemModel::rowsInserted, this, [this] {
    if (FResetDepth > 0)
      return;
    UpdateSummaries();
    if (FModel->InsertRow() >= 0)
      FocusInsertRow();
  });
  ApplyKind();
}

// The callbacks go first because taking the models apart below makes them and the selection send
// signals, and the owner may be half destroyed itself by then. A callback added to the class
// belongs in this list as well.
TDataGridTableView::~TDataGridTableView() {
  OnSortingChanged = nullptr;
  OnGroupingChanged = nullptr;
  OnFocusedRecordChanged = nullptr;
  OnFocusedItemChanged = nullptr;
  OnRecordPlaceChanged = nullptr;
  OnEditorChanged = nullptr;
  OnCustomDrawCell = nullptr;
  ItemTextHook = nullptr;
  OnCreateEditor = nullptr;
  OnEditButtonClick = nullptr;
  OnItemsRebuilt = nullptr;
  OnKeyDown = nullptr;
  OnEditError = nullptr;
  OnDataCellDblClick = nullptr;
  OnContextMenu = nullptr;
  OnFilterButtonClick = nullptr;
  OnFilterBoxChanged = nullptr;
  FServerFilterHook = nullptr;
  // The model's link goes first, so that no notice of the source reaches
  // a model half destroyed.
  setModel(nullptr);
  // The chain is undone from the view downwards, so no model is left pointing at a deleted one,
  // and FModel is deleted here explicitly, ahead of the source it listens to, instead of being
  // left to the order in which Qt deletes children.
  FGroupModel->setSourceModel(nullptr);
  FProxy->setSourceModel(nullptr);
  delete FModel;
  FModel = nullptr;
  FDataSource->SetDataSet(nullptr);
}

// Asks the model's source and not FDataSource, since an external source may be in its place; code
// that needs the dataset shown should come through here.
TDataSet *TDataGridTableView::DataSet() const {
  return FModel->DataSource() ? FModel->DataSource()->DataSet() : nullptr;
}

// Goes back to the view's own source if an external one was set. The items are rebuilt in any
// case, so even setting the same dataset again reads its columns and rows anew.
void TDataGridTableView::SetDataSet(TDataSet *dataSet) {
  if (FModel->DataSource() != FDataSource)
    FModel->SetDataSource(FDataSource);
  FDataSource->SetDataSet(dataSet);
  FNavigator->SetDataSource(FDataSource);
  RebuildItems();
}

// With null the view returns to its own source and whatever dataset that one holds. The navigator
// has to follow the model, or its buttons would act on another dataset than the one shown.
void TDataGridTableView::SetExternalDataSource(TDataSource *source) {
  FModel->SetDataSource(source ? source : FDataSource);
  FNavigator->SetDataSource(FModel->DataSource());
  RebuildItems();
}

// In grid mode rows are read as they are needed. Turning it off reads the rest at once; turning it
// on leaves the rows read so far in place.
void TDataGridTableView::SetGridMode(bool value) {
  if (FGridMode == value)
    return;
  FGridMode = value;
  if (!FGridMode)
    LoadMissingRecords();
}

int TDataGridTableView::RecordCount() const {
  return FModel->rowCount();
}

int TDataGridTableView::FilteredRecordCount() const {
  return FProxy->rowCount();
}

// Raises the fetch step so that a single fetch may bring all the rows, then puts the old step back
// for later scrolling. The final refresh is needed because rows fetched in blocks reach a sorted
// or filtered proxy at its end.
void TDataGridTableView::LoadAllRecords() {
  const int step = FModel->FetchStep();
  FModel->SetFetchStep(INT_MAX);
  while (FModel->canFetchMore(QModelIndex()))
    FModel->fetchMore(QModelIndex());
  FModel->SetFetchStep(step);
  FProxy->Refresh();
}

void TDataGridTableView::LoadMissingRecords() {
  if (FLoadInSteps)
    LoadRecordsFor(kFirstLoadStepMs);
  else
    LoadAllRecords();
}

bool TDataGridTableView::CanLoadMoreRecords() const {
  return FModel->canFetchMore(QModelIndex());
}

// Reads blocks until the time is used up and returns whether more rows remain, so the caller can
// go on later. At least one block is read whatever the time given, so repeated calls get ahead.
bool TDataGridTableView::LoadRecordsFor(int milliseconds) {
  if (!FModel->canFetchMore(QModelIndex()))
    return false;
  // Blocks small enough that the clock is looked at often, large enough
  // that each insert notice covers many rows.
  constexpr int kBlock = 2048;
  const int step = FModel->FetchStep();
  FModel->SetFetchStep(kBlock);
  QElapsedTimer clock;
  clock.start();
  bool more = true;
  do {
    // A fetch that brings no row ends the loop; otherwise a source that keeps promising more would
    // hold it for the whole time.
    const int before = FModel->rowCount();
    FModel->fetchMore(QModelIndex());
    more = FModel->canFetchMore(QModelIndex());
    if (FModel->rowCount() == before)
      break;
  } while (more && clock.elapsed() < milliseconds);
  FModel->SetFetchStep(step);
  if (!more) {
    // Rows added to a filtered or sorted proxy came in at its end
    // unsorted: the last block puts every row in its place.
    if (FProxy->Rearranges())
      FProxy->Refresh();
    // Back to 0 so that the next table read in steps starts its own count of arranged rows.
    FRowsArranged = 0;
    UpdateSummaries();
  } else if (FProxy->Rearranges() && FModel->rowCount() >= FRowsArranged + FRowsArranged / 2) {
    // Meanwhile the rows read are put in order each time they grew by half:
    // the order holds for all but the newest, at a few sorts in all.
    FProxy->Refresh();
    // With one block of 2048 rows per call, the first call sorts at once (2048 >= 0), the next
    // sort is due at 3072 rows and so comes at 4096, and the one after that at 6144. The distance
    // between sorts grows with the table.
    FRowsArranged = std::max(FModel->rowCount(), 1);
  }
  return more;
}

// Undoes the chain in order, group model first and proxy second. A view row with no record behind
// it, such as a group row, gives an invalid index, so test it before using its row.
QModelIndex TDataGridTableView::SourceIndexOf(const QModelIndex &viewIndex) const {
  return FProxy->mapToSource(FGroupModel->mapToSource(viewIndex));
}

// The way back from a record to the view. The index is invalid when the record has no row there,
// for instance when the filter leaves it out, and callers check for that.
QModelIndex TDataGridTableView::ViewIndexOfRecord(int row, int column) const {
  return FGroupModel->mapFromSource(FProxy->mapFromSource(FModel->index(row, column)));
}

// Gives a row of FModel. That differs from the row of the view, which is sorted and grouped, and
// from the dataset's RecNo, which counts from 1; while a record is being inserted, RecordOfRow and
// RowOfRecord convert between model rows and records.
int TDataGridTableView::FocusedRecordIndex() const {
  const QModelIndex source = SourceIndexOf(currentIndex());
  return source.isValid() ? source.row() : -1;
}

// Records count from 0 here and from 1 in the dataset, so record 4 is RecNo 5. The row of a record
// being inserted has no number yet and is skipped. In browse state nothing is done when the
// dataset is already there, which spares its listeners a notice.
void TDataGridTableView::MoveDataSetToRow(int row) {
  TDataSet *ds = DataSet();
  if (!ds || row < 0 || FModel->IsInsertRow(row))
    return;
  const int record = FModel->RecordOfRow(row);
  if (record >= 0 && (ds->State() != dsBrowse || ds->RecNo() != record + 1))
    ds->SetRecNo(record + 1);
}

// Finds where the user stands among the proxy's rows, which are numbered without group rows. On a
// record, onRecord is true; on a group row, the place is the one before the group's first record
// and onRecord is false. A browsing dataset that stands elsewhere than the focused record wins
// over the focus.
bool TDataGridTableView::RecordPlace(int &row, bool &onRecord) const {
  const QModelIndex current = currentIndex();
  const bool record =
      current.isValid() && FGroupModel->RowKind(current.row()) == TDataGridGroupModel::rkData;
  // The dataset's record where another control moved it (the form view,
  // with the grid out of sight); a group row focused is a place of its own.
  TDataSet *ds = DataSet();
  if ((!current.isValid() || record) && ds && ds->Active() && ds->State() == dsBrowse &&
      FModel->InsertRow() < 0) {
    const int recNo = ds->RecNo() - 1;
    // If the filter hides the dataset's record its index is invalid, and the place falls back to
    // the focused row below.
    if (recNo >= 0 && (!record || FModel->RecordOfRow(SourceIndexOf(current).row()) != recNo))
      if (const QModelIndex index =
              FProxy->mapFromSource(FModel->index(FModel->RowOfRecord(recNo), 0));
          index.isValid()) {
        row = index.row();
        onRecord = true;
        return true;
      }
  }
  if (!current.isValid())
    return false;
  row = FGroupModel->PlaceOfRow(current.row(), onRecord);
  return row >= 0;
}

// Tells whether a step back or forward is possible. With 10 rows, standing on row 9 is last (9 + 1
// >= 10), while standing before row 9 on a group row is not, as a step forward lands on it. As
// long as more rows can be read, no place counts as last.
void TDataGridTableView::FocusedRecordPlace(bool &first, bool &last) const {
  const int rows = FProxy->rowCount();
  int row = -1;
  bool onRecord = false;
  if (!RecordPlace(row, onRecord)) {
    // With no place at all, both are true for an empty table that is read to its end, and both
    // false otherwise, since a step would then land on a row.
    first = last = rows == 0 && !CanLoadMoreRecords();
    return;
  }
  // Before a group's first record, or on a record: those before it.
  first = row <= 0;
  last = (onRecord ? row + 1 : row) >= rows && !CanLoadMoreRecords();
}

void TDataGridTableView::MoveFocusedRecordBy(int distance) {
  if (distance == 0)
    return;
  int row = -1;
  bool onRecord = true;
  // The row that many from the place (from before a group's first record
  // a step forward lands on that record), before the rows' bounds.
  const auto targetRow = [&]() -> qint64 {
    if (!RecordPlace(row, onRecord)) {
      // Without a place the count starts just outside the rows: one step forward from -1 is row 0,
      // and one step back from rowCount is the last row.
      row = distance > 0 ? -1 : FProxy->rowCount();
      onRecord = true;
    }
    // The two extreme distances mean the first and the last row. They are returned as they are for
    // the bounds below to cut; other sums are made in 64 bits, so a large distance cannot
    // overflow.
    if (distance == INT_MIN || distance == INT_MAX)
      return distance;
    // Standing before row 5 on a group row, a step of 1 gives 5 + 1 - 1 = 5, the group's first
    // record, and a step of -1 gives 4, the record before the group.
    return qint64(row) + distance - (distance > 0 && !onRecord ? 1 : 0);
  };
  qint64 target = targetRow();
  if (target >= FProxy->rowCount() && CanLoadMoreRecords()) {
    // The rows read again keep the focused one: the step goes on from it.
    LoadAllRecords();
    // Worked out again because reading all the rows also sorts and filters them anew, so the
    // focused record may have another row number than a moment ago.
    target = targetRow();
  }
  const int rows = FProxy->rowCount();
  target = qBound<qint64>(0, target, qint64(rows) - 1);
  if (rows == 0 || (onRecord && target == row))
    return;
  // Keeps the focused column, or takes the first visible one in the order shown when nothing was
  // focused, so the focus does not land in a hidden column.
  int column = currentIndex().isValid() ? currentIndex().column() : -1;
  if (column < 0)
    for (const int item : ItemOrder())
      if (IsItemVisible(item)) {
        column = item;
        break;
      }
  // A record in a collapsed group shows: its groups open.
  const int viewRow = FGroupModel->ShowSourceRow(int(target));
  if (viewRow < 0)
    return;
  const QModelIndex index = model()->index(viewRow, qMax(0, column));
  setCurrentIndex(index);
  scrollTo(index);
}

// The place of the button drawn in a cell, or an empty rectangle where there is none: in cards, on
// rows that are not records, for editors without a button, and outside the focused row when
// buttons are limited to that. mousePressEvent tests clicks against it.
QRect TDataGridTableView::EditButtonRect(const QModelIndex &index) const {
  if (IsCardView() || FViewOptions.EditButtons == TDataGridViewOptions::ebNever ||
      !index.isValid() || FGroupModel->RowKind(index.row()) != TDataGridGroupModel::rkData)
    return QRect();
  const TDataGridItemProperties &p = ItemProperties(index.column());
  const bool button = (p.Kind == ekBlob && !p.BlobMemo) || p.Kind == ekComboBox ||
                      p.Kind == ekCheckList || p.Kind == ekSqlDate;
  if (!button || (FViewOptions.EditButtons == TDataGridViewOptions::ebFocusedRecord &&
                  index.row() != currentIndex().row()))
    return QRect();
  const QRect cell = visualRect(index);
  // The button is square but takes at most half the cell: a cell 22 high and 100 wide gets 22
  // pixels, one 30 wide gets 15. The + 1 is there because QRect::right() is the last pixel inside,
  // not the one after it.
  const int w = qMin(cell.height(), cell.width() / 2);
  return QRect(cell.right() - w + 1, cell.top(), w, cell.height());
}

QWidget *TDataGridTableView::GroupByBoxWidget() const {
  return FGroupByBox->isVisible() ? FGroupByBox : nullptr;
}

// Adds the item as the innermost group; an item already grouped stays where it is. Passing true
// marks the user's own choice, so the record in edit is posted first and the owner is told.
void TDataGridTableView::GroupByItem(int item) {
  if (item < 0 || item >= ItemCount() || FGroupItems.contains(item))
    return;
  SetGroupItems(FGroupItems + QList<int>{item}, true);
  FGroupByBox->update();
}

void TDataGridTableView::UngroupItem(int item) {
  QList<int> items = FGroupItems;
  if (!items.removeOne(item))
    return;
  SetGroupItems(items, true);
  FGroupByBox->update();
}

QWidget *TDataGridTableView::NewItemRowWidget() const {
  return FNewItemRow->isVisible() ? FNewItemRow : nullptr;
}

bool TDataGridTableView::IsInsertRowFocused() const {
  return FModel->IsInsertRow(FocusedRecordIndex());
}

// Puts the focus on the record being inserted and does nothing if there is none. After a reset
// there is no current index, so the column comes from FSavedItem. FRestoringCurrent keeps
// CurrentChanged from treating the jump as leaving a row, which could post a record.
void TDataGridTableView::FocusInsertRow() {
  const int row = FModel->InsertRow();
  if (row < 0 || FModel->columnCount() == 0)
    return;
  int column = currentIndex().isValid() ? currentIndex().column() : FSavedItem;
  if (FViewOptions.FocusFirstCellOnNewRecord || column < 0) {
    const QList<int> order = ItemOrder();
    column = 0;
    for (int item : order)
      if (IsItemVisible(item)) {
        column = item;
        break;
      }
  }
  const QModelIndex index = ViewIndexOfRecord(row, column);
  if (!index.isValid())
    return;
  FRestoringCurrent = true;
  setCurrentIndex(index);
  FRestoringCurrent = false;
  scrollTo(index);
}

// Starts a new record and returns false when rights, dataset or a refused record stand in the way.
// The order matters: the open editor's value is committed, the record in edit is left, and only
// then is the dataset placed and the new record made. Appending is allowed by either the append or
// the insert right.
bool TDataGridTableView::InsertRecord(bool append) {
  TDataSet *ds = DataSet();
  if (!ds || !ds->Active() || !ds->CanModify() || IsCardView() ||
      !(append ? FAllowAppend || FAllowInsert : FAllowInsert))
    return false;
  if (state() == EditingState)
    if (QWidget *editor = indexWidget(currentIndex()))
      commitData(editor);
  // Whatever is being typed goes first; the new record starts at the
  // focused one.
  if (!FModel->LeaveEditedRecord()) {
    ReportEditError();
    return false;
  }
  if (ds->State() == dsEdit)
    ds->Post();
  const int row = FocusedRecordIndex();
  if (!append && row >= 0)
    MoveDataSetToRow(row);
  // Under grouping the new record belongs to the group it is made in: it
  // starts with that group's values, as the other rows shown around it.
  QList<QPair<TField *, QVariant>> groupValues;
  // Read before Insert or Append below, while the dataset is still on an existing record;
  // afterwards the same fields belong to the new one. A null is kept as an invalid value, which
  // the loop that sets the fields passes over.
  if (FGroupModel->IsGrouped() && row >= 0 && !FModel->IsInsertRow(row))
    for (const int column : FGroupModel->GroupColumns())
      if (TField *field = FModel->ColumnField(column); field && !field->ReadOnly())
        groupValues << qMakePair(field, field->IsNull() ? QVariant() : field->AsVariant());
  // A record added to a detail level belongs to the master row it is shown
  // under: its key fields take the master's key values, as the rows the
  // level shows have them.
  if (FLevel && FLevel->ParentLevel()) {
    TDataGridTableView *master = FLevel->ParentLevel()->View();
    const QStringList masterNames =
        FMasterKeyFieldNames.split(QLatin1Char(';'), Qt::SkipEmptyParts);
    const QStringList detailNames =
        FDetailKeyFieldNames.split(QLatin1Char(';'), Qt::SkipEmptyParts);
    // The names pair up by position: "A;B" against "X;Y" fills X from A and Y from B. Lists of
    // different length fill nothing. These values are added after the group's, so a field named by
    // both ends with the master's value.
    if (master && masterNames.size() == detailNames.size())
      for (int i = 0; i < masterNames.size(); ++i) {
        const QVariant value = master->FocusedValue(master->ItemOfField(masterNames[i].trimmed()));
        TField *field = ds->FindField(detailNames[i].trimmed());
        if (field && !field->ReadOnly() && value.isValid())
          groupValues << qMakePair(field, value);
      }
  }
  if (append)
    ds->Append();
  else
    ds->Insert();
  if (!groupValues.isEmpty()) {
    for (const auto &[field, value] : std::as_const(groupValues))
      if (value.isValid())
        field->SetAsVariant(value);
    // Nothing typed yet: left alone, the record is dropped as any empty one.
    ds->SetModified(false);
  }
  setFocus();
  FocusInsertRow();
  return true;
}

// Writes the open editor's value into the record and closes the editor, leaving the record itself
// in edit. NoHint matters: with SubmitModelCache, closeEditor would move on to the next cell or
// post a record being inserted.
void TDataGridTableView::EndCellEdit() {
  if (state() == EditingState)
    if (QWidget *editor = indexWidget(currentIndex())) {
      commitData(editor);
      closeEditor(editor, QAbstractItemDelegate::NoHint);
    }
}

bool TDataGridTableView::EditorHoldsChange() const {
  if (state() != EditingState)
    return false;
  const QModelIndex index = currentIndex();
  return FDelegate->HoldsChange(indexWidget(index), index);
}

// Called for each change in an editor, but queued and joined: several changes before the event
// loop runs again lead to one update. The flag is cleared first, so a change made by the callback
// itself is announced in its turn.
void TDataGridTableView::NotifyEditorChanged() {
  if (FEditorChangePending)
    return;
  FEditorChangePending = true;
  QMetaObject::invokeMethod(
      this,
      [this] {
        FEditorChangePending = false;
        FNavigator->UpdateButtons();
        if (OnEditorChanged)
          OnEditorChanged(this);
      },
      Qt::QueuedConnection);
}

bool TDataGridTableView::PostRecord() {
  EndCellEdit();
  if (FModel->PostRecord())
    return true;
  ReportEditError();
  return false;
}

// LeaveRecordEdit does the work and says nothing about a refusal; this one also reports it. Use
// the quiet one where the message has to wait, as the grid does until the focus is back in the
// refusing view. False means the record is still in edit.
bool TDataGridTableView::EndRecordEdit() {
  if (LeaveRecordEdit())
    return true;
  ReportEditError();
  return false;
}

bool TDataGridTableView::LeaveRecordEdit() {
  EndCellEdit();
  return FModel->LeaveEditedRecord();
}

// The editor is closed with the hint to revert, so its text is dropped and not committed, and then
// the dataset cancels the record. The other way round, the editor would still be open on a record
// that is gone.
void TDataGridTableView::CancelRecord() {
  if (state() == EditingState)
    if (QWidget *editor = indexWidget(currentIndex()))
      closeEditor(editor, QAbstractItemDelegate::RevertModelCache);
  if (TDataSet *ds = DataSet(); ds && (ds->State() == dsEdit || ds->State() == dsInsert))
    ds->Cancel();
}

void TDataGridTableView::ReportEditError() {
  if (OnEditError && !FModel->LastError().isEmpty())
    OnEditError(this, FModel->LastError());
}

// Runs when the focus has already moved off the edited row. Everything about the old and new place
// is read first, because posting may reset the model and renumber the rows, after which the index
// passed in says nothing any more.
void TDataGridTableView::LeaveEditedRow(const QModelIndex &current) {
  const int insertRow = FModel->InsertRow();
  const bool appended = FModel->InsertRowAppended();
  const int target = FModel->RecordOfRow(SourceIndexOf(current).row());
  const int column = current.column();
  TDataSet *ds = DataSet();
  const bool typed = ds && ds->Modified();
  const int edited = ds && ds->State() == dsEdit ? ds->RecNo() - 1 : -1;
  if (!FModel->LeaveEditedRecord()) {
    // The typed record stays, with the focus, for the user to mend.
    ReportEditError();
    // Queued because this runs inside the notice that the current index changed; setting the focus
    // back right here would nest another change into the one still going on. By the time it runs
    // the record is found anew, as a new row or by its number.
    QMetaObject::invokeMethod(
        this,
        [this, edited, column] {
          if (FModel->InsertRow() >= 0)
            FocusInsertRow();
          else if (const QModelIndex index = ViewIndexOfRecord(edited, column); index.isValid())
            setCurrentIndex(index);
        },
        Qt::QueuedConnection);
    return;
  }
  // The record the user went to, numbered as the dataset has it now.
  int record = target;
  // A posted record takes a number of its own. If it was inserted at row 3, the record that was
  // number 3 is now 4, while record 2 keeps its number. Nothing shifts when the record was
  // appended at the end or dropped because nothing was typed.
  if (insertRow >= 0 && typed && !appended && record >= insertRow)
    ++record;
  const QModelIndex index = ViewIndexOfRecord(record, column);
  if (index.isValid() && index != currentIndex()) {
    FRestoringCurrent = true;
    setCurrentIndex(index);
    FRestoringCurrent = false;
  }
}

// Takes a row of FModel and keeps the focused column. Rows out of range or not shown leave the
// focus where it is. FRestoringCurrent is not set, so this counts as a real move: it posts a
// record in edit and informs the owner.
void TDataGridTableView::SetFocusedRecordIndex(int row) {
  if (row < 0 || row >= FModel->rowCount() || FModel->columnCount() == 0)
    return;
  const QModelIndex index = ViewIndexOfRecord(row, qMax(0, currentIndex().column()));
  if (index.isValid())
    setCurrentIndex(index);
}

QList<int> TDataGridTableView::SelectedRecordIndexes() const {
  // Top to bottom as the rows show (sorted, the view's order is not the
  // dataset's), whatever order they were selected in.
  QModelIndexList selected = selectionModel()->selectedRows();
  std::sort(selected.begin(), selected.end(),
            [](const QModelIndex &a, const QModelIndex &b) { return a.row() < b.row(); });
  QList<int> rows;
  for (const QModelIndex &index : selected) {
    const QModelIndex source = SourceIndexOf(index);
    if (source.isValid())
      rows << source.row();
  }
  // The focused record stands in only when nothing at all is selected. With some cells but no
  // whole row selected the list stays empty.
  if (rows.isEmpty() && FocusedRecordIndex() >= 0 && selectionModel()->selectedIndexes().isEmpty())
    rows << FocusedRecordIndex();
  return rows;
}

// Replaces the selection by whole rows, from the first column to the last, so that selectedRows
// finds them again. Records without a row in the view are passed over.
void TDataGridTableView::SelectRecords(const QList<int> &rows) {
  QItemSelection selection;
  const int last = model()->columnCount() - 1;
  for (int row : rows) {
    const QModelIndex index = ViewIndexOfRecord(row, 0);
    if (index.isValid() && last >= 0)
      selection.select(index, model()->index(index.row(), last));
  }
  selectionModel()->select(selection, QItemSelectionModel::ClearAndSelect);
}

void TDataGridTableView::FitColumnsToContents() {
  // Measuring a cell takes some 20 us: a shown view measures the rows in
  // sight and the next kMeasuredRows (the header's precision), one not
  // shown yet would measure every row it holds, and a large table's first
  // rows are measured instead.
  const int rows = model()->rowCount();
  if (isVisible() || rows <= kMeasuredRows) {
    resizeColumnsToContents();
    return;
  }
  QHeaderView *header = horizontalHeader();
  const int grid = showGrid() ? 1 : 0;
  // There are more rows than kMeasuredRows at this point, so the rows asked for below exist. The
  // caption sets the least width, and the grid line adds one pixel to each cell.
  for (int c = 0; c < model()->columnCount(); ++c) {
    int width = header->isHidden() ? 0 : header->sectionSizeHint(c);
    for (int r = 0; r < kMeasuredRows; ++r)
      width = qMax(width, sizeHintForIndex(model()->index(r, c)).width() + grid);
    header->resizeSection(c, width);
  }
}

// Reads columns and rows anew and brings the state kept by column number in line with them. The
// order is fixed: rows, filter, order, visibility, then the owner's settings, and widths after
// those, because editors and formats change the texts being measured.
void TDataGridTableView::RebuildItems() {
  const int oldCount = FItemHidden.size();
  FModel->Reload();
  if (!FGridMode)
    LoadMissingRecords();
  // Visibility, names, properties, order, groups and summaries are kept by column number. With
  // another number of columns those numbers mean other fields, so all of it is dropped; with the
  // same number it is kept.
  if (FModel->columnCount() != oldCount) {
    FItemHidden = QList<bool>(FModel->columnCount(), false);
    FItemProperties = QList<TDataGridItemProperties>(FModel->columnCount());
    FItemNames = QStringList(FModel->columnCount());
    FSorting.clear();
    FGroupItems.clear();
    for (auto &place : FSummaries)
      place.clear();
  }
  ApplyFilterToModels();
  ApplyProxySorting();
  ApplyItemVisibility();
  // The owner sets editors and formats before the widths are measured.
  if (OnItemsRebuilt)
    OnItemsRebuilt(this);
  if (!IsCardView()) {
    FitColumnsToContents();
    // A long text never makes a column wider than a third of the view.
    const int limit = qMax(120, viewport()->width() / 3);
    // In a view 900 pixels wide the limit is 300; in one 300 wide it is 120, not 100. This is the
    // first width only and does not stop the user from widening a column.
    for (int c = 0; c < FModel->columnCount(); ++c)
      if (columnWidth(c) > limit)
        setColumnWidth(c, limit);
  }
  UpdateSummaries();
}

// Reads the rows again but keeps the widths and does not call OnItemsRebuilt, unlike RebuildItems,
// to which it hands over when the number of columns has changed.
void TDataGridTableView::ReloadRecords() {
  const int oldCount = FItemHidden.size();
  FModel->Reload();
  if (FModel->columnCount() != oldCount) {
    RebuildItems();
    return;
  }
  if (!FGridMode)
    LoadMissingRecords();
  ApplyFilterToModels();
  ApplyProxySorting();
  ApplyItemVisibility();
  UpdateSummaries();
}

// --- items

int TDataGridTableView::ItemCount() const {
  return FModel->columnCount();
}

// An item is a column of FModel, numbered as there and not as shown. The number stays the same
// when the user drags columns about; ItemOrder gives the order on the screen.
TField *TDataGridTableView::ItemField(int item) const {
  return FModel->ColumnField(item);
}

int TDataGridTableView::ItemOfField(const QString &fieldName) const {
  return FProxy->ColumnOfField(fieldName);
}

QString TDataGridTableView::ItemCaption(int item) const {
  return FModel->headerData(item, Qt::Horizontal).toString();
}

bool TDataGridTableView::IsItemVisible(int item) const {
  return item >= 0 && item < FItemHidden.size() && !FItemHidden[item];
}

void TDataGridTableView::SetItemVisible(int item, bool visible) {
  if (item < 0 || item >= FItemHidden.size() || FItemHidden[item] == !visible)
    return;
  FItemHidden[item] = !visible;
  ApplyItemVisibility();
}

// Item numbers from left to right, hidden ones included, so callers that need what is on the
// screen also ask IsItemVisible.
QList<int> TDataGridTableView::ItemOrder() const {
  QList<int> order;
  QHeaderView *h = horizontalHeader();
  for (int v = 0; v < h->count(); ++v)
    order << h->logicalIndex(v);
  return order;
}

void TDataGridTableView::SetItemOrder(const QList<int> &order) {
  QHeaderView *h = horizontalHeader();
  // Places are filled from the left, so a section once placed is not disturbed by later moves.
  // Order 2, 0, 1 on columns 0, 1, 2 takes one move: column 2 goes to the front and the others are
  // then in place. Numbers that do not exist are skipped.
  for (int v = 0; v < order.size(); ++v) {
    const int logical = order[v];
    if (logical < 0 || logical >= h->count())
      continue;
    const int from = h->visualIndex(logical);
    if (from != v && v < h->count())
      h->moveSection(from, v);
  }
  viewport()->update();
}

// A card is a single cell of the table, so there the first item in order stands for the focused
// one. The result is -1 when nothing is focused.
int TDataGridTableView::FocusedItem() const {
  if (IsCardView())
    return currentIndex().isValid() ? qMax(0, ItemOrder().value(0)) : -1;
  return currentIndex().isValid() ? currentIndex().column() : -1;
}

void TDataGridTableView::SetFocusedItem(int item) {
  if (item < 0 || item >= ItemCount())
    return;
  const QModelIndex current = currentIndex();
  setCurrentIndex(model()->index(current.isValid() ? current.row() : 0, item));
}

// Gives the stored value rather than the text shown, read from FModel and so for a hidden column
// too. It is invalid when no record is focused, as on a group row, and detail levels get their
// keys from here.
QVariant TDataGridTableView::FocusedValue(int item) const {
  const int row = FocusedRecordIndex();
  if (row < 0 || item < 0)
    return QVariant();
  return FModel->index(row, item).data(Qt::EditRole);
}

const TDataGridItemProperties &TDataGridTableView::ItemProperties(int item) const {
  return item >= 0 && item < FItemProperties.size() ? FItemProperties[item] : NoItemProperties;
}

void TDataGridTableView::SetItemProperties(int item, const TDataGridItemProperties &properties) {
  if (item < 0 || item >= FItemProperties.size() || FItemProperties[item] == properties)
    return;
  FItemProperties[item] = properties;
  viewport()->update();
}

void TDataGridTableView::SetItemName(int item, const QString &name) {
  if (item >= 0 && item < FItemNames.size())
    FItemNames[item] = name;
}

QString TDataGridTableView::CellText(const QModelIndex &index) const {
  QStyleOptionViewItem option;
  option.initFrom(this);
  return FDelegate->CellDraw(option, index).Text;
}

// Gives the text of a value by the same path as a cell: the field's text, then the owner's draw
// callback, which may replace it. Record -1 means that the value belongs to no single record.
QString TDataGridTableView::ValueText(int item, int record, const QVariant &value) const {
  TDataGridCellDraw draw;
  draw.View = const_cast<TDataGridTableView *>(this);
  draw.Item = item;
  draw.Record = record;
  draw.Value = value;
  draw.IsNull = !value.isValid() || value.isNull();
  TField *field = ItemField(item);
  draw.Text = draw.IsNull ? QString() : (field ? field->TextOf(value) : value.toString());
  if (OnCustomDrawCell)
    OnCustomDrawCell(draw);
  return draw.Text;
}

void TDataGridTableView::SetViewOptions(const TDataGridViewOptions &options) {
  FViewOptions = options;
  if (!IsCardView()) {
    // Cards are left out of this block: they have no headers or grid lines, and a height of their
    // own.
    verticalHeader()->setVisible(options.Indicator);
    // Lines of one direction only are drawn by the cells.
    setShowGrid(options.GridLines == dglBoth);
    horizontalHeader()->setSectionResizeMode(options.ColumnAutoWidth ? QHeaderView::Stretch
                                                                     : QHeaderView::Interactive);
    setWordWrap(options.CellAutoHeight);
    if (options.CellAutoHeight) {
      verticalHeader()->setSectionResizeMode(QHeaderView::ResizeToContents);
      // Rows grow with their text up to the line limit: with a font 16 pixels high and 3 lines, a
      // row is at most 16 * 3 + 6 = 54. A limit below 1 counts as one line.
      verticalHeader()->setMaximumSectionSize(
          fontMetrics().height() * qMax(1, options.CellTextMaxLineCount) + 6);
    } else {
      verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    }
  }
  setTabKeyNavigation(options.TabMovesToNextCell);
  ApplySelectionMode();
  // The rights themselves do not change here; they are passed again because the keys and clicks
  // that open an editor also depend on AutoSearch and AlwaysShowEditor, which may just have
  // changed.
  SetEditingRights(FAllowInsert, FAllowDelete, FAllowEdit, FAllowAppend);
  if (IsCardView())
    ApplyItemVisibility();
  updateGeometries();
  viewport()->update();
}

void TDataGridTableView::ApplySelectionMode() {
  setSelectionMode(FViewOptions.MultiSelect ? QAbstractItemView::ExtendedSelection
                                            : QAbstractItemView::SingleSelection);
  setSelectionBehavior(FViewOptions.CellSelect && !IsCardView() ? QAbstractItemView::SelectItems
                                                                : QAbstractItemView::SelectRows);
}

// Rows of the view, not records, so they can be passed to model()->index. Fewer than asked come
// back when the table ends first, and a fetch that adds nothing stops the reading.
QList<int> TDataGridTableView::MeasuredRows(int MaxRecords) {
  // Rows read as the view scrolls are not there yet on a first fit: the
  // first ones are read now, so that the widths follow the values.
  while (FModel->rowCount() < MaxRecords && FModel->canFetchMore(QModelIndex())) {
    const int before = FModel->rowCount();
    FModel->fetchMore(QModelIndex());
    if (FModel->rowCount() == before)
      break;
  }
  // Data rows only: group rows and footers do not count.
  QList<int> rows;
  for (int r = 0; r < model()->rowCount() && rows.size() < MaxRecords; ++r)
    if (FGroupModel->RowKind(r) == TDataGridGroupModel::rkData)
      rows << r;
  return rows;
}

// The width a column needs in a given font, which need not be the view's own. The caption is
// measured in bold, as the header draws the focused one. A caption of 60 needs 84 pixels and a
// cell text of 100 needs 108, so that column gets 108.
int TDataGridTableView::ContentWidth(int Item, const QList<int> &Rows, const QFont &Font) const {
  QFont bold = Font;
  bold.setBold(true);
  QStyleOptionViewItem option;
  option.initFrom(this);
  const QFontMetrics metrics(Font);
  // Caption, sort mark and margins.
  int width = QFontMetrics(bold).horizontalAdvance(ItemCaption(Item)) + 24;
  for (int r : Rows)
    width = qMax(
        width,
        metrics.horizontalAdvance(FDelegate->CellDraw(option, model()->index(r, Item)).Text) + 8);
  return width;
}

void TDataGridTableView::BestFit(int MaxRecords, const std::function<int(int item)> &MaxWidth,
                                 const std::function<int(int item)> &MinWidth) {
  if (IsCardView())
    return;
  const QList<int> rows = MeasuredRows(MaxRecords);
  QHeaderView *h = horizontalHeader();
  for (int item = 0; item < ItemCount(); ++item) {
    if (h->isSectionHidden(item))
      continue;
    // The upper limit is applied first and the lower one second, so the lower wins when they
    // cross: with at most 100 and at least 120 the column gets 120. A limit of 0 or less, or no
    // function, means no limit.
    int width = ContentWidth(item, rows, font());
    if (const int max = MaxWidth ? MaxWidth(item) : 0; max > 0)
      width = qMin(width, max);
    if (const int min = MinWidth ? MinWidth(item) : 0; min > 0)
      width = qMax(width, min);
    setColumnWidth(item, width);
  }
}

// Scales the widths from the font given to the view's present one. It has to run after the view
// has its new font and before the old one is forgotten, as changeEvent does. Stretched columns
// follow the view's width and are left alone.
void TDataGridTableView::FollowFont(const QFont &From) {
  QHeaderView *h = horizontalHeader();
  if (IsCardView() || From == font() || h->count() == 0 ||
      h->sectionResizeMode(0) == QHeaderView::Stretch)
    return;
  // Each column grows or shrinks as its own texts do: a column fitted to
  // them fits them again, one sized by the user keeps its share of them.
  const QList<int> rows = MeasuredRows(200);
  for (int item = 0; item < ItemCount() && item < h->count(); ++item) {
    if (h->isSectionHidden(item))
      continue;
    const int before = ContentWidth(item, rows, From);
    const int after = ContentWidth(item, rows, font());
    // The + before - 1 rounds up, so a text is not cut by a lost fraction: a column of 151 whose
    // contents grow from 100 to 120 becomes (151 * 120 + 99) / 100 = 182, not 181.
    if (before > 0 && after != before)
      setColumnWidth(item, qMax(h->minimumSectionSize(),
                                int((qint64(columnWidth(item)) * after + before - 1) / before)));
  }
}

// Brings the header in line with FItemHidden. In cards one section stays visible, the first in
// order, as wide as a card; the delegate draws all the items into that cell. Card height depends
// on the number of visible items, so the scroll bars are worked out again too.
void TDataGridTableView::ApplyItemVisibility() {
  QHeaderView *h = horizontalHeader();
  for (int c = 0; c < h->count(); ++c) {
    const bool hidden = IsCardView() ? c != ItemOrder().value(0, 0) : FItemHidden.value(c, false);
    h->setSectionHidden(c, hidden);
  }
  if (IsCardView()) {
    verticalHeader()->setDefaultSectionSize(CardHeight());
    for (int c = 0; c < h->count(); ++c)
      if (!h->isSectionHidden(c))
        setColumnWidth(c, CardSize().width());
    updateGeometries();
    viewport()->update();
  }
  FFooter->Refresh();
}

// One line per visible item: 5 items in a font 16 pixels high make 5 * 18 + 14 = 104. With no
// visible item a card still has room for one line, so its height is not 0 and can be divided by.
int TDataGridTableView::CardHeight() const {
  int lines = 0;
  for (bool hidden : FItemHidden)
    lines += hidden ? 0 : 1;
  return qMax(1, lines) * (fontMetrics().height() + 2) + 14;
}

// Sets what differs between table and cards. The kind comes with the constructor, and the headers
// that cards hide still exist and are used for the order of the items.
void TDataGridTableView::ApplyKind() {
  const bool card = IsCardView();
  horizontalHeader()->setVisible(!card);
  verticalHeader()->setVisible(!card);
  setShowGrid(!card && FViewOptions.GridLines == dglBoth);
  setAlternatingRowColors(false);
  ApplySelectionMode();
  if (!card)
    verticalHeader()->setDefaultSectionSize(fontMetrics().height() + 6);
  else {
    // The row under the mouse shows its filter button.
    viewport()->setMouseTracking(true);
    // Cards scroll by pixels along either direction.
    setHorizontalScrollMode(QAbstractItemView::ScrollPerPixel);
    setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
  }
  ApplyItemVisibility();
}

// --- cards

QSize TDataGridTableView::CardSize() const {
  return QSize(qMax(50, FViewOptions.CardWidth), CardHeight());
}

int TDataGridTableView::CardColumn() const {
  return qMax(0, ItemOrder().value(0, 0));
}

// In cards the result is at least 1, even when a card is wider than the view, so the card methods
// can divide by it. In a table it is 0, so ask IsCardView first. A view 700 wide with cards of 200
// has 3 in a line.
int TDataGridTableView::CardsPerLine() const {
  if (!IsCardView())
    return 0;
  const QSize card = CardSize();
  const QSize vp = viewport()->size();
  return FViewOptions.CardLayout == TDataGridViewOptions::clVertical
             ? qMax(1, vp.width() / card.width())
             : qMax(1, vp.height() / card.height());
}

QRect TDataGridTableView::CardRect(int row) const {
  const QSize card = CardSize();
  const int perLine = CardsPerLine();
  const int line = row / perLine;
  const int place = row % perLine;
  const bool vertical = FViewOptions.CardLayout == TDataGridViewOptions::clVertical;
  const QPoint at = vertical ? QPoint(place * card.width(), line * card.height())
                             : QPoint(line * card.width(), place * card.height());
  return QRect(at - QPoint(horizontalOffset(), verticalOffset()), card);
}

void TDataGridTableView::UpdateCardScrollBars() {
  const QSize card = CardSize();
  const int rows = model() ? model()->rowCount() : 0;
  const int perLine = CardsPerLine();
  // Rounds up, so that a line only partly filled still counts: 10 cards at 3 in a line give (10 +
  // 2) / 3 = 4 lines.
  const int lines = (rows + perLine - 1) / perLine;
  const int across = qMin(rows, perLine);
  const bool vertical = FViewOptions.CardLayout == TDataGridViewOptions::clVertical;
  const QSize content = vertical ? QSize(across * card.width(), lines * card.height())
                                 : QSize(lines * card.width(), across * card.height());
  const QSize vp = viewport()->size();
  QScrollBar *hbar = horizontalScrollBar();
  hbar->setSingleStep(qMax(1, card.width() / 4));
  hbar->setPageStep(qMax(1, vp.width()));
  hbar->setRange(0, qMax(0, content.width() - vp.width()));
  QScrollBar *vbar = verticalScrollBar();
  vbar->setSingleStep(qMax(1, card.height() / 4));
  vbar->setPageStep(qMax(1, vp.height()));
  vbar->setRange(0, qMax(0, content.height() - vp.height()));
}

// The item view itself asks this for focus, editors and scrolling, so the places it gives for
// cards have to agree with indexAt and paintEvent.
QRect TDataGridTableView::visualRect(const QModelIndex &index) const {
  if (!IsCardView())
    return QTableView::visualRect(index);
  if (!index.isValid() || index.model() != model())
    return QRect();
  return CardRect(index.row());
}

QModelIndex TDataGridTableView::indexAt(const QPoint &point) const {
  if (!IsCardView())
    return QTableView::indexAt(point);
  const QSize card = CardSize();
  const QPoint at = point + QPoint(horizontalOffset(), verticalOffset());
  // Negative points are turned away first, because integer division rounds towards 0 and would
  // take -5 for the first card.
  if (at.x() < 0 || at.y() < 0 || !model())
    return QModelIndex();
  const int column = at.x() / card.width();
  const int row = at.y() / card.height();
  const bool vertical = FViewOptions.CardLayout == TDataGridViewOptions::clVertical;
  const int line = vertical ? row : column;
  const int place = vertical ? column : row;
  const int perLine = CardsPerLine();
  // Beyond the last full card of a line there may be a free strip; without this check a click
  // there would hit the first card of the next line.
  if (place >= perLine)
    return QModelIndex();
  const int r = line * perLine + place;
  return r < model()->rowCount() ? model()->index(r, CardColumn()) : QModelIndex();
}

void TDataGridTableView::scrollTo(const QModelIndex &index, ScrollHint hint) {
  if (!IsCardView()) {
    QTableView::scrollTo(index, hint);
    return;
  }
  if (!index.isValid())
    return;
  const QRect rect = visualRect(index);
  const QRect area = viewport()->rect();
  // Moves a bar just far enough. A card from 20 to 170 in a view of 100 scrolls by min(20, 70) =
  // 20: its beginning stays in sight although its end does not fit. The hint is not used for
  // cards.
  const auto bring = [](QScrollBar *bar, int start, int end, int size) {
    if (start < 0)
      bar->setValue(bar->value() + start);
    else if (end > size)
      bar->setValue(bar->value() + qMin(start, end - size));
  };
  bring(horizontalScrollBar(), rect.left(), rect.right() + 1, area.width());
  bring(verticalScrollBar(), rect.top(), rect.bottom() + 1, area.height());
}

// In a table the offset comes from the headers; cards are scrolled by pixels, so the scroll bar's
// value is the offset itself. CardRect, indexAt and painting all count on this.
int TDataGridTableView::horizontalOffset() const {
  return IsCardView() ? horizontalScrollBar()->value() : QTableView::horizontalOffset();
}

int TDataGridTableView::verticalOffset() const {
  return IsCardView() ? verticalScrollBar()->value() : QTableView::verticalOffset();
}

// Translates keys into steps over the rows. Along a line a step is 1 and across lines it is
// perLine, and which arrow does which depends on the direction the lines run. The result is cut to
// the rows there are, so a step past the end stays on the last card.
QModelIndex TDataGridTableView::moveCursor(CursorAction cursorAction,
                                           Qt::KeyboardModifiers modifiers) {
  if (!IsCardView())
    return QTableView::moveCursor(cursorAction, modifiers);
  const int rows = model() ? model()->rowCount() : 0;
  if (rows == 0)
    return QModelIndex();
  const QModelIndex current = currentIndex();
  if (!current.isValid())
    return model()->index(0, CardColumn());
  const int row = current.row();
  const int perLine = CardsPerLine();
  const bool vertical = FViewOptions.CardLayout == TDataGridViewOptions::clVertical;
  const QSize card = CardSize();
  // Lines of cards a page shows.
  const int page =
      qMax(1, vertical ? viewport()->height() / card.height() : viewport()->width() / card.width());
  int target = row;
  switch (cursorAction) {
  case MoveNext:
    target = row + 1;
    break;
  case MovePrevious:
    target = row - 1;
    break;
  case MoveDown:
    target = vertical ? row + perLine : row + 1;
    break;
  case MoveUp:
    target = vertical ? row - perLine : row - 1;
    break;
  case MoveRight:
    target = vertical ? row + 1 : row + perLine;
    break;
  case MoveLeft:
    target = vertical ? row - 1 : row - perLine;
    break;
  case MovePageDown:
    // With 3 cards in a line and 2 lines in sight a page is 6 cards, which keeps the place within
    // the line.
    target = row + page * perLine;
    break;
  case MovePageUp:
    target = row - page * perLine;
    break;
  case MoveHome:
    target = 0;
    break;
  case MoveEnd:
    target = rows - 1;
    break;
  }
  return model()->index(qBound(0, target, rows - 1), current.column());
}

void TDataGridTableView::setSelection(const QRect &rect,
                                      QItemSelectionModel::SelectionFlags command) {
  if (!IsCardView()) {
    QTableView::setSelection(rect, command);
    return;
  }
  if (!model() || !selectionModel())
    return;
  // The cells of the card grid the rectangle touches, line by line.
  const QSize card = CardSize();
  // The rectangle comes in viewport coordinates, while the card arithmetic counts from the start
  // of the contents, so the scroll offset is added once here.
  const QRect area = rect.normalized().translated(horizontalOffset(), verticalOffset());
  const bool vertical = FViewOptions.CardLayout == TDataGridViewOptions::clVertical;
  const int perLine = CardsPerLine();
  const int rows = model()->rowCount();
  const int c0 = qMax(0, area.left() / card.width()), c1 = qMax(0, area.right() / card.width());
  const int r0 = qMax(0, area.top() / card.height()), r1 = qMax(0, area.bottom() / card.height());
  const int line0 = vertical ? r0 : c0, line1 = vertical ? r1 : c1;
  const int place0 = vertical ? c0 : r0;
  const int place1 = qMin(perLine - 1, vertical ? c1 : r1);
  const int lastColumn = model()->columnCount() - 1;
  QItemSelection selection;
  for (int line = line0; line <= line1 && place0 <= place1; ++line) {
    const int first = line * perLine + place0;
    const int last = qMin(rows - 1, line * perLine + place1);
    if (first > last)
      break;
    selection.select(model()->index(first, 0), model()->index(last, lastColumn));
  }
  // Runs for an empty selection too, so that dragging over free space can clear what was selected
  // before.
  selectionModel()->select(selection, command);
}

QRegion TDataGridTableView::visualRegionForSelection(const QItemSelection &selection) const {
  if (!IsCardView())
    return QTableView::visualRegionForSelection(selection);
  QRegion region;
  const QRect area = viewport()->rect();
  for (const QItemSelectionRange &range : selection)
    for (int row = range.top(); row <= range.bottom(); ++row)
      if (const QRect rect = CardRect(row); rect.intersects(area))
        region += rect;
  return region;
}

void TDataGridTableView::paintEvent(QPaintEvent *event) {
  if (!IsCardView()) {
    QTableView::paintEvent(event);
    PaintGroupRows(event->rect());
    return;
  }
  QPainter painter(viewport());
  const int rows = model() ? model()->rowCount() : 0;
  if (rows == 0)
    return;
  QStyleOptionViewItem option;
  initViewItemOption(&option);
  const QStyle::State state = option.state;
  const int column = CardColumn();
  const QModelIndex current = currentIndex();
  // Only the lines of cards in sight.
  const QSize card = CardSize();
  const bool vertical = FViewOptions.CardLayout == TDataGridViewOptions::clVertical;
  const int perLine = CardsPerLine();
  const int firstLine =
      vertical ? verticalOffset() / card.height() : horizontalOffset() / card.width();
  const int lastLine = vertical ? (verticalOffset() + viewport()->height()) / card.height()
                                : (horizontalOffset() + viewport()->width()) / card.width();
  const int first = firstLine * perLine;
  const int last = qMin(rows - 1, (lastLine + 1) * perLine - 1);
  for (int row = first; row <= last; ++row) {
    const QRect rect = CardRect(row);
    if (!rect.intersects(event->rect()))
      continue;
    const QModelIndex index = model()->index(row, column);
    option.rect = rect;
    // The option is reused from card to card, so its state starts afresh each time; otherwise one
    // selected card would make the following ones look selected.
    option.state = state;
    if (selectionModel() && selectionModel()->isSelected(index))
      option.state |= QStyle::State_Selected;
    if (current.isValid() && current.row() == row && hasFocus())
      option.state |= QStyle::State_HasFocus;
    itemDelegateForIndex(index)->paint(&painter, option, index);
    // The filter buttons of the row under the mouse and of filtered rows.
    for (int item : ItemOrder()) {
      const QRect button = CardFilterButtonRect(row, item);
      const bool filtered = IsItemFiltered(item);
      if (button.isEmpty() || (!filtered && (row != FHoverCard || item != FHoverCardItem)))
        continue;
      const QPalette &pal = palette();
      painter.save();
      painter.fillRect(button,
                       filtered ? pal.color(QPalette::Highlight) : pal.color(QPalette::Button));
      painter.setPen(pal.color(QPalette::Mid));
      painter.drawRect(button.adjusted(0, 0, -1, -1));
      QStyleOption arrow;
      arrow.initFrom(this);
      arrow.rect = button.adjusted(3, 3, -3, -3);
      arrow.palette.setColor(QPalette::ButtonText, filtered ? pal.color(QPalette::HighlightedText)
                                                            : pal.color(QPalette::ButtonText));
      style()->drawPrimitive(QStyle::PE_IndicatorArrowDown, &arrow, &painter, this);
      painter.restore();
    }
  }
}

void TDataGridTableView::PaintGroupRows(const QRect &area) {
  if (!FGroupModel->IsGrouped() || !model() || model()->rowCount() == 0)
    return;
  // A group row's caption runs across the row, over the cells after the
  // first one: those cells, their selection and the grid's lines come
  // after it and cut it. The group rows in sight are drawn again on top,
  // whole (also with the first column scrolled away).
  int column = -1;
  // Looks for the first visible column in the order shown, as the delegate is given one cell per
  // group row.
  for (int v = 0; v < horizontalHeader()->count() && column < 0; ++v)
    if (!horizontalHeader()->isSectionHidden(horizontalHeader()->logicalIndex(v)))
      column = horizontalHeader()->logicalIndex(v);
  if (column < 0)
    return;
  // rowAt gives -1 where there is no row: above that means starting at the first one, and below,
  // where the rows end before the view does, stopping at the last one.
  const int first = qMax(0, rowAt(area.top()));
  int last = rowAt(area.bottom());
  if (last < 0)
    last = model()->rowCount() - 1;
  QPainter painter(viewport());
  QStyleOptionViewItem option;
  initViewItemOption(&option);
  const QStyle::State state = option.state;
  for (int row = first; row <= last; ++row) {
    if (FGroupModel->RowKind(row) != TDataGridGroupModel::rkGroup)
      continue;
    const QModelIndex index = model()->index(row, column);
    option.rect = visualRect(index);
    option.state = state;
    if (selectionModel() && selectionModel()->isSelected(index))
      option.state |= QStyle::State_Selected;
    itemDelegateForIndex(index)->paint(&painter, option, index);
  }
}

// --- keys

void TDataGridTableView::ApplyMasterKeys(TDataGridTableView *master) {
  // Filters the rows of a detail view down to those of the master's focused record. The two lists
  // pair up by position and must be of equal length; with no master, no names or in grid mode the
  // key filter is taken off and all rows show. Without a focused master record, invalid values are
  // passed as the keys.
  const QStringList masterNames = FMasterKeyFieldNames.split(QLatin1Char(';'), Qt::SkipEmptyParts);
  const QStringList detailNames = FDetailKeyFieldNames.split(QLatin1Char(';'), Qt::SkipEmptyParts);
  if (!master || FGridMode || masterNames.isEmpty() || masterNames.size() != detailNames.size()) {
    FProxy->ClearKeyFilter();
    return;
  }
  QList<int> columns;
  QList<QVariant> values;
  for (int i = 0; i < masterNames.size(); ++i) {
    columns << FProxy->ColumnOfField(detailNames[i].trimmed());
    values << master->FocusedValue(master->ItemOfField(masterNames[i].trimmed()));
  }
  FProxy->SetKeyFilter(columns, values);
}

// Keeps the rights and derives from them what opens an editor. Typing into a cell does so only
// without AutoSearch, because with it the keys belong to the search. Cards get no trigger at all.
// Call this again when an option it reads changes.
void TDataGridTableView::SetEditingRights(bool insert, bool del, bool edit, bool append) {
  FAllowInsert = insert;
  FAllowDelete = del;
  FAllowEdit = edit;
  FAllowAppend = append;
  QAbstractItemView::EditTriggers triggers = QAbstractItemView::NoEditTriggers;
  if (edit && !IsCardView()) {
    triggers = QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed;
    if (!FViewOptions.AutoSearch)
      triggers |= QAbstractItemView::AnyKeyPressed;
    // "Always show editor": the cell moved to, by a key or a click, shows
    // its editor.
    if (FViewOptions.AlwaysShowEditor)
      triggers |= QAbstractItemView::CurrentChanged;
  }
  setEditTriggers(triggers);
  // The new-item row comes and goes with the right to add records.
  updateGeometries();
}

// --- filter

void TDataGridTableView::SetFilter(const TDataGridFilter &filter) {
  // The row in edit is posted before the rows are filtered (a refusal is
  // shown; the filter applies all the same, the row keeps what was typed).
  EndRecordEdit();
  // The filter is stored before the hook is called, so that the hook can read it from the view,
  // and the summaries come last, since they count the rows that are left.
  FFilter = filter;
  if (FServerFilterHook)
    FServerFilterHook(this);
  ApplyFilterToModels();
  UpdateSummaries();
}

// Does not call the server hook, post the record in edit or work out the summaries again;
// SetFilter does all three.
void TDataGridTableView::SetFilterActiveSilently(bool active) {
  FFilter.SetActive(active);
  ApplyFilterToModels();
}

void TDataGridTableView::SetServerFilterHook(TServerFilterHook hook) {
  FServerFilterHook = std::move(hook);
  ApplyFilterToModels();
}

// A column can be filtered when the owner handles the button, filtering is allowed, it has a field
// and it is not a BLOB. The mouse, the key and both kinds of button all ask here.
bool TDataGridTableView::ItemFilterable(int item) const {
  return OnFilterButtonClick && FAllowFiltering && ItemField(item) &&
         ItemProperties(item).Kind != ekBlob;
}

bool TDataGridTableView::IsItemFiltered(int item) const {
  TField *field = ItemField(item);
  return field && FFilter.Active() && !FFilter.FieldConditions(field->FieldName()).isEmpty();
}

// In a header 24 high, a column 100 wide at x 0 has a 16 pixel button at x 82, y 4. An empty
// rectangle means no button: the column is narrower than two buttons or the header too low for one
// of 8 pixels. Painting, clicks and tips share this place.
QRect TDataGridTableView::FilterButtonRect(int item) const {
  QHeaderView *h = horizontalHeader();
  if (IsCardView() || !ItemFilterable(item) || h->isHidden() || h->isSectionHidden(item))
    return QRect();
  const int width = h->sectionSize(item);
  const int size = qMin(h->height() - 4, 16);
  if (size < 8 || width < 2 * size)
    return QRect();
  return QRect(h->sectionViewportPosition(item) + width - size - 2, (h->height() - size) / 2, size,
               size);
}

void TDataGridTableView::ClickFilterButton(int item) {
  if (ItemFilterable(item))
    OnFilterButtonClick(this, item);
}

QRect TDataGridTableView::CardLineRect(int row, int item) const {
  if (!IsCardView() || !model() || row < 0 || row >= model()->rowCount() || !IsItemVisible(item))
    return QRect();
  // As the delegate lays out a card.
  const QRect card = CardRect(row).adjusted(4, 3, -4, -3);
  const int lineHeight = fontMetrics().height() + 2;
  int y = card.top() + 3;
  // Hidden items take no line, so an item's place depends on how many visible ones come before it
  // in the order shown.
  for (int i : ItemOrder()) {
    if (!IsItemVisible(i))
      continue;
    if (i == item)
      return QRect(card.left() + 6, y, card.width() - 12, lineHeight);
    y += lineHeight;
  }
  return QRect();
}

QRect TDataGridTableView::CardFilterButtonRect(int row, int item) const {
  const QRect line = CardLineRect(row, item);
  if (line.isEmpty() || !ItemFilterable(item))
    return QRect();
  const int size = qMin(line.height() - 2, 14);
  // The button sits at the end of the caption half. The + 12 gives back the margins CardLineRect
  // took off: a card 240 wide has a line of 220, so the caption gets (220 + 12) / 2 = 116, and a
  // 14 pixel button starts at 116 - 14 - 4 = 98 from the line's left edge.
  const int captionWidth = qMin((line.width() + 12) / 2, 140);
  if (size < 8 || captionWidth < 3 * size)
    return QRect();
  return QRect(line.left() + captionWidth - size - 4, line.top() + (line.height() - size) / 2, size,
               size);
}

bool TDataGridTableView::CardFilterButtonAt(const QPoint &at, int &row, int &item) const {
  if (!IsCardView())
    return false;
  const QModelIndex index = indexAt(at);
  if (!index.isValid())
    return false;
  for (int i : ItemOrder())
    if (CardFilterButtonRect(index.row(), i).contains(at)) {
      row = index.row();
      item = i;
      return true;
    }
  return false;
}

// Follows the item under the mouse, not just the card, because the button of a single line is
// shown. The view is repainted only when that item changes, not at each mouse move.
void TDataGridTableView::UpdateCardHover(const QPoint &at) {
  int card = -1, item = -1;
  if (const QModelIndex index = IsCardView() ? indexAt(at) : QModelIndex(); index.isValid())
    for (int i : ItemOrder())
      if (CardLineRect(index.row(), i).contains(at)) {
        card = index.row();
        item = i;
      }
  if (card == FHoverCard && item == FHoverCardItem)
    return;
  FHoverCard = card;
  FHoverCardItem = item;
  viewport()->update();
}

// Gives the place for the drop-down in screen coordinates, with the width of the column or card
// line and no height of its own. In cards the clicked row is used while a click is being handled,
// and the focused row when the key opened it.
QRect TDataGridTableView::FilterDropDownRect(int item) const {
  if (IsCardView()) {
    const int row = FFilterButtonCard >= 0 ? FFilterButtonCard : currentIndex().row();
    const QRect line = CardLineRect(row, item);
    if (line.isEmpty())
      return QRect(viewport()->mapToGlobal(QPoint(0, 0)), QSize(200, 0));
    return QRect(viewport()->mapToGlobal(QPoint(line.left(), line.bottom() + 2)),
                 QSize(line.width(), 0));
  }
  QHeaderView *header = horizontalHeader();
  const QRect button = FilterButtonRect(item);
  const int left = header->sectionViewportPosition(item);
  // Opened by its key, a column too narrow for the button still drops down
  // under its header.
  const int top = button.isEmpty() ? header->height() : button.bottom() + 3;
  return QRect(header->viewport()->mapToGlobal(QPoint(left, top)),
               QSize(header->sectionSize(item), 0));
}

QString TDataGridTableView::FilterButtonHint() {
  return UiText(QStringLiteral("sFilterButtonHint"),
                QStringLiteral("Filter the column (Alt+Down)"));
}

// Lists the different values of a column in sort order, for a filter's drop-down. It reads the
// records of FModel and not the filtered rows, so values the present filter hides can still be
// chosen. Nulls and the record being inserted are left out.
QList<TDataGridItemValue> TDataGridTableView::ItemValues(int item) const {
  QList<TDataGridItemValue> values;
  TField *field = ItemField(item);
  if (!field)
    return values;
  QList<QPair<QVariant, int>> found;
  for (int row = 0; row < FModel->rowCount(); ++row) {
    if (FModel->IsInsertRow(row))
      continue;
    QVariant value = FModel->index(row, item).data(Qt::EditRole);
    if (value.isValid() && !value.isNull())
      found.append({std::move(value), row});
  }
  std::stable_sort(found.begin(), found.end(), [&](const auto &a, const auto &b) {
    return FProxy->CompareValues(item, a.first, b.first) < 0;
  });
  for (int i = 0; i < found.size(); ++i) {
    // Equal values are neighbours after the sort, so comparing with the last one kept is enough.
    // The sort is stable: values 3, 1, 3 in rows 0, 1, 2 give 1 from row 1 and 3 from row 0, the
    // earliest row that has it.
    if (!values.isEmpty() && FProxy->CompareValues(item, values.last().Value, found[i].first) == 0)
      continue;
    TDataGridCellDraw draw;
    draw.View = const_cast<TDataGridTableView *>(this);
    draw.Item = item;
    draw.Record = found[i].second;
    draw.Value = found[i].first;
    draw.Text = field->TextOf(draw.Value);
    if (OnCustomDrawCell)
      OnCustomDrawCell(draw);
    values.append({draw.Value, draw.Text});
  }
  return values;
}

void TDataGridTableView::ApplyFilterToModels() {
  horizontalHeader()->viewport()->update();
  // Rows the server does not filter are filtered here, every row of them:
  // in grid mode the rows not yet read are read first, or the filter would
  // pass over them.
  if (FGridMode && !FServerFilterHook && FFilter.Filtering() && FModel->canFetchMore(QModelIndex()))
    LoadAllRecords();
  // The second argument tells the proxy whether to filter the rows itself; with a server hook it
  // does not. The filter is passed in both cases.
  FProxy->SetFilter(FFilter, !FServerFilterHook);
  UpdateFilterBox();
}

// The box stays while a filter exists, even one switched off, since its check box is the way to
// switch it on again. Margins are set anew only when the box comes or goes.
void TDataGridTableView::UpdateFilterBox() {
  const bool shown = !FFilter.IsEmpty();
  if (shown)
    FFilterBox->Show(FilterCaption(), FFilter.Active(), static_cast<bool>(OnFilterCustomize));
  // isVisibleTo tells whether the box would show along with its view; isVisible would be false for
  // as long as the view itself is not on the screen.
  if (shown != FFilterBox->isVisibleTo(this)) {
    FFilterBox->setVisible(shown);
    updateGeometries();
  }
}

QWidget *TDataGridTableView::FilterBoxWidget() const {
  return FFilterBox->isVisibleTo(this) ? FFilterBox : nullptr;
}

void TDataGridTableView::FilterBoxChanged(bool active, bool remove) {
  // Removing means setting an empty filter. Both ways go through SetFilter, so the record in edit
  // is posted and the server hook is called as for any other filter.
  TDataGridFilter filter;
  if (!remove) {
    filter = FFilter;
    filter.SetActive(active);
  }
  SetFilter(filter);
  if (OnFilterBoxChanged)
    OnFilterBoxChanged(this);
}

QString TDataGridTableView::FilterCaption() const {
  // Indexed by the operator's number, so the texts must stay in the order of the enumeration; a
  // new operator needs its text at the same place here.
  static const char *const ops[] = {"=", "<>", "<", ">", "<=", ">=", "LIKE", "NOT LIKE"};
  return FFilter.TreeText([this](const TDataGridFilterCondition &c) {
    const int item = ItemOfField(c.FieldName);
    const QString caption = item >= 0 ? ItemCaption(item) : c.FieldName;
    if (c.Value.isNull()) {
      // A condition on a null value is shown as IS NULL or IS NOT NULL, depending on whether its
      // operator negates. A field that has no column here is shown by its name.
      const bool negated = c.Operator == foNotEqual || c.Operator == foNotLike;
      return caption + (negated ? QLatin1String(" IS NOT NULL") : QLatin1String(" IS NULL"));
    }
    return caption + QLatin1Char(' ') + QLatin1String(ops[c.Operator]) + QLatin1Char(' ') +
           c.DisplayText;
  });
}

// --- sorting and grouping

QList<TDataGridSortColumn> TDataGridTableView::Sorting() const {
  return FSorting;
}

// Columns that do not exist are dropped before comparing, and an order equal to the present one
// changes nothing and is not reported. Pass notify only for the user's choice.
void TDataGridTableView::SetSorting(const QList<TDataGridSortColumn> &sorting, bool notify) {
  QList<TDataGridSortColumn> valid;
  for (const TDataGridSortColumn &s : sorting)
    if (s.Column >= 0 && s.Column < ItemCount())
      valid << s;
  if (valid == FSorting)
    return;
  FSorting = valid;
  ApplyProxySorting();
  if (notify && OnSortingChanged)
    OnSortingChanged(this);
}

void TDataGridTableView::SetServerSorting(bool value) {
  if (FServerSorting == value)
    return;
  FServerSorting = value;
  ApplyProxySorting();
}

void TDataGridTableView::ApplyProxySorting() {
  // Grouped items sort first, in grouping order.
  QList<TDataGridSortColumn> order;
  // Records of a group must be neighbours, so grouped items lead the order. Grouped by 2 and
  // sorted by 0 ascending, then 2 descending, the rows are ordered by 2 descending, then 0
  // ascending: the user's direction is kept, the place in the list is not.
  for (int item : FGroupItems) {
    TDataGridSortColumn s{item, false};
    for (const TDataGridSortColumn &own : FSorting)
      if (own.Column == item)
        s.Descending = own.Descending;
    order << s;
  }
  for (const TDataGridSortColumn &s : FSorting)
    if (!FGroupItems.contains(s.Column))
      order << s;
  FProxy->SetSortColumns(order, !FServerSorting);
  ShowSortIndicator();
  // Comes after the sort, so that the group model takes its groups from rows already in their
  // order.
  FGroupModel->SetGroupColumns(FGroupItems);
}

void TDataGridTableView::ShowSortIndicator() {
  // The header has one sort sign, so it goes to the first column of the user's order even when
  // grouping sorts by others before it.
  const TDataGridSortColumn first = FSorting.value(0);
  horizontalHeader()->setSortIndicator(first.Column,
                                       first.Descending ? Qt::DescendingOrder : Qt::AscendingOrder);
}

void TDataGridTableView::ClickSortItem(int item, bool add) {
  // The header turns its sign at the click by itself: where the order
  // stays, so does the sign.
  if (!FAllowSorting || item < 0 || item >= ItemCount()) {
    ShowSortIndicator();
    return;
  }
  // The rows are put in a new order without the row in edit: it is posted
  // first, and a refused post keeps the order (the error is shown).
  if (!EndRecordEdit()) {
    ShowSortIndicator();
    return;
  }
  QList<TDataGridSortColumn> sorting = add ? FSorting : QList<TDataGridSortColumn>();
  bool found = false;
  for (TDataGridSortColumn &s : sorting)
    if (s.Column == item) {
      s.Descending = !s.Descending;
      found = true;
    }
  // After a plain click the list is empty, so the direction is looked up in the present order:
  // sorted by column 0 ascending, another click on 0 gives descending, while a click on 3 starts
  // ascending. With Ctrl, column 3 is added after column 0.
  if (!found) {
    bool descending = false;
    for (const TDataGridSortColumn &s : FSorting)
      if (s.Column == item)
        descending = !s.Descending;
    sorting << TDataGridSortColumn{item, descending};
  }
  SetSorting(sorting, true);
}

// Cards are not grouped. Without notify, as when settings are restored, the record in edit is not
// posted and the owner is not told.
void TDataGridTableView::SetGroupItems(const QList<int> &items, bool notify) {
  if (IsCardView() || items == FGroupItems)
    return;
  // A grouping the user chose moves rows as a sort does.
  if (notify && !EndRecordEdit())
    return;
  FGroupItems = items;
  ApplyProxySorting();
  if (notify && OnGroupingChanged)
    OnGroupingChanged(this);
}

void TDataGridTableView::ExpandAll(bool expanded) {
  FGroupModel->ExpandAll(expanded);
}

// --- summaries

TDataGridSummary TDataGridTableView::Summary(int item, TDataGridSummaryPlace place) const {
  return FSummaries[place].value(item);
}

// A summary with neither kind nor format is removed from the list. One with a format alone is
// kept, although HasSummaries and the footer pass over it.
void TDataGridTableView::SetSummary(int item, TDataGridSummaryPlace place,
                                    const TDataGridSummary &summary) {
  if (summary.Kind == skNone && summary.Format.isEmpty())
    FSummaries[place].remove(item);
  else
    FSummaries[place][item] = summary;
  UpdateSummaries();
}

bool TDataGridTableView::HasSummaries(TDataGridSummaryPlace place) const {
  for (const TDataGridSummary &s : FSummaries[place])
    if (s.Kind != skNone)
      return true;
  return false;
}

void TDataGridTableView::SetFooterVisible(bool visible) {
  if (FFooterVisible == visible)
    return;
  FFooterVisible = visible;
  LayoutFooter();
}

void TDataGridTableView::SetGroupFootersVisible(bool visible) {
  if (FGroupFootersVisible == visible)
    return;
  FGroupFootersVisible = visible;
  UpdateSummaries();
}

QString TDataGridTableView::FooterText(int item) const {
  const TDataGridSummary s = Summary(item, spFooter);
  if (s.Kind == skNone)
    return QString();
  // Takes the values from the proxy, so the footer counts the rows that pass the filter, including
  // those in collapsed groups.
  QList<QVariant> values;
  const int rows = FProxy->rowCount();
  values.reserve(rows);
  for (int r = 0; r < rows; ++r)
    values << FProxy->index(r, item).data(Qt::EditRole);
  return SummaryText(&SummaryHooks, item, s, values);
}

// Collects the summaries that have a kind and hands them to the group model. While group footers
// are hidden their list stays empty. Called after each change of rows, filter or settings.
void TDataGridTableView::UpdateSummaries() {
  QHash<int, TDataGridSummary> groupRow, groupFooter;
  for (auto it = FSummaries[spGroupRow].constBegin(); it != FSummaries[spGroupRow].constEnd(); ++it)
    if (it->Kind != skNone)
      groupRow[it.key()] = *it;
  if (FGroupFootersVisible)
    for (auto it = FSummaries[spGroupFooter].constBegin();
         it != FSummaries[spGroupFooter].constEnd(); ++it)
      if (it->Kind != skNone)
        groupFooter[it.key()] = *it;
  if (FGroupModel->IsGrouped())
    FGroupModel->SetGroupSummaries(groupRow, groupFooter);
  if (FFooterVisible)
    FFooter->Refresh();
}

void TDataGridTableView::LayoutFooter() {
  FFooter->setVisible(FFooterVisible);
  updateGeometries();
  if (FFooterVisible)
    FFooter->Refresh();
}

// --- events

void TDataGridTableView::CurrentChanged(const QModelIndex &current, const QModelIndex &previous) {
  if (current.row() != previous.row() && !FRestoringCurrent && current.isValid() &&
      previous.isValid()) {
    // Leaving the row of the record being inserted or edited posts it.
    TDataSet *ds = DataSet();
    // Both rows are turned into rows of FModel, since the view's numbers say nothing about
    // records. Going to a group row gives -1 for the new one, which differs from the old and so
    // counts as leaving the record too.
    const int from = SourceIndexOf(previous).row(), to = SourceIndexOf(current).row();
    const bool inserted = FModel->InsertRow() >= 0 && FModel->IsInsertRow(from);
    // In edit state, what counts is that the row left is the very record the dataset has in edit;
    // leaving any other row posts nothing.
    const bool edited = ds && ds->State() == dsEdit && from >= 0 && to != from &&
                        FModel->RecordOfRow(from) == ds->RecNo() - 1;
    if ((inserted && !FModel->IsInsertRow(to)) || edited) {
      LeaveEditedRow(current);
      return;
    }
  }
  if (current.row() != previous.row() && !FRestoringCurrent) {
    const bool master = FLevel && FLevel->ChildCount() > 0;
    // The dataset's current record follows the focused row: detail datasets
    // bound to it, the record navigator and the data-aware editors act on
    // the record the user sees. A record being edited or inserted is not
    // left this way.
    const int row = FocusedRecordIndex();
    if (TDataSet *ds = DataSet(); ds && row >= 0 && ds->Active() && ds->RecNo() != row + 1 &&
                                  (master || ds->State() == dsBrowse)) {
      // An exception must not leave a slot, since Qt does not support passing one through its
      // signal code. If the dataset cannot move, the focus stays where the user put it.
      try {
        FModel->MoveToRecord(row);
      } catch (...) {
      }
    }
    // Details are brought in line after the dataset has moved and before the owner is told, so the
    // owner's handler finds both levels on the same record.
    if (master && FLevel->Grid())
      FLevel->Grid()->MasterRecordChanged(this);
    if (OnFocusedRecordChanged)
      OnFocusedRecordChanged(this);
  }
  if (current.column() != previous.column()) {
    // Kept apart from the current index because the header reads it while painting, to show the
    // focused column's caption in bold.
    FHeaderFocusedItem = current.isValid() ? current.column() : -1;
    horizontalHeader()->viewport()->update();
    if (OnFocusedItemChanged)
      OnFocusedItemChanged(this);
  }
  if (current.row() != previous.row() && OnRecordPlaceChanged)
    OnRecordPlaceChanged(this);
}

void TDataGridTableView::focusInEvent(QFocusEvent *event) {
  QTableView::focusInEvent(event);
  FSwallowClick = false;
  if (!FLevel || !FLevel->Grid())
    return;
  // The user goes into this view (a click, a key, a command): a record in
  // edit in another view, a master row above all, goes to the server first,
  // so that what is done here (a detail row added under the master) sees it
  // as the server has it. The focus coming back with its window is no move.
  const Qt::FocusReason reason = event->reason();
  if (reason != Qt::ActiveWindowFocusReason && reason != Qt::PopupFocusReason)
    if (TDataGridTableView *refused = FLevel->Grid()->LeaveOtherViewsEdits(this)) {
      // The refused record stays as typed, with the focus and the message.
      FSwallowClick = reason == Qt::MouseFocusReason;
      // The call runs later, and the view may be deleted by then; the guarded pointer turns null
      // in that case and nothing happens.
      QPointer<TDataGridTableView> back(refused);
      QMetaObject::invokeMethod(
          this,
          [back] {
            if (!back)
              return;
            back->setFocus(Qt::OtherFocusReason);
            back->ReportEditError();
          },
          Qt::QueuedConnection);
      return;
    }
  FLevel->Grid()->ViewFocused(this);
}

bool TDataGridTableView::viewportEvent(QEvent *event) {
  if (IsCardView())
    switch (event->type()) {
    case QEvent::MouseMove:
      UpdateCardHover(static_cast<QMouseEvent *>(event)->position().toPoint());
      break;
    case QEvent::Leave:
      UpdateCardHover(QPoint(-1, -1));
      break;
    case QEvent::ToolTip: {
      auto *help = static_cast<QHelpEvent *>(event);
      int row = -1, item = -1;
      if (CardFilterButtonAt(help->pos(), row, item)) {
        QToolTip::showText(help->globalPos(), FilterButtonHint(), viewport(),
                           CardFilterButtonRect(row, item));
        return true;
      }
      break;
    }
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonDblClick: {
      auto *mouse = static_cast<QMouseEvent *>(event);
      int row = -1, item = -1;
      if (!FSwallowClick && mouse->button() == Qt::LeftButton &&
          CardFilterButtonAt(mouse->position().toPoint(), row, item)) {
        // The button opens the row's drop-down; the card is focused first,
        // as a click on it does.
        if (event->type() == QEvent::MouseButtonPress) {
          setFocus(Qt::MouseFocusReason);
          setCurrentIndex(model()->index(row, CardColumn()));
          // Holds for the length of the owner's callback only, so that FilterDropDownRect places
          // the drop-down at the clicked card. At -1 it uses the focused card again.
          FFilterButtonCard = row;
          ClickFilterButton(item);
          FFilterButtonCard = -1;
        }
        return true;
      }
      break;
    }
    default:
      break;
    }
  if (!IsCardView() && event->type() == QEvent::ToolTip && FViewOptions.CellHints &&
      ShowCutCellHint(static_cast<QHelpEvent *>(event)))
    return true;
  // The click that brought the focus here arrives after the focus was refused. It is swallowed up
  // to its release, so that it neither selects a row nor opens an editor while the focus goes
  // back.
  if (FSwallowClick)
    switch (event->type()) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonDblClick:
      return true;
    case QEvent::MouseButtonRelease:
      FSwallowClick = false;
      return true;
    default:
      break;
    }
  return QTableView::viewportEvent(event);
}

bool TDataGridTableView::ShowCutCellHint(QHelpEvent *help) {
  const QModelIndex index = indexAt(help->pos());
  if (!index.isValid() || indexWidget(index))
    return false;
  // Measured only when the hint is asked for, against the part of the cell
  // in view.
  QStyleOptionViewItem option;
  initViewItemOption(&option);
  // Cut to the visible part, so a cell that is partly scrolled out of view counts as cut even if
  // its text would fit the whole cell.
  option.rect = visualRect(index).intersected(viewport()->rect());
  QString text = FDelegate->CutText(option, index);
  if (text.isEmpty())
    return false;
  // A long value is shown in part (the tip wraps what is wider than the
  // screen); a value that reads like markup is shown as its characters.
  const int MaxHintLength = 2000;
  // At 2000 characters the text is shown whole; at 2001 it is cut to 2000 and an ellipsis is
  // added. The cut comes before escaping, which would otherwise be broken in the middle of a
  // character's code.
  if (text.size() > MaxHintLength)
    text = text.left(MaxHintLength) + QChar(0x2026);
  if (Qt::mightBeRichText(text))
    text = QStringLiteral("<p style='white-space:pre-wrap'>") + text.toHtmlEscaped() +
           QStringLiteral("</p>");
  QToolTip::showText(help->globalPos(), text, viewport(), visualRect(index));
  return true;
}

void TDataGridTableView::changeEvent(QEvent *event) {
  QTableView::changeEvent(event);
  if (event->type() != QEvent::FontChange)
    return;
  // The rows follow the font (the grid font of the options).
  if (IsCardView()) {
    ApplyItemVisibility();
    return;
  }
  // Row heights are derived from the font, so they are set again here; the constructor and
  // ApplyKind use the same sum.
  verticalHeader()->setDefaultSectionSize(fontMetrics().height() + 6);
  if (FViewOptions.CellAutoHeight)
    verticalHeader()->setMaximumSectionSize(
        fontMetrics().height() * qMax(1, FViewOptions.CellTextMaxLineCount) + 6);
  // The old font must still be known at this point, as each column is scaled by its contents'
  // width in both fonts; it is replaced just after.
  FollowFont(FShownFont);
  FShownFont = font();
}

void TDataGridTableView::resizeEvent(QResizeEvent *event) {
  QTableView::resizeEvent(event);
  // The number of cards in a line depends on the view's size, so the cards are laid out anew.
  if (IsCardView())
    ApplyItemVisibility();
  LayoutFooter();
}

void TDataGridTableView::scrollContentsBy(int dx, int dy) {
  if (IsCardView()) {
    // The table's headers do not place the cards.
    viewport()->scroll(dx, dy);
    return;
  }
  QTableView::scrollContentsBy(dx, dy);
  // The rows and the header scroll by themselves, but the footer is a widget of its own and has to
  // be painted again at the new offset.
  if (dx != 0)
    FFooter->update();
}

// Stacks the extra rows around the table: group-by box, header and new-item row above the
// viewport; footer, filter box and navigator below. The room is made through the viewport's
// margins, and the widgets are then placed by the viewport's new position.
void TDataGridTableView::updateGeometries() {
  // The table sets the margins of its headers; the footer takes the bottom.
  // Cards set the scroll bars again (the table's follow its one column),
  // keeping where the user scrolled to.
  if (IsCardView()) {
    QScrollBar *hbar = horizontalScrollBar();
    QScrollBar *vbar = verticalScrollBar();
    const QPoint at(hbar->value(), vbar->value());
    // Signals are held back while the ranges change, as a range that is briefly too small would
    // pull the value down and scroll the view. The old position is then set again, and if it no
    // longer fits, the view is repainted since no scroll notice came.
    const QSignalBlocker blockH(hbar);
    const QSignalBlocker blockV(vbar);
    // Called again while this call sets the margins (the viewport's new
    // size lays the cards out anew), the table would take back the room
    // kept under the cards; the scroll bars follow the new size only.
    if (!FInGeometries)
      QTableView::updateGeometries();
    UpdateCardScrollBars();
    hbar->setValue(at.x());
    vbar->setValue(at.y());
    if (QPoint(hbar->value(), vbar->value()) != at)
      viewport()->update();
  } else {
    QTableView::updateGeometries();
  }
  // Setting the margins resizes the viewport, which calls this method again before it has
  // finished. The inner call stops here and leaves the placing to the outer one.
  if (FInGeometries)
    return;
  FInGeometries = true;
  const int footer = FFooterVisible ? verticalHeader()->defaultSectionSize() : 0;
  const int navigator = FViewOptions.Navigator ? FNavigator->sizeHint().height() : 0;
  const int filterBox = FFilterBox->isVisibleTo(this) ? FFilterBox->sizeHint().height() : 0;
  const int h = footer + filterBox + navigator;
  const bool newItemRow = FViewOptions.NewItemRow && !IsCardView() &&
                          (FAllowInsert || FAllowAppend) && DataSet() && DataSet()->CanModify();
  const int top = newItemRow ? verticalHeader()->defaultSectionSize() : 0;
  const bool groupByBox = FViewOptions.GroupByBox && !IsCardView();
  // With rows 22 high and a header of 24, the box takes 22 + 12 = 34, so with a new-item row the
  // upper margin is 34 + 24 + 22 = 80.
  const int boxHeight = groupByBox ? verticalHeader()->defaultSectionSize() + 12 : 0;
  // The header's height as the table gives it, so that the margins come
  // out the same however often this runs.
  QHeaderView *header = horizontalHeader();
  const int headerHeight = header->isHidden()
                               ? 0
                               : qMin(qMax(header->minimumHeight(), header->sizeHint().height()),
                                      header->maximumHeight());
  // The left and right margins stay as the table set them. Margins are written only when they
  // differ, since setting them starts another layout.
  const QMargins m = viewportMargins();
  if (m.bottom() != h || m.top() != boxHeight + headerHeight + top)
    setViewportMargins(m.left(), boxHeight + headerHeight + top, m.right(), h);
  // Has to be read after the margins are set; everything below is placed relative to it.
  const QRect vp = viewport()->geometry();
  if (FFooterVisible)
    FFooter->setGeometry(frameWidth(), vp.bottom() + 1, width() - 2 * frameWidth(), footer);
  // Under the rows and the footer, from the left edge, no wider than the
  // rows (the vertical scroll bar stays free).
  if (filterBox)
    FFilterBox->setGeometry(frameWidth(), vp.bottom() + 1 + footer, width() - 2 * frameWidth(),
                            filterBox);
  FNavigator->setVisible(FViewOptions.Navigator);
  if (FViewOptions.Navigator)
    FNavigator->setGeometry(frameWidth(), vp.bottom() + 1 + footer + filterBox,
                            qMin(FNavigator->sizeHint().width(), vp.right() + 1 - frameWidth()),
                            navigator);
  FNewItemRow->setVisible(newItemRow);
  FGroupByBox->setVisible(groupByBox);
  // The table puts its header right above the viewport, where the new-item row belongs, so the
  // header moves up by that row. With an upper margin of 80, it starts at 80 - 22 - 24 = 34, just
  // under the box.
  if (groupByBox || newItemRow)
    header->setGeometry(vp.left(), vp.top() - top - headerHeight, vp.width(), headerHeight);
  if (groupByBox) {
    // Above the header, across the view.
    FGroupByBox->setGeometry(frameWidth(), vp.top() - top - headerHeight - boxHeight,
                             width() - 2 * frameWidth(), boxHeight);
    FGroupByBox->update();
  }
  if (newItemRow) {
    // Between the header and the rows; the row numbers follow the rows.
    FNewItemRow->setGeometry(frameWidth(), vp.top() - top, width() - 2 * frameWidth(), top);
    if (!verticalHeader()->isHidden())
      verticalHeader()->setGeometry(verticalHeader()->x(), vp.top(), verticalHeader()->width(),
                                    vp.height());
    FNewItemRow->update();
  }
  FInGeometries = false;
}

// True when no visible column is left in the direction of the Tab, whatever the row, so Tab leaves
// from the end of any row. With FocusCellOnCycle, in cards or without Tab navigation it is false
// and the table handles the key.
bool TDataGridTableView::TabLeavesGrid(bool forward) const {
  if (IsCardView() || FViewOptions.FocusCellOnCycle || !tabKeyNavigation())
    return false;
  const QModelIndex current = currentIndex();
  if (!current.isValid())
    return false;
  const QHeaderView *h = horizontalHeader();
  const int step = forward ? 1 : -1;
  for (int v = h->visualIndex(current.column()) + step; v >= 0 && v < h->count(); v += step)
    if (!h->isSectionHidden(h->logicalIndex(v)))
      return false;
  return true;
}

void TDataGridTableView::keyPressEvent(QKeyEvent *event) {
  // The owner gets a key first and can take it by returning true, but not while a cell editor is
  // open. The order of the checks below matters too: special keys come before those of group rows,
  // and what nobody takes goes to the table.
  if (OnKeyDown && state() != QAbstractItemView::EditingState && OnKeyDown(this, event)) {
    event->accept();
    return;
  }
  // Other flags are masked out, so that Enter on the number pad, which Qt marks with a modifier of
  // its own, counts as a key without modifiers.
  const Qt::KeyboardModifiers mods =
      event->modifiers() & (Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier);
  if ((event->key() == Qt::Key_Tab || event->key() == Qt::Key_Backtab) &&
      !(mods & (Qt::ControlModifier | Qt::AltModifier)) &&
      TabLeavesGrid(event->key() == Qt::Key_Tab && !(mods & Qt::ShiftModifier))) {
    // Not taken: the focus goes on to the next control.
    event->ignore();
    return;
  }
  if (state() != QAbstractItemView::EditingState && mods == Qt::AltModifier &&
      event->key() == Qt::Key_Down && ItemFilterable(FocusedItem())) {
    // Alt+Down on a cell opens its column's filter drop-down, as the
    // header's button does (an open cell editor keeps the key for its own
    // drop-down).
    ClickFilterButton(FocusedItem());
    return;
  }
  if (state() != QAbstractItemView::EditingState && mods == Qt::ControlModifier &&
      (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter)) {
    // Ctrl+Enter posts the record being edited or inserted.
    if (TDataSet *ds = DataSet(); ds && (ds->State() == dsEdit || ds->State() == dsInsert)) {
      PostRecord();
      return;
    }
  }
  if (state() != QAbstractItemView::EditingState && mods == Qt::NoModifier) {
    TDataSet *ds = DataSet();
    switch (event->key()) {
    case Qt::Key_Insert:
      // If no record can be added, the key goes on to the table as any other.
      if (InsertRecord())
        return;
      break;
    case Qt::Key_Up:
      // Up from the first row goes on to the new-item row above it, which
      // starts a new record there.
      if (FNewItemRow->isVisible() && ds && ds->State() == dsBrowse && currentIndex().isValid() &&
          currentIndex().row() == 0 && InsertRecord())
        return;
      break;
    case Qt::Key_Escape:
      // The record being inserted or edited goes back as it was.
      if (ds && (ds->State() == dsInsert || ds->State() == dsEdit)) {
        ds->Cancel();
        return;
      }
      break;
    case Qt::Key_Return:
    case Qt::Key_Enter:
      // "Next cell on pressing Enter": Enter goes on to the next cell as Tab
      // does, in a new record too (past the last cell into the next row,
      // which posts the record left).
      if (FViewOptions.GoToNextCellOnEnter && !IsCardView()) {
        // moveCursor gives the next cell but does not go there. Setting it through the selection
        // model selects as the key would and runs CurrentChanged, which is where the record left
        // is posted.
        const QModelIndex next = moveCursor(MoveNext, Qt::NoModifier);
        if (next.isValid() && next != currentIndex())
          selectionModel()->setCurrentIndex(next, selectionCommand(next, event));
        return;
      }
      if (IsInsertRowFocused()) {
        PostRecord();
        return;
      }
      // Typing searches: Enter opens the cell's editor.
      if (FViewOptions.AutoSearch && (editTriggers() & QAbstractItemView::EditKeyPressed) &&
          edit(currentIndex(), QAbstractItemView::EditKeyPressed, event))
        return;
      break;
    default:
      break;
    }
  }
  const int row = currentIndex().row();
  if (FGroupModel->RowKind(row) == TDataGridGroupModel::rkGroup) {
    if (event->key() == Qt::Key_Plus || event->key() == Qt::Key_Right) {
      FGroupModel->SetExpanded(row, true);
      // Opening or closing changes the rows below the group row, not its own number, so the same
      // row is focused again in case the change took the focus away.
      setCurrentIndex(model()->index(row, 0));
      return;
    }
    if (event->key() == Qt::Key_Minus || event->key() == Qt::Key_Left) {
      FGroupModel->SetExpanded(row, false);
      setCurrentIndex(model()->index(row, 0));
      return;
    }
  }
  QTableView::keyPressEvent(event);
}

// The hint tells how the editor was ended: Tab asks for the next or previous cell, and Enter comes
// as SubmitModelCache. Both are bent to the options here; other hints go to the table unchanged.
void TDataGridTableView::closeEditor(QWidget *editor, QAbstractItemDelegate::EndEditHint hint) {
  // What the editor held is in the record now, or dropped.
  NotifyEditorChanged();
  if ((hint == QAbstractItemDelegate::EditNextItem ||
       hint == QAbstractItemDelegate::EditPreviousItem) &&
      TabLeavesGrid(hint == QAbstractItemDelegate::EditNextItem)) {
    // Tab out of the last cell: the value stays in the record and the focus
    // goes on to the next control.
    QTableView::closeEditor(editor, QAbstractItemDelegate::NoHint);
    // Calls the scroll area's version on purpose: the item view's own turns the request into a Tab
    // key for the cells while Tab navigation is on, and the focus would stay inside.
    QAbstractScrollArea::focusNextPrevChild(hint == QAbstractItemDelegate::EditNextItem);
    return;
  }
  if (hint != QAbstractItemDelegate::SubmitModelCache) {
    QTableView::closeEditor(editor, hint);
    return;
  }
  if (FViewOptions.GoToNextCellOnEnter) {
    QTableView::closeEditor(editor, QAbstractItemDelegate::EditNextItem);
    return;
  }
  QTableView::closeEditor(editor, QAbstractItemDelegate::NoHint);
  TDataSet *ds = DataSet();
  if (!ds || ds->State() != dsInsert)
    return;
  // Enter in a cell of the record being inserted posts it (a refusal keeps
  // it as typed); moving to another row posts it on the way.
  if (IsInsertRowFocused())
    PostRecord();
}

// Without AutoSearch a typed key opens the cell's editor, so the search is switched off.
void TDataGridTableView::keyboardSearch(const QString &search) {
  if (FViewOptions.AutoSearch)
    QTableView::keyboardSearch(search);
}

void TDataGridTableView::mousePressEvent(QMouseEvent *event) {
  const QPoint at = event->position().toPoint();
  // A click beside an editor whose text the cell refused leaves the editor
  // open with the text, as Tab and Enter do.
  if (QWidget *editor = state() == EditingState ? indexWidget(currentIndex()) : nullptr;
      editor && FDelegate->KeepsEditorOnClick(editor)) {
    // The move and release that belong to this press are swallowed as well; they would otherwise
    // reach the table without the press and could select cells.
    FPressKept = true;
    editor->setFocus(Qt::OtherFocusReason);
    event->accept();
    return;
  }
  FPressKept = false;
  // Worked out before the table handles the press, which may focus another row. Where buttons show
  // in the focused row only, a click on another row then just focuses it and does not set off a
  // button that was not there yet.
  const bool onButton =
      event->button() == Qt::LeftButton && EditButtonRect(indexAt(at)).contains(at);
  QTableView::mousePressEvent(event);
  const QModelIndex index = indexAt(at);
  if (!onButton || !index.isValid() || currentIndex() != index)
    return;
  // A cell's editor button does what the editor's own does.
  if (ItemProperties(index.column()).Kind == ekBlob) {
    if (OnEditButtonClick)
      OnEditButtonClick(this, index.column());
  } else if (editTriggers() != QAbstractItemView::NoEditTriggers) {
    // Opens the editor and, if it is a combo box, its list too, so that one click on the button is
    // enough. If no editor opens, indexWidget gives null and the cast does nothing.
    edit(index);
    if (auto *combo = qobject_cast<QComboBox *>(indexWidget(index)))
      combo->showPopup();
  }
}

void TDataGridTableView::mouseMoveEvent(QMouseEvent *event) {
  if (FPressKept) {
    event->accept();
    return;
  }
  QTableView::mouseMoveEvent(event);
}

void TDataGridTableView::mouseReleaseEvent(QMouseEvent *event) {
  if (std::exchange(FPressKept, false)) {
    event->accept();
    return;
  }
  // Cell and editing state are read before the table handles the release, so they can be compared
  // afterwards: a release on another cell than the focused one, or one that ends an edit, opens no
  // editor.
  const QModelIndex pressed = currentIndex();
  const bool wasEditing = state() == EditingState;
  QTableView::mouseReleaseEvent(event);
  // "Show editor immediately": a click on a cell of a record opens its
  // editor at once, as a double click does otherwise (not a click that
  // selects with Shift or Ctrl, nor one on a BLOB edited on its own page).
  const QModelIndex index = indexAt(event->position().toPoint());
  if (!FViewOptions.ImmediateEditor || wasEditing || IsCardView() ||
      event->button() != Qt::LeftButton || event->modifiers() != Qt::NoModifier ||
      !index.isValid() || index != pressed || index != currentIndex() || state() == EditingState ||
      editTriggers() == QAbstractItemView::NoEditTriggers ||
      FGroupModel->RowKind(index.row()) != TDataGridGroupModel::rkData)
    return;
  const TDataGridItemProperties &p = ItemProperties(index.column());
  if (p.Kind == ekBlob && !p.BlobMemo)
    return;
  edit(index, QAbstractItemView::DoubleClicked, event);
}

void TDataGridTableView::mouseDoubleClickEvent(QMouseEvent *event) {
  const QModelIndex index = indexAt(event->pos());
  // A double click on a group row opens or closes the group and goes no further, so the owner's
  // callback for data cells is not called for it.
  if (index.isValid() && FGroupModel->RowKind(index.row()) == TDataGridGroupModel::rkGroup) {
    FGroupModel->SetExpanded(index.row(), !FGroupModel->IsExpanded(index.row()));
    return;
  }
  const bool dataCell =
      index.isValid() && FGroupModel->RowKind(index.row()) == TDataGridGroupModel::rkData;
  const TDataGridItemProperties &p = ItemProperties(index.column());
  if (dataCell && p.Kind == ekBlob && !p.BlobMemo) {
    // A BLOB is edited on the owner's page, not in the cell.
    setCurrentIndex(index);
  } else {
    QTableView::mouseDoubleClickEvent(event);
  }
  if (dataCell && OnDataCellDblClick)
    OnDataCellDblClick(this);
}

void TDataGridTableView::contextMenuEvent(QContextMenuEvent *event) {
  if (!OnContextMenu) {
    QTableView::contextMenuEvent(event);
    return;
  }
  const QModelIndex index = indexAt(event->pos());
  // A click on a row that is not selected moves the focus there first, so the menu acts on the row
  // the user sees under it. Inside a selection nothing moves, or several selected rows would
  // shrink to one.
  if (index.isValid() && !selectionModel()->isSelected(index))
    setCurrentIndex(index);
  OnContextMenu(this, event->globalPos());
  event->accept();
}

// ---------------------------------------------------------------------------
// Level

TDataGridLevel::TDataGridLevel(TDataGrid *grid, TDataGridLevel *parentLevel,
                               TDataGridTableView *view)
    : QObject(grid), FGrid(grid), FParent(parentLevel), FSite(new QWidget),
      FSplitter(new QSplitter(Qt::Vertical, FSite)), FDetailPane(new QWidget(FSplitter)),
      FTabs(new QTabBar(FDetailPane)), FDetailStack(new QStackedWidget(FDetailPane)) {
  // The level's page is a splitter with the view above and the details below. FSite has no parent
  // yet; it gets one when the grid adds it to a stack. The detail pane stays hidden until the
  // level has a child.
  auto *layout = new QVBoxLayout(FSite);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->addWidget(FSplitter);
  FSplitter->setChildrenCollapsible(false);
  FDetailLayout = new QBoxLayout(QBoxLayout::TopToBottom, FDetailPane);
  FDetailLayout->setContentsMargins(0, 0, 0, 0);
  FDetailLayout->setSpacing(0);
  FDetailLayout->addWidget(FTabs);
  FDetailLayout->addWidget(FDetailStack, 1);
  FTabs->setDocumentMode(true);
  FTabs->setExpanding(false);
  FTabs->setFocusPolicy(Qt::NoFocus);
  FDetailPane->hide();
  connect(FTabs, &QTabBar::currentChanged, this, &TDataGridLevel::DetailTabChanged);
  SetView(view);
}

TDataGridLevel::~TDataGridLevel() {
  // The view is a child widget inside the site, so it goes first and Qt takes it out of there; the
  // site then deletes the splitter, the tabs and the stack with it.
  delete FView.data();
  delete FSite;
}

namespace {

// A view fills its level's page with no label: the level's caption names
// it for a screen reader, the data where the level has none.
void NameLevelView(TDataGridTableView *view, const QString &caption) {
  if (view)
    view->setAccessibleName(caption.isEmpty() ? QStringLiteral("Data") : caption);
}

} // namespace

// The level owns its view: the former one is deleted, so callers must not keep it. The new view is
// in place, and FView points to it, before the old one goes. It is inserted at 0, above the detail
// pane, and gets three parts of the height to the pane's two.
void TDataGridLevel::SetView(TDataGridTableView *view) {
  if (FView == view)
    return;
  TDataGridTableView *old = FView;
  FView = view;
  if (view) {
    view->FLevel = this;
    NameLevelView(view, FCaption);
    FSplitter->insertWidget(0, view);
    FSplitter->setStretchFactor(0, 3);
    FSplitter->setStretchFactor(1, 2);
  }
  if (old) {
    old->FLevel = nullptr;
    delete old;
  }
}

void TDataGridLevel::SetCaption(const QString &caption) {
  if (FCaption == caption)
    return;
  FCaption = caption;
  NameLevelView(FView, FCaption);
  FGrid->LevelCaptionChanged(this);
}

int TDataGridLevel::Index() const {
  return FParent ? static_cast<int>(FParent->FChildren.indexOf(const_cast<TDataGridLevel *>(this)))
                 : FGrid->IndexOfLevel(this);
}

void TDataGridLevel::SetDetailTabs(TDataGridDetailTabs value) {
  if (FDetailTabs == value)
    return;
  FDetailTabs = value;
  UpdateDetailTabs();
}

// The first child stands in when no tab is current, and null comes back when there are no
// children.
TDataGridLevel *TDataGridLevel::ActiveChild() const {
  return FChildren.value(FTabs->currentIndex(), FChildren.value(0));
}

void TDataGridLevel::SetActiveChild(TDataGridLevel *child) {
  const int index = FChildren.indexOf(child);
  if (index >= 0)
    FTabs->setCurrentIndex(index);
}

void TDataGridLevel::UpdateDetailTabs() {
  // Adding and removing tabs makes the tab bar announce a new current tab again and again, at
  // times when tabs and children do not match. The flag mutes DetailTabChanged, which is called
  // once at the end. Tabs and FChildren go by the same index.
  FChangingTabs = true;
  while (FTabs->count() > FChildren.size())
    FTabs->removeTab(FTabs->count() - 1);
  for (int i = 0; i < FChildren.size(); ++i) {
    if (i >= FTabs->count())
      FTabs->addTab(FChildren[i]->Caption());
    else
      FTabs->setTabText(i, FChildren[i]->Caption());
  }
  FChangingTabs = false;
  FTabs->setShape(FDetailTabs == dtabLeft ? QTabBar::RoundedWest : QTabBar::RoundedNorth);
  FDetailLayout->setDirection(FDetailTabs == dtabLeft ? QBoxLayout::LeftToRight
                                                      : QBoxLayout::TopToBottom);
  FTabs->setVisible(FDetailTabs != dtabNone && !FChildren.isEmpty());
  FDetailPane->setVisible(!FChildren.isEmpty());
  FTabs->updateGeometry();
  FDetailLayout->invalidate();
  DetailTabChanged(FTabs->currentIndex());
}

void TDataGridLevel::DetailTabChanged(int index) {
  if (FChangingTabs)
    return;
  if (TDataGridLevel *child = FChildren.value(index, FChildren.value(0)))
    FDetailStack->setCurrentWidget(child->Site());
}

// ---------------------------------------------------------------------------
// Grid

TDataGrid::TDataGrid(QWidget *parent)
    : QWidget(parent), FTabs(new QTabBar(this)), FStack(new QStackedWidget(this)) {
  auto *layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(0);
  FTabs->setDocumentMode(true);
  FTabs->setExpanding(false);
  FTabs->setDrawBase(true);
  FTabs->setFocusPolicy(Qt::NoFocus);
  layout->addWidget(FTabs);
  layout->addWidget(FStack, 1);
  FTabs->hide();
  connect(FTabs, &QTabBar::currentChanged, this, &TDataGrid::TabChanged);
}

// The levels are deleted here, while the tabs and stacks they are taken out of still exist. Left
// to Qt's deletion of children, they would go in an order this class does not control.
TDataGrid::~TDataGrid() {
  OnActiveTabChanged = nullptr;
  OnFocusedViewChanged = nullptr;
  OnViewCreated = nullptr;
  ClearLevels();
}

TDataGridLevel *TDataGrid::AddLevel(const QString &caption, TDataSet *dataSet,
                                    TDataGridLevel *parentLevel, TDataGridViewKind kind) {
  auto *view = new TDataGridTableView(nullptr, kind);
  auto *level = new TDataGridLevel(this, parentLevel, view);
  // Set directly, because SetCaption would inform the grid about a level that is not in its lists
  // yet; the tab update below reads it.
  level->FCaption = caption;
  if (parentLevel) {
    parentLevel->FChildren.append(level);
    parentLevel->FDetailStack->addWidget(level->Site());
    parentLevel->UpdateDetailTabs();
  } else {
    FLevels.append(level);
    FStack->addWidget(level->Site());
    UpdateTabs();
  }
  // The owner is called before the dataset is set, so callbacks attached here already see the
  // first building of the items.
  if (OnViewCreated)
    OnViewCreated(view);
  if (dataSet)
    view->SetDataSet(dataSet);
  // UpdateTabs mutes the notice of the first tab, so the first top level is made active by hand;
  // this is what gives the grid its first focused view.
  if (!parentLevel && FLevels.size() == 1)
    TabChanged(0);
  return level;
}

// Takes a level out of the grid's lists and stacks without deleting it. Its children are deleted
// first, from the last to the first and each with its own children, as a child must not outlive
// the level it refers to.
void TDataGrid::Detach(TDataGridLevel *level) {
  while (!level->FChildren.isEmpty())
    DeleteLevel(level->FChildren.last());
  TDataGridTableView *view = level->View();
  if (FFocusedView && (view == FFocusedView || !FFocusedView->Level()))
    FFocusedView = nullptr;
  if (TDataGridLevel *parent = level->ParentLevel()) {
    parent->FChildren.removeAll(level);
    parent->FDetailStack->removeWidget(level->Site());
    parent->UpdateDetailTabs();
  } else {
    FLevels.removeAll(level);
    FStack->removeWidget(level->Site());
  }
}

void TDataGrid::DeleteLevel(TDataGridLevel *level) {
  if (!level || level->Grid() != this)
    return;
  const bool top = level->IsTopLevel();
  if (top && !FLevels.contains(level))
    return;
  // Kept only to know whether a view was focused; it may be deleted by the time it is tested, so
  // it is not followed, and the owner gets null for the previous view.
  TDataGridTableView *previous = FFocusedView;
  Detach(level);
  delete level;
  if (top) {
    // The tab update is muted, so TabChanged is called for whichever tab is current now, or with
    // -1 when no level is left, which clears the focused view.
    UpdateTabs();
    TabChanged(FTabs->currentIndex());
  } else if (previous && !FFocusedView) {
    TDataGridLevel *active = ActiveLevel();
    FFocusedView = active ? active->View() : nullptr;
    if (OnFocusedViewChanged)
      OnFocusedViewChanged(nullptr, FFocusedView);
  }
}

void TDataGrid::ClearLevels() {
  while (!FLevels.isEmpty())
    DeleteLevel(FLevels.last());
}

QList<TDataGridLevel *> TDataGrid::AllLevels() const {
  QList<TDataGridLevel *> result;
  // Goes down the tree with each level ahead of its children. The result is a copy, so levels may
  // be added or deleted while a caller walks it.
  std::function<void(TDataGridLevel *)> walk = [&](TDataGridLevel *level) {
    result << level;
    for (TDataGridLevel *child : level->FChildren)
      walk(child);
  };
  for (TDataGridLevel *level : FLevels)
    walk(level);
  return result;
}

TDataGridLevel *TDataGrid::LevelOfView(const TDataGridTableView *view) const {
  for (TDataGridLevel *level : AllLevels())
    if (level->View() == view)
      return level;
  return nullptr;
}

TDataGridLevel *TDataGrid::LevelOfDataSet(const TDataSet *dataSet) const {
  for (TDataGridLevel *level : AllLevels())
    if (level->View() && level->View()->DataSet() == dataSet)
      return level;
  return nullptr;
}

TDataGridLevel *TDataGrid::ActiveLevel() const {
  return FLevels.value(FTabs->currentIndex(), FLevels.value(0));
}

void TDataGrid::SetActiveLevel(TDataGridLevel *level) {
  const int index = FLevels.indexOf(level);
  if (index < 0)
    return;
  // The tab bar sends no notice when its current tab is set again, so the change is then run
  // directly. Callers can count on the level being shown and the owner told.
  if (FTabs->currentIndex() == index)
    TabChanged(index);
  else
    FTabs->setCurrentIndex(index);
}

TDataGridTableView *TDataGrid::FocusedView() const {
  return FFocusedView;
}

void TDataGrid::SetFocusedView(TDataGridTableView *view) {
  if (view == FFocusedView)
    return;
  TDataGridTableView *previous = FFocusedView;
  FFocusedView = view;
  if (OnFocusedViewChanged)
    OnFocusedViewChanged(previous, view);
}

void TDataGrid::ViewFocused(TDataGridTableView *view) {
  SetFocusedView(view);
}

// Returns the first view whose record was refused, or null when all could be left. Masters come
// before their details, so a master record goes to the server first. Views on the same dataset are
// passed over, since their edit is the one going on here. The caller reports the refusal.
TDataGridTableView *TDataGrid::LeaveOtherViewsEdits(TDataGridTableView *view) {
  TDataSet *own = view ? view->DataSet() : nullptr;
  for (TDataGridLevel *level : AllLevels()) {
    TDataGridTableView *other = level->View();
    TDataSet *ds = other ? other->DataSet() : nullptr;
    if (other == view || !ds || ds == own || (ds->State() != dsEdit && ds->State() != dsInsert))
      continue;
    if (!other->LeaveRecordEdit())
      return other;
  }
  return nullptr;
}

// Serves the direct children only. Deeper levels follow by way of their own parent, when its rows
// are reset or its focus moves.
void TDataGrid::MasterRecordChanged(TDataGridTableView *master) {
  TDataGridLevel *level = master->Level();
  if (!level)
    return;
  for (TDataGridLevel *child : level->FChildren)
    if (TDataGridTableView *view = child->View())
      view->ApplyMasterKeys(master);
}

bool TDataGrid::TabsVisible() const {
  return !FTabs->isHidden();
}

void TDataGrid::SetTopTabsHidden(bool hidden) {
  FTopTabsHidden = hidden;
  UpdateTabs();
}

// Calls may nest: painting stops at the first and resumes when the last is matched by an
// EndUpdate. An EndUpdate too many is ignored, so the count does not go below 0.
void TDataGrid::BeginUpdate() {
  if (FUpdateCount++ == 0)
    setUpdatesEnabled(false);
}

void TDataGrid::EndUpdate() {
  if (FUpdateCount == 0)
    return;
  if (--FUpdateCount == 0)
    setUpdatesEnabled(true);
}

void TDataGrid::LevelCaptionChanged(TDataGridLevel *level) {
  if (TDataGridLevel *parent = level->ParentLevel()) {
    parent->UpdateDetailTabs();
    return;
  }
  const int index = FLevels.indexOf(level);
  if (index >= 0 && index < FTabs->count())
    FTabs->setTabText(index, level->Caption());
}

// Matches the tabs to FLevels by position, reusing those there are, so the current one is not
// lost. One level needs no tabs, so they show from two on, unless the owner hides them.
void TDataGrid::UpdateTabs() {
  FChangingTabs = true;
  while (FTabs->count() > FLevels.size())
    FTabs->removeTab(FTabs->count() - 1);
  for (int i = 0; i < FLevels.size(); ++i) {
    if (i >= FTabs->count())
      FTabs->addTab(FLevels[i]->Caption());
    else
      FTabs->setTabText(i, FLevels[i]->Caption());
  }
  FChangingTabs = false;
  FTabs->setVisible(FLevels.size() >= 2 && !FTopTabsHidden);
}

void TDataGrid::TabChanged(int index) {
  if (FChangingTabs)
    return;
  TDataGridLevel *level = FLevels.value(index);
  TDataGridTableView *previous = FFocusedView;
  // Set directly and not through SetFocusedView, so that the owner hears of the new tab first and
  // of the new focused view second. An index without a level, as after the last was deleted,
  // leaves no view focused.
  FFocusedView = level ? level->View() : nullptr;
  if (level)
    FStack->setCurrentWidget(level->Site());
  if (level && OnActiveTabChanged)
    OnActiveTabChanged(level);
  if (previous != FFocusedView && OnFocusedViewChanged)
    OnFocusedViewChanged(previous, FFocusedView);
}
