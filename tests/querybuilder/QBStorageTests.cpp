// The text forms of a query layout: the SQL as one INI value, the SQL as a
// registry value, the point names of a link, and the layout INI file.

#include "querybuilder/core/QBStorage.h"
#include "querybuilder/core/VantixIniFiles.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

TEST(QBStorage, SqlAsAnIniValue) {
  const struct {
    const char16_t *Text, *Stored;
  } cases[] = {
      {u"SELECT *\r\nFROM t", u"\"\"SELECT *\"#13#10\"FROM t\"\""},
      // A text that begins with a line break: an empty quoted part first.
      {u"\r\nSELECT 1", u"\"\"\"#13#10\"SELECT 1\"\""},
      {u"a \"b\"", u"\"\"a \"\"b\"\"\"\""},
      {u"", u"\"\"\"\""},
  };
  for (const auto &c : cases) {
    const QString text = QString::fromUtf16(c.Text);
    EXPECT_EQ(EncodeLayoutSQL(text).toStdString(), QString::fromUtf16(c.Stored).toStdString());
  }
  // Whatever the text, it comes back (the reader strips one pair of quotes
  // first); a quote followed by "#" included.
  const char16_t *const texts[] = {
      u"SELECT *\r\nFROM t\r\n",
      u"SELECT '\"#13' AS x",
      u"\"#",
      u"#\"#1\"\"#2#",
      u"WHERE a = \"x\"\t-- tab",
      u"\r\n\r\n",
      u"SELECT 'Ёж' AS `имя`",
  };
  for (const char16_t *t : texts) {
    const QString text = QString::fromUtf16(t);
    const QString stored = EncodeLayoutSQL(text);
    EXPECT_FALSE(stored.contains(QLatin1Char('\n')));
    EXPECT_EQ(DecodeLayoutSQL(IniDequote(stored)).toStdString(), text.toStdString());
  }
  // Codes that are no numbers are skipped.
  EXPECT_EQ(DecodeLayoutSQL(QStringLiteral("\"a\"#x#65\"b\"")).toStdString(), "aAb");
}

TEST(QBStorage, SqlAsARegistryValue) {
  const QByteArray data = LayoutSQLToBinary(QStringLiteral("Aж"));
  EXPECT_EQ(data, QByteArray("A\0\x36\x04", 4));
  EXPECT_EQ(LayoutSQLFromBinary(data), QStringLiteral("Aж"));
  // An odd last byte makes a character of its own.
  EXPECT_EQ(LayoutSQLFromBinary(QByteArray("A\0B", 3)), QStringLiteral("AB"));
}

TEST(QBStorage, LinkPointsInTheOrderOfTheirNumbers) {
  QList<TLayoutPointName> xs, ys;
  for (int i : {0, 1, 10, 11, 2, 3, 4, 5, 6, 7, 8, 9}) {
    xs << TLayoutPointName{QStringLiteral("PointX") + QString::number(i), i * 10, true};
    ys << TLayoutPointName{QStringLiteral("PointY") + QString::number(i), i, true};
  }
  // Left out: no number, a negative value, a point without its Y.
  xs << TLayoutPointName{QStringLiteral("PointXa"), 5, true}
     << TLayoutPointName{QStringLiteral("PointX12"), -1, true}
     << TLayoutPointName{QStringLiteral("PointX13"), 7, true};
  ys << TLayoutPointName{QStringLiteral("PointY12"), 3, true};
  const QList<QPoint> points = LayoutPoints(xs, ys);
  ASSERT_EQ(points.size(), 12);
  for (int i = 0; i < 12; ++i)
    EXPECT_EQ(points[i], QPoint(i * 10, i)) << i;
}

TEST(QBStorage, TheLayoutFileIsUtf16AndKeepsWhatItDoesNotTouch) {
  QTemporaryDir dir;
  const QString name = dir.filePath(QStringLiteral("q.vqb"));
  {
    QFile f(name);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("[Other]\r\nkeep=1\r\n[Diagram properties]\r\nSQL=old\r\n[Last]\r\nx=2\r\n");
  }
  {
    TVantixIniFile ini(name);
    EXPECT_EQ(ini.ReadString(QStringLiteral("Other"), QStringLiteral("keep"), QString()), "1");
    ini.EraseSection(QStringLiteral("Diagram properties"));
    ini.WriteString(QStringLiteral("Diagram properties"), QStringLiteral("Version"), "2");
  }
  QFile f(name);
  ASSERT_TRUE(f.open(QIODevice::ReadOnly));
  const QByteArray bytes = f.readAll();
  ASSERT_GE(bytes.size(), 2);
  EXPECT_EQ(uchar(bytes[0]), 0xFF);
  EXPECT_EQ(uchar(bytes[1]), 0xFE);
  const QString text = QString::fromUtf16(reinterpret_cast<const char16_t *>(bytes.constData() + 2),
                                          (bytes.size() - 2) / 2);
  // The rewritten section moves to the end; the others stay as they were.
  EXPECT_EQ(text.toStdString(),
            "[Other]\r\nkeep=1\r\n\r\n[Last]\r\nx=2\r\n\r\n[Diagram properties]\r\nVersion=2\r\n\r\n");
}
