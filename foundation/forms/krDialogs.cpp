/*
 * Shows message boxes and input boxes laid out by hand in units of the dialog font. A message call
 * first builds a model of its buttons, default and cancel choices; the form turns that model into
 * widgets once, in its constructor, so changes to the model must come before. Every dialog then
 * runs through RunModalDialog, whose result is the code of the button pressed. Three process-wide
 * slots let the application hook in before the run, when a dialog is shown and when help is asked
 * for.
 */
#include "foundation/forms/krDialogs.h"

#include "foundation/localization/ControlPackStrings.h"

#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QHash>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMainWindow>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScreen>
#include <QScrollBar>
#include <QSpinBox>
#include <QStyle>

#include <algorithm>
#include <cmath>

namespace {
// One row per button: name becomes the object name, resource and caption feed ResourceStringText,
// and result is what the dialog returns.
struct ButtonInfo {
  const char *name;
  const QString &resource;
  const char *caption;
  int result;
};

// The enum value is the index, so the rows must stand in the order of TMsgDlgBtn. Help and Details
// carry mrNone because clicking them does not close the dialog.
const ButtonInfo &Info(TMsgDlgBtn b) {
  static const ButtonInfo infos[MsgDlgBtnCount] = {
      {"Yes", SMsgDlgYes, "&Yes", mrYes},
      {"No", SMsgDlgNo, "&No", mrNo},
      {"OK", SMsgDlgOK, "OK", mrOk},
      {"Cancel", SMsgDlgCancel, "Cancel", mrCancel},
      {"Abort", SMsgDlgAbort, "A&bort", mrAbort},
      {"Retry", SMsgDlgRetry, "&Repeat", mrRetry},
      {"Ignore", SMsgDlgIgnore, "S&kip", mrIgnore},
      {"All", SMsgDlgAll, "&All", mrAll},
      {"NoToAll", SMsgDlgNoToAll, "No &for all", mrNoToAll},
      {"YesToAll", SMsgDlgYesToAll, "Yes for a&ll", mrYesToAll},
      {"Help", SMsgDlgHelp, "&Help", mrNone},
      {"Details", SMsgDlgDetails, "&Details >>", mrNone},
  };
  return infos[b];
}

// Each slot is a static inside a function, so it exists as soon as anyone uses it, even while
// other globals are still being set up. An unset slot tests false and is skipped.
TDialogShowHandler &showHandler() {
  static TDialogShowHandler h;
  return h;
}
TDialogHelpHandler &helpHandler() {
  static TDialogHelpHandler h;
  return h;
}
TDialogRunHook &runHook() {
  static TDialogRunHook h;
  return h;
}

// The product is formed as a double, so it cannot overflow an int, and the result is rounded: 14 *
// 15 / 8 = 26.25 gives 26. The denominator must not be zero.
int MulDiv(int n, int numerator, int denominator) {
  return static_cast<int>(std::lround(static_cast<double>(n) * numerator / denominator));
}

// The first main window found lends its font, so dialogs match it; without one Qt's message box
// font is used.
QFont DialogFont() {
  for (QWidget *w : QApplication::topLevelWidgets())
    if (qobject_cast<QMainWindow *>(w))
      return w->font();
  return QApplication::font("QMessageBox");
}

// Average letter width and line height. A horizontal dialog unit is a quarter of cx, a vertical
// one an eighth of cy.
struct Metrics {
  int cx = 0;
  int cy = 0;
};

Metrics MeasureFont(const QFont &font) {
  const QFontMetrics fm(font);
  const QString letters = QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz");
  Metrics m;
  // The string has 52 letters: an advance of 364 gives a cx of 7. The lower bound of 1 keeps the
  // layout from collapsing with an odd font.
  m.cx = std::max(1, fm.horizontalAdvance(letters) / 52);
  m.cy = std::max(1, fm.height());
  return m;
}

// Without a screen a size of 800x600 is assumed, so the layout still has limits to work with.
QRect ScreenRect() {
  if (QScreen *screen = QGuiApplication::primaryScreen())
    return screen->geometry();
  return QRect(0, 0, 800, 600);
}

// Caption widths measured once per run, per caption text (a translated
// caption gets its own width instead of the first language's).
QHash<QString, int> &captionWidths() {
  static QHash<QString, int> widths;
  return widths;
}

int CaptionWidth(const QFontMetrics &fm, const QString &caption, bool custom) {
  // The prefix keeps the two kinds apart, because the same caption gets a wider button when it is
  // custom.
  const QString key = (custom ? QStringLiteral("c:") : QStringLiteral("s:")) + caption;
  auto &widths = captionWidths();
  auto it = widths.constFind(key);
  if (it != widths.constEnd())
    return *it;
  QString shown = caption;
  shown.remove(QLatin1Char('&'));
  // The mnemonic mark is not drawn, so it is not measured. A text of 40 pixels needs 48, and as a
  // custom caption an eighth more, 54.
  int w = fm.horizontalAdvance(shown) + 8;
  if (custom)
    w += w / 8;
  widths.insert(key, w);
  return w;
}

// Width of the widest line, with a tab counted as eight spaces and carriage returns ignored. An
// empty text gives 0.
int TabbedWidth(const QFontMetrics &fm, const QString &text) {
  int widest = 0;
  for (const QString &line : text.split(QLatin1Char('\n'))) {
    QString l = line;
    l.remove(QLatin1Char('\r'));
    l.replace(QLatin1Char('\t'), QStringLiteral("        "));
    widest = std::max(widest, fm.horizontalAdvance(l));
  }
  return widest;
}

} // namespace

