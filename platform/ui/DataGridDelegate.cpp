#include "platform/ui/DataGridDelegate.h"

#include "platform/db/DB.h"
#include "platform/db/DataSetTableModel.h"
#include "platform/rtl/Variants.h"
#include "platform/ui/DataGrid.h"

#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QHeaderView>
#include <QFocusEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <QVBoxLayout>
#include <QPainter>
#include <QPlainTextEdit>
#include <QRegularExpressionValidator>
#include <QStyleOptionSpinBox>
#include <QToolButton>

#include <cmath>

QString MemoTextWithBreaksOf(const QString &Edited, const QString &Original) {
  if (!Original.contains(QLatin1String("\r\n")))
    return Edited;
  return QString(Edited).replace(QLatin1Char('\n'), QLatin1String("\r\n"));
}

QStringList CheckListMembersOf(const QString &Value, const QStringList &Items) {
  // A member may hold a comma itself: the items are matched whole, longest
  // first at each place.
  QStringList members;
  int at = 0;
  while (at < Value.size()) {
    int best = -1;
    for (int i = 0; i < Items.size(); ++i) {
      const QString &item = Items[i];
      if (!item.isEmpty() && Value.mid(at, item.size()) == item &&
          (at + item.size() == Value.size() || Value[at + item.size()] == u',') &&
          (best < 0 || item.size() > Items[best].size()))
        best = i;
    }
    if (best < 0) {
      const int comma = Value.indexOf(QLatin1Char(','), at);
      members << Value.mid(at, comma < 0 ? -1 : comma - at);
      at = comma < 0 ? int(Value.size()) : comma + 1;
      continue;
    }
    members << Items[best];
    at += int(Items[best].size()) + 1;
  }
  return members;
}

QString CheckListValueOf(const QStringList &Checked, const QStringList &Items) {
  QStringList ordered;
  for (const QString &item : Items)
    if (Checked.contains(item))
      ordered << item;
  return ordered.join(QLatin1Char(','));
}

// ---------------------------------------------------------------------------
// Check list

TDataGridCheckList::TDataGridCheckList(const QStringList &items, QWidget *parent) : QFrame(parent) {
  setObjectName(QStringLiteral("CheckList"));
  setFrameShape(QFrame::Box);
  setAutoFillBackground(true);
  auto *layout = new QVBoxLayout(this);
  layout->setContentsMargins(4, 2, 4, 2);
  layout->setSpacing(0);
  for (const QString &item : items) {
    auto *box = new QCheckBox(item, this);
    box->installEventFilter(this);
    layout->addWidget(box);
    FBoxes << box;
  }
  if (!FBoxes.isEmpty())
    setFocusProxy(FBoxes.first());
}

QStringList TDataGridCheckList::Checked() const {
  QStringList checked;
  for (QCheckBox *box : FBoxes)
    if (box->isChecked())
      checked << box->text();
  return checked;
}

void TDataGridCheckList::SetChecked(const QStringList &members) {
  for (QCheckBox *box : FBoxes)
    box->setChecked(members.contains(box->text()));
}

bool TDataGridCheckList::eventFilter(QObject *object, QEvent *event) {
  if (event->type() == QEvent::FocusIn) {
    // The list has the focus while any of its boxes has it: the grid takes it
    // back when the list closes, whichever member the user went to.
    if (auto *box = qobject_cast<QCheckBox *>(object); box && FBoxes.contains(box))
      setFocusProxy(box);
    return QFrame::eventFilter(object, event);
  }
  if (event->type() == QEvent::KeyPress) {
    const int key = static_cast<QKeyEvent *>(event)->key();
    const int at = int(FBoxes.indexOf(qobject_cast<QCheckBox *>(object)));
    int next = at;
    if (key == Qt::Key_Up)
      next = at - 1;
    else if (key == Qt::Key_Down)
      next = at + 1;
    else if (key == Qt::Key_Home)
      next = 0;
    else if (key == Qt::Key_End)
      next = int(FBoxes.size()) - 1;
    else
      return QFrame::eventFilter(object, event);
    if (at >= 0 && next >= 0 && next < FBoxes.size())
      FBoxes[next]->setFocus(Qt::OtherFocusReason);
    return true;
  }
  return QFrame::eventFilter(object, event);
}

// ---------------------------------------------------------------------------
// Spin editor

TDataGridSpinEdit::TDataGridSpinEdit(QWidget *parent) : QAbstractSpinBox(parent) {
  setButtonSymbols(QAbstractSpinBox::UpDownArrows);
  setAccelerated(true);
}

void TDataGridSpinEdit::SetButtons(int position, bool fast) {
  qDeleteAll(FButtons);
  FButtons.clear();
  FButtonPosition = position;
  if (position == spbVert && !fast) {
    setButtonSymbols(QAbstractSpinBox::UpDownArrows);
    return;
  }
  setButtonSymbols(QAbstractSpinBox::NoButtons);
  const bool vertical = position == spbVert;
  auto add = [&](const char *name, const QString &text, int steps, bool large) {
    auto *b = new QToolButton(this);
    b->setObjectName(QLatin1String(name));
    b->setText(text);
    b->setFocusPolicy(Qt::NoFocus);
    b->setAutoRepeat(true);
    b->setAutoRaise(true);
    connect(b, &QToolButton::clicked, this, [this, steps, large] {
      FLarge = large;
      stepBy(steps);
      FLarge = false;
    });
    FButtons << b;
  };
  // In their order from left to right (stacked pairs: down under up).
  if (fast)
    add("SpinFastDown", vertical ? QStringLiteral("\u23EC") : QStringLiteral("\u00AB"), -1, true);
  add("SpinDown", vertical ? QStringLiteral("\u25BE") : QStringLiteral("\u2212"), -1, false);
  add("SpinUp", vertical ? QStringLiteral("\u25B4") : QStringLiteral("+"), 1, false);
  if (fast)
    add("SpinFastUp", vertical ? QStringLiteral("\u23EB") : QStringLiteral("\u00BB"), 1, true);
  LayoutButtons();
}

