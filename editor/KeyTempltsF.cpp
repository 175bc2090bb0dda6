/*
 * Edits the keyboard templates: short names that stand for longer texts with placeholders.
 * TKeyTemplateRows holds a working copy, which Load fills from the templates and Save writes back,
 * so edits of the rows reach the settings only through Save. The window shows the rows in a list
 * and the current row's text in one editor; StoreEditor has to bring that text into its row before
 * another row is shown or the list is rebuilt. FFilling mutes the list's signals while rows are
 * rebuilt. ShowKeyTemplates loads the window, runs it and saves after OK.
 */
#include "editor/KeyTempltsF.h"

#include "appcore/BaseAppSettings.h"
#include "appcore/GlobalDm.h"
#include "editor/SQLUniMemo.h"
#include "foundation/core/AppSettingsClasses.h"
#include "foundation/forms/krDialogs.h"
#include "foundation/localization/MessageStrings.h"
#include "platform/rtl/SysUtils.h"
#include "shell/OkCancelFr.h"

#include <QAction>
#include <QButtonGroup>
#include <QCheckBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpression>
#include <QTreeWidget>
#include <QVBoxLayout>

#include <algorithm>

namespace {

QString Msg(const char *Id, const char *Text) {
  return GetMessageString(QLatin1String(Id), QLatin1String(Text));
}

const QRegularExpression &MarkerPattern() {
  static const QRegularExpression pattern(QStringLiteral("<marker(\\d+)>"),
                                          QRegularExpression::CaseInsensitiveOption);
  return pattern;
}

void ReplaceAll(QString &Text, const QString &From, const QString &To) {
  Text.replace(From, To, Qt::CaseInsensitive);
}

} // namespace

QString KeyPlaceholder(TKeyPlaceholder Kind, bool OldStyle, const QString &Text) {
  switch (Kind) {
  case kpAuthor:
    return OldStyle ? QStringLiteral("#Author") : QStringLiteral("<author>");
  case kpTime:
    return OldStyle ? QStringLiteral("#Time") : QStringLiteral("<time>");
  case kpDate:
    return OldStyle ? QStringLiteral("#Date") : QStringLiteral("<date>");
  case kpCursor:
    return OldStyle ? QStringLiteral("|") : QStringLiteral("<caret>");
  case kpClipboard:
    return OldStyle ? QStringLiteral("#") : QStringLiteral("<paste>");
  case kpMarker: {
    if (OldStyle)
      return QString();
    // A new marker gets the highest number in the text plus one, so gaps stay unused: a text with
    // markers 1 and 3 gets marker 4, and one without markers gets marker 1.
    int highest = 0;
    for (auto it = MarkerPattern().globalMatch(Text); it.hasNext();)
      highest = std::max(highest, it.next().captured(1).toInt());
    return QStringLiteral("<marker%1>").arg(highest + 1);
  }
  }
  return QString();
}

QString KeyTemplateToOldStyle(QString Text) {
  ReplaceAll(Text, QStringLiteral("<time>"), QStringLiteral("#Time"));
  ReplaceAll(Text, QStringLiteral("<date>"), QStringLiteral("#Date"));
  ReplaceAll(Text, QStringLiteral("<author>"), QStringLiteral("#Author"));
  ReplaceAll(Text, QStringLiteral("<caret>"), QStringLiteral("|"));
  ReplaceAll(Text, QStringLiteral("<paste>"), QStringLiteral("#"));
  // The old style has no form for markers, so they are removed and a change back does not restore
  // them.
  Text.remove(MarkerPattern());
  return Text;
}

QString KeyTemplateToNewStyle(QString Text) {
  // Placeholders are written after all three names are taken: a lone "#"
  // left over is the clipboard.
  ReplaceAll(Text, QStringLiteral("#Time"), QStringLiteral("<time>"));
  ReplaceAll(Text, QStringLiteral("#Date"), QStringLiteral("<date>"));
  ReplaceAll(Text, QStringLiteral("#Author"), QStringLiteral("<author>"));
  ReplaceAll(Text, QStringLiteral("|"), QStringLiteral("<caret>"));
  // By now "#Date #" has lost its first "#" to the date placeholder, so one paste placeholder
  // results; run first, this step would break up "#Date" too.
  ReplaceAll(Text, QStringLiteral("#"), QStringLiteral("<paste>"));
  return Text;
}

