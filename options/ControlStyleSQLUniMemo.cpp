#include "options/ControlStyleSQLUniMemo.h"

#include "appcore/AppearanceOptions.h"
#include "editor/SQLUniMemo.h"
#include "editorcore/EditorFontStyles.h"
#include "editorcore/EditorOptions.h"
#include "editorcore/EditorSchemes.h"
#include "foundation/core/AppSettingsClasses.h"
#include "options/ControlStyleUpdaters.h"

#include <QScopeGuard>

namespace {

constexpr int LineStateWidth = 3;
constexpr int FoldingWidth = 14;
constexpr int MinCodeEditorBands = 3;

// Scheme colours are checked when they are loaded; a text that still fails
// here gives black rather than stopping the walk.
QColor SchemeColor(const QString &Text) {
  TColor color = Graphics::clBlack;
  TryEditorColorTextToColor(Text, color);
  return ThemeQColor(color);
}

// The two gutter layouts: with a leading band (line numbers in band 1,
// line state 2, folding 3) and without it (0, 1, 2). Any other editor keeps
// its bands. Returns the offset a of the layout, or -1.
int GutterLayoutOffset(const TSQLUniMemo *Editor) {
  const int bands = Editor->margins();
  auto isNumbers = [Editor](int band) {
    // A numbering style other than the default draws its numbers as texts.
    const auto type = Editor->marginType(band);
    return type == QsciScintilla::NumberMargin || type == QsciScintilla::TextMarginRightJustified;
  };
  if (bands == 4 && isNumbers(1))
    return 0;
  if (bands == 3 && isNumbers(0))
    return 1;
  return -1;
}

void SetGutterBands(TSQLUniMemo *Editor, TEditorProperties *Settings, const QColor &EditorColor) {
  const int a = GutterLayoutOffset(Editor);
  if (a < 0)
    return;
  TEditorGeneral *general = Settings->General();
  TEditorDisplay *display = Settings->Display();
  const QColor gutter =
      SchemeColor(Settings->GetActiveScheme()->General()->GutterBackground()->BackgroundColor());
  if (a == 0)
    Editor->setMarginBackgroundColor(0, gutter);
  const int numbers = 1 - a, state = 2 - a, folding = 3 - a;
  const bool autoWidth = general->OptionsEx().testFlag(soAutoLineNumGutter);
  if (!general->ShowLineNumbers())
    Editor->setMarginWidth(numbers, 0);
  else if (!autoWidth)
    Editor->setMarginWidth(numbers, display->GutterWidth());
  else if (a == 0)
    Editor->FitLineNumberBand();
  Editor->setMarginWidth(state, display->DisplayLineState() ? LineStateWidth : 0);
  Editor->setMarginWidth(folding,
                         general->CodeFolding() && Editor->FoldingAllowed() ? FoldingWidth : 0);
  Editor->UpdateNumberBand();
  Editor->setMarginBackgroundColor(numbers, gutter);
  Editor->setMarginsBackgroundColor(gutter);
  Editor->setMarginBackgroundColor(state, gutter);
  Editor->setMarginBackgroundColor(folding, EditorColor);
  Editor->setFoldMarginColors(EditorColor, EditorColor);
}

// The editor control reads point sizes only (a pixel-sized font would be
// drawn at size -1): the settings' sizes in points give the same heights
// the scaled pixel heights describe.
QFont EditorFont(const QFont &Base, const QString &Name, int Points) {
  QFont font = Base;
  if (!Name.isEmpty())
    font.setFamily(Name);
  if (Points > 0)
    font.setPointSize(Points);
  return font;
}

// The first stop of the tab list ("4" or "4 8 12"); the editor knows one
// width only.
int FirstTabStop(const QString &TabStops) {
  const QStringList stops = TabStops.split(QLatin1Char(' '), Qt::SkipEmptyParts);
  bool ok = false;
  const int first = stops.isEmpty() ? 0 : stops.first().toInt(&ok);
  return ok && first > 0 ? first : 0;
}

} // namespace

bool TSQLUniMemoStyleUpdater::IsCodeEditor(const TSQLUniMemo *Editor) {
  return Editor->margins() >= MinCodeEditorBands;
}

bool TSQLUniMemoStyleUpdater::UpdateControl(QObject *Component, TAppearanceTheme *Theme) {
  auto *editor = qobject_cast<TSQLUniMemo *>(Component);
  if (!editor || !Theme)
    return false;
  editor->setProperty("BorderStyle", QStringLiteral("UltraFlat"));
  // A skin draws the scroll bars through the application's style sheet,
  // which reaches the editor's own scroll bars: nothing to attach.
  editor->setProperty("Skinned", Theme->UseSkins());
  editor->setProperty("GutterAutoSize", true);
  editor->setProperty("GutterSeparatorVisible", false);
  if (!IsCodeEditor(editor)) {
    editor->setPaper(ThemeQColor(Theme->WindowColor()));
    editor->setColor(ThemeQColor(Theme->TextColor()));
  }
  return true;
}

bool TSQLUniMemoStyleUpdater::UpdateFont(QObject *Component, TAppFonts *AppFonts, int DBCharset,
                                         int LangCharset) {
  auto *editor = qobject_cast<TSQLUniMemo *>(Component);
  if (!editor || !AppFonts)
    return false;
  // Qt's fonts are Unicode: the character set is only recorded.
  editor->setProperty("FontCharset", DBCharset != 1 ? DBCharset : LangCharset);
  if (!IsCodeEditor(editor))
    editor->setFont(EditorFont(editor->font(), AppFonts->SysFontName(), AppFonts->SysFontSize()));
  return true;
}

