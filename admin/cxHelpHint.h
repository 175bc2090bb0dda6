#pragma once

// A 16 by 16 question mark beside an option: a click opens a balloon below
// it with a bold header, the help text and a link that asks for the help
// topic. Balloons close after their time, on any mouse-button release in
// the program and when a window of the program stops being the active one.

#include <QFrame>
#include <QPointer>
#include <QWidget>

#include <functional>

class QLabel;
class QTimer;
class TcxHelpHint;

enum TGetCaptionType { gctOptionControl, gctOptionCaption };
enum TGetMaxStringLenType { gmlAutomatically, gmlByMaxHintStringLen };

struct TcxHelpHintProperties {
  QString HelpText = QStringLiteral("<This is HelpText>");
  int ShowTime = 0; // milliseconds; 0: until closed otherwise
  QString ClickText = QStringLiteral("Click for more information");
  int MaxHintStringLen = 40;
  QPointer<QWidget> OptionControl;
  QString Header;
  TGetCaptionType CaptionType = gctOptionControl;
  TGetMaxStringLenType GetMaxStringLenType = gmlAutomatically;
};

class TcxHelpHintWindow : public QFrame {
  Q_OBJECT
public:
  explicit TcxHelpHintWindow(TcxHelpHint *owner);
  // Opens with its right edge at x and its top at y (screen positions).
  void ShowHint(int x, int y, int maxWidth, const QString &text, const QString &caption);
  void HideHint();
  bool HintShowed() const { return FHintShowed; }
  QLabel *Caption() const { return FCaption; }
  QLabel *Text() const { return FText; }
  QLabel *Link() const { return FLink; }
  QTimer *HintTimer() const { return FHintTimer; }
  // What a release of the mouse at that point of the window does.
  void ReleasedAt(const QPoint &pos);

protected:
  void mouseMoveEvent(QMouseEvent *event) override;

private:
  TcxHelpHint *FOwner;
  QTimer *FHintTimer;
  QLabel *FCaption, *FText, *FLink;
  QFrame *FDelimiter;
  bool FHintShowed = false;
  bool FCursorInLinkRect = false;
};

class TcxHelpHint : public QWidget {
  Q_OBJECT
public:
  explicit TcxHelpHint(QWidget *parent = nullptr);
  ~TcxHelpHint() override;

  TcxHelpHintProperties &HintProperties() { return FProperties; }
  void SetHintProperties(const TcxHelpHintProperties &value);
  int HelpContext() const { return FHelpContext; }
  void SetHelpContext(int value) { FHelpContext = value; }
  TcxHelpHintWindow *HintWindow() const { return FHintWnd; }
  // The header the balloon shows.
  QString HintCaption() const;
  // Shows the balloon as a click does.
  void Click();
  std::function<void(QObject *sender, int helpContext)> OnShowHelpContext;

  // Hides every balloon that is showing.
  static void CloseAllHints();

protected:
  void paintEvent(QPaintEvent *event) override;
  void mouseReleaseEvent(QMouseEvent *event) override;
  void enterEvent(QEnterEvent *event) override;
  void leaveEvent(QEvent *event) override;

private:
  TcxHelpHintProperties FProperties;
  TcxHelpHintWindow *FHintWnd;
  int FHelpContext = 0;
  bool FActivePicture = false;
};
