// The help hint beside an option: its balloon, its link and what closes it.

#include "admin/cxHelpHint.h"

#include "platform/ui/SkinController.h"
#include "tests/support/ColourContrast.h"
#include "tests/support/WindowShots.h"

#include <QApplication>
#include <QCheckBox>
#include <QLabel>
#include <QTest>
#include <QTimer>
#include <QVBoxLayout>

#include <gtest/gtest.h>

namespace {

TEST(HelpHint, TheLinkAsksForTheTopicAndAnyReleaseClosesTheBalloon) {
  QWidget window;
  auto *layout = new QVBoxLayout(&window);
  auto *option = new QCheckBox("Select &all databases", &window);
  auto *hint = new TcxHelpHint(&window);
  auto *other = new QLabel("elsewhere", &window);
  layout->addWidget(option);
  layout->addWidget(hint);
  layout->addWidget(other);
  hint->resize(100, 60); // stays 16 by 16
  hint->HintProperties().OptionControl = option;
  hint->HintProperties().Header = "Header";
  hint->HintProperties().HelpText = "If this option is checked then all objects are dumped";
  hint->SetHelpContext(10820);
  QList<int> asked;
  hint->OnShowHelpContext = [&asked](QObject *, int topic) { asked << topic; };
  window.show();
  QApplication::processEvents();
  EXPECT_EQ(hint->size(), QSize(16, 16));
  // The caption is the option's, without its "&".
  EXPECT_EQ(hint->HintCaption(), "Select all databases");
  hint->HintProperties().OptionControl = nullptr;
  EXPECT_EQ(hint->HintCaption(), "Header");
  hint->HintProperties().OptionControl = option;

  QTest::mouseClick(hint, Qt::LeftButton);
  TcxHelpHintWindow *balloon = hint->HintWindow();
  ASSERT_TRUE(balloon->HintShowed());
  EXPECT_EQ(balloon->Caption()->text(), "Select all databases");
  EXPECT_EQ(balloon->Link()->text(), "Click for more information");
  // It opens below the control, its right edge at the control's left.
  EXPECT_EQ(balloon->geometry().top(), hint->mapToGlobal(QPoint(0, 16)).y());
  // A release anywhere else closes it and asks for nothing.
  QTest::mouseClick(other, Qt::LeftButton);
  EXPECT_FALSE(balloon->HintShowed());
  EXPECT_TRUE(asked.isEmpty());
  // A click on its text only closes it; a click on the link asks for the topic.
  QTest::mouseClick(hint, Qt::LeftButton);
  ASSERT_TRUE(balloon->HintShowed());
  QTest::mouseClick(balloon, Qt::LeftButton, {}, balloon->Text()->geometry().center());
  EXPECT_FALSE(balloon->HintShowed());
  EXPECT_TRUE(asked.isEmpty());
  QTest::mouseClick(hint, Qt::LeftButton);
  QTest::mouseClick(balloon, Qt::LeftButton, {}, balloon->Link()->geometry().center());
  EXPECT_FALSE(balloon->HintShowed());
  EXPECT_EQ(asked, QList<int>{10820});
  // With a time, it closes by itself.
  hint->HintProperties().ShowTime = 50;
  QTest::mouseClick(hint, Qt::LeftButton);
  ASSERT_TRUE(balloon->HintShowed());
  EXPECT_TRUE(QTest::qWaitFor([balloon] { return !balloon->HintShowed(); }, 3000));
}

// The balloon's link reads on the balloon in either skin.
TEST(HelpHint, TheLinkReadsInEitherSkin) {
  for (const char *skin : {"Dark", "Light"}) {
    SCOPED_TRACE(skin);
    TSkinController::Instance()->SetSkinName(QLatin1String(skin));
    QWidget window;
    auto *layout = new QVBoxLayout(&window);
    auto *option = new QCheckBox("Select &all databases", &window);
    auto *hint = new TcxHelpHint(&window);
    layout->addWidget(option);
    layout->addWidget(hint);
    hint->HintProperties().OptionControl = option;
    hint->HintProperties().HelpText = "If this option is checked then all objects are dumped";
    window.show();
    QApplication::processEvents();
    QTest::mouseClick(hint, Qt::LeftButton);
    TcxHelpHintWindow *balloon = hint->HintWindow();
    ASSERT_TRUE(balloon->HintShowed());
    QApplication::processEvents();
    const QImage picture = balloon->grab().toImage();
    EXPECT_GE(tessaly::test::InkContrast(picture, balloon->Link()->geometry()), 4.5);
    Shoot(balloon, "help-hint");
    balloon->HideHint();
  }
  TSkinController::Instance()->SetSkinName(QStringLiteral("Light"));
}

} // namespace
