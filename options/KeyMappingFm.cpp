/*
 * Edits keyboard schemes on a private TKeyMapping, which Init copies from FProperties and OkApply
 * copies back. The focused command and the chosen scheme decide which key combinations
 * ShowCommandKeys lists. Changes go through GetEditableScheme, which puts an unnamed copy in the
 * place of a named scheme and remembers it in FEditedScheme. Saving under a name writes to the
 * registry at once, while removed schemes are noted in FDroppedSubKeys and leave it at OkApply.
 */
#include "options/KeyMappingFm.h"

#include "appcore/BaseServer.h"
#include "appcore/forms/ApplyGlobalShortcuts.h"
#include "editorcore/ShortCuts.h"
#include "foundation/forms/krDialogs.h"
#include "foundation/localization/MessageStrings.h"
#include "platform/rtl/SaveFiles.h"

#include <QApplication>
#include <QComboBox>
#include <QDesktopServices>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTreeWidget>
#include <QUrl>
#include <QVBoxLayout>

namespace {

QString Msg(const char *ident, const char *text) {
  return GetMessageString(QString::fromLatin1(ident), QString::fromLatin1(text));
}

// The button is made without a parent; the layout it is added to in the constructor gives it one.
QPushButton *Button(const char *name, const QString &caption, const QString &hint = QString()) {
  auto *button = new QPushButton(caption);
  button->setObjectName(QString::fromLatin1(name));
  button->setToolTip(hint);
  return button;
}

// Both roles have the same value but live in different trees: in FtlCommands the data is the
// command's ID, with 0 for a category, and in FtlKeys it is the map's index in the scheme shown.
constexpr int CommandRole = Qt::UserRole;
constexpr int MapRole = Qt::UserRole;

} // namespace

