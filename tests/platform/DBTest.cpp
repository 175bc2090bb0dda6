/*
 * Runs the dataset layer over rows held in memory and checks what reaches three places: the record
 * under the cursor, the row list behind it, and the links and models that listen. An edit or
 * insert goes into the active buffer first and reaches the row list through the post, so tests
 * compare the row list with what the fields or the model show to tell a typed value from a stored
 * one. Moves and state changes travel from the dataset through a data source to its links. The
 * last tests cover parameters, index definitions and field conversion, which need no open dataset.
 */
#include "platform/db/DB.h"
#include "platform/db/DataSetTableModel.h"
#include "tests/support/MemoryDataSet.h"

#include <gtest/gtest.h>

#include <QSignalSpy>

namespace {

// The rows in memory with editing: posts and deletes go to the row list.
class TRowsDataSet : public tessaly::test::MemoryDataSet {
public:
  int Posts = 0;

  // The last argument makes id a required column, which is what lets the tests below provoke a
  // refused post. The name column is not required and may be null.
  TRowsDataSet() {
    AddColumn(QStringLiteral("id"), ftInteger, 0, true);
    AddColumn(QStringLiteral("name"), ftString, 10);
  }

  // Record numbers count from 1 and Cur from 0, so SetRecNo(2) gives Cur 1. Numbers outside the
  // rows are clamped: with three rows, SetRecNo(9) gives Cur 2 and SetRecNo(0) gives Cur 0. Cur
  // has to be set before Resync, which works from the new position.
  void SetRecNo(int Value) override {
    Cur = qBound(0, Value - 1, static_cast<int>(Rows.size()) - 1);
    Resync(0);
  }

protected:
  // Counts the posts that got this far; one refused for a missing required value does not come
  // here, so Posts does not grow for it. An edit replaces the row at Cur, while an insert goes to
  // the end of the list wherever it was started, and Cur follows it there.
  void InternalPost() override {
    ++Posts;
    // The buffer may hold more values than there are stored columns, so only the first
    // FFieldDefs.Count() of them go into the row.
    QVector<QVariant> v = FActiveBuffer.Values.mid(0, FFieldDefs.Count());
    if (State() == dsInsert) {
      Rows.push_back(v);
      Cur = static_cast<int>(Rows.size()) - 1;
    } else {
      Rows[Cur] = v;
    }
  }
  // Cur keeps its value, so it then points at the row that followed the deleted one: with ids 1,
  // 2, 3 and Cur 0, the current record becomes id 2.
  void InternalDelete() override { Rows.erase(Rows.begin() + Cur); }
};

// Counts each kind of notice apart, so a test can tell a move reported as a scroll from one
// reported as a change. The scroll distance is ignored.
class TCountingLink : public TDataLink {
public:
  int Changes = 0, Scrolls = 0, Actives = 0;

protected:
  void ActiveChanged() override { ++Actives; }
  void DataSetChanged() override { ++Changes; }
  void DataSetScrolled(int) override { ++Scrolls; }
};

// Rows read by position, as the server's result sets are.
class TIndexedRowsDataSet : public TRowsDataSet {
public:
  // Copies the row without touching Cur, so it can be called during an edit or insert without
  // posting the record. An index out of range returns false and leaves Buffer as it was.
  bool GetRecordAt(int RecIndex, TRecordBuffer &Buffer) override {
    if (RecIndex < 0 || RecIndex >= static_cast<int>(Rows.size()))
      return false;
    Buffer.Values = Rows[size_t(RecIndex)];
    return true;
  }
};

// Returns the dataset closed, so a test can add fields, links or handlers before Open. The third
// row has a null name, which the tests for null fields and empty texts rely on.
template <class T = TRowsDataSet> std::unique_ptr<T> MakeRows() {
  auto ds = std::make_unique<T>();
  ds->Rows = {{1, QStringLiteral("one")}, {2, QStringLiteral("two")}, {3, QVariant()}};
  return ds;
}

} // namespace