// The hook gets the finished dialog before it appears; exec() then blocks until the dialog closes
// and returns the code passed to done().
int RunModalDialog(QDialog *dialog) {
  if (const TDialogRunHook &hook = runHook())
    hook(dialog);
  return dialog->exec();
}

// --- texts -----------------------------------------------------------------

QString MsgDlgTitle(TMsgDlgType type) {
  switch (type) {
  case mtWarning:
    return ResourceStringText(SMsgDlgWarning, QStringLiteral("Warning"));
  case mtError:
    return ResourceStringText(SMsgDlgError, QStringLiteral("Error"));
  case mtInformation:
    return ResourceStringText(SMsgDlgInformation, QStringLiteral("Information"));
  case mtConfirmation:
    return ResourceStringText(SMsgDlgConfirm, QStringLiteral("Question"));
  case mtCustom:
    break;
  }
  // Custom messages have no kind to name, so the title is the application's name.
  return QGuiApplication::applicationDisplayName();
}

QString MsgDlgButtonCaption(TMsgDlgBtn button) {
  const ButtonInfo &info = Info(button);
  return ResourceStringText(info.resource, QString::fromLatin1(info.caption));
}

QString MsgDlgButtonName(TMsgDlgBtn button) {
  return QString::fromLatin1(Info(button).name);
}

int MsgDlgButtonResult(TMsgDlgBtn button) {
  return Info(button).result;
}

// --- TMessageFormModel -----------------------------------------------------

TMessageFormModel TMessageFormModel::Standard(const QString &message, TMsgDlgType type,
                                              TMsgDlgButtons buttons, const QString &details,
                                              const QString &checkCaption) {
  // Turns the button mask into a list and picks the default and cancel choices. The form reads
  // only this model and does not see the mask.
  TMessageFormModel m;
  m.DlgType = type;
  m.Title = MsgDlgTitle(type);
  m.HasIcon = type != mtCustom;
  m.Message = message;
  m.Details = details;
  // The details box needs both the button and a text. With the button alone, the box is left out
  // and the button appears disabled.
  m.HasDetails = (buttons & MsgDlgButton(mbDetails)) && !details.isEmpty();
  m.DetailsButtonEnabled = !details.isEmpty();
  m.CheckCaption = checkCaption;
  m.HasCheckBox = !checkCaption.isEmpty();
  // The mask is walked in enum order, so that order decides the sequence on screen, however the
  // caller combined the flags.
  for (int b = 0; b < MsgDlgBtnCount; ++b) {
    if (!(buttons & MsgDlgButton(static_cast<TMsgDlgBtn>(b))))
      continue;
    TMessageFormButton button;
    button.Kind = static_cast<TMsgDlgBtn>(b);
    button.Name = MsgDlgButtonName(button.Kind);
    button.Caption = MsgDlgButtonCaption(button.Kind);
    button.Result = MsgDlgButtonResult(button.Kind);
    m.Buttons.append(button);
  }
  auto indexOfKind = [&m](TMsgDlgBtn kind) {
    for (int i = 0; i < m.Buttons.size(); ++i)
      if (m.Buttons[i].Kind == kind)
        return i;
    return -1;
  };
  // The default is OK, else Yes, else Retry, else none (-1).
  m.DefaultIndex = indexOfKind(mbOK);
  if (m.DefaultIndex < 0)
    m.DefaultIndex = indexOfKind(mbYes);
  if (m.DefaultIndex < 0)
    m.DefaultIndex = indexOfKind(mbRetry);
  // Escape answers Cancel, else No, else OK. A box with only OK therefore has the same button as
  // default and cancel choice, and a Yes/No box answers No.
  m.CancelIndex = indexOfKind(mbCancel);
  if (m.CancelIndex < 0)
    m.CancelIndex = indexOfKind(mbNo);
  if (m.CancelIndex < 0)
    m.CancelIndex = indexOfKind(mbOK);
  return m;
}

