#include "frames/BaseInputParamsFm.h"

#include "appcore/BaseAppSettings.h"
#include "foundation/core/AppSettingsClasses.h"
#include "foundation/localization/MessageStrings.h"
#include "frames/DateTimeEditFm.h"

#include <QCheckBox>
#include <QDateTime>
#include <QDoubleValidator>
#include <QFrame>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QScrollArea>
#include <QScrollBar>
#include <QVBoxLayout>
#include <QWheelEvent>

#include <cmath>

namespace {

const QDate DayZero(1899, 12, 30);

// A parameter's date-time value as days since the day zero; false when it
// holds none.
bool ToDays(const QVariant &Value, TDateTime &Days) {
  QDateTime moment;
  switch (Value.typeId()) {
  case QMetaType::QDateTime:
    moment = Value.toDateTime();
    break;
  case QMetaType::QDate:
    moment = QDateTime(Value.toDate(), QTime(0, 0));
    break;
  case QMetaType::QTime:
    moment = QDateTime(DayZero, Value.toTime());
    break;
  case QMetaType::Double:
    Days = Value.toDouble();
    return true;
  default:
    moment = QDateTime::fromString(Value.toString(), Qt::ISODate);
    break;
  }
  if (!moment.isValid())
    return false;
  Days = double(DayZero.daysTo(moment.date())) + moment.time().msecsSinceStartOfDay() / 86400000.0;
  return true;
}

QDateTime FromDays(TDateTime Days) {
  const double whole = std::floor(Days);
  const int msecs = int(std::lround((Days - whole) * 86400000.0)) % 86400000;
  return QDateTime(DayZero.addDays(qint64(whole)), QTime::fromMSecsSinceStartOfDay(msecs));
}

bool IsNumericType(TFieldType Type) {
  switch (Type) {
  case ftSmallint:
  case ftInteger:
  case ftWord:
  case ftFloat:
  case ftCurrency:
  case ftBCD:
  case ftAutoInc:
  case ftLargeint:
    return true;
  default:
    return false;
  }
}

// The numeric editors: a line edit that takes numbers in the locale's form.
class TCalcEdit : public QLineEdit {
public:
  explicit TCalcEdit(QWidget *Parent) : QLineEdit(Parent) {
    auto *validator = new QDoubleValidator(this);
    validator->setNotation(QDoubleValidator::StandardNotation);
    setValidator(validator);
  }
};

} // namespace

bool IsEmptyParamValue(const QVariant &Value) {
  return !Value.isValid() || Value.isNull() ||
         (Value.typeId() == QMetaType::QString && Value.toString().isEmpty());
}

TBaseInputParamsFrame::TBaseInputParamsFrame(QWidget *Parent)
    : TLocalizedFrame(Parent), FpaClient(new QWidget(this)), FScrollBox(new QScrollArea(FpaClient)),
      FpaControls(new QWidget), FGrid(new QGridLayout(FpaControls)) {
  setObjectName(QStringLiteral("BaseInputParamsFrame"));
  FpaClient->setObjectName(QStringLiteral("paClient"));
  FScrollBox->setObjectName(QStringLiteral("ScrollBox"));
  FpaControls->setObjectName(QStringLiteral("paControls"));
  auto *outer = new QVBoxLayout(this);
  outer->setContentsMargins(0, 0, 0, 0);
  outer->addWidget(FpaClient);
  auto *client = new QVBoxLayout(FpaClient);
  client->setContentsMargins(0, 0, 0, 0);
  client->addWidget(FScrollBox);
  FScrollBox->setWidgetResizable(true);
  FScrollBox->setFrameShape(QFrame::NoFrame);
  FScrollBox->setWidget(FpaControls);
  FGrid->setContentsMargins(5, 7, 4, 7);
  FGrid->setHorizontalSpacing(10);
  FGrid->setVerticalSpacing(4);
  FGrid->setColumnStretch(2, 1);
  FGrid->setAlignment(Qt::AlignTop);
}

void TBaseInputParamsFrame::ClearRows() {
  while (QLayoutItem *item = FGrid->takeAt(0)) {
    delete item->widget();
    delete item;
  }
  FLabels.clear();
  FEditors.clear();
  FNullBoxes.clear();
}

