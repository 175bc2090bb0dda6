#include "dataaccess/dataset/ZMySqlQuery.h"
#include "tests/dataaccess/MySqlTestSession.h"
#include "tests/support/TestServer.h"

#include <QDateTime>

#include <gtest/gtest.h>

#include <utility>
#include <vector>

using tessaly::test::ScratchDatabase;

namespace {

struct StoredFixture {
  MySqlTestSession session;
  TZMySqlQuery query;
  StoredFixture(const tessaly::test::MySqlServer &server, const QString &db) : session(server, db) {
    query.SetDatabase(session.Database.get());
    query.SetTransaction(session.Transact.get());
    query.SetRequestLive(true);
  }
  QString Scalar(const QString &sql) { return session.Transact->ExecFunc(sql, false); }
};

template <typename T> T *AddStored(TZMySqlQuery &Query, const char *Name) {
  auto *field = new T;
  field->SetFieldName(QString::fromLatin1(Name));
  Query.AddField(std::unique_ptr<TField>(field));
  return field;
}

} // namespace

// Fields made before the open, in another order than the result's columns
// and with no column number of their own, read and write their columns.
TEST(ZQueryStoredFields, BindToTheirColumnsByName) {
  TESSALY_REQUIRE_MYSQL(server);
  ScratchDatabase db(server);
  ASSERT_EQ(db.Exec("CREATE TABLE sf (id INT PRIMARY KEY, name VARCHAR(20), n INT)"), QString());
  ASSERT_EQ(db.Exec("INSERT INTO sf VALUES (1, 'one', 10), (2, 'two', 20)"), QString());
  StoredFixture f(server, db.Name());
  TField *n = AddStored<TZIntegerField>(f.query, "N");
  TField *name = AddStored<TZWideStringField>(f.query, "name");
  TField *id = AddStored<TZIntegerField>(f.query, "id");
  f.query.SetSql("SELECT id, name, n FROM sf ORDER BY id");
  f.query.Open();
  EXPECT_EQ(f.query.Fields()->Count(), 3);
  EXPECT_EQ(id->FieldNo(), 1);
  EXPECT_EQ(name->FieldNo(), 2);
  EXPECT_EQ(n->FieldNo(), 3);
  EXPECT_EQ(id->AsInteger(), 1);
  EXPECT_EQ(name->AsString(), QStringLiteral("one"));
  EXPECT_EQ(n->AsInteger(), 10);
  f.query.Next();
  EXPECT_EQ(name->AsString(), QStringLiteral("two"));
  EXPECT_EQ(n->AsInteger(), 20);
  f.query.Edit();
  name->SetAsString("deux");
  f.query.Post();
  EXPECT_EQ(f.Scalar("SELECT name FROM sf WHERE id = 2"), QStringLiteral("deux"));
  // A new statement with the columns in another order: the same fields follow.
  f.query.Close();
  f.query.SetSql("SELECT n, id, name FROM sf ORDER BY id DESC");
  f.query.Open();
  EXPECT_EQ(id->AsInteger(), 2);
  EXPECT_EQ(name->AsString(), QStringLiteral("deux"));
  EXPECT_EQ(n->AsInteger(), 20);
}

// A stored field whose column the result lacks stops the open and names the field.
TEST(ZQueryStoredFields, FieldWithoutColumnIsAnErrorNamingIt) {
  TESSALY_REQUIRE_MYSQL(server);
  ScratchDatabase db(server);
  ASSERT_EQ(db.Exec("CREATE TABLE sf (id INT PRIMARY KEY, name VARCHAR(20))"), QString());
  ASSERT_EQ(db.Exec("INSERT INTO sf VALUES (1, 'one')"), QString());
  StoredFixture f(server, db.Name());
  AddStored<TZIntegerField>(f.query, "id");
  AddStored<TZWideStringField>(f.query, "gone");
  f.query.SetSql("SELECT id, name FROM sf");
  QString error;
  try {
    f.query.Open();
  } catch (const Exception &e) {
    error = e.Message();
  }
  EXPECT_TRUE(error.contains(QStringLiteral("'gone'"))) << error.toStdString();
  EXPECT_FALSE(f.query.Active());
  // Once the statement has the column, the same fields open.
  f.query.SetSql("SELECT id, name AS gone FROM sf");
  f.query.Open();
  EXPECT_EQ(f.query.FieldByName("gone")->AsString(), QStringLiteral("one"));
}