// Builds a model from free captions instead of known buttons. Kind is not set for them, so the
// form checks CustomCaptions before it looks at Kind.
TMessageFormModel TMessageFormModel::CustomButtons(const QString &message, TMsgDlgType type,
                                                   const QStringList &captions,
                                                   const QString &checkCaption) {
  TMessageFormModel m;
  m.DlgType = type;
  m.Title = MsgDlgTitle(type);
  m.HasIcon = type != mtCustom;
  m.Message = message;
  m.CheckCaption = checkCaption;
  m.HasCheckBox = !checkCaption.isEmpty();
  m.CustomCaptions = true;
  for (int i = 0; i < captions.size(); ++i) {
    TMessageFormButton button;
    // Names count from 1 but results from 0: the third caption becomes "Button3" and returns
    // mrCustomFirst + 2.
    button.Name = QStringLiteral("Button%1").arg(i + 1);
    button.Caption = captions.at(i);
    button.Result = mrCustomFirst + i;
    m.Buttons.append(button);
  }
  // The second button is the default when there are several; a single one gets no default mark.
  m.DefaultIndex = m.Buttons.size() > 1 ? 1 : -1;
  return m;
}

// Returns the first match or -1. Help and Details share mrNone, so that code finds whichever comes
// first.
int TMessageFormModel::IndexOfResult(int result) const {
  for (int i = 0; i < Buttons.size(); ++i)
    if (Buttons[i].Result == result)
      return i;
  return -1;
}

// A result that no button returns leaves the default as it was.
void TMessageFormModel::SetDefaultResult(int result) {
  const int i = IndexOfResult(result);
  if (i >= 0)
    DefaultIndex = i;
}

// --- TMessageForm ----------------------------------------------------------

TMessageForm::TMessageForm(const TMessageFormModel &model, QWidget *parent)
    : QDialog(parent), FModel(model) {
  Build();
}

