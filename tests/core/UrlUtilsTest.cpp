#include <gtest/gtest.h>

#include "core/UrlUtils.h"
#include "support/TempDir.h"

namespace vexilo {
namespace {

using test::TempDir;
using test::WriteFileBytes;

struct UrlCase {
  const char* address;
  const char* expected;
};

void PrintTo(const UrlCase& c, std::ostream* os) { *os << c.address; }

class SafeFileNameTest : public testing::TestWithParam<UrlCase> {};
TEST_P(SafeFileNameTest, Example) {
  EXPECT_EQ(SafeFileName(GetParam().address), GetParam().expected);
}
INSTANTIATE_TEST_SUITE_P(Examples, SafeFileNameTest,
                         testing::Values(UrlCase{"http://a.b/c.php?id=5",
                                                 "http---a-b-c-php-id=5.jpg"},
                                         UrlCase{"a:b/c.d?e\\f&g%h'i*j\"k<l>m|n o=p",
                                                 "a-b-c-d-e-f-g-h-i-j-k-l-m-n o=p.jpg"},
                                         UrlCase{"0123456789012345678901234567890123456789",
                                                 "0123456789012345678901234567890123456789.jpg"},
                                         UrlCase{"X0123456789012345678901234567890123456789",
                                                 "0123456789012345678901234567890123456789.jpg"}));

TEST(SafeFileName, NeverStartsInsideAUtf8Character) {
  // 39 ASCII bytes after a two-byte letter: the cut lands on its second byte.
  std::string address = "\xc3\xa9" + std::string(39, 'a');
  EXPECT_EQ(SafeFileName(address), std::string(39, 'a') + ".jpg");
}

class SiteOfTest : public testing::TestWithParam<UrlCase> {};
TEST_P(SiteOfTest, Example) { EXPECT_EQ(SiteOf(GetParam().address), GetParam().expected); }
INSTANTIATE_TEST_SUITE_P(Examples, SiteOfTest,
                         testing::Values(UrlCase{"http://x.y.a.b/c/d.html", "a.b"},
                                         UrlCase{"http://a.b", "a.b"}, UrlCase{"http://h/p", "h"},
                                         UrlCase{"http://10.1.2.3/x", "2.3"},
                                         UrlCase{"http://www.a.b:8080/x", "a.b:8080"},
                                         UrlCase{"http://u:p@www.a.b/c/d", "www.a.b/c/d"},
                                         UrlCase{"file:\\\\srv.a.b\\x", "a.b"},
                                         UrlCase{"www.a.b/x", "a.b"}));

class HostOfTest : public testing::TestWithParam<UrlCase> {};
TEST_P(HostOfTest, Example) { EXPECT_EQ(HostOf(GetParam().address), GetParam().expected); }
INSTANTIATE_TEST_SUITE_P(Examples, HostOfTest,
                         testing::Values(UrlCase{"http://host/page?contact=me@..", "host"},
                                         UrlCase{"http://u:p@www.a.b:8080/c", "www.a.b:8080"},
                                         UrlCase{"http://a.b?q=1", "a.b"},
                                         UrlCase{"file:\\\\srv\\x", "srv"},
                                         UrlCase{"file:///usr/share/pixmaps/", ""},
                                         UrlCase{"http://", ""}));

class WithoutCredentialsTest : public testing::TestWithParam<UrlCase> {};
TEST_P(WithoutCredentialsTest, Example) {
  EXPECT_EQ(WithoutCredentials(GetParam().address), GetParam().expected);
}
INSTANTIATE_TEST_SUITE_P(Examples, WithoutCredentialsTest,
                         testing::Values(UrlCase{"http://user:secret@a.b:8080/c.jpg?x=1",
                                                 "http://a.b:8080/c.jpg?x=1"},
                                         UrlCase{"https://user@a.b/c.jpg", "https://a.b/c.jpg"},
                                         UrlCase{"http://us@er:p@ss@a.b/", "http://a.b/"},
                                         UrlCase{"http://:@a.b", "http://a.b"},
                                         UrlCase{"http://a.b/c.jpg?mail=me@x.y#at@z",
                                                 "http://a.b/c.jpg?mail=me@x.y#at@z"},
                                         UrlCase{"http://a.b\\u:p@c/", "http://c/"},
                                         UrlCase{"file:\\\\u:p@srv\\x", "file:\\\\srv\\x"},
                                         UrlCase{"mailto:me@x.y", "mailto:me@x.y"}));

class DirOfTest : public testing::TestWithParam<UrlCase> {};
TEST_P(DirOfTest, Example) { EXPECT_EQ(DirOf(GetParam().address), GetParam().expected); }
INSTANTIATE_TEST_SUITE_P(Examples, DirOfTest,
                         testing::Values(UrlCase{"http://a.b/c/d.jpg", "a.b/c"},
                                         UrlCase{"http://a.b/c/", "a.b/c"},
                                         UrlCase{"http://a.b/c", "a.b/c"},
                                         UrlCase{"http://a.b", "a.b"},
                                         UrlCase{"http://a.b/c/x.php?u=/v/w", "a.b/c/x.php?u=/v/w"},
                                         UrlCase{"a.b/c.d/e.f", "a.b/c.d"}));

class FileNameOfTest : public testing::TestWithParam<UrlCase> {};
TEST_P(FileNameOfTest, Example) { EXPECT_EQ(FileNameOf(GetParam().address), GetParam().expected); }
INSTANTIATE_TEST_SUITE_P(Examples, FileNameOfTest,
                         testing::Values(UrlCase{"http://a.b/c/d.jpg", "d.jpg"},
                                         UrlCase{"http://a.b/c/", ""},
                                         UrlCase{"C:\\x\\y.gif", "y.gif"},
                                         UrlCase{"abc", "Unknown"}));

TEST(UniqueFileName, SkipsTakenNumbersAndNeverLooksAtThePlainName) {
  TempDir dir;
  EXPECT_EQ(UniqueFileName(dir.Path(), "d.jpg"), "(1)d.jpg");
  WriteFileBytes(dir / "(1)d.jpg", "");
  WriteFileBytes(dir / "(2)d.jpg", "");
  EXPECT_EQ(UniqueFileName(dir.Path(), "d.jpg"), "(3)d.jpg");
}

TEST(UniqueFolderName, LooksOnlyAtFoldersAndCountsPast999) {
  TempDir dir;
  WriteFileBytes(dir / "(1)n", "a file");
  EXPECT_EQ(UniqueFolderName(dir.Path(), "n"), "(1)n");
  for (int n = 1; n <= 999; ++n) {
    std::filesystem::create_directory(dir / ("(" + std::to_string(n) + ")m"));
  }
  EXPECT_EQ(UniqueFolderName(dir.Path(), "m"), "(1000)m");
  EXPECT_EQ(UniqueFolderNameUpTo(dir.Path(), "m", 999), std::nullopt);
  EXPECT_EQ(UniqueFolderNameUpTo(dir.Path(), "n", 999), "(1)n");
}

}  // namespace
}  // namespace vexilo