// Gives each line a CR LF end, the last one included. Line ends are first brought down to LF so
// that an existing CR LF does not become CR CR LF: "a", CR, "b" becomes "a", CR LF, "b", CR LF.
// Empty text becomes a single CR LF, and a second pass changes nothing.
QString NormalizeKeyTemplateLines(const QString &Text) {
  QString text = Text;
  text.replace(QStringLiteral("\r\n"), QStringLiteral("\n")).replace(u'\r', u'\n');
  if (!text.endsWith(u'\n'))
    text += u'\n';
  return text.replace(QStringLiteral("\n"), QStringLiteral("\r\n"));
}

// ---------------------------------------------------------------------------

void TKeyTemplateRows::Load(const TKeyTemplates *Templates) {
  Rows.clear();
  TemplateCase = Templates->TemplateCase();
  for (int i = 0; i < Templates->Count(); ++i) {
    const TKeyTemplate *t = Templates->GetItems(i);
    TKeyTemplateRow row;
    row.Active = t->Active();
    row.Name = t->Name();
    // The position in the templates is kept as Index, which Save sorts by, so that loaded
    // templates keep their stored order.
    row.Index = i;
    row.OldStyle = t->OldStyle();
    row.Value = row.OldStyle ? t->Value() : NormalizeKeyTemplateLines(t->Value());
    Rows << row;
  }
}

void TKeyTemplateRows::Save(TKeyTemplates *Templates) const {
  Templates->SetTemplateCase(TemplateCase);
  // The set is rewritten from nothing, which is how deleted rows disappear from it.
  Templates->Clear();
  QList<TKeyTemplateRow> ordered = Rows;
  // A copy is sorted, leaving Rows and the list's row numbers alone. The sort is stable, so rows
  // with equal Index stay in the order of Rows.
  std::stable_sort(
      ordered.begin(), ordered.end(),
      [](const TKeyTemplateRow &A, const TKeyTemplateRow &B) { return A.Index < B.Index; });
  for (const TKeyTemplateRow &row : ordered) {
    TKeyTemplate *t = Templates->Add();
    t->SetActive(row.Active);
    t->SetName(row.Name);
    t->SetOldStyle(row.OldStyle);
    t->SetValue(row.OldStyle ? row.Value : NormalizeKeyTemplateLines(row.Value));
  }
}

int TKeyTemplateRows::Find(const QString &Name) const {
  const QString key = Name.trimmed().toUpper();
  for (int i = 0; i < Rows.size(); ++i)
    if (Rows[i].Name.trimmed().toUpper() == key)
      return i;
  return -1;
}

// Answers the row to show: the new last one, the existing one with Duplicate set, or -1 for a
// blank name. A name typed as " sel " is stored as "SEL".
int TKeyTemplateRows::Add(const QString &Name, bool &Duplicate) {
  Duplicate = false;
  if (Name.trimmed().isEmpty())
    return -1;
  if (const int existing = Find(Name); existing >= 0) {
    Duplicate = true;
    return existing;
  }
  TKeyTemplateRow row;
  row.Name = Name.trimmed().toUpper();
  Rows << row;
  return int(Rows.size()) - 1;
}

// False has two meanings that Duplicate tells apart: nothing to change, for a blank or identical
// name, or a name already in the list. Row must be a valid index, as it is not checked here.
bool TKeyTemplateRows::Rename(int Row, const QString &Name, bool &Duplicate) {
  Duplicate = false;
  const QString name = Name.trimmed().toUpper();
  if (name.isEmpty() || name == Rows[Row].Name)
    return false;
  if (Find(name) >= 0) {
    Duplicate = true;
    return false;
  }
  Rows[Row].Name = name;
  return true;
}

