/*
 * Checks that readBlock delivers the same bytes however the requests fall against its buffer and
 * however short the reads of the source are.
 */
#include "io/input_reader.h"

#include <unistd.h>

#include <gtest/gtest.h>
#include <thread>

#include "tests/input_fixture.h"

namespace {

using InputReaderTest = InputFixture;

TEST_F(InputReaderTest, BlocksCrossTheReadBufferAndStopAtTheEnd) {
  std::string bytes(3 * kReadBufferSize + 10, '\0');
  for (std::size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<char>(i * 7);
  InputReader input = readerOver(bytes);
  std::string got;
  unsigned char chunk[2 * kReadBufferSize];
  // The first four requests take 12292 of the 12298 bytes, so the last asks for 5000 and gets the
  // 6 that remain.
  for (std::size_t want : {3u, 4096u, 1u, 8192u, 5000u}) {
    const std::size_t n = readBlock(input, chunk, want);
    got.append(reinterpret_cast<char*>(chunk), n);
  }
  EXPECT_EQ(got, bytes);
  EXPECT_EQ(readBlock(input, chunk, 10), 0u);
  EXPECT_EQ(readLong(input), 0);
  EXPECT_TRUE(input.ended);
  EXPECT_FALSE(input.failed);
}

TEST(InputReaderPipe, ShortReadsStillFillEveryBlock) {
  int fds[2];
  ASSERT_EQ(pipe(fds), 0);
  std::thread writer([fd = fds[1]] {
    for (int i = 0; i < 100; ++i) {
      const char piece[7] = {'a', 'b', 'c', 'd', 'e', 'f', 'g'};
      if (write(fd, piece, sizeof piece) != 7) break;
    }
    // Gives the reader its end of file; the second request finds only 100 of its 600 bytes and
    // would otherwise wait forever.
    close(fd);
  });
  InputReader input = makeInputReader(PlatformFile{fds[0]});
  unsigned char block[600];
  EXPECT_EQ(readBlock(input, block, 600), 600u);
  EXPECT_EQ(readBlock(input, block, 600), 100u);
  writer.join();
  close(fds[0]);
}

}  // namespace