void TBaseInputParamsFrame::CreateParamsControls() {
  ClearRows();
  if (const TBaseAppSettings *settings = GetAppSettings()) {
    const TAppFonts *fonts = settings->Fonts();
    if (!fonts->SysFontName().isEmpty()) {
      QFont font(fonts->SysFontName());
      font.setPointSize(fonts->SysFontSize());
      setFont(font);
    }
  }
  const QFontMetrics metrics(FpaClient->font());
  int widest = 0;
  const int count = GetParamCount();
  for (int i = 0; i < count; ++i)
    widest = std::max(widest, metrics.horizontalAdvance(GetParamName(i)));
  FOffsetX = widest + 10;
  int row = 0;
  for (int i = 0; i < count; ++i) {
    if (!GetIsInputParam(i))
      continue;
    QString caption = GetParamName(i);
    const QString type = GetParamTypeAsString(i);
    if (ShowParamsType && !type.isEmpty())
      caption += QStringLiteral("\n (") + type + u')';
    AddParamLabel(i, caption, row);
    const QVariant value = GetParamValue(i);
    QWidget *editor = CreateEditor(i, value);
    FGrid->addWidget(editor, row, 2, Qt::AlignVCenter);
    FEditors << editor;
    QCheckBox *box = AddNullCheckBox(i, editor, row);
    // A parameter without a value starts as NULL (a date-time one holds now
    // already); the user unticks the box to type one.
    box->setChecked(IsEmptyParamValue(GetParamValue(i)));
    editor->setEnabled(!box->isChecked());
    auto *line = new QFrame(FpaControls);
    line->setFrameShape(QFrame::HLine);
    line->setFrameShadow(QFrame::Sunken);
    FGrid->addWidget(line, row + 1, 0, 1, 3);
    row += 2;
  }
  QFont plain = font();
  plain.setBold(false);
  setFont(plain);
  // The first row takes the focus: its editor, or its Null box while that
  // keeps the editor disabled.
  if (!FEditors.isEmpty())
    setFocusProxy(FEditors.first()->isEnabled() ? FEditors.first() : FNullBoxes.first());
}

QLabel *TBaseInputParamsFrame::AddParamLabel(int Index, const QString &Text, int Row) {
  auto *label = new QLabel(Text, FpaControls);
  label->setObjectName(QStringLiteral("laParam%1").arg(Index));
  label->setProperty("ParamIndex", Index);
  label->setMinimumWidth(FOffsetX);
  label->setTextFormat(Qt::PlainText);
  FGrid->addWidget(label, Row, 0, Qt::AlignLeft | Qt::AlignVCenter);
  FLabels << label;
  return label;
}

QCheckBox *TBaseInputParamsFrame::AddNullCheckBox(int Index, QWidget *Editor, int Row) {
  auto *box =
      new QCheckBox(GetMessageString(QStringLiteral("sNull"), QStringLiteral("Null")), FpaControls);
  box->setObjectName(QStringLiteral("chNull%1").arg(Index));
  box->setProperty("ParamIndex", Index);
  FGrid->addWidget(box, Row, 1, Qt::AlignVCenter);
  FNullBoxes << box;
  box->setProperty("Editor", QVariant::fromValue(static_cast<QObject *>(Editor)));
  connect(box, &QCheckBox::toggled, this, [this, box] { CheckBoxChange(box); });
  return box;
}

