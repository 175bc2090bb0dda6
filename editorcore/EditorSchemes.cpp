/*
 * Builds the "Light" and "Dark" schemes from two built-in colour tables and moves colours between
 * schemes, older settings and analyzer style lists. A scheme owns four groups of styles. Copying
 * goes down through them style by style, writing values into existing style objects, so pointers
 * handed out by the getters stay valid. The constructor of TEditorSchemes fills in the colours but
 * runs no completion handler; InitCodeCompletionStyles does that once OnInitCodeCompletionStyles
 * is set. A settings load goes inside MergeCodeCompletionStylesOnLoad, which needs the default
 * completion styles to be there already.
 */
#include "editorcore/EditorSchemes.h"

#include "editorcore/EditorOptionsPreSchemes.h"

namespace {

// Sets the colour together with the flag that puts it to use. A style never passed through here or
// Bold keeps whatever foreground flag it was constructed with.
void Fg(TCustomEditorFontStyle *Style, const char *Color) {
  Style->SetUseForegroundColor(true);
  Style->SetForegroundColor(QLatin1String(Color));
}

void Bg(TCustomEditorFontStyle *Style, const char *Color) {
  Style->SetUseBackgroundColor(true);
  Style->SetBackgroundColor(QLatin1String(Color));
}

void FgBg(TCustomEditorFontStyle *Style, const char *Fore, const char *Back) {
  Fg(Style, Fore);
  Bg(Style, Back);
}

void Bold(TCustomEditorFontStyle *Style, const char *Color) {
  Style->SetIsBold(true);
  Fg(Style, Color);
}

// One row of the built-in colours: the values of both schemes.
struct TBuiltInColors {
  // Both tables are filled by position, so the order of these fields is the meaning of the values.
  // A field added in the middle must get its value at the same place in kLight and kDark, or the
  // later colours shift by one.
  const char *BlockStaple, *CurrentLine, *DefaultFg, *DefaultBg, *Gutter, *LineNumber, *RightMargin,
      *SelectedFg, *SelectedBg, *SearchFg, *SearchBg;
  TColor AutocompletePopup;
  const char *String, *Number, *Keyword, *Symbol, *CommentFg, *CommentBg, *Datatype, *Variable,
      *Function, *ParenthesesFg;
  const char *BreakpointFg, *BreakpointBg, *DisabledFg, *DisabledBg, *ExecutionFg, *ExecutionBg,
      *ErrorFg;
};

// Read against the field order: the eighth and ninth values, "#FFFFFF" and "#0078D7", are
// SelectedFg and SelectedBg, so selected text is white on blue.
const TBuiltInColors kLight = {
    "#808080", "#FFFFE1", "#000000", "#FFFFFF",          "#F0F0F0", "#000000", "#808080", "#FFFFFF",
    "#0078D7", "#FFFFFF", "#000000", Graphics::clWindow, "#800000", "#000080", "#000000", "#800000",
    "#0000FF", "#EFEFEF", "#000000", "#000000",          "#000000", "#000000", "#000000", "#CC9999",
    "#FFFFFF", "#008000", "#000000", "#C7C7FF",          "#FFFFFF"};

// The nullptr in eighteenth place is CommentBg: dark comments have no background of their own. The
// popup colour is a TColor, not a string; its three parts correspond to "#252526".
const TBuiltInColors kDark = {
    "#4D4D4D", "#323232", "#A9B7C6", "#2B2B2B", "#313335", "#606366",
    "#4D4D4D", "#A9B7C6", "#214283", "#A9B7C6", "#000000", RGB(0x25, 0x25, 0x26),
    "#6A8759", "#6897BB", "#CC7832", "#CC7832", "#808080", nullptr,
    "#9876AA", "#A9B7C6", "#A9B7C6", "#425064", "#243040", "#CD6C6A",
    "#CCCCCC", "#3D8065", "#B6C4D3", "#2D6099", "#CCCCCC"};

// Writes one table row into a scheme. It sets only the attributes named here, so it relies on a
// newly constructed scheme: bold, underline or colours set earlier on other attributes would
// remain.
void InitBuiltIn(TEditorScheme *Scheme, const QString &Name, const TBuiltInColors &c) {
  Scheme->SetName(Name);
  TEditorColorsGeneral *g = Scheme->General();
  Fg(g->BlockStaple(), c.BlockStaple);
  Bg(g->CurrentLine(), c.CurrentLine);
  FgBg(g->DefaultText(), c.DefaultFg, c.DefaultBg);
  Bg(g->GutterBackground(), c.Gutter);
  Fg(g->LineNumber(), c.LineNumber);
  Fg(g->RightMargin(), c.RightMargin);
  FgBg(g->SelectedText(), c.SelectedFg, c.SelectedBg);
  FgBg(g->SearchMark(), c.SearchFg, c.SearchBg);
  g->SetAutocompletePopup(c.AutocompletePopup);

  TEditorColorsSQL *s = Scheme->SQL();
  Fg(s->StringToken(), c.String);
  Bold(s->Number(), c.Number);
  Bold(s->Keyword(), c.Keyword);
  Bold(s->Symbol(), c.Symbol);
  Fg(s->Comment(), c.CommentFg);
  // Calling Bg with nullptr would still switch the background on, with no colour behind it, so the
  // call is skipped for the dark table.
  if (c.CommentBg)
    Bg(s->Comment(), c.CommentBg);
  // Link, alias and wrong-symbol colours, like the backgrounds of matched parentheses and of the
  // error line, are literals shared by both schemes and are not in the table.
  Fg(s->Link(), "#008080");
  s->Link()->SetUnderline(QStringLiteral("#008080"));
  Bold(s->LinkHighlight(), "#008080");
  s->LinkHighlight()->SetUnderline(QStringLiteral("#008080"));
  Fg(s->TableAlias(), "#FF00FF");
  Bold(s->Datatype(), c.Datatype);
  // The underline takes the same colour as the text, so light datatypes are black with a black
  // underline and dark ones "#9876AA" for both.
  s->Datatype()->SetUnderline(QLatin1String(c.Datatype));
  Fg(s->Variable(), c.Variable);
  Fg(s->SQLFunction(), c.Function);
  Bold(s->Parentheses(), c.ParenthesesFg);
  Bg(s->Parentheses(), "#C0DCC0");
  Fg(s->WrongSymbol(), "#FF0000");

  TEditorColorsDebugger *d = Scheme->Debugger();
  FgBg(d->Breakpoint(), c.BreakpointFg, c.BreakpointBg);
  FgBg(d->DisabledBreakpoint(), c.DisabledFg, c.DisabledBg);
  FgBg(d->ExecutionPoint(), c.ExecutionFg, c.ExecutionBg);
  FgBg(d->ErrorLine(), c.ErrorFg, "#800000");
}

} // namespace

