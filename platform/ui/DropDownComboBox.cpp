/*
 * Has the owner refill the list before Qt opens it, then restores typed text.
 */
#include "platform/ui/DropDownComboBox.h"

void TDropDownComboBox::showPopup() {
  if (OnDropDown) {
    const QString text = currentText();
    OnDropDown(this);
    if (isEditable())
      setEditText(text);
  }
  QComboBox::showPopup();
}
