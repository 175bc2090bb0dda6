/*
 * Edits the type, size, value list, flags and character set of a routine parameter, and serves as
 * the base of the dialogs for named parameters. SetDatabase fills the type and charset lists, so
 * it comes before SetParam, which selects entries in them. SetParam keeps the caller's pointer and
 * copies the model into the controls; nothing goes back until SaveParam. A change of type or of
 * the charset check box runs ActionListUpdate, which decides what is enabled and whether OK can be
 * pressed.
 */
#include "objecteditors/EditReturnParamF.h"

#include "metadata/MySQLMetaDatabase.h"
#include "objecteditors/RoutineRules.h"
#include "objecteditors/ValuesEditorF.h"
#include "objecteditors/ValuesFm.h"
#include "platform/rtl/Classes.h"
#include "shell/OkCancelFr.h"
#include "sqllang/MySqlSupportedFeatures.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

// A row added without a label has none to find, hence the null check.
void EnableWithLabel(QFormLayout *form, QWidget *field, bool enabled) {
  field->setEnabled(enabled);
  if (QWidget *label = form->labelForField(field))
    label->setEnabled(enabled);
}

// A size or precision box that may stay empty: a parameter without a size
// (-1) shows nothing and writes no size, where 0 would declare TINYINT(0).
class TOptionalSizeBox : public QSpinBox {
public:
  using QSpinBox::QSpinBox;

protected:
  // Together with valueFromText this maps -1 to an empty box and back, so clearing the text yields
  // -1 while typing 0 stays 0.
  QString textFromValue(int value) const override {
    return value < 0 ? QString() : QSpinBox::textFromValue(value);
  }
  int valueFromText(const QString &text) const override {
    return text.trimmed().isEmpty() ? -1 : QSpinBox::valueFromText(text);
  }
  // Empty text has to be Acceptable, or the spin box would not take it as a finished entry. The
  // minus sign is refused because -1 is meant to appear as an empty box, never as typed digits.
  QValidator::State validate(QString &text, int &pos) const override {
    if (text.trimmed().isEmpty())
      return QValidator::Acceptable;
    if (text.contains(QLatin1Char('-')))
      return QValidator::Invalid;
    return QSpinBox::validate(text, pos);
  }
};

} // namespace

TfmEditReturnParam::TfmEditReturnParam(QWidget *owner) : TfmDialog(owner) {
  setObjectName(QStringLiteral("fmEditReturnParam"));
  setWindowTitle(QStringLiteral("Edit parameter RETURNS "));
  auto *paParams = new QWidget(this);
  paParams->setObjectName(QStringLiteral("paParams"));
  FForm = new QFormLayout(paParams);
  FcbDataType = new QComboBox(paParams);
  FcbDataType->setObjectName(QStringLiteral("cbDataType"));
  FcbDataType->setPlaceholderText(QStringLiteral("Choose a data type"));
  FseDatasize = new TOptionalSizeBox(paParams);
  FseDatasize->setObjectName(QStringLiteral("seDatasize"));
  FseDataPrec = new TOptionalSizeBox(paParams);
  FseDataPrec->setObjectName(QStringLiteral("seDataPrec"));
  for (QSpinBox *box : {FseDatasize, FseDataPrec}) {
    // The lower bound must be -1, since a spin box clamps to its range and could not hold the "no
    // size" value otherwise.
    box->setRange(-1, 2147483647);
    box->setValue(1);
  }
  FpaValues = new QWidget(paParams);
  FpaValues->setObjectName(QStringLiteral("paValues"));
  auto *values = new QHBoxLayout(FpaValues);
  values->setContentsMargins(0, 0, 0, 0);
  values->setSpacing(2);
  FedValues = new QLineEdit(FpaValues);
  FedValues->setObjectName(QStringLiteral("edValues"));
  FbuValues = new QToolButton(FpaValues);
  FbuValues->setObjectName(QStringLiteral("buValues"));
  FbuValues->setText(QStringLiteral("..."));
  FbuValues->setToolTip(QStringLiteral("Values List"));
  values->addWidget(FedValues, 1);
  values->addWidget(FbuValues);
  connect(FbuValues, &QToolButton::clicked, this, &TfmEditReturnParam::buValuesClick);
  FForm->addRow(QStringLiteral("Data type"), FcbDataType);
  FForm->addRow(QStringLiteral("Data size"), FseDatasize);
  FForm->addRow(QStringLiteral("Data precision"), FseDataPrec);
  FForm->addRow(QStringLiteral("Enum values"), FpaValues);

  FgbFlages = new QGroupBox(QStringLiteral(" Parameter Flags "), paParams);
  FgbFlages->setObjectName(QStringLiteral("gbFlages"));
  FchUnsigned = new QCheckBox(QStringLiteral("Unsigned"), FgbFlages);
  FchUnsigned->setObjectName(QStringLiteral("chUnsigned"));
  FchZerofill = new QCheckBox(QStringLiteral("Zerofill"), FgbFlages);
  FchZerofill->setObjectName(QStringLiteral("chZerofill"));
  auto *flags = new QHBoxLayout(FgbFlages);
  flags->addWidget(FchUnsigned);
  flags->addWidget(FchZerofill);
  flags->addStretch();

  FgbCharSet = new QGroupBox(QStringLiteral(" Parameter Charset "), paParams);
  FgbCharSet->setObjectName(QStringLiteral("gbCharSet"));
  FcbUseDBCharset = new QCheckBox(QStringLiteral("Use database charset"), FgbCharSet);
  FcbUseDBCharset->setObjectName(QStringLiteral("cbUseDBCharset"));
  FcbCharSet = new QComboBox(FgbCharSet);
  FcbCharSet->setObjectName(QStringLiteral("cbCharSet"));
  auto *charsetForm = new QFormLayout(FgbCharSet);
  charsetForm->addRow(FcbUseDBCharset);
  charsetForm->addRow(QStringLiteral("&Character set"), FcbCharSet);

  FOkCancel = CreateFrame<TOkCancelFrame>(this);
  auto *buttons = new QHBoxLayout;
  buttons->addStretch();
  buttons->addWidget(FOkCancel);
  auto *layout = new QVBoxLayout(this);
  layout->addWidget(paParams);
  layout->addWidget(FgbFlages);
  layout->addWidget(FgbCharSet);
  layout->addStretch();
  layout->addLayout(buttons);

  // The lambda makes a virtual call, so in a derived dialog these signals reach its own
  // ActionListUpdate with its extra conditions for OK.
  connect(FcbDataType, &QComboBox::currentIndexChanged, this, [this] { ActionListUpdate(); });
  connect(FcbUseDBCharset, &QCheckBox::toggled, this, [this] { ActionListUpdate(); });
  FcbDataType->setFocus();
}