TEST(DataSetFramework, NavigatesWithBofAndEof) {
  auto ds = MakeRows();
  ds->Open();
  EXPECT_TRUE(ds->Bof());
  // Field names are found regardless of case: the column is called id.
  EXPECT_EQ(ds->FieldByName(QStringLiteral("ID"))->AsInteger(), 1);
  ds->Next();
  ds->Next();
  EXPECT_TRUE(ds->FieldByName(QStringLiteral("name"))->IsNull());
  // Standing on the last row is not yet the end. Two moves lead from row 1 to row 3, and only the
  // next one, which finds no further row, sets Eof while the record stays on id 3.
  EXPECT_FALSE(ds->Eof());
  ds->Next();
  EXPECT_TRUE(ds->Eof());
  EXPECT_EQ(ds->FieldByName(QStringLiteral("id"))->AsInteger(), 3);
  ds->First();
  // MoveBy returns the distance really moved: from the first of three rows, 5 asked gives 2.
  EXPECT_EQ(ds->MoveBy(5), 2);
  ds->Last();
  EXPECT_EQ(ds->MoveBy(-2), -2);
  EXPECT_EQ(ds->FieldByName(QStringLiteral("id"))->AsString(), QStringLiteral("1"));
  EXPECT_THROW(ds->FieldByName(QStringLiteral("nope")), EDatabaseError);
}

TEST(DataSetFramework, EditPostCancelAndInsertGoThroughTheDataset) {
  auto ds = MakeRows();
  ds->Open();
  // In browse state a field takes no value; Edit, Insert or Append must come first.
  EXPECT_THROW(ds->FieldByName(QStringLiteral("name"))->SetAsString(QStringLiteral("x")),
               EDatabaseError);
  ds->Edit();
  EXPECT_EQ(ds->State(), dsEdit);
  ds->FieldByName(QStringLiteral("name"))->SetAsString(QStringLiteral("uno"));
  // Cancel throws the buffer away, so the field reads the stored "one" again.
  ds->Cancel();
  EXPECT_EQ(ds->FieldByName(QStringLiteral("name"))->AsString(), QStringLiteral("one"));
  ds->Edit();
  ds->FieldByName(QStringLiteral("name"))->SetAsString(QStringLiteral("uno"));
  ds->Post();
  EXPECT_EQ(ds->Rows[0][1].toString(), QStringLiteral("uno"));
  ds->Append();
  EXPECT_TRUE(ds->FieldByName(QStringLiteral("id"))->IsNull());
  EXPECT_THROW(ds->Post(), EDatabaseError); // id is required
  // The refused post left the dataset in insert state with its buffer, so the missing id can be
  // filled in and posted without a new Append.
  ds->FieldByName(QStringLiteral("id"))->SetAsInteger(4);
  ds->Post();
  EXPECT_EQ(ds->Rows.size(), 4u);
  EXPECT_EQ(ds->FieldByName(QStringLiteral("id"))->AsInteger(), 4);
  ds->First();
  // Four rows are left before this and three after. The cursor stays at the first place, which now
  // holds id 2.
  ds->Delete();
  EXPECT_EQ(ds->Rows.size(), 3u);
  EXPECT_EQ(ds->FieldByName(QStringLiteral("id"))->AsInteger(), 2);
}

