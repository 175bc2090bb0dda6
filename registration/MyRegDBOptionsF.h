/*
 * Declares the MySQL variant of the registration options dialog, which plugs into the base class
 * through overrides for the connection frame, the comparison of two registrations, loading, saving
 * and the charset lists. The base works with TManagerDatabase pointers, and the overrides narrow
 * them to the MySQL class themselves.
 */
#pragma once

#include "registration/BaseRegDBOptionsF.h"

class TConnectFrame;
class TSSLFrame;

// The registration options of MySQL databases: the direct connection with
// the named pipe (local socket), the client character set, the session and
// quoting options, SSL and transactions.
class TfmMyRegDBOptions : public TfmBaseRegDBOptions {
  Q_OBJECT
public:
  explicit TfmMyRegDBOptions(QWidget *owner = nullptr);

  TBaseConnectFrame *GetConnectFrame() const override;
  bool IsSameConnectionInfo(TManagerDatabase *a, TManagerDatabase *b) override;
  void LoadFromDatabase(TManagerDatabase *database) override;
  void SaveToDatabase(TManagerDatabase *database) override;
  void FillCharsets() override;

  // The accessors hand out the dialog's own controls, so a change made through them shows on the
  // page and is picked up by the next SaveToDatabase.
  TConnectFrame *frmConnect() const { return FfrmConnect; }
  QComboBox *cbClientCharset() const { return FcbClientCharset; }
  QCheckBox *chUseCompress() const { return FchUseCompress; }
  QCheckBox *chInteractive() const { return FchInteractive; }
  QCheckBox *chUseQuotes() const { return FchUseQuotes; }
  QCheckBox *chReconnect() const { return FchReconnect; }
  QCheckBox *cbUseIStoRefreshMetadata() const { return FcbUseIStoRefreshMetadata; }
  QCheckBox *chLinuxLineBreak() const { return FchLinuxLineBreak; }
  QCheckBox *chDontUseToConnectToHost() const { return FchDontUseToConnectToHost; }
  QCheckBox *cbQuoteUserNames() const { return FcbQuoteUserNames; }
  TSSLFrame *frmSSL() const { return FfrmSSL; }
  TTabSheet *tsSSL() const { return FtsSSL; }

private:
  // Set once in the constructor's initializer list, which follows this order; keep both in step
  // when adding a control.
  TConnectFrame *FfrmConnect;
  QComboBox *FcbClientCharset;
  QCheckBox *FchUseCompress;
  QCheckBox *FchInteractive;
  QCheckBox *FchUseQuotes;
  QCheckBox *FchReconnect;
  QCheckBox *FcbUseIStoRefreshMetadata;
  QCheckBox *FchLinuxLineBreak;
  QCheckBox *FchDontUseToConnectToHost;
  QCheckBox *FcbQuoteUserNames;
  TSSLFrame *FfrmSSL;
  TTabSheet *FtsSSL;
};
