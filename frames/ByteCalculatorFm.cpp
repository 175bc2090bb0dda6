/*
 * Shows a byte count as text, either a number or DEFAULT, and offers a pop-up calculator for
 * composing it from four units. OpenCalculator splits the text into the spin boxes, each change
 * there recomputes the result label, and CloseCalculator writes the total back only after OK. The
 * text in the combo is the only stored value: ByteValue parses it on every call. An event filter
 * on the combo restricts typing and swaps DEFAULT with an empty edit as focus comes and goes.
 */
#include "frames/ByteCalculatorFm.h"

#include "frames/controls/cxComboPopupEdit.h"

#include <QComboBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QSpinBox>
#include <QToolButton>
#include <QVBoxLayout>

#include <limits>

QString ByteValueText(int Value) {
  return Value == -1 ? QStringLiteral("DEFAULT") : QString::number(Value);
}

int ByteValueOf(const QString &Text) {
  bool ok = false;
  // Parsed as 64 bits so that a number too large for int is recognised and not wrapped: 2147483647
  // is returned as it is, 2147483648 gives -1.
  const qint64 value = Text.trimmed().toLongLong(&ok);
  if (!ok || value < std::numeric_limits<int>::min() || value > std::numeric_limits<int>::max())
    return -1;
  return int(value);
}

bool SplitBytes(const QString &Text, TByteParts &Parts) {
  qint64 value = 0;
  const QString text = Text.trimmed();
  if (!text.isEmpty() && text.compare(u"DEFAULT", Qt::CaseInsensitive) != 0) {
    bool ok = false;
    value = text.toLongLong(&ok);
    // On failure Parts is left as the caller passed it.
    if (!ok || value < 0)
      return false;
  }
  // Each unit is 1024 of the next smaller one, so the masks cut off the larger units and the
  // shifts drop the smaller. 1073742849 gives 1 gigabyte, 0 megabytes, 1 kilobyte and 1 byte.
  Parts.Gigabytes = int(value >> 30);
  Parts.Megabytes = int((value & ((qint64(1) << 30) - 1)) >> 20);
  Parts.Kilobytes = int((value & ((qint64(1) << 20) - 1)) >> 10);
  Parts.Bytes = int(value & 1023);
  return true;
}

qint64 TotalBytes(const TByteParts &Parts) {
  // Every part is widened before its shift, since 2 gigabytes already exceed a 32-bit int. With
  // all parts at their limit of 1023 the total is 2^40 - 1.
  return qint64(Parts.Bytes) + (qint64(Parts.Kilobytes) << 10) + (qint64(Parts.Megabytes) << 20) +
         (qint64(Parts.Gigabytes) << 30);
}

// ---------------------------------------------------------------------------
// The frame

TByteCalculatorFrame::TByteCalculatorFrame(QWidget *Parent)
    : TLocalizedFrame(Parent), FlaName(new QLabel(this)), FcpeBytes(new TcxComboPopupEdit(this)),
      FpaCalculator(new QWidget(this)), FseGigabytes(new QSpinBox), FseMegabytes(new QSpinBox),
      FseKilobytes(new QSpinBox), FseBytes(new QSpinBox), FlaBValue(new QLabel),
      FbuOK(new QPushButton(QStringLiteral("&OK"))) {
  setObjectName(QStringLiteral("ByteCalculatorFrame"));
  FlaName->setObjectName(QStringLiteral("laName"));
  FcpeBytes->setObjectName(QStringLiteral("cpeBytes"));
  FpaCalculator->setObjectName(QStringLiteral("paCalculator"));
  QComboBox *combo = FcpeBytes->Combo();
  combo->setEditable(true);
  combo->addItem(QStringLiteral("DEFAULT"));
  // The validator matches the whole text, so it allows digits, nothing, or DEFAULT in capitals.
  combo->lineEdit()->setValidator(
      new QRegularExpressionValidator(QRegularExpression(QStringLiteral("\\d*|DEFAULT")), combo));
  combo->installEventFilter(this); // the combo takes the edit's focus and keys
  FlaName->setBuddy(combo);
  auto *layout = new QHBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->addWidget(FlaName);
  layout->addWidget(FcpeBytes, 1);

  // The calculator panel the edit's pop-up borrows.
  auto *group = new QGroupBox(QStringLiteral(" Byte calculator "), FpaCalculator);
  auto *form = new QFormLayout(group);
  const std::pair<QSpinBox *, const char *> spins[] = {{FseGigabytes, "Giga&bytes"},
                                                       {FseMegabytes, "Meg&abytes"},
                                                       {FseKilobytes, "&Kilobytes"},
                                                       {FseBytes, "Bytes"}};
  const char *names[] = {"seGigabytes", "seMegabytes", "seKilobytes", "seBytes"};
  int i = 0;
  for (const auto &[spin, caption] : spins) {
    spin->setObjectName(QLatin1String(names[i++]));
    // 1023 is the largest remainder of a unit; 1024 would be one of the next larger unit.
    spin->setRange(0, 1023);
    form->addRow(QLatin1String(caption), spin);
    connect(spin, &QSpinBox::valueChanged, this, [this] { UpdateResult(); });
  }
  // The signal is already connected, so this runs UpdateResult at once. It reads all four boxes
  // and writes the result label, which is why they are created in the initializer list.
  FseGigabytes->setValue(1);
  FlaBValue->setObjectName(QStringLiteral("laBValue"));
  form->addRow(FlaBValue);
  auto *buCancel = new QPushButton(QStringLiteral("&Cancel"));
  buCancel->setObjectName(QStringLiteral("buCancel"));
  FbuOK->setObjectName(QStringLiteral("buOK"));
  auto *buttons = new QHBoxLayout;
  buttons->addStretch();
  buttons->addWidget(FbuOK);
  buttons->addWidget(buCancel);
  auto *panel = new QVBoxLayout(FpaCalculator);
  panel->addWidget(group);
  panel->addLayout(buttons);
  FpaCalculator->hide();
  FcpeBytes->Properties().SetPopupControl(FpaCalculator);
  connect(FbuOK, &QPushButton::clicked, this, [this] { CloseCalculator(true); });
  connect(buCancel, &QPushButton::clicked, this, [this] { CloseCalculator(false); });
  // The calculator's button splits the value before the pop-up opens.
  disconnect(FcpeBytes->PopupButton(), &QToolButton::clicked, FcpeBytes, nullptr);
  // The pop-up control's own click handler was removed just above, so a click opens the panel only
  // through OpenCalculator, after the boxes have been filled.
  connect(FcpeBytes->PopupButton(), &QToolButton::clicked, this, [this] { OpenCalculator(); });
  // Fires for typed text, for SetByteValue and for the calculator's result alike, so an OnChange
  // handler that sets the value can be entered again.
  connect(combo, &QComboBox::editTextChanged, this, [this] {
    if (OnChange)
      OnChange(this);
  });
  UpdateResult();
  UpdateCaption();
}