// Computes all sizes first, from the text outwards to the window, and then creates the widgets at
// fixed positions, without Qt layouts. The font must be set before anything is measured.
void TMessageForm::Build() {
  setFont(DialogFont());
  setLayoutDirection(QGuiApplication::layoutDirection());
  setWindowTitle(FModel.Title);
  setModal(true);

  const QFontMetrics fm(font());
  const Metrics m = MeasureFont(font());
  const QRect screen = ScreenRect();
  const int halfScreen = screen.width() / 2;
  // Margins and gaps are given in dialog units. With cx 7 and cy 15 the margins are 14 and 15
  // pixels, the gaps 18 and 19, and a button is 26 high.
  const int hMargin = MulDiv(8, m.cx, 4);
  const int vMargin = MulDiv(8, m.cy, 8);
  const int hSpacing = MulDiv(10, m.cx, 4);
  const int vSpacing = MulDiv(10, m.cy, 8);
  const int buttonHeight = MulDiv(14, m.cy, 8);
  const int buttonSpacing = MulDiv(8, m.cx, 4);

  // All buttons share one width, that of the widest caption but at least 55 units, 96 pixels with
  // cx 7.
  int buttonWidth = MulDiv(55, m.cx, 4);
  for (const TMessageFormButton &b : FModel.Buttons)
    buttonWidth = std::max(buttonWidth, CaptionWidth(fm, b.Caption, FModel.CustomCaptions));

  // The text block: wrapped at half the screen only when a line is wider.
  const QRect wrapped =
      fm.boundingRect(QRect(0, 0, halfScreen, 0), Qt::TextWordWrap, FModel.Message);
  // Measures the lines as they stand, to tell whether any of them needs wrapping.
  int widest = 0;
  for (const QString &line : FModel.Message.split(QLatin1Char('\n')))
    widest = std::max(widest, fm.horizontalAdvance(QString(line).remove(QLatin1Char('\r'))));
  FWrap = widest > halfScreen;
  int textWidth = (FWrap ? wrapped.width() : widest) + 4;
  // The wrapped height also serves unwrapped text: if no line is wider than half the screen,
  // wrapping there breaks none.
  const int textHeight = wrapped.height() + 4;
  // A long check box caption may widen the text block, but only up to half the screen; the 18
  // pixels leave room for the box itself.
  if (FModel.HasCheckBox)
    textWidth =
        std::max(textWidth, std::min(TabbedWidth(fm, FModel.CheckCaption) + 18, halfScreen));
  // Details widen the dialog to a quarter of the screen at most, since the memo wraps its lines.
  if (FModel.HasDetails)
    textWidth =
        std::max(textWidth, std::min(TabbedWidth(fm, FModel.Details) + 18, screen.width() / 4));

  int iconTextWidth = textWidth;
  int iconTextHeight = textHeight;
  if (FModel.HasIcon) {
    // The icon takes 32 pixels plus a gap: a text of 200 with a gap of 18 gives 250.
    iconTextWidth = textWidth + 32 + hSpacing;
    iconTextHeight = std::max(textHeight, 32);
  }
  const int count = static_cast<int>(FModel.Buttons.size());
  // Three buttons of 96 with gaps of 14 make 316. That exceeds the 250 of icon and text, so with
  // margins of 14 the window becomes 344 wide.
  const int rowWidth = count > 0 ? count * buttonWidth + (count - 1) * buttonSpacing : 0;
  const int clientWidth = std::max(iconTextWidth, rowWidth) + 2 * hMargin;

  ALabel = new QLabel(this);
  ALabel->setObjectName(QStringLiteral("Message"));
  // Plain text keeps Qt from reading markup in the message, so angle brackets show as typed.
  ALabel->setTextFormat(Qt::PlainText);
  ALabel->setText(FModel.Message);
  ALabel->setWordWrap(FWrap);
  int labelLeft = iconTextWidth - textWidth + hMargin;
  if (layoutDirection() == Qt::RightToLeft)
    labelLeft = clientWidth - labelLeft - textWidth;
  ALabel->setGeometry(labelLeft, vMargin, textWidth, textHeight);

  int contentHeight = iconTextHeight;
  if (FModel.HasCheckBox) {
    FCheckBox = new QCheckBox(FModel.CheckCaption, this);
    FCheckBox->setObjectName(QStringLiteral("chBox"));
    // Counted from the top margin, like contentHeight. A text of 34 with a gap of 19 puts the box
    // at 58, and its 21 pixels end at 79.
    const int checkTop = textHeight + vSpacing + 5;
    FCheckBox->setGeometry(labelLeft, vMargin + checkTop, textWidth, 21);
    // The buttons start below the check box, not on its lower part.
    contentHeight = std::max(iconTextHeight, checkTop + 21);
  }
  // From the top: margin, content, gap, buttons, margin. A content of 79 gives 79 + 26 + 19 + 30 =
  // 154.
  const int clientHeight = contentHeight + buttonHeight + vSpacing + 2 * vMargin;

  if (FModel.HasDetails) {
    FMemo = new QPlainTextEdit(this);
    FMemo->setObjectName(QStringLiteral("Memo"));
    FMemo->setReadOnly(true);
    FMemo->setLineWrapMode(QPlainTextEdit::WidgetWidth);
    FMemo->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    FMemo->setPlainText(FModel.Details);
    const QRect detailsRect = fm.boundingRect(QRect(0, 0, clientWidth - 2 * hMargin, 0),
                                              Qt::TextWordWrap, FModel.Details);
    const int scrollBarHeight = style()->pixelMetric(QStyle::PM_ScrollBarExtent);
    const int memoHeight =
        std::min(detailsRect.height(), screen.height() / 4) + 2 * scrollBarHeight;
    // The memo starts exactly at the bottom edge of the window, so it stays out of sight until
    // ToggleDetails makes the window taller.
    FMemo->setGeometry(hMargin, clientHeight, clientWidth - 2 * hMargin, memoHeight);
    // The amount by which the window grows and shrinks, including a margin below the memo.
    FMemoHeight = memoHeight + vMargin;
  }

  if (FModel.HasIcon) {
    auto *image = new QLabel(this);
    image->setObjectName(QStringLiteral("Image"));
    QStyle::StandardPixmap icon = QStyle::SP_MessageBoxInformation;
    switch (FModel.DlgType) {
    case mtWarning:
      icon = QStyle::SP_MessageBoxWarning;
      break;
    case mtError:
      icon = QStyle::SP_MessageBoxCritical;
      break;
    case mtConfirmation:
      icon = QStyle::SP_MessageBoxQuestion;
      break;
    // Information keeps the icon chosen above.
    default:
      break;
    }
    image->setPixmap(style()->standardIcon(icon).pixmap(32, 32));
    image->setGeometry(hMargin, vMargin, 32, 32);
  }

  // For a content of 79 the row starts at 79 + 15 + 19 = 113 and ends at 139, one margin above the
  // bottom edge.
  const int buttonTop = contentHeight + vMargin + vSpacing;
  int left = (clientWidth - rowWidth) / 2;
  for (int i = 0; i < count; ++i) {
    const TMessageFormButton &b = FModel.Buttons[i];
    auto *button = new QPushButton(b.Caption, this);
    button->setObjectName(b.Name);
    button->setGeometry(left, buttonTop, buttonWidth, buttonHeight);
    left += buttonWidth + buttonSpacing;
    FButtons.append(button);
    // Details and Help act without closing the dialog; every other button ends it with its result.
    if (!FModel.CustomCaptions && b.Kind == mbDetails) {
      button->setEnabled(FModel.DetailsButtonEnabled);
      connect(button, &QPushButton::clicked, this, &TMessageForm::ToggleDetails);
    } else if (!FModel.CustomCaptions && b.Kind == mbHelp) {
      connect(button, &QPushButton::clicked, this, [this] {
        // The handler, context and file are read at the click, which is why callers can set
        // HelpContext and HelpFile after the form is built.
        if (const TDialogHelpHandler &handler = helpHandler())
          handler(HelpContext, HelpFile);
      });
    } else {
      const int result = b.Result;
      connect(button, &QPushButton::clicked, this, [this, result] { done(result); });
    }
  }
  for (int i = 0; i < count; ++i) {
    // In a dialog Qt makes push buttons auto-default, so the focused one would take over Enter.
    // Turning that off keeps the choice with DefaultIndex.
    FButtons[i]->setAutoDefault(false);
    FButtons[i]->setDefault(i == FModel.DefaultIndex);
  }
  if (QPushButton *def = DefaultButton())
    def->setFocus();
  if (FModel.CancelIndex >= 0)
    FCancelButton = FButtons[FModel.CancelIndex];

  // The size is fixed without the memo, and the window is centred on the whole primary screen.
  // RunMessageForm may move it afterwards.
  setFixedSize(clientWidth, clientHeight);
  move(screen.x() + screen.width() / 2 - clientWidth / 2,
       screen.y() + screen.height() / 2 - clientHeight / 2);
}

