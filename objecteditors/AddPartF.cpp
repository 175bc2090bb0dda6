/*
 * Collects one partition's name, comment and, for the RANGE and LIST forms, its value. The base
 * constructor lays out the name and the comment, and a derived constructor slots its value row
 * between them through InsertValueRow. An edit of the name or the value runs UpdateOk, which asks
 * the virtual CanAccept whether OK may be pressed. The forms do not write to a partition
 * themselves: the caller puts the value in with SetValue and reads the entries back through the
 * accessors.
 */
#include "objecteditors/AddPartF.h"

#include "foundation/forms/krDialogs.h"
#include "foundation/localization/MessageStrings.h"
#include "metadata/MySQLMetaPartitions.h"
#include "objecteditors/ValuesEditorF.h"
#include "shell/OkCancelFr.h"

#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

TfmAddPart::TfmAddPart(QWidget *owner) : TfmDialog(owner) {
  setObjectName(QStringLiteral("fmAddPart"));
  setWindowTitle(QStringLiteral("Add new partition"));
  AssignHelpContext(5424);
  auto *layout = new QVBoxLayout(this);
  FForm = new QFormLayout;
  FedPartitionName = new QLineEdit(this);
  FedPartitionName->setObjectName(QStringLiteral("edPartitionName"));
  auto *laName = new QLabel(QStringLiteral("Partition name"), this);
  laName->setBuddy(FedPartitionName);
  FForm->addRow(laName, FedPartitionName);
  FmeComment = new QPlainTextEdit(this);
  FmeComment->setObjectName(QStringLiteral("meComment"));
  FmeComment->setTabChangesFocus(true);
  auto *laComment = new QLabel(QStringLiteral("Comment"), this);
  laComment->setBuddy(FmeComment);
  FForm->addRow(laComment, FmeComment);
  layout->addLayout(FForm, 1);
  FfrmOkCancel = CreateFrame<TOkCancelFrame>(this);
  FfrmOkCancel->setObjectName(QStringLiteral("frmOkCancel"));
  FfrmOkCancel->buOK()->setDefault(true);
  layout->addWidget(FfrmOkCancel, 0, Qt::AlignRight);
  connect(FedPartitionName, &QLineEdit::textChanged, this, &TfmAddPart::UpdateOk);
  FedPartitionName->setFocus();
  resize(360, 200);
  // In this constructor the virtual CanAccept still resolves to the base version, so only the name
  // is tested. The derived constructors call UpdateOk again once their own box exists.
  UpdateOk();
}

void TfmAddPart::InsertValueRow(QLabel *label, QWidget *field, QWidget *first, QWidget *last) {
  // Row 0 holds the name and row 1 the comment, so inserting at 1 pushes the comment down to row
  // 2.
  FForm->insertRow(1, label, field);
  // Tab walks the value row where it stands, between the name and the comment.
  setTabOrder(FedPartitionName, first);
  // A row with a single control passes it as both first and last, as the RANGE form does, and then
  // there is nothing to chain inside the row.
  if (last != first)
    setTabOrder(first, last);
  setTabOrder(last, FmeComment);
}

// The title changes whichever value is passed; of the forms here only the LIST one reads the flag.
void TfmAddPart::PrepareForEdit(bool) {
  setWindowTitle(
      GetMessageString(QStringLiteral("sEditPartition"), QStringLiteral("Edit partition")));
}

bool TfmAddPart::CanAccept() const {
  return !FedPartitionName->text().trimmed().isEmpty();
}

void TfmAddPart::UpdateOk() {
  FfrmOkCancel->buOK()->setEnabled(CanAccept());
}

// --- RANGE -------------------------------------------------------------------

