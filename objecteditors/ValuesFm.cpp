/*
 * Edits a comma-separated list of values as rows, with one input control whose kind depends on the
 * values type. The free functions split the text into rows and join rows back, with or without
 * SQL-style quotes. In the frame, FillListView turns FValues into rows, the actions change the
 * rows, and Values() joins them again. Focusing a row copies its text into the input control, and
 * fAdding suppresses that while the code itself changes rows or focus. UpdateActions derives the
 * enabled state of the actions from the input, the focused row and the keyboard focus.
 */
#include "objecteditors/ValuesFm.h"

#include "platform/ui/ImageList.h"
#include "platform/ui/TreeList.h"

#include <QAction>
#include <QComboBox>
#include <QDateEdit>
#include <QDateTimeEdit>
#include <QDoubleSpinBox>
#include <QEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTimeEdit>
#include <QVBoxLayout>

#include <limits>

// Splits at commas outside single quotes and leaves quotes and escapes in the pieces. The text
// 'a,b',c gives the two pieces 'a,b' and c.
QStringList SplitValueList(const QString &text) {
  QStringList pieces;
  QString piece;
  bool inQuote = false;
  for (int i = 0; i < text.size(); ++i) {
    const QChar c = text.at(i);
    if (inQuote) {
      piece += c;
      // A backslash takes the next character with it, so an escaped quote does not end the quoted
      // part.
      if (c == QLatin1Char('\\') && i + 1 < text.size()) {
        piece += text.at(++i);
      } else if (c == QLatin1Char('\'')) {
        // A doubled quote stands for a quote inside the value: both characters are kept and the
        // quoted part goes on, so 'it''s' stays one piece.
        if (i + 1 < text.size() && text.at(i + 1) == QLatin1Char('\''))
          piece += text.at(++i);
        else
          inQuote = false;
      }
    } else if (c == QLatin1Char(',')) {
      pieces << piece;
      piece.clear();
    } else {
      if (c == QLatin1Char('\''))
        inQuote = true;
      piece += c;
    }
  }
  // Empty text gives no pieces, but a trailing comma gives a last empty one: "a," becomes a and an
  // empty piece.
  if (!piece.isEmpty() || !pieces.isEmpty())
    pieces << piece;
  return pieces;
}

// A piece that does not start with a quote is returned unchanged. For 'it''s' the outer quotes go
// first, then the doubled one is halved, giving it's; in the other order an empty '' would be
// misread.
QString UnquoteValue(const QString &piece) {
  if (!piece.startsWith(QLatin1Char('\'')))
    return piece;
  QString body = piece.mid(1);
  if (body.endsWith(QLatin1Char('\'')))
    body.chop(1);
  return body.replace(QStringLiteral("''"), QStringLiteral("'"));
}

QString QuoteValue(const QString &value) {
  QString body = value;
  return QLatin1Char('\'') + body.replace(QStringLiteral("'"), QStringLiteral("''")) +
         QLatin1Char('\'');
}

QStringList ValuesToRows(const QString &text, bool quoted) {
  QStringList rows = SplitValueList(text);
  if (quoted)
    for (QString &row : rows)
      row = UnquoteValue(row);
  return rows;
}

// Unquoted rows are joined as they are, so a comma inside a row will split it when the text is
// read again; quoting prevents that.
QString RowsToValues(const QStringList &rows, bool quoted) {
  if (!quoted)
    return rows.join(QLatin1Char(','));
  QStringList items;
  for (const QString &row : rows)
    items << QuoteValue(row);
  return items.join(QLatin1Char(','));
}