TEST(DataSetFramework, CalculatedFieldsAndBookmarks) {
  auto ds = MakeRows();
  auto calc = std::make_unique<TStringField>();
  // AddField takes ownership and returns a plain pointer, through which the field can still be
  // named. All three fields are given before Open, so the dataset does not make its own set.
  ds->AddField(std::make_unique<TIntegerField>())->SetFieldName(QStringLiteral("id"));
  ds->AddField(std::make_unique<TStringField>())->SetFieldName(QStringLiteral("name"));
  calc->SetFieldName(QStringLiteral("label"));
  calc->SetFieldKind(fkCalculated);
  // The unique_ptr is empty after the move; label points into the dataset and is valid only while
  // the dataset keeps the field.
  TField *label = ds->AddField(std::move(calc));
  // The handler may write label although nobody called Edit, unlike an ordinary field in browse
  // state. It is run again for each record moved to, so label follows the cursor.
  ds->OnCalcFields = [](TDataSet *d) {
    d->FieldByName(QStringLiteral("label"))
        ->SetAsString(d->FieldByName(QStringLiteral("id"))->AsString() + u'-' +
                      d->FieldByName(QStringLiteral("name"))->AsString());
  };
  ds->Open();
  EXPECT_EQ(label->AsString(), QStringLiteral("1-one"));
  ds->Next();
  const TBookmark b = ds->GetBookmark();
  ds->Last();
  // The third row's name is null and reads as empty text, which leaves "3-".
  EXPECT_EQ(label->AsString(), QStringLiteral("3-"));
  // The bookmark was taken on the second record, so the jump back from the third must also
  // recalculate label.
  ds->GotoBookmark(b);
  EXPECT_EQ(label->AsString(), QStringLiteral("2-two"));
  EXPECT_EQ(ds->FieldCount(), 3); // no default fields besides the given ones
}

TEST(DataSetFramework, DataLinksHearStateScrollAndChanges) {
  auto ds = MakeRows();
  TDataSource src;
  src.SetDataSet(ds.get());
  TCountingLink link;
  link.SetDataSource(&src);
  EXPECT_FALSE(link.Active());
  ds->Open();
  EXPECT_TRUE(link.Active());
  EXPECT_EQ(link.Actives, 1);
  ds->Next();
  EXPECT_EQ(link.Scrolls, 1);
  // The count so far is kept as a base, since opening and moving may already have reported
  // changes.
  const int changes = link.Changes;
  ds->DisableControls();
  ds->Next();
  ds->First();
  EXPECT_EQ(link.Changes, changes);
  // Two moves were made while controls were disabled. They are told together as one change, not as
  // two scrolls.
  ds->EnableControls();
  EXPECT_EQ(link.Changes, changes + 1);
  ds->Edit();
  EXPECT_TRUE(link.Editing());
  ds->Cancel();
  EXPECT_FALSE(link.Editing());
  ds->Close();
  EXPECT_FALSE(link.Active());
}

// Moves tell whoever listens, each as it happens, whether or not anyone
// else does: the links hear every scroll, the scroll handlers run for every
// move, an edit is posted by the move that leaves it, and a move made while
// controls are disabled is told as a change to a link that came meanwhile.
TEST(DataSetFramework, EveryListenerHearsEveryMove) {
  // The same moves run with and without a link, because the scroll handlers must not depend on one
  // being attached.
  struct Case {
    const char *name;
    bool linked;
  };
  for (const Case &c : {Case{"with a link", true}, Case{"without one", false}}) {
    SCOPED_TRACE(c.name);
    auto ds = MakeRows();
    TDataSource src;
    TCountingLink link;
    // Without this the link stays unattached and its counters must remain 0 to the end.
    if (c.linked) {
      src.SetDataSet(ds.get());
      link.SetDataSource(&src);
    }
    int before = 0, after = 0;
    ds->BeforeScroll = [&](TDataSet *) { ++before; };
    ds->AfterScroll = [&](TDataSet *) { ++after; };
    ds->Open();
    // Open may run the scroll handlers itself, so later counts are taken from here. The check on
    // before uses the same base, so Open has to run both handlers equally often.
    const int opened = after;
    ds->Next();
    ds->Next();
    EXPECT_EQ(before, opened + 2);
    EXPECT_EQ(after, opened + 2);
    EXPECT_EQ(link.Scrolls, c.linked ? 2 : 0);
    // First and MoveBy(2) are two moves, so after rises by two, but Scrolls rises only from 2 to
    // 3: the jump to the first record is not told to links as a scroll.
    ds->First();
    EXPECT_EQ(ds->MoveBy(2), 2);
    EXPECT_EQ(after, opened + 4);
    EXPECT_EQ(link.Scrolls, c.linked ? 3 : 0);
    ds->Next(); // past the last record: the end is found
    EXPECT_TRUE(ds->Eof());
    EXPECT_EQ(after, opened + 5);
    EXPECT_EQ(link.Scrolls, c.linked ? 4 : 0);
    ds->Next(); // at the end: no move
    EXPECT_EQ(after, opened + 5);
    EXPECT_EQ(link.Scrolls, c.linked ? 4 : 0);

    ds->First();
    ds->Edit();
    ds->FieldByName(QStringLiteral("name"))->SetAsString(QStringLiteral("uno"));
    // Leaving the edited record posts it before the move: Posts becomes 1, "uno" is in the first
    // row, and the cursor then stands on id 2.
    ds->Next();
    EXPECT_EQ(ds->State(), dsBrowse);
    EXPECT_EQ(ds->Posts, 1);
    EXPECT_EQ(ds->Rows[0][1].toString(), QStringLiteral("uno"));
    EXPECT_EQ(ds->FieldByName(QStringLiteral("id"))->AsInteger(), 2);

    TDataSource late;
    TCountingLink lateLink;
    ds->DisableControls();
    ds->Next();
    late.SetDataSet(ds.get());
    lateLink.SetDataSource(&late);
    // Taken after the link is attached, so that notices caused by attaching are not counted as the
    // change that EnableControls sends.
    const int changes = lateLink.Changes;
    ds->EnableControls();
    EXPECT_EQ(lateLink.Changes, changes + 1);
    EXPECT_EQ(lateLink.Scrolls, 0);
    // With controls enabled again the late link hears an ordinary scroll, here from id 3 back to
    // id 2.
    ds->Prior();
    EXPECT_EQ(lateLink.Scrolls, 1);
  }
}

