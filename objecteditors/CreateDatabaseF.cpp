/*
 * Leads the user from a database name through connection, character set and optional tunneling to
 * a CREATE DATABASE statement, and runs it. NextPage drives the pages; on leaving the first one it
 * asks the server once for its defaults and its collations, which cbCharSetChange later filters.
 * FillResult writes the pages into the caller's TMyDatabase and shows the SQL. aReadyExecute
 * repeats that, runs the statement on a temporary host built from the pages and closes with OK.
 * The database object must outlive the wizard's run.
 */
#include "objecteditors/CreateDatabaseF.h"

#include "appcore/BaseServer.h"
#include "appcore/MyServer.h"
#include "editor/SQLUniMemo.h"
#include "foundation/forms/krDialogs.h"
#include "foundation/localization/MessageStrings.h"
#include "frames/BaseDBDependF.h"
#include "frames/CommonFunx.h"
#include "metadata/MySQLMetaDatabase.h"
#include "objecteditors/DatabaseRules.h"
#include "platform/ui/PageControl.h"
#include "platform/ui/WizardInfoPanel.h"
#include "registration/ConnectFm.h"
#include "registration/ConnectHTTPFm.h"
#include "registration/ConnectSSHFm.h"
#include "shell/ConnectionWait.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

TfmCreateDatabase::TfmCreateDatabase(QWidget *owner) : TfmWizard(owner) {
  setObjectName(QStringLiteral("fmCreateDatabase"));
  setWindowTitle(QStringLiteral("Create Database Wizard"));
  AssignHelpContext(4200);
  wipWizard()->SetCaption(QStringLiteral("Create Database"));
  laWelcome()->setText(QStringLiteral(
      "Welcome to the Create Database Wizard!\nThis wizard allows you to create a new database "
      "and register it in the Database Explorer."));
  laWill()->setText(QStringLiteral("This wizard will generate the SQL statement for creating the "
                                   "database and execute it on MySQL server."));
  tsBegin()->SetHelpContext(4210);
  auto *beginForm = new QFormLayout;
  FedDBName = new QLineEdit(tsBegin());
  FedDBName->setObjectName(QStringLiteral("edDBName"));
  // MySQL allows at most 64 characters in a database name.
  FedDBName->setMaxLength(64);
  auto *laDBName = new QLabel(QStringLiteral("&Database name"), tsBegin());
  laDBName->setBuddy(FedDBName);
  beginForm->addRow(laDBName, FedDBName);
  FchCreateProfile = new QCheckBox(QStringLiteral("&Register after creating"), tsBegin());
  FchCreateProfile->setObjectName(QStringLiteral("chCreateProfile"));
  FchCreateProfile->setChecked(true);
  beginForm->addRow(QString(), FchCreateProfile);
  // The cast is unchecked: the base wizard has to give this page, and the last one below, a
  // QVBoxLayout.
  static_cast<QVBoxLayout *>(tsBegin()->layout())->addLayout(beginForm);
  static_cast<QVBoxLayout *>(tsBegin()->layout())->addStretch();

  FtsConnectInfo = AddPage(QStringLiteral("Connection"), QStringLiteral("tsConnectInfo"));
  FtsConnectInfo->SetHelpContext(4220);
  auto *connectLayout = new QVBoxLayout(FtsConnectInfo);
  auto *charsets = new QFormLayout;
  FcbCharSet = new QComboBox(FtsConnectInfo);
  FcbCharSet->setObjectName(QStringLiteral("cbCharSet"));
  // the longest set's name would take the room of the row's label
  FcbCharSet->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
  FcbCharSet->setMinimumContentsLength(12);
  FcbCollation = new QComboBox(FtsConnectInfo);
  FcbCollation->setObjectName(QStringLiteral("cbCollation"));
  FbuServCharset = new QPushButton(QStringLiteral("Set Server Charset"), FtsConnectInfo);
  FbuServCharset->setObjectName(QStringLiteral("buServCharset"));
  auto *charsetRow = new QHBoxLayout;
  charsetRow->addWidget(FcbCharSet, 1);
  charsetRow->addWidget(FbuServCharset);
  auto *laCharSet = new QLabel(QStringLiteral("&Character set"), FtsConnectInfo);
  laCharSet->setBuddy(FcbCharSet);
  auto *laCollation = new QLabel(QStringLiteral("Co&llation"), FtsConnectInfo);
  laCollation->setBuddy(FcbCollation);
  charsets->addRow(laCharSet, charsetRow);
  charsets->addRow(laCollation, FcbCollation);
  FfrmConnect = CreateFrame<TConnectFrame>(FtsConnectInfo);
  FfrmConnect->setObjectName(QStringLiteral("frmConnect"));
  FcbUseTunneling = new QCheckBox(QStringLiteral("Use tunneling"), FtsConnectInfo);
  FcbUseTunneling->setObjectName(QStringLiteral("cbUseTunneling"));
  auto *tunnelGroup = new QGroupBox(QStringLiteral(" Tunneling "), FtsConnectInfo);
  // Sharing tunnelGroup as parent makes the two radio buttons exclusive, so the code below tests
  // the HTTP one alone and takes SSH otherwise.
  FrbSSHTunneling = new QRadioButton(QStringLiteral("&SSH tunneling"), tunnelGroup);
  FrbSSHTunneling->setObjectName(QStringLiteral("rbSSHTunneling"));
  FrbSSHTunneling->setChecked(true);
  FrbHTTPTunneling = new QRadioButton(QStringLiteral("&HTTP tunneling"), tunnelGroup);
  FrbHTTPTunneling->setObjectName(QStringLiteral("rbHTTPTunneling"));
  auto *tunnelLayout = new QHBoxLayout(tunnelGroup);
  tunnelLayout->addWidget(FrbSSHTunneling);
  tunnelLayout->addWidget(FrbHTTPTunneling);
  tunnelLayout->addStretch();
  connectLayout->addWidget(FfrmConnect);
  connectLayout->addLayout(charsets);
  connectLayout->addWidget(FcbUseTunneling);
  connectLayout->addWidget(tunnelGroup);
  connectLayout->addStretch();

  FtsTunneling = AddPage(QStringLiteral("Tunneling"), QStringLiteral("tsTunneling"));
  auto *tunnelingLayout = new QVBoxLayout(FtsTunneling);
  FpcTunneling = new TPageControl(FtsTunneling);
  FpcTunneling->setObjectName(QStringLiteral("pcTunneling"));
  FtsSSH = FpcTunneling->AddPage(QStringLiteral("SSH"), QStringLiteral("tsSSH"));
  FtsSSH->SetHelpContext(4010);
  FtsHTTP = FpcTunneling->AddPage(QStringLiteral("HTTP"), QStringLiteral("tsHTTP"));
  FtsHTTP->SetHelpContext(4020);
  FfrmConnectSSH = CreateFrame<TConnectSSHFrame>(FtsSSH);
  FfrmConnectSSH->setObjectName(QStringLiteral("frmConnectSSH"));
  (new QVBoxLayout(FtsSSH))->addWidget(FfrmConnectSSH);
  FfrmConnectHTTP = CreateFrame<TConnectHTTPFrame>(FtsHTTP);
  FfrmConnectHTTP->setObjectName(QStringLiteral("frmConnectHTTP"));
  auto *httpLayout = new QVBoxLayout(FtsHTTP);
  httpLayout->addWidget(FfrmConnectHTTP);
  httpLayout->addStretch();
  tunnelingLayout->addWidget(FpcTunneling);

  tsFinish()->SetHelpContext(4260);
  auto *laRes = new QLabel(QStringLiteral("&Result SQL statement:"), tsFinish());
  FmmRes = new TSQLUniMemo(tsFinish());
  FmmRes->setObjectName(QStringLiteral("mmRes"));
  FmmRes->setReadOnly(true);
  FmmRes->setWrapMode(QsciScintilla::WrapWord);
  laRes->setBuddy(FmmRes);
  auto *finish = static_cast<QVBoxLayout *>(tsFinish()->layout());
  finish->insertWidget(0, laRes);
  finish->insertWidget(1, FmmRes, 1);
  laReady()->setText(QStringLiteral("Click \"Run\" to create the database."));
  laReady()->hide();

  // The numbers are page positions: 0 the name, 1 the connection, 2 the tunneling, 3 the result. A
  // page added between them shifts the texts that follow.
  SetPageInfoItem(0, QStringLiteral("Specify the name for a new database"));
  SetPageInfoItem(1, QStringLiteral("Set connection properties for a new database"));
  SetPageInfoItem(2, QStringLiteral("Advanced database properties"));
  SetPageInfoItem(
      3, QStringLiteral("Result SQL statement. Click the Run  button to create a new database."));

  // NextPage calls GoNext itself, so a handler of this object still attached to the action would
  // move the wizard on a second time.
  disconnect(aNext(), &QAction::triggered, this, nullptr);
  connect(aNext(), &QAction::triggered, this, &TfmCreateDatabase::NextPage);
  connect(FcbCharSet, &QComboBox::currentIndexChanged, this, &TfmCreateDatabase::cbCharSetChange);
  connect(FbuServCharset, &QPushButton::clicked, this, [this] {
    bool cancelled = false;
    // A cancelled wait is the user's own choice and needs no message; only a real failure shows
    // one.
    if (!buServCharsetClick(&cancelled) && !cancelled)
      ShowErrorMessage(QStringLiteral("Cannot connect to the server."));
  });
  connect(FcbUseTunneling, &QCheckBox::toggled, this, [this] { UpdateTunneling(); });
  connect(FedDBName, &QLineEdit::textChanged, this, [this] { UpdateButtons(); });
  FfrmConnect->OnChange = [this](QObject *) { UpdateButtons(); };
  FfrmConnectSSH->OnChange = [this](QObject *) { UpdateButtons(); };
  FfrmConnectHTTP->OnChange = [this](QObject *) { UpdateButtons(); };
}

