/*
 * Fills a popup list with four fixed choices and the view's values for one item, and reports the
 * user's pick through a callback. The constructor fills the list and selects the entry that
 * matches the present filter, Popup sizes and places the window, and a click or Return leads to
 * Choose. List rows and FValues run in the same order, shifted by FixedEntries, so neither may be
 * sorted or trimmed alone. OnChoose has to be set before the user picks, since Choose closes the
 * window and the window then deletes itself.
 */
#include "dataview/GridFilterDropDown.h"

#include "foundation/localization/ControlPackStrings.h"
#include "foundation/localization/MessageStrings.h"
#include "platform/db/DB.h"

#include <QApplication>
#include <QKeyEvent>
#include <QListWidget>
#include <QScreen>
#include <QVBoxLayout>

namespace {

// Must equal the number of choices before fcValue: row 4 is FValues[0], row 6 is FValues[2].
const int FixedEntries = 4;

QString EntryText(int Choice) {
  switch (Choice) {
  case TGridFilterDropDown::fcAll:
    return ControlPackText(QStringLiteral("Filter.sCF_All"));
  case TGridFilterDropDown::fcCustom:
    return ControlPackText(QStringLiteral("Filter.sCF_Custom"));
  case TGridFilterDropDown::fcBlanks:
    return GetMessageString(QStringLiteral("sGridFilterBlanks"), QStringLiteral("(Blanks)"));
  default:
    return GetMessageString(QStringLiteral("sGridFilterNonBlanks"), QStringLiteral("(NonBlanks)"));
  }
}

} // namespace

TGridFilterDropDown::TGridFilterDropDown(TDataGridTableView *View, int Item)
    : QFrame(View, Qt::Popup), FList(new QListWidget(this)), FItem(Item) {
  setObjectName(QStringLiteral("GridFilterDropDown"));
  setAttribute(Qt::WA_DeleteOnClose);
  setFrameStyle(QFrame::Box | QFrame::Plain);
  FList->setObjectName(QStringLiteral("lbValues"));
  FList->setFrameStyle(QFrame::NoFrame);
  FList->setUniformItemSizes(true);
  auto *layout = new QVBoxLayout(this);
  layout->setContentsMargins(1, 1, 1, 1);
  layout->addWidget(FList);
  // The row number is the enum value here, and Choose casts it back to TChoice.
  for (int choice = fcAll; choice <= fcNonBlanks; ++choice)
    FList->addItem(EntryText(choice));
  FValues = View->ItemValues(Item);
  for (const TDataGridItemValue &v : FValues)
    FList->addItem(v.Text);
  // An item without a field passes no conditions, which selects "(All)".
  TField *field = View->ItemField(Item);
  const int current = CurrentEntry(field ? View->Filter().FieldConditions(field->FieldName())
                                         : QList<TDataGridFilterCondition>(),
                                   FValues);
  FList->setCurrentRow(current);
  connect(FList, &QListWidget::itemClicked, this,
          [this](QListWidgetItem *item) { Choose(FList->row(item)); });
}

int TGridFilterDropDown::CurrentEntry(const QList<TDataGridFilterCondition> &Conditions,
                                      const QList<TDataGridItemValue> &Values) {
  if (Conditions.isEmpty())
    return fcAll;
  if (Conditions.size() != 1)
    return fcCustom;
  const TDataGridFilterCondition &c = Conditions.first();
  if (c.Value.isNull())
    return c.Operator == foEqual ? fcBlanks : c.Operator == foNotEqual ? fcNonBlanks : fcCustom;
  if (c.Operator != foEqual)
    return fcCustom;
  // With the values 3 and 7 and a filter equal to 7, the result is 4 + 1 = 5. A value that is not
  // in the list ends as custom.
  for (int i = 0; i < Values.size(); ++i)
    if (TDataGridFilter::CompareValues(Values[i].Value, c.Value) == 0)
      return FixedEntries + i;
  return fcCustom;
}

void TGridFilterDropDown::Popup(const QPoint &GlobalPos, int MinWidth) {
  const int rows = qMin(FList->count(), 16);
  const int rowHeight = qMax(FList->sizeHintForRow(0), fontMetrics().height() + 2);
  // The contents' width is held to 160..480, but a wider column wins: a hint of 500 gives 480, or
  // 600 when MinWidth is 600.
  const int width = qMax(MinWidth, qMin(qMax(FList->sizeHintForColumn(0) + 32, 160), 480));
  resize(width, rows * rowHeight + 2 * frameWidth() + 4);
  QPoint at = GlobalPos;
  if (QScreen *screen = QApplication::screenAt(GlobalPos)) {
    const QRect area = screen->availableGeometry();
    // The inner qMax keeps the upper bound from falling below the lower one when the popup is
    // wider than the screen.
    at.setX(qBound(area.left(), at.x(), qMax(area.left(), area.right() - this->width())));
    if (at.y() + height() > area.bottom())
      at.setY(qMax(area.top(), at.y() - height()));
  }
  move(at);
  show();
  FList->setFocus();
  FList->scrollToItem(FList->currentItem());
}

void TGridFilterDropDown::keyPressEvent(QKeyEvent *event) {
  if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
    // The current row is -1 when nothing is selected; Choose ignores that.
    Choose(FList->currentRow());
    return;
  }
  QFrame::keyPressEvent(event);
}

void TGridFilterDropDown::Choose(int Row) {
  if (Row < 0 || Row >= FList->count())
    return;
  // The drop-down goes before the filter reads the rows again (or shows an
  // error).
  const auto choose = OnChoose;
  // Choice and value are copied before close(), so the callback needs nothing from this object.
  const TChoice choice = Row < FixedEntries ? TChoice(Row) : fcValue;
  const TDataGridItemValue value =
      Row < FixedEntries ? TDataGridItemValue() : FValues.value(Row - FixedEntries);
  OnChoose = nullptr;
  close();
  if (choose)
    choose(choice, value.Value, value.Text);
}
