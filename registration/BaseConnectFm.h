#pragma once

#include "shell/LocFm.h"

#include <QList>
#include <QString>

#include <functional>

class QGridLayout;
class QSpinBox;
class THost;
class TMetaDatabase;

// The base of the connection frames: host, port, user name and password,
// loaded from and saved to a registered database or host, whether the input
// allows a connection attempt (IsReady), and a notification after each change
// the user makes (OnChange). Filling the frame never notifies.
class TBaseConnectFrame : public TLocalizedFrame {
  Q_OBJECT
public:
  explicit TBaseConnectFrame(QWidget *parent = nullptr);

  virtual QString Host() const { return QString(); }
  virtual void SetHost(const QString &) {}
  virtual QString Login() const { return QString(); }
  virtual void SetLogin(const QString &) {}
  virtual QString Password() const { return QString(); }
  virtual void SetPassword(const QString &) {}
  virtual QString Port() const { return QString(); }
  virtual void SetPort(const QString &) {}
  virtual bool IsReady() const { return !Host().isEmpty(); }

  // The defaults and the list of recent values, without notifying.
  void LoadSettings();
  // Puts the entered value at the top of the frame's list of recent values;
  // the owning window calls it when it closes with OK.
  virtual void SaveSettings() {}
  virtual void SaveToHost(THost *host);
  virtual void LoadFromHost(THost *host);
  void Load(TMetaDatabase *database);
  virtual void Save(TMetaDatabase *database);

  bool Changing() const { return FChanging; }

  std::function<void(QObject *sender)> OnChange;

protected:
  virtual void DoChange(QObject *sender);
  virtual void DoLoadSettings() {}
  virtual void DoLoad(TMetaDatabase *database);
  virtual void DoLoadFromHost(THost *host);
  // Every control's change: DoChange unless the frame is being filled.
  void PropertiesChange(QObject *sender);

  bool FChanging = false;
};

// Gives the label columns (column 0) of the grids one width, so that the
// rows of a frame line up with those of the window around it.
void AlignLabelColumns(const QList<QGridLayout *> &grids);

// Shows a port given as text in a port box; anything but a number empties
// the box (the frame is then not ready).
void SetPortText(QSpinBox *box, const QString &value);

// Sets a frame's changing flag for the life of the object.
class TFrameChanging {
public:
  explicit TFrameChanging(bool &flag) : FFlag(flag), FOld(flag) { FFlag = true; }
  ~TFrameChanging() { FFlag = FOld; }
  TFrameChanging(const TFrameChanging &) = delete;
  TFrameChanging &operator=(const TFrameChanging &) = delete;

private:
  bool &FFlag;
  bool FOld;
};
