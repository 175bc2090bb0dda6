#pragma once

#include <QComboBox>

#include <functional>

// A combo box that lets its owner fill the list right before it drops down
// (a list read from a server on demand).
class TDropDownComboBox : public QComboBox {
  Q_OBJECT
public:
  using QComboBox::QComboBox;

  void showPopup() override;

  // Runs before the list shows; the edit text stays as it was.
  std::function<void(TDropDownComboBox *sender)> OnDropDown;
};
