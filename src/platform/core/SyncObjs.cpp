/*
 * Counts rings under a mutex; a sleeper compares the count with its earlier reading, so a spurious
 * wake-up just sends it back to sleep.
 */
#include "platform/core/SyncObjs.h"

std::uint64_t TWaitSignal::Rings() const {
  std::lock_guard lock(FLock);
  return FRings;
}

void TWaitSignal::Ring() {
  {
    std::lock_guard lock(FLock);
    ++FRings;
  }
  FRung.notify_all();
}

bool TWaitSignal::WaitForRing(std::uint64_t Seen, const TDeadline& Deadline) const {
  std::unique_lock lock(FLock);
  const auto rung = [&] { return FRings != Seen; };
  if (!Deadline) {
    FRung.wait(lock, rung);
    return true;
  }
  return FRung.wait_until(lock, *Deadline, rung);
}
