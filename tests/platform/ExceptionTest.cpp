/*
 * Checks that an exception gives its Unicode text through both Message() and what(), and that
 * Abort() throws EAbort, which a handler for Exception also catches.
 */
#include "platform/rtl/SysUtils.h"

#include <gtest/gtest.h>

TEST(Exception, CarriesUnicodeMessageAndWhat) {
  try {
    throw EConvertError(QStringLiteral("'%1' is not a valid integer value").arg(QStringLiteral("zwölf")));
  } catch (const Exception &e) {
    EXPECT_EQ(e.Message(), QStringLiteral("'zwölf' is not a valid integer value"));
    EXPECT_STREQ(e.what(), "'zwölf' is not a valid integer value");
  }
}

TEST(Exception, AbortIsSilentException) {
  EXPECT_THROW(Abort(), EAbort);
  try {
    Abort();
  } catch (const Exception &e) {
    EXPECT_EQ(e.Message(), QStringLiteral("Operation aborted"));
  }
}