QPushButton *TMessageForm::DefaultButton() const {
  // value() returns a null pointer for an index out of range, so a DefaultIndex of -1 needs no
  // test of its own.
  return FButtons.value(FModel.DefaultIndex);
}

// Grows or shrinks the window by FMemoHeight; the memo itself neither moves nor hides. Does
// nothing without a details box. It also works before the dialog is shown, which is how details
// start expanded.
void TMessageForm::ToggleDetails() {
  if (!FMemo)
    return;
  if (FDetailed)
    setFixedSize(width(), height() - FMemoHeight);
  else
    setFixedSize(width(), height() + FMemoHeight);
  FDetailed = !FDetailed;
  // The button's arrows point where the next click takes the details.
  if (auto *button = findChild<QPushButton *>(QStringLiteral("Details"))) {
    // A caption without arrows, perhaps a translated one, stays as it is.
    QString caption = button->text();
    if (FDetailed)
      caption.replace(QLatin1String(">>"), QLatin1String("<<"));
    else
      caption.replace(QLatin1String("<<"), QLatin1String(">>"));
    button->setText(caption);
  }
}

void TMessageForm::keyPressEvent(QKeyEvent *event) {
  // Handled here because QDialog would reject on Escape and return a code that belongs to no
  // button. The click runs the same path as the mouse.
  if (event->key() == Qt::Key_Escape && event->modifiers() == Qt::NoModifier) {
    // Escape answers with the cancel choice; without one it does nothing.
    if (FCancelButton)
      FCancelButton->click();
    event->accept();
    return;
  }
  QDialog::keyPressEvent(event);
}

// Runs each time the form is shown, after Qt's own handling, so the handler meets a form with its
// final size.
void TMessageForm::showEvent(QShowEvent *event) {
  QDialog::showEvent(event);
  if (const TDialogShowHandler &handler = showHandler())
    handler(this);
}

// --- slots -----------------------------------------------------------------

void SetDialogShowHandler(TDialogShowHandler handler) {
  // Replaces the handler set before; an empty one switches the call off.
  showHandler() = std::move(handler);
}

// Returned by value, so a caller can keep the old handler and put it back later.
TDialogShowHandler GetDialogShowHandler() {
  return showHandler();
}

void SetDialogHelpHandler(TDialogHelpHandler handler) {
  helpHandler() = std::move(handler);
}

// There is one hook for message and input dialogs alike, since both run through RunModalDialog.
void SetDialogRunHook(TDialogRunHook hook) {
  runHook() = std::move(hook);
}

