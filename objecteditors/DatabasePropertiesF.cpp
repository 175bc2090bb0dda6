/*
 * Shows one database in a three-page dialog and writes edits of its name, character set and
 * collation back to it. Execute connects the database if needed, ShowDatabase fills the active
 * page, and later page switches go through FillPage, which does nothing until the connection is
 * up. FFilling keeps the character set box from rebuilding the collation box while code fills it.
 * Closing goes through done, which asks HasChanges and lets SaveChanges commit or roll back first.
 * The database pointer is borrowed, so it must outlive the dialog.
 */
#include "objecteditors/DatabasePropertiesF.h"

#include "appcore/BaseServer.h"
#include "appcore/ObjectTypeImages.h"
#include "foundation/forms/krDialogs.h"
#include "frames/CommonFunx.h"
#include "frames/DDLFrame.h"
#include "metadata/MySQLMetaDatabase.h"
#include "metadata/MySQLMetaObjects.h"
#include "objecteditors/DatabaseRules.h"
#include "platform/rtl/Classes.h"
#include "platform/ui/PageControl.h"
#include "platform/ui/TreeList.h"
#include "foundation/localization/MessageStrings.h"
#include "shell/ConnectionWait.h"
#include "shell/OkCancelFr.h"
#include "sqllang/MySqlSupportedFeatures.h"

#include <QComboBox>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QTimer>
#include <QVBoxLayout>

TfmDatabaseProperties::TfmDatabaseProperties(QWidget *owner) : TfmDialogTree(owner) {
  setObjectName(QStringLiteral("fmDatabaseProperties"));
  setWindowTitle(QStringLiteral("Database Properties"));
  FtsOptions = AddPage(QStringLiteral("Options"), 100, -1, QStringLiteral("tsOptions"));
  FtsOptions->SetHelpContext(4510);
  auto *options = new QFormLayout(FtsOptions);
  FedDBName = new QLineEdit(FtsOptions);
  FedDBName->setObjectName(QStringLiteral("edDBName"));
  FedDBName->setEnabled(false);
  FlaDBVersion = new QLabel(FtsOptions);
  FlaDBVersion->setObjectName(QStringLiteral("laDBVersion"));
  FcbCharSet = new QComboBox(FtsOptions);
  FcbCharSet->setObjectName(QStringLiteral("cbCharSet"));
  FcbCollation = new QComboBox(FtsOptions);
  FcbCollation->setObjectName(QStringLiteral("cbCollation"));
  // Named labels with their controls: Find Option lists and opens them.
  auto addRow = [&](const char *name, const QString &caption, QWidget *field) {
    // As the row's label this is what labelForField returns in FillOptions. The buddy lets the
    // mnemonic in a caption, such as "&Character set", move the focus to the field.
    auto *label = new QLabel(caption, FtsOptions);
    label->setObjectName(QLatin1String(name));
    label->setBuddy(field);
    options->addRow(label, field);
  };
  addRow("laDBName", QStringLiteral("Database name"), FedDBName);
  addRow("laServerVersion", QStringLiteral("Server version"), FlaDBVersion);
  addRow("laCharSet", QStringLiteral("&Character set"), FcbCharSet);
  addRow("laCollation", QStringLiteral("Co&llation"), FcbCollation);
  FlaNote = new QLabel(
      QStringLiteral("Note: This MySQL server doesn't support the database character set and "
                     "collation."),
      FtsOptions);
  FlaNote->setObjectName(QStringLiteral("laDBCharsetNotSupportedNote"));
  FlaNote->setWordWrap(true);
  options->addRow(FlaNote);
  auto *hint = new QLabel(
      QStringLiteral("The database character set and collation are used as default values if "
                     "the table character set and collation are not specified in CREATE TABLE "
                     "statements. They have no other purpose."),
      FtsOptions);
  hint->setWordWrap(true);
  options->addRow(hint);

  FtsObjects = AddPage(QStringLiteral("Objects summary"), 200, -1, QStringLiteral("tsObjects"));
  FtsObjects->SetHelpContext(4520);
  auto *objects = new QVBoxLayout(FtsObjects);
  FtlObjects = new TTreeList(FtsObjects);
  FtlObjects->setObjectName(QStringLiteral("tlObjects"));
  for (const char *caption : {"Objects", "Count", "Data size"})
    FtlObjects->CreateColumn(QLatin1String(caption))->SetEditable(false);
  FlaFooter = new QLabel(FtsObjects);
  FlaFooter->setObjectName(QStringLiteral("laFooter"));
  FlaFooter->setAlignment(Qt::AlignRight);
  objects->addWidget(FtlObjects, 1);
  objects->addWidget(FlaFooter);

  FtsDDL = AddPage(QStringLiteral("DDL"), 300, -1, QStringLiteral("tsDDL"));
  FtsDDL->SetHelpContext(4530);
  FfrmDDL = CreateFrame<TDDLFrame>(FtsDDL);
  FfrmDDL->setObjectName(QStringLiteral("frmDDL"));
  (new QVBoxLayout(FtsDDL))->addWidget(FfrmDDL);

  Pages()->OnChange = [this] { FillPage(Pages()->ActivePage()); };
  // currentIndexChanged fires for changes made by code as well as by the user, which is why
  // cbCharSetChange tests FFilling.
  connect(FcbCharSet, &QComboBox::currentIndexChanged, this,
          &TfmDatabaseProperties::cbCharSetChange);
}