TfmCreateDatabase::~TfmCreateDatabase() = default;

void TfmCreateDatabase::InitWizard() {
  FcbCollation->clear();
  FcbCharSet->clear();
  FcbCharSet->addItems(BuiltInCharsetTexts());
  FcbCharSet->setCurrentIndex(0);
  FfrmConnect->LoadSettings();
  FfrmConnectSSH->LoadSettings();
  FfrmConnectHTTP->LoadSettings();
  // The radio buttons on the connection page choose between SSH and HTTP, and NextPage activates
  // the matching sheet, so the tabs are not needed.
  FpcTunneling->SetShowTabs(false);
}

void TfmCreateDatabase::UpdateTunneling() {
  const bool on = FcbUseTunneling->isChecked();
  FrbSSHTunneling->setEnabled(on);
  FrbHTTPTunneling->setEnabled(on);
  UpdateButtons();
}

void TfmCreateDatabase::SetDatabase(TMyDatabase *database) {
  FDatabase = database;
  if (!database)
    return;
  FfrmConnect->Load(database);
  FfrmConnectHTTP->Load(database);
  FfrmConnectSSH->Load(database);
  // Any type but direct ticks the box. The radio then goes to HTTP for dbctHTTP and to SSH for the
  // rest; for a direct connection that is merely the preset, as both buttons are disabled.
  FcbUseTunneling->setChecked(database->DBConnectionType() != dbctDirect);
  (database->DBConnectionType() == dbctHTTP ? FrbHTTPTunneling : FrbSSHTunneling)->setChecked(true);
  FedDBName->setText(database->Name());
  // Called directly because toggled is not emitted when the box already had the wanted state.
  UpdateTunneling();
  // The server's character set is read as Next leaves the first page, with
  // the wizard shown.
  FServerCharsetAsked = false;
}

