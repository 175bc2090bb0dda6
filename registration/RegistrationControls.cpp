/*
 * Builds small named controls and keeps the SSH and HTTP tunnel boxes in step with their frames.
 */
#include "registration/RegistrationControls.h"

#include "frames/controls/cxDvsEdit.h"
#include "registration/ConnectHTTPFm.h"
#include "registration/ConnectSSHFm.h"

#include <QCheckBox>
#include <QLabel>
#include <QSignalBlocker>

QLabel *BuddyLabel(const QString &name, const QString &caption, QWidget *buddy, QWidget *parent) {
  auto *label = new QLabel(caption, parent);
  label->setObjectName(name);
  label->setBuddy(buddy);
  return label;
}

QCheckBox *CheckBox(const QString &name, const QString &caption, bool checked) {
  auto *box = new QCheckBox(caption);
  box->setObjectName(name);
  box->setChecked(checked);
  return box;
}

TcxFilenameEdit *NewSaveEdit() {
  auto *edit = new TcxFilenameEdit;
  edit->SetKind(dkSave);
  return edit;
}

void ApplyTunnelBoxes(QCheckBox *clicked, QCheckBox *ssh, TConnectSSHFrame *sshFrame,
                      QCheckBox *http, TConnectHTTPFrame *httpFrame) {
  // The other box is put out quietly: this call sets both pages.
  if (clicked == ssh && ssh->isChecked()) {
    // Without the blocker, clearing this box would send its toggled signal and could start a
    // second round of the same work.
    const QSignalBlocker quiet(http);
    http->setChecked(false);
  } else if (clicked == http && http->isChecked()) {
    const QSignalBlocker quiet(ssh);
    ssh->setChecked(false);
  }
  // Runs on a call with no clicked box too, so loading sets the frames from the boxes as they
  // stand.
  sshFrame->setEnabled(ssh->isChecked());
  sshFrame->EnableControls();
  httpFrame->setEnabled(http->isChecked());
}
