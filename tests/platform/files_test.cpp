// The DOS file services: line reads, mixed reads and writes on one file, the
// lock, the write-failure hook and where data files are found.
#include "platform/files.h"

#include <cerrno>
#include <cstring>
#include <vector>

#include "platform_fixture.h"

// Exercises the file calls on real files: a test writes bytes, opens a DosFile, moves through it
// with reads, writes and seeks, closes it and compares what is on disk. Some state belongs to the
// whole process, namely errno, the write limit, the current directory and the share folder, so a
// test that changes one of the last three puts it back or works in a child process. DataFileTest
// adds the search for data files, which tries the current directory before the share folder.
TEST(FilesTest, ReadLineReadsAsTheCLibraryLineReadDoes) {
  struct Case {
    std::string content;
    std::size_t size;
    std::vector<std::string> lines;  // until ReadLine returns 0
  } cases[] = {
      {"ab\ncd\n", 10, {"ab\n", "cd\n"}},
      {"ab\ncd", 10, {"ab\n", "cd"}},
      {"abcdef\n", 4, {"abc", "def", "\n"}},
      {std::string("a\0b\nc", 5), 10, {std::string("a\0b\n", 4), "c"}},
      {"\r\n\n", 10, {"\r\n", "\n"}},
      {"\n\n", 2, {"\n", "\n"}},
      {"abc\n", 1, {}},  // room for the terminator only
      {"", 10, {}},
      {std::string(5000, 'x') + "\nend", 6000, {std::string(5000, 'x') + "\n", "end"}},
  };
  TempFolder folder;
  for (const Case& c : cases) {
    const std::string path = folder / "lines.txt";
    WriteBytes(path, c.content);
    DosFile* file = OpenFile(path.c_str(), OpenMode::kRead);
    ASSERT_NE(file, nullptr);
    // One byte more than ReadLine is told about. The '#' in that extra byte must survive, which
    // shows that the terminator counts towards the size: size 4 gives "abc" and a zero byte.
    std::vector<char> buffer(c.size + 1, '#');
    std::vector<std::string> lines;
    // The returned count, not the terminator, gives the length, so the four bytes "a\0b\n" stay
    // one line. A result of 0 means end of file, but also a size of 1, where no byte fits.
    for (std::size_t n; (n = ReadLine(file, buffer.data(), c.size)) > 0;) {
      ASSERT_EQ(buffer[n], '\0');
      lines.emplace_back(buffer.data(), n);
    }
    EXPECT_EQ(buffer[c.size], '#') << "wrote past the buffer";
    EXPECT_EQ(lines, c.lines) << "content \"" << c.content.substr(0, 20) << "\" size " << c.size;
    CloseFile(file);
  }
}

TEST(FilesTest, LineReadsBlockTransfersSeeksAndWritesShareOnePosition) {
  TempFolder folder;
  const std::string path = folder / "mixed.dat";
  WriteBytes(path, "line one\nline two\nrest");
  DosFile* file = OpenFile(path.c_str(), OpenMode::kUpdate);
  ASSERT_NE(file, nullptr);
  char line[64];
  EXPECT_EQ(ReadLine(file, line, sizeof line), 9u);
  EXPECT_EQ(TellFile(file), 9);
  char block[4];
  EXPECT_EQ(ReadFile(file, block, 4), 4u);
  EXPECT_EQ(std::string(block, 4), "line");
  // The position is 9 after the line and 13 after the block, so these four bytes replace offsets
  // 13 to 16. If ReadLine read ahead without correcting the position, they would land further on.
  EXPECT_EQ(WriteFile(file, "-TWO", 4), 4u);  // right after the bytes read
  EXPECT_EQ(TellFile(file), 17);
  EXPECT_EQ(FileLength(file), 22);
  ASSERT_TRUE(SeekFile(file, 18));
  EXPECT_EQ(ReadLine(file, line, sizeof line), 4u);
  EXPECT_STREQ(line, "rest");
  EXPECT_EQ(ReadFile(file, block, 4), 0u);
  // Offset 22 is the end of the file, so the write makes it one byte longer instead of replacing
  // anything.
  ASSERT_TRUE(SeekFile(file, 22));
  EXPECT_EQ(WriteFile(file, "!", 1), 1u);
  EXPECT_TRUE(SyncFile(file));
  CloseFile(file);
  EXPECT_EQ(ReadBytes(path), "line one\nline-TWO\nrest!");
}