bool TfmCreateDatabase::ConnectPageHost(TMyHost *host, bool *cancelled) {
  // The wait for the server is spent off the window's thread, under the
  // waiting panel with Cancel over the wizard: the page's server may never
  // answer.
  return ConnectWithWaitingPanel(this, host,
                                 GetMessageStringFmt(QStringLiteral("sConnectingToHost"),
                                                     QStringLiteral("Connecting to %s..."),
                                                     {GetHostDisplayName(host)}),
                                 cancelled);
}

// Builds a fresh host from the controls, not from FDatabase, so the server can be reached before
// FillResult has run. The caller owns the host and connects it.
std::unique_ptr<TMyHost> TfmCreateDatabase::PageHost() const {
  auto host = std::make_unique<TMyHost>();
  FfrmConnect->SaveToHost(host.get());
  // Direct is the starting point. Only the frame of the chosen tunnel is saved over it, so entries
  // left in the other one do not reach the host.
  host->SetDBConnectionType(dbctDirect);
  if (FcbUseTunneling->isChecked()) {
    if (FrbHTTPTunneling->isChecked()) {
      FfrmConnectHTTP->Save(host.get());
      host->SetDBConnectionType(dbctHTTP);
    } else {
      FfrmConnectSSH->Save(host.get());
      host->SetDBConnectionType(dbctSSH);
    }
  }
  return host;
}

