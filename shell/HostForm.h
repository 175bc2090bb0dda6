#pragma once

// What the explorer asks of a window bound to one registered host, without
// knowing the window libraries above the shell. Host-bound windows
// implement it beside TfmBaseChild.

class THost;
class QString;

class IHostForm {
public:
  virtual ~IHostForm() = default;
  virtual THost *GetHost() const = 0;
  // The host connected or disconnected (its pictures follow).
  virtual void HostConnectionChanged(THost *host) = 0;
};

// A window that shows one host-level object (a federated server, a
// tablespace, a log-file group): what the explorer's tree and commands
// call besides IHostForm. Its kind and name are those of the child window.
class IHostObjectForm {
public:
  virtual ~IHostObjectForm() = default;
  // Refills the window's list of objects of its kind.
  virtual void RefreshObjectsList() = 0;
  // The value written as "IsActive" when the window saves its settings:
  // true reopens it with its host.
  virtual void SetSaveDesktop(bool value) = 0;
  virtual bool IsDropObj() const = 0;
  virtual void SetIsDropObj(bool value) = 0;
};
