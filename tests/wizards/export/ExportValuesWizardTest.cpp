// Runs of the data export wizard on a table of the sandbox server, the file
// read back by other programs (Python's csv module, xmllint, pdftotext,
// LibreOffice) or byte for byte: the values leave as the server holds them
// unless the user sets a format, a wide PDF keeps every column, a DBF names
// and holds its code page, and a template loads back what it saved.

#include "wizards/export/MyDataExportF.h"

#include "appcore/MyAppSettings.h"
#include "appcore/MyClassFactory.h"
#include "appcore/MyServer.h"
#include "exportlib/formats/Outfeed4DBF.h"
#include "exportlib/formats/Outfeed4PDF.h"
#include "foundation/forms/krDialogs.h"
#include "metadata/MySQLMetaDatabase.h"
#include "options/MyOptionsF.h"
#include "shell/AppShellSettings.h"
#include "tests/dataview/DataViewTestSupport.h"
#include "tests/exportlib/LibreOfficeReader.h"
#include "tests/exportlib/PackageParts.h"
#include "tests/support/SettingsTestSupport.h"
#include "tests/support/TestServer.h"
#include "tests/wizards/export/ExportWizardTestSupport.h"
#include "wizards/export/DataExportFunx.h"
#include "wizards/export/ExportEngine.h"
#include "wizards/export/ExportOptionsPages.h"
#include "wizards/export/ExportProgressFm.h"

#include <QAbstractButton>
#include <QApplication>
#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QElapsedTimer>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>
#include <QProcess>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpression>
#include <QSpinBox>
#include <QStringDecoder>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>
#include <QXmlStreamReader>

#include <cmath>
#include <functional>
#include <map>

#include <gtest/gtest.h>

namespace {

std::string S(const QString &s) {
  return s.toStdString();
}

using export_test::WaitUntil;

// The standard output of a program; empty with `error` set when it fails.
QByteArray RunProgram(const QString &program, const QStringList &args, QString &error) {
  QProcess p;
  p.start(program, args);
  if (!p.waitForFinished(60000) || p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0) {
    error = program + QStringLiteral(": ") + QString::fromLocal8Bit(p.readAllStandardError());
    return QByteArray();
  }
  return p.readAllStandardOutput();
}

// A CSV file read by Python's csv module.
std::vector<QStringList> PythonCsv(const QString &file, QChar separator, QString &error) {
  const QString script = QStringLiteral(
      "import csv, json, sys\n"
      "with open(sys.argv[1], newline='', encoding='utf-8-sig') as f:\n"
      "    print(json.dumps(list(csv.reader(f, delimiter=sys.argv[2]))))\n");
  const QByteArray out =
      RunProgram(QStringLiteral("/usr/bin/python3"),
                 {QStringLiteral("-c"), script, file, QString(separator)}, error);
  std::vector<QStringList> rows;
  for (const QJsonValue &row : QJsonDocument::fromJson(out).array()) {
    QStringList cells;
    for (const QJsonValue &cell : row.toArray())
      cells << cell.toString();
    rows.push_back(cells);
  }
  return rows;
}

QByteArray ReadFile(const QString &name) {
  QFile f(name);
  return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

class ExportValuesEnv : public export_test::ExportWizardFixture<TfmMyDataExport> {
protected:
  void SetUp() override {
    ExportWizardFixture::SetUp();
    ASSERT_TRUE(tessaly::test::FindSandboxServer(Sandbox, WhyNot)) << S(WhyNot);
    Scratch = std::make_unique<tessaly::test::ScratchDatabase>(Sandbox);
    Db = std::make_unique<TMyDatabase>();
    Db->SetName(Scratch->Name());
    Db->SetAlias(Scratch->Name());
    Db->SetHost(Sandbox.Host);
    Db->SetPort(QString::number(Sandbox.Port));
    Db->SetLogin(Sandbox.User);
    Db->SetPassword(Sandbox.Password);
    Db->SetLoginPrompt(false);
    ASSERT_TRUE(Db->Connect());
    Db->setProperty("ExportDir", Dir.path());
  }
  void TearDown() override {
    // The wizards go first: a run may still read from the connection.
    CloseWizards();
    if (Db)
      Db->Disconnect();
    ExportWizardFixture::TearDown();
  }
  // The wizard on a table, the format chosen as the user chooses it.
  QPointer<TfmDataExport> Wizard(const QString &table, TAllowedExport type) {
    QPointer<TfmDataExport> w = ShowDataExportWizard(Db.get(), table, QString(), table);
    EXPECT_TRUE(w);
    if (!w)
      return w;
    w->rgDestFormat()->button(type)->setChecked(true);
    EXPECT_EQ(w->ExportEngine()->ExportType(), type);
    w->cbCloseWizard()->setChecked(false);
    return w;
  }
  // Runs the wizard; the progress of the run.
  const TExportProgress &Run(TfmDataExport *w) {
    w->aReady()->trigger();
    EXPECT_TRUE(WaitUntil([&] { return w->ThreadTerminatedFlag(); }));
    QCoreApplication::processEvents();
    return w->ProgressFrame()->Progress();
  }
  // The file dialog that the wizard opens next (a template's) takes the file
  // of that name; every other dialog is accepted.
  static void ChooseFile(const QString &name) {
    SetDialogRunHook([name](QDialog *dialog) {
      if (auto *files = qobject_cast<QFileDialog *>(dialog))
        files->selectFile(name);
      QMetaObject::invokeMethod(
          dialog, [dialog] { dialog->QDialog::accept(); }, Qt::QueuedConnection);
    });
  }
  // The server's own text of a query's values, row by row.
  QStringList Rows(const QString &sql) {
    return dataview_test::ClientQuery(Sandbox,
                                      QStringLiteral("USE `%1`; %2").arg(Scratch->Name(), sql));
  }

  tessaly::test::MySqlServer Sandbox;
  QString WhyNot;
  std::unique_ptr<tessaly::test::ScratchDatabase> Scratch;
  std::unique_ptr<TMyDatabase> Db;
  QTemporaryDir Dir;
};

const char *const kValuesTable =
    "CREATE TABLE v (id SMALLINT UNSIGNED PRIMARY KEY, release_year YEAR, length INT, "
    "big BIGINT UNSIGNED, cost DECIMAL(20,10), rate DECIMAL(4,2), ratio DOUBLE, code VARCHAR(10), "
    "title VARCHAR(40)) CHARACTER SET utf8mb4";
const char *const kValuesRows =
    "INSERT INTO v VALUES "
    "(1, 2006, 1000, 18446744073709551615, 12345678.1234567890, 0.99, -0.000123, '007', "
    "'ACADEMY DINOSAUR'),"
    "(2, 1901, 1234567, 0, -0.0000000001, 4.99, 3.14159265358979, '0042', 'Ωμέγα 漢字 😀'),"
    "(3, 2155, -5, 1, 0, 10.00, 1e300, '', 'x')";

} // namespace

// With the default formats every number leaves as the server holds it: no
// grouping on integers and YEAR, every digit of a DECIMAL, the shortest
// exact text of a DOUBLE. A format the user sets is kept.
TEST_F(ExportValuesEnv, NumbersLeaveExactlyUnlessTheUserSetsAFormat) {
  ASSERT_EQ(Scratch->Exec(QString::fromUtf8(kValuesTable)), QString());
  ASSERT_EQ(Scratch->Exec(QString::fromUtf8(kValuesRows)), QString());
  // The server's text of each value (the client writes a DOUBLE in its
  // shortest exact form too).
  const QStringList server = Rows(QStringLiteral(
      "SELECT id, release_year, length, big, cost, rate, ratio, code, title FROM v ORDER BY id"));
  ASSERT_EQ(server.size(), 3);
  std::vector<QStringList> expected;
  for (const QString &line : server)
    expected.push_back(line.split(QLatin1Char('\t')));
  // 1e300 as the client writes it, and as an exact text has it.
  EXPECT_EQ(S(expected[2][6]), "1e300");
  expected[2][6] = QStringLiteral("1E+300");
  // The titles as inserted (the client's own character set shows no emoji).
  expected[0][8] = QStringLiteral("ACADEMY DINOSAUR");
  expected[1][8] = QString::fromUtf8("Ωμέγα 漢字 😀");

  {
    QPointer<TfmDataExport> w = Wizard(QStringLiteral("v"), aeCSV);
    ASSERT_TRUE(w);
    EXPECT_TRUE(w->findChild<QLineEdit *>(QStringLiteral("edIntegerFormat"))->text().isEmpty());
    EXPECT_TRUE(w->findChild<QLineEdit *>(QStringLiteral("edFloatFormat"))->text().isEmpty());
    w->ExportEngine()->ASCIIOptions()->SetCSVComma(QLatin1Char(';'));
    const QString file = w->edFileName()->text();
    const TExportProgress &p = Run(w);
    ASSERT_FALSE(p.WithErrors()) << S(p.Log().back().Text);
    QString error;
    const std::vector<QStringList> csv = PythonCsv(file, u';', error);
    ASSERT_EQ(csv.size(), 4u) << S(error);
    for (size_t r = 0; r < 3; ++r)
      EXPECT_EQ(csv[r + 1], expected[r]) << r;
    w->Free();
    QCoreApplication::processEvents();
  }
  // The other text formats: every exact text is there, no rounded or
  // grouped one. (DIF's code page holds no Greek: its numbers are checked
  // in ADifKeepsEveryDigitOfAWideNumber.)
  const struct {
    TAllowedExport Type;
    const char *Name;
  } texts[] = {
      {aeTXT, "TXT"}, {aeHTML, "HTML"}, {aeXML, "XML"}, {aeSYLK, "SYLK"}, {aeTEX, "LaTeX"}};
  for (const auto &t : texts) {
    SCOPED_TRACE(t.Name);
    QPointer<TfmDataExport> w = Wizard(QStringLiteral("v"), t.Type);
    ASSERT_TRUE(w);
    const QString file = w->edFileName()->text();
    const TExportProgress &p = Run(w);
    ASSERT_FALSE(p.WithErrors()) << S(p.Log().back().Text);
    QString text = QString::fromUtf8(ReadFile(file));
    if (t.Type == aeXML || t.Type == aeHTML) {
      // The values as an XML reader gives them.
      QString error;
      QStringList args{QStringLiteral("--xpath"),
                       t.Type == aeXML ? QStringLiteral("//ROW/@*") : QStringLiteral("//td")};
      if (t.Type == aeHTML)
        args.prepend(QStringLiteral("--html"));
      text = QString::fromUtf8(RunProgram(QStringLiteral("xmllint"), args << file, error));
      ASSERT_FALSE(text.isEmpty()) << S(error);
    }
    for (const char *exact : {"2006", "1000", "1234567", "18446744073709551615",
                              "12345678.1234567890", "-0.0000000001", "-0.000123",
                              "3.14159265358979", "0.99"})
      EXPECT_TRUE(text.contains(QLatin1String(exact))) << exact << "\n" << S(text);
    for (const char *changed : {"2,006", "1,000", "1,234,567", "12,345,678"})
      EXPECT_FALSE(text.contains(QLatin1String(changed))) << changed;
    // No DOUBLE cut to two places.
    EXPECT_EQ(text.count(QStringLiteral("3.14")), text.count(QStringLiteral("3.14159265358979")));
    w->Free();
    QCoreApplication::processEvents();
  }
  // A format the user sets is kept.
  {
    QPointer<TfmDataExport> w = Wizard(QStringLiteral("v"), aeCSV);
    ASSERT_TRUE(w);
    auto *integer = w->findChild<QLineEdit *>(QStringLiteral("edIntegerFormat"));
    auto *floating = w->findChild<QLineEdit *>(QStringLiteral("edFloatFormat"));
    integer->setText(QStringLiteral("#,##0"));
    integer->textEdited(integer->text());
    floating->setText(QStringLiteral("0.00"));
    floating->textEdited(floating->text());
    w->ExportEngine()->ASCIIOptions()->SetCSVComma(QLatin1Char(';'));
    w->ExportEngine()->Formats()->SetThousandSeparator(QLatin1Char(','));
    w->ExportEngine()->Formats()->SetDecimalSeparator(QLatin1Char('.'));
    const QString file = w->edFileName()->text();
    const TExportProgress &p = Run(w);
    ASSERT_FALSE(p.WithErrors()) << S(p.Log().back().Text);
    QString error;
    const std::vector<QStringList> csv = PythonCsv(file, u';', error);
    ASSERT_EQ(csv.size(), 4u) << S(error);
    EXPECT_EQ(S(csv[1][2]), "1,000");
    EXPECT_EQ(S(csv[2][2]), "1,234,567");
    EXPECT_EQ(S(csv[1][6]), "0.00");
    EXPECT_EQ(S(csv[2][6]), "3.14");
    EXPECT_EQ(S(csv[1][7]), "007");
    w->Free();
    QCoreApplication::processEvents();
  }
}

// A YEAR reads as a year in every format, never grouped as an amount
// ("2,006"), as the grid shows it; an INT of the same table keeps the
// integer format, which the 97-2003 and 2007 workbooks show grouped.
TEST_F(ExportValuesEnv, AYearIsNeverGroupedInAnyFormat) {
  ASSERT_EQ(
      Scratch->Exec(QStringLiteral("CREATE TABLE yr (id INT PRIMARY KEY, made YEAR, length INT)")),
      QString());
  ASSERT_EQ(Scratch->Exec(QStringLiteral(
                "INSERT INTO yr VALUES (1, 2006, 1000), (2, 1901, 7), (3, 2155, 12345)")),
            QString());
  const struct {
    TAllowedExport Type;
    const char *Name;
    bool Sheet;
  } types[] = {{aeXlsx, "XLSX", true},  {aeXLS, "XLS", true},  {aeODS, "ODS", true},
               {aeCSV, "CSV", false},   {aeTXT, "TXT", false}, {aeHTML, "HTML", false},
               {aeDocx, "DOCX", false}, {aeODT, "ODT", false}, {aeRTF, "RTF", false},
               {aePDF, "PDF", false}};
  for (const auto &t : types) {
    SCOPED_TRACE(t.Name);
    QPointer<TfmDataExport> w = Wizard(QStringLiteral("yr"), t.Type);
    ASSERT_TRUE(w);
    w->ExportEngine()->Formats()->SetThousandSeparator(QLatin1Char(','));
    w->ExportEngine()->Formats()->SetDecimalSeparator(QLatin1Char('.'));
    const QString file = w->edFileName()->text();
    const TExportProgress &p = Run(w);
    ASSERT_FALSE(p.WithErrors()) << S(p.Log().back().Text);
    QString error;
    if (t.Sheet) {
      // The cells as LibreOffice shows them.
      std::vector<QStringList> grid;
      ASSERT_TRUE(ReadWithLibreOffice(file, QString(), grid, error)) << S(error);
      ASSERT_EQ(grid.size(), 4u);
      EXPECT_EQ(S(grid[1].value(1)), "2006");
      EXPECT_EQ(S(grid[2].value(1)), "1901");
      EXPECT_EQ(S(grid[3].value(1)), "2155");
      // (The ODS integer style has no grouping of its own.)
      if (t.Type != aeODS) {
        EXPECT_EQ(S(grid[1].value(2)), "1,000");
        EXPECT_EQ(S(grid[3].value(2)), "12,345");
      }
      // Still numbers: the raw values are the same.
      ASSERT_TRUE(ReadWithLibreOffice(file, QString(), grid, error, true)) << S(error);
      EXPECT_EQ(S(grid[1].value(1)), "2006");
    } else {
      QString text;
      if (t.Type == aePDF)
        text = QString::fromUtf8(RunProgram(QStringLiteral("pdftotext"),
                                            {QStringLiteral("-layout"), file, QStringLiteral("-")},
                                            error));
      else if (t.Type == aeCSV || t.Type == aeTXT || t.Type == aeHTML)
        text = QString::fromUtf8(ReadFile(file));
      else
        text = QString::fromUtf8(ConvertWithLibreOffice(
            file, QStringLiteral("txt:Text (encoded):UTF8"), QStringLiteral("txt"), error));
      ASSERT_FALSE(text.isEmpty()) << S(error);
      for (const char *year : {"2006", "1901", "2155"})
        EXPECT_TRUE(text.contains(QLatin1String(year))) << year << "\n" << S(text);
      for (const char *grouped : {"2,006", "1,901", "2,155"})
        EXPECT_FALSE(text.contains(QLatin1String(grouped))) << grouped << "\n" << S(text);
    }
    w->Free();
    QCoreApplication::processEvents();
  }
}

// A table wider than the page keeps every column: pdftotext reads every
// column name and every value back.
TEST_F(ExportValuesEnv, AWideTableKeepsEveryColumnInThePdf) {
  ASSERT_EQ(Scratch->Exec(QStringLiteral(
                "CREATE TABLE film (film_id SMALLINT UNSIGNED PRIMARY KEY, title VARCHAR(128), "
                "description TEXT, release_year YEAR, language_id TINYINT UNSIGNED, "
                "original_language_id TINYINT UNSIGNED, rental_duration TINYINT UNSIGNED, "
                "rental_rate DECIMAL(4,2), length SMALLINT UNSIGNED, replacement_cost "
                "DECIMAL(5,2), rating ENUM('G','PG','PG-13','R','NC-17'), special_features "
                "SET('Trailers','Commentaries','Deleted Scenes','Behind the Scenes'), "
                "last_update TIMESTAMP) CHARACTER SET utf8mb4")),
            QString());
  QString insert = QStringLiteral("INSERT INTO film VALUES ");
  for (int i = 1; i <= 60; ++i)
    insert += QStringLiteral("%1(%2, 'TITLE %2', 'A Epic Drama of a Feminist And a Mad Scientist "
                             "who must Battle a Teacher in The Canadian Rockies %2', 2006, 1, "
                             "NULL, 6, 0.99, %3, 20.99, 'PG', 'Deleted Scenes,Behind the Scenes', "
                             "'2006-02-15 05:03:42')")
                  .arg(i > 1 ? QStringLiteral(",") : QString())
                  .arg(i)
                  .arg(80 + i);
  ASSERT_EQ(Scratch->Exec(insert), QString());
  QPointer<TfmDataExport> w = Wizard(QStringLiteral("film"), aePDF);
  ASSERT_TRUE(w);
  const QString file = w->edFileName()->text();
  const TExportProgress &p = Run(w);
  ASSERT_FALSE(p.WithErrors()) << S(p.Log().back().Text);
  EXPECT_EQ(p.ExportedRows(), 60);
  QString error;
  const QString text = QString::fromUtf8(
      RunProgram(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), file, QStringLiteral("-")},
                 error));
  ASSERT_FALSE(text.isEmpty()) << S(error);
  for (const char *name :
       {"film_id", "title", "description", "release_year", "language_id", "original_language_id",
        "rental_duration", "rental_rate", "length", "replacement_cost", "rating",
        "special_features", "last_update"})
    EXPECT_TRUE(text.contains(QLatin1String(name))) << name;
  // Every row's title and length, and the last column's value of each row.
  for (int i = 1; i <= 60; ++i) {
    EXPECT_TRUE(text.contains(QStringLiteral("TITLE %1\n").arg(i)) ||
                text.contains(QStringLiteral("TITLE %1 ").arg(i)))
        << i;
    EXPECT_TRUE(text.contains(QStringLiteral(" %1 ").arg(80 + i)) ||
                text.contains(QStringLiteral(" %1\n").arg(80 + i)))
        << i;
  }
  EXPECT_EQ(text.count(QStringLiteral("Behind the Scenes")), 60);
  // No text runs off a page: pdftotext's bounding boxes stay inside it.
  const QString box = QString::fromUtf8(
      RunProgram(QStringLiteral("pdftotext"), {QStringLiteral("-bbox"), file, QStringLiteral("-")},
                 error));
  ASSERT_FALSE(box.isEmpty()) << S(error);
  const double pageWidth = box.section(QStringLiteral("<page width=\""), 1).section(u'"', 0, 0).toDouble();
  ASSERT_GT(pageWidth, 0);
  const QStringList words = box.split(QStringLiteral("<word "));
  for (qsizetype i = 1; i < words.size(); ++i) {
    const double right = words[i].section(QStringLiteral("xMax=\""), 1).section(u'"', 0, 0).toDouble();
    EXPECT_LE(right, pageWidth) << S(words[i].left(80));
  }
}