// Proposes the server's own character set and collation. False means no connection, a cancelled
// wait or a failed read; the optional flag tells a cancel from the others.
bool TfmCreateDatabase::buServCharsetClick(bool *cancelled) {
  if (cancelled)
    *cancelled = false;
  try {
    std::unique_ptr<TMyHost> host = PageHost();
    // Limits this probe alone: aReadyExecute takes a new host from PageHost, without this setting.
    host->SetConnectTimeout(10);
    if (!ConnectPageHost(host.get(), cancelled))
      return false;
    const TMyRows vars = host->ReadRows(
        QStringLiteral("SHOW VARIABLES WHERE Variable_name IN ('character_set_server', "
                       "'collation_server')"));
    // Both results outlive the connection: the collations are filtered again at each change of the
    // character set, and FillResult uses the features to write SQL that suits this server.
    FCollations = host->ReadRows(QStringLiteral("SHOW COLLATION"));
    FFeatures = host->SupportedFeatures();
    host->Disconnect();
    QString charset, collation;
    // Column 0 is the variable's name and column 1 its value. Matching by name keeps the code
    // independent of the order of the rows.
    for (const QStringList &row : vars.Rows) {
      if (row.value(0) == QLatin1String("character_set_server"))
        charset = row.value(1);
      else if (row.value(0) == QLatin1String("collation_server"))
        collation = row.value(1);
    }
    const QString text = CharsetDisplayText(charset);
    // The server's set may be absent from the built-in list. It is added then, so that the lookup
    // below finds an entry.
    if (FcbCharSet->findText(text) < 0)
      FcbCharSet->addItem(text);
    FcbCharSet->setCurrentIndex(FcbCharSet->findText(text));
    // Needed although the index change may already have run it: if the set was current before, no
    // signal comes, yet FCollations has just been replaced.
    cbCharSetChange();
    // A collation missing from the list gives -1, which max turns into 0, the first entry, instead
    // of an empty choice.
    if (!collation.isEmpty())
      FcbCollation->setCurrentIndex(std::max(0, FcbCollation->findText(collation)));
    return true;
  } catch (...) {
    return false;
  }
}