TEST(DataSetFramework, TableModelShowsRowsAndEditsThem) {
  auto ds = MakeRows();
  TDataSource src;
  src.SetDataSet(ds.get());
  TDataSetTableModel model;
  model.SetDataSource(&src);
  // The model is attached to a closed dataset and has no rows until Open reaches it through the
  // data source.
  EXPECT_EQ(model.rowCount(), 0);
  ds->Open();
  ASSERT_EQ(model.rowCount(), 3);
  ASSERT_EQ(model.columnCount(), 2);
  EXPECT_EQ(model.headerData(1, Qt::Horizontal).toString(), QStringLiteral("name"));
  EXPECT_EQ(model.data(model.index(1, 1)).toString(), QStringLiteral("two"));
  EXPECT_FALSE(model.data(model.index(2, 1)).isValid());
  EXPECT_EQ(model.data(model.index(2, 0), Qt::EditRole).toInt(), 3);
  // A typed value goes into the record's edit, shown in its row (with a
  // pencil by its number), and is stored when the record is posted.
  EXPECT_TRUE(model.setData(model.index(1, 1), QStringLiteral("deux")));
  EXPECT_EQ(ds->State(), dsEdit);
  // The row list still has the old text while the model already shows the new one: it reads the
  // edited row from the dataset's buffer.
  EXPECT_EQ(ds->Rows[1][1].toString(), QStringLiteral("two"));
  EXPECT_EQ(model.data(model.index(1, 1)).toString(), QStringLiteral("deux"));
  EXPECT_EQ(model.EditRow(), 1);
  EXPECT_TRUE(model.headerData(1, Qt::Vertical, TDataSetTableModel::InEditRole).toBool());
  EXPECT_FALSE(model.headerData(0, Qt::Vertical, TDataSetTableModel::InEditRole).toBool());
  EXPECT_TRUE(model.PostRecord());
  EXPECT_EQ(ds->State(), dsBrowse);
  EXPECT_EQ(ds->Rows[1][1].toString(), QStringLiteral("deux"));
  EXPECT_EQ(model.EditRow(), -1);
  // A required value left out is refused by the post: the record stays as
  // typed until it is mended or dropped.
  EXPECT_TRUE(model.setData(model.index(1, 0), QVariant()));
  // PostRecord turns the refusal into false and a text in LastError rather than letting the
  // exception out to the view.
  EXPECT_FALSE(model.PostRecord());
  EXPECT_FALSE(model.LastError().isEmpty());
  EXPECT_EQ(ds->State(), dsEdit);
  EXPECT_EQ(ds->Rows[1][0].toInt(), 2);
  ds->Cancel();
  EXPECT_EQ(model.data(model.index(1, 0), Qt::EditRole).toInt(), 2);
}

