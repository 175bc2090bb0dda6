#pragma once

// Where a generated SQL script goes: into the script editor or into a file,
// and in which character set. (It lives here, beside the file edits it is
// made of.)

#include "foundation/storage/Charsets.h"
#include "platform/rtl/Classes.h"
#include "shell/LocFm.h"

class QComboBox;
class QGroupBox;
class QLabel;
class QRadioButton;
class QVBoxLayout;
class TcxFilenameEdit;
class TManagerDatabase;

class TScriptDestinationFrame : public TLocalizedFrame {
  Q_OBJECT
public:
  explicit TScriptDestinationFrame(QWidget *Parent = nullptr);

  QGroupBox *gbDestination() const { return FgbDestination; }
  QRadioButton *rbScript() const { return FrbScript; }
  QRadioButton *rbFile() const { return FrbFile; }
  QLabel *laFileName() const { return FlaFileName; }
  TcxFilenameEdit *edFileName() const { return FedFileName; }
  QComboBox *cbFileCharset() const { return FcbFileCharset; }

  QString FileName() const;
  void SetFileName(const QString &Value);
  QString InitialDir() const;
  void SetInitialDir(const QString &Value);
  bool LoadToScript() const;
  void SetLoadToScript(bool Value);
  bool CharSetVisible() const { return FCharSetVisible; }
  void SetCharSetVisible(bool Value);
  // "Database default" reads as the server kind's default of the database;
  // "Unicode (UCS-2)" and unknown texts as undefined (0).
  TCharsetType CharsetType() const;
  void SetCharsetType(TCharsetType Value);
  QString CharsetString() const;
  // Whether "Database default" is the chosen set.
  bool DatabaseDefaultChosen() const;
  TManagerDatabase *ManagerDatabase() const { return FManagerDatabase; }
  void SetManagerDatabase(TManagerDatabase *Value) { FManagerDatabase = Value; }
  bool HasCharSet(const QString &Text) const;

  TNotifyEvent OnChangeDestination;

protected:
  // A destination was chosen (subclasses add their own).
  virtual void DestinationClicked();
  QVBoxLayout *ChoicesLayout() const { return FChoices; }
  void ChangeDestination();

private:
  QGroupBox *FgbDestination;
  QVBoxLayout *FChoices;
  QRadioButton *FrbScript;
  QRadioButton *FrbFile;
  QLabel *FlaFileName;
  TcxFilenameEdit *FedFileName;
  QLabel *FlaFileCharset;
  QComboBox *FcbFileCharset;
  bool FCharSetVisible = true;
  TManagerDatabase *FManagerDatabase = nullptr;
};
