#pragma once

#include <linux/capability.h>
#include <sys/syscall.h>
#include <unistd.h>

// While it lives, the files' permission bits hold for this thread and for
// the threads it starts meanwhile, also when the tests run as root: a file
// of mode 000 then cannot be opened, as for any other user. (The rights to
// pass over the bits are taken out of the thread's effective set and given
// back at the end.)
class TFilePermissionsHold {
public:
  TFilePermissionsHold() {
    FHeader = {_LINUX_CAPABILITY_VERSION_3, 0};
    if (syscall(SYS_capget, &FHeader, FOld) != 0)
      return;
    __user_cap_data_struct held[2] = {FOld[0], FOld[1]};
    held[0].effective &= ~((1u << CAP_DAC_OVERRIDE) | (1u << CAP_DAC_READ_SEARCH));
    FHeld = syscall(SYS_capset, &FHeader, held) == 0;
  }
  ~TFilePermissionsHold() {
    if (FHeld)
      syscall(SYS_capset, &FHeader, FOld);
  }
  TFilePermissionsHold(const TFilePermissionsHold &) = delete;
  TFilePermissionsHold &operator=(const TFilePermissionsHold &) = delete;

private:
  __user_cap_header_struct FHeader{};
  __user_cap_data_struct FOld[2]{};
  bool FHeld = false;
};
