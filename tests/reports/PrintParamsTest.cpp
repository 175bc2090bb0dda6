// The "Printing options" dialog: the boxes each kind offers and what its
// buttons hand to the report.

#include "reports/MyPrintParamsF.h"

#include "metadata/MySQLMetaDatabase.h"
#include "tests/frames/DBDependTestSupport.h"
#include "tests/support/WindowShots.h"

#include <QCheckBox>
#include <QPushButton>

namespace {

using namespace BaseFRModule;

// One call received by the reporter. The database and host pointers are reduced to whether they
// were given, and Open is taken during the call, because by the time a test looks the dialog has
// been cancelled.
struct TCall {
  int Mode;
  TPrintOptions Options;
  bool Database, Host;
  bool Open; // the dialog still showed
};

// Runs the real dialog without a user. A test sets OnDialog and then calls one of the Show
// functions; the hook queues OnDialog, which clicks buttons inside the dialog's event loop, and
// the Cancel click after it lets the Show function return. The clicks end up in Calls.
class PrintParamsTest : public DBDependTest {
protected:
  void SetUp() override {
    DBDependTest::SetUp();
    // A fatal failure in the base SetUp only leaves that function, so without this check the hooks
    // would be installed on a half-built fixture.
    if (HasFatalFailure())
      return;
    PrintParamsReporter() = [this](const QString &name, int type, TPrintOptions options, int mode,
                                   TMyDatabase *db, TMyHost *host) {
      Names << name + QLatin1Char('/') + QString::number(type);
      Calls.push_back({mode, options, db != nullptr, host != nullptr, Dialog && Dialog->isVisible()});
    };
    Dialogs.Special = [this](QDialog *dialog) {
      auto *params = qobject_cast<TfmMyPrintParams *>(dialog);
      if (!params)
        return false;
      Dialog = params;
      // The zero delay puts the call off until the dialog's event loop runs. With params as the
      // context, the call is dropped if the dialog is destroyed first.
      QTimer::singleShot(0, params, [this, params] {
        OnDialog(params);
        params->buCancel()->click();
      });
      return true;
    };
  }
  void TearDown() override {
    // The reporter captured this fixture, so it is emptied before the fixture is destroyed.
    PrintParamsReporter() = {};
    DBDependTest::TearDown();
  }
  std::vector<TCall> Calls;
  QStringList Names;
  // Becomes null by itself when the dialog is deleted, so the reporter can test it at any time.
  QPointer<TfmMyPrintParams> Dialog;
  std::function<void(TfmMyPrintParams *)> OnDialog;
};

TEST_F(PrintParamsTest, TheBoxesFollowTheKindAndTheButtonsReport) {
  const TPrintOptions all = PrintOptionBit(poFields) | PrintOptionBit(poIndices) |
                            PrintOptionBit(poDescription) | PrintOptionBit(poDDL) |
                            PrintOptionBit(poForeignKeys);
  const struct {
    const char *Name;
    int Type;
    // One digit per box, in the order in which OnDialog walks them: "10011" means fields,
    // description and DDL are on, indices and foreign keys off.
    const char *Enabled; // fields, indices, foreign keys, description, DDL
    const char *Checked;
    TPrintOptions Printed;
  } cases[] = {
      {"table", 2, "11111", "11111", all},
      {"trigger", 60, "00000", "00001", PrintOptionBit(poDDL)},
      {"view", 28, "10001", "10001", PrintOptionBit(poFields) | PrintOptionBit(poDDL)},
      {"procedure", 26, "10011", "10011",
       PrintOptionBit(poFields) | PrintOptionBit(poDescription) | PrintOptionBit(poDDL)},
      {"event", 137, "00011", "00011", PrintOptionBit(poDescription) | PrintOptionBit(poDDL)},
  };
  TMyDatabase *db = Register(QStringLiteral("shop"), QStringLiteral("shop"));
  for (const auto &c : cases) {
    Calls.clear();
    QString enabled, checked;
    // Captures by reference are enough, since this runs only within the Show call of the same turn
    // of the loop.
    OnDialog = [&](TfmMyPrintParams *d) {
      for (QCheckBox *box : {d->cbFields(), d->cbIndices(), d->cbForeignKeys(),
                             d->cbDescription(), d->cbDDL()}) {
        enabled += box->isEnabled() ? '1' : '0';
        checked += box->isChecked() ? '1' : '0';
      }
      EXPECT_EQ(d->windowTitle().toStdString(), "Printing options");
      EXPECT_TRUE(d->buPrint()->isDefault());
      if (c.Type == 2) {
        EXPECT_TRUE(ClippedTexts(d).isEmpty()) << ClippedTexts(d).join(", ").toStdString();
        Shoot(d, QStringLiteral("PrintParams"));
      }
      d->buOk()->click();
      d->buPrint()->click();
    };
    if (c.Type == 2)
      ShowPrintTableParams(QStringLiteral("orders"), db);
    else
      ShowPrintObjectParams(QStringLiteral("obj"), c.Type, db);
    EXPECT_EQ(enabled.toStdString(), c.Enabled) << c.Name;
    EXPECT_EQ(checked.toStdString(), c.Checked) << c.Name;
    // Two clicks give two calls, so the closing Cancel must add none. The check is fatal because
    // the next lines index both entries.
    ASSERT_EQ(Calls.size(), 2u) << c.Name;
    // Preview, then Print with the same options; the dialog stays open.
    EXPECT_EQ(Calls[0].Mode, 1) << c.Name;
    EXPECT_EQ(Calls[1].Mode, 2) << c.Name;
    for (const TCall &call : Calls) {
      EXPECT_EQ(call.Options, c.Printed) << c.Name;
      EXPECT_TRUE(call.Database) << c.Name;
      EXPECT_FALSE(call.Host) << c.Name;
      EXPECT_TRUE(call.Open) << c.Name;
    }
  }
}

TEST_F(PrintParamsTest, ServerObjectsReportThroughTheirHost) {
  TMyHost host;
  for (int type : {343, 363, 65}) {
    Calls.clear();
    QString enabled;
    OnDialog = [&](TfmMyPrintParams *d) {
      for (QCheckBox *box : {d->cbFields(), d->cbIndices(), d->cbForeignKeys(),
                             d->cbDescription(), d->cbDDL()})
        enabled += box->isEnabled() ? '1' : '0';
      // Design reports mode 0, next to 1 for preview and 2 for print in the test above.
      d->buDesign()->click();
    };
    ShowPrintServerObjectParams(QStringLiteral("srv"), type, &host);
    EXPECT_EQ(enabled.toStdString(), "00001") << type;
    ASSERT_EQ(Calls.size(), 1u);
    EXPECT_EQ(Calls[0].Mode, 0);
    EXPECT_TRUE(Calls[0].Host);
    EXPECT_FALSE(Calls[0].Database);
    EXPECT_EQ(Calls[0].Options, PrintOptionBit(poDDL));
  }
}

} // namespace
