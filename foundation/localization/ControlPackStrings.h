#pragma once

#include <QString>

// The table of replacement texts for the resource texts of the window
// controls (the message dialog's titles and button captions among them). A
// control shows the replacement registered for its resource text, or the
// built-in text when there is none. The application fills the table on every
// change of the interface language through LocalizeDevExpressStrings.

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

void SetResourceStringReplacement(const QString &resourceName, const QString &text);
void RemoveResourceStringReplacement(const QString &resourceName);
void ClearResourceStringReplacements();
// The registered replacement, or the built-in text.
QString ResourceStringText(const QString &resourceName, const QString &builtIn);

// Registers, for every resource text of the controls, the text that the
// message lookup (GetLocalizedString) gives for its identifier and built-in
// text. Called on every change of the interface language.
void LocalizeDevExpressStrings();
