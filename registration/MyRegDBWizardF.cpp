/*
 * Extends the tunnel-capable registration wizard with the MySQL settings, in one set of controls
 * for a single database and a second set, with an M in the names, for the rows of multiple mode.
 * Single mode is stored by SaveToDatabase. In multiple mode a changed control calls
 * MultiControlChanged, and InitWizard gives each such control a property number by which
 * LoadMultiProperty and SaveMultiProperty move one value at a time. The SSL settings of the single
 * page also serve as the start values of new rows.
 */
#include "registration/MyRegDBWizardF.h"

#include "appcore/MyAppSettings.h"
#include "appcore/RegistrationRules.h"
#include "appcore/ToolOptions.h"
#include "foundation/localization/MessageStrings.h"
#include "metadata/MySQLMetaDatabase.h"
#include "platform/ui/PageControl.h"
#include "registration/ConnectFm.h"
#include "registration/RegistrationControls.h"
#include "registration/SSLFm.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <QVBoxLayout>

#include <iterator>
#include <tuple>

namespace {

// The box is emptied first, so a second InitWizard doesn't double the entries. The order must
// match ClientCharsetChoices, because LoadMultiProperty selects by ClientCharsetChoiceIndex.
void FillClientCharsets(QComboBox *box) {
  box->clear();
  for (const auto &choice : ClientCharsetChoices())
    box->addItem(choice.first, choice.second);
  box->setCurrentIndex(0);
}

// The page is made without a parent; the constructor passes it straight to InsertPage.
TTabSheet *SSLTab(TSSLFrame *frame, const char *name) {
  auto *page = new TTabSheet(QStringLiteral("SSL"));
  page->setObjectName(QString::fromLatin1(name));
  auto *layout = new QVBoxLayout(page);
  layout->addWidget(frame);
  return page;
}

} // namespace

