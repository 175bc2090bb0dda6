/*
 * Builds and runs an options dialog over a private copy of the application's preferences.
 * FormCreate fills the copy, CreatePages makes the controls and ties them to its properties
 * through binding lists, and SetControls loads them. Edits go from the controls into the copy and
 * reach the application's settings in ApplySettings, which also stores them and refreshes the open
 * editors. Most pages save when asked, while the display page saves on every change, so a shared
 * lock flag keeps loading from being taken for editing. Key mappings travel in a second copy, and
 * spell checking options are handed back by their frame before the settings are applied.
 */
#include "options/BaseEditorOptionsF.h"

#include "appcore/BaseAppSettings.h"
#include "appcore/BaseServer.h"
#include "appcore/GlobalDm.h"
#include "editor/BaseEditFrame.h"
#include "editor/SQLUniMemo.h"
#include "editorcore/EditorCodeCompletionStyles.h"
#include "editorcore/EditorSchemes.h"
#include "foundation/forms/krDialogs.h"
#include "foundation/localization/MessageStrings.h"
#include "frames/EditFm.h"
#include "options/AutoReplaceFm.h"
#include "options/EditorCodeCompletionFm.h"
#include "options/EditorColorSchemeFm.h"
#include "options/KeyMappingFm.h"
#include "options/ControlStyleSQLUniMemo.h"
#include "platform/ui/PageControl.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QFontComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QVBoxLayout>

#include <climits>
#include <memory>

namespace {

// The search goes down through all descendants and yields null when no child has both this type
// and this exact name. Callers use the result directly, so a name passed here must match the one
// given with setObjectName.
template <class T> T *Find(const QObject *root, const char *name) {
  return root->findChild<T *>(QString::fromLatin1(name));
}

// Drops every character but Backspace and the digits.
class TNumberKeyFilter : public QObject {
public:
  using QObject::QObject;
  // Returning true swallows the key press before the watched box sees it. Anything other than a
  // key press goes on unchanged.
  bool eventFilter(QObject *watched, QEvent *event) override {
    if (event->type() == QEvent::KeyPress) {
      auto *key = static_cast<QKeyEvent *>(event);
      if (!IsNumberBoxKey(key->key(), key->text()))
        return true;
    }
    return QObject::eventFilter(watched, event);
  }
};

// The filter is a child of the box and goes away with it. A spin box holds a line edit that is an
// object of its own, and a filter sees just the events of objects it is installed on, so the same
// filter is put on both.
void FilterNumberKeys(QWidget *box) {
  auto *filter = new TNumberKeyFilter(box);
  box->installEventFilter(filter);
  if (auto *spin = qobject_cast<QAbstractSpinBox *>(box))
    spin->findChild<QLineEdit *>()->installEventFilter(filter);
}

// One member of a set of flags: ticked exactly when it is in the set (when
// it is not, inverted).
template <class TSet, class TGet, class TSetFn>
void BindFlag(TOptionBindings &bindings, QCheckBox *box, TGet get, TSetFn set,
              typename TSet::enum_type member, bool inverted = false) {
  // Comparing with != turns the value round when inverted is true. For an inverted box whose flag
  // is set, true != true gives false and the box is unticked; saving the unticked box gives false
  // != true, so the flag is set again. The lambdas hold copies of get and set, whose captured
  // pointers must stay valid as long as the bindings are used.
  bindings.Custom([=] { box->setChecked(get().testFlag(member) != inverted); },
                  [=] {
                    // The set is read afresh at saving time, because many boxes share one set.
                    // Each of them changes its own flag and writes the rest back as it stands, so
                    // boxes saved before or after it are not undone.
                    TSet value = get();
                    value.setFlag(member, box->isChecked() != inverted);
                    set(value);
                  });
}

// Radio buttons that stand for values; a value without a button leaves the
// group as it is, a group without a choice leaves the value.
template <class TValue, class TGet, class TSetFn>
void BindChoice(TOptionBindings &bindings, const QList<QPair<QRadioButton *, TValue>> &buttons,
                TGet get, TSetFn set) {
  // Both lambdas capture by value, so they keep their own copy of the button list. Callers may
  // therefore pass a temporary list, as CreateFormatterPages does.
  bindings.Custom(
      [=] {
        // Checking one button unchecks its siblings by the radio buttons' own exclusivity, so the
        // others are not cleared here.
        for (const auto &[button, value] : buttons)
          if (get() == value)
            button->setChecked(true);
      },
      [=] {
        // With no button checked the setter is not called at all, which keeps a stored value that
        // has no button of its own.
        for (const auto &[button, value] : buttons)
          if (button->isChecked())
            set(value);
      });
}

// The order matters: CreateFormatterPages uses the position of a caption as the index into its two
// lists of options. A clause added or moved here must be added or moved in both of them.
const QStringList &ClauseCaptions() {
  static const QStringList captions = {
      QStringLiteral("SELECT"),   QStringLiteral("FROM"),   QStringLiteral("WHERE"),
      QStringLiteral("GROUP BY"), QStringLiteral("HAVING"), QStringLiteral("ORDER BY"),
      QStringLiteral("INTO"),     QStringLiteral("INSERT"), QStringLiteral("VALUES"),
      QStringLiteral("UPDATE"),   QStringLiteral("SET"),    QStringLiteral("DELETE"),
      QStringLiteral("EXECUTE")};
  return captions;
}

} // namespace

// Decides for the number boxes whether a key press may pass. The key code is looked at first,
// because Tab, Enter, Escape and Backspace can carry a control character as their text, which the
// digit test at the end would refuse.
bool IsNumberBoxKey(int key, const QString &text) {
  // The keys a dialog and its boxes act on, which type no character: Tab
  // and Shift+Tab move on, Enter and Escape close the dialog.
  switch (key) {
  case Qt::Key_Backspace:
  case Qt::Key_Tab:
  case Qt::Key_Backtab:
  case Qt::Key_Return:
  case Qt::Key_Enter:
  case Qt::Key_Escape:
  case Qt::Key_Delete:
    return true;
  default:
    break;
  }
  // Keys without text, such as the arrows, Home or Shift alone, type nothing and are let through.
  if (text.isEmpty())
    return true;
  // Just the ASCII digits pass: "7" does, while "-", "." and a space do not, nor do digits of
  // other scripts. Text of more than one character is refused as a whole.
  return text.size() == 1 && text[0] >= QLatin1Char('0') && text[0] <= QLatin1Char('9');
}

