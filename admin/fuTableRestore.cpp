/*
 * Builds the wizard that restores tables from a folder into a registered database or a server
 * typed by hand, and hands its choices to a restore service. Leaving the database page is the
 * central step: it assigns the work database, picks one of two table panels, and asks the
 * destination server whether it supports the command. A local destination gets a list of files in
 * the source folder, a remote one a list of typed names, since its folder cannot be seen from
 * here. The panel on top decides what is restored. Templates fill the same fields, with file names
 * held back until the folder is listed.
 */
#include "admin/fuTableRestore.h"

#include "admin/SelectTablesDlgF.h"
#include "admin/ServiceProgressFm.h"
#include "admin/services/ServiceWizardRules.h"
#include "admin/fuTableBackup.h"
#include "admin/krBrowseFolder.h"
#include "admin/services/DBAMySQLServices.h"
#include "appcore/BaseServer.h"
#include "foundation/core/PasswordCipher.h"
#include "foundation/forms/krDialogs.h"
#include "foundation/localization/MessageStrings.h"
#include "foundation/localization/VantixCommonFunx.h"
#include "frames/CommonFunx.h"
#include "frames/controls/krDualList.h"
#include "metadata/MySQLMeta.h"
#include "objecteditors/FileListFm.h"
#include "platform/rtl/Classes.h"
#include "platform/rtl/IniFiles.h"
#include "platform/rtl/SaveFiles.h"
#include "platform/ui/DropDownComboBox.h"
#include "platform/ui/ImageList.h"
#include "platform/ui/PageControl.h"
#include "platform/ui/ReadableColour.h"
#include "platform/ui/TreeList.h"
#include "platform/ui/WizardInfoPanel.h"
#include "registration/ConnectFm.h"
#include "shell/AdvancedImageComboBox.h"
#include "shell/ConnectionWait.h"
#include "shell/VantixBaseF.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QStackedWidget>
#include <QTextStream>
#include <QTreeWidget>
#include <QVBoxLayout>

#include <functional>

namespace {

// The same picture marks a table in the file list and in the list of typed names.
constexpr int TableImage = 2;

// The object name is set for lookup; the caption and the hint are read as UTF-8. The parent owns
// the button.
QPushButton *Button(QWidget *parent, const char *name, const char *caption, const char *hint) {
  auto *button = new QPushButton(QString::fromUtf8(caption), parent);
  button->setObjectName(QLatin1String(name));
  button->setToolTip(QString::fromUtf8(hint));
  return button;
}

} // namespace

// Tells whether the server shares this computer's disks. Only a direct connection qualifies:
// through a tunnel, localhost names the far machine. Null gives false, and upper or lower case
// does not matter.
bool IsLocalDirectDatabase(TManagerDatabase *database) {
  if (!database || database->DBConnectionType() != dbctDirect)
    return false;
  const QString host = database->Host().toLower();
  return host == QLatin1String("localhost") || host == QLatin1String("127.0.0.1");
}