TEST(DataSetFramework, TableModelShowsARecordBeingInsertedAsARowOfItsOwn) {
  // The model shows a record being inserted at its place, reads the other
  // rows without moving the dataset (a move would post it), types into it
  // without posting and posts it when asked; a refused post keeps it.
  auto ds = MakeRows<TIndexedRowsDataSet>();
  TDataSource src;
  src.SetDataSet(ds.get());
  TDataSetTableModel model;
  model.SetDataSource(&src);
  ds->Open();
  // Joins a column's texts with single blanks. A null cell adds an empty text, so the row being
  // inserted shows as two blanks in "1  2 3" and a null in the last row leaves a blank at the end.
  auto column = [&](int c) {
    QStringList texts;
    for (int r = 0; r < model.rowCount(); ++r)
      texts << model.data(model.index(r, c)).toString();
    return texts.join(QLatin1Char(' ')).toStdString();
  };
  // The cursor goes to the second record, so Insert opens the new one at index 1, ahead of it.
  ds->SetRecNo(2);
  ds->Insert();
  EXPECT_EQ(ds->InsertingRecordIndex(), 1);
  EXPECT_EQ(model.InsertRow(), 1);
  EXPECT_EQ(column(0), "1  2 3");
  EXPECT_EQ(model.headerData(1, Qt::Vertical).toString(), QStringLiteral("*"));
  EXPECT_EQ(model.headerData(2, Qt::Vertical).toInt(), 2);
  // Rows below the inserted one are shifted by one: row 2 of the model is record 1 of the dataset,
  // and its header still says 2.
  EXPECT_EQ(model.RecordOfRow(2), 1);
  EXPECT_EQ(ds->State(), dsInsert);
  EXPECT_TRUE(model.setData(model.index(1, 1), QStringLiteral("new")));
  EXPECT_EQ(ds->State(), dsInsert);
  EXPECT_EQ(ds->Posts, 0);
  EXPECT_EQ(column(1), "one new two ");
  // id is required: the post is refused and the typed record stays.
  EXPECT_FALSE(model.PostRecord());
  EXPECT_FALSE(model.LastError().isEmpty());
  EXPECT_EQ(ds->State(), dsInsert);
  EXPECT_EQ(column(1), "one new two ");
  EXPECT_TRUE(model.setData(model.index(1, 0), 9));
  EXPECT_TRUE(model.PostRecord());
  EXPECT_EQ(ds->Posts, 1);
  EXPECT_EQ(model.InsertRow(), -1);
  EXPECT_EQ(model.rowCount(), 4);
  // Appended: after every record; left untouched it is dropped.
  ds->Append();
  // Four records take rows 0 to 3, so the appended one is row 4.
  EXPECT_EQ(model.InsertRow(), 4);
  EXPECT_TRUE(model.InsertRowAppended());
  EXPECT_TRUE(model.LeaveEditedRecord());
  EXPECT_EQ(ds->State(), dsBrowse);
  EXPECT_EQ(model.rowCount(), 4);
  EXPECT_EQ(ds->Posts, 1);
  EXPECT_EQ(ds->InsertingRecordIndex(), -1);
}