TKeyMappingFrame::TKeyMappingFrame(QWidget *parent)
    : TLocalizedFrame(parent), FMapping(std::make_unique<TKeyMapping>()),
      FcbSchemeName(new QComboBox), FbuSave(Button("buSave", QStringLiteral("Save As ..."))),
      FbuDelete(Button("buDelete", QStringLiteral("Delete..."))), FtlCommands(new QTreeWidget),
      FtlKeys(new QTreeWidget), FbuClear(Button("buClear", QStringLiteral("Clear..."))),
      FlaKey(new QLabel(QStringLiteral("Key"))), FedKey(new QLineEdit),
      FbuNew(Button("buNew", QStringLiteral("New"), QStringLiteral("New Key Combination"))),
      FbuAdd(Button("buAdd", QStringLiteral("Add"),
                    QStringLiteral("Add to Selected Key Combination"))),
      FbuDelKey(Button("buDelKey", QStringLiteral("Delete..."))),
      FbuExport(Button("buExport", QStringLiteral("Export"),
                       QStringLiteral("Export Command List to a File"))) {
  setObjectName(QStringLiteral("KeyMapping"));
  FcbSchemeName->setObjectName(QStringLiteral("cbSchemeName"));
  FtlCommands->setObjectName(QStringLiteral("tlCommands"));
  FtlCommands->setHeaderLabels({QStringLiteral("Commands")});
  FtlCommands->setMinimumHeight(380);
  FtlKeys->setObjectName(QStringLiteral("tlKeys"));
  FtlKeys->setHeaderHidden(true);
  FtlKeys->setRootIsDecorated(false);
  FedKey->setObjectName(QStringLiteral("edKey"));
  // Text gets in through KeyPressed alone, so the edit and FInputShotKey stay in step.
  FedKey->setReadOnly(true);
  FedKey->installEventFilter(this);
  FlaKey->setBuddy(FedKey);

  auto *top = new QHBoxLayout;
  auto *laScheme = new QLabel(QStringLiteral("Scheme name"));
  laScheme->setBuddy(FcbSchemeName);
  top->addWidget(laScheme);
  top->addWidget(FcbSchemeName, 1);
  top->addWidget(FbuSave);
  top->addWidget(FbuDelete);
  auto *keys = new QGroupBox(QStringLiteral(" Key combinations"));
  keys->setObjectName(QStringLiteral("paKeys"));
  auto *keysLayout = new QVBoxLayout(keys);
  keysLayout->addWidget(FtlKeys, 1);
  keysLayout->addWidget(FbuClear);
  keysLayout->addWidget(FlaKey);
  keysLayout->addWidget(FedKey);
  auto *keyButtons = new QHBoxLayout;
  for (QPushButton *b : {FbuNew, FbuAdd, FbuDelKey})
    keyButtons->addWidget(b);
  keysLayout->addLayout(keyButtons);
  keysLayout->addWidget(FbuExport);
  auto *middle = new QHBoxLayout;
  middle->addWidget(FtlCommands, 3);
  middle->addWidget(keys, 2);
  auto *layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->addLayout(top);
  layout->addLayout(middle, 1);
  // Disabled until a command is focused; UpdateKeyButtons decides from then on.
  for (QWidget *w : std::initializer_list<QWidget *>{FtlKeys, FedKey, FlaKey, FbuNew, FbuAdd,
                                                     FbuDelKey, FbuClear})
    w->setEnabled(false);

  connect(FtlCommands, &QTreeWidget::currentItemChanged, this, [this] {
    // The keys are listed before the buttons are updated, because UpdateKeyButtons reads the
    // current row and the typed text, which ShowCommandKeys resets.
    ShowCommandKeys();
    UpdateKeyButtons();
  });
  connect(FtlKeys, &QTreeWidget::currentItemChanged, this, [this] { UpdateKeyButtons(); });
  connect(FcbSchemeName, &QComboBox::currentIndexChanged, this, [this] {
    // The combo box also changes while code fills it. Taking that for a choice of the user would
    // drop the scheme in edit.
    if (FFillingSchemes)
      return;
    // Choosing a scheme gives up the unnamed copy in edit. The copy stays in FMapping until
    // OkApply removes it.
    FEditedScheme = nullptr;
    UpdateDeleteButton();
    ShowCommandKeys();
    UpdateKeyButtons();
  });
  connect(FbuNew, &QPushButton::clicked, this, [this] { buNewClick(); });
  connect(FbuAdd, &QPushButton::clicked, this, [this] { buAddClick(); });
  connect(FbuDelKey, &QPushButton::clicked, this, [this] { buDelKeyClick(); });
  connect(FbuClear, &QPushButton::clicked, this, [this] { buClearClick(); });
  connect(FbuSave, &QPushButton::clicked, this, [this] { buSaveClick(); });
  connect(FbuDelete, &QPushButton::clicked, this, [this] { buDeleteClick(); });
  connect(FbuExport, &QPushButton::clicked, this, [this] { buExportClick(); });
}

TKeyMappingFrame::~TKeyMappingFrame() = default;

void TKeyMappingFrame::Init() {
  // Works on a copy, so nothing reaches FProperties before OkApply. Without properties the frame
  // shows the mapping it was constructed with.
  if (FProperties)
    FMapping->Assign(FProperties);
  RefreshControls();
}

void TKeyMappingFrame::RefreshControls() {
  // The tree comes first: FillSchemeList ends by listing the keys of the focused command, which
  // needs the tree in place.
  FillCommandTree();
  FillSchemeList();
}

void TKeyMappingFrame::FillCommandTree() {
  FtlCommands->clear();
  QHash<QString, QTreeWidgetItem *> categories;
  TsqlCommands &commands = sqlCommands();
  // A first pass makes the categories in the order in which they first occur, so the second can
  // look each one up.
  for (int i = 0; i < commands.Count(); ++i) {
    const QString category = commands.Get(i)->Category;
    if (!categories.contains(category)) {
      auto *node = new QTreeWidgetItem(FtlCommands, {category});
      // 0 marks a category. FocusedCommand returns it as "no command", which disables the key
      // controls.
      node->setData(0, CommandRole, 0);
      categories.insert(category, node);
    }
  }
  QSet<QString> seen;
  for (int i = 0; i < commands.Count(); ++i) {
    TsqlCommand *command = commands.Get(i);
    // Of several commands with the same description the first is listed, even if the others belong
    // to another category; the rest cannot be picked here.
    if (seen.contains(command->Description))
      continue;
    seen.insert(command->Description);
    auto *node = new QTreeWidgetItem(categories.value(command->Category), {command->Description});
    node->setData(0, CommandRole, command->KeyMap.CommandID);
  }
}