// --- the routine family ----------------------------------------------------

namespace {
// A negative coordinate keeps the centred position on that axis: x = -1 and y = 100 moves the form
// only vertically.
int RunMessageForm(TMessageForm &form, int x, int y) {
  if (x >= 0 || y >= 0)
    form.move(x >= 0 ? x : form.x(), y >= 0 ? y : form.y());
  return RunModalDialog(&form);
}

// Adds the Details button only when there is a text for it, so the simple routines never show a
// disabled one.
TMsgDlgButtons WithDetails(TMsgDlgButtons buttons, const QString &details) {
  return details.isEmpty() ? buttons : buttons | MsgDlgButton(mbDetails);
}
} // namespace

// The general form behind most of the routines below. The form lives on the stack for the length
// of the call, and its fields must be set before it runs.
int MessageDlgPosHelpEx(const QString &msg, TMsgDlgType type, TMsgDlgButtons buttons,
                        int helpContext, int x, int y, const QString &helpFileName,
                        const QString &details, bool expandDetails) {
  TMessageForm form(TMessageFormModel::Standard(msg, type, buttons, details));
  form.HelpContext = helpContext;
  form.HelpFile = helpFileName;
  // The memo exists only if the mask has the Details button and the text is not empty; otherwise
  // there is nothing to expand.
  if (expandDetails && form.Memo())
    form.ToggleDetails();
  return RunMessageForm(form, x, y);
}

int MessageDlgEx(const QString &msg, TMsgDlgType type, TMsgDlgButtons buttons, int helpContext,
                 const QString &details, bool expandDetails) {
  return MessageDlgPosHelpEx(msg, type, buttons, helpContext, -1, -1, QString(), details,
                             expandDetails);
}

int MessageDlgPosEx(const QString &msg, TMsgDlgType type, TMsgDlgButtons buttons, int helpContext,
                    int x, int y, const QString &details) {
  return MessageDlgPosHelpEx(msg, type, buttons, helpContext, x, y, QString(), details, false);
}

// The custom type gives a box without an icon, titled with the application's name. The result is
// dropped, as OK is the only answer.
void ShowMessagePosEx(const QString &msg, int x, int y, const QString &details) {
  MessageDlgPosEx(msg, mtCustom, WithDetails(mbOKButton, details), 0, x, y, details);
}

void ShowMessageEx(const QString &msg, const QString &details) {
  ShowMessagePosEx(msg, -1, -1, details);
}

void ShowErrorMessage(const QString &msg, const QString &details, bool expandDetails) {
  // Override cursors stack, so all of them are removed; otherwise a wait cursor would stay over
  // the dialog. They are not put back afterwards.
  while (QApplication::overrideCursor())
    QApplication::restoreOverrideCursor();
  QApplication::beep();
  MessageDlgEx(msg, mtError, WithDetails(mbOKButton, details), 0, details, expandDetails);
}

void ShowInfoMessage(const QString &msg, const QString &details) {
  QApplication::beep();
  MessageDlgEx(msg, mtInformation, WithDetails(mbOKButton, details), 0, details);
}

void ShowWarningMessage(const QString &msg, const QString &details) {
  QApplication::beep();
  MessageDlgEx(msg, mtWarning, WithDetails(mbOKButton, details), 0, details);
}

// Yes is the default and Escape answers No. Any result other than mrYes counts as no.
bool ConfirmYesNo(const QString &msg) {
  QApplication::beep();
  return MessageDlgEx(msg, mtConfirmation, mbYesNo, 0) == mrYes;
}

// Only the default button differs from ConfirmYesNo; Escape still answers No.
bool ConfirmYesNoDefault(const QString &msg, bool yesIsDefault) {
  QApplication::beep();
  return MessageDlgDefault(msg, mtConfirmation, mbYesNo, 0, yesIsDefault ? mrYes : mrNo) == mrYes;
}

// Returns the button's code itself, so callers can tell No from Cancel.
int ConfirmYesNoCancel(const QString &msg) {
  QApplication::beep();
  return MessageDlgEx(msg, mtConfirmation, mbYesNoCancel, 0);
}

bool ConfirmOkCancel(const QString &msg) {
  QApplication::beep();
  return MessageDlgEx(msg, mtConfirmation, mbOKCancel, 0) == mrOk;
}

// The warning flag changes title and icon, not the buttons or the meaning of the result.
bool ConfirmOkCancelDefault(const QString &msg, bool okIsDefault, bool showAsWarning) {
  QApplication::beep();
  return MessageDlgDefault(msg, showAsWarning ? mtWarning : mtConfirmation, mbOKCancel, 0,
                           okIsDefault ? mrOk : mrCancel) == mrOk;
}

