/*
 * Extends the base frame's choices with a radio button and a directory field, and hooks into the
 * same DestinationClicked step, so the base still handles its own controls and the change
 * callback.
 */
#include "frames/ScriptDestinationExFm.h"

#include "frames/controls/cxDvsEdit.h"

#include <QFormLayout>
#include <QLabel>
#include <QRadioButton>
#include <QVBoxLayout>

TScriptDestinationExFrame::TScriptDestinationExFrame(QWidget *Parent)
    : TScriptDestinationFrame(Parent),
      FrbSeparateFiles(new QRadioButton(QStringLiteral("Separate &file for each object"))),
      FlaSeparateFiles(new QLabel(QStringLiteral("&Directory name"))),
      FdeSeparateFiles(new TcxDirectoryEdit) {
  setObjectName(QStringLiteral("ScriptDestinationExFrame"));
  FrbSeparateFiles->setObjectName(QStringLiteral("rbSeparateFiles"));
  FlaSeparateFiles->setObjectName(QStringLiteral("laSeparateFiles"));
  FdeSeparateFiles->setObjectName(QStringLiteral("deSeparateFiles"));
  FlaSeparateFiles->setBuddy(FdeSeparateFiles);
  // Adding the button to the base's layout gives it the same parent as the other two, which makes
  // the three exclude each other.
  ChoicesLayout()->addWidget(FrbSeparateFiles);
  auto *folder = new QFormLayout;
  folder->addRow(FlaSeparateFiles, FdeSeparateFiles);
  ChoicesLayout()->addLayout(folder);
  connect(FrbSeparateFiles, &QRadioButton::toggled, this, [this](bool checked) {
    if (checked)
      DestinationClicked();
  });
  // Needed because the base constructor chose its default before this class's override could run.
  FlaSeparateFiles->setEnabled(false);
  FdeSeparateFiles->setEnabled(false);
}

// Neither file button being checked means the script editor.
int TScriptDestinationExFrame::ScriptDestinationType() const {
  if (rbFile()->isChecked())
    return 1;
  return FrbSeparateFiles->isChecked() ? 2 : 0;
}

QString TScriptDestinationExFrame::SeparateDir() const {
  return FdeSeparateFiles->Directory();
}

void TScriptDestinationExFrame::SetSeparateDir(const QString &Value) {
  FdeSeparateFiles->SetDirectory(Value);
}

// The base's buttons reach this override too, so leaving the choice disables the directory field
// again.
void TScriptDestinationExFrame::DestinationClicked() {
  const bool separate = FrbSeparateFiles->isChecked();
  FlaSeparateFiles->setEnabled(separate);
  FdeSeparateFiles->setEnabled(separate);
  TScriptDestinationFrame::DestinationClicked();
}