int TDataGridSpinEdit::ButtonWidth() const {
  return qMax(12, qMin(height(), fontMetrics().horizontalAdvance(QLatin1Char('M')) + 6));
}

QSize TDataGridSpinEdit::sizeHint() const {
  QSize size = QAbstractSpinBox::sizeHint();
  // The text's room as the line edit reckons it (its margins and the
  // cursor's place).
  const int text = fontMetrics().horizontalAdvance(
                       FWidestText.size() > 8 ? FWidestText : QStringLiteral("00000000")) +
                   8;
  if (!FButtons.isEmpty()) {
    const int columns = FButtonPosition == spbVert ? int(FButtons.size()) / 2 : int(FButtons.size());
    size.setWidth(text + columns * ButtonWidth());
  } else if (!FWidestText.isEmpty()) {
    QStyleOptionSpinBox option;
    initStyleOption(&option);
    size.setWidth(std::max(size.width(), style()
                                             ->sizeFromContents(QStyle::CT_SpinBox, &option,
                                                                QSize(text, size.height()), this)
                                             .width()));
  }
  return size;
}

int LineEditWidthFor(const QLineEdit *Edit, const QString &Text) {
  // The line edit's own hint holds room for 17 "x" besides its frame and
  // margins: the text takes their place.
  const QFontMetrics metrics = Edit->fontMetrics();
  return Edit->sizeHint().width() - 17 * metrics.horizontalAdvance(QLatin1Char('x')) +
         metrics.horizontalAdvance(Text) + 2;
}

void TDataGridSpinEdit::SetWidestText(const QString &text) {
  FWidestText = text;
  updateGeometry();
}

QString WidestValueText(const TField *Field) {
  if (!Field)
    return QString();
  int length = 0;
  switch (Field->DataType()) {
  case ftSmallint: // -32768
  case ftWord:     // 65535
    length = 6;
    break;
  case ftInteger: // -2147483648
  case ftAutoInc:
    length = 11;
    break;
  case ftLargeint: // -9223372036854775808, 18446744073709551615
    length = 20;
    break;
  case ftFloat: // -1.23456789012345e+308
    length = 22;
    break;
  case ftBCD:
  case ftFMTBcd: {
    const int precision = Field->DataType() == ftBCD
                              ? static_cast<const TBCDField *>(Field)->Precision()
                              : static_cast<const TFMTBCDField *>(Field)->Precision();
    length = precision + 1 + (Field->Size() > 0 ? 1 : 0);
    break;
  }
  default:
    return QString();
  }
  return QString(length, QLatin1Char('0'));
}

void TDataGridSpinEdit::LayoutButtons() {
  if (FButtons.isEmpty())
    return;
  const int h = height();
  const int w = ButtonWidth();
  const bool vertical = FButtonPosition == spbVert;
  const int pairs = FButtons.size() / 2;
  QRect text = rect();
  int left = 0, right = width();
  if (vertical) {
    // Pairs at the right, up above down: the fast pair outside.
    auto stack = [&](QToolButton *down, QToolButton *up) {
      right -= w;
      up->setGeometry(right, 0, w, h / 2);
      down->setGeometry(right, h / 2, w, h - h / 2);
    };
    if (FButtons.size() == 4)
      stack(FButtons[0], FButtons[3]);
    stack(FButtons[pairs == 2 ? 1 : 0], FButtons[pairs == 2 ? 2 : 1]);
  } else if (FButtonPosition == spbHorzLeftRight) {
    // The downward ones on the left, the upward ones on the right.
    for (int i = 0; i < pairs; ++i) {
      FButtons[i]->setGeometry(left, 0, w, h);
      left += w;
    }
    for (int i = int(FButtons.size()) - 1; i >= pairs; --i) {
      right -= w;
      FButtons[i]->setGeometry(right, 0, w, h);
    }
  } else {
    for (int i = int(FButtons.size()) - 1; i >= 0; --i) {
      right -= w;
      FButtons[i]->setGeometry(right, 0, w, h);
    }
  }
  text.setLeft(left);
  text.setRight(right - 1);
  lineEdit()->setGeometry(text);
}

void TDataGridSpinEdit::resizeEvent(QResizeEvent *event) {
  QAbstractSpinBox::resizeEvent(event);
  LayoutButtons();
}

void TDataGridSpinEdit::showEvent(QShowEvent *event) {
  QAbstractSpinBox::showEvent(event);
  LayoutButtons();
}

void TDataGridSpinEdit::SetIncrements(double increment, double largeIncrement) {
  FIncrement = increment > 0 ? increment : 1;
  FLargeIncrement = largeIncrement > 0 ? largeIncrement : FIncrement;
}

QVariant TDataGridSpinEdit::Value() const {
  const QString text = lineEdit()->text().trimmed();
  if (text.isEmpty())
    return QVariant();
  bool ok = false;
  if (!FFloat) {
    const qlonglong v = text.toLongLong(&ok);
    if (ok)
      return v;
    // Beyond 64 bits: the text goes to the field, which refuses it.
    return text;
  }
  // The number as typed, with a point for the decimal separator: an exact
  // decimal keeps every digit (a double would not), a float reads it alike.
  return ExactNumberText(text);
}

QString TDataGridSpinEdit::ExactNumberText(const QString &text) {
  const QLocale locale;
  QString result;
  for (QChar c : text) {
    if (QString(c) == locale.groupSeparator() && locale.groupSeparator() != locale.decimalPoint())
      continue;
    result += QString(c) == locale.decimalPoint() ? QChar(u'.') : c;
  }
  return result;
}