TfmMyRegDBWizard::TfmMyRegDBWizard(QWidget *owner)
    : TfmRegTunnelDBWizard(owner), FfrmConnect(CreateFrame<TConnectFrame>()),
      FcbClientCharset(new QComboBox),
      FchUseCompress(CheckBox("chUseCompress", QStringLiteral("Use &compression protocol"))),
      FchInteractive(CheckBox("chInteractive", QStringLiteral("&Interactive mode"))),
      FchUseQuotes(CheckBox("chUseQuotes", QStringLiteral("&Quote identifiers"), true)),
      FfrmSSL(CreateFrame<TSSLFrame>()), FcbClientCharsetM(new QComboBox),
      FchUseCompressM(CheckBox("chUseCompressM", QStringLiteral("Use &compression protocol"))),
      FchInteractiveM(CheckBox("chInteractiveM", QStringLiteral("&Interactive mode"))),
      FchUseQuotesM(CheckBox("chUseQuotesM", QStringLiteral("&Quote identifiers"), true)),
      FfrmMSSL(CreateFrame<TSSLFrame>()) {
  setObjectName(QStringLiteral("fmMyRegDBWizard"));
  BeginLayout()->insertWidget(0, FfrmConnect);
  FcbClientCharset->setObjectName(QStringLiteral("cbClientCharset"));
  FcbClientCharsetM->setObjectName(QStringLiteral("cbClientCharsetM"));
  // Two frames of the same class live in this wizard, so the second one gets an object name of its
  // own.
  FfrmMSSL->setObjectName(QStringLiteral("frmMSSL"));
  for (QComboBox *box : {FcbClientCharset, FcbClientCharsetM})
    box->setMaxVisibleItems(14);
  for (auto [grid, box, name] :
       {std::tuple{GeneralGrid(), FcbClientCharset, "laClientCharset"},
        std::tuple{GeneralGridM(), FcbClientCharsetM, "laClientCharsetM"}}) {
    auto *label = new QLabel(QStringLiteral("&Client charset"));
    label->setObjectName(QString::fromLatin1(name));
    label->setBuddy(box);
    // Read before the label goes in, so that label and box share the first free row.
    const int row = grid->rowCount();
    grid->addWidget(label, row, 0);
    grid->addWidget(box, row, 1);
  }
  for (QCheckBox *box : {FchUseCompress, FchInteractive, FchUseQuotes})
    AddGeneralCheck(box, false);
  for (QCheckBox *box : {FchUseCompressM, FchInteractiveM, FchUseQuotesM})
    AddGeneralCheck(box, true);
  // Index 1 makes SSL the second tab in both modes.
  pcSingle()->InsertPage(1, SSLTab(FfrmSSL, "tsSSL"));
  pcMulti()->InsertPage(1, SSLTab(FfrmMSSL, "tsSSLM"));

  // A new multiple-mode control needs four things: a change connection here, a number in
  // InitWizard, and a case in both LoadMultiProperty and SaveMultiProperty.
  for (QCheckBox *box : {FchUseCompressM, FchInteractiveM, FchUseQuotesM})
    connect(box, &QCheckBox::toggled, this, [this, box] { MultiControlChanged(box); });
  connect(FcbClientCharsetM, &QComboBox::currentIndexChanged, this,
          [this] { MultiControlChanged(FcbClientCharsetM); });
  FfrmMSSL->OnChange = [this](QObject *) { MultiControlChanged(FfrmMSSL); };

  // Tab follows the page from top to bottom: the connection boxes, then the
  // check boxes and the tunnel choice below them; the client charset right
  // after the font charset above it.
  QWidget *order[] = {FfrmConnect->edNamedPipe(), cbRegisterSingle(), cbUseTunneling(),
                      rbSSHTunneling(), rbHTTPTunneling()};
  for (size_t i = 1; i < std::size(order); ++i)
    setTabOrder(order[i - 1], order[i]);
  setTabOrder(cbCharset(), FcbClientCharset);
  setTabOrder(cbCharsetM(), FcbClientCharsetM);
  // The wizard opens on the connection page with the caret in the host.
  FfrmConnect->cbHost()->setFocus();
}

void TfmMyRegDBWizard::InitWizard() {
  TfmRegTunnelDBWizard::InitWizard();
  // Filling the multiple-mode box emits currentIndexChanged, which calls MultiControlChanged
  // although nobody has edited anything. The flag is up during that time, and its former value is
  // put back rather than false, so a caller that had already raised it is not disturbed.
  const bool was = FChangingNode;
  FChangingNode = true;
  FillClientCharsets(FcbClientCharset);
  FillClientCharsets(FcbClientCharsetM);
  FChangingNode = was;
  // These numbers are the ones the two switches below test; a control registered under the wrong
  // one would load and save another property.
  SetMultiNumber(FchUseCompressM, mpCompress);
  SetMultiNumber(FchInteractiveM, mpInteractive);
  SetMultiNumber(FchUseQuotesM, mpUseQuotes);
  SetMultiNumber(FfrmMSSL, mpSSL);
  SetMultiNumber(FcbClientCharsetM, mpClientEncoding);
}

TBaseConnectFrame *TfmMyRegDBWizard::GetConnectFrame() const {
  return FfrmConnect;
}

void TfmMyRegDBWizard::LoadFromDatabase(TManagerDatabase *database) {
  TfmRegTunnelDBWizard::LoadFromDatabase(database);
  // The template's SSL settings are those of the connection that lists the
  // databases and the start of every new row's.
  FfrmSSL->LoadFromDB(qobject_cast<TMyDatabase *>(database));
}

