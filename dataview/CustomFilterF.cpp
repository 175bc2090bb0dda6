/*
 * Lets the user build up to two conditions on one grid column, joined by AND or OR. The
 * constructor makes the fixed controls; Init must follow once, as it fills the operator lists,
 * creates the value editors and shows the conditions the view already has. Each row is an operator
 * box plus either a combo box of the column's values or an editor from the caller's factory, and
 * FValueBoxes tells which. On OK, done reads both rows through ReadCondition and stores the result
 * in FConditions only if both can be read.
 */
#include "dataview/CustomFilterF.h"

#include "dataview/GridRules.h"
#include "foundation/forms/krDialogs.h"
#include "foundation/localization/ControlPackStrings.h"
#include "platform/db/DB.h"
#include "shell/OkCancelFr.h"

#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

namespace {

QString Text(const char *Resource) {
  return ControlPackText(QString::fromLatin1(Resource));
}

} // namespace

TfmCustomFilter::TfmCustomFilter(QWidget *owner)
    : TfmDialog(owner), FGrid(new QGridLayout), FlaColumn(new QLabel(this)),
      FrbAnd(new QRadioButton(this)), FrbOr(new QRadioButton(this)), FlaHints(new QLabel(this)),
      FfrmOkCancel(CreateFrame<TOkCancelFrame>(this)) {
  setObjectName(QStringLiteral("fmCustomFilter"));
  setWindowTitle(Text("FilterDialog.sCF_Capt"));
  auto *title = new QLabel(Text("FilterDialog.sCF_Lbl"), this);
  title->setObjectName(QStringLiteral("laTitle"));
  FlaColumn->setObjectName(QStringLiteral("laColumn"));
  QFont bold = FlaColumn->font();
  bold.setBold(true);
  FlaColumn->setFont(bold);
  FrbAnd->setObjectName(QStringLiteral("rbAnd"));
  FrbOr->setObjectName(QStringLiteral("rbOr"));
  // The ampersand makes the first letter the keyboard shortcut. Both buttons have the dialog as
  // parent, so Qt lets only one be checked at a time.
  FrbAnd->setText(QLatin1Char('&') + Text("Filter.sFB_And").toUpper());
  FrbOr->setText(QLatin1Char('&') + Text("Filter.sFB_Or").toUpper());
  FrbAnd->setChecked(true);
  FlaHints->setObjectName(QStringLiteral("laHints"));
  FlaHints->setText(Text("FilterDialog.sCF_Use") + QStringLiteral(" _ ") +
                    Text("FilterDialog.sCF_Info1") + QLatin1Char('\n') +
                    Text("FilterDialog.sCF_Use") + QStringLiteral(" % ") +
                    Text("FilterDialog.sCF_Info2"));
  for (int row = 0; row < 2; ++row) {
    FOperators[row] = new QComboBox(this);
    FOperators[row]->setObjectName(QStringLiteral("cbOperator%1").arg(row + 1));
    // Also fires when Init adds the first operator, before the row has an editor, which is why
    // UpdateEditors tests Widget.
    connect(FOperators[row], &QComboBox::currentIndexChanged, this, [this] { UpdateEditors(); });
  }
  auto *join = new QHBoxLayout;
  join->addSpacing(24);
  join->addWidget(FrbAnd);
  join->addSpacing(12);
  join->addWidget(FrbOr);
  join->addStretch(1);
  FGrid->addWidget(FOperators[0], 0, 0);
  FGrid->addLayout(join, 1, 0, 1, 2);
  FGrid->addWidget(FOperators[1], 2, 0);
  FGrid->setColumnStretch(1, 1);
  FGrid->setHorizontalSpacing(8);
  auto *layout = new QVBoxLayout(this);
  layout->addWidget(title);
  layout->addWidget(FlaColumn);
  layout->addLayout(FGrid);
  layout->addSpacing(6);
  layout->addWidget(FlaHints);
  layout->addStretch(1);
  layout->addWidget(FfrmOkCancel, 0, Qt::AlignRight);
  // The row closes the dialog; OK passes done, which checks the values.
  FfrmOkCancel->HideHelp();
  resize(460, 240);
}