int MessageDlgDefault(const QString &msg, TMsgDlgType type, TMsgDlgButtons buttons, int helpContext,
                      int defaultResult) {
  // The default is changed in the model before the form exists, because the form reads it only
  // while building.
  TMessageFormModel model = TMessageFormModel::Standard(msg, type, buttons);
  model.SetDefaultResult(defaultResult);
  TMessageForm form(model);
  form.HelpContext = helpContext;
  return RunMessageForm(form, -1, -1);
}

// The check state goes in and comes back whichever button is pressed, Cancel included. With an
// empty caption there is no box, and checked keeps its value.
int MessageDlgCheck(const QString &msg, TMsgDlgType type, TMsgDlgButtons buttons,
                    const QString &details, const QString &checkCaption, bool &checked,
                    int helpContext) {
  TMessageForm form(TMessageFormModel::Standard(msg, type, buttons, details, checkCaption));
  form.HelpContext = helpContext;
  if (form.CheckBox())
    form.CheckBox()->setChecked(checked);
  const int result = RunMessageForm(form, -1, -1);
  if (form.CheckBox())
    checked = form.CheckBox()->isChecked();
  return result;
}

// The result minus mrCustomFirst is the index of the caption chosen.
int MessageDlgCustomButtons(const QString &msg, TMsgDlgType type, const QStringList &captions) {
  TMessageForm form(TMessageFormModel::CustomButtons(msg, type, captions));
  return RunMessageForm(form, -1, -1);
}

// Follows the same rule for checked as MessageDlgCheck: without a caption it stays untouched.
int MessageDlgCustomButtonsCheck(const QString &msg, TMsgDlgType type, const QStringList &captions,
                                 bool &checked, const QString &checkCaption) {
  TMessageForm form(TMessageFormModel::CustomButtons(msg, type, captions, checkCaption));
  if (form.CheckBox())
    form.CheckBox()->setChecked(checked);
  const int result = RunMessageForm(form, -1, -1);
  if (form.CheckBox())
    checked = form.CheckBox()->isChecked();
  return result;
}

// --- input dialog ----------------------------------------------------------

