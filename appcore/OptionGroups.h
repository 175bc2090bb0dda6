#pragma once

#include "platform/rtl/Classes.h"

#include <QFlags>
#include <QObject>
#include <QString>

// What the option groups of the application settings share: an option is a
// private field F<Name> with its getter and setter, stored by the Q_PROPERTY
// of its name; the field's initializer is the option's default, so that a
// group's Init is "the values of a fresh group". Enumerations the groups
// store by name live here too.

#define TESSALY_OPTION(Type, Name, Default)                                                        \
public:                                                                                            \
  Type Name() const {                                                                              \
    return F##Name;                                                                                \
  }                                                                                                \
  void Set##Name(Type Value) {                                                                     \
    F##Name = Value;                                                                               \
  }                                                                                                \
                                                                                                   \
private:                                                                                           \
  Type F##Name = Default;

// Copies every published value of Source into the writable property of that
// name of Dest, string lists by assignment, through the setters in
// declaration order. Nested groups are left to their own Assign.
void CopyPublishedOptions(QObject *Dest, const QObject *Source);

namespace AppOptionTypes {
Q_NAMESPACE

enum TEnvTranConfirm { etcTranCommit = 0x1, etcTranRollback = 0x2 };
Q_DECLARE_FLAGS(TEnvTranConfirms, TEnvTranConfirm)
Q_FLAG_NS(TEnvTranConfirms)

// What the zoom command enlarges.
enum TEnvZoomOptions { zooFullScreen, zooMainForm, zooMainInspector, zooJustified };
Q_ENUM_NS(TEnvZoomOptions)

// Child windows show a toolbar, a navigation bar or both.
enum TEnvBarType { krbtTool, krbtNav, krbtBoth };
Q_ENUM_NS(TEnvBarType)

enum TWindowState { wsNormal, wsMinimized, wsMaximized };
Q_ENUM_NS(TWindowState)

enum TcxGridShowEditButtons { gsebNever, gsebForFocusedRecord, gsebAlways };
Q_ENUM_NS(TcxGridShowEditButtons)
enum TcxGridLines { glBoth, glNone, glVertical, glHorizontal };
Q_ENUM_NS(TcxGridLines)
enum TcxGridCardViewLayoutDirection { ldHorizontal, ldVertical };
Q_ENUM_NS(TcxGridCardViewLayoutDirection)
enum TcxSpinEditButtonsPosition { sbpHorzLeftRight, sbpHorzRight, sbpVert };
Q_ENUM_NS(TcxSpinEditButtonsPosition)

// The detail page of a table in the SQL assistant.
enum TEnvTableDetails {
  tdFields,
  tdIndices,
  tdForeignKeys,
  tdStatus,
  tdComment,
  tdDDL,
  tdChecks,
  tdTriggers,
  tdRules,
  tdPrimaryKeys,
  tdUnique
};
Q_ENUM_NS(TEnvTableDetails)
enum TEnvObjDetails { odDDL, odComment };
Q_ENUM_NS(TEnvObjDetails)

// The default answer of the transaction confirmation.
enum TEncTransactConfirm { tcCommit, tcRollback };
Q_ENUM_NS(TEncTransactConfirm)

enum TSQLMonitorOperation : quint32 {
  sqlmConnect = 1u << 0,
  sqlmCreate = 1u << 1,
  sqlmDrop = 1u << 2,
  sqlmDialect = 1u << 3,
  sqlmDisconnect = 1u << 4,
  sqlmBegin = 1u << 5,
  sqlmCommit = 1u << 6,
  sqlmRollback = 1u << 7,
  sqlmShow = 1u << 8,
  sqlmExecute = 1u << 9,
  sqlmCommitRetaining = 1u << 10,
  sqlmRollbackRetaining = 1u << 11,
  sqlmPrepare = 1u << 12,
  sqlmFetchRecord = 1u << 13,
  sqlmServiceOperations = 1u << 14,
  sqlmGetRecCount = 1u << 15,
  sqlmSavePoint = 1u << 16,
  sqlmPingServer = 1u << 17
};
Q_DECLARE_FLAGS(TSQLMonitorOperations, TSQLMonitorOperation)
Q_FLAG_NS(TSQLMonitorOperations)

enum TQBOption {
  qboRowSelect = 0x1,
  qboDragFieldName = 0x2,
  qboHideSelection = 0x4,
  qboShowFieldTypes = 0x8,
  qboClearTabsOnTypeChange = 0x10
};
Q_DECLARE_FLAGS(TQBOptions, TQBOption)
Q_FLAG_NS(TQBOptions)

enum TQBVisibleTab {
  qbtCriterions = 0x1,
  qbtSelection = 0x2,
  qbtGroupCriterions = 0x4,
  qbtSorting = 0x8,
  qbtData = 0x10
};
Q_DECLARE_FLAGS(TQBVisibleTabs, TQBVisibleTab)
Q_FLAG_NS(TQBVisibleTabs)

enum TdxPageNumberFormat { pnfNumeral, pnfChars, pnfUpperChars, pnfRoman, pnfUpperRoman };
Q_ENUM_NS(TdxPageNumberFormat)

// The parts of the data print settings that are saved.
enum TPrintDataOption {
  pdoCards = 1 << 0,
  pdoDetails = 1 << 1,
  pdoExpanding = 1 << 2,
  pdoFormatting = 1 << 3,
  pdoLevels = 1 << 4,
  pdoOnEveryPage = 1 << 5,
  pdoPagination = 1 << 6,
  pdoPreview = 1 << 7,
  pdoRefinements = 1 << 8,
  pdoSelection = 1 << 9,
  pdoSize = 1 << 10,
  pdoView = 1 << 11,
  pdoPageNumberFormat = 1 << 12,
  pdoPrinterPage = 1 << 13,
  pdoReportTitle = 1 << 14
};
Q_DECLARE_FLAGS(TPrintDataOptions, TPrintDataOption)
Q_FLAG_NS(TPrintDataOptions)
inline constexpr int PrintDataOptionCount = 15;

} // namespace AppOptionTypes

