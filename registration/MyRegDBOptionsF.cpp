/*
 * Adds the MySQL settings to the base options dialog and moves them between the controls and a
 * TMyDatabase. The constructor places the connection frame, the charset box, the option check
 * boxes and the SSL page into areas the base class provides. LoadFromDatabase and SaveToDatabase
 * mirror each other: each handles the MySQL values first and then calls the base, which does the
 * shared part. FillCharsets has to run before a load, because the load selects the charset by its
 * index in the filled list.
 */
#include "registration/MyRegDBOptionsF.h"

#include "metadata/MySQLMetaDatabase.h"
#include "platform/ui/DropDownComboBox.h"
#include "platform/ui/PageControl.h"
#include "registration/ConnectFm.h"
#include "registration/RegistrationControls.h"
#include "registration/SSLFm.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>

#include <iterator>

TfmMyRegDBOptions::TfmMyRegDBOptions(QWidget *owner)
    : TfmBaseRegDBOptions(owner), FfrmConnect(CreateFrame<TConnectFrame>()),
      FcbClientCharset(new QComboBox),
      FchUseCompress(CheckBox("chUseCompress", QStringLiteral("Use &compression protocol"))),
      FchInteractive(CheckBox("chInteractive", QStringLiteral("&Interactive mode"))),
      FchUseQuotes(CheckBox("chUseQuotes", QStringLiteral("&Quote identifiers"))),
      FchReconnect(CheckBox("chReconnect",
                            QStringLiteral("Automatically reconnect when connection is lost"))),
      FcbUseIStoRefreshMetadata(
          CheckBox("cbUseIStoRefreshMetadata",
                   QStringLiteral("Use INFORMATION_SCHEMA database to refresh metadata"))),
      FchLinuxLineBreak(CheckBox(
          "chLinuxLineBreak",
          QStringLiteral("Use Unix line folding (\\n) for text fields (for Unix-based servers)"))),
      FchDontUseToConnectToHost(
          CheckBox("chDontUseToConnectToHost",
                   QStringLiteral("Don't use this database registration info to get server "
                                  "objects"))),
      FcbQuoteUserNames(CheckBox("cbQuoteUserNames", QStringLiteral("Quote &user names"))),
      FfrmSSL(CreateFrame<TSSLFrame>()),
      FtsSSL(AddPage(QStringLiteral("SSL"), 800, 7, QStringLiteral("tsSSL"))) {
  setObjectName(QStringLiteral("fmMyRegDBOptions"));
  FtsSSL->SetHelpContext(4471);
  // The cast is unchecked, so the base must keep a QVBoxLayout on ConnectionTop. The same holds
  // for the connection frame and its QGridLayout in the alignment call below.
  static_cast<QVBoxLayout *>(ConnectionTop()->layout())->addWidget(FfrmConnect);
  FcbClientCharset->setObjectName(QStringLiteral("cbClientCharset"));
  FcbClientCharset->setMaxVisibleItems(14);
  auto *label = new QLabel(QStringLiteral("&Client charset"));
  label->setObjectName(QStringLiteral("laClientCharset"));
  label->setBuddy(FcbClientCharset);
  // The row number is read once, before anything is added: with rows 0 to 2 in use rowCount gives
  // 3, and label and box both go to row 3. Asking again after the label was added would give 4.
  const int row = ConnectionGrid()->rowCount();
  ConnectionGrid()->addWidget(label, row, 0);
  ConnectionGrid()->addWidget(FcbClientCharset, row, 1);
  AlignLabelColumns({static_cast<QGridLayout *>(FfrmConnect->layout()), ConnectionGrid()});
  // Tab follows the page down: the connection boxes, then the database, its
  // alias and charsets below them.
  QWidget *order[] = {FfrmConnect->edNamedPipe(), cbDBName(), edAlias(), cbCharset(),
                      FcbClientCharset};
  // Each step links a control to the one before it, hence the start at 1; five controls give four
  // links.
  for (size_t i = 1; i < std::size(order); ++i)
    setTabOrder(order[i - 1], order[i]);
  for (QCheckBox *box :
       {FchUseCompress, FchInteractive, FchUseQuotes, FchReconnect, FcbUseIStoRefreshMetadata,
        FchLinuxLineBreak, FchDontUseToConnectToHost, FcbQuoteUserNames})
    OptionsLayout()->addWidget(box);
  // MySQL data views never count records ahead; the values pass through.
  gbRecordsCount()->hide();
  auto *ssl = new QVBoxLayout(FtsSSL);
  ssl->addWidget(FfrmSSL);
  ssl->addStretch(1);
}