TValuesFrame::TValuesFrame(QWidget *parent) : TLocalizedFrame(parent) {
  setObjectName(QStringLiteral("ValuesFrame"));
  auto *grid = new QGridLayout(this);
  FpaValue = new QWidget(this);
  auto *valueLine = new QHBoxLayout(FpaValue);
  valueLine->setContentsMargins(0, 0, 0, 0);
  valueLine->setSpacing(2);
  FlaValue = new QLabel(QStringLiteral("Value"), FpaValue);
  FlaValue->setObjectName(QStringLiteral("laValue"));
  valueLine->addWidget(FlaValue);
  grid->addWidget(FpaValue, 0, 0);
  FtlValues = new TTreeList(this);
  FtlValues->setObjectName(QStringLiteral("tlValues"));
  FtlValues->CreateColumn(QStringLiteral("Values"))->setObjectName(QStringLiteral("tlValuesValue"));
  FtlValues->SetImages(SharedMenuImages());
  FtlValues->SetDragMode(tdmAutomatic);
  FtlValues->setSortingEnabled(false);
  grid->addWidget(FtlValues, 1, 0);
  auto *buttons = new QVBoxLayout;
  // Makes an action and a button that share a caption. The click triggers the action, and the
  // button follows the action's enabled state, so only the action needs updating elsewhere.
  auto make = [this, buttons](const QString &caption, const QString &name, QAction *&action,
                              QPushButton *&button, void (TValuesFrame::*run)()) {
    action = new QAction(caption, this);
    action->setObjectName(QLatin1Char('a') + name);
    connect(action, &QAction::triggered, this, run);
    button = new QPushButton(caption, this);
    button->setObjectName(QStringLiteral("bu") + name);
    // The list keeps the focus that Replace and Remove need.
    button->setFocusPolicy(Qt::NoFocus);
    connect(button, &QPushButton::clicked, action, &QAction::trigger);
    connect(action, &QAction::changed, button,
            [action, button] { button->setEnabled(action->isEnabled()); });
    buttons->addWidget(button);
  };
  make(QStringLiteral("&Add"), QStringLiteral("Add"), FaAdd, FbuAdd, &TValuesFrame::aAddExecute);
  make(QStringLiteral("&Replace"), QStringLiteral("Replace"), FaReplace, FbuReplace,
       &TValuesFrame::aReplaceExecute);
  make(QStringLiteral("Re&move"), QStringLiteral("Remove"), FaRemove, FbuRemove,
       &TValuesFrame::aRemoveExecute);
  buttons->addSpacing(12);
  make(QStringLiteral("&Up"), QStringLiteral("Up"), FaUp, FbuUp, &TValuesFrame::aUpExecute);
  make(QStringLiteral("&Down"), QStringLiteral("Down"), FaDown, FbuDown,
       &TValuesFrame::aDownExecute);
  buttons->addStretch(1);
  grid->addLayout(buttons, 1, 1);
  grid->setColumnStretch(0, 1);
  grid->setRowStretch(1, 1);

  // Moving to another row loads its text into the input, ready for Replace. Add, Remove and
  // MoveRow set fAdding to keep the input from being overwritten.
  FtlValues->OnFocusedNodeChanged = [this](TTreeListNode *, TTreeListNode *focused) {
    if (!fAdding && focused)
      SetCurrentValue(focused->Text());
    UpdateActions();
  };
  FtlValues->OnDragOver = [this](TTreeList *source, TTreeListNode *target, const QPoint &,
                                 bool &accept) {
    // Only a drag within this list is accepted, and not onto the focused row, which is the one
    // taken as dragged.
    accept = source == FtlValues && target && target != FtlValues->FocusedNode();
  };
  FtlValues->OnDragDrop = [this](TTreeList *, TTreeListNode *target, const QPoint &) {
    TTreeListNode *dragged = FtlValues->FocusedNode();
    if (!dragged || !target || dragged == target)
      return;
    // Dropped above: before the target; dropped below: after it.
    MoveRow(dragged->Index(), target->Index());
  };
  FtlValues->installEventFilter(this);
  // Comes after the list and the actions are made, because building the control connects to FaAdd
  // and runs UpdateActions, which uses them all.
  SetValuesType(vtString);
  FValuesType = vtString;
  UpdateActions();
}

QString TValuesFrame::LabelCaption() const {
  return FlaValue->text();
}

void TValuesFrame::SetLabelCaption(const QString &value) {
  FlaValue->setText(value);
}

QString TValuesFrame::ColumnCaption() const {
  return FtlValues->Columns(0)->Caption();
}

void TValuesFrame::SetColumnCaption(const QString &value) {
  FtlValues->Columns(0)->SetCaption(value);
}