// No page is built here. The controls are bound to the working copy, which does not exist until
// FormCreate makes it.
TfmBaseEditorOptions::TfmBaseEditorOptions(QWidget *owner) : TfmOptionsDialog(owner) {
  setObjectName(QStringLiteral("fmBaseEditorOptions"));
  setWindowTitle(QStringLiteral("Editor Options"));
}

// The dialog owns the working copy. Bindings and page frames hold plain pointers into it, and the
// child widgets are destroyed after this body, so none of them may reach for the preferences while
// being torn down.
TfmBaseEditorOptions::~TfmBaseEditorOptions() {
  delete FTmpPrefs;
}

// The caller owns the returned object; FormCreate keeps it in FTmpPrefs and the destructor deletes
// it.
TBasePreferences *TfmBaseEditorOptions::CreateTmpPrefs() {
  return new TBasePreferences;
}

void TfmBaseEditorOptions::SetHelpContext() {
  TfmOptionsDialog::SetHelpContext();
  AssignHelpContext(11120);
}

// The order is fixed. The working copy must be filled before CreatePages runs, since the pages
// take pointers to its parts, and SetControls comes last because it uses the sample and the frames
// that CreatePages makes.
void TfmBaseEditorOptions::FormCreate() {
  FTmpPrefs = CreateTmpPrefs();
  // Without application settings the copy keeps the values a new preferences object starts with,
  // and the dialog can still be shown.
  if (TBaseAppSettings *settings = GetAppSettings())
    FTmpPrefs->Assign(settings->Preferences());
  TfmOptionsDialog::FormCreate();
  // The handler already in place is copied into the lambda before it is replaced, and is called
  // first, so its work on a page change is kept.
  Pages()->OnChange = [this, previous = Pages()->OnChange] {
    if (previous)
      previous();
    // Nothing to reset on the option search page.
    buDefaults()->setEnabled(Pages()->ActivePage() != tsFindOption());
    // This also saves the bound controls into the working copy, so a sample on the page now shown
    // reflects edits made on the page just left.
    RefreshSamples();
  };
  // Until this call the controls show what they were created with, not the values of the working
  // copy.
  SetControls();
}

// Runs while FTmpPrefs is already filled. The bound pages and the spell checking frame are given
// pointers into it here, whereas the color scheme and code completion frames get theirs later, in
// SetControls.
void TfmBaseEditorOptions::CreatePages() {
  tsFindOption()->SetHelpContext(3790);
  CreateGeneralPage();
  CreateDisplayPage();
  CreateCodeCompletionPage();
  CreateFormatterPages();
  TTabSheet *page =
      NewPage("tsColorScheme", QStringLiteral("Color Scheme"), 210, 840, 111221, ecColorScheme);
  FfrmEditorColorScheme = CreateFrame<TEditorColorSchemeFrame>();
  PageLayout(page)->addWidget(FfrmEditorColorScheme, 1);
  page = NewPage("tsKeyMapping", QStringLiteral("Key Mapping"), 600, 842, 11124, ecKeyMapping);
  FKeyMapping = CreateFrame<TKeyMappingFrame>();
  PageLayout(page)->addWidget(FKeyMapping, 1);
  // Key mappings are not part of the preferences, so they get a working copy of their own. It
  // stays as constructed when there is no global module or the module has no mapping.
  FTmpKeyMapping = std::make_unique<TKeyMapping>();
  if (TdmGlobal *dm = dmGlobal(); dm && dm->KeyMapping())
    FTmpKeyMapping->Assign(dm->KeyMapping());
  // The frame keeps a plain pointer to the copy, which the dialog goes on owning. The properties
  // are set before Init so that Init has something to show.
  FKeyMapping->SetProperties(FTmpKeyMapping.get());
  FKeyMapping->Init();
  FKeyMapping->DeleteDisabledCommand();
  page = NewPage("tsSpellChecking", QStringLiteral("Spell Checking"), 700, 843, 11127,
                 ecSpellChecking);
  FfrmAutoReplace = CreateFrame<TAutoReplaceFrame>();
  PageLayout(page)->addWidget(FfrmAutoReplace, 1);
  // The frame is pointed at the spell checking options inside the working copy. Its edits arrive
  // there when buApplyClick calls OkApply, not through the bindings.
  FfrmAutoReplace->SetProperties(FTmpPrefs->Editor2()->AutoCorrection());
  FfrmAutoReplace->Init();
}

// --- pages -----------------------------------------------------------------------

