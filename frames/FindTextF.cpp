/*
 * Runs the find and replace dialogs, with lists of recent texts and a find page that searches a
 * database's metadata. The Show functions fill the shared search info, load a dialog from it and
 * run it modally. Confirm records the texts used and then either goes through the base window's
 * Accept or closes with SearchResultMetadata, on which the Show function calls the metadata
 * callback. One text box and one set of options serve both pages and are moved between them on
 * each page change.
 */
#include "frames/FindTextF.h"

#include "appcore/BaseServer.h"
#include "appcore/GlobalDm.h"
#include "foundation/forms/krDialogs.h"
#include "foundation/localization/VantixCommonFunx.h"
#include "metadata/BaseMeta.h"

#include <QAction>
#include <QComboBox>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QVBoxLayout>

#include <memory>

// The server kind's key goes in front, so kinds with different keys keep separate lists. Without a
// kind the key is the bare name.
QString SearchMruKey(const QString &Name) {
  TBaseServer *kind = GetServerKind();
  return (kind ? kind->GetMRUKey() : QString()) + Name;
}

void LoadMruBox(QComboBox *Box, const QString &Key) {
  TStringList list;
  try {
    LoadMruList(&list, Key);
  } catch (...) {
    // A list that can't be read counts as empty, so the dialog still opens.
    list.Clear();
  }
  // Clearing an editable combo box also clears its edit text, so what was typed is kept here and
  // put back after the refill.
  const QString current = Box->currentText();
  Box->clear();
  Box->setMaxCount(SearchMruCount);
  for (int i = 0; i < list.Count() && i < SearchMruCount; ++i)
    Box->addItem(list.Get(i));
  Box->setEditText(current);
}

void SaveMruText(const QString &Text, const QString &Key) {
  if (Text.isEmpty())
    return;
  TStringList list;
  try {
    // The stored list is read afresh so that the new text joins the entries already there. If
    // reading fails, saving starts from an empty list.
    LoadMruList(&list, Key);
  } catch (...) {
    list.Clear();
  }
  SaveMruList(&list, Text, Key, QString(), SearchMruCount);
}

namespace {

// Re-wires an action of the base window to our confirmation.
void Rewire(QAction *Action, QObject *Receiver, const std::function<void()> &Handler) {
  // Drops every connection from this action's trigger to the receiver. Otherwise the base window's
  // handler would run as well as the new one, and the dialog could be accepted without Confirm's
  // checks.
  QObject::disconnect(Action, &QAction::triggered, Receiver, nullptr);
  QObject::connect(Action, &QAction::triggered, Receiver, Handler);
}

} // namespace

QString FindTextMruKey() {
  return SearchMruKey(QStringLiteral("\\FindText"));
}

QString ReplaceTextMruKey() {
  return SearchMruKey(QStringLiteral("\\ReplaceText"));
}

// ---------------------------------------------------------------------------

TfmFindText::TfmFindText(QWidget *Owner) : TfmBaseFindText(Owner) {
  FtsFindInMetadata = new QWidget(this);
  FtsFindInMetadata->setObjectName(QStringLiteral("tsFindInMetadata"));
  auto *form = new QFormLayout(FtsFindInMetadata);
  // The label of the text box when the window searches metadata alone.
  FlaTextToSearch = new QLabel(QStringLiteral("&Text to search"), FtsFindInMetadata);
  FlaTextToSearch->setObjectName(QStringLiteral("laTextToSearch"));
  FlaTextToSearch->setBuddy(FcbFind);
  FlaTextToSearch->hide();
  // The text box moves into this place while the page is shown.
  FpaFindHost = new QWidget(FtsFindInMetadata);
  auto *host = new QVBoxLayout(FpaFindHost);
  host->setContentsMargins(0, 0, 0, 0);
  FlaTextToFind = new QLabel(QStringLiteral("Text to find"), FtsFindInMetadata);
  FlaTextToFind->setBuddy(FcbFind);
  form->addRow(FlaTextToFind, FpaFindHost);
  FicbDatabases = new QComboBox(FtsFindInMetadata);
  FicbDatabases->setObjectName(QStringLiteral("icbDatabases"));
  auto *laDatabase = new QLabel(QStringLiteral("Database"), FtsFindInMetadata);
  laDatabase->setObjectName(QStringLiteral("laDatabase"));
  laDatabase->setBuddy(FicbDatabases);
  form->addRow(laDatabase, FicbDatabases);
  FpaGroupsHost = new QWidget(FtsFindInMetadata);
  auto *groups = new QHBoxLayout(FpaGroupsHost);
  groups->setContentsMargins(0, 0, 0, 0);
  form->addRow(FpaGroupsHost);
  // Their room is kept from the start: the window is sized once, for the
  // page it opens with.
  FpaGroupsHost->setMinimumHeight(
      qMax(FgbOptions->sizeHint().height(), FrgDirection->sizeHint().height()));
  // Without metadata support the page gets no tab but still exists, since other methods use its
  // widgets. It must then be hidden, or it would show as a loose child on top of the dialog.
  TBaseServer *kind = GetServerKind();
  if (kind && kind->IsSearchMetadataSupported())
    FPages->addTab(FtsFindInMetadata, QStringLiteral("Search in Metadata"));
  else
    FtsFindInMetadata->hide();
  connect(FPages, &QTabWidget::currentChanged, this, [this] { PageChanged(); });
  Rewire(FaOK, this, [this] { Confirm(mrOk); });
  Rewire(FaReplaceAll, this, [this] { Confirm(SearchResultAll); });
  LoadMruBox(FcbFind, FindTextMruKey());
  LoadFromInfo();
}

