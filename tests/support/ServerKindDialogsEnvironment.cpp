// The server kind's questions and message boxes are the program's dialogs in
// every window test, as in the running program: the tests answer them
// through the dialog run hook.

#include "appcore/ServerKindPrompts.h"
#include "appcore/forms/SSHLoginPromptF.h"

#include <gtest/gtest.h>

namespace {

class TServerKindDialogsEnvironment : public ::testing::Environment {
public:
  void SetUp() override { InstallServerKindDialogs(); }
  void TearDown() override { ServerKindPrompts() = TServerKindPrompts(); }
};

const auto *const environment =
    ::testing::AddGlobalTestEnvironment(new TServerKindDialogsEnvironment);

} // namespace
