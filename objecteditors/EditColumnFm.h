#pragma once

// The column editor frame of the column dialog: the controls of one column
// of a table, loaded from and saved into the model's column object. The
// rules of the controls that need no widget (what each type enables, the
// key check boxes that set each other, the default in SQL form, the value
// list in SQL literals) are plain functions and classes here, tested
// without a screen.

#include "metadata/MySQLMetaObjects.h"
#include "shell/LocFm.h"

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QRadioButton;
class QSpinBox;
class QToolButton;
class TMyDatabase;

// What a column type enables in the editor on a server.
struct TColumnTypeRules {
  bool UnsignedEnabled = false;
  bool ZerofillEnabled = false;
  bool BinaryEnabled = false;
  bool AutoIncEnabled = false;
  bool PrimKeyEnabled = false;
  bool UniqueEnabled = false;
  // VARCHAR, BINARY and VARBINARY always write their size.
  bool UseSizeForced = false;
  bool UseSizeEnabled = false;
  // The type takes a size (or is FLOAT, DOUBLE, DECIMAL) and a scale.
  bool HasSize = false;
  bool HasScale = false;
  int DefaultSize = 0;
  int DefaultScale = 0;
  bool ValuesEnabled = false;
  bool CharsetEnabled = false;
  bool DefaultEnabled = false;
  bool TimestampPanel = false;
  bool EmptyStringPanel = false;
};
// The size box after a change of type: a size the column had in use stays
// when the new type takes a size too (VARCHAR(40) to CHAR keeps 40) and fits
// it; otherwise the new type's default, with Use size as the type wants it.
struct TSizeAfterTypeChange {
  bool UseSize = false;
  int Size = 0;
};
TSizeAfterTypeChange SizeAfterTypeChange(const TColumnTypeRules &rules, bool hadSize, int oldSize,
                                         int maxSize);
// autoIncAllowed: no other column is auto-increment; primaryKeyAllowed: the
// column may become the primary key.
TColumnTypeRules GetColumnTypeRules(TMyFieldType type, const IMySqlSupportedFeatures &features,
                                    bool autoIncAllowed, bool primaryKeyAllowed, bool binaryShown);

// The default text checked against a type, read in SQL form whatever the
// locale ("2024-01-31", "1.5"): a date that does not read becomes
// "0000-00-00", a timestamp "0000-00-00 00:00:00", a time "00:00:00", a
// date-time empty, a number that does not read empty (0 stays 0).
QString CheckDefaultForType(const QString &text, TMyFieldType type);

// The members of an ENUM or SET list as the user or the server wrote them
// ("'a','x,y',b"): quoted items read as SQL string literals, bare ones as
// they stand; the list written back as literals of the escape mode.
QStringList ParseEnumMembers(const QString &text, TMySqlEscapeMode mode = emBackslashEscapes);
QString EnumMembersToValues(const QStringList &members, TMySqlEscapeMode mode = emBackslashEscapes);

// The key boxes that set each other: Autoincrement checks Primary key,
// Primary key checks Not null, and unchecking undoes only what was set that
// way.
class TColumnKeyLinks {
public:
  bool NotNull = false, PrimKey = false, AutoInc = false;
  // Primary key and Not null take part only while enabled.
  bool PrimKeyEnabled = true, NotNullEnabled = true;
  void ClickAutoInc(bool checked);
  void ClickPrimKey(bool checked);
  void Reset() { FPrimKeyByAutoInc = FNotNullByPrimKey = false; }

private:
  bool FPrimKeyByAutoInc = false;
  bool FNotNullByPrimKey = false;
};

class TfrmEditColumn : public TLocalizedFrame {
  Q_OBJECT
public:
  explicit TfrmEditColumn(QWidget *parent = nullptr);

  TMyDatabase *Database() const { return FDatabase; }
  void SetDatabase(TMyDatabase *database);
  bool IsChanged() const { return FIsChanged; }
  void SetIsChanged(bool value) { FIsChanged = value; }
  // -1 first, the index of the column it follows otherwise.
  int InsertAfter() const;
  bool IsCanSave() const;
  TMyField *FieldInfo() const { return FFieldInfo; }

  void EditField(TMyTable *table, const QString &fieldName, bool design, bool isNew,
                 int insertAfter);
  void LoadFieldInfo();
  // False when the user stopped it (a question answered No or Cancel).
  bool SaveFieldInfo(TMyField *field);
  bool CheckFieldInfo();
  int GetFrameHeight() const;

