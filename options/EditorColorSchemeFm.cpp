/*
 * Fills a tree with the scheme's stylable elements and lets the focused one be edited, with a
 * read-only SQL sample showing the outcome. Each tree item carries a group and a property name,
 * and StyleOf turns that pair into the live style object inside FActiveScheme. That object is
 * handed to the style frame, which edits it in place and calls back to RefreshSample.
 * SetEditorProperties must run before there is a scheme to edit; until then FActiveScheme is null
 * and no element has a style. After a switch of scheme, FActiveScheme is fetched anew before the
 * style frame and the sample are refreshed.
 */
#include "options/EditorColorSchemeFm.h"

#include "appcore/BaseServer.h"
#include "appcore/GlobalDm.h"
#include "editor/SQLUniMemo.h"
#include "editorcore/EditorFontStyles.h"
#include "editorcore/EditorOptions.h"
#include "editorcore/EditorSchemes.h"
#include "editorcore/SQLUniSyn.h"
#include "options/ControlStyleSQLUniMemo.h"
#include "options/EditorFontStyleFm.h"

#include <QAction>
#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QTreeWidget>
#include <QDebug>
#include <QVBoxLayout>

namespace {

// One row of the tree: Caption is what the user reads, while Group and Property are looked up as
// Qt property names and so must match the scheme's spelling exactly.
struct TElement {
  const char *Group;
  const char *Caption;
  const char *Property;
};

// Rows of one group must stay next to each other, because FillStyles opens a new top-level node
// whenever the group name changes. Caption and property may differ: "Function" is shown for the
// property "SQLFunction".
constexpr TElement Elements[] = {{"General", "Default text", "DefaultText"},
                                 {"General", "Current line", "CurrentLine"},
                                 {"General", "Gutter background", "GutterBackground"},
                                 {"General", "Line number", "LineNumber"},
                                 {"General", "Block staple", "BlockStaple"},
                                 {"General", "Right margin", "RightMargin"},
                                 {"General", "Selected text", "SelectedText"},
                                 {"General", "Search mark", "SearchMark"},
                                 {"SQL", "String", "StringToken"},
                                 {"SQL", "Number", "Number"},
                                 {"SQL", "Keyword", "Keyword"},
                                 {"SQL", "Symbol", "Symbol"},
                                 {"SQL", "Comment", "Comment"},
                                 {"SQL", "Identifier link", "Link"},
                                 {"SQL", "Highlighted link", "LinkHighlight"},
                                 {"SQL", "Table alias", "TableAlias"},
                                 {"SQL", "Datatype", "Datatype"},
                                 {"SQL", "Variable", "Variable"},
                                 {"SQL", "Function", "SQLFunction"},
                                 {"SQL", "Parentheses", "Parentheses"},
                                 {"SQL", "Wrong symbol", "WrongSymbol"},
                                 {"Debugger", "Breakpoint", "Breakpoint"},
                                 {"Debugger", "Disabled breakpoint", "DisabledBreakpoint"},
                                 {"Debugger", "Execution point", "ExecutionPoint"},
                                 {"Debugger", "Error line", "ErrorLine"}};

// Group nodes carry only GroupRole; the missing PropertyRole is what tells them from elements.
constexpr int GroupRole = Qt::UserRole;
constexpr int PropertyRole = Qt::UserRole + 1;

// Changes the visible text only. The item data keeps "General", since that is the name StyleOf
// looks up in the scheme.
QString GroupCaption(const QString &group) {
  return group == QLatin1String("General") ? QStringLiteral("Editor") : group;
}

} // namespace

