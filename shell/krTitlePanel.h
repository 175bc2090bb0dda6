#pragma once

#include "platform/ui/ImageList.h"

#include <QFrame>
#include <QPixmap>
#include <QPointer>

class QLabel;

// The colours of a caption strip: the shadow colour of buttons, lightened
// where the skin makes it almost black, with a text colour that reads on it.
QPalette TitleStripPalette(const QWidget *widget);
// Gives a plain label the caption strip's colours, kept when the skin
// changes.
void UseTitleStripColors(QLabel *label);

// The caption strip above panels: a bold title on a dark strip, with an
// optional icon at its left.
class TTitlePanel : public QFrame {
  Q_OBJECT
  Q_PROPERTY(QString Title READ Title WRITE SetTitle)
public:
  explicit TTitlePanel(QWidget *parent = nullptr);

  // The title as set; the label shows it after one blank.
  QString Title() const;
  void SetTitle(const QString &title);
  QString LabelText() const;
  QPixmap Icon() const { return FIcon; }
  void SetIcon(const QPixmap &icon);
  bool ShowIcon() const { return FShowIcon; }
  void SetShowIcon(bool value);
  TImageList *Images() const { return FImages; }
  void SetImages(TImageList *images);
  int ImageIndex() const { return FImageIndex; }
  void SetImageIndex(int index);
  Qt::Alignment Alignment() const;
  void SetAlignment(Qt::Alignment alignment);
  QString Version() const { return QStringLiteral("1.0"); }

protected:
  void resizeEvent(QResizeEvent *event) override;
  void changeEvent(QEvent *event) override;

private:
  void UpdateColors();
  void UpdateIcon();
  void UpdateImageWidth();

  QLabel *FImage;
  QLabel *FLabel;
  QPixmap FIcon;
  bool FShowIcon = false;
  QPointer<TImageList> FImages;
  int FImageIndex = -1;
  bool FUpdatingColors = false;
};