QString TKeyTemplateRows::EditorText(const TKeyTemplateRow &Row) {
  return Row.OldStyle ? DecodeKeyTemplateText(Row.Value) : Row.Value;
}

QString TKeyTemplateRows::StoredText(const QString &EditorText, bool OldStyle) {
  if (!OldStyle)
    return EditorText;
  QString text = EditorText;
  // Old-style text is stored without line ends at its end, so "x" followed by two CR LF becomes
  // "x"; new-style text gets its closing CR LF in Save.
  while (text.endsWith(u'\r') || text.endsWith(u'\n'))
    text.chop(1);
  return text;
}

// ---------------------------------------------------------------------------

TfmKeyTemplate::TfmKeyTemplate(QWidget *Owner)
    : TBaseForm(Owner), FtlTemplates(new QTreeWidget(this)), FsmmExpansion(new TSQLUniMemo(this)),
      FchOldStyle(new QCheckBox(QStringLiteral("Old style"), this)),
      FrgCases(new QButtonGroup(this)) {
  setObjectName(QStringLiteral("fmKeyTemplate"));
  setWindowTitle(QStringLiteral("Keyboard Templates"));
  AssignHelpContext(11300);
  FtlTemplates->setObjectName(QStringLiteral("tlTemplates"));
  FtlTemplates->setHeaderLabels({QStringLiteral("Active"), QStringLiteral("Template")});
  FtlTemplates->setRootIsDecorated(false);
  FtlTemplates->header()->setSectionResizeMode(0, QHeaderView::ResizeToContents);
  FtlTemplates->setContextMenuPolicy(Qt::ActionsContextMenu);
  FsmmExpansion->setObjectName(QStringLiteral("smmExpansion"));
  FchOldStyle->setObjectName(QStringLiteral("chOldStyle"));
  if (TdmGlobal *dm = dmGlobal())
    FsmmExpansion->SetKeyMapping(dm->KeyMapping());

  auto *cases = new QGroupBox(QStringLiteral(" Case of Templates "), this);
  cases->setObjectName(QStringLiteral("rgCases"));
  auto *casesLayout = new QHBoxLayout(cases);
  // The ids 0 to 3 are the values of TemplateCase that LoadTemplates and SaveTemplates exchange
  // with the group, so the order of the labels must not change.
  int id = 0;
  for (const char *text : {"As is", "Uppercase", "Lowercase", "First upper"}) {
    auto *button = new QRadioButton(QLatin1String(text), cases);
    FrgCases->addButton(button, id++);
    casesLayout->addWidget(button);
  }
  auto *add = new QAction(QStringLiteral("Add Template..."), this);
  add->setObjectName(QStringLiteral("aAddTemplate"));
  FaEditTemplate = new QAction(QStringLiteral("Edit Template..."), this);
  FaEditTemplate->setObjectName(QStringLiteral("aEditTemplate"));
  FaEditTemplate->setShortcut(Qt::Key_F2);
  FaDelTemplate = new QAction(QStringLiteral("Delete Template"), this);
  FaDelTemplate->setObjectName(QStringLiteral("aDelTemplate"));
  FaDelTemplate->setShortcut(Qt::Key_Delete);
  auto *reset = new QAction(QStringLiteral("Reset to defaults"), this);
  reset->setObjectName(QStringLiteral("aResetDefault"));
  for (QAction *a : {add, FaEditTemplate, FaDelTemplate})
    FtlTemplates->addAction(a);
  FaEditTemplate->setShortcutContext(Qt::WidgetWithChildrenShortcut);
  // As a shortcut, Delete works only while the list itself has the focus, so the key still deletes
  // text in the expansion editor.
  FaDelTemplate->setShortcutContext(Qt::WidgetShortcut);
  connect(add, &QAction::triggered, this, [this] { AddTemplate(); });
  connect(FaEditTemplate, &QAction::triggered, this, [this] { EditTemplate(); });
  connect(FaDelTemplate, &QAction::triggered, this, [this] { DeleteTemplate(); });
  connect(reset, &QAction::triggered, this, [this] { ResetDefault(); });

  auto *actions = new QVBoxLayout;
  QList<QAbstractButton *> actionButtons;
  for (QAction *a : {add, FaEditTemplate, FaDelTemplate, reset}) {
    auto *button = new QPushButton(a->text(), this);
    actionButtons << button;
    button->setObjectName(QStringLiteral("bu") + a->objectName().mid(1));
    connect(button, &QPushButton::clicked, a, &QAction::trigger);
    connect(a, &QAction::changed, button, [button, a] { button->setEnabled(a->isEnabled()); });
    actions->addWidget(button);
  }
  actions->addStretch();
  auto *top = new QHBoxLayout;
  top->addWidget(FtlTemplates, 1);
  top->addLayout(actions);

  auto *placeholders = new QHBoxLayout;
  placeholders->addWidget(FchOldStyle);
  placeholders->addStretch();
  // Kinds are counted up from kpAuthor, so the labels must stand in the order of TKeyPlaceholder.
  // PlaceholderButton takes the index as kind minus 1, which needs kpAuthor to be 1.
  int kind = kpAuthor;
  for (const char *text : {"A&uthor", "&Time", "&Date", "&Cursor", "&Clipboard", "&Marker"}) {
    auto *button = new QPushButton(QLatin1String(text), this);
    const auto placeholder = TKeyPlaceholder(kind++);
    connect(button, &QPushButton::clicked, this, [this, placeholder] {
      FsmmExpansion->InsertText(
          KeyPlaceholder(placeholder, FchOldStyle->isChecked(), FsmmExpansion->Text()));
      FsmmExpansion->setFocus();
    });
    placeholders->addWidget(button);
    FPlaceholders << button;
  }
  // The clicked signal is used because setChecked does not send it: RowChanged sets the box for
  // each row shown, and toggled would convert that row's text.
  connect(FchOldStyle, &QCheckBox::clicked, this, [this](bool On) { OldStyleToggled(On); });

  auto *layout = new QVBoxLayout(this);
  layout->addLayout(top, 1);
  layout->addWidget(cases);
  layout->addWidget(new QLabel(QStringLiteral(" Expansion"), this));
  layout->addWidget(FsmmExpansion, 1);
  layout->addLayout(placeholders);
  auto *buttons = new QHBoxLayout;
  buttons->addStretch();
  buttons->addWidget(CreateFrame<TOkCancelFrame>(this));
  layout->addLayout(buttons);
  // Tab follows the window as it stands: the list and its buttons, the case
  // of templates, the expansion and the row below it, then OK and Cancel.
  QList<QWidget *> order{FtlTemplates};
  for (QAbstractButton *button : actionButtons)
    order << button;
  for (QAbstractButton *button : FrgCases->buttons())
    order << button;
  order << FsmmExpansion << FchOldStyle;
  for (QPushButton *button : FPlaceholders)
    order << button;
  for (qsizetype i = 1; i < order.size(); ++i)
    setTabOrder(order[i - 1], order[i]);
  FtlTemplates->setFocus();

  connect(FtlTemplates, &QTreeWidget::currentItemChanged, this,
          [this](QTreeWidgetItem *Current, QTreeWidgetItem *Previous) {
            RowChanged(FtlTemplates->indexOfTopLevelItem(Previous),
                       FtlTemplates->indexOfTopLevelItem(Current));
          });
  connect(FtlTemplates, &QTreeWidget::itemChanged, this, [this](QTreeWidgetItem *Item) {
    const int row = FtlTemplates->indexOfTopLevelItem(Item);
    // FillList sets the check marks too; FFilling keeps those changes from being written back as
    // the user's.
    if (!FFilling && row >= 0)
      FRows.Rows[row].Active = Item->checkState(0) == Qt::Checked;
  });
  connect(FtlTemplates, &QTreeWidget::itemDoubleClicked, this,
          [this](QTreeWidgetItem *, int Column) {
            if (Column == 1)
              EditTemplate();
          });
  connect(FsmmExpansion, &QsciScintilla::textChanged, this, [this] { UpdateActions(); });
  resize(560, 520);
}

