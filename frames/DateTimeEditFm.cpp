#include "frames/DateTimeEditFm.h"

#include <QDateTime>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QRegularExpressionValidator>

#include <cmath>

namespace {

const QDate DayZero(1899, 12, 30);
const QString DateFormat = QStringLiteral("yyyy-MM-dd");
const QString TimeFormat = QStringLiteral("HH:mm:ss");

QLineEdit *NewEdit(QWidget *Parent, const QString &Name, const QString &Pattern,
                   const QString &Hint) {
  auto *edit = new QLineEdit(Parent);
  edit->setObjectName(Name);
  edit->setValidator(new QRegularExpressionValidator(QRegularExpression(Pattern), edit));
  edit->setPlaceholderText(Hint);
  return edit;
}

} // namespace

TDateTimeFrame::TDateTimeFrame(QWidget *Parent, TValueKind Kind)
    : TLocalizedFrame(Parent), FKind(Kind),
      FDateEdit(NewEdit(this, QStringLiteral("DateEdit"),
                        QStringLiteral("\\d{0,4}(-\\d{0,2}){0,2}"), QStringLiteral("YYYY-MM-DD"))),
      FTimeEdit(NewEdit(this, QStringLiteral("TimeEdit"),
                        QStringLiteral("\\d{0,2}(:\\d{0,2}){0,2}"), QStringLiteral("hh:mm:ss"))) {
  setObjectName(QStringLiteral("DateTimeFrame"));
  auto *layout = new QHBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->addWidget(FDateEdit, 3);
  layout->addWidget(FTimeEdit, 2);
  FDateEdit->setVisible(Kind != vkTime);
  FTimeEdit->setVisible(Kind != vkDate);
  for (QLineEdit *edit : {FDateEdit, FTimeEdit})
    connect(edit, &QLineEdit::textChanged, this, [this] {
      if (OnChange)
        OnChange(this);
    });
}

TDateTime TDateTimeFrame::Date() const {
  const QDate date = QDate::fromString(FDateEdit->text(), DateFormat);
  return date.isValid() ? double(DayZero.daysTo(date)) : 0;
}

void TDateTimeFrame::SetDate(TDateTime Value) {
  FDateEdit->setText(DayZero.addDays(qint64(std::floor(Value))).toString(DateFormat));
}

TDateTime TDateTimeFrame::Time() const {
  const QTime time = QTime::fromString(FTimeEdit->text(), TimeFormat);
  return time.isValid() ? time.msecsSinceStartOfDay() / 86400000.0 : 0;
}

void TDateTimeFrame::SetTime(TDateTime Value) {
  const int msecs = int(std::lround((Value - std::floor(Value)) * 86400000.0)) % 86400000;
  FTimeEdit->setText(QTime::fromMSecsSinceStartOfDay(msecs).toString(TimeFormat));
}

void TDateTimeFrame::SetDateTime(TDateTime Value) {
  SetDate(Value);
  SetTime(Value);
}

bool TDateTimeFrame::IsEmpty() const {
  return FDateEdit->text().isEmpty() && FTimeEdit->text().isEmpty();
}

void TDateTimeFrame::Clear() {
  FDateEdit->clear();
  FTimeEdit->clear();
}

void TDateTimeFrame::SetEnabled(bool Value) {
  setEnabled(Value);
  FDateEdit->setEnabled(Value);
  FTimeEdit->setEnabled(Value);
}
