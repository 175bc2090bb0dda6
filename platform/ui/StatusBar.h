#pragma once

#include <QColor>
#include <QList>
#include <QPointer>
#include <QWidget>

class QLabel;

// A status bar of numbered panels: each shows a text (in a colour of its
// own when asked) or holds a control (a tool bar, a progress bar). A window
// lends it to the frames inside; the frame it serves now is its owner.
class TStatusBar : public QWidget {
  Q_OBJECT
public:
  explicit TStatusBar(QWidget *Parent = nullptr);
  // The controls lent to the panels go back to no parent, not with the bar.
  ~TStatusBar() override;

  int PanelCount() const { return int(FPanels.size()); }
  void SetPanelCount(int Count);
  QString PanelText(int Index) const;
  void SetPanelText(int Index, const QString &Text, const QColor &Color = QColor());
  // Pixels; a negative width takes the room that is left.
  void SetPanelWidth(int Index, int Width);
  bool PanelVisible(int Index) const;
  void SetPanelVisible(int Index, bool Visible);
  // The control fills the panel instead of its text (not owned; none: the text).
  void SetPanelControl(int Index, QWidget *Control);
  QWidget *PanelControl(int Index) const;
  QWidget *Panel(int Index) const;

  // A bar narrower than its panels cuts the last ones at its right edge, as
  // a status bar does, instead of widening the window it is in.
  QSize minimumSizeHint() const override;
  QSize sizeHint() const override;

  QObject *Owner() const { return FOwner; }
  void SetOwner(QObject *Value) { FOwner = Value; }

protected:
  bool event(QEvent *Event) override;
  void resizeEvent(QResizeEvent *Event) override;

private:
  struct TPanel {
    QWidget *Frame = nullptr;
    QLabel *Label = nullptr;
    QPointer<QWidget> Control;
    QString Text;   // the whole text; the label may show it shortened
    int Width = -1; // the width set; -1: the panel takes the rest
  };
  void FitPanelText(TPanel &Panel);
  int NeededWidth(const TPanel &Panel) const;
  void PlacePanels();
  QList<TPanel> FPanels;
  QPointer<QObject> FOwner;
};
