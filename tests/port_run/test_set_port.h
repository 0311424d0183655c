#pragma once
// A Port over the synthetic set, headless on the interpreter, with a test's
// options on top, prepared but not yet run.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>

#include "port/run/port.h"
#include "port/settings/feature_values.h"
#include "tests/testset/test_set.h"

namespace port_test {

// Null, and a failure of the test, when the Port cannot be prepared.
inline std::unique_ptr<port::Port> PreparedPort(const std::function<void(port::Options&)>& set) {
    port::ClearFeaturesForTest();
    auto p = std::make_unique<port::Port>();
    p->options.rom = quillmar::TestSetFolder();
    p->options.headless = 1;
    p->options.cpu = "interp";
    set(p->options);
    std::string error;
    if (!p->Prepare(error)) {
        ADD_FAILURE() << error;
        return nullptr;
    }
    return p;
}

}  // namespace port_test
