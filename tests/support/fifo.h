// A FIFO where an input file is expected. A reader that blocks on it is let
// go by a writer that keeps opening and closing its end for a few seconds,
// so a faulty open reads an empty file instead of hanging the test.
#pragma once
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <string>
#include <thread>

namespace qor_test {

class Fifo {
 public:
  explicit Fifo(std::string path) : path_(std::move(path)) {
    ok_ = ::mkfifo(path_.c_str(), 0600) == 0;
    writer_ = std::thread([this] {
      const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(3);
      while (!stop_ && std::chrono::steady_clock::now() < until) {
        int fd = ::open(path_.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
        if (fd >= 0) ::close(fd);  // a blocked reader gets its end of file
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
      }
    });
  }
  ~Fifo() {
    stop_ = true;
    writer_.join();
  }
  bool ok() const { return ok_; }
  const std::string& path() const { return path_; }

 private:
  std::string path_;
  bool ok_ = false;
  std::atomic<bool> stop_{false};
  std::thread writer_;
};

}  // namespace qor_test