// ---------------------------------------------------------------------------

TEditorColorsGeneral::TEditorColorsGeneral(QObject *parent)
    : TPersistent(parent), FBlockStaple(new TEditorFgFontStyle(this)),
      FCurrentLine(new TEditorBgFontStyle(this)), FDefaultText(new TEditorFontStyle(this)),
      FGutterBackground(new TEditorBgFontStyle(this)), FLineNumber(new TEditorFgFontStyle(this)),
      FRightMargin(new TEditorFgFontStyle(this)), FSelectedText(new TEditorFgBgFontStyle(this)),
      FSearchMark(new TEditorFgBgFontStyle(this)) {}

void TEditorColorsGeneral::AssignTo(TPersistent *Dest) {
  auto *other = qobject_cast<TEditorColorsGeneral *>(Dest);
  // A destination of another type is left to the base class; the code below needs the private
  // style pointers of this same type.
  if (!other) {
    TPersistent::AssignTo(Dest);
    return;
  }
  other->FBlockStaple->Assign(FBlockStaple);
  other->FCurrentLine->Assign(FCurrentLine);
  other->FDefaultText->Assign(FDefaultText);
  other->FGutterBackground->Assign(FGutterBackground);
  other->FLineNumber->Assign(FLineNumber);
  other->FRightMargin->Assign(FRightMargin);
  other->FSearchMark->Assign(FSearchMark);
  other->FSelectedText->Assign(FSelectedText);
}

TEditorColorsSQL::TEditorColorsSQL(QObject *parent) : TPersistent(parent) {
  // The loop variable is a reference to the array slot, so that new stores into FStyles itself. A
  // plain pointer copy would leave the slots uninitialised.
  for (TEditorFontStyle *&style : FStyles)
    style = new TEditorFontStyle(this);
}

void TEditorColorsSQL::AssignTo(TPersistent *Dest) {
  auto *other = qobject_cast<TEditorColorsSQL *>(Dest);
  if (!other) {
    TPersistent::AssignTo(Dest);
    return;
  }
  // TokenCount is the last enumerator and so equals the number of tokens, 13 here. A token added
  // before it is created and copied without a change to these loops.
  for (int i = 0; i < TokenCount; ++i)
    other->FStyles[i]->Assign(FStyles[i]);
}