void TDataGridSpinEdit::SetValue(const QVariant &value) {
  if (!value.isValid() || value.isNull()) {
    lineEdit()->clear();
  } else if (FFloat && value.typeId() == QMetaType::QString) {
    // An exact decimal's text, digit for digit, in the locale's form.
    lineEdit()->setText(
        QString(value.toString()).replace(QLatin1Char('.'), QLocale().decimalPoint()));
  } else if (FFloat) {
    lineEdit()->setText(QLocale().toString(value.toDouble(), 'g', 15));
  } else {
    lineEdit()->setText(value.toString());
  }
  FShownText = lineEdit()->text();
}

void TDataGridSpinEdit::stepBy(int steps) {
  const double step = (FLarge ? FLargeIncrement : FIncrement) * steps;
  const QVariant v = Value();
  if (!FFloat) {
    const qlonglong current = v.toLongLong();
    const double next = double(current) + step;
    if (next > 9.2e18 || next < -9.2e18)
      return;
    lineEdit()->setText(QString::number(current + qlonglong(std::llround(step))));
  } else {
    lineEdit()->setText(QLocale().toString(v.toDouble() + step, 'g', 15));
  }
}

QValidator::State TDataGridSpinEdit::validate(QString &input, int &) const {
  if (input.isEmpty() || input == QLatin1String("-") || input == QLatin1String("+"))
    return QValidator::Intermediate;
  if (!FFloat) {
    for (int i = 0; i < input.size(); ++i)
      if (!input[i].isDigit() && !(i == 0 && (input[i] == u'-' || input[i] == u'+')))
        return QValidator::Invalid;
    return QValidator::Acceptable;
  }
  bool ok = false;
  QLocale().toDouble(input, &ok);
  if (ok)
    return QValidator::Acceptable;
  const QString allowed = QStringLiteral("0123456789+-eE") + QLocale().decimalPoint();
  for (QChar c : input)
    if (!allowed.contains(c))
      return QValidator::Invalid;
  return QValidator::Intermediate;
}

void TDataGridSpinEdit::keyPressEvent(QKeyEvent *event) {
  // Up and Down move between the grid's rows, as in any grid: the view
  // takes them (and posts the value); the buttons stay for the mouse.
  if ((event->key() == Qt::Key_Up || event->key() == Qt::Key_Down) &&
      !(event->modifiers() & (Qt::ControlModifier | Qt::AltModifier))) {
    event->ignore();
    return;
  }
  FLarge = (event->key() == Qt::Key_PageUp || event->key() == Qt::Key_PageDown) ||
           (FUseCtrl && (event->modifiers() & Qt::ControlModifier));
  if (event->key() == Qt::Key_PageUp || event->key() == Qt::Key_PageDown) {
    stepBy(event->key() == Qt::Key_PageUp ? 1 : -1);
    FLarge = false;
    return;
  }
  QAbstractSpinBox::keyPressEvent(event);
  FLarge = false;
}

// ---------------------------------------------------------------------------
// Delegate

namespace {
// The text a text editor was given, to tell whether the user changed it.
constexpr const char *kShownText = "tessalyShownText";
// A memo editor that takes Return as a line break (the grid option).
constexpr const char *kWantReturns = "tessalyWantReturns";
// The text of a number editor that its cell refused.
constexpr const char *kRefusedText = "tessalyRefusedText";
// The text the cell refused as a click gave the view the focus: the press
// of that click keeps the editor.
constexpr const char *kRefusedOnClick = "tessalyRefusedOnClick";

// The text an editor shows, where it is a line of text.
QString EditorLineText(QWidget *editor) {
  if (auto *spin = qobject_cast<TDataGridSpinEdit *>(editor))
    return spin->TextEdit()->text();
  if (auto *line = qobject_cast<QLineEdit *>(editor))
    return line->text();
  return QString();
}
} // namespace

TDataGridDelegate::TDataGridDelegate(TDataGridTableView *view)
    : QStyledItemDelegate(view), FView(view) {}

TDataGridCellDraw TDataGridDelegate::CellDraw(const QStyleOptionViewItem &option,
                                              const QModelIndex &index) const {
  TDataGridCellDraw draw;
  draw.View = FView;
  draw.Item = index.column();
  draw.Record = FView->ProxyModel()->mapToSource(FView->GroupModel()->mapToSource(index)).row();
  draw.Value = index.data(Qt::EditRole);
  draw.IsNull = !draw.Value.isValid() || draw.Value.isNull();
  TField *field = FView->ItemField(draw.Item);
  draw.Text = draw.IsNull ? QString() : (field ? field->TextOf(draw.Value) : draw.Value.toString());
  if (field && dynamic_cast<const TNumericField *>(field))
    draw.Alignment = Qt::AlignRight | Qt::AlignVCenter;
  draw.Selected = option.state & QStyle::State_Selected;
  draw.ViewFocused = FView->hasFocus();
  const QPalette &pal = option.palette;
  if (draw.Selected) {
    draw.Background =
        pal.color(draw.ViewFocused ? QPalette::Active : QPalette::Inactive, QPalette::Highlight);
    draw.TextColor = pal.color(draw.ViewFocused ? QPalette::Active : QPalette::Inactive,
                               QPalette::HighlightedText);
  } else {
    draw.Background = pal.color(QPalette::Base);
    draw.TextColor = pal.color(QPalette::Text);
  }
  if (FView->OnCustomDrawCell)
    FView->OnCustomDrawCell(draw);
  return draw;
}