// Refills both lists from scratch, so a second call leaves no entries of the former database. With
// a null database they stay empty, no type is selected and OK has nothing to accept.
void TfmEditReturnParam::SetDatabase(TMyDatabase *database) {
  FDatabase = database;
  FcbCharSet->clear();
  FcbDataType->clear();
  if (!database)
    return;
  TStringList charsets;
  try {
    database->Collations().GetCharsetList(&charsets);
  } catch (...) {
    // Without the server's list only the database's own set is offered.
  }
  FcbCharSet->addItems(charsets.ToStringList());
  const QString own = database->DBCharacterSet();
  // The database's own set is added when the list lacks it, which also covers a failed query, so
  // the selection below finds it unless its name is empty.
  if (!own.isEmpty() && FcbCharSet->findText(own) < 0)
    FcbCharSet->addItem(own);
  FcbCharSet->setCurrentIndex(FcbCharSet->findText(own));
  FcbUseDBCharset->setChecked(true);
  if (const TMySqlSupportedFeaturesPtr features = database->SupportedFeatures())
    for (TMyFieldType type : SupportedParamTypes(*features))
      FcbDataType->addItem(TMyField::GetFieldTypeAsString(type), int(type));
  FcbDataType->setCurrentIndex(0);
  // Called directly because the signals fire only on a change: a check box that was already
  // checked emits nothing.
  ActionListUpdate();
}

bool TfmEditReturnParam::HasType() const {
  return FcbDataType->currentIndex() >= 0;
}

// With nothing selected the item data is invalid, and the result is myftUnknown rather than the
// type that happens to be number 0.
TMyFieldType TfmEditReturnParam::SelectedType() const {
  const QVariant data = FcbDataType->currentData();
  return data.isValid() ? TMyFieldType(data.toInt()) : myftUnknown;
}

void TfmEditReturnParam::SetParam(TMyBaseParameter *param) {
  FParam = param;
  if (!param)
    return;
  // A parameter of the routine whose type the list does not offer (one the
  // model cannot hold, such as INET6 or ROW) shows none, and OK waits for
  // one to be chosen: the first item would have replaced the type unseen.
  const int typeIndex = FcbDataType->findData(int(param->DataType));
  // For a type not in the list findData gives -1. An existing parameter then shows no type, while
  // a new one keeps the entry already selected, normally the first.
  if (typeIndex >= 0 || !IsNewParam())
    FcbDataType->setCurrentIndex(typeIndex);
  // Anything below -1 is folded into -1 and shows as empty; a size of 10 passes unchanged.
  FseDatasize->setValue(std::max(param->DataSize, -1));
  FseDataPrec->setValue(std::max(param->DataPrec, -1));
  FedValues->setText(ValueListForDisplay(param->DataEnum));
  FchUnsigned->setChecked(param->Flags & mypfUnsigned);
  FchZerofill->setChecked(param->Flags & mypfZeroFill);
  const QString own = FDatabase ? FDatabase->DBCharacterSet() : QString();
  // An empty charset and one equal to the database's are shown alike, as the checked box, and
  // SaveParam writes both back as empty.
  if (param->Charset.isEmpty() || param->Charset == own) {
    FcbUseDBCharset->setChecked(true);
  } else {
    FcbUseDBCharset->setChecked(false);
    // A set the list does not offer is added, so that the parameter's own charset can be selected
    // and survives saving.
    if (FcbCharSet->findText(param->Charset) < 0)
      FcbCharSet->addItem(param->Charset);
    FcbCharSet->setCurrentIndex(FcbCharSet->findText(param->Charset));
  }
  ActionListUpdate();
}