void TfmBaseEditorOptions::CreateGeneralPage() {
  TEditorGeneral *general = FTmpPrefs->Editor2()->General();
  TTabSheet *page = NewPage("tsGeneral", QStringLiteral("General"), 100, 839, 11121, ecGeneral);
  QVBoxLayout *layout = PageLayout(page);
  QGroupBox *group = NewGroup(layout, "gbEditorOptions", QStringLiteral(" Editor options "));
  // A widget can have one layout only. The group arrives with one, and a grid created on it would
  // not be installed until the old layout is gone.
  delete group->layout();
  auto *grid = new QGridLayout(group);
  int cell = 0;
  // Fills the grid in two columns from left to right, in the order of the calls. The fifth box has
  // cell 4 and lands in row 2, column 0; the sixth has cell 5 and lands beside it in column 1.
  auto place = [&](QCheckBox *box) {
    grid->addWidget(box, cell / 2, cell % 2);
    ++cell;
  };
  // These small functions capture the pointer by value, so they outlive this method inside the
  // bindings. They read and write a whole set at a time, which is the form BindFlag expects.
  auto options = [general] { return general->Options(); };
  auto setOptions = [general](TSyntaxMemoOptions v) { general->SetOptions(v); };
  auto additional = [general] { return general->AdditionalOptions(); };
  auto setAdditional = [general](TAddEditorOptions v) { general->SetAdditionalOptions(v); };
  // Creates, names and places a box in one step. The name is needed further down, where the boxes
  // that cannot be changed are looked up by it.
  auto check = [&](const char *name, const QString &caption) {
    auto *box = new QCheckBox(caption);
    box->setObjectName(QString::fromLatin1(name));
    place(box);
    return box;
  };
  BindFlag<TAddEditorOptions>(Bindings(),
                              check("chShowHyperlinks", QStringLiteral("Always show hyperlinks")),
                              additional, setAdditional, kreoShowHyperlinks);
  BindFlag<TAddEditorOptions>(Bindings(),
                              check("chFindTextAtCursor", QStringLiteral("Find text from cursor")),
                              additional, setAdditional, kreoFindTextAtCursor);
  Bindings().Check(check("chInsertMode", QStringLiteral("Insert mode")), general, "ReplaceMode",
                   true);
  // The last column marks a box that says the opposite of its flag. "Trim trailing spaces" is such
  // a box: with soKeepTrailingBlanks in the set it is shown unticked, and ticking it takes the
  // flag out on saving.
  const QList<std::tuple<const char *, QString, TSyntaxMemoOption, bool>> flags = {
      {"chAutoIndent", QStringLiteral("Auto indent"), soAutoIndentMode, false},
      {"chAlwaysShowCaret", QStringLiteral("Show caret in read only mode"), soAlwaysShowCaret,
       false},
      {"chOverwriteBlocks", QStringLiteral("Overwrite blocks"), soOverwriteBlocks, false},
      {"chCopyAsRTF", QStringLiteral("Copy to clipboard as RTF"), soCopyAsRTF, false},
      {"chDragText", QStringLiteral("Drag and drop text"), soDragText, false},
      {"chGroupUndo", QStringLiteral("Group undo"), soGroupUndo, false},
      {"chKeepCaretInText", QStringLiteral("Cursor beyond EOL"), soKeepCaretInText, false},
      {"chTrimTrailingSpaces", QStringLiteral("Trim trailing spaces"), soKeepTrailingBlanks, true},
      {"chGroupRedo", QStringLiteral("Group redo"), soGroupRedo, false},
      {"chDoubleClickLine", QStringLiteral("Double click line"), soDoubleClickLine, false},
      {"chFixedLineHeight", QStringLiteral("Fixed line height"), soFixedLineHeight, false},
      {"chPersistentBlocks", QStringLiteral("Persistent blocks"), soPersistentBlocks, false},
      {"chFixedColumnMove", QStringLiteral("Fixed column move"), soFixedColumnMove, false},
      {"chEnableBlockSel", QStringLiteral("Enable column selection"), soEnableBlockSel, false},
      {"chHideSelection", QStringLiteral("Hide selection (no focus)"), soHideSelection, false},
      {"chHideDynamic", QStringLiteral("Hide dynamic (no focus)"), soHideDynamic, false},
      {"chCollapseEmptyLines", QStringLiteral("Collapse empty lines"), soCallapseEmptyLines,
       false}};
  for (const auto &[name, caption, flag, inverted] : flags)
    BindFlag<TSyntaxMemoOptions>(Bindings(), check(name, caption), options, setOptions, flag,
                                 inverted);
  Bindings().Check(check("chWordWrap", QStringLiteral("Word wrap")), general, "WordWrap");
  const QList<std::tuple<const char *, QString, TSyntaxMemoOption>> more = {
      {"chVariableHorzScrollBar", QStringLiteral("Variable horizontal scrollbar"),
       soVariableHorzScrollBar},
      {"chFloatMarkers", QStringLiteral("Float markers"), soFloatMarkers},
      {"chUndoAfterSave", QStringLiteral("Undo after save"), soUndoAfterSave},
      {"chDisableSelection", QStringLiteral("Disable selection"), soDisableSelection},
      {"chDrawCurLineFocus", QStringLiteral("Draw current line focus"), soDrawCurLineFocus},
      {"chHideCursorOnType", QStringLiteral("Hide cursor on type"), soHideCursorOnType},
      {"chScrollLastLine", QStringLiteral("Scroll last line"), soScrollLastLine},
      {"chGreedySelect", QStringLiteral("Greedy selection"), soGreedySelect},
      {"chKeepSelMode", QStringLiteral("Keep selection mode"), soKeepSelMode},
      {"chSmartCaret", QStringLiteral("Smart caret"), soSmartCaret},
      {"chOptimalFill", QStringLiteral("Optimal fill"), soOptimalFill},
      {"chUnindentKeepAlign", QStringLiteral("Unindent keep align"), soUnindentKeepAlign}};
  for (const auto &[name, caption, flag] : more)
    BindFlag<TSyntaxMemoOptions>(Bindings(), check(name, caption), options, setOptions, flag);
  Bindings().Check(check("chSelectSearchResult", QStringLiteral("Select search result")), general,
                   "SelectSearchResult");
  BindFlag<TSyntaxMemoOptionsEx>(
      Bindings(), check("chSmartPaste", QStringLiteral("Smart paste")),
      [general] { return general->OptionsEx(); },
      [general](TSyntaxMemoOptionsEx v) { general->SetOptionsEx(v); }, soSmartPaste);
  // This box sits on the general page but its value belongs to the display options.
  // ApplyDisableLexer later carries it to the open editors.
  Bindings().Check(check("chDisableLexer", QStringLiteral("Disable all code features")),
                   FTmpPrefs->Editor2()->Display(), "DisableLexer");
  Bindings().Check(check("chResolveAliases", QStringLiteral("Resolve aliases")), general,
                   "ResolveAliases");
  Bindings().Check(check("chSeekVariables", QStringLiteral("Seek variables")), general,
                   "SeekVariables");
  // The options the editor control cannot follow keep their stored value
  // but cannot be changed; the hint says what the editor does instead.
  const QList<QPair<const char *, QString>> fixed = {
      {"chGroupRedo", QStringLiteral("Redo takes back the steps undo took (see Group undo)")},
      {"chKeepCaretInText", QStringLiteral("The caret stays within the text of a line")},
      {"chFixedLineHeight", QStringLiteral("Every line has the height of the editor's font")},
      {"chPersistentBlocks", QStringLiteral("The selection goes when the caret moves")},
      {"chFixedColumnMove", QStringLiteral("Up and Down keep the column the caret was in")},
      {"chFloatMarkers", QStringLiteral("Dropped markers move with the text")},
      {"chKeepSelMode", QStringLiteral("A selection mode chosen stays until another is chosen")},
      {"chSmartCaret", QStringLiteral("Up and Down follow the column as it is shown")},
      {"chOptimalFill", QStringLiteral("Indents are filled as the tab mode says")},
      {"chUnindentKeepAlign", QStringLiteral("Backspace in an indent removes one indent step")},
      {"chSmartPaste", QStringLiteral("Pasted text keeps its indents")}};
  // Disabling a box does not unbind it. Loading still ticks it from the stored flag and saving
  // writes the same state back, so the stored value survives. The names must be among those
  // created above.
  for (const auto &[name, hint] : fixed) {
    auto *box = Find<QCheckBox>(group, name);
    box->setEnabled(false);
    box->setToolTip(hint);
  }

  auto *values = new QGridLayout;
  layout->addLayout(values);
  auto *edTabStops = new QLineEdit;
  edTabStops->setObjectName(QStringLiteral("edTabStops"));
  FilterNumberKeys(edTabStops);
  Bindings().Text(edTabStops, general, "TabStops");
  QSpinBox *edUndoLimit = NewSpin("edUndoLimit", 0, 10000);
  FilterNumberKeys(edUndoLimit);
  Bindings().Spin(edUndoLimit, general, "UndoLimit");
  auto *cbComment = new QComboBox;
  cbComment->setObjectName(QStringLiteral("cbCommentSettings"));
  // The list of comment symbols depends on the server, so it is filled anew on each load before
  // the index is chosen. With 3 entries a stored index of 2 is selected, while 3 is out of range
  // and gives -1, no selection.
  Bindings().Custom(
      [=, this] {
        FillComments();
        cbComment->setCurrentIndex(
            general->CommentIndex() < cbComment->count() ? general->CommentIndex() : -1);
      },
      [=] {
        // Without a selection the stored index is left alone, so opening the dialog with a shorter
        // list does not overwrite it.
        if (cbComment->currentIndex() >= 0)
          general->SetCommentIndex(cbComment->currentIndex());
      });
  QSpinBox *seCollapseLevel = NewSpin("seCollapseLevel", 0, 10000);
  FilterNumberKeys(seCollapseLevel);
  Bindings().Spin(seCollapseLevel, general, "CollapseLevel");
  auto *cbTabMode = new QComboBox;
  cbTabMode->setObjectName(QStringLiteral("cbTabMode"));
  cbTabMode->addItems(
      {GetMessageString(QStringLiteral("sUseTabCharacter"), QStringLiteral("Use Tab character")),
       GetMessageString(QStringLiteral("sInsertSpaces"), QStringLiteral("Insert spaces")),
       GetMessageString(QStringLiteral("sDialogBehaviour"), QStringLiteral("Dialog behaviour")),
       GetMessageString(QStringLiteral("sSmartTab"), QStringLiteral("Smart Tab"))});
  // The binding works on the position in the list, so the order of the items above is part of what
  // is stored. Moving an item would give existing settings another meaning.
  Bindings().Index(cbTabMode, general, "TabMode");
  QSpinBox *seBlockIndent = NewSpin("seBlockIndent", 1, INT_MAX);
  FilterNumberKeys(seBlockIndent);
  Bindings().Spin(seBlockIndent, general, "BlockIndent");
  const QList<QPair<QString, QWidget *>> rows = {
      {QStringLiteral("Tab stops"), edTabStops},
      {QStringLiteral("Undo limit"), edUndoLimit},
      {QStringLiteral("Comment symbols"), cbComment},
      {QStringLiteral("Collapse level"), seCollapseLevel},
      {QStringLiteral("Tab mode"), cbTabMode},
      {QStringLiteral("Block indent"), seBlockIndent}};
  // Named after their boxes, so that the option finder finds the boxes by
  // these captions.
  for (int i = 0; i < rows.size(); ++i) {
    // Two pairs of label and box share a row, with labels in columns 0 and 2 and boxes in columns
    // 1 and 3. For i = 3, "Collapse level", that is row 1, label in column 2 and box in column 3.
    values->addWidget(BuddyLabel(rows[i].first, rows[i].second), i / 2, (i % 2) * 2);
    values->addWidget(rows[i].second, i / 2, (i % 2) * 2 + 1);
  }
}