QString TDataGridDelegate::CutText(const QStyleOptionViewItem &option,
                                   const QModelIndex &index) const {
  if (FView->IsCardView() ||
      index.data(TDataGridGroupModel::RowKindRole).toInt() != TDataGridGroupModel::rkData)
    return QString();
  const TDataGridCellDraw draw = CellDraw(option, index);
  if (draw.Text.isEmpty() || FView->ItemProperties(draw.Item).Kind == ekCheckBox)
    return QString();
  // The room PaintCell draws the text in.
  const QRect textRect = option.rect.adjusted(3, 0, -3, 0);
  QFont font = option.font;
  font.setBold(draw.Bold);
  const QFontMetrics metrics(font);
  const QStringList lines = QString(draw.Text).remove(QLatin1Char('\r')).split(QLatin1Char('\n'));
  if (!FView->ViewOptions().CellAutoHeight) {
    if (lines.size() > 1)
      return draw.Text;
    return metrics.horizontalAdvance(draw.Text) > textRect.width() ? draw.Text : QString();
  }
  if (lines.size() * metrics.height() > textRect.height())
    return draw.Text;
  for (const QString &line : lines)
    if (metrics.horizontalAdvance(line) > textRect.width())
      return draw.Text;
  return QString();
}

void TDataGridDelegate::paint(QPainter *painter, const QStyleOptionViewItem &option,
                              const QModelIndex &index) const {
  const int kind = index.data(TDataGridGroupModel::RowKindRole).toInt();
  if (kind == TDataGridGroupModel::rkGroup) {
    PaintGroupRow(painter, option, index);
    return;
  }
  if (kind != TDataGridGroupModel::rkData) {
    // Group footers carry summary texts of their own.
    QStyledItemDelegate::paint(painter, option, index);
    return;
  }
  if (FView->IsCardView())
    PaintCard(painter, option, index);
  else
    PaintCell(painter, option, index);
}

void TDataGridDelegate::PaintCell(QPainter *painter, const QStyleOptionViewItem &option,
                                  const QModelIndex &index) const {
  const TDataGridCellDraw draw = CellDraw(option, index);
  painter->save();
  painter->fillRect(option.rect, draw.Background);
  QFont font = option.font;
  font.setBold(draw.Bold);
  painter->setFont(font);
  const QRect textRect = option.rect.adjusted(3, 0, -3, 0);
  const TDataGridItemProperties &props = FView->ItemProperties(draw.Item);
  if (props.Kind == ekCheckBox && !draw.IsNull) {
    QStyleOptionButton check;
    check.state =
        QStyle::State_Enabled | (draw.Value.toBool() ? QStyle::State_On : QStyle::State_Off);
    const QSize size =
        QApplication::style()->sizeFromContents(QStyle::CT_CheckBox, &check, QSize());
    check.rect = QRect(option.rect.center() - QPoint(size.width() / 2, size.height() / 2), size);
    QApplication::style()->drawControl(QStyle::CE_CheckBox, &check, painter);
  } else {
    painter->setPen(draw.TextColor);
    QString text = draw.Text;
    if (!FView->ViewOptions().CellAutoHeight)
      text.replace(QLatin1Char('\n'), QLatin1Char(' ')).remove(QLatin1Char('\r'));
    painter->drawText(textRect, int(draw.Alignment),
                      painter->fontMetrics().elidedText(text, Qt::ElideRight, textRect.width()));
  }
  if (const QRect button = FView->EditButtonRect(index); !button.isEmpty()) {
    // The editor's button, shown without the editor.
    QStyleOptionButton b;
    b.initFrom(FView);
    b.rect = button.adjusted(1, 1, -1, -1);
    b.state = QStyle::State_Enabled | QStyle::State_Raised;
    b.text = props.Kind == ekBlob ? QStringLiteral("\u2026") : QStringLiteral("\u25BE");
    QApplication::style()->drawControl(QStyle::CE_PushButton, &b, painter);
  }
  // The view draws lines of both directions, or none; those of one
  // direction are the cells' own, in the view's line colour.
  if (const TDataGridLines lines = FView->ViewOptions().GridLines;
      lines == dglHorizontal || lines == dglVertical) {
    painter->setPen(QColor::fromRgba(
        QRgb(FView->style()->styleHint(QStyle::SH_Table_GridLineColor, &option, FView))));
    if (lines == dglHorizontal)
      painter->drawLine(option.rect.bottomLeft(), option.rect.bottomRight());
    else
      painter->drawLine(option.rect.topRight(), option.rect.bottomRight());
  }
  if (option.state & QStyle::State_HasFocus) {
    QPen pen(draw.TextColor);
    pen.setStyle(Qt::DotLine);
    painter->setPen(pen);
    painter->drawRect(option.rect.adjusted(0, 0, -1, -1));
  }
  painter->restore();
}

QSize TDataGridDelegate::sizeHint(const QStyleOptionViewItem &option,
                                  const QModelIndex &index) const {
  QSize size = QStyledItemDelegate::sizeHint(option, index);
  if (FView->IsCardView())
    size.setWidth(qMax(size.width(), FView->ViewOptions().CardWidth));
  else if (index.data(TDataGridGroupModel::RowKindRole).toInt() == TDataGridGroupModel::rkData)
    size.setWidth(option.fontMetrics.horizontalAdvance(CellDraw(option, index).Text) + 8);
  return size;
}

QWidget *TDataGridDelegate::createEditor(QWidget *parent, const QStyleOptionViewItem &option,
                                         const QModelIndex &index) const {
  QWidget *editor = EditorOfKind(parent, option, index);
  WatchEditor(editor);
  return editor;
}