// The item data holds filter operators and the co codes side by side, so a code may be cast to an
// operator only after the co codes are ruled out. Like and not like are left out unless Like is
// set.
void TfmCustomFilter::AddOperators(QComboBox *Combo, bool Like) {
  const struct {
    const char *resource;
    int code;
  } entries[] = {
      {"Filter.sCF_Equal", foEqual},     {"Filter.sCF_NotEqual", foNotEqual},
      {"Filter.sCF_Less", foLess},       {"Filter.sCF_LessEqual", foLessEqual},
      {"Filter.sCF_Greater", foGreater}, {"Filter.sCF_GreaterEqual", foGreaterEqual},
      {"Filter.sCF_Like", foLike},       {"Filter.sCF_NotLike", foNotLike},
      {"Filter.sCF_Blanks", coBlank},    {"Filter.sCF_NonBlanks", coNonBlank},
  };
  // The empty first entry is current by default and marks the row as unused.
  Combo->addItem(QString(), int(coNone));
  for (const auto &e : entries)
    if (Like || (e.code != foLike && e.code != foNotLike))
      Combo->addItem(Text(e.resource), e.code);
}

void TfmCustomFilter::Init(TDataGridTableView *View, int Item, const TEditorFactory &Editor,
                           const TValueReader &Reader) {
  FView = View;
  FItem = Item;
  FReader = Reader;
  TField *field = View ? View->ItemField(Item) : nullptr;
  FlaColumn->setText(View ? View->ItemCaption(Item) : QString());
  const bool like = GridRules::IsTextFilterType(GridRules::GridFieldType(field));
  FlaHints->setVisible(like);
  FValues = View ? View->ItemValues(Item) : QList<TDataGridItemValue>();
  for (int row = 0; row < 2; ++row) {
    AddOperators(FOperators[row], like);
    TDataGridCustomEditor editor = Editor ? Editor(this) : TDataGridCustomEditor();
    if (!editor.Widget) {
      auto *box = new QComboBox(this);
      box->setEditable(true);
      // Enter on typed text must not add an item: ReadCondition uses the box index as an index
      // into FValues, so both lists have to stay parallel.
      box->setInsertPolicy(QComboBox::NoInsert);
      box->setMaxVisibleItems(16);
      for (const TDataGridItemValue &v : FValues)
        box->addItem(v.Text);
      box->setCurrentIndex(-1);
      box->setEditText(QString());
      FValueBoxes[row] = box;
      // Drops callbacks that came without a widget, so the combo box alone supplies the value.
      editor = TDataGridCustomEditor();
      editor.Widget = box;
    } else if (editor.SetValue) {
      editor.SetValue(QVariant());
    }
    editor.Widget->setObjectName(QStringLiteral("edValue%1").arg(row + 1));
    editor.Widget->setMinimumWidth(200);
    FEditors[row] = editor;
    FGrid->addWidget(editor.Widget, row == 0 ? 0 : 2, 1);
  }
  // The editors are created after the radio buttons, so the default tab order would not follow the
  // rows. Each call links to the one before it.
  setTabOrder(FOperators[0], FEditors[0].Widget);
  setTabOrder(FEditors[0].Widget, FrbAnd);
  setTabOrder(FrbAnd, FrbOr);
  setTabOrder(FrbOr, FOperators[1]);
  setTabOrder(FOperators[1], FEditors[1].Widget);
  const QList<TDataGridFilterCondition> present =
      field && View ? View->Filter().FieldConditions(field->FieldName())
                    : QList<TDataGridFilterCondition>();
  // A column with more than two conditions shows just the first two.
  for (int row = 0; row < 2 && row < present.size(); ++row)
    ShowCondition(row, present[row]);
  // JoinOr on the second condition says how it joins the first; done writes it the same way.
  if (present.size() > 1 && present[1].JoinOr)
    FrbOr->setChecked(true);
  // Needed even if no condition was shown: the signals from filling the lists came before the
  // editors existed, so unused rows would stay enabled.
  UpdateEditors();
  // As high as its rows need: without the hints on like there is no
  // empty band above the buttons.
  resize(width(), sizeHint().height());
  FOperators[0]->setFocus();
}

void TfmCustomFilter::ShowCondition(int Row, const TDataGridFilterCondition &Condition) {
  int code = Condition.Operator;
  // A null value stands for a test on blanks: equal to null shows as blank, and other operators
  // with null as non-blank. ReadCondition makes the reverse step.
  if (Condition.Value.isNull())
    code = Condition.Operator == foEqual ? coBlank : coNonBlank;
  const int index = FOperators[Row]->findData(code);
  // An operator the list does not offer, such as like on a column that is not text, leaves the row
  // unused.
  if (index < 0)
    return;
  FOperators[Row]->setCurrentIndex(index);
  if (Condition.Value.isNull())
    return;
  if (QComboBox *box = FValueBoxes[Row]) {
    int found = -1;
    for (int i = 0; i < FValues.size() && found < 0; ++i)
      if (TDataGridFilter::CompareValues(FValues[i].Value, Condition.Value) == 0)
        found = i;
    // Selecting the item lets ReadCondition return the column's own value again. A like pattern is
    // put in as text even when it equals a listed value.
    if (found >= 0 && Condition.Operator != foLike && Condition.Operator != foNotLike)
      box->setCurrentIndex(found);
    else
      box->setEditText(Condition.Value.toString());
  } else if (FEditors[Row].SetValue) {
    FEditors[Row].SetValue(Condition.Value);
  }
}