TfmTableRestore::TfmTableRestore(QWidget *owner) : TfmMyServiceWizard(owner) {
  setObjectName(QStringLiteral("fmTableRestore"));
  AssignHelpContext(10220);
  tsBegin()->SetHelpContext(10221);
  wipWizard()->SetCaption(QStringLiteral("Restore Tables"));
  // In page order: begin, database, tables, finish. The index passed on is the page's place.
  const QStringList comments = {"Select the source database and the destination database type",
                                "Specify the database for copying table files",
                                "Select tables to restore",
                                "Click the \"Run\" button to start restore process"};
  for (int i = 0; i < comments.size(); ++i)
    SetPageInfoItem(i, comments[i]);
  laWelcome()->setText(QStringLiteral("Welcome to the Restore Tables Wizard!\nThis wizard allows "
                                      "you to restore tables from a local directory to your "
                                      "MySQL database."));
  laWill()->setText(QStringLiteral(
      "This wizard will copy *.frm and *.myd files from a local directory to the database "
      "directory. IMPORTANT: Because of the MySQL server limitation, this function will work "
      "*only* with *local* databases."));
  laWill()->setWordWrap(true);

  // Made before the folder edit, whose button keeps a pointer to it.
  FdlgBrowse = new TBrowseFolderDialog(this);
  FdlgBrowse->setObjectName(QStringLiteral("dlgBrowse"));
  FdlgBrowse->SetTitle(QStringLiteral("Choose directory"));
  FdlgBrowse->SetRootFolder(bfMyComputer);
  FdlgBrowse->SetParentWindow(this);

  // --- source folder and destination kind
  auto *begin = qobject_cast<QVBoxLayout *>(tsBegin()->layout());
  auto *first = new QWidget(tsBegin());
  auto *firstLayout = new QVBoxLayout(first);
  firstLayout->setContentsMargins(0, 8, 0, 0);
  auto *laPath = new QLabel(QStringLiteral("&Source directory"), first);
  laPath->setObjectName(QStringLiteral("laPath"));
  firstLayout->addWidget(laPath);
  FedPath = AddBrowseFolderEdit(first, QStringLiteral("edPath"), FdlgBrowse, firstLayout);
  laPath->setBuddy(FedPath);
  auto *destination = new QGroupBox(QStringLiteral(" Destination database "), first);
  destination->setObjectName(QStringLiteral("rgDestinationDB"));
  auto *destinationLayout = new QHBoxLayout(destination);
  FrbRegistered = new QRadioButton(QStringLiteral("Registered database profile"), destination);
  FrbRegistered->setObjectName(QStringLiteral("rbRegistered"));
  FrbNonRegistered = new QRadioButton(QStringLiteral("Non-registered database"), destination);
  FrbNonRegistered->setObjectName(QStringLiteral("rbNonRegistered"));
  // Checked before the handler below is connected, as that handler shows and hides panels that do
  // not exist yet.
  FrbRegistered->setChecked(true);
  destinationLayout->addWidget(FrbRegistered);
  destinationLayout->addWidget(FrbNonRegistered);
  firstLayout->addSpacing(6);
  firstLayout->addWidget(destination);
  begin->insertWidget(2, first);
  connect(FedPath, &QLineEdit::textChanged, this, [this] { UpdateButtons(); });
  // One of the two buttons is enough: they exclude each other, so each change of choice toggles
  // this one. Connecting both would run the handler twice.
  connect(FrbNonRegistered, &QRadioButton::toggled, this,
          [this] { rgDestinationDBPropertiesChange(); });

  // --- the destination
  FtsDatabase = AddPage(QStringLiteral("Database"), QStringLiteral("tsDatabase"));
  FtsDatabase->SetHelpContext(10222);
  auto *database = new QVBoxLayout(FtsDatabase);
  database->setContentsMargins(8, 8, 8, 8);
  FpaRegistered = new QWidget(FtsDatabase);
  FpaRegistered->setObjectName(QStringLiteral("paRegistered"));
  auto *registered = new QFormLayout(FpaRegistered);
  registered->setContentsMargins(0, 0, 0, 0);
  FcbRegHosts = new TAdvancedImageComboBox(FpaRegistered);
  FcbRegHosts->setObjectName(QStringLiteral("cbRegHosts"));
  FcbRegDBs = new TAdvancedImageComboBox(FpaRegistered);
  FcbRegDBs->setObjectName(QStringLiteral("cbRegDBs"));
  // The host and database lists use the same images and width. Database entries also carry their
  // object, as cbRegHostsChange fills them.
  for (TAdvancedImageComboBox *box : {FcbRegHosts, FcbRegDBs}) {
    box->SetImageList(SharedMenuImages());
    box->setMinimumWidth(260);
  }
  registered->addRow(QStringLiteral("&Host"), FcbRegHosts);
  registered->addRow(QStringLiteral("&Database"), FcbRegDBs);
  FpaNonRegistered = new QWidget(FtsDatabase);
  FpaNonRegistered->setObjectName(QStringLiteral("paNonRegistered"));
  auto *nonRegistered = new QVBoxLayout(FpaNonRegistered);
  nonRegistered->setContentsMargins(0, 0, 0, 0);
  FfrmConnect = CreateFrame<TConnectFrame>(FpaNonRegistered);
  FfrmConnect->setObjectName(QStringLiteral("frmConnect"));
  FfrmConnect->SetWithNamedPipe(false);
  nonRegistered->addWidget(FfrmConnect);
  auto *nameForm = new QFormLayout;
  auto *names = new TDropDownComboBox(FpaNonRegistered);
  // The server is asked for names when the list opens, not while the user is still typing the host
  // and login.
  names->OnDropDown = [this](TDropDownComboBox *) { FillNonRegDatabaseList(); };
  FcbNonRegDBs = names;
  FcbNonRegDBs->setObjectName(QStringLiteral("cbNonRegDBs"));
  // Editable because the name may be of a database that is still to be created, and NoInsert keeps
  // what is typed from becoming an entry of the list.
  FcbNonRegDBs->setEditable(true);
  FcbNonRegDBs->setInsertPolicy(QComboBox::NoInsert);
  auto *list = Button(FpaNonRegistered, "buListDatabases", "...",
                      "Read the database names of the server");
  list->setFixedWidth(32);
  auto *nameRow = new QHBoxLayout;
  nameRow->addWidget(FcbNonRegDBs, 1);
  nameRow->addWidget(list);
  auto *laNonRegDatabase = new QLabel(QStringLiteral("&Database name"), FpaNonRegistered);
  laNonRegDatabase->setObjectName(QStringLiteral("laNonRegDatabase"));
  laNonRegDatabase->setBuddy(FcbNonRegDBs);
  nameForm->addRow(laNonRegDatabase, nameRow);
  nonRegistered->addLayout(nameForm);
  FcbCreateNewDatabase = new QCheckBox(QStringLiteral("Create new database"), FpaNonRegistered);
  FcbCreateNewDatabase->setObjectName(QStringLiteral("cbCreateNewDatabase"));
  nonRegistered->addWidget(FcbCreateNewDatabase);
  database->addWidget(FpaRegistered);
  database->addWidget(FpaNonRegistered);
  database->addStretch(1);
  connect(FcbRegHosts, &QComboBox::currentIndexChanged, this, [this] { cbRegHostsChange(); });
  connect(FcbRegDBs, &QComboBox::currentIndexChanged, this, [this] { UpdateButtons(); });
  connect(FcbNonRegDBs, &QComboBox::editTextChanged, this, [this] { UpdateButtons(); });
  // The button opens the combo's own list, so there is one way to the names and no second filling
  // routine.
  connect(list, &QPushButton::clicked, this, [this] { FcbNonRegDBs->showPopup(); });

  // --- the tables
  FtsTables = AddPage(QStringLiteral("Tables"), QStringLiteral("tsTables"));
  FtsTables->SetHelpContext(10223);
  auto *tables = new QVBoxLayout(FtsTables);
  tables->setContentsMargins(8, 8, 8, 8);
  // Two panels on one page: files found in the folder, or names typed by hand. ChooseTablesPage
  // sets the current one, and TablesToRestore reads from that one alone.
  FpcTables = new QStackedWidget(FtsTables);
  FpcTables->setObjectName(QStringLiteral("pcTables"));
  tables->addWidget(FpcTables);
  FtsLoadFiles = new QWidget(FpcTables);
  FtsLoadFiles->setObjectName(QStringLiteral("tsLoadFiles"));
  auto *files = new QVBoxLayout(FtsLoadFiles);
  files->setContentsMargins(0, 0, 0, 0);
  FfrmTableFiles = CreateFrame<TfrmFileList>(FtsLoadFiles);
  FfrmTableFiles->setObjectName(QStringLiteral("frmTableFiles"));
  // A MySQL table of this age has one .frm file beside its data and index files, so listing that
  // extension gives one entry per table.
  FfrmTableFiles->SetExtentions({QStringLiteral("frm")});
  FfrmTableFiles->SetShowExt(false);
  FfrmTableFiles->SetImageIndex(TableImage);
  FfrmTableFiles->dlFiles()->SetLeftCaption(QStringLiteral("Available tables"));
  FfrmTableFiles->dlFiles()->SetRightCaption(QStringLiteral("Selected tables"));
  files->addWidget(FfrmTableFiles);
  FlaNoTableFiles = new QLabel(FtsLoadFiles);
  FlaNoTableFiles->setObjectName(QStringLiteral("laNoTableFiles"));
  FlaNoTableFiles->setWordWrap(true);
  KeepTextReadable(FlaNoTableFiles, QColor(0xB0, 0x00, 0x00));
  // Hidden until ShowWhyNoTableFiles has a reason to show.
  FlaNoTableFiles->hide();
  files->addWidget(FlaNoTableFiles);
  FtsNotLoadFiles = new QWidget(FpcTables);
  FtsNotLoadFiles->setObjectName(QStringLiteral("tsNotLoadFiles"));
  auto *typed = new QVBoxLayout(FtsNotLoadFiles);
  typed->setContentsMargins(0, 0, 0, 0);
  auto *laAdd = new QLabel(QStringLiteral("&Add new table name"), FtsNotLoadFiles);
  laAdd->setObjectName(QStringLiteral("laAdd"));
  FedAdd = new QLineEdit(FtsNotLoadFiles);
  FedAdd->setObjectName(QStringLiteral("edAdd"));
  laAdd->setBuddy(FedAdd);
  auto *add = Button(FtsNotLoadFiles, "buAdd", "Add", "Add the table name");
  FbuFillFromDatabase = Button(FtsNotLoadFiles, "buFillFromDatabase", "From database...",
                               "Fill table names from database");
  auto *addRow = new QHBoxLayout;
  addRow->addWidget(FedAdd, 1);
  addRow->addWidget(add);
  addRow->addWidget(FbuFillFromDatabase);
  typed->addWidget(laAdd);
  typed->addLayout(addRow);
  FtlTables = new QTreeWidget(FtsNotLoadFiles);
  FtlTables->setObjectName(QStringLiteral("tlTables"));
  FtlTables->setHeaderLabels({QStringLiteral("Tables to restore")});
  FtlTables->setRootIsDecorated(false);
  FtlTables->setSelectionMode(QAbstractItemView::ExtendedSelection);
  FbuDel = Button(FtsNotLoadFiles, "buDel", "Delete", "Delete table");
  FbuSave = Button(FtsNotLoadFiles, "buSave", "Save...", "Save table names to file");
  FbuOpen = Button(FtsNotLoadFiles, "buOpen", "Open...", "Load table names from file");
  auto *listRow = new QHBoxLayout;
  listRow->addWidget(FtlTables, 1);
  auto *listButtons = new QVBoxLayout;
  for (QPushButton *b : {FbuDel, FbuSave, FbuOpen})
    listButtons->addWidget(b);
  listButtons->addStretch(1);
  listRow->addLayout(listButtons);
  typed->addLayout(listRow, 1);
  FpcTables->addWidget(FtsLoadFiles);
  FpcTables->addWidget(FtsNotLoadFiles);
  // Shared by the button and the Enter key. A duplicate is reported, as the user typed it, and the
  // field is emptied in either case.
  auto addTyped = [this] {
    AddTableName(FedAdd->text().trimmed(), true);
    FedAdd->clear();
  };
  connect(add, &QPushButton::clicked, this, addTyped);
  connect(FedAdd, &QLineEdit::returnPressed, this, addTyped);
  connect(FbuFillFromDatabase, &QPushButton::clicked, this, [this] {
    // Names already listed are passed over in silence here, since a bulk choice may well overlap
    // the list.
    QStringList names;
    if (SelectTablesDialog(ManagerDatabase(), &names))
      for (const QString &name : std::as_const(names))
        AddTableName(name, false);
  });
  connect(FbuDel, &QPushButton::clicked, this, [this] {
    // Deleting a tree item takes it out of its tree. The selection is returned as a list of its
    // own, so it does not change under the loop.
    qDeleteAll(FtlTables->selectedItems());
    // The first remaining row becomes current, so there is still a row to act on after a deletion.
    if (FtlTables->topLevelItemCount() > 0)
      FtlTables->setCurrentItem(FtlTables->topLevelItem(0));
    UpdateButtons();
  });
  connect(FtlTables, &QTreeWidget::itemSelectionChanged, this, [this] { UpdateButtons(); });
  const QString filter = QStringLiteral("Text files (*.txt);;All files (*)");
  connect(FbuOpen, &QPushButton::clicked, this, [this, filter] {
    QFileDialog dialog(this, QString(), QString(), filter);
    dialog.setObjectName(QStringLiteral("OpenDialog"));
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    dialog.setFileMode(QFileDialog::ExistingFile);
    if (RunModalDialog(&dialog) == QDialog::Accepted && !dialog.selectedFiles().isEmpty())
      LoadTableNames(dialog.selectedFiles().first());
  });
  connect(FbuSave, &QPushButton::clicked, this, [this, filter] {
    QFileDialog dialog(this, QString(), QString(), filter);
    dialog.setObjectName(QStringLiteral("SaveDialog"));
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setDefaultSuffix(QStringLiteral("txt"));
    if (RunModalDialog(&dialog) == QDialog::Accepted && !dialog.selectedFiles().isEmpty())
      SaveTableNames(dialog.selectedFiles().first());
  });
  // One handler serves additions and removals, as either can turn the list of chosen files from
  // empty to not empty and so change whether Next is allowed.
  auto filesChanged = [this](QObject *) { UpdateButtons(); };
  FfrmTableFiles->dlFiles()->OnItemAdded = filesChanged;
  FfrmTableFiles->dlFiles()->OnItemRemoved = filesChanged;
  FfrmTableFiles->dlFiles()->OnAfterAddition = filesChanged;
  FfrmTableFiles->dlFiles()->OnAfterDeletion = filesChanged;

  // The hosts of the registered databases.
  TStringList hosts;
  FillHostNameList(&hosts, false, false);
  // Hosts carry no object: the databases are looked up later by the host's text.
  for (int i = 0; i < hosts.Count(); ++i)
    AddImageComboItem(FcbRegHosts, hosts.Strings(i), 11, QVariant());
  if (FcbRegHosts->count() > 0)
    FcbRegHosts->setCurrentIndex(0);
  // Called by hand as well, because with no hosts in the list no index changes and the handler
  // would not run.
  cbRegHostsChange();
  // Gives the two panels their first state: registered shown, typed server hidden.
  rgDestinationDBPropertiesChange();
  // The typed list stands in until a work database is assigned and ChooseTablesPage can tell local
  // from remote.
  FpcTables->setCurrentWidget(FtsNotLoadFiles);

  pcWizard()->SetActivePage(tsBegin());
  // The base form's handler is cut so that NextPage alone decides. Left in place, it could move on
  // from the database page without the server check.
  disconnect(aNext(), &QAction::triggered, this, nullptr);
  connect(aNext(), &QAction::triggered, this, [this] { NextPage(); });
  FormatCaption();
}

