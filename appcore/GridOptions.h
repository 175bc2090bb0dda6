/*
 * Declares the option groups for data grids and data export as Qt property objects, so that shared
 * code can copy a whole group by its published properties. In the grid group a format setter
 * stores the new text and records it in that format's history list, and two of the view switches
 * clear each other. Options whose accessors do more than store a value are written out, while the
 * plain ones come from a macro. The MySQL group changes three of the defaults and has to restate
 * them after each reset.
 */
#pragma once

#include "appcore/OptionGroups.h"

#include "metadata/BaseMeta.h"
#include "platform/db/DB.h"
#include "platform/rtl/Classes.h"

#include <QChar>
#include <QObject>
#include <QString>

// The options of the data grids ("Preferences\Environment\Grid"): display
// formats with their histories, the defaults that every newly registered
// database takes, and the look and behaviour of grids and their editors.
class TBaseGridOptions : public TPersistent {
  Q_OBJECT
  Q_PROPERTY(QString IntFormat READ IntFormat WRITE SetIntFormat)
  Q_PROPERTY(QString FloatFormat READ FloatFormat WRITE SetFloatFormat)
  Q_PROPERTY(QString DateTimeFormat READ DateTimeFormat WRITE SetDateTimeFormat)
  Q_PROPERTY(QString DateFormat READ DateFormat WRITE SetDateFormat)
  Q_PROPERTY(QString TimeFormat READ TimeFormat WRITE SetTimeFormat)
  Q_PROPERTY(TStrings *IntFormats READ IntFormats WRITE SetIntFormats)
  Q_PROPERTY(TStrings *FloatFormats READ FloatFormats WRITE SetFloatFormats)
  Q_PROPERTY(TStrings *DateTimeFormats READ DateTimeFormats WRITE SetDateTimeFormats)
  Q_PROPERTY(TStrings *DateFormats READ DateFormats WRITE SetDateFormats)
  Q_PROPERTY(TStrings *TimeFormats READ TimeFormats WRITE SetTimeFormats)
  Q_PROPERTY(QString NullText READ NullText WRITE SetNullText)
  Q_PROPERTY(int StrFldsWidth READ StrFldsWidth WRITE SetStrFldsWidth)
  Q_PROPERTY(int LimitRecords READ LimitRecords WRITE SetLimitRecords)
  Q_PROPERTY(bool SelectAll READ SelectAll WRITE SetSelectAll)
  Q_PROPERTY(bool LoadAllRowsMode READ LoadAllRowsMode WRITE SetLoadAllRowsMode)
  Q_PROPERTY(int SwitchToGridModeRecs READ SwitchToGridModeRecs WRITE SetSwitchToGridModeRecs)
  Q_PROPERTY(bool SQLSort READ SQLSort WRITE SetSQLSort)
  Q_PROPERTY(bool SQLFilter READ SQLFilter WRITE SetSQLFilter)
  Q_PROPERTY(bool SharedConnection READ SharedConnection WRITE SetSharedConnection)
  Q_PROPERTY(bool AsyncQueryExecution READ AsyncQueryExecution WRITE SetAsyncQueryExecution)
  Q_PROPERTY(bool UseTransactions READ UseTransactions WRITE SetUseTransactions)
  Q_PROPERTY(MetaTypes::TGetRecordsCountMode GetRecordsCountMode READ GetRecordsCountMode WRITE
                 SetGetRecordsCountMode)
  Q_PROPERTY(uint QuickQueryLatency READ QuickQueryLatency WRITE SetQuickQueryLatency)
  Q_PROPERTY(bool StoreResult READ StoreResult WRITE SetStoreResult)
  Q_PROPERTY(bool StripyGrid READ StripyGrid WRITE SetStripyGrid)
  Q_PROPERTY(bool FitWidths READ FitWidths WRITE SetFitWidths)
  Q_PROPERTY(bool SaveGridView READ SaveGridView WRITE SetSaveGridView)
  Q_PROPERTY(bool UseCtrlInc READ UseCtrlInc WRITE SetUseCtrlInc)
  Q_PROPERTY(bool ImmediateEditor READ ImmediateEditor WRITE SetImmediateEditor)
  Q_PROPERTY(bool AutoSearch READ AutoSearch WRITE SetAutoSearch)
  Q_PROPERTY(bool RowMultiSelect READ RowMultiSelect WRITE SetRowMultiSelect)
  Q_PROPERTY(bool DontRestoreSorting READ DontRestoreSorting WRITE SetDontRestoreSorting)
  Q_PROPERTY(bool ExpandButtonsForEmptyDetails READ ExpandButtonsForEmptyDetails WRITE
                 SetExpandButtonsForEmptyDetails)
  Q_PROPERTY(int CellTextMaxLineCount READ CellTextMaxLineCount WRITE SetCellTextMaxLineCount)
  Q_PROPERTY(AppOptionTypes::TcxGridShowEditButtons ShowEditButtons READ ShowEditButtons WRITE
                 SetShowEditButtons)
  Q_PROPERTY(bool CellSelect READ CellSelect WRITE SetCellSelect)
  Q_PROPERTY(bool AlwaysShowEditor READ AlwaysShowEditor WRITE SetAlwaysShowEditor)
  Q_PROPERTY(bool GridCellHints READ GridCellHints WRITE SetGridCellHints)
  Q_PROPERTY(bool FocusCellOnCycle READ FocusCellOnCycle WRITE SetFocusCellOnCycle)
  Q_PROPERTY(bool FocusFirstCellOnNewRecord READ FocusFirstCellOnNewRecord WRITE
                 SetFocusFirstCellOnNewRecord)
  Q_PROPERTY(bool GoToNextCellOnEnter READ GoToNextCellOnEnter WRITE SetGoToNextCellOnEnter)
  Q_PROPERTY(bool ShowNavigatorHints READ ShowNavigatorHints WRITE SetShowNavigatorHints)
  Q_PROPERTY(bool ColumnMRUItemsList READ ColumnMRUItemsList WRITE SetColumnMRUItemsList)
  Q_PROPERTY(bool ColumnAutoWidth READ ColumnAutoWidth WRITE SetColumnAutoWidth)
  Q_PROPERTY(bool CellAutoHeight READ CellAutoHeight WRITE SetCellAutoHeight)
  Q_PROPERTY(AppOptionTypes::TcxGridLines GridLines READ GridLines WRITE SetGridLines)
  Q_PROPERTY(int CardWidth READ CardWidth WRITE SetCardWidth)
  Q_PROPERTY(AppOptionTypes::TcxGridCardViewLayoutDirection CardLayoutDirection READ
                 CardLayoutDirection WRITE SetCardLayoutDirection)
  Q_PROPERTY(bool RootGroupByBox READ RootGroupByBox WRITE SetRootGroupByBox)
  Q_PROPERTY(bool RootIndicator READ RootIndicator WRITE SetRootIndicator)
  Q_PROPERTY(bool RootNavigator READ RootNavigator WRITE SetRootNavigator)
  Q_PROPERTY(bool RootNewItemRow READ RootNewItemRow WRITE SetRootNewItemRow)
  Q_PROPERTY(bool DetailTabsOnTop READ DetailTabsOnTop WRITE SetDetailTabsOnTop)
  Q_PROPERTY(bool DetailGroupByBox READ DetailGroupByBox WRITE SetDetailGroupByBox)
  Q_PROPERTY(bool HideDetailTabsForOne READ HideDetailTabsForOne WRITE SetHideDetailTabsForOne)
  Q_PROPERTY(bool DetailIndicator READ DetailIndicator WRITE SetDetailIndicator)
  Q_PROPERTY(bool DetailNavigator READ DetailNavigator WRITE SetDetailNavigator)
  Q_PROPERTY(bool DetailNewItemRow READ DetailNewItemRow WRITE SetDetailNewItemRow)
  Q_PROPERTY(StoredTypes::TUpdateMode UpdateMode READ StoredUpdateMode WRITE SetStoredUpdateMode)
  Q_PROPERTY(bool FVBigMemo READ FVBigMemo WRITE SetFVBigMemo)
  Q_PROPERTY(int FVMemoLines READ FVMemoLines WRITE SetFVMemoLines)
  Q_PROPERTY(bool ShowTextFields READ ShowTextFields WRITE SetShowTextFields)
  Q_PROPERTY(bool GridColAutoSelect READ GridColAutoSelect WRITE SetGridColAutoSelect)
  Q_PROPERTY(bool GridColHideSelection READ GridColHideSelection WRITE SetGridColHideSelection)
  Q_PROPERTY(double GridColSpinInc READ GridColSpinInc WRITE SetGridColSpinInc)
  Q_PROPERTY(double GridColSpinLargeInc READ GridColSpinLargeInc WRITE SetGridColSpinLargeInc)
  Q_PROPERTY(AppOptionTypes::TcxSpinEditButtonsPosition GridColSpinButtonPos READ
                 GridColSpinButtonPos WRITE SetGridColSpinButtonPos)
  Q_PROPERTY(
      bool GridColSpinFastButtons READ GridColSpinFastButtons WRITE SetGridColSpinFastButtons)
  Q_PROPERTY(
      bool GridColMemoWantReturns READ GridColMemoWantReturns WRITE SetGridColMemoWantReturns)
  Q_PROPERTY(bool GridColMemoWantTabs READ GridColMemoWantTabs WRITE SetGridColMemoWantTabs)
  Q_PROPERTY(bool GridColMemoWordWrap READ GridColMemoWordWrap WRITE SetGridColMemoWordWrap)
  Q_PROPERTY(bool FormColMemoWordWrap READ FormColMemoWordWrap WRITE SetFormColMemoWordWrap)
  Q_PROPERTY(bool FormColStringWordWrap READ FormColStringWordWrap WRITE SetFormColStringWordWrap)
public:
  // The five history lists are created here as children of the object, so they exist before a
  // setter can reach them and are destroyed with it. The formats start empty and the histories
  // without entries; TMyAppSettings::Load later adds entries to the date and time ones.
  explicit TBaseGridOptions(QObject *parent = nullptr);