void TfmFindText::SetDatabase(TManagerDatabase *Database) {
  TBaseServer *kind = GetServerKind();
  if (!kind || !kind->IsSearchMetadataSupported())
    return;
  // Refilling changes the current index several times; the blocker keeps those steps from reaching
  // listeners.
  const QSignalBlocker block(FicbDatabases);
  FicbDatabases->clear();
  QList<TDatabasePickerItem> items;
  // For a project database the list stays empty, so findData gives -1 and nothing is selected.
  if (!(Database && kind->IsProjectDatabase(Database)))
    FillDatabaseComboItems(items, QString(), false, true, 0, true);
  for (const TDatabasePickerItem &item : items)
    FicbDatabases->addItem(item.Description, QVariant::fromValue<void *>(item.Value));
  FicbDatabases->setCurrentIndex(
      FicbDatabases->findData(QVariant::fromValue<void *>(static_cast<void *>(Database))));
}

TManagerDatabase *TfmFindText::GetDatabase() const {
  // With nothing selected the data is an invalid variant, which converts to a null pointer;
  // Confirm relies on that.
  return static_cast<TManagerDatabase *>(FicbDatabases->currentData().value<void *>());
}

bool TfmFindText::FindInMetaData() const {
  return FPages->currentWidget() == FtsFindInMetadata;
}

void TfmFindText::SetFindInMetaData(bool Value) {
  // The page has no tab when the server kind lacks metadata search; the request is then ignored
  // and the text page stays.
  if (Value && FPages->indexOf(FtsFindInMetadata) < 0)
    return;
  FPages->setCurrentWidget(Value ? FtsFindInMetadata : FPage);
}

void TfmFindText::SetFindInMetaDataOnly(bool Value) {
  FFindInMetaDataOnly = Value;
  FPages->tabBar()->hide();
  // "Text to search" stands in the place of the page's "Text to find".
  if (auto *form = qobject_cast<QFormLayout *>(FtsFindInMetadata->layout())) {
    QLabel *shown = Value ? FlaTextToSearch : FlaTextToFind;
    QLabel *hidden = Value ? FlaTextToFind : FlaTextToSearch;
    if (form->labelForField(FpaFindHost) != shown) {
      int row = -1;
      QFormLayout::ItemRole role;
      form->getWidgetPosition(FpaFindHost, &row, &role);
      // A form layout refuses a widget for an occupied cell, so the old label has to leave the row
      // before the other one takes its place.
      form->removeWidget(hidden);
      hidden->hide();
      form->setWidget(row, QFormLayout::LabelRole, shown);
      shown->show();
      // Needed here because SetFindInMetaData below triggers no page change when the metadata page
      // is already current.
      NameFindBox();
    }
  }
  SetFindInMetaData(Value);
  setWindowTitle(Value ? QStringLiteral("Search in Metadata") : QStringLiteral("Find Object"));
}

// On the metadata page the text box stands in a holder of its own, apart
// from its label: the label's text is its name there.
void TfmFindText::NameFindBox() {
  QLabel *label = FFindInMetaDataOnly ? FlaTextToSearch : FlaTextToFind;
  // The mnemonic mark is taken out: "&Text to search" is announced as "Text to search". On the
  // text page the name is cleared.
  FcbFind->setAccessibleName(FindInMetaData() ? label->text().remove(QLatin1Char('&')) : QString());
}

void TfmFindText::PageChanged() {
  const bool metadata = FindInMetaData();
  // The text box, the options and the direction go with the page shown:
  // the metadata search heeds them too.
  if (metadata) {
    // Adding a widget to another layout takes it out of the old one and gives it the new parent,
    // so the typed text and chosen options survive the switch.
    FpaFindHost->layout()->addWidget(FcbFind);
    FpaGroupsHost->layout()->addWidget(FgbOptions);
    FpaGroupsHost->layout()->addWidget(FrgDirection);
    setTabOrder(FcbFind, FicbDatabases);
    setTabOrder(FicbDatabases, FgbOptions);
  } else {
    PageLayout()->addWidget(FcbFind, 0, 1);
    if (QHBoxLayout *row = OptionsRow()) {
      // Fixed positions 0 and 1 put the two groups back in front of whatever else the row holds,
      // in their usual order.
      row->insertWidget(0, FgbOptions);
      row->insertWidget(1, FrgDirection);
    }
  }
  FbuAll->setVisible(!metadata);
  NameFindBox();
  if (FcbFind->isEnabled())
    FcbFind->setFocus();
}