// Refills the collation box with the collations of the chosen set, the default one first and
// preselected.
void TfmCreateDatabase::cbCharSetChange() {
  FcbCollation->clear();
  QString charset = BareCharsetName(FcbCharSet->currentText());
  // A server may list this set as utf8 or as utf8mb3. The choice utf8 becomes utf8mb3 here and the
  // loop accepts rows of either name, while utf8mb4 rows are still left out.
  if (charset == QLatin1String("utf8"))
    charset = QStringLiteral("utf8mb3");
  const int nameCol = FCollations.ColumnIndex(QStringLiteral("Collation"));
  const int setCol = FCollations.ColumnIndex(QStringLiteral("Charset"));
  const int defCol = FCollations.ColumnIndex(QStringLiteral("Default"));
  // Without a collation list, as when the server was never reached, the box stays empty and
  // FillResult passes on an empty collation.
  if (nameCol < 0 || setCol < 0)
    return;
  QStringList names;
  for (const QStringList &row : FCollations.Rows) {
    const QString set = row.value(setCol);
    if (set != charset && !(charset == QLatin1String("utf8mb3") && set == QLatin1String("utf8")))
      continue;
    if (defCol >= 0 && row.value(defCol).compare(QLatin1String("Yes"), Qt::CaseInsensitive) == 0)
      names.prepend(row.value(nameCol));
    else
      names.append(row.value(nameCol));
  }
  // Sorting starts at the second name to keep the default in front. Rows latin1_german1_ci,
  // latin1_swedish_ci (default), latin1_danish_ci are gathered as swedish, german1, danish and end
  // as swedish, danish, german1. The size test keeps begin() + 1 from passing the end of an empty
  // list.
  if (names.size() > 1)
    std::sort(names.begin() + 1, names.end());
  FcbCollation->addItems(names);
  FcbCollation->setCurrentIndex(names.isEmpty() ? -1 : 0);
}

bool TfmCreateDatabase::CanGoNext() const {
  TTabSheet *page = pcWizard()->ActivePage();
  if (page == tsBegin())
    return !FedDBName->text().isEmpty();
  if (page == FtsConnectInfo)
    return FfrmConnect->IsReady();
  // Only the chosen tunnel has to be complete: a URL for HTTP, or whatever the SSH frame asks for.
  if (page == FtsTunneling)
    return FrbHTTPTunneling->isChecked() ? !FfrmConnectHTTP->URL().isEmpty()
                                         : FfrmConnectSSH->IsReady();
  return true;
}

void TfmCreateDatabase::UpdateButtons() {
  TfmWizard::UpdateButtons();
  // The base sets its buttons first, then the page's own condition replaces the state of Next. On
  // the last page the base's choice stands.
  if (pcWizard()->ActivePage() != tsFinish())
    aNext()->setEnabled(CanGoNext());
}

void TfmCreateDatabase::NextPage() {
  TTabSheet *page = pcWizard()->ActivePage();
  if (page == tsBegin()) {
    QString message;
    // A rejected name keeps the wizard on this page with the text selected, ready to be typed
    // over.
    if (!CheckNameChars(FedDBName->text(), &message)) {
      ShowInfoMessage(message);
      FedDBName->selectAll();
      FedDBName->setFocus();
      return;
    }
    if (!FServerCharsetAsked) {
      // Set before the attempt, so a failed or cancelled one is not repeated when the user goes
      // back and presses Next again. The button on the connection page remains the way to retry,
      // and SetDatabase clears the flag.
      FServerCharsetAsked = true;
      // An unreachable server, or a wait the user cancelled, is no reason
      // to stop here: utf8 is proposed, and the connection page, where the
      // server can be changed, comes next.
      if (!buServCharsetClick())
        FcbCharSet->setCurrentIndex(
            FcbCharSet->findText(CharsetDisplayText(QStringLiteral("utf8"))));
    }
  } else if (page == FtsConnectInfo) {
    // Has to be settled before GoNext picks the next page, so that the tunneling page is offered
    // only when it is wanted.
    FtsTunneling->SetTabVisible(FcbUseTunneling->isChecked());
    FpcTunneling->SetActivePage(FrbHTTPTunneling->isChecked() ? FtsHTTP : FtsSSH);
  }
  GoNext();
  // The last page can follow the connection page or the tunneling page, so the test is on the page
  // arrived at, not on the one left.
  if (pcWizard()->ActivePage() == tsFinish())
    FillResult();
  UpdateButtons();
}