// Reads the button whose toggling is connected, so the handler and this answer cannot disagree.
bool TfmTableRestore::Registered() const {
  return !FrbNonRegistered->isChecked();
}

void TfmTableRestore::rgDestinationDBPropertiesChange() {
  const bool registered = Registered();
  // isHidden tells the panel's own state, while isVisible would also be false whenever the page is
  // not on screen.
  const bool wasHidden = FpaNonRegistered->isHidden();
  FpaRegistered->setVisible(registered);
  FpaNonRegistered->setVisible(!registered);
  // Login and password are emptied when the panel turns from hidden to shown. A repeated call with
  // the same choice keeps what was typed, which matters since the handler is also called directly.
  if (!registered && wasHidden) {
    FfrmConnect->SetLogin(QString());
    FfrmConnect->SetPassword(QString());
  }
  UpdateButtons();
}

// Refills the databases of the host now chosen. The database the wizard was opened for is selected
// if it is among them, otherwise the first.
void TfmTableRestore::cbRegHostsChange() {
  TStringList databases;
  FillDatabaseListForHost(&databases, FcbRegHosts->currentText(), false, 0, false);
  FcbRegDBs->clear();
  // Stays -1 when the explored database belongs to another host. The index comes from the combo
  // and not from the loop, as skipped entries would shift the count.
  int chosen = -1;
  for (int i = 0; i < databases.Count(); ++i) {
    auto *db = qobject_cast<TManagerDatabase *>(databases.Objects(i));
    if (!db)
      continue;
    const int index = AddImageComboItem(FcbRegDBs, databases.Strings(i), db->Active() ? 0 : 1,
                                        QVariant::fromValue<QObject *>(db));
    if (db == ExploreDB())
      chosen = index;
  }
  // With no database for this host the index stays at -1, which CanGoNext reads as not ready.
  if (FcbRegDBs->count() > 0)
    FcbRegDBs->setCurrentIndex(chosen >= 0 ? chosen : 0);
  UpdateButtons();
}