// A DBF table holds its texts in the code page its header names: the first
// that holds the data by default, the one chosen otherwise; a value the
// chosen one cannot hold fails the run with its column instead of a "?".
TEST_F(ExportValuesEnv, ADbfNamesAndHoldsItsCodePage) {
  ASSERT_EQ(Scratch->Exec(QStringLiteral("CREATE TABLE g (id INT PRIMARY KEY, name VARCHAR(20)) "
                                         "CHARACTER SET utf8mb4")),
            QString());
  const struct {
    const char *Text;
    int Choice; // the code page box's value: 0 automatic
    int CodePage, Driver;
    const char *Decoder; // empty: the run fails
  } cases[] = {
      {"Ωμέγα abc", 0, 1253, 0xCB, "windows-1253"},
      {"Grüße", 0, 1252, 0x03, "windows-1252"},
      {"漢字テスト", 0, 932, 0x7B, "Shift_JIS"},
      {"Привет", 866, 866, 0x65, "IBM866"},
      {"Ωμέγα", 1252, 1252, 0x03, ""},
      {"Ωμέγα 漢字", 0, 0, 0, ""},
      {"Ωμέγα 漢字", TExportEngine::DBFUtf8, 0, 0, "UTF-8"},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.Text);
    ASSERT_EQ(Scratch->Exec(QStringLiteral("DELETE FROM g")), QString());
    ASSERT_EQ(Scratch->Exec(QStringLiteral("INSERT INTO g VALUES (1, '%1'), (2, 'plain')")
                                .arg(QString::fromUtf8(c.Text))),
              QString());
    QPointer<TfmDataExport> w = Wizard(QStringLiteral("g"), aeDBF);
    ASSERT_TRUE(w);
    auto *page = w->findChild<TExportDBFPage *>(QStringLiteral("tsDBF"));
    ASSERT_TRUE(page);
    QComboBox *box = page->cbDBFCodePage();
    EXPECT_EQ(box->currentIndex(), 0) << "automatic by default";
    box->setCurrentIndex(box->findData(c.Choice));
    ASSERT_EQ(w->ExportEngine()->DBFCodePage(), c.Choice);
    const QString file = w->edFileName()->text();
    QFile::remove(file);
    const TExportProgress &p = Run(w);
    QString log;
    for (const auto &line : p.Log())
      log += line.Text + QLatin1Char('\n');
    if (!*c.Decoder) {
      EXPECT_TRUE(p.WithErrors());
      EXPECT_TRUE(log.contains(c.Choice ? QStringLiteral("cannot be written in code page 1252")
                                        : QStringLiteral("No code page")))
          << S(log);
      w->Free();
      QCoreApplication::processEvents();
      continue;
    }
    ASSERT_FALSE(p.WithErrors()) << S(log);
    const QByteArray bytes = ReadFile(file);
    ASSERT_GT(bytes.size(), 32 + 64 + 1);
    EXPECT_EQ(int(quint8(bytes[29])), c.Driver);
    // The records after the header and two descriptors; the NAME field
    // follows the 11 digits of ID and the deletion flag.
    const int headerSize = quint8(bytes[8]) | quint8(bytes[9]) << 8;
    const int recordSize = quint8(bytes[10]) | quint8(bytes[11]) << 8;
    const QByteArray name = bytes.mid(headerSize + 1 + 11, recordSize - 12);
    QStringDecoder decode(c.Decoder);
    ASSERT_TRUE(decode.isValid());
    EXPECT_EQ(S(QString(decode(name)).trimmed()), c.Text) << bytes.toHex(' ').toStdString();
    w->Free();
    QCoreApplication::processEvents();
  }
}