void TfmDatabaseProperties::FillPage(TTabSheet *page) {
  // Nothing is read before the database is connected.
  if (!FDatabase || !FDatabase->Active())
    return;
  if (page == FtsOptions)
    FillOptions();
  else if (page == FtsObjects)
    FillObjects();
  else if (page == FtsDDL)
    FfrmDDL->SetText(FDatabase->Definition());
}

// The character set is selected before the collation, because a stored collation can be found only
// after cbCharSetChange has listed those of its set.
void TfmDatabaseProperties::FillOptions() {
  FFilling = true;
  const TMySqlSupportedFeaturesPtr features = FDatabase->SupportedFeatures();
  const bool collations = features && features->IsCollationSupported();
  for (QWidget *w : {static_cast<QWidget *>(FcbCharSet), static_cast<QWidget *>(FcbCollation)}) {
    w->setEnabled(collations);
    if (auto *form = static_cast<QFormLayout *>(FtsOptions->layout()); form->labelForField(w))
      form->labelForField(w)->setEnabled(collations);
  }
  FlaNote->setVisible(!collations);
  FedDBName->setText(FDatabase->Name());
  FlaDBVersion->setText(FDatabase->ServerString());
  FcbCharSet->clear();
  FcbCharSet->addItem(QStringLiteral("Default"));
  FcbCharSet->addItems(BuiltInCharsetTexts());
  const QString charset = collations ? FDatabase->DBCharacterSet() : QString();
  if (!charset.isEmpty()) {
    const QString text = CharsetDisplayText(charset);
    // The database may use a set outside the built-in list. For utf16 the text is the bare name,
    // findText gives -1, and the item is appended so that it can be selected.
    if (FcbCharSet->findText(text) < 0)
      FcbCharSet->addItem(text);
    FcbCharSet->setCurrentIndex(FcbCharSet->findText(text));
    // cbCharSetChange returns at once while FFilling is set, so the flag is dropped for this one
    // direct call and raised again before the collation is selected.
    FFilling = false;
    cbCharSetChange();
    FFilling = true;
    const QString collation = FDatabase->DBCollation();
    const int index =
        FcbCollation->findText(collation.isEmpty() ? QStringLiteral("Default") : collation);
    // findText gives -1 for a collation missing from the list; max turns that into 0, the
    // "Default" entry, instead of an empty selection.
    FcbCollation->setCurrentIndex(std::max(0, index));
  } else {
    FcbCharSet->setCurrentIndex(0);
    FcbCollation->clear();
    FcbCollation->addItem(QStringLiteral("Default"));
  }
  FFilling = false;
}

void TfmDatabaseProperties::cbCharSetChange() {
  if (FFilling || !FDatabase)
    return;
  FcbCollation->clear();
  FcbCollation->addItem(QStringLiteral("Default"));
  const QString charset = BareCharsetName(FcbCharSet->currentText());
  if (charset.isEmpty())
    return;
  TStringList list;
  // A failed read is swallowed: the box then offers "Default" and whatever reached the list before
  // the failure.
  try {
    FDatabase->Collations().GetCollationList(charset, &list);
    // CharsetDisplayText shows utf8mb3 as utf8, and a server that knows the set only as utf8mb3
    // lists nothing under the shorter name, so an empty answer is followed by a second try.
    if (list.Count() == 0 && charset == QLatin1String("utf8"))
      FDatabase->Collations().GetCollationList(QStringLiteral("utf8mb3"), &list);
  } catch (...) {
  }
  FcbCollation->addItems(list.ToStringList());
  // Entry 0 is "Default", so entry 1 is the first collation read. FillOptions then replaces this
  // choice with the stored collation.
  FcbCollation->setCurrentIndex(list.Count() > 0 ? 1 : 0);
}

