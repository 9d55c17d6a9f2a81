// Standard output as tur writes it: a buffer over a file descriptor that keeps the cause of the
// first write that failed, so that "cannot write it" can say why (a full disk, a closed pipe)
// rather than only that it failed.
#pragma once

#include <array>
#include <streambuf>

namespace orv::tur {

class FdOutput final : public std::streambuf {
 public:
  explicit FdOutput(int fd) : fd_(fd) { setp(buffer_.data(), buffer_.data() + buffer_.size()); }
  FdOutput(const FdOutput&) = delete;
  FdOutput& operator=(const FdOutput&) = delete;

  // errno of the first write that failed; 0 while none has.
  int error() const { return error_; }

 protected:
  int_type overflow(int_type c) override;
  int sync() override;

 private:
  int fd_;
  int error_ = 0;
  std::array<char, 1 << 16> buffer_{};
};

}  // namespace orv::tur
