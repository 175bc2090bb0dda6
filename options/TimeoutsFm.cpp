/*
 * Shows two time-outs in spin boxes and copies them to and from a TMyToolTimeouts object only when
 * LoadOptions or SaveOptions is called.
 */
#include "options/TimeoutsFm.h"

#include "appcore/ToolOptions.h"

#include <QFormLayout>
#include <QLabel>
#include <QSpinBox>

TTimeoutsFrame::TTimeoutsFrame(QWidget *parent)
    : TLocalizedFrame(parent), FseConnectTimeout(new QSpinBox), FseLockWaitTimeout(new QSpinBox) {
  setObjectName(QStringLiteral("frmTimeouts"));
  FseConnectTimeout->setObjectName(QStringLiteral("seConnectTimeout"));
  FseConnectTimeout->setRange(0, 65535);
  FseLockWaitTimeout->setObjectName(QStringLiteral("seLockWaitTimeout"));
  // The lower bound is 1, so a stored 0 is shown as 1 and saved back as 1.
  FseLockWaitTimeout->setRange(1, 31536000);
  auto *layout = new QFormLayout(this);
  layout->setFieldGrowthPolicy(QFormLayout::FieldsStayAtSizeHint);
  layout->addRow(QStringLiteral("Connect timeout (in seconds)"), FseConnectTimeout);
  layout->addRow(QStringLiteral("Metadata lock wait timeout (in seconds)"), FseLockWaitTimeout);
}

void TTimeoutsFrame::LoadOptions(const TMyToolTimeouts *timeouts) {
  // The cap is applied while the value is still unsigned: 4000000000 becomes 65535, whereas as an
  // int it would turn negative and show as 0.
  FseConnectTimeout->setValue(int(qMin(timeouts->ConnectTimeout(), 65535u)));
  FseLockWaitTimeout->setValue(int(qMin(timeouts->LockWaitTimeout(), 31536000u)));
}

void TTimeoutsFrame::SaveOptions(TMyToolTimeouts *timeouts) const {
  timeouts->SetConnectTimeout(uint(FseConnectTimeout->value()));
  timeouts->SetLockWaitTimeout(uint(FseLockWaitTimeout->value()));
}