QPushButton *TfmKeyTemplate::PlaceholderButton(TKeyPlaceholder Kind) const {
  return FPlaceholders.value(int(Kind) - 1);
}

int TfmKeyTemplate::CurrentRow() const {
  return FtlTemplates->indexOfTopLevelItem(FtlTemplates->currentItem());
}

// Rebuilds the list from FRows with RowChanged muted, so a caller stores the editor first where
// its text matters and calls FocusRow afterwards to show a row.
void TfmKeyTemplate::FillList() {
  FFilling = true;
  FtlTemplates->clear();
  for (const TKeyTemplateRow &row : FRows.Rows) {
    auto *item = new QTreeWidgetItem(FtlTemplates);
    item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
    item->setCheckState(0, row.Active ? Qt::Checked : Qt::Unchecked);
    item->setText(1, row.Name);
  }
  FFilling = false;
}

void TfmKeyTemplate::LoadTemplates(const TKeyTemplates *Templates) {
  FRows.Load(Templates);
  if (QAbstractButton *button = FrgCases->button(FRows.TemplateCase))
    button->setChecked(true);
  FtlTemplates->setCurrentItem(nullptr);
  FillList();
  FocusRow(FRows.Rows.isEmpty() ? -1 : 0);
}

void TfmKeyTemplate::StoreEditor(int Row) {
  // Callers pass -1 when no row is current, and nothing is stored then. The row's own OldStyle
  // decides the stored form.
  if (Row >= 0 && Row < FRows.Rows.size())
    FRows.Rows[Row].Value =
        TKeyTemplateRows::StoredText(FsmmExpansion->Text(), FRows.Rows[Row].OldStyle);
}