// Moves the page to the given database: the registered choice, its host, then its entry in the
// database list. Null changes nothing beyond the base.
void TfmTableRestore::SetExploreDB(TManagerDatabase *database) {
  TfmMyServiceWizard::SetExploreDB(database);
  // The work database's copy names its original too: the choices stay.
  if (!database || FAssigningWorkDatabase)
    return;
  if (qobject_cast<TMyDatabase *>(database)) {
    FrbRegistered->setChecked(true);
    // The text is formatted from host, port and connection type, since the list holds display
    // names and one host may appear with several ports.
    const int host = IndexOfImageComboItem(
        FcbRegHosts,
        FormatHostDisplayName(database->Host(), database->Port(), database->DBConnectionType()));
    if (host >= 0)
      FcbRegHosts->setCurrentIndex(host);
    // Needed even after the index was set: if the host was chosen already, no signal comes, and
    // the new database would not be selected.
    cbRegHostsChange();
  }
  // Must come before the login is set, as it can empty both fields when the panel turns visible.
  rgDestinationDBPropertiesChange();
  FfrmConnect->SetLogin(database->Login());
  FfrmConnect->SetPassword(database->Password());
}

void TfmTableRestore::SetManagerDatabaseValue(TManagerDatabase *database) {
  // Assigning a work database comes back through SetExploreDB. The flag stops that call from
  // switching the choice to registered and overwriting the login typed for another server.
  FAssigningWorkDatabase = true;
  try {
    TfmMyServiceWizard::SetManagerDatabaseValue(database);
  } catch (...) {
    // Cleared on failure too; left set, it would make later calls of SetExploreDB pass over the
    // page.
    FAssigningWorkDatabase = false;
    throw;
  }
  FAssigningWorkDatabase = false;
  // After the base has assigned the database, because whether it is local is read from there.
  ChooseTablesPage();
}

