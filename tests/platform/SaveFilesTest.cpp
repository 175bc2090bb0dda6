#include "platform/rtl/Classes.h"
#include "platform/rtl/IniFiles.h"
#include "platform/rtl/SaveFiles.h"
#include "platform/rtl/SysUtils.h"
#include "tests/support/FileSizeLimit.h"

#include <QDir>
#include <QFile>
#include <QSaveFile>
#include <QTemporaryDir>

#include <functional>
#include <gtest/gtest.h>

namespace {

QByteArray Contents(const QString &file) {
  QFile f(file);
  return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("(unreadable)");
}

} // namespace

// A write that cannot be completed (a full disk; here a file size limit)
// reports its failure and leaves the old file whole, with no temporary file
// beside it. Small writes are the ones the library keeps in its buffer until
// the commit, which then replaced the old file with a cut one.
TEST(SaveFiles, AWriteThatFailsAtTheEndKeepsTheOldFile) {
  const QByteArray text = "a text longer than the limit\nand a second line\n";
  const struct {
    const char *Name;
    std::function<bool(const QString &)> Write; // false when it reports a failure
  } cases[] = {
      {"save file",
       [&](const QString &name) {
         QSaveFile f(name);
         return f.open(QIODevice::WriteOnly) && f.write(text) == text.size() && CommitSaveFile(f);
       }},
      {"string list",
       [&](const QString &name) {
         TStringList lines;
         lines.SetText(QString::fromUtf8(text));
         try {
           lines.SaveToFile(name);
           return true;
         } catch (const Exception &) {
           return false;
         }
       }},
      {"settings file",
       [&](const QString &name) {
         TMemIniFile ini(name);
         ini.WriteString(QStringLiteral("Section"), QStringLiteral("Key"), QString::fromUtf8(text));
         try {
           ini.UpdateFile();
           return true;
         } catch (const Exception &) {
           return false;
         }
       }},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.Name);
    QTemporaryDir dir;
    const QString name = dir.filePath(QStringLiteral("kept.txt"));
    {
      QFile old(name);
      ASSERT_TRUE(old.open(QIODevice::WriteOnly));
      old.write("old\n");
    }
    bool written;
    {
      TFileSizeLimit limit(8);
      written = c.Write(name);
    }
    EXPECT_FALSE(written);
    EXPECT_EQ(Contents(name), QByteArray("old\n"));
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList{"kept.txt"});
    // Without the limit the same write replaces the file.
    EXPECT_TRUE(c.Write(name));
    EXPECT_TRUE(Contents(name).contains("and a second line"));
  }
}