// Replaces the input control with one that suits the type. The same type is skipped only if a
// control already exists, so the first call builds one in any case. The old control is deleted
// along with its content, including the items of an enum box.
void TValuesFrame::SetValuesType(TValuesType value) {
  if (FValueCtrl && value == FValuesType)
    return;
  FValuesType = value;
  delete FValueCtrl;
  QWidget *ctrl = nullptr;
  switch (value) {
  case vtInteger: {
    auto *spin = new QSpinBox(FpaValue);
    spin->setRange(std::numeric_limits<int>::min(), std::numeric_limits<int>::max());
    connect(spin, &QSpinBox::textChanged, this, &TValuesFrame::UpdateActions);
    ctrl = spin;
    break;
  }
  case vtFloat: {
    auto *spin = new QDoubleSpinBox(FpaValue);
    spin->setRange(-1e15, 1e15);
    spin->setDecimals(6);
    connect(spin, &QDoubleSpinBox::textChanged, this, &TValuesFrame::UpdateActions);
    ctrl = spin;
    break;
  }
  case vtDate:
    ctrl = new QDateEdit(FpaValue);
    static_cast<QDateEdit *>(ctrl)->setDisplayFormat(QStringLiteral("yyyy-MM-dd"));
    break;
  case vtDateTime:
    ctrl = new QDateTimeEdit(FpaValue);
    static_cast<QDateTimeEdit *>(ctrl)->setDisplayFormat(QStringLiteral("yyyy-MM-dd hh:mm:ss"));
    break;
  case vtTime:
    ctrl = new QTimeEdit(FpaValue);
    static_cast<QTimeEdit *>(ctrl)->setDisplayFormat(QStringLiteral("hh:mm:ss"));
    break;
  case vtEnum: {
    auto *combo = new QComboBox(FpaValue);
    combo->setEditable(false);
    connect(combo, &QComboBox::currentTextChanged, this, &TValuesFrame::UpdateActions);
    ctrl = combo;
    break;
  }
  default: {
    auto *edit = new QLineEdit(FpaValue);
    connect(edit, &QLineEdit::textChanged, this, &TValuesFrame::UpdateActions);
    // Enter in the text box adds the value, as the Add button does.
    connect(edit, &QLineEdit::returnPressed, FaAdd, &QAction::trigger);
    ctrl = edit;
    break;
  }
  }
  ctrl->setObjectName(QStringLiteral("ValueCtrl"));
  FValueCtrl = ctrl;
  FlaValue->setBuddy(ctrl);
  static_cast<QHBoxLayout *>(FpaValue->layout())->addWidget(ctrl, 1);
  UpdateActions();
}

// The integer box must be tested before QAbstractSpinBox, which is its base class. The date and
// time boxes fall through to that last test and give their text in the display format set in
// SetValuesType.
QString TValuesFrame::CurrentValue() const {
  if (auto *edit = qobject_cast<QLineEdit *>(FValueCtrl))
    return edit->text();
  if (auto *combo = qobject_cast<QComboBox *>(FValueCtrl))
    return combo->currentText();
  // an integer box has no text before it is first shown: its value is the one
  // it shows then
  if (auto *spin = qobject_cast<QSpinBox *>(FValueCtrl))
    return QString::number(spin->value());
  if (auto *spin = qobject_cast<QAbstractSpinBox *>(FValueCtrl))
    return spin->text();
  return QString();
}

// An enum value that is not in the list selects index -1, which leaves the combo box empty. Text
// that is not a number sets a number box to 0.
void TValuesFrame::SetCurrentValue(const QString &value) {
  if (auto *edit = qobject_cast<QLineEdit *>(FValueCtrl))
    edit->setText(value);
  else if (auto *combo = qobject_cast<QComboBox *>(FValueCtrl))
    combo->setCurrentIndex(combo->findText(value));
  else if (auto *spin = qobject_cast<QSpinBox *>(FValueCtrl))
    spin->setValue(value.toInt());
  else if (auto *dspin = qobject_cast<QDoubleSpinBox *>(FValueCtrl))
    dspin->setValue(value.toDouble());
  UpdateActions();
}

QString TValuesFrame::EnumValues() const {
  auto *combo = qobject_cast<QComboBox *>(FValueCtrl);
  if (!combo)
    return QString();
  QStringList items;
  for (int i = 0; i < combo->count(); ++i)
    items << combo->itemText(i);
  return items.join(QLatin1Char(','));
}

// Does nothing unless the current control is a combo box, so the type has to be vtEnum first.
void TValuesFrame::SetEnumValues(const QString &value) {
  auto *combo = qobject_cast<QComboBox *>(FValueCtrl);
  if (!combo)
    return;
  combo->clear();
  combo->addItems(SplitValueList(value));
}

QStringList TValuesFrame::Rows() const {
  QStringList rows;
  for (int i = 0; i < FtlValues->Count(); ++i)
    rows << FtlValues->Items(i)->Text();
  return rows;
}

QString TValuesFrame::Values() const {
  return RowsToValues(Rows(), FQuoted);
}

