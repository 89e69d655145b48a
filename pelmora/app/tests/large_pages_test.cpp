// The heap's large pages: the setting added to what the caller gave, once.

#include "pelmora/app/large_pages.h"

#include <gtest/gtest.h>

namespace {

TEST(LargePages, TheSettingIsAddedToTheCallersOnce)
{
    const std::string ours = "glibc.malloc.hugetlb=1:glibc.malloc.top_pad=67108864";
    struct Case {
        std::optional<std::string> current;
        std::optional<std::string> expected;
    };
    const Case cases[] = {
        {std::nullopt, ours},
        {"", ours},
        {"glibc.malloc.check=3", "glibc.malloc.check=3:" + ours},
        // Asked already (by the first start, or by the caller): left as it is.
        {"glibc.malloc.hugetlb=0", std::nullopt},
        {"glibc.malloc.check=3:" + ours, std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.current.value_or("(unset)"));
        EXPECT_EQ(Main_Modul::largePageTunables(c.current ? c.current->c_str() : nullptr), c.expected);
    }
}

TEST(LargePages, OnlyWhereTheKernelGivesThem)
{
    EXPECT_TRUE(Main_Modul::largePagesOffered("always [madvise] never\n"));
    EXPECT_TRUE(Main_Modul::largePagesOffered("[always] madvise never\n"));
    EXPECT_FALSE(Main_Modul::largePagesOffered("always madvise [never]\n"));
    EXPECT_FALSE(Main_Modul::largePagesOffered(""));
}

} // namespace
