#pragma once

#include <QPlainTextEdit>

#include <functional>

// The in-place editor of a diagram comment: a plain text box laid over the
// comment on the design window that was double-clicked. Leaving it (the
// focus goes elsewhere) or closing it hands the text back once.
class TvDBDCommentEditor : public QPlainTextEdit {
  Q_OBJECT
public:
  TvDBDCommentEditor(QWidget *parent, std::function<void(const QString &)> commit);
  // Hands the text back (line breaks as CR LF) unless that happened already.
  void Commit();
  bool Committed() const { return FCommitted; }
  // Forgets where the text went: nothing is handed back any more.
  void Detach() {
    FCommit = nullptr;
    FCommitted = true;
  }
  // The comment's CR LF text as the editor shows it.
  static QString ToEditorText(const QString &text);
  static QString FromEditorText(const QString &text);

protected:
  void focusOutEvent(QFocusEvent *event) override;

private:
  std::function<void(const QString &)> FCommit;
  bool FCommitted = false;
};