QWidget *TDataGridDelegate::EditorOfKind(QWidget *parent, const QStyleOptionViewItem &option,
                                         const QModelIndex &index) const {
  const int item = index.column();
  if (FView->OnCreateEditor) {
    TDataGridCustomEditor custom = FView->OnCreateEditor(parent, item);
    if (custom.Widget) {
      QWidget *w = custom.Widget;
      FCustomEditors.insert(w, std::move(custom));
      connect(w, &QObject::destroyed, this, [this, w] { FCustomEditors.remove(w); });
      return w;
    }
  }
  const TDataGridItemProperties &p = FView->ItemProperties(item);
  switch (p.Kind) {
  case ekCheckBox: {
    auto *box = new QCheckBox(parent);
    box->setAutoFillBackground(true);
    return box;
  }
  case ekSpin: {
    auto *spin = new TDataGridSpinEdit(parent);
    spin->SetFloatValues(p.FloatValues);
    spin->SetIncrements(p.Increment, p.LargeIncrement);
    spin->SetUseCtrlIncrement(p.UseCtrlIncrement);
    spin->SetButtons(p.SpinButtonPosition, p.SpinFastButtons);
    spin->SetWidestText(WidestValueText(FView->ItemField(index.column())));
    return spin;
  }
  case ekComboBox: {
    auto *combo = new QComboBox(parent);
    combo->setEditable(!p.FixedList);
    combo->addItems(p.Items);
    return combo;
  }
  case ekCheckList:
    return new TDataGridCheckList(p.Items, parent);
  case ekMemo: {
    auto *memo = new QPlainTextEdit(parent);
    memo->setTabChangesFocus(!p.WantTabs);
    memo->setLineWrapMode(p.WordWrap ? QPlainTextEdit::WidgetWidth : QPlainTextEdit::NoWrap);
    memo->setProperty(kWantReturns, p.WantReturns);
    return memo;
  }
  case ekBlob:
    if (p.BlobMemo) {
      auto *memo = new QPlainTextEdit(parent);
      memo->setTabChangesFocus(!p.WantTabs);
      memo->setLineWrapMode(p.WordWrap ? QPlainTextEdit::WidgetWidth : QPlainTextEdit::NoWrap);
      memo->setProperty(kWantReturns, p.WantReturns);
      return memo;
    }
    // The value is edited on the BLOB page; the editor only opens it.
    if (FView->OnEditButtonClick)
      QMetaObject::invokeMethod(
          FView,
          [view = QPointer<TDataGridTableView>(FView), item] {
            if (view && view->OnEditButtonClick)
              view->OnEditButtonClick(view, item);
          },
          Qt::QueuedConnection);
    return nullptr;
  default:
    break;
  }
  QWidget *w = QStyledItemDelegate::createEditor(parent, option, index);
  if (auto *edit = qobject_cast<QLineEdit *>(w)) {
    if (p.MaxLength > 0)
      edit->setMaxLength(p.MaxLength);
    if (!p.RegExpMask.isEmpty())
      edit->setValidator(new QRegularExpressionValidator(
          QRegularExpression(QRegularExpression::anchoredPattern(p.RegExpMask)), edit));
  }
  return w;
}

void TDataGridDelegate::setEditorData(QWidget *editor, const QModelIndex &index) const {
  const QVariant value = index.data(Qt::EditRole);
  if (auto it = FCustomEditors.constFind(editor); it != FCustomEditors.constEnd()) {
    if (it->SetValue)
      it->SetValue(value);
    return;
  }
  const TDataGridItemProperties &p = FView->ItemProperties(index.column());
  if (auto *spin = qobject_cast<TDataGridSpinEdit *>(editor)) {
    // A 64-bit number shows as its field writes it (a BIT column's bits
    // unsigned).
    const TField *field = FView->ItemField(index.column());
    spin->SetValue(dynamic_cast<const TLargeintField *>(field) && !VarIsClear(value)
                       ? QVariant(field->TextOf(value))
                       : value);
    if (p.AutoSelect)
      spin->selectAll();
  } else if (auto *box = qobject_cast<QCheckBox *>(editor)) {
    box->setChecked(value.toBool());
  } else if (auto *combo = qobject_cast<QComboBox *>(editor)) {
    // A NULL picks no item, not an empty member of the list.
    const bool null = value.isNull() || !value.isValid();
    if (combo->isEditable())
      combo->setCurrentText(null ? QString() : value.toString());
    else
      combo->setCurrentIndex(null ? -1 : combo->findText(value.toString()));
    combo->setProperty(kShownText, null ? QVariant() : QVariant(value.toString()));
  } else if (auto *list = qobject_cast<TDataGridCheckList *>(editor)) {
    list->SetChecked(value.isNull() ? QStringList()
                                    : CheckListMembersOf(value.toString(), p.Items));
    list->setProperty(kShownText, value.isNull() ? QVariant() : QVariant(value.toString()));
  } else if (auto *memo = qobject_cast<QPlainTextEdit *>(editor)) {
    memo->setPlainText(value.toString());
    memo->setProperty(kShownText, value.toString());
    if (p.AutoSelect)
      memo->selectAll();
  } else if (auto *edit = qobject_cast<QLineEdit *>(editor)) {
    TField *field = FView->ItemField(index.column());
    edit->setText(value.isNull() || !value.isValid() ? QString()
                  : field                            ? field->TextOf(value)
                                                     : value.toString());
    edit->setProperty(kShownText, edit->text());
    if (p.AutoSelect)
      edit->selectAll();
  } else {
    QStyledItemDelegate::setEditorData(editor, index);
  }
}

void TDataGridDelegate::setModelData(QWidget *editor, QAbstractItemModel *model,
                                     const QModelIndex &index) const {
  WriteEditor(editor, model, index);
}

QLineEdit *TDataGridDelegate::NumberText(QWidget *editor) const {
  if (auto *spin = qobject_cast<TDataGridSpinEdit *>(editor))
    return spin->TextEdit();
  auto *edit = qobject_cast<QLineEdit *>(editor);
  if (!edit || FCustomEditors.contains(editor) || FView->indexWidget(FView->currentIndex()) != edit)
    return nullptr;
  return dynamic_cast<const TNumericField *>(FView->ItemField(FView->currentIndex().column()))
             ? edit
             : nullptr;
}

