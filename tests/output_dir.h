// A directory opened the way the run opens its output directory, for the
// tests that write outputs into it.
#pragma once

#include <optional>
#include <string>

#include "io/output_file.h"

class OutputDir {
 public:
  explicit OutputDir(std::string path) : path_(std::move(path)) {
    platformOpenDirectory(path_, directory_);
  }
  ~OutputDir() { platformCloseDirectory(directory_); }
  OutputDir(const OutputDir&) = delete;
  OutputDir& operator=(const OutputDir&) = delete;

  // Starts the output called name in the directory.
  std::optional<OutputFile> open(const std::string& name) const {
    return openOutputFile(directory_, name, path_ + "/" + name);
  }

 private:
  std::string path_;
  PlatformDirectory directory_{kNoFile};
};
