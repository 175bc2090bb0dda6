#pragma once

#include <QIcon>
#include <QList>
#include <QString>
#include <QWidget>

#include <functional>

class QHBoxLayout;
class QLineEdit;
class QToolButton;

// Moves a pop-up window below the anchor (above it when the screen has no
// room below), kept within the screen.
void PlacePopupAtAnchor(QWidget *popup, const QWidget *anchor);

// A box made of parts is labelled as one control, but a screen reader reads
// the part that takes the focus: the part takes the box's own name, else the
// text of the label beside the box whose buddy is the box or the part.
void PassNameToPart(QWidget *box, QWidget *part);

// What the owner of a button edit hooks: a click on one of its buttons and
// a change of its text.
struct TcxButtonEditProperties {
  std::function<void(QObject *sender, int buttonIndex)> OnButtonClick;
  std::function<void(QObject *sender)> OnChange;
};

// A text edit with buttons at its right: the base of the program's file,
// folder and drop-down edits. The edit's text is its value.
class TcxCustomButtonEdit : public QWidget {
  Q_OBJECT
  Q_PROPERTY(QString Text READ Text WRITE SetText NOTIFY TextChanged)
public:
  explicit TcxCustomButtonEdit(QWidget *parent = nullptr);
  ~TcxCustomButtonEdit() override;

  QLineEdit *Edit() const { return FEdit; }
  QString Text() const;
  void SetText(const QString &text);
  bool ReadOnly() const;
  void SetReadOnly(bool value);
  TcxButtonEditProperties &Properties() { return FProperties; }

  int ButtonCount() const { return static_cast<int>(FButtons.size()); }
  QToolButton *Buttons(int index) const { return FButtons.value(index); }
  // A button with the icon, or an ellipsis button without one.
  // A button with a picture takes Name as its tip and as the name a screen
  // reader reads.
  QToolButton *AddButton(const QIcon &icon = QIcon(), const QString &Name = QString());
  void ClearButtons();
  // Clicks a button as the user would.
  void ClickButton(int index);

Q_SIGNALS:
  void TextChanged(const QString &text);

protected:
  void showEvent(QShowEvent *event) override;
  // A click on button index; the base calls Properties().OnButtonClick.
  virtual void ButtonClick(int index);
  // Calls the click handler of the properties with the handler detached, so
  // that what it does cannot run it again; it is put back also on an error.
  void CallButtonClickHandler(int index);

private:
  QLineEdit *FEdit;
  QHBoxLayout *FLayout;
  QList<QToolButton *> FButtons;
  TcxButtonEditProperties FProperties;
};
