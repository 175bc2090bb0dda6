#pragma once

// "Edit parameter RETURNS ": the type of a stored function's result, and
// the base of the dialogs that edit a routine's arguments. The caller hands
// it the database, then the parameter, shows it and on OK lets it store
// the fields into the parameter (SaveParam); the parameter stays the caller's.

#include "shell/DialogF.h"

#include "metadata/MySQLMetaObjects.h"

class QCheckBox;
class QComboBox;
class QFormLayout;
class QGroupBox;
class QLabel;
class QLineEdit;
class QSpinBox;
class QToolButton;
class TMyDatabase;
class TOkCancelFrame;

class TfmEditReturnParam : public TfmDialog {
  Q_OBJECT
public:
  explicit TfmEditReturnParam(QWidget *owner = nullptr);

  QComboBox *cbDataType() const { return FcbDataType; }
  QSpinBox *seDatasize() const { return FseDatasize; }
  QSpinBox *seDataPrec() const { return FseDataPrec; }
  QLineEdit *edValues() const { return FedValues; }
  QToolButton *buValues() const { return FbuValues; }
  QCheckBox *chUnsigned() const { return FchUnsigned; }
  QCheckBox *chZerofill() const { return FchZerofill; }
  QComboBox *cbCharSet() const { return FcbCharSet; }
  QCheckBox *cbUseDBCharset() const { return FcbUseDBCharset; }
  TOkCancelFrame *OkCancelFrame() const { return FOkCancel; }

  // Fills the type and character-set lists for the database; set before Param.
  void SetDatabase(TMyDatabase *database);
  TMyDatabase *Database() const { return FDatabase; }
  virtual void SetParam(TMyBaseParameter *param);
  TMyBaseParameter *Param() const { return FParam; }
  // Writes the fields into the parameter (after OK only).
  virtual void SaveParam();
  // The type the selected item carries (myftUnknown for none).
  TMyFieldType SelectedType() const;
  // Enables the controls for the selected type.
  virtual void ActionListUpdate();
  // The value-list editor over the list box's items.
  void buValuesClick();

protected:
  QFormLayout *ParamsForm() const { return FForm; }
  // A parameter being added, not one of the routine's: it starts with the
  // first type of the list.
  virtual bool IsNewParam() const { return false; }
  // A type is chosen in the list: OK can store it.
  bool HasType() const;

private:
  TMyDatabase *FDatabase = nullptr;
  TMyBaseParameter *FParam = nullptr;
  QFormLayout *FForm;
  QComboBox *FcbDataType;
  QSpinBox *FseDatasize;
  QSpinBox *FseDataPrec;
  QWidget *FpaValues;
  QLineEdit *FedValues;
  QToolButton *FbuValues;
  QGroupBox *FgbFlages;
  QCheckBox *FchUnsigned;
  QCheckBox *FchZerofill;
  QGroupBox *FgbCharSet;
  QComboBox *FcbCharSet;
  QCheckBox *FcbUseDBCharset;
  TOkCancelFrame *FOkCancel;
};
