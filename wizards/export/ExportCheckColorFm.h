#pragma once

#include <QColor>
#include <QWidget>

#include <functional>

class QCheckBox;
class QLabel;
class QToolButton;

// A check box with a colour beside it: the highlight or border of a style
// page. The colour button and its swatch are enabled only while the frame
// is and the box is checked.
class TExportCheckColorFrame : public QWidget {
  Q_OBJECT
public:
  TExportCheckColorFrame(const QString &caption, const QString &colorHint, QWidget *parent);

  bool Checked() const;
  void SetChecked(bool on);
  QColor Color() const { return FColor; }
  void SetColor(const QColor &color);
  QCheckBox *chCheck() const { return FchCheck; }
  QToolButton *buColor() const { return FbuColor; }

  // Fires after the user changed the box or the colour.
  std::function<void()> OnChange;
  // Asks for a colour from the current one; false when cancelled. Unset:
  // the colour dialog.
  std::function<bool(QColor &color)> PickColor;

protected:
  void changeEvent(QEvent *event) override;

private:
  void UpdateColorControls();

  QColor FColor = Qt::black;
  QCheckBox *FchCheck;
  QLabel *FshColor;
  QToolButton *FbuColor;
};
