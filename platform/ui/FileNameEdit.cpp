/*
 * Joins a line edit and a browse button into one field whose only stored value is the edit's text.
 * Typing, SetText and a file picked in the dialog all go through that edit, so its change signal
 * is the one place that notifies listeners, first by Qt signal and then by callback.
 */
#include "platform/ui/FileNameEdit.h"

#include <QEvent>
#include <QFileDialog>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QToolButton>

TFilenameEdit::TFilenameEdit(TDialogKind kind, QWidget *parent)
    : QWidget(parent), FKind(kind), FEdit(new QLineEdit(this)), FButton(new QToolButton(this)) {
  FEdit->setObjectName(QStringLiteral("Edit"));
  FButton->setObjectName(QStringLiteral("Button"));
  FButton->setText(QStringLiteral("..."));
  FButton->setToolTip(QStringLiteral("Browse"));
  // Tab reaches the button, but a click on it leaves the focus where it was.
  FButton->setFocusPolicy(Qt::TabFocus);
  auto *layout = new QHBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(2);
  layout->addWidget(FEdit, 1);
  layout->addWidget(FButton);
  setFocusProxy(FEdit);
  connect(FEdit, &QLineEdit::textChanged, this, [this](const QString &text) {
    Q_EMIT textChanged(text);
    if (OnChange)
      OnChange(this);
  });
  connect(FButton, &QToolButton::clicked, this, &TFilenameEdit::Browse);
}

QString TFilenameEdit::Text() const {
  return FEdit->text();
}

void TFilenameEdit::SetText(const QString &text) {
  FEdit->setText(text);
}

// Turns caption and pattern pairs split by bars into Qt's form: "Text (*.txt)|*.txt;*.log|All
// files|*.*" becomes "Text (*.txt *.log);;All files (*)". A last caption without a pattern is
// dropped.
QString TFilenameEdit::QtFilter(const QString &filter) {
  const QStringList parts = filter.split(QLatin1Char('|'));
  QStringList entries;
  for (int i = 0; i + 1 < parts.size(); i += 2) {
    QString caption = parts.at(i);
    QString patterns = parts.at(i + 1);
    patterns.replace(QLatin1Char(';'), QLatin1Char(' '));
    // "All files (*.*)" also means files without a dot here.
    if (patterns.trimmed() == QLatin1String("*.*"))
      patterns = QStringLiteral("*");
    // Qt takes the patterns from the parentheses, so those in the caption are replaced by the real
    // ones.
    if (!caption.contains(QLatin1Char('(')))
      caption += QStringLiteral(" (") + patterns + QLatin1Char(')');
    else
      caption = caption.left(caption.indexOf(QLatin1Char('('))).trimmed() + QStringLiteral(" (") +
                patterns + QLatin1Char(')');
    entries.append(caption);
  }
  return entries.join(QStringLiteral(";;"));
}

void TFilenameEdit::Browse() {
  const QString current = FEdit->text().trimmed();
  QString chosen;
  if (FKind == dkFolder) {
    chosen = QFileDialog::getExistingDirectory(this, FDialogTitle, current);
  } else {
    // Opens in the folder of the present name; with an empty field Qt chooses the folder.
    QFileDialog dialog(this, FDialogTitle, current.isEmpty() ? QString() : QFileInfo(current).path(),
                       QtFilter(FFilter));
    dialog.setAcceptMode(FKind == dkSave ? QFileDialog::AcceptSave : QFileDialog::AcceptOpen);
    // Saving may name a file that does not exist yet; opening may not.
    dialog.setFileMode(FKind == dkSave ? QFileDialog::AnyFile : QFileDialog::ExistingFile);
    if (!FDefaultExt.isEmpty())
      dialog.setDefaultSuffix(FDefaultExt);
    if (!current.isEmpty())
      dialog.selectFile(current);
    if (dialog.exec() == QDialog::Accepted && !dialog.selectedFiles().isEmpty())
      chosen = dialog.selectedFiles().constFirst();
  }
  // A cancelled dialog leaves the choice empty and the text unchanged.
  if (!chosen.isEmpty())
    FEdit->setText(chosen);
}

void TFilenameEdit::changeEvent(QEvent *event) {
  QWidget::changeEvent(event);
  if (event->type() == QEvent::EnabledChange)
    FButton->setEnabled(isEnabled());
}