// Looks the box up in the whole dialog, so it must already have been placed on a page. That holds
// when bindings are loaded, as SetControls runs after the pages are built.
void TfmBaseEditorOptions::FillComments() {
  auto *box = Find<QComboBox>(this, "cbCommentSettings");
  // Clearing first keeps repeated loads from adding the entries again.
  box->clear();
  TBaseServer *server = GetServerKind();
  TComments *comments = server ? server->Comments() : nullptr;
  for (int i = 0; comments && i < comments->Count(); ++i)
    box->addItem(comments->Items(i)->StartStr + QStringLiteral("...") +
                 comments->Items(i)->FinishStr);
}

void TfmBaseEditorOptions::CreateDisplayPage() {
  TEditorProperties *editor = FTmpPrefs->Editor2();
  TEditorDisplay *display = editor->Display();
  TEditorGeneral *general = editor->General();
  TTabSheet *page = NewPage("tsDisplay", QStringLiteral("Display"), 201, 162, 11122, ecDisplay);
  QVBoxLayout *layout = PageLayout(page);
  // The page writes into the working copy as it changes: a binding list of
  // its own.
  auto display_ = std::make_shared<TOptionBindings>();
  // The list is shared because the load and save functions set up at the end of this method hold
  // on to it. The reference is just a shorthand for use while the page is built.
  TOptionBindings &bind = *display_;
  auto changed = [this] { DisplayChange(); };

  QGroupBox *gutter = NewGroup(layout, "gbGutter", QStringLiteral(" Gutter "));
  auto *chAutoWidth =
      NewCheck(gutter->layout(), "chGutterAutoWidth", QStringLiteral("Gutter auto width"));
  BindFlag<TSyntaxMemoOptionsEx>(
      bind, chAutoWidth, [general] { return general->OptionsEx(); },
      [general](TSyntaxMemoOptionsEx v) { general->SetOptionsEx(v); }, soAutoLineNumGutter);
  QSpinBox *edGutterWidth = NewSpin("edGutterWidth", 0, 100);
  AddRow(gutter->layout(), QStringLiteral("Width"), edGutterWidth);
  bind.Spin(edGutterWidth, display, "GutterWidth");
  QCheckBox *chShowLineNums =
      NewCheck(gutter->layout(), "chShowLineNums", QStringLiteral("Show line numbers"));
  bind.Check(chShowLineNums, general, "ShowLineNumbers");
  QCheckBox *chFolding =
      NewCheck(gutter->layout(), "chFolding", QStringLiteral("Use code folding"));
  bind.Check(chFolding, general, "CodeFolding");
  QCheckBox *chLineState =
      NewCheck(gutter->layout(), "chLineState", QStringLiteral("Display line state"));
  bind.Check(chLineState, display, "DisplayLineState");
  auto *cbNumberStyle = new QComboBox;
  cbNumberStyle->setObjectName(QStringLiteral("cbNumberStyle"));
  cbNumberStyle->addItems({QStringLiteral("Default"), QStringLiteral("Every tenth row numbered"),
                           QStringLiteral("Every one in five rows"),
                           QStringLiteral("Current row only")});
  AddRow(gutter->layout(), QStringLiteral("Numbering style"), cbNumberStyle);
  bind.Index(cbNumberStyle, display, "NumberingStyle");
  auto *cbNumberFont = new QFontComboBox;
  cbNumberFont->setObjectName(QStringLiteral("cbNumberFontName"));
  QSpinBox *seNumberFontSize = NewSpin("seNumberFontSize", 1, 100);
  auto *chNumberFixed = new QCheckBox(QStringLiteral("Show only fixed-width fonts"));
  chNumberFixed->setObjectName(QStringLiteral("chNumberFixedPitchOnly"));
  AddControls(gutter->layout(), {BuddyLabel(QStringLiteral("Font"), cbNumberFont), cbNumberFont,
                                 BuddyLabel(QStringLiteral("Size"), seNumberFontSize),
                                 seNumberFontSize, chNumberFixed});
  // Just the family name is stored. The size has a property and a spin box of its own.
  bind.Custom([=] { cbNumberFont->setCurrentFont(QFont(display->NumberFont())); },
              [=] { display->SetNumberFont(cbNumberFont->currentFont().family()); });
  bind.Spin(seNumberFontSize, display, "NumberFontSize");

  QGroupBox *margin = NewGroup(layout, "gbRightMargin", QStringLiteral(" Right margin "));
  QCheckBox *chMarginVisible =
      NewCheck(margin->layout(), "chRightMarginVisible", QStringLiteral("Visible"));
  bind.Check(chMarginVisible, display, "VisibleRightMargin");
  QSpinBox *edRightMargin = NewSpin("edRightMargin", 1, 500);
  AddRow(margin->layout(), QStringLiteral("Position"), edRightMargin);
  bind.Spin(edRightMargin, display, "RightMargin");
  QCheckBox *chWordBreak =
      NewCheck(margin->layout(), "chWordBreakOnMargin", QStringLiteral("Word break"));
  // This flag lives in the same set as most boxes of the general page, though it is saved at
  // another time. Neither page undoes the other, because BindFlag reads the current set before it
  // changes its flag.
  BindFlag<TSyntaxMemoOptions>(
      bind, chWordBreak, [general] { return general->Options(); },
      [general](TSyntaxMemoOptions v) { general->SetOptions(v); }, soBreakOnRightMargin);

  QGroupBox *fonts = NewGroup(layout, "gbEditorFonts", QStringLiteral(" Default editor fonts "));
  auto *chEditorFixed = NewCheck(fonts->layout(), "chEditorFixedPitchOnly",
                                 QStringLiteral("Show only fixed-width fonts"));
  auto *cbEditorFont = new QFontComboBox;
  cbEditorFont->setObjectName(QStringLiteral("cbEditorFontName"));
  QSpinBox *seEditorFontSize = NewSpin("seEditorFontSize", 1, 100);
  AddControls(fonts->layout(),
              {BuddyLabel(QStringLiteral("Font"), cbEditorFont), cbEditorFont,
               BuddyLabel(QStringLiteral("Size"), seEditorFontSize), seEditorFontSize});
  bind.Custom([=] { cbEditorFont->setCurrentFont(QFont(display->Font())); },
              [=] { display->SetFont(cbEditorFont->currentFont().family()); });
  bind.Spin(seEditorFontSize, display, "FontSize");
  // The two "fixed-width" boxes narrow the list of fonts offered and are not bound to any
  // preference.
  for (const auto &[filter, box] :
       {std::pair{chNumberFixed, cbNumberFont}, std::pair{chEditorFixed, cbEditorFont}})
    connect(filter, &QCheckBox::toggled, this, [box = box](bool fixed) {
      box->setFontFilters(fixed ? QFontComboBox::MonospacedFonts : QFontComboBox::AllFonts);
    });

  QGroupBox *staples = NewGroup(layout, "gbStaples", QStringLiteral(" Code staples "));
  QCheckBox *chStaples = NewCheck(staples->layout(), "chStaplesVisible", QStringLiteral("Visible"));
  bind.Check(chStaples, display, "VisibleStaples");
  QSpinBox *seStaplesOffset = NewSpin("seStaplesOffset", 1, 100);
  AddRow(staples->layout(), QStringLiteral("Offset"), seStaplesOffset);
  bind.Spin(seStaplesOffset, display, "StaplesOffset");
  QCheckBox *chSingle =
      NewCheck(staples->layout(), "chStaplesRandomize", QStringLiteral("Single color"));
  bind.Check(chSingle, display, "RandomStapleColors");

  FsmmFontSample = new TSQLUniMemo;
  FsmmFontSample->setObjectName(QStringLiteral("smmFontSample"));
  FsmmFontSample->setReadOnly(true);
  FsmmFontSample->setFixedHeight(80);
  FsmmFontSample->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  FsmmFontSample->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  // A code editor's gutter, so that the sample shows the gutter settings too.
  FsmmFontSample->setMargins(3);
  // An empty line, then the sample text after 20 spaces, so that the text stands clear of the top
  // and the gutter.
  FsmmFontSample->SetText(QStringLiteral("\n") + QString(20, QLatin1Char(' ')) +
                          QStringLiteral("Sample Text 12345\n"));
  layout->addWidget(FsmmFontSample);

  // Loaded with the other pages (locked), saved on every change.
  Bindings().Custom(
      [this, display_] {
        // The former state is restored instead of plain false, because SetControls has usually set
        // the lock already and must find it still set. Without the lock, the first control loaded
        // would signal a change, and DisplayChange would save the whole page, writing the controls
        // not yet loaded over their stored values.
        const bool locked = FIsPropertiesChangeLocked;
        FIsPropertiesChangeLocked = true;
        display_->Load();
        FIsPropertiesChangeLocked = locked;
      },
      nullptr);
  // Keeps the page's own list alive and saves all of it, whichever control changed. The dialog's
  // main binding list gets no save step for this page.
  FDisplayChange = [display_] { display_->Save(); };
  // A control added to this page needs a place in one of these three loops as well as a binding;
  // without it, its changes would not be saved until some other control of the page changes.
  for (QCheckBox *box : {chAutoWidth, chShowLineNums, chFolding, chLineState, chMarginVisible,
                         chWordBreak, chStaples, chSingle})
    connect(box, &QCheckBox::toggled, this, changed);
  for (QSpinBox *box :
       {edGutterWidth, seNumberFontSize, edRightMargin, seEditorFontSize, seStaplesOffset})
    connect(box, &QSpinBox::valueChanged, this, changed);
  // The casts give the braced list a single element type, which it needs because a font box and a
  // plain combo box have different pointer types.
  for (QComboBox *box : {static_cast<QComboBox *>(cbNumberFont),
                         static_cast<QComboBox *>(cbEditorFont), cbNumberStyle})
    connect(box, &QComboBox::currentIndexChanged, this, changed);
}