void TfmCreateDatabase::FillResult() {
  if (!FDatabase)
    return;
  // From here on the caller's object changes, which happens as the last page opens and not only
  // after Run.
  FDatabase->SetName(FedDBName->text());
  FfrmConnect->Save(FDatabase);
  // Follows the same choices as PageHost. The two must stay in step, or the database object would
  // describe another connection than the one its schema was created on.
  FDatabase->SetDBConnectionType(dbctDirect);
  if (FcbUseTunneling->isChecked()) {
    if (FrbHTTPTunneling->isChecked()) {
      FfrmConnectHTTP->Save(FDatabase);
      FDatabase->SetDBConnectionType(dbctHTTP);
      FDatabase->SetClientEncoding(0);
    } else {
      FfrmConnectSSH->Save(FDatabase);
      FDatabase->SetDBConnectionType(dbctSSH);
    }
  }
  FDatabase->SetDBCharacterSet(BareCharsetName(FcbCharSet->currentText()));
  FDatabase->SetDBCollation(FcbCollation->currentText());
  FDatabase->SetCreateAction();
  // Features read from the page's server come before those the database object offers. If neither
  // is there, the memo stays blank.
  const TMySqlSupportedFeaturesPtr features = FFeatures ? FFeatures : FDatabase->ScriptFeatures();
  FmmRes->SetText(features ? FDatabase->GetCreateDatabaseSQL(*features) : QString());
}

void TfmCreateDatabase::aReadyExecute() {
  if (!FDatabase)
    return;
  // Every way out below calls StopWaitCursor once; a new return has to do the same.
  StartWaitCursor();
  try {
    // Filled again from the controls, so the object matches the pages at the moment of the run.
    FillResult();
    // The schema does not exist yet: the statement runs on a session of the
    // server without a default database.
    std::unique_ptr<TMyHost> host = PageHost();
    // A cancelled wait keeps the wizard on its last page.
    if (!ConnectPageHost(host.get())) {
      StopWaitCursor();
      return;
    }
    // The statement is built anew for the server just connected, so it can differ from the one in
    // the memo if that was written with other features.
    const TMySqlSupportedFeaturesPtr features = host->SupportedFeatures();
    host->CommitDDL(FDatabase->GetCreateDatabaseSQL(*features));
    host->Disconnect();
    StopWaitCursor();
  } catch (const EAbort &) {
    // An abort ends quietly, with the wizard still open. Its handler must stand before the general
    // one, which would report it as an error.
    StopWaitCursor();
    return;
  } catch (...) {
    // The cursor is restored before the message box waits for the user.
    StopWaitCursor();
    ShowErrorMessage(ExceptionMessage(std::current_exception()));
    return;
  }
  // Reached only once the statement has been committed, so mrOk tells done and the caller that the
  // schema exists.
  done(mrOk);
}

void TfmCreateDatabase::done(int result) {
  if (result == mrOk) {
    FfrmConnect->SaveSettings();
    FfrmConnectSSH->SaveSettings();
    // The connection and SSH entries are saved on every OK, the HTTP ones only if that tunnel was
    // used. A cancel saves none of them.
    if (FcbUseTunneling->isChecked() && FrbHTTPTunneling->isChecked())
      FfrmConnectHTTP->SaveSettings();
  }
  TfmWizard::done(result);
}

bool ShowCreateDatabaseWizard(TMyDatabase *database, bool &registerIt) {
  if (!database)
    return false;
  // The cast gives null if there is no default database or it is of another class, so
  // PrepareNewDatabase has to accept null. It must run before SetDatabase, which copies the
  // object's connection into the pages.
  PrepareNewDatabase(*database, qobject_cast<TMyDatabase *>(GetDefaultDatabase()));
  std::unique_ptr<TfmCreateDatabase> wizard(CreateForm<TfmCreateDatabase>());
  wizard->SetDatabase(database);
  if (RunModalDialog(wizard.get()) != mrOk)
    return false;
  // Written after OK only; on false the caller's value stands. Registering the database is left to
  // the caller.
  registerIt = wizard->chCreateProfile()->isChecked();
  return true;
}