TDataGridDelegate::TEdited TDataGridDelegate::EditedValue(QWidget *editor, const QModelIndex &index,
                                                          QVariant &value) const {
  if (auto it = FCustomEditors.constFind(editor); it != FCustomEditors.constEnd()) {
    if (!it->Value || (it->Changed && !it->Changed()))
      return edUnchanged;
    value = it->Value();
  } else if (auto *spin = qobject_cast<TDataGridSpinEdit *>(editor)) {
    // Left as shown: nothing to write (a value is not rewritten in another
    // form, a NULL stays NULL).
    if (!spin->TextChanged())
      return edUnchanged;
    value = spin->Value();
  } else if (auto *box = qobject_cast<QCheckBox *>(editor)) {
    value = box->isChecked();
  } else if (auto *combo = qobject_cast<QComboBox *>(editor)) {
    if (!combo->isEditable() && combo->currentIndex() < 0)
      return edUnchanged;
    // Left as shown: nothing to write (a NULL stays NULL).
    const QVariant shown = combo->property(kShownText);
    if (shown.isValid() ? combo->currentText() == shown.toString()
                        : combo->isEditable() && combo->currentText().isEmpty())
      return edUnchanged;
    value = combo->currentText();
  } else if (auto *list = qobject_cast<TDataGridCheckList *>(editor)) {
    const QStringList &items = FView->ItemProperties(index.column()).Items;
    const QStringList checked = list->Checked();
    const QVariant shown = list->property(kShownText);
    const QString text = CheckListValueOf(checked, items);
    // Nothing changed (a NULL left unticked stays NULL).
    if ((!shown.isValid() && checked.isEmpty()) ||
        (shown.isValid() &&
         text == CheckListValueOf(CheckListMembersOf(shown.toString(), items), items)))
      return edUnchanged;
    value = text;
  } else if (auto *memo = qobject_cast<QPlainTextEdit *>(editor)) {
    // The memo reads CR LF and CR as one break: a text left as it was is not
    // written back (a NULL stays NULL), a changed one keeps CR LF breaks.
    const QString shown = memo->property(kShownText).toString();
    QString text = memo->toPlainText();
    if (text == QString(shown)
                    .replace(QLatin1String("\r\n"), QLatin1String("\n"))
                    .replace(QLatin1Char('\r'), QLatin1Char('\n')))
      return edUnchanged;
    value = MemoTextWithBreaksOf(text, shown);
  } else if (auto *edit = qobject_cast<QLineEdit *>(editor)) {
    // Left as shown: nothing to write (a NULL would become an empty text).
    if (edit->text() == edit->property(kShownText).toString())
      return edUnchanged;
    value = edit->text();
  } else {
    return edOther;
  }
  return edValue;
}

bool TDataGridDelegate::HoldsChange(QWidget *editor, const QModelIndex &index) const {
  if (!editor || !index.isValid())
    return false;
  // The owner's editor and the spin editor tell it without reading their
  // values (which reads the text as the value it names, or refuses it).
  if (auto it = FCustomEditors.constFind(editor); it != FCustomEditors.constEnd())
    return it->Value && (!it->Changed || it->Changed());
  if (auto *spin = qobject_cast<TDataGridSpinEdit *>(editor))
    return spin->TextChanged();
  QVariant value;
  if (EditedValue(editor, index, value) != edValue)
    return false;
  // A check box writes its state whatever it was given.
  if (qobject_cast<QCheckBox *>(editor))
    return value.toBool() != index.data(Qt::EditRole).toBool();
  return true;
}

void TDataGridDelegate::WatchEditor(QWidget *editor) const {
  if (!editor)
    return;
  // Every kind of input the editors are made of, the editor itself too.
  QList<QObject *> parts{editor};
  for (QObject *child : editor->findChildren<QWidget *>())
    parts << child;
  const auto changed = [view = FView] { view->NotifyEditorChanged(); };
  for (QObject *part : parts) {
    if (auto *line = qobject_cast<QLineEdit *>(part))
      connect(line, &QLineEdit::textChanged, FView, changed);
    else if (auto *memo = qobject_cast<QPlainTextEdit *>(part))
      connect(memo, &QPlainTextEdit::textChanged, FView, changed);
    else if (auto *combo = qobject_cast<QComboBox *>(part))
      connect(combo, &QComboBox::currentTextChanged, FView, changed);
    else if (auto *button = qobject_cast<QAbstractButton *>(part))
      connect(button, &QAbstractButton::toggled, FView, changed);
  }
}

bool TDataGridDelegate::WriteEditor(QWidget *editor, QAbstractItemModel *model,
                                    const QModelIndex &index) const {
  QVariant value;
  switch (EditedValue(editor, index, value)) {
  case edUnchanged:
    return true;
  case edOther:
    QStyledItemDelegate::setModelData(editor, model, index);
    return true;
  case edValue:
    break;
  }
  if (model->setData(index, value, Qt::EditRole))
    return true;
  if (FView->OnEditError && !FView->DataModel()->LastError().isEmpty())
    FView->OnEditError(FView, FView->DataModel()->LastError());
  return false;
}

bool TDataGridDelegate::TakeNumberText(QWidget *editor) const {
  QLineEdit *text = NumberText(editor);
  if (!text || FView->indexWidget(FView->currentIndex()) != editor)
    return true;
  auto *spin = qobject_cast<TDataGridSpinEdit *>(editor);
  const bool changed =
      spin ? spin->TextChanged() : text->text() != text->property(kShownText).toString();
  if (!changed)
    return true;
  FWritingNumber = true;
  const bool written = WriteEditor(editor, FView->model(), FView->currentIndex());
  FWritingNumber = false;
  if (!written) {
    text->setProperty(kRefusedText, text->text());
    return false;
  }
  if (spin)
    spin->TextWritten();
  else
    text->setProperty(kShownText, text->text());
  return true;
}

