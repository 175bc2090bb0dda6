#include "querybuilder/components/QBWherePanel.h"

#include "querybuilder/components/QBGridComboDelegate.h"

#include "querybuilder/core/QBParser.h"

#include "platform/rtl/SysUtils.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QTimer>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace {

// The criterion a row edits: its place in the panel's criteria.
constexpr int CriterionRole = Qt::UserRole + 1;

const TQBCriterionFilter Filters[] = {cfAll, cfAny, cfNone, cfNotAll};

// The text of one operand as the grid shows it and as it is written again:
// a column by its qualified name, anything else as the model writes it.
QString OperandText(TQBFunctionDef *Operand) {
  if (Operand->Kind() == fkIdentifier && Operand->Arguments()->Count() == 0 &&
      !Operand->IsQuery())
    return Operand->Name();
  return Operand->Script();
}

} // namespace

// --- the panel ------------------------------------------------------------------------------

TQBCriterionPanel::TQBCriterionPanel(QWidget *AOwner, TQBSelectParser *AParser,
                                     const QString &Name)
    : QWidget(AOwner), FParser(AParser) {
  if (!AOwner)
    throw Exception(QStringLiteral("Invalid parent for ") + Name);
  setObjectName(Name);
  auto *bar = new QWidget(this);
  auto *barLayout = new QHBoxLayout(bar);
  barLayout->setContentsMargins(4, 4, 4, 4);
  FGroupOperator = new QComboBox(bar);
  FGroupOperator->setObjectName(QStringLiteral("cbGroupOperator"));
  for (TQBCriterionFilter f : Filters)
    FGroupOperator->addItem(FilterCaption(f), int(f));
  auto *label = new QLabel(QStringLiteral("of the following are met"), bar);
  barLayout->addWidget(FGroupOperator);
  barLayout->addWidget(label, 1);
  FTree = new QTreeWidget(this);
  FTree->setObjectName(QStringLiteral("CriteriaTree"));
  FTree->setHeaderLabels(
      {QStringLiteral("Field"), QStringLiteral("Operator"), QStringLiteral("Value")});
  FTree->setRootIsDecorated(false);
  FTree->setAlternatingRowColors(true);
  FTree->setAllColumnsShowFocus(true);
  FTree->setEditTriggers(QAbstractItemView::SelectedClicked | QAbstractItemView::DoubleClicked |
                         QAbstractItemView::EditKeyPressed);
  FTree->setItemDelegate(
      new TQBGridComboDelegate(this, [this](int column, QStringList &items, bool &editable) {
        editable = column == colField;
        if (column == colField)
          items = QStringList{QString()} + FFields;
        else if (column == colOperator)
          items = OperatorCaptions();
        else
          return false;
        return true;
      }));
  FTree->header()->setSectionResizeMode(colField, QHeaderView::Stretch);
  FTree->header()->setSectionResizeMode(colOperator, QHeaderView::Interactive);
  FTree->header()->setSectionResizeMode(colValue, QHeaderView::Stretch);
  FTree->header()->setStretchLastSection(false);
  FTree->header()->resizeSection(colOperator, 120);
  auto *layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(0);
  layout->addWidget(bar);
  layout->addWidget(FTree, 1);
  connect(FTree, &QTreeWidget::itemChanged, this, [this](QTreeWidgetItem *item, int column) {
    if (!FFilling)
      Edited(item, column);
  });
  connect(FGroupOperator, &QComboBox::activated, this, [this] {
    if (TQBCriterions *c = FParser ? Criterions() : nullptr) {
      c->SetFilter(TQBCriterionFilter(FGroupOperator->currentData().toInt()));
      if (OnChange)
        OnChange();
    }
  });
}

QStringList TQBCriterionPanel::OperatorCaptions() const {
  QStringList captions;
  if (FParser)
    for (int i = 0; i < FParser->Operators()->Count(); ++i)
      captions << FParser->Operators()->Items(i)->Caption();
  return captions;
}

int TQBCriterionPanel::RowCount() const {
  return FTree->topLevelItemCount();
}

QString TQBCriterionPanel::Text(int Row, int Column) const {
  QTreeWidgetItem *item = FTree->topLevelItem(Row);
  return item ? item->text(Column) : QString();
}

void TQBCriterionPanel::EditCell(int Row, int Column, const QString &Value) {
  if (QTreeWidgetItem *item = FTree->topLevelItem(Row))
    item->setText(Column, Value);
}

void TQBCriterionPanel::Clear() {
  FFilling = true;
  FTree->clear();
  FGroupOperator->setCurrentIndex(0);
  FFilling = false;
}