// The fields of a DBF table's records, by name, as the file holds them.
std::vector<std::map<QByteArray, QByteArray>> DbfRecords(const QByteArray &bytes,
                                                         std::map<QByteArray, char> &types) {
  std::vector<std::map<QByteArray, QByteArray>> records;
  if (bytes.size() < 33)
    return records;
  const int count = quint8(bytes[4]) | quint8(bytes[5]) << 8;
  const int headerSize = quint8(bytes[8]) | quint8(bytes[9]) << 8;
  const int recordSize = quint8(bytes[10]) | quint8(bytes[11]) << 8;
  std::vector<std::pair<QByteArray, int>> fields;
  for (int at = 32; at + 32 <= headerSize && bytes[at] != '\x0D'; at += 32) {
    const QByteArray name = bytes.mid(at, 11).split('\0').first();
    types[name] = bytes[at + 11];
    fields.emplace_back(name, quint8(bytes[at + 16]));
  }
  for (int r = 0; r < count; ++r) {
    int at = headerSize + r * recordSize + 1;
    std::map<QByteArray, QByteArray> record;
    for (const auto &[name, length] : fields) {
      record[name] = bytes.mid(at, length).trimmed();
      at += length;
    }
    records.push_back(record);
  }
  return records;
}

// A DBF text field holds the whole text of its column in the table's
// encoding: the column's length counts characters, which UTF-8 or a
// double-byte code page writes in more bytes (VARCHAR(5) "Ωμέγα" went as
// "Ωμ"). A text longer than the 254 bytes a field holds is cut, and the
// log says so.
TEST_F(ExportValuesEnv, ADbfTextFieldHoldsTheWholeTextOfItsColumn) {
  ASSERT_EQ(Scratch->Exec(QStringLiteral("CREATE TABLE w5 (id INT PRIMARY KEY, s VARCHAR(5), "
                                         "l VARCHAR(300)) CHARACTER SET utf8mb4")),
            QString());
  const struct {
    const char *Text;
    int Choice;
    const char *Decoder;
    int Length; // of the field S
  } cases[] = {
      {"Ωμέγα", TExportEngine::DBFUtf8, "UTF-8", 10},
      {"漢字テスト", 932, "Shift_JIS", 10},
      {"漢字テスト", TExportEngine::DBFUtf8, "UTF-8", 15},
      {"abc", TExportEngine::DBFUtf8, "UTF-8", 5},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.Text);
    ASSERT_EQ(Scratch->Exec(QStringLiteral("DELETE FROM w5")), QString());
    ASSERT_EQ(Scratch->Exec(QStringLiteral("INSERT INTO w5 VALUES (1, '%1', REPEAT('x', 300)), "
                                           "(2, 'a', 'short'), (3, NULL, NULL)")
                                .arg(QString::fromUtf8(c.Text))),
              QString());
    QPointer<TfmDataExport> w = Wizard(QStringLiteral("w5"), aeDBF);
    ASSERT_TRUE(w);
    QComboBox *box = w->findChild<TExportDBFPage *>(QStringLiteral("tsDBF"))->cbDBFCodePage();
    box->setCurrentIndex(box->findData(c.Choice));
    const QString file = w->edFileName()->text();
    QFile::remove(file);
    const TExportProgress &p = Run(w);
    ASSERT_FALSE(p.WithErrors()) << S(p.Log().back().Text);
    QStringList cut;
    for (const auto &line : p.Log())
      if (line.Text.contains(QLatin1String("254 bytes")))
        cut << line.Text;
    EXPECT_EQ(cut, QStringList{QStringLiteral("1 text(s) longer than 254 bytes, the most a DBF "
                                              "text field holds, were cut to that length.")});
    std::map<QByteArray, char> types;
    const QByteArray bytes = ReadFile(file);
    auto records = DbfRecords(bytes, types);
    ASSERT_EQ(records.size(), 3u);
    EXPECT_EQ(types["S"], 'C');
    EXPECT_EQ(int(quint8(bytes[32 + 32 + 16])), c.Length);
    QStringDecoder decode(c.Decoder);
    EXPECT_EQ(S(decode(records[0]["S"])), c.Text);
    EXPECT_EQ(S(QString::fromLatin1(records[1]["S"])), "a");
    EXPECT_EQ(records[0]["L"], QByteArray(254, 'x'));
    EXPECT_EQ(records[1]["L"], QByteArray("short"));
    w->Free();
    QCoreApplication::processEvents();
  }
}

// A TIME goes into a DBF table as its text, a date field holding no time of
// day (nor 838 hours): it went as an empty date. A date-time keeps its day
// in a date field, or goes whole as its text when the DBF page says so,
// which a template keeps.
TEST_F(ExportValuesEnv, ADbfKeepsItsTimesAsTexts) {
  ASSERT_EQ(Scratch->Exec(QStringLiteral(
                "CREATE TABLE tm (id INT PRIMARY KEY, t TIME(3), dt DATETIME(6), d DATE)")),
            QString());
  ASSERT_EQ(Scratch->Exec(QStringLiteral(
                "INSERT INTO tm VALUES (1, '-12:34:56.789', '2024-02-29 13:14:15.678901', "
                "'2024-02-29'), (2, '838:59:59', '1000-01-01 00:00:00.000001', NULL), "
                "(3, '08:00:00.5', NULL, '1999-12-31'), (4, NULL, NULL, NULL)")),
            QString());
  const QString templateFile = Dir.filePath(QStringLiteral("dbf.exp"));
  const struct {
    bool DateTimeAsText;
    char DateTimeType;
    const char *DateTimes[4];
  } cases[] = {
      {false, 'D', {"20240229", "10000101", "", ""}},
      {true, 'C', {"13:14:15.678901", "00:00:00.000001", "", ""}},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.DateTimeAsText);
    QPointer<TfmDataExport> w = Wizard(QStringLiteral("tm"), aeDBF);
    ASSERT_TRUE(w);
    auto *page = w->findChild<TExportDBFPage *>(QStringLiteral("tsDBF"));
    ASSERT_TRUE(page);
    EXPECT_FALSE(page->chDBFTimeAsText()->isChecked()) << "a date field by default";
    page->chDBFTimeAsText()->setChecked(c.DateTimeAsText);
    if (c.DateTimeAsText) {
      // kept by a template, which a fresh wizard loads onto the page
      ChooseFile(templateFile);
      w->aSaveTemplate()->trigger();
      SetDialogRunHook(nullptr);
      w->Free();
      QCoreApplication::processEvents();
      w = Wizard(QStringLiteral("tm"), aeCSV);
      ASSERT_TRUE(w);
      ChooseFile(templateFile);
      w->aLoadTemplate()->trigger();
      SetDialogRunHook(nullptr);
      ASSERT_EQ(w->ExportEngine()->ExportType(), aeDBF);
      page = w->findChild<TExportDBFPage *>(QStringLiteral("tsDBF"));
      EXPECT_TRUE(page->chDBFTimeAsText()->isChecked());
    }
    const QString file = w->edFileName()->text();
    QFile::remove(file);
    const TExportProgress &p = Run(w);
    ASSERT_FALSE(p.WithErrors()) << S(p.Log().back().Text);
    std::map<QByteArray, char> types;
    const auto records = DbfRecords(ReadFile(file), types);
    ASSERT_EQ(records.size(), 4u);
    EXPECT_EQ(types["T"], 'C');
    EXPECT_EQ(types["DT"], c.DateTimeType);
    EXPECT_EQ(types["D"], 'D');
    const char *const times[] = {"-12:34:56.789", "838:59:59.000", "08:00:00.500", ""};
    const char *const dates[] = {"20240229", "", "19991231", ""};
    for (size_t r = 0; r < records.size(); ++r) {
      SCOPED_TRACE(r);
      auto record = records[r];
      EXPECT_EQ(record["T"].toStdString(), times[r]);
      EXPECT_EQ(record["D"].toStdString(), dates[r]);
      if (c.DateTimeAsText)
        EXPECT_TRUE(record["DT"].endsWith(c.DateTimes[r])) << record["DT"].toStdString();
      else
        EXPECT_EQ(record["DT"].toStdString(), c.DateTimes[r]);
    }
    w->Free();
    QCoreApplication::processEvents();
  }
}

// Characters the PDF's fonts cannot show are printed as "?", and the log
// says how many, once; a table whose texts they all show gets no such line.
TEST_F(ExportValuesEnv, APdfSaysHowManyCharactersItsFontsCouldNotShow) {
  ASSERT_EQ(Scratch->Exec(QStringLiteral("CREATE TABLE chars (id INT PRIMARY KEY, t VARCHAR(40)) "
                                         "CHARACTER SET utf8mb4")),
            QString());
  ASSERT_EQ(Scratch->Exec(QStringLiteral("INSERT INTO chars VALUES (1, 'Ωμέγα 漢字'), "
                                         "(2, 'café – naïve €5'), (3, 'Why?')")),
            QString());
  const struct {
    const char *Where;
    int Missed;
  } cases[] = {{"", 7}, {"id > 1", 0}};
  for (const auto &c : cases) {
    SCOPED_TRACE(c.Where);
    QPointer<TfmDataExport> w = ShowDataExportWizard(
        Db.get(), QStringLiteral("chars"),
        *c.Where ? QStringLiteral("SELECT * FROM chars WHERE %1").arg(QLatin1String(c.Where))
                 : QString(),
        QStringLiteral("chars"));
    ASSERT_TRUE(w);
    w->rgDestFormat()->button(aePDF)->setChecked(true);
    w->cbCloseWizard()->setChecked(false);
    const QString file = w->edFileName()->text();
    const TExportProgress &p = Run(w);
    ASSERT_FALSE(p.WithErrors()) << S(p.Log().back().Text);
    QStringList missed;
    for (const auto &line : p.Log())
      if (line.Text.contains(QLatin1String("cannot show")))
        missed << line.Text;
    QString error;
    const QString text = QString::fromUtf8(
        RunProgram(QStringLiteral("pdftotext"), {file, QStringLiteral("-")}, error));
    ASSERT_FALSE(text.isEmpty()) << S(error);
    // The "?" of "Why?" is the text's own.
    EXPECT_EQ(text.count(u'?') - 1, c.Missed) << S(text);
    if (c.Missed == 0) {
      EXPECT_EQ(missed, QStringList());
      EXPECT_TRUE(text.contains(QString::fromUtf8("café – naïve €5"))) << S(text);
    } else {
      ASSERT_EQ(missed.size(), 1);
      EXPECT_EQ(S(missed[0]), "7 character(s) that the PDF's fonts cannot show (such as Greek, "
                              "Chinese or emoji) were printed as \"?\"; export the data as ODT "
                              "or DOCX to keep them.");
      EXPECT_TRUE(w->ProgressFrame()->reLog()->toPlainText().contains(missed[0]));
    }
    w->Free();
    QCoreApplication::processEvents();
  }
}

// A text longer than a spreadsheet cell holds is cut to fit, and the log
// says so; the file opens with the cut text and the other values whole.
TEST_F(ExportValuesEnv, ATextTooLongForACellIsCutAndTheLogSaysSo) {
  ASSERT_EQ(Scratch->Exec(QStringLiteral("CREATE TABLE lt (id INT PRIMARY KEY, t LONGTEXT) "
                                         "CHARACTER SET utf8mb4")),
            QString());
  ASSERT_EQ(Scratch->Exec(QStringLiteral("INSERT INTO lt VALUES (1, CONCAT(REPEAT('a', 32767), "
                                         "'cut off')), (2, 'short'), (3, REPEAT('b', 32767))")),
            QString());
  const struct {
    TAllowedExport Type;
    const char *Name;
  } types[] = {{aeXlsx, "XLSX"}, {aeXLS, "XLS"}};
  for (const auto &t : types) {
    SCOPED_TRACE(t.Name);
    QPointer<TfmDataExport> w = Wizard(QStringLiteral("lt"), t.Type);
    ASSERT_TRUE(w);
    const QString file = w->edFileName()->text();
    const TExportProgress &p = Run(w);
    ASSERT_FALSE(p.WithErrors()) << S(p.Log().back().Text);
    QStringList cut;
    for (const auto &line : p.Log())
      if (line.Text.contains(QLatin1String("32767")))
        cut << line.Text;
    ASSERT_EQ(cut.size(), 1);
    EXPECT_EQ(S(cut[0]),
              "1 text(s) longer than 32767 characters, the most a cell holds, were cut to "
              "that length.");
    EXPECT_TRUE(w->ProgressFrame()->reLog()->toPlainText().contains(cut[0]));
    std::vector<QStringList> grid;
    QString error;
    ASSERT_TRUE(ReadWithLibreOffice(file, QString(), grid, error)) << S(error);
    ASSERT_EQ(grid.size(), 4u);
    EXPECT_EQ(grid[1].value(1), QString(32767, u'a'));
    EXPECT_EQ(grid[2].value(1), QStringLiteral("short"));
    EXPECT_EQ(grid[3].value(1), QString(32767, u'b'));
    w->Free();
    QCoreApplication::processEvents();
  }
}