  // Puts the defaults back by copying them from a temporary object. That object is a plain
  // TBaseGridOptions even when this one is of a derived class, so a class with defaults of its own
  // has to override Init, call this one first and then set its values again.
  virtual void Init();
  // Accepts any TBaseGridOptions, derived classes included, so a TMyGridOptions filled from a
  // plain one also takes over its SQLSort, SQLFilter and UseTransactions. A null source or one of
  // another class changes nothing and raises no error.
  void Assign(TPersistent *Source) override;

  // ",0." and Scale zeros (1 to 70, more counts as 70); for 0, three number
  // signs per currency decimal of the locale.
  static QString GetLocaleFloatFormat(quint8 Scale);
  static QString GetLocaleIntFormat() { return QStringLiteral(",0"); }

  // A changed format is kept and added to its history unless it is blank or
  // the history has it already (letter case ignored).
  QString IntFormat() const { return FIntFormat; }
  // With an empty field and history, SetIntFormat(",0") stores the text and makes it the first
  // history entry; a second identical call returns before the history is looked at. Setting ""
  // afterwards clears the field but leaves the history with its one entry, since blank text is not
  // recorded. The other four format setters work the same way, each with its own pair of field and
  // list.
  void SetIntFormat(const QString &Value) { SetFormat(FIntFormat, FIntFormats, Value); }
  QString FloatFormat() const { return FFloatFormat; }
  void SetFloatFormat(const QString &Value) { SetFormat(FFloatFormat, FFloatFormats, Value); }
  QString DateTimeFormat() const { return FDateTimeFormat; }
  void SetDateTimeFormat(const QString &Value) {
    SetFormat(FDateTimeFormat, FDateTimeFormats, Value);
  }
  QString DateFormat() const { return FDateFormat; }
  void SetDateFormat(const QString &Value) { SetFormat(FDateFormat, FDateFormats, Value); }
  QString TimeFormat() const { return FTimeFormat; }
  void SetTimeFormat(const QString &Value) { SetFormat(FTimeFormat, FTimeFormats, Value); }
  // Hands out the live list, not a copy: an entry added through the pointer is in the history at
  // once, which is how TMyAppSettings::Load extends the date and time lists. Adding an entry this
  // way does not change the current format.
  TStrings *IntFormats() const { return FIntFormats; }
  // Copies the entries into the list this object owns and does not keep the pointer, so the caller
  // still owns Value. Null, or the object's own list, leaves the history as it is. The current
  // format is not checked against the new entries.
  void SetIntFormats(TStrings *Value) { SetHistory(FIntFormats, Value); }
  TStrings *FloatFormats() const { return FFloatFormats; }
  void SetFloatFormats(TStrings *Value) { SetHistory(FFloatFormats, Value); }
  TStrings *DateTimeFormats() const { return FDateTimeFormats; }
  void SetDateTimeFormats(TStrings *Value) { SetHistory(FDateTimeFormats, Value); }
  TStrings *DateFormats() const { return FDateFormats; }
  void SetDateFormats(TStrings *Value) { SetHistory(FDateFormats, Value); }
  TStrings *TimeFormats() const { return FTimeFormats; }
  void SetTimeFormats(TStrings *Value) { SetHistory(FTimeFormats, Value); }
  // Adds a format to a history (not when blank or present); true when added.
  static bool AddToHistory(TStrings *History, const QString &Value);

