/*
 * Builds one set of test rows twice: as typed values in a dataset, and as the texts a reader
 * should give back after an office file was written and read. Both loops repeat the same formulas,
 * so a change to a value, a column or the row with the NULL must be made in both, and must fit the
 * formats set here.
 */
#include "OfficeAwkward.h"

#include <QDate>
#include <QDateTime>

QStringList OfficeAwkwardTexts() {
  return {QStringLiteral("a   b  c"),     QStringLiteral("  leading and trailing  "),
          QStringLiteral("line1\nline2"), QStringLiteral("tab\there"),
          QStringLiteral("<&>\"' ;"),     QStringLiteral("Ωμέγα 漢字 😀")};
}

void FillOfficeAwkward(MemoryDataSet &ds) {
  ds.AddField(QStringLiteral("Text"), TOutfeedFieldType::ftWideString, 40);
  ds.AddField(QStringLiteral("Count"), TOutfeedFieldType::ftInteger);
  ds.AddField(QStringLiteral("Big"), TOutfeedFieldType::ftLargeint);
  ds.AddField(QStringLiteral("Amount"), TOutfeedFieldType::ftFloat);
  ds.AddField(QStringLiteral("Day"), TOutfeedFieldType::ftDate);
  ds.AddField(QStringLiteral("Stamp"), TOutfeedFieldType::ftDateTime);
  const QStringList texts = OfficeAwkwardTexts();
  // Count is negative in row 0 (-2) and NULL in row 3, where the formula would give 2998. Big
  // starts at 2^53 + 1, which a double cannot hold. Day passes from 29 February to 1 March in row
  // 1, and Stamp reaches the year 2000 in row 2.
  for (int i = 0; i < texts.size(); ++i)
    ds.AppendRow({texts[i], i == 3 ? QVariant() : QVariant(i * 1000 - 2),
                  QVariant(qint64(9007199254740993LL) + i), 1234.5 * (i + 1),
                  QDate(2024, 2, 29).addDays(i),
                  QDateTime(QDate(1999, 12, 31), QTime(23, 59, 58)).addSecs(i)});
}

void SetOfficeAwkwardFormats(TOutfeedFormats &formats) {
  formats.SetIntegerFormat(QStringLiteral("0"));
  formats.SetFloatFormat(QStringLiteral("0.00"));
  formats.SetDateFormat(QStringLiteral("yyyy-mm-dd"));
  formats.SetDateTimeFormat(QStringLiteral("yyyy-mm-dd hh:nn:ss"));
}

std::vector<QStringList> OfficeAwkwardGrid() {
  std::vector<QStringList> grid{{"Text", "Count", "Big", "Amount", "Day", "Stamp"}};
  const QStringList texts = OfficeAwkwardTexts();
  for (int i = 0; i < texts.size(); ++i)
    grid.push_back({texts[i], i == 3 ? QString() : QString::number(i * 1000 - 2),
                    QString::number(qint64(9007199254740993LL) + i),
                    QString::number(1234.5 * (i + 1), 'f', 2),
                    QDate(2024, 2, 29).addDays(i).toString(QStringLiteral("yyyy-MM-dd")),
                    QDateTime(QDate(1999, 12, 31), QTime(23, 59, 58))
                        .addSecs(i)
                        .toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"))});
  return grid;
}

std::vector<QStringList> OfficeAwkwardRawGrid() {
  std::vector<QStringList> grid = OfficeAwkwardGrid();
  for (size_t i = 1; i < grid.size(); ++i) {
    const int row = int(i) - 1;
    // Column 3 is Amount, and row 0 holds the captions, hence the shift by one. The second record
    // gives "2469" here and "2469.00" in the formatted grid.
    grid[i][3] = QString::number(1234.5 * (row + 1));
  }
  return grid;
}
