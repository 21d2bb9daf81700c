// The boundary where the host is C++ on our own runtime.
#include "platform/core/Fronteira.h"

#include "platform/core/SysUtils.h"

#include <gtest/gtest.h>

#include <stdexcept>

namespace {

using enum TLadoFronteira;

// Here the host is C++: what fails on either side reaches the other as it was thrown.
TEST(FronteiraQt, ExceptionsCrossUnchangedAndLeaveEverySideAsItWas) {
  try {
    AtenderHost([] { ChamarHost([] { throw std::out_of_range("do host"); }); });
    FAIL() << "nothing was thrown";
  } catch (const std::out_of_range& e) {
    EXPECT_STREQ(e.what(), "do host");
  }
  EXPECT_EQ(LadoDaFronteira(), lfFora);
  EXPECT_THROW(AtenderHost([] { Abort(); }), EAbort);
  EXPECT_EQ(LadoDaFronteira(), lfFora);
}

}  // namespace