// Chooses between the two table panels and, for a local destination, lists the source folder
// again. Any files picked before are lost by that, so it belongs to the moment the database page
// is left.
void TfmTableRestore::ChooseTablesPage() {
  // A server given by hand is local when its host says so.
  const QString host = FfrmConnect->Host().toLower();
  const bool local = Registered() ? IsLocalDirectDatabase(ManagerDatabase())
                                  : host == QLatin1String("localhost") ||
                                        host == QLatin1String("127.0.0.1");
  if (local) {
    const QString folder = FedPath->text().trimmed();
    // Path, listing, explanation, in this order: the last counts the entries that the listing
    // produced.
    FfrmTableFiles->SetPath(folder);
    FfrmTableFiles->RefreshFiles();
    ShowWhyNoTableFiles(folder);
    // Files named by a template can be chosen only after the folder is listed. They are used once
    // and forgotten, so a later visit does not bring them back.
    if (!FTemplateFiles.isEmpty()) {
      FfrmTableFiles->FillRightNodes(FTemplateFiles, TableImage);
      FTemplateFiles.clear();
    }
    FpcTables->setCurrentWidget(FtsLoadFiles);
  } else {
    FpcTables->setCurrentWidget(FtsNotLoadFiles);
  }
}

// A host of its own for the server the connection page names, asking for
// no login: the page holds it.
void TfmTableRestore::SetUpHost(TMyHost &host) const {
  host.SetName(FfrmConnect->Host());
  host.SetPort(FfrmConnect->Port());
  host.SetLogin(FfrmConnect->Login());
  host.SetPassword(FfrmConnect->Password());
  host.SetLoginPrompt(false);
}

bool TfmTableRestore::ConnectTypedHost(TMyHost &host) {
  // The wait for the server is spent off the window's thread, under the
  // waiting panel with Cancel: a server given by hand may never answer.
  return ConnectWithWaitingPanel(this, &host,
                                 GetMessageStringFmt(QStringLiteral("sConnectingToHost"),
                                                     QStringLiteral("Connecting to %s..."),
                                                     {GetHostDisplayName(&host)}));
}

// Reads the names over a short connection of its own, apart from the work database. The combo is
// emptied first, so a failed or cancelled attempt does not leave another server's names behind.
void TfmTableRestore::FillNonRegDatabaseList() {
  FcbNonRegDBs->clear();
  TMyHost host;
  SetUpHost(host);
  try {
    // A cancelled wait lists nothing.
    if (!ConnectTypedHost(host))
      return;
    TStringList names;
    host.GetDatabaseNames(&names, {});
    for (int i = 0; i < names.Count(); ++i)
      FcbNonRegDBs->addItem(names.Strings(i));
    // The names are already copied into the list, so the connection is not kept for the rest of
    // the wizard.
    host.Disconnect();
  } catch (...) {
    // A general line comes first and the server's own reason on the next.
    ShowErrorMessage(GetMessageString(QStringLiteral("sCannotObtainDatabases"),
                                      QStringLiteral("Can't obtain database list from the server.")) +
                     QLatin1Char('\n') + ExceptionMessage(std::current_exception()));
  }
}

// Top to bottom, as the tree shows them; saving and restoring keep that order.
QStringList TfmTableRestore::TypedTables() const {
  QStringList names;
  for (int i = 0; i < FtlTables->topLevelItemCount(); ++i)
    names << FtlTables->topLevelItem(i)->text(0);
  return names;
}

// What the current panel holds, and nothing from the other: names typed earlier stay in the tree
// but are not restored while the file panel is in front.
QStringList TfmTableRestore::TablesToRestore() const {
  if (FpcTables->currentWidget() == FtsLoadFiles) {
    QStringList files;
    FfrmTableFiles->GetFileList(files);
    return files;
  }
  return TypedTables();
}

void TfmTableRestore::ShowWhyNoTableFiles(const QString &folder) {
  // An empty list of table files says why it is empty.
  const QFileInfo info(folder);
  QString why;
  // The reasons go from the broadest to the narrowest, and the first that holds is shown. On Unix
  // a folder needs the execute right as well as the read right before its files can be reached,
  // hence both tests. Both lists are counted, because a file moved to the right is missing from
  // the left though the folder does hold it.
  if (!info.exists())
    why = GetMessageStringFmt(QStringLiteral("sSourceFolderMissing"),
                              QStringLiteral("The folder %s does not exist."),
                              {QDir::toNativeSeparators(folder)});
  else if (!info.isDir() || !info.isReadable() || !info.isExecutable())
    why = GetMessageStringFmt(QStringLiteral("sSourceFolderUnreadable"),
                              QStringLiteral("The folder %s cannot be read."),
                              {QDir::toNativeSeparators(folder)});
  else if (FfrmTableFiles->dlFiles()->LeftListView()->Count() == 0 &&
           FfrmTableFiles->dlFiles()->RightListView()->Count() == 0)
    why = GetMessageStringFmt(QStringLiteral("sSourceFolderNoTables"),
                              QStringLiteral("The folder %s holds no table files (*.frm)."),
                              {QDir::toNativeSeparators(folder)});
  // No reason means an empty text, which also hides the label left from an earlier folder.
  FlaNoTableFiles->setText(why);
  FlaNoTableFiles->setVisible(!why.isEmpty());
}