  // Always True, whatever was stored: results are kept on the client.
  bool StoreResult() const { return true; }
  void SetStoreResult(bool Value) { FStoreResult = Value; }
  // Answers true whatever the setter received, as StoreResult does.
  bool ExpandButtonsForEmptyDetails() const { return true; }
  void SetExpandButtonsForEmptyDetails(bool Value) { FExpandButtonsForEmptyDetails = Value; }
  // Switching one on switches the other off.
  bool FitWidths() const { return FFitWidths; }
  // Only a true value touches the other switch, so both can be off but not both on. Starting from
  // the defaults, with SaveGridView on, SetFitWidths(true) turns SaveGridView off, and a later
  // SetFitWidths(false) does not bring it back. When both are written as true one after the other,
  // the later call wins.
  void SetFitWidths(bool Value);
  bool SaveGridView() const { return FSaveGridView; }
  void SetSaveGridView(bool Value);
  // Derived from CellSelect, with no storage or setter of its own: the default CellSelect of false
  // gives true here. Change it through SetCellSelect.
  bool InvertSelect() const { return !FCellSelect; }
  // The value is converted by its number, here and in the setter, so TUpdateMode and
  // StoredTypes::TUpdateMode must give each mode the same number. Reordering one of them alone
  // would turn one mode into another without a compile error.
  TUpdateMode UpdateMode() const { return TUpdateMode(FUpdateMode); }
  void SetUpdateMode(TUpdateMode Value) { FUpdateMode = StoredTypes::TUpdateMode(Value); }
  // These accessors serve the published UpdateMode property, which uses the StoredTypes
  // enumeration; C++ callers that work with TUpdateMode use the pair above. Both pairs share
  // FUpdateMode, so a value set through one is seen through the other.
  StoredTypes::TUpdateMode StoredUpdateMode() const { return FUpdateMode; }
  void SetStoredUpdateMode(StoredTypes::TUpdateMode Value) { FUpdateMode = Value; }

private:
  void SetFormat(QString &Field, TStrings *History, const QString &Value);
  static void SetHistory(TStrings *History, TStrings *Value);