// The Null string the user types on the formats page stands in the cells of
// NULL values, also in a BLOB column, whatever characters it holds: the
// rows after it keep every value when another program reads the file.
TEST_F(ExportValuesEnv, ANullStringWithMarkupCharactersKeepsTheRowsAfterIt) {
  ASSERT_EQ(Scratch->Exec(QStringLiteral("CREATE TABLE nb (id INT PRIMARY KEY, bl BLOB, "
                                         "t VARCHAR(10), n INT)")),
            QString());
  ASSERT_EQ(Scratch->Exec(QStringLiteral("INSERT INTO nb VALUES (1, NULL, 'after', NULL), "
                                         "(2, 'x', 'kept', 7)")),
            QString());
  const struct {
    TAllowedExport Type;
    const char *Name;
  } types[] = {{aeXlsx, "XLSX"}, {aeODS, "ODS"}, {aeXLS, "XLS"}};
  for (const auto &t : types) {
    SCOPED_TRACE(t.Name);
    QPointer<TfmDataExport> w = Wizard(QStringLiteral("nb"), t.Type);
    ASSERT_TRUE(w);
    auto *nullString = w->findChild<QLineEdit *>(QStringLiteral("edNullString"));
    ASSERT_TRUE(nullString);
    // What the last run typed is the next one's default ("Auto save format
    // strings"): the user types over it.
    nullString->selectAll();
    QTest::keyClicks(nullString, QStringLiteral("<null> & ..."));
    EXPECT_EQ(w->ExportEngine()->Formats()->NullString(), QStringLiteral("<null> & ..."));
    const QString file = w->edFileName()->text();
    const TExportProgress &p = Run(w);
    ASSERT_FALSE(p.WithErrors()) << S(p.Log().back().Text);
    std::vector<QStringList> grid;
    QString error;
    ASSERT_TRUE(ReadWithLibreOffice(file, QString(), grid, error)) << S(error);
    ASSERT_EQ(grid.size(), 3u);
    EXPECT_EQ(grid[1], (QStringList{QStringLiteral("1"), QStringLiteral("<null> & ..."),
                                    QStringLiteral("after"), QStringLiteral("<null> & ...")}));
    EXPECT_EQ(grid[2], (QStringList{QStringLiteral("2"), QStringLiteral("eA=="),
                                    QStringLiteral("kept"), QStringLiteral("7")}));
    w->Free();
    QCoreApplication::processEvents();
  }
}

// "Skip" and "Export only" on the options page mean the same rows in every
// format: the records after the skipped ones, as many as asked for.
TEST_F(ExportValuesEnv, SkippedRecordsDoNotCountAgainstTheRecordsToExport) {
  ASSERT_EQ(Scratch->Exec(QStringLiteral("CREATE TABLE rr (id INT PRIMARY KEY, t VARCHAR(10))")),
            QString());
  ASSERT_EQ(Scratch->Exec(QStringLiteral("INSERT INTO rr VALUES (1, 'a'), (2, 'b'), (3, 'c'), "
                                         "(4, 'd'), (5, 'e')")),
            QString());
  const struct {
    TAllowedExport Type;
    const char *Name;
    const char *Filter;
  } types[] = {{aeXLS, "XLS", ""}, {aeXlsx, "XLSX", ""}, {aeCSV, "CSV", "CSV:44,34,76,1"}};
  for (const auto &t : types) {
    SCOPED_TRACE(t.Name);
    QPointer<TfmDataExport> w = Wizard(QStringLiteral("rr"), t.Type);
    ASSERT_TRUE(w);
    w->findChild<QSpinBox *>(QStringLiteral("seSkipCount"))->setValue(2);
    w->findChild<QRadioButton *>(QStringLiteral("raExportOnly"))->click();
    w->findChild<QSpinBox *>(QStringLiteral("seExportCount"))->setValue(2);
    const QString file = w->edFileName()->text();
    const TExportProgress &p = Run(w);
    ASSERT_FALSE(p.WithErrors()) << S(p.Log().back().Text);
    EXPECT_EQ(p.SkippedRows(), 2);
    EXPECT_EQ(p.ExportedRows(), 2);
    std::vector<QStringList> grid;
    QString error;
    ASSERT_TRUE(ReadWithLibreOffice(file, QString::fromLatin1(t.Filter), grid, error)) << S(error);
    ASSERT_EQ(grid.size(), 3u);
    EXPECT_EQ(grid[1], (QStringList{QStringLiteral("3"), QStringLiteral("c")}));
    EXPECT_EQ(grid[2], (QStringList{QStringLiteral("4"), QStringLiteral("d")}));
    w->Free();
    QCoreApplication::processEvents();
  }
}

// A template saved from the wizard loads back what was set: the header and
// footer lines with blanks, commas, quotes and Unicode, the fields, the
// default A4 PDF page, the formats.
TEST_F(ExportValuesEnv, ATemplateLoadsBackWhatItSaved) {
  ASSERT_EQ(Scratch->Exec(QString::fromUtf8(kValuesTable)), QString());
  QPointer<TfmDataExport> w = Wizard(QStringLiteral("v"), aePDF);
  ASSERT_TRUE(w);
  const QStringList header{QStringLiteral("Header line äö"), QStringLiteral("\"quoted\", and more"),
                           QStringLiteral("  two leading"), QStringLiteral("😀 ,\"")};
  const QStringList footer{QStringLiteral("\"first\",\"last\"")};
  w->mmHeader()->setPlainText(header.join(QLatin1Char('\n')));
  w->mmFooter()->setPlainText(footer.join(QLatin1Char('\n')));
  TExportEngine *e = w->ExportEngine();
  ASSERT_EQ(e->Header(), header);
  e->SetExportedFields({QStringLiteral("title"), QStringLiteral("code")});
  e->SetFieldCaptions({QStringLiteral("first name"), QStringLiteral("last, name")});
  e->Formats()->SetDateFormat(QStringLiteral("yyyy-mm-dd"));
  const TOutfeedPDFPageOptions page = e->PDFExport()->Options().PageOptions;
  EXPECT_EQ(page.Format(), Outfeed4Common::pfA4);
  const QString file = Dir.filePath(QStringLiteral("all.exp"));
  ChooseFile(file);
  w->aSaveTemplate()->trigger();
  SetDialogRunHook(nullptr);
  ASSERT_TRUE(QFile::exists(file));

  QPointer<TfmDataExport> back = Wizard(QStringLiteral("v"), aeCSV);
  ASSERT_TRUE(back);
  ChooseFile(file);
  back->aLoadTemplate()->trigger();
  SetDialogRunHook(nullptr);
  TExportEngine *b = back->ExportEngine();
  EXPECT_EQ(b->ExportType(), aePDF);
  EXPECT_EQ(b->Header(), header);
  EXPECT_EQ(b->Footer(), footer);
  EXPECT_EQ(back->mmHeader()->toPlainText(), header.join(QLatin1Char('\n')));
  EXPECT_EQ(back->mmFooter()->toPlainText(), footer.join(QLatin1Char('\n')));
  EXPECT_EQ(b->FieldCaptions(), e->FieldCaptions());
  EXPECT_EQ(b->Formats()->DateFormat(), QStringLiteral("yyyy-mm-dd"));
  EXPECT_TRUE(b->Formats()->IntegerFormat().isEmpty());
  const TOutfeedPDFPageOptions &loaded = b->PDFExport()->Options().PageOptions;
  EXPECT_EQ(loaded.Format(), Outfeed4Common::pfA4);
  EXPECT_EQ(loaded.WidthDots(), page.WidthDots());
  EXPECT_EQ(loaded.HeightDots(), page.HeightDots());
  EXPECT_EQ(loaded.RightDots(), page.RightDots());
  // Saved again, the file is the same.
  const QString again = Dir.filePath(QStringLiteral("again.exp"));
  ChooseFile(again);
  back->aSaveTemplate()->trigger();
  SetDialogRunHook(nullptr);
  const QStringList first = QString::fromUtf8(ReadFile(file)).split(QStringLiteral("\r\n"));
  const QStringList second = QString::fromUtf8(ReadFile(again)).split(QStringLiteral("\r\n"));
  EXPECT_EQ(second.size(), first.size());
  for (qsizetype i = 0; i < std::min(first.size(), second.size()); ++i)
    EXPECT_EQ(S(second[i]), S(first[i])) << i;
}

// A template of a type that no export has, by its name or its number and in
// the older sectioned form too, is refused with its type, and the wizard
// stays as it was: it opened on MS Excel (or kept its type) with the
// template's other settings.
TEST_F(ExportValuesEnv, ATemplateOfAnUnknownTypeIsRefused) {
  ASSERT_EQ(Scratch->Exec(QString::fromUtf8(kValuesTable)), QString());
  const struct {
    const char *Text;
    const char *Type;
  } cases[] = {
      {"[ExportOptions]\r\nExportType=aeNothing\r\nExportedFields=title\r\n", "aeNothing"},
      {"[ExportOptions]\r\nExportType=99\r\nExportedFields=title\r\n", "99"},
      {"[GENERAL]\r\nExportType=abc\r\nFileName=x.xls\r\n[FIELDS]\r\nf1=title\r\n", "abc"},
      {"[GENERAL]\r\nExportType=-1\r\nFileName=x.xls\r\n", "-1"},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.Text);
    const QString file = Dir.filePath(QStringLiteral("unknown.exp"));
    QFile f(file);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(c.Text);
    f.close();
    QPointer<TfmDataExport> w = Wizard(QStringLiteral("v"), aeCSV);
    ASSERT_TRUE(w);
    const QString fileName = w->edFileName()->text();
    const QStringList fields = w->ExportEngine()->ExportedFields();
    QStringList shown;
    SetDialogRunHook([&](QDialog *dialog) {
      if (auto *files = qobject_cast<QFileDialog *>(dialog))
        files->selectFile(file);
      else
        for (const QLabel *label : dialog->findChildren<QLabel *>())
          shown << label->text();
      QMetaObject::invokeMethod(
          dialog, [dialog] { dialog->QDialog::accept(); }, Qt::QueuedConnection);
    });
    w->aLoadTemplate()->trigger();
    SetDialogRunHook(nullptr);
    EXPECT_TRUE(shown.contains(
        QStringLiteral("The template's export type %1 is unknown.").arg(QLatin1String(c.Type))))
        << S(shown.join(QStringLiteral(" | ")));
    EXPECT_EQ(w->ExportEngine()->ExportType(), aeCSV);
    EXPECT_TRUE(w->rgDestFormat()->button(aeCSV)->isChecked());
    EXPECT_EQ(w->edFileName()->text(), fileName);
    EXPECT_EQ(w->ExportEngine()->ExportedFields(), fields);
    w->Free();
    QCoreApplication::processEvents();
  }
}

