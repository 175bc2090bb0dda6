#pragma once

#include "options/ControlStyleCommon.h"

class TSQLUniMemo;

// The SQL editor's updater. A code editor (a gutter of at least three bands)
// takes every setting of the SQL editor options; a small SQL box in a dialog
// takes the theme's window and text colours and the system font only.
class TSQLUniMemoStyleUpdater : public ICodeEditorUpdater {
public:
  bool UpdateControl(QObject *Component, TAppearanceTheme *Theme) override;
  bool UpdateFont(QObject *Component, TAppFonts *AppFonts, int DBCharset, int LangCharset) override;
  bool UpdateCodeEditor(QObject *Component, TEditorProperties *EditorProperties) override;

  static bool IsCodeEditor(const TSQLUniMemo *Editor);
};
