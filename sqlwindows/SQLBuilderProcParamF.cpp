/*
 * Puts one parameter item into a modal dialog and writes the result back when it closes with OK.
 * EditProcParameter builds the form, LoadParameterItem sets the two boxes and has CreateEditor
 * make a widget for the data type, and PutEditorValue fills it. No editor kind is stored: later
 * steps find the widget's class with qobject_cast, so the order of those tests matters where one
 * class derives from another. FFilling is raised while code changes the widgets, so that their
 * signals are not taken for the user's edits.
 */
#include "sqlwindows/SQLBuilderProcParamF.h"

#include "querybuilder/components/QBTable.h"

#include "foundation/forms/krDialogs.h"
#include "foundation/localization/MessageStrings.h"
#include "platform/db/DB.h"
#include "shell/OkCancelFr.h"

#include <QCheckBox>
#include <QDateTimeEdit>
#include <QDoubleSpinBox>
#include <QDoubleValidator>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QSpinBox>
#include <QVBoxLayout>

#include <limits>
#include <memory>

namespace {

// The first moment an editor can show: it stands for "no value" and is
// shown empty.
const QDate NullDate(100, 1, 1);

// The widget families CreateEditor can build; ekCalc and ekText both become a QLineEdit and differ
// by the validator.
enum TEditorKind { ekSpin, ekCheck, ekCalc, ekCurrency, ekDate, ekTime, ekDateTime, ekText };

TEditorKind EditorKindOf(int DataType) {
  switch (TFieldType(DataType)) {
  case ftSmallint:
  case ftInteger:
  case ftWord:
  case ftAutoInc:
  case ftLargeint:
    return ekSpin;
  case ftBoolean:
    return ekCheck;
  case ftFloat:
  case ftBCD:
    return ekCalc;
  case ftCurrency:
    return ekCurrency;
  case ftDate:
    return ekDate;
  case ftTime:
    return ekTime;
  case ftDateTime:
  case ftTimeStamp:
    return ekDateTime;
  default:
    return ekText;
  }
}

} // namespace

// Leaves grid cell (1, 1) free for the editor, which CreateEditor puts in. The label laValue has
// to exist before that call, as it is looked up by name there.
TfmSQLBuilderProcParam::TfmSQLBuilderProcParam(QWidget *Owner) : TfmDialog(Owner) {
  setObjectName(QStringLiteral("fmSQLBuilderProcParam"));
  setWindowTitle(
      GetMessageString(QStringLiteral("sEditParameterValue"), QStringLiteral("Edit parameter value")));
  auto *layout = new QVBoxLayout(this);
  FpaEditor = new QWidget(this);
  FpaEditor->setObjectName(QStringLiteral("paParam"));
  auto *grid = new QGridLayout(FpaEditor);
  auto *name = new QLabel(GetMessageString(QStringLiteral("sNameColon"), QStringLiteral("Name:")));
  FlaName = new QLabel;
  FlaName->setObjectName(QStringLiteral("laName"));
  auto *value = new QLabel(GetMessageString(QStringLiteral("sValueColon"), QStringLiteral("&Value:")));
  value->setObjectName(QStringLiteral("laValue"));
  grid->addWidget(name, 0, 0);
  grid->addWidget(FlaName, 0, 1);
  grid->addWidget(value, 1, 0);
  grid->setColumnMinimumWidth(1, 290);
  grid->setColumnStretch(1, 1);
  FcbUndefined =
      new QCheckBox(GetMessageString(QStringLiteral("sUndefined"), QStringLiteral("Undefined")));
  FcbUndefined->setObjectName(QStringLiteral("cbUndefined"));
  FcbNull = new QCheckBox(GetMessageString(QStringLiteral("sNull"), QStringLiteral("Null")));
  FcbNull->setObjectName(QStringLiteral("cbNull"));
  auto *boxes = new QHBoxLayout;
  boxes->addWidget(FcbUndefined);
  boxes->addWidget(FcbNull);
  boxes->addStretch();
  grid->addLayout(boxes, 2, 1);
  layout->addWidget(FpaEditor);
  auto *buttons = new QHBoxLayout;
  buttons->addStretch();
  buttons->addWidget(CreateFrame<TOkCancelFrame>(this));
  buttons->addStretch();
  layout->addLayout(buttons);
  // Ticking one box clears the other and empties the editor; unticking does nothing here. Without
  // FFilling, emptying a spin box would reach EditPropertiesChange, which would untick the box
  // just ticked.
  connect(FcbUndefined, &QCheckBox::toggled, this, [this](bool on) {
    if (FFilling || !on)
      return;
    FFilling = true;
    FcbNull->setChecked(false);
    SetEditorEmpty();
    FFilling = false;
  });
  connect(FcbNull, &QCheckBox::toggled, this, [this](bool on) {
    if (FFilling || !on)
      return;
    FFilling = true;
    FcbUndefined->setChecked(false);
    SetEditorEmpty();
    FFilling = false;
  });
  CreateEditor(ftString);
}