void TfmEditReturnParam::SaveParam() {
  if (!FParam)
    return;
  const TMyFieldType type = SelectedType();
  FParam->DataType = type;
  FParam->DataSize = FseDatasize->value();
  FParam->DataPrec = FseDataPrec->value();
  const TMySqlEscapeMode mode = FDatabase ? FDatabase->EscapeMode() : emBackslashEscapes;
  FParam->DataEnum = ValueListForParam(FedValues->text(), mode);
  // The old flags go in along with the two boxes, so the result is worked out from the former
  // value and not from the boxes alone.
  FParam->Flags =
      ParamFlagsAfterEdit(FParam->Flags, type, FchUnsigned->isChecked(), FchZerofill->isChecked());
  // The former charset is copied before the next statement overwrites it; the collation check
  // below compares the two.
  const QString charset = FParam->Charset;
  FParam->Charset = FcbUseDBCharset->isChecked() || !FcbUseDBCharset->isEnabled()
                        ? QString()
                        : FcbCharSet->currentText();
  // the collation belongs to the character set it came with: kept while
  // that stays, the database's when none is named
  const QString own = FDatabase ? FDatabase->DBCharacterSet() : QString();
  // An empty name stands for the database's set, so both sides are resolved before comparing. With
  // utf8mb4 as the database's set, going from empty to utf8mb4 keeps the collation, while going to
  // latin1 clears it. A type that takes no charset clears it in every case.
  auto effective = [&own](const QString &set) { return set.isEmpty() ? own : set; };
  if (!FcbUseDBCharset->isEnabled() ||
      effective(FParam->Charset).compare(effective(charset), Qt::CaseInsensitive) != 0)
    FParam->Collation.clear();
}

void TfmEditReturnParam::ActionListUpdate() {
  TParamTypeAbilities a;
  if (FDatabase && FDatabase->SupportedFeatures())
    a = ParamTypeAbilities(SelectedType(), *FDatabase->SupportedFeatures());
  EnableWithLabel(FForm, FseDatasize, a.Size);
  EnableWithLabel(FForm, FseDataPrec, a.Precision);
  EnableWithLabel(FForm, FpaValues, a.Values);
  FchUnsigned->setEnabled(a.Unsigned);
  FchZerofill->setEnabled(a.ZeroFill);
  FcbUseDBCharset->setEnabled(a.Charset);
  // The cast relies on the constructor having given this group box a QFormLayout.
  auto *charsetForm = static_cast<QFormLayout *>(FgbCharSet->layout());
  // The list is open only when the type takes a charset and the database's own is not chosen.
  EnableWithLabel(charsetForm, FcbCharSet, a.Charset && !FcbUseDBCharset->isChecked());
  // Looks at the type alone; a derived dialog sets the button again after this call to add its own
  // condition.
  FOkCancel->buOK()->setEnabled(HasType());
}

// Takes the list apart, lets the user edit plain items and builds the literals again. For example
// 'a','x,y' goes to the editor as the two items a and x,y, and the comma inside the second does
// not split it.
void TfmEditReturnParam::buValuesClick() {
  const TMySqlEscapeMode mode = FDatabase ? FDatabase->EscapeMode() : emBackslashEscapes;
  // The box holds SQL literals; the list quotes its rows only by doubling
  // single quotes, so each item goes there as it is and comes back escaped.
  const QString shown = RowsToValues(SplitSqlValueList(FedValues->text()), true);
  QString result;
  ShowValuesEditor(shown, QString(), QStringLiteral("Value"), result, 12, true, vtString,
                   QStringLiteral("Values List"), QStringLiteral("Values"));
  QStringList items;
  // Escaping follows the server's mode, or backslash escapes without a database, the same choice
  // SaveParam makes when it reads this box.
  for (const QString &row : ValuesToRows(result, true))
    items << EscapeMySqlString(row, true, mode);
  FedValues->setText(items.join(QLatin1Char(',')));
}