void TfmKeyTemplate::SaveTemplates(TKeyTemplates *Templates) {
  StoreEditor(CurrentRow());
  // The checked id is -1 when no case is chosen; max turns that into 0, "As is".
  FRows.TemplateCase = std::max(0, FrgCases->checkedId());
  FRows.Save(Templates);
}

void TfmKeyTemplate::RowChanged(int Previous, int Current) {
  if (FFilling)
    return;
  // The editor still holds the previous row's text here, so it is stored before SetText below
  // replaces it.
  StoreEditor(Previous);
  FsmmExpansion->setEnabled(Current >= 0);
  if (Current >= 0) {
    FchOldStyle->setChecked(FRows.Rows[Current].OldStyle);
    FsmmExpansion->SetText(TKeyTemplateRows::EditorText(FRows.Rows[Current]));
  } else {
    FsmmExpansion->SetText(QString());
  }
  UpdateActions();
}

void TfmKeyTemplate::FocusRow(int Row) {
  QTreeWidgetItem *item = Row >= 0 ? FtlTemplates->topLevelItem(Row) : nullptr;
  FtlTemplates->setCurrentItem(item);
  // Setting no item when none was current sends no signal, so RowChanged is called directly to
  // empty and disable the editor. The -1 for Previous keeps it from storing.
  if (!item)
    RowChanged(-1, -1);
}

// Converts the text in the editor only; the row's Value follows at the next StoreEditor. OldStyle
// is changed here at once, so that StoreEditor then stores the text in the form the editor shows.
void TfmKeyTemplate::OldStyleToggled(bool On) {
  const int row = CurrentRow();
  if (row < 0)
    return;
  FsmmExpansion->SetText(On ? KeyTemplateToOldStyle(FsmmExpansion->Text())
                            : KeyTemplateToNewStyle(FsmmExpansion->Text()));
  FRows.Rows[row].OldStyle = On;
  UpdateActions();
}

void TfmKeyTemplate::UpdateActions() {
  const bool edit = CurrentRow() >= 0;
  FaEditTemplate->setEnabled(edit);
  FaDelTemplate->setEnabled(edit && !FsmmExpansion->hasFocus());
  FchOldStyle->setEnabled(edit);
  for (QPushButton *button : FPlaceholders)
    button->setEnabled(edit);
  // This comes after the loop, since it narrows what the loop set: markers exist in the new style
  // only.
  PlaceholderButton(kpMarker)->setEnabled(edit && !FchOldStyle->isChecked());
}