void TfmCustomFilter::UpdateEditors() {
  for (int row = 0; row < 2; ++row) {
    const int code = FOperators[row]->currentData().toInt();
    if (FEditors[row].Widget)
      FEditors[row].Widget->setEnabled(code != coNone && code != coBlank && code != coNonBlank);
  }
}

bool TfmCustomFilter::ReadCondition(int Row, TDataGridFilterCondition &Condition, QString &Error) {
  const int code = FOperators[Row]->currentData().toInt();
  TField *field = FView ? FView->ItemField(FItem) : nullptr;
  Condition = TDataGridFilterCondition();
  Condition.FieldName = field ? field->FieldName() : QString();
  // Value stays null here, and together with equal or not equal that expresses the test on blanks.
  if (code == coBlank || code == coNonBlank) {
    Condition.Operator = code == coBlank ? foEqual : foNotEqual;
    Condition.DisplayText = QStringLiteral("NULL");
    return true;
  }
  Condition.Operator = TDataGridFilterOperator(code);
  const bool like = Condition.Operator == foLike || Condition.Operator == foNotLike;
  if (QComboBox *box = FValueBoxes[Row]) {
    const QString text = box->currentText();
    Condition.DisplayText = text;
    // A value chosen from the list is the column's own; a pattern or a
    // typed text is read by the column's kind.
    const int index = box->currentIndex();
    // The index can still point to the chosen item after its text is edited. If "5" is picked and
    // then changed to "57", the texts differ and the value is read from what was typed.
    if (!like && index >= 0 && index < FValues.size() && FValues[index].Text == text) {
      Condition.Value = FValues[index].Value;
      return true;
    }
    if (like || GridRules::IsTextFilterType(GridRules::GridFieldType(field))) {
      Condition.Value = text;
      return true;
    }
    QVariant value;
    // A missing reader, a failed read and a null result all reject the row; the reader's own
    // message is kept if it gave one.
    if (!FReader || !FReader(text, value, Error) || value.isNull()) {
      if (Error.isEmpty())
        Error = Text("FilterDialog.sCF_Invalid");
      return false;
    }
    Condition.Value = value;
    return true;
  }
  const TDataGridCustomEditor &editor = FEditors[Row];
  // The editor's own check comes first and supplies the message; a value that passes it but is
  // null is still refused below.
  if (editor.Validate && !editor.Validate(Error))
    return false;
  const QVariant value = editor.Value ? editor.Value() : QVariant();
  if (!value.isValid() || value.isNull()) {
    Error = Text("FilterDialog.sCF_Invalid");
    return false;
  }
  Condition.Value = value;
  const QString sqlText = GridRules::SqlDateTimeVariantText(value);
  // The SQL date-time text is preferred where there is one, then the field's formatting, then
  // plain conversion if the column has no field.
  Condition.DisplayText =
      !sqlText.isEmpty() ? sqlText : (field ? field->TextOf(value) : value.toString());
  return true;
}

// Results other than OK go straight to the base class and leave FConditions unchanged. OK with
// both rows unused stores an empty list.
void TfmCustomFilter::done(int Result) {
  if (Result == mrOk) {
    QList<TDataGridFilterCondition> conditions;
    for (int row = 0; row < 2; ++row) {
      if (FOperators[row]->currentData().toInt() == coNone)
        continue;
      TDataGridFilterCondition condition;
      QString error;
      if (!ReadCondition(row, condition, error)) {
        // The dialog stays open on the value it cannot read.
        MessageDlgEx(error, mtError, mbOKButton, 0);
        FEditors[row].Widget->setFocus();
        return;
      }
      // The first condition kept never carries OR, so with only the second row filled in, the
      // choice of AND or OR has no effect.
      condition.JoinOr = !conditions.isEmpty() && FrbOr->isChecked();
      conditions << condition;
    }
    // Reached only after both rows were read, so an error in the second row does not leave half a
    // result.
    FConditions = conditions;
  }
  TfmDialog::done(Result);
}
