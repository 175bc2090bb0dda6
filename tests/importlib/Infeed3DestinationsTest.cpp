/*
 * Imports text into a string grid, a list view and a database grid, each played by an in-memory
 * class behind the interface the importer writes to. PrepareFile sets the destination kind, the
 * input and the map. The test then attaches the matching object, picks mode and key columns, and
 * calls Execute. The map names a target by caption, by column title or by number, and the tests
 * compare the stored rows afterwards.
 */
#include "tests/importlib/ImportFixture.h"

namespace {

// Rows may be shorter than FCols: reading a missing cell gives an empty string, and writing one
// fills the row up to it.
class TTestStringGrid : public TInfeedStringGrid {
public:
  // Inside the parentheses Rows is the parameter, which hides the member of the same name.
  TTestStringGrid(int Cols, QList<QStringList> Rows) : FCols(Cols), Rows(std::move(Rows)) {}
  int ColCount() const override { return FCols; }
  int RowCount() const override { return static_cast<int>(Rows.size()); }
  // Grows and shrinks at the bottom, so the remaining rows keep their indexes.
  void SetRowCount(int Value) override {
    while (Rows.size() < Value)
      Rows.append(QStringList());
    while (Rows.size() > Value)
      Rows.removeLast();
  }
  QString Cell(int Col, int Row) const override { return Rows.value(Row).value(Col); }
  void SetCell(int Col, int Row, const QString &Text) override {
    // The row must already exist, so SetRowCount has to come first. Columns are added as needed:
    // writing column 2 of an empty row leaves three cells.
    QStringList &row = Rows[Row];
    while (row.size() <= Col)
      row.append(QString());
    row[Col] = Text;
  }
  // Cuts empty cells at the end of each row so that comparisons do not depend on padding. Inner
  // gaps stay, as in "b", "", "a".
  QList<QStringList> Trimmed() const {
    QList<QStringList> out;
    for (QStringList row : Rows) {
      while (!row.isEmpty() && row.last().isEmpty())
        row.removeLast();
      out.append(row);
    }
    return out;
  }

  int FCols;
  QList<QStringList> Rows;
};

class TTestListView : public TInfeedListView {
public:
  explicit TTestListView(QStringList Columns) : FColumns(std::move(Columns)) {}
  int ColumnCount() const override { return static_cast<int>(FColumns.size()); }
  QString ColumnCaption(int Index) const override { return FColumns.value(Index); }
  int ItemCount() const override { return static_cast<int>(Items.size()); }
  QString ItemText(int Item, int Column) const override { return Items.value(Item).value(Column); }
  // Column 0 holds the item's own text and the subitems follow, hence one more string than
  // SubItemCount. The returned index is the one to pass to SetItemText.
  int AddItem(int SubItemCount) override {
    Items.append(QStringList(SubItemCount + 1, QString()));
    return static_cast<int>(Items.size()) - 1;
  }
  void SetItemText(int Item, int Column, const QString &Text) override {
    Items[Item][Column] = Text;
  }
  void DeleteItem(int Item) override { Items.removeAt(Item); }
  // Counts open updates, so a balanced run ends at 0 and a missing EndUpdate leaves a positive
  // number.
  void BeginUpdate() override { ++Updates; }
  void EndUpdate() override { --Updates; }

  QStringList FColumns;
  QList<QStringList> Items;
  int Updates = 0;
};

// Pairs each column title with the field behind it. The dataset is only pointed to, not owned, and
// may be null.
class TTestDBGrid : public TInfeedDBGrid {
public:
  TTestDBGrid(TInfeedDataSet *DataSet, QList<QPair<QString, QString>> Columns)
      : FDataSet(DataSet), FColumns(std::move(Columns)) {}
  TInfeedDataSet *DataSet() const override { return FDataSet; }
  int ColumnCount() const override { return static_cast<int>(FColumns.size()); }
  QString ColumnTitle(int Index) const override { return FColumns[Index].first; }
  QString ColumnFieldName(int Index) const override { return FColumns[Index].second; }

  TInfeedDataSet *FDataSet;
  QList<QPair<QString, QString>> FColumns;
};

} // namespace

