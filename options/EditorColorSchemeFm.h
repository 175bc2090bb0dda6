#pragma once

#include "shell/LocFm.h"

class QComboBox;
class QTreeWidget;
class TCustomEditorFontStyle;
class TEditorFontStyleFrame;
class TEditorProperties;
class TEditorScheme;
class TSQLUniMemo;
class TSQLUniSyn;

// The "Color Scheme" page of the editor options: the active scheme, every
// element of the editor that has a style, the style editor and a sample.
// Changes go straight into the schemes of the settings it was given.
class TEditorColorSchemeFrame : public TLocalizedFrame {
  Q_OBJECT
public:
  explicit TEditorColorSchemeFrame(QWidget *parent = nullptr);

  void SetEditorProperties(TEditorProperties *properties);
  TEditorScheme *ActiveScheme() const { return FActiveScheme; }
  // The style of the focused element in the active scheme (none for a group).
  TCustomEditorFontStyle *FocusedStyle() const;
  // The focused element's style back to the built-in one of the scheme.
  void ResetStyle();
  void RefreshSample();

  QComboBox *cbScheme() const { return FcbScheme; }
  QTreeWidget *tlStyles() const { return FtlStyles; }
  TEditorFontStyleFrame *frmFontStyle() const { return FfrmFontStyle; }
  TSQLUniMemo *meSample() const { return FmeSample; }
  // The sample's own lexer: it draws the scheme being edited.
  TSQLUniSyn *sySample() const { return FsySample; }

  // The style of an element of a scheme by its group ("General", "SQL",
  // "Debugger") and property name.
  static TCustomEditorFontStyle *StyleOf(TEditorScheme *scheme, const QString &group,
                                         const QString &property);

private:
  void FillStyles();
  void ShowFocusedElement();
  void cbSchemePropertiesChange();
  void sySampleInitLexer(int serverType, int dialect);

  TEditorProperties *FProperties = nullptr;
  TEditorScheme *FActiveScheme = nullptr;
  bool FIsPropertiesChangeLocked = false;
  QComboBox *FcbScheme;
  QTreeWidget *FtlStyles;
  TEditorFontStyleFrame *FfrmFontStyle;
  TSQLUniMemo *FmeSample;
  TSQLUniSyn *FsySample;
};
