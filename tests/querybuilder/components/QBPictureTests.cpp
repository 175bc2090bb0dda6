// Pictures of the builder for a person to look at (saved with
// TESSALY_SCREENSHOT_DIR set): boxes, checked columns, links of each kind.

#include "QBComponentsTestSupport.h"

#include "tests/support/Screenshots.h"

#include <gtest/gtest.h>

using qbtest::TBuilderFixture;

// Builds a small order query by hand, without parsing any SQL, and saves the window as a picture.
// The set-up checks only that both links exist; how they look is left to the viewer.
TEST(QBPictures, TheBuilderAsItLooks) {
  TBuilderFixture f;
  f.B->resize(1280, 1024);
  TQBTable *o = f.Add(QStringLiteral("orders"),
                      f.Set({{"id", ftInteger},
                             {"customer_id", ftInteger},
                             {"placed", ftDateTime},
                             {"total", ftFloat},
                             {"note", ftString},
                             {"status", ftString},
                             {"shipped", ftDate},
                             {"paid", ftBoolean}}),
                      QStringLiteral("o"));
  TQBTable *c = f.Add(QStringLiteral("customers"),
                      f.Set({{"id", ftInteger}, {"name", ftString}, {"city", ftString}}),
                      QStringLiteral("c"));
  TQBTable *i = f.Add(QStringLiteral("order_items"),
                      f.Set({{"order_id", ftInteger}, {"product", ftString}, {"qty", ftInteger}}));
  // Both boxes stand in one column at x = 330, the second 210 pixels lower, so that they and their
  // links can be told apart.
  c->SetTopLeft(QPoint(330, 30));
  i->SetTopLeft(QPoint(330, 240));
  o->Fields()[0]->SetChecked(true);
  o->Fields()[3]->SetChecked(true);
  c->Fields()[1]->SetChecked(true);
  // Fields are taken by their position in the lists above: customer_id to the customer's id, then
  // the order's id to order_id.
  TQBLink *l1 = f.B->Links()->AddLink(o, c, o->Fields()[1], c->Fields()[0]);
  TQBLink *l2 = f.B->Links()->AddLink(o, i, o->Fields()[0], i->Fields()[0]);
  ASSERT_TRUE(l1 && l2);
  // Makes the second join an outer one, so the picture shows two kinds of link.
  l2->Join()->SetKind(qbjLOuterJoin);
  c->SetCurrentItem(c->Fields()[1]);
  EXPECT_TRUE(tessaly::test::SaveScreenshots(f.B.get(), QStringLiteral("query-builder")));
}
