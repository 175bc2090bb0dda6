#pragma once

// The dialog that adds or edits one index of a table and commits it at
// once: name, kind, method, columns with their prefix lengths, key block
// size, full-text parser and comment. The explorer, the table editor's
// toolbar and its Indexes page open it.

#include "metadata/MySQLMetaDatabase.h"
#include "metadata/MySQLMetaObjects.h"
#include "shell/DialogF.h"

#include <QPointer>

class QCheckBox;
class QComboBox;
class QFormLayout;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QSpinBox;
class QTabWidget;
class QTimer;
class TManagerDatabase;
class TOkCancelFrame;
class TTreeList;
class TfrmFieldsAdd;

enum TIndexEditType { ietNewIndex, ietEditIndex };

// The dialog's rules that need no widget.
struct TAddIndexRules {
  // Only the character and BLOB/TEXT types take a prefix length.
  static bool AcceptsKeyLength(TMyFieldType type);
  // The method can be chosen for a plain and a UNIQUE index only.
  static bool IsMethodEnabled(TMyIndexType kind);
  static bool IsOkEnabled(int columnCount, const QString &name);
  // A Length cell as a number: 0 when empty or not a number.
  static int LengthOf(const QString &text);
};

class TfmAddIndex : public TfmDialog {
  Q_OBJECT
public:
  explicit TfmAddIndex(QWidget *owner = nullptr);

  QLineEdit *edName() const { return FedName; }
  QTabWidget *pcIndex() const { return FpcIndex; }
  QPlainTextEdit *meComment() const { return FmeComment; }
  TfrmFieldsAdd *frmIndexFields() const { return FfrmIndexFields; }
  TTreeList *PartsList() const { return FPartsList; }
  QCheckBox *chIsPrimaryKey() const { return FchIsPrimaryKey; }
  QComboBox *cbIndexType() const { return FcbIndexType; }
  QComboBox *cbIndexUsing() const { return FcbIndexUsing; }
  QWidget *paKeyBlockSize() const { return FpaKeyBlockSize; }
  QSpinBox *seKeyBlockSize() const { return FseKeyBlockSize; }
  QWidget *paParser() const { return FpaParser; }
  QLineEdit *edParser() const { return FedParser; }
  QPushButton *buKeyLength() const { return FbuKeyLength; }
  TOkCancelFrame *frmOkCancel() const { return FfrmOkCancel; }

  TMyDatabase *Database() const { return FDatabase; }
  void SetDatabase(TMyDatabase *database);
  TMyIndex *EditedIndex() const { return FEditedIndex; }
  bool Modified() const { return FModified; }
  TIndexEditType EditType() const { return FEditType; }

  // Prepare the dialog; Execute then shows it. The show routines do both.
  void PrepareNewIndex(const QString &tableName, const QString &proposedName);
  bool PrepareEditIndex(const QString &tableName, const QString &indexName);
  bool Execute();
  bool NewIndex(const QString &tableName, const QString &proposedName);
  bool EditIndex(const QString &tableName, const QString &indexName);

  QString GetDefaultIndexName();
  // The Length cell's prompt on the focused column of the right list.
  void EditKeyLength();
  // Writes the dialog into the index and commits it; false keeps the
  // dialog open (the error was shown).
  bool SaveIndex();
  // The enabling the timer keeps up to date.
  void TuneControls();
  void chPrimaryChange();

  QString GetLocalizationName() const override { return QStringLiteral("fmAddIndex"); }
  void done(int result) override;

private:
  void LoadIndex();
  void PointChooserAtTable();
  TMyFieldType GetFieldType(int position) const;
  void SetModified() { FModified = true; }
  void CascadeRefresh();

  QLineEdit *FedName;
  QTabWidget *FpcIndex;
  QWidget *FtsParams;
  QWidget *FtsComment;
  QPlainTextEdit *FmeComment;
  TfrmFieldsAdd *FfrmIndexFields;
  TTreeList *FPartsList;
  QCheckBox *FchIsPrimaryKey;
  QLabel *FlaIndexType;
  QComboBox *FcbIndexType;
  QLabel *FlaIndexUsing;
  QComboBox *FcbIndexUsing;
  QWidget *FpaKeyBlockSize;
  QLabel *FlaKeyBlockSize;
  QSpinBox *FseKeyBlockSize;
  QWidget *FpaParser;
  QLabel *FlaParser;
  QLineEdit *FedParser;
  QPushButton *FbuKeyLength;
  QFormLayout *FOptions;
  TOkCancelFrame *FfrmOkCancel;
  QTimer *FTuneTimer;

  TIndexEditType FEditType = ietNewIndex;
  QString FTableName;
  QString FOldIndexName;
  TMyIndexType FOldIndexType = mitNone;
  QString FOrigin;
  // The index as it was opened, to create it again should a failed change
  // have removed it.
  QString FRestoreSQL;
  QPointer<TMyDatabase> FDatabase;
  bool FNameModified = false;
  bool FModified = false;
  bool FLoading = false;
  QPointer<TMyIndex> FEditedIndex;
};

// True when the dialog closed with OK.
bool ShowAddIndexDialog(const QString &tableName, const QString &proposedName,
                        TManagerDatabase *database);
bool ShowEditIndexDialog(const QString &tableName, const QString &indexName,
                         TManagerDatabase *database);