class Infeed3Destinations : public ImportFixture {
protected:
  // Leaves the destination object unset, so the caller must attach a grid or list before Execute.
  void PrepareFile(TInfeed3ASCII &Importer, const QByteArray &Lines, const QStringList &Map,
                   TInfeedDestination Destination) {
    Importer.SetImportDestination(Destination);
    Importer.SetFileName(Write("d.csv", Lines));
    Importer.SetComma(',');
    Importer.SetEncoding(TZfdCharsetType::ctUtf8);
    Importer.SetMap(Map);
  }
};

TEST_F(Infeed3Destinations, StringGridAppendsBelowItsRows) {
  TTestStringGrid grid(2, {{"id", "name"}, {"1", "Ann"}});
  TInfeed3ASCII importer;
  PrepareFile(importer, "2,Bob\n3,Cy\n", {"id=1", "name=2"}, TInfeedDestination::StringGrid);
  importer.SetStringGrid(&grid);
  // Row 0 supplies the captions that id and name in the map refer to.
  importer.SetGridCaptionRow(0);
  importer.Execute();
  EXPECT_EQ(grid.Trimmed(),
            (QList<QStringList>{{"id", "name"}, {"1", "Ann"}, {"2", "Bob"}, {"3", "Cy"}}));

  // Columns by number, writing from a start row beyond the grid.
  TTestStringGrid empty(3, {});
  TInfeed3ASCII second;
  // The left side is the grid column counted from 0, the right side the file column counted from
  // 1. The line "a,b" thus becomes "b", "", "a".
  PrepareFile(second, "a,b\nc,d\n", {"2=1", "0=2"}, TInfeedDestination::StringGrid);
  second.SetStringGrid(&empty);
  // The grid has no rows yet, so row 0 is created empty and the data begins at row 1.
  second.SetGridStartRow(1);
  second.Execute();
  EXPECT_EQ(empty.Trimmed(), (QList<QStringList>{{}, {"b", "", "a"}, {"d", "", "c"}}));

  // The grid has columns 0 to 2. The number is checked by Execute, not by SetMap.
  second.SetMap({"3=1"});
  EXPECT_EQ(
      ErrorOf([&] { second.Execute(); }),
      QStringLiteral("Column 3 is defined in the MAP is not found in the import destination"));
  second.SetMap({"0=1"});
  // The start row is still 1 from above, so a caption row of 2 would lie below the first data row.
  second.SetGridCaptionRow(2);
  EXPECT_EQ(ErrorOf([&] { second.Execute(); }),
            QStringLiteral("GridCaptionRow cannot be greater than GridStartRow"));
}

TEST_F(Infeed3Destinations, StringGridUpdatesAndDeletesByKey) {
  TTestStringGrid grid(2, {{"id", "name"}, {"1", "Ann"}, {"2", "Bob"}, {"3", "Cy"}});
  TInfeed3ASCII importer;
  // Key 2 is found and its name is replaced. Key 4 is not found and goes to the end.
  PrepareFile(importer, "2,Bobby\n4,Dan\n", {"id=1", "name=2"}, TInfeedDestination::StringGrid);
  importer.SetStringGrid(&grid);
  importer.SetGridCaptionRow(0);
  importer.SetImportMode(TInfeedMode::UpdateOrInsert);
  importer.SetKeyColumns({"id"});
  importer.Execute();
  EXPECT_EQ(grid.Trimmed(),
            (QList<QStringList>{
                {"id", "name"}, {"1", "Ann"}, {"2", "Bobby"}, {"3", "Cy"}, {"4", "Dan"}}));

  TInfeed3ASCII remover;
  // Removing the row of key 1 moves the others up, and key 3 must still be found afterwards. Key 9
  // matches nothing and is passed over without an error.
  PrepareFile(remover, "1\n3\n9\n", {"id=1"}, TInfeedDestination::StringGrid);
  remover.SetStringGrid(&grid);
  remover.SetGridCaptionRow(0);
  remover.SetImportMode(TInfeedMode::Delete);
  remover.SetKeyColumns({"id"});
  remover.Execute();
  EXPECT_EQ(grid.Trimmed(), (QList<QStringList>{{"id", "name"}, {"2", "Bobby"}, {"4", "Dan"}}));
}

