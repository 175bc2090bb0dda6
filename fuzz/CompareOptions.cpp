// The compare options file of any bytes, read into the options of a MySQL
// comparison: it loads what it can, bounded by what the file holds, and the
// options written from it read back to the same options, with no damaged
// exclude list.

#include "compare/MyDatabaseComparer.h"
#include "compare/engine/MyCompareResStrs.h"
#include "platform/rtl/IniFiles.h"

#include "fuzz/FuzzSupport.h"

namespace {

const QString kSection = QStringLiteral("Compare");

QString Written(TnewMyCompareOptions &options, TMemIniFile &ini) {
  options.SaveToIniFile(&ini, kSection);
  TStringList lines;
  ini.GetStrings(&lines);
  return lines.Text();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *Data, size_t Size) {
  fuzz::InitApplication();
  static const bool once = [] {
    SetCompareInfoProviders(&TMyCompareConsts::staticMetaObject);
    return true;
  }();
  (void)once;
  const QString file = fuzz::InputFile(
      "compare.ini", QByteArray(reinterpret_cast<const char *>(Data), qsizetype(Size)));
  if (file.isEmpty())
    return 0;
  const QString none = file + QStringLiteral(".none");
  TnewMyCompareOptions options;
  {
    TMemIniFile ini(file);
    options.LoadFromIniFile(&ini, kSection);
  }
  TMemIniFile out(none);
  const QString written = Written(options, out);
  TnewMyCompareOptions again;
  const QStringList damaged = again.LoadFromIniFile(&out, kSection);
  fuzz::Check(damaged.isEmpty(), "written compare options read back damaged",
              damaged.join(QStringLiteral(", ")) + QStringLiteral("\n") + written);
  TMemIniFile out2(none);
  fuzz::Check(Written(again, out2) == written, "compare options read back differently", written);
  return 0;
}