// The one way into the tree, so its names are never empty and never twice the same. The comparison
// minds case: Orders and orders are two tables. Only a single name typed by the user draws a
// message when it is refused.
void TfmTableRestore::AddTableName(const QString &name, bool warn) {
  if (name.isEmpty())
    return;
  if (TypedTables().contains(name)) {
    if (warn)
      ShowErrorMessage(GetMessageString(QStringLiteral("sTableNameExists"),
                                        QStringLiteral("Table name is in list already")));
    return;
  }
  auto *item = new QTreeWidgetItem(FtlTables, {name});
  // Without a shared image list the row gets an empty icon.
  item->setIcon(0, SharedMenuImages() ? SharedMenuImages()->Icon(TableImage) : QIcon());
  UpdateButtons();
}

// Replaces the typed list by the lines of a text file. Lines holding orders, a blank, orders and
// items give two rows, orders and items.
void TfmTableRestore::LoadTableNames(const QString &fileName) {
  QFile file(fileName);
  if (!file.open(QIODevice::ReadOnly | QIODevice::Text))
    throw Exception(QStringLiteral("Cannot open the file %1: %2").arg(fileName, file.errorString()));
  // Cleared after the file has opened, so a file that cannot be read leaves the present list
  // alone.
  FtlTables->clear();
  QTextStream in(&file);
  while (!in.atEnd())
    AddTableName(in.readLine().trimmed(), false);
  // Called again for a file without names: AddTableName updates the buttons only when it adds a
  // row, and the list has just been emptied.
  UpdateButtons();
}

// Writes one name per line, the form LoadTableNames reads back.
void TfmTableRestore::SaveTableNames(const QString &fileName) const {
  QFile file(fileName);
  if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate | QIODevice::Text))
    throw Exception(QStringLiteral("Cannot write the file %1: %2").arg(fileName, file.errorString()));
  QTextStream out(&file);
  for (const QString &name : TypedTables())
    out << name << '\n';
  // The stream keeps text in a buffer of its own, so a full disk may show up only now. Both the
  // stream and the file are tested after the flush, or a cut-off list would pass for saved.
  out.flush();
  if (out.status() != QTextStream::Ok || !FlushWholeFile(file))
    throw Exception(
        QStringLiteral("Cannot write the file %1: %2").arg(fileName, file.errorString()));
}

void TfmTableRestore::GetWizardCaption(QString &caption) const {
  TManagerDatabase *db = ManagerDatabase();
  // The name decides which caption is used and the alias is what appears in it: Sales gives
  // "Restore Tables Wizard - [Database: Sales]".
  caption = db && !db->Name().isEmpty()
                ? GetMessageString(QStringLiteral("sServRestoreWizardFmt"),
                                   QStringLiteral("Restore Tables Wizard - [Database: %s]"))
                      .replace(QStringLiteral("%s"), db->Alias())
                : GetMessageString(QStringLiteral("sServRestoreWizard"),
                                   QStringLiteral("Restore Tables Wizard"));
}

// Looks at what is filled in, without asking a server; that is left to NextPage. A typed
// destination needs a host and a database name, a registered one a host and a chosen entry.
bool TfmTableRestore::CanGoNext() const {
  if (IsProcessRunning())
    return false;
  TTabSheet *page = pcWizard()->ActivePage();
  if (page == tsBegin())
    return !FedPath->text().trimmed().isEmpty();
  if (page == FtsDatabase)
    return Registered() ? !FcbRegHosts->currentText().isEmpty() && FcbRegDBs->currentIndex() >= 0
                        : !FfrmConnect->Host().isEmpty() &&
                              !FcbNonRegDBs->currentText().trimmed().isEmpty();
  // Counts the panel in front, so typed names do not open the way while the file list is shown
  // empty.
  if (page == FtsTables)
    return !TablesToRestore().isEmpty();
  return page == tsFinish();
}

// The database page is the one that holds work before moving on. There the work database is
// assigned first, as the check of a registered destination questions it.
void TfmTableRestore::NextPage() {
  if (pcWizard()->ActivePage() == FtsDatabase) {
    TManagerDatabase *chosen = GetSelectedComboDatabase(FcbRegDBs);
    if (!chosen)
      return;
    // This lists the folder and selects a template's files on the tables
    // page; listing the folder again would take them back.
    SetManagerDatabaseValue(chosen);
    const QString service = QStringLiteral("Restore Tables");
    // A refusal or an error has been shown by the check itself, and a cancelled wait needs no
    // message, so staying on the page is all that is left to do.
    if (Registered() ? !CheckBackupRestoreSupported(this, FFeatures, service)
                     : !TypedServerSupportsRestore(service))
      return;
  }
  GoNext();
  FbuDel->setEnabled(!FtlTables->selectedItems().isEmpty());
}