void TKeyMappingFrame::FillSchemeList() {
  FFillingSchemes = true;
  FcbSchemeName->clear();
  FEditedScheme = nullptr;
  for (int i = 0; i < FMapping->SchemeCount(); ++i) {
    TKeyMappingScheme *scheme = FMapping->Schemas(i);
    // An unnamed scheme is not listed but becomes the one in edit, and GetCurrentScheme then
    // prefers it to the combo box. Of several unnamed ones the last wins.
    if (scheme->Name().isEmpty())
      FEditedScheme = scheme;
    else
      FcbSchemeName->addItem(scheme->Name(), i);
  }
  if (TKeyMappingScheme *current = FMapping->CurrentScheme())
    FcbSchemeName->setCurrentIndex(FcbSchemeName->findText(current->Name()));
  FFillingSchemes = false;
  UpdateDeleteButton();
  ShowCommandKeys();
  UpdateKeyButtons();
}

TKeyMappingScheme *TKeyMappingFrame::GetCurrentScheme() const {
  // The scheme in edit goes before the chosen entry. Without either, an index of -1 is raised to 0
  // and the first entry is used; with an empty combo box itemData is invalid and the first scheme
  // is taken.
  if (FEditedScheme)
    return FEditedScheme;
  if (FMapping->SchemeCount() == 0)
    return nullptr;
  const int entry = qMax(0, FcbSchemeName->currentIndex());
  const QVariant position = FcbSchemeName->itemData(entry);
  return position.isValid() ? FMapping->Schemas(position.toInt()) : FMapping->Schemas(0);
}

// Called before each change. The first edit of a named scheme makes the copy, later edits find it
// in FEditedScheme. A scheme that is already unnamed is edited in place.
TKeyMappingScheme *TKeyMappingFrame::GetEditableScheme() {
  TKeyMappingScheme *current = GetCurrentScheme();
  if (!FEditedScheme && current && !current->Name().isEmpty()) {
    // A saved scheme stays as it is: the edits go to an unnamed copy.
    TKeyMappingScheme *copy = FMapping->NewScheme(QString());
    copy->AssignScheme(current, false);
    // Cleared again after the assignment, as the empty name is what marks the copy as unsaved for
    // FillSchemeList and OkApply.
    copy->SetName(QString());
    FEditedScheme = copy;
    FFillingSchemes = true;
    // No entry stands for the copy, so none is selected. The flag around it keeps the change
    // handler from setting FEditedScheme back to null.
    FcbSchemeName->setCurrentIndex(-1);
    FFillingSchemes = false;
    UpdateDeleteButton();
  } else if (!FEditedScheme) {
    FEditedScheme = current;
  }
  return FEditedScheme;
}

int TKeyMappingFrame::FocusedCommand() const {
  QTreeWidgetItem *item = FtlCommands->currentItem();
  return item ? item->data(0, CommandRole).toInt() : 0;
}

void TKeyMappingFrame::ShowCommandKeys() {
  FtlKeys->clear();
  FedKey->clear();
  // Text and key are reset together: UpdateKeyButtons takes a non-empty text as the sign that
  // FInputShotKey holds a key.
  FInputShotKey = TShortKey();
  const int command = FocusedCommand();
  TKeyMappingScheme *scheme = GetCurrentScheme();
  if (command == 0 || !scheme)
    return;
  for (int i = 0; i < scheme->MapCount(); ++i)
    if (scheme->GetMap(i)->CommandID == command) {
      auto *row = new QTreeWidgetItem(FtlKeys, {KeyMapToText(scheme->GetMap(i))});
      // The index counts the maps of the whole scheme and not the rows, so it can be passed to
      // GetMap as it is. Rows with maps 3 and 7 keep these numbers.
      row->setData(0, MapRole, i);
    }
}