// Replaces the editor by one for DataType. Signals are connected after range and format are set,
// so that the set-up does not count as an edit.
void TfmSQLBuilderProcParam::CreateEditor(int DataType) {
  delete FEditControl;
  FEditControl = nullptr;
  const auto changed = [this] { EditPropertiesChange(); };
  switch (EditorKindOf(DataType)) {
  case ekSpin: {
    auto *e = new QSpinBox;
    // The lowest number is the empty state.
    e->setRange(std::numeric_limits<int>::min(), std::numeric_limits<int>::max());
    // Qt shows this text in place of the minimum. It is one blank because an empty string would
    // turn the feature off and show the number.
    e->setSpecialValueText(QStringLiteral(" "));
    connect(e, &QSpinBox::valueChanged, this, changed);
    FEditControl = e;
    break;
  }
  case ekCheck: {
    auto *e = new QCheckBox;
    connect(e, &QCheckBox::toggled, this, changed);
    FEditControl = e;
    break;
  }
  case ekCurrency: {
    auto *e = new QDoubleSpinBox;
    e->setDecimals(4);
    e->setRange(-922337203685477.0, 922337203685477.0);
    e->setSpecialValueText(QStringLiteral(" "));
    connect(e, &QDoubleSpinBox::valueChanged, this, changed);
    FEditControl = e;
    break;
  }
  case ekCalc: {
    auto *e = new QLineEdit;
    auto *v = new QDoubleValidator(e);
    v->setNotation(QDoubleValidator::ScientificNotation);
    // The validator is also the mark of a number editor: PutEditorValue and ReadEditorValue test
    // for it to tell this line from a text one.
    e->setValidator(v);
    connect(e, &QLineEdit::textEdited, this, changed);
    FEditControl = e;
    break;
  }
  case ekDate:
  case ekTime:
  case ekDateTime: {
    const TEditorKind kind = EditorKindOf(DataType);
    auto *e = kind == ekDate ? new QDateEdit : kind == ekTime ? new QTimeEdit : new QDateTimeEdit;
    // A time has no spare value to mean empty, so the minimum date and the blank text go to the
    // other two kinds.
    if (kind != ekTime) {
      e->setMinimumDate(NullDate);
      e->setSpecialValueText(QStringLiteral(" "));
      e->setDisplayFormat(kind == ekDate ? QStringLiteral("yyyy-MM-dd")
                                         : QStringLiteral("yyyy-MM-dd HH:mm:ss"));
    } else {
      e->setDisplayFormat(QStringLiteral("HH:mm:ss"));
    }
    e->setCalendarPopup(kind != ekTime);
    connect(e, &QDateTimeEdit::dateTimeChanged, this, changed);
    FEditControl = e;
    break;
  }
  case ekText: {
    auto *e = new QLineEdit;
    connect(e, &QLineEdit::textEdited, this, changed);
    FEditControl = e;
    break;
  }
  }
  FEditControl->setObjectName(QStringLiteral("EditControl"));
  FEditControl->setMinimumWidth(290);
  static_cast<QGridLayout *>(FpaEditor->layout())->addWidget(FEditControl, 1, 1);
  // The buddy takes the focus when the label's shortcut key is pressed, so it has to follow each
  // new editor.
  if (auto *label = FpaEditor->findChild<QLabel *>(QStringLiteral("laValue")))
    label->setBuddy(FEditControl);
}

