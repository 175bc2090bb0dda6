/*
 * Shows SQL read-only in a dialog, and in a derived dialog the failed statement of a file run with
 * its message and position. The base stacks a hidden top panel, the editor frame and an OK button;
 * the derived class fills the panel and shows it. ShowScriptError sets all values before the
 * dialog runs, because FormShow marks the error place from them. MarkErrorPlace first asks the
 * server kind, through an adapter around the editor, and then falls back to the wording of the
 * message.
 */
#include "sqlwindows/ShowSQLF.h"

#include "appcore/BaseServer.h"
#include "editor/SQLUniMemo.h"
#include "frames/EditFm.h"
#include "metadata/BaseMeta.h"
#include "platform/rtl/SysUtils.h"
#include "shell/CloseBtnF.h"
#include "sqlwindows/BaseSQLScriptRules.h"

#include <QEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include <algorithm>

TfmShowSQL::TfmShowSQL(QWidget *owner) : TfmDialog(owner) {
  setObjectName(QStringLiteral("fmShowSQL"));
  setWindowTitle(QStringLiteral("SQL Text"));
  setSizeGripEnabled(true);
  setMinimumSize(300, 200);
  auto *layout = new QVBoxLayout(this);
  FpaTop = new QWidget(this);
  FpaTop->setObjectName(QStringLiteral("paTop"));
  FTopLayout = new QVBoxLayout(FpaTop);
  FTopLayout->setContentsMargins(0, 0, 0, 0);
  FlaInfo = new QLabel(FpaTop);
  FlaInfo->setObjectName(QStringLiteral("laInfo"));
  FlaInfo->setWordWrap(true);
  FlaInfo->hide();
  FTopLayout->addWidget(FlaInfo);
  // The panel takes no room until SetInfoMessage gets a text or a derived class shows it.
  FpaTop->hide();
  FfrmSQL = CreateFrame<TEditFrame>(this);
  FfrmSQL->setObjectName(QStringLiteral("frmSQL"));
  FfrmSQL->SetReadOnly(true);
  // coloured in full at once, as for printing: the text is only read
  smmSQL()->SetColourInFull(true);
  auto *close = new TCloseBtnFrame(this);
  // OK alone, in the place at the right that Help leaves
  close->buHelp()->hide();
  close->buOK()->setGeometry(close->buHelp()->geometry());
  connect(close->buOK(), &QPushButton::clicked, this, &QDialog::accept);
  layout->addWidget(FpaTop);
  layout->addWidget(FfrmSQL, 1);
  layout->addWidget(close, 0, Qt::AlignRight);
  resize(600, 420);
}

TSQLUniMemo *TfmShowSQL::smmSQL() const {
  return FfrmSQL->smmEdit();
}

QString TfmShowSQL::Text() const {
  return FfrmSQL->GetText();
}

void TfmShowSQL::SetText(const QString &text) {
  FfrmSQL->SetText(text);
  smmSQL()->SetCaretPos(0);
}

QString TfmShowSQL::InfoMessage() const {
  return FlaInfo->text();
}

void TfmShowSQL::SetInfoMessage(const QString &text) {
  // A text of blanks alone hides the label and the panel, yet InfoMessage still returns it as
  // given.
  const bool shown = !text.trimmed().isEmpty();
  FlaInfo->setText(text);
  FlaInfo->setVisible(shown);
  FpaTop->setVisible(shown);
}

TManagerDatabase *TfmShowSQL::Database() const {
  return FfrmSQL->Database();
}

void TfmShowSQL::SetDatabase(TManagerDatabase *database) {
  FfrmSQL->SetDatabase(database);
}

bool TfmShowSQL::WordWrap() const {
  // Any wrap mode other than none counts as on, not just the one SetWordWrap sets.
  return smmSQL()->wrapMode() != QsciScintilla::WrapNone;
}

void TfmShowSQL::SetWordWrap(bool on) {
  smmSQL()->setWrapMode(on ? QsciScintilla::WrapWord : QsciScintilla::WrapNone);
}

QString TfmShowSQL::GetSettingsSection(int) const {
  return QStringLiteral("SQLText");
}

// ---------------------------------------------------------------------------

namespace {

// The statement's editor as the server kind's error-position search reads
// and moves it.
class TErrorPosMemo : public QObject, public ISqlErrorPosEditor {
public:
  // The memo is borrowed; the adapter lives only for one call of MarkErrorPlace.
  explicit TErrorPosMemo(TSQLUniMemo *memo) : FMemo(memo) {}
  int LineCount() const override { return FMemo->LineCount(); }
  QString Line(int index) const override {
    QString line = FMemo->text(index);
    // The editor hands out a line with its line end, which would otherwise count as text in the
    // search.
    while (line.endsWith(QLatin1Char('\n')) || line.endsWith(QLatin1Char('\r')))
      line.chop(1);
    return line;
  }
  int SelLine() const override { return FLine; }
  int SelCol() const override { return FCol; }
  // Only remembers the place for SelLine and SelCol. The editor's own selection does not move
  // until SetErrorPos.
  void SetSelection(int line, int column) override {
    FLine = line;
    FCol = column;
  }
  // The key took the caret to the start of the found name: it goes there
  // with the mark below.
  void PostLeftKey() override {}
  void SetErrorPos(int line, int column) override {
    // Tells MarkErrorPlace that a place was found, so it skips the fallback on the message's
    // wording.
    Marked = true;
    // Turns the search's line, counted from 1, into the editor's, counted from 0, and takes 2 off
    // the column: (3, 5) becomes (2, 3). Both stop at 0, so (1, 1) becomes (0, 0).
    FMemo->SetErrorPos(std::max(0, line - 1), std::max(0, column - 2));
  }
  bool Marked = false;

private:
  TSQLUniMemo *FMemo;
  int FLine = 1;
  int FCol = 1;
};

} // namespace