void TKeyMappingFrame::UpdateKeyButtons() {
  const bool command = FocusedCommand() != 0;
  FtlKeys->setEnabled(command);
  FbuClear->setEnabled(command);
  FedKey->setEnabled(command);
  FlaKey->setEnabled(command);
  const bool typed = !FedKey->text().isEmpty();
  FbuNew->setEnabled(command && typed);
  QTreeWidgetItem *row = FtlKeys->currentItem();
  TKeyMappingScheme *scheme = GetCurrentScheme();
  // The row's index is valid for the scheme it was listed from, so the keys must be listed again
  // after a change of scheme. Tests from left to right keep GetMap from being asked without a row
  // or scheme.
  const bool changeable =
      command && row && scheme && !scheme->GetMap(row->data(0, MapRole).toInt())->NotChange;
  FbuDelKey->setEnabled(changeable);
  FbuAdd->setEnabled(changeable && typed);
}

void TKeyMappingFrame::UpdateDeleteButton() {
  TKeyMappingScheme *scheme = GetCurrentScheme();
  FbuDelete->setEnabled(scheme && !scheme->ReadOnly());
}

bool TKeyMappingFrame::eventFilter(QObject *watched, QEvent *event) {
  // While the key edit has the focus, the dialog's own shortcuts are keys
  // to enter.
  if (watched == FedKey && event->type() == QEvent::ShortcutOverride) {
    // Accepting this event makes Qt deliver the key as an ordinary key press, which the next test
    // picks up.
    event->accept();
    return true;
  }
  if (watched == FedKey && event->type() == QEvent::KeyPress) {
    auto *key = static_cast<QKeyEvent *>(event);
    // Each key press is used up here, so Tab, Return and Escape are entered as keys and neither
    // move the focus nor close the dialog.
    KeyPressed(key->key(), key->modifiers());
    return true;
  }
  return TLocalizedFrame::eventFilter(watched, event);
}

void TKeyMappingFrame::KeyPressed(int key, Qt::KeyboardModifiers modifiers) {
  switch (key) {
  // A modifier alone is no combination yet. For Ctrl+K the press of Ctrl ends here, and the press
  // of K arrives with the Ctrl modifier and is taken.
  case Qt::Key_Shift:
  case Qt::Key_Control:
  case Qt::Key_Alt:
  case Qt::Key_Meta:
  case Qt::Key_Pause:
  case Qt::Key_CapsLock:
  case Qt::Key_NumLock:
  case Qt::Key_ScrollLock:
    return;
  default:
    break;
  }
  const TShortCut shortCut =
      KeySequenceToShortCut(QKeySequence(QKeyCombination(modifiers, Qt::Key(key))));
  FedKey->setText(ShortCutToText(shortCut));
  FInputShotKey = ShortCutToShortKey(shortCut);
  UpdateKeyButtons();
}

// Returns the place in the tree, such as " (Edit/Copy)", to be added to a message. A command that
// is not listed gives an empty text, which leaves the message as it was.
QString TKeyMappingFrame::GetCommandCaption(int command) const {
  for (int c = 0; c < FtlCommands->topLevelItemCount(); ++c) {
    QTreeWidgetItem *category = FtlCommands->topLevelItem(c);
    for (int i = 0; i < category->childCount(); ++i)
      if (category->child(i)->data(0, CommandRole).toInt() == command)
        return QStringLiteral(" (%1/%2)").arg(category->text(0), category->child(i)->text(0));
  }
  return QString();
}

void TKeyMappingFrame::ShowKeysExist(const EKeysExists &e) {
  ShowErrorMessage(e.Message() + GetCommandCaption(e.CommandID()));
}

