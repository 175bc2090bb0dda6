#pragma once

#include "shell/LocFm.h"

#include <QMap>

class QLabel;
class QToolButton;
class QVBoxLayout;

// The start page shown in the empty main window: getting started, database
// tools, help and internet resources, each entry running a command of the
// main window (only while that command is enabled).
class TDesktopPanelFrame : public TLocalizedFrame {
  Q_OBJECT
public:
  explicit TDesktopPanelFrame(QWidget *parent = nullptr);

  // Shows the entries that need a connected current database only while
  // there is one.
  void UpdateLabelVisibility();
  QToolButton *Link(const QString &name) const { return FLinks.value(name); }
  QLabel *Logo() const { return FLogo; }
  // Runs what an entry stands for.
  void RunLink(const QString &name);
  int HelpContext() const { return 2300; }

protected:
  void InitFrame() override;
  void AfterLocalize() override;

private:
  QToolButton *AddLink(QVBoxLayout *layout, const QString &name, const QString &caption,
                       int imageIndex);
  QLabel *AddSection(QVBoxLayout *layout, const QString &name, const QString &caption);
  void FormatCaptions();

  QMap<QString, QToolButton *> FLinks;
  QList<QLabel *> FSeparators;
  QLabel *FLogo;
  QWidget *FpaLogo;
};

// Creates the start page (of the given class) in the main window's client
// area, visible or not.
template <class T = TDesktopPanelFrame> T *CreateDesktopPanel(QWidget *parent, bool visible) {
  T *frame = CreateFrame<T>(parent);
  frame->setVisible(visible);
  return frame;
}
