#pragma once

#include "shell/ShellHooks.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QEvent>
#include <QString>

#include <ostream>

inline void PrintTo(const QString &s, std::ostream *os) {
  *os << s.toStdString();
}

// Every test starts without any part of the program around the framework
// and with the settings' defaults, and ends with the windows it freed gone.
class ShellTest : public ::testing::Test {
protected:
  void SetUp() override { Reset(); }
  void TearDown() override {
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    Reset();
  }
  static void Reset() {
    ShellHooks() = TShellHooks();
    SetShellSettings(nullptr);
  }
  // A registry key of this test alone.
  static QString TestKey(const QString &sub = QString()) {
    const auto *info = ::testing::UnitTest::GetInstance()->current_test_info();
    QString key = QStringLiteral("\\Software\\Vantix\\TessalyTest\\") +
                  QString::fromLatin1(info->test_suite_name()) + QLatin1Char('.') +
                  QString::fromLatin1(info->name());
    return sub.isEmpty() ? key : key + QLatin1Char('\\') + sub;
  }
  static void ProcessEvents() {
    QCoreApplication::processEvents();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  }
};
