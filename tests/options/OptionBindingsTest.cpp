#include "options/OptionBindings.h"

#include "appcore/ToolOptions.h"

#include <QCheckBox>
#include <QComboBox>
#include <QSpinBox>

#include <gtest/gtest.h>

#include <stdexcept>

TEST(OptionBindings, AMisspeltPropertyFailsWhenBound) {
  TBaseSQLEditorOptions options;
  QCheckBox box;
  TOptionBindings bindings;
  EXPECT_THROW(bindings.Check(&box, &options, "FetchAl"), std::logic_error);
  EXPECT_THROW(bindings.Check(&box, nullptr, "FetchAll"), std::logic_error);
}

TEST(OptionBindings, ControlsFollowTheirProperties) {
  TMyToolTimeouts timeouts;
  TBaseSQLEditorOptions editor;
  TBaseToolOptions tools;
  QCheckBox fetch, keep;
  QSpinBox seconds;
  seconds.setRange(0, 100);
  QComboBox action;
  action.addItems({QStringLiteral("Commit"), QStringLiteral("Rollback")});
  TOptionBindings bindings;
  bindings.Check(&fetch, &editor, "FetchAll");
  bindings.Check(&keep, &editor, "SQLEditorKeepContents", true);
  bindings.Spin(&seconds, &timeouts, "ConnectTimeout");
  bindings.Index(&action, &tools, "TransactDefaultAction");
  editor.SetFetchAll(true);
  editor.SetSQLEditorKeepContents(true);
  timeouts.SetConnectTimeout(12);
  tools.SetTransactDefaultAction(tcRollback);
  bindings.Load();
  EXPECT_TRUE(fetch.isChecked());
  EXPECT_FALSE(keep.isChecked());
  EXPECT_EQ(seconds.value(), 12);
  EXPECT_EQ(action.currentIndex(), 1);
  fetch.setChecked(false);
  keep.setChecked(true);
  seconds.setValue(40);
  action.setCurrentIndex(0);
  bindings.Save();
  EXPECT_FALSE(editor.FetchAll());
  EXPECT_FALSE(editor.SQLEditorKeepContents());
  EXPECT_EQ(timeouts.ConnectTimeout(), 40u);
  EXPECT_EQ(tools.TransactDefaultAction(), tcCommit);
}