  // --- controls
  QRadioButton *rbInsertFirst() const { return FrbInsertFirst; }
  QRadioButton *rbInsertLast() const { return FrbInsertLast; }
  QRadioButton *rbInsertAfter() const { return FrbInsertAfter; }
  QWidget *paInsertMode() const { return FpaInsertMode; }
  QComboBox *cbFields() const { return FcbFields; }
  QLineEdit *edField() const { return FedField; }
  QComboBox *cbType() const { return FcbType; }
  QCheckBox *chUseSize() const { return FchUseSize; }
  QSpinBox *edSize() const { return FedSize; }
  QSpinBox *edScale() const { return FedScale; }
  QCheckBox *chNotNull() const { return FchNotNull; }
  QCheckBox *chUnsigned() const { return FchUnsigned; }
  QCheckBox *chZerofill() const { return FchZerofill; }
  QCheckBox *chUnique() const { return FchUnique; }
  QCheckBox *chAutoInc() const { return FchAutoInc; }
  QCheckBox *chPrimKey() const { return FchPrimKey; }
  QComboBox *cbCharSet() const { return FcbCharSet; }
  QComboBox *cbCollation() const { return FcbCollation; }
  QPlainTextEdit *mmDesc() const { return FmmDesc; }
  QComboBox *cbGeneratedType() const { return FcbGeneratedType; }
  QLineEdit *edValues() const { return FedValues; }
  QToolButton *buValues() const { return FbuValues; }
  QLineEdit *edDefault() const { return FedDefault; }
  QCheckBox *cbEmptyString() const { return FcbEmptyString; }
  QCheckBox *cbCurrentTimestamp() const { return FcbCurrentTimestamp; }
  QCheckBox *cbOnUpdateCurrentTimestamp() const { return FcbOnUpdateCurrentTimestamp; }
  QWidget *paDefault() const { return FpaDefault; }
  QWidget *paStringDefault() const { return FpaStringDefault; }
  QWidget *paTimestampDefault() const { return FpaTimestampDefault; }
  QCheckBox *chBinary() const { return FchBinary; }
  QLineEdit *edGeneratedExpression() const { return FedGeneratedExpression; }

  void cbTypePropertiesOnCloseUp();
  void buValuesClick();

  std::function<void()> OnChange;

protected:
  void changeEvent(QEvent *event) override;

private:
  TMyFieldType ChosenType() const;
  void FitCollationBox();
  const IMySqlSupportedFeatures &Features() const;
  void Changed();
  void UpdateDefaultBox();
  void SetKeptEnabled(QCheckBox *box, bool enabled, bool &kept);
  void chUseSizeClick();
  void chPrimKeyClick();
  void chAutoIncClick();
  void UpdateGeneratedExpression();

  TMyDatabase *FDatabase = nullptr;
  TMyTable *FTableInfo = nullptr;
  TMyField *FFieldInfo = nullptr;
  QString FFieldName;
  bool FTuning = false;
  bool FIsChanged = false;
  bool FPrimaryKeyEnable = true;
  bool FAutoIncEnable = true;
  bool FNewField = false;
  // Design mode: the column of a table not yet created, whose owner makes
  // the primary key of every column marked as one.
  bool FDesignField = false;
  bool FPrimaryKeyByIndex = false;
  bool FUniqueKeyByIndex = false;
  QString FDropPrimaryKeySQL;
  QString FDropUniqueKeySQL;
  bool FKeptAutoInc = false, FKeptPrimKey = false, FKeptUnique = false;
  // The key boxes tick each other: that is no click of the user's.
  bool FLinkingBoxes = false;
  TColumnKeyLinks FLinks;
  // The server's collations, which the collation box is made wide enough for.
  QStringList FAllCollations;

  QWidget *FpaInsertMode;
  QRadioButton *FrbInsertFirst, *FrbInsertLast, *FrbInsertAfter;
  QLabel *FlaFields;
  QComboBox *FcbFields;
  QWidget *FpaGeneral;
  QLineEdit *FedField;
  QComboBox *FcbType;
  QCheckBox *FchUseSize;
  QLabel *FlaSize, *FlaScale;
  QSpinBox *FedSize, *FedScale;
  QCheckBox *FchNotNull, *FchUnsigned, *FchZerofill, *FchUnique, *FchAutoInc, *FchPrimKey;
  QLabel *FlaCharSet, *FlaCollation, *FlaDesc, *FlaGeneratedType;
  QComboBox *FcbCharSet, *FcbCollation;
  QPlainTextEdit *FmmDesc;
  QComboBox *FcbGeneratedType;
  QWidget *FpaValue;
  QLabel *FlaValues;
  QLineEdit *FedValues;
  QToolButton *FbuValues;
  QWidget *FpaDefault;
  QLabel *FlaDefault;
  QLineEdit *FedDefault;
  QWidget *FpaStringDefault, *FpaTimestampDefault;
  QCheckBox *FcbEmptyString, *FcbCurrentTimestamp, *FcbOnUpdateCurrentTimestamp;
  QWidget *FpaBinary;
  QCheckBox *FchBinary;
  QWidget *FpaExpression;
  QLabel *FlaGeneratedExpression;
  QLineEdit *FedGeneratedExpression;
};