void TKeyMappingFrame::buNewClick() {
  // The state is worked out anew and then serves as the precondition: a command is focused and a
  // key has been typed.
  UpdateKeyButtons();
  if (!FbuNew->isEnabled())
    return;
  try {
    // Makes a combination of one key. If the key is taken, the exception leaves the typed text in
    // place for another try; the unnamed copy made on the way remains the scheme in edit.
    GetEditableScheme()->AddKeyMap(FocusedCommand(), TShortKeys{FInputShotKey});
  } catch (const EKeysExists &e) {
    ShowKeysExist(e);
    return;
  }
  ShowCommandKeys();
  // Rows follow the order of the maps, so a map added at the end is the last row. Selecting it
  // lets a further key be added to it right away.
  if (FtlKeys->topLevelItemCount() > 0)
    FtlKeys->setCurrentItem(FtlKeys->topLevelItem(FtlKeys->topLevelItemCount() - 1));
  UpdateKeyButtons();
}

void TKeyMappingFrame::buAddClick() {
  if (!FbuAdd->isEnabled())
    return;
  QTreeWidgetItem *row = FtlKeys->currentItem();
  // The index was read from the scheme on show but is used on the editable one. It fits as long as
  // AssignScheme keeps the maps in order. The same holds when a combination is deleted.
  const int map = row->data(0, MapRole).toInt();
  try {
    TKeyMappingScheme *scheme = GetEditableScheme();
    scheme->AddKeyToMap(map, FInputShotKey);
    // Just the row's text is renewed. Listing the keys again would lose the selection and the
    // typed key.
    row->setText(0, KeyMapToText(scheme->GetMap(map)));
  } catch (const EKeysExists &e) {
    ShowKeysExist(e);
  }
}

void TKeyMappingFrame::buDelKeyClick() {
  QTreeWidgetItem *row = FtlKeys->currentItem();
  if (!row)
    return;
  if (!FNotAskDeleteKey) {
    bool checked = false;
    if (MessageDlgCheck(Msg("sSureToDeleteKeyCombination",
                            "Are you sure to delete the selected key combination?"),
                        mtConfirmation, mbYesNo, QString(),
                        Msg("sDoNotAskAgain", "Do not ask me again."), checked) != mrYes)
      return;
    // Reached after a Yes, so ticking the box and answering No does not switch the question off.
    // The flag belongs to this frame.
    FNotAskDeleteKey = checked;
  }
  GetEditableScheme()->DeleteKeyMaps(row->data(0, MapRole).toInt());
  ShowCommandKeys();
  UpdateKeyButtons();
}

void TKeyMappingFrame::buClearClick() {
  const int command = FocusedCommand();
  if (command == 0)
    return;
  if (!FNotAskClearKey) {
    bool checked = false;
    if (MessageDlgCheck(GetMessageString(QStringLiteral("sSureToDeleteKeyCombination"),
                                         QStringLiteral("Are you sure to clear the key "
                                                        "combinations?")),
                        mtConfirmation, mbYesNo, QString(),
                        Msg("sDoNotAskAgain", "Do not ask me again."), checked) != mrYes)
      return;
    FNotAskClearKey = checked;
  }
  // The list is built again only if a map was deleted; otherwise it still matches the scheme and
  // the typed key is kept.
  if (GetEditableScheme()->DeleteMapsOfCommand(command))
    ShowCommandKeys();
  UpdateKeyButtons();
}

void TKeyMappingFrame::buSaveClick() {
  QString name;
  if (!InputQueryStr(Msg("sSchemeName", "Scheme name"),
                     Msg("sInputSchemeName", "Input scheme name"), name))
    return;
  if (name.trimmed().isEmpty())
    name = Msg("sUnnamed", "Unnamed");
  // For a named scheme this gives a copy, so saving adds a scheme under the new name and leaves
  // the old one alone.
  TKeyMappingScheme *scheme = GetEditableScheme();
  scheme->SetName(name);
  scheme->SaveToRegistry();
  // The subkey is noted before the list is refilled and identifies the saved scheme afterwards.
  // The name would not do, as two schemes may be given the same one.
  const QString subKey = scheme->SubKey();
  FillSchemeList();
  FEditedScheme = nullptr;
  for (int i = 0; i < FcbSchemeName->count(); ++i)
    if (FMapping->Schemas(FcbSchemeName->itemData(i).toInt())->SubKey() == subKey)
      FcbSchemeName->setCurrentIndex(i);
}

