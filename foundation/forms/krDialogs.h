#pragma once

#include <QDialog>
#include <QList>
#include <QString>
#include <QStringList>

#include <functional>

class QCheckBox;
class QLabel;
class QPlainTextEdit;
class QPushButton;

// The program's message dialog: an icon, the word-wrapped message, a row of
// buttons, optionally a check box under the text and a details area that the
// "Details" button opens; and a small input dialog for one text or integer.
// All routines are modal and return once the dialog has closed.

enum TMsgDlgType { mtWarning, mtError, mtInformation, mtConfirmation, mtCustom };

// The buttons in their fixed display order.
enum TMsgDlgBtn {
  mbYes,
  mbNo,
  mbOK,
  mbCancel,
  mbAbort,
  mbRetry,
  mbIgnore,
  mbAll,
  mbNoToAll,
  mbYesToAll,
  mbHelp,
  mbDetails
};
constexpr int MsgDlgBtnCount = 12;

// A set of buttons, one bit per kind (mbYes = bit 0 ... mbDetails = bit 11).
using TMsgDlgButtons = quint16;
constexpr TMsgDlgButtons MsgDlgButton(TMsgDlgBtn b) {
  return TMsgDlgButtons(1u << b);
}
constexpr TMsgDlgButtons mbOKButton = MsgDlgButton(mbOK);
constexpr TMsgDlgButtons mbYesNo = MsgDlgButton(mbYes) | MsgDlgButton(mbNo);
constexpr TMsgDlgButtons mbYesNoCancel = mbYesNo | MsgDlgButton(mbCancel);
constexpr TMsgDlgButtons mbOKCancel = MsgDlgButton(mbOK) | MsgDlgButton(mbCancel);
constexpr TMsgDlgButtons mbAbortRetryIgnore =
    MsgDlgButton(mbAbort) | MsgDlgButton(mbRetry) | MsgDlgButton(mbIgnore);

// Modal results.
constexpr int mrNone = 0;
constexpr int mrOk = 1;
constexpr int mrCancel = 2;
constexpr int mrAbort = 3;
constexpr int mrRetry = 4;
constexpr int mrIgnore = 5;
constexpr int mrYes = 6;
constexpr int mrNo = 7;
constexpr int mrAll = 12;
constexpr int mrNoToAll = 13;
constexpr int mrYesToAll = 14;
// Result of the first custom caption; the next ones count up from it.
constexpr int mrCustomFirst = 101;

// What a message dialog shows, decided without any widget: title, icon,
// buttons with their names, captions and results, the default and the
// cancel choice, whether the details area and the check box exist.
struct TMessageFormButton {
  QString Name;
  QString Caption;
  int Result = mrNone;
  TMsgDlgBtn Kind = mbOK; // standard buttons only
};

struct TMessageFormModel {
  TMsgDlgType DlgType = mtCustom;
  QString Title;
  bool HasIcon = false;
  QString Message;
  QString Details;
  bool HasDetails = false; // the details kind is in the set and a details text is given
  bool DetailsButtonEnabled = false;
  QString CheckCaption;
  bool HasCheckBox = false;
  QList<TMessageFormButton> Buttons;
  int DefaultIndex = -1; // index into Buttons, -1 for none
  int CancelIndex = -1;
  bool CustomCaptions = false;

  // The standard dialog: kinds in the fixed order, captions from the
  // replacement table (built-in captions when none are registered).
  static TMessageFormModel Standard(const QString &message, TMsgDlgType type,
                                    TMsgDlgButtons buttons, const QString &details = QString(),
                                    const QString &checkCaption = QString());
  // One button per caption with results 101, 102, ...; the second is the default.
  static TMessageFormModel CustomButtons(const QString &message, TMsgDlgType type,
                                         const QStringList &captions,
                                         const QString &checkCaption = QString());

  // Makes the button with this result the default one (no change when none has it).
  void SetDefaultResult(int result);
  int IndexOfResult(int result) const;
  int DefaultResult() const { return DefaultIndex < 0 ? mrNone : Buttons[DefaultIndex].Result; }
  int CancelResult() const { return CancelIndex < 0 ? mrNone : Buttons[CancelIndex].Result; }
};

// Title and caption of one kind as the dialog shows them now.
QString MsgDlgTitle(TMsgDlgType type);
QString MsgDlgButtonCaption(TMsgDlgBtn button);
QString MsgDlgButtonName(TMsgDlgBtn button);
int MsgDlgButtonResult(TMsgDlgBtn button);

// The message dialog built from a model.
class TMessageForm : public QDialog {
  Q_OBJECT
public:
  explicit TMessageForm(const TMessageFormModel &model, QWidget *parent = nullptr);

