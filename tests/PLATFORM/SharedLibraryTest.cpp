/*
 * Checks CSharedLibrary::OpenInstalled against zlib. A bare file name opens and resolves symbols,
 * a path is refused with an error, and an unknown name fails with an error that names it.
 */
#include "PLATFORM/SharedLibrary.h"

#include <gtest/gtest.h>

#include <string>

namespace navarel::platform {
namespace {

TEST(SharedLibrary, AnInstalledLibraryIsOpenedByItsFileNameAndNothingElse)
{
    std::string error;
    const auto zlib = CSharedLibrary::OpenInstalled("libz.so.1", error);
    ASSERT_NE(zlib, nullptr) << error;
    EXPECT_NE(zlib->FindSymbol("zlibVersion"), nullptr);
    // An unknown symbol gives null rather than failing the library.
    EXPECT_EQ(zlib->FindSymbol("no_such_function"), nullptr);

    // A path would let whoever names it choose the file.
    EXPECT_EQ(CSharedLibrary::OpenInstalled("/lib/x86_64-linux-gnu/libz.so.1", error), nullptr);
    EXPECT_NE(error.find("not a library file name"), std::string::npos) << error;

    // Cleared so that the find below checks this call's message and not the earlier one.
    error.clear();
    EXPECT_EQ(CSharedLibrary::OpenInstalled("libnavarel-no-such-library.so.0", error), nullptr);
    EXPECT_NE(error.find("libnavarel-no-such-library.so.0"), std::string::npos) << error;
}

}  // namespace
}  // namespace navarel::platform