TBaseConnectFrame *TfmMyRegDBOptions::GetConnectFrame() const {
  return FfrmConnect;
}

void TfmMyRegDBOptions::FillCharsets() {
  TfmBaseRegDBOptions::FillCharsets();
  // Clearing first keeps a repeated call from doubling the entries. The order of
  // ClientCharsetChoices must stay as it is, since ClientCharsetChoiceIndex supplies positions in
  // this box.
  FcbClientCharset->clear();
  for (const auto &choice : ClientCharsetChoices())
    FcbClientCharset->addItem(choice.first, choice.second);
  FcbClientCharset->setCurrentIndex(0);
}

bool TfmMyRegDBOptions::IsSameConnectionInfo(TManagerDatabase *a, TManagerDatabase *b) {
  auto *left = qobject_cast<TMyDatabase *>(a);
  auto *right = qobject_cast<TMyDatabase *>(b);
  // A null pointer or a database of another kind on either side counts as different.
  return left && right && left->IsDBConnectionInfoEqual(right);
}

void TfmMyRegDBOptions::LoadFromDatabase(TManagerDatabase *database) {
  // For a database of another kind the MySQL controls keep their state and just the base part is
  // loaded.
  if (auto *db = qobject_cast<TMyDatabase *>(database)) {
    FcbClientCharset->setCurrentIndex(ClientCharsetChoiceIndex(db->ClientEncoding()));
    FfrmSSL->LoadFromDB(db);
    FchUseCompress->setChecked(RegValue(db, "Compress").toBool());
    FchInteractive->setChecked(RegValue(db, "Interactive").toBool());
    FchUseQuotes->setChecked(db->UseQuotes());
    FcbQuoteUserNames->setChecked(RegValue(db, "QuoteUserNames").toBool());
    LoadUseTransactions(RegValue(db, "UseTransactions").toBool());
    FcbUseIStoRefreshMetadata->setChecked(db->UseIStoRefreshMetadata());
    // Two of the boxes are single bits of PerformanceOptions; the save below puts them back in the
    // same way.
    FchReconnect->setChecked(db->PerformanceOptions() & TMyDatabase::mpoReconnect);
    FchLinuxLineBreak->setChecked(db->PerformanceOptions() & TMyDatabase::mpoLinuxLineBreak);
    // The box is worded in the negative, so the flag is inverted here and again when saving.
    FchDontUseToConnectToHost->setChecked(!db->UseDBInfoToConnectToHost());
  }
  TfmBaseRegDBOptions::LoadFromDatabase(database);
}

void TfmMyRegDBOptions::SaveToDatabase(TManagerDatabase *database) {
  if (auto *db = qobject_cast<TMyDatabase *>(database)) {
    // The tunnel step of the base switches a tunnel on again.
    db->SetDBConnectionType(dbctDirect);
    FfrmSSL->SaveToDB(db);
    SetRegValue(db, "Compress", FchUseCompress->isChecked());
    SetRegValue(db, "Interactive", FchInteractive->isChecked());
    db->SetUseQuotes(FchUseQuotes->isChecked());
    SetRegValue(db, "QuoteUserNames", FcbQuoteUserNames->isChecked());
    // A box that is checked but disabled is stored as false, so transactions are not kept on while
    // the choice is unavailable.
    SetRegValue(db, "UseTransactions",
                cbUseTransactions()->isEnabled() && cbUseTransactions()->isChecked());
    db->SetUseIStoRefreshMetadata(FcbUseIStoRefreshMetadata->isChecked());
    // The item's data holds the encoding; the index is just its place in the list.
    db->SetClientEncoding(FcbClientCharset->currentData().toInt());
    SetRegValue(db, "MetaLogSuccessOnly", chMetaLogSuccessOnly()->isChecked());
    // Just the two bits shown on this page are cleared and set anew. If the value holds
    // mpoReconnect and some other bit, unchecking the reconnect box drops the first and leaves the
    // other in place.
    int options =
        db->PerformanceOptions() & ~(TMyDatabase::mpoReconnect | TMyDatabase::mpoLinuxLineBreak);
    if (FchReconnect->isChecked())
      options |= TMyDatabase::mpoReconnect;
    if (FchLinuxLineBreak->isChecked())
      options |= TMyDatabase::mpoLinuxLineBreak;
    db->SetPerformanceOptions(options);
    db->SetUseDBInfoToConnectToHost(!FchDontUseToConnectToHost->isChecked());
  }
  // This comes last because the direct connection type set above would otherwise overwrite the
  // tunnel choice the base makes.
  TfmBaseRegDBOptions::SaveToDatabase(database);
}
