#pragma once

// What the window manager and the explorer ask of a window that shows one
// database object, without knowing the window libraries above the shell.
// Object windows implement it beside TfmBaseChild.
class IDBObjectWindow {
public:
  virtual ~IDBObjectWindow() = default;

  // Set by the explorer while it closes the window because the object is
  // being dropped; the window's close question writes the user's answer
  // back (true: go on with the drop).
  virtual bool IsDropObj() const = 0;
  virtual void SetIsDropObj(bool value) = 0;
  // Refills the window's list of objects of its kind (an object was
  // created, dropped or renamed elsewhere).
  virtual void RefreshObjectsList() = 0;
};
