#pragma once

// The program's module initializations, in the order they run before the
// main block (a module after the modules it uses), and their finalizations,
// which run in the reverse order after it. A module whose state is built
// when first used, or that only holds constant data, has no step here; a
// library that needs something set up at start adds its step to the list
// in ModuleInit.cpp.

#include <QString>

#include <functional>
#include <vector>

struct TModuleStep {
  QString Name;
  std::function<void()> Initialize;
  std::function<void()> Finalize;
};

// The steps of the program, in initialization order.
std::vector<TModuleStep> ProgramModules();

// Runs initializations in order and the finalizations of the modules that
// were initialized in reverse; each step is reported to the trace.
class TModuleInitList {
public:
  explicit TModuleInitList(std::vector<TModuleStep> steps,
                           std::function<void(const QString &step)> trace = {});
  ~TModuleInitList();
  TModuleInitList(const TModuleInitList &) = delete;
  TModuleInitList &operator=(const TModuleInitList &) = delete;

  // A failing initialization finalizes the modules before it and propagates.
  void Initialize();
  void Finalize();

private:
  std::vector<TModuleStep> FSteps;
  std::function<void(const QString &)> FTrace;
  size_t FInitialized = 0;
};