TInputQueryForm::TInputQueryForm(const QString &caption, const QString &prompt, TKind kind,
                                 QChar passwordChar, const QString &text, int number,
                                 QWidget *parent)
    : QDialog(parent), FKind(kind) {
  // Places everything at fixed positions in dialog units, as the message form does. The prompt
  // decides the width, and the edit and buttons follow from it.
  setFont(DialogFont());
  setWindowTitle(caption);
  setModal(true);
  const QFontMetrics fm(font());
  const Metrics m = MeasureFont(font());
  const QRect screen = ScreenRect();
  const int halfScreen = screen.width() / 2;
  int clientWidth = MulDiv(180, m.cx, 4);
  // Kept so the later change in width can be passed on to the edit and the buttons.
  const int baseWidth = clientWidth;

  FPrompt = new QLabel(this);
  FPrompt->setObjectName(QStringLiteral("Prompt"));
  FPrompt->setTextFormat(Qt::PlainText);
  FPrompt->setText(prompt);
  const QPoint promptPos(MulDiv(4, m.cx, 4), MulDiv(4, m.cy, 8));
  const int promptWidth = fm.horizontalAdvance(prompt);
  int wrappedBottom = -1;
  // A prompt as wide as half the screen, or one with a carriage return, is wrapped and sets the
  // window width itself. Any other stays on one line and only widens the window when it does not
  // fit.
  if (promptWidth >= halfScreen || prompt.contains(QLatin1Char('\r'))) {
    FPrompt->setWordWrap(true);
    QRect r = fm.boundingRect(QRect(0, 0, halfScreen, 0), Qt::TextWordWrap, prompt);
    r = r.adjusted(10, 5, 5, 10); // moved 10 right and 5 down; right edge 5 left of that
    FPrompt->setGeometry(r);
    clientWidth = r.right() + 5;
    wrappedBottom = r.bottom();
  } else {
    if (promptWidth > clientWidth)
      clientWidth = promptWidth + 10;
    FPrompt->setGeometry(promptPos.x(), promptPos.y(), std::max(promptWidth, 1), fm.height());
  }
  // May be negative: a narrow wrapped prompt makes the window smaller than its base width, and the
  // edit shrinks with it.
  const int growth = clientWidth - baseWidth;

  // The variable stays -1 for a one-line prompt, which selects the fixed positions here and for
  // the buttons.
  const int editTop = wrappedBottom >= 0 ? wrappedBottom + 10 : MulDiv(15, m.cy, 8);
  const int editWidth = MulDiv(172, m.cx, 4) + growth;
  if (kind == ikInteger) {
    auto *spin = new QSpinBox(this);
    // The range must come before the value, since a spin box starts with 0 to 99 and would clamp
    // the number.
    spin->setRange(std::numeric_limits<int>::min(), std::numeric_limits<int>::max());
    spin->setValue(number);
    spin->selectAll();
    FEdit = spin;
  } else {
    auto *edit = new QLineEdit(this);
    // A start text longer than 255 characters is cut when it is set.
    edit->setMaxLength(255);
    edit->setText(text);
    // The character only switches masking on; what is drawn instead of the text is up to the
    // style.
    if (!passwordChar.isNull())
      edit->setEchoMode(QLineEdit::Password);
    edit->selectAll();
    FEdit = edit;
  }
  FEdit->setObjectName(QStringLiteral("Edit"));
  FEdit->setGeometry(FPrompt->x(), editTop, editWidth, FEdit->sizeHint().height());

  const int buttonTop =
      wrappedBottom >= 0 ? FEdit->height() + wrappedBottom + 20 : MulDiv(37, m.cy, 8);
  const int buttonWidth = MulDiv(50, m.cx, 4);
  const int buttonHeight = MulDiv(14, m.cy, 8);
  // Half the growth keeps the pair centred. At base width OK starts at unit 38 and Cancel ends at
  // 142 of 180, leaving 38 on both sides.
  const int shift = static_cast<int>(std::lround(growth / 2.0));
  auto *ok = new QPushButton(ResourceStringText(SMsgDlgOK, QStringLiteral("OK")), this);
  ok->setObjectName(QStringLiteral("OK"));
  ok->setGeometry(MulDiv(38, m.cx, 4) + shift, buttonTop, buttonWidth, buttonHeight);
  // Enter in the edit presses OK, and Cancel is kept from taking over that role when it has the
  // focus.
  ok->setDefault(true);
  connect(ok, &QPushButton::clicked, this, [this] { done(mrOk); });
  auto *cancel = new QPushButton(ResourceStringText(SMsgDlgCancel, QStringLiteral("Cancel")), this);
  cancel->setObjectName(QStringLiteral("Cancel"));
  cancel->setGeometry(MulDiv(92, m.cx, 4) + shift, buttonTop, buttonWidth, buttonHeight);
  cancel->setAutoDefault(false);
  connect(cancel, &QPushButton::clicked, this, [this] { done(mrCancel); });

  setFixedSize(clientWidth, buttonTop + buttonHeight + 10);
  // width() and height() are right only after the size has been fixed, so the move comes second.
  move(screen.x() + screen.width() / 2 - width() / 2,
       screen.y() + screen.height() / 2 - height() / 2);
  FEdit->setFocus();
}

// Empty for the integer kind, just as Number() gives 0 for the text kind.
QString TInputQueryForm::Text() const {
  if (auto *edit = qobject_cast<QLineEdit *>(FEdit))
    return edit->text();
  return QString();
}

int TInputQueryForm::Number() const {
  if (auto *spin = qobject_cast<QSpinBox *>(FEdit))
    return spin->value();
  return 0;
}

// Calls the same show handler as the message form, so that handler must cope with both kinds of
// dialog.
void TInputQueryForm::showEvent(QShowEvent *event) {
  QDialog::showEvent(event);
  if (const TDialogShowHandler &handler = showHandler())
    handler(this);
}

// The value is changed only on OK; after any other way of closing it keeps what the caller passed
// in.
bool InputQueryStr(const QString &caption, const QString &prompt, QString &value,
                   QChar passwordChar) {
  TInputQueryForm form(caption, prompt, TInputQueryForm::ikText, passwordChar, value, 0);
  if (RunModalDialog(&form) != mrOk)
    return false;
  value = form.Text();
  return true;
}

bool InputQueryInt(const QString &caption, const QString &prompt, int &value) {
  TInputQueryForm form(caption, prompt, TInputQueryForm::ikInteger, QChar(), QString(), value);
  if (RunModalDialog(&form) != mrOk)
    return false;
  value = form.Number();
  return true;
}

// Cancelling returns the default value, so the caller cannot tell it from an unchanged text that
// was confirmed.
QString InputBoxStr(const QString &caption, const QString &prompt, const QString &defaultValue,
                    QChar passwordChar) {
  QString value = defaultValue;
  return InputQueryStr(caption, prompt, value, passwordChar) ? value : defaultValue;
}
