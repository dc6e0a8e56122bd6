#pragma once
#include <functional>
#include <utility>

namespace knoopspel {

// Runs an action when it goes out of scope. A console is built from steps
// that each leave one of these behind, so that one that fails half way
// through its construction puts back what the steps before did, and one
// that ends undoes its steps in reverse order.
class Undo {
 public:
  explicit Undo(std::function<void()> action) : action_(std::move(action)) {}
  ~Undo() {
    if (action_) action_();
  }
  Undo(const Undo&) = delete;
  Undo& operator=(const Undo&) = delete;

 private:
  std::function<void()> action_;
};

}  // namespace knoopspel