// A worksheet holds 1048576 rows. A longer table stops the run on the last
// record that leaves room for the footer, and the log says why; the file
// holds those rows and the footer and opens whole.
TEST_F(ExportValuesEnv, AnXlsxSheetEndsAtItsLastRowAndTheLogSaysWhy) {
  ASSERT_EQ(Scratch->Exec(QStringLiteral("CREATE TABLE r (id INT PRIMARY KEY)")), QString());
  ASSERT_EQ(Scratch->Exec(QStringLiteral("INSERT INTO r SELECT seq FROM seq_1_to_1048580")),
            QString());
  QPointer<TfmDataExport> w = Wizard(QStringLiteral("r"), aeXlsx);
  ASSERT_TRUE(w);
  w->mmFooter()->setPlainText(QStringLiteral("the footer"));
  const QString file = w->edFileName()->text();
  const TExportProgress &p = Run(w);
  EXPECT_TRUE(p.WithErrors());
  const QString why = QStringLiteral(
      "Export is aborted. The number of lines in the Excel sheet cannot exceed 1048576.");
  EXPECT_TRUE(w->ProgressFrame()->reLog()->toPlainText().contains(why))
      << S(w->ProgressFrame()->reLog()->toPlainText());
  // The caption, 1048574 records and the footer.
  const QString sheet =
      QString::fromUtf8(ReadPackageParts(file).value(QStringLiteral("xl/worksheets/sheet1.xml")));
  ASSERT_FALSE(sheet.isEmpty());
  const qsizetype last = sheet.lastIndexOf(QStringLiteral("<row r=\""));
  EXPECT_EQ(S(sheet.mid(last, 20).section(u'"', 1, 1)), "1048576");
  EXPECT_FALSE(sheet.contains(QStringLiteral("<row r=\"1048577\"")));
  std::vector<QStringList> grid;
  QString error;
  ASSERT_TRUE(ReadWithLibreOffice(file, QString(), grid, error, true)) << S(error);
  ASSERT_EQ(grid.size(), 1048576u);
  EXPECT_EQ(S(grid[1].value(0)), "1");
  EXPECT_EQ(S(grid[1048574].value(0)), "1048574");
  EXPECT_EQ(S(grid[1048575].value(0)), "the footer");
}

// A decimal whose integer part has more digits than a double holds reaches
// a spreadsheet as its text, digit for digit (as such an integer does);
// others go as numbers, their last fraction digits rounded as a double has
// them.
TEST_F(ExportValuesEnv, ADecimalWithAWideIntegerPartKeepsEveryDigitInASpreadsheet) {
  ASSERT_EQ(
      Scratch->Exec(QStringLiteral("CREATE TABLE dm (id INT PRIMARY KEY, wide DECIMAL(65,30), "
                                   "cost DECIMAL(20,10))")),
      QString());
  ASSERT_EQ(Scratch->Exec(QStringLiteral(
                "INSERT INTO dm VALUES "
                "(1, 12345678901234567890123456789012345.123456789012345678901234567890, "
                "1234567890.1234567891), "
                "(2, -99999999999999999999999999999999999.999999999999999999999999999999, "
                "12345678.1234567890), "
                "(3, 1.5, -0.0000000001)")),
            QString());
  const QStringList exact{
      QStringLiteral("12345678901234567890123456789012345.123456789012345678901234567890"),
      QStringLiteral("-99999999999999999999999999999999999.999999999999999999999999999999")};
  const struct {
    TAllowedExport Type;
    const char *Name;
  } types[] = {{aeXlsx, "XLSX"}, {aeODS, "ODS"}, {aeXLS, "XLS"}};
  for (const auto &t : types) {
    SCOPED_TRACE(t.Name);
    QPointer<TfmDataExport> w = Wizard(QStringLiteral("dm"), t.Type);
    ASSERT_TRUE(w);
    const QString file = w->edFileName()->text();
    const TExportProgress &p = Run(w);
    ASSERT_FALSE(p.WithErrors()) << S(p.Log().back().Text);
    std::vector<QStringList> grid;
    QString error;
    ASSERT_TRUE(ReadWithLibreOffice(file, QString(), grid, error, true)) << S(error);
    ASSERT_EQ(grid.size(), 4u);
    EXPECT_EQ(grid[1].value(1), exact[0]);
    EXPECT_EQ(grid[2].value(1), exact[1]);
    // Numbers still: LibreOffice writes them to 15 digits.
    EXPECT_EQ(S(grid[1].value(2)), "1234567890.12346");
    EXPECT_EQ(S(grid[3].value(1)), "1.5");
    EXPECT_EQ(S(grid[3].value(2)), "-0.0000000001");
    EXPECT_EQ(S(grid[2].value(2)), "12345678.1234568");
    w->Free();
    QCoreApplication::processEvents();
  }
}

// A BIT value leaves as the unsigned number of its bits, as the grid shows
// it, in every format: a BIT(64) with its top bit set is no negative number
// (all bits set as -1), a BIT(63) and a NULL keep theirs.
TEST_F(ExportValuesEnv, ABitValueLeavesAsTheUnsignedNumberOfItsBits) {
  ASSERT_EQ(Scratch->Exec(QStringLiteral(
                "CREATE TABLE bv (id INT PRIMARY KEY, b1 BIT(1), b63 BIT(63), b64 BIT(64))")),
            QString());
  ASSERT_EQ(Scratch->Exec(QStringLiteral(
                "INSERT INTO bv VALUES (1, 1, 0x7FFFFFFFFFFFFFFF, 0xFFFFFFFFFFFFFFFF), "
                "(2, 0, 5, 0x8000000000000000), (3, NULL, NULL, 0xFFFFFFFFFFFFCFC7), "
                "(4, 1, 0, 0x7FFFFFFFFFFFFFFF), (5, 0, 1, NULL)")),
            QString());
  // The numbers the server holds; the signed readings of the same bits.
  const char *const unsignedNumbers[] = {"18446744073709551615", "9223372036854775808",
                                         "18446744073709539271", "9223372036854775807"};
  const char *const signedNumbers[] = {"-9223372036854775808", "-12345"};
  {
    QPointer<TfmDataExport> w = Wizard(QStringLiteral("bv"), aeCSV);
    ASSERT_TRUE(w);
    w->ExportEngine()->ASCIIOptions()->SetCSVComma(QLatin1Char(';'));
    const QString file = w->edFileName()->text();
    const TExportProgress &p = Run(w);
    ASSERT_FALSE(p.WithErrors()) << S(p.Log().back().Text);
    QString error;
    const std::vector<QStringList> csv = PythonCsv(file, u';', error);
    ASSERT_EQ(csv.size(), 6u) << S(error);
    const QStringList server =
        Rows(QStringLiteral("SELECT CONCAT_WS(';', id, IFNULL(CAST(b63 AS UNSIGNED), ''), "
                            "IFNULL(CAST(b64 AS UNSIGNED), '')) FROM bv ORDER BY id"));
    ASSERT_EQ(server.size(), 5);
    for (size_t r = 0; r < 5; ++r) {
      ASSERT_EQ(csv[r + 1].size(), 4) << r;
      EXPECT_EQ(S(QStringList{csv[r + 1][0], csv[r + 1][2], csv[r + 1][3]}.join(u';')),
                S(server[r]));
    }
    w->Free();
    QCoreApplication::processEvents();
  }
  const struct {
    TAllowedExport Type;
    const char *Name;
  } formats[] = {{aeTXT, "TXT"},   {aeHTML, "HTML"}, {aeXML, "XML"},
                 {aeSYLK, "SYLK"}, {aeTEX, "LaTeX"}, {aeXlsx, "XLSX"}};
  for (const auto &f : formats) {
    SCOPED_TRACE(f.Name);
    QPointer<TfmDataExport> w = Wizard(QStringLiteral("bv"), f.Type);
    ASSERT_TRUE(w);
    const QString file = w->edFileName()->text();
    const TExportProgress &p = Run(w);
    ASSERT_FALSE(p.WithErrors()) << S(p.Log().back().Text);
    // A sheet keeps a number of twenty digits as a shared text.
    const QMap<QString, QByteArray> parts =
        f.Type == aeXlsx ? ReadPackageParts(file) : QMap<QString, QByteArray>();
    const QString text =
        f.Type == aeXlsx
            ? QString::fromUtf8(parts.value(QStringLiteral("xl/worksheets/sheet1.xml")) +
                                parts.value(QStringLiteral("xl/sharedStrings.xml")))
            : QString::fromUtf8(ReadFile(file));
    ASSERT_FALSE(text.isEmpty());
    for (const char *number : unsignedNumbers)
      EXPECT_TRUE(text.contains(QLatin1String(number))) << number << "\n" << S(text);
    for (const char *number : signedNumbers)
      EXPECT_FALSE(text.contains(QLatin1String(number))) << number << "\n" << S(text);
    w->Free();
    QCoreApplication::processEvents();
  }
}

// A DOUBLE reaches an XLSX sheet as the number the server holds, every
// digit a double needs: a reader of the sheet gets the same double, and
// the largest one stays a finite number.
TEST_F(ExportValuesEnv, AnXlsxSheetHoldsEveryDoubleAsTheSameNumber) {
  ASSERT_EQ(Scratch->Exec(QStringLiteral("CREATE TABLE dd (id INT PRIMARY KEY, v DOUBLE)")),
            QString());
  ASSERT_EQ(Scratch->Exec(QStringLiteral(
                "INSERT INTO dd VALUES (1, 1 / 3e0), (2, 0.1e0 + 0.2e0), "
                "(3, 1.7976931348623157e308), (4, -2.2250738585072014e-308), "
                "(5, 123456789.12345679e0), (6, 12345678901234567e0), (7, -0.5), (8, 0)")),
            QString());
  const QStringList server = Rows(QStringLiteral("SELECT v FROM dd ORDER BY id"));
  ASSERT_EQ(server.size(), 8);
  QPointer<TfmDataExport> w = Wizard(QStringLiteral("dd"), aeXlsx);
  ASSERT_TRUE(w);
  const QString file = w->edFileName()->text();
  const TExportProgress &p = Run(w);
  ASSERT_FALSE(p.WithErrors()) << S(p.Log().back().Text);
  const QString sheet =
      QString::fromUtf8(ReadPackageParts(file).value(QStringLiteral("xl/worksheets/sheet1.xml")));
  ASSERT_FALSE(sheet.isEmpty());
  // Column B of the rows after the caption row, in their order.
  const QRegularExpression cell(QStringLiteral("<c r=\"B([0-9]+)\"[^>]*><v>([^<]*)</v>"));
  QStringList numbers;
  for (const QRegularExpressionMatch &m : cell.globalMatch(sheet))
    if (m.captured(1).toInt() > 1)
      numbers << m.captured(2);
  ASSERT_EQ(numbers.size(), server.size()) << S(sheet);
  for (qsizetype i = 0; i < server.size(); ++i) {
    SCOPED_TRACE(S(server[i]));
    bool ok = false;
    const double written = numbers[i].toDouble(&ok);
    EXPECT_TRUE(ok && std::isfinite(written)) << S(numbers[i]);
    EXPECT_EQ(written, server[i].toDouble()) << S(numbers[i]);
  }
}

// A date or date-time before 30 December 1899, the sheet's day 0, goes as
// its text in the column's format, as the 97-2003 workbook writes it, and
// a reader shows the day and hour the server holds; later ones stay dates.
TEST_F(ExportValuesEnv, AnXlsxDateBeforeTheSheetsDayZeroGoesAsItsText) {
  ASSERT_EQ(Scratch->Exec(QStringLiteral("CREATE TABLE old (id INT PRIMARY KEY, d DATE, "
                                         "dt DATETIME)")),
            QString());
  ASSERT_EQ(Scratch->Exec(
                QStringLiteral("INSERT INTO old VALUES (1, '1000-01-01', '1000-01-01 10:30:00'), "
                               "(2, '1899-12-29', '1899-12-30 12:00:00'), (3, '1900-03-01', "
                               "'1900-03-01 08:00:00'), (4, '2024-02-29', '2024-02-29 23:59:59')")),
            QString());
  QPointer<TfmDataExport> w = Wizard(QStringLiteral("old"), aeXlsx);
  ASSERT_TRUE(w);
  const QString file = w->edFileName()->text();
  const TExportProgress &p = Run(w);
  ASSERT_FALSE(p.WithErrors()) << S(p.Log().back().Text);
  const QString sheet =
      QString::fromUtf8(ReadPackageParts(file).value(QStringLiteral("xl/worksheets/sheet1.xml")));
  ASSERT_FALSE(sheet.isEmpty());
  EXPECT_FALSE(sheet.contains(QStringLiteral("<v>-"))) << "no day number below 0";
  std::vector<QStringList> grid;
  QString error;
  ASSERT_TRUE(ReadWithLibreOffice(file, QString(), grid, error)) << S(error);
  ASSERT_EQ(grid.size(), 5u);
  const std::vector<QStringList> expected = {{"1", "1 Jan 1000", "1 Jan 1000 10:30:00"},
                                             {"2", "29 Dec 1899", "30 Dec 1899 12:00:00"},
                                             {"3", "1 Mar 1900", "1 Mar 1900 08:00:00"},
                                             {"4", "29 Feb 2024", "29 Feb 2024 23:59:59"}};
  for (size_t r = 0; r < expected.size(); ++r)
    EXPECT_EQ(grid[r + 1], expected[r]) << r;
  // The later ones are dates: their cells hold day numbers.
  EXPECT_TRUE(sheet.contains(QStringLiteral("<v>0.5</v>")));
  EXPECT_TRUE(sheet.contains(QStringLiteral("<v>61</v>")));
  EXPECT_TRUE(sheet.contains(QStringLiteral("<v>45351</v>")));
}