void TKeyMappingFrame::buDeleteClick() {
  if (!ConfirmYesNo(Msg("sSureToDeleteKeyMappingScheme",
                        "Are you sure to delete the selected key mapping scheme?")))
    return;
  TKeyMappingScheme *scheme = GetCurrentScheme();
  if (scheme && !scheme->ReadOnly()) {
    // Noted before the removal, while the scheme and its subkey can still be read.
    DropStoredScheme(scheme);
    FMapping->RemoveScheme(scheme->Index());
  }
  // Needed after a removal because the schemes behind it have moved up and the entries hold
  // places.
  FillSchemeList();
}

// A scheme taken out leaves the registry at OK: Cancel keeps it stored.
void TKeyMappingFrame::DropStoredScheme(const TKeyMappingScheme *scheme) {
  // An empty subkey means there is nothing stored to remove. Each subkey is noted once, also when
  // a reset follows a deletion.
  if (!scheme->SubKey().isEmpty() && !FDroppedSubKeys.contains(scheme->SubKey()))
    FDroppedSubKeys << scheme->SubKey();
}

void TKeyMappingFrame::OkApply() {
  // The stored schemes deleted or reset here go, unless a scheme saved
  // since took the subkey.
  const bool deleted = !FDroppedSubKeys.isEmpty();
  for (const QString &subKey : std::as_const(FDroppedSubKeys)) {
    bool used = false;
    for (int i = 0; i < FMapping->SchemeCount() && !used; ++i)
      used = FMapping->Schemas(i)->SubKey() == subKey;
    if (!used)
      FMapping->DeleteStoredScheme(subKey);
  }
  FDroppedSubKeys.clear();
  TKeyMappingScheme *scheme = GetCurrentScheme();
  if (scheme) {
    if (deleted) // "ActiveScheme" may name a scheme gone: written anew
      FMapping->SetCurrentScheme(nullptr);
    // An unnamed scheme reaches the registry here and not while it is edited, so leaving without
    // OK does not store it.
    if (scheme->Name().isEmpty())
      scheme->SaveToRegistry();
    FMapping->SetCurrentScheme(scheme);
    // An unnamed copy whose edits were dropped by choosing a scheme is not
    // handed on: the next dialog would show it as the scheme in edit.
    bool dropped = false;
    // Runs backwards because DeleteScheme moves the later schemes up. The scheme in use, named and
    // read-only ones are kept.
    for (int i = FMapping->SchemeCount() - 1; i >= 0; --i)
      if (TKeyMappingScheme *other = FMapping->Schemas(i);
          other != scheme && other->Name().isEmpty() && !other->ReadOnly()) {
        FMapping->DeleteScheme(i);
        dropped = true;
      }
    if (dropped) // the list's entries hold the schemes' places
      FillSchemeList();
  }
  if (FProperties)
    FProperties->Assign(FMapping.get());
}

void TKeyMappingFrame::CancelApply() {
  // Forgetting the noted subkeys keeps a later OkApply from removing schemes whose deletion was
  // cancelled.
  FDroppedSubKeys.clear();
  FMapping->Reload();
}

void TKeyMappingFrame::ResetToDefaults() {
  // The subkeys are gathered before LoadDefaults, as afterwards the schemes they belong to may no
  // longer be there.
  for (int i = 0; i < FMapping->SchemeCount(); ++i)
    if (!FMapping->Schemas(i)->ReadOnly())
      DropStoredScheme(FMapping->Schemas(i));
  FMapping->LoadDefaults();
  RefreshControls();
}

