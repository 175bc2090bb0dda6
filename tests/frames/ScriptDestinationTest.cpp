// The script destination frames: the choices enable their edits and tell
// the change; the character sets with Unicode and the database default.

#include "frames/ScriptDestinationExFm.h"

#include "appcore/MyServer.h"
#include "frames/controls/cxDvsEdit.h"

#include "tests/support/Screenshots.h"

#include <QComboBox>

#include <functional>
#include <QLabel>
#include <QRadioButton>

#include <gtest/gtest.h>

namespace {

// The counter runs through the whole test, so each step also checks how many times
// OnChangeDestination has fired. Reading LoadToScript on a new frame yields the script choice,
// type 0, with both edits disabled.
TEST(ScriptDestination, ChoicesEnableTheirEditsAndTellTheChange) {
  TScriptDestinationExFrame frame;
  int changes = 0;
  frame.OnChangeDestination = [&](QObject *) { ++changes; };
  EXPECT_TRUE(frame.LoadToScript());
  EXPECT_EQ(frame.ScriptDestinationType(), 0);
  EXPECT_FALSE(frame.edFileName()->isEnabled());
  EXPECT_FALSE(frame.deSeparateFiles()->isEnabled());
  frame.rbFile()->click();
  EXPECT_EQ(frame.ScriptDestinationType(), 1);
  EXPECT_TRUE(frame.edFileName()->isEnabled());
  EXPECT_FALSE(frame.deSeparateFiles()->isEnabled());
  frame.rbSeparateFiles()->click();
  EXPECT_EQ(frame.ScriptDestinationType(), 2);
  EXPECT_FALSE(frame.edFileName()->isEnabled());
  EXPECT_TRUE(frame.deSeparateFiles()->isEnabled());
  EXPECT_TRUE(frame.laSeparateFiles()->isEnabled());
  frame.SetSeparateDir(QStringLiteral("/tmp/scripts"));
  EXPECT_EQ(frame.SeparateDir(), QStringLiteral("/tmp/scripts"));
  // The count is read after SetSeparateDir on purpose: it is still 2, one for each click, so
  // setting the directory tells no change, while setting the file name takes it to 3.
  const int before = changes;
  frame.SetFileName(QStringLiteral("/tmp/one.sql"));
  EXPECT_EQ(changes, before + 1) << "a file name change tells it too";
  EXPECT_EQ(before, 2);
  // Going back to the script choice must also disable the edit that the previous choice had
  // enabled.
  frame.rbScript()->click();
  EXPECT_FALSE(frame.deSeparateFiles()->isEnabled());
  EXPECT_TRUE(tessaly::test::SaveScreenshots(&frame, QStringLiteral("ScriptDestinationEx")));
}

// QRadioButton::setChecked emits toggled but not clicked, so this path differs from the clicks
// above. Checking one button also unchecks another, which toggles two buttons, yet the change must
// be told once.
TEST(ScriptDestination, AChoiceMadeInCodeEnablesItsEditsOnce) {
  // Wizards restore the last choice by checking a button themselves.
  struct Case {
    const char *name;
    std::function<void(TScriptDestinationExFrame &)> choose;
    int type;
  } cases[] = {
      {"file checked", [](auto &f) { f.rbFile()->setChecked(true); }, 1},
      {"separate files checked", [](auto &f) { f.rbSeparateFiles()->setChecked(true); }, 2},
      {"file by property", [](auto &f) { f.SetLoadToScript(false); }, 1},
  };
  for (const Case &c : cases) {
    // A fresh frame for each case starts from type 0 with a count of zero, so no case inherits the
    // choice of the one before.
    TScriptDestinationExFrame frame;
    int changes = 0;
    frame.OnChangeDestination = [&](QObject *) { ++changes; };
    c.choose(frame);
    EXPECT_EQ(frame.ScriptDestinationType(), c.type) << c.name;
    EXPECT_EQ(frame.edFileName()->isEnabled(), c.type == 1) << c.name;
    EXPECT_EQ(frame.deSeparateFiles()->isEnabled(), c.type == 2) << c.name;
    EXPECT_EQ(changes, 1) << c.name;
    // Setting the property again tells the change as well.
    frame.SetLoadToScript(c.type == 0);
    // No case has type 0, so the call above passes false each time. In the last case that repeats
    // the value already set, and the count still goes from 1 to 2.
    EXPECT_EQ(changes, 2) << c.name;
  }
}

TEST(ScriptDestination, CharacterSetsOfTheServerKind) {
  TMyServer kind;
  TScriptDestinationFrame frame;
  // The first entry depends on the server kind: with a default character set per database that
  // default leads the list, otherwise Unicode does.
  const bool perDatabase = kind.IsDBDefaultCharsetExists();
  EXPECT_EQ(frame.cbFileCharset()->itemText(0),
            perDatabase ? QStringLiteral("Database default") : QStringLiteral("Unicode (UCS-2)"));
  // The name is given in lower case while the list shows "Unicode (UCS-2)", so the lookup must
  // ignore case.
  EXPECT_TRUE(frame.HasCharSet(QStringLiteral("unicode (ucs-2)")));
  frame.SetCharsetType(ctUndefined);
  EXPECT_EQ(frame.CharsetString(), QStringLiteral("Unicode (UCS-2)"));
  EXPECT_EQ(frame.CharsetType(), ctUndefined);
  frame.SetCharSetVisible(false);
  // The frame is never shown, so isVisible would be false in any event; isVisibleTo tells whether
  // the box itself was hidden.
  EXPECT_FALSE(frame.cbFileCharset()->isVisibleTo(&frame));
}

} // namespace
