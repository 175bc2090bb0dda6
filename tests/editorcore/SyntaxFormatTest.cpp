/*
 * Saves a collection of two formats to the registry from one holder object, loads it into a second
 * holder and checks what came back. Between the two steps a separate registry reader looks at the
 * stored values themselves. The storage works on the object given to SetSource, so the key path
 * and the source must be set before Save or Load.
 */
#include "editorcore/SyntaxFormat.h"

#include "foundation/storage/RegistryStorage.h"
#include "platform/registry/Registry.h"

#include <gtest/gtest.h>

namespace {

// The storage reaches the collection through the Formats property, whose name becomes the registry
// subkey opened below. Q_OBJECT in a .cpp file is why the .moc is included at the end.
class TStylesHolder : public TPersistent {
  Q_OBJECT
  Q_PROPERTY(TStylesCollection *Formats READ Formats)
public:
  TStylesCollection *Formats() const { return FFormats; }

private:
  TStylesCollection *FFormats = new TStylesCollection(this);
};

} // namespace

TEST(SyntaxFormat, StylesRoundTripThroughTheRegistryAndAreFoundByName) {
  TStylesHolder saved;
  TSyntaxFormat *comment = saved.Formats()->Add();
  comment->SetDisplayNameText(QStringLiteral("Comment"));
  comment->SetFormatType(ftFontAttr);
  comment->SetFormatFlags(ffItalic | ffStrikeOut);
  comment->Font()->SetColor(Graphics::clBlue);
  comment->Font()->SetStyle(fsItalic);
  comment->SetBgColor(RGB(0xEF, 0xEF, 0xEF));
  comment->SetBorderTypeBottom(blWavyLine);
  comment->SetBorderColorBottom(Graphics::clRed);
  comment->SetMultiLineBorder(true);
  saved.Formats()->Add()->SetDisplayNameText(QStringLiteral("Separator"));
  saved.Formats()->GetItem(1)->SetEnabled(false);

  TRegistryStorage storage;
  storage.SetKeyPath(QStringLiteral("Software\\TestSyntaxFormat"));
  storage.SetSource(&saved);
  storage.Save();
  TRegistry reg(KEY_READ);
  ASSERT_TRUE(reg.OpenKeyReadOnly(QStringLiteral("\\Software\\TestSyntaxFormat\\Formats\\Item0")));
  // Enumerations are stored by name and colours as numbers. 0xEFEFEF has equal red, green and blue
  // parts, so their order plays no role in the comparison.
  EXPECT_EQ(reg.ReadString(QStringLiteral("FormatType")), QStringLiteral("ftFontAttr"));
  EXPECT_EQ(reg.ReadString(QStringLiteral("BorderTypeBottom")), QStringLiteral("blWavyLine"));
  EXPECT_EQ(reg.ReadInteger(QStringLiteral("BgColor")), 0xEFEFEF);

  TStylesHolder loaded;
  storage.SetSource(&loaded);
  storage.Load();
  ASSERT_EQ(loaded.Formats()->Count(), 2);
  TSyntaxFormat *back = loaded.Formats()->StyleByName(QStringLiteral("Comment"));
  ASSERT_TRUE(back);
  EXPECT_EQ(back->FormatType(), ftFontAttr);
  EXPECT_EQ(back->FormatFlags(), ffItalic | ffStrikeOut);
  EXPECT_EQ(back->Font()->Color(), Graphics::clBlue);
  EXPECT_EQ(back->Font()->Style(), fsItalic);
  EXPECT_EQ(back->BorderTypeBottom(), blWavyLine);
  EXPECT_EQ(back->BorderColorBottom(), Graphics::clRed);
  // This colour was not set before saving, so it must come back as clNone.
  EXPECT_EQ(back->BorderColorTop(), Graphics::clNone);
  EXPECT_TRUE(back->MultiLineBorder());
  EXPECT_FALSE(loaded.Formats()->StyleByName(QStringLiteral("Separator"))->Enabled());
  // The lookup respects case, and a name that is not found gives nullptr.
  EXPECT_EQ(loaded.Formats()->StyleByName(QStringLiteral("comment")), nullptr);

  TSyntaxFormat copy;
  copy.Assign(back);
  EXPECT_EQ(copy.DisplayName(), QStringLiteral("Comment"));
  EXPECT_EQ(copy.BgColor(), RGB(0xEF, 0xEF, 0xEF));
  EXPECT_EQ(copy.Font()->Style(), fsItalic);
}

#include "SyntaxFormatTest.moc"