bool TSQLUniMemoStyleUpdater::UpdateCodeEditor(QObject *Component,
                                               TEditorProperties *EditorProperties) {
  auto *editor = qobject_cast<TSQLUniMemo *>(Component);
  if (!editor || !EditorProperties)
    return false;
  if (!IsCodeEditor(editor))
    return true;
  TEditorGeneral *general = EditorProperties->General();
  TEditorDisplay *display = EditorProperties->Display();
  TEditorColorsGeneral *colors = EditorProperties->GetActiveScheme()->General();

  // The control sizes its line-number band (band 1) to the zoom and the
  // line count itself; in another layout every band keeps its width.
  editor->SetAutoLineNumberWidth(GutterLayoutOffset(editor) == 0 &&
                                 general->OptionsEx().testFlag(soAutoLineNumGutter));
  editor->setFont(EditorFont(editor->font(), display->Font(), display->FontSize()));
  editor->setColor(SchemeColor(colors->DefaultText()->ForegroundColor()));

  // Applying the settings is no change of the text.
  auto onChange = std::move(editor->OnChange);
  editor->OnChange = nullptr;
  const auto restore = qScopeGuard([&] {
    editor->OnChange = std::move(onChange);
    editor->viewport()->update();
  });

  editor->setProperty("SyntaxMemoOptions", int(general->Options()));
  editor->setProperty("SyntaxMemoOptionsEx", int(general->OptionsEx()));
  // The editing options QScintilla has a counterpart for, then the whole
  // set, which the control follows itself where it can (the options page
  // disables the boxes of the others).
  const TSyntaxMemoOptions options = general->Options();
  editor->setAutoIndent(options.testFlag(soAutoIndentMode));
  editor->setBackspaceUnindents(options.testFlag(soBackUnindent));
  editor->SetHideSelection(options.testFlag(soHideSelection));
  editor->SendScintilla(QsciScintillaBase::SCI_SETENDATLASTLINE,
                        !options.testFlag(soScrollLastLine));
  editor->SetShowCaretReadOnly(options.testFlag(soAlwaysShowCaret));
  editor->SetDoubleClickLine(options.testFlag(soDoubleClickLine));
  editor->SetMemoOptions(options);
  // A variable scroll bar follows the widest line shown so far.
  const bool variable = options.testFlag(soVariableHorzScrollBar);
  editor->SendScintilla(QsciScintillaBase::SCI_SETSCROLLWIDTHTRACKING, variable);
  editor->SendScintilla(QsciScintillaBase::SCI_SETSCROLLWIDTH, variable ? 1 : 2000);
  editor->SetCollapseLevel(general->CollapseLevel());
  if (const int tab = FirstTabStop(general->TabStops()))
    editor->setTabWidth(tab);
  editor->SetMaxUndo(general->UndoLimit());
  editor->setOverwriteMode(general->ReplaceMode());
  editor->setIndentationsUseTabs(general->TabMode() == tmTabChar);
  editor->SetTabMode(general->TabMode());
  editor->SetShowHyperlinks(general->AdditionalOptions().testFlag(kreoShowHyperlinks));
  if (general->BlockIndent() > 0)
    editor->setIndentationWidth(general->BlockIndent());
  editor->setWrapMode(general->WordWrap() ? QsciScintilla::WrapWord : QsciScintilla::WrapNone);

  const QColor paper = SchemeColor(colors->DefaultText()->BackgroundColor());
  editor->setPaper(paper);

  editor->setProperty("ShowLineNumbers", general->ShowLineNumbers());
  editor->SetFoldingDisabled(!general->CodeFolding());
  editor->SetLineNumberingStyle(display->NumberingStyle());
  editor->SetLineNumberFont(
      EditorFont(editor->font(), display->NumberFont(), display->NumberFontSize()));
  editor->setMarginsForegroundColor(SchemeColor(colors->LineNumber()->ForegroundColor()));

  SetGutterBands(editor, EditorProperties, paper);

  // The column first: setting it switches the line on, and only the
  // setting decides whether it shows.
  editor->SetRightEdge(display->RightMargin());
  editor->setEdgeMode(display->VisibleRightMargin() ? QsciScintilla::EdgeLine
                                                    : QsciScintilla::EdgeNone);
  editor->SetRightEdgeColor(SchemeColor(colors->RightMargin()->ForegroundColor()));

  // The block staples are the editor's indentation guides.
  editor->setIndentationGuides(display->VisibleStaples());
  editor->setIndentationGuidesForegroundColor(
      SchemeColor(colors->BlockStaple()->ForegroundColor()));
  editor->setProperty("StaplesOffset", display->StaplesOffset());
  editor->setProperty("StaplesSingleColor", display->RandomStapleColors());

  editor->setProperty("SelectSearchResult", general->SelectSearchResult());
  return true;
}

void RegisterSQLUniMemoStyleUpdaters() {
  RegisterStyleUpdater(&TSQLUniMemo::staticMetaObject, std::make_shared<TSQLUniMemoStyleUpdater>());
}
