#pragma once

// The byte-size input: an edit that holds a number of bytes or "DEFAULT",
// and the calculator that splits it into giga-, mega-, kilobytes and bytes.

#include "platform/rtl/Classes.h"
#include "shell/LocFm.h"

#include <QString>

#include <functional>

struct TByteParts {
  int Gigabytes = 0;
  int Megabytes = 0;
  int Kilobytes = 0;
  int Bytes = 0;
};

// The text the edit shows for a value: "DEFAULT" for -1.
QString ByteValueText(int Value);
// The edit's text as a value: -1 for anything that is no 32-bit number
// ("DEFAULT", a total of 2^31 or more).
int ByteValueOf(const QString &Text);
// The calculator's parts of the edit's text ("DEFAULT" and an empty text
// are 0); false for a text that is no number.
bool SplitBytes(const QString &Text, TByteParts &Parts);
// The calculator's result.
qint64 TotalBytes(const TByteParts &Parts);

class QLabel;
class QPushButton;
class QSpinBox;
class TcxComboPopupEdit;

// The byte-size input frame: a caption, the edit with its "DEFAULT" item
// and the calculator that opens in the edit's pop-up.
class TByteCalculatorFrame : public TLocalizedFrame {
  Q_OBJECT
public:
  explicit TByteCalculatorFrame(QWidget *Parent = nullptr);

  QLabel *laName() const { return FlaName; }
  TcxComboPopupEdit *cpeBytes() const { return FcpeBytes; }
  QWidget *paCalculator() const { return FpaCalculator; }
  QSpinBox *seGigabytes() const { return FseGigabytes; }
  QSpinBox *seMegabytes() const { return FseMegabytes; }
  QSpinBox *seKilobytes() const { return FseKilobytes; }
  QSpinBox *seBytes() const { return FseBytes; }
  QLabel *laBValue() const { return FlaBValue; }
  QPushButton *buOK() const { return FbuOK; }

  // The edit's value; -1 for "DEFAULT" and for what is no 32-bit number.
  int ByteValue() const;
  void SetByteValue(int Value);
  void SetEnabled(bool Value);
  // Opens the calculator on the edit's value; nothing for a text that is
  // no number.
  void OpenCalculator();
  // Closes the calculator; after OK its result goes into the edit.
  void CloseCalculator(bool Ok);
  // Setting it re-reads the caption.
  void SetOnGetLabelCaption(std::function<void(TByteCalculatorFrame *, QString &)> Value);

  TNotifyEvent OnChange;

protected:
  void AfterLocalize() override;
  bool eventFilter(QObject *Watched, QEvent *Event) override;

private:
  void UpdateCaption();
  void UpdateResult();
  QString EditText() const;

  QLabel *FlaName;
  TcxComboPopupEdit *FcpeBytes;
  QWidget *FpaCalculator;
  QSpinBox *FseGigabytes;
  QSpinBox *FseMegabytes;
  QSpinBox *FseKilobytes;
  QSpinBox *FseBytes;
  QLabel *FlaBValue;
  QPushButton *FbuOK;
  bool FOkPressed = false;
  std::function<void(TByteCalculatorFrame *, QString &)> FOnGetLabelCaption;
};