// Called for every change signalled by the controls of the display page.
void TfmBaseEditorOptions::DisplayChange() {
  // While controls are being loaded their signals are not edits and must not be written back.
  if (FIsPropertiesChangeLocked)
    return;
  // Saving comes first, because the sample is drawn from the working copy and not from the
  // controls.
  FDisplayChange();
  UpdateFontSample();
}

// The color scheme frame may not exist yet if the page changes while the pages are still being
// built; there is then nothing to refresh.
void TfmBaseEditorOptions::RefreshSamples() {
  // The samples show what every page holds so far, whichever page is shown.
  if (FIsPropertiesChangeLocked || !FfrmEditorColorScheme)
    return;
  // This writes to the working copy alone, so the application's settings are unaffected until
  // ApplySettings runs.
  Bindings().Save();
  UpdateFontSample();
  FfrmEditorColorScheme->RefreshSample();
}

// Styles the sample from the working copy. Whoever calls this must have saved the controls first
// if their latest values are to be seen.
void TfmBaseEditorOptions::UpdateFontSample() {
  TSQLUniMemoStyleUpdater().UpdateCodeEditor(FsmmFontSample, FTmpPrefs->Editor2());
}

// The frame is merely created and placed here. SetControls hands it the editor properties, and
// does so again after a reset.
void TfmBaseEditorOptions::CreateCodeCompletionPage() {
  TTabSheet *page = NewPage("tsCodeCompletion", QStringLiteral("Code Completion"), 252, 61, 111222,
                            ecCodeCompletion);
  FfrmEditorCodeCompletion = CreateFrame<TEditorCodeCompletionFrame>();
  PageLayout(page)->addWidget(FfrmEditorCodeCompletion, 1);
}

