#include "registration/ConnectStringBuilderF.h"

#include "appcore/RegistrationRules.h"
#include "foundation/forms/krDialogs.h"
#include "metadata/MySQLMeta.h"
#include "platform/ui/DropDownComboBox.h"
#include "shell/OkCancelFr.h"
#include "registration/BaseConnectFm.h"
#include "registration/ConnectFm.h"
#include "registration/ConnectionWork.h"
#include "registration/LoadConnectInfoFm.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

#include <memory>

TfmConnectStringBuilder::TfmConnectStringBuilder(QWidget *owner)
    : TBaseForm(owner), FConnectFrame(CreateFrame<TConnectFrame>()),
      FcbDBName(new TDropDownComboBox), FcbTableName(new TDropDownComboBox),
      FfmLoadConnectInfo(CreateFrame<TLoadConnectInfoFrame>()),
      FfrmOkCancel(CreateFrame<TOkCancelFrame>()) {
  setObjectName(QStringLiteral("fmConnectStringBuilder"));
  setWindowTitle(QStringLiteral("Build connection string"));
  FConnectFrame->setObjectName(QStringLiteral("ConnectFrame"));
  FConnectFrame->SetWithNamedPipe(false);
  FcbDBName->setObjectName(QStringLiteral("cbDBName"));
  FcbTableName->setObjectName(QStringLiteral("cbTableName"));
  for (TDropDownComboBox *box : {FcbDBName, FcbTableName}) {
    box->setEditable(true);
    box->setInsertPolicy(QComboBox::NoInsert);
    box->setMaxVisibleItems(14);
  }
  auto *grid = new QGridLayout;
  const struct {
    QWidget *box;
    const char *name;
    const char *caption;
  } rows[] = {{FcbDBName, "laDBName", "&Database name"},
              {FcbTableName, "laTableName", "&Table name"}};
  int row = 0;
  for (const auto &r : rows) {
    auto *label = new QLabel(QString::fromLatin1(r.caption));
    label->setObjectName(QString::fromLatin1(r.name));
    label->setBuddy(r.box);
    grid->addWidget(label, row, 0);
    grid->addWidget(r.box, row, 1);
    ++row;
  }
  grid->setColumnStretch(1, 1);
  auto *buttons = new QHBoxLayout;
  buttons->addWidget(FfmLoadConnectInfo);
  buttons->addStretch(1);
  buttons->addWidget(FfrmOkCancel);
  auto *layout = new QVBoxLayout(this);
  layout->addWidget(FConnectFrame);
  layout->addLayout(grid);
  layout->addSpacing(8);
  layout->addStretch(1);
  layout->addLayout(buttons);
  setTabOrder(FConnectFrame, FcbDBName);
  setTabOrder(FcbDBName, FcbTableName);
  setTabOrder(FcbTableName, FfmLoadConnectInfo);
  setTabOrder(FfmLoadConnectInfo, FfrmOkCancel);

  FcbDBName->OnDropDown = [this](TDropDownComboBox *) { FillDatabaseNames(); };
  FcbTableName->OnDropDown = [this](TDropDownComboBox *) { FillTableNames(); };
  FfmLoadConnectInfo->OnLoadConnectInfo = [this](QObject *, TManagerDatabase *db) {
    LoadConnectInfo(db);
  };
  FfmLoadConnectInfo->Load();
  AlignLabelColumns({static_cast<QGridLayout *>(FConnectFrame->layout()), grid});
  setMinimumWidth(420);
}

void TfmConnectStringBuilder::SetHelpContext() {
  AssignHelpContext(5484);
}

bool TfmConnectStringBuilder::MakeInStr(QString &text, QString &error) const {
  TConnectionTextParts parts;
  parts.User = FConnectFrame->Login();
  parts.Password = FConnectFrame->Password();
  parts.Host = FConnectFrame->Host();
  parts.Port = FConnectFrame->Port();
  parts.Database = FcbDBName->currentText().trimmed();
  parts.Table = FcbTableName->currentText().trimmed();
  return MakeConnectionText(parts, text, error);
}

QString TfmConnectStringBuilder::InStr() const {
  QString text, error;
  return MakeInStr(text, error) ? text : QString();
}

void TfmConnectStringBuilder::SetInStr(const QString &text) {
  const TConnectionTextParts parts = ParseConnectionText(text);
  FConnectFrame->SetLogin(parts.User);
  FConnectFrame->SetPassword(parts.Password);
  FConnectFrame->SetHost(parts.Host);
  FConnectFrame->SetPort(parts.Port);
  FcbDBName->setEditText(parts.Database);
  FcbTableName->setEditText(parts.Table);
}

void TfmConnectStringBuilder::done(int result) {
  if (result == mrOk) {
    QString text, error;
    if (!MakeInStr(text, error)) {
      ShowErrorMessage(error);
      return;
    }
  }
  TBaseForm::done(result);
}

std::unique_ptr<TMyDatabase> TfmConnectStringBuilder::EnteredDatabase() const {
  std::unique_ptr<TMyDatabase> db(qobject_cast<TMyDatabase *>(CreateDatabaseObject().release()));
  if (!db)
    throw Exception(QStringLiteral("The server kind has no MySQL databases."));
  FConnectFrame->Save(db.get());
  db->SetLoginPrompt(false);
  db->SetName(FcbDBName->currentText().trimmed());
  return db;
}

void TfmConnectStringBuilder::FillDatabaseNames() {
  QStringList names;
  try {
    if (!ListServerDatabases(this, EnteredDatabase().get(), {}, names))
      return;
  } catch (const Exception &e) {
    ShowErrorMessage(e.Message());
    return;
  }
  SetItems(FcbDBName, names);
}

void TfmConnectStringBuilder::FillTableNames() {
  std::shared_ptr<TMyDatabase> db;
  try {
    db = EnteredDatabase();
  } catch (const Exception &e) {
    ShowErrorMessage(e.Message());
    return;
  }
  auto names = std::make_shared<QStringList>();
  const std::exception_ptr error = RunConnectionWithHostKeyCheck(this, db.get(), [db, names] {
    db->Connect();
    db->Tables()->RefreshNames();
    TStringList list;
    db->Tables()->GetNameList(&list);
    *names = list.ToStringList();
    db->Disconnect();
  });
  if (error) {
    ShowConnectionError(error, db.get(), nullptr);
    return;
  }
  SetItems(FcbTableName, *names);
}

void TfmConnectStringBuilder::SetItems(TDropDownComboBox *box, const QStringList &items) {
  const QString text = box->currentText();
  box->clear();
  box->addItems(items);
  box->setEditText(text);
}

void TfmConnectStringBuilder::LoadConnectInfo(TManagerDatabase *database) {
  if (!database)
    return;
  FConnectFrame->Load(database);
  FcbDBName->setEditText(database->Name());
}

bool BuildConnectionString(QWidget *owner, QString &text) {
  auto *dialog = CreateForm<TfmConnectStringBuilder>(owner);
  dialog->ConnectFrame()->LoadSettings();
  dialog->SetInStr(text);
  const bool ok = dialog->exec() == mrOk;
  if (ok) {
    text = dialog->InStr();
    dialog->ConnectFrame()->SaveSettings();
  }
  dialog->Free();
  return ok;
}
