/*
 * Lets the user send a script to the editor or to a file and pick the file's character set. Radio
 * buttons, whether clicked or set in code, lead through their toggled signal to
 * DestinationClicked, which enables the file controls and then reports the change through
 * OnChangeDestination. The character set is held only as the text of the chosen combo entry, and
 * CharsetType and SetCharsetType translate between that text and the type.
 */
#include "frames/ScriptDestinationFm.h"

#include "appcore/BaseServer.h"
#include "frames/controls/cxDvsEdit.h"

#include <QComboBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QLabel>
#include <QRadioButton>
#include <QVBoxLayout>

namespace {

// These texts serve as keys as well as labels: CharsetType compares the chosen entry with them, so
// the entries must be added with exactly these strings.
const QString Unicode = QStringLiteral("Unicode (UCS-2)");
const QString DatabaseDefault = QStringLiteral("Database default");

} // namespace

TScriptDestinationFrame::TScriptDestinationFrame(QWidget *Parent)
    : TLocalizedFrame(Parent),
      FgbDestination(new QGroupBox(QStringLiteral(" Script destination "), this)),
      FChoices(new QVBoxLayout),
      FrbScript(new QRadioButton(QStringLiteral("Automatically load to &Script Editor"))),
      FrbFile(new QRadioButton(QStringLiteral("Save to &file"))),
      FlaFileName(new QLabel(QStringLiteral("File &name"))), FedFileName(new TcxFilenameEdit),
      FlaFileCharset(new QLabel(QStringLiteral("File &charset"))), FcbFileCharset(new QComboBox) {
  setObjectName(QStringLiteral("ScriptDestinationFrame"));
  FgbDestination->setObjectName(QStringLiteral("gbDestination"));
  FrbScript->setObjectName(QStringLiteral("rbScript"));
  FrbFile->setObjectName(QStringLiteral("rbFile"));
  FedFileName->setObjectName(QStringLiteral("edFileName"));
  FcbFileCharset->setObjectName(QStringLiteral("cbFileCharset"));
  FedFileName->SetKind(dkSave);
  FedFileName->SetTitle(QStringLiteral("Browse"));
  FedFileName->SetDefaultExt(QStringLiteral("sql"));
  FedFileName->SetFilter(QStringLiteral("SQL Scripts (*.sql)|*.sql"));
  FedFileName->SetOptions(FedFileName->Options() | ofOverwritePrompt);
  FlaFileName->setBuddy(FedFileName);
  FlaFileCharset->setBuddy(FcbFileCharset);
  auto *outer = new QVBoxLayout(this);
  outer->setContentsMargins(0, 0, 0, 0);
  outer->addWidget(FgbDestination);
  auto *group = new QVBoxLayout(FgbDestination);
  FChoices->addWidget(FrbScript);
  FChoices->addWidget(FrbFile);
  group->addLayout(FChoices);
  auto *form = new QFormLayout;
  form->addRow(FlaFileName, FedFileName);
  form->addRow(FlaFileCharset, FcbFileCharset);
  group->addLayout(form);

  // The server kind's sets, Unicode first, and the database's default
  // before all where the server kind has one.
  TStringList sets;
  if (TBaseServer *kind = GetServerKind()) {
    kind->FillCharsetList(&sets);
    for (int i = 0; i < sets.Count(); ++i)
      FcbFileCharset->addItem(sets.Get(i));
  }
  // Each insertion at 0 pushes the earlier entries down, so the final order is "Database default"
  // if the server has one, then Unicode, then the server's sets.
  FcbFileCharset->insertItem(0, Unicode);
  if (TBaseServer *kind = GetServerKind(); kind && kind->IsDBDefaultCharsetExists())
    FcbFileCharset->insertItem(0, DatabaseDefault);
  // Needed because a combo box selects the first item it receives and keeps it selected while
  // others are inserted above; without this line the server's first set could stay chosen.
  FcbFileCharset->setCurrentIndex(0);

  // Choosing a destination in code (a wizard restoring its last choice)
  // enables the same controls as a click.
  for (QRadioButton *button : {FrbScript, FrbFile})
    connect(button, &QRadioButton::toggled, this, [this](bool checked) {
      // A change of choice toggles two buttons, one off and one on. Reacting only to the one
      // switched on gives one notification per change.
      if (checked)
        DestinationClicked();
    });
  connect(FedFileName, &TcxFilenameEdit::TextChanged, this, [this] { ChangeDestination(); });
  // Comes after the connections, so the starting state goes through DestinationClicked too. During
  // construction that call reaches this class's version, not an override.
  FrbScript->setChecked(true);
  FlaFileName->setEnabled(false);
  FedFileName->setEnabled(false);
}