// Builds a host from the page's fields for this one question. With capabilities set by hand no
// connection is made, and a refusal then has no version text.
bool TfmTableRestore::TypedServerSupportsRestore(const QString &serviceName) {
  // The server given by hand is the one the tables go to: it is asked, not
  // the registered database's.
  TMySqlSupportedFeaturesPtr features = FFeatures;
  QString serverString;
  if (!features) {
    TMyHost host;
    SetUpHost(host);
    try {
      // A cancelled wait keeps the page.
      if (!ConnectTypedHost(host))
        return false;
      // Both answers are taken before the host disconnects and goes out of scope.
      features = host.SupportedFeatures();
      serverString = host.ServerInfo().ServerString;
      host.Disconnect();
    } catch (...) {
      ShowErrorMessage(ExceptionMessage(std::current_exception()));
      return false;
    }
  }
  // Capabilities that could not be had count as no support.
  if (features && features->IsBackupRestoreSupported())
    return true;
  ShowServiceNotSupported(serviceName, serverString);
  return false;
}

void TfmTableRestore::GetTemplateListKey(QString &key) const {
  // Separate from the backup wizard's key, so neither wizard offers the other's templates.
  key = QStringLiteral("\\Software\\Vantix\\Tessaly\\Services\\Restore Tables\\Templates");
}

void TfmTableRestore::LoadTemplate(const QString &fileName) {
  // Updates the buttons on every way out. An unknown host or database throws after the folder and
  // the destination kind have been changed, and the buttons must match those as well.
  struct TAtEnd {
    TfmTableRestore *W;
    ~TAtEnd() { W->UpdateButtons(); }
  } atEnd{this};
  TfmMyServiceWizard::LoadTemplate(fileName);
  TMemIniFile ini(fileName);
  const QString general = QStringLiteral("General");
  const QString connection = QStringLiteral("Connection");
  // The folder on the page is the default, so a template without one keeps it.
  FedPath->setText(ini.ReadString(general, QStringLiteral("Dir"), FedPath->text()));
  // A template that does not name the kind is taken as registered.
  const bool registered = ini.ReadBool(general, QStringLiteral("Registered"), true);
  (registered ? FrbRegistered : FrbNonRegistered)->setChecked(true);
  // Called directly because a choice that is already set sends no signal. It goes before the login
  // and password are read, as it may empty them.
  rgDestinationDBPropertiesChange();
  const QString host = ini.ReadString(connection, QStringLiteral("Host"), QString());
  const QString database = ini.ReadString(connection, QStringLiteral("DatabaseName"), QString());
  auto unknownHost = [&host] {
    return Exception(GetMessageStringFmt(
        QStringLiteral("sUnknownHostInTemplate"),
        QStringLiteral("Unknown host name '%s' in the template file."), {host}));
  };
  auto unknownDatabase = [&database] {
    return Exception(GetMessageStringFmt(
        QStringLiteral("sUnknownDatabaseInTemplate"),
        QStringLiteral("Unknown database name '%s' in the template file."), {database}));
  };
  // A registered destination has to exist here: the host is found first, its databases are listed,
  // and the database is looked for among those.
  if (registered) {
    if (!FindInImageCombobox(FcbRegHosts, host))
      throw unknownHost();
    // Needed when the template names the host already chosen, which changes no index. The search
    // below must run over this host's databases.
    cbRegHostsChange();
    if (!FindInImageCombobox(FcbRegDBs, database))
      throw unknownDatabase();
  } else {
    // Both names are tested before either field is written, so a template lacking one leaves the
    // typed host and database as they were.
    if (host.isEmpty())
      throw unknownHost();
    if (database.isEmpty())
      throw unknownDatabase();
    FfrmConnect->SetHost(host);
    FcbNonRegDBs->setEditText(database);
    FfrmConnect->SetLogin(
        ini.ReadString(connection, QStringLiteral("Username"), FfrmConnect->Login()));
    // The password enciphered as UTF-8; older templates hold it scrambled.
    if (ini.ValueExists(connection, QStringLiteral("EncryptedPassword")))
      FfrmConnect->SetPassword(QString::fromUtf8(DecipherStoredPassword(
          ini.ReadString(connection, QStringLiteral("EncryptedPassword"), QString()).toUtf8())));
    else
      FfrmConnect->SetPassword(
          ScrambleText(ini.ReadString(connection, QStringLiteral("Password"), QString())));
    // Read as a number with the present port as default, then put back as text, which is what the
    // field holds.
    FfrmConnect->SetPort(QString::number(ini.ReadInteger(
        connection, QStringLiteral("Port"), FfrmConnect->Port().toInt())));
  }
  // Gathers the sections that do not add up, so they are reported together at the end and the
  // readable parts still load.
  QStringList damaged;
  const TCountedValues files = ReadTemplateTables(ini);
  if (files.Damaged)
    damaged << QStringLiteral("Tables");
  // The folder may not be listed yet, so the names wait until ChooseTablesPage has filled the file
  // list.
  FTemplateFiles = files.Values;
  // The typed names are a counted list: without its count the section is no
  // list at all, which the list routine refuses before the names typed so far
  // are taken away.
  const QString remote = QStringLiteral("RemoteTables");
  TStringList names;
  LoadListFromIni(fileName, remote, &names, QStringLiteral("Item_%d"));
  // The section is read a second time for its count alone: a list with entries missing loads what
  // it has and is then named as damaged.
  if (CountedIdents(ini, remote, QStringLiteral("Item_Count"), QStringLiteral("Item_"), QString())
          .Damaged)
    damaged << remote;
  // The names are complete by now, so the tree is emptied last. Going through AddTableName drops
  // blanks and duplicates here too.
  FtlTables->clear();
  for (int i = 0; i < names.Count(); ++i)
    AddTableName(names.Get(i), false);
  ShowDamagedTemplate(fileName, damaged);
}