// Rebuilds all rows from FValues, so changes made in the list since the last fill are dropped.
void TValuesFrame::FillListView() {
  FtlValues->BeginUpdate();
  FtlValues->Clear();
  for (const QString &row : ValuesToRows(FValues, FQuoted)) {
    TTreeListNode *node = FtlValues->Add();
    node->SetText(row);
    node->SetImageIndex(FImageIndex);
  }
  FtlValues->EndUpdate();
  UpdateActions();
}

void TValuesFrame::SetActiveCntrl() {
  if (FValueCtrl && FValueCtrl->isEnabled() && FValueCtrl->focusPolicy() != Qt::NoFocus)
    FValueCtrl->setFocus();
}

// Add needs a non-empty value that no row holds yet, compared with letter case. Replace and Remove
// also need the keyboard focus in the list, while Up and Down need only a focused row with a
// neighbour on that side.
void TValuesFrame::UpdateActions() {
  const QString value = CurrentValue();
  TTreeListNode *focused = FtlValues->FocusedNode();
  const bool listFocused = FtlValues->hasFocus();
  FaAdd->setEnabled(!value.isEmpty() && !Rows().contains(value));
  FaReplace->setEnabled(listFocused && focused && !value.isEmpty() && value != focused->Text());
  FaRemove->setEnabled(listFocused && focused);
  FaUp->setEnabled(focused && focused->Index() > 0);
  FaDown->setEnabled(focused && focused->Index() < FtlValues->Count() - 1);
}

// Replace and Remove depend on the list's focus, so they are updated when it comes or goes. The
// event itself is passed on.
bool TValuesFrame::eventFilter(QObject *watched, QEvent *event) {
  if (watched == FtlValues &&
      (event->type() == QEvent::FocusIn || event->type() == QEvent::FocusOut))
    UpdateActions();
  return TLocalizedFrame::eventFilter(watched, event);
}

// The state is worked out afresh so that the empty and duplicate checks apply to the present
// value. Afterwards the input is emptied and focused, ready for the next value.
void TValuesFrame::aAddExecute() {
  UpdateActions();
  if (!FaAdd->isEnabled())
    return;
  fAdding = true;
  TTreeListNode *node = FtlValues->Add();
  node->SetText(CurrentValue());
  node->SetImageIndex(FImageIndex);
  FtlValues->SetFocusedNode(node);
  fAdding = false;
  SetCurrentValue(QString());
  if (auto *edit = qobject_cast<QLineEdit *>(FValueCtrl))
    edit->clear();
  SetActiveCntrl();
  UpdateActions();
}

void TValuesFrame::aReplaceExecute() {
  if (!FaReplace->isEnabled())
    return;
  FtlValues->FocusedNode()->SetText(CurrentValue());
  UpdateActions();
}

void TValuesFrame::aRemoveExecute() {
  if (!FaRemove->isEnabled())
    return;
  TTreeListNode *node = FtlValues->FocusedNode();
  fAdding = true; // the next focused row must not fill the box
  SetCurrentValue(QString());
  node->Delete();
  fAdding = false;
  UpdateActions();
}

// Moves the texts and not the nodes: each node is rewritten from the reordered list, then the
// focus follows the moved row. With rows A, B, C, moving 0 to 2 gives B, C, A with the focus on A.
// Equal or out-of-range positions change nothing.
void TValuesFrame::MoveRow(int from, int to) {
  QStringList rows = Rows();
  if (from < 0 || from >= rows.size() || to < 0 || to >= rows.size() || from == to)
    return;
  rows.move(from, to);
  fAdding = true;
  FtlValues->BeginUpdate();
  for (int i = 0; i < rows.size(); ++i)
    FtlValues->Items(i)->SetText(rows.at(i));
  FtlValues->EndUpdate();
  FtlValues->SetFocusedNode(FtlValues->Items(to));
  fAdding = false;
  UpdateActions();
}

void TValuesFrame::aUpExecute() {
  if (TTreeListNode *node = FtlValues->FocusedNode(); node && node->Index() > 0)
    MoveRow(node->Index(), node->Index() - 1);
}

// The last row stays put: with three rows, index 2 is not below 2.
void TValuesFrame::aDownExecute() {
  if (TTreeListNode *node = FtlValues->FocusedNode();
      node && node->Index() < FtlValues->Count() - 1)
    MoveRow(node->Index(), node->Index() + 1);
}
