#pragma once
// Where a console's tones go. Tone returns at once and blocks only while
// the queue's places are all taken; Drain waits until every queued tone has
// played.
namespace knoopspel {

class Speaker {
 public:
  virtual ~Speaker() = default;
  virtual void Tone(double frequency, double ticks) = 0;
  virtual void Drain() = 0;
};

}  // namespace knoopspel
