/*
 * Checks that the elevation queries agree with the effective user id, and that group names and an
 * empty launch request get the expected answers.
 */
#include "frames/controls/UACElevationMoniker.h"

#include <gtest/gtest.h>

#include <unistd.h>

TEST(Elevation, AnswersFollowTheEffectiveUser) {
  EXPECT_EQ(IsElevated(), ::geteuid() == 0);
  if (IsElevated()) {
    EXPECT_TRUE(IsUserAdmin());
    EXPECT_FALSE(NeedsElevation());
  }
  EXPECT_TRUE(IsAdminGroupName(QStringLiteral("sudo")));
  EXPECT_TRUE(IsAdminGroupName(QStringLiteral("wheel")));
  EXPECT_FALSE(IsAdminGroupName(QStringLiteral("users")));
  EXPECT_FALSE(RunElevated(nullptr, QString(), QString()));
}