void TfmDatabaseProperties::FillObjects() {
  // The wait cursor and the tree's update lock start here and must end on both ways out, the
  // normal end and the catch; otherwise the tree would stay frozen and the cursor busy.
  StartWaitCursor();
  FtlObjects->BeginUpdate();
  FtlObjects->Clear();
  FTableDataSize = 0;
  FIndexDataSize = 0;
  try {
    TMyTables *tables = FDatabase->Tables();
    tables->RefreshBaseProperties();
    tables->RefreshIndexNames();
    int indexes = 0;
    for (int i = 0; i < tables->Count(); ++i) {
      TMyTable *table = tables->GetItems(i);
      FTableDataSize += double(table->Status().DataLength);
      FIndexDataSize += double(table->Status().IndexLength);
      indexes += table->Indices()->Count();
    }
    // Bytes become kilobytes, the unit FormatDataSize and DatabaseSizeFooter take: 1572864 bytes
    // give 1536, shown as "1.50 MB".
    FTableDataSize /= 1024;
    FIndexDataSize /= 1024;
    const TMySqlSupportedFeaturesPtr features = FDatabase->SupportedFeatures();
    // A null parent puts the row at the top level. A negative size marks a kind shown without a
    // data size and leaves the cell blank, while 0 appears as "0.00 KB".
    auto addRow = [this](TTreeListNode *parent, int objectType, int count, double size) {
      TTreeListNode *node = parent ? parent->AddChild() : FtlObjects->Add();
      node->SetImageIndex(GetObjectTypeImageIndex(objectType));
      node->SetTexts(0, GetObjectTypeNames(objectType));
      node->SetTexts(1, QString::number(count));
      node->SetTexts(2, size >= 0 ? FormatDataSize(size) : QString());
      return node;
    };
    auto countOf = [](TRefreshableMetaCollection *collection) {
      collection->RefreshNamesIfNeed();
      return collection->Count();
    };
    TTreeListNode *tablesRow = addRow(nullptr, 1, tables->Count(), FTableDataSize);
    addRow(tablesRow, 3, indexes, FIndexDataSize);
    // A kind the server does not support gets no row at all, rather than a row with a count of 0.
    if (features && features->IsTriggersSupported()) {
      tables->RefreshTriggerNames();
      int triggers = 0;
      for (int i = 0; i < tables->Count(); ++i)
        triggers += tables->GetItems(i)->Triggers()->Count();
      addRow(tablesRow, 39, triggers, -1);
    }
    if (features && features->IsStoredObjSupported()) {
      addRow(nullptr, 8, countOf(FDatabase->Procedures()), -1);
      addRow(nullptr, 9, countOf(FDatabase->Functions()), -1);
    }
    if (features && features->IsViewSupported())
      addRow(nullptr, 30, countOf(FDatabase->Views()), -1);
    if (features && features->IsEventSupported())
      addRow(nullptr, 85, countOf(FDatabase->Events()), -1);
    addRow(nullptr, 2, countOf(FDatabase->UDFs()), -1);
    tablesRow->SetExpanded(true);
    FtlObjects->SetFocusedNode(tablesRow);
  } catch (...) {
    // The tree and the cursor are released before the error is handled. Rows added so far stay,
    // and the footer keeps its earlier text.
    FtlObjects->EndUpdate();
    StopWaitCursor();
    HandleObjectException(std::current_exception());
    return;
  }
  FtlObjects->EndUpdate();
  // The kinds' names are shown whole.
  FtlObjects->resizeColumnToContents(0);
  FlaFooter->setText(DatabaseSizeFooter(FTableDataSize + FIndexDataSize));
  StopWaitCursor();
}

// Compares the boxes with the database by bare names: "utf8mb4 (UTF-8 Unicode)" counts as utf8mb4,
// and "Default" as an empty name, which equals a database with no set stored.
bool TfmDatabaseProperties::HasChanges() const {
  if (!FDatabase)
    return false;
  const TMySqlSupportedFeaturesPtr features = FDatabase->SupportedFeatures();
  if (!features || !features->IsCollationSupported())
    return false;
  const QString charset = BareCharsetName(FcbCharSet->currentText());
  const QString collation = BareCharsetName(FcbCollation->currentText());
  if (charset != FDatabase->DBCharacterSet() || collation != FDatabase->DBCollation())
    return true;
  return FedDBName->text() != FDatabase->Name();
}