QWidget *TBaseInputParamsFrame::CreateEditor(int Index, const QVariant &Value) {
  const TFieldType type = GetParamDataType(Index);
  const bool empty = IsEmptyParamValue(Value);
  QWidget *editor = nullptr;
  if (IsNumericType(type)) {
    auto *edit = new TCalcEdit(FpaControls);
    bool ok = false;
    const double number = empty ? 0 : Value.toDouble(&ok);
    if (!empty && ok)
      edit->setText(QLocale().toString(number, 'g', 15));
    connect(edit, &QLineEdit::textChanged, this, [this, edit] { EditControlChange(edit); });
    editor = edit;
  } else if (type == ftBoolean) {
    auto *box = new QCheckBox(FpaControls);
    box->setChecked(!empty && Value.toBool());
    connect(box, &QCheckBox::toggled, this, [this, box] { EditControlChange(box); });
    editor = box;
  } else if (type == ftDate || type == ftTime || type == ftDateTime) {
    auto *frame = CreateFrame<TDateTimeFrame>(FpaControls, type == ftDate   ? vkDate
                                                           : type == ftTime ? vkTime
                                                                            : vkDateTime);
    frame->setObjectName(QStringLiteral("dte%1").arg(Index));
    TDateTime days = 0;
    if (empty || !ToDays(Value, days)) {
      // No value yet: the parameter takes the moment now.
      const QDateTime now = QDateTime::currentDateTime();
      SetParamValue(Index, now);
      ToDays(now, days);
    }
    frame->SetDateTime(days);
    frame->OnChange = [this, frame](QObject *) { EditControlChange(frame); };
    editor = frame;
  } else {
    auto *edit = new QLineEdit(FpaControls);
    if (!empty)
      edit->setText(Value.toString());
    connect(edit, &QLineEdit::textChanged, this, [this, edit] { EditControlChange(edit); });
    editor = edit;
  }
  if (editor->objectName().isEmpty())
    editor->setObjectName(QStringLiteral("edParam%1").arg(Index));
  editor->setProperty("ParamIndex", Index);
  editor->installEventFilter(this);
  return editor;
}

void TBaseInputParamsFrame::CheckBoxChange(QCheckBox *Box) {
  const int row = int(FNullBoxes.indexOf(Box));
  if (row < 0)
    return;
  if (!FLockNull)
    FEditors[row]->setEnabled(!Box->isChecked());
  if (OnChange)
    OnChange(Box);
}

void TBaseInputParamsFrame::EditControlChange(QWidget *Editor) {
  const int row = int(FEditors.indexOf(Editor));
  if (row >= 0 && FNullBoxes[row]->isChecked()) {
    // The editor stays enabled: its own change unchecks the box.
    FLockNull = true;
    const QSignalBlocker blocker(FNullBoxes[row]);
    FNullBoxes[row]->setChecked(false);
    FLockNull = false;
  }
  if (OnChange)
    OnChange(Editor);
}

QVariant TBaseInputParamsFrame::EditorValue(QWidget *Editor, const QVariant &Current) const {
  if (auto *frame = qobject_cast<TDateTimeFrame *>(Editor)) {
    if (frame->IsEmpty())
      frame->SetDateTime(0);
    return FromDays(frame->DateTime());
  }
  if (auto *box = qobject_cast<QCheckBox *>(Editor))
    return box->isChecked();
  if (auto *edit = dynamic_cast<TCalcEdit *>(Editor)) {
    if (edit->text().isEmpty())
      edit->setText(QStringLiteral("0"));
    bool ok = false;
    const double number = QLocale().toDouble(edit->text(), &ok);
    return ok ? number : edit->text().toDouble();
  }
  if (auto *edit = qobject_cast<QLineEdit *>(Editor)) {
    QVariant value = edit->text();
    if (!IsEmptyParamValue(Current) && Current.metaType().isValid() &&
        Current.typeId() != QMetaType::QString && value.canConvert(Current.metaType()))
      value.convert(Current.metaType());
    return value;
  }
  return QVariant();
}

void TBaseInputParamsFrame::FillParams() {
  for (int row = 0; row < FEditors.size(); ++row) {
    QWidget *editor = FEditors[row];
    const int index = editor->property("ParamIndex").toInt();
    const QVariant current = GetParamValue(index);
    SetParamValue(index, FNullBoxes[row]->isChecked() ? QVariant() : EditorValue(editor, current));
  }
}

void TBaseInputParamsFrame::HandleMouseWheel(int Delta) {
  QScrollBar *bar = FScrollBox->verticalScrollBar();
  bar->setValue(bar->value() - Delta);
}

bool TBaseInputParamsFrame::eventFilter(QObject *Watched, QEvent *Event) {
  if (Event->type() == QEvent::Wheel && FEditors.contains(qobject_cast<QWidget *>(Watched))) {
    HandleMouseWheel(static_cast<QWheelEvent *>(Event)->angleDelta().y());
    return true;
  }
  return TLocalizedFrame::eventFilter(Watched, Event);
}
