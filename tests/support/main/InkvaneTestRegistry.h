#pragma once

#include "InkvaneTestMain.h"

#include <map>
#include <string>

namespace InkvaneTest {

// The test classes linked into this program, by name (tst_<name>.cpp gives <name>).
const std::map<std::string, TestRunner> &registeredTests();

} // namespace InkvaneTest
