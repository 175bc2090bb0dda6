#pragma once

#include <QCheckBox>

// A check box whose caption wraps onto further lines when its column is
// narrower than the caption, instead of being cut at the right edge. It
// stays a QCheckBox for everything else (state, signals, mnemonic); a click
// anywhere on the caption toggles it.
class TWrapCheckBox : public QCheckBox {
  Q_OBJECT
public:
  explicit TWrapCheckBox(const QString &text, QWidget *parent = nullptr);

  QSize minimumSizeHint() const override;
  bool hasHeightForWidth() const override { return true; }
  int heightForWidth(int width) const override;

protected:
  void paintEvent(QPaintEvent *event) override;
  bool hitButton(const QPoint &pos) const override;

private:
  // The room left of the caption: the indicator and the gap after it.
  int IndicatorRoom() const;
  int TextHeight(int width) const;
};
