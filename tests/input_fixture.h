// A test fixture with a scratch directory and an input file opened the way
// the run opens it, for the tests of everything that reads the input.
#pragma once

#include <gtest/gtest.h>

#include <string>

#include "io/input_reader.h"
#include "tests/temp_dir.h"

class InputFixture : public testing::Test {
 protected:
  void SetUp() override { dir_ = makeTempDir(); }
  void TearDown() override {
    closeInput();
    removeTempDir(dir_);
  }
  // Returns a reader over a new input holding bytes; closes the one made
  // before, so a table of cases can make one each.
  InputReader readerOver(const std::string& bytes) {
    closeInput();
    writeFile(inputPath(), bytes);
    file_ = platformOpenInput(inputPath());
    return makeInputReader(file_);
  }
  std::string inputPath() const { return dir_.path + "/clip.dpg"; }
  TempDir dir_;

 private:
  void closeInput() {
    if (file_.handle != kNoFile) platformClose(file_);
    file_ = PlatformFile{kNoFile};
  }
  PlatformFile file_{kNoFile};
};