// Fields kept over a close read their own columns in the next result, for
// every order and count of the columns, also where another column of their
// type now stands in their old place: as texts, and as an export reads
// their values from the record (asked first, before a text was read).
TEST(ZQueryStoredFields, ReadTheirOwnColumnsAfterEachReopen) {
  TESSALY_REQUIRE_MYSQL(server);
  ScratchDatabase db(server);
  ASSERT_EQ(db.Exec("CREATE TABLE sf (a INT PRIMARY KEY, b INT, c INT, s VARCHAR(20), "
                    "t VARCHAR(20), d DATETIME, m DECIMAL(8,2), n DECIMAL(8,2))"),
            QString());
  ASSERT_EQ(db.Exec("INSERT INTO sf VALUES (1, 20, 300, 'es', 'tee', '2026-01-02 03:04:05', "
                    "4.50, -60.25)"),
            QString());
  StoredFixture f(server, db.Name());
  const std::vector<std::pair<TField *, QString>> fields = {
      {AddStored<TZIntegerField>(f.query, "a"), QStringLiteral("1")},
      {AddStored<TZIntegerField>(f.query, "b"), QStringLiteral("20")},
      {AddStored<TZIntegerField>(f.query, "c"), QStringLiteral("300")},
      {AddStored<TZWideStringField>(f.query, "s"), QStringLiteral("es")},
      {AddStored<TZWideStringField>(f.query, "t"), QStringLiteral("tee")},
      {AddStored<TZFMTBCDField>(f.query, "m"), QStringLiteral("4.50")},
      {AddStored<TZFMTBCDField>(f.query, "n"), QStringLiteral("-60.25")},
      {AddStored<TZMySqlDateTimeField>(f.query, "d"), QString()}};
  // A value as an export reads it, as a text to compare.
  const auto exported = [&f](const TField *field) {
    const int route = f.query.FieldValueRoute(field);
    TFieldValueView view;
    if (route < 0 || !f.query.ReadFieldValue(field, route, view))
      return QStringLiteral("(not read)");
    switch (view.Kind) {
    case TFieldValueView::fvInteger:
      return QString::number(view.Integer);
    case TFieldValueView::fvUtf8:
      return QString::fromUtf8(view.Utf8.data(), view.Utf8.size());
    case TFieldValueView::fvText:
      return *view.Text;
    case TFieldValueView::fvDateTime:
      return QDateTime(view.Date, view.Time).toString(Qt::ISODate);
    default:
      return QStringLiteral("(kind %1)").arg(int(view.Kind));
    }
  };
  QString dateText;
  for (const char *columns :
       {"a, b, c, s, t, d, m, n", "c, a, b, t, s, d, n, m", "b, c, a, d, s, t, m, n",
        "d, t, s, c, b, a, n, m", "a, 0 AS x, b, 'x' AS y, c, s, n, t, m, d",
        "c, b, a, t, s, d, m, n", "a, b, c, s, t, d, m, n"}) {
    SCOPED_TRACE(columns);
    f.query.SetSql(QStringLiteral("SELECT %1 FROM sf").arg(QLatin1String(columns)));
    f.query.Open();
    ASSERT_FALSE(f.query.Eof());
    for (const auto &[field, expected] : fields)
      EXPECT_EQ(exported(field),
                expected.isNull() ? QStringLiteral("2026-01-02T03:04:05") : expected)
          << field->FieldName().toStdString();
    for (const auto &[field, expected] : fields) {
      SCOPED_TRACE(field->FieldName().toStdString());
      QString text = QStringLiteral("<");
      field->AppendText(text);
      if (expected.isNull()) {
        // The date-time's text in the user's formats, as the first result
        // showed it.
        if (dateText.isNull())
          dateText = field->AsString();
        EXPECT_FALSE(dateText.isEmpty());
        EXPECT_EQ(text, u'<' + dateText);
        EXPECT_EQ(field->AsString(), dateText);
        continue;
      }
      EXPECT_EQ(text, u'<' + expected);
      EXPECT_EQ(field->AsString(), expected);
    }
    f.query.Close();
  }
}