bool TDataGridDelegate::RefusesToLeave(QWidget *editor) const {
  if (auto it = FCustomEditors.constFind(editor); it != FCustomEditors.constEnd() && it->Validate) {
    QString error;
    if (it->Validate(error))
      return false;
    if (FView->OnEditError)
      FView->OnEditError(FView, error);
    return true;
  }
  return !TakeNumberText(editor);
}

bool TDataGridDelegate::KeepsEditorOnClick(QWidget *editor) const {
  if (!editor)
    return false;
  // The focus came to the view first, and this text was refused then.
  const QVariant refused = editor->property(kRefusedOnClick);
  editor->setProperty(kRefusedOnClick, QVariant());
  if (refused.isValid() && refused.toString() == EditorLineText(editor))
    return true;
  return RefusesToLeave(editor);
}

bool TDataGridDelegate::eventFilter(QObject *object, QEvent *event) {
  if (event->type() == QEvent::FocusOut) {
    // A click into another cell gives the view the focus before the press
    // moves to that cell: a text the cell refuses (a number or a date that
    // reads as none) keeps the editor, and the press that follows is kept
    // from the view; the editor closed and the typed text was lost.
    const Qt::FocusReason reason = static_cast<QFocusEvent *>(event)->reason();
    QWidget *focused = QApplication::focusWidget();
    auto *editor = qobject_cast<QWidget *>(object);
    if (reason == Qt::MouseFocusReason && editor && focused &&
        (focused == FView || FView->isAncestorOf(focused)) && !editor->isAncestorOf(focused) &&
        FView->indexWidget(FView->currentIndex()) == editor && RefusesToLeave(editor)) {
      editor->setProperty(kRefusedOnClick, EditorLineText(editor));
      return true;
    }
    // The user takes the focus out of the grid (a click into another pane,
    // Tab or a mnemonic there): such a text keeps the editor too, with the
    // message, and the focus comes back to it for the user to mend (Escape
    // drops it); the editor closed and the typed text was lost.
    const bool byUser = reason == Qt::MouseFocusReason || reason == Qt::TabFocusReason ||
                        reason == Qt::BacktabFocusReason || reason == Qt::ShortcutFocusReason;
    if (byUser && editor && focused && focused != FView && !FView->isAncestorOf(focused) &&
        FView->indexWidget(FView->currentIndex()) == editor && RefusesToLeave(editor)) {
      QMetaObject::invokeMethod(
          editor,
          [editor = QPointer<QWidget>(editor), view = QPointer<TDataGridTableView>(FView)] {
            if (editor && view && view->indexWidget(view->currentIndex()) == editor)
              editor->setFocus(Qt::OtherFocusReason);
          },
          Qt::QueuedConnection);
      return true;
    }
  }
  if (event->type() == QEvent::FocusOut &&
      static_cast<QFocusEvent *>(event)->reason() == Qt::ActiveWindowFocusReason) {
    // Another window (the message about the text) takes the focus for a
    // while: the editor stays open with its text.
    if (auto it = FCustomEditors.constFind(qobject_cast<QWidget *>(object));
        it != FCustomEditors.constEnd() && it->Validate) {
      QString error;
      if (!it->Validate(error))
        return true;
    }
    // So does a number editor whose text the cell refused.
    if (QLineEdit *text = NumberText(qobject_cast<QWidget *>(object)); text) {
      const QVariant refused = text->property(kRefusedText);
      if (FWritingNumber || (refused.isValid() && refused.toString() == text->text()))
        return true;
    }
  }
  if (event->type() == QEvent::KeyPress) {
    auto *editor = qobject_cast<QWidget *>(object);
    auto *keyEvent = static_cast<QKeyEvent *>(event);
    const int key = keyEvent->key();
    const Qt::KeyboardModifiers mods =
        keyEvent->modifiers() & (Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier);
    const bool leaves = key == Qt::Key_Return || key == Qt::Key_Enter || key == Qt::Key_Tab ||
                        key == Qt::Key_Backtab;
    if (auto it = FCustomEditors.constFind(editor);
        leaves && it != FCustomEditors.constEnd() && it->Validate) {
      QString error;
      if (!it->Validate(error)) {
        // The text stays for the user to mend; the message says why.
        if (FView->OnEditError)
          FView->OnEditError(FView, error);
        return true;
      }
    }
    // Up and Down leave a number cell for another row (the editor gives
    // them to the view).
    const bool leavesRow = (key == Qt::Key_Up || key == Qt::Key_Down) &&
                           !(mods & (Qt::ControlModifier | Qt::AltModifier));
    // A number cell takes its text before the editor closes: a text that
    // reads as no number of the column stays for the user to mend, with the
    // message why, rather than close the editor and lose it.
    if ((leaves || leavesRow) && !TakeNumberText(editor))
      return true;
    if ((key == Qt::Key_Return || key == Qt::Key_Enter) && mods == Qt::ControlModifier && editor &&
        FView->indexWidget(FView->currentIndex()) == editor) {
      // Ctrl+Enter posts the record with the value as typed, as it does
      // from a cell without an editor (a memo would break the line, any
      // other editor would only end the cell's edit).
      Q_EMIT commitData(editor);
      Q_EMIT closeEditor(editor, QAbstractItemDelegate::NoHint);
      if (!FView->OnKeyDown || !FView->OnKeyDown(FView, keyEvent))
        FView->PostRecord();
      return true;
    }
    if (auto *memo = qobject_cast<QPlainTextEdit *>(editor);
        memo && memo->property(kWantReturns).isValid() &&
        (key == Qt::Key_Return || key == Qt::Key_Enter)) {
      if (mods == Qt::NoModifier && !memo->property(kWantReturns).toBool()) {
        // Return does not break the line: it ends the edit as in a text cell.
        Q_EMIT commitData(memo);
        Q_EMIT closeEditor(memo, QAbstractItemDelegate::SubmitModelCache);
        return true;
      }
    }
  }
  return QStyledItemDelegate::eventFilter(object, event);
}