// A DIF number is read as a double: an integer, or a decimal's integer
// part, of more digits than a double holds goes as a string, digit for
// digit; other numbers stay numbers.
TEST_F(ExportValuesEnv, ADifKeepsEveryDigitOfAWideNumber) {
  ASSERT_EQ(Scratch->Exec(QStringLiteral("CREATE TABLE wn (id INT PRIMARY KEY, big BIGINT "
                                         "UNSIGNED, wide DECIMAL(65,30), cost DECIMAL(6,2))")),
            QString());
  ASSERT_EQ(Scratch->Exec(QStringLiteral(
                "INSERT INTO wn VALUES (1, 18446744073709551615, "
                "12345678901234567890123456789012345.123456789012345678901234567890, 12.50), "
                "(2, 42, 1.5, -0.25)")),
            QString());
  QPointer<TfmDataExport> w = Wizard(QStringLiteral("wn"), aeDIF);
  ASSERT_TRUE(w);
  const QString file = w->edFileName()->text();
  const TExportProgress &p = Run(w);
  ASSERT_FALSE(p.WithErrors()) << S(p.Log().back().Text);
  std::vector<QStringList> grid;
  QString error;
  ASSERT_TRUE(ReadWithLibreOffice(file, QString(), grid, error, true)) << S(error);
  ASSERT_EQ(grid.size(), 3u);
  EXPECT_EQ(
      grid[1],
      QStringList({"1", "18446744073709551615",
                   "12345678901234567890123456789012345.123456789012345678901234567890", "12.5"}));
  EXPECT_EQ(grid[2], QStringList({"2", "42", "1.5", "-0.25"}));
  // The narrow ones are numbers in the file.
  const QString text = QString::fromLatin1(ReadFile(file));
  EXPECT_TRUE(text.contains(QStringLiteral("0,42\r\nV\r\n")));
  EXPECT_TRUE(text.contains(QStringLiteral("1,0\r\n\"18446744073709551615\"\r\n")));
}

// DIF is written in the OEM code page, which its readers take it in; a
// text that page cannot hold stops the run with its column and record, and
// nothing turns into "?".
TEST_F(ExportValuesEnv, ADifIsWrittenInTheOemCodePageAndStopsAtATextItCannotHold) {
  ASSERT_EQ(Scratch->Exec(QStringLiteral("CREATE TABLE dt (id INT PRIMARY KEY, name VARCHAR(20)) "
                                         "CHARACTER SET utf8mb4")),
            QString());
  ASSERT_EQ(Scratch->Exec(QString::fromUtf8("INSERT INTO dt VALUES (1, 'Grüße ½ ░'), (2, 'x')")),
            QString());
  QString file;
  {
    QPointer<TfmDataExport> w = Wizard(QStringLiteral("dt"), aeDIF);
    ASSERT_TRUE(w);
    file = w->edFileName()->text();
    const TExportProgress &p = Run(w);
    ASSERT_FALSE(p.WithErrors()) << S(p.Log().back().Text);
    w->Free();
    QCoreApplication::processEvents();
  }
  const QByteArray bytes = ReadFile(file);
  EXPECT_TRUE(bytes.contains("1,0\r\n\"Gr\x81\xE1"
                             "e \xAB \xB0\"\r\n"))
      << bytes.toStdString();
  std::vector<QStringList> grid;
  QString error;
  // 3: the OEM code page 437
  ASSERT_TRUE(ReadWithLibreOffice(file, QStringLiteral("DIF:3"), grid, error)) << S(error);
  EXPECT_EQ(grid, std::vector<QStringList>(
                      {{"id", "name"}, {"1", QString::fromUtf8("Grüße ½ ░")}, {"2", "x"}}));

  ASSERT_EQ(Scratch->Exec(QString::fromUtf8("INSERT INTO dt VALUES (3, '漢字')")), QString());
  QPointer<TfmDataExport> w = Wizard(QStringLiteral("dt"), aeDIF);
  ASSERT_TRUE(w);
  const TExportProgress &p = Run(w);
  EXPECT_TRUE(p.WithErrors());
  const QString log = w->ProgressFrame()->reLog()->toPlainText();
  EXPECT_TRUE(log.contains(QStringLiteral(
      "The value of column name, record 3, holds a character that a DIF file, written in code "
      "page 437, cannot hold: export the data as CSV or XLSX.")))
      << S(log);
  EXPECT_FALSE(log.contains(QStringLiteral("Export finished successfully!"))) << S(log);
}

// An ODS sheet has no row limit, but the spreadsheet programs show only its
// first 1048576 rows: a longer table is written whole, and the log says
// what the programs will leave out; the run is no failure.
TEST_F(ExportValuesEnv, AnOdsSheetLongerThanTheProgramsShowIsWholeAndTheLogSaysSo) {
  ASSERT_EQ(Scratch->Exec(QStringLiteral("CREATE TABLE r (id INT PRIMARY KEY)")), QString());
  ASSERT_EQ(Scratch->Exec(QStringLiteral("INSERT INTO r SELECT seq FROM seq_1_to_1048577")),
            QString());
  QPointer<TfmDataExport> w = Wizard(QStringLiteral("r"), aeODS);
  ASSERT_TRUE(w);
  const QString file = w->edFileName()->text();
  const TExportProgress &p = Run(w);
  EXPECT_FALSE(p.WithErrors()) << S(p.Log().back().Text);
  // The caption row and 1048577 records.
  const QString why = QStringLiteral(
      "The sheet holds 1048578 rows: spreadsheet programs show only its first 1048576 rows.");
  EXPECT_TRUE(w->ProgressFrame()->reLog()->toPlainText().contains(why))
      << S(w->ProgressFrame()->reLog()->toPlainText());
  EXPECT_TRUE(w->ProgressFrame()->reLog()->toPlainText().contains(
      QStringLiteral("Exported records: 1048577")));
  const QByteArray content = ReadPackageParts(file).value(QStringLiteral("content.xml"));
  ASSERT_FALSE(content.isEmpty());
  EXPECT_EQ(content.count("<table:table-row"), 1048578);
  EXPECT_TRUE(content.contains("office:value=\"1048577\""));
  std::vector<QStringList> grid;
  QString error;
  ASSERT_TRUE(ReadWithLibreOffice(file, QString(), grid, error, true)) << S(error);
  ASSERT_EQ(grid.size(), 1048576u);
  EXPECT_EQ(S(grid[1].value(0)), "1");
  EXPECT_EQ(S(grid[1048575].value(0)), "1048575");
}

// The formats set on the Data Export page of the environment options are the
// ones a new export starts from and writes; a format edited in the wizard
// becomes the next export's while "Auto save format strings" is ticked.
TEST_F(ExportValuesEnv, TheOptionsDataExportFormatsAreTheNextExportsDefaults) {
  ASSERT_EQ(Scratch->Exec(QStringLiteral("CREATE TABLE d (n INT, at DATETIME, f BOOL)")),
            QString());
  ASSERT_EQ(
      Scratch->Exec(QStringLiteral("INSERT INTO d VALUES (1234567, '2027-01-02 20:29:08', 1)")),
      QString());
  auto setOptions = [](const std::function<void(QWidget * page)> &change) {
    TfmMyOptions options;
    options.AfterConstruction();
    options.LoadOptions();
    QWidget *page = options.findChild<QWidget *>(QStringLiteral("tsDataExport"));
    ASSERT_NE(page, nullptr);
    change(page);
    options.findChild<QPushButton *>(QStringLiteral("buApply"))->click();
  };
  auto edit = [](QWidget *root, const char *name) {
    auto *e = root->findChild<QLineEdit *>(QString::fromLatin1(name));
    EXPECT_NE(e, nullptr) << name;
    return e;
  };
  setOptions([&](QWidget *page) {
    edit(page, "edDateTimeFormat")->setText(QStringLiteral("yyyy.MM.dd HH-mm"));
    edit(page, "edIntegerFormat")->setText(QStringLiteral("#,##0"));
    edit(page, "edBooleanTrue")->setText(QStringLiteral("yes"));
  });
  ASSERT_EQ(S(Settings->DataExport()->DateTimeFormat()), "yyyy.MM.dd HH-mm");

  {
    QPointer<TfmDataExport> w = Wizard(QStringLiteral("d"), aeCSV);
    ASSERT_TRUE(w);
    EXPECT_EQ(S(edit(w, "edDateTimeFormat")->text()), "yyyy.MM.dd HH-mm");
    EXPECT_EQ(S(edit(w, "edIntegerFormat")->text()), "#,##0");
    EXPECT_EQ(S(edit(w, "edBooleanTrue")->text()), "yes");
    // A format left at its default keeps the exact values.
    EXPECT_TRUE(edit(w, "edFloatFormat")->text().isEmpty());
    w->ExportEngine()->ASCIIOptions()->SetCSVComma(QLatin1Char(';'));
    w->ExportEngine()->Formats()->SetThousandSeparator(QLatin1Char(','));
    const QString file = w->edFileName()->text();
    const TExportProgress &p = Run(w);
    ASSERT_FALSE(p.WithErrors()) << S(p.Log().back().Text);
    QString error;
    const std::vector<QStringList> csv = PythonCsv(file, u';', error);
    ASSERT_EQ(csv.size(), 2u) << S(error);
    EXPECT_EQ(S(csv[1][0]), "1,234,567");
    EXPECT_EQ(S(csv[1][1]), "2027.01.02 20-29");

    // Edited in the wizard: kept for the next export.
    QLineEdit *dateTime = edit(w, "edDateTimeFormat");
    dateTime->setText(QStringLiteral("dd/MM/yyyy"));
    dateTime->textEdited(dateTime->text());
    EXPECT_EQ(S(Settings->DataExport()->DateTimeFormat()), "dd/MM/yyyy");
    w->Free();
    QCoreApplication::processEvents();
  }
  {
    QPointer<TfmDataExport> w = Wizard(QStringLiteral("d"), aeCSV);
    ASSERT_TRUE(w);
    EXPECT_EQ(S(edit(w, "edDateTimeFormat")->text()), "dd/MM/yyyy");
    w->Free();
    QCoreApplication::processEvents();
  }

  // Without auto save an edit changes only its own export.
  setOptions([](QWidget *page) {
    page->findChild<QCheckBox *>(QStringLiteral("chDEAutoSaveFormat"))->setChecked(false);
  });
  ASSERT_FALSE(Settings->DataExport()->AutoSaveFormat());
  {
    QPointer<TfmDataExport> w = Wizard(QStringLiteral("d"), aeCSV);
    ASSERT_TRUE(w);
    QLineEdit *dateTime = edit(w, "edDateTimeFormat");
    dateTime->setText(QStringLiteral("yyyy"));
    dateTime->textEdited(dateTime->text());
    EXPECT_EQ(S(w->ExportEngine()->Formats()->DateTimeFormat()), "yyyy");
    EXPECT_EQ(S(Settings->DataExport()->DateTimeFormat()), "dd/MM/yyyy");
    w->Free();
    QCoreApplication::processEvents();
  }
}

