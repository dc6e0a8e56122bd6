#pragma once
// Where a console's tones go. Tone returns at once and blocks only while
// the queue's places are all taken; Drain waits until every queued tone has
// played.
#include <functional>
#include <memory>

namespace knoopspel {

class Speaker {
 public:
  virtual ~Speaker() = default;
  virtual void Tone(double frequency, double ticks) = 0;
  virtual void Drain() = 0;
};

// Opens the speaker a console plays its tones on; the console owns it from
// then on.
using SpeakerOpener = std::function<std::unique_ptr<Speaker>()>;

}  // namespace knoopspel
