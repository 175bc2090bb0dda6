#pragma once

#include <QString>

class TManagerDatabase;

// The interface of every window that belongs to the window list of the
// main window: child windows and the non-modal wizards.
class IWindowBarForm {
public:
  virtual ~IWindowBarForm() = default;
  virtual TManagerDatabase *GetManagerDatabase() const = 0;
  virtual void SetManagerDatabase(TManagerDatabase *database) = 0;
  virtual int GetIconIndex() const = 0;
  virtual int GetObjectType() const = 0;
  virtual bool GetCloseWhenDBDisconnect() const = 0;
  virtual bool IsModified() const = 0;
  virtual QString GetWindowBarButtonCaption() const = 0;
  virtual void StillClose() = 0;
  virtual bool IsToolForm() const = 0;
  virtual void SetDefaults() = 0;
  virtual bool IsSameDatabase(TManagerDatabase *database) const = 0;
};