void TfmMyRegDBWizard::SaveToDatabase(TManagerDatabase *database, bool multi) {
  // The base stores the shared part first, for any kind of database; the MySQL values follow on
  // top of it.
  TfmRegTunnelDBWizard::SaveToDatabase(database, multi);
  auto *db = qobject_cast<TMyDatabase *>(database);
  if (!db)
    return;
  if (TMyAppSettings *settings = GetMyAppSettings())
    db->SetConnectTimeout(int(settings->Tools()->Timeouts()->ConnectTimeout()));
  // A row keeps the SSL settings edited for it.
  if (!IsRowDatabase(db))
    FfrmSSL->SaveToDB(db);
  // In multiple mode the values below belong to the rows and are written by SaveMultiProperty; the
  // single page's controls must not replace them.
  if (multi)
    return;
  db->SetClientEncoding(FcbClientCharset->currentData().toInt());
  SetRegValue(db, "Compress", FchUseCompress->isChecked());
  SetRegValue(db, "Interactive", FchInteractive->isChecked());
  db->SetUseQuotes(FchUseQuotes->isChecked());
}

// Gives a new row the SSL settings of the single page as its start; from then on the row is edited
// on its own.
void TfmMyRegDBWizard::NewRowDatabase(TManagerDatabase *database) {
  FfrmSSL->SaveToDB(qobject_cast<TMyDatabase *>(database));
}

void TfmMyRegDBWizard::LoadMultiProperty(TManagerDatabase *database, int number) {
  auto *db = qobject_cast<TMyDatabase *>(database);
  // A database of another kind goes to the base with the same number, as does a number this class
  // doesn't know.
  if (!db) {
    TfmRegTunnelDBWizard::LoadMultiProperty(database, number);
    return;
  }
  switch (number) {
  case mpCompress:
    FchUseCompressM->setChecked(RegValue(db, "Compress").toBool());
    break;
  case mpInteractive:
    FchInteractiveM->setChecked(RegValue(db, "Interactive").toBool());
    break;
  case mpUseQuotes:
    FchUseQuotesM->setChecked(db->UseQuotes());
    break;
  case mpSSL:
    FfrmMSSL->LoadFromDB(db);
    break;
  case mpClientEncoding:
    // The stored encoding is turned into a position in the list, while saving reads the encoding
    // back from the item's data.
    FcbClientCharsetM->setCurrentIndex(ClientCharsetChoiceIndex(db->ClientEncoding()));
    break;
  default:
    TfmRegTunnelDBWizard::LoadMultiProperty(database, number);
  }
}

void TfmMyRegDBWizard::SaveMultiProperty(TManagerDatabase *database, int number) {
  auto *db = qobject_cast<TMyDatabase *>(database);
  if (!db) {
    TfmRegTunnelDBWizard::SaveMultiProperty(database, number);
    return;
  }
  switch (number) {
  case mpCompress:
    // The key must be spelled as in LoadMultiProperty and in the single-mode save, since all of
    // them address the same registration value by its name.
    SetRegValue(db, "Compress", FchUseCompressM->isChecked());
    break;
  case mpInteractive:
    SetRegValue(db, "Interactive", FchInteractiveM->isChecked());
    break;
  case mpUseQuotes:
    db->SetUseQuotes(FchUseQuotesM->isChecked());
    break;
  case mpSSL:
    FfrmMSSL->SaveToDB(db);
    break;
  case mpClientEncoding:
    db->SetClientEncoding(FcbClientCharsetM->currentData().toInt());
    break;
  default:
    TfmRegTunnelDBWizard::SaveMultiProperty(database, number);
  }
}

QString TfmMyRegDBWizard::NoDatabasesText() const {
  return GetMessageString(QStringLiteral("sUserWithoutDatabase"),
                          QStringLiteral("Your MySQL user doesn't have permissions to connect to "
                                         "any database on the server!"));
}

bool TfmMyRegDBWizard::HasRegistrableDatabase(const QStringList &names) const {
  // Every account sees the server's information_schema; it alone grants
  // nothing to register.
  for (const QString &name : names)
    if (name.compare(QLatin1String("information_schema"), Qt::CaseInsensitive) != 0)
      return true;
  return false;
}