TEST(DataSetFramework, ReadingByPositionNeverMovesARecordBeingEditedOrInserted) {
  // A dataset that reads by moving gives only the edited record's own
  // values meanwhile: a move would post it.
  auto ds = MakeRows();
  ds->Open();
  ds->SetRecNo(1);
  ds->Edit();
  ds->FieldByName(QStringLiteral("name"))->SetAsString(QStringLiteral("uno"));
  TRecordBuffer buffer;
  // This dataset has to move its cursor to read another row, so it refuses index 1 while record 0
  // is edited.
  EXPECT_FALSE(ds->GetRecordAt(1, buffer));
  ASSERT_TRUE(ds->GetRecordAt(0, buffer));
  QVariant name;
  EXPECT_TRUE(ds->GetBufferFieldData(buffer, ds->FieldByName(QStringLiteral("name")), name));
  // The buffer has the typed value, not the stored "one".
  EXPECT_EQ(name.toString(), QStringLiteral("uno"));
  ds->Cancel();
  ds->Insert();
  // The record being inserted is not stored under any index yet, so even index 0 is refused until
  // Cancel.
  EXPECT_FALSE(ds->GetRecordAt(0, buffer));
  EXPECT_EQ(ds->State(), dsInsert);
  EXPECT_EQ(ds->Posts, 0);
  ds->Cancel();
  EXPECT_TRUE(ds->GetRecordAt(1, buffer));
  EXPECT_EQ(ds->Rows.size(), 3u);
}

TEST(DataSetFramework, ParamsAndIndexDefs) {
  TParams p;
  p.CreateParam(ftInteger, QStringLiteral("id"), ptInput)->SetAsInteger(5);
  p.Add(QStringLiteral("name"));
  EXPECT_EQ(p.ParamByName(QStringLiteral("ID"))->AsInteger(), 5);
  EXPECT_TRUE(p.ParamByName(QStringLiteral("name"))->IsNull());
  EXPECT_THROW(p.ParamByName(QStringLiteral("x")), EDatabaseError);
  TParams q;
  q.Add(QStringLiteral("name"))->SetAsString(QStringLiteral("a"));
  q.Add(QStringLiteral("other"))->SetAsString(QStringLiteral("b"));
  // Values are matched by name: name takes "a", while other has no partner in p and is not added,
  // so the count stays 2.
  p.AssignValues(&q);
  EXPECT_EQ(p.Count(), 2);
  EXPECT_EQ(p.ParamByName(QStringLiteral("name"))->AsString(), QStringLiteral("a"));
  TIndexDefs defs;
  defs.Add(QStringLiteral("PRIMARY"), QStringLiteral("id"), ixPrimary | ixUnique);
  EXPECT_EQ(defs.Find(QStringLiteral("primary"))->Fields(), QStringLiteral("id"));
  EXPECT_THROW(defs.Find(QStringLiteral("x")), EDatabaseError);
}

TEST(DataSetFramework, FieldClassesConvertStoredText) {
  // Stored is the text as the server would give it; Text is what the field shows after ValueOf and
  // TextOf. The samples include a number beyond 32 bits and a decimal with more digits than a
  // double can keep.
  struct Case {
    TFieldType Type;
    QString Stored;
    QString Text;
  };
  const Case cases[] = {
      {ftInteger, QStringLiteral("42"), QStringLiteral("42")},
      {ftLargeint, QStringLiteral("9000000000"), QStringLiteral("9000000000")},
      {ftFMTBcd, QStringLiteral("12345678901234567890.123456"),
       QStringLiteral("12345678901234567890.123456")},
      {ftBoolean, QStringLiteral("1"), QStringLiteral("True")},
      {ftDateTime, QStringLiteral("2024-02-03 04:05:06"), QStringLiteral("2024-02-03 04:05:06")},
      {ftDate, QStringLiteral("2024-02-03"), QStringLiteral("2024-02-03")},
      {ftWideMemo, QStringLiteral("text"), QStringLiteral("text")},
  };
  for (const Case &c : cases) {
    auto f = CreateDefaultField(c.Type);
    // A missing field class must stop the test here, as the next line uses the pointer.
    ASSERT_TRUE(f) << c.Type;
    EXPECT_EQ(f->TextOf(f->ValueOf(c.Stored)), c.Text) << c.Type;
  }
  TStringField padded;
  padded.SetSize(5);
  // Trailing blanks are padding only when the text fills the whole size: "ab" with three blanks is
  // 5 long and is trimmed, while "ab" with one blank is 3 long and keeps it.
  EXPECT_EQ(padded.ValueOf(QStringLiteral("ab   ")).toString(), QStringLiteral("ab"));
  EXPECT_EQ(padded.ValueOf(QStringLiteral("ab ")).toString(), QStringLiteral("ab "));
}
