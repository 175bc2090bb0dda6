/*
 * Shows a comment's text in a frameless edit box and hands it back once, with CR LF line breaks,
 * when the focus leaves it or Commit is called.
 */
#include "designer/model/vDBDCommentEditor.h"

TvDBDCommentEditor::TvDBDCommentEditor(QWidget *parent,
                                       std::function<void(const QString &)> commit)
    : QPlainTextEdit(parent), FCommit(std::move(commit)) {
  setFrameShape(QFrame::NoFrame);
  setLineWrapMode(QPlainTextEdit::WidgetWidth);
  setObjectName(QStringLiteral("CommentEditor"));
}

QString TvDBDCommentEditor::ToEditorText(const QString &text) {
  QString t = text;
  t.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
  // Has to follow the CR LF pass: the other way round one CR LF would become two breaks.
  t.replace(QLatin1Char('\r'), QLatin1Char('\n'));
  return t;
}

QString TvDBDCommentEditor::FromEditorText(const QString &text) {
  QString t = ToEditorText(text);
  t.replace(QLatin1Char('\n'), QStringLiteral("\r\n"));
  return t;
}

void TvDBDCommentEditor::Commit() {
  if (FCommitted)
    return;
  // Set before the callback runs, so a nested Commit returns at once.
  FCommitted = true;
  if (FCommit)
    FCommit(FromEditorText(toPlainText()));
}

void TvDBDCommentEditor::focusOutEvent(QFocusEvent *event) {
  QPlainTextEdit::focusOutEvent(event);
  Commit();
  hide();
}