// Puts the editor in the state EditorEmpty recognises. A check box becomes unticked and a time
// goes to 00:00:00, though neither counts as empty.
void TfmSQLBuilderProcParam::SetEditorEmpty() {
  // The earlier flag is restored rather than cleared, because a caller may already be filling and
  // go on changing widgets afterwards.
  const bool filling = FFilling;
  FFilling = true;
  if (auto *e = qobject_cast<QSpinBox *>(FEditControl))
    e->setValue(e->minimum());
  else if (auto *e = qobject_cast<QDoubleSpinBox *>(FEditControl))
    e->setValue(e->minimum());
  else if (auto *e = qobject_cast<QDateTimeEdit *>(FEditControl))
    e->setDateTime(e->minimumDateTime());
  else if (auto *e = qobject_cast<QLineEdit *>(FEditControl))
    e->clear();
  else if (auto *e = qobject_cast<QCheckBox *>(FEditControl))
    e->setChecked(false);
  FFilling = filling;
}

bool TfmSQLBuilderProcParam::EditorEmpty() const {
  if (auto *e = qobject_cast<QSpinBox *>(FEditControl))
    return e->value() == e->minimum();
  if (auto *e = qobject_cast<QDoubleSpinBox *>(FEditControl))
    return e->value() == e->minimum();
  // Must come before the QDateTimeEdit test, which a QTimeEdit passes too: an emptied time editor
  // at 00:00:00 would otherwise read as no value.
  if (qobject_cast<QTimeEdit *>(FEditControl))
    return false;
  if (auto *e = qobject_cast<QDateTimeEdit *>(FEditControl))
    return e->dateTime() == e->minimumDateTime();
  if (auto *e = qobject_cast<QLineEdit *>(FEditControl))
    return e->text().isEmpty();
  // A check box has no empty state: unticked is the value false.
  return false;
}

void TfmSQLBuilderProcParam::EditPropertiesChange() {
  if (FFilling)
    return;
  FFilling = true;
  FcbUndefined->setChecked(false);
  FcbNull->setChecked(false);
  FFilling = false;
}

// Item must not be null. Its pointer is kept and done writes through it, so it has to outlive the
// dialog.
void TfmSQLBuilderProcParam::LoadParameterItem(TQBListItem *Item) {
  FFilling = true;
  FParam = Item;
  FlaName->setText(Item->Caption());
  FcbUndefined->setChecked(!Item->Checked());
  // Undefined wins over Null: an unchecked item that is also null ticks FcbUndefined alone.
  FcbNull->setChecked(Item->Checked() && Item->IsNull());
  CreateEditor(Item->DataType());
  FFilling = false;
  PutEditorValue(Item->IsNull() ? QVariant() : Item->VarValue());
}