bool TfmDatabaseProperties::SaveChanges() {
  try {
    // All three values are set before the single Commit, and an exception from any of these calls
    // leads to Rollback before the message is shown.
    FDatabase->SetDBCharacterSet(BareCharsetName(FcbCharSet->currentText()));
    FDatabase->SetDBCollation(BareCharsetName(FcbCollation->currentText()));
    FDatabase->SetSchemaName(FedDBName->text());
    FDatabase->Commit();
  } catch (...) {
    FDatabase->Rollback();
    ShowErrorMessage(ExceptionMessage(std::current_exception()));
    return false;
  }
  return true;
}

// Returning without the inherited done keeps the dialog open. OK saves without asking; any other
// result asks first, where Yes saves, No closes and drops the edits, and Cancel goes back to the
// dialog, as a failed save does.
void TfmDatabaseProperties::done(int result) {
  if (HasChanges()) {
    if (result != mrOk) {
      const int answer = ConfirmYesNoCancel(QStringLiteral("Save changes?"));
      if (answer == mrCancel)
        return;
      if (answer == mrYes && !SaveChanges())
        return;
    } else if (!SaveChanges()) {
      return;
    }
  }
  TfmDialogTree::done(result);
}

bool TfmDatabaseProperties::Execute() {
  if (!FDatabase)
    return false;
  // Noted before connecting, since afterwards Active no longer tells who opened the connection. A
  // database that was open already is left open at the end.
  const bool connectedHere = !FDatabase->Active();
  if (connectedHere)
    // The dialog connects the database once it shows (the first turn of its
    // loop), so that the waiting panel stands over it.
    QTimer::singleShot(0, this, &TfmDatabaseProperties::ConnectShown);
  else
    ShowDatabase();
  const bool ok = TfmDialogTree::Execute();
  if (connectedHere && FDatabase && FDatabase->Active())
    FDatabase->Disconnect();
  return ok;
}

void TfmDatabaseProperties::ConnectShown() {
  if (!FDatabase)
    return;
  bool connected = false;
  try {
    // The wait for the server is spent off the window's thread, under the
    // waiting panel with Cancel over the dialog.
    connected = ConnectWithWaitingPanel(
        this, FDatabase,
        GetMessageStringFmt(QStringLiteral("sConnectingToDB"),
                            QStringLiteral("Connecting to %s on %s..."),
                            {FDatabase->Name(), GetDatabaseHostDisplayName(FDatabase)}));
  } catch (...) {
    HandleObjectException(std::current_exception());
  }
  // A failure, shown, or Cancel closes the dialog: there is nothing to show.
  if (!connected) {
    reject();
    return;
  }
  ShowDatabase();
}

void TfmDatabaseProperties::ShowDatabase() {
  const TMySqlSupportedFeaturesPtr features = FDatabase->SupportedFeatures();
  FedDBName->setEnabled(features && features->IsRenameDatabaseSupported());
  FillPage(Pages()->ActivePage() ? Pages()->ActivePage() : FtsOptions);
}

bool TfmDatabaseProperties::ShowOptionsEx(const TFoundOption &option, const QString &name) {
  TBaseServer *server = GetServerKind();
  TMetaRepository *repository = server ? server->Repository() : nullptr;
  if (!repository)
    return false;
  TManagerDatabases *databases = repository->Databases();
  // The search stops at the first alias match that is a TMyDatabase; a match of another class
  // leaves FDatabase null and the search goes on.
  for (int i = 0; i < databases->GetCount() && !FDatabase; ++i)
    if (databases->GetItems(i)->Alias() == name)
      FDatabase = qobject_cast<TMyDatabase *>(databases->GetItems(i));
  if (!FDatabase)
    return false;
  AfterConstruction();
  // The option's control is sought before Execute, so that ShowDatabase fills the page the option
  // is on.
  FindCustomControl(option);
  return Execute();
}

bool ShowDatabaseProperties(TMyDatabase *database, QString &name) {
  if (!database)
    return false;
  // Set before the dialog runs, so a caller that gets false still holds the current name.
  name = database->Name();
  std::unique_ptr<TfmDatabaseProperties> dialog(CreateForm<TfmDatabaseProperties>());
  dialog->SetDatabase(database);
  if (!dialog->Execute())
    return false;
  name = dialog->edDBName()->text();
  return true;
}
