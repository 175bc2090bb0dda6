/*
 * Asks for a database user name and password, plus the SSH pair when a tunnel is on, and carries
 * the answer back to the caller or into the registration. Prepare fills and sizes the dialog,
 * Execute runs it and copies the texts out on OK, and ShowDatabaseLogin wraps both around a
 * short-lived dialog. PromptDatabaseLogin takes the start values from a registration and stores
 * the answer there. AskDatabaseLogin and AskHostLogin add the hop to the window's thread and then
 * read the login back from the object.
 */
#include "registration/DatabaseLoginF.h"

#include "dataaccess/direct/SSHFwd.h"
#include "foundation/core/SafeThread.h"
#include "foundation/forms/krDialogs.h"
#include "metadata/BaseMeta.h"
#include "shell/OkCancelFr.h"
#include "registration/BaseHostLoginF.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include <algorithm>

namespace {
// Prepare takes these as lower bounds: without SSH, a layout that needs a height of 150 makes the
// dialog 150 high, while one that needs 110 leaves it at 130.
constexpr int ClientWidth = 320;
constexpr int HeightWithoutSSH = 130;
constexpr int HeightWithSSH = 179;
} // namespace

TfmDatabaseLogin::TfmDatabaseLogin(QWidget *owner)
    : TfmDialog(owner), FlaDatabase(new QLabel(QStringLiteral("Database"))),
      FlaDatabaseName(new QLabel), FedLogin(new QLineEdit), FedPassword(new QLineEdit),
      FedSSHLogin(new QLineEdit), FedSSHPassword(new QLineEdit),
      FfrmOkCancel(CreateFrame<TOkCancelFrame>()) {
  setObjectName(QStringLiteral("fmDatabaseLogin"));
  setWindowTitle(QStringLiteral("Database Login"));
  FlaDatabase->setObjectName(QStringLiteral("laDatabase"));
  FlaDatabaseName->setObjectName(QStringLiteral("laDatabaseName"));
  QFont bold = FlaDatabaseName->font();
  bold.setBold(true);
  FlaDatabaseName->setFont(bold);
  FlaDatabaseName->setTextInteractionFlags(Qt::TextSelectableByMouse);
  FedLogin->setObjectName(QStringLiteral("edLogin"));
  FedPassword->setObjectName(QStringLiteral("edPassword"));
  FedPassword->setEchoMode(QLineEdit::Password);
  FedSSHLogin->setObjectName(QStringLiteral("edSSHLogin"));
  FedSSHPassword->setObjectName(QStringLiteral("edSSHPassword"));
  FedSSHPassword->setEchoMode(QLineEdit::Password);
  FfrmOkCancel->HideHelp();

  auto *grid = new QGridLayout;
  grid->setVerticalSpacing(4);
  grid->addWidget(FlaDatabase, 0, 0);
  grid->addWidget(FlaDatabaseName, 0, 1);
  const struct {
    QLineEdit *edit;
    const char *name;
    const char *caption;
  } rows[] = {{FedLogin, "laLogin", "&User name"},
              {FedPassword, "laPassword", "Pa&ssword"},
              {FedSSHLogin, "laSSHLogin", "SSH &user name"},
              {FedSSHPassword, "laSSHPassword", "SSH pa&ssword"}};
  int row = 1;
  // Row 0 holds the database name, so the four edits land in rows 1 to 4. The SSH labels and edits
  // are also gathered in FSSHControls, which lets Prepare show or hide a whole row, caption
  // included.
  for (const auto &r : rows) {
    auto *label = new QLabel(QString::fromLatin1(r.caption));
    label->setObjectName(QString::fromLatin1(r.name));
    label->setBuddy(r.edit);
    grid->addWidget(label, row, 0);
    grid->addWidget(r.edit, row, 1);
    if (r.edit == FedSSHLogin || r.edit == FedSSHPassword)
      FSSHControls << label << r.edit;
    ++row;
  }
  grid->setColumnStretch(1, 1);
  auto *buttons = new QHBoxLayout;
  buttons->addStretch(1);
  buttons->addWidget(FfrmOkCancel);
  auto *layout = new QVBoxLayout(this);
  layout->setContentsMargins(8, 8, 8, 8);
  layout->setSpacing(4);
  layout->addLayout(grid);
  layout->addStretch(1);
  layout->addLayout(buttons);
  // setTabOrder needs both widgets in one window, so the chain is made after the layout has given
  // the edits the dialog as their parent.
  setTabOrder(FedLogin, FedPassword);
  setTabOrder(FedPassword, FedSSHLogin);
  setTabOrder(FedSSHLogin, FedSSHPassword);
  setTabOrder(FedSSHPassword, FfrmOkCancel->buOK());
  setTabOrder(FfrmOkCancel->buOK(), FfrmOkCancel->buCancel());
}