TEST(FilesTest, OpenModesAndTheirFailures) {
  TempFolder folder;
  const std::string path = folder / "NEW.DAT";
  // Cleared first so that the text checked below can come only from the failed open, not from an
  // earlier error.
  errno = 0;
  EXPECT_EQ(OpenFile(path.c_str(), OpenMode::kRead), nullptr);
  EXPECT_STREQ(SystemErrorText(), std::strerror(ENOENT));
  EXPECT_EQ(OpenFile(path.c_str(), OpenMode::kUpdate), nullptr);  // not created
  EXPECT_FALSE(FileExists(path.c_str()));
  EXPECT_EQ(OpenFile(folder.path().c_str(), OpenMode::kRead), nullptr);  // a folder
  WriteBytes(path, "old contents");
  DosFile* file = OpenFile(path.c_str(), OpenMode::kCreate);
  ASSERT_NE(file, nullptr);
  EXPECT_EQ(FileLength(file), 0);
  CloseFile(file);
  CloseFile(nullptr);
  EXPECT_TRUE(RenameFile(path.c_str(), (folder / "OTHER.DAT").c_str()));
  // The link is a second name for the same contents, so deleting OTHER.DAT below leaves LINK.DAT
  // in place.
  EXPECT_TRUE(LinkFile((folder / "OTHER.DAT").c_str(), (folder / "LINK.DAT").c_str()));
  EXPECT_TRUE(SyncFolderOf((folder / "LINK.DAT").c_str()));
  EXPECT_TRUE(DeleteFile((folder / "OTHER.DAT").c_str()));
  EXPECT_TRUE(FileExists((folder / "LINK.DAT").c_str()));
  EXPECT_FALSE(DeleteFile((folder / "OTHER.DAT").c_str()));
}

TEST(FilesTest, ASecondLockOnTheSameFileIsRefused) {
  TempFolder folder;
  const std::string path = folder / "LOCKED.DAT";
  WriteBytes(path, "x");
  DosFile* first = OpenFile(path.c_str(), OpenMode::kUpdate);
  DosFile* second = OpenFile(path.c_str(), OpenMode::kUpdate);
  ASSERT_TRUE(first != nullptr && second != nullptr);
  EXPECT_TRUE(LockFile(first));
  // Both handles belong to this process, so the lock must be tied to the open file. A lock owned
  // by the process would let the second handle through.
  EXPECT_FALSE(LockFile(second));
  EXPECT_EQ(errno, EWOULDBLOCK);
  CloseFile(first);  // closing gives the lock up
  EXPECT_TRUE(LockFile(second));
  CloseFile(second);
}

TEST(FilesTest, WritesFailWithNoSpaceOnceTheHookLimitIsReached) {
  TempFolder folder;
  const std::string path = folder / "FULL.DAT";
  DosFile* file = OpenFile(path.c_str(), OpenMode::kCreate);
  ASSERT_NE(file, nullptr);
  SetWriteFailureAfter(10);
  EXPECT_EQ(WriteFile(file, "abcdef", 6), 6u);
  errno = 0;
  // The limit counts bytes across calls: 6 are already used, so 4 of these 6 fit. The short count
  // and ENOSPC are reported together.
  EXPECT_EQ(WriteFile(file, "ghijkl", 6), 4u);  // the disk fills part way
  EXPECT_EQ(errno, ENOSPC);
  errno = 0;
  EXPECT_EQ(WriteFile(file, "m", 1), 0u);
  EXPECT_EQ(errno, ENOSPC);
  // Lifts the limit, which is not tied to this file and would otherwise carry over into later
  // writes of the process.
  SetWriteFailureAfter(-1);
  EXPECT_EQ(WriteFile(file, "", 0), 0u);
  CloseFile(file);
  EXPECT_EQ(ReadBytes(path), "abcdefghij");
}

