// vornpack's progress: a percentage on stderr, redrawn in place, only when stderr is a terminal (a
// script or a log that reads the output gets nothing extra).
#pragma once

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <mutex>
#include <vector>

#include "dux/console.h"

namespace vornpack {

class Progress {
 public:
  explicit Progress(const char* label) : label_(label), enabled_(dux::IsTerminal(stderr)) {}
  ~Progress() {
    if (enabled_ && shown_ >= 0) std::fputs("\r\033[K", stderr);
  }
  Progress(const Progress&) = delete;
  Progress& operator=(const Progress&) = delete;

  void operator()(int64_t done, int64_t total) {
    if (!enabled_ || total <= 0) return;
    const int percent = int(std::min<int64_t>(100, done * 100 / total));
    if (percent == shown_) return;
    shown_ = percent;
    std::fprintf(stderr, "\r%s %3d%%", label_, percent);
    std::fflush(stderr);
  }

 private:
  const char* label_;
  bool enabled_;
  int shown_ = -1;
};

// Parts of one job that run on threads of their own, shown as one percentage of all their input.
class PartsProgress {
 public:
  // `totals`: each part's input size as far as it is known before it starts.
  PartsProgress(const char* label, std::vector<int64_t> totals)
      : progress_(label), done_(totals.size()), totals_(std::move(totals)) {}

  // Called from the part's thread.
  void Report(size_t part, int64_t done, int64_t total) {
    const std::lock_guard<std::mutex> lock(mutex_);
    done_[part] = done;
    totals_[part] = total;
    int64_t all_done = 0, all = 0;
    for (size_t i = 0; i < done_.size(); ++i) all_done += done_[i], all += totals_[i];
    progress_(all_done, all);
  }

 private:
  std::mutex mutex_;
  Progress progress_;
  std::vector<int64_t> done_;
  std::vector<int64_t> totals_;
};

}  // namespace vornpack