void TQBCriterionPanel::RefreshFields() {
  Clear();
  FFilling = true;
  if (TQBCriterions *c = FParser ? Criterions() : nullptr) {
    for (int i = 0; i < int(std::size(Filters)); ++i)
      if (Filters[i] == c->Filter())
        FGroupOperator->setCurrentIndex(i);
    for (int i = 0; i < c->Count(); ++i) {
      TQBCriterion *criterion = c->Items(i);
      auto *item = new QTreeWidgetItem(FTree);
      item->setData(colField, CriterionRole, i);
      if (criterion->SubItems()->Count() > 0) {
        // A group of its own: shown, kept, not edited here.
        item->setText(colField, criterion->Script().simplified());
        item->setFlags(item->flags() & ~Qt::ItemIsEditable);
        continue;
      }
      item->setFlags(item->flags() | Qt::ItemIsEditable);
      item->setText(colField, OperandText(criterion->LeftSide()));
      item->setText(colOperator, criterion->Operator());
      QStringList values;
      for (int v = 0; v < criterion->RightSide()->Count(); ++v)
        values << OperandText(criterion->RightSide()->Items(v));
      TQBOperator *op = FParser->Operators()->FindByCaption(criterion->Operator());
      item->setText(colValue, values.join(op && !op->CommaList() && op->Count() > 1
                                              ? QLatin1Char(' ') + op->Relate() + QLatin1Char(' ')
                                              : QStringLiteral(", ")));
    }
  }
  auto *empty = new QTreeWidgetItem(FTree);
  empty->setFlags(empty->flags() | Qt::ItemIsEditable);
  empty->setData(colField, CriterionRole, -1);
  FFilling = false;
}

QStringList TQBCriterionPanel::SplitValues(const QString &Text, int Count, bool CommaList) {
  if (CommaList) {
    // Commas outside quotes and brackets part the items.
    QStringList items;
    QString current;
    QChar quote;
    int depth = 0;
    for (QChar ch : Text) {
      if (!quote.isNull()) {
        if (ch == quote)
          quote = QChar();
      } else if (ch == QLatin1Char('\'') || ch == QLatin1Char('"') || ch == QLatin1Char('`')) {
        quote = ch;
      } else if (ch == QLatin1Char('(')) {
        ++depth;
      } else if (ch == QLatin1Char(')')) {
        --depth;
      } else if (ch == QLatin1Char(',') && depth == 0) {
        items << current.trimmed();
        current.clear();
        continue;
      }
      current += ch;
    }
    if (!current.trimmed().isEmpty() || !items.isEmpty())
      items << current.trimmed();
    return items;
  }
  if (Count == 0)
    return {};
  if (Count == 2) {
    // The range's AND outside quotes.
    QChar quote;
    for (int i = 0; i < Text.size(); ++i) {
      const QChar ch = Text[i];
      if (!quote.isNull()) {
        if (ch == quote)
          quote = QChar();
      } else if (ch == QLatin1Char('\'') || ch == QLatin1Char('"') || ch == QLatin1Char('`')) {
        quote = ch;
      } else if (Text.mid(i, 5).compare(QLatin1String(" AND "), Qt::CaseInsensitive) == 0) {
        return {Text.left(i).trimmed(), Text.mid(i + 5).trimmed()};
      }
    }
  }
  return Text.trimmed().isEmpty() ? QStringList() : QStringList{Text.trimmed()};
}

void TQBCriterionPanel::WriteRow(TQBCriterion *Criterion, QTreeWidgetItem *Item) {
  TQBFunctionDef *left = Criterion->LeftSide();
  left->Clear();
  left->SetName(Item->text(colField));
  left->SetKind(fkExpression);
  QString caption = Item->text(colOperator);
  TQBOperator *op = FParser->Operators()->FindByCaption(caption);
  if (!op && FParser->Operators()->Count() > 0) {
    op = FParser->Operators()->Items(0);
    caption = op->Caption();
  }
  Criterion->SetOperator(caption);
  Criterion->RightSide()->Clear();
  if (!op)
    return;
  for (const QString &value : SplitValues(Item->text(colValue), op->Count(), op->CommaList())) {
    TQBFunctionDef *arg = Criterion->RightSide()->Add();
    arg->SetName(value);
    arg->SetKind(fkExpression);
  }
}

void TQBCriterionPanel::Edited(QTreeWidgetItem *Item, int) {
  TQBCriterions *c = FParser ? Criterions() : nullptr;
  if (!c)
    return;
  const int index = Item->data(colField, CriterionRole).toInt();
  const bool cleared = Item->text(colField).trimmed().isEmpty();
  if (index < 0) {
    if (cleared)
      return;
    WriteRow(c->Add(), Item);
  } else if (index < c->Count()) {
    if (cleared)
      c->Delete(index);
    else
      WriteRow(c->Items(index), Item);
  }
  // After the editor closed: the rows are made again from the model.
  QTimer::singleShot(0, this, [this] { RefreshFields(); });
  if (OnChange)
    OnChange();
}

TQBWherePanel::TQBWherePanel(QWidget *AOwner, TQBSelectParser *AParser)
    : TQBCriterionPanel(AOwner, AParser, QStringLiteral("WherePanel")) {}

TQBCriterions *TQBWherePanel::Criterions() const {
  return Parser()->WhereItems();
}

TQBHavingPanel::TQBHavingPanel(QWidget *AOwner, TQBSelectParser *AParser)
    : TQBCriterionPanel(AOwner, AParser, QStringLiteral("HavingPanel")) {}

TQBCriterions *TQBHavingPanel::Criterions() const {
  return Parser()->HavingItems();
}