void TfmTableRestore::SaveTemplate(const QString &fileName) {
  TfmMyServiceWizard::SaveTemplate(fileName);
  // Opened after the base has saved, so its entries are kept when the file is written at the end.
  TMemIniFile ini(fileName);
  SaveTemplateHeader(&ini);
  const QString general = QStringLiteral("General");
  const QString connection = QStringLiteral("Connection");
  ini.WriteString(general, QStringLiteral("Dir"), FedPath->text());
  ini.WriteBool(general, QStringLiteral("Registered"), Registered());
  // A registered destination is stored by host and database alone, since its login belongs to its
  // registration. A typed server has no other place for login, password and port.
  if (Registered()) {
    ini.WriteString(connection, QStringLiteral("Host"), FcbRegHosts->currentText());
    ini.WriteString(connection, QStringLiteral("DatabaseName"), FcbRegDBs->currentText());
  } else {
    ini.WriteString(connection, QStringLiteral("Host"), FfrmConnect->Host());
    ini.WriteString(connection, QStringLiteral("DatabaseName"), FcbNonRegDBs->currentText());
    ini.WriteString(connection, QStringLiteral("Username"), FfrmConnect->Login());
    ini.WriteString(connection, QStringLiteral("EncryptedPassword"),
                    EncipherStoredPassword(FfrmConnect->Password().toUtf8()));
    ini.WriteInteger(connection, QStringLiteral("Port"), FfrmConnect->Port().toInt());
  }
  QStringList files;
  // Both lists are saved, whichever panel is in front, because the destination may turn out local
  // or remote when the template is used.
  FfrmTableFiles->GetFileList(files);
  WriteTemplateTables(ini, files);
  const QStringList typed = TypedTables();
  // Loading relies on this count. The names orders and items give Item_Count=2, Item_0=orders and
  // Item_1=items; an empty tree still writes 0, which marks an empty list and not a broken one.
  ini.WriteInteger(QStringLiteral("RemoteTables"), QStringLiteral("Item_Count"), int(typed.size()));
  // In quotes where reading would take quotes round the name away.
  for (int i = 0; i < typed.size(); ++i)
    ini.WriteString(QStringLiteral("RemoteTables"), QStringLiteral("Item_%1").arg(i),
                    IniQuote(typed.at(i)));
  // Entries are held in memory until this call puts them into the file.
  ini.UpdateFile();
}

TServiceThread *TfmTableRestore::CreateServiceThread() {
  return new TTableRestoreThread(this);
}

// --- TTableRestoreThread -----------------------------------------------------

TTableRestoreThread::TTableRestoreThread(TfmTableRestore *wizard)
    : TMyServiceThread(wizard, wizard->ProgressFrame()), FRestoreWizard(wizard) {
  // A database given by hand is no registration that others could hold.
  SetRegisteredDatabase(wizard->Registered());
}

// FillOptions casts the service back to this type, so the two must be changed together.
std::unique_ptr<TCoreService> TTableRestoreThread::CreateService() {
  return std::make_unique<TMyRestoreService>();
}

// Turns the page fields into service options. The base fills the common ones first, so what is set
// here for a typed server comes after them.
void TTableRestoreThread::FillOptions() {
  TMyServiceThread::FillOptions();
  auto *service = dynamic_cast<TMyRestoreService *>(Service());
  if (!service)
    return;
  TfmTableRestore *w = FRestoreWizard;
  // Set only when given by hand; otherwise the service is left to its own source.
  if (w->FFeatures)
    service->SetSupportedFeatures(w->FFeatures);
  // For a typed server the work database is rewritten with the page's name, host, port and login,
  // as the service runs on that object.
  if (!w->Registered()) {
    if (TManagerDatabase *db = ManagerDatabase()) {
      // An open connection would still lead to the former server, so it is closed before the
      // fields change.
      if (db->Active())
        db->Disconnect();
      db->SetName(w->cbNonRegDBs()->currentText().trimmed());
      db->SetHost(w->frmConnect()->Host());
      db->SetPort(w->frmConnect()->Port());
      db->SetLogin(w->frmConnect()->Login());
      db->SetPassword(w->frmConnect()->Password());
      if (auto *my = qobject_cast<TMyDatabase *>(db)) {
        // Tunnel and proxy settings come from the registered database and would send the
        // connection through a route that has nothing to do with the typed server.
        my->SetSSHEnabled(false);
        my->SetHttpProxyEnable(false);
      }
    }
    // The connection to the typed server serves this one run, so the service is told to close it.
    service->SetCloseAfter(true);
  }
  // The box sits on the typed server's panel. A tick left there must not count after the user has
  // gone back to a registered database.
  service->SetNewDatabase(!w->Registered() && w->cbCreateNewDatabase()->isChecked());
  service->SetPath(w->edPath()->text().trimmed());
  // Taken from the panel that ChooseTablesPage put in front, so file names or typed names go out,
  // not both.
  service->SetTableList(w->TablesToRestore());
}

TfmTableRestore *ShowRestoreTablesWizard(TManagerDatabase *database) {
  auto *wizard = CreateForm<TfmTableRestore>(nullptr);
  // Before the form is shown, so host, database and login are filled in when it appears. The
  // window is not modal, and the call returns while it is open.
  wizard->SetExploreDB(database);
  wizard->show();
  wizard->raise();
  return wizard;
}
