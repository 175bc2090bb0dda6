/*
 * Edits a registration's SSL switch and its three certificate file paths. LoadFromDB fills the
 * controls from a database and SaveToDB writes them back, both doing nothing for a null database.
 * Edits by the user go through Changed to OnChange, which stays quiet while FChanging is set.
 */
#include "registration/SSLFm.h"

#include "appcore/RegistrationRules.h"
#include "metadata/MySQLMetaDatabase.h"
#include "frames/controls/cxDvsEdit.h"
#include "registration/BaseConnectFm.h"

#include <QLineEdit>
#include <QCheckBox>
#include <QLabel>
#include <QVBoxLayout>

TSSLFrame::TSSLFrame(QWidget *parent)
    : TLocalizedFrame(parent), FchUseSSL(new QCheckBox(QStringLiteral("Use SSL protocol"), this)),
      FfeCaCert(new TcxFilenameEdit(this)), FfeSSLCert(new TcxFilenameEdit(this)),
      FfeSSLKey(new TcxFilenameEdit(this)) {
  setObjectName(QStringLiteral("frmSSL"));
  FchUseSSL->setObjectName(QStringLiteral("chUseSSL"));
  auto *layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->addWidget(FchUseSSL);
  // One row per file keeps the object names, caption and edit together, so the loop below treats
  // the three alike.
  const struct {
    TcxFilenameEdit *edit;
    const char *name;
    const char *label;
    const char *caption;
  } boxes[] = {{FfeCaCert, "feCaCert", "laCaCert", "Path to certificate &authority file"},
               {FfeSSLCert, "feSSLCert", "laSSLCert", "Path to &certificate file"},
               {FfeSSLKey, "feSSLKey", "laSSLKey", "Path to &key file"}};
  for (const auto &b : boxes) {
    b.edit->setObjectName(QString::fromLatin1(b.name));
    b.edit->SetFilter(QStringLiteral("Certificate file (*.pem)|*.pem|All files (*.*)|*.*"));
    auto *label = new QLabel(QString::fromLatin1(b.caption), this);
    label->setObjectName(QString::fromLatin1(b.label));
    label->setBuddy(b.edit->Edit());
    FLabels.append(label);
    layout->addSpacing(4);
    layout->addWidget(label);
    layout->addWidget(b.edit);
    // The edit pointer is copied into the lambda because b refers to an element of a local array
    // that is gone once the constructor returns.
    connect(b.edit, &TcxCustomButtonEdit::TextChanged, this,
            [this, edit = b.edit] { Changed(edit); });
  }
  layout->addStretch(1);
  connect(FchUseSSL, &QCheckBox::toggled, this, [this] {
    UpdateEnabled();
    Changed(FchUseSSL);
  });
  UpdateEnabled();
}

bool TSSLFrame::UseSSL() const {
  return FchUseSSL->isChecked();
}
void TSSLFrame::SetUseSSL(bool value) {
  FchUseSSL->setChecked(value);
  // Needed for a value equal to the current one: toggled is sent only on a change, so the slot
  // would not run.
  UpdateEnabled();
}
QString TSSLFrame::CaCert() const {
  return FfeCaCert->Text().trimmed();
}
QString TSSLFrame::SSLCert() const {
  return FfeSSLCert->Text().trimmed();
}
QString TSSLFrame::SSLKey() const {
  return FfeSSLKey->Text().trimmed();
}

void TSSLFrame::UpdateEnabled() {
  const bool on = FchUseSSL->isChecked();
  for (TcxFilenameEdit *edit : {FfeCaCert, FfeSSLCert, FfeSSLKey})
    edit->setEnabled(on);
  for (QLabel *label : FLabels)
    label->setEnabled(on);
}

void TSSLFrame::Changed(QObject *sender) {
  if (!FChanging && OnChange)
    OnChange(sender);
}

void TSSLFrame::LoadFromDB(TMyDatabase *database) {
  if (!database)
    return;
  // Setting the switch and the texts fires the same signals as typing; this guard on FChanging
  // keeps Changed from reporting them as edits.
  TFrameChanging changing(FChanging);
  SetUseSSL(database->SSL());
  FfeCaCert->SetText(RegValue(database, "SSLCA").toString());
  FfeSSLKey->SetText(RegValue(database, "SSLKey").toString());
  FfeSSLCert->SetText(RegValue(database, "SSLCert").toString());
}

void TSSLFrame::SaveToDB(TMyDatabase *database) {
  if (!database)
    return;
  // The paths are written even when SSL is off, so turning it back on later finds them again.
  database->SetSSL(UseSSL());
  SetRegValue(database, "SSLCA", CaCert());
  SetRegValue(database, "SSLKey", SSLKey());
  SetRegValue(database, "SSLCert", SSLCert());
}