// Loads the sample's lexer, lays out the controls and connects the signals last. FActiveScheme is
// still null here, so the sample gets its scheme colours only later, from SetEditorProperties.
TEditorColorSchemeFrame::TEditorColorSchemeFrame(QWidget *parent)
    : TLocalizedFrame(parent), FcbScheme(new QComboBox), FtlStyles(new QTreeWidget),
      FfrmFontStyle(CreateFrame<TEditorFontStyleFrame>()), FmeSample(new TSQLUniMemo),
      FsySample(new TSQLUniSyn(this)) {
  setObjectName(QStringLiteral("frmEditorColorScheme"));
  FcbScheme->setObjectName(QStringLiteral("cbScheme"));
  FtlStyles->setObjectName(QStringLiteral("tlStyles"));
  FtlStyles->setHeaderHidden(true);
  FtlStyles->setMinimumHeight(260);
  FtlStyles->setContextMenuPolicy(Qt::ActionsContextMenu);
  auto *reset = new QAction(QStringLiteral("Reset Style"), FtlStyles);
  reset->setObjectName(QStringLiteral("bbResetStyle"));
  FtlStyles->addAction(reset);
  connect(reset, &QAction::triggered, this, [this] { ResetStyle(); });
  FmeSample->setObjectName(QStringLiteral("meSample"));
  FmeSample->setReadOnly(true);
  FmeSample->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  FmeSample->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  FmeSample->setMinimumHeight(140);
  // The sample has a lexer of its own, for the server kind, so that it shows
  // the scheme being edited while the open editors keep the stored one.
  FsySample->OnInitLexer = [this](QObject *, TServerType type, int dialect) {
    sySampleInitLexer(int(type), dialect);
  };
  // Without a server kind the sample is left with no lexer loaded here and the page still works
  // for editing styles.
  if (TBaseServer *server = GetServerKind()) {
    FsySample->SetAdjustEndOfStatement(server->IsStatementEndAdjustable());
    FsySample->SetSQLDialect(server->GetSQLDialect(nullptr));
    const TServerType type = server->GetEditorServerType(nullptr);
    // When the syntax object already has the wanted server type, the lexer is loaded by a direct
    // call; otherwise the load is left to the change of type. The dialect is set beforehand, so it
    // is known by then.
    if (type == FsySample->ServerType())
      sySampleInitLexer(int(type), FsySample->SQLDialect());
    else
      FsySample->SetServerType(type);
  }
  FmeSample->SetSyntObj(FsySample);
  FmeSample->SetText(
      QStringLiteral("/* A sample of the scheme */\nSELECT c.id, c.name, 'text', 42\n"
                     "  FROM customers c\n WHERE c.created > NOW() -- recent\n"));

  auto *top = new QHBoxLayout;
  auto *laScheme = new QLabel(QStringLiteral("Scheme"));
  laScheme->setBuddy(FcbScheme);
  top->addWidget(laScheme);
  top->addWidget(FcbScheme, 1);
  auto *middle = new QHBoxLayout;
  middle->addWidget(FtlStyles, 1);
  middle->addWidget(FfrmFontStyle, 1);
  // The widgets were created without a parent; putting their layouts into this one makes them
  // children of the frame, which then deletes them.
  auto *layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->addLayout(top);
  layout->addLayout(middle, 1);
  layout->addWidget(FmeSample);

  // The tree is filled before its signal is connected, so filling it does not call
  // ShowFocusedElement.
  FillStyles();
  FfrmFontStyle->OnChange = [this] { RefreshSample(); };
  connect(FcbScheme, &QComboBox::currentIndexChanged, this, [this] { cbSchemePropertiesChange(); });
  connect(FtlStyles, &QTreeWidget::currentItemChanged, this, [this] { ShowFocusedElement(); });
}

void TEditorColorSchemeFrame::FillStyles() {
  FtlStyles->clear();
  QTreeWidgetItem *group = nullptr;
  for (const TElement &element : Elements) {
    const QString name = QString::fromLatin1(element.Group);
    // Starts a new node when the group name differs from the last node's. The raw name is
    // compared, not the caption, as "General" is displayed as "Editor".
    if (!group || group->data(0, GroupRole).toString() != name) {
      group = new QTreeWidgetItem(FtlStyles, {GroupCaption(name)});
      group->setData(0, GroupRole, name);
    }
    auto *item = new QTreeWidgetItem(group, {QString::fromLatin1(element.Caption)});
    item->setData(0, GroupRole, name);
    item->setData(0, PropertyRole, QString::fromLatin1(element.Property));
  }
  FtlStyles->expandAll();
}

// Walks two levels of Qt properties: "SQL" and "Keyword" give the object in the scheme's SQL
// property, then the style in that object's Keyword property. An unknown name yields an invalid
// variant and hence null, and the cast also gives null for an object that is not a style, so
// callers must check the result.
TCustomEditorFontStyle *TEditorColorSchemeFrame::StyleOf(TEditorScheme *scheme,
                                                         const QString &group,
                                                         const QString &property) {
  if (!scheme || property.isEmpty())
    return nullptr;
  auto *colors = scheme->property(group.toLatin1().constData()).value<QObject *>();
  if (!colors)
    return nullptr;
  return qobject_cast<TCustomEditorFontStyle *>(
      colors->property(property.toLatin1().constData()).value<QObject *>());
}

