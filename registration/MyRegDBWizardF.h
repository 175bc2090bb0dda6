/*
 * Declares the MySQL step of the registration wizard, which works through overrides the base
 * wizard calls for setting up, loading, saving and judging the server's database list. Its
 * controls exist twice, once for single mode and once, with an M in the names, for multiple mode;
 * the connection frame is shared by both.
 */
#pragma once

#include "registration/RegTunnelDBWizardF.h"

class TConnectFrame;
class TSSLFrame;

// The Register Database wizard of MySQL servers: the direct connection, the
// client character set, compression, interactive mode, identifier quoting
// and SSL, in single and in multiple mode.
class TfmMyRegDBWizard : public TfmRegTunnelDBWizard {
  Q_OBJECT
public:
  explicit TfmMyRegDBWizard(QWidget *owner = nullptr);

  TBaseConnectFrame *GetConnectFrame() const override;
  void LoadFromDatabase(TManagerDatabase *database) override;
  void SaveToDatabase(TManagerDatabase *database, bool multi) override;
  // These two move a single property, chosen by number, between a row's database and its control,
  // and must support the same set of numbers.
  void LoadMultiProperty(TManagerDatabase *database, int number) override;
  void SaveMultiProperty(TManagerDatabase *database, int number) override;
  void InitWizard() override;

  TConnectFrame *frmConnect() const { return FfrmConnect; }
  QComboBox *cbClientCharset() const { return FcbClientCharset; }
  QCheckBox *chUseCompress() const { return FchUseCompress; }
  QCheckBox *chInteractive() const { return FchInteractive; }
  QCheckBox *chUseQuotes() const { return FchUseQuotes; }
  TSSLFrame *frmSSL() const { return FfrmSSL; }
  QComboBox *cbClientCharsetM() const { return FcbClientCharsetM; }
  QCheckBox *chUseCompressM() const { return FchUseCompressM; }
  QCheckBox *chInteractiveM() const { return FchInteractiveM; }
  QCheckBox *chUseQuotesM() const { return FchUseQuotesM; }
  TSSLFrame *frmMSSL() const { return FfrmMSSL; }

protected:
  // Hooks for the base wizard: the settings a new row starts with, the text for a server that
  // offers nothing to register, and the test for that case.
  void NewRowDatabase(TManagerDatabase *database) override;
  QString NoDatabasesText() const override;
  bool HasRegistrableDatabase(const QStringList &names) const override;

private:
  // The constructor initializes the members in this order, so a new control belongs at the same
  // place in both lists.
  TConnectFrame *FfrmConnect;
  QComboBox *FcbClientCharset;
  QCheckBox *FchUseCompress;
  QCheckBox *FchInteractive;
  QCheckBox *FchUseQuotes;
  TSSLFrame *FfrmSSL;
  QComboBox *FcbClientCharsetM;
  QCheckBox *FchUseCompressM;
  QCheckBox *FchInteractiveM;
  QCheckBox *FchUseQuotesM;
  TSSLFrame *FfrmMSSL;
};
