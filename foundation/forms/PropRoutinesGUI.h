#pragma once

#include "platform/rtl/IniFiles.h"

#include <QString>

class QObject;
class QWidget;

// Window-placement routines: default sections and file names of components,
// the screen-size suffix, and the writing and reading of a window's placement
// in a registry-backed INI object or an INI file.
//
// A placement is kept in the idents "Flags", "ShowCmd" (1 normal,
// 2 minimized, 3 maximized), "PixelsPerInch", "MinMaxPos" and "NormPos"
// ("%d,%d,%d,%d": left, top, right, bottom of the window's normal geometry).

// nullptr: empty; a window: its class name; a widget on a window: the
// window's class name followed by its own name; any other component: its
// name, or "Owner.Name" when its owner is a window.
QString DefaultStorageSection(const QObject *AComponent);
// The program file's name with the extension ".INI".
QString DefaultIniFileName();
// "Software\" followed by the program file's name without extension.
QString DefaultRegistryKeyPath();
// "(%dx%d)" of the primary screen's size.
QString ScreenSizeSuffix();
int ScreenPixelsPerInch();

QString ReadScreenString(TCustomIniFile *IniObj, const QString &Section, const QString &Name);
void WriteScreenString(TCustomIniFile *IniObj, const QString &Section, const QString &Name,
                       const QString &Value);

void SaveWindowPlacement(QWidget *Form, TCustomIniFile *IniObj, const QString &Section);
void LoadWindowPlacement(QWidget *Form, TCustomIniFile *IniObj, const QString &Section,
                         bool LoadState, bool LoadPosition);

// The application's main window; a main window saved minimized opens
// maximized (so does any window while no main window is set).
void SetApplicationMainForm(QWidget *Form);
QWidget *ApplicationMainForm();

// Installs the lookup of open windows by name for component references of
// stored properties ("fmOther.Edit1").
void InstallWindowComponentLookup();
