#pragma once

#include <QFileDialog>
#include <QStringList>

class QCheckBox;
class QComboBox;
class QFileSystemModel;
class QLabel;

// The file dialogs of script files with a character-set choice below the
// usual controls: a "Charset" row with the code page list and, for saving,
// the box that leaves the byte-order mark out of Unicode files. They are
// Qt's own (not the desktop's) file dialogs, since only those take extra
// rows.

enum TCharsetStatus { csCharset, csAutoDetect, csManually };

class TCustomDlg : public QFileDialog {
  Q_OBJECT
public:
  explicit TCustomDlg(QWidget *Parent = nullptr);

  // The code page names offered after the fixed entries (the owner fills
  // them from the server kind).
  QStringList CharsetList() const { return FCharsetList; }
  void SetCharsetList(const QStringList &Value) { FCharsetList = Value; }
  // The chosen name; an empty one is stored as "Unicode (UCS-2)".
  QString CharsetName() const { return FCharsetName; }
  void SetCharsetName(const QString &Value);
  bool DontAddBOM() const { return FDontAddBOM; }
  void SetDontAddBOM(bool Value) { FDontAddBOM = Value; }

  // Runs the dialog; true when a file was chosen.
  bool Execute();
  // The first chosen file: as the dialog accepted it.
  QString FileName() const;

  // Fills the code page list and selects the current name, as showing the
  // dialog does; Closing takes the choice back.
  void PrepareCodePages();
  void TakeCodePage();

  QComboBox *cbCodePage() const { return FcbCodePage; }
  QCheckBox *chDontAddBOM() const { return FchDontAddBOM; }
  QLabel *laCharset() const { return FlaCharset; }

protected:
  // The folder shown is watched for changes only while the dialog is
  // shown: a kept, hidden dialog would otherwise follow every file written
  // into its last folder for as long as its owner lives.
  void showEvent(QShowEvent *Event) override;
  void hideEvent(QHideEvent *Event) override;
  void SetWatching(bool Value);
  void ReadFolderAgain(const QString &Folder);
  void FollowReadings(QFileSystemModel *Model);

  // The entries in front of the unicode one and the names' list.
  virtual QStringList LeadingEntries() const { return {}; }
  virtual QString DefaultName() const = 0;

  QString FCharsetName;

private:
  QLabel *FlaCharset;
  QComboBox *FcbCodePage;
  QCheckBox *FchDontAddBOM;
  QStringList FCharsetList;
  bool FDontAddBOM = false;
  // The files the last accepting took.
  QStringList FAcceptedFiles;
  // A folder set while the dialog was hidden, until its reading is done.
  QString FUnreadFolder;
  bool FShown = false;
  bool FReadWhenLoaded = false;
};

class TCodePageSaveDlg : public TCustomDlg {
  Q_OBJECT
public:
  explicit TCodePageSaveDlg(QWidget *Parent = nullptr);

protected:
  QString DefaultName() const override;
};

class TCodePageOpenDlg : public TCustomDlg {
  Q_OBJECT
public:
  explicit TCodePageOpenDlg(QWidget *Parent = nullptr);

  bool UseAutodetect() const { return FUseAutodetect; }
  void SetUseAutodetect(bool Value) { FUseAutodetect = Value; }
  bool UseManually() const { return FUseManually; }
  void SetUseManually(bool Value) { FUseManually = Value; }
  TCharsetStatus CharsetStatus() const;

protected:
  QStringList LeadingEntries() const override;
  QString DefaultName() const override;

private:
  bool FUseAutodetect = true;
  bool FUseManually = true;
};