TfmRangeAddPart::TfmRangeAddPart(QWidget *owner) : TfmAddPart(owner) {
  setObjectName(QStringLiteral("fmRangeAddPart"));
  FedValue = new QLineEdit(this);
  FedValue->setObjectName(QStringLiteral("edValue"));
  auto *label = new QLabel(QStringLiteral("Partitioning range"), this);
  label->setBuddy(FedValue);
  InsertValueRow(label, FedValue, FedValue, FedValue);
  connect(FedValue, &QLineEdit::textChanged, this, &TfmAddPart::UpdateOk);
  // CanAccept now reaches this class's version, which reads FedValue, so the call has to come
  // after the box is created. The box is still empty, so OK starts disabled.
  UpdateOk();
}

QString TfmRangeAddPart::GetValue() const {
  return FedValue->text();
}

void TfmRangeAddPart::SetValue(const QString &value) {
  FedValue->setText(value);
}

bool TfmRangeAddPart::CanAccept() const {
  return TfmAddPart::CanAccept() && !FedValue->text().trimmed().isEmpty();
}

// --- LIST --------------------------------------------------------------------

TfmListAddPart::TfmListAddPart(QWidget *owner) : TfmAddPart(owner) {
  setObjectName(QStringLiteral("fmListAddPart"));
  auto *row = new QWidget(this);
  auto *rowLayout = new QHBoxLayout(row);
  rowLayout->setContentsMargins(0, 0, 0, 0);
  FedValues = new QLineEdit(row);
  FedValues->setObjectName(QStringLiteral("edValues"));
  // Typing is blocked, so the text comes from code such as SetValue or the button's editor.
  // setText emits textChanged as well, which keeps OK up to date.
  FedValues->setReadOnly(true);
  FbuValues = new QPushButton(QStringLiteral("..."), row);
  FbuValues->setObjectName(QStringLiteral("buValues"));
  FbuValues->setToolTip(QStringLiteral("Partitioning values list"));
  rowLayout->addWidget(FedValues, 1);
  rowLayout->addWidget(FbuValues);
  auto *label = new QLabel(QStringLiteral("Partitioning values"), this);
  label->setBuddy(FbuValues);
  InsertValueRow(label, row, FedValues, FbuValues);
  connect(FbuValues, &QPushButton::clicked, this, &TfmListAddPart::edValuesButtonClick);
  connect(FedValues, &QLineEdit::textChanged, this, &TfmAddPart::UpdateOk);
  UpdateOk();
}

QString TfmListAddPart::GetValue() const {
  return FedValues->text();
}

void TfmListAddPart::SetValue(const QString &value) {
  FedValues->setText(value);
}

void TfmListAddPart::PrepareForEdit(bool editMode) {
  TfmAddPart::PrepareForEdit(editMode);
  // A disabled box still hands its text to CanAccept, so in edit mode SetValue has to supply a
  // non-empty list or OK stays off.
  FedValues->setEnabled(!editMode);
  FbuValues->setEnabled(!editMode);
}

bool TfmListAddPart::CanAccept() const {
  return TfmAddPart::CanAccept() && !FedValues->text().trimmed().isEmpty();
}

void TfmListAddPart::edValuesButtonClick() {
  const QString caption = GetMessageString(QStringLiteral("sValuesListPart"),
                                           QStringLiteral("Partitioning values list"));
  const QString label = GetMessageString(QStringLiteral("sValueName"), QStringLiteral("Value"));
  // Starts as the present list, so if the editor leaves it alone, writing it back below changes
  // nothing.
  QString result = FedValues->text();
  // Unquoted: the values go into VALUES IN (...) as typed. A list by an
  // expression takes whole numbers; a list by columns takes what the columns
  // hold, texts and dates in their quotes among them.
  const bool byColumns = Partitions() && Partitions()->PartitionMethod().contains(
                                             QLatin1String("COLUMNS"), Qt::CaseInsensitive);
  // With the method LIST COLUMNS byColumns is true and the editor gets vtString; with plain LIST,
  // or with no partitions object set, it gets vtInteger.
  ShowValuesEditor(FedValues->text(), QString(), label, result, -1, false,
                   byColumns ? vtString : vtInteger, caption, QStringLiteral("Value"));
  FedValues->setText(result);
}