QString TByteCalculatorFrame::EditText() const {
  return FcpeBytes->Combo()->currentText();
}

int TByteCalculatorFrame::ByteValue() const {
  return ByteValueOf(EditText());
}

void TByteCalculatorFrame::SetByteValue(int Value) {
  FcpeBytes->Combo()->setEditText(ByteValueText(Value));
}

// Enabling a parent in Qt does not enable children that were disabled on their own, so the caption
// and the edit are set explicitly.
void TByteCalculatorFrame::SetEnabled(bool Value) {
  setEnabled(Value);
  FlaName->setEnabled(Value);
  FcpeBytes->setEnabled(Value);
}

void TByteCalculatorFrame::OpenCalculator() {
  // A second click while the panel is open must not overwrite the values being edited.
  if (FcpeBytes->PopupControlMode())
    return;
  FOkPressed = false;
  TByteParts parts;
  if (!SplitBytes(EditText(), parts))
    return; // no number: no calculator, no message
  FseGigabytes->setValue(parts.Gigabytes);
  FseMegabytes->setValue(parts.Megabytes);
  FseKilobytes->setValue(parts.Kilobytes);
  FseBytes->setValue(parts.Bytes);
  FcpeBytes->OpenPopupControl();
}

// After OK the edit always holds a number: opened on DEFAULT and confirmed unchanged, it becomes
// 0. Cancel leaves the text as it was.
void TByteCalculatorFrame::CloseCalculator(bool Ok) {
  FOkPressed = Ok;
  if (FcpeBytes->PopupControlMode())
    FcpeBytes->ClosePopup();
  if (FOkPressed)
    FcpeBytes->Combo()->setEditText(QString::number(TotalBytes(
        {FseGigabytes->value(), FseMegabytes->value(), FseKilobytes->value(), FseBytes->value()})));
}

void TByteCalculatorFrame::UpdateResult() {
  const qint64 total = TotalBytes(
      {FseGigabytes->value(), FseMegabytes->value(), FseKilobytes->value(), FseBytes->value()});
  FlaBValue->setText(QStringLiteral("Result: %1 bytes").arg(total));
}

void TByteCalculatorFrame::SetOnGetLabelCaption(
    std::function<void(TByteCalculatorFrame *, QString &)> Value) {
  FOnGetLabelCaption = std::move(Value);
  UpdateCaption();
}

void TByteCalculatorFrame::UpdateCaption() {
  // The handler receives this text and may replace it; without a handler it is what the label
  // shows.
  QString caption = QStringLiteral("-=Unknown caption=-");
  if (FOnGetLabelCaption)
    FOnGetLabelCaption(this, caption);
  FlaName->setText(caption);
}

void TByteCalculatorFrame::AfterLocalize() {
  // Asks the handler again once localization has run, so that its caption is the one that stays.
  UpdateCaption();
}

bool TByteCalculatorFrame::eventFilter(QObject *Watched, QEvent *Event) {
  QLineEdit *edit = FcpeBytes->Combo()->lineEdit();
  if (Watched == FcpeBytes->Combo()) {
    switch (Event->type()) {
    case QEvent::KeyPress: {
      // Digits and backspace only; the other keys move and select.
      const auto *key = static_cast<QKeyEvent *>(Event);
      const QString text = key->text();
      // Printable characters other than digits are swallowed, so DEFAULT cannot be typed and comes
      // from the list or from leaving the edit empty. Backspace and the arrows carry no printable
      // text and pass.
      if (!text.isEmpty() && text[0].isPrint() && !text[0].isDigit())
        return true;
      break;
    }
    case QEvent::FocusIn:
      // DEFAULT disappears on entry so that a number can be typed straight away; leaving the edit
      // empty selects item 0, which is DEFAULT, again.
      if (edit->text() == u"DEFAULT")
        edit->clear();
      break;
    case QEvent::FocusOut:
      if (edit->text().isEmpty())
        FcpeBytes->Combo()->setCurrentIndex(0);
      break;
    default:
      break;
    }
  }
  return TLocalizedFrame::eventFilter(Watched, Event);
}