  // The formats have no initial text, so a new object has them empty. For settings of version 0,
  // TMyAppSettings::Load sets the three date and time formats from the first entries of their
  // histories.
  QString FIntFormat;
  QString FFloatFormat;
  QString FDateTimeFormat;
  QString FDateFormat;
  QString FTimeFormat;
  TStringList *FIntFormats;
  TStringList *FFloatFormats;
  TStringList *FDateTimeFormats;
  TStringList *FDateFormats;
  TStringList *FTimeFormats;
  bool FStoreResult = true;
  bool FExpandButtonsForEmptyDetails = true;
  // FFitWidths and FSaveGridView must not both start as true, because initialisers bypass the
  // setters that keep them apart.
  bool FFitWidths = false;
  bool FSaveGridView = true;
  StoredTypes::TUpdateMode FUpdateMode = StoredTypes::upWhereAll;

  // The macro takes type, name and default, and supplies the getter and the Set method that the
  // properties above refer to. It has to open a public section itself, as it stands below
  // "private:" while other classes call such setters, for example SetSQLSort and
  // SetAsyncQueryExecution. An option needs both its line here and its Q_PROPERTY line; without
  // the property, code that goes by published properties does not see it.
  TESSALY_OPTION(QString, NullText, QStringLiteral("Null"))
  TESSALY_OPTION(int, StrFldsWidth, 0)
  TESSALY_OPTION(int, LimitRecords, 1000)
  TESSALY_OPTION(bool, SelectAll, false)
  TESSALY_OPTION(bool, LoadAllRowsMode, true)
  TESSALY_OPTION(int, SwitchToGridModeRecs, 3000)
  TESSALY_OPTION(bool, SQLSort, false)
  TESSALY_OPTION(bool, SQLFilter, false)
  TESSALY_OPTION(bool, SharedConnection, false)
  TESSALY_OPTION(bool, AsyncQueryExecution, true)
  TESSALY_OPTION(bool, UseTransactions, true)
  TESSALY_OPTION(TGetRecordsCountMode, GetRecordsCountMode, grcNever)
  TESSALY_OPTION(uint, QuickQueryLatency, 800)
  TESSALY_OPTION(bool, StripyGrid, false)
  TESSALY_OPTION(bool, UseCtrlInc, false)
  TESSALY_OPTION(bool, ImmediateEditor, false)
  TESSALY_OPTION(bool, AutoSearch, false)
  TESSALY_OPTION(bool, RowMultiSelect, true)
  TESSALY_OPTION(bool, DontRestoreSorting, true)
  TESSALY_OPTION(int, CellTextMaxLineCount, 0)
  TESSALY_OPTION(TcxGridShowEditButtons, ShowEditButtons, gsebNever)
  TESSALY_OPTION(bool, CellSelect, false)
  TESSALY_OPTION(bool, AlwaysShowEditor, false)
  TESSALY_OPTION(bool, GridCellHints, false)
  TESSALY_OPTION(bool, FocusCellOnCycle, false)
  TESSALY_OPTION(bool, FocusFirstCellOnNewRecord, false)
  TESSALY_OPTION(bool, GoToNextCellOnEnter, false)
  TESSALY_OPTION(bool, ShowNavigatorHints, true)
  TESSALY_OPTION(bool, ColumnMRUItemsList, true)
  TESSALY_OPTION(bool, ColumnAutoWidth, false)
  TESSALY_OPTION(bool, CellAutoHeight, false)
  TESSALY_OPTION(TcxGridLines, GridLines, glBoth)
  TESSALY_OPTION(int, CardWidth, 200)
  TESSALY_OPTION(TcxGridCardViewLayoutDirection, CardLayoutDirection, ldHorizontal)
  TESSALY_OPTION(bool, RootGroupByBox, true)
  TESSALY_OPTION(bool, RootIndicator, true)
  TESSALY_OPTION(bool, RootNavigator, false)
  TESSALY_OPTION(bool, RootNewItemRow, false)
  TESSALY_OPTION(bool, DetailTabsOnTop, true)
  TESSALY_OPTION(bool, DetailGroupByBox, false)
  TESSALY_OPTION(bool, HideDetailTabsForOne, false)
  TESSALY_OPTION(bool, DetailIndicator, true)
  TESSALY_OPTION(bool, DetailNavigator, false)
  TESSALY_OPTION(bool, DetailNewItemRow, false)
  TESSALY_OPTION(bool, FVBigMemo, true)
  TESSALY_OPTION(int, FVMemoLines, 10)
  TESSALY_OPTION(bool, ShowTextFields, true)
  TESSALY_OPTION(bool, GridColAutoSelect, true)
  TESSALY_OPTION(bool, GridColHideSelection, true)
  TESSALY_OPTION(double, GridColSpinInc, 1.0)
  TESSALY_OPTION(double, GridColSpinLargeInc, 10.0)
  TESSALY_OPTION(TcxSpinEditButtonsPosition, GridColSpinButtonPos, sbpVert)
  TESSALY_OPTION(bool, GridColSpinFastButtons, false)
  TESSALY_OPTION(bool, GridColMemoWantReturns, true)
  TESSALY_OPTION(bool, GridColMemoWantTabs, false)
  TESSALY_OPTION(bool, GridColMemoWordWrap, true)
  TESSALY_OPTION(bool, FormColMemoWordWrap, false)
  TESSALY_OPTION(bool, FormColStringWordWrap, false)
};