void TScriptDestinationFrame::ChangeDestination() {
  if (OnChangeDestination)
    OnChangeDestination(this);
}

// The controls are brought up to date before the callback runs, so a handler sees the new state.
// An override should call this version to keep both effects.
void TScriptDestinationFrame::DestinationClicked() {
  const bool file = FrbFile->isChecked();
  FlaFileName->setEnabled(file);
  FedFileName->setEnabled(file);
  ChangeDestination();
}

QString TScriptDestinationFrame::FileName() const {
  return FedFileName->FileName();
}

void TScriptDestinationFrame::SetFileName(const QString &Value) {
  FedFileName->SetFileName(Value);
}

QString TScriptDestinationFrame::InitialDir() const {
  return FedFileName->InitialDir();
}

void TScriptDestinationFrame::SetInitialDir(const QString &Value) {
  FedFileName->SetInitialDir(Value);
}

bool TScriptDestinationFrame::LoadToScript() const {
  return FrbScript->isChecked();
}

// Setting a button that is already checked emits no toggled signal, so DestinationClicked is
// called directly in that case. Either way the controls are updated and the owner is notified
// once.
void TScriptDestinationFrame::SetLoadToScript(bool Value) {
  QRadioButton *button = Value ? FrbScript : FrbFile;
  if (button->isChecked())
    DestinationClicked();
  else
    button->setChecked(true);
}

void TScriptDestinationFrame::SetCharSetVisible(bool Value) {
  if (Value == FCharSetVisible)
    return;
  FCharSetVisible = Value;
  FlaFileCharset->setVisible(Value);
  FcbFileCharset->setVisible(Value);
}

QString TScriptDestinationFrame::CharsetString() const {
  return FcbFileCharset->currentText();
}

// MatchFixedString ignores case, so "utf-8" finds an entry "UTF-8".
bool TScriptDestinationFrame::HasCharSet(const QString &Text) const {
  return FcbFileCharset->findText(Text, Qt::MatchFixedString) >= 0;
}

// "Database default" is resolved at the time of the call for the current FManagerDatabase, so the
// same entry can give another type once the database changes. Without a server it gives
// ctUndefined, the same value as the Unicode entry; DatabaseDefaultChosen tells the two apart.
TCharsetType TScriptDestinationFrame::CharsetType() const {
  const QString text = CharsetString();
  if (text == DatabaseDefault) {
    TBaseServer *kind = GetServerKind();
    return kind ? TCharsetType(kind->GetDBDefaultCharset(FManagerDatabase)) : ctUndefined;
  }
  if (text == Unicode)
    return ctUndefined; // the text of the undefined set
  return FindEncodingByDisplayName(text);
}

bool TScriptDestinationFrame::DatabaseDefaultChosen() const {
  return CharsetString() == DatabaseDefault;
}

// Picks the entry for a type, preferring "Database default" over the set's own name when the type
// equals the database's default. That match needs FManagerDatabase, so the database has to be set
// first. ctUndefined is tested before it and selects Unicode in any case.
void TScriptDestinationFrame::SetCharsetType(TCharsetType Value) {
  QString text;
  TBaseServer *kind = GetServerKind();
  if (Value == ctUndefined)
    text = Unicode;
  else if (kind && kind->IsDBDefaultCharsetExists() && FManagerDatabase &&
           kind->GetDBDefaultCharset(FManagerDatabase) == Value)
    text = DatabaseDefault;
  else
    text = GetEncodingDisplayName(Value);
  const int index = FcbFileCharset->findText(text, Qt::MatchFixedString);
  // A type with no entry in the combo leaves the present choice as it is, without any report;
  // HasCharSet can be asked beforehand.
  if (index >= 0)
    FcbFileCharset->setCurrentIndex(index);
}