TEST(FilesTest, TheWriteFailureHookIsReadFromTheEnvironment) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  // A deterministic path: the child process runs this test body again.
  const std::string path = std::filesystem::current_path() / "files_test_env.dat";
  // The child also runs this line before its own part, so both processes start without a file left
  // by an earlier run.
  std::filesystem::remove(path);
  // A fresh process, whose first WriteFile reads the variable.
  EXPECT_EXIT(
      {
        setenv("TAVILU_FAIL_WRITE_AFTER", "3", 1);
        DosFile* file = OpenFile(path.c_str(), OpenMode::kCreate);
        const bool ok = WriteFile(file, "ab", 2) == 2 && WriteFile(file, "cd", 2) == 1 &&
                        errno == ENOSPC && WriteFile(file, "e", 1) == 0;
        std::_Exit(ok ? 0 : 1);
      },
      ::testing::ExitedWithCode(0), "");
  // "ab" fits and "cd" is cut to one byte by the limit of 3. The child leaves through _Exit
  // without CloseFile, so WriteFile itself must have handed the bytes to the system.
  EXPECT_EQ(ReadBytes(path), "abc");
  std::filesystem::remove(path);
}

// Runs in a folder of its own as the current directory.
class DataFileTest : public ::testing::Test {
 protected:
  void SetUp() override {
    previous_ = std::filesystem::current_path();
    std::filesystem::current_path(cwd_.path());
  }
  // Runs before the members are destroyed, so the process has left the temporary folder by the
  // time cwd_ goes away.
  void TearDown() override {
    std::filesystem::current_path(previous_);
    SetShareFolder("");
  }
  TempFolder cwd_;
  TempFolder share_;
  std::filesystem::path previous_;
};

TEST_F(DataFileTest, TheCurrentDirectoryComesFirstThenTheShareFolder) {
  WriteBytes(cwd_ / "BOTH.DIC", "here");
  WriteBytes(share_ / "BOTH.DIC", "shared");
  WriteBytes(share_ / "SHARED.DIC", "shared");
  std::filesystem::create_directory(cwd_ / "FOLDER.DIC");  // a folder is no file
  WriteBytes(share_ / "FOLDER.DIC", "shared");
  SetShareFolder(share_.path());
  struct Case {
    const char* name;
    std::string path;
  } cases[] = {
      {"BOTH.DIC", "BOTH.DIC"},
      {"SHARED.DIC", share_ / "SHARED.DIC"},
      {"FOLDER.DIC", share_ / "FOLDER.DIC"},
      {"NOWHERE.DIC", "NOWHERE.DIC"},
  };
  // A name found in neither place comes back unchanged, so the open that follows fails on the
  // plain name.
  for (const Case& c : cases) EXPECT_EQ(DataFilePath(c.name), c.path) << c.name;
  DosFile* file = OpenDataFile("SHARED.DIC");
  ASSERT_NE(file, nullptr);
  // One byte more than is read, zero-filled, so the six bytes end as a C string.
  char bytes[7] = {};
  EXPECT_EQ(ReadFile(file, bytes, 6), 6u);
  EXPECT_STREQ(bytes, "shared");
  CloseFile(file);
  EXPECT_EQ(OpenDataFile("NOWHERE.DIC"), nullptr);
}

TEST_F(DataFileTest, WithoutAShareSettingTheBuildsShareFolderIsUsed) {
  SetShareFolder("");
  // The tests run from the build tree, which has no installation beside it.
  EXPECT_EQ(ShareFolder(), TAVILU_SHARE_DIR);
  SetShareFolder(share_.path());
  EXPECT_EQ(ShareFolder(), share_.path());
}
