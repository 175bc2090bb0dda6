// The export and the import library in one program, as the wizards have
// them: both sets of helpers link, and each library reads the character
// codes the other writes in its option files.

#include "exportlib/core/Outfeed4Common.h"
#include "importlib/Infeed3Utils.h"

#include <gtest/gtest.h>

namespace {

TEST(ExportAndImportLibraries, LinkTogetherAndReadEachOthersCharacterCodes) {
  for (int code : {9, 32, int(','), int(';'), int('"'), 0xE9, 0x263A}) {
    SCOPED_TRACE(code);
    EXPECT_EQ(TextToCharCodeDef(Outfeed4Common::CharCodeToText(code), -1), code);
    EXPECT_EQ(Outfeed4Common::TextToCharCode(CharCodeToText(code)), code);
  }
  EXPECT_EQ(Outfeed4Common::WidePos(QStringLiteral("c"), QStringLiteral("abc")),
            WidePos(QStringLiteral("c"), QStringLiteral("abc")));
  for (TFieldType type : {ftBlob, ftBytes, ftString, ftInteger})
    EXPECT_EQ(Outfeed4Common::IsBinaryFieldType(type), IsBinaryFieldType(type)) << int(type);
}

} // namespace
