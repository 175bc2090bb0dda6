/*
 * Finishes the inherited about box at creation by running whichever of two global update hooks are
 * set.
 */
#include "shell/ManagerAboutF.h"

#include "shell/ShellHooks.h"

void TfmManagerAbout::FormCreate() {
  TfmAbout::FormCreate();
  if (ShellHooks().GlobalUpdateComponents)
    ShellHooks().GlobalUpdateComponents(this);
  if (ShellHooks().GlobalUpdateComponentsFont)
    ShellHooks().GlobalUpdateComponentsFont(this, nullptr);
}