void TfmFindText::LoadFromInfo() {
  TfmBaseFindText::LoadFromInfo();
  if (!FicbDatabases)
    return;
  // The cast gives null for an object that is no TManagerDatabase; the current database then
  // stands in.
  TManagerDatabase *db = qobject_cast<TManagerDatabase *>(Info().Database);
  if (!db && dmGlobal())
    db = dmGlobal()->GetCurrentDatabase();
  SetDatabase(db);
  // A false flag doesn't switch back to the text page; SetFindInMetaDataOnly does that where it is
  // needed.
  if (Info().SearchInMetaData)
    SetFindInMetaData(true);
}

void TfmFindText::StoreToInfo() {
  TfmBaseFindText::StoreToInfo();
  Info().Database = GetDatabase();
  Info().SearchInMetaData = FindInMetaData();
}

// Empty text does nothing and leaves the window open. On the metadata page Result is not used:
// both actions end with SearchResultMetadata.
void TfmFindText::Confirm(int Result) {
  if (TextToFind().isEmpty())
    return;
  // Stored before the database check, so the text is remembered even when the search stops for
  // want of a database.
  SaveMruText(TextToFind(), FindTextMruKey());
  if (!FindInMetaData()) {
    Accept(Result);
    return;
  }
  if (!GetDatabase()) {
    const QString text = QStringLiteral("Please select a database");
    if (OnInformation)
      OnInformation(text);
    else
      ShowInfoMessage(text);
    return; // the window stays open
  }
  setResult(SearchResultMetadata);
  // The choices are stored before done() ends the modal run, because the metadata callback is
  // called right after it.
  StoreToInfo();
  done(SearchResultMetadata);
}

// ---------------------------------------------------------------------------

TfmReplaceText::TfmReplaceText(QWidget *Owner) : TfmBaseReplaceText(Owner) {
  Rewire(FaOK, this, [this] { Confirm(mrOk); });
  Rewire(FaReplaceAll, this, [this] { Confirm(SearchResultAll); });
  LoadMruBox(FcbFind, FindTextMruKey());
  LoadMruBox(cbReplace(), ReplaceTextMruKey());
  LoadFromInfo();
}

void TfmReplaceText::Confirm(int Result) {
  if (TextToFind().isEmpty())
    return;
  SaveMruText(TextToFind(), FindTextMruKey());
  // An empty replacement is allowed, but SaveMruText leaves it out of the list.
  SaveMruText(TextToReplace(), ReplaceTextMruKey());
  Accept(Result);
}

// ---------------------------------------------------------------------------

bool ShowFindDialog(QWidget *Owner, bool FindTextAtCursor,
                    const std::function<void()> &OnMetadataSearch) {
  // Set before the dialog is created, since its constructor already loads from the search info.
  FindSearchInfo().Origin = FindTextAtCursor ? soFromCursor : soEntireScope;
  std::unique_ptr<TfmFindText> dialog(CreateForm<TfmFindText>(Owner));
  dialog->LoadFromInfo();
  const int result = RunModalDialog(dialog.get());
  if (result == SearchResultMetadata && OnMetadataSearch)
    OnMetadataSearch();
  // True means a text search should follow. A metadata search has been handed to the callback by
  // now and gives false, as a cancel does.
  return result == mrOk || result == SearchResultAll;
}

bool ShowFindObjectDialog(QWidget *Owner, bool MetadataOnly, bool FindTextAtCursor,
                          const std::function<void()> &OnMetadataSearch) {
  FindSearchInfo().Origin = FindTextAtCursor ? soFromCursor : soEntireScope;
  std::unique_ptr<TfmFindText> dialog(CreateForm<TfmFindText>(Owner));
  dialog->LoadFromInfo();
  // Has to follow LoadFromInfo, which may open the metadata page from a remembered flag. With
  // MetadataOnly false, this call brings the text page back.
  dialog->SetFindInMetaDataOnly(MetadataOnly);
  const int result = RunModalDialog(dialog.get());
  if (result == SearchResultMetadata && OnMetadataSearch)
    OnMetadataSearch();
  return result == mrOk || result == SearchResultAll;
}

bool ShowReplaceDialog(QWidget *Owner, const QString &TextToFind, bool InSelection,
                       bool FindTextAtCursor) {
  TSearchInfo &info = ReplaceSearchInfo();
  info.Scope = InSelection ? ssSelectedText : ssGlobal;
  info.Origin = FindTextAtCursor ? soFromCursor : soEntireScope;
  // An empty argument keeps the search text of the previous run.
  if (!TextToFind.isEmpty())
    info.TextToSearch = TextToFind;
  std::unique_ptr<TfmReplaceText> dialog(CreateForm<TfmReplaceText>(Owner));
  dialog->LoadFromInfo();
  // Any result but a cancel counts, so replacing all gives true as well.
  return RunModalDialog(dialog.get()) != mrCancel;
}
