#pragma once
// The data tests' name for the shared store builder.
#include "TestStore.h"

namespace zarnel::test {

using DataFixture = TestStore;

} // namespace zarnel::test
