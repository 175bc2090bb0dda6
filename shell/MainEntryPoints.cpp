#include "shell/MainEntryPoints.h"

TMainEntryPoints &MainEntryPoints() {
  static TMainEntryPoints entries;
  return entries;
}