TEditorColorsDebugger::TEditorColorsDebugger(QObject *parent)
    : TPersistent(parent), FBreakpoint(new TEditorFgBgFontStyle(this)),
      FDisabledBreakpoint(new TEditorFgBgFontStyle(this)),
      FExecutionPoint(new TEditorFgBgFontStyle(this)), FErrorLine(new TEditorFgBgFontStyle(this)) {}

void TEditorColorsDebugger::AssignTo(TPersistent *Dest) {
  auto *other = qobject_cast<TEditorColorsDebugger *>(Dest);
  if (!other) {
    TPersistent::AssignTo(Dest);
    return;
  }
  other->FBreakpoint->Assign(FBreakpoint);
  other->FDisabledBreakpoint->Assign(FDisabledBreakpoint);
  other->FExecutionPoint->Assign(FExecutionPoint);
  other->FErrorLine->Assign(FErrorLine);
}

// ---------------------------------------------------------------------------

TEditorScheme::TEditorScheme(QObject *parent)
    : TPersistent(parent), FDebugger(new TEditorColorsDebugger(this)),
      FGeneral(new TEditorColorsGeneral(this)), FSQL(new TEditorColorsSQL(this)),
      FCodeCompletion(new TEditorCodeCompletionStyles(this)) {}

void TEditorScheme::Assign(TPersistent *Source) {
  if (auto *colors = qobject_cast<TEditorColorsPreSchemes *>(Source)) {
    // Index is the attribute's position in the older settings and follows their order, not the
    // order of the groups here: 12 is the wrong symbol, 13 the debugger's error line, 14 the
    // parentheses. Block staple, gutter, line number and right margin receive nothing and keep
    // their colours.
    auto from = [colors](TCustomEditorFontStyle *Style, int Index) {
      Style->Assign(colors->GetDefaultAttri(Index));
    };
    // the default text keeps its own background: the older settings kept the
    // editor's background apart from the style
    TEditorFontStyle *text = FGeneral->DefaultText();
    // Both values must be read before the next call overwrites the style; the string is held as a
    // copy, so the assignment cannot change it.
    const bool useBackground = text->UseBackgroundColor();
    const QString background = text->BackgroundColor();
    from(text, 0);
    text->SetUseBackgroundColor(useBackground);
    text->SetBackgroundColor(background);
    from(FGeneral->CurrentLine(), 15);
    from(FGeneral->SearchMark(), 17);
    from(FGeneral->SelectedText(), 16);
    from(FSQL->StringToken(), 1);
    from(FSQL->Number(), 2);
    from(FSQL->Keyword(), 3);
    from(FSQL->Symbol(), 4);
    from(FSQL->Comment(), 5);
    from(FSQL->Link(), 6);
    from(FSQL->LinkHighlight(), 7);
    from(FSQL->TableAlias(), 8);
    from(FSQL->Datatype(), 9);
    from(FSQL->Variable(), 10);
    from(FSQL->SQLFunction(), 11);
    from(FSQL->Parentheses(), 14);
    from(FSQL->WrongSymbol(), 12);
    from(FDebugger->Breakpoint(), 18);
    from(FDebugger->DisabledBreakpoint(), 19);
    from(FDebugger->ExecutionPoint(), 21);
    from(FDebugger->ErrorLine(), 13);
    return;
  }
  if (auto *quickCode = qobject_cast<TEditorQuickCodePreSchemes *>(Source)) {
    TEditorColorCollection *attrs = quickCode->AttrCollection();
    for (int i = 0; i < attrs->Count(); ++i) {
      TEditorColorAttribute *attr = attrs->GetItem(i);
      // The tag is matched with the style's image index, not with its place in the list. An
      // attribute without a matching style is skipped and no style is created, so the completion
      // list has to be filled beforehand.
      if (TEditorCodeCompletionStyle *style = FCodeCompletion->FindByImageIndex(attr->Tag()))
        style->Assign(attr);
    }
    return;
  }
  TPersistent::Assign(Source);
}

void TEditorScheme::AssignTo(TPersistent *Dest) {
  if (auto *other = qobject_cast<TEditorScheme *>(Dest)) {
    // The name travels with the colours, so a scheme assigned from another is afterwards found by
    // FindByName under the source's name.
    other->FName = FName;
    other->FDebugger->Assign(FDebugger);
    other->FGeneral->Assign(FGeneral);
    other->FSQL->Assign(FSQL);
    other->FCodeCompletion->Assign(FCodeCompletion);
    return;
  }
  if (auto *styles = qobject_cast<TStylesCollection *>(Dest))
    AssignToStyles(*styles);
}