void TfmBaseEditorOptions::CreateFormatterPages() {
  TBaseSQLFormatterOptions *formatter = FTmpPrefs->Formatter();
  // One getter and one setter serve the boxes on both formatter pages whose flags share this set.
  auto option = [formatter] { return formatter->Option(); };
  auto setOption = [formatter](SQLFormatTypes::TOptions v) { formatter->SetOption(v); };

  TTabSheet *page =
      NewPage("tsFormatter", QStringLiteral("SQL Formatter"), 501, 841, 11123, ecFormatter);
  QVBoxLayout *layout = PageLayout(page);
  BindFlag<SQLFormatTypes::TOptions>(
      Bindings(), NewCheck(layout, "chFormatQuery", QStringLiteral("Format SQL query")), option,
      setOption, opFormatQuery);
  BindFlag<SQLFormatTypes::TOptions>(
      Bindings(), NewCheck(layout, "chFormatSubQuery", QStringLiteral("Format subquery")), option,
      setOption, opFormatSubQuery);
  NewCheck(layout, "chFormatBeginEnd", QStringLiteral("Format BEGIN, END "))->hide();

  page = NewPage("tsSQLWords", QStringLiteral("SQL Words"), 522, 844, 111231, ecSQLWords);
  layout = PageLayout(page);
  QSpinBox *seIndent = NewSpin("seIndentInList", 0, INT_MAX);
  FilterNumberKeys(seIndent);
  AddRow(layout, QStringLiteral("Indent in list"), seIndent);
  Bindings().Spin(seIndent, formatter, "ListIndent");
  auto *lists = new QHBoxLayout;
  layout->addLayout(lists);
  // The two lists below run parallel to ClauseCaptions. Position 3 is "GROUP BY" there, crGroupBy
  // here and ilGroupBy in the next list.
  const QList<TCRLFFirstElementOption> wrap = {crSelect,  crFrom,   crWhere,  crGroupBy, crHaving,
                                               crOrderBy, crInto,   crInsert, crValues,  crUpdate,
                                               crSet,     crDelete, crExecute};
  const QList<TInLineOption> inLine = {ilSelect,  ilFrom,   ilWhere,  ilGroupBy, ilHaving,
                                       ilOrderBy, ilInto,   ilInsert, ilValues,  ilUpdate,
                                       ilSet,     ilDelete, ilExecute};
  auto *gbWrap = new QGroupBox(QStringLiteral(" Wrap first element "));
  gbWrap->setObjectName(QStringLiteral("chgCRLFFirstElem"));
  auto *wrapLayout = new QVBoxLayout(gbWrap);
  auto *gbInLine = new QGroupBox(QStringLiteral(" Params in line/list "));
  gbInLine->setObjectName(QStringLiteral("chgListParamsInLine"));
  auto *inLineLayout = new QVBoxLayout(gbInLine);
  // The captions set the number of rounds, so both lists must have at least as many entries; a
  // shorter one would be read past its end.
  for (int i = 0; i < ClauseCaptions().size(); ++i) {
    auto *wrapBox = new QCheckBox(ClauseCaptions()[i]);
    wrapBox->setObjectName(QStringLiteral("chgCRLFFirstElem%1").arg(i));
    wrapLayout->addWidget(wrapBox);
    BindFlag<TCRLFFirstElementOptions>(
        Bindings(), wrapBox, [formatter] { return formatter->OptionCRLFFirstElement(); },
        [formatter](TCRLFFirstElementOptions v) { formatter->SetOptionCRLFFirstElement(v); },
        wrap[i]);
    auto *inLineBox = new QCheckBox(ClauseCaptions()[i]);
    inLineBox->setObjectName(QStringLiteral("chgListParamsInLine%1").arg(i));
    inLineLayout->addWidget(inLineBox);
    BindFlag<TInLineOptions>(
        Bindings(), inLineBox, [formatter] { return formatter->OptionInLine(); },
        [formatter](TInLineOptions v) { formatter->SetOptionInLine(v); }, inLine[i]);
  }
  lists->addWidget(gbWrap);
  lists->addWidget(gbInLine);
  auto *choices = new QVBoxLayout;
  lists->addLayout(choices);
  // Makes a titled group of radio buttons and returns them in the order of the captions. Callers
  // pick them by position, so the captions and the values paired with them must keep the same
  // order.
  auto radios = [&](const char *name, const QString &caption, const QStringList &items) {
    QGroupBox *group = NewGroup(choices, name, caption);
    QList<QRadioButton *> buttons;
    for (int i = 0; i < items.size(); ++i)
      buttons << NewRadio(group->layout(), "", items[i]);
    // The buttons are created without a name and get one from the group and the position, such as
    // rgORANDItem0 for "Left".
    for (int i = 0; i < buttons.size(); ++i)
      buttons[i]->setObjectName(QStringLiteral("%1Item%2").arg(QString::fromLatin1(name)).arg(i));
    return buttons;
  };
  QList<QRadioButton *> orAnd =
      radios("rgORAND", QStringLiteral(" OR - AND "),
             {QStringLiteral("Left"), QStringLiteral("Separate"), QStringLiteral("Right")});
  BindChoice<TOrAndOption>(
      Bindings(), {{orAnd[0], opOrAndLeft}, {orAnd[1], opOrAndFull}, {orAnd[2], opOrAndRight}},
      [formatter] { return formatter->OptionOrAnd(); },
      [formatter](TOrAndOption v) { formatter->SetOptionOrAnd(v); });
  const QStringList cases = {QStringLiteral("Default"), QStringLiteral("Upper"),
                             QStringLiteral("Lower"), QStringLiteral("Capitalize")};
  // Pairs the four buttons with their values in the order of the captions in cases. Both case
  // groups use it, so they cannot drift apart.
  auto caseChoice = [](const QList<QRadioButton *> &b) {
    return QList<QPair<QRadioButton *, TCaseWord>>{
        {b[0], cwDefault}, {b[1], cwUpper}, {b[2], cwLower}, {b[3], cwUpperLower}};
  };
  BindChoice<TCaseWord>(
      Bindings(), caseChoice(radios("rgKeyWordCase", QStringLiteral(" Keywords case"), cases)),
      [formatter] { return formatter->CaseReservedWord(); },
      [formatter](TCaseWord v) { formatter->SetCaseReservedWord(v); });
  BindChoice<TCaseWord>(
      Bindings(), caseChoice(radios("rgIdentCase", QStringLiteral(" Identifiers case "), cases)),
      [formatter] { return formatter->CaseIdentifier(); },
      [formatter](TCaseWord v) { formatter->SetCaseIdentifier(v); });
  BindFlag<SQLFormatTypes::TOptions>(
      Bindings(), NewCheck(choices, "chSpaceBeforeBracket", QStringLiteral("Space before bracket")),
      option, setOption, opSpaceBeforeBracket);
  BindFlag<SQLFormatTypes::TOptions>(
      Bindings(), NewCheck(choices, "chSpaceIntoBracket", QStringLiteral("Space into brackets")),
      option, setOption, opSpaceIntoBracket);
  choices->addStretch(1);
}