TfmScriptErrorSQL::TfmScriptErrorSQL(QWidget *owner) : TfmShowSQL(owner) {
  setObjectName(QStringLiteral("fmScriptErrorSQL"));
  setWindowTitle(QStringLiteral("Error in SQL Statement"));
  auto *laPos = new QLabel(QStringLiteral("Statement position in the file"), paTop());
  laPos->setObjectName(QStringLiteral("laSQLPos"));
  TopLayout()->addWidget(laPos);
  FedSQLPos = new QLineEdit(paTop());
  FedSQLPos->setObjectName(QStringLiteral("edSQLPos"));
  FedSQLPos->setReadOnly(true);
  TopLayout()->addWidget(FedSQLPos);
  auto *laMessage = new QLabel(QStringLiteral("Error message"), paTop());
  laMessage->setObjectName(QStringLiteral("laErrorMsg"));
  TopLayout()->addWidget(laMessage);
  FmmErrorMsg = new QPlainTextEdit(paTop());
  FmmErrorMsg->setObjectName(QStringLiteral("mmErrorMsg"));
  FmmErrorMsg->setReadOnly(true);
  FmmErrorMsg->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  FmmErrorMsg->setMaximumHeight(80);
  // Mouse events of a scrolling text widget arrive at its viewport, so a filter on the widget
  // itself would not see the double click.
  FmmErrorMsg->viewport()->installEventFilter(this);
  TopLayout()->addWidget(FmmErrorMsg);
  auto *laSQL = new QLabel(QStringLiteral("SQL text"), paTop());
  laSQL->setObjectName(QStringLiteral("laSQL"));
  TopLayout()->addWidget(laSQL);
  // The base constructor hid the panel. The info label in it stays hidden until it gets a text.
  paTop()->show();
}

void TfmScriptErrorSQL::SetErrorPos(qint64 position) {
  // The number is kept beside the formatted text, so ErrorPos never has to parse the field.
  FErrorPos = position;
  FedSQLPos->setText(FormatErrorPos(position));
}

QString TfmScriptErrorSQL::ErrorMessage() const {
  return FmmErrorMsg->toPlainText();
}

void TfmScriptErrorSQL::SetErrorMessage(const QString &text) {
  FmmErrorMsg->setPlainText(text);
}

QString TfmScriptErrorSQL::GetSettingsSection(int) const {
  return QStringLiteral("ScriptErrorSQL");
}

void TfmScriptErrorSQL::MarkErrorPlace() {
  TSQLUniMemo *memo = smmSQL();
  TErrorPosMemo editor(memo);
  // Without a server kind the search is skipped and the message's wording decides alone.
  if (TBaseServer *kind = GetServerKind()) {
    try {
      // The exception passed is empty; the server's text goes in as the separate message argument.
      kind->TryToFindErrorPos(Database(), &editor, Exception(QString()), ErrorMessage(), 0, 0, 0,
                              0);
    } catch (const Exception &) {
      // a kind without a search marks by the message's own words below
    }
  }
  // The server's own words: the line it names (and on it the text it
  // quotes) or the column it does not know.
  if (!editor.Marked) {
    // A negative line means that no place was found, and then the caret stays where it is. Line
    // and column go to the editor as they are, without the shift the adapter makes.
    const TErrorPlace place = ErrorPlaceInStatement(ErrorMessage(), Text());
    if (place.Line >= 0)
      memo->SetErrorPos(place.Line, place.Column);
  }
  // The statement gets the focus even when nothing could be marked.
  memo->setFocus();
}

void TfmScriptErrorSQL::FormShow() {
  // Runs after the base has shown the form; text, message and database must be set by then.
  TfmShowSQL::FormShow();
  MarkErrorPlace();
}

bool TfmScriptErrorSQL::eventFilter(QObject *watched, QEvent *event) {
  if (watched == FmmErrorMsg->viewport() && event->type() == QEvent::MouseButtonDblClick) {
    MarkErrorPlace();
    // Consumes the double click, so the message box does not also select a word.
    return true;
  }
  return TfmShowSQL::eventFilter(watched, event);
}

void ShowScriptError(const QString &sql, const QString &message, TManagerDatabase *database,
                     qint64 position, QWidget *owner) {
  // The setters come before exec, since showing the dialog already runs MarkErrorPlace. exec
  // returns once the dialog is closed, and only then is the dialog freed.
  auto *dialog = CreateForm<TfmScriptErrorSQL>(owner);
  dialog->SetDatabase(database);
  dialog->SetWordWrap(false);
  dialog->SetText(sql);
  dialog->SetErrorPos(position);
  dialog->SetErrorMessage(message);
  dialog->exec();
  dialog->Free();
}