// The records of an office-database XML document: each record element's
// children, name and text, in the order they stand.
static std::vector<std::vector<std::pair<QString, QString>>>
OfficeXmlRecords(const QByteArray &bytes, QString &error) {
  std::vector<std::vector<std::pair<QString, QString>>> records;
  QXmlStreamReader xml(bytes);
  int depth = 0;
  while (!xml.atEnd()) {
    const QXmlStreamReader::TokenType token = xml.readNext();
    if (token == QXmlStreamReader::StartElement) {
      ++depth;
      if (depth == 2)
        records.emplace_back();
      else if (depth == 3) {
        const QString name = xml.name().toString();
        records.back().emplace_back(name, xml.readElementText());
        --depth;
      }
    } else if (token == QXmlStreamReader::EndElement) {
      --depth;
    }
  }
  if (xml.hasError())
    error = xml.errorString();
  return records;
}

// An office-database XML document with its schema: every kind of column
// leaves in the lexical form of the type the schema declares for it (dates
// and times as ISO 8601, a TIME as a time on 1899-12-30, numbers with every
// digit and a ".", BIT(1) and TINYINT(1) as their numbers), a NULL as no
// element, and xmllint validates the document against the schema; the
// separators and the formats of the formats page do not reach the typed
// values. A DECIMAL wider than the 24 digits a validator takes stays a
// double with every digit; a zero date has no element, and the log says so.
TEST_F(ExportValuesEnv, AnOfficeXmlDocumentValidatesAgainstItsSchemaWithTheTrueValues) {
  ASSERT_EQ(Scratch->Exec(QStringLiteral(
                "CREATE TABLE kinds (id INT PRIMARY KEY, i INT, ub BIGINT UNSIGNED, b BIGINT, "
                "dc DECIMAL(30,10), dn DECIMAL(24,4), db DOUBLE, d DATE, dt DATETIME(3), t TIME, "
                "ts TIMESTAMP NULL, "
                "y YEAR, bt BIT(1), tb TINYINT(1), vc VARCHAR(40), tx TEXT, bl BLOB, "
                "en ENUM('a','b & c')) CHARACTER SET utf8mb4")),
            QString());
  ASSERT_EQ(
      Scratch->Exec(QStringLiteral(
          "INSERT INTO kinds VALUES "
          "(1, -2147483648, 18446744073709551615, -9223372036854775808, "
          "12345678901234567890.1234567890, -12345678901234567890.1234, -0.000123, '2006-01-02', "
          "'2006-01-02 15:04:05.678', '15:04:00', '2006-01-02 15:04:05', 2006, b'1', 1, "
          "'a<b & \"c\" ''d'' >e  x', 'line1\\nline2  two', x'00FF10', 'b & c'),"
          "(2, 2147483647, 0, 9223372036854775807, -0.0000000001, 0.0001, 1e300, '1000-01-01', "
          "'9999-12-31 23:59:59.999', '838:59:59', '2001-02-03 04:05:06', 1901, b'0', 0, "
          "'', '', '', 'a'),"
          "(3, 0, 1, 0, 0, 7, 0.5, '2024-02-29', '2024-02-29 00:00:00', '-01:30:00', NULL, "
          "2155, NULL, NULL, 'Ωμέγα 😀', NULL, NULL, NULL),"
          "(4, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, "
          "NULL, NULL, NULL, NULL),"
          "(5, NULL, NULL, NULL, NULL, NULL, NULL, '0000-00-00', '0000-00-00 00:00:00', "
          "NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL)")),
      QString());
  using Record = std::vector<std::pair<QString, QString>>;
  const std::vector<Record> expected = {
      {{"id", "1"},
       {"i", "-2147483648"},
       {"ub", "18446744073709551615"},
       {"b", "-9223372036854775808"},
       {"dc", "12345678901234567890.1234567890"},
       {"dn", "-12345678901234567890.1234"},
       {"db", "-0.000123"},
       {"d", "2006-01-02T00:00:00"},
       {"dt", "2006-01-02T15:04:05.678"},
       {"t", "1899-12-30T15:04:00"},
       {"ts", "2006-01-02T15:04:05"},
       {"y", "2006"},
       {"bt", "1"},
       {"tb", "1"},
       {"vc", "a<b & \"c\" 'd' >e  x"},
       {"tx", "line1\nline2  two"},
       {"bl", "AP8Q"},
       {"en", "b & c"}},
      {{"id", "2"},
       {"i", "2147483647"},
       {"ub", "0"},
       {"b", "9223372036854775807"},
       {"dc", "-0.0000000001"},
       {"dn", "0.0001"},
       {"db", "1e+300"},
       {"d", "1000-01-01T00:00:00"},
       {"dt", "9999-12-31T23:59:59.999"},
       {"t", "1900-02-02T22:59:59"},
       {"ts", "2001-02-03T04:05:06"},
       {"y", "1901"},
       {"bt", "0"},
       {"tb", "0"},
       {"vc", ""},
       {"tx", ""},
       {"bl", ""},
       {"en", "a"}},
      {{"id", "3"},
       {"i", "0"},
       {"ub", "1"},
       {"b", "0"},
       {"dc", "0.0000000000"},
       {"dn", "7.0000"},
       {"db", "0.5"},
       {"d", "2024-02-29T00:00:00"},
       {"dt", "2024-02-29T00:00:00.000"},
       {"t", "1899-12-29T22:30:00"},
       {"y", "2155"},
       {"vc", "Ωμέγα 😀"}},
      {{"id", "4"}},
      // The zero date is no date of the schema's type.
      {{"id", "5"}},
  };

  QPointer<TfmDataExport> w = Wizard(QStringLiteral("kinds"), aeXML);
  ASSERT_TRUE(w);
  auto *type = w->findChild<QComboBox *>(QStringLiteral("cbXMLType"));
  auto *schema = w->findChild<QCheckBox *>(QStringLiteral("chXMLExportXSDSchema"));
  ASSERT_TRUE(type && schema);
  type->setCurrentIndex(1);
  ASSERT_TRUE(schema->isEnabled());
  schema->setChecked(true);
  // A user whose numbers read 1.234,5: the typed values keep their ".".
  w->ExportEngine()->Formats()->SetDecimalSeparator(QLatin1Char(','));
  w->ExportEngine()->Formats()->SetThousandSeparator(QLatin1Char('.'));
  const QString file = w->edFileName()->text();
  const TExportProgress &p = Run(w);
  ASSERT_FALSE(p.WithErrors()) << S(p.Log().back().Text);
  const QString xsd =
      QFileInfo(file).path() + u'/' + QFileInfo(file).completeBaseName() + QStringLiteral(".xsd");
  const QByteArray bytes = ReadFile(file);
  QString error;
  const std::vector<Record> records = OfficeXmlRecords(bytes, error);
  EXPECT_TRUE(error.isEmpty()) << S(error);
  ASSERT_EQ(records.size(), expected.size()) << bytes.toStdString();
  for (size_t r = 0; r < expected.size(); ++r)
    EXPECT_EQ(records[r], expected[r]) << "record " << r + 1;

  // The schema declares the types the values fit, and a NULL may be left out.
  const QString schemaText = QString::fromUtf8(ReadFile(xsd));
  for (const char *declared : {"name=\"i\" minOccurs=\"0\" od:jetType=\"longinteger\" "
                               "od:sqlSType=\"int\" type=\"xsd:int\"",
                               "name=\"b\" minOccurs=\"0\" od:jetType=\"longinteger\" "
                               "od:sqlSType=\"int\" type=\"xsd:long\"",
                               "name=\"ub\" minOccurs=\"0\" od:jetType=\"currency\" "
                               "od:sqlSType=\"money\" type=\"xsd:decimal\"",
                               "name=\"dn\" minOccurs=\"0\" od:jetType=\"currency\" "
                               "od:sqlSType=\"money\" type=\"xsd:decimal\"",
                               "name=\"dc\" minOccurs=\"0\" od:jetType=\"currency\" "
                               "od:sqlSType=\"money\" type=\"xsd:double\"",
                               "name=\"db\" minOccurs=\"0\" od:jetType=\"currency\" "
                               "od:sqlSType=\"money\" type=\"xsd:double\"",
                               "name=\"t\" minOccurs=\"0\" od:jetType=\"datetime\" "
                               "od:sqlSType=\"datetime\" type=\"xsd:dateTime\""})
    EXPECT_TRUE(schemaText.contains(QString::fromUtf8(declared))) << declared << "\n"
                                                                  << S(schemaText);
  RunProgram(QStringLiteral("xmllint"),
             {QStringLiteral("--noout"), QStringLiteral("--schema"), xsd, file}, error);
  EXPECT_TRUE(error.isEmpty()) << S(error) << "\n" << bytes.toStdString();
  // The log says what the records leave out.
  QStringList notes;
  for (const auto &line : p.Log())
    if (line.Text.contains(QLatin1String("0000-00-00")))
      notes << line.Text;
  ASSERT_EQ(notes.size(), 1);
  EXPECT_EQ(S(notes[0]), "2 date(s) that no calendar holds (such as 0000-00-00) were left out of "
                         "the records, as NULL values are.");
  EXPECT_TRUE(w->ProgressFrame()->reLog()->toPlainText().contains(notes[0]));
  if (const QString dir = qEnvironmentVariable("TESSALY_SCREENSHOT_DIR"); !dir.isEmpty())
    w->grab().save(dir + QStringLiteral("/export-office-xml-log.png"));
  w->Free();
  QCoreApplication::processEvents();
}

// A text taller than a page goes on over the next pages: every character
// is on a page, in order, and the next row follows.
TEST_F(ExportValuesEnv, APdfCellTallerThanAPageGoesOnOverTheNextPages) {
  QStringList words;
  for (int i = 1; i <= 6000; ++i)
    words << QStringLiteral("w%1").arg(i);
  const QString text = words.join(u' ');
  // The text alone fits the page's width; with the id the table goes in
  // two bands of columns, each on pages of its own with its captions.
  for (const char *table : {"alone", "banded"}) {
    SCOPED_TRACE(table);
    const bool banded = qstrcmp(table, "banded") == 0;
    ASSERT_EQ(Scratch->Exec(QStringLiteral("CREATE TABLE %1 (%2t LONGTEXT)")
                                .arg(QLatin1String(table),
                                     banded ? QStringLiteral("id INT PRIMARY KEY, ") : QString())),
              QString());
    ASSERT_EQ(
        Scratch->Exec(QStringLiteral("INSERT INTO %1 VALUES (%2'%3'), (%4'after')")
                          .arg(QLatin1String(table), banded ? QStringLiteral("1, ") : QString(),
                               text, banded ? QStringLiteral("2, ") : QString())),
        QString());
    QPointer<TfmDataExport> w = Wizard(QLatin1String(table), aePDF);
    ASSERT_TRUE(w);
    const QString file = w->edFileName()->text();
    const TExportProgress &p = Run(w);
    ASSERT_FALSE(p.WithErrors()) << S(p.Log().back().Text);
    QString error;
    QString shown = QString::fromUtf8(RunProgram(
        QStringLiteral("pdftotext"), {QStringLiteral("-raw"), file, QStringLiteral("-")}, error));
    ASSERT_FALSE(shown.isEmpty()) << S(error);
    // The text column's lines in order give the text back (pdftotext drops
    // the blanks at a line's ends).
    QStringList lines = shown.split(u'\n');
    lines.removeIf([](const QString &line) {
      const QString cell = line.trimmed();
      return cell.isEmpty() || cell == u"id" || cell == u"t" || cell == u"1" || cell == u"2";
    });
    shown = lines.join(QString());
    static const QRegularExpression blanks(QStringLiteral("\\s+"));
    shown.remove(blanks);
    QString expected = text + QStringLiteral("after");
    expected.remove(blanks);
    EXPECT_EQ(S(shown), S(expected));
    w->Free();
    QCoreApplication::processEvents();
  }
}

