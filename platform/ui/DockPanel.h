#pragma once

#include <QPointer>
#include <QSplitter>
#include <QWidget>

#include <functional>

class QLabel;
class QToolButton;
class QVBoxLayout;
class TDockSite;

// A panel or tool window that docks at the side of a window (in a dock
// site) or floats as a small tool window of its own. Its caption bar has a
// button to float or dock it again and one to close it.
class TDockPanel : public QWidget {
  Q_OBJECT
  Q_PROPERTY(QString Caption READ Caption WRITE SetCaption)
public:
  explicit TDockPanel(const QString &caption, QWidget *parent = nullptr);

  QString Caption() const;
  void SetCaption(const QString &caption);
  void SetContent(QWidget *content);
  QWidget *Content() const { return FContent; }

  TDockSite *Site() const { return FSite; }
  bool IsFloating() const { return FFloating; }
  bool AllowFloating() const { return FAllowFloating; }
  void SetAllowFloating(bool value);
  void Float(const QPoint &globalPos = QPoint());
  // Docks into the site it came from (or the given one).
  void Dock(TDockSite *site = nullptr);

  std::function<void(TDockPanel *panel, bool &allow)> OnClose;
  std::function<void(TDockPanel *panel)> OnDockChanged;

protected:
  void closeEvent(QCloseEvent *event) override;

private:
  friend class TDockSite;
  void UpdateButtons();

  QLabel *FCaption;
  QToolButton *FFloatButton;
  QToolButton *FCloseButton;
  QVBoxLayout *FLayout;
  QPointer<QWidget> FContent;
  QPointer<TDockSite> FSite;
  bool FFloating = false;
  bool FAllowFloating = true;
};

// One side of a window where panels dock, one above the other, with
// splitters between them.
class TDockSite : public QSplitter {
  Q_OBJECT
public:
  explicit TDockSite(Qt::Orientation orientation = Qt::Vertical, QWidget *parent = nullptr);
  void DockPanel(TDockPanel *panel, int index = -1);
  int PanelCount() const;
  TDockPanel *Panels(int index) const;
};