// A group node has no property name, so StyleOf receives an empty string and returns null for it.
TCustomEditorFontStyle *TEditorColorSchemeFrame::FocusedStyle() const {
  QTreeWidgetItem *item = FtlStyles->currentItem();
  if (!item)
    return nullptr;
  return StyleOf(FActiveScheme, item->data(0, GroupRole).toString(),
                 item->data(0, PropertyRole).toString());
}

// Takes non-null settings and keeps the pointer, so later edits reach that same object.
void TEditorColorSchemeFrame::SetEditorProperties(TEditorProperties *properties) {
  FProperties = properties;
  // Clearing and filling the combo box changes its index, and the first added item becomes
  // current. Without the lock that would write the first scheme's name into the settings before
  // the stored name is read below.
  FIsPropertiesChangeLocked = true;
  FcbScheme->clear();
  TEditorSchemes *schemes = properties->Schemes();
  for (int i = 0; i < schemes->Count(); ++i)
    FcbScheme->addItem(schemes->GetItems(i)->Name());
  FcbScheme->setCurrentText(properties->Scheme());
  FIsPropertiesChangeLocked = false;
  FActiveScheme = properties->GetActiveScheme();
  FfrmFontStyle->SetFrameEnabled(false);
  ShowFocusedElement();
  RefreshSample();
}

// The name has to be stored first, because GetActiveScheme is then asked for the scheme to edit.
// The tree keeps its focus, so the same element is shown with its style from the new scheme.
void TEditorColorSchemeFrame::cbSchemePropertiesChange() {
  if (FIsPropertiesChangeLocked || !FProperties)
    return;
  FProperties->SetScheme(FcbScheme->currentText());
  FActiveScheme = FProperties->GetActiveScheme();
  ShowFocusedElement();
  RefreshSample();
}

// The frame is enabled before the style is set: SetStyle then switches off the parts this kind of
// style lacks, which a later SetFrameEnabled(true) would partly switch on again.
void TEditorColorSchemeFrame::ShowFocusedElement() {
  TCustomEditorFontStyle *style = FocusedStyle();
  FfrmFontStyle->SetFrameEnabled(style != nullptr);
  if (style)
    FfrmFontStyle->SetStyle(style);
}

// Copies one element's style from a freshly constructed set of schemes, found by the active
// scheme's name. If that set has no matching style, nothing changes.
void TEditorColorSchemeFrame::ResetStyle() {
  TCustomEditorFontStyle *style = FocusedStyle();
  if (!style || !FActiveScheme)
    return;
  // The fresh set lives only until the end of this method, so its style may be copied from but not
  // kept.
  TEditorSchemes builtIn;
  TEditorScheme *fresh = builtIn.FindByName(FActiveScheme->Name());
  QTreeWidgetItem *item = FtlStyles->currentItem();
  TCustomEditorFontStyle *original =
      StyleOf(fresh, item->data(0, GroupRole).toString(), item->data(0, PropertyRole).toString());
  if (!original)
    return;
  // Assigning into the existing object keeps the pointer held by the style frame valid; the frame
  // must then be reloaded to show the new values.
  style->Assign(original);
  ShowFocusedElement();
  RefreshSample();
}

// Loads the lexer first, then adds keywords from the repository if there is one, then applies the
// scheme being edited. A failed load skips both later steps.
void TEditorColorSchemeFrame::sySampleInitLexer(int serverType, int dialect) {
  TBaseServer *server = GetServerKind();
  if (!server)
    return;
  try {
    server->LoadLexer(FsySample, TServerType(serverType), dialect);
  } catch (const std::exception &e) {
    // A sample without highlighting still shows the other styles.
    qWarning() << "the sample's SQL lexer could not be loaded:" << e.what();
    return;
  }
  if (TdmGlobal *dm = dmGlobal(); dm && dm->Repository())
    server->FillSQLKeywords(FsySample, dm->Repository());
  if (FActiveScheme) {
    FsySample->Formats()->Assign(FActiveScheme);
    FsySample->FormatsChanged();
  }
}

// The sample's formats are filled by Assign, so an edit to the scheme shows only after they are
// assigned again and FormatsChanged is called. The editor's own styles are updated separately from
// the settings, even when the syntax object is empty.
void TEditorColorSchemeFrame::RefreshSample() {
  if (FActiveScheme && !FsySample->IsEmpty()) {
    FsySample->Formats()->Assign(FActiveScheme);
    FsySample->FormatsChanged();
  }
  if (FProperties)
    TSQLUniMemoStyleUpdater().UpdateCodeEditor(FmeSample, FProperties);
}
