#pragma once

#include "shell/LocFm.h"

#include <functional>

class IHttpTunnel;
class QComboBox;
class QLabel;

// The HTTP tunnel setting: the URL of the tunnel script on the user's web
// server (with the list of recent URLs). A plain "http://" URL gets a
// warning beside it: the login then travels unencrypted with every request.
class TConnectHTTPFrame : public TLocalizedFrame {
  Q_OBJECT
public:
  explicit TConnectHTTPFrame(QWidget *parent = nullptr);

  QString URL() const;
  void SetURL(const QString &value);
  bool IsReady() const;

  void LoadSettings();
  void SaveSettings();
  void Load(IHttpTunnel *tunnel);
  void Save(IHttpTunnel *tunnel);

  QComboBox *cbURL() const { return FcbURL; }
  QLabel *laURLWarning() const { return FlaURLWarning; }

  std::function<void(QObject *sender)> OnChange;

private:
  void URLChanged();

  QComboBox *FcbURL;
  QLabel *FimURLWarning;
  QLabel *FlaURLWarning;
  bool FChanging = false;
};
