// The export tests run under a fixed locale (English, United States), so that
// the system's separators and date formats that the defaults take are known.

#include <gtest/gtest.h>

#include <QLocale>

namespace {
class ExportLocaleEnvironment : public ::testing::Environment {
public:
  void SetUp() override { QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates)); }
};

const auto *const gEnvironment = ::testing::AddGlobalTestEnvironment(new ExportLocaleEnvironment);
} // namespace