// Works on the tree as it is filled now; FillCommandTree puts the commands back. Without a server
// kind nothing is taken out.
void TKeyMappingFrame::DeleteDisabledCommand() {
  TBaseServer *server = GetServerKind();
  if (!server)
    return;
  for (int c = FtlCommands->topLevelItemCount() - 1; c >= 0; --c) {
    QTreeWidgetItem *category = FtlCommands->topLevelItem(c);
    // Runs backwards because deleting an item takes it out of its category and moves the later
    // ones up. A category left without commands stays in the tree.
    for (int i = category->childCount() - 1; i >= 0; --i)
      if (!server->IsEnableKeyCommand(category->child(i)->data(0, CommandRole).toInt()))
        delete category->child(i);
  }
}

bool TKeyMappingFrame::ExportTo(const QString &fileName, QString *error) const {
  TsqlCommands &commands = sqlCommands();
  // The width comes from the longest description of all commands, listed or not, plus one blank.
  // With 20 as the longest it is 21: "Description" has 11 letters and gets 10 blanks, so the keys
  // start in the same column in each line.
  int width = 0;
  for (int i = 0; i < commands.Count(); ++i)
    width = qMax(width, int(commands.Get(i)->Description.size()));
  width += 1;
  QString text = QStringLiteral("Description") + QString(qMax(0, width - 11), QLatin1Char(' ')) +
                 QStringLiteral("Keys\r\n");
  TKeyMappingScheme *scheme = GetCurrentScheme();
  for (int c = 0; c < FtlCommands->topLevelItemCount(); ++c) {
    QTreeWidgetItem *category = FtlCommands->topLevelItem(c);
    text += category->text(0) + QStringLiteral("\r\n");
    for (int i = 0; i < category->childCount(); ++i) {
      QString line = category->child(i)->text(0).leftJustified(width, QLatin1Char(' '));
      QString keys;
      const int command = category->child(i)->data(0, CommandRole).toInt();
      for (int m = 0; scheme && m < scheme->MapCount(); ++m)
        if (scheme->GetMap(m)->CommandID == command) {
          const QString key = KeyMapToText(scheme->GetMap(m));
          if (!key.isEmpty())
            keys += QStringLiteral("(%1), ").arg(key);
        }
      // Replaces the last separator with a blank: "(Ctrl+K), (F5), " becomes "(Ctrl+K), (F5) ". A
      // command without keys keeps just its padded description.
      if (keys.endsWith(QLatin1String(", ")))
        keys.chop(2), keys += QLatin1Char(' ');
      text += line + keys + QStringLiteral("\r\n");
    }
  }
  QFile file(fileName);
  if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
    if (error)
      *error = file.errorString();
    return false;
  }
  // UTF-16 little-endian without a byte-order mark.
  const QByteArray bytes(reinterpret_cast<const char *>(text.utf16()), text.size() * 2);
  // A short write counts as a failure, and so does a failed flush. The error text is read before
  // the file is closed.
  const bool written = file.write(bytes) == bytes.size() && FlushWholeFile(file);
  if (!written && error)
    *error = file.errorString();
  file.close();
  return written;
}

void TKeyMappingFrame::buExportClick() {
  // A set OnChooseExportFile takes the place of the file dialog. An empty name from either means
  // cancelled.
  QString file =
      OnChooseExportFile
          ? OnChooseExportFile()
          : QFileDialog::getSaveFileName(this, QString(), QString(),
                                         QStringLiteral("Text files (*.txt);;All files (*)"));
  if (file.isEmpty())
    return;
  // "keys" becomes "keys.txt", while "keys.lst" stays as it is.
  if (QFileInfo(file).suffix().isEmpty())
    file += QStringLiteral(".txt");
  FbuExport->setEnabled(false);
  QString error;
  const bool done = ExportTo(file, &error);
  // The file is closed and the button back before anything is said.
  FbuExport->setEnabled(true);
  if (!done) {
    ShowErrorMessage(QStringLiteral("%1 cannot be written: %2").arg(file, error));
    return;
  }
  if (MessageDlgEx(GetMessageString(QStringLiteral("sExportCompiteMessage"),
                                    QStringLiteral("Export completed successfully!\r\nWould you "
                                                   "like to view the file?")),
                   mtConfirmation, mbYesNo, 0) == mrYes)
    QDesktopServices::openUrl(QUrl::fromLocalFile(file));
}