void TEditorScheme::AssignToStyles(TStylesCollection &Styles) const {
  // Copies a style into the list entry of that name and returns the entry, or nullptr when the
  // list has none, in which case nothing is copied. The names are lookup keys and must match the
  // analyzer's spelling exactly as it looks them up. The result lets the "Default" entry have its
  // background cleared after the copy, which would otherwise bring the scheme's background back.
  auto to = [&Styles](const char *Name, TCustomEditorFontStyle *Style) {
    TSyntaxFormat *format = Styles.StyleByName(QLatin1String(Name));
    if (format)
      format->Assign(Style);
    return format;
  };
  // the editor paints the text background itself
  if (TSyntaxFormat *format = to("Default", FGeneral->DefaultText()))
    format->SetBgColor(Graphics::clNone);
  to("Current line", FGeneral->CurrentLine());
  to("Search mark", FGeneral->SearchMark());
  to("Selected text", FGeneral->SelectedText());
  to("String", FSQL->StringToken());
  to("Number", FSQL->Number());
  to("SQL keyword", FSQL->Keyword());
  to("Symbol", FSQL->Symbol());
  to("Comment", FSQL->Comment());
  to("Identifier link", FSQL->Link());
  to("Highlighted link", FSQL->LinkHighlight());
  to("Table alias", FSQL->TableAlias());
  to("SQL datatype", FSQL->Datatype());
  to("SQL variable", FSQL->Variable());
  to("SQL function", FSQL->SQLFunction());
  to("Parenthesis matching", FSQL->Parentheses());
  to("Wrong symbol", FSQL->WrongSymbol());
}

// ---------------------------------------------------------------------------

TEditorSchemes::TEditorSchemes(QObject *parent)
    : TPersistent(parent), FDark(new TEditorScheme(this)), FLight(new TEditorScheme(this)) {
  InitBuiltIn(FLight, LightSchemeName, kLight);
  InitBuiltIn(FDark, DarkSchemeName, kDark);
}

TEditorScheme *TEditorSchemes::GetItems(int Index) const {
  // The valid indexes go with Count(), which returns a fixed 2; a further scheme would need both
  // changed, as well as FindByName and AssignTo.
  switch (Index) {
  case 0:
    return FLight;
  case 1:
    return FDark;
  default:
    throw EListError(QStringLiteral("List index out of bounds (%1)").arg(Index));
  }
}

TEditorScheme *TEditorSchemes::FindByName(const QString &Name) const {
  // Light is compared first, so it wins if both schemes carry the same name.
  if (FLight->Name() == Name)
    return FLight;
  if (FDark->Name() == Name)
    return FDark;
  return nullptr;
}

void TEditorSchemes::InitCodeCompletionStyles() {
  // An empty std::function throws when called, hence the test. Without a handler the lists keep
  // their present styles and the dark recolouring below still runs.
  if (OnInitCodeCompletionStyles) {
    OnInitCodeCompletionStyles(FLight->CodeCompletion());
    OnInitCodeCompletionStyles(FDark->CodeCompletion());
  }
  // This has to follow the handler, which is the same for both schemes and may set foregrounds of
  // its own.
  TEditorCodeCompletionStyles *dark = FDark->CodeCompletion();
  for (int i = 0; i < dark->Count(); ++i)
    dark->GetItems(i)->SetForegroundColor(QStringLiteral("#F0F0F0"));
}

void TEditorSchemes::AssignTo(TPersistent *Dest) {
  if (auto *other = qobject_cast<TEditorSchemes *>(Dest)) {
    other->FDark->Assign(FDark);
    other->FLight->Assign(FLight);
    return;
  }
  TPersistent::AssignTo(Dest);
}

void MergeCodeCompletionStylesOnLoad(TEditorSchemes *Schemes, const std::function<void()> &Load) {
  // Copies taken before Load runs, because the lists in the schemes may be replaced by it. For
  // example, with image indexes 1, 2 and 3 before and a stored list of 1 and 2, the loaded styles
  // 1 and 2 stay and 3 is added back.
  TEditorCodeCompletionStyles light, dark;
  light.Assign(Schemes->Light()->CodeCompletion());
  dark.Assign(Schemes->Dark()->CodeCompletion());
  auto merge = [&] {
    Schemes->Light()->CodeCompletion()->AddByImageIndex(&light);
    Schemes->Dark()->CodeCompletion()->AddByImageIndex(&dark);
  };
  try {
    Load();
  } catch (...) {
    merge(); // a load that failed half-way keeps what it read, and the defaults
    // Rethrows the original exception, so the caller still learns that the load failed.
    throw;
  }
  // Kept outside the try block, so an exception from this merge does not lead to a second one in
  // the handler.
  merge();
}