bool TfmKeyTemplate::Ask(const QString &Caption, QString &Value) {
  const QString prompt = Msg("sShortCutName", "Shortcut Name");
  return OnInputQuery ? OnInputQuery(Caption, prompt, Value)
                      : InputQueryStr(Caption, prompt, Value);
}

void TfmKeyTemplate::AddTemplate() {
  QString name;
  if (!Ask(Msg("sAddKeyTemplate", "Add Keyboard Template"), name))
    return;
  // FillList mutes RowChanged, so the text of the current row would be lost without this call.
  StoreEditor(CurrentRow());
  bool duplicate = false;
  const int row = FRows.Add(name, duplicate);
  if (row < 0)
    return;
  if (!duplicate)
    FillList();
  FocusRow(row);
  if (duplicate) {
    ShowErrorMessage(Msg("sTemplateExists", "Template with the same name already exists!"));
    FtlTemplates->setFocus();
  }
}

void TfmKeyTemplate::EditTemplate() {
  const int row = CurrentRow();
  if (row < 0)
    return;
  QString name = FRows.Rows[row].Name;
  if (!Ask(Msg("sEditKeyTemplate", "Edit Keyboard Template"), name))
    return;
  bool duplicate = false;
  if (FRows.Rename(row, name, duplicate)) {
    // A rename touches just the name cell, so the list is not refilled and the editor keeps its
    // unsaved text.
    FtlTemplates->topLevelItem(row)->setText(1, FRows.Rows[row].Name);
  } else if (duplicate) {
    FocusRow(FRows.Find(name));
    ShowErrorMessage(Msg("sTemplateExists", "Template with the same name already exists!"));
    FtlTemplates->setFocus();
  }
}

void TfmKeyTemplate::DeleteTemplate() {
  const int row = CurrentRow();
  if (row < 0 || !ConfirmYesNo(Format(Msg("sDeleteTemplate", "Remove template '%s'?"),
                                      {FRows.Rows[row].Name})))
    return;
  // The list moves its focus while the row goes; the editor still holds the
  // text of the deleted row, which no other row may take.
  FFilling = true;
  FRows.Rows.removeAt(row);
  delete FtlTemplates->takeTopLevelItem(row);
  FtlTemplates->setCurrentItem(nullptr);
  FFilling = false;
  // The next row moves into the gap: of 3 rows, deleting row 0 selects row 0 and deleting row 2
  // selects min(2, 1) = 1. With no row left, -1 empties the editor.
  FocusRow(FRows.Rows.isEmpty() ? -1 : std::min(row, int(FRows.Rows.size()) - 1));
}

void TfmKeyTemplate::ResetDefault() {
  TBaseAppSettings *settings = GetAppSettings();
  if (!settings || !ConfirmYesNo(Msg("sResetKeyTemplates", "Key templates will be set to "
                                                           "default values. Proceed anyway?")))
    return;
  settings->Save();
  settings->KeyTemplates()->Reset();
  settings->KeyTemplates()->Init();
  settings->Load();
  LoadTemplates(settings->KeyTemplates());
}

void TfmKeyTemplate::done(int Result) {
  // The editor is stored on either result, but only into FRows; after Cancel ShowKeyTemplates
  // drops the window and with it those rows.
  StoreEditor(CurrentRow());
  TBaseForm::done(Result);
}

bool ShowKeyTemplates(QWidget *Owner) {
  TBaseAppSettings *settings = GetAppSettings();
  if (!settings)
    return false;
  std::unique_ptr<TfmKeyTemplate> form(CreateForm<TfmKeyTemplate>(Owner));
  form->LoadTemplates(settings->KeyTemplates());
  if (RunModalDialog(form.get()) != mrOk)
    return false;
  // SaveTemplates reads the window's controls after the dialog has closed, so the form must live
  // until here. The new templates are in place before InitCodeTemplates runs, and the settings are
  // saved last.
  form->SaveTemplates(settings->KeyTemplates());
  if (TdmGlobal *dm = dmGlobal())
    dm->InitCodeTemplates();
  settings->Save();
  return true;
}