// MySQL databases sort and filter on the server and work without
// transactions by default.
class TMyGridOptions : public TBaseGridOptions {
  Q_OBJECT
public:
  explicit TMyGridOptions(QObject *parent = nullptr);
  // Repeats the constructor's three settings after the base reset, which would otherwise leave
  // SQLSort and SQLFilter false and UseTransactions true. A default changed for this class has to
  // be changed in both places.
  void Init() override;
};

// The formats of exported values ("Preferences\Environment\Tools\DataExport");
// the date, time and separator defaults come from the locale when the group is
// created or reset.
class TBaseDataExportOptions : public TPersistent {
  Q_OBJECT
  Q_PROPERTY(QString IntegerFormat READ IntegerFormat WRITE SetIntegerFormat)
  Q_PROPERTY(QString FloatFormat READ FloatFormat WRITE SetFloatFormat)
  Q_PROPERTY(QString DateFormat READ DateFormat WRITE SetDateFormat)
  Q_PROPERTY(QString TimeFormat READ TimeFormat WRITE SetTimeFormat)
  Q_PROPERTY(QString DateTimeFormat READ DateTimeFormat WRITE SetDateTimeFormat)
  Q_PROPERTY(QString CurrencyFormat READ CurrencyFormat WRITE SetCurrencyFormat)
  Q_PROPERTY(QString BooleanFalse READ BooleanFalse WRITE SetBooleanFalse)
  Q_PROPERTY(QString BooleanTrue READ BooleanTrue WRITE SetBooleanTrue)
  Q_PROPERTY(QString NullString READ NullString WRITE SetNullString)
  Q_PROPERTY(QChar DecimalSeparator READ DecimalSeparator WRITE SetDecimalSeparator)
  Q_PROPERTY(QChar ThousandSeparator READ ThousandSeparator WRITE SetThousandSeparator)
  Q_PROPERTY(QChar DateSeparator READ DateSeparator WRITE SetDateSeparator)
  Q_PROPERTY(QChar TimeSeparator READ TimeSeparator WRITE SetTimeSeparator)
  Q_PROPERTY(bool AutoSaveFormat READ AutoSaveFormat WRITE SetAutoSaveFormat)
public:
  // Reads the global FormatSettings once; a locale change afterwards does not reach an existing
  // object until Init is called.
  explicit TBaseDataExportOptions(QObject *parent = nullptr);