void TfmSQLBuilderProcParam::PutEditorValue(const QVariant &Value) {
  FFilling = true;
  // Starting from the empty state lets null, an empty string and an invalid date simply leave the
  // editor as it is.
  SetEditorEmpty();
  FFilling = true;
  if (Value.isValid() && !Value.isNull() && !(Value.typeId() == QMetaType::QString &&
                                              Value.toString().isEmpty())) {
    const QString text = Value.toString();
    if (auto *e = qobject_cast<QSpinBox *>(FEditControl)) {
      bool ok = false;
      const int n = text.trimmed().toInt(&ok);
      // Text that is no whole number shows 0 and not the empty state: "12" gives 12, "abc" gives
      // 0.
      e->setValue(ok ? n : 0);
    } else if (auto *e = qobject_cast<QDoubleSpinBox *>(FEditControl)) {
      bool ok = false;
      const double d = Value.toDouble(&ok);
      e->setValue(ok ? d : 0);
    } else if (auto *e = qobject_cast<QTimeEdit *>(FEditControl)) {
      e->setTime(Value.typeId() == QMetaType::QTime ? Value.toTime() : Value.toDateTime().time());
    } else if (auto *e = qobject_cast<QDateTimeEdit *>(FEditControl)) {
      const QDateTime dt = Value.typeId() == QMetaType::QDate ? Value.toDate().startOfDay()
                                                               : Value.toDateTime();
      // An invalid date stays empty (null).
      if (dt.isValid())
        e->setDateTime(dt);
    } else if (auto *e = qobject_cast<QCheckBox *>(FEditControl)) {
      const bool number = Value.typeId() == QMetaType::Int || Value.typeId() == QMetaType::LongLong ||
                          Value.typeId() == QMetaType::Bool;
      e->setChecked(number && Value.toInt() == 1);
    } else if (auto *e = qobject_cast<QLineEdit *>(FEditControl)) {
      if (e->validator()) {
        // A number in the locale's format.
        bool ok = false;
        const double d = Value.toDouble(&ok);
        // Written with the locale that ReadEditorValue parses with, so 0.5 shows as "0,5" under a
        // German locale and reads back as 0.5.
        e->setText(ok ? QLocale().toString(d, 'g', 15) : QString());
      } else {
        e->setText(text);
      }
    }
  }
  FFilling = false;
}

QVariant TfmSQLBuilderProcParam::ReadEditorValue() const {
  if (EditorEmpty())
    return QVariant();
  if (auto *e = qobject_cast<QSpinBox *>(FEditControl))
    return e->value();
  if (auto *e = qobject_cast<QDoubleSpinBox *>(FEditControl))
    return e->value();
  // Time and date go before QDateTimeEdit, their base class; tested after it, both would come back
  // as a date with a time.
  if (auto *e = qobject_cast<QTimeEdit *>(FEditControl))
    return e->time();
  if (auto *e = qobject_cast<QDateEdit *>(FEditControl))
    return e->date();
  if (auto *e = qobject_cast<QDateTimeEdit *>(FEditControl))
    return e->dateTime();
  if (auto *e = qobject_cast<QCheckBox *>(FEditControl))
    return e->isChecked();
  if (auto *e = qobject_cast<QLineEdit *>(FEditControl)) {
    if (e->validator()) {
      bool ok = false;
      const double d = QLocale().toDouble(e->text(), &ok);
      // A half-typed number the validator lets through, such as "1e", cannot be converted and
      // gives null.
      return ok ? QVariant(d) : QVariant();
    }
    return e->text();
  }
  return QVariant();
}

void TfmSQLBuilderProcParam::showEvent(QShowEvent *Event) {
  TfmDialog::showEvent(Event);
  QFont bold = FlaName->font();
  bold.setBold(true);
  FlaName->setFont(bold);
  if (FEditControl && FEditControl->isEnabled())
    FEditControl->setFocus();
}

// Accepting and rejecting a dialog both end here, so the item is written in one place, before the
// base class closes the dialog. A result other than mrOk leaves it untouched.
void TfmSQLBuilderProcParam::done(int Result) {
  if (Result == mrOk && FParam) {
    const bool defined = !FcbUndefined->isChecked();
    FParam->UpdateCheck(defined);
    if (defined) {
      FParam->SetIsNull(FcbNull->isChecked());
      // Null discards whatever the editor holds. With neither box ticked, an empty editor stores a
      // null value while the null flag stays off.
      FParam->SetVarValue(FcbNull->isChecked() ? QVariant() : ReadEditorValue());
    } else {
      FParam->SetIsNull(false);
      FParam->SetVarValue(QVariant());
    }
  }
  TfmDialog::done(Result);
}

bool EditProcParameter(TQBListItem *Item, QWidget *Owner) {
  if (!Item)
    return false;
  std::unique_ptr<TfmSQLBuilderProcParam> form(CreateForm<TfmSQLBuilderProcParam>(Owner));
  form->LoadParameterItem(Item);
  return RunModalDialog(form.get()) == mrOk;
}