void TfmDatabaseLogin::Prepare(const QString &dbName, bool sshEnabled, const QString &login,
                               const QString &sshLogin, const QString &sshPassword,
                               const QString &dbType) {
  for (QWidget *w : FSSHControls)
    w->setVisible(sshEnabled);
  FlaDatabaseName->setText(dbName);
  if (!dbType.isEmpty()) {
    FlaDatabase->setText(dbType);
    // The title is kept from its first blank on: with the type "MySQL", "Database Login" is cut at
    // position 8 and becomes "MySQL Login". A title without a blank is replaced by the type alone.
    const QString caption = windowTitle();
    const int blank = caption.indexOf(QLatin1Char(' '));
    setWindowTitle(dbType + (blank >= 0 ? caption.mid(blank) : QString()));
  }
  FedLogin->setText(login);
  FedPassword->clear();
  FedSSHLogin->setText(sshLogin);
  FedSSHPassword->setText(sshPassword);
  // The client area as designed; a larger font may need more.
  layout()->activate();
  // Hidden widgets take no room in a Qt layout, so the size is measured after the SSH controls
  // were shown or hidden and the texts were set.
  const QSize hint = layout()->totalMinimumSize();
  setFixedSize(std::max(ClientWidth, hint.width()),
               std::max(sshEnabled ? HeightWithSSH : HeightWithoutSSH, hint.height()));
}

bool TfmDatabaseLogin::Execute(const QString &dbName, bool sshEnabled, QString &login,
                               QString &password, QString &sshLogin, QString &sshPassword,
                               const QString &dbType) {
  // The incoming password is not handed to Prepare; that string serves as output here.
  Prepare(dbName, sshEnabled, login, sshLogin, sshPassword, dbType);
  // Leaving here keeps the caller's four strings as they were. Without SSH the two SSH strings
  // stay untouched even on OK.
  if (exec() != mrOk)
    return false;
  login = FedLogin->text();
  password = FedPassword->text();
  if (sshEnabled) {
    sshPassword = FedSSHPassword->text();
    sshLogin = FedSSHLogin->text();
  }
  return true;
}

void TfmDatabaseLogin::FormShow() {
  TfmDialog::FormShow();
  // Prepare has filled in the user name and emptied the password, so typing starts in the password
  // box.
  FedPassword->setFocus();
  FedPassword->selectAll();
}

bool ShowDatabaseLogin(const QString &dbName, bool sshEnabled, QString &login, QString &password,
                       QString &sshLogin, QString &sshPassword) {
  auto *dialog = CreateForm<TfmDatabaseLogin>();
  const bool result = dialog->Execute(dbName, sshEnabled, login, password, sshLogin, sshPassword);
  dialog->Free();
  return result;
}

bool PromptDatabaseLogin(TMetaDatabase *database) {
  if (!database)
    return false;
  QString login = database->Login();
  QString password = database->Password();
  QString sshLogin, sshPassword;
  bool sshEnabled = false;
  // A registration that is no ISSHTunnel leaves sshEnabled false, and the pointer is used further
  // down only under that flag, so it isn't null there.
  auto *tunnel = dynamic_cast<ISSHTunnel *>(database);
  if (tunnel) {
    sshEnabled = tunnel->SSHEnabled();
    sshLogin = tunnel->SSHLogin();
    sshPassword = tunnel->SSHPassword();
  }
  if (!ShowDatabaseLogin(database->Name(), sshEnabled, login, password, sshLogin, sshPassword))
    return false;
  database->SetLogin(login);
  database->SetPassword(password);
  if (sshEnabled) {
    tunnel->SetSSHLogin(sshLogin);
    tunnel->SetSSHPassword(sshPassword);
  }
  return true;
}

bool AskDatabaseLogin(TMetaDatabase *database, QString &login, QString &password) {
  // The box is a window, made and run on the window's thread only: a
  // connect on a thread of its own waits here for the answer while the
  // window's thread serves the box.
  bool given = false;
  // The lambda writes to a local by reference, which holds because this call waits for it. A null
  // database comes back as false, so the reads below don't meet it.
  TSafeThread::Synchronize([&] { given = PromptDatabaseLogin(database); });
  if (!given)
    return false;
  login = database->Login();
  password = database->Password();
  return true;
}

bool AskHostLogin(THost *host, QString &login, QString &password) {
  // Asked from a connect's own thread, the box opens on the window's thread.
  bool given = false;
  TSafeThread::Synchronize([&] { given = ShowHostLogin(host); });
  if (!given)
    return false;
  login = host->Login();
  password = host->Password();
  return true;
}
