#pragma once

#include "platform/rtl/Classes.h"

#include <QObject>
#include <QString>

// The appearance themes of the program, as far as the application settings
// use them: the active theme and the one chosen for the next start, and the
// built-in themes "Light" and "Dark" found by name. The themes' looks and
// colour sets belong to the appearance layer that extends these classes.

class TAppearanceTheme : public TPersistent {
  Q_OBJECT
public:
  explicit TAppearanceTheme(const QString &AName = QString(), QObject *parent = nullptr)
      : TPersistent(parent), FName(AName) {}

  QString Name() const { return FName; }
  // Whether the bars use the Office 11 scheme (none of the built-in themes).
  virtual bool IsBarOffice11SchemeSelected() const { return false; }

protected:
  void AssignTo(TPersistent *Dest) override;

private:
  QString FName;
};

class TAppearanceThemes : public TPersistent {
  Q_OBJECT
  Q_PROPERTY(TAppearanceTheme *Dark READ Dark)
  Q_PROPERTY(TAppearanceTheme *Light READ Light)
public:
  explicit TAppearanceThemes(QObject *parent = nullptr) : TPersistent(parent) {}

  TAppearanceTheme *Dark() const;
  TAppearanceTheme *Light() const;
  int Count() const { return 2; }
  // 0 Light, 1 Dark; any other index raises EListError.
  TAppearanceTheme *GetItems(int Index) const;
  // The theme of exactly that name, else nullptr.
  TAppearanceTheme *FindByName(const QString &Name) const;

protected:
  void AssignTo(TPersistent *Dest) override;
  virtual TAppearanceTheme *CreateTheme(const QString &Name);

private:
  mutable TAppearanceTheme *FDark = nullptr;
  mutable TAppearanceTheme *FLight = nullptr;
};

class TAppearanceOptions : public TPersistent {
  Q_OBJECT
  Q_PROPERTY(QString Theme READ Theme WRITE SetTheme)
  Q_PROPERTY(QString ThemeAfterRestart READ ThemeAfterRestart WRITE SetThemeAfterRestart)
  Q_PROPERTY(TAppearanceThemes *Themes READ Themes)
public:
  explicit TAppearanceOptions(QObject *parent = nullptr) : TPersistent(parent) {}

  virtual void Init();
  void Assign(TPersistent *Source) override;
  // The theme named Theme, or Light when there is none of that name.
  TAppearanceTheme *GetActiveTheme() const;

  QString Theme() const { return FTheme; }
  void SetTheme(const QString &Value) { FTheme = Value; }
  // The theme chosen in the options dialog; it takes effect at the next start.
  QString ThemeAfterRestart() const { return FThemeAfterRestart; }
  void SetThemeAfterRestart(const QString &Value) { FThemeAfterRestart = Value; }
  TAppearanceThemes *Themes() const;

protected:
  virtual TAppearanceThemes *CreateThemes();

private:
  QString FTheme = QStringLiteral("Light");
  QString FThemeAfterRestart;
  mutable TAppearanceThemes *FThemes = nullptr;
};
