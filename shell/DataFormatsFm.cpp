/*
 * Builds a form of nine labelled text boxes, one for each format or text, and gives access to
 * their contents by name. The constructor creates the boxes and appends them to FEdits, which
 * SetDefaults and the accessors generated at the end then address by the enum's index. The texts
 * live only in the boxes and are passed through unchecked. A new frame shows empty boxes until
 * SetDefaults or a setter fills them.
 */
#include "shell/DataFormatsFm.h"

#include "platform/rtl/SysUtils.h"

#include <QFormLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>

// The separator is inserted as it is given, so a full stop yields "#.###.##0".
QString DefaultIntegerFormat(QChar thousandSeparator) {
  return QStringLiteral("#") + thousandSeparator + QStringLiteral("###") + thousandSeparator +
         QStringLiteral("##0");
}

TDataFormatsFrame::TDataFormatsFrame(QWidget *parent) : TLocalizedFrame(parent) {
  setObjectName(QStringLiteral("DataFormatsFrame"));
  auto *group = new QGroupBox(QStringLiteral(" Data formats "));
  group->setObjectName(QStringLiteral("gbDataFormats"));
  auto *form = new QFormLayout(group);
  // The order here must match the enum efInteger to efNull in the header: a box inserted in only
  // one of the two shifts every later accessor to the wrong field.
  const QList<QPair<QString, QString>> boxes = {
      {QStringLiteral("edIntegerFormat"), QStringLiteral("Integer format")},
      {QStringLiteral("edFloatFormat"), QStringLiteral("Float format")},
      {QStringLiteral("edDateFormat"), QStringLiteral("Date format")},
      {QStringLiteral("edTimeFormat"), QStringLiteral("Time format")},
      {QStringLiteral("edDateTimeFormat"), QStringLiteral("DateTime format")},
      {QStringLiteral("edCurrencyFormat"), QStringLiteral("Currency format")},
      {QStringLiteral("edBooleanTrue"), QStringLiteral("Boolean True")},
      {QStringLiteral("edBooleanFalse"), QStringLiteral("Boolean False")},
      {QStringLiteral("edNullString"), QStringLiteral("Null string")}};
  for (const auto &[name, caption] : boxes) {
    auto *edit = new QLineEdit;
    edit->setObjectName(name);
    auto *label = new QLabel(caption);
    // Dropping the two letters "ed" pairs the names: edDateFormat gets the label laDateFormat.
    label->setObjectName(QStringLiteral("la") + name.mid(2));
    label->setBuddy(edit);
    form->addRow(label, edit);
    FEdits.append(edit);
  }
  auto *layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->addWidget(group);
  layout->addStretch(1);
}

// Overwrites all nine boxes, so whatever was typed or set before is lost. Float and currency have
// no default here and become empty.
void TDataFormatsFrame::SetDefaults() {
  const TFormatSettings &fs = FormatSettings;
  FEdits[efInteger]->setText(DefaultIntegerFormat(fs.ThousandSeparator));
  FEdits[efFloat]->clear();
  FEdits[efDate]->setText(fs.ShortDateFormat);
  FEdits[efTime]->setText(fs.ShortTimeFormat);
  FEdits[efDateTime]->setText(fs.ShortDateFormat + QLatin1Char(' ') + fs.ShortTimeFormat);
  FEdits[efCurrency]->clear();
  FEdits[efTrue]->setText(QStringLiteral("true"));
  FEdits[efFalse]->setText(QStringLiteral("false"));
  FEdits[efNull]->setText(QStringLiteral("null"));
}

// Expands to a getter and a setter for one box: sDateFormat with efDate gives sDateFormat() and
// SetsDateFormat(). The names must match the header's declarations, and FEdits must already be
// filled.
#define TESSALY_FORMAT_BOX(Name, Index)                                                            \
  QString TDataFormatsFrame::Name() const {                                                        \
    return FEdits[Index]->text();                                                                  \
  }                                                                                                \
  void TDataFormatsFrame::Set##Name(const QString &value) {                                        \
    FEdits[Index]->setText(value);                                                                 \
  }

TESSALY_FORMAT_BOX(sIntegerFormat, efInteger)
TESSALY_FORMAT_BOX(sFloatFormat, efFloat)
TESSALY_FORMAT_BOX(sDateFormat, efDate)
TESSALY_FORMAT_BOX(sTimeFormat, efTime)
TESSALY_FORMAT_BOX(sDateTimeFormat, efDateTime)
TESSALY_FORMAT_BOX(sCurrencyFormat, efCurrency)
TESSALY_FORMAT_BOX(sBooleanTrue, efTrue)
TESSALY_FORMAT_BOX(sBooleanFalse, efFalse)
TESSALY_FORMAT_BOX(sNullString, efNull)

#undef TESSALY_FORMAT_BOX
