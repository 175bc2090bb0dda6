#pragma once

#include <QColor>
#include <QFont>
#include <QPixmap>
#include <QStringList>
#include <QVector>
#include <QWidget>

// The header of a wizard: the wizard's caption in bold and under it the
// comment of the current page (one comment per page index; "Some comment
// text" without comments), with a gradient strip of 255 slices near the
// bottom edge and an optional picture at the right.
class TWizardInfoPanel : public QWidget {
  Q_OBJECT
  Q_PROPERTY(QString Caption READ Caption WRITE SetCaption)
  Q_PROPERTY(QStringList Comments READ Comments WRITE SetComments)
public:
  explicit TWizardInfoPanel(QWidget *parent = nullptr);

  QString Caption() const { return FCaption; }
  void SetCaption(const QString &caption);
  QStringList Comments() const { return FComments; }
  void SetComments(const QStringList &comments);
  int PageIndex() const { return FPageIndex; }
  void SetPageIndex(int index);
  // The comment shown: the one at the smaller of PageIndex and the last index.
  QString CurrentComment() const;
  QColor ColorStart() const { return FColorStart; }
  void SetColorStart(const QColor &color);
  QColor ColorEnd() const { return FColorEnd; }
  void SetColorEnd(const QColor &color);
  QPixmap Image() const { return FImage; }
  void SetImage(const QPixmap &image);
  QFont CommentsFont() const { return FCommentsFont; }
  void SetCommentsFont(const QFont &font);

  // The 256 colours of the strip: start + (end - start) * i / 254 per channel.
  static QVector<QColor> GradientColors(const QColor &start, const QColor &end);

  QSize sizeHint() const override;
  QSize minimumSizeHint() const override { return QSize(100, sizeHint().height()); }

protected:
  void paintEvent(QPaintEvent *event) override;

private:
  QString FCaption;
  QStringList FComments;
  int FPageIndex = 0;
  QColor FColorStart = QColor(0, 0, 128);
  QColor FColorEnd = Qt::white;
  QPixmap FImage;
  QFont FCommentsFont;
};
