#pragma once

#include <QFrame>

#include <functional>

// A colour swatch that tells once when the mouse enters it and once when
// it leaves (the HTML colour preview).
class TVPanel : public QFrame {
  Q_OBJECT
public:
  explicit TVPanel(QWidget *parent = nullptr);
  bool MouseIn() const { return FMouseIn; }
  std::function<void(TVPanel *)> OnMouseEnter;
  std::function<void(TVPanel *)> OnMouseLeave;

protected:
  void enterEvent(QEnterEvent *event) override;
  void leaveEvent(QEvent *event) override;

private:
  bool FMouseIn = false;
};