void TDataGridDelegate::updateEditorGeometry(QWidget *editor, const QStyleOptionViewItem &option,
                                             const QModelIndex &index) const {
  QRect rect = option.rect;
  const TDataGridItemProperties &p = FView->ItemProperties(index.column());
  if (p.Kind == ekMemo || (p.Kind == ekBlob && p.BlobMemo))
    rect.setHeight(qMax(rect.height(), option.fontMetrics.height() * 5 + 8));
  if (auto *list = qobject_cast<TDataGridCheckList *>(editor)) {
    // Every member in sight, within the view.
    const QSize hint = list->sizeHint();
    rect.setHeight(
        qMin(hint.height(), qMax(rect.height(), FView->viewport()->height() - rect.top())));
    rect.setWidth(qMax(rect.width(), hint.width()));
  }
  // An editor that needs more than its cell (a masked date and time) covers
  // the cells beside it rather than cut its text, within the view.
  if (editor->sizeHint().width() > rect.width())
    rect.setWidth(qMin(editor->sizeHint().width(),
                       qMax(rect.width(), FView->viewport()->width() - rect.left())));
  editor->setGeometry(rect);
}

void TDataGridDelegate::PaintGroupRow(QPainter *painter, const QStyleOptionViewItem &option,
                                      const QModelIndex &index) const {
  if (index.column() != FirstShownColumn())
    return;
  const int level = index.data(TDataGridGroupModel::GroupLevelRole).toInt();
  const bool expanded = index.data(TDataGridGroupModel::ExpandedRole).toBool();
  QRect rect = option.rect;
  rect.setRight(FView->viewport()->width());
  painter->save();
  const bool selected = option.state & QStyle::State_Selected;
  const QPalette::ColorGroup group =
      option.state & QStyle::State_Active ? QPalette::Active : QPalette::Inactive;
  painter->fillRect(rect, selected ? option.palette.color(group, QPalette::Highlight)
                                   : option.palette.color(group, QPalette::AlternateBase));
  rect.adjust(4 + level * 16, 0, -4, 0);
  const QString text =
      (expanded ? QStringLiteral("\u25BE ") : QStringLiteral("\u25B8 ")) + index.data().toString();
  QFont font = option.font;
  font.setBold(true);
  painter->setFont(font);
  painter->setPen(
      option.palette.color(group, selected ? QPalette::HighlightedText : QPalette::Text));
  painter->drawText(rect, Qt::AlignVCenter | Qt::AlignLeft, text);
  painter->restore();
}

int TDataGridDelegate::FirstShownColumn() const {
  QHeaderView *h = FView->horizontalHeader();
  for (int v = 0; v < h->count(); ++v)
    if (!h->isSectionHidden(h->logicalIndex(v)))
      return h->logicalIndex(v);
  return 0;
}

void TDataGridDelegate::PaintCard(QPainter *painter, const QStyleOptionViewItem &option,
                                  const QModelIndex &index) const {
  painter->save();
  const QRect card = option.rect.adjusted(4, 3, -4, -3);
  const bool selected = option.state & QStyle::State_Selected;
  painter->fillRect(card, option.palette.base());
  painter->setPen(selected ? option.palette.color(QPalette::Highlight)
                           : option.palette.color(QPalette::Mid));
  painter->drawRect(card.adjusted(0, 0, -1, -1));
  const int lineHeight = option.fontMetrics.height() + 2;
  const int captionWidth = qMin(card.width() / 2, 140);
  int y = card.top() + 3;
  QFont bold = option.font;
  bold.setBold(true);
  QStyleOptionViewItem lineOption = option;
  lineOption.state &= ~QStyle::State_Selected;
  for (int item : FView->ItemOrder()) {
    if (!FView->IsItemVisible(item))
      continue;
    const QRect line(card.left() + 6, y, card.width() - 12, lineHeight);
    painter->setFont(bold);
    painter->setPen(option.palette.color(QPalette::Text));
    const QString caption = FView->ItemCaption(item) + QLatin1Char(':');
    // Room for the filter button at the caption's end.
    const QRect button = FView->CardFilterButtonRect(index.row(), item);
    const int room = captionWidth - 4 - (button.isEmpty() ? 0 : button.width() + 4);
    painter->drawText(line.adjusted(0, 0, -(line.width() - captionWidth), 0),
                      Qt::AlignLeft | Qt::AlignVCenter,
                      option.fontMetrics.elidedText(caption, Qt::ElideRight, room));
    const TDataGridCellDraw draw = CellDraw(lineOption, index.sibling(index.row(), item));
    QFont valueFont = option.font;
    valueFont.setBold(draw.Bold);
    painter->setFont(valueFont);
    painter->setPen(draw.TextColor);
    const QRect valueRect = line.adjusted(captionWidth, 0, 0, 0);
    painter->drawText(valueRect, Qt::AlignLeft | Qt::AlignVCenter,
                      option.fontMetrics.elidedText(draw.Text, Qt::ElideRight, valueRect.width()));
    y += lineHeight;
  }
  if (option.state & QStyle::State_HasFocus) {
    QPen pen(option.palette.color(QPalette::Highlight));
    pen.setWidth(2);
    painter->setPen(pen);
    painter->drawRect(card.adjusted(1, 1, -2, -2));
  }
  painter->restore();
}