// --- running ---------------------------------------------------------------------

void TfmBaseEditorOptions::SetControls() {
  // Brings all controls in line with the working copy, at the start and after a reset. The lock
  // keeps DisplayChange and RefreshSamples from saving half-loaded controls, and its former state
  // is put back afterwards.
  const bool locked = FIsPropertiesChangeLocked;
  FIsPropertiesChangeLocked = true;
  Bindings().Load();
  FIsPropertiesChangeLocked = locked;
  // The lock held back any refresh during loading, so the sample is brought up to date once here.
  UpdateFontSample();
  // These two frames are not in the binding list. Handing them the same properties again is how
  // they learn of values that a reset has changed.
  FfrmEditorColorScheme->SetEditorProperties(FTmpPrefs->Editor2());
  FfrmEditorCodeCompletion->SetEditorProperties(FTmpPrefs->Editor2());
}

// AfterConstruction is called here, on the finished object, and before the dialog is run.
bool TfmBaseEditorOptions::Execute() {
  AfterConstruction();
  return TfmOptionsDialog::Execute();
}

// A result other than mrOk gives up the edits. The key mapping frame is told so explicitly, while
// the preferences need no undoing, because the edits are in a copy that is deleted with the
// dialog. What an earlier Apply has already passed on stays in force.
void TfmBaseEditorOptions::done(int result) {
  if (result == mrOk)
    buApplyClick();
  else
    FKeyMapping->CancelApply();
  TfmOptionsDialog::done(result);
}

// The order counts: the bindings and both frames must have put their edits into the working copies
// before ApplySettings copies those to the application.
void TfmBaseEditorOptions::buApplyClick() {
  Bindings().Save();
  FKeyMapping->OkApply();
  FfrmAutoReplace->OkApply();
  ApplySettings();
}

void TfmBaseEditorOptions::ApplySettings() {
  TBaseAppSettings *settings = GetAppSettings();
  // Without application settings nothing is applied, the key mapping and the refresh of open
  // editors included.
  if (!settings)
    return;
  // The settings in memory are changed before they are stored. If storing fails, the user is told
  // why and the method goes on, so the new options still hold for the running program.
  settings->Preferences()->Assign(FTmpPrefs);
  if (!settings->Save())
    ShowErrorMessage(GetMessageStringFmt(QStringLiteral("sSettingsNotSavedFmt"),
                                         QStringLiteral("The settings could not be stored: %s"),
                                         {settings->LastError()}));
  // This must follow the assignment above, since the styles are taken from the settings just
  // replaced.
  if (TdmGlobal *dm = dmGlobal()) {
    // The open editors' lexer takes the stored scheme's styles.
    dm->ApplySchemeFormats();
    if (dm->KeyMapping())
      dm->KeyMapping()->Assign(FTmpKeyMapping.get());
  }
  ApplyDisableLexer();
  // The list is taken once and serves both loops. It holds child widgets as well as windows, which
  // is why the first loop filters for windows and the second finds frames at any depth.
  const QList<QWidget *> widgets = QApplication::allWidgets();
  // The dialog itself is left out; its sample is styled from the working copy by UpdateFontSample.
  if (TdmGlobal *dm = dmGlobal())
    for (QWidget *widget : widgets)
      if (widget->isWindow() && widget != this)
        dm->GlobalUpdateComponents(widget, &TSQLUniMemo::staticMetaObject);
  // Each frame is given the properties it already has. The call is made for its effect, so that
  // the frame applies their changed values.
  for (QWidget *widget : widgets)
    if (auto *frame = qobject_cast<TBaseEditFrame *>(widget))
      frame->SetEditorProperties(frame->EditorProperties());
}