// A text wider than the page wraps inside the page's margins: the width it
// is measured with is the width a reader draws it with.
TEST_F(ExportValuesEnv, APdfTextWrapsInsideThePagesMargins) {
  ASSERT_EQ(Scratch->Exec(QStringLiteral("CREATE TABLE wide (t TEXT)")), QString());
  ASSERT_EQ(Scratch->Exec(QStringLiteral("INSERT INTO wide VALUES (REPEAT('long ', 300)), "
                                         "(REPEAT('0123456789', 60))")),
            QString());
  QPointer<TfmDataExport> w = Wizard(QStringLiteral("wide"), aePDF);
  ASSERT_TRUE(w);
  const QString file = w->edFileName()->text();
  const TExportProgress &p = Run(w);
  ASSERT_FALSE(p.WithErrors()) << S(p.Log().back().Text);
  QString error;
  const QString box = QString::fromUtf8(RunProgram(
      QStringLiteral("pdftotext"), {QStringLiteral("-bbox"), file, QStringLiteral("-")}, error));
  ASSERT_FALSE(box.isEmpty()) << S(error);
  // The default page: A4, its right margin at 552 points.
  const QStringList words = box.split(QStringLiteral("<word "));
  ASSERT_GT(words.size(), 100);
  for (qsizetype i = 1; i < words.size(); ++i) {
    const double right =
        words[i].section(QStringLiteral("xMax=\""), 1).section(u'"', 0, 0).toDouble();
    EXPECT_LE(right, 552.5) << S(words[i].left(120));
  }
}

// An XLSX cell of a date-time or time whose column keeps fractions of a
// second shows the milliseconds it holds: 23:59:59.999999 is not shown as
// the next day. A column without fractions shows as before.
TEST_F(ExportValuesEnv, AnXlsxCellShowsTheFractionOfASecondItsColumnKeeps) {
  ASSERT_EQ(Scratch->Exec(
                QStringLiteral("CREATE TABLE frac (id INT PRIMARY KEY, dt DATETIME(6), tm TIME(3), "
                               "plain DATETIME)")),
            QString());
  ASSERT_EQ(Scratch->Exec(QStringLiteral(
                "INSERT INTO frac VALUES "
                "(1, '1999-12-31 23:59:59.999999', '12:34:56.789', '2024-01-02 03:04:05'), "
                "(2, '2024-01-02 03:04:05.5', '23:59:59.999', '1999-12-31 23:59:59')")),
            QString());
  QPointer<TfmDataExport> w = Wizard(QStringLiteral("frac"), aeXlsx);
  ASSERT_TRUE(w);
  w->ExportEngine()->Formats()->SetDateTimeFormat(QStringLiteral("yyyy-mm-dd hh:nn:ss"));
  w->ExportEngine()->Formats()->SetTimeFormat(QStringLiteral("hh:nn:ss"));
  const QString file = w->edFileName()->text();
  const TExportProgress &p = Run(w);
  ASSERT_FALSE(p.WithErrors()) << S(p.Log().back().Text);
  std::vector<QStringList> grid;
  QString error;
  ASSERT_TRUE(ReadWithLibreOffice(file, QString(), grid, error)) << S(error);
  ASSERT_EQ(grid.size(), 3u);
  EXPECT_EQ(grid[1],
            (QStringList{"1", "1999-12-31 23:59:59.999", "12:34:56.789", "2024-01-02 03:04:05"}));
  EXPECT_EQ(grid[2],
            (QStringList{"2", "2024-01-02 03:04:05.500", "23:59:59.999", "1999-12-31 23:59:59"}));
  // Still dates: the cells hold day numbers, shown with the fraction.
  const QString sheet =
      QString::fromUtf8(ReadPackageParts(file).value(QStringLiteral("xl/worksheets/sheet1.xml")));
  EXPECT_TRUE(sheet.contains(QStringLiteral("<v>36525.9999999884</v>"))) << S(sheet);
  const QString styles =
      QString::fromUtf8(ReadPackageParts(file).value(QStringLiteral("xl/styles.xml")));
  for (const char *code : {"yyyy-mm-dd hh:mm:ss.000", "hh:mm:ss.000", "yyyy-mm-dd hh:mm:ss\""})
    EXPECT_TRUE(styles.contains(QLatin1String(code))) << code << "\n" << S(styles);
}

// A 97-2003 workbook's cell of a date-time whose column keeps fractions of a
// second shows the milliseconds it holds, and its own day: 23:59:59.999999
// is not shown as the next day and year. A time, which goes as its text,
// keeps every digit its column keeps. Columns without fractions show as
// before.
TEST_F(ExportValuesEnv, AnXlsCellShowsTheFractionOfASecondItsColumnKeeps) {
  ASSERT_EQ(Scratch->Exec(
                QStringLiteral("CREATE TABLE frac (id INT PRIMARY KEY, dt DATETIME(6), tm TIME(6), "
                               "plain DATETIME, pt TIME)")),
            QString());
  ASSERT_EQ(Scratch->Exec(QStringLiteral(
                "INSERT INTO frac VALUES "
                "(1, '1999-12-31 23:59:59.999999', '12:34:56.789012', '2024-01-02 03:04:05', "
                "'23:59:59'), "
                "(2, '2024-01-02 03:04:05.5', '00:00:00.000001', '1999-12-31 23:59:59', "
                "'00:00:00')")),
            QString());
  QPointer<TfmDataExport> w = Wizard(QStringLiteral("frac"), aeXLS);
  ASSERT_TRUE(w);
  w->ExportEngine()->Formats()->SetDateTimeFormat(QStringLiteral("yyyy-mm-dd hh:nn:ss"));
  w->ExportEngine()->Formats()->SetTimeFormat(QStringLiteral("hh:nn:ss"));
  const QString file = w->edFileName()->text();
  const TExportProgress &p = Run(w);
  ASSERT_FALSE(p.WithErrors()) << S(p.Log().back().Text);
  std::vector<QStringList> grid;
  QString error;
  ASSERT_TRUE(ReadWithLibreOffice(file, QString(), grid, error)) << S(error);
  ASSERT_EQ(grid.size(), 3u);
  // The date-times are dates shown with their milliseconds (as text they
  // would hold all six digits).
  EXPECT_EQ(grid[1], (QStringList{"1", "1999-12-31 23:59:59.999", "12:34:56.789012",
                                  "2024-01-02 03:04:05", "23:59:59"}));
  EXPECT_EQ(grid[2], (QStringList{"2", "2024-01-02 03:04:05.500", "00:00:00.000001",
                                  "1999-12-31 23:59:59", "00:00:00"}));
}

// An ODS sheet shows its dates, date-times and times in the formats of the
// formats page, as a text export writes them with the same formats: day
// and month names, two-digit years, the 12-hour clock, the separators and
// fractions of a second included; a spreadsheet does not fall back on its
// own "12/21/26 12:00 AM". (The 12-hour clock shows the reader's AM and PM,
// which are these.)
TEST_F(ExportValuesEnv, AnOdsSheetShowsItsDatesInTheFormatsOfTheFormatsPage) {
  ASSERT_EQ(Scratch->Exec(QStringLiteral("CREATE TABLE dates (id INT PRIMARY KEY, d DATE, "
                                         "dt DATETIME, dt3 DATETIME(3), tm TIME)")),
            QString());
  ASSERT_EQ(Scratch->Exec(QStringLiteral(
                "INSERT INTO dates VALUES (1, '2026-12-21', '2026-12-21 22:11:12', "
                "'2026-12-21 09:08:07.654', '23:59:59'), (2, '1999-01-03', '1999-01-03 00:00:05', "
                "'1999-12-31 23:59:59.999', '00:00:00'), (3, NULL, NULL, NULL, NULL)")),
            QString());
  const struct {
    const char *Date, *DateTime, *Time;
  } cases[] = {
      {"yyyy-mm-dd", "yyyy-mm-dd hh:nn:ss", "hh:nn:ss"},
      {"d/m/yy", "dd/mm/yyyy h:nn:ss ampm", "h:nn:ss AM/PM"},
      {"dddd, d mmmm yyyy", "ddd dd mmm yyyy hh:nn:ss.zzz", "hh\"h\"nn"},
  };
  // Each file as LibreOffice shows it, rows of cells.
  const auto shown = [&](TAllowedExport type, const auto &c) {
    std::vector<QStringList> grid;
    QPointer<TfmDataExport> w = Wizard(QStringLiteral("dates"), type);
    if (!w)
      return grid;
    TExportFormats *f = w->ExportEngine()->Formats();
    f->SetDateFormat(QString::fromUtf8(c.Date));
    f->SetDateTimeFormat(QString::fromUtf8(c.DateTime));
    f->SetTimeFormat(QString::fromUtf8(c.Time));
    f->SetDateSeparator(QLatin1Char('.'));
    w->ExportEngine()->ASCIIOptions()->SetCSVComma(QLatin1Char(';'));
    const QString file = w->edFileName()->text();
    const TExportProgress &p = Run(w);
    EXPECT_FALSE(p.WithErrors()) << S(p.Log().back().Text);
    QString error;
    if (type == aeCSV)
      grid = PythonCsv(file, u';', error);
    else
      EXPECT_TRUE(ReadWithLibreOffice(file, QString(), grid, error)) << S(error);
    w->Free();
    QCoreApplication::processEvents();
    return grid;
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.DateTime);
    const std::vector<QStringList> text = shown(aeCSV, c);
    const std::vector<QStringList> sheet = shown(aeODS, c);
    ASSERT_EQ(text.size(), 4u);
    ASSERT_EQ(sheet.size(), 4u);
    for (size_t r = 1; r < 4; ++r)
      EXPECT_EQ(sheet[r], text[r]) << r;
  }
}

// An ODS cell of a time or date-time keeps every digit of a second its
// column keeps, and its own day: 23:59:59.999999 stays on 31 December.
TEST_F(ExportValuesEnv, AnOdsCellKeepsEveryDigitOfASecondItsColumnKeeps) {
  ASSERT_EQ(Scratch->Exec(
                QStringLiteral("CREATE TABLE frac (id INT PRIMARY KEY, dt DATETIME(6), tm TIME(6), "
                               "ts TIMESTAMP(3) NULL, plain DATETIME)")),
            QString());
  ASSERT_EQ(Scratch->Exec(QStringLiteral(
                "INSERT INTO frac VALUES "
                "(1, '1999-12-31 23:59:59.999999', '12:34:56.789012', '2020-02-29 12:00:00.5', "
                "'2024-01-02 03:04:05'), "
                "(2, '2024-01-02 03:04:05.000001', '00:00:00.000001', '2020-02-29 12:00:00', "
                "'2024-01-02 03:04:05'), "
                "(3, '2024-01-02 03:04:05', '23:59:59.999999', NULL, NULL)")),
            QString());
  QPointer<TfmDataExport> w = Wizard(QStringLiteral("frac"), aeODS);
  ASSERT_TRUE(w);
  const QString file = w->edFileName()->text();
  const TExportProgress &p = Run(w);
  ASSERT_FALSE(p.WithErrors()) << S(p.Log().back().Text);
  // The typed values of the data rows, as an XML reader gives them.
  QXmlStreamReader xml(ReadPackageParts(file).value(QStringLiteral("content.xml")));
  std::vector<QStringList> rows;
  while (!xml.atEnd()) {
    xml.readNext();
    if (!xml.isStartElement())
      continue;
    if (xml.qualifiedName() == u"table:table-row") {
      rows.emplace_back();
    } else if (xml.qualifiedName() == u"table:table-cell" && !rows.empty()) {
      const QXmlStreamAttributes a = xml.attributes();
      for (const char *name :
           {"office:date-value", "office:time-value", "office:value", "office:string-value"})
        if (a.hasAttribute(QLatin1String(name))) {
          rows.back() << a.value(QLatin1String(name)).toString();
          break;
        }
    }
  }
  ASSERT_FALSE(xml.hasError()) << S(xml.errorString());
  ASSERT_EQ(rows.size(), 4u);
  const std::vector<QStringList> expected = {
      {"1", "1999-12-31T23:59:59.999999", "PT12H34M56.789012S", "2020-02-29T12:00:00.500",
       "2024-01-02T03:04:05"},
      {"2", "2024-01-02T03:04:05.000001", "PT00H00M00.000001S", "2020-02-29T12:00:00",
       "2024-01-02T03:04:05"},
      {"3", "2024-01-02T03:04:05", "PT23H59M59.999999S", "", ""}};
  for (size_t r = 0; r < expected.size(); ++r)
    EXPECT_EQ(rows[r + 1], expected[r]) << r;
}
