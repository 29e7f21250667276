#include "scanning/ocr/ocr_pdf_text_layer.h"

#include <gtest/gtest.h>

namespace zv {
namespace {

TEST(ImageTypeExtension, NamesTheFourTypes)
{
    const struct {
        int type;
        const char* extension;
    } cases[] = {{1, ".jpg"}, {2, ".bmp"}, {3, ".tif"}, {4, ".png"}, {0, ""}, {5, ""}, {-1, ""}};
    for (const auto& c : cases)
        EXPECT_EQ(ImageTypeExtension(c.type), QString::fromLatin1(c.extension)) << c.type;
}

}  // namespace
}  // namespace zv
