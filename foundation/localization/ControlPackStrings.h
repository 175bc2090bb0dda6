#pragma once

#include <QList>
#include <QString>

// The table of replacement texts for the resource texts of the window
// controls: filter words, the filter dialogs, the data grid, the date
// pop-up, the navigation bar, toolbars and menus and the message boxes. A
// control shows the replacement registered for its resource text, or its
// own built-in text when there is none. The application fills the table on
// every change of the interface language through LocalizeDevExpressStrings.
// The language keys are what the language files rely on, so rows of control
// parts this program lacks (the toolbar customization dialog) keep their keys
// and simply show nowhere.

// Resource names of the message dialog's texts.
inline const QString SMsgDlgWarning = QStringLiteral("SMsgDlgWarning");
inline const QString SMsgDlgError = QStringLiteral("SMsgDlgError");
inline const QString SMsgDlgInformation = QStringLiteral("SMsgDlgInformation");
inline const QString SMsgDlgConfirm = QStringLiteral("SMsgDlgConfirm");
inline const QString SMsgDlgYes = QStringLiteral("SMsgDlgYes");
inline const QString SMsgDlgNo = QStringLiteral("SMsgDlgNo");
inline const QString SMsgDlgOK = QStringLiteral("SMsgDlgOK");
inline const QString SMsgDlgCancel = QStringLiteral("SMsgDlgCancel");
inline const QString SMsgDlgAbort = QStringLiteral("SMsgDlgAbort");
inline const QString SMsgDlgRetry = QStringLiteral("SMsgDlgRetry");
inline const QString SMsgDlgIgnore = QStringLiteral("SMsgDlgIgnore");
inline const QString SMsgDlgAll = QStringLiteral("SMsgDlgAll");
inline const QString SMsgDlgNoToAll = QStringLiteral("SMsgDlgNoToAll");
inline const QString SMsgDlgYesToAll = QStringLiteral("SMsgDlgYesToAll");
inline const QString SMsgDlgHelp = QStringLiteral("SMsgDlgHelp");
inline const QString SMsgDlgDetails = QStringLiteral("SMsgDlgDetails");
inline const QString SMsgDlgHelpNone = QStringLiteral("SMsgDlgHelpNone");
inline const QString SMsgDlgHelpHelp = QStringLiteral("SMsgDlgHelpHelp");

// The other resource texts are named by area and key: "Filter.sCF_Equal",
// "FilterDialog.sFB_Capt", "Grid.sFB_GridNoDataInfoText",
// "DatePopup.sC_DatePopupToday", "NavBar.sShowMoreButtons",
// "Bars.sSBarDEFAULTCATEGORYNAME"; a key used twice in an area gets "#2",
// "#3" ("Bars.sOK#2"), and the names carry the keys without trailing blanks
// or accelerator tails ("Bars.sSBarDELETE", "Bars.sSBarTOOLBARS").

// One row of the table: the resource text, the language key, the built-in
// English text used when the language lacks the key, and the control's own
// text where it differs from the built-in one (null otherwise).
struct TControlPackString {
  const char *Resource;
  const char *Key;
  const char *BuiltIn;
  const char *ControlText;
};

// The rows in the order LocalizeDevExpressStrings applies them (205 rows
// for 204 resource texts: the filter word "blank" is applied twice).
const QList<TControlPackString> &ControlPackStringTable();

void SetResourceStringReplacement(const QString &resourceName, const QString &text);
void RemoveResourceStringReplacement(const QString &resourceName);
void ClearResourceStringReplacements();
// The registered replacement, or the built-in text.
QString ResourceStringText(const QString &resourceName, const QString &builtIn);
// The registered replacement of a resource text of the table, or the
// control's own text; empty for a name the table lacks.
QString ControlPackText(const QString &resourceName);

// Registers, for every row of the table, the text that the message lookup
// (GetLocalizedString) gives for its key and built-in text, and lets the
// toolkit's own buttons (message boxes, button boxes, file dialogs) take the
// texts of the first message box kind. Called on every change of the
// interface language; windows already open keep their texts.
void LocalizeDevExpressStrings();
