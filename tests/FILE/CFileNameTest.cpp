/*
 * Table-drives CFileName's accessors, listing for each path what every accessor should return. The
 * directory is everything before the last backslash and the extension is everything after the last
 * dot of the file name. So a dot in a folder name, as in data.v2, gives no extension.
 */
#include "FILE/CFileName.h"

#include <gtest/gtest.h>

namespace navarel {
namespace {

struct FileNameCase {
    const char* path;
    const char* directory;
    const char* directoryWithSeparator;
    const char* fileName;
    const char* baseName;
    const char* extension;
    const char* withoutExtension;
};

TEST(CFileName, SplitsAtLastSeparatorAndLastDot)
{
    // The "folder\\" row shows that a trailing separator leaves an empty file name. The
    // "archive.tar.gz" row shows that only the last dot splits off the extension.
    const FileNameCase cases[] = {
        {"main.iet", "", "", "main.iet", "main", "iet", "main"},
        {"image\\bg\\sky.png", "image\\bg", "image\\bg\\", "sky.png", "sky", "png", "image\\bg\\sky"},
        {"data.v2\\readme", "data.v2", "data.v2\\", "readme", "readme", "", "data.v2\\readme"},
        {"archive.tar.gz", "", "", "archive.tar.gz", "archive.tar", "gz", "archive.tar"},
        {"folder\\", "folder", "folder\\", "", "", "", "folder\\"},
        {"", "", "", "", "", "", ""},
        // Forward slashes are not separators for this class.
        {"a/b.txt", "", "", "a/b.txt", "a/b", "txt", "a/b"},
    };
    for (const auto& c : cases) {
        const CFileName name(c.path);
        SCOPED_TRACE(c.path);
        EXPECT_EQ(name.GetPath(), c.path);
        EXPECT_EQ(name.GetDirectory(), c.directory);
        EXPECT_EQ(name.GetDirectoryWithSeparator(), c.directoryWithSeparator);
        EXPECT_EQ(name.GetFileName(), c.fileName);
        EXPECT_EQ(name.GetBaseName(), c.baseName);
        EXPECT_EQ(name.GetExtension(), c.extension);
        EXPECT_EQ(name.GetPathWithoutExtension(), c.withoutExtension);
    }
}

}  // namespace
}  // namespace navarel