  const TMessageFormModel &Model() const { return FModel; }
  QLabel *MessageLabel() const { return ALabel; }
  QPushButton *Button(int index) const { return FButtons.value(index); }
  QPushButton *DefaultButton() const;
  QPushButton *CancelButton() const { return FCancelButton; }
  QCheckBox *CheckBox() const { return FCheckBox; }
  QPlainTextEdit *Memo() const { return FMemo; }
  bool Detailed() const { return FDetailed; }
  bool Wrap() const { return FWrap; }
  int MemoHeight() const { return FMemoHeight; }
  // Opens or closes the details area, growing or shrinking the dialog.
  void ToggleDetails();

  int HelpContext = 0;
  QString HelpFile;

protected:
  void keyPressEvent(QKeyEvent *event) override;
  void showEvent(QShowEvent *event) override;

public:
  // The close box answers "cancel".
  void reject() override { done(mrCancel); }

private:
  void Build();

  TMessageFormModel FModel;
  QLabel *ALabel = nullptr;
  bool FDetailed = false;
  int FMemoHeight = 0;
  bool FWrap = false;
  QList<QPushButton *> FButtons;
  QPushButton *FCancelButton = nullptr;
  QCheckBox *FCheckBox = nullptr;
  QPlainTextEdit *FMemo = nullptr;
};

// The process-wide dialog-show handler: every dialog built here calls it when
// it is shown (the application applies its appearance there).
using TDialogShowHandler = std::function<void(QWidget *dialog)>;
void SetDialogShowHandler(TDialogShowHandler handler);
TDialogShowHandler GetDialogShowHandler();

// Asked by the Help button with the dialog's help context and help file.
using TDialogHelpHandler = std::function<void(int helpContext, const QString &helpFile)>;
void SetDialogHelpHandler(TDialogHelpHandler handler);

// Called with every dialog right before it runs modally; lets tests and
// scripted runs answer it. Empty in normal runs.
using TDialogRunHook = std::function<void(QDialog *dialog)>;
void SetDialogRunHook(TDialogRunHook hook);
// Runs a dialog modally, through the run hook when one is set; the dialog's
// result. Every modal dialog of the program's own controls goes through it.
int RunModalDialog(QDialog *dialog);

// --- The routine family ------------------------------------------------------

int MessageDlgPosHelpEx(const QString &msg, TMsgDlgType type, TMsgDlgButtons buttons,
                        int helpContext, int x, int y, const QString &helpFileName,
                        const QString &details, bool expandDetails);
int MessageDlgEx(const QString &msg, TMsgDlgType type, TMsgDlgButtons buttons, int helpContext,
                 const QString &details = QString(), bool expandDetails = false);
int MessageDlgPosEx(const QString &msg, TMsgDlgType type, TMsgDlgButtons buttons, int helpContext,
                    int x, int y, const QString &details = QString());
void ShowMessagePosEx(const QString &msg, int x, int y, const QString &details = QString());
void ShowMessageEx(const QString &msg, const QString &details = QString());
void ShowErrorMessage(const QString &msg, const QString &details = QString(),
                      bool expandDetails = false);
void ShowInfoMessage(const QString &msg, const QString &details = QString());
void ShowWarningMessage(const QString &msg, const QString &details = QString());
bool ConfirmYesNo(const QString &msg);
bool ConfirmYesNoDefault(const QString &msg, bool yesIsDefault);
int ConfirmYesNoCancel(const QString &msg);
bool ConfirmOkCancel(const QString &msg);
bool ConfirmOkCancelDefault(const QString &msg, bool okIsDefault, bool showAsWarning);
int MessageDlgDefault(const QString &msg, TMsgDlgType type, TMsgDlgButtons buttons, int helpContext,
                      int defaultResult);
int MessageDlgCheck(const QString &msg, TMsgDlgType type, TMsgDlgButtons buttons,
                    const QString &details, const QString &checkCaption, bool &checked,
                    int helpContext = 0);
int MessageDlgCustomButtons(const QString &msg, TMsgDlgType type, const QStringList &captions);
int MessageDlgCustomButtonsCheck(const QString &msg, TMsgDlgType type, const QStringList &captions,
                                 bool &checked, const QString &checkCaption);

// Input of one value. A non-zero password character hides the typed text.
bool InputQueryStr(const QString &caption, const QString &prompt, QString &value,
                   QChar passwordChar = QChar());
bool InputQueryInt(const QString &caption, const QString &prompt, int &value);
QString InputBoxStr(const QString &caption, const QString &prompt, const QString &defaultValue,
                    QChar passwordChar = QChar());

// The input dialog itself (the routines above build one).
class TInputQueryForm : public QDialog {
  Q_OBJECT
public:
  enum TKind { ikText, ikInteger };
  TInputQueryForm(const QString &caption, const QString &prompt, TKind kind, QChar passwordChar,
                  const QString &text, int number, QWidget *parent = nullptr);

  QLabel *Prompt() const { return FPrompt; }
  QWidget *Edit() const { return FEdit; }
  QString Text() const;
  int Number() const;

  void reject() override { done(mrCancel); }

protected:
  void showEvent(QShowEvent *event) override;

private:
  TKind FKind;
  QLabel *FPrompt = nullptr;
  QWidget *FEdit = nullptr;
};