Q_DECLARE_OPERATORS_FOR_FLAGS(AppOptionTypes::TEnvTranConfirms)
Q_DECLARE_OPERATORS_FOR_FLAGS(AppOptionTypes::TSQLMonitorOperations)
Q_DECLARE_OPERATORS_FOR_FLAGS(AppOptionTypes::TQBOptions)
Q_DECLARE_OPERATORS_FOR_FLAGS(AppOptionTypes::TQBVisibleTabs)
Q_DECLARE_OPERATORS_FOR_FLAGS(AppOptionTypes::TPrintDataOptions)

using namespace AppOptionTypes;

// Enumerations of lower layers, repeated with their names so that the groups
// can store them by name; the groups convert to the layers' own types. Not
// imported into the global scope, where the originals live.
namespace StoredTypes {
Q_NAMESPACE

enum TUpdateMode { upWhereAll, upWhereChanged, upWhereKeyOnly };
Q_ENUM_NS(TUpdateMode)

enum TDependencyType { dtBoth, dtDependent, dtDependOn };
Q_ENUM_NS(TDependencyType)

enum TMyTableType {
  myttMyISAM,
  myttISAM,
  myttMemory,
  myttMerge,
  myttInnoDB,
  myttBDB,
  myttGemini,
  myttExample,
  myttFederated,
  myttArchive,
  myttCSV,
  myttNDBCluster,
  myttBlackHole,
  myttSolidDB,
  myttFalcon,
  myttPerfomanceSchema,
  myttMrgISAM,
  myttNDBInfo,
  myttPbxt,
  myttAria,
  myttSphinxSE
};
Q_ENUM_NS(TMyTableType)

enum TBaseScriptOption {
  bsoSkipErroneous = 0x1,
  bsoSkipUnknown = 0x2,
  bsoRollbackOnError = 0x4,
  bsoAutostart = 0x8,
  bsoAutoConnect = 0x10
};
Q_DECLARE_FLAGS(TBaseScriptOptions, TBaseScriptOption)
Q_FLAG_NS(TBaseScriptOptions)

} // namespace StoredTypes

Q_DECLARE_OPERATORS_FOR_FLAGS(StoredTypes::TBaseScriptOptions)
