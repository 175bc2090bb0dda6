/*
 * Keeps one explorer creator for the whole program in a function-local static, built on first use.
 */
#include "shell/ExplorerLink.h"

namespace {
TDBExplorerCreator &Creator() {
  static TDBExplorerCreator creator;
  return creator;
}
} // namespace

void SetDBExplorerCreator(TDBExplorerCreator creator) {
  Creator() = std::move(creator);
}

const TDBExplorerCreator &DBExplorerCreator() {
  return Creator();
}