TEST_F(Infeed3Destinations, ListViewItemsByCaptionAndSubItems) {
  TTestListView list({"Code", "Name", "City"});
  list.Items = {{"A1", "Ann", "Oslo"}};
  TInfeed3ASCII importer;
  // The third line matches the item the second one has just added, so rows inserted in the same
  // run take part in the key search. The update also overwrites the code itself, which turns B2
  // into b2.
  PrepareFile(importer, "a1,Anna,Bergen\nB2,Bob,Rome\nb2,Bob,Rome\n",
              {"code=1", "Name=2", "CITY=3"}, TInfeedDestination::ListView);
  importer.SetListView(&list);
  importer.SetImportMode(TInfeedMode::UpdateOrInsert);
  importer.SetKeyColumns({"code"});
  importer.Execute();
  EXPECT_EQ(list.Items, (QList<QStringList>{{"a1", "Anna", "Bergen"}, {"b2", "Bob", "Rome"}}))
      << "keys are compared ignoring case";
  EXPECT_EQ(list.Updates, 0) << "every BeginUpdate is ended";

  TInfeed3ASCII again;
  PrepareFile(again, "C3,Bob,Rome\nD4,Dan,Pisa\nA1,x,y\n", {"code=1", "Name=2", "CITY=3"},
              TInfeedDestination::ListView);
  again.SetListView(&list);
  again.SetImportMode(TInfeedMode::DeleteOrInsert);
  again.SetKeyColumns({"code"});
  // The new code C3 does not save its line from being a duplicate: equal Name and City are enough.
  again.SetAllowDuplicates(false);
  again.Execute();
  EXPECT_EQ(list.Items, (QList<QStringList>{{"b2", "Bob", "Rome"}, {"D4", "Dan", "Pisa"}}))
      << "C3 duplicates Bob, Rome; A1 is deleted";
}

TEST_F(Infeed3Destinations, DBGridWritesThroughItsColumns) {
  TMemoryDataSet table({{"id", F::ftInteger}, {"name", F::ftWideString}});
  table.AddRow({1, "Ann"});
  // The map and key list use the titles, in any letter case, while the values land in the fields
  // name and id.
  TTestDBGrid grid(&table, {{"Full name", "name"}, {"Ident", "id"}});
  TInfeed3ASCII importer;
  PrepareFile(importer, "1,Anna\n2,Bob\n", {"ident=1", "FULL NAME=2"}, TInfeedDestination::DBGrid);
  importer.SetDBGrid(&grid);
  importer.SetAddType(TInfeedAddType::Append);
  importer.SetImportMode(TInfeedMode::UpdateOrInsert);
  importer.SetKeyColumns({"ident"});
  QString keyFields;
  // Captures the key as it reaches the dataset search: the title ident has been translated to the
  // field id.
  importer.OnDestinationLocate = [&](TInfeed3 *, const QStringList &, TInfeedRow *,
                                     QString &KeyFields, QVariant &) { keyFields = KeyFields; };
  importer.Execute();
  EXPECT_EQ(keyFields, QStringLiteral("id"));
  ASSERT_EQ(table.Rows.size(), 2u);
  EXPECT_EQ(table.Value(0, "name"), QVariant(QStringLiteral("Anna")));
  EXPECT_EQ(table.Value(1, "id"), QVariant(qint64(2)));
  // The dataset is disabled and enabled once for the whole import, not once for each of the two
  // rows.
  EXPECT_EQ(table.DisableCount, 1);
  EXPECT_EQ(table.EnableCount, 1);

  // A grid without a dataset and a missing grid are told apart by their messages.
  TTestDBGrid orphan(nullptr, {});
  importer.SetDBGrid(&orphan);
  EXPECT_EQ(ErrorOf([&] { importer.Execute(); }), QStringLiteral("DataSet is not defined"));
  importer.SetDBGrid(nullptr);
  EXPECT_EQ(ErrorOf([&] { importer.Execute(); }), QStringLiteral("DBGrid is not defined"));
}
