#pragma once

// The peak resident memory of a stretch of a benchmark: Reset clears the
// kernel's high-water mark (after giving freed memory back), AddedMb is how
// far the peak rose above the memory resident at the reset.

#include <QFile>

#include <malloc.h>

namespace bench {

class PeakMemory {
public:
  PeakMemory() { Reset(); }
  void Reset() {
    malloc_trim(0);
    QFile f(QStringLiteral("/proc/self/clear_refs"));
    if (f.open(QIODevice::WriteOnly))
      f.write("5");
    FBeforeKb = StatusKb("VmRSS");
  }
  double AddedMb() const { return double(StatusKb("VmHWM") - FBeforeKb) / 1024.0; }

  // A line of /proc/self/status in kB (VmRSS, VmHWM).
  static long StatusKb(const char *key) {
    QFile f(QStringLiteral("/proc/self/status"));
    if (!f.open(QIODevice::ReadOnly))
      return 0;
    const QByteArray prefix = QByteArray(key) + ':';
    for (const QByteArray &line : f.readAll().split('\n'))
      if (line.startsWith(prefix))
        return line.mid(prefix.size()).trimmed().split(' ').value(0).toLong();
    return 0;
  }

private:
  long FBeforeKb = 0;
};

} // namespace bench