  void Init();
  void Assign(TPersistent *Source) override;

  // The empty texts and null characters of the date, time and separator options last only until
  // the constructor body overwrites them from the locale. FloatFormat and CurrencyFormat are not
  // set there and stay empty in a new object.
  TESSALY_OPTION(QString, IntegerFormat, QStringLiteral("#,###,##0"))
  TESSALY_OPTION(QString, FloatFormat, QString())
  TESSALY_OPTION(QString, DateFormat, QString())
  TESSALY_OPTION(QString, TimeFormat, QString())
  TESSALY_OPTION(QString, DateTimeFormat, QString())
  TESSALY_OPTION(QString, CurrencyFormat, QString())
  TESSALY_OPTION(QString, BooleanFalse, QStringLiteral("false"))
  TESSALY_OPTION(QString, BooleanTrue, QStringLiteral("true"))
  TESSALY_OPTION(QString, NullString, QStringLiteral("null"))
  TESSALY_OPTION(QChar, DecimalSeparator, QChar())
  TESSALY_OPTION(QChar, ThousandSeparator, QChar())
  TESSALY_OPTION(QChar, DateSeparator, QChar())
  TESSALY_OPTION(QChar, TimeSeparator, QChar())
  TESSALY_OPTION(bool, AutoSaveFormat, true)
};
