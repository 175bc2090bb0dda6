#pragma once

#include "appcore/AppearanceOptions.h"
#include "options/ControlStyleCommon.h"

#include <QColor>
#include <QWidget>

#include <functional>

// What the updaters share: the options they keep on a control, the colour
// conversion and an updater made of two functions for one control class.

// A theme colour for Qt, a system colour resolved through the palette in
// force.
QColor ThemeQColor(TColor Color);

// The look and feel of an option group, kept on the control.
void SetLookAndFeel(QObject *Control, TcxLookAndFeelKind Kind, bool NativeStyle);
// Look and feel, hot tracking (hover), shadow and a transparent border (no
// frame, where the control has one) of a control option group.
void SetEditStyle(QWidget *Control, TAppearanceCtrlOptions *Options);

// An updater for the class T (and what derives from it, as far as the
// registry hands it one). Style or Font left empty means "kept": the
// operation only answers true.
template <class T> class TClassStyleUpdater : public IStyleUpdater {
public:
  using TStyle = std::function<void(T *, TAppearanceTheme *)>;
  using TFont = std::function<void(T *, TAppFonts *, int DBCharset, int LangCharset)>;

  TClassStyleUpdater(TStyle Style, TFont Font) : FStyle(std::move(Style)), FFont(std::move(Font)) {}

  bool UpdateControl(QObject *Component, TAppearanceTheme *Theme) override {
    T *control = qobject_cast<T *>(Component);
    if (!control || !Theme)
      return false;
    if (FStyle)
      FStyle(control, Theme);
    return true;
  }
  bool UpdateFont(QObject *Component, TAppFonts *AppFonts, int DBCharset,
                  int LangCharset) override {
    T *control = qobject_cast<T *>(Component);
    if (!control || !AppFonts)
      return false;
    if (FFont)
      FFont(control, AppFonts, DBCharset, LangCharset);
    return true;
  }

private:
  TStyle FStyle;
  TFont FFont;
};

// The system font on the control itself.
template <class T> void ControlFont(T *Control, TAppFonts *AppFonts, int, int) {
  SetSystemFont(Control, AppFonts);
}

template <class T>
void RegisterClassUpdater(typename TClassStyleUpdater<T>::TStyle Style,
                          typename TClassStyleUpdater<T>::TFont Font = ControlFont<T>) {
  RegisterStyleUpdater(&T::staticMetaObject,
                       std::make_shared<TClassStyleUpdater<T>>(std::move(Style), std::move(Font)));
}

// The program's registrations, in the order of their units: the common
// controls first, then the grids, lists, navigation bar and the SQL editor.
void RegisterProgramStyleUpdaters();
void RegisterCommonStyleUpdaters();
void RegisterSQLUniMemoStyleUpdaters();