// Reads the option from the application's settings and not from the working copy, so it must run
// after ApplySettings has assigned them.
void TfmBaseEditorOptions::ApplyDisableLexer() {
  TBaseAppSettings *settings = GetAppSettings();
  if (!settings)
    return;
  const bool disabled = settings->Editor()->Display()->DisableLexer();
  // The script tool's options keep a switch of their own, which is set to match. The frames that
  // are already open are then switched one by one.
  settings->Tools()->SQLScript()->SetDisableLexer(disabled);
  for (QWidget *widget : QApplication::allWidgets())
    if (auto *frame = qobject_cast<TEditFrame *>(widget))
      frame->SetDisableLexer(disabled);
}

// --- reset -----------------------------------------------------------------------

bool TfmBaseEditorOptions::GetCanResetCategory() const {
  // The option search page has no options to reset. FormCreate disables the defaults button by the
  // same test, and the two should stay in step.
  return Pages()->ActivePage() != tsFindOption();
}

// Resets the working copies on all pages. The application's settings change when the dialog is
// applied, so cancelling afterwards still undoes the reset.
void TfmBaseEditorOptions::aResetDefaultExecute() {
  // Any answer but Yes, closing the message included, leaves everything as it was.
  if (MessageDlgEx(GetMessageString(QStringLiteral("sResetEditorOptions"),
                                    QStringLiteral("All editor options will be set to default "
                                                   "values. Proceed anyway?")),
                   mtWarning, mbYesNo, 0) != mrYes)
    return;
  TEditorProperties *editor = FTmpPrefs->Editor2();
  editor->Init();
  FTmpPrefs->Formatter()->Init();
  TEditorSchemes builtIn;
  // A new set of schemes has no callback for the code completion styles, so it borrows the one
  // from the schemes being edited. The callback must be in place before InitCodeCompletionStyles
  // is called.
  builtIn.OnInitCodeCompletionStyles = editor->Schemes()->OnInitCodeCompletionStyles;
  builtIn.InitCodeCompletionStyles();
  // The defaults have to be copied, because builtIn is a local object that is gone when this
  // method ends.
  editor->Schemes()->Assign(&builtIn);
  SetControls();
  // The substitutions come back as last stored; mode and case options take
  // their defaults.
  FfrmAutoReplace->ResetToDefault();
  // The substitutions are put back before Init is called, because this is the same object the
  // frame was given through SetProperties.
  if (TBaseAppSettings *settings = GetAppSettings())
    editor->AutoCorrection()->Substitutions()->Assign(
        settings->Editor2()->AutoCorrection()->Substitutions());
  FfrmAutoReplace->Init();
  // The key mapping lies outside the preferences, so it is reset by its own frame.
  FKeyMapping->ResetToDefaults();
}

void TfmBaseEditorOptions::aResetCurrentExecute() {
  TTabSheet *page = Pages()->ActivePage();
  // The test is repeated here because the action could be run without the button that FormCreate
  // disables. A missing page ends it too.
  if (!page || !GetCanResetCategory())
    return;
  if (MessageDlgEx(GetMessageStringFmt(QStringLiteral("sResetEditorCategory"),
                                       QStringLiteral("Editor options in '%s' category will be "
                                                      "set to default values. Proceed anyway?"),
                                       {page->Caption()}),
                   mtWarning, mbYesNo, 0) != mrYes)
    return;
  // The other pages keep what was edited on them.
  Bindings().Save();
  // The save above matters because SetControls reloads all bound controls at the end; edits still
  // held by the controls alone would be lost there.
  TEditorProperties *editor = FTmpPrefs->Editor2();
  switch (GetActiveCategory()) {
  // The two pages are reset together because their options are interwoven: "Show line numbers" is
  // on the display page but stored in General, and "Disable all code features" is on the general
  // page but stored in Display.
  case ecGeneral:
  case ecDisplay:
    editor->General()->Init();
    editor->Display()->Init();
    break;
  case ecColorScheme:
    // Just the active scheme is reset, and just when a built-in scheme has the same name. A scheme
    // with another name has no defaults to go back to and stays as it is.
    if (TEditorScheme *scheme = editor->GetActiveScheme()) {
      TEditorSchemes builtIn;
      if (TEditorScheme *fresh = builtIn.FindByName(scheme->Name())) {
        // The code completion styles are left out here, as they have a page and a case of their
        // own below.
        scheme->General()->Assign(fresh->General());
        scheme->SQL()->Assign(fresh->SQL());
        scheme->Debugger()->Assign(fresh->Debugger());
      }
    }
    break;
  case ecCodeCompletion:
    if (TEditorScheme *scheme = editor->GetActiveScheme()) {
      TEditorSchemes builtIn;
      // Unlike the case above, this one needs the completion styles filled in, so the callback is
      // borrowed and run before the scheme is looked up.
      builtIn.OnInitCodeCompletionStyles = editor->Schemes()->OnInitCodeCompletionStyles;
      builtIn.InitCodeCompletionStyles();
      if (TEditorScheme *fresh = builtIn.FindByName(scheme->Name()))
        scheme->CodeCompletion()->Assign(fresh->CodeCompletion());
    }
    break;
  // Both pages edit the same formatter object, so a reset from either one resets the options on
  // both.
  case ecFormatter:
  case ecSQLWords:
    FTmpPrefs->Formatter()->Init();
    break;
  case ecSpellChecking:
    // The frame resets itself; SetControls below does not touch it.
    FfrmAutoReplace->ResetToDefault();
    break;
  case ecKeyMapping:
    FKeyMapping->ResetToDefaults();
    break;
  default:
    break;
  }
  // Shows the values just reset. The bound controls of the other pages are reloaded as well and
  // come back as saved above.
  SetControls();
}
